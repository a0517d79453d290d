// Moving, deleting and browsing books through the trunk room, and dropping
// the cloud caches.
#include "ManagerFixture.h"
#include "cloud/ZKNBookCloudSync.h"
#include "library/ZKNBookStack.h"

using namespace libtest;

namespace {

// Runs book moves, deletions, folder browses and cache removal against a fake trunk room whose
// errors, counts and page replies the tests set by hand. A test builds the folders, starts a cloud
// call with a completion that writes into a Result or Browse on its own stack, then either spins
// the event loop or answers the pages itself. It checks three things against each other: the shelf
// of the folder, the library records, and what the room was asked. Order matters in online browses
// of a trunk folder, because the page requests exist only after the count refresh has answered.
class CloudOperations : public ManagerTest {
protected:
  void TearDown() override {
    // The log of book actions is a file, so it is removed here to keep one test's entries out of
    // the next. This has to come before the base teardown, while the manager is still there to
    // remove it.
    if (m) m->removeBookActionFile();
    ManagerTest::TearDown();
  }

  struct Result {
    int calls = 0;
    ZKNBookManager::Books books;
    QString message;
    platform::Error error;
    // The lambda captures this, so the Result must stay in place until the call has completed. A
    // second use of the same object overwrites books, message and error but keeps adding to calls,
    // which lets a test tell one completion from two.
    ZKNBookManager::BooksCompletion completion() {
      return [this](const ZKNBookManager::Books& b, const QString& m, const platform::Error& e) {
        ++calls;
        books = b;
        message = m;
        error = e;
      };
    }
  };
  struct Browse {
    int calls = 0;
    QString message;
    platform::Error error;
    ZKNBookManager::MessageCompletion completion() {
      return [this](const QString& m, const platform::Error& e) {
        ++calls;
        message = m;
        error = e;
      };
    }
  };

  // The compact cache, a trunk room whose folder 17 ("A") holds `count` books.
  std::shared_ptr<FakeTrunkroom> compactOnline(quint64 count, qint32 number = 17) {
    // Without the compact cache an online browse asks for no page at all, so every page test
    // depends on this switch. It is a static setting, not a property of the room.
    ZKNBookManager::setCloudCacheComact(true);
    auto room = connectTrunkroom();
    room->folders[number] = std::make_shared<FakeTrunkFolder>(number, QStringLiteral("f"), count);
    return room;
  }
  // Reduces the page requests to their first and last row, in the order they were sent. Rows count
  // from 1 and both ends are included.
  std::vector<std::pair<qint64, qint64>> rows(const FakeTrunkroom& room) const {
    std::vector<std::pair<qint64, qint64>> out;
    for (const auto& p : room.pages) out.emplace_back(p.from, p.to);
    return out;
  }
  // Waits for the count refresh, after which the pages go out.
  void waitForPages(const FakeTrunkroom& room) {
    // The result of the wait is not checked here; if no page goes out, the caller's own checks on
    // room.pages fail instead.
    spinUntil([&] { return !room.pages.empty(); });
  }
  // Lets a braced list mix library books and trunk records, which share only the tile pointer
  // type.
  static std::vector<ZKNShelfTilePtr> items(std::initializer_list<ZKNShelfTilePtr> list) { return list; }
};

}  // namespace

TEST_F(CloudOperations, OnlineMoveFollowsTheTrunkRoom) {
  makeFolders();
  auto room = connectTrunkroom();
  auto a = m->folderWithName(QStringLiteral("A"));
  auto L = record(ZKNUserFolderTypeLibrary);
  auto held = addBook(1, L, ZKNBookStateLocal);
  auto waiting = addBook(2, L, ZKNBookStateWaiting);
  auto trial = addBook(3, L, ZKNBookStateLocal, true);
  auto trunk = trunkRecord(bookID(60));
  // Fills the library shelf, and the wait lets the browse finish first, so that the later
  // containsBook check on the library is about the move and not about a half-loaded shelf.
  m->browseFolder(m->libraryFolder(), 0, false, false, nullptr);
  spinUntil([&] { return !m->isBrowsingFolder(); });
  held->setSelected(true);
  trunk->setSelected(true);

  // Refused: the library stays, the movable books come back with the error.
  room->failWith = FakeTrunkroom::error();
  Result failed;
  m->cloudMoveBooks(items({held, waiting, trunk, trial}), a, true, true, failed.completion());
  ASSERT_TRUE(spinUntil([&] { return failed.calls == 1; }));
  EXPECT_EQ(failed.error.code(), 2);
  // The completion hands back library books only: trunk record 60 was sent but has no library book
  // to return. Books 2 and 3 come back although they were not sent.
  EXPECT_EQ(numberSet(failed.books), (std::set<int>{1, 2, 3}));
  EXPECT_EQ(held->folder(), L);
  EXPECT_FALSE(held->isSelected());
  // The selection is dropped even when the move is refused.
  EXPECT_FALSE(trunk->isSelected());
  ASSERT_EQ(room->calls.back().what, QStringLiteral("moveBooks"));
  EXPECT_EQ(room->calls.back().ids, (QStringList{bookID(1), bookID(60)}));  // trial IDs are not sent
  EXPECT_EQ(room->calls.back().number, 17);

  room->failWith = {};
  Result moved;
  m->cloudMoveBooks(items({held, waiting, trial}), a, true, true, moved.completion());
  ASSERT_TRUE(spinUntil([&] { return moved.calls == 1; }));
  EXPECT_TRUE(moved.error.isNull());
  // A waiting book cannot be moved, and it comes back even though the error is null. A caller
  // therefore has to look at the returned books as well as at the error.
  EXPECT_EQ(numberSet(moved.books), (std::set<int>{2}));
  EXPECT_EQ(held->folder(), a->userFolder());
  EXPECT_EQ(trial->folder(), a->userFolder());
  EXPECT_FALSE(m->libraryFolder()->containsBook(held.get()));

  // Only trial books: nothing is sent, they move here.
  auto trial2 = addBook(4, L, ZKNBookStateLocal, true);
  // Taken before the call, so an unchanged size proves that no request went out. The completion is
  // checked without spinning because it has already run when cloudMoveBooks returns.
  const size_t sent = room->calls.size();
  Result trials;
  m->cloudMoveBooks(items({trial2}), a, true, true, trials.completion());
  EXPECT_EQ(trials.calls, 1);
  EXPECT_TRUE(trials.error.isNull());
  EXPECT_EQ(room->calls.size(), sent);
  EXPECT_EQ(trial2->folder(), a->userFolder());

  Result empty;
  // An empty list still completes, once and before the call returns, so a caller waiting for the
  // completion is not left hanging.
  m->cloudMoveBooks({}, a, true, true, empty.completion());
  EXPECT_EQ(empty.calls, 1);
}

TEST_F(CloudOperations, OfflineMovesAndDeletesAreLoggedOnlyWithTheCloudInUse) {
  makeFolders();
  auto a = m->folderWithName(QStringLiteral("A"));
  auto L = record(ZKNUserFolderTypeLibrary);
  auto held = addBook(1, L, ZKNBookStateLocal);
  auto uploaded = addBook(2, L, ZKNBookStateUploaded);
  Result r;
  m->cloudMoveBooks(items({held, uploaded, trunkRecord(bookID(60))}), a, true, false, r.completion());
  EXPECT_EQ(r.calls, 1);
  // Offline, an uploaded book stays where it is and is handed back. The trunk record is neither
  // handed back nor logged.
  EXPECT_EQ(numberSet(r.books), (std::set<int>{2}));
  EXPECT_EQ(held->folder(), a->userFolder());
  auto log = m->bookActionParameters();
  ASSERT_TRUE(log.has_value());
  EXPECT_EQ(log->value(QStringLiteral("bookIDs")).toList(), QVariantList{bookID(1)});
  // The log keeps parallel lists: entry 0 of folderIDs belongs to entry 0 of bookIDs, so book 1
  // went to trunk folder 17. Folder numbers are stored as strings.
  EXPECT_EQ(log->value(QStringLiteral("folderIDs")).toList(), QVariantList{QStringLiteral("17")});

  // Without the cloud nothing is logged.
  auto other = addBook(3, L, ZKNBookStateLocal);
  m->cloudDeleteBooks(items({other}), false, false, r.completion());
  EXPECT_EQ(m->bookWithBookID(bookID(3)), nullptr);
  // The one entry is still the move of book 1; deleting book 3 added none.
  EXPECT_EQ(m->bookActionParameters()->value(QStringLiteral("bookIDs")).toList().size(), 1);
  // With it: one deletion per deleted book, replacing the earlier move.
  m->cloudDeleteBooks(items({held, uploaded}), true, false, r.completion());
  EXPECT_EQ(numberSet(r.books), (std::set<int>{2}));
  log = m->bookActionParameters();
  EXPECT_EQ(log->value(QStringLiteral("bookIDs")).toList(), QVariantList{bookID(1)});
  EXPECT_EQ(log->value(QStringLiteral("actions")).toList(), QVariantList{QStringLiteral("2")});
  EXPECT_EQ(log->value(QStringLiteral("folderIDs")).toList(), QVariantList{QStringLiteral("")});
}

TEST_F(CloudOperations, OnlineDeleteFollowsTheTrunkRoom) {
  makeFolders();
  auto room = connectTrunkroom();
  ZKNBookManager::setCloudCacheComact(true);
  auto L = record(ZKNUserFolderTypeLibrary);
  auto held = addBook(1, L, ZKNBookStateLocal);
  auto trunk = trunkRecord(bookID(60));
  m->browseFolder(m->libraryFolder(), 0, false, false, nullptr);
  // The trunk record is put on the shelf by hand so that a refused deletion can be seen to leave
  // it there and an accepted one to take it off.
  m->libraryFolder()->addBooks({trunk});
  room->failWith = FakeTrunkroom::error();
  Result failed;
  m->cloudDeleteBooks(items({held, trunk}), true, true, failed.completion());
  ASSERT_TRUE(spinUntil([&] { return failed.calls == 1; }));
  EXPECT_EQ(numberSet(failed.books), (std::set<int>{1}));
  EXPECT_NE(m->bookWithBookID(bookID(1)), nullptr);
  EXPECT_TRUE(m->libraryFolder()->containsBook(trunk.get()));
  room->failWith = {};
  Result deleted;
  m->cloudDeleteBooks(items({held, trunk}), true, true, deleted.completion());
  ASSERT_TRUE(spinUntil([&] { return deleted.calls == 1; }));
  EXPECT_TRUE(deleted.books.empty());
  EXPECT_EQ(m->bookWithBookID(bookID(1)), nullptr);
  EXPECT_FALSE(m->libraryFolder()->containsBook(trunk.get()));
  // Book and trunk record travel in one request, in the order of the tiles.
  EXPECT_EQ(room->calls.back().ids, (QStringList{bookID(1), bookID(60)}));
}

// Pages of 500 and then 800 rows (the publish folder 300), all at once,
// after the count refresh has answered.
TEST_F(CloudOperations, CompactBrowsePagePlans) {
  struct Case {
    quint64 count;
    bool publish;
    std::vector<std::pair<qint64, qint64>> rows;
  };
  // The last page is cut to the count. 1300 is exactly 500 + 800 and needs two pages; 1301 adds a
  // third page holding row 1301 alone. For the publish folder 300 fits one page and 301 needs a
  // second.
  const Case cases[] = {{1300, false, {{1, 500}, {501, 1300}}},
                        {1301, false, {{1, 500}, {501, 1300}, {1301, 1301}}},
                        {500, false, {{1, 500}}},
                        {301, true, {{1, 300}, {301, 301}}},
                        {300, true, {{1, 300}}}};
  for (const auto& c : cases) {
    // The framework has already run SetUp once and runs TearDown once more after the loop, so both
    // have to bear being called twice in a row.
    SetUp();
    makeFolders();
    auto room = compactOnline(c.count);
    auto folder = c.publish ? m->publishFolder() : m->folderWithName(QStringLiteral("A"));
    // This browse sends its pages without a count refresh, so the plan is made from the number
    // stored on the folder.
    if (c.publish) folder->setNumberOfTrunkBooks(c.count);
    int begun = 0, ended = 0;
    Browse b;
    // Both callbacks have run by the time the call returns, even for folder A, whose pages are not
    // yet requested. The 2 is the sort order that every page request must carry.
    m->cloudBrowseFolder(folder, 2, false, true, true, [&] { ++begun; }, [&] { ++ended; }, b.completion());
    EXPECT_EQ(begun, 1);
    EXPECT_EQ(ended, 1);
    if (!c.publish) {
      EXPECT_TRUE(room->pages.empty());  // the count refresh comes first, and later
      waitForPages(*room);
      EXPECT_EQ(room->countRequests, 1);
    }
    EXPECT_EQ(rows(*room), c.rows) << c.count;
    for (size_t i = 0; i < room->pages.size(); ++i) {
      EXPECT_EQ(room->pages[i].sortOrder, 2);
      if (!c.publish) {
        EXPECT_EQ(room->pages[i].folder, 17);
        // The paging value is the full page size, not the rows left: the third page for 1301 says
        // 800 though it covers one row.
        EXPECT_EQ(room->pages[i].paging, i == 0 ? 500 : 800);
      }
    }
    // The publish folder completes once for every page that answers.
    if (c.publish) {
      for (size_t i = 0; i < room->pages.size(); ++i) room->answerPage(i, {});
      EXPECT_EQ(b.calls, int(c.rows.size()));
    }
    // The pages of folder A are still unanswered here, so the browse is ended before the fixture
    // goes.
    m->cloudEndBrowsingFolder(true);
    TearDown();
  }
}

TEST_F(CloudOperations, TheLastReplyEndsTheBrowse) {
  makeFolders();
  auto room = compactOnline(1301);
  auto a = m->folderWithName(QStringLiteral("A"));
  auto listed = addBook(1, a->userFolder(), ZKNBookStateLocal);
  auto unlisted = addBook(2, a->userFolder(), ZKNBookStateLocal);
  auto unlistedTrial = addBook(3, a->userFolder(), ZKNBookStateLocal, true);
  auto elsewhere = addBook(4, record(ZKNUserFolderTypeLibrary), ZKNBookStateLocal);
  auto bare = addBook(5, a->userFolder(), ZKNBookStateUploaded);
  bare->setBookNameKana(QString());
  Browse b;
  m->cloudBrowseFolder(a, 0, false, true, true, nullptr, nullptr, b.completion());
  // Books 1, 2, 3 and 5 are shown before any reply; book 4 lies in the library.
  EXPECT_EQ(a->numberOfBooks(), 4u);  // the library's books of the folder first
  waitForPages(*room);
  ASSERT_EQ(room->pages.size(), 3u);
  // Sorting stays refused until the last page has answered, and is allowed again at the end of the
  // test.
  EXPECT_FALSE(m->canCloudSortBrowseFolder(true, true));

  auto bareRecord = trunkRecord(bookID(5), "bare");
  bareRecord->bookNameKana_ = QStringLiteral("べあ");
  auto stranger = trunkRecord(bookID(60));
  // Replies may come in any order. The last page answers first, and its unknown record 60 is shown
  // at once, without waiting for the others.
  room->answerPage(2, {trunkRecord(bookID(1)), stranger});
  room->answerPage(0, {trunkRecord(bookID(4)), bareRecord}, FakeTrunkroom::error());  // failed: adds nothing
  EXPECT_EQ(b.calls, 0);
  EXPECT_TRUE(a->containsBook(stranger.get()));
  // Book 4 was listed only by the failed page, so it has not moved yet.
  EXPECT_EQ(elsewhere->folder(), record(ZKNUserFolderTypeLibrary));
  room->answerPage(1, {trunkRecord(bookID(4)), bareRecord});
  ASSERT_EQ(b.calls, 1);
  // The failed page counts as answered: three replies end the browse, and the completion carries
  // no error because of it.
  EXPECT_TRUE(b.error.isNull());
  // A library book the page lists moves into the folder; one no page listed leaves the shelf (not a trial).
  EXPECT_EQ(elsewhere->folder(), a->userFolder());
  EXPECT_TRUE(a->containsBook(elsewhere.get()));
  EXPECT_TRUE(a->containsBook(listed.get()));
  EXPECT_FALSE(a->containsBook(unlisted.get()));
  EXPECT_TRUE(a->containsBook(unlistedTrial.get()));
  // A reading missing from the library book is filled in from the trunk record.
  EXPECT_EQ(bare->bookNameKana(), QStringLiteral("べあ"));
  EXPECT_TRUE(m->canCloudSortBrowseFolder(true, true));
}

TEST_F(CloudOperations, ReadToTheEndCounterAndAnEmptyTrunkFolder) {
  makeFolders();
  m->setupFilterFoldersForEditing(false, true);
  // All books is trunk folder -1, so the fake has to hold its count under that number.
  auto room = compactOnline(3, -1);
  auto all = m->allBooksFolder();
  Browse b;
  m->cloudBrowseFolder(all, 0, false, true, true, nullptr, nullptr, b.completion());
  waitForPages(*room);
  ASSERT_EQ(room->pages.size(), 1u);
  EXPECT_EQ(room->pages[0].folder, -1);
  auto read = trunkRecord(bookID(61));
  read->readFinish_ = true;
  room->answerPage(0, {read, trunkRecord(bookID(62)), trunkRecord(bookID(63))});
  ASSERT_EQ(b.calls, 1);
  EXPECT_EQ(all->books().size(), 3u);
  // The counter comes from the page just read: one of its three records is marked as read.
  EXPECT_EQ(m->folderWithFilterFolderType(ZKNFilterFolderTypeReadToTheEnd)->numberOfTrunkBooks(), 1u);

  // A trunk folder of 0 books takes the local, non-trial books off the shelf.
  auto a = m->folderWithName(QStringLiteral("A"));
  auto held = addBook(1, a->userFolder(), ZKNBookStateLocal);
  auto trial = addBook(2, a->userFolder(), ZKNBookStateLocal, true);
  room->folders[17] = std::make_shared<FakeTrunkFolder>(17, QStringLiteral("A"), 0);
  m->cloudEndBrowsingFolder(false);
  Browse zero;
  m->cloudBrowseFolder(a, 0, false, true, true, nullptr, nullptr, zero.completion());
  // With a count of 0 there is no page to answer, so the browse has to complete by itself after
  // the refresh.
  ASSERT_TRUE(spinUntil([&] { return zero.calls == 1; }));
  EXPECT_TRUE(zero.error.isNull());
  EXPECT_FALSE(a->containsBook(held.get()));
  EXPECT_TRUE(a->containsBook(trial.get()));
}

TEST_F(CloudOperations, EndingABrowseSilencesItsPages) {
  makeFolders();
  auto room = compactOnline(600);
  auto a = m->folderWithName(QStringLiteral("A"));
  addBook(1, a->userFolder(), ZKNBookStateLocal);
  Browse b;
  m->cloudBrowseFolder(a, 0, false, true, true, nullptr, nullptr, b.completion());
  waitForPages(*room);
  // 600 books make two pages, rows 1 to 500 and 501 to 600, both still open when the browse ends.
  ASSERT_EQ(room->pages.size(), 2u);
  m->cloudEndBrowsingFolder(false);
  EXPECT_TRUE(room->cancelled.contains(room->pages[0].identifier));
  EXPECT_TRUE(a->books().empty());
  EXPECT_EQ(m->browsingFolder(), a);  // NO keeps the folder
  // Late replies to the ended browse: record 60 must not reach the shelf, and the completion stays
  // silent even after both pages have answered.
  room->answerPage(0, {trunkRecord(bookID(60))}, {}, true);
  room->answerPage(1, {}, {}, true);
  EXPECT_EQ(b.calls, 0);
  EXPECT_TRUE(a->books().empty());
  // Passing true also lets go of the browsed folder and its stack.
  m->cloudEndBrowsingFolder(true);
  EXPECT_EQ(m->browsingFolder(), nullptr);
  EXPECT_EQ(m->browsingStack(), nullptr);

  // A count refresh that fails ends the browse with its error.
  room->countError = FakeTrunkroom::error();
  Browse failed;
  m->cloudBrowseFolder(a, 0, false, true, true, nullptr, nullptr, failed.completion());
  ASSERT_TRUE(spinUntil([&] { return failed.calls == 1; }));
  EXPECT_EQ(failed.error.code(), 2);
  // The message that came with the failed count is passed on along with the error.
  EXPECT_EQ(failed.message, QStringLiteral("counted"));
}

TEST_F(CloudOperations, OfflineAndCacheOffBrowsesAndSorting) {
  makeFolders();
  auto a = m->folderWithName(QStringLiteral("A"));
  addBook(1, a->userFolder(), ZKNBookStateLocal);
  // The cache off: the library browse's own end completes, with no page asked.
  auto room = connectTrunkroom();
  Browse b;
  m->cloudBrowseFolder(a, 0, false, true, true, nullptr, nullptr, b.completion());
  ASSERT_TRUE(spinUntil([&] { return b.calls == 1; }));
  EXPECT_TRUE(room->pages.empty());
  m->cancelCurrentSync();

  // Offline with the cache on: the count notifications and the completion at once.
  ZKNBookManager::setCloudCacheComact(true);
  int folderNotes = 0, stackNotes = 0;
  // Both observers are bound to this folder, so changes in other folders are not counted.
  auto f = platform::NotificationCenter::defaultCenter().addObserverForName(
      ZKNBookFolderNumberOfBooksChangedNotification, a.get(), [&](const platform::Notification&) { ++folderNotes; });
  auto s = platform::NotificationCenter::defaultCenter().addObserverForName(
      ZKNBookStackNumberOfBooksChangedNotification, a.get(), [&](const platform::Notification&) { ++stackNotes; });
  Browse offline;
  m->cloudBrowseFolder(a, 0, false, true, false, nullptr, nullptr, offline.completion());
  // No spinning here: offline, the completion has run before the call returns.
  EXPECT_EQ(offline.calls, 1);
  EXPECT_EQ(stackNotes, 1);
  EXPECT_GE(folderNotes, 1);

  m->cloudSortBrowseFoler(2, false, true, true);
  EXPECT_EQ(a->sortOrder(), 2);
  m->browseFolder(m->publishFolder(), 0, false, false, nullptr);
  EXPECT_FALSE(m->canCloudSortBrowseFolder(false, false));
}

TEST_F(CloudOperations, RemovingTheTrunkCacheLeavesNoDeletedTile) {
  makeFolders();
  auto L = record(ZKNUserFolderTypeLibrary);
  auto held = addBook(1, L, ZKNBookStateLocal);
  auto uploaded = addBook(2, L, ZKNBookStateUploaded);
  m->addLinkJumpWithBook(uploaded, QStringLiteral("3"));
  m->save();
  drainEvents();
  m->browseFolder(m->libraryFolder(), 0, false, false, nullptr);
  spinUntil([&] { return !m->isBrowsingFolder(); });
  m->cancelCurrentSync();
  bool done = false;
  m->cloudRemoveTrunkCacheBackground([&] { done = true; });
  // The shelf is emptied at once, before the background removal is done. Otherwise it could still
  // show a tile whose record is being deleted.
  EXPECT_TRUE(m->libraryFolder()->books().empty());
  ASSERT_TRUE(spinUntil([&] { return done; }));
  EXPECT_EQ(m->bookWithBookID(bookID(2)), nullptr);
  EXPECT_NE(m->bookWithBookID(bookID(1)), nullptr);
  platform::FetchRequest jumps(ZKNBookLinkJump::EntityName);
  // The link jump goes with its book; it was the only one, so the count falls to 0.
  EXPECT_EQ(m->objectContext()->countForFetchRequest(jumps), 0);

  held->setThumbnailImage(QByteArray("cover"));
  m->save();
  // Reset first, or the next wait would succeed at once on the value left by the first removal.
  done = false;
  m->cloudRemoveThumbnailCacheBackground([&] { done = true; });
  ASSERT_TRUE(spinUntil([&] { return done; }));
  // Read through the same book object, so the background change has to reach the record already in
  // use.
  EXPECT_TRUE(held->thumbnailImage().isNull());
}
