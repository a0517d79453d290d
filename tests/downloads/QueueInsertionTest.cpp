/*
 * Covers the ways in which books enter the download queue: trunk records and library books through
 * prepareDownloadBooks, plain requests, and series books. For each it checks which books are
 * taken, their order, folder, state and download type, which one is marked to open when done, and
 * how often the change is announced. Queueing leaves a book waiting and starts no download. The
 * library is shared, so tests remove the books and folders they add.
 */
#include <gtest/gtest.h>

#include "library/ZKNBookFolder.h"
#include "library/ZKNBookUserFolder.h"
#include "library/ZKNSeriesBook.h"
#include "tests/downloads/DownloadManagerFixture.h"
#include "tests/downloads/TrunkRecord.h"

using namespace downloadtest;

namespace {

// A tile that is neither a trunk record nor a library book, for checking that the queue passes
// over kinds it does not know.
class Stranger : public ZKNShelfTile {
 public:
  ZKNShelfTileKind tileKind() const override { return ZKNShelfTileKind::Other; }
  bool isSelected() const override { return false; }
  void setSelected(bool) override {}
  QString bookID() const override { return {}; }
  QString bookName() const override { return {}; }
  QString bookNameKana() const override { return {}; }
  QString writerNameKana() const override { return {}; }
  double buyDateTimeValue() const override { return 0; }
  QVariant tileValueForKey(const QString&) const override { return {}; }
};

class QueueInsertionTest : public DownloadManagerTest {
 protected:
  std::shared_ptr<TrunkRecord> record(const QString& kana) {
    // Static, so the numbers go on from test to test and no two records share an ID. The first is
    // JPN-TST0000000501-00, above the fixed IDs used further down.
    static int n = 500;
    auto r = std::make_shared<TrunkRecord>();
    r->id = QStringLiteral("JPN-TST%1-00").arg(++n, 10, 10, QChar(u'0'));
    r->kana = kana;
    return r;
  }
  // Borrows a book from waiting(), then overwrites its state and clears its download type, so that
  // it no longer looks queued.
  std::shared_ptr<ZKNBook> libraryBook(quint16 state, const QString& kana = QStringLiteral("m")) {
    auto book = waiting(kana, small);
    book->setState(qint64(state));
    book->setDownloadType(QString());
    return book;
  }
  static std::vector<bool> opens(const ZKNDownloadManager::Books& books) {
    std::vector<bool> out;
    for (const auto& b : books) out.push_back(b->openAfterDownload().toBool());
    return out;
  }
};

TEST_F(QueueInsertionTest, OnlyTheFirstInSortOrderOpensAndOnlyWhenNoneWaitsToOpen) {
  struct Case {
    const char* name;
    bool open;
    // Adds a book that is already waiting and already marked to open.
    bool partialWaiting;
    std::vector<bool> expected;  // in sort order
  };
  const std::vector<Case> cases = {
      {"open", true, false, {true, false, false}},
      {"a partial book already waits", true, true, {false, false, false}},
      {"open NO", false, false, {false, false, false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::shared_ptr<ZKNBook> partial;
    if (c.partialWaiting) {
      partial = waiting("p", small);
      partial->setOpenAfterDownload(true);
    }
    // Created after the partial book, so what adding that book posts is not counted.
    NotificationLog log;
    const auto queued =
        downloads->prepareDownloadBooks({record("c"), record("a"), record("b")}, nullptr, c.open, false, false);
    ASSERT_EQ(queued.size(), 3u);
    QStringList kanas;
    for (const auto& b : queued) {
      kanas << b->bookNameKana();
      EXPECT_EQ(b->stateValue(), ZKNBookStateWaiting);
      EXPECT_EQ(b->downloadType(), "trunk");
    }
    // Given as c, a, b, the records come back sorted by kana. The open mark therefore goes to "a",
    // not to the first one passed in.
    EXPECT_EQ(kanas, (QStringList{"a", "b", "c"}));
    EXPECT_EQ(opens(queued), c.expected);
    // One post for the whole call, not one for each of the three records.
    EXPECT_EQ(log.count(ZKNDownloadManagerNumberOfDownloadBooksChangedNotification), 1);
    EXPECT_TRUE(idle());  // inserting starts nothing
    // Needed between cases: in the first one "a" is left waiting to open, which would keep the
    // next case from marking a book.
    manager->removeBooks(queued);
    if (partial) manager->removeBooks({partial});
  }
}

TEST_F(QueueInsertionTest, LibraryBooksQueueOnlyFromTheTrunkRoom) {
  auto held = libraryBook(ZKNBookStateLocal, QStringLiteral("a"));
  auto trunkOnly = libraryBook(ZKNBookStateUploaded, QStringLiteral("b"));
  NotificationLog log;
  const auto queued = downloads->prepareDownloadBooks({held, trunkOnly}, nullptr, true, false, false);
  // A local book already has its file, so it is left out and keeps its state and its empty
  // download type.
  EXPECT_EQ(queued, (ZKNDownloadManager::Books{trunkOnly}));
  EXPECT_EQ(held->stateValue(), ZKNBookStateLocal);
  EXPECT_TRUE(held->downloadType().isEmpty());
  EXPECT_EQ(trunkOnly->stateValue(), ZKNBookStateWaiting);
  EXPECT_EQ(trunkOnly->downloadType(), "trunk");
  // The first queued library book opens, though another came before it in order.
  EXPECT_TRUE(trunkOnly->openAfterDownload().toBool());
  // Once for the book, once for the call.
  EXPECT_EQ(log.count(ZKNDownloadManagerNumberOfDownloadBooksChangedNotification), 2);
}

TEST_F(QueueInsertionTest, OtherObjectsAloneQueueNothingAndPostNothing) {
  NotificationLog log;
  auto stranger = std::make_shared<Stranger>();
  // The null entry must be passed over as well. Nothing is queued, so there is nothing to announce
  // and nothing to save.
  EXPECT_TRUE(downloads->prepareDownloadBooks({stranger, nullptr}, nullptr, true, false, false).empty());
  EXPECT_TRUE(log.names.isEmpty());
  EXPECT_FALSE(manager->objectContext()->hasChanges());
}

TEST_F(QueueInsertionTest, ATrunkRecordGoesToTheFolderOfItsTrunkFolder) {
  auto mine = manager->insertUserFolderWithName(QStringLiteral("Trunk folder 77"), 0);
  ASSERT_TRUE(mine);
  mine->setTrunkFolderID(qint64(77));
  // Run after the trunk ID is set, so that the lookup by that ID finds the folder; the assertion
  // below makes sure of it.
  manager->setupUserFolders();
  ASSERT_TRUE(manager->folderWithTrunkFolderID(77));
  auto r = record("a");
  r->folder = 77;
  auto beyond = record("b");
  // 1 << 40 does not fit in 32 bits and would become 0 if cut to that size. The record must still
  // be queued, just not in this folder.
  beyond->folder = qint64(1) << 40;  // no folder has such a number
  const auto queued = downloads->prepareDownloadBooks({r, beyond}, nullptr, false, false, false);
  ASSERT_EQ(queued.size(), 2u);
  EXPECT_EQ(queued[0]->folder(), mine);
  EXPECT_NE(queued[1]->folder(), mine);
  // The books go before the folder that holds one of them.
  manager->removeBooks(queued);
  manager->removeUserFolder(mine);
}

// A trunk-only book counts when its downloadable value is present, whatever
// it says, and is left out without one.
TEST_F(QueueInsertionTest, TheDownloadableSubsetKeepsOrder) {
  // Local, so it is left out of the subset.
  auto held = libraryBook(ZKNBookStateLocal);
  auto marked = libraryBook(ZKNBookStateUploaded);
  marked->setDownloadable(true);
  auto no = libraryBook(ZKNBookStateUploaded);
  // Present but false, which is enough to be counted; the book named "absent" has no value set and
  // drops out.
  no->setDownloadable(false);
  auto absent = libraryBook(ZKNBookStateUploaded);
  auto trunk = record("t");
  const auto subset = ZKNDownloadManager::downloadableBooksInBooks({trunk, held, marked, absent, no, nullptr});
  // The null entry is dropped too, and the rest keep the order in which they were passed.
  EXPECT_EQ(subset, (ZKNDownloadManager::Tiles{trunk, marked, no}));
  EXPECT_TRUE(ZKNDownloadManager::downloadableBooksInBooks({}).empty());
}

}  // namespace

namespace {

TEST_F(QueueInsertionTest, RequestedBooksWaitAndMoveToTheirStorageFolderWhenItIsKnown) {
  auto mine = manager->insertUserFolderWithName(QStringLiteral("Trunk folder 78"), 0);
  mine->setTrunkFolderID(qint64(78));
  manager->setupUserFolders();
  auto held = libraryBook(ZKNBookStateLocal);
  auto trunkOnly = libraryBook(ZKNBookStateUploaded);
  const QString fresh = QStringLiteral("JPN-TST0000000301-00"), moved = QStringLiteral("JPN-TST0000000302-00");
  // One answer for each of the four IDs asked about below.
  trunk->room->storageFolders = {QStringLiteral("78"), QStringLiteral("78"), QStringLiteral("78"),
                                 QStringLiteral("78")};
  NotificationLog log;
  // Two books the library does not know and two it does. Unknown IDs get a new book with the name
  // and writer of the request; of the known ones, the local book is left alone.
  downloads->insertDownloadBookRequests({{fresh, QStringLiteral("Fresh"), QStringLiteral("Writer"), 0},
                                         {moved, QStringLiteral("Moved"), QString(), 0},
                                         {held->bookID(), {}, {}, 0},
                                         {trunkOnly->bookID(), {}, {}, 0}},
                                        nullptr, true);
  auto first = manager->bookWithBookID(fresh), second = manager->bookWithBookID(moved);
  ASSERT_TRUE(first && second);
  const auto library = manager->libraryFolder()->userFolder();
  // The storage folder is not known yet, so new books start in the library's own folder and move
  // when the answer comes.
  EXPECT_EQ(first->folder(), library);
  EXPECT_EQ(first->bookName(), "Fresh");
  EXPECT_EQ(first->writerName(), "Writer");
  EXPECT_EQ(first->downloadType(), "trunk");
  EXPECT_EQ(first->stateValue(), ZKNBookStateWaiting);
  EXPECT_TRUE(first->openAfterDownload().toBool());
  // Although open was asked for, one book of the call gets the mark.
  EXPECT_FALSE(second->openAfterDownload().toBool());
  EXPECT_EQ(held->stateValue(), ZKNBookStateLocal);
  EXPECT_EQ(trunkOnly->stateValue(), ZKNBookStateWaiting);
  // Three books were queued, yet the change is announced once.
  EXPECT_EQ(log.count(ZKNDownloadManagerNumberOfDownloadBooksChangedNotification), 1);
  // The user moves one before the answer comes: that one stays put.
  auto other = manager->insertUserFolderWithName(QStringLiteral("Elsewhere"), 0);
  // Done before the event loop runs again, so the move comes ahead of the storage answer. The
  // folder is then no longer the one the book was put in, and the answer must not override the
  // user's choice.
  second->setFolder(other);
  ASSERT_TRUE(spinUntil([&] { return first->folder() == mine; }));
  EXPECT_EQ(second->folder(), other);
  // A single call asks for all four IDs, in the order of the requests, and includes the book that
  // was not queued.
  EXPECT_TRUE(trunk->room->calls.contains(
      QStringLiteral("storage ") + QStringList{fresh, moved, held->bookID(), trunkOnly->bookID()}.join(u',')));
  // Books first, then the folders they were moved to.
  manager->removeBooks({first, second});
  manager->removeUserFolder(mine);
  manager->removeUserFolder(other);
}

}  // namespace

namespace {

TEST_F(QueueInsertionTest, SeriesBooksAreQueuedAsRequestsAndTheQueuedBooksAnswered) {
  auto trunkOnly = libraryBook(ZKNBookStateUploaded);
  auto held = libraryBook(ZKNBookStateLocal);
  const QString fresh = QStringLiteral("JPN-TST0000000311-00");
  auto series = [](const QString& id, const QString& name) {
    // Tab-separated fields: ID, name, author and download type.
    return ZKNSeriesBook::initWithString(id + QStringLiteral("\t") + name + QStringLiteral("\tAuthor\ttrunk"), nullptr);
  };
  // Takes the same three kinds of book as the test above: unknown, local, and held by the trunk
  // room alone.
  const auto queued = downloads->insertDownloadSeriesBooks(
      {series(fresh, QStringLiteral("Fresh")), series(held->bookID(), {}), series(trunkOnly->bookID(), {})},
      nullptr, false);
  auto first = manager->bookWithBookID(fresh);
  ASSERT_TRUE(first);
  // The held book stays out; the new one takes the series book's names.
  EXPECT_EQ(queued, (ZKNDownloadManager::Books{first, trunkOnly}));
  EXPECT_EQ(first->bookName(), "Fresh");
  EXPECT_EQ(first->writerName(), "Author");
  EXPECT_EQ(first->stateValue(), ZKNBookStateWaiting);
  // Open was not asked for, so even the first book stays unmarked.
  EXPECT_FALSE(first->openAfterDownload().toBool());
  // An empty list gives an empty answer, even with open asked for.
  EXPECT_TRUE(downloads->insertDownloadSeriesBooks({}, nullptr, true).empty());
  manager->removeBooks({first});
}

}  // namespace
