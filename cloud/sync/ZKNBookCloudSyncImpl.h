#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "cloud/ZKNBookCloudSync.h"
#include "cloud/sync/ZKNImportHistory.h"
#include "library/neighbours/ZKNTrunkManager.h"

class ZKNBook;
class ZKNBookFolder;
class ZKNBookManager;
class ZKNTrunkroomImpl;

// The rows of one page of a folder's book list.
struct ZKNCloudPage {
  qint64 paging = 0, from = 0, to = 0;
  bool operator==(const ZKNCloudPage&) const = default;
};
// A first page of 100 rows, then pages of 1000, covering rows 1..count.
std::vector<ZKNCloudPage> ZKNCloudPagePlan(qint64 count);

// The full synchronisation: the folder list rebuilds the local user folders,
// then every folder's pages become cloud entries of the library. Pages are
// recorded in the import history once their books are saved, so an
// interrupted run goes on where it stopped; a completed run removes it.
class ZKNBookCloudAllSyncImpl : public ZKNBookCloudAllSync, public std::enable_shared_from_this<ZKNBookCloudAllSyncImpl> {
 public:
  // Rows of a page imported per turn of the main loop.
  static constexpr qint64 ImportChunk = 200;

  void start(Completion completion) override;
  void cancel() override;

  bool canceled() const { return canceled_; }
  const QString& getFoldersIdentifier() const { return getFoldersIdentifier_; }
  const QStringList& folderIdentifiers() const { return folderIdentifiers_; }
  const QHash<QString, QStringList>& pagingIdentifiers() const { return pagingIdentifiers_; }

  // `localFolders` are the candidates; the one bound is taken out of them.
  std::shared_ptr<ZKNBookFolder> matchTrunkFolder(const ZKNTrunkFolder& trunkFolder,
                                                   std::vector<std::shared_ptr<ZKNBookFolder>>& localFolders);

  // Where a run's time went, summed over its imported pages.
  struct Timings {
    qint64 pages = 0, parseNs = 0, insertNs = 0, publishNs = 0;
  };
  const Timings& timings() const { return timings_; }

  void addPagingIdentifier(const QString& identifier, qint32 folderID);
  // True when the folder has no page left.
  bool removePagingIdentifier(const QString& identifier, qint32 folderID);
  void removeAllPagingIdentifier(qint32 folderID);

 private:
  void applyFolders(const ZKNTrunkFolderList& folders);
  void syncAllBooks();
  void syncFolder(const std::shared_ptr<ZKNBookFolder>& folder);
  void importPage(qint32 folderID, const ZKNCloudPage& page, const QStringList& lines, const QString& identifier);
  void folderDidEnd(qint32 folderID, const platform::Error& error);
  void finish(const platform::Error& error);
  void cancelPages();

  std::weak_ptr<ZKNTrunkroomImpl> room_;
  Completion completion_;
  bool canceled_ = false;
  bool progressed_ = false;
  QString getFoldersIdentifier_;
  QStringList folderIdentifiers_;
  QHash<QString, QStringList> pagingIdentifiers_;
  // Held and imported book IDs: a book listed twice is made once.
  QSet<QString> bookIDs_;
  std::unique_ptr<ZKNImportHistory> history_;
  Timings timings_;
};

// The folder the shelf browses, brought in line with its trunk folder.
class ZKNBookCloudCurrentSyncImpl : public ZKNBookCloudCurrentSync,
                                    public std::enable_shared_from_this<ZKNBookCloudCurrentSyncImpl> {
 public:
  using TrunkBooks = ZKNTrunkroom::TrunkBooks;
  void start(Completion completion) override;
  void cancel() override;

  // Merges the folder's entries with the trunk folder's list (both sorted
  // by book ID, one pass): arrived books join, removed entries go where the
  // trunk room keeps them now.
  void syncLocalFolder(const std::shared_ptr<ZKNBookFolder>& folder, const TrunkBooks& trunkBooks,
                       Completion completion);
  // The recent-buy list: the books the library lacks become entries.
  void syncFilterFolder(qint32 folderNumber, const TrunkBooks& trunkBooks, Completion completion);

  bool canceled() const { return canceled_; }
  const std::shared_ptr<ZKNBookFolder>& browsingFolder() const { return browsingFolder_; }

  // Book IDs split into those only in `local`, only in `trunk`, by one merge
  // of the two lists sorted by ID (equal IDs pair once each).
  struct Diff {
    std::vector<size_t> removed, arrived;
  };
  static Diff diff(const QStringList& local, const QStringList& trunk);

 private:
  void end(const platform::Error& error, Completion completion);
  void moveRemoved(const std::vector<std::shared_ptr<ZKNBook>>& removed, Completion completion);

  bool canceled_ = false;
  std::shared_ptr<ZKNBookFolder> browsingFolder_;
  QString synchronizeFolderIdentifier_, getBookListPagingIdentifier_, getStorageIdentifier_;
};

// The changes the trunk room lists since the book-action log's last date.
class ZKNBookCloudDeltaSyncImpl : public ZKNBookCloudDeltaSync,
                                  public std::enable_shared_from_this<ZKNBookCloudDeltaSyncImpl> {
 public:
  using TrunkBooks = ZKNTrunkroom::TrunkBooks;
  // Changes applied per turn of the main loop.
  static constexpr qint64 DeltaChunk = 500;
  void start(Completion completion) override;
  void cancel() override;
  void syncDeltaFolder(const TrunkBooks& trunkBooks, std::function<void()> completion);

 private:
  bool canceled_ = false;
  QString synchronizeFolderIdentifier_, getBookListPagingIdentifier_;
};

class ZKNBookCloudSyncFactoryImpl : public ZKNBookCloudSyncFactory {
 public:
  std::shared_ptr<ZKNBookCloudAllSync> makeAllSync() override { return std::make_shared<ZKNBookCloudAllSyncImpl>(); }
  std::shared_ptr<ZKNBookCloudDeltaSync> makeDeltaSync() override {
    return std::make_shared<ZKNBookCloudDeltaSyncImpl>();
  }
  std::shared_ptr<ZKNBookCloudCurrentSync> makeCurrentSync() override {
    return std::make_shared<ZKNBookCloudCurrentSyncImpl>();
  }
  void removeImportHistory() override { ZKNImportHistory::remove(ZKNImportHistory::path()); }
};
