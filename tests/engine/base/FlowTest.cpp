/*
 * Tests the work on a text flow's blocks and composed lines: finding and loading blocks, marking
 * them for change, querying lines, dropping an empty last line, aligning a page and locating a
 * cursor. Flow supplies a record over adjoining blocks and Lines an array of pool-allocated lines.
 * A composition state joins the two, and the line queries reach it through the flow's comp_state,
 * which each test sets itself. Block numbers start at 1, while positions start at 0 and a block's
 * end is exclusive. Loading goes through replaceable hooks in zktest, so tests that use them reset
 * the fakes first.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/zkengine.h"
#include "tests/engine/support/ComposeFakes.h"
#include "tests/engine/support/EngineFixture.h"

namespace {

// A text flow whose blocks cover the given lengths one after another from
// position 0; block entries are all present.
struct Flow {
  // Lengths {10, 5} make block 1 cover [0, 10) and block 2 cover [10, 15).
  explicit Flow(const std::vector<int32_t>& lengths) {
    record->header.kind_flags = 1;
    int32_t start = 0;
    for (int32_t n : lengths) {
      auto b = std::make_unique<BlockRecord>();
      b->start = start;
      b->length = n;
      b->loaded = 1;
      start += n;
      pointers.push_back(b.get());
      // Moving the owner does not move the block, so the raw pointer stored just before stays
      // valid.
      blocks.push_back(std::move(b));
    }
    // Taken after the loop, because push_back may move the vector's storage. The record shares
    // this storage, so a test that nulls an entry of pointers changes what the flow sees.
    record->blocks = pointers.data();
    record->block_count = static_cast<uint16_t>(lengths.size());
  }
  ZkFlowRecord* operator->() { return record.get(); }
  ZkFlowRecord* get() { return record.get(); }
  std::unique_ptr<ZkFlowRecord> record = std::make_unique<ZkFlowRecord>();
  std::vector<std::unique_ptr<BlockRecord>> blocks;
  std::vector<BlockRecord*> pointers;
};

// Composed lines starting at the given positions.
struct Lines {
  // Keeps a reference to the fixture, whose context the destructor needs, so the fixture must be
  // declared before the Lines object.
  explicit Lines(zktest::EngineFixture& f, const std::vector<int32_t>& starts) : f_(f) {
    eng_ptrarray_init(f.ctx(), &array, 20, 10);
    for (int32_t p : starts) add(p);
  }
  // Frees just the lines still in the array, from the end, and then the array's own storage.
  ~Lines() {
    while (array.count) lay_line_free(f_.ctx(), static_cast<LineRecord*>(eng_array_pop(&array)));
    eng_ptrarray_free(f_.ctx(), &array);
  }
  LineRecord* add(int32_t start) {
    LineRecord* l = lay_line_alloc(f_.ctx());
    lay_line_init(f_.ctx(), l);
    l->text_first = start;
    // Read before the append, so the first line gets number 1.
    l->number = static_cast<int32_t>(array.count) + 1;
    eng_array_append(f_.ctx(), &array, l);
    return l;
  }
  LineRecord* at(uint32_t i) { return static_cast<LineRecord*>(eng_ptrarray_get(&array, i)); }
  zktest::EngineFixture& f_;
  ZkPtrArray array{};
};

// Returns a state that only borrows the flow and the lines, so both must outlive it. The caller
// still has to point the flow's comp_state at its own copy.
CompositionState composed(ZkFlowRecord* flow, ZkPtrArray* lines, int32_t first, int32_t last) {
  CompositionState state{};
  state.flow = flow;
  state.lines = lines;
  state.first_para = first;
  state.last_para = last;
  return state;
}

TEST(FlowBlocks, BisectionFindsTheBlockOfAPosition) {
  zktest::EngineFixture f(64 * 1024);
  Flow flow({10, 5, 20, 1, 7});  // [0,10) [10,15) [15,35) [35,36) [36,43)
  struct {
    int32_t position;
    int32_t block;
  } cases[] = {{0, 1}, {9, 1}, {10, 2}, {14, 2}, {15, 3}, {34, 3}, {35, 4}, {36, 5}, {42, 5}, {43, -1}, {-1, -1}};
  // The last two arguments are a block range with an exclusive end, so 1 to 6 searches all five
  // blocks. Position 43 is the end of the last block and lies in none.
  for (auto& c : cases) EXPECT_EQ(eng_flow_find_block(f.ctx(), flow.get(), c.position, 1, 6), c.block) << c.position;
  // Within a sub-range only.
  EXPECT_EQ(eng_flow_find_block(f.ctx(), flow.get(), 5, 2, 6), -1);
  // Position 20 is in block 3, the last one inside the range 2 to 4; position 5 above is in block
  // 1 and so outside its range.
  EXPECT_EQ(eng_flow_find_block(f.ctx(), flow.get(), 20, 2, 4), 3);

  Flow single({8});
  EXPECT_EQ(eng_flow_find_block(f.ctx(), single.get(), 0, 1, 2), 1);
  EXPECT_EQ(eng_flow_find_block(f.ctx(), single.get(), 8, 1, 2), -1);
}

TEST(FlowBlocks, BlocksLoadOnDemandOnlyForTheirKinds) {
  zktest::EngineFixture f(64 * 1024);
  zktest::reset_fakes();
  Flow flow({4, 4, 4});
  BlockRecord* second = flow.pointers[1];
  // A null entry stands for a block not loaded yet; second keeps the pointer for the loader to put
  // back.
  flow.pointers[1] = nullptr;
  int loads = 0;
  // Captures locals by reference, so this hook may run only while the test's own variables exist.
  zktest::load_block = [&](ZkFlowRecord* fl, uint16_t index) {
    ++loads;
    fl->blocks[index - 1] = second;
    return 0;
  };
  flow->flow_kind = 785;  // no block loader for this kind
  EXPECT_EQ(eng_flow_block_at(f.ctx(), flow.get(), 2), nullptr);
  EXPECT_EQ(eng_flow_find_block(f.ctx(), flow.get(), 5, 1, 4), -1);  // a block that cannot be had
  flow->flow_kind = 792;
  EXPECT_EQ(eng_flow_block_at(f.ctx(), flow.get(), 2), second);
  // The entry is filled by now, so the second request must not reach the loader; loads stays at 1.
  EXPECT_EQ(eng_flow_block_at(f.ctx(), flow.get(), 2), second);
  EXPECT_EQ(loads, 1);
  EXPECT_EQ(eng_flow_block_at(f.ctx(), flow.get(), 0), nullptr);
  EXPECT_EQ(eng_flow_block_at(f.ctx(), flow.get(), 4), nullptr);
  flow->header.kind_flags = 8;  // an object record
  EXPECT_EQ(eng_flow_block_at(f.ctx(), flow.get(), 1), nullptr);
  flow->header.kind_flags = 1;

  // With an ends table the ranges come from it, unknown ends from the loader.
  int32_t ends[3] = {4, 0, 12};
  // An end of 0 means unknown. Once the table is attached, the search goes by it and no longer by
  // the blocks' own start and length.
  flow->block_ends = ends;
  zktest::load_position = [&](ZkFlowRecord* fl, uint16_t index) {
    fl->block_ends[index - 1] = 9;  // block 2 is [4, 9)
    return 0;
  };
  // The block records alone would put position 8 in block 3, as block 2 covers [4, 8) there. The
  // answer 2 shows that the loaded end of 9 decides.
  EXPECT_EQ(eng_flow_find_block(f.ctx(), flow.get(), 8, 1, 4), 2);
  EXPECT_EQ(ends[1], 9);
  EXPECT_EQ(eng_flow_find_block(f.ctx(), flow.get(), 9, 1, 4), 3);
}

TEST(FlowBlocks, APositionOutsideEveryBlockFallsBackToBlockOneWhenAllowed) {
  zktest::EngineFixture f(64 * 1024);
  DocumentRecord doc{};
  f.viewer()->document = &doc;
  Flow flow({4, 4});
  flow->header.body = &doc;
  int32_t position = 2, index = 0;
  EXPECT_EQ(eng_flow_block_of_position(f.ctx(), flow.get(), &position, &index), 0);
  EXPECT_EQ(index, 1);
  // The blocks end at 8, so 50 is in none of them and fails while the fallback is off.
  position = 50;
  EXPECT_EQ(eng_flow_block_of_position(f.ctx(), flow.get(), &position, &index), -255);
  doc.block_fallback = 1;
  EXPECT_EQ(eng_flow_block_of_position(f.ctx(), flow.get(), &position, &index), 0);
  EXPECT_EQ(index, 1);
  // The fallback rewrites the caller's position too, so that it agrees with the block it reports.
  EXPECT_EQ(position, 0);
  flow->header.body = nullptr;  // not loaded
  EXPECT_EQ(eng_flow_block_of_position(f.ctx(), flow.get(), &position, &index), -255);
}

TEST(FlowBlocks, MarksSpreadOverJoinedBlocksUpToPageGroups) {
  zktest::EngineFixture f(64 * 1024);
  ZkSourceItem source{};
  CompositionState state{};
  // Composed line spans of blocks 1..6.
  struct {
    int32_t first, last;
    uint8_t joined;
    uint16_t flags;
  } spans[] = {{0, 9, 0, 0}, {10, 19, 1, 0}, {20, 29, 0, 0}, {30, 39, 1, 0}, {40, 49, 1, 0}, {50, 59, 0, 0}};
  // Builds a new flow for each case, since marks stay on the blocks. The state and the source item
  // are shared between cases.
  auto make = [&] {
    auto flow = std::make_unique<Flow>(std::vector<int32_t>(6, 10));
    for (int i = 0; i < 6; ++i) {
      BlockRecord* b = flow->pointers[i];
      b->first_line_pos = spans[i].first;
      b->last_line_pos = spans[i].last;
      b->joined = spans[i].joined;
      b->flags = spans[i].flags;
    }
    (*flow)->comp_state = &state;
    (*flow)->header.source = &source;
    state.first_para = 1;
    state.last_para = 6;
    return flow;
  };
  auto marked = [](Flow& fl) {
    std::vector<int> out;
    for (int i = 0; i < 6; ++i)
      if (fl.pointers[i]->mark == 3) out.push_back(i + 1);
    return out;
  };
  auto flow = make();
  EXPECT_EQ(eng_flow_mark_blocks(f.ctx(), flow->get(), 31, 35), 0);
  // Block 4 meets; backwards: 3 (not joined, stop); forwards: 5 (joined), 6 (not joined, stop).
  EXPECT_EQ(marked(*flow), (std::vector<int>{3, 4, 5, 6}));
  // The source item records the first and last marked block as its dirty range.
  EXPECT_EQ(source.dirty_first, 3);
  EXPECT_EQ(source.dirty_last, 6);

  flow = make();
  // Bit 4 stops the spread backwards and bit 2 the spread forwards, so block 3 and the joined
  // block 5 are left alone.
  flow->pointers[3]->flags = 4 | 2;  // starts and ends a page group
  EXPECT_EQ(eng_flow_mark_blocks(f.ctx(), flow->get(), 31, 35), 0);
  EXPECT_EQ(marked(*flow), (std::vector<int>{4}));

  flow = make();
  // Going back from block 2 takes in block 1, which is not joined and ends that direction; going
  // forward ends the same way at block 6.
  EXPECT_EQ(eng_flow_mark_blocks(f.ctx(), flow->get(), 15, 25), 0);  // blocks 2 and 3 meet
  EXPECT_EQ(marked(*flow), (std::vector<int>{1, 2, 3, 4, 5, 6}));  // 4 and 5 are joined onwards

  flow = make();
  // No block's lines meet this range, which is an error rather than an empty success.
  EXPECT_EQ(eng_flow_mark_blocks(f.ctx(), flow->get(), 100, 120), -255);
  EXPECT_TRUE(marked(*flow).empty());
}

TEST(FlowLines, LineQueriesByStartPosition) {
  zktest::EngineFixture f(64 * 1024);
  zktest::reset_fakes();
  Flow flow({100});
  DocumentRecord doc{};
  f.viewer()->document = &doc;
  Lines lines(f, {0, 10, 20, 30});
  CompositionState state = composed(flow.get(), &lines.array, 1, 1);
  flow->comp_state = &state;
  lines.at(3)->runs.height = 20;
  lines.at(1)->page_flags = 1;
  lines.at(1)->text_last = 19;
  lines.at(3)->page_flags = 2;
  lines.at(3)->text_last = 39;

  int32_t p = 0;
  EXPECT_EQ(eng_flow_first_line_pos(flow.get(), &p), 0);
  EXPECT_EQ(p, 0);
  EXPECT_EQ(eng_flow_last_line_pos(flow.get(), &p), 0);
  // The last line's start, not the end of its text at 39.
  EXPECT_EQ(p, 30);
  uint32_t out = 9;
  // The composed range runs from the first line's start to the last line's start. So 15 counts
  // although no line begins there, and 31 does not although the last line's text goes on to 39.
  for (int32_t q : {0, 15, 30}) {
    EXPECT_EQ(eng_flow_position_composed(flow.get(), q, &out), 0);
    EXPECT_EQ(out, 1u) << q;
  }
  EXPECT_EQ(eng_flow_position_composed(flow.get(), 31, &out), 0);
  EXPECT_EQ(out, 0u);
  // This lookup wants the exact start of a line; 21 lies inside the line from 20 and finds
  // nothing.
  EXPECT_EQ(eng_flow_line_at_position(flow.get(), 20), lines.at(2));
  EXPECT_EQ(eng_flow_line_at_position(flow.get(), 21), nullptr);

  // Both positions must be line starts, and the lines at both ends are included: the flag found
  // here is on the line at 10.
  EXPECT_EQ(eng_flow_lines_have_flag(flow.get(), 0, 10, 1, &out), 0);
  EXPECT_EQ(out, 1u);
  EXPECT_EQ(eng_flow_lines_have_flag(flow.get(), 20, 30, 1, &out), 0);
  EXPECT_EQ(out, 0u);
  EXPECT_EQ(eng_flow_lines_have_flag(flow.get(), 0, 25, 1, &out), -255);  // 25 starts no line
  // At the start of the first line's content, and at the end of the last.
  EXPECT_EQ(eng_flow_line_ends_at(f.ctx(), flow.get(), 10, 10, 0), 1);
  EXPECT_EQ(eng_flow_line_ends_at(f.ctx(), flow.get(), 10, 10, 1), 0);
  EXPECT_EQ(eng_flow_line_ends_at(f.ctx(), flow.get(), 20, 30, 0), 0);  // no line with bit 0
  // The line starting at 30 is 20 high; the answer turns from yes at 19 to no at 18.
  EXPECT_EQ(eng_flow_line_full_at(f.ctx(), flow.get(), 20, 30, 19), 1);
  EXPECT_EQ(eng_flow_line_full_at(f.ctx(), flow.get(), 20, 30, 18), 0);
  EXPECT_EQ(eng_flow_line_ends_at(f.ctx(), nullptr, 0, 0, 0), -255);

  flow->header.kind_flags = 8;  // not a text flow: the flag test says yes
  EXPECT_EQ(eng_flow_lines_have_flag(flow.get(), 1, 2, 1, &out), 0);
  EXPECT_EQ(out, 1u);
  flow->comp_state = nullptr;
  EXPECT_EQ(eng_flow_last_line_pos(flow.get(), &p), -255);
}

TEST(FlowLines, ATrailingEmptyLineIsDroppedUnlessKept) {
  zktest::EngineFixture f(64 * 1024);
  zktest::reset_fakes();
  DocumentRecord doc{};
  f.viewer()->document = &doc;
  {
    Lines lines(f, {0, 10, 20});
    lines.at(1)->spacing_before = 12;
    lines.at(2)->spacing_before = 16;
    // Current line index 1 and last position 99. Removing the line that starts at 20 leaves index
    // 1 valid and moves the last position to 20 - 1 = 19.
    ZkLinePage page{1, 99};
    EXPECT_EQ(eng_lines_drop_trailing_empty(f.ctx(), &lines.array, &page), 0);
    EXPECT_EQ(lines.array.count, 2u);
    EXPECT_EQ(page.current, 1u);
    EXPECT_EQ(page.last_pos, 19);
    EXPECT_EQ(lay_line_extent(f.ctx(), lines.at(1)), 16);  // the larger extent, through its spacing after
  }
  {
    Lines lines(f, {0, 10, 20});
    // The current index goes back to 0 here, not to the line before the removed one.
    ZkLinePage page{2, 99};  // the page's current line is the one removed
    EXPECT_EQ(eng_lines_drop_trailing_empty(f.ctx(), &lines.array, &page), 0);
    EXPECT_EQ(page.current, 0u);
  }
  {
    Lines lines(f, {0, 10});
    lines.at(1)->page_flags = 0x80;  // kept even when empty
    ZkLinePage page{0, 5};
    EXPECT_EQ(eng_lines_drop_trailing_empty(f.ctx(), &lines.array, &page), 0);
    EXPECT_EQ(lines.array.count, 2u);
    // The only line of a page is kept even when empty, and the page's last position stays
    // untouched.
    Lines one(f, {0});
    EXPECT_EQ(eng_lines_drop_trailing_empty(f.ctx(), &one.array, &page), 0);
    EXPECT_EQ(one.array.count, 1u);
    EXPECT_EQ(page.last_pos, 5);
  }
}

TEST(FlowLines, APageIsAlignedToTheEndOrCentred) {
  zktest::EngineFixture f(64 * 1024);
  DocumentRecord doc{};
  doc.block_extent = 120;
  doc.block_margins[0] = doc.block_margins[1] = 5;  // 110 available
  f.viewer()->document = &doc;
  struct {
    uint16_t align_mode;
    int32_t offset;
  } cases[] = {{2, 81}, {0, 40}, {1, 40}};
  // The space left is 110 - 29 = 81. Mode 2 puts all of it above the first line; modes 0 and 1 put
  // half there, 40 with the odd unit dropped.
  for (auto& c : cases) {
    Flow flow({10, 10});
    Lines lines(f, {0, 10});
    lines.at(0)->runs.height = 14;
    lines.at(1)->runs.height = 15;  // 29 in all
    // This bit on the first line asks for the alignment and is cleared once the spacing has been
    // set.
    lines.at(0)->page_flags = 0x20;
    CompositionState state = composed(flow.get(), &lines.array, 1, 2);
    flow->comp_state = &state;
    flow->align_mode = c.align_mode;
    int32_t offset = -7;
    EXPECT_EQ(eng_flow_align_page(f.ctx(), flow.get(), &offset), 0);
    EXPECT_EQ(offset, c.offset);
    EXPECT_EQ(lines.at(0)->spacing_before, c.offset);
    EXPECT_EQ(lines.at(0)->page_flags & 0x20, 0);
  }
  // A block after the first not yet composed: only marked.
  Flow flow({10, 10});
  flow.pointers[1]->loaded = 0;
  Lines lines(f, {0});
  CompositionState state = composed(flow.get(), &lines.array, 1, 1);
  flow->comp_state = &state;
  // With a later block not composed, the call returns 0 but leaves the offset unwritten, so
  // callers must give it a value beforehand.
  int32_t offset = -7;
  EXPECT_EQ(eng_flow_align_page(f.ctx(), flow.get(), &offset), 0);
  EXPECT_EQ(offset, -7);
  EXPECT_EQ(lines.at(0)->spacing_before, 0);
}

TEST(FlowRecords, RegionsAndBodyNames) {
  zktest::EngineFixture f(64 * 1024);
  zktest::reset_fakes();
  ZkLayoutTable layout{};
  eng_ptrarray_init(f.ctx(), &layout.regions, 4, 4);
  ZkLayoutRegion regions[4] = {{1, 0, 9}, {1, 10, 19}, {1, 20, 29}, {1, 30, 39}};
  for (auto& r : regions) eng_array_append(f.ctx(), &layout.regions, &r);
  // 12 lies in the region at index 1 and 25 in the one at index 2, so those two change to state 3
  // and their neighbours keep 1.
  EXPECT_EQ(eng_layout_mark_regions(&layout, 12, 25), 0);
  EXPECT_EQ(regions[0].state, 1);
  EXPECT_EQ(regions[1].state, 3);
  EXPECT_EQ(regions[2].state, 3);
  EXPECT_EQ(regions[3].state, 1);
  EXPECT_EQ(eng_layout_mark_regions(&layout, 99, 5), 0);  // a missing end counts as region 0
  EXPECT_EQ(regions[0].state, 3);
  // Releases each region and empties the array, but the array's own storage is still freed
  // separately below.
  EXPECT_EQ(eng_layout_drop_regions(f.ctx(), &layout), 0);
  EXPECT_EQ(zktest::regions_released, 4);
  EXPECT_EQ(layout.regions.count, 0u);
  eng_ptrarray_free(f.ctx(), &layout.regions);

  ZkContentHeader header{};
  // The limit of 4 includes the terminating zero, so "abc" is the longest name that fits.
  EXPECT_EQ(eng_record_set_body_name(f.ctx(), &header, "abcd", 4), -255);  // too long
  EXPECT_EQ(eng_record_set_body_name(f.ctx(), &header, "abc", 4), 0);
  EXPECT_STREQ(static_cast<const char*>(header.body), "abc");
  // The stored name comes from the pool and has to be given back there.
  eng_pool_free(f.pool(), header.body);
  EXPECT_EQ(eng_record_set_body_name(f.ctx(), &header, nullptr, 4), -255);

  Flow flow({3, 3});
  flow.pointers[0]->loaded = flow.pointers[1]->loaded = 1;
  // Clears the loaded marks, so the blocks count as not composed again.
  EXPECT_EQ(eng_flow_blocks_reinit(f.ctx(), flow.get()), 0);
  EXPECT_EQ(flow.pointers[1]->loaded, 0);
}

}  // namespace

namespace {

TEST(FlowBlocks, ACursorFindsTheBlocksOfItsPositionAndTarget) {
  zktest::EngineFixture f(64 * 1024);
  Flow flow({10, 10, 10});
  ZkFlowCursor cursor{};
  eng_cursor_init(&cursor);
  cursor.position = 12;
  cursor.target = 25;
  ASSERT_EQ(eng_cursor_locate(f.ctx(), &cursor, flow.get()), 0);
  // One integer carries both answers: the low 16 bits hold the position's block and the high 16
  // bits the target's. Position 12 is in block 2 and target 25 in block 3.
  EXPECT_EQ(cursor.block_index & 0xFFFF, 2);
  EXPECT_EQ(cursor.block_index >> 16, 3);
  cursor.target = 5;  // before the position's block
  EXPECT_EQ(eng_cursor_locate(f.ctx(), &cursor, flow.get()), -255);
  cursor.position = 40;
  EXPECT_EQ(eng_cursor_locate(f.ctx(), &cursor, flow.get()), -255);
  ZkSourceItem single{};
  // With this source flag both halves are 1 whatever the cursor holds; position 40, refused just
  // before, is now accepted.
  single.flags = 2;
  flow->header.source = &single;
  ASSERT_EQ(eng_cursor_locate(f.ctx(), &cursor, flow.get()), 0);
  EXPECT_EQ(cursor.block_index, (1 << 16) | 1);
}

}  // namespace
