// Memory of the command layer outside the engine pools: handles, object
// records and context blocks come from the root's platform allocator and
// are counted in its bytes in use.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/base/zkbase.h"

namespace zkcmd {

inline void* platform_alloc(EngineGlobalState* root, size_t size) {
  return root && root->alloc_cb ? root->alloc_cb(size) : nullptr;
}

inline void platform_free(EngineGlobalState* root, void* pointer) {
  if (pointer && root && root->free_cb) root->free_cb(pointer);
}

inline void unaccount(EngineGlobalState* root, uint32_t size) {
  root->used = root->used > size ? root->used - size : 0;
}

}  // namespace zkcmd
