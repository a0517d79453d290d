/*
 * Checks where a book view puts the things that lie on and around its pages: marker tabs, ribbon,
 * bookmark tab, read-end mark and navigation strip. The layout tests build a view of known size,
 * give it pages and layers, call layoutSublayersAnimated(false) and then compare frames with
 * hand-worked rectangles. Rectangles are in view points with y pointing up, so what sits at a
 * page's top has the larger y. Binding side and layout decide the edge, and the tests run through
 * their combinations in tables. The last test checks instead that replaced and removed layers are
 * detached.
 */
#include <gtest/gtest.h>

#include "BookViewFixture.h"

using bookview::page;
using bookview::picture;
using platform::Rect;
using platform::Size;

namespace {

// The index orders the tabs and picks their side, while shownPage is only the number the tool tip
// names. Keeping them apart lets a test tell which one was used: tab(1, 2) sorts as 1 and reads "2
// page".
std::shared_ptr<ZKBookMarkerLayer> tab(quint64 index, quint64 shownPage = 0) {
  auto t = ZKBookMarkerLayer::layerWithIndex(index);
  t->setPage(shownPage);
  t->setMarker(ZKBookMarker::markerWithIndex(index, 2));
  return t;
}

// A right-bound single page of 1000 x 1500 at scale 1, at (100, 50).
std::unique_ptr<ZKBookView> tallPage(quint64 shown) {
  // The page is centred, leaving 100 points free at each side and 50 above and below. Its edges
  // are therefore x 100 and 1100 and y 50 and 1550, from which the tab frames in the tests are
  // measured.
  auto v = bookview::view(1200, 1600, ZKBookPageLayoutSingle);
  v->setPageLayers({page(shown, 1000, 1500)}, false);
  return v;
}

TEST(BookViewOverlay, EarlierTabsStackDownFromTheTop) {
  auto v = tallPage(10);
  // Added out of order, so the ascending order read back below must come from the view and not
  // from the calls.
  for (quint64 i : {3, 1, 2}) v->addMarker(tab(i, i + 1));
  v->layoutSublayersAnimated(false);
  ASSERT_EQ(v->numberOfMarkers(), 3u);
  for (quint64 j = 0; j < 3; ++j) {
    ZKBookMarkerLayer* t = v->markerAtIndex(j);
    EXPECT_EQ(t->index(), j + 1);  // kept sorted
    // A tab runs from x 980 to 1130, so 30 points stand out past the page's right edge at 1100.
    // The first one has its top at the page's top, 1550 - 60 = 1490, and the third starts at 1550
    // - 180 = 1370.
    EXPECT_EQ(t->frame(), Rect(980, 1550 - 60.0 * double(j + 1), 150, 60)) << j;
    EXPECT_NEAR(t->zPosition(), j * 0.4 / 3, 1e-6);
    EXPECT_NE(t->tooltipTag(), platform::NotFound);
    EXPECT_FALSE(t->isSpreadLeft());
  }
  // The visible 30 points of a tab show its page number.
  EXPECT_EQ(v->toolTipForPoint({1125, 1520}), QStringLiteral("2 page"));
  // This point is inside the first tab's frame but left of 1100, where the page covers the tab, so
  // no tool tip may answer.
  EXPECT_EQ(v->toolTipForPoint({1000, 1520}), QString());

  auto crowded = tallPage(40);
  // Thirty tabs of 60 points would need 1800, but the page is 1500 high. Each shrinks to 1500 / 30
  // = 50, and the last one ends exactly at the page's foot, y 50.
  for (quint64 i = 0; i < 30; ++i) crowded->addMarker(tab(i));
  crowded->layoutSublayersAnimated(false);
  EXPECT_EQ(crowded->markerAtIndex(29)->frame(), Rect(980, 50, 150, 50));
}

TEST(BookViewOverlay, TheShownPagesTabLiesOnThePage) {
  auto v = tallPage(10);
  v->addMarker(tab(4));
  v->addMarker(tab(10));
  v->addMarker(tab(12));
  v->layoutSublayersAnimated(false);
  ZKBookMarkerLayer* shown = v->markerWithIndex(10);
  // The shown page counts with the earlier ones for its slot: second of two, 1550 - 2 * 60 = 1430.
  // It sits 15 points further in than a covered tab, at 965 instead of 980, and its z position
  // lifts it above the page.
  EXPECT_EQ(shown->frame(), Rect(965, 1430, 150, 60));  // last of two on the less side
  EXPECT_EQ(shown->zPosition(), 1.0);
  EXPECT_EQ(shown->tooltipTag(), platform::NotFound);
  // A later page's tab stands on the other edge.
  EXPECT_EQ(v->markerWithIndex(12)->frame(), Rect(70, 1490, 150, 60));
  EXPECT_TRUE(v->markerWithIndex(12)->isSpreadLeft());
  EXPECT_EQ(v->visibleMarkers().size(), 1u);
  EXPECT_EQ(v->zSortedMarkers().front().get(), shown);
  // Both searches leave out the index they are given: below 10 there is just tab 4, and above 12
  // nothing.
  EXPECT_EQ(v->markersLessThanIndex(10).size(), 1u);
  EXPECT_TRUE(v->markersGreaterThanIndex(12).empty());
  // A second tab for a page replaces the first.
  auto again = tab(12);
  v->addMarker(again);
  EXPECT_EQ(v->numberOfMarkers(), 3u);
  EXPECT_EQ(v->markerWithIndex(12), again.get());
}

// A tab's memo shows in its tool tip, also on the shown page's tab, which
// otherwise has none.
TEST(BookViewOverlay, TabsWithAMemoShowItInTheirToolTip) {
  auto v = tallPage(10);
  auto earlier = tab(2, 3);
  earlier->marker()->setComment(QStringLiteral("Buy flour"));
  v->addMarker(earlier);
  auto shown = tab(10, 11);
  shown->marker()->setComment(QStringLiteral("Read again"));
  v->addMarker(shown);
  v->layoutSublayersAnimated(false);
  const Rect e = earlier->frame();
  // Five points in from the outer end, x 1125, is in the strip that the page leaves uncovered.
  EXPECT_EQ(v->toolTipForPoint({e.maxX() - 5, e.midY()}), QStringLiteral("3 page\nBuy flour"));
  ASSERT_NE(shown->tooltipTag(), platform::NotFound);
  const Rect s = shown->frame();
  // The middle of this tab, (1040, 1460), is over the page, where a covered tab gives no tool tip.
  // The shown page's tab lies on top and answers there.
  EXPECT_EQ(v->toolTipForPoint({s.midX(), s.midY()}), QStringLiteral("11 page\nRead again"));
}

// The two pages fill the view's width, x 0 to 2000, so the tabs' outer ends pass the view's
// bounds. Page 5 closes the stack of earlier tabs on the right and page 6 opens the stack of later
// ones on the left. Both are shown, so both move 15 points inwards and rise to z 1.
TEST(BookViewOverlay, BothPagesOfASpreadSelectTheirTabs) {
  auto v = bookview::view(2000, 1600, ZKBookPageLayoutDouble);
  v->setPageLayers({page(5, 1000, 1500), page(6, 1000, 1500)}, false);
  for (quint64 i : {2, 5, 6, 9}) v->addMarker(tab(i));
  v->layoutSublayersAnimated(false);
  // Right-bound: slot 0 (page 5) at x 1000, slot 1 (page 6) at x 0.
  EXPECT_EQ(v->markerWithIndex(2)->frame(), Rect(1880, 1490, 150, 60));
  EXPECT_EQ(v->markerWithIndex(5)->frame(), Rect(1865, 1430, 150, 60));  // bottom of the less stack
  EXPECT_EQ(v->markerWithIndex(6)->frame(), Rect(-15, 1490, 150, 60));   // top of the greater stack
  EXPECT_EQ(v->markerWithIndex(9)->frame(), Rect(-30, 1430, 150, 60));
  EXPECT_EQ(v->markerWithIndex(5)->zPosition(), 1.0);
  EXPECT_EQ(v->markerWithIndex(6)->zPosition(), 1.0);
  EXPECT_FLOAT_EQ(float(v->markerWithIndex(9)->zPosition()), 0.4f);
}

// With the page on its side the tabs turn too, to 60 x 150, and still stand out by 30 points: y
// 270 is 30 below the page's lower edge at 300, and 1180 + 150 = 1330 is 30 above the upper one.
// The earlier tab is at the end where the page's top now lies and the later one at its foot,
// unlike upright pages, where both start at the top. The binding swaps the long edges only.
TEST(BookViewOverlay, TurnedTabsStackAlongTheLongEdge) {
  struct Case {
    ZKBookPageLayout layout;
    bool left;
    Rect less, greater;
  } cases[] = {
      // The page of 1000 x 1500 lies as 1500 x 1000 at (250, 300) in 2000 x 1600.
      {ZKBookPageLayoutClockwise, false, {1690, 270, 60, 150}, {250, 1180, 60, 150}},
      {ZKBookPageLayoutClockwise, true, {1690, 1180, 60, 150}, {250, 270, 60, 150}},
      {ZKBookPageLayoutCounterClockwise, false, {250, 1180, 60, 150}, {1690, 270, 60, 150}},
      {ZKBookPageLayoutCounterClockwise, true, {250, 270, 60, 150}, {1690, 1180, 60, 150}},
  };
  for (const Case& c : cases) {
    auto v = bookview::view(2000, 1600, c.layout, c.left);
    v->setPageLayers({page(5, 1000, 1500)}, false);
    v->addMarker(tab(1));
    v->addMarker(tab(8));
    v->layoutSublayersAnimated(false);
    EXPECT_EQ(v->markerWithIndex(1)->frame(), c.less) << c.layout << c.left;
    EXPECT_EQ(v->markerWithIndex(8)->frame(), c.greater) << c.layout << c.left;
    EXPECT_EQ(v->markerWithIndex(1)->pageDegrees(), v->pageLayerDegrees());
  }
}

// The upright page covers (300, 200, 400, 600) and the turned one (200, 300, 600, 400). A ribbon
// at the page's top left is thus at the top right after a clockwise turn and at the bottom left
// after the other, with width and height swapped. In spreads the spine is at x 500; index 6 gets a
// place by parity although pages 7 and 8 are the ones set.
TEST(BookViewOverlay, RibbonCornersTable) {
  struct Case {
    ZKBookPageLayout layout;
    bool left;
    quint64 index;
    Rect rect;
  } cases[] = {
      // A 400 x 600 page in a 1000 x 1000 view; the 40 x 80 picture shows at half size.
      {ZKBookPageLayoutSingle, false, 7, {300, 760, 20, 40}},  // the shown page: top left
      {ZKBookPageLayoutSingle, true, 8, {680, 760, 20, 40}},   // another page: top right
      {ZKBookPageLayoutClockwise, false, 7, {760, 680, 40, 20}},
      {ZKBookPageLayoutClockwise, false, 8, {760, 300, 40, 20}},
      {ZKBookPageLayoutCounterClockwise, true, 7, {200, 300, 40, 20}},
      {ZKBookPageLayoutCounterClockwise, true, 8, {200, 680, 40, 20}},
      // Spreads: the slot of the index's parity, at the spine's top.
      {ZKBookPageLayoutDouble, false, 7, {480, 760, 20, 40}},
      {ZKBookPageLayoutDouble, true, 7, {500, 760, 20, 40}},
      {ZKBookPageLayoutDouble, false, 6, {500, 760, 20, 40}},
      {ZKBookPageLayoutDouble, true, 6, {480, 760, 20, 40}},
  };
  for (const Case& c : cases) {
    auto v = bookview::view(1000, 1000, c.layout, c.left);
    v->setPageLayers({page(7, 400, 600), page(8, 400, 600)}, false);
    auto ribbon = ZKBookBookmarkLayer::layerWithIndex(c.index);
    ribbon->setContents(picture(40, 80, Qt::red));
    v->setBookmarkLayer(ribbon);
    // The rectangle can be asked for before any layout, and the layout must then give the ribbon
    // the same one.
    EXPECT_EQ(v->bookmarkLayerRect(), c.rect) << c.layout << " " << c.left << " " << c.index;
    v->layoutSublayersAnimated(false);
    EXPECT_EQ(ribbon->frame(), c.rect);
    EXPECT_EQ(ribbon->zPosition(), 1.0);
  }
}

// The bookmark tab stands on the page's top edge, 30 points in from its left corner, whatever the
// binding. The strip lies outside the right edge of a right-bound page and the left edge of a
// left-bound one, level with the page's top: 680 + 120 = 800. Turned layouts carry both round with
// the page.
TEST(BookViewOverlay, BookmarkTabAndStripPlaces) {
  struct Case {
    ZKBookPageLayout layout;
    bool left;
    Rect bookmarkTab, strip;
  } cases[] = {
      // A 400 x 600 page in 1000 x 1000 at scale 1.
      {ZKBookPageLayoutSingle, false, {330, 800, 60, 15}, {700, 680, 24, 120}},
      {ZKBookPageLayoutSingle, true, {330, 800, 60, 15}, {276, 680, 24, 120}},
      {ZKBookPageLayoutClockwise, false, {800, 610, 15, 60}, {680, 276, 120, 24}},
      {ZKBookPageLayoutClockwise, true, {800, 610, 15, 60}, {680, 700, 120, 24}},
      {ZKBookPageLayoutCounterClockwise, false, {185, 330, 15, 60}, {200, 700, 120, 24}},
      {ZKBookPageLayoutCounterClockwise, true, {185, 330, 15, 60}, {200, 276, 120, 24}},
  };
  for (const Case& c : cases) {
    auto v = bookview::view(1000, 1000, c.layout, c.left);
    v->setPageLayers({page(0, 400, 600)}, false);
    v->setBookmarkMarkerLayer(ZKBookBookmarkMarkerLayer::layerWithIndex(0));
    v->setNavigationLayer(ZKBookNavigationLayer::layer());
    v->layoutSublayersAnimated(false);
    EXPECT_EQ(v->bookmarkMarkerLayer()->frame(), c.bookmarkTab) << c.layout << c.left;
    EXPECT_EQ(v->navigationLayer()->frame(), c.strip) << c.layout << c.left;
    EXPECT_EQ(v->bookmarkMarkerLayer()->zPosition(), 0.0);
  }
}

TEST(BookViewOverlay, ReadEndGrowsToOnePointThreeAndTheStripNever) {
  auto v = bookview::view(1000, 1000, ZKBookPageLayoutSingle);
  v->setPageLayers({page(3, 400, 600)}, false);
  auto mark = ZKBookReadEndLayer::layerWithIndex(3);
  mark->setContents(picture(100, 40, Qt::blue));
  v->setReadEndLayer(mark);
  v->setNavigationLayer(ZKBookNavigationLayer::layer());
  for (float s : {0.5f, 1.0f, 1.3f, 2.0f}) {
    v->setScale(s);
    v->layoutSublayersAnimated(false);
    // The mark follows the scale up to 1.3 and then stays: at scale 2 the 100 x 40 picture shows
    // as 130 x 52, still in the page's top left corner.
    const double k = std::min(double(s), 1.3);
    const Rect r = v->pageLayerRectAtIndex(0);
    EXPECT_TRUE(bookview::rectNear(mark->frame(), {r.minX(), r.maxY() - 40 * k, 100 * k, 40 * k})) << s;
    EXPECT_EQ(v->navigationLayer()->frame().size, Size(24, 120)) << s;
  }
  // A spread puts the mark on the page of its index.
  auto spread = bookview::view(1000, 1000, ZKBookPageLayoutDouble, true);
  spread->setPageLayers({page(2, 400, 600), page(3, 400, 600)}, false);
  spread->setReadEndLayer(mark);
  // Left-bound, page 3 is the right-hand page, from x 500 to 900, and the mark goes to its outer
  // top corner.
  EXPECT_EQ(spread->readEndLayerRect(), Rect(900 - 100, 800 - 40, 100, 40));
  EXPECT_EQ(spread->bookmarkLayerRect(), Rect());  // no ribbon
}

TEST(BookViewOverlay, ReplacingAndRemovingLayers) {
  auto v = tallPage(0);
  auto first = ZKBookReadEndLayer::layerWithIndex(0);
  v->setReadEndLayer(first);
  EXPECT_EQ(first->superlayer(), v->layer());
  v->setReadEndLayer(ZKBookReadEndLayer::layerWithIndex(0));
  EXPECT_EQ(first->superlayer(), nullptr);
  auto t = tab(3);
  v->addMarker(t);
  v->removeMarker(t.get());
  EXPECT_EQ(v->numberOfMarkers(), 0u);
  EXPECT_EQ(t->superlayer(), nullptr);
  // The test still holds the tab, so removal has to cut its link to the layout manager as well as
  // to the parent layer.
  EXPECT_EQ(t->layoutManager(), nullptr);
  EXPECT_EQ(v->markerAtIndex(0), nullptr);
}

}  // namespace
