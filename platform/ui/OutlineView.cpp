#include "platform/ui/OutlineView.h"

#include <algorithm>

#include "platform/core/NotificationCenter.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/ui/Event.h"

namespace platform {

namespace {

// The triangle of an expandable row. It takes no clicks itself: they reach
// the outline view, which toggles the item.
class OutlineDisclosureView : public View {
 public:
  explicit OutlineDisclosureView(const Rect& frame) : View(frame) {}
  bool isExpanded() const { return expanded_; }
  void setExpanded(bool v) {
    if (v == expanded_) return;
    expanded_ = v;
    setNeedsDisplay();
  }
  void drawRect(const Rect&, GraphicsContext& context) override {
    constexpr double side = 8;
    const Rect b = bounds();
    const double x = b.midX() - side / 2, y = b.midY() - side / 2;
    // Unflipped: y grows upward, so "down" ends at the lower y.
    const double top = isFlipped() ? y : y + side, bottom = isFlipped() ? y + side : y;
    context.beginPath();
    if (expanded_) {
      context.moveToPoint(x, top);
      context.addLineToPoint(x + side, top);
      context.addLineToPoint(x + side / 2, bottom);
    } else {
      context.moveToPoint(x + 1, y);
      context.addLineToPoint(x + 1, y + side);
      context.addLineToPoint(x + 1 + side * 0.8, y + side / 2);
    }
    context.closePath();
    context.setFillColor(Color::deviceWhite(0.45));
    context.fillPath();
  }

 private:
  bool expanded_ = false;
};

OutlineDisclosureView* disclosureIn(const View* rowView) {
  for (View* v : rowView->subviews())
    if (auto* d = dynamic_cast<OutlineDisclosureView*>(v)) return d;
  return nullptr;
}

}  // namespace

OutlineView::OutlineView(const Rect& frame) : TableView(frame) {}
OutlineView::~OutlineView() = default;

void OutlineView::addChildren(const OutlineItem& parent, qint64 level) {
  if (!outlineSource_ || level >= kMaxDepth) return;
  const qint64 n = outlineSource_->numberOfChildrenOfItem(this, parent);
  for (qint64 i = 0; i < n; ++i) {
    OutlineItem child = outlineSource_->child(this, i, parent);
    shown_.push_back({child, parent, level, i, showsOutlineCell(child)});
    if (isItemExpanded(child)) addChildren(child, level + 1);
  }
}

void OutlineView::flatten() {
  shown_.clear();
  addChildren(OutlineItem(), 0);
  // Expanded items that are no longer in the tree are forgotten.
  std::vector<OutlineItem> still;
  for (const OutlineItem& item : expanded_)
    if (std::any_of(shown_.begin(), shown_.end(), [&](const Shown& s) { return s.item == item; }))
      still.push_back(item);
  expanded_ = std::move(still);
}

qint64 OutlineView::rowCountFromSource() {
  flatten();
  return qint64(shown_.size());
}

void OutlineView::reloadData() {
  // Keep the selection on the same items where they are still shown.
  std::vector<OutlineItem> selected;
  for (qint64 r : selectedRowIndexes()) selected.push_back(itemAtRow(r));
  TableView::reloadData();
  IndexSet rows;
  for (const OutlineItem& item : selected)
    if (qint64 r = rowForItem(item); r >= 0) rows.insert(r);
  if (rows != selectedRowIndexes()) selectRowIndexes(rows, false);
}

void OutlineView::reloadItem(const OutlineItem& item, bool reloadChildren) {
  if (reloadChildren || !item.isValid()) {
    reloadData();
    return;
  }
  const qint64 row = rowForItem(item);
  if (row < 0) return;
  shown_[size_t(row)].outlineCell = showsOutlineCell(item);
  reloadDataForRowIndexes({row}, {});
}

bool OutlineView::showsOutlineCell(const OutlineItem& item) {
  return isExpandable(item) && (!outlineDelegate_ || outlineDelegate_->shouldShowOutlineCellForItem(this, item));
}

std::vector<OutlineItem>::iterator OutlineView::findExpanded(const OutlineItem& item) {
  return std::find(expanded_.begin(), expanded_.end(), item);
}

bool OutlineView::isItemExpanded(const OutlineItem& item) const {
  return !item.isValid() || std::find(expanded_.begin(), expanded_.end(), item) != expanded_.end();
}

bool OutlineView::isExpandable(const OutlineItem& item) {
  return outlineSource_ && outlineSource_->isItemExpandable(this, item);
}

void OutlineView::expandRecursively(const OutlineItem& item, bool all) {
  std::vector<std::pair<OutlineItem, qint64>> todo{{item, 0}};
  while (!todo.empty()) {
    auto [it, depth] = todo.back();
    todo.pop_back();
    if (!isExpandable(it) || depth >= kMaxDepth) continue;
    if (findExpanded(it) == expanded_.end()) {
      expanded_.push_back(it);
      if (outlineDelegate_) outlineDelegate_->itemDidExpand(this, it);
    }
    if (!all) continue;
    const qint64 n = outlineSource_->numberOfChildrenOfItem(this, it);
    for (qint64 i = 0; i < n; ++i) todo.push_back({outlineSource_->child(this, i, it), depth + 1});
  }
}

void OutlineView::expandItem(const OutlineItem& item, bool expandChildren) {
  if (!item.isValid()) {
    // The root: expand its children.
    if (!outlineSource_) return;
    const qint64 n = outlineSource_->numberOfChildrenOfItem(this, item);
    for (qint64 i = 0; i < n; ++i) expandRecursively(outlineSource_->child(this, i, item), expandChildren);
  } else {
    expandRecursively(item, expandChildren);
  }
  reloadData();
}

void OutlineView::collapseItem(const OutlineItem& item, bool collapseChildren) {
  auto it = findExpanded(item);
  if (it == expanded_.end()) return;
  expanded_.erase(it);
  if (collapseChildren) {
    // Forget the expansion below the item as well.
    std::vector<OutlineItem> below;
    for (const Shown& s : shown_) {
      for (OutlineItem p = s.parent; p.isValid(); p = parentForItem(p))
        if (p == item) {
          below.push_back(s.item);
          break;
        }
    }
    for (const OutlineItem& b : below)
      if (auto e = findExpanded(b); e != expanded_.end()) expanded_.erase(e);
  }
  if (outlineDelegate_) outlineDelegate_->itemDidCollapse(this, item);
  reloadData();
}

OutlineItem OutlineView::itemAtRow(qint64 row) const {
  return row >= 0 && row < qint64(shown_.size()) ? shown_[size_t(row)].item : OutlineItem();
}

qint64 OutlineView::rowForItem(const OutlineItem& item) const {
  for (size_t i = 0; i < shown_.size(); ++i)
    if (shown_[i].item == item) return qint64(i);
  return -1;
}

OutlineItem OutlineView::parentForItem(const OutlineItem& item) const {
  const qint64 row = rowForItem(item);
  return row < 0 ? OutlineItem() : shown_[size_t(row)].parent;
}

qint64 OutlineView::levelForItem(const OutlineItem& item) const {
  const qint64 row = rowForItem(item);
  return row < 0 ? -1 : shown_[size_t(row)].level;
}

qint64 OutlineView::levelForRow(qint64 row) const {
  return row >= 0 && row < qint64(shown_.size()) ? shown_[size_t(row)].level : -1;
}

qint64 OutlineView::childIndexForItem(const OutlineItem& item) const {
  const qint64 row = rowForItem(item);
  return row < 0 ? -1 : shown_[size_t(row)].childIndex;
}

View* OutlineView::cellViewFor(TableColumn* column, qint64 row) {
  return outlineDelegate_ ? outlineDelegate_->viewForTableColumn(this, column, itemAtRow(row)) : nullptr;
}

std::unique_ptr<TableRowView> OutlineView::rowViewFor(qint64 row) {
  return outlineDelegate_ ? outlineDelegate_->rowViewForItem(this, itemAtRow(row)) : nullptr;
}

std::optional<double> OutlineView::heightFromDelegate(qint64 row) {
  if (row >= qint64(shown_.size())) return std::nullopt;
  return outlineDelegate_ ? outlineDelegate_->heightOfRowByItem(this, itemAtRow(row)) : std::nullopt;
}

bool OutlineView::shouldSelect(qint64 row) {
  return !outlineDelegate_ || outlineDelegate_->shouldSelectItem(this, itemAtRow(row));
}

bool OutlineView::isGroup(qint64 row) { return outlineDelegate_ && outlineDelegate_->isGroupItem(this, itemAtRow(row)); }

void OutlineView::selectionChanged() {
  if (outlineDelegate_) outlineDelegate_->selectionDidChange(this);
  NotificationCenter::defaultCenter().postNotificationName(TableViewSelectionDidChangeNotification, this);
}

std::optional<std::pair<QString, QVariant>> OutlineView::pasteboardItemFor(qint64 row) {
  return outlineSource_ ? outlineSource_->pasteboardItemForItem(this, itemAtRow(row)) : std::nullopt;
}

double OutlineView::cellIndent(qint64 column, qint64 row) const {
  if (column != outlineColumn_ || row < 0 || row >= qint64(shown_.size())) return 0;
  const Shown& s = shown_[size_t(row)];
  return double(s.level) * indentation_ + (s.outlineCell ? outlineCellWidth : 0);
}

Rect OutlineView::frameOfOutlineCellAtRow(qint64 row) const {
  if (row < 0 || row >= qint64(shown_.size()) || !shown_[size_t(row)].outlineCell) return {};
  const Rect r = rectOfRow(row), c = rectOfColumn(outlineColumn_);
  if (r.isEmpty() || c.isEmpty()) return {};
  const double x = c.origin.x + intercellSpacing().width / 2 + double(shown_[size_t(row)].level) * indentation_;
  return {x, r.origin.y, outlineCellWidth, r.height()};
}

void OutlineView::rowPlaced(qint64 row, TableRowView* rowView) {
  OutlineDisclosureView* disclosure = disclosureIn(rowView);
  const Rect f = frameOfOutlineCellAtRow(row);
  if (f.isEmpty()) {
    if (disclosure) std::unique_ptr<View> gone = disclosure->removeFromSuperview();
    return;
  }
  // Row views sit at x 0 and span the row, so only the origin's y changes.
  const Rect local{f.origin.x, 0, f.width(), f.height()};
  if (!disclosure) disclosure = rowView->addSubview(std::make_unique<OutlineDisclosureView>(local));
  else disclosure->setFrame(local);
  disclosure->setExpanded(isItemExpanded(itemAtRow(row)));
}

void OutlineView::mouseDown(const Event& e) {
  const Point p = convertPointFromView(e.locationInWindow(), nullptr);
  const qint64 row = rowAtPoint(p);
  if (frameOfOutlineCellAtRow(row).containsPoint(p)) {
    // The triangle toggles the item and leaves the selection alone.
    const OutlineItem item = itemAtRow(row);
    if (isItemExpanded(item)) collapseItem(item);
    else expandItem(item);
    return;
  }
  TableView::mouseDown(e);
}

void OutlineView::setDropItem(const OutlineItem& item, qint64 childIndex) {
  dropItem_ = item;
  dropIndex_ = childIndex;
  dropRetargeted_ = true;
}

quint64 OutlineView::validateDropAt(Point p, const QMimeData* data) {
  // Between rows the drop goes into the parent at the child index; on the
  // middle of a row it goes on the item (-1).
  const qint64 row = rowAtPoint(p);
  if (row < 0) {
    dropItem_ = OutlineItem();
    dropIndex_ = outlineSource_ ? outlineSource_->numberOfChildrenOfItem(this, OutlineItem()) : 0;
  } else {
    const Rect r = rectOfRow(row);
    const double quarter = r.height() / 4;
    const Shown& s = shown_[size_t(row)];
    if (p.y < r.minY() + quarter) {
      dropItem_ = s.parent;
      dropIndex_ = s.childIndex;
    } else if (p.y >= r.maxY() - quarter && !isItemExpanded(s.item)) {
      dropItem_ = s.parent;
      dropIndex_ = s.childIndex + 1;
    } else {
      dropItem_ = s.item;
      dropIndex_ = OutlineViewDropOnItemIndex;
    }
  }
  dropRetargeted_ = false;
  if (!outlineSource_) return 0;
  const quint64 op = outlineSource_->validateDrop(this, data, dropItem_, dropIndex_);
  // Mirror the target in the table's terms for the row highlight.
  if (dropIndex_ == OutlineViewDropOnItemIndex && dropItem_.isValid()) {
    dropRow_ = rowForItem(dropItem_);
    dropOp_ = TableViewDropOperation::On;
  } else {
    dropRow_ = -1;
    dropOp_ = TableViewDropOperation::Above;
  }
  return op;
}

bool OutlineView::acceptDropAt(const QMimeData* data) {
  return outlineSource_ && outlineSource_->acceptDrop(this, data, dropItem_, dropIndex_);
}

}  // namespace platform
