/*
 * Draws single nodes and small groups at packed points and compares the text log of what reached
 * the drawing host. The fixture wires one image node to a tiny bitmap through a resource
 * reference, and tests bend that chain before drawing to pick a case. The group tests build their
 * own character nodes instead and keep just the character entries of the log.
 */
#include <gtest/gtest.h>

#include <vector>

#include "tests/engine/objects/RunFixture.h"

namespace {

using zktest::at;
using zktest::Log;

class GaijiGroup : public zktest::RunFixture {
 protected:
  void SetUp() override {
    RunFixture::SetUp();
    pixels_.assign(2 * 4, 0x0000);
    pixels_[1] = 0xFFFF;  // top-right pixel blank
    glyph_.width = 2;
    glyph_.height = 4;
    glyph_.scale_percent = 100;
    // The glyph borrows this vector's storage, so resizing pixels_ afterwards would leave it
    // dangling.
    glyph_.pixels = reinterpret_cast<uint8_t*>(pixels_.data());
    resource_.kind = 1;
    resource_.data = &glyph_;
    gaiji_.base.kind = NODE_IMAGE;
    gaiji_.base.inline_extent = 20;
    gaiji_.base.cross_extent = 20;
    gaiji_.base.colour = gaiji_.base.background_colour = 1;
    gaiji_.resource = &resource_;
    gaiji_.style = &style_;
  }
  void TearDown() override {
    RunFixture::TearDown();
  }
  int gaiji(uint32_t point) {
    const ZkRect16 none{0, 0, 0, 0};
    // The writing mode is read at each call, so a test has to change it before drawing.
    return obj_draw_gaiji_run(ctx(), 0, &gaiji_.base, point, &none, doc_.writing_mode, 0, nullptr, 0);
  }
  std::vector<uint16_t> pixels_;
  BlendBuffer glyph_{};
  ResourceRef resource_{};
  ImageNode gaiji_{};
};

TEST_F(GaijiGroup, ExternalCharacterBitmapGoesToTheHost) {
  ASSERT_EQ(gaiji(at(10, 0)), 0);
  EXPECT_EQ(log(), (Log{"bitmap 2x4 at 10,0 source 0,0 2x4 #0000/#ffff rot 0 flags 0"}));
}

TEST_F(GaijiGroup, SidewaysExternalCharacterIsDrawnFromATurnedCopy) {
  set_mode(0);
  style_.flags = 0x0100;
  ASSERT_EQ(gaiji(at(0, 0)), 0);
  // Width and height are swapped while the logged rotation stays 0: the pixels were turned before
  // the host got them.
  EXPECT_EQ(log(), (Log{"bitmap 4x2 at 80,0 source 0,0 4x2 #0000/#ffff rot 0 flags 0"}));
}

TEST_F(GaijiGroup, StillDecodingShowsOnlyDecorationsAndAMissingGlyphShowsGeta) {
  style_.flags = 0x0001;
  BlendBuffer natural{};
  natural.key = -1;  // the host is still decoding the picture
  ResourceRef base{};
  base.data = &natural;
  resource_.base = &base;
  glyph_.pixels = nullptr;
  ASSERT_EQ(gaiji(at(0, 0)), 0);
  // The 20-wide cell gives a line from x 0 to 19, both ends included, and no bitmap or character
  // entry.
  EXPECT_EQ(log(), (Log{"line 0,20 19,20 #0000"}));
  zktest::draw_host_record();
  resource_.base = nullptr;
  resource_.data = nullptr;
  resource_.status = -249;  // the glyph cannot be had
  ASSERT_EQ(gaiji(at(0, 0)), 0);
  // Stops the test before log()[0] could index an empty log.
  ASSERT_EQ(log().size(), 2u);
  // rfind with position 0 is a prefix test, so the rest of the entry is left open.
  EXPECT_EQ(log()[0].rfind("char U+3013 0,0 cell 20x20", 0), 0u) << log()[0];
}

// A ruby group over two base characters with one reading, and a stacked
// group of two children.
TEST_F(GaijiGroup, RubyReadingsAreDrawnBesideTheirBaseWithTheRubyBitSetOnlyMeanwhile) {
  ContentNode* a = ch(0x6f22);
  a->cross_offset = 10;
  ContentNode* b = ch(0x5b57);
  b->inline_offset = 20;
  b->cross_offset = 10;
  ContentNode* reading = ch(0x304b, 10, 10);
  reading->inline_offset = 15;
  reading->cross_offset = -10;  // above the base line
  GroupNode* ruby = group(NODE_RUBY, 40, 20, {a, b}, {reading});
  ruby->base.cross_offset = 10;
  const ZkRect16 none{0, 0, 0, 0};
  ASSERT_EQ(obj_draw_ruby_group(ctx(), 0, &ruby->base, at(0, 30), &none, 1, 0, nullptr, 0), 0);
  Log chars;
  // Cutting at " clip" keeps clip details out of the comparison; an entry without it is kept
  // whole, since find then returns npos.
  for (const std::string& e : log())
    if (e.rfind("char", 0) == 0) chars.push_back(e.substr(0, e.find(" clip")));
  EXPECT_EQ(chars, (Log{"char U+6F22 0,30 cell 20x20", "char U+5B57 20,30 cell 20x20", "char U+304B 15,20 cell 20x20"}));
  // The nodes outlive the draw, so a bit left set here would carry over into the next one.
  EXPECT_EQ(reading->glyph_mode, 0);
}

TEST_F(GaijiGroup, StackedChildrenEndAlignedAndStackedBackAlongTheBlockAxis) {
  GroupNode* stack = group(NODE_GROUP, 20, 40, {ch('1', 10, 20), ch('2', 10, 20)});
  const ZkRect16 none{0, 0, 0, 0};
  ASSERT_EQ(obj_draw_group_run(ctx(), 0, &stack->base, at(0, 0), &none, 1, 0, nullptr, 0), 0);
  Log chars;
  for (const std::string& e : log())
    if (e.rfind("char", 0) == 0) chars.push_back(e.substr(0, e.find(" cell")));
  // Inline, 20 - 10 puts both children at x 10. Along the block axis the first sits at 40 - 20 =
  // 20 and the second at 20 - 20 = 0.
  EXPECT_EQ(chars, (Log{"char U+0031 10,20", "char U+0032 10,0"}));
}

}  // namespace
