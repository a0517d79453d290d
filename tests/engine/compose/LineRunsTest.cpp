// Runs inside lines and the line metrics the finisher uses: gaps, spans,
// neighbour tests, baselines, ties, overflow, the line-height rule and
// inline alignment.
#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/zkengine.h"
#include "tests/engine/support/EngineFixture.h"

namespace {

// Checks the line layout calls on runs, groups and lines built by hand, so that an expected number
// can be worked out from the few fields set beside it. The builders zero a node and fill in its
// geometry, Array lends pointers to such nodes to a RunList or a GroupNode, and the call under
// test writes offsets, heights or flags back into the same objects. Nodes and arrays must
// therefore outlive the list that points at them. Tests that need a context take it from
// LineFinishTest, whose document style steers the result.
ContentNode run(int32_t kind, int16_t pos, int16_t advance, int16_t height = 20, int16_t descent = 0) {
  ContentNode r{};
  r.kind = kind;
  r.inline_offset = pos;
  r.inline_extent = advance;
  r.cross_extent = height;
  r.baseline_shift = descent;
  return r;
}

// Callers hand over &o.base, so a call sees a plain run first; kind 4 marks it as the head of an
// ObjectNode whose placement can be read.
ObjectNode object(uint8_t placement, int16_t pos = 0, int16_t advance = 10) {
  ObjectNode o{};
  o.base = run(4, pos, advance);
  o.placement = placement;
  return o;
}

// Lends a pointer array to the code under test. The header points into the vector's own buffer, so
// slots must not grow after construction, and a copy of an Array would still point at the slots of
// the first. Null entries are accepted, which one test uses to build a broken group.
struct Array {
  std::vector<void*> slots;
  ZkPtrArray a{};
  explicit Array(std::vector<ContentNode*> runs) : slots(runs.begin(), runs.end()) {
    a.items = slots.data();
    a.count = static_cast<uint32_t>(slots.size());
    a.capacity = a.count;
  }
};

// Copies the array header and not the slots, so the list is valid just as long as the Array lives.
void set_runs(RunList& list, Array& array) { list.items = array.a; }

TEST(LineRunsTest, GapIsTheItemSpacingOrOneForInlineObjects) {
  SectionItem item{};
  item.char_spacing = 3;
  ContentNode c = run(2, 0, 20);
  ObjectNode inline_object = object(1);
  ObjectNode floating = object(2);
  EXPECT_EQ(lay_run_gap(&item, &c, 0), 3);
  EXPECT_EQ(lay_run_gap(&item, nullptr, 0), 3);
  // Placement 1 gets the fixed gap of 1 whatever the item says, while placement 2 falls back to
  // the item's spacing of 3.
  EXPECT_EQ(lay_run_gap(&item, &inline_object.base, 0), 1);
  EXPECT_EQ(lay_run_gap(&item, &floating.base, 0), 3);
  // A negative spacing is refused with the same code as a missing item, so a caller can't mistake
  // -1 for a gap.
  item.char_spacing = -1;
  EXPECT_EQ(lay_run_gap(&item, &c, 0), -255);
  EXPECT_EQ(lay_run_gap(nullptr, &c, 0), -255);
}

TEST(LineRunsTest, SpanCoversTheGapToAJoinedNeighbourButNotToAFloat) {
  ContentNode prev = run(2, 0, 20);
  ContentNode cur = run(2, 25, 20);
  // The offset inside the line is added to the block position passed in: 100 + 4 = 104, and a
  // height of 20 ends at 123. Ends are inclusive, so the inline range is 25 to 25 + 20 - 1 = 44.
  cur.cross_offset = 4;
  int32_t is = 0, ie = 0, bs = 0, be = 0;
  ASSERT_EQ(lay_run_span(nullptr, &cur, &prev, 100, nullptr, &is, &ie, &bs, &be), 0);
  EXPECT_EQ((std::vector<int32_t>{is, ie, bs, be}), (std::vector<int32_t>{25, 44, 104, 123}));
  auto always = [](const ContentNode*, const ContentNode*) { return 1; };
  ASSERT_EQ(lay_run_span(nullptr, &cur, &prev, 100, always, &is, &ie, &bs, &be), 0);
  // Once joined, the span starts where the previous run ends, 0 + 20 = 20, and so covers the five
  // units between the two runs.
  EXPECT_EQ(is, 20);
  ObjectNode end_float = object(2, 0, 20);
  ASSERT_EQ(lay_run_span(nullptr, &cur, &end_float.base, 100, always, &is, &ie, &bs, &be), 0);
  // The callback still says yes here, but a neighbour with placement 2 is not joined, so the start
  // falls back to the run's own 25.
  EXPECT_EQ(is, 25);
  ContentNode empty = run(2, 0, 0);
  // A run without advance has no inclusive end, so it is refused instead of giving a range that
  // ends before it starts.
  EXPECT_EQ(lay_run_span(nullptr, &empty, nullptr, 0, nullptr, &is, &ie, &bs, &be), -255);
  // From an explicit position: the test must join the pair.
  const uint32_t at = (uint32_t{7} << 16) | 30;
  // The position packs the block part, 7, in the high half and the inline part, 30, in the low
  // half. The start is the neighbour's end plus the argument 2, 0 + 20 + 2 = 22; the end is 30 +
  // 20 - 1 = 49. The run's own cross offset of 4 is not added, so the block range is 7 to 26.
  ASSERT_EQ(lay_run_span_neighbour(&cur, at, &prev, 2, always, &is, &ie, &bs, &be), 0);
  EXPECT_EQ((std::vector<int32_t>{is, ie, bs, be}), (std::vector<int32_t>{22, 49, 7, 26}));
  auto never = [](const ContentNode*, const ContentNode*) { return 0; };
  // Without a join this call fails, unlike lay_run_span, which falls back to the run's own start.
  EXPECT_EQ(lay_run_span_neighbour(&cur, at, &prev, 2, never, &is, &ie, &bs, &be), -255);
}

TEST(LineRunsTest, NeighbourTests) {
  int owner = 0;
  ContentNode a = run(2, 0, 10);
  ContentNode b = run(2, 10, 10);
  EXPECT_EQ(lay_runs_same_owner(&a, &b), 0);  // no owner is no match
  a.owner = b.owner = &owner;
  EXPECT_EQ(lay_runs_same_owner(&a, &b), 1);

  // Highlight: the run's first unit and the neighbour's last unit.
  GlyphEntry glyphs[2]{};
  // The first glyph keeps flag 0, so a match can come from the last glyph alone.
  glyphs[1].flags = 0x01;
  TextRunNode text{};
  text.base = run(3, 0, 20);
  text.glyphs = glyphs;
  text.glyph_count = 2;
  a.flags = 0x01;
  EXPECT_EQ(lay_runs_joinable(&a, &text.base), 1);
  // The text run points at this local array, so clearing the flag here changes the next answer
  // without touching the run.
  glyphs[1].flags = 0;
  EXPECT_EQ(lay_runs_joinable(&a, &text.base), 0);
  ContentNode child = run(2, 0, 10);
  child.flags = 0x01;
  Array kids({&child});
  GroupNode group{};
  group.base = run(7, 0, 10);
  group.children = kids.a;
  // The group's own flags are 0, so the match has to come from its child. The text variant on the
  // next line refuses the same pair.
  EXPECT_EQ(lay_runs_joinable(&a, &group.base), 1);
  EXPECT_EQ(lay_runs_joinable_text(&a, &group.base), 0);
  ContentNode spacer = run(6, 0, 10);
  // The flag is set on purpose: a spacer is refused for its kind even when its flag would match.
  spacer.flags = 0x01;
  EXPECT_EQ(lay_runs_joinable(&a, &spacer), 0);

  // Walks one kind past the joining range at the low end and two at the high end. Kinds 2 to 5 and
  // 7 to 9 join; 1, 6, 10 and 11 do not.
  for (int32_t kind = 1; kind <= 11; ++kind) {
    ContentNode n = run(kind, 0, 1);
    const bool joins = kind >= 2 && kind <= 9 && kind != 6;
    EXPECT_EQ(lay_run_kind_joins(&a, &n), joins ? 1 : 0) << kind;
  }
  ObjectNode start_float = object(1);
  ObjectNode inline_obj = object(0);
  // A placement of 1 on the second run is enough to report a float, while an object with placement
  // 0 does not count as one.
  EXPECT_EQ(lay_runs_any_float(&a, &start_float.base), 1);
  EXPECT_EQ(lay_runs_any_float(&inline_obj.base, &a), 0);
}

TEST(LineRunsTest, ArrayHeightsBaselinesAndRubyEnd) {
  ZkPtrArray empty{};
  // Starts at -1 so that the 0 for an empty array is seen to be written and not left over.
  int16_t h = -1;
  ASSERT_EQ(lay_runs_max_height(&empty, &h), 0);
  EXPECT_EQ(h, 0);
  EXPECT_EQ(lay_runs_max_height(nullptr, &h), -255);
  ContentNode a = run(2, 0, 10, 20, -20);
  ContentNode b = run(2, 10, 30, 30, -10);
  Array arr({&a, &b});
  ASSERT_EQ(lay_runs_max_advance(&arr.a, &h), 0);
  // The widest run, not the sum of 10 and 30.
  EXPECT_EQ(h, 30);
  // Horizontal: the tallest run, 30, is added to the run's baseline shift, giving 30 - 20 = 10 and
  // 30 - 10 = 20.
  ASSERT_EQ(lay_runs_set_baseline(&arr.a, 0x01), 0);
  EXPECT_EQ(a.cross_offset, 10);
  EXPECT_EQ(b.cross_offset, 20);
  ASSERT_EQ(lay_runs_set_baseline(&arr.a, 0), 0);  // vertical: half the tallest
  // Half of the tallest is 15, and 15 - 20 = -5, so a cross offset may become negative.
  EXPECT_EQ(a.cross_offset, -5);
  ASSERT_EQ(lay_runs_set_inline(&arr.a), 0);
  // The narrower run moves to the middle of the widest one: (30 - 10) / 2 = 10.
  EXPECT_EQ(a.inline_offset, 10);

  ContentNode reading = run(2, 5, 10);
  Array ruby({&reading});
  GroupNode g{};
  g.base = run(8, 40, 20);
  g.base.extra = 2;
  g.ruby = ruby.a;
  Array line({&a, &g.base});
  RunList list{};
  // The ruby end is measured from the start of the measure, so a start of 10 is taken off. Group
  // position 40, its extra 2 and the reading's own 5 + 10 give 57, less 10 and less 1 for the
  // inclusive end: 46.
  list.measure_start = 10;
  set_runs(list, line);
  int32_t end = -1;
  ASSERT_EQ(lay_line_ruby_end(&list, &end), 0);
  EXPECT_EQ(end, 40 + 2 - 10 + 5 + 10 - 1);
  // Without a reading the answer is 0, not the end of the group itself.
  g.ruby = ZkPtrArray{};
  ASSERT_EQ(lay_line_ruby_end(&list, &end), 0);
  EXPECT_EQ(end, 0);
}

TEST(LineRunsTest, SingleObjectIsCentredInItsBox) {
  ResourceRef image{};
  image.width = 100;
  image.height = 50;
  ObjectNode o = object(0);
  Array arr({&o.base});
  LineRecord line{};
  set_runs(line.runs, arr);
  // Set to a nonzero value so that the reset to 0 shows.
  line.offset = 9;
  ASSERT_EQ(lay_line_single_object(nullptr, &line, &image, 200, 100, 0x01), 0);
  // Half of the space left over: (200 - 100) / 2 = 50 inline and (100 - 50) / 2 = 25 across. The
  // measure end is inclusive, hence 199 for a box of 200.
  EXPECT_EQ(o.base.inline_offset, 50);
  EXPECT_EQ(o.base.cross_offset, 25);
  EXPECT_EQ(line.runs.measure_end, 199);
  EXPECT_EQ(line.runs.pen, 100);
  EXPECT_EQ(line.offset, 0);
  ASSERT_EQ(lay_line_single_object(nullptr, &line, &image, 200, 100, 0), 0);  // vertical: exchanged
  // The image's sides change places while the 200 of the box stays inline, so the offset becomes
  // (200 - 50) / 2 = 75.
  EXPECT_EQ(o.base.inline_extent, 50);
  EXPECT_EQ(o.base.inline_offset, 75);
  ContentNode c = run(2, 0, 10);
  Array chars({&c});
  set_runs(line.runs, chars);
  EXPECT_EQ(lay_line_single_object(nullptr, &line, &image, 200, 100, 0), -255);
  // The list still holds a character, yet the code differs from the line above: the missing image
  // is reported before the kind of run is looked at.
  EXPECT_EQ(lay_line_single_object(nullptr, &line, nullptr, 200, 100, 0), -252);
}

TEST(LineRunsTest, TiesOverflowAndObjectCounts) {
  ContentNode c1 = run(2, 0, 10), c2 = run(2, 10, 10);
  TextRunNode t1{}, t2{};
  t1.base = run(3, 0, 10);
  t2.base = run(3, 0, 10);
  // With one tie value on the runs, the different answers below can come just from their kinds: a
  // character ties to a character or a text run, but two text runs do not tie, nor does an object.
  c1.tie = c2.tie = t1.base.tie = t2.base.tie = 1;
  ObjectNode o = object(0);
  o.base.tie = 1;
  EXPECT_EQ(lay_runs_tied(nullptr, &c1, &c2), 1);
  EXPECT_EQ(lay_runs_tied(nullptr, &c1, &t1.base), 1);
  EXPECT_EQ(lay_runs_tied(nullptr, &t1.base, &t2.base), 0);
  EXPECT_EQ(lay_runs_tied(nullptr, &c1, &o.base), 0);
  EXPECT_EQ(lay_runs_tied(nullptr, &c1, nullptr), -255);

  RunList list{};
  // The measure end is inclusive: the second character ends at 10 + 10 - 1 = 19 and still fits.
  // One unit of extra pushes it to 20, which overflows.
  list.measure_end = 19;
  Array arr({&c1, &c2});
  set_runs(list, arr);
  int32_t over = -1;
  ASSERT_EQ(lay_line_overflows(&list, &over), 0);
  EXPECT_EQ(over, 0);
  c2.extra = 1;
  ASSERT_EQ(lay_line_overflows(&list, &over), 0);
  EXPECT_EQ(over, 1);
  // The runs still reach 20, but this flag keeps the line from being reported as overflowing.
  list.flags = 0x80;
  ASSERT_EQ(lay_line_overflows(&list, &over), 0);
  EXPECT_EQ(over, 0);
  EXPECT_EQ(lay_line_overflows(nullptr, &over), -252);

  ContentNode image = run(5, 0, 10);
  // The same object sits among the children and in the reading and is counted in both places. With
  // the image that makes 3; the character adds nothing.
  Array kids({&c1, &o.base, &image});
  Array reading({&o.base});
  GroupNode ruby{};
  ruby.base = run(8, 0, 10);
  ruby.children = kids.a;
  ruby.ruby = reading.a;
  EXPECT_EQ(lay_node_count_objects(&ruby.base), 3);
  EXPECT_EQ(lay_node_count_objects(&c1), 0);
  Array broken({nullptr});
  ruby.children = broken.a;
  // A null child makes the whole count fail, though the reading still holds an object that could
  // be counted.
  EXPECT_EQ(lay_node_count_objects(&ruby.base), -1);
}

TEST(LineRunsTest, VerticalMetricsLeaveFloatsOut) {
  ContentNode a = run(2, 0, 10, 20, -16);
  ContentNode b = run(2, 10, 10, 24, -20);
  // The float comes first and is far taller than the text, so counting it would give a height and
  // depth of 90.
  ObjectNode f = object(1);
  f.base.cross_extent = 90;
  f.base.baseline_shift = -90;
  f.base.cross_offset = 7;
  Array arr({&f.base, &a, &b});
  RunList list{};
  set_runs(list, arr);
  ASSERT_EQ(lay_line_vertical_metrics(nullptr, &list), 0);
  EXPECT_EQ(list.height, 24);
  // The depth is the largest rise above the baseline, 20 from the second character. Adding a run's
  // shift to it gives the cross offset: 20 - 16 = 4 and 20 - 20 = 0. Both runs then end at 24,
  // which is the height.
  EXPECT_EQ(list.depth, 20);
  EXPECT_EQ(a.cross_offset, 4);
  EXPECT_EQ(b.cross_offset, 0);
  EXPECT_EQ(f.base.cross_offset, 7);
  Array lone({&f.base});
  set_runs(list, lone);
  // With nothing but a float there is nothing to measure, so the earlier height is kept and not
  // reset to 0.
  list.height = 3;
  ASSERT_EQ(lay_line_vertical_metrics(nullptr, &list), 0);
  EXPECT_EQ(list.height, 3);
}

TEST(LineRunsTest, TextLastIsTheHighestEnd) {
  ContentNode a = run(2, 0, 10), b = run(2, 10, 10);
  // The first run in the array holds the later text: 40 + 3 - 1 = 42 against 10 + 1 - 1 = 10.
  // Taking the last run of the line would give the wrong end.
  a.start = 40;
  a.length = 3;
  b.start = 10;
  b.length = 1;
  Array arr({&a, &b});
  LineRecord line{};
  set_runs(line.runs, arr);
  ASSERT_EQ(lay_line_text_last(&line), 0);
  EXPECT_EQ(line.text_last, 42);
}

// Hangs a zeroed document and style on the viewer for the calls that read settings through the
// context. Changes to settings_ are seen by the next call because just pointers are stored. The
// zeroed direction means vertical, so a test that wants horizontal text has to set it to 1.
class LineFinishTest : public ::testing::Test {
 protected:
  void SetUp() override {
    f_.viewer()->document = &doc_;
    doc_.style = &settings_;
  }
  zktest::EngineFixture f_{256 * 1024};
  DocumentRecord doc_{};
  DocumentStyle settings_{};
};

TEST_F(LineFinishTest, LineHeightTargetsByMode) {
  // The 36 is 1500 thousandths of 24. Mode 0 answers -1 and still returns success, so a caller has
  // to look at the target as well as the return code.
  struct Case {
    uint8_t mode;
    int32_t target;
  } cases[] = {{0, -1}, {1, 36}, {3, 36}, {4, 30}, {10, 30}, {2, 30}, {5, 30}, {11, 30}};
  for (const Case& c : cases) {
    int32_t t = 0;
    ASSERT_EQ(lay_line_height_target(c.mode, 1500, 30, 24, 20, &t), 0);
    EXPECT_EQ(t, c.target) << int(c.mode);
  }
}

TEST_F(LineFinishTest, LineHeightGoesToTheSmallerSideOrSplits) {
  // D is the target less the current extent, A the spacing after and B the spacing before; the
  // height is 20 in these rows. For {12, 0, 36} the extent is 32 and D is 4: since 0 + 4 does not
  // exceed 12, the 4 go after. For a target of 31 with no spacing, D is 11 and splits into 6 and
  // 5.
  struct Case {
    int16_t before, after, target;
    int16_t want_before, want_after;
  } cases[] = {
      {0, 0, 30, 5, 5},     // D 10 fits neither side alone: split, larger half before
      {0, 0, 31, 6, 5},
      {12, 0, 30, 12, 0},   // extent 32 already reaches the target
      {12, 0, 36, 12, 4},   // A + D <= B: all after
      {0, 12, 36, 4, 12},   // B + D <= A: all before
      {0, 0, 20, 0, 0},     // target not above the extent
  };
  for (const Case& c : cases) {
    // Built anew for each row, since the call changes the spacing in place.
    LineRecord line{};
    line.runs.height = 20;
    line.spacing_before = c.before;
    line.spacing_after = c.after;
    ASSERT_EQ(lay_line_fit_height(f_.ctx(), &line, c.target), 0);
    EXPECT_EQ(line.spacing_before, c.want_before) << c.before << "/" << c.after << "/" << c.target;
    EXPECT_EQ(line.spacing_after, c.want_after) << c.before << "/" << c.after << "/" << c.target;
  }
}

TEST_F(LineFinishTest, AlignmentShiftsByMode) {
  // R is the measure end less the pen, 43 - 39 = 4. Because the measure end is inclusive, R + 1
  // units are free: mode 3 shifts by all 5, and mode 2 by half, 5 / 2 = 2, or 6 / 2 = 3 when R is
  // 5. Modes 6 and 7 do the same as 2 and 3, but just on the last line of a paragraph.
  struct Case {
    uint8_t align;
    int16_t measure_end;
    bool para_last;
    bool closed;
    int16_t shift;
  } cases[] = {
      {2, 43, false, false, 2},  // R 4
      {2, 44, false, false, 3},  // R 5
      {3, 43, false, false, 5},
      {6, 43, false, false, 0}, {6, 43, true, false, 2},
      {7, 43, false, false, 0}, {7, 43, true, false, 5},
      {0, 43, false, false, 0}, {4, 43, true, false, 0},
      {3, 43, false, true, 0},   // closed lines stay put
      {3, 37, false, false, 0},  // overflowing: R < 0
  };
  for (const Case& c : cases) {
    ObjectNode f = object(1, 0, 10);
    ContentNode a = run(2, 10, 10), s = run(6, 20, 5), b = run(2, 25, 14);
    Array arr({&f.base, &a, &s, &b});
    LineRecord line{};
    set_runs(line.runs, arr);
    line.runs.align = c.align;
    line.runs.measure_end = c.measure_end;
    // The pen stands right behind the last character, 25 + 14 = 39, and has to move with the text
    // so that it still marks the end.
    line.runs.pen = 39;
    // 0x8000 marks the last line of a paragraph and 0x02 a closed one.
    line.runs.flags = (c.para_last ? 0x8000 : 0) | (c.closed ? 0x02 : 0);
    ASSERT_EQ(lay_line_align(f_.ctx(), &line), 0);
    EXPECT_EQ(a.inline_offset, 10 + c.shift) << int(c.align) << " " << c.measure_end;
    EXPECT_EQ(b.inline_offset, 25 + c.shift);
    EXPECT_EQ(line.runs.pen, 39 + c.shift);
    EXPECT_EQ(f.base.inline_offset, 0);  // the floated first object stays
    EXPECT_EQ(s.inline_offset, 20);      // and so do spacers
  }
}

}  // namespace

namespace {

// A character with an advance of 10 and a code, for the calls that choose spacing by the classes
// of two neighbours.
CharNode letter(int32_t code, int16_t pos) {
  CharNode c{};
  c.base = run(2, pos, 10);
  c.code = code;
  return c;
}

TEST_F(LineFinishTest, PairSpacingAndSpansFromAPosition) {
  CharNode a = letter('a', 0), b = letter('b', 12), kana = letter(0x3042, 12);
  int32_t fa = -1, fb = -1;
  settings_.direction = 0;  // vertical
  EXPECT_EQ(lay_run_pair_spacing(f_.ctx(), &a.base, &kana.base, &fa, &fb), 1);
  EXPECT_EQ(fa, 1);
  EXPECT_EQ(fb, 1);
  settings_.direction = 1;
  EXPECT_EQ(lay_run_pair_spacing(f_.ctx(), &a.base, &b.base, &fa, &fb), 3);
  EXPECT_EQ(fa, 0);
  a.base.char_flags = 0x02;  // no class spacing: not classified
  // One flagged character is enough to change the answer for the pair from 3 to 2, although the
  // other is unchanged.
  EXPECT_EQ(lay_run_pair_spacing(f_.ctx(), &a.base, &b.base, &fa, &fb), 2);
  // Cleared because the same character serves as the previous run in the span checks below.
  a.base.char_flags = 0;

  auto always = [](const ContentNode*, const ContentNode*) { return 1; };
  int32_t is = 0, ie = 0, bs = 0, be = 0;
  // Block position 5 in the high half, inline position 12 in the low half.
  const uint32_t at = (uint32_t{5} << 16) | 12;
  // Two Latin letters join; a Latin letter beside kana keeps the gap.
  ASSERT_EQ(lay_run_span_at(f_.ctx(), &b.base, at, &a.base, 0, 0x7FFF, 0x8000, always, &is, &ie, &bs, &be), 0);
  // The start is pulled back from 12 to the end of the previous letter, 0 + 10 = 10; the end stays
  // at 12 + 10 - 1 = 21.
  EXPECT_EQ((std::vector<int32_t>{is, ie, bs, be}), (std::vector<int32_t>{10, 21, 5, 24}));
  ASSERT_EQ(lay_run_span_at(f_.ctx(), &kana.base, at, &a.base, 0, 0x7FFF, 0x8000, always, &is, &ie, &bs, &be), 0);
  EXPECT_EQ(is, 12);
  ASSERT_EQ(lay_run_span_at(f_.ctx(), &kana.base, at, &a.base, 0, 3, 40, nullptr, &is, &ie, &bs, &be), 0);
  // The two limits can widen the span but not shrink it: the lower of 12 and 3, and the higher of
  // 21 and 40. The values 0x7FFF and 0x8000 used above leave both ends alone.
  EXPECT_EQ(is, 3);
  EXPECT_EQ(ie, 40);
}

}  // namespace

namespace {

TEST_F(LineFinishTest, RubySpaceOnlyWhereTheLayoutFlagsReserveIt) {
  ContentNode reading = run(2, 0, 10, 12);
  Array ruby({&reading});
  GroupNode g{};
  g.base = run(8, 0, 20);
  g.ruby = ruby.a;
  Array arr({&g.base});
  LineRecord line{};
  set_runs(line.runs, arr);
  int32_t above = -1, below = -1;
  // The line does hold a reading 12 high, so the 0 comes from the flags and not from missing ruby.
  settings_.layout_byte = 0;
  ASSERT_EQ(lay_line_ruby_space_before(f_.ctx(), &doc_, &line, &above), 0);
  EXPECT_EQ(above, 0);
  settings_.layout_byte = 0x02 | 0x04;
  settings_.direction = 0;  // vertical: one unit more above
  ASSERT_EQ(lay_line_ruby_space_before(f_.ctx(), &doc_, &line, &above), 0);
  ASSERT_EQ(lay_line_ruby_space_after(f_.ctx(), &doc_, &line, &below), 0);
  // The reading's height plus the vertical unit: 12 + 1 = 13, on both sides. Horizontal text drops
  // that unit and reserves 12.
  EXPECT_EQ(above, 13);
  EXPECT_EQ(below, 13);
  settings_.direction = 1;
  ASSERT_EQ(lay_line_ruby_space_before(f_.ctx(), &doc_, &line, &above), 0);
  EXPECT_EQ(above, 12);
}

TEST_F(LineFinishTest, ATallFloatWidensItsLinesSpacingAfter) {
  ObjectNode f = object(1);
  f.base.cross_extent = 50;
  Array first_runs({&f.base});
  LineRecord first{}, second{};
  set_runs(first.runs, first_runs);
  // Marks a line that begins with a float, matching the placement of its first run.
  first.runs.flags = 0x40;
  first.runs.height = 20;
  first.spacing_after = 4;
  std::vector<void*> slots{&first, &second};
  ZkPtrArray lines{slots.data(), 2, 2, 5};
  // The line passed in is the second one, but it is the line before it that gets widened. That
  // line spans 20 + 4 = 24 and its float 50, so 26 are added to the spacing after, making 30.
  ASSERT_EQ(lay_line_after_object_line(f_.ctx(), nullptr, &lines, &second), 0);
  EXPECT_EQ(first.spacing_after, 4 + 50 - 24);
  // Once the float fits, nothing more is added.
  ASSERT_EQ(lay_line_after_object_line(f_.ctx(), nullptr, &lines, &second), 0);
  EXPECT_EQ(first.spacing_after, 30);
  second.runs.flags = 0x80;  // a float of its own
  // Resetting the spacing leaves the float 30 units short of room again, so the 0 below is due to
  // the flag on the second line.
  first.spacing_after = 0;
  ASSERT_EQ(lay_line_after_object_line(f_.ctx(), nullptr, &lines, &second), 0);
  EXPECT_EQ(first.spacing_after, 0);
}

}  // namespace

namespace {

TEST(LineObjectFlagsTest, BitsFollowTheObjectRuns) {
  struct Case {
    // The remainder after dividing by 100 is the placement, so 100 is an animation with placement
    // 0.
    std::vector<int> runs;  // -1 character, else an object's placement; 100 + p: an animation
    int32_t flags;
    bool inline_page_flag;
  } cases[] = {
      {{}, 0x20, false},
      {{-1}, 0, false},
      {{1, -1}, 0x40, false},
      {{2, -1}, 0x80, false},
      {{-1, 1}, 0, false},  // a float bit only counts on the first run
      {{-1, 0x08}, 0x100 | 0x400, true},
      {{100, 0x04}, 0x08 | 0x20 | 0x100 | 0x200, true},
  };
  for (const Case& c : cases) {
    // Deques, because nodes keeps pointers to the elements: adding at the end of a deque leaves
    // earlier elements where they are, while a growing vector could move them.
    std::deque<ObjectNode> objects;
    std::deque<ContentNode> chars;
    std::vector<ContentNode*> nodes;
    for (int r : c.runs) {
      if (r < 0) {
        chars.push_back(run(2, 0, 10));
        nodes.push_back(&chars.back());
        continue;
      }
      objects.push_back(object(static_cast<uint8_t>(r % 100)));
      if (r >= 100) objects.back().base.kind = 10;
      nodes.push_back(&objects.back().base);
    }
    Array arr(nodes);
    LineRecord line{};
    set_runs(line.runs, arr);
    line.runs.flags = 0x8000 | 0x40 | 0x800;  // stale object bits go, the rest stays
    // The 0x04 bit is worked out afresh and disappears when no run calls for it; the unrelated
    // 0x01 must survive.
    line.page_flags = 0x04 | 0x01;
    ASSERT_EQ(lay_line_update_object_flags(&line), 0);
    EXPECT_EQ(line.runs.flags, 0x8000 | c.flags) << nodes.size();
    EXPECT_EQ(line.page_flags, c.inline_page_flag ? 0x05 : 0x01) << nodes.size();
  }
}

}  // namespace

namespace {

TEST_F(LineFinishTest, InkRangeOverTheGlyphs) {
  settings_.size_code = 20;
  settings_.direction = 0;
  ContentNode a = run(2, 0, 10, 20), b = run(2, 10, 10, 24);
  a.cross_offset = 4;
  ObjectNode o = object(0);
  // Far taller than the text, so the range would show it if objects counted as ink.
  o.base.cross_extent = 200;
  GroupNode tall{};
  // Three times the size of 20 is 60, so 61 is just over the limit that leaves a group out in
  // vertical text.
  tall.base = run(7, 20, 10, 61);  // more than three font sizes
  Array arr({&a, &b, &o.base, &tall.base});
  LineRecord line{};
  set_runs(line.runs, arr);
  line.spacing_before = 3;
  line.offset = 2;
  ASSERT_EQ(lay_line_ink_range(f_.ctx(), nullptr, &line), 0);
  EXPECT_EQ(line.ink_low, 0);
  // Both characters end at 24, the first through its offset of 4. Spacing before and the line's
  // offset push that down by 5, and the inclusive end takes off 1, giving 28.
  EXPECT_EQ(line.ink_high, 24 + 3 + 2 - 1);
  settings_.direction = 1;  // horizontal: the group inks too
  ASSERT_EQ(lay_line_ink_range(f_.ctx(), nullptr, &line), 0);
  EXPECT_EQ(line.ink_high, 61 + 3 + 2 - 1);

  LineRecord empty{};
  empty.runs.height = 30;
  ASSERT_EQ(lay_line_ink_range(f_.ctx(), nullptr, &empty), 0);
  // A low end above the high end means that nothing is inked. With flag 0x8000 the empty line gets
  // the range of its full height instead, 0 to 29.
  EXPECT_EQ(empty.ink_low, 0x7FFF);
  EXPECT_EQ(empty.ink_high, 0);
  empty.runs.flags = 0x8000;
  ASSERT_EQ(lay_line_ink_range(f_.ctx(), nullptr, &empty), 0);
  EXPECT_EQ(empty.ink_low, 0);
  EXPECT_EQ(empty.ink_high, 29);
}

}  // namespace

namespace {

TEST(LineBlockMetricsTest, ObjectsAlignToTheText) {
  // Text of height 20 sitting 16 above and 4 below its baseline.
  ContentNode a = run(2, 0, 10, 20, -4);
  ObjectNode top = object(0x10), bottom = object(0x04);
  top.base.cross_extent = 30;
  top.base.baseline_shift = -30;
  bottom.base.cross_extent = 8;
  bottom.base.baseline_shift = -8;
  ObjectNode f = object(1);
  f.base.cross_offset = 99;
  Array arr({&f.base, &a, &top.base, &bottom.base});
  RunList list{};
  list.items = arr.a;
  list.flags = 0x800 | 0x100;
  ASSERT_EQ(lay_line_block_metrics(nullptr, &list, 0x01), 0);
  // The shift becomes -14, so the object's far edge is at -14 + 30 = 16, the same as the text's at
  // -4 + 20.
  EXPECT_EQ(top.base.baseline_shift, -30 + 16);
  EXPECT_EQ(bottom.base.baseline_shift, -4);  // horizontal: on the text's depth
  // The object has the largest rise, 14, and so sets the depth. Adding the shifts gives the cross
  // offsets, 14 - 4 = 10 for the text and 14 - 14 = 0 for the object; both end at 30, which is the
  // height.
  EXPECT_EQ(list.depth, 14);
  EXPECT_EQ(a.cross_offset, 10);
  EXPECT_EQ(top.base.cross_offset, 0);
  EXPECT_EQ(list.height, 30);
  EXPECT_EQ(f.base.cross_offset, 99);  // floats keep their place
  // Without aligned objects a bottom object sits on the line's depth.
  ContentNode b = run(2, 0, 10, 20, -12);
  bottom.base.baseline_shift = -8;
  Array plain({&b, &bottom.base});
  RunList other{};
  other.items = plain.a;
  ASSERT_EQ(lay_line_block_metrics(nullptr, &other, 0x01), 0);
  // The object moves from -8 to the text's -12, so both start at cross offset 0 and the height
  // stays that of the text, 20.
  EXPECT_EQ(bottom.base.baseline_shift, -12);
  EXPECT_EQ(bottom.base.cross_offset, 0);
  EXPECT_EQ(other.height, 20);
}

}  // namespace
