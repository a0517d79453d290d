// Command 177: one step of the search of search mode, on the document's
// own search state (its last hit and the kept key).
#include "engine/command/viewcheck.h"

namespace {

constexpr int32_t kKeyRoom = 256;  // the key ends within 256 units

bool key_fits(const uint16_t* key) {
  for (int32_t i = 0; i < kKeyRoom; ++i)
    if (key[i] == 0) return true;
  return false;
}

}  // namespace

int32_t cmd_text_search_177(EngObj* object, void* argument, void* out) {
  auto* request = static_cast<ReqTextSearch*>(argument);
  auto* found_out = static_cast<int32_t*>(out);
  if (!object || !request || !found_out || !request->key || !key_fits(request->key)) return ZK_ERR_NULL_ARGUMENT;
  auto* record = static_cast<ContentObjectRecord*>(object->record);
  ViewerRecord* viewer = record ? record->viewer : nullptr;
  if (!zkcmd::is_view(viewer)) return ZK_ERR_STEP_FAILED;
  ZkEngineContext* ctx = object->context;
  int32_t found = 0, wrapped = 0;
  const int32_t rc = request->mode == 1
                         ? cmd_search_next(ctx, viewer, request->key, 1, &found, request->options, &wrapped)
                         : cmd_search_previous(ctx, viewer, request->key, 0, &found, request->options, &wrapped);
  if (rc != ZK_OK) return rc == ZK_ERR_NO_MEMORY ? ZK_ERR_POOL_FAILED : ZK_ERR_STEP_FAILED;
  request->wrapped = wrapped;
  *found_out = found ? 1 : 0;
  if (found && viewer->document)
    for (int i = 0; i < 3; ++i) request->hit[i] = viewer->document->search_hit[i];
  return ZK_OK;
}
