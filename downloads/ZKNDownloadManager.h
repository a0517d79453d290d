#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <memory>
#include <vector>

// A book's state change is announced with the library's
// ZKNBookStateChangedNotification ("library/ZKNBook.h").

class ZKNBook;
class ZKNBookUserFolder;
class ZKNDownloadManager;
class ZKNShelfTile;
class ZKNDownloader;
class ZKNZknpreFile;
class ZKNZknxFileDownloader;

// Posted when a cover or spine picture of a book has been fetched; user
// information "bookID" (text) and "path" (the file of the picture).
inline const QString ZKNDownloadManagerThumbnailDidFinishNotification =
    QStringLiteral("thumbnail download did finish notification");
inline const QString ZKNDownloadManagerSpineDidFinishNotification =
    QStringLiteral("spine download did finish notification");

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
  // A download link named a book the library holds already.
  virtual void downloadManagerOpenBook(ZKNDownloadManager& manager, const std::shared_ptr<ZKNBook>& book) = 0;
};

// The download manager: one book download at a time and the page downloads
// it took over from readers. The downloads subsystem implements and
// installs it; without one nothing downloads.
class ZKNDownloadManager {
 public:
  virtual ~ZKNDownloadManager() = default;

  // The installed manager, or none.
  static std::shared_ptr<ZKNDownloadManager> sharedManager() { return installed(); }
  static void setSharedManager(std::shared_ptr<ZKNDownloadManager> manager) {
    installed() = std::move(manager);
  }

  // The book download that runs now, or none.
  virtual std::shared_ptr<ZKNDownloader> bookDownloader() const = 0;
  virtual void setBookDownloader(std::shared_ptr<ZKNDownloader> downloader) = 0;
  // Replaces the running book download by that of the book's current font size.
  virtual void startFontSizeDownloader(const std::shared_ptr<ZKNBook>& book,
                                       const std::shared_ptr<ZKNZknpreFile>& zknpreFile) = 0;
  // Takes over a download the reader stops reading: its queue stops, the page
  // parts that run finish without a reader and without failure reports.
  virtual void silentZknxFileDownloader(const std::shared_ptr<ZKNZknxFileDownloader>& downloader) = 0;

  // Cover and spine pictures of the shelf's tiles: a request per book and
  // kind, answered by the finish notification above; a cancel withdraws it.
  // A manager that fetches no pictures keeps these defaults.
  virtual void addThumbnailDownload(const QString& bookID, const QUrl& url) { (void)bookID, (void)url; }
  virtual void addSpineDownload(const QString& bookID, const QUrl& url) { (void)bookID, (void)url; }
  virtual void cancelThumbnailDownload(const QString& bookID) { (void)bookID; }
  virtual void cancelSpineDownload(const QString& bookID) { (void)bookID; }
  // The picture bytes fetched earlier, or none.
  virtual QByteArray cachedThumbnailData(const QString& bookID) const { (void)bookID; return {}; }
  virtual QByteArray cachedSpineData(const QString& bookID) const { (void)bookID; return {}; }

  // ---- What the application shell hands over ----
  // Not owned; may be null.
  virtual void setDelegate(ZKNDownloadManagerDelegate* delegate) { (void)delegate; }
  // A "zkdl://" link; one that does not decode is dropped.
  virtual void downloadZkdlURL(const QUrl& url) { (void)url; }
  // Queues books the library does not hold yet, named by the application,
  // for the folder; `open` opens each once it has arrived.
  virtual void insertDownloadBookRequests(const std::vector<ZKNDownloadBookRequest>& books,
                                          const std::shared_ptr<ZKNBookUserFolder>& folder, bool open) {
    (void)books, (void)folder, (void)open;
  }
  // Removes the pictures of books the library no longer knows.
  virtual void cleanThumbnailDirectory() {}
  virtual void cleanSpineDirectory() {}

  // The shelf's download queue. A manager without one keeps these defaults.
  virtual void setBookSortOrder(qint64 sortOrder) { (void)sortOrder; }
  // Queues the books (library books, trunk-room books) for download into the
  // folder (none: where each belongs); `open` opens each while it downloads.
  virtual void insertDownloadBooks(const std::vector<std::shared_ptr<ZKNShelfTile>>& books,
                                   const std::shared_ptr<ZKNBookUserFolder>& folder, bool open) {
    (void)books, (void)folder, (void)open;
  }
  virtual void start(bool resume) { (void)resume; }
  // Stops and forgets every queued and running download.
  virtual void cancel() {}

  // The books of a set that can be downloaded: library books in the trunk
  // room that are marked downloadable (absent counts as yes), stacks, and
  // trunk-room books; empty for none. Reads the records without writing.
  static std::vector<std::shared_ptr<ZKNShelfTile>> downloadableBooksInBooks(
      const std::vector<std::shared_ptr<ZKNShelfTile>>& books);

 private:
  static std::shared_ptr<ZKNDownloadManager>& installed() {
    static std::shared_ptr<ZKNDownloadManager> manager;
    return manager;
  }
};
