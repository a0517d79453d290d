#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <cstdlib>

#include "platform/core/Bundle.h"
#include "platform/core/FileManager.h"
#include "support/TestEnvironment.h"
#include "tests/support/QtPrinters.h"

using namespace platform;

namespace {

void put(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// A resource directory with pictures, sounds, a text and string tables.
class BundleFixture : public ::testing::Test {
protected:
  void SetUp() override {
    root = QString::fromStdString(zktest::makeTempDir("bundle").string());
    for (const char* name : {"bookmark_2.png", "bookmark_11.png", "splash.png", "click.wav", "Turn.wav",
                             "BookshelfMessage.txt", "Copyright", "sounds/bell.wav"})
      put(root + "/" + name, name);
    QDir().mkpath(root + "/folder.wav");  // a directory counts as an entry too
    put(root + "/strings/en/Localizable.json",
        R"({"Device": "Device", "Kind": "Kind", "Only English": "English only", "Number": 5})");
    put(root + "/strings/ja/Localizable.json", R"({"Device": "デバイス", "Kind": "種類"})");
    put(root + "/strings/ja_JP/Localizable.json", R"({"Kind": "種別"})");
    put(root + "/strings/en/Trunkroom.json", R"({"login_0404": "Not found", "shop URL": "https://shop.test/"})");
    put(root + "/strings/en/Broken.json", R"({"a": )");
    bundle = std::make_unique<Bundle>(root, QVariantMap{{BundleVersionKey, QStringLiteral("2.5")}});
    bundle->setPreferredLanguages({QStringLiteral("en")});
  }
  QString root;
  std::unique_ptr<Bundle> bundle;
};

}  // namespace

TEST_F(BundleFixture, FindsResourcesByNameAndType) {
  struct Case {
    const char* name;
    const char* type;
    const char* sub;
    const char* found;  // relative to the root; null: none
  } cases[] = {
      {"click", "wav", "", "click.wav"},
      {"click", ".wav", "", "click.wav"},
      {"click.wav", "", "", "click.wav"},
      {"Copyright", "", "", "Copyright"},
      {"BookshelfMessage", "txt", "", "BookshelfMessage.txt"},
      {"bell", "wav", "sounds", "sounds/bell.wav"},
      {"bell", "wav", "", nullptr},
      {"click", "WAV", "", nullptr},  // extensions are case-sensitive
      {"missing", "png", "", nullptr},
      {"", "png", "", "bookmark_11.png"},  // the first in name order
      {"", "", "", nullptr},
      {"../bundle", "", "", nullptr},
      {"sounds/../click", "wav", "", nullptr},
      {"click", "wav", "..", nullptr},
      {"/etc/passwd", "", "", nullptr},
  };
  for (const auto& c : cases) {
    const QString got = bundle->pathForResource(QString::fromUtf8(c.name), QString::fromUtf8(c.type),
                                                QString::fromUtf8(c.sub));
    if (c.found)
      EXPECT_EQ(got, root + "/" + c.found) << c.name << " " << c.type;
    else
      EXPECT_TRUE(got.isNull()) << c.name << " " << c.type << " -> " << got.toStdString();
  }
}

TEST_F(BundleFixture, ListsResourcesSortedAndByType) {
  EXPECT_EQ(bundle->pathsForResourcesOfType(QStringLiteral("wav")),
            (QStringList{root + "/Turn.wav", root + "/click.wav", root + "/folder.wav"}));
  EXPECT_EQ(bundle->pathsForResourcesOfType(QStringLiteral("wav"), QStringLiteral("sounds")),
            QStringList{root + "/sounds/bell.wav"});
  EXPECT_TRUE(bundle->pathsForResourcesOfType(QStringLiteral("wav"), QStringLiteral("nowhere")).isEmpty());
  const QStringList names = bundle->contentsOfResourceDirectory();
  EXPECT_EQ(names, (QStringList{"BookshelfMessage.txt", "Copyright", "Turn.wav", "bookmark_11.png", "bookmark_2.png",
                                "click.wav", "folder.wav", "sounds", "splash.png", "strings"}));
  EXPECT_EQ(bundle->pathsForResourcesOfType(QString()).size(), names.size());
  EXPECT_TRUE(bundle->contentsOfResourceDirectory(QStringLiteral("../..")).isEmpty());
}

TEST_F(BundleFixture, LocalizedStringsFallBackToEnglishThenTheKey) {
  bundle->setPreferredLanguages({QStringLiteral("ja-JP"), QStringLiteral("en-US")});
  struct Case {
    const char* key;
    const char* value;
    const char* table;
    const char* text;
  } cases[] = {
      {"Kind", "", "", "種別"},                  // the territory's table first
      {"Device", "", "", "デバイス"},            // then the language's
      {"Only English", "", "", "English only"},  // then English
      {"Missing key", "", "", "Missing key"},    // the key itself
      {"Missing key", "Fallback", "", "Fallback"},
      {"Number", "", "", "Number"},  // not a string: as if missing
      {"Device", "", "Localizable", "デバイス"},
      {"login_0404", "", "Trunkroom", "Not found"},
      {"login_0500", "", "Trunkroom", "login_0500"},
      {"Kind", "", "Trunkroom", "Kind"},  // tables do not mix
      {"shop URL", "", "NoSuchTable", "shop URL"},
      {"a", "", "Broken", "a"},
      {"Device", "", "../en/Localizable", "Device"},  // no escaping the folder
  };
  for (const auto& c : cases)
    EXPECT_EQ(bundle->localizedStringForKey(QString::fromUtf8(c.key), QString::fromUtf8(c.value),
                                            QString::fromUtf8(c.table)),
              QString::fromUtf8(c.text))
        << c.key << " / " << c.table;
  EXPECT_EQ(bundle->localizedStringForKey(QString(), QString()), QStringLiteral(""));
  EXPECT_FALSE(bundle->localizedStringForKey(QString(), QString()).isNull());
  EXPECT_EQ(bundle->localizedStringForKey(QString(), QStringLiteral("v")), QStringLiteral("v"));

  bundle->setPreferredLanguages({QStringLiteral("en")});
  EXPECT_EQ(bundle->localizedStringForKey(QStringLiteral("Kind")), QStringLiteral("Kind"));
  EXPECT_EQ(bundle->localizedStringForKey(QStringLiteral("Device")), QStringLiteral("Device"));
}

// Overrides answer before every language's file, in their table only.
TEST_F(BundleFixture, TableOverridesComeFirst) {
  bundle->setTableOverrides(QStringLiteral("Trunkroom"),
                            {{QStringLiteral("shop URL"), QStringLiteral("https://set.test")},
                             {QStringLiteral("trunk URL"), QString()}});
  auto text = [&](const char* key, const char* table) {
    return bundle->localizedStringForKey(QString::fromUtf8(key), QString(), QString::fromUtf8(table));
  };
  EXPECT_EQ(text("shop URL", "Trunkroom"), QStringLiteral("https://set.test"));
  EXPECT_EQ(text("trunk URL", "Trunkroom"), QStringLiteral(""));  // set empty, not the key
  EXPECT_EQ(text("login_0404", "Trunkroom"), QStringLiteral("Not found"));
  EXPECT_EQ(text("shop URL", "Localizable"), QStringLiteral("shop URL"));
  bundle->setTableOverrides(QStringLiteral("Trunkroom"), {});
  EXPECT_EQ(text("shop URL", "Trunkroom"), QStringLiteral("https://shop.test/"));
}

TEST_F(BundleFixture, Versions) {
  EXPECT_EQ(bundle->bundleVersion(), QStringLiteral("2.5"));
  EXPECT_EQ(bundle->fourComponentsBundleVersion(), QStringLiteral("2.5.0.0"));
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {{"1", "1.0.0.0"},         {"1.2.3", "1.2.3.0"},   {"1.2.3.4", "1.2.3.4"},
               {"1.2.3.4.5.6", "1.2.3.4"}, {"10.0.1b", "10.0.1b.0"}, {"", "0.0.0.0"}};
  for (const auto& c : cases)
    EXPECT_EQ(Bundle::fourComponentsVersion(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(Bundle, MainBundleUsesTheProjectResourcesAndVersion) {
  Bundle& main = Bundle::mainBundle();
  EXPECT_EQ(&main, &Bundle::mainBundle());
  EXPECT_EQ(QDir(main.resourcePath()).canonicalPath(),
            QDir(QString::fromStdString((zktest::sourceDir() / "resources").string())).canonicalPath());
  EXPECT_TRUE(main.pathForResource(QStringLiteral("aliases"), QStringLiteral("txt"), QStringLiteral("fonts"))
                  .endsWith(QStringLiteral("/resources/fonts/aliases.txt")));
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+(\\.\\d+){0,3}$")).match(main.bundleVersion()).hasMatch())
      << main.bundleVersion().toStdString();
  EXPECT_TRUE(main.fourComponentsBundleVersion().startsWith(main.bundleVersion()));
  EXPECT_EQ(main.fourComponentsBundleVersion().count(u'.'), 3);
  EXPECT_EQ(main.objectForInfoDictionaryKey(BundleExecutableKey).toString(), QStringLiteral("zkreader"));
  EXPECT_FALSE(main.bundleIdentifier().isEmpty());
}

TEST(Bundle, ShippedStringTablesAreWellFormed) {
  // Every table the application names exists in English and holds only texts.
  const QString dir = Bundle::mainBundle().resourcePath() + "/strings/en/";
  for (const char* table : {"Localizable", "Foundation", "Trunkroom", "TrunkroomDevelopment", "BookManager"}) {
    QFile f(dir + table + ".json");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << table;
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &err);
    ASSERT_TRUE(doc.isObject()) << table << ": " << err.errorString().toStdString();
    const QJsonObject obj = doc.object();
    for (auto it = obj.begin(); it != obj.end(); ++it) EXPECT_TRUE(it.value().isString()) << table << ": " << it.key().toStdString();
  }
  EXPECT_EQ(Bundle::mainBundle().localizedStringForKey(QStringLiteral("folder name all"), {}, QStringLiteral("BookManager")),
            QStringLiteral("All Books"));
}

TEST(Bundle, ResourceDirectoryCanBeSetByTheEnvironment) {
  const QString dir = QString::fromStdString(zktest::makeTempDir("res").string());
  setenv("ZK_RESOURCES_DIR", dir.toLocal8Bit().constData(), 1);
  EXPECT_EQ(Bundle::defaultResourcePath(), dir);
  setenv("ZK_RESOURCES_DIR", "", 1);
  EXPECT_NE(Bundle::defaultResourcePath(), QString());
  EXPECT_NE(Bundle::defaultResourcePath(), dir);
  unsetenv("ZK_RESOURCES_DIR");
}
