// The library's costs at 10,000, 100,000 and 300,000 books, on the real
// store and the real manager: a typed search per keystroke, the sidebar's
// folder counts, a library-folder browse, and the start-up to the first
// tiles with its peak memory. Each size runs in fresh child processes over a
// library generated once and kept under the build directory; the parent
// prints one table with the goal beside each row.
//   bench_library_scale [BOOKS...]        (default 10000 100000 300000)
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <map>
#include <sys/resource.h>

#include "bench/support/BenchLibrary.h"
#include "library/ZKNBookFolder.h"
#include "library/ZKNBookManager.h"
#include "platform/core/NotificationCenter.h"
#include "platform/store/StoreCheck.h"
#include "platform/store/StoreModels.h"

#ifndef ZK_BENCH_LIBRARIES
#define ZK_BENCH_LIBRARIES "/tmp/zkreader-bench-libraries"
#endif

namespace {

QString rootFor(int books) { return QDir(QStringLiteral(ZK_BENCH_LIBRARIES)).filePath(QString::number(books)); }

void useRoot(const QString& root) {
  qputenv("XDG_DATA_HOME", root.toUtf8());
  qputenv("XDG_CACHE_HOME", (root + QStringLiteral("/cache")).toUtf8());
  qputenv("XDG_CONFIG_HOME", (root + QStringLiteral("/config")).toUtf8());
  qputenv("QT_QPA_PLATFORM", "offscreen");
}

void pumpUntil(const std::function<bool()>& done) {
  QElapsedTimer guard;
  guard.start();
  while (!done() && guard.elapsed() < 600000) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

double percentile(std::vector<double> v, double q) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[std::min(v.size() - 1, size_t(q * double(v.size())))];
}

// The longest turn of the loop while `done` is false: what the window
// waits for between two frames.
double pumpMeasuringTurns(const std::function<bool()>& done) {
  double longest = 0;
  QElapsedTimer guard;
  guard.start();
  while (!done() && guard.elapsed() < 600000) {
    QElapsedTimer t;
    t.start();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    longest = std::max(longest, double(t.nsecsElapsed()) / 1e6);
  }
  return longest;
}

// One letter, narrowing letters, kana, a writer's name, then Backspace.
const QStringList kTyped = {QStringLiteral("e"),     QStringLiteral("em"),   QStringLiteral("emi"),
                            QStringLiteral("emil"),  QStringLiteral("の"),   QStringLiteral("のあ"),
                            QStringLiteral("Émile"), QStringLiteral("Émil"), QStringLiteral("Émi")};

// ---- the measured rows (child "--rows") ----

void BM_SearchKeystroke(benchmark::State& state) {
  auto m = ZKNBookManager::sharedManager();
  ZKNBookManager::setCloudCacheComact(false);
  m->browseFolder(nullptr, 0, false, false, nullptr);
  std::vector<double> keys;
  double longestTurn = 0;
  double found = 0;
  for (auto _ : state) {
    m->startSearchingWithSortOrder(0, false);
    for (const QString& text : kTyped) {
      QElapsedTimer t;
      t.start();
      m->updateSearchingWithText(text);
      keys.push_back(double(t.nsecsElapsed()) / 1e6);
      // The rest of the results, if they come later, before the next key.
      longestTurn = std::max(longestTurn, pumpMeasuringTurns([&] { return !m->isSearching(); }));
      found += double(m->searchingFolder()->numberOfBooks());
    }
    m->endSearching();
  }
  state.counters["p50_ms"] = percentile(keys, 0.5);
  state.counters["p99_ms"] = percentile(keys, 0.99);
  state.counters["longest_turn_ms"] = longestTurn;
  state.counters["found_per_key"] = found / double(keys.size());
}
BENCHMARK(BM_SearchKeystroke)->Unit(benchmark::kMillisecond)->Iterations(5);

// The sidebar's road: a count for every listed folder, each answered on the loop.
void BM_FolderCounts(benchmark::State& state) {
  auto m = ZKNBookManager::sharedManager();
  ZKNBookManager::setCloudCacheComact(false);
  std::vector<std::shared_ptr<ZKNBookFolder>> folders{m->allBooksFolder()};
  for (const auto& f : m->filterFolders()) folders.push_back(f);
  for (const auto& f : m->userFolders()) folders.push_back(f);
  std::vector<double> times;
  quint64 total = 0;
  for (auto _ : state) {
    QElapsedTimer t;
    t.start();
    size_t answered = 0;
    for (const auto& f : folders)
      m->numberOfBooksInFolderBackground(f, true, [&](quint64 n) {
        total += n;
        ++answered;
      });
    pumpUntil([&] { return answered == folders.size(); });
    times.push_back(double(t.nsecsElapsed()) / 1e6);
    state.SetIterationTime(times.back() / 1000);
  }
  state.counters["ms"] = percentile(times, 0.5);
  state.counters["worst_ms"] = percentile(times, 1.0);
  state.counters["first_ms"] = times.front();  // before the store has counted anything
  state.counters["folders"] = double(folders.size());
  state.counters["books_counted"] = double(total) / double(times.size());
}
BENCHMARK(BM_FolderCounts)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// The shelf's road into the library folder: first books shown, then the end.
void BM_BrowseLibrary(benchmark::State& state) {
  auto m = ZKNBookManager::sharedManager();
  ZKNBookManager::setCloudCacheComact(false);
  auto folder = m->libraryFolder();
  std::vector<double> firsts, fulls;
  double longestTurn = 0;
  quint64 books = 0;
  for (auto _ : state) {
    m->cancelBrowseFolder();
    m->browseFolder(nullptr, 0, false, false, nullptr);
    QElapsedTimer t;
    double first = -1;
    auto token = platform::NotificationCenter::defaultCenter().addObserverForName(
        ZKNBookFolderNumberOfBooksChangedNotification, folder.get(), [&](const platform::Notification&) {
          if (first < 0 && folder->numberOfBooks() > 0) first = double(t.nsecsElapsed()) / 1e6;
        });
    bool ended = false;
    t.start();
    m->cloudBrowseFolder(folder, 0, false, false, false, nullptr, nullptr,
                         [&](const QString&, const platform::Error&) { ended = true; });
    longestTurn = std::max(longestTurn, pumpMeasuringTurns([&] { return ended; }));
    fulls.push_back(double(t.nsecsElapsed()) / 1e6);
    firsts.push_back(first);
    state.SetIterationTime(fulls.back() / 1000);
    books = folder->numberOfBooks();
  }
  state.counters["first_ms"] = percentile(firsts, 0.5);
  state.counters["cold_first_ms"] = firsts.front();  // no book of the folder read yet
  state.counters["full_ms"] = percentile(fulls, 0.5);
  state.counters["longest_turn_ms"] = longestTurn;
  state.counters["books"] = double(books);
  m->cancelBrowseFolder();
  m->browseFolder(nullptr, 0, false, false, nullptr);
}
BENCHMARK(BM_BrowseLibrary)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

int rowsChild(int argc, char** argv, const QString& root) {
  useRoot(root);
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  ZKNBookManager::forgetSharedManager();
  return 0;
}

// ---- start-up (child "--startup"): a fresh process to the first tiles ----

int startupChild(int argc, char** argv, const QString& root, bool compact) {
  QElapsedTimer t;
  t.start();
  useRoot(root);
  // The last child ended without closing the store: start as after a clean
  // close, so the check is the quick one.
  QFile::remove(platform::storecheck::openMarkerPath(QDir(root).filePath(QStringLiteral("zknReader/Database.sqlite"))));
  QCoreApplication app(argc, argv);
  auto m = ZKNBookManager::sharedManager();
  if (!m) return 2;
  // The compact cloud cache (the application's default) adds a folder's
  // books in one step; without it the browse goes page by page.
  ZKNBookManager::setCloudCacheComact(compact);
  auto folder = m->libraryFolder();
  m->cloudBrowseFolder(folder, 0, false, false, false, nullptr, nullptr, nullptr);
  pumpUntil([&] { return folder->numberOfBooks() > 0; });
  const double ms = double(t.nsecsElapsed()) / 1e6;
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // After the first tiles: the background quick check, to its end, and the
  // longest loop turn meanwhile; then the integrity check an unclean
  // shutdown asks for, on the same file.
  QElapsedTimer check;
  check.start();
  bool checked = false;
  m->startStoreCheck([&](bool) { checked = true; });
  const double checkTurn = pumpMeasuringTurns([&] { return checked; });
  const double checkMs = double(check.nsecsElapsed()) / 1e6;
  check.start();
  platform::storecheck::check(m->dataBasePath(), true);
  const double fullMs = double(check.nsecsElapsed()) / 1e6;
  // The recovery of a copy with one page in the middle zeroed.
  double recoverMs = -1;
  {
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("Database.sqlite"));
    QFile file(copy);
    if (QFile::copy(m->dataBasePath(), copy) && file.open(QIODevice::ReadWrite)) {
      file.seek(file.size() / 2 / 4096 * 4096);
      file.write(QByteArray(4096, '\0'));
      file.close();
      platform::storecheck::Recovery recovery;
      check.start();
      if (platform::storecheck::recover(copy, platform::libraryStoreModel(), &recovery, nullptr))
        recoverMs = double(check.nsecsElapsed()) / 1e6;
    }
  }
  std::printf("startup_ms %.1f peak_mb %.1f check_ms %.1f check_turn_ms %.1f full_check_ms %.1f recover_ms %.1f\n", ms,
              double(usage.ru_maxrss) / 1024.0, checkMs, checkTurn, fullMs, recoverMs);
  std::fflush(stdout);
  _exit(0);  // the measure ends at the first tiles
}

// ---- the parent ----

QByteArray runChild(const QStringList& args) {
  QProcess p;
  p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  p.start(QCoreApplication::applicationFilePath(), args);
  if (!p.waitForFinished(-1) || p.exitCode() != 0) {
    std::fprintf(stderr, "child %s failed\n", qPrintable(args.join(QLatin1Char(' '))));
    return {};
  }
  return p.readAllStandardOutput();
}

struct Figures {
  std::map<QString, double> values;
  double get(const QString& k) const {
    auto it = values.find(k);
    return it == values.end() ? -1 : it->second;
  }
};

Figures measure(int books) {
  Figures f;
  const QString root = rootFor(books);
  if (!QFileInfo::exists(QDir(root).filePath(QStringLiteral("zknReader/Database.sqlite"))))
    runChild({QStringLiteral("--generate"), QString::number(books)});
  std::vector<double> starts, peaks, checks, checkTurns, fullChecks, recoveries;
  for (int run = 0; run < 3; ++run) {
    const QList<QByteArray> words = runChild({QStringLiteral("--startup"), root}).simplified().split(' ');
    if (words.size() < 12) continue;
    starts.push_back(words[1].toDouble());
    peaks.push_back(words[3].toDouble());
    checks.push_back(words[5].toDouble());
    checkTurns.push_back(words[7].toDouble());
    fullChecks.push_back(words[9].toDouble());
    recoveries.push_back(words[11].toDouble());
  }
  f.values["startup_ms"] = percentile(starts, 0.5);
  f.values["peak_mb"] = percentile(peaks, 0.5);
  starts.clear();
  peaks.clear();
  for (int run = 0; run < 3; ++run) {
    const QList<QByteArray> words =
        runChild({QStringLiteral("--startup"), root, QStringLiteral("compact")}).simplified().split(' ');
    if (words.size() < 4) continue;
    starts.push_back(words[1].toDouble());
    peaks.push_back(words[3].toDouble());
  }
  f.values["startup_compact_ms"] = percentile(starts, 0.5);
  f.values["peak_compact_mb"] = percentile(peaks, 0.5);
  f.values["check_ms"] = percentile(checks, 0.5);
  f.values["check_turn_ms"] = percentile(checkTurns, 0.5);
  f.values["full_check_ms"] = percentile(fullChecks, 0.5);
  f.values["recover_ms"] = percentile(recoveries, 0.5);
  const QJsonObject out =
      QJsonDocument::fromJson(runChild({QStringLiteral("--rows"), root, QStringLiteral("--benchmark_format=json")}))
          .object();
  for (const QJsonValue& b : out.value(QStringLiteral("benchmarks")).toArray()) {
    const QJsonObject o = b.toObject();
    const QString name = o.value(QStringLiteral("run_name")).toString().section(QLatin1Char('/'), 0, 0);
    for (auto it = o.begin(); it != o.end(); ++it)
      if (it.value().isDouble()) f.values[name + QLatin1Char('.') + it.key()] = it.value().toDouble();
  }
  return f;
}

QString figure(double v, int decimals = 1) { return v < 0 ? QStringLiteral("-") : QString::number(v, 'f', decimals); }

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && qstrcmp(argv[1], "--generate") == 0) {
    const int books = QByteArray(argv[2]).toInt();
    useRoot(rootFor(books));
    QCoreApplication app(argc, argv);
    benchlib::writeLibrary(QDir(rootFor(books)).filePath(QStringLiteral("zknReader/Database.sqlite")), books);
    return 0;
  }
  if (argc >= 3 && qstrcmp(argv[1], "--startup") == 0)
    return startupChild(argc, argv, QString::fromLocal8Bit(argv[2]), argc >= 4 && qstrcmp(argv[3], "compact") == 0);
  if (argc >= 3 && qstrcmp(argv[1], "--rows") == 0) {
    const QString root = QString::fromLocal8Bit(argv[2]);
    std::vector<char*> rest{argv[0]};
    for (int i = 3; i < argc; ++i) rest.push_back(argv[i]);
    int n = int(rest.size());
    return rowsChild(n, rest.data(), root);
  }

  QCoreApplication app(argc, argv);
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(QByteArray(argv[i]).toInt());
  if (sizes.empty()) sizes = {10000, 100000, 300000};
  std::vector<Figures> all;
  for (int books : sizes) {
    std::fprintf(stderr, "measuring %d books...\n", books);
    all.push_back(measure(books));
  }
  struct RowSpec {
    const char* path;
    QString a, b;  // one or two figures, "a / b"
    const char* goal;
  };
  const std::vector<RowSpec> rows = {
      {"search keystroke p50 / p99 (ms)", "BM_SearchKeystroke.p50_ms", "BM_SearchKeystroke.p99_ms", "p99 < 16"},
      {"search: longest loop turn after a key (ms)", "BM_SearchKeystroke.longest_turn_ms", {}, "< 16"},
      {"sidebar folder counts, all listed folders (ms)", "BM_FolderCounts.ms", {}, "< 16"},
      {"  the same, the first time after opening (ms)", "BM_FolderCounts.first_ms", {}, ""},
      {"library folder browse, first tiles / full (ms)", "BM_BrowseLibrary.first_ms", "BM_BrowseLibrary.full_ms",
       "< 50 / < 300"},
      {"  first tiles, the first browse after opening (ms)", "BM_BrowseLibrary.cold_first_ms", {}, "< 50"},
      {"browse: longest loop turn (ms)", "BM_BrowseLibrary.longest_turn_ms", {}, "< 16"},
      {"start to first tiles, manager and store (ms)", "startup_ms", {}, "< 500"},
      {"peak memory at start-up (MB)", "peak_mb", {}, "< 200"},
      {"  the same two with the compact cloud cache (ms / MB)", "startup_compact_ms", "peak_compact_mb",
       "< 500 / < 200"},
      {"quick check after the first tiles, off the loop (ms)", "check_ms", {}, "-"},
      {"check: longest loop turn (ms)", "check_turn_ms", {}, "< 16"},
      {"integrity check after an unclean shutdown (ms)", "full_check_ms", {}, "-"},
      {"recovery of a file with a zeroed page, on the loop (ms)", "recover_ms", {}, "-"},
  };
  std::printf("\n| path |");
  for (int books : sizes) std::printf(" %dk |", books / 1000);
  std::printf(" goal at 100k |\n|---|");
  for (size_t i = 0; i < sizes.size(); ++i) std::printf("---|");
  std::printf("---|\n");
  for (const RowSpec& r : rows) {
    std::printf("| %s |", r.path);
    for (const Figures& f : all) {
      QString cell = figure(f.get(r.a));
      if (!r.b.isEmpty()) cell += QStringLiteral(" / ") + figure(f.get(r.b));
      std::printf(" %s |", qPrintable(cell));
    }
    std::printf(" %s |\n", r.goal);
  }
  std::printf("| (folders counted; books per search key) |");
  for (const Figures& f : all)
    std::printf(" %s; %s |", qPrintable(figure(f.get("BM_FolderCounts.folders"), 0)),
                qPrintable(figure(f.get("BM_SearchKeystroke.found_per_key"), 0)));
  std::printf("  |\n");
  return 0;
}
