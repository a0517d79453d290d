// Touch selection in the selection kind: a press puts the selection on the
// character under the finger, a move stretches it between that character
// and the one under the new point, and the release anchors it; the
// object's commands 272 to 274 and 97 report where the selection lies.
#include <algorithm>
#include <cstdint>

#include "engine/base/zkbase.h"
#include "engine/command/viewcheck.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/selectaccess.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"

namespace {

SectionItem* text_item(ViewerRecord* viewer) {
  SectionItem* item = zkcmd::current_item(viewer);
  auto* flow = item ? static_cast<const ZkContentHeader*>(item->flow) : nullptr;
  return flow && (flow->kind_flags & 0x01) ? item : nullptr;
}

// Whether the character (or run) under the finger may start a selection.
bool selectable(ZkEngineContext* ctx, const ZkTextEnd& at) {
  const auto* run = static_cast<const ContentNode*>(at.node);
  int32_t flag = 0;
  const int rc = zksel::text_of(run) && at.offset >= 0 ? lay_text_char_selectable(ctx, run, at.offset, &flag)
                                                       : lay_node_is_selectable(ctx, run, &flag);
  return rc == ZK_OK && flag;
}

// The selection runs from the earlier to the later of two text positions,
// both included: the old marks go, the units between are marked. Only the
// runs of the old and the new selection are painted again, each once (the
// clear's own repaint is held back), not the whole page: a drag sends a
// move for every point.
int32_t select_between(ZkEngineContext* ctx, DocumentRecord* d, SectionItem* item, int32_t a, int32_t b) {
  zksel::RunList5 changed(ctx);
  if (changed.rc != ZK_OK) return ZK_ERR_NO_MEMORY;
  const ZkTextRangeEx& old = item->selection;
  if (old.start.node && old.end.node) {
    if (lay_collect_range_nodes(ctx, d, old.start.position, static_cast<ContentNode*>(old.start.node),
                                old.end.position, static_cast<ContentNode*>(old.end.node), &changed.list,
                                nullptr) != ZK_OK)
      return ZK_ERR_GENERAL;
  } else if (void* one = old.start.node ? old.start.node : old.end.node) {
    if (eng_array_append(ctx, &changed.list, one) != ZK_OK) return ZK_ERR_NO_MEMORY;
  }
  const int32_t suspended = d->painting_suspended;
  d->painting_suspended = 1;
  const int cleared = lay_selection_clear(ctx, d);
  d->painting_suspended = suspended;
  if (cleared != ZK_OK) return ZK_ERR_GENERAL;
  ZkTextEnd first{}, last{};
  if (cmd_range_mark(ctx, d, std::min(a, b), std::max(a, b), 1, &first, &last) != ZK_OK || !first.node)
    return ZK_ERR_GENERAL;
  item->selection.start = first;
  item->selection.end = last;
  if (lay_collect_range_nodes(ctx, d, first.position, static_cast<ContentNode*>(first.node), last.position,
                              static_cast<ContentNode*>(last.node), &changed.list, nullptr) != ZK_OK)
    return ZK_ERR_GENERAL;
  return zksel::redraw(ctx, d, &changed.list);
}

ContentObjectRecord* record_of(EngObj* object) {
  return object ? static_cast<ContentObjectRecord*>(object->record) : nullptr;
}

// No command of this system sets the object flags: they stay 0, so a
// reported selection is neither finished nor cancelled here.
constexpr uint16_t kObjectFlags = 0;
// A selection entered without a limit still reports up to this many characters.
constexpr uint32_t kDefaultTextLimit = 20000;

ReqRect* rect_of(EngObj* object, ReqRect*& slot) {
  if (!slot) slot = static_cast<ReqRect*>(cmd_record_new_by_type(object, REQ_RECT));
  return slot;
}

// Where the selection lies, into a geometry record (made when missing):
// entry index, start, end, extra and the boxes of its two ends.
int32_t report(EngObj* object, ReqObjectGeometry*& geometry) {
  ContentObjectRecord* rec = record_of(object);
  ViewerRecord* v = rec->viewer;
  ZkEngineContext* ctx = object->context;
  if (!geometry && !(geometry = static_cast<ReqObjectGeometry*>(cmd_record_new_by_type(object, REQ_OBJECT_GEOMETRY))))
    return ZK_ERR_NOT_CREATED;
  int32_t entry = 0, start = 0, end = 0, extra = 0;
  if (cmd_selection_text_positions(v, geometry->extra, &entry, &start, &end, &extra) != ZK_OK)
    return ZK_ERR_STEP_FAILED;
  geometry->entry_index = entry;
  geometry->start = start;
  geometry->end = end;
  geometry->extra = extra;
  int16_t so[2], ss[2], eo[2], es[2];
  if (cmd_selection_end_boxes(ctx, v, so, ss, eo, es) != ZK_OK) return ZK_ERR_STEP_FAILED;
  ReqRect* a = rect_of(object, geometry->first_rect);
  ReqRect* b = a ? rect_of(object, geometry->second_rect) : nullptr;
  if (!a || !b) return ZK_ERR_NOT_CREATED;
  *a = ReqRect{REQ_RECT, so[0], so[1], ss[0], ss[1]};
  *b = ReqRect{REQ_RECT, eo[0], eo[1], es[0], es[1]};
  if (kObjectFlags & 0x20) {
    if (cmd_selection_finish(ctx, rec->selection, v) != ZK_OK) return ZK_ERR_STEP_FAILED;
  } else if (kObjectFlags & 0x10) {
    if (cmd_selection_cancel(ctx, rec->selection, v) != ZK_OK) return ZK_ERR_STEP_FAILED;
    rec->kind = 1;
  }
  return ZK_OK;
}

// The selected text, 16-bit and 0-terminated, attached to the point that
// reported the selection (the point record owns it). The buffer holds twice
// the selection's character limit and a terminator, as callers expect.
int32_t attach_text(EngObj* object, ReqPoint* point) {
  ContentObjectRecord* rec = record_of(object);
  ZkEngineContext* ctx = object->context;
  const uint32_t limit = rec->selection->requested_interval ? rec->selection->requested_interval : kDefaultTextLimit;
  const uint32_t capacity = 2 * limit + 2;
  if (!point->member) point->member = eng_pool_calloc(&ctx->globals->pool, capacity, sizeof(uint16_t));
  if (!point->member) return ZK_ERR_NOT_CREATED;
  auto* text = static_cast<uint16_t*>(point->member);
  text[0] = 0;
  obj_selected_text(ctx, rec->viewer->document, text, capacity, int32_t(limit));
  return ZK_OK;
}

}  // namespace

int32_t cmd_selection_end_position(const ZkTextEnd& end) {
  const auto* run = static_cast<const ContentNode*>(end.node);
  if (!run) return -1;
  int64_t p = run->start;
  if (const TextRunNode* t = zksel::text_of(run); t && end.offset > 0 && end.offset < zksel::glyph_count(run))
    p += t->glyphs[end.offset].text_offset;
  else if (zksel::is_group(run) && end.offset >= 0)
    if (const ContentNode* child = zksel::child_at(run, uint32_t(end.offset))) p = child->start;
  return p > INT32_MAX ? INT32_MAX : static_cast<int32_t>(p);
}

// ------------------------------------------------------------ view level

int32_t cmd_touch_press(ZkEngineContext* ctx, SelectionState* state, ViewerRecord* viewer, int32_t time, int16_t x,
                        int16_t y) {
  if (!zkcmd::is_view(viewer)) return ZK_ERR_WRONG_TYPE;
  return zkcmd::run_on_view(viewer, [&]() -> int32_t {
    if (!state) return ZK_ERR_ARGUMENT;
    DocumentRecord* d = viewer->document;
    SectionItem* item = text_item(viewer);
    if (!d || !item) return ZK_ERR_GENERAL;
    ZkTextEnd at{};
    int32_t position = -1;
    if (cmd_range_char_at_point(ctx, d, x, y, &at, &position, nullptr) != ZK_OK) return ZK_ERR_GENERAL;
    // Off the text or on what cannot be selected: the press changes nothing.
    if (!at.node || position < 0 || !selectable(ctx, at)) return ZK_OK;
    if (select_between(ctx, d, item, position, position) != ZK_OK) return ZK_ERR_GENERAL;
    state->touch_slots[0] = state->touch_slots[1] = position;
    state->touch_pressed = 1;
    state->pending_time = time;
    state->pending_flag = 0;
    state->phase = 1;
    return ZK_OK;
  });
}

int32_t cmd_touch_move(ZkEngineContext* ctx, SelectionState* state, ViewerRecord* viewer, int16_t x, int16_t y) {
  if (!zkcmd::is_view(viewer)) return ZK_ERR_WRONG_TYPE;
  return zkcmd::run_on_view(viewer, [&]() -> int32_t {
    if (!state) return ZK_ERR_ARGUMENT;
    DocumentRecord* d = viewer->document;
    SectionItem* item = text_item(viewer);
    // Only a started or anchored selection that a press placed follows the finger.
    if (!d || !item || (state->phase != 1 && state->phase != 2) || !state->touch_pressed) return ZK_ERR_GENERAL;
    ZkTextEnd at{};
    int32_t position = -1;
    if (cmd_range_char_at_point(ctx, d, x, y, &at, &position, nullptr) != ZK_OK) return ZK_ERR_GENERAL;
    if (!at.node || position < 0 || !selectable(ctx, at)) return ZK_OK;
    // The press's character stays; the other end is the one under the finger.
    const int32_t fixed = state->touch_slots[0];
    // Still on the character of the last move, with the selection as that
    // move left it: nothing changes and nothing is painted.
    if (position == state->touch_slots[1] && item->selection.start.node && item->selection.end.node &&
        cmd_selection_end_position(item->selection.start) == std::min(fixed, position) &&
        cmd_selection_end_position(item->selection.end) == std::max(fixed, position))
      return ZK_OK;
    if (select_between(ctx, d, item, fixed, position) != ZK_OK) return ZK_ERR_GENERAL;
    state->touch_slots[1] = position;
    return ZK_OK;
  });
}

int32_t cmd_selection_draw(ZkEngineContext* ctx, SelectionState* state, ViewerRecord* viewer) {
  if (!state) return ZK_ERR_ARGUMENT;
  return cmd_view_refresh_item(ctx, viewer, 1);
}

int32_t cmd_touch_release(ZkEngineContext* ctx, SelectionState* state, ViewerRecord* viewer) {
  if (!zkcmd::is_view(viewer)) return ZK_ERR_WRONG_TYPE;
  uint8_t phase = 0;
  if (cmd_selection_get_phase(ctx, state, &phase) != ZK_OK) return ZK_ERR_GENERAL;
  SectionItem* item = text_item(viewer);
  const bool word_anchor = viewer->viewer_mode == 10 && item && item->selection.end.node;
  if (word_anchor || phase == 2 || !state->touch_pressed) return ZK_OK;
  if (cmd_selection_draw(ctx, state, viewer) != ZK_OK) return ZK_ERR_GENERAL;
  state->phase = 3;
  state->touch_pressed = 0;
  return ZK_OK;
}

int32_t cmd_selection_text_positions(ViewerRecord* viewer, int32_t extra_in, int32_t* entry, int32_t* start,
                                     int32_t* end, int32_t* extra) {
  return zkcmd::run_on_view(viewer, [&]() -> int32_t {
    SectionItem* item = text_item(viewer);
    if (!entry || !start || !end || !extra) return ZK_ERR_ARGUMENT;
    if (!item || !item->selection.start.node || !item->selection.end.node) return ZK_ERR_GENERAL;
    int32_t index = 0;
    // A book of one flow has no entry table: its flow is entry 0.
    if (cmd_item_entry_index(viewer, static_cast<int32_t>(item->flow_id), &index) != ZK_OK) {
      if (item->entries) return ZK_ERR_GENERAL;
      index = 0;
    }
    const int32_t a = cmd_selection_end_position(item->selection.start), b = cmd_selection_end_position(item->selection.end);
    *entry = index;
    *start = std::min(a, b);
    *end = std::max(a, b);
    *extra = extra_in;
    return ZK_OK;
  });
}

int32_t cmd_selection_end_boxes(ZkEngineContext* ctx, ViewerRecord* viewer, int16_t start_origin[2],
                                int16_t start_size[2], int16_t end_origin[2], int16_t end_size[2]) {
  if (!start_origin || !start_size || !end_origin || !end_size) return ZK_ERR_ARGUMENT;
  for (int16_t* v : {start_origin, start_size, end_origin, end_size}) v[0] = v[1] = int16_t(0x8000);
  SectionItem* item = text_item(viewer);
  if (!item || !item->selection.start.node || !item->selection.end.node) return ZK_OK;
  const int32_t a = cmd_selection_end_position(item->selection.start), b = cmd_selection_end_position(item->selection.end);
  NoteRect first{}, last{};
  uint32_t flags = 0;
  if (cmd_view_range_end_points(ctx, viewer, std::min(a, b), std::max(a, b), 0, &first, &last, &flags) != ZK_OK)
    return ZK_ERR_GENERAL;
  if (!(flags & 1)) return ZK_OK;
  start_origin[0] = first.x, start_origin[1] = first.y, start_size[0] = first.width, start_size[1] = first.height;
  end_origin[0] = last.x, end_origin[1] = last.y, end_size[0] = last.width, end_size[1] = last.height;
  return ZK_OK;
}

// ------------------------------------------------------------ object level

int32_t cmd_obj_point_step_6(EngObj* object, uint16_t code, ReqPoint* point) {
  ContentObjectRecord* rec = record_of(object);
  if (!point) return ZK_ERR_NULL_ARGUMENT;
  if (!rec || !rec->viewer || !rec->selection) return ZK_ERR_STEP_FAILED;
  ZkEngineContext* ctx = object->context;
  ViewerRecord* v = rec->viewer;
  switch (code) {
    case 272:
      if (cmd_touch_press(ctx, rec->selection, v, 0, point->x, point->y) != ZK_OK) return ZK_ERR_STEP_FAILED;
      rec->press_point[0] = point->x;
      rec->press_point[1] = point->y;
      return ZK_OK;
    case 273:
      return cmd_touch_move(ctx, rec->selection, v, point->x, point->y) == ZK_OK ? ZK_OK : ZK_ERR_STEP_FAILED;
    case 274: {
      if (cmd_touch_release(ctx, rec->selection, v) != ZK_OK) return ZK_ERR_STEP_FAILED;
      uint8_t phase = 0;
      if (cmd_selection_get_phase(ctx, rec->selection, &phase) != ZK_OK) return ZK_ERR_STEP_FAILED;
      if (phase != 3) return ZK_OK;
      if (const int32_t r = report(object, point->geometry); r != ZK_OK) return r;
      return attach_text(object, point);
    }
    default:
      return ZK_ERR_UNKNOWN_CODE;
  }
}

int32_t cmd_object_point_6(EngObj* object, uint16_t code, void* argument) {
  ContentObjectRecord* rec = record_of(object);
  auto* point = static_cast<ReqPoint*>(argument);
  if (!rec) return ZK_ERR_STEP_FAILED;
  if (rec->kind == 6) return cmd_obj_point_step_6(object, code, point);
  if (!point) return ZK_ERR_NULL_ARGUMENT;
  return cmd_pointer_walk(object, code, point->x, point->y);
}

int32_t cmd_obj_action_6(EngObj* object, ReqActionResult* result) {
  ContentObjectRecord* rec = record_of(object);
  if (!result) return ZK_ERR_NULL_ARGUMENT;
  if (!rec || !rec->viewer || !rec->selection) return ZK_ERR_STEP_FAILED;
  ZkEngineContext* ctx = object->context;
  ViewerRecord* v = rec->viewer;
  int32_t code = 1;
  const int32_t anchored = cmd_selection_anchor(ctx, rec->selection, v);
  if (anchored == ZK_STATUS_NOTHING_SAVED) {
    result->code = code;
    return ZK_OK;
  }
  if (anchored != ZK_OK) return ZK_ERR_STEP_FAILED;
  uint8_t phase = 0;
  if (cmd_selection_get_phase(ctx, rec->selection, &phase) != ZK_OK) return ZK_ERR_STEP_FAILED;
  if (phase == 3) {
    if (cmd_selection_draw(ctx, rec->selection, v) != ZK_OK) return ZK_ERR_STEP_FAILED;
    if (const int32_t r = report(object, result->geometry); r != ZK_OK) return r;
    code = 0x10000;
  }
  result->code = code;
  return ZK_OK;
}
