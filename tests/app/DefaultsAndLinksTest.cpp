/*
 * Tests the stored defaults and the reading of zkdl files directly, without launching the
 * application. Each defaults test works on its own property list in a temporary directory, so the
 * user's real settings are not touched. The file tests write real bytes to disk and compare the
 * link that comes back, where a null string means that the file gives none.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "app/ZKApplicationDefaults.h"
#include "app/ZKZkdlFile.h"
#include "app/support/AppFakes.h"
#include "platform/core/Strings.h"
#include "platform/core/UserDefaults.h"

namespace {

// Seeds four old keys, migrates, then reads the new names. The value must arrive under the new key
// and the old key must be gone.
TEST(ApplicationDefaults, OldKeysMoveToTheirNewNames) {
  QTemporaryDir dir;
  platform::UserDefaults defaults(dir.filePath("d.plist"));
  defaults.setBool(true, "ZK zkdl help");
  defaults.setInteger(1, "ZK browser view style");
  defaults.setBool(false, "ZK display copyrights");
  defaults.setBool(false, "stack browse");
  ZKMigrateDefaults(defaults);
  EXPECT_FALSE(defaults.boolForKey("visibleDownloadFileHelp")) << "the help flag is negated";
  // Reading false could also mean that the key is missing, so its presence is checked separately.
  EXPECT_TRUE(defaults.containsObjectForKey("visibleDownloadFileHelp"));
  EXPECT_EQ(defaults.integerForKey("collectionType"), 1);
  EXPECT_TRUE(defaults.containsObjectForKey("visibleCopyright"));
  EXPECT_FALSE(defaults.boolForKey("visibleCopyright"));
  EXPECT_FALSE(defaults.boolForKey("browseStacking"));
  for (const char* old : {"ZK zkdl help", "ZK browser view style", "ZK display copyrights", "stack browse"})
    EXPECT_FALSE(defaults.containsObjectForKey(old)) << old;
  // Keys without an old value are left alone.
  EXPECT_FALSE(defaults.containsObjectForKey("shouldPartialDownload"));
  EXPECT_FALSE(defaults.containsObjectForKey("viewerThumbnailbarVisible"));
}

// The body names 24 keys: 5 with numbers, 13 that are true and 6 that are false. A default added
// or removed changes the total of 26 even if it is not named here.
TEST(ApplicationDefaults, RegistersTheTwentySixDefaultsUnderStoredValues) {
  const QVariantMap registered = ZKApplicationRegisteredDefaults();
  EXPECT_EQ(registered.size(), 26);
  QTemporaryDir dir;
  platform::UserDefaults defaults(dir.filePath("d.plist"));
  // Stored before the defaults are registered. Zero is a real stored value and must not be taken
  // for an absent one.
  defaults.setInteger(0, "collectionType");
  ZKRegisterDefaults(defaults);
  EXPECT_EQ(defaults.integerForKey("collectionType"), 0) << "a stored value wins";
  // 1.2 has no exact binary form, so the comparison allows for float rounding.
  EXPECT_FLOAT_EQ(defaults.floatForKey("browseScale"), 1.2f);
  EXPECT_EQ(defaults.integerForKey("literal font size index"), 3);
  EXPECT_EQ(defaults.integerForKey("literal margin index"), 1);
  EXPECT_EQ(defaults.integerForKey("sortType"), 0);
  for (const char* yes : {"visibleDownloadFileHelp", "visibleCopyright", "visibleBookshelfMessage",
                          "visibleCloudSettingsWhenLaunching", "foldersVisible", "zkn cloud cache compact",
                          "viewerThumbnailbarVisible", "browseStacking", "shouldPartialDownload", "display marker",
                          "literal reading hashira", "literal reading number", "sortAscending"})
    EXPECT_TRUE(defaults.boolForKey(yes)) << yes;
  for (const char* no : {"zkn trunkroom development base URL", "utilitiesVisible", "viewerUtilitiesVisible",
                         "lastestVersionSuppression", "alwaysUseSelectedShop", "allowsContainTessarinShop"}) {
    // A missing key could read as false too, so the registration itself is checked first.
    EXPECT_TRUE(registered.contains(no)) << no;
    EXPECT_FALSE(defaults.boolForKey(no)) << no;
  }
}

struct ZkdlFiles : ::testing::Test {
  QTemporaryDir dir;
  QString write(const QString& name, const QByteArray& bytes) { return apptest::writeFile(dir, name, bytes); }
};

TEST_F(ZkdlFiles, TextInAnyOfTheThreeEncodingsGivesTheLink) {
  // The two Japanese characters make the encodings differ. In Shift JIS the first one begins with
  // 0x8F, which cannot begin a UTF-8 character.
  const QString link = QStringLiteral("shop.test/get?sku=12&title=\u5c0f\u8aac");
  // 0xFF 0xFE marks little-endian UTF-16. The code units are copied in the machine's own order,
  // two bytes each, so the mark matches them on a little-endian machine.
  const QByteArray utf16 = QByteArray("\xFF\xFE", 2) +
                           QByteArray(reinterpret_cast<const char*>(link.utf16()), link.size() * 2);
  const struct {
    const char* name;
    QByteArray bytes;
  } cases[] = {
      {"utf8.zkdl", link.toUtf8() + "\n"},
      {"utf16.zkdl", utf16},
      {"sjis.zkdl", platform::encodeShiftJIS(link)},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ZKZkdlLinkFromFile(write(c.name, c.bytes)), QStringLiteral("zkdl://") + link) << c.name;
  // Only the ends are trimmed; what the link means is the download manager's to judge.
  EXPECT_EQ(ZKZkdlLinkFromFile(write("space.zkdl", " \tshop.test/a b\r\n")), QStringLiteral("zkdl://shop.test/a b"));
}

TEST_F(ZkdlFiles, MalformedFilesGiveNoLink) {
  // One byte over the limit, the smallest size that must be refused.
  QByteArray big(ZKZkdlFileMaxBytes + 1, 'a');
  const struct {
    const char* name;
    QByteArray bytes;
  } cases[] = {
      {"empty.zkdl", QByteArray()},
      {"blank.zkdl", "  \r\n"},
      {"undecodable.zkdl", QByteArray("\x81\xFF\xFE\x80", 4)},
      {"toolarge.zkdl", big},
  };
  for (const auto& c : cases) EXPECT_TRUE(ZKZkdlLinkFromFile(write(c.name, c.bytes)).isNull()) << c.name;
  EXPECT_TRUE(ZKZkdlLinkFromFile(dir.filePath("missing.zkdl")).isNull());
  EXPECT_TRUE(ZKZkdlLinkFromFile(dir.path()).isNull()) << "a directory";
  // Right at the limit is still read.
  QByteArray atLimit = "shop.test/" + QByteArray(ZKZkdlFileMaxBytes - 10, 'a');
  // "shop.test/" has 10 characters, so with the filler the file is exactly ZKZkdlFileMaxBytes
  // long.
  EXPECT_EQ(ZKZkdlLinkFromFile(write("limit.zkdl", atLimit)), QStringLiteral("zkdl://") + QString::fromLatin1(atLimit));
}

// Only the path text is judged; none of these files is created. The last extension decides, so
// "b.zkdl.txt" fails, and so does a file named "zkdl" with no dot.
TEST(ZkdlPaths, ExtensionInAnyCaseCounts) {
  EXPECT_TRUE(ZKIsZkdlPath("/a/b.zkdl"));
  EXPECT_TRUE(ZKIsZkdlPath("/a/B.ZKDL"));
  EXPECT_TRUE(ZKIsZkdlPath("/a/b.ZkDl"));
  EXPECT_FALSE(ZKIsZkdlPath("/a/book.zknx"));
  EXPECT_FALSE(ZKIsZkdlPath("/a/zkdl"));
  EXPECT_FALSE(ZKIsZkdlPath("/a/b.zkdl.txt"));
}

}  // namespace
