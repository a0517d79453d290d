/*
 * Builds a reader window and a shelf window by hand and leaves them on the screen for a set time.
 * The strip is attached to the reader window and lined up with the slider's knob, and the overview
 * opens in a popover on the shelf. Both windows have controllers, so the overview can list them,
 * and the reader's fake controller also supplies a book with a cover. The run loop is turned
 * between the steps so that the windows get drawn.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "imagereader/ZKBookPageSlider.h"
#include "imagereader/ZKBookPageThumbnailWindowController.h"
#include "imagereader/ZKExposeViewController.h"
#include "imagereader/ZKPageThumbnailBar.h"
#include "imagereader/support/FakeReaderWindowController.h"
#include "imagereader/support/ReaderTestWaits.h"
#include "imagereader/support/ThumbnailFixtures.h"
#include "platform/graphics/Color.h"
#include "platform/ui/Popover.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowController.h"

using platform::Rect;

namespace {

// Not a check: puts a reader window with its slider and thumbnail strip and
// a second window with the overview in its popover on the screen, for a
// look under a virtual display:
//   screenshot out.png 8 zk_imagereader_tests --gtest_also_run_disabled_tests
//   --gtest_filter='*OnScreen*'
TEST(WindowOverviewOnScreenTest, DISABLED_ShowsTheStripAndTheOverview) {
  // Twenty pages, the same number that the slider is given below, so index 8 and bookmark 12 are
  // both in range.
  std::vector<readertest::PageSpec> pages(20);
  const readertest::LibraryBook lb =
      readertest::LibraryBook::make(QStringLiteral("ONSCREEN-00000000001"), pages);
  ASSERT_TRUE(lb.file);
  QImage cover(60, 80, QImage::Format_RGBA8888);
  cover.fill(QColor(200, 120, 40));
  lb.book->setThumbnailImage(platform::Image(cover).pngData());
  auto generator = lb.generator();

  readertest::FakeReaderWindowController reader(lb.book);
  reader.setWindow(
      std::make_unique<platform::Window>(Rect{60, 60, 900, 620}, platform::WindowStyleMask::Titled));
  platform::Window* w = reader.window();
  w->setTitle(QStringLiteral("reader"));
  // The layer has to be asked for before its colour can be set.
  w->contentView()->setWantsLayer(true);
  w->contentView()->layer()->setBackgroundColor(platform::Color::white(0.35));
  auto slider = std::make_unique<ZKBookPageSlider>(Rect{120, 10, 660, 20});
  ZKBookPageSlider* s = w->contentView()->addSubview(std::move(slider));
  s->setNumberOfPages(20);
  s->setNumberOfImages(20);
  s->setBookmarkIndex(12);
  s->setIndex(8);
  w->orderFront();

  ZKBookPageThumbnailWindowController strip;
  strip.showInWindow(w, 40 + 288, generator, false);
  // The strip takes the knob's centre in window coordinates, which is what converting to a null
  // view gives. Only x matters here.
  strip.bar()->setIndex(8, s->convertPointToView({s->knobRect().midX(), 0}, nullptr).x);

  platform::WindowController shelf;
  shelf.setWindow(
      std::make_unique<platform::Window>(Rect{1000, 80, 560, 400}, platform::WindowStyleMask::Titled));
  shelf.window()->setTitle(QStringLiteral("shelf"));
  shelf.window()->contentView()->setWantsLayer(true);
  shelf.window()->contentView()->layer()->setBackgroundColor(platform::Color::rgb(0.25, 0.45, 0.7));
  shelf.window()->orderFront();
  // Lets both windows appear before the overview takes their pictures.
  readertest::spinPast(500);

  auto overview = std::make_shared<ZKExposeViewController>();
  platform::Popover popover;
  popover.setContentSize({800, 600});
  popover.setContentViewController(overview);
  popover.showRelativeToRect({260, 380, 40, 20}, shelf.window()->contentView(), platform::RectEdge::MaxY);

  const char* seconds = std::getenv("ZK_ONSCREEN_SECONDS");
  // The time is in milliseconds: 20000 without the variable, 3000 for "3". Text that is no number
  // counts as 0 and ends the show at once.
  readertest::spinPast(1000 * (seconds ? std::atoi(seconds) : 20));
  popover.close();
}

}  // namespace
