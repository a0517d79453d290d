// The selection's text handed to the host.
#include "engine/compose/viewaccess.h"
#include "engine/compose/zkcompose.h"
#include "engine/objects/zkobjects.h"

int lay_item_selected_text(ZkEngineContext* ctx, DocumentRecord* document, uint16_t* out, uint32_t capacity) {
  if (!zkview::item_of(document)) return ZK_ERR_GENERAL;
  // A character takes at least one unit, so capacity also bounds the count.
  obj_selected_text(ctx, document, out, capacity, capacity > INT32_MAX ? INT32_MAX : int32_t(capacity));
  return ZK_OK;
}
