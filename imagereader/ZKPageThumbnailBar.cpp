/*
 * Keeps a row of thumbnail views in step with a page index and a knob position. A page change
 * reaches reloadItems at once or through a short timer, and that method reuses, creates and
 * removes items. New items ask the generator for their picture; what is not cached arrives later
 * through the rendered notification and is matched by index. The subview list is the only record
 * of the items.
 */
#include "imagereader/ZKPageThumbnailBar.h"

#include <QVariant>
#include <algorithm>
#include <cmath>

#include "imagereader/ZKNPageThumbnailGenerator.h"
#include "imagereader/ZKPageThumbnailBarItem.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"
#include "zknqxlib/facades/ZKNZknxFile.h"

using platform::Rect;

ZKPageThumbnailBar::ZKPageThumbnailBar(const Rect& frame) : View(frame) {}

ZKPageThumbnailBar::~ZKPageThumbnailBar() {
  // The pending closure holds a bare `this`.
  dropIndexTimer();
}

void ZKPageThumbnailBar::setGenerator(std::shared_ptr<ZKNPageThumbnailGenerator> generator) {
  generator_ = std::move(generator);
  renderedObserver_.remove();
  if (generator_) {
    // Only this strip's generator: another book window renders other pages.
    renderedObserver_ = platform::NotificationCenter::defaultCenter().addObserverForName(
        ZKNPageThumbnailImageRenderedNotification, generator_.get(),
        [this](const platform::Notification& n) { pageThumbnailRendered(n); });
    size_ = generator_->size();
    count_ = generator_->numberOfImages();
  } else {
    size_ = {};
    count_ = 0;
  }
  // 216 x 288 gives 162 x 216.
  anotherSize_ = {std::round(size_.width * 3 / 4), std::round(size_.height * 3 / 4)};
  // Makes the next move to a real page differ from the current index, so that it reloads.
  index_ = NoIndex;
}

void ZKPageThumbnailBar::dropIndexTimer() {
  if (indexTimer_) indexTimer_->invalidate();
  indexTimer_.reset();
}

void ZKPageThumbnailBar::setIndex(quint64 index, double position) {
  // A change that is still waiting is replaced by this one, also when this
  // one returns to the page shown, so that a late timer never shows a page
  // the knob has left.
  if (index == index_) {
    dropIndexTimer();
    return;
  }
  // Each call while the queue is busy restarts the wait, so a fast drag does not queue every page
  // it passes.
  if (generator_ && generator_->isPageThumbnailRendering()) {
    dropIndexTimer();
    indexTimer_ = platform::Timer::scheduledTimer(
        kDeferral, false, [this, index, position](platform::Timer&) { indexTimerFired(index, position); });
    return;
  }
  dropIndexTimer();
  index_ = index;
  position_ = position;
  reloadItems();
}

// Applies the change even if the queue is still busy; the deferral is not repeated.
void ZKPageThumbnailBar::indexTimerFired(quint64 index, double position) {
  index_ = index;
  position_ = double(float(position));
  indexTimer_.reset();
  reloadItems();
}

Rect ZKPageThumbnailBar::itemFrameAtIndex(quint64 i) const {
  const double p = position_;
  if (i == index_) return {p - size_.width / 2, 0, size_.width, size_.height};
  const double y = std::round((bounds().height() - anotherSize_.height) / 2);
  const double left = p - size_.width / 2, right = p + size_.width / 2, aw = anotherSize_.width;
  // Distances in pages, taken in floating point: the index may be NoIndex.
  const double before = double(index_) - double(i), after = double(i) - double(index_);
  // With position 400 and the sizes 216 and 162, the current page covers 292 to 508. With
  // leftStitch_ the next page starts at 508 and the previous at 130; without it they swap.
  double x;
  if (leftStitch_)
    x = i < index_ ? left - before * aw : right + (after - 1) * aw;
  else
    x = i < index_ ? right + (before - 1) * aw : left - after * aw;
  return {x, y, aw, anotherSize_.height};
}

void ZKPageThumbnailBar::reloadItems() {
  // Starts with every item; those still showing are struck off below, and the remainder is
  // removed.
  std::vector<ZKPageThumbnailBarItem*> discard = visibleItems();
  const double width = bounds().width();
  // Only pages near the current one can show; the rest need no look.
  quint64 reach = 0;
  if (anotherSize_.width > 0) {
    // Measured to the farther edge. A strip 800 wide at position 400 gives 616, a reach of 5, so
    // page 10 looks at pages 5 to 15. The cap bounds the loop for tiny thumbnails.
    const double room = std::max(std::abs(position_), std::abs(width - position_)) + size_.width;
    reach = quint64(std::min(room / anotherSize_.width + 2, 1e6));
  }
  const quint64 lo = index_ > reach ? index_ - reach : 0;
  // `hi` is exclusive. With NoIndex `lo` lies far beyond it, so the loop does not run and all
  // items go.
  const quint64 hi = std::min(count_, index_ >= count_ ? count_ : index_ + reach + 1);
  for (quint64 i = lo; i < hi; ++i) {
    const Rect f = itemFrameAtIndex(i);
    if (!(f.minX() < width && f.maxX() >= 0)) continue;
    if (ZKPageThumbnailBarItem* item = visibleItemWithIndex(i)) {
      // A kept item only moves; its picture and page number stay.
      item->setFrame(f);
      std::erase(discard, item);
      continue;
    }
    auto item = std::make_unique<ZKPageThumbnailBarItem>(f);
    item->setIndex(i);
    if (generator_) {
      const auto& file = generator_->zknxFile();
      // The file takes a 32-bit index; 0 leaves the item without a badge.
      item->setPage(file && i <= quint64(INT32_MAX) ? file->displayPageNumberAtIndex(qint32(i)) : 0);
      const QByteArray data = generator_->pageThumbnailAtIndex(i);
      // Null data means the page was queued, and the item shows its placeholder until
      // pageThumbnailRendered.
      if (!data.isEmpty()) item->setImage(platform::Image::fromData(data));
    }
    addSubview(std::move(item));
  }
  for (auto it = discard.rbegin(); it != discard.rend(); ++it) {
    // Keeps the queue from spending time on pages that have left the strip.
    if (generator_) generator_->cancelRenderPageThumbnailAtIndex((*it)->index());
    (*it)->removeFromSuperview();
  }
}

ZKPageThumbnailBarItem* ZKPageThumbnailBar::visibleItemWithIndex(quint64 index) const {
  for (View* v : subviews())
    if (auto* item = qobject_cast<ZKPageThumbnailBarItem*>(v); item && item->index() == index) return item;
  return nullptr;
}

// A separate list, so callers can remove views while walking it.
std::vector<ZKPageThumbnailBarItem*> ZKPageThumbnailBar::visibleItems() const {
  std::vector<ZKPageThumbnailBarItem*> items;
  for (View* v : subviews())
    if (auto* item = qobject_cast<ZKPageThumbnailBarItem*>(v)) items.push_back(item);
  return items;
}

void ZKPageThumbnailBar::pageThumbnailRendered(const platform::Notification& notification) {
  const QByteArray data = notification.userInfo.value(QStringLiteral("data")).toByteArray();
  // An empty result leaves the placeholder in place.
  if (data.isEmpty()) return;
  const quint64 index = notification.userInfo.value(QStringLiteral("index")).toULongLong();
  const platform::Image image = platform::Image::fromData(data);
  for (ZKPageThumbnailBarItem* item : visibleItems()) {
    // The page may have left the strip since it was requested; then nothing matches.
    if (item->index() != index) continue;
    item->setImage(image);
    item->setNeedsDisplay();
  }
}

void ZKPageThumbnailBar::drawRect(const Rect&, platform::GraphicsContext& context) {
  context.setStrokeColor(platform::Color::darkGray());
  context.strokeRectWithWidth(bounds().inset(0.5, 0.5), 1);
}
