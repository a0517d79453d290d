// Inert stand-ins for the host's drawing, measuring and utility functions:
// nothing is drawn, widths are 0, hooks answer 0.
#include <cstdlib>

#include "engine/zkhost.h"
#include "tests/engine/support/HostDrawLog.h"

namespace zktest {
std::vector<DrawnImage> drawn_images;
}  // namespace zktest

// Copies within the page: DrawHost.cpp.
// Fills and lines: DrawHost.cpp.
int32_t xsw_draw_char_quiet(XswPoint, uint32_t, XswRect, int32_t, uint16_t, uint16_t, int32_t, uint32_t,
                            int32_t, const XswCharStyle*) {
  return 0;
}

// Fixed pitch: 10 for the half-width codes, 20 for every other.
int32_t xsw_char_width(int32_t, int32_t, int32_t code, int32_t* width, const XswWidthRequest* request, void*) {
  // A missing width, request or face answers -255 before *width is written.
  if (!width || !request || !request->face) return -255;
  // Code 126 is 10 wide and 127 is 20; beyond ASCII only the yen sign, the overline and the
  // half-width katakana block count as half.
  bool half = (code >= 0 && code <= 126) || code == 165 || code == 8254 || (code >= 0xFF61 && code <= 0xFF9F);
  *width = half ? 10 : 20;
  return 0;
}
int32_t xsw_object_rect(void*, void*, const uint16_t*, uint16_t*) {
  return 0;
}
int32_t xsw_line_metrics(void*, const int16_t*, const uint16_t*, uint16_t*) {
  return 0;
}
int32_t xsw_line_offset(void*, const int16_t*, const uint16_t*, uint16_t*) {
  return 0;
}

// The lock has no state: acquire and release exclude nobody, but xsw_lock_new still gives a
// distinct non-null pointer that must go back through xsw_lock_free.
struct XswLock {};
XswLock* xsw_lock_new() {
  return new XswLock;
}
void xsw_lock_acquire(XswLock*) {}
void xsw_lock_release(XswLock*) {}
void xsw_lock_free(XswLock* lock) {
  delete lock;
}

uint16_t* xsw_wstr32_to_utf16(const uint32_t* text) {
  if (!text) return nullptr;
  size_t n = 0;
  while (text[n]) ++n;
  // The extra zeroed unit is the terminator, and the block is released with free.
  auto* out = static_cast<uint16_t*>(std::calloc(n + 1, sizeof(uint16_t)));
  // Each code keeps its low 16 bits, so 0x1F600 becomes 0xF600 and no surrogate pair is made; a
  // failed allocation skips the loop and returns null.
  for (size_t i = 0; out && i < n; ++i) out[i] = static_cast<uint16_t>(text[i]);
  return out;
}

int32_t xsw_host_open_hook(int32_t*) {
  return 0;
}
int32_t xsw_host_flag_query() {
  return 0;
}
int32_t xsw_host_empty_hook() {
  return 0;
}
// Allocation fails to match xsw_work_buffer, which has only null to give.
int32_t xsw_work_buffer_alloc(uint32_t*) {
  return -255;
}
void* xsw_work_buffer() {
  return nullptr;
}
int32_t xsw_work_buffer_free() {
  return 0;
}
int32_t xsw_clock_now(uint16_t*, uint16_t*, uint16_t*, uint16_t*) {
  return -255;
}
uint32_t xsw_rgb565_to_argb(uint16_t) {
  return 0xFF000000u;
}
