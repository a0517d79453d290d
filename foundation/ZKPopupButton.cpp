#include "foundation/ZKPopupButton.h"

#include <QPointer>

#include "platform/ui/Menu.h"

using namespace platform;

ZKPopupButton::ZKPopupButton(const Rect& frame) : ZKButton(frame) {}

void ZKPopupButton::setRightButton(std::unique_ptr<ZKButton> button) {
  if (button.get() == rightButton_) return;
  if (rightButton_) rightButton_->removeFromSuperview();
  rightButton_ = nullptr;
  if (!button) {
    setNeedsUpdateConstraints();
    return;
  }
  button->setTranslatesAutoresizingMaskIntoConstraints(false);
  rightButton_ = addSubview(std::move(button));
  setNeedsUpdateConstraints();
}

void ZKPopupButton::updateConstraints() {
  ZKButton::updateConstraints();
  removeConstraints(constraints_);
  constraints_.clear();
  if (bounds().height() == 0) return;

  QVariantMap metrics;
  ViewsDictionary views{{"titleLabel", titleLabel()}};
  auto add = [&](const QString& format) {
    auto list = LayoutConstraint::constraintsWithVisualFormat(format, 0, metrics, views);
    constraints_.insert(constraints_.end(), list.begin(), list.end());
  };
  auto centre = [&](View* v) {
    constraints_.push_back(LayoutConstraint::constraintWithItem(v, LayoutAttribute::CenterY, LayoutRelation::Equal,
                                                                this, LayoutAttribute::CenterY, 1, 0));
  };
  if (rightButton_) {
    metrics = {{"rightButtonWidth", rightButton_->frame().width()}, {"rightButtonHeight", rightButton_->frame().height()}};
    views.insert("rightButton", rightButton_);
    add("H:|[titleLabel][rightButton(==rightButtonWidth)]|");
    add("V:[rightButton(==rightButtonHeight)]");
  } else {
    add("H:|[titleLabel]|");
  }
  centre(titleLabel());
  if (rightButton_) centre(rightButton_);
  addConstraints(constraints_);
}

void ZKPopupButton::mouseDown(const Event& e) { setHighlighted(isInside(e)); }

void ZKPopupButton::mouseUp(const Event& e) {
  QPointer<ZKPopupButton> self(this);
  if (menu() && isInside(e)) Menu::popUpContextMenu(menu(), e, this);
  if (self) setHighlighted(false);
}
