// One engine context over a fixed pool (1 MiB unless asked) that does not
// grow, for the benchmarks of engine functions.
#pragma once

#include <cstdlib>

#include "engine/zkengine.h"

namespace zkbench {

struct PoolContext {
  static constexpr uint32_t kSize = 1 << 20;
  explicit PoolContext(uint32_t size = kSize) {
    if (!eng_root_pool_get()) eng_root_pool_create(nullptr, 1);
    globals = static_cast<ZkEngineGlobals*>(std::calloc(1, sizeof(ZkEngineGlobals)));
    ctx.globals = globals;
    region = static_cast<uint8_t*>(std::aligned_alloc(8, size));
    eng_pool_setup(&globals->pool, eng_root_pool_get(), nullptr, nullptr, 0, nullptr, nullptr, 0);
    eng_pool_chunk_init(&globals->pool, region, size);
  }
  ~PoolContext() {
    std::free(region);
    std::free(globals);
  }
  PoolContext(const PoolContext&) = delete;
  PoolContext& operator=(const PoolContext&) = delete;

  ZkEngineGlobals* globals = nullptr;
  ZkEngineContext ctx{};
  uint8_t* region = nullptr;
};

}  // namespace zkbench
