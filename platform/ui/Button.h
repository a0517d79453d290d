#pragma once

#include <optional>

#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Control.h"

class QAbstractButton;

namespace platform {

enum class ButtonType { MomentaryPushIn = 7, Switch = 3, Radio = 4 };

namespace ControlState {
inline constexpr int Mixed = -1;
inline constexpr int Off = 0;
inline constexpr int On = 1;
}  // namespace ControlState

// Push buttons, check boxes and radio buttons on Qt's own buttons. Radio
// buttons with the same superview and the same action form a group: turning
// one on turns the others off.
class Button : public Control {
  Q_OBJECT
 public:
  explicit Button(const Rect& frame = {}, ButtonType type = ButtonType::MomentaryPushIn);
  ~Button() override;

  ButtonType buttonType() const { return type_; }
  void setButtonType(ButtonType type);
  const QString& title() const { return title_; }
  void setTitle(const QString& title);
  // The title drawn in a colour of its own, centred, cut at its tail when
  // it does not fit (an attributed title); none while unset.
  const std::optional<Color>& titleColor() const { return titleColor_; }
  void setTitleColor(const Color& color);
  const Image& image() const { return image_; }
  void setImage(const Image& image);
  // Return for the default button, Escape for the cancel one; pressed
  // when its window gets the key (with exactly the modifier mask, none by
  // default) and the button is enabled and shown.
  const QString& keyEquivalent() const { return keyEquivalent_; }
  void setKeyEquivalent(const QString& key) { keyEquivalent_ = key; }
  uint64_t keyEquivalentModifierMask() const { return keyMask_; }
  void setKeyEquivalentModifierMask(uint64_t mask) { keyMask_ = mask; }
  bool performKeyEquivalent(const Event& e) override;

  int state() const { return state_; }
  void setState(int state);
  bool allowsMixedState() const { return allowsMixed_; }
  void setAllowsMixedState(bool v) { allowsMixed_ = v; }
  // The state a click moves to.
  int nextState() const;

  // As a click of the user: changes the state and sends the action.
  void performClick();

  QVariant objectValue() const override { return state_; }
  void setObjectValue(const QVariant& v) override { setState(v.toInt()); }
  void setEnabled(bool enabled) override;
  void setFrame(const Rect& frame) override;

  QAbstractButton* qtButton() const { return button_; }

 private:
  void rebuild();
  void syncFromState();

  ButtonType type_;
  QString title_;
  std::optional<Color> titleColor_;
  Image image_;
  QString keyEquivalent_;
  uint64_t keyMask_ = 0;
  int state_ = ControlState::Off;
  bool allowsMixed_ = false;
  QAbstractButton* button_ = nullptr;
  bool syncing_ = false;
};

}  // namespace platform
