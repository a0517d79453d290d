/*
 * Checks that an operation on a flow reaches the handler for the flow's kind, and in what order
 * the page, draw and redraw commands built on that dispatch take their steps. Many handlers are
 * fakes that log their names in one shared list and return scripted results, so a test sets the
 * kind, runs a command and compares the list. The dispatch and the commands themselves run against
 * records made by hand. The log and the scripted results persist between calls, so tests reset
 * them before steps that are judged apart.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkengine.h"
#include "tests/engine/support/EngineFixture.h"
#include "tests/engine/support/FlowOpFakes.h"
#include "tests/engine/support/MemoryBook.h"

namespace {

using Calls = std::vector<std::string>;

// The dispatch is tested against hand-built records: the image-object
// flow handlers only record their calls here.
void reset_fakes() {
  zktest::reset_flow_fakes();
  // Switched on again after each reset, so a test that resets halfway keeps the image-object
  // handlers scripted.
  zktest::flow_fakes.imgflow_scripted = true;
}

// A document with one section item whose current flow has the kind asked.
class FlowOps : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_fakes();
    // Operations that take the document find the flow through this list and current_index. A test
    // removes the current flow by setting the index to -1, and changes its kind through
    // flow_.op_kind.
    items_[0] = &item_;
    doc_.items = items_;
    doc_.item_count = 1;
    doc_.current_index = 0;
    doc_.content_kind = 1;
    doc_.display_flags = 1;
    eng_settings_init(ctx(), &style_);
    doc_.style = &style_;
    item_.document = &doc_;
    item_.flow = &flow_;
    flow_.op_kind = 1;
    f_.viewer()->document = &doc_;
  }
  void TearDown() override { reset_fakes(); }
  ZkEngineContext* ctx() { return f_.ctx(); }
  const Calls& calls() { return zktest::flow_fakes.calls; }

  zktest::EngineFixture f_;
  DocumentRecord doc_{};
  DocumentStyle style_{};
  SectionItem item_{};
  SectionItem* items_[1]{};
  ZkFlowRecord record_{};  // text flows are flow records
  // A reference into record_ and not a header of its own, so a composition set on record_ belongs
  // to the flow that the tests pass as flow_.
  ZkContentHeader& flow_ = record_.header;
};

TEST_F(FlowOps, AbortPollAsksTheViewersStopWord) {
  struct Case {
    const char* what;
    bool viewer;
    int32_t stop;
    int32_t error_before;
    int answer;
    int32_t error_after;
    int32_t aborted;
  };
  const Case cases[] = {
      {"no viewer: stop", false, 0, 0, 1, 0, 0},
      {"no stop asked", true, 0, 0, 0, 0, 0},
      {"a stop word other than 1", true, 2, 0, 0, 0, 0},
      {"stop: -253 recorded", true, 1, 0, 1, ZK_ERR_ABORTED, 1},
      {"stop keeps an earlier error", true, 1, ZK_ERR_NO_MEMORY, 1, ZK_ERR_NO_MEMORY, 1},
  };
  // The answer says whether to stop, so a context without a viewer answers 1. A stop word of 1
  // also raises the abort flag and records -253, unless abort_status already holds an error, which
  // is then kept.
  for (const Case& c : cases) {
    ViewerRecord* v = f_.viewer();
    v->stop_request = c.stop;
    v->abort_status = c.error_before;
    v->abort_flag = 0;
    // v still points at the record when the global pointer is cleared, so the case without a
    // viewer can check that nothing was written to it.
    f_.globals()->viewer = c.viewer ? v : nullptr;
    EXPECT_EQ(obj_viewer_busy_check(ctx()), c.answer) << c.what;
    EXPECT_EQ(v->abort_status, c.error_after) << c.what;
    EXPECT_EQ(v->abort_flag, c.aborted) << c.what;
  }
  f_.globals()->viewer = f_.viewer();
}

// Both setters work on one chain, from the context to its viewer and from there to the document.
// Setting the document therefore writes into whichever viewer is current, here other, and does
// nothing when there is none.
TEST_F(FlowOps, CurrentViewerAndDocument) {
  ViewerRecord other{};
  DocumentRecord second{};
  other.document = &second;
  obj_set_current_viewer(ctx(), &other);
  EXPECT_EQ(eng_current_document(ctx()), &second);
  obj_set_current_document(ctx(), &doc_);
  EXPECT_EQ(other.document, &doc_);
  obj_set_current_viewer(ctx(), nullptr);
  EXPECT_EQ(eng_current_document(ctx()), nullptr);
  obj_set_current_document(ctx(), &second);  // no viewer: nothing to store in
  // other and second are locals, so the fixture's viewer is put back before they go out of scope.
  obj_set_current_viewer(ctx(), f_.viewer());
}

TEST_F(FlowOps, ScreenDirectionBits) {
  struct Case {
    uint16_t flags;
    uint32_t bit0;
    uint16_t expected;
  };
  // Input bits are kept and screen bits added. 0x000A gains 0x0080 in both cases, plus 0x0200 when
  // bit 0 is set or 0x0100 when it is clear; 0x0005 gains 0x0040 with those two swapped. So 0x000A
  // with bit 0 set becomes 0x000A + 0x0280 = 0x028A. With no input bits nothing is added.
  const Case cases[] = {
      {0x000A, 1, 0x028A}, {0x000A, 0, 0x018A}, {0x0005, 0, 0x0245}, {0x0005, 1, 0x0145},
      {0x0030, 0, 0x00F0}, {0x0030, 1, 0x0330}, {0x0000, 1, 0x0000},
  };
  for (const Case& c : cases)
    EXPECT_EQ(obj_flags_direction_bits(c.bit0, c.flags), c.expected) << std::hex << c.flags << " bit0 " << c.bit0;

  // Through the dispatcher: the handler's flags get the document's bits.
  zktest::flow_fakes.paging_flags = 0x000A;
  uint16_t flags = 0;
  doc_.writing_mode = 1;
  ASSERT_EQ(obj_paging_flags(ctx(), &doc_, &flags), 0);
  EXPECT_EQ(flags, 0x028A);
  // The low bit of 4 is clear, so this matches the rows with bit 0 at 0: the mode's low bit picks
  // the direction, not whether the mode is zero.
  doc_.writing_mode = 4;
  ASSERT_EQ(obj_paging_flags(ctx(), &doc_, &flags), 0);
  EXPECT_EQ(flags, 0x018A);
  EXPECT_EQ(obj_flags_add_directions(nullptr, &flags), ZK_ERR_GENERAL);
  EXPECT_EQ(obj_flags_add_directions(&doc_, nullptr), ZK_ERR_GENERAL);
}

TEST_F(FlowOps, FlagQueriesFailWithoutAFlowOrAHandler) {
  zktest::flow_fakes.paging_flags = 0x000A;
  zktest::flow_fakes.edge_flags = 0x0008;
  uint16_t paging = 7;
  // The queries clear their output before they can fail: the preset 7 has to be gone even where an
  // error comes back.
  int16_t edge = 7;
  EXPECT_EQ(obj_paging_flags(ctx(), &doc_, nullptr), ZK_ERR_GENERAL);
  EXPECT_EQ(obj_edge_flags(ctx(), &doc_, nullptr), ZK_ERR_GENERAL);

  doc_.current_index = -1;  // no current item
  EXPECT_EQ(obj_paging_flags(ctx(), &doc_, &paging), ZK_ERR_GENERAL);
  EXPECT_EQ(paging, 0);
  EXPECT_EQ(obj_edge_flags(ctx(), &doc_, &edge), ZK_ERR_GENERAL);
  EXPECT_EQ(edge, 0);
  doc_.current_index = 0;

  // With no current item the answer is -255; with a flow whose kind has an empty slot it is -252.
  // In both cases no handler is called.
  flow_.op_kind = 5;  // a kind without handlers
  paging = 7;
  EXPECT_EQ(obj_paging_flags(ctx(), &doc_, &paging), ZK_ERR_ARGUMENT);
  EXPECT_EQ(paging, 0);
  EXPECT_EQ(obj_edge_flags(ctx(), &doc_, &edge), ZK_ERR_ARGUMENT);
  EXPECT_TRUE(calls().empty());

  flow_.op_kind = 8;
  ASSERT_EQ(obj_edge_flags(ctx(), &doc_, &edge), 0);
  EXPECT_EQ(edge, 0x0008);
  EXPECT_EQ(calls(), (Calls{"obj_imgflow_edge_flags"}));
}

// Every operation: the handler each filled slot reaches, and the empty-slot
// answer of kinds 3 to 7 (no call made).
TEST_F(FlowOps, EveryTableReachesItsHandlerPerKind) {
  DrawRequest request{};
  obj_region_init(&request, 0, 0, 0, 0, 0, 0, 1, 0);
  uint16_t u16 = 0;
  int16_t i16 = 0;
  int32_t i32 = 0;
  uint32_t dir = 0;
  TextPosition position{};
  uint16_t text[4]{};
  ZkContentHeader* f = &flow_;
  DocumentRecord* d = &doc_;
  SectionItem* it = &item_;
  ZkEngineContext* c = ctx();
  using Call = std::function<int()>;
  // k1, k2 and k8 name the last call expected for kinds 1, 2 and 8. An empty string means the
  // operation returns 0 without logging a call, and null leaves that kind out of the check. The
  // last field is the answer for kinds 3 to 7, which is 0, -252 or -255 depending on the
  // operation.
  struct Op {
    const char* name;
    Call call;
    const char* k1;
    const char* k2;
    const char* k8;
    int empty;
  };
  // The lambdas capture by reference, so one row serves all kinds: the loops below change
  // flow_.op_kind and call it again. Operations without a flow argument, such as jump_forward,
  // reach the same flow through the document or the item.
  const Op ops[] = {
      {"resource_reset", [&] { return flow_op_resource_reset(c, f, it, &request); }, "obj_text_resource_reset",
       "", "obj_imgflow_resource_reset", 0},
      {"pre_forward", [&] { return flow_op_pre_forward(c, f, d, 0x1F0F7B, &i32); }, "obj_text_pre_forward",
       nullptr, "obj_imgflow_pre_forward", ZK_ERR_ARGUMENT},
      {"pre_backward", [&] { return flow_op_pre_backward(c, f, d, 1, &i32); }, "obj_text_pre_backward",
       nullptr, "obj_imgflow_pre_backward", ZK_ERR_ARGUMENT},
      {"paging_flags", [&] { return flow_op_paging_flags(c, f, d, &u16); }, "obj_text_paging_flags",
       nullptr, "obj_imgflow_paging_flags", ZK_ERR_ARGUMENT},
      {"edge_flags", [&] { return flow_op_edge_flags(c, f, d, &i16); }, "obj_text_edge_flags",
       nullptr, "obj_imgflow_edge_flags", ZK_ERR_ARGUMENT},
      {"step_forward", [&] { return flow_op_step_forward(c, f, d, 0, nullptr); }, "obj_text_step_forward",
       nullptr, "obj_imgflow_step_forward", 0},
      {"step_backward", [&] { return flow_op_step_backward(c, f, d, 0, nullptr); }, "obj_text_step_backward",
       nullptr, "obj_imgflow_step_backward", 0},
      {"page_next", [&] { return flow_op_page_next(c, f, d, 0); }, "obj_text_page_next", nullptr,
       "obj_imgflow_page_next", ZK_ERR_GENERAL},
      {"page_prev", [&] { return flow_op_page_prev(c, f, d, 0); }, "obj_text_page_prev", nullptr,
       "obj_imgflow_page_prev", ZK_ERR_GENERAL},
      {"jump_forward", [&] { return flow_op_jump_forward(c, d, 0, nullptr); }, "obj_text_jump_forward", "", "", 0},
      {"jump_backward", [&] { return flow_op_jump_backward(c, d, 0, nullptr); }, "obj_text_jump_backward", "", "",
       0},
      {"activate_object", [&] { return flow_op_activate_object(c, f, d, f, 1, 2); }, "obj_text_activate_object",
       nullptr, "obj_imgflow_activate_object", ZK_ERR_GENERAL},
      // The text kinds render and draw through the page draw (a search page
      // through its own drawer; the text flow here has nothing composed).
      {"render", [&] { return flow_op_render(c, f, it, &request); }, "", nullptr,
       "obj_imgflow_render", ZK_ERR_GENERAL},
      {"draw", [&] { return flow_op_draw(c, f, it, &request); }, "", nullptr, "obj_imgflow_draw",
       ZK_ERR_GENERAL},
      {"default_request", [&] { return flow_op_default_request(c, it, &request, 0, 0); }, "", "",
       "obj_imgflow_default_request", ZK_ERR_ARGUMENT},
      {"enter_start", [&] { return flow_op_enter_start(c, f, d, 0, 1); }, "obj_flow_enter_start",
       "obj_flow_enter_start", "obj_imgflow_enter_start", ZK_ERR_GENERAL},
      {"enter_last_end", [&] { return flow_op_enter_last_end(c, f, d, 0); }, "obj_flow_enter_end",
       "obj_flow_enter_end", "obj_imgflow_enter_last", ZK_ERR_GENERAL},
      {"enter_prev_end", [&] { return flow_op_enter_prev_end(c, f, d, 0); }, "obj_flow_enter_end",
       "obj_flow_enter_end", "obj_imgflow_enter_prev_end", ZK_ERR_GENERAL},
      {"leave", [&] { return flow_op_leave(c, f, d); }, "obj_text_leave", nullptr, "obj_imgflow_leave",
       ZK_ERR_ARGUMENT},
      {"enter", [&] { return flow_op_enter(c, f, d, &dir); }, "obj_text_enter", nullptr,
       "obj_imgflow_enter", ZK_ERR_ARGUMENT},
      {"apply_direction", [&] { return flow_op_apply_direction(c, f, d); }, "obj_text_apply_direction",
       "obj_flow_activate_fixed", "obj_flow_activate_fixed", 0},
      {"recompose", [&] { return flow_op_recompose(c, f, d, 0); }, "obj_text_recompose", nullptr,
       "obj_imgflow_recompose", ZK_ERR_GENERAL},
      {"start_position", [&] { return flow_op_start_position(c, d, &position); }, nullptr,
       nullptr, nullptr, ZK_ERR_ARGUMENT},
      {"position_c", [&] { return flow_op_position_c(c, d, &position); }, nullptr,
       nullptr, nullptr, ZK_ERR_ARGUMENT},
      {"end_position", [&] { return flow_op_end_position(c, d, &position); }, nullptr,
       nullptr, nullptr, ZK_ERR_ARGUMENT},
      {"free", [&] { return flow_op_free(c, f); }, nullptr, nullptr, "obj_imgflow_free",
       ZK_ERR_ARGUMENT},
      {"unload", [&] { return flow_op_unload(c, f, it); }, "obj_text_unload", "", "obj_imgflow_unload", 0},
      {"preload", [&] { return flow_op_preload(c, f, it, &request); }, "obj_textflow_preload",
       nullptr, "obj_imgflow_preload", ZK_ERR_GENERAL},
      {"enter_at", [&] { return flow_op_enter_at(c, f, d, 1, 2); }, "obj_text_enter_at", nullptr,
       "obj_imgflow_enter_at", ZK_ERR_ARGUMENT},
      {"extract_text", [&] { return flow_op_extract_text(c, f, d, sizeof text, text); }, "obj_text_extract", "",
       "", 0},
      {"unit_of_position", [&] { return flow_op_unit_of_position(c, f, 5, &i32); }, "obj_text_unit_of_position",
       nullptr, "obj_imgflow_unit_of_position", 0},
      {"unit_position", [&] { return flow_op_unit_position(c, f, d, 0, &i32); }, nullptr,
       nullptr, "obj_imgflow_unit_position", ZK_ERR_ARGUMENT},
  };
  // Adding or removing a row means changing this count, so an operation cannot drop out of the
  // check unnoticed.
  static_assert(sizeof ops / sizeof ops[0] == 32);
  for (const Op& op : ops) {
    const struct {
      uint8_t kind;
      const char* handler;
    } kinds[] = {{1, op.k1}, {2, op.k2}, {8, op.k8}};
    for (const auto& k : kinds) {
      if (!k.handler) continue;  // kinds whose handler is already built elsewhere
      reset_fakes();
      flow_.op_kind = k.kind;
      const int rc = op.call();
      const std::string expected = k.handler;
      if (expected.empty()) {
        // An empty slot of a filled kind, or a handler that calls no stand-in.
        EXPECT_TRUE(calls().empty()) << op.name << " kind " << +k.kind;
        EXPECT_EQ(rc, 0) << op.name << " kind " << +k.kind;
      } else {
        ASSERT_FALSE(calls().empty()) << op.name << " kind " << +k.kind;
        // Comparing the last call alone leaves room for others logged on the way to the handler.
        EXPECT_EQ(calls().back(), expected) << op.name << " kind " << +k.kind;
        EXPECT_EQ(rc, 0) << op.name << " kind " << +k.kind;
      }
    }
    for (uint8_t kind = 3; kind <= 7; ++kind) {
      reset_fakes();
      flow_.op_kind = kind;
      EXPECT_EQ(op.call(), op.empty) << op.name << " kind " << +kind;
      EXPECT_TRUE(calls().empty()) << op.name << " kind " << +kind;
    }
    // A flow that takes part in no table, and no flow at all.
    reset_fakes();
    // Kind 0 is refused with -255 even by operations whose empty slot answers 0, such as unload.
    flow_.op_kind = 0;
    EXPECT_EQ(op.call(), ZK_ERR_GENERAL) << op.name;
    EXPECT_TRUE(calls().empty()) << op.name;
  }
  flow_.op_kind = 1;
}

TEST_F(FlowOps, NewTextFlowsTakePartAsKindOne) {
  ZkFlowRecord flow{};
  // 9 is none of the kinds used in these tests, so the 1 found below must have been written by
  // eng_flow_init.
  flow.header.op_kind = 9;
  ASSERT_EQ(eng_flow_init(&flow), 0);
  EXPECT_EQ(flow.header.op_kind, 1);
}

TEST_F(FlowOps, HandlerResultsPassThrough) {
  // The dispatch hands a handler's code back unchanged, whereas the page commands tested further
  // down turn a failing page step into -255.
  zktest::flow_fakes.results["obj_imgflow_recompose"] = ZK_ERR_ABORTED;
  flow_.op_kind = 8;
  EXPECT_EQ(flow_op_recompose(ctx(), &flow_, &doc_, 0), ZK_ERR_ABORTED);
  flow_.op_kind = 2;
  // A search page keeps the caller's unit number untouched when it has no
  // extraction, and its buffer too.
  uint16_t text[2] = {0x41, 0x42};
  EXPECT_EQ(flow_op_extract_text(ctx(), &flow_, &doc_, sizeof text, text), 0);
  EXPECT_EQ(text[0], 0x41);
  // This operation answers 0 for a kind with an empty slot and stores nothing, so the -1 set
  // beforehand is what the caller still finds.
  flow_.op_kind = 4;
  int32_t unit = -1;
  EXPECT_EQ(flow_op_unit_of_position(ctx(), &flow_, 3, &unit), 0);
  EXPECT_EQ(unit, -1);
  EXPECT_EQ(flow_op_unit_position(ctx(), nullptr, &doc_, 0, &unit), ZK_ERR_GENERAL);
  doc_.current_index = -1;
  TextPosition position{};
  EXPECT_EQ(flow_op_start_position(ctx(), &doc_, &position), ZK_ERR_GENERAL);
}

TEST_F(FlowOps, PreStepsAcceptOnlyTheKnownMasks) {
  int32_t done = 0;
  // A mask is accepted as a whole value and not bit by bit: 0x1F0F7B passes, while 0x1F0F7A and
  // 0x1F0F79, one bit away from it, are refused before a handler runs.
  for (uint32_t mask : {1u, 0x1F0F78u, 0x1F0F7Bu}) {
    reset_fakes();
    EXPECT_EQ(flow_op_pre_forward(ctx(), &flow_, &doc_, mask, &done), 0) << std::hex << mask;
    EXPECT_EQ(calls(), (Calls{"obj_text_pre_forward"}));
  }
  for (uint32_t mask : {0u, 2u, 0x1F0F7Au, 0x1F0F79u, 0xFFFFFFFFu}) {
    reset_fakes();
    EXPECT_EQ(flow_op_pre_backward(ctx(), &flow_, &doc_, mask, &done), ZK_ERR_GENERAL) << std::hex << mask;
    EXPECT_TRUE(calls().empty());
  }
}

TEST_F(FlowOps, PageCommands) {
  struct Case {
    const char* what;
    bool forward;
    int32_t done;
    uint16_t paging;
    int16_t edge;
    Calls calls;
  };
  // A turn runs the pre-step, reads the paging and edge flags, then makes at most one move.
  // Forward looks for the bits of 0x000A and goes to the next flow when the edge flags hold
  // 0x0008; backward does the same with 0x0005 and 0x0004. The refresh follows a move and is left
  // out when nothing moved.
  const Case cases[] = {
      {"forward inside the flow", true, 0, 0x000A, 0, {"obj_text_pre_forward", "obj_text_paging_flags",
       "obj_text_edge_flags", "obj_text_page_next", "cmd_view_refresh_item"}},
      {"forward on the flow's last page: next flow", true, 0, 0x000A, 0x0008, {"obj_text_pre_forward",
       "obj_text_paging_flags", "obj_text_edge_flags", "obj_step_next_flow", "cmd_view_refresh_item"}},
      {"last page of the last flow: no move", true, 0, 0x0005, 0x000A, {"obj_text_pre_forward",
       "obj_text_paging_flags", "obj_text_edge_flags"}},
      {"forward blocked by 0x4000", true, 0, 0x4002, 0, {"obj_text_pre_forward", "obj_text_paging_flags",
       "obj_text_edge_flags"}},
      {"the kind turned the page itself", true, 1, 0x000A, 0, {"obj_text_pre_forward"}},
      {"backward inside the flow", false, 0, 0x0005, 0, {"obj_text_pre_backward", "obj_text_paging_flags",
       "obj_text_edge_flags", "obj_text_page_prev", "cmd_view_refresh_item"}},
      {"backward on the first page: previous flow", false, 0, 0x0005, 0x0004, {"obj_text_pre_backward",
       "obj_text_paging_flags", "obj_text_edge_flags", "obj_step_prev_flow", "cmd_view_refresh_item"}},
      {"backward blocked by 0x2000", false, 0, 0x2001, 0, {"obj_text_pre_backward", "obj_text_paging_flags",
       "obj_text_edge_flags"}},
  };
  // The third row has edge bit 0x0008 yet stays put, because its paging flags, 0x0005, hold
  // neither forward bit: the edge decides where to go, not whether. A pre-step that reports done =
  // 1 ends the command before the flags are read.
  for (const Case& c : cases) {
    reset_fakes();
    zktest::flow_fakes.done = c.done;
    zktest::flow_fakes.paging_flags = c.paging;
    zktest::flow_fakes.edge_flags = c.edge;
    const int rc = c.forward ? obj_page_turn_forward(ctx(), &doc_, 0) : obj_page_turn_backward(ctx(), &doc_, 0);
    EXPECT_EQ(rc, 0) << c.what;
    EXPECT_EQ(calls(), c.calls) << c.what;
  }
}

TEST_F(FlowOps, PageCommandFailures) {
  // A failing step becomes -255; no refresh follows.
  zktest::flow_fakes.paging_flags = 0x000A;
  zktest::flow_fakes.results["obj_text_page_next"] = ZK_ERR_ABORTED;
  EXPECT_EQ(obj_page_turn_forward(ctx(), &doc_, 0), ZK_ERR_GENERAL);
  EXPECT_EQ(calls().back(), "obj_text_page_next");

  // A failing pre-step is the command's result.
  reset_fakes();
  zktest::flow_fakes.results["obj_text_pre_backward"] = ZK_ERR_NO_MEMORY;
  EXPECT_EQ(obj_page_turn_backward(ctx(), &doc_, 0), ZK_ERR_NO_MEMORY);
  EXPECT_EQ(calls(), (Calls{"obj_text_pre_backward"}));

  // An error already in the viewer: the move stands, no refresh.
  reset_fakes();
  zktest::flow_fakes.paging_flags = 0x000A;
  // The pending error does not prevent the page step. It is honoured afterwards, so the log ends
  // with the step and the command still answers 0.
  f_.viewer()->abort_status = ZK_ERR_NO_MEMORY;
  EXPECT_EQ(obj_page_turn_forward(ctx(), &doc_, 0), 0);
  EXPECT_EQ(calls().back(), "obj_text_page_next");
  f_.viewer()->abort_status = 0;

  doc_.current_index = -1;
  EXPECT_EQ(obj_page_turn_forward(ctx(), &doc_, 0), ZK_ERR_GENERAL);
}

TEST_F(FlowOps, LeavingAnItemUnloadsOnlyTheTextFlow) {
  ZkContentHeader search{};
  search.op_kind = 2;
  // Both kinds answer 0, but the unload slot of kind 2 is empty, so two calls leave one entry in
  // the log.
  for (ZkContentHeader* flow : {&flow_, &search}) EXPECT_EQ(flow_op_unload(ctx(), flow, &item_), 0);
  EXPECT_EQ(calls(), (Calls{"obj_text_unload"}));
}

// ---------------------------------------------------------------- draw requests

TEST_F(FlowOps, RegionInitSetsEveryFieldAndUnsetsThePoints) {
  DrawRequest r;
  // Filled with a pattern first, so a field that the init skipped would keep its 0x5A bytes and
  // not pass as a zero by chance.
  std::memset(&r, 0x5A, sizeof r);
  ASSERT_EQ(obj_region_init(&r, 3, 4, 9, 17, -2, 5, 1, 1), 0);
  EXPECT_EQ(r.first_line, 3);
  EXPECT_EQ(r.clip_start, 4);
  EXPECT_EQ(r.last_line, 9);
  EXPECT_EQ(r.clip_end, 17);
  EXPECT_EQ(r.block_shift, -2);
  EXPECT_EQ(r.writing_mode, 5);
  EXPECT_EQ(r.paint, 1);
  EXPECT_EQ(r.refetch, 1);
  // Two points and two clips make 2 + 4 + 2 + 4 = 12 values. The unset mark is -32768, the lowest
  // int16_t, since 0 is a usable coordinate.
  std::vector<int16_t> points(r.from_point, r.from_point + 2);
  points.insert(points.end(), r.from_clip, r.from_clip + 4);
  points.insert(points.end(), r.to_point, r.to_point + 2);
  points.insert(points.end(), r.to_clip, r.to_clip + 4);
  EXPECT_EQ(points, std::vector<int16_t>(12, -32768));
  EXPECT_EQ(r.flags, 0);
  EXPECT_EQ(obj_region_init(nullptr, 0, 0, 0, 0, 0, 0, 0, 0), ZK_ERR_ARGUMENT);
}

TEST_F(FlowOps, DefaultRequestShowsTheRecordedRange) {
  item_.first_line = 12;
  item_.last_line = 20;
  item_.clip_start = 3;
  item_.clip_end = 40;
  DrawRequest r{};
  // Lines and clips come from the item, shift and mode from the caller. Refetch stays 0 here,
  // while a full render sets it to 1.
  ASSERT_EQ(flow_op_default_request(ctx(), &item_, &r, 6, 7), 0);
  EXPECT_EQ(r.first_line, 12);
  EXPECT_EQ(r.last_line, 20);
  EXPECT_EQ(r.clip_start, 3);
  EXPECT_EQ(r.clip_end, 40);
  EXPECT_EQ(r.block_shift, 6);
  EXPECT_EQ(r.writing_mode, 7);
  EXPECT_EQ(r.paint, 1);
  EXPECT_EQ(r.refetch, 0);
  EXPECT_EQ(r.to_clip[3], -32768);
  EXPECT_EQ(obj_textflow_default_request(ctx(), nullptr, &r, 0, 0), ZK_ERR_ARGUMENT);
  EXPECT_EQ(obj_textflow_default_request(ctx(), &item_, nullptr, 0, 0), ZK_ERR_ARGUMENT);
}

TEST_F(FlowOps, RenderResetsPreloadsThenDraws) {
  DrawRequest r{};
  // The last argument sets refetch to 0, so the 1 found after the call was written by the render
  // into the caller's own request.
  obj_region_init(&r, 1, 0, 4, 9, 0, 1, 1, 0);
  ASSERT_EQ(obj_flow_render(ctx(), &flow_, &item_, &r), 0);
  EXPECT_EQ(calls(), (Calls{"obj_textflow_preload"}));  // the levels reset is the real one
  EXPECT_EQ(r.refetch, 1);  // the render asks the draw to fetch the page view again

  // A failing reset or preload: -255 and nothing drawn.
  for (const char* failing : {"obj_textflow_preload"}) {
    reset_fakes();
    zktest::flow_fakes.results[failing] = ZK_ERR_NO_MEMORY;
    EXPECT_EQ(obj_flow_render(ctx(), &flow_, &item_, &r), ZK_ERR_GENERAL) << failing;
    EXPECT_EQ(calls().back(), failing);
  }

  // A failing draw (a composition without its lines) fails the render.
  reset_fakes();
  // The empty state has a null line array, which makes the draw fail after the reset and the
  // preload have succeeded. This covers the last of the three steps.
  CompositionState state{};
  record_.comp_state = &state;
  EXPECT_EQ(obj_flow_render(ctx(), &flow_, &item_, &r), ZK_ERR_GENERAL);
  record_.comp_state = nullptr;

  EXPECT_EQ(obj_flow_render(ctx(), nullptr, &item_, &r), ZK_ERR_ARGUMENT);
  // A null flow counts as a bad argument, -252, but an item that has lost its document gives -255.
  item_.document = nullptr;
  EXPECT_EQ(obj_flow_render(ctx(), &flow_, &item_, &r), ZK_ERR_GENERAL);
  item_.document = &doc_;
}

TEST_F(FlowOps, RenderStopsOnAbortAndMarksSearchPagesShown) {
  DrawRequest r{};
  obj_region_init(&r, 0, 0, 0, 0, 0, 0, 1, 0);
  // The stop is noticed before the preload, hence the empty log. The render itself answers -255;
  // the -253 that tells an abort from other failures is found in the viewer's abort_status.
  f_.viewer()->stop_request = 1;
  EXPECT_EQ(obj_textflow_render(ctx(), &flow_, &item_, &r), ZK_ERR_GENERAL);
  EXPECT_EQ(f_.viewer()->abort_status, ZK_ERR_ABORTED);
  EXPECT_TRUE(calls().empty());
  f_.viewer()->stop_request = 0;
  f_.viewer()->abort_status = 0;

  SearchPage* page = doc_search_page_new(ctx());
  ASSERT_NE(page, nullptr);
  ZkBaseSize size{8, 1};
  // The size is a local lent to the document for the search page. It and item_.flow are both taken
  // back before the page is freed, so neither record is left pointing at something gone.
  doc_.base_size = &size;
  ASSERT_EQ(doc_search_page_init(ctx(), page), 0);
  item_.flow = page;
  ASSERT_EQ(obj_textflow_render(ctx(), &page->header, &item_, &r), 0);
  EXPECT_EQ(item_.shown_state_a, 1);
  EXPECT_EQ(item_.shown_state_b, 1);
  item_.flow = &flow_;
  doc_.base_size = nullptr;
  EXPECT_EQ(doc_search_page_free(ctx(), page), 0);
}

// Names the change from the state it finds, which is still the one before the change: running
// means the object is about to stop, and any other state means it is about to start.
int32_t record_object(PageObjectFrame*, PageObject* object) {
  zktest::flow_op_called(object->state == kPageObjectRunning ? "object stopped" : "object started");
  return 0;
}

TEST_F(FlowOps, DrawStopsTheRunningPageObjectAroundThePage) {
  PageObject object{};
  object.callback = record_object;
  // The stop needs three things: a running object, display switched on and painting not suspended.
  // The cases at the end take away one at a time and expect the state to stay as it was.
  object.state = kPageObjectRunning;
  doc_.page_object = &object;
  flow_.op_kind = 8;  // the stand-in page draw records its call
  DrawRequest r{};
  obj_region_init(&r, 0, 0, 0, 0, 0, 0, 1, 0);
  ASSERT_EQ(obj_flow_draw(ctx(), &flow_, &item_, &r), 0);
  EXPECT_EQ(calls(), (Calls{"object stopped", "obj_imgflow_draw", "object started"}));

  // Also restarted after a failing draw; the failure is the result.
  reset_fakes();
  zktest::flow_fakes.results["obj_imgflow_draw"] = ZK_ERR_NO_MEMORY;
  EXPECT_EQ(obj_flow_draw(ctx(), &flow_, &item_, &r), ZK_ERR_NO_MEMORY);
  EXPECT_EQ(calls(), (Calls{"object stopped", "obj_imgflow_draw", "object started"}));

  // A stopped object, display off or painting suspended: not touched.
  reset_fakes();
  struct Case {
    int32_t state;
    uint8_t display;
    int32_t suspended;
  } cases[] = {{kPageObjectStopped, 1, 0}, {kPageObjectRunning, 0, 0}, {kPageObjectRunning, 1, 1}};
  for (const Case& c : cases) {
    reset_fakes();
    object.state = c.state;
    doc_.display_flags = c.display;
    doc_.painting_suspended = c.suspended;
    EXPECT_EQ(obj_flow_draw(ctx(), &flow_, &item_, &r), 0);
    EXPECT_EQ(calls(), (Calls{"obj_imgflow_draw"}));
    EXPECT_EQ(object.state, c.state);
  }
  doc_.page_object = nullptr;
}

// The host callback is a plain function and cannot capture, so its log and its answer are globals
// that the test sets before use.
std::vector<int32_t> g_host_states;
int32_t g_host_answer = 0;
int32_t record_host_object(void*, int32_t, const HostObjectReport* r) {
  g_host_states.push_back(r->state);
  return g_host_answer;
}

TEST_F(FlowOps, PaintedDrawTellsTheHostOfItsObjects) {
  zktest::book = {{"clip.mp4", std::string(64, 'v')}};
  f_.globals()->book_resources = &zktest::kMemoryBook;
  f_.viewer()->object_callback = record_host_object;
  g_host_states.clear();
  g_host_answer = 0;
  HostObjectList* list = lay_objects_alloc(ctx());
  ASSERT_EQ(lay_objects_init(ctx(), list), 0);
  doc_.host_objects = list;
  ResourceRef res{};
  res.name = const_cast<char*>("clip.mp4");
  res.kind = 13;
  res.width = 40;
  res.height = 30;
  ObjectNode node{};
  node.resource = &res;
  const int16_t at[2] = {10, 20};
  const int16_t clip[4] = {10, 20, 40, 30};
  // Kind 8 selects the scripted page draw, so the same request can be made to succeed first and
  // fail later.
  flow_.op_kind = 8;
  DrawRequest r{};
  obj_region_init(&r, 0, 0, 0, 0, 0, 0, 1, 0);

  ASSERT_EQ(lay_object_run_register(ctx(), list, &node, at, clip), 0);
  ASSERT_EQ(obj_flow_draw(ctx(), &flow_, &item_, &r), 0);
  EXPECT_EQ(g_host_states, (std::vector<int32_t>{kHostObjShown1}));

  // Not painted, or a failing draw: the host hears nothing.
  g_host_states.clear();
  doc_.painting_suspended = 1;
  EXPECT_EQ(obj_flow_draw(ctx(), &flow_, &item_, &r), 0);
  doc_.painting_suspended = 0;
  zktest::flow_fakes.results["obj_imgflow_draw"] = ZK_ERR_NO_MEMORY;
  EXPECT_EQ(obj_flow_draw(ctx(), &flow_, &item_, &r), ZK_ERR_NO_MEMORY);
  EXPECT_TRUE(g_host_states.empty());

  // A host that refuses the report fails the draw.
  zktest::flow_fakes.results["obj_imgflow_draw"] = ZK_OK;
  // Registered again so that the last draw has an object to report. The log then holds one state,
  // which shows the host was asked, and its answer of 7 reaches the caller as -255.
  ASSERT_EQ(lay_object_run_register(ctx(), list, &node, at, clip), 0);
  g_host_answer = 7;
  EXPECT_EQ(obj_flow_draw(ctx(), &flow_, &item_, &r), ZK_ERR_GENERAL);
  EXPECT_EQ(g_host_states.size(), 1u);

  doc_.host_objects = nullptr;
  f_.viewer()->object_callback = nullptr;
  EXPECT_EQ(lay_objects_free(ctx(), list), 0);
}

TEST_F(FlowOps, ItemRedraw) {
  // A document without content and items draws nothing.
  doc_.content_kind = 0;
  doc_.item_count = 0;
  EXPECT_EQ(obj_item_redraw(ctx(), &item_, 0, 0), 0);
  EXPECT_TRUE(calls().empty());
  doc_.content_kind = 1;
  doc_.item_count = 1;

  item_.first_line = 5;
  item_.last_line = 8;
  ASSERT_EQ(obj_item_redraw(ctx(), &item_, -3, 1), 0);
  EXPECT_TRUE(calls().empty());  // the text page draw, nothing composed
  // Kind 1 ran the real text draw and logged nothing. Kind 8 makes the two steps visible: the
  // default request is built first and then drawn.
  flow_.op_kind = 8;
  ASSERT_EQ(obj_item_redraw(ctx(), &item_, -3, 1), 0);
  EXPECT_EQ(calls(), (Calls{"obj_imgflow_default_request", "obj_imgflow_draw"}));

  // An image-object flow under a running animation is redrawn by it.
  reset_fakes();
  flow_.op_kind = 8;
  // While the animation runs, the default request and the page draw are both bypassed: the one
  // logged call is the whole redraw.
  doc_.animation_running = 1;
  EXPECT_EQ(obj_item_redraw(ctx(), &item_, 0, 0), 0);
  EXPECT_EQ(calls(), (Calls{"obj_imgflow_animation_redraw"}));
  doc_.animation_running = 0;

  // Without a default request: -252; a failing draw: -255.
  reset_fakes();
  flow_.op_kind = 3;
  EXPECT_EQ(obj_item_redraw(ctx(), &item_, 0, 0), ZK_ERR_ARGUMENT);
  flow_.op_kind = 8;
  zktest::flow_fakes.results["obj_imgflow_draw"] = ZK_ERR_NO_MEMORY;
  EXPECT_EQ(obj_item_redraw(ctx(), &item_, 0, 0), ZK_ERR_GENERAL);
  // A failing request keeps its own code, while a failing draw becomes -255. The draw is still
  // scripted to fail here, so ZK_ERR_NO_MEMORY coming back shows that the request failed first and
  // ended the redraw.
  zktest::flow_fakes.results["obj_imgflow_default_request"] = ZK_ERR_NO_MEMORY;
  EXPECT_EQ(obj_item_redraw(ctx(), &item_, 0, 0), ZK_ERR_NO_MEMORY);
  flow_.op_kind = 1;
}

TEST_F(FlowOps, RedrawRunsMarksTheRunsUnderThePartialFlags) {
  ContentNode a{};
  ContentNode b{};
  ZkPtrArray runs{};
  ASSERT_EQ(eng_ptrarray_init(ctx(), &runs, 2, 2), 0);
  ASSERT_EQ(eng_array_append(ctx(), &runs, &a), 0);
  ASSERT_EQ(eng_array_append(ctx(), &runs, &b), 0);
  item_.first_line = 2;
  item_.last_line = 3;
  doc_.redraw_flags = 0x0010;
  flow_.op_kind = 8;  // the stand-in page draw reports what it saw
  uint16_t flags_seen = 0;
  int32_t marks_seen = 0;
  // Flags and marks are put back before obj_redraw_runs returns, so they have to be sampled while
  // the draw is running.
  zktest::flow_fakes.on_draw = [&] {
    flags_seen = doc_.redraw_flags;
    marks_seen = a.dirty + b.dirty;
  };
  ASSERT_EQ(obj_redraw_runs(ctx(), &doc_, 0, 1, &runs), 0);
  // The partial flags replace the document's 0x0010 during the draw; had they been added to it,
  // this would read 0x2014.
  EXPECT_EQ(flags_seen, 0x2004);
  EXPECT_EQ(marks_seen, 2);
  EXPECT_EQ(doc_.redraw_flags, 0x0010);
  EXPECT_EQ(a.dirty + b.dirty, 0);

  // An empty list still redraws the recorded range under the partial flags.
  ZkPtrArray none{};
  flags_seen = 0;
  ASSERT_EQ(obj_redraw_runs(ctx(), &doc_, 0, 1, &none), 0);
  EXPECT_EQ(flags_seen, 0x2004);

  // A failing draw puts everything back and answers -255.
  zktest::flow_fakes.results["obj_imgflow_draw"] = ZK_ERR_NO_MEMORY;
  EXPECT_EQ(obj_redraw_runs(ctx(), &doc_, 0, 1, &runs), ZK_ERR_GENERAL);
  EXPECT_EQ(doc_.redraw_flags, 0x0010);
  EXPECT_EQ(a.dirty, 0);
  // Clears the scripted failure alone, because the on_draw hook is still needed by the
  // simple-layout part below.
  zktest::flow_fakes.results.clear();

  // Simple layout redraws the whole item, without the partial flags.
  doc_.simple_layout = 1;
  // In a simple layout the document's own 0x0010 stays in force and no run is marked, so the draw
  // counts 0 marks although the same two runs are passed.
  flags_seen = 0;
  ASSERT_EQ(obj_redraw_runs(ctx(), &doc_, 0, 1, &runs), 0);
  EXPECT_EQ(flags_seen, 0x0010);
  EXPECT_EQ(marks_seen, 0);
  doc_.simple_layout = 0;

  doc_.current_index = -1;
  EXPECT_EQ(obj_redraw_runs(ctx(), &doc_, 0, 1, &runs), ZK_ERR_GENERAL);
  eng_ptrarray_free(ctx(), &runs);
}

}  // namespace
