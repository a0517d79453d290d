// The reader's memory stays flat over work repeated many times: font-size
// changes of a zknpre book, books opened and closed, page turns.

#include <gtest/gtest.h>

#include "imagereader/ZKBookPagePrefetcher.h"
#include "imagereader/ZKBookView.h"
#include "imagereader/ZKBookWindowController.h"
#include "imagereader/support/PreBookFixture.h"
#include "support/LiveHeapBytes.h"

using readertest::PreBook;
using readertest::ReaderEnvironment;

namespace {

// A decoded 600 x 800 page at four bytes a pixel takes 1,920,000 bytes, so under this limit of
// 4,194,304 bytes two stray pages pass and three do not. Work that kept one page per repeat would
// cross it after a few rounds.
constexpr qint64 kFlat = 4 * 1024 * 1024;

// The condition the heap helpers wait for. A missing window or prefetcher counts as idle, since
// there is then no decoder to ask.
bool decodersIdle(const ZKBookWindowController* wc) {
  return !wc || !wc->prefetcher() || !wc->prefetcher()->isDecoding();
}

void showFrame(ZKBookWindowController* wc) {
  const QImage frame = wc->bookView()->imageForBounds();
  EXPECT_FALSE(frame.isNull());
}

// Two sizes on disk, both of 600 x 800 pages; the reader on page 2 of size 1.
struct TwoSizes {
  ReaderEnvironment env;
  PreBook pre;
  ZKBookWindowController* wc = nullptr;
  ZKFontSizeList sizes;
  // The book opens at size "1", so the first change has to go to sizes[1]; after that the index
  // flips 1, 0, 1 and each call is a real change.
  size_t next = 1;

  explicit TwoSizes(const QString& bookID) : pre(bookID, "1", {{"1", 6, 10}, {"2", 12, 5}}, 600, 800) {
    ZKNBookManager::sharedManager()->writeBookPreferences(QVariantMap{{"pageLayout", qint64(0)}},
                                                          pre.book->bookID());
    wc = readertest::openReader(env, pre.book);
    // An ASSERT cannot stand in a constructor, so a failed open leaves wc null and sizes empty.
    // Tests check both before they call change().
    if (!wc) return;
    wc->setIndex(2);
    sizes = wc->bookView()->fontSizes();
  }

  void change() {
    EXPECT_TRUE(wc->fontSizeWindowControllerDidSelectFontSize(nullptr, sizes[next]));
    next = 1 - next;
    showFrame(wc);
  }
};

}  // namespace

TEST(ReaderMemory, FontSizeChangesKeepNothing) {
  TwoSizes book("PREMEMORY00000000001");
  ASSERT_TRUE(book.wc);
  ASSERT_EQ(book.sizes.size(), 2u);
  const auto growth = zktest::heapGrowth([&] { book.change(); }, [&] { return decodersIdle(book.wc); });
  ASSERT_TRUE(growth) << "the page decoders never went idle";
  EXPECT_LT(*growth, kFlat);
}

// Changes made while the loop does not turn (the work it owes waits) hold
// no decoded pages of the sizes left behind either.
TEST(ReaderMemory, FontSizeChangesWithoutTheLoopKeepNoOldPages) {
  TwoSizes book("PREMEMORY00000000002");
  ASSERT_TRUE(book.wc);
  ASSERT_EQ(book.sizes.size(), 2u);
  // Five changes end on sizes[1], and thirty more, an even number, end there again, so both
  // readings are taken with the same size open.
  for (int i = 0; i < 5; ++i) book.change();
  ASSERT_TRUE(zktest::drainLoop([&] { return decodersIdle(book.wc); }));
  const qint64 before = qint64(zktest::liveHeapBytes());
  for (int i = 0; i < 30; ++i) book.change();
  // Read before the loop is drained: pages still held by waiting work have to count here.
  EXPECT_LT(qint64(zktest::liveHeapBytes()) - before, kFlat);
  ASSERT_TRUE(zktest::drainLoop([&] { return decodersIdle(book.wc); }));
}

TEST(ReaderMemory, OpeningAndClosingBooksKeepsNothing) {
  ReaderEnvironment env;
  readertest::ReaderBookSpec spec = readertest::bookSpec(8);
  spec.width = 600;
  spec.height = 800;
  auto image = readertest::makeReaderBook(QStringLiteral("READERMEMORY00000001"), spec);
  PreBook pre("PREMEMORY00000000003", "2", {{"1", 6, 10}, {"2", 12, 5}}, 600, 800);
  ASSERT_TRUE(image && pre.book);
  for (const auto& book : {image, pre.book}) {
    SCOPED_TRACE(book->fileName().toStdString());
    book->setPage(QStringLiteral("3"));
    // The idle condition is constantly true because the work closes its own window and leaves no
    // controller to ask.
    const auto growth = zktest::heapGrowth(
        [&] {
          ZKBookWindowController* wc = readertest::openReader(env, book);
          // In a lambda this leaves only the current pass, not the test.
          ASSERT_TRUE(wc);
          showFrame(wc);
          env.controller.closeAllBookDocuments();
        },
        [] { return true; });
    ASSERT_TRUE(growth);
    EXPECT_LT(*growth, kFlat);
  }
}

TEST(ReaderMemory, PageTurnsKeepNothing) {
  ReaderEnvironment env;
  readertest::ReaderBookSpec spec = readertest::bookSpec(12);
  spec.width = 600;
  spec.height = 800;
  auto book = readertest::makeReaderBook(QStringLiteral("READERMEMORY00000002"), spec);
  ASSERT_TRUE(book);
  for (qint64 layout : {qint64(0), qint64(ZKBookPageLayoutDouble)}) {
    SCOPED_TRACE(layout);
    ZKNBookManager::sharedManager()->writeBookPreferences(QVariantMap{{"pageLayout", layout}},
                                                          book->bookID());
    ZKBookWindowController* wc = readertest::openReader(env, book);
    ASSERT_TRUE(wc);
    const auto growth = zktest::heapGrowth(
        [&] {
          // Going back to the cover at the end lets the work repeat without limit. In the double
          // layout the twelve pages run 0, 1, 3, 5, 7, 9, 11 and then 0 again.
          if (wc->canGoNextPage())
            wc->goNextPage();
          else
            wc->setIndex(0);
          showFrame(wc);
        },
        [&] { return decodersIdle(wc); });
    ASSERT_TRUE(growth) << "the page decoders never went idle";
    EXPECT_LT(*growth, kFlat);
    env.controller.closeAllBookDocuments();
  }
}
