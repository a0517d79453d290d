#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkengine.h"
#include "tests/engine/support/ComposeFakes.h"
#include "tests/engine/support/EngineFixture.h"
#include "tests/engine/support/PoolFill.h"

namespace {

// A text flow of not yet composed blocks of the given lengths; the fake
// composer uses up a block's length of extent.
class FlowComposeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zktest::reset_fakes();
    zktest::compose_scripted = true;
    f_.viewer()->document = &doc_;
    doc_.content_kind = 1;
    flow_.header.kind_flags = 1;
    flow_.base_metrics[0] = 24;
    flow_.base_metrics[1] = 6;
    item_.document = &doc_;
    flow_.header.owner = &item_;  // the owning item
  }
  void TearDown() override {
    doc_.content_kind = doc_.content_kind == 2 ? 2 : 1;
    if (flow_.comp_state) {
      EXPECT_EQ(lay_compstate_free(f_.ctx(), flow_.comp_state), 0);
    }
  }
  StyleState* base_style() { return lay_style_top(flow_.comp_state); }
  void blocks(const std::vector<int32_t>& lengths) {
    int32_t start = 0;
    for (int32_t n : lengths) {
      auto b = std::make_unique<BlockRecord>();
      b->start = start;
      b->length = n;
      start += n;
      pointers_.push_back(b.get());
      blocks_.push_back(std::move(b));
    }
    flow_.blocks = pointers_.data();
    flow_.block_count = static_cast<uint16_t>(lengths.size());
  }

  zktest::EngineFixture f_{64 * 1024};
  DocumentRecord doc_{};
  SectionItem item_{};
  ZkFlowRecord flow_{};
  std::vector<std::unique_ptr<BlockRecord>> blocks_;
  std::vector<BlockRecord*> pointers_;
};

TEST_F(FlowComposeTest, ComposesBlocksWhileExtentAndBlocksRemain) {
  blocks({30, 30, 30, 30});
  // The flow's text goes on the layer set's colour.
  LayerSet layers{};
  ASSERT_EQ(lay_layerset_init(&layers), 0);
  layers.colour = 0xF800;
  layers.has_colour = 1;
  flow_.layer_set = &layers;
  flow_.colours[0] = 7;
  EXPECT_EQ(eng_flow_compose(f_.ctx(), 2, &flow_, 50, nullptr), 0);
  ASSERT_NE(flow_.comp_state, nullptr);
  CompositionState& state_ = *flow_.comp_state;
  EXPECT_EQ(state_.flow, &flow_);
  // From the start block: 50 covers block 2 and part of block 3.
  EXPECT_EQ(zktest::composed, (std::vector<int32_t>{30, 60}));
  EXPECT_EQ(state_.current_block, 4);
  ASSERT_NE(base_style(), nullptr);
  EXPECT_EQ(state_.styles.count, 1u);
  EXPECT_EQ(base_style()->measure, 24);
  EXPECT_EQ(base_style()->first_indent, 6);
  // The layer set's colours during the call, the flow's own afterwards.
  EXPECT_EQ(zktest::colours_seen, (std::vector<uint32_t>{0xF800, 0xF800}));
  EXPECT_EQ(flow_.colours[0], 7u);

  // An existing state goes on from its current block; the blocks run out.
  int place = 0;
  flow_.object_place = &place;
  zktest::composed.clear();
  EXPECT_EQ(eng_flow_compose(f_.ctx(), 1, &flow_, 500, nullptr), 0);
  EXPECT_EQ(zktest::composed, std::vector<int32_t>{90});
  EXPECT_EQ(state_.current_block, 5);
  EXPECT_EQ(state_.styles.count, 2u);
  EXPECT_EQ(base_style()->measure, 0);  // placed objects: no metrics
  EXPECT_EQ(base_style()->first_indent, 0);
}

TEST_F(FlowComposeTest, StopsAtAPageGroupEndOrAFullPage) {
  blocks({10, 10, 10, 10});
  blocks_[1]->flags = 2;  // block 2 ends a page group
  EXPECT_EQ(eng_flow_compose(f_.ctx(), 1, &flow_, 1000, nullptr), 0);
  EXPECT_EQ(zktest::composed, (std::vector<int32_t>{0, 10}));
  zktest::composed.clear();
  zktest::page_full = [](CompositionState* s) { return s->current_block > 3 ? 1 : 0; };
  EXPECT_EQ(eng_flow_compose(f_.ctx(), 1, &flow_, 1000, nullptr), 0);
  EXPECT_EQ(zktest::composed, std::vector<int32_t>{20});  // block 3, then the page is full
  EXPECT_EQ(flow_.comp_state->current_block, 4);
}

TEST_F(FlowComposeTest, FailuresAndAbort) {
  blocks({10, 10});
  {
    zktest::PoolFill full(f_.pool());
    EXPECT_EQ(eng_flow_compose(f_.ctx(), 1, &flow_, 100, nullptr), -17);
    EXPECT_EQ(f_.globals()->last_error, -17);
    EXPECT_EQ(flow_.comp_state, nullptr);
  }

  zktest::compose_block = [](BlockRecord*, int32_t) { return -17; };
  EXPECT_EQ(eng_flow_compose(f_.ctx(), 1, &flow_, 100, nullptr), -17);
  zktest::compose_block = [](BlockRecord*, int32_t) { return -194; };
  EXPECT_EQ(eng_flow_compose(f_.ctx(), 1, &flow_, 100, nullptr), -255);
  EXPECT_EQ(blocks_[0]->loaded, 0);  // a failed block is composed again next time
  zktest::compose_block = nullptr;

  // One poll finds the base style's font, one comes before the first block:
  // stop before the second block.
  zktest::busy_after = zktest::busy_polls + 2;
  EXPECT_EQ(eng_flow_compose(f_.ctx(), 1, &flow_, 100, nullptr), -255);
  EXPECT_EQ(f_.viewer()->abort_status, -253);
  EXPECT_EQ(zktest::composed.size(), 3u);
  zktest::busy_after = -1;

  flow_.header.kind_flags = 8;  // not a text flow
  EXPECT_EQ(eng_flow_compose(f_.ctx(), 1, &flow_, 100, nullptr), -255);
  flow_.header.kind_flags = 1;
  doc_.content_kind = 3;
  EXPECT_EQ(eng_flow_compose(f_.ctx(), 1, &flow_, 100, nullptr), -255);
}

TEST_F(FlowComposeTest, FixedLayoutComposesPagesToTheTablesEnd) {
  doc_.content_kind = 2;
  int pages = 0;
  zktest::compose_fixed = [&pages]() { return ++pages == 3 ? 1 : 0; };
  EXPECT_EQ(eng_flow_compose(f_.ctx(), 1, &flow_, 100, nullptr), 0);
  EXPECT_EQ(pages, 3);
  EXPECT_TRUE(zktest::composed.empty());
  zktest::compose_fixed = []() { return -17; };
  EXPECT_EQ(eng_flow_compose(f_.ctx(), 1, &flow_, 100, nullptr), -17);
}

TEST_F(FlowComposeTest, OneBlockAnswersTheExtentLeftAndFitsASingleObjectPage) {
  blocks({30, 30});
  CompositionState state_{};
  ZkPtrArray lines_{};
  eng_ptrarray_init(f_.ctx(), &lines_, 4, 4);
  state_.lines = &lines_;
  flow_.comp_state = &state_;
  state_.flow = &flow_;
  EXPECT_EQ(eng_flow_compose_block(f_.ctx(), &flow_, 1, 50, nullptr), 20);
  EXPECT_EQ(blocks_[0]->loaded, 1);
  EXPECT_EQ(eng_flow_compose_block(f_.ctx(), &flow_, 1, 50, nullptr), 50);  // composed already
  EXPECT_EQ(zktest::composed.size(), 1u);
  EXPECT_EQ(eng_flow_compose_block(f_.ctx(), &flow_, 2, 10, nullptr), 0);  // never below 0
  EXPECT_EQ(eng_flow_compose_block(f_.ctx(), &flow_, 3, 10, nullptr), -255);

  // A line holding one picture run.
  ContentNode object_run{};
  object_run.kind = 4;
  void* object_runs[1] = {&object_run};
  LineRecord object_line{};
  object_line.runs.items = ZkPtrArray{object_runs, 1, 1, 1};
  ASSERT_EQ(eng_array_append(f_.ctx(), &lines_, &object_line), 0);
  EXPECT_EQ(eng_flow_compose_block(f_.ctx(), &flow_, 1, 5, nullptr), 5);
  EXPECT_TRUE(zktest::line_calls.empty());  // the book does not ask for fitting
  doc_.fit_objects = 1;
  int place = 0;
  flow_.object_place = &place;
  EXPECT_EQ(eng_flow_compose_block(f_.ctx(), &flow_, 1, 5, nullptr), 5);
  EXPECT_EQ(zktest::line_calls, (std::vector<std::string>{"fit", "objplace"}));
  zktest::line_calls.clear();
  object_run.kind = 0;  // a text line is left as it is
  EXPECT_EQ(eng_flow_compose_block(f_.ctx(), &flow_, 1, 5, nullptr), 5);
  EXPECT_TRUE(zktest::line_calls.empty());
  eng_ptrarray_free(f_.ctx(), &lines_);
  flow_.comp_state = nullptr;  // the test's own
}

}  // namespace
