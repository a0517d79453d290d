// How the shelf answers its panes, the search field and the notifications
// of the rest of the application.

#include "app/ZKApplicationDelegate.h"
#include "app/ZKSettingsWindowController.h"
#include "downloads/ZKNDownloadManager.h"
#include "downloads/ZKNZknxFileDownloader.h"
#include "imagereader/ZKDocumentController.h"
#include "library/ZKNBook.h"
#include "library/ZKNBookFolder.h"
#include "library/ZKNBookManager.h"
#include "library/ZKNBookStack.h"
#include "library/ZKNBookUserFolder.h"
#include "library/neighbours/ZKNTrunkManager.h"
#include "foundation/ZKNTrunkErrorAlert.h"
#include "platform/ui/Window.h"
#include "shelf/ZKShelfView.h"
#include "shelf/ZKShelfViewController.h"

// Turns events from the panes, the search field and application notifications into calls on the
// shared book manager, then brings the grid, the folders and the information pane into line.
// Notifications are bound here to handlers, while panes and the search field call their delegate
// methods directly. Handlers fetch the managers afresh and give up quietly when the one they need
// is null. Moves, folder syncs and count updates answer later, and their callbacks check the
// lifetime token before touching the controller.
void ZKShelfViewController::observeNotifications() {
  observe(ZKSettingsWindowControllerWillClearLoginParametersNotification,
          [this](const platform::Notification&) { settingsWindowControllerWillClearLoginParameters(); });
  observe(ZKSettingsWindowControllerDidClearLoginParametersNotification,
          [this](const platform::Notification&) { settingsWindowControllerDidClearLoginParameters(); });
  observe(ZKSettingsWindowControllerDidEndLoginParametersNotification,
          [this](const platform::Notification&) { settingsWindowControllerDidEndLoginParameters(); });
  observe(ZKSettingsWindowControllerWillRemoveDeviceNotification,
          [this](const platform::Notification&) { settingsWindowControllerWillRemoveDevice(); });
  // Completes the pair begun by settingsWindowControllerWillRemoveDevice: that handler stops
  // downloads, browsing and sync, and this one starts browsing anew.
  observe(ZKSettingsWindowControllerDidRemoveDeviceNotification,
          [this](const platform::Notification&) { startBrowsing(); });
  // The notification is passed on because the handler must compare its sender with the shelf's own
  // window.
  observe(platform::WindowDidBecomeKeyNotification,
          [this](const platform::Notification& n) { windowDidBecomeKey(n); });
  observe(ZKBrowseViewControllerDidUploadLocalBooksNotification,
          [this](const platform::Notification&) { browseViewControllerDidUploadLocalBooks(); });
  observe(ZKNZknxFileDownloaderFinishedNotification,
          [this](const platform::Notification& n) { fileDownloaderFinished(n); });
  observe(ZKNDownloadManagerActionDownloadBookNotification,
          [this](const platform::Notification&) { actionBookDownloaded(); });
  observe(ZKNDownloadManagerZkdlDownloadBookNotification,
          [this](const platform::Notification&) { zkdlBookDownloaded(); });
  observe(ZKApplicationDelegateDidShouldTrunkBookNotification,
          [this](const platform::Notification&) { refreshBrowsingFolder(); });
}

// Browses the chosen folder at once, so the user need not wait for the trunk room. If the cloud is
// in use and no browse was prepared yet, the trunk room is then prepared and the folder browsed a
// second time once the folder list is in.
void ZKShelfViewController::didChangeFolder(ZKFoldersViewController*, const std::shared_ptr<ZKNBookFolder>& folder) {
  auto manager = bookManager();
  // Compares identity, not content: selecting the folder already being browsed does not restart
  // the browse.
  if (!manager || folder == manager->browsingFolder()) return;
  // The outline loses its selection while a search is shown; that chooses nothing.
  if (!folder && manager->searchingFolder()) return;
  willChangeFolder();
  // Sampled before browseFolder, so a change of the flag during that call cannot affect the
  // decision below.
  const bool prepared = preparedBrowse_;
  browseFolder(folder);
  if (prepared || !useCloud()) return;
  // The failure callback is empty, so after a failed preparation the first browse simply stands.
  // The folder is captured by value, which keeps it alive until the list arrives.
  prepareTrunkroom([] {}, [this, folder] {
    foldersReloadItems();
    browseFolder(folder);
  });
}

void ZKShelfViewController::didAcceptDropCollectionItemsAtIndexPaths(ZKFoldersViewController*,
                                                                     const std::vector<ZKCollectionDraggedItem>& items,
                                                                     const std::shared_ptr<ZKNBookFolder>& folder) {
  auto manager = bookManager();
  // Dropping books on the folder they are being browsed in is no move and ends here.
  if (!manager || items.empty() || !folder || folder == manager->browsingFolder()) return;
  // The grid may have changed since the drag began: a position that now
  // shows another book is looked up by the dragged ID, and a book that is
  // gone is left out.
  const auto current = manager->searchingFolder() ? manager->searchingFolder() : manager->browsingFolder();
  std::vector<ZKNShelfTilePtr> books;
  for (const ZKCollectionDraggedItem& item : items) {
    ZKNShelfTilePtr object = browseViewController_->browsingObjectAtIndexPath(item.indexPath);
    // The index path is only a first guess and the ID decides. If book A was dragged from position
    // 3 and that position now shows B, A is looked up in the search folder, or in the browsed
    // folder when no search is on.
    if (!object || object->bookID() != item.bookID) object = current ? current->bookWithBookID(item.bookID) : nullptr;
    if (!object) continue;
    if (object->isBookItem()) books.push_back(object);
    else if (auto stack = std::dynamic_pointer_cast<ZKNBookStack>(object)) {
      // A stack is moved as its individual books: dropping one book and a stack of three sends
      // four entries to the manager.
      for (const auto& book : stack->books()) books.push_back(book);
    }
  }
  // Reached when the dragged books have all vanished meanwhile; no move is requested then.
  if (books.empty()) return;
  std::weak_ptr<bool> alive = alive_;
  manager->cloudMoveBooks(books, folder, useCloud(), clouding(),
                          [this, alive, folder](const ZKNBookManager::Books&, const QString&, const platform::Error& error) {
                            // Must come before any use of the controller, because the move can
                            // finish after the shelf was closed.
                            if (alive.expired()) return;
                            // After a failed move the user sees the alert and nothing is reloaded.
                            if (error) {
                              ZKNTrunkErrorShowAlert(error);
                              return;
                            }
                            reloadAfterMove(folder);
                          });
}

// Shared by a drop on the folders pane and a move made from the grid. The grid is reloaded right
// away, and the folder list is dealt with again only after the folders have been synced.
void ZKShelfViewController::reloadAfterMove(const std::shared_ptr<ZKNBookFolder>& folder) {
  foldersReloadItemWithFolder(folder);
  browseViewController_->reloadContents();
  auto manager = bookManager();
  if (!manager) return;
  std::weak_ptr<bool> alive = alive_;
  manager->cloudSyncFolders([this, alive](bool, const platform::Error& error) {
    // The token is tested first, since the call needs a live controller. A failed sync passes
    // without an alert; the move itself has already succeeded.
    if (!alive.expired() && !error) foldersReloadItems();
  });
}

void ZKShelfViewController::foldersViewControllerDidRequestNextFirstResponder(ZKFoldersViewController*) {
  browseViewController_->makeFirstResponderToCollectionView();
}

void ZKShelfViewController::foldersViewControllerDidRequestOpenRecentBook(ZKFoldersViewController*) {
  auto manager = bookManager();
  if (!manager) return;
  auto book = manager->recentBook();
  if (!book) return;
  if (auto* documents = documentController()) documents->openBooks({book});
}

// Passes the selection of whatever the grid shows to the information pane. The first source
// present wins, in the order search, opened stack, folder, so a folder's own selection is not used
// while a stack is open.
void ZKShelfViewController::browseViewControllerDidChangeSelectedBooks(ZKBrowseViewController*) {
  std::vector<ZKNShelfTilePtr> selected;
  if (auto manager = bookManager()) {
    if (auto search = manager->searchingFolder()) selected = search->selectedBooks();
    else if (auto stack = manager->browsingStack()) selected = stack->selectedBooks();
    else if (auto folder = manager->browsingFolder()) selected = folder->selectedBooks();
  }
  // Only the first selected tile is shown, even if five are selected; with no selection an empty
  // pointer is passed.
  utilitiesViewController_->setObject(selected.empty() ? ZKNShelfTilePtr() : selected.front());
}

void ZKShelfViewController::browseViewControllerDidSelectBookInformationMenuItem(ZKBrowseViewController*) {
  // A pane that is already visible follows the selection through setObject, so there is nothing to
  // do.
  if (utilitiesVisible()) return;
  shelfView_->showUtilities();
  utilitiesViewController_->updateContents();
  utilitiesViewController_->reloadContents();
}

// Passes keyboard focus on and skips hidden panes. With both side panes visible it travels from
// folders to grid to utilities and back to folders; with utilities hidden, the grid hands it
// straight to folders; with both hidden, it stays in the grid.
void ZKShelfViewController::browseViewControllerDidRequestNextFirstResponder(ZKBrowseViewController*) {
  if (utilitiesVisible()) utilitiesViewController_->makeFirstResponderToOutlineView();
  else if (foldersVisible()) foldersViewController_->makeFirstResponderToOutlineView();
}

void ZKShelfViewController::didMoveBooksToFolder(ZKBrowseViewController*, const std::shared_ptr<ZKNBookFolder>& folder) {
  reloadAfterMove(folder);
}

void ZKShelfViewController::utilitiesViewControllerDidRequestNextFirstResponder(ZKBookInformationPane*) {
  if (foldersVisible()) foldersViewController_->makeFirstResponderToOutlineView();
  else browseViewController_->makeFirstResponderToCollectionView();
}

// Switches from browsing to searching. The folder browse is ended before the search starts, and
// the grid is reloaded only after the search exists and the opened stack is hidden, so it does not
// redraw the old contents.
void ZKShelfViewController::controlTextDidBeginEditing(platform::TextField*) {
  auto manager = bookManager();
  if (!manager) return;
  manager->cloudEndBrowsingFolder(false);
  manager->startSearchingWithSortOrder(bookSortOrder(), bookStacking());
  hideOpenedStack();
  foldersReloadItems();
  browseViewController_->reloadContents();
  browseViewController_->deselectAllContents();
}

// Forwards the text as typed, even when it has become empty; an empty field ends the search only
// when editing ends.
void ZKShelfViewController::controlTextDidChange(platform::TextField* field) {
  auto manager = bookManager();
  if (manager && field) manager->updateSearchingWithText(field->stringValue());
}

void ZKShelfViewController::controlTextDidEndEditing(platform::TextField* field) {
  auto manager = bookManager();
  // Leaving the field with text in it keeps the search results on show. Only an empty field with a
  // search still running goes back to the folder.
  if (!manager || !field || !field->stringValue().isEmpty() || !manager->searchingFolder()) return;
  // The search has to end before the refresh, because other handlers prefer the search folder over
  // the browsed one for as long as it exists.
  manager->endSearching();
  foldersReloadItems();
  refreshBrowsingFolder();
}

void ZKShelfViewController::settingsWindowControllerWillClearLoginParameters() {
  hideOpenedStack();
  browseViewController_->reloadContents(true);
  browseViewController_->deselectAllContents();
  // An empty tile takes the book out of the information pane before the login parameters are
  // cleared.
  utilitiesViewController_->setObject(ZKNShelfTilePtr());
}

void ZKShelfViewController::settingsWindowControllerDidClearLoginParameters() {
  foldersDeselectAndReloadItems();
  foldersViewController_->reloadRecentBook();
}

// Starts browsing again under the new login parameters, after hiding any stack opened before them.
void ZKShelfViewController::settingsWindowControllerDidEndLoginParameters() {
  hideOpenedStack();
  foldersViewController_->reloadRecentBook();
  startBrowsing();
}

// Stops work that depends on the device before it is removed. Downloads and the trunk room come
// before the manager check, so they are handled even when there is no book manager.
void ZKShelfViewController::settingsWindowControllerWillRemoveDevice() {
  if (auto downloads = ZKNDownloadManager::sharedManager()) downloads->cancel();
  // The trunk room is given this controller's address, so it is unregistered while the room can
  // still be reached.
  if (auto room = ZKNConnectedTrunkroom()) room->removeTrunkroomObserver(this);
  auto manager = bookManager();
  if (!manager) return;
  manager->cloudEndBrowsingFolder(true);
  // Asked before cancelCloudSync, since afterwards an interrupted full sync could no longer be
  // recognised. The flag is set through a static function, so it does not depend on this manager
  // object.
  if (manager->isCloudAllSyncRunning()) ZKNBookManager::setCloundSyncAllBooks(true);
  manager->cancelCloudSync();
}

void ZKShelfViewController::windowDidBecomeKey(const platform::Notification& notification) {
  // The loaded test comes first so that asking for the view does not itself cause it to load. The
  // other tests drop notifications about other windows and those arriving while a browse is
  // starting.
  if (!isViewLoaded() || !view()->window() || notification.object != view()->window() || startingBrowse_) return;
  auto manager = bookManager();
  if (!manager) return;
  for (const auto& folder : manager->filterFolders()) foldersReloadItemWithFolder(folder);
  syncFoldersAndReload(true);
}

// Chooses between browsing again and merely reloading the grid. An opened stack and the
// downloading, local and recently downloaded filter folders are browsed again; user folders and
// the rest only have the grid reloaded.
void ZKShelfViewController::browseViewControllerDidUploadLocalBooks() {
  auto manager = bookManager();
  if (!manager) return;
  const auto folder = manager->browsingFolder();
  // Tested before the folder type, so a stack opened inside a user folder is browsed again and not
  // just reloaded.
  if (manager->browsingStack()) {
    refreshBrowsingFolder();
  } else if (folder && folder->userFolder()) {
    browseViewController_->reloadContents();
  } else if (folder && (folder->filterFolderType() == ZKNFilterFolderTypeDownloading ||
                        folder->filterFolderType() == ZKNFilterFolderTypeLocal ||
                        folder->filterFolderType() == ZKNFilterFolderTypeRecentlyDownloaded)) {
    refreshBrowsingFolder();
  } else {
    browseViewController_->reloadContents();
  }
}

void ZKShelfViewController::fileDownloaderFinished(const platform::Notification& notification) {
  // The sender is the download manager's running book download.
  auto downloads = ZKNDownloadManager::sharedManager();
  if (!downloads) return;
  auto downloader = std::dynamic_pointer_cast<ZKNZknxFileDownloader>(downloads->bookDownloader());
  // The cast gives null for another kind of downloader, and the pointer comparison rejects a
  // notification from a downloader that is no longer the current one.
  if (!downloader || downloader.get() != notification.object) return;
  auto book = downloader->book();
  // Opens the book only if it was marked for that; other finished downloads cause nothing here.
  if (book && book->openAfterDownload().toBool()) {
    if (auto* documents = documentController()) documents->openBooks({book});
  }
}

// Has the trunk room update its book counts first and uses them in the reply, so the number copied
// there is not the one from before the download.
void ZKShelfViewController::actionBookDownloaded() {
  auto room = ZKNConnectedTrunkroom();
  if (!room) return;
  std::weak_ptr<bool> alive = alive_;
  room->updateFolderBookCount(false, [this, alive](const QString&, const platform::Error&) {
    if (alive.expired()) return;
    // The manager, and below it the trunk room, are fetched again because either may have gone
    // while the request was under way.
    auto manager = bookManager();
    if (!manager) return;
    auto recent = manager->folderWithFilterFolderType(ZKNFilterFolderTypeRecentlyBought);
    auto room = ZKNConnectedTrunkroom();
    auto trunkFolder = room ? room->folderWithIdentifier(-2) : nullptr;
    if (recent && trunkFolder) {
      // Copies the trunk room's count unchanged: if its folder -2 reports 12 books, the recently
      // bought folder gets 12. When either folder is missing the old number stays. The reply's
      // error is not examined, so after a failure the count the room still holds is used.
      recent->setNumberOfTrunkBooks(trunkFolder->bookCount());
      foldersReloadItemWithFolder(recent);
    }
    // Stands outside the test above, so the library folder is handled even when no count could be
    // copied.
    if (auto library = manager->libraryFolder()) foldersReloadItemWithFolder(library);
  });
}

// Needs no request to the trunk room, unlike actionBookDownloaded; it works at once on the trial
// and library folders, and skips either one if it does not exist.
void ZKShelfViewController::zkdlBookDownloaded() {
  auto manager = bookManager();
  if (!manager) return;
  if (auto trial = manager->folderWithFilterFolderType(ZKNFilterFolderTypeTrial)) foldersReloadItemWithFolder(trial);
  if (auto library = manager->libraryFolder()) foldersReloadItemWithFolder(library);
}
