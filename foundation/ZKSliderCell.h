#pragma once

#include "platform/graphics/GraphicsContext.h"

class ZKSlider;

// Draws the track of ZKSlider: a thin rounded bar, light grey, filled dark
// grey up to the knob. The knob is the platform's.
class ZKSliderCell {
 public:
  explicit ZKSliderCell(ZKSlider* controlView = nullptr) : controlView_(controlView) {}

  ZKSlider* controlView() const { return controlView_; }
  void setControlView(ZKSlider* view) { controlView_ = view; }

  // The filled width for the control's value: a fraction of (frame width - 8);
  // 0 for an empty or inverted range.
  double filledWidth() const;
  void drawBarInside(const platform::Rect& rect, bool flipped, platform::GraphicsContext& context) const;

  static constexpr double kTrackHeight = 5;
  static constexpr double kRadius = 2.5;

 private:
  ZKSlider* controlView_;
};
