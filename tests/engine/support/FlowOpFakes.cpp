#include "tests/engine/support/FlowOpFakes.h"

#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/objects/zkobjects.h"
#include <cstdio>

#include "tests/engine/support/ComposeFakes.h"
#include "tests/engine/support/DrawHost.h"

namespace zktest {

FlowFakes flow_fakes;

void reset_flow_fakes() { flow_fakes = FlowFakes{}; }

int flow_op_called(const char* name) {
  flow_fakes.calls.emplace_back(name);
  if (flow_fakes.on_call) flow_fakes.on_call(name);
  auto it = flow_fakes.results.find(name);
  return it == flow_fakes.results.end() ? 0 : it->second;
}

}  // namespace zktest

int obj_search_resource_reset(ZkEngineContext*, ZkContentHeader*, SectionItem*, DrawRequest*) {
  return zktest::flow_op_called("obj_search_resource_reset");
}
int obj_search_pre_forward(ZkEngineContext*, ZkContentHeader*, DocumentRecord*, uint32_t, int32_t* done) {
  *done = zktest::flow_fakes.done;
  return zktest::flow_op_called("obj_search_pre_forward");
}
int obj_search_pre_backward(ZkEngineContext*, ZkContentHeader*, DocumentRecord*, uint32_t, int32_t* done) {
  *done = zktest::flow_fakes.done;
  return zktest::flow_op_called("obj_search_pre_backward");
}
int obj_search_paging_flags(ZkEngineContext*, ZkContentHeader*, DocumentRecord*, uint16_t* flags) {
  *flags = zktest::flow_fakes.paging_flags;
  return zktest::flow_op_called("obj_search_paging_flags");
}
int obj_search_edge_flags(ZkEngineContext*, ZkContentHeader*, DocumentRecord*, int16_t* flags) {
  *flags = zktest::flow_fakes.edge_flags;
  return zktest::flow_op_called("obj_search_edge_flags");
}
int obj_search_step_forward(ZkEngineContext*, ZkContentHeader*, DocumentRecord*, uint32_t, const int32_t*) {
  return zktest::flow_op_called("obj_search_step_forward");
}
int obj_search_step_backward(ZkEngineContext*, ZkContentHeader*, DocumentRecord*, uint32_t, const int32_t*) {
  return zktest::flow_op_called("obj_search_step_backward");
}
int obj_search_page_next(ZkEngineContext*, ZkContentHeader*, DocumentRecord*, uint32_t) {
  return zktest::flow_op_called("obj_search_page_next");
}
int obj_search_page_prev(ZkEngineContext*, ZkContentHeader*, DocumentRecord*, uint32_t) {
  return zktest::flow_op_called("obj_search_page_prev");
}
int obj_search_activate_object(ZkEngineContext*, ZkContentHeader*, DocumentRecord*, ZkContentHeader*, int32_t, int32_t) {
  return zktest::flow_op_called("obj_search_activate_object");
}
int obj_search_leave(ZkEngineContext*, ZkContentHeader*, DocumentRecord*) {
  return zktest::flow_op_called("obj_search_leave");
}
int obj_search_enter(ZkEngineContext*, ZkContentHeader*, DocumentRecord*, uint32_t*) {
  return zktest::flow_op_called("obj_search_enter");
}
int obj_search_recompose(ZkEngineContext*, ZkContentHeader*, DocumentRecord*, uint32_t) {
  return zktest::flow_op_called("obj_search_recompose");
}
int obj_search_free(ZkEngineContext*, ZkContentHeader*) {
  return zktest::flow_op_called("obj_search_free");
}
int obj_search_preload(ZkEngineContext*, ZkContentHeader*, SectionItem*, DrawRequest*) {
  return zktest::flow_op_called("obj_search_preload");
}
int obj_search_enter_at(ZkEngineContext*, ZkContentHeader*, DocumentRecord*, int32_t, int32_t) {
  return zktest::flow_op_called("obj_search_enter_at");
}
int obj_search_unit_of_position(ZkEngineContext*, ZkContentHeader*, int32_t, int32_t*) {
  return zktest::flow_op_called("obj_search_unit_of_position");
}
int obj_search_unit_position(ZkEngineContext*, ZkContentHeader*, DocumentRecord*, uint16_t, int32_t*) {
  return zktest::flow_op_called("obj_search_unit_position");
}
int obj_search_page_draw(ZkEngineContext*, SectionItem*, ZkContentHeader*, int32_t, int16_t, int32_t, int16_t, int16_t,
                         int32_t, int32_t) {
  return zktest::flow_op_called("obj_search_page_draw");
}

