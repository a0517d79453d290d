#pragma once

#include <memory>
#include <vector>

#include "platform/core/Geometry.h"
#include "platform/ui/Responder.h"

namespace platform {

class TrackingArea;
class View;

// The part of a window that views need: a root content view, the first
// responder, event routing (mouse to the hit view, drags and releases to the
// view that took the press, keys to the first responder, tracking areas and
// cursor rectangles on mouse moves) and conversions to the screen. The frame
// is in screen coordinates (bottom-left origin, y up) and is also the
// content rectangle. Its next responder is the window's controller hook.
class Window : public Responder {
public:
  explicit Window(const Rect& frame = {});
  ~Window() override;

  Rect frame() const { return frame_; }
  void setFrame(const Rect& frame);
  View* contentView() const { return contentView_.get(); }
  // The content view fills the window; the previous one is destroyed.
  void setContentView(std::unique_ptr<View> view);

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

  void makeKeyWindow();
  bool isKeyWindow() const { return keyWindow() == this; }
  static Window* keyWindow();
  void makeMainWindow();
  bool isMainWindow() const { return mainWindow() == this; }
  static Window* mainWindow();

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
};

}  // namespace platform
