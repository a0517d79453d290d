/*
 * Sets up a client and a server that agree on keys and time, so requests can be run for real
 * within the test program. The constructor installs the account on the server and points the
 * shared settings at it; the test then takes a manager from makeManager() or a logged-in session
 * from connected(). Completions arrive while the loop spins, so a test waits with spinUntil() or
 * Outcome::wait(), and can then read the requests the server logged. Settings and environment are
 * shared by the whole program and are reset in the destructor.
 */
#pragma once

// A trunk manager over the loopback server's account, with the clock and
// the keys fixed and the login parameters in memory.

#include <gtest/gtest.h>

#include <QString>
#include <map>
#include <memory>
#include <optional>

#include "CloudTestSupport.h"
#include "cloud/account/ZKNTrunkManagerImpl.h"
#include "cloud/connection/ZKNTrunkSettings.h"
#include "cloud/trunkroom/ZKNTrunkroomImpl.h"
#include "foundation/ZKNCredentialStore.h"
#include "library/ZKNLibraryEnvironment.h"
#include "platform/core/Date.h"
#include "tools/trunkserver/TrunkAccount.h"

namespace cloudtest {

// Both keys are given to the client's settings and to the server's account, so the two sides
// cannot drift apart.
inline const QString kServiceKey = QStringLiteral("0123abcd4567efgh");
inline const QString kBookDataKey = QStringLiteral("bookdatakey-14");
// 2026-12-31 12:34:56 UTC.
inline const platform::TimeInterval kFixedNow =
    platform::dateFromUnixTime(1798720496.0);
// The same moment as kFixedNow, written as year, month, day, hour, minute and second. The server
// checks against these digits while the client's clock gives the number, so change them together.
inline const std::string kFixedNowDigits = "20261231123456";

class MemoryCredentialStore : public ZKNCredentialStore {
 public:
  std::optional<QString> read(const QString& account, bool* ok = nullptr) override {
    // A missing secret is not a failure: ok is true and the result empty, which a caller can tell
    // apart from a store that could not be read.
    if (ok) *ok = true;
    const auto it = secrets.find(account);
    if (it == secrets.end()) return std::nullopt;
    return it->second;
  }
  bool write(const QString& account, const QString& secret) override {
    secrets[account] = secret;
    return true;
  }
  bool remove(const QString& account) override {
    secrets.erase(account);
    return true;
  }
  // Open to the tests, which can plant secrets or look at what the manager stored.
  std::map<QString, QString> secrets;
};

class FixedClock : public ZKNLibraryEnvironment {
 public:
  bool useUTCTimeZone() const override { return true; }
  QTimeZone timeZone() const override { return platform::utcTimeZone(); }
  platform::TimeInterval now() const override { return time; }
  QString fourComponentsBundleVersion() const override { return QStringLiteral("1.0.0.0"); }
  // Answers the key itself, so messages can be compared without any translation.
  QString localizedString(const QString& key, const QString&) const override { return key; }
  // Can be changed during a test to let time pass; now() follows at once.
  platform::TimeInterval time = kFixedNow;
};

// A test class that needs a different account can start from this, change single fields and pass
// the result to the AccountTest constructor.
inline trunkserver::TrunkAccount::Config accountConfig() {
  trunkserver::TrunkAccount::Config config;
  config.serviceKey = kServiceKey.toStdString();
  config.checkTime = kFixedNowDigits;
  config.bookDataKey = kBookDataKey.toStdString();
  return config;
}

class AccountTest : public ::testing::Test {
 protected:
  explicit AccountTest(trunkserver::TrunkAccount::Config config = accountConfig()) : account(std::move(config)) {
    // Installed before the settings name the server, so the account is ready before the first
    // request.
    account.install(trusted.server);
    ZKNTrunkSettings settings;
    settings.trunkURL = trusted.baseURL();
    settings.trunkServiceURL2 = trusted.baseURL();
    settings.serviceKeyText = kServiceKey;
    settings.bookDataKeyText = kBookDataKey;
    settings.timeout = 2.0;
    ZKNTrunkSettings::setShared(settings);
    ZKNLibraryEnvironment::setCurrent(clock);
  }
  ~AccountTest() override {
    // This class gives up its manager first, while the settings and the environment it may use are
    // still in place.
    manager.reset();
    ZKNLibraryEnvironment::setCurrent(nullptr);
    ZKNTrunkSettings::setShared(ZKNTrunkSettings());
  }

  // A manager with the account's mail address and password stored.
  std::shared_ptr<ZKNTrunkManagerImpl> makeManager(bool portal = false) {
    // Stores one of two kinds of login. The store is not emptied, so calling this once for each
    // kind leaves both sets in it.
    if (portal) {
      store->secrets[ZKNTrunkPortalTokenKey] = QStringLiteral("portal-token");
      store->secrets[ZKNTrunkPortalDeviceIDKey] = QStringLiteral("portal-device");
    } else {
      store->secrets[ZKNTrunkAccountKey] = QStringLiteral("reader@example.com");
      store->secrets[ZKNTrunkPasswordKey] = QStringLiteral("Secret-Pass");
    }
    manager = std::make_shared<ZKNTrunkManagerImpl>(store);
    return manager;
  }

  // Logs in and answers the session.
  std::shared_ptr<ZKNTrunkroomImpl> connected(bool portal = false) {
    // An existing manager is kept, and portal then has no effect. A test can therefore call
    // makeManager(), change the stored secrets and log in afterwards.
    if (!manager) makeManager(portal);
    bool done = false;
    platform::Error error;
    manager->connect([&](const QString&, const platform::Error& e) {
      error = e;
      done = true;
    });
    // The login's completion comes from the loop, so the loop is run here until it has arrived.
    EXPECT_TRUE(spinUntil([&] { return done; }));
    EXPECT_FALSE(error) << error.localizedDescription().toStdString();
    // Drops the requests of the login, so pages() starts with the test's own.
    trusted.server.clearRequests();
    return manager->session();
  }

  // The pages the server saw, in order.
  std::vector<std::string> pages() const {
    std::vector<std::string> out;
    for (const auto& r : trusted.server.requests()) out.push_back(r.page);
    return out;
  }
  // Keeps the order and any repeated names, so a test can check the exact layout of a request.
  static std::vector<std::string> fieldNames(const trunkserver::LoggedRequest& r) {
    std::vector<std::string> names;
    for (const auto& [name, value] : r.fields) names.push_back(name);
    return names;
  }
  static std::string fieldValue(const trunkserver::LoggedRequest& r, const std::string& name) {
    for (const auto& [n, v] : r.fields)
      if (n == name) return v;
    // Tells a field that was not sent from one sent empty. If a name occurs twice, the first value
    // is returned.
    return "<none>";
  }

  // The account outlives the server, whose threads may still answer during its shutdown.
  trunkserver::TrunkAccount account;
  TrustedServer trusted;
  std::shared_ptr<FixedClock> clock = std::make_shared<FixedClock>();
  std::shared_ptr<MemoryCredentialStore> store = std::make_shared<MemoryCredentialStore>();
  std::shared_ptr<ZKNTrunkManagerImpl> manager;
};

// Collects one (message, error) completion.
struct Outcome {
  // Counted rather than flagged, so a test can also find a completion that was called twice.
  int calls = 0;
  QString message;
  platform::Error error;
  ZKNTrunkroom::MessageCompletion completion() {
    // Holds the address of this Outcome, which must stay in place until the call has come.
    return [this](const QString& m, const platform::Error& e) {
      ++calls;
      message = m;
      error = e;
    };
  }
  // The count is not reset, so once a call has come, a further wait() returns at once. Use a new
  // Outcome for each request.
  bool wait() { return spinUntil([this] { return calls > 0; }); }
};

}  // namespace cloudtest
