#include <gtest/gtest.h>

#include "foundation/ZKNEncodings.h"
#include "platform/core/UserDefaults.h"

using namespace ZKNBase64Additions;
using namespace ZKNBinHexAdditions;
using namespace ZKNCryptAdditions;

TEST(ZKNEncodings, Base64LengthRules) {
  EXPECT_EQ(encodeBase64(QByteArray("A")), QByteArray("QQ=="));
  EXPECT_EQ(encodeBase64(QByteArray("ABC")), QByteArray("QUJD"));
  EXPECT_TRUE(encodeBase64(QByteArray()).isNull());
  EXPECT_TRUE(encodeBase64WithData(QByteArray("")).isNull());
  EXPECT_EQ(encodeBase64WithData(QByteArray("AB")), QStringLiteral("QUI="));

  struct Case {
    const char* text;
    const char* bytes;  // null: invalid
  } cases[] = {{"QUJD", "ABC"}, {"QUJDx", "ABC"}, {"QUJDQQ", nullptr}, {"QQ==QUJD", nullptr},
               {"QU\nJD", nullptr}, {"QUJ\xC3", nullptr}, {"QQ==", "A"}, {"QUI=", "AB"}, {"QQ", nullptr}};
  for (const auto& c : cases) {
    const QByteArray fromData = decodeBase64(QByteArray(c.text));
    const QByteArray fromString = decodeBase64(QString::fromLatin1(c.text));
    if (c.bytes) {
      EXPECT_EQ(fromData, QByteArray(c.bytes)) << c.text;
      EXPECT_EQ(fromString, QByteArray(c.bytes)) << c.text;
    } else {
      EXPECT_TRUE(fromData.isNull()) << c.text;
      EXPECT_TRUE(fromString.isNull()) << c.text;
    }
  }
}

TEST(ZKNEncodings, HexBothWays) {
  EXPECT_EQ(HexBin(QStringLiteral("AZ")), QStringLiteral("415a"));
  EXPECT_TRUE(HexBin(QString()).isNull());
  EXPECT_TRUE(HexBin(QStringLiteral("日")).isNull());
  EXPECT_EQ(SHexBin(QStringLiteral("A"), 0xFF), QStringLiteral("be"));
  // The mask is a setting; a value out of range falls back to the default.
  auto& defaults = platform::UserDefaults::standardUserDefaults();
  EXPECT_EQ(SHexBin(QStringLiteral("A")), SHexBin(QStringLiteral("A"), kSHexBinMaskDefault));
  defaults.setInteger(0x01, kSHexBinMaskKey);
  EXPECT_EQ(SHexBin(QStringLiteral("A")), QStringLiteral("40"));
  defaults.setInteger(300, kSHexBinMaskKey);
  EXPECT_EQ(SHexBinMask(), kSHexBinMaskDefault);
  defaults.removeObjectForKey(kSHexBinMaskKey);
  EXPECT_EQ(BinHexData(QStringLiteral("4g")), QByteArray("\x40", 1));
  EXPECT_EQ(BinHexData(QStringLiteral("abc")), QByteArray("\xAB", 1));
  EXPECT_TRUE(BinHexData(QString()).isNull());
  EXPECT_TRUE(BinHexData(QStringLiteral("a")).isEmpty());
  EXPECT_FALSE(BinHexData(QStringLiteral("a")).isNull());
  EXPECT_EQ(BinHex(QStringLiteral("4142")), QStringLiteral("AB"));
  EXPECT_TRUE(BinHex(QStringLiteral("ff")).isNull());
  EXPECT_EQ(HexBinString(QByteArray("\x01\xFE", 2)), QStringLiteral("01fe"));
}

TEST(ZKNEncodings, DesAndDigests) {
  const QString key = QStringLiteral("wexdoprituhan");
  const QByteArray eight("12345678");
  const QByteArray sealed = DESEncryptWithKey(eight, key);
  EXPECT_EQ(sealed.size(), 16);
  EXPECT_EQ(DESDecriptWithKey(sealed, key), eight);
  const QByteArray empty = DESEncryptWithKey(QByteArray(""), key);
  EXPECT_EQ(empty.size(), 8);
  EXPECT_TRUE(DESDecriptWithKey(empty, key).isNull());
  // Keys folding to the same eight bytes encipher alike: "a" + 7 zeros + "b" folds "b" into byte 0 as "a"^"b".
  EXPECT_EQ(ZKNCryptAdditionsInternal::DESKeyData(QStringLiteral("abcdefgh\x01")),
            ZKNCryptAdditionsInternal::DESKeyData(QString(QChar('a' ^ 1)) + QStringLiteral("bcdefgh")));

  EXPECT_EQ(MD5HashHex(QStringLiteral("abc")), QStringLiteral("900150983cd24fb0d6963f7d28e17f72"));
  EXPECT_EQ(SHA1HashHex(QStringLiteral("abc")), QStringLiteral("a9993e364706816aba3e25717850c26c9cd0d89d"));
  EXPECT_TRUE(MD5HashHex(QString()).isNull());
  EXPECT_TRUE(SHA1HashHex(QStringLiteral("é")).isNull());
  EXPECT_TRUE(MD5Hash(QByteArray()).isNull());
  EXPECT_EQ(SHA1Hash(QByteArray("abc")).size(), 20);
}
