// The property commands on an open plain book and an open markup book:
// 4354 reports what the book fixes of its style, 4355 the properties of one
// page, and both give back every record they made.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/base/zkbase.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/zkengine.h"
#include "tests/engine/support/HostFiles.h"
#include "tests/engine/support/ImageHeaders.h"
#include "tests/engine/support/RealRoad.h"
#include "tests/engine/support/Sjis.h"
#include "tests/engine/support/SwitchFakes.h"
#include "tests/engine/support/ValueFakes.h"
#include "tools/bvfwriter/BvfWriter.h"
#include "tools/plainbook/PlainBookWriter.h"

namespace {

// A PNG's signature and header chunk: 37 by 21 pixels, then a few bytes.
bvfwriter::Bytes small_png() {
  bvfwriter::Bytes b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                        0,    0,   0,   37,  0,    0,    0,    21,   8, 6, 0, 0,  0,   0,   0,   0};
  for (int i = 0; i < 12; ++i) b.push_back(static_cast<uint8_t>(0xA0 + i));
  return b;
}

bvfwriter::Bytes jpeg_of(uint32_t w, uint32_t h) {
  const std::string header = zktest::jpeg_header(w, h);
  return bvfwriter::Bytes(header.begin(), header.end());
}

// A composite image file of two pictures: member 0x00FF the small PNG,
// member 0x0001 a JPEG of 640 by 480.
bvfwriter::Bytes composite_pages() {
  return bvfwriter::WriteCompositeImages({{0x00FF, 0, small_png()}, {0x0001, 2, jpeg_of(640, 480)}});
}

std::string markup_container() {
  const std::string all = zktools::generate_plain_book(17, 40, 60).visible;
  std::string flow = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<body>";
  for (size_t at = 0; at < all.size();) {
    size_t len = std::min<size_t>(90, all.size() - at);
    while (at + len < all.size() && (uint8_t(all[at + len]) & 0xC0) == 0x80) ++len;
    flow += "<p>" + all.substr(at, len) + "</p>\n";
    at += len;
  }
  flow += "</body>\n";
  bvfwriter::Container c = bvfwriter::SampleBook(230);
  c.members.resize(1);
  c.members.push_back({"flow0001.bvf", bvfwriter::Bytes(flow.begin(), flow.end()), "", 0, {}});
  c.members.push_back({"pic.png", small_png(), "", 0, {}});
  c.members.push_back({"pages", composite_pages(), "", 0, {}});
  // Cut short: its last picture runs past the end; a table longer than the file.
  bvfwriter::Bytes broken = composite_pages();
  broken.erase(broken.end() - 3, broken.end());
  c.members.push_back({"broken", broken, "", 0, {}});
  c.members.push_back({"short", bvfwriter::Bytes{'Z', 'K', 'C', 'I', 0, 5, 0, 1, 0}, "", 0, {}});
  const bvfwriter::Bytes bytes = bvfwriter::WriteContainer(c);
  return std::string(bytes.begin(), bytes.end());
}

const std::string& plain_text() {
  static const std::string text = zktools::generate_plain_book(5, 120).utf8;
  return text;
}

// A key of two characters that the plain book holds more than once, on
// different lines.
std::string repeated_key(const std::string& text) {
  for (size_t at = 0; at + 6 <= text.size(); at += 3) {
    const std::string key = text.substr(at, 6);
    if ((uint8_t(key[0]) & 0xF0) != 0xE0 || (uint8_t(key[3]) & 0xF0) != 0xE0) continue;
    const size_t next = text.find(key, at + 6);
    if (next != std::string::npos && text.find('\n', at) < next) return key;
  }
  return {};
}

std::string narrow(const uint16_t* s) {
  std::string out;
  for (; s && *s; ++s) out.push_back(static_cast<char>(*s < 0x80 ? *s : '?'));
  return out;
}

class PropertiesRoad : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    zktest::reset_value_fakes();  // an earlier test may leave the page-object read scripted
    zktest::real_road_begin();
  }
  void TearDown() override {
    if (cmd_global_state()) {
      cmd_control(object_, CMD_CONTENT_CLOSE, nullptr, nullptr, nullptr);
      cmd_control(nullptr, CMD_ENGINE_SHUTDOWN, nullptr, nullptr, nullptr);
    }
    zktest::real_road_end();
  }

  void open_book() {
    const bool markup = GetParam();
    // A file of its own each time: the side files of one open do not reach the next.
    static int opens = 0;
    const std::string file =
        zktest::temp_dir() + "/props-" + std::to_string(++opens) + (markup ? ".zbf" : ".txt");
    zktest::write_file(file, markup ? markup_container() : zktest::to_sjis(plain_text()));
    path_ = zktest::u16(file);
    if (path_.empty() || path_.back() != 0) path_.push_back(0);
    object_ = zktest::start_engine_with_object();
    ASSERT_NE(object_, nullptr);
    ASSERT_EQ(send(4339, reinterpret_cast<void*>(uintptr_t{1})), 0);
    ctx_ = object_->context;
    ASSERT_EQ(eng_pool_free_bytes(ctx_, &pool_before_), 0);
    EngineOpenParams params{};
    params.path = path_.data();
    params.rectangle = &rect_;
    params.host_data = &host_;
    ASSERT_EQ(send(17, &params), 0);
    viewer_ = static_cast<ContentObjectRecord*>(object_->record)->viewer;
    ASSERT_NE(viewer_, nullptr);
  }

  int send(uint16_t code, void* a, void* o = nullptr) { return cmd_control(object_, code, a, o, nullptr); }
  template <class T>
  T* record(uint32_t type) {
    return static_cast<T*>(cmd_record_new_by_type(object_, type));
  }
  DocumentStyle* style() { return viewer_->document->style; }

  std::vector<uint16_t> path_;
  ReqRect rect_{15, 0, 0, 600, 800};
  int host_ = 0;
  EngineContentObject* object_ = nullptr;
  ZkEngineContext* ctx_ = nullptr;
  ViewerRecord* viewer_ = nullptr;
  uint32_t pool_before_ = 0;
};

TEST_P(PropertiesRoad, TheItemStyleReportsWhatTheBookFixes) {
  open_book();
  auto* s = record<ReqItemStyle>(REQ_ITEM_STYLE);
  ASSERT_NE(s, nullptr);
  // A book that fixes nothing: no codes, the colours left as they were.
  ASSERT_EQ(send(4354, s), 0);
  EXPECT_GE(s->page_count, 1);
  EXPECT_EQ(s->direction_mode, 0);
  EXPECT_EQ(s->level_a, 0);
  EXPECT_EQ(s->spacing_code, 0);
  EXPECT_EQ(s->size_code, -1);
  EXPECT_EQ(s->switch_code, 0);
  EXPECT_EQ(s->first_colour_present, 0);
  EXPECT_EQ(s->face_name, nullptr);
  if (!GetParam()) {
    EXPECT_EQ(s->direction_override, 0);  // a markup flow may fix its own
  }

  // What a book's own style fixes reaches the host's codes.
  static uint16_t face[] = {'M', 'i', 'n', 'c', 'h', 'o', 0};
  DocumentStyle* st = style();
  st->book_fixed |= 0x04 | 0x10 | 0x40;
  st->book_direction = 0;  // stored the other way round: vertical
  st->book_level_a = 2;
  st->book_level_b = 7;  // out of range: no code
  st->book_settings |= 0x01 | 0x02 | 0x80;
  st->book_face = face;
  st->book_switch_h = 1;
  st->book_size_code = 12;
  st->book_has_colour_1 = 1;
  st->book_colour_1[0] = 10, st->book_colour_1[1] = 20, st->book_colour_1[2] = 30;
  for (int call = 0; call < 2; ++call) {  // the second call frees the first's face name
    ASSERT_EQ(send(4354, s), 0);
    EXPECT_EQ(s->direction_mode, 3);
    EXPECT_EQ(s->level_a, 3);
    EXPECT_EQ(s->level_b, 0);
    EXPECT_EQ(s->size_code, 12);
    EXPECT_EQ(s->switch_code, 1);
    EXPECT_EQ(s->first_colour_present, 1);
    EXPECT_EQ(s->first_colour.red, 10);
    EXPECT_EQ(s->first_colour.blue, 30);
    EXPECT_EQ(s->second_colour_present, 0);
    EXPECT_EQ(narrow(s->face_name), "Mincho");
    EXPECT_NE(s->face_name, face);
    EXPECT_EQ(s->direction_override, 2);
  }
  // A switch byte the host has no code for fails the read.
  st->book_switch_h = 2;
  EXPECT_EQ(send(4354, s), ZK_ERR_STEP_FAILED);
  st->book_switch_h = 0;
  st->book_settings &= ~0x01;
  st->book_face = nullptr;
  ASSERT_EQ(send(4354, s), 0);
  EXPECT_EQ(s->switch_code, 3);
  EXPECT_EQ(s->face_name, nullptr);
  EXPECT_EQ(send(4354, nullptr), ZK_ERR_NULL_ARGUMENT);
  EXPECT_EQ(cmd_record_free_by_type(object_, s), 0);
  st->book_fixed = 0;
  st->book_settings = 0;
  st->book_has_colour_1 = 0;
  zktest::road_close(object_, ctx_, pool_before_);
}

TEST_P(PropertiesRoad, APageReportsItsClassAndItsFlowsStyle) {
  open_book();
  auto* p = record<ReqPageProperties>(REQ_PAGE_PROPERTIES);
  ASSERT_NE(p, nullptr);
  p->page_class = 77;
  for (int call = 0; call < 2; ++call) {  // the second call frees the first's blocks
    ASSERT_EQ(send(4355, nullptr, p), 0);
    EXPECT_EQ(p->page_class, 1);
    EXPECT_EQ(p->link, nullptr);
    EXPECT_EQ(p->frame_range, nullptr);
    ASSERT_NE(p->flow_style, nullptr);
    EXPECT_EQ(p->flow_style->type, static_cast<uint32_t>(REQ_FLOW_STYLE));
    EXPECT_GE(p->flow_style->direction_mode, 0);
    EXPECT_LE(p->flow_style->direction_mode, 4);
    EXPECT_EQ(p->flow_style->first_switch, 0);
  }
  // The class follows the page's kind byte; a kind the host has no class
  // for reports nothing, and succeeds.
  SectionItem* item = viewer_->document->items[viewer_->document->current_index];
  if (GetParam()) {
    EXPECT_GT(item->entry_count, 0) << "a markup item has a page table";
  }
  if (item->entry_count > 0) {
    std::vector<uint8_t> kinds(static_cast<size_t>(item->entry_count), 0);
    uint8_t* kept = item->class_codes;
    item->class_codes = kinds.data();
    for (auto [kind, page_class] : {std::pair{1, 2}, {3, 4}, {5, 4}, {6, 77}, {63, 77}}) {
      kinds[0] = static_cast<uint8_t>(kind);
      p->page_class = 77;
      ASSERT_EQ(send(4355, nullptr, p), 0) << kind;
      EXPECT_EQ(p->page_class, page_class) << kind;
      EXPECT_EQ(p->flow_style, nullptr) << kind;
    }
    item->class_codes = kept;
  }
  // A page the item does not have: refused, the class left alone.
  p->page_class = 77;
  for (uintptr_t page : {uintptr_t{4000}, uintptr_t{0xFFFFFFFF}}) {
    EXPECT_EQ(send(4355, reinterpret_cast<void*>(page), p), ZK_ERR_STEP_FAILED) << page;
    EXPECT_EQ(p->page_class, 77);
    EXPECT_EQ(p->flow_style, nullptr);
  }
  EXPECT_EQ(send(4355, nullptr, nullptr), ZK_ERR_NULL_ARGUMENT);
  EXPECT_EQ(cmd_record_free_by_type(object_, p), 0);
  zktest::road_close(object_, ctx_, pool_before_);
}

// Search mode: each forward step finds the key's next place, a backward
// step finds one too, and a key past its room is refused.
class SearchModeRoad : public PropertiesRoad {};

TEST_P(SearchModeRoad, EachStepFindsTheKeysNextPlace) {
  open_book();
  const std::string key_utf8 = repeated_key(plain_text());
  ASSERT_FALSE(key_utf8.empty());
  std::vector<uint16_t> key = zktest::u16(key_utf8);
  if (key.empty() || key.back() != 0) key.push_back(0);
  ReqTextSearch request{};
  request.key = key.data();
  request.mode = 1;
  int32_t found = -1;
  EXPECT_EQ(send(177, &request, &found), ZK_ERR_REFUSED) << "only search mode serves it";
  ASSERT_EQ(send(176, nullptr), 0);
  ASSERT_EQ(send(177, &request, &found), 0);
  ASSERT_EQ(found, 1);
  const int32_t first_hit = request.hit[1];
  EXPECT_GT(request.hit[2], request.hit[1]) << "the hit spans its two characters";
  ASSERT_EQ(send(177, &request, &found), 0);
  ASSERT_EQ(found, 1);
  EXPECT_GT(request.hit[1], first_hit) << "the next hit lies after the first";
  request.mode = 0;
  ASSERT_EQ(send(177, &request, &found), 0);
  EXPECT_EQ(found, 1);

  std::vector<uint16_t> long_key(256, key[0]);
  long_key.push_back(0);
  request.key = long_key.data();
  found = 7;
  EXPECT_EQ(send(177, &request, &found), ZK_ERR_NULL_ARGUMENT);
  EXPECT_EQ(found, 7);
  EXPECT_EQ(send(177, &request, nullptr), ZK_ERR_NULL_ARGUMENT);
  ASSERT_EQ(send(256, nullptr), 0);
  zktest::road_close(object_, ctx_, pool_before_);
}

INSTANTIATE_TEST_SUITE_P(Books, PropertiesRoad, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Markup" : "Plain"; });

// With the pool nearly full each command either succeeds or answers -15,
// and gives back everything it took.
TEST_P(PropertiesRoad, AnExhaustedPoolLeavesNothingBehind) {
  open_book();
  static uint16_t face[] = {'G', 'o', 't', 'h', 'i', 'c', 0};
  DocumentStyle* st = style();
  st->book_settings |= 0x01;
  st->book_face = face;
  ZkMemPool* pool = &ctx_->globals->pool;
  auto* s = record<ReqItemStyle>(REQ_ITEM_STYLE);
  auto* p = record<ReqPageProperties>(REQ_PAGE_PROPERTIES);
  ASSERT_TRUE(s && p);
  // Warm the page's flow up once, so that what it loads stays out of the sweep.
  ASSERT_EQ(send(4355, nullptr, p), 0);
  // Fill the pool, the last of it in small blocks; each round gives some of
  // those back before the command and takes them again after it.
  const auto clear_outs = [&] {
    if (s->face_name) eng_pool_free(pool, s->face_name);
    s->face_name = nullptr;
    for (void** block : {reinterpret_cast<void**>(&p->flow_style), reinterpret_cast<void**>(&p->link),
                         reinterpret_cast<void**>(&p->frame_range)}) {
      if (*block) cmd_record_free_by_type(object_, *block);
      *block = nullptr;
    }
  };
  clear_outs();
  uint32_t free_start = 0;
  ASSERT_EQ(eng_pool_free_bytes(ctx_, &free_start), 0);
  std::vector<void*> big, small;
  for (uint32_t size = 1u << 20; size >= 64; size /= 2)
    while (void* b = eng_pool_alloc(pool, size)) big.push_back(b);
  while (void* b = eng_pool_alloc(pool, 16)) small.push_back(b);
  ASSERT_GT(small.size(), 40u);
  int failures = 0, successes = 0;
  for (size_t give = 0; give <= 40; ++give) {
    for (int which = 0; which < 2; ++which) {
      for (size_t i = 0; i < give; ++i) {
        eng_pool_free(pool, small.back());
        small.pop_back();
      }
      uint32_t free_before = 0;
      ASSERT_EQ(eng_pool_free_bytes(ctx_, &free_before), 0);
      const int32_t rc = which == 0 ? send(4354, s) : send(4355, nullptr, p);
      if (rc == 0) {
        ++successes;
      } else {
        ++failures;
        EXPECT_EQ(rc, ZK_ERR_POOL_FAILED) << give << " " << which;
      }
      clear_outs();
      uint32_t free_after = 0;
      ASSERT_EQ(eng_pool_free_bytes(ctx_, &free_after), 0);
      EXPECT_EQ(free_after, free_before) << give << " " << which;
      while (small.size() < 1000000)
        if (void* b = eng_pool_alloc(pool, 16)) small.push_back(b); else break;
    }
  }
  for (void* b : small) eng_pool_free(pool, b);
  for (void* b : big) eng_pool_free(pool, b);
  uint32_t free_end = 0;
  ASSERT_EQ(eng_pool_free_bytes(ctx_, &free_end), 0);
  EXPECT_EQ(free_end, free_start);
  EXPECT_GT(failures, 0);
  EXPECT_GT(successes, 0);
  EXPECT_EQ(cmd_record_free_by_type(object_, s), 0);
  EXPECT_EQ(cmd_record_free_by_type(object_, p), 0);
  st->book_settings &= ~0x01;
  st->book_face = nullptr;
  zktest::road_close(object_, ctx_, pool_before_);
}

// An image of the book by its resource name: 768 reports its extents,
// size and kind, 769 copies its bytes into the caller's buffer when they
// fit; names the book does not hold are refused. A name "file#XXXX" is
// member XXXX of the composite image file "file".
class ImageNamesRoad : public PropertiesRoad {};

TEST_P(ImageNamesRoad, ANamedImageIsMeasuredAndRead) {
  open_book();
  const bvfwriter::Bytes png = small_png();
  std::vector<uint16_t> name = zktest::u16("pic.png#0001");  // a plain name: the part after '#' is not read
  if (name.empty() || name.back() != 0) name.push_back(0);
  ReqImageInfo info{};
  info.name = name.data();
  info.member = 9;
  ASSERT_EQ(send(768, &info), 0);
  EXPECT_EQ(info.kind_code, 1);
  EXPECT_EQ(info.values[0], 37);
  EXPECT_EQ(info.value, 21);
  EXPECT_EQ(info.values[1], static_cast<int32_t>(png.size()));
  EXPECT_EQ(info.member, 0);
  for (const char* missing :
       {"missing.png", "pic.gif", "pages#0g01", "pages#0002", "pages#001", "nofile#0001", "../pages#0001",
        "broken#0001", "short#0001", ""}) {
    std::vector<uint16_t> other = zktest::u16(missing);
    if (other.empty() || other.back() != 0) other.push_back(0);
    ReqImageInfo refused{};
    refused.name = other.data();
    EXPECT_EQ(send(768, &refused), ZK_ERR_STEP_FAILED) << missing;
    EXPECT_EQ(refused.kind_code, 0) << missing;
  }
  ReqImageInfo unnamed{};
  EXPECT_EQ(send(768, &unnamed), ZK_ERR_NULL_ARGUMENT);

  std::vector<uint8_t> buffer(png.size() + 4, 0xEE);
  ReqImageLoad load{};
  load.name = name.data();
  load.kind = 5;
  load.buffer = buffer.data();
  load.buffer_size = static_cast<uint32_t>(png.size() - 1);  // a byte short: refused, buffer untouched
  EXPECT_EQ(send(769, &load), ZK_ERR_STEP_FAILED);
  EXPECT_EQ(buffer, std::vector<uint8_t>(png.size() + 4, 0xEE));
  load.buffer_size = static_cast<uint32_t>(png.size() + 2);
  ASSERT_EQ(send(769, &load), 0);
  EXPECT_TRUE(std::equal(png.begin(), png.end(), buffer.begin()));
  EXPECT_EQ(buffer[png.size()], 0) << "the rest of the room is cleared";
  EXPECT_EQ(buffer[png.size() + 2], 0xEE) << "nothing past the room";
  load.kind = 3;
  EXPECT_EQ(send(769, &load), ZK_ERR_NULL_ARGUMENT) << "no such depth";
  load.kind = 1;
  load.buffer = nullptr;
  EXPECT_EQ(send(769, &load), ZK_ERR_NULL_ARGUMENT);
  zktest::road_close(object_, ctx_, pool_before_);
}

TEST_P(ImageNamesRoad, ACompositeMemberIsMeasuredAndRead) {
  open_book();
  struct Case {
    const char* name;
    int32_t kind_code, width, height;
    bvfwriter::Bytes bytes;
  };
  const Case cases[] = {{"pages#00ff", 1, 37, 21, small_png()},
                        {"pages#00FF", 1, 37, 21, small_png()},
                        {"pages#0001", 2, 640, 480, jpeg_of(640, 480)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint16_t> name = zktest::u16(c.name);
    if (name.empty() || name.back() != 0) name.push_back(0);
    ReqImageInfo info{};
    info.name = name.data();
    ASSERT_EQ(send(768, &info), 0);
    EXPECT_EQ(info.kind_code, c.kind_code);
    EXPECT_EQ(info.values[0], c.width);
    EXPECT_EQ(info.value, c.height);
    EXPECT_EQ(info.values[1], static_cast<int32_t>(c.bytes.size()));

    std::vector<uint8_t> buffer(c.bytes.size() + 2, 0xEE);
    ReqImageLoad load{};
    load.name = name.data();
    load.kind = 4;
    load.buffer = buffer.data();
    load.buffer_size = static_cast<uint32_t>(c.bytes.size() - 1);  // a byte short
    EXPECT_EQ(send(769, &load), ZK_ERR_STEP_FAILED);
    EXPECT_EQ(buffer, std::vector<uint8_t>(c.bytes.size() + 2, 0xEE));
    load.buffer_size = static_cast<uint32_t>(c.bytes.size());
    ASSERT_EQ(send(769, &load), 0);
    EXPECT_TRUE(std::equal(c.bytes.begin(), c.bytes.end(), buffer.begin()));
    EXPECT_EQ(buffer[c.bytes.size()], 0xEE);
  }
  // A cut file still serves the members that lie inside it.
  std::vector<uint16_t> inside = zktest::u16("broken#00ff");
  if (inside.empty() || inside.back() != 0) inside.push_back(0);
  ReqImageInfo info{};
  info.name = inside.data();
  EXPECT_EQ(send(768, &info), 0);
  EXPECT_EQ(info.values[0], 37);
  zktest::road_close(object_, ctx_, pool_before_);
}

INSTANTIATE_TEST_SUITE_P(MarkupBook, ImageNamesRoad, ::testing::Values(true));

// 4208 reads the area layout of an image page and 609 the media file of an
// image object with a target; a text page has neither.
TEST_P(PropertiesRoad, ATextPageHasNoAreaLayoutAndNoMediaFile) {
  open_book();
  auto* layout = record<ReqLayoutProps>(REQ_LAYOUT_PROPS);
  ASSERT_NE(layout, nullptr);
  layout->count = 9;
  EXPECT_EQ(send(4208, layout), ZK_ERR_STEP_FAILED);
  EXPECT_EQ(layout->count, 9);
  EXPECT_EQ(layout->at_end, 1);
  EXPECT_EQ(send(4208, nullptr), ZK_ERR_NULL_ARGUMENT);

  // An image flow as the item's flow: no areas, so nothing is copied.
  SectionItem* item = viewer_->document->items[viewer_->document->current_index];
  void* const text_flow = item->flow;
  ZkContentHeader image{};
  item->flow = &image;
  EXPECT_EQ(send(4208, layout), 0);
  EXPECT_EQ(layout->count, 9);
  EXPECT_EQ(layout->classes, nullptr);
  EXPECT_EQ(layout->name, nullptr);
  // The fill itself: no areas, no current area, the flow at its one step.
  TypedRecord172* r = cmd_layout_record_new(ctx_);
  ASSERT_NE(r, nullptr);
  r->at_end = 7;
  ASSERT_EQ(cmd_layout_record_fill(ctx_, viewer_, r), 0);
  EXPECT_EQ(cmd_layout_count_get(ctx_, r), 0);
  EXPECT_EQ(cmd_layout_current_get(ctx_, r), 0);
  EXPECT_EQ(cmd_layout_flags_get(ctx_, r), 0);
  EXPECT_EQ(cmd_layout_name_get(ctx_, r), nullptr);
  EXPECT_EQ(cmd_layout_at_end_get(ctx_, r), 1);
  EXPECT_EQ(cmd_layout_area_class_get(ctx_, r, 0), 0);
  EXPECT_EQ(viewer_->last_result, ZK_ERR_ARGUMENT);
  EXPECT_EQ(cmd_layout_record_fill(ctx_, viewer_, nullptr), ZK_ERR_GENERAL);
  ViewerRecord not_a_view{};
  EXPECT_EQ(cmd_layout_record_fill(ctx_, &not_a_view, r), ZK_ERR_WRONG_TYPE);
  image.kind_flags = 8;  // an object record is no image flow
  EXPECT_EQ(cmd_layout_record_fill(ctx_, viewer_, r), ZK_ERR_GENERAL);
  EXPECT_EQ(cmd_layout_record_free(ctx_, r), 0);
  item->flow = text_flow;
  EXPECT_EQ(cmd_record_free_by_type(object_, layout), 0);

  // 609: no image object with a target on the page, so the name and the
  // size are cleared (an earlier name given back) and the kind left alone.
  auto* media = record<ReqLinkBlock>(REQ_LINK_BLOCK);
  ASSERT_NE(media, nullptr);
  static const uint16_t earlier[] = {'a', '.', 'm', 'p', '3', 0};
  media->name = cmd_text16_copy(ctx_, earlier);
  ASSERT_NE(media->name, nullptr);
  media->size = 1234;
  media->kind = 3;
  ASSERT_EQ(send(609, media), 0);
  EXPECT_EQ(media->name, nullptr);
  EXPECT_EQ(media->size, 0u);
  EXPECT_EQ(media->kind, 3u);
  EXPECT_EQ(send(609, nullptr), ZK_ERR_NULL_ARGUMENT);
  EXPECT_EQ(cmd_record_free_by_type(object_, media), 0);
  zktest::road_close(object_, ctx_, pool_before_);
}

// The plain book's text is known here, so its keys are.
INSTANTIATE_TEST_SUITE_P(PlainBook, SearchModeRoad, ::testing::Values(false));

}  // namespace
