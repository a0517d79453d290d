// The main menu, built in code with its tagged places, and the commands
// the application delegate answers.
#include "app/ZKAboutWindowController.h"
#include "app/ZKAppShelf.h"
#include "app/ZKApplicationDelegate.h"
#include "foundation/ZKNUtilityAdditions.h"
#include "imagereader/ZKBookWindowController.h"
#include "imagereader/ZKDocumentController.h"
#include "imagereader/neighbours/ZKTextBookWindowController.h"
#include "library/ZKNBook.h"
#include "library/ZKNBookManager.h"
#include "platform/core/Bundle.h"
#include "platform/ui/Event.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowController.h"
#include "platform/ui/Workspace.h"

using namespace platform;

namespace {

// Builds the main menu in code and answers the commands that belong to the delegate. Tags given
// while building are how menuAt finds a submenu again, so the menu from buildMainMenu has to be
// installed as the application's main menu before the prepare methods can fill in recent books or
// the full screen entry. Items carry their action as a name in text, and only some get a fixed
// target. The developer menu is added separately and switches the server flags of the shared trunk
// manager.
constexpr qint64 kFileMenuTag = 1;
// An inner tag is searched for only in the submenu of its top-level item, so finding this menu
// takes both kFileMenuTag and this number.
constexpr qint64 kRecentBooksTag = 101;
constexpr qint64 kViewMenuTag = 3;
constexpr qint64 kShelfMenuTag = 4;
constexpr qint64 kSortMenuTag = 407;
constexpr qint64 kBookMenuTag = 5;
constexpr qint64 kChapterMenuTag = 520;

QString text(const char* key) { return ZKLocalizedString(QString::fromLatin1(key)); }

std::shared_ptr<MenuItem> item(const char* titleKey, const char* action, const QString& key = {},
                               uint64_t modifiers = ModifierFlag::Command) {
  auto entry = std::make_shared<MenuItem>(text(titleKey), QByteArray(action), key);
  // The modifiers count only together with a key; for an item without one the argument is ignored.
  // By default "q" becomes Command-Q.
  if (!key.isEmpty()) entry->setKeyEquivalentModifierMask(modifiers);
  return entry;
}

std::shared_ptr<MenuItem> submenuItem(const char* titleKey, qint64 tag) {
  auto entry = std::make_shared<MenuItem>(text(titleKey));
  entry->setTag(tag);
  // The submenu exists from the start, even if empty, so that menuAt can return it and callers can
  // add to it without creating it first.
  entry->setSubmenu(std::make_shared<Menu>(entry->title()));
  return entry;
}

// The submenu of the top-level item `top`, or of its item `inner`.
std::shared_ptr<Menu> menuAt(qint64 top, std::optional<qint64> inner = std::nullopt) {
  auto main = Application::shared().mainMenu();
  // Before a main menu is installed there is nothing to search, so callers have to be ready for
  // null.
  if (!main) return nullptr;
  auto topItem = main->itemWithTag(top);
  if (!topItem || !topItem->submenu()) return nullptr;
  // menuAt(3) returns the View submenu itself, while menuAt(1, 101) goes one level deeper and
  // returns Recent Books inside File.
  if (!inner) return topItem->submenu();
  auto innerItem = topItem->submenu()->itemWithTag(*inner);
  return innerItem ? innerItem->submenu() : nullptr;
}

}  // namespace

std::shared_ptr<Menu> ZKApplicationDelegate::buildMainMenu() {
  auto main = std::make_shared<Menu>();

  // The top-level tags run from 0 to 6 in the order of the menu bar; the three written as plain
  // numbers are not looked up by menuAt.
  auto app = submenuItem("Menu Application", 0);
  app->submenu()->addItem(item("Menu About", "aboutMenuSelected:"));
  app->submenu()->addItem(MenuItem::separatorItem());
  app->submenu()->addItem(item("Menu Preferences", "preferencesMenuSelected:", QStringLiteral(",")));
  app->submenu()->addItem(MenuItem::separatorItem());
  app->submenu()->addItem(item("Menu Quit", "terminate:", QStringLiteral("q")));
  main->addItem(app);

  auto file = submenuItem("Menu File", kFileMenuTag);
  // Starts empty; prepareRecentBooksMenu fills it and rebuilds it from the book manager.
  file->submenu()->addItem(submenuItem("Menu Recent Books", kRecentBooksTag));
  file->submenu()->addItem(MenuItem::separatorItem());
  file->submenu()->addItem(item("Menu New Folder", "newFolderMenuItemSelected:", QStringLiteral("n"),
                                ModifierFlag::Command | ModifierFlag::Shift));
  file->submenu()->addItem(item("Menu Rename Folder", "renameFolderMenuItemSelected:"));
  file->submenu()->addItem(item("Menu Remove Folder", "removeFolderMenuItemSelected:"));
  file->submenu()->addItem(MenuItem::separatorItem());
  file->submenu()->addItem(item("Menu Close", "performClose:", QStringLiteral("w")));
  main->addItem(file);

  auto edit = submenuItem("Menu Edit", 2);
  edit->submenu()->addItem(item("Menu Undo", "undo:", QStringLiteral("z")));
  // Shares the key "z" with Undo; only the added Shift tells the two apart.
  edit->submenu()->addItem(item("Menu Redo", "redo:", QStringLiteral("z"), ModifierFlag::Command | ModifierFlag::Shift));
  edit->submenu()->addItem(MenuItem::separatorItem());
  edit->submenu()->addItem(item("Menu Cut", "cut:", QStringLiteral("x")));
  edit->submenu()->addItem(item("Menu Copy", "copy:", QStringLiteral("c")));
  edit->submenu()->addItem(item("Menu Paste", "paste:", QStringLiteral("v")));
  edit->submenu()->addItem(item("Menu Select All", "selectAll:", QStringLiteral("a")));
  main->addItem(edit);

  auto view = submenuItem("Menu View", kViewMenuTag);
  view->submenu()->addItem(item("Menu Toolbar", "toggleToolbarVisible:"));
  view->submenu()->addItem(item("Menu Sidebar", "sidebarMenuItemSelected:"));
  view->submenu()->addItem(MenuItem::separatorItem());
  view->submenu()->addItem(item("Menu Thumbnail", "thumbnailCollectionTypeMenuItemSelected:", QStringLiteral("1")));
  view->submenu()->addItem(item("Menu List", "listCollectionTypeMenuItemSelected:", QStringLiteral("2")));
  view->submenu()->addItem(item("Menu Spine", "spineCollectionTypeMenuItemSelected:", QStringLiteral("3")));
  view->submenu()->addItem(item("Menu Stack", "stackMenuItemSelected:"));
  // The menu ends with a separator on purpose: prepareViewMenu appends the full screen entry after
  // it, where it forms a group of its own.
  view->submenu()->addItem(MenuItem::separatorItem());
  main->addItem(view);

  auto shelf = submenuItem("Menu Shelf", kShelfMenuTag);
  shelf->submenu()->addItem(submenuItem("Menu Sort", kSortMenuTag));
  shelf->submenu()->addItem(MenuItem::separatorItem());
  shelf->submenu()->addItem(item("Menu Download", "downloadMenuItemSelected:"));
  shelf->submenu()->addItem(item("Menu Upload", "uploadMenuItemSelected:"));
  shelf->submenu()->addItem(item("Menu Upload All", "uploadAllMenuItemSelected:"));
  shelf->submenu()->addItem(MenuItem::separatorItem());
  shelf->submenu()->addItem(item("Menu Read Continuous", "readContinuousMenuItemSelected:"));
  shelf->submenu()->addItem(item("Menu Read From Beginning", "readFromBeginingMenuItemSelected:"));
  main->addItem(shelf);

  auto book = submenuItem("Menu Book", kBookMenuTag);
  book->submenu()->addItem(item("Menu Next Page", "goNextPage:"));
  book->submenu()->addItem(item("Menu Previous Page", "goPreviousPage:"));
  book->submenu()->addItem(item("Menu Bookmark Page", "goBookmarkPage:"));
  book->submenu()->addItem(item("Menu Jump", "showJump:"));
  // Left empty here and handed out through chapterMenu, which finds it by this tag.
  book->submenu()->addItem(submenuItem("Menu Chapter", kChapterMenuTag));
  book->submenu()->addItem(MenuItem::separatorItem());
  book->submenu()->addItem(item("Menu Book Information", "showBookInformation:"));
  book->submenu()->addItem(item("Menu Auto Play", "toggleAuto:"));
  book->submenu()->addItem(item("Menu Read End", "toggleReadEnd:"));
  book->submenu()->addItem(item("Menu Search", "searchButtonSelected:", QStringLiteral("f")));
  main->addItem(book);

  auto help = submenuItem("Menu Help", 6);
  help->submenu()->addItem(item("Menu Support", "supportMenuSelected:"));
  main->addItem(help);
  return main;
}

// Null as long as the main menu isn't installed. The menu stays owned by its item, and the caller
// shares it.
std::shared_ptr<Menu> ZKApplicationDelegate::chapterMenu() const { return menuAt(kBookMenuTag, kChapterMenuTag); }

void ZKApplicationDelegate::prepareRecentBooksMenu() {
  // The menu is emptied before the book manager is asked, so without a manager it ends up empty
  // instead of listing old books, and repeated calls don't pile up duplicates.
  auto menu = menuAt(kFileMenuTag, kRecentBooksTag);
  if (!menu) return;
  while (menu->numberOfItems() > 0) menu->removeItemAtIndex(0);
  auto books = bookManager();
  if (!books) return;
  for (const auto& book : books->recentBooks()) {
    auto entry = std::make_shared<MenuItem>(book->bookName(), QByteArray("recentMenuSelected:"));
    entry->setTarget(this);
    // Only the ID is kept, not the book. recentMenuSelected looks it up again, so an entry neither
    // keeps a book alive nor opens one that has since left the library.
    entry->setRepresentedObject(book->bookID());
    menu->addItem(entry);
  }
}

void ZKApplicationDelegate::recentMenuSelected(QObject* sender) {
  auto* entry = dynamic_cast<MenuItem*>(sender);
  if (!entry) return;
  const QVariant represented = entry->representedObject();
  // Demands a real string instead of something convertible: toString would turn a number into text
  // and search for a book by it.
  if (represented.typeId() != QMetaType::QString) return;
  auto books = bookManager();
  if (!books) return;
  if (auto book = books->bookWithBookID(represented.toString()))
    if (auto* documents = documentController()) documents->openBooks({book});
}

void ZKApplicationDelegate::prepareViewMenu() {
  auto menu = menuAt(kViewMenuTag);
  if (!menu) return;
  // Each call appends one more entry and removes none, so this is to run once for each main menu
  // that is built.
  auto entry = std::make_shared<MenuItem>(text("Enter Fullscreen"), QByteArray("toggleFullscreenKeyWindow:"),
                                          QStringLiteral("f"));
  // Command-Control-F, because Command-F alone already belongs to Search in the Book menu.
  entry->setKeyEquivalentModifierMask(ModifierFlag::Command | ModifierFlag::Control);
  entry->setTarget(this);
  menu->addItem(entry);
}

bool ZKApplicationDelegate::isReaderWindowController(const WindowController* controller) const {
  if (!controller) return false;
  // The shelf window counts here too, although it shows no book. It is recognised by the address
  // of its controller, the two reader windows by their type.
  if (shelfWindowController_ && controller == &shelfWindowController_->windowController()) return true;
  return dynamic_cast<const ZKBookWindowController*>(controller) ||
         dynamic_cast<const ZKTextBookWindowController*>(controller);
}

void ZKApplicationDelegate::toggleFullscreenKeyWindow(QObject*) {
  Window* key = Window::keyWindow();
  // The key window can have none of the accepted controllers, for instance the settings window,
  // and then the command does nothing.
  if (key && isReaderWindowController(key->windowController())) key->toggleFullScreen();
}

std::optional<bool> ZKApplicationDelegate::validateMenuItem(MenuItem* entry) {
  // Every other action, and a null entry, is reported as valid, so this method only ever disables
  // the full screen item. The optional always holds a value here.
  if (!entry || entry->action() != QByteArray("toggleFullscreenKeyWindow:")) return true;
  Window* key = Window::keyWindow();
  if (!key || !isReaderWindowController(key->windowController())) return false;
  // The title is set during validation, so it follows the state of whichever window is key at that
  // moment.
  entry->setTitle(text(key->isFullScreen() ? "Exit Fullscreen" : "Enter Fullscreen"));
  return true;
}

void ZKApplicationDelegate::aboutMenuSelected(QObject*) {
  // The about window is created once and kept, so text typed earlier has to be cleared before it
  // is shown again; a new one has none to clear.
  if (aboutWindowController_)
    aboutWindowController_->clearInputString();
  else
    aboutWindowController_ = std::make_unique<ZKAboutWindowController>();
  aboutWindowController_->showWindow();
}

void ZKApplicationDelegate::preferencesMenuSelected(QObject*) {
  // Always a fresh window: the old one is closed first.
  if (settingsWindowController_) settingsWindowController_->close();
  // Taking the new controller drops the delegate's hold on the closed one. showCloudSettingsWindow
  // uses whichever controller is stored here.
  settingsWindowController_ = std::make_shared<ZKSettingsWindowController>();
  settingsWindowController_->showWindow();
}

QUrl ZKApplicationDelegate::supportURL() {
  const QString key = QStringLiteral("shop URL");
  const QString base = Bundle::mainBundle().localizedStringForKey(key, QString(), QStringLiteral("Trunkroom"));
  // A lookup that finds nothing returns the key itself, which is treated as no address. Otherwise
  // only the host is used; path, query and port of the localized text are dropped. Text without a
  // scheme parses as a path and so has no host either.
  const QString host = base == key ? QString() : QUrl(base).host();
  // An empty QUrl is not valid, which is how supportMenuSelected knows to open nothing.
  if (host.isEmpty()) return {};
  QUrl url;
  url.setScheme(QStringLiteral("https"));
  url.setHost(host);
  url.setPath(QStringLiteral("/qvm/support/renewal/trouble_form.asp"));
  url.setQuery(QStringLiteral("device=mac"));
  return url;
}

void ZKApplicationDelegate::supportMenuSelected(QObject*) {
  if (const QUrl url = supportURL(); url.isValid()) Workspace::openURL(url);
}

void ZKApplicationDelegate::terminate(QObject*) { Application::shared().terminate(); }

std::shared_ptr<MenuItem> ZKApplicationDelegate::prepareDeveloperMenu() {
  auto developer = std::make_shared<MenuItem>(QStringLiteral("Developer"));
  auto menu = std::make_shared<Menu>(QStringLiteral("Developer"));
  auto trunk = trunkManager();
  // Server entries show a check mark for their flag and get no target, while the commands further
  // down are aimed at the shelf.
  auto server = [&](const char* title, const char* action, bool on) {
    auto entry = std::make_shared<MenuItem>(QString::fromLatin1(title), QByteArray(action));
    entry->setState(on ? 1 : 0);
    menu->addItem(entry);
  };
  // Without a trunk manager the flag reads as off, so the menu can still be built.
  server("Development server", "useDevMenuItemSelected:", trunk && trunk->useDevelopmentURL());
  server("Staging server", "useDev2MenuItemSelected:", trunk && trunk->useSecondaryURL());
  server("Alternative server", "useDevCSMenuItemSelected:", trunk && trunk->useCSharpURL());
  menu->addItem(MenuItem::separatorItem());
  // May be null if there is no shelf window; the commands are then added without a target. The
  // target is fixed at this point and isn't updated if the shelf window is set later.
  Responder* shelf = shelfWindowController_ ? shelfWindowController_->shelfViewController() : nullptr;
  auto command = [&](const char* title, const char* action) {
    auto entry = std::make_shared<MenuItem>(QString::fromLatin1(title), QByteArray(action));
    entry->setTarget(shelf);
    menu->addItem(entry);
  };
  command("Select first zknpre book", "selectFirstZknpreBook:");
  command("Select last zknpre book", "selectLastZknpreBook:");
  command("Select first zknx book", "selectFirstZknxBook:");
  command("Select last zknx book", "selectLastZknxBook:");
  menu->addItem(MenuItem::separatorItem());
  command("Refresh current browsing folder", "refreshBrowsingFolder");
  command("Flash current browsing folder", "reloadBrowsingFolder");
  developer->setSubmenu(menu);
  // The item is returned whether or not a main menu was there to take it, so the caller can still
  // place it.
  if (auto main = Application::shared().mainMenu()) main->addItem(developer);
  return developer;
}

namespace {

// The getter and setter have to belong to the same flag, since the new value is the opposite of
// what the getter reports.
void flipServer(QObject* sender, bool (ZKNTrunkManager::*get)() const, void (ZKNTrunkManager::*set)(bool)) {
  auto trunk = ZKNTrunkManager::sharedManager();
  if (!trunk) return;
  ((*trunk).*set)(!((*trunk).*get)());
  // The flag is read again after setting, so the check mark shows what the manager really holds
  // and not what was asked for. A sender that isn't a menu item still flips the flag.
  if (auto* entry = dynamic_cast<MenuItem*>(sender)) entry->setState(((*trunk).*get)() ? 1 : 0);
}

}  // namespace

void ZKApplicationDelegate::useDevMenuItemSelected(QObject* sender) {
  flipServer(sender, &ZKNTrunkManager::useDevelopmentURL, &ZKNTrunkManager::setUseDevelopmentURL);
}
void ZKApplicationDelegate::useDev2MenuItemSelected(QObject* sender) {
  flipServer(sender, &ZKNTrunkManager::useSecondaryURL, &ZKNTrunkManager::setUseSecondaryURL);
}
void ZKApplicationDelegate::useDevCSMenuItemSelected(QObject* sender) {
  flipServer(sender, &ZKNTrunkManager::useCSharpURL, &ZKNTrunkManager::setUseCSharpURL);
}
