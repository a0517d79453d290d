/*
 * Downloads a book in two stages, one after the other: its container file, then the page file for
 * its font size. start() finds out where the container's address comes from, startDownloadZknpre()
 * fetches it, and its finish leads to endDownloadZknpre(), which opens it and starts the second
 * stage; a container that is already open skips the first. Both part downloaders report back here,
 * their failures are passed on, and the finish is told when the second one ends. start() and
 * cancel() raise generation_, so a late answer of the trunkroom from an older run is ignored.
 */
#include "downloads/ZKNZknpreFileDownloader.h"

#include <QFile>

#include "library/ZKNBook.h"
#include "library/ZKNBookManager.h"
#include "library/neighbours/ZKNTrunkManager.h"
#include "platform/core/NotificationCenter.h"
#include "zknqxlib/facades/ZKNZknpreFile.h"
#include "zknqxlib/facades/ZKNZknpreFontSizeID.h"

namespace {
const QString kDefaultFileName = QStringLiteral("book.zknpre");
}

ZKNZknpreFileDownloader::ZKNZknpreFileDownloader(std::shared_ptr<ZKNBook> book, bool partial)
    : book_(std::move(book)), partial_(partial) {}

ZKNZknpreFileDownloader::ZKNZknpreFileDownloader(std::shared_ptr<ZKNBook> book,
                                                 std::shared_ptr<ZKNZknpreFile> zknpreFile)
    : book_(std::move(book)), partial_(true), zknpreFile_(std::move(zknpreFile)) {}

// The accessors hand out both part downloaders as shared pointers, so they can outlive this
// object. Their way back here is cut first.
ZKNZknpreFileDownloader::~ZKNZknpreFileDownloader() {
  if (zknpreDownloader_) zknpreDownloader_->setDelegate(nullptr);
  if (zknxDownloader_) {
    zknxDownloader_->setDelegate(nullptr);
    zknxDownloader_->setZknxDelegate(nullptr);
  }
}

QString ZKNZknpreFileDownloader::directory() const {
  auto manager = ZKNBookManager::sharedManager();
  return manager && book_ ? manager->bookDirectoryWithBookID(book_->bookID()) : QString();
}

void ZKNZknpreFileDownloader::start() {
  if (!book_) return;
  ++generation_;
  finished_ = false;
  // An observer may release this object while it is told of the start, so the token is tested
  // before any member is used again.
  const std::weak_ptr<int> alive = lifeToken();
  platform::NotificationCenter::defaultCenter().postNotificationName(ZKNZknpreFileDownloaderStartedNotification,
                                                                     this);
  if (alive.expired()) return;
  // Also true on a restart after the container was opened once: it is not fetched again.
  if (zknpreFile_) {
    endDownloadZknpre();
    return;
  }
  const QString type = book_->downloadType();
  if (type == QLatin1String("trunk")) {
    auto room = ZKNConnectedTrunkroom();
    if (!room) {
      fail(platform::Error(ZKNTrunkErrorDomain, ZKNTrunkErrorNotReachable));
      return;
    }
    const quint64 generation = generation_;
    room->prepareDownloadZknpre(book_->procID(),
                                [this, alive, generation](const QString& bookName, const QByteArray&,
                                                          const QString& bookURL, const QString&,
                                                          const platform::Error& error) {
                                  // The token comes first, since generation_ cannot be read once
                                  // the object is gone. If start() made it 1 and cancel() 2, an
                                  // answer that captured 1 is dropped.
                                  if (alive.expired() || generation != generation_) return;
                                  if (error) {
                                    fail(error);
                                    return;
                                  }
                                  book_->setBookName(bookName);
                                  book_->setBookURL(bookURL);
                                  startDownloadZknpre();
                                });
  } else if (type == QLatin1String("zkdl")) {
    startDownloadZknpre();
  } else {
    fail(ZKNDownloadBookTypeError());
  }
}

void ZKNZknpreFileDownloader::startDownloadZknpre() {
  const QString dir = directory();
  if (dir.isEmpty()) {
    fail(ZKNDownloadStreamError());
    return;
  }
  // The name becomes part of a path, so it is used only when it passes the check.
  const QString name = ZKNFileNameIsValid(book_->fileName()) ? book_->fileName() : kDefaultFileName;
  zknpreDownloader_ = std::make_shared<ZKNFileDownloader>(QUrl(book_->bookURL()), dir + u'/' + name);
  zknpreDownloader_->setDelegate(this);
  zknpreDownloader_->start();
}

void ZKNZknpreFileDownloader::endDownloadZknpre() {
  // Entered as the container's finish, or straight from start() when a container is already open;
  // this block is for the first case.
  if (!zknpreFile_) {
    QString path = zknpreDownloader_->path();
    const QString name = book_->fileName();
    if (ZKNFileNameIsValid(name)) {
      const QString target = directory() + u'/' + name;
      // The book's file name may have changed since the path was chosen at the start of the
      // transfer. QFile::rename does not replace an existing file, so an old target is removed
      // first.
      if (target != path) {
        if (QFile::exists(target)) QFile::remove(target);
        if (!QFile::rename(path, target)) {
          fail(ZKNDownloadFileRemoveError());
          return;
        }
        path = target;
      }
    } else {
      book_->setFileName(kDefaultFileName);
    }
    auto file = std::make_shared<ZKNZknpreFile>();
    if (!file->openInstanceWithPath(path)) {
      fail(ZKNDownloadBookFileError());
      return;
    }
    zknpreFile_ = file;
    // The book's name, writer and covers are known from here on, not only
    // once its pages have all arrived; it is still downloading.
    if (auto library = ZKNBookManager::sharedManager()) library->readBookInformation(book_, *file);
  }
  if (zknpreDownloader_) {
    zknpreDownloader_->setDelegate(nullptr);
    zknpreDownloader_.reset();
  }
  std::shared_ptr<ZKNZknpreFontSizeID> fontSizeID = ZKNZknpreFontSizeID::initWithString(book_->fontSize());
  // An absent or unreadable font size becomes number 0, and the book records it, so the next start
  // asks for the same page file.
  if (book_->fontSize().isEmpty() || !fontSizeID) {
    fontSizeID = ZKNZknpreFontSizeID::initWithUnsignedNumber(0);
    book_->setFontSize(fontSizeID->stringValue());
  }
  const QString fileName = zknpreFile_->getFileNameWithFontSizeID(fontSizeID.get());
  if (fileName.isEmpty()) {
    // Nothing could follow: the book goes back to waiting.
    fail(ZKNDownloadBookFileError());
    return;
  }
  // committed_ is handed on so that a restart after a commit does not commit the book a second
  // time.
  zknxDownloader_ = std::make_shared<ZKNZknxFileDownloader>(book_, partial_, fileName, fontSizeID,
                                                            zknpreFile_->getBookURLBase(), committed_);
  zknxDownloader_->setDelegate(this);
  zknxDownloader_->setZknxDelegate(this);
  zknxDownloader_->start();
}

void ZKNZknpreFileDownloader::downloaderDidFinish(ZKNDownloader* downloader) {
  // The pointer tells which stage ended; a call from a downloader no longer held here is ignored.
  if (zknpreDownloader_ && downloader == zknpreDownloader_.get()) {
    endDownloadZknpre();
  } else if (zknxDownloader_ && downloader == zknxDownloader_.get()) {
    finished_ = true;
    didFinish();
  }
}

void ZKNZknpreFileDownloader::downloaderDidFail(ZKNDownloader* downloader, const platform::Error& error) {
  if ((zknpreDownloader_ && downloader == zknpreDownloader_.get()) ||
      (zknxDownloader_ && downloader == zknxDownloader_.get()))
    didFail(error);
}

void ZKNZknpreFileDownloader::zknxFileDownloaderDidCommit(ZKNZknxFileDownloader*) { committed_ = true; }

void ZKNZknpreFileDownloader::fail(const platform::Error& error) { didFail(error); }

void ZKNZknpreFileDownloader::cancel() {
  // Raised first, so a pending trunkroom answer is dropped. Each delegate is cleared before its
  // cancel, so nothing the cancel tells comes back here. The page file's downloader is kept and
  // still answers progress().
  ++generation_;
  if (zknpreDownloader_) {
    zknpreDownloader_->setDelegate(nullptr);
    zknpreDownloader_->cancel();
    zknpreDownloader_.reset();
  }
  if (zknxDownloader_) {
    zknxDownloader_->setDelegate(nullptr);
    zknxDownloader_->setZknxDelegate(nullptr);
    zknxDownloader_->cancel();
  }
}

float ZKNZknpreFileDownloader::progress() const {
  const float zknx = zknxDownloader_ ? zknxDownloader_->progress() : 0.0f;
  const float zknpre = zknpreDownloader_ ? zknpreDownloader_->progress() : 0.0f;
  // With no container transfer held and the page file at 0.5 this gives 0.45.
  return 0.9f * zknx + 0.1f * zknpre;
}

bool ZKNZknpreFileDownloader::isDownloading() const {
  // False while the trunkroom is still preparing a first run's address, as no transfer exists yet.
  return isZknpreDownloading() || (zknxDownloader_ && zknxDownloader_->isDownloading());
}
