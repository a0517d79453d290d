#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <optional>
#include <memory>
#include <thread>
#include <vector>

#include "platform/core/Error.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/IndexPath.h"
#include "platform/store/ManagedObjectContext.h"
#include "platform/store/Predicate.h"
#include "platform/store/SortDescriptor.h"

class ZKNBook;
class ZKNBookFolder;

// User default: books that are only in the trunk room are not shown.
inline const QString ZKNCloudBooksInvisibleKey = QStringLiteral("zkn cloud boos invisible");

class ZKNBookStack;
class ZKNBookFolderBrowser;
class ZKNBookCloudSync;
class ZKNTrunkFolder;
class ZKNBookUserFolder;
class ZKNBookLinkJump;
class ZKNShelfTile;
class ZKNTrunkBook;
class ZKNTrunkBookRecord;
class ZKNZknxFile;
class ZKNZknpreFile;
class ZKNZknpreFontSizeID;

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

  // Checks the store for damage off the main thread (SQLite's quick check;
  // the full integrity check when the last session never closed it); once
  // per manager, later calls do nothing. A damaged store is recovered
  // (ZKNBookManagerStoreCheck.cpp) and ZKNBookManagerLibraryDamagedNotification
  // posted; the completion runs on the main loop either way.
  void startStoreCheck(std::function<void(bool damaged)> completion = nullptr);
  bool isCheckingStore() const { return storeCheck_.running; }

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

  // Folder set-up: the filter folders by their visibility keys and the login,
  // the user folders with the library and the trash (ZKNBookManagerFolders.cpp).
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

  const std::shared_ptr<ZKNBookFolderBrowser>& folderBrowser() const { return folderBrowser_; }
  void setFolderBrowser(std::shared_ptr<ZKNBookFolderBrowser> b) { folderBrowser_ = std::move(b); }
  const std::shared_ptr<ZKNBookCloudSync>& cloudSync() const { return cloudSync_; }
  void setCloudSync(std::shared_ptr<ZKNBookCloudSync> s) { cloudSync_ = std::move(s); }

private:
  bool openStore();
  std::shared_ptr<ZKNBookFolderBrowser> folderBrowser_;
  std::shared_ptr<ZKNBookCloudSync> cloudSync_;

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
  // The background check; cancelled and joined when the manager goes.
  struct StoreCheck {
    std::thread thread;
    std::shared_ptr<platform::storecheck::WriteGate> gate;
    bool started = false;
    bool running = false;
    ~StoreCheck();
  } storeCheck_;
  // Keeps the damaged file aside and makes a new store of its readable rows;
  // posts the notification on the main loop.
  bool recoverDamagedStore(const QStringList& problems);
  void finishRecovery(std::weak_ptr<platform::PersistentStore> old, QStringList problems,
                      std::function<void(bool)> completion, int turns);

  // Queries, folders, book operations, download state and recovery.
public:
  using Books = std::vector<std::shared_ptr<ZKNBook>>;
  using Folders = std::vector<std::shared_ptr<ZKNBookFolder>>;
  using MessageCompletion = std::function<void(const QString& message, const platform::Error& error)>;

  // ---- queries ----
  // The books a folder shows; a null predicate (an unknown filter type) matches every book.
  platform::Predicate predicateHasUserFolder(bool hasUserFolder, const QString& folderID, qint64 filterFolderType,
                                             bool local) const;
  platform::Predicate predicateForFolder(const ZKNBookFolder& folder, bool local) const;
  // One descriptor, or none where the shelf folder orders the books itself.
  std::vector<platform::SortDescriptor> sortDescriptorHasUserFolder(bool hasUserFolder, qint64 filterFolderType,
                                                                    qint64 sortOrder) const;
  std::vector<platform::SortDescriptor> sortDescriptorForFolder(const ZKNBookFolder& folder, qint64 sortOrder) const;
  // The recently-read folder keeps its 20 most recent books.
  Books booksInFolder(const ZKNBookFolder& folder, qint64 sortOrder);
  // Sort orders 1..5 as named, any other as 0 (by title reading).
  static Books sortBooks(const Books& books, qint64 sortOrder);
  // Midnight of the current day in the library's zone, seconds since 2001.
  double todayTime() const;

  std::shared_ptr<ZKNBook> bookWithBookID(const QString& bookID);
  // The book (or none) and the fetch error, on the main loop after this returns.
  void bookWithBookIDBackground(const QString& bookID,
                                std::function<void(const std::shared_ptr<ZKNBook>& book, const platform::Error& error)>
                                    completion);
  bool containsBookWithBookID(const QString& bookID);
  Books booksWithBookIDArray(const QStringList& bookIDs);
  Books booksWithObjectIDArray(const std::vector<platform::ManagedObjectID>& objectIDs);
  // Empty stands for none; a later record of an ID replaces an earlier one.
  QHash<QString, std::shared_ptr<ZKNBook>> booksDictionary();
  void booksDictionaryBackground(std::function<void(const QHash<QString, std::shared_ptr<ZKNBook>>& books)> completion);
  // The held, non-trial volume after this one of the same title.
  std::shared_ptr<ZKNBook> nextBookWithBook(const ZKNBook& book);

  QStringList bookIDArrayWithFolder(const ZKNBookFolder& folder);
  QStringList allBookIDArray();
  Books downloadableBooks();
  Books downloadingBooks();
  // Waiting books outside the trash.
  quint64 numberOfDownloadableBooks();
  void numberOfDownloadableBooksBackground(std::function<void(quint64 count)> completion);
  quint64 numberOfWatingPartialBooks();
  Books synchronizableBooks();
  QStringList synchronizableBookIDs();
  bool hasSynchronizableBooks();
  bool removeSynchronizableBooks();
  Books noImageBooks();
  Books recentBooks();
  std::shared_ptr<ZKNBook> recentBook();
  void recentBookBackground(std::function<void(const std::shared_ptr<ZKNBook>& book)> completion);

  // ---- folders ----
  quint64 numberOfFolderSections() const { return 4; }
  quint64 numberOfFoldersInSection(qint64 section, bool forEditing) const;
  std::shared_ptr<ZKNBookFolder> folderAtIndexPath(const platform::IndexPath& indexPath) const;
  std::optional<platform::IndexPath> indexPathWithFolder(const std::shared_ptr<ZKNBookFolder>& folder) const;
  // Unless `local`, the trunk room's counts stand in where the compact cloud cache keeps no records.
  quint64 numberOfBooksInFolder(const ZKNBookFolder& folder, bool local);
  quint64 numberOfBooksInFolder(const ZKNBookFolder& folder, bool local,
                                const std::shared_ptr<platform::ManagedObjectContext>& context);
  quint64 numberOfBooksHasUserFolder(bool hasUserFolder, const QString& folderID, qint64 filterFolderType,
                                     qint64 folderType, quint64 numberOfTrunkBooks, bool local,
                                     const std::shared_ptr<platform::ManagedObjectContext>& context) const;
  // The count on the main loop after this returns; the counts asked for in
  // one turn are counted together.
  void numberOfBooksInFolderBackground(const std::shared_ptr<ZKNBookFolder>& folder, bool local,
                                       std::function<void(quint64 count)> completion);

  bool isFolderRenamable(const ZKNBookFolder& folder) const;
  bool isFolderDeletable(const ZKNBookFolder& folder) const;
  std::shared_ptr<ZKNBookFolder> bookFolderWithUserFolderType(qint64 type) const;
  std::shared_ptr<ZKNBookFolder> libraryFolder() const;
  std::shared_ptr<ZKNBookFolder> trashFolder() const;
  std::shared_ptr<ZKNBookFolder> preinstallFolder() const { return nullptr; }
  bool removePreinstallFolder() { return true; }
  std::shared_ptr<ZKNBookFolder> folderWithName(const QString& name) const;
  std::shared_ptr<ZKNBookFolder> folderWithFolderID(const QString& folderID) const;
  std::shared_ptr<ZKNBookFolder> folderWithTrunkFolderID(qint32 trunkFolderID) const;
  std::shared_ptr<ZKNBookFolder> folderWithFilterFolderType(qint64 type) const;
  // Empty stands for none.
  Folders moveDestinationFolders() const;
  Folders downloadDestinationFolders() const;
  Folders syncTargetFolders() const;

  static bool isFilterFolderVisible(qint64 type);
  // setFilterFolder:visible:; takes effect at the next set-up.
  static void setFilterFolder(qint64 type, bool visible);
  static bool isPublishFolderVisible();
  static void setPublishFolderVisible(bool visible);
  // False while "zkn all folder invisible" hides the all-books folder, which
  // still exists for counts.
  bool isAllBooksFolderListed() const { return allBooksFolderListed_; }

  void startFolderEditing(bool hasLoginParameters);
  void endFolderEditing(bool hasLoginParameters);
  void addFilterFolder(const QString& name, qint64 type);
  void removeFilterFolder(qint64 type);
  Folders fetchUserFolders();
  void applyUserFoldersOrder();
  void saveUserFoldersOrder() {}
  // contains:userFolderType:
  static bool contains(const Folders& folders, qint64 userFolderType);
  static std::shared_ptr<ZKNBookUserFolder> userFolderForType(qint64 type, const Folders& folders);
  std::shared_ptr<ZKNBookUserFolder> insertUserFolderWithName(const QString& name, qint64 type);
  void removeUserFolder(const std::shared_ptr<ZKNBookUserFolder>& userFolder);

  // Through the trunk room when both flags are set; every completion runs once.
  void createFolderWithName(const QString& name, bool useCloud, bool clouding,
                            std::function<void(const std::shared_ptr<ZKNBookFolder>& folder, const QString& message,
                                               const platform::Error& error)>
                                completion);
  std::shared_ptr<ZKNBookFolder> createLocalFolderWithName(const QString& name);
  void renameFolder(const std::shared_ptr<ZKNBookFolder>& folder, const QString& name, bool useCloud, bool clouding,
                    MessageCompletion completion);
  void deleteFolder(const std::shared_ptr<ZKNBookFolder>& folder, bool useCloud, bool clouding,
                    MessageCompletion completion);
  bool removeFolder(const std::shared_ptr<ZKNBookFolder>& folder);
  // Nothing at all (no completion) when from equals to.
  void moveUserFolderFrom(qint64 from, qint64 to, bool useCloud, bool clouding, MessageCompletion completion);

  // The cloud side's folder mirroring and trunk counts, which the folder
  // operations call after the trunk room answered.
  void cloudSyncFolders(std::function<void(bool changed, const platform::Error& error)> completion);
  void cloudUpdateTrunkFolderNumbers();
  static bool isCloudCacheCompact();
  static void setCloudCacheComact(bool compact);
  void replaceBrowsingBookWithTrunkBook(const std::shared_ptr<ZKNTrunkBook>& trunkBook);

  // ---- book operations ----
  QString preinstallDirectoryWithBookID(const QString&) const { return QString(); }
  // The file of one font size of a text-layout book.
  QString bookPathWithBook(ZKNBook& book, const ::ZKNZknpreFile& zknpreFile, const ZKNZknpreFontSizeID* fontSizeID,
                           bool* exists = nullptr) const;
  std::shared_ptr<ZKNZknpreFontSizeID> exsitFontWithBook(ZKNBook& book, const ::ZKNZknpreFile& zknpreFile) const;
  std::shared_ptr<ZKNBook> bookWithPath(const QString& path);
  // Regular "zknx"/"zknqx" files (no links), in listing order.
  QStringList zknxFilesInDirectory(const QString& directory) const;

  // A new record in state 1; none for an ID that is null or not valid.
  std::shared_ptr<ZKNBook> insertBook(const QString& bookID);
  std::shared_ptr<ZKNBook> insertBook(const QString& bookID, const std::shared_ptr<ZKNBookUserFolder>& folder);
  void addBook(const std::shared_ptr<ZKNBook>& book, const std::shared_ptr<ZKNBookUserFolder>& folder);
  void readBookProperties(const std::shared_ptr<ZKNBook>& book, const ::ZKNZknxFile& zknxFile);
  void readBookProperties(const std::shared_ptr<ZKNBook>& book, const ::ZKNZknpreFile& zknpreFile,
                          const ::ZKNZknxFile* zknxFile);
  // The same reading of the zknpre file's description, covers included,
  // without touching the book's state: for a book still downloading.
  void readBookInformation(const std::shared_ptr<ZKNBook>& book, const ::ZKNZknpreFile& zknpreFile);
  void sectionBook(const std::shared_ptr<ZKNBook>& book);

  void removeBook(const std::shared_ptr<ZKNBook>& book);
  void removeBooks(const Books& books);
  void deleteBooks(const Books& books, MessageCompletion completion);
  void removeBookBackground(const std::shared_ptr<ZKNBook>&, const std::shared_ptr<platform::ManagedObjectContext>&) {}
  // Empty stands for none.
  static Books movableBooksInBooks(const Books& books);
  static Books localBooksWithBooks(const std::vector<std::shared_ptr<ZKNShelfTile>>& items);
  void moveLocalBooks(const Books& books, const std::shared_ptr<ZKNBookFolder>& folder);
  // Through the trunk room when one is connected, else locally; always completes.
  void moveBooks(const Books& books, const std::shared_ptr<ZKNBookFolder>& folder, MessageCompletion completion);
  void returnTrashBooks() {}
  void uploadBook(const std::shared_ptr<ZKNBook>& book);
  void uploadBooks(const std::vector<std::shared_ptr<ZKNShelfTile>>& items);

  std::shared_ptr<ZKNBookLinkJump> insertLinkJumpWithBook(const std::shared_ptr<ZKNBook>& book, qint64 index,
                                                          const QString& page);
  void addLinkJumpWithBook(const std::shared_ptr<ZKNBook>& book, const QString& page);
  QString lastLinkJumpWithBook(const ZKNBook& book) const;
  // Pops and deletes the top jump; its page, or null.
  QString removeLastLinkJumpWithBook(const std::shared_ptr<ZKNBook>& book);

  // ---- download state and per-book settings ----
  void bookDownloadStateChanged(const Books& books);
  void setBookOpened(const std::shared_ptr<ZKNBook>& book);
  // The book's "Preferences.plist", or none.
  std::optional<QVariantMap> readBookPreferencesWithBookID(const QString& bookID) const;
  // None removes the file; false (and logged) when nothing could be written.
  bool writeBookPreferences(const std::optional<QVariantMap>& preferences, const QString& bookID) const;
  bool verifyMarkers();

  // ---- browse and search (ZKNBookManagerBrowse.cpp) ----
  // Shows the folder (none empties the shelf). The completion comes only at
  // the end of a page-wise browse.
  void browseFolder(const std::shared_ptr<ZKNBookFolder>& folder, qint64 sortOrder, bool stacking, bool local,
                    std::function<void()> completion);
  bool isBrowsingFolder() const { return folderBrowser_ != nullptr; }
  void cancelBrowseFolder();
  void cancelCurrentSync();
  void browseFolderDidEnd();
  void browseStack(const std::shared_ptr<ZKNBookStack>& stack, qint64 sortOrder);
  void startSearchingWithSortOrder(qint64 sortOrder, bool stacking);
  // A library search adds the first screen of books at once and the rest a
  // slice per turn of the main loop; the next text, a new search or the end
  // of the search stops what is still to come.
  void updateSearchingWithText(const QString& text);
  void endSearching();
  // True while a library search still has books to add.
  bool isSearching() const { return searchFilling_; }
  // The local search: the four names contain the text, ignoring case and
  // accents; the publish search also asks for a publish folder.
  static platform::Predicate searchPredicate(const QString& text, bool publish);

  // ---- cloud synchronisation (ZKNBookManagerCloud.cpp) ----
  using ErrorCompletion = std::function<void(const platform::Error& error)>;
  using TrunkBooks = std::vector<std::shared_ptr<ZKNTrunkBook>>;
  static bool isBrowseIconInvisible();
  static void setBrowseIconInvisible(bool invisible);
  // Absent reads (and is stored) as true.
  static bool needsCloudSyncAllBooks();
  static void setCloundSyncAllBooks(bool needs);
  bool canSync() const;
  bool isAnyCouldSyncRunning() const { return cloudSync_ != nullptr; }
  bool isCloudAllSyncRunning() const;
  void cancelCloudSync();
  void cloudSyncAllBooks(std::function<void(const QVariant& progress)> progress, ErrorCompletion completion);
  void cloudSyncDeltaBooks(ErrorCompletion completion);
  void cloudSyncCurrentFolder(ErrorCompletion completion);
  void syncLocalFolder(const std::shared_ptr<ZKNBookFolder>& folder, const TrunkBooks& trunkBooks,
                       ErrorCompletion completion);
  // None when the record's book ID or file name is not valid.
  std::shared_ptr<ZKNBook> insertTrunkBook(const std::shared_ptr<ZKNTrunkBook>& trunkBook,
                                           const std::shared_ptr<ZKNBookUserFolder>& folder, quint16 state);
  std::shared_ptr<ZKNBook> insertTrunkBookBackground(const std::shared_ptr<ZKNTrunkBook>& trunkBook, quint16 state,
                                                     const std::shared_ptr<ZKNBookUserFolder>& folder,
                                                     const std::shared_ptr<platform::ManagedObjectContext>& context);
  void setBooks(const Books& books, const std::shared_ptr<ZKNBookUserFolder>& folder);
  void replaceBrowsingTrunkBookWithBook(const std::shared_ptr<ZKNBook>& book);
  std::shared_ptr<ZKNBookFolder> insertFolderWithTrunkFolder(const std::shared_ptr<ZKNTrunkFolder>& trunkFolder);
  void cloudUpdateTrunkFolderNumbersWithFolder(const std::vector<std::shared_ptr<ZKNTrunkFolder>>& folders);
  // Local folders a folder mirror left unbound: the special folder stays
  // out of the list with order 9998, a folder never bound stays in `kept`,
  // any other moves its books to the library folder and goes. True when one went.
  bool settleLeftoverFolders(const Folders& leftovers, Folders& kept);

  // ---- cloud book and folder operations (ZKNBookManagerCloud.cpp) ----
  // The books not moved or not deleted are library books only.
  using BooksCompletion =
      std::function<void(const Books& books, const QString& message, const platform::Error& error)>;
  void cloudMoveBooks(const std::vector<std::shared_ptr<ZKNShelfTile>>& items, const std::shared_ptr<ZKNBookFolder>& folder,
                      bool useColud, bool clouding, BooksCompletion completion);
  void cloudDeleteBooks(const std::vector<std::shared_ptr<ZKNShelfTile>>& items, bool useColud, bool clouding,
                        BooksCompletion completion);
  // The completion comes once at the end of the browse, except in the
  // publish folder, where it comes once for every page that answers.
  void cloudBrowseFolder(const std::shared_ptr<ZKNBookFolder>& folder, qint64 sortOrder, bool stacking, bool useColud,
                         bool clouding, std::function<void()> beginLocal, std::function<void()> endLocal,
                         MessageCompletion completion);
  // True also forgets the browsed folder and stack.
  void cloudEndBrowsingFolder(bool forget);
  void cloudSortBrowseFoler(qint64 sortOrder, bool stacking, bool useColud, bool clouding);
  bool canCloudSortBrowseFolder(bool useColud, bool clouding) const;
  void cloudRemoveAllCache();
  void cloudRemoveThumbnailCacheBackground(std::function<void()> completion);
  void cloudRemoveTrunkCacheBackground(std::function<void()> completion);

  // ---- book-action log (ZKNBookManagerActions.cpp) ----
  QString bookActionFilePath() const;
  // An empty log when the file is missing or not a property list; none without a path.
  std::optional<QVariantMap> readBookActions() const;
  // False (and logged) when the file could not be written; the log is then
  // kept and written with the next change.
  bool writeBookActions(const QVariantMap& actions);
  void removeBookActionFile();
  // Refused (false) unless the three lists have the same length.
  bool addBookActions(const QStringList& bookIDs, const QStringList& folderIDs, const QStringList& actions);
  void addBookMoveActions(const QStringList& bookIDs, qint32 identifier);
  void addBookDeleteActions(const QStringList& bookIDs);
  void removeUpdateBookActions();
  QString bookActionDate() const;
  QString bookActionLastDate() const;
  // "bookIDs", "folderIDs", "actions" and "lastDate"; none without a log.
  std::optional<QVariantMap> bookActionParameters() const;
  // Completes with (null, null) when there is nothing to send.
  void synchronizeIntegration(MessageCompletion completion);

  // ---- verification and recovery ----
  void removePreinstallBooks();
  bool verifyBooksDirectory();
  // After the store was reset: the records of the books whose files are in
  // the books directory are made again at once (the reset keeps the files).
  // Saves when any was made; true then.
  bool rebuildBooksFromDirectory();
  QStringList zknxFilePathsInDirectory(const QString& directory) const;
  QString zknpreFilePathInDirectory(const QString& directory) const;
  std::shared_ptr<ZKNBook> recoveryBookWithZknxPath(const QString& path);
  void completeBook(const std::shared_ptr<ZKNBook>& book, const QString& zknxPath);
  std::shared_ptr<ZKNBook> recoveryBookWithZknprePath(const QString& path, const QStringList& zknxPaths);
  void completeBook(const std::shared_ptr<ZKNBook>& book, const QString& zknprePath, const QStringList& zknxPaths);
  void verifyDuplicatedBooks();
  void restoreDownloadingBooks(bool* found);
  // The host of the text-layout books' URLs: "zkn content host" of the
  // deployment's "Trunkroom" table; none leaves them without one.
  static QString contentDeliveryHost();

private:
  void showInBrowsingFolder(const std::shared_ptr<ZKNBook>& book);
  Books fetchBooks(const platform::Predicate& predicate, const std::vector<platform::SortDescriptor>& sorts = {},
                   qint64 limit = 0);
  quint64 countBooks(const platform::Predicate& predicate,
                     const std::shared_ptr<platform::ManagedObjectContext>& context) const;
  // How a folder's count is made: `base`, plus the books of `predicate` when
  // `counts`, at most `cap` when that is not 0.
  struct CountPlan {
    quint64 base = 0;
    bool counts = false;
    platform::Predicate predicate;
    quint64 cap = 0;
  };
  CountPlan countPlan(bool hasUserFolder, const QString& folderID, qint64 filterFolderType, qint64 folderType,
                      quint64 numberOfTrunkBooks, bool local) const;
  struct PendingCount {
    CountPlan plan;
    std::function<void(quint64 count)> completion;
  };
  std::vector<PendingCount> pendingCounts_;
  void readZknpreBook(const std::shared_ptr<ZKNBook>& book, const ::ZKNZknpreFile& zknpre, const ::ZKNZknxFile& zknx,
                      const QString& zknxPath);
  void searchTrunkroom(const QString& text);
  // Makes the task the running one and starts it; when it ends (the log
  // cleared after a success, when asked) the completion, then `afterwards`.
  void startCloudSync(const std::shared_ptr<ZKNBookCloudSync>& task, bool clearsLog, ErrorCompletion completion,
                      std::function<void(ZKNBookManager&)> afterwards);
  // The books of the local search (the predicate's, read or reused).
  Books searchBooks(const platform::Predicate& predicate);
  // The last local search's books, kept so that the next keystroke finds them registered.
  Books lastSearchBooks_;
  void searchLibrary(const std::shared_ptr<ZKNBookFolder>& folder, const platform::Predicate& predicate);
  void scheduleSearchSlice(const std::shared_ptr<ZKNBookFolder>& folder);
  void stopSearchFill();
  // The library search's books still to add, from searchRestAt_ on.
  std::vector<platform::ManagedObjectID> searchRest_;
  size_t searchRestAt_ = 0;
  bool searchFilling_ = false;
  quint64 searchGeneration_ = 0;
  void loadTrunkPages(const std::shared_ptr<ZKNBookFolder>& folder, qint32 trunkFolderID, qint64 sortOrder,
                      const QString& countMessage, const platform::Error& countError, MessageCompletion completion);
  void postCountNotifications(const std::shared_ptr<ZKNBookFolder>& folder);
  void replaceBrowsingStackFromFolder();
  // The trunk-room fields a bare book takes from its record (not its folder).
  // The trunk record of a library book whose local copy goes.
  static std::shared_ptr<ZKNTrunkBookRecord> trunkBookWithBook(const ZKNBook& book);
  // Withdraws the folder's outstanding list pages and forgets their identifiers.
  static void withdrawPages(ZKNBookFolder& folder);
  static void refreshBookFromTrunkBook(ZKNBook& book, const ZKNTrunkBook& trunk);
  // Counts the cloud browses, so that an answer of an ended one changes nothing.
  quint64 cloudBrowseGeneration_ = 0;
  bool allBooksFolderListed_ = true;
  // A log that could not be written, written with the next change.
  std::optional<QVariantMap> unwrittenBookActions_;
};

// Posted with the library book that took the place of a shown trunk record.
inline const QString ZKNBrowsingTrunkBookReplacedNotification = QStringLiteral("browsing trunk book replaced");
// Posted by the integration with the manager as sender; the user information
// holds the book's new trunk record (std::shared_ptr<ZKNTrunkBook>) under ZKNTrunkBookKey.
inline const QString ZKNBookManagerDidRemoveLocalBookInSyncronizeNotification =
    QStringLiteral("book manager did remove local book in syncronize notification");
inline const QString ZKNTrunkBookKey = QStringLiteral("trunkBook");

// Posted by the book operations, with the manager as sender.
// Posted on the main loop after a damaged library was found and recovered.
// User information: "damagedPath" (where the damaged file was kept),
// "recoveredBooks" (qint64), "problems" (SQLite's report, a string list).
inline const QString ZKNBookManagerLibraryDamagedNotification = QStringLiteral("library damaged notification");
inline const QString ZKNBookWillRemoveNotification = QStringLiteral("book will remove notification");
inline const QString ZKNBookManagerWillUploadBooksNotification =
    QStringLiteral("book manager will upload books notification");
inline const QString ZKNBookManagerDidUploadBooksNotification =
    QStringLiteral("book manager did upload books notification");
// The user-information key of ZKNBookWillRemoveNotification; its value holds a std::shared_ptr<ZKNBook>.
inline const QString ZKNBookWillRemoveBookKey = QStringLiteral("book");
Q_DECLARE_METATYPE(std::shared_ptr<ZKNBook>)
Q_DECLARE_METATYPE(std::shared_ptr<ZKNTrunkBook>)
