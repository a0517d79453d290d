// Pool allocations behind a linker wrap: a test may let only so many more
// succeed, to fail a command part way; unlimited otherwise.
#include <cstdint>

#include "engine/base/zkbase.h"

namespace zktest {
int32_t pool_allocs_left = -1;  // -1: no limit
}

#define ZK_ALLOC _Z14eng_pool_allocP9ZkMemPoolj
#define ZK_CAT2(a, b) a##b
#define ZK_CAT(a, b) ZK_CAT2(a, b)

extern "C" void* ZK_CAT(__real_, ZK_ALLOC)(ZkMemPool*, uint32_t);
extern "C" void* ZK_CAT(__wrap_, ZK_ALLOC)(ZkMemPool* pool, uint32_t n) {
  if (zktest::pool_allocs_left == 0) return nullptr;
  if (zktest::pool_allocs_left > 0) --zktest::pool_allocs_left;
  return ZK_CAT(__real_, ZK_ALLOC)(pool, n);
}
