// The current viewer and document, and the paging and edge flags of the
// current flow with the screen-direction bits.
#include "engine/base/zkbase.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"

// The viewer must be set before the document, because obj_set_current_document stores its pointer
// in the viewer held here. Without a context or globals the call does nothing and reports nothing.
void obj_set_current_viewer(ZkEngineContext* ctx, ViewerRecord* viewer) {
  if (!ctx || !ctx->globals) return;
  ctx->globals->viewer = viewer;
}

void obj_set_current_document(ZkEngineContext* ctx, DocumentRecord* document) {
  if (!ctx || !ctx->globals || !ctx->globals->viewer) return;
  ctx->globals->viewer->document = document;
}

namespace {

ZkContentHeader* current_flow(DocumentRecord* document) {
  // The index is checked at both ends, so a negative or outdated one gives null and the flag calls
  // fail instead of reading past the items.
  if (!document || !document->items || document->current_index < 0 || document->current_index >= document->item_count)
    return nullptr;
  SectionItem* item = document->items[document->current_index];
  return item ? static_cast<ZkContentHeader*>(item->flow) : nullptr;
}

}  // namespace

int obj_paging_flags(ZkEngineContext* ctx, DocumentRecord* document, uint16_t* flags) {
  if (!flags) return ZK_ERR_GENERAL;
  *flags = 0;
  ZkContentHeader* flow = current_flow(document);
  if (!flow) return ZK_ERR_GENERAL;
  // A failing handler ends the call before any direction bits are added.
  if (int rc = flow_op_paging_flags(ctx, flow, document, flags); rc != ZK_OK) return rc;
  return obj_flags_add_directions(document, flags);
}

int obj_edge_flags(ZkEngineContext* ctx, DocumentRecord* document, int16_t* flags) {
  if (!flags) return ZK_ERR_GENERAL;
  *flags = 0;
  ZkContentHeader* flow = current_flow(document);
  if (!flow) return ZK_ERR_GENERAL;
  return flow_op_edge_flags(ctx, flow, document, flags);
}

// The command layer's view of the page: the paging flags with their
// screen-direction bits, and the edge flags as an unsigned word.
int obj_page_step_flags(ZkEngineContext* ctx, DocumentRecord* document, uint16_t* out) {
  return obj_paging_flags(ctx, document, out);
}

int obj_page_edge_flags(ZkEngineContext* ctx, DocumentRecord* document, uint16_t* out) {
  if (!out) return ZK_ERR_GENERAL;
  int16_t edge = 0;
  // The word is written even on failure; with no current flow it is 0, since edge starts at 0.
  const int rc = obj_edge_flags(ctx, document, &edge);
  *out = static_cast<uint16_t>(edge);
  return rc;
}

// Bit 0 set means horizontal writing. With only OBJ_PAGE_FORWARD in flags, an odd bit0 adds 0x0080
// and an even one adds 0x0100.
uint16_t obj_flags_direction_bits(uint32_t bit0, uint16_t flags) {
  const bool back = flags & OBJ_PAGE_BACK;
  const bool forward = flags & OBJ_PAGE_FORWARD;
  const bool back_any = flags & (OBJ_PAGE_BACK_STEP | OBJ_PAGE_BACK_LINK);
  const bool forward_any = flags & (OBJ_PAGE_FORWARD_STEP | OBJ_PAGE_FORWARD_LINK);
  uint16_t bits = 0;
  if (bit0 & 1) {
    if (back) bits |= 0x0040;
    if (forward) bits |= 0x0080;
    if (back_any) bits |= 0x0100;
    if (forward_any) bits |= 0x0200;
  } else {
    // Here the step and link flags take the low pair of bits and the plain ones the high pair,
    // with forward before back.
    if (back_any) bits |= 0x0040;
    if (forward_any) bits |= 0x0080;
    if (forward) bits |= 0x0100;
    if (back) bits |= 0x0200;
  }
  // Bits are only added, so flags that already carry direction bits from another writing mode
  // would keep both sets.
  return static_cast<uint16_t>(flags | bits);
}

int obj_flags_add_directions(const DocumentRecord* document, uint16_t* flags) {
  if (!document || !flags) return ZK_ERR_GENERAL;
  *flags = obj_flags_direction_bits(document->writing_mode & 1, *flags);
  return ZK_OK;
}
