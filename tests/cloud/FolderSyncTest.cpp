// The current-folder and the delta synchronisation over a library that a
// full sync filled from the loopback account.
#include "CloudCacheFixture.h"

#include "platform/core/NotificationCenter.h"

using namespace cloudtest;
using platform::Error;

namespace {

const std::string kLater = "2027/01/01 00:00:00";

class FolderSync : public CloudCacheTest {
 protected:
  void SetUp() override {
    CloudCacheTest::SetUp();
    folderA = account.addFolder("Novels");
    folderB = account.addFolder("Comics");
    account.addBooks(0, 10);
    account.addBooks(folderA, 20, 100);
    account.addBooks(folderB, 5, 400);
    install();
    const Run run = syncAll();
    ASSERT_TRUE(run.done);
    ASSERT_FALSE(run.error);
    expectEqualToServer();
    trusted.server.clearRequests();
  }
  // Browses the folder with its books shown.
  std::shared_ptr<ZKNBookFolder> browse(const std::shared_ptr<ZKNBookFolder>& folder) {
    library->setBrowsingFolder(folder);
    folder->setBrowsingSortOrder(0);
    if (folder->userFolder()) {
      const auto books = folder->userFolder()->books();
      folder->addBooks({books.begin(), books.end()});
    }
    return folder;
  }
  static bool shows(const ZKNBookFolder& folder, const std::shared_ptr<ZKNBook>& book) {
    for (const auto& tile : folder.books())
      if (tile == book) return true;
    return false;
  }
  qint64 folderOf(long long index) {
    auto book = library->bookWithBookID(bookID(index));
    return book && book->folder() ? book->folder()->trunkFolderID().toLongLong() : -100;
  }
  long long folderA = 0, folderB = 0;
};

TEST_F(FolderSync, CurrentFolderTakesArrivedBooksAndMovesRemovedOnes) {
  auto shown = browse(localFolder(folderA));
  account.addBooks(folderA, 1, 600);                              // new
  account.changeBook(bookID(100).toStdString(), folderB, false, false, kLater);  // left for B
  account.changeBook(bookID(400).toStdString(), folderA, true, true, kLater);    // held in B, now here
  EXPECT_FALSE(runTask(&ZKNBookManager::cloudSyncCurrentFolder));
  expectEqualToServer();
  auto arrived = library->bookWithBookID(bookID(400));
  EXPECT_TRUE(arrived->flagReadEnd().toBool());
  EXPECT_TRUE(arrived->flagBookmark().toBool());
  EXPECT_TRUE(shows(*shown, arrived));
  EXPECT_TRUE(shows(*shown, library->bookWithBookID(bookID(600))));
  EXPECT_FALSE(shows(*shown, library->bookWithBookID(bookID(100))));
  EXPECT_FALSE(library->objectContext()->hasChanges());
  EXPECT_EQ(pageCalls("get_storage_folder.asp"), 1);
}

TEST_F(FolderSync, AnUnchangedFolderSendsNoListRequest) {
  browse(localFolder(folderA));
  EXPECT_FALSE(runTask(&ZKNBookManager::cloudSyncCurrentFolder));
  EXPECT_EQ(pages(), std::vector<std::string>{"synchronize_folder.asp"});
}

TEST_F(FolderSync, AFailedStorageLookupMovesNothingButTheEntryLeavesTheShelf) {
  auto shown = browse(localFolder(folderA));
  account.changeBook(bookID(101).toStdString(), folderB, false, false, kLater);
  account.failCall("get_storage_folder.asp", 0, 1500);
  const Error error = runTask(&ZKNBookManager::cloudSyncCurrentFolder);
  EXPECT_TRUE(error);
  EXPECT_EQ(folderOf(101), folderA);
  EXPECT_FALSE(shows(*shown, library->bookWithBookID(bookID(101))));
}

TEST_F(FolderSync, RecentBuysMakeOnlyTheMissingBooks) {
  auto recent = library->folderWithFilterFolderType(ZKNFilterFolderTypeRecentlyBought);
  if (!recent) recent = std::make_shared<ZKNBookFolder>(QStringLiteral("Recent"), ZKNFilterFolderTypeRecentlyBought);
  library->setBrowsingFolder(recent);
  recent->setBrowsingSortOrder(0);
  account.addBooks(folderB, 1, 700);
  account.setRecent(bookID(700).toStdString(), true);
  account.setRecent(bookID(0).toStdString(), true);
  EXPECT_FALSE(runTask(&ZKNBookManager::cloudSyncCurrentFolder));
  expectEqualToServer();
  EXPECT_EQ(folderOf(700), folderB);
  EXPECT_TRUE(shows(*recent, library->bookWithBookID(bookID(700))));
  EXPECT_FALSE(shows(*recent, library->bookWithBookID(bookID(0))));
}

TEST_F(FolderSync, DeltaAppliesMovesFlagsAndNewBooks) {
  library->removeUpdateBookActions();
  library->addBookDeleteActions({bookID(3)});
  account.changeBook(bookID(100).toStdString(), folderB, false, false, kLater);  // moved only
  account.changeBook(bookID(401).toStdString(), folderB, true, false, kLater);   // flag only
  account.changeBook(bookID(402).toStdString(), 333, false, true, kLater);       // no local folder for 333
  account.addBooks(folderA, 1, 800, kLater);
  int notifications = 0;
  auto observer = platform::NotificationCenter::defaultCenter().addObserverForName(
      ZKNBookStateChangedNotification, nullptr, [&](const platform::Notification&) { ++notifications; });
  EXPECT_FALSE(runTask(&ZKNBookManager::cloudSyncDeltaBooks));
  EXPECT_EQ(notifications, 2);
  EXPECT_EQ(folderOf(100), folderB);
  EXPECT_EQ(folderOf(402), folderB);
  EXPECT_TRUE(library->bookWithBookID(bookID(402))->flagBookmark().toBool());
  EXPECT_TRUE(library->bookWithBookID(bookID(401))->flagReadEnd().toBool());
  EXPECT_EQ(folderOf(800), folderA);
  EXPECT_FALSE(hasQueuedActions());
  EXPECT_FALSE(library->objectContext()->hasChanges());
  // Only the changes were asked for.
  for (const auto& r : trusted.server.requests())
    if (r.page == "get_booklist_paging_search.asp") {
      EXPECT_EQ(fieldValue(r, "synchronizedate"), "2026/12/31 12:34:56");
    }
}

TEST_F(FolderSync, DeltaWithNoChangesClearsTheQueuedActions) {
  library->removeUpdateBookActions();
  library->addBookDeleteActions({bookID(3)});
  const auto before = held();
  EXPECT_FALSE(runTask(&ZKNBookManager::cloudSyncDeltaBooks));
  EXPECT_FALSE(hasQueuedActions());
  EXPECT_EQ(held().folders, before.folders);
}

TEST_F(FolderSync, ADeltaFailureKeepsTheQueuedActions) {
  library->removeUpdateBookActions();
  library->addBookDeleteActions({bookID(3)});
  account.addBooks(folderA, 1, 800, kLater);
  account.failCall("get_booklist_paging_search.asp", 3, 1500);
  EXPECT_TRUE(runTask(&ZKNBookManager::cloudSyncDeltaBooks));
  EXPECT_TRUE(hasQueuedActions());
}

}  // namespace
