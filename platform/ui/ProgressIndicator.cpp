#include "platform/ui/ProgressIndicator.h"

#include <cmath>
#include <numbers>

#include "platform/graphics/Path.h"

namespace platform {

ProgressIndicator::ProgressIndicator(const Rect& frame) : View(frame) {
  timer_.setInterval(80);
  QObject::connect(&timer_, &QTimer::timeout, this, [this] {
    phase_ = (phase_ + 1) % 12;
    setNeedsDisplay();
  });
}

void ProgressIndicator::startAnimation() {
  if (timer_.isActive()) return;
  timer_.start();
  setNeedsDisplay();
}

void ProgressIndicator::stopAnimation() {
  timer_.stop();
  setNeedsDisplay();
}

void ProgressIndicator::setDisplayedWhenStopped(bool v) {
  displayedWhenStopped_ = v;
  setNeedsDisplay();
}

void ProgressIndicator::drawRect(const Rect&, GraphicsContext& context) {
  if (!isAnimating() && !displayedWhenStopped_) return;
  const Rect b = bounds();
  const double r = std::min(b.width(), b.height()) / 2;
  const Point c{b.midX(), b.midY()};
  context.setLineWidth(std::max(1.0, r / 6));
  for (int i = 0; i < 12; ++i) {
    // Spokes fade behind the brightest one, clockwise.
    const int age = (phase_ - i + 12) % 12;
    context.setStrokeColor(Color::deviceWhite(0.3, isAnimating() ? 1.0 - age / 14.0 : 0.4));
    const double a = std::numbers::pi / 2 - i * std::numbers::pi / 6;
    Path spoke;
    spoke.moveTo({c.x + std::cos(a) * r * 0.45, c.y + std::sin(a) * r * 0.45});
    spoke.lineTo({c.x + std::cos(a) * r * 0.95, c.y + std::sin(a) * r * 0.95});
    context.addPath(spoke);
    context.strokePath();
  }
}

}  // namespace platform
