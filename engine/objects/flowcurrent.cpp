// A flow becoming the current item's flow: its page identifier, the
// settings that follow it and the page area of the writing mode.
#include "engine/objects/flowaccess.h"

using namespace zkflow;

int obj_flow_make_current(ZkEngineContext* ctx, ZkContentHeader* flow, DocumentRecord* document,
                          uint32_t* direction) {
  if (!ctx || !flow || !document || !direction) return ZK_ERR_ARGUMENT;
  SectionItem* item = item_of(document);
  if (!item) return ZK_ERR_GENERAL;
  item->flow = flow;
  if (flow->source) {
    item->flow_id = flow->source->id;
  } else if (uint32_t index = 0; doc_flow_entry_index(ctx, item, flow, &index) == ZK_OK) {
    // A flow of the item's own entries: its page identifier is the entry's.
    item->flow_id = item->entries[index].id;
  }
  if (document->style) {
    if (int rc = obj_flow_activate(ctx, document, flow); rc != ZK_OK) return rc;
    if (doc_item_margins_update(ctx, item) != ZK_OK) return ZK_ERR_GENERAL;
  }
  // The page shows the whole view of the mode (an item without a geometry
  // keeps its area).
  const uint32_t mode = document->writing_mode < 10 ? document->writing_mode : 0;
  if (item->page_sizes[mode] > 0 && item->page_sizes[10 + mode] > 0) {
    item->area[0] = item->area[1] = 0;
    item->area[2] = item->page_sizes[mode];
    item->area[3] = item->page_sizes[10 + mode];
  }
  *direction = document->writing_mode;
  return ZK_OK;
}
