// Linker wraps of the command tests: the hit classifier's marker tests
// answer as scripted unless a test asks for the real ones.
#include "engine/command/zkcommand.h"
#include "engine/markup/zkmarkup.h"
#include "tests/engine/support/HitClassFakes.h"

#define ZK_CAT2(a, b) a##b
#define ZK_CAT(a, b) ZK_CAT2(a, b)
#define ZK_REAL(sym) ZK_CAT(__real_, sym)
#define ZK_WRAP(sym) ZK_CAT(__wrap_, sym)
#define ZK_POS_SYM _Z22cmd_pos_in_item_rangesP15ZkEngineContextP14DocumentRecordP11ContentNodeS4_Pi
#define ZK_GLYPH_SYM _Z22cmd_glyphs_same_markerP15ZkEngineContextP14DocumentRecordP11TextRunNodeiiPi
extern "C" int32_t ZK_REAL(ZK_POS_SYM)(ZkEngineContext*, DocumentRecord*, ContentNode*, ContentNode*, int32_t*);
extern "C" int32_t ZK_WRAP(ZK_POS_SYM)(ZkEngineContext* ctx, DocumentRecord* d, ContentNode* run, ContentNode* node,
                                       int32_t* out) {
  if (zktest::hit_fakes.real_markers) return ZK_REAL(ZK_POS_SYM)(ctx, d, run, node, out);
  ++zktest::hit_fakes.marker_calls;
  *out = zktest::hit_fakes.same_marker;
  return 0;
}
extern "C" int32_t ZK_REAL(ZK_GLYPH_SYM)(ZkEngineContext*, DocumentRecord*, TextRunNode*, int32_t, int32_t, int32_t*);
extern "C" int32_t ZK_WRAP(ZK_GLYPH_SYM)(ZkEngineContext* ctx, DocumentRecord* d, TextRunNode* run, int32_t a,
                                         int32_t b, int32_t* out) {
  if (zktest::hit_fakes.real_markers) return ZK_REAL(ZK_GLYPH_SYM)(ctx, d, run, a, b, out);
  ++zktest::hit_fakes.marker_calls;
  *out = zktest::hit_fakes.same_marker;
  return 0;
}
