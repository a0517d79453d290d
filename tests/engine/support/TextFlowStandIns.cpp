// The dispatch and page-history tests see the text-flow handlers and the
// flow crossings as recorded calls: these take the place of the real
// handlers in the binaries that link this file.
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/objects/zkobjects.h"
#include "tests/engine/support/FlowOpFakes.h"

// The signatures must match the headers' declarations exactly, since callers reach these by
// ordinary linking. A binary that also links the real handlers would define the same symbols
// twice. Parameters stay unnamed where nothing reads them.
int obj_step_next_flow(ZkEngineContext*, DocumentRecord*, uint32_t) { return zktest::flow_op_called("obj_step_next_flow"); }
int obj_step_prev_flow(ZkEngineContext*, DocumentRecord*, uint32_t) { return zktest::flow_op_called("obj_step_prev_flow"); }
// The scripted done value is stored whatever result the call answers, so a test can pair a failing
// result with either value. The pointer must be valid, as it is written without a check.
int obj_text_pre_forward(ZkEngineContext*, ZkContentHeader*, DocumentRecord*, uint32_t, int32_t* done) {
  *done = zktest::flow_fakes.done;
  return zktest::flow_op_called("obj_text_pre_forward");
}
int obj_text_pre_backward(ZkEngineContext*, ZkContentHeader*, DocumentRecord*, uint32_t, int32_t* done) {
  *done = zktest::flow_fakes.done;
  return zktest::flow_op_called("obj_text_pre_backward");
}
// The flag word comes from paging_flags, a separate script from the edge flags below, so a test
// can set the two independently.
int obj_text_paging_flags(ZkEngineContext*, ZkContentHeader*, DocumentRecord*, uint16_t* flags) {
  *flags = zktest::flow_fakes.paging_flags;
  return zktest::flow_op_called("obj_text_paging_flags");
}
// Here the word is signed, as in the handler's declaration; the parameter type is part of the
// symbol and must stay so.
int obj_text_edge_flags(ZkEngineContext*, ZkContentHeader*, DocumentRecord*, int16_t* flags) {
  *flags = zktest::flow_fakes.edge_flags;
  return zktest::flow_op_called("obj_text_edge_flags");
}
// The last argument is not looked at, so a test learns that the step ran but not which value it
// was handed.
int obj_text_step_forward(ZkEngineContext*, ZkContentHeader*, DocumentRecord*, uint32_t, const int32_t*) {
  return zktest::flow_op_called("obj_text_step_forward");
}
int obj_text_step_backward(ZkEngineContext*, ZkContentHeader*, DocumentRecord*, uint32_t, const int32_t*) {
  return zktest::flow_op_called("obj_text_step_backward");
}
int obj_text_page_next(ZkEngineContext*, ZkContentHeader*, DocumentRecord*, uint32_t) {
  return zktest::flow_op_called("obj_text_page_next");
}
int obj_text_page_prev(ZkEngineContext*, ZkContentHeader*, DocumentRecord*, uint32_t) {
  return zktest::flow_op_called("obj_text_page_prev");
}
// Entering at the start and at the end are recorded under different names, which lets a test tell
// the direction of a flow crossing.
int obj_flow_enter_start(ZkEngineContext*, ZkContentHeader*, DocumentRecord*, uint32_t, int32_t) {
  return zktest::flow_op_called("obj_flow_enter_start");
}
int obj_flow_enter_end(ZkEngineContext*, ZkContentHeader*, DocumentRecord*, uint32_t) {
  return zktest::flow_op_called("obj_flow_enter_end");
}
int obj_text_leave(ZkEngineContext*, ZkContentHeader*, DocumentRecord*) {
  return zktest::flow_op_called("obj_text_leave");
}
// The output word is not written: the caller keeps whatever it held before the call.
int obj_text_enter(ZkEngineContext*, ZkContentHeader*, DocumentRecord*, uint32_t*) {
  return zktest::flow_op_called("obj_text_enter");
}
int obj_text_enter_at(ZkEngineContext*, ZkContentHeader*, DocumentRecord*, int32_t, int32_t) {
  return zktest::flow_op_called("obj_text_enter_at");
}
// Neither the text nor any length is produced; the returned result is the only answer a caller
// gets.
int obj_text_extract(ZkEngineContext*, ZkContentHeader*, DocumentRecord*, uint16_t, uint16_t*) {
  return zktest::flow_op_called("obj_text_extract");
}
// The unit is not written either, so a caller that reads it after a success sees its own initial
// value.
int obj_text_unit_of_position(ZkEngineContext*, ZkContentHeader*, int32_t, int32_t*) {
  return zktest::flow_op_called("obj_text_unit_of_position");
}
int obj_text_recompose(ZkEngineContext*, ZkContentHeader*, DocumentRecord*, uint32_t) {
  return zktest::flow_op_called("obj_text_recompose");
}
// Nothing is freed or changed in the item; the unload exists only as a record.
int obj_text_unload(ZkEngineContext*, ZkContentHeader*, SectionItem*) {
  return zktest::flow_op_called("obj_text_unload");
}
int obj_text_activate_object(ZkEngineContext*, ZkContentHeader*, DocumentRecord*, ZkContentHeader*, int32_t, int32_t) {
  return zktest::flow_op_called("obj_text_activate_object");
}
int obj_text_apply_direction(ZkEngineContext*, ZkContentHeader*, DocumentRecord*) {
  return zktest::flow_op_called("obj_text_apply_direction");
}
// The unit positions answer as the value fakes script them.
extern "C" int __wrap__Z22obj_text_unit_positionP15ZkEngineContextP15ZkContentHeaderP14DocumentRecordtPi(
    ZkEngineContext*, ZkContentHeader*, DocumentRecord*, uint16_t, int32_t*);
// Unlike its neighbours this leaves no flow-operation record. It hands the call to the wrapper in
// ValueFakes.cpp, where by default an index found in unit_positions gives its position and a
// missing one gives -1 with ZK_OK.
int obj_text_unit_position(ZkEngineContext* ctx, ZkContentHeader* flow, DocumentRecord* document, uint16_t index,
                           int32_t* out) {
  // The wrapper has C linkage under a name that contains the mangled one, so it is called by that
  // literal name.
  return __wrap__Z22obj_text_unit_positionP15ZkEngineContextP15ZkContentHeaderP14DocumentRecordtPi(ctx, flow, document,
                                                                                                 index, out);
}
// The style is neither read nor filled by either jump.
int obj_text_jump_forward(ZkEngineContext*, DocumentRecord*, uint32_t, DocumentStyle*) {
  return zktest::flow_op_called("obj_text_jump_forward");
}
int obj_text_jump_backward(ZkEngineContext*, DocumentRecord*, uint32_t, DocumentStyle*) {
  return zktest::flow_op_called("obj_text_jump_backward");
}
// The draw request is left as it came.
int obj_text_resource_reset(ZkEngineContext*, ZkContentHeader*, SectionItem*, DrawRequest*) {
  return zktest::flow_op_called("obj_text_resource_reset");
}
// The fixed-layout activation is recorded through a linker wrap.
extern "C" int __wrap__Z23obj_flow_activate_fixedP15ZkEngineContextP15ZkContentHeaderP14DocumentRecord(
    ZkEngineContext*, ZkContentHeader*, DocumentRecord*);
// Defined under the wrap name instead of the function's own, so the real activation can stay in
// the binary. It takes effect where the linker wraps that symbol, and has no branch back to the
// real one.
extern "C" int __wrap__Z23obj_flow_activate_fixedP15ZkEngineContextP15ZkContentHeaderP14DocumentRecord(
    ZkEngineContext*, ZkContentHeader*, DocumentRecord*) {
  return zktest::flow_op_called("obj_flow_activate_fixed");
}
