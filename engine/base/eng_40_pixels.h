// 16-bit pixel buffers, points and rectangles.
#pragma once

#include <cstdint>

#include "engine/base/eng_10_pool.h"

// ------------------------------------------------ 16-bit pixel buffers


// A picture of width x height RGB 5-6-5 pixels, row-major, each stored low
// byte first. half: the buffer holds a picture at half resolution, so
// coordinates given to it are halved; for a decode it is the transparency
// flag (1: fully transparent pixels become transparent white), for a
// character bitmap the mode (1 grey mask, else colour pixels).
struct BlendBuffer {
  int32_t width;
  int32_t height;
  uint8_t depth;  // bits per pixel; only 16 is handled by the engine
  uint8_t half;
  int32_t key;    // -1: no picture yet
  uint8_t double_size;     // shown at twice its size
  uint16_t scale_percent;  // 100: as is
  uint8_t* pixels;
};

struct ZkPoint16 {
  int32_t x;
  int32_t y;
};
struct ZkRect16 {
  int32_t x;
  int32_t y;
  int32_t width;
  int32_t height;
};

// 5-6-5 value of an 8-bit colour.
uint16_t eng_rgb565(uint8_t r, uint8_t g, uint8_t b);
uint16_t eng_pixbuf_get(const BlendBuffer* buffer, int32_t x, int32_t y);
BlendBuffer* eng_pixbuf_from_rgb(ZkEngineContext* ctx, int32_t width, int32_t height, int grey,
                                 const uint8_t* data);
int eng_pixbuf_replace_colour(ZkEngineContext* ctx, BlendBuffer* buffer, ZkRect16 rect, uint16_t key,
                              const BlendBuffer* second, ZkPoint16 origin, uint16_t colour);
int eng_pixbuf_copy_rect(ZkEngineContext* ctx, const BlendBuffer* source, ZkRect16 rect,
                         BlendBuffer* destination, ZkPoint16 origin);
