// The shelf window over the shared 100,000-book library: a typed search from
// the field's change to the end of the grid's pass (p50 and p99, with the
// library's search and the grid's pass apart), a folder change to its
// first frame with tiles, and a scroll step of the grid.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <algorithm>

#include "bench/support/BenchLibrary.h"
#include "library/ZKNBookFolder.h"
#include "library/ZKNBookManager.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "shelf/ZKBrowseViewController.h"
#include "shelf/ZKShelfWindowController.h"

namespace {

ZKShelfWindowController& shelfWindow() {
  static ZKShelfWindowController* window = [] {
    auto* w = new ZKShelfWindowController();  // lives for the run
    w->shelfViewController()->setBrowseType(0);
    w->showWindow();
    return w;
  }();
  return *window;
}

// What the loop does after an event: constraints, then layout.
void framePass(ZKShelfWindowController& w) {
  platform::View* content = w.window()->contentView();
  content->updateConstraintsForSubtreeIfNeeded();
  content->layoutSubtreeIfNeeded();
}

void pumpUntil(const std::function<bool()>& done) {
  while (!done()) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void showFolder(ZKShelfWindowController& w, const std::shared_ptr<ZKNBookFolder>& folder) {
  auto m = ZKNBookManager::sharedManager();
  w.shelfViewController()->didChangeFolder(w.shelfViewController()->foldersViewController(), folder);
  pumpUntil([&] { return !m->isBrowsingFolder(); });
  framePass(w);
}

double percentile(std::vector<double> v, double q) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[std::min(v.size() - 1, size_t(q * double(v.size())))];
}

// One letter, narrowing letters, kana, a writer's name, Backspaces.
const QStringList kTyped = {QStringLiteral("e"),     QStringLiteral("em"),   QStringLiteral("emi"),
                            QStringLiteral("emil"),  QStringLiteral("の"),   QStringLiteral("のあ"),
                            QStringLiteral("Émile"), QStringLiteral("Émil"), QStringLiteral("Émi")};

void BM_SearchKeystrokeToGrid(benchmark::State& state) {
  ZKShelfWindowController& w = shelfWindow();
  auto m = ZKNBookManager::sharedManager();
  showFolder(w, m->allBooksFolder());
  ZKShelfViewController* shelf = w.shelfViewController().get();
  platform::SearchField* field = w.searchField();
  std::vector<double> total, search, grid;
  double tilesShown = 0;
  for (auto _ : state) {
    field->setStringValue(QString());
    shelf->controlTextDidBeginEditing(field);
    framePass(w);
    for (const QString& text : kTyped) {
      QElapsedTimer t;
      t.start();
      field->setStringValue(text);
      shelf->controlTextDidChange(field);
      const double searched = double(t.nsecsElapsed()) / 1e6;
      framePass(w);
      const double all = double(t.nsecsElapsed()) / 1e6;
      total.push_back(all);
      tilesShown = double(shelf->browseViewController()->collectionView()->visibleAllItemViews().size());
      search.push_back(searched);
      grid.push_back(all - searched);
    }
    field->setStringValue(QString());
    shelf->controlTextDidEndEditing(field);
    pumpUntil([&] { return !m->isBrowsingFolder(); });
  }
  state.counters["p50_ms"] = percentile(total, 0.5);
  state.counters["p99_ms"] = percentile(total, 0.99);
  state.counters["search_p99_ms"] = percentile(search, 0.99);
  state.counters["grid_p99_ms"] = percentile(grid, 0.99);
  state.counters["grid_p50_ms"] = percentile(grid, 0.5);
  state.counters["search_p50_ms"] = percentile(search, 0.5);
  state.counters["tiles_last_key"] = tilesShown;
}
BENCHMARK(BM_SearchKeystrokeToGrid)->Unit(benchmark::kMillisecond)->Iterations(10);

// From the sidebar's report to the first pass that shows tiles.
void BM_FolderChangeToFirstFrame(benchmark::State& state) {
  ZKShelfWindowController& w = shelfWindow();
  auto m = ZKNBookManager::sharedManager();
  const bool all = state.range(0) == 0;
  ZKCollectionView* grid = w.shelfViewController()->browseViewController()->collectionView();
  for (auto _ : state) {
    showFolder(w, m->trashFolder());
    QElapsedTimer t;
    t.start();
    w.shelfViewController()->didChangeFolder(w.shelfViewController()->foldersViewController(),
                                             all ? m->allBooksFolder() : m->libraryFolder());
    framePass(w);
    while ((grid->visibleAllItemViews().size() < 2 || m->browsingFolder() == m->trashFolder()) &&
           t.elapsed() < 60000) {
      QCoreApplication::processEvents(QEventLoop::AllEvents);
      framePass(w);
    }
    state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
    pumpUntil([&] { return !m->isBrowsingFolder(); });
  }
  state.counters["books"] = double(m->browsingFolder()->numberOfBooks());
  state.counters["tiles"] = double(grid->visibleAllItemViews().size());
}
BENCHMARK(BM_FolderChangeToFirstFrame)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("library")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// One scroll step of the grid in the window over the library's all-books
// folder (the shelf's own data source, tiles and covers): the tile pass and
// the frame pass after it. bench_shelf_grid times the grid alone over a
// fake data source.
void BM_ScrollStep(benchmark::State& state) {
  ZKShelfWindowController& w = shelfWindow();
  auto m = ZKNBookManager::sharedManager();
  showFolder(w, m->allBooksFolder());
  ZKCollectionView* grid = w.shelfViewController()->browseViewController()->collectionView();
  platform::ClipView* clip = grid->contentView();
  const double end = grid->collectionContentView()->frame().size.height - clip->frame().size.height;
  if (end <= 0) return state.SkipWithError("nothing to scroll");
  // Start in the middle, where a step both drops and needs tiles.
  double y = end / 2;
  for (auto _ : state) {
    y = y + 40 > end ? end / 2 : y + 40;
    clip->scrollToPoint({0, y});
    grid->scrollContentViews();
    framePass(w);
  }
  state.counters["books"] = double(m->browsingFolder()->numberOfBooks());
  state.counters["tiles_alive"] = double(grid->visibleAllItemViews().size());
}
BENCHMARK(BM_ScrollStep)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("XDG_DATA_HOME", benchlib::dataRoot().toUtf8());
  // The shelf writes its view settings; they go to a settings root of the bench's own.
  qputenv("XDG_CONFIG_HOME", QDir(QDir::tempPath()).filePath(QStringLiteral("zkreader-bench-shelf-config")).toUtf8());
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchlib::ensureLibrary();
  // The defaults the application registers at start-up.
  platform::UserDefaults::standardUserDefaults().registerDefaults(
      {{QStringLiteral("collectionType"), 2}, {QStringLiteral("browseStacking"), true}, {QStringLiteral("sortType"), 0},
       {QStringLiteral("sortAscending"), true}, {QStringLiteral("browseScale"), 1.2f}});
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
