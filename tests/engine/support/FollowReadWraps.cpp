// Link wraps of the follow-up's view reads: while follow_reads.scripted is
// set they answer the scripted values (and log their call), else the real
// reads run.
#include "engine/command/zkcommand.h"
#include "tests/engine/support/SwitchFakes.h"

#define ZK_PAGE_VALUES _Z20cmd_view_page_valuesP15ZkEngineContextP12ViewerRecordPsPiS4_
#define ZK_STATE_VALUES _Z21cmd_view_state_valuesP15ZkEngineContextP12ViewerRecordPiPsS3_S4_
#define ZK_CAT2(a, b) a##b
#define ZK_CAT(a, b) ZK_CAT2(a, b)

extern "C" int32_t ZK_CAT(__real_, ZK_PAGE_VALUES)(ZkEngineContext*, ViewerRecord*, int16_t*, int32_t*, int32_t*);
extern "C" int32_t ZK_CAT(__wrap_, ZK_PAGE_VALUES)(ZkEngineContext* ctx, ViewerRecord* viewer, int16_t* page,
                                                   int32_t* current, int32_t* count) {
  const zktest::FollowReads& r = zktest::follow_reads;
  if (!r.scripted) return ZK_CAT(__real_, ZK_PAGE_VALUES)(ctx, viewer, page, current, count);
  zktest::impl_calls.push_back({"cmd_view_page_values", nullptr, {}});
  *page = r.page;
  *current = r.current;
  *count = r.count;
  return r.page_result;
}

extern "C" int32_t ZK_CAT(__real_, ZK_STATE_VALUES)(ZkEngineContext*, ViewerRecord*, int32_t*, int16_t*, int32_t*,
                                                    int16_t*);
extern "C" int32_t ZK_CAT(__wrap_, ZK_STATE_VALUES)(ZkEngineContext* ctx, ViewerRecord* viewer, int32_t* value,
                                                    int16_t* flags, int32_t position[2], int16_t rect[4]) {
  const zktest::FollowReads& r = zktest::follow_reads;
  if (!r.scripted) return ZK_CAT(__real_, ZK_STATE_VALUES)(ctx, viewer, value, flags, position, rect);
  zktest::impl_calls.push_back({"cmd_view_state_values", nullptr, {}});
  *value = r.value;
  *flags = r.flags;
  for (int i = 0; i < 2; ++i) position[i] = r.position[i];
  for (int i = 0; i < 4; ++i) rect[i] = r.rect[i];
  return r.state_result;
}
