// The ordered value tree: order, duplicates, removals, the release order of
// a freed tree, and a depth that no insertion order makes linear.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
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
size_t depth(const ObjTreeNode* n) { return n ? 1 + std::max(depth(n->left), depth(n->right)) : 0; }
// Each value with the value of its parent (-1 for the root).
void parents(const ObjTreeNode* n, int parent, std::vector<std::pair<int, int>>* out) {
  if (!n) return;
  out->push_back({id(n), parent});
  parents(n->left, id(n), out);
  parents(n->right, id(n), out);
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
  std::vector<int> three;
  in_order(tree_.root, &three);
  EXPECT_EQ(three, (std::vector<int>{3, 5, 8}));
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

// Removing any value, by an equal probe or by the tree's own pointer (the
// root included), leaves the others in order and frees one node.
TEST_F(ValueTreeTest, RemovalsKeepTheOthersInOrder) {
  const std::vector<std::vector<int>> sets = {{5, 3, 8}, {5, 3, 8, 7, 6}, {5, 3, 1}, {5}, {5, 3, 8, 1, 4},
                                              {5, 3, 8, 7, 9}, {5, 3, 8, 7, 6, 9}, {1, 2, 3, 4, 5, 6, 7, 8}};
  for (const auto& ids : sets) {
    for (size_t k = 0; k < ids.size(); ++k) {
      for (bool samePointer : {false, true}) {
        obj_tree_free(ctx(), &tree_);
        values_.clear();
        insert_all(ids);
        const uint32_t used = f_.pool()->used;
        int probe = ids[k];
        const void* value = samePointer ? static_cast<const void*>(tree_.root->value) : &probe;
        const int removed = samePointer ? id(tree_.root) : ids[k];
        ASSERT_EQ(obj_tree_remove(ctx(), &tree_.root, value, by_id), 0) << removed;
        EXPECT_LT(f_.pool()->used, used);
        std::vector<int> order, expected;
        in_order(tree_.root, &order);
        for (int i : ids)
          if (i != removed) expected.push_back(i);
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(order, expected) << shape(tree_.root);
      }
    }
  }
  EXPECT_EQ(g_reversed, 0);
}

TEST_F(ValueTreeTest, RemovingWhatIsNotThereFails) {
  ObjTreeNode* empty = nullptr;
  int probe = 2;
  EXPECT_EQ(obj_tree_remove(ctx(), &empty, &probe, by_id), -255);
  insert_all({5, 3, 8});
  const std::string before = shape(tree_.root);
  EXPECT_EQ(obj_tree_remove(ctx(), &tree_.root, &probe, by_id), -255);
  EXPECT_EQ(shape(tree_.root), before);
  // The value itself is never released by a removal.
  tree_.release = release;
  ASSERT_EQ(obj_tree_remove(ctx(), &tree_.root, &values_[1], by_id), 0);
  EXPECT_TRUE(g_released.empty());
}

TEST_F(ValueTreeTest, FreeReleasesEveryValueParentFirst) {
  insert_all({5, 3, 8, 1, 4, 9, 7});
  std::vector<std::pair<int, int>> family;
  parents(tree_.root, -1, &family);
  tree_.release = release;
  ASSERT_EQ(obj_tree_free(ctx(), &tree_), 0);
  EXPECT_EQ(tree_.root, nullptr);
  std::vector<int> all = g_released;
  std::sort(all.begin(), all.end());
  EXPECT_EQ(all, (std::vector<int>{1, 3, 4, 5, 7, 8, 9}));
  for (const auto& [value, parent] : family) {
    const auto at = std::find(g_released.begin(), g_released.end(), value);
    if (parent < 0) EXPECT_EQ(at, g_released.begin());
    else EXPECT_LT(std::find(g_released.begin(), g_released.end(), parent), at) << value;
  }
  EXPECT_EQ(f_.pool()->used, baseline_);
  EXPECT_EQ(obj_tree_free(ctx(), nullptr), -255);
  ASSERT_EQ(obj_tree_free(ctx(), &tree_), 0);  // an empty tree
}

// Sorted input made the unbalanced tree a list. Ascending, descending and
// shuffled insertion must give the same answers, each within a logarithmic
// depth, and removing half in any order keeps it so.
TEST_F(ValueTreeTest, AnyInsertionOrderGivesTheSameTreeAnswersAndAShallowTree) {
  constexpr int kCount = 4000;
  std::vector<int> ascending(kCount);
  for (int i = 0; i < kCount; ++i) ascending[i] = 2 * i;  // odd probes fall between
  std::vector<int> descending(ascending.rbegin(), ascending.rend()), shuffled = ascending;
  std::mt19937 random(8207);
  std::shuffle(shuffled.begin(), shuffled.end(), random);
  std::vector<std::vector<int>> answers;
  for (const auto* ids : {&ascending, &descending, &shuffled}) {
    obj_tree_free(ctx(), &tree_);
    values_.clear();
    values_.reserve(kCount);
    g_values_begin = values_.data();
    g_values_end = values_.data() + kCount;
    insert_all(*ids);
    EXPECT_LE(depth(tree_.root), 60u);  // about 2.5 log2(n) is what a treap reaches
    std::vector<int> found;
    for (int probe = -1; probe <= 2 * kCount; ++probe) {
      void* out = nullptr;
      ASSERT_EQ(obj_tree_find(ctx(), &tree_.root, &probe, by_id, &out), 0);
      found.push_back(out ? *static_cast<int*>(out) : -1);
    }
    in_order(tree_.root, &found);
    // The same half, in this list's order.
    for (int v : *ids) {
      if ((v / 2) % 2) continue;
      int probe = v;
      ASSERT_EQ(obj_tree_remove(ctx(), &tree_.root, &probe, by_id), 0);
    }
    EXPECT_LE(depth(tree_.root), 60u);
    in_order(tree_.root, &found);
    answers.push_back(found);
  }
  EXPECT_EQ(answers[0].size(), size_t(2 * kCount + 2) + size_t(kCount) + size_t(kCount / 2));
  EXPECT_EQ(answers[1], answers[0]);
  EXPECT_EQ(answers[2], answers[0]);
  EXPECT_EQ(g_reversed, 0);
  // Freed without recursion, every value once.
  tree_.release = release;
  g_released.clear();
  ASSERT_EQ(obj_tree_free(ctx(), &tree_), 0);
  EXPECT_EQ(g_released.size(), size_t(kCount / 2));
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
