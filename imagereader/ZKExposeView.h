#pragma once

#include <QPointer>
#include <memory>
#include <optional>
#include <vector>

#include "imagereader/ZKExposeItemView.h"
#include "platform/ui/View.h"

class ZKExposeView;

class ZKExposeViewDataSource {
 public:
  virtual ~ZKExposeViewDataSource() = default;
  // nullopt: does not answer (no cells).
  virtual std::optional<qint64> numberOfItemsInExposeView(ZKExposeView* view) {
    (void)view;
    return std::nullopt;
  }
  // A new cell; null: does not answer.
  virtual std::unique_ptr<ZKExposeItemView> itemViewAtIndex(ZKExposeView* view, qint64 index) {
    (void)view, (void)index;
    return nullptr;
  }
};

class ZKExposeViewDelegate {
 public:
  virtual ~ZKExposeViewDelegate() = default;
  virtual void didSelectItemAtIndex(ZKExposeView* view, qint64 index) { (void)view, (void)index; }
};

// The overview's grid: ⌈√n⌉ columns, the rows centred vertically, 16 points
// of side padding. A press on a cell and its release select the cell.
class ZKExposeView : public platform::View {
  Q_OBJECT
 public:
  explicit ZKExposeView(const platform::Rect& frame = {});

  ZKExposeViewDataSource* dataSource() const { return dataSource_; }
  void setDataSource(ZKExposeViewDataSource* d) { dataSource_ = d; }
  ZKExposeViewDelegate* delegate() const { return delegate_; }
  void setDelegate(ZKExposeViewDelegate* d) { delegate_ = d; }
  ZKExposeItemView* highlightedItemView() const { return highlightedItemView_.data(); }

  // Edge insets: top 0, left 16, bottom 0, right 16.
  static double paddingLeft() { return 16; }
  static double paddingRight() { return 16; }
  platform::Rect itemRectAtIndex(qint64 index, qint64 numberOfItems) const;
  qint64 numberOfItems();
  std::unique_ptr<ZKExposeItemView> itemViewAtIndex(qint64 index);
  void didSelectItemAtIndex(qint64 index);
  // The cells, back to front.
  std::vector<ZKExposeItemView*> itemViews() const;

  // The cells are built again at the next layout pass once the view has a
  // size (widgets cannot be added while the view paints).
  void reloadItems();
  void reloadItemViews();
  bool shouldReload() const { return shouldReload_; }

  void layout() override;
  void mouseDown(const platform::Event& e) override;
  void mouseMoved(const platform::Event& e) override;
  void mouseUp(const platform::Event& e) override;

 private:
  void removeItemViews();
  void updateItemViews();
  ZKExposeItemView* itemViewAtPoint(platform::Point point) const;

  ZKExposeViewDataSource* dataSource_ = nullptr;
  ZKExposeViewDelegate* delegate_ = nullptr;
  QPointer<ZKExposeItemView> highlightedItemView_;
  bool shouldReload_ = true;
};
