/*
 * Checks how the library manager builds, lists, finds, counts and changes its folders, working on
 * the manager `m` that the ManagerTest fixture provides. Set-up and look-ups come first, then book
 * counts, and last the changes made locally or through a connected fake trunk room. LibraryFolders
 * turns the manager's lists into plain types and names, so that one comparison covers both content
 * and order. Answer collects what an operation reports, which may come before the call returns or
 * only once the event loop runs. Folder visibility and the compact mode are set through static
 * calls, and a changed visibility shows in the filter list after the next set-up or change of
 * editing state.
 */
#include "ManagerFixture.h"
#include "foundation/ZKNUtilityAdditions.h"

using namespace libtest;
using ZKNIndexPathAdditions::indexPathForRow;

namespace {

class LibraryFolders : public ManagerTest {
protected:
  // The all-books folder, type 0, is held apart from this list and reached through
  // allBooksFolder(), which is why the expected types start at 1.
  std::vector<qint64> filterTypes() const {
    std::vector<qint64> out;
    for (const auto& f : m->filterFolders()) out.push_back(f->filterFolderType());
    return out;
  }
  // Library and trash are part of this list, in the order the manager shows them. The publish
  // folder is not: the manager hands it out through publishFolder().
  std::vector<QString> userFolderNames() const {
    std::vector<QString> out;
    for (const auto& f : m->userFolders()) out.push_back(f->userFolder()->name());
    return out;
  }
  // Covers type 0 as well, so the all-books row disappears together with the filter folders 1 to
  // 8. The list itself stays as it was until the manager sets it up again.
  static void hideAll() {
    for (qint64 type = 0; type <= 8; ++type) ZKNBookManager::setFilterFolder(type, false);
  }
};

// Counting the calls, not just noting that one came, lets a test tell an operation that stayed
// silent from one that answered once or twice.
struct Answer {
  int calls = 0;
  QString message;
  platform::Error error;
  std::shared_ptr<ZKNBookFolder> folder;
  // The returned function writes through `this`, so the Answer must stay in place until the
  // operation has finished. It leaves `folder` alone: createFolderWithName() reports a folder as
  // well and needs a callback of its own shape, which the tests write out by hand.
  ZKNBookManager::MessageCompletion completion() {
    return [this](const QString& m, const platform::Error& e) {
      ++calls;
      message = m;
      error = e;
    };
  }
};

}  // namespace

TEST_F(LibraryFolders, FreshLibraryHasLibraryFirstAndTrashLast) {
  ASSERT_EQ(m->userFolders().size(), 2u);
  auto library = m->userFolders().front()->userFolder(), trash = m->userFolders().back()->userFolder();
  EXPECT_EQ(library->typeValue(), ZKNUserFolderTypeLibrary);
  EXPECT_EQ(library->name(), QStringLiteral("folder name library"));
  EXPECT_EQ(library->displayOrder().toLongLong(), 0);
  EXPECT_EQ(library->trunkFolderID().toLongLong(), 0);
  EXPECT_EQ(trash->typeValue(), ZKNUserFolderTypeTrash);
  // The library has order 0 and the trash 9999, so folders with orders in between sort between the
  // two. Both numbers serve as the trunk folder IDs too.
  EXPECT_EQ(trash->displayOrder().toLongLong(), 9999);
  EXPECT_EQ(trash->trunkFolderID().toLongLong(), 9999);
  EXPECT_EQ(m->libraryFolder()->userFolder(), library);
  EXPECT_EQ(m->trashFolder()->userFolder(), trash);
  EXPECT_EQ(m->publishFolder(), nullptr);

  // A second set-up finds them and makes none.
  m->setupUserFolders();
  EXPECT_EQ(m->userFolders().size(), 2u);

  makeFolders();
  EXPECT_EQ(userFolderNames(), (std::vector<QString>{"folder name library", "A", "pre", "folder name trash"}));
  ASSERT_NE(m->publishFolder(), nullptr);  // taken out of the user folders
  EXPECT_EQ(m->publishFolder()->userFolder()->name(), QStringLiteral("publish"));
}

TEST_F(LibraryFolders, FilterFolderSetUpFollowsVisibilityAndLogin) {
  // At opening: every filter folder, as with login parameters.
  EXPECT_EQ(filterTypes(), (std::vector<qint64>{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(m->filterFolders()[1]->name(), QStringLiteral("folder name recent"));

  m->endFolderEditing(false);
  EXPECT_EQ(filterTypes(), (std::vector<qint64>{2, 3, 4, 5, 7, 8}));  // 1 and 6 need login parameters

  hideAll();
  m->endFolderEditing(false);
  EXPECT_TRUE(m->filterFolders().empty());
  // Hidden all-books folder: still there for counts, not listed.
  ASSERT_NE(m->allBooksFolder(), nullptr);
  EXPECT_FALSE(m->isAllBooksFolderListed());
  // The second argument says whether a hidden folder counts too: with false the hidden all-books
  // folder gives 0 rows. The look-ups by index path agree with that and find nothing in either
  // direction.
  EXPECT_EQ(m->numberOfFoldersInSection(0, false), 0u);
  EXPECT_EQ(m->folderAtIndexPath(indexPathForRow(0, 0)), nullptr);
  EXPECT_EQ(m->indexPathWithFolder(m->allBooksFolder()), std::nullopt);

  // All types are still hidden from hideAll(), yet editing lists 1 to 8 and the all-books row:
  // while folders are edited, visibility does not thin out the list.
  m->startFolderEditing(true);
  EXPECT_EQ(filterTypes(), (std::vector<qint64>{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(m->numberOfFoldersInSection(0, true), 1u);
  EXPECT_EQ(m->folderAtIndexPath(indexPathForRow(0, 0)), m->allBooksFolder());

  // Without emptying the list: a hidden type goes, and comes back at the end.
  for (qint64 type = 0; type <= 8; ++type) ZKNBookManager::setFilterFolder(type, true);
  // Type 2 leaves its place between 1 and 3 at the next set-up while the others keep their order.
  // Made visible again, it is treated as a new entry and lands after 8, not back in second place.
  ZKNBookManager::setFilterFolder(2, false);
  EXPECT_FALSE(ZKNBookManager::isFilterFolderVisible(2));
  m->setupFilterFoldersForEditing(false, true);
  EXPECT_EQ(filterTypes(), (std::vector<qint64>{1, 3, 4, 5, 6, 7, 8}));
  ZKNBookManager::setFilterFolder(2, true);
  m->setupFilterFoldersForEditing(false, true);
  EXPECT_EQ(filterTypes(), (std::vector<qint64>{1, 3, 4, 5, 6, 7, 8, 2}));
  // The known types run from 0 to 8; a number on either side of that range reads as not visible.
  EXPECT_FALSE(ZKNBookManager::isFilterFolderVisible(9));
  EXPECT_FALSE(ZKNBookManager::isFilterFolderVisible(-1));
}

TEST_F(LibraryFolders, SectionsRowsAndLookUps) {
  makeFolders();
  // Section 0 holds the all-books folder, 1 the filter folders, 2 the publish folder and 3 the
  // user folders. With makeFolders() that gives 1, 8, 1 and 4 rows, and a section past the end has
  // 0.
  EXPECT_EQ(m->numberOfFolderSections(), 4u);
  EXPECT_EQ(m->numberOfFoldersInSection(1, false), 8u);
  EXPECT_EQ(m->numberOfFoldersInSection(2, false), 1u);
  EXPECT_EQ(m->numberOfFoldersInSection(3, false), 4u);
  EXPECT_EQ(m->numberOfFoldersInSection(4, false), 0u);
  ZKNBookManager::setPublishFolderVisible(false);
  EXPECT_EQ(m->numberOfFoldersInSection(2, false), 0u);
  EXPECT_EQ(m->numberOfFoldersInSection(2, true), 1u);
  EXPECT_EQ(m->folderAtIndexPath(indexPathForRow(0, 2)), m->publishFolder());  // also while hidden
  // Section 3 has rows 0 to 3 and section 0 just row 0, so both positions lie one past the end and
  // give null.
  EXPECT_EQ(m->folderAtIndexPath(indexPathForRow(4, 3)), nullptr);
  EXPECT_EQ(m->folderAtIndexPath(indexPathForRow(1, 0)), nullptr);

  auto a = m->folderWithName(QStringLiteral("A"));
  ASSERT_NE(a, nullptr);
  // indexPathForRow() takes the row first and the section second: A comes after the library in the
  // user folders, hence row 1 of section 3.
  EXPECT_EQ(m->indexPathWithFolder(a), indexPathForRow(1, 3));
  // Equal, not only the same object.
  EXPECT_EQ(m->indexPathWithFolder(std::make_shared<ZKNBookFolder>(QStringLiteral("x"), ZKNFilterFolderTypeUnread)),
            indexPathForRow(2, 1));
  EXPECT_EQ(m->indexPathWithFolder(m->publishFolder()), indexPathForRow(0, 2));
  EXPECT_EQ(m->indexPathWithFolder(m->allBooksFolder()), indexPathForRow(0, 0));
  EXPECT_EQ(m->indexPathWithFolder(nullptr), std::nullopt);

  // A look-up by name reaches all four sections: the all-books folder, the publish folder, the
  // filter folders and the user folders. An unknown name gives null.
  EXPECT_EQ(m->folderWithName(QStringLiteral("folder name all")), m->allBooksFolder());
  EXPECT_EQ(m->folderWithName(QStringLiteral("publish")), m->publishFolder());
  EXPECT_EQ(m->folderWithName(QStringLiteral("folder name unread"))->filterFolderType(), ZKNFilterFolderTypeUnread);
  EXPECT_EQ(m->folderWithName(QStringLiteral("none")), nullptr);
  EXPECT_EQ(m->folderWithFolderID(a->userFolder()->folderID()), a);
  EXPECT_EQ(m->folderWithFolderID(QStringLiteral("nope")), nullptr);
  EXPECT_EQ(m->folderWithTrunkFolderID(17), a);
  EXPECT_EQ(m->folderWithTrunkFolderID(9999), m->trashFolder());
  EXPECT_EQ(m->folderWithTrunkFolderID(-3), m->publishFolder());
  EXPECT_EQ(m->folderWithTrunkFolderID(5), nullptr);
  EXPECT_EQ(m->folderWithFilterFolderType(0), nullptr);  // the all-books folder is not among them
  EXPECT_EQ(m->folderWithFilterFolderType(7)->filterFolderType(), 7);
  EXPECT_EQ(m->bookFolderWithUserFolderType(ZKNUserFolderTypePreinstall)->userFolder()->name(), QStringLiteral("pre"));
  // Null although the user folders hold "pre"; the look-up by user folder type above is the one
  // that finds it.
  EXPECT_EQ(m->preinstallFolder(), nullptr);

  auto names = [](const ZKNBookManager::Folders& folders) {
    std::vector<QString> out;
    for (const auto& f : folders) out.push_back(f->userFolder()->name());
    return out;
  };
  // Books can be moved or downloaded to the library and to A, but not to the preinstalled, trash
  // or publish folders. Syncing leaves out the library as well, so A alone remains.
  EXPECT_EQ(names(m->moveDestinationFolders()), (std::vector<QString>{"folder name library", "A"}));
  EXPECT_EQ(names(m->downloadDestinationFolders()), (std::vector<QString>{"folder name library", "A"}));
  EXPECT_EQ(names(m->syncTargetFolders()), (std::vector<QString>{"A"}));
  EXPECT_TRUE(ZKNBookManager::contains(m->userFolders(), ZKNUserFolderTypePreinstall));
  EXPECT_FALSE(ZKNBookManager::contains(m->userFolders(), ZKNUserFolderTypePublish));

  struct Rule {
    std::shared_ptr<ZKNBookFolder> folder;
    bool renamable, deletable;
  };
  // The two rights are separate: the preinstalled folder may be deleted but not renamed. A is the
  // one folder here that allows both.
  const Rule rules[] = {
      {a, true, true},
      {m->libraryFolder(), false, false},
      {m->bookFolderWithUserFolderType(ZKNUserFolderTypePreinstall), false, true},
      {m->trashFolder(), false, false},
      {m->publishFolder(), false, false},
      {m->folderWithFilterFolderType(3), false, false},
  };
  for (const auto& r : rules) {
    EXPECT_EQ(m->isFolderRenamable(*r.folder), r.renamable) << r.folder->name().toStdString();
    EXPECT_EQ(m->isFolderDeletable(*r.folder), r.deletable) << r.folder->name().toStdString();
  }
  // Done after the table has been checked, because its first row points to the same folder object
  // and would fail with this number.
  a->userFolder()->setTrunkFolderID(qint64(-3));  // the publish number wins over the type
  EXPECT_FALSE(m->isFolderRenamable(*a));
  EXPECT_FALSE(m->isFolderDeletable(*a));
}

TEST_F(LibraryFolders, CountsInCompactAndLocalModes) {
  makeFixtureLibrary();
  auto all = m->allBooksFolder();
  auto a = m->folderWithName(QStringLiteral("A"));
  auto bought = m->folderWithFilterFolderType(ZKNFilterFolderTypeRecentlyBought);
  auto readEnd = m->folderWithFilterFolderType(ZKNFilterFolderTypeReadToTheEnd);
  auto publish = m->publishFolder();
  // The trunk counts are far larger than the numbers of held books, so a result shows at once
  // which source it was taken from.
  all->setNumberOfTrunkBooks(100);
  a->setNumberOfTrunkBooks(30);
  bought->setNumberOfTrunkBooks(7);
  readEnd->setNumberOfTrunkBooks(40);
  publish->setNumberOfTrunkBooks(300);

  // `compact` and `plain` are the totals expected with the second argument false, in each of the
  // two modes; `local` is expected with true, whatever the mode.
  struct Case {
    std::shared_ptr<ZKNBookFolder> folder;
    quint64 compact, plain, local;
  };
  // In compact mode the trunk count is the base: all books give 100 + 2 trial copies = 102, and
  // read-to-the-end gives 40 + 2 = 42, while A stays at its 30. The library has no trunk count set
  // here, so it shows 0 although it holds 8 in plain mode. Publish keeps 300 in both modes.
  const Case cases[] = {
      // The held trial copies (one of them preinstalled) come on top of the trunk room's count.
      {all, 102, 12, 9},
      {a, 30, 2, 1},
      {bought, 7, 4, 3},
      {readEnd, 42, 2, 1},  // the base is the trunk count, the local matches added
      {publish, 300, 300, 0},
      {m->folderWithFilterFolderType(ZKNFilterFolderTypeDownloading), 3, 3, 3},
      {m->libraryFolder(), 0, 8, 6},
  };
  for (bool compact : {true, false}) {
    ZKNBookManager::setCloudCacheComact(compact);
    for (const auto& c : cases) {
      EXPECT_EQ(m->numberOfBooksInFolder(*c.folder, false), compact ? c.compact : c.plain)
          << c.folder->name().toStdString() << " compact " << compact;
      EXPECT_EQ(m->numberOfBooksInFolder(*c.folder, true), c.local) << c.folder->name().toStdString();
    }
  }

  // The background count gives the same, on the main loop after the call.
  ZKNBookManager::setCloudCacheComact(true);
  // The loop above ended with compact mode off, so it had to be switched on again for the total of
  // 102 below.
  std::vector<quint64> counts;
  m->numberOfBooksInFolderBackground(all, false, [&](quint64 n) { counts.push_back(n); });
  m->numberOfBooksInFolderBackground(a, true, [&](quint64 n) { counts.push_back(n); });
  m->numberOfBooksInFolderBackground(nullptr, true, [&](quint64 n) { counts.push_back(n); });
  EXPECT_TRUE(counts.empty());
  ASSERT_TRUE(spinUntil([&] { return counts.size() == 3; }));
  // The three answers may come in any order, so they are sorted first: 0 for the null folder,
  // which is still answered, 1 for A's local books and 102 for all books.
  std::sort(counts.begin(), counts.end());
  EXPECT_EQ(counts, (std::vector<quint64>{0, 1, 102}));
}

TEST_F(LibraryFolders, TrunkCountsCopiedFromTheConnectedTrunkRoom) {
  makeFolders();
  auto room = connectTrunkroom();
  // The keys are trunk folder numbers: -1 stands for all books, -2 for the recently bought and 17
  // for A. The publish folder's -3 is left out on purpose, to show that its count of 55 survives.
  room->folders[-1] = std::make_shared<FakeTrunkFolder>(-1, "all", 120);
  room->folders[-2] = std::make_shared<FakeTrunkFolder>(-2, "bought", 6);
  room->folders[17] = std::make_shared<FakeTrunkFolder>(17, "A", 9);
  m->folderWithName(QStringLiteral("A"))->setNumberOfTrunkBooks(1);
  m->publishFolder()->setNumberOfTrunkBooks(55);
  // Setting up the filter folders also refreshes the counts of the user folders: A goes from 1 to
  // 9 here.
  m->setupFilterFoldersForEditing(false, true);
  EXPECT_EQ(m->allBooksFolder()->numberOfTrunkBooks(), 120u);
  EXPECT_EQ(m->folderWithFilterFolderType(7)->numberOfTrunkBooks(), 6u);
  EXPECT_EQ(m->folderWithName(QStringLiteral("A"))->numberOfTrunkBooks(), 9u);
  EXPECT_EQ(m->publishFolder()->numberOfTrunkBooks(), 55u);  // not listed: unchanged
}

TEST_F(LibraryFolders, LegacyFolderOrderIsAppliedOnceAndRemoved) {
  auto a = m->insertUserFolderWithName(QStringLiteral("A"), 0), b = m->insertUserFolderWithName(QStringLiteral("B"), 0),
       c = m->insertUserFolderWithName(QStringLiteral("C"), 0);
  a->setDisplayOrder(qint64(1));
  b->setDisplayOrder(qint64(2));
  c->setDisplayOrder(qint64(3));
  auto& d = platform::UserDefaults::standardUserDefaults();
  // The old setting lists folder IDs in display order. "gone" matches no folder, which tests that
  // a stale entry is skipped but still uses up its position.
  d.setObject(QVariantList{b->folderID(), QStringLiteral("gone"), a->folderID()}, QStringLiteral("zkn user folders order"));
  m->setupUserFolders();
  // The folders named in the old list come first, B and then A; those it does not name follow.
  EXPECT_EQ(userFolderNames(), (std::vector<QString>{"B", "A", "folder name library", "folder name trash", "C"}));
  EXPECT_EQ(b->displayOrder().toLongLong(), 0);
  EXPECT_EQ(a->displayOrder().toLongLong(), 2);  // the unknown ID still took position 1
  EXPECT_FALSE(d.containsObjectForKey(QStringLiteral("zkn user folders order")));
  m->setupUserFolders();  // now by display order
  // The orders are now library 0, B 0, A 2, C 3 and trash 9999. Library and B share 0, and the
  // library still has to come first.
  EXPECT_EQ(userFolderNames(), (std::vector<QString>{"folder name library", "B", "A", "C", "folder name trash"}));
}

TEST_F(LibraryFolders, LocalFolderOperations) {
  makeFixtureLibrary();
  auto made = m->createLocalFolderWithName(QStringLiteral("new"));
  ASSERT_NE(made, nullptr);
  // The new folder has no display order yet, and it still goes in front of the trash instead of to
  // the very end.
  EXPECT_EQ(userFolderNames(), (std::vector<QString>{"folder name library", "A", "pre", "new", "folder name trash"}));
  EXPECT_TRUE(made->userFolder()->displayOrder().isNull());
  EXPECT_FALSE(made->userFolder()->folderID().isEmpty());

  auto a = m->folderWithName(QStringLiteral("A"));
  m->setBrowsingFolder(a);
  // A filter folder has no user folder behind it to remove, so the call refuses with false. For A
  // it succeeds and also clears the browsing folder, which would otherwise point to a removed one.
  EXPECT_FALSE(m->removeFolder(m->folderWithFilterFolderType(3)));
  EXPECT_TRUE(m->removeFolder(a));
  EXPECT_EQ(m->browsingFolder(), nullptr);
  EXPECT_EQ(m->folderWithName(QStringLiteral("A")), nullptr);
  // Its books are back in the library, not left in no folder.
  EXPECT_EQ(book(kUserHeldReadEnd)->folder(), m->libraryFolder()->userFolder());
  EXPECT_EQ(book(kUserUploaded)->folder(), m->libraryFolder()->userFolder());
  // `a` keeps the folder object alive after the manager has let go of it, which is why its record
  // can still be asked.
  EXPECT_TRUE(a->userFolder()->managedObject()->isDeleted());
}

TEST_F(LibraryFolders, CreateRenameDeleteAndReorderThroughTheTrunkRoom) {
  makeFolders();
  auto room = connectTrunkroom();
  // The server's list, which every operation mirrors after it succeeded.
  room->serverFolders = {std::make_shared<FakeTrunkFolder>(0, "folder name library", 3, 0),
                         std::make_shared<FakeTrunkFolder>(17, "A", 1, 1),
                         std::make_shared<FakeTrunkFolder>(9999, "folder name trash", 1, 9999)};

  // Not both flags: nothing is sent or made.
  int plain = 0;
  // With one flag off the callback runs before the call returns, with no folder, message or error.
  // A caller therefore can't take a null error alone as proof that a folder was made.
  m->createFolderWithName(QStringLiteral("X"), true, false,
                          [&](const std::shared_ptr<ZKNBookFolder>& f, const QString& msg, const platform::Error& e) {
                            ++plain;
                            EXPECT_EQ(f, nullptr);
                            EXPECT_TRUE(msg.isNull());
                            EXPECT_TRUE(e.isNull());
                          });
  EXPECT_EQ(plain, 1);
  EXPECT_TRUE(room->calls.empty());

  Answer made;
  m->createFolderWithName(QStringLiteral("X"), true, true,
                          [&](const std::shared_ptr<ZKNBookFolder>& f, const QString& msg, const platform::Error& e) {
                            ++made.calls;
                            made.folder = f;
                            made.message = msg;
                            made.error = e;
                          });
  // With both flags on the answer comes later, through the event loop, so nothing may have been
  // reported when the call returns.
  EXPECT_EQ(made.calls, 0);
  ASSERT_TRUE(spinUntil([&] { return made.calls == 1; }));
  ASSERT_NE(made.folder, nullptr);
  EXPECT_TRUE(made.error.isNull());
  EXPECT_EQ(made.folder->userFolder()->trunkFolderID().toLongLong(), 42);
  EXPECT_EQ(made.folder->userFolder()->displayOrder().toLongLong(), 5);
  // The mirror no longer lists the preinstalled-books folder, which the server never knows.
  EXPECT_EQ(userFolderNames(), (std::vector<QString>{"folder name library", "A", "X", "folder name trash"}));
  ASSERT_EQ(room->calls.size(), 1u);
  EXPECT_EQ(room->calls[0].what, QStringLiteral("create"));

  // Stays in force until it is cleared further down, so both the creation of Y and the first
  // renaming of A fail. The error and the reply text are passed on, and no local folder is left
  // behind.
  room->failWith = FakeTrunkroom::error();
  Answer failed;
  m->createFolderWithName(QStringLiteral("Y"), true, true,
                          [&](const std::shared_ptr<ZKNBookFolder>& f, const QString& msg, const platform::Error& e) {
                            ++failed.calls;
                            failed.folder = f;
                            failed.message = msg;
                            failed.error = e;
                          });
  ASSERT_TRUE(spinUntil([&] { return failed.calls == 1; }));
  EXPECT_EQ(failed.folder, nullptr);
  EXPECT_EQ(failed.error.code(), 2);
  EXPECT_EQ(failed.message, QStringLiteral("reply"));
  EXPECT_EQ(m->folderWithName(QStringLiteral("Y")), nullptr);

  // Renaming: refused on error, done on success; a filter folder sends nothing.
  auto a = m->folderWithName(QStringLiteral("A"));
  Answer renameFailed, renamed, filter;
  m->renameFolder(a, QStringLiteral("B"), true, true, renameFailed.completion());
  ASSERT_TRUE(spinUntil([&] { return renameFailed.calls == 1; }));
  EXPECT_EQ(renameFailed.error.code(), 2);
  EXPECT_EQ(a->name(), QStringLiteral("A"));
  room->failWith = platform::Error();
  // Remembered after the failed attempt, so that the next comparison shows the filter folder's
  // renaming added no request. Its completion still runs, before the call returns.
  const size_t sent = room->calls.size();
  m->renameFolder(m->folderWithFilterFolderType(2), QStringLiteral("Z"), true, true, filter.completion());
  EXPECT_EQ(filter.calls, 1);
  EXPECT_EQ(room->calls.size(), sent);
  m->renameFolder(a, QStringLiteral("B"), true, true, renamed.completion());
  ASSERT_TRUE(spinUntil([&] { return renamed.calls == 1; }));
  EXPECT_TRUE(renamed.error.isNull());
  EXPECT_EQ(room->calls.back().what, QStringLiteral("rename"));
  // The trunk room is told which folder is meant by its trunk number, so 17 still fits after the
  // name has changed to B.
  EXPECT_EQ(room->calls.back().number, 17);
  EXPECT_EQ(a->name(), QStringLiteral("B"));
  EXPECT_EQ(a->userFolder()->name(), QStringLiteral("B"));

  // Reordering: nothing at all for equal positions; locally only the completion.
  Answer same, offline, moved;
  m->moveUserFolderFrom(1, 1, true, true, same.completion());
  // Gives a queued completion the chance to run before the count is checked. With equal positions
  // none comes, so a caller must not wait for one.
  QCoreApplication::processEvents();
  EXPECT_EQ(same.calls, 0);
  m->moveUserFolderFrom(1, 2, false, true, offline.completion());
  EXPECT_EQ(offline.calls, 1);
  // Position 1 must still be the folder with number 17, so the offline call before it has left the
  // order as it was. The target position 3 reaches the room as text.
  m->moveUserFolderFrom(1, 3, true, true, moved.completion());
  ASSERT_TRUE(spinUntil([&] { return moved.calls == 1; }));
  EXPECT_EQ(room->calls.back().what, QStringLiteral("moveFolder"));
  EXPECT_EQ(room->calls.back().number, 17);
  EXPECT_EQ(room->calls.back().text, QStringLiteral("3"));

  // Deleting.
  m->setBrowsingFolder(a);
  Answer deleted;
  m->deleteFolder(a, true, true, deleted.completion());
  EXPECT_EQ(m->browsingFolder(), a);  // only once the trunk room agreed
  ASSERT_TRUE(spinUntil([&] { return deleted.calls == 1; }));
  EXPECT_EQ(room->calls.back().what, QStringLiteral("remove"));
  // The agreed deletion has the same local effects as removeFolder(): the browsing folder is
  // cleared, the name is no longer found and the record is deleted.
  EXPECT_EQ(m->browsingFolder(), nullptr);
  EXPECT_EQ(m->folderWithName(QStringLiteral("B")), nullptr);
  EXPECT_TRUE(a->userFolder()->managedObject()->isDeleted());
}
