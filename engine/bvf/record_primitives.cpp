// The forms BVF records are built from: big-endian numbers, counted strings,
// string lists, date-time records and digest blocks.
#include <zlib.h>

#include "engine/bvf/zkbvf.h"

namespace {

constexpr uint16_t kDateTimeTag = 0x0010;

// Kind 0 is SHA-1 and kind 1 is CRC-32, as bvf_digest_compute treats them; a new kind has to be
// added in both places.
bool digest_kind_known(uint8_t kind) { return kind == 0 || kind == 1; }

// There is one SHA-1 state per context, so two running hashes in the same context would overwrite
// each other.
BvfSha1State* state_of(ZkEngineContext* ctx) {
  BvfStateBlock* s = eng_bvf_state(ctx);
  return s ? &s->sha1 : nullptr;
}

}  // namespace

void bvf_put_be32(uint32_t value, uint8_t* out) {
  out[0] = static_cast<uint8_t>(value >> 24);
  out[1] = static_cast<uint8_t>(value >> 16);
  out[2] = static_cast<uint8_t>(value >> 8);
  out[3] = static_cast<uint8_t>(value);
}

// The value is stored even when the call fails. Bit 31 is refused so that accepted values also fit
// an int32_t: 7F FF FF FF passes, 80 00 00 00 does not.
int32_t bvf_be32(const uint8_t* b, uint32_t* out) {
  uint32_t v = uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
  *out = v;
  return v & 0x80000000u ? ZK_ERR_BVF_NO_STATE : ZK_OK;
}

uint16_t bvf_be16(const uint8_t* b) { return static_cast<uint16_t>(b[0] << 8 | b[1]); }

int32_t bvf_read_be32(BvfFile file, uint32_t* out) {
  uint8_t b[4];
  if (bvf_fread(b, 1, 4, file) != 4) return ZK_ERR_BVF_MALFORMED;
  return bvf_be32(b, out);
}

int32_t bvf_read_be16(BvfFile file, uint16_t* out) {
  int32_t hi = bvf_fgetc(file);
  // A failed first read counts as a failed second one, so the single test below covers both.
  int32_t lo = hi < 0 ? -1 : bvf_fgetc(file);
  if (lo < 0) return ZK_ERR_BVF_MALFORMED;
  *out = static_cast<uint16_t>(hi << 8 | lo);
  return ZK_OK;
}

// ---------------------------------------------------------------- counted strings

void bvf_cstr_init(BvfCountedString* s, ZkEngineContext* ctx) {
  // Initialisation has to come before any set or read, because these free the old data through the
  // stored context.
  s->length = 0;
  s->data = nullptr;
  s->ctx = ctx;
}

// The length must fit the 16-bit count, so more than 0xFFFF bytes are refused. With n = 0 the
// string becomes null with length 0, without an allocation.
int32_t bvf_cstr_set_bytes(BvfCountedString* s, const char* bytes, uint32_t n) {
  if (n > 0xFFFF) return ZK_ERR_BVF_ARGUMENT;
  char* copy = nullptr;
  if (n) {
    copy = static_cast<char*>(bvf_malloc(n + 1, s->ctx));
    if (!copy) return ZK_ERR_NO_MEMORY;
    bvf_memcpy(copy, bytes, n);
    copy[n] = 0;
  }
  // The old text is freed only after the copy exists. A failed allocation thus changes nothing,
  // and bytes may even point into the old text.
  bvf_free_if(s->data, s->ctx);
  s->data = copy;
  s->length = static_cast<uint16_t>(n);
  return ZK_OK;
}

int32_t bvf_cstr_set(BvfCountedString* s, const char* text) {
  if (!s) return ZK_ERR_BVF_NO_STATE;
  return bvf_cstr_set_bytes(s, text, text ? bvf_strlen(text) : 0);
}

void bvf_cstr_free(BvfCountedString* s) {
  if (!s) return;
  bvf_free_if(s->data, s->ctx);
  s->data = nullptr;
  s->length = 0;
}

const char* bvf_cstr_data(const BvfCountedString* s) { return s ? s->data : nullptr; }

// Writes a two-byte big-endian length and the bytes, without a terminator: "abc" becomes 00 03 61
// 62 63 and *written is 5. There is no bound here, so out must have the room that bvf_cstr_size
// reports.
void bvf_cstr_write(const BvfCountedString* s, uint8_t* out, uint32_t* written) {
  uint16_t n = s->data ? s->length : 0;
  out[0] = static_cast<uint8_t>(n >> 8);
  out[1] = static_cast<uint8_t>(n);
  if (n) bvf_memcpy(out + 2, s->data, n);
  *written = n + 2u;
}

void bvf_cstr_size(const BvfCountedString* s, uint32_t* size) { *size = s->data ? s->length + 2u : 2u; }

// *consumed is set only on success, so a caller must not advance by it after an error.
int32_t bvf_cstr_read(BvfCountedString* s, const uint8_t* in, uint32_t available, uint32_t* consumed) {
  if (available < 2) return ZK_ERR_BVF_MALFORMED;
  uint16_t n = bvf_be16(in);
  if (n == 0) {  // an empty string keeps what the target held
    *consumed = 2;
    return ZK_OK;
  }
  // The subtraction cannot wrap, as fewer than two bytes were turned away above. With 5 bytes
  // available, a length of 3 fits and 4 is malformed.
  if (n > available - 2) return ZK_ERR_BVF_MALFORMED;
  int32_t r = bvf_cstr_set_bytes(s, reinterpret_cast<const char*>(in + 2), n);
  if (r != ZK_OK) return r;
  *consumed = n + 2u;
  return ZK_OK;
}

// ---------------------------------------------------------------- string lists

void bvf_strlist_init(BvfStringList* list, ZkEngineContext* ctx) {
  list->count = 0;
  list->items = nullptr;
  list->ctx = ctx;
}

void bvf_strlist_free(BvfStringList* list) {
  if (!list) return;
  for (uint32_t i = 0; list->items && i < list->count; ++i) bvf_cstr_free(&list->items[i]);
  bvf_free_if(list->items, list->ctx);
  list->items = nullptr;
  list->count = 0;
}

// A count that cannot fit is refused with the old list intact; after that point the old list is
// gone. A later failure leaves a partly read list that bvf_strlist_free can release.
int32_t bvf_strlist_read(BvfStringList* list, const uint8_t* in, uint32_t available, uint32_t* consumed) {
  if (available < 2) return ZK_ERR_BVF_MALFORMED;
  uint16_t count = bvf_be16(in);
  // Every string takes at least its two length bytes.
  if (uint64_t(count) * 2 > available - 2) return ZK_ERR_BVF_MALFORMED;
  bvf_strlist_free(list);
  uint32_t pos = 2;
  if (count) {
    list->items = static_cast<BvfCountedString*>(bvf_calloc(count, sizeof(BvfCountedString), list->ctx));
    if (!list->items) return ZK_ERR_NO_MEMORY;
    // The count is set before the strings are read, so that freeing the list after a failure
    // reaches the ones already read.
    list->count = count;
    // All items are initialised first because each needs its context, both for reading and for
    // being freed unread.
    for (uint32_t i = 0; i < count; ++i) bvf_cstr_init(&list->items[i], list->ctx);
    for (uint32_t i = 0; i < count; ++i) {
      uint32_t used = 0;
      // Each read takes no more than it was offered, so pos never passes available and the
      // difference cannot wrap.
      int32_t r = bvf_cstr_read(&list->items[i], in + pos, available - pos, &used);
      if (r != ZK_OK) return r;
      pos += used;
    }
  }
  *consumed = pos;
  return ZK_OK;
}

// Returns a pointer into name, not a copy. "a.b.html" gives "html"; "a." and "a" give null.
const char* bvf_name_extension(const char* name) {
  const char* dot = bvf_strrchr(name, '.');
  return dot && dot[1] ? dot + 1 : nullptr;
}

// Returns the index of the first match. A name without an extension matches the first empty item,
// and one with an extension skips empty items.
int32_t bvf_strlist_find_ext(const BvfStringList* list, const char* name) {
  if (!list || !name) return ZK_ERR_BVF_NO_STATE;
  const char* ext = bvf_name_extension(name);
  for (uint32_t i = 0; i < list->count; ++i) {
    const BvfCountedString& item = list->items[i];
    bool empty = !item.data || item.length == 0;
    if (ext ? !empty && bvf_strcmp(item.data, ext) == 0 : empty) return static_cast<int32_t>(i);
  }
  return ZK_ERR_BVF_NO_STATE;
}

// Only the name is lowered, so the extension must be passed in lower case: "A.HTML" matches "html"
// but not "HTML". An empty extension matches a name that has no dot at all.
int32_t bvf_name_has_suffix(const char* name, const char* extension) {
  if (!name || !*name) return 0;
  uint32_t n = bvf_strlen(name);
  if (!extension || !*extension) return bvf_strchr(name, '.') ? 0 : 1;
  uint32_t e = bvf_strlen(extension);
  // Leaves at least one character before the suffix, so the index of the dot below cannot wrap.
  // For "x.html" n is 6, e is 4 and the dot is looked for at index 1.
  if (n <= e) return 0;
  if (name[n - e - 1] != '.') return 0;
  for (uint32_t i = 0; i < e; ++i)
    if (bvf_tolower(static_cast<uint8_t>(name[n - e + i])) != static_cast<uint8_t>(extension[i])) return 0;
  return 1;
}

// A count of 0 succeeds, even with null bytes.
int32_t bvf_all_digits(const uint8_t* bytes, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i)
    if (!bytes || bytes[i] < '0' || bytes[i] > '9') return ZK_ERR_BVF_NO_STATE;
  return ZK_OK;
}

void bvf_copy_text(char* out, const char* text, uint32_t room) {
  if (!out || room == 0) return;
  uint32_t n = 0;
  // The last byte is kept for the terminator: with room for 4, "jpeg" becomes "jpe". A null text
  // gives an empty string.
  if (text)
    for (; n + 1 < room && text[n]; ++n) out[n] = text[n];
  out[n] = 0;
}

// ---------------------------------------------------------------- date and time

void bvf_datetime_init(BvfDateTime* d) { *d = BvfDateTime{}; }

// The record is a tag, a four-byte length, a flag byte, the fields the flags select and a zero
// byte. Unselected fields keep what d held, so it should be initialised first, and a failure can
// leave it partly filled.
int32_t bvf_datetime_read(BvfDateTime* d, const uint8_t* in, uint32_t available, uint32_t* consumed) {
  if (available < 8 || bvf_be16(in) != kDateTimeTag) return ZK_ERR_BVF_MALFORMED;
  uint32_t length = uint32_t(in[2]) << 24 | uint32_t(in[3]) << 16 | uint32_t(in[4]) << 8 | in[5];
  // The length does not count the six bytes before the flags. A date alone, flags 0xE0, has a
  // length of 6: flags, two year bytes, month, day and the terminator, so 12 bytes are consumed.
  if (length < 2 || length > available - 6) return ZK_ERR_BVF_MALFORMED;
  const uint8_t* p = in + 6;
  const uint8_t* end = p + length;
  uint8_t flags = *p++;
  d->flags = flags;
  auto need = [&](uint32_t n) { return uint32_t(end - p) >= n + 1; };  // the terminator stays
  if (flags & 0x80) {
    if (!need(2)) return ZK_ERR_BVF_MALFORMED;
    d->year = bvf_be16(p);
    p += 2;
  }
  // The rows follow the order of the bytes in the record and must not be rearranged. The limits
  // are inclusive.
  struct Field {
    uint8_t bit, max;
    uint8_t* out;
  } fields[] = {{0x40, 12, &d->month}, {0x20, 31, &d->day}, {0x10, 24, &d->hour}, {0x08, 60, &d->minute}};
  for (const Field& f : fields) {
    if (!(flags & f.bit)) continue;
    if (!need(1) || *p > f.max) return ZK_ERR_BVF_MALFORMED;
    *f.out = *p++;
  }
  if (flags & 0x04) {
    if (!need(4)) return ZK_ERR_BVF_MALFORMED;
    uint32_t fixed = uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
    // The low 12 bits are dropped: 0x0001E800 gives 0x1E, which is 30 seconds.
    uint8_t whole = static_cast<uint8_t>(fixed >> 12);
    if (whole > 60) return ZK_ERR_BVF_MALFORMED;
    d->second = whole;
    p += 4;
  }
  if (flags & 0x02) {
    if (!need(1)) return ZK_ERR_BVF_MALFORMED;
    // The byte is signed: 0xFB is -5 hours.
    auto zone = static_cast<int8_t>(*p);
    if (zone < -24 || zone > 24) return ZK_ERR_BVF_MALFORMED;
    d->zone_hours = zone;
    ++p;
  }
  if (flags & 0x01) {
    if (!need(1) || *p > 60) return ZK_ERR_BVF_MALFORMED;
    d->zone_minutes = *p++;
  }
  // The terminator must be the record's last byte.
  if (end - p != 1 || *p != 0) return ZK_ERR_BVF_MALFORMED;
  *consumed = 6 + length;
  return ZK_OK;
}

int32_t bvf_datetime_format(const BvfDateTime* d, char* buffer, uint32_t size) {
  if (!d || !buffer || size == 0) return ZK_ERR_BVF_NO_STATE;
  if (d->flags == 0) return ZK_ERR_BVF_NO_STATE;
  // Fields whose flag is not set print as 0, so a date alone reads "2024-05-17T00:00:00+00:00",
  // which needs 26 bytes with the terminator.
  auto field = [&](uint8_t bit, unsigned long v) { return d->flags & bit ? v : 0ul; };
  long zone = d->flags & 0x02 ? d->zone_hours : 0;
  // The sign is part of the format and the hours are passed as a magnitude, so -5 prints as "-05"
  // with its leading zero.
  const char* format = zone < 0 ? "%4lu-%02lu-%02luT%02lu:%02lu:%02lu-%02lu:%02lu"
                                : "%4lu-%02lu-%02luT%02lu:%02lu:%02lu+%02lu:%02lu";
  int32_t r = bvf_sprintf(buffer, size, format, field(0x80, d->year), field(0x40, d->month), field(0x20, d->day),
                          field(0x10, d->hour), field(0x08, d->minute), field(0x04, d->second),
                          static_cast<unsigned long>(zone < 0 ? -zone : zone), field(0x01, d->zone_minutes));
  if (r < 0) buffer[0] = 0;  // did not fit: nothing rather than a cut date
  buffer[size - 1] = 0;
  return ZK_OK;
}

// ---------------------------------------------------------------- digest blocks

void bvf_digest_init(BvfDigestBlock* b, ZkEngineContext* ctx) {
  b->kind = 0;
  bvf_memset(b->digest, 0, sizeof b->digest);
  b->ctx = ctx;
}

// The kind is set after the common initialisation, which would reset it to 0.
void bvf_digest_init_kind1(BvfDigestBlock* b, ZkEngineContext* ctx) {
  bvf_digest_init(b, ctx);
  b->kind = 1;
}

// Takes any kind byte; bvf_digest_check_tail does the rejecting of unknown ones.
int32_t bvf_digest_read(BvfDigestBlock* b, const uint8_t* in, uint32_t available, uint32_t* consumed) {
  if (available < 21) return ZK_ERR_BVF_MALFORMED;
  b->kind = in[0];
  bvf_memcpy(b->digest, in + 1, 20);
  *consumed = 21;
  return ZK_OK;
}

void bvf_digest_size(const BvfDigestBlock*, uint32_t* out) { *out = 21; }

// The inner call returns the starting value zlib defines for a CRC-32. The ASCII digits
// "123456789" give 0xCBF43926.
uint32_t bvf_check_value(const uint8_t* bytes, uint32_t count) {
  return static_cast<uint32_t>(crc32(crc32(0L, Z_NULL, 0), bytes, count));
}

int32_t bvf_digest_compute(const uint8_t* bytes, uint32_t count, BvfDigestBlock* b) {
  if (!b || (count && !bytes)) return ZK_ERR_BVF_NO_STATE;
  // A CRC-32 fills only the first four bytes. The others must be zero, because bvf_digest_equal
  // compares all 20.
  bvf_memset(b->digest, 0, sizeof b->digest);
  if (b->kind == 0) return count > 0x7FFFFFFFu ? ZK_ERR_BVF_NO_STATE
                                               : bvf_sha1(bytes, static_cast<int32_t>(count), b->digest, b->ctx);
  if (b->kind == 1) {
    bvf_put_be32(bvf_check_value(bytes, count), b->digest);
    return ZK_OK;
  }
  return ZK_ERR_BVF_NO_STATE;
}

// Returns 0 for equal and 1 for different, as a comparison does, so the result must be tested
// against 0.
int32_t bvf_digest_equal(const BvfDigestBlock* a, const BvfDigestBlock* b) {
  if (!a || !b || a->kind != b->kind) return ZK_ERR_BVF_NO_STATE;
  return bvf_memcmp(a->digest, b->digest, 20) == 0 ? 0 : 1;
}

// The body is the covered bytes, then the 21-byte digest block, then tail bytes that no digest
// covers. With length 100 and tail 4, bytes 0 to 74 are covered and the block starts at 75.
int32_t bvf_digest_check_tail(const uint8_t* body, uint32_t length, uint32_t tail, ZkEngineContext* ctx) {
  if (length < 21 + tail) return ZK_ERR_BVF_MALFORMED;
  uint32_t covered = length - tail - 21;
  BvfDigestBlock stored, computed;
  bvf_digest_init(&stored, ctx);
  uint32_t used = 0;
  bvf_digest_read(&stored, body + covered, 21, &used);
  if (!digest_kind_known(stored.kind)) return ZK_ERR_BVF_MALFORMED;
  bvf_digest_init(&computed, ctx);
  // The stored block names its own algorithm, so the computed one has to take over its kind first.
  computed.kind = stored.kind;
  if (bvf_digest_compute(body, covered, &computed) != ZK_OK) return ZK_ERR_BVF_MALFORMED;
  return bvf_digest_equal(&stored, &computed) == 0 ? ZK_OK : ZK_ERR_BVF_MALFORMED;
}

// ---------------------------------------------------------------- SHA-1 of the context

int32_t bvf_sha1_init(ZkEngineContext* ctx) {
  BvfSha1State* s = state_of(ctx);
  if (!s) return ZK_ERR_BVF_NO_STATE;
  bvf_sha1_state_init(s);
  return ZK_OK;
}

// Needs bvf_sha1_init before it and may be called repeatedly until bvf_sha1_final. 150 bytes go in
// as 64, 64 and 22.
int32_t bvf_sha1_update(const uint8_t* bytes, int32_t count, ZkEngineContext* ctx) {
  BvfSha1State* s = state_of(ctx);
  if (!s || count < 0 || (count > 0 && !bytes)) return ZK_ERR_BVF_NO_STATE;
  // Fed in pieces of at most one block.
  for (int32_t done = 0; done < count; done += 64)
    bvf_sha1_state_update(s, bytes + done, static_cast<size_t>(count - done < 64 ? count - done : 64));
  return ZK_OK;
}

int32_t bvf_sha1_final(uint8_t* out, ZkEngineContext* ctx) {
  BvfSha1State* s = state_of(ctx);
  if (!s || !out) return ZK_ERR_BVF_NO_STATE;
  bvf_sha1_state_final(s, out);
  return ZK_OK;
}

// Restarts the context's shared state, so it must not be called between the init and final of
// another hash in the same context.
int32_t bvf_sha1(const uint8_t* bytes, int32_t count, uint8_t* out, ZkEngineContext* ctx) {
  int32_t r = bvf_sha1_init(ctx);
  if (r == ZK_OK) r = bvf_sha1_update(bytes, count, ctx);
  if (r == ZK_OK) r = bvf_sha1_final(out, ctx);
  return r;
}
