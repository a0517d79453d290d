/*
 * Downloads a zknpre container and then the page file for one of its font sizes, which an inner
 * ZKNZknxFileDownloader fetches in parts. Each test writes a sample container into a temporary
 * directory and serves it from the local server. Notifications let the test look at book and
 * progress while pages are still arriving. The last test needs no server and checks how the page
 * file's address and its fallback are built from the container's.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "downloads/ZKNZknpreFileDownloader.h"
#include "platform/core/NotificationCenter.h"
#include "tests/downloads/BookDownloadFixture.h"
#include "tools/zknprewriter/ZknPreWriter.h"
#include "zknqxlib/facades/ZKNZknpreFile.h"
#include "zknqxlib/facades/ZKNZknpreFontSizeID.h"

using namespace downloadtest;
using testsupport::LoopbackResource;

namespace {

class ZknpreFileDownloaderTest : public BookDownloadTest {
 protected:
  void SetUp() override {
    BookDownloadTest::SetUp();
    ZKNZknpreFile::libraryInitialize();
    // A fatal failure in SetUp keeps the test body from running, so no test reads samples that
    // were not written.
    ASSERT_TRUE(samples.isValid());
    ASSERT_TRUE(zknprewriter::WriteSampleSet(samples.path().toStdString(), {3, 2, 4}));
  }

  QTemporaryDir samples;
};

TEST_F(ZknpreFileDownloaderTest, FetchesTheContainerThenTheFontSizesPagesPartWise) {
  const std::string zknpre = readAll(samples.filePath(QStringLiteral("book.zknpre"))).toStdString();
  // The variant's page file, two pages, served where the container says.
  const std::string variant = toString(qxBook(2, 0));
  auto book = serveBook(zknpre);
  const QString base = book->bookURL();
  const std::string dir = QUrl(base).path().toStdString();
  // Despite its name, dir is the whole path of the container. Its last part is replaced, so
  // "/x/book.zknpre" would give "/x/size-0.zknx".
  const std::string variantPath = dir.substr(0, dir.rfind('/') + 1) + "size-0.zknx";
  // Header, then one page at once and the other slowly (both pages run
  // together; whichever reaches the server first gets the quick answer).
  server.serve(variantPath, {LoopbackResource::of(variant), LoopbackResource::of(variant),
                             LoopbackResource::of(variant).withDelay(1500), LoopbackResource::of(variant)});
  // Both fields start empty, so the values checked at the end must have been filled in by the
  // download.
  ASSERT_TRUE(book->fileName().isEmpty());
  ASSERT_TRUE(book->fontSize().isEmpty());

  ZKNZknpreFileDownloader d(book, true);
  Recorder r;
  d.setDelegate(&r);
  bool started = false;
  auto& centre = platform::NotificationCenter::defaultCenter();
  auto startedToken = centre.addObserverForName(ZKNZknpreFileDownloaderStartedNotification, &d,
                                                [&](const platform::Notification&) { started = true; });
  float halfWay = -1;
  QString nameWhilePagesArrive;
  QVariant stateWhilePagesArrive;
  // The inner downloader does not exist yet, so this observer cannot name it as sender and listens
  // to any.
  auto validated = centre.addObserverForName(ZKNZknxFileDownloaderHeaderValidatedNotification, nullptr,
                                             [&](const platform::Notification&) {
                                               nameWhilePagesArrive = book->bookName();
                                               stateWhilePagesArrive = book->state();
                                               if (d.zknxDownloader()) d.zknxDownloader()->requestPage(0);
                                             });
  auto page = centre.addObserverForName(ZKNZknxFileDownloaderPageFinishedNotification, nullptr,
                                        [&](const platform::Notification&) {
                                          // Only the first finished page counts; the slow answer
                                          // for the other one keeps it from arriving at the same
                                          // moment.
                                          if (halfWay < 0) halfWay = d.progress();  // one page of two
                                        });
  d.start();
  // The notification is posted inside start(), before the event loop has run.
  EXPECT_TRUE(started);
  ASSERT_TRUE(spinUntil([&] { return r.ended(); }));
  EXPECT_EQ(r.events, (QStringList{"finish"})) << r.error.domain().toStdString() << r.error.code();
  EXPECT_EQ(book->fileName(), "book.zknpre");
  // No size was chosen beforehand, so the download settles on number 0, the one whose page file is
  // size-0.zknx.
  EXPECT_EQ(book->fontSize(), ZKNZknpreFontSizeID::initWithUnsignedNumber(0)->stringValue());
  // One page of two gives 0.45 and not 0.5, so finished pages are not counted at their full share.
  EXPECT_NEAR(halfWay, 0.45f, 1e-4);
  // The container's description is read as soon as it arrives.
  EXPECT_FALSE(nameWhilePagesArrive.isEmpty());
  // The container is complete by now, but the book must not be called local while its pages are
  // missing.
  EXPECT_NE(stateWhilePagesArrive, QVariant(qint64(ZKNBookStateLocal)));
  // The container's downloader is let go after its work, while the opened container stays
  // available.
  EXPECT_FALSE(d.zknpreDownloader());
  ASSERT_TRUE(d.zknpreFile());
  const QString bookDir = directory(book);
  EXPECT_EQ(readAll(bookDir + QStringLiteral("/book.zknpre")), QByteArray::fromStdString(zknpre));
  EXPECT_EQ(readAll(bookDir + QStringLiteral("/size-0.zknx")), QByteArray::fromStdString(variant));
  EXPECT_TRUE(QFile::exists(bookDir + QStringLiteral("/size-0.zknx")));
}

TEST_F(ZknpreFileDownloaderTest, AFontSizeWithoutAPageFileFails) {
  const std::string zknpre = readAll(samples.filePath(QStringLiteral("book.zknpre"))).toStdString();
  auto book = serveBook(zknpre);
  // The container itself arrives intact; the failure comes from looking up a size it does not
  // have.
  book->setFontSize(QStringLiteral("F"));  // not one of the container's sizes
  ZKNZknpreFileDownloader d(book, true);
  Recorder r;
  ASSERT_TRUE(runToEnd(d, r));
  EXPECT_EQ(r.events, (QStringList{"fail"}));
  EXPECT_EQ(r.error.code(), ZKNDownloadErrorBookFile);
}

// The book's address is given with a single slash after "http:", which verifyBookURL repairs. The
// variant's address swaps the last path part and keeps the query.
TEST(ZknxVariantAddress, PrimaryAndFallback) {
  const QString bookURL = QStringLiteral("http:/shop.test/z/book.zknpre?k=1");
  EXPECT_EQ(ZKNZknxFileDownloader::verifyBookURL(bookURL), "http://shop.test/z/book.zknpre?k=1");
  EXPECT_EQ(ZKNZknxFileDownloader::verifyBookURL(QStringLiteral("https://a/b")), "https://a/b");
  EXPECT_EQ(ZKNZknxFileDownloader::variantURL(bookURL, QStringLiteral("ab123-0.zknx")).toString(),
            "http://shop.test/z/ab123-0.zknx?k=1");
  // The fallback takes its host, port included, from the host argument and its query from the
  // book's address. Its folders come from the file name up to the hyphen or extension:
  // "ab123-0.zknx" gives "ab/ab123", "size.zknx" gives "si/size". A base that already has
  // "contents" does not get it twice.
  struct Case {
    const char* base;
    const char* fileName;
    const char* host;
    const char* expected;
  } cases[] = {
      {"https://cdn.test/zknpre/", "ab123-0.zknx", "cdn.test", "https://cdn.test/contents/zknpre/ab/ab123/ab123-0.zknx?k=1"},
      {"https://cdn.test/contents/zknpre/", "ab123-0.zknx", "cdn.test",
       "https://cdn.test/contents/zknpre/ab/ab123/ab123-0.zknx?k=1"},
      {"https://other.test/zknpre", "size.zknx", "cdn.test:8443", "https://cdn.test:8443/contents/zknpre/si/size/size.zknx?k=1"},
      {"https://cdn.test/zknpre/", "ab123-0.zknx", "", ""},  // no content host, no fallback
      {"", "ab123-0.zknx", "cdn.test", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ZKNZknxFileDownloader::variantFallbackURL(bookURL, QString::fromLatin1(c.base),
                                                        QString::fromLatin1(c.fileName), QString::fromLatin1(c.host))
                  .toString(),
              QString::fromLatin1(c.expected))
        << c.base << " " << c.host;
  // A fallback equal to the primary address is dropped.
  EXPECT_TRUE(ZKNZknxFileDownloader::variantFallbackURL(
                  QStringLiteral("https://cdn.test/contents/zknpre/ab/ab123/x.zknpre"),
                  QStringLiteral("https://cdn.test/zknpre/"), QStringLiteral("ab123-0.zknx"), QStringLiteral("cdn.test"))
                  .isEmpty());
}

}  // namespace
