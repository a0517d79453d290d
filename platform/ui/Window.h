#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/core/Geometry.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/Responder.h"

class QWidget;

namespace platform {

class Toolbar;
class TrackingArea;
class View;
class ViewController;
class Window;
class WindowController;
class WindowHost;
enum class WindowOrderingMode;

// Style bits as the platform numbers them.
namespace WindowStyleMask {
inline constexpr uint64_t Borderless = 0;
inline constexpr uint64_t Titled = 1 << 0;
inline constexpr uint64_t Closable = 1 << 1;
inline constexpr uint64_t Miniaturizable = 1 << 2;
inline constexpr uint64_t Resizable = 1 << 3;
inline constexpr uint64_t UtilityWindow = 1 << 4;
inline constexpr uint64_t FullScreen = 1 << 14;
}  // namespace WindowStyleMask

enum class WindowTitleVisibility { Visible = 0, Hidden = 1 };

namespace WindowLevel {
inline constexpr qint64 Normal = 0;
inline constexpr qint64 Floating = 3;
inline constexpr qint64 ModalPanel = 8;
}  // namespace WindowLevel

// Posted with the window as sender; the delegate hears each first.
inline const QString WindowDidBecomeKeyNotification = QStringLiteral("WindowDidBecomeKeyNotification");
inline const QString WindowDidResignKeyNotification = QStringLiteral("WindowDidResignKeyNotification");
inline const QString WindowDidBecomeMainNotification = QStringLiteral("WindowDidBecomeMainNotification");
inline const QString WindowDidResignMainNotification = QStringLiteral("WindowDidResignMainNotification");
inline const QString WindowWillCloseNotification = QStringLiteral("WindowWillCloseNotification");
inline const QString WindowDidResizeNotification = QStringLiteral("WindowDidResizeNotification");
inline const QString WindowDidMoveNotification = QStringLiteral("WindowDidMoveNotification");
inline const QString WindowDidEndLiveResizeNotification = QStringLiteral("WindowDidEndLiveResizeNotification");
inline const QString WindowWillEnterFullScreenNotification = QStringLiteral("WindowWillEnterFullScreenNotification");
inline const QString WindowDidEnterFullScreenNotification = QStringLiteral("WindowDidEnterFullScreenNotification");
inline const QString WindowWillExitFullScreenNotification = QStringLiteral("WindowWillExitFullScreenNotification");
inline const QString WindowDidExitFullScreenNotification = QStringLiteral("WindowDidExitFullScreenNotification");
inline const QString WindowWillBeginSheetNotification = QStringLiteral("WindowWillBeginSheetNotification");
inline const QString WindowDidEndSheetNotification = QStringLiteral("WindowDidEndSheetNotification");

// What a window asks and tells its delegate; every method is optional. The
// notification methods get the notification that is posted (sender: the
// window), so one handler serves as delegate method and observer.
class WindowDelegate {
public:
  virtual ~WindowDelegate() = default;
  // nullopt: does not answer, the window closes.
  virtual std::optional<bool> windowShouldClose(Window* sender) {
    (void)sender;
    return std::nullopt;
  }
  // A size the user is dragging to (frame size); nullopt keeps it.
  virtual std::optional<Size> windowWillResize(Window* sender, Size toSize) {
    (void)sender, (void)toSize;
    return std::nullopt;
  }
  virtual void windowWillClose(const Notification& n) { (void)n; }
  virtual void windowDidBecomeKey(const Notification& n) { (void)n; }
  virtual void windowDidResignKey(const Notification& n) { (void)n; }
  virtual void windowDidBecomeMain(const Notification& n) { (void)n; }
  virtual void windowDidResignMain(const Notification& n) { (void)n; }
  virtual void windowDidResize(const Notification& n) { (void)n; }
  virtual void windowDidMove(const Notification& n) { (void)n; }
  virtual void windowDidEndLiveResize(const Notification& n) { (void)n; }
  virtual void windowWillEnterFullScreen(const Notification& n) { (void)n; }
  virtual void windowDidEnterFullScreen(const Notification& n) { (void)n; }
  virtual void windowWillExitFullScreen(const Notification& n) { (void)n; }
  virtual void windowDidExitFullScreen(const Notification& n) { (void)n; }
  virtual void windowWillBeginSheet(const Notification& n) { (void)n; }
  virtual void windowDidEndSheet(const Notification& n) { (void)n; }
};

// A window: a root content view, the first responder, event routing (mouse
// to the hit view, drags and releases to the view that took the press, key
// equivalents to the views and the main menu, other keys to the first
// responder, tracking areas and cursor rectangles on mouse moves), its
// style, level, key and main state, sheets, toolbar, and conversions to the
// screen. The frame is in screen coordinates (bottom-left origin, y up); the
// title bar and the menu bar are the desktop's, outside it, and a shown
// toolbar takes the top of it: the content rectangle is the frame less the
// toolbar. Its next responder is the window's controller hook.
//
// On screen the window is a top-level QWidget made when it is first ordered
// front; before that (and in tests) it is the model alone.
class Window : public Responder {
public:
  explicit Window(const Rect& frame = {});
  // The frame is the content rectangle (there is no toolbar yet).
  Window(const Rect& contentRect, uint64_t styleMask);
  ~Window() override;

  Rect frame() const { return frame_; }
  // Kept within the minimum and maximum sizes; did-move and did-resize
  // follow a change.
  void setFrame(const Rect& frame);
  void setFrame(const Rect& frame, bool display) { (void)display, setFrame(frame); }
  // Takes the frame at once; what the user sees may move there smoothly.
  void setFrame(const Rect& frame, bool display, bool animate) { (void)animate, setFrame(frame, display); }
  void setFrameOrigin(Point origin) { setFrame({origin, frame_.size}); }
  void setFrameTopLeftPoint(Point topLeft) { setFrame({{topLeft.x, topLeft.y - frame_.size.height}, frame_.size}); }
  void setContentSize(Size size);
  Rect contentRectForFrameRect(const Rect& frame) const;
  Rect frameRectForContentRect(const Rect& content) const;
  Rect contentLayoutRect() const;
  View* contentView() const { return contentView_.get(); }
  // The content view fills the content rectangle; the previous one is
  // destroyed.
  void setContentView(std::unique_ptr<View> view);

  // A controller whose view becomes the content view; it hears
  // viewWillAppear / viewDidAppear when the window is ordered in and the
  // disappear pair when it is ordered out.
  const std::shared_ptr<ViewController>& contentViewController() const { return contentViewController_; }
  void setContentViewController(std::shared_ptr<ViewController> controller);

  uint64_t styleMask() const { return styleMask_; }
  void setStyleMask(uint64_t mask);
  qint64 level() const { return level_; }
  void setLevel(qint64 level);
  // On this platform the application's menu bar sits in the main windows
  // (the shelf, the readers) only; dialogs, panels and sheets have none.
  bool showsMenuBar() const { return showsMenuBar_; }
  void setShowsMenuBar(bool shows);
  const QString& title() const { return title_; }
  void setTitle(const QString& title);
  // Hidden: the desktop's title bar shows no text.
  WindowTitleVisibility titleVisibility() const { return titleVisibility_; }
  void setTitleVisibility(WindowTitleVisibility v);
  double alphaValue() const { return alpha_; }
  void setAlphaValue(double alpha);
  // Frame sizes the user cannot go below or above (0: no maximum).
  Size minSize() const { return minSize_; }
  void setMinSize(Size size);
  Size maxSize() const { return maxSize_; }
  void setMaxSize(Size size);
  // The same limits for the content rectangle.
  void setContentMinSize(Size size);
  void setContentMaxSize(Size size);
  Size constrainFrameSize(Size size) const;
  // Puts the window in the middle of the main screen's visible frame.
  void center();
  // One step of a cascade from the top left of the visible screen: the
  // first step whose top left none of `others` holds. The window keeps its
  // size where it fits and otherwise gives up what the step takes, so it
  // stays within the visible screen.
  void cascadeAmong(const std::vector<const Window*>& others);
  static constexpr double kCascadeStep = 22;

  WindowDelegate* delegate() const { return delegate_; }
  void setDelegate(WindowDelegate* delegate) { delegate_ = delegate; }
  WindowController* windowController() const;
  void setWindowController(WindowController* controller);

  // The frame is stored under "Window Frame <name>" in the user defaults on
  // every move, resize and close; setting the name takes a stored frame
  // (answering whether there was one).
  bool setFrameAutosaveName(const QString& name);
  const QString& frameAutosaveName() const { return autosaveName_; }
  void saveFrameUsingName(const QString& name) const;
  // A stored frame that is not a usable rectangle is ignored; one that is
  // entirely off the screen is moved back onto it.
  bool setFrameUsingName(const QString& name);
  static QString frameDefaultsKey(const QString& name);

  // Ordering. A window is visible from orderFront to orderOut or close.
  void orderFront();
  void orderFrontRegardless() { orderFront(); }
  void makeKeyAndOrderFront();
  void orderOut();
  bool isVisible() const { return visible_; }
  // As the close button: asks the delegate's windowShouldClose, then
  // closes. A window without a close button beeps.
  void performClose();
  // Will-close (delegate, then every observer), ends the sheets still
  // attached (ModalResponseAbort), orders out and tells the controller.
  void close();
  bool isMiniaturized() const { return miniaturized_; }
  void miniaturize();
  void deminiaturize();

  bool isFullScreen() const { return (styleMask_ & WindowStyleMask::FullScreen) != 0; }
  // Enters or leaves full screen with will/did notifications; the frame
  // before is restored on leaving.
  void toggleFullScreen();

  // The toolbar shown above the content (not owned by the window alone).
  const std::shared_ptr<Toolbar>& toolbar() const { return toolbar_; }
  void setToolbar(std::shared_ptr<Toolbar> toolbar);
  void toggleToolbarShown();
  // The root view that holds the toolbar's item views (window
  // coordinates above the content); null without a toolbar.
  View* toolbarView() const { return toolbarView_.get(); }

  // Sheets: a window shown on this one, window-modal (this window takes no
  // input while one is attached). A sheet begun while another shows waits
  // until the earlier ones end. The completion runs exactly once when the
  // sheet ends, from inside (the sheet asks its parent) or from outside,
  // after the sheet was ordered out; it may begin another sheet or destroy
  // the sheet window. Destroying a window drops the completions of its
  // sheets (and of itself as a sheet) without running them.
  void beginSheet(Window* sheet, std::function<void(qint64 returnCode)> completionHandler = {});
  void endSheet(Window* sheet);  // ModalResponseStop
  void endSheet(Window* sheet, qint64 returnCode);
  Window* attachedSheet() const { return sheets_.empty() ? nullptr : sheets_.front(); }
  const std::vector<Window*>& sheets() const { return sheets_; }
  Window* sheetParent() const { return sheetParent_; }
  bool isSheet() const { return sheetParent_ != nullptr; }

  // Child windows (a loupe over the page) stay above their parent, move
  // with it and are ordered out with it. Not owned.
  void addChildWindow(Window* child, WindowOrderingMode place);
  void removeChildWindow(Window* child);
  const std::vector<Window*>& childWindows() const { return children_; }
  Window* parentWindow() const { return parentWindow_; }

  virtual bool canBecomeKeyWindow() const;
  virtual bool canBecomeMainWindow() const;

  Responder* firstResponder() const;
  // False when the current first responder refuses to resign; a responder
  // that refuses to become first leaves the window as first responder.
  bool makeFirstResponder(Responder* responder);

  void sendEvent(const Event& event);
  bool acceptsMouseMovedEvents() const { return acceptsMouseMoved_; }
  void setAcceptsMouseMovedEvents(bool v) { acceptsMouseMoved_ = v; }

  // The main screen's factor unless one was set for this window.
  double backingScaleFactor() const;
  void setBackingScaleFactor(double s);
  Rect convertRectToScreen(const Rect& r) const { return r.offset(frame_.origin.x, frame_.origin.y); }
  Rect convertRectFromScreen(const Rect& r) const { return r.offset(-frame_.origin.x, -frame_.origin.y); }
  Point convertPointToScreen(Point p) const { return {p.x + frame_.origin.x, p.y + frame_.origin.y}; }
  Point convertPointFromScreen(Point p) const { return {p.x - frame_.origin.x, p.y - frame_.origin.y}; }
  Rect convertRectToBacking(const Rect& r) const {
    const double s = backingScaleFactor();
    return {r.origin.x * s, r.origin.y * s, r.size.width * s, r.size.height * s};
  }

  // Key and main state, with did-become and did-resign notifications (the
  // one losing it first). A window that cannot become key or main is left
  // as it is.
  void makeKeyWindow();
  bool isKeyWindow() const { return keyWindow() == this; }
  static Window* keyWindow();
  void makeMainWindow();
  bool isMainWindow() const { return mainWindow() == this; }
  static Window* mainWindow();
  virtual void becomeKeyWindow() {}
  virtual void resignKeyWindow() {}
  virtual void becomeMainWindow() {}
  virtual void resignMainWindow() {}
  // Every window that exists, front-most first among the visible ones.
  static std::vector<Window*> windows();

  // Key equivalents: the views (performKeyEquivalent), then the main menu.
  virtual bool performKeyEquivalent(const Event& event);

  // The on-screen widget, made when needed; null before the window was
  // ordered front. Tests use it to drive the desktop's side.
  QWidget* hostWidget() const;
  // The desktop moved or resized the host: the frame follows, with
  // did-move / did-resize, and a resize by the user ends with
  // did-end-live-resize once it rests.
  void hostGeometryChanged(const Rect& frame, bool byUser);
  void endLiveResize();
  // Builds the hosts' menu bars again (the main menu changed).
  static void mainMenuDidChange();

  // Cursor rectangles are rebuilt (resetCursorRects) before the next use.
  void invalidateCursorRectsForView(View* view);
  // A view leaves the window (removed or hidden): it stops being first
  // responder or mouse target.
  void viewWillLeaveWindow(View* view);
  // The pointer left the window: tracking areas it was inside exit, and a
  // first responder that gets mouse-moved events (acceptsMouseMovedEvents)
  // gets a mouseExited without a tracking area unless one of its areas
  // already told it.
  void mouseLeftWindow();

private:
  friend class WindowHost;
  void post(const QString& name, void (WindowDelegate::*method)(const Notification&));
  void applyFrame(const Rect& frame, bool fromHost);
  void layoutRootViews();
  void syncHost();
  QString shownTitle() const;
  void ensureHost();
  void dropHost();
  void showHost();
  void syncToolbarView();
  double toolbarHeight() const;
  void showNextSheet();
  void detachFromParent();
  void resignKeyTo(Window* next);
  void updateTracking(const Event& e, bool dragging);
  void updateCursor(Point locationInWindow);
  View* hitView(Point locationInWindow) const;

  Rect frame_;
  std::unique_ptr<View> contentView_;
  ResponderRef firstResponder_;
  ResponderRef mouseView_;
  ResponderRef rightMouseView_;
  ResponderRef otherMouseView_;
  bool controlClick_ = false;
  bool acceptsMouseMoved_ = false;
  double backingScale_ = 0;  // 0: the screen's
  bool cursorRectsValid_ = false;
  bool cursorFromRect_ = false;

  uint64_t styleMask_ = WindowStyleMask::Titled | WindowStyleMask::Closable | WindowStyleMask::Miniaturizable |
                        WindowStyleMask::Resizable;
  qint64 level_ = WindowLevel::Normal;
  bool showsMenuBar_ = false;
  QString title_;
  WindowTitleVisibility titleVisibility_ = WindowTitleVisibility::Visible;
  double alpha_ = 1;
  Size minSize_{}, maxSize_{}, contentMinSize_{}, contentMaxSize_{};
  WindowDelegate* delegate_ = nullptr;
  ResponderRef controller_;
  QString autosaveName_;
  bool visible_ = false;
  bool closing_ = false;
  bool miniaturized_ = false;
  Rect frameBeforeFullScreen_;
  std::shared_ptr<Toolbar> toolbar_;
  std::unique_ptr<View> toolbarView_;
  std::vector<Window*> sheets_;
  Window* sheetParent_ = nullptr;
  std::vector<Window*> children_;
  Window* parentWindow_ = nullptr;
  std::function<void(qint64)> sheetCompletion_;
  std::shared_ptr<ViewController> contentViewController_;
  std::unique_ptr<WindowHost> host_;
};

}  // namespace platform
