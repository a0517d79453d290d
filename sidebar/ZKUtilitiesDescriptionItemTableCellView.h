/*
 * Declares the cell for a long text with its collapse state, its measurements and two callbacks.
 * The static measurements need no cell, so a row height can be worked out before one exists. An
 * owner sets the callbacks; the cell checks each for being empty before calling it.
 */
#pragma once

#include <functional>

#include "sidebar/ZKUtilitiesDescriptionTextView.h"
#include "sidebar/ZKUtilitiesItemTableCellView.h"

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
  // Runs when the button is pressed.
  std::function<void()> expandCompletion;
  // Runs when the row's height differs from the full text height after a frame change.
  std::function<void()> shouldReloadCompletion;

  static bool isCollapse() { return collapse(); }
  // Only stores the flag: existing cells pick it up the next time they measure or rebuild their
  // constraints.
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
