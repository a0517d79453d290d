/*
 * Lays out the knob line and turns press, drag and release into calls of the owner's callbacks.
 * mouseDown records the press point and sets dragging_, which gates the events that follow;
 * endDrag reports a last offset and then clears the flag. A changed frame asks for new
 * constraints, and the cursor area is renewed with them.
 */
#include "shelf/ZKResizer.h"

#include "platform/ui/Cursor.h"
#include "platform/ui/Event.h"

using platform::LayoutConstraint;

ZKResizer::ZKResizer(const platform::Rect& frame) : View(frame) {
  auto knob = std::make_unique<View>();
  knob->setWantsLayer(true);
  knob->setTranslatesAutoresizingMaskIntoConstraints(false);
  knob->layer()->setBackgroundColor(platform::Color::calibratedWhite(double(0.65f), 1.0));
  knob_ = addSubview(std::move(knob));
  setNeedsUpdateConstraints();
}

void ZKResizer::setFrame(const platform::Rect& frame) {
  const bool changed = frame != this->frame();
  View::setFrame(frame);
  if (changed) setNeedsUpdateConstraints();
}

void ZKResizer::updateConstraints() {
  View::updateConstraints();
  if (!knob_) return;
  if (!constraints_.empty()) {
    removeConstraints(constraints_);
    constraints_.clear();
  }
  // Without a width no constraints are kept; the next frame change asks for them again.
  if (bounds().width() == 0) return;
  const platform::ViewsDictionary views{{QStringLiteral("knob"), knob_}};
  auto list = LayoutConstraint::constraintsWithVisualFormat(QStringLiteral("H:[knob(==1)]"), 0, {}, views);
  auto vertical = LayoutConstraint::constraintsWithVisualFormat(QStringLiteral("V:|[knob]|"), 0, {}, views);
  list.insert(list.end(), vertical.begin(), vertical.end());
  list.push_back(LayoutConstraint::constraintWithItem(knob_, platform::LayoutAttribute::CenterX,
                                                      platform::LayoutRelation::Equal, this,
                                                      platform::LayoutAttribute::CenterX, 1, 0));
  constraints_ = list;
  addConstraints(constraints_);
  resetCursorRects();
}

void ZKResizer::resetCursorRects() {
  discardCursorRects();
  addCursorRect(bounds(), platform::Cursor::resizeLeftRightCursor());
}

double ZKResizer::offset(const platform::Event& e) const {
  // Pressed at x 3 and now at x 10 gives 7. If the owner then moves the strip by 7, the same
  // pointer position reads 3 again and gives 0, so successive offsets add up as steps.
  return convertPointFromView(e.locationInWindow(), nullptr).x - downPoint_.x;
}

void ZKResizer::mouseDown(const platform::Event& e) {
  downPoint_ = convertPointFromView(e.locationInWindow(), nullptr);
  dragging_ = platform::mouseInRect(downPoint_, bounds(), isFlipped());
}

void ZKResizer::mouseDragged(const platform::Event& e) {
  if (dragging_ && completion_) completion_(offset(e));
}

void ZKResizer::endDrag(const platform::Event& e) {
  if (completion_) completion_(offset(e));
  dragging_ = false;
}

void ZKResizer::mouseUp(const platform::Event& e) {
  if (e.clickCount() == 2) {
    if (doubleCompletion_) doubleCompletion_();
  } else if (e.clickCount() == 1 && dragging_) {
    endDrag(e);
  }
}

void ZKResizer::mouseExited(const platform::Event& e) {
  // Leaving the strip ends the drag as a release does; later drag events report nothing until a
  // new press.
  if (dragging_) endDrag(e);
}
