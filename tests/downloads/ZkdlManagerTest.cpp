/*
 * Follows store links and action URLs through the download manager. A link is decoded, its
 * descriptor is fetched from the local server, and the records become library books in the
 * download queue, or are opened if already held. Action URLs are checked against the trunk account
 * and answered with notifications, inserted books or a request to the trunk room. Link settings
 * and trunk manager are shared objects, so the fixture installs its own before each test, and
 * tests that change the settings must put them back before relying on them again.
 */
#include <gtest/gtest.h>

#include "downloads/ZKNZkdl.h"
#include "platform/core/Strings.h"
#include "tests/downloads/DownloadManagerFixture.h"
#include "tests/downloads/ZkdlTestSupport.h"

using namespace downloadtest;
using testsupport::LoopbackResource;

namespace {

// Agrees to partial downloads unless told otherwise, and keeps the books and errors it is handed
// in order of arrival.
struct LinkDelegate : ZKNDownloadManagerDelegate {
  bool acceptPartialDownloadForDownloadManager(ZKNDownloadManager&) override { return accept; }
  void downloadManagerOpenBook(ZKNDownloadManager&, const std::shared_ptr<ZKNBook>& book) override {
    opened.push_back(book);
  }
  void downloadManagerShowError(ZKNDownloadManager&, const platform::Error& error) override {
    errors.push_back(error);
  }
  bool accept = true;
  std::vector<std::shared_ptr<ZKNBook>> opened;
  std::vector<platform::Error> errors;
};

// The account is spelled in mixed case so that the email rules can tell an exact match from one
// that ignores case.
struct AccountTrunkManager : FakeTrunkManager {
  QString account() const override { return user; }
  QString user = QStringLiteral("Reader@Example.com");
};

class ZkdlManagerTest : public DownloadManagerTest {
 protected:
  void SetUp() override {
    DownloadManagerTest::SetUp();
    ZKNZkdlSettings::setShared(testZkdlSettings());
    ZKNTrunkManager::setSharedManager(accountTrunk);
    downloads->setDelegate(&delegate);
    // A book left under one of these IDs would be taken for one the library already holds, and the
    // link would not queue it.
    for (const QString& id : {kID1, kID2, kID3})
      if (auto book = manager->bookWithBookID(id)) manager->removeBooks({book});
  }
  void TearDown() override {
    DownloadManagerTest::TearDown();
    // Later tests must not find these keys, so the shared settings go back to empty ones.
    ZKNZkdlSettings::setShared({});
  }
  QString link(const QByteArray& address) const { return encodeZkdl(zkdlHeader("02"), address, testZkdlSettings()); }
  // Serves a descriptor at /d and hands its link over.
  void sendDescriptor(const QStringList& lines) {
    server.serve("/d", LoopbackResource::of(platform::encodeShiftJIS(lines.join("\r\n")).toStdString()));
    downloads->downloadZkdlLink(link(server.url("/d").toString().toLatin1()));
    // The downloader is listed as soon as the call returns and leaves the list once its reply is
    // handled, so an empty list means the descriptor has been processed. A failed ASSERT here
    // leaves only this helper; the calling test goes on.
    ASSERT_EQ(downloads->zkdlDownloaders().size(), 1u);
    ASSERT_TRUE(spinUntil([&] { return downloads->zkdlDownloaders().empty(); }));
  }
  QString bookURL(const QString& id) {
    const std::string path = "/books/" + id.toStdString() + ".zknx";
    // The delay of 200 ms keeps the first download busy while a test looks at the queue. The query
    // added below must not end up in the file name.
    server.serve(path, LoopbackResource::of(small).withDelay(200));
    return server.url(QString::fromStdString(path)).toString() + "?sig=1";
  }
  const QString kID1 = QStringLiteral("ZKDLTEST000000000001");
  const QString kID2 = QStringLiteral("ZKDLTEST000000000002");
  const QString kID3 = QStringLiteral("ZKDLTEST000000000003");
  LinkDelegate delegate;
  std::shared_ptr<AccountTrunkManager> accountTrunk = std::make_shared<AccountTrunkManager>();
};

TEST_F(ZkdlManagerTest, ADescriptorQueuesItsBooksAndStartsTheFirst) {
  NotificationLog log;
  int linkBooks = 0;
  auto token = platform::NotificationCenter::defaultCenter().addObserverForName(
      ZKNDownloadManagerZkdlDownloadBookNotification, nullptr, [&](const platform::Notification&) { ++linkBooks; });
  // "seventh" begins a third record that never completes, so two books are expected.
  sendDescriptor({"one", zkdlIDLine(kID1), bookURL(kID1), "two", zkdlIDLine(kID2), bookURL(kID2), "seventh"});
  EXPECT_EQ(server.log().front().path, "/d");
  auto one = manager->bookWithBookID(kID1), two = manager->bookWithBookID(kID2);
  ASSERT_TRUE(one && two);
  EXPECT_EQ(one->bookName(), QStringLiteral("one"));
  EXPECT_EQ(one->fileName(), kID1 + ".zknx");
  EXPECT_EQ(one->downloadType(), QStringLiteral("zkdl"));
  // Of the books in one descriptor only the first is marked to open after its download; otherwise
  // each finished book would open over the one being read.
  EXPECT_TRUE(one->openAfterDownload().toBool());
  EXPECT_FALSE(two->openAfterDownload().toBool());
  EXPECT_EQ(linkBooks, 2);
  EXPECT_EQ(log.count(ZKNDownloadManagerNumberOfDownloadBooksChangedNotification), 2);
  // The first download starts from the event loop, not inside the reply.
  ASSERT_TRUE(spinUntil([&] { return downloads->downloaderBook() != nullptr; }));
  EXPECT_EQ(downloads->downloaderBook(), one);
  // One book downloads at a time, and the second keeps its place in the queue.
  EXPECT_EQ(state(two), ZKNBookStateWaiting);
}

TEST_F(ZkdlManagerTest, AHeldBookOpensAndAnErrorRecordKeepsTheEarlierOnes) {
  auto held = manager->insertBook(kID1);
  // The local state marks the book as already downloaded, so the link has nothing to fetch for it.
  held->setState(qint64(ZKNBookStateLocal));
  sendDescriptor({"held", zkdlIDLine(kID1), bookURL(kID1), "two", zkdlIDLine(kID2), bookURL(kID2), "three",
                  "sold out", "XERR:3"});
  // The held book goes to the delegate at once instead of into the queue.
  ASSERT_EQ(delegate.opened.size(), 1u);
  EXPECT_EQ(delegate.opened[0], held);
  auto two = manager->bookWithBookID(kID2);
  ASSERT_TRUE(two);
  // Although this is the first book queued, it is not marked to open, because the held one was
  // already opened for the same link.
  EXPECT_FALSE(two->openAfterDownload().toBool());
  EXPECT_FALSE(manager->bookWithBookID(kID3));
}

TEST_F(ZkdlManagerTest, RefusedLinksAndDescriptorsChangeNothing) {
  // A descriptor on a host that is not the store's is never asked for.
  auto settings = testZkdlSettings();
  // The local server's host is not in this list, so the link is refused before a downloader
  // exists.
  settings.storeHosts = {QStringLiteral("store.example")};
  ZKNZkdlSettings::setShared(settings);
  downloads->downloadZkdlLink(link(server.url("/d").toString().toLatin1()));
  EXPECT_TRUE(downloads->zkdlDownloaders().empty());
  // With the host limit lifted again, the next refusals can only come from the link or the
  // descriptor itself.
  ZKNZkdlSettings::setShared(testZkdlSettings());
  downloads->downloadZkdlLink(QStringLiteral("zkdl://") + zkdlHeader("02"));
  EXPECT_TRUE(downloads->zkdlDownloaders().empty());
  // Bytes that are not Shift_JIS.
  server.serve("/d", LoopbackResource::of("\x81\x20\r\nx\r\ny"));
  // This address is accepted, as in sendDescriptor, so here the descriptor's bytes are what must
  // be refused.
  downloads->downloadZkdlLink(link(server.url("/d").toString().toLatin1()));
  ASSERT_TRUE(spinUntil([&] { return downloads->zkdlDownloaders().empty(); }));
  // Checked once at the end, this covers all three attempts.
  EXPECT_TRUE(manager->downloadableBooks().empty());
}

// Collects five kinds of notification in one list, so a test can check their order as well as
// their number. The observers write through this, so a log must stay where it was built; a copy or
// move would leave them pointing at the old object.
struct ActionLog {
  ActionLog() {
    auto& centre = platform::NotificationCenter::defaultCenter();
    for (const QString& name : {ZKNDownloadManagerNumberOfDownloadBooksChangedNotification,
                                ZKNDownloadManagerActionDownloadBookNotification,
                                ZKNDownloadManagerActionOpenTrunkFolderNotification,
                                ZKNDownloadManagerActionTrunkSyncNotification,
                                ZKNDownloadManagerActionReadBookNotification})
      tokens.push_back(centre.addObserverForName(name, nullptr, [this, name](const platform::Notification& n) {
        names << name;
        infos.push_back(n.userInfo);
      }));
  }
  QStringList names;
  std::vector<QVariantMap> infos;
  std::vector<platform::NotificationObserver> tokens;
};

TEST_F(ZkdlManagerTest, TrunkDownloadInsertsTheBooksTheLibraryLacks) {
  // The library already has the second book, so the action must pass over it and insert the first
  // and third only.
  manager->insertBook(kID2)->setState(qint64(ZKNBookStateLocal));
  trunk->room->urls.clear();
  ActionLog log;
  // The action carries its title as percent-escaped Shift_JIS, not as UTF-8.
  const QString title = platform::stringByAddingPercentEscapes(platform::encodeShiftJIS(QStringLiteral("\u672c")));
  // To arg() each %09 looks like a ninth placeholder. It survives because the four values fill the
  // four lowest markers; a fifth value would replace the tabs.
  downloads->handleAction(QUrl(QStringLiteral("action://trunk_download?email=reader@example.com&bookid=%1%09%2%09%3"
                                              "&title=%4%09x%09y&titleid=7%098&volume=2&open=yes&bb_date=2024-01-02")
                                   .arg(kID1, kID2, kID3, title)));
  // One queue change is posted for each inserted book, then a single action notification, which
  // carries the last book inserted.
  EXPECT_EQ(log.names, (QStringList{ZKNDownloadManagerNumberOfDownloadBooksChangedNotification,
                                    ZKNDownloadManagerNumberOfDownloadBooksChangedNotification,
                                    ZKNDownloadManagerActionDownloadBookNotification}));
  auto one = manager->bookWithBookID(kID1), three = manager->bookWithBookID(kID3);
  ASSERT_TRUE(one && three);
  EXPECT_EQ(log.infos.back().value(ZKNDownloadManagerBookKey).value<std::shared_ptr<ZKNBook>>(), three);
  // Titles and title IDs belong to the book IDs by position, counting the skipped book. The first
  // book gets the first title and 7, while 8 belongs to the second.
  EXPECT_EQ(one->bookName(), QStringLiteral("\u672c"));
  EXPECT_EQ(one->downloadType(), QStringLiteral("trunk"));
  EXPECT_EQ(one->titleID().toLongLong(), 7);
  EXPECT_EQ(one->volumeIndex().toLongLong(), 2);
  EXPECT_TRUE(one->openAfterDownload().toBool());
  EXPECT_FALSE(three->openAfterDownload().toBool());
  // Only two title IDs were given for three books, so the third has none.
  EXPECT_TRUE(three->titleID().isNull());
  EXPECT_EQ(three->buyDate(), QStringLiteral("2024-01-02"));
  // The inserted books are queued, and their download must not run on into the teardown.
  downloads->cancel();
}

TEST_F(ZkdlManagerTest, EmailRulesAndReaderStart) {
  struct Case {
    QString query;
    QString posted;  // empty: nothing
  };
  // Folder and download actions compare the email without regard to case, but sync wants the
  // account's exact spelling. A missing email counts as a mismatch, while reader_start needs none.
  // A download without book IDs posts nothing.
  const std::vector<Case> cases = {
      {"trunk_folder?email=READER@example.com&folderid=12", ZKNDownloadManagerActionOpenTrunkFolderNotification},
      {"trunk_folder?email=other@example.com&folderid=12", {}},
      {"trunk_folder?folderid=12", {}},
      {"trunk_sync?email=Reader@Example.com", ZKNDownloadManagerActionTrunkSyncNotification},
      {"trunk_sync?email=reader@example.com", {}},
      {"trunk_download?email=other@example.com&bookid=" + kID1, {}},
      {"trunk_download?email=reader@example.com", {}},
      {"unknown?email=reader@example.com", {}},
      {"reader_start?bookID=NON&page=3", ZKNDownloadManagerActionReadBookNotification},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query.toStdString());
    ActionLog log;
    downloads->handleAction(QUrl("action://" + c.query));
    EXPECT_EQ(log.names, c.posted.isEmpty() ? QStringList() : QStringList{c.posted});
    if (!log.infos.empty()) {
      // The NON row also posts its notification, but without a book.
      EXPECT_EQ(log.infos[0].contains(ZKNDownloadManagerBookKey), false);
      if (c.posted == ZKNDownloadManagerActionOpenTrunkFolderNotification) {
        EXPECT_EQ(log.infos[0].value(ZKNDownloadManagerFolderIDKey).toLongLong(), 12);
      }
    }
  }
  // The refused trunk_download above named this ID and must not have inserted it.
  EXPECT_FALSE(manager->bookWithBookID(kID1));
  auto book = manager->insertBook(kID1);
  ActionLog log;
  downloads->handleAction(QUrl("action://reader_start?bookID=" + kID1 + "&page=9"));
  ASSERT_EQ(log.infos.size(), 1u);
  EXPECT_EQ(log.infos[0].value(ZKNDownloadManagerBookKey).value<std::shared_ptr<ZKNBook>>(), book);
  // With a known book, reader_start also stores the requested page in the book's record.
  EXPECT_EQ(book->page(), QStringLiteral("9"));
}

}  // namespace

namespace {

TEST_F(ZkdlManagerTest, BookInformationForListedBooksAsksTheTrunkRoomAndShowsOnlyErrors) {
  const platform::Error failure(QStringLiteral("ZKNTrunkErrorDomain"), 1);
  // The parameters are filled in by hand, so the list is in its escaped form, as ZKNZkdlActionList
  // takes it. "bad" is not a valid ID and is left out of the request, which joins the other two
  // with a comma.
  ZKNZkdlAction action;
  action.parameters.insert(QStringLiteral("bookid"), kID1 + QStringLiteral("%09bad%09") + kID2);
  struct Case {
    const char* what;
    bool connected;
    platform::Error connectError, answerError;
    // Null where the connection fails, because the room is then never asked.
    const char* call;  // the request, or none
    size_t errors;
  } cases[] = {
      {"connected", true, {}, {}, "books info ZKDLTEST000000000001,ZKDLTEST000000000002", 0},
      {"connected, the answer fails", true, {}, failure, "books info ZKDLTEST000000000001,ZKDLTEST000000000002", 1},
      {"connected first", false, {}, {}, "books info ZKDLTEST000000000001,ZKDLTEST000000000002", 0},
      {"the connection fails", false, failure, {}, nullptr, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // All cases share one trunk manager and one delegate, so everything they recorded is cleared
    // before each action.
    accountTrunk->connected = c.connected;
    accountTrunk->connectError = c.connectError;
    accountTrunk->connects.clear();
    accountTrunk->room->calls.clear();
    accountTrunk->room->booksInfoError = c.answerError;
    accountTrunk->room->observers.clear();
    delegate.errors.clear();
    downloads->handleDownloadAction(action);
    zktest::drainEvents();
    // A connection is made only if there is none yet.
    EXPECT_EQ(accountTrunk->connects.size(), c.connected ? 0 : 1);
    EXPECT_EQ(accountTrunk->room->calls, c.call ? QStringList{QString::fromLatin1(c.call)} : QStringList());
    // A successful answer shows nothing; a failure, be it of the connection or of the answer,
    // reaches the delegate exactly once.
    ASSERT_EQ(delegate.errors.size(), c.errors);
    // A session it connected is held while asked and let go after.
    if (!c.connected && c.call) {
      EXPECT_EQ(accountTrunk->room->observedWhileAsked, 1u);
    }
    EXPECT_TRUE(accountTrunk->room->observers.empty());
  }
  // No valid ID: nothing is asked.
  accountTrunk->connected = true;
  // The manager is connected here, so an empty list can only be due to the rejected ID.
  accountTrunk->room->calls.clear();
  action.parameters.insert(QStringLiteral("bookid"), QStringLiteral("../x"));
  downloads->handleDownloadAction(action);
  zktest::drainEvents();
  EXPECT_TRUE(accountTrunk->room->calls.isEmpty());
}

}  // namespace
