// Position marks: the current item's view list read and written for the
// viewer, the content object's forms of it and the commands 162 to 169.
#include "engine/base/zkbase.h"
#include "engine/command/viewcheck.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"

using zkcmd::is_view;

namespace {

// Entries 0 and 1 of a view list belong to the system, so user mark n is list entry n + 2: user
// mark 0 is entry 2, user mark 3 is entry 5.
constexpr uint32_t kSystemMarks = 2;

// Clears the viewer's words on entry; settle() stores a failure in both.
bool enter(ViewerRecord* viewer) {
  // A record that fails is_view() is not written to. Callers then return ZK_ERR_WRONG_TYPE
  // directly, because settle() would store into that same record.
  if (!is_view(viewer)) return false;
  viewer->abort_flag = 0;
  viewer->last_result = 0;
  return true;
}

// An abort flag that turns to 1 after enter() zeroed it replaces the result, even a success or a
// validity of 1. The stored words keep r itself, and a result of 0 or more stores nothing.
int32_t settle(ViewerRecord* viewer, int32_t r) {
  if (r < 0) viewer->last_result = viewer->abort_status = r;
  return viewer->abort_flag == 1 ? ZK_ERR_ABORTED : r;
}

// Null when there is no document, no item table or an index outside 0 to item_count - 1. The slot
// itself may also hold null, so callers test the result.
SectionItem* item_of(ViewerRecord* viewer) {
  DocumentRecord* d = viewer->document;
  if (!d || !d->items || d->current_index < 0 || d->current_index >= d->item_count) return nullptr;
  return d->items[d->current_index];
}

// Points into the item itself, so appends and removals act on its own list. Null means there is no
// current item; an empty list still gives a pointer.
ZkPtrArray* list_of(ViewerRecord* viewer) {
  SectionItem* item = item_of(viewer);
  return item ? &item->udt_views : nullptr;
}

BookmarkEntry* entry_at(const ZkPtrArray* list, uint32_t index) {
  return static_cast<BookmarkEntry*>(eng_ptrarray_get(list, index));
}

bool valid(const ViewerRecord* viewer, const BookmarkEntry* e) {
  return doc_view_is_valid(viewer->document, e) != 0;
}

// The comparison comes first because the count is unsigned: a list of one entry gives 0 instead of
// wrapping, a list of five gives 3.
uint32_t user_count(const ZkPtrArray* list) {
  return list->count < kSystemMarks ? 0 : list->count - kSystemMarks;
}

// The limit is tested before the unit is read, so an unterminated name is not read past its field.
// A result equal to kMarkNameUnits means that no terminator was found.
uint32_t name_units(const uint16_t* name) {
  uint32_t n = 0;
  while (n < kMarkNameUnits && name[n]) ++n;
  return n;
}

// Writes entry index (the list's count appends) from the current place.
int32_t record(ZkEngineContext* ctx, ViewerRecord* viewer, ZkPtrArray* list, uint32_t index,
               const uint16_t* name) {
  // The entry call is given only the context, while the flow id and origin below come from the
  // viewer. Requiring the same document keeps both halves of the mark on one place.
  if (!ctx || viewer->document != eng_current_document(ctx)) return ZK_ERR_GENERAL;
  if (eng_bookmark_entry_set(ctx, list, index, name) != ZK_OK) return ZK_ERR_GENERAL;
  // Fetched only after the set: when appending, index equals the old count and there is no such
  // entry before. Both callers took the list from list_of(), so the viewer has a current item.
  BookmarkEntry* e = entry_at(list, index);
  SectionItem* item = item_of(viewer);
  e->page_id = item->flow_id;
  // The origin is kept as 16 bits and cmd_mark_get() reads it back as signed, so a stored 65531
  // comes out as -5.
  e->values[0] = static_cast<uint16_t>(item->origin[0]);
  e->values[1] = static_cast<uint16_t>(item->origin[1]);
  return ZK_OK;
}

}  // namespace

// Counts valid entries from the front and stops at the first invalid one. If entry 0 is blank and
// entry 1 valid, the count is 0.
int32_t cmd_mark_count_system(ZkEngineContext*, ViewerRecord* viewer, int16_t* out) {
  if (!enter(viewer)) return ZK_ERR_WRONG_TYPE;
  ZkPtrArray* list = list_of(viewer);
  if (!list || !out) return settle(viewer, ZK_ERR_GENERAL);
  int16_t n = 0;
  while (n < static_cast<int16_t>(kSystemMarks) && valid(viewer, entry_at(list, static_cast<uint32_t>(n))))
    ++n;
  *out = n;
  return settle(viewer, ZK_OK);
}

// Counts by position without looking at validity: five entries give 3 even if one of those three
// is invalid.
int32_t cmd_mark_count_user(ZkEngineContext*, ViewerRecord* viewer, int16_t* out) {
  if (!enter(viewer)) return ZK_ERR_WRONG_TYPE;
  ZkPtrArray* list = list_of(viewer);
  if (!list || !out) return settle(viewer, ZK_ERR_GENERAL);
  *out = static_cast<int16_t>(user_count(list));
  return settle(viewer, ZK_OK);
}

// Three outcomes share the return value: 1 for valid, 0 for invalid, negative for failure.
// validity() later separates them into a code and a flag.
int32_t cmd_mark_is_valid(ZkEngineContext*, ViewerRecord* viewer, int32_t index) {
  if (!enter(viewer)) return ZK_ERR_WRONG_TYPE;
  ZkPtrArray* list = list_of(viewer);
  if (!list) return settle(viewer, ZK_ERR_GENERAL);
  return settle(viewer, valid(viewer, entry_at(list, index)) ? 1 : 0);
}

int32_t cmd_mark_user_is_valid(ZkEngineContext* ctx, ViewerRecord* viewer, uint32_t n) {
  if (!enter(viewer)) return ZK_ERR_WRONG_TYPE;
  ZkPtrArray* list = list_of(viewer);
  if (!list) return settle(viewer, ZK_ERR_GENERAL);
  // A number past the end is an answer of 0, not a failure. The test also keeps n + 2 within the
  // list, so the addition below cannot wrap.
  if (n >= user_count(list)) return settle(viewer, 0);
  return cmd_mark_is_valid(ctx, viewer, static_cast<int32_t>(n + kSystemMarks));
}

// Each output may be null. A given name buffer needs room for kMarkNameUnits units.
int32_t cmd_mark_get(ZkEngineContext*, ViewerRecord* viewer, int32_t index, int32_t* offset,
                     int32_t* flow_id, int16_t values[2], uint16_t* name) {
  if (!enter(viewer)) return ZK_ERR_WRONG_TYPE;
  ZkPtrArray* list = list_of(viewer);
  BookmarkEntry* e = list ? entry_at(list, index) : nullptr;
  if (!e) return settle(viewer, ZK_ERR_GENERAL);
  // An invalid mark is a success that writes no output, unlike a missing entry, which fails.
  // Callers must therefore preset what they pass in, as read_into() does.
  if (!valid(viewer, e)) return settle(viewer, ZK_OK);
  if (offset) *offset = static_cast<int32_t>(e->position);
  if (flow_id) *flow_id = static_cast<int32_t>(e->page_id);
  if (values) values[0] = static_cast<int16_t>(e->values[0]), values[1] = static_cast<int16_t>(e->values[1]);
  if (name) {
    uint32_t n = name_units(e->name);
    eng_memcpy(name, e->name, 2 * n);
    // A name that fills its field gives up its last unit to the terminator: with 64 units copied,
    // index 63 becomes 0. A shorter name is ended right after its last unit.
    name[n < kMarkNameUnits ? n : kMarkNameUnits - 1] = 0;
  }
  return settle(viewer, ZK_OK);
}

int32_t cmd_mark_user_get(ZkEngineContext* ctx, ViewerRecord* viewer, uint32_t n, int32_t* offset,
                          int32_t* flow_id, int16_t values[2], uint16_t* name) {
  // Without the clamp n + 2 could wrap: 4294967295 would become entry 1, a system mark. Clamped,
  // it asks for entry 4294967295.
  if (n > UINT32_MAX - kSystemMarks) n = UINT32_MAX - kSystemMarks;
  return cmd_mark_get(ctx, viewer, n + kSystemMarks, offset, flow_id, values, name);
}

int32_t cmd_mark_user_add(ZkEngineContext* ctx, ViewerRecord* viewer, const uint16_t* name) {
  if (!enter(viewer)) return ZK_ERR_WRONG_TYPE;
  ZkPtrArray* list = list_of(viewer);
  // Only user marks count towards the limit; the two system entries come on top of it.
  if (!list || user_count(list) >= kMarkUserMax) return settle(viewer, ZK_ERR_GENERAL);
  if (list->step == 0) list->step = 8;
  // User marks start at entry 2 even before the reading positions exist;
  // blank (invalid) entries stand for them, as the user-data writer reads both.
  uint32_t padded = list->count;
  // An empty list gets two blanks and a list of one gets one. The count taken before the loop is
  // where a failure rolls back to.
  while (list->count < kSystemMarks) {
    BookmarkEntry* blank = eng_bookmark_entry_new(ctx);
    if (!blank) break;
    if (eng_array_append(ctx, list, blank) != ZK_OK) {
      // A blank that was not appended is owned by no list, so it is released here.
      eng_pool_free(&ctx->globals->pool, blank);
      break;
    }
  }
  // If the padding stopped short, nothing is recorded, since the new mark would land in a system
  // position.
  int32_t r = list->count < kSystemMarks ? ZK_ERR_GENERAL : record(ctx, viewer, list, list->count, name);
  if (r != ZK_OK) {
    // Undoes the whole call from the end: a list that began empty and failed in record() loses its
    // blanks again, and also an entry appended before the failure.
    while (list->count > padded) {
      auto* e = static_cast<BookmarkEntry*>(eng_array_remove_at(list, list->count - 1));
      if (!e) break;
      eng_bookmark_comment_free(ctx, e);
      eng_pool_free(&ctx->globals->pool, e);
    }
  }
  return settle(viewer, r);
}

int32_t cmd_mark_user_set(ZkEngineContext* ctx, ViewerRecord* viewer, uint32_t n, const uint16_t* name) {
  if (!enter(viewer)) return ZK_ERR_WRONG_TYPE;
  ZkPtrArray* list = list_of(viewer);
  // The entry must already exist. An index equal to the count would make record() append, turning
  // a replacement into an addition that skips the limit.
  if (!list || n >= user_count(list) || !entry_at(list, n + kSystemMarks))
    return settle(viewer, ZK_ERR_GENERAL);
  return settle(viewer, record(ctx, viewer, list, n + kSystemMarks, name));
}

int32_t cmd_mark_user_remove(ZkEngineContext* ctx, ViewerRecord* viewer, uint32_t n) {
  if (!enter(viewer)) return ZK_ERR_WRONG_TYPE;
  ZkPtrArray* list = list_of(viewer);
  // The pool is checked before the removal because the detached entry is released through it;
  // finding it absent afterwards would leave the entry without an owner.
  if (!ctx || !ctx->globals || !list || n >= user_count(list)) return settle(viewer, ZK_ERR_GENERAL);
  auto* e = static_cast<BookmarkEntry*>(eng_array_remove_at(list, n + kSystemMarks));
  if (!e) return settle(viewer, ZK_ERR_GENERAL);
  // The comment is released first, as the call needs the entry that holds it.
  eng_bookmark_comment_free(ctx, e);
  eng_pool_free(&ctx->globals->pool, e);
  return settle(viewer, ZK_OK);
}

// ------------------------------------------------ content-object operations

namespace {

ViewerRecord* viewer_of(EngObj* object) {
  auto* record = object ? static_cast<ContentObjectRecord*>(object->record) : nullptr;
  return record ? record->viewer : nullptr;
}

// Negative codes merge into one for the object's caller; the original code stays in the viewer's
// words where settle() stored it.
int32_t folded(int32_t r) {
  return r < 0 ? ZK_ERR_STEP_FAILED : ZK_OK;
}

int32_t validity(int32_t r, int32_t* out) {
  if (r < 0) return ZK_ERR_STEP_FAILED;
  *out = r == 1 ? 1 : 0;
  return ZK_OK;
}

}  // namespace

// A null output is refused here with its own code. Passed on, it would come back only as the
// general step failure.
int32_t cmd_obj_mark_count(EngObj* object, bool system_marks, void* out) {
  if (!out) return ZK_ERR_NULL_ARGUMENT;
  auto* count = static_cast<int16_t*>(out);
  ViewerRecord* v = viewer_of(object);
  return folded(system_marks ? cmd_mark_count_system(object->context, v, count)
                             : cmd_mark_count_user(object->context, v, count));
}

// Selector 1 asks for the system marks; other values, 0 and 2 among them, give the user count.
int32_t cmd_mark_count_fw(EngObj* object, uint32_t selector, void* out) {
  return cmd_obj_mark_count(object, selector == 1, out);
}

int32_t cmd_obj_mark_is_valid(EngObj* object, uint32_t index, int32_t* out) {
  if (!out) return ZK_ERR_NULL_ARGUMENT;
  return validity(cmd_mark_is_valid(object->context, viewer_of(object), index), out);
}

int32_t cmd_obj_mark_user_is_valid(EngObj* object, uint32_t n, int32_t* out) {
  if (!out) return ZK_ERR_NULL_ARGUMENT;
  return validity(cmd_mark_user_is_valid(object->context, viewer_of(object), n), out);
}

int32_t cmd_obj_mark_get(EngObj* object, uint32_t index, MarkValues* out) {
  if (!out) return ZK_ERR_NULL_ARGUMENT;
  return folded(cmd_mark_get(object->context, viewer_of(object), index, &out->offset, &out->flow_id,
                             out->values, out->name));
}

int32_t cmd_obj_mark_user_get(EngObj* object, uint32_t n, MarkValues* out) {
  if (!out) return ZK_ERR_NULL_ARGUMENT;
  return folded(cmd_mark_user_get(object->context, viewer_of(object), n, &out->offset, &out->flow_id,
                                  out->values, out->name));
}

int32_t cmd_obj_mark_user_add(EngObj* object, const uint16_t* name) {
  return folded(cmd_mark_user_add(object->context, viewer_of(object), name));
}

int32_t cmd_obj_mark_user_set(EngObj* object, uint32_t n, const uint16_t* name) {
  return folded(cmd_mark_user_set(object->context, viewer_of(object), n, name));
}

int32_t cmd_obj_mark_user_remove(EngObj* object, uint16_t n) {
  return folded(cmd_mark_user_remove(object->context, viewer_of(object), n));
}

int32_t cmd_mark_user_remove_fw(EngObj* object, uint16_t n) {
  return cmd_obj_mark_user_remove(object, n);
}

// ------------------------------------------------ commands 162 to 167
// The caller's name (162, 163) is a 16-bit string; 164 and 165 fill a
// position entry: position the offset, second value the flow id, fourth
// and fifth values the saved origin, title the name.

namespace {

// The name copied into a scratch record: -1 for a null name or one of 64
// characters or more, -15 when the record cannot be made.
int32_t with_name(EngObj* object, const void* argument, int32_t (*run)(EngObj*, uint32_t, const uint16_t*),
                  uint32_t n) {
  auto* name = static_cast<const uint16_t*>(argument);
  // A name of 63 units passes and one of 64 is refused, before there is a scratch record to
  // release.
  if (!name || name_units(name) >= kMarkNameUnits) return ZK_ERR_NULL_ARGUMENT;
  ResultRecord1* scratch = cmd_result_new_1(object->context);
  if (!scratch) return ZK_ERR_POOL_FAILED;
  eng_memcpy(scratch->name, name, 2 * name_units(name));
  int32_t r = run(object, n, scratch->name);
  cmd_result_free_on(object, scratch);
  return r;
}

int32_t read_into(EngObj* object, void* argument, uint32_t index,
                  int32_t (*get)(EngObj*, uint32_t, MarkValues*)) {
  auto* entry = static_cast<ReqPositionEntry*>(argument);
  if (!entry) return ZK_ERR_NULL_ARGUMENT;
  ResultRecord1* scratch = cmd_result_new_1(object->context);
  if (!scratch) return ZK_ERR_POOL_FAILED;
  // An invalid mark leaves the entry as it was, title included.
  if (entry->title) eng_memcpy(scratch->name, entry->title, 2 * name_units(entry->title));
  // Starts from the entry's own values, so an invalid mark, which succeeds without writing, copies
  // the same values back. The name points into the scratch record, which must outlive m.
  MarkValues m{static_cast<int32_t>(entry->position),
               entry->second_value,
               {entry->fourth_value, entry->fifth_value},
               scratch->name};
  int32_t r = get(object, index, &m);
  if (r == ZK_OK) {
    uint32_t n = name_units(scratch->name);
    // The title needs a unit for its terminator. The length is tested before the first field is
    // written, so a name that is too long leaves the entry whole.
    if (entry->title && n >= kReqTitleChars) {
      r = ZK_ERR_NAME_TOO_LONG;
    } else {
      entry->position = m.offset;
      entry->second_value = m.flow_id;
      entry->fourth_value = m.values[0];
      entry->fifth_value = m.values[1];
      if (entry->title) {
        eng_memcpy(entry->title, scratch->name, 2 * n);
        entry->title[n] = 0;
      }
    }
  }
  cmd_result_free_on(object, scratch);
  return r;
}

// The caller's word is written only on success; an invalid mark counts as success with flag 0.
int32_t write_flag(EngObj* object, void* argument, uint32_t index,
                   int32_t (*test)(EngObj*, uint32_t, int32_t*)) {
  if (!argument) return ZK_ERR_NULL_ARGUMENT;
  int32_t flag = 0;
  int32_t r = test(object, index, &flag);
  if (r == ZK_OK) *static_cast<int32_t*>(argument) = flag;
  return r;
}

}  // namespace

// Adding takes no index, so the lambda drops the one that with_name() passes and the 0 is unused.
int32_t cmd_mark_user_add_162(EngObj* object, void* argument) {
  return with_name(
      object, argument,
      [](EngObj* o, uint32_t, const uint16_t* name) { return cmd_obj_mark_user_add(o, name); }, 0);
}

int32_t cmd_mark_user_set_163(EngObj* object, void* argument, uint16_t index) {
  return with_name(object, argument, cmd_obj_mark_user_set, index);
}

int32_t cmd_mark_get_164(EngObj* object, void* argument, uint16_t index) {
  return read_into(object, argument, index, cmd_obj_mark_get);
}

// Numbers user marks from 0, while 164 counts list entries: index 0 here reads the same mark as
// index 2 there.
int32_t cmd_mark_user_get_165(EngObj* object, void* argument, uint16_t index) {
  return read_into(object, argument, index, cmd_obj_mark_user_get);
}

int32_t cmd_mark_is_valid_166(EngObj* object, void* argument, uint16_t index) {
  return write_flag(object, argument, index, cmd_obj_mark_is_valid);
}

int32_t cmd_mark_user_is_valid_167(EngObj* object, void* argument, uint16_t index) {
  return write_flag(object, argument, index, cmd_obj_mark_user_is_valid);
}
