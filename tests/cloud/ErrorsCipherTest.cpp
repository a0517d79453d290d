#include <gtest/gtest.h>

#include <QStringList>

#include "cloud/ZKNTrunkErrors.h"
#include "cloud/connection/ZKNTrunkSettings.h"
#include "cloud/trunkroom/ZKNBookDataCipher.h"
#include "foundation/ZKAlert.h"
#include "foundation/ZKNTrunkErrorAlert.h"
#include "platform/core/Bundle.h"

using platform::Error;

namespace {

QString text(const char* key) {
  return platform::Bundle::mainBundle().localizedStringForKey(key, "", QString());
}
QString trunkroom(const char* key) {
  return platform::Bundle::mainBundle().localizedStringForKey(key, "", "Trunkroom");
}

// Records what the alert would show instead of running it.
struct AlertRecorder {
  QStringList shown;
  AlertRecorder() {
    ZKNSetTrunkErrorAlertRunner([this](const QString& t) { shown << t; });
  }
  ~AlertRecorder() { ZKNSetTrunkErrorAlertRunner(nullptr); }
};

TEST(TrunkErrors, TheAlertShowsWhatTheDescriptionSays) {
  struct Row {
    const char* what;
    Error error;
    QString expected;  // null: nothing shown
  };
  const QString network = text("Network Error");
  const Row rows[] = {
      {"nil", Error(), QString()},
      {"other domain", Error("NSURLErrorDomain", -1001), network},
      {"not reachable", ZKNTrunkNotReachableError(), text("Not reachable")},
      {"network", ZKNTrunkNetworkError(Error("NSURLErrorDomain", -1001)), network},
      {"403", ZKNTrunkHTTPStatusError(403), text("Trunk server forbidden")},
      {"503", ZKNTrunkHTTPStatusError(503), text("Trunk server forbidden")},
      {"404", ZKNTrunkHTTPStatusError(404), network + ":404"},
      {"not HTTP", ZKNTrunkHTTPStatusError(-1), network + ":-1"},
      {"HTTP 1000 stays a network text", ZKNTrunkHTTPStatusError(1000), network + ":1000"},
      {"9999 anywhere", ZKNTrunkServerStatusError("get_folderlist.asp", 9999, "x"), QString()},
      {"connect 1003", ZKNTrunkServerStatusError("trunk_connect.asp", 1003, QString()), QString()},
      {"1003 elsewhere", ZKNTrunkServerStatusError("get_devicelist.asp", 1003, QString()),
       "get_devicelist.asp_1003"},
      {"padded key", ZKNTrunkServerStatusError("get_folderlist.asp", 42, QString()),
       "get_folderlist.asp_0042"},
      {"never cut", ZKNTrunkServerStatusError("get_folderlist.asp", 12345, QString()),
       "get_folderlist.asp_12345"},
      {"in the table", ZKNTrunkServerStatusError("create_folder.asp", 1005, "taken"),
       trunkroom("create_folder.asp_1005")},
      {"no page", ZKNTrunkServerStatusError(QString(), 1004, QString()),
       text("HTTP Status Code Error") + ":1004"},
      {"parameter", ZKNTrunkParameterError(), text("Parameter Error")},
      {"unregistered", ZKNTrunkUnregisteredDeviceError(), QString()},
      {"code 0", Error(ZKNTrunkErrorDomain, 0), QString()},
      {"code 7", Error(ZKNTrunkErrorDomain, 7), QString()},
  };
  AlertRecorder alerts;
  QStringList expectedShown;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(ZKAlert::localizedDescriptionForError(row.error), row.expected);
    ZKNTrunkErrorShowAlert(row.error);
    if (!row.expected.isNull()) expectedShown << row.expected;
  }
  EXPECT_EQ(alerts.shown, expectedShown);
  EXPECT_NE(network, "Network Error");
  EXPECT_NE(trunkroom("create_folder.asp_1005"), "create_folder.asp_1005");
}

TEST(TrunkErrors, BuildersAndTests) {
  EXPECT_TRUE(ZKNTrunkNetworkError().userInfo().isEmpty());
  EXPECT_TRUE(ZKNTrunkNetworkError(Error("x", 1)).userInfo().contains(platform::UnderlyingErrorKey));
  EXPECT_EQ(ZKNTrunkServerStatusError(QString(), 1004, QString()).userInfo().keys(),
            QStringList{ZKNTrunkStatusKey});
  EXPECT_EQ(ZKNTrunkServerStatusError("p.asp", 1004, "m").userInfo().size(), 3);
  EXPECT_EQ(ZKNTrunkHTTPStatusError(-1).userInfo().value(ZKNTrunkHTTPStatusCodeKey).toLongLong(), -1);
  EXPECT_EQ(
      ZKNTrunkUnregisteredDeviceError().userInfo().value(platform::LocalizedFailureReasonKey).toString(),
      text("unregistered device error"));

  struct Row {
    Error error;
    bool fault, lost, connect;
  };
  const Row rows[] = {
      {ZKNTrunkServerStatusError("a.asp", 1000, QString()), true, false, false},
      {ZKNTrunkServerStatusError("a.asp", 1003, QString()), true, false, false},
      {ZKNTrunkServerStatusError("trunk_connect.asp", 1003, QString()), true, false, true},
      {ZKNTrunkServerStatusError("a.asp", 9999, QString()), true, false, false},
      {ZKNTrunkServerStatusError("a.asp", 999, QString()), false, false, false},
      {ZKNTrunkServerStatusError("a.asp", 1001, QString()), false, false, false},
      {ZKNTrunkServerStatusError("a.asp", 1002, QString()), false, true, false},
      {ZKNTrunkHTTPStatusError(1000), false, false, false},
      {Error("other", 4, {{ZKNTrunkStatusKey, 1002}}), false, false, false},
      {Error(ZKNTrunkErrorDomain, 4), false, false, false},
      {Error(), false, false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.error.userInfo().value(ZKNTrunkStatusKey).toLongLong());
    EXPECT_EQ(ZKNTrunkErrorIsServerFault(row.error), row.fault);
    EXPECT_EQ(ZKNTrunkErrorIsStatus1002(row.error), row.lost);
    EXPECT_EQ(ZKNTrunkErrorIsConnectStatus1003(row.error), row.connect);
  }
}

// Made with: openssl enc -des-cbc -K 2e0a1f000a454461 -iv 2e0a1f000a454461
//   -provider legacy -provider default -base64 (the key folded from the text).
constexpr const char* kKey = "ZkTestDataKey1";

TEST(BookDataCipher, MatchesTheReferenceCipher) {
  const std::pair<QString, const char*> vectors[] = {
      {"a", "hymjfboIA10="},
      {"abcdefg", "FSneqoQnbIs="},
      {"abcdefgh", "5UNMnAiHbiv303yY9K8/mg=="},
      {"<condition page=\"12\"/>", "44xDxlRLoUEc+uCVQelrSTlbfInwSQms"},
      {QStringLiteral("栞のテキスト"), "4KiciexRWhaetMrZeJqTkVRFc4Ep5UsZ"},
  };
  ZKNTrunkSettings settings;
  settings.bookDataKeyText = kKey;
  ZKNTrunkSettings::setShared(settings);
  for (const auto& [plain, cipher] : vectors) {
    SCOPED_TRACE(plain.toStdString());
    EXPECT_EQ(ZKNBookDataEncryptString(plain), QString::fromLatin1(cipher));
    EXPECT_EQ(ZKNBookDataDecryptString(QString::fromLatin1(cipher)), plain);
  }
  // 1..7 bytes: one block, 12 characters; 8 bytes: a full padding block, 24.
  EXPECT_EQ(ZKNBookDataEncryptString("1234567").size(), 12);
  EXPECT_EQ(ZKNBookDataEncryptString("12345678").size(), 24);
  ZKNTrunkSettings::setShared(ZKNTrunkSettings());
}

TEST(BookDataCipher, NilCases) {
  struct Row {
    const char* what;
    QString key;
    QString input;
    bool encrypt;
  };
  const Row rows[] = {
      {"empty to encrypt", kKey, "", true},
      {"null to encrypt", kKey, QString(), true},
      {"empty to decrypt", kKey, "", false},
      {"under one block", kKey, "YWJj", false},               // 3 bytes
      {"not whole blocks", kKey, "hymjfboIA10AAA==", false},  // 10 bytes
      {"not Base64", kKey, "hymjfboIA10*", false},
      {"not UTF-8 inside", kKey, "ne1KoLN29sM=", false},  // ff fe 80
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const QString got = row.encrypt ? ZKNBookDataEncryptString(row.input, row.key)
                                    : ZKNBookDataDecryptString(row.input, row.key);
    EXPECT_TRUE(got.isNull()) << got.toStdString();
  }
  // Without a key of the right length there is no cipher at all.
  for (const char* key : {"", "short", "ZkTestDataKey12"}) {
    ZKNTrunkSettings settings;
    settings.bookDataKeyText = key;
    ZKNTrunkSettings::setShared(settings);
    EXPECT_TRUE(ZKNBookDataEncryptString("abc").isNull()) << key;
    EXPECT_TRUE(ZKNBookDataDecryptString("hymjfboIA10=").isNull()) << key;
  }
  ZKNTrunkSettings::setShared(ZKNTrunkSettings());
}

}  // namespace
