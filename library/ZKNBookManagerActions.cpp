// The book-action log: moves and deletions made while the trunk room could
// not be reached, kept in "BookActions.plist" until an integration hands
// them over.
#include <QDebug>

#include "library/ZKNBook.h"
#include "library/ZKNBookFolder.h"
#include "library/ZKNBookManager.h"
#include "library/ZKNBookUserFolder.h"
#include "library/ZKNLibraryEnvironment.h"
#include "library/neighbours/ZKNTrunkManager.h"
#include "library/neighbours/ZKNTrunkBookRecord.h"
#include "platform/core/FileManager.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/PropertyList.h"
#include "platform/core/Strings.h"

namespace {

const QString kActions = QStringLiteral("actions");
const QString kLastDate = QStringLiteral("lastDate");
const QString kFolderID = QStringLiteral("folderID");
const QString kAction = QStringLiteral("action");

// An entry as the log writes it: two strings.
bool isSoundEntry(const QVariant& entry) {
  // Both type checks must hold, so a number stored where a string belongs makes the entry unsound.
  // A missing key yields an invalid QVariant and fails the same way.
  if (entry.typeId() != QMetaType::QVariantMap) return false;
  const QVariantMap map = entry.toMap();
  return map.value(kFolderID).typeId() == QMetaType::QString && map.value(kAction).typeId() == QMetaType::QString;
}

}  // namespace

// A null result means there is no root directory. Callers test isNull() before touching the file
// system.
QString ZKNBookManager::bookActionFilePath() const {
  const QString root = rootDirectory();
  return root.isNull() ? root : platform::stringByAppendingPathComponent(root, QStringLiteral("BookActions.plist"));
}

// Nullopt means there is no place for a log; an empty map means there is a place but nothing
// readable in it. bookActionParameters() passes this difference on to its caller.
std::optional<QVariantMap> ZKNBookManager::readBookActions() const {
  const QString path = bookActionFilePath();
  if (path.isNull()) return std::nullopt;
  // After a failed write the copy in memory is newer than the file, so it must win. Reading the
  // file here would lose the actions added since the last successful write.
  if (unwrittenBookActions_) return unwrittenBookActions_;
  if (!platform::FileManager::defaultManager().fileExistsAtPath(path)) return QVariantMap();
  const QVariant log = platform::PropertyList::readFile(path);
  // A file that does not hold a map counts as an empty log, and the next successful write replaces
  // it.
  if (log.typeId() != QMetaType::QVariantMap) return QVariantMap();
  return log.toMap();
}

bool ZKNBookManager::writeBookActions(const QVariantMap& actions) {
  const QString path = bookActionFilePath();
  if (path.isNull()) return false;
  platform::Error error;
  if (!platform::PropertyList::writeFile(actions, path, platform::PropertyList::Format::Binary, &error)) {
    qWarning() << "library: the book-action log could not be written:" << error.localizedDescription();
    // Keeping the whole log lets later reads and additions build on it, so the next write that
    // succeeds also stores what failed here.
    unwrittenBookActions_ = actions;
    return false;
  }
  unwrittenBookActions_.reset();
  return true;
}

void ZKNBookManager::removeBookActionFile() {
  // The copy in memory has to go along with the file, otherwise readBookActions() would bring the
  // removed log back.
  unwrittenBookActions_.reset();
  const QString path = bookActionFilePath();
  if (!path.isNull() && platform::FileManager::defaultManager().fileExistsAtPath(path))
    platform::FileManager::defaultManager().removeItemAtPath(path);
}

// The three lists are parallel: index i of each describes one action. Entries are keyed by book
// ID, so a book has at most one pending action and the latest wins. Moving a book to folder 5 and
// then deleting it leaves only the "2" entry.
bool ZKNBookManager::addBookActions(const QStringList& bookIDs, const QStringList& folderIDs,
                                    const QStringList& actions) {
  // Checked before the log is read, so unequal lists change nothing and no index below can run
  // past the end.
  if (bookIDs.size() != folderIDs.size() || bookIDs.size() != actions.size()) {
    qWarning() << "library: book actions of unequal lists refused";
    return false;
  }
  QVariantMap log = readBookActions().value_or(QVariantMap());
  // A log without actions gives an empty map here, so the first action needs no special case.
  QVariantMap entries = log.value(kActions).toMap();
  for (qsizetype i = 0; i < bookIDs.size(); ++i)
    entries.insert(bookIDs[i], QVariantMap{{kFolderID, folderIDs[i]}, {kAction, actions[i]}});
  log.insert(kActions, entries);
  log.insert(kLastDate, bookActionDate());
  writeBookActions(log);
  // True says that the lists matched, not that the file was written. The result of
  // writeBookActions() is not passed on.
  return true;
}

// Records action "1" for each book with the same target folder, its identifier written in decimal:
// two books and identifier 12 give folders "12", "12" and actions "1", "1".
void ZKNBookManager::addBookMoveActions(const QStringList& bookIDs, qint32 identifier) {
  if (bookIDs.isEmpty()) return;
  QStringList folders, actions;
  for (qsizetype i = 0; i < bookIDs.size(); ++i) {
    folders.push_back(QString::number(identifier));
    actions.push_back(QStringLiteral("1"));
  }
  addBookActions(bookIDs, folders, actions);
}

// Records action "2" for each book. A deletion has no target folder, but a folder value is still
// pushed for each book because addBookActions() refuses lists of unequal length.
void ZKNBookManager::addBookDeleteActions(const QStringList& bookIDs) {
  if (bookIDs.isEmpty()) return;
  QStringList folders, actions;
  for (qsizetype i = 0; i < bookIDs.size(); ++i) {
    folders.push_back(QStringLiteral(""));
    actions.push_back(QStringLiteral("2"));
  }
  addBookActions(bookIDs, folders, actions);
}

void ZKNBookManager::removeUpdateBookActions() {
  QVariantMap log = readBookActions().value_or(QVariantMap());
  // The key itself is removed, not just emptied, because bookActionParameters() takes its presence
  // as the sign of pending actions. The date stays in the log and is renewed.
  log.remove(kActions);
  log.insert(kLastDate, bookActionDate());
  writeBookActions(log);
}

// Uses the library environment's clock and time zone. Fields are padded with zeros, so minute 7
// becomes "07" and the texts sort in order of time.
QString ZKNBookManager::bookActionDate() const {
  const auto& environment = ZKNLibraryEnvironment::current();
  const auto c = platform::dateComponents(environment.now(), environment.timeZone());
  return QString::asprintf("%04d/%02d/%02d %02d:%02d:%02d", c.year, c.month, c.day, c.hour, c.minute, c.second);
}

QString ZKNBookManager::bookActionLastDate() const {
  const auto log = readBookActions();
  if (!log || log->value(kLastDate).typeId() != QMetaType::QString) return QString();
  return log->value(kLastDate).toString();
}

// Turns the map of entries into three parallel lists, in book ID order because QVariantMap is
// sorted by key. Entries A (folder "5", action "1") and B (folder "8", action "1") become bookIDs
// A, B; folderIDs "5", "8"; actions "1", "1".
std::optional<QVariantMap> ZKNBookManager::bookActionParameters() const {
  const auto log = readBookActions();
  if (!log) return std::nullopt;
  QVariantMap out;
  // Without pending actions there is nothing to send, not even a date.
  if (!log->contains(kActions)) return out;
  {
    QVariantList ids, folders, actions;
    const QVariantMap entries = log->value(kActions).toMap();
    for (auto it = entries.constBegin(); it != entries.constEnd(); ++it) {
      // A damaged entry is left out rather than sent half-formed.
      if (!isSoundEntry(it.value())) continue;
      const QVariantMap entry = it.value().toMap();
      // The three pushes belong together: skipping one would shift every later index against the
      // other lists.
      ids.push_back(it.key());
      folders.push_back(entry.value(kFolderID));
      actions.push_back(entry.value(kAction));
    }
    out.insert(QStringLiteral("bookIDs"), ids);
    out.insert(QStringLiteral("folderIDs"), folders);
    out.insert(QStringLiteral("actions"), actions);
  }
  if (log->value(kLastDate).typeId() == QMetaType::QString) out.insert(kLastDate, log->value(kLastDate));
  return out;
}

std::shared_ptr<ZKNTrunkBookRecord> ZKNBookManager::trunkBookWithBook(const ZKNBook& book) {
  auto trunk = std::make_shared<ZKNTrunkBookRecord>();
  trunk->bookID_ = book.bookID();
  trunk->bookName_ = book.bookName();
  trunk->bookNameKana_ = book.bookNameKana();
  trunk->writerName_ = book.writerName();
  trunk->writerNameKana_ = book.writerNameKana();
  trunk->thumbnailURL_ = book.thumbnailURL();
  trunk->thumbnailImage_ = book.thumbnailImage();
  trunk->spineURL_ = book.spineURL();
  trunk->spineImage_ = book.spineImage();
  trunk->fileName_ = book.fileName();
  trunk->buyDate_ = book.buyDate();
  trunk->buyDateTime_ = book.buyDateTime();
  trunk->language_ = QStringLiteral("XX");
  // A book with no downloadable value counts as downloadable; only a value that converts to false
  // turns it off.
  trunk->downloadable_ = book.downloadable().isNull() || book.downloadable().toBool();
  trunk->hasBookmark_ = book.flagBookmark().toBool();
  trunk->readFinish_ = book.flagReadEnd().toBool();
  // A missing or non-numeric value becomes 0 here, as it does for volumeIndex_ and folderID_.
  trunk->titleID_ = book.titleID().toLongLong();
  trunk->volumeTitle_ = book.volumeTitle();
  trunk->volumeIndex_ = book.volumeIndex().toLongLong();
  if (auto folder = book.folder()) trunk->folderID_ = folder->trunkFolderID().toLongLong();
  trunk->selected_ = book.isSelected();
  return trunk;
}

// Sends the pending actions if there are any, otherwise a report of the books held. The log is
// cleared and local books are removed only in the reply, once it carries no error.
void ZKNBookManager::synchronizeIntegration(MessageCompletion completion) {
  // Wraps the completion so that every exit can call it, even when the caller passed none.
  auto done = [completion](const QString& message, const platform::Error& error) {
    if (completion) completion(message, error);
  };
  const QVariantMap parameters = bookActionParameters().value_or(QVariantMap());
  QStringList ids, folders, actions;
  for (const auto& v : parameters.value(QStringLiteral("bookIDs")).toList()) ids.push_back(v.toString());
  for (const auto& v : parameters.value(QStringLiteral("folderIDs")).toList()) folders.push_back(v.toString());
  for (const auto& v : parameters.value(QStringLiteral("actions")).toList()) actions.push_back(v.toString());
  // Also reached when the log holds only damaged entries, since bookActionParameters() then
  // returns empty lists.
  if (ids.isEmpty()) {
    const Books held = synchronizableBooks();
    if (held.empty()) {
      done(QString(), platform::Error());
      return;
    }
    for (const auto& book : held) {
      auto folder = book->folder();
      // A book can be reported only with a trunk folder ID, so books without one are passed over.
      // If that leaves none, the call ends without an error.
      if (!folder || folder->trunkFolderID().isNull()) continue;
      ids.push_back(book->bookID());
      folders.push_back(QString::number(folder->trunkFolderID().toLongLong()));
      actions.push_back(QStringLiteral("0"));
    }
    if (ids.isEmpty()) {
      done(QString(), platform::Error());
      return;
    }
  }
  // Looked up only once there is something to send, so an empty run succeeds even with no trunk
  // room connected.
  auto trunkroom = ZKNConnectedTrunkroom();
  if (!trunkroom) {
    done(QString(), platform::Error(ZKNTrunkErrorDomain, ZKNTrunkErrorNotReachable, {}));
    return;
  }
  // The callback holds a weak pointer, so a pending request does not keep the manager alive.
  std::weak_ptr<ZKNBookManager> weak = weak_from_this();
  trunkroom->synchronizeFromIntegration(
      ids, folders, actions, bookActionDate(),
      [weak, done](const QStringList& named, const QString& message, const platform::Error& error) {
        auto self = weak.lock();
        if (!self) return;
        // Leaving before the log is touched keeps the pending actions for another attempt.
        if (!error.isNull()) {
          done(message, error);
          return;
        }
        self->removeUpdateBookActions();
        // IDs in the reply that match no local book are skipped.
        Books books;
        for (const QString& id : named)
          if (auto book = self->bookWithBookID(id)) books.push_back(book);
        // Without the compact cache the named books are simply removed. Otherwise each one is
        // first replaced by a trunk record in the browsing list.
        if (!isCloudCacheCompact()) {
          self->removeBooks(books);
          done(message, error);
          return;
        }
        for (auto it = books.rbegin(); it != books.rend(); ++it) {
          const auto& book = *it;
          // The record is built while the book is still in its folder, because trunkBookWithBook()
          // reads the folder ID from there. The notification below carries this same record.
          auto trunk = trunkBookWithBook(*book);
          self->replaceBrowsingBookWithTrunkBook(trunk);
          if (isCloudBooksInvisible()) {
            if (self->browsingFolder_) self->browsingFolder_->removeBooks({book});
            else if (self->searchingFolder_) self->searchingFolder_->removeBooks({book});
          }
          self->removeBook(book);
          platform::NotificationCenter::defaultCenter().postNotificationName(
              ZKNBookManagerDidRemoveLocalBookInSyncronizeNotification, self.get(),
              {{ZKNTrunkBookKey, QVariant::fromValue(std::shared_ptr<ZKNTrunkBook>(trunk))}});
        }
        self->save();
        done(message, error);
      });
}
