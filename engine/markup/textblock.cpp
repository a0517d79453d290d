// Release of a text structure: the range entries of a list.
#include "engine/command/zkcommand.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"

int doc_text_block_release(ZkEngineContext* ctx, ZkPtrArray* text) {
  if (!text) return ZK_OK;
  if (!ctx || !ctx->globals) return ZK_ERR_GENERAL;
  // From the end, so that a stop leaves the entries not yet freed listed.
  while (text->count) {
    if (ctx->globals->viewer && obj_viewer_busy_check(ctx)) return ZK_ERR_GENERAL;
    auto* e = static_cast<EngineRangeEntry*>(text->items[text->count - 1]);
    if (cmd_range_entry_free(ctx, e) != ZK_OK) return ZK_ERR_GENERAL;
    --text->count;
  }
  return ZK_OK;
}
