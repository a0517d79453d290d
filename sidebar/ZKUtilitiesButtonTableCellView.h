/*
 * Declares a row cell that holds one push button and forwards title, target and selector to it, so
 * the cell keeps no copy of them.
 */
#pragma once

#include "sidebar/ZKUtilitiesItemTableCellView.h"

// A centred push button.
class ZKUtilitiesButtonTableCellView : public ZKUtilitiesItemTableCellView {
  Q_OBJECT
 public:
  explicit ZKUtilitiesButtonTableCellView(const platform::Rect& frame = {});

  ZKButton* button() const { return button_; }
  QString title() const;
  void setTitle(const QString& title);
  platform::Responder* target() const;
  void setTarget(platform::Responder* target);
  std::optional<platform::Selector> selector() const;
  void setSelector(std::optional<platform::Selector> selector);

  void updatingConstraints() override;

 private:
  // Non-owning: addSubview() takes the button when the cell is constructed.
  ZKButton* button_ = nullptr;
};
