#pragma once

#include <QString>
#include <memory>

#include "downloads/ZKNFileDownloader.h"
#include "downloads/ZKNZknxFileDownloader.h"

class ZKNBook;
class ZKNZknpreFile;

// Posted on the default centre with the downloader as object.
inline const QString ZKNZknpreFileDownloaderStartedNotification =
    QStringLiteral("zknpre file downloader started notification");
inline const QString ZKNZknpreFileDownloaderFailedNotification =
    QStringLiteral("zknpre file downloader failed notification");
inline const QString ZKNZknpreFileDownloaderFinishedNotification =
    QStringLiteral("zknpre file downloader finished notification");

// The download of a text-layout book: its container (unless one is given),
// then the page file of the book's font size through a part-wise download.
class ZKNZknpreFileDownloader : public ZKNDownloader,
                                public ZKNDownloaderDelegate,
                                public ZKNZknxFileDownloaderDelegate {
 public:
  // A new book.
  ZKNZknpreFileDownloader(std::shared_ptr<ZKNBook> book, bool partial);
  // Another font size of a present book: partial, not committed.
  ZKNZknpreFileDownloader(std::shared_ptr<ZKNBook> book, std::shared_ptr<ZKNZknpreFile> zknpreFile);
  ~ZKNZknpreFileDownloader() override;

  void start() override;
  // Stops both transfers; nothing of them is told afterwards.
  void cancel() override;
  // 0.9 of the page file's progress and 0.1 of the container's (an absent
  // transfer counts 0).
  float progress() const override;
  bool isDownloading() const override;
  bool isFinished() const override { return finished_; }
  bool isZknpreDownloading() const { return zknpreDownloader_ && zknpreDownloader_->isDownloading(); }

  virtual std::shared_ptr<ZKNBook> book() const { return book_; }
  virtual std::shared_ptr<ZKNZknpreFile> zknpreFile() const { return zknpreFile_; }
  bool isPartial() const { return partial_; }
  bool committed() const { return committed_; }
  std::shared_ptr<ZKNFileDownloader> zknpreDownloader() const { return zknpreDownloader_; }
  std::shared_ptr<ZKNZknxFileDownloader> zknxDownloader() const { return zknxDownloader_; }

 protected:
  // For test doubles of the reader's side.
  ZKNZknpreFileDownloader() = default;

 // The part downloaders' delegate.
  void downloaderDidFinish(ZKNDownloader* downloader) override;
  void downloaderDidFail(ZKNDownloader* downloader, const platform::Error& error) override;
  void zknxFileDownloaderDidCommit(ZKNZknxFileDownloader* downloader) override;

 private:

  void startDownloadZknpre();
  void endDownloadZknpre();
  void fail(const platform::Error& error);
  QString directory() const;

  std::shared_ptr<ZKNBook> book_;
  bool partial_ = false;
  std::shared_ptr<ZKNZknpreFile> zknpreFile_;
  std::shared_ptr<ZKNFileDownloader> zknpreDownloader_;
  std::shared_ptr<ZKNZknxFileDownloader> zknxDownloader_;
  bool committed_ = false;
  bool finished_ = false;
  quint64 generation_ = 0;
};
