// The pointer tables of the selection kinds: every named cell of kinds 7
// and 9 (and the kind-6 rows, walked directly) reached by its event and
// class, with the services its handlers call and the state it leaves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/zkengine.h"
#include "tests/engine/support/EngineFixture.h"
#include "tests/engine/support/NavigationFakes.h"
#include "tests/engine/support/PointerFakes.h"

namespace {

class PointerTables : public ::testing::Test {
 protected:
  void SetUp() override {
    zktest::reset_navigation_fakes();
    zktest::pointer = zktest::PointerFakes{};
    zktest::pointer.scripted = true;
    f_.viewer()->document = &doc_;
    cmd_object_record_init(&record_);
    record_.viewer = f_.viewer();
    record_.selection = &selection_;
    selection_.type = 10;
    object_.record = &record_;
    object_.context = f_.ctx();
  }
  void TearDown() override { zktest::pointer = zktest::PointerFakes{}; }
  // One pointer command in a kind and state on a hit of one class (-1: no
  // kind bit); event 1 or 2 of a move by whether it stays on the character.
  int32_t walk(uint8_t kind, uint8_t state, int event, int hit_class, int32_t flag = 0, int32_t element = -1) {
    record_.kind = kind;
    selection_.phase = state;
    zktest::pointer.calls.clear();
    zktest::pointer.same_char = event == 1;
    zktest::pointer.off_start = flag;
    zktest::pointer.element_bits = element < 0 ? 0 : 1 << element;
    zktest::navigation.hit[0] = hit_class < 0 ? 0 : 1 << hit_class;
    const uint16_t code = event == 0 ? 272 : event == 3 ? 274 : 273;
    return cmd_pointer_walk(&object_, code, 30, 40);
  }

  zktest::EngineFixture f_;
  DocumentRecord doc_{};
  ContentObjectRecord record_{};
  SelectionState selection_{};
  EngineContentObject object_{};
};

TEST_F(PointerTables, EveryNamedCellReachesItsHandlersAndLeavesItsNextState) {
  using Calls = std::vector<std::string>;
  struct Cell {
    uint8_t kind, state;
    int event, hit_class, flag, element;
    int32_t result;
    Calls calls;
    uint8_t next;
  };
  const Cell cells[] = {
      // Kind 7: a press starts, a word press selects and marks, others idle.
      {7, 1, 0, 0, 0, -1, 0, {"start_at"}, 2},
      {7, 1, 0, 7, 0, -1, 0, {"start_at"}, 2},
      {7, 1, 0, 4, 0, -1, 0, {"word_at", "selection_highlight"}, 2},
      {7, 1, 0, 2, 0, -1, 0, {}, 1},
      {7, 1, 1, 0, 0, -1, 0, {}, 1},
      {7, 1, 2, 0, 0, -1, 0, {}, 1},
      {7, 1, 3, 0, 0, -1, 0, {}, 1},
      {7, 2, 1, 4, 0, -1, 0, {"fill_range"}, 2},
      // Moves elsewhere act through the selection's elements.
      {7, 2, 2, 0, 0, 0, 0, {"highlight_anchor"}, 2},
      {7, 2, 2, 0, 1, 3, 0, {"extend_to", "selection_highlight"}, 2},
      {7, 2, 2, 0, 0, 4, 0, {"fill_range"}, 2},
      {7, 2, 2, 0, 1, 4, 0, {"selection_highlight"}, 2},  // the walk stops, then marks
      {7, 2, 2, 0, 0, 5, 0, {"rebuild"}, 2},
      {7, 2, 2, 0, 1, 6, 0, {"extend_to_alt", "selection_highlight"}, 2},
      {7, 2, 2, 0, 1, 7, 0, {"extend_to", "selection_highlight"}, 2},
      {7, 2, 2, 0, 0, -1, 0, {}, 2},
      // A release always fails and keeps the state until it is reset.
      {7, 2, 3, 0, 0, -1, -3, {}, 2},
      {7, 2, 3, 9, 0, -1, -3, {}, 2},
      // Kind 9: picking a note, tracking it, releasing it.
      {9, 1, 0, 1, 0, -1, 0, {"from_marker", "selection_highlight"}, 2},
      {9, 1, 0, 0, 0, -1, 0, {}, 1},
      {9, 1, 1, 1, 0, -1, 0, {}, 1},
      {9, 1, 2, 1, 0, -1, 0, {}, 1},
      {9, 1, 3, 1, 0, -1, 0, {}, 1},
      {9, 2, 1, 1, 0, -1, 0, {}, 2},
      {9, 2, 2, 1, 0, -1, 0, {"marker_nodes", "marker_nodes"}, 2},
      {9, 2, 2, 0, 0, -1, 0, {"marker_nodes", "marker_nodes"}, 2},
      {9, 2, 3, 1, 0, -1, -3, {}, 2},
      {9, 2, 3, 0, 0, -1, 0, {}, 1},
      // Kind 6, walked directly.
      {6, 1, 0, 0, 0, -1, 0, {"start_at"}, 2},
      {6, 1, 0, 2, 0, -1, 0, {}, 1},
      {6, 2, 2, 0, 1, 0, 0, {"extend_to", "selection_highlight"}, 2},
      {6, 2, 3, 5, 0, -1, 0, {}, 3},
  };
  for (const Cell& c : cells) {
    SCOPED_TRACE(testing::Message() << "kind " << int(c.kind) << " state " << int(c.state) << " event " << c.event
                                    << " class " << c.hit_class << " flag " << c.flag << " element " << c.element);
    EXPECT_EQ(walk(c.kind, c.state, c.event, c.hit_class, c.flag, c.element), c.result);
    EXPECT_EQ(zktest::pointer.calls, c.calls);
    EXPECT_EQ(selection_.phase, c.next);
  }
}

TEST_F(PointerTables, DroppedEventsAndClasses) {
  // No kind bit: dropped before any handler.
  EXPECT_EQ(walk(7, 1, 0, -1), -3);
  EXPECT_TRUE(zktest::pointer.calls.empty());
  EXPECT_EQ(selection_.phase, 1);
  // Another kind has no table; code 275 is no pointer event.
  EXPECT_EQ(walk(1, 1, 0, 0), -3);
  record_.kind = 7;
  EXPECT_EQ(cmd_pointer_walk(&object_, 275, 0, 0), -3);
  // A press stores its point; a failing service keeps the state.
  EXPECT_EQ(walk(7, 1, 0, 0), 0);
  EXPECT_EQ(record_.press_point[0], 30);
  EXPECT_EQ(record_.press_point[1], 40);
  zktest::pointer.answer = -255;
  EXPECT_EQ(walk(7, 1, 0, 0), -3);
  EXPECT_EQ(selection_.phase, 1);
}

TEST_F(PointerTables, ClassesOfSeveralBitsByKind) {
  struct Case {
    uint8_t kind;
    int32_t bits, want;
  };
  const Case cases[] = {
      {7, 0x0002 | 0x0400, 1}, {7, 0x0400 | 0x0800, 10}, {7, 0x0004 | 0x0200, 2}, {7, 0x0008 | 0x0010, 4},
      {9, 0x0004 | 0x0800, 2}, {9, 0x0008 | 0x0010, 4},  {6, 0x1000 | 0x0004, 2}, {6, 0x0001 | 0x0040, 6},
      {6, 0x0002 | 0x0008, 3}, {1, 0x0003, 4},           {7, 0x0001 | 0x2000, -255}, {7, 0, -255},
      {9, 0x0100, 8},
  };
  for (const Case& c : cases) EXPECT_EQ(cmd_pointer_class(c.kind, c.bits), c.want) << int(c.kind) << " " << c.bits;
}

}  // namespace
