#include <gtest/gtest.h>

#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkengine.h"
#include "tests/engine/support/EngineFixture.h"

namespace {

class CursorQueryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(eng_cursor_init(&cursor_), 0);
    // Two parts side by side, an empty one, and a part overlapping the first.
    entries_[0] = ObjCursorEntry{nullptr, {0, 0, 10, 10}, &data_[0]};
    entries_[1] = ObjCursorEntry{nullptr, {10, 0, 10, 10}, &data_[1]};
    entries_[2] = ObjCursorEntry{nullptr, {0, 0, 0, 5}, &data_[2]};
    entries_[3] = ObjCursorEntry{nullptr, {5, 5, 10, 10}, &data_[3]};
    for (auto& e : entries_) ASSERT_EQ(eng_array_append(f_.ctx(), &cursor_.entries, &e), 0);
  }
  void TearDown() override { eng_ptrarray_free(f_.ctx(), &cursor_.entries); }

  zktest::EngineFixture f_{64 * 1024};
  ZkFlowCursor cursor_{};
  ObjCursorEntry entries_[4];
  int data_[4] = {};
};

TEST_F(CursorQueryTest, FindsEntriesByTheirPart) {
  EXPECT_EQ(eng_cursor_find_entry(&cursor_, &entries_[1].part), 1);
  EXPECT_EQ(eng_cursor_find_entry(&cursor_, &entries_[3].part), 3);
  // The entry record itself is not its part.
  EXPECT_EQ(eng_cursor_find_entry(&cursor_, &entries_[1].data), -1);
  EXPECT_EQ(eng_cursor_find_entry(&cursor_, nullptr), -1);
  EXPECT_EQ(eng_cursor_entry_at(&cursor_, 2), &entries_[2].part);
  EXPECT_EQ(eng_cursor_entry_at(&cursor_, 4), nullptr);
  EXPECT_EQ(eng_cursor_entry_at(nullptr, 0), nullptr);
}

TEST_F(CursorQueryTest, FirstHitIsTheFirstPartHoldingThePointOrAnEmptyOne) {
  struct Case {
    int32_t a, b;
    int want;  // entry index, -1 none
  };
  const Case cases[] = {
      {3, 3, 0},    // inside the first; the overlapping fourth comes later
      {12, 3, 1},   // inside the second only
      {10, 0, 1},   // a part's far edge belongs to the next one
      {14, 12, 2},  // in the fourth, but the empty third comes first
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << "," << c.b);
    EXPECT_EQ(eng_cursor_first_hit(f_.ctx(), &cursor_, c.a, c.b), &entries_[c.want].part);
    EXPECT_EQ(eng_cursor_first_hit_data(f_.ctx(), &cursor_, c.a, c.b), &data_[c.want]);
  }
  entries_[2].part = ObjHitPart{0, 0, 5, 5};
  EXPECT_EQ(eng_cursor_first_hit(f_.ctx(), &cursor_, 14, 12), &entries_[3].part);
  EXPECT_EQ(eng_cursor_first_hit(f_.ctx(), &cursor_, 40, 40), nullptr);
  EXPECT_EQ(eng_cursor_first_hit_data(f_.ctx(), &cursor_, 40, 40), nullptr);
}

TEST(NodeChildObjects, OnlyObjectNodesWithALinkedEntryAnswerOne) {
  zktest::EngineFixture f(64 * 1024);
  int object = 0;
  ObjectChildEntry plain{nullptr}, linked{&object};
  ObjectChild child{};
  child.entries.step = 1;
  ObjectNode node{};
  node.base.kind = 4;
  EXPECT_EQ(eng_node_has_child_objects(&node.base), 0);  // no child
  node.child = &child;
  ASSERT_EQ(eng_array_append(f.ctx(), &child.entries, &plain), 0);
  EXPECT_EQ(eng_node_has_child_objects(&node.base), 0);
  ASSERT_EQ(eng_array_append(f.ctx(), &child.entries, &linked), 0);
  EXPECT_EQ(eng_node_has_child_objects(&node.base), 1);
  node.base.kind = 10;
  EXPECT_EQ(eng_node_has_child_objects(&node.base), 1);
  node.base.kind = 3;  // a text run has no child objects whatever it holds
  EXPECT_EQ(eng_node_has_child_objects(&node.base), 0);
  EXPECT_EQ(eng_node_has_child_objects(nullptr), 0);
  eng_ptrarray_free(f.ctx(), &child.entries);
}

}  // namespace
