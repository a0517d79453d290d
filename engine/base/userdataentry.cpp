// The release of an entry read from a user-data file.
#include "engine/base/zkbase.h"
#include "engine/zkengine.h"

int eng_userdata_entry_free(ZkEngineContext* ctx, BookmarkEntry* entry) {
  if (!entry) return ZK_OK;
  if (!ctx || !ctx->globals) return ZK_ERR_GENERAL;
  eng_pool_free(&ctx->globals->pool, entry->comment);
  eng_pool_free(&ctx->globals->pool, entry);
  return ZK_OK;
}
