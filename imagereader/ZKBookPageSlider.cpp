/*
 * Translates between image indices, logical positions and x positions for a page slider. The
 * stored values are image indices; the geometry works on logical positions, which differ from them
 * only in the spread layout. A knob drag turns its point into an index and passes it to
 * setIndex(), which moves the knob, renews the label and schedules the notification.
 */
#include "imagereader/ZKBookPageSlider.h"

#include "platform/ui/TextField.h"

using platform::Point;
using platform::Rect;

ZKBookPageSlider::ZKBookPageSlider(const Rect& frame)
    : ZKPageSliderBase(
          frame, {ZKBookPageSliderDidChangeIndexNotification, ZKBookPageSliderDidSelectBookmarkNotification,
                  ZKBookPageSliderDidSelectLabelNotification, ZKBookPageSliderWillStartPhaseKnobNotification,
                  ZKBookPageSliderWillEndPhaseKnobNotification}) {
  // Called here because virtual calls made in the base constructor would not yet reach this
  // class's overrides.
  layoutSubviews();
}

quint64 ZKBookPageSlider::logicalNumberOfImages() const {
  // Ten images as a spread give 10 / 2 + 1 = 6 positions: 0, 1-2, 3-4, 5-6, 7-8 and 9 alone. No
  // images would still give 1, so the callers that need it test numberOfImages_ themselves.
  return pageLayout_ == PageLayoutSpread ? numberOfImages_ / 2 + 1 : numberOfImages_;
}

quint64 ZKBookPageSlider::logicalIndexFromIndex(quint64 index) const {
  // Both images of a pair share a position: 3 gives 4 / 2 = 2 and 4 gives 5 / 2 = 2.
  return pageLayout_ == PageLayoutSpread ? (index + 1) / 2 : index;
}

quint64 ZKBookPageSlider::indexFromLogicalIndex(quint64 logicalIndex) const {
  // Gives the first image of the pair, so position 2 becomes image 3, and going from image 4 to
  // its position and back also ends at 3.
  return pageLayout_ == PageLayoutSpread && logicalIndex > 0 ? 2 * logicalIndex - 1 : logicalIndex;
}

double ZKBookPageSlider::steps() const {
  const quint64 n = logicalNumberOfImages();
  return n > 1 ? double(n - 1) : 0;
}

void ZKBookPageSlider::setIndex(quint64 index) {
  // A drag that stays on one index stops here and schedules no further notification.
  if (index == index_) return;
  index_ = index;
  knob()->setFrame(knobRect());
  updateLabel();
  layoutSubviews();
  scheduleIndexNotification();
}

void ZKBookPageSlider::setBookmarkIndex(quint64 index) {
  if (index == bookmarkIndex_) return;
  bookmarkIndex_ = index;
  layoutSubviews();
}

void ZKBookPageSlider::setPageLayout(quint64 layout) {
  if (layout == pageLayout_) return;
  pageLayout_ = layout;
  layoutSubviews();
}

void ZKBookPageSlider::setNumberOfPages(quint64 count) {
  if (count == numberOfPages_) return;
  numberOfPages_ = count;
  updateLabel();
  layoutSubviews();
}

void ZKBookPageSlider::setNumberOfImages(quint64 count) {
  if (count == numberOfImages_) return;
  numberOfImages_ = count;
  updateLabel();
  layoutSubviews();
}

Rect ZKBookPageSlider::knobRectWithIndex(quint64 index) const {
  if (numberOfImages_ == 0) return {};
  return markRect(knobSize(), double(logicalIndexFromIndex(index)), steps());
}

Rect ZKBookPageSlider::finishedRect() const {
  if (numberOfImages_ == 0) return {};
  return readPartRect(double(logicalIndexFromIndex(index_)), steps());
}

Rect ZKBookPageSlider::bookmarkRect() const {
  if (bookmarkIndex_ == NotFound || numberOfImages_ == 0) return {};
  return markRect(bookmarkSize(), double(logicalIndexFromIndex(bookmarkIndex_)), steps());
}

quint64 ZKBookPageSlider::indexAtPoint(Point point) const {
  // This largest quint64 is not the same value as NotFound. Returning early also keeps the
  // subtraction below from wrapping around in the single page layout.
  if (numberOfImages_ == 0) return ~quint64(0);
  const Rect bar = barRect();
  const quint64 last = logicalNumberOfImages() - 1;
  const double px = point.x, x = bar.minX(), w = bar.width();
  quint64 position;
  // The ends are handled first, which also keeps a bar of zero width out of the division. With x
  // 10, w 200 and last 5, the point 90 gives 5 * 80 / 200 = 2 when bound on the left and 5 * 120 /
  // 200 = 3 when bound on the right.
  if (px <= x)
    position = leftStitch() ? 0 : last;
  else if (px >= x + w)
    position = leftStitch() ? last : 0;
  else
    position = quint64(roundF(double(last) * (leftStitch() ? px - x : x + w - px) / w));
  return indexFromLogicalIndex(position);
}

void ZKBookPageSlider::trackKnob(Point point) {
  setIndex(indexAtPoint(point));
}

// For index 7, an answer of 12 shows 12, -1 shows 8, and no answer shows the fallback.
quint64 ZKBookPageSlider::displayPage(quint64 index, quint64 fallback) {
  if (!dataSource_) return fallback;
  const std::optional<qint64> page = dataSource_->displayPageNumberOfIndex(index, this);
  if (!page) return fallback;
  return *page < 0 ? index + 1 : quint64(*page);
}

// setDataSource() only stores its pointer, so a new source shows in the label from the next call
// of this method. Without a source, index 4 of 10 images reads "5/10".
void ZKBookPageSlider::updateLabel() {
  const quint64 current = displayPage(index_, index_ + 1);
  // No image has no last page to ask about.
  const quint64 last = numberOfImages_ == 0 ? 0 : displayPage(numberOfImages_ - 1, numberOfImages_);
  label()->setStringValue(QStringLiteral("%1/%2").arg(current).arg(last));
}
