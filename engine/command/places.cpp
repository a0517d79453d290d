// Places of a view: reading where the view stands into a position entry
// (161) and going back to such an entry (160), through value records.
#include "engine/base/zkbase.h"
#include "engine/command/viewcheck.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"

using zkcmd::is_view;

namespace {

// Moves between a view's stored place and a caller's position entry, with an engine value record
// as the carrier between them. Going to a place runs from cmd_kind_item_get_160 through
// cmd_position_goto_160 and goto_entry, which fills the record, down to cmd_view_show_place_core
// and show_place, which pick the flow and show it. Reading runs from cmd_kind_item_get_161 through
// cmd_position_get_161 to read_entry, which either takes the view's saved position or completes a
// position the caller supplied. The value record belongs to the command that asked for it and is
// freed there after the inner step, whether that step failed or not. Going to a place also
// switches document options on, and these must be switched back afterwards.
ContentObjectRecord* record_of(EngObj* object) { return static_cast<ContentObjectRecord*>(object->record); }

// The entry of the item with the flow id, or null.
ZkContentHeader* flow_with_id(const SectionItem* item, int32_t id) {
  // A null entries array ends the loop at once, so an item without entries gives null and
  // show_place falls back to first_flow.
  for (int32_t i = 0; item->entries && i < item->entry_count; ++i)
    if (item->entries[i].id == static_cast<uint32_t>(id)) return static_cast<ZkContentHeader*>(item->entries[i].record);
  return nullptr;
}

// An item may hold its flows in the entries array or as a single flow; the array wins when it has
// at least one element. The result can still be null, which show_place checks.
ZkContentHeader* first_flow(const SectionItem* item) {
  if (item->entries && item->entry_count > 0) return static_cast<ZkContentHeader*>(item->entries[0].record);
  return static_cast<ZkContentHeader*>(item->flow);
}

// The record is read as flow id, anchor, offset and one further position value. With first 7,
// second 0 and third 120, the entry with id 7 is looked up and shown at offset 120. If no entry
// has id 7, the first flow is shown from its start instead of failing.
int32_t show_place(ZkEngineContext* ctx, ViewerRecord* v, const EngineValueRecord* r, int32_t history) {
  DocumentRecord* d = v->document;
  SectionItem* item = d ? eng_current_item(ctx) : nullptr;
  if (!item) return ZK_ERR_GENERAL;
  // A document without a style is shown with flags 0.
  const uint32_t flags = d->style ? d->style->layout_byte : 0;
  int32_t anchor = r->second, offset = r->third;
  ZkContentHeader* flow = nullptr;
  // A plain-text book has one flow: its places always lie in it. Flows of
  // a markup book are named by their identifier.
  if (d->content_kind == 2) {
    flow = static_cast<ZkContentHeader*>(item->flow);
    // The anchor is dropped because the anchor branch below finds its flow by r->first, which is
    // not looked at for this content kind.
    anchor = 0;
  } else {
    flow = flow_with_id(item, r->first);
    if (!flow) {
      flow = first_flow(item);
      // Anchor and offset belonged to the flow that was not found, so they mean nothing in the
      // first one; 0 and -1 together select the show-start branch.
      anchor = 0;
      offset = -1;
    }
  }
  if (!flow) return ZK_ERR_GENERAL;
  // The push has to come before the view moves, so that the place being left is what gets
  // recorded. It also comes after the flow check, so a place without a flow adds no history. A
  // failed push stops the move.
  if (history == 1 && lay_history_push(ctx, d) != ZK_OK) return ZK_ERR_GENERAL;
  int rc = ZK_OK;
  // The order of the tests matters: an anchor outranks the offset, and -1 must be caught before it
  // reaches a call that would take it as a real offset.
  if (anchor != 0) {
    rc = obj_flow_dispatch_by_id(ctx, d, static_cast<uint32_t>(r->first), anchor, static_cast<int32_t>(flags));
  } else if (offset == -1) {
    rc = obj_flow_show_start(ctx, d, flow, flags);
  } else if (flow->op_kind == 1) {
    // Only flows with op_kind 1 use r->fourth; the other kinds are shown by offset alone.
    rc = obj_flow_show_position(ctx, d, flow, offset, r->fourth, flags);
  } else {
    rc = obj_flow_show_by_kind(ctx, d, flow, offset, static_cast<int32_t>(flags));
  }
  if (rc != ZK_OK) return rc;
  return cmd_view_refresh_item(ctx, v, 1);
}

// The value record of an entry, as 160 hands it to the view.
int32_t value_of_entry(ZkEngineContext* ctx, ViewerRecord* v, const ReqPositionEntry* e, EngineValueRecord* r) {
  // A zero position means that the entry may name its place by entry_index instead, where -1
  // stands for no index. If both are unset, first stays 0 and show_place resolves it like any
  // other id.
  r->first = e->position;
  if (e->position == 0 && e->entry_index != -1 && cmd_item_entry_value(ctx, v, e->entry_index, &r->first) != ZK_OK)
    return ZK_ERR_STEP_FAILED;
  r->second = e->second_value;
  r->third = e->third_value;
  // The casts keep the low 16 bits without sign, so -1 becomes 65535; read_entry casts back to
  // int16_t, which turns it into -1 again.
  r->fourth = static_cast<uint16_t>(e->fourth_value);
  r->fifth = static_cast<uint16_t>(e->fifth_value);
  r->extra = static_cast<uint16_t>(e->extra_value);
  return ZK_OK;
}

// Does the part of command 160 that can fail midway. It leaves clean-up to cmd_position_goto_160,
// which resets the options and frees the record handed out through made, so an early return here
// needs no undoing of its own.
int32_t goto_entry(EngObj* object, ViewerRecord* v, const ReqPositionEntry* entry, bool on_view,
                   EngineValueRecord** made) {
  ZkEngineContext* ctx = object->context;
  if (cmd_doc_set_option_e(ctx, v, 1) != ZK_OK) return ZK_ERR_STEP_FAILED;
  EngineValueRecord* r = cmd_value_new(ctx);
  if (!r) return ZK_ERR_STEP_FAILED;
  *made = r;
  if (value_of_entry(ctx, v, entry, r) != ZK_OK) return ZK_ERR_STEP_FAILED;
  if (cmd_doc_set_option_c(ctx, v, entry->switch_value) != ZK_OK) return ZK_ERR_STEP_FAILED;
  int32_t tri = 0;
  if (cmd_doc_get_tristate(ctx, v, &tri) != ZK_OK) return ZK_ERR_STEP_FAILED;
  // The draw mask is set only for tristate 1. Its failure has its own code, -99, which reaches the
  // caller of 160 unchanged, as does an error of the history operation below.
  if (tri == 1 && cmd_doc_set_draw_mask(ctx, v, kDrawMaskPainting) != ZK_OK) return -99;
  uint16_t history = 0;
  if (cmd_history_state_served(&history) == ZK_OK && history != 0) {
    if (int32_t h = cmd_obj_history_op(object, 4); h != ZK_OK) return h;
  }
  // The two calls differ only in history: the first shows the place without a push, the second
  // pushes the current place first.
  int32_t rc = on_view ? cmd_view_goto_value_0(ctx, v, r) : cmd_view_goto_value_1(ctx, v, r);
  return rc == ZK_OK ? ZK_OK : ZK_ERR_STEP_FAILED;
}

// Works in one of three ways. Position 0 asks for the view's current place. A position with a
// second value has its third value resolved. A position alone, such as 7 with second 0, gets third
// -1, which show_place reads as the start of the flow.
int32_t read_entry(EngObj* object, ViewerRecord* v, ReqPositionEntry* entry, EngineValueRecord* r) {
  ZkEngineContext* ctx = object->context;
  if (entry->position == 0) {
    if (cmd_view_current_value(ctx, v, r) != ZK_OK) return ZK_ERR_STEP_FAILED;
    entry->position = r->first;
    entry->second_value = r->second;
    entry->third_value = r->third;
  } else if (entry->second_value != 0) {
    r->first = entry->position;
    r->second = entry->second_value;
    if (cmd_value_offset_resolve(ctx, v, r, &entry->third_value) != ZK_OK) return ZK_ERR_STEP_FAILED;
  } else {
    r->first = entry->position;
    entry->third_value = -1;
  }
  // This runs for all three cases and needs r->first, which is why the branches above fill the
  // record even when the entry already holds the position.
  if (cmd_item_entry_index(ctx, v, r, &entry->entry_index) != ZK_OK) return ZK_ERR_STEP_FAILED;
  entry->fourth_value = static_cast<int16_t>(r->fourth);
  entry->fifth_value = static_cast<int16_t>(r->fifth);
  return ZK_OK;
}

}  // namespace

// The three position values are written before the document check, so out is partly filled when a
// view without a document answers ZK_ERR_GENERAL.
int32_t cmd_view_current_value(ZkEngineContext*, ViewerRecord* viewer, EngineValueRecord* out) {
  if (!is_view(viewer)) return ZK_ERR_WRONG_TYPE;
  if (!out) return ZK_ERR_ARGUMENT;
  zkcmd::view_begin(viewer);
  out->first = viewer->saved_position[0];
  out->second = viewer->saved_position[1];
  out->third = viewer->saved_position[2];
  if (!viewer->document) return zkcmd::view_result(viewer, ZK_ERR_GENERAL);
  // The saved shorts are not in record order: index 0 goes to extra, 1 to fourth and 2 to fifth.
  out->extra = viewer->saved_place_shorts[0];
  out->fourth = viewer->saved_place_shorts[1];
  out->fifth = viewer->saved_place_shorts[2];
  return zkcmd::view_result(viewer, ZK_OK);
}

int32_t cmd_view_show_place_core(ZkEngineContext* ctx, ViewerRecord* viewer, const EngineValueRecord* place,
                                 int32_t history) {
  if (!is_view(viewer)) return ZK_ERR_WRONG_TYPE;
  zkcmd::view_begin(viewer);
  // Accepts value types 128 to 139 with both ends included; 140 is refused before any of the
  // record's position is read.
  if (!place || place->type < 128 || place->type > 139) return zkcmd::view_result(viewer, ZK_ERR_ARGUMENT);
  return zkcmd::view_result(viewer, show_place(ctx, viewer, place, history));
}

int32_t cmd_view_goto_value_0(ZkEngineContext* ctx, ViewerRecord* viewer, const EngineValueRecord* place) {
  return cmd_view_show_place_core(ctx, viewer, place, 0);
}

int32_t cmd_view_goto_value_1(ZkEngineContext* ctx, ViewerRecord* viewer, const EngineValueRecord* place) {
  return cmd_view_show_place_core(ctx, viewer, place, 1);
}

int32_t cmd_position_goto_160(EngObj* object, ReqPositionEntry* entry, const ReqPair* second) {
  if (!entry) return ZK_ERR_NULL_ARGUMENT;
  ZkEngineContext* ctx = object->context;
  ViewerRecord* v = record_of(object)->viewer;
  if (!v) return ZK_ERR_STEP_FAILED;
  if (second) {
    // Only bits 16 and 17 count, and just one of them may be set. For example 0x20005 is masked to
    // 0x20000 and gives mode 2, while 0x30000 or 0 leaves the mode as it is.
    const int32_t bits = second->second_value & 0x30000;
    if ((bits == 0x10000 || bits == 0x20000) && cmd_doc_set_mode2(ctx, v, bits >> 16) != ZK_OK)
      return ZK_ERR_STEP_FAILED;
  }
  // Without a second argument this is false, so the move is recorded in the history.
  const bool on_view = second && second->first_value == 0;
  EngineValueRecord* made = nullptr;
  const int32_t rc = goto_entry(object, v, entry, on_view, &made);
  // Mode and option are reset on success and failure alike. Their results are ignored so that rc
  // still tells how the move itself went.
  cmd_doc_set_mode2(ctx, v, 0);
  cmd_doc_set_option_e(ctx, v, 0);
  // goto_entry may have stopped at any step, so after a failure the mask is put back to painting
  // here.
  if (rc != ZK_OK) cmd_doc_set_draw_mask(ctx, v, kDrawMaskPainting);
  if (made) cmd_value_free(ctx, made);
  return rc;
}

int32_t cmd_position_get_161(EngObj* object, ReqPositionEntry* entry) {
  if (!entry) return ZK_ERR_NULL_ARGUMENT;
  if (object->creation_type == 1 || object->creation_type == 3) return ZK_ERR_REFUSED;
  ZkEngineContext* ctx = object->context;
  ViewerRecord* v = record_of(object)->viewer;
  // A missing viewer leaves r null too, so one check covers both cases.
  EngineValueRecord* r = v ? cmd_value_new(ctx) : nullptr;
  if (!r) return ZK_ERR_STEP_FAILED;
  int32_t rc = read_entry(object, v, entry, r);
  // A failed free turns even a successful read into ZK_ERR_STEP_FAILED, although the entry's
  // fields have been written by then.
  if (cmd_value_free(ctx, r) != ZK_OK) rc = ZK_ERR_STEP_FAILED;
  // The text is asked for only when the caller supplied a place for it and the position was read.
  if (rc == ZK_OK && entry->text && cmd_view_part_command(ctx, v, 512, entry->text) != ZK_OK) rc = ZK_ERR_STEP_FAILED;
  return rc;
}

// Here out carries input: it is the optional pair that selects the mode and whether history is
// kept.
int32_t cmd_kind_item_get_160(EngObj* object, void* argument, void* out) {
  if (!argument) return ZK_ERR_NULL_ARGUMENT;
  if (record_of(object)->kind != 1) return ZK_ERR_REFUSED;
  return cmd_position_goto_160(object, static_cast<ReqPositionEntry*>(argument), static_cast<const ReqPair*>(out));
}

int32_t cmd_kind_item_get_161(EngObj* object, void* argument) {
  auto* entry = static_cast<ReqPositionEntry*>(argument);
  if (!entry) return ZK_ERR_NULL_ARGUMENT;
  switch (record_of(object)->kind) {
    case 1:
    case 11: return cmd_position_get_161(object, entry);
    case 2: return cmd_list_entry_get(object, entry);
    default: return ZK_ERR_REFUSED;
  }
}
