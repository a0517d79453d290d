/*
 * Draws whole book views into images and compares the colours of single pixels, so it covers what
 * frames alone can't show: which page is in which slot, which way a turned page faces and what
 * covers what. Pages and overlays are plain coloured pictures, and the sample points are chosen
 * inside areas worked out from the view and page sizes.
 */
#include <gtest/gtest.h>

#include "BookViewFixture.h"

using bookview::page;
using bookview::picture;

namespace {

// The colour at a view point (y up) of a render of the whole view.
QColor at(const QImage& image, double x, double y) {
  // Image rows count from the top, so y is turned over: in an image 700 high, y 640 is row 60. y
  // must be above 0, as 0 would give the row after the last.
  return image.pixelColor(int(x), int(image.height() - y));
}

// Allows for rounding where colours are blended; alpha is not compared.
bool near(const QColor& a, const QColor& b, int tolerance = 3) {
  return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
         std::abs(a.blue() - b.blue()) <= tolerance;
}

// The spread covers x 100 to 900 with its spine at 500, so x 700 and 300 fall in the middle of the
// two pages and x 50 falls beside them.
TEST(BookViewRender, SpreadSlotsFollowTheBinding) {
  for (bool left : {false, true}) {
    auto v = bookview::view(1000, 700, ZKBookPageLayoutDouble, left);
    v->setPageLayers({page(0, 400, 600, Qt::red), page(1, 400, 600, Qt::blue)}, false);
    const QImage image = v->imageForBounds();
    ASSERT_EQ(image.size(), QSize(1000, 700));
    // Right-bound: slot 0 is the right-hand page.
    EXPECT_EQ(at(image, 700, 350), left ? QColor(Qt::blue) : QColor(Qt::red)) << left;
    EXPECT_EQ(at(image, 300, 350), left ? QColor(Qt::red) : QColor(Qt::blue)) << left;
    EXPECT_EQ(at(image, 50, 350), QColor(0xCC, 0xCC, 0xCC));  // the view's grey
  }
}

TEST(BookViewRender, TurnedPagesCarryTheirCorner) {
  struct Case {
    ZKBookPageLayout layout;
    double x, y;  // where the image's top-left corner lands
  } cases[] = {
      {ZKBookPageLayoutSingle, 310, 640},            // 400 x 600 at (300, 50)
      {ZKBookPageLayoutClockwise, 790, 540},         // 600 x 400 at (200, 150): top right
      {ZKBookPageLayoutCounterClockwise, 210, 160},  // bottom left
  };
  for (const Case& c : cases) {
    auto v = bookview::view(1000, 700, c.layout);
    v->setPageLayers({page(0, 400, 600, Qt::white, Qt::black)}, false);
    const QImage image = v->imageForBounds();
    EXPECT_EQ(at(image, c.x, c.y), QColor(Qt::black)) << c.layout;
    // The opposite corner of the shown page is white.
    const platform::Rect r = v->pageLayerRectAtIndex(0);
    // Mirrors the sample point through the page's centre. For the upright page (310, 640) becomes
    // (690, 60), so a picture that was merely filled with black would fail here.
    EXPECT_EQ(at(image, r.minX() + r.maxX() - c.x, r.minY() + r.maxY() - c.y), QColor(Qt::white)) << c.layout;
  }
}

TEST(BookViewRender, OverlaysSitAtTheirRectanglesUnderTheVeil) {
  auto v = bookview::view(1000, 800, ZKBookPageLayoutSingle);
  v->setPageLayers({page(5, 800, 1200, Qt::white, Qt::white)}, false);
  v->setScale(0.5f);  // the page at (300, 100, 400, 600)
  auto ribbon = ZKBookBookmarkLayer::layerWithIndex(6);
  ribbon->setContents(picture(40, 80, Qt::green));
  v->setBookmarkLayer(ribbon);
  auto mark = ZKBookReadEndLayer::layerWithIndex(5);
  mark->setContents(picture(60, 30, Qt::magenta));
  v->setReadEndLayer(mark);
  v->setNavigationLayer(ZKBookNavigationLayer::layer());
  v->setBookmarkMarkerLayer(ZKBookBookmarkMarkerLayer::layerWithIndex(5));
  auto tab = ZKBookMarkerLayer::layerWithIndex(9);
  tab->setMarker(ZKBookMarker::markerWithIndex(9, 2));
  v->addMarker(tab);
  v->layoutSublayersAnimated(false);
  // Index 6 is not the shown page 5, so the ribbon takes the top right corner. It shows at half
  // its picture size and again at scale 0.5: 40 x 80 becomes 10 x 20.
  EXPECT_EQ(ribbon->frame(), platform::Rect(690, 680, 10, 20));
  EXPECT_EQ(mark->frame(), platform::Rect(300, 685, 30, 15));
  EXPECT_EQ(v->navigationLayer()->frame(), platform::Rect(700, 580, 24, 120));
  EXPECT_EQ(tab->frame(), platform::Rect(285, 670, 75, 30));

  QImage image = v->imageForBounds();
  EXPECT_EQ(at(image, 695, 690), QColor(Qt::green));
  EXPECT_EQ(at(image, 315, 692), QColor(Qt::magenta));
  EXPECT_EQ(at(image, 701, 583), QColor(0x80, 0x80, 0x80));      // the strip's grey
  EXPECT_TRUE(near(at(image, 330, 703), QColor(153, 102, 51)));  // the bookmark-marker tab
  const QColor shownTab = at(image, 292, 685);                   // the tab's visible part
  EXPECT_GT(shownTab.red(), shownTab.green() + 10);
  // Inside the tab's frame, which reaches to x 360, and clear of the read-end mark, which ends at
  // x 330. White here proves that the page covers the tab.
  EXPECT_EQ(at(image, 340, 680), QColor(Qt::white));  // the rest lies under the page
  EXPECT_EQ(at(image, 500, 400), QColor(Qt::white));

  v->setBrightness(0.6f);
  image = v->imageForBounds();
  EXPECT_TRUE(near(at(image, 500, 400), QColor(153, 153, 153)));
  // The veil dims the background and the overlays as well as the page: 255 becomes 153 and the
  // grey 204 becomes 122.
  EXPECT_TRUE(near(at(image, 50, 400), QColor(0xCC * 6 / 10, 0xCC * 6 / 10, 0xCC * 6 / 10)));
  EXPECT_TRUE(near(at(image, 695, 690), QColor(0, 153, 0)));
}

}  // namespace
