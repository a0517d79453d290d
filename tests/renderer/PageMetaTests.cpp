// The page-meta cache against the scripted control entry: what a build
// finds, eviction by count and by image bytes, the neighbour probes, the
// drivers and the drop on a layout change.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "renderer/binding/LayoutSettings.h"
#include "renderer/binding/MarkerStore.h"
#include "renderer/binding/PageMeta.h"
#include "renderer/binding/PositionKey.h"
#include "tests/renderer/support/OpenBook.h"

namespace {

using standin::engine;

// The 32-digit key of a toy-book page's start.
std::u32string keyOf(size_t page) {
  const standin::Page& p = engine.pages[page];
  return zkbinding::formatPosition({standin::Engine::kFlowIds[p.flowIndex], p.start, 0, -1});
}

class PageMetaTest : public standin::OpenBookTest {
 protected:
  void SetUp() override {
    OpenBookTest::SetUp();
    layOut();
  }
  PageMetaCache& cache() { return *binding().pageMetaCache; }
};

TEST_F(PageMetaTest, ABuildKeepsThePagesKeysImageAndNeighbours) {
  PageMeta* first = cache().top();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->offset, keyOf(0));
  EXPECT_EQ(first->endOffset, zkbinding::formatPosition({0x11, 99, 0, -1}));
  EXPECT_EQ(first->prev, U"");
  EXPECT_EQ(first->next, keyOf(1));
  EXPECT_EQ(first->imageSize(), uint64_t(kWidth * kHeight * 4));
  EXPECT_EQ(first->height, double(kHeight));
  EXPECT_EQ(first->percent, 16);
  EXPECT_EQ(engine.currentPage, 0u);  // the probe went forward and came back

  PageMeta* middle = cache().move(2, {}, 0);
  ASSERT_NE(middle, nullptr);
  EXPECT_EQ(middle->prev, keyOf(0));
  EXPECT_EQ(middle->next, keyOf(2));
  EXPECT_EQ(middle->nombre, 2u);
  EXPECT_EQ(middle->nombreMax, 6u);
  EXPECT_EQ(engine.currentPage, 1u);
  // The probes moved without drawing: the image is the page's own.
  EXPECT_NE(*middle->image, *cache().records().front()->image);
  EXPECT_EQ(engine.drawn.back(), 1u);

  PageMeta* last = cache().last();
  EXPECT_EQ(last->next, U"");
  EXPECT_EQ(last->prev, keyOf(4));
  EXPECT_EQ(engine.currentPage, 5u);
  EXPECT_EQ(binding().recordPageState, 1);
  // Probes step with the probing and returning flags, without the host flush.
  for (const standin::Sent& s : engine.sent) {
    if (s.command != CMD_STEP_COMMAND || s.argument <= 0xFFFF) continue;
    EXPECT_TRUE(s.argument == (0x10000 | 5) || s.argument == (0x10000 | 4) || s.argument == (0x20000 | 4) ||
                s.argument == (0x20000 | 5));
  }
}

TEST_F(PageMetaTest, EvictsByCountAndKeepsTheSameRecordForTheSamePage) {
  PageMeta* a = cache().top();
  PageMeta* b = cache().move(2, {}, 0);
  EXPECT_EQ(cache().size(), 2u);
  PageMeta* c = cache().move(2, {}, 0);
  ASSERT_EQ(cache().size(), 2u);
  EXPECT_EQ(cache().records().front().get(), b);
  EXPECT_EQ(cache().records().back().get(), c);
  EXPECT_EQ(cache().totalImageBytes(), 2 * uint64_t(kWidth * kHeight * 4));
  (void)a;
  // The same page again: the same record, moved to the newest end.
  PageMeta* again = cache().move(3, {}, 0);
  EXPECT_EQ(again, b);
  EXPECT_EQ(cache().records().back().get(), b);
  EXPECT_EQ(cache().size(), 2u);
}

TEST_F(PageMetaTest, APageImageOfFifteenMebibytesEvictsEveryOtherRecord) {
  ASSERT_EQ(xsw_set_view_size(handle, 1, 2000, 2000), 0);  // 16,000,000 bytes
  cache().top();
  EXPECT_EQ(cache().size(), 1u);
  cache().move(2, {}, 0);
  ASSERT_EQ(cache().size(), 1u);
  EXPECT_EQ(cache().records().front()->offset, keyOf(1));
  EXPECT_EQ(cache().totalImageBytes(), 16000000u);
  // Small pages again: two fit.
  ASSERT_EQ(xsw_set_view_size(handle, 1, kHeight, kWidth), 0);
  cache().top();
  EXPECT_EQ(cache().size(), 1u);  // the layout change emptied the cache first
  cache().move(2, {}, 0);
  EXPECT_EQ(cache().size(), 2u);
}

TEST_F(PageMetaTest, APendingLayoutChangeEmptiesTheCacheBeforeTheNextPage) {
  cache().top();
  cache().move(2, {}, 0);
  ASSERT_EQ(cache().size(), 2u);
  float scale = 1.5f;
  ASSERT_EQ(xsw_set_font_scale(handle, &scale), 0);
  EXPECT_EQ(cache().size(), 2u);  // nothing is dropped before a page is asked for
  cache().current();
  EXPECT_EQ(cache().size(), 1u);
  EXPECT_EQ(engine.pushes.back().fontSize, 30);
}

TEST_F(PageMetaTest, PositionAndPercentDriversReturnOrStay) {
  cache().top();
  PageMeta* away = cache().atPosition(keyOf(3), false);
  EXPECT_EQ(away->offset, keyOf(3));
  EXPECT_EQ(engine.currentPage, 0u);
  cache().atPosition(keyOf(4), true);
  EXPECT_EQ(engine.currentPage, 4u);
  PageMeta* half = cache().atPercent(50, false);
  EXPECT_EQ(half->offset, keyOf(3));
  EXPECT_EQ(engine.currentPage, 4u);
  cache().atPercent(0, true);
  EXPECT_EQ(engine.currentPage, 0u);
  // Every jump is the view form with mode 0.
  ASSERT_FALSE(engine.jumpModes.empty());
  for (const auto& [first, second] : engine.jumpModes) {
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 0);
  }
  // A key that names no page fails the build driver, not the process.
  EXPECT_THROW(cache().atPosition(U"000000990000000000000000FFFFFFFF", true), XmdfException);
}

TEST_F(PageMetaTest, MoveReportsEngineFailuresThroughItsResult) {
  cache().top();
  engine.failCommand(CMD_STEP_COMMAND, -3);
  EXPECT_EQ(cache().move(2, {}, 0), nullptr);
  EXPECT_EQ(cache().lastResult(), -3);
  engine.failures.clear();
  EXPECT_EQ(cache().move(7, U"000000990000000000000000FFFFFFFF", 0), nullptr);
  EXPECT_EQ(cache().lastResult(), ZK_ERR_GENERAL);
  EXPECT_NE(cache().move(2, {}, 0), nullptr);
  EXPECT_EQ(cache().lastResult(), 0);
  EXPECT_EQ(engine.sent.back().command, CMD_SET_SWITCH);
  EXPECT_EQ(engine.sent.back().argument, 1u);
}

// A move in place (9) right after the layout, before any page was drawn:
// the update paints nothing, so the page is shown again from its start;
// the record keeps that image, not an empty bitmap.
TEST_F(PageMetaTest, AMoveInPlaceBeforeAnyPageWasDrawnDrawsThePage) {
  engine.drawn.clear();
  PageMeta* page = cache().move(9, {}, 0);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->offset, keyOf(0));
  ASSERT_FALSE(engine.drawn.empty());
  EXPECT_EQ(engine.drawn.back(), 0u);
  ASSERT_TRUE(page->image);
  EXPECT_NE(std::count(page->image->begin(), page->image->end(), uint8_t(0)), std::ptrdiff_t(page->image->size()));
  EXPECT_EQ(cache().move(1, {}, 0)->image, page->image);

  engine.failCommand(CMD_UPDATE_VIEW, -3);
  EXPECT_EQ(cache().move(9, {}, 0), nullptr);
  EXPECT_EQ(cache().lastResult(), -3);
}

TEST_F(PageMetaTest, CompulsionReadsItsBits) {
  struct Case {
    uint32_t word;
    std::vector<uint8_t> out;
  } cases[] = {{0, {0, 0, 0, 0}},
               {0x40, {1, 0, 0, 0}},
               {0x4000, {0, 0, 0, 1}},
               {0x8000, {0, 1, 0, 0}},
               {0x80000000, {0, 0, 0, 0}},
               {0x8000C040, {1, 1, 1, 1}}};
  for (const Case& c : cases) {
    engine.viewFlags528 = c.word;
    uint8_t out[4] = {9, 9, 9, 9};
    ASSERT_EQ(xsw_get_page_compulsion(handle, out), 0);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 4), c.out) << std::hex << c.word;
  }
}

class PageMetaAgreeingTest : public PageMetaTest {
  void prepare() override {
    engine.style.direction_mode = 1;  // vertical, as the engine reports
    engine.ruby = 1;                  // shows ruby, as the settings' 0 asks
  }
};

TEST_F(PageMetaAgreeingTest, XmlIsRebuiltOnlyWhenSomethingChangedOrTheBackgroundIsCompulsory) {
  engine.viewFlags528 = 0x80000000;  // the background image may change: not compulsory
  PageMeta* page = cache().current();
  EXPECT_EQ(page->directionOverride, PageMeta::kNone);
  EXPECT_EQ(page->rubyOverride, PageMeta::kNone);
  EXPECT_EQ(page->backgroundImageCompulsory, 0);
  ASSERT_FALSE(page->xml.empty());
  page->xml = U"kept";
  EXPECT_EQ(cache().current()->xml, U"kept");
  engine.viewFlags528 = 0;
  EXPECT_NE(cache().current()->xml, U"kept");
  // The engine drawing without ruby disagrees: an override, written.
  engine.viewFlags528 = 0x80000000;
  page->xml = U"kept";
  engine.ruby = 0;
  PageMeta* again = cache().current();
  EXPECT_EQ(again->rubyOverride, 0u);
  EXPECT_NE(again->xml.find(U"<showRuby>"), std::u32string::npos);
}

TEST_F(PageMetaTest, MarkersOnThePageCarryTrimmedRectanglesIntoTheXml) {
  auto marker = std::make_unique<_MarkerInfo>();
  std::u32string_view key = U"00000001", start = U"000000000000000A", end = U"0000000000000046";
  std::copy(key.begin(), key.end(), marker->UniqueKey);
  std::copy(start.begin(), start.end(), marker->StartPos);
  std::copy(end.begin(), end.end(), marker->EndPos);
  marker->Color = 0x1FF00FF00;
  cache().current();
  ASSERT_EQ(xsw_set_marker_list(handle, nullptr, 0, marker.get(), 1), 0);
  EXPECT_EQ(cache().records().front()->listsStale, 1);
  PageMeta* page = cache().current();
  ASSERT_TRUE(page->markers.has_value());
  ASSERT_EQ(page->markers->size(), 1u);
  const std::vector<zkbinding::MetaRect>& rects = page->markers->front().rects;
  ASSERT_EQ(rects.size(), 2u);
  // Vertical text: the first box starts one pixel later, the last ends one earlier.
  EXPECT_EQ(rects[0].y, 11.0);
  EXPECT_EQ(rects[0].h, 61.0);
  EXPECT_EQ(rects[1].y, 10.0);
  EXPECT_EQ(rects[1].h, 60.0);
  EXPECT_NE(page->xml.find(U"000000000000000A"), std::u32string::npos);
  EXPECT_EQ(xsw_set_marker_list(handle, nullptr, 1, nullptr, 0), kXswBadArgument);
  EXPECT_EQ(xsw_set_marker_list(handle, nullptr, 101, marker.get(), 0), kXswBadArgument);
}

}  // namespace
