/*
 * Drives the folders sidebar through its outline view, menus, alerts and posted notifications,
 * then reads back rows, cells, selection, delegate calls and trunk room calls. A test fills the
 * library and calls reloadItems, because a change in the manager or in a folder reaches the rows
 * through a reload. Folder counts and alerts arrive through the event loop, so spin or spinUntil
 * has to run before they are checked. Reloading and choosing a folder both report to the delegate,
 * which is why recorded changes are cleared before the step under test. Folder visibility and the
 * remembered folder name live in settings shared by the whole process, so tests set the values
 * they depend on.
 */
#include <gtest/gtest.h>

#include "foundation/ZKBottombar.h"
#include "foundation/ZKButton.h"
#include "foundation/ZKNumberLabel.h"
#include "foundation/ZKScrollLabel.h"
#include "downloads/ZKNZknpreFileDownloader.h"
#include "imagereader/ZKDocumentController.h"
#include "shelf/ZKBrowseViewController.h"
#include "shelf/ZKFolderItemTableCellView.h"
#include "shelf/ZKRecentBookView.h"
#include "app/ZKSettingsWindowController.h"
#include "sidebar/support/FoldersSidebarFixture.h"
#include "tools/qxwriter/QxWriter.h"

using namespace sidebartest;
using platform::OutlineItem;

namespace {

// Adds nothing to the shared fixture; it gives these tests their own suite name, which test
// filters match.
class FoldersSidebar : public FoldersSidebarTest {};

// An image book of `pages` pages printed 1, 2, ... in the library folder.
std::shared_ptr<ZKNBook> heldBook(ZKNBookManager& m, int n, int pages, const QString& extension = "zknx") {
  const QString id = libtest::bookID(n);
  qxwriter::Book b;
  b.format = 1;
  b.bookId = id.toStdString();
  // The name inside the file differs from the "Book n" set on the record, so a tile reading "Book
  // 1" shows that the title comes from the record.
  b.info[qxwriter::kBookName] = u"Recent";
  qxwriter::Page page;
  page.width = 8;
  page.height = 8;
  page.image = qxwriter::MakeJpegPage(qxwriter::TestPattern(8, 8, 3, 4));
  for (int i = 0; i < pages; ++i) {
    // Printed numbers start at 1 while the loop index starts at 0, so the first page prints 1 and
    // the last prints the page count.
    page.displayNumber = uint16_t(i + 1);
    // The vector takes a copy, so one page object serves every turn and just its number changes.
    b.pages.push_back(page);
  }
  // Without a directory there is nowhere to write the book. Null is returned before any record is
  // inserted, so the manager gains no half-made book.
  const QString dir = m.bookDirectoryWithBookID(id);
  if (dir.isEmpty()) return nullptr;
  // The bytes have the same image format whatever the extension. Passing "zknpre" changes the file
  // name alone, and that is enough for the tile to treat the book as text layout.
  libtest::writeBytes(dir + "/book." + extension, qxwriter::WriteBook(b));
  auto book = ZKNBook::insertNewBook(m.objectContext());
  book->setBookID(id);
  book->setBookName(QStringLiteral("Book %1").arg(n));
  book->setFileName("book." + extension);
  book->setState(qint64(ZKNBookStateLocal));
  book->setFolder(m.libraryFolder()->userFolder());
  // A higher number means opened later: book 1 gets kNow - 99 and book 2 gets kNow - 98, so book 2
  // is the recent one until its time is changed.
  book->setOpenedTime(libtest::kNow - 100 + n);
  return book;
}

// Gives null when the row has no view or a view of another class. The outline keeps the cell, and
// a reload may give the row another one, so fetch it again after reloading instead of holding the
// pointer.
ZKFolderItemTableCellView* cellOf(ZKFoldersViewController& vc, qint64 row) {
  return dynamic_cast<ZKFolderItemTableCellView*>(vc.outlineView()->viewAtColumn(0, row, false));
}

}  // namespace

// ---- groups, rows and counts ---------------------------------------------------------

TEST_F(FoldersSidebar, GroupsOfTheLibraryAllExpandedWithTheirHeights) {
  makeFolders();
  m->setupFilterFoldersForEditing(false, true);
  vc.reloadItems();
  // Bracketed entries are group rows with the title between the brackets, so "[]" is an untitled
  // group. The list holds four groups: all books, filters, publish, and the titled folders group
  // with the library first and the trash last.
  QStringList expected{"[]", "folder name all", "[]"};
  // The filter names are taken from the manager, so the expectation follows its order and its
  // choice of visible filters.
  for (const auto& f : m->filterFolders()) expected << f->name();
  expected << "[]" << "publish" << "[" + L("Folders") + "]" << "folder name library" << "A" << "pre"
           << "folder name trash";
  EXPECT_EQ(rows(), expected);

  for (const auto& info : vc.sectionInfos()) {
    const OutlineItem item = ZKFoldersViewController::outlineItem(info);
    const bool titled = info->section == 3;
    EXPECT_EQ(info->title.isEmpty(), !titled);
    // The untitled height is a float widened to double, which is not equal to the double literal
    // 0.01. The expected value makes the same conversion, so the exact comparison holds.
    EXPECT_EQ(vc.heightOfRowByItem(outline(), item), titled ? 30.0 : double(0.01f));
    EXPECT_EQ(vc.shouldShowOutlineCellForItem(outline(), item), titled);
    // Group rows can never be chosen, titled or not, so a selection is always a folder.
    EXPECT_FALSE(vc.shouldSelectItem(outline(), item));
    EXPECT_TRUE(outline()->isItemExpanded(item));
  }
  EXPECT_EQ(vc.heightOfRowByItem(outline(), ZKFoldersViewController::outlineItem(folderNamed("A"))), 30.0);

  // A collapsed group opens again at the next reload.
  outline()->collapseItem(ZKFoldersViewController::outlineItem(vc.sectionInfos().back()));
  vc.reloadItems();
  EXPECT_EQ(rows(), expected);

  // Hiding the publish folder drops its group.
  ZKNBookManager::setPublishFolderVisible(false);
  // The setting alone leaves the rows as they are. The reload rebuilds the groups, and four become
  // three.
  vc.reloadItems();
  EXPECT_FALSE(rows().contains("publish"));
  EXPECT_EQ(vc.sectionInfos().size(), 3u);
}

TEST_F(FoldersSidebar, OnlyTheFoldersGroupHasATriangleAndItCollapsesTheGroup) {
  makeFolders();
  vc.reloadItems();
  const auto& infos = vc.sectionInfos();
  ASSERT_FALSE(infos.empty());
  for (const auto& info : infos) {
    const qint64 row = outline()->rowForItem(ZKFoldersViewController::outlineItem(info));
    // An empty frame means no triangle is drawn or can be hit. The two sides must agree for each
    // group: no title, no triangle.
    EXPECT_EQ(outline()->frameOfOutlineCellAtRow(row).isEmpty(), info->title.isEmpty()) << info->section;
  }
  const qint64 folderRow = rowOf(folderNamed("A"));
  EXPECT_TRUE(outline()->frameOfOutlineCellAtRow(folderRow).isEmpty());
  // A folder outside the group stays chosen while the group closes.
  ASSERT_FALSE(infos.front()->folders.empty());
  // Taken from the first group, so closing the last group does not remove its row and the
  // selection has no reason to move.
  const Folder chosen = infos.front()->folders.front();
  select(chosen);
  // The reload and the selection above have already told the delegate; clearing leaves just what
  // the triangle clicks cause.
  delegate.changes.clear();

  const OutlineItem group = ZKFoldersViewController::outlineItem(infos.back());
  // Confirms that the last group is the titled one. An untitled group has an empty triangle frame,
  // and the clicks below would aim at nothing.
  ASSERT_EQ(infos.back()->section, 3);
  // Sends a real mouse press to the middle of the triangle. The row and frame are looked up again
  // for each click, and the point is converted to window coordinates because that is what mouse
  // events carry.
  auto clickTriangle = [&] {
    const platform::Rect t = outline()->frameOfOutlineCellAtRow(outline()->rowForItem(group));
    const platform::Point p = outline()->convertPointToView({t.midX(), t.midY()}, nullptr);
    outline()->mouseDown(platform::Event::mouseEvent(platform::EventType::LeftMouseDown, p, 0, 1));
  };
  clickTriangle();
  EXPECT_FALSE(outline()->isItemExpanded(group));
  // A row inside a closed group has no index, which rowOf reports as -1.
  EXPECT_EQ(rowOf(folderNamed("A")), -1);
  clickTriangle();
  EXPECT_TRUE(outline()->isItemExpanded(group));
  EXPECT_GE(rowOf(folderNamed("A")), 0);
  // The triangle neither chose a folder nor told the delegate.
  EXPECT_EQ(selected(), chosen);
  EXPECT_TRUE(delegate.changes.empty());
}

TEST_F(FoldersSidebar, CountsArriveForTheirOwnFolderAndZeroHidesTheBadge) {
  makeFolders();
  auto a = folderNamed("A");
  for (int n = 1; n <= 3; ++n) addBook(n, a->userFolder(), ZKNBookStateLocal);
  vc.reloadItems();
  ZKFolderItemTableCellView* aCell = cellOf(vc, rowOf(a));
  ZKFolderItemTableCellView* trashCell = cellOf(vc, rowOf(m->trashFolder()));
  ASSERT_TRUE(aCell && trashCell);
  // The badge is filled after the reload returns, so the test waits for the number instead of
  // reading it at once.
  ASSERT_TRUE(zktest::spinUntil([&] { return aCell->number() == 3; }));
  // Gives the other counts time to land. Without it the trash cell could read 0 merely because its
  // count had not arrived yet.
  spin();
  EXPECT_FALSE(aCell->numberLabel()->isHidden());
  EXPECT_EQ(trashCell->number(), 0);
  EXPECT_TRUE(trashCell->numberLabel()->isHidden());
  EXPECT_EQ(aCell->textLabel()->text(), "A");
  EXPECT_EQ(aCell->renameAction(), platform::Selector("folderItemTableCellViewRenameSelected:"));
  // A user folder carries a rename action and the library folder carries none, so its cell offers
  // no way to start renaming.
  EXPECT_EQ(cellOf(vc, rowOf(m->libraryFolder()))->renameAction(), std::nullopt);

  // Reloads while counts are out: cells handed to other folders meanwhile
  // end with their own folder's count.
  addBook(4, m->libraryFolder()->userFolder(), ZKNBookStateLocal);
  // Three reloads follow each other without running the event loop, so counts asked for by the
  // first are still out when the cells are handed round again. A late count must not land in a
  // cell that now shows another folder.
  vc.reloadItems();
  vc.reloadItemsWithFolders({a, m->trashFolder(), m->libraryFolder()});
  vc.reloadItems();
  spin();
  spin();
  for (const Folder& f : {a, m->trashFolder(), m->libraryFolder()}) {
    // The cells are looked up after the reloads, since the earlier pointers may now belong to
    // other rows or to none.
    auto* cell = cellOf(vc, rowOf(f));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->textLabel()->text(), f->name());
    // The manager's own count is the reference. It gives 3 for "A" and includes the fourth book,
    // which was added to the library folder just before the reloads.
    EXPECT_EQ(quint64(cell->number()), m->numberOfBooksInFolder(*f, true)) << f->name().toStdString();
  }
}

TEST_F(FoldersSidebar, NotificationsReloadOnlyTheRowsTheyName) {
  makeFolders();
  vc.reloadItems();
  auto a = folderNamed("A");
  const qint64 row = rowOf(a);
  // Kept to compare by address later: if the library row still has this very cell, it was not
  // reloaded along with "A".
  auto* libraryBefore = cellOf(vc, rowOf(m->libraryFolder()));
  // Changing the name in the model does not touch the row. The old text therefore stays visible
  // until that row is reloaded, which makes reloads observable.
  a->setName("A2");
  auto& centre = platform::NotificationCenter::defaultCenter();
  centre.postNotificationName(ZKNBookFolderNumberOfBooksChangedNotification, nullptr);
  EXPECT_EQ(cellOf(vc, row)->textLabel()->text(), "A");  // no folder: nothing reloads
  centre.postNotificationName(ZKNBookFolderNumberOfBooksChangedNotification, a.get());
  EXPECT_EQ(cellOf(vc, row)->textLabel()->text(), "A2");
  EXPECT_EQ(cellOf(vc, rowOf(m->libraryFolder())), libraryBefore);

  // Downloads reload the rows of the filter folders they change, and only those.
  auto downloading = m->folderWithFilterFolderType(ZKNFilterFolderTypeDownloading);
  auto unread = m->folderWithFilterFolderType(ZKNFilterFolderTypeUnread);
  auto trial = m->folderWithFilterFolderType(ZKNFilterFolderTypeTrial);
  // Each name gets a star that the rows do not show yet. A row that shows its star has been
  // reloaded, and one without it has been left alone.
  for (const Folder& f : {downloading, unread, trial}) f->setName(f->name() + "*");
  auto shown = [&](const Folder& f) { return cellOf(vc, rowOf(f))->textLabel()->text(); };
  // A started download changes the downloading folder, so that row catches up while unread keeps
  // its old text.
  centre.postNotificationName(ZKNZknxFileDownloaderStartedNotification, nullptr);
  EXPECT_EQ(shown(downloading), downloading->name());
  EXPECT_NE(shown(unread), unread->name());
  // A finished download also brings a new unread book. Trial is not affected and stays stale,
  // which shows that the reload is not a general one.
  centre.postNotificationName(ZKNZknpreFileDownloaderFinishedNotification, nullptr);
  EXPECT_EQ(shown(unread), unread->name());
  EXPECT_NE(shown(trial), trial->name());
  // Books the library sent back to the trunk room leave the same folders.
  unread->setName(unread->name() + "+");
  // Unread was given another mark first, because its row was already up to date and a second
  // reload would not have been noticeable.
  centre.postNotificationName(ZKNBookManagerDidUploadBooksNotification, m.get());
  EXPECT_EQ(shown(unread), unread->name());
  EXPECT_NE(shown(trial), trial->name());

  // A folder that is not shown is left alone.
  auto hidden = std::make_shared<ZKNBookFolder>(QStringLiteral("elsewhere"), 5);
  // An unknown folder, an empty list and a null folder must all be accepted quietly. Nothing is
  // compared here; getting through the three calls is the check.
  vc.reloadItemWithFolder(hidden);
  vc.reloadItemsWithFolders({});
  vc.reloadItemWithFolder(nullptr);
}

// ---- selection ------------------------------------------------------------------------

TEST_F(FoldersSidebar, ReloadSelectsTheStoredFolderElseAllBooksElseTheLibrary) {
  makeFolders();
  auto& defaults = platform::UserDefaults::standardUserDefaults();
  // One stored name, one visibility setting and the folder the reload should end on. "gone"
  // matches no folder, so it falls to all books when that is visible and to the library when it is
  // hidden.
  struct Case {
    QString stored;
    bool allBooksVisible;
    QString expected;
  };
  const Case cases[] = {{"", true, "folder name all"},
                        {"A", true, "A"},
                        {"gone", true, "folder name all"},
                        {"gone", false, "folder name library"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored.toStdString());
    // Type 0 is the all books folder here, as the expected names show: with false the fallback
    // moves on to the library.
    ZKNBookManager::setFilterFolder(0, c.allBooksVisible);
    m->endFolderEditing(true);
    defaults.setString(c.stored.isEmpty() ? QString() : c.stored, ZKSelectedFolderNameKey);
    // Clears the choice left by the previous case, so the folder found afterwards was picked by
    // this reload and did not simply survive it.
    vc.deselectAllItems();
    delegate.changes.clear();
    vc.reloadItems();
    ASSERT_NE(selected(), nullptr);
    EXPECT_EQ(selected()->name(), c.expected);
    // The reload's own choice is reported like a click, and exactly once, so the delegate can open
    // the folder without asking for it.
    ASSERT_EQ(delegate.changes.size(), 1u);
    EXPECT_EQ(delegate.changes[0], selected());
    // Once a folder is selected the outline no longer lets the user clear the selection by
    // clicking on empty space.
    EXPECT_FALSE(outline()->allowsEmptySelection());
  }
}

TEST_F(FoldersSidebar, ChoosingTellsOnceAndTheBrowsedFolderTellsNothing) {
  makeFolders();
  vc.reloadItems();
  auto& defaults = platform::UserDefaults::standardUserDefaults();
  delegate.changes.clear();
  auto a = folderNamed("A");
  select(a);
  ASSERT_EQ(delegate.changes.size(), 1u);
  EXPECT_EQ(delegate.changes[0], a);
  // The choice is remembered by name, which is what the next reload looks up.
  EXPECT_EQ(defaults.stringForKey(ZKSelectedFolderNameKey), "A");

  // The folder being browsed: no call, the stored name stays.
  m->setBrowsingFolder(m->trashFolder());
  // The row is selected but the folder is already on show. The delegate still has one call and the
  // stored name is still "A", not the trash.
  select(m->trashFolder());
  EXPECT_EQ(delegate.changes.size(), 1u);
  EXPECT_EQ(defaults.stringForKey(ZKSelectedFolderNameKey), "A");

  // While a search is shown nothing is selected at reload.
  m->setSearchingFolder(std::make_shared<ZKNBookFolder>(QStringLiteral("search"), ZKNFilterFolderTypeSearch));
  // The trash is still selected from the step before; it has to go first so that the reload is
  // tested for not selecting anything.
  vc.deselectAllItems();
  vc.reloadItems();
  EXPECT_EQ(outline()->selectedRow(), -1);
  // No selection is a proper state during a search, so the outline must permit it, unlike after an
  // ordinary reload.
  EXPECT_TRUE(outline()->allowsEmptySelection());
}

TEST_F(FoldersSidebar, HidingTheBrowsedFilterFolderFallsBack) {
  makeFolders();
  auto unread = m->folderWithFilterFolderType(ZKNFilterFolderTypeUnread);
  ASSERT_NE(unread, nullptr);
  // Storing the name before the reload makes the reload itself select unread, with no click
  // involved.
  platform::UserDefaults::standardUserDefaults().setString(unread->name(), ZKSelectedFolderNameKey);
  vc.reloadItems();
  ASSERT_EQ(selected(), unread);
  m->setBrowsingFolder(unread);
  // Posts what the settings window would send: the filter type concerned and whether the change is
  // about the publish folder.
  auto post = [](qint64 type, bool publish) {
    platform::NotificationCenter::defaultCenter().postNotificationName(
        ZKSettingsWindowControllerDidChangeFilterVisibilityNotification, nullptr,
        {{"filterFolderType", type}, {"isPublish", publish}});
  };
  // Another type: the selection stays.
  post(ZKNFilterFolderTypeTrial, false);
  // The notice names trial while unread is browsed, so there is nothing to fall back from.
  EXPECT_EQ(selected(), unread);
  ZKNBookManager::setFilterFolder(ZKNFilterFolderTypeUnread, false);
  m->endFolderEditing(true);
  // Set again after the editing has ended, so that the notice below finds the hidden folder as the
  // one being browsed; that match is what triggers the fallback.
  m->setBrowsingFolder(unread);
  post(ZKNFilterFolderTypeUnread, false);
  ASSERT_NE(selected(), nullptr);
  // All books is still visible here, so it is chosen before the library would be.
  EXPECT_EQ(selected(), m->allBooksFolder());
  // The choice made in its place is what is remembered now.
  EXPECT_EQ(platform::UserDefaults::standardUserDefaults().stringForKey(ZKSelectedFolderNameKey),
            m->allBooksFolder()->name());
}

// ---- recent book ------------------------------------------------------------------------

TEST_F(FoldersSidebar, RecentBookTileShowsTheLocationOfAnImageBookOnly) {
  auto book = heldBook(*m, 1, 120);
  ASSERT_NE(book, nullptr);
  // The stored page is an index from 0 and the tile counts from 1, so "4" of 120 pages reads "5 /
  // 120".
  book->setPage("4");
  book->setThumbnailImage(QByteArray());
  vc.updateRecentBookView();
  ASSERT_TRUE(vc.isRecentBookViewShown());
  EXPECT_EQ(vc.recentBookView()->title(), "Book 1");
  EXPECT_EQ(vc.recentBookView()->location(), "5 / 120");
  EXPECT_EQ(vc.recentBookView()->bookID(), book->bookID());

  // A newer text-layout book: its title, no location.
  auto pre = heldBook(*m, 2, 3, "zknpre");
  ASSERT_NE(pre, nullptr);
  // Book 2 was opened one unit later than book 1, so it becomes the recent book. The notice alone
  // has to refresh the tile; no update method is called.
  platform::NotificationCenter::defaultCenter().postNotificationName(ZKDocumentControllerDidOpenBooksNotification,
                                                                      nullptr);
  EXPECT_EQ(vc.recentBookView()->title(), "Book 2");
  EXPECT_TRUE(vc.recentBookView()->location().isEmpty());

  // A page index past the end shows no location.
  pre->setOpenedTime(0);
  // Index 500 would read 501 of 120. The title is still right, so just the location is left out.
  // Book 2's opening time was set to 0 first, which makes book 1 the recent one again.
  book->setPage("500");
  vc.reloadRecentBook();
  EXPECT_EQ(vc.recentBookView()->title(), "Book 1");
  EXPECT_TRUE(vc.recentBookView()->location().isEmpty());
}

TEST_F(FoldersSidebar, TileGoesWithTheLastLocalBookAndTheListReachesTheBar) {
  auto book = heldBook(*m, 1, 5);
  vc.updateRecentBookView();
  // Showing the tile changes constraints, not frames. Layout has to run before the positions below
  // mean anything.
  vc.view()->layoutSubtreeIfNeeded();
  ASSERT_TRUE(vc.isRecentBookViewShown());
  EXPECT_TRUE(vc.bottombar()->lowerlineVisible());
  EXPECT_EQ(vc.recentBookView()->frame().height(), 240);
  // Heights count from the bottom: the tile fills 0 to 240 and the bar stands directly on it.
  EXPECT_EQ(vc.bottombar()->frame().minY(), 240);

  // The book's record stays but is no longer local, so it stops counting as a recent book. The
  // sidebar learns this from the notice that follows.
  book->setState(qint64(ZKNBookStateUploaded));
  platform::NotificationCenter::defaultCenter().postNotificationName(
      ZKBrowseViewControllerDidRemoveLocalBooksNotification, nullptr);
  vc.view()->layoutSubtreeIfNeeded();
  EXPECT_FALSE(vc.isRecentBookViewShown());
  EXPECT_FALSE(vc.bottombar()->lowerlineVisible());
  EXPECT_EQ(vc.bottombar()->frame().minY(), 0);
  EXPECT_EQ(vc.scrollView()->frame().minY(), 24);
  // With the tile gone the bar drops to 0 and takes 24 points. The list has the remaining 676 of
  // the view's 700.
  EXPECT_EQ(vc.scrollView()->frame().height(), 700 - 24);

  // The request goes to the delegate even though no tile is shown; the sidebar does not check for
  // a book itself.
  vc.recentBookViewSelected(nullptr);
  EXPECT_EQ(delegate.openRecent, 1);
}

// ---- editing ---------------------------------------------------------------------------

TEST_F(FoldersSidebar, WithoutAConnectedTrunkRoomEveryEditIsRefused) {
  makeFolders();
  // The library uses the cloud but is not connected to it, the combination in which edits are
  // refused.
  delegate.usingCloud = true;
  delegate.clouding = false;
  vc.reloadItems();
  select(folderNamed("A"));
  const QString create = L("Cloud alert not create folder"), remove = L("Cloud alert not remove folder");

  vc.addButtonSelected(nullptr);
  vc.menuNeedsUpdate(vc.contextualMenu().get());
  ASSERT_GE(vc.contextualMenu()->numberOfItems(), 1);
  // The first item is the one for a new folder, and it must be refused just like the add button.
  vc.contextualMenu()->itemAtIndex(0)->performAction();
  // Return asks to rename the chosen folder, and the refusal uses the text for creating. That is
  // why create appears three times in the expected list: button, menu item and Return.
  outline()->keyDown(platform::Event::keyEvent(platform::EventType::KeyDown, platform::KeyCode::Return, "\r", "\r"));
  outline()->keyDown(platform::Event::keyEvent(platform::EventType::KeyDown, platform::KeyCode::Delete,
                                               QString(QChar(127)), QString(QChar(127))));
  // The four requests are made in a row and their alerts are collected here, in the order of the
  // requests.
  spin();
  EXPECT_EQ(alerts, (QStringList{create, create, create, remove}));
  // Return on the library folder does nothing at all.
  alerts.clear();
  select(m->libraryFolder());
  // The library folder cannot be renamed, and that is settled before the connection is looked at,
  // so not even the refusal appears.
  vc.folderOutlineViewDidRequestEnter(outline());
  spin();
  EXPECT_TRUE(alerts.isEmpty());
  EXPECT_EQ(rows().count("A"), 1);
}

TEST_F(FoldersSidebar, CreatingValidatesTheNameAsItIsTyped) {
  makeFolders();
  auto room = connect();
  vc.reloadItems();
  // Alerts with this title stay open, so the test can type into the field and press the buttons
  // itself.
  held = {L("New Folder")};
  vc.addNewFolder();
  spin();
  ASSERT_NE(vc.createFolderAlert(), nullptr);
  auto* field = dynamic_cast<platform::TextField*>(vc.createFolderAlert()->accessoryView());
  ASSERT_NE(field, nullptr);
  // The first button is the confirming one. Validation switches it on and off as the text changes.
  platform::Button* add = vc.createFolderAlert()->buttons().front();
  EXPECT_EQ(add->title(), L("Add"));

  const QString emoji = QString::fromUtf8("\xF0\x9F\x93\x9A");  // two UTF-16 units
  // The limit is 30 UTF-16 units. With 29 letters and the emoji there are 31, and a cut at 30
  // would split the pair, so the whole emoji goes and 29 remain. With 28 letters the emoji ends
  // exactly at 30 and stays, while the x is dropped.
  const struct {
    QString typed;
    QString left;
    bool enabled;
  } cases[] = {
      {QString(40, 'n'), QString(30, 'n'), true},
      {QString(29, 'n') + emoji, QString(29, 'n'), true},  // never half a pair
      {QString(28, 'n') + emoji + "x", QString(28, 'n') + emoji, true},
      {"A", "A", false},
      {"a", "a", true},  // names compare exactly
      {zkfolders::localizedTrashName(), zkfolders::localizedTrashName(), false},
      {"", "", true},
  };
  for (const auto& c : cases) {
    // Typing replaces the whole text and runs the validation, so no case depends on the one before
    // it.
    field->typeText(c.typed);
    EXPECT_EQ(field->stringValue(), c.left) << c.typed.toStdString();
    EXPECT_EQ(add->isEnabled(), c.enabled) << c.typed.toStdString();
  }
  // An empty name closes the alert and makes nothing.
  add->performClick();
  spin();
  EXPECT_EQ(vc.createFolderAlert(), nullptr);
  // The room may have been called for other reasons, so the check is that the latest call, if
  // there is one, does not create a folder.
  EXPECT_TRUE(room->calls.empty() || room->calls.back().what != "create");

  vc.addNewFolder();
  spin();
  field = dynamic_cast<platform::TextField*>(vc.createFolderAlert()->accessoryView());
  field->typeText("Comics");
  vc.createFolderAlert()->buttons().front()->performClick();
  // The row appears after the room has answered and the list has reloaded, so waiting for it
  // covers the whole path.
  ASSERT_TRUE(zktest::spinUntil([&] { return rows().contains("Comics"); }));
  ASSERT_FALSE(room->calls.empty());
  EXPECT_EQ(room->calls.back().what, "create");
  EXPECT_EQ(room->calls.back().text, "Comics");
  EXPECT_EQ(vc.createFolderAlert(), nullptr);
  EXPECT_TRUE(errors.isEmpty());
}

TEST_F(FoldersSidebar, RenamingStartsDisabledAndAStoreErrorIsShown) {
  makeFolders();
  auto room = connect();
  vc.reloadItems();
  auto a = folderNamed("A");
  select(a);
  held = {L("Rename Folder")};
  vc.folderOutlineViewDidRequestEnter(outline());
  spin();
  ASSERT_NE(vc.editFolderAlert(), nullptr);
  auto* field = dynamic_cast<platform::TextField*>(vc.editFolderAlert()->accessoryView());
  platform::Button* rename = vc.editFolderAlert()->buttons().front();
  EXPECT_EQ(field->stringValue(), "A");
  // The field starts with the current name, and confirming that would change nothing. The button
  // wakes when the text differs and sleeps again when "A" is typed back.
  EXPECT_FALSE(rename->isEnabled());
  field->typeText("B");
  EXPECT_TRUE(rename->isEnabled());
  field->typeText("A");
  EXPECT_FALSE(rename->isEnabled());
  field->typeText("Bee");
  rename->performClick();
  ASSERT_TRUE(zktest::spinUntil([&] { return rows().contains("Bee"); }));
  EXPECT_EQ(room->calls.back().what, "rename");
  EXPECT_EQ(room->calls.back().number, 17);

  // The store refuses: its text is shown and the row keeps its name.
  room->failWith = libtest::FakeTrunkroom::error();
  // The title is still held, so this alert stays open as well. The folder is now called "Bee", and
  // "Cee" is a valid new name that fails in the room alone.
  vc.changeFolderName(a);
  spin();
  dynamic_cast<platform::TextField*>(vc.editFolderAlert()->accessoryView())->typeText("Cee");
  vc.editFolderAlert()->buttons().front()->performClick();
  ASSERT_TRUE(zktest::spinUntil([&] { return !errors.isEmpty(); }));
  // The row changes after a successful rename, not before, so there is no new name to take back.
  EXPECT_TRUE(rows().contains("Bee"));
}

TEST_F(FoldersSidebar, RemovingAsksFirstAndRefusesAFolderWithTrunkBooks) {
  makeFolders();
  auto room = connect();
  vc.reloadItems();
  auto a = folderNamed("A");
  // Setting the number is enough; no book is added. The refusal rests on this count, and setting
  // it back to 0 later allows the removal.
  a->setNumberOfTrunkBooks(2);
  vc.removeFolder(a);
  spin();
  EXPECT_EQ(alerts, QStringList{L("Empty Folder Message")});
  EXPECT_TRUE(rows().contains("A"));

  // The library folder cannot be removed: Delete does nothing.
  alerts.clear();
  select(m->libraryFolder());
  // Unlike a folder with trunk books, the library folder gets no message at all.
  vc.folderOutlineViewDidRequestDelete(outline());
  spin();
  EXPECT_TRUE(alerts.isEmpty());

  a->setNumberOfTrunkBooks(0);
  vc.removeFolder(a);  // the confirmation is answered "Remove"
  // The confirmation is not held open, so it is answered at once and the row goes when the room
  // has finished.
  ASSERT_TRUE(zktest::spinUntil([&] { return !rows().contains("A"); }));
  EXPECT_EQ(alerts, QStringList{L("Remove Folder Message")});
  EXPECT_EQ(room->calls.back().what, "remove");
}

TEST_F(FoldersSidebar, MenusOfferOnlyWhatTheFolderAllows) {
  makeFolders();
  vc.reloadItems();
  // Right-clicks the middle of the folder's row and returns the menu's titles. A null folder
  // stands for a click far below the last row. The menu is filled when it is about to open, so
  // willOpen must follow menuForEvent.
  auto titles = [&](const Folder& folder) {
    const platform::Rect r = folder ? outline()->rectOfRow(rowOf(folder)) : platform::Rect(0, 2000, 1, 1);
    const platform::Point p = outline()->convertPointToView({r.midX(), r.midY()}, nullptr);
    outline()->menuForEvent(platform::Event::mouseEvent(platform::EventType::RightMouseDown, p, 0, 1, window.get()));
    vc.contextualMenu()->willOpen();
    QStringList out;
    for (const auto& item : vc.contextualMenu()->itemArray()) out << item->title();
    return out;
  };
  const QStringList all{L("New Folder"), L("Rename Folder"), L("Remove Folder")};
  EXPECT_EQ(titles(folderNamed("A")), all);
  for (const Folder& f : {m->libraryFolder(), m->trashFolder(), m->publishFolder(), m->allBooksFolder(), Folder()})
    EXPECT_EQ(titles(f), QStringList{L("New Folder")});
  // The last click was on empty space, so the menu has one item and index 1 gives null instead of
  // an item left from an earlier menu.
  EXPECT_EQ(vc.contextualMenu()->itemAtIndex(1), nullptr);
  // Called for its effect: it fills the menu for "A" again. The rename item then carries that
  // folder, so its action does not depend on the selected row.
  titles(folderNamed("A"));
  EXPECT_EQ(ZKFoldersViewController::folderOf(vc.contextualMenu()->itemAtIndex(1)->representedObject()),
            folderNamed("A"));

  auto item = [](const char* action) {
    auto i = std::make_shared<platform::MenuItem>(QStringLiteral("x"), platform::Selector(action));
    return i;
  };
  // Items that do not come from the context menu are judged by the selected folder, so the
  // selection is changed between the checks.
  select(m->libraryFolder());
  EXPECT_EQ(vc.validateMenuItem(item("renameFolderMenuItemSelected:").get()), false);
  select(folderNamed("A"));
  EXPECT_EQ(vc.validateMenuItem(item("removeFolderMenuItemSelected:").get()), true);
  EXPECT_EQ(vc.validateMenuItem(item("newFolderMenuItemSelected:").get()), false);  // no login parameters
  connectTrunkroom();
  EXPECT_EQ(vc.validateMenuItem(item("newFolderMenuItemSelected:").get()), true);
  // An action the sidebar does not know stays enabled; validation restricts just its own actions.
  EXPECT_EQ(vc.validateMenuItem(item("other:").get()), true);

  vc.folderOutlineViewDidRequestNextFirstResponder(outline());
  EXPECT_EQ(delegate.nextResponder, 1);
}
