// The process-wide state of the command layer.
#include "engine/command/zkcommand.h"

namespace {
EngineGlobalState* g_state = nullptr;
}

EngineGlobalState* cmd_global_state() { return g_state; }

void cmd_set_global_state(EngineGlobalState* state) { g_state = state; }
