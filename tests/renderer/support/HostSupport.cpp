/*
 * Runs a host page whose pixels can be filled and read back, builds 16-bit pictures in memory, and
 * logs decode completions. A Page starts its host context when constructed and stops it when
 * destroyed. The completion log is global and nothing here empties it, so entries carry over
 * between tests.
 */
#include "tests/renderer/support/HostSupport.h"

#include "platform/graphics/BitmapContext.h"

namespace hosttest {

std::vector<Completion> completions;
std::function<void(const Completion&)> onCompletion;

Page::Page(int32_t width, int32_t height) {
  xsw_host_context_start(&init);
  host.setHostObject(base());
  host.setPageSize(width, height);
  target = host.target();
}

Page::~Page() {
  xsw_host_context_stop(&init);
}

uint32_t Page::pixel(int x, int y) const {
  const platform::BitmapContext* context = target->context;
  // Points off the bitmap read as 0, the same as a fully transparent black pixel.
  if (!context || x < 0 || y < 0 || x >= context->width() || y >= context->height()) return 0;
  const uint8_t* p = context->data() + y * context->bytesPerRow() + 4 * x;
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

void Page::fill(uint16_t colour) {
  xsw_fill_rect(xsw_point(0, 0), xsw_point(int16_t(host.width()), int16_t(host.height())), colour, holder());
}

Picture::Picture(int32_t width, int32_t height, uint16_t colour) : bytes(size_t(width) * size_t(height) * 2) {
  buffer.width = width;
  buffer.height = height;
  buffer.depth = 16;
  buffer.scale_percent = 100;
  buffer.pixels = bytes.data();
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) set(x, y, colour);
}

void Picture::set(int x, int y, uint16_t colour) {
  size_t i = size_t(y) * size_t(buffer.width) + size_t(x);
  // Low byte first: 0xF800 is stored as 00 F8.
  bytes[2 * i] = uint8_t(colour);
  bytes[2 * i + 1] = uint8_t(colour >> 8);
}

}  // namespace hosttest

// Stands in for the engine's completion entry: the decode tests check what
// the host reports, not what the engine does with it.
int eng_decode_complete_entry(void* resource, int32_t result, uint32_t session) {
  hosttest::Completion c{resource, result, session};
  hosttest::completions.push_back(c);
  // Called after the entry is stored, so the callback already finds it last in completions.
  if (hosttest::onCompletion) hosttest::onCompletion(c);
  return 0;
}
