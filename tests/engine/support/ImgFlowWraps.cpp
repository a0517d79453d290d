// The handlers of image-object flows behind linker wraps: every call is
// recorded in flow_fakes.calls; a handler answers its set result instead of
// running when the test sets one for it or scripts them all.
#include <cstdint>

#include "engine/objects/zkobjects.h"
#include "engine/zkengine.h"
#include "tests/engine/support/ComposeFakes.h"
#include "tests/engine/support/FlowOpFakes.h"

namespace {

// The name is recorded before the choice is made, so a call that goes on to the real handler is
// logged as well. The test for a set result looks at the key and not the value: an entry of 0 for
// "obj_imgflow_leave" still keeps the real leave from running. With imgflow_scripted on, no entry
// is needed.
bool scripted(const char* name) {
  zktest::flow_op_called(name);
  return zktest::flow_fakes.imgflow_scripted || zktest::flow_fakes.results.count(name) != 0;
}
// Used on the scripted path only. A name without an entry gets there through imgflow_scripted and
// answers 0, the success value.
int result_of(const char* name) {
  // The lookup uses find because operator[] would insert the missing name, and scripted() would
  // then treat that handler as set from the next call on, even after imgflow_scripted is turned
  // off.
  auto it = zktest::flow_fakes.results.find(name);
  return it == zktest::flow_fakes.results.end() ? 0 : it->second;
}

}  // namespace

// A wrapped handler: the real one unless scripted, else the set result
// (after the scripted outputs).
#define ZK_WRAP(mangled, name, params, args, scripted_outputs) \
  extern "C" int __real_##mangled params;                    \
  extern "C" int __wrap_##mangled params {                   \
    if (!scripted(name)) return __real_##mangled args;       \
    scripted_outputs;                                        \
    return result_of(name);                                  \
  }

// The linker's wrap option sends outside references to a symbol to __wrap_ plus its name and keeps
// the original as __real_. The mangled name spells out the parameter types (S2_ in the activate
// entry repeats the ZkContentHeader pointer), so a handler whose signature changes needs its
// mangled name, params and args changed together. The last argument runs only when scripted:
// pre_forward and pre_backward clear done, and the two flag handlers give the values set in
// flow_fakes. Entries with (void)0 write nothing, so the unit_position caller's out keeps its old
// value. That argument must hold no bare comma, which would split it.
ZK_WRAP(_Z26obj_imgflow_resource_resetP15ZkEngineContextP15ZkContentHeaderP11SectionItemP11DrawRequest, "obj_imgflow_resource_reset",
        (ZkEngineContext* c, ZkContentHeader* f, SectionItem* i, DrawRequest* r), (c, f, i, r), (void)0)
ZK_WRAP(_Z23obj_imgflow_pre_forwardP15ZkEngineContextP15ZkContentHeaderP14DocumentRecordjPi, "obj_imgflow_pre_forward",
        (ZkEngineContext* c, ZkContentHeader* f, DocumentRecord* d, uint32_t m, int32_t* done), (c, f, d, m, done), if (done) *done = 0)
ZK_WRAP(_Z24obj_imgflow_pre_backwardP15ZkEngineContextP15ZkContentHeaderP14DocumentRecordjPi, "obj_imgflow_pre_backward",
        (ZkEngineContext* c, ZkContentHeader* f, DocumentRecord* d, uint32_t m, int32_t* done), (c, f, d, m, done), if (done) *done = 0)
ZK_WRAP(_Z24obj_imgflow_paging_flagsP15ZkEngineContextP15ZkContentHeaderP14DocumentRecordPt, "obj_imgflow_paging_flags",
        (ZkEngineContext* c, ZkContentHeader* f, DocumentRecord* d, uint16_t* out), (c, f, d, out), if (out) *out = zktest::flow_fakes.paging_flags)
ZK_WRAP(_Z22obj_imgflow_edge_flagsP15ZkEngineContextP15ZkContentHeaderP14DocumentRecordPs, "obj_imgflow_edge_flags",
        (ZkEngineContext* c, ZkContentHeader* f, DocumentRecord* d, int16_t* out), (c, f, d, out), if (out) *out = zktest::flow_fakes.edge_flags)
ZK_WRAP(_Z24obj_imgflow_step_forwardP15ZkEngineContextP15ZkContentHeaderP14DocumentRecordjPKi, "obj_imgflow_step_forward",
        (ZkEngineContext* c, ZkContentHeader* f, DocumentRecord* d, uint32_t m, const int32_t* v), (c, f, d, m, v), (void)0)
ZK_WRAP(_Z25obj_imgflow_step_backwardP15ZkEngineContextP15ZkContentHeaderP14DocumentRecordjPKi, "obj_imgflow_step_backward",
        (ZkEngineContext* c, ZkContentHeader* f, DocumentRecord* d, uint32_t m, const int32_t* v), (c, f, d, m, v), (void)0)
ZK_WRAP(_Z21obj_imgflow_page_nextP15ZkEngineContextP15ZkContentHeaderP14DocumentRecordj, "obj_imgflow_page_next",
        (ZkEngineContext* c, ZkContentHeader* f, DocumentRecord* d, uint32_t m), (c, f, d, m), (void)0)
ZK_WRAP(_Z21obj_imgflow_page_prevP15ZkEngineContextP15ZkContentHeaderP14DocumentRecordj, "obj_imgflow_page_prev",
        (ZkEngineContext* c, ZkContentHeader* f, DocumentRecord* d, uint32_t m), (c, f, d, m), (void)0)
ZK_WRAP(_Z27obj_imgflow_activate_objectP15ZkEngineContextP15ZkContentHeaderP14DocumentRecordS2_ii, "obj_imgflow_activate_object",
        (ZkEngineContext* c, ZkContentHeader* f, DocumentRecord* d, ZkContentHeader* o, int32_t a, int32_t b), (c, f, d, o, a, b), (void)0)
ZK_WRAP(_Z18obj_imgflow_renderP15ZkEngineContextP15ZkContentHeaderP11SectionItemP11DrawRequest, "obj_imgflow_render",
        (ZkEngineContext* c, ZkContentHeader* f, SectionItem* i, DrawRequest* r), (c, f, i, r), (void)0)
ZK_WRAP(_Z27obj_imgflow_default_requestP15ZkEngineContextP11SectionItemP11DrawRequestsi, "obj_imgflow_default_request",
        (ZkEngineContext* c, SectionItem* i, DrawRequest* r, int16_t s, int32_t w), (c, i, r, s, w), (void)0)
ZK_WRAP(_Z23obj_imgflow_enter_startP15ZkEngineContextP15ZkContentHeaderP14DocumentRecordji, "obj_imgflow_enter_start",
        (ZkEngineContext* c, ZkContentHeader* f, DocumentRecord* d, uint32_t m, int32_t v), (c, f, d, m, v), (void)0)
ZK_WRAP(_Z22obj_imgflow_enter_lastP15ZkEngineContextP15ZkContentHeaderP14DocumentRecordj, "obj_imgflow_enter_last",
        (ZkEngineContext* c, ZkContentHeader* f, DocumentRecord* d, uint32_t m), (c, f, d, m), (void)0)
ZK_WRAP(_Z26obj_imgflow_enter_prev_endP15ZkEngineContextP15ZkContentHeaderP14DocumentRecordj, "obj_imgflow_enter_prev_end",
        (ZkEngineContext* c, ZkContentHeader* f, DocumentRecord* d, uint32_t m), (c, f, d, m), (void)0)
ZK_WRAP(_Z17obj_imgflow_leaveP15ZkEngineContextP15ZkContentHeaderP14DocumentRecord, "obj_imgflow_leave",
        (ZkEngineContext* c, ZkContentHeader* f, DocumentRecord* d), (c, f, d), (void)0)
ZK_WRAP(_Z17obj_imgflow_enterP15ZkEngineContextP15ZkContentHeaderP14DocumentRecordPj, "obj_imgflow_enter",
        (ZkEngineContext* c, ZkContentHeader* f, DocumentRecord* d, uint32_t* dir), (c, f, d, dir), (void)0)
ZK_WRAP(_Z21obj_imgflow_recomposeP15ZkEngineContextP15ZkContentHeaderP14DocumentRecordj, "obj_imgflow_recompose",
        (ZkEngineContext* c, ZkContentHeader* f, DocumentRecord* d, uint32_t m), (c, f, d, m), (void)0)
ZK_WRAP(_Z16obj_imgflow_freeP15ZkEngineContextP15ZkContentHeader, "obj_imgflow_free",
        (ZkEngineContext* c, ZkContentHeader* f), (c, f), (void)0)
ZK_WRAP(_Z18obj_imgflow_unloadP15ZkEngineContextP15ZkContentHeaderP11SectionItem, "obj_imgflow_unload",
        (ZkEngineContext* c, ZkContentHeader* f, SectionItem* i), (c, f, i), (void)0)
ZK_WRAP(_Z19obj_imgflow_preloadP15ZkEngineContextP15ZkContentHeaderP11SectionItemP11DrawRequest, "obj_imgflow_preload",
        (ZkEngineContext* c, ZkContentHeader* f, SectionItem* i, DrawRequest* r), (c, f, i, r), (void)0)
ZK_WRAP(_Z20obj_imgflow_enter_atP15ZkEngineContextP15ZkContentHeaderP14DocumentRecordii, "obj_imgflow_enter_at",
        (ZkEngineContext* c, ZkContentHeader* f, DocumentRecord* d, int32_t a, int32_t b), (c, f, d, a, b), (void)0)
ZK_WRAP(_Z28obj_imgflow_unit_of_positionP15ZkEngineContextP15ZkContentHeaderiPi, "obj_imgflow_unit_of_position",
        (ZkEngineContext* c, ZkContentHeader* f, int32_t p, int32_t* out), (c, f, p, out), (void)0)
ZK_WRAP(_Z25obj_imgflow_unit_positionP15ZkEngineContextP15ZkContentHeaderP14DocumentRecordtPi, "obj_imgflow_unit_position",
        (ZkEngineContext* c, ZkContentHeader* f, DocumentRecord* d, uint16_t k, int32_t* out), (c, f, d, k, out), (void)0)
ZK_WRAP(_Z28obj_imgflow_animation_redrawP15ZkEngineContextP11SectionItem, "obj_imgflow_animation_redraw",
        (ZkEngineContext* c, SectionItem* i), (c, i), (void)0)
// The draw also runs the test's draw hook; scripted, it is logged as the
// ordinary page redraw the composition fakes keep.
extern "C" int __real__Z16obj_imgflow_drawP15ZkEngineContextP15ZkContentHeaderP11SectionItemP11DrawRequest(ZkEngineContext* c, ZkContentHeader* f, SectionItem* i, DrawRequest* r);
// Spelled out by hand because the outputs slot of ZK_WRAP runs on the scripted path only, while
// the draw hook has to run on both. The symbol after __real_ and __wrap_ must stay the exact
// mangled name of obj_imgflow_draw, as for the entries above.
extern "C" int __wrap__Z16obj_imgflow_drawP15ZkEngineContextP15ZkContentHeaderP11SectionItemP11DrawRequest(ZkEngineContext* c, ZkContentHeader* f, SectionItem* i, DrawRequest* r) {
  // The choice is taken before the hook runs, so a hook that changes imgflow_scripted or adds a
  // result switches later draws, not this one. The call is also in the log by the time the hook
  // looks at it.
  const bool script = scripted("obj_imgflow_draw");
  // An unset hook is skipped. A set one runs ahead of the real draw and therefore sees the state
  // as it was before drawing.
  if (zktest::flow_fakes.on_draw) zktest::flow_fakes.on_draw();
  // The real draw's result is returned unchanged, and this wrapper adds no "page" entry for it.
  if (!script) return __real__Z16obj_imgflow_drawP15ZkEngineContextP15ZkContentHeaderP11SectionItemP11DrawRequest(c, f, i, r);
  // The entry is made whatever the result will be, so a draw scripted to fail still counts as a
  // redraw.
  zktest::redraws.push_back("page");
  // Read after the hook, so a hook can still set the answer of the scripted draw it runs in.
  return result_of("obj_imgflow_draw");
}
