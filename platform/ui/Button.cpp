#include "platform/ui/Button.h"

#include <QPalette>

#include <QCheckBox>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>

namespace platform {

Button::Button(const Rect& frame, ButtonType type) : Control(frame), type_(type) { rebuild(); }
Button::~Button() = default;

void Button::rebuild() {
  delete button_;
  switch (type_) {
    case ButtonType::Switch: {
      auto* box = new QCheckBox(this);
      box->setTristate(allowsMixed_);
      button_ = box;
      break;
    }
    case ButtonType::Radio:
      button_ = new QRadioButton(this);
      // Grouping is by superview and action, not by Qt parent.
      button_->setAutoExclusive(false);
      break;
    default:
      button_ = new QPushButton(this);
      break;
  }
  button_->setText(title_);
  if (!image_.isNull()) button_->setIcon(QPixmap::fromImage(image_.qimage()));
  button_->setEnabled(isEnabled());
  button_->setGeometry(0, 0, int(frame().width()), int(frame().height()));
  button_->show();
  QObject::connect(button_, &QAbstractButton::clicked, this, [this] {
    if (syncing_) return;
    // Qt toggled its own state already; ours decides.
    syncFromState();
    performClick();
  });
  syncFromState();
}

void Button::setButtonType(ButtonType type) {
  if (type == type_) return;
  type_ = type;
  rebuild();
}

void Button::setTitle(const QString& title) {
  title_ = title;
  button_->setText(title);
}

void Button::setTitleColor(const Color& color) {
  titleColor_ = color;
  QPalette palette = button_->palette();
  palette.setColor(QPalette::ButtonText, color.toQColor());
  button_->setPalette(palette);
}

void Button::setImage(const Image& image) {
  image_ = image;
  button_->setIcon(image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image.qimage())));
}

int Button::nextState() const {
  if (type_ == ButtonType::MomentaryPushIn) return ControlState::Off;
  if (type_ == ButtonType::Radio) return ControlState::On;
  // Off -> On -> Mixed -> Off with mixed allowed; mixed counts as on otherwise.
  if (state_ == ControlState::Off) return ControlState::On;
  if (state_ == ControlState::On && allowsMixed_) return ControlState::Mixed;
  return ControlState::Off;
}

void Button::setState(int state) {
  if (state == ControlState::Mixed && !allowsMixed_) state = ControlState::On;
  if (state != ControlState::Off && state != ControlState::On && state != ControlState::Mixed)
    state = ControlState::On;
  state_ = state;
  syncFromState();
  if (type_ == ButtonType::Radio && state_ == ControlState::On && superview()) {
    for (View* sibling : superview()->subviews()) {
      auto* other = dynamic_cast<Button*>(sibling);
      if (other && other != this && other->type_ == ButtonType::Radio && other->action() == action() &&
          other->state_ != ControlState::Off) {
        other->state_ = ControlState::Off;
        other->syncFromState();
      }
    }
  }
}

void Button::syncFromState() {
  syncing_ = true;
  if (auto* box = qobject_cast<QCheckBox*>(button_)) {
    box->setTristate(allowsMixed_);
    box->setCheckState(state_ == ControlState::On      ? Qt::Checked
                       : state_ == ControlState::Mixed ? Qt::PartiallyChecked
                                                       : Qt::Unchecked);
  } else if (button_->isCheckable() || type_ == ButtonType::Radio) {
    button_->setChecked(state_ == ControlState::On);
  }
  syncing_ = false;
}

bool Button::performKeyEquivalent(const Event& e) {
  if (!keyEquivalent_.isEmpty() && e.type() == EventType::KeyDown && isEnabled() && !isHiddenOrHasHiddenAncestor()) {
    constexpr uint64_t bits = ModifierFlag::Shift | ModifierFlag::Control | ModifierFlag::Option | ModifierFlag::Command;
    const QString c = e.charactersIgnoringModifiers();
    // Enter on the keypad counts as Return.
    const bool same = c == keyEquivalent_ || (keyEquivalent_ == QStringLiteral("\r") && c == QStringLiteral("\x03"));
    if (same && (e.modifierFlags() & bits & ~ModifierFlag::NumericPad) == (keyMask_ & bits)) {
      performClick();
      return true;
    }
  }
  return Control::performKeyEquivalent(e);
}

void Button::performClick() {
  if (!isEnabled()) return;
  setState(nextState());
  sendAction();
}

void Button::setEnabled(bool enabled) {
  Control::setEnabled(enabled);
  button_->setEnabled(enabled);
}

void Button::setFrame(const Rect& frame) {
  Control::setFrame(frame);
  if (button_) button_->setGeometry(0, 0, int(frame.width()), int(frame.height()));
}

}  // namespace platform
