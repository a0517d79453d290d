#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/base/zkbase.h"
#include "engine/compose/zkcompose.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkengine.h"
#include "tests/engine/support/EngineFixture.h"
#include "tests/engine/support/ValueFakes.h"

namespace {

// A text flow read from a page object whose anchor tree holds id 42 and
// whose anchor table (8-byte entries, one group) holds ids 7 and 9.
class ObjectLookupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zktest::reset_value_fakes();
    zktest::value_fakes.ensure_scripted = true;  // the flows here have no book behind them
    eng_flow_init(&flow_);
    flow_.header.kind_flags = 1;
    table_.kind = 1;
    ASSERT_EQ(obj_tree_init(&table_.anchors), 0);
    ASSERT_EQ(obj_tree_insert(f_.ctx(), &table_.anchors.root, &held_, obj_anchor_compare), 0);
    flow_.book_flow = &table_;
    flow_.header.body = &table_;
    for (uint32_t id : {7u, 9u}) put_entry(id, id * 100);
    bytes_.insert(bytes_.begin(), 8, 0);
    file_.size = file_.window_capacity = file_.window_length = static_cast<uint32_t>(bytes_.size());
    file_.buffer = bytes_.data();
    table_.anchor_type = 788;
    table_.anchor_file = &file_;
    groups_[0] = obj_anchor_hash(7);
    groups_[4] = 1;  // entries 0..1
    table_.groups = groups_;
    table_.group_count = 1;
  }
  void TearDown() override {
    file_.buffer = nullptr;
    table_.anchors.root = nullptr;  // nodes live in the pool
  }
  void put_entry(uint32_t id, uint32_t position) {
    for (uint32_t v : {id, position})
      for (int s = 24; s >= 0; s -= 8) bytes_.push_back(static_cast<uint8_t>(v >> s));
  }

  zktest::EngineFixture f_{64 * 1024};
  ZkFlowRecord flow_{};
  ObjFlow table_{};
  ObjFileRecord file_{};
  AnchorNode held_{42, 4200, 0, {0, 0, 0}, 0};
  std::vector<uint8_t> bytes_;
  uint8_t groups_[5] = {0, 0, 0, 0, 0};
};

TEST_F(ObjectLookupTest, FindsHeldObjectsAndLoadsMissingOnesOfATextFlow) {
  AnchorNode* out = nullptr;
  ASSERT_EQ(lay_object_lookup(f_.ctx(), &flow_.header, 42, &out), 0);
  EXPECT_EQ(out, &held_);
  // 7 is read from the table once, then held.
  ASSERT_EQ(lay_object_lookup(f_.ctx(), &flow_.header, 7, &out), 0);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(out->position, 700);
  AnchorNode* again = nullptr;
  ASSERT_EQ(lay_object_lookup(f_.ctx(), &flow_.header, 7, &again), 0);
  EXPECT_EQ(again, out);
  // An id no group names: found nowhere, no failure.
  ASSERT_EQ(lay_object_lookup(f_.ctx(), &flow_.header, 1234, &out), 0);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(zktest::value_fakes.ensures, 0);  // the record was read already
}

TEST_F(ObjectLookupTest, OnlyAFlowOfTextAloneLoadsFromTheTable) {
  flow_.header.kind_flags = 1 | 2;
  AnchorNode* out = &held_;
  ASSERT_EQ(lay_object_lookup(f_.ctx(), &flow_.header, 9, &out), 0);
  EXPECT_EQ(out, nullptr);
  ASSERT_EQ(lay_object_lookup(f_.ctx(), &flow_.header, 42, &out), 0);
  EXPECT_EQ(out, &held_);
  // Flows that are not text hold no objects by id.
  flow_.header.kind_flags = 8;
  ASSERT_EQ(lay_object_lookup(f_.ctx(), &flow_.header, 42, &out), 0);
  EXPECT_EQ(out, nullptr);
}

TEST_F(ObjectLookupTest, BadArgumentsUnreadRecordsAndBrokenTables) {
  AnchorNode* out = nullptr;
  EXPECT_EQ(lay_object_lookup(f_.ctx(), nullptr, 42, &out), -255);
  EXPECT_EQ(lay_object_lookup(f_.ctx(), &flow_.header, 0, &out), -255);
  EXPECT_EQ(lay_object_lookup(f_.ctx(), &flow_.header, 42, nullptr), -255);

  // A record not read yet is read first; its failure is the lookup's.
  flow_.header.body = nullptr;
  zktest::value_fakes.ensure_result = -17;
  EXPECT_EQ(lay_object_lookup(f_.ctx(), &flow_.header, 42, &out), -255);
  EXPECT_EQ(zktest::value_fakes.ensures, 1);
  zktest::value_fakes.ensure_result = 0;
  ASSERT_EQ(lay_object_lookup(f_.ctx(), &flow_.header, 42, &out), 0);
  EXPECT_EQ(out, &held_);

  // A group whose entries run past the table's end fails the load.
  groups_[0] = obj_anchor_hash(5);
  groups_[4] = 9;
  EXPECT_EQ(lay_object_lookup(f_.ctx(), &flow_.header, 5, &out), -255);
}

}  // namespace
