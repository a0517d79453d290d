// The base's block composer: one paragraph parsed into the flow's lines
// and placed. Alone in its file so that tests can stand in for it.
#include "engine/compose/zkcompose.h"
#include "engine/zkengine.h"

int32_t lay_block_compose(ZkEngineContext* ctx, CompositionState* state, BlockRecord* block, int32_t,
                          const void*) {
  int32_t used = 0;
  const int r = lay_block_compose_at(ctx, state, block, 1, &used);
  return r != ZK_OK ? r : used;
}
