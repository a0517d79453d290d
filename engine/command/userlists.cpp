// The saved positions, bookmarks and notes of a book that is not open, read
// from its user-data file into request records for the binding.
#include <cstdint>
#include <initializer_list>

#include "engine/base/zkbase.h"
#include "engine/command/zkcommand.h"
#include "engine/markup/zkmarkup.h"
#include "engine/zkengine.h"

namespace {

ZkMemPool* pool(ZkEngineContext* ctx) { return &ctx->globals->pool; }

// A fresh 16-bit copy of UTF-8 text (2 x length + 2 bytes); null for none.
bool utf16_copy(ZkEngineContext* ctx, const char* text, uint16_t** out) {
  *out = nullptr;
  if (!text) return true;
  uint32_t n = 0;
  while (text[n]) ++n;
  // UTF-8 text never needs more UTF-16 units than it has bytes (a four-byte character gives two
  // units), so n + 1 units hold any text, and the zeroed extra unit ends it.
  auto* copy = static_cast<uint16_t*>(eng_pool_calloc(pool(ctx), n + 1, sizeof(uint16_t)));
  // False means only that memory ran out; a null text has already returned true.
  if (!copy) return false;
  eng_utf8_to_utf16(reinterpret_cast<const uint8_t*>(text), n, copy, n + 1);
  *out = copy;
  return true;
}

// The read lists, each freed with what it still holds.
struct SourceLists {
  ZkEngineContext* ctx;
  ZkPtrArray positions{}, bookmarks{}, note_pages{}, notes{};
  // Runs on each return of cmd_userdata_lists_get once the lists exist, so a failed read or build
  // needs no clean-up of its own for them. note_pages keeps plain numbers in its pointer slots, so
  // only its array is freed, not its items.
  ~SourceLists() {
    for (ZkPtrArray* list : {&positions, &bookmarks})
      for (uint32_t i = 0; i < list->count; ++i)
        eng_userdata_entry_free(ctx, static_cast<BookmarkEntry*>(list->items[i]));
    for (uint32_t i = 0; i < notes.count; ++i) cmd_range_entry_free(ctx, static_cast<EngineRangeEntry*>(notes.items[i]));
    for (ZkPtrArray* list : {&positions, &bookmarks, &note_pages, &notes}) eng_ptrarray_free(ctx, list);
  }
};

// The record is put in out before its fields are filled, so when a later copy fails, build still
// finds it in its slot and frees it. The entry stays owned by the source list; the record gets
// copies.
int32_t position_record(EngObj* object, BookmarkEntry* e, ReqPositionEntry** out) {
  ZkEngineContext* ctx = object->context;
  auto* r = static_cast<ReqPositionEntry*>(cmd_record_new_by_type(object, REQ_POSITION_ENTRY));
  if (!r) return ZK_ERR_NO_MEMORY;
  *out = r;
  r->position = int32_t(e->position);
  r->third_value = int32_t(e->page_id);
  const uint32_t title = eng_wcslen(e->name);
  // A title that leaves no room for a terminator is left out whole, not cut short.
  if (title <= kReqTitleChars - 1 && r->title)
    for (uint32_t i = 0; i < title; ++i) r->title[i] = e->name[i];
  r->number = e->line_attribute;
  r->fourth_value = int16_t(e->values[0]);
  r->fifth_value = int16_t(e->values[1]);
  // The stamp is a fixed-width field that need not end in zero; one extra zero byte makes it a
  // string. An empty stamp gives a null note.
  char stamp[sizeof e->time_stamp + 1] = {};
  for (uint32_t i = 0; i < sizeof e->time_stamp; ++i) stamp[i] = e->time_stamp[i];
  if (!utf16_copy(ctx, e->comment, &r->label) || !utf16_copy(ctx, stamp[0] ? stamp : nullptr, &r->note))
    return ZK_ERR_NO_MEMORY;
  return ZK_OK;
}

int32_t note_record(EngObj* object, const EngineRangeEntry* e, uint32_t page, ReqNoteEntry** out) {
  auto* r = static_cast<ReqNoteEntry*>(cmd_record_new_by_type(object, REQ_NOTE_ENTRY));
  if (!r) return ZK_ERR_NO_MEMORY;
  *out = r;
  r->entry_index = int32_t(page);
  r->start = int32_t(e->start);
  r->end = int32_t(e->end);
  // The style hangs on the record at once, so it can be reached from the slot if the text copy
  // then fails.
  if (!(r->style = static_cast<ReqNoteStyle*>(cmd_record_new_by_type(object, REQ_NOTE_STYLE))))
    return ZK_ERR_NO_MEMORY;
  uint8_t* rgb = cmd_note_style_rgb(r->style);
  rgb[0] = e->red;
  rgb[1] = e->green;
  rgb[2] = e->blue;
  // A note without text is no error.
  if (e->text && !(r->text = cmd_note_text_copy(object->context, e->text))) return ZK_ERR_NO_MEMORY;
  return ZK_OK;
}

// An array of count records made one by one from the source list; every
// slot is freed again when one fails.
template <class Record, class Make>
int32_t build(EngObj* object, ZkPtrArray& source, Record*** out, Make make) {
  *out = nullptr;
  // An empty list is a success with a null array.
  if (!source.count) return ZK_OK;
  // Zeroed slots matter: if a record cannot be made, its slot is still null when the clean-up
  // below reads it.
  auto* array = static_cast<Record**>(eng_pool_calloc(pool(object->context), source.count, sizeof(Record*)));
  if (!array) return ZK_ERR_NO_MEMORY;
  for (uint32_t i = 0; i < source.count; ++i) {
    if (int32_t r = make(i, &array[i]); r != ZK_OK) {
      // The loop includes slot i, since the failing maker may have left a half-filled record
      // there.
      for (uint32_t k = 0; k <= i; ++k) cmd_record_free_by_type(object, array[k]);
      eng_pool_free(pool(object->context), array);
      return r;
    }
  }
  *out = array;
  return ZK_OK;
}

}  // namespace

// Reads the file into lists of engine entries, then copies each wanted list into request records
// the caller can keep after the lists are freed. The result is written only when everything has
// succeeded.
int32_t cmd_userdata_lists_get(EngObj* object, void* argument, void* out) {
  auto* request = static_cast<const ReqUserData*>(argument);
  auto* result = static_cast<ReqUserDataLists*>(out);
  if (!request || !result || !request->path) return ZK_ERR_NULL_ARGUMENT;
  ZkEngineContext* ctx = object ? object->context : nullptr;
  if (!ctx || !ctx->globals) return ZK_ERR_STEP_FAILED;
  // The low three bits choose the lists: 1 positions, 2 bookmarks, 4 notes. Options of 5 builds
  // positions and notes and leaves the bookmark array null.
  const uint32_t mode = request->options & 7;
  SourceLists lists{ctx};
  const int r = doc_udt_read_file(ctx, request->path, mode, uint32_t(request->values[0]), uint32_t(request->values[1]),
                                  uint32_t(request->values[2]), uint32_t(request->values[3]), &lists.positions,
                                  &lists.bookmarks, &lists.note_pages, &lists.notes);
  if (r != ZK_OK) return ZK_ERR_STEP_FAILED;
  ReqPositionEntry** first = nullptr;
  ReqPositionEntry** second = nullptr;
  ReqNoteEntry** notes = nullptr;
  auto positions_of = [&](ZkPtrArray& list) {
    return [&](uint32_t i, ReqPositionEntry** slot) {
      return position_record(object, static_cast<BookmarkEntry*>(list.items[i]), slot);
    };
  };
  int32_t built = ZK_OK;
  if (mode & 1) built = build(object, lists.positions, &first, positions_of(lists.positions));
  if (built == ZK_OK && (mode & 2)) built = build(object, lists.bookmarks, &second, positions_of(lists.bookmarks));
  if (built == ZK_OK && (mode & 4))
    built = build(object, lists.notes, &notes, [&](uint32_t i, ReqNoteEntry** slot) {
      // Note i belongs to page number i of the parallel list; a note beyond the end of that list
      // gets page 0.
      const auto page = i < lists.note_pages.count ? uint32_t(uintptr_t(lists.note_pages.items[i])) : 0;
      return note_record(object, static_cast<EngineRangeEntry*>(lists.notes.items[i]), page, slot);
    });
  // The notes array needs no freeing here: it is built last, and build leaves its output null on
  // failure. An earlier array that was built is complete, so its source count is its length.
  if (built != ZK_OK) {
    for (auto* array : {first, second}) {
      const uint32_t n = array == first ? lists.positions.count : lists.bookmarks.count;
      for (uint32_t i = 0; array && i < n; ++i) cmd_record_free_by_type(object, array[i]);
      eng_pool_free(pool(ctx), array);
    }
    // Only running out of memory is also recorded in the globals, and the caller sees it under
    // another code.
    if (built == ZK_ERR_NO_MEMORY) ctx->globals->last_error = ZK_ERR_NO_MEMORY;
    return built == ZK_ERR_NO_MEMORY ? ZK_ERR_POOL_FAILED : ZK_ERR_STEP_FAILED;
  }
  result->first_count = lists.positions.count;
  result->first = first;
  result->second_count = lists.bookmarks.count;
  result->second = second;
  result->note_count = lists.notes.count;
  result->notes = notes;
  return ZK_OK;
}
