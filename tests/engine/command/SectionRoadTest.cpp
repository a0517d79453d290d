// A section holding every kind of object and of external character, as a
// markup book opened through the control entry: composed page by page and
// paged forward with the page key, every object and external character is
// placed in a line of a page, in both encodings and both writing
// directions.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/zkengine.h"
#include "tests/engine/support/ComposeFakes.h"
#include "tests/engine/support/DrawHost.h"
#include "tests/engine/support/HostFiles.h"
#include "tests/engine/support/ImageHeaders.h"
#include "tests/engine/support/RealRoad.h"
#include "tests/engine/support/Sjis.h"
#include "tools/bvfwriter/BvfWriter.h"

namespace {

// Paragraphs of text between the objects and characters, so that they fall
// on several pages.
std::string section_body() {
  // Plain Latin text: in a Shift_JIS book, characters the viewer does not
  // mark as shown come as external characters (the geta mark).
  const std::string text = "Text of a line. ";
  std::string filler;
  for (int i = 0; i < 12; ++i) filler += text;
  std::string b = "<B c=\"#102030\" t=\"image/png\" s=\"bg.png\"/><M t=\"audio/mp3\" s=\"music.mp3\" l=\"y\"/>"
                  "<v><e s=\"unicode\" c=\"0x2460\"/></v>";
  const char* objects[] = {"<o s=\"a.png\"/>",
                           "<o s=\"a.png\" e=\"20\" d=\"10\"/>",
                           "<o t=\"image/jpeg\" s=\"b.jpg\"/>",
                           "<o t=\"image/jpeg\" s=\"b.jpg\" e=\"30\" d=\"60\"/>",
                           "<o s=\"a.png\" S=\"max-width: 50px;\"/>",
                           "<o s=\"a.png\" a=\"t\"/>",
                           "<o s=\"a.png\" a=\"m\"/>",
                           "<o s=\"a.png\" a=\"b\"/>",
                           "<o s=\"a.png\" a=\"l\"/>",
                           "<o s=\"a.png\" a=\"r\"/>",
                           "<o s=\"a.png\" p=\"o\"/>",
                           "<o s=\"http://example.org/remote.png\" e=\"10\" d=\"12\"/>",
                           "<o t=\"video/mp4\" s=\"clip.mp4\" e=\"40\" d=\"30\"/>"};
  for (const char* o : objects) b += "<p>" + filler + o + "</p>";
  b += "<p>" + filler + "<e s=\"unicode\" c=\"0x2460\"/><e s=\"no-such-set\" c=\"0x2462\" a=\"N\"/>"
       "<e i=\"pics/g.png\" t=\"image/png\"/><e a=\"ALT\"/><e/></p>";
  b += "<p>a<c c=\"CR0001\" S=\"border-top-style: solid; padding-top: 2px;\">b</c>c</p>";
  return b;
}

std::string container(bool sjis) {
  const std::string head = std::string("<?xml version=\"1.0\" encoding=\"") + (sjis ? "Shift_JIS" : "UTF-8") +
                           "\"?>\n<body>";
  std::string flow = head + section_body() + "</body>\n";
  if (sjis) flow = zktest::to_sjis(flow);
  bvfwriter::Container c = bvfwriter::SampleBook(230);
  c.members.resize(1);  // the profile
  auto member = [&](const std::string& name, const std::string& bytes) {
    c.members.push_back({name, bvfwriter::Bytes(bytes.begin(), bytes.end()), "", 0, {}});
  };
  member("flow0001.bvf", flow);
  member("a.png", zktest::png_header(200, 100));
  member("bg.png", zktest::png_header(10, 10));
  member("b.jpg", zktest::jpeg_header(40, 80));
  member("pics/g.png", zktest::png_header(40, 20));
  const bvfwriter::Bytes bytes = bvfwriter::WriteContainer(c);
  return std::string(bytes.begin(), bytes.end());
}

struct Book {
  bool sjis;
  bool vertical;
};

class SectionRoad : public ::testing::TestWithParam<Book> {
 protected:
  void SetUp() override { zktest::real_road_begin(); }
  void TearDown() override {
    if (object_) {
      cmd_control(object_, CMD_CONTENT_CLOSE, nullptr, nullptr, nullptr);
      cmd_control(nullptr, CMD_ENGINE_SHUTDOWN, nullptr, nullptr, nullptr);
    }
    zktest::real_road_end();
  }

  // What the displayed lines hold: object runs, and the codes of the
  // external characters that became text.
  struct Shown {
    std::set<ContentNode*> objects;
    int circled = 0;  // U+2460
    int geta = 0;     // U+3013
  };
  Shown shown() {
    Shown s;
    SectionItem* item = eng_current_item(ctx_);
    auto* flow = static_cast<ZkFlowRecord*>(item->flow);
    const ZkPtrArray* lines = flow && flow->comp_state ? flow->comp_state->lines : nullptr;
    for (uint32_t i = 0; lines && i < lines->count; ++i) {
      auto* l = static_cast<LineRecord*>(lines->items[i]);
      if (l->number < item->first_line || l->number > item->last_line) continue;
      for (uint32_t k = 0; k < l->runs.items.count; ++k) {
        auto* r = static_cast<ContentNode*>(l->runs.items.items[k]);
        auto count = [&](int32_t code) {
          if (code == 0x2460) ++s.circled;
          if (code == 0x3013) ++s.geta;
        };
        // A float taller than its line goes on as slices in the lines
        // behind it; only its first piece is the object.
        if ((r->kind == NODE_OBJECT || r->kind == NODE_MEDIA) && r->object_offset == 0) s.objects.insert(r);
        if (r->kind == NODE_CHAR) count(reinterpret_cast<CharNode*>(r)->code);
        if (r->kind == NODE_TEXT_RUN) {
          auto* t = reinterpret_cast<TextRunNode*>(r);
          for (int32_t g = 0; g < t->glyph_count; ++g) count(t->glyphs[g].code);
        }
      }
    }
    return s;
  }

  void open(const char* name);

  EngineContentObject* object_ = nullptr;
  ZkEngineContext* ctx_ = nullptr;
  std::vector<uint16_t> path_;
  ReqRect rect_{15, 0, 0, 400, 300};
  int host_ = 0;
};

void SectionRoad::open(const char* name) {
  const Book b = GetParam();
  const std::string file = zktest::temp_dir() + "/" + name + (b.sjis ? "-sjis" : "-utf8") + ".zbf";
  zktest::write_file(file, container(b.sjis));
  path_ = zktest::u16(file);
  if (path_.empty() || path_.back() != 0) path_.push_back(0);
  object_ = zktest::start_engine_with_object();
  ASSERT_NE(object_, nullptr);
  ASSERT_EQ(cmd_control(object_, 4339, reinterpret_cast<void*>(uintptr_t{1}), nullptr, nullptr), 0);
  ReqViewSettings settings{};
  settings.flags = 0x2;
  settings.switch_2 = b.vertical ? 1 : 0;
  EngineOpenParams params{};
  params.path = path_.data();
  params.rectangle = &rect_;
  params.view_settings = &settings;
  params.host_data = &host_;
  ASSERT_EQ(cmd_control(object_, 17, &params, nullptr, nullptr), 0);
  ctx_ = object_->context;
}

TEST_P(SectionRoad, EveryObjectAndExternalCharacterIsPlacedOnAPage) {
  ASSERT_NO_FATAL_FAILURE(open("section-road"));

  std::set<ContentNode*> objects;
  int circled = 0, geta = 0, pages = 0, stays = 0;
  int32_t last_shown = -1;
  for (int i = 0; i < 200; ++i) {
    zktest::run_jobs();  // the host reports the page's pictures decoded
    SectionItem* item = eng_current_item(ctx_);
    ASSERT_NE(item, nullptr);
    // Every page key turns the page, past the view pages of the page's
    // decoded pictures (drawn as the page itself); only the end stays.
    if (item->last_line == last_shown) {
      if (++stays == 2) break;  // the page key went no further
    } else {
      EXPECT_EQ(stays, 0) << "a page key stayed before the end";
      stays = 0;
      last_shown = item->last_line;
      ++pages;
      const Shown s = shown();
      // A line cut by the page's edge shows on both pages.
      objects.insert(s.objects.begin(), s.objects.end());
      circled += s.circled;
      geta += s.geta;
    }
    ReqStep step{16, 1, 1, 0};
    if (cmd_control(object_, 96, reinterpret_cast<void*>(uintptr_t{5}), &step, nullptr) != 0) break;
  }
  EXPECT_GT(pages, 2);
  // 12 pictures and a video, and the external character's picture; the
  // glyph of an unknown set falls through to its alternative text.
  EXPECT_EQ(objects.size(), 14u);
  EXPECT_EQ(circled, 1);  // the one in the rule set is not text
  EXPECT_EQ(geta, 1);
}

// The binding's image-link read: with the follow switch off, a press on
// the page, 609 for the file of the page's image object with a target,
// then 608 for its bytes. A page whose object has no target gives no file.
TEST_P(SectionRoad, ImageObjectWithATargetGivesItsFileToTheLinkRead) {
  ASSERT_NO_FATAL_FAILURE(open("media-file-road"));
  zktest::run_jobs();
  SectionItem* item = eng_current_item(ctx_);
  ASSERT_NE(item, nullptr);
  auto* run = reinterpret_cast<ObjectNode*>(cmd_item_first_object(item));
  ASSERT_NE(run, nullptr) << "the first page shows the first picture";
  ASSERT_EQ(run->base.kind, NODE_OBJECT);
  ASSERT_NE(run->resource, nullptr);
  EXPECT_STREQ(run->resource->name, "a.png");

  auto* link = static_cast<ReqLinkBlock*>(cmd_record_new_by_type(object_, REQ_LINK_BLOCK));
  ASSERT_NE(link, nullptr);
  link->kind = 7;
  ASSERT_EQ(cmd_control(object_, CMD_MEDIA_FILE, link, nullptr, nullptr), 0);
  EXPECT_EQ(link->name, nullptr);
  EXPECT_EQ(link->size, 0u);
  EXPECT_EQ(link->kind, 7u);

  // The object's target: one entry naming a linked object.
  int target = 0;
  ObjectChildEntry entry{&target};
  void* entries[] = {&entry};
  ObjectChild child{};
  child.entries.items = entries;
  child.entries.count = 1;
  run->child = &child;

  ReqPoint point{};
  point.type = REQ_POINT;
  ASSERT_EQ(cmd_control(object_, CMD_FOLLOW_SWITCH_SET, reinterpret_cast<void*>(uintptr_t{0}), nullptr, nullptr), 0);
  ASSERT_EQ(cmd_control(object_, CMD_POINT_SET, &point, nullptr, nullptr), 0);
  ASSERT_EQ(cmd_control(object_, CMD_MEDIA_FILE, link, nullptr, nullptr), 0);
  ASSERT_EQ(cmd_control(object_, CMD_FOLLOW_SWITCH_SET, reinterpret_cast<void*>(uintptr_t{1}), nullptr, nullptr), 0);
  const std::string png = zktest::png_header(200, 100);
  ASSERT_NE(link->name, nullptr);
  std::vector<uint16_t> expected = zktest::u16("a.png");
  if (expected.empty() || expected.back() != 0) expected.push_back(0);
  EXPECT_EQ(expected, std::vector<uint16_t>(link->name, link->name + 6));
  EXPECT_EQ(link->size, png.size());
  EXPECT_EQ(link->kind, 1u);  // a PNG picture

  std::vector<uint8_t> bytes(link->size);
  ReqFileRead read{REQ_FILE_READ, link->name, link->size, bytes.data()};
  ASSERT_EQ(cmd_control(object_, CMD_DOC_FILE_READ, &read, nullptr, nullptr), 0);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), png);

  // A second read gives the first name back to the pool.
  ASSERT_EQ(cmd_control(object_, CMD_MEDIA_FILE, link, nullptr, nullptr), 0);
  ASSERT_NE(link->name, nullptr);

  // The item's file read whole only into a buffer that holds it.
  ViewerRecord* viewer = static_cast<ContentObjectRecord*>(object_->record)->viewer;
  uint16_t* name = nullptr;
  uint32_t size = 0;
  int32_t kind = -1;
  std::vector<uint8_t> whole(png.size());
  EXPECT_EQ(cmd_item_media_file(ctx_, viewer, uint32_t(png.size() - 1), whole.data(), &name, &size, &kind),
            ZK_ERR_BUFFER_SMALL);
  EXPECT_EQ(name, nullptr);
  ASSERT_EQ(cmd_item_media_file(ctx_, viewer, uint32_t(png.size()), whole.data(), &name, &size, &kind), 0);
  EXPECT_EQ(std::string(whole.begin(), whole.end()), png);
  EXPECT_EQ(kind, 0);
  eng_pool_free(&ctx_->globals->pool, name);

  run->child = nullptr;

  // A JPEG picture further on reports its own kind.
  ObjectNode* jpeg = nullptr;
  for (int i = 0; i < 60 && !jpeg; ++i) {
    ReqStep step{16, 1, 1, 0};
    if (cmd_control(object_, 96, reinterpret_cast<void*>(uintptr_t{5}), &step, nullptr) != 0) break;
    zktest::run_jobs();
    auto* first = reinterpret_cast<ObjectNode*>(cmd_item_first_object(eng_current_item(ctx_)));
    if (first && first->base.kind == NODE_OBJECT && first->resource && first->resource->name &&
        std::string(first->resource->name) == "b.jpg")
      jpeg = first;
  }
  ASSERT_NE(jpeg, nullptr) << "a page begins its objects with the JPEG picture";
  jpeg->child = &child;
  ASSERT_EQ(cmd_control(object_, CMD_MEDIA_FILE, link, nullptr, nullptr), 0);
  jpeg->child = nullptr;
  EXPECT_EQ(link->kind, 2u);
  EXPECT_EQ(link->size, zktest::jpeg_header(40, 80).size());
  EXPECT_EQ(cmd_record_free_by_type(object_, link), 0);
}

INSTANTIATE_TEST_SUITE_P(Books, SectionRoad,
                         ::testing::Values(Book{false, true}, Book{false, false}, Book{true, true},
                                           Book{true, false}),
                         [](const ::testing::TestParamInfo<Book>& info) {
                           return std::string(info.param.sjis ? "ShiftJis" : "Utf8") +
                                  (info.param.vertical ? "Vertical" : "Horizontal");
                         });

}  // namespace
