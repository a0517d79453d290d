// What the host draws, told to one process-wide observer: each character
// cell it paints, each fill and each page image it hands out. Checks that
// read a page by its characters (where each one stands, which text place it
// shows) rather than by its pixels install one; nothing does by default, and
// drawing never depends on it.
#pragma once

#include <cstdint>
#include <vector>

// One character as xsw_draw_char paints it, in page pixels (y down): the
// cell's origin, its advance along the line and its font size across it.
struct HostDrawnChar {
  const void* target = nullptr;  // the render target drawn into
  int32_t x = 0, y = 0;
  int32_t advance = 0, size = 0;
  int32_t code = 0;
  int32_t textPosition = -1;  // the engine's place of the character, -1 none
  int32_t rotation = 0;
  uint8_t orientation = 0;
  bool horizontal = false;                                      // the host's flag: cells laid along x
  int32_t clipX = 0, clipY = 0, clipWidth = 0, clipHeight = 0;  // from the origin
};

class HostDrawObserver {
 public:
  virtual ~HostDrawObserver() = default;
  virtual void drewChar(const HostDrawnChar& c) = 0;
  virtual void filled(const void* target, int32_t x, int32_t y, int32_t width, int32_t height) {
    (void)target, (void)x, (void)y, (void)width, (void)height;
  }
  // A page's pixels as the binding copies them out of the bitmap, or a
  // blank page's (`blank`: only the background colour, nothing drawn).
  virtual void tookPage(const std::vector<uint8_t>& pixels, int32_t width, int32_t height, bool blank) {
    (void)pixels, (void)width, (void)height, (void)blank;
  }
};

// Installs the observer (null removes it); the previous one is answered.
HostDrawObserver* xsw_set_draw_observer(HostDrawObserver* observer);
HostDrawObserver* xsw_draw_observer();
