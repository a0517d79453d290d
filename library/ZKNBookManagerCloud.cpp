// The library's side of the trunk room: the synchronisation tasks, the
// folder merge and mirror, trunk records made into library books, and the
// cloud moves, deletes and browses.
#include <QDebug>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <optional>
#include <set>

#include "cloud/ZKNBookCloudSync.h"
#include "foundation/ZKNReachability.h"
#include "foundation/ZKNUtilityAdditions.h"
#include "library/ZKNBook.h"
#include "library/ZKNBookFolder.h"
#include "library/ZKNBookFolderBrowser.h"
#include "library/ZKNBookManager.h"
#include "library/ZKNBookStack.h"
#include "library/ZKNBookUserFolder.h"
#include "library/neighbours/ZKNTrunkManager.h"
#include "platform/core/FileManager.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/core/UserDefaults.h"

using platform::NotificationCenter;
using platform::UserDefaults;

namespace {

// Both keys live in the standard user defaults. Changing the text of either would make a setting
// already stored on the device read as unset.
const QString kBrowseIconInvisibleKey = QStringLiteral("zkn browse icon invisible");
const QString kNeedsSyncAllBooksKey = QStringLiteral("zkn needs sync all books");

// Folder browsing asks for a smaller first page, so that something can show early, and larger ones
// after it; see the loop at the end of loadTrunkPages. The publish folder pages at one fixed size.
constexpr qint64 kFirstFolderPage = 500;
constexpr qint64 kNextFolderPage = 800;
constexpr qint64 kPublishPage = 300;

// Copies a list of books into a list of their base tile type, which the folders' addBooks and
// removeBooks take. The tiles share ownership with the books, so nothing is cloned.
std::vector<ZKNShelfTilePtr> tiles(const ZKNBookManager::Books& books) { return {books.begin(), books.end()}; }

// A folder backed by a user record is never taken for a filter, whatever its filterFolderType
// holds.
bool isFilter(const ZKNBookFolder& folder, qint64 type) {
  return !folder.userFolder() && folder.filterFolderType() == type;
}


// The items of a move or delete: the library books that pass the test
// (with their IDs), those that do not, and the trunk records. Online the
// passing books and the records are deselected.
struct Sorted {
  // `ids` runs parallel to `eligible`: both are filled in the same step, so ids[i] is the ID of
  // eligible[i]. Trunk records are kept apart because they have no library book to move or delete.
  ZKNBookManager::Books eligible, refused;
  QStringList ids;
  std::vector<ZKNShelfTilePtr> trunkRecords;
};
// `test` is the ZKNBook predicate for the operation, such as localMovable or cloudDeletable, so
// move and delete share this walk. Null items are skipped. With `online` false, trunk records are
// left out altogether: they appear neither as eligible nor as refused.
Sorted sortItems(const std::vector<ZKNShelfTilePtr>& items, bool (ZKNBook::*test)() const, bool online) {
  Sorted out;
  for (const auto& item : items) {
    if (!item) continue;
    if (item->tileKind() == ZKNShelfTileKind::Book) {
      // The cast is unchecked; the tileKind test just above is what makes it valid.
      auto book = std::static_pointer_cast<ZKNBook>(item);
      if (!((*book).*test)()) {
        out.refused.push_back(book);
        continue;
      }
      out.eligible.push_back(book);
      out.ids.push_back(book->bookID());
      // Refused books have already left the loop body by now, so they keep their selection and the
      // user can still see which ones stayed behind.
      if (online) book->setSelected(false);
    } else if (online && item->tileKind() == ZKNShelfTileKind::TrunkBook) {
      item->setSelected(false);
      out.trunkRecords.push_back(item);
    }
  }
  return out;
}

// The answer to a trunk-room move or delete: the reply's counts first; on
// an error the eligible books join the refused ones and the library stays,
// otherwise `follow` changes the library.
ZKNTrunkroom::FoldersCompletion followTrunkroom(std::weak_ptr<ZKNBookManager> weak, Sorted sorted,
                                                std::function<void(ZKNBookManager&)> follow,
                                                ZKNBookManager::BooksCompletion completion) {
  // Holds the manager weakly, because the answer may come after it is gone. In that case neither
  // `follow` nor the completion runs.
  return [weak, sorted, follow, completion](const ZKNTrunkFolderList& folders, const QString& message,
                                            const platform::Error& error) {
    auto self = weak.lock();
    if (!self) return;
    // Worked on as a copy, since the captured `sorted` is const inside this lambda. With 2 refused
    // and 3 eligible books, an error hands 5 books to the caller and a success hands back the 2.
    ZKNBookManager::Books refused = sorted.refused;
    // The counts are taken over even when the reply also carries an error.
    if (!folders.empty()) self->cloudUpdateTrunkFolderNumbersWithFolder(folders);
    if (!error.isNull())
      refused.insert(refused.end(), sorted.eligible.begin(), sorted.eligible.end());
    else
      follow(*self);
    if (completion) completion(refused, message, error);
  };
}

platform::Error trunkError(qint64 code) { return platform::Error(ZKNTrunkErrorDomain, code, {}); }

// The fields a library book and its trunk record share.
void copyTrunkFields(ZKNBook& book, const ZKNTrunkBook& trunk) {
  // These setters overwrite what the book holds. The ID, state, flags, images and purchase time
  // are left to the callers, because inserting and refreshing treat them differently.
  book.setBookName(trunk.bookName());
  book.setBookNameKana(trunk.bookNameKana());
  book.setWriterName(trunk.writerName());
  book.setWriterNameKana(trunk.writerNameKana());
  book.setThumbnailURL(trunk.thumbnailURL());
  book.setSpineURL(trunk.spineURL());
  // A file name that fails the check is not copied, so the book keeps the one it had and still
  // points at its own file.
  if (ZKNFileNameIsValid(trunk.fileName())) book.setFileName(trunk.fileName());
  book.setBuyDate(trunk.buyDate());
  book.setDownloadable(trunk.isDownloadable());
  book.setTitleID(trunk.titleID());
  book.setVolumeTitle(trunk.volumeTitle());
  book.setVolumeIndex(trunk.volumeIndex());
}

// Records from outside become books only with a usable ID and, when they
// name one, a usable file name.
bool isUsableRecord(const ZKNTrunkBook& trunk) {
  // An empty file name is accepted, but a name that is present must pass the check. A record
  // refused here makes both insert methods return null, so their callers have to expect that.
  return ZKNBookIDIsValid(trunk.bookID()) && (trunk.fileName().isEmpty() || ZKNFileNameIsValid(trunk.fileName()));
}

// Used for newly inserted books by both insertTrunkBook and insertTrunkBookBackground, so the two
// cannot drift apart. `state` is the caller's choice; syncLocalFolder passes ZKNBookStateUploaded.
void fillFromTrunkBook(ZKNBook& book, const ZKNTrunkBook& trunk, quint16 state) {
  book.setBookID(trunk.bookID());
  copyTrunkFields(book, trunk);
  // For a new book the purchase time is computed from the record's buyDate text, whereas
  // refreshBookFromTrunkBook takes the record's own buyDateTime.
  book.setBuyDateTime(double(ZKNUtilityAdditions::absoluteTime(trunk.buyDate())));
  book.setDownloadType(QStringLiteral("trunk"));
  // The two flags are raised but not lowered here: a record without a bookmark leaves the flag as
  // the new book has it.
  if (trunk.hasBookmark()) book.setFlagBookmark(true);
  if (trunk.isReadFinish()) book.setFlagReadEnd(true);
  book.setState(qint64(state));
}

}  // namespace

// Ends the outstanding page requests of a folder. Clearing the identifiers matters as much as the
// cancel: onPage in loadTrunkPages drops an answer whose identifier the folder no longer holds, so
// a late page cannot add tiles.
void ZKNBookManager::withdrawPages(ZKNBookFolder& folder) {
  if (auto trunkManager = ZKNTrunkManager::sharedManager(); trunkManager && !folder.browsingConnectionIdentifiers().isEmpty())
    trunkManager->cancelConnectionsWithInterface(ZKNTrunkBookListInterface, folder.browsingConnectionIdentifierArray());
  folder.clearBrowsingConnectionIdentifiers();
}

// Brings an existing book up to date from its record, images included. The ID, state, folder,
// flags and download type stay as they are, so a downloaded book is still a downloaded book
// afterwards.
void ZKNBookManager::refreshBookFromTrunkBook(ZKNBook& book, const ZKNTrunkBook& trunk) {
  copyTrunkFields(book, trunk);
  book.setThumbnailImage(trunk.thumbnailImage());
  book.setSpineImage(trunk.spineImage());
  // A missing purchase time stays a null value. Converting it straight to a double would give 0,
  // which would read as a real date.
  book.setBuyDateTime(trunk.buyDateTime().isNull() ? QVariant() : QVariant(trunk.buyDateTime().toDouble()));
}

// ---- switches ----

bool ZKNBookManager::isBrowseIconInvisible() { return UserDefaults::standardUserDefaults().boolForKey(kBrowseIconInvisibleKey); }

void ZKNBookManager::setBrowseIconInvisible(bool invisible) {
  UserDefaults::standardUserDefaults().setBool(invisible, kBrowseIconInvisibleKey);
}

// Asking also initialises: when the key has not been stored yet, true is written and returned. A
// fresh installation therefore reports that the full sync is needed until
// setCloundSyncAllBooks(false) is called.
bool ZKNBookManager::needsCloudSyncAllBooks() {
  UserDefaults& defaults = UserDefaults::standardUserDefaults();
  if (!defaults.containsObjectForKey(kNeedsSyncAllBooksKey)) {
    defaults.setBool(true, kNeedsSyncAllBooksKey);
    return true;
  }
  return defaults.boolForKey(kNeedsSyncAllBooksKey);
}

void ZKNBookManager::setCloundSyncAllBooks(bool needs) { UserDefaults::standardUserDefaults().setBool(needs, kNeedsSyncAllBooksKey); }

bool ZKNBookManager::canSync() const {
  // The shared trunk manager can be null, so it is tested before its login parameters are read.
  auto trunkManager = ZKNTrunkManager::sharedManager();
  return ZKNReachability::sharedReachability().isReacable() && trunkManager && trunkManager->hasLoginParameters();
}

// ---- the one task ----

bool ZKNBookManager::isCloudAllSyncRunning() const {
  // The kind of sync is told by the task's dynamic type. With no task the cast of a null pointer
  // gives null, and the answer is false.
  return std::dynamic_pointer_cast<ZKNBookCloudAllSync>(cloudSync_) != nullptr;
}

// The task is cancelled first and then released. Once cloudSync_ is empty, the delta sync and
// cloudSyncFolders are no longer turned away by it.
void ZKNBookManager::cancelCloudSync() {
  if (cloudSync_) cloudSync_->cancel();
  cloudSync_.reset();
}

void ZKNBookManager::cloudSyncAllBooks(std::function<void(const QVariant&)> progress, ErrorCompletion completion) {
  if (!ZKNConnectedTrunkroom()) {
    // Without a connection the caller gets an error in the Cocoa domain, unlike the delta and
    // current syncs, which answer with an empty error when they decline to run.
    cloudSync_.reset();
    if (completion) completion(platform::Error(platform::CocoaErrorDomain, 0, {}));
    return;
  }
  // The full sync takes precedence: whatever task is running is cancelled, while the delta sync
  // gives way to any running task and the current-folder sync replaces only its own kind.
  if (cloudSync_) cancelCloudSync();
  auto task = ZKNBookCloudSyncFactory::shared().makeAllSync();
  task->setProgress(std::move(progress));
  // This step runs after the caller's completion and does not look at the error, so books brought
  // in before a failure are saved as well. The notification carries no folder.
  startCloudSync(task, true, std::move(completion), [](ZKNBookManager& self) {
    self.save();
    NotificationCenter::defaultCenter().postNotificationName(ZKNBookFolderNumberOfBooksChangedNotification, nullptr);
  });
}

// The common path for the three kinds of sync. `clearsLog` is true for the full and delta syncs,
// which empty the recorded book actions on success; the current-folder sync leaves them in place.
// `afterwards` may be null.
void ZKNBookManager::startCloudSync(const std::shared_ptr<ZKNBookCloudSync>& task, bool clearsLog,
                                    ErrorCompletion completion, std::function<void(ZKNBookManager&)> afterwards) {
  // Stored before start(), so that an answer arriving during the call already finds its task here.
  cloudSync_ = task;
  std::weak_ptr<ZKNBookManager> weak = weak_from_this();
  task->start([weak, task, clearsLog, completion, afterwards](const platform::Error& error) {
    auto self = weak.lock();
    if (!self) return;
    if (clearsLog && error.isNull()) self->removeUpdateBookActions();
    if (completion) completion(error);
    // The completion just called may have started another sync, which then sits in cloudSync_.
    // Comparing with `task` keeps this answer from clearing the newer one.
    if (self->cloudSync_ == task) self->cloudSync_.reset();
    if (afterwards) afterwards(*self);
  });
}

void ZKNBookManager::cloudSyncDeltaBooks(ErrorCompletion completion) {
  // A delta sync is optional work, so each of these conditions ends it quietly with an empty
  // error. The caller cannot tell from the error alone whether a sync took place.
  if (!ZKNConnectedTrunkroom() || isCloudCacheCompact() || isCloudBooksInvisible() || cloudSync_) {
    if (completion) completion(platform::Error());
    return;
  }
  startCloudSync(ZKNBookCloudSyncFactory::shared().makeDeltaSync(), true, std::move(completion), nullptr);
}

void ZKNBookManager::cloudSyncCurrentFolder(ErrorCompletion completion) {
  // True only when the running task is itself a current-folder sync. Such a task is restarted,
  // since the user may have changed folder; a full or delta sync is left to finish and this
  // request is dropped. An open search folder also blocks it.
  const bool current = std::dynamic_pointer_cast<ZKNBookCloudCurrentSync>(cloudSync_) != nullptr;
  if (!ZKNConnectedTrunkroom() || isCloudCacheCompact() || isCloudBooksInvisible() || searchingFolder_ ||
      (cloudSync_ && !current)) {
    if (completion) completion(platform::Error());
    return;
  }
  if (current) cancelCloudSync();
  startCloudSync(ZKNBookCloudSyncFactory::shared().makeCurrentSync(), false, std::move(completion), nullptr);
}

// ---- merging one folder ----

void ZKNBookManager::syncLocalFolder(const std::shared_ptr<ZKNBookFolder>& folder, const TrunkBooks& trunkBooks,
                                     ErrorCompletion completion) {
  // The completion is optional, so calls go through this wrapper instead of testing for it each
  // time.
  auto done = [completion](const platform::Error& error) {
    if (completion) completion(error);
  };
  if (isCloudBooksInvisible() || !folder || !folder->userFolder()) {
    done(platform::Error());
    return;
  }
  const auto record = folder->userFolder();
  // A copy taken before anything moves. The indexes in localByID and localPaired refer to it and
  // must not shift while setFolder changes the record's own books.
  const Books local = record->books();
  // Pairs by ID, each trunk book taking the last unpaired local book of that
  // ID, as a backward walk of both lists would.
  QHash<QString, std::vector<size_t>> localByID;
  for (size_t i = 0; i < local.size(); ++i) localByID[local[i]->bookID()].push_back(i);
  std::vector<bool> trunkPaired(trunkBooks.size(), false), localPaired(local.size(), false);
  // Pairs one to one, so duplicates are counted. With local books A, B, A and trunk books A, C,
  // the trunk's A takes the local book at index 2. C is then new to the folder, while the A at
  // index 0 and B at index 1 are left over.
  for (size_t i = trunkBooks.size(); i-- > 0;) {
    if (!trunkBooks[i]) continue;
    auto it = localByID.find(trunkBooks[i]->bookID());
    // An ID whose local books have all been paired keeps an empty list in the hash. Without the
    // second test, back() would be called on an empty vector.
    if (it == localByID.end() || it->empty()) continue;
    localPaired[it->back()] = true;
    it->pop_back();
    trunkPaired[i] = true;
  }

  Books collected;
  for (size_t i = 0; i < trunkBooks.size(); ++i) {
    if (trunkPaired[i] || !trunkBooks[i]) continue;
    const auto& trunk = trunkBooks[i];
    // The book may already be in the library under another folder. It is then moved rather than
    // inserted, so that one ID does not end up with two library books.
    if (auto book = bookWithBookID(trunk->bookID())) {
      // Compares the browsed folder with the book's old folder, so it has to come before
      // setFolder. Afterwards the old folder is no longer known and the tile would stay on the
      // wrong shelf.
      if (browsingFolder_ && browsingFolder_->userFolder() && browsingFolder_->userFolder() == book->folder())
        browsingFolder_->removeBooks({book});
      book->setFolder(record);
      collected.push_back(book);
    } else if (auto inserted = insertTrunkBook(trunk, record, ZKNBookStateUploaded)) {
      collected.push_back(inserted);
    }
  }
  if (browsingFolder_ && !collected.empty()) {
    // New tiles are shown when the user is looking at this folder or at the filter for all books.
    // Elsewhere the change is in the records alone and shows at the next browse.
    if (browsingFolder_->isEqual(*folder) || isFilter(*browsingFolder_, ZKNFilterFolderTypeAll))
      browsingFolder_->addBooks(tiles(collected));
  }

  Books leftovers;
  QStringList ids;
  for (size_t i = 0; i < local.size(); ++i)
    if (!localPaired[i]) {
      // Local books the trunk room does not list in this folder. They are not deleted: the trunk
      // room is asked where each one is now, with `ids` in the same order as `leftovers`.
      leftovers.push_back(local[i]);
      ids.push_back(local[i]->bookID());
    }
  if (leftovers.empty()) {
    done(platform::Error());
    return;
  }
  std::weak_ptr<ZKNBookManager> weak = weak_from_this();
  // Takes one text field per leftover book, matched by position. For ids X, Y and fields "12",
  // "0", X goes to the folder with trunk ID 12 and Y to the one with ID 0. A field that is no
  // number, or names an unknown folder, leaves that book's record where it is.
  auto apply = [weak, leftovers, done](const QStringList& fields, const platform::Error& error) {
    auto self = weak.lock();
    if (!self) return;
    // Fields are matched by position alone, so an answer of another length cannot be assigned to
    // books and moves none of them.
    if (error.isNull() && fields.size() == qsizetype(leftovers.size())) {
      for (size_t i = 0; i < leftovers.size(); ++i) {
        bool ok = false;
        const qint32 number = fields[qsizetype(i)].trimmed().toInt(&ok);
        auto target = ok ? self->folderWithTrunkFolderID(number) : nullptr;
        if (target && target->userFolder()) leftovers[i]->setFolder(target->userFolder());
      }
    }
    if (self->browsingFolder_) self->browsingFolder_->removeBooks(tiles(leftovers));
    done(error);
  };
  auto trunkroom = ZKNConnectedTrunkroom();
  if (!trunkroom) {
    // Goes through the same path as a real answer, so the completion still runs; the empty field
    // list makes sure no record is moved.
    apply({}, trunkError(ZKNTrunkErrorNotReachable));
    return;
  }
  trunkroom->getStorageFolder(ids, [apply](const QStringList& fields, const QString&, const platform::Error& error) {
    apply(fields, error);
  });
}

// ---- trunk records into books ----

std::shared_ptr<ZKNBook> ZKNBookManager::insertTrunkBook(const std::shared_ptr<ZKNTrunkBook>& trunkBook,
                                                         const std::shared_ptr<ZKNBookUserFolder>& folder,
                                                         quint16 state) {
  // Returns null without inserting when the record is missing or unusable, or when there is no
  // main context. Callers test the result before showing it.
  if (!trunkBook || !isUsableRecord(*trunkBook) || !objectContext_) return nullptr;
  auto book = ZKNBook::insertNewBook(objectContext_);
  if (!book) return nullptr;
  fillFromTrunkBook(*book, *trunkBook, state);
  // A folder given by the caller wins. Otherwise the record's own folder number is looked up, and
  // if that is unknown here too the book is inserted without a folder.
  auto destination = folder;
  if (!destination)
    if (auto f = folderWithTrunkFolderID(qint32(trunkBook->folderID()))) destination = f->userFolder();
  if (destination) book->setFolder(destination);
  book->setSelected(trunkBook->isSelected());
  return book;
}

std::shared_ptr<ZKNBook> ZKNBookManager::insertTrunkBookBackground(
    const std::shared_ptr<ZKNTrunkBook>& trunkBook, quint16 state, const std::shared_ptr<ZKNBookUserFolder>& folder,
    const std::shared_ptr<platform::ManagedObjectContext>& context) {
  // The variant for a context the caller supplies. It reads no manager state: the folder is not
  // looked up from the record's number and the selection is not copied, so a book given no folder
  // stays without one.
  if (!trunkBook || !isUsableRecord(*trunkBook) || !context) return nullptr;
  auto book = ZKNBook::insertNewBook(context);
  if (!book) return nullptr;
  fillFromTrunkBook(*book, *trunkBook, state);
  if (folder) book->setFolder(folder);
  return book;
}

void ZKNBookManager::setBooks(const Books& books, const std::shared_ptr<ZKNBookUserFolder>& folder) {
  for (const auto& book : books)
    if (book) book->setFolder(folder);
}

// Swaps a trunk record's tile for the library book that now stands for it. Browsing and searching
// folders can both show the record, so the notification, which carries the book, may go out twice.
void ZKNBookManager::replaceBrowsingTrunkBookWithBook(const std::shared_ptr<ZKNBook>& book) {
  if (!book) return;
  for (const auto& folder : {browsingFolder_, searchingFolder_})
    if (folder && folder->replaceTrunkBookWithBook(book))
      NotificationCenter::defaultCenter().postNotificationName(ZKNBrowsingTrunkBookReplacedNotification, book.get());
}

// ---- the folder mirror ----

std::shared_ptr<ZKNBookFolder> ZKNBookManager::insertFolderWithTrunkFolder(
    const std::shared_ptr<ZKNTrunkFolder>& trunkFolder) {
  if (!trunkFolder) return nullptr;
  // The trunk room's special numbers decide the folder type: 0 is the library, 9999 the trash and
  // -3 the publish folder. Any other number, such as 12, makes an ordinary user folder.
  const qint32 number = trunkFolder->identifier();
  const qint64 type = number == 0      ? ZKNUserFolderTypeLibrary
                      : number == 9999 ? ZKNUserFolderTypeTrash
                      : number == -3   ? ZKNUserFolderTypePublish
                                       : ZKNUserFolderTypeUser;
  auto record = insertUserFolderWithName(trunkFolder->name(), type);
  if (!record) return nullptr;
  // The count belongs to the ZKNBookFolder and the number and order to its record, so both are
  // filled in. The caller places the folder in userFolders_ or publishFolder_; this method does
  // not.
  auto folder = std::make_shared<ZKNBookFolder>(record);
  folder->setNumberOfTrunkBooks(trunkFolder->bookCount());
  record->setTrunkFolderID(qint64(number));
  record->setDisplayOrder(trunkFolder->displayOrder());
  return folder;
}

void ZKNBookManager::cloudSyncFolders(std::function<void(bool, const platform::Error&)> completion) {
  auto done = [completion](bool changed, const platform::Error& error) {
    if (completion) completion(changed, error);
  };
  auto trunkroom = ZKNConnectedTrunkroom();
  // Folders are not mirrored while a sync task is running. The caller is told that nothing
  // changed, with no error.
  if (!trunkroom || cloudSync_) {
    done(false, platform::Error());
    return;
  }
  std::weak_ptr<ZKNBookManager> weak = weak_from_this();
  trunkroom->getFolders([weak, done](const ZKNTrunkFolderList& trunkFolders, const QString&,
                                     const platform::Error& error) {
    auto self = weak.lock();
    if (!self) return;
    if (!error.isNull()) {
      done(false, error);
      return;
    }
    // A list without the library or the trash would delete them and leave
    // their books without a folder.
    auto listed = [&](qint32 number) {
      return std::any_of(trunkFolders.begin(), trunkFolders.end(),
                         [number](const auto& f) { return f && f->identifier() == number; });
    };
    if (!listed(0) || !listed(9999)) {
      qWarning() << "library: the trunk room's folder list lacks the library or the trash; folders left as they are";
      done(false, trunkError(ZKNTrunkErrorServerStatus));
      return;
    }
    // `remaining` starts with the folders now in userFolders_ and loses those the trunk room
    // accounts for; what is left goes to settleLeftoverFolders. `result` becomes the new list.
    Folders remaining = self->userFolders_, result;
    bool changed = false;
    std::set<const ZKNBookFolder*> matched;
    // Looks for the local folder of a trunk folder, first by trunk ID and then by name. The ID
    // comes first so that a folder renamed in the trunk room is still recognised. The name finds
    // folders without an ID yet, such as ones made on this device. `matched` keeps one local
    // folder from serving two trunk folders.
    auto match = [&](const ZKNTrunkFolder& trunk) -> std::shared_ptr<ZKNBookFolder> {
      Folders candidates = self->userFolders_;
      if (self->publishFolder_) candidates.push_back(self->publishFolder_);
      // A null ID is tested separately because it would convert to 0, the library's number, and a
      // folder unknown to the trunk room would pass for the library.
      for (const auto& f : candidates)
        if (f->userFolder() && !matched.count(f.get()) && !f->userFolder()->trunkFolderID().isNull() &&
            f->userFolder()->trunkFolderID().toLongLong() == trunk.identifier())
          return f;
      for (const auto& f : candidates)
        if (f->userFolder() && !matched.count(f.get()) && f->name() == trunk.name()) return f;
      return nullptr;
    };
    auto drop = [&](const std::shared_ptr<ZKNBookFolder>& f) { std::erase(remaining, f); };
    for (const auto& trunk : trunkFolders) {
      if (!trunk) continue;
      const qint32 number = trunk->identifier();
      // Negative numbers are not shelves of their own, apart from -3; for instance,
      // cloudUpdateTrunkFolderNumbersWithFolder uses -1 for the count of all books.
      if (number < 0 && number != -3) continue;
      if (auto folder = match(*trunk)) {
        // A matched folder takes over the trunk room's name, number and order. Setting the number
        // is what turns a match by name into a match by ID next time.
        matched.insert(folder.get());
        folder->setNumberOfTrunkBooks(trunk->bookCount());
        folder->setName(trunk->name());
        folder->userFolder()->setName(trunk->name());
        folder->userFolder()->setTrunkFolderID(qint64(number));
        folder->userFolder()->setDisplayOrder(trunk->displayOrder());
        if (number == 9999) {
          // The trash is listed only while something is in it. Its tiles are counted by kind,
          // because trunk records are covered by numberOfTrunkBooks.
          qint64 libraryBooks = 0;
          for (const auto& tile : folder->books())
            if (tile && tile->tileKind() == ZKNShelfTileKind::Book) ++libraryBooks;
          // Dropped from `remaining` in either case. Otherwise settleLeftoverFolders would treat
          // an emptied trash as a leftover and remove it a second time.
          drop(folder);
          if (libraryBooks > 0 || folder->numberOfTrunkBooks() > 0) {
            result.push_back(folder);
          } else {
            self->removeFolder(folder);
            changed = true;
          }
        } else if (number != -3) {
          // The publish folder is left out of `result`, because it is held in publishFolder_ and
          // not in userFolders_.
          result.push_back(folder);
          drop(folder);
        }
        continue;
      }
      if (number == 9999) {
        // An empty trash with no local folder is not created, in line with the removal of an empty
        // one above.
        if (trunk->bookCount() > 0)
          if (auto inserted = self->insertFolderWithTrunkFolder(trunk)) result.push_back(inserted);
      } else if (number == -3) {
        if (auto inserted = self->insertFolderWithTrunkFolder(trunk)) self->publishFolder_ = inserted;
      } else if (auto inserted = self->insertFolderWithTrunkFolder(trunk)) {
        result.push_back(inserted);
      }
    }
    // Settled before sorting, because it adds the user's own folders to `result` and they must
    // take their place in the order.
    if (self->settleLeftoverFolders(remaining, result)) changed = true;
    // The sort is stable, so folders with equal display orders keep the order in which they were
    // collected.
    std::stable_sort(result.begin(), result.end(), [](const auto& a, const auto& b) {
      return a->userFolder()->displayOrder().toLongLong() < b->userFolder()->displayOrder().toLongLong();
    });
    // Compares the folder pointers in order, so an added, removed or moved folder counts as a
    // change, while a new name or book count alone does not.
    if (!changed) changed = self->userFolders_ != result;
    self->userFolders_ = result;
    self->save([done, changed](const platform::Error&) { done(changed, platform::Error()); });
  });
}

// Decides what becomes of local folders the trunk room did not list, appending to `kept` those
// that stay in the list. Returns true when at least one was removed.
bool ZKNBookManager::settleLeftoverFolders(const Folders& leftovers, Folders& kept) {
  bool removed = false;
  for (const auto& folder : leftovers) {
    const auto& record = folder->userFolder();
    if (!record) continue;
    // A preinstalled folder is neither removed nor added to `kept`: its record stays, with the
    // display order set here.
    if (record->typeValue() == ZKNUserFolderTypePreinstall) {
      record->setDisplayOrder(qint64(9998));
      continue;
    }
    // A folder the trunk room never knew is the user's own; it stays.
    if (record->trunkFolderID().isNull()) {
      kept.push_back(folder);
      continue;
    }
    // A folder listed before but now missing was removed in the trunk room. The browse lets go of
    // it first, then its books move to the library, and only then is it removed, so the books are
    // out of it by that time.
    if (browsingFolder_ == folder) browsingFolder_.reset();
    if (const Books books = record->books(); !books.empty()) moveLocalBooks(books, libraryFolder());
    removeFolder(folder);
    removed = true;
  }
  return removed;
}

void ZKNBookManager::cloudUpdateTrunkFolderNumbersWithFolder(const std::vector<std::shared_ptr<ZKNTrunkFolder>>& folders) {
  for (const auto& trunk : folders) {
    if (!trunk) continue;
    // The number -1 stands for all books and has its own folder object. Numbers from 0 up are
    // looked up among the mirrored folders, and an unknown one is ignored. Other negative numbers
    // carry no count used here.
    const qint32 number = trunk->identifier();
    if (number == -1) {
      if (allBooksFolder_) allBooksFolder_->setNumberOfTrunkBooks(trunk->bookCount());
    } else if (number >= 0) {
      if (auto folder = folderWithTrunkFolderID(number)) folder->setNumberOfTrunkBooks(trunk->bookCount());
    }
  }
}

// ---- moving and deleting ----

void ZKNBookManager::cloudMoveBooks(const std::vector<ZKNShelfTilePtr>& items, const std::shared_ptr<ZKNBookFolder>& folder,
                                    bool useColud, bool clouding, BooksCompletion completion) {
  auto done = [completion](const Books& books) {
    if (completion) completion(books, QString(), platform::Error());
  };
  if (items.empty()) {
    done({});
    return;
  }
  if (!folder || !folder->userFolder()) {
    // Without a destination nothing can move, so the library books among the items are reported
    // back as not moved.
    done(sortItems(items, &ZKNBook::isBookItem, false).eligible);
    return;
  }
  const qint32 destination = qint32(folder->userFolder()->trunkFolderID().toLongLong());
  // Both switches must be on for the trunk room to be asked. Otherwise, or with no connection, the
  // move is made in the library alone.
  auto trunkroom = useColud && clouding ? ZKNConnectedTrunkroom() : nullptr;
  if (!trunkroom) {
    const Sorted sorted = sortItems(items, &ZKNBook::localMovable, false);
    if (!sorted.eligible.empty()) moveLocalBooks(sorted.eligible, folder);
    // With `useColud` on but the trunk room not asked, the move is recorded by ID and destination.
    // A full or delta sync that succeeds clears the recorded actions.
    if (useColud) addBookMoveActions(sorted.ids, destination);
    done(sorted.refused);
    return;
  }
  const Sorted sorted = sortItems(items, &ZKNBook::cloudMovable, true);
  QStringList ids;
  bool trials = false;
  std::vector<ZKNShelfTilePtr> shown;
  for (const auto& book : sorted.eligible) {
    // Trial books are not sent to the trunk room but are still moved in the library. With trial T,
    // book B and trunk record R, the request names B and R, and the answer then moves T and B
    // locally.
    if (ZKNBookIDIsTrial(book->bookID())) {
      trials = true;
    } else {
      ids.push_back(book->bookID());
      shown.push_back(book);
    }
  }
  for (const auto& record : sorted.trunkRecords) ids.push_back(record->bookID());
  // No IDs means there is nothing to ask the trunk room, so trial books are moved at once.
  // `eligible` holds nothing but trials at this point, since another book would have put its ID in
  // the list.
  if (ids.isEmpty()) {
    if (trials) moveLocalBooks(sorted.eligible, folder);
    done(sorted.refused);
    return;
  }
  // Separate copies for the lambda, which runs when the trunk room has answered and this call has
  // long returned.
  const Books movable = sorted.eligible;
  const auto records = sorted.trunkRecords;
  trunkroom->moveBooks(ids, destination,
                       followTrunkroom(weak_from_this(), sorted,
                                       [folder, movable, records, shown](ZKNBookManager& self) {
                                         const auto& taken = isCloudCacheCompact() ? records : shown;
                                         // The tiles are taken away only when a user folder is
                                         // being browsed. A filter folder is not tied to one
                                         // shelf, so this step leaves its tiles alone.
                                         if (!taken.empty() && self.browsingFolder_ && self.browsingFolder_->userFolder())
                                           self.browsingFolder_->removeBooks(taken);
                                         self.moveLocalBooks(movable, folder);
                                       },
                                       completion));
}

void ZKNBookManager::cloudDeleteBooks(const std::vector<ZKNShelfTilePtr>& items, bool useColud, bool clouding,
                                      BooksCompletion completion) {
  auto done = [completion](const Books& books) {
    if (completion) completion(books, QString(), platform::Error());
  };
  if (items.empty()) {
    done({});
    return;
  }
  auto trunkroom = useColud && clouding ? ZKNConnectedTrunkroom() : nullptr;
  // The same split as in cloudMoveBooks: the books go from the library at once, and with
  // `useColud` on their IDs are recorded as delete actions.
  if (!trunkroom) {
    const Sorted sorted = sortItems(items, &ZKNBook::localDeletable, false);
    if (!sorted.eligible.empty()) removeBooks(sorted.eligible);
    if (useColud) addBookDeleteActions(sorted.ids);
    done(sorted.refused);
    return;
  }
  const Sorted sorted = sortItems(items, &ZKNBook::cloudDeletable, true);
  QStringList ids = sorted.ids;
  for (const auto& record : sorted.trunkRecords) ids.push_back(record->bookID());
  // Reached when the items held neither a deletable book nor a trunk record; no request is sent
  // for an empty list.
  if (ids.isEmpty()) {
    done(sorted.refused);
    return;
  }
  const Books deletable = sorted.eligible;
  const auto records = sorted.trunkRecords;
  trunkroom->removeBooks(ids, followTrunkroom(weak_from_this(), sorted,
                                              [deletable, records](ZKNBookManager& self) {
                                                // Trunk records have no library book for removeBooks
                                                // to act on, so their tiles are taken from the
                                                // browsed folder by hand. This runs only after the
                                                // trunk room has answered without an error.
                                                if (!records.empty() && self.browsingFolder_)
                                                  self.browsingFolder_->removeBooks(records);
                                                self.removeBooks(deletable);
                                              },
                                              completion));
}

// ---- browsing through the trunk room ----

void ZKNBookManager::postCountNotifications(const std::shared_ptr<ZKNBookFolder>& folder) {
  // A null folder is allowed: cloudBrowseFolder posts both notifications with null when it was
  // given no folder.
  auto& center = NotificationCenter::defaultCenter();
  center.postNotificationName(ZKNBookFolderNumberOfBooksChangedNotification, folder.get());
  center.postNotificationName(ZKNBookStackNumberOfBooksChangedNotification, folder.get());
}

void ZKNBookManager::replaceBrowsingStackFromFolder() {
  if (!browsingStack_ || !browsingFolder_) return;
  // Found again by title ID, because adding or reloading books can leave the folder with a
  // different stack object for that title. If the title is no longer there, the old stack stays.
  if (auto stack = browsingFolder_->bookStackWithTitleID(browsingStack_->titleID())) browsingStack_ = stack;
}

void ZKNBookManager::cloudBrowseFolder(const std::shared_ptr<ZKNBookFolder>& folder, qint64 sortOrder, bool stacking,
                                       bool useColud, bool clouding, std::function<void()> beginLocal,
                                       std::function<void()> endLocal, MessageCompletion completion) {
  auto done = [completion](const QString& message, const platform::Error& error) {
    if (completion) completion(message, error);
  };
  const bool compact = isCloudCacheCompact();
  const bool visible = !isCloudBooksInvisible();
  // Every browse takes a new number and the answers below compare it with the current one.
  // Browsing folder A, then B, then A again would pass a test on the folder alone; the number is
  // what rejects answers to the first A.
  const quint64 generation = ++cloudBrowseGeneration_;
  if (compact && visible && beginLocal) beginLocal();
  // The library's books are shown first and the trunk room is asked afterwards. Without the
  // compact cache this callback reports the end of the browse; with it, the paths further down
  // report instead.
  browseFolder(folder, sortOrder, stacking, !visible, [compact, done] {
    if (!compact) done(QString(), platform::Error());
  });
  if (compact && visible && endLocal) endLocal();
  if (!folder) {
    if (compact) {
      postCountNotifications(nullptr);
      done(QString(), platform::Error());
    }
    return;
  }

  // The folder's number in the trunk room, or empty when it has none. An ID of 0 is a real folder,
  // so 0 cannot be used to mean "none".
  std::optional<qint32> number;
  if (folder->userFolder()) {
    if (!folder->userFolder()->trunkFolderID().isNull()) number = qint32(folder->userFolder()->trunkFolderID().toLongLong());
  } else if (compact) {
    // Filters have no record, so they are mapped to the trunk room's collective numbers. The
    // read-to-the-end filter shares -1 with all books and is narrowed down page by page in
    // loadTrunkPages.
    switch (folder->filterFolderType()) {
      case ZKNFilterFolderTypeAll:
      case ZKNFilterFolderTypeReadToTheEnd: number = -1; break;
      case ZKNFilterFolderTypeRecentlyBought: number = -2; break;
      default: break;
    }
  }
  // Without the compact cache only the publish folder goes on to the trunk room. An empty number
  // also compares unequal to -3, so a folder without a number returns here, its completion being
  // left to browseFolder's callback above.
  if (!compact && number != -3) return;
  auto trunkroom = useColud && clouding ? ZKNConnectedTrunkroom() : nullptr;
  if (!trunkroom) {
    if (compact && visible) postCountNotifications(folder);
    done(QString(), platform::Error());
    return;
  }
  if (!number) {
    postCountNotifications(folder);
    done(QString(), platform::Error());
    return;
  }
  std::weak_ptr<ZKNBookManager> weak = weak_from_this();
  if (*number == -3) {
    const qint64 n = qint64(folder->numberOfTrunkBooks());
    if (n <= 0) {
      if (compact) postCountNotifications(folder);
      done(QString(), platform::Error());
      return;
    }
    // Page bounds are inclusive and start at 1. With 650 books the requests are 1 to 300, 301 to
    // 600 and 601 to 650. Each page answers by itself, so the completion can run several times.
    for (qint64 from = 1; from <= n; from += kPublishPage) {
      const qint64 to = std::min(n, from + kPublishPage - 1);
      trunkroom->publishGetBooksPaging(
          from, to, qint32(sortOrder), QString(),
          [weak, folder, generation, done](const ZKNTrunkroom::TrunkBooks& books, const QString& message,
                                           const platform::Error& error) {
            auto self = weak.lock();
            // An answer to an earlier browse, or for a folder no longer shown, is dropped in
            // silence; its completion is not called.
            if (!self || self->cloudBrowseGeneration_ != generation || self->browsingFolder_ != folder) return;
            if (error.isNull()) {
              std::vector<ZKNShelfTilePtr> added;
              for (const auto& trunk : books)
                if (trunk && !self->containsBookWithBookID(trunk->bookID())) added.push_back(trunk);
              if (!added.empty()) folder->addBooks(added);
            }
            self->replaceBrowsingStackFromFolder();
            if (isCloudCacheCompact()) self->postCountNotifications(folder);
            done(message, error);
          });
    }
    return;
  }
  // Checked after the publish folder has been dealt with, so hidden cloud books stop the ordinary
  // folders here but not that one.
  if (!visible) {
    postCountNotifications(folder);
    done(QString(), platform::Error());
    return;
  }
  // The count refresh answers later; the pages are asked for in its completion.
  const qint32 trunkNumber = *number;
  trunkroom->updateFolderBookCount(true, [weak, folder, generation, trunkNumber, sortOrder, done](
                                             const QString& message, const platform::Error& error) {
    auto self = weak.lock();
    // The same test as for publish pages, needed again because the user may have moved on while
    // the counts were being fetched.
    if (!self || self->cloudBrowseGeneration_ != generation || self->browsingFolder_ != folder) return;
    self->loadTrunkPages(folder, trunkNumber, sortOrder, message, error, done);
  });
}

void ZKNBookManager::loadTrunkPages(const std::shared_ptr<ZKNBookFolder>& folder, qint32 trunkFolderID,
                                    qint64 sortOrder, const QString& countMessage, const platform::Error& countError,
                                    MessageCompletion completion) {
  // Shared by the page answers, as are `working` and `folderIDs`: one page's changes must be seen
  // by the next, which a plain captured copy would not allow.
  auto readEnd = std::make_shared<quint64>(0);
  QSet<QString> bareIDs;
  for (const auto& book : noImageBooks()) bareIDs.insert(book->bookID());
  const QStringList shownIDs = folder->localBookIDArray();
  // Starts with the library books now shown; every listed ID is struck out as pages arrive. If a,
  // b and c are shown and the pages list a, c and d, then b is left over and removeUnlisted takes
  // its tile away.
  auto working = std::make_shared<QSet<QString>>(shownIDs.begin(), shownIDs.end());
  if (!countError.isNull()) {
    completion(countMessage, countError);
    return;
  }
  const bool compact = isCloudCacheCompact();
  cloudUpdateTrunkFolderNumbers();
  const bool readEndFolder = isFilter(*folder, ZKNFilterFolderTypeReadToTheEnd);
  const bool allFolder = isFilter(*folder, ZKNFilterFolderTypeAll);
  // The read-to-the-end filter is paged out of the list of all books, so the number of pages must
  // come from that list's count and not from its own.
  const qint64 n = qint64(readEndFolder && allBooksFolder_ ? allBooksFolder_->numberOfTrunkBooks()
                                                           : folder->numberOfTrunkBooks());
  auto removeUnlisted = [this, folder, working] {
    Books gone;
    for (const QString& id : *working)
      if (!ZKNBookIDIsTrial(id))
        if (auto book = bookWithBookID(id)) gone.push_back(book);
    if (!gone.empty()) folder->removeBooks(tiles(gone));
  };
  if (n <= 0) {
    // An empty trunk folder has no page to wait for, so the clean-up is done at once: what was
    // shown, apart from trials, is taken off.
    removeUnlisted();
    if (compact) postCountNotifications(folder);
    completion(QString(), platform::Error());
    return;
  }
  const qint32 number = allFolder ? -1 : trunkFolderID;
  if (number < -2) {
    if (compact) postCountNotifications(folder);
    completion(QString(), platform::Error());
    return;
  }
  const QStringList folderList = folder->userFolder() ? bookIDArrayWithFolder(*folder) : QStringList();
  auto folderIDs = std::make_shared<QSet<QString>>(folderList.begin(), folderList.end());
  const QStringList allList = allBookIDArray();
  // A snapshot of the library's IDs from before the requests, captured by value; `folderIDs`, in
  // contrast, grows as books are moved in.
  const QSet<QString> allIDs(allList.begin(), allList.end());
  // Requests of an earlier load of this folder are withdrawn before new ones are made. Their
  // answers would otherwise mix into the fresh tallies.
  withdrawPages(*folder);
  auto trunkroom = ZKNConnectedTrunkroom();
  if (!trunkroom) {
    completion(QString(), trunkError(ZKNTrunkErrorNotReachable));
    return;
  }

  std::weak_ptr<ZKNBookManager> weak = weak_from_this();
  auto onPage = [weak, folder, readEnd, bareIDs, working, folderIDs, allIDs, readEndFolder, allFolder, removeUnlisted,
                 completion](const ZKNTrunkroom::TrunkBooks& books, const QString& identifier, const QString& message,
                             const platform::Error& error) {
    auto self = weak.lock();
    // Withdrawn or replaced: the browse this page belonged to is over.
    if (!self || self->browsingFolder_ != folder || !folder->browsingConnectionIdentifiers().contains(identifier)) return;
    if (error.isNull()) {
      std::vector<ZKNShelfTilePtr> added;
      Books refreshed;
      for (const auto& trunk : books) {
        if (!trunk) continue;
        const QString id = trunk->bookID();
        if (allIDs.contains(id)) {
          // The library has this book under another folder while the trunk room lists it here, so
          // the trunk room's placing is followed. For filter folders there is nothing to move and
          // the library's own tile stands.
          if (folder->userFolder() && !folderIDs->contains(id))
            if (auto book = self->bookWithBookID(id)) {
              self->moveLocalBooks({book}, folder);
              folderIDs->insert(id);
              // Tested after the move, because a tile may already be in the folder and must not be
              // added twice.
              if (!folder->containsBook(book.get())) added.push_back(book);
            }
        } else if (readEndFolder) {
          if (trunk->isReadFinish()) {
            added.push_back(trunk);
            ++*readEnd;
          }
        } else {
          added.push_back(trunk);
          // Counts finished books the library does not have, so that browsing all books also gives
          // the read-to-the-end filter its number below.
          if (allFolder && trunk->isReadFinish()) ++*readEnd;
        }
        working->remove(id);
        if (bareIDs.contains(id))
          if (auto book = self->bookWithBookID(id)) {
            refreshBookFromTrunkBook(*book, *trunk);
            refreshed.push_back(book);
          }
      }
      if (!added.empty()) folder->addBooks(added);
      if (!refreshed.empty()) {
        // Taken out and put back so that the folder places the books afresh with their refreshed
        // names and dates.
        folder->removeBooks(tiles(refreshed));
        folder->addBooks(tiles(refreshed));
      }
    }
    // A page's identifier is struck off once the page is dealt with, also when it failed. When
    // this returns false, the steps below, the completion among them, are not run for this page.
    if (!folder->removeBrowsingConnectionIdentifier(identifier)) return;
    self->replaceBrowsingStackFromFolder();
    removeUnlisted();
    if (readEndFolder) {
      folder->setNumberOfTrunkBooks(*readEnd);
    } else if (allFolder) {
      if (auto readEndFilter = self->folderWithFilterFolderType(ZKNFilterFolderTypeReadToTheEnd))
        readEndFilter->setNumberOfTrunkBooks(*readEnd);
    }
    if (isCloudCacheCompact()) self->postCountNotifications(folder);
    completion(message, error);
  };

  qint64 from = 1;
  qint64 size = kFirstFolderPage;
  while (from <= n) {
    const qint64 to = std::min(n, from + size - 1);
    // With 1500 books the ranges are 1 to 500, 501 to 1300 and 1301 to 1500. The identifier is
    // stored once the call has returned, and onPage ignores identifiers the folder does not hold,
    // so answers must arrive later and not inside the call.
    folder->addBrowsingConnedtionIdentifier(
        trunkroom->getBooksPaging(number, size, from, to, qint32(sortOrder), QString(), QString(), onPage));
    from = to + 1;
    size = kNextFolderPage;
  }
}

void ZKNBookManager::cloudEndBrowsingFolder(bool forget) {
  // Makes the answers still under way for publish pages and count refreshes out of date. Folder
  // pages are stopped by withdrawing their identifiers instead.
  ++cloudBrowseGeneration_;
  if (isCloudCacheCompact()) {
    if (browsingFolder_) withdrawPages(*browsingFolder_);
  } else {
    cancelBrowseFolder();
  }
  // The tiles are emptied even when the folder is kept. With `forget` false the same folder and
  // stack objects remain in place for a later browse.
  if (browsingStack_) browsingStack_->emptyAllBooks();
  if (browsingFolder_) browsingFolder_->emptyAllBooks();
  if (forget) {
    browsingStack_.reset();
    browsingFolder_.reset();
  }
}

void ZKNBookManager::cloudSortBrowseFoler(qint64 sortOrder, bool, bool, bool) {
  if (browsingFolder_) {
    // The order is set before the reload, which applies it. The stack is then looked up again,
    // since the reload may have rebuilt it.
    browsingFolder_->setBrowsingSortOrder(sortOrder);
    browsingFolder_->reloadBooks();
    replaceBrowsingStackFromFolder();
  }
  if (searchingFolder_) {
    searchingFolder_->setBrowsingSortOrder(sortOrder);
    searchingFolder_->reloadBooks();
  }
}

bool ZKNBookManager::canCloudSortBrowseFolder(bool useColud, bool clouding) const {
  // The publish folder, number -3, cannot be re-sorted in any mode. The null test keeps folders
  // without a trunk ID out of the comparison.
  if (browsingFolder_ && browsingFolder_->userFolder() && !browsingFolder_->userFolder()->trunkFolderID().isNull() &&
      browsingFolder_->userFolder()->trunkFolderID().toLongLong() == -3)
    return false;
  if (!(useColud && clouding) || !isCloudCacheCompact()) return true;
  // While pages are still on their way the folder is incomplete, so sorting waits until no request
  // identifier is left.
  return !browsingFolder_ || browsingFolder_->browsingConnectionIdentifiers().isEmpty();
}

// ---- dropping cached cloud data ----

void ZKNBookManager::cloudRemoveAllCache() {
  // The browse is stopped and the folders and stacks are let go before the reset, because they
  // refer to records that resetManagedObjects does away with.
  cancelBrowseFolder();
  browsingFolder_.reset();
  browsingStack_.reset();
  searchingFolder_.reset();
  allBooksFolder_.reset();
  filterFolders_.clear();
  publishFolder_.reset();
  userFolders_.clear();
  resetManagedObjects();
  // The reset drops the records but not the books on disk: without their
  // records the user's downloaded books would vanish from the shelf for good.
  rebuildBooksFromDirectory();
  // The import history goes along with the records it speaks of.
  ZKNBookCloudSyncFactory::shared().removeImportHistory();
}

namespace {

// Changes made on a private child of the main context: pushed into the main
// context, which is saved (then the caller hears), then into the file.
void saveThroughContexts(const std::shared_ptr<platform::ManagedObjectContext>& child,
                         const std::shared_ptr<platform::ManagedObjectContext>& main,
                         const std::shared_ptr<platform::ManagedObjectContext>& storage,
                         std::function<void()> completion) {
  platform::Error error;
  // A failed save is logged and the chain goes on, so the completion is still called and the
  // caller does not wait for ever.
  if (!child->save(&error)) qWarning() << "library: saving the cache removal failed:" << error.localizedDescription();
  platform::RunLoop::mainQueueAsync([main, storage, completion] {
    platform::Error e;
    if (main && !main->save(&e)) qWarning() << "library: saving the main context failed:" << e.localizedDescription();
    // Runs on the main queue after the main context's save, but before the store is written. A
    // caller must not take it to mean that the change is on disk.
    if (completion) completion();
    if (storage)
      storage->performBlock([storage] {
        platform::Error s;
        if (!storage->save(&s)) qWarning() << "library: writing the store failed:" << s.localizedDescription();
      });
  });
}

}  // namespace

namespace {

// Runs `work` on a new private child of the main context, then saves it into
// the main context, which is saved (then the caller hears), then the file.
void onPrivateChild(const std::shared_ptr<platform::ManagedObjectContext>& main,
                    const std::shared_ptr<platform::ManagedObjectContext>& storage,
                    std::function<void(const std::shared_ptr<platform::ManagedObjectContext>&)> work,
                    std::function<void()> completion) {
  if (!main) {
    // Even with nothing to do, the completion is delivered through the main queue, so callers see
    // the same asynchronous behaviour in both cases.
    platform::RunLoop::mainQueueAsync([completion] {
      if (completion) completion();
    });
    return;
  }
  auto child = platform::ManagedObjectContext::create(platform::ManagedObjectContext::ConcurrencyType::PrivateQueue);
  child->setParentContext(main);
  // `work` runs on the child's private queue and must use objects fetched from the child it is
  // handed, not those of the main context. Capturing `child` keeps it alive until the block has
  // run.
  child->performBlock([child, main, storage, work, completion] {
    work(child);
    saveThroughContexts(child, main, storage, completion);
  });
}

}  // namespace

void ZKNBookManager::cloudRemoveThumbnailCacheBackground(std::function<void()> completion) {
  // Clears the images of every book in the store, downloaded ones too. The records stay; books
  // without images can be filled again by loadTrunkPages through refreshBookFromTrunkBook.
  onPrivateChild(
      objectContext_, storageContext_,
      [](const std::shared_ptr<platform::ManagedObjectContext>& child) {
        for (const auto& object : child->executeFetchRequest(platform::FetchRequest(ZKNBook::EntityName)))
          if (auto book = ZKNBook::bookWithObject(object)) {
            book->setThumbnailImage(QByteArray());
            book->setSpineImage(QByteArray());
          }
      },
      std::move(completion));
}

void ZKNBookManager::cloudRemoveTrunkCacheBackground(std::function<void()> completion) {
  // No tile may stand for a record that is about to be deleted.
  if (browsingStack_) browsingStack_->emptyAllBooks();
  if (browsingFolder_) browsingFolder_->removeAllBooks();
  if (searchingFolder_) searchingFolder_->removeAllBooks();
  onPrivateChild(
      objectContext_, storageContext_,
      [](const std::shared_ptr<platform::ManagedObjectContext>& child) {
        platform::FetchRequest request(ZKNBook::EntityName);
        // Only books in the uploaded state are fetched, the state syncLocalFolder gives to those
        // it inserts from trunk records. Books in another state keep their records.
        request.setPredicate(platform::Key(QStringLiteral("state")) == QVariant(qint64(ZKNBookStateUploaded)));
        const auto objects = child->executeFetchRequest(request);
        // Walks from the last index down to 0. The test comes before the decrement takes effect in
        // the body, so an empty result is skipped and the unsigned index is not used after
        // wrapping.
        for (size_t i = objects.size(); i-- > 0;) {
          auto book = ZKNBook::bookWithObject(objects[i]);
          if (!book) continue;
          // The book's jumps are deleted and its folder link is cut while the book still exists,
          // so that no record is left pointing at a deleted one.
          for (const auto& jump : book->linkJumps()) child->deleteObject(jump->managedObject());
          book->setFolder(nullptr);
          child->deleteObject(book->managedObject());
        }
      },
      std::move(completion));
}
