// Linker wraps of the command binary: inside a page fixture the item
// operations and the page object's place services are scripted (the page
// keys and view moves are checked by what they call), and the open tests'
// stand-ins for the marks, the history state and the end of the item step
// aside for the real ones. Elsewhere each passes through.
#include <string>

#include "engine/command/zkcommand.h"
#include "engine/objects/zkobjects.h"
#include "tests/engine/support/NavigationFakes.h"
#include "tests/engine/support/OpenFakes.h"
#include "tests/engine/support/SwitchFakes.h"

// Pasting with ## does not expand its operands, so ZK_CAT adds a level that expands them first.
// ZK_REAL(ZK_SEEK) thus becomes __real_ followed by the mangled name; pasting directly would give
// __real_ZK_SEEK, which names no function.
#define ZK_CAT2(a, b) a##b
#define ZK_CAT(a, b) ZK_CAT2(a, b)
#define ZK_REAL(sym) ZK_CAT(__real_, sym)
#define ZK_WRAP(sym) ZK_CAT(__wrap_, sym)

using zktest::page_fixture_active;

namespace {

// The show and seek wraps share this one result, so a test cannot make one fail and the other
// succeed within a single script.
int logged(const std::string& call) {
  zktest::navigation.calls.push_back(call);
  return zktest::navigation.result;
}

}  // namespace

// Item operations with a step argument, and without one.
#define ZK_ITEM_OP_N(sym, name)                                                                     \
  extern "C" int32_t ZK_REAL(sym)(ZkEngineContext*, ViewerRecord*, int32_t);                        \
  extern "C" int32_t ZK_WRAP(sym)(ZkEngineContext * ctx, ViewerRecord * viewer, int32_t n) {        \
    if (!page_fixture_active) return ZK_REAL(sym)(ctx, viewer, n);                                  \
    return zktest::impl_call(name, nullptr, {zktest::as_word(n)});                                  \
  }
// Each use declares the real function and defines its wrap. A scripted call is recorded with a
// null object, so neither the context nor the viewer shows in the record.
#define ZK_ITEM_OP(sym, name)                                                                       \
  extern "C" int32_t ZK_REAL(sym)(ZkEngineContext*, ViewerRecord*);                                 \
  extern "C" int32_t ZK_WRAP(sym)(ZkEngineContext * ctx, ViewerRecord * viewer) {                   \
    if (!page_fixture_active) return ZK_REAL(sym)(ctx, viewer);                                     \
    return zktest::impl_call(name, nullptr, {});                                                    \
  }

// The mangled name encodes the parameter types, here ending in i for the int step. If the engine
// function's parameters change, its symbol changes too, and the name here must follow or the wrap
// no longer catches the calls.
ZK_ITEM_OP_N(_Z13cmd_item_op_aP15ZkEngineContextP12ViewerRecordi, "cmd_item_op_a")
ZK_ITEM_OP_N(_Z13cmd_item_op_bP15ZkEngineContextP12ViewerRecordi, "cmd_item_op_b")
ZK_ITEM_OP_N(_Z19cmd_item_op_c_gatedP15ZkEngineContextP12ViewerRecordi, "cmd_item_op_c_gated")
ZK_ITEM_OP_N(_Z19cmd_item_op_d_gatedP15ZkEngineContextP12ViewerRecordi, "cmd_item_op_d_gated")
ZK_ITEM_OP(_Z13cmd_item_op_eP15ZkEngineContextP12ViewerRecord, "cmd_item_op_e")
ZK_ITEM_OP(_Z13cmd_item_op_fP15ZkEngineContextP12ViewerRecord, "cmd_item_op_f")

#define ZK_SHOW_FIRST _Z22obj_section_show_firstP15ZkEngineContextP14DocumentRecordj
#define ZK_SHOW_LAST _Z21obj_section_show_lastP15ZkEngineContextP14DocumentRecord
#define ZK_SEEK _Z16obj_seek_percentP15ZkEngineContextP14DocumentRecordji
#define ZK_POSITION _Z20obj_position_percentP15ZkEngineContextP14DocumentRecordPt

extern "C" int ZK_REAL(ZK_SHOW_FIRST)(ZkEngineContext*, DocumentRecord*, uint32_t);
// The mode becomes part of the log entry: mode 2 is logged as "obj_section_show_first:2", which a
// test must match in full.
extern "C" int ZK_WRAP(ZK_SHOW_FIRST)(ZkEngineContext* ctx, DocumentRecord* d, uint32_t mode) {
  if (!page_fixture_active) return ZK_REAL(ZK_SHOW_FIRST)(ctx, d, mode);
  return logged("obj_section_show_first:" + std::to_string(mode));
}
extern "C" int ZK_REAL(ZK_SHOW_LAST)(ZkEngineContext*, DocumentRecord*);
extern "C" int ZK_WRAP(ZK_SHOW_LAST)(ZkEngineContext* ctx, DocumentRecord* d) {
  if (!page_fixture_active) return ZK_REAL(ZK_SHOW_LAST)(ctx, d);
  return logged("obj_section_show_last");
}
extern "C" int ZK_REAL(ZK_SEEK)(ZkEngineContext*, DocumentRecord*, uint32_t, int32_t);
// Only the percent is logged, so 50 gives "obj_seek_percent:50" whatever the mode.
extern "C" int ZK_WRAP(ZK_SEEK)(ZkEngineContext* ctx, DocumentRecord* d, uint32_t mode, int32_t percent) {
  if (!page_fixture_active) return ZK_REAL(ZK_SEEK)(ctx, d, mode, percent);
  return logged("obj_seek_percent:" + std::to_string(percent));
}
extern "C" int ZK_REAL(ZK_POSITION)(ZkEngineContext*, DocumentRecord*, uint16_t*);
// A non-zero read_result leaves out untouched, so a caller that ignores the error sees its own
// earlier value. The scripted percent is signed and converted on the way out: -1 arrives as 65535.
extern "C" int ZK_WRAP(ZK_POSITION)(ZkEngineContext* ctx, DocumentRecord* d, uint16_t* out) {
  if (!page_fixture_active) return ZK_REAL(ZK_POSITION)(ctx, d, out);
  zktest::navigation.calls.push_back("obj_position_percent");
  if (zktest::navigation.read_result == 0) *out = static_cast<uint16_t>(zktest::navigation.percent);
  return zktest::navigation.read_result;
}

#define ZK_STEP_FLAGS _Z19obj_page_step_flagsP15ZkEngineContextP14DocumentRecordPt
#define ZK_EDGE_FLAGS _Z19obj_page_edge_flagsP15ZkEngineContextP14DocumentRecordPt

// The page keys' decision table reads scripted step and edge flags.
#define ZK_PAGE_FLAGS(sym, name, field)                                                      \
  extern "C" int ZK_REAL(sym)(ZkEngineContext*, DocumentRecord*, uint16_t*);                 \
  extern "C" int ZK_WRAP(sym)(ZkEngineContext * ctx, DocumentRecord * d, uint16_t * out) {   \
    if (!page_fixture_active) return ZK_REAL(sym)(ctx, d, out);                              \
    zktest::navigation.calls.push_back(name);                                                \
    if (zktest::navigation.read_result == 0) *out = zktest::navigation.field;                \
    return zktest::navigation.read_result;                                                   \
  }
// The last argument is pasted in as a member of the navigation script, so it must name a field
// there. Unless a test changes them, the step flags answer 0x3F and the edge flags 0.
ZK_PAGE_FLAGS(ZK_STEP_FLAGS, "obj_page_step_flags", step_flags)
ZK_PAGE_FLAGS(ZK_EDGE_FLAGS, "obj_page_edge_flags", edge_flags)

#define ZK_GOTO_END _Z22cmd_view_goto_item_endP15ZkEngineContextP12ViewerRecord
#define ZK_MARK_VALID _Z17cmd_mark_is_validP15ZkEngineContextP12ViewerRecordi
#define ZK_MARK_GET _Z12cmd_mark_getP15ZkEngineContextP12ViewerRecordiPiS3_PsPt
#define ZK_HISTORY_STATE _Z21cmd_obj_history_stateP19EngineContentObjectPv

extern "C" int32_t ZK_REAL(ZK_GOTO_END)(ZkEngineContext*, ViewerRecord*);
extern "C" int32_t ZK_WRAP(ZK_GOTO_END)(ZkEngineContext* ctx, ViewerRecord* viewer) {
  // The test is the reverse of the wraps above: a page fixture gets the real function, and the
  // open tests get the scripted answer. Copying the negated form from above would swap the two
  // groups.
  if (page_fixture_active) return ZK_REAL(ZK_GOTO_END)(ctx, viewer);
  return zktest::open_fake("cmd_view_goto_item_end");
}
extern "C" int32_t ZK_REAL(ZK_MARK_VALID)(ZkEngineContext*, ViewerRecord*, int32_t);
extern "C" int32_t ZK_WRAP(ZK_MARK_VALID)(ZkEngineContext* ctx, ViewerRecord* viewer, int32_t index) {
  // real_place also selects the real function, so a test on a real book can check its marks
  // without a page fixture. The scripted answer is 0 unless open_results holds one for this name.
  if (page_fixture_active || zktest::real_place) return ZK_REAL(ZK_MARK_VALID)(ctx, viewer, index);
  return zktest::open_fake("cmd_mark_is_valid");
}
extern "C" int32_t ZK_REAL(ZK_MARK_GET)(ZkEngineContext*, ViewerRecord*, int32_t, int32_t*, int32_t*, int16_t*,
                                        uint16_t*);
extern "C" int32_t ZK_WRAP(ZK_MARK_GET)(ZkEngineContext* ctx, ViewerRecord* viewer, int32_t index, int32_t* offset,
                                        int32_t* flow, int16_t* pair, uint16_t* name) {
  // Scripted, the mark is offset 40 in flow 3, written even when a failure is scripted. pair and
  // name are not touched, so a caller reading them finds what it put there.
  if (page_fixture_active || zktest::real_place) return ZK_REAL(ZK_MARK_GET)(ctx, viewer, index, offset, flow, pair, name);
  *offset = 40;
  *flow = 3;
  return zktest::open_fake("cmd_mark_get");
}
extern "C" int32_t ZK_REAL(ZK_HISTORY_STATE)(EngineContentObject*, void*);
extern "C" int32_t ZK_WRAP(ZK_HISTORY_STATE)(EngineContentObject* object, void* out) {
  // The untyped out pointer is written as one 16-bit value, 3, so the caller must pass room for at
  // least that much, suitably aligned.
  if (page_fixture_active || zktest::real_place) return ZK_REAL(ZK_HISTORY_STATE)(object, out);
  *static_cast<uint16_t*>(out) = 3;
  return zktest::open_fake("cmd_obj_history_state");
}

// The view's place: scripted for the open tests, real on a page or a book.
#define ZK_CURRENT_VALUE _Z22cmd_view_current_valueP15ZkEngineContextP12ViewerRecordP17EngineValueRecord
extern "C" int32_t ZK_REAL(ZK_CURRENT_VALUE)(ZkEngineContext*, ViewerRecord*, EngineValueRecord*);
extern "C" int32_t ZK_WRAP(ZK_CURRENT_VALUE)(ZkEngineContext* ctx, ViewerRecord* viewer, EngineValueRecord* out) {
  if (page_fixture_active || zktest::real_place) return ZK_REAL(ZK_CURRENT_VALUE)(ctx, viewer, out);
  // Only first, third and fourth are filled, from array slots 0, 1 and 2; other members of the
  // record keep the caller's values. The fourth is cut to 16 bits, so a scripted 65537 arrives as
  // 1.
  out->first = zktest::current_value[0];
  out->third = zktest::current_value[1];
  out->fourth = static_cast<uint16_t>(zktest::current_value[2]);
  return zktest::open_fake("cmd_view_current_value");
}

// Showing a place with a history step: always recorded (the note tests
// check what was asked), real on a page or where a test asks for places.
#define ZK_GOTO_VALUE_1 _Z21cmd_view_goto_value_1P15ZkEngineContextP12ViewerRecordPK17EngineValueRecord
extern "C" int32_t ZK_REAL(ZK_GOTO_VALUE_1)(ZkEngineContext*, ViewerRecord*, const EngineValueRecord*);
extern "C" int32_t ZK_WRAP(ZK_GOTO_VALUE_1)(ZkEngineContext* ctx, ViewerRecord* viewer, const EngineValueRecord* value) {
  // Recorded before the choice between real and scripted, so the entry exists in both cases;
  // moving it below the branch would lose the real calls. value is read here and so must not be
  // null, even when the real function runs.
  zktest::impl_calls.push_back(
      {"cmd_view_goto_value_1", nullptr, {zktest::as_word(value->first), zktest::as_word(value->third)}});
  if (page_fixture_active || zktest::real_place) return ZK_REAL(ZK_GOTO_VALUE_1)(ctx, viewer, value);
  // The scripted answer comes from impl_result, not from open_results as for the other place
  // wraps, so an entry set there under this name has no effect here.
  return zktest::impl_result;
}

// The hit test answers what a test scripts unless it asks for the real one.
extern "C" int32_t ZK_REAL(_Z12cmd_hit_testP15ZkEngineContextP12ViewerRecordP9HitResultss)(ZkEngineContext*,
                                                                                          ViewerRecord*, HitResult*,
                                                                                          int16_t, int16_t);
extern "C" int32_t ZK_WRAP(_Z12cmd_hit_testP15ZkEngineContextP12ViewerRecordP9HitResultss)(
    ZkEngineContext* ctx, ViewerRecord* viewer, HitResult* record, int16_t x, int16_t y) {
  // page_fixture_active plays no part here: the scripted hit is answered throughout the binary
  // until a test sets real_hit_test. Resetting the navigation fakes turns the script back on.
  if (zktest::navigation.real_hit_test)
    return ZK_REAL(_Z12cmd_hit_testP15ZkEngineContextP12ViewerRecordP9HitResultss)(ctx, viewer, record, x, y);
  // The point is not logged, so a test can see that a hit test ran but not where.
  zktest::navigation.calls.push_back("cmd_hit_test");
  const int32_t* h = zktest::navigation.hit;
  record->kind = h[0];
  record->detail = h[1];
  record->selected = h[2];
  // The script holds 32-bit values but this member is set through a 16-bit cast: 40000 would
  // arrive as -25536.
  record->sub_value = static_cast<int16_t>(h[3]);
  record->extra = h[4];
  // The record is filled even when hit_result reports a failure.
  return zktest::navigation.hit_result;
}

// The page's link classes, its target string, its region and the search
// page's key-input test: scripted inside a page fixture, real elsewhere.
#define ZK_KEY_INPUT _Z25doc_flow_key_input_activeP15ZkEngineContextPK15ZkContentHeaderPi
#define ZK_LINK_PAGE _Z22cmd_link_classify_pageP15ZkEngineContextP12ViewerRecordPj
#define ZK_LINK_TARGET _Z22cmd_link_target_stringP15ZkEngineContextP12ViewerRecordPPKtPi
#define ZK_REGION_FLAGS _Z21cmd_link_region_flagsP19EngineContentObjectP12ViewerRecordPt
#define ZK_REGION_NAME _Z23cmd_region_current_nameP19EngineContentObjectP12ViewerRecordPPKtPi

namespace {

// T is deduced from both out and value, so a scripted field must have exactly the output's type or
// the call does not compile. The call is logged first, and out is written only when read_result is
// 0.
template <class T>
int scripted_read(const char* name, T* out, T value) {
  zktest::navigation.calls.push_back(name);
  if (zktest::navigation.read_result == 0) *out = value;
  return zktest::navigation.read_result;
}

}  // namespace

extern "C" int ZK_REAL(ZK_KEY_INPUT)(ZkEngineContext*, const ZkContentHeader*, int32_t*);
// Unlike the other scripted reads, this one ignores read_result and always succeeds, so a test
// that scripts failing reads still gets its key_input answer.
extern "C" int ZK_WRAP(ZK_KEY_INPUT)(ZkEngineContext* ctx, const ZkContentHeader* flow, int32_t* out) {
  if (!page_fixture_active) return ZK_REAL(ZK_KEY_INPUT)(ctx, flow, out);
  zktest::navigation.calls.push_back("doc_flow_key_input_active");
  *out = zktest::navigation.key_input;
  return 0;
}
extern "C" int32_t ZK_REAL(ZK_LINK_PAGE)(ZkEngineContext*, ViewerRecord*, uint32_t*);
extern "C" int32_t ZK_WRAP(ZK_LINK_PAGE)(ZkEngineContext* ctx, ViewerRecord* v, uint32_t* out) {
  if (!page_fixture_active) return ZK_REAL(ZK_LINK_PAGE)(ctx, v, out);
  return scripted_read("cmd_link_classify_page", out, zktest::navigation.link_mask);
}
extern "C" int32_t ZK_REAL(ZK_LINK_TARGET)(ZkEngineContext*, ViewerRecord*, const uint16_t**, int32_t*);
extern "C" int32_t ZK_WRAP(ZK_LINK_TARGET)(ZkEngineContext* ctx, ViewerRecord* v, const uint16_t** out,
                                           int32_t* length) {
  if (!page_fixture_active) return ZK_REAL(ZK_LINK_TARGET)(ctx, v, out, length);
  // Bound by reference because the caller receives a pointer into this string; a local copy would
  // leave it dangling on return. The pointer holds until the scripted target is changed or the
  // fakes are reset. An empty target answers null and length 0.
  const std::u16string& t = zktest::navigation.link_target;
  *out = t.empty() ? nullptr : reinterpret_cast<const uint16_t*>(t.c_str());
  *length = static_cast<int32_t>(t.size());
  // length is already set and is passed as its own new value, so this call only adds the log entry
  // and picks the result. A scripted failure therefore still leaves the target and its length
  // filled in.
  return scripted_read("cmd_link_target_string", length, *length);
}
extern "C" int32_t ZK_REAL(ZK_REGION_FLAGS)(EngObj*, ViewerRecord*, uint16_t*);
extern "C" int32_t ZK_WRAP(ZK_REGION_FLAGS)(EngObj* served, ViewerRecord* v, uint16_t* out) {
  if (!page_fixture_active) return ZK_REAL(ZK_REGION_FLAGS)(served, v, out);
  return scripted_read("cmd_link_region_flags", out, zktest::navigation.region_flags);
}
extern "C" int32_t ZK_REAL(ZK_REGION_NAME)(EngObj*, ViewerRecord*, const uint16_t**, int32_t*);
extern "C" int32_t ZK_WRAP(ZK_REGION_NAME)(EngObj* served, ViewerRecord* v, const uint16_t** name,
                                           int32_t* index) {
  if (!page_fixture_active) return ZK_REAL(ZK_REGION_NAME)(served, v, name, index);
  // region_named separates two cases: false answers a null name, while true with an empty
  // region_name answers a pointer to an empty string.
  const zktest::NavigationFakes& n = zktest::navigation;
  *name = n.region_named ? reinterpret_cast<const uint16_t*>(n.region_name.c_str()) : nullptr;
  // The index is always 0 and is written only on success, whereas the name has been set either
  // way.
  return scripted_read("cmd_region_current_name", index, int32_t{0});
}
