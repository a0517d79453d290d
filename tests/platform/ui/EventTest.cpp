// Mouse and key events through the window (built as platform events and as
// Qt events on the offscreen widgets), tracking areas, key bindings, the
// responder chain, target/action, cursors, tool tips and context menus.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>
#include <QWindow>
#include <QNativeGestureEvent>
#include <QWheelEvent>

#include "platform/ui/Cursor.h"
#include "platform/ui/Event.h"
#include "platform/ui/Menu.h"
#include "platform/ui/TrackingArea.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "platform/ui/UiTestSupport.h"

using namespace platform;

namespace {

struct Seen {
  EventType type;
  Point local;  // in the receiving view's coordinates
  int clickCount;
  uint64_t flags;
};

class RecordingView : public View {
public:
  explicit RecordingView(const Rect& frame, bool acceptsFirst = false) : View(frame), acceptsFirst_(acceptsFirst) {}
  bool acceptsFirstResponder() const override { return acceptsFirst_; }

  void mouseDown(const Event& e) override { record(e); }
  void mouseDragged(const Event& e) override { record(e); }
  void mouseUp(const Event& e) override { record(e); }
  void rightMouseDown(const Event& e) override {
    record(e);
    View::rightMouseDown(e);  // the context menu
  }
  void rightMouseDragged(const Event& e) override { record(e); }
  void rightMouseUp(const Event& e) override { record(e); }
  void mouseMoved(const Event& e) override { record(e); }
  void mouseEntered(const Event& e) override {
    record(e);
    entered.push_back(e.trackingArea()->userInfo().toString());
  }
  void mouseExited(const Event& e) override {
    record(e);
    exited.push_back(e.trackingArea() ? e.trackingArea()->userInfo().toString() : QString("window"));
  }
  void scrollWheel(const Event& e) override {
    record(e);
    lastScroll = e;
  }
  void keyDown(const Event& e) override {
    keys.push_back(e);
    if (interpret) interpretKeyEvents({e});
  }
  void keyUp(const Event& e) override { keys.push_back(e); }
  void flagsChanged(const Event& e) override { keys.push_back(e); }
  void insertText(const QString& t) override { inserted += t; }

  void expose(const Selector& s) {
    registerAction(s, [this, s](QObject* sender) {
      performed.push_back(s);
      lastSender = sender;
    });
  }

  std::vector<Seen> seen;
  std::vector<QString> entered, exited;
  std::vector<Event> keys;
  std::vector<Selector> performed;
  QObject* lastSender = nullptr;
  QString inserted;
  Event lastScroll;
  bool interpret = false;

private:
  void record(const Event& e) {
    seen.push_back({e.type(), convertPointFromView(e.locationInWindow(), nullptr), e.clickCount(), e.modifierFlags()});
  }
  bool acceptsFirst_;
};

class ActionResponder : public Responder {
public:
  explicit ActionResponder(const Selector& s) {
    registerAction(s, [this](QObject*) { ++count; });
  }
  int count = 0;
};

Event mouse(EventType t, Point p, uint64_t flags = 0, int clicks = 1) { return Event::mouseEvent(t, p, flags, clicks); }

class WindowEvents : public ::testing::Test {
protected:
  void SetUp() override {
    window = std::make_unique<Window>(Rect{100, 100, 400, 300});
    a = new RecordingView(Rect{10, 10, 100, 100}, true);
    b = new RecordingView(Rect{200, 10, 100, 100});
    window->contentView()->addSubview(a);
    window->contentView()->addSubview(b);
  }
  void TearDown() override {
    Menu::setContextMenuPresenter({});
    setApplicationResponder(nullptr);
  }
  std::unique_ptr<Window> window;
  RecordingView* a = nullptr;
  RecordingView* b = nullptr;
};

}  // namespace

// --- mouse -----------------------------------------------------------------

TEST_F(WindowEvents, PressDragReleaseStayWithThePressedView) {
  window->sendEvent(mouse(EventType::LeftMouseDown, {20, 30}, ModifierFlag::Shift, 2));
  window->sendEvent(mouse(EventType::LeftMouseDragged, {250, 50}, 0, 2));  // over b
  window->sendEvent(mouse(EventType::LeftMouseUp, {260, 60}, 0, 2));
  ASSERT_EQ(a->seen.size(), 3u);
  EXPECT_TRUE(b->seen.empty());
  EXPECT_EQ(a->seen[0].type, EventType::LeftMouseDown);
  EXPECT_EQ(a->seen[0].local, (Point{10, 20}));
  EXPECT_EQ(a->seen[0].clickCount, 2);
  EXPECT_EQ(a->seen[0].flags, ModifierFlag::Shift);
  EXPECT_EQ(a->seen[1].type, EventType::LeftMouseDragged);
  EXPECT_EQ(a->seen[1].local, (Point{240, 40}));  // outside a's bounds: the view decides
  EXPECT_EQ(a->seen[2].type, EventType::LeftMouseUp);
  // A press on a view that accepts makes it first responder.
  EXPECT_EQ(window->firstResponder(), a);

  // Exactly one release per press: a stray release goes nowhere.
  window->sendEvent(mouse(EventType::LeftMouseUp, {20, 30}));
  EXPECT_EQ(a->seen.size(), 3u);

  // b refuses first responder: the first responder stays.
  window->sendEvent(mouse(EventType::LeftMouseDown, {210, 20}));
  EXPECT_EQ(b->seen.size(), 1u);
  EXPECT_EQ(window->firstResponder(), a);
}

TEST_F(WindowEvents, ControlClickIsARightClickWithTheContextMenu) {
  std::vector<std::pair<std::shared_ptr<Menu>, View*>> shown;
  Menu::setContextMenuPresenter([&](const std::shared_ptr<Menu>& m, const Event& e, View* v) {
    EXPECT_EQ(e.type(), EventType::RightMouseDown);
    shown.push_back({m, v});
  });
  auto menu = std::make_shared<Menu>("context");
  a->setMenu(menu);

  window->sendEvent(mouse(EventType::LeftMouseDown, {20, 30}, ModifierFlag::Control));
  window->sendEvent(mouse(EventType::LeftMouseDragged, {25, 35}, ModifierFlag::Control));
  window->sendEvent(mouse(EventType::LeftMouseUp, {25, 35}));
  ASSERT_EQ(a->seen.size(), 3u);
  EXPECT_EQ(a->seen[0].type, EventType::RightMouseDown);
  EXPECT_EQ(a->seen[1].type, EventType::RightMouseDragged);
  EXPECT_EQ(a->seen[2].type, EventType::RightMouseUp);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].first, menu);
  EXPECT_EQ(shown[0].second, a);
  // A right click does not take the first responder.
  EXPECT_NE(window->firstResponder(), a);

  // A real right click on a view without a menu shows nothing; the next
  // plain click is a left click again.
  window->sendEvent(mouse(EventType::RightMouseDown, {210, 20}));
  window->sendEvent(mouse(EventType::RightMouseUp, {210, 20}));
  EXPECT_EQ(shown.size(), 1u);
  window->sendEvent(mouse(EventType::LeftMouseDown, {20, 30}));
  EXPECT_EQ(a->seen.back().type, EventType::LeftMouseDown);
}

TEST_F(WindowEvents, ReleaseAfterThePressedViewIsGoneIsDropped) {
  window->sendEvent(mouse(EventType::LeftMouseDown, {210, 20}));
  delete b->removeFromSuperview().release();
  b = nullptr;
  window->sendEvent(mouse(EventType::LeftMouseDragged, {210, 25}));
  window->sendEvent(mouse(EventType::LeftMouseUp, {210, 25}));
  SUCCEED();
}

TEST_F(WindowEvents, ScrollWheelGoesToTheViewUnderThePointer) {
  window->sendEvent(Event::scrollEvent({250, 50}, 0, -3, true, EventPhase::Changed));
  ASSERT_EQ(b->seen.size(), 1u);
  EXPECT_EQ(b->lastScroll.scrollingDeltaY(), -3);
  EXPECT_TRUE(b->lastScroll.hasPreciseScrollingDeltas());
  EXPECT_EQ(b->lastScroll.phase(), EventPhase::Changed);
  EXPECT_TRUE(a->seen.empty());
}

TEST_F(WindowEvents, MouseMovedReachesTheFirstResponderOnlyWhenAccepted) {
  window->makeFirstResponder(a);
  window->sendEvent(mouse(EventType::MouseMoved, {250, 50}));
  EXPECT_TRUE(a->seen.empty());
  window->setAcceptsMouseMovedEvents(true);
  window->sendEvent(mouse(EventType::MouseMoved, {250, 50}));
  ASSERT_EQ(a->seen.size(), 1u);
  EXPECT_EQ(a->seen[0].local, (Point{240, 40}));
  EXPECT_TRUE(b->seen.empty());
  // Leaving the window is reported to it although it has no tracking area.
  window->mouseLeftWindow();
  EXPECT_EQ(a->exited, std::vector<QString>{"window"});
  window->setAcceptsMouseMovedEvents(false);
  window->mouseLeftWindow();
  EXPECT_EQ(a->exited.size(), 1u);
}

// --- tracking areas ----------------------------------------------------------

TEST_F(WindowEvents, TrackingAreasReportEnterMoveAndExit) {
  using namespace TrackingAreaOption;
  a->addTrackingArea(std::make_shared<TrackingArea>(Rect{0, 0, 50, 50}, MouseEnteredAndExited | ActiveAlways, a,
                                                    QVariant("corner")));
  a->addTrackingArea(std::make_shared<TrackingArea>(Rect{}, MouseEnteredAndExited | MouseMoved | ActiveAlways |
                                                                InVisibleRect,
                                                    a, QVariant("visible")));
  auto move = [&](Point p) { window->sendEvent(mouse(EventType::MouseMoved, p)); };
  move({300, 250});  // outside both
  EXPECT_TRUE(a->entered.empty());
  move({30, 30});  // a (20, 20): inside both
  EXPECT_EQ(a->entered, (std::vector<QString>{"corner", "visible"}));
  const size_t afterEnter = a->seen.size();
  move({80, 80});  // (70, 70): left the corner, still in the visible rect; moved reported
  EXPECT_EQ(a->exited, std::vector<QString>{"corner"});
  EXPECT_EQ(a->seen.back().type, EventType::MouseMoved);
  EXPECT_GT(a->seen.size(), afterEnter);

  // A drag does not update areas without EnabledDuringMouseDrag.
  window->sendEvent(mouse(EventType::LeftMouseDown, {80, 80}));
  window->sendEvent(mouse(EventType::LeftMouseDragged, {300, 250}));
  EXPECT_EQ(a->exited.size(), 1u);
  window->sendEvent(mouse(EventType::LeftMouseUp, {300, 250}));

  // Leaving the window exits what is still entered.
  window->mouseLeftWindow();
  EXPECT_EQ(a->exited, (std::vector<QString>{"corner", "visible"}));
  window->mouseLeftWindow();
  EXPECT_EQ(a->exited.size(), 2u);

  // The visible rect follows the view: hidden by being moved out of the window.
  a->setFrameOrigin({-200, 10});
  move({5, 50});
  EXPECT_EQ(a->entered.size(), 2u);
}

TEST_F(WindowEvents, TrackingAreaOfAGoneOwnerIsInert) {
  auto* owner = new RecordingView(Rect{0, 0, 1, 1});
  b->addTrackingArea(std::make_shared<TrackingArea>(Rect{0, 0, 100, 100},
                                                    TrackingAreaOption::MouseEnteredAndExited |
                                                        TrackingAreaOption::ActiveAlways,
                                                    owner, QVariant("x")));
  delete owner;
  window->sendEvent(mouse(EventType::MouseMoved, {250, 50}));
  window->mouseLeftWindow();
  SUCCEED();
}

// --- keys ----------------------------------------------------------------------

TEST(KeyBindings, StandardCommandsForKeys) {
  struct Case {
    uint16_t key;
    uint64_t flags;
    const char* command;
  };
  using namespace ModifierFlag;
  const Case cases[] = {
      {KeyCode::LeftArrow, 0, "moveLeft:"},
      {KeyCode::RightArrow, 0, "moveRight:"},
      {KeyCode::UpArrow, 0, "moveUp:"},
      {KeyCode::DownArrow, 0, "moveDown:"},
      {KeyCode::LeftArrow, Shift, "moveLeftAndModifySelection:"},
      {KeyCode::RightArrow, Option, "moveWordRight:"},
      {KeyCode::UpArrow, Command, "moveToBeginningOfDocument:"},
      {KeyCode::PageUp, 0, "scrollPageUp:"},
      {KeyCode::PageDown, 0, "scrollPageDown:"},
      {KeyCode::PageUp, Option, "pageUp:"},
      {KeyCode::PageDown, Option, "pageDown:"},
      {KeyCode::Return, 0, "insertNewline:"},
      {KeyCode::KeypadEnter, 0, "insertNewline:"},
      {KeyCode::Tab, 0, "insertTab:"},
      {KeyCode::Tab, Shift, "insertBacktab:"},
      {KeyCode::Escape, 0, "cancelOperation:"},
      {KeyCode::Period, Command, "cancelOperation:"},
      {KeyCode::Delete, 0, "deleteBackward:"},
      {KeyCode::ForwardDelete, 0, "deleteForward:"},
      {KeyCode::Delete, Option, "deleteWordBackward:"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.command);
    auto cmd = Responder::commandForKeyEvent(Event::keyEvent(EventType::KeyDown, k.key, k.flags));
    ASSERT_TRUE(cmd.has_value());
    EXPECT_EQ(*cmd, QByteArray(k.command));
  }
  EXPECT_FALSE(Responder::commandForKeyEvent(Event::keyEvent(EventType::KeyDown, KeyCode::A)).has_value());
}

TEST(KeyEvents, FromQtKeysWithPlatformCodesAndCharacters) {
  struct Case {
    int qtKey;
    Qt::KeyboardModifiers mods;
    QString text;
    uint16_t code;
    QString chars, ignoring;
    uint64_t flags;
  };
  using namespace ModifierFlag;
  const Case cases[] = {
      {Qt::Key_Left, Qt::KeypadModifier, "", KeyCode::LeftArrow, QString(QChar(0xF702)), QString(QChar(0xF702)),
       Function | NumericPad},
      {Qt::Key_Down, Qt::NoModifier, "", KeyCode::DownArrow, QString(QChar(0xF701)), QString(QChar(0xF701)),
       Function | NumericPad},
      {Qt::Key_Backspace, Qt::NoModifier, "\b", KeyCode::Delete, QString(QChar(127)), QString(QChar(127)), 0},
      {Qt::Key_Delete, Qt::NoModifier, "", KeyCode::ForwardDelete, QString(QChar(0xF728)), QString(QChar(0xF728)),
       Function},
      {Qt::Key_Return, Qt::NoModifier, "\r", KeyCode::Return, "\r", "\r", 0},
      {Qt::Key_Enter, Qt::KeypadModifier, "\r", KeyCode::KeypadEnter, QString(QChar(3)), QString(QChar(3)),
       NumericPad},
      {Qt::Key_Escape, Qt::NoModifier, "\x1b", KeyCode::Escape, "\x1b", "\x1b", 0},
      {Qt::Key_Tab, Qt::NoModifier, "\t", KeyCode::Tab, "\t", "\t", 0},
      {Qt::Key_PageDown, Qt::NoModifier, "", KeyCode::PageDown, QString(QChar(0xF72D)), QString(QChar(0xF72D)),
       Function},
      {Qt::Key_A, Qt::NoModifier, "a", KeyCode::A, "a", "a", 0},
      {Qt::Key_A, Qt::ShiftModifier, "A", KeyCode::A, "A", "A", Shift},
      // Ctrl is Command here; the character stays the key's own.
      {Qt::Key_A, Qt::ControlModifier, "\x01", KeyCode::A, "a", "a", Command},
      {Qt::Key_Exclam, Qt::ShiftModifier, "!", KeyCode::Digit1, "!", "!", Shift},
      {Qt::Key_F1, Qt::NoModifier, "", KeyCode::F1, QString(QChar(0xF704)), QString(QChar(0xF704)), Function},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.qtKey);
    QKeyEvent q(QEvent::KeyPress, k.qtKey, k.mods, k.text);
    Event e = Event::fromQKeyEvent(q);
    EXPECT_EQ(e.type(), EventType::KeyDown);
    EXPECT_EQ(e.keyCode(), k.code);
    EXPECT_EQ(e.characters(), k.chars);
    EXPECT_EQ(e.charactersIgnoringModifiers(), k.ignoring);
    EXPECT_EQ(e.modifierFlags(), k.flags);
  }
  QKeyEvent up(QEvent::KeyRelease, Qt::Key_Right, Qt::NoModifier);
  EXPECT_EQ(Event::fromQKeyEvent(up).type(), EventType::KeyUp);
  // As the window system sends it: the state before the press, which Qt
  // turns into the state after it.
  QKeyEvent shift(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier);
  Event flags = Event::fromQKeyEvent(shift);
  EXPECT_EQ(flags.type(), EventType::FlagsChanged);
  EXPECT_EQ(flags.keyCode(), KeyCode::Shift);
  EXPECT_EQ(flags.modifierFlags(), ModifierFlag::Shift);
  // A key Qt does not know keeps its text and no code.
  QKeyEvent odd(QEvent::KeyPress, Qt::Key_yen, Qt::NoModifier, QString(QChar(0xA5)));
  EXPECT_EQ(Event::fromQKeyEvent(odd).keyCode(), KeyCode::Unknown);
  EXPECT_EQ(Event::fromQKeyEvent(odd).characters(), QString(QChar(0xA5)));
}

TEST_F(WindowEvents, KeysGoToTheFirstResponderAndCommandsUpTheChain) {
  window->makeFirstResponder(a);
  a->interpret = true;
  window->contentView()->setNextResponder(nullptr);
  // The content view implements moveLeft:; a does not.
  auto* content = static_cast<View*>(window->contentView());
  ActionResponder afterWindow("insertNewline:");
  window->setNextResponder(&afterWindow);
  auto* inner = new RecordingView(Rect{0, 0, 10, 10});
  a->addSubview(inner);
  a->expose("moveRight:");

  window->sendEvent(Event::keyEvent(EventType::KeyDown, KeyCode::RightArrow));
  window->sendEvent(Event::keyEvent(EventType::KeyDown, KeyCode::Return));
  window->sendEvent(Event::keyEvent(EventType::KeyDown, KeyCode::X));
  window->sendEvent(Event::keyEvent(EventType::KeyUp, KeyCode::X));
  // Unbound function keys and Command-keys are not typed.
  window->sendEvent(Event::keyEvent(EventType::KeyDown, KeyCode::F5));
  window->sendEvent(Event::keyEvent(EventType::KeyDown, KeyCode::Home, ModifierFlag::Shift));
  window->sendEvent(Event::keyEvent(EventType::KeyDown, KeyCode::C, ModifierFlag::Command));
  ASSERT_EQ(a->keys.size(), 7u);
  EXPECT_EQ(a->keys[3].type(), EventType::KeyUp);
  EXPECT_EQ(a->performed, std::vector<Selector>{"moveRight:"});
  EXPECT_EQ(afterWindow.count, 1);  // view -> superview -> window -> what follows
  EXPECT_EQ(a->inserted, "x");
  EXPECT_TRUE(inner->keys.empty());
  (void)content;

  // An unhandled command is dropped without harm.
  window->sendEvent(Event::keyEvent(EventType::KeyDown, KeyCode::Escape));
}

TEST_F(WindowEvents, QtEventsArriveAsPlatformEventsInWindowCoordinates) {
  // Qt's coordinates are top-left in the content view (300 high): a's
  // bottom-left corner (10, 10) is Qt (10, 290).
  auto press = [&](QEvent::Type t, QPointF qt, Qt::MouseButton button, Qt::MouseButtons buttons,
                   Qt::KeyboardModifiers mods, quint64 time) {
    QMouseEvent e(t, qt, qt, qt, button, buttons, mods);
    e.setTimestamp(time);
    QApplication::sendEvent(a, &e);
  };
  // Qt delivers to a; the point is in a's widget coordinates: (10, 80) is
  // 20 up from a's bottom edge.
  press(QEvent::MouseButtonPress, {10, 80}, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier, 1000);
  press(QEvent::MouseButtonRelease, {10, 80}, Qt::LeftButton, Qt::NoButton, Qt::NoModifier, 1050);
  press(QEvent::MouseButtonDblClick, {10, 80}, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier, 1100);
  press(QEvent::MouseMove, {12, 70}, Qt::NoButton, Qt::LeftButton, Qt::NoModifier, 1120);
  press(QEvent::MouseButtonRelease, {12, 70}, Qt::LeftButton, Qt::NoButton, Qt::NoModifier, 1150);
  // Much later: a single click again.
  press(QEvent::MouseButtonPress, {10, 80}, Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier, 9000);
  ASSERT_EQ(a->seen.size(), 6u);
  EXPECT_EQ(a->seen[0].type, EventType::LeftMouseDown);
  EXPECT_EQ(a->seen[0].local, (Point{10, 20}));
  EXPECT_EQ(a->seen[0].clickCount, 1);
  EXPECT_EQ(a->seen[2].type, EventType::LeftMouseDown);
  EXPECT_EQ(a->seen[2].clickCount, 2);
  EXPECT_EQ(a->seen[3].type, EventType::LeftMouseDragged);
  EXPECT_EQ(a->seen[3].local, (Point{12, 30}));
  EXPECT_EQ(a->seen[4].type, EventType::LeftMouseUp);
  EXPECT_EQ(a->seen[5].clickCount, 1);
  EXPECT_EQ(a->seen[5].flags, ModifierFlag::Shift);

  // The Meta key is Control: a Meta-click is a right click.
  press(QEvent::MouseButtonPress, {10, 80}, Qt::LeftButton, Qt::LeftButton, Qt::MetaModifier, 20000);
  press(QEvent::MouseButtonRelease, {10, 80}, Qt::LeftButton, Qt::NoButton, Qt::MetaModifier, 20010);
  EXPECT_EQ(a->seen[a->seen.size() - 2].type, EventType::RightMouseDown);
  EXPECT_EQ(a->seen.back().type, EventType::RightMouseUp);

  // The wheel: one notch is one line, up is positive.
  QWheelEvent wheel(QPointF(50, 50), QPointF(50, 50), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(b, &wheel);
  ASSERT_FALSE(b->seen.empty());
  EXPECT_EQ(b->lastScroll.scrollingDeltaY(), 1);
  EXPECT_FALSE(b->lastScroll.hasPreciseScrollingDeltas());

  // Keys on any view of the window go to the first responder.
  window->makeFirstResponder(a);
  QKeyEvent key(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
  QApplication::sendEvent(b, &key);
  ASSERT_EQ(a->keys.size(), 1u);
  EXPECT_EQ(a->keys[0].keyCode(), KeyCode::UpArrow);
}

// --- responder chain and target/action ---------------------------------------------

TEST_F(WindowEvents, UntargetedActionsTravelKeyThenMainWindowThenApplication) {
  Window other(Rect{0, 0, 100, 100});
  auto* otherView = new RecordingView(Rect{0, 0, 10, 10}, true);
  other.contentView()->addSubview(otherView);
  other.makeFirstResponder(otherView);
  window->makeFirstResponder(a);
  window->makeKeyWindow();
  other.makeMainWindow();
  ActionResponder app("about:");
  setApplicationResponder(&app);

  otherView->expose("copy:");
  b->expose("copy:");  // not in the chain of a
  window->contentView()->setNextResponder(nullptr);
  QObject sender;

  EXPECT_TRUE(sendAction(Selector("copy:"), nullptr, &sender));
  EXPECT_EQ(otherView->performed.size(), 1u);  // the key window's chain had none
  EXPECT_EQ(otherView->lastSender, &sender);
  a->expose("copy:");
  EXPECT_TRUE(sendAction(Selector("copy:"), nullptr, &sender));
  EXPECT_EQ(a->performed.size(), 1u);
  EXPECT_EQ(otherView->performed.size(), 1u);
  EXPECT_TRUE(sendAction(Selector("about:"), nullptr, nullptr));
  EXPECT_EQ(app.count, 1);
  EXPECT_FALSE(sendAction(Selector("paste:"), nullptr, nullptr));
  EXPECT_FALSE(sendAction(std::nullopt, nullptr, nullptr));
  EXPECT_TRUE(b->performed.empty());

  // A given target that does not respond gets nothing, and nobody else does.
  EXPECT_FALSE(sendAction(Selector("about:"), b, nullptr));
  EXPECT_EQ(app.count, 1);
  EXPECT_EQ(targetForNilTargetedAction("copy:"), a);
}

TEST(TargetActionTest, WeakTargetAndAbsentAction) {
  TargetAction ta;
  EXPECT_FALSE(ta.targetRespondsToAction());
  EXPECT_FALSE(ta.send(nullptr));
  int hits = 0;
  {
    ActionResponder target("buttonClicked:");
    ta.target = &target;
    ta.action = "buttonClicked:";
    EXPECT_TRUE(ta.targetRespondsToAction());
    EXPECT_TRUE(ta.send(nullptr));
    hits = target.count;
    ta.action = "other:";
    EXPECT_FALSE(ta.targetRespondsToAction());
    EXPECT_FALSE(ta.send(nullptr));
    ta.action = "buttonClicked:";
  }
  EXPECT_EQ(hits, 1);
  // The target is gone: the reference reads null, nothing dangles.
  EXPECT_EQ(ta.target.get(), nullptr);
  EXPECT_FALSE(ta.targetRespondsToAction());
  EXPECT_FALSE(ta.send(nullptr));
}

TEST(ResponderChainTest, LoopingChainDoesNotHang) {
  ActionResponder x("a:"), y("b:");
  x.setNextResponder(&y);
  y.setNextResponder(&x);
  EXPECT_EQ(x.targetForAction("b:"), &y);
  EXPECT_EQ(x.targetForAction("c:"), nullptr);
  EXPECT_FALSE(x.tryToPerform("c:", nullptr));
}

// --- menus -------------------------------------------------------------------

TEST(MenuTest, ItemsSendTheirActionToTargetOrChain) {
  Window w(Rect{0, 0, 100, 100});
  auto* view = new RecordingView(Rect{0, 0, 10, 10}, true);
  w.contentView()->addSubview(view);
  w.makeFirstResponder(view);
  w.makeKeyWindow();
  view->expose("jump:");

  Menu menu("m");
  auto item = menu.addItem("Jump", Selector("jump:"));
  item->setTag(4);
  menu.addItem(MenuItem::separatorItem());
  menu.insertItem(std::make_shared<MenuItem>("First"), -5);
  EXPECT_EQ(menu.numberOfItems(), 3);
  EXPECT_EQ(menu.itemAtIndex(0)->title(), "First");
  EXPECT_EQ(menu.itemWithTag(4), item);
  EXPECT_EQ(menu.itemAtIndex(3), nullptr);
  EXPECT_EQ(menu.itemAtIndex(-1), nullptr);

  EXPECT_TRUE(item->performAction());
  EXPECT_EQ(view->performed.size(), 1u);
  EXPECT_EQ(view->lastSender, item.get());
  item->setEnabled(false);
  EXPECT_FALSE(item->performAction());
  EXPECT_FALSE(menu.itemAtIndex(2)->performAction());  // the separator

  ActionResponder target("jump:");
  item->setEnabled(true);
  item->setTarget(&target);
  EXPECT_TRUE(item->performAction());
  EXPECT_EQ(target.count, 1);
  EXPECT_EQ(view->performed.size(), 1u);

  menu.removeItemAtIndex(7);
  menu.removeItemAtIndex(0);
  EXPECT_EQ(menu.itemAtIndex(0), item);
}

// --- cursors and tool tips ---------------------------------------------------------

TEST(CursorTest, ShapesAndImageCursorsWithHotSpot) {
  EXPECT_EQ(Cursor::arrowCursor().toQCursor().shape(), Qt::ArrowCursor);
  EXPECT_EQ(Cursor::pointingHandCursor().toQCursor().shape(), Qt::PointingHandCursor);
  EXPECT_EQ(Cursor::IBeamCursor().toQCursor().shape(), Qt::IBeamCursor);
  EXPECT_EQ(Cursor::crosshairCursor().toQCursor().shape(), Qt::CrossCursor);
  EXPECT_EQ(Cursor::resizeLeftRightCursor().toQCursor().shape(), Qt::SizeHorCursor);
  EXPECT_EQ(Cursor::resizeUpDownCursor().toQCursor().shape(), Qt::SizeVerCursor);
  // The vertical I-beam is drawn: a horizontal bar, wider than high.
  QCursor vertical = Cursor::IBeamCursorForVerticalLayout().toQCursor();
  EXPECT_EQ(vertical.shape(), Qt::BitmapCursor);
  EXPECT_FALSE(vertical.pixmap().isNull());

  QImage img(16, 16, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::black);
  Cursor custom(Image(img), {0, 7});
  EXPECT_EQ(custom.kind(), Cursor::Kind::Image);
  EXPECT_EQ(custom.toQCursor().hotSpot(), QPoint(0, 7));
  EXPECT_EQ(custom.toQCursor().pixmap().size(), QSize(16, 16));
  // No image: the arrow, not a broken cursor.
  EXPECT_EQ(Cursor(Image(), {0, 0}).toQCursor().shape(), Qt::ArrowCursor);

  custom.set();
  EXPECT_EQ(Cursor::currentCursor(), custom);
  Cursor::pointingHandCursor().set();
  EXPECT_EQ(Cursor::currentCursor(), Cursor::pointingHandCursor());
  ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::PointingHandCursor);
  Cursor::arrowCursor().set();
}

namespace {
class ResizeGripView : public View {
public:
  using View::View;
  void resetCursorRects() override {
    ++resets;
    addCursorRect({0, 0, 10, 10}, Cursor::resizeLeftRightCursor());
  }
  int resets = 0;
};
}  // namespace

TEST(CursorTest, CursorRectsSetTheCursorOnMovesAndAreRebuiltWhenInvalid) {
  Window w(Rect{0, 0, 100, 100});
  auto* grip = new ResizeGripView(Rect{90, 0, 10, 10});
  w.contentView()->addSubview(grip);
  Cursor::arrowCursor().set();
  w.sendEvent(mouse(EventType::MouseMoved, {95, 5}));
  EXPECT_EQ(Cursor::currentCursor(), Cursor::resizeLeftRightCursor());
  w.sendEvent(mouse(EventType::MouseMoved, {50, 50}));
  EXPECT_EQ(Cursor::currentCursor(), Cursor::arrowCursor());
  EXPECT_EQ(grip->resets, 1);
  grip->setFrameOrigin({0, 0});  // invalidates the rectangles
  w.sendEvent(mouse(EventType::MouseMoved, {5, 5}));
  EXPECT_EQ(grip->resets, 2);
  EXPECT_EQ(Cursor::currentCursor(), Cursor::resizeLeftRightCursor());
  EXPECT_EQ(grip->cursorRects().size(), 1u);
  Cursor::arrowCursor().set();
}

namespace {
class Owner : public ToolTipOwner {
public:
  QString stringForToolTip(View*, qint64 tag, Point p, void* userData) override {
    lastTag = tag;
    lastPoint = p;
    return *static_cast<QString*>(userData);
  }
  qint64 lastTag = 0;
  Point lastPoint;
};
}  // namespace

TEST(ToolTipTest, RectanglesAskTheirOwner) {
  View v(Rect{0, 0, 100, 100});
  v.setToolTip("whole view");
  Owner owner;
  QString first = "first", second = "second";
  const qint64 t1 = v.addToolTipRect({0, 0, 50, 50}, &owner, &first);
  const qint64 t2 = v.addToolTipRect({40, 40, 50, 50}, &owner, &second);
  EXPECT_NE(t1, t2);
  EXPECT_EQ(v.toolTipForPoint({10, 10}), "first");
  EXPECT_EQ(owner.lastTag, t1);
  EXPECT_EQ(owner.lastPoint, (Point{10, 10}));
  EXPECT_EQ(v.toolTipForPoint({45, 45}), "second");  // the later rectangle on top
  EXPECT_EQ(v.toolTipForPoint({95, 5}), "whole view");
  v.removeToolTip(t2);
  EXPECT_EQ(v.toolTipForPoint({45, 45}), "first");
  v.removeAllToolTips();
  EXPECT_EQ(v.toolTipForPoint({10, 10}), "whole view");

  // Qt asks with its own coordinates: (10, 95) is 5 up from the bottom.
  v.addToolTipRect({0, 0, 50, 50}, &owner, &first);
  QHelpEvent help(QEvent::ToolTip, QPoint(10, 95), QPoint(10, 95));
  EXPECT_TRUE(QApplication::sendEvent(&v, &help));
  EXPECT_EQ(owner.lastPoint, (Point{10, 5}));
}

namespace {
class Stubborn : public View {
public:
  using View::View;
  bool acceptsFirstResponder() const override { return true; }
  bool resignFirstResponder() override { return letGo; }
  bool becomeFirstResponder() override { return willing; }
  bool letGo = true, willing = true;
};
}  // namespace

TEST(FirstResponderTest, ResignAndBecomeAsThePlatformDoes) {
  Window w(Rect{0, 0, 100, 100});
  auto* x = new Stubborn(Rect{0, 0, 10, 10});
  auto* y = new Stubborn(Rect{20, 0, 10, 10});
  w.contentView()->addSubview(x);
  w.contentView()->addSubview(y);
  EXPECT_EQ(w.firstResponder(), &w);
  EXPECT_TRUE(w.makeFirstResponder(x));
  EXPECT_EQ(w.firstResponder(), x);
  // Refusing to resign keeps it and fails.
  x->letGo = false;
  EXPECT_FALSE(w.makeFirstResponder(y));
  EXPECT_EQ(w.firstResponder(), x);
  x->letGo = true;
  // Refusing to become leaves the window, and still succeeds.
  y->willing = false;
  EXPECT_TRUE(w.makeFirstResponder(y));
  EXPECT_EQ(w.firstResponder(), &w);
  // A first responder that leaves the window, or is destroyed, stops being one.
  y->willing = true;
  EXPECT_TRUE(w.makeFirstResponder(y));
  y->setHidden(true);
  EXPECT_EQ(w.firstResponder(), &w);
  EXPECT_TRUE(w.makeFirstResponder(x));
  delete x;
  EXPECT_EQ(w.firstResponder(), &w);
  w.sendEvent(Event::keyEvent(EventType::KeyDown, KeyCode::A));
  EXPECT_TRUE(w.makeFirstResponder(nullptr));
}

namespace {
class PinchView : public View {
public:
  using View::View;
  void magnifyWithEvent(const Event& e) override {
    magnifications.push_back(e.magnification());
    locals.push_back(convertPointFromView(e.locationInWindow(), nullptr));
  }
  std::vector<double> magnifications;
  std::vector<Point> locals;
};
}  // namespace

TEST(MagnifyTest, PinchesReachTheViewUnderThePointer) {
  Window w(Rect{0, 0, 100, 100});
  auto* v = new PinchView(Rect{50, 0, 50, 100});
  w.contentView()->addSubview(v);
  w.sendEvent(Event::magnifyEvent({60, 10}, 0.1));
  w.sendEvent(Event::magnifyEvent({10, 10}, 0.1));  // not over v
  ASSERT_EQ(v->magnifications.size(), 1u);
  EXPECT_EQ(v->locals[0], (Point{10, 10}));

  // From Qt: a zoom gesture at Qt (5, 90) of v is 10 up from its bottom.
  QNativeGestureEvent zoom(Qt::ZoomNativeGesture, QPointingDevice::primaryPointingDevice(), 2, QPointF(5, 90),
                           QPointF(5, 90), QPointF(5, 90), -0.05, QPointF());
  QApplication::sendEvent(v, &zoom);
  ASSERT_EQ(v->magnifications.size(), 2u);
  EXPECT_DOUBLE_EQ(v->magnifications[1], -0.05);
  EXPECT_EQ(v->locals[1], (Point{5, 10}));
  // Other gestures are not pinches.
  QNativeGestureEvent rotate(Qt::RotateNativeGesture, QPointingDevice::primaryPointingDevice(), 2, QPointF(5, 90),
                             QPointF(5, 90), QPointF(5, 90), 10, QPointF());
  QApplication::sendEvent(v, &rotate);
  EXPECT_EQ(v->magnifications.size(), 2u);
}

TEST(WindowlessEvents, QtMouseEventsReachViewsOutsideAWindow) {
  View root(Rect{0, 0, 100, 100});
  auto* target = new RecordingView(Rect{10, 10, 30, 30});
  auto* other = new RecordingView(Rect{60, 10, 30, 30});
  root.addSubview(target);
  root.addSubview(other);
  auto send = [](View* v, QEvent::Type t, QPointF p, Qt::MouseButton b, Qt::MouseButtons bs) {
    QMouseEvent e(t, p, p, p, b, bs, Qt::NoModifier);
    e.setTimestamp(50000);
    QApplication::sendEvent(v, &e);
  };
  send(target, QEvent::MouseButtonPress, {5, 25}, Qt::LeftButton, Qt::LeftButton);
  send(target, QEvent::MouseMove, {60, 25}, Qt::NoButton, Qt::LeftButton);  // over `other`
  send(target, QEvent::MouseButtonRelease, {60, 25}, Qt::LeftButton, Qt::NoButton);
  ASSERT_EQ(target->seen.size(), 3u);
  EXPECT_EQ(target->seen[0].local, (Point{5, 5}));
  EXPECT_EQ(target->seen[1].type, EventType::LeftMouseDragged);
  EXPECT_EQ(target->seen[2].type, EventType::LeftMouseUp);
  EXPECT_TRUE(other->seen.empty());
}

namespace {
class SelfRemovingView : public View {
public:
  using View::View;
  void mouseUp(const Event&) override { removeFromSuperview(); }  // dropped: destroyed here
};
}  // namespace

TEST(EventLifetime, AViewMayDestroyItselfInItsMouseUp) {
  // As a button's action that closes what holds the button.
  Window w(Rect{0, 0, 100, 100});
  QPointer<View> v = new SelfRemovingView(Rect{0, 0, 50, 50});
  w.contentView()->addSubview(v.data());
  w.contentView()->show();
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 10), QPointF(10, 60), QPointF(10, 60), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(v.data(), &press);
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(10, 10), QPointF(10, 60), QPointF(10, 60), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(v.data(), &release);
  EXPECT_TRUE(v.isNull());
  EXPECT_TRUE(w.contentView()->subviews().empty());

  // The same through the window system's path, as a real click arrives.
  QPointer<View> again = new SelfRemovingView(Rect{0, 0, 50, 50});
  w.contentView()->addSubview(again.data());
  QWindow* handle = w.contentView()->windowHandle();
  ASSERT_NE(handle, nullptr);
  QTest::mouseClick(handle, Qt::LeftButton, Qt::NoModifier, QPoint(10, 60));
  QCoreApplication::processEvents();
  EXPECT_TRUE(again.isNull());
  w.contentView()->hide();
}

TEST(WindowSystemPath, MovesThroughTheWindowReachTrackingAreasAndCursorRects) {
  Window w(Rect{0, 0, 100, 100});
  auto* v = new RecordingView(Rect{0, 0, 50, 50});
  v->addTrackingArea(std::make_shared<TrackingArea>(
      Rect{}, TrackingAreaOption::MouseEnteredAndExited | TrackingAreaOption::ActiveAlways |
                  TrackingAreaOption::InVisibleRect,
      v, QVariant("v")));
  w.contentView()->addSubview(v);
  w.contentView()->show();
  QWindow* handle = w.contentView()->windowHandle();
  ASSERT_NE(handle, nullptr);
  QTest::mouseMove(handle, QPoint(80, 20));  // top right: outside v
  QCoreApplication::processEvents();
  EXPECT_TRUE(v->entered.empty());
  QTest::mouseMove(handle, QPoint(10, 90));  // bottom left: in v
  QCoreApplication::processEvents();
  EXPECT_EQ(v->entered, std::vector<QString>{"v"});
  QTest::mouseMove(handle, QPoint(90, 90));
  QCoreApplication::processEvents();
  EXPECT_EQ(v->exited, std::vector<QString>{"v"});
  w.contentView()->hide();
}

TEST_F(WindowEvents, AViewThatLeavesAndComesBackIsEnteredAgain) {
  a->addTrackingArea(std::make_shared<TrackingArea>(
      Rect{0, 0, 100, 100}, TrackingAreaOption::MouseEnteredAndExited | TrackingAreaOption::ActiveAlways, a,
      QVariant("a")));
  window->sendEvent(mouse(EventType::MouseMoved, {30, 30}));
  ASSERT_EQ(a->entered.size(), 1u);
  a->setHidden(true);
  window->sendEvent(mouse(EventType::MouseMoved, {31, 31}));
  a->setHidden(false);
  window->sendEvent(mouse(EventType::MouseMoved, {32, 32}));
  EXPECT_EQ(a->entered.size(), 2u);
  std::unique_ptr<View> out = a->removeFromSuperview();
  window->contentView()->addSubview(out.release());
  window->sendEvent(mouse(EventType::MouseMoved, {33, 33}));
  EXPECT_EQ(a->entered.size(), 3u);
}
