// Renderable MIME types, the line-break rule sets of flows and the sorted
// 16-bit character sets that fill them.
#include <initializer_list>

#include "engine/compose/zkcompose.h"
#include "engine/zkengine.h"

namespace {

// Answers which MIME types count as renderable and manages arrays of 16-bit units in the context's
// pool. The append calls share one path: grow makes a larger copy, the new units go behind the
// old, the old array is freed and the whole is sorted in place. Caller pointers and counts change
// only at the end, so a failed allocation leaves the old array intact. lay_wstr_set differs: it
// replaces the string, keeps the given order and drops the old one first.
ZkMemPool* pool_of(ZkEngineContext* ctx) { return &ctx->globals->pool; }

uint16_t* alloc_units(ZkEngineContext* ctx, uint64_t units) {
  // The size is worked out in 64 bits, so up to 0x7FFFFFFF units pass and a larger request fails
  // here instead of wrapping in the 32-bit cast.
  if (units * 2 > UINT32_MAX) {
    ctx->globals->last_error = ZK_ERR_NO_MEMORY;
    return nullptr;
  }
  return static_cast<uint16_t*>(eng_record_alloc(ctx, static_cast<uint32_t>(units * 2)));
}

// Insertion sort over count + 1 units: each element moves right past the
// smaller ones that follow it (the sentinel stops the walk).
void sort_with_sentinel(uint16_t* a, uint32_t count) {
  // This writes one slot past the counted units, so the array needs count + 1 slots even when
  // count is 0.
  a[count] = 0xFFFF;
  for (uint32_t i = count; i-- > 0;) {
    uint16_t v = a[i];
    uint32_t j = i;
    // Everything right of i is already in order. With {3, 1, 2}, the 2 and the 1 stay put, then 3
    // moves past both and gives {1, 2, 3}. Equal values do not pass each other, and duplicates are
    // kept.
    while (j + 1 < count && a[j + 1] < v) {
      a[j] = a[j + 1];
      ++j;
    }
    a[j] = v;
  }
}

// A new array of old + added units and the sentinel slot, the old units
// copied in front.
uint16_t* grow(ZkEngineContext* ctx, uint16_t* old, uint32_t old_count, uint32_t added) {
  uint16_t* a = alloc_units(ctx, uint64_t(old_count) + added + 1);
  if (!a) return nullptr;
  // The byte count cannot wrap, because alloc_units has already refused any total above 0x7FFFFFFF
  // units.
  if (old && old_count) eng_memcpy(a, old, old_count * 2);
  return a;
}

int free_sets(ZkEngineContext* ctx, std::initializer_list<RuleSet16*> sets) {
  if (!ctx || !ctx->globals) return ZK_ERR_GENERAL;
  for (RuleSet16* set : sets) {
    eng_pool_free(pool_of(ctx), set->chars);
    *set = RuleSet16{};
  }
  return ZK_OK;
}

}  // namespace

int lay_mime_is_renderable(void*, const char* mime, uint32_t* out) {
  // An unlisted type is not an error: the call returns ZK_OK with *out at 0.
  if (!mime || !out) return ZK_ERR_ARGUMENT;
  static const char* const kTypes[] = {"image/png", "image/jpeg", "application/x-bvf-flip-animation", "video/mp4"};
  *out = 0;
  for (const char* t : kTypes)
    if (eng_strcmp(mime, t) == 0) *out = 1;
  return ZK_OK;
}

// Overwrites the record without freeing its sets, so it is meant for a record that owns no arrays
// yet.
int lay_strtriple_init(RuleSetRecord* record) {
  if (!record) return ZK_ERR_GENERAL;
  *record = RuleSetRecord{};
  record->rules_enabled = 1;
  return ZK_OK;
}

int lay_strpair3_init(RuleAdditions* record) {
  if (!record) return ZK_ERR_GENERAL;
  *record = RuleAdditions{};
  return ZK_OK;
}

int lay_strtriple_free(ZkEngineContext* ctx, RuleSetRecord* record) {
  if (!record) return ZK_ERR_GENERAL;
  return free_sets(ctx, {&record->start_forbidden, &record->end_forbidden, &record->hanging});
}

int lay_strpair3_free(ZkEngineContext* ctx, RuleAdditions* record) {
  if (!ctx || !ctx->globals || !record) return ZK_ERR_GENERAL;
  for (auto& part : record->parts) {
    eng_pool_free(pool_of(ctx), part.units);
    part.units = nullptr;
    part.length = 0;
  }
  return ZK_OK;
}

int lay_wstr_append_sjis(ZkEngineContext* ctx, const uint8_t* bytes, uint32_t length, uint16_t** io_array,
                         uint32_t* io_count) {
  if (!ctx || !ctx->globals || !io_array || !io_count) return ZK_ERR_GENERAL;
  if (!bytes) return ZK_OK;
  // First pass: count the characters, where a lead byte takes the next byte with it. The bytes 41
  // 82 A0 give two units.
  uint32_t added = 0;
  for (uint32_t i = 0; i < length; ++i, ++added)
    if ((bytes[i] >= 0x80 && bytes[i] <= 0x9F) || bytes[i] >= 0xE0) ++i;
  uint16_t* a = grow(ctx, *io_array, *io_count, added);
  if (!a) return ZK_ERR_NO_MEMORY;
  uint32_t n = *io_count;
  // The bound on n keeps the writes inside the counted slots even if the decoder splits the bytes
  // differently from the first pass. Slots it leaves over become zeros, which the sort moves to
  // the front.
  for (uint32_t i = 0; i < length && n < *io_count + added;) {
    // A lead byte at the very end has no trail byte to read.
    uint8_t pair[3] = {bytes[i], uint8_t(i + 1 < length ? bytes[i + 1] : 0), 0};
    uint16_t unit = 0;
    uint32_t used = eng_sjis_get_char(pair, &unit);
    a[n++] = unit;
    // A decoder result of 0 still advances one byte, otherwise the loop would stay on the same
    // byte.
    i += used ? used : 1;
  }
  while (n < *io_count + added) a[n++] = 0;
  eng_pool_free(pool_of(ctx), *io_array);
  sort_with_sentinel(a, n);
  *io_array = a;
  *io_count = n;
  return ZK_OK;
}

int lay_wstr_append_wide(ZkEngineContext* ctx, const uint16_t* chars, uint32_t count, uint16_t** io_array,
                         uint32_t* io_count) {
  if (!ctx || !ctx->globals || !io_array || !io_count) return ZK_ERR_GENERAL;
  if (!chars) return ZK_OK;
  uint16_t* a = grow(ctx, *io_array, *io_count, count);
  if (!a) return ZK_ERR_NO_MEMORY;
  eng_memcpy(a + *io_count, chars, count * 2);
  uint32_t n = *io_count + count;
  eng_pool_free(pool_of(ctx), *io_array);
  sort_with_sentinel(a, n);
  // Must follow the sort, which puts 0xFFFF in this slot; arrays built here end in 0 instead.
  a[n] = 0;
  *io_array = a;
  *io_count = n;
  return ZK_OK;
}

int lay_wstr_append_mb(ZkEngineContext* ctx, const char* string, uint8_t encoding, uint16_t** io_array,
                       uint32_t* io_count) {
  if (!ctx || !ctx->globals || !io_array || !io_count) return ZK_ERR_GENERAL;
  if (!string) return ZK_OK;
  uint32_t units = 0;
  uint16_t* wide = eng_bytes_dup_utf16(ctx, reinterpret_cast<const uint8_t*>(string), eng_strlen(string), encoding,
                                       &units);
  if (!wide) {
    ctx->globals->last_error = ZK_ERR_NO_MEMORY;
    return ZK_ERR_GENERAL;
  }
  int r = lay_wstr_append_wide(ctx, wide, units, io_array, io_count);
  // The converted text is only a temporary, since the append copies it, so it is freed whether or
  // not the append worked.
  eng_pool_free(pool_of(ctx), wide);
  return r == ZK_OK ? ZK_OK : ZK_ERR_GENERAL;
}

int lay_wstr_set(ZkEngineContext* ctx, const uint16_t* chars, uint32_t count, uint16_t** io_string,
                 uint32_t* out_count) {
  if (!ctx || !ctx->globals || !io_string || !out_count) return ZK_ERR_GENERAL;
  // The old string goes before the new one is copied, so chars must not point into it. If the
  // allocation then fails, the caller is left with null and a count of 0.
  eng_pool_free(pool_of(ctx), *io_string);
  *io_string = nullptr;
  *out_count = 0;
  if (!chars) return ZK_OK;
  uint16_t* copy = alloc_units(ctx, uint64_t(count) + 1);
  if (!copy) return ZK_ERR_NO_MEMORY;
  eng_memcpy(copy, chars, count * 2);
  copy[count] = 0;
  *io_string = copy;
  *out_count = count;
  return ZK_OK;
}

int lay_wstr_assign(ZkEngineContext* ctx, const uint16_t* chars, uint32_t count, uint16_t** io_string,
                    uint32_t* out_count) {
  return lay_wstr_set(ctx, chars, count, io_string, out_count) == ZK_OK ? ZK_OK : ZK_ERR_GENERAL;
}
