// Kept apart from the rest of the part layer: the command layer asks it
// in binaries that stand in the part open.
#include "engine/bvf/zkbvf.h"
#include "engine/compose/zkcompose.h"

int32_t bvf_db_part_is_type2(ZkEngineContext* ctx, DocumentRecord* document, int32_t* out) {
  if (!document || !out) return ZK_ERR_GENERAL;
  *out = 0;
  const DbDocumentState* state = document->db_state;
  if (!state || !state->view_list) return ZK_OK;
  ViewRecord* first = nullptr;
  if (bvf_viewlist_first(ctx, state->view_list, &first) != ZK_OK) return ZK_ERR_GENERAL;
  *out = first->type == 2 ? 1 : 0;
  return ZK_OK;
}
