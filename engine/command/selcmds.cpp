// The selection mode of the selection kinds: the direction keys move the
// cursor or stretch the selection (turning the page at its edge), 97
// anchors the selection and 256 leaves the mode.
#include <cstdint>

#include "engine/base/zkbase.h"
#include "engine/command/viewcheck.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/selectaccess.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/zkengine.h"

namespace {

ContentObjectRecord* record_of(EngObj* object) {
  return object ? static_cast<ContentObjectRecord*>(object->record) : nullptr;
}

// The writing code: the view's direction code with the item's override on
// bit 0; only the two plain directions (0 and 1) take the keys.
int32_t writing_code(ZkEngineContext* ctx, ViewerRecord* view, int16_t* out) {
  int16_t code = 0;
  uint16_t override_code = 0;
  if (cmd_view_direction_code(ctx, view, &code) != ZK_OK ||
      cmd_item_direction_override(ctx, view, &override_code) != ZK_OK)
    return ZK_ERR_GENERAL;
  if (override_code == 1) code = int16_t(code | 1);
  if (override_code == 2) code = int16_t(code & ~1);
  *out = code;
  return ZK_OK;
}

// Past this many characters from its start to its anchor a selection is
// not carried back over a page edge.
constexpr int32_t kSelectionMost = 0xFFFE;

bool past_the_most(ZkEngineContext* ctx, ViewerRecord* viewer) {
  const SectionItem* item = zkcmd::current_item(viewer);
  if (!item || !item->selection.start.node || !item->selection.end.node) return false;
  const ZkTextRangeEx& r = item->selection;
  int32_t units = 0;
  return lay_range_count_units(ctx, r.start.position, static_cast<ContentNode*>(r.start.node), r.start.offset,
                               r.end.position, static_cast<ContentNode*>(r.end.node), r.end.offset,
                               &units) == ZK_OK &&
         units > kSelectionMost;
}

// A backward move that may not turn the page: it moves on this page only
// and stops at its start.
int32_t move_on_page(ZkEngineContext* ctx, SelectionState* state, ViewerRecord* viewer, int32_t unit) {
  if (!zkcmd::current_view(ctx)) return ZK_ERR_WRONG_TYPE;
  return zkcmd::run_on_view(viewer, [&]() -> int32_t {
    if (!state || !viewer->document || state->phase < 1 || state->phase > 2) return ZK_ERR_GENERAL;
    int32_t edge = 0, limit = 0;
    if (lay_selection_by_mode(ctx, unit, viewer->document, &edge, &limit, 1) != ZK_OK) return ZK_ERR_GENERAL;
    cmd_view_refresh_item(ctx, viewer, 1);
    return ZK_OK;
  });
}

}  // namespace

// Unit moves step the cursor (or the anchor end) a character; line moves
// stretch it a line. Both turn the page at its edge; backward only while
// the selection is within its most.
int32_t cmd_select_step_next(ZkEngineContext* ctx, SelectionState* state, ViewerRecord* viewer, int32_t step) {
  return cmd_selection_extend_forward(ctx, state, viewer, step);
}
int32_t cmd_select_step_prev(ZkEngineContext* ctx, SelectionState* state, ViewerRecord* viewer, int32_t step) {
  if (past_the_most(ctx, viewer)) return move_on_page(ctx, state, viewer, 4);
  return cmd_selection_extend_backward(ctx, state, viewer, step);
}
int32_t cmd_select_extend_next(ZkEngineContext* ctx, SelectionState* state, ViewerRecord* viewer, int32_t step) {
  return cmd_selection_extend_forward_2(ctx, state, viewer, step);
}
int32_t cmd_select_extend_prev(ZkEngineContext* ctx, SelectionState* state, ViewerRecord* viewer, int32_t step) {
  if (past_the_most(ctx, viewer)) return move_on_page(ctx, state, viewer, 1);
  return cmd_selection_extend_backward_1(ctx, state, viewer, step);
}

int32_t cmd_select_step_7(EngObj* object, uint32_t code) {
  ContentObjectRecord* rec = record_of(object);
  if (!rec || !rec->viewer || !rec->selection) return ZK_ERR_STEP_FAILED;
  ZkEngineContext* ctx = object->context;
  int16_t writing = 0;
  if (writing_code(ctx, rec->viewer, &writing) != ZK_OK) return ZK_ERR_STEP_FAILED;
  const uint32_t direction = code & 0x7FFF;
  if (writing < 0 || writing > 1 || direction > 3) return ZK_OK;
  using Move = int32_t (*)(ZkEngineContext*, SelectionState*, ViewerRecord*, int32_t);
  // [direction][writing code]
  static constexpr Move kMoves[4][2] = {{cmd_select_step_next, cmd_select_extend_next},
                                        {cmd_select_step_prev, cmd_select_extend_prev},
                                        {cmd_select_extend_next, cmd_select_step_prev},
                                        {cmd_select_extend_prev, cmd_select_step_next}};
  const int32_t step = int32_t((code >> 15) & 1);
  return kMoves[direction][writing](ctx, rec->selection, rec->viewer, step) == ZK_OK ? ZK_OK : ZK_ERR_STEP_FAILED;
}

// Command 96 in the touch-selection kind: the key and the writing code pick
// a move; the request's switch picks the form that checks the step and the
// page edge (the plain one) or the one that does not.
int32_t cmd_obj_step_6(EngObj* object, uint32_t code, ReqStep* request) {
  ContentObjectRecord* rec = record_of(object);
  if (!rec || !rec->viewer || !rec->selection) return ZK_ERR_STEP_FAILED;
  ZkEngineContext* ctx = object->context;
  int16_t writing = 0;
  uint8_t phase = 0;
  if (writing_code(ctx, rec->viewer, &writing) != ZK_OK ||
      cmd_selection_get_phase(ctx, rec->selection, &phase) != ZK_OK)
    return ZK_ERR_STEP_FAILED;
  if ((rec->object_flags & 0xB) == 0x2 && phase == 2) return ZK_OK;
  const uint32_t key = code & 0x7FFF;
  if (writing < 0 || writing > 1 || key > 3) return ZK_OK;
  using Move = int32_t (*)(ZkEngineContext*, SelectionState*, ViewerRecord*, int32_t);
  struct Pair {
    Move checked, unchecked;
  };
  static constexpr Pair kBack1{cmd_selection_step_backward_1, cmd_selection_step_backward_1b};
  static constexpr Pair kBack4{cmd_selection_step_backward, cmd_selection_step_backward_b};
  static constexpr Pair kFore2{cmd_selection_step_forward_2, cmd_selection_step_forward_2b};
  static constexpr Pair kFore8{cmd_selection_step_forward, cmd_selection_step_forward_b};
  // [key][writing code]
  static constexpr Pair kMoves[4][2] = {{kBack1, kBack4}, {kFore2, kFore8}, {kBack4, kFore2}, {kFore8, kBack1}};
  const Pair& pair = kMoves[key][writing];
  const Move move = !request || request->request_switch == 1 ? pair.checked : pair.unchecked;
  const int32_t step = int32_t((code >> 15) & 1);
  return move(ctx, rec->selection, rec->viewer, step) == ZK_OK ? ZK_OK : ZK_ERR_STEP_FAILED;
}

// Command 96 in the selection-mode kind while it pages: the direction and
// the writing code pick a page turn (previous D, next C, not asked whether
// the view offers it) or a step that the view's step flags announce (B,
// else F; A, else E).
int32_t cmd_turn_step_7(EngObj* object, uint32_t code) {
  ContentObjectRecord* rec = record_of(object);
  if (!rec || !rec->viewer) return ZK_ERR_STEP_FAILED;
  ZkEngineContext* ctx = object->context;
  ViewerRecord* view = rec->viewer;
  int16_t writing = 0;
  uint16_t flags = 0;
  if (writing_code(ctx, view, &writing) != ZK_OK || cmd_view_step_flags(ctx, view, &flags) != ZK_OK)
    return ZK_ERR_STEP_FAILED;
  const uint32_t direction = code & 0x7FFF;
  if (writing < 0 || writing > 1 || direction > 3) return ZK_OK;
  const int32_t arg = int32_t((code >> 15) & 1);
  enum Op { T0, T1, S4, S8 };
  static constexpr Op kOps[4][2] = {{T0, S4}, {T1, S8}, {S4, T1}, {S8, T0}};
  switch (kOps[direction][writing]) {
    case T0: cmd_item_op_d(ctx, view); break;
    case T1: cmd_item_op_c(ctx, view); break;
    case S4:
      if (flags & 0x4) cmd_item_op_b(ctx, view, arg);
      else if (flags & 0x10) cmd_item_op_f(ctx, view);
      break;
    case S8:
      if (flags & 0x8) cmd_item_op_a(ctx, view, arg);
      else if (flags & 0x20) cmd_item_op_e(ctx, view);
      break;
  }
  return ZK_OK;
}

int cmd_anchor_is_plain(DocumentRecord* document, int32_t* flag) {
  if (!flag) return ZK_ERR_GENERAL;
  *flag = 0;
  SectionItem* item = zksel::item_of(document);
  if (!item) return ZK_ERR_GENERAL;
  const ContentNode* anchor = zksel::run_of(item->selection.end);
  // A link, a note or an image is acted on, not anchored.
  *flag = anchor && !lay_run_is_link(anchor) && !(anchor->flags & 0x04) && anchor->kind != 4 ? 1 : 0;
  return ZK_OK;
}

int32_t cmd_selection_advance(ZkEngineContext* ctx, SelectionState* state, ViewerRecord* viewer) {
  if (!zkcmd::is_view(viewer)) return ZK_ERR_WRONG_TYPE;
  return zkcmd::run_on_view(viewer, [&]() -> int32_t {
    DocumentRecord* d = viewer->document;
    SectionItem* item = zkcmd::current_item(viewer);
    if (!state || !d || !item) return ZK_ERR_GENERAL;
    if (state->phase == 2) {
      state->phase = 3;
      return ZK_OK;
    }
    if (state->phase != 1) return ZK_ERR_GENERAL;
    const ZkTextRangeEx& r = item->selection;
    int32_t units = 0;
    if (!r.start.node || !r.end.node ||
        lay_range_count_units(ctx, r.start.position, static_cast<ContentNode*>(r.start.node), r.start.offset,
                              r.end.position, static_cast<ContentNode*>(r.end.node), r.end.offset,
                              &units) != ZK_OK ||
        units <= 0)
      return ZK_ERR_GENERAL;
    int32_t plain = 0;
    if (cmd_anchor_is_plain(d, &plain) != ZK_OK) return ZK_ERR_GENERAL;
    if (!plain) return ZK_OK;
    if (lay_selection_reset_to_anchor(ctx, d) != ZK_OK) return ZK_ERR_GENERAL;
    int32_t object = 0;
    if (lay_item_anchor_is_object(ctx, d, &object) != ZK_OK) return ZK_ERR_GENERAL;
    state->phase = object ? 3 : 2;
    return ZK_OK;
  });
}

int32_t cmd_selection_action_7(EngObj* object) {
  ContentObjectRecord* rec = record_of(object);
  if (!rec || !rec->viewer || !rec->selection) return ZK_ERR_STEP_FAILED;
  ZkEngineContext* ctx = object->context;
  uint8_t phase = 0;
  if (cmd_selection_advance(ctx, rec->selection, rec->viewer) != ZK_OK ||
      cmd_selection_get_phase(ctx, rec->selection, &phase) != ZK_OK)
    return ZK_ERR_STEP_FAILED;
  return phase == 3 ? ZK_ERR_OBJECT_ANCHOR : ZK_OK;
}

int32_t cmd_selection_mode_leave(EngObj* object) {
  ContentObjectRecord* rec = record_of(object);
  if (!rec || !rec->viewer || !rec->selection) return ZK_ERR_STEP_FAILED;
  ZkEngineContext* ctx = object->context;
  uint8_t phase = 0;
  if (cmd_selection_get_phase(ctx, rec->selection, &phase) != ZK_OK) return ZK_ERR_STEP_FAILED;
  switch (phase) {
    case 1:
      // The page comes back as it was before the mode, in paging.
      if (cmd_selection_cancel(ctx, rec->selection, rec->viewer) != ZK_OK) return ZK_ERR_STEP_FAILED;
      rec->kind = 1;
      return ZK_OK;
    case 2:
      return cmd_selection_finish(ctx, rec->selection, rec->viewer) == ZK_OK ? ZK_OK : ZK_ERR_STEP_FAILED;
    default:
      return ZK_OK;
  }
}
