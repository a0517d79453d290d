/*
 * Builds and lays out a section strip whose label is the sole store of its text. Layout runs from
 * setText and setFrame when something has changed, not from the constructor, and measures the
 * label's current string.
 */
#include "shelf/ZKCollectionSectionHeaderView.h"

#include <cmath>

#include "shelf/ZKShelfText.h"

using platform::AutoresizingMask::MaxYMargin;
using platform::AutoresizingMask::MinYMargin;
using platform::AutoresizingMask::WidthSizable;
using platform::Color;
using platform::Rect;

ZKCollectionSectionHeaderView::ZKCollectionSectionHeaderView(const Rect& frame) : View(frame) {
  auto label = std::make_unique<ZKTextLabel>();
  label->setFont(platform::Font::boldSystemFont(13));
  label->setTextColor(Color::calibratedWhite(0.4, 1.0));
  label->setAlignment(platform::TextAlignment::Left);
  label->setAutoresizingMask(WidthSizable | MinYMargin | MaxYMargin);
  textLabel_ = addSubview(std::move(label));
  auto line = std::make_unique<ZKGradientView>();
  line->setColors({Color::clear(), Color::lightGray(), Color::clear()});
  line->setAutoresizingMask(WidthSizable | MaxYMargin);
  lowerlineView_ = addSubview(std::move(line));
}

void ZKCollectionSectionHeaderView::setText(const QString& text) {
  if (text == textLabel_->stringValue()) return;
  textLabel_->setStringValue(text);
  layoutSubviews();
}

// No layout here: the label keeps its old frame until a differing text or frame is set.
void ZKCollectionSectionHeaderView::prepareForReuse() {
  section_ = 0;
  textLabel_->setStringValue(QString());
}

void ZKCollectionSectionHeaderView::setFrame(const Rect& frame) {
  // Compared before the base call, after which frame() would already return the new value.
  const bool changed = !(frame == this->frame());
  View::setFrame(frame);
  if (changed) layoutSubviews();
}

void ZKCollectionSectionHeaderView::layoutSubviews() {
  const double w = bounds().size.width, h = bounds().size.height;
  if (h == 0) return;
  const double textHeight = zkTextSize(textLabel_->stringValue(), textLabel_->font()).height;
  // Centres the text at a whole y: height 30 with text 17 high gives 6.5, floored to 6.
  textLabel_->setFrame(Rect(8, std::floor(float((h - textHeight) * 0.5)), w - 16, textHeight));
  lowerlineView_->setFrame(Rect(8, 0, w - 16, 1));
}
