#include <QCoreApplication>
#include <QFile>
#include <cmath>
#include <QTimer>
#include <gtest/gtest.h>

#include "platform/store/ManagedObjectContext.h"
#include "tests/platform/store/StoreTestSupport.h"

using namespace platform;
using storetest::Library;

namespace {

FetchRequest books(Predicate p = {}) {
  FetchRequest r("Book");
  r.setPredicate(std::move(p));
  return r;
}

std::shared_ptr<ManagedObject> addBook(const std::shared_ptr<ManagedObjectContext>& c, const QString& id, int state = 3) {
  auto b = c->insertNewObject("Book");
  b->setValue(id, "bookID");
  b->setValue(state, "state");
  return b;
}

void processEvents() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

TEST(StoreContext, OpensAndRejectsBadFiles) {
  Library lib;
  ASSERT_TRUE(lib.store);
  EXPECT_EQ(lib.main->countForFetchRequest(books()), 0);

  // Garbage in place of a store file: an error, no crash.
  const QString junk = QString::fromStdString((zktest::makeTempDir("junk") / "Database.sqlite").string());
  {
    QFile f(junk);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(8192, 'x'));
  }
  Error error;
  EXPECT_FALSE(PersistentStore::open(junk, libraryStoreModel(), &error));
  EXPECT_EQ(error.domain(), StoreErrorDomain);
  EXPECT_FALSE(error.localizedDescription().isEmpty());

  // A directory cannot be opened either.
  EXPECT_FALSE(PersistentStore::open(QString::fromStdString(zktest::makeTempDir("dir").string()), libraryStoreModel(), &error));
}

TEST(StoreContext, TypedValuesRoundTripThroughTheFile) {
  Library lib;
  auto b = lib.main->insertNewObject("Book");
  ASSERT_TRUE(b);
  EXPECT_FALSE(b->valueForKey("state").isValid());  // every attribute starts absent
  b->setValue(QString(""), "bookName");               // empty, not absent
  b->setValue(QString(), "bookNameKana");             // absent
  b->setValue(QByteArray(""), "thumbnailImage");
  b->setValue(QString::fromUtf8("星の王子さま 😀"), "writerName");
  b->setValue(quint16(4), "state");
  b->setValue(qint64(9007199254740993LL), "titleID");
  b->setValue(12.5, "openedTime");
  b->setValue(true, "flagTrial");
  b->setValue(QStringLiteral("17"), "volumeIndex");    // converted to the attribute's type
  b->setValue(std::nan(""), "buyDateTime");            // no NaN in the file
  const ManagedObjectID id = b->objectID();
  ASSERT_TRUE(lib.saveAll());
  lib.reopen();

  auto r = lib.main->objectWithID(ManagedObjectID(storetest::bookEntity(), id.row()));
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->valueForKey("bookName").isValid());
  EXPECT_FALSE(r->stringForKey("bookName").isNull());
  EXPECT_TRUE(r->stringForKey("bookName").isEmpty());
  EXPECT_FALSE(r->valueForKey("bookNameKana").isValid());
  EXPECT_TRUE(r->stringForKey("bookNameKana").isNull());
  EXPECT_TRUE(r->valueForKey("thumbnailImage").isValid());
  EXPECT_TRUE(r->dataForKey("thumbnailImage").isEmpty());
  EXPECT_EQ(r->stringForKey("writerName"), QString::fromUtf8("星の王子さま 😀"));
  EXPECT_EQ(r->integerForKey("state"), 4);
  EXPECT_EQ(r->integerForKey("titleID"), 9007199254740993LL);
  EXPECT_EQ(r->doubleForKey("openedTime"), 12.5);
  EXPECT_TRUE(r->boolForKey("flagTrial"));
  EXPECT_EQ(r->valueForKey("flagTrial").typeId(), QMetaType::Bool);
  EXPECT_EQ(r->integerForKey("volumeIndex"), 17);
  EXPECT_FALSE(r->valueForKey("buyDateTime").isValid());
}

TEST(StoreContext, OneObjectPerRowPerContext) {
  Library lib;
  auto b = addBook(lib.main, "A");
  ASSERT_TRUE(lib.saveAll());
  auto again = lib.main->executeFetchRequest(books(Key("bookID") == "A"));
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(again[0], b);
  EXPECT_EQ(lib.main->objectWithID(b->objectID()), b);

  auto child = lib.child();
  auto inChild = child->objectWithID(b->objectID());
  ASSERT_TRUE(inChild);
  EXPECT_NE(inChild, b);
  EXPECT_EQ(inChild->objectID(), b->objectID());
  EXPECT_EQ(child->executeFetchRequest(books())[0], inChild);

  // Objects no one holds any more are swept from the table; held ones stay
  // the one object of their row.
  for (int i = 0; i < 3000; ++i) addBook(lib.main, QStringLiteral("M%1").arg(i));
  ASSERT_TRUE(lib.saveAll());
  std::shared_ptr<ManagedObject> held;
  for (int round = 0; round < 4; ++round) {
    const auto all = lib.main->executeFetchRequest(books());
    ASSERT_EQ(all.size(), 3001u);
    if (held) {
      EXPECT_EQ(all[1234], held);
    } else {
      held = all[1234];
    }
  }
  EXPECT_EQ(lib.main->objectWithID(held->objectID()), held);
}

TEST(StoreContext, ChildSeesParentsUnsavedChanges) {
  Library lib;
  auto kept = addBook(lib.main, "kept");
  auto gone = addBook(lib.main, "gone");
  ASSERT_TRUE(lib.saveAll());

  auto inserted = addBook(lib.main, "new", 1);
  kept->setValue(2, "state");
  lib.main->deleteObject(gone);

  auto child = lib.child();
  EXPECT_EQ(child->countForFetchRequest(books()), 2);
  EXPECT_EQ(child->countForFetchRequest(books(Key("state") == 1)), 1);
  EXPECT_EQ(child->countForFetchRequest(books(Key("state") == 2)), 1);
  auto seen = child->objectWithID(inserted->objectID());
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen->stringForKey("bookID"), "new");
  EXPECT_FALSE(child->objectWithID(gone->objectID()));
  auto ids = child->objectIDsForFetchRequest(books(Key("bookID").in({"new", "gone", "kept"})));
  EXPECT_EQ(ids, (std::vector<ManagedObjectID>{kept->objectID(), inserted->objectID()}));
}

TEST(StoreContext, SavesTravelChildToParentToFile) {
  Library lib;
  auto folder = lib.main->insertNewObject("BookUserFolder");
  folder->setValue("F", "folderID");
  ASSERT_TRUE(lib.saveAll());

  auto child = lib.child();
  auto b = addBook(child, "from-child");
  b->setObject(child->objectWithID(folder->objectID()), "folder");
  const ManagedObjectID id = b->objectID();
  EXPECT_TRUE(child->hasChanges());
  EXPECT_FALSE(lib.main->hasChanges());
  ASSERT_TRUE(child->save());
  EXPECT_FALSE(child->hasChanges());
  EXPECT_TRUE(lib.main->hasChanges());
  EXPECT_FALSE(lib.storage->hasChanges());

  // The ID from the child names the object in the parent.
  auto inMain = lib.main->objectWithID(id);
  ASSERT_TRUE(inMain);
  EXPECT_EQ(inMain->objectForKey("folder"), folder);
  EXPECT_EQ(folder->objectsForKey("books"), std::vector<std::shared_ptr<ManagedObject>>{inMain});

  ASSERT_TRUE(lib.main->save());
  EXPECT_TRUE(lib.storage->hasChanges());
  // Not in the file yet.
  {
    Library other(lib.path);
    EXPECT_EQ(other.main->countForFetchRequest(books()), 0);
  }
  ASSERT_TRUE(lib.storage->save());
  lib.reopen();
  auto reopened = lib.main->objectWithID(ManagedObjectID(storetest::bookEntity(), id.row()));
  ASSERT_TRUE(reopened);
  EXPECT_EQ(reopened->stringForKey("bookID"), "from-child");
  ASSERT_TRUE(reopened->objectForKey("folder"));
  EXPECT_EQ(reopened->objectForKey("folder")->stringForKey("folderID"), "F");
}

TEST(StoreContext, ResetForgetsObjectsAndChanges) {
  Library lib;
  auto saved = addBook(lib.main, "saved");
  ASSERT_TRUE(lib.saveAll());
  saved->setValue(1, "state");
  auto unsaved = addBook(lib.main, "unsaved");
  ASSERT_TRUE(lib.main->hasChanges());

  lib.main->reset();
  EXPECT_FALSE(lib.main->hasChanges());
  EXPECT_FALSE(lib.main->objectRegisteredForID(saved->objectID()));
  EXPECT_FALSE(lib.main->objectWithID(unsaved->objectID()));
  EXPECT_EQ(lib.main->countForFetchRequest(books()), 1);
  auto fresh = lib.main->objectWithID(saved->objectID());
  ASSERT_TRUE(fresh);
  EXPECT_NE(fresh, saved);
  EXPECT_EQ(fresh->integerForKey("state"), 3);  // the unsaved change is gone
  // The old objects no longer change anything.
  saved->setValue(2, "state");
  EXPECT_FALSE(lib.main->hasChanges());
  EXPECT_FALSE(lib.main->save() && lib.storage->hasChanges());
}

TEST(StoreContext, DeletedObjectsAreMarkedNotDangling) {
  Library lib;
  auto b = addBook(lib.main, "doomed");
  ASSERT_TRUE(lib.saveAll());
  std::shared_ptr<ManagedObject> heldByShelf = b;

  // Deleted in a background child; the main context learns of it on push.
  auto child = lib.child();
  child->deleteObject(child->objectWithID(b->objectID()));
  EXPECT_FALSE(heldByShelf->isDeleted());
  ASSERT_TRUE(child->save());
  EXPECT_TRUE(heldByShelf->isDeleted());
  EXPECT_EQ(lib.main->countForFetchRequest(books()), 0);
  ASSERT_TRUE(lib.saveAll());
  EXPECT_TRUE(heldByShelf->isDeleted());
  EXPECT_EQ(heldByShelf->stringForKey("bookID"), "doomed");  // still readable
  heldByShelf->setValue("x", "bookID");                       // and inert
  EXPECT_FALSE(lib.main->hasChanges());
  EXPECT_FALSE(heldByShelf->objectForKey("folder"));
  lib.reopen();
  EXPECT_EQ(lib.main->countForFetchRequest(books()), 0);

  // A background context changes a book that the main context has deleted
  // and saved meanwhile: the change is dropped, the book stays gone.
  auto kept = addBook(lib.main, "kept");
  ASSERT_TRUE(lib.saveAll());
  auto background = lib.child();
  auto stale = background->objectWithID(kept->objectID());
  ASSERT_TRUE(stale);
  lib.main->deleteObject(kept);
  ASSERT_TRUE(lib.saveAll());
  stale->setValue(1, "state");
  ASSERT_TRUE(background->save());
  EXPECT_FALSE(lib.main->hasChanges());
  EXPECT_FALSE(lib.main->objectWithID(kept->objectID()));
  EXPECT_EQ(lib.main->countForFetchRequest(books()), 0);

  // An unsaved insert that is deleted simply goes away.
  auto temp = addBook(lib.main, "temp");
  lib.main->deleteObject(temp);
  EXPECT_TRUE(temp->isDeleted());
  EXPECT_FALSE(lib.main->hasChanges());
}

TEST(StoreContext, DeleteRulesNullifyFoldersAndCascadeLinkJumps) {
  Library lib;
  auto folder = lib.main->insertNewObject("BookUserFolder");
  folder->setValue(0, "type");
  auto b = addBook(lib.main, "B");
  folder->addObject(b, "books");
  auto jump = lib.main->insertNewObject("BookLinkJump");
  jump->setValue(0, "index");
  jump->setObject(b, "book");
  auto other = addBook(lib.main, "other");
  other->setObject(folder, "folder");
  ASSERT_TRUE(lib.saveAll());
  EXPECT_EQ(folder->objectsForKey("books").size(), 2u);
  EXPECT_EQ(lib.main->countForFetchRequest(books(Key("folder") == folder)), 2);
  EXPECT_EQ(lib.main->countForFetchRequest(books(Key("folder") != folder)), 0);
  EXPECT_EQ(lib.main->countForFetchRequest(FetchRequest("BookUserFolder")), 1);
  FetchRequest byType("BookUserFolder");
  byType.setPredicate(Key("type") == 0);  // a literal 0 is a value, not a null object
  EXPECT_EQ(lib.main->countForFetchRequest(byType), 1);
  EXPECT_EQ(b->objectsForKey("linkJumps"), std::vector<std::shared_ptr<ManagedObject>>{jump});

  lib.main->deleteObject(b);
  EXPECT_TRUE(jump->isDeleted());
  EXPECT_EQ(folder->objectsForKey("books"), std::vector<std::shared_ptr<ManagedObject>>{other});
  lib.main->deleteObject(folder);
  EXPECT_FALSE(other->objectForKey("folder"));
  EXPECT_TRUE(other->isUpdated());
  ASSERT_TRUE(lib.saveAll());
  lib.reopen();
  EXPECT_EQ(lib.main->countForFetchRequest(FetchRequest("BookLinkJump")), 0);
  EXPECT_EQ(lib.main->countForFetchRequest(FetchRequest("BookUserFolder")), 0);
  auto rest = lib.main->executeFetchRequest(books());
  ASSERT_EQ(rest.size(), 1u);
  EXPECT_FALSE(rest[0]->valueForKey("folder").isValid());
  // A missing folder is "not equal" to every type.
  EXPECT_EQ(lib.main->countForFetchRequest(books(Key("folder.type") != 3)), 1);
  EXPECT_EQ(lib.main->countForFetchRequest(books(Key("folder").isNil())), 1);
}

TEST(StoreContext, ChangeTracking) {
  Library lib;
  auto b = addBook(lib.main, "A");
  ASSERT_TRUE(lib.saveAll());
  EXPECT_FALSE(lib.main->hasChanges());
  b->setValue(3, "state");  // the same value
  b->setValue("A", "bookID");
  EXPECT_FALSE(lib.main->hasChanges());
  b->setValue(4, "state");
  EXPECT_TRUE(lib.main->hasChanges());
  EXPECT_TRUE(b->isUpdated());
  EXPECT_EQ(lib.main->updatedObjects(), std::vector<std::shared_ptr<ManagedObject>>{b});
  // Objects of another context cannot be linked.
  auto child = lib.child();
  auto f = child->insertNewObject("BookUserFolder");
  b->setObject(f, "folder");
  EXPECT_FALSE(b->valueForKey("folder").isValid());
  // Unknown entities and keys are refused, not crashed on.
  EXPECT_FALSE(lib.main->insertNewObject("Nope"));
  Error error;
  EXPECT_EQ(lib.main->countForFetchRequest(books(Key("nope") == 1), &error), -1);
  EXPECT_EQ(error.code(), StoreFetchError);
  FetchRequest badSort("Book");
  badSort.setSortDescriptors({SortDescriptor("folder.type", true)});
  EXPECT_TRUE(lib.main->executeFetchRequest(badSort, &error).empty());
}

TEST(StoreContext, PerformBlockRunsAfterTheCallerReturns) {
  Library lib;
  auto child = lib.child();
  std::vector<int> order;
  child->performBlock([&] { order.push_back(2); });
  order.push_back(1);
  EXPECT_EQ(order, std::vector<int>{1});
  processEvents();
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  child->performBlockAndWait([&] { order.push_back(3); });
  EXPECT_EQ(order.back(), 3);
}

TEST(StoreContext, ChunkedImportLetsTheEventLoopRun) {
  Library lib;
  auto importer = lib.child();
  const qint64 total = 20000, chunk = 1000;
  int ticks = 0;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
  timer.start(0);
  qint64 done = -1;
  std::vector<int> ticksAtChunk;
  importer->performBlockInChunks(
      total, chunk,
      [&](qint64 begin, qint64 end) {
        ticksAtChunk.push_back(ticks);
        for (qint64 i = begin; i < end; ++i) addBook(importer, QStringLiteral("B%1").arg(i, 6, 10, QLatin1Char('0')), 4);
        return importer->save();
      },
      [&](qint64 n) { done = n; });
  EXPECT_EQ(done, -1);
  while (done < 0) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
  timer.stop();
  EXPECT_EQ(done, total);
  ASSERT_EQ(ticksAtChunk.size(), size_t(total / chunk));
  // The timer fired between chunks: the loop was never held for the whole import.
  for (size_t i = 1; i < ticksAtChunk.size(); ++i) EXPECT_GT(ticksAtChunk[i], ticksAtChunk[i - 1]) << i;
  EXPECT_EQ(lib.main->countForFetchRequest(books()), total);
  ASSERT_TRUE(lib.saveAll());
  lib.reopen();
  EXPECT_EQ(lib.main->countForFetchRequest(books(Key("state") == 4)), total);

  // A chunk that answers false stops the work.
  qint64 stopped = -1;
  importer->performBlockInChunks(10, 3, [](qint64 begin, qint64) { return begin < 3; }, [&](qint64 n) { stopped = n; });
  while (stopped < 0) processEvents();
  EXPECT_EQ(stopped, 6);
}

TEST(StoreContext, ValuesAreBoundNeverFormatted) {
  Library lib;
  const QString nasty = QStringLiteral("x'); DROP TABLE \"Book\"; --\"%_");
  addBook(lib.main, nasty);
  addBook(lib.main, "plain");
  ASSERT_TRUE(lib.saveAll());
  lib.reopen();
  EXPECT_EQ(lib.main->countForFetchRequest(books(Key("bookID") == nasty)), 1);
  EXPECT_EQ(lib.main->countForFetchRequest(books(Key("bookID").in({nasty}))), 1);
  EXPECT_EQ(lib.main->countForFetchRequest(books(Key("bookID").contains("%_"))), 1);
  EXPECT_EQ(lib.main->countForFetchRequest(books(Key("bookID").contains("_"))), 1);  // no LIKE wildcards
  EXPECT_EQ(lib.main->countForFetchRequest(books()), 2);
}

// A value the file cannot take fails the whole save, which then keeps its
// changes; nothing of it reaches the file.
TEST(StoreContext, OversizedValueFailsTheSave) {
  Library lib;
  lib.store->setMaximumValueLength(64 * 1024);
  auto small = addBook(lib.main, "small");
  auto big = addBook(lib.main, "big");
  big->setValue(QByteArray(64 * 1024 + 1, 'x'), "thumbnailImage");
  ASSERT_TRUE(lib.main->save());
  Error error;
  EXPECT_FALSE(lib.storage->save(&error));
  EXPECT_EQ(error.code(), StoreSaveError);
  EXPECT_TRUE(lib.storage->hasChanges());
  {
    Library other(lib.path);
    EXPECT_EQ(other.main->countForFetchRequest(books()), 0);
  }
  big->setValue(QByteArray(1024, 'x'), "thumbnailImage");
  ASSERT_TRUE(lib.main->save());
  ASSERT_TRUE(lib.storage->save());
  lib.reopen();
  EXPECT_EQ(lib.main->countForFetchRequest(books()), 2);
  // A fetch whose constant cannot be bound is an error, not an empty answer.
  lib.store->setMaximumValueLength(16);
  EXPECT_EQ(lib.main->countForFetchRequest(books(Key("bookID") == QString(100, 'a')), &error), -1);
  EXPECT_EQ(error.code(), StoreFetchError);
}

TEST(StoreContext, SeriesAndSyncModelsOpen) {
  const auto dir = zktest::makeTempDir("models");
  for (auto [file, model, entity] : {std::tuple{"Series.sqlite", seriesStoreModel(), "SeriesInfo"},
                                     std::tuple{"Sync.sqlite", syncStoreModel(), "SyncCondition"},
                                     std::tuple{"Sync.sqlite", syncStoreModel(), "SyncModdate"}}) {
    auto store = PersistentStore::open(QString::fromStdString((dir / file).string()), model);
    ASSERT_TRUE(store) << file;
    auto c = ManagedObjectContext::create();
    c->setPersistentStore(store);
    auto o = c->insertNewObject(entity);
    ASSERT_TRUE(o) << entity;
    o->setValue("B1", "bookID");
    ASSERT_TRUE(c->save());
    EXPECT_EQ(c->countForFetchRequest(FetchRequest(entity)), 1) << entity;
  }
}

}  // namespace

// Pictures are read when first asked for: fetches carry only whether there
// is one, and an object that never read its picture does not write it back.
TEST(StoreContext, LazyPicturesAreReadOnFirstUse) {
  storetest::Library lib;
  ASSERT_TRUE(lib.store);
  const int thumbnail = storetest::bookEntity()->attributeIndex("thumbnailImage");
  {
    auto with = lib.main->insertNewObject("Book");
    with->setValue(QString("with"), "bookID");
    with->setValue(QByteArray("cover"), "thumbnailImage");
    auto without = lib.main->insertNewObject("Book");
    without->setValue(QString("without"), "bookID");
    ASSERT_TRUE(lib.saveAll());
  }
  lib.reopen();
  auto fetchByID = [&](const std::shared_ptr<platform::ManagedObjectContext>& c, const char* id) {
    platform::FetchRequest r("Book");
    r.setPredicate(platform::Key("bookID") == QVariant(QString(id)));
    auto found = c->executeFetchRequest(r);
    return found.empty() ? nullptr : found.front();
  };
  auto with = fetchByID(lib.main, "with");
  auto without = fetchByID(lib.main, "without");
  ASSERT_TRUE(with && without);
  EXPECT_TRUE(platform::store_detail::isUnloaded(with->storedValues()[size_t(thumbnail)]));
  EXPECT_TRUE(without->storedValues()[size_t(thumbnail)].isNull());

  // A change of another value leaves the unread picture in the file.
  with->setValue(QString("renamed"), "bookName");
  ASSERT_TRUE(lib.saveAll());
  lib.reopen();
  with = fetchByID(lib.main, "with");
  EXPECT_EQ(with->dataForKey("thumbnailImage"), QByteArray("cover"));
  EXPECT_FALSE(platform::store_detail::isUnloaded(with->storedValues()[size_t(thumbnail)]));
  // A refetch keeps what was read.
  with = fetchByID(lib.main, "with");
  EXPECT_FALSE(platform::store_detail::isUnloaded(with->storedValues()[size_t(thumbnail)]));

  // A child reads its parent's unsaved picture; clearing an unread one writes the clearing.
  with->setValue(QByteArray("new"), "thumbnailImage");
  auto child = lib.child();
  EXPECT_EQ(fetchByID(child, "with")->dataForKey("thumbnailImage"), QByteArray("new"));
  ASSERT_TRUE(lib.saveAll());
  lib.reopen();
  with = fetchByID(lib.main, "with");
  with->setValue(QVariant(), "thumbnailImage");
  ASSERT_TRUE(lib.saveAll());
  lib.reopen();
  EXPECT_TRUE(fetchByID(lib.main, "with")->dataForKey("thumbnailImage").isNull());
  EXPECT_EQ(fetchByID(lib.main, "with")->stringForKey("bookName"), QString("renamed"));
}
