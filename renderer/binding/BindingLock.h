// The process-wide lock that every binding entry point but engine start and
// shutdown holds for its whole run; all engine commands, notifications and
// host functions run inside it.
#pragma once

#include <mutex>

inline std::mutex& bindingLock() {
  static std::mutex lock;
  return lock;
}

// Taken on entry, released on every way out, exceptions included.
using BindingLockGuard = std::lock_guard<std::mutex>;
