#pragma once

#include "foundation/ZKSliderCell.h"
#include "platform/ui/Slider.h"

// A slider whose track is drawn by ZKSliderCell as a thin rounded bar
// filled up to the knob.
class ZKSlider : public platform::Slider {
  Q_OBJECT
 public:
  explicit ZKSlider(const platform::Rect& frame = {});

  const ZKSliderCell& cell() const { return cell_; }
  // The track's rectangle: the bounds' width, centred in height.
  platform::Rect trackRect() const;
  void drawRect(const platform::Rect& dirtyRect, platform::GraphicsContext& context) override;

 private:
  ZKSliderCell cell_;
};
