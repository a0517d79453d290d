#pragma once

#include <functional>
#include <memory>

#include "sidebar/ZKUtilitiesItemTableCellView.h"

class ZKTextLink;
namespace platform {
class TrackingArea;
}

// A section's header: bold title, optional line along the top, and a
// "Show"/"Hide" link over the whole header while the pointer is inside.
// It shares the item cells' constraint cycle, without the zero-size guard.
class ZKUtilitiesSectionTableCellView : public ZKUtilitiesItemTableCellView {
  Q_OBJECT
 public:
  explicit ZKUtilitiesSectionTableCellView(const platform::Rect& frame = {});

  ZKTextLabel* textLabel() const { return textLabel_; }
  ZKTextLink* rightLink() const { return rightLink_; }
  platform::View* upperlineView() const { return upperlineView_; }

  bool upperlineVisible() const { return upperlineVisible_; }
  void setUpperlineVisible(bool visible);
  void updateUpperlineVisible();
  bool expanded() const { return expanded_; }
  void setExpanded(bool expanded);
  std::function<void(bool expanded)> expandCompletion;

  void rightLinkSelected(QObject* sender);
  void mouseEntered(const platform::Event& e) override;
  void mouseExited(const platform::Event& e) override;
  void updateTrackingAreas() override;
  void updatingConstraints() override;

 private:
  ZKTextLabel* textLabel_ = nullptr;
  ZKTextLink* rightLink_ = nullptr;
  platform::View* upperlineView_ = nullptr;
  bool upperlineVisible_ = false;
  bool expanded_ = false;
  std::shared_ptr<platform::TrackingArea> trackingArea_;
};
