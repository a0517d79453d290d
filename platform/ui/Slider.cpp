#include "platform/ui/Slider.h"

#include <QSlider>

#include <algorithm>
#include <cmath>

namespace platform {

Slider::Slider(const Rect& frame) : Control(frame) {
  slider_ = new QSlider(isVertical() ? Qt::Vertical : Qt::Horizontal, this);
  slider_->setRange(0, kSteps);
  slider_->setGeometry(0, 0, int(frame.width()), int(frame.height()));
  slider_->show();
  QObject::connect(slider_, &QSlider::sliderMoved, this, [this](int position) {
    if (syncing_) return;
    value_ = valueForPosition(position);
    if (isContinuous()) sendAction();
  });
  QObject::connect(slider_, &QSlider::sliderReleased, this, [this] {
    if (!isContinuous()) sendAction();
  });
  // Clicks on the track and keys move without a drag.
  QObject::connect(slider_, &QSlider::actionTriggered, this, [this](int action) {
    if (syncing_ || action == QAbstractSlider::SliderMove) return;
    value_ = valueForPosition(slider_->sliderPosition());
    sendAction();
  });
  syncKnob();
}

double Slider::valueForPosition(int position) const {
  return min_ + (max_ - min_) * double(position) / kSteps;
}

void Slider::syncKnob() {
  syncing_ = true;
  const double span = max_ - min_;
  slider_->setValue(span > 0 ? int(std::lround((value_ - min_) / span * kSteps)) : 0);
  syncing_ = false;
}

void Slider::setMinValue(double v) {
  min_ = v;
  setDoubleValue(value_);
}

void Slider::setMaxValue(double v) {
  max_ = v;
  setDoubleValue(value_);
}

void Slider::setDoubleValue(double v) {
  if (!std::isfinite(v)) return;
  value_ = max_ >= min_ ? std::clamp(v, min_, max_) : min_;
  syncKnob();
  setNeedsDisplay();
}

void Slider::dragTo(double value, bool release) {
  if (!isEnabled()) return;
  setDoubleValue(value);
  if (isContinuous() || release) sendAction();
}

void Slider::setEnabled(bool enabled) {
  Control::setEnabled(enabled);
  slider_->setEnabled(enabled);
}

void Slider::setFrame(const Rect& frame) {
  Control::setFrame(frame);
  if (!slider_) return;
  slider_->setOrientation(isVertical() ? Qt::Vertical : Qt::Horizontal);
  slider_->setGeometry(0, 0, int(frame.width()), int(frame.height()));
}

}  // namespace platform
