// The library's store checked for damage in the background, and a damaged
// one replaced by what can still be read of it.
#include <QDebug>

#include "library/ZKNBookManager.h"
#include "platform/core/RunLoop.h"
#include "platform/store/StoreCheck.h"
#include "platform/store/StoreModels.h"

namespace storecheck = platform::storecheck;

// Checks the open store once on a worker thread and, when damage is reported, lets go of the
// library's folders and contexts, recovers what is readable and opens the store again. The worker
// works on copied values and the store's write gate. Its verdict goes to the main queue, where
// finishRecovery waits for the old store's last holder before recoverDamagedStore runs.
// Destruction sets the cancel flag before joining, since joining first would wait for the check to
// run to its end.
ZKNBookManager::StoreCheck::~StoreCheck() {
  if (gate) gate->cancelled = true;
  if (thread.joinable()) thread.join();
}

void ZKNBookManager::startStoreCheck(std::function<void(bool damaged)> completion) {
  const auto& store = storageContext_ ? storageContext_->persistentStore() : nullptr;
  // A second call, or one with no store open, gets false without a check. The answer goes through
  // the main queue, so completion does not run inside this call.
  if (storeCheck_.started || !store) {
    if (completion) platform::RunLoop::mainQueueAsync([completion] { completion(false); });
    return;
  }
  storeCheck_.started = true;
  storeCheck_.running = true;
  storeCheck_.gate = store->writeGate();
  const bool full = store->openedAfterUncleanShutdown();
  const QString path = store->path();
  // The worker must not own the manager: if it held the last reference, the destructor would run
  // on the worker and try to join its own thread.
  std::weak_ptr<ZKNBookManager> weak = weak_from_this();
  storeCheck_.thread = std::thread([path, full, gate = storeCheck_.gate, weak, completion] {
    storecheck::Result result = storecheck::check(path, full, gate);
    if (result.cancelled) return;
    platform::RunLoop::mainQueueAsync([weak, result, completion] {
      auto self = weak.lock();
      if (!self) return;
      self->storeCheck_.running = false;
      if (!result.damaged || !self->storageContext_) {
        if (completion) completion(false);
        return;
      }
      qWarning() << "library: the store is damaged:" << result.problems.mid(0, 10);
      // Nothing may hold the damaged store when it is moved aside: the
      // folders and contexts go now, and saves already queued on the old
      // contexts run before the recovery.
      self->cancelBrowseFolder();
      self->browsingFolder_.reset();
      self->browsingStack_.reset();
      self->searchingFolder_.reset();
      self->allBooksFolder_.reset();
      self->filterFolders_.clear();
      self->publishFolder_.reset();
      self->userFolders_.clear();
      std::weak_ptr<platform::PersistentStore> old = self->storageContext_->persistentStore();
      self->objectContext_.reset();
      self->storageContext_.reset();
      self->finishRecovery(old, result.problems, completion, 0);
    });
  });
}

// Requeues itself while the old store has an owner: turns 0 to 99 wait and turn 100 goes on
// regardless, so a holder that stays cannot block the recovery for good.
void ZKNBookManager::finishRecovery(std::weak_ptr<platform::PersistentStore> old, QStringList problems,
                                    std::function<void(bool)> completion, int turns) {
  // A queued save still holds the old store: the recovery waits for it to end.
  if (!old.expired() && turns < 100) {
    std::weak_ptr<ZKNBookManager> weak = weak_from_this();
    platform::RunLoop::mainQueueAsync([weak, old, problems, completion, turns] {
      if (auto self = weak.lock()) self->finishRecovery(old, problems, completion, turns + 1);
    });
    return;
  }
  if (!old.expired()) qWarning() << "library: the damaged store is still in use; recovering from it anyway";
  recoverDamagedStore(problems);
  // Opening is tried whether or not the recovery worked. The true passed below means that damage
  // was found, not that books were saved.
  if (openStore()) {
    setupFilterFoldersForEditing(false, true);
    setupUserFolders();
  }
  if (completion) completion(true);
}

bool ZKNBookManager::recoverDamagedStore(const QStringList& problems) {
  const QString path = dataBasePath();
  if (path.isNull()) return false;
  storecheck::Recovery recovery;
  platform::Error error;
  if (!storecheck::recover(path, platform::libraryStoreModel(), &recovery, &error)) {
    qWarning() << "library: the damaged store cannot be recovered:" << error.localizedDescription();
    return false;
  }
  const qint64 books = recovery.recovered[QStringLiteral("Book")];
  qWarning() << "library: the damaged store was kept as" << recovery.damagedPath << "and" << books
             << "books recovered";
  const QVariantMap info{{QStringLiteral("damagedPath"), recovery.damagedPath},
                         {QStringLiteral("recoveredBooks"), books},
                         {QStringLiteral("problems"), problems}};
  // Queued rather than posted here, so observers hear of the damage after finishRecovery, itself
  // on the main queue, has tried to reopen the store.
  platform::RunLoop::mainQueueAsync([info] {
    platform::NotificationCenter::defaultCenter().postNotificationName(ZKNBookManagerLibraryDamagedNotification,
                                                                       nullptr, info);
  });
  return true;
}
