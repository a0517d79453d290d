#include <gtest/gtest.h>

#include "foundation/ZKButton.h"
#include "foundation/ZKTextLabel.h"
#include "imagereader/ZKBookWindowController.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "shelf/ZKBrowseViewController.h"
#include "shelf/ZKShelfWindowController.h"
#include "shelf/ZKTopbar.h"
#include "shelf/support/ShelfFixtures.h"

using namespace shelftest;

namespace {

class ShelfBrowse : public ShelfWindowFixture {
 protected:
  static void settle() { zktest::drainEvents(); }

  // The shown tile of a book or stack, by its book ID.
  ZKCollectionItemView* tile(ZKCollectionView* grid, const QString& id) {
    for (ZKCollectionItemView* t : grid->visibleAllItemViews())
      if (t->bookID() == id) return t;
    return nullptr;
  }
  std::shared_ptr<ZKNBookStack> saga() { return m->browsingFolder()->bookStackWithTitleID(500); }
  void select(const ZKNShelfTile* object) {
    browse->didSelectItemViewsAtIndexPaths(browse->collectionView(), {place(object)});
  }
  void doubleClick(const ZKNShelfTile* object) {
    browse->didDoubleClickedItemViewAtIndexPath(browse->collectionView(), place(object));
  }
};

}  // namespace

TEST_F(ShelfBrowse, OfflineTheStartShowsTheStoredFolder) {
  platform::UserDefaults::standardUserDefaults().setString(m->libraryFolder()->name(), ZKSelectedFolderNameKey);
  shelf->startBrowsing();
  waitForBrowse();
  EXPECT_EQ(m->browsingFolder(), m->libraryFolder());
  EXPECT_FALSE(shelf->isStartingBrowse());
  EXPECT_FALSE(shelf->startedBrowse());
  settle();
  EXPECT_EQ(browse->collectionView()->visibleAllItemViews().size(), 4u);
}

// Signed in, with a preparation that answers as told.
class PreparingTrunkManager : public OfflineTrunkManager {
 public:
  bool hasLoginParameters() const override { return true; }
  void prepareBrowsing(const void*, BrowsingCompletion completion) override {
    ++preparations;
    const platform::Error error = fail ? ZKNTrunkNotReachableError() : platform::Error();
    platform::RunLoop::mainQueueAsync([completion, error] { completion(!error, QString(), error); });
  }
  bool fail = true;
  int preparations = 0;
};

TEST_F(ShelfBrowse, TheStartFlagsFollowThePreparation) {
  auto preparing = std::make_shared<PreparingTrunkManager>();
  ZKNTrunkManager::setSharedManager(preparing);
  shelf->startBrowsing();
  EXPECT_TRUE(shelf->isStartingBrowse());
  EXPECT_TRUE(shelf->startedBrowse());
  ASSERT_TRUE(zktest::spinUntil([&] { return preparing->preparations == 1; }));
  settle();
  // A failed start stays "starting": the shelf window's activation leaves the folders alone.
  EXPECT_TRUE(shelf->isStartingBrowse());
  EXPECT_FALSE(shelf->preparedBrowse());

  // A folder change while unprepared prepares again; this time it succeeds.
  preparing->fail = false;
  choose(m->libraryFolder());
  ASSERT_TRUE(zktest::spinUntil([&] { return !shelf->isStartingBrowse(); }));
  EXPECT_TRUE(shelf->preparedBrowse());
  EXPECT_GE(preparing->preparations, 2);
  EXPECT_EQ(m->browsingFolder(), m->libraryFolder());
}

TEST_F(ShelfBrowse, ChoosingAFolderShowsItsTilesWithCoversAndClearsTheSearchField) {
  window->searchField()->setStringValue(QStringLiteral("left over"));
  choose(m->libraryFolder());
  settle();
  EXPECT_EQ(m->browsingFolder(), m->libraryFolder());
  EXPECT_EQ(browse->message(), "");
  EXPECT_EQ(window->searchField()->stringValue(), "");
  ZKCollectionView* grid = browse->collectionView();
  // The two volumes of one title are one stack.
  ASSERT_EQ(grid->visibleAllItemViews().size(), 4u);
  ZKCollectionItemView* stack = tile(grid, saga()->bookID());
  ASSERT_TRUE(stack);
  EXPECT_TRUE(stack->isStacking());
  EXPECT_EQ(stack->numberOfBooks(), 2);
  for (ZKCollectionItemView* t : grid->visibleAllItemViews()) EXPECT_FALSE(t->thumbnailImage().isNull());
  ZKCollectionItemView* cloud = tile(grid, bookID(5));
  ASSERT_TRUE(cloud);
  EXPECT_EQ(cloud->cloudIconType(), 1);
  EXPECT_TRUE(cloud->enabled);
  EXPECT_TRUE(cloud->online);

  // Choosing the folder already shown changes nothing, not even the field.
  window->searchField()->setStringValue(QStringLiteral("kept"));
  shelf->didChangeFolder(shelf->foldersViewController(), m->libraryFolder());
  EXPECT_EQ(window->searchField()->stringValue(), "kept");
}

TEST_F(ShelfBrowse, TheInformationPaneFollowsTheFirstSelectedBook) {
  choose(m->libraryFolder());
  settle();
  select(books[3].get());
  EXPECT_EQ(shelf->utilitiesViewController()->object(), books[3]);
  browse->collectionViewDidDeselectAllItemViews(browse->collectionView());
  EXPECT_EQ(shelf->utilitiesViewController()->object(), nullptr);
}

TEST_F(ShelfBrowse, SearchingShowsTheMatchesAndAnEmptyFieldReturnsToTheFolder) {
  choose(m->libraryFolder());
  settle();
  platform::SearchField* field = window->searchField();
  shelf->controlTextDidBeginEditing(field);
  for (const char* typed : {"A", "Al", "Alone"}) {
    field->setStringValue(QString::fromLatin1(typed));
    shelf->controlTextDidChange(field);
  }
  settle();
  ASSERT_TRUE(m->searchingFolder());
  const auto found = m->searchingFolder()->books();
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0], books[3]);
  ASSERT_EQ(browse->collectionView()->visibleAllItemViews().size(), 1u);
  EXPECT_EQ(browse->collectionView()->visibleAllItemViews()[0]->bookID(), bookID(3));

  // Ending with text keeps the results.
  shelf->controlTextDidEndEditing(field);
  EXPECT_TRUE(m->searchingFolder());
  // Ending with an empty field goes back to the folder.
  field->setStringValue(QString());
  shelf->controlTextDidEndEditing(field);
  waitForBrowse();
  settle();
  EXPECT_FALSE(m->searchingFolder());
  EXPECT_EQ(m->browsingFolder(), m->libraryFolder());
  EXPECT_EQ(browse->collectionView()->visibleAllItemViews().size(), 4u);
}

TEST_F(ShelfBrowse, AStateOrReaderChangeRedrawsOnlyItsTileOrItsStack) {
  choose(m->libraryFolder());
  settle();
  ZKCollectionView* grid = browse->collectionView();
  auto& center = platform::NotificationCenter::defaultCenter();
  books[3]->setState(qint64(ZKNBookStateDownloading));
  books[4]->setState(qint64(ZKNBookStateDownloading));  // not announced
  center.postNotificationName(ZKNBookStateChangedNotification, books[3].get());
  settle();
  EXPECT_TRUE(tile(grid, bookID(3))->isWaitingForDownloading());
  EXPECT_FALSE(tile(grid, bookID(3))->enabled);
  EXPECT_FALSE(tile(grid, bookID(4))->isWaitingForDownloading());

  // A volume inside a stack redraws the stack's tile.
  books[2]->setState(qint64(ZKNBookStateWaiting));
  center.postNotificationName(ZKNBookStateChangedNotification, books[2].get());
  settle();
  EXPECT_TRUE(tile(grid, saga()->bookID())->isWaitingForDownloading());

  // A reader's bookmark change names the book in its user information.
  books[4]->setState(qint64(ZKNBookStateLocal));
  books[4]->setFlagBookmark(true);
  center.postNotificationName(ZKBookWindowControllerDidChangeBookmarkNotification, nullptr,
                              {{QStringLiteral("book"), QVariant::fromValue(books[4])}});
  settle();
  EXPECT_TRUE(tile(grid, bookID(4))->hasBookmark());
  EXPECT_FALSE(tile(grid, bookID(4))->isWaitingForDownloading());
}

TEST_F(ShelfBrowse, DoubleClicksOpenBooksThroughTheReadersAndAskBeforeDownloading) {
  choose(m->libraryFolder());
  settle();
  select(books[3].get());
  doubleClick(books[3].get());
  EXPECT_TRUE(documents.documentForBook(books[3].get()));
  EXPECT_TRUE(m->libraryFolder()->selectedBooks().empty());

  select(books[4].get());
  doubleClick(books[4].get());
  ASSERT_EQ(textOpened.size(), 1u);
  EXPECT_EQ(textOpened[0], books[4]);

  // A book in the trunk room only: the download confirmation.
  AlertDesk desk;
  desk.answers = {1000};
  platform::UserDefaults::standardUserDefaults().setBool(true, ZKShouldPartialDownloadKey);
  select(books[5].get());
  doubleClick(books[5].get());
  ASSERT_TRUE(desk.waitFor(1));
  EXPECT_EQ(desk.shown[0].message, "Confirm download selected books");
  EXPECT_EQ(desk.shown[0].buttons, (QStringList{"Download", "Cancel"}));
  EXPECT_TRUE(desk.shown[0].checkBox);
  ASSERT_EQ(downloads->queued.size(), 1u);
  EXPECT_EQ(downloads->queued[0], books[5]);
  EXPECT_EQ(downloads->destination, m->libraryFolder()->userFolder());
  EXPECT_TRUE(downloads->openWhileDownloading);
  EXPECT_EQ(downloads->starts, 1);
  EXPECT_EQ(downloads->sortOrder, 0);
}

TEST_F(ShelfBrowse, AStackOpensWithItsBackBarAndClosesWithTheScrollRestored) {
  choose(m->libraryFolder());
  settle();
  auto stack = saga();
  ASSERT_TRUE(stack);
  doubleClick(stack.get());
  EXPECT_TRUE(browse->stackVisibility());
  EXPECT_EQ(m->browsingStack(), stack);
  ASSERT_TRUE(browse->backButton());
  EXPECT_EQ(browse->backButton()->title(), stack->bookName());
  ASSERT_TRUE(zktest::spinUntil([&] { return browse->collectionView()->superview() == nullptr; }));
  EXPECT_EQ(browse->backbar()->superview(), browse->view());
  settle();
  EXPECT_EQ(browse->stackCollectionView()->visibleAllItemViews().size(), 2u);

  browse->backButtonSelected(nullptr);
  EXPECT_FALSE(browse->stackVisibility());
  EXPECT_FALSE(m->browsingStack());
  EXPECT_TRUE(browse->stackCollectionView()->visibleAllItemViews().empty());
  ASSERT_TRUE(zktest::spinUntil([&] { return browse->stackCollectionView()->superview() == nullptr; }));
  EXPECT_EQ(browse->collectionView()->superview(), browse->view());
  // The saved scroll position comes back a tenth of a second after the switch.
  EXPECT_TRUE(browse->collectionView()->hasPendingScrollRectToVisible());
  ASSERT_TRUE(zktest::spinUntil([&] { return !browse->collectionView()->hasPendingScrollRectToVisible(); }));

  // A stack that falls below two books closes by itself.
  browse->showStack(stack, false);
  EXPECT_TRUE(browse->stackVisibility());
  stack->removeBook(books[2].get());
  EXPECT_FALSE(browse->stackVisibility());
}

TEST_F(ShelfBrowse, MessagesAndTheTrashBar) {
  auto empty = m->insertUserFolderWithName(QStringLiteral("Empty"), ZKNUserFolderTypeUser);
  m->setupUserFolders();
  auto folder = m->folderWithName(QStringLiteral("Empty"));
  ASSERT_TRUE(folder);
  choose(folder);
  settle();
  EXPECT_EQ(browse->message(), "No Books");
  EXPECT_TRUE(browse->collectionView()->isHidden());
  EXPECT_TRUE(browse->collectionSectionIndexView()->isHidden());
  EXPECT_FALSE(browse->messageLabel()->isHidden());
  browse->setLoadingVisibility(true);
  EXPECT_EQ(browse->message(), "Loading...");
  browse->setLoadingVisibility(false);

  choose(m->trashFolder());
  settle();
  EXPECT_EQ(browse->message(), "");
  EXPECT_TRUE(browse->trashVisibility());
  EXPECT_EQ(browse->trashbar()->superview(), browse->view());
  settle();
  // The index starts below the 30-point bar.
  const auto grid = browse->collectionView()->frame(), index = browse->collectionSectionIndexView()->frame();
  EXPECT_EQ(index.maxY(), grid.maxY() - 30);

  choose(m->libraryFolder());
  settle();
  EXPECT_FALSE(browse->trashVisibility());
  EXPECT_EQ(browse->trashbar()->superview(), nullptr);
}

TEST_F(ShelfBrowse, TheDeveloperCommandsSelectTheFirstOrLastBookOfAFormat) {
  choose(m->libraryFolder());
  settle();
  auto selected = [&] {
    std::vector<ZKNShelfTilePtr> s = m->libraryFolder()->selectedBooks();
    browse->deselectAllContents();
    return s;
  };
  ASSERT_TRUE(shelf->performAction("selectFirstZknxBook:", nullptr));
  EXPECT_EQ(selected(), (std::vector<ZKNShelfTilePtr>{books[3]}));
  shelf->performAction("selectLastZknxBook:", nullptr);
  EXPECT_EQ(selected(), (std::vector<ZKNShelfTilePtr>{books[4]}));
  // No book of that format, and the stacked volumes are passed over.
  shelf->performAction("selectLastZknpreBook:", nullptr);
  EXPECT_TRUE(selected().empty());
}

// Shows the shelf over the fixture library; for a screenshot:
//   screenshot OUT.png 8 test_shelf --gtest_also_run_disabled_tests --gtest_filter='ShelfOnScreen*'
class ShelfOnScreen : public ShelfLibrary {};

TEST_F(ShelfOnScreen, DISABLED_ShowsTheShelfWindow) {
  platform::Screen::resetOverrides();
  for (int n = 10; n < 40; ++n) {
    auto b = addBook(n, m->libraryFolder()->userFolder(), n % 5 == 0 ? ZKNBookStateUploaded : ZKNBookStateLocal,
                     QStringLiteral("Book %1").arg(n), n % 7 == 0 ? 700 : 0);
    b->setThumbnailImage(pngData(120, 170, QColor::fromHsv((n * 37) % 360, 120, 200)));
    b->setWriterName(QStringLiteral("Writer %1").arg(n % 4));
  }
  platform::UserDefaults::standardUserDefaults().setBool(true, QStringLiteral("utilitiesVisible"));
  platform::UserDefaults::standardUserDefaults().setString(m->libraryFolder()->name(), ZKSelectedFolderNameKey);
  ZKShelfWindowController window;
  window.shelfViewController()->setBrowseType(0);
  window.showWindow();
  window.shelfViewController()->startBrowsing();
  waitForBrowse();
  auto* browse = window.shelfViewController()->browseViewController();
  auto path = m->browsingFolder()->indexPathForObject(books[12].get());
  if (path) browse->collectionView()->selectItemAtIndexPath({path->indexAtPosition(0), path->indexAtPosition(1)});
  zktest::spinPast(12000);  // held on screen for a look
}
