// The library's side of the synchronisation: the one running task, the
// merge of one folder, trunk records made into books, and the folder mirror.
#include "ManagerFixture.h"
#include "cloud/ZKNBookCloudSync.h"
#include "foundation/ZKNUtilityAdditions.h"
#include "library/ZKNBookStack.h"

using namespace libtest;

namespace {

// A task that ends when the test says so.
template <class Base>
class ManualSync : public Base {
public:
  void start(ZKNBookCloudSync::Completion completion) override { completion_ = std::move(completion); }
  void cancel() override {
    cancelled = true;
    completion_ = nullptr;
  }
  void finish(const platform::Error& e = {}) {
    auto c = std::move(completion_);
    if (c) c(e);
  }
  bool cancelled = false;

private:
  ZKNBookCloudSync::Completion completion_;
};

class ManualFactory : public ZKNBookCloudSyncFactory {
public:
  std::shared_ptr<ZKNBookCloudAllSync> makeAllSync() override { return all = std::make_shared<ManualSync<ZKNBookCloudAllSync>>(); }
  std::shared_ptr<ZKNBookCloudDeltaSync> makeDeltaSync() override {
    return delta = std::make_shared<ManualSync<ZKNBookCloudDeltaSync>>();
  }
  std::shared_ptr<ZKNBookCloudCurrentSync> makeCurrentSync() override {
    return current = std::make_shared<ManualSync<ZKNBookCloudCurrentSync>>();
  }
  std::shared_ptr<ManualSync<ZKNBookCloudAllSync>> all;
  std::shared_ptr<ManualSync<ZKNBookCloudDeltaSync>> delta;
  std::shared_ptr<ManualSync<ZKNBookCloudCurrentSync>> current;
};

class CloudSync : public ManagerTest {
protected:
  void SetUp() override {
    ManagerTest::SetUp();
    factory = std::make_shared<ManualFactory>();
    ZKNBookCloudSyncFactory::setShared(factory);
    platform::UserDefaults::standardUserDefaults().removeObjectForKey(QStringLiteral("zkn needs sync all books"));
  }
  void TearDown() override {
    ZKNBookCloudSyncFactory::setShared(nullptr);
    if (m) m->removeBookActionFile();
    ManagerTest::TearDown();
  }

  using Folders = std::vector<std::shared_ptr<FakeTrunkFolder>>;
  static std::shared_ptr<FakeTrunkFolder> tf(qint32 id, const char* name, quint64 count, qint64 order) {
    return std::make_shared<FakeTrunkFolder>(id, QString::fromUtf8(name), count, order);
  }
  // The server's usual list: library, "A" (17) and the trash.
  static Folders usual(quint64 trashCount = 1) {
    return {tf(0, "folder name library", 2, 0), tf(17, "A", 1, 1), tf(9999, "folder name trash", trashCount, 9999)};
  }

  struct Mirror {
    int calls = 0;
    bool changed = false;
    platform::Error error;
  };
  Mirror mirror() {
    Mirror r;
    m->cloudSyncFolders([&](bool changed, const platform::Error& e) {
      ++r.calls;
      r.changed = changed;
      r.error = e;
    });
    spinUntil([&] { return r.calls > 0; });
    return r;
  }
  std::vector<QString> names() const {
    std::vector<QString> out;
    for (const auto& f : m->userFolders()) out.push_back(f->name());
    return out;
  }

  std::shared_ptr<ManualFactory> factory;
};

}  // namespace

TEST_F(CloudSync, OneTaskAtATime) {
  // Without a trunk room the full synchronisation fails and the others report success.
  platform::Error full;
  m->cloudSyncAllBooks(nullptr, [&](const platform::Error& e) { full = e; });
  EXPECT_EQ(full.domain(), QStringLiteral("NSCocoaErrorDomain"));
  EXPECT_EQ(full.code(), 0);
  int plain = 0;
  m->cloudSyncDeltaBooks([&](const platform::Error& e) { plain += e.isNull(); });
  m->cloudSyncCurrentFolder([&](const platform::Error& e) { plain += e.isNull(); });
  EXPECT_EQ(plain, 2);
  EXPECT_FALSE(m->isAnyCouldSyncRunning());

  connectTrunkroom();
  // A current-folder task is displaced only by another current-folder task.
  m->cloudSyncCurrentFolder(nullptr);
  auto first = factory->current;
  m->cloudSyncCurrentFolder(nullptr);
  EXPECT_TRUE(first->cancelled);
  EXPECT_EQ(m->cloudSync(), factory->current);
  // A delta task never displaces one.
  int delta = 0;
  m->cloudSyncDeltaBooks([&](const platform::Error& e) { delta += e.isNull(); });
  EXPECT_EQ(delta, 1);
  EXPECT_EQ(factory->delta, nullptr);
  // The folder mirror refuses while a task runs.
  EXPECT_EQ(mirror().calls, 1);
  // A full one displaces any.
  auto current = factory->current;
  int notices = 0;
  auto token = platform::NotificationCenter::defaultCenter().addObserverForName(
      ZKNBookFolderNumberOfBooksChangedNotification, nullptr,
      [&](const platform::Notification& n) { notices += n.object == nullptr; });
  m->addBookDeleteActions({bookID(1)});
  platform::Error done(QStringLiteral("x"), 1, {});
  m->cloudSyncAllBooks(nullptr, [&](const platform::Error& e) { done = e; });
  EXPECT_TRUE(current->cancelled);
  EXPECT_TRUE(m->isCloudAllSyncRunning());
  int refused = 0;
  m->cloudSyncCurrentFolder([&](const platform::Error& e) { refused += e.isNull(); });
  EXPECT_EQ(refused, 1);
  EXPECT_TRUE(m->isCloudAllSyncRunning());
  factory->all->finish();
  EXPECT_TRUE(done.isNull());
  EXPECT_FALSE(m->isAnyCouldSyncRunning());
  EXPECT_EQ(notices, 1);
  EXPECT_FALSE(m->bookActionParameters()->contains(QStringLiteral("bookIDs")));  // the log is cleared

  // A failed delta keeps the log; none starts with the compact cache or while searching.
  m->addBookDeleteActions({bookID(2)});
  platform::Error failed;
  m->cloudSyncDeltaBooks([&](const platform::Error& e) { failed = e; });
  factory->delta->finish(FakeTrunkroom::error());
  EXPECT_EQ(failed.code(), 2);
  EXPECT_EQ(m->bookActionParameters()->value(QStringLiteral("bookIDs")).toList().size(), 1);
  m->startSearchingWithSortOrder(0, false);
  factory->current.reset();
  m->cloudSyncCurrentFolder(nullptr);
  EXPECT_EQ(factory->current, nullptr);
  m->endSearching();
  ZKNBookManager::setCloudCacheComact(true);
  m->cloudSyncCurrentFolder(nullptr);
  m->cloudSyncDeltaBooks(nullptr);
  EXPECT_FALSE(m->isAnyCouldSyncRunning());
}

TEST_F(CloudSync, SwitchesAndTheOwedFullSynchronisation) {
  EXPECT_TRUE(ZKNBookManager::needsCloudSyncAllBooks());
  EXPECT_TRUE(platform::UserDefaults::standardUserDefaults().containsObjectForKey(QStringLiteral("zkn needs sync all books")));
  ZKNBookManager::setCloundSyncAllBooks(false);
  EXPECT_FALSE(ZKNBookManager::needsCloudSyncAllBooks());
  EXPECT_FALSE(ZKNBookManager::isBrowseIconInvisible());
  ZKNBookManager::setBrowseIconInvisible(true);
  EXPECT_TRUE(ZKNBookManager::isBrowseIconInvisible());
  ZKNBookManager::setBrowseIconInvisible(false);
}

TEST_F(CloudSync, TrunkRecordsBecomeBooksOnlyWithUsableIDsAndNames) {
  makeFolders();
  auto record17 = trunkRecord(bookID(40), "name", 17);
  record17->hasBookmark_ = true;
  record17->titleID_ = 12;
  record17->volumeIndex_ = 3;
  record17->selected_ = true;
  auto book = m->insertTrunkBook(record17, nullptr, ZKNBookStateUploaded);
  ASSERT_NE(book, nullptr);
  EXPECT_EQ(book->folder(), m->folderWithName(QStringLiteral("A"))->userFolder());
  EXPECT_EQ(book->downloadType(), QStringLiteral("trunk"));
  EXPECT_EQ(book->flagBookmark(), QVariant(true));
  EXPECT_TRUE(book->flagReadEnd().isNull());
  EXPECT_EQ(book->titleID().toLongLong(), 12);
  EXPECT_EQ(book->fileName(), QStringLiteral("book.zknx"));
  EXPECT_EQ(book->buyDateTime().toDouble(), ZKNUtilityAdditions::absoluteTime(QStringLiteral("2026/12/01")));
  EXPECT_TRUE(book->isSelected());

  const char* bad[][2] = {{"../../../etc/passwd!", "a.zknx"}, {"", "a.zknx"}, {nullptr, "../x"}, {nullptr, "a/b"}};
  for (const auto& b : bad) {
    auto r = trunkRecord(b[0] ? QString::fromUtf8(b[0]) : bookID(41), "x");
    r->fileName_ = QString::fromUtf8(b[1]);
    EXPECT_EQ(m->insertTrunkBook(r, nullptr, 4), nullptr) << b[1];
  }
  auto child = platform::ManagedObjectContext::create(platform::ManagedObjectContext::ConcurrencyType::PrivateQueue);
  child->setParentContext(m->objectContext());
  auto background = m->insertTrunkBookBackground(trunkRecord(bookID(42), "b", 17), 4, nullptr, child);
  ASSERT_NE(background, nullptr);
  EXPECT_EQ(background->folder(), nullptr);
  EXPECT_EQ(background->managedObject()->managedObjectContext(), child);
}

TEST_F(CloudSync, MergingAFolderWithTheTrunkList) {
  makeFolders();
  auto room = connectTrunkroom();
  auto a = m->folderWithName(QStringLiteral("A"));
  auto L = record(ZKNUserFolderTypeLibrary);
  addBook(1, a->userFolder(), ZKNBookStateLocal);
  addBook(2, a->userFolder(), ZKNBookStateLocal);
  addBook(3, L, ZKNBookStateLocal);
  m->browseFolder(a, 0, false, false, nullptr);
  spinUntil([&] { return !m->isBrowsingFolder(); });
  m->cancelCurrentSync();

  auto merge = [&](const ZKNBookManager::TrunkBooks& list) {
    int calls = 0;
    platform::Error error;
    m->syncLocalFolder(a, list, [&](const platform::Error& e) {
      ++calls;
      error = e;
    });
    spinUntil([&] { return calls > 0; });
    EXPECT_EQ(calls, 1);
    return error;
  };
  // The same books: nothing changes and nothing is asked.
  EXPECT_TRUE(merge({trunkRecord(bookID(1)), trunkRecord(bookID(2))}).isNull());
  EXPECT_TRUE(room->storageRequests.empty());

  // Book 3 moves in from the library (not a second record), 50 is new,
  // book 2 is gone from the trunk folder: the trunk room says it lies in the library.
  room->storageAnswer = {QStringLiteral("0")};
  EXPECT_TRUE(merge({trunkRecord(bookID(1)), trunkRecord(bookID(3)), trunkRecord(bookID(50))}).isNull());
  EXPECT_EQ(book(3)->folder(), a->userFolder());
  auto fresh = m->bookWithBookID(bookID(50));
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->stateValue(), ZKNBookStateUploaded);
  EXPECT_EQ(fresh->folder(), a->userFolder());
  ASSERT_EQ(room->storageRequests.size(), 1u);
  EXPECT_EQ(room->storageRequests[0], QStringList{bookID(2)});
  EXPECT_EQ(book(2)->folder(), L);
  EXPECT_TRUE(a->containsBook(book(3).get()));
  EXPECT_TRUE(a->containsBook(fresh.get()));
  EXPECT_FALSE(a->containsBook(book(2).get()));

  // A short storage answer moves nothing but still takes the leftover off the shelf.
  book(2)->setFolder(a->userFolder());
  a->addBooks({book(2)});
  room->storageAnswer = {};
  merge({trunkRecord(bookID(1)), trunkRecord(bookID(3)), trunkRecord(bookID(50))});
  EXPECT_EQ(book(2)->folder(), a->userFolder());
  EXPECT_FALSE(a->containsBook(book(2).get()));
  room->storageError = FakeTrunkroom::error();
  EXPECT_EQ(merge({trunkRecord(bookID(1))}).code(), 2);

  // Hidden cloud books: nothing at all.
  ZKNBookManager::setCloudBooksInvisible(true);
  const size_t asked = room->storageRequests.size();
  EXPECT_TRUE(merge({trunkRecord(bookID(70))}).isNull());
  EXPECT_EQ(m->bookWithBookID(bookID(70)), nullptr);
  EXPECT_EQ(room->storageRequests.size(), asked);
}

TEST_F(CloudSync, FolderMirror) {
  makeFolders();
  auto room = connectTrunkroom();
  auto T = record(ZKNUserFolderTypeTrash);
  auto pre = record(ZKNUserFolderTypePreinstall);

  // Nothing that would empty the library: an error, and nothing changes.
  const std::vector<QString> before = names();
  for (const Folders& broken : {Folders{}, Folders{tf(17, "A", 1, 1), tf(9999, "t", 1, 9999)}}) {
    room->serverFolders = broken;
    const Mirror r = mirror();
    EXPECT_FALSE(r.error.isNull());
    EXPECT_FALSE(r.changed);
    EXPECT_EQ(names(), before);
  }
  room->folderListError = FakeTrunkroom::error();
  EXPECT_EQ(mirror().error.code(), 2);
  room->folderListError = {};

  // The usual list: the preinstalled-books folder drops out with order 9998; counts and names follow.
  room->serverFolders = usual();
  room->serverFolders[1]->setName(QStringLiteral("A renamed"));
  Mirror r = mirror();
  EXPECT_TRUE(r.error.isNull());
  EXPECT_TRUE(r.changed);
  EXPECT_EQ(names(), (std::vector<QString>{"folder name library", "A renamed", "folder name trash"}));
  EXPECT_EQ(pre->displayOrder().toLongLong(), 9998);
  EXPECT_FALSE(pre->managedObject()->isDeleted());
  EXPECT_EQ(m->folderWithTrunkFolderID(17)->numberOfTrunkBooks(), 1u);

  // The same again is no change; a new order alone is one.
  EXPECT_FALSE(mirror().changed);
  room->serverFolders = {tf(0, "folder name library", 2, 2), tf(17, "A renamed", 1, 1), tf(9999, "folder name trash", 1, 9999)};
  r = mirror();
  EXPECT_TRUE(r.changed);
  EXPECT_EQ(names(), (std::vector<QString>{"A renamed", "folder name library", "folder name trash"}));

  // Two server folders of one name stay two; a folder of the user's own with no binding stays.
  auto own = m->createLocalFolderWithName(QStringLiteral("mine"));
  room->serverFolders = {tf(0, "folder name library", 2, 0), tf(17, "A renamed", 1, 1), tf(18, "A renamed", 0, 2),
                         tf(9999, "folder name trash", 1, 9999)};
  mirror();
  EXPECT_EQ(m->folderWithTrunkFolderID(17)->name(), QStringLiteral("A renamed"));
  ASSERT_NE(m->folderWithTrunkFolderID(18), nullptr);
  EXPECT_NE(m->folderWithTrunkFolderID(18), m->folderWithTrunkFolderID(17));
  EXPECT_NE(std::find(m->userFolders().begin(), m->userFolders().end(), own), m->userFolders().end());

  // A folder the server no longer lists: its books go to the library and it goes.
  auto gone = m->folderWithTrunkFolderID(18);
  auto b = addBook(1, gone->userFolder(), ZKNBookStateLocal);
  m->setBrowsingFolder(gone);
  room->serverFolders = usual();
  r = mirror();
  EXPECT_TRUE(r.changed);
  EXPECT_EQ(m->folderWithTrunkFolderID(18), nullptr);
  EXPECT_EQ(b->folder(), record(ZKNUserFolderTypeLibrary));
  EXPECT_EQ(m->browsingFolder(), nullptr);

  // An empty trunk trash and an empty local trash: the trash goes. One
  // holding library books stays; a trunk trash with books comes back.
  room->serverFolders = usual(0);
  auto trash = m->trashFolder();
  auto kept = addBook(2, T, ZKNBookStateLocal);
  trash->prepareBrowsingBooks(0);
  trash->addBooks({kept});
  EXPECT_FALSE(mirror().changed);
  EXPECT_NE(m->trashFolder(), nullptr);
  trash->removeAllBooks();
  r = mirror();
  EXPECT_TRUE(r.changed);
  EXPECT_EQ(m->trashFolder(), nullptr);
  room->serverFolders = usual(3);
  mirror();
  ASSERT_NE(m->trashFolder(), nullptr);
  EXPECT_EQ(m->trashFolder()->numberOfTrunkBooks(), 3u);
}

TEST_F(CloudSync, ReplyCountsAndShownRecordsExchanged) {
  makeFolders();
  // A move or delete reply's list: -1 to all books, user numbers to their folders, others ignored.
  m->cloudUpdateTrunkFolderNumbersWithFolder({tf(-1, "all", 40, 0), tf(17, "A", 7, 1), tf(-2, "recent", 3, 0),
                                              tf(555, "unknown", 9, 2)});
  EXPECT_EQ(m->allBooksFolder()->numberOfTrunkBooks(), 40u);
  EXPECT_EQ(m->folderWithName(QStringLiteral("A"))->numberOfTrunkBooks(), 7u);

  // A shown trunk record becomes the library book that now stands for it.
  auto library = m->libraryFolder();
  m->browseFolder(library, 0, false, false, nullptr);
  spinUntil([&] { return !m->isBrowsingFolder(); });
  m->cancelCurrentSync();
  auto shown = trunkRecord(bookID(30));
  library->addBooks({shown});
  std::vector<const void*> replaced;
  auto token = platform::NotificationCenter::defaultCenter().addObserverForName(
      ZKNBrowsingTrunkBookReplacedNotification, nullptr,
      [&](const platform::Notification& n) { replaced.push_back(n.object); });
  auto book = addBook(30, record(ZKNUserFolderTypeLibrary), ZKNBookStateWaiting);
  m->replaceBrowsingTrunkBookWithBook(book);
  ASSERT_EQ(replaced.size(), 1u);
  EXPECT_EQ(replaced[0], static_cast<const void*>(book.get()));
  EXPECT_TRUE(library->containsBook(book.get()));
  EXPECT_FALSE(library->containsBook(shown.get()));
}

TEST_F(CloudSync, DroppingAllCachedDataStartsAFreshLibrary) {
  struct History : ManualFactory {
    int removed = 0;
    void removeImportHistory() override { ++removed; }
  };
  auto history = std::make_shared<History>();
  ZKNBookCloudSyncFactory::setShared(history);
  makeFolders();
  addBook(1, record(ZKNUserFolderTypeLibrary), ZKNBookStateLocal);
  m->save();
  drainEvents();
  m->setBrowsingFolder(m->libraryFolder());
  m->cloudRemoveAllCache();
  EXPECT_EQ(history->removed, 1);
  EXPECT_EQ(m->browsingFolder(), nullptr);
  EXPECT_EQ(m->bookWithBookID(bookID(1)), nullptr);
  EXPECT_NE(m->libraryFolder(), nullptr);
  EXPECT_NE(m->trashFolder(), nullptr);
}
