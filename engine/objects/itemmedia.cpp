// The item services the command layer asks of the object layer: the move
// gate, the media forms of the page steps, the media start after the first
// layout, and the per-type pair and part handler of the view commands.
#include "engine/base/zkbase.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"

int obj_step_allowed(DocumentRecord* document, int32_t value, int32_t flag, int32_t* out) {
  if (!document || !out) return ZK_ERR_GENERAL;
  *out = 1;
  uint16_t bits = 0;
  if (lay_item_state_bits(document, &bits) != ZK_OK) return ZK_ERR_GENERAL;
  uint8_t state = 0;
  int32_t changed = 0;
  if (obj_page_state_query(document, &state, &changed) != ZK_OK) return ZK_ERR_GENERAL;
  // A region flow's page holds the item while its objects are live, on a
  // forward step, or while the page on show is the one it composed.
  const SectionItem* item = document->items[document->current_index];
  if ((state == 1 || state == 2) && (item->object_mode == 1 || flag == 1 || changed == 0)) *out = 0;
  if ((bits & 0xB) && (value != 0 || flag != 0)) *out = 0;
  if ((bits & 0x4) && flag == 1) *out = 0;
  return ZK_OK;
}

// The media step of a page turn is the crossing into the neighbouring flow.
int obj_media_run_c(ZkEngineContext* ctx, DocumentRecord* document, uint32_t item_flags) {
  return obj_step_next_flow(ctx, document, item_flags);
}

int obj_media_run_d(ZkEngineContext* ctx, DocumentRecord* document, uint32_t item_flags) {
  return obj_step_prev_flow(ctx, document, item_flags);
}

int obj_media_start_all(ZkEngineContext* ctx, DocumentRecord* document) {
  if (!ctx || !ctx->globals || !document) return ZK_ERR_GENERAL;
  int r = ZK_OK;
  // A start may end what another object plays; the list is read by index
  // as it stands.
  for (uint32_t i = 0; i < document->media_list.count; ++i) {
    auto* media = static_cast<MediaNode*>(document->media_list.items[i]);
    if (!media || media->state != 1) continue;
    if (doc_media_start(ctx, media) != ZK_OK) r = ZK_ERR_GENERAL;
  }
  return r;
}

// The view's pair is the displayed page's number and the page count, which
// the host shows and takes the book's first page by. A document with
// nothing laid out yet has neither: 0 and 0, and the notification that
// asks still goes out.
int obj_type_op_pair(ZkEngineContext* ctx, DocumentRecord* document, int32_t* a, int32_t* b) {
  if (!ctx || !document || !a || !b) return ZK_ERR_ARGUMENT;
  if (obj_page_number_pair(ctx, document, a, b) != ZK_OK) *a = *b = 0;
  return ZK_OK;
}

// No item kind has a part handler of its own: nothing is done and the
// caller's argument stays as it was (a position's text stays empty).
int eng_item_part_command(ZkEngineContext* ctx, SectionItem* item, uint16_t, void* argument) {
  if (!ctx || !item || !argument) return ZK_ERR_GENERAL;
  return ZK_OK;
}
