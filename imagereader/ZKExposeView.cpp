/*
 * Arranges cells from a data source in a centred grid and reports the one that is clicked.
 * reloadItems only sets a flag; the cells are rebuilt in the next layout pass that has a real
 * size. A press remembers the cell under the mouse in highlightedItemView_, movement updates its
 * highlight, and the release tells the delegate if the cell is still highlighted. Rebuilding
 * clears that pointer, since it refers to a cell about to be removed.
 */
#include "imagereader/ZKExposeView.h"

#include <cmath>

#include "imagereader/ZKExposeItemView.h"
#include "platform/graphics/Color.h"
#include "platform/ui/Event.h"

using platform::Rect;

ZKExposeView::ZKExposeView(const Rect& frame) : View(frame) {
  setWantsLayer(true);
  layer()->setBackgroundColor(platform::Color::clear());
}

Rect ZKExposeView::itemRectAtIndex(qint64 index, qint64 n) const {
  if (n <= 0 || index < 0) return {};
  const double W = bounds().width(), H = bounds().height();
  // The grid has k columns, the square root of n rounded up, and r rows actually in use. Five
  // items give k = 3 and r = 2. Cell height is still a k-th of the view, so the used rows are
  // centred vertically.
  const qint64 k = qint64(std::ceil(std::sqrt(double(n))));
  const qint64 r = (n + k - 1) / k;
  const double w = (W - paddingLeft() - paddingRight()) / double(k), h = H / double(k);
  const qint64 row = index / k, column = index - row * k;
  const double offset = (H - double(r) * h) / 2 + double(row) * h;
  // Rows are counted from the top while y grows upwards. With H = 300 and five items, h is 100:
  // row 0 has offset 50 and y = 150, row 1 has offset 150 and y = 50.
  return {double(column) * w + paddingLeft(), H - offset - h, w, h};
}

qint64 ZKExposeView::numberOfItems() {
  return dataSource_ ? dataSource_->numberOfItemsInExposeView(this).value_or(0) : 0;
}

std::unique_ptr<ZKExposeItemView> ZKExposeView::itemViewAtIndex(qint64 index) {
  return dataSource_ ? dataSource_->itemViewAtIndex(this, index) : nullptr;
}

void ZKExposeView::didSelectItemAtIndex(qint64 index) {
  if (delegate_) delegate_->didSelectItemAtIndex(this, index);
}

std::vector<ZKExposeItemView*> ZKExposeView::itemViews() const {
  std::vector<ZKExposeItemView*> cells;
  for (View* v : subviews())
    if (auto* cell = qobject_cast<ZKExposeItemView*>(v)) cells.push_back(cell);
  return cells;
}

void ZKExposeView::reloadItems() {
  shouldReload_ = true;
  setNeedsDisplay();
  setNeedsLayout();
}

void ZKExposeView::layout() {
  View::layout();
  // With no size yet the flag stays set, so the reload waits instead of being lost.
  if (shouldReload_ && bounds().width() != 0 && bounds().height() != 0) {
    // Cleared before the rebuild, so a reloadItems call made by the data source meanwhile is kept
    // for the next pass.
    shouldReload_ = false;
    reloadItemViews();
  }
}

void ZKExposeView::reloadItemViews() {
  removeItemViews();
  if (bounds().width() != 0 && bounds().height() != 0) updateItemViews();
}

void ZKExposeView::removeItemViews() {
  highlightedItemView_ = nullptr;
  // itemViews() returns a separate list, so removing cells does not disturb the loop.
  for (ZKExposeItemView* cell : itemViews()) cell->removeFromSuperview();
}

void ZKExposeView::updateItemViews() {
  const qint64 n = numberOfItems();
  for (qint64 i = 0; i < n; ++i) {
    std::unique_ptr<ZKExposeItemView> cell = itemViewAtIndex(i);
    // A missing cell leaves a gap: the others keep the places given by their own index.
    if (!cell) continue;
    cell->setFrame(itemRectAtIndex(i, n));
    cell->setIndex(i);
    addSubview(std::move(cell));
  }
}

ZKExposeItemView* ZKExposeView::itemViewAtPoint(platform::Point point) const {
  const auto cells = itemViews();
  // Goes from the last added cell to the first, so the uppermost wins where cells overlap.
  for (auto it = cells.rbegin(); it != cells.rend(); ++it)
    if (!(*it)->isHidden() && platform::mouseInRect(point, (*it)->frame(), isFlipped())) return *it;
  return nullptr;
}

void ZKExposeView::mouseDown(const platform::Event& e) {
  highlightedItemView_ = itemViewAtPoint(convertPointFromView(e.locationInWindow(), nullptr));
  if (highlightedItemView_) highlightedItemView_->setHighlighted(true);
}

void ZKExposeView::mouseMoved(const platform::Event& e) {
  // The first move outside the cell turns its highlight off, and the move after that forgets the
  // cell. Coming back then does not light it again.
  if (highlightedItemView_ && highlightedItemView_->highlighted()) {
    const platform::Point p = convertPointFromView(e.locationInWindow(), nullptr);
    highlightedItemView_->setHighlighted(
        platform::mouseInRect(p, highlightedItemView_->frame(), isFlipped()));
  } else {
    highlightedItemView_ = nullptr;
  }
}

void ZKExposeView::mouseUp(const platform::Event&) {
  // A cell whose highlight went off by moving away is not selected on release.
  if (highlightedItemView_ && highlightedItemView_->highlighted())
    didSelectItemAtIndex(highlightedItemView_->index());
}
