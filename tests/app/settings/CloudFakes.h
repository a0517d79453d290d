/*
 * Swaps the shared trunk and sync managers for in-memory fakes, so settings code can be driven
 * without a server. Both fakes log their requests as text in their own `calls`. Some requests are
 * answered through the main queue and need drain(), while others park their completion in a deque
 * until the test calls it with an answer of its choice. A CloudFakes object has to exist before
 * the code under test asks for a shared manager, and it must outlive that use.
 */
#pragma once

#include <QCoreApplication>
#include <QStringList>

#include <deque>
#include <functional>
#include <memory>

#include "cloud/ZKNSyncManager.h"
#include "cloud/ZKNTrunkErrors.h"
#include "library/neighbours/ZKNTrunkManager.h"
#include "platform/core/RunLoop.h"

namespace settingstest {

// Runs ten short rounds because answers chain: a connect completion that asks for the devices
// posts a second answer, which one round may not reach. processEvents doesn't wait, so a timer
// that is not yet due stays pending.
inline void drain() {
  for (int i = 0; i < 10; ++i) {
    platform::RunLoop::mainQueueAsync([] {});
    QCoreApplication::processEvents();
  }
}

struct FakeDevice : ZKNTrunkDevice {
  FakeDevice(QString p, QString n, QString k) : p_(std::move(p)), n_(std::move(n)), k_(std::move(k)) {}
  QString pcid() const override { return p_; }
  QString name() const override { return n_; }
  QString kind() const override { return k_; }
  QString p_, n_, k_;
};

// A row is pcid, name, kind in that order: {"p1", "Desk", "self"} gives pcid p1, name Desk, kind
// self. The list keeps the order of the rows, which tests use as table rows.
inline ZKNTrunkDeviceList devicesOf(std::initializer_list<std::array<const char*, 3>> rows) {
  ZKNTrunkDeviceList list;
  for (const auto& r : rows)
    list.push_back(std::make_shared<FakeDevice>(QString::fromUtf8(r[0]), QString::fromUtf8(r[1]), QString::fromUtf8(r[2])));
  return list;
}

// The stored login parameters in memory; device calls are answered from
// `devices` on the next loop turn and recorded in `calls`.
class FakeCloudTrunkManager : public ZKNTrunkManager {
 public:
  std::shared_ptr<ZKNTrunkroom> connectedTrunkroom() const override { return nullptr; }
  // Half a login counts as none: an account without a password gives false unless the portal token
  // and the portal device ID are both set.
  bool hasLoginParameters() const override {
    return (!account_.isEmpty() && !password_.isEmpty()) || hasPortalLoginParameters();
  }
  QString account() const override { return account_; }
  void setAccount(const QString& a) override { account_ = a; }
  QString password() const override { return password_; }
  void setPassword(const QString& p) override { password_ = p; }
  bool hasPortalLoginParameters() const override { return !token_.isEmpty() && !deviceID_.isEmpty(); }
  QString readPortalToken() const override { return token_; }
  void writePortalToken(const QString& t) override { token_ = t; }
  QString readPortalDeviceID() const override { return deviceID_; }
  void writePortalDeviceID(const QString& d) override { deviceID_ = d; }
  QString readPortalNickname() const override { return nickname_; }
  void writePortalNickname(const QString& n) override { nickname_ = n; }
  QString portalLoginURLWithDeviceID(const QString& deviceID) const override {
    // An empty page gives a null string, which is how a test makes the login address unavailable.
    return portalPage.isEmpty() ? QString() : portalPage + QStringLiteral("?deviceId=") + deviceID;
  }
  QString portalLoginDeviceID() const override { return QStringLiteral("new-device"); }
  void connect(bool, qint64 priority, bool async, MessageCompletion completion) override {
    calls << QStringLiteral("connect %1 %2").arg(priority).arg(async);
    // The error is copied now, so changing connectError afterwards affects the next connect and
    // not the answer already posted.
    platform::Error e = connectError;
    platform::RunLoop::mainQueueAsync([completion, e] { completion(QString(), e); });
  }
  void updateRegisteredDevices(bool withDealers, DevicesCompletion completion) override {
    calls << QStringLiteral("updateRegisteredDevices %1").arg(withDealers);
    auto d = devices;
    platform::RunLoop::mainQueueAsync([completion, d] { completion(d, QVariantList(), QString(), platform::Error()); });
  }
  void registerDevice(const QString& name, DeviceListCompletion completion) override {
    calls << QStringLiteral("registerDevice ") + name;
    // Unlike a rename, a registration gets no answer by itself, so a test can look at the waiting
    // state before it calls the stored completion.
    registrations.push_back(std::move(completion));
  }
  void renameDevice(const QString& pcid, const QString& name, DeviceListCompletion completion) override {
    calls << QStringLiteral("renameDevice %1 %2").arg(pcid, name);
    // The answer is the list as it stood, without the new name; a rename shows in `calls` alone.
    auto d = devices;
    platform::RunLoop::mainQueueAsync([completion, d] { completion(d, QString(), platform::Error()); });
  }

  QString account_, password_, token_, deviceID_, nickname_;
  QString portalPage = QStringLiteral("https://id.example.com/login");
  ZKNTrunkDeviceList devices;
  platform::Error connectError;
  QStringList calls;
  std::deque<DeviceListCompletion> registrations;
};

// Holds the account steps' completions for the test to answer.
class FakeCloudSyncManager : public ZKNSyncManager {
 public:
  // The two book condition requests drop their completions, so code waiting for such an answer
  // gets none from this fake.
  void getBookCondition(const std::shared_ptr<ZKNBook>&, bool, GetConditionCompletion) override {}
  void updateBookCondition(const std::shared_ptr<ZKNBook>&, bool, UpdateConditionCompletion) override {}
  void autoSyncAccount(const QString& account, const QString&, AccountCompletion completion) override {
    calls << QStringLiteral("autoSyncAccount ") + account;
    accounts.push_back(std::move(completion));
  }
  void autoSyncAccountSync(const QString& account, const QString&, LogoutCompletion completion) override {
    calls << QStringLiteral("autoSyncAccountSync ") + account;
    logouts.push_back(std::move(completion));
  }
  void autoSyncDevice(const QString& pcid, DeviceCompletion completion) override {
    calls << QStringLiteral("autoSyncDevice ") + pcid;
    removals.push_back(std::move(completion));
  }
  void syncLocal(qint64 priority, ReplyCompletion completion) override {
    calls << QStringLiteral("syncLocal %1").arg(priority);
    platform::Error e = syncError;
    later(completion, QString(), e);
  }
  void updateStoredBookConditions(bool async, ReplyCompletion completion) override {
    calls << QStringLiteral("updateStoredBookConditions %1").arg(async);
    later(completion, QString(), platform::Error());
  }
  void setConditionSync(bool on) override { calls << QStringLiteral("setConditionSync %1").arg(on); }
  bool isConditionSync() override {
    // Counted so that a test can tell how often the window asks.
    ++conditionSyncReads;
    return conditionSync;
  }
  bool conditionSync = true;
  int conditionSyncReads = 0;

  std::deque<AccountCompletion> accounts;
  std::deque<LogoutCompletion> logouts;
  std::deque<DeviceCompletion> removals;
  platform::Error syncError;
  QStringList calls;
};

// Installs the fakes for one test and takes them away after it.
struct CloudFakes {
  std::shared_ptr<FakeCloudTrunkManager> trunk = std::make_shared<FakeCloudTrunkManager>();
  std::shared_ptr<FakeCloudSyncManager> sync = std::make_shared<FakeCloudSyncManager>();
  CloudFakes() {
    ZKNTrunkManager::setSharedManager(trunk);
    ZKNSyncManager::setSharedManager(sync);
  }
  ~CloudFakes() {
    // Posted completions run while the fakes are still installed; run later, they would find the
    // shared managers gone.
    drain();
    ZKNTrunkManager::setSharedManager(nullptr);
    ZKNSyncManager::setSharedManager(nullptr);
  }
};

// The status travels as a qint64 in the error's details beside the interface name, so statuses
// 1003 and 1004 from "trunk_connect.asp" differ in that one value.
inline platform::Error serverStatus(const char* interface, qint64 status) {
  return platform::Error(ZKNTrunkErrorDomain, ZKNTrunkErrorServerStatus,
                         {{ZKNTrunkInterfaceKey, QString::fromLatin1(interface)},
                          {ZKNTrunkStatusKey, QVariant::fromValue<qint64>(status)}});
}

}  // namespace settingstest
