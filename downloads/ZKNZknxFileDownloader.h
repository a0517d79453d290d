#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantList>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "downloads/ZKNFileDownloader.h"
#include "downloads/ZKNZknxPageDownloader.h"

class ZKNBook;
class ZKNZknxFile;
class ZKNZknpreFontSizeID;
class ZKNZknxFileDownloader;

// Posted on the default centre. Object: the file downloader (started, header
// validated, data received, file combined, canceled, finished) or the page
// downloader (page finished, page failed).
inline const QString ZKNZknxFileDownloaderStartedNotification =
    QStringLiteral("zknx file downloader started notification");
inline const QString ZKNZknxFileDownloaderHeaderValidatedNotification =
    QStringLiteral("zknx file downloader header validated notification");
inline const QString ZKNZknxFileDownloaderDataReceivedNotification =
    QStringLiteral("zknx file downloader data received notification");
inline const QString ZKNZknxFileDownloaderPageFinishedNotification =
    QStringLiteral("zknx file downloader page finished notificaiton");  // the designed spelling
inline const QString ZKNZknxFileDownloaderPageFailedNotification =
    QStringLiteral("zknx file downloader page failed notification");
inline const QString ZKNZknxFileDownloaderFileCombinedNotification =
    QStringLiteral("zknx file downloader file combined notification");
inline const QString ZKNZknxFileDownloaderCanceledNotification =
    QStringLiteral("zknx file downloader canceled notification");
inline const QString ZKNZknxFileDownloaderFinishedNotification =
    QStringLiteral("zknx file downloader finished notification");

// Commits that failed, for sending again: a list of {"bookID", "procID"}.
inline const QString ZKNPendingCommitsDefaultsKey = QStringLiteral("zkn pending commits");

class ZKNZknxFileDownloaderDelegate {
 public:
  virtual ~ZKNZknxFileDownloaderDelegate() = default;
  // The trunk room took the commit of the download.
  virtual void zknxFileDownloaderDidCommit(ZKNZknxFileDownloader* downloader) { (void)downloader; }
};

// The download of an image book (or of the page file of one font size of a
// text-layout book). Whole-file mode fetches the file in one transfer.
// Partial mode fetches the header first (up to four ranges), opens it, then
// pages in the order the reader asks for them (at most three at once, then
// onward from the last asked page, wrapping to the front), and joins header
// and pages into the book file. A header or page table that does not hold
// together is fetched as a whole file instead.
class ZKNZknxFileDownloader : public ZKNDownloader, public ZKNDownloaderDelegate {
 public:
  ZKNZknxFileDownloader(std::shared_ptr<ZKNBook> book, bool partial);
  // A font-size variant: its file name, font size, base address and the
  // committed flag of the calling download.
  ZKNZknxFileDownloader(std::shared_ptr<ZKNBook> book, bool partial, QString fileName,
                        std::shared_ptr<ZKNZknpreFontSizeID> fontSizeID, QString baseURL, bool committed);
  ~ZKNZknxFileDownloader() override;

  void start() override;
  void cancel() override;
  float progress() const override;
  bool isDownloading() const override;
  bool isFinished() const override;

  virtual std::shared_ptr<ZKNBook> book() const { return book_; }
  // A book file over the parts received so far.
  virtual std::shared_ptr<ZKNZknxFile> bookFile() const { return bookFile_; }
  // Set for a font-size download only.
  virtual std::shared_ptr<ZKNZknpreFontSizeID> fontSizeID() const { return fontSizeID_; }
  // Page failures are not passed on; a page is tried three times at most.
  virtual void setIgnorePageFail(bool ignore) { ignorePageFail_ = ignore; }

  // The page downloader of the index (null outside the pages), made the most
  // urgent one and remembered as the last requested index.
  virtual std::shared_ptr<ZKNZknxPageDownloader> requestPage(qint32 index);
  // The downloaded page data, or null.
  virtual QByteArray imageDataAtIndex(qint32 index) const;
  virtual bool containsPageDownloader(const ZKNZknxPageDownloader* downloader) const;
  // The link jumps of a downloaded page ({"rect": page pixels, top-left
  // origin; "number"}); nullopt beyond the pages or before the page arrived.
  virtual std::optional<QVariantList> jumpsAtIndex(qint32 index) const;

  // The reader stops reading: the queue empties, the running pages go on
  // silently (and are returned), the others' files are deleted.
  std::vector<std::shared_ptr<ZKNZknxPageDownloader>> silentDownload();

  bool isPartial() const { return partial_; }
  bool committed() const { return committed_; }
  std::shared_ptr<ZKNFileDownloader> bookDownloader() const { return bookDownloader_; }
  const std::vector<std::shared_ptr<ZKNZknxPageDownloader>>& pageDownloaders() const { return pageDownloaders_; }
  qint32 lastRequestedIndex() const { return lastRequestedIndex_; }
  void setZknxDelegate(ZKNZknxFileDownloaderDelegate* delegate) { zknxDelegate_ = delegate; }

  // "http:/x" (one slash) becomes "http://x".
  static QString verifyBookURL(const QString& url);
  // A variant's address: the book URL with `fileName` as its last component,
  // and the fallback under the content host (none when there is no host or
  // it equals the address).
  static QUrl variantURL(const QString& bookURL, const QString& fileName);
  static QUrl variantFallbackURL(const QString& bookURL, const QString& baseURL, const QString& fileName,
                                 const QString& contentHost);

 protected:
  // For test doubles of the reader's side.
  ZKNZknxFileDownloader() = default;

  // The part downloaders' delegate.
  void downloaderDidFinish(ZKNDownloader* downloader) override;
  void downloaderDidFail(ZKNDownloader* downloader, const platform::Error& error) override;
  void downloaderDidReceiveResponse(ZKNDownloader* downloader, const platform::UrlResponse& response) override;
  void downloaderDidReceiveData(ZKNDownloader* downloader) override;

 private:

  void startDownloadBook();
  void fallBackToWholeFile();
  void nextHeaderStep();
  void openHeader();
  void updatePageQueue();
  void commitThen(void (ZKNZknxFileDownloader::*next)());
  void endDownloadBook();
  void endDownloadBookPages();
  void fail(const platform::Error& error);
  void stopTransfers();
  // Removes the header and page parts: a file that changed leaves none to build on.
  void discardParts();
  bool joinedFileMatchesHeader(const QString& path) const;
  void saveLibrary();
  void post(const QString& name, const void* object);

  QString directory() const;
  QString headerName() const;
  QString pageName(qint32 index) const;
  QString finalFileName() const;
  ZKNZknxPageDownloader* pageOf(const ZKNDownloader* downloader) const;
  QByteArray pageBytes(qint32 index) const;

  std::shared_ptr<ZKNBook> book_;
  bool partial_ = false;
  std::shared_ptr<ZKNFileDownloader> bookDownloader_;
  std::shared_ptr<ZKNZknxFile> bookFile_;
  QString fileName_;
  std::shared_ptr<ZKNZknpreFontSizeID> fontSizeID_;
  QString baseURL_;
  bool committed_ = false;
  std::vector<std::shared_ptr<ZKNZknxPageDownloader>> pageDownloaders_;
  std::vector<std::shared_ptr<ZKNZknxPageDownloader>> pageDownloaderQueue_;
  qint32 lastRequestedIndex_ = 0;
  bool ignorePageFail_ = false;
  ZKNZknxFileDownloaderDelegate* zknxDelegate_ = nullptr;

  // Bumped by start and cancel: answers and deferred work of an older run do nothing.
  quint64 generation_ = 0;
  bool finished_ = false;
  QString joinedPath_;
  qint64 entityLength_ = -1;
  QByteArray validator_;
  qint64 headerEnd_ = -1;
  std::map<qint32, int> pageFailures_;
};
