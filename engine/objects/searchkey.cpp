// The key a document's text search ran with last: a pool copy kept so the
// next step can tell a new key from the same one.
#include <cstring>

#include "engine/base/zkbase.h"
#include "engine/compose/zkcompose.h"
#include "engine/objects/zkobjects.h"

namespace {

// Keys are host text: bounded so a missing terminator cannot run on.
constexpr uint32_t kKeyLimit = 4096;

uint32_t key_length(const uint16_t* key) {
  uint32_t n = 0;
  while (n < kKeyLimit && key[n] != 0) ++n;
  return n;
}

}  // namespace

int obj_search_key_changed(ZkEngineContext*, DocumentRecord* document, const uint16_t* key,
                           int32_t* changed) {
  if (!document || !key || !changed) return ZK_ERR_GENERAL;
  const uint16_t* kept = document->search_last_key;
  if (!kept) return *changed = 1, ZK_OK;
  uint32_t n = key_length(key);
  *changed = n != key_length(kept) || std::memcmp(key, kept, n * sizeof(uint16_t)) != 0 ? 1 : 0;
  return ZK_OK;
}

int obj_search_keep_key(ZkEngineContext* ctx, DocumentRecord* document, const uint16_t* key) {
  if (!ctx || !ctx->globals || !document || !key) return ZK_ERR_GENERAL;
  uint32_t n = key_length(key);
  auto* copy = static_cast<uint16_t*>(eng_pool_alloc(&ctx->globals->pool, (n + 1) * sizeof(uint16_t)));
  if (!copy) {
    ctx->globals->last_error = ZK_ERR_NO_MEMORY;
    return ZK_ERR_NO_MEMORY;
  }
  std::memcpy(copy, key, n * sizeof(uint16_t));
  copy[n] = 0;
  obj_search_key_free(ctx, document);
  document->search_last_key = copy;
  return ZK_OK;
}

void obj_search_key_free(ZkEngineContext* ctx, DocumentRecord* document) {
  if (!ctx || !ctx->globals || !document || !document->search_last_key) return;
  eng_pool_free(&ctx->globals->pool, document->search_last_key);
  document->search_last_key = nullptr;
}
