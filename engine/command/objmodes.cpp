// Object-mode commands over the view: the object flags and selection
// phase (4240) and the page-turn flags of the object and selection kinds
// (100).
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"

namespace {

ContentObjectRecord* record_of(EngObj* object) {
  return static_cast<ContentObjectRecord*>(object->record);
}

// Both outs 0, then bit 0 of the view's page-turn flags sets the first and
// bit 1 the second; a failing read leaves both 0.
int32_t turn_flags(EngObj* object, int32_t* first, int32_t* second) {
  if (!first || !second) return ZK_ERR_NULL_ARGUMENT;
  *first = *second = 0;
  uint16_t flags = 0;
  if (cmd_view_step_flags(object->context, record_of(object)->viewer, &flags) != ZK_OK) return ZK_ERR_STEP_FAILED;
  *first = (flags & 0x1) ? 1 : 0;
  *second = (flags & 0x2) ? 1 : 0;
  return ZK_OK;
}

}  // namespace

int32_t cmd_obj_flags_phase_get(EngObj* object, void* argument, void* out) {
  if (!argument || !out) return ZK_ERR_NULL_ARGUMENT;
  ContentObjectRecord* record = record_of(object);
  uint8_t phase = 0;
  if (cmd_selection_get_phase(object->context, record->selection, &phase) != ZK_OK) return ZK_ERR_STEP_FAILED;
  *static_cast<uint16_t*>(argument) = record->object_flags;
  *static_cast<uint16_t*>(out) = phase;
  return ZK_OK;
}

int32_t cmd_obj_turn_flags_6(EngObj* object, int32_t* first, int32_t* second) {
  return turn_flags(object, first, second);
}

int32_t cmd_turn_flags_7(EngObj* object, int32_t* first, int32_t* second) {
  return turn_flags(object, first, second);
}

// 176: search mode keeps the page it started from, for 256 to give back.
int32_t cmd_obj_save_start_mode(EngObj* object) {
  ContentObjectRecord* record = record_of(object);
  record->kind = 11;
  return cmd_item_save_start_position(object->context, record->viewer);
}
