#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/Error.h"
#include "platform/core/NotificationCenter.h"
#include "platform/store/ManagedObjectContext.h"

class ZKNBook;
class ZKNBookFolder;

// User default: books that are only in the trunk room are not shown.
inline const QString ZKNCloudBooksInvisibleKey = QStringLiteral("zkn cloud boos invisible");

class ZKNBookStack;
class ZKNBookUserFolder;

// The single owner of the library: its store "Database.sqlite", the two
// contexts every reader and writer goes through, the directory tree under
// the data directory and the folder lists the shelf shows.
class ZKNBookManager : public std::enable_shared_from_this<ZKNBookManager> {
  struct Token {};

public:
  explicit ZKNBookManager(Token) {}
  ~ZKNBookManager();
  ZKNBookManager(const ZKNBookManager&) = delete;
  ZKNBookManager& operator=(const ZKNBookManager&) = delete;

  // Made on the first successful call and kept; null while the store cannot
  // be opened (the next call tries again).
  static std::shared_ptr<ZKNBookManager> sharedManager();
  // Opens the store and sets up the folders; null when the store cannot be opened.
  static std::shared_ptr<ZKNBookManager> create();
  // Tests only: drops the kept manager.
  static void forgetSharedManager();

  // Saves the main context, then the storage context. The completion runs
  // at once when nothing changed, else later on the main loop; it receives
  // the first save error (null on success), which is also logged.
  void save();
  void save(std::function<void(const platform::Error& error)> completion);
  // Forgets every object and unsaved change of the main context.
  void reset();
  // Throws the store away and builds an empty one with the set-up folders.
  void resetManagedObjects();
  // Removes the directories that interrupted document saves left in the root.
  void removeBlobs();

  // Paths, made when missing; null on any failure.
  QString rootDirectory() const;
  QString booksDirectory() const;
  QString bookmarkDirectory() const;
  QString dataBasePath() const;
  QString preinstallDirectory() const { return QString(); }
  // The book's directory: a strict child of the books directory, named by
  // the (valid) book ID; null for any other ID.
  QString bookDirectoryWithBookID(const QString& bookID) const;
  // $XDG_CACHE_HOME/zknReader, made when missing; null on failure.
  QString cachesDirectory() const;
  // "<book ID>.cache" in the caches directory (not made); null for an invalid ID.
  QString bookCacheDirectoryWithBookID(const QString& bookID) const;
  // Removes a file or a tree only when it lies strictly inside the books or
  // the caches directory; anything else is refused. False (and logged) when
  // refused or when the removal fails.
  bool removeLibraryItemAtPath(const QString& path, platform::Error* error = nullptr) const;
  // The book's file in its directory; a "?" and what follows are cut off the
  // stored name first. Null (and no file) without a directory or a valid name.
  QString bookPathWithBook(ZKNBook& book, bool* exists = nullptr) const;

  // Trunk-room books are hidden from the shelf (ZKNCloudBooksInvisibleKey).
  static bool isCloudBooksInvisible();
  static void setCloudBooksInvisible(bool invisible);

  // Folder set-up: the library and trash folders exist; the all-books filter
  // folder is made. The full visibility rules come with the folder lists.
  void setupFilterFoldersForEditing(bool editing, bool hasLoginParameters);
  void setupUserFolders();
  // Clears browsingStack when it is the stack a section removed.
  void bookStackRemoved(const platform::Notification& notification);

  const std::shared_ptr<platform::ManagedObjectContext>& objectContext() const { return objectContext_; }
  void setObjectContext(std::shared_ptr<platform::ManagedObjectContext> c) { objectContext_ = std::move(c); }
  const std::shared_ptr<platform::ManagedObjectContext>& storageContext() const { return storageContext_; }
  void setStorageContext(std::shared_ptr<platform::ManagedObjectContext> c) { storageContext_ = std::move(c); }

  const std::shared_ptr<ZKNBookFolder>& allBooksFolder() const { return allBooksFolder_; }
  void setAllBooksFolder(std::shared_ptr<ZKNBookFolder> f) { allBooksFolder_ = std::move(f); }
  const std::vector<std::shared_ptr<ZKNBookFolder>>& filterFolders() const { return filterFolders_; }
  void setFilterFolders(std::vector<std::shared_ptr<ZKNBookFolder>> f) { filterFolders_ = std::move(f); }
  const std::shared_ptr<ZKNBookFolder>& publishFolder() const { return publishFolder_; }
  void setPublishFolder(std::shared_ptr<ZKNBookFolder> f) { publishFolder_ = std::move(f); }
  const std::vector<std::shared_ptr<ZKNBookFolder>>& userFolders() const { return userFolders_; }
  void setUserFolders(std::vector<std::shared_ptr<ZKNBookFolder>> f) { userFolders_ = std::move(f); }
  const std::shared_ptr<ZKNBookFolder>& browsingFolder() const { return browsingFolder_; }
  void setBrowsingFolder(std::shared_ptr<ZKNBookFolder> f) { browsingFolder_ = std::move(f); }
  bool cancelBrowsingFolder() const { return cancelBrowsingFolder_; }
  void setCancelBrowsingFolder(bool v) { cancelBrowsingFolder_ = v; }
  const std::shared_ptr<ZKNBookStack>& browsingStack() const { return browsingStack_; }
  void setBrowsingStack(std::shared_ptr<ZKNBookStack> s) { browsingStack_ = std::move(s); }
  const std::shared_ptr<ZKNBookFolder>& searchingFolder() const { return searchingFolder_; }
  void setSearchingFolder(std::shared_ptr<ZKNBookFolder> f) { searchingFolder_ = std::move(f); }
  const QString& searchingText() const { return searchingText_; }
  void setSearchingText(const QString& t) { searchingText_ = t; }

private:
  bool openStore();

  std::shared_ptr<platform::ManagedObjectContext> objectContext_;
  std::shared_ptr<platform::ManagedObjectContext> storageContext_;
  std::shared_ptr<ZKNBookFolder> allBooksFolder_;
  std::vector<std::shared_ptr<ZKNBookFolder>> filterFolders_;
  std::shared_ptr<ZKNBookFolder> publishFolder_;
  std::vector<std::shared_ptr<ZKNBookFolder>> userFolders_;
  std::shared_ptr<ZKNBookFolder> browsingFolder_;
  bool cancelBrowsingFolder_ = false;
  std::shared_ptr<ZKNBookStack> browsingStack_;
  std::shared_ptr<ZKNBookFolder> searchingFolder_;
  QString searchingText_;
  platform::NotificationObserver stackRemovedObserver_;
};
