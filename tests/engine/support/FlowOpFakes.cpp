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

int obj_imgflow_animation_redraw(ZkEngineContext*, SectionItem*) {
  return zktest::flow_op_called("obj_imgflow_animation_redraw");
}


int obj_search_resource_reset(ZkEngineContext*, ZkContentHeader*, SectionItem*, DrawRequest*) {
  return zktest::flow_op_called("obj_search_resource_reset");
}
int obj_imgflow_resource_reset(ZkEngineContext*, ZkContentHeader*, SectionItem*, DrawRequest*) {
  return zktest::flow_op_called("obj_imgflow_resource_reset");
}
int obj_imgflow_pre_forward(ZkEngineContext*, ZkContentHeader*, DocumentRecord*, uint32_t, int32_t* done) {
  *done = 0;
  return zktest::flow_op_called("obj_imgflow_pre_forward");
}
int obj_imgflow_pre_backward(ZkEngineContext*, ZkContentHeader*, DocumentRecord*, uint32_t, int32_t* done) {
  *done = 0;
  return zktest::flow_op_called("obj_imgflow_pre_backward");
}
int obj_imgflow_paging_flags(ZkEngineContext*, ZkContentHeader*, DocumentRecord*, uint16_t* flags) {
  *flags = zktest::flow_fakes.paging_flags;
  return zktest::flow_op_called("obj_imgflow_paging_flags");
}
int obj_imgflow_edge_flags(ZkEngineContext*, ZkContentHeader*, DocumentRecord*, int16_t* flags) {
  *flags = zktest::flow_fakes.edge_flags;
  return zktest::flow_op_called("obj_imgflow_edge_flags");
}
int obj_imgflow_step_forward(ZkEngineContext*, ZkContentHeader*, DocumentRecord*, uint32_t, const int32_t*) {
  return zktest::flow_op_called("obj_imgflow_step_forward");
}
int obj_imgflow_step_backward(ZkEngineContext*, ZkContentHeader*, DocumentRecord*, uint32_t, const int32_t*) {
  return zktest::flow_op_called("obj_imgflow_step_backward");
}
int obj_imgflow_page_next(ZkEngineContext*, ZkContentHeader*, DocumentRecord*, uint32_t) {
  return zktest::flow_op_called("obj_imgflow_page_next");
}
int obj_imgflow_page_prev(ZkEngineContext*, ZkContentHeader*, DocumentRecord*, uint32_t) {
  return zktest::flow_op_called("obj_imgflow_page_prev");
}
int obj_imgflow_activate_object(ZkEngineContext*, ZkContentHeader*, DocumentRecord*, ZkContentHeader*, int32_t, int32_t) {
  return zktest::flow_op_called("obj_imgflow_activate_object");
}
int obj_imgflow_render(ZkEngineContext*, ZkContentHeader*, SectionItem*, DrawRequest*) {
  return zktest::flow_op_called("obj_imgflow_render");
}
int obj_imgflow_draw(ZkEngineContext*, ZkContentHeader*, SectionItem*, DrawRequest*) {
  // Also logged as the ordinary page redraw the composition fakes keep.
  zktest::redraws.push_back("page");
  if (zktest::flow_fakes.on_draw) zktest::flow_fakes.on_draw();
  return zktest::flow_op_called("obj_imgflow_draw");
}
int obj_imgflow_default_request(ZkEngineContext*, SectionItem*, DrawRequest*, int16_t, int32_t) {
  return zktest::flow_op_called("obj_imgflow_default_request");
}
int obj_imgflow_enter_start(ZkEngineContext*, ZkContentHeader*, DocumentRecord*, uint32_t, int32_t) {
  return zktest::flow_op_called("obj_imgflow_enter_start");
}
int obj_imgflow_enter_last(ZkEngineContext*, ZkContentHeader*, DocumentRecord*, uint32_t) {
  return zktest::flow_op_called("obj_imgflow_enter_last");
}
int obj_imgflow_enter_prev_end(ZkEngineContext*, ZkContentHeader*, DocumentRecord*, uint32_t) {
  return zktest::flow_op_called("obj_imgflow_enter_prev_end");
}
int obj_imgflow_leave(ZkEngineContext*, ZkContentHeader*, DocumentRecord*) {
  return zktest::flow_op_called("obj_imgflow_leave");
}
int obj_imgflow_enter(ZkEngineContext*, ZkContentHeader*, DocumentRecord*, uint32_t*) {
  return zktest::flow_op_called("obj_imgflow_enter");
}
int obj_search_recompose(ZkEngineContext*, ZkContentHeader*, DocumentRecord*, uint32_t) {
  return zktest::flow_op_called("obj_search_recompose");
}
int obj_imgflow_recompose(ZkEngineContext*, ZkContentHeader*, DocumentRecord*, uint32_t) {
  return zktest::flow_op_called("obj_imgflow_recompose");
}
int lay_item_start_position(ZkEngineContext*, DocumentRecord*, TextPosition*) {
  return zktest::flow_op_called("lay_item_start_position");
}
int lay_item_position_c(ZkEngineContext*, DocumentRecord*, TextPosition*) {
  return zktest::flow_op_called("lay_item_position_c");
}
int lay_item_end_position(ZkEngineContext*, DocumentRecord*, TextPosition*) {
  return zktest::flow_op_called("lay_item_end_position");
}
int obj_imgflow_free(ZkEngineContext*, ZkContentHeader*) {
  return zktest::flow_op_called("obj_imgflow_free");
}
int obj_imgflow_unload(ZkEngineContext*, ZkContentHeader*, SectionItem*) {
  return zktest::flow_op_called("obj_imgflow_unload");
}
int obj_imgflow_preload(ZkEngineContext*, ZkContentHeader*, SectionItem*, DrawRequest*) {
  return zktest::flow_op_called("obj_imgflow_preload");
}
int obj_search_enter_at(ZkEngineContext*, ZkContentHeader*, DocumentRecord*, int32_t, int32_t) {
  return zktest::flow_op_called("obj_search_enter_at");
}
int obj_imgflow_enter_at(ZkEngineContext*, ZkContentHeader*, DocumentRecord*, int32_t, int32_t) {
  return zktest::flow_op_called("obj_imgflow_enter_at");
}
int obj_imgflow_unit_of_position(ZkEngineContext*, ZkContentHeader*, int32_t, int32_t*) {
  return zktest::flow_op_called("obj_imgflow_unit_of_position");
}
int obj_imgflow_unit_position(ZkEngineContext*, ZkContentHeader*, DocumentRecord*, uint16_t, int32_t*) {
  return zktest::flow_op_called("obj_imgflow_unit_position");
}

