// The kind switches' tests record the jump-list and panel closes; the close
// tests run the real ones.
#include "engine/command/zkcommand.h"
#include "tests/engine/support/SwitchFakes.h"

namespace zktest {
// One flag serves both closes and keeps its value between tests, so a test that turns it on has to
// turn it off again.
bool real_list_close = false;
}

extern "C" {
int32_t __real__Z19cmd_jump_list_closeP19EngineContentObjectb(EngineContentObject*, bool);
int32_t __real__Z20cmd_panel_mode_closeP19EngineContentObjectb(EngineContentObject*, bool);

int32_t __wrap__Z19cmd_jump_list_closeP19EngineContentObjectb(EngineContentObject* object, bool reapply) {
  // The real path returns before impl_call, so this wrapper records a close only when it does not
  // run, with reapply as its one argument.
  if (zktest::real_list_close) return __real__Z19cmd_jump_list_closeP19EngineContentObjectb(object, reapply);
  return zktest::impl_call("cmd_jump_list_close", object, {zktest::as_word(reapply)});
}
int32_t __wrap__Z20cmd_panel_mode_closeP19EngineContentObjectb(EngineContentObject* object, bool reapply) {
  if (zktest::real_list_close) return __real__Z20cmd_panel_mode_closeP19EngineContentObjectb(object, reapply);
  return zktest::impl_call("cmd_panel_mode_close", object, {zktest::as_word(reapply)});
}
}
