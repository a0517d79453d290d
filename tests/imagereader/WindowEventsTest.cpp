// Window-level events of the reader: the slider's thumbnails, the overview,
// brightness and what closing stops and ends.

#include <gtest/gtest.h>

#include "app/ZKSettingsWindowController.h"
#include "foundation/ZKButton.h"
#include "foundation/ZKPreferences.h"
#include "imagereader/ZKBookPageThumbnailWindowController.h"
#include "imagereader/ZKBookView.h"
#include "imagereader/ZKBookWindowController.h"
#include "imagereader/ZKImageReaderDefaults.h"
#include "imagereader/ZKPageThumbnailBar.h"
#include "imagereader/ZKPageWindowController.h"
#include "imagereader/support/ReaderFixtures.h"
#include "imagereader/support/ReaderTestWaits.h"
#include "platform/core/UserDefaults.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/Popover.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"

using readertest::bookSpec;
using readertest::makeReaderBook;
using readertest::openReader;
using readertest::ReaderEnvironment;

namespace {

// Pads the number with zeros to sixteen digits, so bookID(10) ends in 0000000000000010 and is
// twenty characters long. The tests use different numbers, so no two of them share a stored book
// or its preferences.
QString bookID(int n) { return QStringLiteral("EVNT%1").arg(n, 16, 10, QLatin1Char('0')); }

// Stands in for the mouse. The slider itself is passed as the sender, so the notification belongs
// to this reader and not to another open one. A test sets the slider's index before it posts a
// change, since the name carries no index.
void postFromSlider(ZKBookWindowController* wc, const QString& name) {
  platform::NotificationCenter::defaultCenter().postNotificationName(name, wc->pageSlider());
}

// The slider and the strip have separate coordinates, so the knob's rectangle is converted into
// the bar's before its centre is taken. A converted knob at x 100 and 20 wide gives 110. The strip
// is not checked for null: call this between the start and the end of a drag.
double knobCentreInBar(ZKBookWindowController* wc) {
  ZKPageThumbnailBar* bar = wc->thumbnailWindowController()->bar();
  const platform::Rect knob = bar->convertRectFromView(wc->pageSlider()->knobRect(), wc->pageSlider());
  return knob.origin.x + knob.size.width * 0.5;
}

}  // namespace

TEST(WindowEvents, DraggingTheKnobTurnsPagesUnderAFollowingStrip) {
  ReaderEnvironment env;
  ZKImageReaderRegisterDefaults();
  auto book = makeReaderBook(bookID(1), bookSpec(10, u"R", {4}));
  // Written before the reader opens, so that it starts with one page at a time and the indexes
  // expected below stand for single pages.
  ZKNBookManager::sharedManager()->writeBookPreferences(QVariantMap{{"pageLayout", qint64(ZKBookPageLayoutSingle)}},
                                                       book->bookID());
  ZKBookWindowController* wc = openReader(env, book);
  ASSERT_TRUE(wc);
  wc->showWindow();
  wc->setIndex(0);

  postFromSlider(wc, ZKBookPageSliderWillStartPhaseKnobNotification);
  ASSERT_TRUE(wc->thumbnailWindowController());
  ZKPageThumbnailBar* bar = wc->thumbnailWindowController()->bar();
  postFromSlider(wc, ZKBookPageSliderWillStartPhaseKnobNotification);  // one strip per drag
  // The same address shows that the second start kept the strip and did not build a new one.
  EXPECT_EQ(wc->thumbnailWindowController()->bar(), bar);

  // Neither 2 nor 7 is the hidden page 4, so the reader must land exactly where the knob points.
  // Its own index is checked at once, while the strip is given time to follow.
  for (quint64 to : {2u, 7u}) {
    wc->pageSlider()->setIndex(to);
    postFromSlider(wc, ZKBookPageSliderDidChangeIndexNotification);
    EXPECT_EQ(wc->index(), to);
    EXPECT_TRUE(readertest::runUntil([&] { return bar->index() == to; }));
    EXPECT_DOUBLE_EQ(bar->position(), knobCentreInBar(wc));
  }
  // A hidden page: the reader and the slider go to the page chosen instead.
  wc->pageSlider()->setIndex(4);
  postFromSlider(wc, ZKBookPageSliderDidChangeIndexNotification);
  // Page 4 is the one hidden in the book's spec. The reader takes 5, although it comes down from
  // 7, and writes that back to the slider so that the two agree.
  EXPECT_EQ(wc->index(), 5u);
  EXPECT_EQ(wc->pageSlider()->index(), 5u);

  postFromSlider(wc, ZKBookPageSliderWillEndPhaseKnobNotification);
  EXPECT_FALSE(wc->thumbnailWindowController());

  // With the strip switched off a drag only turns pages.
  platform::UserDefaults::standardUserDefaults().setBool(false, ZKViewerThumbnailbarVisibleKey);
  // The setting was changed while the reader was open, so it has to be looked up when a drag
  // starts.
  postFromSlider(wc, ZKBookPageSliderWillStartPhaseKnobNotification);
  EXPECT_FALSE(wc->thumbnailWindowController());
  // Taken out again because the defaults are shared by the tests of one process.
  platform::UserDefaults::standardUserDefaults().removeObjectForKey(ZKViewerThumbnailbarVisibleKey);
}

TEST(WindowEvents, OverviewAndBrightness) {
  ReaderEnvironment env;
  auto a = makeReaderBook(bookID(10), bookSpec(4));
  auto b = makeReaderBook(bookID(11), bookSpec(4));
  ZKBookWindowController* first = openReader(env, a);
  ZKBookWindowController* second = openReader(env, b);
  ASSERT_TRUE(first && second);
  first->showWindow();
  // With the window as large as the visible screen there is no spare room around it, which makes
  // the bounds checks below meaningful.
  first->window()->setFrame(platform::Screen::mainScreenVisibleFrame());
  first->exposeButtonSelected();
  ASSERT_TRUE(first->exposePopover());
  EXPECT_TRUE(first->exposePopover()->isShown());
  // Under the toolbar's button, and wholly on the screen even for a window
  // that fills it.
  platform::View* button = first->exposeButton();
  ASSERT_TRUE(button);
  // The popover's anchor is kept in screen coordinates, so the button's bounds are converted
  // before comparing.
  EXPECT_EQ(first->exposePopover()->positioningRect(), button->convertRectToScreen(button->bounds()));
  const platform::Rect screen = platform::Screen::mainScreenVisibleFrame();
  const platform::Rect shown = first->exposePopover()->frame();
  EXPECT_GE(shown.minY(), screen.minY());
  EXPECT_LE(shown.maxY(), screen.maxY());
  EXPECT_GE(shown.minX(), screen.minX());
  EXPECT_LE(shown.maxX(), screen.maxX());
  // The y axis points up: lying under the button means that the popover's top edge is below the
  // button's bottom edge.
  EXPECT_LT(shown.maxY(), button->convertRectToScreen(button->bounds()).minY());
  // Called directly, as the overview would on a click. The popover must be gone afterwards, and
  // the second window, which this test never showed itself, must be visible.
  first->didSelectWindowController(nullptr, second);
  EXPECT_FALSE(first->exposePopover());
  EXPECT_TRUE(second->window()->isVisible());

  auto& defaults = platform::UserDefaults::standardUserDefaults();
  // Stored before the notification is posted, because the notification carries no value and the
  // readers have to look it up.
  defaults.setFloat(0.25f, QStringLiteral("brightness value"));
  platform::NotificationCenter::defaultCenter().postNotificationName(
      ZKSettingsWindowControllerDidChangeViewerBrightnessValueNotification, nullptr);
  for (ZKBookWindowController* wc : {first, second}) {
    ASSERT_TRUE(wc->bookView()->brightnessLayer());
    // The layer's alpha is one minus the brightness: 0.25 gives 0.75. Both readers must follow the
    // one notification, the covered one too.
    EXPECT_NEAR(wc->bookView()->brightnessLayer()->backgroundColor().alpha, 0.75, 1e-6);
  }
  defaults.removeObjectForKey(QStringLiteral("brightness value"));
}

TEST(WindowEvents, ClosingStopsTheTimerEndsSheetsAndStampsTheLastAccess) {
  ReaderEnvironment env;
  auto book = makeReaderBook(bookID(20), bookSpec(6));
  // Emptied before opening, so a value found at the end was written during this test.
  book->setLastAccess(QString());
  ZKBookWindowController* wc = openReader(env, book);
  ASSERT_TRUE(wc);
  wc->showWindow();
  wc->setIndex(1);
  wc->toggleAuto();
  wc->typePage();
  ASSERT_TRUE(wc->pageSheet());
  // Typed but never confirmed. Display number 4 would be index 3, so an index still at 1 after
  // closing shows that the entry was dropped.
  wc->pageSheet()->field()->setStringValue(QStringLiteral("4"));

  wc->prepareToClose();
  EXPECT_FALSE(wc->autoTimer());
  EXPECT_FALSE(wc->pageSheet());  // ended with 0: nothing moved
  EXPECT_EQ(wc->index(), 1u);
  wc->prepareToClose();  // again: nothing left to do

  wc->close();
  // The document goes away in the run loop, not inside close(). The local shared pointer keeps the
  // book alive, so its address stays good for the lookup and its last access can be read
  // afterwards.
  readertest::runUntil([&] { return !env.controller.documentForBook(book.get()); });
  EXPECT_FALSE(book->lastAccess().isEmpty());
}

TEST(WindowEvents, ThePageSheetGoesToTheTypedDisplayNumber) {
  ReaderEnvironment env;
  auto book = makeReaderBook(bookID(30), bookSpec(6));
  ZKBookWindowController* wc = openReader(env, book);
  ASSERT_TRUE(wc);
  wc->showWindow();
  wc->setIndex(1);
  wc->typePage();
  ASSERT_TRUE(wc->pageSheet());
  EXPECT_EQ(wc->pageSheet()->page(), 2u);  // display numbers are index + 1 in this book
  EXPECT_EQ(wc->pageSheet()->numberOfPages(), 6u);
  wc->pageSheet()->field()->setStringValue(QStringLiteral("5"));
  wc->pageSheet()->okButtonSelected();
  // The sheet ends in the run loop, so the index is read after it has gone: typed number 5 is
  // index 4.
  EXPECT_TRUE(readertest::runUntil([&] { return !wc->pageSheet(); }));
  EXPECT_EQ(wc->index(), 4u);
}

TEST(WindowEvents, ChoosingTheNextBookInThePaneClosesTheReader) {
  ReaderEnvironment env;
  auto book = makeReaderBook(bookID(40), bookSpec(4));
  ZKBookWindowController* wc = openReader(env, book);
  ASSERT_TRUE(wc);
  wc->showWindow();
  ASSERT_TRUE(wc->window()->isVisible());
  // The pane's callback is called without a pane. The reader has to close by itself, which shows
  // when the controller has no document left for the book.
  wc->utilitiesViewControllerDidSelectNextBook(nullptr);
  EXPECT_TRUE(readertest::runUntil([&] { return !env.controller.documentForBook(book.get()); }));
}

TEST(WindowEvents, NewReaderWindowsCascadeOnTheScreenUnderTheirBooksTitles) {
  ReaderEnvironment env;
  const platform::Rect visible = platform::Screen::mainScreenVisibleFrame();
  // Plain pointers that own nothing: readers[0] must not be used once its document has closed. The
  // books are held by shared pointers, so books[0] can still be looked up then.
  std::vector<ZKBookWindowController*> readers;
  std::vector<std::shared_ptr<ZKNBook>> books;
  for (int n = 0; n < 3; ++n) {
    auto book = makeReaderBook(bookID(50 + n), bookSpec(4));
    book->setBookName(QStringLiteral("ハルコの本 %1").arg(n));
    // One book has a writer, so both forms of the title are covered.
    if (n == 1) book->setWriterName(QStringLiteral("作者"));
    ZKBookWindowController* wc = openReader(env, book);
    ASSERT_TRUE(wc);
    wc->showWindow();
    readers.push_back(wc);
    books.push_back(book);
  }
  const double step = platform::Window::kCascadeStep;
  for (int n = 0; n < 3; ++n) {
    // Each window lies one step further right and one step lower than the one before. The third
    // has its left edge at minX + 2 * step and its top at maxY - 2 * step, as y grows upwards.
    const platform::Rect f = readers[size_t(n)]->window()->frame();
    EXPECT_EQ(f.minX(), visible.minX() + n * step) << n;
    EXPECT_EQ(f.maxY(), visible.maxY() - n * step) << n;
    EXPECT_GE(f.minY(), visible.minY()) << n;
    EXPECT_LE(f.maxX(), visible.maxX()) << n;
  }
  // The book's name (and writer), then the zoom of the fitted page.
  EXPECT_TRUE(readers[0]->window()->title().startsWith(QStringLiteral("ハルコの本 0 - ")));
  EXPECT_TRUE(readers[1]->window()->title().startsWith(QStringLiteral("ハルコの本 1 / 作者 - ")));
  EXPECT_TRUE(readers[1]->window()->title().endsWith(u'%'));
  // What the desktop shows in the title bar is the title itself.
  EXPECT_NE(readers[2]->window()->titleVisibility(), platform::WindowTitleVisibility::Hidden);

  // A closed window's place is taken again by the next one.
  readers[0]->close();
  // Waited for before the next book opens, so the first window is really gone when the new one
  // picks its place.
  ASSERT_TRUE(readertest::runUntil([&] { return !env.controller.documentForBook(books[0].get()); }));
  auto again = makeReaderBook(bookID(60), bookSpec(4));
  ZKBookWindowController* next = openReader(env, again);
  ASSERT_TRUE(next);
  // The other two windows still stand one and two steps in, so the free place is the first one.
  // The frame is read without showWindow: the place is already set when the reader opens.
  EXPECT_EQ(next->window()->frame().origin.x, visible.minX());
}
