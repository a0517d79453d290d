/*
 * Keeps the requests in one queue and sends them one at a time. A request enters through
 * sendConnection, is sorted by priority, and leaves through the finish or fail callback, which
 * takes its entry out, schedules the next send and calls its completion. When the server reports a
 * lost session, the request stays queued while a recovery login runs, and is then sent once more.
 * A repeating timer renews an idle session, and the last calls fetch information that needs no
 * session.
 */
#include "cloud/account/ZKNTrunkManagerImpl.h"

#include <algorithm>

#include "cloud/ZKNTrunkErrors.h"
#include "cloud/connection/ZKNTrunkSettings.h"
#include "cloud/trunkroom/ZKNTrunkroomImpl.h"
#include "foundation/ZKNCredentialStore.h"
#include "foundation/ZKNUtilityAdditions.h"
#include "library/ZKNLibraryEnvironment.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"

using platform::Error;

ZKNTrunkManagerImpl::ZKNTrunkManagerImpl(std::shared_ptr<ZKNCredentialStore> store) : store_(std::move(store)) {
  if (store_) {
    // A key without a value gives a null string, which the login checks treat as missing.
    auto read = [this](const QString& key) { return store_->read(key).value_or(QString()); };
    account_ = read(ZKNTrunkAccountKey);
    password_ = read(ZKNTrunkPasswordKey);
    portalToken_ = read(ZKNTrunkPortalTokenKey);
    portalDeviceID_ = read(ZKNTrunkPortalDeviceIDKey);
  }
  updateTimer_ = platform::Timer::scheduledTimer(KeepAliveInterval, true, [this](platform::Timer&) { keepAliveTick(); });
}

ZKNTrunkManagerImpl::~ZKNTrunkManagerImpl() {
  if (updateTimer_) updateTimer_->invalidate();
  // Cancelled requests get no answer from here; queued closures that hold alive_ weakly stop once
  // the manager is gone.
  for (Entry& entry : queue_) entry.connection->cancel();
}

QString ZKNTrunkManagerImpl::baseURL() { return ZKNTrunkSettings::shared().trunkURL; }

QString ZKNTrunkManagerImpl::bundleVersion() { return ZKNLibraryEnvironment::current().fourComponentsBundleVersion(); }

// ---- The queue ----

void ZKNTrunkManagerImpl::sendConnection(std::shared_ptr<ZKNTrunkConnection> connection, Completion completion) {
  if (!connection) return;
  connection->setDelegate(this);
  queue_.push_back(Entry{std::move(connection), std::move(completion)});
  updateConnections();
}

void ZKNTrunkManagerImpl::updateConnections() {
  // The stable sort keeps requests of equal priority in the order they were queued.
  std::stable_sort(queue_.begin(), queue_.end(),
                   [](const Entry& a, const Entry& b) { return a.connection->priorityCompare(*b.connection); });
  if (queue_.empty()) return;
  for (const Entry& entry : queue_)
    if (entry.connection->isConnecting()) return;
  ZKNTrunkConnection& next = *queue_.front().connection;
  // Written just before sending, so a request queued under an older session still goes out with
  // the current ID.
  if (session_) next.replaceParameterValue(session_->sessionID(), QStringLiteral("sessionid"));
  next.send();
}

void ZKNTrunkManagerImpl::scheduleUpdateConnections() {
  std::weak_ptr<int> alive = alive_;
  // Deferred because callers may be inside a connection's callback; clearing finished_ there could
  // destroy the connection that is still reporting.
  platform::RunLoop::mainQueueAsync([this, alive] {
    if (alive.expired()) return;
    finished_.clear();
    updateConnections();
  });
}

void ZKNTrunkManagerImpl::updateConnectionsSessionID() {
  if (!session_) return;
  for (Entry& entry : queue_)
    if (!entry.connection->isConnecting())
      entry.connection->replaceParameterValue(session_->sessionID(), QStringLiteral("sessionid"));
}

ZKNTrunkManagerImpl::Connections ZKNTrunkManagerImpl::connectionsWithInterface(const QString& interface) const {
  Connections found;
  for (const Entry& entry : queue_)
    if (entry.connection->interface() == interface) found.push_back(entry.connection);
  return found;
}

// Removed requests get no answer: the completion is discarded with the entry. The next send is
// scheduled because the running request may have been among them.
void ZKNTrunkManagerImpl::removeEntries(const std::function<bool(const ZKNTrunkConnection&)>& match) {
  bool removed = false;
  for (auto it = queue_.begin(); it != queue_.end();) {
    if (!match(*it->connection)) {
      ++it;
      continue;
    }
    it->connection->cancel();
    finished_.push_back(it->connection);
    it = queue_.erase(it);
    removed = true;
  }
  if (removed) scheduleUpdateConnections();
}

void ZKNTrunkManagerImpl::cancelConnectionsWithInterface(const QString& interface) {
  removeEntries([&](const ZKNTrunkConnection& c) { return c.interface() == interface; });
}

void ZKNTrunkManagerImpl::cancelConnectionsWithInterface(const QString& interface, qint64 priority) {
  removeEntries([&](const ZKNTrunkConnection& c) { return c.interface() == interface && c.priority() == priority; });
}

void ZKNTrunkManagerImpl::cancelConnectionsWithInterface(const QString& interface, const QStringList& identifiers) {
  removeEntries([&](const ZKNTrunkConnection& c) {
    // A request without an identifier is never matched, even if the list holds an empty string.
    return c.interface() == interface && !c.identifier().isEmpty() && identifiers.contains(c.identifier());
  });
}

ZKNTrunkManagerImpl::Entry ZKNTrunkManagerImpl::takeEntry(ZKNTrunkConnection& connection) {
  const auto it = std::find_if(queue_.begin(), queue_.end(),
                               [&](const Entry& e) { return e.connection.get() == &connection; });
  // An unknown connection gives an empty entry, whose null completion the callers skip.
  if (it == queue_.end()) return Entry{};
  Entry entry = std::move(*it);
  queue_.erase(it);
  finished_.push_back(entry.connection);
  return entry;
}

void ZKNTrunkManagerImpl::trunkConnectionDidFinish(ZKNTrunkConnection& connection) {
  // The entry leaves the queue before its completion runs, so a request sent from there is not
  // held back by this one.
  Entry entry = takeEntry(connection);
  scheduleUpdateConnections();
  if (entry.completion) entry.completion(connection.receivedMessage(), Error());
}

void ZKNTrunkManagerImpl::trunkConnectionDidFail(ZKNTrunkConnection& connection, const Error& error) {
  const bool isLogin = connection.interface() == ZKNTrunkConnectPage ||
                       connection.interface() == ZKNTrunkConnectPortalPage;
  const auto it = std::find_if(queue_.begin(), queue_.end(),
                               [&](const Entry& e) { return e.connection.get() == &connection; });
  // A failed login is not recovered, as that would start a login from a login.
  if (it != queue_.end() && session_ && !isLogin && !it->recovered && ZKNTrunkErrorIsStatus1002(error)) {
    // Kept in the queue; the login goes first (priority 0) and the request
    // is sent again with the new session ID, once.
    it->recovered = true;
    // The flag is set before this call because login() may add to, sort or empty the queue, after
    // which the iterator cannot be used. The caller is answered only after the second try, or by
    // failRecovery.
    login(true, 0, true, nullptr);
    return;
  }
  Entry entry = takeEntry(connection);
  scheduleUpdateConnections();
  // A background login fails without the notification; a foreground one posts it before its
  // completion runs.
  if (!connection.isBackground() && ZKNTrunkErrorIsConnectStatus1003(error))
    platform::NotificationCenter::defaultCenter().postNotificationName(
        ZKNTrunkManagerUnregisterAccountConnectionNotification, &connection);
  if (entry.completion) entry.completion(connection.receivedMessage(), error);
}

// ---- Keep-alive ----

void ZKNTrunkManagerImpl::keepAliveTick() {
  if (!session_ || !session_->lastSentDate()) return;
  if (shouldUseUpdateSession_ && !shouldUseUpdateSession_()) return;
  // The idle time must exceed the limit; an equal one waits for the next tick.
  if (ZKNLibraryEnvironment::current().now() - *session_->lastSentDate() > SessionIdleLimit) updateSession();
}

void ZKNTrunkManagerImpl::updateSession() {
  if (session_) session_->updateSession(nullptr);
}

// ---- Requests without a session ----

namespace {

std::shared_ptr<ZKNTrunkConnection> plainConnection(const QString& base, const QString& page) {
  return std::make_shared<ZKNTrunkConnection>(base, page);
}

}  // namespace

void ZKNTrunkManagerImpl::getSynchronizeStatus(const QString& mode, qint64 priority,
                                               std::function<void(bool, const QString&, const Error&)> completion) {
  auto c = plainConnection(baseURL(), QStringLiteral("get_synchronize_status.asp"));
  c->addParameterValue(serviceIdentifier(), QStringLiteral("cid"));
  c->addParameterValue(bundleVersion(), QStringLiteral("version"));
  c->addParameterValue(mode, QStringLiteral("mode"));
  c->setPriority(priority);
  sendConnection(c, [c, completion](const QString& message, const Error& error) {
    // The first value must be exactly "OK". Any other answer gives false without an error, so
    // callers must look at both.
    const bool ok = !error && !c->receivedValues().isEmpty() && c->receivedValues().first() == QLatin1String("OK");
    if (completion) completion(ok, message, error);
  });
}

void ZKNTrunkManagerImpl::getReaderVersion(
    std::function<void(const QString&, const QString&, const QUrl&, const QString&, const Error&)> completion) {
  auto c = plainConnection(baseURL(), QStringLiteral("get_readerversion.asp"));
  c->addParameterValue(serviceIdentifier(), QStringLiteral("cid"));
  sendConnection(c, [c, completion](const QString& message, const Error& error) {
    const QStringList& v = c->receivedValues();
    const bool ok = !error;
    // Missing values stay empty: with two values received, both texts are set and the address is
    // an empty QUrl.
    const QString first = ok && v.size() > 0 ? v.at(0) : QString();
    const QString second = ok && v.size() > 1 ? v.at(1) : QString();
    const QUrl url = ok && v.size() > 2 ? QUrl(v.at(2)) : QUrl();
    if (completion) completion(first, second, url, message, error);
  });
}

void ZKNTrunkManagerImpl::trunkServiceInformation(std::function<void(qint64, const QString&, const Error&)> completion) {
  auto c = plainConnection(ZKNTrunkSettings::shared().trunkServiceURL2, QStringLiteral("trunk_service_info.asp"));
  sendConnection(c, [c, completion](const QString& message, const Error& error) {
    // After an error the received status is not used; the caller gets UnreadableStatus instead.
    if (completion) completion(error ? ZKNTrunkConnection::UnreadableStatus : c->receivedStatus(), message, error);
  });
}
