// Rotated copies of glyph bitmaps (sideways external characters).
#include "engine/base/zkbase.h"
#include "engine/zkengine.h"

int eng_bitmap_rotate(ZkEngineContext* ctx, const BlendBuffer* source, int32_t quarter_turns, BlendBuffer** out) {
  if (!out) return ZK_ERR_ARGUMENT;
  *out = nullptr;
  if (!ctx || !source || !source->pixels || source->width < 1 || source->height < 1) return ZK_ERR_ARGUMENT;
  const int64_t w = source->width, h = source->height;
  const int64_t bytes = 2 * w * h;
  if (bytes > 0x7FFFFFFF - static_cast<int64_t>(sizeof(BlendBuffer))) return ZK_ERR_ARGUMENT;
  auto* copy = static_cast<BlendBuffer*>(eng_record_alloc(ctx, static_cast<uint32_t>(sizeof(BlendBuffer) + bytes)));
  if (!copy) return ZK_ERR_NO_MEMORY;
  const int32_t turns = ((quarter_turns % 4) + 4) % 4;
  *copy = *source;
  copy->pixels = reinterpret_cast<uint8_t*>(copy + 1);
  const bool across = turns & 1;
  copy->width = static_cast<int32_t>(across ? h : w);
  copy->height = static_cast<int32_t>(across ? w : h);
  const auto* from = reinterpret_cast<const uint16_t*>(source->pixels);
  auto* to = reinterpret_cast<uint16_t*>(copy->pixels);
  for (int64_t y = 0; y < h; ++y)
    for (int64_t x = 0; x < w; ++x) {
      int64_t tx = x, ty = y;
      switch (turns) {
        case 1: tx = h - 1 - y; ty = x; break;
        case 2: tx = w - 1 - x; ty = h - 1 - y; break;
        case 3: tx = y; ty = w - 1 - x; break;
        default: break;
      }
      to[ty * copy->width + tx] = from[y * w + x];
    }
  *out = copy;
  return ZK_OK;
}

void eng_bitmap_free(ZkEngineContext* ctx, BlendBuffer* bitmap) {
  if (ctx && ctx->globals && bitmap) eng_pool_free(&ctx->globals->pool, bitmap);
}
