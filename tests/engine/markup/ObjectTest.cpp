#include <gtest/gtest.h>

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
