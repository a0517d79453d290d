/*
 * Draws an image button and follows the mouse from press to release. The enabled, on and
 * mouse-inside flags decide the picture and the highlight, and their setters ask for a redraw only
 * on a real change. A press sets the mouse-inside flag, dragging keeps it up to date, and the
 * release sends the action only if it is still set.
 */
#include "imagereader/ZKBookPlayerButton.h"

#include <QPointer>
#include <cmath>

#include "foundation/ZKDrawingHelpers.h"
#include "platform/core/Bundle.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/ui/Event.h"

ZKBookPlayerButton::ZKBookPlayerButton(const platform::Rect& frame) : View(frame) {}

void ZKBookPlayerButton::setImageName(const QString& name) {
  // The base name "play" loads play_n.png, play_d.png and play_p.png.
  auto load = [&](const char* suffix) {
    return platform::Image::fromFile(
        platform::Bundle::mainBundle().pathForResource(name + QLatin1String(suffix), QStringLiteral("png")));
  };
  normalImage_ = load("_n");
  pushedImage_ = load("_d");
  dimmedImage_ = load("_p");
  setNeedsDisplay(true);
}

void ZKBookPlayerButton::setEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  setNeedsDisplay(true);
}

void ZKBookPlayerButton::setOn(bool on) {
  if (on == on_) return;
  on_ = on;
  setNeedsDisplay(true);
}

void ZKBookPlayerButton::setMouseInside(bool inside) {
  if (inside == mouseInside_) return;
  mouseInside_ = inside;
  setNeedsDisplay(true);
}

const platform::Image& ZKBookPlayerButton::shownImage() const {
  // Being disabled wins over the other two flags, so a disabled button that is on still shows the
  // dimmed picture.
  if (!enabled_) return dimmedImage_;
  return mouseInside_ || on_ ? pushedImage_ : normalImage_;
}

void ZKBookPlayerButton::drawRect(const platform::Rect&, platform::GraphicsContext& context) {
  const platform::Rect b = bounds();
  if (enabled_ && (mouseInside_ || on_)) {
    // Without a path only the highlight is left out; the picture is still drawn.
    if (auto path = ZKRoundedRectPath(8, b.inset(1, 1))) {
      context.setFillColor(pushedColor_);
      context.fillPath(*path);
    }
  }
  const platform::Image& image = shownImage();
  if (image.isNull()) return;
  const platform::Size s = image.size();
  // Rounded down to whole units: a picture 20 wide in bounds of 33 starts at 6.5, which becomes 6.
  // A picture larger than the bounds gets a negative origin and stays centred.
  context.drawImageUpright(
      {std::floor((b.width() - s.width) / 2), std::floor((b.height() - s.height) / 2), s.width, s.height},
      image, 1.0);
}

void ZKBookPlayerButton::mouseDown(const platform::Event&) {
  if (enabled_) setMouseInside(true);
}

void ZKBookPlayerButton::mouseDragged(const platform::Event& e) {
  if (!enabled_) return;
  // Leaving the bounds drops the highlight and coming back restores it, all within one press.
  setMouseInside(
      platform::mouseInRect(convertPointFromView(e.locationInWindow(), nullptr), bounds(), isFlipped()));
}

void ZKBookPlayerButton::mouseUp(const platform::Event&) {
  if (!enabled_ || !mouseInside_) return;
  // The action may destroy this button. The QPointer then turns null, and the last line does not
  // touch a dead object.
  QPointer<ZKBookPlayerButton> self(this);
  // Without a target the action travels the responder chain.
  if (target()) {
    // A target that does not respond gets nothing, and the action is not passed to the responder
    // chain instead.
    if (targetAction_.targetRespondsToAction()) platform::sendAction(targetAction_.action, target(), this);
  } else {
    platform::sendAction(targetAction_.action, nullptr, this);
  }
  // Cleared after the action, so the button counts as pressed while the action runs.
  if (self) setMouseInside(false);
}
