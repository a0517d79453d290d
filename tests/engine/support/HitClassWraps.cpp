// Linker wraps of the command tests: the hit classifier's marker tests
// answer as scripted unless a test asks for the real ones; its node and link
// queries only when a test scripts them.
#include "engine/command/zkcommand.h"
#include "engine/markup/zkmarkup.h"
#include "tests/engine/support/HitClassFakes.h"

namespace zktest {
HitClassFakes hit_fakes;
}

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

#define ZK_GROUP_SYM _Z20doc_group_node_checkP15ZkEngineContextP12ViewerRecordP11ContentNodePi
#define ZK_ORIGIN_SYM _Z22doc_node_layout_originP15ZkEngineContextP14DocumentRecordP11ContentNodePs
#define ZK_LINK_SYM _Z24cmd_link_classify_objectP15ZkEngineContextP12ViewerRecordPvPKvPii
extern "C" int32_t ZK_REAL(ZK_GROUP_SYM)(ZkEngineContext*, ViewerRecord*, ContentNode*, int32_t*);
extern "C" int32_t ZK_WRAP(ZK_GROUP_SYM)(ZkEngineContext* ctx, ViewerRecord* viewer, ContentNode* node,
                                         int32_t* out) {
  if (!zktest::hit_fakes.scripted_nodes) return ZK_REAL(ZK_GROUP_SYM)(ctx, viewer, node, out);
  if (zktest::hit_fakes.group_abort) viewer->abort_flag = 1;
  *out = zktest::hit_fakes.group_counts;
  return zktest::hit_fakes.group_result;
}
extern "C" int32_t ZK_REAL(ZK_ORIGIN_SYM)(ZkEngineContext*, DocumentRecord*, ContentNode*, int16_t*);
extern "C" int32_t ZK_WRAP(ZK_ORIGIN_SYM)(ZkEngineContext* ctx, DocumentRecord* d, ContentNode* node,
                                          int16_t* origin) {
  if (!zktest::hit_fakes.scripted_nodes) return ZK_REAL(ZK_ORIGIN_SYM)(ctx, d, node, origin);
  origin[0] = zktest::hit_fakes.origin;
  origin[1] = 0;
  return 0;
}
extern "C" int32_t ZK_REAL(ZK_LINK_SYM)(ZkEngineContext*, ViewerRecord*, void*, const void*, int32_t*, int32_t);
extern "C" int32_t ZK_WRAP(ZK_LINK_SYM)(ZkEngineContext* ctx, ViewerRecord* viewer, void* object, const void* key,
                                        int32_t* mask, int32_t all) {
  if (!zktest::hit_fakes.scripted_nodes) return ZK_REAL(ZK_LINK_SYM)(ctx, viewer, object, key, mask, all);
  zktest::hit_fakes.link_key = const_cast<void*>(key);
  *mask = zktest::hit_fakes.link_mask;
  return zktest::hit_fakes.link_result;
}

// The character classes are scripted through a wrap of the real rule.
extern "C" int __real__Z24lay_char_selectable_sjisP15ZkEngineContextjtPi(ZkEngineContext*, uint32_t, uint16_t,
                                                                          int32_t*);
extern "C" int __wrap__Z24lay_char_selectable_sjisP15ZkEngineContextjtPi(ZkEngineContext* ctx, uint32_t code,
                                                                          uint16_t flags, int32_t* out) {
  if (zktest::hit_fakes.real_classes)
    return __real__Z24lay_char_selectable_sjisP15ZkEngineContextjtPi(ctx, code, flags, out);
  *out = flags == 3 ? zktest::hit_fakes.selectable_3 : zktest::hit_fakes.selectable_b0b;
  return zktest::hit_fakes.selectable_result;
}
