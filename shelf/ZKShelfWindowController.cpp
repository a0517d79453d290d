/*
 * Builds the shelf window and its toolbar, and turns toolbar presses into changes of the shelf,
 * the user defaults, popovers or the web shop. The constructor makes the shelf view controller
 * first, because the toolbar items, built on request in itemForItemIdentifier(), read their
 * starting state from it and from the defaults. Controls name their action by string, and the
 * constructor ties those strings to methods. A handler typically changes the state, finds its
 * control again through itemView(), which may answer null, and updates it. Delayed work holds weak
 * references, and the destructor cuts the remaining ties.
 */
#include "shelf/ZKShelfWindowController.h"

#include <algorithm>
#include <cmath>

#include "app/ZKSettingsWindowController.h"
#include "downloads/ZKNDownloadManager.h"
#include "foundation/ZKButton.h"
#include "foundation/ZKPopupButton.h"
#include "foundation/ZKSegmentedControl.h"
#include "foundation/ZKSlider.h"
#include "library/ZKNBookManager.h"
#include "library/neighbours/ZKNTrunkManager.h"
#include "platform/core/Bundle.h"
#include "platform/core/RunLoop.h"
#include "platform/core/UserDefaults.h"
#include "platform/graphics/Screen.h"
#include "platform/graphics/Text.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Popover.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "platform/ui/Workspace.h"
#include "shelf/ZKShelfShops.h"
#include "shelf/ZKShelfText.h"
#include "shelf/ZKShelfView.h"

using platform::UserDefaults;

namespace {

QString text(const QString& key) { return platform::Bundle::mainBundle().localizedStringForKey(key, QStringLiteral("")); }

// Toolbar item identifiers. The default list, the item factory and the itemView() lookups compare
// these same strings, so an item is built and later found under one name.
const QString kFolders = QStringLiteral("Folders"), kCollectionType = QStringLiteral("CollectionType"),
              kStack = QStringLiteral("Stack"), kSort = QStringLiteral("Sort"), kScale = QStringLiteral("Scale"),
              kDownloads = QStringLiteral("Downloads"), kCloudVisibility = QStringLiteral("CloudVisibility"),
              kSite = QStringLiteral("Site"), kSearch = QStringLiteral("Search"), kSettings = QStringLiteral("Settings"),
              kExpose = QStringLiteral("Expose"), kUtilities = QStringLiteral("Utilities");
// Keys of the user defaults that hold the toolbar's choices. They are read again when an item is
// built, so renaming one loses the stored choice.
const QString kSortType = QStringLiteral("sortType"), kSortAscending = QStringLiteral("sortAscending"),
              kBrowseStacking = QStringLiteral("browseStacking"), kCollectionTypeKey = QStringLiteral("collectionType"),
              kBrowseScale = QStringLiteral("browseScale");
// Names the pending delayed refresh; scheduling and cancelling must use the same key, or earlier
// requests would no longer be replaced.
const QString kStackRefreshKey = QStringLiteral("refreshBrowsingFolder");
const QString kScaleEndKey = QStringLiteral("scaleSliderValueChangedDidEnd");
// The position in this array is the sort type: 0 book name, 1 writer name, 2 buy date. The number
// is stored in the defaults, so reordering the titles would change what a stored value means.
const char* const kSortTitles[] = {"Sort Book Name", "Sort Writer Name", "Sort Buy Date"};

// An empty `selectedImage` leaves the button without a second picture, as the site, settings and
// window overview buttons have it.
std::unique_ptr<ZKButton> toolbarButton(const QString& image, const QString& selectedImage) {
  auto button = std::make_unique<ZKButton>(platform::Rect{0, 0, 37, 24});
  button->setFrameType(1);
  button->setImage(zkShelfImage(image));
  if (!selectedImage.isEmpty()) button->setSelectedImage(zkShelfImage(selectedImage));
  return button;
}

// Reads back the number a menu entry was given as its represented object. Gives -1 when the sender
// is null, is no menu item or carries nothing that converts to an integer; -1 lies outside the
// valid sort types 0 to 2.
qint64 representedInteger(QObject* sender) {
  auto* item = qobject_cast<platform::MenuItem*>(sender);
  if (!item) return -1;
  bool ok = false;
  const qint64 value = item->representedObject().toLongLong(&ok);
  return ok ? value : -1;
}

}  // namespace

// Half of the spare room goes on each side, rounded down to a whole number before the screen's
// origin is added. On a 1920 x 1080 screen at (0, 0) this gives (160, 90). The size is not reduced
// for a smaller screen: a width of 1440 gives x = -80.
platform::Rect ZKShelfWindowController::defaultFrame() {
  if (!platform::Screen::hasMainScreen()) return {-kDefaultWidth * 0.5, -kDefaultHeight * 0.5, kDefaultWidth, kDefaultHeight};
  const platform::Rect screen = platform::Screen::mainScreenFrame();
  const float x = std::floor(float((screen.width() - kDefaultWidth) * 0.5f)) + float(screen.origin.x);
  const float y = std::floor(float((screen.height() - kDefaultHeight) * 0.5f)) + float(screen.origin.y);
  return {double(x), double(y), kDefaultWidth, kDefaultHeight};
}

ZKShelfWindowController::ZKShelfWindowController() {
  // Each string must equal, trailing colon included, the Selector text that
  // itemForItemIdentifier() puts on the control and on its menu entry.
  registerAction("foldersButtonSelected:", &ZKShelfWindowController::foldersButtonSelected);
  registerAction("collectionTypeSegmentedControlChanged:", &ZKShelfWindowController::collectionTypeSegmentedControlChanged);
  registerAction("stackButtonSelected:", &ZKShelfWindowController::stackButtonSelected);
  registerAction("sortPopupMenuItemSelected:", &ZKShelfWindowController::sortPopupMenuItemSelected);
  registerAction("ascendingButtonSelected:", &ZKShelfWindowController::ascendingButtonSelected);
  registerAction("scaleSliderValueChanged:", &ZKShelfWindowController::scaleSliderValueChanged);
  registerAction("downloadsButtonSelected:", &ZKShelfWindowController::downloadsButtonSelected);
  registerAction("cloudVisibilityButtonSelected:", &ZKShelfWindowController::cloudVisibilityButtonSelected);
  registerAction("siteButtonSelected:", &ZKShelfWindowController::siteButtonSelected);
  registerAction("settingsButtonSelected:", &ZKShelfWindowController::settingsButtonSelected);
  registerAction("exposeButtonSelected:", &ZKShelfWindowController::exposeButtonSelected);
  registerAction("utilitiesButtonSelected:", &ZKShelfWindowController::utilitiesButtonSelected);
  registerMenuActions();

  const platform::Rect frame = defaultFrame();
  // Has to exist before the toolbar gets its delegate: the item factory dereferences it for the
  // sidebar, view style and scale states and makes it the search field's delegate.
  shelfViewController_ = std::make_shared<ZKShelfViewController>();
  shelfViewController_->setDelegate(this);
  auto window = std::make_unique<platform::Window>(
      frame, platform::WindowStyleMask::Titled | platform::WindowStyleMask::Closable |
                 platform::WindowStyleMask::Miniaturizable | platform::WindowStyleMask::Resizable);
  window->setContentViewController(shelfViewController_);
  window->setTitleVisibility(platform::WindowTitleVisibility::Hidden);
  window->setShowsMenuBar(true);
  setWindow(std::move(window));
  // The bar goes in before the frame is set, so that the frame keeps its size.
  auto toolbar = std::make_shared<platform::Toolbar>(QStringLiteral("shelfWindowToolbar"));
  toolbar->setSizeMode(platform::ToolbarSizeMode::Small);
  toolbar->setDisplayMode(platform::ToolbarDisplayMode::IconOnly);
  this->window()->setToolbar(toolbar);
  toolbar->setDelegate(this);
  this->window()->setFrame(frame, true);
  this->window()->setFrameAutosaveName(QStringLiteral("shelfWindowRect"));
  this->window()->setMinSize({600, 480});
  this->window()->setTitle(text(QStringLiteral("Shelf")));


  prepareSortMenu();
  auto& center = platform::NotificationCenter::defaultCenter();
  // Both observers call back through a plain `this`, so they are kept as members and removed in
  // the destructor.
  downloadsObserver_ =
      center.addObserverForName(ZKNDownloadManagerNumberOfDownloadBooksChangedNotification, nullptr,
                                [this](const platform::Notification& n) { numberOfDownloadBooksChanged(n); });
  stackBrowseObserver_ = center.addObserverForName(
      ZKSettingsWindowControllerDidChangeStackBrowseNotification, nullptr,
      [this](const platform::Notification& n) { settingsWindowControllerDidChangeStackBrowse(n); });
}

ZKShelfWindowController::~ZKShelfWindowController() {
  // Comes first, so that timer and queue callbacks holding a weakRef() find no controller while
  // the members are being taken down.
  clearWeakReferences();
  downloadsObserver_.remove();
  stackBrowseObserver_.remove();
  // Drops a stack refresh that is still waiting out its delay.
  platform::RunLoop::cancelPreviousPerformRequests(this);
  if (reloadTimer_) reloadTimer_->invalidate();
  // The shelf view controller is shared and may outlive this object, so its pointer back is
  // cleared; the search field and the toolbar get the same treatment.
  if (shelfViewController_) shelfViewController_->setDelegate(nullptr);
  if (searchField_) searchField_->setDelegate(nullptr);
  if (auto* toolbar = window()->toolbar().get()) toolbar->setDelegate(nullptr);
}

// Looks through the toolbar's present items rather than keeping pointers to the controls, since
// the items own their views. Callers must expect null: the window may not be loaded, the item may
// be absent, or its view may be of another type.
template <class T>
T* ZKShelfWindowController::itemView(const QString& identifier) const {
  // The window accessors are not const; the cast serves reading here, and nothing is changed
  // through it.
  auto* self = const_cast<ZKShelfWindowController*>(this);
  if (!self->isWindowLoaded() || !self->window()->toolbar()) return nullptr;
  for (const auto& item : self->window()->toolbar()->items()) {
    // The first item with the identifier decides: if its view is not a T the answer is null and
    // the search does not go on.
    if (item->itemIdentifier() == identifier) return dynamic_cast<T*>(item->view());
  }
  return nullptr;
}

ZKButton* ZKShelfWindowController::foldersButton() const { return itemView<ZKButton>(kFolders); }
ZKSegmentedControl* ZKShelfWindowController::collectionTypeSegmentedControl() const {
  return itemView<ZKSegmentedControl>(kCollectionType);
}
ZKButton* ZKShelfWindowController::stackButton() const { return itemView<ZKButton>(kStack); }
ZKPopupButton* ZKShelfWindowController::sortButton() const { return itemView<ZKPopupButton>(kSort); }
ZKSlider* ZKShelfWindowController::scaleSlider() const { return itemView<ZKSlider>(kScale); }
ZKButton* ZKShelfWindowController::downloadsButton() const { return itemView<ZKButton>(kDownloads); }
ZKButton* ZKShelfWindowController::cloudVisibilityButton() const { return itemView<ZKButton>(kCloudVisibility); }

// The tip is put together from the localized base text on each call, so a new status replaces the
// former one instead of being added to it. A status goes on a second line; an empty one leaves the
// base text alone.
void ZKShelfWindowController::setTrunkroomStatus(const QString& status) {
  if (!isWindowLoaded() || !window()->toolbar()) return;
  for (const auto& item : window()->toolbar()->items()) {
    if (item->itemIdentifier() != kCloudVisibility) continue;
    const QString base = text(QStringLiteral("Tooltip Cloud Invisible"));
    const QString tip = status.isEmpty() ? base : base + QLatin1Char('\n') + status;
    item->setToolTip(tip);
    if (item->view()) item->view()->setToolTip(tip);
  }
}
ZKButton* ZKShelfWindowController::exposeButton() const { return itemView<ZKButton>(kExpose); }
ZKButton* ZKShelfWindowController::utilitiesButton() const { return itemView<ZKButton>(kUtilities); }

// ---- toolbar ----

QStringList ZKShelfWindowController::toolbarDefaultItemIdentifiers(platform::Toolbar*) {
  // The order here is the order in the bar. The flexible space sets the first four items apart
  // from the scale slider and those after it.
  return {kFolders, kCollectionType, kStack, kSort, platform::ToolbarFlexibleSpaceItemIdentifier, kScale,
          kDownloads, kCloudVisibility, kSite, kSearch, kSettings, kExpose, kUtilities};
}

// Allowed and default sets are the same, so an identifier added to the default list is allowed as
// well.
QStringList ZKShelfWindowController::toolbarAllowedItemIdentifiers(platform::Toolbar* toolbar) {
  return toolbarDefaultItemIdentifiers(toolbar);
}

// Makes a new item on each call and fills it by identifier: plain buttons from a table, the other
// controls in branches of their own. An identifier that matches none of them comes back as a bare
// item without a view.
std::shared_ptr<platform::ToolbarItem> ZKShelfWindowController::itemForItemIdentifier(platform::Toolbar*,
                                                                                      const QString& identifier, bool) {
  auto item = std::make_shared<platform::ToolbarItem>(identifier);
  // Gives the item a menu entry that sends the same action as its control, so a handler may get a
  // MenuItem as sender. It captures the local `item` by reference and must not be kept beyond this
  // call.
  auto menuForm = [this, &item](const char* title, const char* action) {
    auto entry = std::make_shared<platform::MenuItem>(text(QString::fromUtf8(title)), platform::Selector(action));
    entry->setTarget(this);
    item->setMenuFormRepresentation(entry);
  };
  auto& defaults = UserDefaults::standardUserDefaults();
  struct ButtonItem {
    QString identifier, image, selectedImage;
    const char* action;
    const char* tooltip;
    const char* menuTitle;
  };
  // One row for each plain button. A new button needs a row here, its identifier in the default
  // list and its action registered in the constructor.
  const ButtonItem buttons[] = {
      {kFolders, "Sidebar", "Sidebar_Selected", "foldersButtonSelected:", "Tooltip Folders", "Folders"},
      {kStack, "Stack", "Stack_Selected", "stackButtonSelected:", "Tooltip Stack", "Stack"},
      {kDownloads, "Download", "Download_Selected", "downloadsButtonSelected:", "Tooltip Downloads", "Downloads"},
      {kCloudVisibility, "Cloud_Invisible", "Cloud_Visible", "cloudVisibilityButtonSelected:",
       "Tooltip Cloud Invisible", "Cloud Invisible"},
      {kSite, "Cart", "", "siteButtonSelected:", "Tooltip Site", "Site"},
      {kSettings, "Settings", "", "settingsButtonSelected:", "Tooltip Settings", "Settings"},
      {kExpose, "Expose", "", "exposeButtonSelected:", "Tooltip Expose", "Show windows"},
      {kUtilities, "Inspector", "Inspector_Selected", "utilitiesButtonSelected:", "Toolbar Sidebar", "Sidebar"},
  };
  for (const ButtonItem& b : buttons) {
    if (identifier != b.identifier) continue;
    auto button = toolbarButton(b.image, b.selectedImage);
    button->setTarget(this);
    button->setAction(platform::Selector(b.action));
    // Buttons that show a lasting state start with the current one; the rest start unselected. For
    // the cloud button the sense is turned round: the manager stores "invisible", while selected
    // means the cloud books are shown.
    if (identifier == kFolders) button->setSelected(shelfViewController_->foldersVisible());
    else if (identifier == kStack) button->setSelected(defaults.boolForKey(kBrowseStacking));
    else if (identifier == kCloudVisibility) button->setSelected(!ZKNBookManager::isCloudBooksInvisible());
    else if (identifier == kUtilities) button->setSelected(shelfViewController_->utilitiesVisible());
    item->setToolTip(text(QString::fromUtf8(b.tooltip)));
    // The item takes ownership here, so all the set-up of the button has to come before this line.
    item->setView(std::move(button));
    menuForm(b.menuTitle, b.action);
    return item;
  }
  if (identifier == kCollectionType) {
    auto control = std::make_unique<ZKSegmentedControl>(platform::Rect{0, 0, 96, 24});
    // The segments stand in the order of the browse types: 0 thumbnails, 1 list, 2 spines. The
    // change handler passes the selected index straight on as the type.
    control->addItemWithImage(zkShelfImage("Thumbnail"), zkShelfImage("Thumbnail_Selected"), 0);
    control->addItemWithImage(zkShelfImage("List"), zkShelfImage("List_Selected"), 1);
    control->addItemWithImage(zkShelfImage("Spine"), zkShelfImage("Spine_Selected"), 2);
    control->setTarget(this);
    control->setAction(platform::Selector("collectionTypeSegmentedControlChanged:"));
    control->setSelectedIndex(shelfViewController_->browseType());
    item->setToolTip(text(QStringLiteral("Tooltip View Style")));
    item->setVisibilityPriority(platform::ToolbarItemVisibilityPriority::High);
    item->setView(std::move(control));
  } else if (identifier == kSort) {
    auto popup = std::make_unique<ZKPopupButton>(platform::Rect{0, 0, 96, 24});
    popup->setFrameType(1);
    auto menu = std::make_shared<platform::Menu>();
    for (qint64 i = 0; i < 3; ++i) {
      auto entry = menu->addItem(text(QString::fromUtf8(kSortTitles[i])), platform::Selector("sortPopupMenuItemSelected:"));
      entry->setTarget(this);
      // The sort type travels with the entry, and sortPopupMenuItemSelected() gets it back through
      // representedInteger().
      entry->setRepresentedObject(i);
    }
    const qint64 sortType = defaults.integerForKey(kSortType);
    // Entries were added in type order, so the stored type serves as the menu index. The range
    // check keeps a stray stored value from indexing the menu; the title is then empty.
    popup->setTitle(sortType >= 0 && sortType <= 2 ? menu->itemAtIndex(sortType)->title() : QString());
    popup->setMenu(menu);
    // Wide enough for the longest of the titles in this platform's font,
    // beside the arrow button.
    platform::TextAttributes attributes;
    attributes.font = popup->font();
    double titleWidth = 0;
    for (const auto& entry : menu->itemArray())
      titleWidth = std::max(titleWidth, platform::sizeWithAttributes(entry->title(), attributes).width);
    // The 32 is the width of the button at the right, the 8 is extra room. A longest title of 80
    // gives 80 + 8 + 32 = 120; one of 40.3 gives 41 + 40 = 81, and the minimum of 96 holds.
    popup->setFrame(platform::Rect{0, 0, std::max(96.0, std::ceil(titleWidth) + 8 + 32), 24});
    auto ascending = std::make_unique<ZKButton>(platform::Rect{0, 0, 32, 32});
    ascending->setFrameType(0);
    ascending->setImage(zkShelfImage("Ascending"));
    ascending->setSelectedImage(zkShelfImage("Descending"));
    // A missing key counts as ascending. Asking for the key first tells "never chosen" from a
    // stored false; ascendingButtonSelected() must use the same rule, or the first press would go
    // the wrong way.
    const bool up = defaults.containsObjectForKey(kSortAscending) ? defaults.boolForKey(kSortAscending) : true;
    ascending->setSelected(up);
    ascending->setTarget(this);
    ascending->setAction(platform::Selector("ascendingButtonSelected:"));
    popup->setRightButton(std::move(ascending));
    item->setToolTip(text(QStringLiteral("Tooltip Sort")));
    item->setVisibilityPriority(platform::ToolbarItemVisibilityPriority::High);
    item->setView(std::move(popup));
  } else if (identifier == kScale) {
    auto slider = std::make_unique<ZKSlider>(platform::Rect{0, 0, 100, 21});
    slider->setMinValue(0.75);
    // Written as a float because the slider handler narrows the value to float. The far right then
    // comes back exactly as this maximum, whereas float(1.2) lies slightly above the double 1.2.
    slider->setMaxValue(double(1.2f));
    slider->setDoubleValue(shelfViewController_->browseScale());
    slider->setTarget(this);
    slider->setAction(platform::Selector("scaleSliderValueChanged:"));
    item->setToolTip(text(QStringLiteral("Tooltip Scale")));
    item->setView(std::move(slider));
  } else if (identifier == kSearch) {
    // Ownership passes from searchFieldHolder_ to the toolbar item below, while searchField_
    // merely watches. When the field is destroyed with its item, the QPointer turns null and the
    // next request makes a new field.
    if (!searchField_) {
      searchFieldHolder_ = std::make_unique<platform::SearchField>(platform::Rect{0, 0, 200, 24});
      searchField_ = searchFieldHolder_.get();
      searchField_->setPlaceholderString(text(QStringLiteral("Search")));
      searchField_->setDelegate(shelfViewController_.get());
    }
    // A search that is already running keeps its text when the item is built.
    if (auto manager = ZKNBookManager::sharedManager(); manager && manager->searchingFolder())
      searchField_->setStringValue(manager->searchingText());
    item->setToolTip(text(QStringLiteral("Tooltip Search")));
    item->setVisibilityPriority(platform::ToolbarItemVisibilityPriority::High);
    // The field is made once and lives in the first item that asked for it.
    if (searchFieldHolder_) item->setView(std::move(searchFieldHolder_));
  }
  return item;
}

// The button takes its state from the shelf after the toggle, not from the sender, so the menu
// entry of the item updates it too.
void ZKShelfWindowController::foldersButtonSelected(QObject*) {
  shelfViewController_->toggleFolders();
  if (ZKButton* b = foldersButton()) b->setSelected(shelfViewController_->foldersVisible());
}

// A type outside 0 to 2 leaves the shelf as it is. What is stored is the type the shelf reports
// afterwards, so a rejected -1 writes the current type again and not the -1.
void ZKShelfWindowController::setBrowseType(qint64 type) {
  if (type >= 0 && type <= 2) shelfViewController_->setBrowseType(type);
  UserDefaults::standardUserDefaults().setInteger(shelfViewController_->browseType(), kCollectionTypeKey);
}

void ZKShelfWindowController::collectionTypeSegmentedControlChanged(QObject* sender) {
  auto* control = qobject_cast<ZKSegmentedControl*>(sender);
  setBrowseType(control ? control->selectedIndex() : -1);
}

// Gathers quick presses into one refresh, 0.2 seconds after the last. Presses at 0 and 0.1 seconds
// lead to a single refresh at about 0.3. The weak pointer lets the shelf go away in the meantime.
void ZKShelfWindowController::scheduleStackRefresh() {
  platform::RunLoop::cancelPreviousPerformRequests(this, kStackRefreshKey, {});
  std::weak_ptr<ZKShelfViewController> shelf = shelfViewController_;
  platform::RunLoop::performAfterDelay(this, kStackRefreshKey, {}, double(0.2f), [shelf] {
    if (auto s = shelf.lock()) s->refreshBrowsingFolder();
  });
}

void ZKShelfWindowController::stackButtonSelected(QObject* sender) {
  auto& defaults = UserDefaults::standardUserDefaults();
  // The stored value is what gets flipped, not the button's look. Two presses in quick succession
  // therefore restore the old setting and still cause just one refresh.
  const bool stacking = !defaults.boolForKey(kBrowseStacking);
  defaults.setBool(stacking, kBrowseStacking);
  if (auto* button = qobject_cast<ZKButton*>(sender)) button->setSelected(stacking);
  scheduleStackRefresh();
}

void ZKShelfWindowController::sortPopupMenuItemSelected(QObject* sender) {
  const qint64 type = representedInteger(sender);
  auto* item = qobject_cast<platform::MenuItem*>(sender);
  if (ZKPopupButton* popup = sortButton(); popup && item) popup->setTitle(item->title());
  // Stored before the refresh, because refreshSortOrder() is not told the new type.
  UserDefaults::standardUserDefaults().setInteger(type, kSortType);
  shelfViewController_->refreshSortOrder();
}

void ZKShelfWindowController::ascendingButtonSelected(QObject*) {
  auto& defaults = UserDefaults::standardUserDefaults();
  const bool ascending = defaults.containsObjectForKey(kSortAscending) ? defaults.boolForKey(kSortAscending) : true;
  // The direction button is no toolbar item of its own and is reached through the sort popup that
  // holds it.
  if (ZKPopupButton* popup = sortButton(); popup && popup->rightButton()) popup->rightButton()->setSelected(!ascending);
  defaults.setBool(!ascending, kSortAscending);
  shelfViewController_->refreshSortOrder();
}

// Restarts a half-second timer on each slider change, so the shelf is rescaled once the slider
// rests. Changes at 0, 0.3 and 0.6 seconds lead to one update at about 1.1.
void ZKShelfWindowController::scaleSliderValueChanged(QObject*) {
  if (reloadTimer_) reloadTimer_->invalidate();
  reloadTimer_ = platform::Timer::scheduledTimer(0.5, false, [weak = weakRef()](platform::Timer&) {
    if (auto* controller = dynamic_cast<ZKShelfWindowController*>(weak.get())) controller->scaleSliderValueChangedWithTimer();
  });
}

// Takes the value from the slider at the time the timer fires, so it sees the last position.
// Without a slider in the toolbar nothing is stored or shown.
void ZKShelfWindowController::scaleSliderValueChangedWithTimer() {
  if (reloadTimer_) reloadTimer_->invalidate();
  // Dropping the timer makes hasReloadTimer() false again, even if the slider turns out to be
  // gone.
  reloadTimer_.reset();
  ZKSlider* slider = scaleSlider();
  if (!slider) return;
  const float value = float(slider->doubleValue());
  UserDefaults::standardUserDefaults().setFloat(value, kBrowseScale);
  shelfViewController_->setBrowseScale(double(value));
  // The read-out is built on the first update and reused while it stays open; later updates change
  // just its text.
  if (!scalePopover_) {
    scalePopover_ = std::make_unique<platform::Popover>();
    scalePopover_->setBehavior(platform::PopoverBehavior::Transient);
    auto content = std::make_shared<platform::ViewController>();
    auto label = std::make_unique<platform::TextField>(platform::Rect{0, 0, 44, 24});
    label->setBordered(false);
    label->setBezeled(false);
    label->setDrawsBackground(false);
    label->setEditable(false);
    label->setSelectable(false);
    label->setFont(platform::Font::boldSystemFont(13));
    label->setTextColor(platform::Color::white());
    label->setAlignment(platform::TextAlignment::Center);
    // The plain pointer is taken before the label moves into the content view controller. It is
    // good only as long as the popover lives, which is why scaleSliderValueChangedDidEnd() clears
    // both together.
    scalePopoverTextLabel_ = label.get();
    const platform::Size size = label->frame().size;
    content->setView(std::move(label));
    scalePopover_->setContentViewController(content);
    scalePopover_->setContentSize(size);
    scalePopover_->showRelativeToRect(slider->bounds(), slider, platform::RectEdge::MinY);
  }
  // Shows the scale the shelf reports, which need not be the value sent. The conversion cuts off
  // the fraction: 0.75 reads 75%, 0.875 reads 87%.
  scalePopoverTextLabel_->setStringValue(
      QStringLiteral("%1%").arg(qint64(shelfViewController_->browseScale() * 100)));
  // Earlier closes stay scheduled: the read-out closes a second after the
  // first update of a burst.
  platform::RunLoop::mainQueueAfter(1.0, [weak = weakRef()] {
    if (auto* controller = dynamic_cast<ZKShelfWindowController*>(weak.get())) controller->scaleSliderValueChangedDidEnd();
  });
}

// Runs once for each update of the read-out. The call that finds the popover closes it; a call
// that finds none returns at once.
void ZKShelfWindowController::scaleSliderValueChangedDidEnd() {
  if (!scalePopover_) return;
  scalePopover_->close();
  scalePopover_.reset();
  scalePopoverTextLabel_ = nullptr;
}

// Falls back to the content view when the toolbar item is hidden or itemView() found no control,
// so the popover has something to point at in either case.
void ZKShelfWindowController::showPopover(platform::Popover& popover, platform::View* anchor, const QString& identifier) {
  platform::Window* w = window();
  if (anchor && w->toolbar() && w->toolbar()->isVisibleItemForIdentifier(identifier)) {
    popover.showRelativeToRect(anchor->bounds(), anchor, platform::RectEdge::MinY);
    return;
  }
  platform::View* content = w->contentView();
  const platform::Rect b = content->bounds();
  // A 1 x 1 spot near the corner: for a content view of 1600 x 900 at (0, 0) it lies at (1588,
  // 899).
  popover.showRelativeToRect({b.origin.x + b.width() - 12, b.origin.y + b.height() - 1, 1, 1}, content,
                             platform::RectEdge::MinY);
}

// Also called with a null sender when the number of downloads changes, so the sender must stay
// unused. The popover is built on the first call and kept until it closes.
void ZKShelfWindowController::downloadsButtonSelected(QObject*) {
  if (!downloadsPopover_) {
    downloadsPopover_ = std::make_unique<platform::Popover>();
    downloadsPopover_->setBehavior(platform::PopoverBehavior::Transient);
    auto list = std::make_shared<ZKDownloadsViewController>();
    list->setDelegate(this);
    list->view()->setFrame({0, 0, 320, 480});
    downloadsPopover_->setContentViewController(list);
    downloadsPopover_->setContentSize({320, 480});
    // The callback hands this pointer on to popoverDidClose(), which compares it with the current
    // popover and does not dereference it.
    platform::Popover* popover = downloadsPopover_.get();
    downloadsPopover_->setDidClose([weak = weakRef(), popover] {
      if (auto* controller = dynamic_cast<ZKShelfWindowController*>(weak.get())) controller->popoverDidClose(popover);
    });
  }
  showPopover(*downloadsPopover_, downloadsButton(), kDownloads);
}

// Acts on the current downloads popover alone; null or another popover is ignored. release()
// empties the member at once, so a press right after the close builds a new popover while the old
// one awaits its deletion.
void ZKShelfWindowController::popoverDidClose(platform::Popover* popover) {
  if (popover && popover == downloadsPopover_.get()) {
    // Dropped on the next turn: the popover is still telling of its close.
    platform::RunLoop::mainQueueAsync([old = std::shared_ptr<platform::Popover>(downloadsPopover_.release())] {});
  }
}

void ZKShelfWindowController::downloadsViewControllerDidFinishAllDownloads(ZKDownloadsViewController*) {
  // Just closes: the did-close callback then clears the member, so it is not reset here.
  if (downloadsPopover_) downloadsPopover_->close();
}

void ZKShelfWindowController::exposeButtonSelected(QObject*) {
  if (!exposePopover_) {
    exposePopover_ = std::make_unique<platform::Popover>();
    exposePopover_->setBehavior(platform::PopoverBehavior::Transient);
  }
  // A new overview controller on each press, even when the popover is reused, so the content is
  // made afresh each time.
  auto overview = std::make_shared<ZKExposeViewController>();
  overview->setDelegate(this);
  exposePopover_->setContentViewController(overview);
  exposePopover_->setContentSize({800, 600});
  showPopover(*exposePopover_, exposeButton(), kExpose);
}

// Without a window controller nothing happens and the overview stays open.
void ZKShelfWindowController::didSelectWindowController(ZKExposeViewController*,
                                                       platform::WindowController* windowController) {
  if (!windowController) return;
  windowController->showWindow();
  if (!exposePopover_) return;
  exposePopover_->close();
  // The call comes from the overview controller that the popover holds as its content. Deleting
  // the popover here could destroy the caller in the middle of its own method, so that waits for
  // the next turn.
  platform::RunLoop::mainQueueAsync([old = std::shared_ptr<platform::Popover>(exposePopover_.release())] {});
}

void ZKShelfWindowController::cloudVisibilityButtonSelected(QObject*) {
  // The new value of the "invisible" flag. The button gets its opposite, since selected means
  // visible.
  const bool invisible = !ZKNBookManager::isCloudBooksInvisible();
  ZKNBookManager::setCloudBooksInvisible(invisible);
  if (ZKButton* b = cloudVisibilityButton()) b->setSelected(!invisible);
  shelfViewController_->refreshCloudBooksInvisible();
}

// The development setting wins over the secondary one. The secondary address has a key of its own
// but sits in the development table as well. Without an installed shop list the dealer counts as
// none.
QUrl ZKShelfWindowController::shopURL() {
  auto trunk = ZKNTrunkManager::sharedManager();
  QString key = QStringLiteral("shop URL"), table = QStringLiteral("Trunkroom");
  if (trunk && trunk->useDevelopmentURL()) table = QStringLiteral("TrunkroomDevelopment");
  else if (trunk && trunk->useSecondaryURL()) key = QStringLiteral("shop URL2"), table = QStringLiteral("TrunkroomDevelopment");
  const auto& shops = ZKShelfShops::installed();
  const qint64 dealerID = shops ? shops->selectedShopIdentifier() : kNoShopIdentifier;
  const QString address = platform::Bundle::mainBundle().localizedStringForKey(key, QStringLiteral(""), table);
  // The lookup answers the key itself when the table has no such text.
  return shopURLWithAddress(address == key ? QString() : address, dealerID);
}

// With dealer 2000 the address gets "?dealerid=2000" at its end; with 1000 or no dealer it stays
// as it is. The question mark is added unconditionally, so the address must not bring a query of
// its own.
QUrl ZKShelfWindowController::shopURLWithAddress(const QString& address, qint64 dealerID) {
  if (address.isEmpty()) return {};
  QString text = address;
  // 1000 is the house shop, which takes no dealer query.
  if (dealerID != 1000 && dealerID != kNoShopIdentifier) text += QStringLiteral("?dealerid=%1").arg(dealerID);
  // Strict mode refuses a malformed address instead of repairing it. Other schemes than http and
  // https are turned into a null URL, which openShop() does not open.
  const QUrl url(text, QUrl::StrictMode);
  return url.isValid() && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http")) ? url : QUrl();
}

void ZKShelfWindowController::openShop() {
  const QUrl url = shopURL();
  if (url.isValid()) platform::Workspace::openURL(url);
}

void ZKShelfWindowController::siteButtonSelected(QObject*) {
  const auto shops = ZKShelfShops::installed();
  // The chooser is passed over when there is nothing to choose: no shop list, a fixed selection,
  // or fewer than two shops.
  if (!shops || shops->alwaysUseSelectedShop() || shops->numberOfShops() < 2) {
    openShop();
    return;
  }
  // Held as a member so that the chooser stays alive after this method returns, while its sheet is
  // up.
  shopsWindowController_ = shops->makeShopsWindowController();
  if (!shopsWindowController_ || !window()) return;
  window()->beginSheet(shopsWindowController_->window(), [this](qint64 response) {
    // Response 1 opens the shop. openShop() asks for the selected shop anew, so the chooser must
    // have recorded the choice before the sheet ends.
    if (response == 1) openShop();
  });
}

void ZKShelfWindowController::settingsButtonSelected(QObject* sender) {
  // Handled by the application's responder, not here; the original sender is passed along.
  platform::sendAction(platform::Selector("preferencesMenuSelected:"), platform::applicationResponderForActions(), sender);
}

void ZKShelfWindowController::utilitiesButtonSelected(QObject*) {
  shelfViewController_->toggleUtilities();
  if (ZKButton* b = utilitiesButton()) b->setSelected(shelfViewController_->utilitiesVisible());
}

void ZKShelfWindowController::shelfViewControllerWillChangeFolder(ZKShelfViewController*) {
  // The field is null until its toolbar item has been built, and again once the field is
  // destroyed.
  if (searchField_) searchField_->setStringValue(QString());
}

void ZKShelfWindowController::numberOfDownloadBooksChanged(const platform::Notification&) {
  // Every change in the number of downloads brings up the downloads popover, as a press on the
  // button does.
  downloadsButtonSelected(nullptr);
}

void ZKShelfWindowController::settingsWindowControllerDidChangeStackBrowse(const platform::Notification&) {
  // The setting is read and not flipped, as stackButtonSelected() would do: the notification tells
  // of a change already made. The refresh runs at once, without the 0.2-second delay.
  if (ZKButton* b = stackButton()) b->setSelected(UserDefaults::standardUserDefaults().boolForKey(kBrowseStacking));
  shelfViewController_->refreshBrowsingFolder();
}
