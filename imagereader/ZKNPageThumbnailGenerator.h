#pragma once

#include <QByteArray>
#include <QString>
#include <deque>
#include <memory>

#include "platform/core/Geometry.h"
#include "platform/core/NotificationCenter.h"

class ZKNBook;
class ZKNZknxFile;
class ZKNZknpreFile;
class ZKNZknpreFontSizeID;
class ZKNZknxFileDownloader;
class ZKNPageThumbnailGenerator;

// Posted on the main thread with the generator as object and
// {"data": the PNG bytes, "index": the page index (quint64)}.
inline const QString ZKNPageThumbnailImageRenderedNotification =
    QStringLiteral("page thumbnail image rendered notification");

// One page rendered on a worker thread. The worker reads only its own
// values and opens its own book file; the generator link is touched on the
// main thread only.
class ZKNPageThumbnailGeneratorThread {
 public:
  ZKNPageThumbnailGeneratorThread(QString bookPath, quint64 index, QString dataPath, platform::Size size,
                                  qint64 numberOfImages);

  const QString& path() const { return path_; }
  const QString& dataPath() const { return dataPath_; }
  quint64 index() const { return index_; }
  platform::Size size() const { return size_; }
  qint64 numberOfImages() const { return numberOfImages_; }

  // Main thread only.
  std::weak_ptr<ZKNPageThumbnailGenerator> generator;

  // The thread's body: renders the page into dataPath and answers the PNG
  // bytes read back from it (null when nothing was written).
  QByteArray generate() const;

 private:
  const QString path_;
  const quint64 index_;
  const QString dataPath_;
  const platform::Size size_;
  const qint64 numberOfImages_;
};

// Renders small pictures of the open image book's pages, one at a time on a
// worker thread, into "page_thumbnail_*.png" files of the book's directory,
// which serve as a cache while the book is open. Requests queue first in,
// first out; results come as ZKNPageThumbnailImageRenderedNotification.
// Main thread only; nothing here ever waits for the worker.
class ZKNPageThumbnailGenerator : public std::enable_shared_from_this<ZKNPageThumbnailGenerator> {
  struct Token {};

 public:
  // The designed initialiser initWithBook:size:zknxFile:zknpreFile:fontSize:zknxDownloader:.
  static std::shared_ptr<ZKNPageThumbnailGenerator> create(
      std::shared_ptr<ZKNBook> book, platform::Size size, std::shared_ptr<ZKNZknxFile> zknxFile,
      std::shared_ptr<ZKNZknpreFile> zknpreFile, std::shared_ptr<ZKNZknpreFontSizeID> fontSize,
      std::shared_ptr<ZKNZknxFileDownloader> zknxDownloader);
  ZKNPageThumbnailGenerator(Token, std::shared_ptr<ZKNBook> book, platform::Size size,
                            std::shared_ptr<ZKNZknxFile> zknxFile, std::shared_ptr<ZKNZknpreFile> zknpreFile,
                            std::shared_ptr<ZKNZknpreFontSizeID> fontSize,
                            std::shared_ptr<ZKNZknxFileDownloader> zknxDownloader);
  ~ZKNPageThumbnailGenerator();
  ZKNPageThumbnailGenerator(const ZKNPageThumbnailGenerator&) = delete;
  ZKNPageThumbnailGenerator& operator=(const ZKNPageThumbnailGenerator&) = delete;

  // Width 216; the height in proportion to image 0 (216 x 288 without a
  // usable page size).
  static platform::Size preferedThumbnailSizeWithFile(const ZKNZknxFile* file);

  // The cached PNG bytes, or null after queueing the page.
  QByteArray pageThumbnailAtIndex(quint64 index);
  // Takes the index out of the queue; a page being rendered finishes.
  void cancelRenderPageThumbnailAtIndex(quint64 index);
  bool isPageThumbnailRendering() const { return !renderingIndexQue_.empty(); }
  // The cache file of a page; null for a book ID or font size that cannot
  // name a file of the book's directory.
  QString thumbnailFilePathAtIndex(quint64 index) const;
  // Removes the plain "page_thumbnail*.png" files of the book's directory.
  void cleanThumbnailFiles();

  // Starts the next page of the queue (main-queue work).
  void renderingNexIndex();
  // The worker's result, on the main thread.
  void generateFinished(const std::shared_ptr<ZKNPageThumbnailGeneratorThread>& worker,
                        const QByteArray& data);

  const std::shared_ptr<ZKNBook>& book() const { return book_; }
  platform::Size size() const { return size_; }
  void setSize(platform::Size size) { size_ = size; }
  const std::shared_ptr<ZKNZknxFile>& zknxFile() const { return zknxFile_; }
  void setZknxFile(std::shared_ptr<ZKNZknxFile> file) { zknxFile_ = std::move(file); }
  const std::shared_ptr<ZKNZknpreFile>& zknpreFile() const { return zknpreFile_; }
  void setZknpreFile(std::shared_ptr<ZKNZknpreFile> file) { zknpreFile_ = std::move(file); }
  const std::shared_ptr<ZKNZknpreFontSizeID>& fontSize() const { return fontSize_; }
  void setFontSize(std::shared_ptr<ZKNZknpreFontSizeID> fontSize) { fontSize_ = std::move(fontSize); }
  const std::shared_ptr<ZKNZknxFileDownloader>& zknxDownloader() const { return zknxDownloader_; }
  void setZknxDownloader(std::shared_ptr<ZKNZknxFileDownloader> d) { zknxDownloader_ = std::move(d); }
  quint64 numberOfImages() const { return numberOfImages_; }
  void setNumberOfImages(quint64 count) { numberOfImages_ = count; }
  const std::deque<quint64>& renderingIndexQue() const { return renderingIndexQue_; }
  const std::shared_ptr<ZKNPageThumbnailGeneratorThread>& thread() const { return thread_; }

  // The reader follows the part-wise download itself; the generator only listens.
  void partialPageDownloaded(const platform::Notification&) {}
  void partialFileCombined(const platform::Notification&) {}

 private:
  void scheduleNext();
  QString bookPath() const;

  std::shared_ptr<ZKNBook> book_;
  platform::Size size_;
  std::shared_ptr<ZKNZknxFile> zknxFile_;
  std::shared_ptr<ZKNZknpreFile> zknpreFile_;
  std::shared_ptr<ZKNZknpreFontSizeID> fontSize_;
  std::shared_ptr<ZKNZknxFileDownloader> zknxDownloader_;
  quint64 numberOfImages_ = 0;
  std::deque<quint64> renderingIndexQue_;
  std::shared_ptr<ZKNPageThumbnailGeneratorThread> thread_;
};
