/*
 * Ties the shelf's three pane controllers to the shared book and trunk managers. Pane and search
 * events arrive through delegate overrides, application events through the registered observers,
 * and both end in a browse, a refresh or a change to another pane. Flags record the state of a
 * browse, and handlers consult them to avoid starting work twice. Replies from the managers can
 * come after the controller is gone, so callbacks carry a weak reference to a lifetime token held
 * here.
 */
#pragma once

#include <QPointer>
#include <memory>

#include "platform/core/NotificationCenter.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "shelf/ZKBrowseViewController.h"
#include "shelf/ZKShelfView.h"
#include "sidebar/ZKFoldersViewController.h"
#include "sidebar/ZKUtilitiesViewController.h"

class ZKDocumentController;
class ZKNBookFolder;
class ZKNBookManager;
class ZKNTrunkManager;
class ZKShelfViewController;

class ZKShelfViewControllerDelegate {
 public:
  virtual ~ZKShelfViewControllerDelegate() = default;
  // Has an empty body instead of being pure virtual, so a delegate that does not care about folder
  // changes need not override it.
  virtual void shelfViewControllerWillChangeFolder(ZKShelfViewController*) {}
};

// The shelf window's content: the three panes, the browse operations of the
// shelf (start, show a folder, refresh after a change of stacking, sort
// order or trunk-room visibility) and the answers to the panes, the search
// field and the system's notifications. The panes never talk to each other;
// they report here, and this controller tells the others and the library
// what to do.
class ZKShelfViewController : public platform::ViewController,
                              public ZKFoldersViewControllerDelegate,
                              public ZKBrowseViewControllerDelegate,
                              public ZKUtilitiesViewControllerDelegate,
                              public platform::TextFieldDelegate {
 public:
  ZKShelfViewController();
  ~ZKShelfViewController() override;

  ZKShelfViewControllerDelegate* delegate() const { return delegate_; }
  // Stores a bare pointer without taking ownership. The delegate must outlive this controller or
  // be reset to null first.
  void setDelegate(ZKShelfViewControllerDelegate* delegate) { delegate_ = delegate; }
  ZKShelfView* shelfView() const { return shelfView_; }
  // Hands out a borrowed pointer, as do the two getters below; ownership stays with the shared
  // pointers in this controller, so callers must not delete it.
  ZKBrowseViewController* browseViewController() const { return browseViewController_.get(); }
  ZKUtilitiesViewController* utilitiesViewController() const { return utilitiesViewController_.get(); }
  ZKFoldersViewController* foldersViewController() const { return foldersViewController_.get(); }
  platform::Point selectedFolderPoint() const;

  bool foldersVisible() const;
  bool utilitiesVisible() const;
  // While this is true, windowDidBecomeKey leaves the folders and the grid alone, so a window
  // coming to the front does not interfere with a start in progress.
  bool isStartingBrowse() const { return startingBrowse_; }
  bool startedBrowse() const { return startedBrowse_; }
  // Read by didChangeFolder to decide whether choosing a folder must also prepare the trunk room.
  bool preparedBrowse() const { return preparedBrowse_; }
  static std::shared_ptr<ZKNBookManager> bookManager();
  static std::shared_ptr<ZKNTrunkManager> trunkManager();
  // May be null; the handlers that open books test the result first.
  static ZKDocumentController* documentController();
  // t * 2 + 1 when descending for the sort keys 0 to 3 of "sortType"; -1 for others.
  static qint64 bookSortOrder();
  static bool bookStacking();
  bool useCloud() const;
  bool clouding() const;

  qint64 browseType() const;
  void setBrowseType(qint64 type);
  bool browseStack() const;
  void setBrowseStack(bool visible);
  double browseScale() const;
  void setBrowseScale(double scale);

  void loadView() override;
  void updateViewConstraints() override;
  void viewWillAppear() override;

  void toggleFolders();
  void toggleUtilities();
  void startBrowsing();
  void browseFolder(const std::shared_ptr<ZKNBookFolder>& folder);
  // Shares its name with the bool getter above, and the argument list alone tells them apart:
  // without an argument the call only reads a setting.
  void browseStack(const std::shared_ptr<ZKNBookStack>& ignored);
  void refreshBrowsingFolder();
  void refreshSortOrder();
  void refreshCloudBooksInvisible();
  void reloadBrowsingFolder();
  void deselectAllContents();
  void willChangeFolder();

  // ZKFoldersViewControllerDelegate.
  void didChangeFolder(ZKFoldersViewController*, const std::shared_ptr<ZKNBookFolder>& folder) override;
  // Always returns a filled optional, so the folders pane gets a definite yes or no from this
  // delegate and not "no answer".
  std::optional<bool> isUsingCloudInFoldersViewController(ZKFoldersViewController*) override { return useCloud(); }
  std::optional<bool> isCloudingInFoldersViewController(ZKFoldersViewController*) override { return clouding(); }
  void didAcceptDropCollectionItemsAtIndexPaths(ZKFoldersViewController*, const std::vector<ZKCollectionDraggedItem>& items,
                                                const std::shared_ptr<ZKNBookFolder>& folder) override;
  void foldersViewControllerDidRequestNextFirstResponder(ZKFoldersViewController*) override;
  void foldersViewControllerDidRequestOpenRecentBook(ZKFoldersViewController*) override;

  // ZKBrowseViewControllerDelegate.
  void browseViewControllerDidChangeSelectedBooks(ZKBrowseViewController*) override;
  std::optional<bool> isUsingCloudInBrowseViewController(ZKBrowseViewController*) override { return useCloud(); }
  std::optional<bool> isCloudingInBrowseViewController(ZKBrowseViewController*) override { return clouding(); }
  // An unsupported sort key arrives as the value -1 inside a filled optional, not as an empty one,
  // so the receiver has to test the number itself. Sort key 2 in descending order, for example,
  // gives 2 * 2 + 1 = 5.
  std::optional<qint64> bookSortOrderInBrowseViewController(ZKBrowseViewController*) override {
    return bookSortOrder();
  }
  std::optional<bool> utilitiesVisibleInBrowseViewController(ZKBrowseViewController*) override {
    return utilitiesVisible();
  }
  void browseViewControllerDidSelectBookInformationMenuItem(ZKBrowseViewController*) override;
  void browseViewControllerDidRequestNextFirstResponder(ZKBrowseViewController*) override;
  void didMoveBooksToFolder(ZKBrowseViewController*, const std::shared_ptr<ZKNBookFolder>& folder) override;

  // ZKUtilitiesViewControllerDelegate.
  void utilitiesViewControllerDidRequestNextFirstResponder(ZKBookInformationPane*) override;

  // The search field.
  void controlTextDidBeginEditing(platform::TextField* field) override;
  void controlTextDidChange(platform::TextField* field) override;
  void controlTextDidEndEditing(platform::TextField* field) override;

  // Notification handlers.
  void settingsWindowControllerWillClearLoginParameters();
  void settingsWindowControllerDidClearLoginParameters();
  void settingsWindowControllerDidEndLoginParameters();
  void settingsWindowControllerWillRemoveDevice();
  void windowDidBecomeKey(const platform::Notification& notification);
  void browseViewControllerDidUploadLocalBooks();
  void fileDownloaderFinished(const platform::Notification& notification);
  void actionBookDownloaded();
  void zkdlBookDownloaded();

 private:
  // The browse of a folder after the panes were cleared.
  void browseSequence(const std::shared_ptr<ZKNBookFolder>& folder);
  // Called before the grid is reloaded or a new browse starts, so that an opened stack is not left
  // over contents that have been replaced.
  void hideOpenedStack();
  // The trunk manager's preparation, the integration and the folder list;
  // `failed` when the preparation fails, `synchronized` when the list is in.
  void prepareTrunkroom(std::function<void()> failed, std::function<void()> synchronized);
  // After a move into a folder: its row, the grid and the folder list.
  void reloadAfterMove(const std::shared_ptr<ZKNBookFolder>& folder);
  void syncFoldersAndReload(bool scrollBack);
  void foldersReloadItems();
  void foldersDeselectAndReloadItems();
  void foldersReloadItemWithFolder(const std::shared_ptr<ZKNBookFolder>& folder);
  void observeNotifications();
  // The handlers passed in capture a bare this, so no registration may stay active after the
  // controller is destroyed.
  void observe(const QString& name, std::function<void(const platform::Notification&)> handler);

  bool startingBrowse_ = false, startedBrowse_ = false, preparedBrowse_ = false;
  ZKShelfViewControllerDelegate* delegate_ = nullptr;
  // The reaction handlers call through this and the next two pointers without a null check, so all
  // three must be set before a pane or a notification can report.
  std::shared_ptr<ZKBrowseViewController> browseViewController_;
  std::shared_ptr<ZKUtilitiesViewController> utilitiesViewController_;
  std::shared_ptr<ZKFoldersViewController> foldersViewController_;
  // A QPointer turns null by itself when the view is destroyed, so it cannot dangle, but it does
  // not keep the view alive either.
  QPointer<ZKShelfView> shelfView_;
  platform::LayoutConstraintList contentConstraints_, minimumSizeConstraints_;
  std::vector<platform::NotificationObserver> observers_;
  // Callbacks hold this as a weak_ptr and return once it has expired; only its lifetime matters,
  // not the bool. A callback must never capture the shared_ptr itself, since that would keep the
  // token alive and defeat the test. Being declared last, it is the first member destroyed, so the
  // token expires before the panes are released.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
