#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <memory>
#include <vector>

#include "cloud/connection/ZKNTrunkConnection.h"
#include "library/neighbours/ZKNTrunkManager.h"
#include "platform/core/Date.h"

class ZKNCredentialStore;
class ZKNTrunkroomImpl;
namespace platform {
class Timer;
}

// Names under which the login parameters are kept in the credential store;
// the nickname is a user default.
inline const QString ZKNTrunkAccountKey = QStringLiteral("zkn trunkroom account");
inline const QString ZKNTrunkPasswordKey = QStringLiteral("zkn trunkroom password");
inline const QString ZKNTrunkPortalTokenKey = QStringLiteral("zkn trunkroom portal token");
inline const QString ZKNTrunkPortalDeviceIDKey = QStringLiteral("zkn trunkroom portal device ID");
inline const QString ZKNTrunkPortalNicknameKey = QStringLiteral("zkn trunkroom portal nickname");

inline const QString ZKNTrunkConnectPage = QStringLiteral("trunk_connect.asp");
inline const QString ZKNTrunkConnectPortalPage = QStringLiteral("trunk_connect_portal.asp");

// The account: the stored login parameters, both login legs, the one
// request queue (lower priority first, one request at a time), recovery of a
// lost session, the keep-alive timer and the requests that need no session.
// Everything runs on the main thread and nothing there waits on the
// network: a call asked to be synchronous is queued and completes later.
class ZKNTrunkManagerImpl : public ZKNTrunkManager,
                            private ZKNTrunkConnectionDelegate,
                            public std::enable_shared_from_this<ZKNTrunkManagerImpl> {
 public:
  using Completion = ZKNTrunkConnection::Completion;
  using Connections = std::vector<std::shared_ptr<ZKNTrunkConnection>>;

  static constexpr double KeepAliveInterval = 60;
  static constexpr double SessionIdleLimit = 1680;

  // The login parameters are read from the store once, here.
  explicit ZKNTrunkManagerImpl(std::shared_ptr<ZKNCredentialStore> store);
  ~ZKNTrunkManagerImpl() override;
  ZKNTrunkManagerImpl(const ZKNTrunkManagerImpl&) = delete;
  ZKNTrunkManagerImpl& operator=(const ZKNTrunkManagerImpl&) = delete;

  // ---- The queue ----
  void sendConnection(std::shared_ptr<ZKNTrunkConnection> connection, Completion completion);
  // The queued and running requests of the page; empty when none.
  Connections connectionsWithInterface(const QString& interface) const;
  void cancelConnectionsWithInterface(const QString& interface) override;
  void cancelConnectionsWithInterface(const QString& interface, qint64 priority) override;
  void cancelConnectionsWithInterface(const QString& interface, const QStringList& identifiers) override;
  // Starts the first queued request when none runs.
  void updateConnections();
  // The session's ID into every queued request that is not running.
  void updateConnectionsSessionID();
  size_t numberOfConnections() const { return queue_.size(); }

  // ---- Session ----
  std::shared_ptr<ZKNTrunkroom> connectedTrunkroom() const override;
  std::shared_ptr<ZKNTrunkroomImpl> session() const { return session_; }
  using ZKNTrunkManager::connect;
  void connect(bool background, qint64 priority, bool synchronous, MessageCompletion completion) override;
  void disconnect(MessageCompletion completion) override;
  void logoutWithAccount(const QString& account, const QString& password, MessageCompletion completion) override;
  bool isConnecting() const override;
  bool isDisconnecting() const override;
  void prepareBrowsing(const void* user, BrowsingCompletion completion) override;
  void prepareBrowsingFolder(BrowsingCompletion completion);
  void updateSession();

  // ---- Login parameters ----
  bool hasLoginParameters() const override;
  bool hasPortalLoginParameters() const override;
  QString account() const override { return account_; }
  void setAccount(const QString& account) override;
  QString password() const override { return password_; }
  void setPassword(const QString& password) override;
  QString readPortalToken() const override { return portalToken_; }
  void writePortalToken(const QString& token) override;
  QString readPortalDeviceID() const override { return portalDeviceID_; }
  void writePortalDeviceID(const QString& deviceID) override;
  QString readPortalNickname() const override;
  void writePortalNickname(const QString& nickname) override;
  QString portalLoginURLWithDeviceID(const QString& deviceID) const override;
  QString portalLoginDeviceID() const override;

  // ---- Devices ----
  void updateRegisteredDevices(bool withDealers, DevicesCompletion completion) override;
  void registerDevice(const QString& name, DeviceListCompletion completion) override;
  void unregisterDevice(const QString& pcid, DeviceListCompletion completion) override;
  void renameDevice(const QString& pcid, const QString& name, DeviceListCompletion completion) override;

  // ---- Requests without a session ----
  void getSynchronizeStatus(const QString& mode, qint64 priority,
                            std::function<void(bool ok, const QString& message, const platform::Error& error)>
                                completion) override;
  void getReaderVersion(std::function<void(const QString& first, const QString& second, const QUrl& url,
                                           const QString& message, const platform::Error& error)>
                            completion) override;
  void trunkServiceInformation(
      std::function<void(qint64 status, const QString& message, const platform::Error& error)> completion) override;

  // ---- Keep-alive ----
  // Asked before each keep-alive request; false suppresses it.
  void setShouldUseUpdateSession(std::function<bool()> ask) { shouldUseUpdateSession_ = std::move(ask); }
  // What the timer does every minute.
  void keepAliveTick();

  // The trunk room's base URL ("trunk URL").
  static QString baseURL();
  static QString serviceIdentifier() { return QStringLiteral("mac"); }
  static QString bundleVersion();

 private:
  struct Entry {
    std::shared_ptr<ZKNTrunkConnection> connection;
    Completion completion;
    bool recovered = false;  // already resent once after a lost session
  };
  enum class Leg { None, Portal, Account };

  void trunkConnectionDidFinish(ZKNTrunkConnection& connection) override;
  void trunkConnectionDidFail(ZKNTrunkConnection& connection, const platform::Error& error) override;
  // Takes the entry out of the queue; the connection lives until the next turn.
  Entry takeEntry(ZKNTrunkConnection& connection);
  void scheduleUpdateConnections();
  void removeEntries(const std::function<bool(const ZKNTrunkConnection&)>& match);

  Leg storedLeg() const;
  std::shared_ptr<ZKNTrunkConnection> loginConnection(Leg leg, const QString& mode, const QString& mail,
                                                      const QString& password) const;
  // Starts a login unless one is under way; `completion` joins it either way.
  void login(bool background, qint64 priority, bool recovery, MessageCompletion completion);
  void finishLogin(const ZKNTrunkConnection& connection, Leg leg, bool recovery, const QString& message,
                   const platform::Error& error);
  void failRecovery(const platform::Error& error);
  void logout(Leg leg, const QString& mail, const QString& password, MessageCompletion completion);
  void dropPortalToken();
  // A login-page request of that mode is queued or running.
  bool hasLoginRequest(const QString& mode) const;
  // Runs `work` with a session, opening one (and closing it after) when none is open.
  void withSession(std::function<void(const std::shared_ptr<ZKNTrunkroomImpl>& session,
                                      std::function<void()> done)> work,
                   std::function<void(const QString& message, const platform::Error& error)> failed);
  void runDeviceCall(std::function<void(ZKNTrunkroomImpl&, MessageCompletion)> call, DeviceListCompletion completion);
  bool storeSecret(const QString& key, const QString& value);

  std::shared_ptr<ZKNCredentialStore> store_;
  QString account_, password_, portalToken_, portalDeviceID_;
  std::vector<Entry> queue_;
  Connections finished_;  // released on the next turn
  std::shared_ptr<ZKNTrunkroomImpl> session_;
  std::vector<MessageCompletion> loginWaiters_;
  bool loginUnderWay_ = false;
  std::shared_ptr<platform::Timer> updateTimer_;
  std::function<bool()> shouldUseUpdateSession_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
