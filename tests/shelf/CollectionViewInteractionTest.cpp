/*
 * Sends mouse and key events to a collection view and checks what its delegate is told, which
 * tiles look selected and what a drag carries. The selection lives in the fake source, which
 * serves as data source and delegate: the view reports changes to it and reads it back, so tests
 * can also set source.selection directly before a key press. The source's log keeps the order of
 * the reports, and tests clear it after their set-up clicks to look at one step alone. Most tests
 * call the view's handlers directly; the last one goes through a window.
 */
#include <gtest/gtest.h>

#include "foundation/ControlsTestSupport.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/Pasteboard.h"
#include "shelf/ZKCollectionView.h"
#include "support/FakeShelfDataSource.h"

using platform::Event;
using platform::EventType;
using platform::ModifierFlag::Command;
using platform::ModifierFlag::Control;
using platform::ModifierFlag::Shift;
using platform::Point;
using platform::Rect;
using P = ZKCollectionIndexPath;

namespace {

// Records drags and context menus instead of starting them.
class RecordingCollectionView : public ZKCollectionView {
 public:
  using ZKCollectionView::ZKCollectionView;
  std::vector<ZKCollectionDraggingItem> drags;
  int menus = 0;
  // Points at the source's log in the fixture, so that a menu is recorded in sequence with the
  // delegate calls. With null only the counter moves.
  QStringList* log = nullptr;

 protected:
  void beginDraggingSession(const ZKCollectionDraggingItem& item, const Event&) override { drags.push_back(item); }
  void popUpContextMenu(const Event&) override {
    ++menus;
    if (log) *log << QStringLiteral("menu");
  }
};

// Ten items and then six, in four columns: section 0 takes 24 + 3 * 188 = 588, so section 1 lies
// below the 400 high view until a test scrolls to it.
class CollectionViewInteraction : public ::testing::Test {
 protected:
  zktest::FixedMeasurer measurer;
  platform::ScopedTextMeasurer scoped{measurer};
  zktest::FakeShelfDataSource source{{10, 6}};
  RecordingCollectionView view{Rect(0, 0, 624, 400)};

  void SetUp() override {
    view.setDataSource(&source);
    view.setDelegate(&source);
    view.log = &source.log;
    view.layoutSubtreeIfNeeded();
  }
  // A point of the grid, y from the top (the view is its own root).
  Event mouse(EventType type, Point fromTop, uint64_t flags = 0, int clicks = 1) {
    // Event points count y from the bottom, so 30 from the top is sent as 370. The 400 is the
    // height of the view above and has to change with it.
    return Event::mouseEvent(type, {fromTop.x, 400 - fromTop.y}, flags, clicks);
  }
  // Item rectangles are in content coordinates, so the scrolled distance comes off y. The result
  // can be clicked only while the position is in the visible area.
  Point centre(P p) {
    const Rect r = view.itemRectAtIndexPath(p);
    const double top = view.documentVisibleRect().origin.y;
    return {r.midX(), r.midY() - top};
  }
  // Press and release share one point, so no drag distance builds up between them.
  void click(Point p, uint64_t flags = 0, int clicks = 1) {
    view.mouseDown(mouse(EventType::LeftMouseDown, p, flags, clicks));
    view.mouseUp(mouse(EventType::LeftMouseUp, p, flags, clicks));
  }
  // The key code is 0 throughout, which leaves the characters alone to decide what the key does.
  void key(const QString& characters) {
    view.keyDown(Event::keyEvent(EventType::KeyDown, 0, characters, characters));
  }
  // Reads the tiles, not the source. A selected position that is scrolled out has no tile and is
  // missing here, so compare source.selection when the whole selection matters.
  std::set<P> shownSelected() {
    std::set<P> out;
    for (ZKCollectionItemView* t : view.visibleAllItemViews())
      if (t->isSelected()) out.insert(t->indexPath());
    return out;
  }
  static constexpr Point kEmpty{610, 10};  // the index bar's margin
};

}  // namespace

TEST_F(CollectionViewInteraction, PlainCommandAndShiftClicks) {
  click(centre({0, 2}));
  EXPECT_EQ(source.log, QStringList({"deselectAll", "select 1"}));
  EXPECT_EQ(source.selection, (std::set<P>{{0, 2}}));
  EXPECT_EQ(view.lastSelectedIndexPath(), (P{0, 2}));

  click(centre({0, 3}), Command);
  // Command adds to the selection, and on a tile already in it, as further down, takes that tile
  // out and reports just that one.
  EXPECT_EQ(source.selection, (std::set<P>{{0, 2}, {0, 3}}));
  // A plain press on a selected tile keeps the multiple selection for a drag.
  source.log.clear();
  click(centre({0, 3}));
  EXPECT_TRUE(source.log.isEmpty());
  click(centre({0, 3}), Command);
  EXPECT_EQ(source.selection, (std::set<P>{{0, 2}}));
  EXPECT_EQ(source.deselectedReports.back(), (ZKCollectionIndexPaths{{0, 3}}));

  // Shift from (0, 2) to (1, 1) takes every position between, in order,
  // also those scrolled out; the visible ones are marked.
  click(centre({0, 2}));
  // Scrolling by 588 puts section 1 at the top and (0, 2), where the range begins, out of view.
  // The range therefore cannot be gathered from tiles.
  view.contentView()->scrollToPoint({0, view.sectionRectInSection(1).origin.y});
  view.layoutSubtreeIfNeeded();
  click(centre({1, 1}), Shift);
  const ZKCollectionIndexPaths range{{0, 2}, {0, 3}, {0, 4}, {0, 5}, {0, 6}, {0, 7},
                                     {0, 8}, {0, 9}, {1, 0}, {1, 1}};
  EXPECT_EQ(source.selectedReports.back(), range);
  // Only the six tiles of section 1 are in view now: indexes 0 and 1 end the range and are marked,
  // 2 to 5 are not.
  for (ZKCollectionItemView* t : view.visibleAllItemViews())
    EXPECT_EQ(t->isSelected(), (t->indexPath() <= P{1, 1})) << t->indexPath().section << "," << t->indexPath().index;
}

TEST_F(CollectionViewInteraction, ClicksOnEmptySpace) {
  click(centre({0, 1}));
  source.log.clear();
  // With a modifier, a click beside the tiles leaves the selection as it is and tells the delegate
  // nothing, yet it clears the last selected position, so a later Shift click has no old start to
  // extend from.
  click(kEmpty, Command);
  click(kEmpty, Shift);
  EXPECT_TRUE(source.log.isEmpty());
  EXPECT_TRUE(view.lastSelectedIndexPath().isNone());
  // A double click on empty space only deselects; it opens nothing.
  click(kEmpty, 0, 2);
  EXPECT_EQ(source.log, QStringList({"deselectAll"}));
  EXPECT_TRUE(shownSelected().empty());
  source.log.clear();
  click(centre({0, 4}), 0, 2);
  // Just the last entry is compared, because the press also changes the selection before the open
  // request.
  EXPECT_EQ(source.log.back(), QStringLiteral("open 0,4"));
}

TEST_F(CollectionViewInteraction, ControlClickSelectsThenShowsTheMenuBeforeTelling) {
  click(centre({0, 1}), Control);
  // The menu comes first in the log: the delegate hears of the new selection only after
  // popUpContextMenu has returned.
  EXPECT_EQ(source.log, QStringList({"menu", "deselectAll", "select 1"}));
  // Command takes (0, 1) out again and adds (0, 5), which leaves one selected tile for the right
  // click to replace.
  click(centre({0, 1}), Command);
  click(centre({0, 5}), Command);
  source.log.clear();
  // A right click on an unselected tile makes it the only one.
  view.rightMouseDown(mouse(EventType::RightMouseDown, centre({0, 7})));
  // Unlike a plain click, the right press reports the difference instead of deselecting everything
  // first. It also logs no menu, since the handler does not call popUpContextMenu itself.
  EXPECT_EQ(source.log, QStringList({"deselect 1", "select 1"}));
  EXPECT_EQ(shownSelected(), (std::set<P>{{0, 7}}));
  source.log.clear();
  // On a tile that is already selected, a right press leaves the selection alone, so a menu can
  // apply to all of it.
  view.rightMouseDown(mouse(EventType::RightMouseDown, centre({0, 7})));
  EXPECT_TRUE(source.log.isEmpty());
}

TEST_F(CollectionViewInteraction, RubberBandSelectsWhatItCovers) {
  const Point start{4, 30};  // left of the first column
  view.mouseDown(mouse(EventType::LeftMouseDown, start));
  // The press on empty space has already reported its deselection; clearing the log leaves only
  // what the drag does.
  source.log.clear();
  // Moving by (5, 5) covers about 7.1 points, less than the 8 a drag needs, so neither the band
  // nor a selection change may appear yet.
  view.mouseDragged(mouse(EventType::LeftMouseDragged, {start.x + 5, start.y + 5}));
  EXPECT_EQ(view.selectionView()->superview(), nullptr);
  EXPECT_TRUE(source.log.isEmpty());
  const Point end = centre({0, 5});
  view.mouseDragged(mouse(EventType::LeftMouseDragged, end));
  EXPECT_EQ(view.selectionView()->superview(), view.collectionContentView());
  EXPECT_EQ(view.selectionView()->frame(), Rect(4, 30, end.x - 4, end.y - 30));
  // The band runs from (4, 30) to the centre of index 5, the second tile of the second row. It
  // touches two columns in two rows, which gives 0, 1, 4 and 5 and leaves out 2 and 3.
  EXPECT_EQ(shownSelected(), (std::set<P>{{0, 0}, {0, 1}, {0, 4}, {0, 5}}));
  // Each drag event reports only its own changes.
  view.mouseDragged(mouse(EventType::LeftMouseDragged, centre({0, 4})));
  EXPECT_EQ(source.deselectedReports.back(), (ZKCollectionIndexPaths{{0, 1}, {0, 5}}));
  // Releasing takes the band out of the content view. A press that began beside the tiles must not
  // have started a drag session.
  view.mouseUp(mouse(EventType::LeftMouseUp, centre({0, 4})));
  EXPECT_EQ(view.selectionView()->superview(), nullptr);
  EXPECT_TRUE(view.drags.empty());
}

TEST_F(CollectionViewInteraction, DraggingATileWritesTheSelection) {
  click(centre({0, 1}));
  click(centre({0, 6}), Command);
  // The press lands on one of two selected tiles and has to keep both, or the payload below would
  // hold a single item.
  view.mouseDown(mouse(EventType::LeftMouseDown, centre({0, 1})));
  view.mouseDragged(mouse(EventType::LeftMouseDragged, {centre({0, 1}).x + 3, centre({0, 1}).y + 3}));
  EXPECT_TRUE(view.drags.empty());  // below 8 points
  view.mouseDragged(mouse(EventType::LeftMouseDragged, {centre({0, 1}).x + 20, centre({0, 1}).y}));
  // One session carries the whole selection in position order, not just the tile under the mouse.
  ASSERT_EQ(view.drags.size(), 1u);
  const QVariantList items = view.drags[0].propertyList.value(QStringLiteral("items")).toList();
  ASSERT_EQ(items.size(), 2);
  EXPECT_EQ(items[1].toMap(), (QVariantMap{{"section", 0}, {"index", 6}, {"bookID", "book-0-6"}}));
  EXPECT_EQ(view.sourceOperationMaskForDraggingContext(ZKCollectionView::DraggingContext::WithinApplication),
            platform::DragOperation::Copy);
  EXPECT_EQ(view.sourceOperationMaskForDraggingContext(ZKCollectionView::DraggingContext::OutsideApplication),
            platform::DragOperation::None);
  // The payload reads back through the pasteboard as its consumers read it.
  std::unique_ptr<QMimeData> data(
      platform::Pasteboard::mimeDataWithPropertyList(ZKCollectionItemPasteboardType, view.drags[0].propertyList));
  EXPECT_EQ(platform::Pasteboard::propertyListForType(data.get(), ZKCollectionItemPasteboardType).toMap(),
            view.drags[0].propertyList);
  EXPECT_EQ(ZKCollectionDraggedItemsFromPasteboard(data.get()),
            (std::vector<ZKCollectionDraggedItem>{{{0, 1}, "book-0-1"}, {{0, 6}, "book-0-6"}}));
}

TEST_F(CollectionViewInteraction, RequestKeys) {
  // A null request means that the key must leave the log empty.
  const struct {
    QString characters;
    const char* request;
  } cases[] = {{QString(QChar(127)), "delete"}, {QString(QChar(8)), "delete"},
               {QString(QChar(0xF728)), "delete"}, {QString(QChar(9)), "tab"},
               {QString(QChar(27)), "back"},    {QStringLiteral("a"), nullptr},
               {QString(), nullptr}};
  for (const auto& c : cases) {
    source.log.clear();
    key(c.characters);
    // Comparing the whole log also shows that one key press makes no more than one request.
    EXPECT_EQ(source.log, c.request ? QStringList({c.request}) : QStringList()) << c.characters.toStdString();
  }
  source.log.clear();
  key(QString(QChar(13)));
  // Without a selection there is nothing to open. With two positions selected, both return
  // characters open the first in order and ignore the other.
  EXPECT_TRUE(source.log.isEmpty());
  source.selection = {{0, 3}, {1, 0}};
  key(QString(QChar(13)));
  key(QString(QChar(3)));
  EXPECT_EQ(source.log, QStringList({"open 0,3", "open 0,3"}));
}

TEST(CollectionViewArrows, MovesStayInsideSections) {
  zktest::FixedMeasurer measurer;
  platform::ScopedTextMeasurer scoped{measurer};
  // Four columns; section 1 is empty, section 3 has a short last row.
  zktest::FakeShelfDataSource source({8, 0, 6, 2});
  ZKCollectionView view(Rect(0, 0, 624, 400));
  view.setDataSource(&source);
  view.setDelegate(&source);
  view.layoutSubtreeIfNeeded();
  ASSERT_EQ(view.numberOfColumns(), 4);
  // 0xF700 to 0xF703 are up, down, left and right. Left and right run through all items in order
  // and step over empty sections: left from (2, 0) gives (0, 7). Up from the top row of the first
  // section goes to its first item, so (0, 2) gives (0, 0), whereas moving beyond the last item
  // stays there.
  const struct {
    std::set<P> from;
    char16_t key;
    P to;
  } cases[] = {
      {{}, 0xF701, {0, 0}},
      {{{0, 6}}, 0xF701, {2, 2}},  // full last row: same column of the next non-empty section
      {{{2, 1}}, 0xF700, {0, 5}},  // up over the empty section, same column
      {{{2, 5}}, 0xF701, {3, 1}},  // last row of 6 is 2 long, column 1 exists in section 3
      {{{2, 4}}, 0xF701, {3, 0}},
      {{{2, 3}}, 0xF701, {2, 5}},  // the row below is short: the section's last item
      {{{3, 1}}, 0xF703, {3, 1}},  // stays on the last item
      {{{3, 1}}, 0xF701, {3, 1}},
      {{{0, 2}}, 0xF700, {0, 0}},
      {{{2, 0}}, 0xF702, {0, 7}},
      {{{0, 7}}, 0xF703, {2, 0}},
      {{{0, 3}, {2, 4}}, 0xF700, {0, 0}},  // up from the first selected
      {{{0, 3}, {2, 4}}, 0xF703, {2, 5}},  // right from the last
      {{{9, 9}}, 0xF703, {0, 1}},          // a stale position counts as the first
  };
  for (const auto& c : cases) {
    // Replacing the source's selection is enough to set the start of a move, because the view asks
    // its delegate and not its tiles.
    source.selection = c.from;
    source.deselectedReports.clear();
    view.keyDown(Event::keyEvent(EventType::KeyDown, 0, QString(QChar(c.key)), QString(QChar(c.key))));
    EXPECT_EQ(source.selection, (std::set<P>{c.to})) << int(c.key) << " to " << c.to.section << "," << c.to.index;
  }
  // Every other selected position is reported, also scrolled-out ones.
  source.selection = {{0, 0}, {3, 1}};
  // Sections 0 to 2 take 400 + 24 + 400, so section 3 starts at 824 and (3, 1) has no tile when
  // the key arrives. Right starts from that last selected position, which is also the last item:
  // it stays selected and (0, 0) alone is dropped.
  view.contentView()->scrollToPoint({0, 0});
  view.layoutSubtreeIfNeeded();
  view.keyDown(Event::keyEvent(EventType::KeyDown, 0, QString(QChar(0xF703)), QString(QChar(0xF703))));
  EXPECT_EQ(source.deselectedReports.back(), (ZKCollectionIndexPaths{{0, 0}}));
  EXPECT_EQ(source.selection, (std::set<P>{{3, 1}}));
}

TEST(CollectionViewResponder, FirstResponderChangesAreAnnounced) {
  ZKCollectionView view(Rect(0, 0, 100, 100));
  QStringList seen;
  auto a = platform::NotificationCenter::defaultCenter().addObserverForName(
      ZKCollectionViewWillBecomeFirstResponderNotification, &view, [&](auto&) { seen << "become"; });
  auto b = platform::NotificationCenter::defaultCenter().addObserverForName(
      ZKCollectionViewWillResignFirstResponderNotification, &view, [&](auto&) { seen << "resign"; });
  EXPECT_TRUE(view.becomeFirstResponder());
  EXPECT_TRUE(view.resignFirstResponder());
  // Both notifications carry the view as their sender. No data source or delegate is set, so
  // changing the first responder must work without them.
  EXPECT_EQ(seen, QStringList({"become", "resign"}));
  EXPECT_TRUE(view.acceptsFirstResponder());
}

TEST_F(CollectionViewInteraction, SelectAllListsEveryPosition) {
  click(centre({0, 1}));
  EXPECT_TRUE(view.respondsToSelector("selectAll:"));
  view.doCommandBySelector("selectAll:");
  // 10 + 6 positions are listed, although section 1 is below the visible area and has no tiles. A
  // selection made this way leaves no last selected position.
  EXPECT_EQ(source.selectedReports.back().size(), 16u);
  EXPECT_EQ(source.selectedReports.back().back(), (P{1, 5}));
  EXPECT_TRUE(view.lastSelectedIndexPath().isNone());
  for (ZKCollectionItemView* t : view.visibleAllItemViews()) EXPECT_TRUE(t->isSelected());
  view.deselectAll();
  EXPECT_TRUE(shownSelected().empty());
  EXPECT_EQ(source.log.back(), QStringLiteral("deselectAll"));
}

TEST(CollectionItemPayload, ReadsBackOnlyWellFormedEntries) {
  // Sends a property list through real pasteboard data, so the reader sees values as they come out
  // of serialization and not the original variants.
  auto read = [](const QVariant& plist) {
    std::unique_ptr<QMimeData> data(platform::Pasteboard::mimeDataWithPropertyList(ZKCollectionItemPasteboardType, plist));
    return ZKCollectionDraggedItemsFromPasteboard(data.get());
  };
  const QVariantMap good{{"section", 1}, {"index", 2}, {"bookID", "b"}};
  EXPECT_EQ(read(QVariantMap{{"items", QVariantList{good}}}),
            (std::vector<ZKCollectionDraggedItem>{{{1, 2}, "b"}}));
  const QVariant bad[] = {
      QVariantMap{{"section", -1}, {"index", 2}, {"bookID", "b"}},
      QVariantMap{{"section", 1}, {"index", "2"}, {"bookID", "b"}},
      QVariantMap{{"section", 1}, {"index", 2.5}, {"bookID", "b"}},
      QVariantMap{{"section", 1}, {"index", 2}},
      QVariantMap{{"section", 1}, {"index", 2}, {"bookID", ""}},
      QVariantMap{{"section", 1}, {"index", 2}, {"bookID", 7}},
      QVariant(QStringLiteral("items")),
  };
  // Each faulty entry stands before a good one. A result of one shows that the reader skips the
  // entry and goes on, rather than dropping the list. Types are strict: the string "2" does not
  // pass as an index, nor the number 7 as a book ID.
  for (const QVariant& entry : bad) {
    EXPECT_EQ(read(QVariantMap{{"items", QVariantList{entry, good}}}).size(), 1u) << entry.toString().toStdString();
  }
  // Here the outer shape is wrong: a map where the list belongs, then a list as the root. Such
  // data, a null pointer or unreadable bytes under the right type give an empty result instead of
  // an error.
  EXPECT_TRUE(read(QVariantMap{{"items", good}}).empty());
  EXPECT_TRUE(read(QVariantList{good}).empty());
  EXPECT_TRUE(ZKCollectionDraggedItemsFromPasteboard(nullptr).empty());
  QMimeData foreign;
  foreign.setData(platform::Pasteboard::mimeTypeForType(ZKCollectionItemPasteboardType), "not a property list");
  EXPECT_TRUE(ZKCollectionDraggedItemsFromPasteboard(&foreign).empty());
}

TEST(CollectionViewInWindow, PressesOnTilesAndKeysReachTheGrid) {
  zktest::FixedMeasurer measurer;
  platform::ScopedTextMeasurer scoped(measurer);
  zktest::FakeShelfDataSource source({10});
  platform::Window window(Rect(100, 100, 624, 400), platform::WindowStyleMask::Titled);
  auto grid = std::make_unique<ZKCollectionView>(Rect(0, 0, 624, 400));
  grid->setDataSource(&source);
  grid->setDelegate(&source);
  // The window's content view owns the grid from here on, so grid must not be used again; view
  // stays valid while that owner keeps it.
  ZKCollectionView* view = window.contentView()->addSubview(std::move(grid));
  view->layoutSubtreeIfNeeded();
  const Rect tile = view->itemRectAtIndexPath({0, 5});
  const Point inWindow{tile.midX(), 400 - tile.midY()};
  zktest::click(window, inWindow, inWindow);
  EXPECT_EQ(source.selection, (std::set<P>{{0, 5}}));
  // The press has to make the grid first responder, since the window sends the key that follows to
  // its first responder.
  EXPECT_EQ(window.firstResponder(), view);
  window.sendEvent(Event::keyEvent(EventType::KeyDown, platform::KeyCode::Delete));
  EXPECT_EQ(source.log.back(), QStringLiteral("delete"));
}
