/*
 * Checks how deployment files are found, merged, checked and put to use. ZKDeployment::read() lays
 * the override files over the resources' table in the given order and collects faults while it
 * keeps the readable values. install() passes the result to the shared trunk and link settings,
 * the bundle's string table and the default SSL configuration, and load() goes from the config
 * directories to the installed settings in one call. The fixture provides a temporary directory
 * for the files and resets most of the process-wide state after each test.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>

#include "app/ZKDeployment.h"
#include "platform/core/Bundle.h"
#include "support/TestEnvironment.h"
#include "tools/trunkserver/TrunkServer.h"

namespace {

// The string table that install() overrides in the bundle. The resources hold it as a JSON file of
// the same name.
const QString kTable = QStringLiteral("Trunkroom");

class Deployment : public ::testing::Test {
 protected:
  void SetUp() override { base_ = QString::fromStdString(zktest::makeTempDir("deployment").string()); }
  // Installed values belong to the whole process, and without this they would show up in the next
  // test. The default SSL configuration is not among them, so a test that changes it has to
  // restore it itself.
  void TearDown() override {
    platform::Bundle::mainBundle().setTableOverrides(kTable, {});
    ZKNTrunkSettings::setShared(ZKNTrunkSettings());
    ZKNZkdlSettings::setShared(ZKNZkdlSettings());
    qunsetenv("XDG_CONFIG_HOME");
    qunsetenv("XDG_CONFIG_DIRS");
  }
  // The name may contain directories, which are created as needed. The file is closed when the
  // function returns, so the caller can read the path at once. The check is an EXPECT because a
  // fatal assertion cannot be used in a function that returns a value.
  QString write(const QString& name, const QByteArray& bytes) {
    const QString path = base_ + u'/' + name;
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
  }
  static QString resourceTable() {
    return platform::Bundle::mainBundle().resourcePath() + QStringLiteral("/strings/en/Trunkroom.json");
  }
  QString base_;
};

}  // namespace

// The shipped table names every key with an empty value: nothing is sent
// and no link decodes until a deployment sets them.
TEST_F(Deployment, TheResourcesSetEveryKeyEmpty) {
  // With no override files the result is the resources' table alone.
  const ZKDeployment d = ZKDeployment::read(resourceTable(), {});
  EXPECT_TRUE(d.problems.isEmpty()) << d.message().toStdString();
  EXPECT_EQ(d.values.size(), ZKDeployment::keys().size());
  // Qt treats a null and an empty string as equal, so this cannot tell an empty value from a
  // missing key. The search in the file's text at the end of the test does that.
  for (const QString& key : ZKDeployment::keys()) EXPECT_EQ(d.value(key), QString()) << key.toStdString();
  const ZKNTrunkSettings trunk = d.trunkSettings();
  EXPECT_TRUE(trunk.trunkURL.isEmpty());
  EXPECT_TRUE(trunk.serviceKey().isNull());
  const ZKNZkdlSettings links = d.zkdlSettings();
  EXPECT_TRUE(links.secondSchemePrefix.isEmpty());
  EXPECT_TRUE(links.storeHosts.isEmpty());
  for (const QString& key : links.keys) EXPECT_TRUE(key.isEmpty());
  // Every key is in the shipped file itself, so the table lists them all.
  QFile file(resourceTable());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray text = file.readAll();
  // Looks for the key in quotes, a colon, one space and two quotes, so the layout of the shipped
  // file counts as well as its content.
  for (const QString& key : ZKDeployment::keys())
    EXPECT_TRUE(text.contains(u'"' + key.toUtf8() + "\": \"\"")) << key.toStdString();
}

// "trunk URL" is in both files and the user's wins. "shop URL" is emptied by the user's file,
// which clears the system's value and does not fall back on it. "zkn content host" is only in the
// system file and stays. The absent file between them is no fault.
TEST_F(Deployment, LaterFilesWinAndAnEmptyValueClears) {
  const QString system = write("system.json", R"({"trunk URL": "https://trunk.example.test/api/",
    "shop URL": "https://shop.example.test", "zkn content host": "cdn.example.test"})");
  const QString user = write("user.json", R"({"trunk URL": "https://mine.example.test", "shop URL": ""})");
  const ZKDeployment d = ZKDeployment::read(resourceTable(), {system, base_ + "/absent.json", user});
  EXPECT_TRUE(d.problems.isEmpty()) << d.message().toStdString();
  EXPECT_EQ(d.value("trunk URL"), "https://mine.example.test");
  EXPECT_EQ(d.value("shop URL"), "");
  EXPECT_EQ(d.value("zkn content host"), "cdn.example.test");
}

// The system directories are read last-listed first, so the first one wins;
// the user's file comes after them all.
TEST_F(Deployment, OverridePathsFollowTheConfigDirectories) {
  // The relative entry is left out of the result, and the two absolute ones come back in reverse
  // order.
  qputenv("XDG_CONFIG_DIRS", "/first:relative/ignored:/second");
  qputenv("XDG_CONFIG_HOME", (base_ + "/home").toUtf8());
  EXPECT_EQ(ZKDeployment::overridePaths(),
            (QStringList{"/second/zkreader/deployment.json", "/first/zkreader/deployment.json",
                         base_ + "/home/zkreader/deployment.json"}));
  // Without the variable, the system directory falls back to /etc/xdg. A relative XDG_CONFIG_HOME
  // counts as not set, so the user's file is looked for under .config in the home directory.
  qunsetenv("XDG_CONFIG_DIRS");
  qputenv("XDG_CONFIG_HOME", "not/absolute");
  const QStringList paths = ZKDeployment::overridePaths();
  ASSERT_EQ(paths.size(), 2);
  EXPECT_EQ(paths.first(), "/etc/xdg/zkreader/deployment.json");
  EXPECT_EQ(paths.last(), QDir::home().filePath(".config/zkreader/deployment.json"));
}

// Faults are told, each once, and never cost the values that could be read.
TEST_F(Deployment, FaultsAreToldAndTheReadableValuesKept) {
  struct Case {
    const char* name;
    QByteArray bytes;
    QString key;       // a value that must survive
    QString expected;  // its value
    QString told;      // a piece of the message
  } cases[] = {
      {"truncated",
       "{\n \"shop URL\": \"https://shop.example.test\",\n \"trunk URL\": \"https://t\",\n \"zkn con",
       "trunk URL", "https://t", "truncated.json: line 4"},
      {"missing comma",
       "{\"shop URL\": \"https://s\", \"trunk URL\": \"https://t\"\n\"zkn content host\": \"c\"}", "shop URL",
       "https://s", "read the 1 entries before it"},
      {"not a text", R"({"trunk URL": 5, "shop URL": "https://s"})", "shop URL", "https://s",
       "\"trunk URL\" is not a text"},
      {"unknown key", R"({"trunk url": "https://x", "shop URL": "https://s"})", "shop URL", "https://s",
       "unknown key \"trunk url\""},
      {"wrong key length", R"({"trunk service key": "short", "book data key": "abcdefghijklmn"})",
       "book data key", "abcdefghijklmn", "\"trunk service key\" must be 16 ASCII characters"},
      {"not an object", R"(["trunk URL"])", "zkn content host", "from the system", "is not a JSON object"},
  };
  // Lies beneath the file of each row. The row that is not an object gives no values of its own,
  // so this one shows that a broken file costs nothing that came from the files before it.
  const QString system = write("system.json", R"({"zkn content host": "from the system"})");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The file is named after the row because the message names the file: the first row expects
    // "truncated.json". Blanks become underscores.
    const QString path = write(QString::fromLatin1(c.name).replace(u' ', u'_') + ".json", c.bytes);
    const ZKDeployment d = ZKDeployment::read(resourceTable(), {system, path});
    EXPECT_EQ(d.value(c.key), c.expected);
    // One fault must give one problem, not a chain of further ones.
    ASSERT_EQ(d.problems.size(), 1) << d.message().toStdString();
    EXPECT_TRUE(d.message().contains(c.told)) << d.message().toStdString();
    // An unknown key is not added, and a refused value does not take its key out of the map.
    EXPECT_EQ(d.values.size(), ZKDeployment::keys().size());
  }
  // A wrong-length key is not used.
  const ZKDeployment d =
      ZKDeployment::read(resourceTable(), {write("k.json", R"({"zkdl key 23": "too short"})")});
  // The length is judged key by key: nine characters are refused for "zkdl key 23" here, while the
  // install test has a value of nine accepted for "zkdl key 1".
  EXPECT_EQ(d.value("zkdl key 23"), QString());
  EXPECT_TRUE(d.zkdlSettings().keys[8].isEmpty());
}

// Follows the values from the file to the places where they are read, and shows how they are
// tidied on the way. Keys missing from the file must end up empty and not undefined.
TEST_F(Deployment, InstallFillsTheTrunkAndLinkSettingsAndTheTable) {
  const QString user = write("user.json", R"({
    "trunk URL": "https://trunk.example.test/zkn//", "trunk service URL2": "https://info.example.test",
    "portal login URL": "https://id.example.test/login", "trunk service key": "0123456789abcdef",
    "book data key": "abcdefghijklmn", "zkdl key 1": "key-one-9", "zkdl key 23": "fourteen-chars",
    "zkdl second scheme": "org.example.zkdl://", "zkdl store hosts": "books.example.test, cdn.example.test  x.test",
    "shop cart URL": "https://cart.example.test"})");
  const ZKDeployment d = ZKDeployment::read(resourceTable(), {user});
  ASSERT_TRUE(d.problems.isEmpty()) << d.message().toStdString();
  d.install();
  const ZKNTrunkSettings trunk = ZKNTrunkSettings::shared();
  // The slashes at the end are removed, both of them: "/zkn//" becomes "/zkn".
  EXPECT_EQ(trunk.trunkURL, "https://trunk.example.test/zkn");
  EXPECT_EQ(trunk.trunkServiceURL2, "https://info.example.test");
  EXPECT_EQ(trunk.portalLoginURL, "https://id.example.test/login");
  EXPECT_EQ(trunk.serviceKey(), "0123456789abcdef");
  EXPECT_EQ(trunk.bookDataKey(), "abcdefghijklmn");
  const ZKNZkdlSettings links = ZKNZkdlSettings::shared();
  // The number in a key's name is not its index: "zkdl key 1" fills slot 0 and "zkdl key 23" slot
  // 8. Slots without a value stay empty.
  EXPECT_EQ(links.keys[0], "key-one-9");
  EXPECT_EQ(links.keys[8], "fourteen-chars");
  EXPECT_TRUE(links.keys[1].isEmpty());
  // The prefix used for links keeps the "://" of the file, while secondScheme() gives the bare
  // scheme.
  EXPECT_EQ(links.secondSchemePrefix, "org.example.zkdl://");
  EXPECT_EQ(d.secondScheme(), "org.example.zkdl");
  // Commas and blanks both separate hosts, also together and repeated, and leave no empty entries:
  // the mixed text gives three hosts.
  EXPECT_EQ(links.storeHosts, (QStringList{"books.example.test", "cdn.example.test", "x.test"}));
  // The table's other readers see the values; an unset key reads empty,
  // and the store's error texts stay.
  auto& bundle = platform::Bundle::mainBundle();
  EXPECT_EQ(bundle.localizedStringForKey("shop cart URL", {}, kTable), "https://cart.example.test");
  EXPECT_EQ(bundle.localizedStringForKey("shop URL", {}, kTable), "");
  // Only the deployment's keys may be replaced. An error text that came back as its own key would
  // mean that the override had hidden the rest of the table.
  EXPECT_NE(bundle.localizedStringForKey("trunk_connect.asp_1001", {}, kTable), "trunk_connect.asp_1001");
}

// A store of one's own names the authority of its certificate; the
// resources' table never does.
TEST_F(Deployment, AnOverrideFileMayNameAnAuthorityToTrust) {
  trunkserver::TrunkServer server;
  ASSERT_TRUE(server.isValid());
  const QString pem = QString::fromStdString(server.certificatePath());
  // Saved before install() because that call adds the authority to the configuration used by the
  // whole process.
  const QSslConfiguration saved = QSslConfiguration::defaultConfiguration();
  const QString user = write("user.json", QStringLiteral(R"({"trunk URL": "%1", "trunk CA file": "%2"})")
                                              .arg(QString::fromStdString(server.baseURL()), pem)
                                              .toUtf8());
  const ZKDeployment d = ZKDeployment::read(resourceTable(), {user});
  ASSERT_TRUE(d.problems.isEmpty()) << d.message().toStdString();
  d.install();
  const auto trusted = QSslConfiguration::defaultConfiguration().caCertificates();
  const auto ours = QSslCertificate::fromPath(pem);
  // The file must hold exactly one certificate, so that checking the first one is enough.
  ASSERT_EQ(ours.size(), 1);
  EXPECT_TRUE(trusted.contains(ours.first()));
  QSslConfiguration::setDefaultConfiguration(saved);

  // A file that gives no certificate is reported, and its path is dropped from the values, just as
  // a key of the wrong length is.
  const ZKDeployment bad =
      ZKDeployment::read(resourceTable(), {write("bad.json", R"({"trunk CA file": "/no/such/ca.pem"})")});
  EXPECT_EQ(bad.value(ZKDeployment::CAFileKey), QString());
  ASSERT_EQ(bad.problems.size(), 1);
  EXPECT_TRUE(bad.message().contains("holds no PEM certificate")) << bad.message().toStdString();
}

// The start-up read: the installed table, then the files under the config
// directories; a broken user file warns and the start goes on.
TEST_F(Deployment, LoadReadsTheConfigDirectories) {
  write("etc/zkreader/deployment.json", R"({"trunk URL": "https://system.example.test"})");
  // The text breaks off after a comma, without its closing brace. The entry before the comma still
  // counts, and the break is the one problem expected below.
  write("home/zkreader/deployment.json", R"({"portal login URL": "https://id.example.test", )");
  // Both variables point into the temporary directory, so files of the machine running the test
  // are not read.
  qputenv("XDG_CONFIG_DIRS", (base_ + "/etc").toUtf8());
  qputenv("XDG_CONFIG_HOME", (base_ + "/home").toUtf8());
  const ZKDeployment d = ZKDeployment::load();
  EXPECT_EQ(d.problems.size(), 1);
  // Read from the shared settings without a call to install(), because load() has to do that
  // itself. The system's value stands although the user's file is broken.
  EXPECT_EQ(ZKNTrunkSettings::shared().trunkURL, "https://system.example.test");
  EXPECT_EQ(ZKNTrunkSettings::shared().portalLoginURL, "https://id.example.test");
}
