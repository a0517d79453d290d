#pragma once

#include "platform/ui/Control.h"

namespace platform {

// Two arrows that step a value up and down within a range.
class Stepper : public Control {
  Q_OBJECT
 public:
  explicit Stepper(const Rect& frame = {});
  double minValue() const { return min_; }
  void setMinValue(double v) { min_ = v; setDoubleValue(value_); }
  double maxValue() const { return max_; }
  void setMaxValue(double v) { max_ = v; setDoubleValue(value_); }
  double increment() const { return increment_; }
  void setIncrement(double v) { increment_ = v; }
  bool valueWraps() const { return wraps_; }
  void setValueWraps(bool v) { wraps_ = v; }
  QVariant objectValue() const override { return value_; }
  void setObjectValue(const QVariant& v) override { setDoubleValue(v.toDouble()); }
  void setDoubleValue(double v) override;

  // One step as a click on an arrow; sends the action when the value moved
  // (or wrapped).
  void stepUp();
  void stepDown();
  // The upper half of the view is the up arrow.
  void mouseDown(const Event& e) override;
  void drawRect(const Rect& dirtyRect, GraphicsContext& context) override;

 private:
  void step(double by);
  double min_ = 0, max_ = 59, value_ = 0, increment_ = 1;
  bool wraps_ = false;
};

}  // namespace platform
