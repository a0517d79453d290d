// The note commands of a page: adding a note from a range, the note under
// a point, going to and removing notes, and the colour of new notes.
#include <cstdint>

#include "engine/base/zkbase.h"
#include "engine/command/notesaccess.h"
#include "engine/command/viewcheck.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/viewaccess.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkengine.h"

namespace {

// Accepts a null object, so the commands below can fetch the record and view first and test them
// afterwards.
ContentObjectRecord* record_of(EngObj* object) {
  return object ? static_cast<ContentObjectRecord*>(object->record) : nullptr;
}
ViewerRecord* view_of(EngObj* object) {
  ContentObjectRecord* r = record_of(object);
  return r ? r->viewer : nullptr;
}
ZkMemPool* pool(ZkEngineContext* ctx) { return &ctx->globals->pool; }

// The view-level failure: -253 when the viewer was stopped, else -255.
int32_t view_failure(ViewerRecord* viewer) { return viewer && viewer->status_word == 1 ? ZK_ERR_ABORTED : ZK_ERR_GENERAL; }

// The number of flows notes can name on the current item.
int32_t flow_count(DocumentRecord* d) {
  // Returns -1 when there is no current item, which callers must tell apart from 0 flows. A
  // negative entry_count means one flow if the item has content and none otherwise.
  SectionItem* item = zkview::item_of(d);
  if (!item) return -1;
  if (item->entry_count < 0) return item->content ? 1 : 0;
  return item->entry_count;
}

}  // namespace

// ------------------------------------------------ view level

int32_t cmd_view_marker_add(ZkEngineContext* ctx, ViewerRecord* viewer, int32_t flow_id, int32_t* start,
                            int32_t* end, uint16_t** text, int32_t* progress, uint32_t flags) {
  // The flow id counts from 1: callers holding a zero-based entry index add 1 first. Start, end,
  // text and progress go through as pointers, so the caller gets them back as cmd_marker_add
  // leaves them.
  if (!zkcmd::is_view(viewer) || !viewer->document) return ZK_ERR_GENERAL;
  const int r = cmd_marker_add(ctx, viewer->document, flow_id, start, end, text, progress, flags);
  return r == ZK_OK ? ZK_OK : view_failure(viewer);
}

int32_t cmd_view_marker_exists(ZkEngineContext* ctx, ViewerRecord* viewer, int32_t flow_id, int32_t position,
                               int32_t* out) {
  // Tested and cleared before the view is looked at, so a failure leaves 0 behind rather than an
  // old answer.
  if (!out) return ZK_ERR_GENERAL;
  *out = 0;
  if (!zkcmd::is_view(viewer) || !viewer->document) return ZK_ERR_GENERAL;
  NoteFlow f{};
  ZkPtrArray* list = nullptr;
  EngineRangeEntry* m = nullptr;
  if (cmd_note_flow_by_id(ctx, viewer->document, flow_id, &f) != ZK_OK) return view_failure(viewer);
  if (int r = cmd_note_list(ctx, f, &list); r != ZK_OK) return r;
  // The outcome is read from m alone: if it is still null after the search, there is no note at
  // the position.
  cmd_marker_find(list, position, &m);
  *out = m ? 1 : 0;
  return ZK_OK;
}

int32_t cmd_view_marker_remove_at(ZkEngineContext* ctx, ViewerRecord* viewer, int32_t flow_id, int32_t position) {
  if (!zkcmd::is_view(viewer) || !viewer->document) return ZK_ERR_GENERAL;
  return cmd_marker_remove_at(ctx, viewer->document, flow_id, position) == ZK_OK ? ZK_OK : view_failure(viewer);
}

int32_t cmd_view_markers_clear(ZkEngineContext* ctx, ViewerRecord* viewer) {
  if (!zkcmd::is_view(viewer) || !viewer->document) return ZK_ERR_GENERAL;
  // Order matters on failure: if this deletion fails, the item's own notes are not cleared and the
  // call stops here.
  if (doc_udt_delete_all_notes(ctx, viewer->document, 0) != ZK_OK) return view_failure(viewer);
  return cmd_markers_clear_item(ctx, viewer->document) == ZK_OK ? ZK_OK : view_failure(viewer);
}

int32_t cmd_view_marker_query(ZkEngineContext* ctx, ViewerRecord* viewer, uint32_t point, int32_t* flow_id,
                              int32_t* start, int32_t* end, uint16_t** text, int32_t* progress, uint8_t rgb[3]) {
  // All outputs are required and are cleared before anything can fail. Success with *flow_id at 0
  // therefore means that no note lies under the point, as a found note reports its flow's index
  // plus 1: index 0 gives 1.
  if (!flow_id || !start || !end || !text || !progress || !rgb) return ZK_ERR_GENERAL;
  *flow_id = *start = *end = *progress = 0;
  *text = nullptr;
  rgb[0] = rgb[1] = rgb[2] = 0;
  if (!zkcmd::is_view(viewer) || !viewer->document) return ZK_ERR_GENERAL;
  DocumentRecord* d = viewer->document;
  SectionItem* item = zkview::item_of(d);
  if (!item) return view_failure(viewer);
  ContentNode* node = nullptr;
  int32_t position = -1;
  if (cmd_range_node_at_point(ctx, d, point, &node, &position) != ZK_OK) return view_failure(viewer);
  // A point that hits no character leaves node null and position -1. That is an ordinary miss,
  // answered with ZK_OK and cleared outputs, as are nodes of kind 4 and 10.
  if (!node || node->kind == 4 || node->kind == 10 || position < 0) return ZK_OK;
  NoteFlow f{};
  ZkPtrArray* list = nullptr;
  EngineRangeEntry* m = nullptr;
  auto* flow = reinterpret_cast<ZkFlowRecord*>(zkview::flow_of(item));
  if (!flow || cmd_note_flow_of(ctx, item, flow, &f) != ZK_OK) return ZK_OK;
  if (int r = cmd_note_list(ctx, f, &list); r != ZK_OK) return r;
  cmd_marker_find(list, position, &m);
  if (!m) return ZK_OK;
  int32_t percent = 0;
  if (cmd_marker_progress(ctx, d, flow, m, &percent) != ZK_OK) return view_failure(viewer);
  uint16_t* copy = nullptr;
  // The text is copied before any output is written, so running out of memory leaves the outputs
  // cleared. The copy belongs to the caller, who returns it to the context's pool as
  // cmd_marker_query_4305 does. A note without text gives null and still succeeds.
  if (m->text && !(copy = cmd_note_text_copy(ctx, m->text))) return ZK_ERR_NO_MEMORY;
  *flow_id = int32_t(f.index + 1);
  *start = int32_t(m->start);
  *end = int32_t(m->end);
  *text = copy;
  *progress = percent;
  rgb[0] = m->red;
  rgb[1] = m->green;
  rgb[2] = m->blue;
  return ZK_OK;
}

// ------------------------------------------------ content-object level

int32_t cmd_obj_marker_colour_set(EngObj* object, const uint8_t rgb[3]) {
  // Tested here because the bytes are read in the next call; every failure at this level becomes
  // ZK_ERR_STEP_FAILED.
  if (!rgb) return ZK_ERR_STEP_FAILED;
  return cmd_view_marker_colour_set(view_of(object), rgb[0], rgb[1], rgb[2]) == ZK_OK ? ZK_OK : ZK_ERR_STEP_FAILED;
}

int32_t cmd_obj_markers_clear(EngObj* object) {
  if (!object) return ZK_ERR_STEP_FAILED;
  return cmd_view_markers_clear(object->context, view_of(object)) == ZK_OK ? ZK_OK : ZK_ERR_STEP_FAILED;
}

int32_t cmd_obj_marker_goto(EngObj* object, int32_t flow_id, int32_t position) {
  ViewerRecord* v = view_of(object);
  if (!object || !v) return ZK_ERR_STEP_FAILED;
  int32_t inside = 0;
  if (cmd_view_marker_exists(object->context, v, flow_id, position, &inside) != ZK_OK) return ZK_ERR_STEP_FAILED;
  // A position without a note is no error: the view stays where it is and the call succeeds.
  if (!inside) return ZK_OK;
  EngineValueRecord* value = cmd_value_new(object->context);
  if (!value) return ZK_ERR_STEP_FAILED;
  // The target travels in a temporary value record, with the flow id in first and the position in
  // third.
  value->first = flow_id;
  value->third = position;
  const int32_t r = cmd_view_goto_value_1(object->context, v, value);
  // Freed before the result is looked at, so a failed move does not leak the record.
  cmd_value_free(object->context, value);
  return r == ZK_OK ? ZK_OK : ZK_ERR_STEP_FAILED;
}

// ------------------------------------------------ commands

int32_t cmd_marker_add_4308(EngObj* object, void* argument) {
  auto* request = static_cast<ReqNoteEntry*>(argument);
  ContentObjectRecord* record = record_of(object);
  ViewerRecord* v = view_of(object);
  if (!request) return ZK_ERR_NULL_ARGUMENT;
  if (!object || !v) return ZK_ERR_STEP_FAILED;
  // The entry index is checked against this count. With 3 flows, index 2 goes on as flow id 3,
  // while index 3 or -1 returns ZK_OK with the request untouched.
  const int32_t count = flow_count(v->document);
  if (count < 0) return ZK_ERR_STEP_FAILED;
  if (request->entry_index < 0 || request->entry_index >= count) return ZK_OK;
  int32_t start = request->start, end = request->end, progress = 0;
  uint16_t* text = nullptr;
  if (cmd_view_marker_add(object->context, v, request->entry_index + 1, &start, &end, &text, &progress,
                          request->flags) != ZK_OK)
    return ZK_ERR_STEP_FAILED;
  // The old text is released only once the note has been added, so a failed add leaves the request
  // as it was. From here the request owns the new text.
  eng_pool_free(pool(object->context), request->text);
  request->text = text;
  request->start = start;
  request->end = end;
  request->progress = progress;
  // The selection the note was made from ends, and what it covered is
  // drawn as marked.
  if (record->kind == 6) {
    // The selection is cancelled before the view is marked, and the kind returns to 1 only when
    // both succeed. The request already holds the new note at this point, so a failure here comes
    // back with the request filled in.
    if (!record->selection || cmd_selection_cancel(object->context, record->selection, v) != ZK_OK ||
        cmd_view_mark_selection(object->context, v, 0) != ZK_OK)
      return ZK_ERR_STEP_FAILED;
    record->kind = 1;
  }
  return ZK_OK;
}

int32_t cmd_view_mark_selection(ZkEngineContext* ctx, ViewerRecord* viewer, int32_t) {
  // The third parameter is ignored, and any failure to highlight is reported as ZK_ERR_GENERAL.
  return zkcmd::run_on_view(viewer, [&]() -> int32_t {
    if (!viewer->document) return ZK_ERR_GENERAL;
    return obj_highlight_selection(ctx, viewer->document) == ZK_OK ? ZK_OK : ZK_ERR_GENERAL;
  });
}

int32_t cmd_marker_query_4305(EngObj* object, void* argument, void* out) {
  auto* o = static_cast<ReqNoteEntry*>(out);
  ViewerRecord* v = view_of(object);
  if (!o) return ZK_ERR_NULL_ARGUMENT;
  if (!object || !v) return ZK_ERR_STEP_FAILED;
  // The argument is not a pointer to a record but the point itself, with x in the low 16 bits and
  // y in the high 16. For example, 0x00280010 is x 16, y 40.
  const auto place = uint32_t(reinterpret_cast<uintptr_t>(argument));
  int32_t flow = 0, start = 0, end = 0, progress = 0;
  uint16_t* text = nullptr;
  uint8_t rgb[3] = {0, 0, 0};
  const int32_t r = cmd_view_marker_query(object->context, v, place, &flow, &start, &end, &text, &progress, rgb);
  if (r == ZK_ERR_NO_MEMORY) return ZK_ERR_POOL_FAILED;
  if (r != ZK_OK) return ZK_ERR_STEP_FAILED;
  // The style record is obtained before any other field changes. If it can't be created, the
  // freshly copied text is freed here and the output keeps its old values.
  if (!o->style && !(o->style = static_cast<ReqNoteStyle*>(cmd_record_new_by_type(object, REQ_NOTE_STYLE)))) {
    eng_pool_free(pool(object->context), text);
    return ZK_ERR_POOL_FAILED;
  }
  // The output's previous text is replaced by the new one, which is null when no note was hit;
  // entry_index is then 0 and the colour black.
  eng_pool_free(pool(object->context), o->text);
  o->entry_index = flow;
  o->start = start;
  o->end = end;
  o->text = text;
  o->progress = progress;
  uint8_t* colour = cmd_note_style_rgb(o->style);
  for (int i = 0; i < 3; ++i) colour[i] = rgb[i];
  return ZK_OK;
}

int32_t cmd_marker_goto_225(EngObj* object, void* argument) {
  auto* request = static_cast<ReqNoteEntry*>(argument);
  if (!request) return ZK_ERR_NULL_ARGUMENT;
  // The record's entry index counts from 0 and the flow id from 1, so entry 0 is looked up as flow
  // 1.
  return cmd_obj_marker_goto(object, request->entry_index + 1, request->start);
}

int32_t cmd_marker_remove_227(EngObj* object, void* argument) {
  auto* request = static_cast<ReqNoteEntry*>(argument);
  ViewerRecord* v = view_of(object);
  if (!request) return ZK_ERR_NULL_ARGUMENT;
  if (!object || !v) return ZK_ERR_STEP_FAILED;
  return cmd_view_marker_remove_at(object->context, v, request->entry_index + 1, request->start) == ZK_OK
             ? ZK_OK
             : ZK_ERR_STEP_FAILED;
}

int32_t cmd_marker_colour_set_229(EngObj* object, void* argument) {
  auto* colour = static_cast<const ResultRecord12*>(argument);
  if (!colour) return ZK_ERR_NULL_ARGUMENT;
  ZkEngineContext* ctx = object ? object->context : nullptr;
  // A null object gives no context and so no scratch record, and is reported as ZK_ERR_POOL_FAILED
  // just like a failed allocation.
  auto* scratch = ctx ? cmd_result_new_12(ctx) : nullptr;
  if (!scratch) return ZK_ERR_POOL_FAILED;
  scratch->red = colour->red;
  scratch->green = colour->green;
  scratch->blue = colour->blue;
  const uint8_t rgb[3] = {scratch->red, scratch->green, scratch->blue};
  const int32_t r = cmd_obj_marker_colour_set(object, rgb);
  // Released whether or not the colour was accepted; r already holds the answer.
  cmd_result_free_on(object, scratch);
  return r;
}

int32_t cmd_marker_colour_get_4307(EngObj* object, void* argument) {
  auto* colour = static_cast<ResultRecord12*>(argument);
  if (!colour) return ZK_ERR_NULL_ARGUMENT;
  // The channels are written straight into the caller's record, without a scratch record as in the
  // setter.
  return cmd_view_marker_colour_get(view_of(object), &colour->red, &colour->green, &colour->blue) == ZK_OK
             ? ZK_OK
             : ZK_ERR_STEP_FAILED;
}
