#include <vector>

#include "tests/engine/bvf/ImageBookFixture.h"

namespace {

using zktest::PageSpec;

class ImageLayoutTest : public zktest::ImageBookTest {
 protected:
  ImagePage* page(ImageBook* ib, int i) { return ib->pages[i]; }
};

TEST_F(ImageLayoutTest, LevelChoicePrefersTheClosestLevelNotBelowTheTarget) {
  // Ratios against a 1000 x 1000 target are the level sizes themselves.
  struct Case {
    std::vector<int> sizes;
    int chosen;
  } cases[] = {
      {{500, 1000, 2000}, 0},  // below 1000 is kept against 1000 and above
      {{1500, 1200}, 1},
      {{1200, 1500}, 0},
      {{2000, 1000, 900}, 1},  // exactly 1000 is never replaced
      {{800, 900}, 1},         // closer from below
      {{1100, 900}, 1},        // below 1000 beats above
  };
  for (const Case& c : cases) {
    ImagePage p{};
    std::vector<ImageLevel> levels(c.sizes.size());
    std::vector<ImageLevel*> pointers;
    for (size_t i = 0; i < c.sizes.size(); ++i) {
      levels[i].width = levels[i].height = int16_t(c.sizes[i]);
      pointers.push_back(&levels[i]);
    }
    p.levels = pointers.data();
    p.level_count = uint8_t(pointers.size());
    uint8_t out = 99;
    ASSERT_EQ(bvf_level_choose(&p, 1000, 1000, &out), 0);
    EXPECT_EQ(out, c.chosen) << c.sizes[0] << "," << c.sizes[1];
    EXPECT_EQ(bvf_level_choose(&p, 0, 1000, &out), -255);  // no division by a zero target
  }
}

TEST_F(ImageLayoutTest, SpreadsPairOnlyInLandscapeViews) {
  ImageBook* ib = shelve(zktest::spread_pages(6), 600, 800);
  ASSERT_NE(ib, nullptr);
  int32_t in_spread = 0, partner = 0;
  ASSERT_EQ(bvf_ib_partner(ib, 1, &in_spread, &partner), 0);
  EXPECT_EQ(in_spread, 0);  // portrait: positions 1 and 2 stay apart
  EXPECT_EQ(partner, -1);
  ASSERT_EQ(set_view(1200, 800), 0);
  ASSERT_EQ(bvf_ib_partner(ib, 1, &in_spread, &partner), 0);
  EXPECT_EQ(partner, 2);
  ASSERT_EQ(bvf_ib_partner(ib, 2, &in_spread, &partner), 0);
  EXPECT_EQ(partner, 1);
  ASSERT_EQ(bvf_ib_partner(ib, 5, &in_spread, &partner), 0);  // the last page, position 1
  EXPECT_EQ(in_spread, 1);
  EXPECT_EQ(partner, -1);
  EXPECT_EQ(bvf_ib_partner(ib, 6, &in_spread, &partner), -255);
  ib->single_page = 1;
  ASSERT_EQ(bvf_ib_partner(ib, 1, &in_spread, &partner), 0);
  EXPECT_EQ(partner, -1);
}

TEST_F(ImageLayoutTest, APairMeetsAtTheCentreLine) {
  for (int direction : {0, 1}) {
    SCOPED_TRACE(direction);
    ImageBook* ib = shelve(zktest::spread_pages(4, {{500, 800}}), 1001, 800, direction);
    ASSERT_NE(ib, nullptr);
    ASSERT_EQ(bvf_ib_set_page(ib, 2), 0);
    EXPECT_EQ(ib->current, 1);  // always the lower page of the spread
    ASSERT_EQ(bvf_ib_update(ctx(), ib, 0, 0), 0);
    EXPECT_EQ(ib->partner, 2);
    ImagePage* left = page(ib, direction == 1 ? 2 : 1);
    ImagePage* right = page(ib, direction == 1 ? 1 : 2);
    EXPECT_EQ(left->shown_width, 500);
    EXPECT_EQ(left->x + left->shown_width, 501);
    EXPECT_EQ(right->x, 501);
    EXPECT_EQ(left->y, 0);
    int32_t w = 0, h = 0, x = 0, y = 0;
    ASSERT_EQ(bvf_ib_extent(ib, &w, &h, &x, &y), 0);
    EXPECT_EQ(w, 1000);
    EXPECT_EQ(x, 1);
    bvf_ib_close(ctx(), &item_);
  }
}

TEST_F(ImageLayoutTest, SinglePagesAreCentredAndHalfPagesTouchTheCentre) {
  ImageBook* ib = shelve(zktest::spread_pages(3, {{300, 400}}), 601, 1000);
  ASSERT_NE(ib, nullptr);
  // Portrait, 300 x 400 in 601 x 1000: the width decides (scale 601/300).
  ImagePage* p = page(ib, 0);
  EXPECT_EQ(p->scale_num, 601);
  EXPECT_EQ(p->scale_den, 300);
  EXPECT_EQ(p->shown_width, 601);
  EXPECT_EQ(p->shown_height, 801);
  EXPECT_EQ(p->x, 0);
  EXPECT_EQ(p->y, (1000 + 1 - 801) / 2);
  // Landscape: the last page (position 1, no partner) shows alone on the
  // left half in a left-to-right book.
  ASSERT_EQ(set_view(1000, 400), 0);
  ASSERT_EQ(bvf_ib_set_page(ib, 1), 0);
  ib->partner = -1;
  ib->pages[2]->spread = 0;  // page 1 loses its partner
  ASSERT_EQ(bvf_ib_update(ctx(), ib, 0, 0), 0);
  p = page(ib, 1);
  EXPECT_EQ(ib->partner, -1);
  EXPECT_EQ(p->shown_width, 300);
  EXPECT_EQ(p->x, 500 - 300);
}

TEST_F(ImageLayoutTest, WideContentFollowsTheLastMoveAndTheBinding) {
  // A right-to-left book zoomed to 200 %: wider than the view.
  ImageBook* ib = shelve(std::vector<PageSpec>(3), 600, 800, 1);
  ASSERT_NE(ib, nullptr);
  ib->zoom_num = 200;
  ASSERT_EQ(bvf_ib_update(ctx(), ib, 0, 0), 0);
  ImagePage* p = page(ib, 0);
  EXPECT_EQ(p->shown_width, 1200);
  EXPECT_EQ(p->x, 600 - 1200);  // after a jump: right-aligned
  ib->last_move = 2;
  ASSERT_EQ(bvf_ib_update(ctx(), ib, 0, 0), 0);
  EXPECT_EQ(p->x, 0);  // after a move to the right: left-aligned
  EXPECT_EQ(ib->last_move, 0);  // consumed
}

TEST_F(ImageLayoutTest, ZoomIsBoundedAndKeepsTheFocusPoint) {
  ImageBook* ib = shelve(std::vector<PageSpec>(2), 600, 800);
  ASSERT_NE(ib, nullptr);
  struct Case {
    int percent, multiplier, zoom;
  } cases[] = {{5, 100, 10}, {900, 100, 800}, {200, 150, 200}, {200, 250, 400}, {300, 300, 800}, {1000, 100, 800}, {50, 10, 10}};
  for (const Case& c : cases) {
    ASSERT_EQ(bvf_ib_zoom(ctx(), ib, c.percent, c.multiplier, 0, 0), 0);
    EXPECT_EQ(ib->zoom_num, c.zoom) << c.percent << " x " << c.multiplier;
    EXPECT_EQ(ib->zoom_den, 100);
  }
  // From 100 % to 200 % around the view's centre: the content point under
  // it stays under it.
  ASSERT_EQ(bvf_ib_zoom(ctx(), ib, 100, 100, 0, 0), 0);
  ImagePage* p = page(ib, 0);
  ASSERT_EQ(p->x, 0);
  ASSERT_EQ(bvf_ib_zoom(ctx(), ib, 200, 100, 300, 400), 0);
  EXPECT_EQ(p->shown_width, 1200);
  EXPECT_EQ(p->x, -300);
  EXPECT_EQ(p->y, -400);
}

TEST_F(ImageLayoutTest, PanningStopsAtTheContentEdges) {
  ImageBook* ib = shelve(std::vector<PageSpec>(1), 600, 800);
  ASSERT_NE(ib, nullptr);
  ImagePage* p = page(ib, 0);
  ASSERT_EQ(bvf_ib_pan(ctx(), ib, 50, 50), 0);
  EXPECT_EQ(p->x, 0);  // content that fits does not move
  ib->zoom_num = 300;
  ASSERT_EQ(bvf_ib_update(ctx(), ib, 0, 0), 0);
  ASSERT_EQ(p->shown_width, 1800);
  ASSERT_EQ(bvf_ib_pan(ctx(), ib, 100, 0), 0);
  EXPECT_EQ(p->x, -100);
  ASSERT_EQ(bvf_ib_pan(ctx(), ib, 5000, 5000), 0);
  EXPECT_EQ(p->x, 600 - 1800);  // the right edges meet
  EXPECT_EQ(p->y, 800 - 2400);
  ASSERT_EQ(bvf_ib_pan(ctx(), ib, -9000, -9000), 0);
  EXPECT_EQ(p->x, 0);
  EXPECT_EQ(p->y, 0);
}

TEST_F(ImageLayoutTest, ZeroSizesAreRefused) {
  ImageBook* ib = shelve(std::vector<PageSpec>(1), 600, 800);
  ASSERT_NE(ib, nullptr);
  ib->pages[0]->levels[0]->width = 0;
  EXPECT_EQ(bvf_ib_update(ctx(), ib, 0, 0), -255);  // a level of width 0
  ib->pages[0]->levels[0]->width = 600;
  EXPECT_EQ(set_view(0, 800), -255);
  EXPECT_EQ(set_view(600, 800), 0);
  ib->zoom_den = 0;
  EXPECT_EQ(bvf_ib_update(ctx(), ib, 0, 0), -255);
  item_.bvf_record = nullptr;
  EXPECT_EQ(set_view(600, 800), -255);  // no image book
  item_.bvf_record = ib;
}

}  // namespace
