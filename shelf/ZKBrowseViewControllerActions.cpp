// The actions on the books of the browse area and their confirmations.

#include "cloud/ZKNUploadManager.h"
#include "downloads/ZKNDownloadManager.h"
#include "foundation/ZKAlert.h"
#include "foundation/ZKNTrunkErrorAlert.h"
#include "imagereader/ZKBookWindowController.h"
#include "imagereader/ZKDocument.h"
#include "imagereader/ZKDocumentController.h"
#include "imagereader/neighbours/ZKTextBookWindowController.h"
#include "library/ZKNBook.h"
#include "library/ZKNBookFolder.h"
#include "library/ZKNBookManager.h"
#include "library/ZKNBookStack.h"
#include "library/ZKNBookUserFolder.h"
#include "library/neighbours/ZKNTrunkBook.h"
#include "platform/core/Bundle.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Button.h"
#include "platform/ui/Window.h"
#include "shelf/ZKBrowseViewController.h"
#include "sidebar/ZKFoldersWindowController.h"

namespace {

using Tiles = ZKBrowseViewController::Tiles;

// The English phrase is the lookup key, so changing the wording in a call also changes which
// localized entry is looked up.
QString text(const char* key) {
  return platform::Bundle::mainBundle().localizedStringForKey(QString::fromUtf8(key), QStringLiteral(""));
}

// A function-local static is built on first use, which avoids any dependence on initialization
// order between source files. It starts out as an empty function, and moveBooks takes that to mean
// the default chooser.
ZKBrowseViewController::FolderChooser& folderChooser() {
  static ZKBrowseViewController::FolderChooser chooser;
  return chooser;
}

// Shares its test with readBooks, so the reading menu items are enabled exactly when there is
// something to open.
bool hasLocalBook(const Tiles& books) { return !ZKNBookManager::localBooksWithBooks(books).empty(); }

}  // namespace


// The replacement applies to every controller in the process. Passing an empty function brings the
// default sheet back.
void ZKBrowseViewController::setFolderChooser(FolderChooser chooser) { folderChooser() = std::move(chooser); }

const ZKBrowseViewController::FolderChooser& ZKBrowseViewController::defaultFolderChooser() {
  // The chooser is a sheet on the browse area's window; OK ends it with 1.
  static const FolderChooser chooser = [](const std::shared_ptr<ZKNBookFolder>& current,
                                          const std::vector<std::shared_ptr<ZKNBookFolder>>& folders,
                                          platform::Window* window,
                                          std::function<void(const std::shared_ptr<ZKNBookFolder>&)> chosen) {
    // Without a window there is nothing to attach the sheet to. The callback is then not called at
    // all, so a move ends here silently.
    if (!window) return;
    auto sheet = std::make_shared<ZKFoldersWindowController>();
    sheet->setCurrentFolder(current);
    sheet->setFolders(folders);
    // The handler's copy of the shared pointer keeps the sheet controller alive while the sheet is
    // open, as nothing else here holds it. Any code other than 1 is passed on as a null folder,
    // which moveBooks treats as a cancelled move. The handler is mutable because it moves that
    // pointer out afterwards.
    window->beginSheet(sheet->window(), [sheet, chosen](qint64 code) mutable {
      chosen(code == 1 ? sheet->selectedFolder() : nullptr);
      // Released on the next turn, outside the sheet's own button handling.
      platform::RunLoop::mainQueueAsync([keep = std::move(sheet)] {});
    });
  };
  return chooser;
}

// The first match decides: a search, then a stack that is both set and visible, then the browsing
// folder. If a search is active while a stack is open, the selection comes from the search.
// Without a manager or any of these the result is empty.
Tiles ZKBrowseViewController::selectedBooks() const {
  auto manager = bookManager();
  if (!manager) return {};
  if (auto search = manager->searchingFolder()) return search->selectedBooks();
  if (auto folder = manager->browsingFolder()) {
    // Both conditions are needed. A stack may still be set in the library while its grid is
    // hidden, and the selection must then come from the folder.
    if (auto stack = manager->browsingStack(); stack && stackVisibility_) return stack->selectedBooks();
    return folder->selectedBooks();
  }
  return {};
}

Tiles ZKBrowseViewController::allBooks() const {
  auto manager = bookManager();
  if (!manager) return {};
  if (auto search = manager->searchingFolder()) return search->books();
  if (auto folder = manager->browsingFolder()) {
    if (auto stack = manager->browsingStack(); stack && stackVisibility_) return stack->books();
    return folder->books();
  }
  return {};
}

Tiles ZKBrowseViewController::menuItemBooks(QObject* sender) {
  auto* item = qobject_cast<platform::MenuItem*>(sender);
  // Covers a sender that is no menu item and an item without tiles, such as Book Information,
  // which carries an empty QVariant. The callers take an empty result as nothing to do.
  if (!item || !item->representedObject().canConvert<Tiles>()) return {};
  return item->representedObject().value<Tiles>();
}

bool ZKBrowseViewController::delegateAnswer(
    std::optional<bool> (ZKBrowseViewControllerDelegate::*question)(ZKBrowseViewController*)) {
  return delegate_ && (delegate_->*question)(this).value_or(false);
}

qint64 ZKBrowseViewController::delegateSortOrder() {
  return delegate_ ? delegate_->bookSortOrderInBrowseViewController(this).value_or(-1) : -1;
}

// Asking view() only after isViewLoaded() keeps an alert from forcing the view to load. The result
// may be null, also when the view is in no window.
platform::Window* ZKBrowseViewController::alertWindow() { return isViewLoaded() ? view()->window() : nullptr; }

void ZKBrowseViewController::showFailure(const platform::Error& error) {
  ZKAlert::alertWithMessage(ZKAlert::localizedDescriptionForError(error), alertWindow());
}

// The callers rely on 1000 for the default button, 1001 for the alternate and 1002 for the other.
// In removeBooks these are Cancel, Remove from all and Remove local books, so 1000 does nothing
// there, while in uploadBooks 1000 is Upload and starts the work.
std::shared_ptr<ZKAlert> ZKBrowseViewController::confirm(const QString& message, const QString& informative,
                                                         const QString& defaultTitle, const QString& alternateTitle,
                                                         const QString& otherTitle,
                                                         std::function<void(qint64 code)> answer) {
  std::weak_ptr<bool> alive = alive_;
  // alertWithMessage takes the titles as other, alternate, default, the reverse of this method's
  // parameters. Swapping them would attach the wrong action to a button.
  return ZKAlert::alertWithMessage(message, alertWindow(), informative, otherTitle, alternateTitle, defaultTitle,
                                   nullptr, false, QString(), false,
                                   [alive, answer](qint64 code, bool) { if (!alive.expired()) answer(code); });
}

// ---- application menu ----

void ZKBrowseViewController::uploadMenuItemSelected(QObject*) {
  const Tiles books = selectedBooks();
  // Tests before starting because an action can be triggered without its menu item having been
  // validated just then.
  if (!uploadManager()->uploadableBooksInBooks(books).empty()) uploadBooks(books);
}

void ZKBrowseViewController::uploadAllMenuItemSelected(QObject*) {
  const Tiles books = allBooks();
  if (!uploadManager()->uploadableBooksInBooks(books).empty()) uploadBooks(books);
}

void ZKBrowseViewController::downloadMenuItemSelected(QObject*) {
  const Tiles books = selectedBooks();
  if (!ZKNDownloadManager::downloadableBooksInBooks(books).empty()) downloadBooks(books);
}

void ZKBrowseViewController::readContinuousMenuItemSelected(QObject*) { readBooks(false); }
void ZKBrowseViewController::readFromBeginingMenuItemSelected(QObject*) { readBooks(true); }

void ZKBrowseViewController::readBooks(bool fromBeginning) {
  // Books without a local copy are dropped, so a mixed selection opens only its local part.
  const auto books = ZKNBookManager::localBooksWithBooks(selectedBooks());
  if (books.empty()) return;
  if (fromBeginning) {
    // Both positions are cleared before openBooks, so that the reader finds no stored page when it
    // opens the book.
    for (const auto& book : books) {
      book->setPage(QString());
      book->setPageToBookmark(QString());
    }
  }
  if (auto* documents = documentController()) documents->openBooks(books);
}

std::optional<bool> ZKBrowseViewController::validateMenuItem(platform::MenuItem* item) {
  // An item without an action is not this controller's to judge and stays enabled, as does one
  // whose action is not listed below.
  if (!item || !item->action()) return true;
  const platform::Selector& action = *item->action();
  // The sets are computed anew at each validation, with the same filters the actions use, so an
  // enabled item agrees with what its action would accept.
  if (action == "downloadMenuItemSelected:") return !ZKNDownloadManager::downloadableBooksInBooks(selectedBooks()).empty();
  if (action == "uploadMenuItemSelected:") return !uploadManager()->uploadableBooksInBooks(selectedBooks()).empty();
  if (action == "uploadAllMenuItemSelected:") return !uploadManager()->uploadableBooksInBooks(allBooks()).empty();
  if (action == "readContinuousMenuItemSelected:" || action == "readFromBeginingMenuItemSelected:")
    return hasLocalBook(selectedBooks());
  return true;
}

// ---- contextual menu ----

void ZKBrowseViewController::menuNeedsUpdate(platform::Menu* menu) {
  if (!menu || menu != contextualMenu_.get()) return;
  // The menu is rebuilt from nothing each time, otherwise the items of the previous opening would
  // pile up.
  menu->removeAllItems();
  const Tiles selection = selectedBooks();
  Tiles uploadable, downloadable;
  if (!selection.empty()) {
    uploadable = uploadManager()->uploadableBooksInBooks(selection);
    downloadable = ZKNDownloadManager::downloadableBooksInBooks(selection);
  }
  // Title, action, target and tiles are set in one place. The target is this controller, and the
  // tiles travel with the item.
  auto add = [this, menu](const char* title, const char* action, const QVariant& books) {
    auto item = menu->addItem(text(title), platform::Selector(action));
    item->setTarget(this);
    item->setRepresentedObject(books);
  };
  if (!delegateAnswer(&ZKBrowseViewControllerDelegate::utilitiesVisibleInBrowseViewController))
    add("Book Information", "bookInformationContextualMenuItemSelected:", QVariant());
  // With nothing selected the menu ends here and holds Book Information at most.
  if (selection.empty()) return;
  // The selection is stored in the items as it was when the menu was built. The chosen action
  // works on that copy, even if the selection changes before it runs. The shared pointers in it
  // keep the tiles alive.
  const QVariant books = QVariant::fromValue(selection);
  // The separator is skipped when Book Information was left out, so the menu does not begin with a
  // line.
  if (menu->numberOfItems() > 0) menu->addItem(platform::MenuItem::separatorItem());
  if (!uploadable.empty()) add("Upload", "uploadContextualMenuItemSelected:", books);
  if (!downloadable.empty()) add("Download", "downloadContextualMenuItemSelected:", books);
  if (menu->numberOfItems() > 0) menu->addItem(platform::MenuItem::separatorItem());
  add("Move to Folder", "moveContextualMenuItemSelected:", books);
  add("Remove", "removeContextualMenuItemSelected:", books);
}

void ZKBrowseViewController::bookInformationContextualMenuItemSelected(QObject*) {
  if (delegate_) delegate_->browseViewControllerDidSelectBookInformationMenuItem(this);
}

void ZKBrowseViewController::uploadContextualMenuItemSelected(QObject* sender) {
  if (const Tiles books = menuItemBooks(sender); !books.empty()) uploadBooks(books);
}
void ZKBrowseViewController::downloadContextualMenuItemSelected(QObject* sender) {
  if (const Tiles books = menuItemBooks(sender); !books.empty()) downloadBooks(books);
}
void ZKBrowseViewController::moveContextualMenuItemSelected(QObject* sender) {
  if (const Tiles books = menuItemBooks(sender); !books.empty()) moveBooks(books);
}
void ZKBrowseViewController::removeContextualMenuItemSelected(QObject* sender) {
  if (const Tiles books = menuItemBooks(sender); !books.empty()) removeBooks(books);
}

void ZKBrowseViewController::removeFromLocalContextualMenuItemSelected(QObject* sender) {
  const Tiles books = menuItemBooks(sender);
  if (books.empty()) return;
  // Cancel is the default button here, so only 1001, the alternate, removes anything.
  confirm(text("Remove Local Books Message"), QString(), text("Cancel"), text("Remove"), QString(),
          [this, books](qint64 code) { if (code == 1001) removeLocalBooks(books); });
}

void ZKBrowseViewController::removeButtonInTrashFolderSelected(QObject*) {
  auto manager = bookManager();
  auto folder = manager ? manager->browsingFolder() : nullptr;
  auto userFolder = folder ? folder->userFolder() : nullptr;
  // The button acts only while the trash is the folder being browsed and has books in it. In
  // another folder a press does nothing.
  if (!userFolder || userFolder->typeValue() != ZKNUserFolderTypeTrash || folder->books().empty()) return;
  auto trash = manager->trashFolder();
  if (trash) removeBooks(trash->books());
}

// ---- flows ----

void ZKBrowseViewController::uploadBooks(const Tiles& request) {
  // The filtered list, not the request, is what the confirmation and the upload work on. With
  // nothing uploadable no question is asked.
  const Tiles books = uploadManager()->uploadableBooksInBooks(request);
  if (books.empty()) return;
  confirm(text("Confirm upload selected books"), QString(), text("Upload"), text("Cancel"), QString(),
          [this, books](qint64 code) {
            if (code != 1000) return;
            // Open reader windows are dealt with before the upload begins, while the documents can
            // still be matched to their books.
            prepareWindowsForUpload(books);
            std::weak_ptr<bool> alive = alive_;
            // The upload may end long after this method returned, so it needs its own check; the
            // one in confirm covers only the button press.
            uploadManager()->uploadBooks(books, nullptr, {}, [this, alive](const platform::Error& error) {
              if (alive.expired()) return;
              if (error) showFailure(error);
              else ZKAlert::alertWithMessage(text("Uploaded books"), alertWindow());
              // Runs after success and failure alike, and before the notification, so observers
              // already find the selection cleared.
              deselectAllContents();
              platform::NotificationCenter::defaultCenter().postNotificationName(
                  ZKBrowseViewControllerDidUploadLocalBooksNotification, this);
            });
          });
}

void ZKBrowseViewController::prepareWindowsForUpload(const Tiles& books) {
  auto* documents = documentController();
  if (!documents) return;
  for (const auto& tile : books) {
    // Tiles that are not a ZKNBook give null here and are skipped, as are books without an open
    // document or window.
    auto book = std::dynamic_pointer_cast<ZKNBook>(tile);
    auto document = book ? documents->documentForBook(book.get()) : nullptr;
    if (!document || document->windowControllers().empty()) continue;
    // Only the first window controller is looked at. Its type tells an image reader from a text
    // reader, and the two are treated differently: one keeps its window and has the page reset,
    // the other is closed.
    auto* first = document->windowControllers().front().get();
    if (auto* reader = dynamic_cast<ZKBookWindowController*>(first)) {
      // The colophon in view: the book starts over once it is back.
      if (reader->book() == book && reader->isOkuzukeVisible()) book->setPage(QStringLiteral("0"));
    } else if (auto* textReader = dynamic_cast<ZKTextBookWindowController*>(first)) {
      // The reader is closed only if it shows this very book and is at its last page view.
      if (textReader->book() == book && textReader->shouldShowLastPageView()) textReader->close();
    }
  }
}

void ZKBrowseViewController::downloadBooks(const Tiles& request) {
  Tiles candidates = ZKNDownloadManager::downloadableBooksInBooks(request);
  if (candidates.empty()) return;
  // Books go to the download manager in ascending bookID order, whatever the order of the
  // selection. The stable sort keeps tiles with equal IDs in their given order.
  std::stable_sort(candidates.begin(), candidates.end(), [](const ZKNShelfTilePtr& a, const ZKNShelfTilePtr& b) {
    return a->bookID() < b->bookID();
  });
  Tiles books;
  bool refused = false;
  // Tiles are checked by kind, and the kind is what makes the static_cast valid. Tiles of other
  // kinds are dropped without counting as refused. With two books of which one is not cloud
  // downloadable, books holds one tile and refused is true.
  for (const auto& tile : candidates) {
    if (tile->tileKind() == ZKNShelfTileKind::Book) {
      auto* book = static_cast<ZKNBook*>(tile.get());
      if (book->isCloudDownloadable()) books.push_back(tile);
      else refused = true;
    } else if (tile->tileKind() == ZKNShelfTileKind::TrunkBook) {
      if (static_cast<const ZKNTrunkBook*>(tile.get())->isDownloadable()) books.push_back(tile);
      else refused = true;
    }
  }
  if (books.empty()) {
    // The refusal is told only when nothing at all is left. If at least one tile passed, the
    // confirmation follows and the refused ones are left out without a word.
    if (refused) ZKAlert::alertWithMessage(text("No Downloadable Message"), alertWindow());
    return;
  }
  auto& defaults = platform::UserDefaults::standardUserDefaults();
  std::weak_ptr<bool> alive = alive_;
  // Calls ZKAlert directly because confirm has no checkbox and drops its state. The box starts
  // from the stored default, and its state arrives as partial.
  ZKAlert::alertWithMessage(
      text("Confirm download selected books"), alertWindow(), QString(), QString(), text("Cancel"), text("Download"),
      nullptr, true, text("Read while downloading"), defaults.boolForKey(ZKShouldPartialDownloadKey),
      [this, alive, books](qint64 code, bool partial) {
        if (alive.expired() || code != 1000) return;
        deselectAllContents();
        auto manager = bookManager();
        auto folder = manager ? manager->browsingFolder() : nullptr;
        if (auto downloads = downloadManager()) {
          // Sort order first, then the books, then start, so the manager knows the order before it
          // receives the tiles.
          downloads->setBookSortOrder(delegateSortOrder());
          // The books are filed under the folder browsed at the time of the answer, or under none
          // when there is no folder.
          downloads->insertDownloadBooks(books, folder ? folder->userFolder() : nullptr, partial);
          downloads->start(false);
        }
        // Reached only after Download was pressed. Cancelling returns earlier, so a changed box is
        // then not remembered.
        platform::UserDefaults::standardUserDefaults().setBool(partial, ZKShouldPartialDownloadKey);
      });
}

void ZKBrowseViewController::removeBooks(const Tiles& books) {
  if (books.empty()) return;
  const Tiles uploadable = uploadManager()->uploadableBooksInBooks(books);
  // The third choice gets a title only when some of the books are uploadable, and it acts on those
  // alone. For five books with two uploadable ones, 1002 passes two on and 1001 passes all five.
  auto alert = confirm(text("Remove Books Message"), QString(), text("Cancel"), text("Remove from all"),
                       uploadable.empty() ? QString() : text("Remove local books"),
                       [this, books, uploadable](qint64 code) {
                         if (code == 1002) removeLocalBooks(uploadable);
                         else if (code == 1001) removeEverywhere(books);
                       });
  if (!alert) return;
  // The button is found by its localized title and not by its place in the row, so the title here
  // must use the same key as in the call above.
  for (platform::Button* button : alert->buttons()) {
    if (button->title() == text("Remove from all")) button->setTitleColor(platform::Color::redColor());
  }
}

void ZKBrowseViewController::removeLocalBooks(const Tiles& books) {
  if (auto manager = bookManager()) manager->uploadBooks(books);
  deselectAllContents();
  reloadContents();
  platform::NotificationCenter::defaultCenter().postNotificationName(
      ZKBrowseViewControllerDidRemoveLocalBooksNotification, this);
}

void ZKBrowseViewController::removeEverywhere(const Tiles& books) {
  // Coming from removeBooks this is a second question, asked because the removal is not limited to
  // local copies. The safe choice is again the default button, and only 1001 goes on.
  confirm(text("Completeness Remove Books Message"), text("Completeness Remove Books Information"), text("Cancel"),
          text("Remove"), QString(), [this, books](qint64 code) {
            if (code != 1001) return;
            auto manager = bookManager();
            if (!manager) return;
            std::weak_ptr<bool> alive = alive_;
            manager->cloudDeleteBooks(
                books, delegateAnswer(&ZKBrowseViewControllerDelegate::isUsingCloudInBrowseViewController),
                delegateAnswer(&ZKBrowseViewControllerDelegate::isCloudingInBrowseViewController),
                [this, alive](const ZKNBookManager::Books&, const QString&, const platform::Error& error) {
                  if (alive.expired()) return;
                  if (error) showFailure(error);
                  // Done after an error as well, since the grid should show whatever state the
                  // library is in after the attempt.
                  deselectAllContents();
                  reloadContents();
                  platform::NotificationCenter::defaultCenter().postNotificationName(
                      ZKBrowseViewControllerDidRemoveBooksNotification, this);
                });
          });
}

void ZKBrowseViewController::moveBooks(const Tiles& books) {
  auto manager = bookManager();
  if (!manager || books.empty()) return;
  std::weak_ptr<bool> alive = alive_;
  // A chooser set through setFolderChooser wins over the sheet.
  const FolderChooser& chooser = folderChooser() ? folderChooser() : defaultFolderChooser();
  chooser(currentFolder(), manager->moveDestinationFolders(), alertWindow(),
                  [this, alive, books](const std::shared_ptr<ZKNBookFolder>& folder) {
                    auto manager = bookManager();
                    // The chooser may answer much later, so the controller, the choice and the
                    // manager are all checked again. A null folder is a cancelled choice.
                    if (alive.expired() || !folder || !manager) return;
                    manager->cloudMoveBooks(
                        books, folder, delegateAnswer(&ZKBrowseViewControllerDelegate::isUsingCloudInBrowseViewController),
                        delegateAnswer(&ZKBrowseViewControllerDelegate::isCloudingInBrowseViewController),
                        [this, alive, folder](const ZKNBookManager::Books&, const QString&, const platform::Error& error) {
                          if (alive.expired()) return;
                          // A failed move has its own kind of alert, unlike the other actions,
                          // which go through showFailure. The delegate is not told about it.
                          if (error) ZKNTrunkErrorShowAlert(error);
                          else if (delegate_) delegate_->didMoveBooksToFolder(this, folder);
                        });
                  });
}
