#include "library/ZKNSeriesManager.h"

#include <QDebug>

#include "library/ZKNBook.h"
#include "library/ZKNBookManager.h"
#include "library/ZKNLibraryEnvironment.h"
#include "library/neighbours/ZKNTrunkManager.h"
#include "platform/core/Date.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Strings.h"
#include "platform/store/PersistentStore.h"
#include "platform/store/StoreModels.h"

using platform::FetchRequest;
using platform::Key;

namespace {

const QString kBookID = QStringLiteral("bookID");
const QString kDate = QStringLiteral("date");
const QString kInfo = QStringLiteral("info");

platform::Error parameterError() { return platform::Error(ZKNTrunkErrorDomain, ZKNTrunkErrorParameter, {}); }

// The library's books of the volumes and their trial editions, looked up
// one by one: a series has a few volumes, the library may have 100,000 books.
void markLocalVolumes(const ZKNSeriesBookList& volumes) {
  const auto manager = ZKNBookManager::sharedManager();
  if (!manager) return;
  ZKNSeriesBook::BooksDictionary books;
  for (const auto& volume : volumes)
    for (const QString& id : {volume->bookID(), volume->trialBookID()})
      if (!id.isEmpty() && !books.contains(id))
        if (auto book = manager->bookWithBookID(id)) books.insert(id, book);
  for (const auto& volume : volumes) volume->updateLocal(books);
}

// Completion with nothing but the error, on a later turn.
void failLater(const ZKNSeriesManager::BookInfoCompletion& completion, const platform::Error& error) {
  platform::RunLoop::mainQueueAsync([completion, error] {
    if (completion) completion(std::nullopt, nullptr, QVariant(), QString(), error);
  });
}

std::shared_ptr<ZKNSeriesManager>& sharedInstance() {
  static std::shared_ptr<ZKNSeriesManager> manager;
  return manager;
}

}  // namespace

ZKNSeriesManager::ZKNSeriesManager(Token) { openStore(); }

ZKNSeriesManager::~ZKNSeriesManager() = default;

std::shared_ptr<ZKNSeriesManager> ZKNSeriesManager::sharedManager() {
  auto& manager = sharedInstance();
  if (!manager) manager = std::make_shared<ZKNSeriesManager>(Token());
  return manager;
}

void ZKNSeriesManager::forgetSharedManager() { sharedInstance().reset(); }

QString ZKNSeriesManager::databasePath() const {
  const auto manager = ZKNBookManager::sharedManager();
  const QString root = manager ? manager->rootDirectory() : QString();
  if (root.isEmpty()) return QString();
  return platform::stringByAppendingPathComponent(root, QStringLiteral("Series.sqlite"));
}

void ZKNSeriesManager::openStore() {
  const QString path = databasePath();
  if (path.isNull()) return;
  platform::Error error;
  auto store = platform::PersistentStore::open(path, platform::seriesStoreModel(), &error);
  if (!store) {
    qWarning() << "series store not opened:" << error.localizedDescription();
    return;
  }
  objectContext_ = platform::ManagedObjectContext::create();
  objectContext_->setPersistentStore(std::move(store));
}

void ZKNSeriesManager::save() {
  // A lost cache entry only costs a new request.
  if (objectContext_) objectContext_->save();
}

QString ZKNSeriesManager::today() {
  const auto& environment = ZKNLibraryEnvironment::current();
  const platform::DateComponents c = platform::dateComponents(environment.now(), environment.timeZone());
  return QString::asprintf("%04d/%02d/%02d", c.year, c.month, c.day);
}

void ZKNSeriesManager::insertSeriesInfo(const QString& bookID, const ZKNSeriesBookList& books) {
  if (!objectContext_) return;
  removeSeriesInfo(bookID);
  auto info = objectContext_->insertNewObject(EntityName);
  if (!info) return;
  QStringList lines;
  lines.reserve(qsizetype(books.size()));
  for (const auto& book : books)
    if (book) lines.append(book->stringRepresentation());
  info->setValue(bookID, kBookID);
  info->setValue(today(), kDate);
  info->setValue(lines.join(u'\n'), kInfo);
  save();
}

void ZKNSeriesManager::removeSeriesInfo(const QString& bookID) {
  if (!objectContext_) return;
  FetchRequest request(EntityName);
  request.setPredicate(Key(kBookID) == QVariant(bookID));
  for (const auto& info : objectContext_->executeFetchRequest(request)) objectContext_->deleteObject(info);
  save();
}

void ZKNSeriesManager::removeAllSeriesInfo() {
  if (!objectContext_) return;
  for (const auto& info : objectContext_->executeFetchRequest(FetchRequest(EntityName)))
    objectContext_->deleteObject(info);
  save();
}

std::shared_ptr<platform::ManagedObject> ZKNSeriesManager::seriesInfoWithBookID(const QString& bookID) {
  if (!objectContext_) return nullptr;
  const QString day = today();
  FetchRequest old(EntityName);
  old.setPredicate(Key(kDate) != QVariant(day));
  for (const auto& info : objectContext_->executeFetchRequest(old)) objectContext_->deleteObject(info);
  FetchRequest request(EntityName);
  request.setPredicate(Key(kBookID) == QVariant(bookID) && Key(kDate) == QVariant(day));
  request.setFetchLimit(1);
  const auto found = objectContext_->executeFetchRequest(request);
  return found.empty() ? nullptr : found.front();
}

ZKNSeriesBookList ZKNSeriesManager::booksFromInfo(const QString& info, const ZKNSeriesBook::BooksDictionary* books) {
  ZKNSeriesBookList list;
  if (info.isEmpty()) return list;
  for (const QString& line : info.split(u'\n'))
    if (auto book = ZKNSeriesBook::initWithString(line, books)) list.push_back(std::move(book));
  return list;
}

void ZKNSeriesManager::getBookInfo(const QString& bookID, BookInfoCompletion completion) {
  if (const auto info = seriesInfoWithBookID(bookID)) {
    const ZKNSeriesBookList list = booksFromInfo(info->stringForKey(kInfo), nullptr);
    markLocalVolumes(list);
    if (completion) completion(list, nextBook(bookID, list), QVariant(), QString(), platform::Error());
    return;
  }
  const auto trunkManager = ZKNTrunkManager::sharedManager();
  if (trunkManager && trunkManager->connectedTrunkroom()) {
    getBookInfoContinued(bookID, std::move(completion));
    return;
  }
  if (!trunkManager || !trunkManager->hasLoginParameters()) {
    failLater(completion, parameterError());
    return;
  }
  auto self = shared_from_this();
  trunkManager->connect([self, trunkManager, bookID, completion](const QString& message, const platform::Error& error) {
    const auto trunkroom = trunkManager->connectedTrunkroom();
    if (!error.isNull() || !trunkroom) {
      if (completion)
        completion(std::nullopt, self->nextLocalBook(bookID), QVariant(), message,
                   error.isNull() ? parameterError() : error);
      return;
    }
    // Keeps the session open while the request runs.
    trunkroom->addTrunkroomObserver(self.get());
    self->requestBookInfo(bookID, true, completion);
  });
}

void ZKNSeriesManager::getBookInfoContinued(const QString& bookID, BookInfoCompletion completion) {
  requestBookInfo(bookID, false, std::move(completion));
}

void ZKNSeriesManager::requestBookInfo(const QString& bookID, bool joined, BookInfoCompletion completion) {
  const auto trunkroom = ZKNConnectedTrunkroom();
  if (ZKNBookIDIsPHB(bookID) || !trunkroom) {
    failLater(completion, parameterError());
    return;
  }
  auto self = shared_from_this();
  // The trunk room holds the completion until it answers: a strong hold on
  // the room from inside it would keep both alive when no answer comes.
  std::weak_ptr<ZKNTrunkroom> room = trunkroom;
  trunkroom->getEcBookInfoJson(
      bookID, [self, room, bookID, joined, completion](const QVariant& titleInfo, const QVariant&,
                                                       const QVariantList& titleBooks, const QString& message,
                                                       const platform::Error& error) {
        // Only a user that joined leaves: a stranger leaving an empty list would end a session others use.
        if (const auto trunkroom = room.lock(); trunkroom && joined) trunkroom->removeTrunkroomObserver(self.get());
        if (!error.isNull() || titleBooks.isEmpty()) {
          if (completion) completion(std::nullopt, nullptr, titleInfo, message, error);
          return;
        }
        const auto books = parseBookDictionaries(titleBooks, {});
        if (books) markLocalVolumes(*books);
        const auto next = books ? nextBook(bookID, *books) : nullptr;
        self->insertSeriesInfo(bookID, books.value_or(ZKNSeriesBookList()));
        if (completion) completion(books, next, titleInfo, message, platform::Error());
      });
}

void ZKNSeriesManager::cancelBookInfo() {
  if (const auto trunkManager = ZKNTrunkManager::sharedManager()) trunkManager->cancelConnectionsWithInterface(Interface);
}

std::optional<ZKNSeriesBookList> ZKNSeriesManager::parseBookDictionaries(const QVariantList& dictionaries,
                                                                       const ZKNSeriesBook::BooksDictionary& books) {
  ZKNSeriesBookList list;
  for (const QVariant& entry : dictionaries) {
    if (entry.typeId() != QMetaType::QVariantMap) continue;
    const QVariantMap dictionary = entry.toMap();
    const QVariant special = dictionary.value(QStringLiteral("titleBookBrowserSpecialFlag"));
    if (special.isValid() && special.toLongLong() != 0) continue;
    if (auto book = ZKNSeriesBook::initWithDictionary(dictionary, books)) list.push_back(std::move(book));
  }
  if (list.empty()) return std::nullopt;
  return list;
}

bool ZKNSeriesManager::isSeriesEnded(const ZKNSeriesBookList& books) {
  if (books.empty()) return false;
  for (const auto& book : books)
    if (book && book->isSale()) return false;
  return true;
}

bool ZKNSeriesManager::isSeriesInfoEnded(const QString& bookID) {
  const auto info = seriesInfoWithBookID(bookID);
  if (!info) return false;
  return isSeriesEnded(booksFromInfo(info->stringForKey(kInfo), nullptr));
}

std::shared_ptr<ZKNSeriesBook> ZKNSeriesManager::nextLocalBook(const QString& bookID) const {
  const auto manager = ZKNBookManager::sharedManager();
  if (!manager) return nullptr;
  const auto book = manager->bookWithBookID(bookID);
  if (!book) return nullptr;
  const auto next = manager->nextBookWithBook(*book);
  return next ? ZKNSeriesBook::initWithBook(*next) : nullptr;
}

std::shared_ptr<ZKNSeriesBook> ZKNSeriesManager::nextBook(const QString& bookID, const ZKNSeriesBookList& books) {
  for (size_t i = 0; i < books.size(); ++i) {
    if (!books[i] || books[i]->bookID() != bookID) continue;
    size_t next = i + 1;
    if (next < books.size() && books[next] && books[next]->bookID() == bookID) ++next;
    return next < books.size() ? books[next] : nullptr;
  }
  return nullptr;
}

void ZKNSeriesManager::getDownloadZkdlURL(const QString& sku, LinkCompletion completion) {
  const auto trunkManager = ZKNTrunkManager::sharedManager();
  if (!trunkManager || !trunkManager->hasLoginParameters()) {
    platform::RunLoop::mainQueueAsync([completion] {
      if (completion) completion(QString(), QString(), platform::Error());
    });
    return;
  }
  if (const auto trunkroom = trunkManager->connectedTrunkroom()) {
    trunkroom->downloadZkdl(sku, std::move(completion));
    return;
  }
  auto self = shared_from_this();
  trunkManager->connect(false, 1, false,
                        [self, trunkManager, sku, completion](const QString&, const platform::Error& error) {
                          const auto trunkroom = trunkManager->connectedTrunkroom();
                          if (!error.isNull() || !trunkroom) {
                            if (completion) completion(QString(), QString(), error.isNull() ? parameterError() : error);
                            return;
                          }
                          trunkroom->addTrunkroomObserver(self.get());
                          trunkroom->downloadZkdl(sku, [self, trunkroom, completion](const QString& link,
                                                                                    const QString& message,
                                                                                    const platform::Error& e) {
                            trunkroom->removeTrunkroomObserver(self.get());
                            if (completion) completion(link, message, e);
                          });
                        });
}
