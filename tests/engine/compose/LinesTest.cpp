// Line records and line arrays: lookups by number, inserts and removals
// with renumbering, shared lines, extents and the offset tests.
#include <gtest/gtest.h>

#include <vector>

#include "engine/bvf/zkbvf.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/zkengine.h"
#include "tests/engine/support/ComposeFakes.h"
#include "tests/engine/support/EngineFixture.h"
#include "tests/engine/support/PoolFill.h"

namespace {

// Runs the line record calls on arrays taken from the fixture's pool. The helper lines() frees the
// array of the previous step and builds a new one by appending, at() and numbers() read it back,
// and TearDown frees the last one and compares the pool's use with the level noted in SetUp, so a
// leaked line fails the test that leaked it. New lines take their values from style_, which also
// carries the line counter and the current line from call to call. A test that frees array_ itself
// must set it to null.
class LinesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The poll counters of the fakes are global, so a limit set by one test would otherwise reach
    // the next.
    zktest::reset_fakes();
    f_.viewer()->document = &doc_;
    doc_.style = &settings_;
    used_ = f_.pool()->used;
  }
  void TearDown() override {
    if (array_) {
      EXPECT_EQ(lay_lines_free(f_.ctx(), array_), 0);
    }
    EXPECT_EQ(f_.pool()->used, used_) << "pool blocks left behind";
  }
  // A new array of lines numbered as given.
  ZkPtrArray* lines(const std::vector<int32_t>& numbers) {
    // Lets one test build several arrays in turn. Arrays and line pointers obtained before this
    // call are dangling afterwards.
    if (array_) lay_lines_free(f_.ctx(), array_);
    array_ = lay_lines_alloc(f_.ctx());
    EXPECT_EQ(lay_lines_init(f_.ctx(), array_), 0);
    for (int32_t n : numbers) {
      LineRecord* l = nullptr;
      EXPECT_EQ(lay_line_new_append(f_.ctx(), &l, array_, n, &style_), 0);
    }
    return array_;
  }
  // Line n sits at index n - 1, which the lookup tests rely on.
  ZkPtrArray* numbered(int32_t count) {
    std::vector<int32_t> n;
    for (int32_t i = 1; i <= count; ++i) n.push_back(i);
    return lines(n);
  }
  LineRecord* at(uint32_t i) { return static_cast<LineRecord*>(lay_array_at_or_null(array_, int32_t(i))); }
  std::vector<int32_t> numbers() {
    std::vector<int32_t> n;
    for (uint32_t i = 0; i < array_->count; ++i) n.push_back(at(i)->number);
    return n;
  }

  zktest::EngineFixture f_{1024 * 1024};
  DocumentRecord doc_{};
  DocumentStyle settings_{};
  StyleState style_{};
  ZkPtrArray* array_ = nullptr;
  uint32_t used_ = 0;
};

TEST_F(LinesTest, AFreshLineHasItsInitialValues) {
  // This line is in no array, so TearDown would not free it and the test has to.
  LineRecord* l = lay_line_alloc(f_.ctx());
  ASSERT_NE(l, nullptr);
  ASSERT_EQ(lay_line_init(f_.ctx(), l), 0);
  EXPECT_EQ(l->number, INT32_MIN);
  EXPECT_EQ(l->spare_number, INT32_MIN);
  EXPECT_EQ(l->text_first, -1);
  EXPECT_EQ(l->text_last, 0);
  // The low end starts at the largest 16-bit value, so the first real position found is sure to be
  // lower.
  EXPECT_EQ(l->ink_low, 0x7FFF);
  // The run list points back at its line, so a plain copy of the record would still name the old
  // one.
  EXPECT_EQ(l->runs.owner, l);
  EXPECT_EQ(l->runs.items.capacity, 15u);
  EXPECT_EQ(l->element, nullptr);
  EXPECT_EQ(lay_line_free(f_.ctx(), l), 0);
  EXPECT_EQ(lay_line_free(f_.ctx(), nullptr), 0);
  EXPECT_EQ(lay_line_init(f_.ctx(), nullptr), -255);
}

TEST_F(LinesTest, LookupsBisectDownToFiftyLinesAndFindEveryNumber) {
  // The counts lie on both sides of the fifty-line limit, and 300 needs several halvings before
  // the scan takes over.
  for (int32_t count : {1, 49, 50, 51, 300}) {
    SCOPED_TRACE(count);
    ZkPtrArray* a = numbered(count);
    for (int32_t n : {1, count / 2 + 1, count}) {
      uint32_t index = 99;
      ASSERT_EQ(lay_lines_find_number(a, n, &index), 0) << n;
      EXPECT_EQ(index, uint32_t(n - 1));
      EXPECT_EQ(lay_lines_index_of_number(a, n, &index), 0);
    }
    uint32_t index = 99;
    // One below and one above the numbers present: a number that is not there gives -2, while bad
    // arguments give -255.
    EXPECT_EQ(lay_lines_find_number(a, 0, &index), -2);
    EXPECT_EQ(lay_lines_find_number(a, count + 1, &index), -2);
    int32_t first = 0, last = 0;
    EXPECT_EQ(lay_lines_first_number(a, &first), 0);
    EXPECT_EQ(lay_lines_last_number(a, &last), 0);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(last, count);
  }
}

TEST_F(LinesTest, EmptyAndUnorderedArrays) {
  ZkPtrArray* a = lines({});
  uint32_t index = 0;
  int32_t n = 0;
  // Searching an empty array is an ordinary miss, but asking it for its first or last number is an
  // error, as there is no line to read.
  EXPECT_EQ(lay_lines_find_number(a, 1, &index), -2);
  EXPECT_EQ(lay_lines_first_number(a, &n), -255);
  EXPECT_EQ(lay_lines_last_number(a, &n), -255);
  EXPECT_EQ(lay_lines_find_number(nullptr, 1, &index), -255);
  EXPECT_EQ(lay_lines_find_number(a, 1, nullptr), -255);

  // Out of order: the second scan finds what the bisection misses.
  std::vector<int32_t> shuffled;
  // Strictly falling and longer than fifty lines, so bisection is tried and goes the wrong way.
  for (int32_t i = 120; i >= 1; --i) shuffled.push_back(i);
  a = lines(shuffled);
  for (int32_t key : {1, 60, 120}) {
    ASSERT_EQ(lay_lines_find_number(a, key, &index), 0) << key;
    EXPECT_EQ(at(index)->number, key);
  }
  EXPECT_EQ(lay_lines_find_number(a, 121, &index), -2);
  a = lines({5, 3, 9, 1});
  ASSERT_EQ(lay_lines_find_number(a, 9, &index), 0);
  EXPECT_EQ(index, 2u);
  // Ends that look ordered say nothing about the middle: a key beyond
  // both ends is still searched for.
  struct Case {
    std::vector<int32_t> numbers;
    int32_t key;
    uint32_t index;
  };
  // In {1, 20, 5} the key 20 is above both ends, and in {10, -4, 12} and {3, 1, 2} the key is
  // below both. Rejecting a key by comparing it with the first and last number would miss these.
  for (const Case& c : {Case{{1, 20, 5}, 20, 1}, Case{{10, -4, 12}, -4, 1}, Case{{3, 1, 2}, 1, 1}}) {
    a = lines(c.numbers);
    index = 99;
    ASSERT_EQ(lay_lines_find_number(a, c.key, &index), 0) << c.key;
    EXPECT_EQ(index, c.index);
  }
  a = lines({1, 20, 5});
  EXPECT_EQ(lay_lines_find_number(a, 21, &index), -2);
}

TEST_F(LinesTest, InsertsAndRemovalsRenumberTheLinesBehind) {
  ZkPtrArray* a = numbered(10);
  // Brings the counter in line with the ten lines, so that the steps to 11 and back to 10 can be
  // checked.
  style_.line_counter = 10;
  LineRecord* l = nullptr;
  ASSERT_EQ(lay_line_new_insert(f_.ctx(), &l, a, 3, 4, &style_), 0);
  EXPECT_EQ(at(3), l);
  EXPECT_EQ(style_.line, l);
  EXPECT_EQ(style_.line_counter, 11);
  EXPECT_EQ(numbers(), (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
  ASSERT_EQ(lay_line_remove_at(f_.ctx(), a, 0, &style_), 0);
  EXPECT_EQ(numbers(), (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  EXPECT_EQ(style_.line_counter, 10);
  // Index 10 equals the count, one past the last line.
  EXPECT_EQ(lay_line_remove_at(f_.ctx(), a, 10, &style_), -255);
  EXPECT_EQ(lay_line_remove_at(f_.ctx(), a, -1, &style_), -255);
  EXPECT_EQ(lay_line_new_insert(f_.ctx(), &l, a, 11, 1, &style_), -255);
  // The failed insert clears the pointer, which still held the line from the first insert.
  EXPECT_EQ(l, nullptr);
}

TEST_F(LinesTest, NewLinesTakeTheStylesMeasureGroupAndElement) {
  RefNode200 outer{};
  outer.count = 1;
  RefNode200 inner{};
  inner.count = 1;
  inner.next = &outer;
  // The style has to be filled in before lines() runs, because the line copies these values when
  // it is created.
  style_.attributes = &inner;
  style_.group = 7;
  style_.measure = 400;
  style_.start_margin = 20;
  style_.end_margin = 30;
  ZkPtrArray* a = lines({1});
  LineRecord* l = at(0);
  EXPECT_EQ(l->element, &inner);
  // The line holds a reference of its own to the innermost box. The outer one is reached through
  // next, and its count stays at 1.
  EXPECT_EQ(inner.count, 2);
  EXPECT_EQ(l->group, 7);
  EXPECT_EQ(l->runs.measure_start, 20);
  // The end is inclusive: 400 - 30 - 1 = 369. The pen begins at the start margin.
  EXPECT_EQ(l->runs.measure_end, 369);
  EXPECT_EQ(l->runs.pen, 20);
  // The boxes point back at the line they start and end on; freeing the
  // line clears that and drops its reference.
  inner.start_line = l;
  outer.end_line = l;
  ASSERT_EQ(lay_line_remove_at(f_.ctx(), a, 0, &style_), 0);
  EXPECT_EQ(inner.start_line, nullptr);
  EXPECT_EQ(outer.end_line, nullptr);
  EXPECT_EQ(inner.count, 1);
  EXPECT_EQ(outer.count, 1);
  // The removed line was the style's current one, so the style must not go on pointing at it.
  EXPECT_EQ(style_.line, nullptr);
}

TEST_F(LinesTest, AFailedCreationLeavesNoLineBehind) {
  ZkPtrArray* a = numbered(2);
  style_.line_counter = 2;
  LineRecord* l = reinterpret_cast<LineRecord*>(1);  // must be cleared
  {
    // Leaves no room in the pool until the end of this block, so the allocation inside must fail
    // while later calls have memory again.
    zktest::PoolFill full(f_.pool());
    EXPECT_EQ(lay_line_new(f_.ctx(), &l, 3, &style_), -255);
    // The caller gets the general failure code; the cause is kept in the globals.
    EXPECT_EQ(f_.globals()->last_error, -17);
  }
  EXPECT_EQ(l, nullptr);
  EXPECT_EQ(style_.line_counter, 2);
  EXPECT_EQ(style_.line, at(1));  // still the line it had
  EXPECT_EQ(a->count, 2u);
  EXPECT_EQ(lay_line_new(f_.ctx(), nullptr, 3, &style_), -255);
}

TEST_F(LinesTest, ASharedLineGoesOnlyWithItsLastHolder) {
  ZkPtrArray* a = numbered(3);
  LineRecord* holder = at(1);
  // The count decides what a release does: 2 drops to 1 and the line stays, at 1 the line is
  // removed and the holder's pointer cleared, and 0 is refused because no share was taken.
  holder->share_count = 2;
  EXPECT_EQ(lay_line_release(f_.ctx(), a, &holder, 1), 0);
  EXPECT_EQ(holder, at(1));
  EXPECT_EQ(a->count, 3u);
  EXPECT_EQ(holder->share_count, 1);
  // The pointer and the index must name the same line, which guards against removing another one
  // after indexes have moved.
  EXPECT_EQ(lay_line_release(f_.ctx(), a, &holder, 0), -255);  // not the line at that index
  holder->share_count = 1;
  EXPECT_EQ(lay_line_release(f_.ctx(), a, &holder, 1), 0);
  EXPECT_EQ(holder, nullptr);
  EXPECT_EQ(a->count, 2u);
  LineRecord* unshared = at(0);
  EXPECT_EQ(lay_line_release(f_.ctx(), a, &unshared, 0), -255);  // no extra holder to drop
  EXPECT_EQ(a->count, 2u);
}

TEST_F(LinesTest, ExtentsAddInThirtyTwoBitsAndSaturate) {
  LineRecord l{};
  EXPECT_EQ(lay_line_extent(f_.ctx(), &l), 0);
  l.offset = 5;
  l.runs.height = 20;
  l.spacing_before = 3;
  l.extra_before = 2;
  l.spacing_after = 4;
  l.extra_after = 1;
  // 20 + 3 + 2 + 4 + 1 = 30; with the flag, the offset of 5 makes it 35.
  EXPECT_EQ(lay_line_extent(f_.ctx(), &l), 30);  // the offset counts only under layout flag 0x10
  settings_.layout_byte = 0x10;
  EXPECT_EQ(lay_line_extent(f_.ctx(), &l), 35);
  doc_.doc_mode = 1;  // a profile mode word makes the flags 16
  settings_.layout_byte = 0;
  EXPECT_EQ(lay_line_extent(f_.ctx(), &l), 35);
  l.runs.height = 30000;
  l.spacing_after = 30000;
  EXPECT_EQ(lay_line_extent(f_.ctx(), &l), 32767);  // no wrap into negatives
  // Two failures, two codes: -1 for no line and -255 for no document.
  EXPECT_EQ(lay_line_extent(f_.ctx(), nullptr), -1);
  f_.viewer()->document = nullptr;
  EXPECT_EQ(lay_line_extent(f_.ctx(), &l), -255);
  f_.viewer()->document = &doc_;

  ZkPtrArray* a = numbered(3);
  for (uint32_t i = 0; i < 3; ++i) at(i)->runs.height = static_cast<int16_t>(10 * (i + 1));
  int32_t sum = 0;
  EXPECT_EQ(lay_lines_sum_extent(f_.ctx(), a, 1, 3, &sum), 0);
  EXPECT_EQ(sum, 50);
  EXPECT_EQ(lay_lines_sum_extent(f_.ctx(), a, -1, 3, &sum), -255);
  // A range that runs past the array fails as a whole; no partial sum is reported as success.
  EXPECT_EQ(lay_lines_sum_extent(f_.ctx(), a, 0, 4, &sum), -255);  // a missing line
}

TEST_F(LinesTest, OffsetsAtTheStartAndEndOfALinesContent) {
  ZkPtrArray* a = numbered(2);
  CompositionState state{};
  state.lines = a;
  ZkFlowRecord flow{};
  flow.header.kind_flags = 1;
  flow.comp_state = &state;
  LineRecord* text = at(0);
  text->runs.height = 20;
  text->spacing_before = 2;
  text->spacing_after = 3;
  LineRecord* objects = at(1);
  // A line of objects alone starts below its leading space, so its start is at 4 + 1 = 5 and not
  // at 0. Its last unit is at 4 + 1 + 10 - 1 = 14.
  objects->runs.flags = 0x20;
  objects->spacing_before = 4;
  objects->extra_before = 1;
  objects->runs.height = 10;
  struct {
    int32_t number, offset;
    uint32_t start, end;
  } cases[] = {
      {1, 0, 1, 0}, {1, 1, 0, 0}, {1, 20, 0, 0}, {1, 21, 0, 1},  // 22 less the 3 after: the end at 21
      {1, -1, 0, 1}, {2, 5, 1, 0}, {2, 0, 0, 0}, {2, 14, 0, 1},
  };
  for (const auto& c : cases) {
    // Set to 9 so that both a 0 and a 1 are seen to be written.
    uint32_t start = 9, end = 9;
    ASSERT_EQ(lay_line_offset_at_start(&flow, c.number, c.offset, &start), 0);
    ASSERT_EQ(lay_line_offset_at_end(f_.ctx(), &flow, c.number, c.offset, &end), 0);
    EXPECT_EQ(start, c.start) << c.number << "@" << c.offset;
    EXPECT_EQ(end, c.end) << c.number << "@" << c.offset;
  }
  // A floated object keeps the space after in the extent.
  text->runs.flags = 0x40;
  uint32_t end = 9;
  ASSERT_EQ(lay_line_offset_at_end(f_.ctx(), &flow, 1, 21, &end), 0);
  // The extent is now the full 2 + 20 + 3 = 25, so 21 is no longer its end.
  EXPECT_EQ(end, 0u);
  // A placement record: offset 0 is the start even of an objects-only line.
  int placement = 0;
  flow.object_place = &placement;
  uint32_t start = 9;
  ASSERT_EQ(lay_line_offset_at_start(&flow, 2, 0, &start), 0);
  EXPECT_EQ(start, 1u);
  // Fixed layout: always.
  flow.header.kind_flags = 2;
  ASSERT_EQ(lay_line_offset_at_start(&flow, 1, 7, &start), 0);
  ASSERT_EQ(lay_line_offset_at_end(f_.ctx(), &flow, 1, 7, &end), 0);
  EXPECT_EQ(start, 1u);
  EXPECT_EQ(end, 1u);
  // The line is looked up even in fixed layout, so a number that does not exist still fails.
  EXPECT_EQ(lay_line_offset_at_start(&flow, 3, 0, &start), -255);
  EXPECT_EQ(lay_line_offset_at_end(f_.ctx(), &flow, 3, 0, &end), -255);
}

TEST_F(LinesTest, FreeingArraysStopsAtAnEmptySlotOrAnAbort) {
  ZkPtrArray* a = numbered(4);
  // Kept so that the line can be put back; otherwise it would be lost to the array and leak.
  LineRecord* hidden = at(1);
  a->items[1] = nullptr;
  EXPECT_EQ(lay_lines_free(f_.ctx(), a), -255);
  // Freeing runs from the back: the lines at indexes 3 and 2 go, then the hole at 1 stops it. The
  // count is kept in step, so the call can be repeated once the slot is filled.
  EXPECT_EQ(a->count, 2u);  // the lines behind the hole went, the rest stay held
  a->items[1] = hidden;
  EXPECT_EQ(lay_lines_free(f_.ctx(), a), 0);
  // The array is gone, and TearDown must not free it a second time.
  array_ = nullptr;
  EXPECT_EQ(lay_lines_free(f_.ctx(), nullptr), 0);
  EXPECT_EQ(f_.pool()->used, used_);

  // The walk without element bookkeeping polls the abort check per line.
  ZkPtrArray own{};
  ASSERT_EQ(lay_lines_init(f_.ctx(), &own), 0);
  for (int32_t n = 1; n <= 3; ++n) {
    LineRecord* l = nullptr;
    ASSERT_EQ(lay_line_new_append(f_.ctx(), &l, &own, n, &style_), 0);
  }
  // The walk and each line's run-list clear poll: the second line's walk poll stops.
  zktest::busy_after = zktest::busy_polls + 2;
  EXPECT_EQ(lay_lines_free_all(f_.ctx(), &own), -253);
  EXPECT_EQ(f_.viewer()->abort_status, -253);
  // The line at the end was finished before the stop. The count covers just the lines still held,
  // so a second call can carry on from there.
  EXPECT_EQ(own.count, 2u);  // kept, with their slots
  // Switches the limit off; otherwise the next poll would stop the second attempt too.
  zktest::busy_after = -1;
  EXPECT_EQ(lay_lines_free_all(f_.ctx(), &own), 0);
  EXPECT_EQ(own.items, nullptr);
}

}  // namespace
