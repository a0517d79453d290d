/*
 * Launches the application delegate with fake services and checks the order of the startup steps,
 * the one-time notices, the version alerts and the recovery of a damaged library. The fakes write
 * each call to one shared event log, so order and number are read from that log. Alert answers are
 * scripted before the launch or call that brings the alert up. Tests without an interest in the
 * first-run notices call noticesSeen before launching.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "app/ZKApplicationDelegate.h"
#include "app/ZKShopsOrganizer.h"
#include "app/support/ShellFixture.h"
#include "foundation/ZKNUtilityAdditions.h"
#include "library/ZKNBook.h"
#include "library/ZKNBookManager.h"
#include "library/ZKNVersionValue.h"
#include "platform/core/Strings.h"
#include "tests/platform/store/StoreDamage.h"
#include "tests/support/EventLoopWaits.h"
#include "platform/core/Bundle.h"
#include "platform/ui/Workspace.h"

namespace {

using namespace apptest;
using Launch = ShellFixture;

QString text(const char* key) { return ZKLocalizedString(QString::fromLatin1(key)); }

// The events of the log that the list names, in their order.
QStringList only(const QStringList& wanted) {
  QStringList out;
  // An event is matched by the beginning of its text, and the wanted prefix is returned in place
  // of the full event, so the result compares directly with the list. The break keeps an event
  // that fits two prefixes from counting twice.
  for (const QString& e : eventLog())
    for (const QString& w : wanted)
      if (e.startsWith(w)) {
        out << w;
        break;
      }
  return out;
}

TEST_F(Launch, FirstLaunchRunsItsStepsInOrderAndTheNoticesOnce) {
  user.script = {{1000, false}, {1000, true}};  // the help, then the bookshelf message with its box ticked
  stopCopyrights = true;
  launch();
  const QString help = QStringLiteral("alert ") + text("Download File Help Text");
  const QStringList order{QStringLiteral("trunk.hasLoginParameters"), QStringLiteral("trunk.setDelegate"), help,
                          QStringLiteral("copyright window check box shown"),
                          QStringLiteral("alert Welcome to your bookshelf"), QStringLiteral("trunk.getReaderVersion"),
                          QStringLiteral("downloads.setDelegate"), QStringLiteral("downloads.cleanThumbnailDirectory"),
                          QStringLiteral("downloads.cleanSpineDirectory"), QStringLiteral("shelf.make"),
                          QStringLiteral("trunk.hasLoginParameters"), QStringLiteral("trunk.serviceInformation")};
  // The Cloud page asks for the login too: repeated asks count once.
  QStringList seen = only(order);
  // std::unique removes only neighbouring repeats. trunk.hasLoginParameters is expected at two
  // separate places in the order, and both survive.
  seen.erase(std::unique(seen.begin(), seen.end()), seen.end());
  EXPECT_EQ(seen, order) << eventLog().join("\n").toStdString();
  EXPECT_TRUE(delegate->statuses().hasFinishedLaunching);
  auto& d = platform::UserDefaults::standardUserDefaults();
  EXPECT_FALSE(d.boolForKey("visibleDownloadFileHelp"));
  EXPECT_FALSE(d.boolForKey("visibleCopyright"));
  EXPECT_FALSE(d.boolForKey("visibleBookshelfMessage")) << eventLog().join("\n").toStdString();
  // Without an account the preferences open on their Cloud page, once.
  ASSERT_NE(delegate->settingsWindowController(), nullptr);
  // The page opens once: showing it also clears the default that asked for it, which is checked
  // below.
  EXPECT_TRUE(delegate->settingsWindowController()->shownCloudSettings());
  EXPECT_TRUE(delegate->settingsWindowController()->window()->isVisible());
  EXPECT_FALSE(d.boolForKey("visibleCloudSettingsWhenLaunching"));

  // The next launch shows none of them.
  TearDown();
  eventLog().clear();
  // Copied before SetUp and written back after it, so that the second launch finds the settings
  // the first one left behind.
  const QVariantMap kept = d.dictionaryRepresentation();
  SetUp();
  for (auto it = kept.cbegin(); it != kept.cend(); ++it) d.setObject(it.value(), it.key());
  launch();
  EXPECT_EQ(only({QStringLiteral("alert"), QStringLiteral("copyright")}), QStringList{QStringLiteral("alert")})
      << "only the unreachable store's alert";
  EXPECT_EQ(delegate->settingsWindowController(), nullptr);
}

TEST_F(Launch, ABookshelfMessageLeftUntickedComesAgain) {
  auto& d = platform::UserDefaults::standardUserDefaults();
  d.setBool(false, "visibleDownloadFileHelp");
  d.setBool(false, "visibleCopyright");
  launch();
  EXPECT_TRUE(d.boolForKey("visibleBookshelfMessage"));
  EXPECT_EQ(delegate->copyrightWindowController(), nullptr);
}

TEST_F(Launch, AnActivationBeforeTheEndOfTheLaunchMakesOneCheck) {
  noticesSeen();
  // The activation arrives before the launch has finished, so it must start no check of its own.
  // The launch then makes the only one.
  delegate->applicationDidBecomeActive();
  EXPECT_EQ(count("trunk.serviceInformation"), 0);
  launch();
  EXPECT_EQ(count("trunk.serviceInformation"), 1);
  delegate->applicationWillResignActive();
  delegate->applicationDidBecomeActive();
  drainLoop();
  EXPECT_EQ(count("trunk.serviceInformation"), 2) << "every later activation checks again";
}

TEST_F(Launch, RestoredDownloadsStartOnlyAfterTheDevicesWereUpdated) {
  noticesSeen();
  // With login parameters present the launch asks for the registered devices, and the fake holds
  // that request's completion for the test to call.
  trunk->loginParameters = true;
  launch();
  ASSERT_TRUE(trunk->devicesCompletion);
  EXPECT_EQ(count("trunk.updateRegisteredDevices 1"), 1);
  // Nothing was left downloading, so nothing restarts; the shop list arrives.
  trunk->devicesCompletion({}, ZKNTrunkDealerList{QVariant(ZKShopsOrganizer::shopInfo(7, "Seven"))}, QString(),
                           platform::Error());
  EXPECT_EQ(count("downloads.start 1"), 0);
  // Shop 7 is the only one in the delivered list, and it becomes the selected shop.
  EXPECT_EQ(ZKShopsOrganizer::sharedOrganizer().selectedShopIdentifier(), 7);
  // The organizer is shared by the process, so the list is emptied for the tests that follow.
  ZKShopsOrganizer::sharedOrganizer().setOriginalShopInfos(QVariant());
}

// One answer of the version request and what must follow from it. The two steps are added to the
// last part of the running version: 0 means equal to it, 1 means one newer.
struct VersionCase {
  const char* name;
  int minimumStep;  // the minimum's last part against the running one's
  int latestStep;
  bool suppressed;
  int press;
  const char* address;
  const char* alert;  // key of the expected message, or null
  bool opened;
  bool quits;
};

QString versionPlus(int step) {
  const auto running = ZKNVersionValue::versionFromBundle();
  return QStringLiteral("%1.%2.%3.%4")
      .arg(running->valueAtIndex(0))
      .arg(running->valueAtIndex(1))
      .arg(running->valueAtIndex(2))
      .arg(qint64(running->valueAtIndex(3)) + step);
}

TEST_F(Launch, VersionAnswersDecideTheUpdateAlerts) {
  // A minimum above the running version makes the update mandatory, and the application quits
  // whichever button is pressed. If only the latest version is above it, the alert is optional and
  // can be suppressed. An address that is not https is never opened, but the mandatory case still
  // quits.
  const VersionCase cases[] = {
      {"mandatory, download", 1, 2, false, 1000, "https://store.test/get", "Newer version of app exists, update is needed",
       true, true},
      {"mandatory, quit", 1, 2, false, 1001, "https://store.test/get", "Newer version of app exists, update is needed",
       false, true},
      {"mandatory, address not https", 1, 2, false, 1000, "http://store.test/get",
       "Newer version of app exists, update is needed", false, true},
      {"optional", 0, 1, false, 1000, "https://store.test/get", "Newer version of app exists", true, false},
      {"optional, suppressed", 0, 1, true, 1000, "https://store.test/get", nullptr, false, false},
      {"optional, later", 0, 1, false, 1001, "https://store.test/get", "Newer version of app exists", false, false},
      {"running is the latest", 0, 0, false, 1000, "https://store.test/get", nullptr, false, false},
  };
  noticesSeen();
  launch();
  QList<QUrl> opened;
  // The opener records addresses in place of opening them. It refers to the local list, so it has
  // to be removed before the test returns.
  platform::Workspace::setURLOpener([&](const QUrl& url) {
    opened << url;
    return true;
  });
  for (const VersionCase& c : cases) {
    SCOPED_TRACE(c.name);
    opened.clear();
    user.shown.clear();
    terminations = 0;
    platform::UserDefaults::standardUserDefaults().setBool(c.suppressed, "lastestVersionSuppression");
    trunk->version = {versionPlus(c.latestStep), versionPlus(c.minimumStep), QString::fromLatin1(c.address), {}};
    // Rows that expect no alert leave this answer unused, and the next row replaces it.
    user.script = {{c.press, false}};
    delegate->checkVersion();
    drainLoop();
    if (c.alert) {
      ASSERT_EQ(user.shown.size(), 1);
      // The message names the latest version, not the minimum, even when the minimum forced the
      // update.
      EXPECT_EQ(user.shown.front(), platform::format(text(c.alert), versionPlus(c.latestStep)));
    } else {
      EXPECT_TRUE(user.shown.isEmpty()) << user.shown.join("|").toStdString();
    }
    EXPECT_EQ(opened.size(), c.opened ? 1 : 0);
    EXPECT_EQ(terminations > 0, c.quits);
  }
  // A failed request shows nothing; the optional alert's box stops the next ones.
  user.shown.clear();
  // A newer version comes together with an error here: the error must win and no alert may appear.
  trunk->version = {versionPlus(1), QString(), QString(), ZKNTrunkNotReachableError()};
  delegate->checkVersion();
  drainLoop();
  EXPECT_TRUE(user.shown.isEmpty());
  platform::UserDefaults::standardUserDefaults().setBool(false, "lastestVersionSuppression");
  trunk->version = {versionPlus(1), QString(), QString(), {}};
  // "Later" with the box ticked. The choice is stored even though the update was declined, and no
  // minimum version is given, so the alert is the optional one.
  user.script = {{1001, true}};
  delegate->checkVersion();
  drainLoop();
  EXPECT_TRUE(platform::UserDefaults::standardUserDefaults().boolForKey("lastestVersionSuppression"));
  platform::Workspace::setURLOpener(nullptr);
}

}  // namespace

namespace {

// A library damaged on disk: the launch goes on, the check after the first
// tiles finds it, and the user is told once, with the books that came back.
TEST_F(Launch, ADamagedLibraryIsRecoveredAndToldInOneAlert) {
  noticesSeen();
  {
    // Drops any manager already open, so the books below go into a freshly opened one.
    ZKNBookManager::forgetSharedManager();
    auto m = ZKNBookManager::sharedManager();
    ASSERT_TRUE(m);
    for (int i = 0; i < 150; ++i) {
      auto b = ZKNBook::insertNewBook(m->objectContext());
      // The number is padded to ten digits: i = 0 gives "JPN-TST0000000001" followed by "0-0".
      b->setBookID(QStringLiteral("JPN-TST%1").arg(i + 1, 10, 10, QLatin1Char('0')) + QStringLiteral("0-0"));
      // Repeating the title 30 times makes each row large, 240 characters for the first one, so
      // the books spread over more pages and one zeroed page costs only a part of them.
      b->setBookName(QStringLiteral("Title %1 ").arg(i).repeated(30));
    }
    bool saved = false;
    m->save([&](const platform::Error&) { saved = true; });
    // Saving finishes through a callback, so the test waits for it. Damage done earlier could be
    // overwritten by the pending write.
    ASSERT_TRUE(zktest::spinUntil([&] { return saved; }));
    storetest::damageStore(m->dataBasePath(), storetest::Damage::ZeroedPage);
    // The launch must open the file anew. A manager kept from before would still hold the books
    // from before the damage.
    ZKNBookManager::forgetSharedManager();
  }
  launch();
  // Both values are taken right after the launch, before the loop runs on and the recovery can add
  // another startBrowsing.
  const bool browsing = shelf && shelf->started;
  const int browses = count(QStringLiteral("shelf.startBrowsing"));
  auto damageAlerts = [] {
    return int(std::count_if(eventLog().begin(), eventLog().end(), [](const QString& e) {
      return e.startsWith(QStringLiteral("alert The library was damaged."));
    }));
  };
  ASSERT_TRUE(zktest::spinUntil([&] { return damageAlerts() > 0; })) << eventLog().join("\n").toStdString();
  // Runs what is still queued before counting, so that a second alert would be caught.
  zktest::drainEvents();
  EXPECT_EQ(damageAlerts(), 1);
  EXPECT_TRUE(browsing);
  // A shelf already browsing browses the recovered library.
  EXPECT_EQ(count(QStringLiteral("shelf.startBrowsing")), browses + (browsing ? 1 : 0));
  auto m = ZKNBookManager::sharedManager();
  ASSERT_TRUE(m && m->objectContext());
  const qint64 books = m->objectContext()->countForFetchRequest(platform::FetchRequest(ZKNBook::EntityName));
  // Some books must be lost, which shows that the damage was real, but more than 100 of the 150
  // must come back.
  EXPECT_GT(books, 100);
  EXPECT_LT(books, 150);
  // The number in the alert must equal the number of books now in the store, so the text is built
  // from that count and looked up in the log.
  const QString expected = platform::format(text("The library was damaged"), books);
  EXPECT_EQ(damageAlerts(), int(eventLog().count(QStringLiteral("alert ") + expected)));
  // Lets go of the recovered library, so that the next user of the shared manager opens its own.
  ZKNBookManager::forgetSharedManager();
}

}  // namespace
