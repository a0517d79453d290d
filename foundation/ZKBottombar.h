#pragma once

#include <vector>

#include "platform/ui/View.h"

// The strip at the bottom of the sidebar, downloads and browse panes: its
// buttons in a row from the left, 8 apart, each keeping the size it had
// when the bar was laid out, between optional hair lines. It draws no
// background of its own.
class ZKBottombar : public platform::View {
  Q_OBJECT
 public:
  explicit ZKBottombar(const platform::Rect& frame = {});

  const std::vector<platform::View*>& buttons() const { return buttons_; }
  // A view already in `buttons` is ignored. A view without a superview is
  // taken over by the bar (it becomes a subview at the next layout, as
  // every button does).
  void addButton(platform::View* button);
  template <class T>
  T* addButton(std::unique_ptr<T> button) {
    T* raw = button.get();
    addSubview(button.release());
    addButton(raw);
    return raw;
  }

  platform::View* upperlineView() const { return upperlineView_; }
  platform::View* lowerlineView() const { return lowerlineView_; }
  bool upperlineVisible() const { return upperlineVisible_; }
  void setUpperlineVisible(bool visible);
  bool lowerlineVisible() const { return lowerlineVisible_; }
  void setLowerlineVisible(bool visible);

  const platform::LayoutConstraintList& constraints() const { return constraints_; }
  void updateConstraints() override;

  static constexpr double kLineHeight = 1;
  static constexpr double kMargin = 8;

 private:
  void updateUpperlineVisible() { upperlineView_->setHidden(!upperlineVisible_); }
  void updateLowerlineVisible() { lowerlineView_->setHidden(!lowerlineVisible_); }

  std::vector<platform::View*> buttons_;
  platform::View* upperlineView_ = nullptr;
  platform::View* lowerlineView_ = nullptr;
  bool upperlineVisible_ = false;
  bool lowerlineVisible_ = false;
  platform::LayoutConstraintList constraints_;
};
