// The main-menu commands of the shelf window and their validation.

#include "foundation/ZKButton.h"
#include "foundation/ZKPopupButton.h"
#include "foundation/ZKSegmentedControl.h"
#include "platform/core/Bundle.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Window.h"
#include "shelf/ZKShelfWindowController.h"

using platform::UserDefaults;

namespace {

// Menu titles are looked up in the main bundle at the moment of use, with the English text itself
// as the key.
QString text(const char* key) {
  return platform::Bundle::mainBundle().localizedStringForKey(QString::fromUtf8(key), QStringLiteral(""));
}

// Read afresh from the defaults on each call, so the check marks set in validateMenuItem follow
// whatever setSortType stored last.
qint64 sortType() { return UserDefaults::standardUserDefaults().integerForKey(QStringLiteral("sortType")); }

// This list is walked twice: registerMenuActions forwards each name to the folders pane, and
// validateMenuItem asks the same pane about it. A name added here needs a registered action of the
// same name in that pane.
const char* const kFoldersCommands[] = {"newFolderMenuItemSelected:", "renameFolderMenuItemSelected:",
                                        "removeFolderMenuItemSelected:"};
// Used in the same two places as the list above, but for the browse pane.
const char* const kBrowseCommands[] = {"downloadMenuItemSelected:", "uploadMenuItemSelected:",
                                       "uploadAllMenuItemSelected:", "readContinuousMenuItemSelected:",
                                       "readFromBeginingMenuItemSelected:"};
// Read only by validateMenuItem, which enables these commands outright. They are not registered in
// registerMenuActions.
const char* const kToolbarCommands[] = {"foldersButtonSelected:",      "stackButtonSelected:",
                                        "downloadsButtonSelected:",    "cloudVisibilityButtonSelected:",
                                        "siteButtonSelected:",         "settingsButtonSelected:",
                                        "exposeButtonSelected:",       "utilitiesButtonSelected:"};

}  // namespace

// Ties selector names to handlers. The names are plain strings that recur in prepareSortMenu and
// validateMenuItem, so renaming one means changing it there too, or the item loses its handler or
// its check mark.
void ZKShelfWindowController::registerMenuActions() {
  registerAction("thumbnailCollectionTypeMenuItemSelected:", &ZKShelfWindowController::thumbnailCollectionTypeMenuItemSelected);
  registerAction("listCollectionTypeMenuItemSelected:", &ZKShelfWindowController::listCollectionTypeMenuItemSelected);
  registerAction("spineCollectionTypeMenuItemSelected:", &ZKShelfWindowController::spineCollectionTypeMenuItemSelected);
  registerAction("stackMenuItemSelected:", &ZKShelfWindowController::stackMenuItemSelected);
  registerAction("sidebarMenuItemSelected:", &ZKShelfWindowController::sidebarMenuItemSelected);
  registerAction("bookNameSortMenuItemSelected:", &ZKShelfWindowController::bookNameSortMenuItemSelected);
  registerAction("writerNameSortMenuItemSelected:", &ZKShelfWindowController::writerNameSortMenuItemSelected);
  registerAction("buyDateSortMenuItemSelected:", &ZKShelfWindowController::buyDateSortMenuItemSelected);
  registerAction("toggleToolbarVisible:", &ZKShelfWindowController::toggleToolbarVisible);
  // A lambda adapts this one because deselectAllContents takes no sender; its name also has no
  // trailing colon, unlike the others.
  registerAction("deselectAllContents", [this](QObject*) { deselectAllContents(); });
  // Passed on unchanged to the pane that owns them.
  for (const char* command : kFoldersCommands) {
    // Built inside the loop and captured by value, so each closure keeps its own command after the
    // loop has ended.
    const platform::Selector selector(command);
    registerAction(selector, [this, selector](QObject* sender) {
      // The returned view is ignored. The call comes first so that the shelf's view is loaded
      // before its folders pane is asked to act.
      shelfViewController_->view();
      shelfViewController_->foldersViewController()->performAction(selector, sender);
    });
  }
  for (const char* command : kBrowseCommands) {
    const platform::Selector selector(command);
    registerAction(selector, [this, selector](QObject* sender) {
      shelfViewController_->view();
      shelfViewController_->browseViewController()->performAction(selector, sender);
    });
  }
}

// Finds the submenu by tag, 4 in the main menu and then 407 below it. If a link of that chain is
// missing, sortMenu_ becomes null and nothing is built.
void ZKShelfWindowController::prepareSortMenu() {
  auto main = platform::Application::shared().mainMenu();
  auto viewItem = main ? main->itemWithTag(4) : nullptr;
  auto sortItem = viewItem && viewItem->submenu() ? viewItem->submenu()->itemWithTag(407) : nullptr;
  sortMenu_ = sortItem ? sortItem->submenu() : nullptr;
  if (!sortMenu_) return;
  // Emptied first, so a second call does not add the three items again.
  sortMenu_->removeAllItems();
  const char* const actions[] = {"bookNameSortMenuItemSelected:", "writerNameSortMenuItemSelected:",
                                 "buyDateSortMenuItemSelected:"};
  const char* const titles[] = {"Sort Book Name", "Sort Writer Name", "Sort Buy Date"};
  // The index ties the arrays to the sort types: i = 1 gives "Sort Writer Name", the writer action
  // and the represented number 1, which is also the type that handler stores. Reordering one array
  // alone would break this.
  for (qint64 i = 0; i < 3; ++i) {
    auto item = sortMenu_->addItem(text(titles[i]), platform::Selector(actions[i]));
    item->setTarget(this);
    item->setRepresentedObject(i);
  }
}

// Brings the segmented control, if there is one, and the browse type to the same value.
void ZKShelfWindowController::setBrowseTypeFromMenu(qint64 type) {
  if (ZKSegmentedControl* control = collectionTypeSegmentedControl()) {
    // The control's action would write the type again; it is written below.
    const auto action = control->action();
    control->setAction(std::nullopt);
    control->setSelectedIndex(type);
    // The action was copied before it was cleared, so it can be put back here; without this, later
    // clicks on the control would do nothing.
    control->setAction(action);
  }
  // Outside the block above, so the type changes even when there is no control.
  setBrowseType(type);
}

// The numbers 0, 1 and 2 serve both as segment index and as browse type, and validateMenuItem
// compares against the same values.
void ZKShelfWindowController::thumbnailCollectionTypeMenuItemSelected(QObject*) { setBrowseTypeFromMenu(0); }
void ZKShelfWindowController::listCollectionTypeMenuItemSelected(QObject*) { setBrowseTypeFromMenu(1); }
void ZKShelfWindowController::spineCollectionTypeMenuItemSelected(QObject*) { setBrowseTypeFromMenu(2); }

// Flips the stored flag and copies the new value to the button: a stored false becomes true and
// the button is selected. Without a button the setting still changes.
void ZKShelfWindowController::stackMenuItemSelected(QObject*) {
  auto& defaults = UserDefaults::standardUserDefaults();
  const bool stacking = !defaults.boolForKey(QStringLiteral("browseStacking"));
  defaults.setBool(stacking, QStringLiteral("browseStacking"));
  if (ZKButton* b = stackButton()) b->setSelected(stacking);
  scheduleStackRefresh();
}

void ZKShelfWindowController::sidebarMenuItemSelected(QObject*) {
  shelfViewController_->toggleUtilities();
  // The state is read back after the toggle instead of being negated here, so the button shows
  // what the shelf reports.
  if (ZKButton* b = utilitiesButton()) b->setSelected(shelfViewController_->utilitiesVisible());
}

// The type is what gets stored; popupIndex only picks the popup item whose title is shown. The
// three handlers below pass equal numbers for both.
void ZKShelfWindowController::setSortType(qint64 type, qint64 popupIndex) {
  UserDefaults::standardUserDefaults().setInteger(type, QStringLiteral("sortType"));
  ZKPopupButton* popup = sortButton();
  const auto menu = popup ? popup->menu() : nullptr;
  // With two items and popupIndex 2 the test 2 > 2 fails and the old title stays, so itemAtIndex
  // is not called out of range.
  if (menu && menu->numberOfItems() > popupIndex) popup->setTitle(menu->itemAtIndex(popupIndex)->title());
  // Comes after the new type is stored, so a read of the setting during the refresh sees the new
  // order.
  shelfViewController_->refreshSortOrder();
}

void ZKShelfWindowController::bookNameSortMenuItemSelected(QObject*) { setSortType(0, 0); }
void ZKShelfWindowController::writerNameSortMenuItemSelected(QObject*) { setSortType(1, 1); }
void ZKShelfWindowController::buyDateSortMenuItemSelected(QObject*) { setSortType(2, 2); }

void ZKShelfWindowController::toggleToolbarVisible(QObject*) { window()->toggleToolbarShown(); }

void ZKShelfWindowController::deselectAllContents() { shelfViewController_->deselectAllContents(); }

// Compares the action name from top to bottom and answers at the first match, updating the item's
// title or check mark on the way. An item that is null or has no action gets no answer.
std::optional<bool> ZKShelfWindowController::validateMenuItem(platform::MenuItem* item) {
  if (!item || !item->action()) return std::nullopt;
  const platform::Selector& action = *item->action();
  // Sets the check mark and returns true, so each line using it both marks the item and leaves it
  // enabled.
  auto state = [item](bool on) {
    item->setState(on ? platform::MenuItem::On : platform::MenuItem::Off);
    return true;
  };
  if (action == "toggleToolbarVisible:") {
    // A window without a toolbar counts as hidden, so the item then offers to show it.
    const bool shown = window()->toolbar() && window()->toolbar()->isVisible();
    item->setTitle(text(shown ? "Hide toolbar" : "Show toolbar"));
    return true;
  }
  // With browse type 1 the list item is switched on and this one and the spine item are switched
  // off.
  if (action == "thumbnailCollectionTypeMenuItemSelected:") return state(shelfViewController_->browseType() == 0);
  if (action == "listCollectionTypeMenuItemSelected:") return state(shelfViewController_->browseType() == 1);
  if (action == "spineCollectionTypeMenuItemSelected:") return state(shelfViewController_->browseType() == 2);
  if (action == "stackMenuItemSelected:")
    return state(UserDefaults::standardUserDefaults().boolForKey(QStringLiteral("browseStacking")));
  if (action == "sidebarMenuItemSelected:") return state(shelfViewController_->utilitiesVisible());
  if (action == "bookNameSortMenuItemSelected:") return state(sortType() == 0);
  if (action == "writerNameSortMenuItemSelected:") return state(sortType() == 1);
  if (action == "buyDateSortMenuItemSelected:") return state(sortType() == 2);
  // Items with this action are told apart by their represented number, not by the action name.
  if (action == "sortPopupMenuItemSelected:") {
    bool ok = false;
    qint64 value = item->representedObject().toLongLong(&ok);
    // A failed conversion yields 0, which would check the item whenever the sort type is 0; -1
    // matches none of the types 0 to 2.
    if (!ok) value = -1;
    return state(value == sortType());
  }
  for (const char* command : kToolbarCommands)
    if (action == command) return true;
  for (const char* command : kFoldersCommands) {
    if (action != command) continue;
    shelfViewController_->view();
    // If the pane has no opinion on the item, it stays enabled.
    return shelfViewController_->foldersViewController()->validateMenuItem(item).value_or(true);
  }
  for (const char* command : kBrowseCommands) {
    if (action != command) continue;
    shelfViewController_->view();
    return shelfViewController_->browseViewController()->validateMenuItem(item).value_or(true);
  }
  return WindowController::validateMenuItem(item);
}
