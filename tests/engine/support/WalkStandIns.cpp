// The page walk's tests see every run type through a logging stand-in: these
// take the place of the handlers the engine draws itself, in that binary only.
#include "tests/engine/support/RunDrawStandIns.h"

ZK_RUN_STAND_IN(obj_draw_char_run)
ZK_RUN_STAND_IN(eng_text_run_draw)
ZK_RUN_STAND_IN(eng_inline_object_draw)
ZK_RUN_STAND_IN(obj_draw_rule_run)
ZK_RUN_STAND_IN(obj_draw_object_run)
ZK_RUN_STAND_IN(obj_draw_gaiji_run)
ZK_RUN_STAND_IN(obj_draw_group_run)
ZK_RUN_STAND_IN(obj_draw_ruby_group)

// The dispatch tests see the text flow's preload as a recorded call.
int obj_textflow_preload(ZkEngineContext*, ZkContentHeader*, SectionItem*, DrawRequest*) {
  return zktest::flow_op_called("obj_textflow_preload");
}

// Telling the host of a page's objects reaches the placeholder box, whose
// file also holds the real rule and object run handlers stood in above.
int obj_draw_placeholder_box(ZkEngineContext*, DocumentRecord*, ZkPoint16, ZkPoint16, const int16_t*) {
  return zktest::flow_op_called("obj_draw_placeholder_box");
}

