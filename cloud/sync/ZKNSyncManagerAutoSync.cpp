// The library-level chains: local sync, automatic sync, the account and
// device steps, removing books and copying folders.
#include "cloud/ZKNTrunkErrors.h"
#include "cloud/sync/ZKNSyncManagerImpl.h"
#include "foundation/ZKNUtilityAdditions.h"
#include "library/ZKNBook.h"
#include "library/ZKNBookFolder.h"
#include "library/ZKNBookManager.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Strings.h"
#include "platform/core/SystemInfo.h"

using platform::Error;

namespace {

constexpr qsizetype kDeviceNameLength = 30;
constexpr size_t kFolderLimit = 300;

Error folderError(qint64 code) { return Error(ZKNSyncFolderErrorDomain, code); }

// Null books are skipped, so the list can be shorter than the input, or empty although books were
// passed.
QStringList bookIDsOf(const ZKNSyncManager::Books& books) {
  QStringList ids;
  for (const auto& book : books)
    if (book) ids.append(book->bookID());
  return ids;
}

}  // namespace

QString ZKNSyncManagerImpl::deviceName() { return deviceName(platform::SystemInfo::computerName()); }

// Lengths count UTF-16 units. A name of 31 units is cut to 30, or to 29 when unit 30 is the first
// half of a surrogate pair, because keeping that half would leave an invalid character at the end.
QString ZKNSyncManagerImpl::deviceName(const QString& computerName) {
  QString name = computerName.isEmpty() ? kZKDeviceName : computerName;
  if (name.size() <= kDeviceNameLength) return name;
  qsizetype cut = kDeviceNameLength;
  // Never half a surrogate pair.
  if (name.at(cut - 1).isHighSurrogate()) --cut;
  return name.left(cut);
}

// ---- Local sync ----

void ZKNSyncManagerImpl::syncLocal(qint64 priority, ReplyCompletion completion) {
  withSession(false, priority, false, [completion](const Session& session, const QString& message,
                                                    const Error& error) {
    if (error) {
      if (completion) completion(message, error);
      return;
    }
    const auto library = ZKNBookManager::sharedManager();
    if (!library) {
      // The session is given back on this path too; an observer left behind would stay registered
      // with the trunk room.
      session.leave();
      later(completion, QString(), ZKNTrunkParameterError());
      return;
    }
    // The library may answer at once when it has nothing to send.
    library->synchronizeIntegration([session, completion](const QString& m, const Error& e) {
      session.leave();
      later(completion, m, e);
    });
  });
}

// Works only through a trunk room that is already connected and opens no session of its own. The
// IDs in the reply, not the ones sent, decide which books leave the library, and the notification
// goes out only when at least one of them was found there.
void ZKNSyncManagerImpl::syncLocalWithBookIDs(const QStringList& bookIDs, qint64 priority,
                                              ReplyCompletion completion) {
  const auto trunkroom = ZKNConnectedTrunkroom();
  if (!trunkroom) {
    later(completion, QString(), ZKNTrunkParameterError());
    return;
  }
  auto self = shared_from_this();
  trunkroom->synchronizeFromLocal(bookIDs, priority, [self, completion](const QStringList& ids, const QString& message,
                                                                        const Error& error) {
    const auto library = ZKNBookManager::sharedManager();
    if (!error && !ids.isEmpty() && library) {
      Books found;
      for (const QString& id : ids)
        if (auto book = library->bookWithBookID(id)) found.push_back(book);
      if (!found.empty()) {
        library->removeBooks(found);
        platform::NotificationCenter::defaultCenter().postNotificationName(ZKNAutoSyncBooksDeletedNotification,
                                                                           self.get());
      }
    }
    if (completion) completion(message, error);
  });
}

// ---- Automatic sync at start ----

void ZKNSyncManagerImpl::autoSyncRun(std::function<void(const Error& error)> completion) {
  const auto manager = ZKNTrunkManager::sharedManager();
  if (!manager) {
    later(completion, ZKNTrunkParameterError());
    return;
  }
  auto self = shared_from_this();
  manager->getSynchronizeStatus(QStringLiteral("run"), 0, [self, manager, completion](bool available, const QString&,
                                                                                     const Error& error) {
    // Not available is no failure: nothing is due.
    if (!available || error) {
      if (completion) completion(error);
      return;
    }
    // Checked after the status reply and before a session is opened, so missing login data ends
    // the run without a connection attempt.
    if (!manager->hasLoginParameters()) {
      if (completion) completion(ZKNTrunkParameterError());
      return;
    }
    self->withSession(true, 0, false, [self, completion](const Session& session, const QString&, const Error& e) {
      if (e) {
        if (completion) completion(e);
        return;
      }
      // From here autoSyncRunSync owns the session and has to leave it.
      self->autoSyncRunSync(session, completion);
    });
  });
}

void ZKNSyncManagerImpl::autoSyncRunSync(const Session& session, std::function<void(const Error& error)> completion) {
  // The session passed in holds the connection open meanwhile. syncLocal finds that trunk room
  // connected and gets a session without a user, whose leave does nothing, so the leave below is
  // the one that gives up the connection opened for this run.
  syncLocal(0, [session, completion](const QString&, const Error& error) {
    session.leave();
    bool serverStatus = false;
    const qint64 status = ZKNTrunkErrorServerStatusValue(error, &serverStatus);
    // Only server statuses from 1000 up, except 1001 and 1002, are reported as a failure. Status
    // 1003 is passed on; status 1001, status 500 and errors without a server status all end the
    // run as a success.
    const bool refused = serverStatus && status >= 1000 && status != 1001 && status != 1002;
    if (completion) completion(refused ? error : Error());
  });
}

// ---- Account steps ----

void ZKNSyncManagerImpl::endAccountSteps(const QString& account, const QString& password,
                                         std::function<void(const QString&, const Error&)> completion) {
  const auto manager = ZKNTrunkManager::sharedManager();
  // Taken before the logout, so that the reply can remove the observer from this same trunk room
  // even if the manager no longer has one connected by then.
  const auto trunkroom = manager ? manager->connectedTrunkroom() : nullptr;
  if (!manager) {
    later(completion, QString(), ZKNTrunkParameterError());
    return;
  }
  // Logged out first, so leaving the old session's users sends no second logout.
  manager->logoutWithAccount(account, password, [trunkroom, completion](const QString& message, const Error& error) {
    if (trunkroom) trunkroom->removeTrunkroomObserver(AccountObserverKey);
    if (completion) completion(message, error);
  });
}

// Connects, asks for the synchronisation status, then hands over to the device step. The observer
// added here under AccountObserverKey outlives this method: it is removed below when the
// connection failed, otherwise in endAccountSteps, which finds it by the same key.
void ZKNSyncManagerImpl::autoSyncAccount(const QString& account, const QString& password,
                                         AccountCompletion completion) {
  const auto manager = ZKNTrunkManager::sharedManager();
  if (!manager) {
    later(completion, false, false, QString(), ZKNTrunkParameterError());
    return;
  }
  auto self = shared_from_this();
  manager->connect([=](const QString& message, const Error& error) {
    const auto trunkroom = manager->connectedTrunkroom();
    const bool connected = !error && trunkroom;
    if (connected) trunkroom->addTrunkroomObserver(AccountObserverKey);
    // The status is asked for even when the connection failed, and its own error is ignored; only
    // the availability flag is used, and only after a successful connection.
    manager->getSynchronizeStatus(QStringLiteral("account"), 0, [=](bool available, const QString&, const Error&) {
      if (!connected) {
        // The failed login is forgotten here, after the status request has answered, so
        // hasLoginParameters is not judged on rejected data by later steps.
        manager->setAccount(QString());
        manager->setPassword(QString());
        manager->writePortalToken(QString());
        if (trunkroom) trunkroom->removeTrunkroomObserver(AccountObserverKey);
        // A connection that reported no error but left no trunk room is a failure too, so an error
        // is supplied for it.
        if (completion) completion(false, false, message, error ? error : ZKNTrunkParameterError());
        return;
      }
      platform::NotificationCenter::defaultCenter().postNotificationName(ZKNAutoSyncAccountConfirmedNotification,
                                                                         self.get());
      self->autoSyncAccountDevice(account, password, available, completion);
    });
  });
}

// Makes sure this device is registered before anything is synchronised. Each outcome leads to
// endAccountSteps, either through fail or through deviceRegistered, so the account steps finish
// with a logout whether or not the registration worked.
void ZKNSyncManagerImpl::autoSyncAccountDevice(const QString& account, const QString& password, bool syncAvailable,
                                               AccountCompletion completion) {
  const auto trunkroom = ZKNConnectedTrunkroom();
  auto self = shared_from_this();
  // The message and error handed on are those of the logout, not of the device request that
  // failed. The first flag, false here and true after a registration, is what tells the caller the
  // outcome.
  auto fail = [self, account, password, completion] {
    self->endAccountSteps(account, password, [completion](const QString& m, const Error& e) {
      if (completion) completion(false, false, m, e);
    });
  };
  if (!trunkroom) {
    fail();
    return;
  }
  trunkroom->updateRegisteredDevices(false, [=](const QString&, const Error& error) {
    if (error) {
      fail();
      return;
    }
    // Asked only after the device list was updated without error; a device already in the list is
    // not registered a second time.
    if (trunkroom->isSelfDeviceRegistered()) {
      self->deviceRegistered(account, password, syncAvailable, completion);
      return;
    }
    trunkroom->registerDevice(deviceName(), [=](const QString&, const Error& e) {
      if (e) {
        fail();
        return;
      }
      self->deviceRegistered(account, password, syncAvailable, completion);
    });
  });
}

void ZKNSyncManagerImpl::deviceRegistered(const QString& account, const QString& password, bool syncAvailable,
                                          AccountCompletion completion) {
  if (syncAvailable) {
    // The logout sync ends the steps itself: one logout, its reply passed on.
    autoSyncAccountSync(account, password, [completion](bool, bool, const QString& m, const Error& e) {
      if (completion) completion(true, false, m, e);
    });
    return;
  }
  endAccountSteps(account, password, [completion](const QString& m, const Error& e) {
    if (completion) completion(true, false, m, e);
  });
}

// The first flag of the reply tells whether books were removed, the second whether a
// synchronisation was sent. With no book IDs or no trunk room both are false; after a request the
// second is true even if that request failed.
void ZKNSyncManagerImpl::autoSyncAccountSync(const QString& account, const QString& password,
                                             LogoutCompletion completion) {
  const auto library = ZKNBookManager::sharedManager();
  const QStringList ids = library ? library->synchronizableBookIDs() : QStringList();
  const auto trunkroom = ZKNConnectedTrunkroom();
  auto self = shared_from_this();
  if (ids.isEmpty() || !trunkroom) {
    endAccountSteps(account, password, [completion](const QString& m, const Error& e) {
      if (completion) completion(false, false, m, e);
    });
    return;
  }
  trunkroom->synchronizeFromLocal(ids, 0, [=](const QStringList& gone, const QString&, const Error& error) {
    // Stays false on an error or when the reply names no book. The logout below follows in either
    // case.
    bool removed = false;
    if (!error && !gone.isEmpty()) {
      // The library is asked for again because the reply comes later and the one seen at the start
      // may be gone.
      if (const auto lib = ZKNBookManager::sharedManager()) removed = lib->removeSynchronizableBooks();
      if (removed)
        platform::NotificationCenter::defaultCenter().postNotificationName(ZKNAutoSyncBooksDeletedNotification,
                                                                           self.get());
    }
    self->endAccountSteps(account, password, [removed, completion](const QString& m, const Error& e) {
      if (completion) completion(removed, true, m, e);
    });
  });
}

// ---- Devices ----

void ZKNSyncManagerImpl::autoSyncDevice(const QString& pcid, DeviceCompletion completion) {
  const auto manager = ZKNTrunkManager::sharedManager();
  if (!manager) {
    later(completion, ZKNTrunkDeviceList(), false, QString(), ZKNTrunkParameterError());
    return;
  }
  // Through the open session when there is one: it stays open.
  if (const auto trunkroom = manager->connectedTrunkroom()) {
    trunkroom->unregisterDevice(pcid, [trunkroom, completion](const QString& message, const Error& error) {
      if (completion)
        completion(error ? ZKNTrunkDeviceList() : trunkroom->registeredDevices(), false, message, error);
    });
    return;
  }
  // Whether synchronisation is available does not matter for removing a device; only an error
  // stops the steps.
  manager->getSynchronizeStatus(QStringLiteral("device"), 0, [=](bool, const QString& message, const Error& error) {
    if (error) {
      if (completion) completion({}, false, message, error);
      return;
    }
    // This connection gets no observer, so nothing closes it by itself and the disconnect further
    // down has to end it.
    manager->connect(true, 0, false, [=](const QString& m, const Error& e) {
      const auto trunkroom = manager->connectedTrunkroom();
      if (e || !trunkroom) {
        if (completion) completion({}, false, m, e ? e : ZKNTrunkParameterError());
        return;
      }
      trunkroom->unregisterDevice(pcid, [=](const QString& m2, const Error& e2) {
        // Copied before the disconnect, so the reply does not depend on the trunk room keeping its
        // list after the session ends.
        const ZKNTrunkDeviceList devices = e2 ? ZKNTrunkDeviceList() : trunkroom->registeredDevices();
        // The temporary session ends either way.
        manager->disconnect([=](const QString&, const Error&) {
          // The caller gets the result of the unregistration; an error from disconnecting is
          // dropped.
          if (completion) completion(devices, false, m2, e2);
        });
      });
    });
  });
}

// ---- Removing books ----

void ZKNSyncManagerImpl::removeBooksThen(const Books& books, TrunkRemoval removal, ReplyCompletion completion) {
  // The IDs are collected before the books leave the library, since the request needs them
  // afterwards. The removal function must call its completion once on each path, because the
  // session is left only there.
  const QStringList ids = bookIDsOf(books);
  if (ids.isEmpty()) {
    later(completion, QString(), Error());
    return;
  }
  // Gone from the library at once, and not put back when the trunk room refuses.
  if (const auto library = ZKNBookManager::sharedManager()) library->removeBooks(books);
  withSession(false, 1, false, [ids, removal, completion](const Session& session, const QString& message,
                                                          const Error& error) {
    if (error) {
      if (completion) completion(message, error);
      return;
    }
    removal(*session.trunkroom, ids, [session, completion](const QString& m, const Error& e) {
      session.leave();
      if (completion) completion(m, e);
    });
  });
}

void ZKNSyncManagerImpl::removeBooks(const Books& books, ReplyCompletion completion) {
  removeBooksThen(books, [](ZKNTrunkroom& trunkroom, const QStringList& ids, ReplyCompletion done) {
    // The folder list in this reply is not needed, so it is dropped to fit the common completion.
    trunkroom.removeBooks(ids, [done](const ZKNTrunkFolderList&, const QString& m, const Error& e) { done(m, e); });
  }, std::move(completion));
}

void ZKNSyncManagerImpl::removePublishBooks(const Books& books, ReplyCompletion completion) {
  removeBooksThen(books, [](ZKNTrunkroom& trunkroom, const QStringList& ids, ReplyCompletion done) {
    trunkroom.publishRemoveBooks(ids, [ids, done](const QString& m, const Error& e) {
      const auto library = ZKNBookManager::sharedManager();
      if (!e && library && library->publishFolder()) {
        const quint64 count = library->publishFolder()->numberOfTrunkBooks();
        const quint64 removed = quint64(ids.size());
        // The count is unsigned, so it is held at zero instead of wrapping: 5 books less 2 gives
        // 3, while 1 less 3 gives 0.
        library->publishFolder()->setNumberOfTrunkBooks(count > removed ? count - removed : 0);
      }
      done(m, e);
    });
  }, std::move(completion));
}

// ---- Copying folders ----

Error ZKNSyncManagerImpl::foldersToCopy(const Folders& local, const ZKNTrunkFolderList& trunk, Folders* copy) {
  // Keeps the local folders whose names the trunk room does not have yet. Local A and B against
  // trunk B leave A. Names count as the same by localized comparison, not by exact equality, and
  // null folders on either side are skipped.
  copy->clear();
  for (const auto& folder : local) {
    if (!folder) continue;
    bool exists = false;
    for (const auto& t : trunk)
      if (t && platform::localizedCompare(folder->name(), t->name()) == platform::ComparisonResult::Same) {
        exists = true;
        break;
      }
    if (!exists) copy->push_back(folder);
  }
  if (copy->empty()) return folderError(ZKNSyncFolderErrorAllExist);
  // The limit covers existing and new folders together: 298 in the trunk room and 2 to copy are
  // allowed, 298 and 3 are refused. Nothing has been created at this point, so a refusal leaves
  // the trunk room unchanged.
  if (copy->size() + trunk.size() > kFolderLimit) return folderError(ZKNSyncFolderErrorTooMany);
  return Error();
}

void ZKNSyncManagerImpl::syncFolders(std::function<void(const Error& error)> completion) {
  const auto library = ZKNBookManager::sharedManager();
  const Folders local = library ? library->syncTargetFolders() : Folders();
  // The folder and login checks come before the session, so a call that cannot succeed opens no
  // connection.
  if (local.empty()) {
    later(completion, folderError(ZKNSyncFolderErrorNoFolders));
    return;
  }
  if (!ZKNTrunkManager::sharedManager() || !ZKNTrunkManager::sharedManager()->hasLoginParameters()) {
    later(completion, folderError(ZKNSyncFolderErrorNoLogin));
    return;
  }
  auto self = shared_from_this();
  withSession(false, 1, false, [=](const Session& session, const QString&, const Error& error) {
    if (error) {
      if (completion) completion(error);
      return;
    }
    session.trunkroom->getUserFolders([=](const ZKNTrunkFolderList& trunk, const QString&, const Error& e) {
      if (e) {
        session.leave();
        if (completion) completion(e);
        return;
      }
      Folders copy;
      if (const Error refused = foldersToCopy(local, trunk, &copy)) {
        session.leave();
        if (completion) completion(refused);
        return;
      }
      self->syncFoldersCopy(session, std::move(copy), 0, completion);
    });
  });
}

// Creates one folder per call and moves to the next index only after the reply, so the folders are
// created in list order. The session travels along and is left at the end of the list or at the
// first error. Folders created before an error stay in the trunk room.
void ZKNSyncManagerImpl::syncFoldersCopy(const Session& session, Folders folders, size_t index,
                                         std::function<void(const Error& error)> completion) {
  if (index >= folders.size()) {
    session.leave();
    later(completion, Error());
    return;
  }
  const QString name = folders[index]->name();
  auto self = shared_from_this();
  session.trunkroom->createFolderWithName(
      name, [self, session, folders, index, completion](qint32, qint64, const QString&, const Error& error) {
        if (error) {
          session.leave();
          if (completion) completion(error);
          return;
        }
        self->syncFoldersCopy(session, folders, index + 1, completion);
      });
}
