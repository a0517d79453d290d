/*
 * Exercises the download manager's two picture caches, for covers and for spines, from queueing a
 * picture to its file, its notification and reading it back. Covers and spines have a queue each,
 * which fetches one picture at a time and can run beside the other and beside a book download. The
 * fixture turns the finish notifications into short strings, so a test waits on their number and
 * then compares the list. The cache directories outlast a test and are therefore emptied before
 * each one.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include "tests/downloads/DownloadManagerFixture.h"

using namespace downloadtest;
using testsupport::LoopbackResource;

namespace {

const QString kCover = QStringLiteral("JPN-TST0000000101-00");
const QString kOther = QStringLiteral("JPN-TST0000000102-00");
const QString kThird = QStringLiteral("JPN-TST0000000103-00");

class PictureCacheTest : public DownloadManagerTest {
 protected:
  void SetUp() override {
    DownloadManagerTest::SetUp();
    // Asking for the directories comes first; an empty answer would leave the cleaning and all
    // later paths without a base.
    ASSERT_FALSE(downloads->thumbnailDirectory().isEmpty());
    ASSERT_FALSE(downloads->spineDirectory().isEmpty());
    downloads->cleanThumbnailDirectory();
    downloads->cleanSpineDirectory();
    auto& centre = platform::NotificationCenter::defaultCenter();
    for (const QString& name : {ZKNDownloadManagerThumbnailDidFinishNotification, ZKNDownloadManagerSpineDidFinishNotification})
      tokens.push_back(centre.addObserverForName(name, downloads.get(), [this, name](const platform::Notification& n) {
        // Keeps five letters of the notification name and the book ID, so a cover reads "thumb
        // JPN-TST0000000101-00".
        announced << name.left(5) + u' ' + n.userInfo.value(QStringLiteral("bookID")).toString();
      }));
  }
  // The path depends on the ID alone, so a second call with the same ID replaces the served bytes
  // while the address stays the same.
  QUrl picture(const QString& id, LoopbackResource resource) {
    const std::string path = "/pictures/" + id.toStdString() + ".png";
    server.serve(path, std::move(resource));
    return server.url(QString::fromStdString(path));
  }
  // Where a cover is cached: the extension is fixed, whatever the address ended in.
  QString coverPath(const QString& id) const { return downloads->thumbnailDirectoryPath() + u'/' + id + ".jpg"; }

  QStringList announced;
  std::vector<platform::NotificationObserver> tokens;
};

TEST_F(PictureCacheTest, AFetchedCoverIsStoredAnnouncedAndReadBack) {
  // The cache lives in the library's caches directory, not a shared one.
  EXPECT_TRUE(downloads->thumbnailDirectoryPath().startsWith(manager->cachesDirectory()));
  auto book = ZKNBook::insertNewBook(manager->objectContext());
  ASSERT_TRUE(book->setBookID(kCover));
  // A PNG address is kept under ".jpg": the bytes tell the kind.
  downloads->addThumbnailDownload(kCover, picture(kCover, LoopbackResource::of("cover-bytes")));
  ASSERT_TRUE(spinUntil([&] { return announced.size() == 1; }));
  EXPECT_EQ(announced, (QStringList{"thumb " + kCover}));
  EXPECT_EQ(downloads->downloadedThumnailData(kCover), "cover-bytes");
  // The library book with this ID reads its cover from the cache; nothing was set on the book
  // itself.
  EXPECT_EQ(book->thumbnailImage(), "cover-bytes");
  EXPECT_TRUE(downloads->thumbnailDownloaders().empty());

  // Cached with a size: announced again without a request.
  server.clearLog();
  // The server now holds "new" at the same address, so finding "cover-bytes" below proves that the
  // cached file was used.
  downloads->addThumbnailDownload(kCover, picture(kCover, LoopbackResource::of("new")));
  ASSERT_TRUE(spinUntil([&] { return announced.size() == 2; }));
  EXPECT_TRUE(server.log().empty());
  EXPECT_EQ(book->thumbnailImage(), "cover-bytes");
  manager->removeBooks({book});
}

TEST_F(PictureCacheTest, AnEmptyCacheFileIsFetchedAgain) {
  // Leaves a file of no bytes, as an interrupted write might; it must not count as a cached cover.
  QFile(coverPath(kCover)).open(QIODevice::WriteOnly);
  ASSERT_TRUE(QFileInfo::exists(coverPath(kCover)));
  downloads->addThumbnailDownload(kCover, picture(kCover, LoopbackResource::of("fresh")));
  ASSERT_TRUE(spinUntil([&] { return announced.size() == 1; }));
  EXPECT_EQ(server.log().size(), 1u);
  EXPECT_EQ(readAll(coverPath(kCover)), "fresh");
}

TEST_F(PictureCacheTest, OneDownloadAtATimeWithDuplicatesCancelsAndFailuresHandled) {
  // The delay keeps the first download running while the others are queued and examined.
  const QUrl first = picture(kCover, LoopbackResource::of("1").withDelay(400));
  downloads->addThumbnailDownload(kCover, first);
  downloads->addThumbnailDownload(kCover, first);
  downloads->addThumbnailDownload(kOther, picture(kOther, LoopbackResource::of("").withStatus(404)));
  downloads->addThumbnailDownload(kThird, picture(kThird, LoopbackResource::of("3")));
  // Three, not four: the second request for the same ID was dropped.
  ASSERT_EQ(downloads->thumbnailDownloaders().size(), 3u);
  EXPECT_TRUE(downloads->thumbnailDownloaders()[0]->isDownloading());
  EXPECT_FALSE(downloads->thumbnailDownloaders()[1]->isDownloading());
  // Cancelling the running one starts the next, which fails and starts the third.
  downloads->cancelThumbnailDownload(kCover);
  // An ID that is not queued is ignored.
  downloads->cancelThumbnailDownload(QStringLiteral("JPN-TST0000000999-00"));
  ASSERT_TRUE(spinUntil([&] { return downloads->thumbnailDownloaders().empty(); }));
  drainEvents();
  // Neither the cancelled cover nor the one answered with 404 is announced, and neither stops the
  // queue.
  EXPECT_EQ(announced, (QStringList{"thumb " + kThird}));
  EXPECT_FALSE(QFileInfo::exists(coverPath(kOther)));
  // The cancelled part is gone too, so it never passes for a cached cover.
  EXPECT_FALSE(QFileInfo::exists(coverPath(kCover)));
}

// The ID becomes part of a file name, so one with path parts could lead out of the cache
// directory. Such an ID must be turned down before anything is queued, requested or written.
TEST_F(PictureCacheTest, AnIDThatIsNoPlainNameWritesNothing) {
  for (const QString& id : {QStringLiteral("../x"), QStringLiteral(""), QStringLiteral("JPN/../../etc-passwd0")}) {
    SCOPED_TRACE(id.toStdString());
    downloads->addThumbnailDownload(id, picture(kCover, LoopbackResource::of("x")));
    downloads->addSpineDownload(id, picture(kCover, LoopbackResource::of("x")));
    EXPECT_TRUE(downloads->thumbnailDownloaders().empty());
    EXPECT_TRUE(downloads->spineDownloaders().empty());
    EXPECT_TRUE(downloads->cachedThumbnailData(id).isNull());
  }
  drainEvents();
  EXPECT_TRUE(announced.isEmpty());
  EXPECT_TRUE(server.log().empty());
  // Where "../x" would have landed: one level above the cover cache.
  EXPECT_FALSE(QFileInfo::exists(QFileInfo(downloads->thumbnailDirectoryPath()).path() + "/x.jpg"));
}

TEST_F(PictureCacheTest, CleaningEmptiesBothCachesButLeavesDirectoriesInThem) {
  downloads->addThumbnailDownload(kCover, picture(kCover, LoopbackResource::of("c")));
  // Uses the address of another ID, so the spine's bytes do not replace the cover's on the server,
  // though both are cached under the same book.
  downloads->addSpineDownload(kCover, picture(kOther, LoopbackResource::of("s")));
  ASSERT_TRUE(spinUntil([&] { return announced.size() == 2; }));
  EXPECT_EQ(downloads->cachedSpineData(kCover), "s");
  // A directory planted in the cache shows that cleaning removes the files and does not descend
  // into what else is there.
  const QString planted = downloads->spineDirectoryPath() + "/keep";
  ASSERT_TRUE(QDir().mkpath(planted + "/inner"));
  downloads->cleanThumbnailDirectory();
  downloads->cleanSpineDirectory();
  EXPECT_TRUE(downloads->cachedThumbnailData(kCover).isNull());
  EXPECT_TRUE(downloads->cachedSpineData(kCover).isNull());
  EXPECT_TRUE(QFileInfo::exists(planted + "/inner"));
  // Cleaning leaves it in place, so the test has to remove it.
  QDir(planted).removeRecursively();
}

TEST_F(PictureCacheTest, ACoverASpineAndABookRunSideBySide) {
  auto book = waiting("a", small);
  // Answers slow enough that the three overlap even on a loaded machine.
  server.setDelayMs(2000);
  downloads->addThumbnailDownload(kCover, picture(kCover, LoopbackResource::of("c")));
  downloads->addSpineDownload(kCover, picture(kOther, LoopbackResource::of("s")));
  downloads->start(false);
  ASSERT_TRUE(spinUntil([&] { return announced.size() == 2 && state(book) == ZKNBookStateLocal; }));
  // One connection for each kind: a shared queue would show fewer.
  EXPECT_EQ(server.maxConcurrent(), 3);
}

}  // namespace
