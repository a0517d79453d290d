/*
 * Gives a cloud benchmark a local server with one account, shared settings that point at it and a
 * manager that logs in with credentials from memory. Rig puts these together in its constructor;
 * login() then starts a connection and turns the event loop until the answer is in. The settings
 * are shared by the whole process, so keep one Rig alive at a time: a second would replace them,
 * and either destructor resets them.
 */
#pragma once

// A loopback account with its settings installed and a trunk manager over
// it, for the cloud benchmarks.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

#include "cloud/account/ZKNTrunkManagerImpl.h"
#include "cloud/connection/ZKNTrunkSettings.h"
#include "foundation/ZKNCredentialStore.h"
#include "tests/cloud/CloudTestSupport.h"
#include "tools/trunkserver/TrunkAccount.h"

namespace cloudbench {

// This and the next value go into both the server's config and the client's settings, so the two
// ends agree.
const QString kKey = QStringLiteral("0123abcd4567efgh");
const QString kBookDataKey = QStringLiteral("bookdatakey-14");

// The statics build the application once, on the first call. argc and argv are static too because
// QCoreApplication keeps referring to them.
inline void ensureApp() {
  static int argc = 1;
  static char name[] = "bench_cloud";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
}

// Answers the two account keys with fixed values. Any other key gives nullopt with ok set to true,
// meaning absent and not unreadable. Writes and removals report success but change nothing.
class MemoryStore : public ZKNCredentialStore {
 public:
  std::optional<QString> read(const QString& key, bool* ok) override {
    if (ok) *ok = true;
    if (key == ZKNTrunkAccountKey) return QStringLiteral("reader@example.com");
    if (key == ZKNTrunkPasswordKey) return QStringLiteral("Secret-Pass");
    return std::nullopt;
  }
  bool write(const QString&, const QString&) override { return true; }
  bool remove(const QString&) override { return true; }
};

// A server with one account, its settings installed, and a manager over it.
struct Rig {
  explicit Rig(int loginDelayMs = 0) : account(config(loginDelayMs)) {
    ensureApp();
    account.install(trusted.server);
    ZKNTrunkSettings settings;
    settings.trunkURL = trusted.baseURL();
    settings.serviceKeyText = kKey;
    settings.bookDataKeyText = kBookDataKey;
    ZKNTrunkSettings::setShared(settings);
    // Made last, when the settings it works with are already shared.
    manager = std::make_shared<ZKNTrunkManagerImpl>(std::make_shared<MemoryStore>());
  }
  ~Rig() {
    // Members are destroyed only after this body, so the manager is released by hand while the
    // settings and the server still exist.
    manager.reset();
    ZKNTrunkSettings::setShared(ZKNTrunkSettings());
  }
  // Static, since it runs in the initializer list before any member exists.
  static trunkserver::TrunkAccount::Config config(int delay) {
    trunkserver::TrunkAccount::Config c;
    c.serviceKey = kKey.toStdString();
    c.loginDelayMs = delay;
    c.bookDataKey = kBookDataKey.toStdString();
    return c;
  }
  // Spins until `done`, answering the longest single turn of the loop.
  static qint64 spin(const std::function<bool()>& done) {
    // Counted in nanoseconds, so 2,500,000 means 2.5 ms. The result is 0 if `done` holds at the
    // first check. There is no time limit, so `done` has to come true at some point.
    qint64 longest = 0;
    QElapsedTimer turn;
    while (!done()) {
      turn.start();
      QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
      longest = std::max(longest, turn.nsecsElapsed());
    }
    return longest;
  }
  bool login() {
    bool done = false, ok = false;
    // The callback writes to locals by reference, which works because spin() keeps this frame
    // alive until it has run.
    manager->connect([&](const QString&, const platform::Error& e) {
      ok = !e;
      done = true;
    });
    spin([&] { return done; });
    return ok;
  }

  // Declared before the server it is installed on, so it is destroyed after it.
  trunkserver::TrunkAccount account;
  cloudtest::TrustedServer trusted;
  std::shared_ptr<ZKNTrunkManagerImpl> manager;
};

}  // namespace cloudbench
