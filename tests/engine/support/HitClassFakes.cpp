// Stand-ins for the node queries, character classes and link classes of an
// object that the hit classifier reaches.
#include "tests/engine/support/HitClassFakes.h"

#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"

namespace zktest {
HitClassFakes hit_fakes;
}

int32_t doc_group_node_check(ZkEngineContext*, ViewerRecord* viewer, ContentNode*, int32_t* out) {
  if (zktest::hit_fakes.group_abort) viewer->abort_flag = 1;
  *out = zktest::hit_fakes.group_counts;
  return zktest::hit_fakes.group_result;
}

int32_t doc_node_layout_origin(ZkEngineContext*, DocumentRecord*, ContentNode*, int16_t origin[2]) {
  origin[0] = zktest::hit_fakes.origin;
  origin[1] = 0;
  return 0;
}

// The character classes are scripted through a wrap of the real rule.
extern "C" int __wrap__Z24lay_char_selectable_sjisP15ZkEngineContextjtPi(ZkEngineContext*, uint32_t, uint16_t flags,
                                                                          int32_t* out) {
  *out = flags == 3 ? zktest::hit_fakes.selectable_3 : zktest::hit_fakes.selectable_b0b;
  return zktest::hit_fakes.selectable_result;
}

int32_t cmd_link_classify_object(ZkEngineContext*, ViewerRecord*, void*, const void* key, int32_t* mask, int32_t) {
  zktest::hit_fakes.link_key = const_cast<void*>(key);
  *mask = zktest::hit_fakes.link_mask;
  return zktest::hit_fakes.link_result;
}

