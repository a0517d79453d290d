#include "foundation/ZKTextButton.h"

#include <QPointer>

#include <cmath>

#include "platform/graphics/Text.h"
#include "platform/ui/Cursor.h"

using namespace platform;

namespace {
const Color kPressedShade = Color::calibratedWhite(0.0, 0.35);
}

ZKTextButton::ZKTextButton(const Rect& frame) : View(frame) {}

ZKTextButton::~ZKTextButton() { targetAction_.target = nullptr; }

void ZKTextButton::setText(const QString& text) {
  if (text == text_) return;
  text_ = text;
  setNeedsDisplay();
}

void ZKTextButton::setEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  setNeedsDisplay();
}

void ZKTextButton::setHighlighted(bool highlighted) {
  if (highlighted == highlighted_) return;
  highlighted_ = highlighted;
  setNeedsDisplay();
}

void ZKTextButton::setMode(qint64 mode) {
  if (mode == mode_) return;
  mode_ = mode;
  updateMode();
}

void ZKTextButton::updateMode() {
  if (mode_ == 1) {
    enabled_ = true;
    textColor_ = Color::rgb(0, 0, 1, 1);
    font_ = Font::systemFont(13);
    if (area_) removeTrackingArea(area_);
    using namespace TrackingAreaOption;
    area_ = std::make_shared<TrackingArea>(bounds(), MouseEnteredAndExited | ActiveAlways | InVisibleRect, this);
    addTrackingArea(area_);
  } else if (mode_ == 2) {
    textColor_ = Color::black();
    disabledTextColor_ = Color::lightGray();
    font_ = Font::systemFont(16);
    if (area_) {
      removeTrackingArea(area_);
      area_.reset();
    }
  }
  setNeedsDisplay();
}

void ZKTextButton::mouseEntered(const Event&) {
  if (mode_ == 1) Cursor::pointingHandCursor().set();
}

void ZKTextButton::mouseExited(const Event&) {
  if (mode_ == 1) Cursor::arrowCursor().set();
}

bool ZKTextButton::isInside(const Event& e) const {
  return isMousePoint(convertPointFromView(e.locationInWindow(), nullptr), bounds());
}

void ZKTextButton::mouseDown(const Event&) {
  if (enabled_) setHighlighted(true);
}

void ZKTextButton::mouseDragged(const Event& e) {
  if (enabled_) setHighlighted(isInside(e));
}

void ZKTextButton::mouseUp(const Event&) {
  if (!enabled_ || !highlighted_) return;
  QPointer<ZKTextButton> self(this);
  if (targetAction_.targetRespondsToAction()) targetAction_.target.get()->performAction(*targetAction_.action, this);
  if (self) setHighlighted(false);
}

Rect ZKTextButton::linkTextRect() const {
  if (text_.isEmpty()) return {};
  TextAttributes attributes;
  attributes.font = font_;
  Rect r = boundingRect(text_, {0, 0}, 0, attributes);
  r.origin.y = 2;
  return r;
}

Rect ZKTextButton::underlineRect() const {
  const Rect t = linkTextRect();
  return {t.origin.x, 0, t.size.width, 1};
}

Point ZKTextButton::centredTextOrigin() const {
  TextAttributes attributes;
  attributes.font = font_;
  const Size size = text_.isEmpty() ? Size{} : boundingRect(text_, {0, 0}, 0, attributes).size;
  return {std::floor(float((bounds().width() - size.width) * 0.5)),
          std::floor(float((bounds().height() - size.height) * 0.5))};
}

void ZKTextButton::drawRect(const Rect&, GraphicsContext& context) {
  TextAttributes attributes;
  attributes.font = font_;
  if (mode_ == 1) {
    const Rect textRect = linkTextRect();
    const Rect underline = underlineRect();
    attributes.foregroundColor = textColor_;
    if (!text_.isEmpty()) drawText(context, text_, textRect, attributes);
    context.setFillColor(textColor_);
    context.fillRect(underline);
    if (highlighted_) {
      context.setBlendMode(BlendMode::Normal);
      context.setFillColor(kPressedShade);
      context.fillRect(underline.united(textRect));
    }
  } else if (mode_ == 2) {
    attributes.foregroundColor = enabled_ ? textColor_ : disabledTextColor_;
    if (!text_.isEmpty()) {
      const Size size = boundingRect(text_, {0, 0}, 0, attributes).size;
      const Point origin = centredTextOrigin();
      drawText(context, text_, Rect{origin, size}, attributes);
    }
    if (highlighted_) {
      context.setBlendMode(BlendMode::Normal);
      context.setFillColor(kPressedShade);
      context.fillRect(bounds());
    }
  }
}
