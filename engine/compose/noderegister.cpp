// The node register of a flow: attribute nodes handed to it live until the
// flow's release frees them with its pending cells.
#include "engine/base/zkbase.h"
#include "engine/compose/zkcompose.h"
#include "engine/zkengine.h"

void lay_chain_append(ZkEngineContext* ctx, ZkFlowRecord* source, void* node) {
  if (!ctx || !ctx->globals || !source || !node) return;
  // Without a cell the node stays unregistered; the caller still holds it.
  if (eng_cell_push(ctx, &source->pending, node) == ZK_OK) ++source->pending_count;
}
