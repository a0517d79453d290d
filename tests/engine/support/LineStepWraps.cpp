// The Latin word steps scroll the range through the flow's line steps; the
// selection tests record those steps instead of composing the next lines.
#include <cstdint>

#include "tests/engine/support/FlowOpFakes.h"

struct ZkEngineContext;
struct DocumentRecord;

extern "C" int __wrap__Z18obj_step_next_lineP15ZkEngineContextP14DocumentRecordj(ZkEngineContext*, DocumentRecord*,
                                                                                 uint32_t) {
  return zktest::flow_op_called("obj_step_next_line");
}
extern "C" int __wrap__Z18obj_step_prev_lineP15ZkEngineContextP14DocumentRecordj(ZkEngineContext*, DocumentRecord*,
                                                                                 uint32_t) {
  return zktest::flow_op_called("obj_step_prev_line");
}
