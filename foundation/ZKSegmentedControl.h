#pragma once

#include <vector>

#include "foundation/ZKSegmentedItemView.h"
#include "platform/core/IndexPath.h"
#include "platform/ui/View.h"

// A row of equally wide image segments drawn as one rounded bar; one
// segment is selected. Every change of the selection, by a click or by a
// caller, sends the action to the target.
class ZKSegmentedControl : public platform::View {
  Q_OBJECT
 public:
  explicit ZKSegmentedControl(const platform::Rect& frame = {});

  const std::vector<ZKSegmentedItemView*>& itemViews() const { return itemViews_; }
  // The caller chooses the alignments (left end, middles, right end).
  ZKSegmentedItemView* addItemWithImage(const platform::Image& image, const platform::Image& selectedImage,
                                        quint64 alignment);

  // platform::NotFound while nothing is selected.
  qint64 selectedIndex() const { return selectedIndex_; }
  void setSelectedIndex(qint64 index);
  // The segments' action.
  void segmentedItemSelected(QObject* sender);

  // The target is not kept alive by the control.
  platform::Responder* target() const { return targetAction_.target.get(); }
  void setTarget(platform::Responder* target) { targetAction_.target = target; }
  const std::optional<platform::Selector>& action() const { return targetAction_.action; }
  void setAction(std::optional<platform::Selector> action) { targetAction_.action = std::move(action); }

  const platform::LayoutConstraintList& constraints() const { return constraints_; }
  void updateConstraints() override;

  static inline const platform::Selector kItemAction = "segmentedItemSelected:";

 private:
  std::vector<ZKSegmentedItemView*> itemViews_;
  qint64 selectedIndex_ = platform::NotFound;
  platform::TargetAction targetAction_;
  platform::LayoutConstraintList constraints_;
};
