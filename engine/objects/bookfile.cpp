// Files of a binary book read through a small window, and the cursor
// readers every record parser stands on. Everything here reads hostile
// bytes: sums of offsets and lengths are taken in 64 bits.
#include <cstdint>

#include "engine/base/zkbase.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/objects/zkobjects.h"

namespace {

// Files smaller than this are loaded whole; larger ones are read through a window of this size.
constexpr uint32_t kWindow = 4096;
// Window starts are rounded down to a multiple of this, so a little of what lies before the
// requested offset is kept too. kWindow must stay a multiple of it for the fit test in
// obj_file_read to hold.
constexpr uint32_t kAlign = 1024;

ViewerRecord* viewer_of(ZkEngineContext* ctx) {
  return ctx && ctx->globals ? ctx->globals->viewer : nullptr;
}
DocumentRecord* document_of(ZkEngineContext* ctx) {
  ViewerRecord* v = viewer_of(ctx);
  return v ? v->document : nullptr;
}
// Records a result as the viewer's last one and passes it on, so it can wrap a return value.
// Without a viewer it only passes it on.
int note(ZkEngineContext* ctx, int result) {
  if (ViewerRecord* v = viewer_of(ctx)) v->last_result = result;
  return result;
}
// Sets the engine-wide last_error, which is separate from the viewer's last_result written by
// note.
int no_memory(ZkEngineContext* ctx) {
  if (ctx && ctx->globals) ctx->globals->last_error = ZK_ERR_NO_MEMORY;
  return ZK_ERR_NO_MEMORY;
}
// The copy is zero-terminated and belongs to the caller, who frees it to the same pool. ctx must
// already be checked.
char* copy_name(ZkEngineContext* ctx, const char* name, uint32_t length) {
  auto* copy = static_cast<char*>(eng_pool_alloc(&ctx->globals->pool, length + 1));
  if (!copy) return nullptr;
  eng_memcpy(copy, name, length);
  copy[length] = 0;
  return copy;
}

// Reads up to count bytes at offset into buffer; bytes read or a negative code.
int32_t read_at(ZkEngineContext* ctx, ObjFileRecord* r, uint32_t offset, uint32_t count, uint8_t* buffer) {
  uint32_t done = 0;
  // One read may deliver less than asked, so it repeats until count is reached or a read gives 0.
  // A short total is no error here; callers compare it with what they wanted.
  while (done < count) {
    int32_t n = eng_resource_read(ctx, static_cast<uint32_t>(r->kind), r->name, offset + done, buffer + done,
                                  count - done);
    if (n < 0) return n;
    if (n == 0) break;
    done += static_cast<uint32_t>(n);
  }
  return static_cast<int32_t>(done);
}

// Fills the window from start (capacity bytes, or up to the file's end).
// A failed read empties the window rather than leave half-written bytes
// labelled as valid.
int reload(ZkEngineContext* ctx, ObjFileRecord* r, uint32_t start) {
  // The window is cut at the file's end: with size 5000, start 4096 and capacity 4096, want is
  // 904. A start at or past the end gives 0.
  uint64_t room = r->size > start ? uint64_t(r->size) - start : 0;
  uint32_t want = room < r->window_capacity ? static_cast<uint32_t>(room) : r->window_capacity;
  int32_t n = read_at(ctx, r, start, want, r->buffer);
  if (n < 0) {
    r->window_length = 0;
    return n;
  }
  r->window_start = start;
  r->window_length = static_cast<uint32_t>(n);
  return ZK_OK;
}

bool window_holds(const ObjFileRecord* r, uint32_t offset, uint32_t length) {
  return offset >= r->window_start &&
         uint64_t(offset) + length <= uint64_t(r->window_start) + r->window_length;
}

// Every reader that delivers bytes goes through here. The cursor moves only if all n bytes
// arrived, so a failed read leaves it where it was.
int read_into(ZkEngineContext* ctx, ObjCursor* c, uint32_t n, uint8_t* out) {
  if (!c || !out) return ZK_ERR_GENERAL;
  int r = obj_file_read(ctx, c->file, c->offset, n, out);
  if (r == ZK_OK) c->offset += n;
  return r;
}

}  // namespace

// ------------------------------------------------------------ file records

ObjFileRecord* obj_file_alloc(ZkEngineContext* ctx) {
  if (!ctx || !ctx->globals) return nullptr;
  auto* r = static_cast<ObjFileRecord*>(eng_pool_calloc(&ctx->globals->pool, 1, sizeof(ObjFileRecord)));
  if (!r) no_memory(ctx);
  return r;
}

// Overwrites the record without freeing anything, so it is meant for a fresh one; on an open
// record the name and buffer would be lost.
int obj_file_init(ZkEngineContext*, ObjFileRecord* record) {
  if (!record) return ZK_ERR_ARGUMENT;
  *record = ObjFileRecord{};
  return ZK_OK;
}

// Finds the file's size and ties the record to it; no content is read yet. The record's fields are
// set last, so a failed open leaves it as it was.
int obj_file_open(ZkEngineContext* ctx, ObjFileRecord* record, int32_t kind, const char* name) {
  if (!ctx || !ctx->globals || !record) return note(ctx, ZK_ERR_GENERAL);
  if (!name) return note(ctx, ZK_ERR_NO_MEMORY);
  char* copy = copy_name(ctx, name, eng_strlen(name));
  if (!copy) return note(ctx, no_memory(ctx));
  // An open record keeps its file; only the new copy goes.
  if (record->name) {
    eng_pool_free(&ctx->globals->pool, copy);
    return note(ctx, ZK_ERR_GENERAL);
  }
  int32_t size = eng_resource_size(ctx, static_cast<uint32_t>(kind), copy);
  if (size < 0) {
    eng_pool_free(&ctx->globals->pool, copy);
    return note(ctx, size);
  }
  record->name = copy;
  record->kind = kind;
  record->size = static_cast<uint32_t>(size);
  return note(ctx, ZK_OK);
}

// Gives the caller a record of its own, to be freed with obj_file_release. On failure after the
// argument check *out is null.
int obj_file_new(ZkEngineContext* ctx, ObjFileRecord** out, int32_t kind, const char* name) {
  if (!out || kind < 0) return ZK_ERR_GENERAL;
  *out = nullptr;
  ObjFileRecord* r = obj_file_alloc(ctx);
  if (!r) return ZK_ERR_NO_MEMORY;
  obj_file_init(ctx, r);
  int result = obj_file_open(ctx, r, kind, name);
  if (result != ZK_OK) {
    obj_file_release(ctx, r);
    return result;
  }
  *out = r;
  return ZK_OK;
}

int obj_file_load_whole(ZkEngineContext* ctx, ObjFileRecord* record) {
  if (!ctx || !ctx->globals || !record) return ZK_ERR_GENERAL;
  if (!record->buffer) {
    // An empty file still gets one byte, so that a non-null buffer keeps meaning that the window
    // has been set up.
    record->buffer = static_cast<uint8_t*>(eng_pool_alloc(&ctx->globals->pool, record->size ? record->size : 1));
    if (!record->buffer) return no_memory(ctx);
  }
  record->window_capacity = record->size;
  // Emptied before the read, so a failure leaves no bytes marked as valid.
  record->window_length = 0;
  record->window_start = 0;
  int32_t n = read_at(ctx, record, 0, record->size, record->buffer);
  if (n < 0) return n;
  // A short delivery is accepted here; obj_file_read notices it when a request reaches past the
  // window.
  record->window_length = static_cast<uint32_t>(n);
  return ZK_OK;
}

// Reads exactly length bytes or fails. It takes what the window already holds, then either moves
// the window over the rest or, for a long request, reads straight into the destination. On failure
// the destination may be partly written.
int obj_file_read(ZkEngineContext* ctx, ObjFileRecord* record, uint32_t offset, uint32_t length,
                  uint8_t* destination) {
  if (!ctx || !ctx->globals || !record || !destination) return ZK_ERR_GENERAL;
  uint64_t end = uint64_t(offset) + length;
  // A range may end exactly at the file's end. The 64-bit sum matters: offset 0xFFFFFFFF with
  // length 2 would wrap to 1 and pass.
  if (end > record->size) return ZK_ERR_GENERAL;
  if (length == 0) return ZK_OK;
  if (!record->buffer) {
    if (record->size < kWindow) {
      int r = obj_file_load_whole(ctx, record);
      if (r != ZK_OK) return r;
    } else {
      record->buffer = static_cast<uint8_t*>(eng_pool_alloc(&ctx->globals->pool, kWindow));
      if (!record->buffer) return no_memory(ctx);
      record->window_capacity = kWindow;
      record->window_length = 0;
      record->window_start = 0;
    }
  }
  uint32_t rest = offset;
  // For offset 1500 this is 1024, so a small step back later still hits the window.
  uint32_t aligned_start = offset - offset % kAlign;
  uint64_t window_end = uint64_t(record->window_start) + record->window_length;
  if (record->window_length && offset >= record->window_start && offset < window_end) {
    uint32_t inside = static_cast<uint32_t>(window_end - offset);
    if (inside >= length) {
      eng_memcpy(destination, record->buffer + (offset - record->window_start), length);
      return ZK_OK;
    }
    // The part at the end of the window must be copied out now, since the reload below overwrites
    // the buffer. With a window of 0 to 4096, a read of 200 bytes at 4000 takes 96 here and leaves
    // 104 to be read from 4096.
    eng_memcpy(destination, record->buffer + (offset - record->window_start), inside);
    rest = static_cast<uint32_t>(window_end);
    aligned_start = rest;
  }
  uint8_t* out = destination + (rest - offset);
  uint32_t left = static_cast<uint32_t>(end - rest);
  uint32_t aligned_end = static_cast<uint32_t>(end - end % kAlign);
  // Tests whether the rest fits in one window. From an aligned start of 0 with capacity 4096, an
  // end of 4000 has aligned_end 3072 and fits; an end of 10000 has 9216 and is read directly.
  if (uint64_t(aligned_end) < uint64_t(aligned_start) + record->window_capacity) {
    int r = reload(ctx, record, aligned_start);
    if (r != ZK_OK) return r;
    // A file that delivers fewer bytes than its size said.
    if (!window_holds(record, rest, left)) return ZK_ERR_SHORT_READ;
    eng_memcpy(out, record->buffer + (rest - record->window_start), left);
    return ZK_OK;
  }
  int32_t n = read_at(ctx, record, rest, left, out);
  if (n < 0) return n;
  if (static_cast<uint32_t>(n) != left) return ZK_ERR_SHORT_READ;
  // Loads the block in which the read ended, so that the next read in sequence finds its bytes:
  // after an end at 10000 the window starts at 9216. The result is ignored because the caller's
  // bytes are already complete, and a failed reload just leaves the window empty.
  if (end % kAlign != 0) reload(ctx, record, aligned_end);
  return ZK_OK;
}

// Frees the name, the window and the record itself, so every cursor still pointing at it becomes
// invalid.
int obj_file_release(ZkEngineContext* ctx, ObjFileRecord* record) {
  if (!ctx || !ctx->globals || !record) return ZK_ERR_GENERAL;
  // The document remembers the last file used as a shortcut for obj_read_location, which would
  // otherwise compare names through a freed record.
  if (DocumentRecord* d = document_of(ctx); d && d->last_book_file == record) d->last_book_file = nullptr;
  eng_pool_free(&ctx->globals->pool, record->name);
  eng_pool_free(&ctx->globals->pool, record->buffer);
  eng_pool_free(&ctx->globals->pool, record);
  return ZK_OK;
}

// Gives back the window's memory but keeps the file open. The next read sees a null buffer and
// sets the window up again.
int obj_file_drop_window(ZkEngineContext* ctx, ObjFileRecord* record) {
  if (!ctx || !ctx->globals || !record) return ZK_ERR_GENERAL;
  eng_pool_free(&ctx->globals->pool, record->buffer);
  record->buffer = nullptr;
  record->window_capacity = 0;
  record->window_length = 0;
  return ZK_OK;
}

// Returns the list's record of that name, opening and adding one if there is none. The list keeps
// ownership, so callers must not release the result themselves. The search compares names only;
// kind matters just for a new record.
int obj_file_find_or_open(ZkEngineContext* ctx, ZkPtrArray* list, const char* name, int32_t kind,
                          ObjFileRecord** out) {
  if (!ctx || !ctx->globals || !list || !name || !out) return ZK_ERR_GENERAL;
  *out = nullptr;
  uint32_t count = eng_ptrarray_count(list);
  for (uint32_t i = 0; i < count; ++i) {
    auto* r = static_cast<ObjFileRecord*>(eng_ptrarray_get(list, i));
    if (r && eng_strcmp(r->name, name) == 0) {
      *out = r;
      return ZK_OK;
    }
  }
  ObjFileRecord* r = obj_file_alloc(ctx);
  if (!r) return ZK_ERR_GENERAL;
  obj_file_init(ctx, r);
  int result = obj_file_open(ctx, r, kind, name);
  // If the list cannot take the record, nobody else would own it, so it is released below.
  if (result == ZK_OK) result = eng_array_append(ctx, list, r);
  if (result != ZK_OK) {
    obj_file_release(ctx, r);
    return result;
  }
  *out = r;
  return ZK_OK;
}

// Matches by pointer, not by name, and releases only a record found in the list; any other is left
// untouched with an error.
int obj_file_remove(ZkEngineContext* ctx, ZkPtrArray* list, ObjFileRecord* record) {
  if (!list || !record) return ZK_ERR_GENERAL;
  uint32_t count = eng_ptrarray_count(list);
  for (uint32_t i = 0; i < count; ++i) {
    if (eng_ptrarray_get(list, i) == record) {
      eng_array_remove_at(list, i);
      return obj_file_release(ctx, record);
    }
  }
  return ZK_ERR_GENERAL;
}

int obj_file_remove_all(ZkEngineContext* ctx, ZkPtrArray* list) {
  if (!list) return ZK_ERR_GENERAL;
  while (void* r = eng_array_pop(list)) obj_file_release(ctx, static_cast<ObjFileRecord*>(r));
  return ZK_OK;
}

// ------------------------------------------------------------ strings

void obj_str_init(ObjCountedString* s) {
  // Overwrites without freeing, so a string that already holds bytes must go through obj_str_clear
  // instead.
  if (s) *s = CountedString{};
}

void obj_str_clear(ZkEngineContext* ctx, ObjCountedString* s) {
  if (!s) return;
  if (ctx && ctx->globals) eng_pool_free(&ctx->globals->pool, s->bytes);
  *s = CountedString{};
}

// ------------------------------------------------------------ cursor

int obj_cursor_init(ZkEngineContext*, ObjCursor* cursor) {
  if (!cursor) return ZK_ERR_GENERAL;
  *cursor = ObjCursor{};
  return ZK_OK;
}

// Releases the file record along with the cursor. That is right only for a cursor that owns its
// record, as one from obj_read_location without a list; a record in a list is still in use by
// others.
int obj_cursor_close(ZkEngineContext* ctx, ObjCursor* cursor) {
  if (!cursor) return ZK_ERR_GENERAL;
  if (cursor->file) obj_file_release(ctx, cursor->file);
  *cursor = ObjCursor{};
  return ZK_OK;
}

// A shallow copy: both cursors share one file record but move independently. At most one of them
// may be closed.
int obj_cursor_copy(ObjCursor* destination, const ObjCursor* source) {
  if (!destination || !source) return ZK_ERR_GENERAL;
  *destination = *source;
  return ZK_OK;
}

// Affects every cursor on the same file record, since the window belongs to the record; they only
// pay for a new read.
int obj_cursor_drop_window(ZkEngineContext* ctx, ObjCursor* cursor) {
  if (!cursor) return ZK_ERR_GENERAL;
  return obj_file_drop_window(ctx, cursor->file);
}

int obj_read_u8(ZkEngineContext* ctx, ObjCursor* cursor, uint8_t* out) { return read_into(ctx, cursor, 1, out); }

// Numbers are stored with the high byte first: 01 02 gives 258. On failure *out is unchanged.
int obj_read_u16(ZkEngineContext* ctx, ObjCursor* cursor, uint16_t* out) {
  if (!out) return ZK_ERR_GENERAL;
  uint8_t b[2];
  int r = read_into(ctx, cursor, 2, b);
  if (r == ZK_OK) *out = static_cast<uint16_t>((b[0] << 8) | b[1]);
  return r;
}

int obj_read_u32(ZkEngineContext* ctx, ObjCursor* cursor, uint32_t* out) {
  if (!out) return ZK_ERR_GENERAL;
  uint8_t b[4];
  int r = read_into(ctx, cursor, 4, b);
  // The bytes are widened to unsigned before shifting, because a top byte of 0x80 or more shifted
  // by 24 would not fit a signed int.
  if (r == ZK_OK) *out = (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | b[3];
  return r;
}

// The checked readers of one, two and four bytes forward to the plain ones and behave the same.
int obj_read_u8_checked(ZkEngineContext* ctx, ObjCursor* cursor, uint8_t* out) {
  return obj_read_u8(ctx, cursor, out);
}
int obj_read_u16_checked(ZkEngineContext* ctx, ObjCursor* cursor, uint16_t* out) {
  return obj_read_u16(ctx, cursor, out);
}
int obj_read_u32_checked(ZkEngineContext* ctx, ObjCursor* cursor, uint32_t* out) {
  return obj_read_u32(ctx, cursor, out);
}

// With a null destination it skips n bytes: only the bounds are tested and the file is not read,
// so skipping a large body costs nothing. A skip past the end gives ZK_ERR_DATA_PART and does not
// move the cursor.
int obj_read_bytes(ZkEngineContext* ctx, ObjCursor* cursor, uint32_t n, uint8_t* destination) {
  if (destination) return read_into(ctx, cursor, n, destination);
  if (!cursor || !cursor->file) return ZK_ERR_GENERAL;
  if (uint64_t(cursor->offset) + n > cursor->file->size) return ZK_ERR_DATA_PART;
  cursor->offset += n;
  return ZK_OK;
}

// Skips a two-byte length and that many bytes: a length of 5 moves the cursor by 7. If the body
// does not fit, the cursor goes back to the length field.
int obj_skip_block16(ZkEngineContext* ctx, ObjCursor* cursor) {
  if (!cursor) return ZK_ERR_GENERAL;
  ObjCursor start = *cursor;
  uint16_t n = 0;
  if (obj_read_u16(ctx, cursor, &n) != ZK_OK) return ZK_ERR_DATA_PART;
  int r = obj_read_bytes(ctx, cursor, n, nullptr);
  if (r != ZK_OK) *cursor = start;
  return r;
}

// The cursor's file record may be the document's, so it is never released
// here: a short block only fails.
int obj_skip_block8(ZkEngineContext* ctx, ObjCursor* cursor) {
  if (!cursor) return ZK_ERR_GENERAL;
  ObjCursor start = *cursor;
  uint8_t n = 0;
  // The length is a single byte here, so a block spans at most 256 bytes including it.
  if (obj_read_u8(ctx, cursor, &n) != ZK_OK) return ZK_ERR_DATA_PART;
  int r = obj_read_bytes(ctx, cursor, n, nullptr);
  if (r != ZK_OK) *cursor = start;
  return r;
}

int obj_skip_block16_and_offset(ZkEngineContext* ctx, ObjCursor* cursor) {
  if (!cursor) return ZK_ERR_GENERAL;
  // Kept here as well as in obj_skip_block16, because the block may be skipped fine and only the
  // four bytes after it be missing.
  ObjCursor start = *cursor;
  int r = obj_skip_block16(ctx, cursor);
  if (r == ZK_OK) r = obj_read_bytes(ctx, cursor, 4, nullptr);
  if (r != ZK_OK) *cursor = start;
  return r;
}

// Skips a whole record without looking at its type: two type bytes, a four-byte length and the
// body. A length of 10 moves the cursor by 16.
int obj_skip_record(ZkEngineContext* ctx, ObjCursor* cursor) {
  if (!cursor) return ZK_ERR_GENERAL;
  ObjCursor start = *cursor;
  uint32_t n = 0;
  int r = obj_read_bytes(ctx, cursor, 2, nullptr);
  if (r == ZK_OK && obj_read_u32(ctx, cursor, &n) != ZK_OK) r = ZK_ERR_DATA_PART;
  if (r == ZK_OK) r = obj_read_bytes(ctx, cursor, n, nullptr);
  if (r != ZK_OK) *cursor = start;
  return r;
}

// Reads a four-byte value, preceded by a two-character tag if one is given. With a wrong tag or
// too few bytes the cursor returns to its start and *out stays unchanged, so a caller can try
// another reading at the same place.
int obj_read_ref(ZkEngineContext* ctx, ObjCursor* cursor, const char* tag, uint32_t* out) {
  if (!cursor || !out) return note(ctx, ZK_ERR_GENERAL);
  ObjCursor start = *cursor;
  int r = ZK_OK;
  if (tag) {
    uint8_t b[2];
    // The tag's characters are cast because plain char may be signed, and a value above 0x7F would
    // then never equal the byte read.
    if (eng_strlen(tag) != 2 || obj_read_bytes(ctx, cursor, 2, b) != ZK_OK ||
        b[0] != static_cast<uint8_t>(tag[0]) || b[1] != static_cast<uint8_t>(tag[1]))
      r = ZK_ERR_DATA_PART;
  }
  if (r == ZK_OK && obj_read_u32(ctx, cursor, out) != ZK_OK) r = ZK_ERR_DATA_PART;
  if (r != ZK_OK) *cursor = start;
  return note(ctx, r);
}

// Reads a two-byte length and that many bytes into a new buffer, which the caller frees with
// obj_str_clear. Whatever out held before is overwritten, not freed.
int obj_read_string(ZkEngineContext* ctx, ObjCursor* cursor, ObjCountedString* out) {
  if (!ctx || !ctx->globals || !cursor || !out) return note(ctx, ZK_ERR_GENERAL);
  obj_str_init(out);
  ObjCursor start = *cursor;
  uint16_t n = 0;
  if (obj_read_u16(ctx, cursor, &n) != ZK_OK) return note(ctx, ZK_ERR_DATA_PART);
  // An empty string is a success with length 0 and null bytes, so callers must look at the length
  // before using the bytes.
  if (n == 0) return note(ctx, ZK_OK);
  // The length is checked before anything is allocated for it.
  if (uint64_t(cursor->offset) + n > cursor->file->size) {
    *cursor = start;
    return note(ctx, ZK_ERR_DATA_PART);
  }
  // The length is widened first, so 65535 plus the terminator gives 65536 and does not wrap to 0.
  auto* bytes = static_cast<uint8_t*>(eng_pool_alloc(&ctx->globals->pool, uint32_t(n) + 1));
  if (!bytes) {
    *cursor = start;
    no_memory(ctx);
    note(ctx, ZK_ERR_NO_MEMORY);
    // The caller sees ZK_ERR_DATA_PART, while the viewer's last_result keeps the real reason.
    return ZK_ERR_DATA_PART;
  }
  if (obj_read_bytes(ctx, cursor, n, bytes) != ZK_OK) {
    eng_pool_free(&ctx->globals->pool, bytes);
    *cursor = start;
    return note(ctx, ZK_ERR_DATA_PART);
  }
  // The terminator is not counted in length. The bytes may hold zeros of their own, so length and
  // eng_strlen can differ.
  bytes[n] = 0;
  out->length = n;
  out->bytes = bytes;
  return note(ctx, ZK_OK);
}

namespace {

// The name of a location: read, or the cursor's own file's for an empty one.
int location_name(ZkEngineContext* ctx, ObjCursor* cursor, ObjCountedString* out) {
  // The cursor is not put back on failure here; both callers restore it themselves.
  int r = obj_read_string(ctx, cursor, out);
  if (r != ZK_OK) return r;
  // A name from the book must stay inside the book.
  if (out->length) {
    // Comparing the lengths refuses a name with a zero inside: six bytes with a zero at index 3
    // measure 3, and the file opened would differ from the name that was stored.
    if (eng_book_name_check(reinterpret_cast<const char*>(out->bytes)) == ZK_OK &&
        eng_strlen(reinterpret_cast<const char*>(out->bytes)) == out->length)
      return ZK_OK;
    obj_str_clear(ctx, out);
    return ZK_ERR_DATA_PART;
  }
  // An empty name means the file the cursor is reading. It is copied, so the caller frees the
  // result the same way in both cases.
  if (!cursor->file || !cursor->file->name) return ZK_ERR_DATA_PART;
  uint32_t n = eng_strlen(cursor->file->name);
  char* copy = copy_name(ctx, cursor->file->name, n);
  if (!copy) return no_memory(ctx);
  out->bytes = reinterpret_cast<uint8_t*>(copy);
  out->length = n;
  return ZK_OK;
}

}  // namespace

// Reads a location but keeps only its file name, stepping over the four offset bytes. On success
// the caller owns the string; on failure it is cleared, the cursor is back at the start and every
// cause is reported as ZK_ERR_DATA_PART.
int obj_read_file_name(ZkEngineContext* ctx, ObjCursor* cursor, ObjCountedString* out) {
  if (!ctx || !ctx->globals || !cursor || !out) return note(ctx, ZK_ERR_GENERAL);
  ObjCursor start = *cursor;
  int r = location_name(ctx, cursor, out);
  if (r == ZK_OK) r = obj_read_bytes(ctx, cursor, 4, nullptr);
  if (r != ZK_OK) {
    obj_str_clear(ctx, out);
    *cursor = start;
    return note(ctx, ZK_ERR_DATA_PART);
  }
  return note(ctx, ZK_OK);
}

int obj_read_file_name_checked(ZkEngineContext* ctx, ObjCursor* cursor, ObjCountedString* out) {
  return obj_read_file_name(ctx, cursor, out);
}

// Turns a stored file name and offset into a cursor. With a list, the record is shared and owned
// by the list; without one, a new record is opened that belongs to out and is freed by
// obj_cursor_close. The offset is not compared with the file's size here, so one past the end
// shows up only at the first read.
int obj_read_location(ZkEngineContext* ctx, ObjCursor* cursor, ZkPtrArray* list, ObjCursor* out) {
  if (!ctx || !ctx->globals || !cursor || !out) return note(ctx, ZK_ERR_DATA_PART);
  DocumentRecord* d = document_of(ctx);
  if (!d) return note(ctx, ZK_ERR_DATA_PART);
  ObjCursor start = *cursor;
  ObjCountedString name{};
  uint32_t offset = 0;
  int r = location_name(ctx, cursor, &name);
  if (r == ZK_OK && obj_read_u32(ctx, cursor, &offset) != ZK_OK) r = ZK_ERR_DATA_PART;
  ObjFileRecord* record = nullptr;
  auto* text = reinterpret_cast<const char*>(name.bytes);
  // The book's own resource kind is used to open the file; the location stores only a name and an
  // offset.
  int32_t kind = static_cast<int32_t>(d->book_file);
  if (r == ZK_OK && list) {
    // Successive locations often name the same file, so the last one is tried before searching the
    // list. Lengths are compared first, which keeps the byte comparison within both names.
    ObjFileRecord* last = d->last_book_file;
    if (last && last->name && eng_strlen(last->name) == name.length &&
        eng_memcmp(last->name, text, name.length) == 0) {
      record = last;
    } else {
      r = obj_file_find_or_open(ctx, list, text, kind, &record);
      if (r == ZK_OK) d->last_book_file = record;
    }
  } else if (r == ZK_OK) {
    r = obj_file_new(ctx, &record, kind, text);
  }
  // Cleared only now because text points into it. The record opened has its own copy of the name.
  obj_str_clear(ctx, &name);
  if (r != ZK_OK) {
    *cursor = start;
    // Running out of memory stays distinguishable; every other cause becomes ZK_ERR_DATA_PART.
    return note(ctx, r == ZK_ERR_NO_MEMORY ? ZK_ERR_NO_MEMORY : ZK_ERR_DATA_PART);
  }
  out->file = record;
  out->offset = offset;
  return note(ctx, ZK_OK);
}

int obj_read_location_checked(ZkEngineContext* ctx, ObjCursor* cursor, ZkPtrArray* list, ObjCursor* out) {
  return obj_read_location(ctx, cursor, list, out);
}

namespace {

// Opens a sub-record of the expected type: end is where its body ends.
int sub_record_open(ZkEngineContext* ctx, ObjCursor* c, uint16_t type, uint64_t* end) {
  // The header is a two-byte type and a four-byte body length. A wrong type is an error, not a
  // skip, and the cursor may already have moved, so callers keep its start and restore it.
  uint16_t t = 0;
  uint32_t n = 0;
  if (obj_read_u16(ctx, c, &t) != ZK_OK || t != type || obj_read_u32(ctx, c, &n) != ZK_OK)
    return ZK_ERR_DATA_PART;
  *end = uint64_t(c->offset) + n;
  // With the end known to lie within the file, sub_record_close can cast it back to 32 bits
  // without loss.
  if (*end > c->file->size) return ZK_ERR_DATA_PART;
  return ZK_OK;
}

// Moves to the record's end; fields read past a too short length are malformed.
int sub_record_close(ObjCursor* c, uint64_t end) {
  // Stopping short of the end is fine, and the bytes left over are skipped: with an end of 110 and
  // the cursor at 107 it moves to 110.
  if (c->offset > end) return ZK_ERR_DATA_PART;
  c->offset = static_cast<uint32_t>(end);
  return ZK_OK;
}

}  // namespace

// Reads a type 0 sub-record as three components. Bit 0x40 of the first byte marks grey, where the
// third byte serves for all three: 40 00 80 gives 80 80 80. Otherwise two more bytes follow: 00 00
// 10 20 30 gives 10 20 30. The second byte is read but not used.
int obj_read_colour(ZkEngineContext* ctx, ObjCursor* cursor, uint8_t out[3]) {
  if (!cursor || !cursor->file || !out) return ZK_ERR_GENERAL;
  ObjCursor start = *cursor;
  uint64_t end = 0;
  // Zeroed because the grey test looks at b[0] even when the read has failed.
  uint8_t b[5] = {};
  int r = sub_record_open(ctx, cursor, 0, &end);
  if (r == ZK_OK && obj_read_bytes(ctx, cursor, 3, b) != ZK_OK) r = ZK_ERR_DATA_PART;
  bool grey = b[0] & 0x40;
  if (r == ZK_OK && !grey && obj_read_bytes(ctx, cursor, 2, b + 3) != ZK_OK) r = ZK_ERR_DATA_PART;
  if (r == ZK_OK) r = sub_record_close(cursor, end);
  if (r != ZK_OK) {
    *cursor = start;
    return r;
  }
  out[0] = b[2];
  out[1] = grey ? b[2] : b[3];
  out[2] = grey ? b[2] : b[4];
  return ZK_OK;
}

// Reads a type 17 sub-record as a duration in milliseconds. The upper five bits of the flag byte
// say which fields follow, in falling order of size, and absent ones count as 0. Flags 0x30
// followed by 1 and 30 mean one minute and thirty seconds, a total of 90000.
int obj_read_time(ZkEngineContext* ctx, ObjCursor* cursor, ObjTimeFields* fields, int32_t* total) {
  if (!cursor || !cursor->file || !total) return ZK_ERR_GENERAL;
  ObjCursor start = *cursor;
  uint64_t end = 0;
  uint8_t flags = 0;
  ObjTimeFields t{};
  int r = sub_record_open(ctx, cursor, 17, &end);
  if (r == ZK_OK && obj_read_u8(ctx, cursor, &flags) != ZK_OK) r = ZK_ERR_DATA_PART;
  // The order of these reads is the order in the file, and a field takes up bytes only if its flag
  // is set, so they cannot be rearranged.
  if (r == ZK_OK && (flags & 0x80) && obj_read_u16(ctx, cursor, &t.days) != ZK_OK) r = ZK_ERR_DATA_PART;
  if (r == ZK_OK && (flags & 0x40) && obj_read_u8(ctx, cursor, &t.hours) != ZK_OK) r = ZK_ERR_DATA_PART;
  if (r == ZK_OK && (flags & 0x20) && obj_read_u8(ctx, cursor, &t.minutes) != ZK_OK) r = ZK_ERR_DATA_PART;
  if (r == ZK_OK && (flags & 0x10) && obj_read_u8(ctx, cursor, &t.seconds) != ZK_OK) r = ZK_ERR_DATA_PART;
  if (r == ZK_OK && (flags & 0x08) && obj_read_u16(ctx, cursor, &t.milliseconds) != ZK_OK) r = ZK_ERR_DATA_PART;
  if (r == ZK_OK) r = sub_record_close(cursor, end);
  if (r != ZK_OK) {
    *cursor = start;
    return r;
  }
  // Past about 24 days the total no longer fits: it saturates.
  int64_t ms = int64_t(t.days) * 86400000 + int64_t(t.hours) * 3600000 + int64_t(t.minutes) * 60000 +
               int64_t(t.seconds) * 1000 + t.milliseconds;
  *total = ms > INT32_MAX ? INT32_MAX : static_cast<int32_t>(ms);
  // The separate fields are optional and are handed over as read, even when the total has been
  // capped. Their ranges are not checked: 90 minutes simply adds 5400000.
  if (fields) *fields = t;
  return ZK_OK;
}
