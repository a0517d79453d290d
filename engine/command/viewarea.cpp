// The view area as the drawing keeps it: read back for the binding layer.
#include "engine/command/zkcommand.h"

int32_t cmd_get_view_area(EngObj* object, void* argument) {
  auto* words = static_cast<int16_t*>(argument);
  if (!object || !words) return ZK_ERR_NULL_ARGUMENT;
  const ViewGeometry* frame = static_cast<ContentObjectRecord*>(object->record)->frame;
  if (!frame) return ZK_ERR_STEP_FAILED;
  // Words 0 and 1 are the record's type code.
  words[2] = frame->values[7];
  words[3] = frame->values[8];
  words[4] = frame->values[10];
  words[5] = frame->values[11];
  return ZK_OK;
}
