// Command 576: the view's two values for the object's caller.
#include <cstdint>

#include "engine/command/zkcommand.h"

// Reads two values from the object's viewer in one call: the first is required and written
// straight to the caller, while the second is kept locally and stored only if wanted.
int32_t cmd_obj_values_get(EngObj* object, void* argument, void* out) {
  auto* first = static_cast<int32_t*>(argument);
  if (!first) return ZK_ERR_NULL_ARGUMENT;
  auto* rec = object ? static_cast<ContentObjectRecord*>(object->record) : nullptr;
  if (!rec || !rec->viewer) return ZK_ERR_STEP_FAILED;
  int32_t second = 0;
  if (cmd_view_get_pair(object->context, rec->viewer, first, &second) != ZK_OK) return ZK_ERR_STEP_FAILED;
  if (out) *static_cast<int32_t*>(out) = second;
  return ZK_OK;
}
