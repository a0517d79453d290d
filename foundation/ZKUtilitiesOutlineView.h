#pragma once

#include "platform/ui/OutlineView.h"

class ZKUtilitiesOutlineView;

// What the information pane's outline view asks of its delegate.
class ZKUtilitiesOutlineViewDelegate {
 public:
  virtual ~ZKUtilitiesOutlineViewDelegate() = default;
  // Tab was pressed: the next view should take the keyboard.
  virtual void utilitiesOutlineViewDidRequestNextFirstResponder(ZKUtilitiesOutlineView* outlineView) = 0;
};

// The outline view of the book-information pane. Tab never reaches the
// outline view's own handling: it goes to the delegate, when the delegate
// takes it, and is consumed either way.
class ZKUtilitiesOutlineView : public platform::OutlineView {
  Q_OBJECT
 public:
  explicit ZKUtilitiesOutlineView(const platform::Rect& frame = {});

  // The outline delegate; it is asked for Tab when it also is a
  // ZKUtilitiesOutlineViewDelegate.
  platform::OutlineViewDelegate* delegate() const { return delegate_; }
  void setDelegate(platform::OutlineViewDelegate* delegate);

  void keyDown(const platform::Event& e) override;

 private:
  platform::OutlineViewDelegate* delegate_ = nullptr;
};
