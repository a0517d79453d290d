// Library queries: the predicates and sort orders of the shelf's folders and
// the manager's look-ups and lists of books.
#include <QDebug>

#include "library/ZKNBook.h"
#include "library/ZKNBookFolder.h"
#include "library/ZKNBookManager.h"
#include "library/ZKNBookUserFolder.h"
#include "library/ZKNLibraryEnvironment.h"
#include "platform/core/RunLoop.h"

using platform::FetchRequest;
using platform::Key;
using platform::ManagedObjectContext;
using platform::Predicate;
using platform::SortDescriptor;

namespace {

// This key path crosses from a book to its folder, so a test on it filters books by the kind of
// folder that holds them.
const QString kFolderType = QStringLiteral("folder.type");
const QString kState = QStringLiteral("state");

// State and folder type are widened to a signed 64-bit value here, the same type
// restoreDownloadingBooks() stores with setState(), so both sides of a comparison agree.
QVariant state(quint16 s) { return QVariant(qint64(s)); }
QVariant folderType(qint64 t) { return QVariant(t); }

// Both spans are in seconds: 7 * 86400 = 604800 and 29 * 86400 = 2505600. They are taken off the
// start of today, not off the current moment.
constexpr double kWeek = 604800.0;
constexpr double kTwentyNineDays = 2505600.0;
// This cap applies to the recently read folder in booksInFolder(); recentBooks() returns its full
// list.
constexpr qint64 kRecentLimit = 20;

Predicate notFolder(qint64 t) { return Key(kFolderType) != folderType(t); }
Predicate stateIs(quint16 s) { return Key(kState) == state(s); }
Predicate stateIsNot(quint16 s) { return Key(kState) != state(s); }

// Records start without values: a never-set time counts as 0 and a never-set
// flag as NO, as they would with stored defaults.
Predicate isZero(const QString& key) { return (Key(key) == QVariant(0.0)) || Key(key).isNil(); }
// The exact opposite of isZero(): a record without a value fails here and passes there. Change the
// two together, or a book could count as both read and unread.
Predicate isNonZero(const QString& key) { return (Key(key) != QVariant(0.0)) && Key(key).isNotNil(); }
Predicate isNo(const QString& key) { return Key(key) != QVariant(true); }

// One definition serves recentBooks(), recentBook() and recentBookBackground(), so the three agree
// on what was opened. The recently read folder filter adds its own trash and publish conditions.
Predicate recentPredicate() { return stateIs(ZKNBookStateLocal) && isNonZero(QStringLiteral("openedTime")); }
// Descending order puts the latest opening first, which is why a limit of 1 yields the most recent
// book and a cut at 20 drops the oldest.
std::vector<SortDescriptor> recentSort() { return {SortDescriptor(QStringLiteral("openedTime"), false)}; }

// Shared by the direct and the background count, so both give the same number for the same data.
Predicate downloadablePredicate() { return notFolder(ZKNUserFolderTypeTrash) && stateIs(ZKNBookStateWaiting); }

// The list, the existence check and the removal all build on this predicate, so what
// hasSynchronizableBooks() reports is what removeSynchronizableBooks() takes. The text "trunk"
// must match what downloadTypeOf() stores for books that are not trials.
Predicate synchronizablePredicate() {
  return notFolder(ZKNUserFolderTypePreinstall) && stateIs(ZKNBookStateLocal) &&
         isNo(QStringLiteral("flagTrial")) && (Key(QStringLiteral("downloadType")) == QVariant(QStringLiteral("trunk")));
}

// Without sort descriptors the request asks for no order, so a caller that depends on order must
// pass them.
FetchRequest bookRequest(const Predicate& predicate, const std::vector<SortDescriptor>& sorts = {}) {
  FetchRequest request(ZKNBook::EntityName);
  request.setPredicate(predicate);
  request.setSortDescriptors(sorts);
  return request;
}

// A private child of the main context for work that leaves the caller.
std::shared_ptr<ManagedObjectContext> backgroundContext(const std::shared_ptr<ManagedObjectContext>& parent) {
  // A private-queue context is to be used only inside performBlock(). The callers capture the
  // child in their block, which keeps it alive until the work has run.
  auto child = ManagedObjectContext::create(ManagedObjectContext::ConcurrencyType::PrivateQueue);
  child->setParentContext(parent);
  return child;
}

}  // namespace

// ---- folder predicates ----

Predicate ZKNBookManager::predicateHasUserFolder(bool hasUserFolder, const QString& folderID, qint64 filterFolderType,
                                                 bool local) const {
  // A real folder is matched by its ID alone; the filter type matters only when there is no folder
  // record.
  const Key folderIDKey(QStringLiteral("folder.folderID"));
  if (hasUserFolder) {
    if (local) return stateIsNot(ZKNBookStateUploaded) && (folderIDKey == QVariant(folderID));
    return folderIDKey == QVariant(folderID);
  }
  // Counting from the start of the day keeps the time windows fixed all day, so a book does not
  // drop out of a list between two looks on the same day.
  const double today = todayTime();
  const Predicate notTrash = notFolder(ZKNUserFolderTypeTrash);
  const Predicate notPublish = notFolder(ZKNUserFolderTypePublish);
  const Predicate notUploaded = stateIsNot(ZKNBookStateUploaded);
  const QString opened = QStringLiteral("openedTime");
  const Key readEnd(QStringLiteral("flagReadEnd"));
  const Key trial(QStringLiteral("flagTrial"));
  switch (filterFolderType) {
    case ZKNFilterFolderTypeAll:
      return local ? notTrash && notUploaded && notPublish : notTrash && notPublish;
    case ZKNFilterFolderTypeRecentlyDownloaded:
      // On 10 June this reaches back to the start of 3 June. The trash is not excluded here, and
      // the local argument has no effect.
      return (Key(QStringLiteral("downloadedTime")) >= QVariant(today - kWeek)) && (notUploaded && notPublish);
    case ZKNFilterFolderTypeRecentlyRead:
      // The local state is required outright, so the local argument makes no difference in this
      // case.
      return notTrash && stateIs(ZKNBookStateLocal) && isNonZero(opened) && notPublish;
    case ZKNFilterFolderTypeUnread:
      // With local set this asks for the local state itself, which is stricter than the "not
      // uploaded" test of the neighbouring cases: a waiting book is left out.
      return local ? notTrash && stateIs(ZKNBookStateLocal) && isZero(opened) && notPublish
                   : notTrash && isZero(opened) && notPublish;
    case ZKNFilterFolderTypeReadToTheEnd:
      return local ? notTrash && (readEnd == QVariant(true)) && notUploaded && notPublish
                   : notTrash && (readEnd == QVariant(true)) && notPublish;
    case ZKNFilterFolderTypeTrial: {
      // Preinstalled books are kept out even when their trial flag is set.
      const Predicate base = notTrash && notFolder(ZKNUserFolderTypePreinstall) && (trial == QVariant(true));
      return local ? base && notUploaded && notPublish : base && notPublish;
    }
    case ZKNFilterFolderTypeDownloading:
      // A book counts as downloading from the time it is queued, so waiting and running downloads
      // appear together.
      return notTrash && (stateIs(ZKNBookStateWaiting) || stateIs(ZKNBookStateDownloading)) && notPublish;
    case ZKNFilterFolderTypeRecentlyBought: {
      // The window is 29 days before the start of today: on 10 June it begins on 12 May.
      const Predicate bought = Key(QStringLiteral("buyDateTime")) >= QVariant(today - kTwentyNineDays);
      return local ? bought && (notUploaded && notPublish) : bought && notPublish;
    }
    case ZKNFilterFolderTypeLocal:
      // The state is the only condition, so books in the trash and publish folders match as well.
      return notUploaded;
    default:
      // An empty predicate sets no condition, as in allBookIDArray(), so a filter type not listed
      // above restricts nothing.
      return Predicate();
  }
}

// The folder record decides the branch: if there is one, its ID is used and the folder's filter
// type is passed on but ignored.
Predicate ZKNBookManager::predicateForFolder(const ZKNBookFolder& folder, bool local) const {
  const auto& record = folder.userFolder();
  return predicateHasUserFolder(record != nullptr, record ? record->folderID() : QString(), folder.filterFolderType(),
                                local);
}

std::vector<SortDescriptor> ZKNBookManager::sortDescriptorHasUserFolder(bool hasUserFolder, qint64 filterFolderType,
                                                                        qint64 sortOrder) const {
  // Even orders ascend and odd ones descend over the same key, so 4 is oldest purchase first and 5
  // newest first. Any other number, such as the -1 of bookIDArrayWithFolder(), leaves the books
  // unsorted.
  if (hasUserFolder || filterFolderType == ZKNFilterFolderTypeAll) {
    switch (sortOrder) {
      case 0: return {SortDescriptor(QStringLiteral("bookNameKana"), true)};
      case 1: return {SortDescriptor(QStringLiteral("bookNameKana"), false)};
      case 2: return {SortDescriptor(QStringLiteral("writerNameKana"), true)};
      case 3: return {SortDescriptor(QStringLiteral("writerNameKana"), false)};
      case 4: return {SortDescriptor(QStringLiteral("buyDateTime"), true)};
      case 5: return {SortDescriptor(QStringLiteral("buyDateTime"), false)};
      default: return {};
    }
  }
  // This list has a fixed order, newest opening first, whatever order was asked for.
  // booksInFolder() depends on it when it cuts the list.
  if (filterFolderType == ZKNFilterFolderTypeRecentlyRead) return recentSort();
  return {};
}

std::vector<SortDescriptor> ZKNBookManager::sortDescriptorForFolder(const ZKNBookFolder& folder,
                                                                    qint64 sortOrder) const {
  return sortDescriptorHasUserFolder(folder.userFolder() != nullptr, folder.filterFolderType(), sortOrder);
}

ZKNBookManager::Books ZKNBookManager::booksInFolder(const ZKNBookFolder& folder, qint64 sortOrder) {
  Books books = fetchBooks(predicateForFolder(folder, false), sortDescriptorForFolder(folder, sortOrder));
  // The cut must follow the descending sort: of 35 opened books the 20 opened last remain. A user
  // folder is not cut, whatever its filter type.
  if (!folder.userFolder() && folder.filterFolderType() == ZKNFilterFolderTypeRecentlyRead &&
      books.size() > size_t(kRecentLimit))
    books.resize(size_t(kRecentLimit));
  return books;
}

// Sorts books already in memory. An order outside 1 to 5 falls back to 0, so -1 sorts like 0 here,
// while the fetch descriptors treat it as no order.
ZKNBookManager::Books ZKNBookManager::sortBooks(const Books& books, qint64 sortOrder) {
  std::vector<ZKNShelfTilePtr> tiles(books.begin(), books.end());
  ZKNSortTiles(tiles, sortOrder >= 1 && sortOrder <= 5 ? sortOrder : 0);
  Books out;
  out.reserve(tiles.size());
  // The downcast holds because the tiles were filled from a list of books alone.
  for (const auto& t : tiles) out.push_back(std::static_pointer_cast<ZKNBook>(t));
  return out;
}

// Clock and time zone both come from the library environment, so the day begins where that
// environment says, not where the system clock does.
double ZKNBookManager::todayTime() const {
  const auto& environment = ZKNLibraryEnvironment::current();
  return platform::startOfDay(environment.now(), environment.timeZone());
}

// ---- look-ups ----

ZKNBookManager::Books ZKNBookManager::fetchBooks(const Predicate& predicate, const std::vector<SortDescriptor>& sorts,
                                                 qint64 limit) {
  Books out;
  // Without a context the result is an empty list, which callers cannot tell from a search without
  // hits.
  if (!objectContext_) return out;
  FetchRequest request = bookRequest(predicate, sorts);
  request.setFetchLimit(limit);
  platform::Error error;
  for (const auto& o : objectContext_->executeFetchRequest(request, &error)) out.push_back(ZKNBook::bookWithObject(o));
  // A failure is only logged. Callers get a plain list and must not read an empty one as proof
  // that no such book exists.
  if (!error.isNull()) qWarning() << "library: fetching books failed:" << error.localizedDescription();
  return out;
}

quint64 ZKNBookManager::countBooks(const Predicate& predicate,
                                   const std::shared_ptr<ManagedObjectContext>& context) const {
  if (!context) return 0;
  const qint64 n = context->countForFetchRequest(bookRequest(predicate));
  // A negative count becomes 0 before the cast; -1 would otherwise turn into 18446744073709551615.
  return n < 0 ? 0 : quint64(n);
}

// A null ID ends the search before any fetch. No order is requested, so if several records share
// the ID, which one comes back is not defined.
std::shared_ptr<ZKNBook> ZKNBookManager::bookWithBookID(const QString& bookID) {
  if (bookID.isNull()) return nullptr;
  Books books = fetchBooks(Key(QStringLiteral("bookID")) == QVariant(bookID), {}, 1);
  return books.empty() ? nullptr : books.front();
}

void ZKNBookManager::bookWithBookIDBackground(
    const QString& bookID,
    std::function<void(const std::shared_ptr<ZKNBook>&, const platform::Error&)> completion) {
  // Even with nothing to search, the completion is queued rather than called at once, so callers
  // can rely on it running after this method returns.
  if (!objectContext_) {
    platform::RunLoop::mainQueueAsync([completion] {
      if (completion) completion(nullptr, platform::Error());
    });
    return;
  }
  auto child = backgroundContext(objectContext_);
  // The weak pointer lets the manager go away while the fetch runs; the completion is then still
  // called, with a null book.
  std::weak_ptr<ZKNBookManager> weak = weak_from_this();
  child->performBlock([child, bookID, weak, completion] {
    FetchRequest request = bookRequest(Key(QStringLiteral("bookID")) == QVariant(bookID));
    request.setFetchLimit(1);
    platform::Error error;
    const auto ids = child->objectIDsForFetchRequest(request, &error);
    // Only the object ID leaves the private queue, because a managed object belongs to the context
    // that fetched it. The main queue looks the object up again in its own context.
    const platform::ManagedObjectID id = ids.empty() ? platform::ManagedObjectID() : ids.front();
    platform::RunLoop::mainQueueAsync([weak, id, error, completion] {
      std::shared_ptr<ZKNBook> book;
      if (auto self = weak.lock(); self && self->objectContext_ && !id.isNull())
        book = ZKNBook::bookWithObject(self->objectContext_->objectWithID(id));
      // A null book with a null error means that nothing was found or that the manager or its
      // context is gone.
      if (completion) completion(book, error);
    });
  });
}

bool ZKNBookManager::containsBookWithBookID(const QString& bookID) { return bookWithBookID(bookID) != nullptr; }

// The result follows the store, not the given list: unknown IDs leave no gap, so do not pair the
// two by position.
ZKNBookManager::Books ZKNBookManager::booksWithBookIDArray(const QStringList& bookIDs) {
  QVariantList values;
  for (const auto& id : bookIDs) values.push_back(id);
  return fetchBooks(Key(QStringLiteral("bookID")).in(values));
}

ZKNBookManager::Books ZKNBookManager::booksWithObjectIDArray(const std::vector<platform::ManagedObjectID>& objectIDs) {
  Books out;
  if (!objectContext_) return out;
  out.reserve(objectIDs.size());
  // Objects that yield no book are dropped, so the result can be shorter than the list of IDs.
  for (const auto& o : objectContext_->objectsWithIDs(objectIDs))
    if (auto book = ZKNBook::bookWithObject(o)) out.push_back(book);
  return out;
}

QHash<QString, std::shared_ptr<ZKNBook>> ZKNBookManager::booksDictionary() {
  QHash<QString, std::shared_ptr<ZKNBook>> out;
  // Inserting under an existing key replaces the entry, so of two records with the same ID the
  // later one in the fetch stays.
  for (const auto& book : fetchBooks(Predicate())) out.insert(book->bookID(), book);
  return out;
}

void ZKNBookManager::booksDictionaryBackground(
    std::function<void(const QHash<QString, std::shared_ptr<ZKNBook>>&)> completion) {
  if (!objectContext_) {
    platform::RunLoop::mainQueueAsync([completion] {
      if (completion) completion({});
    });
    return;
  }
  auto child = backgroundContext(objectContext_);
  std::weak_ptr<ZKNBookManager> weak = weak_from_this();
  child->performBlock([child, weak, completion] {
    // The private queue gathers only IDs; the books themselves are made on the main queue by
    // booksWithObjectIDArray().
    const auto ids = child->objectIDsForFetchRequest(bookRequest(Predicate()));
    platform::RunLoop::mainQueueAsync([weak, ids, completion] {
      QHash<QString, std::shared_ptr<ZKNBook>> out;
      if (auto self = weak.lock())
        for (const auto& book : self->booksWithObjectIDArray(ids)) out.insert(book->bookID(), book);
      if (completion) completion(out);
    });
  });
}

std::shared_ptr<ZKNBook> ZKNBookManager::nextBookWithBook(const ZKNBook& book) {
  if (book.titleID().isNull()) return nullptr;  // books without a title have no volumes
  // Only the directly following volume counts: after volume 3 it looks for 4, and if 4 is missing,
  // is a trial or is not local, the result is null even if 5 is there. A volume index that is no
  // number reads as 0, so the search is for 1.
  const Predicate p = (Key(QStringLiteral("titleID")) == book.titleID()) &&
                      (Key(QStringLiteral("volumeIndex")) == QVariant(book.volumeIndex().toLongLong() + 1)) &&
                      stateIs(ZKNBookStateLocal) && isNo(QStringLiteral("flagTrial"));
  Books books = fetchBooks(p, {}, 1);
  return books.empty() ? nullptr : books.front();
}

// ---- lists and counts ----

QStringList ZKNBookManager::bookIDArrayWithFolder(const ZKNBookFolder& folder) {
  QStringList out;
  // The order -1 asks for no sorting, but the recently read folder still comes newest first and
  // stops at 20.
  for (const auto& book : booksInFolder(folder, -1)) out.push_back(book->bookID());
  return out;
}

QStringList ZKNBookManager::allBookIDArray() {
  QStringList out;
  for (const auto& book : fetchBooks(Predicate())) out.push_back(book->bookID());
  return out;
}

// Sorting by ID with a binary comparison gives a repeatable queue that does not depend on the
// language settings. Waiting books in the trash are listed too, although the counts below leave
// them out.
ZKNBookManager::Books ZKNBookManager::downloadableBooks() {
  return fetchBooks(stateIs(ZKNBookStateWaiting),
                    {SortDescriptor(QStringLiteral("bookID"), true, SortDescriptor::Comparison::Binary)});
}

ZKNBookManager::Books ZKNBookManager::downloadingBooks() {
  return fetchBooks(stateIs(ZKNBookStateDownloading),
                    {SortDescriptor(QStringLiteral("bookID"), true, SortDescriptor::Comparison::Binary)});
}

quint64 ZKNBookManager::numberOfDownloadableBooks() { return countBooks(downloadablePredicate(), objectContext_); }

void ZKNBookManager::numberOfDownloadableBooksBackground(std::function<void(quint64)> completion) {
  if (!objectContext_) {
    platform::RunLoop::mainQueueAsync([completion] {
      if (completion) completion(0);
    });
    return;
  }
  auto child = backgroundContext(objectContext_);
  // The block uses nothing of the manager, so unlike the other background methods it needs no weak
  // pointer.
  child->performBlock([child, completion] {
    const qint64 n = child->countForFetchRequest(bookRequest(downloadablePredicate()));
    platform::RunLoop::mainQueueAsync([n, completion] {
      if (completion) completion(n < 0 ? 0 : quint64(n));
    });
  });
}

// A book leaves this count once its state moves on from waiting. restoreDownloadingBooks() also
// clears the flag on waiting books, which brings the count to 0.
quint64 ZKNBookManager::numberOfWatingPartialBooks() {
  return countBooks((Key(QStringLiteral("openAfterDownload")) == QVariant(true)) && stateIs(ZKNBookStateWaiting),
                    objectContext_);
}

ZKNBookManager::Books ZKNBookManager::synchronizableBooks() { return fetchBooks(synchronizablePredicate()); }

QStringList ZKNBookManager::synchronizableBookIDs() {
  QStringList out;
  for (const auto& book : synchronizableBooks()) out.push_back(book->bookID());
  return out;
}

// Counting avoids building book objects just to learn whether there are any.
bool ZKNBookManager::hasSynchronizableBooks() { return countBooks(synchronizablePredicate(), objectContext_) != 0; }

// The return value tells whether there was anything to remove, not whether each removal succeeded.
bool ZKNBookManager::removeSynchronizableBooks() {
  const Books books = synchronizableBooks();
  if (books.empty()) return false;
  removeBooks(books);
  return true;
}

// The test is a missing bookNameKana value and nothing else.
ZKNBookManager::Books ZKNBookManager::noImageBooks() { return fetchBooks(Key(QStringLiteral("bookNameKana")).isNil()); }

ZKNBookManager::Books ZKNBookManager::recentBooks() { return fetchBooks(recentPredicate(), recentSort()); }

std::shared_ptr<ZKNBook> ZKNBookManager::recentBook() {
  Books books = fetchBooks(recentPredicate(), recentSort(), 1);
  return books.empty() ? nullptr : books.front();
}

void ZKNBookManager::recentBookBackground(std::function<void(const std::shared_ptr<ZKNBook>&)> completion) {
  if (!objectContext_) {
    platform::RunLoop::mainQueueAsync([completion] {
      if (completion) completion(nullptr);
    });
    return;
  }
  auto child = backgroundContext(objectContext_);
  std::weak_ptr<ZKNBookManager> weak = weak_from_this();
  child->performBlock([child, weak, completion] {
    FetchRequest request = bookRequest(recentPredicate(), recentSort());
    request.setFetchLimit(1);
    const auto ids = child->objectIDsForFetchRequest(request);
    platform::RunLoop::mainQueueAsync([weak, ids, completion] {
      std::shared_ptr<ZKNBook> book;
      // The ID list is empty when nothing was opened or the fetch failed; both end in a null book,
      // and the completion still runs.
      if (auto self = weak.lock(); self && !ids.empty()) {
        auto books = self->booksWithObjectIDArray(ids);
        if (!books.empty()) book = books.front();
      }
      if (completion) completion(book);
    });
  });
}
