#pragma once

#include "platform/ui/View.h"

// A flat, pill-shaped progress bar: a grey bar and a blue value view whose
// width is progressValue times the bar's (not clamped).
class ZKProgressbar : public platform::View {
  Q_OBJECT
 public:
  explicit ZKProgressbar(const platform::Rect& frame = {});

  double progressValue() const { return progressValue_; }
  void setProgressValue(double value);
  platform::View* valueView() const { return valueView_; }

  const platform::LayoutConstraintList& constraints() const { return constraints_; }
  void updateConstraints() override;
  void updatingConstraints();

 private:
  double progressValue_ = 0;
  platform::View* valueView_ = nullptr;
  platform::LayoutConstraintList constraints_;
};
