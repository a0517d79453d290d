// The check at each activation: the trunk service, the automatic sync and
// the book the account reads on another device; at its end the shelf
// browses and the queued zkdl files are downloaded.
#include "app/ZKAppShelf.h"
#include "app/ZKApplicationDelegate.h"
#include "cloud/connection/ZKNTrunkSettings.h"
#include "foundation/ZKAlert.h"
#include "foundation/ZKNReachability.h"
#include "foundation/ZKNUtilityAdditions.h"
#include "imagereader/ZKBookWindowController.h"
#include "imagereader/ZKDocument.h"
#include "imagereader/ZKDocumentController.h"
#include "imagereader/neighbours/ZKTextBookWindowController.h"
#include "library/ZKNBook.h"
#include "library/ZKNBookFolder.h"
#include "library/ZKNBookManager.h"
#include "platform/core/Strings.h"
#include "platform/ui/Window.h"
#include "shelf/ZKShelfWindowController.h"

using namespace platform;

namespace {

// Runs a chain in which each step starts from the completion of the one before: service
// information, automatic sync, the account's current book, then finishTrunkStatusCheck. If the
// service can't be used, the chain ends early and the shelf just starts browsing. Completions hold
// a weak copy of alive_ and test it before they use the delegate, which may be gone by then. Each
// of the two alerts has a generation counter, so that an answer from a replaced alert is ignored.
template <class Controller>
WindowController* firstControllerOf() {
  for (const auto& document : DocumentController::sharedDocumentController().documents()) {
    if (!dynamic_cast<ZKDocument*>(document.get())) continue;
    // The pointer returned is borrowed from the document that owns the controller, so it is for
    // immediate use and not for keeping.
    for (const auto& controller : document->windowControllers())
      if (dynamic_cast<Controller*>(controller.get())) return controller.get();
  }
  return nullptr;
}

QString displayName(const ZKNSyncManager::CurrentBook& current) {
  // A book without a name is shown by its ID, so the alert and the download list don't show a
  // blank.
  return current.bookName.isEmpty() ? current.bookID : current.bookName;
}

}  // namespace

WindowController* ZKApplicationDelegate::firstBookWindowController() const {
  return firstControllerOf<ZKBookWindowController>();
}

WindowController* ZKApplicationDelegate::firstLiteralBookWindowController() const {
  return firstControllerOf<ZKTextBookWindowController>();
}

void ZKApplicationDelegate::shelfStartBrowsing() {
  if (shelfWindowController_) shelfWindowController_->startBrowsing();
}

void ZKApplicationDelegate::trunkServiceInformation() {
  // Without a service address there is no trunk room to be unavailable: the
  // shelf says so where the user looks for it, and no alert interrupts.
  if (ZKNTrunkSettings::shared().trunkServiceURL2.isEmpty()) {
    if (shelfWindowController_) {
      // Only this concrete class has the status text; with another kind of shelf window the
      // message is skipped and browsing starts all the same.
      if (auto* shelf = dynamic_cast<ZKShelfWindowController*>(&shelfWindowController_->windowController()))
        shelf->setTrunkroomStatus(ZKLocalizedString(QStringLiteral("Trunk room not configured")));
    }
    shelfStartBrowsing();
    return;
  }
  // Being offline is reported but doesn't hold up the shelf, which starts browsing as it does
  // after each other failure here.
  if (!ZKNReachability::sharedReachability().isReacable()) {
    ZKAlert::alertWithMessage(ZKLocalizedString(QStringLiteral("Not reachable")), shelfWindow());
    shelfStartBrowsing();
    return;
  }
  auto trunk = trunkManager();
  if (!trunk) {
    shelfStartBrowsing();
    return;
  }
  std::weak_ptr<bool> alive = alive_;
  trunk->trunkServiceInformation([this, alive](qint64 status, const QString& message, const Error& error) {
    if (!alive.lock()) return;
    if (status == 0 && !error) {
      checkTrunkStatus();
      return;
    }
    // An empty message, or status 2000 or 2001, shows the fixed text. Status 1500 with the message
    // "Busy" would show "Busy".
    const bool forbidden = message.isEmpty() || status == 2000 || status == 2001;
    ZKAlert::alertWithMessage(forbidden ? ZKLocalizedString(QStringLiteral("Trunk server forbidden")) : message,
                              shelfWindow());
    shelfStartBrowsing();
  });
}

void ZKApplicationDelegate::checkTrunkStatus() {
  // An activation during a running check ends here, so only one chain is under way at a time.
  if (statuses_.checkingTrunkStatus) return;
  statuses_.checkedTrunkStatus = true;
  // Both flags are set before anything asynchronous starts. From here until finishTrunkStatusCheck
  // clears this one, openFiles queues what it is given.
  statuses_.checkingTrunkStatus = true;
  auto sync = syncManager();
  if (!sync) {
    // Ending through the common finish matters even without a sync manager: otherwise the checking
    // flag would stay set, later checks would be refused and the queued files would wait on.
    finishTrunkStatusCheck();
    return;
  }
  std::weak_ptr<bool> alive = alive_;
  // Weak: the manager holds this completion until the run ends, and one that
  // never ends must not keep the manager alive with it.
  std::weak_ptr<ZKNSyncManager> weakSync = sync;
  // The error isn't looked at, so a failed sync still leads on to the current book and the finish.
  sync->autoSyncRun([this, alive, weakSync](const Error&) {
    const auto sync = weakSync.lock();
    if (!alive.lock()) return;
    // With a reader window open the user is already reading, so the account's current book isn't
    // asked for.
    if (sync && shelfWindowController_ && !firstBookWindowController() && !firstLiteralBookWindowController()) {
      sync->getCurrentBook([this, alive](const CurrentBookInfo& current, const Error& error) {
        if (!alive.lock()) return;
        // An error or an empty ID skips only the book step; the finish below runs in either case.
        if (!error && !current.bookID.isEmpty()) currentBookStep(current);
        finishTrunkStatusCheck();
      });
      return;
    }
    finishTrunkStatusCheck();
  });
}

void ZKApplicationDelegate::finishTrunkStatusCheck() {
  // The list is moved out first, so a file that arrives during the loop is appended to a fresh
  // list and doesn't disturb the one being walked.
  const QStringList paths = std::exchange(openingFilePaths_, {});
  for (const QString& path : paths) downloadZkdlFile(path);
  // Browsing starts unless it was both started and prepared: started but not prepared starts it
  // again.
  if (shelfWindowController_ && !(shelfWindowController_->startedBrowse() && shelfWindowController_->preparedBrowse()))
    shelfWindowController_->startBrowsing();
  // Cleared last, so that a check set off by the downloads or by browsing is still refused.
  statuses_.checkingTrunkStatus = false;
}

void ZKApplicationDelegate::endAlert(std::shared_ptr<ZKAlert>& alert, quint64& generation) {
  // A new generation first, so that the ended alert's completion decides nothing.
  ++generation;
  // The member is emptied before the alert is ended, and the local pointer keeps the alert alive
  // through the call.
  const std::shared_ptr<ZKAlert> old = std::exchange(alert, nullptr);
  if (old && old->isShown()) old->endWithResponse(ModalResponseAbort);
}

void ZKApplicationDelegate::currentBookStep(const CurrentBookInfo& current) {
  auto books = bookManager();
  auto sync = syncManager();
  if (!books || !sync) return;
  const auto book = books->bookWithBookID(current.bookID);
  // A book held locally leads to the offer to read on; an unknown book, or one in another state,
  // leads to the download branch.
  if (book && book->state() == ZKNBookStateLocal) {
    auto* documents = documentController();
    // Any open document stops this, not only a reader window. It is tested again because documents
    // may have been opened while the server was answering.
    if (!shelfWindowController_ || !documents || !documents->documents().empty()) return;
    // An alert from an earlier check is closed even if the dates below then rule out a new one,
    // since its offer is out of date.
    endAlert(readingCurrentBookAlert_, readingAlertGeneration_);
    // Only -1, the local state being older than the server's, goes on. Equal dates give 0 and stop
    // here.
    if (ZKNUtilityAdditions::dateTimeCompare(book->conditionUpdatedDate(), current.moddate) != -1) return;
    if (sync->isConditionDialog()) {
      showReadingAlert(current);
    } else if (sync->isConditionDialogAuto()) {
      documents->openBooks({book});
      // The book has just been opened, so only the reading state is fetched and false avoids
      // opening it twice.
      takeServerCondition(current.bookID, false);
    }
    return;
  }
  endAlert(downloadCurrentBookAlert_, downloadAlertGeneration_);
  // The call is made before the dialog settings are looked at, so it happens in every mode; a true
  // result means neither alert nor download.
  if (!sync->storeConditionModdate(current.bookID, current.moddate)) {
    if (sync->isConditionDialog())
      showDownloadAlert(current);
    else if (sync->isConditionDialogAuto())
      downloadCurrentBook(current);
  }
  // Independent of the branch above: the notification goes out even if no download was offered,
  // provided the browsed folder lists the book.
  if (ZKNBookManager::isCloudCacheCompact())
    if (const auto& folder = books->browsingFolder(); folder && folder->trunkBookWithBookID(current.bookID))
      NotificationCenter::defaultCenter().postNotificationName(ZKApplicationDelegateDidShouldTrunkBookNotification,
                                                               this);
}

void ZKApplicationDelegate::showReadingAlert(const CurrentBookInfo& current) {
  const QString bookID = current.bookID;
  std::weak_ptr<bool> alive = alive_;
  // The counter is raised before the alert exists, and the completion remembers its value. If it
  // goes from 4 to 5 and a modal alert is answered at once, the completion raises it to 6, so the
  // comparison at the end fails and the finished alert isn't stored.
  const quint64 generation = ++readingAlertGeneration_;
  auto alert = ZKAlert::alertWithMessage(
      format(ZKLocalizedString(QStringLiteral("Read current condition book")), displayName(current)), shelfWindow(),
      QString(), QString(), ZKLocalizedString(QStringLiteral("Cancel")), ZKLocalizedString(QStringLiteral("Read")),
      nullptr, false, QString(), false, [this, alive, generation, bookID](qint64 returnCode, bool) {
        // An alert a newer check closed decides nothing.
        if (!alive.lock() || generation != readingAlertGeneration_) return;
        ++readingAlertGeneration_;
        readingCurrentBookAlert_.reset();
        // Cancel only declines to open the book; the server's reading state is taken over with
        // either answer.
        takeServerCondition(bookID, returnCode == AlertFirstButtonReturn);
      });
  // A modal alert has ended already.
  if (generation == readingAlertGeneration_) readingCurrentBookAlert_ = alert;
}

void ZKApplicationDelegate::takeServerCondition(const QString& bookID, bool open) {
  auto books = bookManager();
  auto sync = syncManager();
  const auto book = books ? books->bookWithBookID(bookID) : nullptr;
  if (!book || !sync) return;
  if (open)
    if (auto* documents = documentController()) documents->openBooks({book});
  std::weak_ptr<bool> alive = alive_;
  // Queued: the state is taken over when it arrives, if the book is still there.
  sync->getBookCondition(book, false, [alive, bookID](const QString& date, const ZKNSyncManager::ConditionNodeList& nodes,
                                                       const QString&, const Error&) {
    // The error argument isn't used; a missing date or an empty node list is what leaves the local
    // state untouched.
    if (!alive.lock() || date.isEmpty() || nodes.empty()) return;
    auto manager = ZKNBookManager::sharedManager();
    // The book is looked up anew by ID, because it may have been removed while the answer was on
    // its way.
    const auto again = manager ? manager->bookWithBookID(bookID) : nullptr;
    if (!again) return;
    again->overwriteCoditionNodes(nodes);
    // The date goes with the nodes: currentBookStep compares it, and an old date would bring up
    // the same offer at the next check.
    again->setConditionUpdatedDate(date);
  });
}

void ZKApplicationDelegate::showDownloadAlert(const CurrentBookInfo& current) {
  std::weak_ptr<bool> alive = alive_;
  const quint64 generation = ++downloadAlertGeneration_;
  auto alert = ZKAlert::alertWithMessage(
      format(ZKLocalizedString(QStringLiteral("Download current condition book")), displayName(current)),
      shelfWindow(), QString(), QString(), ZKLocalizedString(QStringLiteral("Cancel")),
      ZKLocalizedString(QStringLiteral("Download")), nullptr, false, QString(), false,
      [this, alive, generation, current](qint64 returnCode, bool) {
        if (!alive.lock() || generation != downloadAlertGeneration_) return;
        ++downloadAlertGeneration_;
        downloadCurrentBookAlert_.reset();
        // Cancel does nothing more here, unlike in the reading alert, where the state is still
        // fetched.
        if (returnCode == AlertFirstButtonReturn) downloadCurrentBook(current);
      });
  if (generation == downloadAlertGeneration_) downloadCurrentBookAlert_ = alert;
}

void ZKApplicationDelegate::downloadCurrentBook(const CurrentBookInfo& current) {
  auto downloads = downloadManager();
  auto books = bookManager();
  if (!downloads) return;
  ZKNDownloadBookRequest request;
  request.bookID = current.bookID;
  request.bookName = displayName(current);
  request.authorName = QStringLiteral("?");
  request.trunkFolderID = current.trunkFolderID;
  std::shared_ptr<ZKNBookFolder> folder;
  // The ID is 64 bits wide but the lookup takes 32. Without the range test, 4294967297 would be
  // cut down to 1 and pick an unrelated folder.
  if (books && current.trunkFolderID >= std::numeric_limits<qint32>::min() &&
      current.trunkFolderID <= std::numeric_limits<qint32>::max())
    folder = books->folderWithTrunkFolderID(qint32(current.trunkFolderID));
  if (shelfWindowController_) shelfWindowController_->deselectAllContents();
  // If no folder was found, null is passed and the request still goes in.
  downloads->insertDownloadBookRequests({request}, folder ? folder->userFolder() : nullptr, true);
  downloads->start(false);
}
