/*
 * Fills a book store with generated rows and hands its path to the benchmarks. ensureLibrary is
 * the entry point: it calls writeLibrary only when no file exists at storePath. writeLibrary
 * inserts the folders first, since each book points at one, then the books, all in one context
 * whose parent holds the store. Existence is the sole test, so changed generator code reaches an
 * already written library only once that file is gone or the directory name differs.
 */
#pragma once

// The one synthetic library the benchmarks share: 100,000 books with covers
// and spines in the library's own store layout (library, trash, publish and
// ten user folders), written once to a fixed place and reused by later runs.

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QStandardPaths>
#include <cstdio>
#include <random>

#include "platform/store/ManagedObjectContext.h"
#include "platform/store/PersistentStore.h"
#include "platform/store/StoreModels.h"

namespace benchlib {

constexpr int kBooks = 100000;
constexpr int kUserFolders = 10;
constexpr int kCoverBytes = 1024;
constexpr int kSpineBytes = 256;

// The data root (set as XDG_DATA_HOME) whose zknReader/Database.sqlite holds the library.
inline QString dataRoot() {
  return QDir(QDir::tempPath()).filePath(QStringLiteral("zkreader-bench-library-v1"));
}
inline QString storePath() { return QDir(dataRoot()).filePath(QStringLiteral("zknReader/Database.sqlite")); }

// `books` books: the shared file has kBooks; the scale benches write others.
inline void writeLibrary(const QString& path, int books = kBooks) {
  using namespace platform;
  QDir().mkpath(QFileInfo(path).path());
  QElapsedTimer t;
  t.start();
  auto store = PersistentStore::open(path, libraryStoreModel());
  auto storage = ManagedObjectContext::create(ManagedObjectContext::ConcurrencyType::PrivateQueue);
  storage->setPersistentStore(store);
  auto main = ManagedObjectContext::create();
  // main has no store of its own; its objects reach the file through storage, hence the two saves
  // at the end.
  main->setParentContext(storage);

  auto folder = [&](int type, const QString& id, qint64 trunk, const QString& name, qint64 order) {
    auto f = main->insertNewObject("BookUserFolder");
    f->setValue(type, "type");
    f->setValue(id, "folderID");
    f->setValue(trunk, "trunkFolderID");
    f->setValue(name, "name");
    f->setValue(order, "displayOrder");
    return f;
  };
  auto library = folder(1, "LIBRARY", 0, "Library", 0), trash = folder(3, "TRASH", 9999, "Trash", 9999),
       publish = folder(4, "PUBLISH", -3, "Publish", 50);
  std::vector<std::shared_ptr<ManagedObject>> users;
  for (int i = 0; i < kUserFolders; ++i)
    users.push_back(folder(0, QStringLiteral("USER%1").arg(i), 100 + i, QStringLiteral("User %1").arg(i), i + 1));

  // The fixed seed makes runs with the same standard library produce the same books. All helpers
  // below share this generator, so adding, dropping or reordering a draw changes every later
  // value.
  std::mt19937 random(42);
  auto kana = [&](int min, int max) {
    QString s;
    const int n = std::uniform_int_distribution<int>(min, max)(random);
    // Offsets 0 to 82 span U+3041 to U+3093, the hiragana from small a to n.
    for (int i = 0; i < n; ++i) s += QChar(char16_t(0x3041 + std::uniform_int_distribution<int>(0, 82)(random)));
    return s;
  };
  auto latin = [&](int n) {
    QString s;
    for (int i = 0; i < n; ++i) s += QChar(char16_t('a' + std::uniform_int_distribution<int>(0, 25)(random)));
    return s;
  };
  auto bytes = [&](int n) {
    QByteArray b(n, '\0');
    for (int i = 0; i < n; ++i) b[i] = char(random() & 0xFF);
    return b;
  };
  for (int i = 0; i < books; ++i) {
    auto b = main->insertNewObject("Book");
    b->setValue(QStringLiteral("JPN-%1").arg(i, 16, 10, QLatin1Char('0')), "bookID");
    const int slot = i % 20;  // 40% library, 5% trash, 5% publish, 50% user folders
    // Slots 10 to 19 give each user folder an equal 5%: book 33 has slot 13 and goes to USER3.
    b->setObject(slot < 8 ? library : slot == 8 ? trash : slot == 9 ? publish : users[size_t(i % kUserFolders)], "folder");
    b->setValue(slot == 9 || i % 7 == 0 ? 4 : 3, "state");
    // Drawn for every book, even where a Latin name is shown instead, because the kana fields
    // always need them.
    const QString nameKana = kana(3, 14), writerKana = kana(2, 8);
    b->setValue(nameKana, "bookNameKana");
    b->setValue(i % 3 ? nameKana : latin(6).toUpper() + QStringLiteral(" ") + latin(8), "bookName");
    b->setValue(writerKana, "writerNameKana");
    b->setValue(i % 5 ? writerKana : QStringLiteral("Émile ") + latin(5), "writerName");
    b->setValue(7e8 + std::uniform_real_distribution<double>(0, 1e8)(random), "buyDateTime");
    b->setValue(i % 4 ? 0.0 : 7e8 + double(i), "openedTime");
    // Ten consecutive books form one title: book 37 gets titleID 3 and volumeIndex 8.
    b->setValue(qint64(i / 10), "titleID");
    b->setValue(qint64(i % 10 + 1), "volumeIndex");
    // Random bytes, not decodable images; with the spine they add 1,280 bytes per book, about 128
    // MB for kBooks.
    b->setValue(bytes(kCoverBytes), "thumbnailImage");
    b->setValue(bytes(kSpineBytes), "spineImage");
  }
  // main must be saved first to pass its objects up; if that fails, storage is not saved.
  const bool ok = main->save() && storage->save();
  std::fprintf(stderr, "bench library: %d books with covers written in %.2f s to %s (%s)\n", books,
               t.elapsed() / 1000.0, qPrintable(path), ok ? "ok" : "FAILED");
}

// The shared file, written on first use.
inline QString ensureLibrary() {
  const QString path = storePath();
  if (!QFileInfo::exists(path)) writeLibrary(path);
  return path;
}

}  // namespace benchlib
