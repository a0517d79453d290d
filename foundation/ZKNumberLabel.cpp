#include "foundation/ZKNumberLabel.h"

#include <cmath>

#include "platform/graphics/Path.h"
#include "platform/graphics/Text.h"

using namespace platform;

ZKNumberLabel::ZKNumberLabel(const Rect& frame) : View(frame) { updateFrame(); }

void ZKNumberLabel::setNumber(qint64 number) {
  if (number == number_) return;
  number_ = number;
  updateFrame();
  setNeedsDisplay();
}

void ZKNumberLabel::setHighlighted(bool highlighted) {
  if (highlighted == highlighted_) return;
  highlighted_ = highlighted;
  setNeedsDisplay();
}

void ZKNumberLabel::setFrameColor(const Color& color) {
  if (color == frameColor_) return;
  frameColor_ = color;
  setNeedsDisplay();
}

Rect ZKNumberLabel::estimatedRect() const {
  if (number_ <= 0) return {};
  TextAttributes attributes;
  attributes.font = font();
  const double width = boundingRect(QString::number(number_), {0, 0}, 0, attributes).width();
  const EdgeInsets p = padding();
  return {frame().origin, Size{width + p.left + p.right, kHeight}};
}

void ZKNumberLabel::drawRect(const Rect&, GraphicsContext& context) {
  if (number_ <= 0) return;
  TextAttributes attributes;
  attributes.font = font();
  attributes.foregroundColor = highlighted_ ? Color::darkGray() : Color::white();
  const QString text = QString::number(number_);
  const Size size = sizeWithAttributes(text, attributes);

  Path badge;
  badge.addRoundedRect(bounds(), kCornerRadius, kCornerRadius);
  context.setFillColor(highlighted_ ? Color::calibratedWhite(1.0, 1.0) : frameColor_);
  context.fillPath(badge);

  const double y = std::floor(float((bounds().height() - size.height) * 0.5));
  drawText(context, text, Rect{padding().left, y, size.width, size.height}, attributes);
}
