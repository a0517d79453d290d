#pragma once

#include <functional>

#include "sidebar/ZKUtilitiesItemCells.h"

// Draws a text hanging from its top edge.
class ZKUtilitiesDescriptionTextView : public platform::View {
  Q_OBJECT
 public:
  explicit ZKUtilitiesDescriptionTextView(const platform::Rect& frame = {}) : platform::View(frame) {}

  const platform::Font& font() const { return font_; }
  void setFont(const platform::Font& font);
  const platform::Color& textColor() const { return textColor_; }
  void setTextColor(const platform::Color& color);
  const QString& string() const { return string_; }
  void setString(const QString& string);

  void drawRect(const platform::Rect& dirtyRect, platform::GraphicsContext& context) override;

 private:
  platform::Font font_ = platform::Font::systemFont(12);
  platform::Color textColor_ = platform::Color::black();
  QString string_;
};

// A book's summary: cut to a fixed height with a "Show All" button while
// the pane is collapsed (one flag for every description cell).
class ZKUtilitiesDescriptionItemTableCellView : public ZKUtilitiesItemTableCellView {
  Q_OBJECT
 public:
  explicit ZKUtilitiesDescriptionItemTableCellView(const platform::Rect& frame = {});

  platform::View* containerView() const { return containerView_; }
  ZKUtilitiesDescriptionTextView* textView() const { return textView_; }
  ZKButton* expandButton() const { return expandButton_; }
  const platform::LayoutConstraintList& containerConstraints() const { return containerConstraints_; }

  QString text() const { return textView_->string(); }
  void setText(const QString& text);
  std::function<void()> expandCompletion;
  std::function<void()> shouldReloadCompletion;

  static bool isCollapse() { return collapse(); }
  static void setCollapse(bool collapse_) { collapse() = collapse_; }
  static platform::Font textFont() { return platform::Font::systemFont(12); }
  static ZKEdgeInsets padding() { return {8, 8, 8, 8}; }
  static platform::Size expandButtonSize() { return {85, 24}; }
  static double height() { return 96; }
  static double heightWithText(const QString& text, double width);

  double heightForText() const;
  bool shouldExpandButtonVisible() const;
  void setFrame(const platform::Rect& frame) override;
  void updateRowHeight();
  void expandButtonSelected(QObject* sender);
  void updatingConstraints() override;

 private:
  static bool& collapse() {
    static bool flag = true;
    return flag;
  }

  platform::View* containerView_ = nullptr;
  ZKUtilitiesDescriptionTextView* textView_ = nullptr;
  ZKButton* expandButton_ = nullptr;
  platform::LayoutConstraintList containerConstraints_;
};
