/*
 * Serves page thumbnails from PNG files in the book's directory and renders the absent ones in the
 * background. A request for a page without a file returns nothing and joins a queue; the main
 * queue takes indexes from it in order and starts one detached worker at a time. The worker
 * decodes the page, writes the file and returns its bytes to the main queue, where a notification
 * carries them to observers and the next index is scheduled. The queue and thread_ have no lock,
 * so the generator's methods belong on the main thread.
 */
#include "imagereader/ZKNPageThumbnailGenerator.h"

#include <QFile>
#include <QFileInfo>
#include <QVariant>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <thread>

#include "downloads/ZKNZknxFileDownloader.h"
#include "library/ZKNBook.h"
#include "library/ZKNBookManager.h"
#include "platform/core/FileManager.h"
#include "platform/core/RunLoop.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Image.h"
#include "zknqxlib/facades/ZKNZknpreFile.h"
#include "zknqxlib/facades/ZKNZknpreFontSizeID.h"
#include "zknqxlib/facades/ZKNZknxFile.h"

namespace {

// Both the file names and the clean-up depend on this prefix; a change leaves files under the old
// one behind.
const QString kPrefix = QStringLiteral("page_thumbnail");

// A font size names files only as its one hexadecimal digit.
bool isFontSizeText(const QString& text) {
  if (text.size() != 1) return false;
  const char16_t c = text.at(0).unicode();
  return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F');
}

// A short write, as on a full disk, counts as failure, and flush brings errors held back by Qt's
// buffer to light before the file is renamed.
bool writeFile(const QString& path, const QByteArray& data) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size() &&
         file.flush();
}

}  // namespace

// ---- worker ----

ZKNPageThumbnailGeneratorThread::ZKNPageThumbnailGeneratorThread(QString bookPath, quint64 index,
                                                                 QString dataPath, platform::Size size,
                                                                 qint64 numberOfImages)
    : path_(std::move(bookPath)),
      index_(index),
      dataPath_(std::move(dataPath)),
      size_(size),
      numberOfImages_(numberOfImages) {}

// Runs on the worker's own thread, so it uses its own copies of the paths and opens the book file
// anew instead of sharing the generator's. An empty result stands for any failure.
QByteArray ZKNPageThumbnailGeneratorThread::generate() const {
  ZKNZknxFile file;
  QByteArray page;
  // The reader takes a 32-bit index, so a larger one is refused here instead of wrapping round to
  // another page.
  if (index_ <= quint64(INT32_MAX) && file.openInstanceWithPath(path_)) {
    file.setImageDataAsJpeg(true);
    page = file.imageDataAtIndex(qint32(index_));
  }
  file.closeInstance();
  if (page.isEmpty()) return {};

  // Fractions are dropped, so 216.9 becomes 216 and 0.5 becomes 0, which is refused. The negated
  // comparison also catches NaN, which would pass a plain "less than 1" test.
  const double w = std::trunc(size_.width), h = std::trunc(size_.height);
  if (!(w >= 1 && h >= 1) || w > platform::BitmapContext::kMaxSide || h > platform::BitmapContext::kMaxSide)
    return {};
  platform::BitmapContext context(int(w), int(h), platform::BitmapFormat::RGBAPremultipliedLast);
  if (!context.isValid()) return {};
  // Decoded straight to the thumbnail size; drawn stretched over all of it.
  const platform::Image image = platform::Image::fromData(page, {w, h});
  if (image.isNull()) return {};
  context.drawImage({0, 0, w, h}, image);
  // Written beside the target and renamed over it, so a reader on the main
  // thread sees a whole file or none; not flushed to disk, as the cache is
  // thrown away with the book's window anyway.
  const QFileInfo target(dataPath_);
  // The part file lies in the target's directory, so the rename stays on one file system. The
  // worker's address keeps two live workers apart, and the leading dot and ".part" ending keep
  // cleanThumbnailFiles from taking it for a thumbnail.
  const QString part = target.path() + QStringLiteral("/.") + target.fileName() +
                       QStringLiteral(".%1.part").arg(quintptr(this), 0, 16);
  const QByteArray png = context.makeImage().pngDataFast();
  if (png.isEmpty() || !writeFile(part, png)) {
    platform::FileManager::defaultManager().removeItemAtPath(part);
    return {};
  }
  // With an error code the rename reports failure without throwing; an exception leaving the
  // detached thread would end the program.
  std::error_code ec;
  std::filesystem::rename(std::filesystem::path(QFile::encodeName(part).toStdString()),
                          std::filesystem::path(QFile::encodeName(dataPath_).toStdString()), ec);
  if (ec) {
    platform::FileManager::defaultManager().removeItemAtPath(part);
    return {};
  }
  return platform::FileManager::defaultManager().contentsAtPath(dataPath_);
}

// ---- generator ----

std::shared_ptr<ZKNPageThumbnailGenerator> ZKNPageThumbnailGenerator::create(
    std::shared_ptr<ZKNBook> book, platform::Size size, std::shared_ptr<ZKNZknxFile> zknxFile,
    std::shared_ptr<ZKNZknpreFile> zknpreFile, std::shared_ptr<ZKNZknpreFontSizeID> fontSize,
    std::shared_ptr<ZKNZknxFileDownloader> zknxDownloader) {
  // The generator has to live in a shared_ptr: its queued work and its workers reach it through
  // weak_from_this, which would be empty otherwise, and nothing would be rendered.
  return std::make_shared<ZKNPageThumbnailGenerator>(Token{}, std::move(book), size, std::move(zknxFile),
                                                     std::move(zknpreFile), std::move(fontSize),
                                                     std::move(zknxDownloader));
}

ZKNPageThumbnailGenerator::ZKNPageThumbnailGenerator(Token, std::shared_ptr<ZKNBook> book,
                                                     platform::Size size,
                                                     std::shared_ptr<ZKNZknxFile> zknxFile,
                                                     std::shared_ptr<ZKNZknpreFile> zknpreFile,
                                                     std::shared_ptr<ZKNZknpreFontSizeID> fontSize,
                                                     std::shared_ptr<ZKNZknxFileDownloader> zknxDownloader)
    : book_(std::move(book)),
      size_(size),
      zknxFile_(std::move(zknxFile)),
      zknpreFile_(std::move(zknpreFile)),
      fontSize_(std::move(fontSize)),
      zknxDownloader_(std::move(zknxDownloader)) {
  // A missing file or a negative count gives 0, and pageThumbnailAtIndex then turns down every
  // index.
  numberOfImages_ = zknxFile_ ? quint64(std::max<qint32>(0, zknxFile_->getImageCount())) : 0;
  auto& center = platform::NotificationCenter::defaultCenter();
  // The callbacks hold a plain pointer to this object; it is registered as the observer so that
  // the destructor can remove both at once.
  center.addObserver(this, ZKNZknxFileDownloaderPageFinishedNotification, nullptr,
                     [this](const platform::Notification& n) { partialPageDownloaded(n); });
  center.addObserver(this, ZKNZknxFileDownloaderFileCombinedNotification, nullptr,
                     [this](const platform::Notification& n) { partialFileCombined(n); });
}

ZKNPageThumbnailGenerator::~ZKNPageThumbnailGenerator() {
  // A running worker finishes its file; its result finds no generator.
  platform::NotificationCenter::defaultCenter().removeObserver(this);
}

// Keeps the first page's proportions at a width of 216: a page of 600 x 800 gives 800 * 216 / 600
// = 288. A missing, zero, negative or non-finite size gives 216 x 288.
platform::Size ZKNPageThumbnailGenerator::preferedThumbnailSizeWithFile(const ZKNZknxFile* file) {
  const std::shared_ptr<ZKNZknxPageInfo> info = file ? file->getPageInfoAtIndex(0) : nullptr;
  const double pw = info ? info->size.width : 0, ph = info ? info->size.height : 0;
  if (!(pw > 0 && ph > 0) || !std::isfinite(pw) || !std::isfinite(ph)) return {216, 288};
  return {216, double(std::round(float(ph * 216.0 / pw)))};
}

// The font size is part of the name because it changes what a page shows: index 4 gives
// "page_thumbnail_A_4.png" at size A, and "page_thumbnail_4.png" for a book without font sizes. An
// empty path means no thumbnail can be stored.
QString ZKNPageThumbnailGenerator::thumbnailFilePathAtIndex(quint64 index) const {
  if (!book_) return {};
  const QString bookID = book_->bookID();
  if (!ZKNBookIDIsValid(bookID)) return {};
  QString name;
  if (zknpreFile_) {
    const QString fontText = fontSize_ ? fontSize_->stringValue() : QString();
    if (!isFontSizeText(fontText)) return {};
    name = QStringLiteral("%1_%2_%3.png").arg(kPrefix, fontText).arg(index);
  } else {
    name = QStringLiteral("%1_%2.png").arg(kPrefix).arg(index);
  }
  auto manager = ZKNBookManager::sharedManager();
  const QString directory = manager ? manager->bookDirectoryWithBookID(bookID) : QString();
  if (directory.isEmpty()) return {};
  return directory + QLatin1Char('/') + name;
}

// An empty result means either "not yet" or "not possible"; in the first case the picture arrives
// later by notification, if rendering succeeds.
QByteArray ZKNPageThumbnailGenerator::pageThumbnailAtIndex(quint64 index) {
  if (index >= numberOfImages_) return {};
  const QString path = thumbnailFilePathAtIndex(index);
  if (path.isEmpty()) return {};  // nothing could ever be written for it
  auto& files = platform::FileManager::defaultManager();
  // An empty or unreadable file counts as absent, so the page is rendered again.
  if (files.fileSizeAtPath(path) > 0) {
    const QByteArray data = files.contentsAtPath(path);
    if (!data.isEmpty()) return data;
  }
  // A waiting index is not queued twice. With a worker running no turn is scheduled, because
  // generateFinished goes on with the queue.
  if (std::find(renderingIndexQue_.begin(), renderingIndexQue_.end(), index) == renderingIndexQue_.end()) {
    renderingIndexQue_.push_back(index);
    if (!thread_) scheduleNext();
  }
  return {};
}

// Affects waiting requests only. An index already handed to a worker has left the queue, so its
// file and notification still come.
void ZKNPageThumbnailGenerator::cancelRenderPageThumbnailAtIndex(quint64 index) {
  std::erase(renderingIndexQue_, index);
}

// The weak pointer lets the generator be destroyed with turns still pending; these then do
// nothing. Surplus turns are harmless, as renderingNexIndex checks the queue and the worker first.
void ZKNPageThumbnailGenerator::scheduleNext() {
  platform::RunLoop::mainQueueAsync([weak = weak_from_this()] {
    if (auto self = weak.lock()) self->renderingNexIndex();
  });
}

QString ZKNPageThumbnailGenerator::bookPath() const {
  auto manager = ZKNBookManager::sharedManager();
  if (!manager || !book_) return {};
  if (zknpreFile_) return manager->bookPathWithBook(*book_, *zknpreFile_, fontSize_.get());
  return manager->bookPathWithBook(*book_);
}

void ZKNPageThumbnailGenerator::renderingNexIndex() {
  if (renderingIndexQue_.empty()) return;
  const quint64 index = renderingIndexQue_.front();
  // While the book still arrives part by part nothing is rendered: the
  // queue drains one index per turn of the loop.
  if (zknxDownloader_) {
    renderingIndexQue_.pop_front();
    scheduleNext();
    return;
  }
  if (thread_) return;  // its completion goes on with the queue
  renderingIndexQue_.pop_front();
  // Both paths are worked out here, before the thread starts, so the worker needs neither the book
  // nor the book manager.
  const QString dataPath = thumbnailFilePathAtIndex(index);
  const QString path = bookPath();
  // An index without usable paths is dropped, and the next one gets its turn.
  if (dataPath.isEmpty() || path.isEmpty()) {
    scheduleNext();
    return;
  }
  auto worker = std::make_shared<ZKNPageThumbnailGeneratorThread>(path, index, dataPath, size_,
                                                                  qint64(numberOfImages_));
  // The link back is weak, so a long rendering does not keep a closed generator alive, nor do the
  // two hold each other in a cycle.
  worker->generator = weak_from_this();
  thread_ = worker;
  // Detached: the result comes back as main-queue work, and nobody waits.
  std::thread([worker] {
    // The lambdas share ownership of the worker, so it outlives the generator if need be, until
    // its result has been handled on the main queue.
    QByteArray data = worker->generate();
    platform::RunLoop::mainQueueAsync([worker, data = std::move(data)] {
      if (auto generator = worker->generator.lock()) generator->generateFinished(worker, data);
    });
  }).detach();
}

void ZKNPageThumbnailGenerator::generateFinished(
    const std::shared_ptr<ZKNPageThumbnailGeneratorThread>& worker, const QByteArray& data) {
  // A failed page posts nothing, so observers must not wait for an answer to each request. The
  // notification goes out while thread_ is still set: an observer asking for another page just
  // adds to the queue.
  if (worker && !data.isEmpty()) {
    platform::NotificationCenter::defaultCenter().postNotificationName(
        ZKNPageThumbnailImageRenderedNotification, this,
        {{QStringLiteral("data"), data},
         {QStringLiteral("index"), QVariant::fromValue<quint64>(worker->index())}});
  }
  // Frees the slot before the next turn; otherwise renderingNexIndex would see a busy worker and
  // return.
  if (thread_ == worker) thread_.reset();
  scheduleNext();
}

// Removes the thumbnails of all font sizes, not just the current one, since the prefix is common
// to them. A worker still running can add its file afterwards.
void ZKNPageThumbnailGenerator::cleanThumbnailFiles() {
  if (!book_ || !ZKNBookIDIsValid(book_->bookID())) return;
  auto manager = ZKNBookManager::sharedManager();
  const QString directory = manager ? manager->bookDirectoryWithBookID(book_->bookID()) : QString();
  if (directory.isEmpty()) return;
  auto& files = platform::FileManager::defaultManager();
  for (const QString& name : files.contentsOfDirectoryAtPath(directory)) {
    if (!name.startsWith(kPrefix) || !name.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive)) continue;
    const QString path = directory + QLatin1Char('/') + name;
    // If the status cannot be read, the type is not "regular" and the entry is left alone.
    std::error_code ec;
    // Plain files only: never a directory or what a link points at.
    if (std::filesystem::symlink_status(std::filesystem::path(QFile::encodeName(path).toStdString()), ec)
            .type() != std::filesystem::file_type::regular)
      continue;
    files.removeItemAtPath(path);
  }
}
