#include <gtest/gtest.h>

#include <QDir>
#include <QLineEdit>
#include <QMenuBar>
#include <QSet>
#include <QWidget>

#include "app/ZKAppShelf.h"
#include "app/ZKAboutWindowController.h"
#include "app/ZKAppShelfShops.h"
#include "app/ZKApplicationDelegate.h"
#include "app/ZKSettingsWindowController.h"
#include "foundation/ZKWindow.h"
#include "platform/core/Bundle.h"
#include "textreader/ZKLiteralBookWindowController.h"
#include "app/ZKShopsOrganizer.h"
#include "app/ZKShopsWindowController.h"
#include "app/support/ShellFixture.h"
#include "tests/support/ZKNOfflineManagers.h"
#include "tests/support/ZKNOfflineDownloadManager.h"
#include "foundation/ZKNUtilityAdditions.h"
#include "foundation/ZKPopupButton.h"
#include "foundation/ZKSegmentedControl.h"
#include "imagereader/ZKBookView.h"
#include "imagereader/ZKBookWindowController.h"
#include "library/ZKNBook.h"
#include "library/ZKNBookFolder.h"
#include "library/ZKNBookManager.h"
#include "library/ZKNShelfTile.h"
#include "platform/ui/Button.h"
#include "platform/ui/Menu.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "shelf/ZKBrowseViewController.h"
#include "shelf/ZKCollectionItemView.h"
#include "shelf/ZKCollectionView.h"
#include "shelf/ZKShelfShops.h"
#include "shelf/ZKShelfViewController.h"
#include "shelf/ZKShelfWindowController.h"
#include "sidebar/ZKFoldersViewController.h"
#include "sidebar/ZKUtilitiesViewController.h"
#include "support/EventLoopWaits.h"
#include "support/TestEnvironment.h"
#include "tools/demolib/DemoLibrary.h"

namespace {

using namespace apptest;

// The shipped pieces together: the real shelf window, the offline managers
// and a small demo library (three series, two of them in "Comics", and
// three single books, one in "Favourites"), under the registered defaults.
struct ShellOnDemoLibrary : ShellFixture {
  void SetUp() override {
    ShellFixture::SetUp();
    // As a new user starts it: no store address set.
    setStoreAddress(QString());
    ZKNTrunkManager::setSharedManager(std::make_shared<ZKNOfflineTrunkManager>());
    ZKNSyncManager::setSharedManager(std::make_shared<ZKNOfflineSyncManager>());
    ZKNDownloadManager::setSharedManager(std::make_shared<ZKNOfflineDownloadManager>());
    ZKAppShelf::installShelfWindowMaker();
    // A library of its own: the other tests leave books in the shared one.
    for (const char* name : {"XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
      saved.emplace_back(name, qgetenv(name));
      qputenv(name, QByteArray::fromStdString(zktest::makeTempDir("demo").string()));
    }
    ZKNBookManager::forgetSharedManager();
    ASSERT_EQ(ZKWriteDemoLibrary(3), 24);
    // The application opens the library afresh, as a new process would.
    ZKNBookManager::forgetSharedManager();
  }

  void TearDown() override {
    ShellFixture::TearDown();
    manager.reset();
    ZKNBookManager::forgetSharedManager();
    for (const auto& [name, value] : saved) qputenv(name, value);
  }

  // Launches and waits for the shelf's first folder to be shown.
  void launchOntoShelf() {
    launch();
    ASSERT_TRUE(delegate->shelfWindowController());
    window = dynamic_cast<ZKShelfWindowController*>(&delegate->shelfWindowController()->windowController());
    ASSERT_TRUE(window);
    shelf = window->shelfViewController().get();
    browse = shelf->browseViewController();
    manager = ZKNBookManager::sharedManager();
    waitForBrowse();
  }
  void waitForBrowse() {
    ASSERT_TRUE(zktest::spinUntil([&] { return !manager->isBrowsingFolder(); }));
    drainLoop();
  }
  std::shared_ptr<ZKNBookFolder> userFolder(const QString& name) const {
    for (const auto& folder : manager->userFolders())
      if (folder->name() == name) return folder;
    return nullptr;
  }
  // Chooses the folder's row in the sidebar, as the user would.
  void choose(const std::shared_ptr<ZKNBookFolder>& folder) {
    ZKFoldersViewController* folders = shelf->foldersViewController();
    const qint64 row = folders->outlineView()->rowForItem(ZKFoldersViewController::outlineItem(folder));
    ASSERT_GE(row, 0) << folder->name().toStdString();
    folders->outlineView()->selectRowIndexes({row}, false);
    waitForBrowse();
  }
  void type(const QString& text) {
    platform::SearchField* field = window->searchField();
    shelf->controlTextDidBeginEditing(field);
    for (qsizetype n = 1; n <= text.size(); ++n) {
      field->setStringValue(text.left(n));
      shelf->controlTextDidChange(field);
    }
    waitForBrowse();
  }
  // Selects the shown book and opens it with a double click, as the user does.
  void openShown(const std::shared_ptr<ZKNShelfTile>& book) {
    const auto place = manager->searchingFolder()->indexPathForObject(book.get());
    ASSERT_TRUE(place);
    const ZKCollectionIndexPath at{place->indexAtPosition(0), place->indexAtPosition(1)};
    browse->didSelectItemViewsAtIndexPaths(browse->collectionView(), {at});
    browse->didDoubleClickedItemViewAtIndexPath(browse->collectionView(), at);
    drainLoop();
  }
  QSet<QString> shownIDs() const {
    QSet<QString> ids;
    for (ZKCollectionItemView* t : browse->collectionView()->visibleAllItemViews()) ids.insert(t->bookID());
    return ids;
  }
  // Every drawn tile shows the book at its own place: the ID and the title
  // label of the object the grid hands out there.
  void expectTilesShowTheirPlaces(const char* when) const {
    const auto tiles = browse->collectionView()->visibleAllItemViews();
    for (ZKCollectionItemView* t : tiles) {
      const auto object = browse->browsingObjectAtIndexPath(t->indexPath());
      ASSERT_TRUE(object) << when;
      EXPECT_EQ(t->bookID(), object->bookID()) << when << " at " << t->indexPath().section << "," << t->indexPath().index;
      EXPECT_EQ(t->bookNameLabel()->stringValue(), object->bookName()) << when;
      // A series stack is titled too, not only by its writer.
      if (object->tileKind() == ZKNShelfTileKind::Stack) {
        EXPECT_FALSE(t->bookNameLabel()->stringValue().isEmpty()) << when << " " << t->bookID().toStdString();
      }
    }
  }
  // The titles in reading order of the tiles (rows top down, left to right).
  QStringList shownTitlesInOrder() const {
    auto tiles = browse->collectionView()->visibleAllItemViews();
    std::sort(tiles.begin(), tiles.end(), [](auto* a, auto* b) {
      const auto pa = a->frame().origin, pb = b->frame().origin;
      return pa.y != pb.y ? pa.y < pb.y : pa.x < pb.x;
    });
    QStringList titles;
    for (ZKCollectionItemView* t : tiles) titles << t->bookName();
    return titles;
  }
  static QSet<QString> idsOf(const std::shared_ptr<ZKNBookFolder>& folder) {
    QSet<QString> ids;
    for (const auto& tile : folder->books()) ids.insert(tile->bookID());
    return ids;
  }

  ZKShelfWindowController* window = nullptr;
  ZKShelfViewController* shelf = nullptr;
  ZKBrowseViewController* browse = nullptr;
  std::shared_ptr<ZKNBookManager> manager;
  std::vector<std::pair<const char*, QByteArray>> saved;
};

// Without a store address nothing is unavailable: no alert at the start,
// and the cloud button's tool tip tells that none is set.
TEST_F(ShellOnDemoLibrary, StartsOnTheShelfWithoutAnAlertWhenNoStoreIsSetAndOpensARecentBook) {
  launchOntoShelf();
  ASSERT_TRUE(window->window());
  EXPECT_TRUE(window->window()->isVisible());
  EXPECT_EQ(user.shown, QStringList{}) << "no alert and no first-run notices";
  EXPECT_FALSE(delegate->statuses().checkingTrunkStatus);
  ASSERT_TRUE(window->cloudVisibilityButton());
  EXPECT_TRUE(window->cloudVisibilityButton()->toolTip().contains(ZKLocalizedString("Trunk room not configured")))
      << window->cloudVisibilityButton()->toolTip().toStdString();

  auto recent = platform::Application::shared().mainMenu()->itemWithTag(1)->submenu()->itemWithTag(101)->submenu();
  QStringList titles;
  std::shared_ptr<platform::MenuItem> harbour;
  for (const auto& item : recent->itemArray()) {
    titles << item->title();
    if (item->title() == QStringLiteral("Harbour Lights 4")) harbour = item;
  }
  ASSERT_TRUE(harbour) << titles.join(", ").toStdString();
  harbour->performAction();
  drainLoop();
  ASSERT_EQ(documents.documents().size(), 1u);
  EXPECT_NE(delegate->firstBookWindowController(), nullptr) << "the image book opens in its reader";
}

TEST_F(ShellOnDemoLibrary, TheSidebarFiltersTheGridASearchUpdatesItAndADoubleClickOpensTheImageBook) {
  launchOntoShelf();
  const auto comics = userFolder(QStringLiteral("Comics"));
  const auto favourites = userFolder(QStringLiteral("Favourites"));
  ASSERT_TRUE(comics && favourites);
  ZKFoldersViewController* folders = shelf->foldersViewController();
  for (const auto& folder : {manager->allBooksFolder(), comics, favourites})
    EXPECT_GE(folders->outlineView()->rowForItem(ZKFoldersViewController::outlineItem(folder)), 0)
        << folder->name().toStdString();

  // All books: three series stacks, three single books and the two text
  // books, each with its cover.
  choose(manager->allBooksFolder());
  const QSet<QString> all = shownIDs();
  EXPECT_EQ(all.size(), 8);
  expectTilesShowTheirPlaces("all books");
  // Every demo book has a summary of its own for the information pane.
  const auto books = manager->booksInFolder(*manager->allBooksFolder(), 0);
  EXPECT_EQ(books.size(), 24u);
  for (const auto& book : books) {
    EXPECT_FALSE(book->comment().isEmpty()) << book->bookName().toStdString();
    EXPECT_NE(book->comment(), QStringLiteral("comment")) << book->bookName().toStdString();
  }
  for (ZKCollectionItemView* t : browse->collectionView()->visibleAllItemViews())
    EXPECT_FALSE(t->thumbnailImage().isNull()) << t->bookID().toStdString();

  // A user folder shows its own tiles only (a stack shows as its first volume).
  choose(comics);
  EXPECT_EQ(manager->browsingFolder(), comics);
  EXPECT_EQ(shownIDs().size(), 2);
  EXPECT_TRUE(idsOf(comics).contains(shownIDs()));
  choose(favourites);
  EXPECT_EQ(shownIDs(), idsOf(favourites));
  EXPECT_EQ(shownIDs().size(), 1);

  // Every keystroke updates the grid: "Light" finds the eight volumes of a
  // series (results are not stacked) and a single book, "Lighth" the single one.
  choose(manager->allBooksFolder());
  type(QStringLiteral("Light"));
  ASSERT_TRUE(manager->searchingFolder());
  const QSet<QString> light = shownIDs();
  EXPECT_EQ(light.size(), 9);
  EXPECT_EQ(light, idsOf(manager->searchingFolder()));
  type(QStringLiteral("Lighth"));
  const auto found = manager->searchingFolder()->books();
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0]->bookName(), QStringLiteral("Lighthouse Keeper"));
  EXPECT_EQ(shownIDs(), QSet<QString>{found[0]->bookID()});

  openShown(found[0]);
  ASSERT_EQ(documents.documents().size(), 1u);
  ASSERT_NE(delegate->firstBookWindowController(), nullptr) << "the image book opens in its reader";

  // Emptying the field goes back to the folder.
  window->searchField()->setStringValue(QString());
  shelf->controlTextDidEndEditing(window->searchField());
  waitForBrowse();
  EXPECT_FALSE(manager->searchingFolder());
  EXPECT_EQ(shownIDs(), all);
  const QString dir = qEnvironmentVariable("ZK_BINARY_DIR", QDir::tempPath());
  EXPECT_TRUE(window->window()->hostWidget()->grab().save(dir + QStringLiteral("/shell-on-demo-library.png")));
}

// Typed one key at a time, with the event loop running between the keys as
// it does for a user, each result shows its own books in every view; the
// clear button goes back to the folder. A new sort order redraws the tiles
// in that order.
TEST_F(ShellOnDemoLibrary, SearchResultsAndSortOrdersDrawTheirOwnBooks) {
  launchOntoShelf();
  choose(manager->allBooksFolder());
  const QSet<QString> all = shownIDs();
  platform::SearchField* field = window->searchField();
  ZKSegmentedControl* types = window->collectionTypeSegmentedControl();
  ASSERT_TRUE(types);
  for (qint64 type : {0, 1, 2}) {
    types->setSelectedIndex(type);
    window->collectionTypeSegmentedControlChanged(types);
    drainLoop();
    // One search, its text replaced key by key.
    shelf->controlTextDidBeginEditing(field);
    for (const QString& text : {QStringLiteral("Kites"), QStringLiteral("Ferry"), QStringLiteral("Light")}) {
      for (qsizetype n = 1; n <= text.size(); ++n) {
        field->typeText(text.left(n));
        waitForBrowse();
      }
      ASSERT_TRUE(manager->searchingFolder());
      EXPECT_EQ(shownIDs(), idsOf(manager->searchingFolder())) << text.toStdString() << " in view " << type;
      expectTilesShowTheirPlaces("search");
    }
    // The clear button empties the field and ends the search.
    field->lineEdit()->clear();
    waitForBrowse();
    EXPECT_FALSE(manager->searchingFolder());
    EXPECT_EQ(manager->browsingFolder(), manager->allBooksFolder());
    EXPECT_EQ(shownIDs(), all) << "view " << type;
    expectTilesShowTheirPlaces("cleared");
    // The sidebar shows the folder browsed again, and a click on a row
    // chooses that row's folder.
    ZKFoldersViewController* folders = shelf->foldersViewController();
    const qint64 allRow = folders->outlineView()->rowForItem(ZKFoldersViewController::outlineItem(manager->allBooksFolder()));
    EXPECT_EQ(folders->outlineView()->selectedRow(), allRow) << "view " << type;
    const auto comics = userFolder(QStringLiteral("Comics"));
    ASSERT_TRUE(comics);
    const qint64 comicsRow = folders->outlineView()->rowForItem(ZKFoldersViewController::outlineItem(comics));
    auto click = [&](qint64 row) {
      const platform::Rect r = folders->outlineView()->rectOfRow(row);
      const platform::Point at{r.midX(), r.midY()};
      platform::Window* w = folders->outlineView()->window();
      const platform::Point inWindow = folders->outlineView()->convertPointToView(at, nullptr);
      folders->outlineView()->mouseDown(platform::Event::mouseEvent(platform::EventType::LeftMouseDown, inWindow, 0, 1, w));
      folders->outlineView()->mouseUp(platform::Event::mouseEvent(platform::EventType::LeftMouseUp, inWindow, 0, 1, w));
      waitForBrowse();
    };
    click(comicsRow);
    EXPECT_EQ(manager->browsingFolder(), comics) << "view " << type;
    click(allRow);
    EXPECT_EQ(manager->browsingFolder(), manager->allBooksFolder()) << "view " << type;
    EXPECT_EQ(folders->outlineView()->selectedRow(), allRow) << "view " << type;
  }
  types->setSelectedIndex(0);
  window->collectionTypeSegmentedControlChanged(types);
  drainLoop();

  auto sortBy = [&](qint64 type) {
    for (const auto& item : window->sortButton()->menu()->itemArray())
      if (item->representedObject().toLongLong() == type) item->performAction();
    waitForBrowse();
  };
  sortBy(0);
  const QStringList byName = shownTitlesInOrder();
  expectTilesShowTheirPlaces("by name");
  window->ascendingButtonSelected(nullptr);
  waitForBrowse();
  expectTilesShowTheirPlaces("descending");
  QStringList reversed = byName;
  std::reverse(reversed.begin(), reversed.end());
  EXPECT_EQ(shownTitlesInOrder(), reversed);
  window->ascendingButtonSelected(nullptr);
  waitForBrowse();
  EXPECT_EQ(shownTitlesInOrder(), byName);
  sortBy(2);
  expectTilesShowTheirPlaces("by buy date");
  EXPECT_NE(shownTitlesInOrder(), byName);
}

// A store address that cannot be reached still tells so at the start.
TEST_F(ShellOnDemoLibrary, TellsAtTheStartThatASetStoreIsUnreachable) {
  setStoreAddress(QStringLiteral("https://127.0.0.1:9"));
  launchOntoShelf();
  EXPECT_EQ(user.shown, QStringList{ZKLocalizedString("Trunk server forbidden")});
  EXPECT_FALSE(window->cloudVisibilityButton()->toolTip().contains(ZKLocalizedString("Trunk room not configured")));
}

// The menu bar sits in the main windows only: the shelf and the readers
// carry it, the about and preferences windows do not.
TEST_F(ShellOnDemoLibrary, OnlyTheMainWindowsCarryTheMenuBar) {
  launchOntoShelf();
  auto bar = [](platform::Window* w) { return w && w->hostWidget() ? w->hostWidget()->findChild<QMenuBar*>() : nullptr; };
  EXPECT_NE(bar(window->window()), nullptr) << "the shelf";
  auto recent = platform::Application::shared().mainMenu()->itemWithTag(1)->submenu()->itemWithTag(101)->submenu();
  ASSERT_FALSE(recent->itemArray().empty());
  recent->itemArray().front()->performAction();
  drainLoop();
  ASSERT_NE(delegate->firstBookWindowController(), nullptr);
  platform::Window* reader = delegate->firstBookWindowController()->window();
  EXPECT_NE(bar(reader), nullptr) << "the image reader";
  // Close Window is offered in the reader, and Ctrl+W closes it.
  reader->makeKeyAndOrderFront();
  auto fileMenu = platform::Application::shared().mainMenu()->itemWithTag(1)->submenu();
  std::shared_ptr<platform::MenuItem> close;
  for (const auto& item : fileMenu->itemArray())
    if (item->action() && *item->action() == QByteArray("performClose:")) close = item;
  ASSERT_TRUE(close);
  EXPECT_TRUE(close->validate());
  // F11 enters and leaves full screen in the reader.
  ASSERT_FALSE(reader->isFullScreen());
  reader->sendEvent(platform::Event::keyEvent(platform::EventType::KeyDown, platform::KeyCode::F11));
  drainLoop();
  EXPECT_TRUE(reader->isFullScreen());
  reader->sendEvent(platform::Event::keyEvent(platform::EventType::KeyDown, platform::KeyCode::F11));
  drainLoop();
  EXPECT_FALSE(reader->isFullScreen());

  delegate->aboutMenuSelected(nullptr);
  drainLoop();
  ASSERT_TRUE(delegate->aboutWindowController());
  platform::Window* about = delegate->aboutWindowController()->window();
  ASSERT_TRUE(about && about->isVisible());
  EXPECT_EQ(bar(about), nullptr) << "the about window";
  delegate->preferencesMenuSelected(nullptr);
  drainLoop();
  ASSERT_TRUE(delegate->settingsWindowController());
  platform::Window* preferences = delegate->settingsWindowController()->window();
  ASSERT_TRUE(preferences && preferences->isVisible());
  EXPECT_EQ(bar(preferences), nullptr) << "the preferences";
  about->close();
  preferences->close();
  drainLoop();
}

// The image reader's pane button shows the book's information, and the
// page narrows to the width beside the pane.
TEST_F(ShellOnDemoLibrary, TheImageReaderPaneShowsTheBookBesideThePage) {
  // As the application's start installs it.
  ZKUtilitiesViewController::installBookInformationPaneMaker();
  launchOntoShelf();
  // A single book, found and opened as the user does.
  choose(manager->allBooksFolder());
  type(QStringLiteral("Lighthouse"));
  const auto found = manager->searchingFolder()->books();
  ASSERT_EQ(found.size(), 1u);
  openShown(found[0]);
  auto* reader = dynamic_cast<ZKBookWindowController*>(delegate->firstBookWindowController());
  ASSERT_TRUE(reader);
  ASSERT_TRUE(reader->utilitiesViewController());
  const double fullWidth = reader->bookView()->frame().width();
  reader->performAction("toggleInspector:", nullptr);
  drainLoop();
  auto* pane = dynamic_cast<ZKUtilitiesViewController*>(reader->utilitiesViewController().get());
  ASSERT_TRUE(pane);
  ASSERT_EQ(pane->view()->superview(), reader->window()->contentView());
  EXPECT_GT(pane->outlineView()->numberOfRows(), 0) << "the pane is not empty";
  EXPECT_LE(reader->bookView()->frame().maxX(), pane->view()->frame().minX());
  reader->performAction("toggleInspector:", nullptr);
  drainLoop();
  EXPECT_EQ(pane->view()->superview(), nullptr);
  EXPECT_EQ(reader->bookView()->frame().width(), fullWidth);
  ZKBookInformationPane::maker() = nullptr;
}

// The information pane is hidden by the registered defaults; quitting then
// ends the readers and takes the shelf window down cleanly.
TEST_F(ShellOnDemoLibrary, QuitsCleanlyWithTheRegisteredDefaults) {
  launchOntoShelf();
  EXPECT_FALSE(platform::UserDefaults::standardUserDefaults().boolForKey(QStringLiteral("utilitiesVisible")));
  auto recent = platform::Application::shared().mainMenu()->itemWithTag(1)->submenu()->itemWithTag(101)->submenu();
  ASSERT_FALSE(recent->itemArray().empty());
  recent->itemArray().front()->performAction();
  drainLoop();
  ASSERT_EQ(documents.documents().size(), 1u);
  platform::Application::shared().terminate();
  drainLoop();
  EXPECT_EQ(terminations, 1);
  EXPECT_TRUE(documents.documents().empty());
  delegate.reset();
  drainLoop();
}

// Quitting with a book open keeps its place: the store has it on disk when
// the quit returns, before the event loop runs again.
TEST_F(ShellOnDemoLibrary, QuittingWithABookOpenKeepsItsPlace) {
  launchOntoShelf();
  auto recent = platform::Application::shared().mainMenu()->itemWithTag(1)->submenu()->itemWithTag(101)->submenu();
  ASSERT_FALSE(recent->itemArray().empty());
  recent->itemArray().front()->performAction();
  drainLoop();
  auto* reader = dynamic_cast<ZKBookWindowController*>(delegate->firstBookWindowController());
  ASSERT_NE(reader, nullptr);
  const QString id = reader->book()->bookID();
  reader->setIndex(3);
  ASSERT_EQ(reader->book()->page(), QStringLiteral("3"));
  platform::Application::shared().terminate();
  // A fresh manager reads the store from disk, as the next start would.
  ZKNBookManager::forgetSharedManager();
  const auto reopened = ZKNBookManager::sharedManager();
  ASSERT_TRUE(reopened);
  const auto book = reopened->bookWithBookID(id);
  ASSERT_TRUE(book);
  EXPECT_EQ(book->page(), QStringLiteral("3"));
  delegate.reset();
  drainLoop();
}

// The application's shops reach the shelf window's shop button: with two
// shops the real chooser comes up on the shelf, and its buttons end it.
TEST_F(ShellOnDemoLibrary, TheShopButtonRunsTheRealShopChooserWithTwoShops) {
  ZKInstallShelfShops();
  ZKShopsOrganizer& organizer = ZKShopsOrganizer::sharedOrganizer();
  struct Restore {
    ~Restore() {
      ZKShelfShops::installed().reset();
      ZKShopsOrganizer::sharedOrganizer().setOriginalShopInfos(QVariant());
    }
  } restore;
  auto giveShops = [&](int n) {
    QVariantList list;
    for (int i = 1; i <= n; ++i) list << ZKShopsOrganizer::shopInfo(i, QStringLiteral("Shop %1").arg(i));
    organizer.setOriginalShopInfos(list);
  };
  launch();
  ZKAppShelf* app = delegate->shelfWindowController();
  ASSERT_TRUE(app);
  auto* shelf = dynamic_cast<ZKShelfWindowController*>(&app->windowController());
  ASSERT_TRUE(shelf);
  platform::Window* w = shelf->window();

  giveShops(1);
  shelf->siteButtonSelected(nullptr);
  EXPECT_EQ(w->attachedSheet(), nullptr);

  giveShops(2);
  organizer.setSelectedShopIdentifier(1);
  for (bool ok : {false, true}) {
    SCOPED_TRACE(ok ? "OK" : "Cancel");
    shelf->siteButtonSelected(nullptr);
    auto* chooser = dynamic_cast<ZKShopsWindowController*>(shelf->shopsWindowController());
    ASSERT_TRUE(chooser);
    ASSERT_EQ(w->attachedSheet(), chooser->window());
    (ok ? chooser->okButton() : chooser->cancelButton())->performClick();
    drainLoop();
    EXPECT_EQ(w->attachedSheet(), nullptr);
  }

  organizer.setAlwaysUseSelectedShop(true);
  shelf->siteButtonSelected(nullptr);
  EXPECT_EQ(w->attachedSheet(), nullptr);
}

}  // namespace

// Every window, sheet and page a new user meets finds its texts: none shows
// a bare string key.
TEST_F(ShellOnDemoLibrary, EveryWindowSheetAndPageFindsItsTexts) {
  ZKUtilitiesViewController::installBookInformationPaneMaker();
  ZKTextReaderRegisterDefaults();
  ZKLiteralBookWindowControllerInstall();
  struct Restore {
    ~Restore() {
      ZKBookInformationPane::maker() = nullptr;
      ZKTextBookWindowController::maker() = nullptr;
    }
  } restore;
  platform::Bundle::mainBundle().clearMissedLookups();
  launchOntoShelf();
  for (const auto& folder : manager->userFolders()) choose(folder);
  choose(manager->allBooksFolder());

  auto open = [&](const QString& title) {
    choose(manager->allBooksFolder());
    type(title);
    const auto found = manager->searchingFolder()->books();
    ASSERT_FALSE(found.empty()) << title.toStdString();
    openShown(found[0]);
  };
  auto endAttachedSheet = [&](platform::Window* w) {
    if (auto* sheet = dynamic_cast<ZKWindow*>(w->attachedSheet())) sheet->endSheetWithResponse(0);
    drainLoop();
  };

  // The image reader, its pane, overview and marker sheet.
  open(QStringLiteral("Lighthouse"));
  auto* reader = dynamic_cast<ZKBookWindowController*>(delegate->firstBookWindowController());
  ASSERT_TRUE(reader);
  reader->toggleInspector();
  drainLoop();
  reader->toggleMarker();
  drainLoop();
  endAttachedSheet(reader->window());
  reader->window()->close();
  drainLoop();

  // Both text books, with the page settings sheet and the marker sheet.
  for (const QString& title : {QStringLiteral("\u5c71\u306e\u672c"), QStringLiteral("\u6d77\u306e\u672c")}) {
    open(title);
    auto* text = dynamic_cast<ZKLiteralBookWindowController*>(delegate->firstLiteralBookWindowController());
    ASSERT_TRUE(text) << title.toStdString();
    text->toggleInspector();
    drainLoop();
    text->showFontSize();
    drainLoop();
    endAttachedSheet(text->window());
    text->toggleMarker();
    drainLoop();
    endAttachedSheet(text->window());
    text->window()->close();
    drainLoop();
  }

  // The about window and every preferences page.
  delegate->aboutMenuSelected(nullptr);
  drainLoop();
  delegate->preferencesMenuSelected(nullptr);
  drainLoop();
  ZKSettingsWindowController& s = *delegate->settingsWindowController();
  s.generalToolbarItemSelected(nullptr);
  s.shelfToolbarItemSelected(nullptr);
  s.viewerToolbarItemSelected(nullptr);
  s.cloudToolbarItemSelected(nullptr);
  drainLoop();

  const QStringList misses = platform::Bundle::mainBundle().missedLookups();
  EXPECT_TRUE(misses.isEmpty()) << misses.join(u'\n').toStdString();
  delegate->aboutWindowController()->window()->close();
  s.window()->close();
  drainLoop();
}
