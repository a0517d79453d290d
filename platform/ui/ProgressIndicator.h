#pragma once

#include <QTimer>

#include "platform/ui/View.h"

namespace platform {

// The spinning wheel shown while something runs.
class ProgressIndicator : public View {
  Q_OBJECT
 public:
  explicit ProgressIndicator(const Rect& frame = {});
  void startAnimation();
  void stopAnimation();
  bool isAnimating() const { return timer_.isActive(); }
  bool isDisplayedWhenStopped() const { return displayedWhenStopped_; }
  void setDisplayedWhenStopped(bool v);
  // Which of the twelve spokes is brightest now.
  int phase() const { return phase_; }
  void drawRect(const Rect& dirtyRect, GraphicsContext& context) override;

 private:
  QTimer timer_;
  int phase_ = 0;
  bool displayedWhenStopped_ = false;
};

}  // namespace platform
