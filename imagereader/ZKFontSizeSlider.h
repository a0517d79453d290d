#pragma once

#include "platform/ui/Responder.h"
#include "platform/ui/View.h"

// A slider drawn from pictures ("bar_fontsize_l/c/r", "thumb_fontsize_n/p")
// with whole-number positions and three actions: on press, while dragging
// and on a release that changed the value. The thumb and the bar ends are 24
// points wide; the track runs 12 points in from each end.
class ZKFontSizeSlider : public platform::View {
  Q_OBJECT
 public:
  explicit ZKFontSizeSlider(const platform::Rect& frame = {});

  float value() const { return value_; }
  void setValue(float value);
  float minValue() const { return minValue_; }
  void setMinValue(float v) { minValue_ = v; }
  float maxValue() const { return maxValue_; }
  void setMaxValue(float v) { maxValue_ = v; }
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool v) { enabled_ = v; }
  bool isMouseDown() const { return mouseDown_; }

  platform::Responder* target() const { return target_.get(); }
  void setTarget(platform::Responder* target) { target_ = target; }
  void setDownAction(platform::Selector s) { downAction_ = std::move(s); }
  void setAction(platform::Selector s) { action_ = std::move(s); }
  void setContinuousAction(platform::Selector s) { continuousAction_ = std::move(s); }

  float positionWithValue(float value) const;
  float valueWithPosition(float x) const;
  platform::Rect thumbRect() const;

  void drawRect(const platform::Rect& dirtyRect, platform::GraphicsContext& context) override;
  void mouseDown(const platform::Event& e) override;
  void mouseDragged(const platform::Event& e) override;
  void mouseUp(const platform::Event& e) override;

 private:
  void send(const std::optional<platform::Selector>& action);

  float value_ = 0, minValue_ = 0, maxValue_ = 0;
  float savedValue_ = 0, mouseOffset_ = 0;
  bool enabled_ = true;
  bool mouseDown_ = false;
  platform::ResponderRef target_;
  std::optional<platform::Selector> downAction_, action_, continuousAction_;
};
