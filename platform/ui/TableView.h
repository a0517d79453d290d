#pragma once

#include <QString>
#include <QVariant>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "platform/core/NotificationCenter.h"
#include "platform/ui/View.h"

class QMimeData;

namespace platform {

class TableView;

inline const QString TableViewSelectionDidChangeNotification =
    QStringLiteral("NSTableViewSelectionDidChangeNotification");

using IndexSet = std::set<qint64>;

// One column: its identifier and width limits.
class TableColumn {
 public:
  explicit TableColumn(QString identifier) : identifier_(std::move(identifier)) {}
  const QString& identifier() const { return identifier_; }
  double width() const { return width_; }
  void setWidth(double w) { width_ = std::clamp(w, minWidth_, maxWidth_); }
  double minWidth() const { return minWidth_; }
  void setMinWidth(double w) { minWidth_ = w; setWidth(width_); }
  double maxWidth() const { return maxWidth_; }
  void setMaxWidth(double w) { maxWidth_ = w; setWidth(width_); }

 private:
  QString identifier_;
  double width_ = 100;
  double minWidth_ = 10;
  double maxWidth_ = 1e6;
};

// The view behind one row: it draws the selection and the drop highlight.
class TableRowView : public View {
  Q_OBJECT
 public:
  explicit TableRowView(const Rect& frame = {}) : View(frame) {}
  bool isSelected() const { return selected_; }
  virtual void setSelected(bool v);
  bool isEmphasized() const { return emphasized_; }
  virtual void setEmphasized(bool v);
  bool isTargetForDropOperation() const { return dropTarget_; }
  virtual void setTargetForDropOperation(bool v);
  bool isGroupRowStyle() const { return groupRow_; }
  void setGroupRowStyle(bool v) { groupRow_ = v; }
  // -1: none (the table draws no highlight), 0: regular, 1: source list.
  qint64 selectionHighlightStyle() const { return highlightStyle_; }
  void setSelectionHighlightStyle(qint64 s) { highlightStyle_ = s; }
  void drawRect(const Rect& dirtyRect, GraphicsContext& context) override;

 private:
  bool selected_ = false, emphasized_ = true, dropTarget_ = false, groupRow_ = false;
  qint64 highlightStyle_ = 0;
};

enum class TableViewDropOperation { On = 0, Above = 1 };

class TableViewDataSource {
 public:
  virtual ~TableViewDataSource() = default;
  virtual qint64 numberOfRows(TableView* table) = 0;
  // A drag of the row carries this item (type and property list); none: the
  // row cannot be dragged.
  virtual std::optional<std::pair<QString, QVariant>> pasteboardItemForRow(TableView*, qint64) { return std::nullopt; }
  virtual quint64 validateDrop(TableView*, const QMimeData*, qint64 /*row*/, TableViewDropOperation) { return 0; }
  virtual bool acceptDrop(TableView*, const QMimeData*, qint64 /*row*/, TableViewDropOperation) { return false; }
};

class TableViewDelegate {
 public:
  virtual ~TableViewDelegate() = default;
  // The cell for a column of a row (usually from makeViewWithIdentifier);
  // null leaves the cell empty.
  virtual View* viewForTableColumn(TableView*, TableColumn*, qint64 /*row*/) { return nullptr; }
  virtual std::unique_ptr<TableRowView> rowViewForRow(TableView*, qint64) { return nullptr; }
  virtual std::optional<double> heightOfRow(TableView*, qint64) { return std::nullopt; }
  virtual bool shouldSelectRow(TableView*, qint64) { return true; }
  virtual bool isGroupRow(TableView*, qint64) { return false; }
  virtual void selectionDidChange(TableView*) {}
};

// A view-based table: rows of cell views made by the delegate, laid out top
// down (the view is flipped), with reuse of cells by identifier.
class TableView : public View {
  Q_OBJECT
 public:
  explicit TableView(const Rect& frame = {});
  ~TableView() override;

  bool isFlipped() const override { return true; }

  void setDataSource(TableViewDataSource* ds) { dataSource_ = ds; }
  TableViewDataSource* dataSource() const { return dataSource_; }
  void setDelegate(TableViewDelegate* d) { delegate_ = d; }
  TableViewDelegate* delegate() const { return delegate_; }

  void addTableColumn(std::shared_ptr<TableColumn> column);
  const std::vector<std::shared_ptr<TableColumn>>& tableColumns() const { return columns_; }
  qint64 columnWithIdentifier(const QString& identifier) const;
  // 0 none, 4 last column only, 5 first column only: that column takes the
  // width the others leave.
  void setColumnAutoresizingStyle(qint64 style) { autoresizingStyle_ = style; tile(); }
  qint64 columnAutoresizingStyle() const { return autoresizingStyle_; }
  void sizeLastColumnToFit();

  double rowHeight() const { return rowHeight_; }
  void setRowHeight(double h) { rowHeight_ = h; }
  Size intercellSpacing() const { return intercellSpacing_; }
  void setIntercellSpacing(Size s) { intercellSpacing_ = s; }

  // -1 none, 0 regular, 1 source list.
  qint64 selectionHighlightStyle() const { return highlightStyle_; }
  void setSelectionHighlightStyle(qint64 s);
  bool allowsEmptySelection() const { return allowsEmpty_; }
  void setAllowsEmptySelection(bool v) { allowsEmpty_ = v; }
  bool allowsMultipleSelection() const { return allowsMultiple_; }
  void setAllowsMultipleSelection(bool v) { allowsMultiple_ = v; }

  // Reuse: a factory per identifier makes cells that the table does not have
  // spare; makeViewWithIdentifier hands out a spare one first.
  void registerViewFactory(const QString& identifier, std::function<std::unique_ptr<View>()> factory);
  View* makeViewWithIdentifier(const QString& identifier, void* owner = nullptr);
  // Cells made so far by factories (for tests of reuse).
  qint64 madeCellCount() const { return madeCells_; }

  void reloadData();
  void reloadDataForRowIndexes(const IndexSet& rows, const IndexSet& columns);
  void noteHeightOfRowsWithIndexesChanged(const IndexSet& rows);
  void noteNumberOfRowsChanged();

  qint64 numberOfRows() const { return qint64(heights_.size()); }
  Rect rectOfRow(qint64 row) const;
  Rect rectOfColumn(qint64 column) const;
  Rect frameOfCellAtColumn(qint64 column, qint64 row) const;
  // -1 outside every row.
  qint64 rowAtPoint(Point p) const;
  qint64 columnAtPoint(Point p) const;
  // The row of a cell or row view (or of a view inside one); -1 otherwise.
  qint64 rowForView(const View* view) const;
  View* viewAtColumn(qint64 column, qint64 row, bool makeIfNecessary);
  TableRowView* rowViewAtRow(qint64 row, bool makeIfNecessary);

  const IndexSet& selectedRowIndexes() const { return selection_; }
  qint64 selectedRow() const { return selection_.empty() ? -1 : *selection_.rbegin(); }
  void selectRowIndexes(const IndexSet& rows, bool byExtendingSelection);
  void deselectAll();
  void deselectRow(qint64 row);
  bool isRowSelected(qint64 row) const { return selection_.count(row) != 0; }
  // The row of the last click or context menu; -1 when it was on no row.
  qint64 clickedRow() const { return clickedRow_; }
  qint64 clickedColumn() const { return clickedColumn_; }

  void scrollRowToVisible(qint64 row);

  void setAction(std::function<void(TableView*)> a) { action_ = std::move(a); }
  void setDoubleAction(std::function<void(TableView*)> a) { doubleAction_ = std::move(a); }

  // Dragging: the payload of the rows that can be dragged, one item.
  QMimeData* draggingPayloadForRow(qint64 row);
  // The drop the table would propose at a point (own coordinates), after
  // the data source validated it; the row view under it is highlighted.
  quint64 draggingUpdated(Point p, const QMimeData* data);
  void draggingExited();
  bool performDragOperation(Point p, const QMimeData* data);
  // The data source may retarget the proposed drop while validating.
  void setDropRow(qint64 row, TableViewDropOperation op);
  qint64 dropRow() const { return dropRow_; }
  TableViewDropOperation dropOperation() const { return dropOp_; }

  void setFrame(const Rect& frame) override;
  void viewDidMoveToSuperview() override;
  void mouseDown(const Event& e) override;
  void mouseDragged(const Event& e) override;
  std::shared_ptr<Menu> menuForEvent(const Event& e) override;
  void keyDown(const Event& e) override;
  bool acceptsFirstResponder() const override { return true; }

  // Lays out the rows that can be seen (all of them outside a scroll view).
  void tile();

 protected:
  // What a row is made of; the outline view answers through its items.
  virtual qint64 rowCountFromSource();
  virtual View* cellViewFor(TableColumn* column, qint64 row);
  virtual std::unique_ptr<TableRowView> rowViewFor(qint64 row);
  virtual std::optional<double> heightFromDelegate(qint64 row);
  virtual bool shouldSelect(qint64 row);
  virtual bool isGroup(qint64 row);
  virtual void selectionChanged();
  virtual std::optional<std::pair<QString, QVariant>> pasteboardItemFor(qint64 row);
  // Proposes and validates a drop at a point; answers the operation.
  virtual quint64 validateDropAt(Point p, const QMimeData* data);
  virtual bool acceptDropAt(const QMimeData* data);
  // Extra left inset of the cell of a column in a row (outline indentation).
  virtual double cellIndent(qint64 column, qint64 row) const;
  // The row view and its cells of a row were just given their frames.
  virtual void rowPlaced(qint64 /*row*/, TableRowView* /*rowView*/) {}
  void highlightDropRow(qint64 row);
  void clearDropTarget();
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dragMoveEvent(QDragMoveEvent* e) override;
  void dragLeaveEvent(QDragLeaveEvent* e) override;
  void dropEvent(QDropEvent* e) override;

  qint64 dropRow_ = -1;
  TableViewDropOperation dropOp_ = TableViewDropOperation::On;

 private:
  struct RowViews {
    TableRowView* rowView = nullptr;
    std::vector<View*> cells;  // per column; null: none
  };
  void recomputeHeights();
  void layoutRowHeights();
  void releaseRow(qint64 row);
  void releaseAllRows();
  void recycle(View* cell);
  void returnUnplacedCells();
  void ensureRow(qint64 row);
  void placeRow(qint64 row);
  void updateRowSelectionLooks();
  Rect visibleRowsRect() const;

  TableViewDataSource* dataSource_ = nullptr;
  TableViewDelegate* delegate_ = nullptr;
  std::vector<std::shared_ptr<TableColumn>> columns_;
  qint64 autoresizingStyle_ = 0;
  double rowHeight_ = 17;
  Size intercellSpacing_{3, 2};
  qint64 highlightStyle_ = 0;
  bool allowsEmpty_ = true, allowsMultiple_ = false;
  std::vector<double> heights_;
  std::vector<double> tops_;
  std::map<qint64, RowViews> rows_;
  std::map<QString, std::function<std::unique_ptr<View>()>> factories_;
  std::map<QString, std::vector<std::unique_ptr<View>>> spare_;
  std::map<const View*, QString> identifiers_;
  std::vector<std::unique_ptr<View>> handedOut_;
  NotificationObserver clipObserver_;
  qint64 madeCells_ = 0;
  IndexSet selection_;
  qint64 anchorRow_ = -1;
  qint64 clickedRow_ = -1, clickedColumn_ = -1;
  std::function<void(TableView*)> action_, doubleAction_;
  Point dragStart_;
  qint64 dragRow_ = -1;
  bool tiling_ = false;
  bool retargeted_ = false;
};

}  // namespace platform
