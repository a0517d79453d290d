// Whether a content object's view runs: command 21 stops it, 22 asks.
#include "engine/base/zkbase.h"
#include "engine/command/zkcommand.h"

int32_t cmd_obj_deactivate_view(EngineContentObject* object) {
  if (!object || !object->record) return ZK_ERR_NULL_ARGUMENT;
  static_cast<ContentObjectRecord*>(object->record)->active = 0;
  return ZK_OK;
}

// Outside a served call no object counts as running.
int32_t cmd_obj_is_active(EngineContentObject* object, int32_t* out) {
  if (!object || !object->record || !out) return ZK_ERR_NULL_ARGUMENT;
  const EngineGlobalState* root = cmd_global_state();
  *out = root && root->served_object ? static_cast<ContentObjectRecord*>(object->record)->active : 0;
  return ZK_OK;
}
