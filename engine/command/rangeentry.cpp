// Range entries: the marked ranges of a flow (the reader's notes).
#include "engine/command/zkcommand.h"
#include "engine/zkengine.h"

// The entry comes from the context's pool, so it has to go back through cmd_range_entry_free with
// the same context.
EngineRangeEntry* cmd_range_entry_alloc(ZkEngineContext* ctx) {
  if (!ctx || !ctx->globals) return nullptr;
  auto* e = static_cast<EngineRangeEntry*>(eng_pool_calloc(&ctx->globals->pool, 1, sizeof(EngineRangeEntry)));
  if (!e) ctx->globals->last_error = ZK_ERR_NO_MEMORY;
  return e;
}

// The text pointer is overwritten and not freed, so the entry must not own a text yet.
int cmd_range_entry_init(ZkEngineContext*, EngineRangeEntry* entry) {
  if (!entry) return ZK_ERR_GENERAL;
  *entry = EngineRangeEntry{};
  return ZK_OK;
}

int cmd_range_entry_free(ZkEngineContext* ctx, EngineRangeEntry* entry) {
  if (!entry) return ZK_OK;
  if (!ctx || !ctx->globals) return ZK_ERR_GENERAL;
  // The text goes first because its pointer is read from the entry.
  eng_pool_free(&ctx->globals->pool, entry->text);
  eng_pool_free(&ctx->globals->pool, entry);
  return ZK_OK;
}
