/*
 * Drives a download manager through start, cancel and hand-over, and checks book states, posted
 * notifications and the calls recorded by a fake trunk room. The fixture's waiting() queues books
 * whose files come from a loopback server; books of type trunk also pass through the fake's
 * preparation and commit. A server delay set before start() keeps a download running long enough
 * to be observed or cancelled. The fake answers on later turns of the event loop, so tests spin it
 * until a condition holds and drain it before claiming that nothing happened.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "library/ZKNCondition.h"
#include "tests/downloads/DownloadManagerFixture.h"
#include "tools/zknprewriter/ZknPreWriter.h"
#include "zknqxlib/facades/ZKNZknpreFile.h"
#include "zknqxlib/facades/ZKNZknpreFontSizeID.h"

using namespace downloadtest;
using testsupport::LoopbackResource;

namespace {

// Each sort order must pick one of three queued books, and cancel() must requeue it without a
// notification. The keys run in opposite directions: a has the first name but the last writer and
// the latest purchase, c the reverse. An order that expects c therefore can't be sorting by
// ascending name.
TEST_F(DownloadManagerTest, TheSortOrderChoosesTheBookAndCancelPutsItBack) {
  auto a = waiting("a", small), b = waiting("b", small), c = waiting("c", small);
  // Writer readings and buy times run against the name readings.
  a->setWriterNameKana(QStringLiteral("z")), b->setWriterNameKana(QStringLiteral("y")),
      c->setWriterNameKana(QStringLiteral("x"));
  a->setBuyDateTime(3.0), b->setBuyDateTime(2.0), c->setBuyDateTime(1.0);
  // Keeps the chosen download unfinished through the second start() and the cancel().
  server.setDelayMs(300);
  const std::vector<std::pair<qint64, std::shared_ptr<ZKNBook>>> cases = {
      {0, a}, {1, c}, {2, c}, {3, a}, {4, c}, {5, a}, {6, a}, {7, a}, {-1, a}};
  for (const auto& [order, expected] : cases) {
    SCOPED_TRACE(order);
    downloads->setBookSortOrder(order);
    downloads->start(false);
    ASSERT_TRUE(downloads->bookDownloader());
    EXPECT_EQ(downloads->downloaderBook(), expected);
    EXPECT_EQ(state(expected), ZKNBookStateDownloading);
    // Busy: a second start changes nothing.
    const auto running = downloads->bookDownloader();
    downloads->start(false);
    EXPECT_EQ(downloads->bookDownloader(), running);
    NotificationLog log;
    downloads->cancel();
    EXPECT_TRUE(idle());
    for (const auto& book : {a, b, c}) EXPECT_EQ(state(book), ZKNBookStateWaiting);
    EXPECT_TRUE(log.names.isEmpty());
  }
}

TEST_F(DownloadManagerTest, BooksRunOneAtATimeAndAnnounceAfterTheLibraryUpdate) {
  // Created in reverse, so the expected run order a, b cannot come from the order of creation.
  auto b = waiting("b", small), a = waiting("a", small);
  NotificationLog log;
  std::vector<std::shared_ptr<ZKNBook>> order;
  // The checks run inside the notification because a check after the wait would only see the end
  // state of both books.
  log.onPost = [&](const QString& name, const platform::Notification& n) {
    if (name != ZKNZknxFileDownloaderFinishedNotification) return;
    auto book = static_cast<const ZKNZknxFileDownloader*>(n.object)->book();
    // The library has read the file and nothing else downloads.
    EXPECT_EQ(book->stateValue(), ZKNBookStateLocal);
    EXPECT_GT(book->downloadedTime().toDouble(), 0.0);
    EXPECT_TRUE(idle());
    order.push_back(book);
  };
  downloads->start(false);
  ASSERT_TRUE(spinUntil([&] { return state(a) == ZKNBookStateLocal && state(b) == ZKNBookStateLocal; }));
  EXPECT_EQ(order, (std::vector{a, b}));
  EXPECT_TRUE(waitIdle());
  EXPECT_EQ(server.maxConcurrent(), 1);
}

TEST_F(DownloadManagerTest, AFailureStopsTheQueueAndLeavesTheBookWaiting) {
  // a sorts first and its file is absent, so b is the book that a queue running on after the
  // failure would start.
  auto a = missing("a");
  auto b = waiting("b", small);
  NotificationLog log;
  downloads->start(false);
  ASSERT_TRUE(waitIdle());
  // Gives a wrongly started download of b the chance to show itself before the states are checked.
  drainEvents();
  EXPECT_EQ(state(a), ZKNBookStateWaiting);
  EXPECT_EQ(state(b), ZKNBookStateWaiting);
  ASSERT_EQ(log.count(ZKNZknxFileDownloaderFailedNotification), 1);
  const auto info = log.infos.at(size_t(log.names.indexOf(ZKNZknxFileDownloaderFailedNotification)));
  EXPECT_TRUE(info.contains(ZKNDownloadErrorKey));
  EXPECT_EQ(log.count(ZKNZknxFileDownloaderFinishedNotification), 0);

  // Once the file is there, the next start runs both.
  server.serve(QUrl(a->bookURL()).path().toStdString(), LoopbackResource::of(small));
  downloads->start(false);
  EXPECT_TRUE(spinUntil([&] { return state(a) == ZKNBookStateLocal && state(b) == ZKNBookStateLocal; }));
}

// A name ending in .zknpre must give a ZKNZknpreFileDownloader; .zknx or no name must not. The ID
// matters for trunk books: a photo book's first recorded call has to be its own preparation, with
// no "prepare book" before it.
TEST_F(DownloadManagerTest, TheFileNameAndTheIDChooseTheDownloader) {
  struct Case {
    QString fileName;
    QString type;
    QString id;  // empty: as served
    bool zknpre;
    QString firstTrunkCall;
  };
  const QString photo = QStringLiteral("JPN-PHB-000000000072");
  const std::vector<Case> cases = {
      {QStringLiteral("book.zknpre"), QStringLiteral("zkdl"), {}, true, {}},
      {QString(), QStringLiteral("zkdl"), {}, false, {}},
      {QStringLiteral("book.zknx"), QStringLiteral("zkdl"), {}, false, {}},
      // Photo books skip the preparation: the file downloader asks by ID.
      {QStringLiteral("book.zknx"), QStringLiteral("trunk"), photo, false, "prepare photo book " + photo},
  };
  server.setDelayMs(300);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fileName.toStdString() + " " + c.type.toStdString());
    // The cases share one trunk room; clearing its calls makes entry 0 belong to this case.
    trunk->room->calls.clear();
    auto book = waiting("a", small, c.type);
    if (!c.id.isEmpty()) {
      ASSERT_TRUE(book->setBookID(c.id));
    }
    book->setFileName(c.fileName);
    // Turns the empty string into a null value, so the case covers a book without a file name.
    if (c.fileName.isEmpty()) book->setValue(QVariant(), QStringLiteral("fileName"));
    downloads->start(false);
    EXPECT_TRUE(spinUntil([&] { return downloads->bookDownloader() != nullptr; }));
    const bool zknpre = std::dynamic_pointer_cast<ZKNZknpreFileDownloader>(downloads->bookDownloader()) != nullptr;
    EXPECT_EQ(zknpre, c.zknpre);
    if (!c.firstTrunkCall.isEmpty()) {
      EXPECT_TRUE(spinUntil([&] { return !trunk->room->calls.isEmpty(); }));
      EXPECT_EQ(trunk->room->calls.value(0), c.firstTrunkCall);
    }
    downloads->cancel();
    manager->removeBooks({book});
  }
}

TEST_F(DownloadManagerTest, MissingInformationComesFromTheTrunkRoomThroughTheNameCheck) {
  struct Case {
    QString field5;
    QString fileName;  // afterwards
  };
  // The second name climbs out of its directory with "..", so the name check must drop it while
  // the other fields are still taken over.
  const std::vector<Case> cases = {{QStringLiteral("served.zknx"), QStringLiteral("served.zknx")},
                                   {QStringLiteral("../evil.zknx"), QString()}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field5.toStdString());
    // Ten tab-separated fields, counted from 0: 5 is the file name, 7 the volume title, 8 the
    // volume index and 9 the title ID. So "Vol", "3" and "42" turn up in `seen` as title ID 42,
    // index 3 and title Vol.
    trunk->room->bookInfo = QStringList{"0", "1", "2", "3", "4", c.field5, "6", "Vol", "3", "42"}.join(u'\t');
    auto book = waiting("a", small);
    // Without a file name and a title ID the book lacks information, and the manager has to ask
    // for it with getBookInfo().
    book->setValue(QVariant(), QStringLiteral("fileName"));
    book->setTitleID(qint64(0));
    // As the download starts: the file's own data replace them later.
    QStringList seen;
    auto token = platform::NotificationCenter::defaultCenter().addObserverForName(
        ZKNZknxFileDownloaderStartedNotification, nullptr, [&](const platform::Notification&) {
          seen = {book->titleID().toString(), book->volumeIndex().toString(), book->volumeTitle(), book->fileName()};
        });
    downloads->start(false);
    ASSERT_TRUE(spinUntil([&] { return state(book) == ZKNBookStateLocal; }));
    EXPECT_TRUE(trunk->room->calls.contains("info " + book->bookID()));
    EXPECT_EQ(seen, (QStringList{"42", "3", "Vol", c.fileName}));
    ASSERT_TRUE(waitIdle());
    manager->removeBooks({book});
  }
}

TEST_F(DownloadManagerTest, ATrunkConnectionFailureRemovesNoBook) {
  // With this false, connectedTrunkroom() returns null, so the manager has to connect first, and
  // that attempt ends with connectError.
  trunk->connected = false;
  trunk->connectError = ZKNTrunkServerStatusError(QStringLiteral("login.asp"), 1005, QStringLiteral("down"));
  ASSERT_TRUE(ZKNTrunkErrorIsServerFault(trunk->connectError));
  auto a = waiting("a", small, QStringLiteral("trunk"));
  auto b = waiting("b", small, QStringLiteral("trunk"));
  NotificationLog log;
  downloads->start(true);
  // Two books are queued but one failure is expected: the queue must not go on to b after the
  // connection failed.
  ASSERT_TRUE(spinUntil([&] { return log.count(ZKNBookDownloadDidFailNotification) == 1; }));
  EXPECT_EQ(trunk->connects, (QStringList{"connect 1 1"}));
  EXPECT_EQ(state(a), ZKNBookStateWaiting);
  EXPECT_EQ(state(b), ZKNBookStateWaiting);
  EXPECT_TRUE(manager->containsBookWithBookID(b->bookID()));
  const QVariantMap& info = log.infos.front();
  EXPECT_EQ(info.value(ZKNDownloadBookIDKey).toString(), a->bookID());
  const auto error = info.value(ZKNDownloadErrorKey).value<platform::Error>();
  EXPECT_EQ(error.code(), ZKNTrunkErrorServerStatus);
  EXPECT_TRUE(idle());
}

// In the first round the preparation would succeed, so the parameter error can only come from the
// missing registration. In the second the device is registered, and status 1010 from the
// preparation must reach the notification as a server status error.
TEST_F(DownloadManagerTest, AnUnregisteredDeviceOrAFailedPreparationLeavesTheBookWaiting) {
  for (bool registered : {false, true}) {
    SCOPED_TRACE(registered);
    trunk->room->registered = registered;
    trunk->room->bookPrepareError =
        registered ? ZKNTrunkServerStatusError(QStringLiteral("download_book.asp"), 1010, QStringLiteral("no"))
                   : platform::Error();
    auto book = waiting("a", small, QStringLiteral("trunk"));
    NotificationLog log;
    downloads->start(false);
    ASSERT_TRUE(spinUntil([&] { return log.count(ZKNBookDownloadDidFailNotification) == 1; }));
    EXPECT_EQ(state(book), ZKNBookStateWaiting);
    const auto error = log.infos.front().value(ZKNDownloadErrorKey).value<platform::Error>();
    EXPECT_EQ(error.code(), registered ? ZKNTrunkErrorServerStatus : ZKNTrunkErrorParameter);
    EXPECT_FALSE(trunk->room->containsTrunkroomObserver(downloads.get()));
    EXPECT_TRUE(idle());
    manager->removeBooks({book});
  }
}

// The merge works field by field. The page goes from 3 to the cloud's 12; the bookmark stays 7
// although the cloud says 1, because its modified flag is set; the font size stays 4, as the cloud
// condition was given none.
TEST_F(DownloadManagerTest, PreparationTakesTheCloudStateButKeepsUnsentLocalChanges) {
  auto cloud = ZKNCondition::create();
  cloud->setPage(QStringLiteral("12"));
  cloud->setBookmarkIndex(QStringLiteral("1"));
  trunk->room->downloadCondition = cloud->document();
  trunk->room->downloadDate = QStringLiteral("2026-12-30 10:00:00");
  auto book = waiting("a", small, QStringLiteral("trunk"));
  book->setPage(QStringLiteral("3"));
  book->setBookmarkIndex(QStringLiteral("7"));
  book->setFontSize(QStringLiteral("4"));
  book->setModifiedFlagWithNumber(2);  // the bookmark awaits the next sync
  const auto flags = book->modifiedFlags();

  downloads->start(false);
  ASSERT_TRUE(spinUntil([&] { return state(book) == ZKNBookStateLocal; }));
  EXPECT_EQ(book->procID(), "proc-" + book->bookID());
  EXPECT_EQ(book->page(), "12");
  EXPECT_EQ(book->bookmarkIndex(), "7");
  EXPECT_EQ(book->fontSize(), "4");
  EXPECT_EQ(book->modifiedFlags(), flags);
  EXPECT_EQ(book->conditionUpdatedDate(), trunk->room->downloadDate);
  // The whole list is compared, so order counts and no call may be repeated. The first answer
  // supplies the process ID that the other two calls carry.
  EXPECT_EQ(trunk->room->calls,
            (QStringList{"prepare book " + book->bookID(), "prepare zknx " + book->procID(),
                         QStringLiteral("commit %1 %2").arg(book->procID(), book->bookID())}));
  // The session is let go once the queue is empty.
  ASSERT_TRUE(waitIdle());
  EXPECT_FALSE(trunk->room->containsTrunkroomObserver(downloads.get()));
}

TEST_F(DownloadManagerTest, CancelDropsThePendingRequestsAndAStartAfterwardsFetchesAgain) {
  trunk->room->holdBookPreparation = true;
  auto book = waiting("a", small, QStringLiteral("trunk"));
  NotificationLog log;
  downloads->start(false);
  ASSERT_TRUE(spinUntil([&] { return bool(trunk->room->held); }));
  EXPECT_EQ(state(book), ZKNBookStateDownloading);
  downloads->cancel();
  EXPECT_EQ(state(book), ZKNBookStateWaiting);
  // Cancel has to name the pages of all these phases, not just download_book.asp, the one pending
  // here.
  for (const char* page : {"download_zknx.asp", "download_book.asp", "photobook/download_zknx.asp",
                           "download_zknpre.asp"})
    EXPECT_TRUE(trunk->cancelled.contains(QString::fromLatin1(page))) << page;
  // A late answer starts nothing.
  trunk->room->held();
  drainEvents();
  EXPECT_TRUE(idle());
  EXPECT_EQ(state(book), ZKNBookStateWaiting);
  EXPECT_TRUE(log.names.isEmpty());

  trunk->room->holdBookPreparation = false;
  downloads->start(false);
  EXPECT_TRUE(spinUntil([&] { return state(book) == ZKNBookStateLocal; }));
}

// Once a downloader exists, the preparation has already handed out a process ID, so cancel() must
// also send a rollback for it.
TEST_F(DownloadManagerTest, CancellingARunningTrunkDownloadRollsItBack) {
  auto book = waiting("a", small, QStringLiteral("trunk"));
  server.setDelayMs(2000);  // still running when cancelled, even on a loaded machine
  downloads->start(false);
  ASSERT_TRUE(spinUntil([&] { return downloads->bookDownloader() != nullptr; }));
  // Copied because the rollback is checked after cancel(), when the book need not hold the ID any
  // longer.
  const QString proc = book->procID();
  ASSERT_FALSE(proc.isEmpty());
  downloads->cancel();
  EXPECT_EQ(state(book), ZKNBookStateWaiting);
  EXPECT_TRUE(idle());
  EXPECT_TRUE(spinUntil([&] { return trunk->room->calls.contains("rollback " + proc); }));
  EXPECT_TRUE(spinUntil([&] { return !trunk->room->containsTrunkroomObserver(downloads.get()); }));
}

TEST_F(DownloadManagerTest, AReaderHandOverLeavesTheManagerIdleAndTheBookQueued) {
  auto book = waiting("a", toString(qxBook(6, 0)));
  book->setOpenAfterDownload(true);
  server.setDelayMs(150);
  std::shared_ptr<ZKNZknxFileDownloader> running;
  // Asks for page 0 as soon as the header is valid, so a page downloader is at work at the
  // hand-over. The pointer comparison ignores notifications from other downloaders.
  auto token = platform::NotificationCenter::defaultCenter().addObserverForName(
      ZKNZknxFileDownloaderHeaderValidatedNotification, nullptr, [&](const platform::Notification& n) {
        running = std::dynamic_pointer_cast<ZKNZknxFileDownloader>(downloads->bookDownloader());
        if (running.get() == n.object) running->requestPage(0);
      });
  downloads->start(false);
  ASSERT_TRUE(spinUntil([&] { return running && !running->pageDownloaders().empty(); }));
  NotificationLog log;
  // Moves the running downloader to the silent list. The manager is idle at once, and the book
  // waits again because its full download is still to be done.
  downloads->silentZknxFileDownloader(running);
  EXPECT_TRUE(idle());
  EXPECT_EQ(log.count(ZKNDownloadManagerNumberOfDownloadBooksChangedNotification), 1);
  EXPECT_EQ(state(book), ZKNBookStateWaiting);
  EXPECT_FALSE(downloads->silentDownloaders().empty());
  // Gives up the test's own reference, so that it cannot be what keeps the downloader alive while
  // the silent list empties.
  running.reset();
  // The silent pages end quietly.
  EXPECT_TRUE(spinUntil([&] { return downloads->silentDownloaders().empty(); }));
  EXPECT_EQ(log.count(ZKNZknxFileDownloaderFailedNotification), 0);
  EXPECT_EQ(log.count(ZKNZknxFileDownloaderFinishedNotification), 0);
  EXPECT_TRUE(idle());
}

TEST_F(DownloadManagerTest, AfterAQuitRestoreAndStartResumeTheBooks) {
  auto a = waiting("a", small), b = waiting("b", small);
  b->setState(qint64(ZKNBookStateDownloading));
  b->setOpenAfterDownload(true);
  manager->save();
  bool found = false;
  manager->restoreDownloadingBooks(&found);
  EXPECT_TRUE(found);
  EXPECT_FALSE(b->openAfterDownload().toBool());
  downloads->start(true);
  EXPECT_TRUE(spinUntil([&] { return state(a) == ZKNBookStateLocal && state(b) == ZKNBookStateLocal; }));
}

TEST_F(DownloadManagerTest, AFailedCommitIsSentAgainAtTheNextStart) {
  auto& defaults = platform::UserDefaults::standardUserDefaults();
  const QVariantMap commit{{QStringLiteral("bookID"), QStringLiteral("JPN-TST0000000001-0")},
                           {QStringLiteral("procID"), QStringLiteral("P9")}};
  // A commit left over from an earlier run. No book is queued, so the one call that start() causes
  // is the resend.
  defaults.setObject(QVariantList{commit}, ZKNPendingCommitsDefaultsKey);
  trunk->room->commitError = platform::Error(ZKNTrunkErrorDomain, ZKNTrunkErrorServerStatus);
  downloads->start(false);
  ASSERT_TRUE(spinUntil([&] { return trunk->room->calls.size() == 1; }));
  // The fake records the call before it posts the answer, so the loop must turn for the error to
  // arrive. The entry has to survive that error.
  drainEvents();
  EXPECT_EQ(defaults.arrayForKey(ZKNPendingCommitsDefaultsKey).size(), 1);
  trunk->room->commitError = platform::Error();
  downloads->start(false);
  ASSERT_TRUE(spinUntil([&] { return defaults.arrayForKey(ZKNPendingCommitsDefaultsKey).isEmpty(); }));
  EXPECT_EQ(trunk->room->calls, (QStringList{"commit P9 JPN-TST0000000001-0", "commit P9 JPN-TST0000000001-0"}));
}

// Adds an opened zknpre container, freshly written to a temporary directory, to the download
// fixture. The order in SetUp() matters: the base fixture first, then the library, then the sample
// files, and only then the container that reads them.
class ZknpreManagerTest : public DownloadManagerTest {
 protected:
  void SetUp() override {
    DownloadManagerTest::SetUp();
    ZKNZknpreFile::libraryInitialize();
    ASSERT_TRUE(samples.isValid());
    ASSERT_TRUE(zknprewriter::WriteSampleSet(samples.path().toStdString(), {3, 2, 4}));
    ASSERT_TRUE(container->openInstanceWithPath(samples.filePath(QStringLiteral("book.zknpre"))));
  }
  // Members are destroyed in reverse order, so the fixture's container reference goes before the
  // directory is deleted.
  QTemporaryDir samples;
  std::shared_ptr<ZKNZknpreFile> container = std::make_shared<ZKNZknpreFile>();
};

// A zknpre download that has its book and container but fetches nothing.
class StandingZknpreDownloader : public ZKNZknpreFileDownloader {
 public:
  // The overrides below supply the book and the container, so a test can install this object and
  // report a failure in its name without any transfer.
  StandingZknpreDownloader(std::shared_ptr<ZKNBook> b, std::shared_ptr<ZKNZknpreFile> f)
      : book_(std::move(b)), file_(std::move(f)) {}
  std::shared_ptr<ZKNBook> book() const override { return book_; }
  std::shared_ptr<ZKNZknpreFile> zknpreFile() const override { return file_; }

 private:
  std::shared_ptr<ZKNBook> book_;
  std::shared_ptr<ZKNZknpreFile> file_;
};

// A failed font size download can end in two ways. With a page file for the size at index 1 on
// disk, the book becomes local and switches from size 0 to that one; with none, it goes back to
// waiting.
TEST_F(ZknpreManagerTest, AFailureWithAHeldFontSizeKeepsTheBookReadableInIt) {
  const auto sizes = container->getFontSizes();
  ASSERT_TRUE(sizes && sizes->size() >= 2);
  for (bool held : {true, false}) {
    SCOPED_TRACE(held);
    auto book = waiting("a", small);
    book->setFileName(QStringLiteral("book.zknpre"));
    book->setState(qint64(ZKNBookStateDownloading));
    book->setFontSize(sizes->at(0)->stringValue());
    if (held) {
      // Another size's page file is on disk.
      bool exists = false;
      const QString path = manager->bookPathWithBook(*book, *container, sizes->at(1).get(), &exists);
      ASSERT_FALSE(path.isEmpty());
      QDir().mkpath(QFileInfo(path).path());
      // Closed when this block ends, so the file is complete on disk before the failure is
      // reported.
      QFile f(path);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write("pages");
    }
    auto standing = std::make_shared<StandingZknpreDownloader>(book, container);
    downloads->setBookDownloader(standing);
    NotificationLog log;
    downloads->downloaderDidFail(standing.get(), ZKNDownloadNotReachableError());
    EXPECT_EQ(state(book), held ? ZKNBookStateLocal : ZKNBookStateWaiting);
    if (held) {
      EXPECT_EQ(book->fontSize(), sizes->at(1)->stringValue());
    }
    // Exactly two notifications, the state change first, so a listener to the failure already
    // finds the book's new state.
    EXPECT_EQ(log.names, (QStringList{ZKNBookStateChangedNotification, ZKNZknpreFileDownloaderFailedNotification}));
    EXPECT_TRUE(idle());
    manager->removeBooks({book});
  }
}

TEST_F(ZknpreManagerTest, AFontSizeDownloadReplacesTheRunningOneAndLeavesItsBookQueued) {
  auto running = waiting("a", small);
  auto other = waiting("b", small);
  other->setState(qint64(ZKNBookStateLocal));
  // Keeps the first download running until the font size download pushes it out.
  server.setDelayMs(500);
  downloads->start(false);
  ASSERT_EQ(downloads->downloaderBook(), running);
  downloads->startFontSizeDownloader(other, container);
  EXPECT_EQ(state(running), ZKNBookStateWaiting);
  auto replaced = std::dynamic_pointer_cast<ZKNZknpreFileDownloader>(downloads->bookDownloader());
  ASSERT_TRUE(replaced);
  EXPECT_EQ(replaced->book(), other);
  EXPECT_EQ(replaced->zknpreFile(), container);
  EXPECT_EQ(manager->downloadableBooks().size(), 1u);
}

}  // namespace
