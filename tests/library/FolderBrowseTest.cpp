// The folder browser's page plans and the manager's browse of folders and stacks.
#include "ManagerFixture.h"
#include "cloud/ZKNBookCloudSync.h"
#include "foundation/ZKNReachability.h"
#include "library/ZKNBookFolderBrowser.h"
#include "library/ZKNBookStack.h"

using namespace libtest;

namespace {

// Folder counts at each "number of books changed" of one folder, and what the
// shelf had drawn before the loop first ran.
class FolderWatch {
public:
  explicit FolderWatch(const ZKNBookFolder* folder) {
    token_ = platform::NotificationCenter::defaultCenter().addObserverForName(
        ZKNBookFolderNumberOfBooksChangedNotification, folder,
        [this, folder](const platform::Notification&) { counts.push_back(folder->numberOfBooks()); });
  }
  std::vector<quint64> counts;

private:
  platform::NotificationObserver token_;
};

class FolderBrowse : public ManagerTest {
protected:
  void TearDown() override {
    ZKNMachine::shareadMachine().setCpuType(cpu_);
    ZKNBookCloudSyncFactory::setShared(nullptr);
    ManagerTest::TearDown();
  }

  // n books in the user folder "A", titled in reverse of their IDs so that
  // the presorted pages differ from the store's order.
  std::shared_ptr<ZKNBookFolder> userFolderWith(int n) {
    makeFolders();
    auto a = m->folderWithName(QStringLiteral("A"));
    for (int i = 1; i <= n; ++i) {
      auto b = addBook(100 + i, a->userFolder(), ZKNBookStateLocal);
      b->setBookNameKana(QStringLiteral("k%1").arg(100000 - i, 6, 10, QLatin1Char('0')));
    }
    m->save();
    return a;
  }

  // Runs the browser to its end; false when it never completed.
  bool run(const std::shared_ptr<ZKNBookFolderBrowser>& browser, int* completions) {
    browser->start([completions] { ++*completions; });
    return spinUntil([&] { return *completions > 0; });
  }

  const qint32 cpu_ = ZKNMachine::shareadMachine().cpuType();
};

}  // namespace

// In memory: at most 200 at once; larger folders presorted, 200 then 3000,
// one page per turn of the loop.
TEST_F(FolderBrowse, UserFolderPagesInMemory) {
  struct Case {
    int books;
    std::vector<quint64> counts;
  };
  const Case cases[] = {{0, {}}, {200, {200}}, {201, {200, 201}}, {3200, {200, 3200}}};
  for (const auto& c : cases) {
    SetUp();
    auto folder = userFolderWith(c.books);
    folder->prepareBrowsingBooks(0);
    FolderWatch watch(folder.get());
    auto browser = std::make_shared<ZKNBookFolderBrowser>(folder, folder, 0, false, false);
    int completions = 0;
    browser->start([&] { ++completions; });
    // Before the loop runs only the first page is on the shelf.
    EXPECT_EQ(watch.counts, std::vector<quint64>(c.counts.begin(), c.counts.begin() + (c.counts.empty() ? 0 : 1)))
        << c.books;
    EXPECT_EQ(completions, c.books <= 200 ? 1 : 0) << c.books;
    ASSERT_TRUE(spinUntil([&] { return completions > 0; })) << c.books;
    QCoreApplication::processEvents();
    EXPECT_EQ(completions, 1) << c.books;
    EXPECT_EQ(watch.counts, c.counts) << c.books;
    TearDown();
  }
}

TEST_F(FolderBrowse, FirstPresortedPageHoldsTheFirstTitles) {
  auto folder = userFolderWith(201);
  folder->prepareBrowsingBooks(0);
  auto browser = std::make_shared<ZKNBookFolderBrowser>(folder, folder, 0, false, false);
  browser->start(nullptr);
  // Titles run backwards against the IDs: the first book by ID is the last title.
  EXPECT_EQ(folder->numberOfBooks(), 200u);
  EXPECT_FALSE(folder->containsBook(book(101).get()));
  EXPECT_TRUE(folder->containsBook(book(301).get()));
  browser->cancel();
}

TEST_F(FolderBrowse, AllBooksFolderLeavesOutTrashAndPublishFolder) {
  makeFixtureLibrary();
  auto all = m->allBooksFolder();
  all->prepareBrowsingBooks(0);
  auto browser = std::make_shared<ZKNBookFolderBrowser>(all, all, 0, false, false);
  int completions = 0;
  ASSERT_TRUE(run(browser, &completions));
  std::set<int> shown;
  for (const auto& tile : all->books())
    for (const auto& [n, b] : books_)
      if (b == tile) shown.insert(n);
  EXPECT_EQ(shown, (std::set<int>{kHeldRead, kWaiting, kDownloading, kUploadedReadEnd, kUserHeldReadEnd, kUserUploaded,
                                  kPreinstallTrial, kHeldTrial, kBoundaryIn, kBoundaryOut, kUploadedRecent}));
}

// Fetched pages (100 then 1500 on 32-bit Arm), the recent cap, counts of 0
// and a local browse of a user folder.
TEST_F(FolderBrowse, FetchedPagesOfFilterFoldersAndLocalBrowses) {
  ZKNMachine::shareadMachine().setCpuType(ZKNMachine::kArm);
  auto a = userFolderWith(1700);
  auto local = std::make_shared<ZKNBookFolder>(QStringLiteral("l"), ZKNFilterFolderTypeLocal);
  local->prepareBrowsingBooks(0);
  FolderWatch watch(local.get());
  auto browser = std::make_shared<ZKNBookFolderBrowser>(local, local, 0, false, false);
  int completions = 0;
  ASSERT_TRUE(run(browser, &completions));
  EXPECT_EQ(watch.counts, (std::vector<quint64>{100, 1600, 1700}));
  EXPECT_EQ(browser->count(), 1700);

  // A local browse of a user folder counts and fetches too.
  a->prepareBrowsingBooks(0);
  FolderWatch userWatch(a.get());
  auto user = std::make_shared<ZKNBookFolderBrowser>(a, a, 0, false, true);
  completions = 0;
  user->start([&] { ++completions; });
  EXPECT_TRUE(userWatch.counts.empty());
  ASSERT_TRUE(spinUntil([&] { return completions > 0; }));
  EXPECT_EQ(userWatch.counts, (std::vector<quint64>{100, 1600, 1700}));

  // Nothing to count: the completion without a fetch.
  auto trial = std::make_shared<ZKNBookFolder>(QStringLiteral("t"), ZKNFilterFolderTypeTrial);
  trial->prepareBrowsingBooks(0);
  FolderWatch trialWatch(trial.get());
  auto none = std::make_shared<ZKNBookFolderBrowser>(trial, trial, 0, false, false);
  completions = 0;
  ASSERT_TRUE(run(none, &completions));
  EXPECT_TRUE(trialWatch.counts.empty());
}

TEST_F(FolderBrowse, RecentFolderShowsAtMostTwentyPerPage) {
  makeFolders();
  for (int i = 1; i <= 30; ++i)
    addBook(i, record(ZKNUserFolderTypeLibrary), ZKNBookStateLocal)->setOpenedTime(double(kToday - i));
  auto recent = std::make_shared<ZKNBookFolder>(QStringLiteral("r"), ZKNFilterFolderTypeRecentlyRead);
  recent->prepareBrowsingBooks(7);
  auto browser = std::make_shared<ZKNBookFolderBrowser>(recent, recent, 7, false, false);
  int completions = 0;
  ASSERT_TRUE(run(browser, &completions));
  EXPECT_EQ(recent->numberOfBooks(), 20u);
  EXPECT_TRUE(recent->containsBook(book(1).get()));
  EXPECT_FALSE(recent->containsBook(book(21).get()));
}

TEST_F(FolderBrowse, CancelDuringAFetchAddsNothingAndNeverCompletes) {
  userFolderWith(10);
  auto local = std::make_shared<ZKNBookFolder>(QStringLiteral("l"), ZKNFilterFolderTypeLocal);
  local->prepareBrowsingBooks(0);
  auto browser = std::make_shared<ZKNBookFolderBrowser>(local, local, 0, false, false);
  int completions = 0;
  browser->start([&] { ++completions; });
  QCoreApplication::processEvents();  // the count arrives, the fetch is on its way
  browser->cancel();
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(completions, 0);
  EXPECT_EQ(local->numberOfBooks(), 0u);
  EXPECT_EQ(browser->browsingFolder(), nullptr);
  EXPECT_EQ(platform::RunLoop::pendingPerformRequests(browser.get()), 0);
}

// A fetched page that rebuilds the open stack hands the new stack to the manager.
TEST_F(FolderBrowse, FetchedPageHandsOverTheOpenStack) {
  makeFolders();
  for (int i = 1; i <= 3; ++i) addBook(i, record(ZKNUserFolderTypeLibrary), ZKNBookStateLocal)->setTitleID(qint64(9));
  auto all = m->allBooksFolder();
  m->browseFolder(all, 0, true, true, nullptr);  // local: fetched
  ASSERT_TRUE(spinUntil([&] { return !m->isBrowsingFolder(); }));
  auto old = all->bookStackWithTitleID(9);
  ASSERT_NE(old, nullptr);
  m->browseStack(old, 0);
  std::vector<const void*> posted;
  auto token = platform::NotificationCenter::defaultCenter().addObserverForName(
      ZKNBookStackNumberOfBooksChangedNotification, nullptr,
      [&](const platform::Notification& n) { posted.push_back(n.object); });
  m->browseFolder(all, 0, true, true, nullptr);
  EXPECT_EQ(m->browsingStack(), old);  // the same folder keeps its stack
  ASSERT_TRUE(spinUntil([&] { return !m->isBrowsingFolder(); }));
  auto rebuilt = all->bookStackWithTitleID(9);
  ASSERT_NE(rebuilt, nullptr);
  EXPECT_NE(rebuilt, old);
  EXPECT_EQ(m->browsingStack(), rebuilt);
  EXPECT_NE(std::find(posted.begin(), posted.end(), rebuilt.get()), posted.end());

  m->browseFolder(m->libraryFolder(), 0, true, true, nullptr);
  EXPECT_EQ(m->browsingStack(), nullptr);  // another folder closes it
  m->cancelBrowseFolder();
}

TEST_F(FolderBrowse, EqualBrowseWhileOneRunsStartsNothing) {
  auto a = userFolderWith(300);
  int first = 0, second = 0;
  m->browseFolder(a, 0, false, false, [&] { ++first; });
  auto browser = m->folderBrowser();
  ASSERT_NE(browser, nullptr);
  m->browseFolder(a, 0, false, false, [&] { ++second; });
  EXPECT_EQ(m->folderBrowser(), browser);
  ASSERT_TRUE(spinUntil([&] { return first == 1; }));
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(second, 0);
  EXPECT_FALSE(m->isBrowsingFolder());

  // Browsing elsewhere cancels a browser still filling another folder.
  m->browseFolder(a, 0, false, false, [&] { ++first; });
  auto running = m->folderBrowser();
  m->browseFolder(m->libraryFolder(), 0, false, false, nullptr);
  EXPECT_TRUE(running->isCanceled());
  ASSERT_TRUE(spinUntil([&] { return !m->isBrowsingFolder(); }));
  EXPECT_EQ(first, 1);
  EXPECT_TRUE(a->books().empty());
}

TEST_F(FolderBrowse, CompactCacheFillsAtOnceAndKeepsAGoneStack) {
  makeFolders();
  for (int i = 1; i <= 2; ++i) addBook(i, record(ZKNUserFolderTypeLibrary), ZKNBookStateLocal)->setTitleID(qint64(9));
  ZKNBookManager::setCloudCacheComact(true);
  auto library = m->libraryFolder();
  int completions = 0;
  m->browseFolder(library, 0, true, false, [&] { ++completions; });
  EXPECT_EQ(library->numberOfBooks(), 2u);
  EXPECT_FALSE(m->isBrowsingFolder());
  auto stack = library->bookStackWithTitleID(9);
  ASSERT_NE(stack, nullptr);
  m->browseStack(stack, 0);
  m->browseFolder(library, 0, true, false, nullptr);
  EXPECT_EQ(m->browsingStack(), library->bookStackWithTitleID(9));  // the rebuilt stack
  book(1)->setTitleID(qint64(5));
  book(2)->setTitleID(qint64(6));
  auto kept = m->browsingStack();
  m->browseFolder(library, 0, true, false, nullptr);
  EXPECT_EQ(m->browsingStack(), kept);  // no stack of that title any more: the old one stays
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(completions, 0);

  m->browseFolder(nullptr, 0, false, false, nullptr);
  EXPECT_EQ(m->browsingFolder(), nullptr);
  EXPECT_TRUE(library->books().empty());
}

// The end of a page-wise browse starts the synchronisation of the current folder.
TEST_F(FolderBrowse, CurrentFolderTaskStartsAtTheEnd) {
  struct Recorder : ZKNBookCloudSyncFactory {
    int made = 0;
    std::shared_ptr<ZKNBookCloudCurrentSync> makeCurrentSync() override {
      ++made;
      return ZKNBookCloudSyncFactory::makeCurrentSync();
    }
  };
  auto factory = std::make_shared<Recorder>();
  ZKNBookCloudSyncFactory::setShared(factory);
  connectTrunkroom();
  auto a = userFolderWith(3);
  int completions = 0;
  m->browseFolder(a, 0, false, false, [&] {
    ++completions;
    EXPECT_NE(std::dynamic_pointer_cast<ZKNBookCloudCurrentSync>(m->cloudSync()), nullptr);
  });
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(factory->made, 1);
  m->cancelBrowseFolder();
  EXPECT_EQ(m->cloudSync(), nullptr);
}

// The fetched pages of a full-size machine: 5000 books at a time.
TEST_F(FolderBrowse, FetchedPagesOfFiveThousand) {
  makeFolders();
  auto L = record(ZKNUserFolderTypeLibrary);
  for (int i = 1; i <= 5001; ++i) addBook(i, L, ZKNBookStateLocal);
  m->save();
  auto local = std::make_shared<ZKNBookFolder>(QStringLiteral("l"), ZKNFilterFolderTypeLocal);
  local->prepareBrowsingBooks(0);
  FolderWatch watch(local.get());
  auto browser = std::make_shared<ZKNBookFolderBrowser>(local, local, 0, false, false);
  int completions = 0;
  browser->start([&] { ++completions; });
  EXPECT_TRUE(watch.counts.empty());  // nothing inside the call
  ASSERT_TRUE(spinUntil([&] { return !watch.counts.empty(); }));
  EXPECT_EQ(watch.counts.front(), 5000u);
  // Under load both pages can land in one pass of the event loop.
  if (watch.counts.size() == 1) {
    EXPECT_EQ(completions, 0);
  }
  ASSERT_TRUE(spinUntil([&] { return completions > 0; }));
  EXPECT_EQ(watch.counts, (std::vector<quint64>{5000, 5001}));
}
