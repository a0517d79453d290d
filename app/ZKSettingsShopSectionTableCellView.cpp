/*
 * Draws the row that folds the remaining shops away, with a title on the left and an arrow on the
 * right. Setters store the state and ask for a layout, and layout() then fits the title's font and
 * centres both parts in the current height. ZKShopsTableHost fills the cell and handles clicks on
 * it.
 */
#include "app/ZKSettingsShopSectionTableCellView.h"

#include <cmath>

#include "app/ZKSettingsControls.h"
#include "app/ZKSettingsShopTableCellView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TextField.h"
#include "shelf/ZKShelfText.h"

using platform::Color;
using platform::Rect;

// ---- section cell ---------------------------------------------------------------------------

ZKSettingsShopSectionTableCellView::ZKSettingsShopSectionTableCellView(const Rect& frame) : platform::View(frame) {
  setWantsLayer(true);
  auto title = ZKShopsTableHost::cellText(Rect{4, 0, std::max(0.0, frame.width() - 22), frame.height()});
  title->setTextColor(Color::white());
  titleField_ = addSubview(std::move(title));
  auto image = std::make_unique<platform::ImageView>(Rect{frame.width() - 18, 0, 16, 16});
  image->setAutoresizingMask(ZKSettingsControls::kMinX | ZKSettingsControls::kMinY | ZKSettingsControls::kMaxY);
  expandImageView_ = addSubview(std::move(image));
  // Called directly because expanded_ already starts false, so setExpanded(false) would return
  // early and leave the arrow without an image.
  updateImage();
}

void ZKSettingsShopSectionTableCellView::setExpanded(bool expanded) {
  if (expanded == expanded_) return;
  expanded_ = expanded;
  updateImage();
}

void ZKSettingsShopSectionTableCellView::updateImage() {
  expandImageView_->setImage(
      zkShelfImage(expanded_ ? QStringLiteral("Collapse_Vertical") : QStringLiteral("Expand_Vertical")));
}

void ZKSettingsShopSectionTableCellView::setTitle(const QString& title) {
  titleField_->setStringValue(title);
  setNeedsLayout();
}

void ZKSettingsShopSectionTableCellView::prepareForReuse() {
  titleField_->setStringValue(QString());
  setExpanded(false);
}

void ZKSettingsShopSectionTableCellView::layout() {
  platform::View::layout();
  const double w = frame().width(), h = frame().height();
  // In a 20-point row the arrow sits at y 2. The title starts at 4 and is w - 22 wide, so it ends
  // at w - 18, where the arrow begins.
  expandImageView_->setFrame(Rect{w - 18, std::floor((h - 16) * 0.5), 16, 16});
  const auto [size, textHeight] = ZKShopsTableHost::fittedFont(titleField_->stringValue(), w - 22, h);
  titleField_->setFont(platform::Font::systemFont(size));
  titleField_->setFrame(Rect{4, std::floor((h - textHeight) * 0.5), w - 22, textHeight});
}

