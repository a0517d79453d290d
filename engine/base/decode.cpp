// Helpers of the decoded-image queue: pool reserve with eviction and blob
// pairs.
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
