#include "foundation/ZKSliderCell.h"

#include <cmath>

#include "foundation/ZKSlider.h"
#include "platform/graphics/Path.h"

using namespace platform;

double ZKSliderCell::filledWidth() const {
  if (!controlView_) return 0;
  const double range = controlView_->maxValue() - controlView_->minValue();
  // Equal ends have no fraction: the track stays empty.
  if (!(range > 0)) return 0;
  const double f = (controlView_->doubleValue() - controlView_->minValue()) / range;
  const double width = f * (controlView_->frame().width() - 8);
  return std::isfinite(width) ? width : 0;
}

void ZKSliderCell::drawBarInside(const Rect& rect, bool, GraphicsContext& context) const {
  Rect track = rect;
  track.size.height = kTrackHeight;
  Path bar;
  bar.addRoundedRect(track, kRadius, kRadius);
  context.setFillColor(Color::lightGray());
  context.fillPath(bar);
  const double filled = filledWidth();
  if (filled <= 0) return;
  Path fill;
  fill.addRoundedRect(Rect{track.origin, Size{filled, track.size.height}}, kRadius, kRadius);
  context.setFillColor(Color::darkGray());
  context.fillPath(fill);
}
