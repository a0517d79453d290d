// The library's cloud cache against the loopback account. Run one case per
// process (--benchmark_filter), so that the peak resident memory is the
// case's own:
//   BM_FullSync/<books>/<folders>: a full sync into an empty library, with
//     the pages, per-page parse, insert and publish time, the longest
//     main-loop stall, the peak resident memory and the history's largest
//     size; beside it `curl` fetching the same pages (transfer floor) and
//     the `sqlite3` shell inserting the same rows (store floor).
//   BM_Delta100In100000: 100 changes applied to a 100,000-book library.
//   BM_CurrentFolderDiff20000: the current-folder merge of 20,000 × 20,000.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <QUrlQuery>
#include <fstream>
#include <string>

#include "BenchRig.h"
#include "cloud/sync/ZKNBookCloudSyncImpl.h"
#include "cloud/trunkroom/ZKNTrunkroomImpl.h"
#include "library/ZKNBook.h"
#include "library/ZKNBookManager.h"
#include "tools/trunkserver/TrunkReplies.h"

namespace {

using cloudbench::Rig;

// A line such as "VmHWM:  204800 kB" gives 200: substr(6) drops the label, stod skips the blanks
// and stops at the unit, and kB over 1024 is MB. The mark is the highest the process has reached
// so far and does not fall again, so the moment of the call decides what is counted. Where the
// file or the line is missing the result is 0, meaning not measured.
double peakResidentMB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  return 0;
}

// The old shared manager is dropped and both XDG variables are set before sharedManager() is asked
// again, so the library opens under `root` and not under an earlier path. `root` deletes its
// directory when it is destroyed, so callers declare it before the returned pointer and keep it as
// long as they use the library.
std::shared_ptr<ZKNBookManager> emptyLibrary(QTemporaryDir& root) {
  ZKNBookManager::forgetSharedManager();
  qputenv("XDG_DATA_HOME", (root.path() + "/data").toUtf8());
  qputenv("XDG_CACHE_HOME", (root.path() + "/cache").toUtf8());
  // fullSync casts the library's sync task to ZKNBookCloudAllSyncImpl and counts the run as failed
  // when the cast yields null.
  ZKNBookCloudSyncFactory::setShared(std::make_shared<ZKNBookCloudSyncFactoryImpl>());
  return ZKNBookManager::sharedManager();
}

// `books` spread evenly over `folders` user folders of the account.
void fillAccount(Rig& rig, qint64 books, int folders) {
  // `folders` must not be 0. The last folder takes what the division leaves over: 10 books in 3
  // folders become 3, 3 and 4. The last argument of addBooks is the first sample index, each * f,
  // so the folders hold separate runs of books: with 100,000 in 20, folder 2 starts at book 5000.
  const qint64 each = books / folders;
  for (int f = 0; f < folders; ++f) {
    const long long id = rig.account.addFolder("Folder " + std::to_string(f + 1));
    rig.account.addBooks(id, f + 1 == folders ? books - each * f : each, each * f);
  }
}

// The defaults describe a run that did not succeed; `ok` turns true only in fullSync, once the
// callback came without an error and the task was of the expected type.
struct SyncFigures {
  double totalMs = 0, longestStallMs = 0;
  qint64 historyBytes = 0;
  ZKNBookCloudAllSyncImpl::Timings timings;
  bool ok = false;
};

// Starts the asynchronous sync and turns the main loop until its callback sets `done`. The
// callback writes to locals by reference, so the function must not return before it has run.
SyncFigures fullSync(ZKNBookManager& library) {
  SyncFigures out;
  bool done = false;
  platform::Error error;
  QElapsedTimer total;
  total.start();
  library.cloudSyncAllBooks({}, [&](const platform::Error& e) {
    error = e;
    done = true;
  });
  // The task is fetched right after the start and held in a shared pointer, so its timings can
  // still be read after the sync has ended.
  auto task = std::dynamic_pointer_cast<ZKNBookCloudAllSyncImpl>(library.cloudSync());
  const QString history = ZKNImportHistory::path();
  // The history file is measured on every 64th check of the condition, which keeps file lookups
  // from weighing on the loop being timed. The figure is the largest size sampled: a peak between
  // two samples is missed, and a sync that ends within 63 checks reports 0.
  int turns = 0;
  // Rig::spin gives the longest stall in nanoseconds; dividing by 1e6 makes it milliseconds.
  out.longestStallMs = double(Rig::spin([&] {
                         if (++turns % 64 == 0) out.historyBytes = std::max(out.historyBytes, QFileInfo(history).size());
                         return done;
                       })) / 1e6;
  out.totalMs = double(total.nsecsElapsed()) / 1e6;
  if (task) out.timings = task->timings();
  out.ok = !error && task;
  return out;
}

// One curl process fetching every page of the plan, on one connection.
double curlFloorMs(Rig& rig, const QString& sessionID, qint64 books, int folders) {
  // -k lets curl accept a certificate it cannot verify. It holds for one operation, so it is
  // repeated after each --next below.
  QStringList args{QStringLiteral("-s"), QStringLiteral("-k")};
  const QString url = rig.trusted.baseURL() + QStringLiteral("/get_booklist_paging_search.asp");
  // This must split the books as fillAccount does, or curl would ask for other row ranges than the
  // account's folders hold.
  const qint64 each = books / folders;
  bool first = true;
  for (int f = 0; f < folders; ++f) {
    const qint64 count = f + 1 == folders ? books - each * f : each;
    for (const ZKNCloudPage& page : ZKNCloudPagePlan(count)) {
      if (!first) args << QStringLiteral("--next") << QStringLiteral("-s") << QStringLiteral("-k");
      first = false;
      QUrlQuery form;
      form.addQueryItem(QStringLiteral("sessionid"), sessionID);
      // Folder ids are taken to run 1, 2, 3 in the order fillAccount created the folders.
      form.addQueryItem(QStringLiteral("folderid"), QString::number(f + 1));
      form.addQueryItem(QStringLiteral("sortid"), QStringLiteral("0"));
      form.addQueryItem(QStringLiteral("firstrownum"), QString::number(page.from));
      form.addQueryItem(QStringLiteral("lastrownum"), QString::number(page.to));
      // -o covers a single URL, so each request names /dev/null again; --data sends the form as a
      // POST body.
      args << QStringLiteral("-o") << QStringLiteral("/dev/null") << QStringLiteral("--data")
           << form.toString(QUrl::FullyEncoded) << url;
    }
  }
  // The time includes curl's own start. A result of -1 means that curl could not be started or ran
  // longer than ten minutes.
  QProcess curl;
  QElapsedTimer clock;
  clock.start();
  curl.start(QStringLiteral("curl"), args);
  // The server answers on its own threads; the loop only waits here.
  if (!curl.waitForFinished(600000)) return -1;
  return double(clock.nsecsElapsed()) / 1e6;
}

// The sqlite3 shell inserting the rows the sync stored, in one transaction.
double sqliteFloorMs(const QString& databasePath, const QString& scratch) {
  // Making the dump is preparation and is not timed; the clock starts only just before the second
  // shell loads it.
  QProcess dump;
  dump.start(QStringLiteral("sqlite3"), {databasePath, QStringLiteral(".dump")});
  if (!dump.waitForFinished(600000)) return -1;
  const QString sql = scratch + QStringLiteral("/dump.sql");
  {
    // The inner scope closes the file, and so flushes it, before the second shell reads it as its
    // standard input.
    QFile out(sql);
    if (!out.open(QIODevice::WriteOnly)) return -1;
    out.write(dump.readAllStandardOutput());
  }
  QProcess load;
  load.setStandardInputFile(sql);
  QElapsedTimer clock;
  clock.start();
  // `scratch` must not already hold floor.sqlite, since the dump creates its tables anew;
  // BM_FullSync passes a fresh directory.
  load.start(QStringLiteral("sqlite3"), {scratch + QStringLiteral("/floor.sqlite")});
  if (!load.waitForFinished(600000)) return -1;
  return double(clock.nsecsElapsed()) / 1e6;
}

void BM_FullSync(benchmark::State& state) {
  const qint64 books = state.range(0);
  const int folders = int(state.range(1));
  Rig rig;
  fillAccount(rig, books, folders);
  QTemporaryDir root;
  auto library = emptyLibrary(root);
  if (!rig.login()) return state.SkipWithError("login failed");
  ZKNTrunkManager::setSharedManager(rig.manager);
  SyncFigures figures;
  for (auto _ : state) {
    figures = fullSync(*library);
    // SetIterationTime takes seconds, so the milliseconds are divided by 1e3.
    state.SetIterationTime(figures.totalMs / 1e3);
  }
  if (!figures.ok) state.SkipWithError("sync failed");
  // At least 1, so that a sync which fetched no page does not divide by zero.
  const double pages = double(std::max<qint64>(1, figures.timings.pages));
  state.counters["pages"] = double(figures.timings.pages);
  state.counters["parse_ms_per_page"] = double(figures.timings.parseNs) / 1e6 / pages;
  state.counters["insert_ms_per_page"] = double(figures.timings.insertNs) / 1e6 / pages;
  state.counters["publish_ms_per_page"] = double(figures.timings.publishNs) / 1e6 / pages;
  state.counters["longest_stall_ms"] = figures.longestStallMs;
  // The peak has to be read before the two floors run: sqliteFloorMs reads the whole SQL dump into
  // this process, which could raise the mark above what the sync needed.
  state.counters["peak_rss_mb"] = peakResidentMB();
  state.counters["history_bytes"] = double(figures.historyBytes);
  state.counters["held_books"] = double(library->allBookIDArray().size());
  const QString session = rig.manager->session() ? rig.manager->session()->sessionID() : QString();
  state.counters["curl_floor_ms"] = curlFloorMs(rig, session, books, folders);
  QTemporaryDir scratch;
  state.counters["sqlite3_floor_ms"] = sqliteFloorMs(library->dataBasePath(), scratch.path());
  // The shared slot is emptied before `rig` goes out of scope, so later code does not find this
  // case's manager there.
  ZKNTrunkManager::setSharedManager(nullptr);
}
// The arguments are books and folders. One iteration only, because a second would sync into a
// library that is already full.
BENCHMARK(BM_FullSync)
    ->Args({10000, 1})
    ->Args({10000, 20})
    ->Args({100000, 1})
    ->Args({100000, 20})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_Delta100In100000(benchmark::State& state) {
  Rig rig;
  fillAccount(rig, 100000, 20);
  QTemporaryDir root;
  auto library = emptyLibrary(root);
  if (!rig.login()) return state.SkipWithError("login failed");
  ZKNTrunkManager::setSharedManager(rig.manager);
  if (!fullSync(*library).ok) return state.SkipWithError("full sync failed");
  library->removeUpdateBookActions();
  // 60 moves, 30 flag changes, 10 new books, all dated after the last action.
  const std::string later = "2999/01/01 00:00:00";
  // The books touched are 0, 1000, 2000 up to 89,000, all within the 100,000 of the account. Each
  // folder holds 5000 in a row, so for the flag changes (i * 1000) / 5000 + 1 names the folder the
  // book is already in: i = 61 is book 61,000 in folder 13. The first 60 are given folder (i % 20)
  // + 1 instead: i = 7 is book 7000, which goes from folder 2 to 8.
  for (int i = 0; i < 90; ++i) {
    const std::string id = trunkserver::sampleBook(i * 1000).bookID;
    const long long folder = i < 60 ? (i % 20) + 1 : (i * 1000) / 5000 + 1;
    rig.account.changeBook(id, folder, i >= 60, false, later);
  }
  // Sample indices from 200,000 lie beyond the 0 to 99,999 of fillAccount, so these ten are new to
  // the library.
  rig.account.addBooks(1, 10, 200000, later);
  qint64 longest = 0;
  for (auto _ : state) {
    QElapsedTimer total;
    total.start();
    bool done = false;
    library->cloudSyncDeltaBooks([&](const platform::Error&) { done = true; });
    longest = Rig::spin([&] { return done; });
    state.SetIterationTime(double(total.nsecsElapsed()) / 1e9);
  }
  state.counters["longest_stall_ms"] = double(longest) / 1e6;
  // With the ten new books applied, the count is 100,010.
  state.counters["held_books"] = double(library->allBookIDArray().size());
  ZKNTrunkManager::setSharedManager(nullptr);
}
BENCHMARK(BM_Delta100In100000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// 7919 shares no factor with 20,000, so (i * 7919) % 20000 meets every index once in scattered
// order: 0, 7919, 15838, 3757. `trunk` runs in ascending order, but each hundredth entry is
// replaced by index 50,000 + i. That leaves 200 ids found only in `local` and 200 found only in
// `trunk`.
void BM_CurrentFolderDiff20000(benchmark::State& state) {
  QStringList local, trunk;
  // One in a hundred differs on each side.
  for (int i = 0; i < 20000; ++i) {
    local.push_back(QString::fromStdString(trunkserver::sampleBook((i * 7919) % 20000).bookID));
    trunk.push_back(QString::fromStdString(trunkserver::sampleBook(i % 100 == 0 ? 50000 + i : i).bookID));
  }
  size_t changes = 0;
  for (auto _ : state) {
    const auto d = ZKNBookCloudCurrentSyncImpl::diff(local, trunk);
    changes = d.removed.size() + d.arrived.size();
    // Keeps the compiler from dropping a diff whose result would otherwise go unused within the
    // loop.
    benchmark::DoNotOptimize(changes);
  }
  state.counters["changes"] = double(changes);
}
BENCHMARK(BM_CurrentFolderDiff20000)->Unit(benchmark::kMillisecond);

}  // namespace
