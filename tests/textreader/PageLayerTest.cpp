/*
 * Checks where a page layer puts its ribbon, read-end mark, selections and markers, and which
 * selection a point hits. The renderer measures from the top in pixels and the layer from the
 * bottom in points, so rectangles are halved by the HalfScale delegate and then turned over
 * against the layer's height.
 */
#include <gtest/gtest.h>

#include "platform/graphics/BitmapContext.h"
#include "textreader/ZKLiteralBookPageLayer.h"
#include "textreader/ZKLiteralBookmarkLayer.h"
#include "textreader/ZKLiteralMarkerLayer.h"
#include "textreader/ZKLiteralReadEndLayer.h"
#include "textreader/ZKLiteralSelectLayer.h"

using platform::Point;
using platform::Rect;

namespace {

// Renderer pixels at twice the layer's scale, as on a 2x screen.
class HalfScale : public ZKLiteralBookPageLayerDelegate {
 public:
  Point convertLayerPointFromRendererPoint(ZKLiteralBookPageLayer*, Point p) override { return {p.x / 2, p.y / 2}; }
};

platform::Image imageOf(int w, int h) {
  platform::BitmapContext c(w, h);
  return c.makeImage();
}

// The delegate is held by pointer; the tests declare it before the page so that it outlives it.
std::shared_ptr<ZKLiteralBookPageLayer> page(double w, double h, HalfScale* d) {
  auto p = ZKLiteralBookPageLayer::initWithIndex(3);
  p->setFrame({0, 0, w, h});
  p->setPageLayerDelegate(d);
  return p;
}

TEST(PageLayer, PlacesRibbonAndReadEndMark) {
  HalfScale d;
  struct Case {
    double h;
    int imageW, imageH;
    bool spreadLeft;
    Rect ribbon, mark;
  };
  // The ribbon is a third of the page's height: 300 of 900, at y 600. On a left page it moves to x
  // 750 - 300 = 450. The mark is a sixth, 150, and stays at the right. At height 1500 a 20x10
  // image gives a ribbon of 1000x500, but a mark of 500x250 is cut to 180 each way.
  const Case cases[] = {
      {900, 10, 10, false, {0, 600, 300, 300}, {600, 750, 150, 150}},
      {900, 10, 10, true, {450, 600, 300, 300}, {600, 750, 150, 150}},
      {600, 10, 10, false, {0, 400, 200, 200}, {650, 500, 100, 100}},
      // Both sides capped by themselves.
      {1500, 20, 10, false, {0, 1000, 1000, 500}, {570, 1320, 180, 180}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.h);
    auto p = page(750, c.h, &d);
    p->setSpreadLeft(c.spreadLeft);
    auto ribbon = std::make_shared<ZKLiteralBookmarkLayer>();
    ribbon->setContents(imageOf(c.imageW, c.imageH));
    p->addBookmarkLayer(ribbon, false);
    auto mark = std::make_shared<ZKLiteralReadEndLayer>();
    mark->setContents(imageOf(c.imageW, c.imageH));
    p->addReadEndLayer(mark, false);
    EXPECT_EQ(p->bookmarkLayer()->frame(), c.ribbon);
    EXPECT_EQ(p->readEndLayer()->frame(), c.mark);
  }
}

TEST(PageLayer, OneRibbonAtATime) {
  HalfScale d;
  auto p = page(100, 90, &d);
  // With no ribbon present, removal must simply do nothing.
  p->removeBookmarkLayerAnimated(false);
  EXPECT_FALSE(p->hasBookmarkLayer());
  auto first = std::make_shared<ZKLiteralBookmarkLayer>();
  auto second = std::make_shared<ZKLiteralBookmarkLayer>();
  EXPECT_EQ(first->imageSize(), platform::Size());
  p->addBookmarkLayer(first, false);
  // Even when animated, the new ribbon replaces the old one at once, so a single sublayer is left.
  p->addBookmarkLayer(second, true);
  ASSERT_EQ(p->sublayers().size(), 1u);
  EXPECT_EQ(p->bookmarkLayer(), second.get());
  p->removeBookmarkLayerAnimated(false);
  EXPECT_TRUE(p->sublayers().empty());
  EXPECT_EQ(p->index(), 3);
}

TEST(PageLayer, SelectionsConvertFromRendererPixels) {
  HalfScale d;
  auto p = page(300, 400, &d);
  // A rectangle at the renderer page's top ends at the layer's top edge.
  p->setSelection({{20, 0, 40, 10}, {100, 200, 20, 20}});
  auto sel = p->selectLayers();
  ASSERT_TRUE(sel);
  ASSERT_EQ(sel->size(), 2u);
  // Inserted at the back in array order, so the last one is first.
  EXPECT_EQ((*sel)[1]->frame(), Rect(10, 395, 20, 5));
  EXPECT_EQ((*sel)[0]->frame(), Rect(50, 290, 10, 10));
  // The layer keeps its rectangle in renderer pixels, which lets it be placed anew when the page's
  // height changes.
  EXPECT_EQ((*sel)[0]->selectRect(), Rect(100, 200, 20, 20));
  // A new size places them again.
  p->setFrame({0, 0, 300, 800});
  p->layoutSublayers();
  EXPECT_EQ(p->selectLayers()->back()->frame(), Rect(10, 795, 20, 5));
  p->setSelection({});
  // Clearing leaves no value at all, not an empty list.
  EXPECT_FALSE(p->selectLayers().has_value());
}

TEST(PageLayer, MarkersTakeTheirColourAndOnlyTheFramesGiven) {
  HalfScale d;
  auto p = page(300, 400, &d);
  XDMarkerInfo a;
  a.Color = qint64(0x7F00FF00);
  a.RectCount = 2;
  a.Frames = {{0, 0, 20, 20}, {0, 40, 20, 20}};
  XDMarkerInfo none;
  none.RectCount = 0;
  none.Frames = {{0, 0, 20, 20}};
  XDMarkerInfo overstated;  // claims more rectangles than it carries
  // Reading as many frames as RectCount says would run past the single one held.
  overstated.RectCount = 1000;
  overstated.Frames = {{60, 60, 20, 20}};
  p->setMarkers({a, none, overstated});
  const auto markers = p->markerLayers();
  ASSERT_TRUE(markers);
  // A marker without rectangles still gets its layer, so the list matches the markers one for one.
  ASSERT_EQ(markers->size(), 3u);
  EXPECT_EQ(markers->back()->backgroundColor(), platform::Color::fromARGB32(0x7F00FF00));
  p->setMarkers({});
  EXPECT_FALSE(p->markerLayers().has_value());
}

TEST(PageLayer, HitTestsAreHalfOpenAndPreferTheLastInserted) {
  HalfScale d;
  auto p = page(300, 400, &d);
  // Layer frames (10, 380, 20, 20) and (20, 370, 20, 20): they overlap.
  p->setSelection({{20, 0, 40, 40}, {40, 20, 40, 40}});
  const auto sel = *p->selectLayers();
  // The lower left corner belongs to the rectangle.
  EXPECT_EQ(p->hitTestSelectWithPoint({10, 380}), sel[1].get());
  EXPECT_EQ(p->hitTestSelectWithPoint({15, 395}), sel[1].get());
  // Both frames hold this point; the one inserted later wins, which is first in the list.
  EXPECT_EQ(p->hitTestSelectWithPoint({25, 385}), sel[0].get());
  // The second frame spans x 20 to 40, and its right edge is already outside.
  EXPECT_EQ(p->hitTestSelectWithPoint({40, 385}), nullptr);
  EXPECT_EQ(p->hitTestMarkerWithPoint({25, 385}), nullptr);
}

}  // namespace
