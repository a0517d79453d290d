// The kind switches' tests record the text list's operations; the text
// list tests run the real ones (real_text_list).
#include "engine/command/zkcommand.h"
#include "tests/engine/support/SwitchFakes.h"

namespace zktest {
// Off by default, so a binary records these operations until a test asks for the real ones.
bool real_text_list = false;
}

extern "C" {
// In this mangled name S1_ stands for a type already seen, here the second void*. The names are
// written out by hand, so a changed parameter type needs a new spelling in the declaration, the
// wrap and the call.
int32_t __real__Z16cmd_text_list_64P19EngineContentObjectPvS1_(EngineContentObject*, void*, void*);
int32_t __real__Z18cmd_list_view_infoP19EngineContentObjectP11ReqViewInfo(EngineContentObject*, ReqViewInfo*);
int32_t __real__Z18cmd_list_entry_getP19EngineContentObjectP16ReqPositionEntry(EngineContentObject*,
                                                                              ReqPositionEntry*);
int32_t __real__Z19cmd_list_point_infoP19EngineContentObjectP8ReqPointPv(EngineContentObject*, ReqPoint*, void*);
int32_t __real__Z25cmd_list_scroll_percent_bP19EngineContentObjectj(EngineContentObject*, uint32_t);
int32_t __real__Z13cmd_list_stepP19EngineContentObjectjP7ReqStep(EngineContentObject*, uint32_t, ReqStep*);

// Each wrap here has the same shape: pass everything on when real_text_list is set, otherwise
// record the call and answer impl_result.
int32_t __wrap__Z16cmd_text_list_64P19EngineContentObjectPvS1_(EngineContentObject* object, void* a, void* o) {
  if (zktest::real_text_list) return __real__Z16cmd_text_list_64P19EngineContentObjectPvS1_(object, a, o);
  // Pointers are recorded as addresses, in argument order after the object. A test can check which
  // request was passed, but the recording path neither reads nor fills what it points to.
  return zktest::impl_call("cmd_text_list_64", object, {zktest::as_word(a), zktest::as_word(o)});
}
int32_t __wrap__Z18cmd_list_view_infoP19EngineContentObjectP11ReqViewInfo(EngineContentObject* object,
                                                                          ReqViewInfo* i) {
  if (zktest::real_text_list) return __real__Z18cmd_list_view_infoP19EngineContentObjectP11ReqViewInfo(object, i);
  return zktest::impl_call("cmd_list_view_info", object, {zktest::as_word(i)});
}
// The entry request stays unfilled when recorded, so the caller sees the values it put there
// itself.
int32_t __wrap__Z18cmd_list_entry_getP19EngineContentObjectP16ReqPositionEntry(EngineContentObject* object,
                                                                              ReqPositionEntry* e) {
  if (zktest::real_text_list)
    return __real__Z18cmd_list_entry_getP19EngineContentObjectP16ReqPositionEntry(object, e);
  return zktest::impl_call("cmd_list_entry_get", object, {zktest::as_word(e)});
}
int32_t __wrap__Z19cmd_list_point_infoP19EngineContentObjectP8ReqPointPv(EngineContentObject* object,
                                                                         ReqPoint* p, void* o) {
  if (zktest::real_text_list) return __real__Z19cmd_list_point_infoP19EngineContentObjectP8ReqPointPv(object, p, o);
  // No words are recorded for this one: a test sees the name and the object, not the point or the
  // output pointer.
  return zktest::impl_call("cmd_list_point_info", object, {});
}
int32_t __wrap__Z25cmd_list_scroll_percent_bP19EngineContentObjectj(EngineContentObject* object, uint32_t v) {
  if (zktest::real_text_list) return __real__Z25cmd_list_scroll_percent_bP19EngineContentObjectj(object, v);
  // The percentage is recorded as a plain number, so 50 appears as the single word 50.
  return zktest::impl_call("cmd_list_scroll_percent_b", object, {zktest::as_word(v)});
}
int32_t __wrap__Z13cmd_list_stepP19EngineContentObjectjP7ReqStep(EngineContentObject* object, uint32_t code,
                                                                 ReqStep* r) {
  if (zktest::real_text_list) return __real__Z13cmd_list_stepP19EngineContentObjectjP7ReqStep(object, code, r);
  // The code comes first, then the address of the step request: code 3 is recorded as 3 followed
  // by that address.
  return zktest::impl_call("cmd_list_step", object, {zktest::as_word(code), zktest::as_word(r)});
}
}
