// File access through the host's handles, the whole-or-windowed text file
// reader, and the resource-name conventions (":LOCAL", ":DIV", ":CDI").
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/zkengine.h"
#include "engine/zkhost.h"

namespace {

// Fetches bytes and sizes by resource name, and feeds a text reader from a file held whole or a
// window at a time. eng_resource_size and eng_resource_read choose by the form of the name between
// a local file and the book_resources callbacks. The size of a part name comes from
// eng_div_part_info, which asks the tables kept on the viewer's document before it reads the part
// header through eng_resource_read. A reader is allocated, opened, loaded window by window if the
// file exceeds its buffer, then freed. Memory comes from the context pool.
constexpr uint32_t kDefaultWindow = 8192;
const uint16_t kModeRead[] = {'r', 'b', 0};
constexpr uint32_t kLocalLength = 6;  // ":LOCAL"

ZkEngineGlobals* globals_of(ZkEngineContext* ctx) { return ctx ? ctx->globals : nullptr; }

// Takes a 64-bit size so that a caller's sum cannot wrap before it is tested; a size past 32 bits
// fails like an exhausted pool, with last_error set.
void* pool_alloc(ZkEngineGlobals* g, uint64_t size) {
  void* p = size <= UINT32_MAX ? eng_pool_alloc(&g->pool, static_cast<uint32_t>(size)) : nullptr;
  if (!p) g->last_error = ZK_ERR_NO_MEMORY;
  return p;
}

// The bytes 00 00 01 02 give 1 * 256 + 2 = 258.
uint32_t be32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// Keeps the first failure: a later one does not replace a non-zero abort_status, but a missing
// resource still raises its own flag.
void note_failure(ZkEngineGlobals* g, int32_t result) {
  if (!g || !g->viewer || result >= 0) return;
  if (g->viewer->abort_status == 0) g->viewer->abort_status = result;
  if (result == ZK_ERR_RESOURCE_MISSING) g->viewer->missing_resource = 1;
}

// Size of a trusted local file, opened only when it is a regular file.
int32_t local_size(ZkEngineContext* ctx, const char* name) {
  uint16_t* path = nullptr;
  int r = eng_local_path(ctx, name, &path);
  if (r != ZK_OK) return r;
  int32_t size = ZK_ERR_FILE_OPEN;
  if (xsw_path_type(path) == XSW_PATH_FILE) {
    XswFile f = eng_fopen16(path, kModeRead);
    if (f) {
      // Origin 2 is the end of the file, so the position after the seek is the size.
      size = xsw_file_seek(f, 0, 2) == 0 ? xsw_file_tell(f) : ZK_ERR_FILE_SIZE;
      if (size < 0) size = ZK_ERR_FILE_SIZE;
      xsw_file_close(f);
    }
  }
  eng_pool_free(&ctx->globals->pool, path);
  return size;
}

// Returns the number of bytes read, which may be below count near the end of the file, or a
// negative code. The caller keeps count within INT32_MAX, as it is cast to a signed value below.
int32_t local_read(ZkEngineContext* ctx, const char* name, uint32_t offset, uint8_t* buffer,
                   uint32_t count) {
  uint16_t* path = nullptr;
  int r = eng_local_path(ctx, name, &path);
  if (r != ZK_OK) return r;
  int32_t result = ZK_ERR_FILE_OPEN;
  if (xsw_path_type(path) == XSW_PATH_FILE) {
    if (XswFile f = eng_fopen16(path, kModeRead)) {
      result = ZK_ERR_SHORT_READ;
      // The seek takes a signed 32-bit offset, so a larger one is refused here instead of turning
      // negative in the cast.
      if (offset <= INT32_MAX && xsw_file_seek(f, static_cast<int32_t>(offset), 0) == 0) {
        int32_t n = count ? xsw_file_read(buffer, 1, static_cast<int32_t>(count), f) : 0;
        result = n < 0 ? ZK_ERR_SHORT_READ : n;
      }
      xsw_file_close(f);
    }
  }
  eng_pool_free(&ctx->globals->pool, path);
  return result;
}

}  // namespace

XswFile eng_fopen16(const uint16_t* path, const uint16_t* mode) {
  if (!path || !mode) return 0;
  return xsw_file_open(path, mode);
}

ZkFileReader* eng_filereader_alloc(ZkEngineContext* ctx) {
  ZkEngineGlobals* g = globals_of(ctx);
  if (!g) return nullptr;
  auto* r = static_cast<ZkFileReader*>(eng_pool_calloc(&g->pool, 1, sizeof(ZkFileReader)));
  if (!r) {
    g->last_error = ZK_ERR_NO_MEMORY;
    return nullptr;
  }
  // -1 says that no part of the file is in the buffer; 0 would claim that its start is loaded.
  r->window_pos = -1;
  return r;
}

int eng_filereader_open(ZkEngineContext* ctx, ZkFileReader* reader, uint32_t window, const uint16_t* path,
                        int32_t path_length) {
  ZkEngineGlobals* g = globals_of(ctx);
  if (!g || !reader || !path) return ZK_ERR_ARGUMENT;
  // A length below 1 asks for the path to be measured up to its terminator; otherwise it counts
  // 16-bit units, not bytes.
  uint32_t n = path_length < 1 ? eng_wcslen(path) : static_cast<uint32_t>(path_length);
  auto* copy = static_cast<uint16_t*>(pool_alloc(g, 2ull * n + 2));
  if (!copy) return ZK_ERR_NO_MEMORY;
  eng_memcpy(copy, path, 2 * n);
  copy[n] = 0;
  uint8_t* buffer = nullptr;
  XswFile f = 0;
  int result = ZK_OK;
  int32_t end = -1;
  if (window == 0) window = kDefaultWindow;
  // Only regular files: a device or a pipe would block the reader.
  if (xsw_path_type(copy) != XSW_PATH_FILE || !(f = eng_fopen16(copy, kModeRead))) {
    result = ZK_ERR_FILE_OPEN;
  } else if (xsw_file_seek(f, 0, 2) != 0 || (end = xsw_file_tell(f)) < 0) {
    result = ZK_ERR_FILE_SIZE;
  } else if (end == 0) {
    buffer = static_cast<uint8_t*>(pool_alloc(g, 1));
    if (!buffer) {
      result = ZK_ERR_NO_MEMORY;
    } else {
      // An empty file is presented as a single line feed, so the buffer is never empty: fill is 1
      // while the reader's size stays 0.
      buffer[0] = '\n';
      reader->buffer_size = reader->fill = 1;
      reader->window_pos = 0;
    }
  } else if (static_cast<uint32_t>(end) > window) {
    // Nothing is read yet for a file larger than the window; window_pos stays -1 until
    // eng_filereader_load fills the buffer.
    buffer = static_cast<uint8_t*>(pool_alloc(g, window));
    if (!buffer) {
      result = ZK_ERR_NO_MEMORY;
    } else {
      reader->buffer_size = reader->fill = window;
      reader->window_pos = -1;
    }
  } else {
    buffer = static_cast<uint8_t*>(pool_alloc(g, static_cast<uint32_t>(end)));
    if (!buffer) {
      result = ZK_ERR_NO_MEMORY;
    } else if (xsw_file_seek(f, 0, 0) != 0 || xsw_file_read(buffer, 1, end, f) != end) {
      result = ZK_ERR_FILE_SIZE;
    } else {
      reader->buffer_size = reader->fill = static_cast<uint32_t>(end);
      reader->window_pos = 0;
    }
  }
  if (result == ZK_OK && (!g->viewer || !g->viewer->document)) result = ZK_ERR_GENERAL;
  // The list is made as the last step that can fail, so the failure path below has only the
  // handle, the buffer and the path copy to give back.
  if (result == ZK_OK && eng_ptrarray_init(ctx, &reader->items, 20, 10) != ZK_OK) result = ZK_ERR_NO_MEMORY;
  if (result != ZK_OK) {
    if (f) xsw_file_close(f);
    eng_pool_free(&g->pool, buffer);
    eng_pool_free(&g->pool, copy);
    reader->buffer = nullptr;
    reader->buffer_size = reader->fill = 0;
    reader->window_pos = -1;
    return result;
  }
  // From here the reader owns the path copy, the buffer and, for a windowed file, the open handle;
  // eng_filereader_free releases them.
  reader->path = copy;
  reader->size = static_cast<uint32_t>(end);
  reader->buffer = buffer;
  reader->pos = reader->seg_len = reader->seg_ended = reader->spare = 0;
  reader->ruby_text = reader->ruby_end = reader->base_explicit = reader->base_implicit = reader->kanji_run = -1;
  reader->grow_step = reader->window_pos == 0 ? 0 : window;
  // A file read whole needs its handle no more.
  if (reader->window_pos == 0) {
    xsw_file_close(f);
    f = 0;
  }
  reader->file = f;
  return ZK_OK;
}

int32_t eng_filereader_load(ZkEngineContext* ctx, ZkFileReader* reader, uint32_t offset) {
  if (!globals_of(ctx) || !reader || !reader->buffer) return ZK_ERR_ARGUMENT;
  // Without a handle the whole file is already in the buffer, so only offset 0 can be answered,
  // with the fill count set at opening (1 for an empty file).
  if (!reader->file) return reader->window_pos == 0 && offset == 0 ? static_cast<int32_t>(reader->fill)
                                                                   : ZK_ERR_GENERAL;
  if (offset >= reader->size) return ZK_ERR_ARGUMENT;
  if (xsw_file_seek(reader->file, static_cast<int32_t>(offset), 0) != 0) return ZK_ERR_FILE_SIZE;
  // With a window of 8192 and a file of 20000 bytes, loads at 0, 8192 and 16384 return 8192, 8192
  // and 3616. The offset is below the size here, so at least one byte is wanted.
  uint64_t want = reader->size - offset;
  if (want > reader->buffer_size) want = reader->buffer_size;
  int32_t n = xsw_file_read(reader->buffer, 1, static_cast<int32_t>(want), reader->file);
  // want never reaches past the size taken at opening, so a smaller count is a failure and not a
  // normal end of file.
  if (n < 0 || static_cast<uint64_t>(n) != want) return ZK_ERR_SHORT_READ;
  reader->fill = static_cast<uint32_t>(n);
  reader->window_pos = static_cast<int32_t>(offset);
  return n;
}

void eng_filereader_free(ZkEngineContext* ctx, ZkFileReader* reader) {
  ZkEngineGlobals* g = globals_of(ctx);
  if (!g || !reader) return;
  if (reader->file) xsw_file_close(reader->file);
  eng_pool_free(&g->pool, reader->path);
  eng_pool_free(&g->pool, reader->buffer);
  eng_ptrarray_free(ctx, &reader->items);
  // The reader goes last because the calls above still take their pointers from it.
  eng_pool_free(&g->pool, reader);
}

// Gives the path as a UTF-16 pool block that the caller frees, or null in out on failure. The last
// six characters are cut off: "/a/b.txt:LOCAL" has 14, so the first 8, "/a/b.txt", are converted.
int eng_local_path(ZkEngineContext* ctx, const char* name, uint16_t** out) {
  if (out) *out = nullptr;
  ZkEngineGlobals* g = globals_of(ctx);
  uint32_t local = 0;
  if (!g || !name || !out || eng_name_is_local(name, &local) != ZK_OK || !local) return ZK_ERR_GENERAL;
  // Local files are only those the host or the engine named.
  if (!eng_local_name_trusted(ctx, name)) return ZK_ERR_GENERAL;
  uint32_t n = eng_strlen(name) - kLocalLength;
  auto* bytes = static_cast<uint8_t*>(pool_alloc(g, uint64_t(n) + 1));
  if (!bytes) return ZK_ERR_NO_MEMORY;
  eng_memcpy(bytes, name, n);
  bytes[n] = 0;
  uint32_t units = 0;
  // Local paths are UTF-8, as the file system writes them.
  *out = eng_utf8_dup_utf16(ctx, bytes, &units);
  eng_pool_free(&g->pool, bytes);
  return *out ? ZK_OK : ZK_ERR_NO_MEMORY;
}

int eng_div_part_info(ZkEngineContext* ctx, uint32_t document_kind, const char* base, uint16_t part,
                      uint32_t* a, uint32_t* b, uint32_t* c, uint32_t* d) {
  // The results are cleared before any check, so a caller that passes valid pointers finds zeros
  // after a failure.
  uint32_t* outs[] = {a, b, c, d};
  for (uint32_t* o : outs)
    if (o) *o = 0;
  ZkEngineGlobals* g = globals_of(ctx);
  if (!g || !base || !a || !b || !c || !d || !g->viewer || !g->viewer->document) return ZK_ERR_GENERAL;
  // The document's own table first.
  const ZkPtrArray* tables = &g->viewer->document->part_tables;
  for (uint32_t i = 0; i < tables->count; ++i) {
    auto* t = static_cast<const ZkPartTable*>(tables->items[i]);
    // A table with the right base but too few parts is passed over; a later table, or in the end
    // the part header, may still hold the part.
    if (!t || eng_strcmp(t->base, base) != 0 || part >= t->count) continue;
    // Each part takes four consecutive values, so part 2 is read from indexes 8 to 11.
    for (int k = 0; k < 4; ++k) *outs[k] = t->values[4ull * part + k];
    return ZK_OK;
  }
  // Part header: "1.10", a big-endian u32 part count, then four big-endian
  // u32 values per part, parts counted from 0.
  uint8_t head[8];
  if (eng_resource_read(ctx, document_kind, base, 0, head, 8) != 8) return ZK_ERR_DATA_PART;
  if (eng_memcmp(head, "1.10", 4) != 0) return ZK_ERR_VERSION;
  uint32_t count = be32(head + 4);
  if (part >= count) return ZK_ERR_DATA_PART;
  uint8_t entry[16];
  // Part 2 starts at byte 8 + 32 = 40. As part has 16 bits, the offset stays near 1 MB at most and
  // fits the 32-bit cast below.
  uint64_t at = 8 + 16ull * part;
  if (eng_resource_read(ctx, document_kind, base, static_cast<uint32_t>(at), entry, 16) != 16)
    return ZK_ERR_DATA_PART;
  for (int i = 0; i < 4; ++i) *outs[i] = be32(entry + 4 * i);
  return ZK_OK;
}

// Works on a copy of the name, from which the ":CDI" form is stripped first, so the local and part
// tests see the name without it. Once the arguments are accepted, a failure is noted on the viewer
// under its own code, while the caller gets ZK_ERR_NOTHING.
int32_t eng_resource_size(ZkEngineContext* ctx, uint32_t document_kind, const char* name) {
  ZkEngineGlobals* g = globals_of(ctx);
  if (!g || !name) return ZK_ERR_NOTHING;
  uint32_t n = eng_strlen(name);
  auto* work = static_cast<char*>(pool_alloc(g, 2ull * n + 1));
  auto* base = static_cast<char*>(pool_alloc(g, uint64_t(n) + 1));
  int32_t result;
  uint32_t flag = 0;
  if (!work || !base) {
    result = ZK_ERR_NO_MEMORY;
  } else {
    eng_strcpy(work, name);
    if (eng_name_has_cdi(name, &flag) == ZK_OK && flag) eng_name_strip_cdi(name, work);
    uint16_t part = 0;
    if (eng_name_is_local(work, &flag) == ZK_OK && flag) {
      result = local_size(ctx, work);
    } else if (eng_name_has_div(work, &flag) == ZK_OK && flag) {
      eng_name_split_div(work, base, &part);
      uint32_t v[4];
      result = eng_div_part_info(ctx, document_kind, base, part, &v[0], &v[1], &v[2], &v[3]);
      if (result == ZK_OK) {
        // A part's size is the sum of its second and fourth values: 1000 and 24 give 1024. It is
        // added in 64 bits so that a sum too large for the signed result is caught and not
        // wrapped.
        uint64_t size = uint64_t(v[1]) + v[3];
        result = size <= INT32_MAX ? static_cast<int32_t>(size) : ZK_ERR_DATA_PART;
      }
    } else if (eng_book_name_check(work) != ZK_OK) {
      result = ZK_ERR_RESOURCE_MISSING;
    } else if (!g->book_resources || !g->book_resources->size) {
      result = ZK_ERR_GENERAL;
    } else {
      result = g->book_resources->size(ctx, g->book_resources_user, document_kind, work);
    }
  }
  eng_pool_free(&g->pool, work);
  eng_pool_free(&g->pool, base);
  if (result < 0) {
    note_failure(g, result);
    return ZK_ERR_NOTHING;
  }
  return result;
}

// Unlike eng_resource_size, this neither strips ":CDI" nor resolves a part name, returns the
// failure code itself and notes nothing on the viewer.
int32_t eng_resource_read(ZkEngineContext* ctx, uint32_t document_kind, const char* name, uint32_t offset,
                          uint8_t* buffer, uint32_t count) {
  ZkEngineGlobals* g = globals_of(ctx);
  if (!g || !name || (!buffer && count)) return ZK_ERR_ARGUMENT;
  // The result is signed, so a larger request is cut to what it can report; callers must compare
  // the returned count with what they asked for.
  if (count > INT32_MAX) count = INT32_MAX;
  uint32_t flag = 0;
  if (eng_name_is_local(name, &flag) == ZK_OK && flag) return local_read(ctx, name, offset, buffer, count);
  if (eng_book_name_check(name) != ZK_OK) return ZK_ERR_RESOURCE_MISSING;
  if (!g->book_resources || !g->book_resources->read) return ZK_ERR_GENERAL;
  int32_t n = g->book_resources->read(ctx, g->book_resources_user, document_kind, name, offset, buffer, count);
  // The callback's count is capped at the request, so a caller never takes more bytes as valid
  // than its buffer was offered for; negative codes pass through.
  return n > static_cast<int32_t>(count) ? static_cast<int32_t>(count) : n;
}

// Copies the base name and the values, so the caller keeps its own. Adding a base twice keeps both
// tables, and eng_div_part_info takes the first that holds the part.
int eng_div_part_table_add(ZkEngineContext* ctx, const char* base, uint32_t count, const uint32_t* values) {
  ZkEngineGlobals* g = globals_of(ctx);
  if (!g || !base || (count && !values) || !g->viewer || !g->viewer->document) return ZK_ERR_GENERAL;
  // This bound also keeps the 32-bit product 16 * count in the copy below from wrapping.
  if (count > (kZkPoolMaxRegion / 16)) return ZK_ERR_ARGUMENT;
  ZkPtrArray* tables = &g->viewer->document->part_tables;
  if (!tables->items && eng_ptrarray_init(ctx, tables, 4, 4) != ZK_OK) return ZK_ERR_NO_MEMORY;
  auto* t = static_cast<ZkPartTable*>(eng_pool_calloc(&g->pool, 1, sizeof(ZkPartTable)));
  char* name = t ? eng_strdup(ctx, base) : nullptr;
  // Each allocation is tried only if the one before it worked, so testing copy covers all three.
  // The extra 16 bytes keep the request above zero for a table without parts.
  auto* copy = name ? static_cast<uint32_t*>(pool_alloc(g, 16ull * count + 16)) : nullptr;
  if (!copy || eng_array_append(ctx, tables, t) != ZK_OK) {
    eng_pool_free(&g->pool, copy);
    eng_pool_free(&g->pool, name);
    eng_pool_free(&g->pool, t);
    g->last_error = ZK_ERR_NO_MEMORY;
    return ZK_ERR_NO_MEMORY;
  }
  if (count) eng_memcpy(copy, values, 16 * count);
  // The fields are set only after the append succeeded, so on failure the three blocks are freed
  // once each, through the local pointers.
  t->base = name;
  t->count = count;
  t->values = copy;
  return ZK_OK;
}

int eng_div_part_tables_free(ZkEngineContext* ctx) {
  ZkEngineGlobals* g = globals_of(ctx);
  if (!g || !g->viewer || !g->viewer->document) return ZK_ERR_GENERAL;
  ZkPtrArray* tables = &g->viewer->document->part_tables;
  for (uint32_t i = 0; i < tables->count; ++i) {
    auto* t = static_cast<ZkPartTable*>(tables->items[i]);
    if (!t) continue;
    // The name and the values belong to the table and are reached through it, so they are freed
    // before it; the array that listed the tables follows after the loop.
    eng_pool_free(&g->pool, t->base);
    eng_pool_free(&g->pool, t->values);
    eng_pool_free(&g->pool, t);
  }
  return eng_ptrarray_free(ctx, tables);
}
