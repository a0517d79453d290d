// A long plain-text book read as the reader reads it (800 x 1100 pixels,
// vertical, bound on the right) through the real engine: walked to its end
// and back one press at a time, jumped to the saved position of its pages,
// and numbered by the counted pages, in single and in spread layout.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/BitmapContext.h"
#include "renderer/XmdfRenderer.h"
#include "renderer/binding/BindingLock.h"
#include "renderer/facade/XmdfBookRenderer.h"
#include "tests/engine/support/Sjis.h"
#include "tests/renderer/MemoryBookReader.h"
#include "tests/renderer/RealEnginePages.h"
#include "tests/renderer/support/RealEngineFixture.h"
#include "tests/support/PageCountWaits.h"
#include "tools/bvfwriter/BvfWriter.h"
#include "tools/plainbook/PlainBookWriter.h"
#include "zknqxlib/facades/Reader.h"
#include "zknqxlib/facades/XDFileReader.h"

namespace {

constexpr int kWidth = 800, kHeight = 1100;

struct Counted : RendererDelegate {
  std::vector<qint64> finished;
  // Called on each report of the count, from its slices too.
  std::function<void()> onProgress;
  void progressPageCount(qint64) override {
    if (onProgress) onProgress();
  }
  void FinishPageCount(qint64 pages) override { finished.push_back(pages); }
};

// What a page is: where it starts and what it shows.
struct Seen {
  quint64 mark = 0;
  QByteArray image;
  bool operator==(const Seen&) const = default;
};

class LongBookPaging : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    XmdfBookRenderer::installRendererMaker();
    folder = new QTemporaryDir;
    ASSERT_TRUE(folder->isValid());
    const std::string sjis = zktest::to_sjis(zktools::generate_plain_book(85, 3700, 600).utf8);
    QFile file(folder->filePath(QStringLiteral("book.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(sjis.data(), qint64(sjis.size())), qint64(sjis.size()));
  }
  static void TearDownTestSuite() {
    delete folder;
    folder = nullptr;
    XmdfRenderer::setRendererMaker({});
  }
  void TearDown() override {
    if (renderer) renderer->setDelegate(nullptr);
    renderer.reset();
    EXPECT_TRUE(bindingLock().try_lock());
    bindingLock().unlock();
  }

  // Opens the book with the reader's defaults and lays it out; the count
  // has only begun.
  bool startOpen() {
    if (renderer) renderer->setDelegate(nullptr);
    renderer.reset();
    const QString path = folder->filePath(QStringLiteral("book.txt"));
    renderer = XmdfRenderer::rendererWithReader(Reader::readerWithPath(path, folder->path(), false), nullptr);
    if (!renderer) return false;
    counted = Counted{};
    renderer->setDelegate(&counted);
    return renderer->pageSize({double(kWidth), double(kHeight)}, 1.0, 0, 0, 0);
  }
  // The same with the count awaited; answers the counted pages.
  qint64 open() {
    EXPECT_TRUE(startOpen());
    if (!renderer) return 0;
    EXPECT_TRUE(zktest::waitForPageCount(counted.finished));
    return counted.finished.empty() ? 0 : counted.finished.back();
  }
  qint32 loadingState() { return static_cast<XmdfBookRenderer&>(*renderer).loadingState(); }

  Seen shown(int side = -1) {
    const bool single = side < 0;
    const qint64 size = single     ? renderer->zknwrap_getSinglePageImageSize()
                        : side == 1 ? renderer->zknwrap_getRightPageImageSize()
                                    : renderer->zknwrap_getLeftPageImageSize();
    Seen s;
    s.mark = renderer->zknwrap_getBookMark(single ? 0 : side == 1 ? 0 : 1);
    if (size != qint64(kWidth) * kHeight * 4) return s;
    std::vector<uint8_t> rgba(static_cast<size_t>(size));
    const qint64 r = single     ? renderer->zknwrap_getSinglePageImage(rgba.data(), size)
                     : side == 1 ? renderer->zknwrap_getRightPageImage(rgba.data(), size)
                                 : renderer->zknwrap_getLeftPageImage(rgba.data(), size);
    if (r == 0)
      s.image = QCryptographicHash::hash(QByteArrayView(rgba.data(), qsizetype(rgba.size())),
                                         QCryptographicHash::Sha1);
    return s;
  }

  // The book read forwards in one-page mode, with each page's number.
  std::vector<Seen> readForwards(std::vector<qint64>* numbers = nullptr, std::vector<qint64>* totals = nullptr,
                                 std::vector<qint64>* percents = nullptr) {
    std::vector<Seen> pages;
    qint64 edge = renderer->zknwrap_movePage(0, 4, 0, 0);
    while (edge >= 0) {
      pages.push_back(shown());
      if (numbers) numbers->push_back(renderer->zknwrap_getSingleNombre());
      if (totals) totals->push_back(renderer->zknwrap_getSingleNombreMax());
      if (percents) percents->push_back(renderer->zknwrap_getCurrentPagePercent());
      if (edge == 4 || pages.size() > 2000) break;
      edge = renderer->zknwrap_movePage(0, 2, 0, 0);
    }
    EXPECT_EQ(edge, 4) << "the walk did not reach the book's end";
    return pages;
  }

  static QTemporaryDir* folder;
  Counted counted;
  std::shared_ptr<XmdfRenderer> renderer;
};

QTemporaryDir* LongBookPaging::folder = nullptr;

// The layout returns before the count ends: the first page shows and pages
// turn at once, without numbers while the count runs; turns between its
// slices neither disturb the count nor are moved by it, and at its end the
// page on show carries its counted number.
TEST_F(LongBookPaging, PagesShowAndTurnWhileTheCountRunsAndThenCarryTheirNumbers) {
  const qint64 total = open();
  ASSERT_GT(total, 100);
  ASSERT_TRUE(startOpen());
  EXPECT_TRUE(counted.finished.empty());
  EXPECT_EQ(loadingState(), 2);
  ASSERT_GE(renderer->zknwrap_movePage(0, 4, 0, 0), 0);
  const Seen first = shown();
  EXPECT_FALSE(first.image.isEmpty());
  ASSERT_GE(renderer->zknwrap_movePage(0, 2, 0, 0), 0);
  EXPECT_GT(shown().mark, first.mark);
  EXPECT_EQ(renderer->zknwrap_getSingleNombre(), 0);
  EXPECT_EQ(renderer->zknwrap_getSingleNombreMax(), 0);

  // A turn on each of the first reports, while the slices go on.
  int turns = 1;
  quint64 seen = renderer->zknwrap_getBookMark(0);
  counted.onProgress = [&] {
    EXPECT_EQ(renderer->zknwrap_getBookMark(0), seen) << "the count moved the page on show";
    if (!counted.finished.empty() || turns >= 6) return;
    EXPECT_EQ(loadingState(), 2);
    EXPECT_EQ(renderer->zknwrap_getSingleNombre(), 0) << "a number shows while the count runs";
    ASSERT_GE(renderer->zknwrap_movePage(0, 2, 0, 0), 0);
    ++turns;
    seen = renderer->zknwrap_getBookMark(0);
  };
  ASSERT_TRUE(zktest::waitForPageCount(counted.finished));
  counted.onProgress = nullptr;
  EXPECT_EQ(counted.finished, std::vector<qint64>{total});
  EXPECT_EQ(loadingState(), 0);
  EXPECT_EQ(renderer->zknwrap_getBookMark(0), seen);
  EXPECT_EQ(renderer->zknwrap_getSingleNombre(), turns + 1);
  EXPECT_EQ(renderer->zknwrap_getSingleNombreMax(), total);
  std::vector<qint64> numbers;
  ASSERT_EQ(qint64(readForwards(&numbers).size()), total);
  for (size_t i = 0; i < numbers.size(); ++i) EXPECT_EQ(numbers[i], qint64(i) + 1) << "page " << i + 1;
}

// A layout made while the count runs starts it again: one end, of the new
// count, with the book's own total.
TEST_F(LongBookPaging, ALayoutDuringTheCountCountsTheBookOnceAgain) {
  const qint64 total = open();
  ASSERT_GT(total, 100);
  ASSERT_TRUE(startOpen());
  ASSERT_GE(renderer->zknwrap_movePage(0, 4, 0, 0), 0);
  bool relaidOut = false;
  int reports = 0;
  // The first report comes before any slice, the second from the first.
  counted.onProgress = [&] {
    if (++reports != 2) return;
    relaidOut = true;
    EXPECT_TRUE(renderer->pageSize({double(kWidth), double(kHeight)}, 1.0, 0, 0, 0));
    EXPECT_EQ(loadingState(), 2);
    EXPECT_GE(renderer->zknwrap_movePage(0, 9, 0, 0), 0);
    EXPECT_EQ(renderer->zknwrap_getSingleNombre(), 0);
  };
  ASSERT_TRUE(zktest::waitForPageCount(counted.finished));
  counted.onProgress = nullptr;
  zktest::drainEvents();
  EXPECT_TRUE(relaidOut);
  EXPECT_EQ(counted.finished, std::vector<qint64>{total});
  EXPECT_EQ(renderer->zknwrap_getSingleNombre(), 1);
  EXPECT_EQ(renderer->zknwrap_getSingleNombreMax(), total);
}

// Going back shows the pages seen going forward, one press one page, and
// the counted pages number them 1 to N, the last page's number the total.
TEST_F(LongBookPaging, BackwardPagesAreTheForwardPagesAndAreNumberedByTheCount) {
  const qint64 total = open();
  ASSERT_GT(total, 330) << "the book is too short to cross the boundaries that failed";
  std::vector<qint64> numbers, totals, percents;
  const std::vector<Seen> forward = readForwards(&numbers, &totals, &percents);
  ASSERT_EQ(qint64(forward.size()), total);
  for (size_t i = 0; i < forward.size(); ++i) {
    EXPECT_EQ(numbers[i], qint64(i) + 1) << "page " << i + 1;
    EXPECT_EQ(totals[i], total) << "page " << i + 1;
    // The slider's fill (the percent) goes with the page number.
    EXPECT_EQ(percents[i], qint64((i * 99 + size_t(total - 1) / 2) / size_t(total - 1))) << "page " << i + 1;
    EXPECT_EQ(renderer->zknwrap_getBookMarkPercent(forward[i].mark), percents[i]) << "page " << i + 1;
    if (i > 0) {
      EXPECT_GT(forward[i].mark, forward[i - 1].mark) << "page " << i + 1;
    }
  }
  // The slider set to a page's percent shows that page.
  for (size_t i : {size_t(1), size_t(164), forward.size() - 1}) {
    ASSERT_GE(renderer->zknwrap_movePage(0, 6, percents[i], 0), 0);
    EXPECT_EQ(renderer->zknwrap_getCurrentPagePercent(), percents[i]) << "page " << i + 1;
  }
  int wrong = 0;
  for (size_t i = forward.size() - 1; i > 0 && wrong < 5; --i) {
    ASSERT_GE(renderer->zknwrap_movePage(0, 3, 0, 0), 0);
    const Seen back = shown();
    if (back.mark != forward[i - 1].mark || back.image != forward[i - 1].image) {
      ++wrong;
      ADD_FAILURE() << "page " << i << " reached backwards starts at " << back.mark << ", forwards at "
                    << forward[i - 1].mark << (back.image == forward[i - 1].image ? "" : " and looks different");
      // Go on from the right page, to find the next one that differs.
      ASSERT_GE(renderer->zknwrap_movePage(0, 7, 0, forward[i - 1].mark), 0);
    }
    EXPECT_EQ(renderer->zknwrap_getSingleNombre(), qint64(i)) << "page " << i;
  }
  EXPECT_EQ(renderer->zknwrap_movePage(0, 3, 0, 0), 1) << "page 1 is not the first page";
  EXPECT_EQ(shown().mark, forward.front().mark);
  EXPECT_TRUE(renderer->lastError().isNull()) << renderer->lastError().code();
}

// The saved position of a page (its first character) opens that page again,
// in a new renderer as on reopening; its number is the page's number.
TEST_F(LongBookPaging, TheSavedPositionOfAPageOpensThatPage) {
  const qint64 total = open();
  ASSERT_GT(total, 330);
  const std::vector<Seen> forward = readForwards();
  ASSERT_EQ(qint64(forward.size()), total);
  for (size_t i = 0; i < forward.size(); ++i) {
    EXPECT_EQ(renderer->zknwrap_getBookMarkNombre(forward[i].mark), qint64(i) + 1) << "page " << i + 1;
    // The page's last character is on it too.
    if (i + 1 < forward.size()) {
      EXPECT_EQ(renderer->zknwrap_getBookMarkNombre(forward[i + 1].mark - 1), qint64(i) + 1) << "page " << i + 1;
    }
  }
  std::vector<size_t> probes;
  for (size_t i = 0; i < forward.size(); i += 7) probes.push_back(i);
  for (size_t i : {163, 164, 165, 327, 328, 329}) probes.push_back(i);
  probes.push_back(forward.size() - 1);
  for (size_t i : probes) {
    SCOPED_TRACE(i + 1);
    ASSERT_GE(renderer->zknwrap_movePage(0, 7, 0, forward[i].mark), 0);
    EXPECT_EQ(shown(), forward[i]);
    EXPECT_EQ(renderer->zknwrap_getSingleNombre(), qint64(i) + 1);
  }
  // Reopened: a fresh renderer lays the book out and jumps to the position.
  for (size_t i : {size_t(164), size_t(329)}) {
    SCOPED_TRACE(i + 1);
    renderer->setDelegate(nullptr);
    renderer.reset();
    ASSERT_EQ(open(), total);
    ASSERT_GE(renderer->zknwrap_movePage(0, 7, 0, forward[i].mark), 0);
    EXPECT_EQ(shown(), forward[i]);
    for (size_t k = i; k > i - 3; --k) {
      ASSERT_EQ(renderer->zknwrap_movePage(0, 3, 0, 0), 0);
      EXPECT_EQ(shown(), forward[k - 1]) << "page " << k << " backwards after reopening";
    }
  }
}

// In spread layout each half is the single page it shows, numbered by the
// count, forwards and back across the boundaries that failed.
// The renderer the reader holds answers the facade's page-index calls as
// the facade does: a page's middle position reads that page's percent,
// pages inside the count are loaded and numbered, a page renders into a
// context with its text, a drag and a tap answer what the facade answers;
// the calls left empty answer their fixed values.
TEST_F(LongBookPaging, TheRendererForwardsThePageIndexCallsToItsFacade) {
  const qint64 total = open();
  ASSERT_GT(total, 10);
  auto& book = static_cast<XmdfBookRenderer&>(*renderer);
  for (qint32 page : {0, 5, qint32(total - 1)}) {
    const qint64 at = book.charactorIndexAtPageIndex(page);
    ASSERT_GE(at, 0) << page;
    EXPECT_EQ(book.pageIndexAtCharactorIndex(at), renderer->zknwrap_getBookMarkPercent(quint64(at))) << page;
    EXPECT_TRUE(book.isLoadedPage(page)) << page;
    EXPECT_TRUE(book.isNombreDrawable(page)) << page;
  }
  EXPECT_LT(book.pageIndexAtCharactorIndex(book.charactorIndexAtPageIndex(5)),
            book.pageIndexAtCharactorIndex(book.charactorIndexAtPageIndex(qint32(total - 1))));
  EXPECT_FALSE(book.isLoadedPage(qint32(total)));
  platform::BitmapContext context(kWidth, kHeight);
  ASSERT_TRUE(book.renderAtPageIndex(5, &context));
  int ink = 0;
  for (int y = 0; y < kHeight; y += 4)
    for (int x = 0; x < kWidth; x += 4) ink += (context.pixelRGBA(x, y) >> 24) < 100;
  EXPECT_GT(ink, 50) << "the page rendered holds no text";
  const platform::Point start{kWidth - 40.0, 60}, end{40, kHeight - 60.0};
  const auto selected = book.getSelectCharRectangle(5, start, end);
  const auto direct = book.facade().getSelectCharRectangle(5, start, end);
  ASSERT_EQ(bool(selected), bool(direct));
  if (selected) {
    EXPECT_EQ(selected->Frame, direct->Frame);
    EXPECT_EQ(book.getSelectChar(5, selected->Frame), book.facade().getSelectChar(5, direct->Frame));
  }
  EXPECT_EQ(bool(book.getSelectCharRectangle(5, start, end, 0, 0)),
            bool(book.facade().getSelectCharRectangle(5, start, end, 0, 0)));
  const auto tap = book.tapToPage(5, {kWidth / 2.0, kHeight / 2.0});
  EXPECT_EQ(book.toucheToPage(5, {kWidth / 2.0, kHeight / 2.0}, nullptr),
            !tap ? 0 : tap->imageData.isEmpty() ? 1 : 2);
  EXPECT_FALSE(book.clipRenderAtPageIndex(5, {}, 0, {0, 0, 10, 10}, &context, {10, 10}));
  EXPECT_EQ(book.searchNext(QStringLiteral("a"), 0), -1);
  EXPECT_EQ(book.searchPrev(QStringLiteral("a"), 0), -1);
  EXPECT_FALSE(book.getOriginData({}).isValid());
  EXPECT_FALSE(book.getOriginalThumbnail().isValid());
  auto withImage = std::make_shared<XDTapResult>();
  withImage->imageData = QByteArray("img");
  XmdfBookRenderer::showImageView(withImage);
  EXPECT_TRUE(withImage->imageData.isEmpty());
}

TEST_F(LongBookPaging, SpreadHalvesAreTheSinglePagesWithTheirNumbers) {
  const qint64 total = open();
  ASSERT_GT(total, 330);
  const std::vector<Seen> forward = readForwards();
  ASSERT_EQ(qint64(forward.size()), total);
  // Bound on the right, the earlier page of a spread is the right half.
  auto expectSpread = [&](size_t first) {
    SCOPED_TRACE(first + 1);
    EXPECT_EQ(shown(1), forward[first]);
    EXPECT_EQ(renderer->zknwrap_getRightNombre(), qint64(first) + 1);
    EXPECT_EQ(renderer->zknwrap_getRightNombreMax(), total);
    if (first + 1 < forward.size()) {
      EXPECT_EQ(shown(0), forward[first + 1]);
      EXPECT_EQ(renderer->zknwrap_getLeftNombre(), qint64(first) + 2);
      EXPECT_EQ(renderer->zknwrap_getLeftNombreMax(), total);
    }
  };
  // The first spread holds page 1 alone (its other half is the blank).
  ASSERT_GE(renderer->zknwrap_movePage(1, 7, 0, forward[159].mark), 0);
  size_t first = 159;
  expectSpread(first);
  for (int i = 0; i < 5; ++i) {
    ASSERT_EQ(renderer->zknwrap_movePage(1, 2, 0, 0), 0);
    first += 2;
    expectSpread(first);
  }
  for (int i = 0; i < 5; ++i) {
    ASSERT_EQ(renderer->zknwrap_movePage(1, 3, 0, 0), 0);
    first -= 2;
    expectSpread(first);
  }
}

// A markup book (one BVF flow of paragraphs, each opening with ruby) read
// the same ways, in both writing directions.
using realpages::Writing;

class MarkupBookPaging : public realpages::RealEngineFixture<::testing::TestWithParam<Writing>> {
 protected:
  void TearDown() override {
    if (renderer) renderer->setDelegate(nullptr);
    RealEngineFixture::TearDown();
  }
  // emptyTail: empty paragraphs that end the book.
  static bvfwriter::Bytes book(int emptyTail = 0) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<body>";
    const std::string text = zktools::generate_plain_book(31, 400, 40).visible;
    for (size_t from = 0; from < text.size();) {
      size_t at = std::min(text.size(), from + 300);
      while (at < text.size() && (uint8_t(text[at]) & 0xC0) == 0x80) ++at;  // whole characters
      xml += "<p><ruby><rbase>\xE5\xB1\xB1\xE5\xB7\x9D</rbase><rtop>\xE3\x82\x84\xE3\x81\xBE</rtop></ruby>" +
             text.substr(from, at - from) + "</p>";
      from = at;
    }
    for (int i = 0; i < emptyTail; ++i) xml += "<p></p>";
    xml += "</body>\n";
    bvfwriter::Container c = bvfwriter::SampleBook(230);
    c.members.resize(1);  // the profile
    c.members.push_back({"flow0001.bvf", bvfwriter::Bytes(xml.begin(), xml.end()), "", 0, {}});
    return bvfwriter::WriteContainer(c);
  }
  qint64 open(int emptyTail = 0) {
    if (renderer) renderer->setDelegate(nullptr);
    renderer.reset();
    XmdfBookRenderer::installRendererMaker();
    const QString path = folder.filePath(QStringLiteral("markup.zknx"));
    const bvfwriter::Bytes bytes = book(emptyTail);
    EXPECT_TRUE(bvfwriter::WriteFile(path.toStdString(), bytes));
    std::shared_ptr<Reader> reader = std::make_shared<realpages::MemoryBookReader>(path, bytes);
    XDFileReader::getInstance().setReader(reader);
    renderer = XmdfRenderer::rendererWithReader(reader, nullptr);
    if (!renderer) return 0;
    counted = Counted{};
    renderer->setDelegate(&counted);
    EXPECT_TRUE(renderer->pageSize({double(kWidth), double(kHeight)}, 1.0, GetParam().binding, 0, 0));
    EXPECT_TRUE(zktest::waitForPageCount(counted.finished));
    return counted.finished.empty() ? 0 : counted.finished.back();
  }
  quint64 mark() { return renderer->zknwrap_getBookMark(0); }

  Counted counted;
};

TEST_P(MarkupBookPaging, PagesComeBackTheSameAreNumberedByTheCountAndReopenAtTheirPositions) {
  const qint64 total = open();
  ASSERT_GT(total, 10);
  std::vector<quint64> forward;
  qint64 edge = renderer->zknwrap_movePage(0, 4, 0, 0);
  while (edge >= 0 && forward.size() < 1000) {
    forward.push_back(mark());
    EXPECT_EQ(renderer->zknwrap_getSingleNombre(), qint64(forward.size()));
    EXPECT_EQ(renderer->zknwrap_getSingleNombreMax(), total);
    EXPECT_EQ(renderer->zknwrap_getBookMarkNombre(forward.back()), qint64(forward.size()));
    if (edge == 4) break;
    edge = renderer->zknwrap_movePage(0, 2, 0, 0);
  }
  ASSERT_EQ(qint64(forward.size()), total);
  for (size_t i = forward.size() - 1; i > 0; --i) {
    ASSERT_GE(renderer->zknwrap_movePage(0, 3, 0, 0), 0);
    EXPECT_EQ(mark(), forward[i - 1]) << "page " << i << " backwards";
  }
  EXPECT_EQ(renderer->zknwrap_movePage(0, 5, 0, 0), 4);
  EXPECT_EQ(mark(), forward.back()) << "the last page";
  for (size_t i = 0; i < forward.size(); i += 3) {
    ASSERT_GE(renderer->zknwrap_movePage(0, 7, 0, forward[i]), 0);
    EXPECT_EQ(mark(), forward[i]) << "page " << i + 1 << " from its position";
  }
  // Spreads: each half is a counted page with its number.
  qint64 spreadEdge = renderer->zknwrap_movePage(1, 7, 0, forward[5]);
  ASSERT_GE(spreadEdge, 0);
  for (int turn = 0; turn < 4 && spreadEdge != 5 && spreadEdge != 6; ++turn) {
    const quint64 a = renderer->zknwrap_getBookMark(0), b = renderer->zknwrap_getBookMark(1);
    for (quint64 m : {a, b}) {
      const auto at = std::find(forward.begin(), forward.end(), m);
      EXPECT_NE(at, forward.end()) << "a half of the spread is no counted page";
    }
    EXPECT_EQ(renderer->zknwrap_getRightNombreMax(), total);
    EXPECT_EQ(std::abs(renderer->zknwrap_getRightNombre() - renderer->zknwrap_getLeftNombre()), 1);
    spreadEdge = renderer->zknwrap_movePage(1, 2, 0, 0);
    ASSERT_GE(spreadEdge, 0);
  }
  // Reopened at a page's position.
  const size_t k = forward.size() / 2;
  ASSERT_EQ(open(), total);
  ASSERT_GE(renderer->zknwrap_movePage(0, 7, 0, forward[k]), 0);
  EXPECT_EQ(mark(), forward[k]);
  EXPECT_EQ(renderer->zknwrap_getSingleNombre(), qint64(k) + 1);
  for (size_t i = k; i > 0 && i + 6 > k; --i) {
    ASSERT_EQ(renderer->zknwrap_movePage(0, 3, 0, 0), i == 1 ? 1 : 0);
    EXPECT_EQ(mark(), forward[i - 1]) << "page " << i << " backwards after reopening";
  }
  // Reopened in spread layout, the spreads back to the first are counted
  // pages two by two.
  ASSERT_EQ(open(), total);
  qint64 edge2 = renderer->zknwrap_movePage(1, 7, 0, forward[k]);
  ASSERT_GE(edge2, 0);
  auto lower = [&] { return std::min(renderer->zknwrap_getRightNombre(), renderer->zknwrap_getLeftNombre()); };
  for (int64_t before = lower(), guard = 0; guard < 1000 && edge2 != 2 && edge2 != 3; ++guard) {
    edge2 = renderer->zknwrap_movePage(1, 3, 0, 0);
    ASSERT_GE(edge2, 0);
    EXPECT_EQ(lower(), std::max<int64_t>(before - 2, 1));
    before = lower();
  }
  EXPECT_TRUE(edge2 == 2 || edge2 == 3) << "the first spread was not reached";
  const quint64 a = renderer->zknwrap_getBookMark(0), b = renderer->zknwrap_getBookMark(1);
  EXPECT_TRUE(a == forward[0] || b == forward[0]) << "the first spread does not hold page 1";
}

// Empty paragraphs at the end of the book, more than a page of them, make
// no blank pages: the count is that of the book without them, the last
// page holds the last text and its saved position opens it.
TEST_P(MarkupBookPaging, EmptyParagraphsAtTheEndMakeNoBlankPage) {
  const qint64 total = open();
  ASSERT_GT(total, 10);
  ASSERT_EQ(renderer->zknwrap_movePage(0, 5, 0, 0), 4);
  const quint64 last = mark();
  // More than a screenful of them, and more than the lines composed in one
  // round of looking past the page for text.
  for (int tail : {30, 80, 300}) {
    SCOPED_TRACE(tail);
    ASSERT_EQ(open(tail), total);
    std::vector<quint64> forward;
    qint64 edge = renderer->zknwrap_movePage(0, 4, 0, 0);
    while (edge >= 0 && forward.size() < 1000) {
      forward.push_back(mark());
      if (edge == 4) break;
      edge = renderer->zknwrap_movePage(0, 2, 0, 0);
    }
    ASSERT_EQ(qint64(forward.size()), total);
    EXPECT_EQ(forward.back(), last);
    EXPECT_EQ(renderer->zknwrap_getSingleNombre(), total);
    EXPECT_EQ(renderer->zknwrap_movePage(0, 2, 0, 0), 4) << "\"next\" from the last page";
    EXPECT_EQ(mark(), last);
    ASSERT_GE(renderer->zknwrap_movePage(0, 7, 0, last), 0);
    EXPECT_EQ(mark(), last);
    EXPECT_EQ(renderer->zknwrap_getSingleNombre(), total);
  }
}

INSTANTIATE_TEST_SUITE_P(Writing, MarkupBookPaging,
                         ::testing::Values(Writing{"vertical", 0}, Writing{"horizontal", 1}),
                         [](const ::testing::TestParamInfo<Writing>& info) { return std::string(info.param.name); });

}  // namespace
