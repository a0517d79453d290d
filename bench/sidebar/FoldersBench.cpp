// The folders sidebar: a reload over a library of 100,000 books until the
// last badge has its count, and the recent-book tile of a 2,000-page zknx
// (the file is opened for its page numbers at every update).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>
#include <random>

#include "library/ZKNBook.h"
#include "library/ZKNBookFolder.h"
#include "library/ZKNBookManager.h"
#include "library/ZKNBookUserFolder.h"
#include "platform/core/Date.h"
#include "platform/ui/View.h"
#include "sidebar/ZKFoldersViewController.h"
#include "shelf/ZKRecentBookView.h"
#include "tests/sidebar/support/FakeSidebarNeighbours.h"

namespace {

// The directory is a function-local static first reached through ensureApplication(), so it is
// constructed before the QApplication there and removed only after that has been destroyed.
QTemporaryDir& home() {
  static QTemporaryDir dir;
  return dir;
}

void ensureApplication() {
  // The paths must be in the environment before the QApplication and the shared manager are
  // created. Later calls set the same values again, as home() keeps one path.
  qputenv("HOME", home().path().toUtf8());
  qputenv("XDG_DATA_HOME", (home().path() + "/data").toUtf8());
  qputenv("XDG_CACHE_HOME", (home().path() + "/cache").toUtf8());
  qputenv("XDG_CONFIG_HOME", (home().path() + "/config").toUtf8());
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // QApplication keeps a reference to argc and uses argv for its whole life, so both are static
  // like the application.
  static int argc = 1;
  static char name[] = "bench";
  static char* argv[] = {name, nullptr};
  static QApplication app(argc, argv);
}

// 100,000 books over the library, the trash and eight folders of the user.
ZKNBookManager& bigLibrary() {
  // Built once on first use and shared by both benchmarks, which call this before their timed
  // loops.
  static std::shared_ptr<ZKNBookManager> manager = [] {
    ensureApplication();
    auto m = ZKNBookManager::sharedManager();
    std::vector<std::shared_ptr<ZKNBookUserFolder>> folders;
    for (const auto& f : m->userFolders()) folders.push_back(f->userFolder());
    for (int i = 0; i < 8; ++i) {
      auto f = m->insertUserFolderWithName(QStringLiteral("folder %1").arg(i), ZKNUserFolderTypeUser);
      f->setDisplayOrder(qint64(i + 1));
      folders.push_back(f);
    }
    m->setupUserFolders();
    // The fixed seed gives the same sequence of draws on every run, so results stay comparable.
    std::mt19937 rng(11);
    const double now = platform::dateNow();
    for (int i = 0; i < 100000; ++i) {
      // The number is padded with zeros to ten digits, which keeps each ID unique and 20
      // characters long: 42 gives JPN-BEN00000000420-0.
      auto b = m->insertBook(QStringLiteral("JPN-BEN%1").arg(i, 10, 10, QLatin1Char('0')) + "0-0",
                             folders[rng() % folders.size()]);
      b->setState(qint64(1 + rng() % 4));
      // About half the books get an opened time, at most 200 days back and never later than now.
      if (rng() % 2) b->setOpenedTime(now - double(rng() % (200 * 86400)));
      if (rng() % 3) b->setDownloadedTime(now - double(rng() % (60 * 86400)));
      if (rng() % 5 == 0) b->setFlagReadEnd(true);
    }
    m->objectContext()->save();
    m->storageContext()->save();
    return m;
  }();
  return *manager;
}

void BM_ReloadToTheLastBadge(benchmark::State& state) {
  auto& m = bigLibrary();
  ZKFoldersViewController vc;
  vc.view()->setFrame({0, 0, 240, 2000});
  vc.view()->layoutSubtreeIfNeeded();
  qint64 rows = 0;
  for (auto _ : state) {
    // The reload leaves count requests pending, so events are pumped inside the timed loop until
    // none is left.
    vc.reloadItems();
    while (vc.pendingCountRequests() > 0) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    rows = vc.outlineView()->numberOfRows();
  }
  state.counters["rows"] = double(rows);
  benchmark::DoNotOptimize(m.userFolders().size());
}
BENCHMARK(BM_ReloadToTheLastBadge)->Unit(benchmark::kMillisecond);

void BM_RecentBookTileOfALargeBook(benchmark::State& state) {
  auto& m = bigLibrary();
  // The benchmark library may call this function several times while it settles the iteration
  // count; the static keeps the book from being inserted again.
  static std::shared_ptr<ZKNBook> book = [&] {
    const QString id = QStringLiteral("BENCHRECENT000000001");
    auto b = sidebartest::libraryBook(id, sidebartest::zknxBytes(id.toStdString(), 2000, 1));
    b->setFolder(m.libraryFolder()->userFolder());
    b->setBookName(QStringLiteral("Large"));
    b->setPage(QStringLiteral("1500"));
    // Lies ahead of every time bigLibrary() gave out, which makes this the most recently opened
    // book.
    b->setOpenedTime(platform::dateNow() + 1000);
    return b;
  }();
  ZKFoldersViewController vc;
  vc.view()->setFrame({0, 0, 240, 800});
  for (auto _ : state) {
    vc.updateRecentBookView();
    benchmark::DoNotOptimize(vc.recentBookView()->location());
  }
  // The stored page 1500 counts from zero and is shown as 1501. Another text means the tile showed
  // a different book or lacked its page numbers, so the timing is reported as an error.
  if (vc.recentBookView()->location() != QStringLiteral("1501 / 2000")) state.SkipWithError("wrong location");
}
BENCHMARK(BM_RecentBookTileOfALargeBook)->Unit(benchmark::kMillisecond);

}  // namespace
