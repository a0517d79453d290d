#include "tests/engine/support/ModeFakes.h"

#include "engine/compose/zkcompose.h"
#include "engine/objects/zkobjects.h"

namespace zktest {
ModeFakes mode_fakes;
void reset_mode_fakes() { mode_fakes = ModeFakes{}; }
}  // namespace zktest

int lay_selection_place_first(ZkEngineContext*, DocumentRecord*, int32_t, int32_t* placed, int32_t) {
  zktest::mode_fakes.calls.push_back("selection_place_first");
  if (placed) *placed = zktest::mode_fakes.placed;
  return zktest::mode_fakes.result;
}

int obj_search_open(ZkEngineContext*) {
  zktest::mode_fakes.calls.push_back("search_open");
  return zktest::mode_fakes.result;
}
