#include <gtest/gtest.h>

#include <QRegularExpression>
#include <algorithm>
#include <limits>

#include "platform/core/Strings.h"
#include "tests/support/QtPrinters.h"

using namespace platform;

namespace {
std::string u8(const QString& s) {
  return s.toStdString();
}
}  // namespace

TEST(Strings, IntegerValueRules) {
  struct Case {
    const char* text;
    qint64 value;
  } cases[] = {
      {"42", 42},
      {"  \t\n-17abc", -17},
      {"+8", 8},
      {"12.9", 12},
      {"abc", 0},
      {"", 0},
      {"- 5", 0},
      {"0012", 12},
      {"9223372036854775807", std::numeric_limits<qint64>::max()},
      {"9223372036854775808", std::numeric_limits<qint64>::max()},
      {"18446744073709551615", std::numeric_limits<qint64>::max()},
      {"-9223372036854775808", std::numeric_limits<qint64>::min()},
      {"-99999999999999999999999", std::numeric_limits<qint64>::min()},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(integerValue(QString::fromUtf8(c.text)), c.value) << c.text;
    EXPECT_EQ(longLongValue(QString::fromUtf8(c.text)), c.value) << c.text;
  }
  EXPECT_EQ(intValue(QStringLiteral("18446744073709551615")), std::numeric_limits<int>::max());
  EXPECT_EQ(intValue(QStringLiteral("-3000000000")), std::numeric_limits<int>::min());
  EXPECT_EQ(intValue(QStringLiteral(" 2147483647")), 2147483647);
  EXPECT_EQ(integerValue(QString()), 0);
}

TEST(Strings, BoolValueRules) {
  const char* yes[] = {"YES", "yes", "y", "true", "T", "1", "  7", "-5", "+0001", "0009x", "Yellow"};
  const char* no[] = {"", "NO", "no", "false", "0", "000", " 0x1", "-", "+-1", "abc"};
  for (const char* t : yes) EXPECT_TRUE(boolValue(QString::fromUtf8(t))) << t;
  for (const char* t : no) EXPECT_FALSE(boolValue(QString::fromUtf8(t))) << t;
}

TEST(Strings, DoubleValueRules) {
  EXPECT_DOUBLE_EQ(doubleValue(QStringLiteral(" 1.5abc")), 1.5);
  EXPECT_DOUBLE_EQ(doubleValue(QStringLiteral("-.25")), -0.25);
  EXPECT_DOUBLE_EQ(doubleValue(QStringLiteral("3e2")), 300.0);
  EXPECT_DOUBLE_EQ(doubleValue(QStringLiteral("3e")), 3.0);
  EXPECT_DOUBLE_EQ(doubleValue(QStringLiteral("+7.")), 7.0);
  EXPECT_EQ(doubleValue(QStringLiteral(".")), 0.0);
  EXPECT_EQ(doubleValue(QStringLiteral("x1")), 0.0);
  EXPECT_EQ(doubleValue(QStringLiteral("1e999")), std::numeric_limits<double>::infinity());
  EXPECT_EQ(doubleValue(QStringLiteral("1e-999")), 0.0);
  EXPECT_FLOAT_EQ(floatValue(QStringLiteral("0.1")), 0.1f);
  // The decimal point is always ".", whatever the locale.
  QLocale::setDefault(QLocale(QLocale::German));
  EXPECT_DOUBLE_EQ(doubleValue(QStringLiteral("2,5")), 2.0);
  QLocale::setDefault(QLocale::c());
}

TEST(Strings, Comparisons) {
  EXPECT_EQ(caseInsensitiveCompare(QStringLiteral("book.ZKDL"), QStringLiteral("book.zkdl")),
            ComparisonResult::Same);
  EXPECT_EQ(caseInsensitiveCompare(QStringLiteral("a"), QStringLiteral("B")), ComparisonResult::Ascending);
  EXPECT_EQ(compare(QStringLiteral("a"), QStringLiteral("B")), ComparisonResult::Descending);

  setCollationLocale(QLocale(QLocale::Japanese, QLocale::Japan));
  // Kana order, and the two kana scripts collate together rather than by code point.
  EXPECT_EQ(localizedCompare(QStringLiteral("あ"), QStringLiteral("い")), ComparisonResult::Ascending);
  EXPECT_EQ(localizedCompare(QStringLiteral("イ"), QStringLiteral("あ")), ComparisonResult::Descending);
  EXPECT_EQ(localizedCompare(QStringLiteral("a"), QStringLiteral("B")), ComparisonResult::Ascending);
  EXPECT_EQ(localizedCompare(QStringLiteral("abc"), QStringLiteral("abc")), ComparisonResult::Same);
  EXPECT_EQ(localizedCompare(QStringLiteral("file2"), QStringLiteral("file10")),
            ComparisonResult::Descending);
  EXPECT_NE(localizedCompare(QStringLiteral("a"), QStringLiteral("A")), ComparisonResult::Same);
  EXPECT_EQ(localizedCaseInsensitiveCompare(QStringLiteral("a"), QStringLiteral("A")),
            ComparisonResult::Same);

  // Title sorting in Japanese: digits, Latin, kana in gojūon order (a voiced
  // kana right after its plain one), kanji last; code-point order would put
  // the katakana and the full-width Latin letters after the hiragana.
  QStringList titles{QStringLiteral("漢字"),     QStringLiteral("きく"),     QStringLiteral("がっこう"),
                     QStringLiteral("Ａｂｃ"),   QStringLiteral("カンジ"),   QStringLiteral("abd"),
                     QStringLiteral("かっこう"), QStringLiteral("123"),      QStringLiteral("かい")};
  std::stable_sort(titles.begin(), titles.end(), [](const QString& a, const QString& b) {
    return localizedCompare(a, b) == ComparisonResult::Ascending;
  });
  EXPECT_EQ(titles, (QStringList{"123", "Ａｂｃ", "abd", "かい", "かっこう", "がっこう", "カンジ", "きく", "漢字"}));
  // An ordering: antisymmetric over every pair.
  for (const QString& a : titles)
    for (const QString& b : titles)
      EXPECT_EQ(static_cast<int>(localizedCompare(a, b)), -static_cast<int>(localizedCompare(b, a)))
          << u8(a) << " " << u8(b);

  // Back to the system's locale.
  setCollationLocale(QLocale());
  EXPECT_EQ(collationLocale(), QLocale::system());
}

TEST(Strings, PrefixNeverSplitsASurrogatePair) {
  const QString s = QStringLiteral("ab\U0001F600cd");  // the emoji is units 2 and 3
  EXPECT_EQ(prefixUtf16(s, 2), QStringLiteral("ab"));
  EXPECT_EQ(prefixUtf16(s, 3), QStringLiteral("ab"));
  EXPECT_EQ(prefixUtf16(s, 4), QStringLiteral("ab\U0001F600"));
  EXPECT_EQ(prefixUtf16(s, 99), s);
  EXPECT_TRUE(prefixUtf16(s, 0).isEmpty());
  EXPECT_FALSE(prefixUtf16(s, 0).isNull());
}

TEST(Strings, PathHelpers) {
  struct Case {
    const char* path;
    const char* last;
    const char* ext;
    const char* noExt;
    const char* parent;
  } cases[] = {
      {"/tmp/scratch.tiff", "scratch.tiff", "tiff", "/tmp/scratch", "/tmp"},
      {"/tmp/lock/", "lock", "", "/tmp/lock", "/tmp"},
      {"/tmp/", "tmp", "", "/tmp", "/"},
      {"/", "/", "", "/", "/"},
      {"scratch", "scratch", "", "scratch", ""},
      {"a.b/c", "c", "", "a.b/c", "a.b"},
      {"dir/.hidden", ".hidden", "", "dir/.hidden", "dir"},
      {"book.tar.gz", "book.tar.gz", "gz", "book.tar", ""},
      {"", "", "", "", ""},
  };
  for (const auto& c : cases) {
    const QString p = QString::fromUtf8(c.path);
    EXPECT_EQ(u8(lastPathComponent(p)), c.last) << c.path;
    EXPECT_EQ(u8(pathExtension(p)), c.ext) << c.path;
    EXPECT_EQ(u8(stringByDeletingPathExtension(p)), c.noExt) << c.path;
    EXPECT_EQ(u8(stringByDeletingLastPathComponent(p)), c.parent) << c.path;
  }
  EXPECT_EQ(pathStem(QStringLiteral("/a/b.tar.gz")), QStringLiteral("b.tar"));
  EXPECT_EQ(stringByAppendingPathComponent(QStringLiteral("/tmp"), QStringLiteral("x.png")),
            QStringLiteral("/tmp/x.png"));
  EXPECT_EQ(stringByAppendingPathComponent(QStringLiteral("/tmp/"), QStringLiteral("x")),
            QStringLiteral("/tmp/x"));
  EXPECT_EQ(stringByAppendingPathComponent(QStringLiteral("/"), QStringLiteral("x")), QStringLiteral("/x"));
  EXPECT_EQ(stringByAppendingPathComponent(QString(), QStringLiteral("x/")), QStringLiteral("x"));
  EXPECT_EQ(stringByAppendingPathExtension(QStringLiteral("/tmp/a.old"), QStringLiteral("tiff")),
            QStringLiteral("/tmp/a.old.tiff"));
  EXPECT_EQ(stringByAppendingPathExtension(QStringLiteral("/tmp/"), QStringLiteral("tiff")),
            QStringLiteral("/tmp.tiff"));
  EXPECT_EQ(pathComponents(QStringLiteral("/a//b/")), (QStringList{"/", "a", "b", "/"}));
}

TEST(Strings, FormatConversions) {
  EXPECT_EQ(format(QStringLiteral("%@ / %@ - %@"), QStringLiteral("T"), QStringLiteral("W"),
                   QStringLiteral("100%")),
            QStringLiteral("T / W - 100%"));
  EXPECT_EQ(format(QStringLiteral("%04d/%02d/%02d %02d:%02d:%02d"), 2016, 11, 8, 9, 5, 0),
            QStringLiteral("2016/11/08 09:05:00"));
  EXPECT_EQ(format(QStringLiteral("%@_%04ld"), QStringLiteral("get_folderlist.asp"), qint64(12)),
            QStringLiteral("get_folderlist.asp_0012"));
  EXPECT_EQ(format(QStringLiteral("%lu%%"), quint64(125)), QStringLiteral("125%"));
  EXPECT_EQ(format(QStringLiteral("%.2f%%|%.1f"), 12.34, 12.5), QStringLiteral("12.34%|12.5"));
  EXPECT_EQ(format(QStringLiteral("%lld %ld"), qint64(-9000000000), qint64(-1)),
            QStringLiteral("-9000000000 -1"));
  // Without a length modifier an integer is the platform's 32-bit int.
  EXPECT_EQ(format(QStringLiteral("%d %u"), qint64(4294967297), qint64(-1)), QStringLiteral("1 4294967295"));
  EXPECT_EQ(format(QStringLiteral("%02x%02X"), 10, 255), QStringLiteral("0aFF"));
  EXPECT_EQ(format(QStringLiteral("[%5s][%-4@][%.2@]"), "ab", QStringLiteral("c"), QStringLiteral("xyz")),
            QStringLiteral("[   ab][c   ][xy]"));
  EXPECT_EQ(format(QStringLiteral("%@ %@"), QString(), 7), QStringLiteral("(null) 7"));
  EXPECT_EQ(format(QStringLiteral("%*d|%d"), 4, 7),
            QStringLiteral("   7|"));  // missing argument prints nothing
  EXPECT_EQ(format(QStringLiteral("%d,%d,%d"), 1, 2, 3, 4), QStringLiteral("1,2,3"));
  EXPECT_EQ(format(QStringLiteral("日本%@"), QStringLiteral("語")), QStringLiteral("日本語"));
  EXPECT_EQ(format(QStringLiteral("%c%s"), 'A', QByteArray("\xe3\x81\x82")), QStringLiteral("Aあ"));
  EXPECT_EQ(format(QStringLiteral("100%")), QStringLiteral("100%"));
}

TEST(Strings, HexAndUuid) {
  EXPECT_EQ(hexString(QByteArray("\x00\xab\x10", 3)), QStringLiteral("00ab10"));
  EXPECT_EQ(hexString(QByteArray("\xab", 1), true), QStringLiteral("AB"));
  EXPECT_EQ(dataFromHexString(QStringLiteral("00aB10")), QByteArray("\x00\xab\x10", 3));
  EXPECT_TRUE(dataFromHexString(QStringLiteral("abc")).isNull());
  EXPECT_TRUE(dataFromHexString(QStringLiteral("zz")).isNull());
  const QString u = uuidString();
  EXPECT_TRUE(
      QRegularExpression(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"))
          .match(u)
          .hasMatch())
      << u8(u);
  EXPECT_NE(u, uuidString());
}

TEST(Strings, PercentEscapes) {
  const QString reserved = QStringLiteral(":/?#[]@!$&'()*+,;=");
  EXPECT_EQ(stringByAddingPercentEscapes(QStringLiteral("a b/c?d=e&f"), reserved),
            QStringLiteral("a%20b%2Fc%3Fd%3De%26f"));
  EXPECT_EQ(stringByAddingPercentEscapes(QStringLiteral("a b/c?d=e&f")), QStringLiteral("a%20b/c?d=e&f"));
  EXPECT_EQ(stringByAddingPercentEscapes(QStringLiteral("100%~\"<>")), QStringLiteral("100%25~%22%3C%3E"));
  EXPECT_EQ(stringByAddingPercentEscapes(QStringLiteral("日")), QStringLiteral("%E6%97%A5"));
  EXPECT_EQ(stringByAddingPercentEscapes(encodeShiftJIS(QStringLiteral("日")), reserved),
            QStringLiteral("%93%FA"));
  EXPECT_EQ(percentDecodedBytes(QStringLiteral("%93%FAx")), QByteArray("\x93\xfax"));
  EXPECT_TRUE(percentDecodedBytes(QStringLiteral("%9")).isNull());
  EXPECT_TRUE(percentDecodedBytes(QStringLiteral("%zz")).isNull());
}

TEST(Strings, ShiftJisUsesCodePage932) {
  // 0x5C is the backslash (not the yen sign) and 0x8160 the full-width tilde
  // (not the wave dash), as Windows writes them.
  EXPECT_EQ(decodeShiftJIS(QByteArray("\x5c")), QStringLiteral("\\"));
  EXPECT_EQ(decodeShiftJIS(QByteArray("\x81\x60")), QString(QChar(0xFF5E)));
  EXPECT_EQ(decodeShiftJIS(QByteArray("\x93\xfa\x96\x7b\x8c\xea")), QStringLiteral("日本語"));
  EXPECT_EQ(decodeShiftJIS(QByteArray("\xb1")), QStringLiteral("ｱ"));      // half-width katakana
  EXPECT_EQ(decodeShiftJIS(QByteArray("\x87\x40")), QStringLiteral("①"));  // NEC special row
  EXPECT_TRUE(decodeShiftJIS(QByteArray("\x81")).isNull());                // truncated lead byte
  EXPECT_TRUE(decodeShiftJIS(QByteArray("\x81\x20")).isNull());
  EXPECT_FALSE(decodeShiftJIS(QByteArray()).isNull());

  EXPECT_EQ(encodeShiftJIS(QString(QChar(0xFF5E))), QByteArray("\x81\x60"));
  EXPECT_EQ(encodeShiftJIS(QStringLiteral("\\日本語")), QByteArray("\x5c\x93\xfa\x96\x7b\x8c\xea"));
  EXPECT_TRUE(encodeShiftJIS(QStringLiteral("\U0001F600")).isNull());
  const QString round = QStringLiteral("かな カナ ｶﾅ 漢字 ABC ～");
  EXPECT_EQ(decodeShiftJIS(encodeShiftJIS(round)), round);
}

TEST(Strings, DecodeTextDetectsEncoding) {
  EXPECT_EQ(decodeText(QByteArray("\xef\xbb\xbf\xe6\x97\xa5")), QStringLiteral("日"));
  EXPECT_EQ(decodeText(QByteArray("\xff\xfe\xe5\x65", 4)), QStringLiteral("日"));
  EXPECT_EQ(decodeText(QByteArray("\xfe\xff\x65\xe5", 4)), QStringLiteral("日"));
  EXPECT_EQ(decodeText(QByteArray("\xe6\x97\xa5")), QStringLiteral("日"));
  EXPECT_EQ(decodeText(QByteArray("\x93\xfa")), QStringLiteral("日"));
  EXPECT_TRUE(decodeText(QByteArray("\xff\xfe\x00", 3)).isNull());
}
