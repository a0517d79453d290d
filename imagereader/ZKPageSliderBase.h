#pragma once

#include <QString>
#include <cmath>
#include <memory>

#include "platform/core/RunLoop.h"
#include "platform/graphics/Text.h"
#include "platform/ui/View.h"

namespace platform {
class ImageView;
class TextField;
}  // namespace platform

// What the image and text readers' page sliders share: the bar, label and
// mark subviews, the label and bar geometry, the marks placed by step along
// the bar in the reading direction, the debounced index announcement and the
// press phases. Each slider keeps its own index model: it answers the mark
// rectangles and moves its index where the knob is pressed.
class ZKPageSliderBase : public platform::View {
  Q_OBJECT
 public:
  enum Phase : quint64 { PhaseNone = 0, PhaseBookmark = 1, PhaseKnob = 2, PhaseLabel = 3 };

  ~ZKPageSliderBase() override;

  bool leftStitch() const { return leftStitch_; }
  void setLeftStitch(bool leftStitch) { leftStitch_ = leftStitch; }
  bool userInteractionEnabled() const { return userInteractionEnabled_; }
  void setUserInteractionEnabled(bool enabled) { userInteractionEnabled_ = enabled; }

  platform::TextField* label() const { return label_; }
  platform::View* bar() const { return bar_; }
  platform::View* knob() const { return knob_; }
  platform::View* finishedView() const { return finishedView_; }
  platform::ImageView* bookmarkView() const { return bookmarkView_; }
  bool hasPendingIndexNotification() const { return postTimer_ != nullptr; }

  // Edge insets: top 0, left 10, bottom 0, right 10.
  static double paddingLeft() { return 10; }
  static double paddingRight() { return 10; }
  static platform::Size knobSize() { return {7, 7}; }
  static platform::Size bookmarkSize() { return {10, 15}; }

  platform::Rect labelRect() const;
  platform::Rect barRect() const;
  virtual platform::Rect knobRect() const = 0;
  virtual platform::Rect finishedRect() const = 0;
  virtual platform::Rect bookmarkRect() const = 0;
  platform::ParagraphStyle paragraphStyle() const;
  quint64 phaseWithPoint(platform::Point point) const;

  void layoutSubviews();

  void setFrame(const platform::Rect& frame) override;
  bool mouseDownCanMoveWindow() const override { return false; }
  // Presses anywhere on the slider are the slider's, not its subviews'.
  platform::View* hitTest(platform::Point point) override;
  void mouseDown(const platform::Event& e) override;
  void mouseDragged(const platform::Event& e) override;
  void mouseUp(const platform::Event& e) override;

 protected:
  // Posted with the slider as object; a null name is not posted.
  struct NotificationNames {
    QString didChangeIndex;
    QString didSelectBookmark;
    QString didSelectLabel;
    QString willStartPhaseKnob;
    QString willEndPhaseKnob;
  };

  // Makes the subviews; the subclass lays them out once its state is set.
  ZKPageSliderBase(const platform::Rect& frame, NotificationNames names);

  // No step to go to: a press is ignored.
  virtual bool isEmpty() const = 0;
  // Moves the index to the step under a point of the knob phase.
  virtual void trackKnob(platform::Point point) = 0;
  // The frame given to the read part's view.
  virtual platform::Rect finishedViewFrame() const { return finishedRect(); }

  // The geometry rounds in single precision, halves away from zero.
  static double floorF(double v) { return double(std::floor(float(v))); }
  static double roundF(double v) { return double(std::round(float(v))); }

  // A mark of `size` centred on `step` of `steps` (0 steps: the reading start).
  platform::Rect markRect(platform::Size size, double step, double steps) const;
  // The read part of the inner bar up to `step` of `steps`.
  platform::Rect readPartRect(double step, double steps) const;

  // Announces the index after it has rested; a new change restarts the wait.
  void scheduleIndexNotification();
  void cancelIndexNotification();

  quint64 numberOfPages_ = 0;
  quint64 phase_ = PhaseNone;

 private:
  void createSubviews();
  void postDidChangeIndexNotification();
  void post(const QString& name);
  double centreOfStep(double step, double steps) const;

  const NotificationNames names_;
  bool leftStitch_ = false;
  bool userInteractionEnabled_ = true;

  platform::TextField* label_ = nullptr;
  platform::View* bar_ = nullptr;
  platform::View* knob_ = nullptr;
  platform::View* finishedView_ = nullptr;
  platform::ImageView* bookmarkView_ = nullptr;
  std::shared_ptr<platform::Timer> postTimer_;
};
