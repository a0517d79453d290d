#pragma once

#include <QVariantMap>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "library/ZKNShelfTile.h"
#include "platform/core/Error.h"
#include "platform/store/FetchRequest.h"
#include "platform/store/ManagedObjectID.h"

class ZKNBook;
class ZKNBookFolder;

// Fills a browsed shelf folder with a folder's books: a user folder (and the
// all-books folder) by one fetch sorted in the folder's order, its first 200
// books at once and the rest in pages of 3000, and filter folders (or any
// local browse) by counting and fetching pages of object identifiers on a
// private context. Each page is added on its own turn of the main loop, so
// the shelf draws the first books at once.
class ZKNBookFolderBrowser : public std::enable_shared_from_this<ZKNBookFolderBrowser> {
public:
  using Books = std::vector<std::shared_ptr<ZKNBook>>;

  // initWithBrowsingFolder:folder:sortOrder:stacking:local:
  ZKNBookFolderBrowser(std::shared_ptr<ZKNBookFolder> browsingFolder, std::shared_ptr<ZKNBookFolder> folder,
                       qint64 sortOrder, bool stacking, bool local);
  ~ZKNBookFolderBrowser();
  ZKNBookFolderBrowser(const ZKNBookFolderBrowser&) = delete;
  ZKNBookFolderBrowser& operator=(const ZKNBookFolderBrowser&) = delete;

  // The completion runs once, when every book has been added; never after cancel.
  void start(std::function<void()> completion);
  // Drops the completion and the browsing folder; pages still scheduled do nothing.
  void cancel();

  // In place, by the books' own comparisons for sortOrder (0..5); other orders keep the list.
  void sortBooks(Books& books) const;
  // One in-memory page ("limit", "offset") of the listed books and the next scheduled.
  void browseBooks(const QVariantMap& page);
  // One fetched page ("limit", "offset"), added when it arrives.
  void browseFolder(const QVariantMap& page);
  void booksInFolderBackground(qint64 limit, qint64 offset,
                               std::function<void(const Books& books, const platform::Error& error)> completion);

  static qint64 initialLimit();
  static qint64 nextLimit();

  const std::shared_ptr<ZKNBookFolder>& browsingFolder() const { return browsingFolder_; }
  const std::shared_ptr<ZKNBookFolder>& folder() const { return folder_; }
  qint64 sortOrder() const { return sortOrder_; }
  bool isStacking() const { return stacking_; }
  bool isLocal() const { return local_; }
  qint64 count() const { return count_; }
  // Also read by the fetch on the private context.
  bool isCanceled() const { return canceled_.load(); }

private:
  // A user folder or the all-books folder: the first page of one sorted
  // fetch, then the rest of it a page per turn.
  void browseSorted(const platform::Predicate& predicate);
  void browseRest(size_t offset);
  platform::FetchRequest sortedRequest(const platform::Predicate& predicate) const;
  void addPage(const Books& books);
  void browseList(Books books);
  void finish();

  std::shared_ptr<ZKNBookFolder> browsingFolder_;
  std::shared_ptr<ZKNBookFolder> folder_;
  qint64 sortOrder_;
  bool stacking_;
  bool local_;
  qint64 count_ = 0;
  std::function<void()> comletion_;
  std::atomic<bool> canceled_{false};
  // The books of an in-memory browse, kept here rather than in each page.
  Books list_;
  // The rest of a sorted browse, added from the front a page at a time.
  std::vector<platform::ManagedObjectID> rest_;
};
