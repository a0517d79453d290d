/*
 * Declares a table cell whose text lives in its one label.
 */
#pragma once

#include "sidebar/ZKUtilitiesItemTableCellView.h"

// One centred line.
class ZKUtilitiesTextItemTableCellView : public ZKUtilitiesItemTableCellView {
  Q_OBJECT
 public:
  explicit ZKUtilitiesTextItemTableCellView(const platform::Rect& frame = {});

  ZKTextLabel* textLabel() const { return textLabel_; }
  QString text() const;
  void setText(const QString& text);
  // Clears the text so that a reused cell does not show the previous row's line.
  void prepareForReuse() { setText(QString()); }

  void updatingConstraints() override;

 private:
  ZKTextLabel* textLabel_ = nullptr;
};
