// Operations on 16-bit pixel buffers: building one from colour data, colour
// replacement and rectangle copies. Page transitions draw their own frames.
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

BlendBuffer* make(ZkEngineContext* ctx, int32_t width, int32_t height, uint8_t half) {
  PixbufDescriptor d{width, height, 16, 3, half};
  return obj_pixbuf_create(ctx, &d);
}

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

int16_t eng_scale_permille(int16_t size, int32_t permille) {
  if (permille == 0 || permille == 1000) return size;
  int64_t v = int64_t(size) * permille / 1000;
  return static_cast<int16_t>(v > INT16_MAX ? INT16_MAX : v < INT16_MIN ? INT16_MIN : v);
}
