#pragma once

#include "platform/ui/Control.h"

class QSlider;

namespace platform {

// A horizontal or vertical slider over a range of doubles on Qt's slider.
// Continuous sliders send their action while they move; others on release.
class Slider : public Control {
  Q_OBJECT
 public:
  explicit Slider(const Rect& frame = {});
  double minValue() const { return min_; }
  void setMinValue(double v);
  double maxValue() const { return max_; }
  void setMaxValue(double v);
  QVariant objectValue() const override { return value_; }
  void setObjectValue(const QVariant& v) override { setDoubleValue(v.toDouble()); }
  void setDoubleValue(double v) override;
  bool isVertical() const { return frame().height() > frame().width(); }
  void setEnabled(bool enabled) override;
  void setFrame(const Rect& frame) override;

  // As the user would: moves the knob (sending the action when continuous)
  // and, with `release`, lets go of it.
  void dragTo(double value, bool release);

  static constexpr int kSteps = 10000;

 private:
  void syncKnob();
  double valueForPosition(int position) const;

  QSlider* slider_ = nullptr;
  double min_ = 0, max_ = 1, value_ = 0;
  bool syncing_ = false;
};

}  // namespace platform
