// Takes every block a pool can still give (extra chunks off), so that the
// next allocation fails; the blocks go back when it is destroyed.
#pragma once

#include <vector>

#include "engine/zkengine.h"

namespace zktest {

class PoolFill {
 public:
  explicit PoolFill(ZkMemPool* pool) : pool_(pool), growable_(pool->growable) {
    pool_->growable = 0;
    for (uint32_t size = 1u << 20; size >= 8; size /= 2)
      while (void* p = eng_pool_alloc(pool_, size)) blocks_.push_back(p);
  }
  ~PoolFill() { release(); }
  void release() {
    for (void* p : blocks_) eng_pool_free(pool_, p);
    blocks_.clear();
    pool_->growable = growable_;
  }

 private:
  ZkMemPool* pool_;
  uint32_t growable_;
  std::vector<void*> blocks_;
};

}  // namespace zktest
