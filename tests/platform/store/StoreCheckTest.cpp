// A damaged store file is found by the checks, kept aside untouched, and
// what can still be read of it is copied into a new store.

#include <QFileInfo>
#include <gtest/gtest.h>
#include <atomic>
#include <map>
#include <thread>

#include "platform/store/StoreCheck.h"
#include "tests/platform/store/StoreDamage.h"
#include "tests/platform/store/StoreTestSupport.h"

using namespace platform;
using storetest::Damage;
using storetest::Library;

namespace {

constexpr int kBooks = 600;

struct BookValues {
  QString name, comment, folder;
  qint64 flags;
  bool operator==(const BookValues&) const = default;
};

std::map<QString, BookValues> booksOf(Library& lib) {
  std::map<QString, BookValues> out;
  for (const auto& b : lib.main->executeFetchRequest(FetchRequest("Book"))) {
    const auto folder = b->objectForKey("folder");
    out[b->stringForKey("bookID")] = {b->stringForKey("bookName"), b->stringForKey("comment"),
                                      folder ? folder->stringForKey("name") : QString(), b->integerForKey("modifiedFlags")};
  }
  return out;
}

// A library of kBooks books over many pages; every tenth book in a folder.
std::map<QString, BookValues> writeLibrary(const QString& path) {
  Library lib(path);
  EXPECT_TRUE(lib.store);
  auto folder = lib.main->insertNewObject("BookUserFolder");
  folder->setValue(QStringLiteral("Favourites"), "name");
  for (int i = 0; i < kBooks; ++i) {
    auto b = lib.main->insertNewObject("Book");
    b->setValue(QStringLiteral("B%1").arg(i, 4, 10, QLatin1Char('0')), "bookID");
    b->setValue(QStringLiteral("Éloge %1").arg(i), "bookName");
    b->setValue(QStringLiteral("comment %1 ").arg(i).repeated(12), "comment");
    b->setValue(i, "modifiedFlags");
    if (i % 10 == 0) b->setValue(QVariant::fromValue(folder), "folder");
  }
  EXPECT_TRUE(lib.saveAll());
  return booksOf(lib);
}

QStringList indexNames(const QString& path) {
  QStringList names;
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'index' ORDER BY name", -1, &st, nullptr) ==
      SQLITE_OK)
    while (sqlite3_step(st) == SQLITE_ROW) names << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
  sqlite3_finalize(st);
  sqlite3_close_v2(db);
  return names;
}

QString freshPath(const char* name) {
  return QString::fromStdString((zktest::makeTempDir(name) / "Database.sqlite").string());
}

TEST(StoreCheck, CleanFilePassesBothChecks) {
  const QString path = freshPath("check-clean");
  writeLibrary(path);
  for (bool full : {false, true}) {
    const auto r = storecheck::check(path, full);
    EXPECT_FALSE(r.damaged) << full << ": " << r.problems.join(QLatin1Char('\n')).toStdString();
  }
}

// Each damage is found by both checks; the recovery keeps the damaged file
// byte for byte, and the new store holds a sound copy of every row that was
// readable: nothing altered, nothing made up, the relations and the search
// index whole.
TEST(StoreCheck, DamageIsFoundAndTheReadableRowsRecovered) {
  for (Damage damage : {Damage::ZeroedPage, Damage::GarbagePage, Damage::Truncated}) {
    SCOPED_TRACE(storetest::damageName(damage));
    const QString path = freshPath("check-damage");
    const auto original = writeLibrary(path);
    ASSERT_EQ(original.size(), size_t(kBooks));
    const size_t leaves = storetest::childPagesOfTable(path, "Book").size();
    ASSERT_GT(leaves, 8u);
    const QStringList indexes = indexNames(path);
    storetest::damageStore(path, damage);
    const QByteArray damagedBytes = storetest::readAll(path);

    for (bool full : {false, true}) {
      const auto r = storecheck::check(path, full);
      EXPECT_TRUE(r.damaged) << "full " << full;
      EXPECT_FALSE(r.problems.isEmpty());
    }

    storecheck::Recovery recovery;
    Error error;
    ASSERT_TRUE(storecheck::recover(path, libraryStoreModel(), &recovery, &error))
        << error.localizedDescription().toStdString();
    EXPECT_NE(recovery.damagedPath, path);
    EXPECT_EQ(storetest::readAll(recovery.damagedPath), damagedBytes);
    EXPECT_FALSE(storecheck::check(path, true).damaged);
    EXPECT_EQ(indexNames(path), indexes);

    Library lib(path);
    ASSERT_TRUE(lib.store);
    EXPECT_TRUE(lib.store->verifyIntegrity(&error)) << error.localizedDescription().toStdString();
    const auto recovered = booksOf(lib);
    EXPECT_EQ(qint64(recovered.size()), recovery.recovered["Book"]);
    for (const auto& [id, values] : recovered) {
      auto it = original.find(id);
      ASSERT_NE(it, original.end()) << id.toStdString();
      EXPECT_EQ(values, it->second) << id.toStdString();
    }
    if (damage == Damage::Truncated) {
      EXPECT_GT(recovered.size(), 0u);
    } else {
      // One leaf's rows are lost, and at most as many again next to it.
      EXPECT_GE(recovered.size(), original.size() - 3 * (original.size() / leaves + 1));
      EXPECT_LT(recovered.size(), original.size());
    }
    // The search index was made from the copied rows.
    EXPECT_EQ(lib.main->countForFetchRequest([] {
      FetchRequest r("Book");
      r.setPredicate(Key("bookName").containsCD(QStringLiteral("eloge")));
      return r;
    }()),
              qint64(recovered.size()));
    // New books take numbers past the copied ones.
    lib.main->insertNewObject("Book")->setValue(QStringLiteral("new"), "bookID");
    EXPECT_TRUE(lib.saveAll());
    EXPECT_EQ(booksOf(lib).size(), recovered.size() + 1);
  }
}

TEST(StoreCheck, RecoveryNeverOverwritesAnEarlierDamagedCopy) {
  const QString path = freshPath("check-twice");
  std::vector<QString> kept;
  for (int round = 0; round < 2; ++round) {
    writeLibrary(path);
    storetest::damageStore(path, Damage::ZeroedPage);
    storecheck::Recovery recovery;
    Error error;
    ASSERT_TRUE(storecheck::recover(path, libraryStoreModel(), &recovery, &error));
    kept.push_back(recovery.damagedPath);
    QFile::remove(path);
  }
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_NE(kept[0], kept[1]);
  EXPECT_TRUE(QFileInfo::exists(kept[0]));
  EXPECT_TRUE(QFileInfo::exists(kept[1]));
}

TEST(StoreCheck, AStoreLeftOpenIsKnownAtTheNextOpen) {
  const QString path = freshPath("check-marker");
  {
    Library lib(path);
    ASSERT_TRUE(lib.store);
    EXPECT_FALSE(lib.store->openedAfterUncleanShutdown());
    EXPECT_TRUE(QFileInfo::exists(storecheck::openMarkerPath(path)));
  }
  EXPECT_FALSE(QFileInfo::exists(storecheck::openMarkerPath(path)));
  storecheck::markOpen(path);  // as a killed session leaves it
  {
    Library lib(path);
    EXPECT_TRUE(lib.store->openedAfterUncleanShutdown());
  }
  Library lib(path);
  EXPECT_FALSE(lib.store->openedAfterUncleanShutdown());
}

// A check on another connection lets the store's saves through: each save
// interrupts it, and it goes on after.
TEST(StoreCheck, ACheckStepsAsideForWrites) {
  const QString path = freshPath("check-gate");
  writeLibrary(path);
  Library lib(path);
  auto gate = lib.store->writeGate();
  gate->writers = 1;  // a save under way: the check waits for it
  std::atomic<bool> done{false};
  storecheck::Result result;
  std::thread checker([&] {
    result = storecheck::check(path, true, gate);
    done = true;
  });
  // The file is free for the writer while the gate is up.
  for (int i = 0; i < 3; ++i) {
    lib.main->insertNewObject("Book")->setValue(QStringLiteral("during %1").arg(i), "bookID");
    EXPECT_TRUE(lib.saveAll());
  }
  EXPECT_FALSE(done);
  gate->writers = 0;
  checker.join();
  EXPECT_FALSE(result.damaged) << result.problems.join(QLatin1Char('\n')).toStdString();
  EXPECT_FALSE(result.cancelled);

  gate->cancelled = true;
  EXPECT_TRUE(storecheck::check(path, true, gate).cancelled);
}

}  // namespace
