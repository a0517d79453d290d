/*
 * Tests dragging within the folder sidebar: user folders being reordered and books being dropped
 * on a folder. The fixture builds a known list of folders; helpers turn a position or folder into
 * a pointer location and build the drag payloads. Each drop passes through the outline view to the
 * sidebar controller. An accepted folder move is seen as a call on the fake trunk room, and an
 * accepted book drop as an entry in the delegate's `drops`. Requests to the room arrive later, so
 * tests let the event loop run before checking them.
 */
#include <gtest/gtest.h>

#include <QMimeData>

#include "platform/ui/Layer.h"
#include "platform/ui/Pasteboard.h"
#include "sidebar/ZKFolderItemTableRowView.h"
#include "sidebar/support/FoldersSidebarFixture.h"

using namespace sidebartest;
using platform::OutlineItem;
using platform::Pasteboard::mimeDataWithPropertyList;

namespace {

class FolderDrops : public FoldersSidebarTest {
 protected:
  // The library, A to D and the trash in the "Folders" group, the publish folder above it.
  void SetUp() override {
    FoldersSidebarTest::SetUp();
    makeFolders();
    qint64 order = 1;
    // B, C and D get display orders 3, 4 and 5 and trunk folder IDs 22, 23 and 24, as `order` is
    // raised before it is used.
    for (const char* name : {"B", "C", "D"}) {
      auto record = m->insertUserFolderWithName(QString::fromLatin1(name), ZKNUserFolderTypeUser);
      record->setDisplayOrder(++order + 1);
      record->setTrunkFolderID(20 + order);
    }
    // 10 puts this folder after D, whose order is 5.
    m->folderWithName("pre")->userFolder()->setDisplayOrder(qint64(10));
    // The manager takes in the new orders first; only then can the sidebar rebuild its rows from
    // them.
    m->setupUserFolders();
    vc.reloadItems();
  }

  QStringList userFolderNames() {
    QStringList out;
    for (const auto& f : m->userFolders()) out << f->name();
    return out;
  }

  // Where a drag pointer goes for a drop between the group's rows at `index`,
  // or on the row of `folder`.
  platform::Point between(qint64 index) {
    const auto& folders = m->userFolders();
    // One point below the upper edge of the row at `index` means a drop before that row. An index
    // past the end uses the lower edge of the last row instead.
    if (index < qint64(folders.size())) return {10, outline()->rectOfRow(rowOf(folders[size_t(index)])).minY() + 1};
    return {10, outline()->rectOfRow(rowOf(folders.back())).maxY() - 1};
  }
  platform::Point on(const Folder& folder) {
    const platform::Rect r = outline()->rectOfRow(rowOf(folder));
    return {r.midX(), r.midY()};
  }

  // Takes variants so that tests can pass values of the wrong type. The caller owns the result and
  // puts it in a unique_ptr.
  static QMimeData* folderPayload(const QVariant& section, const QVariant& row) {
    return mimeDataWithPropertyList(ZKFolderItemPasteboardType, QVariantMap{{"section", section}, {"row", row}});
  }
  static QMimeData* booksPayload(const QVariantList& items) {
    return mimeDataWithPropertyList(ZKCollectionItemPasteboardType, QVariantMap{{"items", items}});
  }
  static QVariantMap entry(const QVariant& section, const QVariant& index, const QVariant& bookID) {
    return {{"section", section}, {"index", index}, {"bookID", bookID}};
  }

  std::vector<QString> moves(const libtest::FakeTrunkroom& room) {
    std::vector<QString> out;
    // Other calls on the room are left out. A move of trunk folder 22 to row 4 reads "22>4".
    for (const auto& call : room.calls)
      if (call.what == "moveFolder") out.push_back(QStringLiteral("%1>%2").arg(call.number).arg(call.text));
    return out;
  }
};

}  // namespace

TEST_F(FolderDrops, OnlyUserFoldersAreDraggedAsTheirLibraryPosition) {
  auto item = vc.pasteboardItemForItem(outline(), ZKFoldersViewController::outlineItem(m->folderWithName("B")));
  ASSERT_TRUE(item.has_value());
  EXPECT_EQ(item->first, ZKFolderItemPasteboardType);
  // The row is the position among the user folders, where the library is 0, "A" is 1 and "B" is 2.
  EXPECT_EQ(item->second.toMap(), (QVariantMap{{"section", 3}, {"row", 2}}));
  EXPECT_TRUE(vc.pasteboardItemForItem(outline(), ZKFoldersViewController::outlineItem(m->publishFolder())));
  for (const OutlineItem& no : {ZKFoldersViewController::outlineItem(m->allBooksFolder()),
                                ZKFoldersViewController::outlineItem(m->filterFolders().front()),
                                ZKFoldersViewController::outlineItem(vc.sectionInfos().back())})
    EXPECT_FALSE(vc.pasteboardItemForItem(outline(), no).has_value());
}

TEST_F(FolderDrops, ReordersAskTheLibraryForTheRightRowsAndRefuseTheRest) {
  auto room = connect();  // "B" is trunk folder 22
  ASSERT_EQ(userFolderNames(), (QStringList{"folder name library", "A", "B", "C", "D", "pre", "folder name trash"}));
  // "B" starts at row 2. Taking it out shifts the rows below it up by one, so a drop at index 5
  // asks for row 4, while index 1 lies above it and stays 1. Index 3 becomes 2 and index 2 is 2
  // already, so both would leave it in place and are refused.
  const struct {
    qint64 index;
    bool accepted;
    QString move;
  } cases[] = {
      {5, true, "22>4"},  // between rows 4 and 5
      {1, true, "22>1"},  // between rows 0 and 1
      {3, false, ""},     // just below itself
      {2, false, ""},     // just above itself
  };
  for (const auto& c : cases) {
    room->calls.clear();
    // The same payload works in each case, because the fake room only records a move and "B" stays
    // at row 2.
    std::unique_ptr<QMimeData> data(folderPayload(3, 2));
    EXPECT_EQ(outline()->performDragOperation(between(c.index), data.get()), c.accepted) << c.index;
    // The outline reports the drop position even for a drop that is then refused.
    EXPECT_EQ(outline()->dropChildIndex(), c.index);
    spin();
    EXPECT_EQ(moves(*room), c.move.isEmpty() ? std::vector<QString>{} : std::vector<QString>{c.move}) << c.index;
  }

  // On the group's own row, from another group, or a payload that names no
  // folder: refused, and the library is not asked.
  room->calls.clear();
  const platform::Rect groupRow = outline()->rectOfRow(outline()->rowForItem(
      ZKFoldersViewController::outlineItem(vc.sectionInfos().back())));
  std::unique_ptr<QMimeData> onGroup(folderPayload(3, 2));
  // Hovering shows a nonzero operation here; the refusal comes only with the drop itself.
  EXPECT_EQ(outline()->draggingUpdated({10, groupRow.midY()}, onGroup.get()), 4u);
  EXPECT_FALSE(outline()->performDragOperation({10, groupRow.midY()}, onGroup.get()));
  std::unique_ptr<QMimeData> publish(folderPayload(2, 0));
  EXPECT_EQ(outline()->draggingUpdated(between(1), publish.get()), 4u);  // shown, then refused
  EXPECT_FALSE(outline()->performDragOperation(between(1), publish.get()));
  // In turn: a section and a row given as text, a row past the end, a negative row, a fractional
  // row, and a list in place of the map.
  for (auto* bad : {folderPayload("3", 2), folderPayload(3, "2"), folderPayload(3, 99), folderPayload(3, -1),
                    folderPayload(3, 2.5), mimeDataWithPropertyList(ZKFolderItemPasteboardType, QVariantList{3, 2})}) {
    std::unique_ptr<QMimeData> data(bad);
    EXPECT_FALSE(outline()->performDragOperation(between(1), data.get()));
  }
  // Gives a wrongly sent request time to arrive; without it the check below could pass too early.
  spin();
  EXPECT_TRUE(moves(*room).empty());

  // A folder can only go into the "Folders" group.
  std::unique_ptr<QMimeData> data(folderPayload(3, 2));
  EXPECT_EQ(outline()->draggingUpdated(on(m->filterFolders().front()), data.get()), 0u);
}

TEST_F(FolderDrops, WithoutATrunkRoomAFolderDropReloadsAndChangesNothing) {
  const QStringList before = rows();
  std::unique_ptr<QMimeData> data(folderPayload(3, 2));
  // connect() has not been called, so no room is there to take the move. The drop still counts as
  // accepted, and the rows end up as before.
  EXPECT_TRUE(outline()->performDragOperation(between(5), data.get()));
  spin();
  EXPECT_EQ(rows(), before);
  EXPECT_TRUE(errors.isEmpty());
}

TEST_F(FolderDrops, AStoreErrorOfAMoveIsShown) {
  auto room = connect();
  room->failWith = libtest::FakeTrunkroom::error();
  std::unique_ptr<QMimeData> data(folderPayload(3, 2));
  // The drop is accepted although the move will fail, because the room's answer comes later; the
  // error is then waited for.
  EXPECT_TRUE(outline()->performDragOperation(between(5), data.get()));
  ASSERT_TRUE(zktest::spinUntil([&] { return !errors.isEmpty(); }));
}

TEST_F(FolderDrops, BooksGoOnUserFolderRowsWithTheirPositionsAndIDs) {
  const QString id1 = libtest::bookID(1), id2 = libtest::bookID(2);
  auto a = m->folderWithName("A");
  // Each entry holds the section and index of the book in the grid and its ID.
  std::unique_ptr<QMimeData> books(booksPayload({entry(0, 1, id1), entry(2, 0, id2)}));

  // Where books may land.
  EXPECT_EQ(outline()->draggingUpdated(on(a), books.get()), 4u);
  auto* rowView = dynamic_cast<ZKFolderItemTableRowView*>(outline()->rowViewAtRow(rowOf(a), false));
  ASSERT_NE(rowView, nullptr);
  EXPECT_TRUE(rowView->isTargetForDropOperation());
  // The row marks itself as the target with a border of 2, which must be gone once the drag has
  // left.
  EXPECT_EQ(rowView->layer()->borderWidth(), 2);
  for (const Folder& user : {m->libraryFolder(), m->trashFolder(), m->publishFolder()})
    EXPECT_EQ(outline()->draggingUpdated(on(user), books.get()), 4u);
  for (const Folder& not_user : {m->allBooksFolder(), m->filterFolders().front()})
    EXPECT_EQ(outline()->draggingUpdated(on(not_user), books.get()), 0u);
  // Books go on a row, never between two, unlike folders.
  EXPECT_EQ(outline()->draggingUpdated(between(2), books.get()), 0u);
  outline()->draggingExited();
  EXPECT_FALSE(rowView->isTargetForDropOperation());
  EXPECT_EQ(rowView->layer()->borderWidth(), 0);

  EXPECT_TRUE(outline()->performDragOperation(on(a), books.get()));
  ASSERT_EQ(delegate.drops.size(), 1u);
  EXPECT_EQ(delegate.drops[0].second, a);
  // Both books arrive in one drop and in payload order, with their positions turned into index
  // paths.
  EXPECT_EQ(delegate.drops[0].first,
            (std::vector<ZKCollectionDraggedItem>{{{0, 1}, id1}, {{2, 0}, id2}}));
}

TEST_F(FolderDrops, MalformedBookPayloadsAreSkippedOrRefused) {
  auto a = m->folderWithName("A");
  const QString id = libtest::bookID(3);
  // Six entries are unusable: a section as text, a fractional index, a negative index, a value
  // that is not a map, a numeric ID and an empty ID. One good entry is enough for the drop to be
  // accepted, and only that one is passed on.
  std::unique_ptr<QMimeData> mixed(
      booksPayload({entry("0", 1, id), entry(0, 1.5, id), entry(0, -1, id), QVariant("x"), entry(1, 2, 5), entry(1, 3, ""),
                    entry(1, 4, id)}));
  EXPECT_TRUE(outline()->performDragOperation(on(a), mixed.get()));
  ASSERT_EQ(delegate.drops.size(), 1u);
  EXPECT_EQ(delegate.drops[0].first, (std::vector<ZKCollectionDraggedItem>{{{1, 4}, id}}));

  // With no usable entry left, the whole drop is refused. The same holds for an empty list, for
  // items that are not a list and for a payload that is not a map.
  for (auto* bad : {booksPayload({entry("0", 1, id)}), booksPayload({}),
                    mimeDataWithPropertyList(ZKCollectionItemPasteboardType, QVariantMap{{"items", "all"}}),
                    mimeDataWithPropertyList(ZKCollectionItemPasteboardType, QVariantList{})}) {
    std::unique_ptr<QMimeData> data(bad);
    EXPECT_FALSE(outline()->performDragOperation(on(a), data.get()));
  }
  // Still the single drop from the mixed payload, so no refused one reached the delegate.
  EXPECT_EQ(delegate.drops.size(), 1u);
}
