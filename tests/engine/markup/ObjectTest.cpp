#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/zkengine.h"
#include "tests/engine/markup/MarkupFixture.h"
#include "tests/engine/support/ImageHeaders.h"
#include "tests/engine/support/MemoryBook.h"

namespace {

class ObjectTest : public zktest::MarkupFixture {
 protected:
  void SetUp() override {
    MarkupFixture::SetUp();
    f_.globals()->book_resources = &zktest::kMemoryBook;
    zktest::book = {{"a.png", zktest::png_header(200, 100)},
                    {"b.jpg", zktest::jpeg_header(40, 80)},
                    {"zero.png", zktest::png_header(0, 10)}};
  }
  void TearDown() override {
    zktest::book.clear();
    f_.globals()->book_resources = nullptr;
    MarkupFixture::TearDown();
  }
  // The object runs of every line: kind, extent along and across.
  std::vector<std::vector<int>> objects() {
    std::vector<std::vector<int>> out;
    for (uint32_t i = 0; i < lines_.count; ++i)
      for (uint32_t k = 0; k < line(i)->runs.items.count; ++k) {
        auto* n = static_cast<ContentNode*>(line(i)->runs.items.items[k]);
        if (n->kind == NODE_OBJECT || n->kind == NODE_MEDIA)
          out.push_back({n->kind, n->inline_extent, n->cross_extent});
      }
    return out;
  }
};

TEST_F(ObjectTest, StyleSizesFollowWidthHeightAndTheirMaxima) {
  const ObjStyleContext c{400, 300, 20, 72, 0, 0};
  struct Case {
    const char* style;
    int w, h;
  };
  const Case cases[] = {
      {"", 200, 100},
      {"width: 100px;", 100, 50},  // the height follows the ratio
      {"height: 50px;", 100, 50},
      {"width: 25%;", 100, 50},                         // of the extent along the line
      {"max-width: 150px;", 150, 75},                   // both sides shrink in proportion
      {"max-width: 300px;", 200, 100},                  // not exceeded
      {"max-width: 100px; max-height: 20px;", 40, 20},  // the smaller ratio wins
      {"width: 2em;", 40, 20},
      {"width: 300px; -xepub-width: 80px; max-width: 10px;", 80, 40},  // replaces, maxima dropped
  };
  for (const Case& k : cases) {
    int32_t w = 0, h = 0;
    ASSERT_EQ(doc_obj_style_size(f_.ctx(), k.style, 200, 100, &c, &w, &h, nullptr, nullptr), 0) << k.style;
    EXPECT_EQ(w, k.w) << k.style;
    EXPECT_EQ(h, k.h) << k.style;
  }
  int32_t w = 0, h = 0;
  EXPECT_EQ(doc_obj_style_size(f_.ctx(), "width: 10px;", 0, 100, &c, &w, &h, nullptr, nullptr), -255);
  // Centring: auto margins top and bottom centre the paragraph in a
  // horizontal flow, across the line in a vertical one.
  uint8_t across = 9, paragraph = 9;
  ASSERT_EQ(doc_obj_style_size(f_.ctx(), "margin-top: auto; margin-bottom: auto;", 10, 10, &c, &w, &h,
                               &across, &paragraph),
            0);
  EXPECT_EQ(across, 0);
  EXPECT_EQ(paragraph, 1);
  const ObjStyleContext v{400, 300, 20, 72, 1, 0};
  ASSERT_EQ(doc_obj_style_size(f_.ctx(), "margin-top: auto; margin-bottom: auto;", 10, 10, &v, &w, &h,
                               &across, &paragraph),
            0);
  EXPECT_EQ(across, 1);
  EXPECT_EQ(paragraph, 0);
}

TEST_F(ObjectTest, ObjectsAreSizedByMarkupImageOrStyleAndPlacedInTheLine) {
  use_style(1, 1);  // horizontal: along is the width
  EXPECT_EQ(parse("<p><o s=\"a.png\"/><o t=\"image/jpeg\" s=\"b.jpg\" e=\"30\" d=\"60\"/>"
                  "<o t=\"image/x-png\" s=\"a.png\" S=\"max-width: 100px;\"/><o t=\"VIDEO/MP4\" s=\"v.mp4\" "
                  "e=\"64\" d=\"48\"/></p>"),
            0);
  const std::vector<std::vector<int>> want = {
      {NODE_OBJECT, 200, 100}, {NODE_OBJECT, 30, 60}, {NODE_OBJECT, 100, 50}, {NODE_MEDIA, 64, 48}};
  EXPECT_EQ(objects(), want);
  EXPECT_EQ(depth(), 1u);
}

TEST_F(ObjectTest, BadAttributesAreErrorsAndUnknownKindsAreIgnored) {
  struct Case {
    const char* markup;
    int result;
    size_t objects;
  };
  const Case cases[] = {
      {"<o t=\"image/gif\" s=\"a.png\"/>", 0, 0},  // ignored
      {"<o s=\"a.png\" a=\"sideways\"/>", 0, 0},   // ignored
      {"<o s=\"a.png\" l=\"yes\"/>", -255, 0},
      {"<o s=\"a.png\" h=\"later\"/>", -255, 0},
      {"<o s=\"missing.png\"/>", -255, 0},  // cannot be measured
      {"<o s=\"zero.png\"/>", -255, 0},
      {"<o s=\"../a.png\" e=\"5\" d=\"5\"/>", -255, 0},  // leaves the book
      {"<o t=\"video/mp4\" s=\"v.mp4\"/>", -255, 0},     // a video needs its size
      {"<o s=\"a.png\" l=\"1\" a=\"top\"/>", 0, 1},
  };
  for (const Case& c : cases) {
    restart();
    EXPECT_EQ(parse(std::string("<p>") + c.markup + "</p>"), c.result) << c.markup;
    if (c.result == 0) {
      EXPECT_EQ(objects().size(), c.objects) << c.markup;
    }
  }
}

}  // namespace

namespace {

TEST_F(ObjectTest, OnlyTheFlowsFirstBackgroundColourAndImageCount) {
  EXPECT_EQ(
      parse("<B c=\"#102030\" t=\"image/png\" s=\"bg.png\"/><B c=\"red\" t=\"image/jpeg\" s=\"other.jpg\"/>"),
      0);
  EXPECT_EQ(flow_.has_background_rgb, 1);
  EXPECT_EQ(flow_.background_rgb[0], 0x10);
  EXPECT_EQ(flow_.background_rgb[2], 0x30);
  ASSERT_NE(doc_->background_resource, nullptr);
  EXPECT_EQ(doc_->background_resource->kind, 0);  // the second image changed nothing
  doc_->background_resource = nullptr;            // the test layer's stand-in reference
  for (const char* bad : {"<B S=\"CMYK\"/>", "<B o=\"50\"/>", "<B s=\"../bg.png\"/>"}) {
    restart();
    EXPECT_EQ(parse(bad), -255) << bad;
  }
}

}  // namespace

namespace {

TEST_F(ObjectTest, TheFlowKeepsItsFirstMusicWithKindAndLoop) {
  EXPECT_EQ(parse("<M t=\"AUDIO/MP4\" s=\"m.m4a\" l=\"y\"/><M t=\"audio/mp3\" s=\"n.mp3\"/>"), 0);
  ASSERT_NE(flow_.music_source, nullptr);
  EXPECT_STREQ(flow_.music_source, "m.m4a");
  EXPECT_EQ(flow_.music_kind, 4);
  EXPECT_EQ(flow_.music_loop, 1);
  eng_pool_free(f_.pool(), flow_.music_source);
  flow_.music_source = nullptr;
  EXPECT_EQ(parse("<M s=\"\"/>"), 0);  // nothing recorded without a source
  EXPECT_EQ(flow_.music_source, nullptr);
  EXPECT_EQ(parse("<M s=\"m.mp3\" l=\"sometimes\"/>"), -255);
}

}  // namespace

namespace {

// Each line as its runs in order: text (t) or an object with its placement
// (o<placement>), and the line's marks of placement (0x100 / 0x400 an
// inline object, 0x20 only objects); the paragraph ends in an empty line.
std::string shape(const ZkPtrArray& lines) {
  std::string out;
  for (uint32_t i = 0; i < lines.count; ++i) {
    auto* l = static_cast<LineRecord*>(lines.items[i]);
    if (!out.empty()) out += " | ";
    for (uint32_t k = 0; k < l->runs.items.count; ++k) {
      auto* n = static_cast<ContentNode*>(l->runs.items.items[k]);
      if (n->kind == NODE_OBJECT || n->kind == NODE_MEDIA) {
        out += "o" + std::to_string(reinterpret_cast<ObjectNode*>(n)->placement);
      } else if (out.empty() || out.back() != 't') {
        out += "t";
      }
    }
    char marks[16];
    std::snprintf(marks, sizeof marks, "/%x", l->runs.flags & (0x04 | 0x40 | 0x520));
    out += marks;
  }
  return out;
}

ContentNode* first_object(const ZkPtrArray& lines, LineRecord** out_line = nullptr) {
  for (uint32_t i = 0; i < lines.count; ++i) {
    auto* l = static_cast<LineRecord*>(lines.items[i]);
    for (uint32_t k = 0; k < l->runs.items.count; ++k) {
      auto* n = static_cast<ContentNode*>(l->runs.items.items[k]);
      if (n->kind == NODE_OBJECT || n->kind == NODE_MEDIA) {
        if (out_line) *out_line = l;
        return n;
      }
    }
  }
  return nullptr;
}

// Top, middle and bottom objects sit in the current line flagged against
// the text (the line marked 0x04, a bottom one on the baseline); left
// and right floats go to the start and end of the first line with room,
// a right one shortening its free extent; an on-edge object has a line of
// its own (marked 0x520) and what follows starts the next.
TEST_F(ObjectTest, PlacementFollowsAlignAndPositionAndMarksTheLine) {
  use_style(1, 1);
  struct Case {
    const char* object;
    const char* shape;
    int run_flags;
  };
  const Case cases[] = {
      {"a=\"t\"", "to4t/104 | /0", 0x300},
      {"a=\"m\"", "to8t/504 | /0", 0x500},
      {"a=\"b\"", "to16t/104 | /0", 0x900},
      {"", "to16t/104 | /0", 0x900},  // bottom by default in horizontal writing
      {"a=\"l\"", "o1t/40 | /0", 0},
      {"a=\"r\"", "to2t/0 | /0", 0},
      {"p=\"o\"", "t/0 | o8/520 | t/0 | /0", 0},
  };
  for (const Case& c : cases) {
    restart();
    ASSERT_EQ(parse(std::string("<p>ab<o s=\"a.png\" e=\"20\" d=\"10\" ") + c.object + "/>cd</p>"), 0) << c.object << " " << error_word();
    EXPECT_EQ(shape(lines_), c.shape) << c.object;
    LineRecord* line = nullptr;
    ContentNode* run = first_object(lines_, &line);
    ASSERT_NE(run, nullptr) << c.object;
    EXPECT_EQ(run->flags, c.run_flags) << c.object;
    if (c.run_flags == 0x900) {
      EXPECT_EQ(run->baseline_shift, -10);
    }
  }
  // A right float leaves the line its own extent and one less.
  restart();
  ASSERT_EQ(parse("<p>ab<o s=\"a.png\" e=\"20\" d=\"10\"/></p>"), 0);
  const int16_t plain_end = line(0)->runs.measure_end;
  restart();
  ASSERT_EQ(parse("<p>ab<o s=\"a.png\" e=\"20\" d=\"10\" a=\"r\"/></p>"), 0);
  EXPECT_EQ(line(0)->runs.measure_end, plain_end - 21);
  // A float without room in the current line goes to the next.
  restart();
  ASSERT_EQ(parse("<p><o s=\"a.png\" e=\"150\" d=\"10\"/><o s=\"a.png\" e=\"80\" d=\"10\" a=\"l\"/></p>"), 0);
  EXPECT_EQ(shape(lines_), "o16/124 | o1/60 | /0");
}

// A block style entry takes a top, middle or bottom object as its
// container's child, not as a run of the line.
TEST_F(ObjectTest, ABlockEntryTakesAVerticallyPlacedObjectAsAChild) {
  MarkupHandlerContext hc;
  ASSERT_EQ(doc_handler_context(f_.ctx(), &ps_, &hc), 1);
  ContentNode* group = doc_node_new(f_.ctx(), NODE_GROUP);
  ASSERT_NE(group, nullptr);
  ContentNode* run = nullptr;
  ASSERT_EQ(lay_object_run_new(f_.ctx(), NODE_OBJECT, nullptr, 4, 10, 10, 0, &run), 0);
  hc.top->container = group;
  hc.top->entry_flags = 0x01;
  EXPECT_EQ(doc_obj_place_vertical(f_.ctx(), &hc, run, 0x200), 0);
  EXPECT_EQ(doc_record_list_get(group, 0), run);
  EXPECT_EQ(lines_.count, 0u);
  hc.top->container = nullptr;
  hc.top->entry_flags = 0;
  EXPECT_EQ(doc_node_free(f_.ctx(), group), 0);
}

// The second source goes with its object as an unplaced run of the
// alternative kind and size (measured when not given); a playable object
// that starts by itself carries the autostart mark and its paragraph.
TEST_F(ObjectTest, AnObjectKeepsItsAlternativeSourceAndAutostart) {
  use_style(1, 1);
  struct Case {
    const char* attrs;
    const char* alt_name;  // null: none
    int alt_kind, alt_w, alt_h;
    int autostart;
  };
  const Case cases[] = {
      {"y=\"image/jpeg\" r=\"b.jpg\" h=\"a\"", "b.jpg", 2, 40, 80, 1},
      {"y=\"image/png\" r=\"a.png\" g=\"20\" f=\"10\" h=\"e\"", "a.png", 0, 20, 10, 0},
      {"r=\"a.png\"", "a.png", 0, 200, 100, 0},  // no alt_type: an image, measured
      {"y=\"video/3gpp\" r=\"w.3gp\" g=\"7\" f=\"9\"", "w.3gp", 10, 7, 9, 0},
      {"h=\"a\"", nullptr, 0, 0, 0, 1},
  };
  for (const Case& c : cases) {
    restart();
    ASSERT_EQ(parse(std::string("<p><o t=\"video/mp4\" s=\"v.mp4\" e=\"64\" d=\"48\" ") + c.attrs + "/></p>"), 0)
        << c.attrs;
    auto* object = reinterpret_cast<ObjectNode*>(first_object(lines_));
    ASSERT_NE(object, nullptr) << c.attrs;
    EXPECT_EQ(object->base.word_d, c.autostart) << c.attrs;
    if (c.autostart) {
      EXPECT_EQ(object->base.owner, lay_style_top(&state_)->owner);
    }
    auto* alt = static_cast<ObjectNode*>(object->pointer_b);
    if (!c.alt_name) {
      EXPECT_EQ(alt, nullptr);
      continue;
    }
    ASSERT_NE(alt, nullptr) << c.attrs;
    ASSERT_NE(alt->resource, nullptr);
    EXPECT_STREQ(alt->resource->name, c.alt_name);
    EXPECT_EQ(alt->resource->kind, c.alt_kind) << c.attrs;
    EXPECT_EQ(alt->base.inline_extent, c.alt_w) << c.attrs;
    EXPECT_EQ(alt->base.cross_extent, c.alt_h) << c.attrs;
  }
  // An image never starts by itself; a bad second source is an error.
  restart();
  ASSERT_EQ(parse("<p><o s=\"a.png\" h=\"a\"/></p>"), 0);
  EXPECT_EQ(first_object(lines_)->word_d, 0);
  for (const char* bad : {"r=\"../b.jpg\"", "r=\"missing.png\"", "y=\"image/gif\" r=\"a.png\""}) {
    restart();
    const int want = std::strstr(bad, "gif") ? 0 : -255;  // an unknown kind ignores the element
    EXPECT_EQ(parse(std::string("<p><o t=\"video/mp4\" s=\"v.mp4\" e=\"64\" d=\"48\" ") + bad + "/></p>"), want)
        << bad;
    EXPECT_EQ(first_object(lines_), nullptr) << bad;
  }
}

// The reference is scaled by the region's scale (rounded) and, in a paged
// layout, fitted into the page less the line margins with its aspect kept.
TEST_F(ObjectTest, TheReferenceFollowsTheRegionScaleAndFitsThePage) {
  MarkupHandlerContext hc;
  ASSERT_EQ(doc_handler_context(f_.ctx(), &ps_, &hc), 1);
  RegionTable* table = lay_region_table_alloc(f_.ctx());
  ASSERT_NE(table, nullptr);
  struct Case {
    int32_t num, den;  // 0: no region table
    int32_t mode;
    int16_t page_w, page_h;
    int32_t w, h;
    int32_t zoom = 0;  // the document's, per mille
  };
  const Case cases[] = {
      {0, 0, 1, 0, 0, 200, 100},       // unscaled
      {3, 2, 1, 0, 0, 300, 150},       // region scale
      {1, 3, 1, 0, 0, 67, 33},         // rounded
      {1, 1, 1, 0, 0, 200, 100},       // 1:1
      {0, 0, 2, 100, 80, 100, 50},     // fitted to the width
      {0, 0, 2, 400, 40, 80, 40},      // to the height
      {0, 0, 2, 400, 300, 200, 100},   // fits already
      {1, 4, 2, 100, 80, 50, 25},      // scaled, then fits
      {0, 0, 1, 0, 0, 300, 150, 1500},  // the document's zoom, truncated
      {0, 0, 1, 0, 0, 1, 1, 3},         // never below one pixel
      {0, 0, 1, 0, 0, 200, 100, 1000},  // 1000: as written
      {0, 0, 2, 100, 80, 100, 50, 2000},  // zoomed, then fitted
      {3, 2, 1, 0, 0, 300, 150, 500},   // a region's scale takes the zoom's place
  };
  const void* old_table = flow_.region_table;
  const int16_t old_w = item_->width, old_h = item_->height;
  for (const Case& c : cases) {
    table->image_scale = ZkRatio{c.num, c.den};
    flow_.region_table = c.num ? table : nullptr;
    settings_.layout_mode = c.mode;
    item_->width = c.page_w;
    item_->height = c.page_h;
    hc.top->start_margin = hc.top->end_margin = 0;
    doc_->display_permille = c.zoom;
    int32_t w = 200, h = 100;
    ResourceRef* ref = nullptr;
    ASSERT_EQ(doc_obj_image_ref_fit(f_.ctx(), &hc, "a.png", 0, &w, &h, &ref), 0);
    ASSERT_NE(ref, nullptr);
    EXPECT_EQ(w, c.w) << c.num << "/" << c.den << " mode " << c.mode << " " << c.page_w << " zoom " << c.zoom;
    EXPECT_EQ(h, c.h) << c.num << "/" << c.den << " mode " << c.mode << " " << c.page_w << " zoom " << c.zoom;
    EXPECT_EQ(ref->width, c.w);
    EXPECT_EQ(ref->height, c.h);
    lay_resource_release(f_.ctx(), &doc_->resources, ref);
  }
  doc_->display_permille = 0;
  flow_.region_table = const_cast<void*>(old_table);
  item_->width = old_w;
  item_->height = old_h;
  EXPECT_EQ(lay_region_table_free(f_.ctx(), table), 0);
  int32_t w = 0, h = 10;
  ResourceRef* ref = nullptr;
  EXPECT_EQ(doc_obj_image_ref_fit(f_.ctx(), &hc, "a.png", 0, &w, &h, &ref), -255);
  EXPECT_EQ(ref, nullptr);
}

}  // namespace

// A floated video goes to its line's start or end like a floated picture.
TEST_F(ObjectTest, AFloatedVideoIsPlacedLikeAFloatedPicture) {
  use_style(1, 1);
  const char* const aligns[] = {"a=\"l\"", "a=\"r\""};
  const char* const heights[] = {"10", "400"};
  for (const char* a : aligns)
    for (const char* h : heights) {
      const std::string tail = std::string(" e=\"20\" d=\"") + h + "\" " + a + "/>cd</p>";
      restart();
      ASSERT_EQ(parse("<p>ab<o s=\"a.png\"" + tail), 0) << a << h;
      const std::string picture = shape(lines_);
      restart();
      ASSERT_EQ(parse("<p>ab<o t=\"video/mp4\" s=\"v.mp4\"" + tail), 0) << a << h << " " << error_word();
      EXPECT_EQ(shape(lines_), picture) << a << h;
    }
}
