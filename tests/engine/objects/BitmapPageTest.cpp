#include <gtest/gtest.h>

#include <vector>

#include "tests/engine/objects/RunFixture.h"

namespace {

using zktest::at;

constexpr uint16_t kWhite = 0xFFFF;
constexpr uint16_t kBlack = 0x0000;

// Pages drawn through the run handlers onto the 5-6-5 bitmap host with the
// fixed-pitch glyph stand-in (20 x 20, half width 10 x 20); each page is
// probed where its marks must be and pinned by its checksum.
class BitmapPage : public zktest::RunFixture {
 protected:
  void SetUp() override {
    RunFixture::SetUp();
    zktest::draw_host_bitmap(zktest::kWidth, zktest::kHeight, kWhite);
  }
  uint16_t px(int x, int y) { return zktest::draw_host.pixels[static_cast<size_t>(y) * zktest::kWidth + x]; }
  int draw(ContentNode* run, uint32_t point, ContentNode* previous = nullptr, uint32_t previous_point = 0) {
    const ZkRect16 none{0, 0, 0, 0};
    ObjRunDrawHandler h = obj_run_handler(run->kind);
    return h(ctx(), 0, run, point, &none, doc_.writing_mode, 0, previous, previous_point);
  }
  FontRecord styled(uint16_t flags) {
    FontRecord f = style_;
    f.flags = flags;
    return f;
  }
};

TEST_F(BitmapPage, HorizontalPageWithHighlightItalicDecorationsAndRuby) {
  FontRecord italic = styled(0x0002);
  italic.background_box = 1;
  italic.back_colour[0] = italic.back_colour[1] = 0;  // blue
  FontRecord lined = styled(0x0001 | 0x2000);
  ContentNode* plain = ch(0x3042);
  ContentNode* lit = ch(0x3044);
  lit->flags = 0x0001;
  ContentNode* slanted = ch(0x3046);
  reinterpret_cast<CharNode*>(slanted)->style = &italic;
  ContentNode* decorated = ch(0x3048);
  reinterpret_cast<CharNode*>(decorated)->style = &lined;
  ASSERT_EQ(draw(plain, at(0, 0)), 0);
  ASSERT_EQ(draw(lit, at(20, 0)), 0);
  ASSERT_EQ(draw(slanted, at(40, 0)), 0);
  ASSERT_EQ(draw(decorated, at(70, 0)), 0);

  ContentNode* b1 = ch(0x6f22);
  ContentNode* b2 = ch(0x5b57);
  b2->inline_offset = 20;
  ContentNode* reading = ch(0x304b);
  reading->inline_offset = 10;
  reading->cross_offset = -22;
  GroupNode* ruby = group(NODE_RUBY, 40, 20, {b1, b2}, {reading});
  ASSERT_EQ(draw(&ruby->base, at(0, 50)), 0);

  EXPECT_EQ(px(10, 10), kBlack);  // ink of the plain glyph
  EXPECT_EQ(px(20, 0), kBlack);   // the highlighted cell filled in the text colour...
  EXPECT_EQ(px(30, 10), kWhite);  // ...and its ink in the background colour
  EXPECT_EQ(zktest::canvas_scripts.size(), 1u);  // the italic background goes to the canvas, slanted
  EXPECT_EQ(px(75, 20), kBlack);  // underline just below the glyph
  EXPECT_EQ(px(20, 38), kBlack);  // the reading sits above its bases' line
  EXPECT_EQ(px(25, 60), kBlack);  // a base glyph
  EXPECT_EQ(zktest::draw_host_checksum(), 1461723753u);
}

TEST_F(BitmapPage, VerticalPageWithSidewaysLatinStackedGroupAndExternalCharacters) {
  set_mode(0);
  ContentNode* upright = ch(0x3042);
  ContentNode* latin = ch('A', 10, 20);
  ASSERT_EQ(draw(upright, at(0, 0)), 0);
  ASSERT_EQ(draw(latin, at(20, 0)), 0);

  GroupNode* stack = group(NODE_GROUP, 20, 40, {ch('1', 10, 20), ch('2', 10, 20)});
  ASSERT_EQ(draw(&stack->base, at(40, 20)), 0);

  std::vector<uint16_t> bits(2 * 4, kBlack);
  BlendBuffer glyph{2, 4, 16, 0, 0, 0, 100, reinterpret_cast<uint8_t*>(bits.data())};
  ResourceRef resource{};
  resource.data = &glyph;
  ImageNode gaiji{};
  gaiji.base = *ch(0);
  gaiji.base.kind = NODE_IMAGE;
  gaiji.resource = &resource;
  gaiji.style = &style_;
  ASSERT_EQ(draw(&gaiji.base, at(70, 0)), 0);
  ImageNode missing = gaiji;
  ResourceRef none{};
  none.status = -249;  // failed to decode
  missing.resource = &none;
  ASSERT_EQ(draw(&missing.base, at(0, 40)), 0);  // U+3013 stands in

  EXPECT_EQ(px(90, 10), kBlack);   // the upright glyph in the first column
  EXPECT_EQ(px(81, 22), kWhite);   // the sideways glyph's mark on its left edge
  EXPECT_EQ(px(85, 25), kBlack);
  EXPECT_EQ(px(80, 72), kBlack);   // the external character's bitmap
  EXPECT_EQ(px(50, 10), kBlack);   // the geta in the third column
  EXPECT_EQ(zktest::draw_host_checksum(), 3118214741u);
}

}  // namespace
