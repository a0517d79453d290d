// The offline book-action log and the integration that hands it over.
#include <QDir>

#include "ManagerFixture.h"
#include "platform/core/PropertyList.h"

using namespace libtest;

namespace {

// 10:00:59.9: the log's dates cut the seconds, never round them.
class LateSecondEnvironment : public FixedClockEnvironment {
public:
  // The added 59.9 seconds put the clock a tenth before the next minute: cut, the log reads
  // 10:00:59, while rounding would give 10:01:00 and fail the date checks below.
  platform::TimeInterval now() const override { return kNow + 59.9; }
};

// Runs the manager `m` of ManagerTest under the late clock. Tests look at the log from two sides:
// file() shows what reached the disk, the manager's own methods show what it would report or send.
class BookActions : public ManagerTest {
protected:
  void SetUp() override {
    ManagerTest::SetUp();
    // Set after the base set-up, so that an environment installed there cannot displace the late
    // clock.
    ZKNLibraryEnvironment::setCurrent(std::make_shared<LateSecondEnvironment>());
  }
  void TearDown() override {
    // The log is removed through the manager, hence before the base class takes it down; `m` may
    // be null if set-up did not get far enough.
    if (m) m->removeBookActionFile();
    ManagerTest::TearDown();
  }
  // Goes past the manager to the disk. Contents that are no map come back as an empty map, so a
  // missing key and an unreadable file look alike here.
  QVariantMap file() const { return platform::PropertyList::readFile(m->bookActionFilePath()).toMap(); }

  struct Result {
    int calls = 0;
    QString message;
    platform::Error error;
  };
  // Turns the asynchronous call into a plain one by running the loop until the callback has come.
  // The callback writes into the local `r`, so the wait has to end before the return.
  Result integrate() {
    Result r;
    m->synchronizeIntegration([&](const QString& message, const platform::Error& e) {
      ++r.calls;
      r.message = message;
      r.error = e;
    });
    spinUntil([&] { return r.calls > 0; });
    return r;
  }
};

}  // namespace

// One entry is kept per book, and the later action wins: book 1 is moved and then deleted, which
// leaves only "2" with an empty folder, while book 2 keeps its move "1" to "-2".
TEST_F(BookActions, LogEntriesReplaceEachOtherPerBook) {
  EXPECT_TRUE(m->bookActionLastDate().isNull());
  EXPECT_TRUE(m->bookActionParameters()->isEmpty());
  m->addBookMoveActions({bookID(1), bookID(2)}, -2);
  m->addBookDeleteActions({bookID(1)});
  // An empty list is accepted and adds no entry, so folder 5 appears nowhere in the log.
  m->addBookMoveActions({}, 5);
  const QVariantMap log = file();
  EXPECT_EQ(log.value("lastDate"), QVariant(QStringLiteral("2026/12/15 10:00:59")));
  const QVariantMap actions = log.value("actions").toMap();
  ASSERT_EQ(actions.size(), 2);
  EXPECT_EQ(actions.value(bookID(1)).toMap(), (QVariantMap{{"folderID", ""}, {"action", "2"}}));
  EXPECT_EQ(actions.value(bookID(2)).toMap(), (QVariantMap{{"folderID", "-2"}, {"action", "1"}}));
  EXPECT_EQ(m->bookActionLastDate(), QStringLiteral("2026/12/15 10:00:59"));

  // Unequal lists are refused whole.
  EXPECT_FALSE(m->addBookActions({bookID(3), bookID(4)}, {QStringLiteral("0")}, {QStringLiteral("1"), QStringLiteral("1")}));
  // Two IDs and two actions met one folder. Book 3 had all its parts, yet it is not entered
  // either, so the count stays at 2.
  EXPECT_EQ(file().value("actions").toMap().size(), 2);

  // Clearing leaves only the date.
  m->removeUpdateBookActions();
  // The "actions" key is gone altogether, not left behind with an empty map.
  EXPECT_EQ(file().keys(), QStringList{"lastDate"});
  EXPECT_TRUE(m->bookActionParameters()->isEmpty());
  EXPECT_EQ(m->bookActionLastDate(), QStringLiteral("2026/12/15 10:00:59"));
}

TEST_F(BookActions, DamagedLogsReadAsEmptyOrLoseOnlyTheirBadEntries) {
  QFile f(m->bookActionFilePath());
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("not a property list");
  f.close();
  // The result is dereferenced at once: unreadable contents must give an empty map, not a null
  // pointer.
  EXPECT_TRUE(m->readBookActions()->isEmpty());
  // The next action starts a new log over the unreadable text, so the file holds just this one
  // entry.
  m->addBookDeleteActions({bookID(1)});
  EXPECT_EQ(file().value("actions").toMap().size(), 1);

  QVariantMap log = file();
  QVariantMap actions = log.value("actions").toMap();
  actions.insert(bookID(2), QVariantMap{{"action", "1"}});  // no folder field
  actions.insert(bookID(3), QStringLiteral("junk"));
  log.insert("actions", actions);
  ASSERT_TRUE(m->writeBookActions(log));
  // The parameters are parallel lists, one position per book. An entry without all its fields
  // would shift them against each other, so books 2 and 3 drop out and book 1 stays with its "2".
  const auto parameters = m->bookActionParameters();
  EXPECT_EQ(parameters->value("bookIDs").toList(), QVariantList{bookID(1)});
  EXPECT_EQ(parameters->value("actions").toList(), QVariantList{QStringLiteral("2")});
}

TEST_F(BookActions, AnUnwrittenLogIsKeptAndWrittenWithTheNextChange) {
  // A directory where the file belongs makes every write fail.
  ASSERT_TRUE(QDir().mkpath(m->bookActionFilePath()));
  m->addBookDeleteActions({bookID(1)});
  // The file could not be written, so this entry can only come from what the manager holds in
  // memory.
  EXPECT_EQ(m->bookActionParameters()->value("bookIDs").toList(), QVariantList{bookID(1)});
  // An empty path would make QDir mean the working directory, and the next line would delete that
  // recursively.
  ASSERT_FALSE(m->bookActionFilePath().isEmpty());
  ASSERT_TRUE(QDir(m->bookActionFilePath()).removeRecursively());
  m->addBookMoveActions({bookID(2)}, 17);
  // Both entries reach the disk together: the kept deletion of book 1 and the new move of book 2.
  // The map sorts its keys, so their order says nothing about time.
  EXPECT_EQ(file().value("actions").toMap().keys(), (QStringList{bookID(1), bookID(2)}));
}

TEST_F(BookActions, IntegrationSendsTheLogOrTheHeldBooks) {
  makeFolders();
  auto room = connectTrunkroom();
  // Nothing logged, nothing held: nothing is sent.
  Result none = integrate();
  // The callback comes even when there is nothing to send, once and with neither message nor
  // error; a caller may wait for it in every case.
  EXPECT_EQ(none.calls, 1);
  EXPECT_TRUE(none.message.isNull());
  EXPECT_TRUE(none.error.isNull());
  EXPECT_TRUE(room->integrations.empty());

  // Held trunk books in folders with a trunk number report themselves with code 0.
  auto a = m->folderWithName(QStringLiteral("A"));
  for (int n : {1, 2}) addBook(n, n == 1 ? a->userFolder() : record(ZKNUserFolderTypeLibrary), ZKNBookStateLocal)
                           ->setDownloadType(QStringLiteral("trunk"));
  // Made like book 1 except for the last argument, and left out of the report expected below.
  addBook(3, a->userFolder(), ZKNBookStateLocal, true)->setDownloadType(QStringLiteral("trunk"));
  Result held = integrate();
  ASSERT_EQ(room->integrations.size(), 1u);
  const auto& sent = room->integrations[0];
  // Pairing IDs with folders in a map checks that the lists match by position without fixing the
  // order in which books are reported.
  std::map<QString, QString> folders;
  for (qsizetype i = 0; i < sent.ids.size(); ++i) folders[sent.ids[i]] = sent.folders[i];
  EXPECT_EQ(folders, (std::map<QString, QString>{{bookID(1), "17"}, {bookID(2), "0"}}));
  EXPECT_EQ(sent.actions, (QStringList{"0", "0"}));
  EXPECT_EQ(sent.date, QStringLiteral("2026/12/15 10:00:59"));
  EXPECT_EQ(held.message, QStringLiteral("synced"));

  // A failure keeps the log.
  m->addBookDeleteActions({bookID(9)});
  room->integrationError = FakeTrunkroom::error();
  EXPECT_EQ(integrate().error.code(), 2);
  // Books 1 and 2 are still held, but once the log has an entry it alone is sent.
  EXPECT_EQ(room->integrations.back().ids, QStringList{bookID(9)});
  EXPECT_EQ(room->integrations.back().actions, QStringList{"2"});
  EXPECT_EQ(m->bookActionParameters()->value("bookIDs").toList().size(), 1);
}

TEST_F(BookActions, AcceptedIntegrationAppliesTheAnswerInBothCacheModes) {
  for (bool compact : {false, true}) {
    // Each mode starts from a newly set-up library, since the first pass removes book 1 and
    // empties the log.
    SetUp();
    makeFolders();
    auto room = connectTrunkroom();
    ZKNBookManager::setCloudCacheComact(compact);
    auto L = record(ZKNUserFolderTypeLibrary);
    auto given = addBook(1, L, ZKNBookStateLocal);
    given->setFlagReadEnd(true);
    addBook(2, L, ZKNBookStateLocal);
    // The shelf has to be filled before the integration, or the checks of the folder's tiles at
    // the end would have nothing to lose or replace.
    m->browseFolder(m->libraryFolder(), 0, false, false, nullptr);
    spinUntil([&] { return !m->isBrowsingFolder(); });
    m->cancelCurrentSync();
    m->addBookDeleteActions({bookID(5)});
    room->integrationAnswer = {bookID(1), bookID(77)};  // 77 is not in the library
    std::vector<std::shared_ptr<ZKNTrunkBook>> records;
    auto token = platform::NotificationCenter::defaultCenter().addObserverForName(
        ZKNBookManagerDidRemoveLocalBookInSyncronizeNotification, m.get(), [&](const platform::Notification& n) {
          // The record travels in the notification itself; collecting it allows a comparison by
          // identity with the tile on the shelf.
          records.push_back(n.userInfo.value(ZKNTrunkBookKey).value<std::shared_ptr<ZKNTrunkBook>>());
        });
    const Result r = integrate();
    EXPECT_TRUE(r.error.isNull()) << compact;
    // Success clears the entries and keeps the date, whereas the failed integration above left its
    // entry in place.
    EXPECT_EQ(file().keys(), QStringList{"lastDate"}) << compact;
    EXPECT_EQ(m->bookWithBookID(bookID(1)), nullptr) << compact;
    EXPECT_NE(m->bookWithBookID(bookID(2)), nullptr) << compact;
    if (compact) {
      ASSERT_EQ(records.size(), 1u);
      EXPECT_EQ(records[0]->bookID(), bookID(1));
      EXPECT_TRUE(records[0]->isReadFinish());
      EXPECT_EQ(records[0]->language(), QStringLiteral("XX"));
      // The record takes the book's place on the shelf.
      EXPECT_EQ(m->libraryFolder()->trunkBookWithBookID(bookID(1)), records[0]);
    } else {
      EXPECT_TRUE(records.empty());
      // Without the compact cache no record takes over: the tile simply leaves the shelf. `given`
      // still holds the book, so its address stays valid for the lookup.
      EXPECT_FALSE(m->libraryFolder()->containsBook(given.get()));
    }
    TearDown();
  }
}
