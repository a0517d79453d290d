#include "platform/ui/TableView.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QGuiApplication>
#include <QMimeData>

#include <algorithm>
#include <cmath>

#include "platform/core/NotificationCenter.h"
#include "platform/ui/Event.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"

namespace platform {

void TableRowView::setSelected(bool v) {
  if (v == selected_) return;
  selected_ = v;
  setNeedsDisplay();
}

void TableRowView::setEmphasized(bool v) {
  if (v == emphasized_) return;
  emphasized_ = v;
  setNeedsDisplay();
}

void TableRowView::setTargetForDropOperation(bool v) {
  if (v == dropTarget_) return;
  dropTarget_ = v;
  setNeedsDisplay();
}

void TableRowView::drawRect(const Rect&, GraphicsContext& context) {
  if (selected_ && highlightStyle_ != -1) {
    context.setFillColor(emphasized_ ? Color::deviceRGB(0.0, 0.39, 0.88) : Color::deviceWhite(0.86));
    context.fillRect(bounds());
  }
  if (dropTarget_) {
    context.setStrokeColor(Color::deviceRGB(0.0, 0.39, 0.88));
    context.strokeRectWithWidth(bounds().inset(1, 1), 2);
  }
}

TableView::TableView(const Rect& frame) : View(frame) { setAcceptDrops(true); }

TableView::~TableView() {
  // Cells go with their row views; nothing may be recycled from here on.
  rows_.clear();
  identifiers_.clear();
}

void TableView::addTableColumn(std::shared_ptr<TableColumn> column) {
  if (!column) return;
  columns_.push_back(std::move(column));
  releaseAllRows();
  tile();
}

qint64 TableView::columnWithIdentifier(const QString& identifier) const {
  for (size_t i = 0; i < columns_.size(); ++i)
    if (columns_[i]->identifier() == identifier) return qint64(i);
  return -1;
}

void TableView::sizeLastColumnToFit() {
  if (columns_.empty()) return;
  double others = 0;
  for (size_t i = 0; i + 1 < columns_.size(); ++i) others += columns_[i]->width() + intercellSpacing_.width;
  columns_.back()->setWidth(frame().width() - others - intercellSpacing_.width);
}

void TableView::setSelectionHighlightStyle(qint64 s) {
  highlightStyle_ = s;
  for (auto& [row, views] : rows_) views.rowView->setSelectionHighlightStyle(s);
}

void TableView::registerViewFactory(const QString& identifier, std::function<std::unique_ptr<View>()> factory) {
  factories_[identifier] = std::move(factory);
}

View* TableView::makeViewWithIdentifier(const QString& identifier, void*) {
  auto& pool = spare_[identifier];
  std::unique_ptr<View> view;
  if (!pool.empty()) {
    view = std::move(pool.back());
    pool.pop_back();
  } else {
    auto f = factories_.find(identifier);
    if (f == factories_.end() || !f->second) return nullptr;
    view = f->second();
    if (!view) return nullptr;
    ++madeCells_;
  }
  identifiers_[view.get()] = identifier;
  // Held until placed, so that a cell asked for and then not used is kept.
  View* raw = view.get();
  handedOut_.push_back(std::move(view));
  return raw;
}

void TableView::returnUnplacedCells() {
  for (auto& view : handedOut_) {
    auto id = identifiers_.find(view.get());
    if (id != identifiers_.end()) spare_[id->second].push_back(std::move(view));
  }
  handedOut_.clear();
}

void TableView::recycle(View* cell) {
  if (!cell) return;
  std::unique_ptr<View> owned = cell->removeFromSuperview();
  auto it = identifiers_.find(cell);
  if (it == identifiers_.end()) return;  // not ours to keep: destroyed
  if (!owned) owned.reset(cell);
  spare_[it->second].push_back(std::move(owned));
}

qint64 TableView::rowCountFromSource() { return dataSource_ ? std::max<qint64>(0, dataSource_->numberOfRows(this)) : 0; }

View* TableView::cellViewFor(TableColumn* column, qint64 row) {
  return delegate_ ? delegate_->viewForTableColumn(this, column, row) : nullptr;
}

std::unique_ptr<TableRowView> TableView::rowViewFor(qint64 row) {
  return delegate_ ? delegate_->rowViewForRow(this, row) : nullptr;
}

std::optional<double> TableView::heightFromDelegate(qint64 row) {
  return delegate_ ? delegate_->heightOfRow(this, row) : std::nullopt;
}

bool TableView::shouldSelect(qint64 row) { return !delegate_ || delegate_->shouldSelectRow(this, row); }

bool TableView::isGroup(qint64 row) { return delegate_ && delegate_->isGroupRow(this, row); }

void TableView::selectionChanged() {
  if (delegate_) delegate_->selectionDidChange(this);
  NotificationCenter::defaultCenter().postNotificationName(TableViewSelectionDidChangeNotification, this);
}

std::optional<std::pair<QString, QVariant>> TableView::pasteboardItemFor(qint64 row) {
  return dataSource_ ? dataSource_->pasteboardItemForRow(this, row) : std::nullopt;
}

double TableView::cellIndent(qint64, qint64) const { return 0; }

void TableView::recomputeHeights() {
  const qint64 n = rowCountFromSource();
  heights_.assign(size_t(n), rowHeight_);
  tops_.assign(size_t(n), 0);
  layoutRowHeights();
}

void TableView::layoutRowHeights() {
  double top = 0;
  for (size_t i = 0; i < heights_.size(); ++i) {
    const double h = heightFromDelegate(qint64(i)).value_or(rowHeight_);
    heights_[i] = std::isfinite(h) && h > 0 ? h : rowHeight_;
    tops_[i] = top;
    top += heights_[i] + intercellSpacing_.height;
  }
}

void TableView::releaseRow(qint64 row) {
  auto it = rows_.find(row);
  if (it == rows_.end()) return;
  RowViews views = it->second;
  rows_.erase(it);
  for (View* cell : views.cells) recycle(cell);
  std::unique_ptr<View> gone = views.rowView->removeFromSuperview();
}

void TableView::releaseAllRows() {
  while (!rows_.empty()) releaseRow(rows_.begin()->first);
}

void TableView::reloadData() {
  releaseAllRows();
  recomputeHeights();
  // Rows that are gone leave the selection.
  const qint64 n = numberOfRows();
  IndexSet kept;
  for (qint64 r : selection_)
    if (r < n) kept.insert(r);
  const bool changed = kept != selection_;
  selection_ = kept;
  tile();
  if (changed) selectionChanged();
}

void TableView::noteNumberOfRowsChanged() { reloadData(); }

void TableView::reloadDataForRowIndexes(const IndexSet& rows, const IndexSet&) {
  for (qint64 r : rows)
    if (rows_.count(r)) {
      releaseRow(r);
      ensureRow(r);
    }
  tile();
}

void TableView::noteHeightOfRowsWithIndexesChanged(const IndexSet&) {
  // Every row below a changed one moves, so all tops are laid out again.
  layoutRowHeights();
  tile();
}

Rect TableView::rectOfRow(qint64 row) const {
  if (row < 0 || row >= numberOfRows()) return {};
  return {0, tops_[size_t(row)], frame().width(), heights_[size_t(row)] + intercellSpacing_.height};
}

Rect TableView::rectOfColumn(qint64 column) const {
  if (column < 0 || column >= qint64(columns_.size())) return {};
  double x = 0;
  for (qint64 c = 0; c < column; ++c) x += columns_[size_t(c)]->width() + intercellSpacing_.width;
  return {x, 0, columns_[size_t(column)]->width() + intercellSpacing_.width, frame().height()};
}

Rect TableView::frameOfCellAtColumn(qint64 column, qint64 row) const {
  const Rect r = rectOfRow(row), c = rectOfColumn(column);
  if (r.isEmpty() || c.isEmpty()) return {};
  const double indent = cellIndent(column, row);
  return {c.origin.x + intercellSpacing_.width / 2 + indent, r.origin.y + intercellSpacing_.height / 2,
          std::max(0.0, columns_[size_t(column)]->width() - indent), heights_[size_t(row)]};
}

qint64 TableView::rowAtPoint(Point p) const {
  if (p.x < 0 || p.x >= frame().width()) return -1;
  auto it = std::upper_bound(tops_.begin(), tops_.end(), p.y);
  if (it == tops_.begin()) return -1;
  const qint64 row = qint64(it - tops_.begin()) - 1;
  return p.y < tops_[size_t(row)] + heights_[size_t(row)] + intercellSpacing_.height ? row : -1;
}

qint64 TableView::columnAtPoint(Point p) const {
  double x = 0;
  for (size_t c = 0; c < columns_.size(); ++c) {
    const double w = columns_[c]->width() + intercellSpacing_.width;
    if (p.x >= x && p.x < x + w) return qint64(c);
    x += w;
  }
  return -1;
}

qint64 TableView::rowForView(const View* view) const {
  for (const View* v = view; v; v = v->superview()) {
    if (v->superview() != this) continue;
    for (const auto& [row, views] : rows_)
      if (views.rowView == v) return row;
    return -1;
  }
  return -1;
}

void TableView::ensureRow(qint64 row) {
  if (row < 0 || row >= numberOfRows() || rows_.count(row)) return;
  RowViews views;
  std::unique_ptr<TableRowView> rowView = rowViewFor(row);
  if (!rowView) rowView = std::make_unique<TableRowView>();
  rowView->setSelectionHighlightStyle(highlightStyle_);
  rowView->setGroupRowStyle(isGroup(row));
  rowView->setSelected(isRowSelected(row));
  views.rowView = addSubview(std::move(rowView));
  views.cells.assign(columns_.size(), nullptr);
  for (size_t c = 0; c < columns_.size(); ++c) {
    View* cell = cellViewFor(columns_[c].get(), row);
    if (!cell) continue;
    // A cell handed out by makeViewWithIdentifier now belongs to the row.
    for (auto it = handedOut_.begin(); it != handedOut_.end(); ++it)
      if (it->get() == cell) {
        (void)it->release();
        handedOut_.erase(it);
        break;
      }
    views.rowView->addSubview(cell);
    views.cells[c] = cell;
  }
  returnUnplacedCells();
  rows_[row] = views;
  placeRow(row);
}

void TableView::placeRow(qint64 row) {
  auto it = rows_.find(row);
  if (it == rows_.end()) return;
  const Rect r = rectOfRow(row);
  it->second.rowView->setFrame(r);
  for (size_t c = 0; c < it->second.cells.size(); ++c) {
    View* cell = it->second.cells[c];
    if (!cell) continue;
    const Rect f = frameOfCellAtColumn(qint64(c), row);
    // Cells sit in the row view; an unflipped row view counts from the bottom,
    // which with the symmetric spacing is the same offset.
    cell->setFrame({f.origin.x, intercellSpacing_.height / 2, f.size.width, f.size.height});
  }
  rowPlaced(row, it->second.rowView);
}

Rect TableView::visibleRowsRect() const { return visibleRect(); }

void TableView::tile() {
  if (tiling_) return;
  tiling_ = true;
  double total = 0;
  if (!heights_.empty()) total = tops_.back() + heights_.back() + intercellSpacing_.height;
  Size size = frame().size;
  if (ClipView* clip = dynamic_cast<ClipView*>(superview())) {
    size.width = std::max(size.width, clip->frame().width());
    size.height = std::max(total, clip->frame().height());
  } else {
    size.height = std::max(total, size.height);
  }
  if (!(size == frame().size)) View::setFrame({frame().origin, size});
  if (!columns_.empty() && (autoresizingStyle_ == 4 || autoresizingStyle_ == 5)) {
    double others = 0;
    const size_t fit = autoresizingStyle_ == 5 ? 0 : columns_.size() - 1;
    for (size_t i = 0; i < columns_.size(); ++i)
      if (i != fit) others += columns_[i]->width() + intercellSpacing_.width;
    columns_[fit]->setWidth(size.width - others - intercellSpacing_.width);
  }
  const Rect visible = visibleRowsRect();
  // Rows that left the visible part give their cells back first, so that
  // the rows coming in can reuse them.
  std::vector<qint64> gone;
  for (const auto& [row, views] : rows_)
    if (!rectOfRow(row).intersects(visible)) gone.push_back(row);
  for (qint64 row : gone) releaseRow(row);
  for (qint64 row = rowAtPoint({0, visible.minY()}); row >= 0 && row < numberOfRows(); ++row) {
    if (tops_[size_t(row)] >= visible.maxY()) break;
    ensureRow(row);
  }
  for (auto& [row, views] : rows_) placeRow(row);
  tiling_ = false;
}

View* TableView::viewAtColumn(qint64 column, qint64 row, bool makeIfNecessary) {
  if (column < 0 || column >= qint64(columns_.size())) return nullptr;
  if (makeIfNecessary) ensureRow(row);
  auto it = rows_.find(row);
  return it == rows_.end() ? nullptr : it->second.cells[size_t(column)];
}

TableRowView* TableView::rowViewAtRow(qint64 row, bool makeIfNecessary) {
  if (makeIfNecessary) ensureRow(row);
  auto it = rows_.find(row);
  return it == rows_.end() ? nullptr : it->second.rowView;
}

void TableView::updateRowSelectionLooks() {
  for (auto& [row, views] : rows_) views.rowView->setSelected(isRowSelected(row));
}

void TableView::selectRowIndexes(const IndexSet& rows, bool byExtendingSelection) {
  IndexSet next = byExtendingSelection ? selection_ : IndexSet{};
  for (qint64 r : rows)
    if (r >= 0 && r < numberOfRows()) next.insert(r);
  if (!allowsMultiple_ && next.size() > 1) {
    // One row only: the first valid one asked for.
    qint64 keep = *next.begin();
    for (qint64 r : rows)
      if (r >= 0 && r < numberOfRows()) {
        keep = r;
        break;
      }
    next = IndexSet{keep};
  }
  if (next == selection_) return;
  selection_ = next;
  updateRowSelectionLooks();
  selectionChanged();
}

void TableView::deselectAll() {
  if (selection_.empty()) return;
  selection_.clear();
  updateRowSelectionLooks();
  selectionChanged();
}

void TableView::deselectRow(qint64 row) {
  if (!selection_.erase(row)) return;
  updateRowSelectionLooks();
  selectionChanged();
}

void TableView::scrollRowToVisible(qint64 row) {
  const Rect r = rectOfRow(row);
  if (r.isEmpty()) return;
  scrollRectToVisible(*this, r);
  tile();
}

void TableView::viewDidMoveToSuperview() {
  View::viewDidMoveToSuperview();
  clipObserver_.remove();
  if (ClipView* clip = enclosingClipView(*this))
    clipObserver_ = NotificationCenter::defaultCenter().addObserverForName(
        ViewBoundsDidChangeNotification, clip, [this](const Notification&) { tile(); });
  tile();
}

void TableView::dragEnterEvent(QDragEnterEvent* e) {
  const quint64 op = draggingUpdated(viewPointFromQtPoint(e->position()), e->mimeData());
  if (op) e->acceptProposedAction();
  else e->ignore();
}

void TableView::dragMoveEvent(QDragMoveEvent* e) {
  const quint64 op = draggingUpdated(viewPointFromQtPoint(e->position()), e->mimeData());
  if (op) e->acceptProposedAction();
  else e->ignore();
}

void TableView::dragLeaveEvent(QDragLeaveEvent*) { draggingExited(); }

void TableView::dropEvent(QDropEvent* e) {
  if (performDragOperation(viewPointFromQtPoint(e->position()), e->mimeData())) e->acceptProposedAction();
  else e->ignore();
}

void TableView::setFrame(const Rect& frame) {
  View::setFrame(frame);
  tile();
}

void TableView::mouseDown(const Event& e) {
  const Point p = convertPointFromView(e.locationInWindow(), nullptr);
  const qint64 row = rowAtPoint(p);
  clickedRow_ = row;
  clickedColumn_ = columnAtPoint(p);
  dragStart_ = p;
  dragRow_ = row;
  if (Window* w = window()) w->makeFirstResponder(this);
  const uint64_t mods = e.modifierFlags();
  if (row < 0) {
    if (allowsEmpty_) deselectAll();
  } else if (shouldSelect(row)) {
    if (allowsMultiple_ && (mods & ModifierFlag::Command)) {
      if (isRowSelected(row)) {
        if (allowsEmpty_ || selection_.size() > 1) deselectRow(row);
      } else {
        selectRowIndexes({row}, true);
      }
      anchorRow_ = row;
    } else if (allowsMultiple_ && (mods & ModifierFlag::Shift) && anchorRow_ >= 0) {
      IndexSet range;
      for (qint64 r = std::min(anchorRow_, row); r <= std::max(anchorRow_, row); ++r)
        if (shouldSelect(r)) range.insert(r);
      selectRowIndexes(range, false);
    } else {
      selectRowIndexes({row}, false);
      anchorRow_ = row;
    }
  }
  if (e.clickCount() == 2 && doubleAction_) doubleAction_(this);
  else if (action_) action_(this);
}

void TableView::mouseDragged(const Event& e) {
  if (dragRow_ < 0) return;
  const Point p = convertPointFromView(e.locationInWindow(), nullptr);
  if (std::hypot(p.x - dragStart_.x, p.y - dragStart_.y) < 4) return;
  const qint64 row = dragRow_;
  dragRow_ = -1;
  std::unique_ptr<QMimeData> payload(draggingPayloadForRow(row));
  if (!payload) return;
  // Without a windowing system there is nothing to drag onto.
  if (QGuiApplication::platformName() == QLatin1String("offscreen")) return;
  auto* drag = new QDrag(this);
  drag->setMimeData(payload.release());
  drag->exec(Qt::CopyAction);
}

QMimeData* TableView::draggingPayloadForRow(qint64 row) {
  if (row < 0 || row >= numberOfRows()) return nullptr;
  auto item = pasteboardItemFor(row);
  if (!item) return nullptr;
  return Pasteboard::mimeDataWithPropertyList(item->first, item->second);
}

void TableView::setDropRow(qint64 row, TableViewDropOperation op) {
  dropRow_ = row;
  dropOp_ = op;
  retargeted_ = true;
}

void TableView::highlightDropRow(qint64 row) {
  for (auto& [r, views] : rows_) views.rowView->setTargetForDropOperation(r == row);
}

void TableView::clearDropTarget() { highlightDropRow(-1); }

quint64 TableView::validateDropAt(Point p, const QMimeData* data) {
  const qint64 row = rowAtPoint(p);
  if (row < 0) {
    dropRow_ = numberOfRows();
    dropOp_ = TableViewDropOperation::Above;
  } else {
    const Rect r = rectOfRow(row);
    const double quarter = r.height() / 4;
    if (p.y < r.minY() + quarter) {
      dropRow_ = row;
      dropOp_ = TableViewDropOperation::Above;
    } else if (p.y >= r.maxY() - quarter) {
      dropRow_ = row + 1;
      dropOp_ = TableViewDropOperation::Above;
    } else {
      dropRow_ = row;
      dropOp_ = TableViewDropOperation::On;
    }
  }
  if (!dataSource_) return 0;
  return dataSource_->validateDrop(this, data, dropRow_, dropOp_);
}

bool TableView::acceptDropAt(const QMimeData* data) {
  return dataSource_ && dataSource_->acceptDrop(this, data, dropRow_, dropOp_);
}

quint64 TableView::draggingUpdated(Point p, const QMimeData* data) {
  retargeted_ = false;
  const quint64 op = validateDropAt(p, data);
  highlightDropRow(op != 0 && dropOp_ == TableViewDropOperation::On ? dropRow_ : -1);
  return op;
}

void TableView::draggingExited() { clearDropTarget(); }

bool TableView::performDragOperation(Point p, const QMimeData* data) {
  const quint64 op = draggingUpdated(p, data);
  const bool ok = op != 0 && acceptDropAt(data);
  clearDropTarget();
  return ok;
}

std::shared_ptr<Menu> TableView::menuForEvent(const Event& e) {
  const Point p = convertPointFromView(e.locationInWindow(), nullptr);
  clickedRow_ = rowAtPoint(p);
  clickedColumn_ = columnAtPoint(p);
  return View::menuForEvent(e);
}

void TableView::keyDown(const Event& e) {
  const qint64 n = numberOfRows();
  int step = 0;
  if (e.keyCode() == KeyCode::DownArrow) step = 1;
  if (e.keyCode() == KeyCode::UpArrow) step = -1;
  if (!step || n == 0) return View::keyDown(e);
  qint64 row = selectedRow() < 0 ? (step > 0 ? -1 : n) : selectedRow();
  for (row += step; row >= 0 && row < n; row += step)
    if (shouldSelect(row)) {
      selectRowIndexes({row}, false);
      anchorRow_ = row;
      scrollRowToVisible(row);
      return;
    }
}

}  // namespace platform
