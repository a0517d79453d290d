/*
 * Connects the folders, browse and utilities panes with the shared book and trunk managers.
 * loadView creates the pane controllers and hands their views to the shelf view; startBrowsing
 * prepares the trunk room and the folder list. The browse and refresh methods then start work in
 * the book manager, whose callbacks update the panes. Callbacks that use this controller hold a
 * weak reference to alive_ and return once it has expired. Sort order and stacking are read from
 * the user defaults each time they are needed.
 */
#include "shelf/ZKShelfViewController.h"

#include "shelf/ZKShelfContentView.h"
#include "imagereader/ZKDocumentController.h"
#include "library/ZKNBook.h"
#include "library/ZKNBookFolder.h"
#include "library/ZKNBookManager.h"
#include "library/ZKNBookStack.h"
#include "library/ZKNBookUserFolder.h"
#include "library/neighbours/ZKNTrunkManager.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Window.h"
#include "shelf/ZKShelfView.h"

using platform::LayoutConstraint;
using platform::UserDefaults;

ZKShelfViewController::ZKShelfViewController() {
  // The developer menu's commands go on to the browse area with their sender.
  for (const char* command : {"selectFirstZknpreBook:", "selectLastZknpreBook:", "selectFirstZknxBook:",
                              "selectLastZknxBook:"}) {
    const platform::Selector selector(command);
    registerAction(selector, [this, selector](QObject* sender) {
      // Asking for the view loads it if needed, and loadView creates browseViewController_, which
      // the next line uses without a test.
      view();
      browseViewController_->performAction(selector, sender);
    });
  }
}

// Observers go first, so no notification handler runs while the panes are being detached. The pane
// controllers are shared and may outlive this object, so their pointers back to it are cleared.
ZKShelfViewController::~ZKShelfViewController() {
  clearWeakReferences();
  observers_.clear();
  if (browseViewController_) browseViewController_->setDelegate(nullptr);
  if (foldersViewController_) foldersViewController_->setDelegate(nullptr);
  if (utilitiesViewController_) utilitiesViewController_->setDelegate(nullptr);
}

std::shared_ptr<ZKNBookManager> ZKShelfViewController::bookManager() { return ZKNBookManager::sharedManager(); }
std::shared_ptr<ZKNTrunkManager> ZKShelfViewController::trunkManager() { return ZKNTrunkManager::sharedManager(); }
// Null when the application's shared document controller is of another class.
ZKDocumentController* ZKShelfViewController::documentController() {
  return dynamic_cast<ZKDocumentController*>(&platform::DocumentController::sharedDocumentController());
}

bool ZKShelfViewController::foldersVisible() const { return ZKShelfView::foldersVisible(); }
bool ZKShelfViewController::utilitiesVisible() const { return ZKShelfView::utilitiesVisible(); }

// Packs type and direction into one number: types 0 to 3 give 0 to 7, even for ascending and odd
// for descending. Type 2 descending is 2 * 2 + 1 = 5. With nothing stored the result is 0, type 0
// ascending; a type outside the range gives -1.
qint64 ZKShelfViewController::bookSortOrder() {
  auto& defaults = UserDefaults::standardUserDefaults();
  const qint64 t = defaults.integerForKey(QStringLiteral("sortType"));
  const QString ascendingKey = QStringLiteral("sortAscending");
  const bool ascending = defaults.containsObjectForKey(ascendingKey) ? defaults.boolForKey(ascendingKey) : true;
  if (t < 0 || t > 3) return -1;
  return t * 2 + (ascending ? 0 : 1);
}

bool ZKShelfViewController::bookStacking() {
  return UserDefaults::standardUserDefaults().boolForKey(QStringLiteral("browseStacking"));
}

// Tells only that login parameters exist, not that a trunk room is connected; clouding() covers
// the connection.
bool ZKShelfViewController::useCloud() const {
  auto trunk = trunkManager();
  return trunk && trunk->hasLoginParameters();
}

// True only while a trunk room is connected and has this controller among its observers.
bool ZKShelfViewController::clouding() const {
  auto room = ZKNConnectedTrunkroom();
  return room && room->containsTrunkroomObserver(this);
}

// Until loadView has run, the browse getters return 0, false and 1, and the setters drop their
// value.
qint64 ZKShelfViewController::browseType() const { return browseViewController_ ? browseViewController_->type() : 0; }
void ZKShelfViewController::setBrowseType(qint64 type) {
  if (browseViewController_) browseViewController_->setType(type);
}
bool ZKShelfViewController::browseStack() const {
  return browseViewController_ && browseViewController_->stackVisibility();
}
void ZKShelfViewController::setBrowseStack(bool visible) {
  if (browseViewController_) browseViewController_->setStackVisibility(visible);
}
double ZKShelfViewController::browseScale() const { return browseViewController_ ? browseViewController_->scale() : 1; }
void ZKShelfViewController::setBrowseScale(double scale) {
  if (browseViewController_) browseViewController_->setScale(scale);
}

// The null sender accepts the notification from any poster. The returned observer is kept in
// observers_ until the destructor clears it.
void ZKShelfViewController::observe(const QString& name, std::function<void(const platform::Notification&)> handler) {
  observers_.push_back(platform::NotificationCenter::defaultCenter().addObserverForName(name, nullptr, std::move(handler)));
}

void ZKShelfViewController::loadView() {
  auto root = std::make_unique<ZKShelfContentView>(this);
  root->setTranslatesAutoresizingMaskIntoConstraints(false);
  root->setWantsLayer(true);
  root->layer()->setBackgroundColor(platform::Color::calibratedWhite(1.0, 1.0));
  root->setViewController(this);

  // Each delegate is set before the pane's view is asked for below, so a pane can already reach
  // this controller while its view loads.
  browseViewController_ = std::make_shared<ZKBrowseViewController>();
  browseViewController_->setDelegate(this);
  utilitiesViewController_ = std::make_shared<ZKUtilitiesViewController>();
  utilitiesViewController_->setDelegate(this);
  foldersViewController_ = std::make_shared<ZKFoldersViewController>();
  foldersViewController_->setDelegate(this);

  auto shelf = std::make_unique<ZKShelfView>();
  shelf->setTranslatesAutoresizingMaskIntoConstraints(false);
  // Taken before the move; it stays valid because the root view then owns the shelf view.
  shelfView_ = shelf.get();
  // The shelf view owns the panes from here on and places them by constraints.
  for (platform::ViewController* pane :
       std::initializer_list<platform::ViewController*>{foldersViewController_.get(), browseViewController_.get(),
                                                         utilitiesViewController_.get()})
    pane->view()->setTranslatesAutoresizingMaskIntoConstraints(false);
  // The released pointer is owned by nobody until the setter adds the view, which adopts it.
  shelf->setFoldersView(foldersViewController_->takeView().release());
  shelf->setBrowseView(browseViewController_->takeView().release());
  shelf->setUtilitiesView(utilitiesViewController_->takeView().release());
  root->addSubview(std::move(shelf));
  setView(std::move(root));
  foldersViewController_->updateViewConstraints();
  // Observing starts last, when the panes and the view are in place.
  observeNotifications();
}

void ZKShelfViewController::viewWillAppear() {
  ViewController::viewWillAppear();
  // The panes appear with the shelf.
  if (foldersViewController_) foldersViewController_->viewWillAppear();
}

void ZKShelfViewController::updateViewConstraints() {
  platform::View* root = view();
  platform::View* super = root->superview();
  // The minimum size is tied to the superview's edges, so it can be added only once there is one.
  // The test for an empty list keeps repeated calls from adding it again.
  if (super && minimumSizeConstraints_.empty()) {
    const QVariantMap metrics{{QStringLiteral("width"), 600}, {QStringLiteral("height"), 480}};
    const platform::ViewsDictionary views{{QStringLiteral("view"), root}};
    minimumSizeConstraints_ =
        LayoutConstraint::constraintsWithVisualFormat(QStringLiteral("H:|[view(>=width)]|"), 0, metrics, views);
    auto vertical =
        LayoutConstraint::constraintsWithVisualFormat(QStringLiteral("V:|[view(>=height)]|"), 0, metrics, views);
    minimumSizeConstraints_.insert(minimumSizeConstraints_.end(), vertical.begin(), vertical.end());
    super->addConstraints(minimumSizeConstraints_);
  }
  ViewController::updateViewConstraints();
  // The list is overwritten below, so the old constraints must be removed first; afterwards
  // nothing would refer to them.
  root->removeConstraints(contentConstraints_);
  const platform::ViewsDictionary views{{QStringLiteral("shelfView"), shelfView_}};
  contentConstraints_ = LayoutConstraint::constraintsWithVisualFormat(QStringLiteral("H:|[shelfView]|"), 0, {}, views);
  auto vertical = LayoutConstraint::constraintsWithVisualFormat(QStringLiteral("V:|[shelfView]|"), 0, {}, views);
  contentConstraints_.insert(contentConstraints_.end(), vertical.begin(), vertical.end());
  root->addConstraints(contentConstraints_);
}

void ZKShelfViewController::toggleFolders() {
  if (shelfView_) shelfView_->toggleFolders();
  foldersViewController_->updateViewConstraints();
}

void ZKShelfViewController::toggleUtilities() {
  if (shelfView_) shelfView_->toggleUtilities();
  // Tested after the toggle: the pane is filled when it has just been shown, and hiding it loads
  // nothing.
  if (utilitiesVisible() && utilitiesViewController_) {
    utilitiesViewController_->updateContents();
    utilitiesViewController_->reloadContents();
  }
}

void ZKShelfViewController::startBrowsing() {
  // Without login parameters there is no trunk room to prepare, so the folder list is loaded
  // directly.
  if (!useCloud()) {
    foldersDeselectAndReloadItems();
    return;
  }
  startingBrowse_ = true;
  startedBrowse_ = true;
  preparedBrowse_ = false;
  // The folder list is reloaded whether the preparation fails or the synchronization ends.
  prepareTrunkroom([this] { foldersDeselectAndReloadItems(); }, [this] { foldersDeselectAndReloadItems(); });
}

// Runs a chain in which each step starts from the callback of the one before: prepare the trunk
// room, synchronize the integration, then synchronize the folders. Only an error in the first step
// calls failed; errors in the later two are ignored and synchronized still runs. When a manager is
// absent the chain stops and neither callback is called.
void ZKShelfViewController::prepareTrunkroom(std::function<void()> failed, std::function<void()> synchronized) {
  auto trunk = trunkManager();
  if (!trunk) return;
  std::weak_ptr<bool> alive = alive_;
  trunk->prepareBrowsing(this, [this, alive, failed, synchronized](bool, const QString&, const platform::Error& error) {
    if (alive.expired()) return;
    if (error) {
      failed();
      preparedBrowse_ = false;
      return;
    }
    auto manager = bookManager();
    if (!manager) return;
    manager->cloudUpdateTrunkFolderNumbers();
    manager->synchronizeIntegration([this, alive, synchronized](const QString&, const platform::Error&) {
      if (alive.expired()) return;
      // Asked for again, so the closure does not keep the manager alive between steps.
      auto manager = bookManager();
      if (!manager) return;
      manager->cloudUpdateTrunkFolderNumbers();
      manager->cloudSyncFolders([this, alive, synchronized](bool, const platform::Error&) {
        if (alive.expired()) return;
        synchronized();
        startingBrowse_ = false;
      });
    });
    // Set once the synchronization has been started; its end shows in startingBrowse_ turning
    // false.
    preparedBrowse_ = true;
  });
}

void ZKShelfViewController::hideOpenedStack() {
  if (browseViewController_ && browseViewController_->stackVisibility()) browseViewController_->hideStackAnimated(false);
}

// Starts browsing from a clean state: the open stack, the search and any cloud browsing in
// progress are ended before the new folder is requested. browseSequence alone does not reset the
// stack or the search.
void ZKShelfViewController::browseFolder(const std::shared_ptr<ZKNBookFolder>& folder) {
  auto manager = bookManager();
  if (!manager) return;
  // Read before the manager's state is reset below.
  const auto previous = manager->browsingFolder();
  manager->browseStack(nullptr, 0);
  manager->endSearching();
  manager->cloudEndBrowsingFolder(false);
  // Folders are compared by identity. Browsing the same folder again leaves a visible stack open,
  // and so does a first browse with no previous folder.
  if (previous && previous != folder && browseViewController_->stackVisibility()) {
    browseViewController_->hideStackAnimated(false);
    browseViewController_->cancelScrollRectToVisible();
  }
  browseSequence(folder);
}

// Clears selection and utilities pane, shows the loading indicator and asks the manager for the
// folder. The first two callbacks switch the browse pane between local and not local; the last one
// ends the loading.
void ZKShelfViewController::browseSequence(const std::shared_ptr<ZKNBookFolder>& folder) {
  auto manager = bookManager();
  if (!manager || !browseViewController_) return;
  ZKBrowseViewController* browse = browseViewController_.get();
  browse->reloadContents(true);
  browse->deselectAllContents();
  browse->cancelReloadContents();
  // The selection has just been cleared, so the utilities pane must not go on showing a tile.
  utilitiesViewController_->setObject(std::shared_ptr<ZKNShelfTile>());
  // Off and then on, so the indicator passes through both states even if an earlier browse left it
  // on.
  browse->setLoadingVisibility(false);
  browse->setLoadingVisibility(true);
  std::weak_ptr<bool> alive = alive_;
  manager->cloudBrowseFolder(
      folder, bookSortOrder(), bookStacking(), useCloud(), clouding(),
      [this, alive] { if (!alive.expired()) browseViewController_->setBrowsingLocalFolder(true); },
      [this, alive] { if (!alive.expired()) browseViewController_->setBrowsingLocalFolder(false); },
      [this, alive](const QString&, const platform::Error& error) {
        if (alive.expired()) return;
        browseViewController_->setLoadingVisibility(false);
        // After an error the contents at hand are only laid out again, and the folder list is not
        // synchronized.
        if (error) {
          browseViewController_->layoutContents();
          return;
        }
        syncFoldersAndReload(true);
      });
}

// Reloads the folder list only if the synchronization reports a change and no error, so an
// unchanged outline is left alone.
void ZKShelfViewController::syncFoldersAndReload(bool scrollBack) {
  auto manager = bookManager();
  if (!manager) return;
  // Remembered now, because the reload in the callback can move the outline; scrollBack then
  // restores this position.
  const platform::Rect visible = foldersViewController_->outlineVisibleRect();
  std::weak_ptr<bool> alive = alive_;
  manager->cloudSyncFolders([this, alive, visible, scrollBack](bool changed, const platform::Error& error) {
    if (alive.expired() || !changed || error) return;
    foldersReloadItems();
    if (scrollBack) foldersViewController_->scrollRectToVisible(visible);
  });
}

// The stack argument is not used: the manager is asked for its current browsing folder again, and
// only the stack's contents and loading indicator are refreshed. The indicator is switched off
// after an error too.
void ZKShelfViewController::browseStack(const std::shared_ptr<ZKNBookStack>&) {
  auto manager = bookManager();
  if (!manager) return;
  manager->cloudEndBrowsingFolder(false);
  browseViewController_->reloadStackContents();
  browseViewController_->setLoadingStackVisibility(true);
  std::weak_ptr<bool> alive = alive_;
  manager->cloudBrowseFolder(manager->browsingFolder(), bookSortOrder(), bookStacking(), useCloud(), clouding(), {}, {},
                             [this, alive](const QString&, const platform::Error&) {
                               if (alive.expired()) return;
                               browseViewController_->setLoadingStackVisibility(false);
                               // The result is ignored, so the folder list on screen is not
                               // reloaded from here.
                               if (auto manager = bookManager()) manager->cloudSyncFolders([](bool, const platform::Error&) {});
                             });
}

// Picks what to load again in a fixed order: a search first, then an open stack, then the folder.
// With no search and no browsing folder it does nothing.
void ZKShelfViewController::refreshBrowsingFolder() {
  auto manager = bookManager();
  if (!manager) return;
  // The local pointer keeps the search folder while browseFolder ends the search.
  if (auto search = manager->searchingFolder()) {
    browseFolder(search);
    return;
  }
  if (!manager->browsingFolder()) return;
  if (auto stack = manager->browsingStack()) {
    browseStack(stack);
    // With stacking turned off, a stack must not stay open over the ungrouped books.
    if (!bookStacking()) hideOpenedStack();
    return;
  }
  browseFolder(manager->browsingFolder());
}

void ZKShelfViewController::refreshSortOrder() {
  auto manager = bookManager();
  if (!manager) return;
  // Sorts what is already loaded when the manager allows it; otherwise the contents are requested
  // again in the new order.
  if (manager->canCloudSortBrowseFolder(useCloud(), clouding())) {
    manager->cloudSortBrowseFoler(bookSortOrder(), bookStacking(), useCloud(), clouding());
    browseViewController_->reloadContents();
  } else {
    refreshBrowsingFolder();
  }
}

void ZKShelfViewController::refreshCloudBooksInvisible() {
  auto manager = bookManager();
  if (!manager) return;
  // A search with a text is run again with that text and nothing else is refreshed.
  if (manager->searchingFolder() && !manager->searchingText().isEmpty()) {
    manager->updateSearchingWithText(manager->searchingText());
    return;
  }
  if (manager->browsingStack()) browseViewController_->reloadStackContents();
  if (auto folder = manager->browsingFolder()) {
    // Calls browseSequence and not browseFolder, so the stack being browsed is kept; cloud
    // browsing in progress still has to end first.
    manager->cloudEndBrowsingFolder(false);
    browseSequence(folder);
  }
  foldersReloadItems();
}

void ZKShelfViewController::reloadBrowsingFolder() { browseViewController_->reloadContents(); }
void ZKShelfViewController::deselectAllContents() { browseViewController_->deselectAllContents(); }
void ZKShelfViewController::willChangeFolder() {
  // The delegate is optional; without one the change goes unannounced.
  if (delegate_) delegate_->shelfViewControllerWillChangeFolder(this);
}

platform::Point ZKShelfViewController::selectedFolderPoint() const {
  return foldersViewController_ ? foldersViewController_->selectedFolderPoint() : platform::Point{};
}

void ZKShelfViewController::foldersReloadItems() {
  if (foldersViewController_) foldersViewController_->reloadItems();
}

// Deselects before the reload, so the items are rebuilt without a selection; foldersReloadItems
// leaves that step out.
void ZKShelfViewController::foldersDeselectAndReloadItems() {
  if (!foldersViewController_) return;
  foldersViewController_->deselectAllItems();
  foldersViewController_->reloadItems();
}

void ZKShelfViewController::foldersReloadItemWithFolder(const std::shared_ptr<ZKNBookFolder>& folder) {
  // A null folder is ignored and does not cause a full reload.
  if (foldersViewController_ && folder) foldersViewController_->reloadItemWithFolder(folder);
}
