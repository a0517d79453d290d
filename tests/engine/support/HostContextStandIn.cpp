// The host's context start and stop for binaries that drive the control
// entry without the command tests' recording fakes: both succeed.
#include "engine/command/zkcommand.h"
#include "engine/zkhost.h"

int32_t xsw_host_context_start(EngineContextInit*) { return ZK_OK; }
int32_t xsw_host_context_stop(EngineContextInit*) { return ZK_OK; }
