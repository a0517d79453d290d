#pragma once

#include "sidebar/ZKUtilitiesItemTableCellView.h"

// A title column and a value column that begins at `centerX`.
class ZKUtilitiesKeyValueItemTableCellView : public ZKUtilitiesItemTableCellView {
  Q_OBJECT
 public:
  explicit ZKUtilitiesKeyValueItemTableCellView(const platform::Rect& frame = {});

  ZKTextLabel* titleLabel() const { return titleLabel_; }
  ZKTextLabel* textLabel() const { return textLabel_; }
  QString title() const;
  void setTitle(const QString& title);
  QString text() const;
  void setText(const QString& text);
  double centerX() const { return centerX_; }
  void setCenterX(double centerX);
  void prepareForReuse();

  static platform::Font titleFont() { return platform::Font::systemFont(11); }
  static ZKEdgeInsets padding() { return {2, 8, 2, 8}; }
  // The height a row needs for `title` in a title column `leftWidth` wide.
  static double heightWithTitle(const QString& title, double leftWidth);

  void updatingConstraints() override;

 private:
  ZKTextLabel* titleLabel_ = nullptr;
  ZKTextLabel* textLabel_ = nullptr;
  double centerX_ = 0;
};
