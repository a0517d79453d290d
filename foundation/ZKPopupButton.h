#pragma once

#include "foundation/ZKButton.h"

// A button that opens the view's context menu on release, with an optional
// second, smaller button at its right end. It sends no action of its own
// and reacts to the mouse also while disabled.
class ZKPopupButton : public ZKButton {
  Q_OBJECT
 public:
  explicit ZKPopupButton(const platform::Rect& frame = {});

  ZKButton* rightButton() const { return rightButton_; }
  // The button becomes a subview; a previous one is removed and destroyed.
  void setRightButton(std::unique_ptr<ZKButton> button);

  void updateConstraints() override;
  void mouseDown(const platform::Event& e) override;
  void mouseUp(const platform::Event& e) override;

 private:
  ZKButton* rightButton_ = nullptr;
};
