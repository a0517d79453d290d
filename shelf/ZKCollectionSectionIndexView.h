/*
 * Declares a view that shares its height equally among titles and turns a press or drag into a
 * slot number for its delegate. The titles are pulled from a data source, and both partners are
 * plain pointers that the view does not own. A reload can run at once or stay pending in a flag
 * until it is served or cancelled.
 */
#pragma once

#include <limits>
#include <vector>

#include "foundation/ZKTextLabel.h"
#include "platform/ui/View.h"

class ZKCollectionSectionIndexView;

class ZKCollectionSectionIndexViewDataSource {
 public:
  virtual ~ZKCollectionSectionIndexViewDataSource() = default;
  // The default answers of zero items and an empty title let a data source that overrides nothing
  // describe an empty index.
  virtual qint64 numberOfItemsInCollectionSectionIndexView(ZKCollectionSectionIndexView*) { return 0; }
  virtual QString titleAtIndex(ZKCollectionSectionIndexView*, qint64) { return {}; }
};

class ZKCollectionSectionIndexViewDelegate {
 public:
  virtual ~ZKCollectionSectionIndexViewDelegate() = default;
  virtual void didSelectIndex(ZKCollectionSectionIndexView*, qint64) {}
};

// The narrow index at the grid's right edge: one title per section in equal
// slots over the full height, on a thin rounded bar. Pressing or dragging
// over it reports the slot under the pointer.
class ZKCollectionSectionIndexView : public platform::View {
  Q_OBJECT
 public:
  // The largest qint64 lies above every real slot number, so a test such as index < count also
  // rejects it.
  static constexpr qint64 NotFound = std::numeric_limits<qint64>::max();

  explicit ZKCollectionSectionIndexView(const platform::Rect& frame = {});

  // Not owned.
  void setDataSource(ZKCollectionSectionIndexViewDataSource* dataSource) { dataSource_ = dataSource; }
  // Pass nullptr before the delegate or data source is destroyed, since the view keeps the bare
  // address.
  void setDelegate(ZKCollectionSectionIndexViewDelegate* delegate) { delegate_ = delegate; }

  platform::View* bar() const { return bar_; }
  const std::vector<ZKTextLabel*>& labels() const { return labels_; }
  qint64 selectedIndex() const { return selectedIndex_; }
  bool isHighlighted() const { return highlighted_; }
  void setHighlighted(bool highlighted);
  bool shouldReload() const { return shouldReload_; }

  void reloadItems();
  void reloadItems(bool now);
  // Clears the flag alone; a reload that has already run is not undone.
  void cancelReloadItems() { shouldReload_ = false; }
  void reloadItemViews();
  // `point` in own coordinates, y from the bottom.
  qint64 indexOfPoint(platform::Point point) const;

  void setFrame(const platform::Rect& frame) override;
  void updateConstraints() override;
  void drawRect(const platform::Rect& dirtyRect, platform::GraphicsContext& context) override;
  void mouseDown(const platform::Event& e) override;
  void mouseDragged(const platform::Event& e) override;
  void mouseUp(const platform::Event& e) override;

 private:
  void selectAtY(double y);

  ZKCollectionSectionIndexViewDataSource* dataSource_ = nullptr;
  ZKCollectionSectionIndexViewDelegate* delegate_ = nullptr;
  platform::View* bar_ = nullptr;
  std::vector<ZKTextLabel*> labels_;
  qint64 selectedIndex_ = NotFound;
  bool highlighted_ = false;
  platform::LayoutConstraintList installed_;
  // Starts set, so a new view counts as waiting for its first load.
  bool shouldReload_ = true;
};
