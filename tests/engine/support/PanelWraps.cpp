// The kind switches' and scrolling tests record the panel's show, draw and
// release; the panel tests run the real ones (real_panel).
#include <algorithm>

#include "engine/command/zkcommand.h"
#include "tests/engine/support/OpenFakes.h"
#include "tests/engine/support/SwitchFakes.h"

namespace zktest {
// It starts false, so the three wraps below use the fakes until a test sets it.
bool real_panel = false;
}

extern "C" {
// The linker's wrap option sends calls of a symbol to its __wrap_ name and binds __real_ to the
// original. The names are written out mangled, so extern "C" must keep them as they stand, and a
// changed parameter type needs new names here.
int32_t __real__Z14cmd_panel_drawP15ZkEngineContextP12ViewerRecordP15TextBlockHolderPK12ViewGeometryi(
    ZkEngineContext*, ViewerRecord*, TextBlockHolder*, const ViewGeometry*, int32_t);
int32_t __real__Z17cmd_panel_show_48P19EngineContentObjectPvS1_(EngineContentObject*, void*, void*);
int32_t __real__Z17cmd_panel_releaseP19EngineContentObject(EngineContentObject*);

// Unscripted, a draw shows panel_lines lines from first, as the real draw
// stores them.
int32_t __wrap__Z14cmd_panel_drawP15ZkEngineContextP12ViewerRecordP15TextBlockHolderPK12ViewGeometryi(
    ZkEngineContext* ctx, ViewerRecord* viewer, TextBlockHolder* panel, const ViewGeometry* area,
    int32_t first) {
  if (zktest::real_panel)
    return __real__Z14cmd_panel_drawP15ZkEngineContextP12ViewerRecordP15TextBlockHolderPK12ViewGeometryi(
        ctx, viewer, panel, area, first);
  // A first line outside 0 to count - 1 leaves the stored range alone, yet the call is still
  // recorded below.
  if (panel && panel->count > 0 && first >= 0 && static_cast<uint32_t>(first) < panel->count) {
    panel->first_visible = first;
    // With 12 lines in the panel and panel_lines 5, first 3 gives last 7, and first 10 gives 11,
    // cut at the end. The 64-bit sum cannot overflow.
    panel->last_visible = std::min<int64_t>(int64_t{first} + zktest::list_fake.panel_lines, panel->count) - 1;
  }
  return zktest::impl_call("cmd_panel_draw", nullptr, {zktest::as_word(first)});
}
int32_t __wrap__Z17cmd_panel_show_48P19EngineContentObjectPvS1_(EngineContentObject* object, void* a,
                                                                void* o) {
  if (zktest::real_panel) return __real__Z17cmd_panel_show_48P19EngineContentObjectPvS1_(object, a, o);
  return zktest::impl_call("cmd_panel_show_48", object, {zktest::as_word(a), zktest::as_word(o)});
}
int32_t __wrap__Z17cmd_panel_releaseP19EngineContentObject(EngineContentObject* object) {
  if (zktest::real_panel) return __real__Z17cmd_panel_releaseP19EngineContentObject(object);
  return zktest::open_fake("cmd_panel_release");
}
}
