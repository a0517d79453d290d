// The object layer's item services behind linker wraps: the move gate, the
// media forms of the page steps, the media start of the first layout, the
// view's value pair and the part handler. They are recorded and answer the
// scripted result unless a test asks for the real ones.
#include "engine/command/zkcommand.h"
#include "engine/objects/zkobjects.h"
#include "tests/engine/support/OpenFakes.h"

// The extra level lets the ZK_ names below expand before ## joins them to the __real_ or __wrap_
// prefix.
#define ZK_CAT2(a, b) a##b
#define ZK_CAT(a, b) ZK_CAT2(a, b)
#define ZK_GATE _Z16obj_step_allowedP14DocumentRecordiiPi
#define ZK_RUN_C _Z15obj_media_run_cP15ZkEngineContextP14DocumentRecordj
#define ZK_RUN_D _Z15obj_media_run_dP15ZkEngineContextP14DocumentRecordj
#define ZK_MEDIA_START _Z19obj_media_start_allP15ZkEngineContextP14DocumentRecord
#define ZK_PAIR _Z16obj_type_op_pairP15ZkEngineContextP14DocumentRecordPiS3_
#define ZK_PART _Z21eng_item_part_commandP15ZkEngineContextP11SectionItemtPv

extern "C" {
// extern "C" stops these names being mangled a second time, which would keep the linker from
// matching them.
int ZK_CAT(__real_, ZK_GATE)(DocumentRecord*, int32_t, int32_t, int32_t*);
int ZK_CAT(__real_, ZK_RUN_C)(ZkEngineContext*, DocumentRecord*, uint32_t);
int ZK_CAT(__real_, ZK_RUN_D)(ZkEngineContext*, DocumentRecord*, uint32_t);
int ZK_CAT(__real_, ZK_MEDIA_START)(ZkEngineContext*, DocumentRecord*);
int ZK_CAT(__real_, ZK_PAIR)(ZkEngineContext*, DocumentRecord*, int32_t*, int32_t*);
int ZK_CAT(__real_, ZK_PART)(ZkEngineContext*, SectionItem*, uint16_t, void*);

// The scripted gate neither uses nor logs document, value or flag, so tests see only that it was
// asked.
int ZK_CAT(__wrap_, ZK_GATE)(DocumentRecord* document, int32_t value, int32_t flag, int32_t* out) {
  if (zktest::real_item_services) return ZK_CAT(__real_, ZK_GATE)(document, value, flag, out);
  *out = zktest::step_may_move;
  // Lets a test have the viewer aborted while the gate is being asked. The scripted move answer is
  // already in out, so a caller can be told the item may move and find the abort flag set as well.
  if (zktest::gate_aborts) zktest::gate_aborts->abort_flag = 1;
  return zktest::open_fake("obj_step_allowed");
}
int ZK_CAT(__wrap_, ZK_RUN_C)(ZkEngineContext* ctx, DocumentRecord* document, uint32_t flags) {
  if (zktest::real_item_services) return ZK_CAT(__real_, ZK_RUN_C)(ctx, document, flags);
  // flags is not logged, so calls with different flags look the same in lower_calls.
  return zktest::open_fake("obj_media_run_c");
}
int ZK_CAT(__wrap_, ZK_RUN_D)(ZkEngineContext* ctx, DocumentRecord* document, uint32_t flags) {
  if (zktest::real_item_services) return ZK_CAT(__real_, ZK_RUN_D)(ctx, document, flags);
  return zktest::open_fake("obj_media_run_d");
}
int ZK_CAT(__wrap_, ZK_MEDIA_START)(ZkEngineContext* ctx, DocumentRecord* document) {
  if (zktest::real_item_services) return ZK_CAT(__real_, ZK_MEDIA_START)(ctx, document);
  // Only the call is noted and no media is started; the answer is 0 unless scripted.
  return zktest::open_fake("obj_media_start_all");
}
int ZK_CAT(__wrap_, ZK_PAIR)(ZkEngineContext* ctx, DocumentRecord* document, int32_t* a, int32_t* b) {
  // Scripted, the pair is always 11 and 12, whatever result is answered; the numbers differ, so
  // swapped values can be told apart.
  if (zktest::real_item_services) return ZK_CAT(__real_, ZK_PAIR)(ctx, document, a, b);
  *a = 11;
  *b = 12;
  return zktest::open_fake("obj_type_op_pair");
}
int ZK_CAT(__wrap_, ZK_PART)(ZkEngineContext* ctx, SectionItem* item, uint16_t code, void* argument) {
  // Only the real handler receives the argument; scripted, whatever it points to stays unchanged.
  if (zktest::real_item_services) return ZK_CAT(__real_, ZK_PART)(ctx, item, code, argument);
  return zktest::open_fake("eng_item_part_command");
}
}
