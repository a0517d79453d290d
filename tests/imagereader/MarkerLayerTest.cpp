/*
 * Draws marker tabs, bookmark tabs, page layers and the navigation strip off screen and checks
 * their pixels, copies and ordering. A helper builds a tab from a marker, forces it to draw and
 * hands back its picture; a second helper lines such pictures up in one strip that is compared
 * with a stored golden image. Single pixels are checked beside the golden images, so a failure
 * also names the feature that changed. The copy tests pin down which properties travel to a copy
 * and which start afresh, and that a copy function given a layer of another kind returns nothing.
 */
#include <gtest/gtest.h>

#include <QPainter>
#include <numbers>

#include "Golden.h"
#include "imagereader/ZKBookBookmarkLayer.h"
#include "imagereader/ZKBookBookmarkMarkerLayer.h"
#include "imagereader/ZKBookMarkerLayer.h"
#include "imagereader/ZKBookNavigationLayer.h"
#include "imagereader/ZKBookPageLayer.h"

namespace {

constexpr quint64 kGrey = 0, kRed = 2;

// The tab's own picture, drawn as the layer draws it.
QImage drawTab(quint64 colour, bool memo, double z, bool spreadLeft, quint64 degrees, int w, int h) {
  // The marker and the tab share index 1; what varies between pictures is the colour, the memo,
  // the position, the side, the angle and the size.
  auto marker = ZKBookMarker::markerWithIndex(1, colour);
  if (memo) marker->setComment(QStringLiteral("memo"));
  auto tab = ZKBookMarkerLayer::layerWithIndex(1);
  tab->setMarker(marker);
  tab->setZPosition(z);
  tab->setSpreadLeft(spreadLeft);
  tab->setPageDegrees(degrees);
  // The frame is set last, after everything that decides the look. Going from an empty layer to w
  // by h changes the bounds, and that alone must mark the tab for redrawing.
  tab->setFrame({0, 0, double(w), double(h)});
  EXPECT_TRUE(tab->needsDisplay());  // bounds changes redraw the tab
  tab->displayIfNeeded();
  // ARGB32 is not premultiplied, so qRed gives the colour itself and qAlpha the opacity. In a
  // premultiplied format a translucent pixel's red would come out scaled down by its alpha.
  return tab->contents().qimage().convertToFormat(QImage::Format_ARGB32);
}

// Places the pictures left to right with a gap of 2 after each, the last included: two tabs of 30
// x 12 give an image 64 wide and 12 high. The order and the gaps are part of the golden image, so
// changing either means new golden files.
QImage row(const std::vector<QImage>& tabs) {
  int w = 0, h = 0;
  // The comma joins two updates in one loop body: the widths add up, the height keeps the tallest.
  for (const QImage& t : tabs) w += t.width() + 2, h = std::max(h, t.height());
  QImage out(w, h, QImage::Format_ARGB32);
  // A new QImage holds uninitialised memory; without the fill the gaps would differ from run to
  // run and the golden comparison with them.
  out.fill(Qt::transparent);
  QPainter p(&out);
  int x = 0;
  for (const QImage& t : tabs) {
    p.drawImage(x, 0, t);
    x += t.width() + 2;
  }
  return out;
}

TEST(MarkerLayer, PlainTabsOutlineOnlyLightColours) {
  const QImage grey = drawTab(kGrey, false, 0.2, false, 0, 30, 12);
  const QImage red = drawTab(kRed, false, 0.2, false, 0, 30, 12);
  // Edge pixels: the grey outline, the red fill (alpha 0xEE).
  EXPECT_EQ(qRed(grey.pixel(0, 6)), 0x99);
  EXPECT_EQ(qRed(grey.pixel(5, 6)), 0xC0);
  EXPECT_EQ(qAlpha(grey.pixel(5, 6)), 0xEE);
  // The edge pixel equals the inner one, so red has no outline, while grey goes from 0x99 at the
  // edge to 0xC0 inside.
  EXPECT_EQ(red.pixel(0, 6), red.pixel(5, 6));
  // A memo folds only the tab of a shown page (zPosition 1).
  EXPECT_EQ(drawTab(kRed, true, 0.4, false, 0, 30, 12), red);
  const QImage folded = drawTab(kRed, true, 1.0, false, 0, 30, 12);
  EXPECT_EQ(qAlpha(folded.pixel(1, 1)), 0);               // the corner is folded away
  EXPECT_EQ(folded.pixel(4, 4), qRgb(0xFF, 0x26, 0x00));  // the fold is the strong red
  // On a left page the fold moves to the other corner: in a tab 30 wide, x = 28 mirrors x = 1. The
  // now unfolded left corner keeps the fill's alpha.
  const QImage foldedLeft = drawTab(kRed, true, 1.0, true, 0, 30, 12);
  EXPECT_EQ(qAlpha(foldedLeft.pixel(28, 1)), 0);
  EXPECT_EQ(qAlpha(foldedLeft.pixel(1, 1)), 0xEE);
  EXPECT_TRUE(golden::matches(row({grey, red, drawTab(kGrey, true, 1.0, false, 0, 30, 12),
                                   drawTab(kGrey, true, 1.0, true, 0, 30, 12), folded, foldedLeft}),
                              "tabs_flat"));
}

TEST(MarkerLayer, TurnedFoldsUseHalfTheWidthAndNoOutline) {
  std::vector<QImage> tabs;
  // The loops nest as angle, side, colour, which gives eight tabs. The first is grey, at 90
  // degrees and not on the left; red follows each grey, and the second four are at 270 degrees.
  for (quint64 degrees : {90, 270})
    for (bool left : {false, true})
      for (quint64 colour : {kGrey, kRed}) tabs.push_back(drawTab(colour, true, 1.0, left, degrees, 12, 30));
  // Grey at 90 degrees: no outline, the fold square is 6 x 6 at the top.
  EXPECT_EQ(qRed(tabs[0].pixel(0, 20)), 0xC0);
  EXPECT_EQ(qAlpha(tabs[0].pixel(1, 1)), 0);
  // Half of the width 12 is 6, so y = 7 lies just below the fold square and has the normal fill
  // again.
  EXPECT_EQ(qAlpha(tabs[0].pixel(1, 7)), 0xEE);
  EXPECT_TRUE(golden::matches(row(tabs), "tabs_turned"));
  // Other angles draw no folded tab.
  EXPECT_EQ(qAlpha(drawTab(kRed, true, 1.0, false, 45, 12, 30).pixel(6, 15)), 0);
}

TEST(MarkerLayer, CopiesAndOrder) {
  auto tab = ZKBookMarkerLayer::layerWithIndex(4);
  EXPECT_EQ(tab->tooltipTag(), platform::NotFound);
  tab->setTooltipTag(12);
  tab->setMarker(ZKBookMarker::markerWithIndex(4, 1));
  tab->setZPosition(1.0);
  auto copy = ZKBookMarkerLayer::layerWithMarkerLayer(tab.get());
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->index(), 4u);
  EXPECT_EQ(copy->tooltipTag(), 12);
  EXPECT_EQ(copy->marker(), tab->marker());
  // The z position is not carried over, though index, tooltip tag and marker are. The next check
  // relies on that: 1.0 against 0.0 in reverse order puts the higher tab first, hence Ascending.
  EXPECT_EQ(copy->zPosition(), 0.0);
  EXPECT_EQ(tab->reverseZCompare(*copy), platform::ComparisonResult::Ascending);
  // Comparing by index ignores the differing z positions; both tabs have index 4.
  EXPECT_EQ(copy->indexCompare(*tab), platform::ComparisonResult::Same);
  // A plain layer is not a marker tab, so there is nothing to copy and the result is empty, just
  // as for a null pointer.
  EXPECT_FALSE(ZKBookMarkerLayer::layerWithMarkerLayer(platform::Layer::layer().get()));
  EXPECT_FALSE(ZKBookMarkerLayer::layerWithMarkerLayer(nullptr));

  auto bookmarkTab = ZKBookBookmarkMarkerLayer::layerWithIndex(9);
  EXPECT_EQ(bookmarkTab->backgroundColor(), platform::Color::rgb(0.6, 0.4, 0.2));
  // A colour other than the default is set first, so that the copy can't pass merely by being a
  // fresh tab.
  bookmarkTab->setBackgroundColor(platform::Color::rgb(0, 0, 1));
  bookmarkTab->setFrame({1, 2, 3, 4});
  auto bookmarkCopy = ZKBookBookmarkMarkerLayer::layerWithBookmarkMarkerLayer(bookmarkTab.get());
  ASSERT_TRUE(bookmarkCopy);
  EXPECT_EQ(bookmarkCopy->index(), 9u);
  EXPECT_EQ(bookmarkCopy->backgroundColor(), platform::Color::rgb(0, 0, 1));
  // The frame stays empty in the copy although the source had one; whoever uses the copy has to
  // place it.
  EXPECT_EQ(bookmarkCopy->frame(), platform::Rect());
  EXPECT_FALSE(ZKBookBookmarkMarkerLayer::layerWithBookmarkMarkerLayer(tab.get()));
  EXPECT_FALSE(ZKBookBookmarkMarkerLayer::layerWithBookmarkMarkerLayer(nullptr));
}

TEST(PageLayers, SizesAndCopies) {
  auto empty = ZKBookPageLayer::layerWithIndex(3);
  // A layer with neither picture nor frame reports 0 x 0.
  EXPECT_EQ(empty->pageSize(), platform::Size(0, 0));
  QImage image(30, 50, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::green);
  auto page = ZKBookPageLayer::layerWithIndex(3);
  page->setContents(platform::Image(image));
  page->setJumps({QVariantMap{{"number", 5}}});
  // A quarter turn swaps the sides: the frame of 50 x 30 is the outline of a page that is 30 x 50
  // before turning. The page size must be the unturned one.
  page->setTransform(platform::makeRotationTransform(std::numbers::pi / 2, 0, 0, -1));
  page->setFrame({10, 20, 50, 30});
  EXPECT_EQ(page->pageSize(), platform::Size(30, 50));
  auto copy = ZKBookPageLayer::layerWithPageLayer(page.get());
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->index(), 3u);
  // Unlike a tab or a ribbon, a page copy keeps its frame. It has to keep the transform as well,
  // or the same frame would describe an unturned page of 50 x 30.
  EXPECT_EQ(copy->frame(), platform::Rect(10, 20, 50, 30));
  EXPECT_EQ(copy->transform(), page->transform());
  EXPECT_EQ(copy->jumps(), page->jumps());
  EXPECT_TRUE(copy->isOpaque());
  EXPECT_FALSE(ZKBookPageLayer::layerWithPageLayer(platform::Layer::layer().get()));

  auto ribbon = ZKBookBookmarkLayer::layerWithIndex(6);
  ribbon->setContents(platform::Image(image));
  ribbon->setTransform(page->transform());
  ribbon->setFrame({10, 20, 50, 30});
  auto ribbonCopy = ZKBookBookmarkLayer::layerWithBookmarkLayer(ribbon.get());
  ASSERT_TRUE(ribbonCopy);
  EXPECT_EQ(ribbonCopy->index(), 6u);
  EXPECT_EQ(ribbonCopy->transform(), ribbon->transform());
  EXPECT_EQ(ribbonCopy->contents().size(), platform::Size(30, 50));
  EXPECT_EQ(ribbonCopy->bounds().size, platform::Size(0, 0));  // the next layout places it
  EXPECT_EQ(ribbon->indexCompare(*ZKBookBookmarkLayer::layerWithIndex(7)),
            platform::ComparisonResult::Ascending);
  // A page layer is refused here even though it also has an index, a picture and a transform.
  EXPECT_FALSE(ZKBookBookmarkLayer::layerWithBookmarkLayer(page.get()));
}

TEST(PageLayers, StripRedrawsOnlyWhenResized) {
  auto strip = ZKBookNavigationLayer::layer();
  // Setting the frame is enough to get a picture; no display call is needed before the contents
  // are read.
  strip->setFrame({0, 0, 24, 120});
  EXPECT_EQ(strip->contents().size(), platform::Size(24, 120));
  EXPECT_EQ(strip->contentsGravity(), platform::ContentsGravity::Center);
  // Qt changes an image's cache key when its pixels are altered, so an equal key after the move
  // shows that the picture was kept and not drawn again with the same result.
  const qint64 vertical = strip->contents().qimage().cacheKey();
  strip->setFrame({300, 40, 24, 120});
  EXPECT_EQ(strip->contents().qimage().cacheKey(), vertical);
  strip->setFrame({300, 40, 120, 24});
  EXPECT_EQ(strip->contents().size(), platform::Size(120, 24));
  // Grey behind white text.
  const QImage picture = strip->contents().qimage().convertToFormat(QImage::Format_ARGB32);
  EXPECT_EQ(picture.pixel(1, 1), qRgb(0x80, 0x80, 0x80));
  // Where the glyphs fall depends on the font, so the whole strip is searched for one nearly white
  // pixel. The background's red of 0x80 is far below the 0xF0 limit and can't satisfy it.
  bool white = false;
  for (int x = 0; x < 120; ++x)
    for (int y = 0; y < 24; ++y) white = white || qRed(picture.pixel(x, y)) > 0xF0;
  EXPECT_TRUE(white);
}

}  // namespace
