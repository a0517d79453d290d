// Engine page objects, media and drawing.
#pragma once

#include <cstdint>

#include "engine/zkengine.h"

// Abort poll: 1 when there is no current viewer or it is busy, so that the
// work in progress must stop.
int obj_viewer_busy_check(ZkEngineContext* ctx);
