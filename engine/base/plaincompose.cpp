// The plain-text driver of flow composition. Alone in its file so that
// tests can stand in for it.
#include "engine/compose/zkcompose.h"
#include "engine/zkengine.h"

int eng_flow_compose_fixed(ZkEngineContext* ctx, ZkFlowRecord* flow, CompositionState*, const void*,
                           int32_t* io_extent) {
  return lay_plain_compose_forward(ctx, flow, io_extent);
}
