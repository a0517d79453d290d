#pragma once

#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/View.h"

class ZKGradientView;
namespace platform {
class TextField;
}

// The heading row of a group of the folders sidebar: a small grey title with
// a line under it that fades out at both ends.
class ZKFolderSectionTableCellView : public platform::View {
  Q_OBJECT
 public:
  explicit ZKFolderSectionTableCellView(const platform::Rect& frame = {});

  platform::TextField* textLabel() const { return textLabel_; }
  ZKGradientView* lowerlineView() const { return lowerlineView_; }
  const platform::LayoutConstraintList& constraints() const { return constraints_; }

  void updateConstraints() override;

 private:
  platform::TextField* textLabel_ = nullptr;
  ZKGradientView* lowerlineView_ = nullptr;
  platform::LayoutConstraintList constraints_;
};
