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
int obj_search_recompose(ZkEngineContext*, ZkContentHeader*, DocumentRecord*, uint32_t) {
  return zktest::flow_op_called("obj_search_recompose");
}
int obj_search_enter_at(ZkEngineContext*, ZkContentHeader*, DocumentRecord*, int32_t, int32_t) {
  return zktest::flow_op_called("obj_search_enter_at");
}

