/*
 * Maps mouse positions on a picture-drawn track to whole numbers and reports press, drag and
 * release to a target. Drawing and hit testing both use thumbRect, so the thumb is grabbed where
 * it is seen. mouseDown stores the starting value and the grab offset that the drag and the
 * release then work from.
 */
#include "imagereader/ZKFontSizeSlider.h"

#include <cmath>

#include "platform/core/Bundle.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/ui/Event.h"

namespace {

constexpr float kEnd = 24, kInset = 12;

platform::Image picture(const char* name) {
  return platform::Image::fromFile(
      platform::Bundle::mainBundle().pathForResource(QString::fromLatin1(name), QStringLiteral("png")));
}

}  // namespace

ZKFontSizeSlider::ZKFontSizeSlider(const platform::Rect& frame) : View(frame) {}

// Stores the value as given, neither rounded nor held to the limits, and sends no action.
void ZKFontSizeSlider::setValue(float value) {
  if (value == value_) return;
  value_ = value;
  setNeedsDisplay(true);
}

float ZKFontSizeSlider::positionWithValue(float v) const {
  // Equal limits, as at the start, would divide by zero below; the thumb then rests at the left
  // end.
  if (!(minValue_ < maxValue_)) return kInset;
  // With width 224 and limits 0 to 4 the track is 200 points long, so value 3 lies at 12 + 3 * 200
  // / 4 = 162.
  return kInset + (v - minValue_) * (float(bounds().width()) - 2 * kInset) / (maxValue_ - minValue_);
}

float ZKFontSizeSlider::valueWithPosition(float x) const {
  if (!(minValue_ < maxValue_)) return 0;
  const float w = float(bounds().width());
  if (x <= kInset) return minValue_;
  if (x >= w - kInset) return maxValue_;
  // On that same track x = 100 gives 4 * 88 / 200 = 1.76, hence 2.
  return std::round(minValue_ + (maxValue_ - minValue_) * (x - kInset) / (w - 2 * kInset));
}

platform::Rect ZKFontSizeSlider::thumbRect() const {
  return {double(positionWithValue(value_) - kInset), 0, kEnd, kEnd};
}

void ZKFontSizeSlider::send(const std::optional<platform::Selector>& action) {
  platform::Responder* t = target_.get();
  if (t && action && t->respondsToSelector(*action)) platform::sendAction(action, t, this);
}

void ZKFontSizeSlider::mouseDown(const platform::Event& e) {
  if (!enabled_) return;
  // Saved before a press on the track moves the value, so that such a jump counts as a change on
  // release.
  savedValue_ = value_;
  if (minValue_ < maxValue_) {
    const platform::Point p = convertPointFromView(e.locationInWindow(), nullptr);
    const platform::Rect thumb = thumbRect();
    if (platform::mouseInRect(p, thumb, isFlipped())) {
      // A thumb centred on 112 and pressed at 118 gives -6, which mouseDragged adds to each
      // position.
      mouseOffset_ = float(thumb.minX()) + kInset - float(p.x);  // the thumb keeps its grab point
    } else {
      mouseOffset_ = 0;
      setValue(std::round(valueWithPosition(float(p.x))));
    }
  }
  mouseDown_ = true;
  send(downAction_);
}

void ZKFontSizeSlider::mouseDragged(const platform::Event& e) {
  if (!enabled_ || !(maxValue_ > minValue_)) return;
  const platform::Point p = convertPointFromView(e.locationInWindow(), nullptr);
  setValue(std::round(valueWithPosition(float(p.x) + mouseOffset_)));
  // Sent for each drag event, even when the rounded value stayed the same.
  send(continuousAction_);
}

void ZKFontSizeSlider::mouseUp(const platform::Event&) {
  if (!enabled_) return;
  // Dragging away and back to the starting value sends nothing. isMouseDown() is still true while
  // the action runs.
  if (value_ != savedValue_) send(action_);
  mouseDown_ = false;
  setNeedsDisplay(true);
}

void ZKFontSizeSlider::drawRect(const platform::Rect&, platform::GraphicsContext& context) {
  const double w = bounds().width();
  context.drawImageUpright({0, 0, kEnd, kEnd}, picture("bar_fontsize_l"));
  // The middle picture's first column stretched over the track.
  const platform::Image centre = picture("bar_fontsize_c").cropped({0, 0, 1, kEnd});
  if (w > 2 * kEnd) context.drawImageUpright({kEnd, 0, w - 2 * kEnd, kEnd}, centre);
  context.drawImageUpright({w - kEnd, 0, kEnd, kEnd}, picture("bar_fontsize_r"));
  context.drawImageUpright(thumbRect(), picture(mouseDown_ ? "thumb_fontsize_p" : "thumb_fontsize_n"));
}
