#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <memory>

#include "app/ZKSettingsWindowController.h"
#include "cloud/ZKNSyncManager.h"
#include "downloads/ZKNDownloadManager.h"
#include "library/neighbours/ZKNTrunkManager.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/Responder.h"

class ZKAboutWindowController;
class ZKAlert;
class ZKAppShelf;
class ZKCopyrightsWindowController;
class ZKDocumentController;
class ZKNBookManager;
class ZKShopsOrganizer;
class ZKSplashWindowController;

namespace platform {
class Menu;
class MenuItem;
class WindowController;
}  // namespace platform

// Posted when the current book of another device is a trunk book of the
// browsed folder; the shelf refreshes that folder.
inline const QString ZKApplicationDelegateDidShouldTrunkBookNotification =
    QStringLiteral("ZKApplicationDelegateDidShouldTrunkBookNotification");

// The root of the running application: the launch in its fixed order, the
// download links and files handed to it, the main menu, the checks of the
// trunk service at each activation and the shutdown. Menu commands without
// a target end at it (it is the application's responder).
class ZKApplicationDelegate : public platform::Responder,
                              public platform::ApplicationDelegate,
                              public ZKNTrunkManagerDelegate,
                              public ZKNDownloadManagerDelegate {
 public:
  struct Statuses {
    bool hasFinishedLaunching = false;
    bool didBecomeActive = false;
    bool checkedTrunkStatus = false;
    bool checkingTrunkStatus = false;
    bool shouldIgnoreConnect1003Alert = false;
  };

  // `arguments` are the command line's, without the program.
  explicit ZKApplicationDelegate(QStringList arguments = {});
  ~ZKApplicationDelegate() override;
  ZKApplicationDelegate(const ZKApplicationDelegate&) = delete;
  ZKApplicationDelegate& operator=(const ZKApplicationDelegate&) = delete;

  const Statuses& statuses() const { return statuses_; }
  const QStringList& openingFilePaths() const { return openingFilePaths_; }
  ZKSplashWindowController* splashWindowController() const { return splashWindowController_.get(); }
  ZKAboutWindowController* aboutWindowController() const { return aboutWindowController_.get(); }
  // The preferences window, built afresh by each Preferences command.
  const std::shared_ptr<ZKSettingsWindowController>& settingsWindowController() const {
    return settingsWindowController_;
  }
  ZKCopyrightsWindowController* copyrightWindowController() const { return copyrightWindowController_.get(); }
  ZKAppShelf* shelfWindowController() const { return shelfWindowController_.get(); }
  const std::shared_ptr<ZKAlert>& readingCurrentBookAlert() const { return readingCurrentBookAlert_; }
  const std::shared_ptr<ZKAlert>& downloadCurrentBookAlert() const { return downloadCurrentBookAlert_; }

  // The shared instances; the delegate neither makes nor owns them.
  ZKDocumentController* documentController() const;
  std::shared_ptr<ZKNBookManager> bookManager() const;
  std::shared_ptr<ZKNTrunkManager> trunkManager() const;
  std::shared_ptr<ZKNDownloadManager> downloadManager() const;
  std::shared_ptr<ZKNSyncManager> syncManager() const;
  ZKShopsOrganizer& shopsOrganizer() const;
  std::shared_ptr<platform::Menu> chapterMenu() const;

  // ---- Start-up and shutdown ----
  void applicationWillFinishLaunching() override;
  void applicationDidFinishLaunching() override;
  void applicationDidBecomeActive() override;
  void applicationWillResignActive() override;
  void applicationWillTerminate() override;
  bool applicationShouldTerminateAfterLastWindowClosed() const { return true; }
  // Ends the application when no titled window is left on screen.
  void terminateAfterLastWindowClosed();
  bool applicationShouldOpenUntitledFile() const { return false; }

  // False when another instance runs (this one ends).
  bool checkMultipleLaunch();
  bool isRunningSameBundleIdentifier();
  void observeAppleEventHandler();
  void showSplashWindow();
  void hideSplashWindow();
  void migrateDefaults();
  void registerDefaults();
  void showDownloadFileHelp();
  void showCopyrightWindow();
  void showBookshelfAlert();
  // The library's check runs once the shelf has shown its first tiles; a
  // damaged library is told in one alert.
  void checkLibraryAfterFirstTiles();
  void showLibraryDamagedAlert(const platform::Notification& notification);
  void checkVersion();
  void hasFinishedLaunching();
  bool shouldUseUpdateSession() override { return true; }
  // The single-instance key: the library's root directory.
  static QString singleInstanceKey();

  // ---- Opened files, links and notifications ----
  // application:openFiles:; only zkdl files are taken.
  void openFiles(const QStringList& paths) override;
  // handleGetURLEvent:withReplyEvent:
  void openLink(const QString& link) override;
  void openURL(const QUrl& url) override;
  void handleGetURL(const QString& address);
  QString loginCallbackScheme() const;
  // The preferences window on its Cloud page, made when there is none.
  void showCloudSettingsWindow();
  void downloadManagerOpenBook(ZKNDownloadManager& manager, const std::shared_ptr<ZKNBook>& book) override;
  void downloadManagerShowError(ZKNDownloadManager& manager, const platform::Error& error) override;
  void bookManagerWillRemoveBook(const platform::Notification& notification);
  void unregisterAccountConnection(const platform::Notification& notification);
  void settingsWindowControllerDidEndLoginParameters(const platform::Notification& notification);

  // ---- Menus ----
  // The main menu with its tagged places; installed on the application.
  static std::shared_ptr<platform::Menu> buildMainMenu();
  void prepareRecentBooksMenu();
  void prepareViewMenu();
  void recentMenuSelected(QObject* sender);
  void toggleFullscreenKeyWindow(QObject* sender);
  std::optional<bool> validateMenuItem(platform::MenuItem* item) override;
  void aboutMenuSelected(QObject* sender);
  void preferencesMenuSelected(QObject* sender);
  void supportMenuSelected(QObject* sender);
  void terminate(QObject* sender);
  // Built on request; no step of the start-up installs it.
  std::shared_ptr<platform::MenuItem> prepareDeveloperMenu();
  void useDevMenuItemSelected(QObject* sender);
  void useDev2MenuItemSelected(QObject* sender);
  void useDevCSMenuItemSelected(QObject* sender);
  // The support form's address.
  static QUrl supportURL();

  // ---- Trunk-service and current-book checks ----
  void trunkServiceInformation();
  void checkTrunkStatus();
  platform::WindowController* firstBookWindowController() const;
  platform::WindowController* firstLiteralBookWindowController() const;

 private:
  using CurrentBookInfo = ZKNSyncManager::CurrentBook;
  void finishTrunkStatusCheck();
  void currentBookStep(const CurrentBookInfo& current);
  void showReadingAlert(const CurrentBookInfo& current);
  void showDownloadAlert(const CurrentBookInfo& current);
  void downloadCurrentBook(const CurrentBookInfo& current);
  void takeServerCondition(const QString& bookID, bool open);
  static void endAlert(std::shared_ptr<ZKAlert>& alert, quint64& generation);
  void downloadZkdlFile(const QString& path);
  platform::Window* shelfWindow() const;
  void shelfStartBrowsing();
  void showVersionAlert(const QString& latest, const QString& minimum, const QString& address);
  bool isReaderWindowController(const platform::WindowController* controller) const;

  QStringList arguments_;
  Statuses statuses_;
  QStringList openingFilePaths_;
  std::unique_ptr<ZKSplashWindowController> splashWindowController_;
  std::unique_ptr<ZKAboutWindowController> aboutWindowController_;
  std::shared_ptr<ZKSettingsWindowController> settingsWindowController_;
  std::unique_ptr<ZKCopyrightsWindowController> copyrightWindowController_;
  std::unique_ptr<ZKAppShelf> shelfWindowController_;
  std::shared_ptr<ZKAlert> readingCurrentBookAlert_;
  std::shared_ptr<ZKAlert> downloadCurrentBookAlert_;
  // Counted up whenever an alert ends or is replaced; a completion of an
  // older one does nothing.
  quint64 readingAlertGeneration_ = 0;
  quint64 downloadAlertGeneration_ = 0;
  // Whether the desktop ever reported the application active.
  bool everActive_ = false;
  bool libraryDamageShown_ = false;
  platform::NotificationObserver firstTilesObserver_;
  std::vector<platform::NotificationObserver> observers_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
