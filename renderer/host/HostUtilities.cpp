// Formatting, locks, text conversion, the tick hooks and the small hooks
// that only answer.
#include <sys/time.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <new>

#include "engine/zkhost.h"
#include "renderer/host/HostText.h"
#include "renderer/host/RenderTarget.h"

int32_t xsw_sprintf(char* buffer, size_t size, const char* format, ...) {
  if (!buffer || !format || size == 0) return -1;
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(buffer, size, format, args);
  va_end(args);
  // vsnprintf returns the length the whole text needs without its zero. With size 4, "abc" gives 3
  // and fits, while "abcd" gives 4 and is dropped.
  if (n < 0 || size_t(n) >= size) {
    buffer[0] = 0;  // a cut result is not handed on as if it were whole
    return -1;
  }
  return n;
}

// std::mutex is not recursive: the thread that holds the lock must not acquire it again, must be
// the one to release it, and must do so before the lock is freed.
struct XswLock {
  std::mutex mutex;
};

XswLock* xsw_lock_new() {
  return new (std::nothrow) XswLock;
}
void xsw_lock_acquire(XswLock* lock) {
  if (lock) lock->mutex.lock();
}
void xsw_lock_release(XswLock* lock) {
  if (lock) lock->mutex.unlock();
}
void xsw_lock_free(XswLock* lock) {
  delete lock;
}

uint16_t* xsw_wstr32_to_utf16(const uint32_t* text) {
  if (!text) return nullptr;
  std::u16string units = zkhost::utf16FromUtf32(text, zkhost::utf32Length(text));
  // The caller owns the result and frees it with std::free. The extra unit, zeroed by calloc, is
  // the terminator.
  auto* out = static_cast<uint16_t*>(std::calloc(units.size() + 1, sizeof(uint16_t)));
  if (out) std::memcpy(out, units.data(), units.size() * sizeof(uint16_t));
  return out;
}

// Engine timers never fire here: nothing is started.
uint32_t xsw_host_tick_start(ZkEngineContext*) {
  return 0;
}
void xsw_host_tick_stop(ZkEngineContext*, uint32_t) {}

int32_t xsw_host_open_hook(int32_t*) {
  return 0;
}
int32_t xsw_host_flag_query() {
  return 0;
}
int32_t xsw_host_empty_hook() {
  return 0;
}

namespace {
constexpr uint32_t kWorkBufferSize = 12582912;
// One buffer for the whole process. Repeated allocations return the same block and are not
// counted, so a single free ends it for every user.
void* g_workBuffer = nullptr;
}  // namespace

int32_t xsw_work_buffer_alloc(uint32_t* size) {
  if (!size) return -255;
  if (!g_workBuffer) g_workBuffer = std::malloc(kWorkBufferSize);
  if (!g_workBuffer) return -255;
  *size = kWorkBufferSize;
  return 0;
}

void* xsw_work_buffer() {
  return g_workBuffer;
}

int32_t xsw_work_buffer_free() {
  std::free(g_workBuffer);
  // Lets a second free do nothing and the next allocation start afresh.
  g_workBuffer = nullptr;
  return 0;
}

int32_t xsw_clock_now(uint16_t* hour, uint16_t* minute, uint16_t* second, uint16_t* millisecond) {
  if (!hour || !minute || !second || !millisecond) return -255;
  timeval now{};
  // All four fields come from this one reading, so they belong to the same moment. The time is
  // local, not UTC.
  gettimeofday(&now, nullptr);
  std::tm local{};
  time_t seconds = now.tv_sec;
  localtime_r(&seconds, &local);
  *hour = uint16_t(local.tm_hour);
  *minute = uint16_t(local.tm_min);
  *second = uint16_t(local.tm_sec);
  *millisecond = uint16_t(now.tv_usec / 1000);
  return 0;
}

// Without a target there are no given colours to look up, so the bits are simply widened: 0xF800
// becomes 0xFFFF0000.
uint32_t xsw_rgb565_to_argb(uint16_t c) { return xsw_host_colour(nullptr, c); }
