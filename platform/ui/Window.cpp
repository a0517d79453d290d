#include "platform/ui/Window.h"

#include <cmath>

#include "platform/graphics/Screen.h"
#include "platform/ui/View.h"

namespace platform {

namespace {
Window*& keyWindowSlot() {
  static Window* w = nullptr;
  return w;
}
Window*& mainWindowSlot() {
  static Window* w = nullptr;
  return w;
}

void collectViews(View* v, std::vector<View*>& out) {
  if (!v || v->isHidden()) return;
  out.push_back(v);
  for (View* s : v->subviews()) collectViews(s, out);
}

// Hidden views included: they are the ones leaving.
void resetTracking(View* v, int depth) {
  if (!v || depth > 1000) return;
  for (const auto& area : v->trackingAreas()) area->setInside(false);
  for (View* s : v->subviews()) resetTracking(s, depth + 1);
}
}  // namespace

Window::Window(const Rect& frame) : frame_(frame) { setContentView(std::make_unique<View>()); }

Window::~Window() {
  clearWeakReferences();
  if (keyWindowSlot() == this) keyWindowSlot() = nullptr;
  if (mainWindowSlot() == this) mainWindowSlot() = nullptr;
  if (contentView_) contentView_->window_ = nullptr;
}

void Window::setFrame(const Rect& f) {
  if (!std::isfinite(f.origin.x) || !std::isfinite(f.origin.y) || !std::isfinite(f.size.width) ||
      !std::isfinite(f.size.height))
    return;
  frame_ = f;
  if (contentView_) contentView_->setFrame({0, 0, f.size.width, f.size.height});
}

void Window::setContentView(std::unique_ptr<View> view) {
  if (contentView_) contentView_->window_ = nullptr;
  contentView_ = std::move(view);
  if (!contentView_) return;
  if (contentView_->superview()) contentView_->removeFromSuperview().release();
  contentView_->window_ = this;
  contentView_->setFrame({0, 0, frame_.size.width, frame_.size.height});
  cursorRectsValid_ = false;
}

Responder* Window::firstResponder() const {
  Responder* r = firstResponder_.get();
  return r ? r : const_cast<Window*>(this);
}

bool Window::makeFirstResponder(Responder* r) {
  Responder* current = firstResponder_.get();
  if (r == current || (r == this && !current)) return true;
  if (current && !current->resignFirstResponder()) return false;
  firstResponder_ = nullptr;
  if (r && r != this && r->becomeFirstResponder()) {
    firstResponder_ = r;
    if (auto* v = dynamic_cast<View*>(r)) {
      v->setFocusPolicy(Qt::ClickFocus);
      v->setFocus(Qt::OtherFocusReason);
    }
  }
  return true;
}

double Window::backingScaleFactor() const { return backingScale_ > 0 ? backingScale_ : Screen::backingScaleFactor(); }

void Window::setBackingScaleFactor(double s) {
  if (std::isfinite(s) && s > 0) backingScale_ = s;
}

void Window::makeKeyWindow() { keyWindowSlot() = this; }
Window* Window::keyWindow() { return keyWindowSlot(); }
void Window::makeMainWindow() { mainWindowSlot() = this; }
Window* Window::mainWindow() { return mainWindowSlot(); }

void Window::invalidateCursorRectsForView(View*) { cursorRectsValid_ = false; }

void Window::viewWillLeaveWindow(View* view) {
  auto inside = [view](const ResponderRef& ref) {
    auto* v = dynamic_cast<View*>(ref.get());
    return v && v->isDescendantOf(view);
  };
  if (inside(firstResponder_)) firstResponder_ = nullptr;
  if (inside(mouseView_)) mouseView_ = nullptr;
  if (inside(rightMouseView_)) rightMouseView_ = nullptr;
  if (inside(otherMouseView_)) otherMouseView_ = nullptr;
  // Its tracking areas start outside again when it comes back.
  resetTracking(view, 0);
  cursorRectsValid_ = false;
}

View* Window::hitView(Point p) const { return contentView_ ? contentView_->hitTest(p) : nullptr; }

void Window::sendEvent(const Event& in) {
  Event e = in;
  e.setWindow(this);
  switch (e.type()) {
    case EventType::LeftMouseDown: {
      View* target = hitView(e.locationInWindow());
      controlClick_ = (e.modifierFlags() & ModifierFlag::Control) != 0;
      if (!target) return;
      if (controlClick_) {
        // Control-click is a right click.
        e.setType(EventType::RightMouseDown);
        rightMouseView_ = target;
        target->rightMouseDown(e);
        return;
      }
      if (target != firstResponder_.get() && target->acceptsFirstResponder()) makeFirstResponder(target);
      mouseView_ = target;
      target->mouseDown(e);
      return;
    }
    case EventType::LeftMouseDragged:
      updateTracking(e, true);
      if (controlClick_) {
        e.setType(EventType::RightMouseDragged);
        if (Responder* r = rightMouseView_.get()) r->rightMouseDragged(e);
      } else if (Responder* r = mouseView_.get()) {
        r->mouseDragged(e);
      }
      return;
    case EventType::LeftMouseUp:
      if (controlClick_) {
        e.setType(EventType::RightMouseUp);
        if (Responder* r = rightMouseView_.get()) r->rightMouseUp(e);
        rightMouseView_ = nullptr;
        controlClick_ = false;
      } else if (Responder* r = mouseView_.get()) {
        mouseView_ = nullptr;
        r->mouseUp(e);
      }
      return;
    case EventType::RightMouseDown:
      if (View* target = hitView(e.locationInWindow())) {
        rightMouseView_ = target;
        target->rightMouseDown(e);
      }
      return;
    case EventType::RightMouseDragged:
      if (Responder* r = rightMouseView_.get()) r->rightMouseDragged(e);
      return;
    case EventType::RightMouseUp:
      if (Responder* r = rightMouseView_.get()) r->rightMouseUp(e);
      rightMouseView_ = nullptr;
      return;
    case EventType::OtherMouseDown:
      if (View* target = hitView(e.locationInWindow())) {
        otherMouseView_ = target;
        target->otherMouseDown(e);
      }
      return;
    case EventType::OtherMouseDragged: return;
    case EventType::OtherMouseUp:
      if (Responder* r = otherMouseView_.get()) r->otherMouseUp(e);
      otherMouseView_ = nullptr;
      return;
    case EventType::MouseMoved:
      updateTracking(e, false);
      updateCursor(e.locationInWindow());
      if (acceptsMouseMoved_) firstResponder()->mouseMoved(e);
      return;
    case EventType::ScrollWheel:
      if (View* target = hitView(e.locationInWindow())) target->scrollWheel(e);
      return;
    case EventType::Magnify:
      if (View* target = hitView(e.locationInWindow())) target->magnifyWithEvent(e);
      return;
    case EventType::KeyDown:
    case EventType::KeyUp:
    case EventType::FlagsChanged: firstResponder()->dispatchEvent(e); return;
    case EventType::MouseEntered:
    case EventType::MouseExited:
    case EventType::CursorUpdate:
      if (auto& area = e.trackingArea())
        if (Responder* owner = area->owner()) owner->dispatchEvent(e);
      return;
  }
}

void Window::updateTracking(const Event& e, bool dragging) {
  std::vector<View*> views;
  collectViews(contentView_.get(), views);
  struct Change {
    std::shared_ptr<TrackingArea> area;
    bool entering;
  };
  std::vector<Change> changes;
  std::vector<std::shared_ptr<TrackingArea>> moved;
  for (View* v : views) {
    if (v->trackingAreas().empty()) continue;
    const Point p = v->convertPointFromView(e.locationInWindow(), nullptr);
    for (const auto& area : v->trackingAreas()) {
      const uint64_t o = area->options();
      if (dragging && !(o & TrackingAreaOption::EnabledDuringMouseDrag)) continue;
      if ((o & TrackingAreaOption::ActiveWhenFirstResponder) && firstResponder_.get() != v) continue;
      const Rect r = (o & TrackingAreaOption::InVisibleRect) ? v->visibleRect() : area->rect();
      const bool inside = v->isMousePoint(p, r);
      if (inside != area->isInside()) {
        area->setInside(inside);
        changes.push_back({area, inside});
      }
      if (inside && (o & TrackingAreaOption::MouseMoved)) moved.push_back(area);
    }
  }
  // Exits first, so that a cursor set on entering the next area stays.
  std::stable_sort(changes.begin(), changes.end(), [](const Change& a, const Change& b) { return !a.entering && b.entering; });
  for (auto& c : changes) {
    Responder* owner = c.area->owner();
    if (!owner) continue;
    const uint64_t o = c.area->options();
    if (o & TrackingAreaOption::MouseEnteredAndExited) {
      Event ee = Event::enterExitEvent(c.entering ? EventType::MouseEntered : EventType::MouseExited,
                                       e.locationInWindow(), c.area, this);
      if (c.entering) owner->mouseEntered(ee);
      else owner->mouseExited(ee);
    }
    if (c.entering && (o & TrackingAreaOption::CursorUpdate))
      owner->cursorUpdate(Event::enterExitEvent(EventType::CursorUpdate, e.locationInWindow(), c.area, this));
  }
  for (auto& a : moved)
    if (Responder* owner = a->owner()) owner->mouseMoved(e);
}

void Window::mouseLeftWindow() {
  std::vector<View*> views;
  collectViews(contentView_.get(), views);
  std::vector<std::shared_ptr<TrackingArea>> left;
  for (View* v : views)
    for (const auto& area : v->trackingAreas())
      if (area->isInside()) {
        area->setInside(false);
        left.push_back(area);
      }
  ResponderRef told;
  Responder* first = firstResponder_.get();
  for (auto& area : left) {
    Responder* owner = area->owner();
    if (owner && (area->options() & TrackingAreaOption::MouseEnteredAndExited)) {
      if (owner == first) told = owner;
      owner->mouseExited(Event::enterExitEvent(EventType::MouseExited, {-1, -1}, area, this));
    }
  }
  // The views that follow the pointer through mouse-moved events learn of
  // its leaving too, even without a tracking area of their own: an event
  // without an area.
  first = firstResponder_.get();
  if (acceptsMouseMoved_ && first && !told)
    first->mouseExited(Event::enterExitEvent(EventType::MouseExited, {-1, -1}, nullptr, this));
  if (cursorFromRect_) {
    Cursor::arrowCursor().set();
    cursorFromRect_ = false;
  }
}

void Window::updateCursor(Point p) {
  std::vector<View*> views;
  collectViews(contentView_.get(), views);
  if (!cursorRectsValid_) {
    for (View* v : views) {
      v->discardCursorRects();
      v->resetCursorRects();
    }
    cursorRectsValid_ = true;
  }
  // Front-most views come last in the walk.
  for (auto it = views.rbegin(); it != views.rend(); ++it) {
    View* v = *it;
    if (v->cursorRects().empty()) continue;
    const Point local = v->convertPointFromView(p, nullptr);
    const Rect visible = v->visibleRect();
    for (auto cr = v->cursorRects().rbegin(); cr != v->cursorRects().rend(); ++cr) {
      if (v->isMousePoint(local, cr->rect) && v->isMousePoint(local, visible)) {
        cr->cursor.set();
        cursorFromRect_ = true;
        return;
      }
    }
  }
  if (cursorFromRect_) {
    Cursor::arrowCursor().set();
    cursorFromRect_ = false;
  }
}

}  // namespace platform
