// Operations on 16-bit pixel buffers: building one from colour data, crop
// and pad, colour replacement, rectangle copies and dissolve frames.
#include "engine/command/zkcommand.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkengine.h"

namespace {

void put(BlendBuffer* b, int32_t x, int32_t y, uint16_t v) {
  uint8_t* p = b->pixels + 2 * (int64_t(y) * b->width + x);
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

bool inside(const BlendBuffer* b, int64_t x, int64_t y) {
  return x >= 0 && y >= 0 && x < b->width && y < b->height;
}

bool usable(const BlendBuffer* b) { return b && b->pixels && b->depth == 16 && b->width > 0 && b->height > 0; }

// An abort asked for by the host: recorded in the viewer and the error word.
bool aborted(ZkEngineContext* ctx) {
  if (!obj_viewer_busy_check(ctx)) return false;
  ZkEngineGlobals* g = ctx->globals;
  if (g->viewer) g->viewer->abort_status = ZK_ERR_ABORTED;
  g->last_error = ZK_ERR_ABORTED;
  return true;
}

BlendBuffer* make(ZkEngineContext* ctx, int32_t width, int32_t height, uint8_t half) {
  PixbufDescriptor d{width, height, 16, 3, half};
  return obj_pixbuf_create(ctx, &d);
}

// Ranks of a 4 x 4 ordered dither, by row y and column x: a frame that
// shows c of the 16 positions shows those ranked below c.
const uint8_t kDither[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
const uint16_t kRowMask[4] = {0x8888, 0x4444, 0x2222, 0x1111};
const uint16_t kColumnMask[4] = {0xF000, 0x0F00, 0x00F0, 0x000F};

}  // namespace

uint16_t eng_rgb565(uint8_t r, uint8_t g, uint8_t b) {
  uint8_t low = static_cast<uint8_t>(((g / 4) * 32) % 256 + b / 8);
  uint8_t high = static_cast<uint8_t>(g / 32 + (r & ~7));
  return static_cast<uint16_t>(high << 8 | low);
}

uint16_t eng_pixbuf_get(const BlendBuffer* b, int32_t x, int32_t y) {
  if (!usable(b) || !inside(b, x, y)) return 0;
  const uint8_t* p = b->pixels + 2 * (int64_t(y) * b->width + x);
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}

BlendBuffer* eng_pixbuf_from_rgb(ZkEngineContext* ctx, int32_t width, int32_t height, int grey, const uint8_t* data) {
  if (!ctx || !ctx->globals || width <= 0 || height <= 0 || !data) return nullptr;
  BlendBuffer* b = make(ctx, width, height, 0);
  if (!b) return nullptr;
  const uint8_t* p = data;
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      uint16_t v = grey ? eng_rgb565(p[0], p[0], p[0]) : eng_rgb565(p[0], p[1], p[2]);
      p += grey ? 1 : 3;
      put(b, x, y, v);
    }
  b->key = 0;
  return b;
}

BlendBuffer* eng_pixbuf_crop(ZkEngineContext* ctx, ZkPoint16 size, const BlendBuffer* source, ZkPoint16 offset,
                             ZkPoint16 clip_origin, ZkPoint16 clip_size, uint8_t r, uint8_t g, uint8_t b) {
  if (!ctx || !ctx->globals || !usable(source)) return nullptr;
  BlendBuffer* out = make(ctx, size.x, size.y, 0);
  if (!out) return nullptr;
  uint16_t fill = eng_rgb565(r, g, b);
  for (int32_t y = 0; y < size.y; ++y) {
    if (aborted(ctx)) {
      obj_pixbuf_free(ctx, out);
      return nullptr;
    }
    for (int32_t x = 0; x < size.x; ++x) {
      bool clipped = x >= clip_origin.x && y >= clip_origin.y && int64_t(x) < int64_t(clip_origin.x) + clip_size.x &&
                     int64_t(y) < int64_t(clip_origin.y) + clip_size.y;
      int64_t sx = int64_t(x) + offset.x, sy = int64_t(y) + offset.y;
      put(out, x, y,
          clipped && inside(source, sx, sy) ? eng_pixbuf_get(source, static_cast<int32_t>(sx), static_cast<int32_t>(sy))
                                            : fill);
    }
  }
  out->key = 0;
  return out;
}

int eng_pixbuf_replace_colour(ZkEngineContext* ctx, BlendBuffer* buffer, ZkRect16 rect, uint16_t key,
                              const BlendBuffer* second, ZkPoint16 origin, uint16_t colour) {
  if (!ctx || !ctx->globals || !usable(buffer)) return ZK_ERR_GENERAL;
  if (second && (!usable(second) || second->half != buffer->half)) return ZK_ERR_GENERAL;
  if (buffer->half) {
    rect = {rect.x / 2, rect.y / 2, rect.width / 2, rect.height / 2};
    origin = {origin.x / 2, origin.y / 2};
  }
  if (rect.x < 0 || rect.y < 0 || rect.width < 0 || rect.height < 0 ||
      int64_t(rect.x) + rect.width > buffer->width || int64_t(rect.y) + rect.height > buffer->height)
    return ZK_ERR_GENERAL;
  for (int32_t j = 0; j < rect.height; ++j)
    for (int32_t i = 0; i < rect.width; ++i) {
      int32_t x = rect.x + i, y = rect.y + j;
      if (eng_pixbuf_get(buffer, x, y) != key) continue;
      int64_t sx = int64_t(origin.x) + i, sy = int64_t(origin.y) + j;
      put(buffer, x, y,
          second && inside(second, sx, sy)
              ? eng_pixbuf_get(second, static_cast<int32_t>(sx), static_cast<int32_t>(sy))
              : colour);
    }
  return ZK_OK;
}

int eng_pixbuf_copy_rect(ZkEngineContext* ctx, const BlendBuffer* source, ZkRect16 rect, BlendBuffer* destination,
                         ZkPoint16 origin) {
  if (!ctx || !ctx->globals || !usable(source) || !destination || destination->depth != 16 ||
      !usable(destination))
    return ZK_ERR_GENERAL;
  if (rect.width < 0 || rect.height < 0 || origin.x < 0 || origin.y < 0 ||
      int64_t(origin.x) + rect.width > destination->width || int64_t(origin.y) + rect.height > destination->height)
    return ZK_ERR_GENERAL;
  int shift = source->half ? 1 : 0;
  // The whole source rectangle must lie in the source.
  if (rect.width && rect.height &&
      (!inside(source, int64_t(rect.x) >> shift, int64_t(rect.y) >> shift) ||
       !inside(source, (int64_t(rect.x) + rect.width - 1) >> shift, (int64_t(rect.y) + rect.height - 1) >> shift)))
    return ZK_ERR_GENERAL;
  for (int32_t j = 0; j < rect.height; ++j)
    for (int32_t i = 0; i < rect.width; ++i)
      put(destination, origin.x + i, origin.y + j,
          eng_pixbuf_get(source, (rect.x + i) >> shift, (rect.y + j) >> shift));
  return ZK_OK;
}

uint16_t eng_dissolve_mask(uint32_t row, uint32_t column) {
  if (row > 9) row = 9;
  uint32_t frames = row + 1;
  uint32_t shown = column >= frames ? 16 : 16 * (column + 1) / frames;
  uint16_t mask = 0;
  for (uint32_t y = 0; y < 4; ++y)
    for (uint32_t x = 0; x < 4; ++x)
      if (kDither[y][x] < shown) mask |= kRowMask[y] & kColumnMask[x];
  return mask;
}

int eng_pixbuf_dissolve(ZkEngineContext* ctx, BlendBuffer* destination, const BlendBuffer* source, int32_t elapsed,
                        int32_t rate, ZkPoint16 origin, uint16_t colour) {
  if (!ctx || !ctx->globals || !usable(destination)) return ZK_ERR_GENERAL;
  if (elapsed <= 0) {
    for (int32_t y = 0; y < destination->height; ++y)
      for (int32_t x = 0; x < destination->width; ++x) put(destination, x, y, colour);
    return ZK_OK;
  }
  if (!usable(source)) return ZK_ERR_GENERAL;
  if (rate < 1) rate = 1;
  if (rate > 10) rate = 10;
  int32_t unit = 150 / rate;
  uint16_t mask = eng_dissolve_mask(static_cast<uint32_t>(rate - 1), static_cast<uint32_t>(elapsed / unit));
  for (int32_t y = 0; y < destination->height; ++y) {
    if (aborted(ctx)) return ZK_ERR_ABORTED;
    for (int32_t x = 0; x < destination->width; ++x) {
      if (!(mask & kRowMask[y % 4] & kColumnMask[x % 4])) continue;
      int64_t sx = int64_t(x) - origin.x, sy = int64_t(y) - origin.y;
      if (inside(source, sx, sy))
        put(destination, x, y, eng_pixbuf_get(source, static_cast<int32_t>(sx), static_cast<int32_t>(sy)));
    }
  }
  return ZK_OK;
}

int16_t eng_scale_permille(int16_t size, int32_t permille) {
  if (permille == 0 || permille == 1000) return size;
  int64_t v = int64_t(size) * permille / 1000;
  return static_cast<int16_t>(v > INT16_MAX ? INT16_MAX : v < INT16_MIN ? INT16_MIN : v);
}

int eng_place_in_page(int32_t W, int32_t H, int32_t w, int32_t h, uint8_t align, int fit, int32_t* x, int32_t* y) {
  if (!x || !y) return ZK_ERR_GENERAL;
  int64_t dx = int64_t(W) - w, dy = int64_t(H) - h;
  if (w <= W && (h <= H || align == 0)) {
    *x = static_cast<int32_t>(dx / 2);
    *y = static_cast<int32_t>(dy / 2);
    return ZK_OK;
  }
  int64_t ox, oy;
  switch (align) {
    case 1: ox = fit ? dx : 0, oy = fit ? 0 : dy; break;
    case 4: ox = fit ? 0 : dx, oy = fit ? dy : 0; break;
    case 3: ox = fit ? dx : 0, oy = fit ? dy : 0; break;
    case 2: ox = fit ? 0 : dx, oy = fit ? 0 : dy; break;
    default: return ZK_ERR_GENERAL;
  }
  if (w <= W) ox = dx / 2;
  if (h <= H) oy = dy / 2;
  *x = static_cast<int32_t>(ox);
  *y = static_cast<int32_t>(oy);
  return ZK_OK;
}
