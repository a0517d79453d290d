// Value records: creation values, the accessors' type range and result
// words, and the view operations that turn a place into page index, offset,
// per cent, block number, order, neighbour kinds and direction override.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/base/zkbase.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"
#include "tests/engine/support/EngineFixture.h"
#include "tests/engine/support/TextModelFakes.h"
#include "tests/engine/support/ValueFakes.h"

namespace {

using zktest::value_fakes;

// Fixture that stands a one-item document behind the fixture's viewer. Tests fill the item with
// flows through text_flow, other_flow or hold, build records on the stack with record, then call
// the engine and check both the returned code and the viewer's result words.
class ValueRecords : public testing::Test {
 protected:
  // The fakes are shared by every test in the binary, so they are reset here before anything is
  // scripted. ensure_scripted is set after the reset so that the reset cannot undo it.
  void SetUp() override {
    zktest::reset_value_fakes();
    zktest::value_fakes.ensure_scripted = true;  // the flows here have no book behind them
    zktest::reset_text_model_fakes();
    items_[0] = &item_;
    document_.items = items_;
    document_.item_count = 1;
    document_.current_index = 0;
    view()->document = &document_;
  }
  ZkEngineContext* ctx() { return f_.ctx(); }
  ViewerRecord* view() { return f_.viewer(); }
  // The defaults spell "nothing named": first is the flow id, second an anchor id (0 for none),
  // third an offset (-1 for none) and extra an object index (0xFFFF for none). They match the
  // creation values of a new record, and type 128 is the lowest code the accessors accept.
  EngineValueRecord record(int32_t first, int32_t second = 0, int32_t third = -1, uint16_t extra = 0xFFFF) {
    EngineValueRecord r{};
    r.type = 128;
    r.first = first;
    r.second = second;
    r.third = third;
    r.extra = extra;
    r.fourth = 0;
    r.fifth = 0xFFFF;
    return r;
  }
  // A call leaves its code in both viewer words, so tests use this next to the returned value. The
  // two can differ: see the aborted lookup in OffsetResolution.
  void words_are(int32_t code) {
    EXPECT_EQ(view()->abort_status, code);
    EXPECT_EQ(view()->last_result, code);
  }
  // A text flow of three blocks: [0,10), [10,30), [30,60).
  ZkFlowRecord* text_flow(uint32_t id, uint32_t page, uint32_t start = 0) {
    text_.header.kind_flags = 1;
    text_.header.op_kind = 1;
    // A non-null body marks the flow as already read. PercentFailures and the stop test clear it
    // to force the read path.
    text_.header.body = &body_;
    text_.block_count = 3;
    // The first two fields are start and length, so {10, 20} covers offsets 10 to 29. Block
    // numbers in the results count from 1: offset 10 lies in block 2.
    blocks_[0] = BlockRecord{0, 10, 0, 0, 0, 0, 0, 0, 0, 0};
    blocks_[1] = BlockRecord{10, 20, 0, 0, 0, 0, 0, 0, 0, 0};
    blocks_[2] = BlockRecord{30, 30, 0, 0, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 3; ++i) block_ptrs_[i] = &blocks_[i];
    text_.blocks = block_ptrs_;
    hold(&text_.header, id, page, start);
    return &text_;
  }
  // Registers a flow without blocks, for the kinds that are not text. There is one such record per
  // test, so a second call changes the first flow.
  ZkContentHeader* other_flow(uint8_t kind, uint32_t id, uint32_t page, uint32_t start = 0) {
    other_.kind_flags = kind;
    other_.body = &body_;
    hold(&other_, id, page, start);
    return &other_;
  }
  // The item's entry at page holds the flow under its id.
  void hold(void* flow, uint32_t id, uint32_t page, uint32_t start) {
    // The table grows up to the page and the gaps get placeholders with id 0: holding a flow at
    // page 4 in an empty item gives five entries. Entries already present stay, so several flows
    // can be held by calling this repeatedly, and a second hold on the same page replaces the
    // first.
    if (entries_.size() <= page) entries_.resize(page + 1, ItemEntry{doc_item_placeholder(), 0, 0, -1, 0, {}});
    entries_[page] = ItemEntry{flow, id, page, static_cast<int32_t>(start), 0, {}};
    // Taken again on each call because resize may move the vector's storage and leave the item
    // with a stale pointer.
    item_.entries = entries_.data();
    item_.entry_count = static_cast<int32_t>(entries_.size());
  }
  // hold can only grow the table, so a test that runs many cases calls this between them to keep a
  // flow of an earlier case from being found.
  void forget_entries() {
    entries_.clear();
    item_.entries = nullptr;
    item_.entry_count = -1;
  }

  zktest::EngineFixture f_;
  DocumentRecord document_{};
  SectionItem item_{};
  SectionItem* items_[1] = {};
  std::vector<ItemEntry> entries_;
  ZkFlowRecord text_{};
  ZkContentHeader other_{};
  BlockRecord blocks_[3] = {};
  BlockRecord* block_ptrs_[3] = {};
  // Serves just as an address for the body pointers; its value is not used here.
  int body_ = 0;
};

TEST_F(ValueRecords, FreshRecordHasItsCreationValuesAndFreesCleanly) {
  // The pool's use is compared after the free, which shows that the record and whatever was
  // allocated with it went back.
  uint32_t before = f_.pool()->used;
  EngineValueRecord* r = cmd_value_new(ctx());
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->type, 128);
  EXPECT_EQ(cmd_value_get_first(ctx(), r), 0);
  EXPECT_EQ(cmd_value_get_second(ctx(), r), 0);
  EXPECT_EQ(cmd_value_get_third(ctx(), r), -1);
  EXPECT_EQ(cmd_value_get_extra(ctx(), r), 0xFFFF);
  EXPECT_EQ(cmd_value_get_extra_alt(ctx(), r), 0xFFFF);
  EXPECT_EQ(cmd_value_get_fourth(ctx(), r), 0);
  EXPECT_EQ(cmd_value_get_fifth(ctx(), r), 0xFFFF);
  words_are(0);
  EXPECT_EQ(cmd_value_free(ctx(), r), 0);
  EXPECT_EQ(f_.pool()->used, before);
  EXPECT_EQ(cmd_value_free(ctx(), nullptr), ZK_ERR_ARGUMENT);
  words_are(ZK_ERR_ARGUMENT);
}

TEST_F(ValueRecords, AccessorsAcceptCodes128To139AndRefuseTheirNeighbours) {
  // Runs two codes past each end of the range, so 127 and 140 test the exact borders.
  for (uint16_t code = 126; code <= 141; ++code) {
    // The starting values differ from the ones set below, so a setter that wrote despite refusing
    // would show.
    EngineValueRecord r = record(5, 6, 7, 8);
    r.type = code;
    bool ok = code >= 128 && code <= 139;
    EXPECT_EQ(cmd_value_set_first(ctx(), &r, 11), ok ? 0 : ZK_ERR_ARGUMENT) << code;
    words_are(ok ? 0 : ZK_ERR_ARGUMENT);
    EXPECT_EQ(cmd_value_set_second(ctx(), &r, 12), ok ? 0 : ZK_ERR_ARGUMENT);
    EXPECT_EQ(cmd_value_set_third(ctx(), &r, 13), ok ? 0 : ZK_ERR_ARGUMENT);
    EXPECT_EQ(cmd_value_set_extra(ctx(), &r, 14), ok ? 0 : ZK_ERR_ARGUMENT);
    EXPECT_EQ(cmd_value_set_fourth(ctx(), &r, 15), ok ? 0 : ZK_ERR_ARGUMENT);
    EXPECT_EQ(cmd_value_set_fifth(ctx(), &r, 16), ok ? 0 : ZK_ERR_ARGUMENT);
    // A refused read returns a fixed default in place of the stored value, here 0, and reports the
    // refusal through the viewer's words, since the getter has no other way to signal it.
    EXPECT_EQ(cmd_value_get_first(ctx(), &r), ok ? 11 : 0);
    EXPECT_EQ(cmd_value_get_second(ctx(), &r), ok ? 12 : 0);
    EXPECT_EQ(cmd_value_get_third(ctx(), &r), ok ? 13 : -1);
    EXPECT_EQ(cmd_value_get_extra(ctx(), &r), ok ? 14 : 0xFFFF);
    EXPECT_EQ(cmd_value_get_fourth(ctx(), &r), ok ? 15 : 0);
    // The default for a refused read is 0 here, unlike the 0xFFFF that a new record holds in this
    // field.
    EXPECT_EQ(cmd_value_get_fifth(ctx(), &r), ok ? 16 : 0);
    words_are(ok ? 0 : ZK_ERR_ARGUMENT);
    EXPECT_EQ(cmd_value_set_extra_alt(ctx(), &r, 17), ok ? 0 : ZK_ERR_ARGUMENT);
    EXPECT_EQ(cmd_value_get_extra_alt(ctx(), &r), ok ? 17 : 0xFFFF);
    if (!ok) {
      EXPECT_EQ(r.first, 5) << "a refused record is left as it was";
    }
  }
  EXPECT_EQ(cmd_value_get_third(ctx(), nullptr), -1);
  EXPECT_EQ(cmd_value_set_first(ctx(), nullptr, 1), ZK_ERR_ARGUMENT);

  // A variant with a reference, made through its row, is served too.
  auto* v130 = static_cast<EngineValueNodeRecord*>(cmd_typed_array_new(ctx(), kTypeDesc130, 1));
  ASSERT_NE(v130, nullptr);
  EXPECT_EQ(cmd_value_get_third(ctx(), v130), -1);
  EXPECT_EQ(cmd_value_set_third(ctx(), v130, 4), 0);
  // Read straight from the variant's own field, to show that the setter's write lands where the
  // variant keeps it.
  EXPECT_EQ(v130->third, 4);
  EXPECT_EQ(cmd_value_free(ctx(), v130), 0);
}

TEST_F(ValueRecords, WithoutACurrentViewerNothingIsTouched) {
  EngineValueRecord r = record(1);
  // With no viewer there is no place for result words, so the calls must report through their
  // return value alone. The 77 set next is a marker that would be overwritten by any stray write.
  view()->type = 8;  // not a viewer
  view()->last_result = 77;
  EXPECT_EQ(cmd_value_new(ctx()), nullptr);
  EXPECT_EQ(cmd_value_set_first(ctx(), &r, 9), ZK_ERR_WRONG_TYPE);
  EXPECT_EQ(cmd_value_get_third(ctx(), &r), -1);
  EXPECT_EQ(cmd_value_free(ctx(), &r), ZK_ERR_WRONG_TYPE);
  // Still readable and unchanged: the refused free did not release it, which matters because this
  // record lives on the stack and not in the pool.
  EXPECT_EQ(r.first, 1);
  EXPECT_EQ(view()->last_result, 77);
  view()->type = 3;  // the clean code still counts as a viewer
  EXPECT_EQ(cmd_value_set_first(ctx(), &r, 9), 0);
}

TEST_F(ValueRecords, CreationOnAnExhaustedPoolGivesNullAndLeavesNothing) {
  zktest::EngineFixture small(256);
  // Without this the pool could get more memory and the loop below would not reach the exhausted
  // state.
  small.pool()->growable = 0;
  // Small requests fill the pool until not even 8 bytes fit, so no gap is left that could hold a
  // record.
  while (eng_pool_alloc(small.pool(), 8)) {
  }
  uint32_t full = small.pool()->used;
  // Cleared because the loop ends on a failed allocation; the code checked below must come from
  // cmd_value_new.
  small.globals()->last_error = 0;
  EXPECT_EQ(cmd_value_new(small.ctx()), nullptr);
  // The two words differ on purpose: the viewer gets the general failure, while the cause, no
  // memory, is kept in the globals.
  EXPECT_EQ(small.viewer()->last_result, ZK_ERR_GENERAL);
  EXPECT_EQ(small.globals()->last_error, ZK_ERR_NO_MEMORY);
  EXPECT_EQ(small.pool()->used, full);
}

TEST_F(ValueRecords, ReferencesSetFirstAndSecond) {
  EngineValueRecord r = record(0);
  // A reference is two tag characters followed by a 32-bit number, high byte first. The bytes 01
  // 02 03 04 give 0x01020304, and FF FF FF FE read as signed gives -2.
  const uint8_t page[6] = {'P', 'G', 0x01, 0x02, 0x03, 0x04};
  const uint8_t anchor[6] = {'C', 'R', 0xFF, 0xFF, 0xFF, 0xFE};
  EXPECT_EQ(cmd_value_set_first_from_page_ref(ctx(), &r, page), 0);
  EXPECT_EQ(r.first, 0x01020304);
  EXPECT_EQ(cmd_value_set_second_from_anchor_ref(ctx(), &r, anchor), 0);
  EXPECT_EQ(r.second, -2);
  // Swapped tags, another tag and no bytes are refused.
  EXPECT_EQ(cmd_value_set_first_from_page_ref(ctx(), &r, anchor), ZK_ERR_ARGUMENT);
  EXPECT_EQ(cmd_value_set_second_from_anchor_ref(ctx(), &r, page), ZK_ERR_ARGUMENT);
  const uint8_t object[6] = {'O', 'B', 0, 0, 0, 9};
  EXPECT_EQ(cmd_value_set_first_from_page_ref(ctx(), &r, object), ZK_ERR_ARGUMENT);
  EXPECT_EQ(cmd_value_set_first_from_page_ref(ctx(), &r, nullptr), ZK_ERR_ARGUMENT);
  words_are(ZK_ERR_ARGUMENT);
  // The value from the first successful call survives all the refusals.
  EXPECT_EQ(r.first, 0x01020304);
}

TEST_F(ValueRecords, ViewOperationsCheckTheViewAndTheirArguments) {
  EngineValueRecord r = record(1);
  int32_t i = 0;
  uint16_t u = 0;
  int16_t s = 0;
  uint32_t a = 0, b = 0;
  // A viewer record with a type code that is not accepted. It is refused with the wrong-type code
  // although the other arguments are good.
  ViewerRecord other{};
  other.type = 6;
  EXPECT_EQ(cmd_value_page_index(ctx(), &other, &r, &i), ZK_ERR_WRONG_TYPE);
  EXPECT_EQ(cmd_value_page_index(ctx(), nullptr, &r, &i), ZK_ERR_WRONG_TYPE);
  // From here on the view is good and one argument at a time is null, so each refusal has a single
  // cause.
  EXPECT_EQ(cmd_value_offset_resolve(ctx(), view(), nullptr, &i), ZK_ERR_ARGUMENT);
  words_are(ZK_ERR_ARGUMENT);
  EXPECT_EQ(cmd_value_offset_resolve(ctx(), view(), &r, nullptr), ZK_ERR_ARGUMENT);
  EXPECT_EQ(cmd_value_percent_get(ctx(), view(), &r, nullptr), ZK_ERR_ARGUMENT);
  EXPECT_EQ(cmd_value_block_number_get(ctx(), view(), nullptr, &u), ZK_ERR_ARGUMENT);
  EXPECT_EQ(cmd_value_compare(ctx(), view(), &r, nullptr, &s), ZK_ERR_ARGUMENT);
  EXPECT_EQ(cmd_neighbour_page_kinds(ctx(), view(), &a, nullptr), ZK_ERR_ARGUMENT);
  EXPECT_EQ(cmd_point_first_get(ctx(), view(), nullptr, &u), ZK_ERR_ARGUMENT);
  EXPECT_EQ(cmd_item_direction_override(ctx(), view(), nullptr), ZK_ERR_ARGUMENT);
  words_are(ZK_ERR_ARGUMENT);
  (void)b;
}

TEST_F(ValueRecords, PageIndexOfTheNamedFlow) {
  text_flow(7, 4);
  EngineValueRecord r = record(7);
  // A value no lookup would give, so that a missing write is noticed.
  int32_t out = -9;
  EXPECT_EQ(cmd_value_page_index(ctx(), view(), &r, &out), 0);
  EXPECT_EQ(out, 4);
  words_are(0);

  r.first = 8;  // not in the item
  EXPECT_EQ(cmd_value_page_index(ctx(), view(), &r, &out), ZK_ERR_GENERAL);
  words_are(ZK_ERR_GENERAL);
  // A code the failing read left in the error word is what is reported.
  hold(doc_item_placeholder(), 8, 6, 0);
  // The entry for id 8 now exists but holds a placeholder, so the flow has to be loaded. The
  // scripted failure must come back as it is and not be flattened to ZK_ERR_GENERAL, which is what
  // an id absent from the item gives.
  zktest::text_model_fakes.entry_load_result = ZK_ERR_DATA_PART;
  EXPECT_EQ(cmd_value_page_index(ctx(), view(), &r, &out), ZK_ERR_DATA_PART);
  words_are(ZK_ERR_DATA_PART);
  zktest::reset_text_model_fakes();

  // No current item. The id goes back to 7, which was found above, so the failure can come only
  // from the index.
  document_.current_index = -1;
  r.first = 7;
  EXPECT_EQ(cmd_value_page_index(ctx(), view(), &r, &out), ZK_ERR_GENERAL);
  view()->document = nullptr;
  EXPECT_EQ(cmd_value_page_index(ctx(), view(), &r, &out), ZK_ERR_GENERAL);
}

TEST_F(ValueRecords, OffsetResolution) {
  text_flow(7, 0);
  // Anchor 42 stands at offset 123.
  AnchorNode anchor{42, 123, 0, {0, 0, 0}, 0};
  value_fakes.lookup_scripted = true;
  value_fakes.anchors[42] = &anchor;
  int32_t out = 0;

  // Names both an offset and an anchor. The offset wins: the result is 55, not 123.
  EngineValueRecord given = record(7, 42, 55);
  EXPECT_EQ(cmd_value_offset_resolve(ctx(), view(), &given, &out), 0);
  EXPECT_EQ(out, 55);

  // Neither offset nor anchor: -1, without looking at any flow.
  EngineValueRecord none = record(99, 0, -1);
  // Flow 99 is not held by the item, yet the call succeeds, because a record without offset and
  // anchor is settled before the flow is needed.
  EXPECT_EQ(cmd_value_offset_resolve(ctx(), view(), &none, &out), 0);
  EXPECT_EQ(out, -1);
  // Covers the earlier call too: a given offset needs no anchor lookup either.
  EXPECT_EQ(value_fakes.lookups, 0);

  EngineValueRecord by_anchor = record(7, 42, -1);
  EXPECT_EQ(cmd_value_offset_resolve(ctx(), view(), &by_anchor, &out), 0);
  EXPECT_EQ(out, 123);

  EngineValueRecord missing = record(7, 43, -1);
  // The flow is there but anchor 43 is not; the next case has it the other way round. Both give
  // the general failure.
  EXPECT_EQ(cmd_value_offset_resolve(ctx(), view(), &missing, &out), ZK_ERR_GENERAL);
  EngineValueRecord no_flow = record(8, 42, -1);
  EXPECT_EQ(cmd_value_offset_resolve(ctx(), view(), &no_flow, &out), ZK_ERR_GENERAL);

  value_fakes.lookup_result = ZK_ERR_NO_MEMORY;
  EXPECT_EQ(cmd_value_offset_resolve(ctx(), view(), &by_anchor, &out), ZK_ERR_NO_MEMORY);
  words_are(ZK_ERR_NO_MEMORY);
  // An abort inside the lookup that did not stop the view counts as done.
  value_fakes.lookup_result = ZK_ERR_ABORTED;
  // The return value is 0 while the viewer's words keep the abort code, so callers that look at
  // the words see something other than what was returned.
  EXPECT_EQ(cmd_value_offset_resolve(ctx(), view(), &by_anchor, &out), 0);
  words_are(ZK_ERR_ABORTED);
}

// Runs each kind of flow with different parts of the record filled in and checks the place that
// reaches the faked progress call. For text, an offset, anchor position or object position is
// turned into a block; media and image flows get fixed block values instead.
TEST_F(ValueRecords, PercentHandsTheRightPlaceToProgress) {
  AnchorNode anchor{42, 35, 0, {0, 0, 0}, 0};
  value_fakes.lookup_scripted = true;
  value_fakes.anchors[42] = &anchor;
  // The fake progress returns this number, so seeing 37 in the output shows that its answer is
  // passed on unchanged.
  value_fakes.percent = 37;
  struct Case {
    const char* what;
    uint8_t kind;  // 1 text, 2 image flow, 8 media, 4 other
    EngineValueRecord r;
    PlaceRecord place;
  };
  // Places read flow id, first block, last block, start, end. Offset 15 lies in [10,30), so block
  // 2; anchor 42 is at 35, in [30,60), so block 3. When an object index 5 comes with the anchor,
  // the blocks become 5 but the offsets stay 35. For the other kind the record's unset values,
  // 0xFFFF and -1, come through as they are.
  const Case cases[] = {
      {"text, nothing named: block 1's start", 1, record(7), {7, 1, 1, 0, 0}},
      {"text, an offset: its block", 1, record(7, 0, 15), {7, 2, 2, 15, 15}},
      {"text, an anchor: its position's block", 1, record(7, 42), {7, 3, 3, 35, 35}},
      {"text, anchor and object: the object's index", 1, record(7, 42, -1, 5), {7, 5, 5, 35, 35}},
      {"text, object located at 12", 1, record(7, 0, -1, 2), {7, 2, 2, 12, 12}},
      {"text, object not located", 1, record(7, 0, -1, 3), {7, 1, 1, 0, 0}},
      {"media, nothing named", 8, record(7), {7, -1, -1, 0, 0}},
      {"media, an offset", 8, record(7, 0, 20), {7, -1, -1, 20, 20}},
      {"image flow, nothing named", 2, record(7), {7, 1, 1, 0, 0}},
      {"image flow, an offset", 2, record(7, 0, 20), {7, 1, 1, 20, 20}},
      {"other kind, nothing named", 4, record(7, 0, -1, 0xFFFF), {7, 0xFFFF, 0xFFFF, -1, -1}},
  };
  // Object 2 has a position and object 3 has none, which the two object rows rely on; the one
  // without falls back to block 1 at offset 0.
  value_fakes.unit_positions[2] = 12;
  for (const Case& c : cases) {
    // Cleared for each case so that exactly one recorded place is expected and index 0 belongs to
    // this case.
    value_fakes.places.clear();
    forget_entries();
    if (c.kind == 1)
      text_flow(7, 0);
    else
      other_flow(c.kind, 7, 0);
    uint16_t out = 0;
    ASSERT_EQ(cmd_value_percent_get(ctx(), view(), &c.r, &out), 0) << c.what;
    EXPECT_EQ(out, 37) << c.what;
    // Fatal on failure, because the next line reads the first element.
    ASSERT_EQ(value_fakes.places.size(), 1u) << c.what;
    const PlaceRecord& p = value_fakes.places[0];
    EXPECT_EQ(p.flow_id, c.place.flow_id) << c.what;
    EXPECT_EQ(p.first_block, c.place.first_block) << c.what;
    EXPECT_EQ(p.last_block, c.place.last_block) << c.what;
    EXPECT_EQ(p.start, c.place.start) << c.what;
    EXPECT_EQ(p.end, c.place.end) << c.what;
  }
}

TEST_F(ValueRecords, PercentFailures) {
  uint16_t out = 9;
  // A flow the item does not hold: 0 per cent, result 0.
  EngineValueRecord r = record(7);
  // The output starts at 9 and must be overwritten with 0. Progress is not asked at all, as the
  // empty list of places shows.
  EXPECT_EQ(cmd_value_percent_get(ctx(), view(), &r, &out), 0);
  EXPECT_EQ(out, 0);
  EXPECT_TRUE(value_fakes.places.empty());

  // An unread flow is read first; its failure is returned.
  text_flow(7, 0);
  // Makes the held flow look unread, so the call has to load it before it can find a block.
  text_.header.body = nullptr;
  value_fakes.ensure_result = ZK_ERR_DATA_PART;
  EXPECT_EQ(cmd_value_percent_get(ctx(), view(), &r, &out), ZK_ERR_DATA_PART);
  value_fakes.ensure_result = 0;
  EXPECT_EQ(cmd_value_percent_get(ctx(), view(), &r, &out), 0);
  // One read for the failing call and one for the call that succeeded: the failure is not
  // remembered, and a retry reads again.
  EXPECT_EQ(value_fakes.ensures, 2);
  EXPECT_NE(text_.header.body, nullptr);

  // A kind without the locate operation.
  value_fakes.unit_result = ZK_ERR_ARGUMENT;
  EngineValueRecord object = record(7, 0, -1, 1);
  // Naming an object without offset or anchor makes the call ask for the object's position; the
  // error of that step is returned as it is.
  EXPECT_EQ(cmd_value_percent_get(ctx(), view(), &object, &out), ZK_ERR_ARGUMENT);
  value_fakes.unit_result = 0;

  // An offset in no block, without the fallback, and a failing progress.
  EngineValueRecord outside = record(7, 0, 500);
  // The last block ends at 60, so 500 lies in none of them, and block_fallback is still 0 from the
  // fixture.
  EXPECT_EQ(cmd_value_percent_get(ctx(), view(), &outside, &out), ZK_ERR_GENERAL);
  value_fakes.progress_result = ZK_ERR_GENERAL;
  EXPECT_EQ(cmd_value_percent_get(ctx(), view(), &r, &out), ZK_ERR_GENERAL);

  // No current item.
  document_.current_index = 3;
  EXPECT_EQ(cmd_value_percent_get(ctx(), view(), &r, &out), ZK_ERR_GENERAL);
}

TEST_F(ValueRecords, AStopDuringTheWorkIsReportedAsAborted) {
  text_flow(7, 0);
  // The stop is raised inside the flow's read, and the flow is read only when its body is null.
  text_.header.body = nullptr;
  value_fakes.stop_in_ensure = true;
  EngineValueRecord r = record(7);
  uint16_t out = 0;
  EXPECT_EQ(cmd_value_percent_get(ctx(), view(), &r, &out), ZK_ERR_ABORTED);
  words_are(ZK_ERR_ABORTED);
  // The next operation starts with the flag cleared.
  int32_t index = 0;
  // A stop therefore affects the operation it interrupts and not the ones that follow on the same
  // view.
  EXPECT_EQ(cmd_value_page_index(ctx(), view(), &r, &index), 0);
  EXPECT_EQ(view()->abort_flag, 0);
}

TEST_F(ValueRecords, BlockNumberIsThePageStartPlusTheBlock) {
  uint16_t out = 0;
  EngineValueRecord r = record(7, 0, 0);
  // The page starts at 60. Offset 0 is in block 1, so the number is 60 + 1 = 61, and offset 45 in
  // block 3 gives 63.
  text_flow(7, 2, 60);
  EXPECT_EQ(cmd_value_block_number_get(ctx(), view(), &r, &out), 0);
  EXPECT_EQ(out, 61);
  r.third = 45;  // block 3
  EXPECT_EQ(cmd_value_block_number_get(ctx(), view(), &r, &out), 0);
  EXPECT_EQ(out, 63);
  // Kept to 16 bits.
  entries_[2].start = 0xFFFF;
  r.third = 10;
  EXPECT_EQ(cmd_value_block_number_get(ctx(), view(), &r, &out), 0);
  EXPECT_EQ(out, 1);
  // An offset no block holds.
  r.third = 900;
  EXPECT_EQ(cmd_value_block_number_get(ctx(), view(), &r, &out), ZK_ERR_GENERAL);
  // With the document's fallback it is block 1.
  document_.block_fallback = 1;
  entries_[2].start = 60;
  EXPECT_EQ(cmd_value_block_number_get(ctx(), view(), &r, &out), 0);
  EXPECT_EQ(out, 61);
  // A flow the item does not hold.
  EngineValueRecord elsewhere = record(8, 0, 0);
  out = 5;
  EXPECT_EQ(cmd_value_block_number_get(ctx(), view(), &elsewhere, &out), 0);
  // As with the per cent, a flow that is not held counts as success with 0, so callers must treat
  // 0 as "no number"; blocks start at 1.
  EXPECT_EQ(out, 0);
}

// The order is 1 when the second place lies further on, -1 when the first does and 0 when they are
// equal. Pages are compared before offsets: offset 50 on page 1 comes before offset 5 on page 3.
TEST_F(ValueRecords, CompareOrdersPlaces) {
  ZkContentHeader second{};
  second.kind_flags = 1;
  text_flow(7, 1);
  hold(&second, 9, 3, 0);
  struct Case {
    EngineValueRecord a, b;
    int32_t result;
    int16_t order;
  };
  // A record with flow id 0 names no place and sorts before any named one, but two of them are an
  // error. Within one flow the offset -1 sorts before every real offset, 3 included.
  const Case cases[] = {
      {record(0), record(0), ZK_ERR_ARGUMENT, 0},
      {record(0), record(7), 0, 1},
      {record(7), record(0), 0, -1},
      {record(7, 0, 50), record(9, 0, 5), 0, 1},   // earlier page
      {record(9, 0, 5), record(7, 0, 50), 0, -1},  // later page
      {record(7, 0, -1), record(7, 0, 3), 0, 1},
      {record(7, 0, -1), record(7, 0, -1), 0, 0},
      {record(7, 0, 3), record(7, 0, -1), 0, -1},
      {record(7, 0, 3), record(7, 0, 4), 0, 1},
      {record(7, 0, 4), record(7, 0, 3), 0, -1},
      {record(7, 0, 4), record(7, 0, 4), 0, 0},
      {record(7), record(8), ZK_ERR_GENERAL, 0},  // b's flow not held
  };
  for (const Case& c : cases) {
    // Starts at 99 so that the failing rows also show that the output is set to 0.
    int16_t out = 99;
    EXPECT_EQ(cmd_value_compare(ctx(), view(), &c.a, &c.b, &out), c.result) << c.a.first << " " << c.b.first;
    EXPECT_EQ(out, c.order) << c.a.first << "/" << c.a.third << " vs " << c.b.first << "/" << c.b.third;
  }
}

TEST_F(ValueRecords, NeighbourPageKinds) {
  text_flow(7, 0);
  // The item's current flow is the one whose neighbours are asked for; its page is found through
  // the entries.
  item_.flow = &text_.header;
  // The item's kind bytes: their low six bits count.
  uint8_t kinds[6] = {0, 1, 0xC2, 3, 4, 5};
  item_.class_codes = kinds;
  // Six entries, the flow's at the page of the case.
  auto at_page = [&](uint32_t page) {
    forget_entries();
    // Holding a placeholder at page 5 first forces six entries. The flow then takes its own page,
    // and in the last case replaces that placeholder.
    hold(doc_item_placeholder(), 99, 5, 0);
    hold(&text_.header, 7, page, 0);
  };
  struct Case {
    uint32_t page, previous, next;
  };
  // Page 1 has code 0 before it and 0xC2 after it, giving 1 and 4. Pages 0 and 5 have a neighbour
  // on one side, and the missing side is 0, the same value as a kind that is not reported.
  const Case cases[] = {{0, 0, 2}, {1, 1, 4}, {2, 2, 0}, {3, 4, 0x20}, {4, 0, 0}, {5, 0x20, 0}};
  for (const Case& c : cases) {
    at_page(c.page);
    uint32_t previous = 9, next = 9;
    EXPECT_EQ(cmd_neighbour_page_kinds(ctx(), view(), &previous, &next), 0) << c.page;
    EXPECT_EQ(previous, c.previous) << c.page;
    EXPECT_EQ(next, c.next) << c.page;
  }
  // Without kind bytes the pages' records tell; one that cannot be read
  // reports 0.
  item_.class_codes = nullptr;
  at_page(2);
  zktest::text_model_fakes.entry_load_result = ZK_ERR_DATA_PART;
  uint32_t previous = 9, next = 9;
  // An unreadable neighbour is not an error for the caller: the result stays 0 and that side is
  // just 0.
  EXPECT_EQ(cmd_neighbour_page_kinds(ctx(), view(), &previous, &next), 0);
  EXPECT_EQ(next, 0u);
  zktest::reset_text_model_fakes();
  item_.flow = nullptr;
  // Without a current flow there is no page to look around, so this does fail, and both outputs
  // are cleared from their earlier values.
  EXPECT_EQ(cmd_neighbour_page_kinds(ctx(), view(), &previous, &next), ZK_ERR_GENERAL);
  EXPECT_EQ(previous, 0u);
  EXPECT_EQ(next, 0u);
}

TEST_F(ValueRecords, PointFieldsAreCopiedWhateverTheRecordType) {
  // The first word is arbitrary here and is not checked as a type; the two values follow it, so
  // the getters read the second and third words.
  const uint16_t point[3] = {0x4321, 120, 240};
  uint16_t out = 0;
  EXPECT_EQ(cmd_point_first_get(ctx(), view(), point, &out), 0);
  EXPECT_EQ(out, 120);
  EXPECT_EQ(cmd_point_second_get(ctx(), view(), point, &out), 0);
  EXPECT_EQ(out, 240);
  EXPECT_EQ(cmd_point_second_get(ctx(), view(), point, nullptr), ZK_ERR_ARGUMENT);
}

// The output is 0 for no override, 1 for horizontal and 2 for vertical. The sources are tried in
// order: the first part of a database-backed document, the direction fixed by the book's style,
// then the flow on the page. Each step below sets the sources to disagree, so the result shows
// which one decided.
TEST_F(ValueRecords, DirectionOverrideRules) {
  ZkContentHeader media{};
  media.kind_flags = 8;
  // A full flow record, not a bare header, because the entry gets the header's address and the
  // markup defaults are read from the record around it. This local name hides the fixture's
  // text_flow method inside this test.
  ZkFlowRecord text_flow{};
  ZkContentHeader& text = text_flow.header;
  text.kind_flags = 1;
  DocumentStyle style{};
  document_.style = &style;
  ZkContentHeader image{};
  image.kind_flags = 2;
  uint16_t out = 9;

  EXPECT_EQ(cmd_item_direction_override(ctx(), view(), &out), 0);  // nothing says anything
  EXPECT_EQ(out, 0);

  // Each hold on page 0 replaces the flow before it, so the three kinds are tried in turn: an
  // image flow gives no override, media and plain text give horizontal.
  hold(&image, 1, 0, 0);
  EXPECT_EQ(cmd_item_direction_override(ctx(), view(), &out), 0);
  EXPECT_EQ(out, 0);
  hold(&media, 1, 0, 0);
  EXPECT_EQ(cmd_item_direction_override(ctx(), view(), &out), 0);
  EXPECT_EQ(out, 1);
  hold(&text, 1, 0, 0);
  EXPECT_EQ(cmd_item_direction_override(ctx(), view(), &out), 0);
  EXPECT_EQ(out, 1);
  // The flow's markup defaults: "down" (code 1) is vertical, "right" (0) not;
  // a code without the given flag says nothing.
  text_flow.text_defaults.flags = 1u << 3;
  EXPECT_EQ(cmd_item_direction_override(ctx(), view(), &out), 0);
  EXPECT_EQ(out, 1);
  text_flow.text_defaults.flags = 0x04 | (1u << 3);
  EXPECT_EQ(cmd_item_direction_override(ctx(), view(), &out), 0);
  EXPECT_EQ(out, 2);
  text_flow.text_defaults.flags = 0x04 | (2u << 3);
  EXPECT_EQ(cmd_item_direction_override(ctx(), view(), &out), 0);
  EXPECT_EQ(out, 1);
  // Code 3 is vertical as well: with the book's direction set but not yet fixed, the flow still
  // gives 2.
  text_flow.text_defaults.flags = 0x04 | (3u << 3);

  // A direction the book fixes comes before the flow; the style's bit is set
  // for horizontal text.
  style.book_direction = 1;
  EXPECT_EQ(cmd_item_direction_override(ctx(), view(), &out), 0);
  EXPECT_EQ(out, 2);  // not fixed: the flow's
  style.book_fixed = 0x04;
  EXPECT_EQ(cmd_item_direction_override(ctx(), view(), &out), 0);
  EXPECT_EQ(out, 1);
  style.book_direction = 0;
  // The flow now says nothing and would give 1, so the 2 below can come only from the style, where
  // a clear bit means vertical.
  text_flow.text_defaults.flags = 0;
  EXPECT_EQ(cmd_item_direction_override(ctx(), view(), &out), 0);
  EXPECT_EQ(out, 2);
  style.host_set = 0x04;  // what the host asks is no override
  style.book_fixed = 0;
  EXPECT_EQ(cmd_item_direction_override(ctx(), view(), &out), 0);
  EXPECT_EQ(out, 1);
  // Fixed again with the bit clear, so the style stands for 2 while the part set up below says 1.
  style.book_fixed = 0x04;

  // A database-backed document's first part comes first of all.
  document_.kind = 1;
  value_fakes.has_parts = 1;
  value_fakes.part_direction = 1;
  EXPECT_EQ(cmd_item_direction_override(ctx(), view(), &out), 0);
  EXPECT_EQ(out, 1);
  value_fakes.part_direction = 0;  // none set: the style decides
  EXPECT_EQ(cmd_item_direction_override(ctx(), view(), &out), 0);
  EXPECT_EQ(out, 2);
  // A failure to get the parts is returned; it does not fall back to the style as a part without a
  // direction does.
  value_fakes.parts_result = ZK_ERR_GENERAL;
  EXPECT_EQ(cmd_item_direction_override(ctx(), view(), &out), ZK_ERR_GENERAL);

  view()->document = nullptr;
  EXPECT_EQ(cmd_item_direction_override(ctx(), view(), &out), ZK_ERR_GENERAL);

  // Without a style or a text flow there is nothing to read.
  uint8_t flags = 9, value = 9;
  document_.style = nullptr;
  EXPECT_EQ(eng_doc_style_direction(ctx(), &document_, &flags, &value), ZK_ERR_GENERAL);
  EXPECT_EQ(eng_flow_style_direction(ctx(), &image, &flags, &value), ZK_ERR_GENERAL);
  EXPECT_EQ(eng_flow_style_direction(ctx(), nullptr, &flags, &value), ZK_ERR_GENERAL);
  // The failed readers leave their outputs alone, unlike the neighbour kinds, which are set to 0
  // on failure.
  EXPECT_EQ(flags, 9);
}

}  // namespace
