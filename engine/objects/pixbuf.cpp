// Pixel buffers of the page-object layer: the least that the transitions
// and masks of the base need (a 5-6-5 picture on the context pool).
#include "engine/objects/zkobjects.h"

BlendBuffer* obj_pixbuf_create(ZkEngineContext* ctx, const PixbufDescriptor* d) {
  if (!ctx || !ctx->globals || !d || d->width <= 0 || d->height <= 0 || d->depth != 16) return nullptr;
  ZkEngineGlobals* g = ctx->globals;
  uint64_t bytes = 2ull * uint64_t(d->width) * uint64_t(d->height);
  if (bytes > kZkPoolChunkSize) {  // no pool block can hold it
    g->last_error = ZK_ERR_NO_MEMORY;
    return nullptr;
  }
  auto* b = static_cast<BlendBuffer*>(eng_pool_calloc(&g->pool, 1, sizeof(BlendBuffer)));
  auto* pixels = b ? static_cast<uint8_t*>(eng_pool_calloc(&g->pool, 1, static_cast<uint32_t>(bytes))) : nullptr;
  if (!pixels) {
    eng_pool_free(&g->pool, b);
    g->last_error = ZK_ERR_NO_MEMORY;
    return nullptr;
  }
  b->width = d->width;
  b->height = d->height;
  b->depth = 16;
  b->half = d->half;
  b->key = -1;
  b->scale_percent = 100;
  b->pixels = pixels;
  return b;
}

void obj_pixbuf_free(ZkEngineContext* ctx, BlendBuffer* buffer) {
  if (!ctx || !ctx->globals || !buffer) return;
  eng_pool_free(&ctx->globals->pool, buffer->pixels);
  eng_pool_free(&ctx->globals->pool, buffer);
}
