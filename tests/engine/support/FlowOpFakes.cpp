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
