// Run-type drawing stand-ins: each logs its run and point on the recording
// host and as a flow-operation call.
#include <cstdio>

#include "engine/objects/zkobjects.h"
#include "tests/engine/support/DrawHost.h"
#include "tests/engine/support/FlowOpFakes.h"

namespace {
// The point packs x in the low 16 bits and y in the high 16. The casts bring back the sign:
// 0xFFFE0005 is logged as "5,-2".
int run_drawn(const char* name, uint32_t point) {
  char entry[96];
  std::snprintf(entry, sizeof entry, "%s %d,%d", name, static_cast<int16_t>(point & 0xFFFF),
                static_cast<int16_t>(point >> 16));
  // The host's log gets the name with the point, the flow log only the name, and the flow fake's
  // answer becomes the draw's result.
  zktest::draw_host_note(entry);
  return zktest::flow_op_called(name);
}
}  // namespace

#define ZK_RUN_STAND_IN(name)                                                                                 \
  int name(ZkEngineContext*, int16_t, ContentNode*, uint32_t point, const ZkRect16*, uint32_t, uint32_t, \
           ContentNode*, uint32_t) {                                                                          \
    return run_drawn(#name, point);                                                                      \
  }
// Each name becomes both the function defined and the text logged.
ZK_RUN_STAND_IN(obj_draw_char_run)
ZK_RUN_STAND_IN(eng_text_run_draw)
ZK_RUN_STAND_IN(eng_inline_object_draw)
ZK_RUN_STAND_IN(obj_draw_gaiji_run)
ZK_RUN_STAND_IN(obj_draw_rule_run)
ZK_RUN_STAND_IN(obj_draw_group_run)
ZK_RUN_STAND_IN(obj_draw_ruby_group)
ZK_RUN_STAND_IN(obj_draw_object_run)
#undef ZK_RUN_STAND_IN
