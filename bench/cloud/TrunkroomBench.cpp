// The session against the loopback account: a 10,000-book folder browsed in
// pages of 800 (total time and the longest main-loop stall), the queue's
// bookkeeping with 500 queued pages, and a login the server delays by 100 ms.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <algorithm>

#include "BenchRig.h"
#include "cloud/account/ZKNTrunkManagerImpl.h"
#include "cloud/connection/ZKNTrunkSettings.h"
#include "cloud/trunkroom/ZKNTrunkroomImpl.h"
#include "foundation/ZKNCredentialStore.h"
#include "foundation/ZKNReachability.h"
#include "tests/cloud/CloudTestSupport.h"
#include "tools/trunkserver/TrunkAccount.h"

namespace {

using cloudbench::Rig;

void BM_BrowseFolder10000InPagesOf800(benchmark::State& state) {
  Rig rig;
  const long long id = rig.account.addFolder("Big");
  rig.account.addBooks(id, 10000);
  if (!rig.login()) return state.SkipWithError("login failed");
  auto session = rig.manager->session();
  bool loaded = false;
  // The folder list has to arrive before userFolderWithIdentifier is asked for the folder, so the
  // loop is turned until the callback has run.
  session->updateFolders([&](const QString&, const platform::Error&) { loaded = true; });
  Rig::spin([&] { return loaded; });
  auto folder = session->userFolderWithIdentifier(static_cast<qint32>(id));
  qint64 longestStall = 0;
  for (auto _ : state) {
    QElapsedTimer total;
    total.start();
    // Browsing starts before the books are requested and ends at the foot of each iteration, so
    // every pass goes through the whole cycle. The benchmark's argument, 0 or 1, is passed on as
    // the last flag.
    session->startBrowsingFolder(folder, 0, state.range(0) != 0);
    bool done = false;
    // Pages of 800 split the 10,000 books into 13, the last one holding 400.
    session->updateBooksWithFolder(folder->identifier(), 800, 0,
                                   [&](const QString&, const platform::Error&) { done = true; });
    longestStall = std::max(longestStall, Rig::spin([&] { return done; }));
    state.SetIterationTime(static_cast<double>(total.nsecsElapsed()) / 1e9);
    // The books are counted after the time is recorded but before endBrowsingFolder, while the
    // folder is still being browsed.
    if (folder->books().size() != 10000) state.SkipWithError("books missing");
    session->endBrowsingFolder();
  }
  state.counters["longest_stall_ms"] = static_cast<double>(longestStall) / 1e6;
}
BENCHMARK(BM_BrowseFolder10000InPagesOf800)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_Queue500Pages(benchmark::State& state) {
  Rig rig;
  // The login needs the network, so it comes before the reachability is switched off.
  if (!rig.login()) return state.SkipWithError("login failed");
  auto session = rig.manager->session();
  // Unreachable: nothing leaves, so only the bookkeeping is timed.
  ZKNReachability::sharedReachability().setReachable(false);
  const QString page = ZKNTrunkBookListInterface;
  for (auto _ : state) {
    QStringList identifiers;
    for (int i = 0; i < 500; ++i) {
      auto c = session->makeConnection(page, 2);
      // The identifiers "0" to "499" are what the two cancel calls below use to pick their
      // connections.
      c->setIdentifier(QString::number(i));
      identifiers << c->identifier();
      rig.manager->sendConnection(c, nullptr);
    }
    size_t found = 0;
    // A hundred lookups over a queue of 500 pages; `found` collects the sizes so that the work has
    // a visible result.
    for (int i = 0; i < 100; ++i) found += rig.manager->connectionsWithInterface(page).size();
    benchmark::DoNotOptimize(found);
    // The queue is cancelled in two halves: first the identifiers 0 to 249 while the others are
    // still queued, then the remaining 250.
    rig.manager->cancelConnectionsWithInterface(page, identifiers.mid(0, 250));
    rig.manager->cancelConnectionsWithInterface(page, identifiers.mid(250));
    state.PauseTiming();
    // Events left over from the cancelled connections are handled outside the timing, so that they
    // do not run into the next iteration.
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
  // The reachability object is shared by the process; without this line, later benchmarks would
  // find the network marked as unreachable.
  ZKNReachability::sharedReachability().setReachable(true);
}
BENCHMARK(BM_Queue500Pages)->Unit(benchmark::kMillisecond);

void BM_LoginDelayed100ms(benchmark::State& state) {
  // The argument is the server's delay in milliseconds, so a measured login contains at least one
  // such wait.
  Rig rig(100);
  for (auto _ : state) {
    if (!rig.login()) return state.SkipWithError("login failed");
    // Logging out is not timed, but it must be complete before the next iteration, or that login
    // would not start from a logged-out state.
    state.PauseTiming();
    bool out = false;
    rig.manager->disconnect([&](const QString&, const platform::Error&) { out = true; });
    Rig::spin([&] { return out; });
    state.ResumeTiming();
  }
}
BENCHMARK(BM_LoginDelayed100ms)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
