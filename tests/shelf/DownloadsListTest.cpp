/*
 * Tests the controller of the downloads list against a manager and a downloader that do nothing by
 * themselves. The fixture installs that manager, adds two waiting books and collects alerts. A
 * test sets the running download, calls viewWillAppear to fill the list, and then clicks or posts
 * the notifications a real download would send. Alerts and the rebuild after a finish come on the
 * next turn of the event loop, so those checks follow drainEvents. Expected texts come from the
 * same localized strings as the interface.
 */
#include <gtest/gtest.h>

#include "downloads/ZKNZknxFileDownloader.h"
#include "platform/core/Bundle.h"
#include "platform/ui/Window.h"
#include "foundation/ZKButton.h"
#include "foundation/ZKProgressbar.h"
#include "foundation/ZKTextLabel.h"
#include "shelf/ZKDownloadTableCellView.h"
#include "shelf/ZKDownloadsViewController.h"
#include "shelf/ZKTopbar.h"
#include "platform/ui/Popover.h"
#include "support/ShelfFixtures.h"

using namespace shelftest;

namespace {

// Looking the text up by its key keeps the checks independent of the language the tests run in.
QString text(const char* key) {
  return platform::Bundle::mainBundle().localizedStringForKey(QString::fromLatin1(key), QString());
}

// Its progress is whatever the test puts in value. Changing value tells nobody; the test has to
// post the notification for the list to notice.
class StandingDownloader : public ZKNZknxFileDownloader {
 public:
  using ZKNZknxFileDownloader::ZKNZknxFileDownloader;
  float progress() const override { return value; }
  float value = 0.25f;
};

// A manager whose running download is set by the test.
class ListDownloads : public ZKNDownloadManager {
 public:
  std::shared_ptr<ZKNDownloader> bookDownloader() const override { return running; }
  void setBookDownloader(std::shared_ptr<ZKNDownloader> d) override { running = std::move(d); }
  // Records the call and lets go of the download, but leaves the book's state alone. A test that
  // needs the book waiting again sets that itself.
  void cancel() override {
    log << QStringLiteral("cancel");
    running.reset();
  }
  // Only logs: nothing is running after a start until the test sets it.
  void start(bool) override { log << QStringLiteral("start"); }
  void setBookSortOrder(qint64 order) override { sortOrder = order; }
  std::shared_ptr<ZKNDownloader> running;
  QStringList log;
  // Starts at a number that none of the expected sort codes uses, so an order that was never
  // handed over cannot pass.
  qint64 sortOrder = -99;
};

// The two books are set up as opposites: B has the lower ID and A the earlier sort name, which
// tells ID order from list order. A comes from the trunk and B from a link, and cancelling treats
// them differently.
class DownloadsListTest : public ShelfLibrary {
 protected:
  void SetUp() override {
    ShelfLibrary::SetUp();
    // The controller member exists already at this point, so the manager goes in before the
    // controller's view is first touched.
    ZKNDownloadManager::setSharedManager(list);
    auto library = m->libraryFolder()->userFolder();
    waitingB = addBook(20, library, ZKNBookStateWaiting, "B", 0);
    waitingA = addBook(21, library, ZKNBookStateWaiting, "A", 0);
    waitingB->setBookNameKana(QStringLiteral("b"));
    waitingA->setBookNameKana(QStringLiteral("a"));
    waitingA->setDownloadType(QStringLiteral("trunk"));
    waitingB->setDownloadType(QStringLiteral("zkdl"));
    // Collects the messages, so that a failure does not put up a real alert during the run.
    controller.setAlertPresenter([this](const QString& message) { alerts << message; });
    controller.view()->setFrame({0, 0, 320, 480});
  }
  void TearDown() override {
    // Drops the manager's reference before the library goes away; the fixture's own pointer lasts
    // until the fixture is destroyed.
    list->running.reset();
    ShelfLibrary::TearDown();
  }
  // Posts no start notification, so call it before viewWillAppear if the list is to find the
  // download.
  void run(const std::shared_ptr<ZKNBook>& book) {
    book->setState(qint64(ZKNBookStateDownloading));
    running = std::make_shared<StandingDownloader>(book, false);
    list->running = running;
  }
  static void post(const QString& name, const void* object, const QVariantMap& info = {}) {
    platform::NotificationCenter::defaultCenter().postNotificationName(name, object, info);
  }
  QStringList rowNames() const {
    QStringList out;
    for (const auto& b : controller.downloadingBooks()) out << b->bookName();
    return out;
  }
  // What a click sends: the button's current action to the list.
  void click(ZKButton* button) {
    ASSERT_TRUE(button->action());
    ASSERT_TRUE(controller.performAction(*button->action(), button));
  }
  // Gives null when the row has no view of this type, so tests that depend on it check the pointer
  // first.
  ZKDownloadTableCellView* cell(qint64 row) {
    return dynamic_cast<ZKDownloadTableCellView*>(controller.tableView()->viewAtColumn(0, row, true));
  }

  std::shared_ptr<ListDownloads> list = std::make_shared<ListDownloads>();
  std::shared_ptr<StandingDownloader> running;
  std::shared_ptr<ZKNBook> waitingA, waitingB;
  ZKDownloadsViewController controller;
  QStringList alerts;
};

TEST_F(DownloadsListTest, AnEmptyQueueShowsOnlyTheMessage) {
  m->removeBooks({waitingA, waitingB});
  // Both books are removed before the view appears, so the first fill already finds an empty
  // queue.
  controller.viewWillAppear();
  controller.tableView()->numberOfRows();
  EXPECT_TRUE(controller.messageVisibility());
  EXPECT_FALSE(controller.messageLabel()->isHidden());
  EXPECT_TRUE(controller.topbar()->isHidden());
  EXPECT_TRUE(controller.scrollView()->isHidden());
  EXPECT_EQ(controller.messageLabel()->stringValue(), text("No downloads"));
}

TEST_F(DownloadsListTest, TheEmptyMessageSitsInTheMiddleOfThePopover) {
  m->removeBooks({waitingA, waitingB});
  controller.viewWillAppear();
  // Frames mean nothing before this layout, and the height check below keeps an unplaced label
  // from passing.
  controller.view()->layoutSubtreeIfNeeded();
  const platform::Rect root = controller.view()->bounds();
  const platform::Rect label = controller.messageLabel()->frame();
  ASSERT_GT(label.height(), 0);
  // Across the whole width, text centred, and centred from top to bottom.
  EXPECT_DOUBLE_EQ(label.width(), root.width());
  EXPECT_EQ(controller.messageLabel()->alignment(), platform::TextAlignment::Center);
  EXPECT_NEAR(label.midY(), root.midY(), 0.5);
}

TEST_F(DownloadsListTest, TheDownloadingBookLeadsTheWaitingOnesInSortOrder) {
  auto third = addBook(22, m->libraryFolder()->userFolder(), ZKNBookStateLocal, "Now", 0);
  run(third);
  controller.viewWillAppear();
  // "Now" has the highest ID and no sort name, yet it comes first because it is running. A and B
  // follow by sort name, against their IDs.
  EXPECT_EQ(rowNames(), (QStringList{"Now", "A", "B"}));
  EXPECT_FALSE(controller.messageVisibility());
  EXPECT_FALSE(controller.scrollView()->isHidden());
  ASSERT_TRUE(cell(0) && cell(1));
  // The downloader already stands at 0.25, but the row shows 0 until a data notification arrives.
  EXPECT_EQ(cell(0)->progressValue(), 0.0);
  EXPECT_EQ(cell(0)->progressbar()->alphaValue(), 1.0);
  // Waiting rows keep their progress bar and make it fully transparent.
  EXPECT_EQ(cell(1)->progressbar()->alphaValue(), 0.0);
  EXPECT_EQ(controller.heightOfRow(controller.tableView(), 0), 40.0);
  EXPECT_FALSE(controller.shouldSelectRow(controller.tableView(), 0));

  auto& defaults = platform::UserDefaults::standardUserDefaults();
  struct Case {
    QVariant type, ascending;
    qint64 code;
  };
  // The codes fit twice the type, plus one when descending: type 1 descending gives 3, type 3
  // ascending gives 6. Missing settings count as type 0 ascending, and the types 7 and -1 give -1.
  for (const auto& c : std::vector<Case>{{{}, {}, 0}, {1, false, 3}, {3, true, 6}, {7, true, -1}, {-1, false, -1}}) {
    c.type.isValid() ? defaults.setInteger(c.type.toLongLong(), "sortType") : defaults.removeObjectForKey("sortType");
    c.ascending.isValid() ? defaults.setBool(c.ascending.toBool(), "sortAscending")
                          : defaults.removeObjectForKey("sortAscending");
    EXPECT_EQ(controller.bookSortOrder(), c.code);
    // The manager must hold the same code by now, or it would fetch books in another order than
    // the list shows.
    EXPECT_EQ(list->sortOrder, c.code);
  }
}

TEST_F(DownloadsListTest, ProgressFollowsOnlyTheRunningDownload) {
  run(waitingB);
  controller.viewWillAppear();
  // A second downloader that the manager does not run. Its notification has the right name but the
  // wrong sender and must leave no trace.
  StandingDownloader other(waitingA, false);
  post(ZKNZknxFileDownloaderDataReceivedNotification, &other);
  EXPECT_TRUE(controller.progressValueInfo().isEmpty());
  running->value = 0.5f;
  post(ZKNZknxFileDownloaderDataReceivedNotification, running.get());
  EXPECT_EQ(controller.progressValueInfo().value(waitingB->bookID()).toDouble(), 0.5);
  // B is in row 0 because it is running, although A sorts before it.
  EXPECT_FLOAT_EQ(float(cell(0)->progressValue()), 0.5f);
  // A finish rebuilds once, on the next turn, and drops what was known.
  const qint64 before = controller.rebuildCount();
  post(ZKNZknxFileDownloaderFinishedNotification, running.get());
  post(ZKNDownloadManagerNumberOfDownloadBooksChangedNotification, list.get());
  zktest::drainEvents();
  // The finish and the changed count were posted in the same turn and share a single rebuild.
  EXPECT_EQ(controller.rebuildCount(), before + 1);
  EXPECT_TRUE(controller.progressValueInfo().isEmpty());
}

TEST_F(DownloadsListTest, PauseResumeAndAStartSwitchTheButton) {
  run(waitingB);
  controller.viewWillAppear();
  int cancels = 0;
  auto token = platform::NotificationCenter::defaultCenter().addObserverForName(
      ZKDownloadsViewControllerDidCancelNotification, nullptr, [&](const platform::Notification&) { ++cancels; });
  ZKButton* button = controller.pauseButton();
  ASSERT_TRUE(button);
  EXPECT_EQ(button->title(), text("Pause downloading"));
  // The first click pauses: the manager is cancelled and the cancel notification goes out. The
  // second resumes through start and must not send that notification again.
  click(button);
  EXPECT_EQ(list->log, QStringList{"cancel"});
  EXPECT_EQ(button->title(), text("Resume downloading"));
  EXPECT_EQ(cancels, 1);
  click(button);
  EXPECT_EQ(list->log, (QStringList{"cancel", "start"}));
  EXPECT_EQ(button->title(), text("Pause downloading"));
  EXPECT_EQ(cancels, 1);
  click(button);
  // Paused once more, the button returns to its pause title when a download starts by other means
  // than a click on it.
  post(ZKNZknxFileDownloaderStartedNotification, nullptr);
  EXPECT_EQ(button->title(), text("Pause downloading"));
  // Waiting books stay waiting through a pause.
  EXPECT_EQ(waitingA->stateValue(), ZKNBookStateWaiting);
}

// A link's book was never in the trunk room: cancelling must not lose it.
TEST_F(DownloadsListTest, CancelSendsTrunkBooksBackAndKeepsLinkBooks) {
  run(waitingB);
  waitingB->setState(qint64(ZKNBookStateWaiting));  // put back by the manager's cancel
  controller.viewWillAppear();
  int cancels = 0;
  auto token = platform::NotificationCenter::defaultCenter().addObserverForName(
      ZKDownloadsViewControllerDidCancelNotification, nullptr, [&](const platform::Notification&) { ++cancels; });
  controller.cancelButtonSelected(nullptr);
  // Cancelling stops the manager once and then goes through the waiting books. A returns to the
  // uploaded state and so leaves the list; B remains the same object in the library and keeps its
  // place in the queue.
  EXPECT_EQ(list->log, QStringList{"cancel"});
  EXPECT_EQ(waitingA->stateValue(), ZKNBookStateUploaded);
  ASSERT_EQ(m->bookWithBookID(waitingB->bookID()), waitingB);
  EXPECT_EQ(waitingB->stateValue(), ZKNBookStateWaiting);
  EXPECT_EQ(controller.downloadingBooks(), (ZKDownloadsViewController::Books{waitingB}));
  EXPECT_EQ(cancels, 1);
}

TEST_F(DownloadsListTest, FailuresNameTheWaitingBooksOnTheNextTurn) {
  controller.viewWillAppear();
  // Nothing may be shown inside the notification itself, hence the check for an empty list before
  // the events run.
  post(ZKNBookDownloadDidFailNotification, waitingB.get());
  EXPECT_TRUE(alerts.isEmpty());
  zktest::drainEvents();
  // One failure gives one alert, and that alert names all waiting books, not just the one that
  // failed.
  ASSERT_EQ(alerts.size(), 1);
  // In book-ID order, not the list's.
  EXPECT_TRUE(alerts[0].contains(QStringLiteral("\n\nB\nA\n\n")));
  // The trunk book went back; the link book has no other copy and waits.
  EXPECT_EQ(waitingA->stateValue(), ZKNBookStateUploaded);
  EXPECT_EQ(waitingB->stateValue(), ZKNBookStateWaiting);

  // A is back in the trunk and B is gone, so nothing is waiting. A failure posted now has no book
  // to name and stays silent.
  m->removeBooks({waitingB});
  alerts.clear();
  post(ZKNBookDownloadDidFailNotification, nullptr);
  zktest::drainEvents();
  EXPECT_TRUE(alerts.isEmpty());
}

TEST(DownloadsListMessageTest, TenNamesAtMost) {
  QStringList twelve;
  for (int i = 1; i <= 12; ++i) twelve << QStringLiteral("b%1").arg(i);
  // Of twelve names the first ten are written out and the rest become a count, 12 - 10 = 2. The
  // reason stands in a paragraph of its own above the names.
  const QString many = ZKDownloadsViewController::failureMessage(twelve, QStringLiteral("disk full"));
  EXPECT_TRUE(many.contains(QStringLiteral("\n\ndisk full\n\nb1\n")));
  // The key must be spelled exactly as it is in the string table, or the lookup misses its entry.
  EXPECT_TRUE(many.contains(QStringLiteral("b10\n") + text("%ld othes").replace(QStringLiteral("%ld"), QStringLiteral("2")) + QStringLiteral("\n\n")));
  EXPECT_FALSE(many.contains(QStringLiteral("b11")));
  // Ten names fit exactly, so the line with the count is left out, and without a reason its
  // paragraph goes too.
  const QString ten = ZKDownloadsViewController::failureMessage(twelve.mid(0, 10), {});
  EXPECT_TRUE(ten.contains(QStringLiteral("\n\nb1\n")));
  EXPECT_TRUE(ten.contains(QStringLiteral("b10\n\n")));
  EXPECT_EQ(ten, text("Download Alert Top Message") + QStringLiteral("\n\n") + twelve.mid(0, 10).join(u'\n') +
                     QStringLiteral("\n\n") + text("Download Alert Bottom Message"));
}

}  // namespace

namespace {

TEST_F(DownloadsListTest, TheShelfPopoverShowsTheList) {
  // The shelf builds its own list controller; the fixture's is not used here. Both work with the
  // shared manager and the two waiting books from SetUp.
  ZKShelfWindowController shelf;
  shelf.showWindow();
  shelf.downloadsButtonSelected(nullptr);
  ASSERT_TRUE(shelf.downloadsPopover());
  auto* shown = dynamic_cast<ZKDownloadsViewController*>(shelf.downloadsPopover()->contentViewController());
  ASSERT_TRUE(shown);
  // The list may fill after the popover opens, so the test waits for both books instead of reading
  // them at once.
  ASSERT_TRUE(zktest::spinUntil([&] { return shown->downloadingBooks().size() == 2; }));
  EXPECT_EQ(shown->view()->frame().size, (platform::Size{320, 480}));
  EXPECT_FALSE(shown->messageVisibility());
  // Set to hold the window on screen for a look (milliseconds).
  if (const int hold = qEnvironmentVariableIntValue("ZK_TEST_HOLD_MS"); hold > 0) {
    // Runs only when the variable holds a positive number; unset or not a number reads as 0, so a
    // normal run neither waits nor writes the picture.
    zktest::spinPast(hold);
    shown->view()->grab().save(QStringLiteral("/tmp/zk-downloads-list.png"));
  }
  shelf.downloadsPopover()->close();
  // Events from closing the popover must run before the shelf goes out of scope.
  zktest::drainEvents();
}

}  // namespace
