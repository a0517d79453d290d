// Library folders: the sidebar's sections, counts, look-ups, visibility,
// set-up and the folder operations, through the trunk room or locally.
#include <QDebug>
#include <algorithm>

#include "foundation/ZKNUtilityAdditions.h"
#include "library/ZKNBook.h"
#include "library/ZKNBookFolder.h"
#include "library/ZKNBookManager.h"
#include "library/ZKNBookUserFolder.h"
#include "library/ZKNLibraryEnvironment.h"
#include "library/neighbours/ZKNTrunkBook.h"
#include "library/neighbours/ZKNTrunkManager.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/core/UserDefaults.h"

using platform::IndexPath;
using platform::UserDefaults;

namespace {

struct FilterFolderKeys {
  const char* nameKey;
  const char* visibilityKey;
  bool needsLogin;
};

// By filter type 0..8.
constexpr FilterFolderKeys kFilterFolders[] = {
    {"folder name all", "zkn all folder invisible", false},
    {"folder name recent download", "zkn recent download folder invisible", true},
    {"folder name recent", "zkn recent folder invisible", false},
    {"folder name unread", "zkn unread folder invisible", false},
    {"folder name readend", "zkn read end folder invisible", false},
    {"folder name trial", "zkn trial folder invisible", false},
    {"folder name download", "zkn download folder invisible", true},
    {"folder name recent buy", "zkn recent buy folder invisible", false},
    {"folder name local", "zkn local folder invisible", false},
};
constexpr qint64 kFilterFolderCount = qint64(sizeof(kFilterFolders) / sizeof(kFilterFolders[0]));

const QString kPublishInvisibleKey = QStringLiteral("zkn publish invisible");
const QString kUserFoldersOrderKey = QStringLiteral("zkn user folders order");
const QString kCloudCacheCompactKey = QStringLiteral("zkn cloud cache compact");
const QString kStringTable = QStringLiteral("BookManager");

QString folderName(const char* key) {
  return ZKNLibraryEnvironment::current().localizedString(QString::fromLatin1(key), kStringTable);
}

qint64 recordType(const ZKNBookFolder& folder) {
  return folder.userFolder() ? folder.userFolder()->typeValue() : -1;
}

bool hasTrunkFolderID(const ZKNBookFolder& folder, qint64 number) {
  if (!folder.userFolder()) return false;
  const QVariant v = folder.userFolder()->trunkFolderID();
  return !v.isNull() && v.toLongLong() == number;
}

qint32 trunkNumber(const ZKNBookFolder& folder) {
  return folder.userFolder() ? qint32(folder.userFolder()->trunkFolderID().toLongLong()) : 0;
}

void later(std::function<void()> work) { platform::RunLoop::mainQueueAsync(std::move(work)); }

}  // namespace

// ---- sections and rows ----

quint64 ZKNBookManager::numberOfFoldersInSection(qint64 section, bool forEditing) const {
  switch (section) {
    case 0: return allBooksFolder_ && allBooksFolderListed_ ? 1 : 0;
    case 1: return filterFolders_.size();
    case 2: return publishFolder_ && (forEditing || isPublishFolderVisible()) ? 1 : 0;
    case 3: return userFolders_.size();
    default: return 0;
  }
}

std::shared_ptr<ZKNBookFolder> ZKNBookManager::folderAtIndexPath(const IndexPath& indexPath) const {
  const qint64 section = ZKNIndexPathAdditions::section(indexPath);
  const qint64 row = ZKNIndexPathAdditions::row(indexPath);
  if (row < 0) return nullptr;
  switch (section) {
    case 0: return row == 0 && allBooksFolderListed_ ? allBooksFolder_ : nullptr;
    case 1: return quint64(row) < filterFolders_.size() ? filterFolders_[size_t(row)] : nullptr;
    case 2: return row == 0 ? publishFolder_ : nullptr;
    case 3: return quint64(row) < userFolders_.size() ? userFolders_[size_t(row)] : nullptr;
    default: return nullptr;
  }
}

std::optional<IndexPath> ZKNBookManager::indexPathWithFolder(const std::shared_ptr<ZKNBookFolder>& folder) const {
  if (!folder) return std::nullopt;
  if (allBooksFolder_ && allBooksFolderListed_ && folder->isEqual(*allBooksFolder_))
    return ZKNIndexPathAdditions::indexPathForRow(0, 0);
  if (publishFolder_ && folder->isEqual(*publishFolder_)) return ZKNIndexPathAdditions::indexPathForRow(0, 2);
  for (size_t i = 0; i < filterFolders_.size(); ++i)
    if (folder->isEqual(*filterFolders_[i])) return ZKNIndexPathAdditions::indexPathForRow(qint64(i), 1);
  for (size_t i = 0; i < userFolders_.size(); ++i)
    if (folder->isEqual(*userFolders_[i])) return ZKNIndexPathAdditions::indexPathForRow(qint64(i), 3);
  return std::nullopt;
}

// ---- counting ----

quint64 ZKNBookManager::numberOfBooksInFolder(const ZKNBookFolder& folder, bool local) {
  return numberOfBooksInFolder(folder, local, objectContext_);
}

quint64 ZKNBookManager::numberOfBooksInFolder(const ZKNBookFolder& folder, bool local,
                                              const std::shared_ptr<platform::ManagedObjectContext>& context) {
  const auto& record = folder.userFolder();
  return numberOfBooksHasUserFolder(record != nullptr, record ? record->folderID() : QString(),
                                    folder.filterFolderType(), recordType(folder), folder.numberOfTrunkBooks(), local,
                                    context);
}

ZKNBookManager::CountPlan ZKNBookManager::countPlan(bool hasUserFolder, const QString& folderID,
                                                     qint64 filterFolderType, qint64 folderType,
                                                     quint64 numberOfTrunkBooks, bool local) const {
  CountPlan plan;
  if (!local) {
    const bool compact = isCloudCacheCompact();
    if (hasUserFolder && folderType == ZKNUserFolderTypePublish) return {numberOfTrunkBooks, false, {}, 0};
    if (!hasUserFolder && filterFolderType == ZKNFilterFolderTypeRecentlyBought && compact)
      return {numberOfTrunkBooks, false, {}, 0};
    if (!hasUserFolder && filterFolderType == ZKNFilterFolderTypeReadToTheEnd && compact) plan.base = numberOfTrunkBooks;
    if (hasUserFolder && compact) return {numberOfTrunkBooks, false, {}, 0};
    if (!hasUserFolder && filterFolderType == ZKNFilterFolderTypeAll && compact) {
      const platform::Predicate heldTrials = (platform::Key(QStringLiteral("flagTrial")) == QVariant(true)) &&
                                             (platform::Key(QStringLiteral("state")) == QVariant(qint64(ZKNBookStateLocal)));
      return {numberOfTrunkBooks, true, heldTrials, 0};
    }
  }
  plan.counts = true;
  plan.predicate = predicateHasUserFolder(hasUserFolder, folderID, filterFolderType, local);
  if (!hasUserFolder && filterFolderType == ZKNFilterFolderTypeRecentlyRead) plan.cap = 20;
  return plan;
}

quint64 ZKNBookManager::numberOfBooksHasUserFolder(bool hasUserFolder, const QString& folderID,
                                                   qint64 filterFolderType, qint64 folderType,
                                                   quint64 numberOfTrunkBooks, bool local,
                                                   const std::shared_ptr<platform::ManagedObjectContext>& context) const {
  const CountPlan plan = countPlan(hasUserFolder, folderID, filterFolderType, folderType, numberOfTrunkBooks, local);
  quint64 n = plan.base + (plan.counts ? countBooks(plan.predicate, context) : 0);
  if (plan.cap) n = std::min(n, plan.cap);
  return n;
}

void ZKNBookManager::numberOfBooksInFolderBackground(const std::shared_ptr<ZKNBookFolder>& folder, bool local,
                                                     std::function<void(quint64)> completion) {
  if (!folder || !objectContext_) {
    later([completion] {
      if (completion) completion(0);
    });
    return;
  }
  // Plain values only leave the main thread.
  const bool hasUserFolder = folder->userFolder() != nullptr;
  const QString folderID = hasUserFolder ? folder->userFolder()->folderID() : QString();
  pendingCounts_.push_back({countPlan(hasUserFolder, folderID, folder->filterFolderType(), recordType(*folder),
                                      folder->numberOfTrunkBooks(), local),
                            std::move(completion)});
  if (pendingCounts_.size() > 1) return;
  // The counts asked for in this turn (the sidebar asks for every folder at
  // once) are answered together, by one pass over the books.
  std::weak_ptr<ZKNBookManager> weak = weak_from_this();
  later([weak] {
    auto self = weak.lock();
    if (!self) return;
    std::vector<PendingCount> pending = std::move(self->pendingCounts_);
    self->pendingCounts_.clear();
    std::vector<platform::FetchRequest> requests;
    std::vector<size_t> requestOf(pending.size(), 0);
    for (size_t i = 0; i < pending.size(); ++i) {
      if (!pending[i].plan.counts) continue;
      platform::FetchRequest r(ZKNBook::EntityName);
      r.setPredicate(pending[i].plan.predicate);
      requestOf[i] = requests.size();
      requests.push_back(std::move(r));
    }
    std::vector<qint64> counts;
    if (!requests.empty() && self->objectContext_) {
      auto child =
          platform::ManagedObjectContext::create(platform::ManagedObjectContext::ConcurrencyType::PrivateQueue);
      child->setParentContext(self->objectContext_);
      counts = child->countsForFetchRequests(requests);
    }
    for (size_t i = 0; i < pending.size(); ++i) {
      const CountPlan& plan = pending[i].plan;
      quint64 n = plan.base;
      if (plan.counts && requestOf[i] < counts.size() && counts[requestOf[i]] > 0) n += quint64(counts[requestOf[i]]);
      if (plan.cap) n = std::min(n, plan.cap);
      if (pending[i].completion) pending[i].completion(n);
    }
  });
}

// ---- rules and look-ups ----

bool ZKNBookManager::isFolderRenamable(const ZKNBookFolder& folder) const {
  if (!folder.userFolder() || hasTrunkFolderID(folder, -3)) return false;
  return recordType(folder) == ZKNUserFolderTypeUser;
}

bool ZKNBookManager::isFolderDeletable(const ZKNBookFolder& folder) const {
  if (!folder.userFolder() || hasTrunkFolderID(folder, -3)) return false;
  const qint64 type = recordType(folder);
  return type == ZKNUserFolderTypeUser || type == ZKNUserFolderTypePreinstall;
}

std::shared_ptr<ZKNBookFolder> ZKNBookManager::bookFolderWithUserFolderType(qint64 type) const {
  for (const auto& f : userFolders_)
    if (f->userFolder() && f->userFolder()->typeValue() == type) return f;
  return nullptr;
}

std::shared_ptr<ZKNBookFolder> ZKNBookManager::libraryFolder() const {
  return bookFolderWithUserFolderType(ZKNUserFolderTypeLibrary);
}

std::shared_ptr<ZKNBookFolder> ZKNBookManager::trashFolder() const {
  return bookFolderWithUserFolderType(ZKNUserFolderTypeTrash);
}

std::shared_ptr<ZKNBookFolder> ZKNBookManager::folderWithName(const QString& name) const {
  if (allBooksFolder_ && allBooksFolderListed_ && allBooksFolder_->name() == name) return allBooksFolder_;
  if (publishFolder_ && platform::localizedCompare(publishFolder_->name(), name) == platform::ComparisonResult::Same)
    return publishFolder_;
  for (const auto& f : filterFolders_)
    if (f->name() == name) return f;
  for (const auto& f : userFolders_)
    if (f->name() == name) return f;
  return nullptr;
}

std::shared_ptr<ZKNBookFolder> ZKNBookManager::folderWithFolderID(const QString& folderID) const {
  if (folderID.isNull()) return nullptr;
  for (const auto& f : userFolders_)
    if (f->userFolder() && f->userFolder()->folderID() == folderID) return f;
  return nullptr;
}

std::shared_ptr<ZKNBookFolder> ZKNBookManager::folderWithTrunkFolderID(qint32 trunkFolderID) const {
  if (trunkFolderID == -3) return publishFolder_;
  for (const auto& f : userFolders_)
    if (hasTrunkFolderID(*f, trunkFolderID)) return f;
  return nullptr;
}

std::shared_ptr<ZKNBookFolder> ZKNBookManager::folderWithFilterFolderType(qint64 type) const {
  for (const auto& f : filterFolders_)
    if (f->filterFolderType() == type) return f;
  return nullptr;
}

ZKNBookManager::Folders ZKNBookManager::moveDestinationFolders() const {
  Folders out;
  for (const auto& f : userFolders_)
    if (recordType(*f) == ZKNUserFolderTypeUser || recordType(*f) == ZKNUserFolderTypeLibrary) out.push_back(f);
  return out;
}

ZKNBookManager::Folders ZKNBookManager::downloadDestinationFolders() const { return moveDestinationFolders(); }

ZKNBookManager::Folders ZKNBookManager::syncTargetFolders() const {
  Folders out;
  for (const auto& f : userFolders_)
    if (recordType(*f) == ZKNUserFolderTypeUser) out.push_back(f);
  return out;
}

// ---- visibility ----

bool ZKNBookManager::isFilterFolderVisible(qint64 type) {
  if (type < 0 || type >= kFilterFolderCount) return false;
  return !UserDefaults::standardUserDefaults().boolForKey(QString::fromLatin1(kFilterFolders[type].visibilityKey));
}

void ZKNBookManager::setFilterFolder(qint64 type, bool visible) {
  if (type >= 0 && type < kFilterFolderCount)
    UserDefaults::standardUserDefaults().setBool(!visible, QString::fromLatin1(kFilterFolders[type].visibilityKey));
}

bool ZKNBookManager::isPublishFolderVisible() {
  return !UserDefaults::standardUserDefaults().boolForKey(kPublishInvisibleKey);
}

void ZKNBookManager::setPublishFolderVisible(bool visible) {
  UserDefaults::standardUserDefaults().setBool(!visible, kPublishInvisibleKey);
}

// ---- set-up ----

void ZKNBookManager::setupFilterFoldersForEditing(bool editing, bool hasLoginParameters) {
  for (qint64 type = 0; type < kFilterFolderCount; ++type) {
    const bool wanted = (editing || isFilterFolderVisible(type)) && (!kFilterFolders[type].needsLogin || hasLoginParameters);
    if (type == ZKNFilterFolderTypeAll) {
      // Kept while hidden: the counts of the cloud side and the search read it.
      if (!allBooksFolder_)
        allBooksFolder_ = std::make_shared<ZKNBookFolder>(folderName(kFilterFolders[0].nameKey), ZKNFilterFolderTypeAll);
      allBooksFolderListed_ = wanted;
    } else if (wanted) {
      addFilterFolder(folderName(kFilterFolders[type].nameKey), type);
    } else {
      removeFilterFolder(type);
    }
  }
  cloudUpdateTrunkFolderNumbers();
}

void ZKNBookManager::startFolderEditing(bool hasLoginParameters) {
  filterFolders_.clear();
  setupFilterFoldersForEditing(true, hasLoginParameters);
}

void ZKNBookManager::endFolderEditing(bool hasLoginParameters) {
  filterFolders_.clear();
  setupFilterFoldersForEditing(false, hasLoginParameters);
}

void ZKNBookManager::addFilterFolder(const QString& name, qint64 type) {
  if (folderWithFilterFolderType(type)) return;
  filterFolders_.push_back(std::make_shared<ZKNBookFolder>(name, type));
}

void ZKNBookManager::removeFilterFolder(qint64 type) {
  for (size_t i = filterFolders_.size(); i-- > 0;)
    if (filterFolders_[i]->filterFolderType() == type) {
      filterFolders_.erase(filterFolders_.begin() + qsizetype(i));
      return;
    }
}

ZKNBookManager::Folders ZKNBookManager::fetchUserFolders() {
  Folders out;
  if (!objectContext_) return out;
  for (const auto& o : objectContext_->executeFetchRequest(platform::FetchRequest(ZKNBookUserFolder::EntityName)))
    if (auto record = ZKNBookUserFolder::folderWithObject(o)) out.push_back(std::make_shared<ZKNBookFolder>(record));
  return out;
}

void ZKNBookManager::setupUserFolders() {
  if (!objectContext_) return;
  Folders folders = fetchUserFolders();
  auto ensure = [&](qint64 type, const char* nameKey, qint64 number) {
    if (auto record = userFolderForType(type, folders)) {
      if (record->displayOrder().isNull()) record->setDisplayOrder(number);
      if (record->trunkFolderID().isNull()) record->setTrunkFolderID(number);
      return;
    }
    auto record = insertUserFolderWithName(folderName(nameKey), type);
    if (!record) return;
    record->setDisplayOrder(number);
    record->setTrunkFolderID(number);
    folders.push_back(std::make_shared<ZKNBookFolder>(record));
  };
  ensure(ZKNUserFolderTypeLibrary, "folder name library", 0);
  ensure(ZKNUserFolderTypeTrash, "folder name trash", 9999);

  for (size_t i = folders.size(); i-- > 0;) {
    if (!hasTrunkFolderID(*folders[i], -3)) continue;
    publishFolder_ = folders[i];
    folders.erase(folders.begin() + qsizetype(i));
  }
  userFolders_ = std::move(folders);
  applyUserFoldersOrder();
}

void ZKNBookManager::applyUserFoldersOrder() {
  UserDefaults& defaults = UserDefaults::standardUserDefaults();
  if (defaults.containsObjectForKey(kUserFoldersOrderKey)) {
    const QVariantList order = defaults.arrayForKey(kUserFoldersOrderKey);
    Folders remaining = userFolders_, ordered;
    for (qsizetype i = 0; i < order.size(); ++i) {
      const QString id = order[i].toString();
      for (size_t j = remaining.size(); j-- > 0;) {
        const auto& record = remaining[j]->userFolder();
        if (!record || record->folderID() != id) continue;
        record->setDisplayOrder(qint64(i));
        ordered.push_back(remaining[j]);
        remaining.erase(remaining.begin() + qsizetype(j));
        break;
      }
    }
    defaults.removeObjectForKey(kUserFoldersOrderKey);
    ordered.insert(ordered.end(), remaining.begin(), remaining.end());
    userFolders_ = std::move(ordered);
    return;
  }
  std::stable_sort(userFolders_.begin(), userFolders_.end(), [](const auto& a, const auto& b) {
    const qint32 x = a->userFolder() ? qint32(a->userFolder()->displayOrder().toLongLong()) : 0;
    const qint32 y = b->userFolder() ? qint32(b->userFolder()->displayOrder().toLongLong()) : 0;
    return x < y;
  });
}

bool ZKNBookManager::contains(const Folders& folders, qint64 userFolderType) {
  return userFolderForType(userFolderType, folders) != nullptr;
}

std::shared_ptr<ZKNBookUserFolder> ZKNBookManager::userFolderForType(qint64 type, const Folders& folders) {
  for (const auto& f : folders)
    if (f->userFolder() && f->userFolder()->typeValue() == type) return f->userFolder();
  return nullptr;
}

std::shared_ptr<ZKNBookUserFolder> ZKNBookManager::insertUserFolderWithName(const QString& name, qint64 type) {
  auto record = ZKNBookUserFolder::insertNewFolder(objectContext_);
  if (!record) return nullptr;
  record->setName(name);
  record->setType(type);
  return record;
}

void ZKNBookManager::removeUserFolder(const std::shared_ptr<ZKNBookUserFolder>& userFolder) {
  if (userFolder && objectContext_) objectContext_->deleteObject(userFolder->managedObject());
}

// ---- folder operations ----

void ZKNBookManager::createFolderWithName(
    const QString& name, bool useCloud, bool clouding,
    std::function<void(const std::shared_ptr<ZKNBookFolder>&, const QString&, const platform::Error&)> completion) {
  auto done = [completion](const std::shared_ptr<ZKNBookFolder>& folder, const QString& message,
                           const platform::Error& error) {
    if (completion) completion(folder, message, error);
  };
  auto trunkroom = useCloud && clouding ? ZKNConnectedTrunkroom() : nullptr;
  if (!trunkroom) {
    done(nullptr, QString(), platform::Error());
    return;
  }
  std::weak_ptr<ZKNBookManager> weak = weak_from_this();
  trunkroom->createFolderWithName(
      name, [weak, name, done](qint32 identifier, qint64 displayOrder, const QString& message, const platform::Error& error) {
        auto self = weak.lock();
        if (!error.isNull() || !self) {
          done(nullptr, message, error);
          return;
        }
        auto record = self->insertUserFolderWithName(name, ZKNUserFolderTypeUser);
        if (!record) {
          done(nullptr, message, platform::Error());
          return;
        }
        auto folder = std::make_shared<ZKNBookFolder>(record);
        record->setTrunkFolderID(qint64(identifier));
        record->setDisplayOrder(qint64(qint32(displayOrder)));
        self->userFolders_.push_back(folder);
        self->applyUserFoldersOrder();
        self->cloudSyncFolders([folder, done](bool, const platform::Error& syncError) { done(folder, QString(), syncError); });
      });
}

std::shared_ptr<ZKNBookFolder> ZKNBookManager::createLocalFolderWithName(const QString& name) {
  auto record = insertUserFolderWithName(name, ZKNUserFolderTypeUser);
  if (!record) return nullptr;
  auto folder = std::make_shared<ZKNBookFolder>(record);
  auto at = std::find_if(userFolders_.begin(), userFolders_.end(),
                         [](const auto& f) { return recordType(*f) == ZKNUserFolderTypeTrash; });
  userFolders_.insert(at, folder);
  return folder;
}

void ZKNBookManager::renameFolder(const std::shared_ptr<ZKNBookFolder>& folder, const QString& name, bool useCloud,
                                  bool clouding, MessageCompletion completion) {
  auto done = [completion](const QString& message, const platform::Error& error) {
    if (completion) completion(message, error);
  };
  auto trunkroom = folder && folder->userFolder() && useCloud && clouding ? ZKNConnectedTrunkroom() : nullptr;
  if (!trunkroom) {
    done(QString(), platform::Error());
    return;
  }
  std::weak_ptr<ZKNBookManager> weak = weak_from_this();
  trunkroom->renameFolder(trunkNumber(*folder), name,
                          [weak, folder, name, done](const QString& message, const platform::Error& error) {
                            auto self = weak.lock();
                            if (!error.isNull() || !self) {
                              done(message, error);
                              return;
                            }
                            folder->userFolder()->setName(name);
                            folder->setName(name);
                            self->cloudSyncFolders(
                                [message, done](bool, const platform::Error& syncError) { done(message, syncError); });
                          });
}

void ZKNBookManager::deleteFolder(const std::shared_ptr<ZKNBookFolder>& folder, bool useCloud, bool clouding,
                                  MessageCompletion completion) {
  auto done = [completion](const QString& message, const platform::Error& error) {
    if (completion) completion(message, error);
  };
  auto trunkroom = folder && folder->userFolder() && useCloud && clouding ? ZKNConnectedTrunkroom() : nullptr;
  if (!trunkroom) {
    done(QString(), platform::Error());
    return;
  }
  std::weak_ptr<ZKNBookManager> weak = weak_from_this();
  trunkroom->removeFolder(trunkNumber(*folder), [weak, folder, done](const QString& message, const platform::Error& error) {
    auto self = weak.lock();
    if (!error.isNull() || !self) {
      done(message, error);
      return;
    }
    self->removeFolder(folder);
    self->cloudSyncFolders([message, done](bool, const platform::Error& syncError) { done(message, syncError); });
  });
}

bool ZKNBookManager::removeFolder(const std::shared_ptr<ZKNBookFolder>& folder) {
  if (!folder || !folder->userFolder()) return false;
  if (browsingFolder_ && browsingFolder_->isEqual(*folder)) browsingFolder_.reset();
  std::erase_if(userFolders_, [&](const auto& f) { return f->isEqual(*folder); });
  // Its books go back to the library instead of being left in no folder.
  const auto record = folder->userFolder();
  if (record->typeValue() != ZKNUserFolderTypeLibrary)
    if (auto library = libraryFolder(); library && library->userFolder() != record)
      for (const auto& book : record->books()) book->setFolder(library->userFolder());
  removeUserFolder(record);
  return true;
}

void ZKNBookManager::moveUserFolderFrom(qint64 from, qint64 to, bool useCloud, bool clouding,
                                        MessageCompletion completion) {
  if (from == to) return;
  auto done = [completion](const QString& message, const platform::Error& error) {
    if (completion) completion(message, error);
  };
  auto trunkroom = useCloud && clouding && from >= 0 && quint64(from) < userFolders_.size() ? ZKNConnectedTrunkroom()
                                                                                             : nullptr;
  if (!trunkroom) {
    done(QString(), platform::Error());
    return;
  }
  std::weak_ptr<ZKNBookManager> weak = weak_from_this();
  trunkroom->moveFolder(trunkNumber(*userFolders_[size_t(from)]), to,
                        [weak, done](const QString& message, const platform::Error& error) {
                          auto self = weak.lock();
                          if (!error.isNull() || !self) {
                            done(message, error);
                            return;
                          }
                          self->cloudSyncFolders(
                              [message, done](bool, const platform::Error& syncError) { done(message, syncError); });
                        });
}

// ---- the cloud side's hooks ----

void ZKNBookManager::cloudUpdateTrunkFolderNumbers() {
  auto trunkroom = ZKNConnectedTrunkroom();
  if (!trunkroom) return;
  auto copy = [&](const std::shared_ptr<ZKNBookFolder>& folder, qint32 number) {
    if (!folder) return;
    if (auto trunk = trunkroom->folderWithIdentifier(number)) folder->setNumberOfTrunkBooks(trunk->bookCount());
  };
  copy(allBooksFolder_, -1);
  copy(folderWithFilterFolderType(ZKNFilterFolderTypeRecentlyBought), -2);
  copy(publishFolder_, -3);
  for (const auto& f : userFolders_)
    if (f->userFolder() && !f->userFolder()->trunkFolderID().isNull()) copy(f, trunkNumber(*f));
}

bool ZKNBookManager::isCloudCacheCompact() { return UserDefaults::standardUserDefaults().boolForKey(kCloudCacheCompactKey); }

void ZKNBookManager::setCloudCacheComact(bool compact) {
  UserDefaults::standardUserDefaults().setBool(compact, kCloudCacheCompactKey);
}

void ZKNBookManager::replaceBrowsingBookWithTrunkBook(const std::shared_ptr<ZKNTrunkBook>& trunkBook) {
  if (!trunkBook) return;
  auto& center = platform::NotificationCenter::defaultCenter();
  if ((browsingFolder_ && !browsingFolder_->userFolder() &&
       browsingFolder_->filterFolderType() == ZKNFilterFolderTypeRecentlyRead) ||
      isCloudBooksInvisible()) {
    if (!browsingFolder_) return;
    if (auto book = bookWithBookID(trunkBook->bookID())) {
      browsingFolder_->removeBooks({book});
      center.postNotificationName(ZKNBookFolderNumberOfBooksChangedNotification, book.get());
    }
    return;
  }
  for (const auto& folder : {browsingFolder_, searchingFolder_})
    if (folder && folder->replaceBookWithTrunkBook(trunkBook))
      center.postNotificationName(ZKNBookStateChangedNotification, trunkBook.get());
}
