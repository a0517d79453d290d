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

using namespace platform;

namespace {

constexpr int kBooks = 100000;
constexpr int kUserFolders = 10;

struct Fixture {
  QTemporaryDir dir;
  QString path;

  Fixture() {
    path = dir.filePath("Database.sqlite");
    QElapsedTimer t;
    t.start();
    auto store = PersistentStore::open(path, libraryStoreModel());
    auto storage = ManagedObjectContext::create(ManagedObjectContext::ConcurrencyType::PrivateQueue);
    storage->setPersistentStore(store);
    auto main = ManagedObjectContext::create();
    main->setParentContext(storage);

    auto folder = [&](int type, const QString& id, qint64 trunk) {
      auto f = main->insertNewObject("BookUserFolder");
      f->setValue(type, "type");
      f->setValue(id, "folderID");
      f->setValue(trunk, "trunkFolderID");
      return f;
    };
    auto library = folder(1, "LIBRARY", 0), trash = folder(3, "TRASH", 9999), publish = folder(4, "PUBLISH", -3);
    std::vector<std::shared_ptr<ManagedObject>> users;
    for (int i = 0; i < kUserFolders; ++i) users.push_back(folder(0, QStringLiteral("USER%1").arg(i), 100 + i));

    std::mt19937 random(42);
    auto kana = [&](int min, int max) {
      QString s;
      const int n = std::uniform_int_distribution<int>(min, max)(random);
      for (int i = 0; i < n; ++i) s += QChar(char16_t(0x3041 + std::uniform_int_distribution<int>(0, 82)(random)));
      return s;
    };
    auto latin = [&](int n) {
      QString s;
      for (int i = 0; i < n; ++i) s += QChar(char16_t('a' + std::uniform_int_distribution<int>(0, 25)(random)));
      return s;
    };
    for (int i = 0; i < kBooks; ++i) {
      auto b = main->insertNewObject("Book");
      b->setValue(QStringLiteral("JPN-%1").arg(i, 16, 10, QLatin1Char('0')), "bookID");
      const int slot = i % 20;  // 40% library, 5% trash, 5% publish, 50% user folders
      b->setObject(slot < 8 ? library : slot == 8 ? trash : slot == 9 ? publish : users[size_t(i % kUserFolders)], "folder");
      b->setValue(slot == 9 || i % 7 == 0 ? 4 : 3, "state");
      const QString nameKana = kana(3, 14), writerKana = kana(2, 8);
      b->setValue(nameKana, "bookNameKana");
      b->setValue(i % 3 ? nameKana : latin(6).toUpper() + QStringLiteral(" ") + latin(8), "bookName");
      b->setValue(writerKana, "writerNameKana");
      b->setValue(i % 5 ? writerKana : QStringLiteral("Émile ") + latin(5), "writerName");
      b->setValue(7e8 + std::uniform_real_distribution<double>(0, 1e8)(random), "buyDateTime");
      b->setValue(i % 4 ? 0.0 : 7e8 + double(i), "openedTime");
      b->setValue(qint64(i / 10), "titleID");
      b->setValue(qint64(i % 10 + 1), "volumeIndex");
    }
    const bool ok = main->save() && storage->save();
    std::fprintf(stderr, "fixture: %d books written in %.2f s (%s)\n", kBooks, t.elapsed() / 1000.0,
                 ok ? "ok" : "FAILED");
  }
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
