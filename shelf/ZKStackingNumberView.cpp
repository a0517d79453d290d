/*
 * Shows a number centred in a rounded, white-bordered badge. The setters for number, scale and
 * frame return or skip the layout when nothing changes, and otherwise finish in layoutSubviews.
 * That method measures the text in the label's current font, so the text or font must be set
 * before it runs.
 */
#include "shelf/ZKStackingNumberView.h"

#include <cmath>

#include "foundation/Additional.h"

using platform::Font;
using platform::Rect;

ZKStackingNumberView::ZKStackingNumberView(const Rect& frame) : View(frame) {
  auto label = std::make_unique<ZKTextLabel>();
  label->setFont(Font::boldSystemFont(12));
  label->setTextColor(platform::Color::white());
  label->setAlignment(platform::TextAlignment::Left);
  label->setWraps(false);
  label->setStringValue(QStringLiteral("0"));
  label_ = addSubview(std::move(label));
  setWantsLayer(true);
  layer()->setBackgroundColor(Additional::colorWithRGBA(0x5181F8CC));
  layer()->setCornerRadius(frame.size.height / 2);
  layer()->setBorderColor(platform::Color::white());
  layer()->setBorderWidth(2.0);
}

void ZKStackingNumberView::setNumber(qint64 number) {
  if (number == number_) return;
  number_ = number;
  label_->setStringValue(QString::number(number));
  layoutSubviews();
}

void ZKStackingNumberView::setScale(double scale) {
  if (scale == scale_) return;
  scale_ = scale;
  label_->setFont(Font::boldSystemFont(12 * scale));
  layoutSubviews();
}

void ZKStackingNumberView::setFrame(const Rect& frame) {
  // Compared before the base call, which replaces the frame.
  const bool changed = !(frame == this->frame());
  View::setFrame(frame);
  if (changed) layoutSubviews();
}

void ZKStackingNumberView::layoutSubviews() {
  const double w = bounds().size.width, h = bounds().size.height;
  // A badge without height has no room to centre in.
  if (h == 0) return;
  platform::TextAttributes attributes;
  attributes.font = label_->font();
  const Rect text = platform::boundingRect(label_->stringValue(), {}, 0, attributes);
  // Text 13.2 wide gives 14 + 4 = 18; in a badge 30 wide the label starts at 6.
  const double width = std::ceil(text.size.width) + 4, height = std::ceil(text.size.height);
  label_->setFrame(Rect((w - width) * 0.5, (h - height) * 0.5, width, height));
}
