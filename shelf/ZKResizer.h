#pragma once

#include <functional>

#include "platform/ui/View.h"

// The narrow strip between two panes of the shelf: a one-point knob line,
// the left-right resize cursor, and drags turned into horizontal offsets for
// its owner, who applies and limits them. Each offset is measured from the
// press point in the strip's coordinates at the moment of the event.
class ZKResizer : public platform::View {
  Q_OBJECT
 public:
  explicit ZKResizer(const platform::Rect& frame = {});

  platform::View* knob() const { return knob_; }
  const platform::LayoutConstraintList& constraints() const { return constraints_; }
  void setCompletion(std::function<void(double offset)> completion) { completion_ = std::move(completion); }
  void setDoubleCompletion(std::function<void()> completion) { doubleCompletion_ = std::move(completion); }
  bool isDragging() const { return dragging_; }
  platform::Point downPoint() const { return downPoint_; }

  void setFrame(const platform::Rect& frame) override;
  void updateConstraints() override;
  void resetCursorRects() override;
  void mouseDown(const platform::Event& e) override;
  void mouseDragged(const platform::Event& e) override;
  void mouseUp(const platform::Event& e) override;
  void mouseExited(const platform::Event& e) override;

 private:
  double offset(const platform::Event& e) const;
  void endDrag(const platform::Event& e);

  platform::View* knob_ = nullptr;
  platform::LayoutConstraintList constraints_;
  std::function<void(double)> completion_;
  std::function<void()> doubleCompletion_;
  bool dragging_ = false;
  platform::Point downPoint_{0, 0};
};
