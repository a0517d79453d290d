#include <gtest/gtest.h>

#include <map>

#include <QFile>
#include <algorithm>
#include <set>

#include "downloads/ZKNZknxFileDownloader.h"
#include "downloads/ZKNZknxHeaderPlan.h"
#include "platform/core/NotificationCenter.h"
#include "tests/downloads/BookDownloadFixture.h"

using namespace downloadtest;
using testsupport::LoopbackResource;

namespace {

std::string rangeOf(qint64 location, qint64 length) {
  return "bytes=" + std::to_string(location) + "-" + std::to_string(location + length - 1);
}

qint64 u32(const std::string& b, size_t at) {
  return qint64(quint8(b[at])) | qint64(quint8(b[at + 1])) << 8 | qint64(quint8(b[at + 2])) << 16 |
         qint64(quint8(b[at + 3])) << 24;
}
qint64 u16(const std::string& b, size_t at) { return qint64(quint8(b[at])) | qint64(quint8(b[at + 1])) << 8; }

// Reads every page once the header is open, in page order from 0.
struct Reader {
  ZKNZknxFileDownloader* downloader = nullptr;
  platform::NotificationObserver validated;
  explicit Reader(ZKNZknxFileDownloader* d) : downloader(d) {
    validated = platform::NotificationCenter::defaultCenter().addObserverForName(
        ZKNZknxFileDownloaderHeaderValidatedNotification, d, [this](const platform::Notification&) {
          downloader->requestPage(0);
        });
  }
};

class ZknxFileDownloaderTest : public BookDownloadTest {
 protected:
  // Downloads the book and checks the joined file against the source.
  void download(const std::string& source, bool partial, const std::vector<std::string>& headerRanges,
                bool opens = true) {
    auto book = serveBook(source);
    server.clearLog();
    ZKNZknxFileDownloader d(book, partial);
    Reader reader(&d);
    Recorder r;
    ASSERT_TRUE(runToEnd(d, r));
    EXPECT_EQ(r.events, (QStringList{"finish"})) << r.error.domain().toStdString() << " " << r.error.code();
    const auto asked = ranges();
    ASSERT_GE(asked.size(), headerRanges.size());
    EXPECT_EQ(std::vector<std::string>(asked.begin(), asked.begin() + qsizetype(headerRanges.size())), headerRanges);
    EXPECT_EQ(readAll(directory(book) + QStringLiteral("/") + book->fileName()), QByteArray::fromStdString(source));
    EXPECT_TRUE(d.isFinished());
    if (opens) {
      ASSERT_TRUE(d.bookFile());
    }
    // Nothing is left of the parts.
    const QStringList left = QDir(directory(book)).entryList(QDir::Files);
    EXPECT_EQ(left, QStringList{book->fileName()});
    if (partial && headerRanges.back() != "") {
      // Every page came as its own range.
      EXPECT_EQ(asked.size(), headerRanges.size() + size_t(d.bookFile()->getImageCount()));
    }
  }
};

TEST_F(ZknxFileDownloaderTest, HeaderPartsAreThePlannedOnes) {
  const std::string first = rangeOf(0, 204800);
  // Short book: its header lies inside what the first part gave.
  const std::string small = toString(qxBook(4, 0));
  ASSERT_LT(small.size(), 204800u);
  download(small, true, {first});

  // The page table ends exactly at 204,800: one part still.
  const std::string exact = toString(qxBookWith(Landmark::HeaderEnd, 204800));
  download(exact, true, {first});
  {
    // Page 0 follows the header; pages in flight together reach the server in any order.
    const auto asked = ranges();
    ASSERT_GE(asked.size(), 4u);
    EXPECT_TRUE(std::any_of(asked.begin() + 1, asked.begin() + 4,
                            [](const std::string& r) { return r.rfind("bytes=204800-", 0) == 0; }))
        << "page 0 follows the header";
  }

  // O + 32 = 204,800: no body part, the chapter table starts at 204,800.
  const std::string atBody = toString(qxBookWith(Landmark::BodyPlus32, 204800));
  {
    const qint64 o = u32(atBody, 100);
    ASSERT_EQ(o + 32, 204800);
    const qint64 n = u16(atBody, size_t(o + 18));
    const qint64 p = u32(atBody, size_t(o + 48 + 16 * n));
    download(atBody, true, {first, rangeOf(204800, 16 * n + 20), rangeOf(o + 52 + 16 * n, p)});
  }

  // The body beyond the first part: four parts.
  const std::string far = toString(qxBook(4, 300000));
  {
    const qint64 o = u32(far, 100);
    ASSERT_GT(o + 32, 204800);
    const qint64 n = u16(far, size_t(o + 18));
    const qint64 p = u32(far, size_t(o + 48 + 16 * n));
    download(far, true,
             {first, rangeOf(204800, o + 32 - 204800), rangeOf(o + 32, 16 * n + 20), rangeOf(o + 52 + 16 * n, p)});
  }

  // The chapter table inside the first part, the page table beyond it: cut, then two parts.
  const std::string cut = toString(qxBookWith(Landmark::BodyPlus32, 204790));
  {
    const qint64 o = u32(cut, 100);
    const qint64 n = u16(cut, size_t(o + 18));
    const qint64 p = u32(cut, size_t(o + 48 + 16 * n));
    download(cut, true, {first, rangeOf(o + 32, 16 * n + 20), rangeOf(o + 52 + 16 * n, p)});
  }
  download(far, false, {""});
}

TEST_F(ZknxFileDownloaderTest, BooksThatCannotGoPartWiseComeWhole) {
  const std::string first = rangeOf(0, 204800);
  struct Case {
    const char* name;
    std::string bytes;
  };
  std::vector<Case> cases;
  cases.push_back({"tag not zkn", toString(qxBook(3, 0, nullptr, "raw"))});
  auto patched = [](std::string b, size_t at, qint64 value, int width) {
    for (int i = 0; i < width; ++i) b[at + size_t(i)] = char((value >> (8 * i)) & 0xFF);
    return b;
  };
  const std::string small = toString(qxBook(3, 0));
  const qint64 o = u32(small, 100);
  const qint64 n = u16(small, size_t(o + 18));
  cases.push_back({"hostile O", patched(small, 100, 0xFFFFFFF0, 4)});
  cases.push_back({"O past a short book", patched(small, 100, qint64(small.size()) + 10, 4)});
  cases.push_back({"hostile N", patched(small, size_t(o + 18), 0xFFFF, 2)});
  cases.push_back({"hostile P", patched(small, size_t(o + 48 + 16 * n), 0xFFFFFFFF, 4)});
  cases.push_back({"P below 32", patched(small, size_t(o + 48 + 16 * n), 4, 4)});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server.clearLog();
    download(c.bytes, true, {first, ""}, std::string(c.name) == "tag not zkn");
  }

  // A server that ignores ranges: the whole file after the first answer.
  auto book = serveBook(small);
  server.serve("/books/" + book->bookID().toStdString() + ".zknx", LoopbackResource::of(small).ignoringRanges());
  server.clearLog();
  ZKNZknxFileDownloader d(book, true);
  Recorder r;
  ASSERT_TRUE(runToEnd(d, r));
  EXPECT_EQ(r.events, (QStringList{"finish"}));
  EXPECT_EQ(ranges(), (std::vector<std::string>{first, ""}));
  EXPECT_FALSE(d.isPartial());
  EXPECT_EQ(readAll(directory(book) + QStringLiteral("/") + book->fileName()), QByteArray::fromStdString(small));
}

TEST_F(ZknxFileDownloaderTest, ReaderGetsItsPagesFirstThenForwardAndWrapping) {
  const std::string source = toString(qxBook(14, 0));
  auto book = serveBook(source);
  server.setDelayMs(60);
  ZKNZknxFileDownloader d(book, true);
  Recorder r;
  d.setDelegate(&r);

  std::vector<qint32> finished;
  std::vector<std::shared_ptr<ZKNZknxPageDownloader>> asked;
  std::map<std::string, qint32> pageOfRange;
  bool blanksDrawn = true;
  auto& centre = platform::NotificationCenter::defaultCenter();
  auto validated = centre.addObserverForName(ZKNZknxFileDownloaderHeaderValidatedNotification, &d,
                                             [&](const platform::Notification&) {
                                               server.clearLog();
                                               for (const auto& page : d.pageDownloaders())
                                                 pageOfRange[rangeOf(qint64(page->range()->location),
                                                                     qint64(page->range()->length))] = page->index();
                                               for (qint32 i = 7; i <= 9; ++i) {
                                                 auto page = d.requestPage(i);
                                                 ASSERT_TRUE(page);
                                                 // Drawn blank meanwhile.
                                                 blanksDrawn = blanksDrawn && !page->isFinished() &&
                                                               d.imageDataAtIndex(i).isNull() &&
                                                               page->blankImageData().startsWith("\x89PNG");
                                                 asked.push_back(page);
                                               }
                                             });
  auto pageDone = centre.addObserverForName(ZKNZknxFileDownloaderPageFinishedNotification, nullptr,
                                            [&](const platform::Notification& n) {
                                              auto page = static_cast<const ZKNZknxPageDownloader*>(n.object);
                                              if (d.containsPageDownloader(page)) finished.push_back(page->index());
                                            });
  d.start();
  ASSERT_TRUE(spinUntil([&] { return r.ended(); }));
  EXPECT_EQ(r.events, (QStringList{"finish"}));
  EXPECT_TRUE(blanksDrawn);
  // Each page's notification as it ends, every page once.
  ASSERT_EQ(finished.size(), 14u);
  EXPECT_EQ(std::set<qint32>(finished.begin(), finished.end()).size(), 14u);
  EXPECT_EQ(std::set<qint32>(finished.begin(), finished.begin() + 3), (std::set<qint32>{7, 8, 9}));
  // Asked for in the reading order: the reader's pages, then forward from its
  // last one and from the front, three at a time in the background too.
  // Requests of pages in flight together may reach the server in any order:
  // each arrives at most two places from where it was started.
  std::vector<qint32> arrived;
  for (const std::string& range : ranges()) arrived.push_back(pageOfRange.count(range) ? pageOfRange[range] : -1);
  const std::vector<qint32> order{7, 8, 9, 10, 11, 12, 13, 0, 1, 2, 3, 4, 5, 6};
  ASSERT_EQ(arrived.size(), order.size());
  EXPECT_EQ(std::set<qint32>(arrived.begin(), arrived.begin() + 3), (std::set<qint32>{7, 8, 9}));
  for (size_t k = 0; k < order.size(); ++k) {
    const auto at = size_t(std::find(arrived.begin(), arrived.end(), order[k]) - arrived.begin());
    EXPECT_LE(at > k ? at - k : k - at, 2u) << "page " << order[k];
  }
  EXPECT_EQ(server.maxConcurrent(), 3);
  EXPECT_EQ(readAll(directory(book) + QStringLiteral("/") + book->fileName()), QByteArray::fromStdString(source));
  // The reader's pages decode from the joined book as well.
  EXPECT_FALSE(d.imageDataAtIndex(7).isNull());
  EXPECT_EQ(d.requestPage(14), nullptr);
  EXPECT_EQ(d.requestPage(-1), nullptr);
}

TEST_F(ZknxFileDownloaderTest, CancelHalfWayThenANewDownloadJoinsTheSource) {
  const std::string source = toString(qxBook(10, 0));
  auto book = serveBook(source);
  server.setDelayMs(40);
  auto d = std::make_unique<ZKNZknxFileDownloader>(book, true);
  Recorder r;
  d->setDelegate(&r);
  Reader reader(d.get());
  int pages = 0;
  auto pageDone = platform::NotificationCenter::defaultCenter().addObserverForName(
      ZKNZknxFileDownloaderPageFinishedNotification, nullptr, [&](const platform::Notification&) { ++pages; });
  d->start();
  ASSERT_TRUE(spinUntil([&] { return pages >= 4; }));
  // Requests already on their way may still reach the server, late on a
  // loaded machine; none may be asked after the cancel.
  size_t onTheirWay = server.log().size();
  for (const auto& page : d->pageDownloaders()) onTheirWay += page->isDownloading();
  if (d->bookDownloader()) onTheirWay += d->bookDownloader()->isDownloading();
  d->cancel();
  EXPECT_EQ(book->state().toInt(), int(ZKNBookStateWaiting));
  // Room for a wrong request to show; the check holds however long it takes.
  ASSERT_TRUE(zktest::spinPast(300));
  EXPECT_LE(server.log().size(), onTheirWay);
  EXPECT_TRUE(r.events.isEmpty());
  d.reset();

  server.setDelayMs(0);
  ZKNZknxFileDownloader again(book, true);
  Reader reader2(&again);
  Recorder r2;
  again.setDelegate(&r2);
  again.start();
  EXPECT_EQ(book->state().toInt(), int(ZKNBookStateDownloading));
  ASSERT_TRUE(spinUntil([&] { return r2.ended(); }));
  EXPECT_EQ(r2.events, (QStringList{"finish"}));
  EXPECT_EQ(readAll(directory(book) + QStringLiteral("/") + book->fileName()), QByteArray::fromStdString(source));
}

TEST_F(ZknxFileDownloaderTest, PageFailuresWithAndWithoutIgnoring) {
  const std::string source = toString(qxBook(3, 0));
  // The three pages run at once: two failures leave every page below its
  // third try, seven before any page gets through give one page its third.
  struct Case {
    bool ignore;
    int failures;  // answers of 500 after the header
    QStringList events;
  } cases[] = {{false, 1, {"fail"}}, {true, 2, {"finish"}}, {true, 7, {"fail"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failures);
    auto book = serveBook(source);
    std::vector<LoopbackResource> answers{LoopbackResource::of(source)};
    for (int i = 0; i < c.failures; ++i) answers.push_back(LoopbackResource::of(source).withStatus(500));
    answers.push_back(LoopbackResource::of(source));
    server.serve("/books/" + book->bookID().toStdString() + ".zknx", answers);
    ZKNZknxFileDownloader d(book, true);
    d.setIgnorePageFail(c.ignore);
    auto validated = platform::NotificationCenter::defaultCenter().addObserverForName(
        ZKNZknxFileDownloaderHeaderValidatedNotification, &d,
        [&](const platform::Notification&) { d.requestPage(0); });
    Recorder r;
    ASSERT_TRUE(runToEnd(d, r));
    zktest::drainEvents();
    EXPECT_EQ(r.events, c.events);
    if (c.events == QStringList{"finish"}) {
      EXPECT_EQ(readAll(directory(book) + QStringLiteral("/") + book->fileName()), QByteArray::fromStdString(source));
    }
  }
}

TEST(ZknxPageDownloader, BlankPages) {
  EXPECT_TRUE(ZKNZknxPageDownloader(QUrl(), QString(), 0, {0, 100}).blankImageData().isNull());
  EXPECT_TRUE(ZKNZknxPageDownloader(QUrl(), QString(), 0, {100, 0}).blankImageData().isNull());
  EXPECT_TRUE(ZKNZknxPageDownloader(QUrl(), QString(), 0, {1e9, 1e9}).blankImageData().isNull());
  const QByteArray png = ZKNZknxPageDownloader(QUrl(), QString(), 0, {30, 40}).blankImageData();
  EXPECT_TRUE(png.startsWith("\x89PNG"));
}

}  // namespace
