// The library's hot store paths at 100,000 books: opening the file, counting
// a folder, the first page of a folder in each sort order, and the search.

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <random>

#include "platform/store/ManagedObjectContext.h"
#include "platform/store/PersistentStore.h"
#include "platform/store/StoreModels.h"
#include "bench/support/BenchLibrary.h"

using namespace platform;

namespace {


// The shared bench library (bench/support).
struct Fixture {
  QString path = benchlib::ensureLibrary();
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

struct Library {
  std::shared_ptr<PersistentStore> store;
  std::shared_ptr<ManagedObjectContext> storage, main;
  Library() {
    store = PersistentStore::open(fixture().path, libraryStoreModel());
    storage = ManagedObjectContext::create(ManagedObjectContext::ConcurrencyType::PrivateQueue);
    storage->setPersistentStore(store);
    main = ManagedObjectContext::create();
    main->setParentContext(storage);
  }
};

Library& library() {
  static Library l;
  return l;
}

// The folders the shelf opens: all books (a local view), a user folder, the
// trash, the library folder (40% of the books).
Predicate folderPredicate(int which) {
  const QVariant cloud = 4;
  switch (which) {
    case 0:
      return Predicate::andPredicate({Key("folder.type") != 3, Key("state") != cloud, Key("folder.type") != 4});
    case 1:
      return Key("folder.folderID") == QStringLiteral("USER3");
    case 2:
      return Key("folder.folderID") == QStringLiteral("TRASH");
    default:
      return Key("folder.folderID") == QStringLiteral("LIBRARY");
  }
}
const char* folderName(int which) {
  static const char* names[] = {"all", "user", "trash", "library"};
  return names[which];
}

std::vector<SortDescriptor> sortFor(int order) {
  switch (order) {
    case 0: return {SortDescriptor("bookNameKana", true)};
    case 1: return {SortDescriptor("bookNameKana", false)};
    case 2: return {SortDescriptor("writerNameKana", true)};
    case 3: return {SortDescriptor("writerNameKana", false)};
    case 4: return {SortDescriptor("buyDateTime", true)};
    case 5: return {SortDescriptor("buyDateTime", false)};
    default: return {};
  }
}

void BM_OpenStore(benchmark::State& state) {
  library();  // the fixture is built outside the clock
  for (auto _ : state) {
    Library l;
    benchmark::DoNotOptimize(l.main->countForFetchRequest(FetchRequest("BookUserFolder")));
  }
}
BENCHMARK(BM_OpenStore)->Unit(benchmark::kMillisecond);

void BM_CountFolder(benchmark::State& state) {
  const int which = int(state.range(0));
  state.SetLabel(folderName(which));
  FetchRequest r("Book");
  r.setPredicate(folderPredicate(which));
  qint64 n = 0;
  library();  // the fixture is built outside the clock
  for (auto _ : state) {
    auto child = ManagedObjectContext::create(ManagedObjectContext::ConcurrencyType::PrivateQueue);
    child->setParentContext(library().main);
    n = child->countForFetchRequest(r);
    benchmark::DoNotOptimize(n);
  }
  state.counters["rows"] = double(n);
}
BENCHMARK(BM_CountFolder)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// The first page of 200, sort order -1 is the store's own order.
void BM_FetchFirst200(benchmark::State& state) {
  const int which = int(state.range(0)), order = int(state.range(1));
  state.SetLabel(std::string(folderName(which)) + " sort " + std::to_string(order));
  FetchRequest r("Book");
  r.setPredicate(folderPredicate(which));
  r.setSortDescriptors(sortFor(order));
  r.setFetchLimit(200);
  size_t n = 0;
  library();  // the fixture is built outside the clock
  for (auto _ : state) {
    auto context = ManagedObjectContext::create();
    context->setParentContext(library().storage);
    n = context->executeFetchRequest(r).size();
    benchmark::DoNotOptimize(n);
  }
  state.counters["rows"] = double(n);
}
BENCHMARK(BM_FetchFirst200)
    ->ArgsProduct({{0, 1}, {-1, 0, 1, 2, 3, 4, 5}})
    ->Unit(benchmark::kMillisecond);

// The folder browser's fetched pages: 5000 object IDs at an offset, sorted.
void BM_FolderBrowserPage(benchmark::State& state) {
  const int which = int(state.range(0)), order = int(state.range(1));
  const qint64 offset = state.range(2);
  state.SetLabel(std::string(folderName(which)) + " sort " + std::to_string(order) + " offset " + std::to_string(offset));
  FetchRequest r("Book");
  r.setPredicate(folderPredicate(which));
  r.setSortDescriptors(sortFor(order));
  r.setFetchLimit(5000);
  r.setFetchOffset(offset);
  size_t n = 0;
  library();  // the fixture is built outside the clock
  for (auto _ : state) {
    auto child = ManagedObjectContext::create(ManagedObjectContext::ConcurrencyType::PrivateQueue);
    child->setParentContext(library().main);
    n = child->objectIDsForFetchRequest(r).size();
    benchmark::DoNotOptimize(n);
  }
  state.counters["rows"] = double(n);
}
BENCHMARK(BM_FolderBrowserPage)
    ->ArgsProduct({{0, 3}, {0, 2, 4}, {0, 35000}})
    ->Unit(benchmark::kMillisecond);

// The whole library, as the books dictionary reads it: objects (range 0)
// or object IDs (range 1).
void BM_FetchAllBooks(benchmark::State& state) {
  const bool ids = state.range(0);
  state.SetLabel(ids ? "object IDs" : "objects");
  size_t n = 0;
  library();  // the fixture is built outside the clock
  for (auto _ : state) {
    auto context = ManagedObjectContext::create();
    context->setParentContext(library().storage);
    n = ids ? context->objectIDsForFetchRequest(FetchRequest("Book")).size()
            : context->executeFetchRequest(FetchRequest("Book")).size();
    benchmark::DoNotOptimize(n);
  }
  state.counters["rows"] = double(n);
}
BENCHMARK(BM_FetchAllBooks)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

// A keystroke of the search: four fields, contains[cd]. Mode 0 counts,
// mode 1 fetches every match unsorted (as the library search does), mode 2
// the first 200 by title.
void BM_SearchContainsCD(benchmark::State& state) {
  static const char* needles[] = {"emile", "かき", "zzq", "ぱ"};
  static const char* modes[] = {" count", " all matches", " first 200 by title"};
  const QString text = QString::fromUtf8(needles[state.range(0)]);
  const int mode = int(state.range(1));
  state.SetLabel(std::string(needles[state.range(0)]) + modes[mode]);
  FetchRequest r("Book");
  r.setPredicate(Key("bookName").containsCD(text) || Key("bookNameKana").containsCD(text) ||
                 Key("writerName").containsCD(text) || Key("writerNameKana").containsCD(text));
  if (mode == 2) {
    r.setSortDescriptors(sortFor(0));
    r.setFetchLimit(200);
  }
  qint64 n = 0;
  library();  // the fixture is built outside the clock
  for (auto _ : state) {
    auto context = ManagedObjectContext::create();
    context->setParentContext(library().storage);
    n = mode == 0 ? context->countForFetchRequest(r) : qint64(context->executeFetchRequest(r).size());
    benchmark::DoNotOptimize(n);
  }
  state.counters["rows"] = double(n);
}
BENCHMARK(BM_SearchContainsCD)->ArgsProduct({{0, 1, 2, 3}, {0, 1, 2}})->Unit(benchmark::kMillisecond);

}  // namespace
