#include <gtest/gtest.h>

#include <vector>

#include "engine/zkengine.h"
#include "tests/engine/support/EngineFixture.h"

namespace {

int v[16];

std::vector<void*> contents(const ZkPtrArray& a) {
  std::vector<void*> out;
  for (uint32_t i = 0; i < eng_ptrarray_count(&a); ++i) out.push_back(eng_ptrarray_get(&a, i));
  return out;
}

TEST(PtrArray, GrowsByItsStepAndGuardsIndexes) {
  zktest::EngineFixture f(64 * 1024);
  ZkPtrArray a{};
  EXPECT_EQ(eng_ptrarray_init(f.ctx(), &a, 0, 1), 0);
  EXPECT_EQ(a.items, nullptr);
  for (uint32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(eng_array_append(f.ctx(), &a, &v[i]), 0);
    EXPECT_EQ(a.capacity, i + 1);
  }
  EXPECT_EQ(eng_ptrarray_get(&a, 3), nullptr);  // index = count
  EXPECT_EQ(eng_ptrarray_get(&a, 2), &v[2]);
  EXPECT_EQ(eng_ptrarray_count(nullptr), UINT32_MAX);
  EXPECT_EQ(eng_ptrarray_get(nullptr, 0), nullptr);
  EXPECT_EQ(eng_ptrarray_init(f.ctx(), nullptr, 1, 1), -255);
  EXPECT_EQ(eng_ptrarray_init(f.ctx(), &a, 1, 0), -255);

  EXPECT_EQ(eng_array_append_unique(f.ctx(), &a, &v[1]), 0);
  EXPECT_EQ(a.count, 3u);
  EXPECT_EQ(eng_array_append_unique(f.ctx(), &a, nullptr), -255);
  EXPECT_EQ(eng_array_insert_at(f.ctx(), &a, 3, &v[3]), 0);  // index = count appends
  EXPECT_EQ(eng_array_insert_at(f.ctx(), &a, 5, &v[4]), -255);
  EXPECT_EQ(eng_array_insert_at(f.ctx(), &a, 0, &v[5]), 0);
  EXPECT_EQ(contents(a), (std::vector<void*>{&v[5], &v[0], &v[1], &v[2], &v[3]}));
  EXPECT_EQ(eng_array_last(&a), &v[3]);
  EXPECT_EQ(eng_array_pop(&a), &v[3]);
  EXPECT_EQ(eng_array_remove_at(&a, 1), &v[0]);
  EXPECT_EQ(contents(a), (std::vector<void*>{&v[5], &v[1], &v[2]}));
  EXPECT_EQ(eng_array_remove_range(&a, 3, 0), -255);  // start = count refused
  EXPECT_EQ(eng_array_remove_range(&a, 1, 3), -255);
  EXPECT_EQ(eng_array_remove_range(&a, 1, 2), 0);     // start + n = count
  EXPECT_EQ(contents(a), (std::vector<void*>{&v[5]}));
  EXPECT_EQ(eng_ptrarray_free(f.ctx(), &a), 0);
  EXPECT_EQ(a.capacity, 0u);
  EXPECT_EQ(a.step, 1u);
  EXPECT_EQ(eng_array_pop(&a), nullptr);
  EXPECT_EQ(eng_array_last(&a), nullptr);
}

TEST(PtrArray, RemoveAtANullSlotLeavesTheArray) {
  zktest::EngineFixture f(64 * 1024);
  ZkPtrArray a{};
  eng_ptrarray_init(f.ctx(), &a, 2, 2);
  eng_array_append(f.ctx(), &a, nullptr);
  eng_array_append(f.ctx(), &a, &v[0]);
  EXPECT_EQ(eng_array_remove_at(&a, 0), nullptr);
  EXPECT_EQ(a.count, 2u);
  EXPECT_EQ(eng_array_remove_at(&a, 2), nullptr);
}

TEST(PtrArray, InsertArrayInEveryBranch) {
  zktest::EngineFixture f(64 * 1024);
  ZkPtrArray other{};
  eng_ptrarray_init(f.ctx(), &other, 4, 1);
  eng_array_append(f.ctx(), &other, &v[10]);
  eng_array_append(f.ctx(), &other, &v[11]);

  // With room, in the middle and at the end.
  ZkPtrArray a{};
  eng_ptrarray_init(f.ctx(), &a, 8, 2);
  for (int i = 0; i < 3; ++i) eng_array_append(f.ctx(), &a, &v[i]);
  EXPECT_EQ(eng_array_insert_array(f.ctx(), &a, 1, &other), 0);
  EXPECT_EQ(contents(a), (std::vector<void*>{&v[0], &v[10], &v[11], &v[1], &v[2]}));
  EXPECT_EQ(eng_array_insert_array(f.ctx(), &a, 5, &other), 0);
  EXPECT_EQ(a.count, 7u);
  EXPECT_EQ(a.capacity, 8u);

  // Without room: a new block of n + m + step slots.
  ZkPtrArray b{};
  eng_ptrarray_init(f.ctx(), &b, 2, 3);
  eng_array_append(f.ctx(), &b, &v[0]);
  eng_array_append(f.ctx(), &b, &v[1]);
  EXPECT_EQ(eng_array_insert_array(f.ctx(), &b, 2, &other), 0);
  EXPECT_EQ(contents(b), (std::vector<void*>{&v[0], &v[1], &v[10], &v[11]}));
  EXPECT_EQ(b.capacity, 7u);

  // Empty array without room takes other's capacity.
  ZkPtrArray c{};
  eng_ptrarray_init(f.ctx(), &c, 0, 1);
  EXPECT_EQ(eng_array_insert_array(f.ctx(), &c, 0, &other), 0);
  EXPECT_EQ(contents(c), (std::vector<void*>{&v[10], &v[11]}));
  EXPECT_EQ(c.capacity, 4u);

  // Empty other: nothing changes; bad index refused.
  ZkPtrArray empty{};
  eng_ptrarray_init(f.ctx(), &empty, 0, 1);
  EXPECT_EQ(eng_array_insert_array(f.ctx(), &b, 0, &empty), 0);
  EXPECT_EQ(b.count, 4u);
  EXPECT_EQ(eng_array_insert_array(f.ctx(), &b, 5, &other), -255);

  EXPECT_EQ(eng_array_assign(f.ctx(), &a, &other), 0);
  EXPECT_EQ(contents(a), contents(other));
  EXPECT_EQ(eng_array_assign(f.ctx(), &a, &empty), 0);
  EXPECT_EQ(a.count, 0u);
  EXPECT_EQ(eng_array_reserve(f.ctx(), &b, 20), 0);
  EXPECT_EQ(b.capacity, 20u);
  EXPECT_EQ(contents(b), (std::vector<void*>{&v[0], &v[1], &v[10], &v[11]}));
  EXPECT_EQ(eng_array_reserve(f.ctx(), &b, 3), 0);
  EXPECT_EQ(b.capacity, 20u);
}

TEST(PtrArray, OutOfMemoryLeavesContentsAndSetsLastError) {
  zktest::EngineFixture f(256);
  f.root()->used = 0xF000000;  // no extra chunk either
  ZkPtrArray a{};
  eng_ptrarray_init(f.ctx(), &a, 2, 40);
  eng_array_append(f.ctx(), &a, &v[0]);
  eng_array_append(f.ctx(), &a, &v[1]);
  EXPECT_EQ(eng_array_append(f.ctx(), &a, &v[2]), -17);
  EXPECT_EQ(f.globals()->last_error, -17);
  EXPECT_EQ(f.pool()->failed, 1u);  // what the control entry turns into -15
  EXPECT_EQ(contents(a), (std::vector<void*>{&v[0], &v[1]}));
  EXPECT_EQ(eng_array_insert_at(f.ctx(), &a, 0, &v[2]), -17);
  EXPECT_EQ(contents(a), (std::vector<void*>{&v[0], &v[1]}));
  ZkPtrArray big{};
  EXPECT_EQ(eng_ptrarray_init(f.ctx(), &big, 100, 1), -17);
  EXPECT_EQ(big.items, nullptr);
  EXPECT_EQ(big.capacity, 100u);
  f.root()->used = 256;
}

TEST(ElemStack, PushPopAndGrowth) {
  zktest::EngineFixture f(64 * 1024);
  ZkElemStack s{};
  EXPECT_EQ(eng_elemstack_init(f.ctx(), &s, 0, 0, 4), -255);
  EXPECT_EQ(eng_elemstack_init(f.ctx(), &s, 0, 1, 0), -255);
  EXPECT_EQ(eng_elemstack_init(f.ctx(), &s, 2, 2, 12), 0);
  struct E {
    int a, b, c;
  };
  for (int i = 0; i < 5; ++i) {
    E e{i, i * 2, i * 3};
    EXPECT_EQ(eng_elemstack_push(f.ctx(), &s, &e), 0);
  }
  EXPECT_EQ(s.count, 5u);
  EXPECT_EQ(s.used, 60u);
  EXPECT_EQ(s.capacity, 6u);
  E top{9, 9, 9};
  eng_elemstack_push(f.ctx(), &s, &top);
  auto* p = static_cast<E*>(eng_elemstack_pop(&s));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(reinterpret_cast<uint8_t*>(p), s.data + 60);  // in place inside data
  EXPECT_EQ(p->a, 9);
  p = static_cast<E*>(eng_elemstack_pop(&s));
  EXPECT_EQ(p->c, 12);
  EXPECT_EQ(eng_elemstack_push(f.ctx(), &s, nullptr), -255);
  EXPECT_EQ(eng_elemstack_clear(&s), 0);
  EXPECT_EQ(eng_elemstack_pop(&s), nullptr);
  EXPECT_EQ(eng_elemstack_clear(nullptr), -255);
  ZkElemStack t{};
  eng_elemstack_init(f.ctx(), &t, 1, 1, 8);
  EXPECT_EQ(eng_elemstack_free(f.ctx(), &t), 0);
  EXPECT_EQ(t.data, nullptr);
  EXPECT_EQ(eng_elemstack_free(f.ctx(), nullptr), -255);
}

}  // namespace
