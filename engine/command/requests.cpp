// Request records: made with their defaults and freed with everything they
// own, by type code, on the content object's context pool.
#include <cstring>
#include <initializer_list>

#include "engine/base/zkbase.h"
#include "engine/command/zkcommand.h"

namespace {

// Null unless object, context and globals are all there. The helpers below rely on this and use
// ctx->globals unchecked.
ZkEngineContext* context_of(EngineContentObject* object) {
  if (!object || !object->context || !object->context->globals) return nullptr;
  return object->context;
}

ZkMemPool* pool_of(ZkEngineContext* ctx) { return &ctx->globals->pool; }

// The block is zeroed, so each pointer a record does not fill in stays null. A failed allocation
// is noted in last_error as well as returned as null.
void* zeroed(ZkEngineContext* ctx, uint32_t size) {
  void* block = eng_pool_calloc(pool_of(ctx), 1, size);
  if (!block) ctx->globals->last_error = ZK_ERR_NO_MEMORY;
  return block;
}

// The type code stored here is what free_record later reads from the first four bytes, so type has
// to be the first member of each T.
template <class T>
T* make(ZkEngineContext* ctx, uint32_t type) {
  auto* record = static_cast<T*>(zeroed(ctx, sizeof(T)));
  if (record) record->type = type;
  return record;
}

void release(ZkEngineContext* ctx, void* block) { eng_pool_free(pool_of(ctx), block); }

void* new_record(ZkEngineContext* ctx, uint32_t type);
// Declared ahead because free_array and free_record call each other: a record may own an array of
// records that own arrays in turn.
int32_t free_record(ZkEngineContext* ctx, void* record);

// Frees each of count records of an owned array (null slots skipped) and
// then the array.
template <class T>
void free_array(ZkEngineContext* ctx, T** array, uint64_t count) {
  // A null array is skipped whatever count says.
  if (!array) return;
  for (uint64_t i = 0; i < count; ++i) free_record(ctx, array[i]);
  release(ctx, array);
}

// The caller gets a record with both title and text buffers or nothing at all. The label and note
// pointers stay null until someone fills them in.
ReqPositionEntry* new_position_entry(ZkEngineContext* ctx) {
  auto* r = make<ReqPositionEntry>(ctx, REQ_POSITION_ENTRY);
  if (!r) return nullptr;
  r->first_short = -1;
  r->extra_value = -1;
  r->third_value = -1;
  r->fifth_value = -1;
  r->entry_index = -1;
  r->title = static_cast<uint16_t*>(zeroed(ctx, kReqTitleChars * sizeof(uint16_t)));
  if (r->title) r->text = static_cast<uint16_t*>(zeroed(ctx, kReqTextChars * sizeof(uint16_t)));
  // One test covers both failures. If the title could not be allocated, the text was never tried
  // and is still null from the zeroed record; if only the text failed, it is null as well.
  if (!r->text) {
    release(ctx, r->title);
    release(ctx, r);
    return nullptr;
  }
  return r;
}

// The four table pointers stay null; no table is allocated with the defaults.
ReqViewSettings* new_view_settings(ZkEngineContext* ctx) {
  auto* r = make<ReqViewSettings>(ctx, REQ_VIEW_SETTINGS);
  if (!r) return nullptr;
  r->first_size = 10;
  r->second_size = 10;
  r->switch_40 = 1;
  r->switch_400 = 1;
  r->second_colour = {255, 255, 255};
  r->third_colour = {0, 0, 255};
  r->percentage = -1;
  r->switch_4000 = 1;
  r->switch_40000 = 1;
  r->value_100 = 100;
  return r;
}

ReqBookProperties* new_book_properties(ZkEngineContext* ctx) {
  auto* r = make<ReqBookProperties>(ctx, REQ_BOOK_PROPERTIES);
  if (!r) return nullptr;
  // The stamp is a full record with its own type code, so free_record can later free it by the
  // same rules as any other. If it cannot be made, the outer record is given back too, and a
  // finished one has a stamp from the start.
  r->stamp = make<ReqStamp>(ctx, REQ_STAMP);
  if (!r->stamp) {
    release(ctx, r);
    return nullptr;
  }
  return r;
}

// Null means either an unknown type or no memory. Only the second sets last_error, so an unknown
// type leaves an earlier error code standing there. Fields not named in a case keep the zero from
// the pool.
void* new_record(ZkEngineContext* ctx, uint32_t type) {
  switch (type) {
    case REQ_OPEN_PARAMS: {
      auto* r = make<EngineOpenParams>(ctx, type);
      if (r) r->name_a_value = r->name_b_value = 1;
      return r;
    }
    case REQ_POSITION_ENTRY:
      return new_position_entry(ctx);
    case REQ_PAIR: {
      auto* r = make<ReqPair>(ctx, type);
      if (r) r->first_value = 1;
      return r;
    }
    case REQ_STEP: {
      auto* r = make<ReqStep>(ctx, type);
      if (r) {
        r->step = 16;
        r->request_switch = 1;
      }
      return r;
    }
    case REQ_POSITION_PAIR: {
      auto* r = make<ReqPositionPair>(ctx, type);
      // Only the fourth value starts at -1; the others stay 0.
      if (r) r->values[3] = -1;
      return r;
    }
    case REQ_BOOK_INFO:
      return make<ReqBookInfo>(ctx, type);
    case REQ_SHORT_VALUE:
      return make<ReqShortValue>(ctx, type);
    case REQ_FLAG_LIST:
      return make<ReqFlagList>(ctx, type);
    case REQ_FLAG_ENTRY:
      return make<ReqFlagEntry>(ctx, type);
    case REQ_RECT:
      return make<ReqRect>(ctx, type);
    case REQ_VIEW_SETTINGS:
      return new_view_settings(ctx);
    case REQ_HOST_CALLBACKS:
      return make<ReqHostCallbacks>(ctx, type);
    case REQ_FILE_READ:
      return make<ReqFileRead>(ctx, type);
    case REQ_LINK_BLOCK:
      return make<ReqLinkBlock>(ctx, type);
    case REQ_ACTION_RESULT:
      return make<ReqActionResult>(ctx, type);
    case REQ_LAYOUT_PROPS: {
      auto* r = make<ReqLayoutProps>(ctx, type);
      if (r) r->at_end = 1;
      return r;
    }
    case REQ_VALUE_POINTERS:
      return make<ReqValuePointers>(ctx, type);
    case REQ_POINTER:
      return make<ReqPointer>(ctx, type);
    case REQ_POINT:
      return make<ReqPoint>(ctx, type);
    case REQ_POINTER_PAIR:
      return make<ReqPointerPair>(ctx, type);
    case REQ_BUFFER: {
      auto* r = make<ReqBuffer>(ctx, type);
      // Only the capacity is set; no separate block of that size is allocated here.
      if (r) r->capacity = 4096;
      return r;
    }
    case REQ_BOOK_PROPERTIES:
      return new_book_properties(ctx);
    case REQ_POINTER_VALUES:
      return make<ReqPointerValues>(ctx, type);
    case REQ_SEARCH:
      return make<ReqSearch>(ctx, type);
    case REQ_NOTE_ENTRY:
      return make<ReqNoteEntry>(ctx, type);
    case REQ_NOTE_STYLE:
      return make<ReqNoteStyle>(ctx, type);
    case REQ_OBJECT_GEOMETRY:
      return make<ReqObjectGeometry>(ctx, type);
    case REQ_STAMP:
      return make<ReqStamp>(ctx, type);
    case REQ_OBJECT_DESCRIPTION: {
      auto* r = make<ReqObjectDescription>(ctx, type);
      if (r) r->value = 1;
      return r;
    }
    case REQ_OBJECT_LIST:
      return make<ReqObjectList>(ctx, type);
    case REQ_VALUE_SHORT:
      return make<ReqValueShort>(ctx, type);
    case REQ_SEARCH_RESULT:
      return make<ReqSearchResult>(ctx, type);
    case REQ_ITEM_STYLE: {
      auto* r = make<ReqItemStyle>(ctx, type);
      if (r) {
        // -1 tells a switch that was never set from one set to 0.
        r->switch_code = -1;
        r->first_colour = r->second_colour = {255, 255, 255};
      }
      return r;
    }
    case REQ_FRAME_RANGE:
      return make<ReqFrameRange>(ctx, type);
    case REQ_FLOW_STYLE: {
      auto* r = make<ReqFlowStyle>(ctx, type);
      if (r) r->first_colour = r->second_colour = {255, 255, 255};
      return r;
    }
    case REQ_PAGE_PROPERTIES: {
      auto* r = make<ReqPageProperties>(ctx, type);
      if (r) r->page_class = 1;
      return r;
    }
    case REQ_RANGE_END_POINTS:
      return make<ReqRangeEndPoints>(ctx, type);
    case REQ_USER_DATA:
      return make<ReqUserData>(ctx, type);
    case REQ_USER_DATA_LISTS:
      return make<ReqUserDataLists>(ctx, type);
    case REQ_TWO_VALUES:
      return make<ReqTwoValues>(ctx, type);
    case REQ_RANGE_RECTS: {
      auto* r = make<ReqRangeRects>(ctx, type);
      // All three start at -1, so a range that was never filled in differs from one that starts at
      // entry 0, position 0.
      if (r) r->entry_index = r->start = r->end = -1;
      return r;
    }
    default:
      return nullptr;
  }
}

// Frees what a record owns, then the record; a type code it does not know
// leaves the record alone.
int32_t free_record(ZkEngineContext* ctx, void* record) {
  // Null counts as success, so the cases below can pass optional nested records without testing
  // them first.
  if (!record) return ZK_OK;
  // The code must be read while the record is still intact, and the pointer must be to a record
  // that begins with its type; nothing else tells the kinds apart.
  uint32_t type = *static_cast<const uint32_t*>(record);
  switch (type) {
    case REQ_OPEN_PARAMS:
    case REQ_PAIR:
    case REQ_STEP:
    case REQ_POSITION_PAIR:
    case REQ_SHORT_VALUE:
    case REQ_RECT:
    // The tables of view settings are not released on this path. A deep copy with tables of its
    // own goes to cmd_view_settings_free_copy instead.
    case REQ_VIEW_SETTINGS:
    case REQ_HOST_CALLBACKS:
    case REQ_FILE_READ:
    case REQ_VALUE_POINTERS:
    case REQ_POINTER:
    case REQ_POINTER_PAIR:
    case REQ_BUFFER:
    case REQ_POINTER_VALUES:
    case REQ_SEARCH:
    case REQ_NOTE_STYLE:
    case REQ_VALUE_SHORT:
    case REQ_FRAME_RANGE:
    case REQ_USER_DATA:
    case REQ_TWO_VALUES:
      // Nothing further is released for these types; the record itself goes at the end of the
      // function.
      break;
    case REQ_POSITION_ENTRY: {
      auto* r = static_cast<ReqPositionEntry*>(record);
      release(ctx, r->title);
      release(ctx, r->text);
      release(ctx, r->label);
      release(ctx, r->note);
      break;
    }
    case REQ_BOOK_INFO: {
      auto* r = static_cast<ReqBookInfo*>(record);
      for (uint16_t* text : r->texts) release(ctx, text);
      for (uint16_t* text : r->further) release(ctx, text);
      release(ctx, r->data);
      // The flags are a nested record, not a plain block. Going through free_record also frees the
      // entries of that list and their strings, which a bare release would leave behind.
      free_record(ctx, r->flags);
      break;
    }
    case REQ_FLAG_LIST: {
      auto* r = static_cast<ReqFlagList*>(record);
      // Each entry is freed by its own type code, so its strings go with it.
      free_array(ctx, r->entries, r->count);
      break;
    }
    case REQ_FLAG_ENTRY: {
      auto* r = static_cast<ReqFlagEntry*>(record);
      release(ctx, r->name);
      release(ctx, r->second_string);
      break;
    }
    case REQ_LINK_BLOCK:
      release(ctx, static_cast<ReqLinkBlock*>(record)->name);
      break;
    // new_record has no case for this type, but a record carrying the code is still freed here
    // together with its buffer.
    case REQ_BUFFER_HOLDER:
      release(ctx, static_cast<ReqBufferHolder*>(record)->buffer);
      break;
    case REQ_ACTION_RESULT: {
      auto* r = static_cast<ReqActionResult*>(record);
      release(ctx, r->text);
      release(ctx, r->second_text);
      // The two texts above are plain blocks; geometry, objects and rect carry type codes and may
      // own more, so they are freed as records.
      free_record(ctx, r->geometry);
      free_record(ctx, r->objects);
      free_record(ctx, r->rect);
      break;
    }
    case REQ_LAYOUT_PROPS: {
      auto* r = static_cast<ReqLayoutProps*>(record);
      release(ctx, r->name);
      release(ctx, r->classes);
      if (r->pointers) {
        // These slots hold plain blocks without a type code. free_array would read their first
        // bytes as a type, so the loop releases them directly and the array last.
        for (uint32_t i = 0; i < r->count; ++i) release(ctx, r->pointers[i]);
        release(ctx, r->pointers);
      }
      for (uint16_t* values : r->values) release(ctx, values);
      break;
    }
    case REQ_POINT:
      release(ctx, static_cast<ReqPoint*>(record)->member);
      // The member is released as a plain block, while the geometry is a record that takes its two
      // rectangles with it.
      free_record(ctx, static_cast<ReqPoint*>(record)->geometry);
      break;
    case REQ_BOOK_PROPERTIES: {
      auto* r = static_cast<ReqBookProperties*>(record);
      release(ctx, r->page_list);
      // This is the stamp made in new_book_properties, along with the two strings it may have been
      // given since.
      free_record(ctx, r->stamp);
      release(ctx, r->opf);
      break;
    }
    case REQ_NOTE_ENTRY: {
      auto* r = static_cast<ReqNoteEntry*>(record);
      release(ctx, r->text);
      free_record(ctx, r->style);
      break;
    }
    case REQ_OBJECT_GEOMETRY: {
      auto* r = static_cast<ReqObjectGeometry*>(record);
      free_record(ctx, r->first_rect);
      free_record(ctx, r->second_rect);
      break;
    }
    case REQ_STAMP: {
      auto* r = static_cast<ReqStamp*>(record);
      release(ctx, r->first);
      release(ctx, r->second);
      break;
    }
    case REQ_OBJECT_DESCRIPTION: {
      auto* r = static_cast<ReqObjectDescription*>(record);
      for (uint16_t* text : {r->first, r->second, r->third, r->fourth, r->fifth}) release(ctx, text);
      break;
    }
    case REQ_OBJECT_LIST: {
      auto* r = static_cast<ReqObjectList*>(record);
      release(ctx, r->text);
      free_array(ctx, r->entries, r->count);
      break;
    }
    case REQ_SEARCH_RESULT: {
      auto* r = static_cast<ReqSearchResult*>(record);
      // Both ends of the hit are records of their own; the three texts after them are plain
      // strings.
      free_record(ctx, r->start);
      free_record(ctx, r->end);
      release(ctx, r->before);
      release(ctx, r->hit);
      release(ctx, r->after);
      break;
    }
    case REQ_ITEM_STYLE:
      release(ctx, static_cast<ReqItemStyle*>(record)->face_name);
      break;
    case REQ_FLOW_STYLE:
      release(ctx, static_cast<ReqFlowStyle*>(record)->face_name);
      break;
    case REQ_PAGE_PROPERTIES: {
      auto* r = static_cast<ReqPageProperties*>(record);
      free_record(ctx, r->link);
      // The nested flow style releases its face name on the way.
      free_record(ctx, r->flow_style);
      free_record(ctx, r->frame_range);
      break;
    }
    case REQ_RANGE_END_POINTS: {
      auto* r = static_cast<ReqRangeEndPoints*>(record);
      free_record(ctx, r->first);
      free_record(ctx, r->second);
      break;
    }
    case REQ_USER_DATA_LISTS: {
      auto* r = static_cast<ReqUserDataLists*>(record);
      // Each of the three lists has its own count, which must match the length of its array, since
      // that count alone bounds the loop in free_array.
      free_array(ctx, r->first, r->first_count);
      free_array(ctx, r->second, r->second_count);
      free_array(ctx, r->notes, r->note_count);
      break;
    }
    case REQ_RANGE_RECTS: {
      auto* r = static_cast<ReqRangeRects*>(record);
      free_array(ctx, r->rects, r->count);
      break;
    }
    default:
      // Returning here skips the release below, so a record with an unknown code stays allocated
      // and remains the caller's.
      return ZK_ERR_ARGUMENT;
  }
  release(ctx, record);
  return ZK_OK;
}

// A null source gives a null copy and is not a failure. The failed flag is shared by a run of
// calls: once it is set, the later ones allocate nothing and return null.
uint8_t* copy_block(ZkEngineContext* ctx, const uint8_t* block, uint32_t size, bool* failed) {
  if (!block || *failed) return nullptr;
  auto* copy = static_cast<uint8_t*>(zeroed(ctx, size));
  if (!copy) {
    *failed = true;
    return nullptr;
  }
  std::memcpy(copy, block, size);
  return copy;
}

// Releases the four tables but not the settings record, which the callers release afterwards
// because the table pointers are read from it.
void free_blocks(ZkEngineContext* ctx, ReqViewSettings* settings) {
  release(ctx, settings->table10);
  release(ctx, settings->table6);
  release(ctx, settings->table4);
  release(ctx, settings->table42);
}

}  // namespace

// Without a usable context the result is null, just as for an unknown type, and last_error is not
// touched.
void* cmd_record_new_by_type(EngineContentObject* object, uint32_t type) {
  ZkEngineContext* ctx = context_of(object);
  return ctx ? new_record(ctx, type) : nullptr;
}

int32_t cmd_record_free_by_type(EngineContentObject* object, void* record) {
  ZkEngineContext* ctx = context_of(object);
  // The context is tested first, so even a null record gives an error when the object has no
  // usable context.
  if (!ctx) return ZK_ERR_NULL_ARGUMENT;
  return free_record(ctx, record);
}

// A deep copy: the new record has tables of its own, and the source may change or go away without
// affecting it.
ReqViewSettings* cmd_view_settings_copy(ZkEngineContext* ctx, const ReqViewSettings* settings) {
  if (!ctx || !ctx->globals || !settings) return nullptr;
  auto* copy = static_cast<ReqViewSettings*>(zeroed(ctx, sizeof(ReqViewSettings)));
  if (!copy) return nullptr;
  // This also copies the source's table pointers. The four assignments below must replace every
  // one of them before anything can be freed, or the copy would release tables that belong to the
  // source.
  std::memcpy(copy, settings, sizeof(ReqViewSettings));
  bool failed = false;
  copy->table10 = copy_block(ctx, settings->table10, kReqTable10Size, &failed);
  copy->table6 = copy_block(ctx, settings->table6, kReqTable6Size, &failed);
  copy->table4 = copy_block(ctx, settings->table4, kReqTable4Size, &failed);
  copy->table42 = copy_block(ctx, settings->table42, kReqTable42Size, &failed);
  // One test is enough after all four calls. If table6 fails, for example, table10 is a real copy
  // and table6, table4 and table42 are null, so only memory of the copy is given back.
  if (failed) {
    free_blocks(ctx, copy);
    release(ctx, copy);
    return nullptr;
  }
  return copy;
}

// Meant for results of cmd_view_settings_copy: it releases the four tables, so settings that
// merely point at someone else's tables must not come here. Use the context the copy was made on.
void cmd_view_settings_free_copy(ZkEngineContext* ctx, ReqViewSettings* copy) {
  if (!ctx || !ctx->globals || !copy) return;
  free_blocks(ctx, copy);
  release(ctx, copy);
}
