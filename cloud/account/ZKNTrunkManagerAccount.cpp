// The account side of the trunk manager: login parameters, both login legs,
// recovery of a lost session, logout and the device wrappers.
#include <QRandomGenerator>

#include "cloud/ZKNTrunkErrors.h"
#include "cloud/account/ZKNTrunkLogin.h"
#include "cloud/account/ZKNTrunkManagerImpl.h"
#include "cloud/connection/ZKNTrunkSettings.h"
#include "cloud/trunkroom/ZKNTrunkroomImpl.h"
#include "foundation/ZKNCredentialStore.h"
#include "foundation/ZKNUtilityAdditions.h"
#include "library/ZKNLibraryEnvironment.h"
#include "platform/core/RunLoop.h"
#include "platform/core/UserDefaults.h"

using platform::Error;

namespace {

void later(std::function<void()> work) { platform::RunLoop::mainQueueAsync(std::move(work)); }

// Answers through the main queue, so the completion does not run inside the call that asked for
// it.
void completeLater(const ZKNTrunkManager::MessageCompletion& completion, const QString& message, const Error& error) {
  if (completion) later([completion, message, error] { completion(message, error); });
}

// Says whether a server status costs the portal token. Login takes 1005 to 1009, logout only 1005
// and 1006, so 1007 drops the token after a login but keeps it after a logout.
bool droppedPortalStatus(const Error& error, bool onLogin) {
  bool server = false;
  const qint64 status = ZKNTrunkErrorServerStatusValue(error, &server);
  if (!server) return false;
  return onLogin ? status >= 1005 && status <= 1009 : status == 1005 || status == 1006;
}

}  // namespace

// ---- Login parameters ----

bool ZKNTrunkManagerImpl::storeSecret(const QString& key, const QString& value) {
  // Without a store the value lives in memory only, as the setters fill their field before calling
  // here.
  if (!store_) return false;
  return value.isEmpty() ? store_->remove(key) : store_->write(key, value);
}

void ZKNTrunkManagerImpl::setAccount(const QString& account) {
  account_ = account;
  storeSecret(ZKNTrunkAccountKey, account);
}

void ZKNTrunkManagerImpl::setPassword(const QString& password) {
  password_ = password;
  storeSecret(ZKNTrunkPasswordKey, password);
}

void ZKNTrunkManagerImpl::writePortalToken(const QString& token) {
  // Empty input becomes a null string, which is also what the constructor reads for a key that has
  // been removed.
  portalToken_ = token.isEmpty() ? QString() : token;
  storeSecret(ZKNTrunkPortalTokenKey, portalToken_);
}

void ZKNTrunkManagerImpl::writePortalDeviceID(const QString& deviceID) {
  portalDeviceID_ = deviceID.isEmpty() ? QString() : deviceID;
  storeSecret(ZKNTrunkPortalDeviceIDKey, portalDeviceID_);
}

QString ZKNTrunkManagerImpl::readPortalNickname() const {
  return platform::UserDefaults::standardUserDefaults().stringForKey(ZKNTrunkPortalNicknameKey);
}

void ZKNTrunkManagerImpl::writePortalNickname(const QString& nickname) {
  auto& defaults = platform::UserDefaults::standardUserDefaults();
  if (nickname.isNull())
    defaults.removeObjectForKey(ZKNTrunkPortalNicknameKey);
  else
    defaults.setObject(nickname, ZKNTrunkPortalNicknameKey);
}

bool ZKNTrunkManagerImpl::hasPortalLoginParameters() const {
  return !portalToken_.isEmpty() && !portalDeviceID_.isEmpty();
}

bool ZKNTrunkManagerImpl::hasLoginParameters() const {
  return hasPortalLoginParameters() || (!account_.isEmpty() && !password_.isEmpty());
}

QString ZKNTrunkManagerImpl::portalLoginURLWithDeviceID(const QString& deviceID) const {
  const QString page = ZKNTrunkSettings::shared().portalLoginURL;
  if (page.isEmpty()) return QString();
  return QStringLiteral("%1?authType=5&deviceId=%2&actionType=2").arg(page, deviceID);
}

QString ZKNTrunkManagerImpl::portalLoginDeviceID() const {
  const auto& env = ZKNLibraryEnvironment::current();
  return ZKNTrunkPortalDeviceID(env.now(), platform::systemTimeZone(), ZKNUtilityAdditions::UUID());
}

// ---- Login ----

ZKNTrunkManagerImpl::Leg ZKNTrunkManagerImpl::storedLeg() const {
  // The portal leg wins when both sets of parameters are there; the account leg is the fallback
  // once the token is dropped.
  if (hasPortalLoginParameters()) return Leg::Portal;
  if (!account_.isEmpty() && !password_.isEmpty()) return Leg::Account;
  return Leg::None;
}

// Builds a signed login or logout request without sending it. Mail and password are arguments
// because logoutWithAccount may pass others than the stored ones; the portal leg ignores them.
std::shared_ptr<ZKNTrunkConnection> ZKNTrunkManagerImpl::loginConnection(Leg leg, const QString& mode,
                                                                         const QString& mail,
                                                                         const QString& password) const {
  const auto& env = ZKNLibraryEnvironment::current();
  const QString check = ZKNTrunkCheckSum(env.now(), env.timeZone(), ZKNTrunkSettings::shared().serviceKey());
  // A null check means there is no service key, so nothing can be signed; callers must handle the
  // null result.
  if (leg == Leg::None || check.isNull()) return nullptr;
  auto c = std::make_shared<ZKNTrunkConnection>(baseURL(), leg == Leg::Portal ? ZKNTrunkConnectPortalPage
                                                                               : ZKNTrunkConnectPage);
  if (leg == Leg::Portal) {
    c->addParameterValue(portalToken_, QStringLiteral("zkntoken"));
    c->addParameterValue(portalDeviceID_, QStringLiteral("deviceid"));
  } else {
    c->addParameterValue(mail, QStringLiteral("email"));
    c->addParameterValue(ZKNTrunkPasswordDigest(password), QStringLiteral("passwd"));
  }
  c->addParameterValue(serviceIdentifier(), QStringLiteral("cid"));
  c->addParameterValue(mode, QStringLiteral("mode"));
  c->addParameterValue(check, QStringLiteral("check"));
  if (leg == Leg::Portal)
    c->addParameterValue(
        ZKNTrunkCheck2(portalToken_, portalDeviceID_, static_cast<int>(QRandomGenerator::global()->bounded(10000))),
        QStringLiteral("check2"));
  c->addParameterValue(bundleVersion(), QStringLiteral("version"));
  return c;
}

void ZKNTrunkManagerImpl::connect(bool background, qint64 priority, bool synchronous, MessageCompletion completion) {
  // Nothing waits on the network here: a synchronous login is queued too.
  (void)synchronous;
  // A session answers at once unless a login is under way. With a session present that login is a
  // recovery, so the caller joins its waiters and is not handed an outdated session ID.
  if (session_ && !loginUnderWay_) return completeLater(completion, QString(), Error());
  login(background, priority, false, std::move(completion));
}

// Runs at most one login at a time. A call that finds one under way only adds its completion to
// the waiters; its own background, priority and recovery arguments have no effect.
void ZKNTrunkManagerImpl::login(bool background, qint64 priority, bool recovery, MessageCompletion completion) {
  if (completion) loginWaiters_.push_back(std::move(completion));
  if (loginUnderWay_) return;
  const Leg leg = storedLeg();
  auto c = loginConnection(leg, QStringLiteral("login"), account_, password_);
  if (!c) {
    // No parameters (or no key to sign with): no request, and no session.
    if (recovery) return failRecovery(ZKNTrunkParameterError());
    auto waiters = std::exchange(loginWaiters_, {});
    for (auto& waiter : waiters) completeLater(waiter, QString(), ZKNTrunkParameterError());
    return;
  }
  loginUnderWay_ = true;
  c->setBackground(background);
  c->setPriority(priority);
  std::weak_ptr<int> alive = alive_;
  // The raw pointer is enough: takeEntry moves the connection to finished_, which keeps it alive
  // until after this completion has run.
  ZKNTrunkConnection* raw = c.get();
  sendConnection(c, [this, alive, raw, leg, recovery](const QString& message, const Error& error) {
    if (alive.expired()) return;
    finishLogin(*raw, leg, recovery, message, error);
  });
}

void ZKNTrunkManagerImpl::finishLogin(const ZKNTrunkConnection& connection, Leg leg, bool recovery,
                                      const QString& message, const Error& error) {
  loginUnderWay_ = false;
  const auto values = ZKNTrunkLoginValues::parse(connection.receivedValues(), leg == Leg::Portal);
  Error result = error;
  if (!result && !values) result = ZKNTrunkParameterError();  // no session ID: no session
  if (result) {
    // This comes before the recovery branch, so both kinds of login drop the token. The next
    // storedLeg then falls back to account and password, or to no leg at all.
    if (leg == Leg::Portal && droppedPortalStatus(result, true)) dropPortalToken();
    if (recovery) return failRecovery(result);
  } else if (recovery) {
    // A session logged out meanwhile stays logged out.
    if (session_) {
      // The same session object lives on with a new ID, so holders of the pointer need not fetch
      // it again. The queued requests include the failed one that started the recovery and waits
      // to be sent again.
      session_->updateSessionID(values->sessionID);
      for (Entry& entry : queue_)
        entry.connection->replaceParameterValue(values->sessionID, QStringLiteral("sessionid"));
    }
  } else {
    session_ = std::make_shared<ZKNTrunkroomImpl>(values->sessionID, baseURL(), weak_from_this());
    session_->setAccount(account_);
    updateConnectionsSessionID();
    if (!values->userId.isNull()) session_->setUserId(values->userId);
    if (!values->nickname.isNull()) {
      session_->setNickname(values->nickname);
      writePortalNickname(values->nickname);
    }
    // An account sent by the server replaces the stored one, and the empty password removes the
    // old one. storedLeg cannot choose the account leg again until a password is set.
    if (!values->account.isNull()) {
      setAccount(values->account);
      setPassword(QString());
    }
  }
  // The list is emptied before the calls, so a waiter that logs in again is added to a new list
  // and not to the one being walked.
  auto waiters = std::exchange(loginWaiters_, {});
  for (auto& waiter : waiters) waiter(message, result);
}

void ZKNTrunkManagerImpl::failRecovery(const Error& error) {
  // The session is gone: every waiting request fails with the recovery's
  // error, once, so that no caller waits for good.
  session_.reset();
  // Queue and waiters are both emptied before any completion runs, since a completion may send a
  // new request or connect again. Those newcomers must not be cancelled or failed with the old
  // ones.
  std::vector<Entry> dropped = std::exchange(queue_, {});
  for (Entry& entry : dropped) {
    entry.connection->cancel();
    finished_.push_back(entry.connection);
  }
  auto waiters = std::exchange(loginWaiters_, {});
  for (Entry& entry : dropped)
    if (entry.completion) entry.completion(entry.connection->receivedMessage(), error);
  for (auto& waiter : waiters) waiter(QString(), error);
  scheduleUpdateConnections();
}

void ZKNTrunkManagerImpl::dropPortalToken() {
  writePortalToken(QString());
  writePortalNickname(QString());
}

// A request counts from the moment it is queued until its entry is taken out, whether or not it
// has been sent.
bool ZKNTrunkManagerImpl::hasLoginRequest(const QString& mode) const {
  for (const Entry& e : queue_) {
    const QString page = e.connection->interface();
    if ((page == ZKNTrunkConnectPage || page == ZKNTrunkConnectPortalPage) &&
        e.connection->parameterValueForName(QStringLiteral("mode")) == mode)
      return true;
  }
  return false;
}

bool ZKNTrunkManagerImpl::isConnecting() const { return hasLoginRequest(QStringLiteral("login")); }

bool ZKNTrunkManagerImpl::isDisconnecting() const { return hasLoginRequest(QStringLiteral("logout")); }

// ---- Logout ----

void ZKNTrunkManagerImpl::disconnect(MessageCompletion completion) {
  // With no session, or with a login or logout already queued, this only answers without an error
  // and leaves the state as it is.
  if (!session_ || isConnecting() || isDisconnecting()) return completeLater(completion, QString(), Error());
  logout(storedLeg(), account_, password_, std::move(completion));
}

void ZKNTrunkManagerImpl::logoutWithAccount(const QString& account, const QString& password,
                                            MessageCompletion completion) {
  if (!session_) return completeLater(completion, QString(), Error());
  // Given credentials are used only when complete. A mail without a password, for example, falls
  // back to the portal leg, or to no leg, which ends the session here without a request.
  if (!account.isEmpty() && !password.isEmpty()) return logout(Leg::Account, account, password, std::move(completion));
  logout(hasPortalLoginParameters() ? Leg::Portal : Leg::None, account_, password_, std::move(completion));
}

void ZKNTrunkManagerImpl::logout(Leg leg, const QString& mail, const QString& password, MessageCompletion completion) {
  // The session goes first, whatever the server answers. updateConnections then writes no session
  // ID into the logout request, and a recovery that answers meanwhile finds no session to renew.
  session_.reset();
  auto c = loginConnection(leg, QStringLiteral("logout"), mail, password);
  if (!c) return completeLater(completion, QString(), Error());
  std::weak_ptr<int> alive = alive_;
  sendConnection(c, [this, alive, leg, completion](const QString& message, const Error& error) {
    if (alive.expired()) return;
    if (leg == Leg::Portal && droppedPortalStatus(error, false)) dropPortalToken();
    if (completion) completion(message, error);
  });
}

// ---- Session helpers ----

std::shared_ptr<ZKNTrunkroom> ZKNTrunkManagerImpl::connectedTrunkroom() const { return session_; }

// Logs in if needed, registers the user on the session, then loads folders and devices. The user
// stays registered even when the loading fails.
void ZKNTrunkManagerImpl::prepareBrowsing(const void* user, BrowsingCompletion completion) {
  auto proceed = [this, user, completion](const QString& message, const Error& error) {
    // The session is tested as well as the error: a recovery that ends after a logout reports no
    // error but leaves no session.
    if (error || !session_) {
      if (completion) completion(false, message, error ? error : ZKNTrunkParameterError());
      return;
    }
    session_->addTrunkroomObserver(user);
    prepareBrowsingFolder(completion);
  };
  std::weak_ptr<int> alive = alive_;
  // Even with a session the work is queued, so both paths answer through a callback that runs
  // after this call has returned.
  if (session_) return later([alive, proceed] {
    if (!alive.expired()) proceed(QString(), Error());
  });
  connect(proceed);
}

void ZKNTrunkManagerImpl::prepareBrowsingFolder(BrowsingCompletion completion) {
  // The local copy keeps the session alive through both requests, even if a logout clears the
  // field between them.
  auto session = session_;
  if (!session) {
    if (completion) later([completion] { completion(false, QString(), ZKNTrunkParameterError()); });
    return;
  }
  session->updateFolders([session, completion](const QString& message, const Error& error) {
    if (error) {
      if (completion) completion(false, message, error);
      return;
    }
    // Devices are asked for only after the folders have loaded. An error here is not passed on:
    // the completion gets no error and the registration flag that the session holds.
    session->updateRegisteredDevices(false, [session, completion](const QString&, const Error&) {
      if (completion) completion(session->isSelfDeviceRegistered(), QString(), Error());
    });
  });
}

// ---- Devices ----

void ZKNTrunkManagerImpl::withSession(
    std::function<void(const std::shared_ptr<ZKNTrunkroomImpl>&, std::function<void()>)> work,
    std::function<void(const QString&, const Error&)> failed) {
  if (auto session = session_) return work(session, [] {});
  std::weak_ptr<int> alive = alive_;
  connect([this, alive, work, failed](const QString& message, const Error& error) {
    if (alive.expired()) return;
    auto session = session_;
    if (error || !session) return failed(message, error ? error : ZKNTrunkParameterError());
    // The call is a user of the session while it runs; leaving logs out.
    const void* token = this;
    session->addTrunkroomObserver(token);
    // The work must call its second argument on every path, after its last use of the session, or
    // this registration is not taken back.
    work(session, [session, token] { session->removeTrunkroomObserver(token); });
  });
}

void ZKNTrunkManagerImpl::updateRegisteredDevices(bool withDealers, DevicesCompletion completion) {
  withSession(
      [withDealers, completion](const std::shared_ptr<ZKNTrunkroomImpl>& session, std::function<void()> done) {
        session->updateRegisteredDevices(false, [session, withDealers, completion, done](const QString& message,
                                                                                         const Error& error) {
          // Without dealers, or after an error, one request is enough. The devices the session
          // holds are passed even with an error, unlike in runDeviceCall.
          if (error || !withDealers) {
            if (completion) completion(session->registeredDevices(), {}, message, error);
            return done();
          }
          session->getBtoBShopList([session, completion, done](const ZKNTrunkDealerList& dealers,
                                                               const QString& dealerMessage, const Error& dealerError) {
            if (completion) completion(session->registeredDevices(), dealers, dealerMessage, dealerError);
            done();
          });
        });
      },
      [completion](const QString& message, const Error& error) {
        if (completion) completion({}, {}, message, error);
      });
}

void ZKNTrunkManagerImpl::runDeviceCall(std::function<void(ZKNTrunkroomImpl&, MessageCompletion)> call,
                                        DeviceListCompletion completion) {
  withSession(
      [call, completion](const std::shared_ptr<ZKNTrunkroomImpl>& session, std::function<void()> done) {
        call(*session, [session, completion, done](const QString& message, const Error& error) {
          // An error gives an empty list, so an empty list alone does not mean that no device is
          // registered.
          if (completion) completion(error ? ZKNTrunkDeviceList() : session->registeredDevices(), message, error);
          done();
        });
      },
      [completion](const QString& message, const Error& error) {
        if (completion) completion({}, message, error);
      });
}

void ZKNTrunkManagerImpl::registerDevice(const QString& name, DeviceListCompletion completion) {
  // The name is copied into the closure, because the call may run only after a login has been
  // answered.
  runDeviceCall([name](ZKNTrunkroomImpl& s, MessageCompletion c) { s.registerDevice(name, std::move(c)); },
                std::move(completion));
}

void ZKNTrunkManagerImpl::unregisterDevice(const QString& pcid, DeviceListCompletion completion) {
  runDeviceCall([pcid](ZKNTrunkroomImpl& s, MessageCompletion c) { s.unregisterDevice(pcid, std::move(c)); },
                std::move(completion));
}

void ZKNTrunkManagerImpl::renameDevice(const QString& pcid, const QString& name, DeviceListCompletion completion) {
  runDeviceCall([pcid, name](ZKNTrunkroomImpl& s, MessageCompletion c) { s.renameDevice(pcid, name, std::move(c)); },
                std::move(completion));
}
