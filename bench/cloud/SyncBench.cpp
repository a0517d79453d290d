// The reading-state sync and the series store against the loopback account:
// updateAllBooksCondition over 1,000 books with 20 ms added to each reply
// (total time and the longest main-loop stall) beside the same 1,000
// requests sent blocking from a worker thread; a series request at 100,000
// library books, from today's cache and from the server.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <chrono>
#include <thread>

#include "BenchRig.h"
#include "cloud/sync/ZKNSyncManagerImpl.h"
#include "cloud/trunkroom/ZKNTrunkroomImpl.h"
#include "library/ZKNBook.h"
#include "library/ZKNBookFolder.h"
#include "library/ZKNBookManager.h"
#include "library/ZKNBookUserFolder.h"
#include "library/ZKNSeriesManager.h"
#include "tools/trunkserver/TrunkReplies.h"

namespace {

using cloudbench::Rig;

// The number is padded to 12 digits and followed by four zeros, so 42 gives JPNB0000000000420000,
// 20 characters in all.
QString bookID(int i) { return QStringLiteral("JPNB%1").arg(i, 12, 10, QLatin1Char('0')) + QStringLiteral("0000"); }

// A library of `count` synchronisable books in a fresh data root.
std::shared_ptr<ZKNBookManager> library(int count) {
  // The directories are kept until the process ends, because a library may outlive the benchmark
  // that asked for it, as the static one in BM_SeriesAt100000Books does. Each call adds another
  // root and leaves the earlier ones in place.
  static std::vector<std::unique_ptr<QTemporaryDir>> roots;
  roots.push_back(std::make_unique<QTemporaryDir>());
  const QString base = roots.back()->path();
  // Both shared managers are dropped and the data paths changed before sharedManager() is called,
  // so the new library opens in the new root.
  ZKNBookManager::forgetSharedManager();
  ZKNSeriesManager::forgetSharedManager();
  qputenv("XDG_DATA_HOME", (base + "/data").toUtf8());
  qputenv("XDG_CACHE_HOME", (base + "/cache").toUtf8());
  auto books = ZKNBookManager::sharedManager();
  auto folder = books->bookFolderWithUserFolderType(ZKNUserFolderTypeLibrary)->userFolder();
  folder->setTrunkFolderID(qint64(0));
  for (int i = 0; i < count; ++i) {
    auto b = ZKNBook::insertNewBook(books->objectContext());
    b->setBookID(bookID(i));
    b->setState(qint64(ZKNBookStateLocal));
    b->setDownloadType(QStringLiteral("trunk"));
    b->setFolder(folder);
  }
  // One save after the loop, not one per book.
  books->save();
  return books;
}

// The handler replaces the page's answer with fixed values and sleeps on the server's side, so the
// client's main thread is not held by the sleep itself. Both condition benchmarks use it and so
// meet the same delay.
void slowConditions(Rig& rig) {
  rig.trusted.server.setPage("get_condition.asp", [](const trunkserver::LoggedRequest&) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return trunkserver::valuesReply(0, {"0", ""});
  });
}

void BM_UpdateAllBooksCondition1000(benchmark::State& state) {
  Rig rig;
  auto books = library(1000);
  if (!rig.login()) return state.SkipWithError("login failed");
  // The session's manager is made the shared one before the sync manager is created and asked to
  // work.
  ZKNTrunkManager::setSharedManager(rig.manager);
  slowConditions(rig);
  auto sync = ZKNSyncManagerImpl::create();
  sync->setConditionSync(true);
  qint64 longest = 0;
  for (auto _ : state) {
    QElapsedTimer total;
    total.start();
    bool done = false;
    sync->updateAllBooksCondition([&](const QString&, const platform::Error&) { done = true; });
    // Each spin reports its own longest stall; the maximum over all iterations is what the counter
    // shows.
    longest = std::max(longest, Rig::spin([&] { return done; }));
    state.SetIterationTime(double(total.nsecsElapsed()) / 1e9);
  }
  state.counters["longest_stall_ms"] = double(longest) / 1e6;
  ZKNTrunkManager::setSharedManager(nullptr);
}
BENCHMARK(BM_UpdateAllBooksCondition1000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The comparison for BM_UpdateAllBooksCondition1000: the worker sends its requests one after
// another, so with 20 ms on each reply the 1000 take at least 20 s. No library is needed, since
// the ids are made directly by bookID().
void BM_BlockingConditions1000FromAWorker(benchmark::State& state) {
  Rig rig;
  if (!rig.login()) return state.SkipWithError("login failed");
  slowConditions(rig);
  auto room = rig.manager->session();
  for (auto _ : state) {
    QElapsedTimer total;
    total.start();
    // Atomic because the worker writes it while the main thread reads it in the spin.
    std::atomic<bool> done{false};
    std::thread worker([&] {
      for (int i = 0; i < 1000; ++i)
        room->getBookCondition(bookID(i), QString(), true, [](const QString&, const ZKNTrunkroom::ConditionNodes&,
                                                              const QString&, const platform::Error&) {});
      done = true;
    });
    // The main thread keeps its event loop turning while the worker is busy, and goes on to join()
    // only after all 1000 calls have returned.
    Rig::spin([&] { return done.load(); });
    // The thread must be joined before `worker` is destroyed, since destroying a joinable
    // std::thread ends the program. The worker also uses `room` and `done` by reference.
    worker.join();
    state.SetIterationTime(double(total.nsecsElapsed()) / 1e9);
  }
}
BENCHMARK(BM_BlockingConditions1000FromAWorker)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_SeriesAt100000Books(benchmark::State& state) {
  // Static, so that the 100,000 books are inserted once and serve both the cached and the uncached
  // case.
  static std::shared_ptr<ZKNBookManager> books = library(100000);
  Rig rig;
  rig.account.addBooks(0, 10);
  if (!rig.login()) return state.SkipWithError("login failed");
  ZKNTrunkManager::setSharedManager(rig.manager);
  auto series = ZKNSeriesManager::sharedManager();
  const QString asked = QString::fromStdString(trunkserver::sampleBook(2).bookID);
  const bool cached = state.range(0) != 0;
  // One untimed request fills the cache, so that the timed ones can be answered from it.
  if (cached) {
    bool done = false;
    series->getBookInfo(asked, [&](const auto&, const auto&, const auto&, const auto&, const auto&) { done = true; });
    Rig::spin([&] { return done; });
  }
  size_t volumes = 0;
  for (auto _ : state) {
    // Dropping the stored entry before the clock starts makes each timed request go to the server.
    if (!cached) series->removeSeriesInfo(asked);
    QElapsedTimer total;
    total.start();
    bool done = false;
    series->getBookInfo(asked, [&](const std::optional<ZKNSeriesBookList>& list, const auto&, const auto&,
                                   const auto&, const auto&) {
      // A missing list counts as 0 volumes, which is reported as an error after the loop; the
      // value is that of the last iteration.
      volumes = list ? list->size() : 0;
      done = true;
    });
    Rig::spin([&] { return done; });
    state.SetIterationTime(double(total.nsecsElapsed()) / 1e9);
  }
  if (volumes == 0) state.SkipWithError("no series");
  ZKNTrunkManager::setSharedManager(nullptr);
}
// Argument 1 is the cached case, argument 0 the one from the server.
BENCHMARK(BM_SeriesAt100000Books)->Arg(1)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
