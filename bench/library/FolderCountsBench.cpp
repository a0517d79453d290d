// The sidebar's counts at start-up (every listed folder once) and the whole
// library keyed by book ID, over a saved synthetic library.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <random>

#include "library/ZKNBook.h"
#include "library/ZKNBookFolder.h"
#include "library/ZKNBookManager.h"
#include "library/ZKNBookUserFolder.h"
#include "platform/core/Date.h"

namespace {

struct Library {
  QTemporaryDir dir;
  std::shared_ptr<ZKNBookManager> manager;
};

Library& library(int count) {
  static int argc = 1;
  static char name[] = "bench";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
  // One library at a time: the manager is the application's only one.
  static std::unique_ptr<Library> slot;
  static int made = -1;
  if (slot && made == count) return *slot;
  if (slot) slot->manager.reset();
  ZKNBookManager::forgetSharedManager();
  slot = std::make_unique<Library>();
  made = count;
  qputenv("XDG_DATA_HOME", slot->dir.path().toUtf8());
  qputenv("XDG_CACHE_HOME", (slot->dir.path() + "/cache").toUtf8());
  slot->manager = ZKNBookManager::sharedManager();
  auto& m = *slot->manager;
  std::vector<std::shared_ptr<ZKNBookUserFolder>> folders;
  for (const auto& f : m.userFolders()) folders.push_back(f->userFolder());
  for (int i = 0; i < 8; ++i) {
    auto f = m.insertUserFolderWithName(QStringLiteral("folder %1").arg(i), ZKNUserFolderTypeUser);
    f->setDisplayOrder(qint64(i + 1));
    folders.push_back(f);
  }
  m.setupUserFolders();
  std::mt19937 rng(11);
  const double now = platform::dateNow();
  for (int i = 0; i < count; ++i) {
    auto b = m.insertBook(QStringLiteral("JPN-BEN%1").arg(i, 10, 10, QLatin1Char('0')) + (i % 17 ? "0-0" : "9-0"),
                          folders[rng() % folders.size()]);
    b->setBookNameKana(QStringLiteral("kana %1").arg(rng() % 100000));
    b->setState(qint64(1 + rng() % 4));
    if (rng() % 2) b->setOpenedTime(now - double(rng() % (200 * 86400)));
    if (rng() % 3) b->setDownloadedTime(now - double(rng() % (60 * 86400)));
    if (rng() % 4) b->setBuyDateTime(now - double(rng() % (730 * 86400)));
    if (rng() % 5 == 0) b->setFlagReadEnd(true);
  }
  m.objectContext()->save();
  m.storageContext()->save();
  return *slot;
}

void sidebarCounts(benchmark::State& state) {
  auto& m = *library(int(state.range(0))).manager;
  ZKNBookManager::setCloudCacheComact(false);
  std::vector<std::shared_ptr<ZKNBookFolder>> folders{m.allBooksFolder()};
  for (const auto& f : m.filterFolders()) folders.push_back(f);
  for (const auto& f : m.userFolders()) folders.push_back(f);
  quint64 total = 0;
  for (auto _ : state)
    for (const auto& f : folders) total += m.numberOfBooksInFolder(*f, false);
  benchmark::DoNotOptimize(total);
  state.counters["folders"] = double(folders.size());
}

void booksDictionary(benchmark::State& state) {
  auto& m = *library(int(state.range(0))).manager;
  for (auto _ : state) benchmark::DoNotOptimize(m.booksDictionary().size());
}

}  // namespace

// Grouped by size, so each library is built once.
BENCHMARK(sidebarCounts)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(booksDictionary)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(sidebarCounts)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(booksDictionary)->Arg(100000)->Unit(benchmark::kMillisecond);
