/*
 * Follows a page thumbnail from request to file. A request returns the cached file's bytes if
 * there are some; otherwise it returns nothing and queues the page, a worker renders it into a PNG
 * in the book's folder, and a notification carries the data and the index. The tests cover the
 * size calculation, the queue, downloads in progress, pages that fail, a generator that goes away
 * early, and which files may be written or removed. Since work goes on in the background, tests
 * that expect silence spin the event loop for a while before they check.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include "imagereader/ZKNPageThumbnailGenerator.h"
#include "imagereader/support/FakeDownloads.h"
#include "imagereader/support/ReaderTestWaits.h"
#include "imagereader/support/ThumbnailFixtures.h"
#include "platform/graphics/Image.h"
#include "zknqxlib/facades/ZKNZknpreFile.h"
#include "zknqxlib/facades/ZKNZknpreFontSizeID.h"

using readertest::LibraryBook;
using readertest::PageSpec;

namespace {

QString bookID(int n) {
  return QStringLiteral("THUMBGEN-%1").arg(n, 11, 10, QLatin1Char('0'));
}

QImage png(const QByteArray& data) {
  return QImage::fromData(data, "PNG");
}

// Overwrites a file that already exists. The assertion needs a function returning void and leaves
// only this one, so the calling test goes on after a failure.
void touch(const QString& path, const QByteArray& bytes = "x") {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

class PageThumbnailGeneratorTest : public ::testing::Test {
 protected:
  // Created without a sender, so it hears notifications from any generator. It has to exist before
  // the generators do, and it still listens after one has been destroyed.
  readertest::Recorder rendered{{ZKNPageThumbnailImageRenderedNotification}, nullptr};
  static quint64 indexOf(const platform::Notification& n) {
    return n.userInfo.value(QStringLiteral("index")).toULongLong();
  }
};

// The width is fixed at 216 and the height follows the page's proportions, rounded down: 216 x
// 1414 / 1000 = 305.4, so 305. A zero in either dimension, no file at all or a file that is not
// open gives the default of 216 x 288, so callers need not handle an empty size.
TEST_F(PageThumbnailGeneratorTest, SizeFollowsTheFirstPage) {
  struct Case {
    uint16_t width, height;
    platform::Size size;
  };
  const Case cases[] = {{600, 800, {216, 288}},
                        {800, 600, {216, 162}},
                        {0, 800, {216, 288}},
                        {600, 0, {216, 288}},
                        {1000, 1414, {216, 305}}};
  int n = 1;
  for (const Case& c : cases) {
    const LibraryBook lb = LibraryBook::make(bookID(n++), {{c.width, c.height}});
    ASSERT_TRUE(lb.file);
    EXPECT_EQ(ZKNPageThumbnailGenerator::preferedThumbnailSizeWithFile(lb.file.get()), c.size)
        << c.width << "x" << c.height;
  }
  EXPECT_EQ(ZKNPageThumbnailGenerator::preferedThumbnailSizeWithFile(nullptr), (platform::Size{216, 288}));
  ZKNZknxFile closed;
  EXPECT_EQ(ZKNPageThumbnailGenerator::preferedThumbnailSizeWithFile(&closed), (platform::Size{216, 288}));
}

TEST(PageThumbnailDecodeTest, PagesDecodeStraightToTheThumbnailSize) {
  const auto jpeg = qxwriter::EncodeJpeg(qxwriter::TestPattern(1200, 1700, 3, 5), 90);
  const QByteArray data(reinterpret_cast<const char*>(jpeg.data()), qsizetype(jpeg.size()));
  const platform::Image full = platform::Image::fromData(data);
  const platform::Image small = platform::Image::fromData(data, {216.7, 306});
  ASSERT_EQ(small.size(), (platform::Size{216, 306}));
  // The same picture: the middle pixel agrees with the full decode's.
  const QRgb a = small.qimage().pixel(108, 153), b = full.qimage().pixel(600, 850);
  EXPECT_NEAR(qRed(a), qRed(b), 40);
  EXPECT_NEAR(qGreen(a), qGreen(b), 40);
  // Sizes that make no usable bitmap, one empty and one far too large, must give a null image,
  // just as data in no known format does.
  EXPECT_TRUE(platform::Image::fromData(data, {0, 306}).isNull());
  EXPECT_TRUE(platform::Image::fromData(data, {1e12, 306}).isNull());
  EXPECT_TRUE(platform::Image::fromData(QByteArray("not a picture"), {216, 306}).isNull());
}

TEST_F(PageThumbnailGeneratorTest, RendersOnTheWorkerAndThenAnswersFromTheCache) {
  struct Case {
    PageSpec page;
    int width, height;
  };
  const Case cases[] = {{{600, 800}, 216, 288}, {{800, 600}, 216, 162}};
  int n = 20;
  for (const Case& c : cases) {
    const LibraryBook lb = LibraryBook::make(bookID(n++), {c.page, c.page});
    auto g = lb.generator();
    ASSERT_EQ(g->numberOfImages(), 2u);
    // Drops the previous round's notification; otherwise the wait below would end immediately and
    // front() would belong to the other book.
    rendered.notes.clear();
    EXPECT_TRUE(g->pageThumbnailAtIndex(1).isNull());
    EXPECT_TRUE(g->isPageThumbnailRendering());
    ASSERT_TRUE(readertest::runUntil([&] { return !rendered.notes.empty(); }));
    // This reference stays usable to the end of the round because only one page was requested, so
    // no second notification is added to the list.
    const platform::Notification& note = rendered.notes.front();
    EXPECT_EQ(note.object, g.get());
    EXPECT_EQ(indexOf(note), 1u);
    const QImage image = png(note.userInfo.value(QStringLiteral("data")).toByteArray());
    ASSERT_EQ(image.size(), QSize(c.width, c.height));
    // Stretched over the whole picture: no corner is left transparent.
    for (QPoint corner :
         {QPoint(0, 0), QPoint(c.width - 1, 0), QPoint(0, c.height - 1), QPoint(c.width - 1, c.height - 1)})
      EXPECT_EQ(qAlpha(image.pixel(corner)), 255);
    EXPECT_EQ(QFileInfo(g->thumbnailFilePathAtIndex(1)).fileName(), QStringLiteral("page_thumbnail_1.png"));

    // The notification may arrive before the worker has gone. Waiting for the thread to end makes
    // the next call a pure cache lookup, which must return the very same bytes and queue nothing.
    ASSERT_TRUE(readertest::runUntil([&] { return !g->thread(); }));
    const QByteArray cached = g->pageThumbnailAtIndex(1);
    EXPECT_EQ(cached, note.userInfo.value(QStringLiteral("data")).toByteArray());
    EXPECT_FALSE(g->isPageThumbnailRendering());
  }
}

TEST_F(PageThumbnailGeneratorTest, ACachedFileAnswersWithoutAWorker) {
  const LibraryBook lb = LibraryBook::make(bookID(30), {{}, {}});
  auto g = lb.generator();
  // These bytes are not a PNG. Getting them back unchanged shows that a cached file is passed on
  // without being decoded.
  touch(g->thumbnailFilePathAtIndex(0), "cached bytes");
  EXPECT_EQ(g->pageThumbnailAtIndex(0), QByteArray("cached bytes"));
  EXPECT_FALSE(g->isPageThumbnailRendering());
  // Gives a worker started by mistake time to appear before its absence is checked.
  readertest::spinPast(200);
  EXPECT_FALSE(g->thread());
  EXPECT_TRUE(rendered.notes.empty());
}

// Requests are kept in the order in which they are made, not in page order, and a repeated request
// keeps its first place. Indexes are zero-based, so 3 is already past the end of a three-page book
// and must not enter the queue.
TEST_F(PageThumbnailGeneratorTest, QueuesEachPageOnceAndNothingPastTheEnd) {
  const LibraryBook lb = LibraryBook::make(bookID(31), {{}, {}, {}});
  auto g = lb.generator();
  EXPECT_TRUE(g->pageThumbnailAtIndex(3).isNull());
  EXPECT_TRUE(g->renderingIndexQue().empty());
  g->pageThumbnailAtIndex(2);
  g->pageThumbnailAtIndex(0);
  g->pageThumbnailAtIndex(2);
  EXPECT_EQ(g->renderingIndexQue(), (std::deque<quint64>{2, 0}));
  // Cancelling removes the request before it is rendered, so page 2 gets neither a notification
  // nor a file, while page 0 is still rendered.
  g->cancelRenderPageThumbnailAtIndex(2);
  EXPECT_EQ(g->renderingIndexQue(), (std::deque<quint64>{0}));
  ASSERT_TRUE(readertest::runUntil([&] { return rendered.notes.size() == 1 && !g->thread(); }));
  readertest::spinPast(200);
  ASSERT_EQ(rendered.notes.size(), 1u);
  EXPECT_EQ(indexOf(rendered.notes[0]), 0u);
  EXPECT_FALSE(QFile::exists(g->thumbnailFilePathAtIndex(2)));
}

TEST_F(PageThumbnailGeneratorTest, WhileDownloadingTheQueueDrainsAndNothingIsWritten) {
  const LibraryBook lb = LibraryBook::make(bookID(32), {{}, {}, {}});
  auto downloader = std::make_shared<readertest::FakeZknxFileDownloader>();
  // With a downloader attached, requests are accepted and taken off the queue again, but produce
  // no picture. The two download notifications posted below must not change that.
  auto g = ZKNPageThumbnailGenerator::create(lb.book, {216, 288}, lb.file, nullptr, nullptr, downloader);
  for (quint64 i : {0u, 1u, 2u}) g->pageThumbnailAtIndex(i);
  readertest::FakeZknxPageDownloader page(1);
  downloader->postPageFinished(&page);
  downloader->postFileCombined();
  ASSERT_TRUE(readertest::runUntil([&] { return !g->isPageThumbnailRendering(); }));
  readertest::spinPast(200);
  EXPECT_FALSE(g->thread());
  EXPECT_TRUE(rendered.notes.empty());
  for (quint64 i : {0u, 1u, 2u}) EXPECT_FALSE(QFile::exists(g->thumbnailFilePathAtIndex(i)));

  g->setZknxDownloader(nullptr);
  // The requests made during the download were dropped, not postponed, so page 1 has to be
  // requested again once the downloader is gone.
  g->pageThumbnailAtIndex(1);
  ASSERT_TRUE(readertest::runUntil([&] { return !rendered.notes.empty(); }));
  EXPECT_EQ(indexOf(rendered.notes[0]), 1u);
}

// A page that cannot be decoded must not stop the worker: page 1, queued behind it, is still
// rendered. The failure is not remembered either, so a later request puts page 0 back into the
// queue.
TEST_F(PageThumbnailGeneratorTest, AnUndecodablePagePostsNothingAndTheNextRenders) {
  PageSpec bad;
  bad.decodable = false;
  const LibraryBook lb = LibraryBook::make(bookID(33), {bad, {}});
  auto g = lb.generator();
  g->pageThumbnailAtIndex(0);
  g->pageThumbnailAtIndex(1);
  ASSERT_TRUE(readertest::runUntil([&] { return !rendered.notes.empty() && !g->thread(); }));
  readertest::spinPast(200);
  ASSERT_EQ(rendered.notes.size(), 1u);
  EXPECT_EQ(indexOf(rendered.notes[0]), 1u);
  EXPECT_FALSE(QFile::exists(g->thumbnailFilePathAtIndex(0)));
  // Asked again, it is queued again.
  EXPECT_TRUE(g->pageThumbnailAtIndex(0).isNull());
  EXPECT_EQ(g->renderingIndexQue(), (std::deque<quint64>{0}));
}

TEST_F(PageThumbnailGeneratorTest, AWorkerThatOutlivesItsGeneratorFinishesForNobody) {
  const LibraryBook lb = LibraryBook::make(bookID(34), {{2000, 2800}});
  auto g = lb.generator();
  // Read in advance because the generator is gone by the time the path is needed.
  const QString path = g->thumbnailFilePathAtIndex(0);
  g->pageThumbnailAtIndex(0);
  ASSERT_TRUE(readertest::runUntil([&] { return g->thread() != nullptr; }));
  // The thread exists at this point, so the worker must not depend on the generator staying alive.
  // It still writes its file, which serves as the sign that it got to the end, but it has no
  // sender left to post for.
  g.reset();  // the book closes while the page renders
  ASSERT_TRUE(readertest::runUntil([&] { return QFile::exists(path); }));
  readertest::spinPast(300);
  EXPECT_TRUE(rendered.notes.empty());
}

TEST_F(PageThumbnailGeneratorTest, CleaningRemovesOnlyThePlainThumbnailFiles) {
  const LibraryBook lb = LibraryBook::make(bookID(35), {{}});
  auto g = lb.generator();
  const QDir dir(lb.directory);
  // The prefix must match in exact case and needs no underscore after it, whereas the extension
  // matches in any case. "page_thumbnailer.png" therefore goes, and "Page_thumbnail_3.png" stays.
  const QStringList removed{"page_thumbnail_1.png", "page_thumbnail_A_2.PNG", "page_thumbnail_x.Png",
                            "page_thumbnailer.png"};
  const QStringList kept{"book.zknx", "other.png", "page_thumbnail_1.jpg", "thumbnail_page.png",
                         "Page_thumbnail_3.png"};
  for (const QString& name : removed + kept)
    if (name != QStringLiteral("book.zknx")) touch(dir.filePath(name));
  // A directory and a link whose names fit the pattern test that the name alone is not enough. The
  // directory must keep its contents, and neither the link nor the file it points to may be
  // removed.
  ASSERT_TRUE(dir.mkdir(QStringLiteral("page_thumbnail_dir.png")));
  touch(dir.filePath(QStringLiteral("page_thumbnail_dir.png/inside")));
  const QString outside =
      QDir(lb.directory + QStringLiteral("/..")).absoluteFilePath(QStringLiteral("target.png"));
  touch(outside);
  ASSERT_TRUE(QFile::link(outside, dir.filePath(QStringLiteral("page_thumbnail_link.png"))));

  g->cleanThumbnailFiles();
  for (const QString& name : removed)
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(name))) << name.toStdString();
  for (const QString& name : kept) EXPECT_TRUE(QFileInfo::exists(dir.filePath(name))) << name.toStdString();
  EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("page_thumbnail_dir.png/inside"))));
  EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("page_thumbnail_link.png"))).isSymLink());
  EXPECT_TRUE(QFileInfo::exists(outside));
  // The link's target lies beside the book's folder, not in it, so it is removed separately.
  QFile::remove(outside);
}

TEST_F(PageThumbnailGeneratorTest, AHostileBookIDOrFontSizeWritesNothing) {
  const LibraryBook lb = LibraryBook::make(bookID(36), {{}, {}, {}, {}});
  auto zknpre = std::make_shared<ZKNZknpreFile>();
  // With a ZKNZknpreFile the font size becomes part of the file name, so its text must be checked
  // before it is used in a path.
  auto withFont = [&](const QString& text) {
    return ZKNPageThumbnailGenerator::create(lb.book, {216, 288}, lb.file, zknpre,
                                             ZKNZknpreFontSizeID::initWithString(text), nullptr);
  };
  EXPECT_EQ(QFileInfo(withFont(QStringLiteral("A"))->thumbnailFilePathAtIndex(3)).fileName(),
            QStringLiteral("page_thumbnail_A_3.png"));
  for (const QString& text :
       {QStringLiteral("/"), QStringLiteral("."), QStringLiteral("a"), QStringLiteral("G")}) {
    auto g = withFont(text);
    // A null path is the sign of refusal, and the request then stops before the queue, so no
    // worker ever gets the page. Matching is strict: "A" is accepted above, "a" is not.
    EXPECT_TRUE(g->thumbnailFilePathAtIndex(0).isNull()) << text.toStdString();
    EXPECT_TRUE(g->pageThumbnailAtIndex(0).isNull());
    EXPECT_TRUE(g->renderingIndexQue().empty());
  }
  // With a ZKNZknpreFile but no font size there is no complete file name, so the path is null here
  // too.
  EXPECT_TRUE(ZKNPageThumbnailGenerator::create(lb.book, {216, 288}, lb.file, zknpre, nullptr, nullptr)
                  ->thumbnailFilePathAtIndex(0)
                  .isNull());

  auto hostile = ZKNBook::insertNewBook(ZKNBookManager::sharedManager()->objectContext());
  // The ID is set directly on the stored object. The book file passed below is the valid one, so
  // the null path can only come from the ID.
  hostile->setValue(QStringLiteral("../THUMBGEN-00000000036"), QStringLiteral("bookID"));
  hostile->setFileName(QStringLiteral("book.zknx"));
  auto g = ZKNPageThumbnailGenerator::create(hostile, {216, 288}, lb.file, nullptr, nullptr, nullptr);
  EXPECT_TRUE(g->thumbnailFilePathAtIndex(0).isNull());
  EXPECT_TRUE(g->pageThumbnailAtIndex(0).isNull());
  EXPECT_TRUE(g->renderingIndexQue().empty());
  touch(lb.directory + QStringLiteral("/page_thumbnail_0.png"));
  // Cleaning depends on the same ID check. The file's name fits the pattern, and it survives
  // because this generator has no folder it may clean.
  g->cleanThumbnailFiles();
  EXPECT_TRUE(QFile::exists(lb.directory + QStringLiteral("/page_thumbnail_0.png")));
  readertest::spinPast(200);
  EXPECT_TRUE(rendered.notes.empty());
  // The two files are the book and the thumbnail created by hand just above; a third would mean
  // that one of the refused generators had written something.
  EXPECT_EQ(QDir(lb.directory).entryList(QDir::Files).size(), 2);
}

}  // namespace
