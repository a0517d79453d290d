// Navigation entries, growable byte buffers, 16-byte entry records and the
// document's place records.
#include "engine/bvf/zkbvf.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/zkengine.h"

namespace {

// Makes, fills and frees small pool records: navigation entries, byte buffers, 16-byte entries and
// a document's list of places. Each record is a pool block that may own further blocks, so the
// free functions release the owned blocks first and the record last. The init functions overwrite
// without freeing and are meant for records that own nothing yet. lay_navrec_load is the one with
// real work: it reads the last revision item of a handle into a scratch buffer and moves two of
// its texts into the record.
ZkMemPool* pool_of(ZkEngineContext* ctx) { return &ctx->globals->pool; }

template <typename T>
T* alloc_record(ZkEngineContext* ctx, uint32_t size = sizeof(T)) {
  return static_cast<T*>(eng_record_alloc(ctx, size));
}

// The buffer holds three field slots at 0, 64 and 128, and the folded name from 4 * 64 = 256 up to
// its end at 512.
constexpr uint32_t kNavBuffer = 512;
constexpr uint32_t kNavField = 64;    // each text field's slot
constexpr uint32_t kNavName = 256;    // the folded name's room
constexpr uint32_t kPlaceSize = 176;

// A pool copy of at most limit - 1 bytes of a field, stopping at its end.
char* copy_field(ZkEngineContext* ctx, const char* field, uint32_t limit) {
  // With a limit of 64 at most 63 characters are taken, which leaves room for the terminator.
  uint32_t n = 0;
  while (n + 1 < limit && field[n]) ++n;
  char* s = alloc_record<char>(ctx, n + 1);
  if (!s) return nullptr;
  eng_memcpy(s, field, n);
  s[n] = 0;
  return s;
}

// Tabs and line feeds become spaces, CR LF one space, a lone CR a line feed.
void fold_breaks(char* s) {
  // Works in place: the write position never passes the read position, as each step writes one
  // character for one or two read. "a\tb\r\nc" becomes "a b c".
  char* w = s;
  for (const char* r = s; *r; ++r) {
    if (*r == '\t' || *r == '\n') *w++ = ' ';
    else if (*r == '\r' && r[1] == '\n') *w++ = ' ', ++r;
    else if (*r == '\r') *w++ = '\n';
    else *w++ = *r;
  }
  *w = 0;
}

}  // namespace

int lay_navrec_init(NavRecord* record) {
  if (!record) return ZK_ERR_GENERAL;
  *record = NavRecord{};
  return ZK_OK;
}

int lay_navrec_free(ZkEngineContext* ctx, NavRecord* record) {
  if (!ctx || !ctx->globals || !record) return ZK_ERR_GENERAL;
  eng_pool_free(pool_of(ctx), record->text);
  eng_pool_free(pool_of(ctx), record->name);
  eng_pool_free(pool_of(ctx), record);
  return ZK_OK;
}

// Succeeds only for an item of kind 3 or 4 with both texts copied. An abort in the reader is also
// returned as ZK_ERR_GENERAL; the viewer's abort_flag tells it apart.
int lay_navrec_load(ZkEngineContext* ctx, NavRecord* record, int32_t handle) {
  if (!ctx || !ctx->globals || !record) return ZK_ERR_GENERAL;
  char* buffer = alloc_record<char>(ctx, kNavBuffer);
  if (!buffer) return ZK_ERR_NO_MEMORY;
  eng_memset(buffer, 0, kNavBuffer);
  int result = ZK_ERR_GENERAL;
  uint8_t kind = 0;
  int32_t count = bvf_revision_count(handle, ctx);
  // Items count from 0, so count - 1 is the last one; with no items nothing is read.
  int32_t read = count > 0 ? bvf_revision_item(handle, count - 1, &kind, buffer, buffer + kNavField,
                                               buffer + 2 * kNavField, ctx)
                           : count == ZK_ERR_BVF_ABORTED ? count : ZK_ERR_GENERAL;
  if (read == ZK_ERR_BVF_ABORTED && ctx->globals->viewer) ctx->globals->viewer->abort_flag = 1;
  // Each field ends inside its slot, whatever the reader left there.
  for (uint32_t f = 0; f < 3; ++f) buffer[(f + 1) * kNavField - 1] = 0;
  if (count > 0 && read == ZK_OK && (kind == 3 || kind == 4)) {
    record->kind = kind;
    // Kind 4 takes the name from the first slot and kind 3 from the third; the second slot gives
    // the text for both.
    const char* source = kind == 4 ? buffer : buffer + 2 * kNavField;
    char* name = buffer + 4 * kNavField;
    uint32_t n = 0;
    while (n + 1 < kNavName && source[n]) ++n;
    eng_memcpy(name, source, n);
    name[n] = 0;
    fold_breaks(name);
    // The new copy is made before the old string is freed, so running out of memory never leaves
    // the record pointing at freed memory.
    char* folded = copy_field(ctx, name, kNavName);
    if (folded) {
      eng_pool_free(pool_of(ctx), record->name);
      record->name = folded;
      char* text = copy_field(ctx, buffer + kNavField, kNavField);
      if (text) {
        eng_pool_free(pool_of(ctx), record->text);
        record->text = text;
        result = ZK_OK;
      }
    }
  }
  eng_pool_free(pool_of(ctx), buffer);
  return result;
}

BufferRecord* lay_buf_alloc(ZkEngineContext* ctx) { return alloc_record<BufferRecord>(ctx); }
BufferRecord* lay_buf_alloc_b(ZkEngineContext* ctx) { return lay_buf_alloc(ctx); }

int lay_buf_init(BufferRecord* record) {
  if (record) *record = BufferRecord{};
  return ZK_OK;
}

// Empties the record but keeps it for reuse, whereas lay_buf_free gives up the record too.
int lay_buf_clear(ZkEngineContext* ctx, BufferRecord* record) {
  if (!ctx || !ctx->globals || !ctx->globals->viewer) return ZK_ERR_GENERAL;
  if (!record) return ZK_OK;
  eng_pool_free(pool_of(ctx), record->data);
  // No size may outlive its data: a writer trusting it would write through null.
  *record = BufferRecord{};
  return ZK_OK;
}

int lay_buf_free(ZkEngineContext* ctx, BufferRecord* record) {
  if (!ctx || !ctx->globals || !ctx->globals->viewer || !record) return ZK_ERR_GENERAL;
  eng_pool_free(pool_of(ctx), record->data);
  eng_pool_free(pool_of(ctx), record);
  return ZK_OK;
}

Entry16* lay_entry16_alloc(ZkEngineContext* ctx) { return alloc_record<Entry16>(ctx); }

int lay_entry16_init(Entry16* record) {
  if (!record) return ZK_ERR_GENERAL;
  *record = Entry16{};
  return ZK_OK;
}

// Having nothing to free counts as success here, unlike in the other free functions.
int lay_entry16_free(ZkEngineContext* ctx, Entry16* record) {
  if (!record || !ctx || !ctx->globals) return ZK_OK;
  eng_pool_free(pool_of(ctx), record->data);
  eng_pool_free(pool_of(ctx), record);
  return ZK_OK;
}

// Leaves either a list with two zeroed places in *list or, once allocation has begun and failed,
// null.
int lay_doc_places_init(ZkEngineContext* ctx, ZkPtrArray** list) {
  if (!ctx || !ctx->globals || !list) return ZK_ERR_GENERAL;
  *list = alloc_record<ZkPtrArray>(ctx);
  if (!*list) return ZK_ERR_GENERAL;
  if (eng_ptrarray_init(ctx, *list, 4, 1) != ZK_OK) {
    eng_pool_free(pool_of(ctx), *list);
    *list = nullptr;
    return ZK_ERR_GENERAL;
  }
  for (int i = 0; i < 2; ++i) {
    auto* place = alloc_record<uint8_t>(ctx, kPlaceSize);
    if (!place) {
      lay_doc_places_free(ctx, *list);
      *list = nullptr;
      return ZK_ERR_NO_MEMORY;
    }
    // The zeroes matter to lay_doc_places_free, which takes one word of the place as a pointer to
    // free.
    eng_memset(place, 0, kPlaceSize);
    if (eng_array_append(ctx, *list, place) != ZK_OK) {
      // The place is not in the list yet, so freeing the list would miss it.
      eng_pool_free(pool_of(ctx), place);
      lay_doc_places_free(ctx, *list);
      *list = nullptr;
      return ZK_ERR_GENERAL;
    }
  }
  return ZK_OK;
}

int lay_doc_places_free(ZkEngineContext* ctx, ZkPtrArray* list) {
  if (!ctx || !ctx->globals) return ZK_ERR_GENERAL;
  if (!list) {
    ctx->globals->list_error = ZK_ERR_GENERAL;
    return ZK_ERR_GENERAL;
  }
  for (uint32_t i = 0; i < list->count; ++i) {
    // Seen as 22 words of 8 bytes; word 20 lies at byte 160, inside the 176.
    auto* place = static_cast<uint64_t*>(list->items[i]);
    if (!place) continue;
    eng_pool_free(pool_of(ctx), reinterpret_cast<void*>(place[20]));  // its 21st word owns a block
    eng_pool_free(pool_of(ctx), place);
  }
  eng_ptrarray_free(ctx, list);
  eng_pool_free(pool_of(ctx), list);
  return ZK_OK;
}
