/*
 * Lets tests send real HTTPS requests to a loopback server and see how they end. While a
 * TrustedServer lives, the default TLS configuration accepts its certificate; the destructor puts
 * the earlier one back. A Recorder set as delegate counts the outcomes, and spinUntil runs the
 * event loop until one has come.
 */
#pragma once

#include <QSslCertificate>
#include <QSslConfiguration>
#include <functional>

#include "cloud/connection/ZKNTrunkConnection.h"
#include "cloud/connection/ZKNTrunkSettings.h"
#include "foundation/ZKNReachability.h"
#include "tests/support/EventLoopWaits.h"
#include "tools/trunkserver/TrunkServer.h"

namespace cloudtest {

constexpr int kWaitMs = zktest::kLoopWaitMs;
using zktest::drainEvents;
using zktest::spinPast;
using zktest::spinUntil;

// The loopback server, trusted for the fixture's lifetime as a system root
// would be, with the network reported reachable.
class TrustedServer {
 public:
  TrustedServer() : saved_(QSslConfiguration::defaultConfiguration()) {
    // The certificate is added to a copy, so saved_ stays unchanged for the destructor.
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
  // True after either outcome, so a wait on it does not hang on a failure.
  bool ended() const { return finished + failed > 0; }
};

}  // namespace cloudtest
