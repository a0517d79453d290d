/*
 * Downloads a book's page file in one of two ways. Whole, it is one transfer to a working name,
 * renamed at the end. Partial, the header comes first in one or more ranges, then each page
 * through its own ranged downloader, and finally all are joined into one file; a header that does
 * not allow this leads to the whole way. bookDownloader_ serves both the whole file and the header
 * parts, so its callbacks branch on partial_ and its chunk. Callbacks may release this object or
 * end the run, which the life token and generation_ reveal to code that goes on afterwards.
 */
#include "downloads/ZKNZknxFileDownloader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrlQuery>
#include <QVariantMap>
#include <algorithm>

#include "downloads/ZKNZknxHeaderPlan.h"
#include "library/ZKNBook.h"
#include "library/ZKNBookManager.h"
#include "library/neighbours/ZKNTrunkManager.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/core/UrlError.h"
#include "platform/core/UserDefaults.h"
#include "zknqxlib/facades/ZKNZknpreFontSizeID.h"
#include "zknqxlib/facades/ZKNZknxFile.h"

namespace {

// The number updatePageQueue() fills up to. requestPage() can go beyond it, as it starts a page
// that is already queued directly.
constexpr int kRunningPages = 3;
// Counted per page while ignorePageFail_ is set: two failures are tried again, the third ends the
// download.
constexpr int kPageTries = 3;
const QString kWholeFilePart = QStringLiteral("download.part");
const QString kDefaultFileName = QStringLiteral("book.zknx");

QString validName(const QString& name) { return ZKNFileNameIsValid(name) ? name : QString(); }

bool appendFile(const QString& headerPath, const QString& partPath) {
  QFile part(partPath);
  QFile header(headerPath);
  if (!part.open(QIODevice::ReadOnly) || !header.open(QIODevice::Append)) return false;
  const QByteArray bytes = part.readAll();
  // The part is deleted only after its bytes are written and flushed, so a failed append leaves it
  // on disk.
  if (header.write(bytes) != bytes.size() || !header.flush()) return false;
  header.close();
  part.close();
  QFile::remove(partPath);
  return true;
}

void addPendingCommit(const QString& bookID, const QString& procID) {
  auto& defaults = platform::UserDefaults::standardUserDefaults();
  QVariantList pending = defaults.arrayForKey(ZKNPendingCommitsDefaultsKey);
  // Keeps the two IDs that commitDownload() takes, which is what sending the commit again needs.
  pending.append(QVariantMap{{QStringLiteral("bookID"), bookID}, {QStringLiteral("procID"), procID}});
  defaults.setObject(pending, ZKNPendingCommitsDefaultsKey);
}

}  // namespace

ZKNZknxFileDownloader::ZKNZknxFileDownloader(std::shared_ptr<ZKNBook> book, bool partial)
    : book_(std::move(book)), partial_(partial) {}

ZKNZknxFileDownloader::ZKNZknxFileDownloader(std::shared_ptr<ZKNBook> book, bool partial, QString fileName,
                                             std::shared_ptr<ZKNZknpreFontSizeID> fontSizeID, QString baseURL,
                                             bool committed)
    : book_(std::move(book)),
      partial_(partial),
      fileName_(std::move(fileName)),
      fontSizeID_(std::move(fontSizeID)),
      baseURL_(std::move(baseURL)),
      committed_(committed) {}

// requestPage() and silentDownload() hand out page downloaders that may outlive this object, so
// each loses its way back here.
ZKNZknxFileDownloader::~ZKNZknxFileDownloader() {
  platform::RunLoop::cancelPreviousPerformRequests(this);
  if (bookDownloader_) bookDownloader_->setDelegate(nullptr);
  for (const auto& page : pageDownloaders_) page->setDelegate(nullptr);
}

// ---- names and places ----

QString ZKNZknxFileDownloader::directory() const {
  auto manager = ZKNBookManager::sharedManager();
  return manager && book_ ? manager->bookDirectoryWithBookID(book_->bookID()) : QString();
}

// Header and page names carry the font size, so parts of two sizes can lie in one directory: size
// "2" gives header-2.bin and page-2-0.bin.
QString ZKNZknxFileDownloader::headerName() const {
  return fontSizeID_ ? QStringLiteral("header-%1.bin").arg(fontSizeID_->stringValue()) : QStringLiteral("header.bin");
}

QString ZKNZknxFileDownloader::pageName(qint32 index) const {
  return fontSizeID_ ? QStringLiteral("page-%1-%2.bin").arg(fontSizeID_->stringValue()).arg(index)
                     : QStringLiteral("page-%1.bin").arg(index);
}

// With a font size only fileName_ counts. Otherwise the book's own name comes first, then the one
// the server suggested, which can be asked for only while bookDownloader_ is held; callers
// therefore take the name before they release it.
QString ZKNZknxFileDownloader::finalFileName() const {
  if (fontSizeID_) {
    const QString name = validName(fileName_);
    return name.isEmpty() ? kDefaultFileName : name;
  }
  QString name = validName(book_->fileName());
  if (name.isEmpty() && bookDownloader_) name = validName(bookDownloader_->suggestedFileName());
  return name.isEmpty() ? kDefaultFileName : name;
}

QString ZKNZknxFileDownloader::verifyBookURL(const QString& url) {
  if (url.startsWith(QLatin1String("http:/")) && !url.startsWith(QLatin1String("http://")))
    return QStringLiteral("http://") + url.mid(6);
  return url;
}

// Swaps the last path segment and keeps host and query: /books/1/a.zknx with b.zknx becomes
// /books/1/b.zknx.
QUrl ZKNZknxFileDownloader::variantURL(const QString& bookURL, const QString& fileName) {
  QUrl url(verifyBookURL(bookURL));
  QString path = url.path();
  const qsizetype slash = path.lastIndexOf(u'/');
  path = (slash >= 0 ? path.left(slash + 1) : QStringLiteral("/")) + fileName;
  url.setPath(path);
  return url;
}

// Builds the address on the content host. With base path /shop and file ab12-3.zknx the stem is
// "ab12", the part before the dash, and the path becomes /contents/shop/ab/ab12/ab12-3.zknx. A
// base path that already begins with "contents" does not get it twice.
QUrl ZKNZknxFileDownloader::variantFallbackURL(const QString& bookURL, const QString& baseURL,
                                               const QString& fileName, const QString& contentHost) {
  if (baseURL.isEmpty() || contentHost.isEmpty() || fileName.isEmpty()) return {};
  const QUrl base(baseURL);
  const QUrl book(verifyBookURL(bookURL));
  const qsizetype dash = fileName.indexOf(u'-');
  QString stem = fileName;
  if (dash >= 0) {
    stem = fileName.left(dash);
  } else if (const qsizetype dot = fileName.lastIndexOf(u'.'); dot > 0) {
    stem = fileName.left(dot);
  }
  QStringList parts = base.path().split(u'/', Qt::SkipEmptyParts);
  parts << fileName.left(2) << stem;
  if (parts.value(0) != QLatin1String("contents")) parts.prepend(QStringLiteral("contents"));
  parts << fileName;
  QUrl url;
  url.setScheme(base.scheme().isEmpty() ? book.scheme() : base.scheme());
  url.setAuthority(contentHost);
  url.setPath(QStringLiteral("/") + parts.join(u'/'));
  url.setQuery(book.query());
  // An empty result means no fallback; asking the same address twice would bring nothing new.
  if (url == variantURL(bookURL, fileName)) return {};
  return url;
}

// ---- start ----

void ZKNZknxFileDownloader::saveLibrary() {
  if (auto manager = ZKNBookManager::sharedManager()) manager->save();
}

void ZKNZknxFileDownloader::post(const QString& name, const void* object) {
  platform::NotificationCenter::defaultCenter().postNotificationName(name, object);
}

void ZKNZknxFileDownloader::start() {
  if (!book_) return;
  ++generation_;
  finished_ = false;
  // Once committed, the book's state is left as it is.
  if (!committed_) book_->setState(qint64(ZKNBookStateDownloading));
  post(ZKNZknxFileDownloaderStartedNotification, this);
  // With a font size the address is derived from the book's own URL, so the trunkroom is not
  // asked, whatever the download type.
  if (fontSizeID_) {
    startDownloadBook();
    saveLibrary();
    return;
  }
  const QString type = book_->downloadType();
  if (type == QLatin1String("trunk")) {
    auto room = ZKNConnectedTrunkroom();
    if (!room) {
      fail(platform::Error(ZKNTrunkErrorDomain, ZKNTrunkErrorNotReachable));
      saveLibrary();
      return;
    }
    // The token has to be tested before generation_ and book_, which are members and gone with the
    // object.
    const std::weak_ptr<int> alive = lifeToken();
    const quint64 generation = generation_;
    auto prepared = [this, alive, generation](const QString& bookName, const QByteArray&, const QString& bookURL,
                                              const QString&, const platform::Error& error) {
      // A cancelled or restarted download takes no answer of an older run.
      if (alive.expired() || generation != generation_ || !book_) return;
      if (error) {
        fail(error);
      } else {
        book_->setBookName(bookName);
        book_->setBookURL(bookURL);
        startDownloadBook();
      }
      saveLibrary();
    };
    if (ZKNBookIDIsPHB(book_->bookID()))
      room->publishPrepareDownloadZknx(book_->bookID(), prepared);
    else
      room->prepareDownloadZknx(book_->procID(), prepared);
    saveLibrary();
  } else if (type == QLatin1String("zkdl")) {
    startDownloadBook();
    saveLibrary();
  } else {
    fail(ZKNDownloadBookTypeError());
    saveLibrary();
  }
}

void ZKNZknxFileDownloader::startDownloadBook() {
  // Builds the first request of a run. start() or the trunkroom's answer leads here, and
  // fallBackToWholeFile() comes here again with partial_ off.
  const QString dir = directory();
  if (dir.isEmpty()) {
    fail(ZKNDownloadStreamError());
    return;
  }
  QUrl url;
  QUrl fallback;
  if (fontSizeID_) {
    const QString name = validName(fileName_);
    if (name.isEmpty()) {
      fail(ZKNDownloadBookFileError());
      return;
    }
    url = variantURL(book_->bookURL(), name);
    fallback = variantFallbackURL(book_->bookURL(), baseURL_, name, ZKNBookManager::contentDeliveryHost());
  } else {
    url = QUrl(book_->bookURL());
  }
  // The delegate is cleared before the cancel, so nothing the old transfer still tells is taken
  // for the new one.
  if (bookDownloader_) {
    bookDownloader_->setDelegate(nullptr);
    bookDownloader_->cancel();
  }
  // The first header part goes straight into the header file. A whole file gets a working name, so
  // the final name does not show a half-loaded book.
  bookDownloader_ = std::make_shared<ZKNFileDownloader>(url, dir + u'/' + (partial_ ? headerName() : kWholeFilePart));
  bookDownloader_->setRetryURL(fallback);
  bookDownloader_->setDelegate(this);
  if (partial_) {
    bookDownloader_->setRange(platform::ByteRange{0, quint64(ZKNZknxFirstPartLength)});
    // Marks the answer as the first part, which nextHeaderStep() and downloaderDidFail() both test
    // for.
    bookDownloader_->setChunk(ZKNChunkBase);
  }
  bookDownloader_->start();
}

void ZKNZknxFileDownloader::fallBackToWholeFile() {
  if (bookFile_) bookFile_.reset();
  QFile::remove(directory() + u'/' + headerName());
  // Nothing here turns partial_ on again, so a later start() of this object loads the whole file
  // too.
  partial_ = false;
  startDownloadBook();
}

// ---- the header ----

void ZKNZknxFileDownloader::nextHeaderStep() {
  // Runs after each header part. The part is added to the header file, and all header bytes so far
  // go to ZKNZknxNextHeaderStep(), which answers that the header is complete, that another range
  // is needed, or that the whole file should be loaded.
  const QString dir = directory();
  const QString headerPath = dir + u'/' + headerName();
  const quint32 done = bookDownloader_->chunk();
  // The first part was written to the header file itself, so there is nothing to append. It also
  // settles the entity's length, -1 when the answer gave none, and its validator; openHeader()
  // passes both on to every page.
  if (done == ZKNChunkBase) {
    entityLength_ = bookDownloader_->entityLength();
    // Every later part must come from this same file.
    validator_ = bookDownloader_->responseValidator();
    bookDownloader_->setEntityCheck(validator_, entityLength_);
  } else if (!appendFile(headerPath, bookDownloader_->path())) {
    fail(ZKNDownloadStreamError());
    return;
  }
  QFile header(headerPath);
  if (!header.open(QIODevice::ReadOnly)) {
    fail(ZKNDownloadStreamError());
    return;
  }
  const QByteArray bytes = header.readAll();
  header.close();
  const ZKNZknxHeaderStep step = ZKNZknxNextHeaderStep(done, bytes, entityLength_);
  switch (step.kind) {
    case ZKNZknxHeaderStep::WholeFile:
      fallBackToWholeFile();
      return;
    case ZKNZknxHeaderStep::Complete: {
      // Kept for openHeader(), which checks the page ranges against it.
      headerEnd_ = ZKNZknxHeaderEnd(bytes);
      // After later parts the downloader still points at a part file that appendFile() has
      // deleted. Pointed back here, its removeFile() in discardParts() means the header file.
      bookDownloader_->setPath(headerPath);
      // After the part downloader's own callback has returned.
      const std::weak_ptr<int> alive = lifeToken();
      const quint64 generation = generation_;
      platform::RunLoop::mainQueueAsync([this, alive, generation] {
        if (!alive.expired() && generation == generation_) openHeader();
      });
      return;
    }
    case ZKNZknxHeaderStep::Fetch: {
      // Shortens the header file first, so that the next part is appended exactly there: with
      // cutTo 5000 its first byte lands at offset 5000. A negative value leaves the file as it is.
      if (step.cutTo >= 0 && !QFile::resize(headerPath, step.cutTo)) {
        fail(ZKNDownloadStreamError());
        return;
      }
      const QString part = step.chunk == ZKNChunkBody      ? QStringLiteral("header-body.bin")
                           : step.chunk == ZKNChunkChapter ? QStringLiteral("header-chapter.bin")
                                                           : QStringLiteral("header-page.bin");
      // A part needs a path of its own, because start() begins from an empty file and would wipe
      // the header gathered so far.
      bookDownloader_->setPath(dir + u'/' + part);
      bookDownloader_->setRange(platform::ByteRange{quint64(step.location), quint64(step.length)});
      bookDownloader_->setChunk(step.chunk);
      bookDownloader_->start();
      return;
    }
  }
}

// Opens the complete header, checks its page table and makes one downloader per page. None is
// started here; that takes requestPage() or updatePageQueue().
void ZKNZknxFileDownloader::openHeader() {
  const QString headerPath = directory() + u'/' + headerName();
  auto file = std::make_shared<ZKNZknxFile>();
  if (!file->openInstanceWithPath(headerPath)) {
    fail(ZKNDownloadBookFileError());
    return;
  }
  if (!file->isBodyFormatZkn()) {
    fallBackToWholeFile();
    return;
  }
  const qint32 count = file->getImageCount();
  std::vector<ZKNZknxPageSpan> spans;
  std::vector<std::shared_ptr<ZKNZknxPageInfo>> infos;
  // The bound limits the work a wrong count could cause. A count more than one above the maximum
  // leaves fewer spans than pages, as do a missing page info and a negative count (0 against -1),
  // and the comparison below then chooses the whole file.
  for (qint32 i = 0; i < count && i < ZKNZknxMaxPages + 1; ++i) {
    auto info = file->getPageInfoAtIndex(i);
    if (!info) break;
    infos.push_back(info);
    spans.push_back({info->pageRange.location, info->pageRange.length});
  }
  if (qint64(spans.size()) != qint64(count) || !ZKNZknxPageRangesAreSound(spans, headerEnd_, entityLength_)) {
    fallBackToWholeFile();
    return;
  }
  file->setImageDataAsJpeg(true);
  bookFile_ = file;
  const QString dir = directory();
  const QUrl url = bookDownloader_->url();
  pageDownloaders_.clear();
  for (qint32 i = 0; i < count; ++i) {
    auto page = std::make_shared<ZKNZknxPageDownloader>(url, dir + u'/' + pageName(i), i, infos[size_t(i)]->size);
    page->setRange(platform::ByteRange{spans[size_t(i)].location, spans[size_t(i)].length});
    page->setEntityCheck(validator_, entityLength_);
    page->setDelegate(this);
    pageDownloaders_.push_back(std::move(page));
  }
  post(ZKNZknxFileDownloaderHeaderValidatedNotification, this);
}

// ---- pages ----

std::shared_ptr<ZKNZknxPageDownloader> ZKNZknxFileDownloader::requestPage(qint32 index) {
  // Also refuses every index before openHeader() has built the list.
  if (index < 0 || qint64(index) >= qint64(pageDownloaders_.size())) return nullptr;
  // The background fill goes on from this index.
  lastRequestedIndex_ = index;
  const auto& page = pageDownloaders_[size_t(index)];
  if (std::find(pageDownloaderQueue_.begin(), pageDownloaderQueue_.end(), page) != pageDownloaderQueue_.end()) {
    // An asked-for page that is queued starts at once, even when three others already run.
    if (!page->isDownloading()) page->start();
  } else if (!page->isFinished()) {
    // Goes to the front, so the latest request is served first.
    pageDownloaderQueue_.insert(pageDownloaderQueue_.begin(), page);
    updatePageQueue();
  }
  return page;
}

void ZKNZknxFileDownloader::updatePageQueue() {
  // Works in two passes: queued pages first, front to back, then, if every queued page is running,
  // pages nobody has asked for.
  int running = 0;
  for (const auto& page : pageDownloaderQueue_)
    if (page->isDownloading()) ++running;
  if (running >= kRunningPages) return;
  // Starting may fail at once (and end this download): walk a copy.
  const auto queue = pageDownloaderQueue_;
  const std::weak_ptr<int> alive = lifeToken();
  const quint64 generation = generation_;
  for (const auto& page : queue) {
    if (running >= kRunningPages) break;
    if (page->isDownloading()) continue;
    page->start();
    // fail() raises generation_ and empties the real queue. Going on with the copy would start
    // pages of a run that has ended.
    if (alive.expired() || generation != generation_) return;
    ++running;
  }
  // The background fill keeps three pages running too, each on its own
  // connection: the next pages the reader has not asked for, forward from
  // its last one and then from the front, started in that order.
  for (const auto& page : queue)
    if (!page->isDownloading()) return;  // a queued page that could not start
  // Counted anew over all pages, since the first pass looked at the queue alone.
  running = 0;
  for (const auto& page : pageDownloaders_)
    if (page->isDownloading()) ++running;
  const qint32 count = qint32(pageDownloaders_.size());
  auto waiting = [&](qint32 i) {
    const auto& page = pageDownloaders_[size_t(i)];
    return !page->isFinished() && !page->isDownloading();
  };
  // Suppose that of 10 pages 0 and 7 are waiting and the last index is 4. The forward search finds
  // 7, which becomes the last index; the next round finds nothing in 8 and 9 and turns to the
  // front, where it takes 0.
  while (running < kRunningPages) {
    qint32 next = -1;
    for (qint32 i = lastRequestedIndex_ + 1; i < count && next < 0; ++i)
      if (waiting(i)) next = i;
    for (qint32 i = 0; i < lastRequestedIndex_ && i < count && next < 0; ++i)
      if (waiting(i)) next = i;
    if (next < 0) return;
    // Held by value, so the page stays alive if a callback during start() changes the list.
    const auto page = pageDownloaders_[size_t(next)];
    lastRequestedIndex_ = next;
    // A background page is queued as well, which lets updatePageQueue() start it again after a
    // failure.
    if (std::find(pageDownloaderQueue_.begin(), pageDownloaderQueue_.end(), page) == pageDownloaderQueue_.end())
      pageDownloaderQueue_.insert(pageDownloaderQueue_.begin(), page);
    page->start();
    if (alive.expired() || generation != generation_) return;
    ++running;
  }
}

// Null until the page has finished. Its part file serves until endDownloadBookPages() deletes it;
// after that the same bytes come from the joined file, where each page lies at its original
// offset.
QByteArray ZKNZknxFileDownloader::pageBytes(qint32 index) const {
  if (!bookFile_ || index < 0 || qint64(index) >= qint64(pageDownloaders_.size())) return {};
  const auto& page = pageDownloaders_[size_t(index)];
  if (!page->isFinished()) return {};
  QFile part(page->path());
  if (part.open(QIODevice::ReadOnly)) return part.readAll();
  // Joined already: the page's range of the book file.
  const auto range = page->range();
  QFile joined(joinedPath_);
  if (!range || joinedPath_.isEmpty() || !joined.open(QIODevice::ReadOnly) || !joined.seek(qint64(range->location)))
    return {};
  return joined.read(qint64(range->length));
}

QByteArray ZKNZknxFileDownloader::imageDataAtIndex(qint32 index) const {
  const QByteArray bytes = pageBytes(index);
  // pageBytes() is null without a bookFile_, so past this test the pointer can be used.
  return bytes.isNull() ? QByteArray() : bookFile_->decodeImageDataAtIndex(index, bytes);
}

std::optional<QVariantList> ZKNZknxFileDownloader::jumpsAtIndex(qint32 index) const {
  const QByteArray bytes = pageBytes(index);
  // No value means the page's bytes cannot be read yet, which differs from a page whose jump list
  // is empty.
  if (bytes.isNull()) return std::nullopt;
  return bookFile_->getJumpWithData(bytes, index);
}

bool ZKNZknxFileDownloader::containsPageDownloader(const ZKNZknxPageDownloader* downloader) const {
  return pageOf(downloader) != nullptr;
}

ZKNZknxPageDownloader* ZKNZknxFileDownloader::pageOf(const ZKNDownloader* downloader) const {
  for (const auto& page : pageDownloaders_)
    if (page.get() == downloader) return page.get();
  return nullptr;
}

std::vector<std::shared_ptr<ZKNZknxPageDownloader>> ZKNZknxFileDownloader::silentDownload() {
  // Lets go of all pages. Running ones close their files, drop further bytes and are returned, so
  // a caller can hold them to their end even when this object goes; the others, finished ones
  // included, lose their files.
  pageDownloaderQueue_.clear();
  std::vector<std::shared_ptr<ZKNZknxPageDownloader>> running;
  for (const auto& page : pageDownloaders_) {
    page->setDelegate(nullptr);
    if (page->isDownloading()) {
      page->slientDownload();
      running.push_back(page);
    } else {
      page->removeFile();
    }
  }
  return running;
}

// ---- part callbacks ----

void ZKNZknxFileDownloader::downloaderDidReceiveResponse(ZKNDownloader* downloader,
                                                         const platform::UrlResponse& response) {
  if (downloader != bookDownloader_.get() || !book_) return;
  // The first valid name wins, and a name the book already has is never replaced.
  if (book_->fileName().isEmpty()) {
    const QString name = validName(response.suggestedFilename());
    if (!name.isEmpty()) book_->setFileName(name);
  }
}

void ZKNZknxFileDownloader::downloaderDidReceiveData(ZKNDownloader*) {
  post(ZKNZknxFileDownloaderDataReceivedNotification, this);
}

void ZKNZknxFileDownloader::downloaderDidFinish(ZKNDownloader* downloader) {
  if (bookDownloader_ && downloader == bookDownloader_.get()) {
    if (book_->fileName().isEmpty()) {
      const QString name = validName(bookDownloader_->suggestedFileName());
      if (!name.isEmpty()) book_->setFileName(name);
    }
    if (partial_)
      nextHeaderStep();
    else
      commitThen(&ZKNZknxFileDownloader::endDownloadBook);
    return;
  }
  ZKNZknxPageDownloader* page = pageOf(downloader);
  if (!page) return;
  // Either notification may lead an observer to release this object, so the token is tested after
  // both.
  const std::weak_ptr<int> alive = lifeToken();
  post(ZKNZknxFileDownloaderPageFinishedNotification, page);
  if (alive.expired()) return;
  post(ZKNZknxFileDownloaderDataReceivedNotification, this);
  if (alive.expired()) return;
  // Must come before updatePageQueue(), which takes any queued page that is not running for one to
  // be started and would load this one again.
  std::erase_if(pageDownloaderQueue_, [page](const auto& queued) { return queued.get() == page; });
  const bool all = std::all_of(pageDownloaders_.begin(), pageDownloaders_.end(),
                               [](const auto& p) { return p->isFinished(); });
  if (all)
    commitThen(&ZKNZknxFileDownloader::endDownloadBookPages);
  else
    updatePageQueue();
}

void ZKNZknxFileDownloader::downloaderDidFail(ZKNDownloader* downloader, const platform::Error& error) {
  if (bookDownloader_ && downloader == bookDownloader_.get()) {
    // A server that ignores ranges: the whole file instead, once.
    if (partial_ && bookDownloader_->chunk() == ZKNChunkBase && error.domain() == platform::UrlErrorDomain &&
        error.code() == platform::UrlErrorRangeNotHonoured) {
      // partial_ is off from here on, so the same error in the whole-file run goes to fail().
      fallBackToWholeFile();
      return;
    }
    // Parts of the old entity cannot be joined with those of the new one, so the next start begins
    // from nothing.
    if (error.domain() == ZKNDownloadErrorDomain && error.code() == ZKNDownloadErrorChanged) discardParts();
    fail(error);
    return;
  }
  ZKNZknxPageDownloader* page = pageOf(downloader);
  if (!page) return;
  const std::weak_ptr<int> alive = lifeToken();
  post(ZKNZknxFileDownloaderPageFailedNotification, page);
  if (alive.expired()) return;
  // Pages of another file do not fit this header: no try again helps.
  if (error.domain() == ZKNDownloadErrorDomain && error.code() == ZKNDownloadErrorChanged) {
    discardParts();
    fail(error);
    return;
  }
  // A page's first two failures pass this test while ignorePageFail_ is set; the third makes the
  // count 3 and ends the download. Without the flag the first failure does.
  if (!ignorePageFail_ || ++pageFailures_[page->index()] >= kPageTries) {
    fail(error);
    return;
  }
  // Tried again at once: with nothing else running no later finish would.
  const quint64 generation = generation_;
  // The failed page is still queued, so updatePageQueue() starts it again. Going through the main
  // queue lets the page's own callback return first.
  platform::RunLoop::mainQueueAsync([this, alive, generation] {
    if (!alive.expired() && generation == generation_) updatePageQueue();
  });
}

// ---- the end ----

void ZKNZknxFileDownloader::commitThen(void (ZKNZknxFileDownloader::*next)()) {
  auto room = ZKNConnectedTrunkroom();
  // With nothing to commit, because it is done, no trunkroom is connected or the book is of
  // another type, next runs at once. Otherwise it waits for the answer and runs whether the commit
  // worked or not.
  if (committed_ || !room || book_->downloadType() != QLatin1String("trunk")) {
    (this->*next)();
    return;
  }
  const std::weak_ptr<int> alive = lifeToken();
  const quint64 generation = generation_;
  const QString bookID = book_->bookID();
  const QString procID = book_->procID();
  room->commitDownload(procID, bookID, [this, alive, generation, next, bookID, procID](const QString&,
                                                                                       const platform::Error& error) {
    if (alive.expired() || generation != generation_) return;
    if (error) {
      // Sent again later; the file is complete either way.
      addPendingCommit(bookID, procID);
    } else {
      committed_ = true;
      if (zknxDelegate_) zknxDelegate_->zknxFileDownloaderDidCommit(this);
      // The delegate may have cancelled the download or released this object while being told.
      if (alive.expired() || generation != generation_) return;
    }
    (this->*next)();
  });
}

void ZKNZknxFileDownloader::endDownloadBook() {
  const QString dir = directory();
  const QString target = dir + u'/' + finalFileName();
  const QString downloaded = bookDownloader_->path();
  if (downloaded != target) {
    // QFile::rename does not replace an existing file, so the old one has to go first.
    if (QFile::exists(target)) QFile::remove(target);
    if (!QFile::rename(downloaded, target)) {
      QFile::remove(downloaded);
      fail(ZKNDownloadFileRemoveError());
      return;
    }
  }
  // Has to come before bookDownloader_ is released, as finalFileName() may need the name the
  // server suggested.
  if (!fontSizeID_ && book_->fileName().isEmpty()) book_->setFileName(finalFileName());
  bookDownloader_->setDelegate(nullptr);
  bookDownloader_.reset();
  if (!bookFile_) {
    auto file = std::make_shared<ZKNZknxFile>();
    if (file->openInstanceWithPath(target)) {
      file->setImageDataAsJpeg(true);
      bookFile_ = file;
    }
  }
  finished_ = true;
  didFinish();
}

void ZKNZknxFileDownloader::endDownloadBookPages() {
  // It was opened on the header file, which is deleted further down.
  bookFile_.reset();
  const QString dir = directory();
  const QString name = finalFileName();
  const QString target = dir + u'/' + name;
  // Joined under a side name, so an earlier book file is replaced only after all checks have
  // passed.
  const QString joining = dir + u'/' + name + QStringLiteral(".join");
  const QString headerPath = dir + u'/' + headerName();
  bool written = false;
  {
    // The scope closes both files before the joined one is opened for checking and then renamed.
    QFile out(joining);
    QFile header(headerPath);
    if (out.open(QIODevice::WriteOnly | QIODevice::Truncate) && header.open(QIODevice::ReadOnly)) {
      const QByteArray head = header.readAll();
      written = out.write(head) == head.size();
      for (const auto& page : pageDownloaders_) {
        if (!written) break;
        QFile part(page->path());
        const QByteArray bytes = part.open(QIODevice::ReadOnly) ? part.readAll() : QByteArray();
        const auto range = page->range();
        // Each page goes to its own offset in the entity, whatever its index: a range of 300 bytes
        // at 5000 needs a part of exactly 300 bytes and fills 5000 to 5299. A missing or short
        // part stops the join.
        written = range && qint64(range->length) == bytes.size() && out.seek(qint64(range->location)) &&
                  out.write(bytes) == bytes.size();
      }
      // A length of 0 or -1 means the entity's size is not known, and the size check is left out.
      written = written && out.flush() && (entityLength_ <= 0 || out.size() == entityLength_);
    }
  }
  // The joined file must read as the header said: its page table, and each
  // page inside the file where the header put it.
  if (written && !joinedFileMatchesHeader(joining)) {
    QFile::remove(joining);
    // Parts that do not fit their header would fail the same way on every try, so they go, unlike
    // after a write error.
    discardParts();
    fail(ZKNDownloadChangedError());
    return;
  }
  if (!written) {
    // Every part stays for another try.
    QFile::remove(joining);
    fail(ZKNDownloadStreamError());
    return;
  }
  if (QFile::exists(target)) QFile::remove(target);
  if (!QFile::rename(joining, target)) {
    QFile::remove(joining);
    fail(ZKNDownloadFileRemoveError());
    return;
  }
  // Set before the part files are deleted, because pageBytes() turns to this path once they are
  // gone.
  joinedPath_ = target;
  QFile::remove(headerPath);
  for (const auto& page : pageDownloaders_) {
    page->setDelegate(nullptr);
    // Deleted directly and not through removeFile(), which would clear the page's finished flag.
    QFile::remove(page->path());
  }
  if (!fontSizeID_ && book_->fileName().isEmpty()) book_->setFileName(name);
  bookDownloader_->setDelegate(nullptr);
  bookDownloader_.reset();
  // Kept for the reader: its page downloaders stay finished.
  auto file = std::make_shared<ZKNZknxFile>();
  if (file->openInstanceWithPath(target)) {
    file->setImageDataAsJpeg(true);
    bookFile_ = file;
  }
  finished_ = true;
  const std::weak_ptr<int> alive = lifeToken();
  post(ZKNZknxFileDownloaderFileCombinedNotification, this);
  // didFinish() comes last and is skipped if an observer of the notification has released this
  // object.
  if (!alive.expired()) didFinish();
}

bool ZKNZknxFileDownloader::joinedFileMatchesHeader(const QString& path) const {
  ZKNZknxFile joined;
  if (!joined.openInstanceWithPath(path) || !joined.isBodyFormatZkn()) return false;
  if (qint64(joined.getImageCount()) != qint64(pageDownloaders_.size())) return false;
  const qint64 size = QFileInfo(path).size();
  for (qint32 i = 0; i < qint32(pageDownloaders_.size()); ++i) {
    const auto info = joined.getPageInfoAtIndex(i);
    const auto range = pageDownloaders_[size_t(i)]->range();
    if (!info || !range || info->pageRange.location != range->location ||
        info->pageRange.length != range->length)
      return false;
    // Compared by subtraction, as location plus length could wrap around; the first test keeps the
    // difference from going below zero. In a file of 1000 bytes, location 900 passes with length
    // 100 and fails with 101.
    if (range->location > quint64(size) || range->length > quint64(size) - range->location) return false;
  }
  return true;
}

void ZKNZknxFileDownloader::discardParts() {
  const QString dir = directory();
  // Without a directory the paths below would point into the file system's root.
  if (dir.isEmpty()) return;
  QFile::remove(dir + u'/' + headerName());
  // Clears each page's finished flag too, so they count as missing again.
  for (const auto& page : pageDownloaders_) page->removeFile();
  if (bookDownloader_) bookDownloader_->removeFile();
}

void ZKNZknxFileDownloader::stopTransfers() {
  if (bookDownloader_) bookDownloader_->cancel();
  for (const auto& page : pageDownloaders_) page->cancel();
  pageDownloaderQueue_.clear();
}

void ZKNZknxFileDownloader::fail(const platform::Error& error) {
  // Raised before the transfers stop, so retries and trunkroom answers still on their way find
  // another generation. didFail() comes last, because whoever hears of it may restart or release
  // this object.
  ++generation_;
  stopTransfers();
  didFail(error);
}

void ZKNZknxFileDownloader::cancel() {
  ++generation_;
  stopTransfers();
  // A cancel tells no error: the book goes back to waiting and observers get the notification.
  if (book_) book_->setState(qint64(ZKNBookStateWaiting));
  post(ZKNZknxFileDownloaderCanceledNotification, this);
}

// ---- status ----

float ZKNZknxFileDownloader::progress() const {
  // Once the downloader is released, an open bookFile_ stands for a whole file that has arrived.
  if (!partial_) return bookDownloader_ ? bookDownloader_->progress() : (bookFile_ ? 1.0f : 0.0f);
  if (pageDownloaders_.empty()) return 0;
  const auto finished = std::count_if(pageDownloaders_.begin(), pageDownloaders_.end(),
                                      [](const auto& page) { return page->isFinished(); });
  // Only finished pages count, so 3 of 12 give 0.25 however far the others are, and the header
  // phase shows 0.
  return float(double(finished) / double(pageDownloaders_.size()));
}

bool ZKNZknxFileDownloader::isDownloading() const {
  if (finished_) return false;
  if (!partial_) return bookDownloader_ && bookDownloader_->isDownloading();
  if (bookDownloader_ && bookDownloader_->isDownloading()) return true;
  // Covers the moment between two header parts, when nothing is being transferred but the
  // downloader is still held.
  if (pageDownloaders_.empty()) return bookDownloader_ != nullptr;
  // Counts as downloading while any page is missing, even if none is running just then.
  return !std::all_of(pageDownloaders_.begin(), pageDownloaders_.end(),
                      [](const auto& page) { return page->isFinished(); });
}

bool ZKNZknxFileDownloader::isFinished() const {
  if (finished_) return true;
  if (!partial_) return bookDownloader_ ? bookDownloader_->isFinished() : bookFile_ != nullptr;
  if (pageDownloaders_.empty()) return false;
  // True as soon as all pages have arrived, while the commit and the join may still be ahead;
  // finished_ is set only after those.
  return std::all_of(pageDownloaders_.begin(), pageDownloaders_.end(),
                     [](const auto& page) { return page->isFinished(); });
}
