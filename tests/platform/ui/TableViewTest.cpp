#include <gtest/gtest.h>

#include <QMimeData>

#include "platform/core/NotificationCenter.h"
#include "platform/ui/Event.h"
#include "platform/ui/OutlineView.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"

using namespace platform;

namespace {

struct Rows : TableViewDataSource, TableViewDelegate {
  qint64 count = 100;
  std::map<qint64, double> heights;
  std::set<qint64> unselectable;
  int selectionChanges = 0;
  qint64 numberOfRows(TableView*) override { return count; }
  View* viewForTableColumn(TableView* table, TableColumn*, qint64 row) override {
    View* cell = table->makeViewWithIdentifier("cell", this);
    if (cell) cell->setTag(row);
    return cell;
  }
  std::optional<double> heightOfRow(TableView*, qint64 row) override {
    auto it = heights.find(row);
    return it == heights.end() ? std::nullopt : std::optional<double>(it->second);
  }
  bool shouldSelectRow(TableView*, qint64 row) override { return !unselectable.count(row); }
  void selectionDidChange(TableView*) override { ++selectionChanges; }
  std::optional<std::pair<QString, QVariant>> pasteboardItemForRow(TableView*, qint64 row) override {
    if (row % 2) return std::nullopt;
    return std::pair<QString, QVariant>{"book drag type", QVariantMap{{"row", row}}};
  }
};

struct Fixture {
  Rows rows;
  std::unique_ptr<ScrollView> scroll = std::make_unique<ScrollView>(Rect{0, 0, 200, 100});
  TableView* table = nullptr;

  explicit Fixture(qint64 count = 100) {
    rows.count = count;
    auto t = std::make_unique<TableView>(Rect{0, 0, 200, 0});
    t->setRowHeight(20);
    t->setDataSource(&rows);
    t->setDelegate(&rows);
    t->registerViewFactory("cell", [] { return std::make_unique<View>(); });
    t->addTableColumn(std::make_shared<TableColumn>("name"));
    t->setColumnAutoresizingStyle(5);
    table = t.get();
    scroll->setDocumentView(std::move(t));
    table->reloadData();
  }
  // A click at a point of the table.
  void click(Point inTable, uint64_t mods = 0, int count = 1) {
    const Point p = table->convertPointToView(inTable, nullptr);
    table->mouseDown(Event::mouseEvent(EventType::LeftMouseDown, p, mods, count));
  }
  void clickRow(qint64 row, uint64_t mods = 0) { click({10, table->rectOfRow(row).midY()}, mods); }
};

}  // namespace

TEST(TableView, LaysOutRowsTopDownAndMakesOnlyVisibleCells) {
  Fixture f;
  // Rows of 20 with 2 of spacing, counted from the top of the flipped table.
  EXPECT_EQ(f.table->rectOfRow(0), (Rect{0, 0, 200, 22}));
  EXPECT_EQ(f.table->rectOfRow(3), (Rect{0, 66, 200, 22}));
  EXPECT_EQ(f.table->frame().height(), 2200);
  EXPECT_EQ(f.table->rowAtPoint({5, 65.9}), 2);
  EXPECT_EQ(f.table->rowAtPoint({5, 66}), 3);
  EXPECT_EQ(f.table->rowAtPoint({5, 2200}), -1);
  // The first column takes the table's width.
  EXPECT_EQ(f.table->tableColumns()[0]->width(), 197);
  EXPECT_EQ(f.table->frameOfCellAtColumn(0, 1), (Rect{1.5, 23, 197, 20}));

  // 100 points show rows 0..4.
  EXPECT_TRUE(f.table->viewAtColumn(0, 4, false));
  EXPECT_FALSE(f.table->viewAtColumn(0, 5, false));
  const qint64 made = f.table->madeCellCount();
  EXPECT_EQ(made, 5);
  View* cell = f.table->viewAtColumn(0, 2, false);
  EXPECT_EQ(cell->tag(), 2);
  EXPECT_EQ(f.table->rowForView(cell), 2);

  // Scrolling far down hands the cells on: no new ones are made.
  f.table->scrollRowToVisible(60);
  EXPECT_TRUE(f.table->viewAtColumn(0, 60, false));
  EXPECT_FALSE(f.table->viewAtColumn(0, 0, false));
  EXPECT_LE(f.table->madeCellCount(), made + 1);
  EXPECT_TRUE(f.scroll->documentVisibleRect().intersects(f.table->rectOfRow(60)));
}

TEST(TableView, HeightChangesMoveTheRowsBelow) {
  Fixture f(10);
  f.rows.heights[1] = 50;
  EXPECT_EQ(f.table->rectOfRow(2).origin.y, 44);  // not yet told
  f.table->noteHeightOfRowsWithIndexesChanged({1});
  EXPECT_EQ(f.table->rectOfRow(1).size.height, 52);
  EXPECT_EQ(f.table->rectOfRow(2).origin.y, 74);
  EXPECT_EQ(f.table->viewAtColumn(0, 2, false)->frame().origin.y, 1);
  EXPECT_EQ(f.table->rowViewAtRow(2, false)->frame(), (Rect{0, 74, 200, 22}));
}

TEST(TableView, ClickSelectionFollowsModifiersAndTheDelegate) {
  Fixture f(10);
  f.table->setAllowsMultipleSelection(true);
  f.rows.unselectable = {5};
  int notes = 0;
  auto token = NotificationCenter::defaultCenter().addObserverForName(TableViewSelectionDidChangeNotification,
                                                                      f.table, [&](const Notification&) { ++notes; });
  f.clickRow(2);
  EXPECT_EQ(f.table->selectedRowIndexes(), (IndexSet{2}));
  EXPECT_EQ(f.table->clickedRow(), 2);
  EXPECT_TRUE(f.table->rowViewAtRow(2, false)->isSelected());
  f.clickRow(4, ModifierFlag::Command);
  EXPECT_EQ(f.table->selectedRowIndexes(), (IndexSet{2, 4}));
  f.clickRow(6, ModifierFlag::Shift);  // from the anchor 4, skipping 5
  EXPECT_EQ(f.table->selectedRowIndexes(), (IndexSet{4, 6}));
  f.clickRow(5);  // the delegate refuses
  EXPECT_EQ(f.table->selectedRowIndexes(), (IndexSet{4, 6}));
  EXPECT_EQ(f.table->clickedRow(), 5);
  f.click({10, 500});  // below the rows
  EXPECT_TRUE(f.table->selectedRowIndexes().empty());
  EXPECT_EQ(f.table->clickedRow(), -1);
  EXPECT_EQ(notes, 4);
  EXPECT_EQ(f.rows.selectionChanges, 4);

  f.table->setAllowsEmptySelection(false);
  f.clickRow(1);
  f.click({10, 500});
  EXPECT_EQ(f.table->selectedRowIndexes(), (IndexSet{1}));

  int doubles = 0;
  f.table->setDoubleAction([&](TableView*) { ++doubles; });
  f.click({10, f.table->rectOfRow(3).midY()}, 0, 2);
  EXPECT_EQ(doubles, 1);

  // Single selection keeps one row; rows that go away leave the selection.
  f.table->setAllowsMultipleSelection(false);
  f.table->selectRowIndexes({7, 8}, false);
  EXPECT_EQ(f.table->selectedRowIndexes().size(), 1u);
  f.rows.count = 3;
  f.table->reloadData();
  EXPECT_TRUE(f.table->selectedRowIndexes().empty());
}

TEST(TableView, HighlightStyleNoneReachesTheRowViews) {
  Fixture f(3);
  f.table->setSelectionHighlightStyle(-1);
  f.table->selectRowIndexes({1}, false);
  TableRowView* rv = f.table->rowViewAtRow(1, false);
  EXPECT_TRUE(rv->isSelected());
  EXPECT_EQ(rv->selectionHighlightStyle(), -1);
}

TEST(TableView, DragsOnlyRowsWithAnItemAndValidatesDrops) {
  Fixture f(4);
  std::unique_ptr<QMimeData> payload(f.table->draggingPayloadForRow(2));
  ASSERT_TRUE(payload);
  EXPECT_EQ(Pasteboard::propertyListForType(payload.get(), "book drag type").toMap().value("row"), 2);
  EXPECT_EQ(f.table->draggingPayloadForRow(1), nullptr);
  EXPECT_EQ(f.table->draggingPayloadForRow(9), nullptr);

  struct Drops : Rows {
    std::vector<std::pair<qint64, TableViewDropOperation>> asked;
    quint64 validateDrop(TableView*, const QMimeData*, qint64 row, TableViewDropOperation op) override {
      asked.push_back({row, op});
      return DragOperation::Copy;
    }
    bool acceptDrop(TableView*, const QMimeData*, qint64, TableViewDropOperation) override { return true; }
  } drops;
  drops.count = 4;
  f.table->setDataSource(&drops);
  const Rect r1 = f.table->rectOfRow(1);
  EXPECT_EQ(f.table->draggingUpdated({5, r1.midY()}, payload.get()), DragOperation::Copy);
  EXPECT_TRUE(f.table->rowViewAtRow(1, false)->isTargetForDropOperation());
  f.table->draggingUpdated({5, r1.minY() + 1}, payload.get());
  EXPECT_FALSE(f.table->rowViewAtRow(1, false)->isTargetForDropOperation());
  EXPECT_TRUE(f.table->performDragOperation({5, 90}, payload.get()));
  ASSERT_EQ(drops.asked.size(), 3u);
  EXPECT_EQ(drops.asked[0], std::make_pair(qint64(1), TableViewDropOperation::On));
  EXPECT_EQ(drops.asked[1], std::make_pair(qint64(1), TableViewDropOperation::Above));
  EXPECT_EQ(drops.asked[2], std::make_pair(qint64(4), TableViewDropOperation::Above));  // past the end
  EXPECT_FALSE(f.table->rowViewAtRow(1, false)->isTargetForDropOperation());
}

namespace {

// Root: "Library" and the group "Folders" with the folders "A" (with "A1")
// and "B".
struct Tree : OutlineViewDataSource, OutlineViewDelegate {
  std::map<QString, QStringList> children{
      {"", {"Library", "Folders"}}, {"Folders", {"A", "B"}}, {"A", {"A1"}}, {"B", {}}, {"Library", {}}, {"A1", {}}};
  std::vector<std::pair<QVariant, qint64>> drops;
  QStringList expandedLog;
  qint64 numberOfChildrenOfItem(OutlineView*, const OutlineItem& item) override {
    return children[item.toString()].size();
  }
  OutlineItem child(OutlineView*, qint64 index, const OutlineItem& item) override {
    return children[item.toString()].value(index);
  }
  bool isItemExpandable(OutlineView*, const OutlineItem& item) override {
    return !children[item.toString()].isEmpty();
  }
  View* viewForTableColumn(OutlineView* outline, TableColumn*, const OutlineItem& item) override {
    return outline->makeViewWithIdentifier(item == QVariant("Folders") ? "header" : "cell", this);
  }
  bool shouldSelectItem(OutlineView*, const OutlineItem& item) override { return item != QVariant("Folders"); }
  bool isGroupItem(OutlineView*, const OutlineItem& item) override { return item == QVariant("Folders"); }
  void itemDidExpand(OutlineView*, const OutlineItem& item) override { expandedLog << item.toString(); }
  QStringList collapsedLog;
  void itemDidCollapse(OutlineView*, const OutlineItem& item) override { collapsedLog << item.toString(); }
  QStringList withoutTriangle;
  bool shouldShowOutlineCellForItem(OutlineView*, const OutlineItem& item) override {
    return !withoutTriangle.contains(item.toString());
  }
  quint64 validateDrop(OutlineView*, const QMimeData*, const OutlineItem& item, qint64 index) override {
    drops.push_back({item, index});
    // Only a drop on the group row itself or on a folder is taken.
    return index == OutlineViewDropOnItemIndex ? DragOperation::Move : DragOperation::None;
  }
};

// The tree in one column with 20-point rows, cells made by identifier.
void showTree(OutlineView& outline, Tree& tree) {
  outline.setRowHeight(20);
  outline.setOutlineDataSource(&tree);
  outline.setOutlineDelegate(&tree);
  outline.registerViewFactory("cell", [] { return std::make_unique<View>(); });
  outline.registerViewFactory("header", [] { return std::make_unique<View>(); });
  outline.addTableColumn(std::make_shared<TableColumn>("folders"));
  outline.setColumnAutoresizingStyle(5);
  outline.reloadData();
}

}  // namespace

TEST(OutlineView, ShowsExpandedItemsIndentedAndReusesCells) {
  Tree tree;
  OutlineView outline(Rect{0, 0, 180, 400});
  showTree(outline, tree);
  EXPECT_EQ(outline.numberOfRows(), 2);

  outline.expandItem("Folders");
  EXPECT_EQ(outline.numberOfRows(), 4);
  EXPECT_EQ(outline.itemAtRow(2), QVariant("A"));
  EXPECT_EQ(outline.levelForRow(2), 1);
  EXPECT_EQ(outline.parentForItem("B"), QVariant("Folders"));
  EXPECT_EQ(outline.childIndexForItem("B"), 1);
  EXPECT_EQ(outline.rowForItem("A1"), -1);  // not shown yet
  EXPECT_TRUE(outline.rowViewAtRow(1, false)->isGroupRowStyle());
  // The outline column indents by level; "A" can expand, so its cell also
  // starts after the triangle.
  EXPECT_EQ(outline.frameOfCellAtColumn(0, 2).origin.x, 1.5 + 16 + OutlineView::outlineCellWidth);
  EXPECT_EQ(outline.viewAtColumn(0, 2, false)->frame().origin.x, 1.5 + 16 + OutlineView::outlineCellWidth);
  EXPECT_EQ(outline.frameOfCellAtColumn(0, 3).origin.x, 1.5 + 16);

  const qint64 made = outline.madeCellCount();
  outline.collapseItem("Folders");
  EXPECT_EQ(outline.numberOfRows(), 2);
  outline.expandItem("Folders", true);
  EXPECT_EQ(outline.numberOfRows(), 5);
  EXPECT_EQ(outline.itemAtRow(3), QVariant("A1"));
  EXPECT_EQ(outline.levelForItem("A1"), 2);
  EXPECT_EQ(tree.expandedLog, (QStringList{"Folders", "Folders", "A"}));
  // One more row than before, one more cell at most: the rest were reused.
  EXPECT_EQ(outline.madeCellCount(), made + 1);

  // The group row cannot be selected; selection follows items on reload.
  outline.selectRowIndexes({outline.rowForItem("B")}, false);
  tree.children["Folders"] = QStringList{"New", "A", "B"};
  outline.reloadData();
  EXPECT_EQ(outline.selectedRowIndexes(), (IndexSet{outline.rowForItem("B")}));
}

TEST(OutlineView, ValidatesDropsOnItemsWithIndexMinusOne) {
  Tree tree;
  OutlineView outline(Rect{0, 0, 180, 400});
  outline.setRowHeight(20);
  outline.setOutlineDataSource(&tree);
  outline.setOutlineDelegate(&tree);
  outline.addTableColumn(std::make_shared<TableColumn>("folders"));
  outline.reloadData();
  outline.expandItem("Folders");
  QMimeData data;
  const Rect group = outline.rectOfRow(outline.rowForItem("Folders"));
  EXPECT_EQ(outline.draggingUpdated({5, group.midY()}, &data), DragOperation::Move);
  EXPECT_EQ(outline.dropItem(), QVariant("Folders"));
  EXPECT_EQ(outline.dropChildIndex(), OutlineViewDropOnItemIndex);
  EXPECT_TRUE(outline.rowViewAtRow(outline.rowForItem("Folders"), false)->isTargetForDropOperation());

  // Just above "B": between the children of "Folders", at index 1.
  const Rect b = outline.rectOfRow(outline.rowForItem("B"));
  EXPECT_EQ(outline.draggingUpdated({5, b.minY() + 1}, &data), DragOperation::None);
  EXPECT_EQ(outline.dropItem(), QVariant("Folders"));
  EXPECT_EQ(outline.dropChildIndex(), 1);
  ASSERT_EQ(tree.drops.size(), 2u);
  EXPECT_EQ(tree.drops[1], std::make_pair(QVariant("Folders"), qint64(1)));
  EXPECT_FALSE(outline.performDragOperation({5, b.minY() + 1}, &data));
}

namespace {

struct TriangleFixture {
  Tree tree;
  OutlineView outline{Rect{0, 0, 180, 400}};
  TriangleFixture() {
    showTree(outline, tree);
    outline.expandItem("Folders");
  }
  void click(Point inOutline) {
    const Point p = outline.convertPointToView(inOutline, nullptr);
    outline.mouseDown(Event::mouseEvent(EventType::LeftMouseDown, p, 0, 1));
  }
  Point triangleCentre(const char* item) {
    const Rect t = outline.frameOfOutlineCellAtRow(outline.rowForItem(item));
    return {t.midX(), t.midY()};
  }
};

}  // namespace

TEST(OutlineView, TrianglesOnlyOnExpandableItemsTheDelegateLets) {
  struct Case {
    const char* item;
    QStringList withoutTriangle;
    bool triangle;
  } cases[] = {
      {"Folders", {}, true},
      {"A", {}, true},           // level 1: the triangle sits after the indentation
      {"B", {}, false},          // no children
      {"Library", {}, false},
      {"Folders", {"Folders"}, false},  // the delegate hides it
      {"A", {"Folders"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    TriangleFixture f;
    f.tree.withoutTriangle = c.withoutTriangle;
    f.outline.reloadData();
    const qint64 row = f.outline.rowForItem(c.item);
    ASSERT_GE(row, 0);
    const Rect t = f.outline.frameOfOutlineCellAtRow(row);
    const double indent = 1.5 + 16 * double(f.outline.levelForRow(row));
    EXPECT_EQ(!t.isEmpty(), c.triangle);
    if (c.triangle) {
      EXPECT_EQ(t.origin.x, indent);
      EXPECT_EQ(t.width(), OutlineView::outlineCellWidth);
      EXPECT_EQ(t.origin.y, f.outline.rectOfRow(row).origin.y);
    }
    const double cellX = indent + (c.triangle ? OutlineView::outlineCellWidth : 0);
    EXPECT_EQ(f.outline.frameOfCellAtColumn(0, row).origin.x, cellX);
  }
}

TEST(OutlineView, ClickOnTheTriangleTogglesAndLeavesTheSelection) {
  TriangleFixture f;
  f.tree.expandedLog.clear();
  f.click(f.triangleCentre("A"));
  EXPECT_TRUE(f.outline.isItemExpanded("A"));
  EXPECT_EQ(f.outline.rowForItem("A1"), f.outline.rowForItem("A") + 1);
  EXPECT_EQ(f.tree.expandedLog, QStringList{"A"});
  EXPECT_TRUE(f.outline.selectedRowIndexes().empty());

  f.click(f.triangleCentre("A"));
  EXPECT_FALSE(f.outline.isItemExpanded("A"));
  EXPECT_EQ(f.outline.rowForItem("A1"), -1);
  EXPECT_EQ(f.tree.collapsedLog, QStringList{"A"});

  // Past the triangle the click selects the row and expands nothing.
  const Rect a = f.outline.rectOfRow(f.outline.rowForItem("A"));
  f.click({f.outline.frameOfCellAtColumn(0, f.outline.rowForItem("A")).origin.x + 10, a.midY()});
  EXPECT_FALSE(f.outline.isItemExpanded("A"));
  EXPECT_EQ(f.outline.selectedRowIndexes(), (IndexSet{f.outline.rowForItem("A")}));

  // A group hidden by the delegate has no triangle to click: it stays open.
  f.tree.withoutTriangle = QStringList{"Folders"};
  f.outline.reloadData();
  f.click({1.5 + 4, f.outline.rectOfRow(f.outline.rowForItem("Folders")).midY()});
  EXPECT_TRUE(f.outline.isItemExpanded("Folders"));
}

TEST(OutlineView, TrianglePointsRightWhenCollapsedAndDownWhenExpanded) {
  TriangleFixture f;
  // Right: the lower left corner of the triangle's box is filled, the upper
  // right is not; down: the other way round.
  auto filled = [&](Point p) {
    const QImage img = f.outline.imageForBounds();
    const QRgb c = img.pixel(int(p.x), int(p.y));
    return qAlpha(c) > 128 && qRed(c) < 160;
  };
  for (bool expanded : {false, true}) {
    SCOPED_TRACE(expanded);
    if (expanded) f.outline.expandItem("A");
    const Point m = f.triangleCentre("A");
    EXPECT_EQ(filled({m.x - 2.5, m.y + 3}), !expanded);
    EXPECT_EQ(filled({m.x + 3, m.y - 3}), expanded);
  }
  // A row without a triangle draws none.
  const Rect b = f.outline.rectOfRow(f.outline.rowForItem("B"));
  EXPECT_FALSE(filled({1.5 + 16 + 8, b.midY()}));
}
