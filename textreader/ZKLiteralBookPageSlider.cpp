/*
 * Turns the slider's numbers into rectangles along the bar, and a pointer position back into a
 * step. Each setter returns early on an unchanged value, then has the base class lay the parts out
 * again through the rectangle overrides here. A drag goes through trackKnob and indexAtPoint into
 * setIndex, the same way as an index set by the window.
 */
#include "textreader/ZKLiteralBookPageSlider.h"

#include <algorithm>

#include "platform/ui/TextField.h"

using platform::Point;
using platform::Rect;

ZKLiteralBookPageSlider::ZKLiteralBookPageSlider(const Rect& frame)
    : ZKPageSliderBase(frame, {ZKLiteralBookPageSliderDidChangeIndexNotification,
                               ZKLiteralBookPageSliderDidSelectBookmarkNotification,
                               ZKLiteralBookPageSliderDidSelectLabelNotification,
                               {},
                               {}}) {
  // Runs here because the overrides of this class are not reachable while the base constructor
  // runs. Posting is switched on only after this first layout.
  layoutSubviews();
  postingNotification_ = true;
}

void ZKLiteralBookPageSlider::setIndex(uint64_t index) {
  if (index == index_) return;
  index_ = index;
  knob()->setFrame(knobRect());
  updateLabel();
  layoutSubviews();
  // With posting off, an announcement still waiting from an earlier change is dropped too, so
  // listeners are not told of a move that has since been replaced.
  if (postingNotification_)
    scheduleIndexNotification();
  else
    cancelIndexNotification();
}

void ZKLiteralBookPageSlider::setCount(uint64_t count) {
  if (count == count_) return;
  count_ = count;
  layoutSubviews();
}

void ZKLiteralBookPageSlider::setDisplayPage(uint64_t page) {
  if (page == displayPage_) return;
  displayPage_ = page;
  updateLabel();
  layoutSubviews();
}

void ZKLiteralBookPageSlider::setNumberOfPages(uint64_t pages) {
  if (pages == numberOfPages_) return;
  numberOfPages_ = pages;
  updateLabel();
  layoutSubviews();
}

void ZKLiteralBookPageSlider::setBookmarkIndex(int64_t index) {
  if (index == bookmarkIndex_) return;
  bookmarkIndex_ = index;
  layoutSubviews();
}

void ZKLiteralBookPageSlider::setPageLayout(uint64_t layout) {
  if (layout == pageLayout_) return;
  pageLayout_ = layout;
  layoutSubviews();
}

Rect ZKLiteralBookPageSlider::knobRectWithIndex(uint64_t index) const {
  if (count_ == 0) return {};
  return markRect(knobSize(), double(index), double(count_));
}

Rect ZKLiteralBookPageSlider::bookmarkRect() const {
  if (bookmarkIndex_ < 0 || count_ == 0) return {};
  return markRect(bookmarkSize(), double(bookmarkIndex_), double(count_));
}

Rect ZKLiteralBookPageSlider::finishedRect() const {
  if (count_ == 0) return {};
  return readPartRect(double(index_), double(count_));
}

Rect ZKLiteralBookPageSlider::finishedViewFrame() const {
  // Nothing read yet computes to a negative width: show none.
  Rect finished = finishedRect();
  finished.size.width = std::max(0.0, finished.size.width);
  return finished;
}

// Measures from the end where reading starts. On a bar from 10 to 210 with 100 steps, x 60 gives
// 25 with left stitch and 75 without. A bar of width 0 is fully handled by the two end tests, so
// the division is not reached.
uint64_t ZKLiteralBookPageSlider::indexAtPoint(Point point) const {
  if (count_ == 0) return ~uint64_t(0);
  const Rect bar = barRect();
  const double x = point.x, bx = bar.minX(), bw = bar.width(), c = double(count_);
  if (x <= bx) return leftStitch() ? 0 : count_;
  if (x >= bx + bw) return leftStitch() ? count_ : 0;
  // In single precision a huge count can round past itself.
  const double step = roundF((leftStitch() ? x - bx : bx + bw - x) / bw * c);
  // A count of 16777219, for example, becomes 16777220 as a float; the comparison brings it back
  // to count_.
  return step >= c ? count_ : uint64_t(std::max(0.0, step));
}

void ZKLiteralBookPageSlider::trackKnob(Point point) {
  // The steps may have gone while the press lasts.
  if (!isEmpty()) setIndex(indexAtPoint(point));
}

void ZKLiteralBookPageSlider::updateLabel() {
  // No total yet (the pages are being counted): no numbers at all.
  label()->setStringValue(numberOfPages_ == 0 ? QString()
                                              : QStringLiteral("%1/%2").arg(displayPage_).arg(numberOfPages_));
}
