// Linker wraps of the pointer walk's selection services (the object
// layer's selection steps and the selection commands): while a test
// scripts them each records its call and gives the scripted answer, and
// the point tests answer as scripted; otherwise each is the real one.
#include "tests/engine/support/PointerFakes.h"

#include "engine/base/zkbase.h"
#include "engine/command/zkcommand.h"

// Two levels are needed because ## joins its operands unexpanded; the outer macro lets an argument
// that is itself a macro expand first.
#define ZK_CAT2(a, b) a##b
#define ZK_CAT(a, b) ZK_CAT2(a, b)
// For a symbol f these give __real_f and __wrap_f, the names the linker's --wrap=f option works
// with: references to f from other objects go to __wrap_f, and __real_f reaches the original. Each
// symbol wrapped here needs its own option at link time, or __real_f stays undefined.
#define ZK_REAL(sym) ZK_CAT(__real_, sym)
#define ZK_WRAP(sym) ZK_CAT(__wrap_, sym)

namespace zktest {
// It starts unscripted, so a test that never touches it gets the real services.
PointerFakes pointer;
}  // namespace zktest

namespace {
// Reached only while scripted. The shared answer goes back for whichever service was called, so
// the log is what tells them apart.
int32_t called(const char* name) {
  zktest::pointer.calls.push_back(name);
  return zktest::pointer.answer;
}
}  // namespace

// (context, document)
#define ZK_DOC_OP(sym, name)                                                       \
  extern "C" int ZK_REAL(sym)(ZkEngineContext*, DocumentRecord*);                  \
  extern "C" int ZK_WRAP(sym)(ZkEngineContext * ctx, DocumentRecord * d) {         \
    return zktest::pointer.scripted ? called(name) : ZK_REAL(sym)(ctx, d);         \
  }
// (context, document, node, index)
#define ZK_NODE_OP(sym, name)                                                                     \
  extern "C" int ZK_REAL(sym)(ZkEngineContext*, DocumentRecord*, ContentNode*, int32_t);          \
  extern "C" int ZK_WRAP(sym)(ZkEngineContext * ctx, DocumentRecord * d, ContentNode * n, int32_t i) { \
    return zktest::pointer.scripted ? called(name) : ZK_REAL(sym)(ctx, d, n, i);                  \
  }
// (context, document, node list)
#define ZK_LIST_OP(sym, name)                                                           \
  extern "C" int ZK_REAL(sym)(ZkEngineContext*, DocumentRecord*, ZkPtrArray*);          \
  extern "C" int ZK_WRAP(sym)(ZkEngineContext * ctx, DocumentRecord * d, ZkPtrArray * l) { \
    return zktest::pointer.scripted ? called(name) : ZK_REAL(sym)(ctx, d, l);           \
  }

// The symbols are mangled C++ names that spell out the parameter types. When a signature changes,
// its symbol here and the macro's parameter list must change together, because extern "C" keeps
// the compiler from checking one against the other. The string is only the name in the log and
// need not resemble the symbol: obj_extend_selection_to_b is logged as extend_to_alt, and tests
// compare against the logged form.
ZK_NODE_OP(_Z28obj_selection_set_start_nodeP15ZkEngineContextP14DocumentRecordP11ContentNodei, "start_at")
ZK_NODE_OP(_Z23obj_extend_selection_toP15ZkEngineContextP14DocumentRecordP11ContentNodei, "extend_to")
ZK_NODE_OP(_Z25obj_extend_selection_to_bP15ZkEngineContextP14DocumentRecordP11ContentNodei, "extend_to_alt")
ZK_NODE_OP(_Z25cmd_selection_from_markerP15ZkEngineContextP14DocumentRecordP11ContentNodei, "from_marker")
ZK_DOC_OP(_Z23obj_highlight_selectionP15ZkEngineContextP14DocumentRecord, "fill_range")
ZK_DOC_OP(_Z25obj_highlight_anchor_unitP15ZkEngineContextP14DocumentRecord, "highlight_anchor")
ZK_DOC_OP(_Z22obj_select_anchor_nodeP15ZkEngineContextP14DocumentRecord, "rebuild")
ZK_DOC_OP(_Z26cmd_selection_clear_redrawP15ZkEngineContextP14DocumentRecord, "clear_redraw")
ZK_DOC_OP(_Z23cmd_selection_highlightP15ZkEngineContextP14DocumentRecord, "selection_highlight")
ZK_DOC_OP(_Z31cmd_selection_unhighlight_resetP15ZkEngineContextP14DocumentRecord, "unhighlight_reset")
ZK_LIST_OP(_Z23cmd_anchor_marker_nodesP15ZkEngineContextP14DocumentRecordP10ZkPtrArray, "marker_nodes")
ZK_LIST_OP(_Z18obj_highlight_listP15ZkEngineContextP14DocumentRecordP10ZkPtrArray, "nodes_highlight")
ZK_LIST_OP(_Z20obj_unhighlight_listP15ZkEngineContextP14DocumentRecordP10ZkPtrArray, "nodes_unhighlight")

extern "C" int ZK_REAL(_Z15obj_select_nodeP15ZkEngineContextP14DocumentRecordP11ContentNode)(ZkEngineContext*,
                                                                                                 DocumentRecord*,
                                                                                                 ContentNode*);
// Written out by hand since it takes a node without an index, which fits none of the three macros.
extern "C" int ZK_WRAP(_Z15obj_select_nodeP15ZkEngineContextP14DocumentRecordP11ContentNode)(ZkEngineContext* ctx,
                                                                                                 DocumentRecord* d,
                                                                                                 ContentNode* n) {
  if (zktest::pointer.scripted) return called("word_at");
  return ZK_REAL(_Z15obj_select_nodeP15ZkEngineContextP14DocumentRecordP11ContentNode)(ctx, d, n);
}

// The tail PKsssPi of the symbol stands for const int16_t*, two int16_t and int32_t*, the
// parameters after the viewer.
extern "C" int32_t ZK_REAL(_Z23cmd_points_on_same_charP15ZkEngineContextP12ViewerRecordPKsssPi)(
    ZkEngineContext*, ViewerRecord*, const int16_t*, int16_t, int16_t, int32_t*);
// While scripted, the points are ignored and the call is not logged, so the log holds only the
// services the walk chose as a result.
extern "C" int32_t ZK_WRAP(_Z23cmd_points_on_same_charP15ZkEngineContextP12ViewerRecordPKsssPi)(
    ZkEngineContext* ctx, ViewerRecord* v, const int16_t* a, int16_t x, int16_t y, int32_t* same) {
  if (!zktest::pointer.scripted)
    return ZK_REAL(_Z23cmd_points_on_same_charP15ZkEngineContextP12ViewerRecordPKsssPi)(ctx, v, a, x, y, same);
  *same = zktest::pointer.same_char;
  // The shared answer is not used here: a test that makes the services fail still gets a
  // successful point test, and the walk goes on to reach them.
  return 0;
}

extern "C" int32_t ZK_REAL(_Z29cmd_point_off_selection_startP15ZkEngineContextP12ViewerRecordssPi)(
    ZkEngineContext*, ViewerRecord*, int16_t, int16_t, int32_t*);
// Follows the same pattern as the test above, with its own scripted flag; both can be set
// independently for one walk.
extern "C" int32_t ZK_WRAP(_Z29cmd_point_off_selection_startP15ZkEngineContextP12ViewerRecordssPi)(
    ZkEngineContext* ctx, ViewerRecord* v, int16_t x, int16_t y, int32_t* flag) {
  if (!zktest::pointer.scripted)
    return ZK_REAL(_Z29cmd_point_off_selection_startP15ZkEngineContextP12ViewerRecordssPi)(ctx, v, x, y, flag);
  *flag = zktest::pointer.off_start;
  return 0;
}

extern "C" int32_t ZK_REAL(_Z30cmd_collect_selection_elementsP15ZkEngineContextP12ViewerRecordP10ZkPtrArray)(
    ZkEngineContext*, ViewerRecord*, ZkPtrArray*);
// Scripted, it builds the list from element_bits alone and does not look at the viewer's
// selection.
extern "C" int32_t ZK_WRAP(_Z30cmd_collect_selection_elementsP15ZkEngineContextP12ViewerRecordP10ZkPtrArray)(
    ZkEngineContext* ctx, ViewerRecord* v, ZkPtrArray* elements) {
  if (!zktest::pointer.scripted)
    return ZK_REAL(_Z30cmd_collect_selection_elementsP15ZkEngineContextP12ViewerRecordP10ZkPtrArray)(ctx, v,
                                                                                                     elements);
  // Success with nothing appended, which a caller sees as a selection without elements.
  if (!zktest::pointer.element_bits) return 0;
  HitResult* e = cmd_hit_result_new(ctx);
  // Checked before the bits are written, since there is no element to hold them; the list is still
  // unchanged at this point.
  if (!e) return -255;
  e->kind = zktest::pointer.element_bits;
  // The append's own result is returned, so its failure reaches the caller.
  return eng_array_append(ctx, elements, e);
}
