// Item operations A to F on a view: the move gate, the view's flags that
// choose the page step, the re-layout after a change and the result
// convention. The flows use kinds whose tables hold no handler for these
// operations, and the media steps are the recording fakes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/zkbase.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "tests/engine/support/EngineFixture.h"
#include "tests/engine/support/FlowOpFakes.h"
#include "tests/engine/support/OpenFakes.h"
#include "tests/engine/support/SwitchFakes.h"

namespace {

class ItemOps : public ::testing::Test {
 protected:
  void SetUp() override {
    zktest::reset_open_fakes();
    zktest::reset_flow_fakes();
    zktest::view_reads_scripted = true;
    doc = lay_doc_create(f.ctx());
    ASSERT_NE(doc, nullptr);
    item = eng_current_item(f.ctx());
    ASSERT_NE(item, nullptr);
    flow.op_kind = 5;  // a kind without step, page or jump handlers
    item->flow = &flow;
  }
  void TearDown() override {
    zktest::view_reads_scripted = false;
    item->flow = nullptr;
    lay_doc_destroy(f.ctx(), doc);
    lay_doc_free_block(f.ctx(), doc);
    f.viewer()->document = nullptr;
  }
  size_t refreshes() const {
    size_t n = 0;
    for (const std::string& c : zktest::flow_fakes.calls) n += c == "cmd_view_refresh_item";
    return n;
  }

  zktest::EngineFixture f;
  DocumentRecord* doc = nullptr;
  SectionItem* item = nullptr;
  ZkContentHeader flow{};
};

TEST_F(ItemOps, AKindWithoutTheOperationIsLaidOutAgainWithoutError) {
  ViewerRecord* v = f.viewer();
  EXPECT_EQ(cmd_item_op_a_with(f.ctx(), v, 1, 2), 0);
  EXPECT_EQ(cmd_item_op_b_with(f.ctx(), v, 1, 2), 0);
  EXPECT_EQ(cmd_item_op_a(f.ctx(), v, 1), 0);
  EXPECT_EQ(cmd_item_op_b(f.ctx(), v, 1), 0);
  EXPECT_EQ(cmd_item_op_e(f.ctx(), v), 0);
  EXPECT_EQ(cmd_item_op_f(f.ctx(), v), 0);
  EXPECT_EQ(refreshes(), 6u);
  EXPECT_EQ(v->last_result, 0);
}

TEST_F(ItemOps, AGateThatKeepsTheItemAnswersZeroAndLeavesThePage) {
  ViewerRecord* v = f.viewer();
  zktest::step_may_move = 0;
  zktest::view_flag_words[0] = 0x3;
  v->last_result = 9;
  EXPECT_EQ(cmd_item_op_a(f.ctx(), v, 4), 0);
  EXPECT_EQ(cmd_item_op_c_gated(f.ctx(), v, 4), 0);
  EXPECT_EQ(refreshes(), 0u);
  EXPECT_EQ(v->abort_status, 0);
  EXPECT_EQ(v->last_result, 0);
  EXPECT_FALSE(zktest::open_called("cmd_view_flag_words"));
  // A gate that cannot read the page state fails the step.
  zktest::open_results["obj_step_allowed"] = ZK_ERR_GENERAL;
  EXPECT_EQ(cmd_item_op_b(f.ctx(), v, 4), ZK_ERR_GENERAL);
}

TEST_F(ItemOps, ThePageStepFollowsTheViewFlags) {
  ViewerRecord* v = f.viewer();
  struct Case {
    bool next;
    uint32_t first, second;
    int32_t want;
    const char* media;  // the media step expected, or null
    size_t refreshes;
  };
  const Case cases[] = {
      {true, 0x0, 0x0, 0, nullptr, 1},           // not offered: nothing done, laid out
      {true, 0x2 | 0x4000, 0x0, 0, nullptr, 1},  // blocked by 0x4000
      {true, 0x2, 0x8, 0, "obj_media_run_c", 1},
      {true, 0x2, 0x0, ZK_ERR_GENERAL, nullptr, 0},  // this kind has no page handler
      {false, 0x1, 0x4, 0, "obj_media_run_d", 1},
      {false, 0x1 | 0x2000, 0x4, 0, nullptr, 1},
  };
  for (const Case& c : cases) {
    zktest::reset_open_fakes();
    zktest::reset_flow_fakes();
    zktest::view_flag_words[0] = c.first;
    zktest::view_flag_words[1] = c.second;
    int32_t r = c.next ? cmd_item_op_c(f.ctx(), v) : cmd_item_op_d(f.ctx(), v);
    EXPECT_EQ(r, c.want) << c.next << " " << c.first << " " << c.second;
    for (const char* m : {"obj_media_run_c", "obj_media_run_d"})
      EXPECT_EQ(zktest::open_called(m), c.media && std::string(c.media) == m) << m << " " << c.first;
    EXPECT_EQ(refreshes(), c.refreshes) << c.first << " " << c.second;
  }
  // A failing media step is -255 and nothing is laid out.
  zktest::reset_flow_fakes();
  zktest::view_flag_words[0] = 0x2;
  zktest::view_flag_words[1] = 0x8;
  zktest::open_results["obj_media_run_c"] = -7;
  EXPECT_EQ(cmd_item_op_c(f.ctx(), v), ZK_ERR_GENERAL);
  EXPECT_EQ(refreshes(), 0u);
}

TEST_F(ItemOps, ResultConvention) {
  ViewerRecord* v = f.viewer();
  v->type = 5;
  EXPECT_EQ(cmd_item_op_e(f.ctx(), v), ZK_ERR_WRONG_TYPE);
  v->type = 2;
  // An abort during the step wins over its result.
  zktest::gate_aborts = v;
  EXPECT_EQ(cmd_item_op_a(f.ctx(), v, 1), ZK_ERR_ABORTED);
  zktest::gate_aborts = nullptr;
  // The refresh answers -253 with the abort flag clear: 0.
  zktest::flow_fakes.results["cmd_view_refresh_item"] = ZK_ERR_ABORTED;
  EXPECT_EQ(cmd_item_op_a_with(f.ctx(), v, 0, 0), 0);
  // A refresh that failed after recording an error gives that error.
  zktest::flow_fakes.results["cmd_view_refresh_item"] = ZK_ERR_GENERAL;
  v->abort_status = 0;
  EXPECT_EQ(cmd_item_op_f(f.ctx(), v), ZK_ERR_GENERAL);
  EXPECT_EQ(v->last_result, ZK_ERR_GENERAL);
  // Without a current item: -255.
  item->flow = nullptr;
  doc->current_index = -1;
  EXPECT_EQ(cmd_item_op_e(f.ctx(), v), ZK_ERR_GENERAL);
  doc->current_index = 0;
  item->flow = &flow;
}

}  // namespace
