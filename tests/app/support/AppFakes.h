/*
 * Many calls on the fakes add an entry to one log in the order they arrive, so a test can check
 * the sequence across managers. Answers are queued on the main loop rather than given inside the
 * call, so a test has to turn the loop, for instance with drainLoop(), before it sees them. Some
 * completions are kept in public fields instead, which lets a test look at the state while a
 * request is still running. AlertUser takes over the alert presenter for as long as it lives and
 * works through its script on the same loop.
 */
#pragma once

// The application shell's neighbours for its tests: trunk, sync and download
// managers and a shelf that record what they are asked, in one shared log,
// and a user who answers alerts by script.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QStringList>
#include <QTimer>
#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "app/ZKAppShelf.h"
#include "cloud/ZKNSyncManager.h"
#include "downloads/ZKNDownloadManager.h"
#include "library/neighbours/ZKNTrunkManager.h"
#include "platform/core/RunLoop.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Button.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowController.h"

namespace apptest {

// The static inside an inline function gives the whole program a single log. It survives from test
// to test, so a fixture has to clear it.
inline QStringList& eventLog() {
  static QStringList log;
  return log;
}
inline void logEvent(const QString& event) { eventLog().append(event); }

// Runs the main loop until nothing is left to do right now.
inline void drainLoop() {
  // An answer may queue further work, so one turn is not enough. The fixed count also ends the
  // loop when work keeps queueing itself again.
  for (int i = 0; i < 20; ++i) {
    platform::RunLoop::mainQueueAsync([] {});
    QCoreApplication::processEvents();
  }
}

class FakeTrunkManager : public ZKNTrunkManager {
 public:
  // No session exists here, so code under test takes its path for a reader who is not connected.
  std::shared_ptr<ZKNTrunkroom> connectedTrunkroom() const override { return nullptr; }
  bool hasLoginParameters() const override {
    logEvent(QStringLiteral("trunk.hasLoginParameters"));
    return loginParameters;
  }
  void setDelegate(ZKNTrunkManagerDelegate*) override { logEvent(QStringLiteral("trunk.setDelegate")); }
  void getReaderVersion(std::function<void(const QString&, const QString&, const QUrl&, const QString&,
                                           const platform::Error&)>
                            completion) override {
    logEvent(QStringLiteral("trunk.getReaderVersion"));
    // Copied at the time of the call: a later change to version does not alter an answer on its
    // way, and the queued block does not depend on this object still existing.
    auto answer = version;
    platform::RunLoop::mainQueueAsync([completion, answer] {
      completion(answer.latest, answer.minimum, QUrl(answer.address), QString(), answer.error);
    });
  }
  void trunkServiceInformation(
      std::function<void(qint64, const QString&, const platform::Error&)> completion) override {
    logEvent(QStringLiteral("trunk.serviceInformation"));
    const qint64 s = status;
    const QString m = message;
    platform::RunLoop::mainQueueAsync([completion, s, m] {
      // Status 0 comes without an error. Any other, such as the initial 9999, comes with the
      // not-reachable error, and the status and message are passed along either way.
      completion(s, m, s == 0 ? platform::Error() : ZKNTrunkNotReachableError());
    });
  }
  void updateRegisteredDevices(bool withShopList, DevicesCompletion completion) override {
    // The flag is logged as a digit, so the entry reads "trunk.updateRegisteredDevices 1" with a
    // shop list and ends in 0 without.
    logEvent(QStringLiteral("trunk.updateRegisteredDevices %1").arg(withShopList));
    // Kept until the test calls it. A second request replaces the first, whose completion is then
    // lost.
    devicesCompletion = std::move(completion);
  }

  // Starts out with an error, so a test that sets nothing sees a trunk that cannot be reached.
  struct Version {
    QString latest, minimum, address;
    platform::Error error;
  } version{QString(), QString(), QString(), ZKNTrunkNotReachableError()};
  bool loginParameters = false;
  qint64 status = 9999;
  QString message;
  DevicesCompletion devicesCompletion;
};

class FakeSyncManager : public ZKNSyncManager {
 public:
  void getBookCondition(const std::shared_ptr<ZKNBook>& book, bool async, GetConditionCompletion c) override {
    logEvent(QStringLiteral("sync.getBookCondition %1").arg(async));
    (void)book;
    // Read at the time of the call, so switching it later does not release requests already held.
    if (!holdConditions) {
      platform::RunLoop::mainQueueAsync([c] { c(QString(), {}, QString(), platform::Error()); });
      return;
    }
    conditionCompletions.push_back(std::move(c));
  }
  void updateBookCondition(const std::shared_ptr<ZKNBook>&, bool, UpdateConditionCompletion c) override {
    platform::RunLoop::mainQueueAsync([c] { c(QString(), QString(), platform::Error()); });
  }
  void autoSyncRun(std::function<void(const platform::Error&)> completion) override {
    logEvent(QStringLiteral("sync.autoSyncRun"));
    // The sync counts as running until finishSync(), so a test can act in between.
    syncCompletions.push_back(std::move(completion));
  }
  void getCurrentBook(CurrentBookCompletion completion) override {
    logEvent(QStringLiteral("sync.getCurrentBook"));
    // The queued answer carries the book as it was when asked for, even if current changes before
    // the loop turns.
    auto book = current;
    platform::RunLoop::mainQueueAsync([completion, book] { completion(book, platform::Error()); });
  }
  bool isConditionDialog() const override { return dialog; }
  bool isConditionDialogAuto() const override { return dialogAuto; }
  // Answers whether this pair was stored before: the first call with "b1" and "m1" keeps "b1|m1"
  // and gives false, the second gives true. A new date for the same book counts as new.
  bool storeConditionModdate(const QString& bookID, const QString& moddate) override {
    const QString key = bookID + u'|' + moddate;
    if (stored.contains(key)) return true;
    stored.append(key);
    return false;
  }
  // Lets the oldest automatic sync end.
  void finishSync() {
    // Taken out of the queue before it is called, because the completion may start another sync
    // and so append to the queue. At least one sync must be waiting.
    auto c = std::move(syncCompletions.front());
    syncCompletions.pop_front();
    c(platform::Error());
  }

  std::deque<std::function<void(const platform::Error&)>> syncCompletions;
  // Held requests wait for the test; others are answered empty.
  bool holdConditions = false;
  // The test calls these itself, in whatever order it wants the answers to arrive.
  std::vector<GetConditionCompletion> conditionCompletions;
  CurrentBook current;
  bool dialog = false;
  bool dialogAuto = false;
  QStringList stored;
};

// Starts no transfer; it notes the links and requests so that a test can compare them.
class FakeDownloadManager : public ZKNDownloadManager {
 public:
  std::shared_ptr<ZKNDownloader> bookDownloader() const override { return nullptr; }
  void setBookDownloader(std::shared_ptr<ZKNDownloader>) override {}
  void startFontSizeDownloader(const std::shared_ptr<ZKNBook>&, const std::shared_ptr<ZKNZknpreFile>&) override {}
  void silentZknxFileDownloader(const std::shared_ptr<ZKNZknxFileDownloader>&) override {}
  void setDelegate(ZKNDownloadManagerDelegate*) override { logEvent(QStringLiteral("downloads.setDelegate")); }
  void downloadZkdlLink(const QString& link) override { links.append(link); }
  void insertDownloadBookRequests(const std::vector<ZKNDownloadBookRequest>& books,
                                  const std::shared_ptr<ZKNBookUserFolder>&,
                           bool open) override {
    // One entry per book, such as "b1|Title|1", where the last digit tells whether the book is to
    // be opened.
    for (const auto& b : books) inserted.append(b.bookID + u'|' + b.bookName + u'|' + QString::number(open));
  }
  void start(bool restored) override { logEvent(QStringLiteral("downloads.start %1").arg(restored)); }
  void cleanThumbnailDirectory() override { logEvent(QStringLiteral("downloads.cleanThumbnailDirectory")); }
  void cleanSpineDirectory() override { logEvent(QStringLiteral("downloads.cleanSpineDirectory")); }

  QStringList links;
  QStringList inserted;
};

class FakeShelf : public ZKAppShelf {
 public:
  // The shelf has a real window, so code that shows or orders it has one to work on.
  FakeShelf() {
    controller_.setWindow(std::make_unique<platform::Window>(platform::Rect{0, 0, 600, 400},
                                                             platform::WindowStyleMask::Titled));
  }
  platform::WindowController& windowController() override { return controller_; }
  void startBrowsing() override {
    logEvent(QStringLiteral("shelf.startBrowsing"));
    started = true;
  }
  bool startedBrowse() const override { return started; }
  // Follows the same flag as startedBrowse(), so there is no moment at which the shelf is prepared
  // but not started.
  bool preparedBrowse() const override { return started; }
  void deselectAllContents() override { logEvent(QStringLiteral("shelf.deselectAllContents")); }
  platform::Responder* shelfViewController() override { return nullptr; }

  bool started = false;

 private:
  platform::WindowController controller_;
};

// Records every alert shown and presses the button the script names
// (1000, 1001, ...; the default button when the script is empty), with the
// suppression check box as scripted.
struct AlertUser {
  struct Answer {
    // Buttons count from 1000, so 1001 is the second one, at index 1.
    int button = 1000;
    bool suppress = false;
  };
  QStringList shown;
  std::deque<Answer> script;
  // When false, alerts stay open for press() and the script is left untouched.
  bool answer = true;
  // The alerts on screen; shared with the pending presses, which skip an
  // alert that has gone (or a user that has).
  std::shared_ptr<std::vector<platform::Alert*>> open = std::make_shared<std::vector<platform::Alert*>>();

  // The presenter is one for the whole program and holds this object's address, so an AlertUser
  // must stay where it was made, and a second one would take over from the first.
  AlertUser() {
    platform::Alert::setPresenter([this](platform::Alert& alert, bool show) {
      // The presenter is also told when an alert goes away; taking it off the list is what makes a
      // pending press skip it.
      if (!show) {
        std::erase(*open, &alert);
        return;
      }
      shown.append(alert.messageText());
      logEvent(QStringLiteral("alert ") + alert.messageText());
      open->push_back(&alert);
      if (!answer) return;
      // With the script used up, this keeps button 1000 and leaves the check box alone.
      Answer a;
      if (!script.empty()) {
        a = script.front();
        script.pop_front();
      }
      platform::Alert* target = &alert;
      std::weak_ptr<std::vector<platform::Alert*>> still = open;
      // The press waits for the loop, so the presenter has returned before a button ends the
      // alert.
      QTimer::singleShot(0, [target, a, still] {
        auto list = still.lock();
        // The address is compared before it is used, since the alert may be destroyed by now. The
        // weak pointer covers the same case for the user.
        if (!list || std::find(list->begin(), list->end(), target) == list->end()) return;
        if (a.suppress && target->showsSuppressionButton()) target->suppressionButton()->setState(1);
        // A number below 1000 wraps round to a huge index, so the check below ignores it just like
        // one that is too high, and the alert stays open.
        const size_t index = size_t(a.button - 1000);
        if (index < target->buttons().size()) target->buttons()[index]->performClick();
      });
    });
  }
  ~AlertUser() { platform::Alert::setPresenter(nullptr); }
  // Presses a button of the alert shown last and still open.
  void press(int button) {
    // A failed ASSERT returns from this helper only. The number passed must belong to a button the
    // alert has.
    ASSERT_FALSE(open->empty());
    platform::Alert* alert = open->back();
    alert->buttons()[size_t(button - 1000)]->performClick();
  }
};

// Writes a file into the directory and answers its path.
inline QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
  const QString path = dir.filePath(name);
  // The file is closed when f goes out of scope, so the bytes can be read as soon as the path is
  // returned.
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
  return path;
}

// Removes every value the user defaults hold.
inline void clearDefaults() {
  auto& defaults = platform::UserDefaults::standardUserDefaults();
  // Goes over a separate list of keys, so removing values does not disturb the loop.
  for (const QString& key : defaults.dictionaryRepresentation().keys()) defaults.removeObjectForKey(key);
}

}  // namespace apptest
