// What survives worse than a kill: a power loss at every write of a save
// (unsynced writes lost, reordered or torn, journal deletes undone), and a
// write failing with an I/O error, a full disk or no memory. Nothing saved
// before the last completed save may be lost, and the save in flight is
// there whole or not at all.

#include <QFile>
#include <gtest/gtest.h>

#include "platform/store/ManagedObjectContext.h"
#include "tests/platform/store/FaultVfs.h"
#include "tests/platform/store/StoreDamage.h"
#include "tests/platform/store/StoreTestSupport.h"

using namespace platform;
using storetest::Library;

namespace {

constexpr int kBooks = 200;  // rewritten by every save
constexpr int kPerSave = 10;  // inserted by every save

FetchRequest books(Predicate p = {}) {
  FetchRequest r("Book");
  r.setPredicate(std::move(p));
  return r;
}
QString commentFor(qint64 g) { return QStringLiteral("generation %1 ").arg(g).repeated(30); }
QString nameFor(qint64 g) { return QStringLiteral("Gén<%1>").arg(g); }

void changeToGeneration(Library& lib, qint64 g) {
  for (const auto& b : lib.main->executeFetchRequest(books(Key("titleID") == 0))) {
    b->setValue(g, "modifiedFlags");
    b->setValue(commentFor(g), "comment");
    b->setValue(nameFor(g), "bookName");
  }
  for (int i = 0; i < kPerSave; ++i) {
    auto b = lib.main->insertNewObject("Book");
    b->setValue(QStringLiteral("G%1-%2").arg(g).arg(i), "bookID");
    b->setValue(g, "titleID");
    b->setValue(g, "modifiedFlags");
  }
}

// The file holds one whole generation; answers it (-1 when it holds none).
qint64 wholeGeneration(const QString& path) {
  Library lib(path);
  EXPECT_TRUE(lib.store);
  if (!lib.store) return -1;
  Error error;
  EXPECT_TRUE(lib.store->verifyIntegrity(&error)) << error.localizedDescription().toStdString();
  const auto base = lib.main->executeFetchRequest(books(Key("titleID") == 0));
  EXPECT_EQ(base.size(), size_t(kBooks));
  if (base.empty()) return -1;
  const qint64 g = base[0]->integerForKey("modifiedFlags");
  bool whole = true;
  for (const auto& b : base) {
    whole = whole && b->integerForKey("modifiedFlags") == g && b->stringForKey("comment") == (g ? commentFor(g) : QString());
  }
  EXPECT_TRUE(whole) << "generation " << g << " mixed with another";
  EXPECT_EQ(lib.main->countForFetchRequest(books(Key("titleID") > 0)), g * kPerSave);
  EXPECT_EQ(lib.main->countForFetchRequest(books(Key("bookName").containsCD(nameFor(g)))), g ? kBooks : 0);
  EXPECT_EQ(lib.main->countForFetchRequest(books(Key("bookName").containsCD(QStringLiteral("gen<")))), g ? kBooks : 0);
  return whole ? g : -1;
}

class StoreFaults : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    basePath() = QString::fromStdString((zktest::makeTempDir("faults-base") / "Database.sqlite").string());
    Library lib(basePath());
    ASSERT_TRUE(lib.store);
    for (int i = 0; i < kBooks; ++i) {
      auto b = lib.main->insertNewObject("Book");
      b->setValue(QStringLiteral("B%1").arg(i), "bookID");
      b->setValue(0, "titleID");
      b->setValue(0, "modifiedFlags");
    }
    ASSERT_TRUE(lib.saveAll());
  }
  static QString& basePath() {
    static QString path;
    return path;
  }
  // A copy of the generation-0 library.
  static QString freshCopy() {
    const QString path = QString::fromStdString((zktest::makeTempDir("faults") / "Database.sqlite").string());
    EXPECT_TRUE(QFile::copy(basePath(), path));
    return path;
  }
  // The writes one save makes (journal and file).
  static long long writesPerSave() {
    const QString path = freshCopy();
    faultvfs::Installed vfs;
    Library lib(path);
    changeToGeneration(lib, 1);
    EXPECT_TRUE(lib.saveAll());
    return faultvfs::config.writes;
  }
};

// The power goes at each write of the second of two saves, under each way
// a disk can lose what it was not asked to sync.
TEST_F(StoreFaults, PowerLossAtEachWriteKeepsEveryCompletedSave) {
  const long long perSave = writesPerSave();
  ASSERT_GT(perSave, 10);
  const faultvfs::Loss losses[] = {faultvfs::Loss::AllUnsynced, faultvfs::Loss::RandomSubset, faultvfs::Loss::Torn};
  for (faultvfs::Loss loss : losses) {
    for (long long at = 1; at <= perSave + 2; ++at) {
      SCOPED_TRACE("loss " + std::to_string(int(loss)) + " at write " + std::to_string(at));
      const QString path = freshCopy();
      qint64 completed = 0, begun = 0;
      {
        faultvfs::Config c;
        c.loss = loss;
        c.seed = unsigned(at);
        faultvfs::Installed vfs(c);
        Library lib(path);
        ASSERT_TRUE(lib.store);
        changeToGeneration(lib, 1);
        begun = 1;
        ASSERT_TRUE(lib.saveAll());
        completed = 1;
        faultvfs::config.crashAtWrite = faultvfs::config.writes + at;
        for (qint64 g = 2; g <= 3 && !faultvfs::config.crashed; ++g) {
          changeToGeneration(lib, g);
          begun = g;
          const bool saved = lib.saveAll();
          EXPECT_EQ(saved, !faultvfs::config.crashed);
          if (saved) completed = g;
        }
        ASSERT_TRUE(faultvfs::config.crashed);
        lib.close();
      }
      const qint64 g = wholeGeneration(path);
      EXPECT_GE(g, completed);
      EXPECT_LE(g, begun);
      if (HasFailure()) return;
    }
  }
}

// A power loss leaves a hot journal; the journal is then damaged beyond
// what was synced (its tail), or loses its header. Rolling back never plays
// garbage into the file: the file holds the last completed save or the one
// in flight, whole.
TEST_F(StoreFaults, ACorruptJournalNeverRollsGarbageIn) {
  const long long perSave = writesPerSave();
  enum Corruption { GarbageAppended, LastRecordGarbage, CutInARecord, HeaderZeroed };
  int hotJournals = 0;
  for (long long at = 1; at <= perSave; ++at) {
    const QString path = freshCopy();
    {
      faultvfs::Installed vfs;
      Library lib(path);
      ASSERT_TRUE(lib.store);
      faultvfs::config.crashAtWrite = faultvfs::config.writes + at;
      changeToGeneration(lib, 1);
      EXPECT_FALSE(lib.saveAll());
      lib.close();
    }
    const QByteArray journal = storetest::readAll(path + "-journal");
    if (journal.size() < 1024 || journal.left(8) != QByteArray::fromHex("d9d505f920a163d7")) continue;
    ++hotJournals;
    for (Corruption c : {GarbageAppended, LastRecordGarbage, CutInARecord, HeaderZeroed}) {
      SCOPED_TRACE("crash at write " + std::to_string(at) + ", corruption " + std::to_string(int(c)));
      const QString copy = QString::fromStdString((zktest::makeTempDir("journal") / "Database.sqlite").string());
      ASSERT_TRUE(QFile::copy(path, copy));
      QByteArray damaged = journal;
      std::mt19937 random{unsigned(at)};
      switch (c) {
        case GarbageAppended:
          for (int i = 0; i < 4096 + 8; ++i) damaged.append(char(random()));
          break;
        case LastRecordGarbage:
          for (qsizetype i = damaged.size() - 100; i < damaged.size(); ++i) damaged[i] = char(random());
          break;
        case CutInARecord:
          damaged.chop(1000);
          break;
        case HeaderZeroed:
          damaged.replace(0, 28, QByteArray(28, '\0'));
          break;
      }
      ASSERT_TRUE(storetest::writeAll(copy + "-journal", damaged));
      const qint64 g = wholeGeneration(copy);
      EXPECT_TRUE(g == 0 || g == 1) << g;
      if (HasFailure()) return;
    }
  }
  EXPECT_GT(hotJournals, 0);
}

// A write that fails (at each write of a save) fails the save, not the
// store: the file keeps the last completed save, and the same changes are
// written by the next save.
TEST_F(StoreFaults, AFailedWriteFailsTheSaveAndTheNextSaveWritesIt) {
  const long long perSave = writesPerSave();
  for (int code : {SQLITE_IOERR_WRITE, SQLITE_FULL, SQLITE_NOMEM}) {
    for (long long at = 1; at <= perSave; ++at) {
      SCOPED_TRACE("code " + std::to_string(code) + " at write " + std::to_string(at));
      const QString path = freshCopy();
      {
        faultvfs::Config c;
        c.failAtWrite = at;
        c.failCode = code;
        faultvfs::Installed vfs(c);
        Library lib(path);
        ASSERT_TRUE(lib.store);
        changeToGeneration(lib, 1);
        EXPECT_FALSE(lib.saveAll());
        ASSERT_TRUE(faultvfs::config.failed);
        // Another reader sees the last completed save meanwhile.
        EXPECT_EQ(wholeGeneration(path), 0);
        EXPECT_TRUE(lib.saveAll());
        lib.close();
      }
      EXPECT_EQ(wholeGeneration(path), 1);
      if (HasFailure()) return;
    }
  }
}

}  // namespace
