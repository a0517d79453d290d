// One engine context per input, its pool over a region kept for the whole
// run; at the end every pool block the input took must be back.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "engine/zkengine.h"

namespace zkfuzz {

class PoolContext {
 public:
  static constexpr uint32_t kMaxRegion = 1u << 21;

  explicit PoolContext(uint32_t region_size = kMaxRegion) {
    static uint8_t* region = static_cast<uint8_t*>(std::aligned_alloc(8, kMaxRegion));
    if (!eng_root_pool_get()) eng_root_pool_create(nullptr, 1);
    g = static_cast<ZkEngineGlobals*>(std::calloc(1, sizeof(ZkEngineGlobals)));
    ctx.globals = g;
    eng_pool_setup(&g->pool, eng_root_pool_get(), nullptr, nullptr, 0, nullptr, nullptr, 0);
    eng_pool_chunk_init(&g->pool, region, region_size < kMaxRegion ? region_size : kMaxRegion);
  }
  ~PoolContext() {
    if (g->pool.used != 0) std::abort();  // everything given back
    std::free(g);
  }
  PoolContext(const PoolContext&) = delete;
  PoolContext& operator=(const PoolContext&) = delete;

  ZkEngineContext ctx{};
  ZkEngineGlobals* g = nullptr;
};

}  // namespace zkfuzz
