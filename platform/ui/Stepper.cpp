#include "platform/ui/Stepper.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/Path.h"
#include "platform/ui/Event.h"

namespace platform {

Stepper::Stepper(const Rect& frame) : Control(frame) {}

void Stepper::setDoubleValue(double v) {
  if (!std::isfinite(v)) return;
  value_ = max_ >= min_ ? std::clamp(v, min_, max_) : min_;
  setNeedsDisplay();
}

void Stepper::step(double by) {
  if (!isEnabled()) return;
  double next = value_ + by;
  if (next > max_) next = wraps_ ? min_ : max_;
  if (next < min_) next = wraps_ ? max_ : min_;
  if (next == value_) return;
  value_ = next;
  setNeedsDisplay();
  sendAction();
}

void Stepper::stepUp() { step(increment_); }
void Stepper::stepDown() { step(-increment_); }

void Stepper::mouseDown(const Event& e) {
  const Point p = convertPointFromView(e.locationInWindow(), nullptr);
  const bool upper = isFlipped() ? p.y < bounds().midY() : p.y >= bounds().midY();
  upper ? stepUp() : stepDown();
}

void Stepper::drawRect(const Rect&, GraphicsContext& context) {
  const Rect b = bounds().inset(1, 1);
  context.setStrokeColor(Color::deviceWhite(0.6));
  context.strokeRectWithWidth(b, 1);
  context.setFillColor(Color::deviceWhite(isEnabled() ? 0.2 : 0.6));
  const double cx = b.midX(), w = std::min(b.width() / 3, 4.0);
  const double upY = b.minY() + b.height() * 0.75, downY = b.minY() + b.height() * 0.25;
  Path up, down;
  up.moveTo({cx - w, upY - w / 2});
  up.lineTo({cx + w, upY - w / 2});
  up.lineTo({cx, upY + w / 2});
  up.closeSubpath();
  down.moveTo({cx - w, downY + w / 2});
  down.lineTo({cx + w, downY + w / 2});
  down.lineTo({cx, downY - w / 2});
  down.closeSubpath();
  context.addPath(up);
  context.fillPath();
  context.addPath(down);
  context.fillPath();
}

}  // namespace platform
