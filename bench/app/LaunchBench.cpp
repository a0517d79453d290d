// From process start to the shelf window's first frame with tiles over the
// shared 100,000-book library (or the data root given), ten runs: the median
// and the worst. Each run is a fresh process of this program in its child
// mode (exec, dynamic loading, store opening and the first folder included);
// offscreen, the first-run notices marked shown, the store's sheet answered.
//   bench_app_launch [DATA_ROOT]
#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <unistd.h>
#include <vector>

#include "app/ZKAppShelf.h"
#include "app/ZKApplicationDelegate.h"
#include "bench/support/BenchLibrary.h"
#include "tests/support/ZKNOfflineManagers.h"
#include "tests/support/ZKNOfflineDownloadManager.h"
#include "imagereader/ZKDocumentController.h"
#include "platform/core/RunLoop.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Button.h"
#include "platform/ui/Window.h"
#include "shelf/ZKBrowseViewController.h"
#include "shelf/ZKCollectionView.h"
#include "shelf/ZKShelfViewController.h"
#include "shelf/ZKShelfWindowController.h"

namespace {

// One launch: prints "frame <tiles>" once the shelf's grid shows tiles and
// the window has painted them, then ends at once.
int child(int argc, char** argv) {
  QApplication app(argc, argv);
  auto& defaults = platform::UserDefaults::standardUserDefaults();
  for (const char* key : {"visibleDownloadFileHelp", "visibleCopyright", "visibleBookshelfMessage"})
    defaults.setBool(false, QString::fromLatin1(key));
  platform::Alert::setPresenter([](platform::Alert& alert, bool show) {
    if (show) platform::RunLoop::mainQueueAsync([a = &alert] { if (a->isShown()) a->buttons()[0]->performClick(); });
  });
  ZKNTrunkManager::setSharedManager(std::make_shared<ZKNOfflineTrunkManager>());
  ZKNSyncManager::setSharedManager(std::make_shared<ZKNOfflineSyncManager>());
  ZKNDownloadManager::setSharedManager(std::make_shared<ZKNOfflineDownloadManager>());
  ZKDocumentController documents;
  platform::DocumentController::setSharedDocumentController(&documents);
  ZKAppShelf::installShelfWindowMaker();

  ZKApplicationDelegate delegate;
  platform::Application::shared().setDelegate(&delegate);
  platform::Application::shared().setMainMenu(ZKApplicationDelegate::buildMainMenu());
  delegate.applicationDidFinishLaunching();
  auto* window = dynamic_cast<ZKShelfWindowController*>(&delegate.shelfWindowController()->windowController());
  if (!window) return 2;
  ZKCollectionView* grid = window->shelfViewController()->browseViewController()->collectionView();
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    const size_t tiles = grid->visibleAllItemViews().size();
    if (tiles == 0) return;
    window->window()->hostWidget()->repaint();
    std::printf("frame %zu\n", tiles);
    std::fflush(stdout);
    _exit(0);
  });
  poll.start(1);
  return app.exec();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && qstrcmp(argv[1], "--child") == 0) {
    qputenv("XDG_DATA_HOME", argv[2]);
    return child(argc, argv);
  }
  QString root;
  if (argc >= 2) {
    root = QString::fromLocal8Bit(argv[1]);
  } else {
    QCoreApplication app(argc, argv);
    benchlib::ensureLibrary();
    root = benchlib::dataRoot();
  }
  QTemporaryDir config;
  std::vector<double> ms;
  size_t tiles = 0;
  for (int run = 0; run < 10; ++run) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    QElapsedTimer timer;
    timer.start();
    process.start(QString::fromLocal8Bit(argv[0]), {QStringLiteral("--child"), root});
    QByteArray out;
    while (!out.contains('\n') && process.waitForReadyRead(60000)) out += process.readAllStandardOutput();
    const double elapsed = double(timer.nsecsElapsed()) / 1e6;
    process.waitForFinished();
    if (!out.startsWith("frame ")) {
      std::fprintf(stderr, "run %d: no frame with tiles (%s)\n", run, process.readAllStandardError().constData());
      return 1;
    }
    tiles = out.mid(6).trimmed().toULongLong();
    ms.push_back(elapsed);
  }
  std::vector<double> sorted = ms;
  std::sort(sorted.begin(), sorted.end());
  std::printf("process start to the shelf's first frame with tiles (%zu tiles), %s, 10 runs: median %.1f ms, worst %.1f ms "
              "(first %.1f ms)\n",
              tiles, qPrintable(root), (sorted[4] + sorted[5]) / 2, sorted.back(), ms.front());
  return 0;
}
