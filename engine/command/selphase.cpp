// How far the viewer's selection has come (its phase), anchoring and
// cancelling it, the moves that grow it unit by unit and turn the page at
// its edge, and the current item's entries.
#include "engine/command/viewcheck.h"
#include "engine/compose/selectaccess.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"

namespace {

// Keeps the phase of a selection and grows the selection across pages. Anchoring takes phase 1 to
// 2 or 3, finishing steps back and cancelling sets 0; the moves run only in phases 1 and 2. Every
// move is a fixed rule handed to one shared routine, which steps the selection through the layout
// layer and, when the page is used up, asks a page-edge test whether to turn the page and step
// again. The ends of the current item's selection are kept in the state as flow id and text
// position.
ZkFlowRecord* text_flow_of(SectionItem* item) {
  auto* flow = item ? static_cast<ZkContentHeader*>(item->flow) : nullptr;
  return flow && (flow->kind_flags & 0x01) ? reinterpret_cast<ZkFlowRecord*>(flow) : nullptr;
}

// The text position of one end of a selection: the run's start plus the
// character's offset in it.
int32_t end_position(const ContentNode* run, int32_t index) {
  if (!run) return -1;
  // The sum is made in 64 bits and capped at INT32_MAX, so a large start cannot overflow. A run
  // starting at 100 whose glyph 3 has text offset 5 gives 105; index 0 or one past the glyphs
  // gives 100.
  int64_t p = run->start;
  if (const TextRunNode* t = zksel::text_of(run); t && index > 0 && index < zksel::glyph_count(run))
    p += t->glyphs[index].text_offset;
  return p > INT32_MAX ? INT32_MAX : static_cast<int32_t>(p);
}

// One end of the item's selection as a place (flow id, position) in a
// value record of the state.
using RangeEnd = int (*)(DocumentRecord*, const ZkTextRangeEx*, ContentNode**, int32_t*);
int32_t keep_end(ZkEngineContext* ctx, ViewerRecord* viewer, EngineValueRecord* into, RangeEnd which) {
  SectionItem* item = zkcmd::current_item(viewer);
  ContentNode* run = nullptr;
  int32_t index = -1;
  if (!item || which(viewer->document, &item->selection, &run, &index) != ZK_OK) return ZK_ERR_GENERAL;
  // Only the first and third members are set, to flow id and position; a selection end without a
  // run is stored as position -1.
  if (cmd_value_set_first(ctx, into, static_cast<int32_t>(item->flow_id)) != ZK_OK ||
      cmd_value_set_third(ctx, into, end_position(run, index)) != ZK_OK)
    return ZK_ERR_GENERAL;
  return ZK_OK;
}

void copy_place(const EngineValueRecord& from, EngineValueRecord* out) {
  out->first = from.first;
  out->second = from.second;
  out->third = from.third;
}

// The units between the selection's start and its anchor; false without
// both ends or when the walk fails.
bool selection_units(ZkEngineContext* ctx, const ZkTextRangeEx& range, int32_t* units) {
  // The node tests come first, so the walk is not started with a missing end. On false the units
  // must not be relied on.
  return range.start.node && range.end.node &&
         lay_range_count_units(ctx, range.start.position, static_cast<ContentNode*>(range.start.node),
                               range.start.offset, range.end.position,
                               static_cast<ContentNode*>(range.end.node), range.end.offset, units) == ZK_OK;
}

// The unit is the code given to the layout layer, and forward picks the page-edge test and the
// turn. With step_test the document is asked first whether the step is allowed. A non-zero
// edge_flag switches off the test for the flow's own first or last line.
struct MoveRule {
  int32_t unit;
  bool forward;
  bool step_test;
  int32_t edge_flag;
};

int32_t move(ZkEngineContext* ctx, SelectionState* state, ViewerRecord* viewer, int32_t step, MoveRule rule) {
  if (!zkcmd::current_view(ctx)) return ZK_ERR_WRONG_TYPE;
  return zkcmd::run_on_view(viewer, [&]() -> int32_t {
    DocumentRecord* d = viewer->document;
    SectionItem* item = zkcmd::current_item(viewer);
    if (!state || !item || state->phase < 1 || state->phase > 2) return ZK_ERR_GENERAL;
    if (rule.step_test) {
      int32_t may = 0;
      // This is the only use of step, so the extend moves ignore it. A step that is not allowed is
      // a success that changes nothing, not even the view.
      if (obj_step_allowed(d, step, 0, &may) != ZK_OK) return ZK_ERR_GENERAL;
      if (!may) return ZK_OK;
    }
    int32_t edge = 0, limit = 0;
    if (lay_selection_by_mode(ctx, rule.unit, d, &edge, &limit, 1) != ZK_OK) return ZK_ERR_GENERAL;
    if (edge && !limit) {
      // Nothing further on this page: the selection goes on over the next one.
      int32_t at = 0;
      int32_t rc = rule.forward ? cmd_selection_at_page_end(ctx, viewer, state, rule.edge_flag, &at)
                                : cmd_selection_at_page_start(ctx, viewer, state, rule.edge_flag, &at);
      // A failed edge test or page turn is not reported: the selection stays at the page edge, the
      // view is refreshed and the move succeeds.
      if (rc == ZK_OK && at) {
        rc = rule.forward ? obj_page_turn_forward(ctx, d, item->flags)
                          : obj_page_turn_backward(ctx, d, item->flags);
        // The same unit move is made again after the turn, since the first one found no room on
        // the old page.
        if (rc == ZK_OK && lay_selection_by_mode(ctx, rule.unit, d, &edge, &limit, 1) != ZK_OK)
          return ZK_ERR_GENERAL;
      }
    }
    cmd_view_refresh_item(ctx, viewer, 1);
    return ZK_OK;
  });
}

}  // namespace

// ------------------------------------------------------------ phases

int32_t cmd_selection_set_phase(ZkEngineContext* ctx, SelectionState* state, uint8_t phase) {
  ViewerRecord* viewer = zkcmd::current_view(ctx);
  if (!viewer) return ZK_ERR_WRONG_TYPE;
  if (!state) {
    // This path does not go through run_on_view, so the error is put into the view's two status
    // fields by hand.
    viewer->abort_status = viewer->last_result = ZK_ERR_ARGUMENT;
    return ZK_ERR_ARGUMENT;
  }
  state->phase = phase;
  return ZK_OK;
}

int32_t cmd_selection_get_phase(ZkEngineContext* ctx, const SelectionState* state, uint8_t* out) {
  if (!state || !out) return ZK_ERR_ARGUMENT;
  *out = state->phase;
  ViewerRecord* viewer = zkcmd::current_view(ctx);
  // The phase is written before the abort check, so it is filled in even when ZK_ERR_ABORTED comes
  // back. Having no current view is not an error here.
  return viewer && viewer->abort_flag == 1 ? ZK_ERR_ABORTED : ZK_OK;
}

// Steps back rather than ending the selection: phase 3 on an anchor that is no object goes to 2,
// and a second call goes to 1. An object anchor, or a failed look at it, takes phase 3 straight to
// 1.
int32_t cmd_selection_finish(ZkEngineContext* ctx, SelectionState* state, ViewerRecord* viewer) {
  return zkcmd::run_on_view(viewer, [&]() -> int32_t {
    if (!state || !viewer->document) return ZK_ERR_GENERAL;
    if (state->phase == 3) {
      int32_t object = 0;
      if (lay_item_anchor_is_object(ctx, viewer->document, &object) == ZK_OK && !object) {
        state->phase = 2;
        return ZK_OK;
      }
    }
    state->phase = 1;
    return ZK_OK;
  });
}

int32_t cmd_selection_anchor(ZkEngineContext* ctx, SelectionState* state, ViewerRecord* viewer) {
  if (!zkcmd::is_view(viewer)) return ZK_ERR_WRONG_TYPE;
  return zkcmd::run_on_view(viewer, [&]() -> int32_t {
    if (!state) return ZK_ERR_ARGUMENT;
    DocumentRecord* d = viewer->document;
    SectionItem* item = zkcmd::current_item(viewer);
    if (!d || !item) return ZK_ERR_GENERAL;
    // A second anchoring only moves the phase on; the selection and the kept end stay as they are.
    if (state->phase == 2) {
      state->phase = 3;
      return ZK_OK;
    }
    if (state->phase != 1) return ZK_OK;
    ZkTextRangeEx& range = item->selection;
    int32_t units = 0;
    // An empty selection cannot be anchored. The phase stays 1, and the answer is a status that
    // callers can tell from a real error.
    if (!selection_units(ctx, range, &units) || units <= 0) return ZK_STATUS_NOTHING_SAVED;
    cmd_selection_intervals(ctx, state, viewer);
    // Mode 8 keeps its selection as it stands, and later_end then still holds whatever was stored
    // before.
    if (viewer->viewer_mode != 8) {
      if (lay_selection_reset_to_anchor(ctx, d) != ZK_OK) return ZK_ERR_GENERAL;
      // The end is kept after the reset, so it describes the selection as the reset left it.
      if (keep_end(ctx, viewer, &state->later_end, lay_range_later_end) != ZK_OK) return ZK_ERR_GENERAL;
    }
    int32_t object = 0;
    lay_item_anchor_is_object(ctx, d, &object);
    // The test reads as (object or mode 10), then 3, else 2. Mode 10 therefore skips phase 2 even
    // on plain text, and a failed object lookup counts as no object.
    state->phase = object || viewer->viewer_mode == 10 ? 3 : 2;
    return ZK_OK;
  });
}

int32_t cmd_selection_later_end(ZkEngineContext*, SelectionState* state, ViewerRecord* viewer,
                                EngineValueRecord* out) {
  return zkcmd::run_on_view(viewer, [&]() -> int32_t {
    if (!state || !out) return ZK_ERR_ARGUMENT;
    // This returns the end kept when the selection was anchored, while cmd_selection_earlier_end
    // reads its end afresh from the current selection.
    copy_place(state->later_end, out);
    return ZK_OK;
  });
}

int32_t cmd_selection_earlier_end(ZkEngineContext* ctx, SelectionState* state, ViewerRecord* viewer,
                                  EngineValueRecord* out) {
  return zkcmd::run_on_view(viewer, [&]() -> int32_t {
    if (!state || !out) return ZK_ERR_ARGUMENT;
    if (keep_end(ctx, viewer, &state->earlier_end, lay_range_earlier_end) != ZK_OK) return ZK_ERR_GENERAL;
    copy_place(state->earlier_end, out);
    return ZK_OK;
  });
}

int32_t cmd_selection_cancel(ZkEngineContext* ctx, SelectionState* state, ViewerRecord* viewer) {
  return zkcmd::run_on_view(viewer, [&]() -> int32_t {
    if (!state || !viewer->document) return ZK_ERR_GENERAL;
    // The phase is cleared first, so even if a later step fails the moves refuse this state. The
    // viewer mode is reset only once the item has left the mode and been refreshed.
    state->phase = 0;
    if (lay_item_leave_mode(ctx, viewer->document) != ZK_OK) return ZK_ERR_GENERAL;
    if (cmd_view_refresh_item(ctx, viewer, 1) != ZK_OK) return ZK_ERR_GENERAL;
    viewer->viewer_mode = 0;
    cmd_view_update(ctx, viewer);
    viewer->last_result = 0;
    return ZK_OK;
  });
}

// ------------------------------------------------------------ page edges

int32_t cmd_selection_at_page_end(ZkEngineContext* ctx, ViewerRecord* viewer, SelectionState* state,
                                  int32_t edge_flag, int32_t* out) {
  SectionItem* item = zkcmd::current_item(viewer);
  if (!item || !state || !out) return ZK_ERR_GENERAL;
  *out = 1;
  const ZkTextRangeEx& range = item->selection;
  int32_t units = 0;
  // A non-zero range.step is the most units the selection may hold: with 20, a selection of 20
  // units forbids the page turn and one of 19 goes on to the next test. Zero means no such limit.
  if (selection_units(ctx, range, &units) && range.step != 0 && units >= range.step) {
    // The selection holds all it may: a new page would not let it grow.
    *out = 0;
    return ZK_OK;
  }
  // The flow's last line ends on this page: there is no page to go on to.
  uint32_t at = 0;
  ZkFlowRecord* flow = text_flow_of(item);
  ZkPtrArray* lines = nullptr;
  uint32_t first = 0, last = 0;
  // With 30 lines, a last index of 29 gives 30 >= 30, the flow's final line; the turn is refused
  // only if the page also shows that line to its end. If a lookup fails, the answer stays 1.
  if (flow && !edge_flag && lay_range_line_indices(viewer->document, &lines, &first, &last) == ZK_OK &&
      last + 1 >= lines->count &&
      lay_line_offset_at_end(ctx, flow, item->last_line, item->clip_end, &at) == ZK_OK && at)
    *out = 0;
  return ZK_OK;
}

int32_t cmd_selection_at_page_start(ZkEngineContext*, ViewerRecord* viewer, SelectionState* state,
                                    int32_t edge_flag, int32_t* out) {
  SectionItem* item = zkcmd::current_item(viewer);
  if (!item || !state || !out) return ZK_ERR_GENERAL;
  if (state->phase != 1 && state->phase != 2) return ZK_ERR_GENERAL;
  *out = 1;
  // The page that starts the flow has nothing before it.
  uint32_t at = 0;
  ZkFlowRecord* flow = text_flow_of(item);
  if (flow && item->first_line <= 0 &&
      lay_line_offset_at_start(flow, item->first_line, item->clip_start, &at) == ZK_OK && at && !edge_flag)
    *out = 0;
  return ZK_OK;
}

// ------------------------------------------------------------ moves

#define ZK_SELECTION_MOVE(name, unit, forward, step_test, edge_flag)                              \
  int32_t name(ZkEngineContext* ctx, SelectionState* state, ViewerRecord* viewer, int32_t step) { \
    return move(ctx, state, viewer, step, MoveRule{unit, forward, step_test, edge_flag});         \
  }
// Units 8 and 2 go forward, 4 and 1 backward. The extend moves skip the step test and the step
// moves make it. Only the forms ending in b pass edge flag 0, so only they stop at the flow's own
// first or last line without trying a page turn.
ZK_SELECTION_MOVE(cmd_selection_extend_forward, 8, true, false, 1)
ZK_SELECTION_MOVE(cmd_selection_step_forward, 8, true, true, 1)
ZK_SELECTION_MOVE(cmd_selection_step_forward_b, 8, true, true, 0)
ZK_SELECTION_MOVE(cmd_selection_extend_backward, 4, false, false, 1)
ZK_SELECTION_MOVE(cmd_selection_step_backward, 4, false, true, 1)
ZK_SELECTION_MOVE(cmd_selection_step_backward_b, 4, false, true, 0)
ZK_SELECTION_MOVE(cmd_selection_extend_forward_2, 2, true, false, 1)
ZK_SELECTION_MOVE(cmd_selection_step_forward_2, 2, true, true, 1)
ZK_SELECTION_MOVE(cmd_selection_step_forward_2b, 2, true, true, 0)
ZK_SELECTION_MOVE(cmd_selection_extend_backward_1, 1, false, false, 1)
ZK_SELECTION_MOVE(cmd_selection_step_backward_1, 1, false, true, 1)
ZK_SELECTION_MOVE(cmd_selection_step_backward_1b, 1, false, true, 0)
#undef ZK_SELECTION_MOVE

int32_t cmd_selection_noop_a() {
  return ZK_OK;
}
int32_t cmd_selection_noop_b() {
  return ZK_OK;
}
