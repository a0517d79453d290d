#include <gtest/gtest.h>

#include "platform/core/Crypto.h"

namespace crypto = platform::crypto;
using crypto::DesDirection;

namespace {
QByteArray hex(const char* h) { return QByteArray::fromHex(h); }
}  // namespace

TEST(CryptoDigest, KnownAnswers) {
  EXPECT_EQ(crypto::md5(""), hex("d41d8cd98f00b204e9800998ecf8427e"));
  EXPECT_EQ(crypto::md5("abc"), hex("900150983cd24fb0d6963f7d28e17f72"));
  EXPECT_EQ(crypto::md5("The quick brown fox jumps over the lazy dog"), hex("9e107d9d372bb6826bd81d3542a419d6"));
  EXPECT_EQ(crypto::sha1(""), hex("da39a3ee5e6b4b0d3255bfef95601890afd80709"));
  EXPECT_EQ(crypto::sha1("abc"), hex("a9993e364706816aba3e25717850c26c9cd0d89d"));
  EXPECT_EQ(crypto::sha1("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
            hex("84983e441c3bd26ebaae4aa1f95129e5e54670f1"));
}

TEST(CryptoHex, LowerCaseAndLenientDecoding) {
  EXPECT_EQ(crypto::hexString(hex("00ff10ab")), QStringLiteral("00ff10ab"));
  EXPECT_TRUE(crypto::hexString({}).isEmpty());
  struct Case {
    const char16_t* text;
    QByteArray bytes;
  } cases[] = {
      {u"4g", hex("40")},      // a non-digit is a 0 nibble
      {u"abc", hex("ab")},     // the unpaired last character is ignored
      {u"A", QByteArray("")},  // one character: no byte
      {u"DeadBEEF", hex("deadbeef")},
      {u"zz", hex("00")},
  };
  for (const auto& c : cases) EXPECT_EQ(crypto::bytesFromHex(QStringView(c.text)), c.bytes) << QString::fromUtf16(c.text).toStdString();
}

TEST(CryptoBase64, Rfc4648Vectors) {
  const std::pair<const char*, const char*> vectors[] = {
      {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
  };
  for (const auto& [plain, text] : vectors) {
    EXPECT_EQ(crypto::base64Encode(plain), QByteArray(text));
    EXPECT_EQ(crypto::base64Decode(QByteArray(text)), QByteArray(plain)) << text;
    EXPECT_EQ(crypto::base64Decode(QString::fromLatin1(text)), QByteArray(plain)) << text;
  }
  EXPECT_TRUE(crypto::base64Encode({}).isEmpty());
  // Every byte value survives, with no line breaks in long output.
  QByteArray all;
  for (int i = 0; i < 256; ++i) all.append(static_cast<char>(i));
  all = all.repeated(3);
  const QByteArray text = crypto::base64Encode(all);
  EXPECT_EQ(text.size(), 4 * ((all.size() + 2) / 3));
  EXPECT_FALSE(text.contains('\n'));
  EXPECT_EQ(crypto::base64Decode(text), all);
}

TEST(CryptoBase64, StrictDecodingRules) {
  struct Case {
    QByteArray text;
    QByteArray result;  // null = invalid
  } cases[] = {
      {"QUJD", "ABC"},
      {"QUJDx", "ABC"},    // length 5: 3 bytes expected, the tail is not a byte
      {"QUJDQQ", {}},      // length 6 would give a fourth byte beyond the expected 3
      {"QQ==QUJD", {}},    // "=" inside ends the reading short of the expected length
      {"QUJD\nQUJD", {}},  // a line break is no alphabet character
      {"QU D", {}},
      {"QUJ\xC3", {}},  // a byte above 127
      {"Q===", {}},     // third from the end is "="
      {"====", {}},
      {"QQ=A", "A"},  // the second from the end alone decides the length
      {"", {}},
      {"QUJ", {}},  // shorter than 4
  };
  for (const auto& c : cases) {
    const QByteArray got = crypto::base64Decode(c.text);
    EXPECT_EQ(got.isNull(), c.result.isNull()) << c.text.toStdString();
    EXPECT_EQ(got, c.result) << c.text.toStdString();
  }
  // Characters above U+00FF in a string are invalid, not truncated to a byte.
  EXPECT_TRUE(crypto::base64Decode(QStringView(u"QUJ\u0144")).isNull());
  EXPECT_TRUE(crypto::base64Decode(QStringView(u"QUJ\u0141")).isNull());  // low byte 0x41 would read 'A'
}

TEST(CryptoDes, KnownAnswersOnBothBackends) {
  using crypto::detail::DesBackend;
  struct Vector {
    const char* key;
    const char* iv;
    const char* plain;
    const char* cipher;
  } vectors[] = {
      // FIPS 81, appendix C (CBC)
      {"0123456789abcdef", "1234567890abcdef", "4e6f77206973207468652074696d6520666f7220616c6c20",
       "e5c7cdde872bf27c43e934008c389c0f683788499a7c05f6"},
      // one block with a zero IV is the plain block cipher
      {"133457799bbcdff1", "0000000000000000", "0123456789abcdef", "85e813540f0ab405"},
      {"0101010101010101", "0000000000000000", "8000000000000000", "95f8a5e5dd31d900"},
      // key bytes with wrong parity are used as they are
      {"0000000000000000", "0000000000000000", "0000000000000000", "8ca64de9c1b123a7"},
  };
  for (DesBackend backend : {DesBackend::LegacyProvider, DesBackend::LowLevel}) {
    if (backend == DesBackend::LegacyProvider && crypto::detail::activeDesBackend() != backend) continue;
    for (const auto& v : vectors) {
      EXPECT_EQ(crypto::detail::desCbcWith(backend, hex(v.plain), hex(v.key), hex(v.iv), DesDirection::Encrypt), hex(v.cipher))
          << v.key;
      EXPECT_EQ(crypto::detail::desCbcWith(backend, hex(v.cipher), hex(v.key), hex(v.iv), DesDirection::Decrypt), hex(v.plain))
          << v.key;
    }
  }
  // Misaligned data or wrong key sizes are refused.
  EXPECT_TRUE(crypto::desCbc("1234567", hex("0123456789abcdef"), hex("0123456789abcdef"), DesDirection::Encrypt).isNull());
  EXPECT_TRUE(crypto::desCbc("12345678", hex("01234567"), hex("0123456789abcdef"), DesDirection::Encrypt).isNull());
}

TEST(CryptoDes, LegacyProviderIsAvailableHere) {
  // The machine image ships the legacy module; losing it would silently move
  // everyone onto the fallback, so say so.
  EXPECT_EQ(crypto::detail::activeDesBackend(), crypto::detail::DesBackend::LegacyProvider);
}

TEST(CryptoDes, KeyFolding) {
  EXPECT_EQ(crypto::desKeyData(u"abc"), QByteArray("abc\0\0\0\0\0", 8));
  EXPECT_EQ(crypto::desKeyData(u""), QByteArray(8, '\0'));
  EXPECT_EQ(crypto::desKeyData(u"ABCDEFGH"), QByteArray("ABCDEFGH"));
  // byte 8 folds onto byte 0: 'A' ^ 'B' = 0x03
  EXPECT_EQ(crypto::desKeyData(u"ABCDEFGHB"), QByteArray("\x03" "BCDEFGH"));
  EXPECT_TRUE(crypto::desKeyData(u"k\u00e9y").isNull());
}

TEST(CryptoDes, PaddedCipherWithKeyAsIv) {
  const QString key = QStringLiteral("secretkey14chr");
  const QByteArray keyBytes = crypto::desKeyData(key);
  for (int n : {0, 1, 7, 8, 9, 16}) {
    const QByteArray plain = QByteArray("0123456789abcdefXYZ").left(n);
    const QByteArray cipher = crypto::desEncrypt(plain, key);
    const int pad = 8 - n % 8;
    EXPECT_EQ(cipher.size(), n + pad) << n;
    // The same as the raw cipher over explicitly padded data, IV = key.
    EXPECT_EQ(cipher, crypto::desCbc(plain + QByteArray(pad, static_cast<char>(pad)), keyBytes, keyBytes, DesDirection::Encrypt));
    if (n == 0)
      EXPECT_TRUE(crypto::desDecrypt(cipher, key).isNull());  // empty result is nil
    else
      EXPECT_EQ(crypto::desDecrypt(cipher, key), plain) << n;
  }
  // Keys that fold to the same bytes encipher alike.
  EXPECT_EQ(crypto::desEncrypt("data", u"ABCDEFGHB"), crypto::desEncrypt("data", QString::fromLatin1("\x03" "BCDEFGH")));
}

TEST(CryptoDes, DecryptionEdgeCases) {
  const QString key = QStringLiteral("k");
  const QByteArray keyBytes = crypto::desKeyData(key);
  const auto rawEncrypt = [&](const QByteArray& block) { return crypto::desCbc(block, keyBytes, keyBytes, DesDirection::Encrypt); };
  EXPECT_TRUE(crypto::desDecrypt({}, key).isNull());
  EXPECT_TRUE(crypto::desDecrypt("1234567", key).isNull());
  // A last byte above 8 drops nothing; padding values are not examined.
  EXPECT_EQ(crypto::desDecrypt(rawEncrypt("ABCDEFG\x09"), key), QByteArray("ABCDEFG\x09"));
  EXPECT_EQ(crypto::desDecrypt(rawEncrypt("ABCDEFx\x02"), key), QByteArray("ABCDEF"));
  EXPECT_EQ(crypto::desDecrypt(rawEncrypt(QByteArray("ABCDEFG\0", 8)), key), QByteArray("ABCDEFG\0", 8));
  // A trailing partial block is ignored.
  EXPECT_EQ(crypto::desDecrypt(rawEncrypt("ABCDEFG\x01") + "xyz", key), QByteArray("ABCDEFG"));
  EXPECT_TRUE(crypto::desDecrypt(rawEncrypt("ABCDEFGH"), u"k\u00e9").isNull());
  // UTF-8 text survives a round trip.
  const QByteArray text = QStringLiteral("読書状態 <xml/>").toUtf8();
  EXPECT_EQ(crypto::desDecrypt(crypto::desEncrypt(text, key), key), text);
}
