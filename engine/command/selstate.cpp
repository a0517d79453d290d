// The viewer's modes and the selection state that goes with them, and
// the page place an item keeps while a mode runs.
#include "engine/command/viewcheck.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"

namespace {

// Written to both interval fields when the caller asks for no interval (0). It equals
// kLongModeLimit in number but plays another part: this one is a stored default, the other a cap
// on the repeat interval.
constexpr uint16_t kNoIntervalGiven = 4500;
constexpr uint16_t kIntervalBase = 20;
constexpr uint16_t kLongModeLimit = 4500;

// Modes 5, 6, 7 and 8, both ends included. Modes 1, 9 and 10 fall outside and get the short cap.
bool long_mode(uint16_t mode) {
  return mode >= 5 && mode <= 8;
}

}  // namespace

// ------------------------------------------------------------ records

SelectionState* cmd_selection_state_new(ZkEngineContext* ctx) {
  return static_cast<SelectionState*>(cmd_typed_array_new(ctx, kTypeDesc10, 1));
}

// The record must carry type 10. The count of 1 and the descriptor match those used in
// cmd_selection_state_new, and have to change together with them.
int32_t cmd_selection_state_free(ZkEngineContext* ctx, SelectionState* state) {
  if (!cmd_typed_is(state, 10)) return ZK_ERR_ARGUMENT;
  return cmd_typed_array_free(ctx, state, kTypeDesc10, 1);
}

// A record of the wrong type answers ZK_ERR_GENERAL here, while the free call answers
// ZK_ERR_ARGUMENT. If the typed init fails, phase and requested_interval are not written here.
int32_t cmd_selection_state_reset(ZkEngineContext* ctx, SelectionState* state) {
  if (!cmd_typed_is(state, 10)) return ZK_ERR_GENERAL;
  if (int32_t rc = cmd_typed_init(ctx, state, nullptr); rc != ZK_OK) return rc;
  state->phase = 0;
  state->requested_interval = 0;
  return ZK_OK;
}

// ------------------------------------------------------------ item positions

int32_t cmd_item_set_relayout_flag(ViewerRecord* viewer, int32_t flag) {
  return zkcmd::run_on_view(viewer, [&]() -> int32_t {
    SectionItem* item = zkcmd::current_item(viewer);
    if (!item) return ZK_ERR_GENERAL;
    // Exactly 1 sets the flag; another value, such as 2 or -1, clears it.
    item->needs_relayout = flag == 1 ? 1 : 0;
    return ZK_OK;
  });
}

// ------------------------------------------------------------ viewer modes

int32_t cmd_selection_intervals(ZkEngineContext*, SelectionState* state, ViewerRecord* viewer) {
  // The cap applies to the repeat interval alone. A request of 100 gives first 100 and repeat 100
  // in mode 6, but first 100 and repeat 20 in mode 1. A request of 10 gives 10 and 10 in both.
  if (!state || !viewer) return ZK_ERR_GENERAL;
  // No flow of this engine runs on a timer of its own, so every flow takes
  // the short base.
  const uint16_t base = kIntervalBase;
  const uint16_t limit = long_mode(viewer->viewer_mode) ? kLongModeLimit : base;
  const uint16_t r = state->requested_interval;
  if (r != 0) {
    state->first_interval = r;
    state->repeat_interval = r < limit ? r : limit;
  } else {
    state->first_interval = state->repeat_interval = kNoIntervalGiven;
  }
  return ZK_OK;
}

int32_t cmd_viewer_set_mode(ZkEngineContext* ctx, SelectionState* state, ViewerRecord* viewer,
                            uint16_t interval, uint16_t mode) {
  return zkcmd::run_on_view(viewer, [&]() -> int32_t {
    if (!zkcmd::current_item(viewer)) return ZK_ERR_GENERAL;
    if (!state) return ZK_ERR_ARGUMENT;
    // Mode and requested interval go in before the interval call, which reads both. They stay as
    // written, with phase 1, even when the layout call below fails.
    viewer->viewer_mode = mode;
    state->requested_interval = interval;
    cmd_selection_intervals(ctx, state, viewer);
    state->phase = 1;
    int32_t saved = 0;
    if (lay_item_enter_selection_mode(ctx, viewer->document, 0, &saved, 1) != ZK_OK) return ZK_ERR_GENERAL;
    // In modes 5 to 10 an item that saved nothing ends the call here, before the view is updated.
    // Mode 1 goes on to the update whatever saved holds.
    if (mode >= 5 && mode <= 10 && !saved) return ZK_STATUS_NOTHING_SAVED;
    cmd_view_update(ctx, viewer);
    // The update answers for itself in the view's words.
    viewer->last_result = 0;
    return ZK_OK;
  });
}

// Stamps out one entry point per mode with the mode number fixed. Mode 10 is written out by hand
// further down because it has to clear the selection's tail first.
#define ZK_VIEWER_MODE(mode)                                                                        \
  int32_t cmd_viewer_mode_##mode(ZkEngineContext* ctx, SelectionState* state, ViewerRecord* viewer, \
                                 uint16_t interval) {                                               \
    return cmd_viewer_set_mode(ctx, state, viewer, interval, mode);                                 \
  }
ZK_VIEWER_MODE(1)
ZK_VIEWER_MODE(5)
ZK_VIEWER_MODE(6)
ZK_VIEWER_MODE(7)
ZK_VIEWER_MODE(8)
ZK_VIEWER_MODE(9)
#undef ZK_VIEWER_MODE

int32_t cmd_viewer_mode_10(ZkEngineContext* ctx, SelectionState* state, ViewerRecord* viewer,
                           uint16_t interval) {
  SectionItem* item = zkcmd::current_item(viewer);
  if (!zkcmd::is_view(viewer)) return ZK_ERR_WRONG_TYPE;
  // The tail is cleared before the mode is entered, so a failure here leaves mode and state
  // unchanged. That failure is returned through run_on_view, as the errors inside
  // cmd_viewer_set_mode are.
  if (!item || lay_selection_clear_tail(ctx, &item->selection) != ZK_OK) {
    return zkcmd::run_on_view(viewer, [] { return int32_t{ZK_ERR_GENERAL}; });
  }
  return cmd_viewer_set_mode(ctx, state, viewer, interval, 10);
}
