// Stand-ins for the database-backed book layer in the test binaries of the
// layers below it; the BVF tests link the real functions instead.
#include "engine/base/zkbase.h"
#include "engine/bvf/zkbvf.h"
#include "tests/engine/support/ComposeFakes.h"
#include "tests/engine/support/ValueFakes.h"

int32_t bvf_dbpart_open(ZkEngineContext*, DocumentRecord*, int32_t mode) {
  zktest::open_calls.push_back(mode == 1 ? "part:1" : "part:0");
  return 0;
}

int bvf_db_part_direction(ZkEngineContext*, DocumentRecord*, uint32_t* has_parts, uint16_t* direction) {
  if (zktest::value_fakes.parts_result != 0) return zktest::value_fakes.parts_result;
  *has_parts = zktest::value_fakes.has_parts;
  *direction = zktest::value_fakes.part_direction;
  return ZK_OK;
}

int bvf_db_redraw(ZkEngineContext*, DocumentRecord*, int object_variant) {
  zktest::redraws.push_back(object_variant ? "db-object" : "db");
  return 0;
}

int bvf_bookmark_fill(ZkEngineContext*, DocumentRecord*, BookmarkEntry* entry) {
  entry->type = 9;
  return 0;
}
