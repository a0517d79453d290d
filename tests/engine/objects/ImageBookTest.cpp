// A written book's image-object flow: its pages read through the media
// flow's offset table into the document's page cache, what stepping uses
// (layer sets, display times, transitions), and broken offset tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/command/zkcommand.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"
#include "tests/engine/compose/PlainBookFixture.h"
#include "tests/engine/support/ComposeFakes.h"
#include "tests/engine/support/DecodeHost.h"
#include "tests/engine/support/DrawHost.h"
#include "tests/engine/support/LayerFakes.h"
#include "tools/bookwriter/BookWriter.h"
#include "tools/bookwriter/ServedBook.h"

namespace {

int code_of(const char* name) {
  return obj_transition_code(reinterpret_cast<const uint8_t*>(name),
                             static_cast<uint32_t>(std::strlen(name)));
}

class ImageBook : public zktest::PlainBookFixture {
 protected:
  void SetUp() override {
    PlainBookFixture::SetUp();
    zktest::reset_layer_fakes();
    zktools::served_book = zktools::write_image_book(
        {{"fade-in", 4, {6, 0}}, {"pushout-left", 4, {0}}, {"randomblock", 4, {0}}});
    f_.globals()->book_resources = &zktools::kServedBook;
    doc_->book_file = 5;
    doc_->content_kind = 1;
    ASSERT_EQ(eng_ptrarray_init(f_.ctx(), &doc_->book_files, 4, 4), 0);
    saved_entries_ = item_->entries;
    saved_count_ = item_->entry_count;
  }
  void TearDown() override {
    if (flow_) {
      EXPECT_EQ(eng_flow_free(f_.ctx(), flow_), 0);
    }
    if (doc_->page_cache) {
      EXPECT_EQ(doc_->page_cache->count, 0u) << "pages outlived their flow";
    }
    item_->entries = saved_entries_;
    item_->entry_count = saved_count_;
    item_->flow = nullptr;
    obj_book_data_free(f_.ctx(), doc_.get());
    EXPECT_EQ(doc_->page_cache, nullptr);
    obj_file_remove_all(f_.ctx(), &doc_->book_files);
    eng_ptrarray_free(f_.ctx(), &doc_->book_files);
    f_.globals()->book_resources = nullptr;
    zktools::served_book.clear();
    // Every item has an image header, so its pictures went to the decoder;
    // what the host has not reported yet goes with the queue.
    eng_decode_queue_release(f_.ctx(), &item_->decode_queue);
    PlainBookFixture::TearDown();
  }
  // The book's one page as the item's entry; its flow record is made from it.
  int open_flow() {
    if (obj_book_open(f_.ctx(), doc_.get()) != 0 || !item_->page_table || item_->page_table->count != 1)
      return -1;
    entry_ = ItemEntry{};
    entry_.id = 1;
    item_->entries = &entry_;
    item_->entry_count = 1;
    ZkContentHeader* h = nullptr;
    const int r = obj_page_object_create(f_.ctx(), item_, 0, &h);
    flow_ = reinterpret_cast<ZkFlowRecord*>(h);
    return r;
  }
  AnimatedImage* page(int32_t k) {
    AnimatedImage* a = reinterpret_cast<AnimatedImage*>(1);
    const int r = eng_object_page_get(f_.ctx(), doc_.get(), flow_, k, &a);
    EXPECT_EQ(r == 0, a != nullptr) << "page " << k;
    return a;
  }
  // The 1088 body in movie.bin: its type, 32-bit length, then the count.
  size_t body_at() {
    const auto& m = zktools::served_book["movie.bin"];
    for (size_t i = m.size() - 8; i-- > 0;)
      if (m[i] == 0x04 && m[i + 1] == 0x40 && m[i + 6] == 0 && m[i + 7] == 3) return i;
    ADD_FAILURE() << "no 1088 body";
    return 0;
  }

  ItemEntry entry_{};
  ZkFlowRecord* flow_ = nullptr;
  ItemEntry* saved_entries_ = nullptr;
  int32_t saved_count_ = 0;
};

TEST_F(ImageBook, PagesCarryTheirLayerSetsDisplayTimesAndTransitions) {
  ASSERT_EQ(open_flow(), 0);
  ASSERT_NE(flow_, nullptr);
  EXPECT_EQ(flow_->header.op_kind, 8);
  EXPECT_EQ(flow_->img_page_count, 3);
  EXPECT_EQ(flow_->img_page_id, 1u);
  const struct {
    const char* transition;
    uint8_t layer_sets;
    uint8_t first_display_time;
  } want[] = {{"fade-in", 2, 6}, {"pushout-left", 1, 0}, {"randomblock", 1, 0}};
  for (int32_t k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    AnimatedImage* a = page(k);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->transition, code_of(want[k].transition));
    EXPECT_EQ(a->transition_param, 4);
    ASSERT_EQ(a->layer_count, want[k].layer_sets);
    EXPECT_EQ(a->layers[0]->byte_d, want[k].first_display_time);
    EXPECT_EQ(a->layers[0]->owner, a);
    EXPECT_NE(a->base, nullptr);
    // A second ask is answered from the cache.
    EXPECT_EQ(page(k), a);
  }
  ASSERT_NE(doc_->page_cache, nullptr);
  ASSERT_EQ(doc_->page_cache->count, 3u);
  for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(doc_->page_cache->entries[i].page, i) << "kept in page order";
  EXPECT_EQ(page(3), nullptr);
  EXPECT_EQ(page(-1), nullptr);
}

TEST_F(ImageBook, TheBaseImagesAreRealPicturesOfTheirOwn) {
  ASSERT_EQ(open_flow(), 0);
  std::vector<uint32_t> seen;
  for (int32_t k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    const zktools::BookBytes& png = zktools::served_book["p" + std::to_string(k) + ".png"];
    zktest::DecodedImage image;
    ASSERT_TRUE(zktest::decode_fitted(png.data(), png.size(), zktools::kImagePageWidth,
                                      zktools::kImagePageHeight, &image));
    ASSERT_EQ(image.width, zktools::kImagePageWidth);
    ASSERT_EQ(image.height, zktools::kImagePageHeight);
    // Two halves, each one colour.
    auto at = [&](int x, int y) {
      const uint8_t* p = &image.rgba[(size_t(y) * size_t(image.width) + size_t(x)) * 4];
      return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    };
    const int half = zktools::kImagePageWidth / 2;
    EXPECT_EQ(at(0, 0), at(half - 1, zktools::kImagePageHeight - 1));
    EXPECT_EQ(at(half, 0), at(zktools::kImagePageWidth - 1, zktools::kImagePageHeight - 1));
    EXPECT_NE(at(0, 0), at(half, 0));
    for (uint32_t colour : {at(0, 0), at(half, 0)}) {
      EXPECT_EQ(std::count(seen.begin(), seen.end(), colour), 0) << "a colour of another page";
      seen.push_back(colour);
    }
    // The engine reads the picture's size from the file itself.
    AnimatedImage* a = page(k);
    ASSERT_NE(a, nullptr);
    int32_t w = 0, h = 0;
    ASSERT_EQ(eng_image_size(f_.ctx(), a->base, nullptr, &w, &h), 0);
    EXPECT_EQ(w, zktools::kImagePageWidth);
    EXPECT_EQ(h, zktools::kImagePageHeight);
  }
}

TEST_F(ImageBook, AgeingKeepsTheShownPageLongestAndFreesTheRest) {
  ASSERT_EQ(open_flow(), 0);
  ASSERT_NE(page(0), nullptr);
  ASSERT_NE(page(1), nullptr);
  ASSERT_EQ(eng_object_page_use(f_.ctx(), doc_.get(), flow_, 1), 0);
  EXPECT_NE(eng_object_page_use(f_.ctx(), doc_.get(), flow_, 2), 0) << "not cached";
  const uint32_t kept[] = {2, 1, 0};  // after one, two and three ageings
  for (uint32_t n : kept) {
    ASSERT_EQ(eng_page_cache_age(f_.ctx(), doc_->page_cache), 0);
    ASSERT_EQ(doc_->page_cache->count, n);
    if (n) {
      EXPECT_EQ(doc_->page_cache->entries[n - 1].page, 1u);
    }
  }
  // An aged-out page is read again.
  AnimatedImage* again = page(0);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->transition, code_of("fade-in"));
}

TEST_F(ImageBook, BrokenOffsetTablesAreRefused) {
  const size_t body = body_at();
  struct Case {
    const char* name;
    size_t at;
    std::vector<uint8_t> bytes;
    bool flow_made;
  } cases[] = {
      {"count past the bytes", body + 6, {0xFF, 0xFF}, false},
      {"offset past the file", body + 8, {0xFF, 0xFF, 0xFF, 0xF0}, true},
      {"offset at the body itself", body + 8, {0, 0, uint8_t(body >> 8), uint8_t(body)}, true},
  };
  const auto pristine = zktools::served_book;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (flow_) {
      ASSERT_EQ(eng_flow_free(f_.ctx(), flow_), 0);
      flow_ = nullptr;
      obj_book_data_free(f_.ctx(), doc_.get());
      obj_file_remove_all(f_.ctx(), &doc_->book_files);
    }
    zktools::served_book = pristine;
    auto& movie = zktools::served_book["movie.bin"];
    std::memcpy(movie.data() + c.at, c.bytes.data(), c.bytes.size());
    const int r = open_flow();
    EXPECT_EQ(r == 0, c.flow_made) << r;
    if (!c.flow_made) continue;
    EXPECT_EQ(page(0), nullptr);
    EXPECT_NE(page(1), nullptr) << "the other pages stay readable";
  }
}

// The flow's entries as entry references: each page's animated image with
// a colour per layer set, read once and shared, all given back with them.
TEST_F(ImageBook, EntriesAreThePagesAnimatedImages) {
  ASSERT_EQ(open_flow(), 0);
  ZkSourceItem source{};
  source.id = 77;
  flow_->header.source = &source;
  auto pass = [&] {
    const uint8_t layer_sets[] = {2, 1, 1};
    for (uint16_t k = 0; k < 3; ++k) {
      SCOPED_TRACE(k);
      ZkEntryRef* ref = eng_entry_ref_get(f_.ctx(), &flow_->header, k);
      ASSERT_NE(ref, nullptr);
      EXPECT_EQ(eng_entry_ref_get(f_.ctx(), &flow_->header, k), ref);
      auto* entry = static_cast<ObjEntryRecord*>(ref->resolved);
      ASSERT_NE(entry, nullptr);
      auto* image = static_cast<AnimatedImage*>(entry->layers);
      ASSERT_NE(image, nullptr);
      EXPECT_EQ(image->layer_count, layer_sets[k]);
      EXPECT_NE(obj_layers_first_image(f_.ctx(), image), nullptr);
      ASSERT_EQ(entry->sub_count, layer_sets[k]);
      EXPECT_EQ(entry->sub_colours[0], 0xFFFF);  // no colour of its own: white
    }
    EXPECT_EQ(eng_entry_ref_get(f_.ctx(), &flow_->header, 3), nullptr);  // past the table
    EXPECT_EQ(eng_entry_refs_release_all(f_.ctx(), &flow_->header, 4), 0);
  };
  pass();  // the document's resource list now knows the pictures
  uint32_t before = 0, after = 0;
  eng_pool_free_bytes(f_.ctx(), &before);
  pass();
  eng_pool_free_bytes(f_.ctx(), &after);
  EXPECT_EQ(after, before);
  // Only an image-object flow has entries to read.
  ZkContentHeader other{};
  other.source = &source;
  other.op_kind = 1;
  EXPECT_EQ(eng_entry_ref_get(f_.ctx(), &other, 0), nullptr);
  flow_->header.source = nullptr;
}

// A layer placed on the item keeps its frames at the display level; a layer
// the image lacks is refused.
TEST_F(ImageBook, PlacingALayerNeedsTheLayer) {
  ASSERT_EQ(open_flow(), 0);
  AnimatedImage* a = page(0);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(obj_layer_place(f_.ctx(), a, 1), 0);
  EXPECT_EQ(obj_layer_place(f_.ctx(), a, 2), -255);
  EXPECT_EQ(obj_layer_place(f_.ctx(), nullptr, 0), -255);
  EXPECT_EQ(obj_layer_place_image(f_.ctx(), a, a->base), 0);
  EXPECT_EQ(obj_layer_place_image(f_.ctx(), a, nullptr), -255);
}

}  // namespace

namespace {

// Stepping over the written pages: the last layer set by 255, the page
// bound with and without wrap, the shown page kept in the cache.
TEST_F(ImageBook, SteppingUsesTheWrittenPages) {
  ASSERT_EQ(open_flow(), 0);
  item_->anim_step = -1;
  item_->anim_count = -1;
  item_->anim_timer = 0xFFFF;
  doc_->tick_period = 50;
  doc_->img_wrap = 0;
  ImagePlace last{};
  eng_place_init(&last, flow_, 0, -1, 255, 0, 0, 0);
  const int r = obj_imgflow_goto(f_.ctx(), doc_.get(), &last, 0);
  EXPECT_EQ(item_->flow, &flow_->header) << r;
  EXPECT_EQ(item_->img_page, 0);
  EXPECT_EQ(item_->img_layer, 1) << "255 is the page's last layer set";
  ImagePlace past{};
  eng_place_init(&past, flow_, 3, -1, 0, 0, 0, 0);
  EXPECT_NE(obj_imgflow_goto(f_.ctx(), doc_.get(), &past, 0), 0);
  EXPECT_EQ(item_->img_layer, 1) << "a refused step leaves the item";
  doc_->img_wrap = 1;
  obj_imgflow_goto(f_.ctx(), doc_.get(), &past, 0);
  EXPECT_EQ(item_->img_page, 0);
  EXPECT_EQ(item_->img_layer, 0);
  obj_imgflow_release(f_.ctx(), item_);
  item_->flow = nullptr;
}

}  // namespace

namespace {

TEST_F(ImageBook, PositionsSplitIntoPageAndSubIndex) {
  ASSERT_EQ(open_flow(), 0);
  uint16_t page = 0;
  uint8_t sub = 0;
  ASSERT_EQ(eng_position_split(f_.ctx(), doc_.get(), flow_, 0x0305, &page, &sub), 0);
  EXPECT_EQ(page, 3);
  EXPECT_EQ(sub, 5);
  EXPECT_EQ(eng_position_split(f_.ctx(), doc_.get(), flow_, 0x0305, nullptr, &sub), -252);
}

}  // namespace

namespace {

// The written book paged forward and back through the object layer's page
// commands, its transitions run on manual ticks. The book's images are not
// decoded here (no host decoder): the still pages wait for their pictures.
// ImageBookFrames below decodes them and compares the frames.
class ImageBookPaging : public ImageBook {
 protected:
  void SetUp() override {
    ImageBook::SetUp();
    item_->page_sizes[1] = zktools::kImagePageWidth;
    item_->page_sizes[11] = zktools::kImagePageHeight;
    item_->anim_step = -1;
    item_->anim_count = -1;
    item_->anim_timer = 0xFFFF;
    doc_->writing_mode = 1;
    doc_->user_value = &handle_;
    doc_->tick_period = 50;
    // The book's open lays the page over the whole view; drawing clips to
    // that area.
    ASSERT_EQ(obj_flow_prepare(f_.ctx(), doc_.get(), nullptr), 0);
    ASSERT_EQ(item_->area[2], zktools::kImagePageWidth);
    ASSERT_EQ(item_->area[3], zktools::kImagePageHeight);
    cmd_timers_reset(f_.ctx());
  }
  void TearDown() override {
    if (item_->flow) obj_imgflow_release(f_.ctx(), item_);
    cmd_timers_reset(f_.ctx());
    ImageBook::TearDown();
  }
  // Ticks the running transition to its end; the number of ticks.
  int run_transition() {
    int ticks = 0;
    while (ticks < 100 && (item_->anim_kind & OBJ_ANIM_TRANSITION)) {
      EXPECT_EQ(obj_anim_transition_step(f_.ctx(), doc_.get()), 0);
      ++ticks;
    }
    EXPECT_EQ(item_->anim_kind & OBJ_ANIM_TRANSITION, 0);
    EXPECT_EQ(item_->anim_timer, 0xFFFF);
    return ticks;
  }

  int handle_ = 1;
};

TEST_F(ImageBookPaging, ForwardAndBackThroughThePageCommands) {
  ASSERT_EQ(open_flow(), 0);
  // Entering the flow comes in with the first page's fade-in: 12 steps,
  // the final state, the stop.
  ASSERT_EQ(flow_op_enter_start(f_.ctx(), &flow_->header, doc_.get(), 0, 0), 0);
  EXPECT_EQ(item_->anim_count, 12);
  EXPECT_EQ(run_transition(), 13);
  // Forward: the first page's second layer set, with no transition.
  ASSERT_EQ(obj_page_turn_forward(f_.ctx(), doc_.get(), 0), 0);
  EXPECT_EQ(item_->img_page, 0);
  EXPECT_EQ(item_->img_layer, 1);
  EXPECT_EQ(item_->anim_kind & OBJ_ANIM_TRANSITION, 0);
  // Forward: the second page pushes the first out, the third comes in
  // random blocks.
  for (uint16_t page : {1, 2}) {
    ASSERT_EQ(obj_page_turn_forward(f_.ctx(), doc_.get(), 0), 0);
    EXPECT_EQ(item_->img_page, page);
    EXPECT_EQ(item_->img_layer, 0);
    EXPECT_NE(item_->anim_kind & OBJ_ANIM_TRANSITION, 0);
    EXPECT_EQ(item_->img_prev_page, page - 1);
    EXPECT_EQ(run_transition(), 13);
  }
  // Nothing after the last page: the command succeeds without a move.
  EXPECT_EQ(obj_page_turn_forward(f_.ctx(), doc_.get(), 0), 0);
  EXPECT_EQ(item_->img_page, 2);
  // Back: the second page's last layer set, without a transition; its show
  // waits for the pictures.
  ASSERT_EQ(obj_page_turn_backward(f_.ctx(), doc_.get(), 0), 0);
  EXPECT_EQ(item_->img_page, 1);
  EXPECT_EQ(item_->img_layer, 0);
  EXPECT_EQ(item_->anim_kind & OBJ_ANIM_TRANSITION, 0);
  EXPECT_EQ(item_->img_pending_show, OBJ_STEP_BACK);
  ASSERT_EQ(obj_page_turn_backward(f_.ctx(), doc_.get(), 0), 0);
  EXPECT_EQ(item_->img_page, 0);
  EXPECT_EQ(item_->img_layer, 1);
}

// An image-object page is a region document: the layer set shown is the
// region, over the part of the base image its window puts on the item, in
// page coordinates (the point less the item's origin); any other point
// hits nothing.
TEST_F(ImageBookPaging, ThePointHitsTheShownLayerSetsRegionOnly) {
  ASSERT_EQ(open_flow(), 0);
  ASSERT_EQ(flow_op_enter_start(f_.ctx(), &flow_->header, doc_.get(), 0, 0), 0);
  run_transition();
  ViewerRecord* v = f_.viewer();
  v->type = 2;
  v->document = doc_.get();
  const int16_t w = zktools::kImagePageWidth, h = zktools::kImagePageHeight;
  struct Row {
    int16_t origin_x, origin_y, x, y;
    int32_t hit;
  } rows[] = {{0, 0, 50, 40, 1},        {0, 0, 0, 0, 1},          {0, 0, w - 1, h - 1, 1},
              {0, 0, w, 40, 0},         {0, 0, 50, h, 0},         {0, 0, -1, 40, 0},
              {10, 5, 5, 40, 0},        {10, 5, w + 9, h + 4, 1}, {10, 5, w + 10, 40, 0}};
  for (const Row& r : rows) {
    item_->origin[0] = r.origin_x;
    item_->origin[1] = r.origin_y;
    int32_t hit = -1;
    ASSERT_EQ(cmd_hit_test_point(f_.ctx(), v, 0x80, r.x, r.y, &hit), 0);
    EXPECT_EQ(hit, r.hit) << r.origin_x << "," << r.origin_y << " " << r.x << "," << r.y;
  }
  item_->origin[0] = item_->origin[1] = 0;
  // The page's second layer set is a region of its own: still hit.
  ASSERT_EQ(obj_page_turn_forward(f_.ctx(), doc_.get(), 0), 0);
  ASSERT_EQ(item_->img_layer, 1);
  int32_t hit = -1;
  ASSERT_EQ(cmd_hit_test_point(f_.ctx(), v, 0x80, 50, 40, &hit), 0);
  EXPECT_EQ(hit, 1);
  // No flags: nothing is looked up.
  ASSERT_EQ(cmd_hit_test_point(f_.ctx(), v, 0, 50, 40, &hit), 0);
  EXPECT_EQ(hit, 0);
  // A layer index past the page's layer sets: no region, not a failure.
  item_->img_layer = 7;
  ASSERT_EQ(cmd_hit_test_point(f_.ctx(), v, 0x80, 50, 40, &hit), 0);
  EXPECT_EQ(hit, 0);
  item_->img_layer = 1;
}

}  // namespace

namespace {

constexpr uint32_t kSession = 0x5e55;

// The same paging with the pictures decoded and drawn into a bitmap page
// of the picture's size: each frame's checksum, and the colours of page k's
// two halves as the probes find them.
class ImageBookFrames : public ImageBookPaging {
 protected:
  void SetUp() override {
    ImageBookPaging::SetUp();
    item_->image_header = &header_;
    doc_->decode_session = kSession;
    ASSERT_EQ(eng_decode_queue_init(&item_->decode_queue), 0);
    f_.register_session(kSession);
    zktest::draw_host_bitmap(kW, kH, 0);
  }
  void TearDown() override {
    zktest::draw_host_inert();
    ImageBookPaging::TearDown();
    item_->image_header = nullptr;
  }
  static constexpr int32_t kW = zktools::kImagePageWidth, kH = zktools::kImagePageHeight;
  // Page k's left and right colours in 5-6-5.
  std::pair<uint16_t, uint16_t> halves(int32_t k) {
    const zktools::BookBytes& png = zktools::served_book["p" + std::to_string(k) + ".png"];
    zktest::DecodedImage image;
    EXPECT_TRUE(zktest::decode_fitted(png.data(), png.size(), kW, kH, &image));
    auto at = [&](int x) {
      const uint8_t* p = &image.rgba[size_t(x) * 4];
      return zktest::rgb565(p[0], p[1], p[2]);
    };
    return {at(0), at(kW / 2)};
  }
  uint16_t pixel(int32_t x, int32_t y) { return zktest::draw_host.pixels[size_t(y) * kW + size_t(x)]; }
  // Runs the decodes the last command asked for, then ticks the running
  // transition to its end; the checksum after every tick.
  std::vector<uint32_t> frames() {
    std::vector<uint32_t> out;
    zktest::run_jobs();
    for (int ticks = 0; ticks < 100 && (item_->anim_kind & OBJ_ANIM_TRANSITION); ++ticks) {
      EXPECT_EQ(obj_anim_transition_step(f_.ctx(), doc_.get()), 0);
      zktest::run_jobs();
      out.push_back(zktest::draw_host_checksum());
    }
    EXPECT_EQ(item_->anim_kind & OBJ_ANIM_TRANSITION, 0);
    return out;
  }

  // The still page as the host's redraw draws it, on a cleared page.
  uint32_t still() {
    zktest::run_jobs();
    zktest::draw_host_bitmap(kW, kH, 0);
    DrawRequest request{};
    EXPECT_EQ(obj_imgflow_default_request(f_.ctx(), item_, &request, 0, 0), 0);
    EXPECT_EQ(obj_imgflow_draw(f_.ctx(), static_cast<ZkContentHeader*>(item_->flow), item_, &request), 0);
    return zktest::draw_host_checksum();
  }

  SectionImageHeader header_{};
  zktest::DecodingHost decoding_;
};

TEST_F(ImageBookFrames, ThePagesAndTransitionsShowThePictures) {
  ASSERT_EQ(open_flow(), 0);
  const auto [l0, r0] = halves(0);
  const auto [l1, r1] = halves(1);
  const auto [l2, r2] = halves(2);
  auto shows = [&](uint16_t left, uint16_t right) {
    EXPECT_EQ(pixel(0, 0), left);
    EXPECT_EQ(pixel(kW / 2 - 1, kH - 1), left);
    EXPECT_EQ(pixel(kW / 2, 0), right);
    EXPECT_EQ(pixel(kW - 1, kH - 1), right);
  };
  const uint32_t page0 = 0x19c337c5, page1 = 0x2d1c2905, page2 = 0xe9298705;
  // The first page fades in over black in four levels.
  ASSERT_EQ(flow_op_enter_start(f_.ctx(), &flow_->header, doc_.get(), 0, 0), 0);
  EXPECT_EQ(frames(), (std::vector<uint32_t>{0x13c2bdc5, 0x13c2bdc5, 0xf10a096d, 0xf10a096d, 0xf10a096d, 0x3de963ad,
                                             0x3de963ad, 0x3de963ad, 0x2ec262c5, 0x2ec262c5, 0x2ec262c5, page0, page0}));
  shows(l0, r0);
  // Its second layer set adds nothing to the base picture.
  ASSERT_EQ(obj_page_turn_forward(f_.ctx(), doc_.get(), 0), 0);
  EXPECT_EQ(still(), page0);
  // The second page pushes the first out to the left: half way, the first
  // page's right half is at the left edge, the second's left half follows.
  ASSERT_EQ(obj_page_turn_forward(f_.ctx(), doc_.get(), 0), 0);
  zktest::run_jobs();
  std::vector<uint32_t> push;
  for (int tick = 0; tick < 100 && (item_->anim_kind & OBJ_ANIM_TRANSITION); ++tick) {
    EXPECT_EQ(obj_anim_transition_step(f_.ctx(), doc_.get()), 0);
    zktest::run_jobs();
    push.push_back(zktest::draw_host_checksum());
    if (tick == 6) {
      EXPECT_EQ(pixel(0, 0), r0);
      EXPECT_EQ(pixel(30, kH - 1), r0);
      EXPECT_EQ(pixel(60, 0), l1);
      EXPECT_EQ(pixel(kW - 1, kH - 1), r1);
    }
  }
  EXPECT_EQ(push, (std::vector<uint32_t>{0x134288c5, 0x982115c5, 0x194cc1c5, 0x179c42c5, 0xd2d681c5, 0x321c2305,
                                         0xa42e0c05, 0xe555ab05, 0x5f02b845, 0xaa04db45, 0x22108245, page1, page1}));
  shows(l1, r1);
  // The third page comes in random blocks.
  ASSERT_EQ(obj_page_turn_forward(f_.ctx(), doc_.get(), 0), 0);
  EXPECT_EQ(frames(), (std::vector<uint32_t>{0x1d7d5305, 0x49561145, 0x1cd94845, 0xce61fb05, 0xa25a2ec5, 0xb6799405,
                                             0xb6799405, 0x3bbb2785, 0x3bbb2785, 0x6b2805c5, 0x6b2805c5, page2, page2}));
  shows(l2, r2);
  EXPECT_EQ(still(), page2);
  // Back, without transitions: the pictures are decoded, so each page shows
  // at once, as it ended its own transition.
  ASSERT_EQ(obj_page_turn_backward(f_.ctx(), doc_.get(), 0), 0);
  EXPECT_EQ(item_->img_pending_show, 0);
  EXPECT_EQ(still(), page1);
  shows(l1, r1);
  ASSERT_EQ(obj_page_turn_backward(f_.ctx(), doc_.get(), 0), 0);
  EXPECT_EQ(item_->img_layer, 1);
  EXPECT_EQ(still(), page0);
  shows(l0, r0);
}

}  // namespace

namespace {

// A page whose one layer set holds a frame (f0.png, not served, so it never
// shows a picture of its own), on a green page colour.
class ImageBookLayers : public ImageBookFrames {
 protected:
  void SetUp() override {
    ImageBookFrames::SetUp();
    zktools::served_book = zktools::write_image_book({{"", 0, {0}, {{10, 20, 30, 16}}, 0x00FF00}});
    zktest::layer_real = true;
  }
  static constexpr uint16_t kGreen = 0x07E0;
};

TEST_F(ImageBookLayers, TheFramesShowOnTheLayerSetsColour) {
  ASSERT_EQ(open_flow(), 0);
  AnimatedImage* a = page(0);
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(a->layer_count, 1);
  LayerSet* set = a->layers[0];
  ASSERT_EQ(set->frame_count, 1);
  EXPECT_EQ(set->has_colour, 0);
  int16_t point[2], region[4];
  ASSERT_EQ(lay_layerset_position_at(f_.ctx(), item_, a, set->position, point, region), 0);
  // The window is centred on the base image: its point is the origin.
  ASSERT_EQ(point[0], 0);
  ASSERT_EQ(point[1], 0);
  const int x = set->offsets[0], y = set->offsets[1];
  ASSERT_EQ(x, 10);
  ASSERT_EQ(y, 20);

  // Drawn for a transition, the set takes the page's colour and the frame's
  // rectangle is painted in it; nothing else is.
  zktest::draw_host_bitmap(kW, kH, 0);
  zktest::applied_colours.clear();
  const int16_t clip[4] = {0, 0, kW, kH};
  ASSERT_EQ(eng_draw_layerset_at(f_.ctx(), doc_.get(), flow_, a, set, point, clip), 0);
  EXPECT_EQ(zktest::applied_colours, std::vector<uint16_t>{kGreen});
  EXPECT_EQ(set->colour, kGreen);
  for (auto [px, py] : {std::pair{x, y}, {x + 29, y}, {x, y + 15}, {x + 29, y + 15}})
    EXPECT_EQ(pixel(px, py), kGreen) << px << "," << py;
  for (auto [px, py] : {std::pair{x - 1, y}, {x + 30, y + 15}, {x, y + 16}, {x, y - 1}, {0, 0}})
    EXPECT_EQ(pixel(px, py), 0) << px << "," << py;
  // A clip that cuts the frame leaves the rest of it alone.
  zktest::draw_host_bitmap(kW, kH, 0);
  const int16_t half[4] = {0, 0, int16_t(x + 15), kH};
  ASSERT_EQ(eng_draw_layerset_at(f_.ctx(), doc_.get(), flow_, a, set, point, half), 0);
  EXPECT_EQ(pixel(x + 14, y), kGreen);
  EXPECT_EQ(pixel(x + 15, y), 0);
}

}  // namespace

namespace {

// The page history over the written image-object flow: the way back and
// forward returns to the page and layer set that were left, entered as a
// jump (its page transition played only on a first layer set).
TEST_F(ImageBookPaging, HistoryReturnsToThePlaceItLeft) {
  ASSERT_EQ(open_flow(), 0);
  entry_.record = &flow_->header;  // the item finds its flows by their ids
  item_->flow_id = 1;
  ASSERT_EQ(flow_op_enter_start(f_.ctx(), &flow_->header, doc_.get(), 0, 0), 0);
  run_transition();
  ASSERT_EQ(obj_page_turn_forward(f_.ctx(), doc_.get(), 0), 0);
  ASSERT_EQ(item_->img_page, 0);
  ASSERT_EQ(item_->img_layer, 1);
  ASSERT_EQ(lay_history_push(f_.ctx(), doc_.get()), 0);
  EXPECT_EQ(doc_->history.last->position, 1) << "page 0, layer set 1";
  for (int k = 0; k < 2; ++k) {
    ASSERT_EQ(obj_page_turn_forward(f_.ctx(), doc_.get(), 0), 0);
    run_transition();
  }
  ASSERT_EQ(item_->img_page, 2);

  ASSERT_EQ(lay_history_back(f_.ctx(), doc_.get()), 0);
  EXPECT_EQ(item_->flow, &flow_->header);
  EXPECT_EQ(item_->img_page, 0);
  EXPECT_EQ(item_->img_layer, 1);
  EXPECT_EQ(item_->anim_kind & OBJ_ANIM_TRANSITION, 0) << "no transition onto a later layer set";
  EXPECT_EQ(item_->img_pending_show, OBJ_STEP_ENTER & ~OBJ_STEP_TRANSITION);
  EXPECT_EQ(doc_->history.current->position, 2 * 256) << "the entry now records the page left";
  EXPECT_EQ(lay_history_state(doc_.get()), 2);

  ASSERT_EQ(lay_history_forward(f_.ctx(), doc_.get()), 0);
  EXPECT_EQ(item_->img_page, 2);
  EXPECT_EQ(item_->img_layer, 0);
  EXPECT_NE(item_->anim_kind & OBJ_ANIM_TRANSITION, 0) << "the page comes in with its transition";
  run_transition();
  EXPECT_EQ(lay_history_state(doc_.get()), 1);

  // An entry past the flow's pages is refused and keeps what it recorded.
  doc_->history.current->position = 7 * 256;
  TextPosition* kept = doc_->history.current->page;
  EXPECT_NE(lay_history_back(f_.ctx(), doc_.get()), 0);
  EXPECT_EQ(item_->img_page, 2);
  EXPECT_EQ(doc_->history.current->page, kept);
  EXPECT_EQ(doc_->history.current->position, 7 * 256);
  EXPECT_EQ(lay_history_free(f_.ctx(), &doc_->history), 0);
}

}  // namespace
