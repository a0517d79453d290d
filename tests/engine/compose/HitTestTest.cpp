// Hit tests over a line's runs and the ends of run decorations.
#include <gtest/gtest.h>

#include <vector>

#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/zkengine.h"

namespace {

// Packs y into the high half and x into the low half, so point(15, 110) is 0x006E000F. Each value
// goes through uint16_t first, as a negative x would otherwise sign-extend over the y half.
uint32_t point(int16_t x, int16_t y) {
  return (static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16) | static_cast<uint16_t>(x);
}

// Three runs of 10 × 20 at inline 0, 10, 20 below 5 units of spacing.
struct Line {
  ContentNode runs[3]{};
  std::vector<void*> slots;
  LineRecord line{};
  Line() {
    for (int i = 0; i < 3; ++i) {
      runs[i].kind = 2;
      runs[i].inline_offset = static_cast<int16_t>(10 * i);
      runs[i].inline_extent = 10;
      runs[i].cross_extent = 20;
      slots.push_back(&runs[i]);
    }
    // Set after the loop because push_back may move the vector's storage. A copied Line would
    // still point at the original's slots and runs.
    line.runs.items.items = slots.data();
    line.runs.items.count = 3;
    line.runs.height = 20;
    line.spacing_before = 5;
  }
};

TEST(HitTestTest, RunUnderAPointWithinTheLineOnly) {
  Line l;
  ContentNode* found = nullptr;
  // With the line at 100 and 5 units of spacing, the runs cover y 105 to 124 and x 0 to 29. So 104
  // is still spacing, 125 is one past the last row and 35 lies beyond the third run.
  struct Case {
    int16_t x, y;
    int expected;  // run index, -1 none
  } cases[] = {{15, 110, 1}, {15, 99, -1}, {15, 104, -1}, {25, 124, 2}, {15, 125, -1}, {35, 110, -1}};
  for (const Case& c : cases) {
    ASSERT_EQ(lay_line_run_at_point(nullptr, &l.line, 0, 0, 100, point(c.x, c.y), &found), 0);
    EXPECT_EQ(found, c.expected < 0 ? nullptr : &l.runs[c.expected]) << c.x << "," << c.y;
  }
  // A line holding a float is searched below its extent too.
  l.runs[0].cross_extent = 60;
  l.line.runs.flags = 0x40;
  ASSERT_EQ(lay_line_run_at_point(nullptr, &l.line, 0, 0, 100, point(5, 150), &found), 0);
  EXPECT_EQ(found, &l.runs[0]);
  EXPECT_EQ(lay_line_run_at_point(nullptr, nullptr, 0, 0, 0, 0, &found), -255);
}

TEST(HitTestTest, HitBoxesAndVisitOutcomes) {
  Line l;
  int16_t box[4];
  int32_t found = 7;
  ASSERT_EQ(lay_line_hit_run(nullptr, &l.line, point(50, 10), nullptr, 0, box, &found), 0);
  EXPECT_EQ(found, 0);
  EXPECT_EQ(box[0], static_cast<int16_t>(0x8000));
  ASSERT_EQ(lay_line_hit_run(nullptr, &l.line, point(12, 10), nullptr, 0, box, &found), 0);
  EXPECT_EQ(found, 1);
  // The edges are inclusive: 10 + 10 - 1 = 19 on the right and 20 - 1 = 19 at the bottom, with the
  // line's spacing not added.
  EXPECT_EQ(box[0], 10);
  EXPECT_EQ(box[2], 19);
  EXPECT_EQ(box[3], 19);

  struct Case {
    int start;  // index of the start run, -1 none, 3 one outside the line
    int16_t x;
    int32_t forward;
    // 1 is a hit without a start run or on the start run itself, 3 a hit on another run, 0 no hit.
    // From run 2, x 5 lies behind, so forward gives 0 and backward 3.
    int32_t outcome;
  } cases[] = {
      {-1, 25, 1, 1}, {1, 15, 1, 1}, {0, 25, 1, 3}, {2, 5, 1, 0}, {2, 5, 0, 3}, {3, 5, 1, 3}, {-1, 99, 1, 0},
  };
  ContentNode stranger{};
  for (const Case& c : cases) {
    const ContentNode* start = c.start < 0 ? nullptr : c.start == 3 ? &stranger : &l.runs[c.start];
    int32_t outcome = -1;
    ASSERT_EQ(lay_line_visit_runs(nullptr, &l.line, point(c.x, 10), start, 4, box, c.forward, nullptr, &outcome), 0);
    EXPECT_EQ(outcome, c.outcome) << c.start << " " << c.x << " " << c.forward;
  }
}

TEST(HitTestTest, DecorationEndsUnlessTheNeighbourContinues) {
  ContentNode run{};
  run.kind = 2;
  ContentNode next{};
  next.kind = 2;
  EXPECT_EQ(lay_run_decoration_ends(&run, &next), 1);
  next.continues = 1;
  EXPECT_EQ(lay_run_decoration_ends(&run, &next), 0);
  next.kind = 6;
  EXPECT_EQ(lay_run_decoration_ends(&run, &next), 0);

  TextRunNode text{};
  text.base.kind = 3;
  EXPECT_EQ(lay_run_decoration_ends(&run, &text.base), -255);  // no characters
  GlyphEntry glyphs[2]{};
  // The text run's own continues stays 0, so the answer of 0 comes from this flag on the second
  // glyph.
  glyphs[1].flags = 0x10;
  text.glyphs = glyphs;
  text.glyph_count = 2;
  EXPECT_EQ(lay_run_decoration_ends(&run, &text.base), 0);

  // A group answers by its last child.
  ContentNode child{};
  child.kind = 2;
  void* slot[1] = {&child};
  GroupNode group{};
  group.base.kind = 7;
  group.children.items = slot;
  group.children.count = 1;
  EXPECT_EQ(lay_run_decoration_ends(&run, &group.base), 1);
  child.continues = 1;
  EXPECT_EQ(lay_run_decoration_ends(&run, &group.base), 0);
}

}  // namespace
