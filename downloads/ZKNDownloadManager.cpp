/*
 * Runs one book download at a time in a single slot, beside separate queues for cover and spine
 * pictures. A waiting book goes from start through connecting, missing details, device check and
 * preparation, as far as it needs them, to installBookDownloader. startingBook_ holds it until
 * then, bookDownloader_ afterwards. The Forwarder brings back the end of a download, and a
 * finished book starts the next one. Answers to earlier requests are dropped by comparing a
 * captured life token and, for most steps, generation_. Adding books only queues them in the
 * library; start fetches them.
 */
#include "downloads/ZKNDownloadManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QVariantMap>
#include <algorithm>
#include <limits>

#include "downloads/ZKNFileDownloader.h"
#include "downloads/ZKNZknpreFileDownloader.h"
#include "downloads/ZKNZknxFileDownloader.h"
#include "library/ZKNBook.h"
#include "library/ZKNBookFolder.h"
#include "library/ZKNBookUserFolder.h"
#include "library/ZKNBookManager.h"
#include "library/ZKNCondition.h"
#include "library/ZKNSeriesBook.h"
#include "library/neighbours/ZKNTrunkBook.h"
#include "library/neighbours/ZKNTrunkManager.h"
#include "platform/core/Date.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/UserDefaults.h"
#include "zknqxlib/facades/ZKNZknpreFontSizeID.h"
#include "zknqxlib/facades/ZKNZknxFile.h"

namespace {

const QString kTrunk = QStringLiteral("trunk");
// A cached picture larger than this is not read back: covers are small,
// and the file came from outside.
constexpr qint64 kMaxPictureBytes = qint64(32) * 1024 * 1024;
// The trunk pages whose requests belong to book downloads.
const QStringList kDownloadInterfaces = {QStringLiteral("download_zknx.asp"), QStringLiteral("download_book.asp"),
                                         QStringLiteral("photobook/download_zknx.asp"),
                                         QStringLiteral("download_zknpre.asp")};

void post(const QString& name, const void* object, const QVariantMap& info = {}) {
  platform::NotificationCenter::defaultCenter().postNotificationName(name, object, info);
}

// Without an error the map is empty, so a receiver finds no ZKNDownloadErrorKey at all.
QVariantMap errorInfo(const platform::Error& error) {
  return error ? QVariantMap{{ZKNDownloadErrorKey, QVariant::fromValue(error)}} : QVariantMap();
}

std::shared_ptr<ZKNBookManager> library() { return ZKNBookManager::sharedManager(); }

// A shared pointer keeps the ZKNBook object alive after its library record has gone, so callbacks
// that ran late ask this before they write to a book.
bool isDeleted(const ZKNBook& book) { return !book.managedObject() || book.managedObject()->isDeleted(); }

QByteArray readBounded(const QString& path) {
  QFile file(path);
  if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) return {};
  // The size is tested before reading, so an oversized file never reaches memory. Exactly 33554432
  // bytes is still accepted and one more is refused; a refusal looks the same as a missing file.
  if (file.size() <= 0 || file.size() > kMaxPictureBytes) return {};
  return file.readAll();
}

// "12" -> 12; anything else (or out of range) -> 0.
qint64 numberValue(const QString& text) {
  // Blanks at the ends are trimmed first: 7 between spaces gives 7, while 7a gives 0. The callers
  // take 0 as not known.
  bool ok = false;
  const qint64 v = text.trimmed().toLongLong(&ok);
  return ok ? v : 0;
}

}  // namespace

// Passes the delegate calls on through a plain pointer. The manager owns this object in
// forwarder_, so the owner outlives it; the downloaders are given only its address.
class ZKNDownloadManager::Forwarder : public ZKNDownloaderDelegate {
 public:
  explicit Forwarder(ZKNDownloadManager* owner) : owner_(owner) {}
  void downloaderDidFinish(ZKNDownloader* downloader) override { owner_->downloaderDidFinish(downloader); }
  void downloaderDidFail(ZKNDownloader* downloader, const platform::Error& error) override {
    owner_->downloaderDidFail(downloader, error);
  }

 private:
  ZKNDownloadManager* owner_;
};

ZKNDownloaderDelegate* ZKNDownloadManager::downloaderDelegate() const { return forwarder_.get(); }

// Sets what differs between the two picture queues, the directory name and the notification. The
// picture methods take the queue as an argument and serve both.
ZKNDownloadManager::ZKNDownloadManager() : forwarder_(std::make_unique<Forwarder>(this)) {
  thumbnails_.directoryName = QStringLiteral("thumbnails");
  thumbnails_.notification = ZKNDownloadManagerThumbnailDidFinishNotification;
  spines_.directoryName = QStringLiteral("spines");
  spines_.notification = ZKNDownloadManagerSpineDidFinishNotification;
}

ZKNDownloadManager::~ZKNDownloadManager() {
  cancelAllImageDownloads();
  // A downloader may be held elsewhere and outlive the manager. Its delegate is cleared so that it
  // does not call into the forwarder, which is destroyed with the manager.
  if (bookDownloader_) bookDownloader_->setDelegate(nullptr);
  for (const auto& d : silentDownloaders_) d->setDelegate(nullptr);
  // The room was given the address of this object as an observer, so the entry must go before the
  // object does.
  if (auto room = ZKNConnectedTrunkroom(); room && room->containsTrunkroomObserver(this))
    room->removeTrunkroomObserver(this);
}

std::shared_ptr<ZKNDownloadManager> ZKNDownloadManager::sharedManager() {
  auto& manager = installed();
  if (!manager) {
    manager = std::make_shared<ZKNDownloadManager>();
    // Creating the directories here fills the two stored paths. cachedThumbnailData and
    // cachedSpineData only read those paths and would return nothing until something else had set
    // them.
    manager->thumbnailDirectory();
    manager->spineDirectory();
  }
  return manager;
}

// ---- the book slot ----

std::shared_ptr<ZKNDownloader> ZKNDownloadManager::bookDownloader() const { return bookDownloader_; }

void ZKNDownloadManager::setBookDownloader(std::shared_ptr<ZKNDownloader> downloader) {
  bookDownloader_ = std::move(downloader);
}

// Gives null when the slot is empty or holds a downloader of neither kind. Code that empties the
// slot has to ask for the book first.
std::shared_ptr<ZKNBook> ZKNDownloadManager::downloaderBook() const {
  if (auto zknx = std::dynamic_pointer_cast<ZKNZknxFileDownloader>(bookDownloader_)) return zknx->book();
  if (auto zknpre = std::dynamic_pointer_cast<ZKNZknpreFileDownloader>(bookDownloader_)) return zknpre->book();
  return nullptr;
}

void ZKNDownloadManager::setDownloadedTimeForBook(ZKNBook& book) {
  book.setDownloadedTime(platform::dateNow());
}

void ZKNDownloadManager::addObserver() {
  auto room = ZKNConnectedTrunkroom();
  // The test makes repeated calls harmless: the manager is registered once however many download
  // steps ask for it, and one removeObserver undoes it.
  if (room && !room->containsTrunkroomObserver(this)) room->addTrunkroomObserver(this);
}

void ZKNDownloadManager::removeObserver() {
  auto room = ZKNConnectedTrunkroom();
  if (room && room->containsTrunkroomObserver(this)) room->removeTrunkroomObserver(this);
}

void ZKNDownloadManager::postCountChanged() { post(ZKNDownloadManagerNumberOfDownloadBooksChangedNotification, this); }

void ZKNDownloadManager::saveLibrary() {
  if (auto manager = library()) manager->save();
}

// ---- starting ----

void ZKNDownloadManager::start(bool resume) {
  // One of the two is set from the choice of a book to its end: startingBook_ while answers are
  // awaited, bookDownloader_ once a downloader exists. A second start in between therefore does
  // nothing.
  if (bookDownloader_ || startingBook_) return;
  auto manager = library();
  if (!manager) return;
  // Placed before the test for waiting books, so commits left over from finished downloads go out
  // even when there is nothing to fetch. Without a room it does nothing, which is why it is
  // repeated after connecting.
  sendPendingCommits();
  const Books waiting = manager->downloadableBooks();
  if (waiting.empty()) {
    removeObserver();
    return;
  }
  const bool anyTrunk =
      std::any_of(waiting.begin(), waiting.end(), [](const auto& b) { return b->downloadType() == kTrunk; });
  // The list was found not empty above, so front is valid. The sort order decides which book goes
  // first.
  auto book = ZKNBookManager::sortBooks(waiting, bookSortOrder_).front();
  book->setState(qint64(ZKNBookStateDownloading));
  // Set before the first request goes out, because start may be called again while its answer is
  // awaited.
  startingBook_ = book;
  if (!anyTrunk || ZKNConnectedTrunkroom()) return continueStart(book);

  auto trunk = ZKNTrunkManager::sharedManager();
  const std::weak_ptr<int> alive = life_;
  // cancel and startFontSizeDownloader raise generation_. A request sent at generation 4 whose
  // answer arrives at 5 is thus ignored, even though the manager itself is still alive.
  const quint64 generation = generation_;
  auto connected = [this, alive, generation, book](const QString&, const platform::Error& error) {
    if (alive.expired() || generation != generation_) return;
    // Connecting without an error is not enough, since the later steps need a room; its absence is
    // reported as not reachable.
    if (error || !ZKNConnectedTrunkroom()) {
      // The connection's own error; nothing leaves the library.
      removeObserver();
      bookDownloadFailed(book, error ? error : ZKNTrunkNotReachableError());
      return;
    }
    addObserver();
    sendPendingCommits();
    continueStart(book);
  };
  // Without a trunk manager the same handler is queued with an error, so this failure too is
  // reported after start has returned.
  if (trunk)
    trunk->connect(false, 1, resume, connected);
  else
    platform::RunLoop::mainQueueAsync([connected] { connected(QString(), ZKNTrunkNotReachableError()); });
}

// Handles a failure before a downloader exists. The book goes back to waiting, so a later start
// can choose it again. No start is made from here, as the same book could be picked again at once.
void ZKNDownloadManager::bookDownloadFailed(const std::shared_ptr<ZKNBook>& book, const platform::Error& error) {
  if (startingBook_ == book) startingBook_.reset();
  book->setState(qint64(ZKNBookStateWaiting));
  post(ZKNBookDownloadDidFailNotification, book.get(),
       {{ZKNDownloadErrorKey, QVariant::fromValue(error)}, {ZKNDownloadBookIDKey, book->bookID()}});
  saveLibrary();
}

// Both the file name and the title number are wanted first; the suffix of the name later selects
// the kind of downloader. When one is lacking the room is asked, and without a room the download
// goes ahead with what the book has.
void ZKNDownloadManager::continueStart(const std::shared_ptr<ZKNBook>& book) {
  if (!book->fileName().isEmpty() && book->titleIDValue(0) != 0) return startDownloadBook(book);
  if (ZKNConnectedTrunkroom()) return fillInformationThenStart(book);
  startDownloadBook(book);
}

// Needs a connected room, which continueStart has tested. A failed request does not stop the
// download: the fields stay as they are and startDownloadBook is called all the same.
void ZKNDownloadManager::fillInformationThenStart(const std::shared_ptr<ZKNBook>& book) {
  auto room = ZKNConnectedTrunkroom();
  const std::weak_ptr<int> alive = life_;
  const quint64 generation = generation_;
  room->getBookInfo(book->bookID(), [this, alive, generation, book](const QString& description, const QString&,
                                                                    const platform::Error& error) {
    if (alive.expired() || generation != generation_) return;
    // The book can be deleted while the answer is on its way. The starting slot is freed, or else
    // it would block later starts.
    if (isDeleted(*book)) {
      startingBook_.reset();
      return;
    }
    if (!error) {
      const QStringList fields = description.split(u'\t');
      // The file name goes through the library's check: it becomes a path.
      if (book->fileName().isEmpty() && fields.size() > 5) book->setFileName(fields.at(5));
      // Fields 7, 8 and 9 are read, so at least ten are needed. They are used only while the title
      // number is 0, which keeps title details that the library already has; a volume number that
      // cannot be parsed becomes 0.
      if (book->titleIDValue(0) == 0 && fields.size() > 9) {
        book->setVolumeTitle(fields.at(7));
        book->setVolumeIndex(numberValue(fields.at(8)));
        book->setTitleID(numberValue(fields.at(9)));
      }
      auto manager = library();
      // Only a browsing folder that already holds the book is touched. Without that test, adding
      // it again would put the book into a folder where it did not belong.
      if (auto folder = manager ? manager->browsingFolder() : nullptr; folder && folder->bookWithBookID(book->bookID())) {
        folder->removeBooks({book});
        folder->addBooks({book});
      }
    }
    startDownloadBook(book);
  });
}

// Chooses the route. A book of another download type goes straight to its file downloader, a photo
// book skips preparation, and any other trunk book needs a registered device before
// prepareTrunkBook.
void ZKNDownloadManager::startDownloadBook(const std::shared_ptr<ZKNBook>& book) {
  if (!book) return;
  startingBook_ = book;
  if (book->downloadType() != kTrunk) return startFileDownloader(book);
  addObserver();
  if (ZKNBookIDIsPHB(book->bookID())) {
    // Photo books have no preparation: the file downloader asks for them itself.
    installBookDownloader(std::make_shared<ZKNZknxFileDownloader>(book, book->openAfterDownload().toBool()));
    return;
  }
  auto room = ZKNConnectedTrunkroom();
  // Serves both a missing room and a device that is not registered, so both end as a parameter
  // error with the book waiting again.
  auto unregistered = [this, book] {
    bookDownloadFailed(book, ZKNTrunkParameterError());
    removeObserver();
  };
  if (!room) return unregistered();
  const std::weak_ptr<int> alive = life_;
  const quint64 generation = generation_;
  room->isSelfDeviceRegistered([this, alive, generation, book, unregistered](bool registered) {
    if (alive.expired() || generation != generation_) return;
    if (registered)
      prepareTrunkBook(book);
    else
      unregistered();
  });
}

void ZKNDownloadManager::prepareTrunkBook(const std::shared_ptr<ZKNBook>& book) {
  // Asked for anew instead of being carried over, because the connection may have ended while the
  // registration was checked.
  auto room = ZKNConnectedTrunkroom();
  if (!room) return bookDownloadFailed(book, ZKNTrunkNotReachableError());
  const std::weak_ptr<int> alive = life_;
  const quint64 generation = generation_;
  room->prepareDownload(book->bookID(), [this, alive, generation, book](const QString& procID,
                                                                        const QString& condition, const QString& date,
                                                                        const QString&, const platform::Error& error) {
    if (alive.expired() || generation != generation_) return;
    // Nothing is written to the book until the life token and the generation have been tested; a
    // cancelled preparation leaves it unchanged.
    preparationAnswered(book, procID, condition, date, error);
  });
}

void ZKNDownloadManager::preparationAnswered(const std::shared_ptr<ZKNBook>& book, const QString& procID,
                                             const QString& condition, const QString& date,
                                             const platform::Error& error) {
  if (error) {
    removeObserver();
    return bookDownloadFailed(book, error);
  }
  // Stored before the download begins, because cancel needs it to roll the preparation back and
  // skips that request when it is empty.
  book->setProcID(procID);
  // The font size and the modified nodes are read before setCondition replaces the reading state
  // and are put back after it. Read any later, they would already be the cloud's values.
  const QString fontSize = book->fontSize();
  // The local changes that the next sync has yet to send survive the
  // cloud's reading state, and keep their modified bits.
  const auto modified = book->modifiedConditionNodes();
  book->setCondition(ZKNCondition::create(condition)->document());
  if (!fontSize.isEmpty()) book->setFontSize(fontSize);
  book->overwriteCoditionNodes(modified);
  book->updateFlags();
  // Comes after the reading state has been replaced, so that beginning at page 0 is not
  // overwritten by it.
  if (book->beginningAfterDownload()) {
    book->setPage(QStringLiteral("0"));
    book->setPageToBookmark(QString());
  }
  // An empty date leaves the stored one as it was.
  if (!date.isEmpty()) book->setConditionUpdatedDate(date);
  startFileDownloader(book);
}

void ZKNDownloadManager::startFileDownloader(const std::shared_ptr<ZKNBook>& book) {
  const bool partial = book->openAfterDownload().toBool();
  // The suffix is the part after the last dot, compared with case: a.b.zknpre takes the first
  // branch, while A.ZKNPRE or an empty name takes the second.
  if (QFileInfo(book->fileName()).suffix() == QLatin1String("zknpre"))
    installBookDownloader(std::make_shared<ZKNZknpreFileDownloader>(book, partial));
  else
    installBookDownloader(std::make_shared<ZKNZknxFileDownloader>(book, partial));
}

// The slot and the delegate are set before start, because downloaderDidFail ignores a downloader
// that is not in the slot and a failure may be reported from within start. The parameter is a
// reference of its own, which keeps the downloader alive should that failure empty the slot.
void ZKNDownloadManager::installBookDownloader(std::shared_ptr<ZKNDownloader> downloader) {
  startingBook_.reset();
  bookDownloader_ = downloader;
  downloader->setDelegate(forwarder_.get());
  downloader->start();
  saveLibrary();
}

// The pending list is kept in the user defaults. An entry leaves it only after the room has
// answered without an error, so a failed commit is tried again at a later call.
void ZKNDownloadManager::sendPendingCommits() {
  auto room = ZKNConnectedTrunkroom();
  if (!room) return;
  const QVariantList pending = platform::UserDefaults::standardUserDefaults().arrayForKey(ZKNPendingCommitsDefaultsKey);
  for (const QVariant& entry : pending) {
    const QVariantMap commit = entry.toMap();
    const QString procID = commit.value(QStringLiteral("procID")).toString();
    const QString bookID = commit.value(QStringLiteral("bookID")).toString();
    // This is called from several places, so a commit still awaiting its answer is not sent twice.
    // Two entries with the same procID also lead to one request, and an entry without one is
    // skipped.
    if (procID.isEmpty() || commitsInFlight_.contains(procID)) continue;
    commitsInFlight_ << procID;
    const std::weak_ptr<int> alive = life_;
    room->commitDownload(procID, bookID, [this, alive, procID](const QString&, const platform::Error& error) {
      if (alive.expired()) return;
      // Taken out before the error is tested, or a failed commit would count as in flight and not
      // be sent again.
      commitsInFlight_.removeAll(procID);
      if (error) return;
      auto& defaults = platform::UserDefaults::standardUserDefaults();
      // Read afresh, because the list may have changed while the request ran; writing back the
      // earlier copy would lose entries added since.
      QVariantList left = defaults.arrayForKey(ZKNPendingCommitsDefaultsKey);
      left.erase(std::remove_if(left.begin(), left.end(),
                                [&](const QVariant& v) {
                                  return v.toMap().value(QStringLiteral("procID")).toString() == procID;
                                }),
                 left.end());
      defaults.setObject(left, ZKNPendingCommitsDefaultsKey);
    });
  }
}

// ---- the end of a book download ----

bool ZKNDownloadManager::silentDownloaderEnded(ZKNDownloader* downloader) {
  auto it = std::find_if(silentDownloaders_.begin(), silentDownloaders_.end(),
                         [&](const auto& d) { return d.get() == downloader; });
  if (it == silentDownloaders_.end()) return false;
  // A silent downloader just leaves the list. The true result makes the callers stop there, so its
  // end does not disturb the book in the slot.
  silentDownloaders_.erase(it);
  return true;
}

void ZKNDownloadManager::downloaderDidFinish(ZKNDownloader* downloader) {
  // Each of these tests looks for the downloader in its own list and returns true if it was there,
  // having dealt with it. What remains must be the one in the slot; a downloader that was replaced
  // earlier is ignored below.
  if (imageDownloaderEnded(downloader, true) || zkdlDownloaderEnded(downloader, true) ||
      silentDownloaderEnded(downloader))
    return;
  if (!bookDownloader_ || downloader != bookDownloader_.get()) return;
  finishBookDownload(downloader);
}

void ZKNDownloadManager::finishBookDownload(ZKNDownloader* downloader) {
  // Keeps the downloader alive after the slot is emptied, since its address still goes out with
  // the notification.
  const auto keep = bookDownloader_;
  auto manager = library();
  auto finish = [&](const std::shared_ptr<ZKNBook>& book, auto&& read, const QString& notification) {
    // Noted before the properties are read, because reading them can fill in the very fields
    // tested. Only a book that lacked one of them is sectioned afterwards.
    const bool lacked = book->bookNameKana().isEmpty() || book->titleID().isNull();
    read();
    manager->bookDownloadStateChanged({book});
    setDownloadedTimeForBook(*book);
    // The slot is emptied before the notification, so a receiver that asks finds no running book
    // download.
    bookDownloader_.reset();
    post(notification, downloader);
    if (lacked) manager->sectionBook(book);
  };
  if (auto* zknx = dynamic_cast<ZKNZknxFileDownloader*>(downloader)) {
    auto file = zknx->bookFile();
    // A download that ended without a usable book file is treated as failed, so its book does not
    // count as downloaded.
    if (!manager || !file || !zknx->book()) return failBookDownload(downloader, ZKNDownloadBookFileError());
    finish(zknx->book(), [&] { manager->readBookProperties(zknx->book(), *file); },
           ZKNZknxFileDownloaderFinishedNotification);
  } else if (auto* zknpre = dynamic_cast<ZKNZknpreFileDownloader*>(downloader)) {
    auto container = zknpre->zknpreFile();
    // The page file is optional: a null pointer is passed on if there is none. The container
    // itself is required.
    auto pages = zknpre->zknxDownloader() ? zknpre->zknxDownloader()->bookFile() : nullptr;
    if (!manager || !container || !zknpre->book()) return failBookDownload(downloader, ZKNDownloadBookFileError());
    finish(zknpre->book(), [&] { manager->readBookProperties(zknpre->book(), *container, pages.get()); },
           ZKNZknpreFileDownloaderFinishedNotification);
  }
  saveLibrary();
  bookDownloader_.reset();
  // Goes on with the next waiting book. failBookDownload does not do this, so after a failure the
  // remaining books wait until start is called again.
  start(false);
}

void ZKNDownloadManager::downloaderDidFail(ZKNDownloader* downloader, const platform::Error& error) {
  // The same routing as in downloaderDidFinish, but with false, which makes the picture queue
  // delete the file instead of announcing it.
  if (imageDownloaderEnded(downloader, false) || zkdlDownloaderEnded(downloader, false) ||
      silentDownloaderEnded(downloader))
    return;
  if (!bookDownloader_ || downloader != bookDownloader_.get()) return;
  failBookDownload(downloader, error);
}

void ZKNDownloadManager::failBookDownload(ZKNDownloader* downloader, const platform::Error& error) {
  const auto keep = bookDownloader_;
  if (auto* zknx = dynamic_cast<ZKNZknxFileDownloader*>(downloader)) {
    if (auto book = zknx->book()) book->setState(qint64(ZKNBookStateWaiting));
    bookDownloader_.reset();
    post(ZKNZknxFileDownloaderFailedNotification, downloader, errorInfo(error));
  } else if (auto* zknpre = dynamic_cast<ZKNZknpreFileDownloader*>(downloader)) {
    if (auto book = zknpre->book()) {
      auto manager = library();
      // Looks for a font size that the container already has for this book. With none found, or
      // without a container or a library, the book goes back to waiting.
      auto held = manager && zknpre->zknpreFile() ? manager->exsitFontWithBook(*book, *zknpre->zknpreFile()) : nullptr;
      if (held) {
        // The book stays readable in the size it holds.
        book->setFontSize(held->stringValue());
        book->setState(qint64(ZKNBookStateLocal));
      } else {
        book->setState(qint64(ZKNBookStateWaiting));
      }
      post(ZKNBookStateChangedNotification, book.get());
    }
    bookDownloader_.reset();
    post(ZKNZknpreFileDownloaderFailedNotification, downloader, errorInfo(error));
  }
  bookDownloader_.reset();
  removeObserver();
  saveLibrary();
}

// ---- cancel, hand-over, font sizes, preparing again ----

void ZKNDownloadManager::cancel() {
  // Raised before anything else, so that answers still under way for start or resumeDownloadBook
  // find another generation and return.
  ++generation_;
  if (const auto running = bookDownloader_) {
    // Read while the slot is still filled, because downloaderBook looks there.
    const auto book = downloaderBook();
    // Cleared before cancel, so that stopping the download cannot come back as a failure and be
    // announced as one.
    running->setDelegate(nullptr);
    running->cancel();
    bookDownloader_.reset();
    if (book) book->setState(qint64(ZKNBookStateWaiting));
    auto room = ZKNConnectedTrunkroom();
    // Only a trunk book with a procID has a preparation to roll back. The observer then stays
    // until the answer, and is removed only if no other download has begun in the meantime.
    if (book && room && book->downloadType() == kTrunk && !book->procID().isEmpty()) {
      const std::weak_ptr<int> alive = life_;
      room->rollbackDownload(book->procID(), [this, alive](const QString&, const platform::Error&) {
        if (!alive.expired() && !bookDownloader_ && !startingBook_) removeObserver();
      });
    } else {
      removeObserver();
    }
  }
  bool withdrew = false;
  for (auto& book : resumingBooks_) book->setState(qint64(ZKNBookStateWaiting)), withdrew = true;
  // Emptied here because the pending answers now return before they would take their book out.
  resumingBooks_.clear();
  if (startingBook_) {
    startingBook_->setState(qint64(ZKNBookStateWaiting));
    startingBook_.reset();
    withdrew = true;
  }
  // The requests themselves go too; the generation above already keeps their answers out.
  if (auto trunk = ZKNTrunkManager::sharedManager())
    for (const QString& page : kDownloadInterfaces) trunk->cancelConnectionsWithInterface(page);
  if (auto room = ZKNConnectedTrunkroom()) room->cancelGetBookInfo();
  if (withdrew) removeObserver();
}

// Despite being const it also prunes: entries that are no longer downloading are dropped at each
// call. silentZknxFileDownloader calls it for that effect before it adds new ones.
const std::vector<std::shared_ptr<ZKNDownloader>>& ZKNDownloadManager::silentDownloaders() const {
  std::erase_if(silentDownloaders_, [](const auto& d) { return !d->isDownloading(); });
  return silentDownloaders_;
}

void ZKNDownloadManager::silentZknxFileDownloader(const std::shared_ptr<ZKNZknxFileDownloader>& downloader) {
  if (!downloader) return;
  silentDownloaders();
  // The parts that go on loading report to the forwarder and are owned by the silent list, so they
  // no longer depend on the book slot.
  for (const auto& page : downloader->silentDownload()) {
    page->setDelegate(forwarder_.get());
    silentDownloaders_.push_back(page);
  }
  auto zknpre = std::dynamic_pointer_cast<ZKNZknpreFileDownloader>(bookDownloader_);
  // The downloader handed over may be in the slot itself or be the inner one of a zknpre download.
  // In both cases the slot has to be given up.
  const bool running = bookDownloader_ == downloader || (zknpre && zknpre->zknxDownloader() == downloader);
  if (!running) return;
  // The book waits again: the next start resumes it from the parts it has.
  if (auto book = downloaderBook()) book->setState(qint64(ZKNBookStateWaiting));
  // The slot is emptied without a cancel, which would stop the work that has just been handed
  // over.
  bookDownloader_->setDelegate(nullptr);
  bookDownloader_.reset();
  saveLibrary();
  postCountChanged();
}

void ZKNDownloadManager::startFontSizeDownloader(const std::shared_ptr<ZKNBook>& book,
                                                 const std::shared_ptr<ZKNZknpreFile>& zknpreFile) {
  if (!book || !zknpreFile) return;
  // Shuts out answers for a book still being started; otherwise that book could install its own
  // downloader over this one.
  ++generation_;
  if (const auto running = bookDownloader_) {
    const auto old = downloaderBook();
    running->setDelegate(nullptr);
    running->cancel();
    bookDownloader_.reset();
    if (old) old->setState(qint64(ZKNBookStateWaiting));
  }
  // Only the state is set here; installBookDownloader clears startingBook_ itself.
  if (startingBook_) startingBook_->setState(qint64(ZKNBookStateWaiting));
  installBookDownloader(std::make_shared<ZKNZknpreFileDownloader>(book, zknpreFile));
}

// Prepares a trunk book again to obtain a new procID, connecting first if need be, but starts no
// downloader. The reading state in the answer is left unused, so the local one stays as it is.
void ZKNDownloadManager::resumeDownloadBook(const std::shared_ptr<ZKNBook>& book) {
  if (!book || book->downloadType() != kTrunk) return;
  const std::weak_ptr<int> alive = life_;
  const quint64 generation = generation_;
  // Listed until the answer comes, so that cancel can find the book and set it back to waiting.
  resumingBooks_.push_back(book);
  auto done = [this, book] {
    // Removes every entry for this book, so after two calls for the same book the first answer
    // clears both.
    resumingBooks_.erase(std::remove(resumingBooks_.begin(), resumingBooks_.end(), book), resumingBooks_.end());
  };
  auto prepare = [this, alive, generation, book, done] {
    auto room = ZKNConnectedTrunkroom();
    if (!room) return done();
    addObserver();
    room->prepareDownload(book->bookID(), [this, alive, generation, book, done](
                                              const QString& procID, const QString&, const QString& date,
                                              const QString&, const platform::Error& error) {
      if (alive.expired() || generation != generation_) return;
      done();
      if (error) return;
      book->setProcID(procID);
      if (!date.isEmpty()) book->setConditionUpdatedDate(date);
      saveLibrary();
    });
  };
  if (ZKNConnectedTrunkroom()) return prepare();
  auto trunk = ZKNTrunkManager::sharedManager();
  if (!trunk) return done();
  trunk->connect(false, 1, false, [this, alive, generation, prepare, done](const QString&, const platform::Error& e) {
    if (alive.expired() || generation != generation_) return;
    if (e) return done();
    prepare();
  });
}

// ---- adding books ----

bool ZKNDownloadManager::applyOpenRule(ZKNBook& book, bool open, bool positionHolds) {
  // Marks a book to be opened after its download only when the caller asks for it, the book has
  // the leading position and the library holds no other waiting partial book. A batch therefore
  // does not mark a second one while the first still waits.
  if (!open || !positionHolds) return false;
  auto manager = library();
  if (!manager || manager->numberOfWatingPartialBooks() != 0) return false;
  book.setOpenAfterDownload(true);
  return true;
}

void ZKNDownloadManager::queueTrunkBook(const std::shared_ptr<ZKNBook>& book) {
  // startDownloadBook goes by this type; with another value the book would miss the device check
  // and the preparation.
  book->setDownloadType(kTrunk);
  book->setState(qint64(ZKNBookStateWaiting));
}

ZKNDownloadManager::Books ZKNDownloadManager::prepareDownloadBooks(const Tiles& books,
                                                                   const std::shared_ptr<ZKNBookUserFolder>& folder,
                                                                   bool open, bool displayMessage, bool openBook) {
  (void)displayMessage, (void)openBook;
  auto manager = library();
  if (!manager) return {};
  Tiles sorted;
  for (const auto& tile : books)
    if (tile) sorted.push_back(tile);
  // An order outside 0 to 5 falls back to 0: 3 stays 3, while 7 and -1 become 0. Null tiles were
  // dropped above, before the sort sees them.
  ZKNSortTiles(sorted, bookSortOrder_ >= 0 && bookSortOrder_ <= 5 ? bookSortOrder_ : 0);

  Books queued;
  for (size_t index = 0; index < sorted.size(); ++index) {
    const auto& tile = sorted[index];
    switch (tile->tileKind()) {
      case ZKNShelfTileKind::TrunkBook: {
        auto trunk = std::static_pointer_cast<ZKNTrunkBook>(tile);
        std::shared_ptr<ZKNBookUserFolder> target = folder;
        // The number has 64 bits but the lookup takes 32. Without the range test 4294967297 would
        // be cut down to 1 and find the wrong folder.
        const qint64 trunkFolder = trunk->folderID();
        if (!target && trunkFolder >= std::numeric_limits<qint32>::min() &&
            trunkFolder <= std::numeric_limits<qint32>::max())
          if (auto f = manager->folderWithTrunkFolderID(qint32(trunkFolder))) target = f->userFolder();
        auto book = manager->insertTrunkBook(trunk, target, ZKNBookStateWaiting);
        if (!book) break;
        manager->replaceBrowsingTrunkBookWithBook(book);
        applyOpenRule(*book, open, index == 0);
        queued.push_back(book);
        break;
      }
      case ZKNShelfTileKind::Book: {
        auto book = std::static_pointer_cast<ZKNBook>(tile);
        // Only a book in the uploaded state is queued, so one that is local, waiting or
        // downloading keeps its state.
        if (book->stateValue() != ZKNBookStateUploaded) break;
        queueTrunkBook(book);
        applyOpenRule(*book, open, queued.empty());
        queued.push_back(book);
        postCountChanged();
        break;
      }
      default:
        break;
    }
  }
  manager->save();
  if (!queued.empty()) postCountChanged();
  return queued;
}

// Gives null when there is no library, the number does not fit 32 bits or the folder is unknown;
// the callers then try their next choice.
std::shared_ptr<ZKNBookUserFolder> ZKNDownloadManager::userFolderOfTrunkFolder(qint64 trunkFolderID) const {
  auto manager = library();
  if (!manager || trunkFolderID < std::numeric_limits<qint32>::min() ||
      trunkFolderID > std::numeric_limits<qint32>::max())
    return nullptr;
  auto folder = manager->folderWithTrunkFolderID(qint32(trunkFolderID));
  return folder ? folder->userFolder() : nullptr;
}

void ZKNDownloadManager::insertDownloadBookRequests(const std::vector<ZKNDownloadBookRequest>& requests,
                                                    const std::shared_ptr<ZKNBookUserFolder>& folder, bool open) {
  queueBookRequests(requests, folder, open);
}

ZKNDownloadManager::Books ZKNDownloadManager::insertDownloadSeriesBooks(
    const std::vector<std::shared_ptr<ZKNSeriesBook>>& books, const std::shared_ptr<ZKNBookUserFolder>& folder,
    bool open) {
  // Series books are turned into plain requests, so both ways of adding share the rules in
  // queueBookRequests. Null entries are dropped here.
  std::vector<ZKNDownloadBookRequest> requests;
  for (const auto& book : books)
    if (book) requests.push_back({book->bookID(), book->bookName(), book->writerName(), book->trunkFolderID()});
  return queueBookRequests(requests, folder, open);
}

ZKNDownloadManager::Books ZKNDownloadManager::queueBookRequests(const std::vector<ZKNDownloadBookRequest>& requests,
                                                                const std::shared_ptr<ZKNBookUserFolder>& folder,
                                                                bool open) {
  auto manager = library();
  if (!manager || requests.empty()) return {};
  QStringList bookIDs;
  for (const auto& request : requests) bookIDs << request.bookID;
  // Sent before the books are inserted. Its answer searches awaitingFolder_, which the loop below
  // fills, so it relies on arriving after the loop is done.
  determineSeriesBookDestineation(bookIDs);
  auto libraryFolder = manager->libraryFolder();
  Books queued;
  for (size_t index = 0; index < requests.size(); ++index) {
    const auto& request = requests[index];
    if (!ZKNBookIDIsValid(request.bookID)) continue;
    if (auto held = manager->bookWithBookID(request.bookID)) {
      // Only a book the trunk room alone holds is fetched; any other is left as it is.
      if (held->stateValue() != ZKNBookStateUploaded) continue;
      queueTrunkBook(held);
      applyOpenRule(*held, open, queued.empty());
      queued.push_back(held);
      continue;
    }
    // A searching folder is preferred to the browsing folder. A record found there supplies a
    // folder and fuller details than the request has.
    const auto searching = manager->searchingFolder();
    const auto holder = searching ? searching : manager->browsingFolder();
    const auto record = holder ? holder->trunkBookWithBookID(request.bookID) : nullptr;
    std::shared_ptr<ZKNBookUserFolder> target = folder;
    // 0 is "not known yet" (it is also the library folder's number).
    if (!target && request.trunkFolderID != 0) target = userFolderOfTrunkFolder(request.trunkFolderID);
    if (!target && record) target = userFolderOfTrunkFolder(record->folderID());
    // Noted before the library folder is filled in as a last resort. It marks the books whose
    // folder was unknown; those placed in a known folder are not moved later.
    const bool forWantOfFolder = !target;
    if (!target && libraryFolder) target = libraryFolder->userFolder();
    auto book = manager->insertBook(request.bookID, target);
    if (!book) continue;
    // The names from the request are set first and stand if there is no record; a record replaces
    // them below.
    book->setBookName(request.bookName);
    book->setWriterName(request.authorName);
    if (record) {
      book->setBookName(record->bookName());
      book->setBookNameKana(record->bookNameKana());
      book->setWriterName(record->writerName());
      book->setWriterNameKana(record->writerNameKana());
      book->setThumbnailURL(record->thumbnailURL());
      book->setThumbnailImage(record->thumbnailImage());
      book->setSpineURL(record->spineURL());
      book->setSpineImage(record->spineImage());
      book->setFileName(record->fileName());
      book->setBuyDate(record->buyDate());
      book->setBuyDateTime(record->buyDateTime());
      book->setDownloadable(record->isDownloadable());
      book->setTitleID(record->titleID());
      book->setVolumeTitle(record->volumeTitle());
      book->setVolumeIndex(record->volumeIndex());
    }
    manager->replaceBrowsingTrunkBookWithBook(book);
    queueTrunkBook(book);
    applyOpenRule(*book, open, index == 0);
    queued.push_back(book);
    // The folder used is remembered with the book, so that the later answer can tell whether the
    // book is still where it was put.
    if (forWantOfFolder && target) awaitingFolder_.push_back({book, target});
  }
  manager->save();
  if (!queued.empty()) postCountChanged();
  return queued;
}

void ZKNDownloadManager::determineSeriesBookDestineation(const QStringList& bookIDs) {
  if (bookIDs.isEmpty()) return;
  const std::weak_ptr<int> alive = life_;
  auto apply = [this, alive, bookIDs](const QStringList& folders) {
    if (alive.expired()) return;
    // An error answer gives no folder; the books stay where they are.
    bool moved = false;
    for (qsizetype i = 0; i < bookIDs.size(); ++i) {
      // value gives an empty string beyond the end of the list, which numberValue turns into 0.
      // With three books and two answers the third is thus treated as unknown and not moved.
      const qint64 trunkFolderID = numberValue(folders.value(i));
      auto it = std::find_if(awaitingFolder_.begin(), awaitingFolder_.end(),
                             [&](const auto& a) { return a.first->bookID() == bookIDs.at(i); });
      if (it == awaitingFolder_.end()) continue;
      // Both parts are copied out, because the erase below ends the iterator. The entry goes
      // whatever the outcome, so a book is considered once.
      const auto [book, filed] = *it;
      awaitingFolder_.erase(it);
      // Moved only while still waiting where the insertion put it.
      if (trunkFolderID == 0 || isDeleted(*book) || book->stateValue() != ZKNBookStateWaiting ||
          book->folder() != filed)
        continue;
      if (auto target = userFolderOfTrunkFolder(trunkFolderID)) {
        book->setFolder(target);
        moved = true;
      }
    }
    if (moved) saveLibrary();
  };
  // release is true when this lookup made the connection itself. It then registers the observer
  // and removes it after the answer, unless a book download has come to need it.
  auto send = [this, bookIDs, apply](bool release) {
    auto room = ZKNConnectedTrunkroom();
    if (!room) return;
    if (release) addObserver();
    room->getStorageFolder(bookIDs, [this, apply, release](const QStringList& folders, const QString&,
                                                           const platform::Error&) {
      apply(folders);
      if (release && !bookDownloader_ && !startingBook_) removeObserver();
    });
  };
  if (ZKNConnectedTrunkroom()) return send(false);
  auto trunk = ZKNTrunkManager::sharedManager();
  if (!trunk) return;
  trunk->connect(false, 1, false, [alive, send](const QString&, const platform::Error& error) {
    if (!alive.expired() && !error) send(true);
  });
}

std::vector<std::shared_ptr<ZKNShelfTile>> ZKNDownloadManager::downloadableBooksInBooks(
    const std::vector<std::shared_ptr<ZKNShelfTile>>& books) {
  // Keeps the order of the input. Trunk books and stacks pass without a further test.
  std::vector<std::shared_ptr<ZKNShelfTile>> downloadable;
  for (const auto& tile : books) {
    if (!tile) continue;
    switch (tile->tileKind()) {
      case ZKNShelfTileKind::Book: {
        const auto* book = static_cast<const ZKNBook*>(tile.get());
        // A trunk-only book counts once the trunk room has given its
        // downloadable value, whatever the value; without one it is left out.
        if (book->stateValue() == ZKNBookStateUploaded && !book->downloadable().isNull()) downloadable.push_back(tile);
        break;
      }
      case ZKNShelfTileKind::TrunkBook:
      case ZKNShelfTileKind::Stack:
        downloadable.push_back(tile);
        break;
      case ZKNShelfTileKind::Other:
        break;
    }
  }
  return downloadable;
}

// ---- covers and spines ----

QString ZKNDownloadManager::imageDirectory(ImageQueue& queue, QString& path) {
  // Cleared first, so that a failure further down leaves an empty path, for which imagePath gives
  // no file.
  path.clear();
  auto manager = library();
  const QString caches = manager ? manager->cachesDirectory() : QString();
  if (caches.isEmpty()) return path;
  const QString dir = caches + u'/' + queue.directoryName;
  const QFileInfo info(dir);
  // isDir follows a link, so a link to a directory has to be caught by isSymLink. A link to
  // nothing does not count as existing, which is why it is asked for in the first half too.
  // Whatever stands in the way is removed before the directory is made.
  if ((info.exists() || info.isSymLink()) && (!info.isDir() || info.isSymLink())) {
    if (!QFile::remove(dir)) return path;
  }
  if (!QDir().mkpath(dir)) return path;
  path = dir;
  return path;
}

QString ZKNDownloadManager::thumbnailDirectory() { return imageDirectory(thumbnails_, thumbnailDirectoryPath_); }
QString ZKNDownloadManager::spineDirectory() { return imageDirectory(spines_, spineDirectoryPath_); }

QString ZKNDownloadManager::imagePath(const QString& directory, const QString& bookID) const {
  // The book ID names a file: anything but a plain ID gets none.
  if (directory.isEmpty() || !ZKNBookIDIsValid(bookID)) return QString();
  return directory + u'/' + bookID + QStringLiteral(".jpg");
}

QByteArray ZKNDownloadManager::cachedData(const QString& directory, const QString& bookID) const {
  return readBounded(imagePath(directory, bookID));
}

// Reads from the stored path and creates nothing, whereas temporalyImageDataForBookID below sets
// up the directory first.
QByteArray ZKNDownloadManager::cachedThumbnailData(const QString& bookID) const {
  return cachedData(thumbnailDirectoryPath_, bookID);
}
QByteArray ZKNDownloadManager::cachedSpineData(const QString& bookID) const {
  return cachedData(spineDirectoryPath_, bookID);
}

QByteArray ZKNDownloadManager::temporalyImageDataForBookID(const QString& bookID) {
  if (bookID.isEmpty()) return {};
  return cachedData(thumbnailDirectory(), bookID);
}

void ZKNDownloadManager::addThumbnailDownload(const QString& bookID, const QUrl& url) {
  addImageDownload(thumbnails_, thumbnailDirectoryPath_, bookID, url);
}
void ZKNDownloadManager::addSpineDownload(const QString& bookID, const QUrl& url) {
  addImageDownload(spines_, spineDirectoryPath_, bookID, url);
}
void ZKNDownloadManager::cancelThumbnailDownload(const QString& bookID) { cancelImageDownload(thumbnails_, bookID); }
void ZKNDownloadManager::cancelSpineDownload(const QString& bookID) { cancelImageDownload(spines_, bookID); }
void ZKNDownloadManager::updateThumbnailDownloaders() { updateImageDownloaders(thumbnails_); }
void ZKNDownloadManager::updateSpineDownloaders() { updateImageDownloaders(spines_); }
void ZKNDownloadManager::cleanThumbnailDirectory() { cleanDirectory(thumbnailDirectoryPath_); }
void ZKNDownloadManager::cleanSpineDirectory() { cleanDirectory(spineDirectoryPath_); }
void ZKNDownloadManager::thumbnailDownloadFinished(const QString& bookID, const QString& path) {
  imageDownloadFinished(thumbnails_, bookID, path);
}
void ZKNDownloadManager::spineDownloadFinished(const QString& bookID, const QString& path) {
  imageDownloadFinished(spines_, bookID, path);
}

void ZKNDownloadManager::addImageDownload(ImageQueue& queue, QString& directory, const QString& bookID,
                                          const QUrl& url) {
  // Always "<book ID>.jpg": the bytes tell the kind, and the readers look for that name.
  const QString path = imagePath(directory.isEmpty() ? imageDirectory(queue, directory) : directory, bookID);
  if (path.isEmpty()) return;
  auto& list = queue.downloaders;
  // Asked first: the file of a running download is only a part.
  if (std::any_of(list.begin(), list.end(), [&](const auto& d) { return d->bookID() == bookID; })) return;
  const QFileInfo info(path);
  // A file with content counts as the finished picture and is announced without a download. An
  // empty one is removed and fetched again.
  if (info.exists()) {
    if (info.isFile() && info.size() > 0) return imageDownloadFinished(queue, bookID, path);
    QFile::remove(path);
  }
  auto downloader = ZKNImageDownloader::create(url, path, bookID);
  if (!downloader) return;
  // The delegate is set and the entry listed before the queue is updated, since a download that
  // ends is recognised by its place in the list.
  downloader->setDelegate(forwarder_.get());
  list.push_back(downloader);
  updateImageDownloaders(queue);
}

void ZKNDownloadManager::cancelImageDownload(ImageQueue& queue, const QString& bookID) {
  auto& list = queue.downloaders;
  auto it = std::find_if(list.begin(), list.end(), [&](const auto& d) { return d->bookID() == bookID; });
  if (it == list.end()) return;
  // A copy of the pointer, because erasing the entry may drop the last other reference while
  // cancel and removeFile are still to come.
  const auto downloader = *it;
  list.erase(it);
  downloader->setDelegate(nullptr);
  downloader->cancel();
  // A part left behind would later pass for the whole picture.
  downloader->removeFile();
  updateImageDownloaders(queue);
}

void ZKNDownloadManager::updateImageDownloaders(ImageQueue& queue) {
  const auto& list = queue.downloaders;
  // One picture at a time in each queue. When none is running, the first unfinished entry starts,
  // so pictures load in the order they were added.
  if (std::any_of(list.begin(), list.end(), [](const auto& d) { return d->isDownloading(); })) return;
  auto it = std::find_if(list.begin(), list.end(), [](const auto& d) { return !d->isFinished(); });
  // Held here: a start that fails at once removes it from the list.
  if (it != list.end()) std::shared_ptr<ZKNImageDownloader>(*it)->start();
}

void ZKNDownloadManager::imageDownloadFinished(const ImageQueue& queue, const QString& bookID, const QString& path) {
  // The queue is recognised by its address, so callers have to pass the member itself and not a
  // copy.
  const bool spine = &queue == &spines_;
  const QString notification = queue.notification;
  const std::weak_ptr<int> alive = life_;
  // Captures copies, since it runs later. It comes after the picture has been stored in the book,
  // so a receiver that reads the book finds it there.
  auto announce = [this, alive, notification, bookID, path] {
    if (alive.expired()) return;
    post(notification, this, {{QStringLiteral("bookID"), bookID}, {QStringLiteral("path"), path}});
  };
  auto manager = library();
  if (!manager) return platform::RunLoop::mainQueueAsync(announce);
  manager->bookWithBookIDBackground(bookID, [spine, path, announce](const std::shared_ptr<ZKNBook>& book,
                                                                    const platform::Error&) {
    // A picture the book already has is kept; the file is read only to fill an empty one. Without
    // a book the picture is still announced.
    if (book && (spine ? book->spineImage() : book->thumbnailImage()).isEmpty()) {
      if (const QByteArray data = readBounded(path); !data.isEmpty()) {
        spine ? book->setSpineImage(data) : book->setThumbnailImage(data);
        if (auto m = library()) m->save();
      }
    }
    announce();
  });
}

bool ZKNDownloadManager::imageDownloaderEnded(ZKNDownloader* downloader, bool finished) {
  for (ImageQueue* queue : {&thumbnails_, &spines_}) {
    auto& list = queue->downloaders;
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& d) { return d.get() == downloader; });
    if (it == list.end()) continue;
    const auto image = *it;
    // Erased before the queue is updated, so the ended download cannot be chosen again. The copy
    // above keeps it alive until its path has been used.
    list.erase(it);
    if (finished) {
      imageDownloadFinished(*queue, image->bookID(), image->path());
    } else {
      // After a failure the file is removed, because addImageDownload would take a part with
      // content for the whole picture.
      QFile::remove(image->path());
      image->removeFile();
    }
    updateImageDownloaders(*queue);
    return true;
  }
  return false;
}

void ZKNDownloadManager::cleanDirectory(const QString& path) {
  if (path.isEmpty()) return;
  // Plain entries only: a directory planted there is left alone, not followed.
  const QFileInfoList entries =
      QDir(path).entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  // For a link the link itself is removed and not the file it points to.
  for (const QFileInfo& entry : entries)
    if (entry.isFile() || entry.isSymLink()) QFile::remove(entry.absoluteFilePath());
}

void ZKNDownloadManager::cancelAllImageDownloads() {
  for (ImageQueue* queue : {&thumbnails_, &spines_}) {
    // The list is taken out of the queue before anything is cancelled, so a call that comes back
    // meanwhile finds the queue empty.
    const auto list = std::move(queue->downloaders);
    queue->downloaders.clear();
    for (const auto& d : list) {
      d->setDelegate(nullptr);
      d->cancel();
      // A finished picture keeps its file and can serve a later request; only partial files are
      // removed.
      if (!d->isFinished()) d->removeFile();
    }
  }
}
