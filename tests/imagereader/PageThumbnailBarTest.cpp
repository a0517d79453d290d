/*
 * Drives the thumbnail strip with a real 20-page book and a real generator, and compares which
 * pages get items and where they stand. Choosing a page lays out that page and its neighbours, and
 * items without a picture ask the generator for one; the rendered picture comes back by
 * notification. While the generator's queue is busy, a new page choice is held back and only the
 * last one is applied. Tests that need a change to take effect at once therefore call drain()
 * first, or reloadItems() after it.
 */
#include <gtest/gtest.h>

#include <QImage>

#include "imagereader/ZKBookPageThumbnailWindowController.h"
#include "imagereader/ZKNPageThumbnailGenerator.h"
#include "imagereader/ZKPageThumbnailBar.h"
#include "imagereader/ZKPageThumbnailBarItem.h"
#include "imagereader/support/ReaderTestWaits.h"
#include "imagereader/support/ThumbnailFixtures.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Text.h"
#include "platform/ui/Window.h"

using platform::Rect;
using readertest::LibraryBook;
using readertest::PageSpec;

namespace {

QString bookID(int n) {
  return QStringLiteral("THUMBBAR-%1").arg(n, 11, 10, QLatin1Char('0'));
}

// 20 pages of 600 x 800 (thumbnails 216 x 288, neighbours 162 x 216); page
// 8 has no display number, page 9 the number 0.
std::vector<PageSpec> twentyPages() {
  std::vector<PageSpec> pages(20);
  pages[9].displayNumber = 0;
  return pages;
}

// Keyed by page index, so a comparison does not depend on the order of the items and fails on a
// missing page as well as on an extra one.
std::map<quint64, Rect> frames(const ZKPageThumbnailBar& bar) {
  std::map<quint64, Rect> out;
  for (ZKPageThumbnailBarItem* item : bar.visibleItems()) out[item->index()] = item->frame();
  return out;
}

class PageThumbnailBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The counter is static because the test framework builds a new fixture object for each test;
    // a plain member would hand out the same book ID again.
    book = LibraryBook::make(bookID(++counter), twentyPages());
    ASSERT_TRUE(book.file);
    generator = book.generator();
    bar = std::make_unique<ZKPageThumbnailBar>(Rect{0, 0, 480, 288});
    bar->setGenerator(generator);
  }
  // Lets the worker finish what the strip queued.
  void drain() {
    ASSERT_TRUE(
        readertest::runUntil([&] { return !generator->isPageThumbnailRendering() && !generator->thread(); }));
  }

  static inline int counter = 0;
  LibraryBook book;
  std::shared_ptr<ZKNPageThumbnailGenerator> generator;
  std::unique_ptr<ZKPageThumbnailBar> bar;
};

TEST_F(PageThumbnailBarTest, LaysOutThePageAndItsNeighboursInReadingOrder) {
  EXPECT_EQ(bar->size(), (platform::Size{216, 288}));
  EXPECT_EQ(bar->anotherSize(), (platform::Size{162, 216}));
  EXPECT_EQ(bar->count(), 20u);
  EXPECT_EQ(bar->index(), ZKPageThumbnailBar::NoIndex);

  bar->setLeftStitch(true);
  bar->setIndex(5, 240);
  // Only what fits in 480 points: the page at 132..348 and one neighbour each side.
  EXPECT_EQ(frames(*bar), (std::map<quint64, Rect>{
                              {4, {-30, 36, 162, 216}}, {5, {132, 0, 216, 288}}, {6, {348, 36, 162, 216}}}));
  // Without this the next setIndex would find the queue busy and be put off, and the frames
  // compared below would still be the old ones.
  drain();

  bar->setLeftStitch(false);
  bar->setIndex(6, 240);
  // Right-bound: page 5 just right of page 6, page 7 just left of it.
  EXPECT_EQ(frames(*bar), (std::map<quint64, Rect>{
                              {5, {348, 36, 162, 216}}, {6, {132, 0, 216, 288}}, {7, {-30, 36, 162, 216}}}));
  drain();

  // At the last page nothing follows; page 18 would start right of the strip.
  bar->setIndex(19, 400);
  // The page covers 400 - 108 = 292 to 508, which is already past the strip's right edge at 480.
  EXPECT_EQ(frames(*bar), (std::map<quint64, Rect>{{19, {292, 0, 216, 288}}}));
}

TEST_F(PageThumbnailBarTest, TheSameIndexChangesNothing) {
  bar->setIndex(5, 240);
  const auto before = frames(*bar);
  // Only the index is compared, so a new position for the page already shown is ignored as well.
  bar->setIndex(5, 300);
  EXPECT_EQ(bar->position(), 240);
  EXPECT_EQ(frames(*bar), before);
  EXPECT_FALSE(bar->hasPendingIndexChange());
}

TEST_F(PageThumbnailBarTest, ChangesWhileTheQueueIsBusyApplyAfterTheLast) {
  bar->setIndex(5, 240);  // queues pictures for pages 4 to 6
  ASSERT_TRUE(generator->isPageThumbnailRendering());
  bar->setIndex(6, 250);
  QElapsedTimer clock;
  clock.start();
  // Replaces the waiting change to page 6. The clock was started just before this call, so the
  // time measured below covers the deferral counted from the last change.
  bar->setIndex(8, 260);
  EXPECT_EQ(bar->index(), 5u);
  EXPECT_TRUE(bar->hasPendingIndexChange());
  ASSERT_TRUE(readertest::runUntil([&] { return bar->index() != 5; }));
  EXPECT_GE(clock.elapsed(), 90);  // not before the deferral after the last change
  EXPECT_EQ(bar->index(), 8u);
  EXPECT_EQ(bar->position(), 260);
  EXPECT_FALSE(bar->hasPendingIndexChange());
  // The position given with the last change is applied together with its index: 260 - 108 = 152.
  EXPECT_EQ(frames(*bar).at(8), (Rect{152, 0, 216, 288}));

  // A change back to the page shown drops one still waiting.
  drain();
  bar->setIndex(10, 240);  // queue busy again
  bar->setIndex(11, 240);
  ASSERT_TRUE(bar->hasPendingIndexChange());
  bar->setIndex(10, 240);
  EXPECT_FALSE(bar->hasPendingIndexChange());
  readertest::spinPast(300);
  EXPECT_EQ(bar->index(), 10u);
}

TEST_F(PageThumbnailBarTest, ItemsScrolledOutAreCancelled) {
  bar->setIndex(5, 240);
  EXPECT_EQ(generator->renderingIndexQue(), (std::deque<quint64>{4, 5, 6}));
  // The queue is still busy, so this change would wait; reloadItems() carries it out at once.
  // Dropping the items of pages 4 to 6 must also take their requests out of the queue, or the
  // worker would render pages nobody sees.
  bar->setIndex(12);
  bar->reloadItems();
  EXPECT_EQ(generator->renderingIndexQue(), (std::deque<quint64>{11, 12, 13}));
  EXPECT_EQ(bar->visibleItemWithIndex(5), nullptr);
  ASSERT_NE(bar->visibleItemWithIndex(12), nullptr);
  EXPECT_EQ(bar->visibleItems().size(), 3u);
}

TEST_F(PageThumbnailBarTest, RenderedPicturesFillOnlyThisStripsItems) {
  bar->setIndex(5, 240);
  ZKPageThumbnailBarItem* item = bar->visibleItemWithIndex(5);
  ASSERT_NE(item, nullptr);
  EXPECT_TRUE(item->image().isNull());
  QImage red(8, 8, QImage::Format_RGBA8888);
  red.fill(Qt::red);
  const QByteArray redPNG = platform::Image(red).pngData();
  int other = 0;
  // The picture is valid and the index is that of a visible item; only the sender differs from the
  // strip's generator. The item must stay empty for that reason alone.
  platform::NotificationCenter::defaultCenter().postNotificationName(
      ZKNPageThumbnailImageRenderedNotification, &other,
      {{QStringLiteral("data"), redPNG}, {QStringLiteral("index"), QVariant::fromValue<quint64>(5)}});
  EXPECT_TRUE(item->image().isNull());
  ASSERT_TRUE(readertest::runUntil([&] { return !item->image().isNull(); }));
  EXPECT_EQ(item->image().pixelsWide(), 216);

  // Items made later take the cached picture at once.
  drain();
  // Moving to page 12 discards the item for page 5, so the item found after the return is a new
  // one and can have its picture only from the cache.
  bar->setIndex(12);
  bar->reloadItems();
  bar->setIndex(5);
  bar->reloadItems();
  ASSERT_NE(bar->visibleItemWithIndex(5), nullptr);
  EXPECT_FALSE(bar->visibleItemWithIndex(5)->image().isNull());
}

TEST_F(PageThumbnailBarTest, ItemsShowThePlaceholderAndTheBadge) {
  readertest::FixedMeasurer measurer;
  platform::ScopedTextMeasurer measuring(measurer);
  bar->setIndex(8, 240);
  ASSERT_NE(bar->visibleItemWithIndex(9), nullptr);
  // A page without a display number falls back to index + 1, while a number of 0 is kept and leads
  // to an item without a badge.
  EXPECT_EQ(bar->visibleItemWithIndex(8)->page(), 9);
  EXPECT_LE(bar->visibleItemWithIndex(9)->page(), 0);  // display number 0

  ZKPageThumbnailBarItem* badged = bar->visibleItemWithIndex(7);  // page 8, label "8": 6 x 12
  ZKPageThumbnailBarItem* plain = bar->visibleItemWithIndex(9);
  ASSERT_TRUE(badged && plain);
  // The badge is centred in the item: 66 + 30 / 2 = 81, half of 162.
  EXPECT_EQ(ZKPageThumbnailBarItem::badgeRect({6, 12}, 162), (Rect{66, 10, 30, 20}));
  ASSERT_FALSE(ZKPageThumbnailBarItem::placeholderImage().isNull());
  const QImage withBadge = badged->imageForBounds(1);
  const QImage without = plain->imageForBounds(1);
  ASSERT_EQ(withBadge.size(), QSize(162, 216));
  // y up 12 is Qt row 216 - 12 - 1; inside the badge, left of its label.
  const QPoint inBadge(68, 216 - 13);
  EXPECT_NEAR(qGray(withBadge.pixel(inBadge)), 128, 2);
  EXPECT_NEAR(qGray(without.pixel(inBadge)), 170, 2);  // the light grey ground
  // The logo, three quarters of the width, in the middle.
  EXPECT_LT(qGray(without.pixel(40, 108)), 160);
  EXPECT_NEAR(qGray(without.pixel(8, 8)), 170, 2);
  EXPECT_NEAR(qGray(without.pixel(0, 100)), 85, 2);  // the dark grey frame

  QImage red(4, 4, QImage::Format_RGBA8888);
  red.fill(Qt::red);
  plain->setImage(platform::Image(red));
  const QImage picture = plain->imageForBounds(1);
  // A tiny picture must fill the item and replace the placeholder, so the middle pixel has its
  // colour.
  EXPECT_EQ(picture.pixel(81, 108), qRgb(255, 0, 0));
}

TEST_F(PageThumbnailBarTest, TheWindowSitsOnTheReaderContentTop) {
  platform::Window parent(Rect{100, 100, 800, 600}, platform::WindowStyleMask::Titled);
  ZKBookPageThumbnailWindowController controller;
  platform::Window* strip = controller.window();
  EXPECT_EQ(strip->styleMask(), platform::WindowStyleMask::Borderless);
  EXPECT_EQ(controller.bar()->frame(), (Rect{0, 0, 480, 270}));
  controller.showInWindow(&parent, 560, generator, true);
  // The strip takes the parent's width and the thumbnail height, and its top edge meets the top of
  // the 560-high content: 372 + 288 = 660 = 100 + 560.
  EXPECT_EQ(strip->frame(), (Rect{100, 100 + 560 - 288, 800, 288}));
  EXPECT_EQ(strip->parentWindow(), &parent);
  EXPECT_EQ(controller.bar()->frame(), (Rect{0, 0, 800, 288}));
  EXPECT_EQ(controller.bar()->generator(), generator);
  EXPECT_TRUE(controller.bar()->leftStitch());
  EXPECT_EQ(controller.thumbnailGenerator(), generator);
  // The fixture's own strip has requested nothing, so the shared generator is idle and this change
  // applies immediately.
  controller.bar()->setIndex(3, 400);
  EXPECT_EQ(frames(*controller.bar()).at(3), (Rect{292, 0, 216, 288}));
  const QImage shot = strip->contentView()->imageForBounds(1);
  // Row 278 from the top is y 9, below the neighbours, which start at y 36, so the pixel shows
  // only the ground.
  EXPECT_EQ(qAlpha(shot.pixel(5, 278)), 0xE6);  // the translucent grey ground
  parent.removeChildWindow(strip);
  strip->close();
}

}  // namespace
