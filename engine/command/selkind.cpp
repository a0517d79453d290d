// Entering text selection in one of the viewer modes (208) and leaving it
// again (256 in the selection kind).
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"

namespace {

using ModeSetter = int32_t (*)(ZkEngineContext*, SelectionState*, ViewerRecord*, uint16_t);

// Codes 1 and 5 to 10 have a setter; null for the others lets the caller refuse them before it
// touches the object.
ModeSetter setter_of(uint16_t code) {
  switch (code) {
    case 1: return cmd_viewer_mode_1;
    case 5: return cmd_viewer_mode_5;
    case 6: return cmd_viewer_mode_6;
    case 7: return cmd_viewer_mode_7;
    case 8: return cmd_viewer_mode_8;
    case 9: return cmd_viewer_mode_9;
    case 10: return cmd_viewer_mode_10;
    default: return nullptr;
  }
}

}  // namespace

int32_t cmd_viewer_mode_set_208(EngObj* object, uint16_t mode, uint16_t interval) {
  ModeSetter set = setter_of(mode);
  if (!set) return ZK_ERR_NULL_ARGUMENT;  // an unknown code changes nothing
  auto* record = object ? static_cast<ContentObjectRecord*>(object->record) : nullptr;
  if (!record || !record->viewer) return ZK_ERR_STEP_FAILED;
  ZkEngineContext* ctx = object->context;
  if (cmd_view_flow_class(ctx, record->viewer) == 0xFFFF) return ZK_ERR_STEP_FAILED;
  // A state left from an earlier selection starts over; the first one is made here.
  if (record->selection) {
    // Failures from here on can leave the state already reset while the object's kind is
    // unchanged.
    if (cmd_selection_state_reset(ctx, record->selection) != ZK_OK) return ZK_ERR_STEP_FAILED;
  } else if (cmd_obj_selection_renew(object) != ZK_OK) {
    return ZK_ERR_STEP_FAILED;
  }
  // The selection is read from the record again, because on first use it was only just created.
  const int32_t r = set(ctx, record->selection, record->viewer, interval);
  // ZK_STATUS_NOTHING_SAVED counts as success, so the object still enters kind 6.
  if (r != ZK_OK && r != ZK_STATUS_NOTHING_SAVED) return ZK_ERR_STEP_FAILED;
  record->kind = 6;
  return ZK_OK;
}

// Leaving from phase 2 takes two calls: the first goes through cmd_selection_finish, which sets
// phase 1 and keeps kind 6, and the second cancels the selection and returns the object to kind 1.
// Phase 3 cancels at once, and phase 0 does nothing and succeeds.
int32_t cmd_obj_mode6_leave(EngObj* object) {
  auto* record = object ? static_cast<ContentObjectRecord*>(object->record) : nullptr;
  if (!record || !record->viewer || !record->selection) return ZK_ERR_STEP_FAILED;
  ZkEngineContext* ctx = object->context;
  uint8_t phase = 0;
  if (cmd_selection_get_phase(ctx, record->selection, &phase) != ZK_OK) return ZK_ERR_STEP_FAILED;
  switch (phase) {
    case 1:
    case 3:
      if (cmd_selection_cancel(ctx, record->selection, record->viewer) != ZK_OK) return ZK_ERR_STEP_FAILED;
      record->kind = 1;
      return ZK_OK;
    case 2:
      return cmd_selection_finish(ctx, record->selection, record->viewer) == ZK_OK ? ZK_OK : ZK_ERR_STEP_FAILED;
    default:
      return ZK_OK;
  }
}
