// Bytes held in live heap blocks, and their growth over repeated work.
#pragma once

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <cstddef>
#include <functional>
#include <optional>

#if defined(__SANITIZE_ADDRESS__)
#define ZK_LIVE_BYTES_FROM_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZK_LIVE_BYTES_FROM_SANITIZER 1
#endif
#endif

#ifdef ZK_LIVE_BYTES_FROM_SANITIZER
#if __has_include(<sanitizer/allocator_interface.h>)
#include <sanitizer/allocator_interface.h>
#else
// GCC ships the runtime without its interface headers.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif
#else
#include <malloc.h>
#endif

namespace zktest {

// AddressSanitizer takes malloc over: glibc's arena figures then see none
// of the program's blocks, so its own allocator is asked instead. Blocks in
// its quarantine are freed ones and do not count.
inline size_t liveHeapBytes() {
#ifdef ZK_LIVE_BYTES_FROM_SANITIZER
  return __sanitizer_get_current_allocated_bytes();
#else
  return mallinfo2().uordblks;
#endif
}

// Runs the loop until `idle` holds (work of other threads done), then until
// a pass finds no queued work (deferred deletes among it); a repeating timer
// may keep every pass busy, so the passes are bounded. False only when idle
// takes longer than a minute: a hang, not a slow machine.
inline bool drainLoop(const std::function<bool()>& idle) {
  QElapsedTimer clock;
  clock.start();
  while (!idle()) {
    if (clock.elapsed() > 60000) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
  }
  for (int pass = 0; pass < 100; ++pass) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (!QCoreApplication::eventDispatcher()->processEvents(QEventLoop::AllEvents)) break;
  }
  return true;
}

// The live bytes gained over `measured` runs of `cycle` after `warmUp` runs,
// with the loop drained after each run; nullopt when a drain hung.
inline std::optional<qint64> heapGrowth(const std::function<void()>& cycle, const std::function<bool()>& idle,
                                        int warmUp = 5, int measured = 30) {
  for (int i = 0; i < warmUp; ++i) {
    cycle();
    if (!drainLoop(idle)) return std::nullopt;
  }
  const qint64 before = qint64(liveHeapBytes());
  for (int i = 0; i < measured; ++i) {
    cycle();
    if (!drainLoop(idle)) return std::nullopt;
  }
  return qint64(liveHeapBytes()) - before;
}

}  // namespace zktest
