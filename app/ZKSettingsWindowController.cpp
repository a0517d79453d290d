/*
 * Runs the preferences window: four pages lie on top of each other, the toolbar shows one of them,
 * and the window's height follows the shown page. The constructor builds the pages at a fixed
 * size, restores the stored page and frame, and only then fits the height and makes the window
 * visible. Controls send selectors that registerActions ties to methods, and most of those write
 * straight to the user defaults. The shops list takes its rows from ZKShopsTableHost and its state
 * from the shared organizer, whose notifications refresh the list and the buttons below it.
 * Expanding that list moves the rest of the general page by 60 points, so the build code and
 * updateSubviewInGeneralTab must use the same distance.
 */
#include "app/ZKSettingsWindowController.h"

#include <QCoreApplication>

#include "app/ZKCopyrightsWindowController.h"
#include "app/ZKEULAWindowController.h"
#include "app/ZKIJGWindowController.h"
#include "app/ZKPrefAutoPlaySoundSelectWindowController.h"
#include "app/ZKPrefSelectBookmarkWindowController.h"
#include "app/ZKSettingsControls.h"
#include "app/ZKSettingsShopSectionTableCellView.h"
#include "app/ZKShopsOrganizer.h"
#include "app/ZKShopsPasscodeWindowController.h"
#include "app/ZKShopsWindowController.h"
#include "foundation/ZKAlert.h"
#include "foundation/ZKPreferences.h"
#include "foundation/ZKWindow.h"
#include "library/ZKNBookManager.h"
#include "library/neighbours/ZKNTrunkManager.h"
#include "platform/ui/TextField.h"
#include "platform/core/Bundle.h"
#include "platform/core/GeometryStrings.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Button.h"
#include "platform/ui/ScrollView.h"
#include "shelf/ZKShelfText.h"

using platform::Rect;
namespace C = ZKSettingsControls;

namespace {

QString shopSitesAccessCode() {
  const QString code = platform::Bundle::mainBundle().localizedStringForKey(ZKShopSitesAccessCodeKey, QString(),
                                                                            QStringLiteral("Trunkroom"));
  // A lookup that gives back the key itself counts as no code, so the key's name is never accepted
  // as a passcode.
  return code == ZKShopSitesAccessCodeKey ? QString() : code;
}

platform::UserDefaults& defaults() { return platform::UserDefaults::standardUserDefaults(); }

}  // namespace

// ---- page container ---------------------------------------------------------------------

ZKSettingsTabView::ZKSettingsTabView(const Rect& frame) : platform::View(frame) {
  setAutoresizingMask(C::kWidth | C::kHeight);
}

platform::View* ZKSettingsTabView::addItem(const QString& identifier) {
  auto page = std::make_unique<platform::View>(bounds());
  page->setAutoresizingMask(C::kWidth | C::kHeight);
  // Tested before the identifier is stored, so the first page added stays visible and the later
  // ones start hidden.
  page->setHidden(!identifiers_.empty());
  // identifiers_ and pages_ run in parallel: an index found in one is used in the other, so both
  // must grow together.
  identifiers_.push_back(identifier);
  pages_.push_back(addSubview(std::move(page)));
  if (selected_.isEmpty()) selected_ = identifier;
  return pages_.back();
}

// With a duplicate identifier the first page added wins; -1 means there is no such page, which
// viewOfItem turns into null.
qint64 ZKSettingsTabView::indexOfItemWithIdentifier(const QString& identifier) const {
  for (size_t i = 0; i < identifiers_.size(); ++i)
    if (identifiers_[i] == identifier) return qint64(i);
  return -1;
}

platform::View* ZKSettingsTabView::viewOfItem(qint64 index) const {
  return index >= 0 && index < numberOfItems() ? pages_[size_t(index)] : nullptr;
}

void ZKSettingsTabView::selectItemWithIdentifier(const QString& identifier) {
  const qint64 index = indexOfItemWithIdentifier(identifier);
  // An unknown identifier leaves the shown page and selected_ unchanged, so the two never
  // disagree.
  if (index < 0) return;
  selected_ = identifier;
  for (size_t i = 0; i < pages_.size(); ++i) pages_[i]->setHidden(qint64(i) != index);
}

// ---- construction -------------------------------------------------------------------------

const QStringList& ZKSettingsWindowController::pageIdentifiers() {
  // The order matters: the constructor builds the pages by index, the toolbar actions use the same
  // indexes, and the first entry is the fallback page.
  static const QStringList ids{QStringLiteral("general"), QStringLiteral("shelf"), QStringLiteral("viewer"),
                               QStringLiteral("cloud")};
  return ids;
}

ZKSettingsWindowController::ZKSettingsWindowController() {
  using namespace platform::WindowStyleMask;
  auto window = std::make_unique<ZKWindow>(Rect{0, 0, 517, 503}, Titled | Closable | Miniaturizable);
  // The raw pointer stays valid after the unique_ptr is moved into setWindow below, since moving
  // ownership does not move the window. tabView_ is kept the same way.
  window_ = window.get();
  window->setDelegate(this);
  confirmingAccount_ = false;
  window->setTitle(C::text("Preferences"));
  // Invisible while the pages are built and the frame is restored.
  window->setAlphaValue(0);

  toolbar_ = std::make_shared<platform::Toolbar>(QStringLiteral("SettingsToolbar"));
  toolbar_->setDelegate(this);
  toolbar_->setSizeMode(platform::ToolbarSizeMode::Regular);
  toolbar_->setDisplayMode(platform::ToolbarDisplayMode::IconAndLabel);
  window->setToolbar(toolbar_);

  auto& center = platform::NotificationCenter::defaultCenter();
  center.addObserver(this, platform::WindowDidBecomeMainNotification, window_,
                     [this](const platform::Notification& n) { windowDidBecomeMain(n); });

  auto tabs = std::make_unique<ZKSettingsTabView>(Rect{0, 0, 517, 503});
  tabView_ = tabs.get();
  std::vector<platform::View*> pages;
  for (const QString& id : pageIdentifiers()) pages.push_back(tabView_->addItem(id));
  // Pages are filled while they are still 503 high, because the general page places its controls
  // at coordinates meant for that height. Restoring the window frame first would break that.
  buildGeneralPage(pages[0]);
  buildShelfPage(pages[1]);
  buildViewerPage(pages[2]);
  buildCloudPage(pages[3]);
  window->contentView()->addSubview(std::move(tabs));

  QString start = defaults().stringForKey(ZKSelectedTabItemIdentifierKey);
  // A missing or unknown stored identifier falls back to the general page.
  if (!pageIdentifiers().contains(start)) start = pageIdentifiers().front();
  selectedToolbarItem_ = start;
  tabView_->selectItemWithIdentifier(start);

  const QString storedRect = defaults().stringForKey(ZKSettingsWindowRectKey);
  // No stored text, or one that gives an empty rectangle, centres the window instead.
  const Rect stored = storedRect.isEmpty() ? Rect{} : platform::rectFromString(storedRect);
  if (!stored.isEmpty()) window->setFrame(stored, false);
  else window->center();

  registerActions();
  setWindow(std::move(window));
  // Needs the page selected above. It replaces the restored height with the one the page needs and
  // keeps the top edge, so the height stored with another page does no harm.
  updateWindowRect(false);
  window_->setAlphaValue(1);
  updateAccountFields();
  updateLoginButtons();
  updateDevices();
}

ZKSettingsWindowController::~ZKSettingsWindowController() {
  // Sheets ending as the window goes call back no more.
  alive_.reset();
  platform::NotificationCenter::defaultCenter().removeObserver(this);
  window_->setDelegate(nullptr);
  toolbar_->setDelegate(nullptr);
  shopsTableView_->setDataSource(nullptr);
  shopsTableView_->setDelegate(nullptr);
  scaleField_->setDelegate(nullptr);
  autoDurationField_->setDelegate(nullptr);
  // The cast gives all three pointers one type, which the braced list needs for its element type
  // to be deduced.
  for (platform::TextField* f : {mailAddressField_, passwordField_, static_cast<platform::TextField*>(passwordSecureField_)})
    f->setDelegate(nullptr);
  devicesTableView_->setDataSource(nullptr);
  devicesTableView_->setDelegate(nullptr);
  // Both the manager and the connected room may be absent; the observer is removed only when both
  // exist.
  if (auto trunk = ZKNTrunkManager::sharedManager())
    if (auto room = trunk->connectedTrunkroom()) room->removeTrunkroomObserver(this);
}

void ZKSettingsWindowController::registerActions() {
  using S = ZKSettingsWindowController;
  // The names must match, colon included, the action strings given to the controls and the toolbar
  // items, since an action is found by its text.
  const std::pair<const char*, void (S::*)(QObject*)> actions[] = {
      {"generalToolbarItemSelected:", &S::generalToolbarItemSelected},
      {"shelfToolbarItemSelected:", &S::shelfToolbarItemSelected},
      {"viewerToolbarItemSelected:", &S::viewerToolbarItemSelected},
      {"cloudToolbarItemSelected:", &S::cloudToolbarItemSelected},
      {"visibleUpdateAlertCheckButtonSelected:", &S::visibleUpdateAlertCheckButtonSelected},
      {"endUserLicenseButtonSelected:", &S::endUserLicenseButtonSelected},
      {"copyrightsButtonSelected:", &S::copyrightsButtonSelected},
      {"ijgButtonSelected:", &S::ijgButtonSelected},
      {"alwaysUseSelectedShopButtonSelected:", &S::alwaysUseSelectedShopButtonSelected},
      {"showShopSitesButtonSelected:", &S::showShopSitesButtonSelected},
      {"recentDownloadCheckButtonSelected:", &S::recentDownloadCheckButtonSelected},
      {"recentCheckButtonSelected:", &S::recentCheckButtonSelected},
      {"unreadCheckButtonSelected:", &S::unreadCheckButtonSelected},
      {"readEndCheckButtonSelected:", &S::readEndCheckButtonSelected},
      {"trialCheckButtonSelected:", &S::trialCheckButtonSelected},
      {"downloadCheckButtonSelected:", &S::downloadCheckButtonSelected},
      {"recentBuyCheckButtonSelected:", &S::recentBuyCheckButtonSelected},
      {"localCheckButtonSelected:", &S::localCheckButtonSelected},
      {"stackCheckButtonSelected:", &S::stackCheckButtonSelected},
      {"loupeSizesMatrixSelected:", &S::loupeSizesMatrixSelected},
      {"scaleStepped:", &S::scaleStepped},
      {"autoDurationStepped:", &S::autoDurationStepped},
      {"autoLoopCheckButtonSelected:", &S::autoLoopCheckButtonSelected},
      {"autoPlaySoundCheckButtonSelected:", &S::autoPlaySoundCheckButtonSelected},
      {"autoPlaySoundButtonSelected:", &S::autoPlaySoundButtonSelected},
      {"imagePreviewCheckButtonSelected:", &S::imagePreviewCheckButtonSelected},
      {"markerCheckButtonSelected:", &S::markerCheckButtonSelected},
      {"markerColorsMatrixSelected:", &S::markerColorsMatrixSelected},
      {"bookmarkImageButtonSelected:", &S::bookmarkImageButtonSelected},
      {"brightnessMinButtonSelected:", &S::brightnessMinButtonSelected},
      {"brightnessMaxButtonSelected:", &S::brightnessMaxButtonSelected},
      {"brightnessSliderChanged:", &S::brightnessSliderChanged},
      {"visibleThumbnailCheckButtonSelected:", &S::visibleThumbnailCheckButtonSelected},
  };
  for (const auto& [selector, method] : actions) registerAction(platform::Selector(selector), method);
  // Registered apart from the table because the method takes a cell instead of a QObject. A sender
  // of another type is ignored.
  registerAction("shopButtonInCellSelected:", [this](QObject* sender) {
    if (auto* cell = dynamic_cast<ZKSettingsShopTableCellView*>(sender)) shopButtonInCellSelected(cell);
  });
}

ZKPreferences& ZKSettingsWindowController::preferences() const { return ZKPreferences::sharedPreferences(); }
ZKShopsOrganizer& ZKSettingsWindowController::shopsOrganizer() const { return ZKShopsOrganizer::sharedOrganizer(); }

void ZKSettingsWindowController::buildGeneralPage(platform::View* page) {
  ZKShopsOrganizer& shops = shopsOrganizer();
  // An expanded list is 60 points taller and everything under it sits 60 lower. The list goes from
  // y 356 and height 90 to y 296 and height 150, so its top stays at 446.
  const double shift = shops.shouldExpandOtherShops() ? 60 : 0;
  auto notice = C::label(Rect{20, 456, 477, 40}, C::text("Shop settings message"));
  notice->setAutoresizingMask(C::kWidth | C::kMinY);
  // Must be added before the list: updateSubviewInGeneralTab moves only the list and the subviews
  // that come after it.
  page->addSubview(std::move(notice));
  auto list = C::list(Rect{20, 356 - shift, 477, 90 + shift}, &shopsTableView_, this, this, 32);
  shopsScrollView_ = page->addSubview(std::move(list));
  auto& center = platform::NotificationCenter::defaultCenter();
  center.addObserver(this, ZKShopsOrganizerDidUpdateShopInfosNotification, nullptr,
                     [this](const platform::Notification& n) { shopsOrganizerDidUpdateShopInfos(n); });
  center.addObserver(this, ZKShopsOrganizerDidUpdateSelectedShopIdentifierNotification, nullptr,
                     [this](const platform::Notification& n) { shopsOrganizerDidUpdateSelectedShopIdentifier(n); });

  auto always = C::checkBox(Rect{157, 326 - shift, 305, 18}, C::text("Always Use Selected Shop"), this,
                            "alwaysUseSelectedShopButtonSelected:");
  always->setState(defaults().boolForKey(ZKAlwaysUseSelectedShopKey) ? 1 : 0);
  alwaysUseSelectedShopButton_ = page->addSubview(std::move(always));
  // Dereferences the check box, so it can run only once the member above is set; the same holds
  // for updateShowShopSitesButton further down.
  updateAlwaysUseSelectedShopEnabled();
  center.addObserver(this, ZKShopsWindowControllerDidSelectAlwaysUseShopButtonNotification, nullptr,
                     [this](const platform::Notification& n) { shopsWindowControllerDidSelectAlwaysUseShopButton(n); });
  showShopSitesButton_ = page->addSubview(C::pushButton(Rect{167, 300 - shift, 182, 19}, C::text("Show other shops"),
                                                        this, "showShopSitesButtonSelected:"));
  updateShowShopSitesButton();
  page->addSubview(C::separator(290 - shift));
  page->addSubview(C::label(Rect{29, 266 - shift, 124, 17}, C::text("App:"), 13, true));
  auto app = C::pathLabel(Rect{157, 261 - shift, 305, 14}, QCoreApplication::applicationFilePath(), 11);
  appPathField_ = page->addSubview(std::move(app));
  page->addSubview(C::label(Rect{29, 237 - shift, 124, 17}, C::text("Book Folder:"), 13, true));
  QString books;
  if (auto manager = ZKNBookManager::sharedManager()) books = manager->booksDirectory();
  // No books directory shows an empty text.
  folderPathField_ = page->addSubview(C::pathLabel(Rect{157, 238 - shift, 305, 14}, books.isNull() ? QString() : books, 11));
  page->addSubview(C::label(Rect{29, 212 - shift, 124, 17}, C::text("Notification:"), 13, true));
  auto update = C::checkBox(Rect{157, 210 - shift, 305, 18}, C::text("Show Update Alert When Launching"), this,
                            "visibleUpdateAlertCheckButtonSelected:");
  // The stored flag means suppression, the opposite of the check box: a set flag shows the box
  // unchecked, and a missing one shows it checked.
  update->setState(defaults().boolForKey(ZKLastestVersionSuppressionKey) ? 0 : 1);
  visibleUpdateAlertCheckButton_ = page->addSubview(std::move(update));
  page->addSubview(C::separator(193 - shift));
  licenseButtons_[0] = page->addSubview(C::pushButton(Rect{167, 158 - shift, 182, 19}, C::text("End User License"),
                                                      this, "endUserLicenseButtonSelected:"));
  licenseButtons_[1] = page->addSubview(C::pushButton(Rect{167, 132 - shift, 182, 19}, C::text("About Copyright"),
                                                      this, "copyrightsButtonSelected:"));
  licenseButtons_[2] = page->addSubview(C::pushButton(Rect{167, 106 - shift, 182, 19}, C::text("IJG License"), this,
                                                      "ijgButtonSelected:"));
  shopsTableView_->reloadData();
}

// ---- behaviour --------------------------------------------------------------------------------

void ZKSettingsWindowController::showWindow() {
  // Puts the shops in order before the window appears, whichever page is selected; selectPage does
  // the same when the general page is chosen.
  shopsOrganizer().updateOrderOfShopInfos();
  platform::WindowController::showWindow();
}

void ZKSettingsWindowController::selectPage(const QString& identifier) {
  if (identifier == pageIdentifiers().front()) shopsOrganizer().updateOrderOfShopInfos();
  // Must come before updateWindowRect, which measures the page that the tab view reports as
  // selected.
  tabView_->selectItemWithIdentifier(identifier);
  selectedToolbarItem_ = identifier;
  defaults().setString(identifier, ZKSelectedTabItemIdentifierKey);
  updateWindowRect(true);
}

void ZKSettingsWindowController::generalToolbarItemSelected(QObject*) { selectPage(pageIdentifiers()[0]); }
void ZKSettingsWindowController::shelfToolbarItemSelected(QObject*) { selectPage(pageIdentifiers()[1]); }
void ZKSettingsWindowController::viewerToolbarItemSelected(QObject*) { selectPage(pageIdentifiers()[2]); }
void ZKSettingsWindowController::cloudToolbarItemSelected(QObject*) { selectPage(pageIdentifiers()[3]); }

std::shared_ptr<platform::ToolbarItem> ZKSettingsWindowController::itemForItemIdentifier(platform::Toolbar*,
                                                                                        const QString& identifier,
                                                                                        bool) {
  // An identifier without a row in the table below still gets an item, but one with no label and
  // no button.
  auto item = std::make_shared<platform::ToolbarItem>(identifier);
  static const struct {
    const char *id, *label, *image, *action;
  } rows[] = {{"general", "General", "Setting_General", "generalToolbarItemSelected:"},
              {"shelf", "Shelf", "Setting_Shelf", "shelfToolbarItemSelected:"},
              {"viewer", "Viewer", "Setting_Reading", "viewerToolbarItemSelected:"},
              {"cloud", "Login", "Setting_Cloud", "cloudToolbarItemSelected:"}};
  for (const auto& row : rows) {
    // These identifiers have to equal those of pageIdentifiers, as they name the same pages.
    if (identifier != QLatin1String(row.id)) continue;
    item->setLabel(C::text(row.label));
    auto button = std::make_unique<platform::Button>(Rect{0, 0, 64, 38});
    button->setImage(zkShelfImage(QString::fromLatin1(row.image)));
    button->setTitle(item->label());
    button->setTarget(this);
    button->setAction(platform::Selector(row.action));
    item->setView(std::move(button));
  }
  return item;
}

// Measures from the page's top edge down to the bottom of its lowest subview and adds a 20-point
// margin. With y pointing up, a lowest button at y 106 in a 503-point page gives 397 + 20 = 417. A
// missing or empty page gives 0. Hidden subviews count too.
double ZKSettingsWindowController::contentHeightForTabItemIdentifier(const QString& identifier) const {
  platform::View* page = tabView_->viewOfItem(tabView_->indexOfItemWithIdentifier(identifier));
  if (!page) return 0;
  double best = 0;
  for (platform::View* subview : page->subviews()) best = std::max(best, page->frame().height() - subview->frame().minY());
  return best > 0 ? best + 20 : 0;
}

void ZKSettingsWindowController::updateWindowRect(bool animate) {
  const double h = contentHeightForTabItemIdentifier(tabView_->selectedIdentifier());
  // Without a measurable page the window keeps its size instead of collapsing.
  if (h <= 0) return;
  Rect frame = window_->frame();
  Rect content = window_->contentRectForFrameRect(frame);
  // The origin is the bottom left corner, so it moves by the height lost to keep the top edge in
  // place. Going from 503 to 417 raises it by 86; growing gives a negative difference and lowers
  // it.
  frame.origin.y += content.height() - h;
  content.size.height = h;
  // Converts back from content to frame size, so the title bar and toolbar are included again.
  frame.size = window_->frameRectForContentRect(content).size;
  window_->setFrame(frame, true, animate);
}

void ZKSettingsWindowController::rememberFrame(const platform::Notification& n) {
  // Notifications for other windows are ignored, and so are frame changes while this window is not
  // visible, so building and restoring it does not overwrite the stored frame.
  if (n.object != window_ || !window_->isVisible()) return;
  defaults().setString(platform::stringFromRect(window_->frame()), ZKSettingsWindowRectKey);
  defaults().synchronize();
}

void ZKSettingsWindowController::windowDidResize(const platform::Notification& n) { rememberFrame(n); }
void ZKSettingsWindowController::windowDidMove(const platform::Notification& n) { rememberFrame(n); }

void ZKSettingsWindowController::windowDidBecomeMain(const platform::Notification&) {
  // Read again each time the window becomes main, so a stacking change made elsewhere shows up in
  // the check box.
  stackCheckButton_->setState(defaults().boolForKey(ZKBrowseStackingKey) ? 1 : 0);
}

void ZKSettingsWindowController::visibleUpdateAlertCheckButtonSelected(QObject*) {
  // Inverted as in buildGeneralPage: a checked box stores false, meaning the alert is not
  // suppressed.
  defaults().setBool(visibleUpdateAlertCheckButton_->state() != platform::ControlState::On,
                     ZKLastestVersionSuppressionKey);
}

// Shows a license window as a sheet and creates its controller on first use. `holder` is captured
// by reference for the end of the sheet, so it must be a member that outlives the sheet, not a
// local.
template <class Controller>
void ZKSettingsWindowController::beginLicenseSheet(std::shared_ptr<Controller>& holder, bool asSheetForm) {
  if (!holder) holder = std::make_shared<Controller>();
  // This branch is compiled only for controllers that have setSheet, so the template also accepts
  // those without it.
  if constexpr (requires(Controller& c) { c.setSheet(true); }) {
    if (asSheetForm) holder->setSheet(true);
  }
  // The holder is released when the sheet ends, however it ends.
  window_->beginSheet(holder->window(), [&holder](qint64) { holder.reset(); });
}

void ZKSettingsWindowController::endUserLicenseButtonSelected(QObject*) { beginLicenseSheet(EULAWindowController_, false); }
void ZKSettingsWindowController::copyrightsButtonSelected(QObject*) { beginLicenseSheet(copyrightsWindowController_, true); }
void ZKSettingsWindowController::ijgButtonSelected(QObject*) { beginLicenseSheet(ijgWindowController_, false); }

// ---- shops list ---------------------------------------------------------------------------------

void ZKSettingsWindowController::updateAlwaysUseSelectedShopEnabled() {
  // Without a selected shop there is nothing to always use, so the check box is disabled; its
  // stored value is left alone.
  alwaysUseSelectedShopButton_->setEnabled(shopsOrganizer().selectedShopIdentifier() != ZKNotSet);
}

void ZKSettingsWindowController::updateShowShopSitesButton() {
  ZKShopsOrganizer& shops = shopsOrganizer();
  // The button has a use only while tessarinVisibility() is false and at least one shop is known.
  showShopSitesButton_->setEnabled(!shops.tessarinVisibility() && shops.numberOfShops() > 0);
}

void ZKSettingsWindowController::shopsOrganizerDidUpdateShopInfos(const platform::Notification&) {
  // The number of shops may have changed, and with it the row count and the section row, so the
  // whole list is reloaded and not just its radio buttons.
  shopsTableView_->reloadData();
  updateAlwaysUseSelectedShopEnabled();
  updateShowShopSitesButton();
}

void ZKSettingsWindowController::shopsOrganizerDidUpdateSelectedShopIdentifier(const platform::Notification&) {
  updateAlwaysUseSelectedShopEnabled();
}

void ZKSettingsWindowController::shopsWindowControllerDidSelectAlwaysUseShopButton(const platform::Notification&) {
  // Takes the state from the defaults, not from the notification, so both places that offer this
  // choice show the same stored value.
  alwaysUseSelectedShopButton_->setState(defaults().boolForKey(ZKAlwaysUseSelectedShopKey) ? 1 : 0);
}

void ZKSettingsWindowController::alwaysUseSelectedShopButtonSelected(QObject*) {
  defaults().setBool(alwaysUseSelectedShopButton_->state() == platform::ControlState::On, ZKAlwaysUseSelectedShopKey);
}

void ZKSettingsWindowController::shopButtonInCellSelected(ZKSettingsShopTableCellView* cell) {
  if (!cell || cell->dealerID() == ZKNotSet) return;
  // The organizer must be updated first, because updateShopRadioButtons reads the selection back
  // from it to switch the old button off and the new one on.
  shopsOrganizer().setSelectedShopIdentifier(cell->dealerID());
  updateShopRadioButtons();
}

void ZKSettingsWindowController::showOtherShops(ZKSettingsShopSectionTableCellView* cell) {
  // `cell` is null when the call comes from the button or the passcode sheet; the reload below
  // then brings the section row up to date.
  if (cell) cell->setExpanded(true);
  // Read before the flag is set. If the list was already expanded, the page has its extra 60
  // points and must not be moved a second time, hence the early return after the reload.
  const bool wasCollapsed = !shopsOrganizer().shouldExpandOtherShops();
  if (wasCollapsed) shopsOrganizer().setShouldExpandOtherShops(true);
  updateShowShopSitesButton();
  shopsTableView_->reloadData();
  if (!wasCollapsed) return;
  updateSubviewInGeneralTab();
  updateWindowRect(true);
}

void ZKSettingsWindowController::hideOtherShops(ZKSettingsShopSectionTableCellView* cell) {
  if (cell) cell->setExpanded(false);
  // The page is moved back on every call, without a check like the one in showOtherShops, so this
  // relies on being called while the list is expanded, as selectionDidChange does.
  shopsOrganizer().setShouldExpandOtherShops(false);
  updateShowShopSitesButton();
  shopsTableView_->reloadData();
  updateSubviewInGeneralTab();
  updateWindowRect(true);
}

void ZKSettingsWindowController::updateSubviewInGeneralTab() {
  // The direction comes from the organizer's flag, so the flag must be changed first and this
  // called once per change; a second call would move everything another 60 points.
  const double shift = shopsOrganizer().shouldExpandOtherShops() ? -60 : 60;
  // Set once the list is reached. Subviews come in the order they were added, so the notice above
  // the list keeps its place and all later controls move.
  bool after = false;
  for (platform::View* view : tabView_->viewOfItem(0)->subviews()) {
    Rect frame = view->frame();
    if (view == shopsScrollView_) {
      // The list keeps its top edge.
      frame.origin.y += shift;
      // Expanding has shift -60, so the origin drops by 60 and the height grows by 60, which
      // leaves their sum unchanged.
      frame.size.height -= shift;
      after = true;
    } else if (after) {
      frame.origin.y += shift;
    } else {
      continue;
    }
    view->setFrame(frame);
  }
}

void ZKSettingsWindowController::showShopSitesButtonSelected(QObject*) {
  ZKShopsOrganizer& shops = shopsOrganizer();
  if (shops.tessarinVisibility()) return;
  // Once the organizer allows these shops, the list opens directly and no passcode is asked for
  // again.
  if (shops.allowsContainTessarinShop()) {
    showOtherShops(nullptr);
    return;
  }
  if (!shopsPasscodeWindowController_) shopsPasscodeWindowController_ = std::make_shared<ZKShopsPasscodeWindowController>();
  window_->beginSheet(shopsPasscodeWindowController_->window(), [this](qint64 response) {
    // Any other response ends the sheet without a message and changes nothing.
    if (response == 1 && shopsPasscodeWindowController_) {
      const QString code = shopSitesAccessCode();
      // An unset code unlocks nothing.
      if (!code.isEmpty() && shopsPasscodeWindowController_->passcode() == code) {
        // Permission is stored before the list is expanded, so the reload in showOtherShops
        // already works with the new setting.
        shopsOrganizer().setAllowsContainTessarinShop(true);
        showOtherShops(nullptr);
      } else {
        ZKAlert::alertWithMessage(C::text("Error message for authorization error"), window_, QString(), QString(),
                                  QString(), C::text("OK"), nullptr, false, QString(), false, {});
      }
    }
    // Released last, since the passcode is read from the controller above; the next request then
    // starts with a new one.
    setShopsPasscodeWindowController(nullptr);
  });
}
