#pragma once

#include "platform/ui/TableView.h"

namespace platform {

class OutlineView;

// Items are values compared with ==: strings for fixed rows, or model
// objects wrapped in a QVariant. The invalid QVariant is the root.
using OutlineItem = QVariant;

// Drop on an item rather than between its children.
inline constexpr qint64 OutlineViewDropOnItemIndex = -1;

class OutlineViewDataSource {
 public:
  virtual ~OutlineViewDataSource() = default;
  virtual qint64 numberOfChildrenOfItem(OutlineView* outline, const OutlineItem& item) = 0;
  virtual OutlineItem child(OutlineView* outline, qint64 index, const OutlineItem& item) = 0;
  virtual bool isItemExpandable(OutlineView* outline, const OutlineItem& item) = 0;
  virtual std::optional<std::pair<QString, QVariant>> pasteboardItemForItem(OutlineView*, const OutlineItem&) {
    return std::nullopt;
  }
  // `index` is the child index of the drop inside `item`, or -1 for a drop
  // on the item itself.
  virtual quint64 validateDrop(OutlineView*, const QMimeData*, const OutlineItem& /*item*/, qint64 /*index*/) { return 0; }
  virtual bool acceptDrop(OutlineView*, const QMimeData*, const OutlineItem& /*item*/, qint64 /*index*/) { return false; }
};

class OutlineViewDelegate {
 public:
  virtual ~OutlineViewDelegate() = default;
  virtual View* viewForTableColumn(OutlineView*, TableColumn*, const OutlineItem&) { return nullptr; }
  virtual std::unique_ptr<TableRowView> rowViewForItem(OutlineView*, const OutlineItem&) { return nullptr; }
  virtual std::optional<double> heightOfRowByItem(OutlineView*, const OutlineItem&) { return std::nullopt; }
  virtual bool shouldSelectItem(OutlineView*, const OutlineItem&) { return true; }
  virtual bool isGroupItem(OutlineView*, const OutlineItem&) { return false; }
  // Whether an expandable item's row shows the disclosure triangle; items
  // that cannot expand never show one.
  virtual bool shouldShowOutlineCellForItem(OutlineView*, const OutlineItem&) { return true; }
  virtual void selectionDidChange(OutlineView*) {}
  virtual void itemDidExpand(OutlineView*, const OutlineItem&) {}
  virtual void itemDidCollapse(OutlineView*, const OutlineItem&) {}
};

// A table whose rows are the shown items of a tree: the children of the
// root, and below each expanded item its children, indented by level.
class OutlineView : public TableView {
  Q_OBJECT
 public:
  explicit OutlineView(const Rect& frame = {});
  ~OutlineView() override;

  void setOutlineDataSource(OutlineViewDataSource* ds) { outlineSource_ = ds; }
  void setOutlineDelegate(OutlineViewDelegate* d) { outlineDelegate_ = d; }

  double indentationPerLevel() const { return indentation_; }
  void setIndentationPerLevel(double v) { indentation_ = v; }
  // The column that is indented (the first by default).
  void setOutlineTableColumn(qint64 column) { outlineColumn_ = column; }

  void reloadData();
  void reloadItem(const OutlineItem& item, bool reloadChildren = false);

  void expandItem(const OutlineItem& item, bool expandChildren = false);
  void collapseItem(const OutlineItem& item, bool collapseChildren = false);
  bool isItemExpanded(const OutlineItem& item) const;
  bool isExpandable(const OutlineItem& item);

  // The disclosure triangle at the leading edge of the outline column:
  // right when collapsed, down when expanded; a click on it toggles the
  // item. The row's cell starts after it. Empty for a row without one.
  static constexpr double outlineCellWidth = 16;
  Rect frameOfOutlineCellAtRow(qint64 row) const;

  void mouseDown(const Event& e) override;

  OutlineItem itemAtRow(qint64 row) const;
  // -1 for an item that is not shown.
  qint64 rowForItem(const OutlineItem& item) const;
  OutlineItem parentForItem(const OutlineItem& item) const;
  qint64 levelForItem(const OutlineItem& item) const;
  qint64 levelForRow(qint64 row) const;
  qint64 childIndexForItem(const OutlineItem& item) const;

  // The data source may retarget the proposed drop while validating.
  void setDropItem(const OutlineItem& item, qint64 childIndex);
  const OutlineItem& dropItem() const { return dropItem_; }
  qint64 dropChildIndex() const { return dropIndex_; }

 protected:
  qint64 rowCountFromSource() override;
  View* cellViewFor(TableColumn* column, qint64 row) override;
  std::unique_ptr<TableRowView> rowViewFor(qint64 row) override;
  std::optional<double> heightFromDelegate(qint64 row) override;
  bool shouldSelect(qint64 row) override;
  bool isGroup(qint64 row) override;
  void selectionChanged() override;
  std::optional<std::pair<QString, QVariant>> pasteboardItemFor(qint64 row) override;
  quint64 validateDropAt(Point p, const QMimeData* data) override;
  bool acceptDropAt(const QMimeData* data) override;
  double cellIndent(qint64 column, qint64 row) const override;
  void rowPlaced(qint64 row, TableRowView* rowView) override;

 private:
  struct Shown {
    OutlineItem item;
    OutlineItem parent;
    qint64 level = 0;
    qint64 childIndex = 0;
    bool outlineCell = false;
  };
  void flatten();
  bool showsOutlineCell(const OutlineItem& item);
  void addChildren(const OutlineItem& parent, qint64 level);
  void expandRecursively(const OutlineItem& item, bool all);
  std::vector<OutlineItem>::iterator findExpanded(const OutlineItem& item);

  OutlineViewDataSource* outlineSource_ = nullptr;
  OutlineViewDelegate* outlineDelegate_ = nullptr;
  double indentation_ = 16;
  qint64 outlineColumn_ = 0;
  std::vector<Shown> shown_;
  std::vector<OutlineItem> expanded_;
  OutlineItem dropItem_;
  qint64 dropIndex_ = OutlineViewDropOnItemIndex;
  bool dropRetargeted_ = false;
  // Guards against a data source whose tree does not end.
  static constexpr qint64 kMaxDepth = 64;
};

}  // namespace platform
