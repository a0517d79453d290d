#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <map>

#include "foundation/ZKNCredentialStore.h"
#include "foundation/ZKNEncodings.h"
#include "foundation/ZKPreferences.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/UserDefaults.h"

using platform::NotificationCenter;

namespace {

class FakeStore : public ZKNCredentialStore {
public:
  std::map<QString, QString> values;
  bool failing = false;
  std::optional<QString> read(const QString& account, bool* ok) override {
    if (ok) *ok = !failing;
    if (failing) return std::nullopt;
    auto it = values.find(account);
    if (it == values.end()) return std::nullopt;
    return it->second;
  }
  bool write(const QString& account, const QString& secret) override {
    if (failing) return false;
    values[account] = secret;
    return true;
  }
  bool remove(const QString& account) override {
    if (failing) return false;
    values.erase(account);
    return true;
  }
};

void writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

QByteArray wav(double seconds, quint32 byteRate = 8000) {
  auto le32 = [](quint32 v) {
    QByteArray b(4, 0);
    for (int i = 0; i < 4; ++i) b[i] = char(v >> (8 * i));
    return b;
  };
  auto le16 = [](quint16 v) {
    QByteArray b(2, 0);
    b[0] = char(v);
    b[1] = char(v >> 8);
    return b;
  };
  const quint32 dataSize = quint32(seconds * byteRate);
  QByteArray fmt = le16(1) + le16(1) + le32(byteRate) + le32(byteRate) + le16(1) + le16(8);
  QByteArray out = "RIFF" + le32(4 + 8 + fmt.size() + 8 + dataSize) + "WAVE";
  out += "fmt " + le32(fmt.size()) + fmt;
  out += "data" + le32(dataSize) + QByteArray(dataSize, char(0x80));
  return out;
}

QImage solid(int w, int h, QRgb background) {
  QImage img(w, h, QImage::Format_ARGB32);
  img.fill(background);
  return img;
}

struct Preferences : ::testing::Test {
  QTemporaryDir dir;
  QString resources, custom;
  std::unique_ptr<platform::UserDefaults> defaults;
  std::shared_ptr<FakeStore> store = std::make_shared<FakeStore>();

  void SetUp() override {
    resources = dir.filePath("resources");
    custom = dir.filePath("Bookmarks");
    QDir().mkpath(resources);
    QDir().mkpath(custom);
    defaults = std::make_unique<platform::UserDefaults>(dir.filePath("defaults.plist"));
  }
  std::unique_ptr<ZKPreferences> make() {
    return std::make_unique<ZKPreferences>(*defaults, resources, custom, store);
  }
  int count(const QString& name, std::function<void()> f) {
    int n = 0;
    auto token = NotificationCenter::defaultCenter().addObserverForName(name, nullptr,
                                                                        [&](const platform::Notification&) { ++n; });
    f();
    return n;
  }
};

}  // namespace

TEST_F(Preferences, StartDefaultsAndTypedSetters) {
  writeFile(resources + "/a_long.wav", wav(1.0));
  writeFile(resources + "/b_short.wav", wav(0.9));
  auto p = make();
  EXPECT_EQ(p->scaleAmount(), 5);
  EXPECT_EQ(p->autoDuration(), 1);
  EXPECT_TRUE(p->imagePreview());
  EXPECT_EQ(p->autoSoundFilePath(), resources + "/b_short.wav");  // the 1-second one is refused
  EXPECT_TRUE(p->tooltip());
  EXPECT_EQ(p->loupeSize(), 0);

  EXPECT_FALSE(p->setInteger(5, "ZK scale amount"));
  EXPECT_TRUE(p->setInteger(6, "ZK scale amount"));
  EXPECT_FALSE(p->setInteger(0, "ZK absent"));  // an absent key reads 0
  EXPECT_FALSE(p->containsObjectForKey("ZK absent"));
  EXPECT_TRUE(p->setBool(true, "ZK flag"));
  EXPECT_FALSE(p->setBool(true, "ZK flag"));
  EXPECT_TRUE(p->containsObjectForKey("ZK flag"));
  EXPECT_TRUE(p->setFloat(0, "ZK f"));  // no number stored yet: different
  EXPECT_FALSE(p->setFloat(0, "ZK f"));
  EXPECT_TRUE(p->setString("x", "ZK s"));
  EXPECT_FALSE(p->setString("x", "ZK s"));
  EXPECT_TRUE(p->setString(QString(), "ZK s"));
  EXPECT_FALSE(p->setString(QString(), "ZK s"));
  EXPECT_FALSE(p->setStringIfNotExist("y", "ZK flag"));
  EXPECT_TRUE(p->setStringIfNotExist("y", "ZK s"));

  EXPECT_EQ(p->rectForKey("ZK move window frame"), platform::Rect());
  p->setRect({{10, 20}, {300, 400}}, "ZK move window frame");
  EXPECT_EQ(p->rectForKey("ZK move window frame"), platform::Rect({10, 20}, {300, 400}));

  // Registered values are read but do not count as held.
  defaults->registerDefaults({{"ZK registered", 3}});
  EXPECT_EQ(p->integerForKey("ZK registered"), 3);
  EXPECT_TRUE(p->setIntegerIfNotExist(4, "ZK registered"));
  EXPECT_EQ(p->integerForKey("ZK registered"), 4);
}

TEST_F(Preferences, NotificationsOfNamedProperties) {
  auto p = make();
  EXPECT_EQ(count(ZKPreferencesLoupeSizeChangedNotification, [&] { p->setLoupeSize(2); }), 1);
  EXPECT_EQ(count(ZKPreferencesLoupeSizeChangedNotification, [&] { p->setLoupeSize(2); }), 0);
  EXPECT_EQ(count(ZKPreferencesScaleAmountChangedNotification, [&] { p->setScaleAmount(10); }), 1);
  EXPECT_EQ(count(ZKPreferencesScaleAmountChangedNotification, [&] { p->setScaleAmount(10); }), 0);
}

TEST_F(Preferences, BookmarkNames) {
  ASSERT_TRUE(solid(4, 4, qRgb(1, 2, 3)).save(resources + "/bookmark_05.png"));
  ASSERT_TRUE(solid(4, 4, qRgb(1, 2, 3)).save(resources + "/bookmark_11.png"));
  auto p = make();

  // Unset: the first built-in picture, stored without a notification.
  EXPECT_EQ(count(ZKPreferencesBookmarkNameChangedNotification, [&] { EXPECT_EQ(p->bookmarkName(), "05"); }), 0);
  EXPECT_EQ(defaults->stringForKey("ZK bookmark name"), "05");
  EXPECT_EQ(p->bookmarkPath(), resources + "/bookmark_05.png");
  EXPECT_FALSE(p->newBookmarkImage().isNull());

  // The name of an earlier version.
  defaults->setString("v11", "ZK bookmark name");
  EXPECT_EQ(count(ZKPreferencesBookmarkNameChangedNotification, [&] { EXPECT_EQ(p->bookmarkName(), "11"); }), 1);
  EXPECT_EQ(defaults->stringForKey("ZK bookmark name"), "11");

  // Names are never paths.
  defaults->setString("../../etc/x", "ZK bookmark name");
  EXPECT_TRUE(p->bookmarkPath().isEmpty());
  defaults->setString("custom../x", "ZK bookmark name");
  EXPECT_TRUE(p->bookmarkPath().isEmpty());
}

TEST_F(Preferences, CustomBookmarks) {
  ASSERT_TRUE(solid(4, 4, qRgb(1, 2, 3)).save(resources + "/bookmark_01.png"));
  ASSERT_TRUE(solid(2, 2, qRgb(0, 0, 0)).save(custom + "/bookmark_custom0000.png"));
  ASSERT_TRUE(solid(2, 2, qRgb(0, 0, 0)).save(custom + "/bookmark_custom0002.png"));
  auto p = make();

  QImage ribbon = solid(6, 8, qRgb(255, 255, 255));
  for (int y = 2; y < 8; ++y) ribbon.setPixel(3, y, qRgb(200, 0, 0));
  ASSERT_TRUE(p->addCustomBookmarkWithImage(platform::Image(ribbon)));
  const QString added = custom + "/bookmark_custom0001.png";
  ASSERT_TRUE(QFile::exists(added));
  QImage back = QImage(added).convertToFormat(QImage::Format_ARGB32);
  EXPECT_EQ(qAlpha(back.pixel(0, 0)), 0);  // the key colour is gone
  EXPECT_EQ(qAlpha(back.pixel(5, 7)), 0);
  EXPECT_EQ(back.pixel(3, 5), qRgb(200, 0, 0));
  EXPECT_TRUE(p->newMaskCustomBookmakWithImage(platform::Image()).isNull());

  EXPECT_EQ(p->bookmarkPaths(), QStringList({resources + "/bookmark_01.png", custom + "/bookmark_custom0000.png",
                                             custom + "/bookmark_custom0001.png", custom + "/bookmark_custom0002.png"}));

  // Deleting the chosen picture chooses the first built-in one first.
  p->setBookmarkName("custom0001");
  EXPECT_EQ(p->bookmarkPath(), added);
  EXPECT_EQ(count(ZKPreferencesBookmarkNameChangedNotification, [&] { p->deleteCustomBookmark("custom0001"); }), 1);
  EXPECT_EQ(p->bookmarkName(), "01");
  EXPECT_FALSE(QFile::exists(added));
  p->deleteCustomBookmark("01");  // not custom: nothing happens
  EXPECT_TRUE(QFile::exists(resources + "/bookmark_01.png"));

  EXPECT_TRUE(ZKPreferences::isBookmarkNameCustom("custom0003"));
  EXPECT_FALSE(ZKPreferences::isBookmarkNameCustom(""));
  EXPECT_FALSE(ZKPreferences::isBookmarkNameCustom("05"));
}

// A fresh install has no picture directory yet: adding a picture makes it.
TEST_F(Preferences, TheFirstCustomBookmarkMakesItsDirectory) {
  ASSERT_TRUE(QDir(custom).removeRecursively());
  auto p = make();
  ASSERT_TRUE(p->addCustomBookmarkWithImage(platform::Image(solid(4, 4, qRgb(9, 9, 9)))));
  EXPECT_TRUE(QFile::exists(custom + "/bookmark_custom0000.png"));
  EXPECT_EQ(p->customBookmarkDirectoryPath(), custom);
}

TEST_F(Preferences, SoundFiles) {
  struct Case {
    QByteArray bytes;
    bool acceptable;
  } cases[] = {
      {wav(0.9), true},
      {wav(1.0), false},
      {wav(0.5, 0), false},   // no rate: no length to judge
      {"RIFF\0\0\0\0WAVX", false},
      {"not a sound", false},
      {QByteArray(), false},
  };
  int i = 0;
  for (const auto& c : cases) {
    const QString path = dir.filePath(QString("s%1.wav").arg(i++));
    writeFile(path, c.bytes);
    EXPECT_EQ(ZKPreferences::isAcceptableAutoPlayFile(path), c.acceptable) << i;
  }
  EXPECT_FALSE(ZKPreferences::isAcceptableAutoPlayFile(dir.filePath("missing.wav")));
}

TEST_F(Preferences, CredentialsLiveInTheStore) {
  auto p = make();
  p->setMailAddress("reader@example.com");
  p->setPassword("secret");
  EXPECT_EQ(store->values["mail address"], "reader@example.com");
  EXPECT_FALSE(defaults->containsObjectForKey("ZK param1"));
  EXPECT_EQ(p->mailAddress(), "reader@example.com");
  EXPECT_EQ(p->password(), "secret");

  p->setMailAddress("");
  EXPECT_TRUE(p->mailAddress().isNull());
  p->setPassword(QString());
  EXPECT_EQ(store->values.count("password"), 0u);
  EXPECT_TRUE(p->password().isNull());
}

TEST_F(Preferences, CredentialsOfEarlierVersionsMove) {
  auto p = make();
  // Enciphered under the default key string.
  defaults->setObject(ZKNCryptAdditions::DESEncryptWithKey("old@example.com", "wexdoprituhan"), "ZK param1");
  defaults->setString("plain-pass", "ZK password");
  EXPECT_EQ(p->mailAddress(), "old@example.com");
  EXPECT_EQ(p->password(), "plain-pass");
  EXPECT_FALSE(defaults->containsObjectForKey("ZK param1"));
  EXPECT_FALSE(defaults->containsObjectForKey("ZK password"));
  EXPECT_EQ(store->values["password"], "plain-pass");
  EXPECT_EQ(p->password(), "plain-pass");

  // Another installation's key string.
  defaults->setString("othersecretky", ZKPreferencesCredentialKey);
  defaults->setObject(ZKNCryptAdditions::DESEncryptWithKey("x@example.com", "othersecretky"), "ZK param1");
  store->values.erase("mail address");
  EXPECT_EQ(p->mailAddress(), "x@example.com");
}

TEST_F(Preferences, CredentialsStayWhenTheStoreFails) {
  auto p = make();
  defaults->setString("plain-pass", "ZK password");
  store->failing = true;
  EXPECT_TRUE(p->password().isNull());
  EXPECT_EQ(defaults->stringForKey("ZK password"), "plain-pass");  // not lost
  store->failing = false;
  EXPECT_EQ(p->password(), "plain-pass");
  EXPECT_FALSE(defaults->containsObjectForKey("ZK password"));
}

TEST(CredentialStore, FileIsPrivate) {
  QTemporaryDir dir;
  const QString path = dir.filePath("sub/credentials.plist");
  ZKNFileCredentialStore file(path);
  bool ok = false;
  EXPECT_FALSE(file.read("a", &ok).has_value());
  EXPECT_TRUE(ok);
  ASSERT_TRUE(file.write("a", "1"));
  ASSERT_TRUE(file.write("b", "2"));
  EXPECT_EQ(file.read("a"), QString("1"));
  EXPECT_EQ(QFile::permissions(path) & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
            QFile::Permissions());
  ASSERT_TRUE(file.remove("a"));
  EXPECT_FALSE(file.read("a").has_value());
  EXPECT_EQ(file.read("b"), QString("2"));

  writeFile(path, "garbage");
  EXPECT_FALSE(file.read("b", &ok).has_value());
  EXPECT_FALSE(ok);
  EXPECT_FALSE(file.write("c", "3"));  // never overwrite what could not be read
}

TEST(CredentialStore, FallbackAndMoveToTheKeyring) {
  auto keyring = std::make_shared<FakeStore>();
  auto file = std::make_shared<FakeStore>();
  bool available = false;
  ZKNFallbackCredentialStore store(keyring, file, [&] { return available; });
  ASSERT_TRUE(store.write("a", "1"));
  EXPECT_EQ(file->values["a"], "1");
  EXPECT_TRUE(keyring->values.empty());

  available = true;
  EXPECT_EQ(store.read("a"), QString("1"));
  EXPECT_EQ(keyring->values["a"], "1");
  EXPECT_EQ(file->values.count("a"), 0u);

  keyring->failing = true;  // a keyring that is there but fails: no silent switch to the file
  bool ok = true;
  EXPECT_FALSE(store.read("a", &ok).has_value());
  EXPECT_FALSE(ok);
  EXPECT_FALSE(store.write("b", "2"));
  EXPECT_TRUE(file->values.empty());
}
