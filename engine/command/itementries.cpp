// Lookups in the current item's entries.
#include "engine/command/viewcheck.h"
#include "engine/markup/zkmarkup.h"

int32_t cmd_item_entry_index(ViewerRecord* viewer, int32_t key, int32_t* out) {
  SectionItem* item = zkcmd::current_item(viewer);
  if (!item || !item->entries || !out) return ZK_ERR_GENERAL;
  for (int32_t i = 0; i < item->entry_count; ++i) {
    if (item->entries[i].id == static_cast<uint32_t>(key)) return *out = i, ZK_OK;
  }
  return ZK_ERR_GENERAL;
}

int32_t cmd_item_entry_value(ZkEngineContext*, ViewerRecord* viewer, int32_t index, int32_t* out) {
  SectionItem* item = zkcmd::current_item(viewer);
  // Without an entry table the one flow is entry 0.
  if (item && !item->entries && out && index == 0) return *out = static_cast<int32_t>(item->flow_id), ZK_OK;
  if (!item || !item->entries || !out || index < 0 || index >= item->entry_count) return ZK_ERR_GENERAL;
  *out = static_cast<int32_t>(item->entries[index].id);
  return ZK_OK;
}

// A place names its flow by the entry's identifier in its first value. A
// book of one flow has no entry table: its flow is entry 0, as a selection
// reports it.
int32_t cmd_item_entry_index(ZkEngineContext*, ViewerRecord* viewer, const EngineValueRecord* place, int32_t* out) {
  if (!place || !out) return ZK_ERR_GENERAL;
  const SectionItem* item = zkcmd::current_item(viewer);
  int32_t index = item && !item->entries ? 0 : -1;
  if (item && item->entries && cmd_item_entry_index(viewer, place->first, &index) != ZK_OK) index = -1;
  *out = index;
  return ZK_OK;
}
