// The current-folder and the delta synchronisation.
#include <QDebug>
#include <algorithm>
#include <limits>
#include <numeric>

#include "cloud/ZKNTrunkErrors.h"
#include "cloud/sync/ZKNBookCloudSyncImpl.h"
#include "cloud/sync/ZKNCloudSyncSupport.h"
#include "cloud/trunkroom/ZKNTrunkroomImpl.h"
#include "platform/core/NotificationCenter.h"

using platform::Error;
using Books = std::vector<std::shared_ptr<ZKNBook>>;

namespace {

const QString kSynchronizeFolderPage = QStringLiteral("synchronize_folder.asp");
const QString kStoragePage = QStringLiteral("get_storage_folder.asp");
// Stands in where a folder has no trunk number. It is held as a qint64 so it can be compared
// directly with the numbers trunkNumber returns, and start() treats it as nothing to synchronise.
constexpr qint64 kNoFolder = std::numeric_limits<qint32>::max();

void cancelRequest(const QString& page, const QString& identifier) {
  // An empty identifier means no request was recorded in that slot, so cancel() may pass all its
  // slots whichever step the task had reached.
  if (identifier.isEmpty()) return;
  if (auto manager = ZKNTrunkManager::sharedManager()) manager->cancelConnectionsWithInterface(page, {identifier});
}

// Copies the trunk room's read-end and bookmark flags; true when one changed.
bool copyFlags(ZKNBook& book, const ZKNTrunkBook& trunk) {
  // Each flag is compared before it is set, so a book that already agrees gets no setter call. The
  // delta synchronisation posts its state notification on the strength of this result.
  bool changed = false;
  if (book.flagReadEnd().toBool() != trunk.isReadFinish()) {
    book.setFlagReadEnd(trunk.isReadFinish());
    changed = true;
  }
  if (book.flagBookmark().toBool() != trunk.hasBookmark()) {
    book.setFlagBookmark(trunk.hasBookmark());
    changed = true;
  }
  return changed;
}

std::shared_ptr<ZKNBookUserFolder> boundUserFolder(ZKNBookManager& library, qint64 trunkFolderID) {
  // Null when no local folder is bound to the number, or when the bound one has no user folder.
  // Code that moves a book must test for this; code that inserts one passes the null on as the
  // folder.
  auto folder = library.folderWithTrunkFolderID(qint32(trunkFolderID));
  return folder ? folder->userFolder() : nullptr;
}

}  // namespace

// ---- current folder ----

ZKNBookCloudCurrentSyncImpl::Diff ZKNBookCloudCurrentSyncImpl::diff(const QStringList& local, const QStringList& trunk) {
  // Sorts positions instead of the strings, so the merge can report indices into the caller's own
  // lists. For the IDs c, a, b it yields 1, 2, 0.
  auto sortedOrder = [](const QStringList& ids) {
    std::vector<size_t> order(size_t(ids.size()));
    std::iota(order.begin(), order.end(), size_t(0));
    // Stability keeps equal IDs in list order, so when an ID is repeated the earliest copies pair
    // up and the later ones are left over.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return ids[qsizetype(a)] < ids[qsizetype(b)]; });
    return order;
  };
  const auto l = sortedOrder(local), t = sortedOrder(trunk);
  Diff out;
  size_t i = 0, j = 0;
  // The smaller ID cannot occur further on in the other sorted list, so it is known to be
  // unmatched. With local b, a, a and trunk a, c: the first a pairs, the second a (index 2) and b
  // (index 0) are removed, and c (index 1) arrives.
  while (i < l.size() && j < t.size()) {
    const QString& a = local[qsizetype(l[i])];
    const QString& b = trunk[qsizetype(t[j])];
    if (a == b) {
      ++i, ++j;
    } else if (a < b) {
      out.removed.push_back(l[i++]);
    } else {
      out.arrived.push_back(t[j++]);
    }
  }
  // At most one of these loops runs: whatever remains once the other list is used up has no
  // partner.
  for (; i < l.size(); ++i) out.removed.push_back(l[i]);
  for (; j < t.size(); ++j) out.arrived.push_back(t[j]);
  return out;
}

void ZKNBookCloudCurrentSyncImpl::start(Completion completion) {
  auto room = std::dynamic_pointer_cast<ZKNTrunkroomImpl>(ZKNConnectedTrunkroom());
  auto library = ZKNBookManager::sharedManager();
  if (!room || !library) return zkcloudsync::completeLater(std::move(completion), Error());
  browsingFolder_ = library->browsingFolder();
  // A user folder supplies its own trunk number and the recent-buy filter becomes -2. Any other
  // shelf keeps kNoFolder and ends below without an error.
  qint64 number = kNoFolder;
  if (browsingFolder_ && browsingFolder_->userFolder())
    number = zkcloudsync::trunkNumber(browsingFolder_->userFolder(), kNoFolder);
  else if (zkcloudsync::isFilter(browsingFolder_, ZKNFilterFolderTypeRecentlyBought))
    number = -2;
  // The callbacks hold the task weakly, so a pending request does not keep it alive. If the task
  // is gone or cancelled when an answer arrives, the completion is not called.
  std::weak_ptr<ZKNBookCloudCurrentSyncImpl> weak = weak_from_this();
  if (number == -2) {
    getBookListPagingIdentifier_ = room->getBooksWithFolder(
        -2, QString(), [weak, completion](const TrunkBooks& books, const QString&, const Error& error) {
          auto self = weak.lock();
          if (!self || self->canceled_) return;
          // The recent-buy list is a courtesy: its failure is no failure of the task.
          if (error) return completion(Error());
          self->syncFilterFolder(-2, books, completion);
        });
    return;
  }
  if (number == kNoFolder || number < 0) return zkcloudsync::completeLater(std::move(completion), Error());
  const qint32 folderID = qint32(number);
  // Two steps: the book count and the last action date go out first, and the full list is
  // requested only when the answer reports a change.
  synchronizeFolderIdentifier_ = room->synchronizeFolder(
      folderID, qint64(browsingFolder_->numberOfTrunkBooks()), library->bookActionLastDate(),
      [weak, completion, folderID](bool changed, const QString&, const Error& error) {
        auto self = weak.lock();
        if (!self || self->canceled_) return;
        // The connection is looked up again because this runs when the answer arrives, and the
        // room used for the first request may no longer be connected.
        auto room = std::dynamic_pointer_cast<ZKNTrunkroomImpl>(ZKNConnectedTrunkroom());
        // An unchanged folder also ends here, with the error empty, which counts as success.
        if (error || !changed) return completion(error);
        if (!room) return completion(ZKNTrunkNotReachableError());
        self->getBookListPagingIdentifier_ = room->synchronizeBookListWithFolder(
            folderID, QString(), [weak, completion](const TrunkBooks& books, const QString&, const Error& error) {
              auto self = weak.lock();
              if (!self || self->canceled_) return;
              if (error) return completion(error);
              self->syncLocalFolder(self->browsingFolder_, books, completion);
            });
      });
}

void ZKNBookCloudCurrentSyncImpl::cancel() {
  // Set before the requests are cancelled, so an answer that still gets through is dropped. The
  // callbacks must test this flag before they touch browsingFolder_, which is reset next.
  canceled_ = true;
  browsingFolder_.reset();
  cancelRequest(kSynchronizeFolderPage, synchronizeFolderIdentifier_);
  cancelRequest(ZKNTrunkBookListInterface, getBookListPagingIdentifier_);
  cancelRequest(kStoragePage, getStorageIdentifier_);
}

void ZKNBookCloudCurrentSyncImpl::end(const Error& error, Completion completion) {
  auto library = ZKNBookManager::sharedManager();
  if (!library) return completion(error);
  std::weak_ptr<ZKNBookCloudCurrentSyncImpl> weak = weak_from_this();
  // Saves even when an error is being reported, since books may already have been inserted or
  // moved. The completion receives the task's error; the result of the save itself is not passed
  // on.
  library->save([weak, error, completion](const Error&) {
    auto self = weak.lock();
    if (!self || self->canceled_) return;
    completion(error);
  });
}

void ZKNBookCloudCurrentSyncImpl::syncLocalFolder(const std::shared_ptr<ZKNBookFolder>& folder,
                                                  const TrunkBooks& trunkBooks, Completion completion) {
  auto library = ZKNBookManager::sharedManager();
  if (!library || canceled_) return;
  // Entries without a book ID are dropped before the IDs are collected, so that the indices diff()
  // returns fit both this list and the ID list.
  TrunkBooks trunk;
  for (const auto& b : trunkBooks)
    if (b && !b->bookID().isEmpty()) trunk.push_back(b);
  // Without a user folder the local list is empty, so nothing counts as removed. The arrived books
  // are then skipped as well, and the run goes straight on to the save.
  const auto record = folder ? folder->userFolder() : nullptr;
  Books local = record ? record->books() : Books();
  QStringList localIDs, trunkIDs;
  for (const auto& b : local) localIDs.push_back(b->bookID());
  for (const auto& b : trunk) trunkIDs.push_back(b->bookID());
  const Diff d = diff(localIDs, trunkIDs);
  TrunkBooks arrived;
  Books removed;
  for (size_t i : d.arrived) arrived.push_back(trunk[i]);
  for (size_t i : d.removed) removed.push_back(local[i]);

  std::weak_ptr<ZKNBookCloudCurrentSyncImpl> weak = weak_from_this();
  // Removals wait until the arrivals are done. Both paths below go through here, so moveRemoved()
  // runs even when nothing arrived.
  auto afterArrived = [weak, removed, completion] {
    auto self = weak.lock();
    if (!self || self->canceled_) return;
    self->moveRemoved(removed, completion);
  };
  if (arrived.empty() || !record) return afterArrived();
  QStringList arrivedIDs;
  for (const auto& t : arrived) arrivedIDs.push_back(t->bookID());
  // Later, on the main loop; only the arrived books are looked up.
  platform::RunLoop::mainQueueAsync([weak, arrived, arrivedIDs, folder, record, afterArrived] {
    auto self = weak.lock();
    auto library = ZKNBookManager::sharedManager();
    if (!self || self->canceled_ || !library) return;
    // A book new to this folder may already be in the library under another one. It is then moved
    // here instead of being inserted a second time.
    QHash<QString, std::shared_ptr<ZKNBook>> held;
    for (const auto& book : library->booksWithBookIDArray(arrivedIDs)) held.insert(book->bookID(), book);
    const auto& browsing = library->browsingFolder();
    Books collected;
    // The lookup was made before the loop, so it misses books inserted during it. If a new ID is
    // listed twice, the second row finds the first one's book here and makes no duplicate.
    QHash<QString, std::shared_ptr<ZKNBook>> made;
    for (const auto& trunk : arrived) {
      auto book = held.value(trunk->bookID(), made.value(trunk->bookID()));
      if (book) {
        // Must come before setFolder(), because it tests the folder the book is leaving.
        // Afterwards book->folder() would already be the new one and the book would stay on the
        // shelf.
        if (browsing && browsing->userFolder() && browsing->userFolder() == book->folder())
          browsing->removeBooks({book});
        if (book->folder() != record) book->setFolder(record);
        copyFlags(*book, *trunk);
        collected.push_back(book);
      } else if (auto inserted = library->insertTrunkBook(trunk, record, ZKNBookStateUploaded)) {
        made.insert(trunk->bookID(), inserted);
        collected.push_back(inserted);
      }
    }
    const auto& mine = self->browsingFolder_;
    // The shelf gains the books only if the folder browsed when the task started is this folder or
    // the filter that shows all books. `folder` cannot be null here, as `record` was taken from
    // it.
    if (mine && !collected.empty() &&
        (mine->isEqual(*folder) || zkcloudsync::isFilter(mine, ZKNFilterFolderTypeAll)))
      mine->addBooks(zkcloudsync::tiles(collected));
    afterArrived();
  });
}

void ZKNBookCloudCurrentSyncImpl::moveRemoved(const Books& removed, Completion completion) {
  // With nothing to move the run still passes through end(), which saves the arrivals.
  if (removed.empty()) return end(Error(), completion);
  auto room = ZKNConnectedTrunkroom();
  QStringList ids;
  for (const auto& b : removed) ids.push_back(b->bookID());
  std::weak_ptr<ZKNBookCloudCurrentSyncImpl> weak = weak_from_this();
  auto apply = [weak, removed, completion](const QStringList& fields, const Error& error) {
    auto self = weak.lock();
    auto library = ZKNBookManager::sharedManager();
    if (!self || self->canceled_ || !library) return;
    // Answers belong to books by position alone, so a count that differs makes the pairing
    // unusable. Three books with two fields leave all three in their folders.
    if (!error && fields.size() == qsizetype(removed.size())) {
      for (size_t i = 0; i < removed.size(); ++i) {
        bool ok = false;
        const qint64 number = fields[qsizetype(i)].trimmed().toLongLong(&ok);
        // A field that is not a number, or names a folder with no local counterpart, leaves the
        // book's folder as it was.
        if (auto target = ok ? boundUserFolder(*library, number) : nullptr) removed[i]->setFolder(target);
      }
    }
    // They left this folder whatever the lookup answered.
    if (const auto& browsing = library->browsingFolder()) browsing->removeBooks(zkcloudsync::tiles(removed));
    self->end(error, completion);
  };
  // A missing connection takes the same route as a failed lookup: the books still leave the shelf
  // and the library is saved before the error is reported.
  if (!room) return apply({}, ZKNTrunkNotReachableError());
  getStorageIdentifier_ = room->getStorageFolder(
      ids, [apply](const QStringList& fields, const QString&, const Error& error) { apply(fields, error); });
}

void ZKNBookCloudCurrentSyncImpl::syncFilterFolder(qint32 folderNumber, const TrunkBooks& trunkBooks,
                                                   Completion completion) {
  auto library = ZKNBookManager::sharedManager();
  if (!library) return completion(Error());
  QStringList ids;
  for (const auto& trunk : trunkBooks)
    if (trunk && !trunk->bookID().isEmpty()) ids.push_back(trunk->bookID());
  QHash<QString, std::shared_ptr<ZKNBook>> held;
  for (const auto& book : library->booksWithBookIDArray(ids)) held.insert(book->bookID(), book);
  Books made;
  for (const auto& trunk : trunkBooks) {
    // Books already held are left untouched, flags and folder included. Inserted ones join `held`
    // below, so a repeated row is skipped too.
    if (!trunk || trunk->bookID().isEmpty() || held.contains(trunk->bookID())) continue;
    if (auto book = library->insertTrunkBook(trunk, boundUserFolder(*library, trunk->folderID()), ZKNBookStateUploaded)) {
      held.insert(trunk->bookID(), book);
      made.push_back(book);
    }
  }
  const auto& browsing = browsingFolder_;
  // New books appear at once on the shelf of all books, and on the recent-buy shelf only when that
  // list (-2) is the one being applied.
  if (!made.empty() && (zkcloudsync::isFilter(browsing, ZKNFilterFolderTypeAll) ||
                        (folderNumber == -2 && zkcloudsync::isFilter(browsing, ZKNFilterFolderTypeRecentlyBought))))
    browsing->addBooks(zkcloudsync::tiles(made));
  end(Error(), completion);
}

// ---- delta ----

void ZKNBookCloudDeltaSyncImpl::start(Completion completion) {
  auto room = std::dynamic_pointer_cast<ZKNTrunkroomImpl>(ZKNConnectedTrunkroom());
  auto library = ZKNBookManager::sharedManager();
  if (!room || !library) return zkcloudsync::completeLater(std::move(completion), Error());
  // Read once and used for both requests, so the change check and the list that follows cover the
  // same span even if the log moves on in between.
  const QString lastDate = library->bookActionLastDate();
  std::weak_ptr<ZKNBookCloudDeltaSyncImpl> weak = weak_from_this();
  synchronizeFolderIdentifier_ = room->synchronizeFolder(
      -1, qint64(room->numberOfAllBooks()), lastDate,
      [weak, completion, lastDate](bool changed, const QString&, const Error& error) {
        auto self = weak.lock();
        if (!self || self->canceled_) return;
        if (error || !changed) return completion(error);
        auto room = std::dynamic_pointer_cast<ZKNTrunkroomImpl>(ZKNConnectedTrunkroom());
        if (!room) return completion(ZKNTrunkNotReachableError());
        self->getBookListPagingIdentifier_ = room->getBooksWithFolder(
            -1, lastDate, [weak, completion](const TrunkBooks& books, const QString&, const Error& error) {
              auto self = weak.lock();
              if (!self || self->canceled_) return;
              if (error) return completion(error);
              self->syncDeltaFolder(books, [completion] { completion(Error()); });
            });
      });
}

void ZKNBookCloudDeltaSyncImpl::cancel() {
  canceled_ = true;
  cancelRequest(kSynchronizeFolderPage, synchronizeFolderIdentifier_);
  cancelRequest(ZKNTrunkBookListInterface, getBookListPagingIdentifier_);
}

void ZKNBookCloudDeltaSyncImpl::syncDeltaFolder(const TrunkBooks& trunkBooks, std::function<void()> completion) {
  auto library = ZKNBookManager::sharedManager();
  // An empty change list completes at once, without a save.
  if (!library || !library->objectContext() || trunkBooks.empty()) return completion();
  const auto& browsing = library->browsingFolder();
  // The fallbacks here are 0 and -1, while a book's old folder falls back to kNoFolder. Two
  // missing numbers therefore never compare equal, and a book without a trunk folder is not taken
  // for one leaving the shelf.
  const qint64 browsed = browsing ? zkcloudsync::trunkNumber(browsing->userFolder(), 0) : -1;
  // Gathers the shelf changes over all slices, so the shelf is updated once at the end: `made` for
  // new books, `entered` and `left` for those joining or leaving the browsed folder.
  struct Lists {
    Books made, entered, left;
    QHash<QString, std::shared_ptr<ZKNBook>> made_;
  };
  // Shared, because the slices and the final step can run after this function has returned.
  auto lists = std::make_shared<Lists>();
  std::weak_ptr<ZKNBookCloudDeltaSyncImpl> weak = weak_from_this();
  // Only the listed books are looked up, a slice a turn, so a long change
  // list never reads the whole library in one go.
  auto slice = [weak, trunkBooks, browsed, lists](qint64 begin, qint64 end) {
    auto self = weak.lock();
    auto library = ZKNBookManager::sharedManager();
    if (!self || self->canceled_ || !library) return false;
    QStringList ids;
    for (qint64 i = begin; i < end; ++i)
      if (const auto& t = trunkBooks[size_t(i)]; t && !t->bookID().isEmpty()) ids.push_back(t->bookID());
    QHash<QString, std::shared_ptr<ZKNBook>> held;
    for (const auto& book : library->booksWithBookIDArray(ids)) held.insert(book->bookID(), book);
    auto& center = platform::NotificationCenter::defaultCenter();
    for (qint64 i = begin; i < end; ++i) {
      const auto& trunk = trunkBooks[size_t(i)];
      if (!trunk || trunk->bookID().isEmpty()) continue;
      // `held` was filled before the loop, so a book inserted earlier in the same slice is found
      // only through made_.
      auto book = held.value(trunk->bookID(), lists->made_.value(trunk->bookID()));
      if (!book) {
        if (auto inserted = library->insertTrunkBook(trunk, boundUserFolder(*library, trunk->folderID()),
                                                     ZKNBookStateUploaded)) {
          lists->made_.insert(trunk->bookID(), inserted);
          lists->made.push_back(inserted);
          if (trunk->folderID() == browsed) lists->entered.push_back(inserted);
        }
        continue;
      }
      // Read before the move, since setFolder() replaces it. While folder 5 is browsed, a book
      // going from 5 to 7 is listed as left and one going from 3 to 5 as entered; a move from 3 to
      // 7 does not concern the shelf.
      const qint64 before = zkcloudsync::trunkNumber(book->folder(), kNoFolder);
      // A book whose new trunk folder has no local folder stays where it is.
      if (before != trunk->folderID())
        if (auto target = boundUserFolder(*library, trunk->folderID())) {
          book->setFolder(target);
          if (before == browsed) lists->left.push_back(book);
          else if (trunk->folderID() == browsed) lists->entered.push_back(book);
        }
      // Posted only when a flag really changed; a change of folder alone sends no notification
      // from here.
      if (copyFlags(*book, *trunk)) center.postNotificationName(ZKNBookStateChangedNotification, book.get());
    }
    return true;
  };
  auto finished = [weak, lists, completion](qint64) {
    auto self = weak.lock();
    auto library = ZKNBookManager::sharedManager();
    if (!self || self->canceled_ || !library) return;
    if (const auto& shown = library->browsingFolder()) {
      // The shelf of all books needs just the new ones, as a change of folder does not alter what
      // belongs on it. Other shelves take the books that entered the browsed folder.
      const Books& joined = zkcloudsync::isFilter(shown, ZKNFilterFolderTypeAll) ? lists->made : lists->entered;
      if (!joined.empty()) shown->addBooks(zkcloudsync::tiles(joined));
      if (!lists->left.empty()) shown->removeBooks(zkcloudsync::tiles(lists->left));
    }
    // The completion waits for the save but is not told of its error. Cancelling while the save
    // runs still suppresses it.
    library->save([weak, completion](const Error&) {
      auto self = weak.lock();
      if (!self || self->canceled_) return;
      completion();
    });
  };
  library->objectContext()->performBlockInChunks(qint64(trunkBooks.size()), DeltaChunk, slice, finished);
}
