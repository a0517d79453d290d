// Browse and search: filling the browsed folder, and the search folder from
// the library store or from the trunk room's pages.
#include <QSet>
#include <algorithm>
#include <memory>

#include "cloud/ZKNBookCloudSync.h"
#include "foundation/ZKNReachability.h"
#include "library/ZKNBook.h"
#include "library/ZKNBookFolder.h"
#include "library/ZKNBookFolderBrowser.h"
#include "library/ZKNBookManager.h"
#include "library/ZKNBookStack.h"
#include "library/ZKNBookUserFolder.h"
#include "library/neighbours/ZKNTrunkManager.h"
#include "platform/core/RunLoop.h"

using platform::Key;
using platform::Predicate;

namespace {

// The first page of a trunk room search is small so that it can show early; the later pages are
// larger to keep the number of requests down.
constexpr qint64 kFirstSearchPage = 100;
constexpr qint64 kNextSearchPage = 1000;
// A library search shows this many books in the keystroke's own turn, the
// first in the folder's order, and adds the rest a slice per turn.
constexpr size_t kFirstSearchScreen = 200;
// Upper bound of what one turn of the main queue adds, so that a large result does not hold up
// typing.
constexpr size_t kSearchSlice = 1000;


// Widens books to tiles for the folder calls, keeping their order.
std::vector<ZKNShelfTilePtr> tiles(const ZKNBookManager::Books& books) { return {books.begin(), books.end()}; }

}  // namespace

// ---- browsing ----

void ZKNBookManager::browseFolder(const std::shared_ptr<ZKNBookFolder>& folder, qint64 sortOrder, bool stacking,
                                  bool local, std::function<void()> completion) {
  // The old folder is deselected and emptied while browsingFolder_ still points at it. A null
  // folder ends here, with nothing browsed.
  if (browsingFolder_) browsingFolder_->deselectAll();
  // The open stack is forgotten only on a change of folder. Loading the same folder again keeps
  // it, so that its new counterpart can be looked up below.
  if (folder != browsingFolder_) browsingStack_.reset();
  if (browsingFolder_) browsingFolder_->removeAllBooks();
  browsingFolder_ = folder;
  if (!folder) return;
  folder->setStacking(stacking);
  folder->prepareBrowsingBooks(sortOrder);

  // In compact mode the folder is filled from the library in this same call, with no browser
  // involved, and completion is not used.
  if (isCloudCacheCompact()) {
    folder->addBooks(tiles(booksInFolder(*folder, sortOrder)));
    // Refilling may build new stack objects, so the open stack is matched by its title ID. If the
    // title no longer has a stack, the old pointer stays.
    if (browsingStack_)
      if (auto stack = folder->bookStackWithTitleID(browsingStack_->titleID())) browsingStack_ = stack;
    return;
  }
  // A browser already at work on an equal folder is left to finish instead of being started again.
  if (folderBrowser_ && folderBrowser_->browsingFolder() && folderBrowser_->browsingFolder()->isEqual(*folder)) return;
  // A browser still filling another folder would add its pages here.
  if (folderBrowser_) folderBrowser_->cancel();
  auto browser = std::make_shared<ZKNBookFolderBrowser>(folder, folder, sortOrder, stacking, local);
  // Stored before start(), because the end handler compares itself with folderBrowser_ even if it
  // should run at once.
  folderBrowser_ = browser;
  std::weak_ptr<ZKNBookManager> weak = weak_from_this();
  // The handler holds the browser, which keeps it alive until it has ended. The manager is held
  // weakly, and if it is gone completion is not called.
  browser->start([weak, browser, completion] {
    auto self = weak.lock();
    if (!self) return;
    // By now another browser may have taken the place of this one, and that one must not be
    // dropped.
    if (self->folderBrowser_ == browser) self->folderBrowser_.reset();
    self->browseFolderDidEnd();
    if (completion) completion();
  });
}

void ZKNBookManager::cancelBrowseFolder() {
  // Cancelled before the pointer is released, since the handler given to start() may still hold
  // the browser. The sync that follows browsing is stopped as well.
  if (folderBrowser_) folderBrowser_->cancel();
  folderBrowser_.reset();
  cancelCurrentSync();
}

void ZKNBookManager::cancelCurrentSync() {
  // Only a sync of the current folder is stopped. For another kind of sync, or none at all, the
  // cast gives null and cloudSync_ stays as it is.
  if (!std::dynamic_pointer_cast<ZKNBookCloudCurrentSync>(cloudSync_)) return;
  cloudSync_->cancel();
  cloudSync_.reset();
}

// Once the folder is filled, its cloud sync starts. The result is ignored, so a failed sync does
// not disturb the browsing.
void ZKNBookManager::browseFolderDidEnd() { cloudSyncCurrentFolder([](const platform::Error&) {}); }

// Remembers the open stack, which browseFolder uses to find it again after a refill.
void ZKNBookManager::browseStack(const std::shared_ptr<ZKNBookStack>& stack, qint64) { browsingStack_ = stack; }

// ---- searching ----

Predicate ZKNBookManager::searchPredicate(const QString& text, bool publish) {
  // One match in the title, the writer or either reading is enough; containsCD ignores case and
  // diacritics. For a publish search the book must also lie in a folder of the publish type.
  const Predicate names = Key(QStringLiteral("bookName")).containsCD(text) ||
                          Key(QStringLiteral("bookNameKana")).containsCD(text) ||
                          Key(QStringLiteral("writerName")).containsCD(text) ||
                          Key(QStringLiteral("writerNameKana")).containsCD(text);
  return publish ? names && (Key(QStringLiteral("folder.type")) == QVariant(qint64(ZKNUserFolderTypePublish))) : names;
}

void ZKNBookManager::startSearchingWithSortOrder(qint64 sortOrder, bool stacking) {
  // Pages still expected belong to the old search folder and have to be withdrawn while it can be
  // reached, before it is replaced below.
  if (isCloudCacheCompact() && searchingFolder_) withdrawPages(*searchingFolder_);
  // The folder being browsed fixes the kind of search for the whole session.
  // updateSearchingWithText later reads it back from the filter type.
  const bool publish = browsingFolder_ && browsingFolder_->userFolder() &&
                       browsingFolder_->userFolder()->typeValue() == ZKNUserFolderTypePublish;
  auto folder = std::make_shared<ZKNBookFolder>(QStringLiteral(""), publish ? ZKNFilterFolderTypePublishSearch
                                                                            : ZKNFilterFolderTypeSearch);
  folder->setStacking(stacking);
  folder->prepareBrowsingBooks(sortOrder);
  // A fill left from the earlier search is ended before the new folder takes over. The text is
  // cleared too, so the session starts with no results.
  stopSearchFill();
  searchingFolder_ = folder;
  searchingText_ = QString();
}

void ZKNBookManager::updateSearchingWithText(const QString& text) {
  // Runs for each change of the text. It empties the folder and then takes one of three ways: the
  // publish search, the trunk room search or the library search. The local pointer keeps the
  // folder alive throughout.
  auto folder = searchingFolder_;
  if (!folder) return;
  // The books of the text before that are still to come do not.
  stopSearchFill();
  folder->removeAllBooks();
  if (isCloudCacheCompact()) withdrawPages(*folder);

  if (folder->filterFolderType() == ZKNFilterFolderTypePublishSearch) {
    if (text.isEmpty()) {
      folder->removeAllBooks();
      return;
    }
    auto trunkroom = ZKNConnectedTrunkroom();
    // With cloud books hidden or no trunk room connected, the publish search falls back to the
    // records already in the library.
    if (isCloudBooksInvisible() || !trunkroom) {
      folder->removeAllBooks();
      const Books books = searchBooks(searchPredicate(text, true));
      if (!books.empty()) folder->addBooks(tiles(books));
      return;
    }
    // The size of the browsed folder is the last row asked for, so a single request covers all of
    // it. A folder of 40 books asks for rows 1 to 40.
    const qint64 rows = browsingFolder_ ? qint64(numberOfBooksInFolder(*browsingFolder_, false)) : 0;
    std::weak_ptr<ZKNBookManager> weak = weak_from_this();
    // Rows are 1-based.
    trunkroom->publishGetBooksPaging(
        1, rows, qint32(folder->sortOrder()), text,
        [weak, folder](const ZKNTrunkroom::TrunkBooks& trunkBooks, const QString&, const platform::Error& error) {
          auto self = weak.lock();
          if (!self || !error.isNull()) return;
          Books books;
          for (const auto& trunk : trunkBooks) {
            if (!trunk) continue;
            // A record the library already has is reused, and a new one is inserted only when none
            // is found, so that an ID does not get a second record.
            auto book = self->bookWithBookID(trunk->bookID());
            if (!book) book = self->insertTrunkBook(trunk, nullptr, ZKNBookStateUploaded);
            if (book) books.push_back(book);
          }
          // A search that was closed or replaced meanwhile keeps only the new records.
          if (self->searchingFolder_ != folder) return;
          folder->removeAllBooks();
          folder->addBooks(tiles(books));
        });
    return;
  }

  if (text.isEmpty()) return;
  searchingText_ = text;
  // The trunk room is asked only in compact mode, when the network is reachable, cloud books are
  // visible and a room is connected. If one of these fails, the library is searched instead.
  if (isCloudCacheCompact() && ZKNReachability::sharedReachability().isReacable() && !isCloudBooksInvisible() &&
      ZKNConnectedTrunkroom()) {
    searchTrunkroom(text);
    return;
  }
  searchLibrary(folder, searchPredicate(text, false));
}

void ZKNBookManager::stopSearchFill() {
  // A new number makes queued turns of the old fill return without effect, as each compares the
  // number it was queued with. Those turns cannot be taken back from the queue, so this is what
  // stops them.
  ++searchGeneration_;
  searchRest_.clear();
  searchRestAt_ = 0;
  searchFilling_ = false;
}

void ZKNBookManager::searchLibrary(const std::shared_ptr<ZKNBookFolder>& folder, const Predicate& predicate) {
  if (!objectContext_) return;
  // The first screen: the books that come first in the folder's order, from
  // one walk of the index of that order that stops at the screen's end.
  platform::FetchRequest request(ZKNBook::EntityName);
  request.setPredicate(predicate);
  request.setSortDescriptors(sortDescriptorHasUserFolder(false, ZKNFilterFolderTypeAll, folder->sortOrder()));
  request.setFetchLimit(qint64(kFirstSearchScreen));
  platform::Error error;
  const std::vector<platform::ManagedObjectID> first = objectContext_->objectIDsForFetchRequest(request, &error);
  if (!error.isNull() || first.empty()) return;
  folder->addBooks(tiles(booksWithObjectIDArray(first)));
  // Fewer than 200 hits means the result is complete and no fill is needed. Exactly 200 may be
  // complete too, which the next turn finds out by getting an empty rest.
  if (first.size() < kFirstSearchScreen) return;
  // The rest in the same order on the next turn, so that each slice joins
  // the end of what is shown.
  std::weak_ptr<ZKNBookManager> weak = weak_from_this();
  std::weak_ptr<ZKNBookFolder> weakFolder = folder;
  // Captured after updateSearchingWithText has raised the number, so it identifies this search
  // alone.
  const quint64 generation = searchGeneration_;
  searchFilling_ = true;
  platform::RunLoop::mainQueueAsync([weak, weakFolder, generation, request]() mutable {
    auto self = weak.lock();
    auto folder = weakFolder.lock();
    // Tested before the folder, because a stale turn that went on to stopSearchFill would end the
    // fill of a newer search.
    if (!self || self->searchGeneration_ != generation) return;
    if (!folder || folder != self->searchingFolder_ || !self->objectContext_) {
      self->stopSearchFill();
      return;
    }
    // The same request with the limit lifted and an offset of 200 gives the IDs after the first
    // screen. Predicate and order must not change, or books would be repeated or missed.
    request.setFetchLimit(0);
    request.setFetchOffset(qint64(kFirstSearchScreen));
    platform::Error error;
    self->searchRest_ = self->objectContext_->objectIDsForFetchRequest(request, &error);
    self->searchRestAt_ = 0;
    // On an error the first screen stays as it is and the fill ends.
    if (!error.isNull()) self->searchRest_.clear();
    if (self->searchRest_.empty()) self->stopSearchFill();
    else self->scheduleSearchSlice(folder);
  });
}

// Queues one slice, and each slice queues the next, so keystrokes get their turn in between. The
// queued block holds manager and folder weakly and does nothing if the search has changed.
void ZKNBookManager::scheduleSearchSlice(const std::shared_ptr<ZKNBookFolder>& folder) {
  std::weak_ptr<ZKNBookManager> weak = weak_from_this();
  std::weak_ptr<ZKNBookFolder> weakFolder = folder;
  const quint64 generation = searchGeneration_;
  platform::RunLoop::mainQueueAsync([weak, weakFolder, generation] {
    auto self = weak.lock();
    if (!self || self->searchGeneration_ != generation) return;
    auto folder = weakFolder.lock();
    if (!folder || folder != self->searchingFolder_) {
      self->stopSearchFill();
      return;
    }
    // With 2500 IDs left the slices end at 1000, 2000 and 2500. The third reaches the end, so more
    // is false and the chain stops.
    const size_t end = std::min(self->searchRest_.size(), self->searchRestAt_ + kSearchSlice);
    // Copied out first, because stopSearchFill empties searchRest_ when this is the last slice.
    const std::vector<platform::ManagedObjectID> slice(self->searchRest_.begin() + qsizetype(self->searchRestAt_),
                                                       self->searchRest_.begin() + qsizetype(end));
    self->searchRestAt_ = end;
    const bool more = end < self->searchRest_.size();
    if (!more) self->stopSearchFill();
    folder->addBooks(tiles(self->booksWithObjectIDArray(slice)));
    // The number is compared again because adding books may lead to a new search, and that one
    // schedules its own slices.
    if (more && self->searchGeneration_ == generation) self->scheduleSearchSlice(folder);
  });
}

ZKNBookManager::Books ZKNBookManager::searchBooks(const Predicate& predicate) {
  if (!objectContext_) return {};
  // The first search of a session has no earlier result to build on, so it reads the books
  // directly.
  if (lastSearchBooks_.empty()) return lastSearchBooks_ = fetchBooks(predicate);
  platform::FetchRequest request(ZKNBook::EntityName);
  request.setPredicate(predicate);
  platform::Error error;
  const auto ids = objectContext_->objectIDsForFetchRequest(request, &error);
  if (!error.isNull()) return {};
  // A keystroke mostly finds the books of the one before, which are still
  // registered: those need no second read. Mostly new ones are read at once.
  const size_t known = size_t(std::count_if(ids.begin(), ids.end(), [&](const platform::ManagedObjectID& id) {
    return objectContext_->objectRegisteredForID(id) != nullptr;
  }));
  // Reads everything at once when fewer than half the books are registered. Of 100 IDs, 49 known
  // ones give 98 < 100 and a full fetch; 50 give 100 and the lookup by ID.
  Books books = known * 2 < ids.size() ? fetchBooks(predicate) : booksWithObjectIDArray(ids);
  lastSearchBooks_ = books;
  return books;
}

void ZKNBookManager::searchTrunkroom(const QString& text) {
  auto folder = searchingFolder_;
  auto trunkroom = ZKNConnectedTrunkroom();
  if (!folder || !trunkroom || !allBooksFolder_) return;
  // The total number of trunk books bounds the rows asked for, since the number of hits is not
  // known beforehand. With a total of 0 no request is made.
  const qint64 total = qint64(allBooksFolder_->numberOfTrunkBooks());
  if (total <= 0) return;
  const QStringList allIDs = allBookIDArray();
  // Taken once as sets, so that each page tests its IDs quickly and without a library query for
  // each book.
  const QSet<QString> localIDs(allIDs.begin(), allIDs.end());
  QSet<QString> bareIDs;
  for (const auto& book : noImageBooks()) bareIDs.insert(book->bookID());
  auto refreshed = std::make_shared<Books>();

  std::weak_ptr<ZKNBookManager> weak = weak_from_this();
  auto onPage = [weak, folder, localIDs, bareIDs, refreshed](const ZKNTrunkroom::TrunkBooks& trunkBooks,
                                                            const QString& identifier, const QString&,
                                                            const platform::Error& error) {
    auto self = weak.lock();
    // A page of a search that was ended or replaced changes nothing.
    if (!self || self->searchingFolder_ != folder || !folder->browsingConnectionIdentifiers().contains(identifier))
      return;
    if (error.isNull() && !trunkBooks.empty()) {
      std::vector<ZKNShelfTilePtr> list;
      for (const auto& trunk : trunkBooks) {
        if (!trunk) continue;
        const QString id = trunk->bookID();
        // A title the library lacks is shown as the trunk book itself, and no record is made for
        // it. For the others the library's own book is shown.
        if (!localIDs.contains(id)) {
          list.push_back(trunk);
          continue;
        }
        auto book = self->bookWithBookID(id);
        // The ID was in the set taken at the start, but the record may have been removed since.
        if (!book) continue;
        // Only books listed by noImageBooks are brought up to date from the trunk book; the rest
        // keep their own values.
        if (bareIDs.contains(id)) {
          // The record's folder number is left alone: one book must not
          // re-map the folder that many books share.
          book->setBookName(trunk->bookName());
          book->setBookNameKana(trunk->bookNameKana());
          book->setWriterName(trunk->writerName());
          book->setWriterNameKana(trunk->writerNameKana());
          book->setThumbnailURL(trunk->thumbnailURL());
          book->setThumbnailImage(trunk->thumbnailImage());
          book->setSpineURL(trunk->spineURL());
          book->setSpineImage(trunk->spineImage());
          // An invalid name is not stored, and the record keeps the file name it had.
          if (ZKNFileNameIsValid(trunk->fileName())) book->setFileName(trunk->fileName());
          book->setBuyDate(trunk->buyDate());
          book->setBuyDateTime(trunk->buyDateTime().isNull() ? QVariant() : QVariant(trunk->buyDateTime().toDouble()));
          book->setDownloadable(trunk->isDownloadable());
          book->setTitleID(trunk->titleID());
          book->setVolumeTitle(trunk->volumeTitle());
          book->setVolumeIndex(trunk->volumeIndex());
          refreshed->push_back(book);
        }
        list.push_back(book);
      }
      folder->addBooks(list);
      // Sorted after each page, so the list ends in order whichever page arrives first.
      folder->sortBooks();
    }
    // Also done for a failed or empty page, so that the folder does not go on waiting for it.
    folder->removeBrowsingConnectionIdentifier(identifier);
  };

  const qint32 sortOrder = qint32(folder->sortOrder());
  qint64 from = 1;
  qint64 pageSize = kFirstSearchPage;
  while (from <= total) {
    // Rows are 1-based with both ends included. A total of 2350 gives 1 to 100, 101 to 1100, 1101
    // to 2100 and 2101 to 2350; the next start, 2351, ends the loop.
    const qint64 to = std::min(total, from - 1 + pageSize);
    const QString identifier =
        trunkroom->getBooksPaging(-1, pageSize, from, to, sortOrder, QString(), text, onPage);
    // Registered as soon as the request returns its identifier, because onPage ignores a page
    // whose identifier the folder does not know.
    folder->addBrowsingConnedtionIdentifier(identifier);
    if (!refreshed->empty()) {
      folder->removeBooks(tiles(*refreshed));
      folder->addBooks(tiles(*refreshed));
    }
    from = to + 1;
    pageSize = kNextSearchPage;
  }
}

void ZKNBookManager::endSearching() {
  // Ends the fill and withdraws the pages while the folder is still at hand, then lets it go. Work
  // that finishes later finds another searchingFolder_ and leaves the lists alone.
  stopSearchFill();
  if (isCloudCacheCompact() && searchingFolder_) withdrawPages(*searchingFolder_);
  searchingFolder_.reset();
  searchingText_ = QString();
  // Releases the books of the last search, and makes the next call of searchBooks start with a
  // full read.
  lastSearchBooks_.clear();
}
