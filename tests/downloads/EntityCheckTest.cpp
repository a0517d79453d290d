// The parts of one book file all come from one version of it: the trunk
// server's files carry a strong ETag and a Last-Modified date and honour
// If-Range, as a store's file servers do.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "downloads/ZKNFileDownloader.h"
#include "tests/cloud/CloudTestSupport.h"
#include "tests/downloads/DownloadTestSupport.h"

using namespace downloadtest;

namespace {

std::string pattern(size_t n, unsigned seed) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = char((i * 31 + seed) & 0xFF);
  return s;
}

class EntityCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    trusted.server.setFile("/book", pattern(5000, 1));
  }
  QUrl url() const { return QUrl(trusted.baseURL() + QStringLiteral("/book")); }
  QString path() const { return dir.filePath(QStringLiteral("part.bin")); }

  // The first part, as a part-wise download asks for it: its validator.
  QByteArray firstPart() {
    ZKNFileDownloader d(url(), path());
    d.setRange(platform::ByteRange{0, 1000});
    Recorder r;
    EXPECT_TRUE(runToEnd(d, r));
    EXPECT_EQ(r.events, (QStringList{"response", "finish"}));
    return d.responseValidator();
  }

  cloudtest::TrustedServer trusted;
  QTemporaryDir dir;
};

TEST_F(EntityCheckTest, LaterPartsAreTiedToTheFirstOnesVersion) {
  const QByteArray validator = firstPart();
  ASSERT_TRUE(validator.startsWith('"'));
  struct Case {
    const char* name;
    bool changeFile;       // the store replaces the file (same size) before the part
    qint64 checkedLength;  // the entity length the part must belong to
    platform::ByteRange range;
    const char* outcome;  // "finish", "changed" or "wrong length"
  };
  const Case cases[] = {
      {"same file", false, 5000, {1000, 1000}, "finish"},
      {"changed file: the whole entity comes instead", true, 5000, {1000, 1000}, "changed"},
      {"another entity length", false, 6000, {1000, 1000}, "changed"},
      {"a range past the end is answered to the end", false, 5000, {4500, 1000}, "finish"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    trusted.server.setFile("/book", pattern(5000, c.changeFile ? 2 : 1));
    ZKNFileDownloader d(url(), path());
    d.setRange(c.range);
    d.setEntityCheck(c.changeFile ? validator : firstPart(), c.checkedLength);
    Recorder r;
    ASSERT_TRUE(runToEnd(d, r));
    const auto sent = trusted.server.fileRequests().back();
    EXPECT_EQ(sent.ifRange, d.validator().toStdString());
    if (QLatin1String(c.outcome) == QLatin1String("finish")) {
      EXPECT_EQ(r.events.last(), QStringLiteral("finish"));
      EXPECT_EQ(sent.status, 206);
      const std::string body = pattern(5000, 1).substr(size_t(c.range.location));
      EXPECT_EQ(readAll(path()).toStdString(), body.substr(0, size_t(c.range.length)));
    } else {
      EXPECT_EQ(r.events.last(), QStringLiteral("fail"));
      EXPECT_EQ(r.error.domain(), ZKNDownloadErrorDomain);
      EXPECT_EQ(r.error.code(), ZKNDownloadErrorChanged);
      EXPECT_FALSE(r.error.userInfo().value(ZKNDownloadMessageKey).toString().isEmpty());
      EXPECT_FALSE(QFile::exists(path()));
    }
  }
}

// A range answered with fewer bytes than asked leaves a hole where the part
// goes; only an answer that ends the file may be shorter.
TEST_F(EntityCheckTest, ARangeAnsweredShortIsAWrongLength) {
  trusted.server.scriptFileFault("/book",
                                 trunkserver::FileFault{trunkserver::FileFault::ShortRange, 0, {}, 0});
  ZKNFileDownloader d(url(), path());
  d.setRange(platform::ByteRange{1000, 1000});
  Recorder r;
  ASSERT_TRUE(runToEnd(d, r));
  EXPECT_EQ(trusted.server.fileRequests().back().status, 206);
  EXPECT_EQ(r.events.last(), QStringLiteral("fail"));
  EXPECT_EQ(r.error.code(), ZKNDownloadErrorHTTPStatus);
  EXPECT_EQ(r.error.userInfo().value(ZKNDownloadHTTPStatusCodeKey).toLongLong(), -1);
  EXPECT_FALSE(QFile::exists(path()));
}

}  // namespace
