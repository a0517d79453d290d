// The intervals a viewer mode gives its selection state, the state's reset
// and phase words, and the lookups in the current item's entries.
#include <gtest/gtest.h>

#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/zkengine.h"
#include "tests/engine/support/EngineFixture.h"
#include "tests/engine/support/OneItemDocument.h"

namespace {

TEST(ViewModes, IntervalsFollowTheRequestAndTheModesLimit) {
  zktest::EngineFixture f;
  SelectionState* state = cmd_selection_state_new(f.ctx());
  ASSERT_NE(state, nullptr);
  const struct {
    uint16_t mode, requested, first, repeat;
  } rows[] = {
      {6, 0, 4500, 4500},                      // none asked: the long default for both
      {1, 0, 4500, 4500},    {1, 50, 50, 20},  // short modes stop at the base
      {1, 10, 10, 10},       {6, 50, 50, 50},  // modes 5 to 8 go up to 4500
      {7, 6000, 6000, 4500}, {9, 6000, 6000, 20},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << "mode " << r.mode << " requested " << r.requested);
    f.viewer()->viewer_mode = r.mode;
    state->requested_interval = r.requested;
    ASSERT_EQ(cmd_selection_intervals(f.ctx(), state, f.viewer()), 0);
    EXPECT_EQ(state->first_interval, r.first);
    EXPECT_EQ(state->repeat_interval, r.repeat);
  }
  // A reset clears the phase and the request and keeps the record usable.
  state->phase = 2;
  ASSERT_EQ(cmd_selection_state_reset(f.ctx(), state), 0);
  EXPECT_EQ(state->phase, 0);
  EXPECT_EQ(state->requested_interval, 0);
  EXPECT_EQ(cmd_selection_state_reset(f.ctx(), nullptr), ZK_ERR_GENERAL);
  EXPECT_EQ(cmd_selection_state_free(f.ctx(), state), 0);
}

TEST(ViewModes, PhaseWordsNeedAViewAndAState) {
  zktest::EngineFixture f;
  SelectionState state{};
  state.type = 10;
  uint8_t phase = 9;
  EXPECT_EQ(cmd_selection_set_phase(f.ctx(), &state, 2), 0);
  EXPECT_EQ(cmd_selection_get_phase(f.ctx(), &state, &phase), 0);
  EXPECT_EQ(phase, 2);
  EXPECT_EQ(cmd_selection_set_phase(f.ctx(), nullptr, 1), ZK_ERR_ARGUMENT);
  EXPECT_EQ(f.viewer()->last_result, ZK_ERR_ARGUMENT);
  EXPECT_EQ(cmd_selection_get_phase(f.ctx(), &state, nullptr), ZK_ERR_ARGUMENT);
  zktest::EngineFixture no_view(0, false);
  EXPECT_EQ(cmd_selection_set_phase(no_view.ctx(), &state, 1), ZK_ERR_WRONG_TYPE);
  EXPECT_EQ(state.phase, 2);
  // The moves refuse a view without a document before looking at anything.
  EXPECT_EQ(cmd_selection_step_forward(f.ctx(), &state, f.viewer(), 0), ZK_ERR_GENERAL);
}

TEST(ViewModes, ItemEntriesAreFoundByIdAndGiveTheirIdByIndex) {
  zktest::EngineFixture f;
  zktest::OneItemDocument page(f.viewer());
  SectionItem& item = page.item;
  ItemEntry entries[3]{};
  entries[0].id = 5;
  entries[1].id = 8;
  entries[2].id = 8;
  item.entries = entries;
  item.entry_count = 3;

  int32_t out = -7;
  EXPECT_EQ(cmd_item_entry_index(f.viewer(), 8, &out), 0);
  EXPECT_EQ(out, 1);  // the first of the two
  out = -7;
  EXPECT_EQ(cmd_item_entry_index(f.viewer(), 9, &out), ZK_ERR_GENERAL);
  EXPECT_EQ(out, -7);
  EXPECT_EQ(cmd_item_entry_value(f.ctx(), f.viewer(), 0, &out), 0);
  EXPECT_EQ(out, 5);
  for (int32_t index : {-1, 3}) {
    out = -7;
    EXPECT_EQ(cmd_item_entry_value(f.ctx(), f.viewer(), index, &out), ZK_ERR_GENERAL);
    EXPECT_EQ(out, -7);
  }
}

TEST(ViewModes, PointsInsideTheItemRectangleInItemCoordinates) {
  zktest::EngineFixture f;
  zktest::OneItemDocument page(f.viewer());
  SectionItem& item = page.item;
  item.origin[0] = 100;
  item.origin[1] = 50;
  item.x = 10;
  item.y = 20;
  item.width = 40;
  item.height = 30;
  const struct {
    int16_t x, y;
    int32_t inside;
  } rows[] = {
      {110, 70, 1},   // the top left corner
      {149, 99, 1},   // left + width - 1, top + height - 1
      {150, 80, 0},   // at left + width
      {120, 100, 0},  // at top + height
      {109, 80, 0},  {120, 69, 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << r.x << "," << r.y);
    int32_t inside = -1;
    ASSERT_EQ(cmd_point_in_page(f.ctx(), f.viewer(), r.x, r.y, &inside), 0);
    EXPECT_EQ(inside, r.inside);
  }
  EXPECT_EQ(cmd_point_in_page(f.ctx(), f.viewer(), 0, 0, nullptr), ZK_ERR_ARGUMENT);

  // A composed flow with a page box: outside the box is off the page even
  // within the item's rectangle (box 15..34 x 25..44 in layout terms).
  ZkFlowRecord flow{};
  flow.header.op_kind = 1;
  RegionTable table{};
  table.shape_box[0] = 15, table.shape_box[1] = 25, table.shape_box[2] = 34, table.shape_box[3] = 44;
  flow.region_table = &table;
  item.flow = &flow;
  page.doc.writing_mode = 4;
  const struct {
    int16_t x, y;
    int32_t inside;
  } boxed[] = {{115, 75, 1}, {134, 94, 1}, {135, 80, 0}, {120, 95, 0}, {114, 80, 0}, {110, 70, 0}};
  for (const auto& r : boxed) {
    SCOPED_TRACE(testing::Message() << "boxed " << r.x << "," << r.y);
    int32_t inside = -1;
    ASSERT_EQ(cmd_point_in_page(f.ctx(), f.viewer(), r.x, r.y, &inside), 0);
    EXPECT_EQ(inside, r.inside);
  }
  item.flow = nullptr;
}

}  // namespace
