// The composition state of the page a region flow shows.
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"

int obj_page_state_query(DocumentRecord* document, uint8_t* state, int32_t* changed) {
  if (state) *state = 0;
  if (changed) *changed = 0;
  SectionItem* item = document && document->items && document->current_index >= 0 &&
                              document->current_index < document->item_count
                          ? document->items[document->current_index]
                          : nullptr;
  if (!state || !item) return ZK_ERR_GENERAL;
  auto* flow = static_cast<const ZkContentHeader*>(item->flow);
  // Only a flow of object regions has such a page; its page record says
  // whether its composition finished.
  if (!flow || !(flow->kind_flags & 0x08) || !item->page_state) return ZK_OK;
  *state = (item->page_state->flags & 0x01) ? 2 : 1;
  // The page the flow recorded is not the one on show.
  if (changed) *changed = item->layer_page != item->layer_page_shown ? 1 : 0;
  return ZK_OK;
}
