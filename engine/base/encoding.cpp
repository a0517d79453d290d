// Conversion between Shift_JIS, UTF-8 and 16-bit text. Decoding never fails:
// unmappable characters become spaces, malformed UTF-8 decodes byte by byte.
// The bounded forms never read past the length they are given.
#include "engine/base/enc_tables.h"
#include "engine/command/zkcommand.h"
#include "engine/zkengine.h"

namespace {

constexpr uint32_t kUnbounded = UINT32_MAX;

bool sjis_lead(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
bool continuation(uint8_t b) { return (b & 0xC0) == 0x80; }

uint16_t sjis_two(uint32_t code) {
  if (code >= 0x8140 && code <= 0x9FFF) return kSjisDecode81[code - 0x8140];
  if (code >= 0xE040 && code <= 0xEFFF) return kSjisDecodeE0[code - 0xE040];
  if (code >= 0xF040 && code <= 0xFCFF) return kSjisDecodeF0[code - 0xF040];
  return 0;
}

// One Shift_JIS character from at most avail bytes.
uint32_t sjis_get(const uint8_t* p, uint32_t avail, uint16_t* out) {
  uint8_t b = p[0];
  if (sjis_lead(b)) {
    // A trail that is cut off, or below the trail range, is not taken: it may
    // be a terminator or markup.
    if (avail < 2 || p[1] < 0x40) {
      *out = 0x20;
      return 1;
    }
    uint16_t u = sjis_two(b * 256u + p[1]);
    *out = u ? u : 0x20;
    return 2;
  }
  if ((b >= 0x20 && b <= 0x7E) || (b >= 0xA1 && b <= 0xDF)) {
    *out = kSjisDecodeSingle[b];
    return 1;
  }
  *out = (b == 0 || b == 0x09 || b == 0x0A || b == 0x0D) ? b : 0x20;
  return 1;
}

// One UTF-8 character from at most avail bytes; 0 in *cut when a sequence
// runs past avail (the lead then decodes alone).
uint32_t utf8_get(const uint8_t* p, uint32_t avail, uint16_t* out, bool* cut = nullptr) {
  uint8_t b = p[0];
  if (cut) *cut = false;
  if ((b & 0xE0) == 0xC0) {
    if (avail >= 2 && continuation(p[1])) {
      *out = static_cast<uint16_t>(((b & 0x1F) << 6) | (p[1] & 0x3F));
      return 2;
    }
    if (avail < 2 && cut) *cut = true;
  } else if ((b & 0xF0) == 0xE0) {
    if (avail >= 2 && continuation(p[1])) {
      if (avail >= 3 && continuation(p[2])) {
        *out = static_cast<uint16_t>(((b & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F));
        return 3;
      }
      if (avail < 3 && cut) *cut = true;
    } else if (avail < 2 && cut) {
      *cut = true;
    }
  }
  *out = b;
  return 1;
}

uint32_t utf8_len(uint16_t u) { return u <= 0x7F ? 1 : u <= 0x7FF ? 2 : 3; }

uint32_t utf8_put(uint16_t u, uint8_t* out, uint32_t room) {
  uint32_t n = utf8_len(u);
  if (room < n || !out) return n;
  if (n == 1) {
    out[0] = static_cast<uint8_t>(u);
  } else if (n == 2) {
    out[0] = static_cast<uint8_t>(0xC0 | (u >> 6));
    out[1] = static_cast<uint8_t>(0x80 | (u & 0x3F));
  } else {
    out[0] = static_cast<uint8_t>(0xE0 | (u >> 12));
    out[1] = static_cast<uint8_t>(0x80 | ((u >> 6) & 0x3F));
    out[2] = static_cast<uint8_t>(0x80 | (u & 0x3F));
  }
  return n;
}

uint16_t sjis_code(uint16_t u) {
  if (u < 0x20 || u == 0x7F || u == 0x80 || (u >= 0xFD && u <= 0xFF)) return u == 0 ? 0x20 : u;
  const uint16_t* page = kSjisEncodePages[u >> 8];
  if (!page) return 0x20;
  uint16_t code = page[u & 0xFF];
  return code ? code : 0x20;
}

uint32_t sjis_put(uint16_t u, uint8_t* out, uint32_t room) {
  uint16_t code = sjis_code(u);
  if (code > 0xFF) {
    if (room >= 2 && out) {
      out[0] = static_cast<uint8_t>(code >> 8);
      out[1] = static_cast<uint8_t>(code);
    }
    return 2;
  }
  if (room >= 1 && out) out[0] = static_cast<uint8_t>(code);
  return 1;
}

template <typename T>
uint32_t length_of(const T* s, uint32_t count) {
  if (count) return count;
  uint32_t n = 0;
  while (s[n]) ++n;
  return n;
}

template <typename T>
uint32_t bounded_length(const T* s, uint32_t limit) {
  uint32_t n = 0;
  while (n < limit && s[n]) ++n;
  return n;
}

ZkEngineGlobals* globals_of(ZkEngineContext* ctx) { return ctx ? ctx->globals : nullptr; }

void* pool_alloc(ZkEngineGlobals* g, uint64_t size) {
  if (!g) return nullptr;
  void* p = size <= UINT32_MAX ? eng_pool_alloc(&g->pool, static_cast<uint32_t>(size)) : nullptr;
  if (!p) g->last_error = ZK_ERR_NO_MEMORY;
  return p;
}

uint16_t* utf8_dup_utf16(ZkEngineGlobals* g, const uint8_t* utf8, uint32_t* out_units) {
  if (out_units) *out_units = 0;
  if (!g || !utf8) return nullptr;
  uint32_t chars = eng_utf8_char_count(utf8, 0);
  auto* out = static_cast<uint16_t*>(pool_alloc(g, 2ull * chars + 2));
  if (!out) return nullptr;
  uint32_t n = eng_utf8_to_utf16(utf8, 0, out, chars + 1);
  if (n == 0) {
    eng_pool_free(&g->pool, out);
    return nullptr;
  }
  if (out_units) *out_units = n;
  return out;
}

uint8_t* utf16_dup_utf8(ZkEngineGlobals* g, const uint16_t* s, uint32_t* out_bytes) {
  if (out_bytes) *out_bytes = 0;
  if (!g || !s || !s[0]) return nullptr;
  uint32_t units = eng_wcslen(s);
  auto* out = static_cast<uint8_t*>(pool_alloc(g, 3ull * units + 1));
  if (!out) return nullptr;
  uint32_t n = eng_utf16_to_utf8(s, units, out, 3 * units + 1);
  if (out_bytes) *out_bytes = n;
  return out;
}

}  // namespace

uint32_t eng_utf8_put_char(const uint16_t* unit, uint8_t* out, uint32_t room) {
  return unit ? utf8_put(*unit, out, room) : 0;
}

uint32_t eng_utf8_get_char(const uint8_t* bytes, uint16_t* out) {
  if (!bytes) return 0;
  uint16_t u;
  // Continuation bytes are read one at a time, so a terminator ends the
  // sequence before anything past it is read.
  uint32_t n = utf8_get(bytes, kUnbounded, &u);
  if (out) *out = u;
  return n;
}

uint32_t eng_sjis_put_char(const uint16_t* unit, uint8_t* out, uint32_t room) {
  return unit ? sjis_put(*unit, out, room) : 0;
}

uint32_t eng_sjis_get_char(const uint8_t* bytes, uint16_t* out) {
  if (!bytes) return 0;
  uint16_t u;
  uint32_t n = sjis_get(bytes, sjis_lead(bytes[0]) && bytes[1] ? 2 : 1, &u);
  if (out) *out = u;
  return n;
}

uint32_t eng_utf8_char_to_sjis(const uint8_t* utf8, uint8_t* out) {
  if (!utf8) return 0;
  uint16_t u;
  uint32_t n = utf8_get(utf8, kUnbounded, &u);
  sjis_put(u, out, 2);
  return n;
}

uint32_t eng_utf8_char_sjis_code(const uint8_t* utf8, uint32_t* utf8_length, uint32_t* code) {
  if (!utf8) return 0;
  uint16_t u;
  uint32_t n = utf8_get(utf8, kUnbounded, &u);
  if (utf8_length) *utf8_length = n;
  uint16_t c = sjis_code(u);
  if (code) *code = c;
  return c > 0xFF ? 2 : 1;
}

uint32_t eng_surrogates_combine(uint32_t value) {
  uint32_t low = value & 0xFFFF;
  if (low < 0xD800 || low > 0xDFFF) return value;
  return 0x10000 + ((((value >> 16) & 0x3FF) << 10) | (value & 0x3FF));
}

uint32_t eng_utf16_utf8_size(const uint16_t* s, uint32_t count) {
  if (!s) return 0;
  uint32_t n = length_of(s, count), size = 0;
  for (uint32_t i = 0; i < n; ++i) size += utf8_len(s[i]);
  return size;
}

uint32_t eng_utf16_sjis_size(const uint16_t* s, uint32_t count) {
  if (!s) return 0;
  uint32_t n = length_of(s, count), size = 0;
  for (uint32_t i = 0; i < n; ++i) size += sjis_code(s[i]) > 0xFF ? 2 : 1;
  return size;
}

uint32_t eng_utf8_char_count(const uint8_t* bytes, uint32_t count) {
  if (!bytes) return 0;
  uint32_t n = length_of(bytes, count), chars = 0;
  for (uint32_t i = 0; i < n; ++chars) {
    uint16_t u;
    i += utf8_get(bytes + i, n - i, &u);
  }
  return chars;
}

uint32_t eng_sjis_char_count(const uint8_t* bytes, uint32_t count) {
  if (!bytes) return 0;
  uint32_t n = length_of(bytes, count), chars = 0;
  for (uint32_t i = 0; i < n; ++chars) {
    uint16_t u;
    i += sjis_get(bytes + i, n - i, &u);
  }
  return chars;
}

uint32_t eng_utf8_sizes(const uint8_t* bytes, uint32_t n, uint32_t* out_count) {
  if (out_count) *out_count = n ? eng_utf8_char_count(bytes, n) : 0;
  return n;
}

int32_t eng_wcs_byte_size(const uint16_t* s) {
  if (!s) return 0;
  for (uint32_t i = 0; i < 5000; ++i)
    if (!s[i]) return static_cast<int32_t>(2 * i);
  return ZK_ERR_NOTHING;  // no terminator in reach: not a size
}

int eng_utf8_measure(const uint8_t* s, uint32_t limit, uint32_t* out_bytes, uint32_t* out_chars,
                     uint32_t* out_sjis_bytes) {
  if (out_bytes) *out_bytes = 0;
  if (out_chars) *out_chars = 0;
  if (out_sjis_bytes) *out_sjis_bytes = 0;
  if (!s) return ZK_ERR_GENERAL;
  if (limit == 0) limit = 0xFFFF;
  uint32_t pos = 0, chars = 0, sjis = 0;
  while (pos < limit && s[pos] && chars < 0xFFFF) {
    uint16_t u;
    bool cut;
    uint32_t n = utf8_get(s + pos, limit - pos, &u, &cut);
    if (cut) return ZK_ERR_GENERAL;  // the character would end beyond the limit
    pos += n;
    ++chars;
    sjis += sjis_code(u) > 0xFF ? 2 : 1;
  }
  if (out_bytes) *out_bytes = pos;
  if (out_chars) *out_chars = chars;
  if (out_sjis_bytes) *out_sjis_bytes = sjis;
  return ZK_OK;
}

uint32_t eng_utf16_to_utf8(const uint16_t* in, uint32_t count, uint8_t* out, uint32_t capacity) {
  if (!in || !out || capacity == 0) return 0;
  uint32_t n = length_of(in, count), written = 0;
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t room = capacity - written - 1;
    uint32_t len = utf8_len(in[i]);
    if (len > room) break;
    written += utf8_put(in[i], out + written, room);
  }
  out[written] = 0;
  return written;
}

uint32_t eng_utf16_to_sjis(const uint16_t* in, uint32_t count, uint8_t* out, uint32_t capacity) {
  if (!in || !out || capacity == 0) return 0;
  uint32_t n = length_of(in, count), written = 0;
  for (uint32_t i = 0; i < n && in[i]; ++i) {
    uint32_t room = capacity - written - 1;
    uint32_t len = sjis_code(in[i]) > 0xFF ? 2 : 1;
    if (len > room) break;
    written += sjis_put(in[i], out + written, room);
  }
  out[written] = 0;
  return written;
}

uint32_t eng_utf8_to_utf16(const uint8_t* in, uint32_t count, uint16_t* out, uint32_t capacity) {
  if (!in || !out || capacity == 0) return 0;
  uint32_t n = length_of(in, count), written = 0;
  for (uint32_t i = 0; i < n && in[i] && written < capacity - 1;) {
    uint16_t u;
    i += utf8_get(in + i, n - i, &u);
    out[written++] = u;
  }
  out[written] = 0;
  return written;
}

uint32_t eng_sjis_to_utf16(const uint8_t* in, uint32_t count, uint16_t* out, uint32_t capacity) {
  if (!in || !out || capacity == 0) return 0;
  uint32_t n = length_of(in, count), written = 0;
  for (uint32_t i = 0; i < n && in[i] && written < capacity - 1;) {
    uint16_t u;
    i += sjis_get(in + i, n - i, &u);
    out[written++] = u;
  }
  out[written] = 0;
  return written;
}

uint32_t eng_utf8_to_sjis(const uint8_t* in, uint32_t count, uint8_t* out, uint32_t capacity) {
  if (!in || !out || capacity == 0) return 0;
  uint32_t n = length_of(in, count), written = 0;
  for (uint32_t i = 0; i < n && in[i];) {
    uint16_t u;
    uint32_t used = utf8_get(in + i, n - i, &u);
    uint32_t room = capacity - written - 1;
    if ((sjis_code(u) > 0xFF ? 2u : 1u) > room) break;
    written += sjis_put(u, out + written, room);
    i += used;
  }
  out[written] = 0;
  return written;
}

uint32_t eng_sjis_to_utf8(const uint8_t* in, uint32_t count, uint8_t* out, uint32_t capacity) {
  if (!in || !out || capacity == 0) return 0;
  uint32_t n = length_of(in, count), written = 0;
  for (uint32_t i = 0; i < n && in[i];) {
    uint16_t u;
    uint32_t used = sjis_get(in + i, n - i, &u);
    uint32_t room = capacity - written - 1;
    if (utf8_len(u) > room) break;
    written += utf8_put(u, out + written, room);
    i += used;
  }
  out[written] = 0;
  return written;
}

uint32_t eng_sjis_to_utf8_unbounded(const uint8_t* in, uint32_t* out_consumed, uint32_t n,
                                    uint8_t* out) {
  if (out_consumed) *out_consumed = 0;
  if (!in || !out) return 0;
  uint32_t i = 0, written = 0;
  while (i < n) {
    uint16_t u;
    i += sjis_get(in + i, n - i, &u);  // a lead at the last byte does not take a byte beyond n
    written += utf8_put(u, out + written, 3);
  }
  if (out_consumed) *out_consumed = i;
  return written;
}

uint32_t eng_utf8_to_sjis_unbounded(ZkEngineContext* ctx, const uint8_t* in,
                                    uint32_t* out_input_length, uint32_t n, uint8_t* out,
                                    uint32_t* out_unit_count) {
  if (out_input_length) *out_input_length = n;
  if (out_unit_count) *out_unit_count = 0;
  ZkEngineGlobals* g = globals_of(ctx);
  if (!g || !in || !out || n == 0) return 0;
  uint32_t chars = eng_utf8_char_count(in, n);
  auto* units = static_cast<uint16_t*>(pool_alloc(g, 2ull * chars + 2));
  if (!units) return 0;
  uint32_t count = 0;
  for (uint32_t i = 0; i < n; ++count) i += utf8_get(in + i, n - i, &units[count]);
  units[count] = 0;
  uint32_t written = 0;
  for (uint32_t k = 0; k < count; ++k) written += sjis_put(units[k], out + written, 2);
  out[written] = 0;
  eng_pool_free(&g->pool, units);
  if (out_unit_count) *out_unit_count = count;
  return written;
}

uint16_t* eng_bytes_dup_utf16(ZkEngineContext* ctx, const uint8_t* bytes, uint32_t length,
                              uint8_t encoding, uint32_t* out_units) {
  if (out_units) *out_units = 0;
  ZkEngineGlobals* g = globals_of(ctx);
  if (!g || !bytes || (encoding != ENC_SHIFT_JIS && encoding != ENC_UTF8)) return nullptr;
  bool sjis = encoding == ENC_SHIFT_JIS;
  uint32_t n = length_of(bytes, length);
  uint32_t chars = n ? (sjis ? eng_sjis_char_count(bytes, n) : eng_utf8_char_count(bytes, n)) : 0;
  auto* out = static_cast<uint16_t*>(pool_alloc(g, 2ull * chars + 2));
  if (!out) return nullptr;
  out[0] = 0;
  uint32_t units = 0;
  if (n) units = sjis ? eng_sjis_to_utf16(bytes, n, out, chars + 1) : eng_utf8_to_utf16(bytes, n, out, chars + 1);
  if (out_units) *out_units = units;
  return out;
}

uint16_t* eng_utf8_dup_utf16(ZkEngineContext* ctx, const uint8_t* utf8, uint32_t* out_units) {
  return utf8_dup_utf16(globals_of(ctx), utf8, out_units);
}

uint16_t* eng_utf8_dup_utf16(ZkEngineGlobals* globals, const uint8_t* utf8, uint32_t* out_units) {
  return utf8_dup_utf16(globals, utf8, out_units);
}

uint8_t* eng_utf16_dup_utf8(ZkEngineContext* ctx, const uint16_t* s, uint32_t* out_bytes) {
  return utf16_dup_utf8(globals_of(ctx), s, out_bytes);
}

uint8_t* eng_utf16_dup_utf8(ZkEngineGlobals* globals, const uint16_t* s, uint32_t* out_bytes) {
  return utf16_dup_utf8(globals, s, out_bytes);
}

uint16_t* eng_cstr_dup_utf16(ZkEngineContext* ctx, const CountedString* s) {
  ZkEngineGlobals* g = globals_of(ctx);
  if (!g || !s || !s->bytes) return nullptr;
  uint32_t bytes = 0, chars = 0;
  if (eng_utf8_measure(s->bytes, s->length, &bytes, &chars, nullptr) != ZK_OK) return nullptr;
  auto* out = static_cast<uint16_t*>(pool_alloc(g, 2ull * chars + 2));
  if (!out) return nullptr;
  uint32_t n = bytes ? eng_utf8_to_utf16(s->bytes, bytes, out, chars + 1) : 0;
  out[n] = 0;
  if (n < chars) {
    eng_pool_free(&g->pool, out);
    return nullptr;
  }
  return out;
}

uint8_t* eng_utf16_to_sjis_scratch(ZkEngineContext* ctx, const uint16_t* s) {
  ZkEngineGlobals* g = globals_of(ctx);
  if (!g) return nullptr;
  eng_memset(g->scratch_bytes, 0, sizeof g->scratch_bytes);
  if (s) {
    uint32_t n = bounded_length(s, 511);
    if (n) eng_utf16_to_sjis(s, n, g->scratch_bytes, sizeof g->scratch_bytes);
  }
  return g->scratch_bytes;
}

uint8_t* eng_utf16_to_utf8_scratch(ZkEngineContext* ctx, const uint16_t* s) {
  ZkEngineGlobals* g = globals_of(ctx);
  if (!g) return nullptr;
  eng_memset(g->scratch_bytes, 0, sizeof g->scratch_bytes);
  if (s) {
    uint32_t n = bounded_length(s, 511);
    if (n) eng_utf16_to_utf8(s, n, g->scratch_bytes, sizeof g->scratch_bytes);
  }
  return g->scratch_bytes;
}

uint16_t* eng_sjis_to_utf16_scratch(ZkEngineContext* ctx, const uint8_t* s) {
  ZkEngineGlobals* g = globals_of(ctx);
  if (!g) return nullptr;
  eng_memset(g->scratch_units, 0, sizeof g->scratch_units);
  if (s) {
    uint32_t n = bounded_length(s, 1022);
    if (n) eng_sjis_to_utf16(s, n, g->scratch_units, 512);
  }
  return g->scratch_units;
}

uint8_t* eng_sjis_to_utf8_scratch(ZkEngineContext* ctx, const uint8_t* s) {
  ZkEngineGlobals* g = globals_of(ctx);
  if (!g) return nullptr;
  eng_memset(g->scratch_bytes, 0, sizeof g->scratch_bytes);
  if (s) {
    uint32_t n = bounded_length(s, 511);
    if (n) eng_sjis_to_utf8(s, n, g->scratch_bytes, sizeof g->scratch_bytes);
  }
  return g->scratch_bytes;
}

int eng_cstr_set(ZkEngineContext* ctx, CountedString* s, const char* source) {
  ZkEngineGlobals* g = globals_of(ctx);
  if (!g || !s) return ZK_ERR_GENERAL;
  uint32_t n = eng_strlen(source);
  if (n == 0) {
    if (s->bytes) eng_pool_free(&g->pool, s->bytes);
    s->bytes = nullptr;
    s->length = 0;
    return ZK_OK;
  }
  auto* copy = static_cast<uint8_t*>(pool_alloc(g, uint64_t(n) + 1));
  if (!copy) return ZK_ERR_NO_MEMORY;
  eng_memcpy(copy, source, n + 1);
  s->bytes = copy;
  s->length = n;
  return ZK_OK;
}

char* eng_cstr_dup(ZkEngineContext* ctx, const CountedString* s) {
  ZkEngineGlobals* g = globals_of(ctx);
  if (!g || !s) return nullptr;
  auto* copy = static_cast<char*>(pool_alloc(g, uint64_t(s->length) + 1));
  if (!copy) return nullptr;
  if (s->bytes) eng_memcpy(copy, s->bytes, s->length);
  copy[s->bytes ? s->length : 0] = 0;
  return copy;
}

bool eng_char_pages_available(uint8_t* const* char_pages, uint16_t code) {
  if (!char_pages) return false;
  const uint8_t* page = char_pages[code >> 8];
  return page && page[code & 0xFF] == 0;
}

int eng_utf8_first_unavailable(ZkEngineContext* ctx, const uint8_t* bytes, uint32_t length,
                               uint32_t* out_length) {
  if (!out_length) return ZK_ERR_GENERAL;
  *out_length = length;
  ZkEngineGlobals* g = globals_of(ctx);
  if (!g || !bytes) return 0;
  uint8_t* const* pages = g->viewer ? g->viewer->char_pages : nullptr;
  for (uint32_t i = 0; i < length;) {
    uint16_t u;
    uint32_t len = utf8_get(bytes + i, length - i, &u);
    if (pages && !eng_char_pages_available(pages, u)) {
      *out_length = i;
      return 1;
    }
    i += len;
  }
  return 0;
}

int eng_utf8_split_available(ZkEngineContext* ctx, const uint8_t* bytes, uint32_t length,
                             uint8_t** out_bytes, uint32_t* out_byte_count, uint16_t** out_units,
                             uint32_t* out_unit_bytes) {
  if (out_bytes) *out_bytes = nullptr;
  if (out_byte_count) *out_byte_count = 0;
  if (out_units) *out_units = nullptr;
  if (out_unit_bytes) *out_unit_bytes = 0;
  ZkEngineGlobals* g = globals_of(ctx);
  if (!g || !out_bytes || !out_units) return ZK_ERR_GENERAL;
  if (!bytes || length == 0) return ZK_OK;
  // Both parts together never exceed the input, so one allocation each of
  // the largest size replaces the grow-and-copy of every run.
  auto* kept = static_cast<uint8_t*>(pool_alloc(g, uint64_t(length) + 1));
  auto* units = static_cast<uint16_t*>(pool_alloc(g, 2ull * length + 2));
  if (!kept || !units) {
    eng_pool_free(&g->pool, kept);
    eng_pool_free(&g->pool, units);
    return ZK_ERR_NO_MEMORY;
  }
  uint8_t* const* pages = g->viewer ? g->viewer->char_pages : nullptr;
  uint32_t nb = 0, nu = 0;
  for (uint32_t i = 0; i < length;) {
    uint16_t u;
    uint32_t len = utf8_get(bytes + i, length - i, &u);
    if (!pages || eng_char_pages_available(pages, u)) {
      eng_memcpy(kept + nb, bytes + i, len);
      nb += len;
    } else {
      units[nu++] = u;
    }
    i += len;
  }
  kept[nb] = 0;
  units[nu] = 0;
  if (nb) {
    *out_bytes = kept;
    if (out_byte_count) *out_byte_count = nb;
  } else {
    eng_pool_free(&g->pool, kept);
  }
  if (nu) {
    *out_units = units;
    if (out_unit_bytes) *out_unit_bytes = 2 * nu;
  } else {
    eng_pool_free(&g->pool, units);
  }
  return ZK_OK;
}

int eng_cstr_split_available(ZkEngineContext* ctx, const CountedString* s, uint8_t** available,
                             uint32_t* available_length, uint16_t** unavailable,
                             uint32_t* unavailable_length) {
  if (available) *available = nullptr;
  if (available_length) *available_length = 0;
  if (unavailable) *unavailable = nullptr;
  if (unavailable_length) *unavailable_length = 0;
  ZkEngineGlobals* g = globals_of(ctx);
  if (!g || !g->viewer || !s || !available || !unavailable) return ZK_ERR_GENERAL;
  uint32_t unit_bytes = 0;
  if (eng_utf8_split_available(ctx, s->bytes, s->bytes ? s->length : 0, available, available_length,
                               unavailable, &unit_bytes) != ZK_OK)
    return ZK_ERR_GENERAL;
  if (unavailable_length) *unavailable_length = unit_bytes / 2;
  return ZK_OK;
}

int eng_pool_free_bytes(ZkEngineContext* ctx, uint32_t* out) {
  ZkEngineGlobals* g = globals_of(ctx);
  if (!g || !out) return ZK_ERR_GENERAL;
  *out = g->pool.region_size - g->pool.used;
  return ZK_OK;
}
