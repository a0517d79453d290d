// Text positions and the lookups over composed lines that resolve them:
// the line of a position (gaps go to the later line), the run at a
// position with the slice of a floated object, group runs and remaining
// extents.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/zkengine.h"
#include "tests/engine/support/ComposeFakes.h"
#include "tests/engine/support/EngineFixture.h"

namespace {

// Resolves text positions against lines that the tests put together by hand instead of composing
// them. SetUp links the records that the lookups go through, from viewer to document and from flow
// to composition state to line array, and line() and run() then fill that array. A position is
// saved from a page view and later resolved into another view, which works only while the same
// lines are in place. Line and node records live in vectors of the fixture, while the arrays
// inside the lines come from the engine pool and are given back in TearDown.
class TextPositionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zktest::reset_fakes();
    f_.viewer()->document = &doc_;
    // Kind 1 resolves lines through the paragraph blocks. One test switches to 2, where the
    // composed end counts instead, and to 3, which is refused.
    doc_.content_kind = 1;
    ASSERT_EQ(lay_lines_init(f_.ctx(), &lines_), 0);
    state_.lines = &lines_;
    state_.flow = &flow_;
    flow_.header.kind_flags = 1;
    flow_.comp_state = &state_;
    // The block starts at 0, so positions ahead of the first line still fall inside a paragraph.
    block_.start = 0;
    blocks_[0] = &block_;
    flow_.blocks = blocks_;
    flow_.block_count = 1;
  }
  void TearDown() override {
    // Only the pool arrays are freed here. The runs they point to belong to nodes_ or to the test
    // itself.
    for (auto& l : owned_) eng_ptrarray_free(f_.ctx(), &l->runs.items);
    eng_ptrarray_free(f_.ctx(), &lines_);
  }
  // A line of text positions [first, last] holding the given runs.
  LineRecord* line(int32_t first, int32_t last, const std::vector<ContentNode*>& runs, int16_t height = 10) {
    // Each record is allocated on its own, so the raw pointers kept in lines_ and in the tests
    // stay valid when the vector grows.
    owned_.push_back(std::make_unique<LineRecord>());
    LineRecord* l = owned_.back().get();
    // Line numbers start at 1: the count is read before the append, so the first line gets 0 + 1.
    l->number = static_cast<int32_t>(lines_.count) + 1;
    l->text_first = first;
    l->text_last = last;
    l->runs.height = height;
    eng_ptrarray_init(f_.ctx(), &l->runs.items, 4, 4);
    for (ContentNode* r : runs) eng_array_append(f_.ctx(), &l->runs.items, r);
    eng_array_append(f_.ctx(), &lines_, l);
    return l;
  }
  ContentNode* run(int32_t kind, int32_t start, int32_t length) {
    nodes_.push_back(std::make_unique<ContentNode>());
    ContentNode* r = nodes_.back().get();
    r->kind = kind;
    r->start = start;
    r->length = length;
    return r;
  }

  zktest::EngineFixture f_{256 * 1024};
  DocumentRecord doc_{};
  ZkFlowRecord flow_{};
  CompositionState state_{};
  ZkPtrArray lines_{};
  BlockRecord block_{};
  BlockRecord* blocks_[1]{};
  std::vector<std::unique_ptr<LineRecord>> owned_;
  std::vector<std::unique_ptr<ContentNode>> nodes_;
};

TEST_F(TextPositionTest, AFreshRecordHoldsNoPosition) {
  // TearDown does not check the pool in this fixture, so the test compares the usage itself.
  uint32_t used = f_.pool()->used;
  TextPosition* p = lay_textpos_alloc(f_.ctx());
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(lay_textpos_init(f_.ctx(), p), 0);
  // -1 marks a record without a position, since 0 is a real text position.
  EXPECT_EQ(p->position, -1);
  EXPECT_EQ(p->object_offset, 0);
  EXPECT_EQ(p->region_index, 0);
  EXPECT_EQ(p->fixed_page, -1);
  EXPECT_EQ(lay_textpos_init(f_.ctx(), nullptr), -255);
  EXPECT_EQ(lay_textpos_free(f_.ctx(), p), 0);
  EXPECT_EQ(lay_textpos_free(f_.ctx(), nullptr), 0);
  EXPECT_EQ(f_.pool()->used, used);
}

TEST_F(TextPositionTest, APositionFindsItsLineAndAGapTheLaterLine) {
  ContentNode* a = run(3, 10, 10);
  ContentNode* b = run(3, 25, 6);
  // The first line ends at 19 and this one starts at 25, so 20 to 24 belong to neither. Position
  // 22 goes to this line, and 31 lies behind the last line and finds none.
  LineRecord* first = line(10, 19, {a});
  LineRecord* second = line(25, 30, {b});
  struct {
    int32_t position;
    LineRecord* line;
  } cases[] = {{10, first}, {15, first}, {19, first}, {22, second}, {25, second}, {30, second},
               {5, first},  // before the first line, inside its paragraph
               {31, nullptr}};
  for (const auto& c : cases) {
    // The address 1 is neither null nor a line and is not dereferenced, so a null result must have
    // been written by the call.
    LineRecord* out = reinterpret_cast<LineRecord*>(1);
    EXPECT_EQ(lay_flow_line_of_position(f_.ctx(), &flow_, c.position, &out), 0) << c.position;
    EXPECT_EQ(out, c.line) << c.position;
  }
  // The run of a position; a gap holds none.
  ContentNode* out = nullptr;
  EXPECT_EQ(lay_flow_run_at_position(f_.ctx(), &flow_, 27, 0, &out), 0);
  EXPECT_EQ(out, b);
  // The line found for 22 is the second, but its run starts at 25, so success comes with a null
  // run.
  EXPECT_EQ(lay_flow_run_at_position(f_.ctx(), &flow_, 22, 0, &out), 0);
  EXPECT_EQ(out, nullptr);

  // Plain text: the last line holds what lies up to the composed end.
  doc_.content_kind = 2;
  // The composed end is 40, so 35 still belongs to the last line although that line ends at 30,
  // and 41 belongs to none.
  state_.text_high = 40;
  LineRecord* found = nullptr;
  EXPECT_EQ(lay_flow_line_of_position(f_.ctx(), &flow_, 35, &found), 0);
  EXPECT_EQ(found, second);
  EXPECT_EQ(lay_flow_line_of_position(f_.ctx(), &flow_, 41, &found), 0);
  EXPECT_EQ(found, nullptr);
  doc_.content_kind = 3;
  EXPECT_EQ(lay_flow_line_of_position(f_.ctx(), &flow_, 15, &found), -255);
  // Without composition state there are no lines to search, and both lookups report an error
  // instead of an empty result.
  flow_.comp_state = nullptr;
  EXPECT_EQ(lay_flow_line_of_position(f_.ctx(), &flow_, 15, &found), -255);
  EXPECT_EQ(lay_flow_run_at_position(f_.ctx(), &flow_, 15, 0, &out), -255);
}

TEST_F(TextPositionTest, AFloatOfThreeLinesResolvesToTheSliceThatStartedThePage) {
  // One floated object at position 40 stands in three lines of extent 10,
  // each run showing the slice from its own block offset.
  ContentNode* slices[3];
  for (int i = 0; i < 3; ++i) {
    // All three slices share position 40, so only the object offset can tell them apart.
    slices[i] = run(4, 40, 1);
    slices[i]->placement_mode = 0x01;
    slices[i]->object_offset = static_cast<int16_t>(10 * i);
  }
  ContentNode* text = run(3, 41, 20);
  line(40, 45, {slices[0], text});
  line(40, 50, {slices[1]});
  line(40, 60, {slices[2]});
  // A slice covers the offsets from its own up to its line's height of 10 further on. Offset 15
  // falls into 10 to 19, the second slice, 29 is the last of the third, and 30 lies past the
  // object and finds no run.
  struct {
    int32_t offset;
    ContentNode* slice;
  } cases[] = {{0, slices[0]}, {9, slices[0]}, {10, slices[1]}, {15, slices[1]}, {29, slices[2]},
               {30, nullptr}};
  for (const auto& c : cases) {
    ContentNode* out = nullptr;
    EXPECT_EQ(lay_flow_run_at_position(f_.ctx(), &flow_, 40, c.offset, &out), 0) << c.offset;
    EXPECT_EQ(out, c.slice) << c.offset;
  }
  // A text run matches only without an object offset.
  ContentNode* out = nullptr;
  EXPECT_EQ(lay_flow_run_at_position(f_.ctx(), &flow_, 41, 0, &out), 0);
  EXPECT_EQ(out, text);
  EXPECT_EQ(lay_flow_run_at_position(f_.ctx(), &flow_, 41, 5, &out), 0);
  EXPECT_EQ(out, nullptr);
}

TEST_F(TextPositionTest, APageViewFilledAndRestoredComesBackToTheSameSliceAndArea) {
  // A framed float over three lines; the page starts in its second slice
  // and shows the frame's third area.
  FrameArea areas[3]{};
  RunFrame frame{};
  eng_ptrarray_init(f_.ctx(), &frame.areas, 3, 1);
  // The array holds the addresses of local areas, so freeing it at the end releases the array but
  // not the areas.
  for (FrameArea& a : areas) eng_array_append(f_.ctx(), &frame.areas, &a);
  ContentNode* slices[3];
  for (int i = 0; i < 3; ++i) {
    slices[i] = run(10, 40, 1);
    slices[i]->placement_mode = 0x02;
    slices[i]->object_offset = static_cast<int16_t>(10 * i);
    slices[i]->frame = &frame;
  }
  for (ContentNode* slice : slices) line(40, 50, {slice});
  flow_.flag_word = 1;
  PageView shown{};
  shown.start = slices[1];
  shown.frame = &frame;
  // The view points at the shape inside the third area. Saving turns that pointer into index 2,
  // and restoring turns the index back into a pointer.
  shown.area = &areas[2].shape;
  TextPosition saved{};
  ASSERT_EQ(lay_textpos_init(f_.ctx(), &saved), 0);
  ASSERT_EQ(lay_textpos_from_flow(f_.ctx(), &shown, &flow_, &saved), 0);
  EXPECT_EQ(saved.position, 40);
  EXPECT_EQ(saved.object_offset, 10);
  EXPECT_EQ(saved.region_index, 2);
  EXPECT_EQ(saved.flow_flags, 1);

  for (uint8_t display : {uint8_t(1), uint8_t(0)}) {
    SCOPED_TRACE(int(display));
    doc_.display_flags = display;
    // Set again in each round to the reverse of what a displayed restore leaves, because the first
    // round changes the marks.
    areas[0].shape.selected = 1;
    areas[2].shape.selected = 0;
    PageView view{};
    eng_ptrarray_init(f_.ctx(), &view.runs, 2, 2);
    // The view starts on the first area, so ending on the third shows that the saved index was
    // applied.
    view.area = &areas[0].shape;
    ASSERT_EQ(lay_textpos_resolve(f_.ctx(), &view, &flow_, &saved), 0);
    EXPECT_EQ(view.pending, 7u);
    ASSERT_EQ(view.runs.count, 1u);
    // The saved offset 10 picks the second slice. Position 40 alone would fit all three.
    EXPECT_EQ(view.runs.items[0], slices[1]);
    EXPECT_EQ(view.area, &areas[2].shape);
    // Only displayed pages move the in-use marks.
    EXPECT_EQ(areas[0].shape.selected, display ? 0 : 1);
    EXPECT_EQ(areas[2].shape.selected, display ? 1 : 0);
    eng_ptrarray_free(f_.ctx(), &view.runs);
  }

  // An area its frame does not hold cannot be saved.
  AreaShape stray{};
  // The saved form is an index into the frame's areas, so a shape outside that list cannot be
  // expressed and the save fails.
  shown.area = &stray;
  EXPECT_EQ(lay_textpos_from_flow(f_.ctx(), &shown, &flow_, &saved), -255);
  EXPECT_EQ(lay_textpos_from_flow(f_.ctx(), nullptr, &flow_, &saved), -255);
  EXPECT_EQ(lay_textpos_resolve(f_.ctx(), nullptr, &flow_, &saved), -255);
  eng_ptrarray_free(f_.ctx(), &frame.areas);
}

TEST_F(TextPositionTest, ARecordWithoutAPositionRestoresNoRunButStillPendsTheRestore) {
  // A line that holds position 0 is in place, so an empty result comes from the missing position
  // and not from missing lines.
  line(0, 9, {run(3, 0, 10)});
  TextPosition fresh{};
  ASSERT_EQ(lay_textpos_init(f_.ctx(), &fresh), 0);
  // Composed with no start run, and a fixed-layout flow that is not composed.
  for (uint8_t flags : {uint8_t(1), uint8_t(2)}) {
    SCOPED_TRACE(int(flags));
    flow_.flag_word = flags;
    PageView empty{};
    // Each round works on a copy, so that flags saved in the first do not reach the second.
    TextPosition p = fresh;
    ASSERT_EQ(lay_textpos_from_flow(f_.ctx(), &empty, &flow_, &p), 0);
    EXPECT_EQ(p.position, -1);
    EXPECT_EQ(p.flow_flags, flags);
    PageView view{};
    eng_ptrarray_init(f_.ctx(), &view.runs, 2, 2);
    ASSERT_EQ(lay_textpos_resolve(f_.ctx(), &view, &flow_, &p), 0);
    // The pending value matches that of a successful restore, so it does not tell whether a run
    // was found.
    EXPECT_EQ(view.pending, 7u);
    EXPECT_EQ(view.runs.count, 0u);
    eng_ptrarray_free(f_.ctx(), &view.runs);
  }
}

TEST_F(TextPositionTest, TheTopLevelRunOfAGroupMember) {
  ContentNode* member = run(2, 3, 1);
  GroupNode held{};
  held.base.kind = NODE_GROUP;
  held.base.start = 3;
  held.base.length = 2;
  // A group stands in a line through the node embedded in it, and its members hang only in its
  // children array.
  ContentNode* group = &held.base;
  ZkPtrArray& children = held.children;
  eng_ptrarray_init(f_.ctx(), &children, 2, 2);
  eng_array_append(f_.ctx(), &children, member);
  ContentNode* alone = run(2, 5, 1);
  line(3, 5, {group, alone});
  ContentNode* out = nullptr;
  // The search goes by node address within the given line. The member is not in the line's own
  // list, so the group that holds it is the answer.
  EXPECT_EQ(lay_run_at_position(f_.ctx(), &flow_, member, 1, &out), 0);
  EXPECT_EQ(out, group);
  EXPECT_EQ(lay_run_at_position(f_.ctx(), &flow_, alone, 1, &out), 0);
  EXPECT_EQ(out, alone);
  ContentNode stranger{};
  // A node that the line does not hold is no error: the call succeeds with null. A line number
  // past the last one gives -2.
  EXPECT_EQ(lay_run_at_position(f_.ctx(), &flow_, &stranger, 1, &out), 0);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(lay_run_at_position(f_.ctx(), &flow_, member, 2, &out), -2);
  // TearDown frees only the arrays of lines, so the group's children array is freed here.
  eng_ptrarray_free(f_.ctx(), &children);
}

TEST_F(TextPositionTest, RemainingExtentOverARangeOfLines) {
  for (int i = 0; i < 4; ++i) line(10 * i, 10 * i + 9, {}, 20);
  int32_t out = 0;
  // From offset 5 of line 1 to offset 9 of line 3: 15 + 20 + 10.
  EXPECT_EQ(lay_lines_extent_remaining(f_.ctx(), &flow_, 1, 5, 3, 9, 100, &out), 0);
  // The 45 units used are taken from the 100 passed in.
  EXPECT_EQ(out, 55);
  EXPECT_EQ(lay_lines_extent_remaining(f_.ctx(), &flow_, 2, 4, 2, 8, 100, &out), 0);
  // Both offsets count as used: 4 to 8 within one line is 5 units, and 100 - 5 = 95.
  EXPECT_EQ(out, 95);
  EXPECT_EQ(lay_lines_extent_remaining(f_.ctx(), &flow_, 1, 0, 9, 0, 100, &out), -2);
  // Sums of tall lines saturate instead of wrapping.
  for (auto& l : owned_) l->runs.height = 30000;
  // Four full lines come to 4 x 30,000 = 120,000, far past 16 bits. Starting from 0, the result
  // stops at -32767.
  EXPECT_EQ(lay_lines_extent_remaining(f_.ctx(), &flow_, 1, 0, 4, 29999, 0, &out), 0);
  EXPECT_EQ(out, -32767);
  EXPECT_EQ(lay_lines_extent_remaining(f_.ctx(), nullptr, 1, 0, 1, 0, 0, &out), -255);
}

TEST_F(TextPositionTest, SpacingOfADisplayedLineFoundByItsRunList) {
  auto item = std::make_unique<SectionItem>();
  SectionItem* items[1] = {item.get()};
  doc_.items = items;
  doc_.item_count = 1;
  doc_.current_index = 0;
  flow_.header.op_kind = 1;
  flow_.flag_word = 1;
  item->flow = &flow_;
  LineRecord* above = line(0, 9, {});
  LineRecord* shown = line(10, 19, {});
  LineRecord* below = line(20, 29, {});
  shown->spacing_before = 4;
  shown->extra_before = -1;
  shown->spacing_after = 30000;
  shown->extra_after = 30000;  // the sum leaves 16 bits
  // A spacing of its own would show up if the line above were matched by mistake.
  above->spacing_before = 7;
  item->first_line = 2;
  item->last_line = 3;
  int32_t before = -9, after = -9;
  // The line is identified by the address of the run list embedded in it, so an equal but separate
  // list would not match.
  ASSERT_EQ(lay_line_spacing_of_runs(f_.ctx(), &shown->runs, &before, &after), 0);
  // Spacing and extra are added, here 4 + (-1) = 3, and the sum after the line, 60,000, must
  // survive in 32 bits.
  EXPECT_EQ(before, 3);
  EXPECT_EQ(after, 60000);
  // A line off the displayed range, or a list no line embeds, is not found.
  EXPECT_EQ(lay_line_spacing_of_runs(f_.ctx(), &above->runs, &before, &after), -255);
  RunList stray{};
  EXPECT_EQ(lay_line_spacing_of_runs(f_.ctx(), &stray, &before, &after), -255);
  EXPECT_EQ(lay_line_spacing_of_runs(f_.ctx(), &below->runs, &before, &after), 0);
  // A fixed-layout flow has no lines to look at.
  flow_.flag_word = 2;
  // Even a list that no line embeds succeeds here, with the fixed values 0 and 2. With both flag
  // bits set, as below, the lines are searched again and it is not found.
  ASSERT_EQ(lay_line_spacing_of_runs(f_.ctx(), &stray, &before, &after), 0);
  EXPECT_EQ(before, 0);
  EXPECT_EQ(after, 2);
  flow_.flag_word = 3;
  EXPECT_EQ(lay_line_spacing_of_runs(f_.ctx(), &stray, &before, &after), -255);
  doc_.current_index = -1;
  EXPECT_EQ(lay_line_spacing_of_runs(f_.ctx(), &shown->runs, &before, &after), -255);
  EXPECT_EQ(lay_line_spacing_of_runs(f_.ctx(), nullptr, &before, &after), -255);
  // The item array is local to this test, so the document must let go of it before it goes out of
  // scope.
  doc_.items = nullptr;
}

}  // namespace
