// The process entry: installs the managers and makers this build ships,
// hands the command line to the application delegate and runs the launch.
#include <QApplication>
#include <QStringList>
#include <QtDebug>
#include <memory>

#include "app/ZKAppRenderer.h"
#include "app/ZKAppShelf.h"
#include "app/ZKAppShelfShops.h"
#include "app/ZKApplicationDelegate.h"
#include "app/ZKDeployment.h"
#include "app/ZKDesktopIntegration.h"
#include "cloud/account/ZKNTrunkManagerImpl.h"
#include "cloud/sync/ZKNBookCloudSyncImpl.h"
#include "cloud/sync/ZKNSyncManagerImpl.h"
#include "cloud/sync/ZKNUploadManagerImpl.h"
#include "foundation/ZKAlert.h"
#include "foundation/ZKNCredentialStore.h"
#include "downloads/ZKNDownloadManager.h"
#include "imagereader/ZKBookWindowController.h"
#include "imagereader/ZKDocumentController.h"
#include "library/ZKNBookManager.h"
#include "library/ZKSeriesOrganizer.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Responder.h"
#include "sidebar/ZKUtilitiesViewController.h"
#include "textreader/ZKLiteralBookWindowController.h"

namespace {

int runApplication() {
  // The store's addresses and keys come first: the managers read them.
  const ZKDeployment deployment = ZKDeployment::load();
  // A fault in a deployment file is told once more on screen, once the
  // application runs; the start goes on with what could be read.
  if (const QString message = deployment.message(); !message.isEmpty())
    platform::RunLoop::mainQueueAsync([message] { ZKAlert::alertWithMessage(message); });
  // Links opened from the desktop reach this application; the running
  // instance takes them over from a second start.
  QString desktopError;
  ZKDesktopIntegration::install(QCoreApplication::applicationFilePath(), {deployment.secondScheme()}, &desktopError);
  if (!desktopError.isEmpty()) qWarning().noquote() << "desktop entry:" << desktopError;
  // The trunk room's own manager; without store addresses in the settings
  // its requests fail and the shelf browses the local library. The reading
  // states sync through it; the download manager is the real one.
  ZKNTrunkManager::setSharedManager(std::make_shared<ZKNTrunkManagerImpl>(ZKNCredentialStore::defaultStore()));
  ZKNSyncManager::setSharedManager(ZKNSyncManagerImpl::create());
  // The library's cloud-cache tasks and the uploads.
  ZKNBookCloudSyncFactory::setShared(std::make_shared<ZKNBookCloudSyncFactoryImpl>());
  ZKNUploadManager::setSharedManager(std::make_shared<ZKNUploadManagerImpl>());
  ZKSeriesOrganizer::sharedOrganizer();
  ZKNDownloadManager::sharedManager();

  auto documents = std::make_unique<ZKDocumentController>();
  platform::DocumentController::setSharedDocumentController(documents.get());
  ZKInstallTextRenderer();
  ZKUtilitiesViewController::installBookInformationPaneMaker();
  ZKLiteralBookWindowControllerInstall();
  ZKTextReaderRegisterDefaults();
  ZKAppShelf::installShelfWindowMaker();
  ZKInstallShelfShops();

  platform::Application& application = platform::Application::shared();
  ZKApplicationDelegate delegate(QApplication::arguments().mid(1));
  application.setDelegate(&delegate);
  platform::setApplicationResponder(&delegate);
  application.setMainMenu(ZKApplicationDelegate::buildMainMenu());
  ZKBookWindowController::setChapterMenu(delegate.chapterMenu());

  const int code = application.run();

  application.setDelegate(nullptr);
  platform::setApplicationResponder(nullptr);
  platform::DocumentController::setSharedDocumentController(nullptr);
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication qtApplication(argc, argv);
  QApplication::setApplicationName(QStringLiteral("zkreader"));
  // The delegate decides when the last window's close ends the application.
  QApplication::setQuitOnLastWindowClosed(false);
  const int code = runApplication();
  // Calls still queued when the delegate and its windows are gone (deferred
  // releases of windows among them) are dropped before the application
  // itself goes: destroyed during its teardown, under its event-list lock,
  // a window among them would deadlock on that lock and quitting would hang.
  QCoreApplication::removePostedEvents(nullptr);
  return code;
}
