// addBooks() of the folder model over a synthetic library: every shelf sort
// order, with stacking on and off.
#include <benchmark/benchmark.h>

#include <QDir>
#include <algorithm>
#include <QTemporaryDir>
#include <map>
#include <random>

#include "library/ZKNBook.h"
#include "library/ZKNBookFolder.h"
#include "platform/core/Date.h"
#include "platform/store/PersistentStore.h"
#include "platform/store/StoreModels.h"

namespace {

struct Library {
  QTemporaryDir dir;
  std::shared_ptr<platform::ManagedObjectContext> context;
  std::vector<ZKNShelfTilePtr> books;
};

// Books in the order a store sorted by title reading would give them;
// four of five belong to titles of about five volumes.
Library& library(int count) {
  static std::map<int, std::unique_ptr<Library>> made;
  auto& slot = made[count];
  if (slot) return *slot;
  slot = std::make_unique<Library>();
  auto store = platform::PersistentStore::open(QDir(slot->dir.path()).filePath("Database.sqlite"),
                                               platform::libraryStoreModel());
  slot->context = platform::ManagedObjectContext::create();
  slot->context->setPersistentStore(store);
  std::mt19937 rng(7);
  const platform::TimeInterval now = platform::dateNow();
  for (int i = 0; i < count; ++i) {
    auto b = ZKNBook::insertNewBook(slot->context);
    b->setBookID(QStringLiteral("JPN-BEN%1").arg(i, 10, 10, QLatin1Char('0')) + (i % 17 ? "0-0" : "9-0"));
    const qint64 title = i / 5;
    QString kana;
    std::mt19937 titleRng{unsigned(title)};
    for (int c = 0; c < 6; ++c) kana.append(QChar(char16_t(0x30A1 + titleRng() % 0x56)));
    b->setBookNameKana(kana + QString::number(i % 5));
    b->setWriterNameKana(QString(QChar(char16_t(0x30A1 + titleRng() % 0x56))) + QStringLiteral("サッカ"));
    b->setVolumeTitle(QString::number(i));
    b->setState(qint64(rng() % 10 ? 3 : 4));
    if (rng() % 5) b->setTitleID(title);
    if (rng() % 4) b->setBuyDateTime(now - double(rng() % (730 * 86400)));
    if (rng() % 2) b->setOpenedTime(now - double(rng() % (200 * 86400)));
    slot->books.push_back(b);
  }
  return *slot;
}

void addBooks(benchmark::State& state) {
  const int count = int(state.range(0));
  const bool stacking = state.range(1) != 0;
  const qint64 sortOrder = state.range(2);
  Library& lib = library(count);
  ZKNBookFolder folder(QStringLiteral("all"), 0);
  folder.setStacking(stacking);
  for (auto _ : state) {
    state.PauseTiming();
    folder.prepareBrowsingBooks(sortOrder);
    state.ResumeTiming();
    folder.addBooks(lib.books);
    benchmark::DoNotOptimize(folder.numberOfBooks());
  }
  state.counters["sections"] = double(folder.numberOfSections());
  state.SetItemsProcessed(state.iterations() * count);
}

// The way a large folder arrives: a first page of 200, then pages of 3000,
// each sorting the sections it touched again.
void addBooksInPages(benchmark::State& state) {
  const int count = int(state.range(0));
  const bool stacking = state.range(1) != 0;
  const qint64 sortOrder = state.range(2);
  Library& lib = library(count);
  ZKNBookFolder folder(QStringLiteral("all"), 0);
  folder.setStacking(stacking);
  for (auto _ : state) {
    state.PauseTiming();
    folder.prepareBrowsingBooks(sortOrder);
    state.ResumeTiming();
    size_t at = 0, page = 200;
    while (at < lib.books.size()) {
      const size_t end = std::min(lib.books.size(), at + page);
      folder.addBooks({lib.books.begin() + qsizetype(at), lib.books.begin() + qsizetype(end)});
      at = end;
      page = 3000;
    }
    benchmark::DoNotOptimize(folder.numberOfBooks());
  }
  state.SetItemsProcessed(state.iterations() * count);
}

void arguments(benchmark::internal::Benchmark* b) {
  for (int count : {10000, 100000})
    for (int stacking : {0, 1})
      for (int order = 0; order <= 7; ++order) b->Args({count, stacking, order});
}

}  // namespace

BENCHMARK(addBooks)->Apply(arguments)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(addBooksInPages)
    ->Args({100000, 0, 0})
    ->Args({100000, 1, 0})
    ->Args({100000, 0, 4})
    ->Args({100000, 1, 7})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5);
