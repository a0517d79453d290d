/*
 * Runs the application delegate against fake trunk, sync, download and shelf services and checks
 * how startup checks, zkdl links and alerts affect each other. The fake sync holds its completion,
 * so a test can stop inside a running check with launchToSync and end it with finishCheck. What
 * happened is read back from the download manager's list of links, the alerts shown to the fake
 * user and a running event log. The later tests add a book to the shared library and play a server
 * that reports a current book. Shared settings, reachability and books outlive a test, so tests
 * that change them put them back.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "app/ZKApplicationDelegate.h"
#include "app/ZKPortalLoginWindowController.h"
#include "app/support/ShellFixture.h"
#include "downloads/ZkdlTestSupport.h"
#include "foundation/ZKNUtilityAdditions.h"
#include "imagereader/support/ReaderFixtures.h"
#include "library/ZKNBook.h"
#include "library/ZKNBookManager.h"

namespace {

using namespace apptest;

// Goes through the same lookup as the application's localized strings, so expected alerts are not
// tied to one language.
QString text(const char* key) { return ZKLocalizedString(QString::fromLatin1(key)); }

struct Checks : ShellFixture {
  QTemporaryDir dir;

  void SetUp() override {
    ShellFixture::SetUp();
    noticesSeen();
  }
  QString zkdl(const QString& name, const QByteArray& content) { return writeFile(dir, name, content); }
  // The launch with the trunk service answering "no problem"; the check then
  // waits for the automatic sync.
  void launchToSync() {
    // The status has to be set before the launch, because the launch itself asks the trunk
    // service. Afterwards exactly one sync is held open and the checking flag is still set.
    trunk->status = 0;
    launch();
    ASSERT_EQ(sync->syncCompletions.size(), 1u);
    ASSERT_TRUE(delegate->statuses().checkingTrunkStatus);
  }
  void finishCheck() {
    // Releases the held sync completion, then drains the loop so that the work it queued has run
    // before the test looks at results.
    sync->finishSync();
    drainLoop();
  }
};

TEST_F(Checks, FilesOpenedDuringTheLaunchWaitForTheFirstCheckAndLinksGoAtOnce) {
  const QString a = zkdl("a.zkdl", "store.test/a");
  const QString b = zkdl("B.ZKDL", "store.test/b");
  const QString book = zkdl("book.zknx", "store.test/not-a-link");
  // 0x81 0xFF is neither valid UTF-8 nor a Shift JIS pair, so no text can be read from this file.
  // The length is passed explicitly.
  const QString broken = zkdl("broken.zkdl", QByteArray("\x81\xFF", 2));
  delegate->openFiles({a, book, b, broken});
  delegate->openURL(QUrl(QStringLiteral("zkdl://store.test/link")));
  EXPECT_EQ(downloads->links, QStringList{QStringLiteral("zkdl://store.test/link")}) << "a link is not queued";
  // Queueing goes by the file name alone: the undecodable file is held like the others and drops
  // out only when the queue is turned into links.
  EXPECT_EQ(delegate->openingFilePaths(), (QStringList{a, b, broken})) << "only zkdl files, any case";

  launchToSync();
  const QString c = zkdl("c.zkdl", "store.test/c");
  // The launch is over but the sync is still held, so this file joins the end of the same queue
  // and its link comes out after a and b.
  delegate->openFiles({c});
  EXPECT_EQ(downloads->links.size(), 1) << "still waiting while the check runs";
  finishCheck();
  EXPECT_EQ(downloads->links, (QStringList{QStringLiteral("zkdl://store.test/link"), QStringLiteral("zkdl://store.test/a"),
                                           QStringLiteral("zkdl://store.test/b"), QStringLiteral("zkdl://store.test/c")}))
      << "the broken file gives no link";
  EXPECT_TRUE(delegate->openingFilePaths().isEmpty());
  EXPECT_FALSE(delegate->statuses().checkingTrunkStatus);
  EXPECT_TRUE(shelf->started);

  delegate->openFiles({zkdl("d.zkdl", "store.test/d")});
  EXPECT_EQ(downloads->links.last(), QStringLiteral("zkdl://store.test/d")) << "after the check: at once";
  delegate->openURL(QUrl(QStringLiteral("other://store.test/x")));
  // Five links are the direct one plus a, b, c and d. The URL with a foreign scheme adds none.
  EXPECT_EQ(downloads->links.size(), 5);
}

TEST_F(Checks, LinksOfRealLengthReachTheDownloadManagerFromTheCommandLineAndFromFiles) {
  // A descriptor address of a few hundred characters: the body is hex of
  // twice that, far over what a URL's host may hold.
  const QByteArray address = "https://store.test/zkdl/descriptor?token=" + QByteArray(300, 'k') + "&v=2";
  // The address has 41 + 300 + 4 = 345 bytes, so its hex takes 690 characters, and the scheme and
  // header bring the link past 700.
  const QString link = downloadtest::encodeZkdl(downloadtest::zkdlHeader(QStringLiteral("01")), address,
                                                downloadtest::testZkdlSettings());
  ASSERT_GT(link.size(), 700);
  // Sets the premise of the test: a strict QUrl rejects this link, so it reaches the download
  // manager only if it travels as plain text.
  ASSERT_FALSE(QUrl(link, QUrl::StrictMode).isValid());
  launchToSync();
  finishCheck();
  const QString file = zkdl("long.zkdl", "\xEF\xBB\xBF" + link.mid(7).toLatin1() + "\r\n");
  QString upper = link;
  upper.replace(0, 4, QStringLiteral("ZKDL"));
  // The file stands between the two links here, yet its link is expected last. The capital scheme
  // must come out in small letters, since all three entries are compared with the same string.
  platform::Application::shared().handleArguments({link, file, upper}, dir.path());
  EXPECT_EQ(downloads->links, (QStringList{link, link, link}))
      << "both arguments (the second with its scheme in capitals), then the file's text";
}

TEST_F(Checks, TwoActivationsStartOneTrunkStatusCheck) {
  launchToSync();
  delegate->applicationDidBecomeActive();
  delegate->applicationDidBecomeActive();
  drainLoop();
  // The launch asks once and each activation asks again, which makes three. Only one sync runs,
  // because the first check has not ended when the later answers arrive.
  EXPECT_EQ(count("trunk.serviceInformation"), 3);
  EXPECT_EQ(count("sync.autoSyncRun"), 1);
  finishCheck();
  // Without finishCheck above, this activation would be swallowed by the running check like the
  // two before it.
  delegate->applicationDidBecomeActive();
  drainLoop();
  EXPECT_EQ(count("sync.autoSyncRun"), 2) << "a new check once the first has ended";
}

// Each row must give exactly one alert, start the shelf all the same and never reach the sync.
// Status 2001 shows the fixed text although the server sent "Closed", while status 5 shows the
// server's own words.
TEST_F(Checks, TrunkServiceProblemsShowTheirAlertAndBrowseLocally) {
  struct Case {
    const char* name;
    bool reachable;
    qint64 status;
    const char* message;
    QString alert;
  };
  const Case cases[] = {
      {"no network", false, 0, "", text("Not reachable")},
      {"failed request", true, 9999, "", text("Trunk server forbidden")},
      {"forbidden with a message", true, 2001, "Closed", text("Trunk server forbidden")},
      {"server's own message", true, 5, "Down for maintenance", QStringLiteral("Down for maintenance")},
  };
  launch();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The alert list and the started flag are cleared for each row, or a result from the launch or
    // the previous row would satisfy the checks below.
    user.shown.clear();
    shelf->started = false;
    ZKNReachability::sharedReachability().setReachable(c.reachable);
    trunk->status = c.status;
    trunk->message = QString::fromLatin1(c.message);
    delegate->trunkServiceInformation();
    drainLoop();
    EXPECT_EQ(user.shown, QStringList{c.alert});
    EXPECT_TRUE(shelf->started);
    // The log is not cleared between rows, so zero here also covers the launch and the earlier
    // rows.
    EXPECT_EQ(count("sync.autoSyncRun"), 0);
  }
  // Reachability is one shared object. Left unreachable, it would change the outcome of later
  // tests in the same process.
  ZKNReachability::sharedReachability().setReachable(true);
}

TEST_F(Checks, TheUnregisteredConnectionAlertShowsOncePerLogin) {
  // The Cloud page that the first launch opens would keep the alert away.
  platform::UserDefaults::standardUserDefaults().setBool(false, "visibleCloudSettingsWhenLaunching");
  launch();
  user.shown.clear();
  // Each script entry is the button pressed and whether the alert's box is ticked. Two entries
  // match the two alerts expected.
  user.script = {{1001, false}, {1001, false}};  // "Later": "Settings" would open the Cloud page
  auto post = [](const QString& name) { platform::NotificationCenter::defaultCenter().postNotificationName(name); };
  post(ZKNTrunkManagerUnregisterAccountConnectionNotification);
  // Posted twice before the loop runs: the second notice must not bring a second alert.
  post(ZKNTrunkManagerUnregisterAccountConnectionNotification);
  drainLoop();
  EXPECT_EQ(user.shown, QStringList{text("Connect 1003 Error Message")});
  // The end of a login arms the alert again, so the next notice raises the count from one to two.
  post(ZKSettingsWindowControllerDidEndLoginParametersNotification);
  post(ZKNTrunkManagerUnregisterAccountConnectionNotification);
  drainLoop();
  EXPECT_EQ(user.shown.size(), 2);
}

TEST_F(Checks, TheUnregisteredConnectionAlertsSettingsOpensTheCloudPageUnlessItIsShown) {
  platform::UserDefaults::standardUserDefaults().setBool(false, "visibleCloudSettingsWhenLaunching");
  launch();
  auto post = [] {
    platform::NotificationCenter::defaultCenter().postNotificationName(
        ZKNTrunkManagerUnregisterAccountConnectionNotification);
  };
  user.shown.clear();
  user.script = {{1001, false}};  // "Later"
  post();
  drainLoop();
  EXPECT_EQ(user.shown.size(), 1);
  // "Later" must not even create the settings window controller, which the "Settings" answer below
  // does.
  EXPECT_EQ(delegate->settingsWindowController(), nullptr);
  // Arms the alert again. Without this the next notice would stay silent, having already been told
  // once.
  platform::NotificationCenter::defaultCenter().postNotificationName(
      ZKSettingsWindowControllerDidEndLoginParametersNotification);
  user.script = {{1000, false}};  // "Settings"
  post();
  drainLoop();
  ASSERT_EQ(user.shown.size(), 2);
  ASSERT_NE(delegate->settingsWindowController(), nullptr);
  EXPECT_TRUE(delegate->settingsWindowController()->shownCloudSettings());
  EXPECT_TRUE(delegate->settingsWindowController()->window()->isVisible());
  // While the Cloud page is shown, no alert, and the next login still gets one.
  platform::NotificationCenter::defaultCenter().postNotificationName(
      ZKSettingsWindowControllerDidEndLoginParametersNotification);
  post();
  drainLoop();
  EXPECT_EQ(user.shown.size(), 2);
  delegate->settingsWindowController()->close();
}

// A callback link is posted only when it comes through the second scheme, is encoded and decodes
// to an action address. The table breaks one of these conditions at a time, and the last step
// sends the same action through the first scheme.
TEST_F(Checks, TheLoginCallbackReachesTheSheetDecodedAndOnlyAsAnAction) {
  // The settings are shared by the whole process, so they are kept here and put back at the end.
  const ZKNZkdlSettings saved = ZKNZkdlSettings::shared();
  const ZKNZkdlSettings settings = downloadtest::testZkdlSettings();
  ZKNZkdlSettings::setShared(settings);
  std::vector<QVariant> posted;
  auto observer = platform::NotificationCenter::defaultCenter().addObserverForName(
      ZKPortalLoginWindowDidCallbackNotification, nullptr,
      [&](const platform::Notification& n) { posted.push_back(n.userInfo.value(ZKPortalLoginCallbackURLKey)); });
  const QString header = downloadtest::zkdlHeader(QStringLiteral("02"));
  // The capital in the host and the repeated zkntoken make any rewriting of the address visible,
  // since the result is compared character by character.
  const QByteArray action = "action://external_Ya?zkntoken=first&zkntoken=second";
  const QString second = downloadtest::encodeZkdl(header, action, settings, settings.secondSchemePrefix);
  struct Case {
    const char* what;
    QString link;
    bool posts;
  } cases[] = {
      {"the second scheme", second, true},
      {"its scheme in capitals", QStringLiteral("ORG.EXAMPLE.ZKDL://") + second.mid(19), true},
      {"a web address", downloadtest::encodeZkdl(header, "https://store.test/x", settings, settings.secondSchemePrefix),
       false},
      {"not encoded", QStringLiteral("org.example.zkdl://") + QString::fromLatin1(action), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    posted.clear();
    delegate->openLink(c.link);
    // The loop is not drained first, so the notification has to be posted before openLink returns.
    ASSERT_EQ(posted.size(), c.posts ? 1u : 0u);
    // As it was written: the sheet reads the host's case.
    if (c.posts) {
      EXPECT_EQ(posted[0].toString(), QString::fromLatin1(action));
    }
  }
  // The same link through the first scheme is a download link.
  posted.clear();
  delegate->openLink(downloadtest::encodeZkdl(header, action, settings));
  EXPECT_TRUE(posted.empty());
  ZKNZkdlSettings::setShared(saved);
}

// Puts one book with a known reading date into the shared library, so that tests can compare it
// with what the server reports.
struct CurrentBook : Checks {
  std::shared_ptr<ZKNBook> book;
  void SetUp() override {
    Checks::SetUp();
    book = readertest::makeReaderBook(QStringLiteral("CURRENTBOOK000000001"));
    ASSERT_TRUE(book);
    // The local date that tests measure against: the same date offers nothing, a later one offers
    // to read.
    book->setConditionUpdatedDate(QStringLiteral("2026/03/01 10:00:00"));
    ZKNBookManager::sharedManager()->save();
  }
  void TearDown() override {
    // Readers are closed before the book under them is deleted, and the base fixture goes last.
    // The test for book covers a SetUp that stopped early, as TearDown still runs then.
    documents.closeAllBookDocuments();
    if (book) {
      ZKNBookManager::sharedManager()->objectContext()->deleteObject(book->managedObject());
      ZKNBookManager::sharedManager()->save();
    }
    Checks::TearDown();
  }
  // Runs one complete check with the server reporting this book. The first call in a test makes
  // the check by launching, later calls by activating the application. It always ends the check,
  // otherwise the next call would find one still running.
  void check(const QString& bookID, const QString& moddate, const QString& name = {}) {
    sync->current = {};
    sync->current.bookID = bookID;
    sync->current.bookName = name;
    sync->current.moddate = moddate;
    sync->current.trunkFolderID = 0;
    if (delegate->statuses().hasFinishedLaunching) {
      delegate->applicationDidBecomeActive();
      drainLoop();
    } else {
      launchToSync();
    }
    finishCheck();
  }
};

TEST_F(CurrentBook, ALocalBookOffersToReadOnlyWhenTheServerIsNewer) {
  sync->dialog = true;
  sync->holdConditions = true;
  // Leaves an alert open until the test presses a button, so the state behind an open alert can be
  // examined.
  user.answer = false;
  check(book->bookID(), QStringLiteral("2026/03/01 10:00:00"));
  EXPECT_TRUE(user.shown.isEmpty()) << "same date: no alert";

  check(book->bookID(), QStringLiteral("2026/03/02 10:00:00"), QStringLiteral("Reader"));
  ASSERT_EQ(user.shown.size(), 1);
  EXPECT_EQ(user.shown.front(), platform::format(text("Read current condition book"), QStringLiteral("Reader")));
  EXPECT_FALSE(delegate->statuses().checkingTrunkStatus) << "the check ends before the user answers";
  user.press(1001);  // Cancel
  drainLoop();
  EXPECT_TRUE(documents.documents().empty()) << "Cancel opens nothing";
  ASSERT_EQ(sync->conditionCompletions.size(), 1u) << "but the server's state is still fetched";
  EXPECT_EQ(count("sync.getBookCondition 0"), 1) << "queued, never blocking";
  auto node = ZKNConditionNode::createWithNumber(1, QStringLiteral("<readinfo/>"));
  // Delivers the held answer by hand. The delegate then stores the server's date on the book,
  // moving it from 1 March to 2 March.
  sync->conditionCompletions.front()(QStringLiteral("2026/03/02 10:00:00"), {node}, QString(), platform::Error());
  EXPECT_EQ(book->conditionUpdatedDate(), QStringLiteral("2026/03/02 10:00:00"));
  EXPECT_EQ(delegate->readingCurrentBookAlert(), nullptr);
}

TEST_F(CurrentBook, ReadOpensTheBookAndABookWindowSkipsTheCurrentBook) {
  // The answer setting is left alone here, so the fake user answers the alert during the check and
  // the book is open when check returns.
  sync->dialog = true;
  check(book->bookID(), QStringLiteral("2026/03/05 10:00:00"));
  ASSERT_EQ(user.shown.size(), 1);
  EXPECT_EQ(documents.documents().size(), 1u) << "Read opens the book";
  EXPECT_NE(delegate->firstBookWindowController(), nullptr);

  user.shown.clear();
  // The log keeps growing, so the count before the second check is the baseline: an unchanged
  // count means the server was not asked.
  const int asked = count("sync.getCurrentBook");
  check(book->bookID(), QStringLiteral("2026/03/09 10:00:00"));
  EXPECT_EQ(count("sync.getCurrentBook"), asked) << "a book is being read: not asked";
  EXPECT_TRUE(user.shown.isEmpty());
  EXPECT_FALSE(delegate->statuses().checkingTrunkStatus) << "the finish step still ran";
}

TEST_F(CurrentBook, ABookNotHeldIsOfferedOncePerServerDate) {
  sync->dialog = true;
  user.answer = false;
  check(QStringLiteral("ELSEWHERE00000000001"), QStringLiteral("2026/04/01 10:00:00"));
  ASSERT_EQ(user.shown.size(), 1);
  EXPECT_EQ(user.shown.front(),
            platform::format(text("Download current condition book"), QStringLiteral("ELSEWHERE00000000001")))
      << "a book without a name goes by its ID";
  user.press(1000);
  drainLoop();
  // The entry carries the ID twice, because the ID also stands in for the missing name.
  EXPECT_EQ(downloads->inserted, QStringList{QStringLiteral("ELSEWHERE00000000001|ELSEWHERE00000000001|1")});
  EXPECT_EQ(count("shelf.deselectAllContents"), 1);
  EXPECT_EQ(count("downloads.start 0"), 1);

  user.shown.clear();
  // Same book and same date as before. The earlier offer recorded the date, so the repeated report
  // stays silent.
  check(QStringLiteral("ELSEWHERE00000000001"), QStringLiteral("2026/04/01 10:00:00"));
  EXPECT_TRUE(user.shown.isEmpty()) << "the date was recorded already";
}

TEST_F(CurrentBook, RemovingABookClosesOnlyItsReader) {
  launch();
  documents.openBooks({book});
  drainLoop();
  ASSERT_EQ(documents.documents().size(), 1u);
  auto other = readertest::makeReaderBook(QStringLiteral("OTHERBOOK00000000001"));
  auto post = [](const std::shared_ptr<ZKNBook>& b) {
    platform::NotificationCenter::defaultCenter().postNotificationName(
        ZKNBookWillRemoveNotification, nullptr, {{ZKNBookWillRemoveBookKey, QVariant::fromValue(b)}});
  };
  post(other);
  // A notice with empty user info must be ignored, not taken to mean the open book.
  platform::NotificationCenter::defaultCenter().postNotificationName(ZKNBookWillRemoveNotification, nullptr, {});
  drainLoop();
  EXPECT_EQ(documents.documents().size(), 1u) << "another book and a notice without a book leave it open";
  post(book);
  drainLoop();
  EXPECT_TRUE(documents.documents().empty());
  // TearDown deletes only the fixture's own book, so this second one is removed here.
  ZKNBookManager::sharedManager()->objectContext()->deleteObject(other->managedObject());
}

}  // namespace
