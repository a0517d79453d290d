#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <functional>

#include "cloud/connection/ZKNTrunkConnection.h"
#include "cloud/connection/ZKNTrunkSettings.h"
#include "foundation/ZKNReachability.h"
#include "tools/trunkserver/TrunkServer.h"

namespace cloudtest {

// Generous: the tests run under the sanitizers on a shared machine.
constexpr int kWaitMs = 20000;

inline bool spinUntil(const std::function<bool()>& done, int timeoutMs = kWaitMs) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > timeoutMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
  }
  return true;
}

inline void spinFor(int ms) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < ms)
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
}

// The loopback server, trusted for the fixture's lifetime as a system root
// would be, with the network reported reachable.
class TrustedServer {
 public:
  TrustedServer() : saved_(QSslConfiguration::defaultConfiguration()) {
    QSslConfiguration trusting = saved_;
    trusting.addCaCertificates(QSslCertificate::fromPath(QString::fromStdString(server.certificatePath())));
    QSslConfiguration::setDefaultConfiguration(trusting);
    ZKNReachability::sharedReachability().setReachable(true);
  }
  ~TrustedServer() { QSslConfiguration::setDefaultConfiguration(saved_); }

  QString baseURL() const { return QString::fromStdString(server.baseURL()); }

  trunkserver::TrunkServer server;

 private:
  QSslConfiguration saved_;
};

// Records how asynchronous requests end.
struct Recorder : ZKNTrunkConnectionDelegate {
  int finished = 0;
  int failed = 0;
  platform::Error error;
  void trunkConnectionDidFinish(ZKNTrunkConnection&) override { ++finished; }
  void trunkConnectionDidFail(ZKNTrunkConnection&, const platform::Error& e) override {
    ++failed;
    error = e;
  }
  bool ended() const { return finished + failed > 0; }
};

}  // namespace cloudtest
