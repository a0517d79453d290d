#pragma once

#include <memory>
#include <vector>

#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/View.h"

class ZKNPageThumbnailGenerator;
class ZKPageThumbnailBarItem;

// The strip of page thumbnails shown above the slider during a knob drag:
// the current page at the generator's size, centred on `position`, its
// neighbours at three quarters of it in reading order. Only pages that
// show get items; items are kept by index across reloads.
class ZKPageThumbnailBar : public platform::View {
  Q_OBJECT
 public:
  static constexpr quint64 NoIndex = quint64(INT64_MAX);
  static constexpr double kDeferral = 0.1;

  explicit ZKPageThumbnailBar(const platform::Rect& frame = {});
  ~ZKPageThumbnailBar() override;

  const std::shared_ptr<ZKNPageThumbnailGenerator>& generator() const { return generator_; }
  // Takes the generator's size and page count and forgets the page; the
  // items are not reloaded.
  void setGenerator(std::shared_ptr<ZKNPageThumbnailGenerator> generator);
  platform::Size size() const { return size_; }
  platform::Size anotherSize() const { return anotherSize_; }
  quint64 count() const { return count_; }
  quint64 index() const { return index_; }
  void setIndex(quint64 index) { index_ = index; }
  double position() const { return position_; }
  void setPosition(double position) { position_ = position; }
  bool leftStitch() const { return leftStitch_; }
  void setLeftStitch(bool leftStitch) { leftStitch_ = leftStitch; }
  bool hasPendingIndexChange() const { return indexTimer_ != nullptr; }

  // Moves to a page; while the generator's queue is busy the change waits
  // 0.1 s and only the last of quick changes is applied.
  void setIndex(quint64 index, double position);
  void reloadItems();
  ZKPageThumbnailBarItem* visibleItemWithIndex(quint64 index) const;
  std::vector<ZKPageThumbnailBarItem*> visibleItems() const;
  void pageThumbnailRendered(const platform::Notification& notification);

  // The frame page `i` takes with the current index and position.
  platform::Rect itemFrameAtIndex(quint64 i) const;

  void drawRect(const platform::Rect& dirtyRect, platform::GraphicsContext& context) override;

 private:
  void indexTimerFired(quint64 index, double position);
  void dropIndexTimer();

  std::shared_ptr<ZKNPageThumbnailGenerator> generator_;
  platform::Size size_{};
  platform::Size anotherSize_{};
  quint64 count_ = 0;
  quint64 index_ = NoIndex;
  double position_ = 0;
  bool leftStitch_ = false;
  std::shared_ptr<platform::Timer> indexTimer_;
  platform::NotificationObserver renderedObserver_;
};
