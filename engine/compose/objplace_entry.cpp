// The placement operations the base layer and the line builder call
// through their declared interfaces; kept apart so that test stand-ins of
// those layers can take their place.
#include "engine/compose/objplace_internal.h"

// Casts the untyped placement pointer to ObjectPlacement and hands the work to the typed placement
// functions. Only the full run depends on shared state: it takes the flow from the engine's
// current item, so that item must be set first.
int lay_objplace_clear(ZkEngineContext* ctx, DocumentRecord* document, void* placement) {
  return lay_objplace_release(ctx, document, static_cast<ObjectPlacement*>(placement));
}

// Drops the entries only; unlike lay_objplace_reset, it does not itself call restore_saved_lines
// or reset the item's sequence numbers.
int lay_objplace_empty(ZkEngineContext* ctx, DocumentRecord*, void* placement) {
  return lay_objplace_entries_clear(ctx, static_cast<ObjectPlacement*>(placement));
}

// The placement must be the one the current item's flow holds, otherwise nothing is touched.
// Starting at the first line number makes the forward pass cover every line, so
// lay_objplace_replace_from skips its backward pass.
int lay_objplace_run(ZkEngineContext* ctx, DocumentRecord* document, void* placement) {
  if (!ctx || !document || !placement) return ZK_ERR_GENERAL;
  SectionItem* item = eng_current_item(ctx);
  auto* flow = item ? static_cast<ZkFlowRecord*>(item->flow) : nullptr;
  if (!flow || flow->object_place != placement || !flow->comp_state) return ZK_ERR_GENERAL;
  int32_t first = 0, consumed = 0;
  if (lay_lines_first_number(flow->comp_state->lines, &first) != ZK_OK) return ZK_ERR_GENERAL;
  return lay_objplace_replace_from(ctx, document, flow, first, 1, &consumed);
}

// Judges by the run itself: exactly one run, of kind 4 or 10. A line with an object beside text
// gives 0, as does a null line.
int lay_line_is_object(ZkEngineContext*, const LineRecord* line) {
  if (!line || line->runs.items.count != 1 || !line->runs.items.items) return 0;
  auto* run = static_cast<const ContentNode*>(line->runs.items.items[0]);
  return run && (run->kind == 4 || run->kind == 10) ? 1 : 0;
}

int lay_page_fit_object(ZkEngineContext* ctx, DocumentRecord* document, CompositionState* state) {
  if (!ctx || !document || !state || !state->flow) return ZK_ERR_GENERAL;
  return lay_lines_refit_objects(ctx, state->flow, state->lines);
}

int lay_objplace_hang_room(ZkEngineContext* ctx, SectionItem* item, void* placement, int32_t* out_room) {
  return lay_objplace_hang_room_of(ctx, item, static_cast<const ObjectPlacement*>(placement), out_room);
}
