/*
 * Exercises windows by making them in the test process, driving them by direct calls, synthetic
 * events or Qt events, and checking frames, key and main state, notifications, sheets and modal
 * runs. Frames are in screen coordinates with y growing upward, while host widget geometry uses
 * Qt's y growing downward, so several expected values convert between the two. Tests on the
 * WindowOnScreen fixture run against a fixed screen size, which their numbers rely on. Results are
 * gathered by small recorders: a notification log, a delegate and a view that counts presses.
 * Application, the notification center and the user defaults are shared by the whole process, so a
 * test that changes the main menu, the alert presenter or a saved frame sets it back before it
 * ends.
 */
#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QMenuBar>
#include <QTimer>
#include <QWidget>

#include "platform/core/NotificationCenter.h"
#include "platform/core/UserDefaults.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowController.h"
#include "UiTestSupport.h"
#include "tests/support/EventLoopWaits.h"

using namespace platform;

namespace {

using zktest::spinUntil;

// Every window notification, in order, as "name@title".
struct NotificationLog {
  // Declared before token, so it exists before the observer can fire and is destroyed after the
  // observer member.
  QStringList lines;
  // The callback captures this, so a log has to stay where it was constructed: a copy would hold
  // an observer that still writes to the first one.
  NotificationObserver token = NotificationCenter::defaultCenter().addObserverForName(
      QString(), nullptr, [this](const Notification& n) {
        // Has to come before the cast below, since other notifications may carry an object that is
        // no Window.
        if (!n.name.startsWith(QLatin1String("Window"))) return;
        auto* w = static_cast<const Window*>(n.object);
        QString name = n.name;
        name.remove(QLatin1String("Notification"));
        name.remove(0, 6);  // "Window"
        // The title is read when the notification arrives, so a test must set titles before the
        // steps it wants to tell apart. WindowDidBecomeKeyNotification from a window titled "a"
        // becomes "DidBecomeKey@a".
        lines << name + u'@' + w->title();
      });
  // Empties the log as it returns it, so a later check sees just what was posted since the
  // previous take.
  QStringList take() {
    QStringList out = lines;
    lines.clear();
    return out;
  }
};

struct Delegate : WindowDelegate {
  // Three answers are possible: true closes, false refuses, and an empty value means the delegate
  // has no opinion.
  std::optional<bool> shouldClose;
  // Counts the questions whatever the answer, which lets a test tell a refused close from one that
  // was not put to the delegate.
  int asked = 0;
  // Holds the four callbacks overridden below. Others, such as resigning key, leave no trace here
  // and must be checked through NotificationLog.
  QStringList heard;
  std::optional<bool> windowShouldClose(Window*) override {
    ++asked;
    return shouldClose;
  }
  void windowWillClose(const Notification&) override { heard << "willClose"; }
  void windowDidBecomeKey(const Notification&) override { heard << "didBecomeKey"; }
  void windowDidResize(const Notification&) override { heard << "didResize"; }
  void windowDidEndLiveResize(const Notification&) override { heard << "didEndLiveResize"; }
};

// Shows whether input got through to a window's views. Presses are counted on mouse down and the
// base class is not called; mouse up is not counted.
class ClickView : public View {
public:
  using View::View;
  int presses = 0;
  void mouseDown(const Event&) override { ++presses; }
};

struct WindowOnScreen : ::testing::Test {
  // The visible area is 23 shorter than the screen and both start at y 0, so the missing strip is
  // at the top. Full screen is measured against 900, while centering and fitting use 877.
  void SetUp() override { Screen::setFrameOverride(Rect{0, 0, 1440, 900}, Rect{0, 0, 1440, 877}); }
  // The override is static state on Screen, so it has to go or later tests would run with this
  // screen size.
  void TearDown() override { Screen::resetOverrides(); }
};

}  // namespace

// --- sheets ------------------------------------------------------------------------

TEST(WindowSheets, CompletionRunsOnceEndedFromInsideOrOutside) {
  Window parent(Rect{100, 100, 600, 400});
  parent.setTitle("parent");
  // The origin given here does not survive beginSheet. The sheet is centered, x = 100 + (600 -
  // 300) / 2 = 250, with its top on the parent's top edge, y = 100 + 400 - 120 = 380.
  Window sheet(Rect{0, 0, 300, 120}, WindowStyleMask::Titled);
  std::vector<qint64> codes;
  parent.beginSheet(&sheet, [&](qint64 code) {
    // Runs after the sheet is off the parent.
    EXPECT_EQ(parent.attachedSheet(), nullptr);
    EXPECT_FALSE(sheet.isVisible());
    codes.push_back(code);
  });
  EXPECT_EQ(parent.attachedSheet(), &sheet);
  EXPECT_EQ(sheet.sheetParent(), &parent);
  EXPECT_TRUE(sheet.isSheet());
  EXPECT_TRUE(sheet.isVisible());
  EXPECT_TRUE(sheet.isKeyWindow());
  // Placed in the middle of the parent's top edge.
  EXPECT_EQ(sheet.frame(), (Rect{250, 380, 300, 120}));

  // Ended from inside (the sheet asks its parent), then again: once.
  sheet.sheetParent()->endSheet(&sheet, 1);
  // The first endSheet already used up the completion, so neither this call nor the null one adds
  // a code.
  parent.endSheet(&sheet, 0);
  parent.endSheet(nullptr, 0);
  EXPECT_EQ(codes, std::vector<qint64>{1});
  EXPECT_FALSE(sheet.isSheet());

  // From outside: the parent closes with the sheet still up.
  parent.beginSheet(&sheet, [&](qint64 code) { codes.push_back(code); });
  parent.orderFront();
  // Closing a parent counts as an abnormal end for its sheet: the completion still runs, with
  // ModalResponseAbort.
  parent.close();
  EXPECT_EQ(codes, (std::vector<qint64>{1, ModalResponseAbort}));
  EXPECT_EQ(parent.attachedSheet(), nullptr);

  // A window cannot be its own sheet; the caller still hears, later.
  int refused = 0;
  // The refusal is reported from the event loop and not from inside beginSheet, so the count is
  // still 0 when the call returns. The wait that follows also makes sure the callback has run
  // while refused, captured by reference, still exists.
  parent.beginSheet(&parent, [&](qint64 code) {
    EXPECT_EQ(code, ModalResponseAbort);
    ++refused;
  });
  EXPECT_EQ(refused, 0);
  ASSERT_TRUE(spinUntil([&] { return refused == 1; }));
}

TEST(WindowSheets, ParentTakesNoInputAndALaterSheetWaits) {
  Window parent(Rect{0, 0, 400, 300});
  // addSubview takes ownership and hands back the plain pointer, which stays usable as long as the
  // parent window keeps the view.
  auto* view = parent.contentView()->addSubview(std::make_unique<ClickView>(Rect{0, 0, 400, 300}));
  // Held by pointer so that its own completion can destroy it. endSheet therefore must not touch
  // the sheet once the completion has run.
  auto first = std::make_unique<Window>(Rect{0, 0, 200, 100});
  Window second(Rect{0, 0, 250, 80});
  QStringList order;
  parent.beginSheet(first.get(), [&](qint64 code) {
    order << QString("first %1").arg(code);
    first.reset();  // the completion may let the sheet go
  });
  // The parent already has a sheet, so this one is queued: sheets() counts both, attachedSheet()
  // is still the first, and the second stays hidden.
  parent.beginSheet(&second, [&](qint64 code) { order << QString("second %1").arg(code); });
  EXPECT_EQ(parent.attachedSheet(), first.get());
  EXPECT_EQ(parent.sheets().size(), 2u);
  EXPECT_FALSE(second.isVisible());

  // An attached sheet makes the parent drop mouse input before it reaches the view, even for
  // events sent straight to the parent.
  parent.sendEvent(Event::mouseEvent(EventType::LeftMouseDown, {10, 10}));
  parent.sendEvent(Event::mouseEvent(EventType::LeftMouseUp, {10, 10}));
  EXPECT_EQ(view->presses, 0);

  // One call does two things: it runs the first completion with 7, then brings up the queued
  // sheet, so the second is visible by the time this returns.
  parent.endSheet(first.get(), 7);
  EXPECT_EQ(order, QStringList{"first 7"});
  EXPECT_EQ(parent.attachedSheet(), &second);
  EXPECT_TRUE(second.isVisible());
  // With no code given the completion receives ModalResponseStop.
  parent.endSheet(&second);
  EXPECT_EQ(order, (QStringList{"first 7", QString("second %1").arg(ModalResponseStop)}));

  // With the queue empty the parent takes input again, so this is the first press to be counted.
  parent.sendEvent(Event::mouseEvent(EventType::LeftMouseDown, {10, 10}));
  EXPECT_EQ(view->presses, 1);
}

TEST(WindowSheets, DestroyingEitherEndDetachesWithoutRunningTheCompletion) {
  int runs = 0;
  Window parent(Rect{0, 0, 400, 300});
  {
    // The inner scope destroys the sheet while it is attached. The parent must forget the pointer,
    // and the completion is dropped rather than run with a made-up code.
    Window sheet(Rect{0, 0, 100, 50});
    parent.beginSheet(&sheet, [&](qint64) { ++runs; });
  }
  EXPECT_EQ(parent.attachedSheet(), nullptr);
  Window sheet(Rect{0, 0, 100, 50});
  {
    // The same from the other end: the parent goes first, and the surviving sheet must no longer
    // count as one, or it could not be begun on another window.
    Window other(Rect{0, 0, 300, 200});
    other.beginSheet(&sheet, [&](qint64) { ++runs; });
  }
  EXPECT_FALSE(sheet.isSheet());
  EXPECT_EQ(runs, 0);
  // The sheet can be begun again elsewhere.
  parent.beginSheet(&sheet, [&](qint64 code) { runs += int(code); });
  // runs was still 0, so a total of 5 means that just this completion ran, once, and that neither
  // dropped one came back.
  parent.endSheet(&sheet, 5);
  EXPECT_EQ(runs, 5);
}

TEST(WindowSheets, AlertAsASheetEndsWithItsParent) {
  // A presenter that does nothing stands in for the duration of the test. It is set on the class,
  // so it has to be reset at the end.
  Alert::setPresenter([](Alert&, bool) {});
  Window parent(Rect{0, 0, 500, 400});
  std::vector<int> responses;
  {
    // The alert lives in its own scope so that the final check on responses also covers its
    // destruction, which must not add an answer.
    Alert alert;
    alert.setMessageText("Remove?");
    alert.addButtonWithTitle("Remove");
    alert.addButtonWithTitle("Cancel");
    alert.beginSheetModalForWindow(&parent, [&](int r) { responses.push_back(r); });
    EXPECT_EQ(parent.attachedSheet(), alert.window());
    // Return reaches the sheet's default button through its window.
    alert.window()->sendEvent(Event::keyEvent(EventType::KeyDown, KeyCode::Return));
    // The first button added is the default one, so Return answers with AlertFirstButtonReturn and
    // takes the sheet off the parent.
    EXPECT_EQ(responses, std::vector<int>{AlertFirstButtonReturn});
    EXPECT_EQ(parent.attachedSheet(), nullptr);

    // The same alert can be shown again after it has ended; this time the parent's close ends it
    // with ModalResponseAbort.
    alert.beginSheetModalForWindow(&parent, [&](int r) { responses.push_back(r); });
    parent.close();
    EXPECT_FALSE(alert.isShown());
    // The alert is no longer shown, so this answer is ignored and responses stays at two entries.
    alert.endWithResponse(AlertSecondButtonReturn);
  }
  EXPECT_EQ(responses, (std::vector<int>{AlertFirstButtonReturn, ModalResponseAbort}));
  Alert::setPresenter(nullptr);
}

// --- key and main, closing ------------------------------------------------------------

TEST(WindowState, KeyAndMainMoveWithNotificationsLosersFirst) {
  NotificationLog log;
  Window a(Rect{0, 0, 100, 100}), b(Rect{0, 0, 100, 100});
  a.setTitle("a");
  b.setTitle("b");
  Delegate da;
  a.setDelegate(&da);
  a.makeKeyWindow();
  a.makeMainWindow();
  a.makeKeyWindow();  // already key: nothing
  b.makeKeyWindow();
  b.makeMainWindow();
  // Each change posts the loss before the gain, so an observer does not see two key windows or two
  // main windows at once. The repeated makeKeyWindow on a adds no line.
  EXPECT_EQ(log.take(), (QStringList{"DidBecomeKey@a", "DidBecomeMain@a", "DidResignKey@a", "DidBecomeKey@b",
                                     "DidResignMain@a", "DidBecomeMain@b"}));
  EXPECT_EQ(da.heard, QStringList{"didBecomeKey"});

  // A borderless window is never key; a utility window never main.
  Window splash(Rect{0, 0, 50, 50}, WindowStyleMask::Borderless);
  // The request is ignored without taking key away from b, just as the utility window below leaves
  // b as main.
  splash.makeKeyWindow();
  EXPECT_EQ(Window::keyWindow(), &b);
  Window palette(Rect{0, 0, 50, 50}, WindowStyleMask::Titled | WindowStyleMask::UtilityWindow);
  palette.makeMainWindow();
  EXPECT_EQ(Window::mainWindow(), &b);

  // Ordering the key window out hands key and main to the next one shown.
  a.orderFront();
  // Both windows have to be shown for the handover: when b goes, a is the one left on screen. The
  // splash and palette were not ordered in, so they are no candidates, and once a goes too nothing
  // is key or main.
  b.orderFront();
  b.orderOut();
  EXPECT_EQ(Window::keyWindow(), &a);
  EXPECT_EQ(Window::mainWindow(), &a);
  a.orderOut();
  EXPECT_EQ(Window::keyWindow(), nullptr);
  EXPECT_EQ(Window::mainWindow(), nullptr);
}

TEST(WindowState, PerformCloseAsksTheDelegateAndEveryoneHearsWillClose) {
  NotificationLog log;
  Window w(Rect{0, 0, 200, 100});
  w.setTitle("book");
  Delegate d;
  w.setDelegate(&d);
  w.orderFront();
  d.shouldClose = false;
  w.performClose();
  // A refusal leaves the window up, and no willClose is sent for it, as the single entry in heard
  // shows further down.
  EXPECT_EQ(d.asked, 1);
  EXPECT_TRUE(w.isVisible());
  d.shouldClose = std::nullopt;  // no answer: it closes
  w.performClose();
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(d.heard, QStringList{"willClose"});
  EXPECT_TRUE(log.take().contains("WillClose@book"));

  // No close button: nothing is asked and it stays.
  Window fixed(Rect{0, 0, 200, 100}, WindowStyleMask::Titled);
  fixed.setDelegate(&d);
  fixed.orderFront();
  fixed.performClose();
  // The delegate is shared by both windows, so the 2 are the two questions asked for the first one
  // and none came from this one.
  EXPECT_EQ(d.asked, 2);
  EXPECT_TRUE(fixed.isVisible());
}

TEST(WindowState, ClosingTheWindowClosesItsController) {
  // The override has to pass the call on to the base class, which keeps its own record of the
  // close.
  struct Controller : WindowController {
    int closed = 0;
    void windowDidClose() override {
      ++closed;
      WindowController::windowDidClose();
    }
  } controller;
  controller.showWindow();
  Window* w = controller.window();
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowController(), &controller);
  EXPECT_TRUE(controller.isWindowShown());
  // The close starts at the window and must reach the controller.
  w->performClose();
  EXPECT_EQ(controller.closed, 1);
  EXPECT_FALSE(controller.isWindowShown());
  controller.showWindow();
  // Here the close starts at the controller. The total of 2 shows that either route reports once,
  // without the window and the controller telling each other a second time.
  controller.close();
  EXPECT_EQ(controller.closed, 2);
  EXPECT_FALSE(w->isVisible());
}

// --- frames ------------------------------------------------------------------------------

TEST_F(WindowOnScreen, FramesKeepTheirLimitsAndTheToolbarTakesTheTop) {
  Window w(Rect{100, 100, 500, 400});
  w.setMinSize({300, 200});
  // A height of 0 in the maximum means no limit, which is why 2000 x 1200 below becomes 800 x
  // 1200.
  w.setMaxSize({800, 0});
  w.setFrame({100, 100, 100, 100});
  EXPECT_EQ(w.frame(), (Rect{100, 100, 300, 200}));
  w.setFrame({100, 100, 2000, 1200});
  EXPECT_EQ(w.frame(), (Rect{100, 100, 800, 1200}));
  // One NaN rejects the whole rectangle; the valid origin and height beside it are not applied
  // either.
  w.setFrame({0, 0, std::nan(""), 10});
  EXPECT_EQ(w.frame(), (Rect{100, 100, 800, 1200}));

  // Content size changes keep the top left.
  w.setContentSize({400, 300});
  // The top edge was at 100 + 1200 = 1300 and stays there, so the new origin is 1300 - 300 = 1000.
  EXPECT_EQ(w.frame(), (Rect{100, 1000, 400, 300}));

  struct Items : ToolbarDelegate {
    std::shared_ptr<ToolbarItem> itemForItemIdentifier(Toolbar*, const QString& id, bool) override {
      auto item = std::make_shared<ToolbarItem>(id);
      item->setView(std::make_unique<View>(Rect{0, 0, 40, 24}));
      return item;
    }
    QStringList toolbarDefaultItemIdentifiers(Toolbar*) override { return {"A", "B"}; }
  } items;
  auto bar = std::make_shared<Toolbar>("bar");
  bar->setSizeMode(ToolbarSizeMode::Small);
  bar->setDelegate(&items);
  // The small bar is 32 high. This window's top, 1300, is already above the visible screen, so no
  // fitting takes place: the top stays and the origin drops from 1000 to 968.
  w.setToolbar(bar);
  // The frame grows by the bar, the content keeps its size.
  EXPECT_EQ(w.frame(), (Rect{100, 968, 400, 332}));
  EXPECT_EQ(w.contentView()->frame(), (Rect{0, 0, 400, 300}));
  EXPECT_EQ(w.toolbarView()->frame(), (Rect{0, 300, 400, 32}));
  View* a = bar->items()[0]->view();
  EXPECT_EQ(a->superview(), w.toolbarView());
  EXPECT_EQ(a->window(), &w);
  EXPECT_EQ(a->frame(), (Rect{8, 4, 40, 24}));
  // The bar is taken off the top, so the content rectangle keeps the frame's origin and loses 32
  // in height.
  EXPECT_EQ(w.contentRectForFrameRect(w.frame()), (Rect{100, 968, 400, 300}));
  // Clicks above the content go to the bar's items.
  auto* click = new ClickView(Rect{0, 0, 40, 24});
  a->addSubview(click);
  // The bar starts at y 300 and the item sits at (8, 4) inside it, so (20, 310) is (12, 6) within
  // the 40 x 24 item.
  w.sendEvent(Event::mouseEvent(EventType::LeftMouseDown, {20, 310}));
  EXPECT_EQ(click->presses, 1);

  bar->removeItemAtIndex(0);  // the last owner lets the item go
  EXPECT_EQ(w.toolbarView()->subviews().size(), 1u);
  // Hiding the bar leaves the frame alone and gives its 32 to the content, 300 + 32 = 332, unlike
  // adding a bar, which grows the frame.
  bar->setVisible(false);
  EXPECT_EQ(w.contentView()->frame(), (Rect{0, 0, 400, 332}));
  // The bar itself lives on through the test's shared pointer, so its remaining item must have its
  // view taken out of the window.
  w.setToolbar(nullptr);
  EXPECT_EQ(w.toolbarView(), nullptr);
  EXPECT_EQ(bar->items()[0]->view()->superview(), nullptr);

  // Centered in the visible area: x = (1440 - 400) / 2 = 520 and y = (877 - 332) / 2 = 272.5,
  // rounded to 273.
  w.center();
  EXPECT_EQ(w.frame().origin, (Point{520, 273}));
}

TEST_F(WindowOnScreen, AddingTheToolbarKeepsAFittingWindowOnTheVisibleScreen) {
  struct Items : ToolbarDelegate {
    // These items have no view of their own, and the bar is still 32 high.
    std::shared_ptr<ToolbarItem> itemForItemIdentifier(Toolbar*, const QString& id, bool) override {
      return std::make_shared<ToolbarItem>(id);
    }
    QStringList toolbarDefaultItemIdentifiers(Toolbar*) override { return {"A"}; }
  } items;
  const Rect visible{0, 0, 1440, 877};
  // The last row uses both rules. 857 + 32 = 889 is taller than the visible 877, and keeping the
  // top at 877 would put the origin at -12. The origin stops at 0 and the height at 877, so the
  // content ends up 845 high, 12 less than before.
  struct Case {
    Rect before;
    Rect after;
  } cases[] = {
      {visible, visible},                                   // filled the screen: the content shrinks
      {{200, 0, 600, 400}, {200, 0, 600, 432}},             // at the bottom: grows upward instead
      {{200, 300, 600, 400}, {200, 268, 600, 432}},         // room below: grows downward
      {{0, 20, 1440, 857}, {0, 0, 1440, 877}},              // nearly full: moves down, then shrinks
  };
  for (const Case& c : cases) {
    Window w(c.before);
    auto bar = std::make_shared<Toolbar>("bar");
    bar->setSizeMode(ToolbarSizeMode::Small);
    bar->setDelegate(&items);
    w.setToolbar(bar);
    EXPECT_EQ(w.frame(), c.after) << c.before.origin.y << " " << c.before.size.height;
    EXPECT_EQ(w.contentView()->frame().size.height, c.after.size.height - 32);
  }
}

TEST_F(WindowOnScreen, FrameSavedByNameIsRestoredWhenUsable) {
  const QString key = Window::frameDefaultsKey("shelf");
  // The defaults outlast a test, so a frame left from an earlier run would make the first
  // setFrameAutosaveName succeed.
  UserDefaults::standardUserDefaults().removeObjectForKey(key);
  {
    Window w(Rect{10, 10, 300, 200});
    // False means there was no frame to restore. The name is taken all the same, since the frame
    // set below ends up stored under it.
    EXPECT_FALSE(w.setFrameAutosaveName("shelf"));
    w.orderFront();
    w.setFrame({40, 50, 640, 480});
    w.close();
  }
  EXPECT_TRUE(UserDefaults::standardUserDefaults().containsObjectForKey(key));
  Window again(Rect{0, 0, 100, 100});
  // Setting the name restores at once, replacing the frame passed to the constructor.
  EXPECT_TRUE(again.setFrameAutosaveName("shelf"));
  EXPECT_EQ(again.frame(), (Rect{40, 50, 640, 480}));

  // A stored text that cannot be used returns false and leaves the frame untouched. In the last
  // row the size is kept and the origin pulled in: x = 1440 - 400 = 1040, and y rises from -3000
  // to 0.
  struct Case {
    const char* stored;
    bool used;
    Rect frame;
  } cases[] = {
      {"{{10, 20}, {0, 100}}", false, {0, 0, 100, 100}},         // no size
      {"garbage", false, {0, 0, 100, 100}},                      // no rectangle
      {"{{5000, -3000}, {400, 300}}", true, {1040, 0, 400, 300}}, // off the screen: brought back
  };
  for (const Case& c : cases) {
    UserDefaults::standardUserDefaults().setString(QString::fromLatin1(c.stored), key);
    Window w(Rect{0, 0, 100, 100});
    EXPECT_EQ(w.setFrameUsingName("shelf"), c.used) << c.stored;
    EXPECT_EQ(w.frame(), c.frame) << c.stored;
  }
  UserDefaults::standardUserDefaults().removeObjectForKey(key);
}

TEST_F(WindowOnScreen, FullScreenEntersAndLeavesWithNotifications) {
  NotificationLog log;
  Window w(Rect{100, 100, 500, 400});
  w.setTitle("reader");
  w.toggleFullScreen();
  EXPECT_TRUE(w.isFullScreen());
  // Full screen covers the whole 900, not the visible 877, and the second toggle must bring back
  // the exact earlier frame.
  EXPECT_EQ(w.frame(), (Rect{0, 0, 1440, 900}));
  w.toggleFullScreen();
  EXPECT_FALSE(w.isFullScreen());
  EXPECT_EQ(w.frame(), (Rect{100, 100, 500, 400}));
  QStringList lines = log.take();
  // Moves and resizes are posted along the way too; they are removed because this check is about
  // the order of the four full screen notifications.
  lines.removeAll("DidMove@reader");
  lines.removeAll("DidResize@reader");
  EXPECT_EQ(lines, (QStringList{"WillEnterFullScreen@reader", "DidEnterFullScreen@reader",
                                "WillExitFullScreen@reader", "DidExitFullScreen@reader"}));
}

// --- the on-screen host ------------------------------------------------------------------

TEST_F(WindowOnScreen, HostShowsTheWindowAndReportsTheDesktopsChanges) {
  Window w(Rect{100, 200, 400, 300});
  w.setTitle("shelf");
  Delegate d;
  w.setDelegate(&d);
  // The Qt widget is made when the window is first shown, so hostWidget() must be expected to be
  // null before that.
  EXPECT_EQ(w.hostWidget(), nullptr);
  w.makeKeyAndOrderFront();
  QWidget* host = w.hostWidget();
  ASSERT_NE(host, nullptr);
  EXPECT_TRUE(host->isVisible());
  EXPECT_EQ(host->windowTitle(), QStringLiteral("shelf"));
  // Top-left Qt screen coordinates: 900 - (200 + 300) = 400.
  EXPECT_EQ(host->geometry(), QRect(100, 400, 400, 300));
  EXPECT_EQ(w.contentView()->parentWidget(), host);

  // The desktop resizes it: the frame follows (top edge kept by Qt's
  // geometry), did-resize now and did-end-live-resize once it rests.
  d.heard.clear();
  host->setGeometry(100, 400, 500, 350);
  ASSERT_TRUE(spinUntil([&] { return d.heard.contains("didEndLiveResize"); }));
  // Back from Qt's coordinates: the widget's bottom is at 400 + 350 = 750, so the frame's y is 900
  // - 750 = 150. The top edge did not move.
  EXPECT_EQ(w.frame(), (Rect{100, 150, 500, 350}));
  EXPECT_EQ(w.contentView()->frame(), (Rect{0, 0, 500, 350}));
  // The record was cleared just before the resize, so the first entry belongs to it and not to the
  // window becoming key.
  EXPECT_EQ(d.heard.first(), QStringLiteral("didResize"));

  // The close button asks the delegate.
  d.shouldClose = false;
  QCloseEvent close;
  // sendEvent delivers synchronously, so the delegate's answer has taken effect when it returns.
  QCoreApplication::sendEvent(host, &close);
  EXPECT_EQ(d.asked, 1);
  EXPECT_TRUE(host->isVisible());
  d.shouldClose = true;
  QCoreApplication::sendEvent(host, &close);
  EXPECT_FALSE(host->isVisible());
  EXPECT_FALSE(w.isVisible());
}

TEST_F(WindowOnScreen, MainWindowsShowTheMainMenuAboveTheFrameAndDialogsNone) {
  auto main = std::make_shared<Menu>("main");
  auto file = std::make_shared<Menu>("File");
  file->addItem("Close", Selector("performClose:"));
  main->addItem("File", std::nullopt)->setSubmenu(file);
  Application::shared().setMainMenu(main);
  Window dialog(Rect{0, 0, 200, 100}, WindowStyleMask::Titled | WindowStyleMask::Closable);
  dialog.orderFront();
  EXPECT_EQ(dialog.hostWidget()->findChild<QMenuBar*>(), nullptr) << "a titled window is no main window by itself";
  dialog.close();
  Window w(Rect{100, 200, 400, 300});
  w.setShowsMenuBar(true);
  w.orderFront();
  auto* bar = w.hostWidget()->findChild<QMenuBar*>();
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(bar->actions().size(), 1);
  EXPECT_EQ(bar->actions()[0]->text(), QStringLiteral("File"));
  // The bar is the desktop's, outside the frame.
  const int barHeight = bar->height();
  EXPECT_GT(barHeight, 0);
  // The frame's top is at 400 in Qt coordinates. The widget starts a bar's height above that and
  // is taller by the same amount, so the content stays exactly where the frame says. The height is
  // measured because it depends on the desktop's style.
  EXPECT_EQ(w.hostWidget()->geometry(), QRect(100, 400 - barHeight, 400, 300 + barHeight));
  EXPECT_EQ(w.contentView()->geometry(), QRect(0, barHeight, 400, 300));
  Window panel(Rect{0, 0, 100, 100}, WindowStyleMask::Titled | WindowStyleMask::UtilityWindow);
  // The utility style wins over this flag, so the panel gets no bar.
  panel.setShowsMenuBar(true);
  panel.orderFront();
  EXPECT_EQ(panel.hostWidget()->findChild<QMenuBar*>(), nullptr);
  // Clearing the menu takes the bar off a window that is already shown, so the bar pointer is not
  // used after this. It also leaves the shared application without a menu for later tests.
  Application::shared().setMainMenu(nullptr);
  EXPECT_EQ(w.hostWidget()->findChild<QMenuBar*>(), nullptr);
  w.close();
  panel.close();
}

TEST_F(WindowOnScreen, SheetOnAShownWindowIsWindowModalAndItsCloseButtonEndsIt) {
  Window parent(Rect{100, 100, 600, 400});
  // The parent is shown first so that it has a host widget, which the sheet's own host needs as
  // its parent.
  parent.makeKeyAndOrderFront();
  Window sheet(Rect{0, 0, 300, 100}, WindowStyleMask::Titled);
  std::vector<qint64> codes;
  parent.beginSheet(&sheet, [&](qint64 c) { codes.push_back(c); });
  QWidget* host = sheet.hostWidget();
  ASSERT_NE(host, nullptr);
  EXPECT_EQ(host->parentWidget(), parent.hostWidget());
  EXPECT_EQ(host->windowModality(), Qt::WindowModal);
  EXPECT_TRUE(host->isVisible());
  // The desktop's close request ends the sheet from inside its own widget.
  QCloseEvent close;
  QCoreApplication::sendEvent(host, &close);
  EXPECT_EQ(codes, std::vector<qint64>{ModalResponseAbort});
  // The window lets go of its widget at once, though the close event was still being handled
  // inside it. The widget itself goes later, so host is left alone from here on.
  EXPECT_EQ(sheet.hostWidget(), nullptr);
  EXPECT_TRUE(parent.isKeyWindow());
  QCoreApplication::processEvents();  // the old widget goes
  parent.close();
}

TEST(WindowContentViewController, AppearsWithTheWindowAndFollowsItsViewInTheChain) {
  struct Controller : ViewController {
    QStringList log;
    Controller() {
      // Registering the selector is what lets sendAction find this controller when it is given no
      // target.
      registerAction("showInfo:", [this](QObject*) { log << "showInfo:"; });
    }
    void viewWillAppear() override { log << "willAppear"; }
    void viewDidAppear() override { log << "didAppear"; }
    void viewWillDisappear() override { log << "willDisappear"; }
    void viewDidDisappear() override { log << "didDisappear"; }
    std::optional<bool> validateMenuItem(MenuItem*) override { return false; }
  };
  auto controller = std::make_shared<Controller>();
  Window w(Rect{0, 0, 300, 200});
  w.setContentViewController(controller);
  EXPECT_EQ(w.contentView(), controller->view());
  auto* field = w.contentView()->addSubview(std::make_unique<ClickView>(Rect{0, 0, 10, 10}));
  w.makeKeyAndOrderFront();
  w.makeFirstResponder(field);
  // The controller sits between its view and the window, so an action starting at the field passes
  // the content view, then the controller, then the window.
  EXPECT_EQ(w.contentView()->nextResponder(), controller.get());
  EXPECT_EQ(controller->nextResponder(), &w);
  MenuItem probe("Info", Selector("showInfo:"));
  EXPECT_FALSE(probe.validate());
  // Validation affects the menu item, not the action: sent directly, it still runs although
  // validateMenuItem answers false.
  EXPECT_TRUE(sendAction(Selector("showInfo:"), nullptr, nullptr));
  w.orderOut();
  EXPECT_EQ(controller->log, (QStringList{"willAppear", "didAppear", "showInfo:", "willDisappear", "didDisappear"}));
}

TEST(WindowModalRun, OtherWindowsTakeNoInputUntilTheRunStops) {
  Window shelf(Rect{0, 0, 400, 300});
  auto* shelfView = shelf.contentView()->addSubview(std::make_unique<ClickView>(Rect{0, 0, 400, 300}));
  Window search(Rect{0, 0, 300, 200});
  search.setTitle("search");
  auto* searchView = search.contentView()->addSubview(std::make_unique<ClickView>(Rect{0, 0, 300, 200}));
  Window sheet(Rect{0, 0, 100, 50});
  auto* sheetView = sheet.contentView()->addSubview(std::make_unique<ClickView>(Rect{0, 0, 100, 50}));
  // Closing the window stops the run with 1, as the search window does.
  NotificationObserver token = NotificationCenter::defaultCenter().addObserverForName(
      WindowWillCloseNotification, &search, [](const Notification&) { Application::shared().stopModalWithCode(1); });
  // Sends a full press and release, so no window is left with a button held down; ClickView counts
  // one press for it.
  auto click = [](Window& w) {
    w.sendEvent(Event::mouseEvent(EventType::LeftMouseDown, {5, 5}));
    w.sendEvent(Event::mouseEvent(EventType::LeftMouseUp, {5, 5}));
  };
  // runModalForWindow does not return until the run is stopped, so the steps are queued beforehand
  // and run from inside its event loop.
  QTimer::singleShot(10, [&] {
    EXPECT_EQ(Application::shared().modalWindow(), &search);
    EXPECT_TRUE(search.isKeyWindow());
    click(shelf);
    click(search);
    search.beginSheet(&sheet);
    // A sheet on the modal window is exempt from the block, or the run could get stuck behind a
    // sheet that takes no input.
    click(sheet);  // the modal window's own sheet
    search.endSheet(&sheet);
    search.close();
  });
  // The 1 comes from the close at the end of the queued steps: it posts will-close for search, and
  // the observer stops the run with that code.
  EXPECT_EQ(Application::shared().runModalForWindow(&search), 1);
  EXPECT_EQ(Application::shared().modalWindow(), nullptr);
  EXPECT_EQ(shelfView->presses, 0);
  EXPECT_EQ(searchView->presses, 1);
  EXPECT_EQ(sheetView->presses, 1);
  click(shelf);
  EXPECT_EQ(shelfView->presses, 1);
  // With no window there is nothing to wait for, so it returns the abort code instead of starting
  // a run.
  EXPECT_EQ(Application::shared().runModalForWindow(nullptr), ModalResponseAbort);
}

TEST(WindowChildren, MoveWithTheParentAndLeaveWithIt) {
  Window page(Rect{100, 100, 600, 400});
  Window loupe(Rect{200, 200, 150, 150}, WindowStyleMask::Borderless);
  // Both windows are shown before they are linked, so that both have host widgets and the child's
  // can be put under the parent's.
  page.orderFront();
  loupe.orderFront();
  page.addChildWindow(&loupe, WindowOrderingMode::Above);
  page.addChildWindow(&page, WindowOrderingMode::Above);  // refused
  EXPECT_EQ(loupe.parentWindow(), &page);
  EXPECT_EQ(loupe.hostWidget()->parentWidget(), page.hostWidget());
  // The child moves by the same offset: (100, 100) to (130, 90) is +30 and -10, so (200, 200)
  // becomes (230, 190).
  page.setFrameOrigin({130, 90});
  EXPECT_EQ(loupe.frame(), (Rect{230, 190, 150, 150}));
  page.orderOut();
  EXPECT_FALSE(loupe.isVisible());
  page.removeChildWindow(&loupe);
  EXPECT_EQ(loupe.parentWindow(), nullptr);
  EXPECT_TRUE(page.childWindows().empty());
  {
    // A parent does not own its children. When it is destroyed the child lives on and its parent
    // pointer must be cleared.
    Window gone(Rect{0, 0, 10, 10});
    gone.addChildWindow(&loupe, WindowOrderingMode::Above);
  }
  EXPECT_EQ(loupe.parentWindow(), nullptr);
}

TEST_F(WindowOnScreen, AlertOnScreenRunsModallyForItsOwnWindow) {
  Alert alert;
  alert.setMessageText("Quit downloading?");
  alert.addButtonWithTitle("Quit");
  alert.addButtonWithTitle("Cancel");
  // Queued before runModal, which blocks; the checks and the Escape key then run while the alert
  // is up.
  QTimer::singleShot(20, [&] {
    EXPECT_EQ(Application::shared().modalWindow(), alert.window());
    ASSERT_NE(alert.window()->hostWidget(), nullptr);
    EXPECT_TRUE(alert.window()->hostWidget()->isVisible());
    // An alert run on its own blocks the whole application, while a sheet blocks just its parent
    // window.
    EXPECT_EQ(alert.window()->hostWidget()->windowModality(), Qt::ApplicationModal);
    // Escape is the Cancel button's key.
    alert.window()->sendEvent(Event::keyEvent(EventType::KeyDown, KeyCode::Escape));
  });
  // Cancel was added second, so Escape gives AlertSecondButtonReturn.
  EXPECT_EQ(alert.runModal(), AlertSecondButtonReturn);
  EXPECT_FALSE(alert.window()->isVisible());
  EXPECT_FALSE(alert.isShown());
}
