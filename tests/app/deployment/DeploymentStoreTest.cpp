/*
 * Describes a loopback trunk server in a user's deployment file and checks that loading this file
 * is enough for the real trunk manager to connect. The values pass from the file through
 * ZKDeployment::load() into the shared settings and the default SSL configuration, which the
 * manager then relies on. These belong to the whole process, so the test puts them back at the
 * end.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSslConfiguration>

#include "app/ZKDeployment.h"
#include "cloud/account/ZKNTrunkManagerImpl.h"
#include "foundation/ZKNReachability.h"
#include "platform/core/Bundle.h"
#include "support/EventLoopWaits.h"
#include "support/TestEnvironment.h"
#include "tests/cloud/AccountFixture.h"
#include "tools/trunkserver/TrunkAccount.h"
#include "tools/trunkserver/TrunkServer.h"

namespace {

// Only the user's deployment file tells the real trunk manager where the
// store is, which keys it shares and which authority signed its certificate.
TEST(DeploymentStore, TheUsersFileLeadsTheRealManagerToTheStore) {
  trunkserver::TrunkAccount::Config config;
  // The account and the file below must share both keys. The service key needs 16 characters, or
  // the deployment refuses it.
  config.serviceKey = "demo0service0key";
  config.bookDataKey = "demobookdata14";
  trunkserver::TrunkAccount account(config);
  trunkserver::TrunkServer server;
  ASSERT_TRUE(server.isValid());
  account.install(server);

  const QString base = QString::fromStdString(zktest::makeTempDir("deployment-store").string());
  QDir().mkpath(base + "/config/zkreader");
  QFile file(base + "/config/zkreader/deployment.json");
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // One address serves as both URLs. A single arg() call with several values fills the places in
  // one pass, so a percent sign inside a value is not taken for another place.
  file.write(QStringLiteral(R"({"trunk URL": "%1", "trunk service URL2": "%1", "trunk service key": "%2",
      "book data key": "%3", "trunk CA file": "%4"})")
                 .arg(QString::fromStdString(server.baseURL()), QString::fromStdString(config.serviceKey),
                      QString::fromStdString(config.bookDataKey),
                      QString::fromStdString(server.certificatePath()))
                 .toUtf8());
  // Closing writes out the buffered text, which load() would otherwise not find in full.
  file.close();
  qputenv("XDG_CONFIG_HOME", (base + "/config").toUtf8());
  // Names a directory that was not created, so a deployment file of the machine running the test
  // cannot join in.
  qputenv("XDG_CONFIG_DIRS", (base + "/none").toUtf8());
  // Must be taken before load(), which adds the server's authority to the default configuration.
  const QSslConfiguration saved = QSslConfiguration::defaultConfiguration();
  const ZKDeployment deployment = ZKDeployment::load();
  EXPECT_TRUE(deployment.problems.isEmpty()) << deployment.message().toStdString();
  // Set by hand, so the result does not depend on the network state of the machine.
  ZKNReachability::sharedReachability().setReachable(true);

  auto store = std::make_shared<cloudtest::MemoryCredentialStore>();
  store->secrets[ZKNTrunkAccountKey] = QString::fromStdString(config.mail);
  store->secrets[ZKNTrunkPasswordKey] = QString::fromStdString(config.password);
  auto manager = std::make_shared<ZKNTrunkManagerImpl>(store);
  bool done = false;
  platform::Error error;
  manager->connect([&](const QString&, const platform::Error& e) {
    error = e;
    done = true;
  });
  // The answer comes through a callback, so the event loop has to run until it arrives.
  ASSERT_TRUE(zktest::spinUntil([&] { return done; }));
  EXPECT_FALSE(error) << error.localizedDescription().toStdString();
  EXPECT_TRUE(manager->session());
  ASSERT_FALSE(server.requests().empty());
  EXPECT_EQ(server.requests().front().page, "trunk_connect.asp");

  // The manager goes first, while the settings it worked with are still in place.
  manager.reset();
  QSslConfiguration::setDefaultConfiguration(saved);
  platform::Bundle::mainBundle().setTableOverrides(ZKDeployment::TableName, {});
  ZKNTrunkSettings::setShared(ZKNTrunkSettings());
  ZKNZkdlSettings::setShared(ZKNZkdlSettings());
  qunsetenv("XDG_CONFIG_HOME");
  qunsetenv("XDG_CONFIG_DIRS");
}

}  // namespace
