// Stand-ins for the selection services of the pointer handlers (the object
// layer's selection steps and the selection commands), recording each call.
#include "tests/engine/support/PointerFakes.h"

#include "engine/base/zkbase.h"
#include "engine/command/zkcommand.h"

namespace zktest {
PointerFakes pointer;
}  // namespace zktest

namespace {
// Logs the name before answering, so the order of the log is the order of the calls. The one
// answer serves each service that comes through here: a test that sets an error gets it from the
// first service reached. Nothing here empties the log between tests.
int32_t called(const char* name) {
  zktest::pointer.calls.push_back(name);
  return zktest::pointer.answer;
}
}  // namespace

// The arguments are dropped, so a test can check which service ran and when, but not the node or
// index it was given.
int obj_selection_start_at(ZkEngineContext*, DocumentRecord*, ContentNode*, int32_t) { return called("start_at"); }
int obj_selection_word_at(ZkEngineContext*, DocumentRecord*, ContentNode*) { return called("word_at"); }
int obj_selection_extend_to(ZkEngineContext*, DocumentRecord*, ContentNode*, int32_t) { return called("extend_to"); }
int obj_selection_extend_to_alt(ZkEngineContext*, DocumentRecord*, ContentNode*, int32_t) {
  return called("extend_to_alt");
}
int obj_selection_highlight_range(ZkEngineContext*, DocumentRecord*) { return called("highlight_range"); }
int obj_selection_fill_range(ZkEngineContext*, DocumentRecord*) { return called("fill_range"); }
int obj_selection_highlight_anchor(ZkEngineContext*, DocumentRecord*) { return called("highlight_anchor"); }
int obj_selection_rebuild(ZkEngineContext*, DocumentRecord*) { return called("rebuild"); }
int32_t cmd_selection_from_marker(ZkEngineContext*, DocumentRecord*, ContentNode*, int32_t) {
  return called("from_marker");
}
int32_t cmd_selection_clear_redraw(ZkEngineContext*, DocumentRecord*) { return called("clear_redraw"); }
int32_t cmd_selection_highlight(ZkEngineContext*, DocumentRecord*) { return called("selection_highlight"); }
int32_t cmd_selection_unhighlight_reset(ZkEngineContext*, DocumentRecord*) { return called("unhighlight_reset"); }
int32_t cmd_anchor_marker_nodes(ZkEngineContext*, DocumentRecord*, ZkPtrArray*) { return called("marker_nodes"); }
int obj_nodes_highlight_redraw(ZkEngineContext*, DocumentRecord*, ZkPtrArray*) { return called("nodes_highlight"); }
int obj_nodes_unhighlight_redraw(ZkEngineContext*, DocumentRecord*, ZkPtrArray*) { return called("nodes_unhighlight"); }
// The point tests answer through their last parameter, which must not be null. They stay out of
// the log and return 0 even when the scripted answer is an error.
int32_t cmd_points_on_same_char(ZkEngineContext*, ViewerRecord*, const int16_t*, int16_t, int16_t, int32_t* same) {
  *same = zktest::pointer.same_char;
  return 0;
}
int32_t cmd_point_off_selection_start(ZkEngineContext*, ViewerRecord*, int16_t, int16_t, int32_t* flag) {
  *flag = zktest::pointer.off_start;
  return 0;
}
// Zero bits mean an empty selection: the list stays untouched and the call succeeds. Otherwise
// each call appends one new element, so two calls on the same list leave two.
int32_t cmd_collect_selection_elements(ZkEngineContext* ctx, ViewerRecord*, ZkPtrArray* elements) {
  if (!zktest::pointer.element_bits) return 0;
  HitResult* e = cmd_hit_result_new(ctx);
  if (!e) return -255;
  e->kind = zktest::pointer.element_bits;
  // A failed append becomes the result of the whole call.
  return eng_array_append(ctx, elements, e);
}
