/*
 * Checks how tiles and headers are made, reused and laid out while the view scrolls, resizes and
 * reloads. Requests such as reloadContents only mark work as pending; layoutSubtreeIfNeeded then
 * does it in one pass, while reloadContents(true) needs no layout call before its result can be
 * read. The fake source counts the views it makes and configures, and the tests use those counters
 * to tell reuse from rebuilding. Scrolling alone does not place tiles, so tests run the layout
 * before looking at them.
 */
#include <gtest/gtest.h>

#include "foundation/ControlsTestSupport.h"
#include "shelf/ZKCollectionView.h"
#include "support/FakeShelfDataSource.h"

using platform::Rect;

namespace {

// One section of 100000 items in four columns has 25000 rows, or 4700000 points below the header,
// far too many for one tile per item.
class CollectionViewTiles : public ::testing::Test {
 protected:
  zktest::FixedMeasurer measurer;
  platform::ScopedTextMeasurer scoped{measurer};
  zktest::FakeShelfDataSource source{{100000}};
  ZKCollectionView view{Rect(0, 0, 624, 400)};

  void SetUp() override {
    view.setDataSource(&source);
    view.setDelegate(&source);
    view.layoutSubtreeIfNeeded();
  }
  void scrollTo(double y) {
    view.contentView()->scrollToPoint({0, y});
    view.layoutSubtreeIfNeeded();
  }
  // Every tile meets the visible area, and every visible position has one.
  void expectExactlyTheVisibleTiles() {
    // Checks both directions: no tile outside the visible area, and no visible position without a
    // tile. It works only for section 0 with thumbnails at scale 1, because the row height of 188
    // is written in below.
    const Rect visible = view.documentVisibleRect();
    std::set<ZKCollectionIndexPath> shown;
    for (ZKCollectionItemView* tile : view.visibleAllItemViews()) {
      EXPECT_TRUE(tile->frame().intersects(visible));
      EXPECT_EQ(tile->frame(), view.itemRectAtIndexPath(tile->indexPath()));
      EXPECT_TRUE(shown.insert(tile->indexPath()).second) << "two tiles for one position";
    }
    const qint64 columns = view.numberOfColumns();
    // The header and the inset push tiles 32 down, so the search starts one row early. At y = 500
    // it gives 500 / 188 = 2, less 1, and tries rows 1 to 5; rows 2 to 4 are the ones in view.
    const qint64 firstRow = qint64(visible.minY() / 188) - 1;
    for (qint64 i = std::max<qint64>(0, firstRow * columns); i < (firstRow + 5) * columns; ++i)
      if (view.itemRectAtIndexPath({0, i}).intersects(visible)) {
        EXPECT_TRUE(shown.count({0, i})) << i;
      }
  }
};

}  // namespace

TEST_F(CollectionViewTiles, AHundredThousandItemsScrollWithOnlyTheVisibleTiles) {
  // 400 points show rows 0 to 2 (the third starts at 408 - 24 ... within).
  expectExactlyTheVisibleTiles();
  const size_t firstCount = view.visibleAllItemViews().size();
  EXPECT_LE(firstCount, 12u);
  const qint64 made = source.tilesMade;
  for (double y : {90.0, 500.0, 5000.0, 4700000.0 - 1000, 4700000.0 / 2}) {
    scrollTo(y);
    expectExactlyTheVisibleTiles();
    // Tiles are 172 high and 188 apart, so 400 points can touch four rows at most, which makes 16
    // tiles.
    EXPECT_LE(view.visibleAllItemViews().size(), 16u);
  }
  // Scrolled-out tiles are handed to the entering positions: the data source
  // makes a tile only when none is spare.
  EXPECT_LE(source.tilesMade - made, 4);
  EXPECT_GT(source.tilesConfigured, 0);
  ZKCollectionItemView* tile = view.visibleAllItemViews().front();
  // A reused tile must carry the book of its present position, not of the one it left.
  EXPECT_EQ(tile->bookID(), zktest::FakeShelfDataSource::bookID(tile->indexPath()));
}

TEST_F(CollectionViewTiles, ManyRequestsInOneTurnCostOnePass) {
  const qint64 made = source.tilesMade, configured = source.tilesConfigured;
  const size_t shown = view.visibleAllItemViews().size();
  // Each reload hands every tile out again, so the reconfigured tiles count
  // the passes.
  for (int i = 0; i < 5; ++i) {
    // The pending reload swallows the layout and scroll requests after it, which is why only
    // shouldReload is set below.
    view.reloadContents();
    view.layoutContents();
    view.scrollContents();
  }
  EXPECT_TRUE(view.shouldReload());
  EXPECT_FALSE(view.shouldLayout());
  EXPECT_FALSE(view.shouldScroll());
  view.layoutSubtreeIfNeeded();
  // Every shown tile is configured once. Five separate passes would have counted five times as
  // many.
  EXPECT_EQ(source.tilesConfigured - configured, qint64(shown));
  EXPECT_EQ(source.tilesMade, made);
  EXPECT_FALSE(view.shouldReload());

  // A layout absorbs scroll requests; a scroll alone keeps the tiles.
  view.scrollContents();
  // The order is reversed here: the scroll request is already pending when the layout takes it
  // over.
  view.layoutContents();
  EXPECT_TRUE(view.shouldLayout());
  EXPECT_FALSE(view.shouldScroll());
  view.layoutSubtreeIfNeeded();
  const qint64 afterLayout = source.tilesConfigured;
  view.scrollContents();
  view.scrollContents();
  view.layoutSubtreeIfNeeded();
  EXPECT_EQ(source.tilesConfigured, afterLayout);
  view.reloadContents();
  // Cancelling has to withdraw the request itself, so the layout that follows configures no tile.
  view.cancelReloadContents();
  view.layoutSubtreeIfNeeded();
  EXPECT_EQ(source.tilesConfigured, afterLayout);
}

TEST_F(CollectionViewTiles, TilesShowTheDelegatesSelectionAndScale) {
  source.selection = {{0, 1}, {0, 50}};
  view.setScale(0.5);
  view.layoutSubtreeIfNeeded();
  for (ZKCollectionItemView* tile : view.visibleAllItemViews()) {
    // The selection was set on the source without telling the view; the pass after the change of
    // scale asks the delegate again.
    EXPECT_EQ(tile->isSelected(), (tile->indexPath() == ZKCollectionIndexPath{0, 1}));
    EXPECT_EQ(tile->scale(), 0.5);
  }
  // A reload hands every tile out again: reset, then set up by the delegate.
  ZKCollectionItemView* first = view.visibleItemViewWithIndexPath({0, 0});
  // Spoils a tile by hand, so that state surviving the reload would show up on it.
  first->setTrial(true);
  first->setBookID(QStringLiteral("stale"));
  view.reloadContents(true);
  for (ZKCollectionItemView* tile : view.visibleAllItemViews()) {
    EXPECT_FALSE(tile->isTrial());
    EXPECT_EQ(tile->bookID(), zktest::FakeShelfDataSource::bookID(tile->indexPath()));
  }
  view.setDelegate(nullptr);
  view.reloadContents(true);
  // The source still holds (0, 1), but without a delegate nobody answers for the selection and no
  // tile may keep the old mark.
  for (ZKCollectionItemView* tile : view.visibleAllItemViews()) EXPECT_FALSE(tile->isSelected());
  view.setDataSource(nullptr);
  view.reloadContents(true);
  EXPECT_TRUE(view.visibleAllItemViews().empty());
}

TEST(CollectionViewHeaders, HeadersAreCachedAndShownWhileVisible) {
  zktest::FakeShelfDataSource source({8, 8, 8});
  ZKCollectionView view(Rect(0, 0, 624, 400));
  view.setDataSource(&source);
  view.setDelegate(&source);
  view.layoutSubtreeIfNeeded();
  ZKCollectionSectionHeaderView* first = view.dequeueSectionHeaderViewInSection(0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->superview(), view.collectionContentView());
  EXPECT_EQ(first->frame(), Rect(0, 0, 576, 24));
  // A section is 24 + 2 * 188 = 400 high, the same as the view, so at the top only header 0 is
  // needed.
  EXPECT_EQ(source.headersMade, 1);

  view.contentView()->scrollToPoint({0, view.sectionRectInSection(1).origin.y});
  view.layoutSubtreeIfNeeded();
  EXPECT_EQ(view.dequeueSectionHeaderViewInSection(0), first);  // still cached
  // Leaving the visible area takes the header out of the content view but not out of the cache, so
  // the same object can return later.
  EXPECT_EQ(first->superview(), nullptr);
  ASSERT_NE(view.dequeueSectionHeaderViewInSection(1), nullptr);
  EXPECT_EQ(view.dequeueSectionHeaderViewInSection(1)->frame().origin.y, view.sectionRectInSection(1).origin.y);

  view.contentView()->scrollToPoint({0, 0});
  view.layoutSubtreeIfNeeded();
  EXPECT_EQ(first->superview(), view.collectionContentView());
  EXPECT_EQ(first->text(), QStringLiteral("Section 0"));
  EXPECT_GE(source.headersConfigured, 1);
  // One header for each of the two sections visited; neither scrolling back nor asking for a
  // header again made another.
  EXPECT_EQ(source.headersMade, 2);

  // A reload empties the cache; a section without a header shows none.
  source.headers = false;
  view.reloadContents(true);
  EXPECT_EQ(view.dequeueSectionHeaderViewInSection(0), nullptr);
  EXPECT_FALSE(view.visibleAllItemViews().empty());
}

TEST(CollectionViewHeaders, AnEmptyVisibleAreaSkipsThePass) {
  zktest::FakeShelfDataSource source({8});
  ZKCollectionView view(Rect(0, 0, 0, 0));
  view.setDataSource(&source);
  // With no area to fill, the data source must not be asked for a single tile.
  view.layoutSubtreeIfNeeded();
  EXPECT_TRUE(view.visibleAllItemViews().empty());
  EXPECT_EQ(source.tilesMade, 0);
}

TEST_F(CollectionViewTiles, ARelayoutMovesTheTilesInsteadOfRebuildingThem) {
  ZKCollectionItemView* first = view.visibleItemViewWithIndexPath({0, 0});
  ASSERT_NE(first, nullptr);
  const qint64 made = source.tilesMade;
  view.setFrame(Rect(0, 0, 500, 400));  // three columns
  view.layoutSubtreeIfNeeded();
  // 500 - 48 = 452 holds three columns of 116. The gap becomes (452 - 348) / 4 = 26, so the first
  // tile moves from 30 to 34 as the same object.
  EXPECT_EQ(view.numberOfColumns(), 3);
  EXPECT_EQ(view.visibleItemViewWithIndexPath({0, 0}), first);
  EXPECT_EQ(first->frame(), view.itemRectAtIndexPath({0, 0}));
  EXPECT_EQ(source.tilesMade, made);
  expectExactlyTheVisibleTiles();
}
