/*
 * Exchanges the reading state of books with the trunk room and keeps in a local store what could
 * not be sent. Requests run inside withSession, which reuses an open connection or opens one and
 * marks it as used; whoever receives the session must leave it after the last request, on success
 * and on error. updateBookCondition stores its nodes when sending fails, and
 * updateStoredBookConditions later sends those records and deletes them once accepted. Methods
 * that walk a list continue with the next index from the reply, so each walk has one request
 * running at a time.
 */
#include "cloud/sync/ZKNSyncManagerImpl.h"

#include <QDebug>

#include "cloud/ZKNTrunkErrors.h"
#include "foundation/ZKNUtilityAdditions.h"
#include "library/ZKNBook.h"
#include "library/ZKNBookManager.h"
#include "library/ZKNBookUserFolder.h"
#include "platform/core/Strings.h"
#include "platform/core/UserDefaults.h"
#include "platform/store/PersistentStore.h"
#include "platform/store/StoreModels.h"

using platform::Error;
using platform::FetchRequest;
using platform::Key;
using platform::ManagedObject;

namespace {

const QString kBookID = QStringLiteral("bookID");
const QString kModdate = QStringLiteral("moddate");
constexpr quint64 kStoredNodes = 5;

QString nodeKey(quint64 number) { return QStringLiteral("node%1").arg(number); }

platform::UserDefaults& defaults() { return platform::UserDefaults::standardUserDefaults(); }

// Trial editions carry a "9" as the 18th character of their ID.
bool isTrialID(const QString& bookID) { return bookID.size() >= 18 && bookID.at(17) == u'9'; }

// Books in a preinstalled folder take no part in reading state: updateBookCondition and
// getBookCondition answer for them without a request.
bool inSpecialFolder(const ZKNBook& book) {
  const auto folder = book.folder();
  return folder && folder->typeValue() == ZKNUserFolderTypePreinstall;
}

bool hasLoginParameters() {
  const auto manager = ZKNTrunkManager::sharedManager();
  return manager && manager->hasLoginParameters();
}

// What a send compares against: a node's number and text.
using NodeTexts = std::vector<std::pair<quint64, QString>>;
// Copies the texts instead of keeping the node pointers, so a node edited in place after the send
// still shows up as a difference.
NodeTexts textsOf(const ZKNSyncManager::ConditionNodeList& nodes) {
  NodeTexts out;
  for (const auto& node : nodes)
    if (node) out.emplace_back(node->number(), node->nodeDocument());
  return out;
}

// True also when the library now holds another object under the same ID: the pointers are
// compared, so a book removed and added again counts as gone. Replies use this to avoid writing to
// a book that is no longer in use.
bool hasLeftLibrary(const ZKNBook& book) {
  const auto& object = book.managedObject();
  if (!object || object->isDeleted() || !object->managedObjectContext()) return true;
  const auto library = ZKNBookManager::sharedManager();
  return !library || library->bookWithBookID(book.bookID()).get() != &book;
}

}  // namespace

// Its own address serves as the value, which makes it unique in the process without any
// allocation.
const void* const ZKNSyncManagerImpl::AccountObserverKey = &ZKNSyncManagerImpl::AccountObserverKey;

ZKNSyncManagerImpl::ZKNSyncManagerImpl(Token) {}

ZKNSyncManagerImpl::~ZKNSyncManagerImpl() = default;

// The other methods call shared_from_this, which needs an object owned by a shared_ptr, so
// instances are made here.
std::shared_ptr<ZKNSyncManagerImpl> ZKNSyncManagerImpl::create() {
  auto manager = std::make_shared<ZKNSyncManagerImpl>(Token());
  manager->openStore();
  return manager;
}

QString ZKNSyncManagerImpl::databasePath() const {
  const auto library = ZKNBookManager::sharedManager();
  const QString root = library ? library->rootDirectory() : QString();
  if (root.isEmpty()) return QString();
  return platform::stringByAppendingPathComponent(root, QStringLiteral("Sync.sqlite"));
}

// Without a library root or a readable store the context stays null. The store methods check for
// that and do nothing, so synchronising still works but failed sends are not kept.
void ZKNSyncManagerImpl::openStore() {
  const QString path = databasePath();
  if (path.isNull()) return;
  Error error;
  auto store = platform::PersistentStore::open(path, platform::syncStoreModel(), &error);
  if (!store) {
    qWarning() << "sync store not opened:" << error.localizedDescription();
    return;
  }
  objectContext_ = platform::ManagedObjectContext::create();
  objectContext_->setPersistentStore(std::move(store));
}

void ZKNSyncManagerImpl::save() {
  Error error;
  if (objectContext_ && !objectContext_->save(&error)) qWarning() << "sync store not saved:" << error.localizedDescription();
}

// A null ID asks for all records of the entity. With an ID, extra records are deleted from the
// back: of three found, the first stays. Those deletions are only in the context until a caller
// saves.
std::vector<std::shared_ptr<ManagedObject>> ZKNSyncManagerImpl::fetch(const QString& entity, const QString& bookID) {
  if (!objectContext_) return {};
  FetchRequest request(entity);
  if (!bookID.isNull()) request.setPredicate(Key(kBookID) == QVariant(bookID));
  Error error;
  auto found = objectContext_->executeFetchRequest(request, &error);
  if (error) return {};
  // One record a book: the first found stays.
  if (!bookID.isNull())
    while (found.size() > 1) {
      objectContext_->deleteObject(found.back());
      found.pop_back();
    }
  return found;
}

// ---- Sessions ----

void ZKNSyncManagerImpl::Session::leave() const {
  // A session that reused an open connection has no user, so leaving it changes nothing and the
  // connection stays with whoever opened it.
  if (trunkroom && user) trunkroom->removeTrunkroomObserver(user.get());
}

// When a trunk room is already connected, ready runs before this method returns; otherwise it runs
// after the connection attempt. Callers must have captured all they need before the call. On an
// error the session is empty and there is nothing to leave.
void ZKNSyncManagerImpl::withSession(bool background, qint64 priority, bool async, SessionReady ready) {
  const auto manager = ZKNTrunkManager::sharedManager();
  if (!manager) {
    later(ready, Session(), QString(), ZKNTrunkParameterError());
    return;
  }
  if (auto trunkroom = manager->connectedTrunkroom()) {
    ready(Session{std::move(trunkroom), nullptr}, QString(), Error());
    return;
  }
  manager->connect(background, priority, async, [manager, ready](const QString& message, const Error& error) {
    const auto trunkroom = manager->connectedTrunkroom();
    if (error || !trunkroom) {
      ready(Session(), message, error ? error : ZKNTrunkParameterError());
      return;
    }
    // Only the address matters, as the observer's identity. Each copy of the session shares it, so
    // the address stays valid and cannot be reused while a callback still holds the session.
    auto user = std::make_shared<const int>(0);
    trunkroom->addTrunkroomObserver(user.get());
    ready(Session{trunkroom, std::move(user)}, message, Error());
  });
}

// ---- Reading state ----

void ZKNSyncManagerImpl::updateBookCondition(const std::shared_ptr<ZKNBook>& book, bool async,
                                             UpdateConditionCompletion completion) {
  if (!book || inSpecialFolder(*book) || isTrialID(book->bookID()) || !isConditionSync() || !hasLoginParameters()) {
    later(completion, QString(), QString(), Error());
    return;
  }
  const ConditionNodeList nodes = book->modifiedConditionNodes();
  if (nodes.empty()) {
    later(completion, QString(), QString(), Error());
    return;
  }
  const QString bookID = book->bookID();
  // Taken before the request, as the state the reply will answer for.
  const NodeTexts sent = textsOf(nodes);
  auto self = shared_from_this();
  // Used both when no session could be had and when the request failed. The date is the time of
  // the failure, since it is read when this runs.
  auto keep = [self, bookID, nodes] { self->storeBookCondition(bookID, nodes, ZKNUtilityAdditions::todayTime()); };
  withSession(false, 1, async, [=](const Session& session, const QString& message, const Error& error) {
    if (error) {
      keep();
      if (completion) completion(QString(), message, error);
      return;
    }
    session.trunkroom->updateBookCondition(
        bookID, nodes, ZKNUtilityAdditions::todayTime(), async,
        [=](const QString& value, const QString& m, const Error& e) {
          session.leave();
          if (e) {
            keep();
            if (completion) completion(QString(), m, e);
            return;
          }
          // A reply to older nodes must not clear the flags of newer ones.
          const bool stale = hasLeftLibrary(*book) || textsOf(book->modifiedConditionNodes()) != sent;
          // Still reported without an error, because the request itself succeeded. If node 1 was
          // sent as "a" and reads "b" by now, the caller gets a null value instead of the
          // server's.
          if (completion) completion(stale ? QString() : value, m, Error());
        });
  });
}

// Only fetches: the date and nodes go to the caller and the book is left unchanged, unlike in
// updateBooksCondition, which writes them to the book.
void ZKNSyncManagerImpl::getBookCondition(const std::shared_ptr<ZKNBook>& book, bool async,
                                          GetConditionCompletion completion) {
  if (!book || inSpecialFolder(*book) || isTrialID(book->bookID()) || !isConditionSync() || !hasLoginParameters()) {
    later(completion, QString(), ConditionNodeList(), QString(), Error());
    return;
  }
  const QString bookID = book->bookID();
  const QString date = book->conditionUpdatedDate();
  withSession(false, 1, async, [=](const Session& session, const QString& message, const Error& error) {
    if (error) {
      if (completion) completion(QString(), {}, message, error);
      return;
    }
    session.trunkroom->getBookCondition(
        bookID, date.isNull() ? QString(u""_qs) : date, async,
        [=](const QString& moddate, const ConditionNodeList& nodes, const QString& m, const Error& e) {
          session.leave();
          if (completion) completion(moddate, nodes, m, e);
        });
  });
}

void ZKNSyncManagerImpl::updateAllBooksCondition(ReplyCompletion completion) {
  const auto library = ZKNBookManager::sharedManager();
  const Books books = library ? library->synchronizableBooks() : Books();
  if (books.empty() || !hasLoginParameters() || !isConditionSync()) {
    later(completion, QString(), Error());
    return;
  }
  auto self = shared_from_this();
  withSession(false, 1, true, [self, books, completion](const Session& session, const QString& message,
                                                        const Error& error) {
    if (error) {
      if (completion) completion(message, error);
      return;
    }
    // The session now belongs to the walk, which leaves it at the end or on the first error.
    self->updateBooksCondition(session, books, 0, completion);
  });
}

void ZKNSyncManagerImpl::updateBooksCondition(const Session& session, const Books& books, size_t index,
                                              ReplyCompletion completion) {
  if (index >= books.size()) {
    session.leave();
    later(completion, QString(), Error());
    return;
  }
  const auto book = books[index];
  // Books can leave the library while earlier requests run, so each one is checked when its turn
  // comes and again when its reply arrives.
  if (!book || hasLeftLibrary(*book)) {
    updateBooksCondition(session, books, index + 1, std::move(completion));
    return;
  }
  const QString date = book->conditionUpdatedDate();
  auto self = shared_from_this();
  // Sent one after another, each after the previous reply; the main loop keeps running.
  session.trunkroom->getBookCondition(
      book->bookID(), date.isNull() ? QString(u""_qs) : date, true,
      [=](const QString& moddate, const ConditionNodeList& nodes, const QString& message, const Error& error) {
        if (error) {
          session.leave();
          if (completion) completion(message, error);
          return;
        }
        // A reply lacking either the date or the nodes leaves the book as it is, so nodes and date
        // change only together.
        if (!moddate.isEmpty() && !nodes.empty() && !hasLeftLibrary(*book)) {
          book->overwriteCoditionNodes(nodes);
          book->setConditionUpdatedDate(moddate);
        }
        self->updateBooksCondition(session, books, index + 1, completion);
      });
}

// Updates the book's one record or inserts it. Nodes numbered outside 1 to 5 are ignored, and
// numbers absent from the list keep their stored text: if node 1 was kept earlier and node 3 fails
// now, the record holds both.
void ZKNSyncManagerImpl::storeBookCondition(const QString& bookID, const ConditionNodeList& nodes,
                                            const QString& moddate) {
  if (!objectContext_ || moddate.isNull() || bookID.isNull()) return;
  const auto found = fetch(ConditionEntity, bookID);
  auto record = found.empty() ? objectContext_->insertNewObject(ConditionEntity) : found.front();
  if (!record) return;
  record->setValue(bookID, kBookID);
  record->setValue(moddate, kModdate);
  for (const auto& node : nodes)
    if (node && node->number() >= 1 && node->number() <= kStoredNodes)
      record->setValue(node->nodeDocument(), nodeKey(node->number()));
  save();
}

void ZKNSyncManagerImpl::updateStoredBookConditions(bool async, ReplyCompletion completion) {
  (void)async;  // the records go one after another, never blocking
  // Looked up first so that an empty store does not open a connection.
  if (!objectContext_ || objectContext_->countForFetchRequest(FetchRequest(ConditionEntity)) <= 0) {
    later(completion, QString(), Error());
    return;
  }
  auto self = shared_from_this();
  withSession(false, 1, true, [self, completion](const Session& session, const QString& message,
                                                 const Error& error) {
    if (error) {
      later(completion, message, error);
      return;
    }
    // Fetched once the session is ready, so records stored while connecting are included.
    self->sendStoredConditions(session, self->fetch(ConditionEntity, QString()), 0, completion);
  });
}

void ZKNSyncManagerImpl::sendStoredConditions(const Session& session,
                                              const std::vector<std::shared_ptr<ManagedObject>>& records,
                                              size_t index, ReplyCompletion completion) {
  if (index >= records.size()) {
    session.leave();
    later(completion, QString(), Error());
    return;
  }
  const auto record = records[index];
  // A record may be deleted while an earlier request runs, for instance by fetch removing
  // duplicates.
  if (record->isDeleted()) {
    sendStoredConditions(session, records, index + 1, std::move(completion));
    return;
  }
  ConditionNodeList nodes;
  // Holds the date followed by the five node texts. The date is part of it so that the same text
  // kept again at a later time counts as a change.
  QStringList snapshot{record->stringForKey(kModdate)};
  for (quint64 n = 1; n <= kStoredNodes; ++n) {
    const QString text = record->stringForKey(nodeKey(n));
    // Empty texts are added too, although they are not sent, so that each position matches the
    // list built after the reply.
    snapshot.append(text);
    if (!text.isEmpty()) nodes.push_back(ZKNConditionNode::createWithNumber(n, text));
  }
  auto self = shared_from_this();
  session.trunkroom->updateBookCondition(
      record->stringForKey(kBookID), nodes, record->stringForKey(kModdate), true,
      [=](const QString&, const QString& message, const Error& error) {
        if (error) {
          session.leave();
          if (completion) completion(message, error);
          return;
        }
        QStringList now{record->stringForKey(kModdate)};
        for (quint64 n = 1; n <= kStoredNodes; ++n) now.append(record->stringForKey(nodeKey(n)));
        // Nodes kept while the request ran are sent next time.
        if (!record->isDeleted() && now == snapshot) {
          self->objectContext_->deleteObject(record);
          self->save();
        }
        // Goes on even when the record was kept, so a record that keeps changing cannot hold up
        // the others.
        self->sendStoredConditions(session, records, index + 1, completion);
      });
}

// Returns true when the stored date is not older than the given one. With noon stored, eleven
// o'clock gives true and changes nothing, while one o'clock replaces it and gives false. A first
// date for a book also gives false.
bool ZKNSyncManagerImpl::storeConditionModdate(const QString& bookID, const QString& moddate) {
  if (moddate.isNull() || !objectContext_) return false;
  const auto found = fetch(ModdateEntity, bookID);
  bool handled = false;
  if (!found.empty()) {
    const auto& record = found.front();
    if (ZKNUtilityAdditions::dateTimeCompare(record->stringForKey(kModdate), QVariant(moddate)) < 0)
      record->setValue(moddate, kModdate);
    else
      handled = true;
  } else if (auto record = objectContext_->insertNewObject(ModdateEntity)) {
    record->setValue(bookID, kBookID);
    record->setValue(moddate, kModdate);
  }
  // Needed even when the date is unchanged, since fetch may have deleted duplicate records.
  save();
  return handled;
}

void ZKNSyncManagerImpl::removeConditionModdate(const QString& bookID) {
  if (!objectContext_) return;
  for (const auto& record : fetch(ModdateEntity, bookID)) objectContext_->deleteObject(record);
  save();
}

// Takes two requests in one session: the first names the current book, the second gets its nodes
// when the library has the book, or its trunk folder when it does not. The session is left only
// after the second, or at once when no book was named.
void ZKNSyncManagerImpl::getCurrentBook(CurrentBookCompletion completion) {
  if (!isConditionSync() || !hasLoginParameters()) {
    later(completion, CurrentBook(), Error());
    return;
  }
  withSession(false, 1, false, [completion](const Session& session, const QString&, const Error& error) {
    if (error) {
      if (completion) completion(CurrentBook(), error);
      return;
    }
    session.trunkroom->getCurrentBook([session, completion](const QString& bookID, const QString& name,
                                                            const QString& date, const QString&, const Error& e) {
      CurrentBook current{bookID, name, date, {}, 0};
      if (bookID.isNull()) {
        session.leave();
        if (completion) completion(current, e);
        return;
      }
      const auto library = ZKNBookManager::sharedManager();
      if (const auto book = library ? library->bookWithBookID(bookID) : nullptr) {
        const QString local = book->conditionUpdatedDate();
        session.trunkroom->getBookCondition(
            bookID, local.isNull() ? QString(u""_qs) : local, false,
            [=](const QString& moddate, const ConditionNodeList& nodes, const QString&, const Error& e2) mutable {
              session.leave();
              current.moddate = moddate;
              current.nodes = nodes;
              // On an error the ID, name and date from the first request are still filled in, so
              // the caller must look at the error before using the nodes.
              if (completion) completion(current, e2);
            });
        return;
      }
      session.trunkroom->getStorageFolder({bookID}, [=](const QStringList& folders, const QString&,
                                                        const Error& e2) mutable {
        session.leave();
        // Zero stands for no folder: an empty reply gives it, and so does text that is not a
        // number.
        current.trunkFolderID = folders.isEmpty() ? 0 : folders.first().toLongLong();
        if (completion) completion(current, e2);
      });
    });
  });
}

bool ZKNSyncManagerImpl::isConditionSync() {
  // The first call writes the default, so reading this setting can change the stored preferences.
  // Afterwards the stored value decides.
  if (!defaults().objectForKey(ConditionSyncKey).isValid()) {
    defaults().setBool(true, ConditionSyncKey);
    return true;
  }
  return defaults().boolForKey(ConditionSyncKey);
}

void ZKNSyncManagerImpl::setConditionSync(bool on) { defaults().setBool(on, ConditionSyncKey); }
// The key holds the opposite of the setting: setConditionDialog(false) stores true under the
// invisible key. Getter and setter must both keep the negation; the automatic setting below works
// the same way with its manual key.
bool ZKNSyncManagerImpl::isConditionDialog() const { return !defaults().boolForKey(ConditionDialogInvisibleKey); }
void ZKNSyncManagerImpl::setConditionDialog(bool on) { defaults().setBool(!on, ConditionDialogInvisibleKey); }
bool ZKNSyncManagerImpl::isConditionDialogAuto() const { return !defaults().boolForKey(ConditionDialogManualKey); }
void ZKNSyncManagerImpl::setConditionDialogAuto(bool on) { defaults().setBool(!on, ConditionDialogManualKey); }
