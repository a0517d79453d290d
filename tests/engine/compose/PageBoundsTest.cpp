#include <gtest/gtest.h>

#include <vector>

#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/zkengine.h"
#include "tests/engine/compose/FinishFixture.h"

namespace {

// Lines of given extents (and ink ranges) in a flow whose composed range is
// its whole section, so nothing more is composed.
class PageBoundsTest : public zktest::FinishFixture {
 protected:
  struct Spec {
    int16_t extent;
    int16_t ink_low = 0x7FFF;
    int16_t ink_high = 0x7FFF;
    uint8_t page_flags = 0;
    int32_t group = 0;
    int16_t after = 0;  // of the extent, the line's after-space
    bool empty = false;  // no run on it (an empty paragraph)
  };
  void make(const std::vector<Spec>& specs) {
    ASSERT_EQ(lay_lines_free_all(f_.ctx(), &lines_), 0);
    ASSERT_EQ(lay_lines_init(f_.ctx(), &lines_), 0);
    top_->line = nullptr;
    for (size_t i = 0; i < specs.size(); ++i) {
      LineRecord* l = nullptr;
      ASSERT_EQ(lay_line_new_append(f_.ctx(), &l, &lines_, static_cast<int32_t>(i), top_), 0);
      l->runs.height = static_cast<int16_t>(specs[i].extent - specs[i].after);
      l->spacing_after = specs[i].after;
      l->ink_low = specs[i].ink_low;
      l->ink_high = specs[i].ink_high;
      l->page_flags = specs[i].page_flags;
      l->group = specs[i].group;
      if (!specs[i].empty) {
        ContentNode* run = doc_node_new(f_.ctx(), NODE_CHAR);
        ASSERT_NE(run, nullptr);
        ASSERT_EQ(eng_array_append(f_.ctx(), &l->runs.items, run), 0);
      }
    }
    line(0)->page_flags |= 0x01;
    line(lines_.count - 1)->page_flags |= 0x02;
    top_->line = nullptr;
    state_.lines = &lines_;
  }
  void TearDown() override {
    state_.lines = nullptr;
    FinishFixture::TearDown();
  }
  struct End {
    int32_t line, offset, used;
    bool operator==(const End&) const = default;
  };
  End end_of(int32_t first, int32_t offset, int32_t extent) {
    End e{-9, -9, -9};
    EXPECT_EQ(lay_page_end(f_.ctx(), nullptr, &flow_, first, &offset, nullptr, extent, &e.line, &e.offset, &e.used, 0,
                           0),
              0);
    return e;
  }
  End start_before(int32_t line, int32_t offset, int32_t extent) {
    End e{-9, -9, -9};
    EXPECT_EQ(lay_page_start_before(f_.ctx(), nullptr, &flow_, line, &offset, nullptr, extent, &e.line, &e.offset,
                                    &e.used, 0),
              0);
    return e;
  }
};

TEST_F(PageBoundsTest, FitsCountsTheFirstLineFromItsOffsetAndStopsAtForcedEnds) {
  make({{100}, {100, 0x7FFF, 0x7FFF, 0x80}, {100}});
  int32_t full = 0, remaining = -1, first = -1, over = -1;
  // 70 of the first line, then the forced end of the second.
  ASSERT_EQ(lay_page_fits(f_.ctx(), &flow_, 0, 30, 300, &full, &remaining, &first, &over), 0);
  EXPECT_EQ(full, 1);
  EXPECT_EQ(over, 1);
  EXPECT_EQ(first, 0);
  remaining = 5;
  ASSERT_EQ(lay_page_fits(f_.ctx(), &flow_, 2, 30, 300, &full, &remaining, &first, &over), 0);
  EXPECT_EQ(full, 0);
  EXPECT_EQ(remaining, 230);
  // A line that is not composed is an empty fit, not an error.
  ASSERT_EQ(lay_page_fits(f_.ctx(), &flow_, 7, 0, 300, &full, &remaining, &first, &over), 0);
  EXPECT_EQ(remaining, 300);
  EXPECT_EQ(full, 0);
  EXPECT_EQ(lay_page_fits(f_.ctx(), &flow_, 0, 0, -1, &full, &remaining, &first, &over), -255);
  // The forced end ends the page with room left.
  EXPECT_EQ(end_of(0, 30, 400), (End{1, 99, 170}));
}

TEST_F(PageBoundsTest, ACutThroughGlyphsMovesInFrontOfThem) {
  struct Case {
    int16_t ink_low, ink_high;
    End end;
  };
  const Case cases[] = {
      {10, 90, {2, 9, 180}},          // in front of the ink, inside the line
      {0, 90, {1, 99, 170}},          // ink from the top: the previous line ends the page
      {0x7FFF, 0x7FFF, {2, 29, 200}},  // no ink: the cut stays
      {40, 90, {2, 29, 200}},         // the cut lies before the ink
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ink_low);
    make({{100}, {100}, {100, c.ink_low, c.ink_high}});
    EXPECT_EQ(end_of(0, 30, 200), c.end);
  }
  // All lines fit: the page ends with the last one.
  make({{100}, {100}});
  EXPECT_EQ(end_of(0, 0, 500), (End{1, 99, 200}));
}

// Empty lines that end the flow (an empty last paragraph) go on the last
// page with text rather than make a blank page of their own; empty lines
// with text behind them, and a forced end, still end the page.
TEST_F(PageBoundsTest, EmptyLinesEndingTheFlowMakeNoPageOfTheirOwn) {
  Spec empty{100};
  empty.empty = true;
  make({{100}, {100}, empty, empty});
  EXPECT_EQ(end_of(0, 0, 200), (End{3, 99, 200}));
  // Cut inside the empty line.
  make({{100}, {100}, empty});
  EXPECT_EQ(end_of(0, 0, 250), (End{2, 99, 250}));
  make({{100}, {100}, empty, {100}});
  EXPECT_EQ(end_of(0, 0, 200), (End{1, 99, 200}));
  make({{100}, {100, 0x7FFF, 0x7FFF, 0x80}, empty});
  EXPECT_EQ(end_of(0, 0, 400), (End{1, 99, 200}));
}

TEST_F(PageBoundsTest, AGroupMovesWholeToTheNextPageUnlessTallerThanAPage) {
  // Three grouped lines do not fit behind two: they begin the next page.
  make({{50}, {50}, {50, 0x7FFF, 0x7FFF, 0, 7}, {50, 0x7FFF, 0x7FFF, 0, 7}, {50, 0x7FFF, 0x7FFF, 0, 7}});
  EXPECT_EQ(end_of(0, 0, 200), (End{1, 49, 100}));
  // A group longer than the page is cut like other lines.
  make({{50}, {50, 0x7FFF, 0x7FFF, 0, 7}, {50, 0x7FFF, 0x7FFF, 0, 7}, {50, 0x7FFF, 0x7FFF, 0, 7},
        {50, 0x7FFF, 0x7FFF, 0, 7}, {50, 0x7FFF, 0x7FFF, 0, 7}});
  EXPECT_EQ(end_of(0, 0, 200), (End{3, 49, 200}));
  // A group that begins the page stays.
  make({{50, 0x7FFF, 0x7FFF, 0, 7}, {50, 0x7FFF, 0x7FFF, 0, 7}, {50, 0x7FFF, 0x7FFF, 0, 7}, {50}});
  EXPECT_EQ(end_of(0, 0, 120), (End{2, 19, 120}));
}

// The page that ends at a line's end leaves that line's blank tail off
// when that lets one more line in at its start: it is then the page cut
// forwards from that line, and its end moves in front of the tail.
TEST_F(PageBoundsTest, ABackwardPageLeavesTheBlankTailOfItsLastLineOff) {
  struct Case {
    const char* name;
    int16_t ink_low, ink_high;
    int32_t extent;
    End start;
    int32_t end_offset;
  };
  const Case cases[] = {
      {"tail of after-space fits", 0x7FFF, 0x7FFF, 280, {0, 0, 280}, 79},
      {"one unit short", 0x7FFF, 0x7FFF, 279, {1, 0, 200}, -1},
      {"ink into the after-space: only behind the ink", 0, 90, 291, {0, 0, 291}, 90},
      {"ink into the after-space, short", 0, 90, 290, {1, 0, 200}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    make({{100}, {100}, {100, c.ink_low, c.ink_high, 0, 0, 20}});
    int32_t offset = -1;
    End e{-9, -9, -9};
    ASSERT_EQ(lay_page_start_before(f_.ctx(), nullptr, &flow_, 2, &offset, nullptr, c.extent, &e.line, &e.offset,
                                    &e.used, 0),
              0);
    EXPECT_EQ(e, c.start);
    EXPECT_EQ(offset, c.end_offset);
    // Where it fits, the page cut forwards from the same start agrees.
    if (c.start.line == 0) {
      EXPECT_EQ(end_of(0, 0, c.extent), (End{2, c.end_offset, c.extent}));
    }
  }
}

TEST_F(PageBoundsTest, BackwardPagesStopAtAPageStartAndEnterOnlyLinesThatAllowIt) {
  make({{100}, {100}, {100, 0x7FFF, 0x7FFF, 0x40}, {100}});
  EXPECT_EQ(start_before(3, -1, 400), (End{2, 0, 200}));
  EXPECT_EQ(start_before(3, 29, 400), (End{2, 0, 130}));  // 30 of the last line
  // An ordinary line that does not fit is left to the page before.
  make({{100}, {100}, {100}, {100}});
  EXPECT_EQ(start_before(3, -1, 250), (End{2, 0, 200}));
  // Lines that may be entered part-way: behind the ink, or at the cut.
  struct Case {
    int16_t ink_low, ink_high;
    End start;
  };
  const Case cases[] = {{10, 90, {1, 91, 209}}, {0x7FFF, 0x7FFF, {1, 50, 250}}, {60, 90, {1, 50, 250}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ink_low);
    make({{100}, {100, c.ink_low, c.ink_high, 0x10}, {100}, {100}});
    EXPECT_EQ(start_before(3, -1, 250), c.start);
  }
  // The flow's first line bounds the walk.
  make({{100}, {100}});
  EXPECT_EQ(start_before(1, -1, 500), (End{0, 0, 200}));
  int32_t offset = -2, a = 0, b = 0, c = 0;
  EXPECT_EQ(lay_page_start_before(f_.ctx(), nullptr, &flow_, 1, &offset, nullptr, 100, &a, &b, &c, 0), -255);
}

TEST_F(PageBoundsTest, AVerticalLineWithATallGroupMayBeEnteredPartWay) {
  // Font size 20: a group run more than 60 across the line lets the
  // backward walk cut into it, only in vertical writing.
  struct Case {
    uint8_t direction;
    int16_t group_extent;
    End start;
  };
  const Case cases[] = {{0, 70, {1, 50, 250}}, {0, 60, {2, 0, 200}}, {1, 70, {2, 0, 200}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.group_extent + 1000 * c.direction);
    settings_.direction = c.direction;
    make({{100}, {100, 0x7FFF, 0x7FFF, 0x20}, {100}, {100}});
    ASSERT_EQ(top_->font->metrics[0], 20);
    ContentNode* g = doc_node_new(f_.ctx(), NODE_GROUP);
    ASSERT_NE(g, nullptr);
    g->cross_extent = c.group_extent;
    ASSERT_EQ(doc_run_set_font(f_.ctx(), g, top_->font), 0);
    ASSERT_EQ(eng_array_append(f_.ctx(), &line(1)->runs.items, g), 0);
    EXPECT_EQ(start_before(3, -1, 250), c.start);
  }
  settings_.direction = 1;
}

TEST_F(PageBoundsTest, ThePageIsFullOnceTheLinesPassTheDocumentsExtent) {
  make({{100}, {100}, {100}});
  doc_->block_extent = 250;
  EXPECT_EQ(lay_page_full_of(f_.ctx(), &state_), 1);
  doc_->block_extent = 300;
  EXPECT_EQ(lay_page_full_of(f_.ctx(), &state_), 0);
  doc_->block_extent = 0;
}

}  // namespace
