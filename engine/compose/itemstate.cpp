// The state bits of the document's current section item.
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"

// Clears the output first, so a caller that gets an error for a missing or out-of-range item reads
// 0, not a stale value.
int lay_item_state_bits(DocumentRecord* document, uint16_t* out) {
  if (!out) return ZK_ERR_GENERAL;
  *out = 0;
  if (!document || !document->items || document->current_index < 0 ||
      document->current_index >= document->item_count || !document->items[document->current_index])
    return ZK_ERR_GENERAL;
  *out = static_cast<uint16_t>(document->items[document->current_index]->move_flags & 0xF);
  return ZK_OK;
}
