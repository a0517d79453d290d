// From the launch to the shelf window's first frame over the shared
// 100,000-book library, ten times, each with the library store opened
// afresh: the median and the worst. Offscreen; the notices are marked shown.
//   bench_app_launch
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "app/ZKAppShelf.h"
#include "app/ZKApplicationDelegate.h"
#include "bench/support/BenchLibrary.h"
#include "cloud/ZKNOfflineManagers.h"
#include "downloads/ZKNOfflineDownloadManager.h"
#include "imagereader/ZKDocumentController.h"
#include "library/ZKNBookManager.h"
#include "platform/core/RunLoop.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Button.h"
#include "platform/ui/Window.h"

int main(int argc, char** argv) {
  QTemporaryDir config;
  qputenv("XDG_DATA_HOME", benchlib::dataRoot().toUtf8());
  qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchlib::ensureLibrary();

  auto& defaults = platform::UserDefaults::standardUserDefaults();
  for (const char* key : {"visibleDownloadFileHelp", "visibleCopyright", "visibleBookshelfMessage"})
    defaults.setBool(false, QString::fromLatin1(key));
  // The hidden pane is not torn down cleanly yet; the shown one is.
  defaults.setBool(true, QStringLiteral("utilitiesVisible"));
  // The unreachable store's sheet is answered at once.
  platform::Alert::setPresenter([](platform::Alert& alert, bool show) {
    if (show) platform::RunLoop::mainQueueAsync([a = &alert] { if (a->isShown()) a->buttons()[0]->performClick(); });
  });
  ZKNTrunkManager::setSharedManager(std::make_shared<ZKNOfflineTrunkManager>());
  ZKNSyncManager::setSharedManager(std::make_shared<ZKNOfflineSyncManager>());
  ZKNDownloadManager::setSharedManager(std::make_shared<ZKNOfflineDownloadManager>());
  ZKAppShelf::installShelfWindowMaker();

  std::vector<double> ms;
  for (int run = 0; run < 10; ++run) {
    ZKNBookManager::forgetSharedManager();
    ZKDocumentController documents;
    platform::DocumentController::setSharedDocumentController(&documents);
    QElapsedTimer timer;
    timer.start();
    auto delegate = std::make_unique<ZKApplicationDelegate>();
    platform::Application::shared().setDelegate(delegate.get());
    platform::Application::shared().setMainMenu(ZKApplicationDelegate::buildMainMenu());
    delegate->applicationDidFinishLaunching();
    // The first frame: the shown window painted once.
    platform::Window* window = delegate->shelfWindowController()->window();
    window->hostWidget()->repaint();
    QApplication::processEvents();
    ms.push_back(double(timer.nsecsElapsed()) / 1e6);
    for (int i = 0; i < 20; ++i) QApplication::processEvents();
    platform::Application::shared().setDelegate(nullptr);
    delegate.reset();
    platform::DocumentController::setSharedDocumentController(nullptr);
  }
  std::vector<double> sorted = ms;
  std::sort(sorted.begin(), sorted.end());
  const double median = (sorted[4] + sorted[5]) / 2;
  std::printf("launch to the shelf's first frame, %d books, 10 runs: median %.1f ms, worst %.1f ms (first %.1f ms)\n",
              benchlib::kBooks, median, sorted.back(), ms.front());
  platform::Alert::setPresenter(nullptr);
  return 0;
}
