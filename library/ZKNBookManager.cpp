/*
 * Opens the library store, saves through two stacked contexts and resolves the directories the
 * library lives in. create() opens the store before it sets up the folders, and sharedManager()
 * keeps the result. The main context is a child of the storage context, which alone holds the
 * store, so a change reaches the disk only after both have saved. The path methods build on one
 * another from rootDirectory() and cachesDirectory(), and a null from one step is passed on by the
 * next.
 */
#include "library/ZKNBookManager.h"

#include <QDebug>
#include <QDir>
#include <algorithm>

#include "library/ZKNBook.h"
#include "library/ZKNBookFolder.h"
#include "library/ZKNBookSection.h"
#include "library/ZKNBookStack.h"
#include "library/ZKNBookUserFolder.h"
#include "platform/core/FileManager.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Strings.h"
#include "platform/core/UserDefaults.h"
#include "platform/store/PersistentStore.h"
#include "platform/store/StoreModels.h"

using platform::FileManager;

namespace {

// A static local is built on first use, and the returned reference lets callers fill or empty the
// pointer.
std::shared_ptr<ZKNBookManager>& kept() {
  static std::shared_ptr<ZKNBookManager> manager;
  return manager;
}

// The directory at `path`: kept when there, made when missing, and made in
// place of a plain file. Null on any failure.
QString ensureDirectory(const QString& path, bool* created = nullptr) {
  FileManager& fm = FileManager::defaultManager();
  bool isDirectory = false;
  if (fm.fileExistsAtPath(path, &isDirectory)) {
    if (isDirectory) return path;
    if (!fm.removeItemAtPath(path)) return QString();
  }
  if (!fm.createDirectoryAtPath(path, true)) return QString();
  // Set only when the directory was made and never cleared, so the caller must start it as false.
  if (created) *created = true;
  return path;
}

// A path that is a direct or deeper child of `parent`, never `parent` itself.
bool isStrictChild(const QString& parent, const QString& path) {
  // With the parent "/d/Books", "/d/Books/a" passes, "/d/Books/" is too short, and "/d/BooksOld"
  // fails because the character after the parent is not a slash. Only text is compared, so ".."
  // parts must be resolved or ruled out beforehand.
  if (parent.isEmpty() || path.size() <= parent.size() + 1) return false;
  return path.startsWith(parent) && path.at(parent.size()) == u'/';
}

}  // namespace

ZKNBookManager::~ZKNBookManager() = default;

std::shared_ptr<ZKNBookManager> ZKNBookManager::sharedManager() {
  // The pointer is filled only after create() returns, so a call to sharedManager() from within
  // the set-up would start another create().
  if (!kept()) kept() = create();
  return kept();
}

void ZKNBookManager::forgetSharedManager() { kept().reset(); }

std::shared_ptr<ZKNBookManager> ZKNBookManager::create() {
  auto manager = std::make_shared<ZKNBookManager>(Token{});
  if (!manager->openStore()) return nullptr;
  manager->setupFilterFoldersForEditing(false, true);
  manager->setupUserFolders();
  // The manager keeps the observer, so a strong capture in its callback would keep the manager
  // alive through its own member.
  std::weak_ptr<ZKNBookManager> weak = manager;
  manager->stackRemovedObserver_ = platform::NotificationCenter::defaultCenter().addObserverForName(
      ZKNBookSectionStackRemovedNotification, nullptr, [weak](const platform::Notification& n) {
        if (auto self = weak.lock()) self->bookStackRemoved(n);
      });
  return manager;
}

bool ZKNBookManager::openStore() {
  const QString path = dataBasePath();
  if (path.isNull()) return false;
  removeBlobs();
  platform::Error error;
  auto store = platform::PersistentStore::open(path, platform::libraryStoreModel(), &error);
  // A file too damaged to open: kept aside, and what can be read of it made the store.
  if (!store && platform::storecheck::isDamageError(error) &&
      recoverDamagedStore({error.localizedDescription()}))
    store = platform::PersistentStore::open(path, platform::libraryStoreModel(), &error);
  if (!store) {
    qWarning() << "library store cannot be opened:" << path << error.localizedDescription();
    return false;
  }
  auto storage = platform::ManagedObjectContext::create(platform::ManagedObjectContext::ConcurrencyType::PrivateQueue);
  storage->setPersistentStore(std::move(store));
  auto main = platform::ManagedObjectContext::create(platform::ManagedObjectContext::ConcurrencyType::MainQueue);
  main->setParentContext(storage);
  // The members are set only after both contexts are linked, so an early return does not leave a
  // main context without its parent.
  storageContext_ = std::move(storage);
  objectContext_ = std::move(main);
  return true;
}

// ---- saving ----

void ZKNBookManager::save() { save(nullptr); }

void ZKNBookManager::save(std::function<void(const platform::Error&)> completion) {
  // Changes left in the storage context by a failed write are written with
  // the next save, even when the main context has nothing new.
  const bool pending = storageContext_ && storageContext_->hasChanges();
  // Here the completion runs before save returns, unlike the path below, so callers must cope with
  // both.
  if (!objectContext_ || (!objectContext_->hasChanges() && !pending)) {
    if (completion) completion(platform::Error());
    return;
  }
  platform::Error error;
  // A failure here does not stop the save: the storage context may still hold changes from an
  // earlier write that failed.
  if (objectContext_->hasChanges() && !objectContext_->save(&error))
    qWarning() << "library: saving the main context failed:" << error.localizedDescription();
  // The local copy keeps the storage context alive for the block, even if resetManagedObjects()
  // drops the member first.
  auto storage = storageContext_;
  storage->performBlock([storage, error, completion = std::move(completion)]() mutable {
    platform::Error storageError;
    if (!storage->save(&storageError)) {
      qWarning() << "library: writing the store failed:" << storageError.localizedDescription();
      // The first error wins; a storage error is reported only when the main context saved without
      // one.
      if (error.isNull()) error = storageError;
    }
    platform::RunLoop::mainQueueAsync([error, completion = std::move(completion)] {
      if (completion) completion(error);
    });
  });
}

void ZKNBookManager::reset() {
  // Changes already passed on to the storage context are not touched.
  if (objectContext_) objectContext_->reset();
}

void ZKNBookManager::resetManagedObjects() {
  // Both contexts are let go before the files are deleted, as the storage context holds the open
  // store.
  objectContext_.reset();
  storageContext_.reset();
  const QString root = rootDirectory();
  if (!root.isNull()) {
    FileManager& fm = FileManager::defaultManager();
    // The prefix also takes in the files SQLite keeps beside the store, such as
    // "Database.sqlite-wal"; left behind, they would not belong to the new store. The books
    // directory has another name and keeps its files.
    for (const QString& name : fm.contentsOfDirectoryAtPath(root))
      // A damaged store kept aside by a recovery stays for the user.
      if (name.startsWith(QLatin1String("Database")) && !name.startsWith(QLatin1String("Database-damaged-")) &&
          !fm.removeItemAtPath(platform::stringByAppendingPathComponent(root, name)))
        qWarning() << "library: cannot remove" << name << "from" << root;
  }
  // When this fails the manager is left without contexts, and save() then completes at once.
  if (!openStore()) return;
  setupFilterFoldersForEditing(false, true);
  setupUserFolders();
}

void ZKNBookManager::removeBlobs() {
  const QString root = rootDirectory();
  if (root.isNull()) return;
  FileManager& fm = FileManager::defaultManager();
  for (const QString& name : fm.contentsOfDirectoryAtPath(root)) {
    if (!name.startsWith(QLatin1String("(A Document Being Saved"))) continue;
    const QString path = platform::stringByAppendingPathComponent(root, name);
    // A plain file with such a name is left in place.
    if (fm.isDirectoryAtPath(path)) fm.removeItemAtPath(path);
  }
}

// ---- directories ----

QString ZKNBookManager::rootDirectory() const {
  const QString base = FileManager::applicationSupportDirectory();
  if (base.isEmpty()) return QString();
  bool created = false;
  const QString root = ensureDirectory(platform::stringByAppendingPathComponent(base, QStringLiteral("zknReader")), &created);
  if (root.isNull()) return root;
  // The backup exclusion is set only by the call that made the directory; later calls find it
  // there and skip this.
  if (created && !FileManager::defaultManager().setExcludedFromBackup(root, true)) return QString();
  return root;
}

QString ZKNBookManager::booksDirectory() const {
  const QString root = rootDirectory();
  return root.isNull() ? root : ensureDirectory(platform::stringByAppendingPathComponent(root, QStringLiteral("Books")));
}

QString ZKNBookManager::bookmarkDirectory() const {
  const QString root = rootDirectory();
  return root.isNull() ? root : ensureDirectory(platform::stringByAppendingPathComponent(root, QStringLiteral("Bookmarks")));
}

QString ZKNBookManager::dataBasePath() const {
  const QString root = rootDirectory();
  return root.isNull() ? root : platform::stringByAppendingPathComponent(root, QStringLiteral("Database.sqlite"));
}

QString ZKNBookManager::bookDirectoryWithBookID(const QString& bookID) const {
  // The ID becomes a path component, so it is checked before any directory is made.
  if (!ZKNBookIDIsValid(bookID)) return QString();
  const QString books = booksDirectory();
  if (books.isNull()) return books;
  const QString path = platform::stringByAppendingPathComponent(books, bookID);
  // A plain file in the way is removed only when it is a strict child.
  if (!isStrictChild(books, path)) return QString();
  return ensureDirectory(path);
}

QString ZKNBookManager::cachesDirectory() const {
  const QString base = FileManager::cachesDirectory();
  if (base.isEmpty()) return QString();
  return ensureDirectory(platform::stringByAppendingPathComponent(base, QStringLiteral("zknReader")));
}

QString ZKNBookManager::bookCacheDirectoryWithBookID(const QString& bookID) const {
  if (!ZKNBookIDIsValid(bookID)) return QString();
  const QString caches = cachesDirectory();
  if (caches.isNull()) return caches;
  const QString path = platform::stringByAppendingPathComponent(caches, bookID + QStringLiteral(".cache"));
  if (!isStrictChild(caches, path)) return QString();
  // Made when missing, a plain file in the way replaced.
  return ensureDirectory(path);
}

bool ZKNBookManager::removeLibraryItemAtPath(const QString& path, platform::Error* error) const {
  // Cleaning resolves ".." first: "/d/Books/../x" becomes "/d/x" and is refused, although the raw
  // text starts with the books directory.
  const QString clean = path.isEmpty() ? QString() : QDir::cleanPath(path);
  const QString books = booksDirectory(), caches = cachesDirectory();
  // The two directories themselves are refused as well, since a strict child is required. A
  // directory that could not be resolved is null and allows nothing.
  if (clean.isEmpty() || !((!books.isNull() && isStrictChild(QDir::cleanPath(books), clean)) ||
                           (!caches.isNull() && isStrictChild(QDir::cleanPath(caches), clean)))) {
    qWarning() << "library: refusing to remove" << path;
    if (error) *error = platform::Error(platform::CocoaErrorDomain, platform::FileWriteNoPermissionError,
                                        {{platform::FilePathErrorKey, path}});
    return false;
  }
  platform::Error failure;
  // Removes the cleaned path, the same one that was checked, not the text passed in.
  if (!FileManager::defaultManager().removeItemAtPath(clean, &failure)) {
    qWarning() << "library: cannot remove" << clean << failure.localizedDescription();
    if (error) *error = failure;
    return false;
  }
  return true;
}

QString ZKNBookManager::bookPathWithBook(ZKNBook& book, bool* exists) const {
  // Set first, so that each early return below reports no file.
  if (exists) *exists = false;
  const QString directory = bookDirectoryWithBookID(book.bookID());
  if (directory.isNull()) return directory;
  QString name = book.fileName();
  // A stored name "a.zknx?v=1" becomes "a.zknx". The shorter name is also written back to the
  // book, so asking for a path can leave the record with an unsaved change.
  const qsizetype query = name.indexOf(u'?');
  if (query >= 0) {
    name = name.left(query);
    if (!book.setFileName(name)) return QString();
  }
  // Checked after the cut, because the shortened name is the one used in the path.
  if (!ZKNFileNameIsValid(name)) return QString();
  const QString path = platform::stringByAppendingPathComponent(directory, name);
  // A directory at this path does not count as the book's file.
  if (exists) {
    bool isDirectory = false;
    *exists = FileManager::defaultManager().fileExistsAtPath(path, &isDirectory) && !isDirectory;
  }
  return path;
}

// ---- settings ----

bool ZKNBookManager::isCloudBooksInvisible() {
  return platform::UserDefaults::standardUserDefaults().boolForKey(ZKNCloudBooksInvisibleKey);
}

void ZKNBookManager::setCloudBooksInvisible(bool invisible) {
  platform::UserDefaults::standardUserDefaults().setBool(invisible, ZKNCloudBooksInvisibleKey);
}

// ---- folders ----

// The folder set-up lives with the other folder operations (ZKNBookManagerFolders.cpp).

void ZKNBookManager::bookStackRemoved(const platform::Notification& notification) {
  // Compares addresses only, so the removal of any other stack leaves the browsed one in place.
  if (browsingStack_ && notification.object == browsingStack_.get()) browsingStack_.reset();
}
