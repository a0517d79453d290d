// Download links: decoding, their descriptors and their actions.
#include <QVariantMap>
#include <algorithm>

#include "downloads/ZKNDataDownloader.h"
#include "downloads/ZKNDownloadManager.h"
#include "downloads/ZKNZkdl.h"
#include "foundation/ZKNUtilityAdditions.h"
#include "library/ZKNBook.h"
#include "library/ZKNBookFolder.h"
#include "library/ZKNBookManager.h"
#include "library/neighbours/ZKNTrunkManager.h"
#include "platform/core/NotificationCenter.h"

namespace {

// Callers here pass the manager itself as the object, so an observer can tell which manager the
// notification comes from.
void post(const QString& name, const void* object, const QVariantMap& info = {}) {
  platform::NotificationCenter::defaultCenter().postNotificationName(name, object, info);
}

// The store hosts links may name: the setting, else the content host; none: any.
QStringList storeHosts() {
  QStringList hosts = ZKNZkdlSettings::shared().storeHosts;
  if (hosts.isEmpty()) {
    const QString content = ZKNBookManager::contentDeliveryHost();
    if (!content.isEmpty()) hosts << content;
  }
  return hosts;
}

// With no trunk manager this is an empty string, and handleAction treats an empty account as
// matching no email.
QString account() {
  auto trunk = ZKNTrunkManager::sharedManager();
  return trunk ? trunk->account() : QString();
}

// The lists of one link can differ in length. With three book IDs and two titles, index 2 reads as
// a null string instead of running past the end.
QString entry(const QStringList& list, qsizetype i) { return i < list.size() ? list.at(i) : QString(); }

// Empty input gives a null string, not an empty one; a caller that needs a non-null value has to
// convert it.
QString decodedShiftJIS(const QString& value) {
  if (value.isEmpty()) return {};
  return ZKNUtilityAdditions::stringByReplacingPercentEscapesUsingShiftJIS(value);
}

}  // namespace

// The fully encoded form keeps percent escapes as they are, so the link decoder works on the
// escaped text.
void ZKNDownloadManager::downloadZkdlURL(const QUrl& url) {
  if (url.isValid()) downloadZkdlLink(url.toString(QUrl::FullyEncoded));
}

// A link decodes either to an action, carried out at once, or to the address of a descriptor,
// which is downloaded first and read in zkdlDownloadFinished. Links of another scheme, undecodable
// ones and refused addresses end here without a message.
void ZKNDownloadManager::downloadZkdlLink(const QString& link) {
  if (!link.startsWith(QStringLiteral("zkdl://"))) return;
  const QUrl decoded = ZKNZkdl(link).decodeURL();
  if (!decoded.isValid()) return;
  if (decoded.scheme() == QStringLiteral("action")) return handleAction(decoded);
  const QUrl request = ZKNZkdlDescriptorRequestURL(decoded);
  if (!ZKNZkdlAddressAllowed(request, storeHosts())) return;
  auto downloader = std::make_shared<ZKNDataDownloader>(request);
  downloader->setDelegate(downloaderDelegate());
  // Listed before start(), because zkdlDownloaderEnded recognises a downloader by finding it in
  // this list; an end reported from inside start() would otherwise go unnoticed.
  zkdlDownloaders_.push_back(downloader);
  downloader->start();
}

// Returns false for a downloader that is not in the descriptor list, so the caller knows the end
// belongs to some other transfer. A failed descriptor download is dropped from the list with no
// further effect.
bool ZKNDownloadManager::zkdlDownloaderEnded(ZKNDownloader* downloader, bool finished) {
  const auto it = std::find_if(zkdlDownloaders_.begin(), zkdlDownloaders_.end(),
                               [&](const auto& d) { return d.get() == downloader; });
  if (it == zkdlDownloaders_.end()) return false;
  // This reference keeps the downloader alive after the erase: its data is still to be read, and
  // it may be the object whose callback is running.
  const auto keep = *it;
  zkdlDownloaders_.erase(it);
  if (finished) zkdlDownloadFinished(keep->receivedData());
  return true;
}

// Turns each record into a waiting book and starts the queue. A book the library already holds is
// handed to the delegate to open, and its fields stay untouched.
void ZKNDownloadManager::zkdlDownloadFinished(const QByteArray& data) {
  const ZKNZkdlDescriptor descriptor = ZKNReadZkdlDescriptor(data, storeHosts());
  auto manager = ZKNBookManager::sharedManager();
  if (!manager) return;
  bool first = true;
  for (const ZKNZkdlRecord& record : descriptor.records) {
    // The flag is used up by the first record even if that book is already held. With a held book
    // followed by a new one, the new one is not marked to open after its download.
    const bool isFirst = std::exchange(first, false);
    if (auto held = manager->bookWithBookID(record.bookID)) {
      if (delegate_) delegate_->downloadManagerOpenBook(*this, held);
      continue;
    }
    auto libraryFolder = manager->libraryFolder();
    auto book = manager->insertBook(record.bookID, libraryFolder ? libraryFolder->userFolder() : nullptr);
    if (!book) continue;
    book->setBookName(record.bookName);
    book->setBookURL(record.bookURL);
    if (!record.fileName.isEmpty()) book->setFileName(record.fileName);
    // The delegate is asked for the first record alone; the short circuit spares the question for
    // the rest. Without a delegate the answer counts as yes.
    const bool open = isFirst && (!delegate_ || delegate_->acceptPartialDownloadForDownloadManager(*this));
    book->setOpenAfterDownload(open);
    book->setState(qint64(ZKNBookStateWaiting));
    book->setDownloadType(QStringLiteral("zkdl"));
    post(ZKNDownloadManagerNumberOfDownloadBooksChangedNotification, this);
    post(ZKNDownloadManagerZkdlDownloadBookNotification, this);
    // The book is saved with its state and type set before the queue is started.
    manager->save();
    start(false);
  }
}

// Asks the connected room for the books' information, connecting first if there is no room yet.
// The answers' contents are ignored here; just an error is passed on, to the delegate.
void ZKNDownloadManager::handleDownloadAction(const ZKNZkdlAction& action) {
  QStringList bookIDs;
  // Invalid IDs are dropped one by one, so a mixed list still asks for the valid ones.
  for (const QString& id : ZKNZkdlActionList(action.value(QStringLiteral("bookid"))))
    if (ZKNBookIDIsValid(id)) bookIDs << id;
  if (bookIDs.isEmpty()) return;
  // The callbacks can run after this manager is gone. They hold a weak token and test it before
  // they touch any member through the captured pointer.
  const std::weak_ptr<int> alive = life_;
  auto report = [this, alive](const platform::Error& error) {
    if (!alive.expired() && error && delegate_) delegate_->downloadManagerShowError(*this, error);
  };
  if (auto room = ZKNConnectedTrunkroom()) {
    room->getBooksInfoJson(bookIDs, [report](const QStringList&, const QString&, const platform::Error& error) {
      report(error);
    });
    return;
  }
  auto trunk = ZKNTrunkManager::sharedManager();
  if (!trunk) return;
  trunk->connect(false, 1, false, [this, alive, bookIDs, report](const QString&, const platform::Error& error) {
    if (alive.expired()) return;
    auto room = error ? nullptr : ZKNConnectedTrunkroom();
    if (!room) return report(error);
    // The session stays ours until the answer.
    const bool joined = !room->containsTrunkroomObserver(this);
    if (joined) room->addTrunkroomObserver(this);
    room->getBooksInfoJson(bookIDs, [this, alive, joined, report](const QStringList&, const QString&,
                                                                  const platform::Error& answer) {
      if (alive.expired()) return;
      // The observer stays while a book is downloading or being started, even if it was added for
      // this request.
      if (joined && !bookDownloader_ && !startingBook_) removeObserver();
      report(answer);
    });
  });
}

// Chooses the work by the action's name; an unknown name does nothing. The trunk actions also need
// the email in the link to match the signed-in account, while reader_start does not.
void ZKNDownloadManager::handleAction(const QUrl& url) {
  const ZKNZkdlAction action = ZKNReadZkdlAction(url);
  if (action.name.isEmpty()) return;
  const QString user = account();
  const QString email = action.value(QStringLiteral("email"));
  // The test for an empty account matters: without it, an empty email in the link would equal the
  // empty account of a signed-out user.
  const bool emailMatches = action.has(QStringLiteral("email")) && !user.isEmpty() &&
                            email.compare(user, Qt::CaseInsensitive) == 0;
  if (action.name == QStringLiteral("trunk_download")) {
    if (emailMatches && action.has(QStringLiteral("bookid"))) handleTrunkDownloadAction(action);
  } else if (action.name == QStringLiteral("trunk_folder")) {
    if (emailMatches && action.has(QStringLiteral("folderid")))
      post(ZKNDownloadManagerActionOpenTrunkFolderNotification, this,
           {{ZKNDownloadManagerFolderIDKey, action.value(QStringLiteral("folderid")).toLongLong()}});
  } else if (action.name == QStringLiteral("trunk_sync")) {
    // The comparison is exact here, so an email that differs from the account in case alone does
    // not start a sync.
    if (action.has(QStringLiteral("email")) && !user.isEmpty() && email == user)
      post(ZKNDownloadManagerActionTrunkSyncNotification, this);
  } else if (action.name == QStringLiteral("reader_start")) {
    std::shared_ptr<ZKNBook> book;
    const QString bookID = action.value(QStringLiteral("bookID"));
    auto manager = ZKNBookManager::sharedManager();
    // The value NON stands for no book. The notification below is still posted then, as it is for
    // an invalid or unknown ID, but without the book key.
    if (manager && action.has(QStringLiteral("bookID")) && bookID != QStringLiteral("NON") &&
        ZKNBookIDIsValid(bookID)) {
      book = manager->bookWithBookID(bookID);
      // The page is set before the notification, so an observer receives a book already at the
      // page of the link.
      if (book && action.has(QStringLiteral("page"))) book->setPage(action.value(QStringLiteral("page")));
    }
    QVariantMap info;
    if (book) info.insert(ZKNDownloadManagerBookKey, QVariant::fromValue(book));
    post(ZKNDownloadManagerActionReadBookNotification, this, info);
  }
}

// Adds the books of a link whose fields are parallel lists: position i in each list describes the
// book at position i in the ID list.
void ZKNDownloadManager::handleTrunkDownloadAction(const ZKNZkdlAction& action) {
  auto manager = ZKNBookManager::sharedManager();
  if (!manager) return;
  const QStringList ids = ZKNZkdlActionList(action.value(QStringLiteral("bookid")));
  const QStringList titles = ZKNZkdlActionList(action.value(QStringLiteral("title")));
  const QStringList kanas = ZKNZkdlActionList(action.value(QStringLiteral("title_kana")));
  const QStringList writers = ZKNZkdlActionList(action.value(QStringLiteral("kana1")));
  const QStringList titleIDs = ZKNZkdlActionList(action.value(QStringLiteral("titleid")));
  const QStringList volumes = ZKNZkdlActionList(action.value(QStringLiteral("volume")));
  const bool open = action.value(QStringLiteral("open")) == QStringLiteral("yes");
  const QString buyDate = action.value(QStringLiteral("bb_date"));
  std::shared_ptr<ZKNBook> last;
  // A skipped book still uses up its position. If the second of three IDs is already in the
  // library, the third book takes the third title, not the second.
  for (qsizetype i = 0; i < ids.size(); ++i) {
    const QString& bookID = ids.at(i);
    // A store ID becomes a directory name: anything else is skipped.
    if (!ZKNBookIDIsValid(bookID) || manager->containsBookWithBookID(bookID)) continue;
    auto book = manager->insertBook(bookID);
    if (!book) continue;
    const QString name = decodedShiftJIS(entry(titles, i));
    // A missing title decodes to a null string; the book gets an empty, non-null name instead.
    book->setBookName(name.isNull() ? QStringLiteral("") : name);
    // This means the first ID of the link, not the first book added: if that ID is skipped, no
    // book of the link is marked to open.
    book->setOpenAfterDownload(i == 0 && open &&
                               (!delegate_ || delegate_->acceptPartialDownloadForDownloadManager(*this)));
    book->setState(qint64(ZKNBookStateWaiting));
    book->setDownloadType(QStringLiteral("trunk"));
    book->setBookNameKana(decodedShiftJIS(entry(kanas, i)));
    book->setWriterNameKana(decodedShiftJIS(entry(writers, i)));
    // A list that is too short leaves the book's own value in place, whereas an entry that is not
    // a number sets 0.
    if (i < titleIDs.size()) book->setTitleID(titleIDs.at(i).toLongLong());
    if (i < volumes.size()) book->setVolumeIndex(volumes.at(i).toLongLong());
    // The date text and the time are derived from the same string, so the two agree whether the
    // date came from the link or is today's.
    const QString date = buyDate.isEmpty() ? ZKNUtilityAdditions::today() : buyDate;
    book->setBuyDate(date);
    book->setBuyDateTime(ZKNUtilityAdditions::absoluteTime(date));
    auto libraryFolder = manager->libraryFolder();
    manager->addBook(book, libraryFolder ? libraryFolder->userFolder() : nullptr);
    post(ZKNDownloadManagerNumberOfDownloadBooksChangedNotification, this);
    last = book;
  }
  manager->save();
  // Posted even when no book was added, then without the book key. Otherwise it carries the last
  // book added: for three new IDs, the third.
  QVariantMap info;
  if (last) info.insert(ZKNDownloadManagerBookKey, QVariant::fromValue(last));
  post(ZKNDownloadManagerActionDownloadBookNotification, this, info);
  start(false);
}
