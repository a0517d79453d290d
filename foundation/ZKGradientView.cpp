#include "foundation/ZKGradientView.h"

#include "platform/graphics/Gradient.h"

void ZKGradientView::setColors(const std::vector<platform::Color>& colors) {
  if (colors == colors_) return;
  colors_ = colors;
  setNeedsDisplay(true);
}

void ZKGradientView::drawRect(const platform::Rect& dirtyRect, platform::GraphicsContext& context) {
  (void)dirtyRect;
  const platform::Rect b = bounds();
  if (colors_.size() == 1) {
    context.setFillColor(colors_.front());
    context.fillRect(b);
  } else if (colors_.size() > 1) {
    context.drawLinearGradient(platform::Gradient(colors_), {b.minX(), b.midY()}, {b.maxX(), b.midY()});
  }
}
