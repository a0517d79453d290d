// The count of a range's units behind a linker wrap: a test may script the
// count (to stand for a selection longer than any page holds); the real
// walk runs otherwise.
#include <cstdint>

#include "engine/compose/zkcompose.h"

namespace zktest {
int32_t scripted_range_units = -1;  // -1: the real count
}

#define ZK_COUNT _Z21lay_range_count_unitsP15ZkEngineContextiP11ContentNodeiiS2_iPi
#define ZK_CAT2(a, b) a##b
#define ZK_CAT(a, b) ZK_CAT2(a, b)

extern "C" int ZK_CAT(__real_, ZK_COUNT)(ZkEngineContext*, int32_t, ContentNode*, int32_t, int32_t, ContentNode*,
                                          int32_t, int32_t*);
extern "C" int ZK_CAT(__wrap_, ZK_COUNT)(ZkEngineContext* ctx, int32_t line1, ContentNode* run1, int32_t index1,
                                          int32_t line2, ContentNode* run2, int32_t index2, int32_t* out) {
  if (zktest::scripted_range_units >= 0 && out) {
    *out = zktest::scripted_range_units;
    return ZK_OK;
  }
  return ZK_CAT(__real_, ZK_COUNT)(ctx, line1, run1, index1, line2, run2, index2, out);
}
