// The page walk's tests see every run type through a logging stand-in: these
// take the place of the handlers the engine draws itself, in that binary only.
#include "engine/markup/zkmarkup.h"
#include "tests/engine/support/RunDrawStandIns.h"

ZK_RUN_STAND_IN(obj_draw_char_run)
ZK_RUN_STAND_IN(eng_text_run_draw)
ZK_RUN_STAND_IN(eng_inline_object_draw)
ZK_RUN_STAND_IN(obj_draw_rule_run)
ZK_RUN_STAND_IN(obj_draw_gaiji_run)
ZK_RUN_STAND_IN(obj_draw_group_run)
ZK_RUN_STAND_IN(obj_draw_ruby_group)

// An object run is logged; a media object is marked drawn, as the real
// handler marks it, so that a full draw keeps it playing.
int obj_draw_object_run(ZkEngineContext*, int16_t, ContentNode* run, uint32_t point, const ZkRect16*, uint32_t,
                        uint32_t, ContentNode*, uint32_t) {
  if (run && run->kind == NODE_MEDIA) reinterpret_cast<MediaNode*>(run)->seen = 1;
  return zktest::run_drawn("obj_draw_object_run", point);
}

// The dispatch tests see the text flow's preload as a recorded call.
int obj_textflow_preload(ZkEngineContext*, ZkContentHeader*, SectionItem*, DrawRequest*) {
  return zktest::flow_op_called("obj_textflow_preload");
}

// Telling the host of a page's objects reaches the placeholder box, whose
// file also holds the real rule and object run handlers stood in above.
int obj_draw_placeholder_box(ZkEngineContext*, DocumentRecord*, ZkPoint16, ZkPoint16, const int16_t*) {
  return zktest::flow_op_called("obj_draw_placeholder_box");
}

