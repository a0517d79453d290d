#pragma once

#include <vector>

#include "platform/graphics/Color.h"
#include "platform/ui/View.h"

// Paints its bounds with one colour, or a left-to-right gradient through
// several evenly spaced ones.
class ZKGradientView : public platform::View {
  Q_OBJECT
 public:
  explicit ZKGradientView(const platform::Rect& frame = {}) : platform::View(frame) {}

  const std::vector<platform::Color>& colors() const { return colors_; }
  // Redraws only when the colours change.
  void setColors(const std::vector<platform::Color>& colors);
  void drawRect(const platform::Rect& dirtyRect, platform::GraphicsContext& context) override;

 private:
  std::vector<platform::Color> colors_;
};
