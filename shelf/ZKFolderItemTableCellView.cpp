/*
 * Builds a row from an icon, a scrolling label and a count badge, and keeps them in step with the
 * row's selection, images and count. The setters return early when the new value matches the
 * current one. Both images and the selected flag meet in updateIcon(), which picks the picture to
 * show. updateConstraints() replaces the whole layout, reading the label's text and font and the
 * badge's size and count at that moment.
 */
#include "shelf/ZKFolderItemTableCellView.h"

#include "foundation/ZKNumberLabel.h"
#include "foundation/ZKScrollLabel.h"
#include "platform/ui/Event.h"
#include "platform/ui/ImageView.h"
#include "shelf/ZKListCellLayout.h"

using platform::Color;

ZKFolderItemTableCellView::ZKFolderItemTableCellView(const platform::Rect& frame) : platform::View(frame) {
  setTranslatesAutoresizingMaskIntoConstraints(false);
  auto icon = std::make_unique<platform::ImageView>();
  icon->setTranslatesAutoresizingMaskIntoConstraints(false);
  icon->setImageAlignment(platform::ImageAlignment::Center);
  iconView_ = addSubview(std::move(icon));
  auto label = std::make_unique<ZKScrollLabel>();
  label->setTranslatesAutoresizingMaskIntoConstraints(false);
  textLabel_ = addSubview(std::move(label));
  auto number = std::make_unique<ZKNumberLabel>();
  number->setTranslatesAutoresizingMaskIntoConstraints(false);
  number->setHidden(true);
  numberLabel_ = addSubview(std::move(number));
}

// A selected row without a selected picture keeps the normal one, so selecting never blanks the
// icon.
void ZKFolderItemTableCellView::updateIcon() {
  iconView_->setImage(selected_ && !selectedImage_.isNull() ? selectedImage_ : image_);
}

void ZKFolderItemTableCellView::setImage(const platform::Image& image) {
  if (ZKListCellLayout::sameImage(image, image_)) return;
  image_ = image;
  updateIcon();
}

void ZKFolderItemTableCellView::setSelectedImage(const platform::Image& image) {
  if (ZKListCellLayout::sameImage(image, selectedImage_)) return;
  selectedImage_ = image;
  updateIcon();
}

void ZKFolderItemTableCellView::setSelected(bool selected) {
  if (selected == selected_) return;
  selected_ = selected;
  updateIcon();
  textLabel_->setTextColor(selected ? Color::white() : Color::black());
  numberLabel_->setHighlighted(selected);
}

qint64 ZKFolderItemTableCellView::number() const { return numberLabel_->number(); }

void ZKFolderItemTableCellView::setNumber(qint64 number) {
  if (number == numberLabel_->number()) return;
  numberLabel_->setNumber(number);
  // Going from 3 to 0 hides the badge, and the layout pass below then drops it, so the name runs
  // on to the right margin.
  numberLabel_->setHidden(number == 0);
  // At once: the badge's width changes with the number.
  updateConstraints();
}

// The count, target and rename action are left as they were; only selection, text, scrolling and
// images are cleared.
void ZKFolderItemTableCellView::prepareToReuse() {
  setSelected(false);
  textLabel_->setText(QString());
  textLabel_->setScrolling(false);
  setImage(platform::Image());
  setSelectedImage(platform::Image());
}

// A click on the name of a selected row ends here even when it is a single click or no rename
// action is set. Clicks elsewhere, or on an unselected row, go on to the base view.
void ZKFolderItemTableCellView::mouseDown(const platform::Event& e) {
  if (selected_) {
    // The event carries window coordinates, while the label's frame is in this view's, so the
    // point is converted before the test.
    const platform::Point p = convertPointFromView(e.locationInWindow(), nullptr);
    if (platform::mouseInRect(p, textLabel_->frame(), isFlipped())) {
      if (e.clickCount() > 1 && renameAction_) {
        if (platform::Responder* target = target_.get(); target && target->respondsToSelector(*renameAction_))
          target->performAction(*renameAction_, this);
      }
      return;
    }
  }
  platform::View::mouseDown(e);
}

void ZKFolderItemTableCellView::updateConstraints() {
  platform::View::updateConstraints();
  // Removal comes before the height test, so a row without height ends with no constraints of its
  // own instead of an outdated set.
  ZKListCellLayout::removeInstalled(this, constraints_);
  if (frame().height() == 0) return;
  const platform::Rect estimated = numberLabel_->estimatedRect();
  const QVariantMap metrics{{"iconSize", 24},
                            {"textHeight", ZKListCellLayout::lineHeight(textLabel_->text(), textLabel_->font())},
                            {"numberWidth", estimated.width()},
                            {"numberHeight", estimated.height()},
                            {"left", 16},
                            {"right", 8},
                            {"margin", 2}};
  const platform::ViewsDictionary views{
      {"iconView", iconView_}, {"textLabel", textLabel_}, {"numberLabel", numberLabel_}};
  // A negative count shows the badge but gives it no place.
  const bool counted = number() > 0;
  QStringList list;
  // In a row 200 wide with a badge 20 wide, the name starts at 16 + 24 + 2 = 42 and ends at 200 -
  // 8 - 20 = 172. Without the badge it ends at 192.
  list << (counted ? QStringLiteral("H:|-(left)-[iconView(==iconSize)]-(margin)-[textLabel][numberLabel(==numberWidth)]-(right)-|")
                   : QStringLiteral("H:|-(left)-[iconView(==iconSize)]-(margin)-[textLabel]-(right)-|"))
       << QStringLiteral("V:[iconView(==iconSize)]") << QStringLiteral("V:[textLabel(==textHeight)]");
  if (counted) list << QStringLiteral("V:[numberLabel(==numberHeight)]");
  platform::LayoutConstraintList all = ZKListCellLayout::formats(list, metrics, views);
  // The vertical formats give only heights, so these centring constraints are what place the views
  // in the row.
  all.push_back(ZKListCellLayout::centreY(iconView_, this));
  all.push_back(ZKListCellLayout::centreY(textLabel_, this));
  if (counted) all.push_back(ZKListCellLayout::centreY(numberLabel_, this));
  ZKListCellLayout::install(this, constraints_, std::move(all));
}
