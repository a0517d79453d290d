// Steps of the open and search-leave roads behind linker wraps: a test
// scripts one by setting its result in open_results (a scripted book open
// scripts the start shown, at an anchor or offset too, having no real flow);
// otherwise the real one runs.
// The object lookup of the value records is scripted through ValueFakes.
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/objects/zkobjects.h"
#include "tests/engine/support/OpenFakes.h"
#include "tests/engine/support/ValueFakes.h"

// The second macro level is needed because ## pastes its operands unexpanded. ZK_CAT(__wrap_,
// ZK_BY_ID) first expands ZK_BY_ID and then pastes, giving __wrap__Z23obj_flow_dispatch_by_id...;
// with ZK_CAT2 alone the result would be __wrap_ZK_BY_ID.
#define ZK_CAT2(a, b) a##b
#define ZK_CAT(a, b) ZK_CAT2(a, b)
// These are Itanium-mangled names, which encode the parameter types (a final j is uint32_t, i is
// int32_t). If a step's signature changes, its symbol changes too, and the name here must follow
// or the wrap no longer catches the call.
#define ZK_SHOW_START _Z19obj_flow_show_startP15ZkEngineContextP14DocumentRecordP15ZkContentHeaderj
#define ZK_BY_ID _Z23obj_flow_dispatch_by_idP15ZkEngineContextP14DocumentRecordjii
#define ZK_BY_KIND _Z21obj_flow_show_by_kindP15ZkEngineContextP14DocumentRecordP15ZkContentHeaderii
#define ZK_LOAD_BY_ID _Z24obj_item_flow_load_by_idP15ZkEngineContextP14DocumentRecordij
#define ZK_RESTORE _Z25cmd_item_restore_positionP15ZkEngineContextP12ViewerRecord
#define ZK_LOOKUP _Z17lay_object_lookupP15ZkEngineContextP15ZkContentHeaderiPP10AnchorNode

namespace {
// Presence of the name decides, not its value, so a scripted result of 0 still replaces the real
// step. Using count avoids inserting an entry while asking.
bool scripted(const char* name) { return zktest::open_results.count(name) != 0; }
}  // namespace

extern "C" {
// C linkage keeps these names exactly as pasted, so they match the symbols the linker's wrap
// option resolves to the real functions.
int ZK_CAT(__real_, ZK_SHOW_START)(ZkEngineContext*, DocumentRecord*, ZkContentHeader*, uint32_t);
int32_t ZK_CAT(__real_, ZK_RESTORE)(ZkEngineContext*, ViewerRecord*);
int ZK_CAT(__real_, ZK_LOAD_BY_ID)(ZkEngineContext*, DocumentRecord*, int32_t, uint32_t);
int ZK_CAT(__real_, ZK_BY_ID)(ZkEngineContext*, DocumentRecord*, uint32_t, int32_t, int32_t);
int ZK_CAT(__real_, ZK_BY_KIND)(ZkEngineContext*, DocumentRecord*, ZkContentHeader*, int32_t, int32_t);
int ZK_CAT(__real_, ZK_LOOKUP)(ZkEngineContext*, ZkContentHeader*, int32_t, AnchorNode**);

int ZK_CAT(__wrap_, ZK_SHOW_START)(ZkEngineContext* ctx, DocumentRecord* document, ZkContentHeader* flow,
                                   uint32_t mode) {
  // Either switch is enough: a scripted book open, or an entry for this step alone.
  if (zktest::book_open_scripted || scripted("obj_flow_show_start")) return zktest::open_fake("obj_flow_show_start");
  return ZK_CAT(__real_, ZK_SHOW_START)(ctx, document, flow, mode);
}
int ZK_CAT(__wrap_, ZK_BY_ID)(ZkEngineContext* ctx, DocumentRecord* document, uint32_t id, int32_t a, int32_t b) {
  // Only the book-open flag matters here; an entry in open_results under this name does not by
  // itself stop the real dispatch. The next two wraps follow the same rule.
  if (zktest::book_open_scripted) return zktest::open_fake("obj_flow_dispatch_by_id");
  return ZK_CAT(__real_, ZK_BY_ID)(ctx, document, id, a, b);
}
int ZK_CAT(__wrap_, ZK_BY_KIND)(ZkEngineContext* ctx, DocumentRecord* document, ZkContentHeader* flow,
                                int32_t position, int32_t mode) {
  if (zktest::book_open_scripted) return zktest::open_fake("obj_flow_show_by_kind");
  return ZK_CAT(__real_, ZK_BY_KIND)(ctx, document, flow, position, mode);
}
int ZK_CAT(__wrap_, ZK_LOAD_BY_ID)(ZkEngineContext* ctx, DocumentRecord* document, int32_t id, uint32_t flags) {
  if (zktest::book_open_scripted) return zktest::open_fake("obj_item_flow_load_by_id");
  return ZK_CAT(__real_, ZK_LOAD_BY_ID)(ctx, document, id, flags);
}
int32_t ZK_CAT(__wrap_, ZK_RESTORE)(ZkEngineContext* ctx, ViewerRecord* viewer) {
  // The restore is the reverse case: it looks only for its own entry, so a scripted book open
  // still runs the real one.
  if (scripted("cmd_item_restore_position")) return zktest::open_fake("cmd_item_restore_position");
  return ZK_CAT(__real_, ZK_RESTORE)(ctx, viewer);
}
int ZK_CAT(__wrap_, ZK_LOOKUP)(ZkEngineContext* ctx, ZkContentHeader* flow, int32_t id, AnchorNode** out) {
  auto& v = zktest::value_fakes;
  if (!v.lookup_scripted) return ZK_CAT(__real_, ZK_LOOKUP)(ctx, flow, id, out);
  // Counted before the argument checks, so refused lookups count, while lookups passed to the real
  // function do not.
  ++v.lookups;
  // Bad arguments win over the scripted result, and both error returns leave *out untouched.
  if (!flow || id == 0 || !out) return ZK_ERR_GENERAL;
  if (v.lookup_result != 0) return v.lookup_result;
  // An unknown id is a success with a null node. With anchors holding only 7, id 7 gives its node,
  // id 8 gives null and ZK_OK, and id 0 has already failed above.
  auto it = v.anchors.find(id);
  *out = it == v.anchors.end() ? nullptr : it->second;
  return ZK_OK;
}
}
