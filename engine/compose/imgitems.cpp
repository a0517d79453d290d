// The entries of a section item that an image-object flow can step into.
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkengine.h"

namespace {

// 1: passed over, 2: can be stepped into, 0: ends the search.
int entry_role(const SectionItem* item, uint32_t i) {
  // An item without class codes yields class 0, so the search ends at its first entry.
  const uint8_t cls = item->class_codes ? (item->class_codes[i] & 0x3F) : 0;
  if (cls == 2) return 1;
  return cls == 3 || cls == 5 ? 2 : 0;
}

// The first entry from `from` in direction `step` that can be stepped into.
int search(ZkEngineContext* ctx, SectionItem* item, int64_t from, int step, ZkContentHeader** out) {
  for (int64_t i = from; i >= 0 && i < item->entry_count; i += step) {
    // A busy viewer stops the walk with an error, so the caller can tell an interrupted search
    // from one that found nothing.
    if (obj_viewer_busy_check(ctx)) {
      if (ctx->globals->viewer) ctx->globals->viewer->abort_status = ZK_ERR_ABORTED;
      return ZK_ERR_GENERAL;
    }
    const int role = entry_role(item, static_cast<uint32_t>(i));
    if (role == 1) continue;
    if (role == 0) return ZK_OK;
    *out = doc_item_entry_record(ctx, item, static_cast<uint32_t>(i));
    return *out ? ZK_OK : ZK_ERR_GENERAL;
  }
  return ZK_OK;
}

}  // namespace

// Locates the flow's own entry in the current item, then searches outward from it. ZK_OK with a
// null output means that side had nothing to step into or was not asked for.
int lay_item_next_entry(ZkEngineContext* ctx, ZkFlowRecord* flow, DocumentRecord* d, ZkContentHeader** out_next,
                        ZkContentHeader** out_previous) {
  if (!ctx || !ctx->globals || !flow || !d || !out_next || !out_previous) return ZK_ERR_GENERAL;
  *out_next = *out_previous = nullptr;
  SectionItem* item = eng_current_item(ctx);
  if (!item) return ZK_ERR_GENERAL;
  if (item->entry_count < 0 || !item->entries) return ZK_OK;
  uint32_t n = 0;
  if (doc_flow_entry_index(ctx, item, &flow->header, &n) != ZK_OK) return ZK_ERR_GENERAL;
  // Value 1 asks for both neighbours, 2 for the previous one and 3 for the next; other values
  // search neither side.
  const uint8_t bits = flow->step_flags & 0x0F;
  const int64_t count = item->entry_count;
  if (int64_t(n) < count - 1 && (bits == 1 || bits == 3))
    if (int r = search(ctx, item, int64_t(n) + 1, 1, out_next)) return r;
  if (n > 0 && (bits == 1 || bits == 2))
    if (int r = search(ctx, item, int64_t(n) - 1, -1, out_previous)) return r;
  return ZK_OK;
}
