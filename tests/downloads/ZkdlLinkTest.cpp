/*
 * Checks the functions behind download links: decoding a link to its address, reading the
 * descriptor found there, and splitting action URLs. The support header's encoder plays the
 * store's side by XORing the address with a stream made from key and header, which ZKNZkdl must
 * undo. Keys and hosts are passed in as arguments, so no server or shared setting takes part.
 */
#include <gtest/gtest.h>

#include "downloads/ZKNZkdl.h"
#include "platform/core/Strings.h"
#include "tests/downloads/ZkdlTestSupport.h"

using namespace downloadtest;

namespace {

const QByteArray kAddress = "https://store.example/get?sku=12";

TEST(ZkdlLinkTest, EveryTypeCodeSelectsItsKey) {
  const auto settings = testZkdlSettings();
  // The code is read leniently: a leading space or plus sign still leads to a key.
  const QStringList codes = {"01", "02", "03", "04", "05", "06", "07", "08", "23", " 5", "+7"};
  for (const QString& code : codes) {
    SCOPED_TRACE(code.toStdString());
    const QString link = encodeZkdl(zkdlHeader(code), kAddress, settings);
    EXPECT_EQ(ZKNZkdl(link, settings).decodeURL(), QUrl(QString::fromLatin1(kAddress)));
  }
  // Encoder and decoder both take the key from magicString, so the round trip above would not
  // notice a wrong choice. The lengths do: 14 belongs only to the ninth test key and 9 only to the
  // first.
  EXPECT_EQ(ZKNZkdl::magicString(zkdlHeader("23"), settings).size(), 14);
  EXPECT_EQ(ZKNZkdl::magicString(zkdlHeader("01"), settings).size(), 9);
  // Neither a code without key nor a header of another length has a key.
  EXPECT_TRUE(ZKNZkdl::magicString(zkdlHeader("09"), settings).isNull());
  // A one-character code makes the header 17 characters long instead of 18.
  EXPECT_TRUE(ZKNZkdl::magicString(zkdlHeader("0"), settings).isNull());
  EXPECT_TRUE(ZKNZkdl::magicString(zkdlHeader("01"), ZKNZkdlSettings{}).isNull());
}

TEST(ZkdlLinkTest, LinksThatDoNotDecode) {
  const auto settings = testZkdlSettings();
  const QString header = zkdlHeader("03");
  struct Case {
    const char* what;
    QString link;
  };
  // Each link fails for its own reason. With code 09 there is no key, but the encoder still builds
  // a link by hashing the header alone, so the decoder has to refuse because the key is missing.
  const std::vector<Case> cases = {
      {"code 09", encodeZkdl(zkdlHeader("09"), kAddress, settings)},
      {"code 00", encodeZkdl(zkdlHeader("x1"), kAddress, settings)},
      {"only a header", QStringLiteral("zkdl://") + header},
      {"another scheme", encodeZkdl(header, kAddress, settings, QStringLiteral("zkdlx://"))},
      {"not a URL", encodeZkdl(header, "http://exa mple/%zz", settings)},
      {"not ASCII", encodeZkdl(header, "http://store.example/\xe9", settings)},
      {"ftp", encodeZkdl(header, "ftp://store.example/a", settings)},
      {"relative", encodeZkdl(header, "store.example/a", settings)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(ZKNZkdl(c.link, settings).decodeURL().isValid());
  }
  // Without keys nothing decodes.
  EXPECT_FALSE(ZKNZkdl(encodeZkdl(header, kAddress, settings), ZKNZkdlSettings{}).decodeURL().isValid());
}

TEST(ZkdlLinkTest, TheSecondSchemeAnOddDigitAndActions) {
  const auto settings = testZkdlSettings();
  const QString header = zkdlHeader("06");
  const QUrl expected(QString::fromLatin1(kAddress));
  EXPECT_EQ(ZKNZkdl(encodeZkdl(header, kAddress, settings, settings.secondSchemePrefix), settings).decodeURL(),
            expected);
  // The address is 32 bytes, or 64 hex digits; the tail "f" makes 65, and the digit without a
  // partner is ignored.
  EXPECT_EQ(ZKNZkdl(encodeZkdl(header, kAddress, settings, QStringLiteral("zkdl://"), QStringLiteral("f")),
                    settings).decodeURL(), expected);
  // Action addresses decode as web addresses do, whereas the ftp link above is refused.
  const QUrl action = ZKNZkdl(encodeZkdl(header, "action://reader_start?bookID=NON", settings), settings).decodeURL();
  EXPECT_EQ(action.scheme(), QStringLiteral("action"));
}

TEST(ZkdlLinkTest, DescriptorRequestsAndStoreHosts) {
  EXPECT_EQ(ZKNZkdlDescriptorRequestURL(QUrl("https://s.example/d")).toString(),
            QStringLiteral("https://s.example/d?filetype=zknx"));
  // An address that already has a query gets the file type joined with "&", not a second "?".
  EXPECT_EQ(ZKNZkdlDescriptorRequestURL(QUrl("https://s.example/d?a=1")).toString(),
            QStringLiteral("https://s.example/d?a=1&filetype=zknx"));
  const QStringList hosts = {QStringLiteral("s.example")};
  EXPECT_TRUE(ZKNZkdlAddressAllowed(QUrl("https://S.example/x"), hosts));
  EXPECT_FALSE(ZKNZkdlAddressAllowed(QUrl("https://evil.example/x"), hosts));
  // An empty host list lifts the limit on hosts but not the one on schemes, as the next two lines
  // show.
  EXPECT_TRUE(ZKNZkdlAddressAllowed(QUrl("https://evil.example/x"), {}));
  EXPECT_FALSE(ZKNZkdlAddressAllowed(QUrl("file:///etc/passwd"), {}));
  EXPECT_FALSE(ZKNZkdlAddressAllowed(QUrl("action://trunk_sync"), {}));
}

QByteArray descriptor(const QStringList& lines) {
  return platform::encodeShiftJIS(lines.join(QStringLiteral("\r\n")));
}

// IDs have 20 characters, so an ID line, hex-encoded twice, has 20 x 2 x 2 = 80.
const QString kID1 = QStringLiteral("BOOK0000000000000001");
const QString kID2 = QStringLiteral("BOOK0000000000000002");

TEST(ZkdlDescriptorTest, RecordsUpToTheFirstBadOne) {
  // The slash inside the query must not count when the file name is taken from the path: the name
  // is "one.zknx", not "b".
  const QString url1 = QStringLiteral("https://s.example/b/one.zknx?sig=a/b");
  const QString url2 = QStringLiteral("https://s.example/b/\u2460\uff5e.zknx");
  // Seven lines: the last is not a whole record.
  auto read = ZKNReadZkdlDescriptor(
      descriptor({"\u2460 first", zkdlIDLine(kID1), url1, "second", zkdlIDLine(kID2) + "tail", url2, "extra"}), {});
  // Three lines make a record, so seven give two records and a remainder, which does not count as
  // a stop. The "tail" after the second ID's 80 characters is ignored.
  ASSERT_EQ(read.records.size(), 2u);
  EXPECT_FALSE(read.stopped);
  EXPECT_EQ(read.records[0].bookName, QStringLiteral("\u2460 first"));
  EXPECT_EQ(read.records[0].bookID, kID1);
  EXPECT_EQ(read.records[0].bookURL, url1);
  EXPECT_EQ(read.records[0].fileName, QStringLiteral("one.zknx"));
  EXPECT_EQ(read.records[1].bookID, kID2);
  EXPECT_EQ(read.records[1].fileName, QStringLiteral("\u2460\uff5e.zknx"));

  struct Case {
    const char* what;
    QStringList second;
    QStringList hosts;
    bool error;
  };
  // The good first record must survive each bad second one. The invalid ID is cut to 80 characters
  // so that its content fails and not its length.
  const std::vector<Case> cases = {
      {"error record", {"b", "sold out", "XERR:1"}, {}, true},
      {"lower-case error", {"b", "sold out", "xerr:1"}, {}, true},
      {"short ID line", {"b", zkdlIDLine(kID2).left(79), url2}, {}, false},
      {"invalid ID", {"b", zkdlIDLine(QStringLiteral("../../000000000000000")).left(80), url2}, {}, false},
      {"foreign host", {"b", zkdlIDLine(kID2), "https://evil.example/b.zknx"}, {"s.example"}, false},
      {"not http", {"b", zkdlIDLine(kID2), "file:///etc/b.zknx"}, {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QStringList lines = {"a", zkdlIDLine(kID1), url1};
    lines += c.second;
    read = ZKNReadZkdlDescriptor(descriptor(lines), c.hosts);
    ASSERT_EQ(read.records.size(), 1u);
    EXPECT_TRUE(read.stopped);
    EXPECT_EQ(read.hasError, c.error);
    if (c.error) {
      // In an error record the message stands on the second line, where the ID would be.
      EXPECT_EQ(read.errorMessage, QStringLiteral("sold out"));
    }
  }
  // A foreign host passes while no host is set; a path ending in "/" names no file.
  read = ZKNReadZkdlDescriptor(descriptor({"a", zkdlIDLine(kID1), "https://evil.example/dir/"}), {});
  ASSERT_EQ(read.records.size(), 1u);
  EXPECT_TRUE(read.records[0].fileName.isEmpty());
  // Bytes that are not Shift_JIS drop everything.
  QByteArray bad = descriptor({"a", zkdlIDLine(kID1), url1});
  // 0x81 opens a two-byte character, and 0x20 cannot be its second byte.
  bad.prepend("\x81\x20");
  EXPECT_TRUE(ZKNReadZkdlDescriptor(bad, {}).records.empty());
  EXPECT_TRUE(ZKNReadZkdlDescriptor(descriptor({"a", zkdlIDLine(kID1)}), {}).records.empty());
}

TEST(ZkdlActionTest, QueryItems) {
  // %09 is an escaped tab and separates list entries. A key without "=" is dropped, the last of
  // two equal keys wins, and a value ends at a second "=", so t is "a".
  const auto action = ZKNReadZkdlAction(QUrl("action://trunk_download?bookid=A%09B&x&open=no&open=yes&t=a=b"));
  EXPECT_EQ(action.name, QStringLiteral("trunk_download"));
  EXPECT_EQ(action.value("open"), QStringLiteral("yes"));
  EXPECT_EQ(action.value("t"), QStringLiteral("a"));
  EXPECT_FALSE(action.has("x"));
  EXPECT_EQ(ZKNZkdlActionList(action.value("bookid")), (QStringList{"A", "B"}));
  // A URL of another scheme yields an action without a name.
  EXPECT_TRUE(ZKNReadZkdlAction(QUrl("https://s.example/?a=b")).name.isEmpty());
}

}  // namespace
