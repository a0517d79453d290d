// Page slots and two-page paging against the scripted control entry, which
// fills every page it draws with a colour of its own: slots are told apart
// by their bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "renderer/binding/PackageInfo.h"
#include "renderer/binding/PageMeta.h"
#include "renderer/binding/PositionKey.h"
#include "renderer/host/RenderHost.h"
#include "tests/renderer/support/OpenBook.h"

namespace {

using standin::engine;

uint64_t valueOf(size_t page) {
  const standin::Page& p = engine.pages[page];
  return uint64_t(standin::Engine::kFlowIds[p.flowIndex]) << 32 | p.start;
}

std::u32string keyOf(size_t page) {
  return XmdfBinding::positionString(valueOf(page));
}

class PageSlotsTest : public standin::OpenBookTest {
 protected:
  void SetUp() override {
    OpenBookTest::SetUp();
    layOut();
    // The pages are counted as the facade counts them after a layout:
    // their numbers come from that count.
    std::vector<PageCountEntry> entries(PageMetaCache::kCountCapacity + 1);
    uint64_t count = PageMetaCache::kCountCapacity;
    ASSERT_EQ(xsw_total_page(handle, entries.data(), nullptr, &count), 0);
    ASSERT_EQ(count, engine.pages.size());
  }
  int64_t move(int64_t mode, int64_t type, uint64_t position = 0) {
    return xsw_zknwrap_move_page(handle, mode, type, 0, position);
  }
  std::vector<uint8_t> bytesOf(int slot) {
    const PageSlot& s = binding().slots[slot];
    return s.image ? *s.image : std::vector<uint8_t>{};
  }
  // The slot's page in the toy book, or -1 for a blank.
  int pageOf(int slot) {
    const PageSlot& s = binding().slots[slot];
    if (s.blank) return -1;
    for (size_t i = 0; i < engine.pages.size(); ++i)
      if (s.position == zkbinding::formatPosition({standin::Engine::kFlowIds[engine.pages[i].flowIndex],
                                                   engine.pages[i].start, 0, -1}))
        return int(i);
    return -2;
  }
  void bindOn(int64_t side) { ASSERT_EQ(xsw_set_binding(handle, side), 0); }
};

TEST_F(PageSlotsTest, OnePageMovesGiveDistinctPagesAndTheSameBytesAgain) {
  ASSERT_EQ(move(0, 1), 1);  // the first page
  const uint64_t size = kWidth * kHeight * 4;
  EXPECT_EQ(xsw_zknwrap_get_single_page_image_size(handle), int64_t(size));
  EXPECT_EQ(xsw_zknwrap_get_single_page_image_width(handle), kWidth);
  EXPECT_EQ(xsw_zknwrap_get_single_page_image_height(handle), kHeight);
  EXPECT_NE(xsw_zknwrap_get_single_page_image_ptr(handle), nullptr);
  EXPECT_EQ(xsw_zknwrap_get_right_page_image_ptr(handle), nullptr);  // the wrong mode
  EXPECT_EQ(xsw_zknwrap_get_left_page_image_size(handle), -1);
  EXPECT_EQ(xsw_zknwrap_get_single_nombre(handle), 1);
  EXPECT_EQ(xsw_zknwrap_get_single_nombre_max(handle), 6);
  const std::vector<uint8_t> first = bytesOf(0);
  ASSERT_EQ(first.size(), size);

  std::vector<std::vector<uint8_t>> seen = {first};
  for (int i = 1; i <= 3; ++i) {
    ASSERT_EQ(move(0, 2), 0);
    EXPECT_EQ(pageOf(0), i);
    for (const auto& earlier : seen) EXPECT_NE(bytesOf(0), earlier);
    seen.push_back(bytesOf(0));
  }
  for (int i = 2; i >= 0; --i) {
    ASSERT_EQ(move(0, 3), i == 0 ? 1 : 0);
    EXPECT_EQ(bytesOf(0), seen[size_t(i)]);
  }
  EXPECT_EQ(move(0, 5), 4);  // the last page
  // Percents run evenly over the counted pages, 99 on the last.
  EXPECT_EQ(xsw_zknwrap_get_current_page_percent(handle), 99);
  EXPECT_EQ(move(0, 7, valueOf(3)), 0);
  EXPECT_EQ(pageOf(0), 3);
  EXPECT_EQ(xsw_zknwrap_get_book_mark(handle, 7), valueOf(3));  // the side is not read here
  EXPECT_EQ(move(2, 1), -2);
}

TEST_F(PageSlotsTest, BookmarksOnTheShownPages) {
  ASSERT_EQ(move(0, 1), 1);
  EXPECT_EQ(xsw_zknwrap_confirm_book_mark(handle, valueOf(0) + 99), 1);
  EXPECT_EQ(xsw_zknwrap_confirm_book_mark(handle, valueOf(1)), 0);  // the next page's start
  EXPECT_EQ(xsw_zknwrap_confirm_book_mark(handle, valueOf(2)), 0);
  bindOn(1);
  ASSERT_EQ(move(1, 4), 2);
  ASSERT_EQ(move(1, 2), 0);  // pages 1 and 2
  EXPECT_EQ(xsw_zknwrap_confirm_book_mark(handle, valueOf(1) + 5), 3);  // right-hand
  EXPECT_EQ(xsw_zknwrap_confirm_book_mark(handle, valueOf(2) + 5), 2);  // left-hand
  EXPECT_EQ(xsw_zknwrap_get_book_mark_percent(handle, valueOf(2)), 40);  // page 3 of 6
  EXPECT_EQ(xsw_zknwrap_get_book_mark_nombre(handle, valueOf(2)), 3);
  EXPECT_EQ(xsw_zknwrap_get_book_mark_nombre(handle, 0), 0);
}

struct SpreadCase {
  int64_t direction;
  int64_t firstEdge, lastEdge;
};

class TwoPageTest : public PageSlotsTest, public ::testing::WithParamInterface<SpreadCase> {};

TEST_P(TwoPageTest, SpreadsWithTheFillerOnTheRightSide) {
  const SpreadCase& c = GetParam();
  bindOn(c.direction);
  ASSERT_EQ(move(1, 4), c.firstEdge);
  EXPECT_EQ(binding().bindingDirection, c.direction);
  EXPECT_EQ(pageOf(0), -1);
  EXPECT_EQ(pageOf(1), 0);
  // The filler is the background colour, not a page.
  EXPECT_EQ(binding().slots[0].imageSize, uint64_t(kWidth * kHeight * 4));
  EXPECT_NE(bytesOf(0), bytesOf(1));
  EXPECT_EQ(bytesOf(0)[0], 255);

  // The right-hand page is blank only with direction 1: its number is the other's.
  EXPECT_EQ(xsw_zknwrap_get_right_nombre(handle), 1);
  EXPECT_EQ(xsw_zknwrap_get_left_nombre(handle), 1);
  EXPECT_EQ(binding().currentSlot, c.direction == 1 ? 1 : 0);
  EXPECT_EQ(xsw_zknwrap_get_single_nombre(handle), -1);

  const std::vector<std::pair<int, int>> forward = {{1, 2}, {3, 4}, {5, -1}};
  for (const auto& [a, b] : forward) {
    const int64_t edge = move(1, 2);
    EXPECT_EQ(pageOf(0), a);
    EXPECT_EQ(pageOf(1), b);
    EXPECT_EQ(edge, b < 0 ? c.lastEdge : 0);
  }
  EXPECT_EQ(xsw_zknwrap_get_current_page_percent(handle), 99);  // the second slot is blank
  ASSERT_EQ(move(1, 3), 0);
  EXPECT_EQ(pageOf(0), 3);
  EXPECT_EQ(pageOf(1), 4);
  EXPECT_EQ(xsw_zknwrap_get_current_page_percent(handle), 79);  // the second slot: page 5 of 6
  ASSERT_EQ(move(1, 3), 0);
  ASSERT_EQ(move(1, 3), c.firstEdge);  // back to the start: the filler again
  EXPECT_EQ(pageOf(0), -1);
  EXPECT_EQ(pageOf(1), 0);
  EXPECT_EQ(move(1, 5), c.lastEdge);
  EXPECT_EQ(pageOf(0), 5);
  EXPECT_EQ(pageOf(1), -1);
  // Right-hand and left-hand accessors follow the direction.
  const int right = c.direction == 1 ? 0 : 1;
  EXPECT_EQ(xsw_zknwrap_get_right_page_image_ptr(handle), binding().slots[right].imageData());
  EXPECT_EQ(xsw_zknwrap_get_left_page_image_ptr(handle), binding().slots[1 - right].imageData());
}

INSTANTIATE_TEST_SUITE_P(Directions, TwoPageTest, ::testing::Values(SpreadCase{1, 2, 6}, SpreadCase{2, 3, 5}));

class SpreadCodeTest : public PageSlotsTest {
  void prepare() override { engine.opf = "<itemref/><itemref properties='page-spread-right'/><itemref/>"; }
};

TEST_F(SpreadCodeTest, ARightHandSpineItemMovesToTheRightHandSide) {
  bindOn(2);  // the left-hand page is slot 0
  ASSERT_EQ(move(1, 7, valueOf(2)), 0);
  EXPECT_EQ(pageOf(0), -1);
  EXPECT_EQ(pageOf(1), 2);
  EXPECT_EQ(binding().slots[1].spread, 3);

  bindOn(1);  // slot 0 is the right-hand side: it may stand there
  ASSERT_EQ(move(1, 7, valueOf(2)), 0);
  EXPECT_EQ(pageOf(0), 2);
  EXPECT_EQ(pageOf(1), 3);

  // From page 1 the next page starts that item, which may not stand on the
  // left: slot 1 stays blank and the engine is back on slot 0's page.
  ASSERT_EQ(move(1, 7, valueOf(1)), 0);
  EXPECT_EQ(pageOf(0), 1);
  EXPECT_EQ(pageOf(1), -1);
  EXPECT_EQ(engine.currentPage, 1u);
}

// A spread turn draws its new pages only: the engine still stands on the
// spread's last page and is not sent there (and drawn) again, unless it was
// moved away or a layout change waits to be sent.
TEST_F(PageSlotsTest, ASpreadTurnJumpsBackOnlyWhenTheEngineMovedOrTheLayoutChanged) {
  bindOn(1);
  ASSERT_EQ(move(1, 4), 2);
  ASSERT_EQ(move(1, 2), 0);  // pages 1 and 2; the engine on 2
  engine.drawn.clear();
  ASSERT_EQ(move(1, 2), 0);
  EXPECT_EQ(pageOf(0), 3);
  EXPECT_EQ(pageOf(1), 4);
  EXPECT_EQ(engine.drawn, (std::vector<size_t>{3, 4}));

  // The engine sent to the right-hand page: the turn starts from the spread.
  ASSERT_EQ(xsw_zknwrap_switch_core_engine_first_page(handle), 0);
  EXPECT_EQ(engine.currentPage, 3u);
  engine.drawn.clear();
  ASSERT_EQ(move(1, 2), 6);  // the last page, the filler on the left
  EXPECT_EQ(pageOf(0), 5);
  EXPECT_EQ(pageOf(1), -1);
  ASSERT_FALSE(engine.drawn.empty());
  EXPECT_EQ(engine.drawn.front(), 4u);

  // A layout change waiting: the shown page is laid out again first.
  ASSERT_EQ(move(1, 3), 0);
  ASSERT_EQ(pageOf(1), 4);
  ASSERT_EQ(xsw_set_margin(handle, 7, 7, 7, 7), 0);
  engine.drawn.clear();
  ASSERT_EQ(move(1, 2), 6);
  EXPECT_EQ(pageOf(0), 5);
  ASSERT_FALSE(engine.drawn.empty());
  EXPECT_EQ(engine.drawn.front(), 4u);
}

// Sending the engine to a shown page only to ask about it paints nothing
// while the page's image is kept; the next turn still gets each page's own
// pixels. A page whose image is gone is drawn again.
TEST_F(PageSlotsTest, SwitchingTheEngineToAShownPageDrawsItOnlyWhenItsImageIsGone) {
  bindOn(1);
  ASSERT_EQ(move(1, 4), 2);
  ASSERT_EQ(move(1, 2), 0);  // pages 1 and 2; the engine on 2
  const std::vector<uint8_t> first = bytesOf(0), second = bytesOf(1);
  ASSERT_FALSE(first.empty());
  ASSERT_NE(first, second);
  const auto bitmap = [&] {
    std::vector<uint8_t> out;
    EXPECT_EQ(binding().host->copyPage(out, false, 0, 0, 0), 0);
    return out;
  };
  ASSERT_EQ(bitmap(), second);
  ASSERT_EQ(xsw_zknwrap_switch_core_engine_first_page(handle), 0);
  EXPECT_EQ(engine.currentPage, 1u);
  EXPECT_EQ(bitmap(), second) << "the page was painted again";
  EXPECT_EQ(bytesOf(0), first);

  for (const auto& record : binding().pageMetaCache->records())
    if (record->offset == binding().slots[0].position) record->image.reset();
  ASSERT_EQ(xsw_zknwrap_switch_core_engine_to_left_page(handle), 0);
  EXPECT_EQ(bitmap(), second);
  ASSERT_EQ(xsw_zknwrap_switch_core_engine_first_page(handle), 0);
  EXPECT_EQ(bitmap(), first) << "a page without its image was not drawn";

  ASSERT_EQ(move(1, 2), 0);
  EXPECT_EQ(pageOf(0), 3);
  EXPECT_EQ(pageOf(1), 4);
  for (const std::vector<uint8_t>& old : {first, second}) {
    EXPECT_NE(bytesOf(0), old);
    EXPECT_NE(bytesOf(1), old);
  }
  EXPECT_NE(bytesOf(0), bytesOf(1));
}

TEST_F(PageSlotsTest, EngineFollowsTheSlotAskedAbout) {
  bindOn(1);
  ASSERT_EQ(move(1, 4), 2);
  ASSERT_EQ(move(1, 2), 0);  // pages 1 and 2; the engine on 2
  EXPECT_EQ(engine.currentPage, 2u);
  EXPECT_EQ(xsw_zknwrap_switch_core_engine_first_page(handle), 0);
  EXPECT_EQ(engine.currentPage, 1u);
  EXPECT_EQ(xsw_zknwrap_switch_core_engine_to_left_page(handle), 0);
  EXPECT_EQ(engine.currentPage, 2u);
  EXPECT_EQ(xsw_zknwrap_set_right_page_display_region(handle, 30, 0, 30, 40), 0);
  EXPECT_EQ(xsw_zknwrap_set_left_page_display_region(handle, 0, 0, 30, 40), 0);
  EXPECT_EQ(xsw_zknwrap_switch_core_engine_use_app_coordinates(handle, 35, 5), 0);
  EXPECT_EQ(engine.currentPage, 1u);
  EXPECT_EQ(xsw_zknwrap_switch_core_engine_use_app_coordinates(handle, 60, 5), -4);
  EXPECT_EQ(xsw_zknwrap_is_page_shown(handle), 1);
  EXPECT_EQ(xsw_move_to_first_page(handle, 0), 0);
  EXPECT_EQ(engine.currentPage, 0u);

  // Outside the two or with no binding direction, nothing is read.
  binding().bindingDirection = 0;
  EXPECT_EQ(xsw_zknwrap_get_right_nombre(handle), -1);
  EXPECT_EQ(xsw_zknwrap_get_left_page_image_width(handle), -1);
  EXPECT_EQ(xsw_zknwrap_switch_core_engine_to_right_page(handle), -1);
  EXPECT_EQ(binding().edgeCode(1), 0);
  EXPECT_EQ(binding().edgeCode(2), -1);
  EXPECT_EQ(xsw_zknwrap_get_nombre_at(handle, 2), -1);
  EXPECT_EQ(xsw_zknwrap_get_page_image_ptr_at(handle, 1), binding().slots[1].imageData());
  EXPECT_EQ(binding().currentSlot, 1);
}

TEST_F(PageSlotsTest, PagingModeIsClearedOnceAndThenRefusesMoves) {
  EXPECT_EQ(xsw_zknwrap_get_paging_mode(handle), 1);
  EXPECT_EQ(xsw_zknwrap_get_spread_mode(handle), 0);
  EXPECT_EQ(xsw_zknwrap_set_paging_mode(handle, 0), 0);
  EXPECT_EQ(xsw_zknwrap_set_paging_mode(handle, 0), -9);
  EXPECT_EQ(xsw_zknwrap_get_paging_mode(handle), -9);
  EXPECT_EQ(move(0, 1), -9);
  EXPECT_EQ(xsw_zknwrap_get_book_mark_percent(handle, valueOf(1)), -9);
  EXPECT_EQ(xsw_move_to_first_page(handle, 0), -9);
  EXPECT_EQ(xsw_zknwrap_switch_core_engine_first_page(handle), -9);
  // Outside paging mode the position move runs.
  const std::u32string key = keyOf(4);
  EXPECT_EQ(xsw_move_to_position(handle, key.c_str(), int64_t(key.size())), 0);
  EXPECT_EQ(engine.currentPage, 4u);
  EXPECT_EQ(xsw_move_to_position(handle, key.c_str(), 0), kXswBadArgument);
}

class HashiraTest : public PageSlotsTest {
  void prepare() override { engine.index = {{0, u"One"}, {2, u"Two"}, {4, u"Three"}}; }
};

TEST_F(HashiraTest, RunningHeadIsTheLastIndexEntryReached) {
  // An entry counts up to the next page's start offset, that one included.
  const std::vector<std::pair<int, std::u32string>> cases = {{0, U"One"}, {1, U"One"}, {2, U"Two"},
                                                              {3, U"Three"}, {4, U"Three"}, {5, U"Three"}};
  ASSERT_EQ(move(0, 1), 1);
  for (const auto& [page, title] : cases) {
    if (page > 0) {
      ASSERT_EQ(move(0, 2), page == 5 ? 4 : 0);
    }
    EXPECT_EQ(std::u32string(xsw_zknwrap_get_single_page_hashira(handle)), title) << page;
  }
  EXPECT_EQ(xsw_zknwrap_get_right_page_hashira(handle), nullptr);
  EXPECT_EQ(binding().indexEntries.size(), 3u);  // fetched once
}

TEST_F(PageSlotsTest, PageQueriesCopyInTwoCalls) {
  uint64_t size = 0, length = 0;
  ASSERT_EQ(xsw_get_top_page_meta(handle, nullptr, &size, nullptr, &length), 0);
  EXPECT_EQ(size, uint64_t(kWidth * kHeight * 4));
  ASSERT_GT(length, 0u);
  std::vector<uint8_t> bitmap(size + 1);
  std::u32string xml(length, U'\0');
  uint64_t wrong = size + 1;
  EXPECT_EQ(xsw_get_top_page_meta(handle, bitmap.data(), &wrong, xml.data(), &length), kXswBadArgument);
  uint64_t small = length - 1;
  EXPECT_EQ(xsw_get_top_page_meta(handle, bitmap.data(), &size, xml.data(), &small), kXswBadArgument);
  ASSERT_EQ(xsw_get_top_page_meta(handle, bitmap.data(), &size, xml.data(), &length), 0);
  EXPECT_EQ(xml.find(U"<"), 0u);
  uint64_t pageLength = 0;
  ASSERT_EQ(xsw_get_page_meta(handle, nullptr, &pageLength), 0);
  std::u32string current(pageLength, U'\0');
  ASSERT_EQ(xsw_get_page_meta(handle, current.data(), &pageLength), 0);
  EXPECT_EQ(current, xml);

  PositionRecord record{};
  ASSERT_EQ(xsw_get_last_position(handle, nullptr, &size, &record), 0);
  EXPECT_EQ(std::u32string(record.positions[0]), zkbinding::formatPosition({0x33, 0, 0, -1}));
  EXPECT_EQ(std::u32string(record.positions[2]), U"");
  EXPECT_EQ(record.percent, 100);
  EXPECT_EQ(xsw_get_position(handle, nullptr), kXswBadArgument);
  EXPECT_EQ(xsw_get_page_meta_at_percent(handle, 0, 101, nullptr, &size, nullptr, &length), kXswBadArgument);
  uint64_t renderSize = size - 1, renderLength = 0;
  EXPECT_EQ(xsw_render_page(handle, 1, U"", 0, bitmap.data(), &renderSize, nullptr, &renderLength), kXswBadArgument);
  EXPECT_EQ(binding().host->textHold(), 0u);

  int32_t order = 9;
  const std::u32string a = keyOf(1), b = keyOf(2);
  ASSERT_EQ(xsw_compare_positions(handle, a.c_str(), 32, a.c_str(), 32, &order), 0);
  EXPECT_EQ(order, 0);
  ASSERT_EQ(xsw_compare_positions(handle, a.c_str(), 32, b.c_str(), 32, &order), 0);
  EXPECT_EQ(order, -1);
  ASSERT_EQ(xsw_compare_positions(handle, b.c_str(), 16, a.c_str(), 32, &order), 0);
  EXPECT_EQ(order, 1);
}

}  // namespace
