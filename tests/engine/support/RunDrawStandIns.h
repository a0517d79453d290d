// Run-type drawing stand-ins: each logs its run and point on the recording
// host and as a flow-operation call.
#pragma once

#include <cstdio>

#include "engine/objects/zkobjects.h"
#include "tests/engine/support/DrawHost.h"
#include "tests/engine/support/FlowOpFakes.h"

namespace zktest {
inline int run_drawn(const char* name, uint32_t point) {
  char entry[96];
  std::snprintf(entry, sizeof entry, "%s %d,%d", name, static_cast<int16_t>(point & 0xFFFF),
                static_cast<int16_t>(point >> 16));
  draw_host_note(entry);
  return flow_op_called(name);
}
}  // namespace zktest

#define ZK_RUN_STAND_IN(name)                                                                                 \
  int name(ZkEngineContext*, int16_t, ContentNode*, uint32_t point, const ZkRect16*, uint32_t, uint32_t, \
           ContentNode*, uint32_t) {                                                                          \
    return zktest::run_drawn(#name, point);                                                                   \
  }
