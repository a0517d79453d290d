// The loupe view and window, and the reader's loupe following the mouse.

#include <gtest/gtest.h>

#include "foundation/ZKButton.h"
#include "foundation/ZKDrawingHelpers.h"
#include "foundation/ZKPreferences.h"
#include "imagereader/ZKBookPageLayer.h"
#include "imagereader/ZKBookView.h"
#include "imagereader/ZKBookWindowController.h"
#include "imagereader/ZKLoupeView.h"
#include "imagereader/ZKLoupeWindowController.h"
#include "imagereader/support/ReaderFixtures.h"
#include "imagereader/support/ReaderTestWaits.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/ui/Event.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Window.h"

using readertest::ReaderEnvironment;
using readertest::Recorder;

namespace {

// Gives a picture of one solid colour. The loupe tests look at size, position and whether the same
// image arrives, so the content does not matter.
platform::Image picture(int w, int h) {
  platform::BitmapContext context(w, h);
  context.setFillColor(platform::Color::redColor());
  context.fillRect({0, 0, double(w), double(h)});
  return context.makeImage();
}

// A mouse move over the book view at one of its points, as the window sends it.
void moveMouse(ZKBookView* view, platform::Point p) {
  // Converting to a null view gives window coordinates, which is the space a window puts in the
  // events it sends. Passing `p` directly would only be right for a view at the window's origin.
  view->mouseMoved(
      platform::Event::mouseEvent(platform::EventType::MouseMoved, view->convertPointToView(p, nullptr)));
}

// A six-page book open on page 2 in the single layout, laid out.
ZKBookWindowController* openOnPage2(ReaderEnvironment& env, const QString& id) {
  // Returns null when the book or its reader could not be made, so callers assert on the result
  // before using it. The layout preference and the page are set before the reader opens, and the
  // final unanimated layout puts the page layers in place so that a test can read their frames at
  // once.
  auto book = readertest::makeReaderBook(id, readertest::bookSpec(6));
  if (!book) return nullptr;
  ZKNBookManager::sharedManager()->writeBookPreferences(QVariantMap{{"pageLayout", qint64(0)}}, id);
  book->setPage("2");
  ZKBookWindowController* wc = readertest::openReader(env, book);
  if (wc) wc->bookView()->layoutSublayersAnimated(false);
  return wc;
}

// Puts the loupe size preference back when the test ends, also when a failed ASSERT returns early.
// The old value is read at construction, so a test has to declare this before its first
// setLoupeSize.
struct LoupeSizePreference {
  qint64 saved = ZKPreferences::sharedPreferences().loupeSize();
  ~LoupeSizePreference() { ZKPreferences::sharedPreferences().setLoupeSize(saved); }
};

}  // namespace

// The view is 198 points on a side, so its centre is (99, 99), and that is where the chosen
// picture point must appear. At scale 2 the 300 by 400 picture becomes 600 by 800, and a quarter
// turn either way swaps the sides. For 45 degrees the upright 600 by 800 is expected; the bounding
// box of a tilted picture would be about 990 each way.
TEST(LoupeView, ThePicturePointLandsAtTheCentreInEveryRotation) {
  ZKLoupeView view({1, 1, 198, 198});
  const platform::Image image = picture(300, 400);
  struct Case {
    quint64 degrees;
    platform::Point point;
    platform::Size frameSize;
  } cases[] = {{0, {150, 200}, {600, 800}},
               {0, {10, 390}, {600, 800}},
               {90, {40, 300}, {800, 600}},
               {270, {40, 300}, {800, 600}},
               {45, {40, 300}, {600, 800}}};
  for (const Case& c : cases) {
    view.updateWithImage(image, c.point, c.degrees);
    platform::Layer* layer = view.imageLayer();
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->frame().size, c.frameSize) << c.degrees;
    // The picture point, in the layer's own points at scale 2, seen from the view.
    const platform::Point seen = view.layer()->convertPointFromLayer({c.point.x * 2, c.point.y * 2}, layer);
    EXPECT_NEAR(seen.x, 99, 1e-6) << c.degrees;
    EXPECT_NEAR(seen.y, 99, 1e-6) << c.degrees;
  }
  EXPECT_EQ(view.imageLayer()->contents().qimage(), image.qimage());
}

// The scale starts at 2, and 10 units of scroll add 0.5. Another 100 units would go far past the
// upper limit, so the scale stops at 3, and the large negative scroll stops at 0.1.
TEST(LoupeView, ScrollingStaysWithinItsLimitsAndTellsOnlyChanges) {
  ZKLoupeView view({0, 0, 100, 100});
  Recorder posted({ZKLoupeViewScaleChangedNotification}, &view);
  auto scroll = [&](double dy) { view.scrollWheel(platform::Event::scrollEvent({50, 50}, 0, dy)); };
  scroll(10);
  EXPECT_FLOAT_EQ(view.scale(), 2.5f);
  scroll(100);
  EXPECT_FLOAT_EQ(view.scale(), 3.0f);
  scroll(5);  // at the limit: no change, no notice
  // The two notices are for 2.5 and 3.0. The later drop to 0.1 adds the third, and the scroll
  // after it adds none because the scale is already at the bottom.
  EXPECT_EQ(posted.posted.size(), 2u);
  scroll(-1000);
  EXPECT_FLOAT_EQ(view.scale(), 0.1f);
  scroll(-1);
  EXPECT_EQ(posted.posted.size(), 3u);
}

TEST(LoupeView, ItsMenuChoosesASizeOnceAndAsksToCloseLater) {
  LoupeSizePreference keep;
  ZKPreferences::sharedPreferences().setLoupeSize(0);
  ZKLoupeView view({0, 0, 100, 100});
  Recorder posted({ZKLoupeViewSizeChangedNotification, ZKLoupeViewCloseRequestedNotification}, &view);
  // The menu is held for the whole test because `medium` below is a bare pointer to one of its
  // items.
  const auto menu = view.loupeMenu();
  ASSERT_EQ(menu->numberOfItems(), 5);
  platform::MenuItem* medium = menu->itemAtIndex(1).get();
  EXPECT_EQ(medium->tag(), 1);
  medium->performAction();
  EXPECT_EQ(ZKPreferences::sharedPreferences().loupeSize(), 1);
  medium->performAction();  // already stored
  EXPECT_EQ(posted.posted, QStringList{ZKLoupeViewSizeChangedNotification});

  menu->itemAtIndex(4)->performAction();
  EXPECT_EQ(posted.posted.size(), 1u);  // not inside the menu's action
  // The close notice needs a turn of the event loop. The delay belongs to the menu item:
  // requestCloseLoupe, called directly in the reader test below, has closed the loupe by the time
  // it returns.
  ASSERT_TRUE(readertest::runUntil([&] { return posted.posted.size() == 2; }));
  EXPECT_EQ(posted.posted.back(), ZKLoupeViewCloseRequestedNotification);
}

TEST(LoupeWindow, TheViewSitsOnePointInside) {
  ZKLoupeWindowController loupe(200);
  EXPECT_EQ(loupe.window()->frame().size, (platform::Size{200, 200}));
  // One point is left free on each side, so a window of 200 holds a view of 200 - 2 = 198.
  EXPECT_EQ(loupe.loupeView()->frame(), (platform::Rect{1, 1, 198, 198}));
  EXPECT_FALSE(loupe.window()->isVisible());
}

TEST(ReaderLoupe, SizesComeFromThePreference) {
  LoupeSizePreference keep;
  // Code 3 stands for a stored value outside the known sizes, which falls back to 512, the same as
  // code 0.
  for (auto [code, side] : {std::pair{0, 512}, std::pair{1, 256}, std::pair{2, 128}, std::pair{3, 512}}) {
    ZKPreferences::sharedPreferences().setLoupeSize(code);
    EXPECT_EQ(ZKBookWindowController::loupeSizeFromPreferences(), quint64(side)) << code;
  }
}

TEST(ReaderLoupe, FollowsTheMouseOverThePagesAndClosesOnRequest) {
  LoupeSizePreference keep;
  ZKPreferences::sharedPreferences().setLoupeSize(2);
  ReaderEnvironment env;
  ZKBookWindowController* wc = openOnPage2(env, "LOUPEFOLLOW000000001");
  ASSERT_TRUE(wc);
  ZKBookView* view = wc->bookView();
  const platform::Point centre = ZKRectCenter(view->pageLayerAtIndex(0)->frame());

  wc->toggleLoupe();
  ASSERT_TRUE(wc->isLoupe());
  // While the loupe is on, the book view is told to ignore mouse presses.
  EXPECT_TRUE(view->ignoreMouseDown());
  moveMouse(view, centre);
  ZKLoupeWindowController* loupe = wc->loupeWindowController();
  ASSERT_TRUE(loupe);
  // Size code 2 gives a window 128 points wide, centred on the pointer. The page centre therefore
  // has to go from view to window to screen coordinates before it can be compared with the
  // window's frame.
  const platform::Rect frame = loupe->window()->frame();
  EXPECT_EQ(frame.size, (platform::Size{128, 128}));
  const platform::Point screen =
      wc->window()->convertPointToScreen(view->convertPointToView(centre, nullptr));
  EXPECT_DOUBLE_EQ(frame.midX(), screen.x);
  EXPECT_DOUBLE_EQ(frame.midY(), screen.y);
  EXPECT_EQ(loupe->loupeView()->imageLayer()->contents().qimage(),
            view->pageLayerAtIndex(0)->contents().qimage());

  // Moves over the loupe window, which sits under the pointer, move it on.
  platform::Window* lw = loupe->window();
  // The event is in the loupe window's own coordinates, where the centre is (64, 64). A pointer at
  // (74, 64) is 10 points right of it, so the window moves right by 10 and keeps its height on the
  // screen.
  lw->sendEvent(platform::Event::mouseEvent(platform::EventType::MouseMoved, {74, 64}));
  EXPECT_DOUBLE_EQ(lw->frame().midX(), screen.x + 10);
  EXPECT_DOUBLE_EQ(lw->frame().midY(), screen.y);

  // A scroll in the loupe redraws it at the new magnification.
  const double before = loupe->loupeView()->imageLayer()->frame().size.width;
  // Twenty units take the scale from 2 to 3, hence the factor of 1.5. Comparing with the width
  // before keeps the check independent of the page's pixel size.
  loupe->loupeView()->scrollWheel(platform::Event::scrollEvent({10, 10}, 0, 20));
  EXPECT_NEAR(loupe->loupeView()->imageLayer()->frame().size.width, before * 1.5, 1e-6);

  // Off the pages the window goes but the loupe stays on.
  moveMouse(view, {1, 1});
  // The reader has let go of the loupe window here, so `loupe` and `lw` must not be used from this
  // point on. The next move over the page makes a window again, which is fetched anew from the
  // controller.
  EXPECT_FALSE(wc->loupeWindowController());
  EXPECT_TRUE(wc->isLoupe());
  moveMouse(view, centre);
  ASSERT_TRUE(wc->loupeWindowController());

  wc->loupeWindowController()->loupeView()->requestCloseLoupe();
  // Unlike leaving the pages, a close request ends the loupe mode itself and also clears the
  // toolbar button's selected state.
  EXPECT_FALSE(wc->isLoupe());
  EXPECT_FALSE(wc->loupeWindowController());
  ASSERT_TRUE(wc->zoomButton());
  EXPECT_FALSE(wc->zoomButton()->isSelected());
}

TEST(ReaderLoupe, ChoosingASizeReopensALoupeThatIsOn) {
  LoupeSizePreference keep;
  ZKPreferences::sharedPreferences().setLoupeSize(0);
  ReaderEnvironment env;
  ZKBookWindowController* wc = openOnPage2(env, "LOUPESIZES0000000001");
  ASSERT_TRUE(wc);
  ZKBookView* view = wc->bookView();
  const platform::Point centre = ZKRectCenter(view->pageLayerAtIndex(0)->frame());

  platform::MenuItem small("small", platform::Selector("selectLoupeSize:"));
  small.setTag(2);
  // The size is stored even though no loupe is shown, which is why the one opened below is 128
  // wide and not the 512 that code 0 gave.
  wc->selectLoupeSize(&small);  // off: stays off
  EXPECT_FALSE(wc->isLoupe());
  EXPECT_FALSE(wc->loupeWindowController());

  moveMouse(view, centre);  // the view remembers the pointer
  wc->toggleLoupe();
  ASSERT_TRUE(wc->loupeWindowController());
  EXPECT_EQ(wc->loupeWindowController()->window()->frame().size.width, 128);
  platform::MenuItem large("large", platform::Selector("selectLoupeSize:"));
  large.setTag(0);
  wc->selectLoupeSize(&large);
  EXPECT_TRUE(wc->isLoupe());
  ASSERT_TRUE(wc->loupeWindowController());
  EXPECT_EQ(wc->loupeWindowController()->window()->frame().size.width, 512);

  // A size chosen in the loupe itself keeps the loupe's centre.
  const platform::Rect was = wc->loupeWindowController()->window()->frame();
  // Item 1 stores size code 1, and the open loupe changes from 512 to 256 before performAction
  // returns.
  wc->loupeWindowController()->loupeView()->loupeMenu()->itemAtIndex(1)->performAction();
  const platform::Rect now = wc->loupeWindowController()->window()->frame();
  EXPECT_EQ(now.size, (platform::Size{256, 256}));
  EXPECT_DOUBLE_EQ(now.midX(), was.midX());
  EXPECT_DOUBLE_EQ(now.midY(), was.midY());
}

TEST(ReaderLoupe, ShowsThePointUnderThePointerInTurnedLayouts) {
  LoupeSizePreference keep;
  ZKPreferences::sharedPreferences().setLoupeSize(2);
  ReaderEnvironment env;
  ZKBookWindowController* wc = openOnPage2(env, "LOUPETURNED000000001");
  ASSERT_TRUE(wc);
  ZKBookView* view = wc->bookView();
  wc->toggleLoupe();
  // Each toggle moves to another layout until the wanted one is reached, so a layout listed here
  // must be one that toggling arrives at, or the inner loop would not end.
  for (ZKBookPageLayout layout :
       {ZKBookPageLayoutSingle, ZKBookPageLayoutClockwise, ZKBookPageLayoutCounterClockwise}) {
    while (view->pageLayout() != layout) wc->togglePageLayout();
    view->layoutSublayersAnimated(false);
    const ZKBookPageLayer* page = view->pageLayerAtIndex(0);
    ASSERT_TRUE(page);
    // A point a quarter into the page: the loupe centres the same picture point.
    const platform::Rect f = page->frame();
    // A quarter along one axis and a third along the other keeps the point off centre and the two
    // fractions different, so swapped or mirrored axes would miss the loupe's centre.
    const platform::Point p{f.minX() + f.width() / 4, f.minY() + f.height() / 3};
    moveMouse(view, p);
    ZKLoupeWindowController* loupe = wc->loupeWindowController();
    ASSERT_TRUE(loupe) << layout;
    ZKLoupeView* lv = loupe->loupeView();
    // The book view turns the pointer into a picture point, and multiplying by the loupe's scale
    // gives the same point in its image layer. Converted back to the loupe view, it must be the
    // middle of the bounds.
    const platform::Point image = view->imagePointFromViewPoint(p, page);
    const double s = lv->scale();
    const platform::Point seen =
        lv->layer()->convertPointFromLayer({image.x * s, image.y * s}, lv->imageLayer());
    EXPECT_NEAR(seen.x, lv->bounds().width() / 2, 1e-6) << layout;
    EXPECT_NEAR(seen.y, lv->bounds().height() / 2, 1e-6) << layout;
    // This relies on the fixture's pages being taller than wide: only a page turned on its side
    // then has a frame wider than it is high.
    const bool turned = layout != ZKBookPageLayoutSingle;
    EXPECT_EQ(lv->imageLayer()->frame().size.width > lv->imageLayer()->frame().size.height, turned) << layout;
  }
}
