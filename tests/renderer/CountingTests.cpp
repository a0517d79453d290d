// The page count's batches against the scripted control entry: in paging
// mode (the reader's) and out of it, over books of 1, 100 and 150 pages.
#include <gtest/gtest.h>

#include <vector>

#include "renderer/binding/PageMeta.h"
#include "tests/renderer/support/OpenBook.h"

namespace {

using standin::engine;

class CountingTest : public standin::OpenBookTest {
 protected:
  std::vector<PageCountEntry> entries = std::vector<PageCountEntry>(101);
  int64_t batch(uint64_t& count, const PageCountEntry* continuation = nullptr) {
    count = 100;
    return xsw_total_page(handle, entries.data(), continuation, &count);
  }
  void countFreely(size_t pages) {
    engine.makeFlatBook(pages);
    binding().pagingMode = 0;
    engine.sent.clear();
  }
};

// The reader pages the book one page at a time, and its page numbers come
// from the count: in paging mode the batch counts the pages too, and the
// binding numbers the pages by what it counted once the count has ended.
TEST_F(CountingTest, InPagingModeTheBatchCountsAndNumbersThePages) {
  engine.makeFlatBook(150);
  engine.sent.clear();
  ASSERT_EQ(binding().pagingMode, 1);
  uint64_t count = 0;
  ASSERT_EQ(batch(count), 1);
  ASSERT_EQ(count, 100u);
  EXPECT_FALSE(engine.sent.empty());
  const PageCountEntry last = entries[99];
  // While the count runs no page has a number, nor the book a total.
  EXPECT_EQ(binding().countedPages(), 0);
  EXPECT_EQ(binding().countedPageOf(0x11ull << 32 | 250), 0);
  ASSERT_EQ(batch(count, &last), 0);
  ASSERT_EQ(count, 50u);
  EXPECT_EQ(binding().countedPages(), 150);
  const struct {
    uint64_t position;
    int64_t page;
  } cases[] = {{0x11ull << 32, 1}, {0x11ull << 32 | 99, 1}, {0x11ull << 32 | 100, 2},
               {0x11ull << 32 | 14999, 150}, {0x12ull << 32, 0}};
  for (const auto& c : cases) EXPECT_EQ(binding().countedPageOf(c.position), c.page) << c.position;
  // A new count forgets the old one until it ends.
  ASSERT_EQ(batch(count), 1);
  EXPECT_EQ(binding().countedPages(), 0);
}

TEST_F(CountingTest, ABookOfOnePage) {
  countFreely(1);
  uint64_t count = 0;
  EXPECT_EQ(batch(count), 0);
  ASSERT_EQ(count, 1u);
  const uint64_t* w = entries[0].words;
  EXPECT_EQ(std::vector<uint64_t>(w, w + 11), (std::vector<uint64_t>{0x11, 0, 0, 0, 0, 0, 0x11, 0, 0x11, 99, 100}));
}

TEST_F(CountingTest, AHundredPagesEndInTheFirstBatch) {
  countFreely(100);
  uint64_t count = 0;
  EXPECT_EQ(batch(count), 0);
  EXPECT_EQ(count, 100u);
  EXPECT_EQ(entries[99].words[0], 0x11u);
  EXPECT_EQ(entries[99].words[1], 9900u);
  EXPECT_EQ(entries[99].words[4], 0u);  // no next page
  EXPECT_EQ(entries[99].words[10], 100u);
}

TEST_F(CountingTest, AHundredAndFiftyPagesTakeTwoBatchesAndLeaveTheEngineWhereItWas) {
  countFreely(150);
  engine.currentPage = 42;
  uint64_t count = 0;
  ASSERT_EQ(batch(count), 1);
  ASSERT_EQ(count, 100u);
  for (uint64_t i = 0; i < count; ++i) {
    const uint64_t* w = entries[i].words;
    EXPECT_EQ(w[1], i * 100) << i;
    EXPECT_EQ(w[7], i * 100) << i;
    EXPECT_EQ(w[9], i * 100 + 99) << i;
    EXPECT_EQ(w[3], i == 0 ? 0 : (i - 1) * 100) << i;
    EXPECT_EQ(w[5], (i + 1) * 100) << i;  // the last one's too: the next batch starts there
    EXPECT_EQ(w[10], (i + 1) * 100 / 150) << i;
  }
  EXPECT_EQ(engine.currentPage, 42u);
  EXPECT_EQ(binding().recordPageState, 1);
  EXPECT_EQ(engine.sent.back().command, CMD_SET_SWITCH);
  EXPECT_EQ(engine.sent.back().argument, 255u);
  // Every page is counted with ruby shown.
  ASSERT_FALSE(engine.pushes.empty());
  EXPECT_EQ(engine.pushes.back().flags, 0x8u);
  EXPECT_EQ(engine.pushes.back().ruby, 1);

  const PageCountEntry continuation = entries[99];
  ASSERT_EQ(batch(count, &continuation), 0);
  ASSERT_EQ(count, 50u);
  EXPECT_EQ(entries[0].words[1], 10000u);
  EXPECT_EQ(entries[0].words[3], 9900u);  // the continuation's start
  EXPECT_EQ(entries[49].words[1], 14900u);
  EXPECT_EQ(entries[49].words[5], 0u);
  EXPECT_EQ(engine.currentPage, 42u);
}

TEST_F(CountingTest, AFailingCommandThrowsAfterTheRecordsWereGivenBack) {
  countFreely(5);
  engine.failCommand(CMD_PAGE_RANGE, -194);
  uint64_t count = 0;
  EXPECT_EQ(batch(count), 12010194);
  EXPECT_EQ(engine.outstandingRecords(), 0u);
  EXPECT_EQ(binding().recordPageState, 0);
  engine.failures.clear();
  binding().recordPageState = 1;
  count = ~uint64_t{0};  // cap + 1 would wrap
  EXPECT_EQ(xsw_total_page(handle, entries.data(), nullptr, &count), kXswBadArgument);
}

TEST_F(CountingTest, APendingLayoutIsPushedAndEmptiesTheCache) {
  layOut();
  binding().pageMetaCache->top();
  ASSERT_EQ(binding().pageMetaCache->size(), 1u);
  countFreely(3);
  ASSERT_EQ(xsw_set_margin(handle, 5, 5, 5, 5), 0);
  uint64_t count = 0;
  EXPECT_EQ(batch(count), 0);
  EXPECT_EQ(count, 3u);
  EXPECT_EQ(binding().pageMetaCache->size(), 0u);
}

}  // namespace
