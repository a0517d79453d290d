#pragma once

#include <QString>
#include <cstdint>
#include <memory>

#include "platform/core/RunLoop.h"
#include "platform/graphics/Text.h"
#include "platform/ui/View.h"

namespace platform {
class ImageView;
class TextField;
}  // namespace platform

// Posted with the slider as object and no user information.
inline const QString ZKLiteralBookPageSliderDidChangeIndexNotification =
    QStringLiteral("ZKLiteralBookPageSliderDidChangeIndexNotification");
inline const QString ZKLiteralBookPageSliderDidSelectBookmarkNotification =
    QStringLiteral("ZKLiteralBookPageSliderDidSelectBookmarkNotification");
inline const QString ZKLiteralBookPageSliderDidSelectLabelNotification =
    QStringLiteral("ZKLiteralBookPageSliderDidSelectLabelNotification");

enum ZKLiteralBookPageSliderPhase : uint64_t {
  ZKLiteralBookPageSliderPhaseNone = 0,
  ZKLiteralBookPageSliderPhaseBookmark = 1,
  ZKLiteralBookPageSliderPhaseKnob = 2,
  ZKLiteralBookPageSliderPhaseLabel = 3,
};

// The text-book window's slider: steps 0..count along a bar that runs in the
// reading direction, the read part filled, an invisible knob, the bookmark
// mark and a "page/pages" label at the right end. It knows nothing of books:
// the window feeds it and listens to its notifications. An index change is
// announced once it has rested for 0.15 s.
class ZKLiteralBookPageSlider : public platform::View {
  Q_OBJECT
 public:
  explicit ZKLiteralBookPageSlider(const platform::Rect& frame = {});
  ~ZKLiteralBookPageSlider() override;

  uint64_t index() const { return index_; }
  void setIndex(uint64_t index);
  uint64_t count() const { return count_; }
  void setCount(uint64_t count);
  uint64_t displayPage() const { return displayPage_; }
  void setDisplayPage(uint64_t page);
  uint64_t numberOfPages() const { return numberOfPages_; }
  void setNumberOfPages(uint64_t pages);
  // Negative: no bookmark.
  int64_t bookmarkIndex() const { return bookmarkIndex_; }
  void setBookmarkIndex(int64_t index);
  uint64_t pageLayout() const { return pageLayout_; }
  void setPageLayout(uint64_t layout);
  bool leftStitch() const { return leftStitch_; }
  void setLeftStitch(bool v) { leftStitch_ = v; }
  bool userInteractionEnabled() const { return userInteractionEnabled_; }
  void setUserInteractionEnabled(bool v) { userInteractionEnabled_ = v; }
  bool postingNotification() const { return postingNotification_; }
  void setPostingNotification(bool v) { postingNotification_ = v; }
  uint64_t phase() const { return phase_; }

  platform::TextField* label() const { return label_; }
  platform::View* bar() const { return bar_; }
  platform::View* knob() const { return knob_; }
  platform::View* finishedView() const { return finishedView_; }
  platform::ImageView* bookmarkView() const { return bookmarkView_; }
  bool hasPendingIndexNotification() const { return postTimer_ != nullptr; }

  static platform::Size knobSize() { return {7, 7}; }
  static platform::Size bookmarkSize() { return {10, 15}; }
  // Edge insets top, left, bottom, right.
  struct Padding {
    double top, left, bottom, right;
  };
  static Padding padding() { return {0, 10, 0, 10}; }

  platform::Rect labelRect() const;
  platform::Rect barRect() const;
  platform::Rect knobRect() const { return knobRectWithIndex(index_); }
  platform::Rect knobRectWithIndex(uint64_t index) const;
  platform::Rect finishedRect() const;
  platform::Rect bookmarkRect() const;
  platform::ParagraphStyle paragraphStyle() const;

  // All bits set when there are no pages.
  uint64_t indexAtPoint(platform::Point point) const;
  uint64_t phaseWithPoint(platform::Point point) const;

  void updateLabel();
  void layoutSubviews();

  void setFrame(const platform::Rect& frame) override;
  bool mouseDownCanMoveWindow() const override { return false; }
  // Presses anywhere on the slider are the slider's, not its subviews'.
  platform::View* hitTest(platform::Point point) override;
  void mouseDown(const platform::Event& e) override;
  void mouseDragged(const platform::Event& e) override;
  void mouseUp(const platform::Event& e) override;

 private:
  void createSubviews();
  void postDidChangeIndexNotification();
  void post(const QString& name);
  double centreOfStep(double step) const;
  // No step to go to: nothing to press.
  bool isEmpty() const { return count_ == 0 || numberOfPages_ == 0; }

  uint64_t index_ = 0;
  uint64_t count_ = 0;
  uint64_t displayPage_ = 0;
  uint64_t numberOfPages_ = 0;
  int64_t bookmarkIndex_ = -1;
  uint64_t pageLayout_ = 0;
  bool leftStitch_ = false;
  bool userInteractionEnabled_ = true;
  bool postingNotification_ = false;
  uint64_t phase_ = ZKLiteralBookPageSliderPhaseNone;

  platform::TextField* label_ = nullptr;
  platform::View* bar_ = nullptr;
  platform::View* knob_ = nullptr;
  platform::View* finishedView_ = nullptr;
  platform::ImageView* bookmarkView_ = nullptr;
  std::shared_ptr<platform::Timer> postTimer_;
};
