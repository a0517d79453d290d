// The ordered value tree: order, duplicates, the shapes removals leave and
// the release order of a freed tree.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/base/zkbase.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkengine.h"
#include "tests/engine/support/EngineFixture.h"

namespace {

// Where the tree's values live: a comparison whose first value lies
// elsewhere compared in the wrong direction.
const int* g_values_begin = nullptr;
const int* g_values_end = nullptr;
int g_reversed = 0;

// Values are ints; the tree's value always comes first.
int by_id(ZkEngineContext*, const void* tree_value, const void* probe) {
  auto* t = static_cast<const int*>(tree_value);
  if (t < g_values_begin || t >= g_values_end) ++g_reversed;
  int a = *static_cast<const int*>(tree_value), b = *static_cast<const int*>(probe);
  return a < b ? -1 : a > b ? 1 : 0;
}

std::vector<int> g_released;
void release(ZkEngineContext*, void* value) { g_released.push_back(*static_cast<int*>(value)); }

int id(const ObjTreeNode* n) { return *static_cast<const int*>(n->value); }

// "5(3(1,4),8)": the tree's shape, "." for an empty child.
std::string shape(const ObjTreeNode* n) {
  if (!n) return ".";
  std::string s = std::to_string(id(n));
  if (n->left || n->right) s += "(" + shape(n->left) + "," + shape(n->right) + ")";
  return s;
}
void in_order(const ObjTreeNode* n, std::vector<int>* out) {
  if (!n) return;
  in_order(n->left, out);
  out->push_back(id(n));
  in_order(n->right, out);
}

class ValueTreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_released.clear();
    g_reversed = 0;
    values_.reserve(1000);  // stable addresses
    g_values_begin = values_.data();
    g_values_end = values_.data() + 1000;
    obj_tree_init(&tree_);
    baseline_ = f_.pool()->used;
  }
  void TearDown() override {
    obj_tree_free(ctx(), &tree_);
    EXPECT_EQ(f_.pool()->used, baseline_) << "nodes left on the pool";
  }
  ZkEngineContext* ctx() { return f_.ctx(); }
  void insert_all(const std::vector<int>& ids) {
    for (int i : ids) {
      values_.push_back(i);
    }
    for (size_t k = values_.size() - ids.size(); k < values_.size(); ++k)
      ASSERT_EQ(obj_tree_insert(ctx(), &tree_.root, &values_[k], by_id), 0) << values_[k];
  }

  zktest::EngineFixture f_{256 * 1024};
  ObjTree tree_{};
  std::vector<int> values_;
  uint32_t baseline_ = 0;
};

TEST_F(ValueTreeTest, InsertKeepsOrderAndRefusesEqualValues) {
  insert_all({5, 3, 8});
  int again = 5;
  uint32_t used = f_.pool()->used;
  EXPECT_EQ(obj_tree_insert(ctx(), &tree_.root, &again, by_id), -255);
  EXPECT_EQ(f_.pool()->used, used);  // the new node went back
  EXPECT_EQ(shape(tree_.root), "5(3,8)");
  insert_all({1, 4, 9, 7});
  std::vector<int> order;
  in_order(tree_.root, &order);
  EXPECT_EQ(order, (std::vector<int>{1, 3, 4, 5, 7, 8, 9}));

  int v = 1;
  EXPECT_EQ(obj_tree_insert(ctx(), nullptr, &v, by_id), -255);
  EXPECT_EQ(obj_tree_insert(ctx(), &tree_.root, nullptr, by_id), -255);
  EXPECT_EQ(obj_tree_insert(ctx(), &tree_.root, &v, nullptr), -255);
}

TEST_F(ValueTreeTest, FindGivesTheEqualValueOrNull) {
  insert_all({5, 3, 8, 1, 4});
  void* out = &out;
  for (int probe : {1, 3, 4, 5, 8}) {
    ASSERT_EQ(obj_tree_find(ctx(), &tree_.root, &probe, by_id, &out), 0);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(*static_cast<int*>(out), probe);
    EXPECT_NE(out, &probe);  // the tree's own value
  }
  EXPECT_EQ(g_reversed, 0);
  for (int probe : {0, 2, 6, 100}) {
    out = &out;
    ASSERT_EQ(obj_tree_find(ctx(), &tree_.root, &probe, by_id, &out), 0);
    EXPECT_EQ(out, nullptr) << probe;
  }
  ObjTreeNode* empty = nullptr;
  int probe = 1;
  ASSERT_EQ(obj_tree_find(ctx(), &empty, &probe, by_id, &out), 0);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(obj_tree_find(ctx(), &tree_.root, &probe, by_id, nullptr), -255);
  EXPECT_EQ(obj_tree_find(ctx(), nullptr, &probe, by_id, &out), -255);
}

TEST_F(ValueTreeTest, RemovalsLeaveTheSpecifiedShapes) {
  struct Case {
    std::vector<int> ids;
    int remove;
    const char* after;
  };
  std::vector<Case> cases = {
      {{5, 3, 8}, 5, "8(3,.)"},                      // root: right child takes over
      {{5, 3, 8, 7, 6}, 5, "8(7(6(3,.),.),.)"},      // old left under the leftmost of the right
      {{5, 3, 1}, 5, "3(1,.)"},                      // root without right child
      {{5}, 5, "."},
      {{5, 3, 8, 1, 4}, 3, "5(4(1,.),8)"},           // two children, a left child
      {{5, 3, 8, 7, 9}, 8, "5(3,7(.,9))"},           // two children, a right child
      {{5, 3, 8, 7, 6, 9}, 8, "5(3,7(6,9))"},        // rightmost of the left subtree
      {{5, 3, 8, 1}, 3, "5(1,8)"},                   // one child
      {{5, 3, 8, 9}, 8, "5(3,9)"},
      {{5, 3, 8}, 3, "5(.,8)"},                      // a leaf
  };
  for (const Case& c : cases) {
    obj_tree_free(ctx(), &tree_);
    values_.clear();
    insert_all(c.ids);
    int probe = c.remove;  // equal, not the same pointer
    ASSERT_EQ(obj_tree_remove(ctx(), &tree_.root, &probe, by_id), 0) << c.after;
    EXPECT_EQ(shape(tree_.root), c.after);
    std::vector<int> order, expected;
    in_order(tree_.root, &order);
    for (int i : c.ids)
      if (i != c.remove) expected.push_back(i);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(order, expected) << c.after;
  }
  EXPECT_EQ(g_reversed, 0);
}

TEST_F(ValueTreeTest, RemovingWhatIsNotThereFails) {
  ObjTreeNode* empty = nullptr;
  int probe = 2;
  EXPECT_EQ(obj_tree_remove(ctx(), &empty, &probe, by_id), -255);
  insert_all({5, 3, 8});
  EXPECT_EQ(obj_tree_remove(ctx(), &tree_.root, &probe, by_id), -255);
  EXPECT_EQ(shape(tree_.root), "5(3,8)");
  // The value itself is never released by a removal.
  tree_.release = release;
  ASSERT_EQ(obj_tree_remove(ctx(), &tree_.root, &values_[1], by_id), 0);
  EXPECT_TRUE(g_released.empty());
}

TEST_F(ValueTreeTest, FreeReleasesEveryValueParentFirst) {
  insert_all({5, 3, 8, 1, 4, 9, 7});
  tree_.release = release;
  ASSERT_EQ(obj_tree_free(ctx(), &tree_), 0);
  EXPECT_EQ(tree_.root, nullptr);
  EXPECT_EQ(g_released, (std::vector<int>{5, 3, 1, 4, 8, 7, 9}));
  EXPECT_EQ(f_.pool()->used, baseline_);
  EXPECT_EQ(obj_tree_free(ctx(), nullptr), -255);
  ASSERT_EQ(obj_tree_free(ctx(), &tree_), 0);  // an empty tree
}

// Ids in ascending order make the tree a list; freeing it must not recurse.
TEST_F(ValueTreeTest, ALongChainFreesWithoutRecursion) {
  std::vector<int> ids(1000);
  for (int i = 0; i < 1000; ++i) ids[i] = i;
  insert_all(ids);
  tree_.release = release;
  ASSERT_EQ(obj_tree_free(ctx(), &tree_), 0);
  EXPECT_EQ(g_released, ids);
}

TEST_F(ValueTreeTest, NodesThatCannotBeHadAreReported) {
  std::vector<void*> taken;
  for (uint32_t size = 1u << 20; size >= 8; size /= 2)
    while (void* p = eng_pool_alloc(f_.pool(), size)) taken.push_back(p);
  f_.globals()->last_error = 0;
  int v = 1;
  EXPECT_EQ(obj_tree_insert(ctx(), &tree_.root, &v, by_id), -17);
  EXPECT_EQ(f_.globals()->last_error, -17);
  EXPECT_EQ(tree_.root, nullptr);
  for (void* p : taken) eng_pool_free(f_.pool(), p);
}

}  // namespace
