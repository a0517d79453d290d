/*
 * Streams the books of one folder into a browsing folder, choosing a route in start(). The sorted
 * route (browseSorted, then browseRest) walks object IDs kept in rest_, the in-memory route
 * (browseList, then browseBooks) walks list_, and the counted route (browseFolder) fetches page
 * after page through booksInFolderBackground. The routes hand books over through addPage and end
 * in finish, which gives up the completion. Scheduled steps hold a weak reference and check
 * canceled_, so the browser must be owned by a shared_ptr: without one, lock() fails and the later
 * pages are dropped.
 */
#include "library/ZKNBookFolderBrowser.h"

#include <algorithm>
#include <limits>

#include "foundation/ZKNReachability.h"
#include "library/ZKNBook.h"
#include "library/ZKNBookFolder.h"
#include "library/ZKNBookManager.h"
#include "library/ZKNBookStack.h"
#include "library/ZKNBookUserFolder.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"

namespace {

// Equal to the first page size, so a list that goes on to browseBooks has more than 200 books and
// its first page is a full one.
constexpr size_t kInMemoryThreshold = 200;
constexpr qint64 kFirstInMemoryPage = 200;
constexpr qint64 kNextInMemoryPage = 3000;
constexpr qint64 kRecentLimit = 20;

const QString kBrowseBooks = QStringLiteral("browseBooks");
const QString kBrowseFolder = QStringLiteral("browseFolder");

std::vector<ZKNShelfTilePtr> tiles(const ZKNBookFolderBrowser::Books& books) { return {books.begin(), books.end()}; }

QVariantMap page(qint64 limit, qint64 offset) {
  return {{QStringLiteral("limit"), limit}, {QStringLiteral("offset"), offset}};
}

}  // namespace

ZKNBookFolderBrowser::ZKNBookFolderBrowser(std::shared_ptr<ZKNBookFolder> browsingFolder,
                                           std::shared_ptr<ZKNBookFolder> folder, qint64 sortOrder, bool stacking,
                                           bool local)
    : browsingFolder_(std::move(browsingFolder)),
      folder_(std::move(folder)),
      sortOrder_(sortOrder),
      stacking_(stacking),
      local_(local) {}

// Delayed calls are registered under this address, so they are withdrawn before the object goes.
ZKNBookFolderBrowser::~ZKNBookFolderBrowser() { platform::RunLoop::cancelPreviousPerformRequests(this); }

// Page sizes of the counted route. On 32-bit ARM a count of 2000 is read as 100 at offset 0, 1500
// at 100 and 400 at 1600; elsewhere one page covers it.
qint64 ZKNBookFolderBrowser::initialLimit() { return ZKNMachine::isArm32() ? 100 : 5000; }
qint64 ZKNBookFolderBrowser::nextLimit() { return ZKNMachine::isArm32() ? 1500 : 5000; }

void ZKNBookFolderBrowser::start(std::function<void()> completion) {
  comletion_ = std::move(completion);
  if (isCanceled() || !folder_) return;
  const auto& record = folder_->userFolder();
  auto manager = ZKNBookManager::sharedManager();
  if (!manager || !manager->objectContext()) {
    finish();
    return;
  }
  if (record && !local_) {
    // The == on a Key builds a predicate for the fetch; nothing is compared here.
    browseSorted(platform::Key(QStringLiteral("folder")) == record->managedObject());
    return;
  }
  if (!record && folder_->filterFolderType() == ZKNFilterFolderTypeAll && !local_) {
    // The books of the listed user folders but the trash and the publish folder.
    std::vector<platform::Predicate> any;
    for (const auto& f : manager->userFolders()) {
      const auto& r = f->userFolder();
      if (!r || r->typeValue() == ZKNUserFolderTypeTrash || r->typeValue() == ZKNUserFolderTypePublish) continue;
      any.push_back(platform::Key(QStringLiteral("folder")) == r->managedObject());
    }
    // With no folder left there is nothing to match, so an empty page ends the browse instead of
    // an OR without terms.
    if (any.empty()) {
      addPage({});
      finish();
      return;
    }
    browseSorted(platform::Predicate::orPredicate(any));
    return;
  }
  // What remains is a filter folder or a local browse. The count comes first because browseFolder
  // needs count_ to know when to stop scheduling pages.
  std::weak_ptr<ZKNBookFolderBrowser> weak = weak_from_this();
  manager->numberOfBooksInFolderBackground(folder_, local_, [weak](quint64 count) {
    auto self = weak.lock();
    if (!self || self->isCanceled()) return;
    if (count > 0) {
      // The count is unsigned; clamping keeps a value beyond the signed range from turning
      // negative.
      self->count_ = qint64(std::min<quint64>(count, quint64(std::numeric_limits<qint64>::max())));
      self->browseFolder(page(std::min(self->count_, initialLimit()), 0));
    } else {
      self->finish();
    }
  });
}

platform::FetchRequest ZKNBookFolderBrowser::sortedRequest(const platform::Predicate& predicate) const {
  platform::FetchRequest request(ZKNBook::EntityName);
  request.setPredicate(predicate);
  // The order the folder sorts its sections in; without one, book IDs, the
  // order unordered sets are added in so that sections stay stable.
  std::vector<platform::SortDescriptor> sorts;
  // True is passed for the all-books browse too, so both kinds ask for a user folder's order. The
  // order must be the same for both fetches of browseSorted, or the offset of the second would
  // skip or repeat books.
  if (auto manager = ZKNBookManager::sharedManager(); manager && sortOrder_ >= 0 && sortOrder_ <= 5)
    sorts = manager->sortDescriptorHasUserFolder(true, ZKNFilterFolderTypeUser, sortOrder_);
  if (sorts.empty())
    sorts = {platform::SortDescriptor(QStringLiteral("bookID"), true, platform::SortDescriptor::Comparison::Binary)};
  request.setSortDescriptors(sorts);
  return request;
}

void ZKNBookFolderBrowser::browseSorted(const platform::Predicate& predicate) {
  auto manager = ZKNBookManager::sharedManager();
  platform::FetchRequest request = sortedRequest(predicate);
  // The first page from one walk of the index of the order; the rest of the
  // folder's books, in the same order, on the next turn.
  // One more than the page tells whether a folder fits in it.
  const bool onePage = ZKNMachine::isArm64();
  // The limit is 201: a folder of 200 books returns 200 IDs and is done, while 201 IDs prove that
  // more follow and are cut back to 200.
  if (!onePage) request.setFetchLimit(kFirstInMemoryPage + 1);
  platform::Error error;
  auto ids = manager->objectContext()->objectIDsForFetchRequest(request, &error);
  // An empty folder still gets an empty page, a failed fetch gets none; both run the completion.
  if (!error.isNull() || ids.empty()) {
    if (ids.empty() && error.isNull()) addPage({});
    finish();
    return;
  }
  const bool more = !onePage && qint64(ids.size()) > kFirstInMemoryPage;
  if (more) ids.resize(size_t(kFirstInMemoryPage));
  addPage(manager->booksWithObjectIDArray(ids));
  if (isCanceled()) return;
  if (!more) {
    finish();
    return;
  }
  std::weak_ptr<ZKNBookFolderBrowser> weak = weak_from_this();
  // Drops the limit of 201 and skips the 200 books already added. The request is copied into the
  // callback, so it outlives this call.
  request.setFetchLimit(0);
  request.setFetchOffset(kFirstInMemoryPage);
  platform::RunLoop::performAfterDelay(this, kBrowseBooks, QVariant(), 0, [weak, request] {
    auto self = weak.lock();
    if (!self || self->isCanceled()) return;
    auto manager = ZKNBookManager::sharedManager();
    if (!manager || !manager->objectContext()) {
      self->finish();
      return;
    }
    platform::Error error;
    self->rest_ = manager->objectContext()->objectIDsForFetchRequest(request, &error);
    // After a failed second fetch the first page stays on the shelf: browseRest(0) finds an empty
    // list and goes straight to finish.
    if (!error.isNull()) self->rest_.clear();
    self->browseRest(0);
  });
}

void ZKNBookFolderBrowser::browseRest(size_t offset) {
  if (isCanceled()) return;
  // With 7000 IDs the slices are 0 to 3000, 3000 to 6000 and 6000 to 7000; the last one reaches
  // the end and finishes.
  const size_t end = std::min(rest_.size(), offset + size_t(kNextInMemoryPage));
  if (offset < end) {
    const std::vector<platform::ManagedObjectID> slice(rest_.begin() + qsizetype(offset), rest_.begin() + qsizetype(end));
    if (auto manager = ZKNBookManager::sharedManager()) addPage(manager->booksWithObjectIDArray(slice));
    if (isCanceled()) return;
  }
  if (end >= rest_.size()) {
    rest_.clear();
    finish();
    return;
  }
  std::weak_ptr<ZKNBookFolderBrowser> weak = weak_from_this();
  platform::RunLoop::performAfterDelay(this, kBrowseBooks, QVariant(), 0, [weak, end] {
    if (auto self = weak.lock()) self->browseRest(end);
  });
}

void ZKNBookFolderBrowser::browseList(Books books) {
  // Sets arrive unordered; a fixed order keeps arrival-ordered sections stable.
  std::vector<ZKNShelfTilePtr> t = tiles(books);
  ZKNSortTilesByBookID(t);
  books.clear();
  for (const auto& tile : t) books.push_back(std::static_pointer_cast<ZKNBook>(tile));
  // A list added whole keeps its book ID order. Only a list added in pages is sorted by sortOrder_
  // first, so that its first 200 books are the first of that order.
  if (books.size() <= kInMemoryThreshold || ZKNMachine::isArm64()) {
    addPage(books);
    finish();
    return;
  }
  sortBooks(books);
  list_ = std::move(books);
  browseBooks(page(kFirstInMemoryPage, 0));
}

void ZKNBookFolderBrowser::cancel() {
  // The flag is set first because the fetch on the private queue reads it too. Nothing sets it
  // back, so a cancelled browser cannot browse again.
  canceled_ = true;
  comletion_ = nullptr;
  browsingFolder_.reset();
  list_.clear();
  rest_.clear();
  platform::RunLoop::cancelPreviousPerformRequests(this);
}

void ZKNBookFolderBrowser::sortBooks(Books& books) const {
  if (sortOrder_ < 0 || sortOrder_ > 5) return;
  std::vector<ZKNShelfTilePtr> t = tiles(books);
  ZKNSortTiles(t, sortOrder_);
  for (size_t i = 0; i < t.size(); ++i) books[i] = std::static_pointer_cast<ZKNBook>(t[i]);
}

void ZKNBookFolderBrowser::browseBooks(const QVariantMap& p) {
  if (isCanceled()) return;
  // A missing or negative value counts as 0.
  const qint64 limit = std::max<qint64>(0, p.value(QStringLiteral("limit")).toLongLong());
  const qint64 offset = std::max<qint64>(0, p.value(QStringLiteral("offset")).toLongLong());
  const qint64 size = qint64(list_.size());
  const qint64 begin = std::min(offset, size);
  // With 5000 books the pages are 200, 3000 and 1800. A list that ends exactly on a page boundary,
  // such as 3200, takes one more, empty page, for which begin is clamped to the size.
  const bool more = offset + limit <= size;
  const qint64 end = more ? offset + limit : size;
  addPage(Books(list_.begin() + begin, list_.begin() + end));
  if (isCanceled()) return;
  if (!more) {
    list_.clear();
    finish();
    return;
  }
  std::weak_ptr<ZKNBookFolderBrowser> weak = weak_from_this();
  const QVariantMap next = page(kNextInMemoryPage, offset + limit);
  platform::RunLoop::performAfterDelay(this, kBrowseBooks, next, 0, [weak, next] {
    if (auto self = weak.lock()) self->browseBooks(next);
  });
}

void ZKNBookFolderBrowser::browseFolder(const QVariantMap& p) {
  if (isCanceled()) return;
  const qint64 limit = std::max<qint64>(0, p.value(QStringLiteral("limit")).toLongLong());
  const qint64 offset = std::max<qint64>(0, p.value(QStringLiteral("offset")).toLongLong());
  std::weak_ptr<ZKNBookFolderBrowser> weak = weak_from_this();
  booksInFolderBackground(limit, offset, [weak, limit, offset](const Books& books, const platform::Error&) {
    auto self = weak.lock();
    if (!self || self->isCanceled()) return;
    // The count was taken before this fetch, so an empty page ends the browse even when count_ has
    // not been reached.
    if (books.empty()) {
      self->finish();
      return;
    }
    self->addPage(books);
    if (self->isCanceled()) return;
    // The stack being browsed is looked up by title ID in the folder just extended. If the folder
    // holds another object for that title, the manager switches to it and observers are told.
    if (auto manager = ZKNBookManager::sharedManager(); manager && manager->browsingStack() && self->browsingFolder_) {
      auto stack = self->browsingFolder_->bookStackWithTitleID(manager->browsingStack()->titleID());
      if (stack && stack != manager->browsingStack()) {
        manager->setBrowsingStack(stack);
        platform::NotificationCenter::defaultCenter().postNotificationName(ZKNBookStackNumberOfBooksChangedNotification,
                                                                          stack.get());
      }
    }
    // Advances by the limit asked for, not by the books received, so the offsets stay in step with
    // count_.
    const qint64 nextOffset = offset + limit;
    if (nextOffset < self->count_) {
      const QVariantMap next = page(std::min(nextLimit(), self->count_ - nextOffset), nextOffset);
      platform::RunLoop::performAfterDelay(self.get(), kBrowseFolder, next, 0, [weak, next] {
        if (auto s = weak.lock()) s->browseFolder(next);
      });
    } else {
      self->finish();
    }
  });
}

void ZKNBookFolderBrowser::booksInFolderBackground(
    qint64 limit, qint64 offset, std::function<void(const Books&, const platform::Error&)> completion) {
  auto manager = ZKNBookManager::sharedManager();
  if (!manager || !manager->objectContext() || !folder_) {
    // Completes on a later turn here as well, so a caller never sees its completion run before
    // this call returns.
    platform::RunLoop::mainQueueAsync([completion] { completion({}, platform::Error()); });
    return;
  }
  auto context = platform::ManagedObjectContext::create(platform::ManagedObjectContext::ConcurrencyType::PrivateQueue);
  context->setParentContext(manager->objectContext());
  platform::FetchRequest request(ZKNBook::EntityName);
  // Predicate and sort order are built before the block, which then needs neither the folder nor
  // the manager on the private queue.
  request.setPredicate(manager->predicateForFolder(*folder_, local_));
  request.setSortDescriptors(manager->sortDescriptorForFolder(*folder_, sortOrder_));
  if (limit > 0) request.setFetchLimit(limit);
  if (offset > 0) request.setFetchOffset(offset);
  const bool recent = !folder_->userFolder() && folder_->filterFolderType() == ZKNFilterFolderTypeRecentlyRead;
  std::weak_ptr<ZKNBookFolderBrowser> weak = weak_from_this();
  // Capturing the context keeps it alive until its block has run.
  context->performBlock([context, request, recent, weak, completion] {
    auto self = weak.lock();
    if (!self || self->isCanceled()) return;  // skipped: nothing to hand back
    platform::Error error;
    auto ids = context->objectIDsForFetchRequest(request, &error);
    if (recent && ids.size() > size_t(kRecentLimit)) ids.resize(size_t(kRecentLimit));
    // Only object IDs leave the private queue; the books are looked up by the manager on the main
    // queue. A cancel is checked again, since it may have come in between.
    platform::RunLoop::mainQueueAsync([weak, ids, error, completion] {
      auto self = weak.lock();
      if (!self || self->isCanceled()) return;
      Books books;
      if (auto manager = ZKNBookManager::sharedManager()) books = manager->booksWithObjectIDArray(ids);
      completion(books, error);
    });
  });
}

void ZKNBookFolderBrowser::addPage(const Books& books) {
  // After cancel the browsing folder is gone and a late page is dropped.
  if (browsingFolder_) browsingFolder_->addBooks(tiles(books));
}

void ZKNBookFolderBrowser::finish() {
  // The member is emptied before the call, so a second finish does nothing, even one reached from
  // inside the completion.
  auto completion = std::move(comletion_);
  comletion_ = nullptr;
  if (completion) completion();
}
