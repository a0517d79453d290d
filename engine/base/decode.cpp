// Helpers of the decoded-image queue: pool reserve with eviction, the JPEG
// frame check before a job is handed to the host, and blob pairs.
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/zkengine.h"

namespace {

int set_copy(ZkEngineContext* ctx, uint8_t** slot, uint16_t* size_slot, const uint8_t* bytes, uint32_t size) {
  if (!ctx || !ctx->globals || !slot || (!bytes && size)) return ZK_ERR_GENERAL;
  if (size > 0xFFFF) return ZK_ERR_ARGUMENT;  // the size is kept in 16 bits
  ZkEngineGlobals* g = ctx->globals;
  auto* copy = static_cast<uint8_t*>(eng_pool_alloc(&g->pool, size ? size : 1));
  if (!copy) {
    g->last_error = ZK_ERR_NO_MEMORY;
    return ZK_ERR_NO_MEMORY;
  }
  if (size) eng_memcpy(copy, bytes, size);
  eng_pool_free(&g->pool, *slot);
  *slot = copy;
  *size_slot = static_cast<uint16_t>(size);
  return ZK_OK;
}

}  // namespace

ZkBlobPair* eng_blob_pair_new(ZkEngineContext* ctx) {
  if (!ctx || !ctx->globals) return nullptr;
  auto* p = static_cast<ZkBlobPair*>(eng_pool_calloc(&ctx->globals->pool, 1, sizeof(ZkBlobPair)));
  if (!p) ctx->globals->last_error = ZK_ERR_NO_MEMORY;
  return p;
}

int eng_blob_pair_init(ZkBlobPair* p) {
  if (!p) return ZK_ERR_GENERAL;
  *p = ZkBlobPair{};
  return ZK_OK;
}

int eng_blob_pair_free(ZkEngineContext* ctx, ZkBlobPair* p) {
  if (!ctx || !ctx->globals || !p) return ZK_ERR_GENERAL;
  eng_pool_free(&ctx->globals->pool, p->first);
  eng_pool_free(&ctx->globals->pool, p->second);
  eng_pool_free(&ctx->globals->pool, p);
  return ZK_OK;
}

int eng_blob_pair_set_first(ZkEngineContext* ctx, ZkBlobPair* p, const uint8_t* bytes, uint32_t size) {
  return p ? set_copy(ctx, &p->first, &p->first_size, bytes, size) : ZK_ERR_GENERAL;
}

int eng_blob_pair_set_second(ZkEngineContext* ctx, ZkBlobPair* p, const uint8_t* bytes, uint32_t size) {
  return p ? set_copy(ctx, &p->second, &p->second_size, bytes, size) : ZK_ERR_GENERAL;
}

int eng_pool_reserve(ZkEngineContext* ctx, int32_t level, uint32_t bytes, uint32_t* out) {
  if (!out) return ZK_ERR_ARGUMENT;
  *out = 0;
  if (!ctx || !ctx->globals || !ctx->globals->viewer || !ctx->globals->viewer->document) return ZK_ERR_GENERAL;
  ZkEngineGlobals* g = ctx->globals;
  auto free_space = [g] { return g->pool.region_size > g->pool.used ? g->pool.region_size - g->pool.used : 0u; };
  for (int round = 0; round < 4 && free_space() < bytes; ++round) {
    uint32_t evicted = 0;
    int r = lay_resource_min_level(ctx, lay_doc_resource_list(g->viewer->document), level, &evicted);
    if (r != ZK_OK) return r;
    if (!evicted) return ZK_OK;
  }
  *out = free_space() >= bytes ? 1 : 0;
  return ZK_OK;
}

int eng_jpeg_prepare(uint8_t* data, uint32_t size) {
  if (!data || size < 4 || data[0] != 0xFF || data[1] != 0xD8) return ZK_ERR_DECODE;
  uint64_t pos = 2;
  for (;;) {
    if (pos >= size || data[pos] != 0xFF) return ZK_ERR_DECODE;
    while (pos < size && data[pos] == 0xFF) ++pos;  // fill bytes
    if (pos >= size) return ZK_ERR_DECODE;
    uint8_t marker = data[pos++];
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length
    // The image data or its end came before any frame header.
    if (marker == 0xD9 || marker == 0xDA || marker == 0xD8) return ZK_ERR_DECODE;
    if (pos + 2 > size) return ZK_ERR_DECODE;
    uint32_t length = uint32_t(data[pos]) << 8 | data[pos + 1];
    if (length < 2 || pos + length > size) return ZK_ERR_DECODE;
    if (marker >= 0xC0 && marker <= 0xC2) {
      // Frame header: length, precision, height, width, component count,
      // then three bytes per component.
      if (length < 8) return ZK_ERR_DECODE;
      uint32_t components = data[pos + 7];
      if (components == 0 || 8 + 3ull * components > length) return ZK_ERR_DECODE;
      if (marker == 0xC0 && components == 1) data[pos + 9] = 0x11;
      return ZK_OK;
    }
    // Lossless, hierarchical and arithmetic-coded frames are not decoded.
    if ((marker >= 0xC3 && marker <= 0xCF) && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
      return ZK_ERR_DECODE;
    pos += length;
  }
}
