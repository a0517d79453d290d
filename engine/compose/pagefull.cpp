// The base's page-full test of flow composition. Alone in its file so that
// tests can stand in for it.
#include "engine/compose/zkcompose.h"
#include "engine/zkengine.h"

int lay_float_page_full(ZkEngineContext* ctx, CompositionState* state) { return lay_page_full_of(ctx, state); }
