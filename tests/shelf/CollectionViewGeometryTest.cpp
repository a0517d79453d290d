/*
 * Checks where the collection view puts tiles, headers and sections for given item counts, widths,
 * types and scales. Grid joins a fake data source to a view and runs the first layout, so a test
 * can read rectangles at once. Unless a case sets another header height, the expected numbers rest
 * on a header of 24 and on rows of 188 for type 0 and 70 for type 1, at scale 1.
 */
#include <gtest/gtest.h>

#include "foundation/ControlsTestSupport.h"
#include "shelf/ZKCollectionView.h"
#include "support/FakeShelfDataSource.h"

using platform::Rect;

namespace {

// Member order matters: the measurer is installed before the view is built, and the source,
// declared before the view, outlives the view that was given its address.
struct Grid {
  zktest::FixedMeasurer measurer;
  platform::ScopedTextMeasurer scoped{measurer};
  zktest::FakeShelfDataSource source;
  ZKCollectionView view;
  Grid(std::vector<qint64> counts, double width, double height = 400, qint64 type = 0)
      : source(std::move(counts)), view(Rect(0, 0, width, height)) {
    view.setDataSource(&source);
    view.setDelegate(&source);
    view.setType(type);
    view.layoutSubtreeIfNeeded();
  }
};

}  // namespace

TEST(CollectionViewGeometry, ThumbnailsShareTheSpareWidthAsGaps) {
  Grid g({10}, 624);
  EXPECT_EQ(g.view.contentWidth(), 576);
  EXPECT_EQ(g.view.numberOfColumns(), 4);
  // Gap (576 - 4 * 116) / 5 = 22.4: the first tile starts at 8 + 22.4 = 30.4,
  // 24 + 8 below the section top, and is rounded outwards.
  EXPECT_EQ(g.view.itemRectAtIndexPath({0, 0}), Rect(30, 32, 101, 172));
  EXPECT_EQ(g.view.itemRectAtIndexPath({0, 1}), Rect(168, 32, 101, 172));  // 168.8
  EXPECT_EQ(g.view.itemRectAtIndexPath({0, 4}), Rect(30, 220, 101, 172));
  EXPECT_EQ(g.view.sectionHeaderRectInSection(0), Rect(0, 0, 576, 24));
  EXPECT_EQ(g.view.sectionHeights(), (std::vector<double>{24 + 3 * 188}));
}

TEST(CollectionViewGeometry, ANarrowListScrollsSideways) {
  Grid g({3}, 250, 400, 1);
  // The margin of 48 leaves 250 - 48 = 202, but a row of type 1 keeps its width of 300, so the
  // content view grows wider than the view. Scaling by 1.5 takes the row from 70 to 105 high and
  // leaves the 300 alone.
  EXPECT_EQ(g.view.collectionContentView()->frame().size.width, 300);
  EXPECT_EQ(g.view.numberOfColumns(), 1);
  EXPECT_EQ(g.view.itemRectAtIndexPath({0, 1}), Rect(0, 24 + 70, 300, 70));
  g.view.setScale(1.5);
  g.view.layoutSubtreeIfNeeded();
  EXPECT_EQ(g.view.itemRectAtIndexPath({0, 1}), Rect(0, 24 + 105, 300, 105));
}

TEST(CollectionViewGeometry, SectionHeightsAndRectangles) {
  struct Case {
    qint64 type;
    double headerHeight;
    std::vector<qint64> counts;
    std::vector<double> heights;
  };
  const Case cases[] = {
      {0, 24, {0, 5, 4}, {24, 24 + 2 * 188, 24 + 188}},
      {0, 0, {0, 1}, {0, 188}},
      {1, 24, {2, 0}, {24 + 140, 24}},
      {2, 24, {13}, {24 + 465}},  // 13 spines of 40 fit in 576
  };
  for (const Case& c : cases) {
    zktest::FakeShelfDataSource source(c.counts);
    ZKCollectionView view(Rect(0, 0, 624, 400));
    view.setDataSource(&source);
    view.setType(c.type);
    view.setSectionHeaderHeight(c.headerHeight);
    view.reloadContents(true);
    EXPECT_EQ(view.sectionHeights(), c.heights) << "type " << c.type;
  }
  Grid g({0, 5}, 624);
  // An empty section still takes up its header, so section 1 starts at 24. The section rectangle
  // spans the view's 624, not the header's 576.
  EXPECT_EQ(g.view.sectionRectInSection(1), Rect(0, 24, 624, 24 + 2 * 188));
  // Outside the stored heights: empty at the top.
  EXPECT_EQ(g.view.sectionRectInSection(7), Rect(0, 0, 624, 0));
  // The content view is at least as high as the grid.
  EXPECT_EQ(g.view.collectionContentView()->frame().size.height, 24 + 24 + 2 * 188);
  Grid empty({}, 624);
  EXPECT_EQ(empty.view.collectionContentView()->frame().size.height, 400);
}

TEST(CollectionViewGeometry, ChangingTheTypeKeepsTheFirstTileInView) {
  Grid g({400}, 624);
  platform::ClipView* clip = g.view.contentView();
  clip->scrollToPoint({0, g.view.itemRectAtIndexPath({0, 40}).origin.y});
  g.view.layoutSubtreeIfNeeded();
  // Tile 40 opens row 10, at 32 + 10 * 188 = 1912. As a row of type 1 it sits at 24 + 40 * 70 =
  // 2824, so setType has to move the clip view itself: no layout call follows before the check.
  const ZKCollectionIndexPath first = g.view.visibleAllItemViews().front()->indexPath();
  g.view.setType(1);
  EXPECT_EQ(clip->bounds().origin.y, g.view.itemRectAtIndexPath(first).origin.y);
  for (ZKCollectionItemView* tile : g.view.visibleAllItemViews()) EXPECT_EQ(tile->type(), 1);
}

TEST(CollectionViewGeometry, ManySectionsStackUp) {
  Grid g(std::vector<qint64>(20000, 1), 624);
  EXPECT_EQ(g.view.sectionRectInSection(19999).origin.y, float(19999 * 212.0));
  g.view.contentView()->scrollToPoint({0, g.view.sectionRectInSection(12345).origin.y});
  g.view.layoutSubtreeIfNeeded();
  std::set<qint64> sections;
  for (ZKCollectionItemView* tile : g.view.visibleAllItemViews()) {
    EXPECT_EQ(tile->frame(), g.view.itemRectAtIndexPath(tile->indexPath()));
    sections.insert(tile->indexPath().section);
  }
  // One section is 24 + 188 = 212 high, so 400 points reach 188 into the second and stop short of
  // a third at 424.
  EXPECT_EQ(sections, (std::set<qint64>{12345, 12346}));
}
