// Browsing and searching the shared 100,000-book library through the
// manager: time to the first addBooks and to the end of the browse for the
// all-books and library folders in both cache modes, and the latency of
// each keystroke of a typed search.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>

#include "bench/support/BenchLibrary.h"
#include "library/ZKNBookFolder.h"
#include "library/ZKNBookManager.h"
#include "platform/core/NotificationCenter.h"

namespace {

std::shared_ptr<ZKNBookManager> manager() {
  static std::shared_ptr<ZKNBookManager> m = ZKNBookManager::sharedManager();
  return m;
}

void pumpUntil(const std::function<bool()>& done) {
  while (!done()) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// range(0): 0 all books, 1 the library folder; range(1): the compact cloud cache.
void BM_BrowseFolder(benchmark::State& state) {
  auto m = manager();
  const bool compact = state.range(1) != 0;
  ZKNBookManager::setCloudCacheComact(compact);
  auto folder = state.range(0) == 0 ? m->allBooksFolder() : m->libraryFolder();
  double firstTotal = 0;
  quint64 books = 0;
  for (auto _ : state) {
    m->cancelBrowseFolder();
    m->browseFolder(nullptr, 0, false, false, nullptr);
    QElapsedTimer t;
    double first = -1;
    auto token = platform::NotificationCenter::defaultCenter().addObserverForName(
        ZKNBookFolderNumberOfBooksChangedNotification, folder.get(), [&](const platform::Notification&) {
          if (first < 0 && folder->numberOfBooks() > 0) first = double(t.nsecsElapsed()) / 1e9;
        });
    bool ended = false;
    t.start();
    // The shelf's road: in both cache modes its completion is the end of
    // the browse (page by page without the compact cache; with it, the
    // books in one step and the count notifications).
    m->cloudBrowseFolder(folder, 0, false, false, false, nullptr, nullptr,
                         [&](const QString&, const platform::Error&) { ended = true; });
    pumpUntil([&] { return ended; });
    const double full = double(t.nsecsElapsed()) / 1e9;
    state.SetIterationTime(full);
    firstTotal += first;
    books = folder->numberOfBooks();
  }
  state.counters["first_addBooks_ms"] = benchmark::Counter(firstTotal * 1000 / double(state.iterations()));
  state.counters["books"] = benchmark::Counter(double(books));
  m->cancelBrowseFolder();
  m->browseFolder(nullptr, 0, false, false, nullptr);
}
BENCHMARK(BM_BrowseFolder)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"library", "compact"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// One letter, narrowing letters, kana, a writer's name, then Backspace.
const QStringList kTyped = {QStringLiteral("e"),     QStringLiteral("em"),   QStringLiteral("emi"),
                            QStringLiteral("emil"),  QStringLiteral("の"),   QStringLiteral("のあ"),
                            QStringLiteral("Émile"), QStringLiteral("Émil"), QStringLiteral("Émi")};

void BM_UpdateSearchingWithText(benchmark::State& state) {
  auto m = manager();
  ZKNBookManager::setCloudCacheComact(false);
  m->browseFolder(nullptr, 0, false, false, nullptr);
  std::vector<double> latencies;
  for (auto _ : state) {
    m->startSearchingWithSortOrder(0, false);
    for (const QString& text : kTyped) {
      QElapsedTimer t;
      t.start();
      m->updateSearchingWithText(text);
      latencies.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    m->endSearching();
  }
  std::sort(latencies.begin(), latencies.end());
  auto at = [&](double q) { return latencies[std::min(latencies.size() - 1, size_t(q * double(latencies.size())))]; };
  state.counters["p50_ms"] = benchmark::Counter(at(0.50));
  state.counters["p99_ms"] = benchmark::Counter(at(0.99));
  state.counters["max_ms"] = benchmark::Counter(latencies.back());
}
BENCHMARK(BM_UpdateSearchingWithText)->Unit(benchmark::kMillisecond)->Iterations(5);

// Each typed text alone, to see which keystrokes cost what.
void BM_SearchOneText(benchmark::State& state) {
  auto m = manager();
  ZKNBookManager::setCloudCacheComact(false);
  const QString text = kTyped[qsizetype(state.range(0))];
  m->startSearchingWithSortOrder(0, false);
  for (auto _ : state) m->updateSearchingWithText(text);
  state.counters["found"] = benchmark::Counter(double(m->searchingFolder()->numberOfBooks()));
  state.SetLabel(text.toStdString());
  m->endSearching();
}
BENCHMARK(BM_SearchOneText)->DenseRange(0, 8)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("XDG_DATA_HOME", benchlib::dataRoot().toUtf8());
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QCoreApplication app(argc, argv);
  benchlib::ensureLibrary();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
