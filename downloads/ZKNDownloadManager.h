#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <memory>
#include <vector>

#include "platform/core/Error.h"

// A book's state change is announced with the library's
// ZKNBookStateChangedNotification ("library/ZKNBook.h").

class ZKNBook;
class ZKNBookUserFolder;
class ZKNShelfTile;
class ZKNDownloader;
class ZKNDataDownloader;
class ZKNDownloaderDelegate;
struct ZKNZkdlAction;
class ZKNSeriesBook;
class ZKNImageDownloader;
class ZKNTrunkBook;
class ZKNZknpreFile;
class ZKNZknxFileDownloader;
class ZKNDownloadManager;

// Posted when a cover or spine picture of a book has been fetched; user
// information "bookID" (text) and "path" (the file of the picture).
inline const QString ZKNDownloadManagerThumbnailDidFinishNotification =
    QStringLiteral("thumbnail download did finish notification");
inline const QString ZKNDownloadManagerSpineDidFinishNotification =
    QStringLiteral("spine download did finish notification");
// Object: the manager; no user information. The designed spelling.
inline const QString ZKNDownloadManagerNumberOfDownloadBooksChangedNotification =
    QStringLiteral("number of download books changed notificaiton");
// Object: the book; "download error" (platform::Error) and "download book ID".
inline const QString ZKNBookDownloadDidFailNotification = QStringLiteral("book download did fail notification");
// Object: the manager. After each book a descriptor inserted; after a
// "trunk_download" action ("book": the last book inserted, if any).
inline const QString ZKNDownloadManagerZkdlDownloadBookNotification =
    QStringLiteral("zkdl download book notification");
inline const QString ZKNDownloadManagerActionDownloadBookNotification =
    QStringLiteral("action download book notification");
// "folder id": the trunk folder to open (number).
inline const QString ZKNDownloadManagerActionOpenTrunkFolderNotification =
    QStringLiteral("action open trunk folder notification");
inline const QString ZKNDownloadManagerActionTrunkSyncNotification =
    QStringLiteral("action trunk sync notification");
// "book": the library book to read, if one was found.
inline const QString ZKNDownloadManagerActionReadBookNotification =
    QStringLiteral("action read book notification");
inline const QString ZKNDownloadManagerBookKey = QStringLiteral("book");
inline const QString ZKNDownloadManagerFolderIDKey = QStringLiteral("folder id");
inline const QString ZKNDownloadErrorKey = QStringLiteral("download error");
inline const QString ZKNDownloadBookIDKey = QStringLiteral("download book ID");
// Object: the zknx file downloader; "download error" when there is one.
inline const QString ZKNZknxFileDownloaderFailedNotification =
    QStringLiteral("zknx file downloader failed notification");

// A book to fetch from the trunk room, as the application names it.
struct ZKNDownloadBookRequest {
  QString bookID;
  QString bookName;
  QString authorName;
  qint64 trunkFolderID = 0;
};

// What the download manager asks of the application.
class ZKNDownloadManagerDelegate {
 public:
  virtual ~ZKNDownloadManagerDelegate() = default;
  // Whether the first book of a download link may be opened while it downloads.
  virtual bool acceptPartialDownloadForDownloadManager(ZKNDownloadManager& manager) {
    (void)manager;
    return true;
  }
  // A download link named a book the library holds already.
  virtual void downloadManagerOpenBook(ZKNDownloadManager& manager, const std::shared_ptr<ZKNBook>& book) = 0;
  // A trunk-room error the user is to see (the manager shows no windows).
  virtual void downloadManagerShowError(ZKNDownloadManager& manager, const platform::Error& error) {
    (void)manager, (void)error;
  }
};

// The download manager: the queue is the library's books in state 1; one
// book download runs at a time, plus one cover and one spine download, and
// the page downloads taken over from readers. Main thread only. Test doubles
// derive from it and override what they record.
class ZKNDownloadManager {
 public:
  using Books = std::vector<std::shared_ptr<ZKNBook>>;
  using Tiles = std::vector<std::shared_ptr<ZKNShelfTile>>;

  ZKNDownloadManager();
  virtual ~ZKNDownloadManager();
  ZKNDownloadManager(const ZKNDownloadManager&) = delete;
  ZKNDownloadManager& operator=(const ZKNDownloadManager&) = delete;

  // The installed manager; the real one is made on first use.
  static std::shared_ptr<ZKNDownloadManager> sharedManager();
  // Installs another manager (none: the next call makes a real one).
  static void setSharedManager(std::shared_ptr<ZKNDownloadManager> manager) {
    installed() = std::move(manager);
  }

  ZKNDownloadManagerDelegate* delegate() const { return delegate_; }
  // Not owned; may be null.
  virtual void setDelegate(ZKNDownloadManagerDelegate* delegate) { delegate_ = delegate; }

  // The book download that runs now, or none.
  virtual std::shared_ptr<ZKNDownloader> bookDownloader() const;
  virtual void setBookDownloader(std::shared_ptr<ZKNDownloader> downloader);
  // The book of the running zknx or zknpre download, or none.
  std::shared_ptr<ZKNBook> downloaderBook() const;
  // Replaces the running book download by that of the book's current font size.
  virtual void startFontSizeDownloader(const std::shared_ptr<ZKNBook>& book,
                                       const std::shared_ptr<ZKNZknpreFile>& zknpreFile);
  // Takes over a download the reader stops reading: its queue stops, the page
  // parts that run finish without a reader and without failure reports.
  virtual void silentZknxFileDownloader(const std::shared_ptr<ZKNZknxFileDownloader>& downloader);
  // Silent transfers tell nobody when they end: the list drops those that stopped.
  const std::vector<std::shared_ptr<ZKNDownloader>>& silentDownloaders() const;

  // Cover and spine pictures of the shelf's tiles: a request per book and
  // kind, answered by the finish notification above; a cancel withdraws it.
  virtual void addThumbnailDownload(const QString& bookID, const QUrl& url);
  virtual void addSpineDownload(const QString& bookID, const QUrl& url);
  virtual void cancelThumbnailDownload(const QString& bookID);
  virtual void cancelSpineDownload(const QString& bookID);
  // The picture bytes fetched earlier, or none.
  virtual QByteArray cachedThumbnailData(const QString& bookID) const;
  virtual QByteArray cachedSpineData(const QString& bookID) const;
  QByteArray downloadedThumnailData(const QString& bookID) const { return cachedThumbnailData(bookID); }
  QByteArray downloadedSpineData(const QString& bookID) const { return cachedSpineData(bookID); }
  // The cover file of the book, making the directory when missing.
  QByteArray temporalyImageDataForBookID(const QString& bookID);
  // The cache directories ("thumbnails" and "spines" in the library's caches
  // directory), made when missing; null when that fails.
  QString thumbnailDirectory();
  QString spineDirectory();
  const QString& thumbnailDirectoryPath() const { return thumbnailDirectoryPath_; }
  const QString& spineDirectoryPath() const { return spineDirectoryPath_; }
  // Remove the plain files of the directories (the caches live for one run).
  virtual void cleanThumbnailDirectory();
  virtual void cleanSpineDirectory();
  void updateThumbnailDownloaders();
  void updateSpineDownloaders();
  void cancelAllImageDownloads();
  void thumbnailDownloadFinished(const QString& bookID, const QString& path);
  void spineDownloadFinished(const QString& bookID, const QString& path);
  const std::vector<std::shared_ptr<ZKNImageDownloader>>& thumbnailDownloaders() const { return thumbnails_.downloaders; }
  const std::vector<std::shared_ptr<ZKNImageDownloader>>& spineDownloaders() const { return spines_.downloaders; }

  // ---- What the application shell hands over ----
  // A "zkdl://" link; one that does not decode is dropped. An action runs
  // at once; a descriptor is fetched and its books queued when it arrives.
  virtual void downloadZkdlURL(const QUrl& url);
  // The same for the link's text; links of real length are no valid QUrl
  // (their body is too long for a host name), so callers hand the text.
  virtual void downloadZkdlLink(const QString& link);
  void handleAction(const QUrl& url);
  // Asks the trunk room about the books of an action's "bookid" list; only
  // an error comes back, through the delegate.
  void handleDownloadAction(const ZKNZkdlAction& action);
  void zkdlDownloadFinished(const QByteArray& data);
  const std::vector<std::shared_ptr<ZKNDataDownloader>>& zkdlDownloaders() const { return zkdlDownloaders_; }
  // Queues books the library does not hold yet, named by the application,
  // for the folder (none: their trunk folder's); `open` opens the first
  // while it downloads. Their storage folders are asked of the trunk room.
  virtual void insertDownloadBookRequests(const std::vector<ZKNDownloadBookRequest>& books,
                                          const std::shared_ptr<ZKNBookUserFolder>& folder, bool open);
  // Series books of the information pane, queued as requests are; answers
  // the library books queued.
  virtual Books insertDownloadSeriesBooks(const std::vector<std::shared_ptr<ZKNSeriesBook>>& books,
                                          const std::shared_ptr<ZKNBookUserFolder>& folder, bool open);

  // The shelf's download queue order (0..5; any other value as 0).
  virtual void setBookSortOrder(qint64 sortOrder) { bookSortOrder_ = sortOrder; }
  qint64 bookSortOrder() const { return bookSortOrder_; }
  // Queues the books (library books, trunk-room books) for download into the
  // folder (none: where each belongs); `open` opens each while it downloads.
  virtual void insertDownloadBooks(const std::vector<std::shared_ptr<ZKNShelfTile>>& books,
                                   const std::shared_ptr<ZKNBookUserFolder>& folder, bool open) {
    prepareDownloadBooks(books, folder, open, false, false);
  }
  // The same, answering the library books queued (empty for none); the last
  // two arguments are not used.
  virtual Books prepareDownloadBooks(const Tiles& books, const std::shared_ptr<ZKNBookUserFolder>& folder, bool open,
                                     bool displayMessage, bool openBook);
  // Starts the next waiting book unless a book download runs. `resume` asks
  // for the trunk connection at once; it still completes later.
  virtual void start(bool resume);
  void startDownloadBook(const std::shared_ptr<ZKNBook>& book);
  // Stops the running book download and the trunk-room download requests;
  // their books wait again, the other waiting books stay queued.
  virtual void cancel();
  // Prepares a trunk-room book's download again without fetching it.
  void resumeDownloadBook(const std::shared_ptr<ZKNBook>& book);
  static void setDownloadedTimeForBook(ZKNBook& book);

  // The books of a set that can be downloaded: library books in the trunk
  // room that are marked downloadable (absent counts as yes), stacks, and
  // trunk-room books; empty for none. Reads the records without writing.
  static std::vector<std::shared_ptr<ZKNShelfTile>> downloadableBooksInBooks(
      const std::vector<std::shared_ptr<ZKNShelfTile>>& books);

  // What the manager's downloaders tell it.
  virtual void downloaderDidFinish(ZKNDownloader* downloader);
  virtual void downloaderDidFail(ZKNDownloader* downloader, const platform::Error& error);

 private:
  struct ImageQueue {
    QString directoryName;
    QString notification;
    std::vector<std::shared_ptr<ZKNImageDownloader>> downloaders;
  };
  class Forwarder;

  static std::shared_ptr<ZKNDownloadManager>& installed() {
    static std::shared_ptr<ZKNDownloadManager> manager;
    return manager;
  }

  QString imageDirectory(ImageQueue& queue, QString& path);
  QString imagePath(const QString& directory, const QString& bookID) const;
  QByteArray cachedData(const QString& directory, const QString& bookID) const;
  void addImageDownload(ImageQueue& queue, QString& path, const QString& bookID, const QUrl& url);
  void cancelImageDownload(ImageQueue& queue, const QString& bookID);
  void updateImageDownloaders(ImageQueue& queue);
  void imageDownloadFinished(const ImageQueue& queue, const QString& bookID, const QString& path);
  void cleanDirectory(const QString& path);
  bool imageDownloaderEnded(ZKNDownloader* downloader, bool finished);
  ZKNDownloaderDelegate* downloaderDelegate() const;
  bool zkdlDownloaderEnded(ZKNDownloader* downloader, bool finished);
  void handleTrunkDownloadAction(const ZKNZkdlAction& action);
  bool silentDownloaderEnded(ZKNDownloader* downloader);

  void continueStart(const std::shared_ptr<ZKNBook>& book);
  void fillInformationThenStart(const std::shared_ptr<ZKNBook>& book);
  void prepareTrunkBook(const std::shared_ptr<ZKNBook>& book);
  void preparationAnswered(const std::shared_ptr<ZKNBook>& book, const QString& procID, const QString& condition,
                           const QString& date, const platform::Error& error);
  void startFileDownloader(const std::shared_ptr<ZKNBook>& book);
  void installBookDownloader(std::shared_ptr<ZKNDownloader> downloader);
  void bookDownloadFailed(const std::shared_ptr<ZKNBook>& book, const platform::Error& error);
  void finishBookDownload(ZKNDownloader* downloader);
  void failBookDownload(ZKNDownloader* downloader, const platform::Error& error);
  void sendPendingCommits();
  // Asks the trunk room for the storage folders of the books and moves those
  // filed into the library folder for want of one, while they still wait there.
  void determineSeriesBookDestineation(const QStringList& bookIDs);
  std::shared_ptr<ZKNBookUserFolder> userFolderOfTrunkFolder(qint64 trunkFolderID) const;
  bool applyOpenRule(ZKNBook& book, bool open, bool positionHolds);
  void queueTrunkBook(const std::shared_ptr<ZKNBook>& book);
  Books queueBookRequests(const std::vector<ZKNDownloadBookRequest>& requests,
                          const std::shared_ptr<ZKNBookUserFolder>& folder, bool open);

  void addObserver();
  void removeObserver();
  void postCountChanged();
  void saveLibrary();

  ZKNDownloadManagerDelegate* delegate_ = nullptr;
  std::unique_ptr<Forwarder> forwarder_;
  std::shared_ptr<ZKNDownloader> bookDownloader_;
  qint64 bookSortOrder_ = 0;
  QString thumbnailDirectoryPath_;
  QString spineDirectoryPath_;
  ImageQueue thumbnails_;
  ImageQueue spines_;
  std::vector<std::shared_ptr<ZKNDataDownloader>> zkdlDownloaders_;
  mutable std::vector<std::shared_ptr<ZKNDownloader>> silentDownloaders_;
  // The book between its choice and its downloader (connection, book
  // information, device check, preparation); the slot counts as busy.
  std::shared_ptr<ZKNBook> startingBook_;
  // Books whose preparation is sent again.
  Books resumingBooks_;
  // Bumped by cancel and replacement: older trunk answers are dropped.
  quint64 generation_ = 0;
  QStringList commitsInFlight_;
  // Books filed into the library folder until their storage folder is known.
  std::vector<std::pair<std::shared_ptr<ZKNBook>, std::shared_ptr<ZKNBookUserFolder>>> awaitingFolder_;
  std::shared_ptr<int> life_ = std::make_shared<int>(0);
};
