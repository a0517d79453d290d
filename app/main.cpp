// The process entry: installs the managers and makers this build ships,
// hands the command line to the application delegate and runs the launch.
#include <QApplication>
#include <QStringList>
#include <memory>

#include "app/ZKAppRenderer.h"
#include "app/ZKAppShelf.h"
#include "app/ZKApplicationDelegate.h"
#include "cloud/account/ZKNTrunkManagerImpl.h"
#include "cloud/sync/ZKNSyncManagerImpl.h"
#include "foundation/ZKNCredentialStore.h"
#include "downloads/ZKNOfflineDownloadManager.h"
#include "imagereader/ZKBookWindowController.h"
#include "imagereader/ZKDocumentController.h"
#include "library/ZKNBookManager.h"
#include "library/ZKSeriesOrganizer.h"
#include "platform/ui/Application.h"
#include "platform/ui/Responder.h"
#include "sidebar/ZKUtilitiesViewController.h"
#include "textreader/ZKLiteralBookWindowController.h"

int main(int argc, char** argv) {
  QApplication qtApplication(argc, argv);
  QApplication::setApplicationName(QStringLiteral("zkreader"));
  // The delegate decides when the last window's close ends the application.
  QApplication::setQuitOnLastWindowClosed(false);

  // The trunk room's own manager; without store addresses in the settings
  // its requests fail and the shelf browses the local library. The reading
  // states sync through it; downloads are the offline stand-in until they
  // are built.
  ZKNTrunkManager::setSharedManager(std::make_shared<ZKNTrunkManagerImpl>(ZKNCredentialStore::defaultStore()));
  ZKNSyncManager::setSharedManager(ZKNSyncManagerImpl::create());
  ZKSeriesOrganizer::sharedOrganizer();
  ZKNDownloadManager::setSharedManager(std::make_shared<ZKNOfflineDownloadManager>());

  auto documents = std::make_unique<ZKDocumentController>();
  platform::DocumentController::setSharedDocumentController(documents.get());
  ZKInstallTextRenderer();
  ZKUtilitiesViewController::installBookInformationPaneMaker();
  ZKLiteralBookWindowControllerInstall();
  ZKTextReaderRegisterDefaults();
  ZKAppShelf::installShelfWindowMaker();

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
