// What survives a killed writer, and how a file of an older schema is brought
// up to date.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <cstdlib>
#include <gtest/gtest.h>
#include <csignal>
#include <random>
#include <sqlite3.h>

#include "platform/store/ManagedObjectContext.h"
#include "tests/platform/store/StoreTestSupport.h"
#include "tests/support/EventLoopWaits.h"

using namespace platform;
using storetest::Library;

namespace {

constexpr int kBooks = 1500;  // rewritten by every save
constexpr int kPerSave = 40;  // inserted by every save
constexpr char kWriterEnv[] = "ZK_STORE_CRASH_WRITER";
constexpr char kDieAtWriteEnv[] = "ZK_STORE_CRASH_AT_WRITE";

FetchRequest books(Predicate p = {}) {
  FetchRequest r("Book");
  r.setPredicate(std::move(p));
  return r;
}

// One generation's text; long enough that a save spans many pages.
QString commentFor(qint64 generation) { return QStringLiteral("generation %1 ").arg(generation).repeated(40); }
// One generation's searchable name: the search index is written with the rows.
QString nameFor(qint64 generation) { return QStringLiteral("Gén<%1>").arg(generation); }

// ---- the writer's file system: a pass-through that can kill the process
// in the middle of writing the database file, where a timed kill from
// outside rarely lands (the file is written only at commit). ----

namespace killvfs {

sqlite3_vfs* base = nullptr;
sqlite3_vfs shim;
long long dieAtWrite = 0;  // 0: never
bool armed = false;
long long writes = 0;

struct File {
  sqlite3_file header;
  bool mainDb;
  sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};
File* F(sqlite3_file* f) { return reinterpret_cast<File*>(f); }

int xClose(sqlite3_file* f) { return F(f)->real()->pMethods->xClose(F(f)->real()); }
int xRead(sqlite3_file* f, void* p, int n, sqlite3_int64 o) { return F(f)->real()->pMethods->xRead(F(f)->real(), p, n, o); }
int xWrite(sqlite3_file* f, const void* p, int n, sqlite3_int64 o) {
  if (F(f)->mainDb && armed && ++writes >= dieAtWrite) raise(SIGKILL);
  return F(f)->real()->pMethods->xWrite(F(f)->real(), p, n, o);
}
int xTruncate(sqlite3_file* f, sqlite3_int64 n) { return F(f)->real()->pMethods->xTruncate(F(f)->real(), n); }
int xSync(sqlite3_file* f, int flags) { return F(f)->real()->pMethods->xSync(F(f)->real(), flags); }
int xFileSize(sqlite3_file* f, sqlite3_int64* n) { return F(f)->real()->pMethods->xFileSize(F(f)->real(), n); }
int xLock(sqlite3_file* f, int l) { return F(f)->real()->pMethods->xLock(F(f)->real(), l); }
int xUnlock(sqlite3_file* f, int l) { return F(f)->real()->pMethods->xUnlock(F(f)->real(), l); }
int xCheckReservedLock(sqlite3_file* f, int* r) { return F(f)->real()->pMethods->xCheckReservedLock(F(f)->real(), r); }
int xFileControl(sqlite3_file* f, int op, void* a) { return F(f)->real()->pMethods->xFileControl(F(f)->real(), op, a); }
int xSectorSize(sqlite3_file* f) { return F(f)->real()->pMethods->xSectorSize(F(f)->real()); }
int xDeviceCharacteristics(sqlite3_file* f) { return F(f)->real()->pMethods->xDeviceCharacteristics(F(f)->real()); }
int xShmMap(sqlite3_file* f, int i, int n, int b, void volatile** p) {
  return F(f)->real()->pMethods->xShmMap(F(f)->real(), i, n, b, p);
}
int xShmLock(sqlite3_file* f, int o, int n, int fl) { return F(f)->real()->pMethods->xShmLock(F(f)->real(), o, n, fl); }
void xShmBarrier(sqlite3_file* f) { F(f)->real()->pMethods->xShmBarrier(F(f)->real()); }
int xShmUnmap(sqlite3_file* f, int d) { return F(f)->real()->pMethods->xShmUnmap(F(f)->real(), d); }
int xFetch(sqlite3_file* f, sqlite3_int64 o, int n, void** p) { return F(f)->real()->pMethods->xFetch(F(f)->real(), o, n, p); }
int xUnfetch(sqlite3_file* f, sqlite3_int64 o, void* p) { return F(f)->real()->pMethods->xUnfetch(F(f)->real(), o, p); }

const sqlite3_io_methods methods = {3,        xClose,      xRead,       xWrite,       xTruncate,      xSync,
                                    xFileSize, xLock,       xUnlock,     xCheckReservedLock, xFileControl, xSectorSize,
                                    xDeviceCharacteristics, xShmMap, xShmLock, xShmBarrier, xShmUnmap, xFetch, xUnfetch};

int xOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
  File* file = F(f);
  file->mainDb = flags & SQLITE_OPEN_MAIN_DB;
  const int rc = base->xOpen(base, name, file->real(), flags, outFlags);
  file->header.pMethods = file->real()->pMethods ? &methods : nullptr;
  return rc;
}

void install(long long at) {
  base = sqlite3_vfs_find(nullptr);
  shim = *base;
  shim.zName = "zk-kill";
  shim.szOsFile = int(sizeof(File)) + base->szOsFile;
  shim.xOpen = xOpen;
  dieAtWrite = at;
  sqlite3_vfs_register(&shim, 1);
}

}  // namespace killvfs

// Runs in the child process: saves generation after generation until killed,
// announcing each save before it starts and after it has reached the file.
// With kDieAtWriteEnv it kills itself at that write of the database file
// during its second save.
TEST(StoreCrashWriter, DISABLED_Run) {
  const char* path = std::getenv(kWriterEnv);
  if (!path) GTEST_SKIP();
  if (const char* at = std::getenv(kDieAtWriteEnv)) killvfs::install(std::atoll(at));
  Library lib(QString::fromUtf8(path));
  ASSERT_TRUE(lib.store);
  FetchRequest byGeneration("Book");
  byGeneration.setSortDescriptors({SortDescriptor("modifiedFlags", false)});
  byGeneration.setFetchLimit(1);
  qint64 generation = lib.main->executeFetchRequest(byGeneration).at(0)->integerForKey("modifiedFlags");
  for (int save = 0;; ++save) {
    ++generation;
    for (const auto& b : lib.main->executeFetchRequest(books(Key("titleID") == 0))) {
      b->setValue(generation, "modifiedFlags");
      b->setValue(commentFor(generation), "comment");
      b->setValue(nameFor(generation), "bookName");
    }
    for (int i = 0; i < kPerSave; ++i) {
      auto b = lib.main->insertNewObject("Book");
      b->setValue(QStringLiteral("G%1-%2").arg(generation).arg(i), "bookID");
      b->setValue(generation, "titleID");
      b->setValue(generation, "modifiedFlags");
    }
    printf("begin %lld\n", static_cast<long long>(generation));
    fflush(stdout);
    killvfs::armed = save >= 1;
    ASSERT_TRUE(lib.saveAll());
    printf("saved %lld\n", static_cast<long long>(generation));
    fflush(stdout);
  }
}

// The file holds exactly one whole generation: every rewritten book and every
// inserted batch up to it, nothing of a later one. Answers that generation.
qint64 checkWholeGeneration(const QString& path) {
  Library lib(path);
  EXPECT_TRUE(lib.store);
  if (!lib.store) return -1;
  Error error;
  EXPECT_TRUE(lib.store->verifyIntegrity(&error)) << error.localizedDescription().toStdString();
  const auto base = lib.main->executeFetchRequest(books(Key("titleID") == 0));
  EXPECT_EQ(base.size(), size_t(kBooks));
  if (base.empty()) return -1;
  const qint64 g = base[0]->integerForKey("modifiedFlags");
  for (const auto& b : base) {
    EXPECT_EQ(b->integerForKey("modifiedFlags"), g);
    EXPECT_EQ(b->stringForKey("comment"), g ? commentFor(g) : QString());
  }
  // The search index holds that generation's names and no other's.
  EXPECT_EQ(lib.main->countForFetchRequest(books(Key("bookName").containsCD(nameFor(g)))), g ? kBooks : 0);
  EXPECT_EQ(lib.main->countForFetchRequest(books(Key("bookName").containsCD(nameFor(g + 1)))), 0);
  if (g > 0) {
    EXPECT_EQ(lib.main->countForFetchRequest(books(Key("bookName").containsCD(nameFor(g - 1)))), 0);
  }
  EXPECT_EQ(lib.main->countForFetchRequest(books(Key("bookName").containsCD(QStringLiteral("gen<")))), g ? kBooks : 0);
  EXPECT_EQ(lib.main->countForFetchRequest(books(Key("titleID") > 0)), g * kPerSave);
  EXPECT_EQ(lib.main->countForFetchRequest(books(Key("titleID") > g)), 0);
  EXPECT_EQ(lib.main->countForFetchRequest(books(Key("modifiedFlags") > g)), 0);
  return g;
}

// A journal that the next open must roll back: its header is written (SQLite
// writes the magic number only once the journal is complete and synced).
bool hotJournal(const QString& path) {
  QFile f(path + "-journal");
  if (!f.open(QIODevice::ReadOnly)) return false;
  return f.read(8) == QByteArray::fromHex("d9d505f920a163d7");
}

TEST(StoreDurability, KilledWriterLosesAtMostTheSaveInFlight) {
  const QString path = QString::fromStdString((zktest::makeTempDir("crash") / "Database.sqlite").string());
  {
    Library lib(path);
    ASSERT_TRUE(lib.store);
    for (int i = 0; i < kBooks; ++i) {
      auto b = lib.main->insertNewObject("Book");
      b->setValue(QStringLiteral("B%1").arg(i), "bookID");
      b->setValue(0, "titleID");
      b->setValue(0, "modifiedFlags");
    }
    ASSERT_TRUE(lib.saveAll());
  }

  std::mt19937 random(20261231);
  qint64 committed = 0;
  // Even rounds: killed from outside at a random moment of a save. Odd
  // rounds: killed at a random write of the database file, half-way through
  // replacing its pages.
  for (int round = 0; round < 8; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const bool tornWrite = round % 2 == 1;
    QProcess writer;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kWriterEnv), path);
    if (tornWrite)
      env.insert(QString::fromLatin1(kDieAtWriteEnv),
                 QString::number(std::uniform_int_distribution<int>(1, 120)(random)));
    writer.setProcessEnvironment(env);
    writer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    writer.start(QCoreApplication::applicationFilePath(),
                 {"--gtest_filter=StoreCrashWriter.DISABLED_Run", "--gtest_also_run_disabled_tests"});
    ASSERT_TRUE(writer.waitForStarted(zktest::kLoopWaitMs));

    // Watch one whole save to learn how long a save takes, then kill the
    // writer at a random point inside the next one.
    qint64 lastBegun = -1, lastSaved = committed, saveMs = -1;
    QElapsedTimer clock, sinceBegin;
    clock.start();
    bool killed = false;
    QByteArray pending;
    // Reads the writer's announcements; may kill it at a random moment of
    // the save that just began.
    auto consume = [&](bool mayKill) {
      qsizetype nl;
      while ((nl = pending.indexOf('\n')) >= 0) {
        const QByteArray line = pending.left(nl).trimmed();
        pending.remove(0, nl + 1);
        const qint64 n = line.mid(6).toLongLong();
        if (line.startsWith("begin ")) {
          lastBegun = n;
          if (mayKill && !killed && saveMs >= 0 && !tornWrite) {
            QThread::msleep(ulong(std::uniform_int_distribution<int>(0, int(std::max<qint64>(saveMs, 1)))(random)));
            writer.kill();
            killed = true;
          }
          sinceBegin.start();
        } else if (line.startsWith("saved ")) {
          lastSaved = n;
          saveMs = sinceBegin.elapsed();
        }
      }
    };
    while (!killed && writer.state() == QProcess::Running && clock.elapsed() < zktest::kLoopWaitMs) {
      writer.waitForReadyRead(1000);
      pending += writer.readAll();
      consume(true);
    }
    if (writer.state() != QProcess::NotRunning && !killed) writer.kill();
    writer.waitForFinished(zktest::kLoopWaitMs);
    // While we slept before the kill, the writer may have finished that save
    // and begun more: everything it announced is in the pipe.
    pending += writer.readAll();
    consume(false);
    EXPECT_EQ(writer.exitStatus(), QProcess::CrashExit);
    ASSERT_GE(lastBegun, committed + 2) << "the writer never got to its second save";

    if (tornWrite) {
      // Died inside the commit: a journal to roll back, the save it held lost.
      EXPECT_TRUE(hotJournal(path));
    }
    const qint64 g = checkWholeGeneration(path);
    // The save in flight is either wholly there or wholly gone.
    EXPECT_GE(g, lastSaved);
    EXPECT_LE(g, lastBegun);
    if (tornWrite) {
      EXPECT_EQ(g, lastBegun - 1);
    }
    EXPECT_FALSE(hotJournal(path));
    committed = g;
  }
}

// ---- schema versions ----

std::shared_ptr<const ManagedObjectModel> itemModel(int version, bool failingStep = false) {
  auto m = std::make_shared<ManagedObjectModel>();
  m->setVersion(version);
  EntityDescription& item = m->addEntity("Item");
  if (version == 1) {
    item.addAttribute("title", AttributeType::String);
  } else {
    item.addAttribute("name", AttributeType::String, {}, true)
        .addAttribute("size", AttributeType::Integer64, qint64(7))
        .addIndex({"size"});
    // Version 2 renamed the column; the step runs before the new ones exist.
    m->setMigrationStep(2, [](sqlite3* db) {
      return sqlite3_exec(db, "ALTER TABLE \"Item\" RENAME COLUMN \"title\" TO \"name\"", nullptr, nullptr, nullptr) ==
             SQLITE_OK;
    });
  }
  if (version >= 3) {
    m->addEntity("Extra").addAttribute("x", AttributeType::Integer64);
    m->setMigrationStep(3, [failingStep](sqlite3*) { return !failingStep; });
  }
  EXPECT_TRUE(m->finish());
  return m;
}

qint64 userVersion(const QString& path) {
  sqlite3* db = nullptr;
  qint64 v = -1;
  if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
      v = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
  }
  sqlite3_close_v2(db);
  return v;
}

TEST(StoreDurability, OlderFilesMigrateNewerOnesAreRefused) {
  const QString path = QString::fromStdString((zktest::makeTempDir("migrate") / "Items.sqlite").string());
  auto openContext = [&](const std::shared_ptr<const ManagedObjectModel>& model, Error* error) {
    auto store = PersistentStore::open(path, model, error);
    std::shared_ptr<ManagedObjectContext> c;
    if (store) {
      c = ManagedObjectContext::create();
      c->setPersistentStore(store);
    }
    return c;
  };
  Error error;
  {
    auto c = openContext(itemModel(1), &error);
    ASSERT_TRUE(c);
    for (const char* t : {"Éclair", "apple"}) c->insertNewObject("Item")->setValue(t, "title");
    ASSERT_TRUE(c->save());
  }
  EXPECT_EQ(userVersion(path), 1);

  const auto v2 = itemModel(2);
  for (int pass = 0; pass < 2; ++pass) {  // the second open finds nothing to do
    SCOPED_TRACE(pass);
    auto c = openContext(v2, &error);
    ASSERT_TRUE(c) << error.localizedDescription().toStdString();
    EXPECT_EQ(userVersion(path), 2);
    FetchRequest r("Item");
    r.setSortDescriptors({SortDescriptor("name", true)});
    const auto items = c->executeFetchRequest(r);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0]->stringForKey("name"), "apple");
    EXPECT_EQ(items[1]->stringForKey("name"), QString::fromUtf8("Éclair"));
    EXPECT_FALSE(items[0]->valueForKey("size").isValid());  // old rows: absent, not the default
    // The folded copy was filled for the old rows.
    FetchRequest search("Item");
    search.setPredicate(Key("name").containsCD("ECL"));
    EXPECT_EQ(c->countForFetchRequest(search), 1);
    if (pass == 0) {
      auto fresh = c->insertNewObject("Item");
      EXPECT_EQ(fresh->integerForKey("size"), 7);
      fresh->setValue("new", "name");
      ASSERT_TRUE(c->save());
      c->deleteObject(fresh);
      ASSERT_TRUE(c->save());
    }
  }

  // A file of a newer version is left alone.
  EXPECT_FALSE(openContext(itemModel(1), &error));
  EXPECT_EQ(error.code(), StoreIncompatibleVersionError);
  EXPECT_EQ(userVersion(path), 2);

  // A failing step leaves the file as it was.
  EXPECT_FALSE(openContext(itemModel(3, true), &error));
  EXPECT_EQ(error.code(), StoreMigrationError);
  EXPECT_EQ(userVersion(path), 2);
  {
    auto c = openContext(v2, &error);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->countForFetchRequest(FetchRequest("Item")), 2);
  }
  auto c3 = openContext(itemModel(3), &error);
  ASSERT_TRUE(c3);
  EXPECT_EQ(userVersion(path), 3);
  EXPECT_EQ(c3->countForFetchRequest(FetchRequest("Item")), 2);
  EXPECT_TRUE(c3->insertNewObject("Extra"));
  EXPECT_TRUE(c3->save());
}

}  // namespace

namespace {

// The localized indexes follow the collation: a file opened under another
// locale is reindexed, so its sorted fetches and its index agree again.
TEST(StoreDurability, LocaleChangeRebuildsTheLocalizedIndexes) {
  const QLocale saved;
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  Library lib;
  for (const char* name : {"z", "ä", "a", "o", "ö"}) {
    auto b = lib.main->insertNewObject("Book");
    b->setValue(QString::fromUtf8(name), "bookID");
    b->setValue(QString::fromUtf8(name), "bookNameKana");
  }
  ASSERT_TRUE(lib.saveAll());
  FetchRequest r("Book");
  r.setSortDescriptors({SortDescriptor("bookNameKana", true)});
  r.setFetchLimit(10);  // a page, as the shelf asks: the index is walked
  auto names = [&] {
    std::vector<QString> v;
    for (const auto& b : lib.main->executeFetchRequest(r)) v.push_back(b->stringForKey("bookNameKana"));
    return v;
  };
  EXPECT_EQ(names(), (std::vector<QString>{"a", QString::fromUtf8("ä"), "o", QString::fromUtf8("ö"), "z"}));

  QLocale::setDefault(QLocale(QLocale::Swedish, QLocale::Sweden));
  lib.reopen();
  Error error;
  EXPECT_TRUE(lib.store->verifyIntegrity(&error)) << error.localizedDescription().toStdString();
  EXPECT_EQ(names(), (std::vector<QString>{"a", "o", "z", QString::fromUtf8("ä"), QString::fromUtf8("ö")}));
  FetchRequest after("Book");
  after.setPredicate(Key("bookNameKana") > "z");
  EXPECT_EQ(lib.main->countForFetchRequest(after), 2);  // code point order, not the locale's
  QLocale::setDefault(saved);
}

}  // namespace
