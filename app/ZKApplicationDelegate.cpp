/*
 * Takes the application through launch, activation and shutdown. The first launch step claims the
 * single instance and shows the splash; the second migrates settings, prepares the library, makes
 * the shelf and ends in hasFinishedLaunching, which contacts the trunk service. The flags
 * didBecomeActive and hasFinishedLaunching in statuses_ work as a pair: the service check runs
 * when the later of the two events happens. Delayed work and service answers hold a weak reference
 * to alive_ and do nothing once the delegate is gone.
 */
#include "app/ZKApplicationDelegate.h"

#include "app/ZKAboutWindowController.h"
#include "app/ZKAppShelf.h"
#include "app/ZKApplicationDefaults.h"
#include "app/ZKCopyrightsWindowController.h"
#include "app/ZKShopsOrganizer.h"
#include "cloud/ZKNSyncManager.h"
#include "foundation/ZKAlert.h"
#include "foundation/ZKNTrunkErrorAlert.h"
#include "foundation/ZKNUtilityAdditions.h"
#include "foundation/ZKSplashWindowController.h"
#include "imagereader/ZKBookWindowController.h"
#include "imagereader/ZKDocument.h"
#include "imagereader/ZKDocumentController.h"
#include "imagereader/neighbours/ZKTextBookWindowController.h"
#include "library/ZKNBookFolder.h"
#include "library/ZKNBookManager.h"
#include "library/ZKNSeriesManager.h"
#include "library/ZKNVersionValue.h"
#include "platform/core/FileManager.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Strings.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Button.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Window.h"
#include "platform/ui/Workspace.h"
#include "zknqxlib/facades/ZKNZknpreFile.h"
#include "zknqxlib/facades/ZKNZknxFile.h"

#include <QDebug>
#include <QDir>
#include <QFile>

using namespace platform;

ZKApplicationDelegate::ZKApplicationDelegate(QStringList arguments) : arguments_(std::move(arguments)) {
  // Binds action names to methods. The names are plain strings, colon included, so a misspelled
  // one is not caught when compiling.
  registerAction("aboutMenuSelected:", &ZKApplicationDelegate::aboutMenuSelected);
  registerAction("preferencesMenuSelected:", &ZKApplicationDelegate::preferencesMenuSelected);
  registerAction("supportMenuSelected:", &ZKApplicationDelegate::supportMenuSelected);
  registerAction("recentMenuSelected:", &ZKApplicationDelegate::recentMenuSelected);
  registerAction("toggleFullscreenKeyWindow:", &ZKApplicationDelegate::toggleFullscreenKeyWindow);
  registerAction("terminate:", &ZKApplicationDelegate::terminate);
  registerAction("useDevMenuItemSelected:", &ZKApplicationDelegate::useDevMenuItemSelected);
  registerAction("useDev2MenuItemSelected:", &ZKApplicationDelegate::useDev2MenuItemSelected);
  registerAction("useDevCSMenuItemSelected:", &ZKApplicationDelegate::useDevCSMenuItemSelected);
}

ZKApplicationDelegate::~ZKApplicationDelegate() {
  *alive_ = false;
  clearWeakReferences();
}

ZKDocumentController* ZKApplicationDelegate::documentController() const {
  // Null when the shared controller is of another type, so callers have to test the result.
  return dynamic_cast<ZKDocumentController*>(&DocumentController::sharedDocumentController());
}

std::shared_ptr<ZKNBookManager> ZKApplicationDelegate::bookManager() const { return ZKNBookManager::sharedManager(); }
std::shared_ptr<ZKNTrunkManager> ZKApplicationDelegate::trunkManager() const { return ZKNTrunkManager::sharedManager(); }
std::shared_ptr<ZKNDownloadManager> ZKApplicationDelegate::downloadManager() const {
  return ZKNDownloadManager::sharedManager();
}
std::shared_ptr<ZKNSyncManager> ZKApplicationDelegate::syncManager() const { return ZKNSyncManager::sharedManager(); }
ZKShopsOrganizer& ZKApplicationDelegate::shopsOrganizer() const { return ZKShopsOrganizer::sharedOrganizer(); }

Window* ZKApplicationDelegate::shelfWindow() const {
  // Null until launch has made the shelf; the alerts that use it as their parent pass that null
  // on.
  return shelfWindowController_ ? shelfWindowController_->window() : nullptr;
}

// ---- applicationWillFinishLaunching ----

QString ZKApplicationDelegate::singleInstanceKey() {
  return stringByAppendingPathComponent(FileManager::applicationSupportDirectory(), QStringLiteral("zknReader"));
}

bool ZKApplicationDelegate::isRunningSameBundleIdentifier() {
  QString error;
  // There are three outcomes. A successful claim returns false and launch goes on. A failed claim
  // with no error text means the arguments were passed to the running instance, and one with error
  // text shows an alert; both return true, and checkMultipleLaunch then ends this process.
  if (Application::shared().claimSingleInstance(singleInstanceKey(), arguments_, &error)) return false;
  // The running instance took the links and files: end without a word.
  if (error.isEmpty()) return true;
  ZKAlert::alertWithMessage(ZKLocalizedString(QStringLiteral("Pagewren is already launched")));
  return true;
}

bool ZKApplicationDelegate::checkMultipleLaunch() {
  if (!isRunningSameBundleIdentifier()) return true;
  Application::shared().terminate();
  // The request to terminate is followed by a normal return, so the caller must stop on false.
  return false;
}

void ZKApplicationDelegate::applicationWillFinishLaunching() {
  // Leaving here keeps a second instance from showing a splash or handling the arguments itself.
  if (!checkMultipleLaunch()) return;
  observeAppleEventHandler();
  showSplashWindow();
  // What the command line names arrives as the desktop's opened files and links would.
  Application::shared().handleArguments(arguments_, QDir::currentPath());
}

void ZKApplicationDelegate::showSplashWindow() {
  splashWindowController_ = std::make_unique<ZKSplashWindowController>();
  splashWindowController_->showWindow();
  // This object holds the only lasting strong reference to alive_, so the weak copy expires with
  // it and the timer cannot touch a deleted delegate.
  std::weak_ptr<bool> alive = alive_;
  RunLoop::mainQueueAfter(2.0, [this, alive] {
    if (alive.lock()) hideSplashWindow();
  });
}

void ZKApplicationDelegate::hideSplashWindow() {
  // Lets the two-second timer fire harmlessly when the splash was already hidden by an earlier
  // call.
  if (!splashWindowController_) return;
  if (Window* w = splashWindowController_->window()) w->close();
  splashWindowController_.reset();
}

// ---- applicationDidFinishLaunching ----

void ZKApplicationDelegate::migrateDefaults() { ZKMigrateDefaults(UserDefaults::standardUserDefaults()); }

void ZKApplicationDelegate::registerDefaults() { ZKRegisterDefaults(UserDefaults::standardUserDefaults()); }

void ZKApplicationDelegate::applicationDidFinishLaunching() {
  // Must come before the settings are read below, so that choices stored under old keys already
  // count in this launch: an old "ZK zkdl help" of true turns the download help off here.
  migrateDefaults();
  registerDefaults();
  prepareRecentBooksMenu();
  prepareViewMenu();
  ZKNZknxFile::libraryInitialize();
  ZKNZknpreFile::libraryInitialize();
  // Before the manager opens: a file too damaged to open is recovered there.
  observers_.push_back(NotificationCenter::defaultCenter().addObserverForName(
      ZKNBookManagerLibraryDamagedNotification, nullptr,
      [this](const Notification& n) { showLibraryDamagedAlert(n); }));
  auto books = bookManager();
  auto trunk = trunkManager();
  // Without a trunk manager the second argument is false, the same as for a user with no login
  // parameters.
  if (books) books->setupFilterFoldersForEditing(false, trunk && trunk->hasLoginParameters());
  if (trunk) trunk->setDelegate(this);
  if (books) {
    books->removePreinstallBooks();
    books->verifyBooksDirectory();
    books->verifyDuplicatedBooks();
  }
  UserDefaults& defaults = UserDefaults::standardUserDefaults();
  if (defaults.boolForKey(ZKVisibleDownloadFileHelpKey)) showDownloadFileHelp();
  if (defaults.boolForKey(ZKVisibleCopyrightKey)) showCopyrightWindow();
  if (defaults.boolForKey(ZKVisibleBookshelfMessageKey)) showBookshelfAlert();
  // Starts before the shelf exists; the alert looks up shelfWindow() only when the answer is
  // handled.
  checkVersion();
  if (auto downloads = downloadManager()) {
    downloads->setDelegate(this);
    downloads->cleanThumbnailDirectory();
    downloads->cleanSpineDirectory();
  }
  // The maker is an empty std::function until one is installed, and calling an empty one throws,
  // hence the test. Without a shelf the launch still continues.
  if (auto& maker = ZKAppShelf::maker()) shelfWindowController_ = maker();
  if (shelfWindowController_) {
    // Without a desktop that reports activation, the shelf becoming key is the first one.
    observers_.push_back(NotificationCenter::defaultCenter().addObserverForName(
        WindowDidBecomeKeyNotification, shelfWindow(), [this](const Notification&) {
          // Once the desktop has reported an activation, everActive_ turns this substitute off for
          // good, and didBecomeActive keeps it from counting twice before that.
          if (!everActive_ && !statuses_.didBecomeActive) applicationDidBecomeActive();
        }));
    // Shown only after the observer is in place, because showing the window can make it key at
    // once.
    shelfWindowController_->showWindow();
  }
  checkLibraryAfterFirstTiles();
  observers_.push_back(NotificationCenter::defaultCenter().addObserverForName(
      WindowWillCloseNotification, nullptr, [this](const Notification&) {
        std::weak_ptr<bool> alive = alive_;
        // The notification comes before the window has closed, so it could still count as visible.
        // Queuing the check lets the close finish first.
        RunLoop::mainQueueAsync([this, alive] {
          if (alive.lock()) terminateAfterLastWindowClosed();
        });
      }));
  hasFinishedLaunching();
}

void ZKApplicationDelegate::showDownloadFileHelp() {
  ZKAlert::alertWithMessage(ZKLocalizedString(QStringLiteral("Download File Help Text")), nullptr);
  // Cleared whatever the user answers, so the help appears once; the bookshelf message instead
  // stays on until its box is ticked.
  UserDefaults::standardUserDefaults().setBool(false, ZKVisibleDownloadFileHelpKey);
}

void ZKApplicationDelegate::showCopyrightWindow() {
  if (!copyrightWindowController_) copyrightWindowController_ = std::make_unique<ZKCopyrightsWindowController>();
  copyrightWindowController_->setSheet(false);
  Window* window = copyrightWindowController_->window();
  // Runs a modal loop, so the launch steps after this call wait until the window is dismissed.
  Application::shared().runModalForWindow(window);
  // Only takes the window off screen; the controller is kept and used again at the next call.
  window->orderOut();
}

void ZKApplicationDelegate::showBookshelfAlert() {
  QString message;
  const QString path = Bundle::mainBundle().pathForResource(QStringLiteral("BookshelfMessage"), QStringLiteral("txt"));
  // The file is opened only when the resource was found; otherwise the message stays empty.
  if (QFile file(path); !path.isNull() && file.open(QIODevice::ReadOnly)) message = QString::fromUtf8(file.readAll());
  ZKAlert::alertWithMessage(message, nullptr, QString(), QString(), QString(), ZKLocalizedString(QStringLiteral("OK")),
                            nullptr, true, ZKLocalizedString(QStringLiteral("Do not show this notification again")),
                            false, [](qint64, bool suppressed) {
                              if (suppressed)
                                UserDefaults::standardUserDefaults().setBool(false, ZKVisibleBookshelfMessageKey);
                            });
}

void ZKApplicationDelegate::checkLibraryAfterFirstTiles() {
  std::weak_ptr<bool> alive = alive_;
  // Two routes lead here: the first change in a folder's number of books, and a timer of 3.0
  // seconds. Clearing the observer ends the first route but does not cancel the timer.
  auto start = [this, alive] {
    if (!alive.lock()) return;
    firstTilesObserver_ = {};
    if (auto books = bookManager()) books->startStoreCheck();
  };
  // The callback only queues start, because start replaces firstTilesObserver_, the registration
  // whose callback is then running.
  firstTilesObserver_ = NotificationCenter::defaultCenter().addObserverForName(
      ZKNBookFolderNumberOfBooksChangedNotification, nullptr,
      [start](const Notification&) { RunLoop::mainQueueAsync(start); });
  // An empty library shows no tiles.
  RunLoop::mainQueueAfter(3.0, start);
}

void ZKApplicationDelegate::showLibraryDamagedAlert(const Notification& notification) {
  // The shelf shows the recovered library in place of the damaged one.
  if (shelfWindowController_ && shelfWindowController_->startedBrowse()) shelfWindowController_->startBrowsing();
  // The shelf reload above happens at each notification, while the alert shows once in the
  // delegate's life.
  if (libraryDamageShown_) return;
  libraryDamageShown_ = true;
  const QString message = format(ZKLocalizedString(QStringLiteral("The library was damaged")),
                                 notification.userInfo.value(QStringLiteral("recoveredBooks")).toLongLong());
  const QString kept = format(ZKLocalizedString(QStringLiteral("The damaged library was kept")),
                              notification.userInfo.value(QStringLiteral("damagedPath")).toString());
  // A sheet on the shelf: the main loop goes on.
  ZKAlert::alertWithMessage(message, shelfWindow(), kept, QString(), QString(),
                            ZKLocalizedString(QStringLiteral("OK")), nullptr, false, QString(), false, nullptr);
}

void ZKApplicationDelegate::checkVersion() {
  auto trunk = trunkManager();
  if (!trunk) return;
  std::weak_ptr<bool> alive = alive_;
  trunk->getReaderVersion([this, alive](const QString& latest, const QString& minimum, const QUrl& address,
                                        const QString&, const Error& error) {
    // A failed request is dropped without a message, so being offline does not disturb the launch.
    if (!alive.lock() || error) return;
    showVersionAlert(latest, minimum, address.toString());
  });
}

namespace {

// Only a secure web address is handed to the system.
void openDownloadAddress(const QString& address) {
  // Strict parsing makes a malformed address invalid instead of repairing it. An address that
  // fails any of the tests is ignored silently.
  const QUrl url(address, QUrl::StrictMode);
  if (address.isEmpty() || !url.isValid() || url.scheme().compare(QStringLiteral("https"), Qt::CaseInsensitive) != 0 ||
      url.host().isEmpty())
    return;
  Workspace::openURL(url);
}

}  // namespace

void ZKApplicationDelegate::showVersionAlert(const QString& latest, const QString& minimum, const QString& address) {
  const auto running = ZKNVersionValue::versionFromBundle();
  const auto minimumVersion = ZKNVersionValue::versionWithString(minimum);
  const auto latestVersion = ZKNVersionValue::versionWithString(latest);
  // A result of -1 means the running version is older. With 3.1 running, a minimum of 3.2 and a
  // latest of 3.5, this branch is taken: the first button opens the download, and either answer
  // ends the application. The return keeps the optional alert from following.
  if (running->versionCompare(*minimumVersion) == -1) {
    ZKAlert::alertWithMessage(
        format(ZKLocalizedString(QStringLiteral("Newer version of app exists, update is needed")), latest),
        shelfWindow(), QString(), QString(), ZKLocalizedString(QStringLiteral("Terminate Application")),
        ZKLocalizedString(QStringLiteral("Download Update")), nullptr, false, QString(), false,
        [address](qint64 returnCode, bool) {
          if (returnCode == AlertFirstButtonReturn) openDownloadAddress(address);
          Application::shared().terminate();
        });
    return;
  }
  UserDefaults& defaults = UserDefaults::standardUserDefaults();
  // Reached only when the minimum is met: with 3.3 running, a minimum of 3.2 and a latest of 3.5,
  // the user may go on working. The suppression setting counts only here, never for the required
  // update above.
  if (running->versionCompare(*latestVersion) == -1 && !defaults.boolForKey(ZKLastestVersionSuppressionKey)) {
    ZKAlert::alertWithMessage(format(ZKLocalizedString(QStringLiteral("Newer version of app exists")), latest),
                              shelfWindow(), QString(), QString(), ZKLocalizedString(QStringLiteral("Update Later")),
                              ZKLocalizedString(QStringLiteral("Download Update")), nullptr, true,
                              ZKLocalizedString(QStringLiteral("Do not show this message again")), false,
                              [address](qint64 returnCode, bool suppressed) {
                                if (returnCode == AlertFirstButtonReturn) openDownloadAddress(address);
                                if (suppressed)
                                  UserDefaults::standardUserDefaults().setBool(true, ZKLastestVersionSuppressionKey);
                              });
  }
}

void ZKApplicationDelegate::hasFinishedLaunching() {
  bool restored = false;
  // restored reports whether unfinished downloads were brought back; they are started further down
  // only after the device update has succeeded.
  if (auto books = bookManager()) books->restoreDownloadingBooks(&restored);

  NotificationCenter& center = NotificationCenter::defaultCenter();
  observers_.push_back(center.addObserverForName(ZKNBookWillRemoveNotification, nullptr,
                                                 [this](const Notification& n) { bookManagerWillRemoveBook(n); }));
  observers_.push_back(center.addObserverForName(ZKNTrunkManagerUnregisterAccountConnectionNotification, nullptr,
                                                 [this](const Notification& n) { unregisterAccountConnection(n); }));
  observers_.push_back(
      center.addObserverForName(ZKSettingsWindowControllerDidEndLoginParametersNotification, nullptr,
                                [this](const Notification& n) { settingsWindowControllerDidEndLoginParameters(n); }));

  std::weak_ptr<bool> alive = alive_;
  auto trunk = trunkManager();
  UserDefaults& defaults = UserDefaults::standardUserDefaults();
  // One of three paths is taken: refresh the session of a connected trunkroom, update the devices
  // of an account that has login parameters, or offer the Cloud page to a user with neither.
  if (auto trunkroom = trunk ? trunk->connectedTrunkroom() : nullptr) {
    trunkroom->updateSession([alive, trunk](const QString&, const Error& error) {
      // Success needs no action; an error is shown and the trunkroom is disconnected.
      if (!alive.lock() || !error) return;
      ZKNTrunkErrorShowAlert(error);
      trunk->setConnectedTrunkroom(nullptr);
    });
  } else if (trunk && trunk->hasLoginParameters()) {
    trunk->updateRegisteredDevices(true, [this, alive, restored](const ZKNTrunkDeviceList&,
                                                                 const ZKNTrunkDealerList& shopInfos,
                                                                 const QString&, const Error& error) {
      if (!alive.lock() || error) return;
      // The shop list is handed over before any restored download starts.
      shopsOrganizer().setOriginalShopInfos(QVariant(shopInfos));
      if (restored)
        if (auto downloads = downloadManager()) downloads->start(true);
    });
  } else if (defaults.boolForKey(ZKVisibleCloudSettingsWhenLaunchingKey)) {
    // Without an account the Cloud page opens by itself, once.
    showCloudSettingsWindow();
    defaults.setBool(false, ZKVisibleCloudSettingsWhenLaunchingKey);
  }
  // An activation during launch only set the flag, because launch had not finished; its service
  // check is made up for here.
  if (statuses_.didBecomeActive) trunkServiceInformation();
  statuses_.hasFinishedLaunching = true;
}

// ---- Activation and shutdown ----

void ZKApplicationDelegate::terminateAfterLastWindowClosed() {
  if (!applicationShouldTerminateAfterLastWindowClosed()) return;
  // Hidden windows and windows without a title bar do not keep the application running; one
  // visible titled window does.
  for (Window* window : Window::windows())
    if (window->isVisible() && (window->styleMask() & WindowStyleMask::Titled)) return;
  Application::shared().terminate();
}

void ZKApplicationDelegate::applicationDidBecomeActive() {
  // Suppose the shelf becomes key before the desktop reports anything: that call sets
  // didBecomeActive and counts as the activation. The desktop's first report then only sets
  // everActive_ and returns, so the service is not checked twice. After a resignation clears
  // didBecomeActive, the next report goes through to the check.
  if (Application::shared().isActive() && !everActive_) {
    everActive_ = true;
    // The shelf becoming key already counted as this first activation.
    if (statuses_.didBecomeActive) return;
  }
  statuses_.didBecomeActive = true;
  if (statuses_.hasFinishedLaunching) trunkServiceInformation();
}

void ZKApplicationDelegate::applicationWillResignActive() {
  // A series answer is reused only while the application stays in front.
  ZKNSeriesManager::sharedManager()->removeAllSeriesInfo();
  for (const auto& document : DocumentController::sharedDocumentController().documents()) {
    // Documents of other types are skipped; the image and text reader controllers share no common
    // type here, so each is cast for separately.
    if (!dynamic_cast<ZKDocument*>(document.get())) continue;
    for (const auto& controller : document->windowControllers()) {
      if (auto* image = dynamic_cast<ZKBookWindowController*>(controller.get()))
        image->suspendBook();
      else if (auto* text = dynamic_cast<ZKTextBookWindowController*>(controller.get()))
        text->suspendBook();
    }
  }
  // Cleared so that the next activation counts as new and checks the service again.
  statuses_.didBecomeActive = false;
}

void ZKApplicationDelegate::applicationWillTerminate() {
  // Readers close before the save below, so that the places they leave are part of what is
  // written.
  if (auto* documents = documentController()) documents->closeAllBookDocuments();
  ZKNSeriesManager::sharedManager()->removeAllSeriesInfo();
  // The closed readers' places go to disk on the store's own queue: the
  // process waits for that write (a few seconds at most, all local) so a
  // quit keeps them as closing a window does.
  if (auto books = bookManager()) {
    // Shared with the completion because that may run after the five-second limit, when this
    // function's own variables are gone.
    auto written = std::make_shared<bool>(false);
    // The flag is set on an error too, so a failed save ends the wait at once instead of using up
    // the limit.
    books->save([written](const platform::Error&) { *written = true; });
    // Runs the loop while waiting, so queued work can still be delivered. After 5.0 seconds the
    // quit goes on with only a warning in the log.
    if (!RunLoop::runUntil([written] { return *written; }, 5.0))
      qWarning() << "library: the last save did not end before quitting";
  }
}
