#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <vector>

#include "engine/zkengine.h"
#include "tests/engine/support/EngineFixture.h"

namespace {

uint32_t w0(const void* payload) {
  uint32_t w;
  std::memcpy(&w, static_cast<const uint8_t*>(payload) - 8, 4);
  return w;
}
uint32_t block_of(const void* payload) { return w0(payload) & 0xFFFFFF; }

// A stand-alone pool over its own region (no parent, no chain).
struct LocalPool {
  explicit LocalPool(uint32_t size) : mem(static_cast<uint8_t*>(std::aligned_alloc(8, size))) {
    EXPECT_EQ(eng_pool_setup(&pool, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0), 0);
    EXPECT_EQ(eng_pool_chunk_init(&pool, mem, size), 0);
  }
  ~LocalPool() { std::free(mem); }
  ZkMemPool pool{};
  uint8_t* mem;
};

// Walks a chunk and checks that blocks tile the region, tags agree, no two
// free blocks touch, every free block is listed once and `used` is the sum.
void check_chunk(const ZkMemPool& p) {
  uint64_t used = 0;
  size_t free_blocks = 0;
  uint32_t prev_word = 0;
  bool prev_free = false;
  const uint8_t* b = p.first_block;
  const uint8_t* end = p.region + p.region_size;
  while (b < end) {
    uint32_t a, t;
    std::memcpy(&a, b, 4);
    std::memcpy(&t, b + 4, 4);
    uint32_t size = a & 0xFFFFFF, state = a >> 24;
    ASSERT_GE(size, 24u);
    ASSERT_EQ(size % 8, 0u);
    ASSERT_EQ(t, prev_word);
    ASSERT_LE(state, 1u);
    if (state == 0) {
      ASSERT_FALSE(prev_free) << "two free neighbours";
      ++free_blocks;
    } else {
      used += size;
    }
    prev_free = state == 0;
    prev_word = a;
    if (b + size == end) {
      ASSERT_EQ(b, p.last_block);
    }
    b += size;
  }
  ASSERT_EQ(b, end);
  ASSERT_EQ(used, p.used);
  size_t listed = 0;
  for (auto* head : p.free_lists) {
    for (const uint8_t* f = head; f; f = *reinterpret_cast<uint8_t* const*>(f + 16)) ++listed;
  }
  ASSERT_EQ(listed, free_blocks);
}

TEST(Pool, RequestSizesTakeAlignedBlocks) {
  struct Case {
    uint32_t request, block;
  } cases[] = {{0, 24}, {1, 24}, {16, 24}, {17, 32}, {24, 32}, {25, 40}, {256, 264}, {257, 272}, {1000, 1008}};
  for (auto c : cases) {
    LocalPool lp(4096);
    void* p = eng_pool_alloc(&lp.pool, c.request);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 8, 0u);
    EXPECT_EQ(block_of(p), c.block) << c.request;
    EXPECT_EQ(lp.pool.used, c.block);
    check_chunk(lp.pool);
  }
}

TEST(Pool, SmallRemainderIsHandedOutWholeAndReallocUsesIt) {
  LocalPool lp(40);  // a 16-byte request would leave 16: too small to split
  void* p = eng_pool_alloc(&lp.pool, 16);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(block_of(p), 40u);
  EXPECT_EQ(eng_pool_realloc(&lp.pool, p, 32), p);  // payload capacity 32
  EXPECT_EQ(lp.pool.failed, 0u);
  EXPECT_EQ(eng_pool_realloc(&lp.pool, p, 33), nullptr);
  EXPECT_EQ(lp.pool.failed, 1u);
  EXPECT_EQ(w0(p) >> 24, 1u);  // old block kept
  check_chunk(lp.pool);
}

TEST(Pool, FreeMergesNeighboursAndIgnoresRepeats) {
  LocalPool lp(4096);
  auto* a = eng_pool_alloc(&lp.pool, 40);
  auto* b = eng_pool_alloc(&lp.pool, 40);
  auto* c = eng_pool_alloc(&lp.pool, 40);
  auto* d = eng_pool_alloc(&lp.pool, 40);
  ASSERT_TRUE(a && b && c && d);
  eng_pool_free(&lp.pool, a);
  eng_pool_free(&lp.pool, c);
  uint32_t used = lp.pool.used;
  eng_pool_free(&lp.pool, c);  // already free: ignored
  EXPECT_EQ(lp.pool.used, used);
  check_chunk(lp.pool);
  eng_pool_free(&lp.pool, b);  // between two free blocks
  check_chunk(lp.pool);
  EXPECT_EQ(block_of(a), 3 * 48u);
  EXPECT_EQ(w0(a) >> 24, 0u);
  // The merged block serves a request of its whole payload.
  EXPECT_EQ(eng_pool_alloc(&lp.pool, 3 * 48 - 8), a);
  eng_pool_free(&lp.pool, nullptr);
  int outside = 0;
  eng_pool_free(&lp.pool, &outside);
  check_chunk(lp.pool);
}

TEST(Pool, ReallocAndCallocRules) {
  LocalPool lp(4096);
  void* p = eng_pool_realloc(&lp.pool, nullptr, 10);  // null: allocates
  ASSERT_NE(p, nullptr);
  std::memset(p, 0xAB, 16);
  void* q = eng_pool_realloc(&lp.pool, p, 100);
  ASSERT_NE(q, nullptr);
  EXPECT_NE(q, p);
  EXPECT_EQ(static_cast<uint8_t*>(q)[15], 0xAB);
  EXPECT_EQ(eng_pool_realloc(&lp.pool, q, 0), nullptr);  // releases
  EXPECT_EQ(lp.pool.failed, 0u);
  EXPECT_EQ(lp.pool.used, 0u);
  EXPECT_EQ(eng_pool_realloc(&lp.pool, q, 8), nullptr);  // no longer in use
  EXPECT_EQ(lp.pool.failed, 1u);
  lp.pool.failed = 0;

  auto* z = static_cast<uint8_t*>(eng_pool_calloc(&lp.pool, 10, 10));
  ASSERT_NE(z, nullptr);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(z[i], 0);
  EXPECT_EQ(eng_pool_calloc(&lp.pool, 0x10000, 0x10000), nullptr);  // product overflows 32 bits
  EXPECT_EQ(lp.pool.failed, 1u);
  check_chunk(lp.pool);
}

TEST(Pool, DamagedTagsFailWithoutChange) {
  LocalPool lp(4096);
  auto* a = static_cast<uint8_t*>(eng_pool_alloc(&lp.pool, 32));
  auto* b = static_cast<uint8_t*>(eng_pool_alloc(&lp.pool, 32));
  ASSERT_TRUE(a && b);
  uint32_t used = lp.pool.used;
  uint32_t saved;
  std::memcpy(&saved, b - 4, 4);
  uint32_t bad = saved + 8;
  std::memcpy(b - 4, &bad, 4);  // b's copy of a's header no longer matches
  eng_pool_free(&lp.pool, b);
  EXPECT_EQ(lp.pool.used, used);
  EXPECT_EQ(eng_pool_realloc(&lp.pool, b, 400), nullptr);
  EXPECT_EQ(lp.pool.failed, 1u);
  std::memcpy(b - 4, &saved, 4);
  check_chunk(lp.pool);
  // A damaged free-list head makes the request fail.
  LocalPool lp2(4096);
  uint8_t state_bad = 7;
  std::memcpy(lp2.mem + 3, &state_bad, 1);
  EXPECT_EQ(eng_pool_alloc(&lp2.pool, 16), nullptr);
  EXPECT_EQ(lp2.pool.failed, 1u);
}

TEST(Pool, SetupAndInitArguments) {
  ZkMemPool pool{}, parent{}, prev{};
  EXPECT_EQ(eng_pool_setup(nullptr, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0), -252);
  EXPECT_EQ(eng_pool_setup(&pool, &parent, nullptr, &prev, 0, nullptr, nullptr, 1), -252);
  EXPECT_EQ(eng_pool_setup(&pool, &parent, nullptr, nullptr, 0, &std::malloc, &std::free, 0), -252);
  EXPECT_EQ(eng_pool_setup(&pool, nullptr, nullptr, &prev, 0, nullptr, &std::free, 0), -252);
  EXPECT_EQ(eng_pool_setup(&pool, nullptr, nullptr, nullptr, 0, &std::malloc, &std::free, 1), -252);
  int served = 0;
  EXPECT_EQ(eng_pool_setup(&pool, &parent, &served, nullptr, 0, nullptr, nullptr, 1), 0);
  EXPECT_EQ(parent.served_object, &served);
  EXPECT_EQ(pool.limit, 0xF000000u);
  alignas(8) uint8_t region[64];
  EXPECT_EQ(eng_pool_chunk_init(nullptr, region, 64), -255);
  EXPECT_EQ(eng_pool_chunk_init(&pool, nullptr, 64), -255);
  EXPECT_EQ(eng_pool_chunk_init(&pool, region + 4, 60), -255);
  EXPECT_EQ(eng_pool_chunk_init(&pool, region, 0), -255);
  EXPECT_EQ(eng_pool_chunk_init(&pool, region, 63), 0);
  EXPECT_EQ(pool.region_size, 56u);
  EXPECT_EQ(eng_pool_chunk_reset(nullptr), -255);
  EXPECT_EQ(eng_pool_attach(nullptr), -255);
  EXPECT_EQ(eng_pool_detach(nullptr), -255);
  EXPECT_EQ(eng_pool_release_chunks(nullptr), -255);
  EXPECT_EQ(eng_pool_release_chunks(eng_root_pool_get()), -255);
}

TEST(Pool, RootPoolLifecycle) {
  ASSERT_EQ(eng_root_pool_get(), nullptr);
  EXPECT_EQ(eng_root_pool_create(nullptr, 0), nullptr);
  EngineGlobalState* root = eng_root_pool_create(nullptr, 1);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(eng_root_pool_create(nullptr, 1), nullptr);  // exists already
  EXPECT_EQ(eng_root_pool_get(), root);
  EXPECT_EQ(root->chunk_size, 12347928u);
  EXPECT_EQ(root->limit, 0xF000000u);
  EXPECT_EQ(root->growable, 0u);
  EXPECT_EQ(eng_root_pool_default_size(root), 12347928u);
  root->used = 0xF000000 - 12347928;
  EXPECT_EQ(eng_root_pool_default_size(root), 12347928u);
  root->used += 1;
  EXPECT_EQ(eng_root_pool_default_size(root), 0u);
  EXPECT_EQ(eng_root_pool_default_size(nullptr), 0u);
  EXPECT_EQ(eng_root_pool_destroy(), 0);
  EXPECT_EQ(eng_root_pool_get(), nullptr);
}

TEST(Pool, ChainGrowsByOneChunkAndGivesItBack) {
  zktest::EngineFixture f(4096);
  ZkMemPool* pool = f.pool();
  uint32_t root_used = f.root()->used;
  EXPECT_EQ(root_used, 4096u);
  std::vector<void*> small;
  while (void* p = eng_pool_alloc(pool, 100)) {
    if (pool->next_chunk) {
      small.push_back(p);
      break;
    }
    small.push_back(p);
  }
  ASSERT_NE(pool->next_chunk, nullptr);
  EXPECT_EQ(pool->failed, 0u);
  ZkMemPool* extra = pool->next_chunk;
  EXPECT_EQ(f.root()->used, root_used + 12347928u);
  EXPECT_EQ(extra->prev_chunk, pool);
  EXPECT_EQ(extra->region_size, 12347928u - 864);
  EXPECT_EQ(f.root()->next_child, pool);
  EXPECT_EQ(pool->next_child, extra);
  check_chunk(*extra);
  // Releasing the only block of the extra chunk gives the chunk back.
  eng_pool_free(pool, small.back());
  EXPECT_EQ(pool->next_chunk, nullptr);
  EXPECT_EQ(f.root()->used, root_used);
  EXPECT_EQ(pool->next_child, nullptr);
  for (size_t i = 0; i + 1 < small.size(); ++i) eng_pool_free(pool, small[i]);
  EXPECT_EQ(pool->used, 0u);
  check_chunk(*pool);
}

TEST(Pool, OversizeRequestAndRootCapRefuse) {
  zktest::EngineFixture f(4096);
  ZkMemPool* pool = f.pool();
  uint32_t root_used = f.root()->used;
  EXPECT_EQ(eng_pool_alloc(pool, 12347928u - 872 + 1), nullptr);
  EXPECT_EQ(pool->next_chunk, nullptr);
  EXPECT_EQ(f.root()->used, root_used);
  EXPECT_EQ(pool->failed, 1u);
  pool->failed = 0;
  void* big = eng_pool_alloc(pool, 12347928u - 872);  // exactly one fresh chunk
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(block_of(big), 12347928u - 864);
  eng_pool_free(pool, big);
  EXPECT_EQ(pool->next_chunk, nullptr);

  // The root refuses a chunk that would pass its budget.
  f.root()->used = 0xF000000 - 12347928 + 1;
  EXPECT_EQ(eng_pool_alloc(pool, 8000), nullptr);
  EXPECT_EQ(pool->failed, 1u);
  EXPECT_EQ(pool->next_chunk, nullptr);
  EXPECT_EQ(f.root()->failed, 0u);
  f.root()->used = root_used;
}

TEST(Pool, ReleaseChunksKeepsTheFirst) {
  zktest::EngineFixture f(1024);
  ZkMemPool* pool = f.pool();
  uint32_t root_used = f.root()->used;
  void* a = eng_pool_alloc(pool, 12347928u - 872);
  void* b = eng_pool_alloc(pool, 12347928u - 872);
  ASSERT_TRUE(a && b);
  ASSERT_NE(pool->next_chunk, nullptr);
  ASSERT_NE(pool->next_chunk->next_chunk, nullptr);
  EXPECT_EQ(f.root()->used, root_used + 2 * 12347928u);
  EXPECT_EQ(eng_pool_release_chunks(pool), 0);
  EXPECT_EQ(pool->next_chunk, nullptr);
  EXPECT_EQ(f.root()->used, root_used);
  EXPECT_EQ(pool->next_child, nullptr);
}

TEST(Pool, RandomOperationsKeepTheChunkSound) {
  LocalPool lp(64 * 1024);
  std::mt19937 rng(11);
  std::map<uint8_t*, std::pair<uint32_t, uint8_t>> live;  // payload -> size, fill byte
  for (int step = 0; step < 20000; ++step) {
    uint32_t op = rng() % 3;
    if (op == 0 || live.empty()) {
      uint32_t n = rng() % 3 ? rng() % 64 : rng() % 2000;
      auto* p = static_cast<uint8_t*>(eng_pool_alloc(&lp.pool, n));
      if (p) {
        uint8_t fill = static_cast<uint8_t>(rng());
        std::memset(p, fill, n);
        ASSERT_EQ(live.count(p), 0u);
        live[p] = {n, fill};
      }
    } else {
      auto it = live.begin();
      std::advance(it, rng() % live.size());
      auto [size, fill] = it->second;
      for (uint32_t i = 0; i < size; ++i) ASSERT_EQ(it->first[i], fill);
      if (op == 1) {
        eng_pool_free(&lp.pool, it->first);
        live.erase(it);
      } else {
        uint32_t n = rng() % 600 + 1;
        auto* q = static_cast<uint8_t*>(eng_pool_realloc(&lp.pool, it->first, n));
        if (q) {
          uint32_t keep = std::min(size, n);
          for (uint32_t i = 0; i < keep; ++i) ASSERT_EQ(q[i], fill);
          std::memset(q, fill, n);
          live.erase(it);
          live[q] = {n, fill};
        }
      }
    }
    if (step % 500 == 0) check_chunk(lp.pool);
  }
  check_chunk(lp.pool);
  for (auto& [p, v] : live) eng_pool_free(&lp.pool, p);
  EXPECT_EQ(lp.pool.used, 0u);
  check_chunk(lp.pool);
}

TEST(Pool, ContextFormsActOnTheContextPool) {
  zktest::EngineFixture f(4096);
  void* p = eng_ctx_calloc(4, 4, f.ctx());
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(f.pool()->used, 24u);
  p = eng_ctx_realloc(p, 64, f.ctx());
  ASSERT_NE(p, nullptr);
  eng_ctx_free(p, f.ctx());
  eng_ctx_free(nullptr, f.ctx());
  EXPECT_EQ(f.pool()->used, 0u);
  EXPECT_NE(eng_ctx_alloc(8, f.ctx()), nullptr);
}

}  // namespace
