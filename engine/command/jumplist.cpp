// The jump list (kind 3) and the information panel (kind 4) answering the
// per-kind commands: direction steps, the action, flags, ranges, point
// queries and leaving.
#include <algorithm>

#include "engine/command/zkcommand.h"

namespace {

// Answers commands for an object showing the jump list or the information panel, plus the turn
// flags of a search. The handlers read the current list or panel state afresh, work out the answer
// or the new position, and pass changes on to the list and panel functions. Step codes share one
// numbering across both, with the bits above 0x7FFF ignored. The two action commands also set the
// object's kind back to 1 when they close what is shown.
ContentObjectRecord* record_of(EngObj* object) { return static_cast<ContentObjectRecord*>(object->record); }

// These values go to cmd_panel_scroll as they are; cmd_panel_step uses -1 beside them for no
// movement.
enum PanelHandler : int32_t { kPageDown = 0, kPageUp = 1, kLineDown = 2, kLineUp = 3 };

// Scroll-state bits of the panel.
constexpr int32_t kLineBack = 1, kLineForward = 2, kPageBack = 4, kPageForward = 8;

}  // namespace

int32_t cmd_jump_list_step(EngObj* object, uint32_t code, ReqStep*) {
  int32_t first = 0, last = 0, current = 0, count = 0;
  if (!object || cmd_list_get_state(object, &first, &last, &current, &count) != ZK_OK) return ZK_ERR_STEP_FAILED;
  uint32_t key = code & 0x7FFF;
  // Larger keys are accepted and ignored, which leaves 2 to 5 for the default branch below.
  if (key > 7) return ZK_OK;
  ContentObjectRecord* r = record_of(object);
  switch (key) {
    case 0:
    case 6:
      // The window follows when the entry leaves it at the top: first 5 and current 5 become 4 and
      // 4. At entry 0 nothing moves.
      if (current > 0 && --current < first) --first;
      break;
    case 1:
    case 7:
      // The mirror case at the bottom: with first 0, last 9, current 9 and count 20, current
      // becomes 10 and first becomes 1.
      if (current < count - 1 && ++current > last) ++first;
      break;
    default: {
      // The page size is the largest number of visible entries met so far, so a short page does
      // not shrink later steps: 10 remembered and 4 visible still moves by 10.
      int32_t page = std::max(r->jump_page_size, last - first + 1);
      r->jump_page_size = page;
      // Paging moves the window and leaves current alone. Backward, first 7 with page 10 stops at
      // 0; forward, first 10 with page 10 and count 25 stops at 15, which keeps the last page
      // full.
      if (key == 2 || key == 4) first = std::max(first - page, 0);
      // A short list keeps its first entry in view.
      else first = std::max(std::min(first + page, count - page), 0);
      break;
    }
  }
  // The entry is made current before the list is composed from first; if that fails, composing is
  // skipped.
  if (cmd_list_set_current(object, current) != ZK_OK || cmd_list_compose(object, first) != ZK_OK)
    return ZK_ERR_STEP_FAILED;
  return ZK_OK;
}

int32_t cmd_panel_step(EngObj* object, uint32_t code, ReqStep*) {
  int32_t state = 0;
  // A panel whose scroll state cannot be read treats the step as done, where the jump list reports
  // a failed step.
  if (!object || cmd_panel_scroll_state(object, &state) != ZK_OK) return ZK_OK;
  int32_t handler = -1;
  switch (code & 0x7FFF) {
    case 0:
    case 6:
      // A line step is preferred and a page step is the substitute: state 5 gives kLineUp, state 4
      // gives kPageUp, and state 0 gives no movement.
      handler = (state & kLineBack) ? kLineUp : (state & kPageBack) ? kPageUp : -1;
      break;
    case 1:
    case 7:
      handler = (state & kLineForward) ? kLineDown : (state & kPageForward) ? kPageDown : -1;
      break;
    case 2:
    case 4:
      handler = (state & kPageBack) ? kPageUp : -1;
      break;
    case 3:
    case 5:
      handler = (state & kPageForward) ? kPageDown : -1;
      break;
    case 8:
    case 9:
    case 10:
    case 11:
      // These four codes are accepted without effect, whereas unknown codes get ZK_ERR_VIEW_FRAME.
      return ZK_OK;
    default:
      return ZK_ERR_VIEW_FRAME;
  }
  if (handler >= 0 && cmd_panel_scroll(object, handler) != ZK_OK) return ZK_ERR_STEP_FAILED;
  return ZK_OK;
}

int32_t cmd_jump_list_turn_flags(EngObj* object, int32_t* back, int32_t* forward) {
  if (!back || !forward) return ZK_ERR_NULL_ARGUMENT;
  *back = *forward = 0;
  int32_t first = 0, last = 0, current = 0, count = 0;
  // The flags follow the current entry, not the visible window: current 2 of 3 gives back 1 and
  // forward 0, and an empty list with current 0 gives 0 for both.
  if (cmd_list_get_state(object, &first, &last, &current, &count) != ZK_OK) return ZK_ERR_STEP_FAILED;
  *back = current != 0 ? 1 : 0;
  *forward = current + 1 < count ? 1 : 0;
  return ZK_OK;
}

int32_t cmd_panel_turn_flags(EngObj* object, int32_t* back, int32_t* forward) {
  if (!back || !forward) return ZK_ERR_NULL_ARGUMENT;
  *back = *forward = 0;
  int32_t state = 0;
  if (cmd_panel_scroll_state(object, &state) != ZK_OK) return ZK_ERR_STEP_FAILED;
  *back = (state & (kLineBack | kPageBack)) ? 1 : 0;
  *forward = (state & (kLineForward | kPageForward)) ? 1 : 0;
  return ZK_OK;
}

int32_t cmd_search_turn_flags_11(EngObj* object, int32_t* back, int32_t* forward) {
  if (!back || !forward) return ZK_ERR_NULL_ARGUMENT;
  *back = *forward = 0;
  // The view's page-step flags, not its capability word (whose 0x10 and
  // 0x20 are always set).
  uint16_t flags = 0;
  // Back and forward bits alternate in the word, so flags of 0x5 give back 1 and forward 0, while
  // 0x6 gives 1 for both.
  if (cmd_view_step_flags(object->context, record_of(object)->viewer, &flags) != ZK_OK) return ZK_ERR_STEP_FAILED;
  *back = (flags & (0x1 | 0x4 | 0x10)) ? 1 : 0;
  *forward = (flags & (0x2 | 0x8 | 0x20)) ? 1 : 0;
  return ZK_OK;
}

int32_t cmd_jump_list_info_116(EngObj* object, ReqViewInfo* info) {
  if (!info) return ZK_ERR_NULL_ARGUMENT;
  uint16_t* values = info->values;
  int32_t first = 0, last = 0, current = 0, count = 0;
  if (cmd_list_get_state(object, &first, &last, &current, &count) != ZK_OK) return ZK_ERR_STEP_FAILED;
  values[0] = static_cast<uint16_t>(first);
  // The range is inclusive, hence the + 1. An empty list needs its own case, since first 0 and
  // last 0 would otherwise count as one visible entry.
  values[1] = static_cast<uint16_t>(count > 0 ? last - first + 1 : 0);
  values[2] = static_cast<uint16_t>(count);
  values[3] = static_cast<uint16_t>(current);
  return ZK_OK;
}

int32_t cmd_panel_info_116(EngObj* object, ReqViewInfo* info) {
  if (!info) return ZK_ERR_NULL_ARGUMENT;
  uint16_t* values = info->values;
  int32_t first = 0, visible = 0, total = 0;
  if (cmd_panel_get_range(object, &first, &visible, &total) != ZK_OK) return ZK_ERR_STEP_FAILED;
  // Three values are written here; the fourth, which the jump list uses for its current entry,
  // stays as the caller left it.
  values[0] = static_cast<uint16_t>(first);
  values[1] = static_cast<uint16_t>(visible);
  values[2] = static_cast<uint16_t>(total);
  return ZK_OK;
}

int32_t cmd_jump_list_probe_277(EngObj* object, ReqPoint* point) {
  if (!point) return ZK_ERR_NULL_ARGUMENT;
  int32_t value = 0;
  if (cmd_list_select_at_point(object, point->x, point->y, &value) != ZK_OK) return ZK_ERR_STEP_FAILED;
  point->result = value;
  return ZK_OK;
}

int32_t cmd_jump_list_info_278(EngObj* object, ReqPoint* point, void* out) {
  auto* info = static_cast<ReqHitInfo*>(out);
  if (!point || !info) return ZK_ERR_NULL_ARGUMENT;
  int32_t hit = 0, index = 0;
  if (cmd_list_entry_at_point(object, point->x, point->y, &hit, &index) != ZK_OK) return ZK_ERR_STEP_FAILED;
  *info = ReqHitInfo{};
  // A point that hits no entry is a valid answer: ZK_OK with the record zeroed. A failed lookup
  // above returns before the record is touched.
  if (!hit) return ZK_OK;
  int32_t first = 0, last = 0, current = 0, count = 0;
  if (cmd_list_get_state(object, &first, &last, &current, &count) != ZK_OK) return ZK_ERR_STEP_FAILED;
  info->hit_flag = 1;
  info->detail = index;
  info->class_flags = 512;
  info->last_flag = index == current ? 1 : 0;
  return ZK_OK;
}

int32_t cmd_jump_list_action_97(EngObj* object, ReqActionResult* result) {
  // The result is optional, and it is filled before the steps that can fail, so it holds these
  // values even when an error is returned.
  if (result) {
    result->code = 1;
    result->text = nullptr;
  }
  ContentObjectRecord* r = record_of(object);
  int32_t index = 0;
  if (cmd_list_get_current_entry(object, &index) != ZK_OK) return ZK_ERR_STEP_FAILED;
  cmd_doc_set_draw_mask(object->context, r->viewer, kDrawMaskPainting);
  uint16_t history = 0;
  if (int32_t rc = cmd_history_state_served(&history); rc != ZK_OK) return rc;
  if (history) {
    if (int32_t rc = cmd_obj_history_op(object, 4); rc != ZK_OK) return rc;
  }
  // Closing without the way back shows the current entry.
  if (cmd_jump_list_close(object, false) != ZK_OK) return ZK_ERR_STEP_FAILED;
  // Reached only after the close succeeded; on the earlier error returns the kind is not changed
  // here.
  r->kind = 1;
  return ZK_OK;
}

int32_t cmd_panel_action_97(EngObj* object, ReqActionResult* result) {
  if (result) {
    result->code = 1;
    result->text = nullptr;
  }
  ContentObjectRecord* r = record_of(object);
  int32_t rc = ZK_OK;
  if (cmd_panel_mode_close(object, true) != ZK_OK) {
    cmd_view_update(object->context, r->viewer);
    rc = ZK_ERR_VIEW_FRAME;
  }
  // Unlike the jump list's action, this sets the kind even when closing failed; the failure shows
  // in the view update and the returned code.
  r->kind = 1;
  return rc;
}

// Leaving passes true where the action passes false, so it closes with the way back.
int32_t cmd_jump_list_leave_256(EngObj* object) { return cmd_jump_list_close(object, true); }

int32_t cmd_panel_leave_256(EngObj* object) { return cmd_panel_mode_close(object, true); }

int32_t cmd_kind5_leave_256(EngObj*) { return ZK_ERR_KIND_NOT_SERVED; }

int32_t cmd_jump_list_available(EngObj* object, void* argument) {
  auto* out = static_cast<int32_t*>(argument);
  if (!out) return ZK_ERR_NULL_ARGUMENT;
  *out = 0;
  uint32_t flags = 0;
  if (cmd_view_flags_read(object, &flags) != ZK_OK) return ZK_ERR_STEP_FAILED;
  *out = (flags & 1) ? 1 : 0;
  return ZK_OK;
}
