// Helpers for the host's tests: a render host with a page and a host
// object, a drawing holder, pixel probes, and a recorder standing in for
// the engine's decode completion entry.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/base/zkbase.h"
#include "engine/zkengine.h"
#include "engine/zkhost.h"
#include "renderer/host/MyBase.h"
#include "renderer/host/RenderHost.h"

namespace hosttest {

// One call of the engine's completion entry.
struct Completion {
  void* resource;
  int32_t result;
  uint32_t session;
};
extern std::vector<Completion> completions;
// Runs inside each completion, as the engine's entry would (to fetch).
extern std::function<void(const Completion&)> onCompletion;

// A render host with a host object made the way the engine makes it, and a
// page of the given size.
struct Page {
  explicit Page(int32_t width = 16, int32_t height = 16);
  ~Page();
  RenderHost host{nullptr};
  EngineContextInit init{};
  RenderTarget* target = nullptr;  // the drawing record's first member
  MyBase* base() const { return static_cast<MyBase*>(init.host_object); }
  const void* holder() const { return &target; }
  // Stored bytes at (x, y) from the page's top-left: 0xRRGGBBAA.
  uint32_t pixel(int x, int y) const;
  void fill(uint16_t colour);
};

// 5-6-5 of 8-bit components.
constexpr uint16_t rgb565(uint8_t r, uint8_t g, uint8_t b) {
  return uint16_t((r & 0xF8) << 8 | (g & 0xFC) << 3 | b >> 3);
}
// The page bytes a 5-6-5 colour comes out as, opaque: each channel scaled
// to the full range (a full channel is 255).
constexpr uint32_t opaque(uint16_t c) {
  const uint32_t r = c >> 11, g = (c >> 5) & 0x3F, b = c & 0x1F;
  return (r << 3 | r >> 2) << 24 | (g << 2 | g >> 4) << 16 | (b << 3 | b >> 2) << 8 | 0xFF;
}

// A 5-6-5 picture record over its own pixels.
struct Picture {
  Picture(int32_t width, int32_t height, uint16_t colour = 0);
  void set(int x, int y, uint16_t colour);
  BlendBuffer buffer{};
  std::vector<uint8_t> bytes;
};

}  // namespace hosttest
