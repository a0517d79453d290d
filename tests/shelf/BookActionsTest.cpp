/*
 * Drives the shelf's browse controller through uploading, removing, moving, dropping, reading and
 * downloading books. A test chooses a folder, selects books by number, queues the answers for the
 * coming alerts and calls the action directly. Results arrive through the event loop, so the tests
 * spin until a notification, an alert or a changed book shows up, and drain the loop before
 * checking that nothing happened. The fixture collects the names of the posted notifications,
 * while the alert desk keeps the alerts shown.
 */
#include <gtest/gtest.h>

#include "foundation/ZKAlert.h"
#include "shelf/ZKBrowseViewController.h"
#include "shelf/ZKShelfView.h"
#include "shelf/ZKShelfWindowController.h"
#include "shelf/support/ShelfFixtures.h"
#include "sidebar/ZKFoldersWindowController.h"

using namespace shelftest;

namespace {

class BookActions : public ShelfWindowFixture {
 protected:
  // The observers are added after the base has set up its shelf, and note three notifications by
  // name in the order they arrive.
  void SetUp() override {
    ShelfWindowFixture::SetUp();
    for (const QString& name : {ZKBrowseViewControllerDidUploadLocalBooksNotification,
                                ZKBrowseViewControllerDidRemoveLocalBooksNotification,
                                ZKBrowseViewControllerDidRemoveBooksNotification})
      observers.push_back(platform::NotificationCenter::defaultCenter().addObserverForName(
          name, nullptr, [this](const platform::Notification& n) { posted << n.name; }));
  }
  // The folder chooser is static and would outlast the test, while a test's chooser may capture
  // its locals by reference. The observers' callbacks write to `posted` through `this`, so they
  // are let go before the fixture is taken apart.
  void TearDown() override {
    ZKBrowseViewController::setFolderChooser(nullptr);
    observers.clear();
    ShelfWindowFixture::TearDown();
  }
  // Updates the menu first, so the titles belong to the selection at the time of the call. A
  // separator comes out as "-".
  QStringList menuTitles() {
    browse->menuNeedsUpdate(browse->contextualMenu().get());
    QStringList out;
    for (const auto& item : browse->contextualMenu()->itemArray())
      out << (item->isSeparatorItem() ? QStringLiteral("-") : item->title());
    return out;
  }
  // Asks about a throwaway item that has only the action in common with the real one. When the
  // controller gives no verdict, the item counts as enabled.
  bool enabled(const char* action) {
    platform::MenuItem item(QStringLiteral("x"), platform::Selector(action));
    return browse->validateMenuItem(&item).value_or(true);
  }

  // Holds the observers for the length of the test; TearDown empties it.
  std::vector<platform::NotificationObserver> observers;
  QStringList posted;
  // Answers are numbered by button from 1000: with "Cancel", "Remove from all" and "Remove local
  // books", 1001 picks the second and 1002 the third. Alerts in `shown` add up over the whole
  // test, so waitFor() takes the total so far and not the number of new ones.
  AlertDesk desk;
};

}  // namespace

TEST_F(BookActions, AnOfflineUploadShowsTheFailureAndStillAnnouncesItself) {
  choose(m->libraryFolder());
  select({3});
  ASSERT_TRUE(enabled("uploadMenuItemSelected:"));
  // The first 1000 presses "Upload" and the second closes the failure alert that follows.
  desk.answers = {1000, 1000};
  browse->uploadMenuItemSelected(nullptr);
  ASSERT_TRUE(zktest::spinUntil([&] { return !posted.isEmpty(); }));
  ASSERT_EQ(desk.shown.size(), 2u);
  EXPECT_EQ(desk.shown[0].message, "Confirm upload selected books");
  EXPECT_EQ(desk.shown[0].buttons, (QStringList{"Upload", "Cancel"}));
  EXPECT_EQ(desk.shown[1].message, ZKAlert::localizedDescriptionForError(ZKNTrunkNotReachableError()));
  EXPECT_EQ(posted, QStringList{ZKBrowseViewControllerDidUploadLocalBooksNotification});
  // The upload cleared the selection, which is why book 3 is selected again below.
  EXPECT_TRUE(m->libraryFolder()->selectedBooks().empty());

  // "Cancel" uploads nothing and says nothing more.
  posted.clear();
  select({3});
  desk.answers = {1001};
  browse->uploadMenuItemSelected(nullptr);
  // Three in all: two from the first upload and the new confirmation.
  ASSERT_TRUE(desk.waitFor(3));
  // Gives a late notification or a fourth alert the chance to appear before the checks that there
  // is none.
  zktest::drainEvents();
  EXPECT_EQ(desk.shown.size(), 3u);
  EXPECT_TRUE(posted.isEmpty());
}

TEST_F(BookActions, RemovingAsksTwiceForEverywhereAndOnceForTheLocalCopies) {
  choose(m->libraryFolder());
  // Everywhere, then "Cancel" in the second alert: nothing happens.
  select({3});
  // "Cancel" is the first button in these alerts, unlike in the upload alert, so here 1000
  // declines and 1001 goes on.
  desk.answers = {1001, 1000};
  browse->collectionViewDidRequestDelete(browse->collectionView());
  ASSERT_TRUE(desk.waitFor(2));
  EXPECT_EQ(desk.shown[0].message, "Remove Books Message");
  EXPECT_EQ(desk.shown[0].buttons, (QStringList{"Cancel", "Remove from all", "Remove local books"}));
  EXPECT_EQ(desk.shown[0].alternateColor, platform::Color::redColor());
  EXPECT_EQ(desk.shown[1].message, "Completeness Remove Books Message");
  EXPECT_EQ(desk.shown[1].informative, "Completeness Remove Books Information");
  EXPECT_EQ(desk.shown[1].buttons, (QStringList{"Cancel", "Remove"}));
  zktest::drainEvents();
  EXPECT_TRUE(posted.isEmpty());
  EXPECT_TRUE(m->bookWithBookID(bookID(3)));

  // Everywhere, confirmed.
  desk.answers = {1001, 1001};
  // Book 3 is still selected after the cancelled round, so it is not selected again.
  browse->collectionViewDidRequestDelete(browse->collectionView());
  ASSERT_TRUE(zktest::spinUntil([&] { return !posted.isEmpty(); }));
  EXPECT_EQ(posted, QStringList{ZKBrowseViewControllerDidRemoveBooksNotification});
  EXPECT_FALSE(m->bookWithBookID(bookID(1 + 2)));

  // The local copies only: the book stays as a trunk-room book.
  posted.clear();
  // The removal changes what the folder lists, so the view has to settle before book 4 is selected
  // in it.
  waitForBrowse();
  select({4});
  desk.answers = {1002};
  browse->collectionViewDidRequestDelete(browse->collectionView());
  ASSERT_TRUE(zktest::spinUntil([&] { return !posted.isEmpty(); }));
  EXPECT_EQ(posted, QStringList{ZKBrowseViewControllerDidRemoveLocalBooksNotification});
  EXPECT_EQ(books[4]->stateValue(), ZKNBookStateUploaded);
}

TEST_F(BookActions, TheTrashOfTrialBooksOffersNoLocalRemoval) {
  // The ID and the flag are both made those of a trial book before the trash is shown.
  books[6]->setBookID(bookID(6, true));
  books[6]->setFlagTrial(true);
  choose(m->trashFolder());
  // Answers "Cancel": this part is about the buttons offered, and nothing needs to be removed.
  desk.answers = {1000};
  browse->removeButtonInTrashFolderSelected(nullptr);
  ASSERT_TRUE(desk.waitFor(1));
  EXPECT_EQ(desk.shown[0].buttons, (QStringList{"Cancel", "Remove from all"}));
  EXPECT_EQ(desk.shown[0].alternateColor, platform::Color::redColor());

  // Outside the trash the button does nothing.
  choose(m->libraryFolder());
  browse->removeButtonInTrashFolderSelected(nullptr);
  zktest::drainEvents();
  // Still the one alert from the trash, so the second call asked nothing.
  EXPECT_EQ(desk.shown.size(), 1u);
}

TEST_F(BookActions, MovingGoesThroughTheFolderChooser) {
  // Two objects stand for the folder "A": `a` is the user folder, which a book's folder() returns
  // after the move, and `target` is the shelf's folder, which the chooser offers and hands back.
  auto a = m->insertUserFolderWithName(QStringLiteral("A"), ZKNUserFolderTypeUser);
  m->setupUserFolders();
  auto target = m->folderWithName(QStringLiteral("A"));
  ASSERT_TRUE(target);
  std::vector<std::shared_ptr<ZKNBookFolder>> offered;
  std::shared_ptr<ZKNBookFolder> current;
  // This chooser notes what it was offered and answers before it returns, so no sheet is needed.
  // It writes to locals of the test and has to be replaced before they go.
  ZKBrowseViewController::setFolderChooser(
      [&](const std::shared_ptr<ZKNBookFolder>& now, const std::vector<std::shared_ptr<ZKNBookFolder>>& folders,
          platform::Window*, std::function<void(const std::shared_ptr<ZKNBookFolder>&)> chosen) {
        current = now;
        offered = folders;
        chosen(target);
      });
  choose(m->libraryFolder());
  select({3});
  // The update fills the menu for the current selection; the move item is looked up only after it.
  browse->menuNeedsUpdate(browse->contextualMenu().get());
  std::shared_ptr<platform::MenuItem> move;
  for (const auto& item : browse->contextualMenu()->itemArray())
    if (item->action() == platform::Selector("moveContextualMenuItemSelected:")) move = item;
  ASSERT_TRUE(move);
  // The item itself is the sender, because it carries the tiles to be moved as its represented
  // object.
  browse->moveContextualMenuItemSelected(move.get());
  ASSERT_TRUE(zktest::spinUntil([&] { return books[3]->folder() == a; }));
  EXPECT_EQ(current, m->libraryFolder());
  EXPECT_NE(std::find(offered.begin(), offered.end(), target), offered.end());

  // The sidebar's chooser as a sheet on the shelf: OK on the chosen row moves.
  ZKBrowseViewController::setFolderChooser(nullptr);
  waitForBrowse();
  select({4});
  // Book 4 is selected now, so the menu is updated and the item fetched again; the earlier one was
  // filled for book 3.
  browse->menuNeedsUpdate(browse->contextualMenu().get());
  for (const auto& item : browse->contextualMenu()->itemArray())
    if (item->action() == platform::Selector("moveContextualMenuItemSelected:")) move = item;
  browse->moveContextualMenuItemSelected(move.get());
  ASSERT_TRUE(zktest::spinUntil([&] { return window->window()->attachedSheet() != nullptr; }));
  auto* sheet = dynamic_cast<ZKFoldersWindowController*>(window->window()->attachedSheet()->windowController());
  ASSERT_TRUE(sheet);
  const auto& listed = sheet->folders();
  // The table's rows follow the order of folders(), so the position in that list is the row to
  // select.
  const auto row = std::find(listed.begin(), listed.end(), target) - listed.begin();
  sheet->tableView()->selectRowIndexes({row}, false);
  sheet->okButtonSelected(nullptr);
  ASSERT_TRUE(zktest::spinUntil([&] { return books[4]->folder() == a; }));
  EXPECT_FALSE(window->window()->attachedSheet());

  // A chooser that was cancelled moves nothing.
  ZKBrowseViewController::setFolderChooser(
      [](const auto&, const auto&, platform::Window*, auto chosen) { chosen(nullptr); });
  waitForBrowse();
  browse->moveContextualMenuItemSelected(move.get());
  zktest::drainEvents();
  EXPECT_EQ(books[3]->folder(), a);
}

TEST_F(BookActions, DroppedBooksAreCheckedByTheirIDsBeforeTheyMove) {
  auto a = m->insertUserFolderWithName(QStringLiteral("A"), ZKNUserFolderTypeUser);
  m->setupUserFolders();
  auto target = m->folderWithName(QStringLiteral("A"));
  choose(m->libraryFolder());
  // Gives the index path at which a tile is shown, the first half of a dropped item; the second
  // half is the ID.
  auto at = [&](const ZKNShelfTile* object) { return place(object); };
  // The stack of title 500 holds books 1 and 2, which are expected to move together below.
  auto stack = m->browsingFolder()->bookStackWithTitleID(500);
  ASSERT_TRUE(stack);
  // Dropping on the folder being shown does nothing.
  shelf->didAcceptDropCollectionItemsAtIndexPaths(shelf->foldersViewController(), {{at(books[3].get()), bookID(3)}},
                                                  m->libraryFolder());
  zktest::drainEvents();
  EXPECT_EQ(books[3]->folder(), m->libraryFolder()->userFolder());

  // Book 4's place named with book 3's ID moves book 3; an unknown ID is
  // left out; a stack moves all its books.
  shelf->didAcceptDropCollectionItemsAtIndexPaths(
      shelf->foldersViewController(),
      {{at(books[4].get()), bookID(3)}, {{0, 99}, bookID(77)}, {at(stack.get()), stack->bookID()}}, target);
  // Only book 3 is waited for; by then the books of the stack must have moved as well.
  ASSERT_TRUE(zktest::spinUntil([&] { return books[3]->folder() == a; }));
  EXPECT_EQ(books[1]->folder(), a);
  EXPECT_EQ(books[2]->folder(), a);
  EXPECT_EQ(books[4]->folder(), m->libraryFolder()->userFolder());
}

TEST_F(BookActions, TheContextualMenuAndTheMenuValidationFollowTheSelection) {
  choose(m->libraryFolder());
  // With nothing selected, only the information item is left.
  EXPECT_EQ(menuTitles(), QStringList{"Book Information"});
  // The menu is empty while the utilities are visible. The switch is static, so it is put back at
  // once for the checks and tests that follow.
  ZKShelfView::setUtilitiesVisible(true);
  EXPECT_TRUE(menuTitles().isEmpty());
  ZKShelfView::setUtilitiesVisible(false);

  // A waiting book can go neither up nor down.
  books[3]->setState(qint64(ZKNBookStateWaiting));
  select({3});
  // The two separators stand side by side because "Upload" and "Download", which belong between
  // them, are both left out.
  EXPECT_EQ(menuTitles(), (QStringList{"Book Information", "-", "-", "Move to Folder", "Remove"}));
  EXPECT_FALSE(enabled("uploadMenuItemSelected:"));
  EXPECT_FALSE(enabled("downloadMenuItemSelected:"));
  // "Upload all" looks at every book of the folder.
  EXPECT_TRUE(enabled("uploadAllMenuItemSelected:"));

  // A book in the trunk room only cannot be read or uploaded.
  browse->deselectAllContents();
  select({5});
  EXPECT_FALSE(enabled("readContinuousMenuItemSelected:"));
  EXPECT_FALSE(enabled("uploadMenuItemSelected:"));
  EXPECT_TRUE(enabled("downloadMenuItemSelected:"));

  browse->deselectAllContents();
  // One fitting book is enough to enable an action: book 5 cannot be uploaded or read, yet with
  // book 4 beside it both are allowed.
  select({4, 5});
  EXPECT_EQ(menuTitles(), (QStringList{"Book Information", "-", "Upload", "Download", "-", "Move to Folder", "Remove"}));
  EXPECT_TRUE(enabled("uploadMenuItemSelected:"));
  EXPECT_TRUE(enabled("downloadMenuItemSelected:"));
  EXPECT_TRUE(enabled("readFromBeginingMenuItemSelected:"));
  for (const auto& item : browse->contextualMenu()->itemArray()) {
    if (item->isSeparatorItem() || item->action() == platform::Selector("bookInformationContextualMenuItemSelected:"))
      continue;
    // Each remaining item carries both selected tiles, so its action works on the selection the
    // menu was made for.
    EXPECT_EQ(item->representedObject().value<ZKBrowseViewController::Tiles>().size(), 2u);
  }
}

TEST_F(BookActions, ReadingFromTheBeginningForgetsThePlace) {
  choose(m->libraryFolder());
  books[4]->setPage(QStringLiteral("12"));
  books[4]->setPageToBookmark(QStringLiteral("7"));
  // Book 5 is in the trunk room only and cannot be read, so book 4 is the one expected to open.
  select({4, 5});
  browse->readFromBeginingMenuItemSelected(nullptr);
  EXPECT_TRUE(books[4]->page().isEmpty());
  EXPECT_TRUE(books[4]->pageToBookmark().isEmpty());
  ASSERT_EQ(textOpened.size(), 1u);
  EXPECT_EQ(textOpened[0], books[4]);
}

TEST_F(BookActions, DownloadsIntoAFilterFolderHaveNoDestinationAndTheBoxIsRemembered) {
  auto& d = platform::UserDefaults::standardUserDefaults();
  // The stored setting decides how the box in the alert starts, so it is fixed here instead of
  // being left to earlier tests.
  d.setBool(false, ZKShouldPartialDownloadKey);
  choose(m->allBooksFolder());
  select({5});
  desk.answers = {1000};
  browse->downloadMenuItemSelected(nullptr);
  ASSERT_TRUE(desk.waitFor(1));
  EXPECT_FALSE(desk.shown[0].checked);
  ASSERT_EQ(downloads->queued.size(), 1u);
  // "All books" is a filter and not a place a book can be put into, so the download names no
  // folder.
  EXPECT_EQ(downloads->destination, nullptr);
  EXPECT_FALSE(downloads->openWhileDownloading);

  // A trunk-room book that may not be downloaded is refused with a word.
  auto refused = std::make_shared<FakeTrunkBook>();
  refused->id = bookID(9);
  refused->downloadable = false;
  // Emptied so that the last check sees only what the refused book would have queued.
  downloads->queued.clear();
  browse->downloadBooks({refused});
  ASSERT_TRUE(desk.waitFor(2));
  EXPECT_EQ(desk.shown[1].message, "No Downloadable Message");
  EXPECT_TRUE(downloads->queued.empty());
}
