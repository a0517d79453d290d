// Where the text-flow handlers are stood in (TextFlowStandIns.cpp), the
// page steps, the object showing and the flow activation the search-page
// handlers call are recorded through link wraps instead of linked: the
// real ones would bring the real text-flow handlers along.
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/objects/zkobjects.h"
#include "tests/engine/support/FlowOpFakes.h"

extern "C" {
int __wrap__Z18obj_step_next_pageP15ZkEngineContextP14DocumentRecordj(ZkEngineContext*, DocumentRecord*, uint32_t) {
  return zktest::flow_op_called("obj_step_next_page");
}
int __wrap__Z18obj_step_prev_pageP15ZkEngineContextP14DocumentRecordj(ZkEngineContext*, DocumentRecord*, uint32_t) {
  return zktest::flow_op_called("obj_step_prev_page");
}
int __wrap__Z20obj_flow_show_objectP15ZkEngineContextP14DocumentRecordP15ZkContentHeaderiji(
    ZkEngineContext*, DocumentRecord*, ZkContentHeader*, int32_t, uint32_t, int32_t) {
  return zktest::flow_op_called("obj_flow_show_object");
}
int __wrap__Z17obj_flow_activateP15ZkEngineContextP14DocumentRecordP15ZkContentHeader(ZkEngineContext*,
                                                                                       DocumentRecord*,
                                                                                       ZkContentHeader*) {
  return zktest::flow_op_called("obj_flow_activate");
}
}

// Where the text preload is stood in (WalkStandIns.cpp), the search page's
// preload records the runs it loads.
extern "C" int __wrap__Z23obj_node_load_resourcesP15ZkEngineContextsP11ContentNode(ZkEngineContext*, int16_t,
                                                                                  ContentNode*) {
  return zktest::flow_op_called("obj_node_load_resources");
}
