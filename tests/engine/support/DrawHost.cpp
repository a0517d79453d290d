#include "tests/engine/support/DrawHost.h"

#include <algorithm>
#include <cstdio>

#include "engine/zkhost.h"

namespace zktest {

DrawHost draw_host;

void draw_host_inert() { draw_host = DrawHost{}; }

void draw_host_record() {
  draw_host = DrawHost{};
  draw_host.mode = DrawHostMode::record;
}

void draw_host_bitmap(int32_t width, int32_t height, uint16_t background) {
  draw_host = DrawHost{};
  draw_host.mode = DrawHostMode::bitmap;
  draw_host.width = width;
  draw_host.height = height;
  draw_host.pixels.assign(static_cast<size_t>(width) * height, background);
}

uint32_t draw_host_checksum() {
  uint32_t h = 2166136261u;
  for (uint16_t p : draw_host.pixels) {
    for (uint8_t byte : {static_cast<uint8_t>(p & 0xFF), static_cast<uint8_t>(p >> 8)}) {
      h ^= byte;
      h *= 16777619u;
    }
  }
  return h;
}

void draw_host_note(const std::string& entry) {
  if (draw_host.mode == DrawHostMode::record) draw_host.log.push_back(entry);
}

}  // namespace zktest

namespace {

void paint(int32_t x, int32_t y, int32_t w, int32_t h, uint16_t colour) {
  auto& host = zktest::draw_host;
  const int32_t x0 = std::max(x, 0), y0 = std::max(y, 0);
  const int32_t x1 = std::min(x + w, host.width), y1 = std::min(y + h, host.height);
  for (int32_t row = y0; row < y1; ++row)
    for (int32_t col = x0; col < x1; ++col) host.pixels[static_cast<size_t>(row) * host.width + col] = colour;
}

}  // namespace

int32_t xsw_fill_rect(XswPoint origin, XswPoint size, uint16_t colour, const void* holder) {
  auto& host = zktest::draw_host;
  if (host.mode == zktest::DrawHostMode::inert) return 0;
  if (!holder || !*static_cast<void* const*>(holder)) return -255;
  const int32_t x = xsw_point_x(origin), y = xsw_point_y(origin), w = xsw_point_x(size), h = xsw_point_y(size);
  if (host.mode == zktest::DrawHostMode::record) {
    char entry[96];
    std::snprintf(entry, sizeof entry, "fill %d,%d %dx%d #%04x", x, y, w, h, colour);
    host.log.emplace_back(entry);
  } else if (host.mode == zktest::DrawHostMode::bitmap) {
    paint(x, y, w, h, colour);
  }
  return host.fill_result;
}

int32_t xsw_draw_line(XswPoint start, XswPoint end, uint16_t colour, const void* holder) {
  auto& host = zktest::draw_host;
  if (host.mode == zktest::DrawHostMode::inert) return 0;
  if (!holder) return -255;
  const int32_t x0 = xsw_point_x(start), y0 = xsw_point_y(start), x1 = xsw_point_x(end), y1 = xsw_point_y(end);
  if (host.mode == zktest::DrawHostMode::record) {
    char entry[96];
    std::snprintf(entry, sizeof entry, "line %d,%d %d,%d #%04x", x0, y0, x1, y1, colour);
    host.log.emplace_back(entry);
  } else if (host.mode == zktest::DrawHostMode::bitmap) {
    paint(std::min(x0, x1), std::min(y0, y1), std::abs(x1 - x0) + 1, std::abs(y1 - y0) + 1, colour);
  }
  return 0;
}
