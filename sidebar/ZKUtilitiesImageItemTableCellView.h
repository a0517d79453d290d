/*
 * Declares the picture cell, which keeps a target and action of its own apart from those of its
 * inner button. The button always reports to the cell, and the cell then forwards the press.
 */
#pragma once

#include "sidebar/ZKUtilitiesItemTableCellView.h"
#include "sidebar/ZKUtilitiesImageView.h"

// The cover, optionally a button.
class ZKUtilitiesImageItemTableCellView : public ZKUtilitiesItemTableCellView {
  Q_OBJECT
 public:
  explicit ZKUtilitiesImageItemTableCellView(const platform::Rect& frame = {});

  ZKUtilitiesImageView* thumbnailView() const { return thumbnailView_; }
  ZKButton* button() const { return button_; }

  const platform::Image& thumbnail() const;
  void setThumbnail(const platform::Image& image);
  bool allowsButtonAction() const { return allowsButtonAction_; }
  void setAllowsButtonAction(bool allows);
  platform::Responder* target() const { return target_.get(); }
  void setTarget(platform::Responder* target) { target_ = target; }
  const std::optional<platform::Selector>& action() const { return action_; }
  // An empty optional turns forwarding off, even if the button is visible.
  void setAction(std::optional<platform::Selector> action) { action_ = std::move(action); }

  static ZKEdgeInsets padding() { return {12, 12, 12, 12}; }
  static double height() { return 160; }
  // Gives (160 - 24) * 0.25 * 3 = 102, the width updatingConstraints() reaches for a row 160 high.
  // Change both together.
  static double imageWidth() { return (160 - padding().left - padding().right) * 0.25 * 3; }

  void updatingConstraints() override;
  void buttonSelected(QObject* sender);

 private:
  ZKUtilitiesImageView* thumbnailView_ = nullptr;
  ZKButton* button_ = nullptr;
  bool allowsButtonAction_ = false;
  platform::ResponderRef target_;
  std::optional<platform::Selector> action_;
};
