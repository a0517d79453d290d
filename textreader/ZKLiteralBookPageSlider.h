#pragma once

#include <QString>
#include <cstdint>

#include "imagereader/ZKPageSliderBase.h"

// Posted with the slider as object and no user information.
inline const QString ZKLiteralBookPageSliderDidChangeIndexNotification =
    QStringLiteral("ZKLiteralBookPageSliderDidChangeIndexNotification");
inline const QString ZKLiteralBookPageSliderDidSelectBookmarkNotification =
    QStringLiteral("ZKLiteralBookPageSliderDidSelectBookmarkNotification");
inline const QString ZKLiteralBookPageSliderDidSelectLabelNotification =
    QStringLiteral("ZKLiteralBookPageSliderDidSelectLabelNotification");

enum ZKLiteralBookPageSliderPhase : uint64_t {
  ZKLiteralBookPageSliderPhaseNone = ZKPageSliderBase::PhaseNone,
  ZKLiteralBookPageSliderPhaseBookmark = ZKPageSliderBase::PhaseBookmark,
  ZKLiteralBookPageSliderPhaseKnob = ZKPageSliderBase::PhaseKnob,
  ZKLiteralBookPageSliderPhaseLabel = ZKPageSliderBase::PhaseLabel,
};

// The text-book window's slider: steps 0..count along a bar that runs in the
// reading direction, the read part filled, an invisible knob, the bookmark
// mark and a "page/pages" label at the right end. It knows nothing of books:
// the window feeds it and listens to its notifications. An index change is
// announced once it has rested for 0.15 s.
class ZKLiteralBookPageSlider : public ZKPageSliderBase {
  Q_OBJECT
 public:
  explicit ZKLiteralBookPageSlider(const platform::Rect& frame = {});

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
  bool postingNotification() const { return postingNotification_; }
  void setPostingNotification(bool v) { postingNotification_ = v; }
  uint64_t phase() const { return phase_; }

  // Edge insets top, left, bottom, right.
  struct Padding {
    double top, left, bottom, right;
  };
  static Padding padding() { return {0, paddingLeft(), 0, paddingRight()}; }

  platform::Rect knobRect() const override { return knobRectWithIndex(index_); }
  platform::Rect knobRectWithIndex(uint64_t index) const;
  platform::Rect finishedRect() const override;
  platform::Rect bookmarkRect() const override;

  // All bits set when there are no steps.
  uint64_t indexAtPoint(platform::Point point) const;

  void updateLabel();

 private:
  // The steps are per cents of the body: they move the book also while the
  // pages are still being counted and no numbers are shown.
  bool isEmpty() const override { return count_ == 0; }
  void trackKnob(platform::Point point) override;
  platform::Rect finishedViewFrame() const override;

  uint64_t index_ = 0;
  uint64_t count_ = 0;
  uint64_t displayPage_ = 0;
  int64_t bookmarkIndex_ = -1;
  uint64_t pageLayout_ = 0;
  bool postingNotification_ = false;
};
