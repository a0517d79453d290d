// The link classes of one object's actions, as the hit classifier asks for
// the node under a point.
#include "engine/command/viewcheck.h"
#include "engine/command/zkcommand.h"
#include "engine/markup/zkmarkup.h"

int32_t cmd_link_classify_object(ZkEngineContext*, ViewerRecord* viewer, void* object, const void* key,
                                 int32_t* mask, int32_t all) {
  if (!mask) {
    if (viewer) viewer->abort_status = viewer->last_result = ZK_ERR_GENERAL;
    return ZK_ERR_GENERAL;
  }
  *mask = 0;
  const auto* o = static_cast<const LinkObject*>(object);
  if (!o || !o->entries) return ZK_OK;
  uint32_t bits = 0;
  for (uint32_t i = 0; i < o->count; ++i) {
    const LinkObjectEntry& e = o->entries[i];
    if (!all && (key == nullptr || e.key != key)) continue;
    cmd_link_classify_list(&e.actions, false, &bits);
  }
  *mask = static_cast<int32_t>(bits);
  return ZK_OK;
}
