// The full synchronisation against the loopback account: the folder phase,
// the pages, the faults and the resumption through the import history.
#include "CloudCacheFixture.h"

#include <QFile>

#include "platform/core/PropertyList.h"
#include "tools/trunkserver/TrunkReplies.h"

using namespace cloudtest;
using platform::Error;

namespace {

trunkserver::Fault fault(trunkserver::Fault::Kind kind, long long status = 0, double stallSeconds = 0) {
  trunkserver::Fault f;
  f.kind = kind;
  f.status = status;
  f.message = "fault";
  f.stallSeconds = stallSeconds;
  return f;
}

TEST(CloudPagePlan, FirstPageOfHundredThenThousands) {
  struct Case {
    qint64 count;
    std::vector<ZKNCloudPage> pages;
  };
  const std::vector<Case> cases = {
      {0, {}},
      {-5, {}},
      {1, {{100, 1, 1}}},
      {100, {{100, 1, 100}}},
      {101, {{100, 1, 100}, {1000, 101, 101}}},
      {1100, {{100, 1, 100}, {1000, 101, 1100}}},
      {1101, {{100, 1, 100}, {1000, 101, 1100}, {1000, 1101, 1101}}},
      {2500, {{100, 1, 100}, {1000, 101, 1100}, {1000, 1101, 2100}, {1000, 2101, 2500}}},
  };
  for (const auto& c : cases) EXPECT_EQ(ZKNCloudPagePlan(c.count), c.pages) << c.count;
}

TEST(ImportHistoryFile, KeysRoundTripAndJunkReadsEmpty) {
  EXPECT_EQ(ZKNImportHistory::key(12, 1000, 101, 1100), QStringLiteral("12-1000-101-1100"));
  EXPECT_EQ(ZKNImportHistory::key(-3, 100, 1, 5), QStringLiteral("-3-100-1-5"));
  const QStringList entries{QStringLiteral("1-100-1-100"), QStringLiteral("1-100-1-100"), QStringLiteral("2-1000-101-900")};
  EXPECT_EQ(ZKNImportHistory::parse(ZKNImportHistory::serialize(entries)), entries);
  EXPECT_TRUE(ZKNImportHistory::parse("not a property list").isEmpty());
  EXPECT_TRUE(ZKNImportHistory::parse(platform::PropertyList::toData(QVariantMap{{"a", 1}},
                                                                     platform::PropertyList::Format::XML))
                  .isEmpty());
}

class FullSync : public CloudCacheTest {
 protected:
  void SetUp() override {
    CloudCacheTest::SetUp();
    folderA = account.addFolder("Novels");
    folderB = account.addFolder("Comics");
    account.addBooks(0, 30);
    account.addBooks(folderA, 150, 100);
    account.addBooks(folderB, 5, 400);
    account.addBooks(9999, 2, 500);
    install();
  }
  QStringList userFolderNames() const {
    QStringList out;
    for (const auto& f : library->userFolders()) out.push_back(f->name());
    return out;
  }
  long long folderA = 0, folderB = 0;
};

TEST_F(FullSync, FillsAnEmptyLibraryWithWhatTheServerHolds) {
  library->addBookDeleteActions({bookID(1)});
  ASSERT_TRUE(hasQueuedActions());
  const Run run = syncAll();
  ASSERT_TRUE(run.done);
  EXPECT_FALSE(run.error) << run.error.localizedDescription().toStdString();
  EXPECT_EQ(run.progressCalls, 1);
  expectEqualToServer();
  // 30, 150 (two pages), 5 and 2 books.
  EXPECT_EQ(pageCalls("get_booklist_paging_search.asp"), 5);
  auto novel = library->bookWithBookID(bookID(100));
  ASSERT_TRUE(novel);
  EXPECT_EQ(novel->stateValue(), ZKNBookStateUploaded);
  EXPECT_EQ(novel->bookName(), QString::fromStdString(trunkserver::sampleBook(100).bookName));
  EXPECT_EQ(novel->downloadType(), QStringLiteral("trunk"));
  ASSERT_TRUE(localFolder(folderA));
  EXPECT_EQ(localFolder(folderA)->name(), QStringLiteral("Novels"));
  EXPECT_EQ(localFolder(folderA)->userFolder()->typeValue(), ZKNUserFolderTypeUser);
  EXPECT_EQ(localFolder(0), library->libraryFolder());
  EXPECT_EQ(localFolder(9999), library->trashFolder());
  ASSERT_TRUE(library->publishFolder());
  EXPECT_EQ(library->publishFolder()->userFolder()->typeValue(), ZKNUserFolderTypePublish);
  EXPECT_FALSE(hasQueuedActions());
  EXPECT_FALSE(QFile::exists(ZKNImportHistory::path()));

  // A second run finds every book held and makes nothing twice.
  const Run again = syncAll();
  EXPECT_TRUE(again.done);
  EXPECT_FALSE(again.error);
  expectEqualToServer();
}

TEST_F(FullSync, BindsByTrunkNumberThenByNameAndClearsLeftovers) {
  // Bound earlier to the comics folder under an old name.
  auto renamed = library->createLocalFolderWithName(QStringLiteral("Old Comics"));
  renamed->userFolder()->setTrunkFolderID(qint64(folderB));
  // Same name as the novels folder, never bound.
  auto byName = library->createLocalFolderWithName(QStringLiteral("Novels"));
  // Bound to a folder the trunk room no longer has, holding a local book.
  auto gone = library->createLocalFolderWithName(QStringLiteral("Gone"));
  gone->userFolder()->setTrunkFolderID(qint64(77));
  auto local = ZKNBook::insertNewBook(library->objectContext());
  ASSERT_TRUE(local->setBookID(QStringLiteral("LOCAL000000000000001")));
  local->setState(qint64(ZKNBookStateLocal));
  local->setFolder(gone->userFolder());
  // The user's own folder and the special folder.
  auto own = library->createLocalFolderWithName(QStringLiteral("Mine"));
  auto special = library->insertUserFolderWithName(QStringLiteral("Special"), ZKNUserFolderTypePreinstall);
  library->setUserFolders([&] {
    auto folders = library->userFolders();
    folders.push_back(std::make_shared<ZKNBookFolder>(special));
    return folders;
  }());
  library->save();

  const Run run = syncAll();
  ASSERT_TRUE(run.done);
  EXPECT_FALSE(run.error);
  EXPECT_EQ(localFolder(folderB), renamed);
  EXPECT_EQ(renamed->name(), QStringLiteral("Comics"));
  EXPECT_EQ(localFolder(folderA), byName);
  EXPECT_TRUE(library->folderWithName(QStringLiteral("Gone")) == nullptr);
  EXPECT_EQ(local->folder(), library->libraryFolder()->userFolder());
  const QStringList names = userFolderNames();
  EXPECT_TRUE(names.contains(QStringLiteral("Mine")));
  EXPECT_FALSE(names.contains(QStringLiteral("Special")));
  EXPECT_EQ(special->displayOrder().toLongLong(), 9998);
  EXPECT_EQ(std::count(names.begin(), names.end(), QStringLiteral("Novels")), 1);
  (void)own;
}

TEST_F(FullSync, FolderListFaultsChangeNothing) {
  auto kept = library->createLocalFolderWithName(QStringLiteral("Kept"));
  kept->userFolder()->setTrunkFolderID(qint64(55));
  library->save();
  const QStringList before = userFolderNames();
  struct Case {
    const char* name;
    std::function<void()> script;
  };
  const std::vector<Case> cases = {
      {"html page", [&] { trusted.server.scriptFault("get_folderlist.asp", fault(trunkserver::Fault::HtmlPage)); }},
      {"no library folder", [&] {
         trusted.server.setPage("get_folderlist.asp", [](const trunkserver::LoggedRequest&) {
           return trunkserver::countListReply({trunkserver::folderLine(-1, "All", 1, 0),
                                               trunkserver::folderLine(9999, "Trash", 0, 9)});
         });
       }},
      {"empty list", [&] {
         trusted.server.setPage("get_folderlist.asp",
                                [](const trunkserver::LoggedRequest&) { return trunkserver::countListReply({}); });
       }},
  };
  for (const auto& c : cases) {
    c.script();
    const Run run = syncAll();
    ASSERT_TRUE(run.done) << c.name;
    EXPECT_TRUE(run.error) << c.name;
    EXPECT_EQ(run.progressCalls, 0) << c.name;
    EXPECT_EQ(userFolderNames(), before) << c.name;
    EXPECT_EQ(held().entries, 0) << c.name;
  }
  bool isStatus = false;
  EXPECT_EQ(ZKNTrunkErrorServerStatusValue(syncAll().error, &isStatus), 9999);
  EXPECT_TRUE(isStatus);
}

TEST_F(FullSync, PageFaultsEndTheRunAndASecondRunCompletesIt) {
  using trunkserver::Fault;
  struct Case {
    const char* name;
    Fault fault;
  };
  const std::vector<Case> cases = {
      {"stall", fault(Fault::Stall, 0, 30.0)},  // far past the time-out
      {"503", fault(Fault::HttpStatus, 503)},
      {"html page", fault(Fault::HtmlPage)},
      {"short body", fault(Fault::ShortBody)},
      {"server status", fault(Fault::ServerStatus, 1500)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    library->addBookDeleteActions({bookID(2)});
    trusted.server.scriptFault("get_booklist_paging_search.asp", c.fault);
    const Run failed = syncAll();
    ASSERT_TRUE(failed.done);
    EXPECT_TRUE(failed.error);
    EXPECT_TRUE(hasQueuedActions());
    const Held partial = held();
    EXPECT_EQ(partial.entries, qsizetype(partial.folders.size()));
    const auto server = serverBooks();
    for (const auto& [id, folder] : partial.folders) EXPECT_EQ(server.at(id), folder) << id.toStdString();
    EXPECT_LT(partial.folders.size(), server.size());
    ASSERT_TRUE(localFolder(folderA));

    const Run second = syncAll();
    ASSERT_TRUE(second.done);
    EXPECT_FALSE(second.error);
    expectEqualToServer();
    EXPECT_FALSE(hasQueuedActions());
    // Back to an empty library for the next fault.
    library->cloudRemoveAllCache();
    library = ZKNBookManager::sharedManager();
    ZKNImportHistory::flush();
  }
}

TEST_F(FullSync, ALostSessionRecoversAndAFailedRecoveryEndsTheRun) {
  // The session dies after the first page; the manager logs in again.
  account.failCall("get_booklist_paging_search.asp", 1, 1002);
  const Run recovered = syncAll();
  ASSERT_TRUE(recovered.done);
  EXPECT_FALSE(recovered.error) << recovered.error.localizedDescription().toStdString();
  expectEqualToServer();
  EXPECT_EQ(account.loginCount(), 2);

  library->cloudRemoveAllCache();
  library = ZKNBookManager::sharedManager();
  ZKNImportHistory::flush();
  install();
  account.failCall("get_booklist_paging_search.asp", 7, 1002);
  account.failNextLogin(1003);
  const Run lost = syncAll();
  ASSERT_TRUE(lost.done);
  EXPECT_TRUE(lost.error);
  const Held partial = held();
  EXPECT_EQ(partial.entries, qsizetype(partial.folders.size()));
}

TEST_F(FullSync, TheHistoryResumesAnInterruptedRun) {
  // The fourth page fails; three are imported and recorded.
  account.failCall("get_booklist_paging_search.asp", 3, 1500);
  const Run failed = syncAll();
  ASSERT_TRUE(failed.done);
  ASSERT_TRUE(failed.error);
  // Pages already answered finish their import.
  drainEvents();
  ZKNImportHistory::flush();
  const QStringList recorded = ZKNImportHistory::parse([] {
    QFile file(ZKNImportHistory::path());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }());
  // A page is recorded only once its books are held.
  EXPECT_FALSE(recorded.isEmpty());
  EXPECT_LE(recorded.size(), 4);
  qsizetype rows = 0;
  for (const QString& entry : recorded) {
    const QStringList parts = entry.split(u'-');
    ASSERT_EQ(parts.size(), 4);
    rows += parts[3].toLongLong() - parts[2].toLongLong() + 1;
  }
  EXPECT_GE(held().entries, rows);

  trusted.server.clearRequests();
  const Run resumed = syncAll();
  ASSERT_TRUE(resumed.done);
  EXPECT_FALSE(resumed.error);
  EXPECT_EQ(pageCalls("get_booklist_paging_search.asp"), 5 - int(recorded.size()));
  expectEqualToServer();
  EXPECT_FALSE(QFile::exists(ZKNImportHistory::path()));
}

TEST_F(FullSync, AFolderWhoseEveryPageIsRecordedEndsOnlyItself) {
  // Folder B's one page is recorded already; its books are not held.
  ZKNImportHistory history(ZKNImportHistory::path());
  history.record(ZKNImportHistory::key(qint32(folderB), 100, 1, 5));
  ZKNImportHistory::flush();
  const Run run = syncAll();
  ASSERT_TRUE(run.done);
  EXPECT_FALSE(run.error);
  EXPECT_EQ(pageCalls("get_booklist_paging_search.asp"), 4);
  const Held h = held();
  EXPECT_EQ(h.folders.size(), serverBooks().size() - 5);
  EXPECT_TRUE(h.folders.count(bookID(100 + 149)));
}

TEST_F(FullSync, CancelDeliversNoCompletionAndWithdrawsThePages) {
  bool completed = false;
  trusted.server.scriptFault("get_booklist_paging_search.asp", fault(trunkserver::Fault::Stall, 0, 2.0));
  library->cloudSyncAllBooks({}, [&](const Error&) { completed = true; });
  ASSERT_TRUE(spinUntil([&] { return pageCalls("get_booklist_paging_search.asp") > 0; }));
  library->cancelCloudSync();
  // Past the stall, so that a reply not dropped would have had its turn; the
  // check holds however late it comes.
  ASSERT_TRUE(spinPast(3000));
  EXPECT_FALSE(completed);
  // The stalled page is the library folder's.
  EXPECT_FALSE(library->bookWithBookID(bookID(0)));
}

TEST_F(FullSync, NoSessionCompletesWithoutARequest) {
  ZKNTrunkManager::setSharedManager(nullptr);
  ZKNBookCloudAllSyncImpl task;
  bool done = false;
  task.start([&](const Error& e) {
    EXPECT_FALSE(e);
    done = true;
  });
  EXPECT_TRUE(spinUntil([&] { return done; }));
  EXPECT_TRUE(trusted.server.requests().empty());
}

}  // namespace
