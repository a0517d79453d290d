/*
 * Logs the search-open call and answers the scripted result; resetting restores every field's
 * default and empties the log.
 */
#include "tests/engine/support/ModeFakes.h"

#include "engine/compose/zkcompose.h"
#include "engine/objects/zkobjects.h"

namespace zktest {
ModeFakes mode_fakes;
void reset_mode_fakes() { mode_fakes = ModeFakes{}; }
}  // namespace zktest

int obj_search_open(ZkEngineContext*) {
  zktest::mode_fakes.calls.push_back("search_open");
  return zktest::mode_fakes.result;
}
