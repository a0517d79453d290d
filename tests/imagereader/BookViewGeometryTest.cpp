/*
 * Checks where the book view puts its pages, using exact numbers for each page layout. The tests
 * share one pattern: the fixture builds a view without a fit at scale 1, generated pages go in,
 * then scale, fit, step or offset changes and the resulting rectangles are compared. Coordinates
 * grow upwards from the bottom left, and an offset shifts the pages from their resting place. The
 * last tests cover copying one view into another and the handling of the page slots.
 */
#include <gtest/gtest.h>

#include <numbers>

#include "BookViewFixture.h"

using bookview::page;
using platform::Point;
using platform::Rect;
using platform::Size;

namespace {

// Gives a braced list its type, so page layers and plain layers can be mixed in one call.
ZKBookView::LayerList layers(std::initializer_list<std::shared_ptr<platform::Layer>> list) {
  return list;
}

TEST(BookViewGeometry, LoneSpreadPageIsLaidOutBesideItsOwnSize) {
  for (bool left : {false, true}) {
    auto v = bookview::view(1200, 900, ZKBookPageLayoutDouble, left);
    v->setPageLayers(layers({page(0, 1000, 1500)}), false);
    v->setScale(0.5f);
    // This size is unscaled: the missing page counts as wide as the present one, 2 x 1000, and the
    // scale of 0.5 does not show here. The rectangles below are scaled.
    EXPECT_EQ(v->allPagesLayerSize(), Size(2000, 1500));
    // The 1000 x 750 spread is centred; slot 0 is the right-hand page of a
    // right-bound book and the left-hand page of a left-bound one.
    EXPECT_EQ(v->pageLayerRectAtIndex(0), Rect(left ? 100 : 600, 75, 500, 750)) << left;
    // The empty slot has no size and sits on the spread's outer edge at half height: x is 100 or
    // 100 + 1000, and y is 75 + 750 / 2 = 450.
    EXPECT_EQ(v->pageLayerRectAtIndex(1), Rect(left ? 1100 : 100, 450, 0, 0)) << left;
  }
}

// A double layout counts a lone page twice, so 3000 / (2 x 1000) gives 1.5. The clockwise row fits
// the turned width, 1200 / 1500 = 0.8. The clamped rows would otherwise give 900 / 100 = 9 and 50
// / 1000 = 0.05.
TEST(BookViewGeometry, FitsTable) {
  struct Case {
    Size view;
    ZKBookPageLayout layout;
    Size page;
    ZKBookPageFit fit;
    float scale;
  } cases[] = {
      {{1200, 900}, ZKBookPageLayoutDouble, {1000, 1500}, ZKBookPageFitAll, 0.6f},
      {{3000, 900}, ZKBookPageLayoutDouble, {1000, 1500}, ZKBookPageFitHorizontal, 1.5f},
      {{1200, 900}, ZKBookPageLayoutSingle, {1000, 1500}, ZKBookPageFitVertical, 0.6f},
      {{1200, 900}, ZKBookPageLayoutSingle, {100, 100}, ZKBookPageFitAll, 2.0f},  // clamped
      {{50, 50}, ZKBookPageLayoutSingle, {1000, 1000}, ZKBookPageFitAll, 0.1f},   // clamped
      {{1200, 900}, ZKBookPageLayoutClockwise, {1000, 1500}, ZKBookPageFitHorizontal, 0.8f},
  };
  for (const Case& c : cases) {
    auto v = bookview::view(c.view.width, c.view.height, c.layout);
    v->setPageLayers(layers({page(0, int(c.page.width), int(c.page.height))}), false);
    v->setPageFit(c.fit);
    EXPECT_FLOAT_EQ(v->scale(), c.scale) << c.view.width << " " << c.page.width << " fit " << c.fit;
    // The expected value is the float widened to double; the literal 0.6 as a double would differ
    // from 0.6f by more than this comparison allows.
    EXPECT_DOUBLE_EQ(v->actualScale(), double(c.scale));
  }
}

// With no page size there is nothing to compute a fit from, so neither a fit nor the two-step
// layout may replace the scale set before.
TEST(BookViewGeometry, PagesWithoutContentsKeepTheScale) {
  auto v = bookview::view(1200, 900, ZKBookPageLayoutSingle);
  v->setScale(0.7f);
  v->setPageLayers(layers({ZKBookPageLayer::layerWithIndex(0), platform::Layer::layer()}), false);
  EXPECT_EQ(v->pageLayerSizeAtIndex(0), Size(0, 0));
  EXPECT_EQ(v->pageLayerAtIndex(1), nullptr);  // not a page layer: the slot stays empty
  v->setPageFit(ZKBookPageFitAll);
  v->setPageLayout(ZKBookPageLayoutTwoStep);
  EXPECT_FLOAT_EQ(v->scale(), 0.7f);
}

// In two steps the page is fitted to the view's width, 1000 / 1000 = 1, and the view shows one
// half of its height at a time. The user's scale of 0.7 stays behind in actualScale and returns
// with the single layout.
TEST(BookViewGeometry, TwoStepShowsHalvesAndGivesTheScaleBack) {
  auto v = bookview::view(1000, 800, ZKBookPageLayoutSingle);
  v->setPageLayers(layers({page(0, 1000, 1600)}), false);
  v->setScale(0.7f);
  bookview::Recorder rec(v.get());
  v->setPageLayout(ZKBookPageLayoutTwoStep);
  EXPECT_FLOAT_EQ(v->scale(), 1.0f);
  EXPECT_DOUBLE_EQ(v->actualScale(), double(0.7f));
  EXPECT_FALSE(v->isEnabledFit());
  // The page spans -800 to 800 in the view, so the visible range from 0 to 800 holds its upper
  // half. Step 1 moves the page up by 800 to show the lower one.
  EXPECT_EQ(v->offset().y, -800);  // the upper half fills the view
  EXPECT_EQ(v->pageLayerAtIndex(0)->frame(), Rect(0, -800, 1000, 1600));
  v->setStep(1);
  EXPECT_EQ(v->offset().y, 0);
  v->setStep(2);  // there are two steps only
  EXPECT_EQ(v->step(), 1u);
  v->setPageLayout(ZKBookPageLayoutSingle);
  EXPECT_FLOAT_EQ(v->scale(), 0.7f);
  // The scale reported by the view changed twice on the way, yet the layout changes are all that
  // is posted.
  EXPECT_EQ(rec.clicks(),
            QStringList({ZKBookViewPageLayoutChangedNotification, ZKBookViewPageLayoutChangedNotification}));
}

TEST(BookViewGeometry, SettingTheSameValuesPostsNothing) {
  auto v = bookview::view(1200, 900, ZKBookPageLayoutDouble);
  v->setPageLayers(layers({page(0, 1000, 1500), page(1, 1000, 1500)}), false);
  v->setPageFit(ZKBookPageFitAll);
  v->setStep(0);
  // Attached after the setup, so the notifications of the first real changes are not counted.
  bookview::Recorder rec(v.get());
  v->setPageLayout(ZKBookPageLayoutDouble, true);
  v->setPageFit(ZKBookPageFitAll, true);
  v->setScale(v->scale(), true);
  v->setScale(7.0f, true);  // clamps to 2.0 ...
  v->setScale(9.0f, true);  // ... which is then the same
  v->setStep(0, true);
  EXPECT_EQ(rec.clicks(), QStringList({ZKBookViewScaleChangedNotification}));
  EXPECT_FLOAT_EQ(v->scale(), 2.0f);
}

// The centre is given in unscaled page units. At scale 1 the view's middle (500, 400) minus the
// offset (-700, -400) is (1200, 800); at scale 2 that point lies at (2400, 1600), which fixes the
// new offset.
TEST(BookViewGeometry, ZoomKeepsTheVisibleCentre) {
  auto v = bookview::view(1000, 800, ZKBookPageLayoutSingle);
  v->setPageLayers(layers({page(0, 2000, 1600)}), false);
  v->setOffset({-700, -400});
  v->layoutSublayersAnimated(false);
  EXPECT_EQ(v->visibleLayerCenterPoint(), Point(1200, 800));
  v->setScale(2.0f, false);
  EXPECT_EQ(v->offset(), Point(500 - 2400, 400 - 1600));
  EXPECT_EQ(v->visibleLayerCenterPoint(), Point(1200, 800));
  // Zooming out until the page fits puts it back in the middle.
  v->setScale(0.4f, false);
  EXPECT_EQ(v->offset(), Point(0, 0));
  // The wider tolerance is needed because 0.4f is not exactly 0.4: over 2000 pixels the error is
  // about 1e-5, more than the default 1e-6.
  EXPECT_TRUE(bookview::rectNear(v->pageLayerRectAtIndex(0), Rect(100, 80, 800, 640), 1e-3));
}

// The odd view size makes the centred offset a fraction, (1001 - 2000) / 2 = -499.5, so the
// rounding direction shows. Bouncing limits x to 1001 - 2000 = -999 up to 0 and y to 801 - 1600 =
// -799 up to 0; an offset inside these limits stays.
TEST(BookViewGeometry, CentringAndBounce) {
  auto v = bookview::view(1001, 801, ZKBookPageLayoutSingle);
  v->setPageLayers(layers({page(0, 2000, 1600)}), false);
  v->updateOffsetAnimated(false);
  EXPECT_EQ(v->offset(), Point(-500, -400));  // floor of -499.5 and -399.5
  struct Case {
    Point from, to;
  } cases[] = {{{50, 30}, {0, 0}}, {{-5000, -5000}, {-999, -799}}, {{-300, -200}, {-300, -200}}};
  for (const Case& c : cases) {
    v->setOffset(c.from);
    v->bounceAnimated(false);
    EXPECT_EQ(v->offset(), c.to) << c.from.x;
  }
  // A page smaller than the view has no offset to keep.
  v->setScale(0.1f);
  v->setOffset({-30, 12});
  v->bounceAnimated(false);
  EXPECT_EQ(v->offset(), Point(0, 0));
}

TEST(BookViewGeometry, TurnedLayoutsSwapTheSides) {
  for (ZKBookPageLayout layout : {ZKBookPageLayoutClockwise, ZKBookPageLayoutCounterClockwise}) {
    auto v = bookview::view(2000, 1200, layout);
    v->setPageLayers(layers({page(0, 1000, 1500)}), false);
    EXPECT_EQ(v->pageLayerRectAtIndex(0), Rect(250, 100, 1500, 1000));
    EXPECT_EQ(v->pageLayerDegrees(), layout == ZKBookPageLayoutClockwise ? 90u : 270u);
    EXPECT_EQ(v->pageLayerAtIndex(0)->frame(), Rect(250, 100, 1500, 1000));
    // The turn shows in the frame while the bounds keep the unturned size, so code working in
    // image pixels must use the bounds.
    EXPECT_EQ(v->pageLayerAtIndex(0)->bounds().size, Size(1000, 1500));
  }
  // A layout is a plain number, so an unknown one such as 7 can be set. It has to yield no pages,
  // empty rectangles and an identity transform.
  auto bad = bookview::view(2000, 1200, 7);
  bad->setPageLayers(layers({page(0, 1000, 1500)}), false);
  EXPECT_EQ(bad->numberOfPages(), 0u);
  EXPECT_EQ(bad->pageLayerRectAtIndex(0), Rect());
  EXPECT_EQ(bad->allPagesLayerSize(), Size());
  EXPECT_TRUE(bad->pageLayerTransform().isIdentity());
  EXPECT_EQ(bad->imagePointFromViewPoint({10, 10}, bad->pageLayerAtIndex(0)), Point());
}

TEST(BookViewGeometry, ImagePointsRoundTripInEveryLayout) {
  for (ZKBookPageLayout layout = 0; layout <= ZKBookPageLayoutDouble; ++layout) {
    auto v = bookview::view(900, 700, layout);
    v->setPageLayers(layers({page(0, 600, 800), page(1, 600, 800)}), false);
    v->setScale(0.75f);
    v->setOffset({-40, -30});
    v->layoutSublayersAnimated(false);
    const ZKBookPageLayer* p = v->pageLayerAtIndex(0);
    // Two opposite corners and an inner point with unequal coordinates, so swapped or mirrored
    // axes cannot pass unnoticed.
    for (Point q : {Point(0, 0), Point(600, 800), Point(123, 456)}) {
      const Point back = v->imagePointFromViewPoint(v->viewPointFromImagePoint(q, p), p);
      EXPECT_NEAR(back.x, q.x, 1e-9) << layout;
      EXPECT_NEAR(back.y, q.y, 1e-9) << layout;
    }
    // The image's bottom-left pixel corner, unrotated, lies where the turn
    // puts it: bottom left, top left (clockwise) or bottom right.
    const Rect f = p->frame();
    const Point origin = v->viewPointFromImagePoint({0, 0}, p);
    const Point expected = layout == ZKBookPageLayoutClockwise          ? Point(f.minX(), f.maxY())
                           : layout == ZKBookPageLayoutCounterClockwise ? Point(f.maxX(), f.minY())
                                                                        : f.origin;
    // An exact comparison works because 0.75 has an exact binary form: 600 x 800 becomes exactly
    // 450 x 600.
    EXPECT_EQ(origin, expected) << layout;
  }
}

TEST(BookViewGeometry, CopyCarriesPagesScaleAndTabs) {
  auto a = bookview::view(1200, 900, ZKBookPageLayoutClockwise);
  a->setPageLayers(layers({page(3, 1000, 1500)}), false);
  a->setScale(0.5f);
  a->setBookmarkMarkerLayer(ZKBookBookmarkMarkerLayer::layerWithIndex(3));
  auto tab = ZKBookMarkerLayer::layerWithIndex(1);
  a->addMarker(tab);
  a->layoutSublayersAnimated(false);
  // The target starts with another layout and scale, so the values found after the copy must come
  // from the source.
  auto b = bookview::view(1200, 900, ZKBookPageLayoutSingle);
  b->setPageFit(ZKBookPageFitNone);
  b->copyPropertiesWithView(*a);
  EXPECT_EQ(b->pageLayout(), ZKBookPageLayoutClockwise);
  EXPECT_FLOAT_EQ(b->scale(), 0.5f);
  ASSERT_NE(b->pageLayerAtIndex(0), nullptr);
  // Layers are duplicated, not shared: the pointers differ while index and frame agree. The same
  // holds for the tab below.
  EXPECT_NE(b->pageLayerAtIndex(0), a->pageLayerAtIndex(0));
  EXPECT_EQ(b->pageLayerAtIndex(0)->index(), 3u);
  EXPECT_EQ(b->pageLayerAtIndex(0)->frame(), a->pageLayerAtIndex(0)->frame());
  ASSERT_EQ(b->numberOfMarkers(), 1u);
  EXPECT_NE(b->markerAtIndex(0), tab.get());
  ASSERT_NE(b->bookmarkMarkerLayer(), nullptr);
  EXPECT_EQ(b->bookmarkMarkerLayer()->index(), 3u);
}

TEST(BookViewGeometry, SlotsAndRemoval) {
  auto v = bookview::view(1200, 900, ZKBookPageLayoutDouble);
  // The test holds its own references, so both layers survive removeAllLayers and can be inspected
  // afterwards.
  auto p0 = page(4, 100, 100), p1 = page(5, 100, 100);
  v->setPageLayers(layers({p0, p1}), false);
  // This lookup goes by the page's own number, while pageLayerAtIndex takes a slot, 0 or 1.
  EXPECT_EQ(v->pageLayerWithIndex(5), p1.get());
  EXPECT_EQ(v->pageLayerWithIndex(6), nullptr);
  EXPECT_EQ(v->pageLayerAtIndex(2), nullptr);
  v->setPageLayer(page(9, 10, 10), 2);  // ignored
  v->swapLayers();
  EXPECT_EQ(v->pageLayerAtIndex(0), p1.get());
  v->removeAllLayers();
  EXPECT_EQ(v->pageLayerAtIndex(0), nullptr);
  EXPECT_EQ(p0->superlayer(), nullptr);
  EXPECT_EQ(p0->layoutManager(), nullptr);  // outlives the view without pointing at it
}

}  // namespace
