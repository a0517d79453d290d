// The key-input search index of dictionary-style books: its header, the
// folding of typed keys, the kana collation and the first search.
// Layout details the book format leaves open are in docs/engine-formats.md.
#include "engine/command/zkcommand.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkengine.h"

namespace {

// Syllable of each kana from U+3041 to U+3096: base index (a, i, u, e, o,
// ka ... n, in the order of the syllabary) times 4 plus the variant
// (0 plain, 1 small, 2 voiced, 3 semi-voiced).
const uint8_t kKana[86] = {
    1,   0,   5,   4,   9,   8,   13,  12,  17,  16,  20,  22,  24,  26,  28,  30,  32,  34,
    36,  38,  40,  42,  44,  46,  48,  50,  52,  54,  56,  58,  60,  62,  64,  66,  69,  68,
    70,  72,  74,  76,  78,  80,  84,  88,  92,  96,  100, 102, 103, 104, 106, 107, 108, 110,
    111, 112, 114, 115, 116, 118, 119, 120, 124, 128, 132, 136, 141, 140, 145, 144, 149, 148,
    152, 156, 160, 164, 168, 173, 172, 176, 180, 184, 188, 10,  21,  33};
// Vowel (0 a ... 4 o) of each base, -1 for n.
const int8_t kVowel[48] = {0, 1, 2, 3, 4, 0, 1, 2, 3, 4, 0, 1, 2, 3, 4, 0, 1, 2, 3, 4, 0, 1, 2, 3,
                           4, 0, 1, 2, 3, 4, 0, 1, 2, 3, 4, 0, 2, 4, 0, 1, 2, 3, 4, 0, 1, 3, 4, -1};
const uint16_t kVowelKatakana[5] = {0x30A2, 0x30A4, 0x30A6, 0x30A8, 0x30AA};
const uint16_t kVowelHalf[5] = {0xFF71, 0xFF72, 0xFF73, 0xFF74, 0xFF75};

// Full-width katakana of the half-width forms U+FF66 to U+FF9D.
const uint16_t kHalfToFull[56] = {
    0x30F2, 0x30A1, 0x30A3, 0x30A5, 0x30A7, 0x30A9, 0x30E3, 0x30E5, 0x30E7, 0x30C3, 0x30FC, 0x30A2, 0x30A4, 0x30A6,
    0x30A8, 0x30AA, 0x30AB, 0x30AD, 0x30AF, 0x30B1, 0x30B3, 0x30B5, 0x30B7, 0x30B9, 0x30BB, 0x30BD, 0x30BF, 0x30C1,
    0x30C4, 0x30C6, 0x30C8, 0x30CA, 0x30CB, 0x30CC, 0x30CD, 0x30CE, 0x30CF, 0x30D2, 0x30D5, 0x30D8, 0x30DB, 0x30DE,
    0x30DF, 0x30E0, 0x30E1, 0x30E2, 0x30E4, 0x30E6, 0x30E8, 0x30E9, 0x30EA, 0x30EB, 0x30EC, 0x30ED, 0x30EF, 0x30F3};

// Syllable code (base * 4 + variant) of a full-width kana, or -1.
int syllable(uint32_t u) {
  if (u >= 0x30A1 && u <= 0x30F6) u -= 0x60;
  if (u >= 0x3041 && u <= 0x3096) return kKana[u - 0x3041];
  switch (u) {  // ヷ ヸ ヹ ヺ
    case 0x30F7: return 43 * 4 + 2;
    case 0x30F8: return 44 * 4 + 2;
    case 0x30F9: return 45 * 4 + 2;
    case 0x30FA: return 46 * 4 + 2;
    default: return -1;
  }
}

bool is_kana(uint32_t u) { return syllable(u) >= 0; }

// Katakana of a syllable code, searching the table (small, 86 entries).
uint16_t katakana_of(int code) {
  for (uint32_t i = 0; i < 86; ++i)
    if (kKana[i] == code) return static_cast<uint16_t>(0x3041 + i + 0x60);
  switch (code) {
    case 43 * 4 + 2: return 0x30F7;
    case 44 * 4 + 2: return 0x30F8;
    case 45 * 4 + 2: return 0x30F9;
    case 46 * 4 + 2: return 0x30FA;
    default: return 0;
  }
}

// Folds a full-width kana by the kana set: always to katakana; small forms
// to full size and voiced forms to plain ones as the bits say.
uint16_t fold_kana(uint16_t u, uint8_t k) {
  int code = syllable(u);
  int base = code >> 2, variant = code & 3;
  if (variant == 1) {
    bool vowel = base <= 4, y = base >= 35 && base <= 37, tsu = base == 17, wa = base == 43;
    if ((vowel && (k & 0x01)) || ((y || wa) && (k & 0x02)) || (tsu && (k & 0x04))) variant = 0;
  } else if ((variant == 2 && (k & 0x10)) || (variant == 3 && (k & 0x08))) {
    variant = 0;
  }
  uint16_t r = katakana_of(base << 2 | variant);
  if (!r) r = katakana_of(code);
  return r ? r : u;
}

uint16_t voiced(uint16_t kata, int variant) {
  int code = syllable(kata);
  if (code < 0 || (code & 3) != 0) return 0;
  return katakana_of((code & ~3) | variant);
}

struct Normaliser {
  uint8_t f, k;
  uint16_t* out;
  uint32_t n = 0;
  // Context of the prolonged-sound rule: the vowel of the kana before
  // (-1 none), its script (0 full, 1 half), and whether a mark followed it.
  int vowel = -1;
  int script = 0;
  bool after_kana = false;
  bool marked = false;

  void kana(uint16_t u, int s, bool small_half) {
    out[n++] = u;
    int code = s == 0 ? syllable(u) : syllable(kHalfToFull[u - 0xFF66]);
    vowel = small_half || code < 0 ? -1 : kVowel[code >> 2];
    script = s;
    after_kana = true;
    marked = false;
  }
  void other(uint16_t u) {
    out[n++] = u;
    after_kana = false;
  }
};

}  // namespace

uint16_t* eng_keysearch_normalise(ZkEngineContext* ctx, const uint16_t* key, uint8_t f, uint8_t k, int32_t mode,
                                  uint32_t* out_units) {
  if (out_units) *out_units = 0;
  if (!ctx || !ctx->globals || !key) return nullptr;
  uint32_t length = eng_wcslen(key);
  auto* out = static_cast<uint16_t*>(eng_pool_alloc(&ctx->globals->pool, 2 * length + 2));
  if (!out) {
    ctx->globals->last_error = ZK_ERR_NO_MEMORY;
    return nullptr;
  }
  Normaliser s{f, k, out};
  for (uint32_t i = 0; i < length; ++i) {
    uint16_t c = key[i];
    if ((f & 0x40) && c >= 0xFF10 && c <= 0xFF19) c = static_cast<uint16_t>('0' + c - 0xFF10);
    if (f & 0x80) {
      if (c >= 0xFF21 && c <= 0xFF3A) c = static_cast<uint16_t>('A' + c - 0xFF21);
      else if (c >= 0xFF41 && c <= 0xFF5A) c = static_cast<uint16_t>('A' + c - 0xFF41);
      else if (c >= 'a' && c <= 'z') c = static_cast<uint16_t>(c - 'a' + 'A');
    }
    if (c == '?' || c == 0xFF1F) {
      s.other('?');
    } else if (c == '~' || c == 0xFF5E) {
      s.other('~');
    } else if (c == 0x30FC || c == 0xFF70) {
      uint8_t rule = k & 0x60;
      if (s.after_kana && !s.marked) {
        s.marked = true;
        if (rule == 0x20 && s.vowel >= 0)
          out[s.n++] = s.script == 0 ? kVowelKatakana[s.vowel] : kVowelHalf[s.vowel];
        else if (rule == 0)
          out[s.n++] = c;
      }
    } else if ((c >= 0xFF66 && c <= 0xFF6F) || (c >= 0xFF71 && c <= 0xFF9D)) {
      if (k & 0x80) {
        uint16_t full = kHalfToFull[c - 0xFF66];
        uint16_t next = i + 1 < length ? key[i + 1] : 0;
        if (next == 0xFF9E || next == 0xFF9F) {
          uint16_t raised = voiced(full, next == 0xFF9E ? 2 : 3);
          if (raised) {
            ++i;
            bool drop = next == 0xFF9E ? (k & 0x10) : (k & 0x08);
            if (!drop) full = raised;
          }
        }
        s.kana(fold_kana(full, k), 0, false);
      } else {
        bool small = c >= 0xFF67 && c <= 0xFF6F;
        if ((k & 0x01) && c >= 0xFF67 && c <= 0xFF6B) c = static_cast<uint16_t>(0xFF71 + c - 0xFF67), small = false;
        if ((k & 0x02) && c >= 0xFF6C && c <= 0xFF6E) c = static_cast<uint16_t>(0xFF94 + c - 0xFF6C), small = false;
        if ((k & 0x04) && c == 0xFF6F) c = 0xFF82, small = false;
        s.kana(c, 1, small);
      }
    } else if (is_kana(c)) {
      s.kana(fold_kana(c, k), 0, false);
    } else {
      s.other(c);
    }
  }
  if (mode == 5)
    for (uint32_t a = 0, b = s.n; a + 1 < b; ++a, --b) {
      uint16_t t = out[a];
      out[a] = out[b - 1];
      out[b - 1] = t;
    }
  out[s.n] = 0;
  if (out_units) *out_units = s.n;
  return out;
}

namespace {

struct Weight {
  uint8_t high;
  uint32_t low;  // secondary weight; the character itself for others
  uint32_t length;
};

// ASCII "0" to "z": the signs among them first, then digits, then letters
// (capital and small alike in the primary weight).
uint8_t ascii_weight(uint32_t c) {
  if (c >= '0' && c <= '9') return static_cast<uint8_t>(0x10 + c - '0');
  if (c >= 'A' && c <= 'Z') return static_cast<uint8_t>(0x20 + c - 'A');
  if (c >= 'a' && c <= 'z') return static_cast<uint8_t>(0x20 + c - 'a');
  return static_cast<uint8_t>(c <= '@' ? 0x01 + c - ':' : 0x08 + c - '[');
}

Weight weight_at(const uint8_t* p, uint32_t avail, bool sjis) {
  Weight w{0xFF, p[0], 1};
  uint32_t u = p[0];
  if (sjis) {
    if (((p[0] >= 0x81 && p[0] <= 0x9F) || (p[0] >= 0xE0 && p[0] <= 0xFC)) && avail >= 2) {
      w.length = 2;
      uint8_t pair[3] = {p[0], p[1], 0};
      uint16_t code = 0;
      eng_sjis_get_char(pair, &code);
      u = code;
    }
  } else {
    uint32_t len = p[0] < 0xC0 ? 1 : p[0] < 0xE0 ? 2 : p[0] < 0xF0 ? 3 : 4;
    if (len > avail) len = avail;
    w.length = len;
    if (len == 2) u = (p[0] & 0x1Fu) << 6 | (p[1] & 0x3Fu);
    else if (len == 3) u = (p[0] & 0x0Fu) << 12 | (p[1] & 0x3Fu) << 6 | (p[2] & 0x3Fu);
    else if (len == 4) u = 0x10000u | (p[1] & 0x3Fu) << 12 | (p[2] & 0x3Fu) << 6 | (p[3] & 0x3Fu);
  }
  w.low = u;
  if (u >= '0' && u <= 'z') {
    w.high = ascii_weight(u);
    w.low = u >= 'a' && u <= 'z' ? 1 : 0;
  } else if (int code = syllable(u); code >= 0) {
    w.high = static_cast<uint8_t>(0x40 + (code >> 2));
    w.low = static_cast<uint32_t>(code & 3);
  } else if (u == 0x30FC) {
    w.high = 0x3F;
    w.low = 0;
  } else if (u >= 0x3040 && u <= 0x30FF) {
    w.high = 0x70;
  }
  return w;
}

uint16_t be16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }
uint32_t be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

bool is_sjis(const char* name) { return name && eng_strcasecmp(name, "Shift_JIS") == 0; }
bool known_encoding(const char* name) { return name && (is_sjis(name) || eng_strcasecmp(name, "UTF-8") == 0); }

char* dup_bytes(ZkEngineGlobals* g, const uint8_t* bytes, uint32_t n) {
  auto* s = static_cast<char*>(eng_pool_alloc(&g->pool, n + 1));
  if (!s) {
    g->last_error = ZK_ERR_NO_MEMORY;
    return nullptr;
  }
  eng_memcpy(s, bytes, n);
  s[n] = 0;
  return s;
}

void free_hits(ZkEngineGlobals* g, KeySearch* s) {
  for (uint32_t i = 0; i < s->hits.count; ++i) {
    auto* hit = static_cast<KeySearchHit*>(s->hits.items[i]);
    if (!hit) continue;
    eng_pool_free(&g->pool, hit->data);
    eng_pool_free(&g->pool, hit);
  }
  s->hits.count = 0;
  s->hit_count = 0;
}

// Parses the header; every field is bounded by the file's bytes.
int parse_header(ZkEngineContext* ctx, KeySearch* s) {
  ZkEngineGlobals* g = ctx->globals;
  KeySearchCursor c;
  eng_keysearch_cursor_init(&c, s->file, s->file, s->file + s->file_size);
  const uint8_t* text;
  uint16_t n16;
  if (eng_keysearch_read_u16(&c, &s->kind) != ZK_OK) return ZK_ERR_GENERAL;
  if (s->kind != kKeyIndexPlain && s->kind != kKeyIndexLabelled && s->kind != kKeyIndexWide)
    return ZK_ERR_DATA_PART;
  if (eng_keysearch_read_u32(&c, &s->count) != ZK_OK) return ZK_ERR_GENERAL;
  bool labelled = s->kind == kKeyIndexLabelled;
  if (labelled) {
    for (auto& label : s->labels) {
      if (eng_keysearch_read_string(&c, &text, &n16) != ZK_OK) return ZK_ERR_GENERAL;
      char* bytes = dup_bytes(g, text, n16);
      if (!bytes) return ZK_ERR_NO_MEMORY;
      uint32_t units = 0;
      label = eng_utf8_dup_utf16(ctx, reinterpret_cast<uint8_t*>(bytes), &units);
      eng_pool_free(&g->pool, bytes);
      if (!label) return ZK_ERR_NO_MEMORY;
    }
  }
  if (eng_keysearch_read_u8(&c, &s->mode) != ZK_OK) return ZK_ERR_GENERAL;
  if (labelled && eng_keysearch_read_u8(&c, &s->mode_extra) != ZK_OK) return ZK_ERR_GENERAL;
  for (auto& o : s->options)
    if (eng_keysearch_read_u8(&c, &o) != ZK_OK) return ZK_ERR_GENERAL;
  char** strings[] = {&s->key_encoding, &s->data_encoding};
  for (char** out : strings) {
    if (eng_keysearch_read_string(&c, &text, &n16) != ZK_OK) return ZK_ERR_GENERAL;
    if (!(*out = dup_bytes(g, text, n16))) return ZK_ERR_NO_MEMORY;
  }
  if (eng_keysearch_read_u8(&c, &s->field_count) != ZK_OK) return ZK_ERR_GENERAL;
  if (s->field_count) {
    s->field_names = static_cast<char**>(eng_pool_calloc(&g->pool, s->field_count, sizeof(char*)));
    if (!s->field_names) return ZK_ERR_NO_MEMORY;
    for (uint32_t i = 0; i < s->field_count; ++i) {
      if (eng_keysearch_read_string(&c, &text, &n16) != ZK_OK) return ZK_ERR_GENERAL;
      if (!(s->field_names[i] = dup_bytes(g, text, n16))) return ZK_ERR_NO_MEMORY;
    }
  }
  char** files[] = {&s->block_file, &s->data_file};
  for (char** out : files) {
    if (eng_keysearch_read_string(&c, &text, &n16) != ZK_OK) return ZK_ERR_GENERAL;
    if (!(*out = dup_bytes(g, text, n16))) return ZK_ERR_NO_MEMORY;
  }
  if (labelled) {
    s->block_size = kKeyIndexLabelledBlock;
  } else {
    uint16_t size;
    if (eng_keysearch_read_u16(&c, &size) != ZK_OK) return ZK_ERR_GENERAL;
    s->block_size = size;
  }
  if (s->block_size < 8) return ZK_ERR_GENERAL;
  if (eng_keysearch_read_u32(&c, &s->block_count) != ZK_OK) return ZK_ERR_GENERAL;
  // Every block needs at least its key's length byte: a count the file
  // cannot hold is refused before anything is allocated for it.
  if (s->block_count == 0 || s->block_count > static_cast<uint64_t>(c.end - c.current)) return ZK_ERR_GENERAL;
  uint64_t table = 4ull * s->block_count;
  s->block_key_offsets = static_cast<uint32_t*>(eng_pool_alloc(&g->pool, static_cast<uint32_t>(table)));
  s->block_values = static_cast<uint32_t*>(eng_pool_calloc(&g->pool, s->block_count, 4));
  s->block_hits = static_cast<uint32_t*>(eng_pool_calloc(&g->pool, s->block_count, 4));
  if (!s->block_key_offsets || !s->block_values || !s->block_hits) {
    g->last_error = ZK_ERR_NO_MEMORY;
    return ZK_ERR_NO_MEMORY;
  }
  for (uint32_t b = 0; b < s->block_count; ++b) {
    s->block_key_offsets[b] = static_cast<uint32_t>(c.current - c.start);
    uint8_t len;
    if (eng_keysearch_read_u8(&c, &len) != ZK_OK || len > c.end - c.current) return ZK_ERR_GENERAL;
    c.current += len;
    if (labelled) {
      uint8_t extra;
      if (s->mode == 3 && eng_keysearch_read_u8(&c, &extra) != ZK_OK) return ZK_ERR_GENERAL;
      if (s->mode == 4) {
        if (eng_keysearch_read_u8(&c, &extra) != ZK_OK || extra > c.end - c.current) return ZK_ERR_GENERAL;
        c.current += extra;
      }
      if (eng_keysearch_read_u32(&c, &s->block_values[b]) != ZK_OK) return ZK_ERR_GENERAL;
    }
  }
  return ZK_OK;
}

// A block from the cache or the block file; validated before use.
KeySearchBlock* load_block(ZkEngineContext* ctx, KeySearch* s, uint32_t number, int* error) {
  ZkEngineGlobals* g = ctx->globals;
  for (uint32_t i = 0; i < s->blocks.count; ++i) {
    auto* b = static_cast<KeySearchBlock*>(s->blocks.items[i]);
    if (b->number == number) return b;
  }
  uint64_t at = uint64_t(number - 1) * s->block_size;
  *error = ZK_ERR_GENERAL;
  if (at > UINT32_MAX) return nullptr;
  auto* bytes = static_cast<uint8_t*>(eng_pool_alloc(&g->pool, s->block_size));
  auto* b = static_cast<KeySearchBlock*>(eng_pool_calloc(&g->pool, 1, sizeof(KeySearchBlock)));
  if (!bytes || !b) {
    eng_pool_free(&g->pool, bytes);
    eng_pool_free(&g->pool, b);
    g->last_error = ZK_ERR_NO_MEMORY;
    *error = ZK_ERR_NO_MEMORY;
    return nullptr;
  }
  int32_t n = eng_resource_read(ctx, 0, s->block_file, static_cast<uint32_t>(at), bytes, s->block_size);
  bool ok = n >= 8;
  uint32_t used = ok ? be16(bytes + 4) + 8u : 0, entries = ok ? be16(bytes + 6) : 0;
  ok = ok && used <= static_cast<uint32_t>(n) && 8 + 2ull * entries <= used;
  for (uint32_t e = 0; ok && e < entries; ++e) {
    uint32_t off = be16(bytes + 8 + 2 * e);
    ok = off >= 8 + 2 * entries && off < used && off + 1ull + bytes[off] + 6 <= used;
  }
  if (ok) {
    b->number = number;
    b->size = used;
    b->entries = entries;
    b->bytes = bytes;
    if (eng_array_append(ctx, &s->blocks, b) == ZK_OK) return b;
    *error = ZK_ERR_NO_MEMORY;
  }
  eng_pool_free(&g->pool, bytes);
  eng_pool_free(&g->pool, b);
  return nullptr;
}

// 1 when the key sorts after the first key of a block (so the block comes
// before the key).
bool block_before_key(KeySearch* s, uint32_t b, bool sjis) {
  const uint8_t* first = s->file + s->block_key_offsets[b];
  int r = eng_keysearch_compare(s->norm_key, s->norm_key_length, first + 1, first[0], sjis);
  return r == 2 || r == -1;
}

}  // namespace

int eng_keysearch_compare(const uint8_t* key, uint32_t key_length, const uint8_t* entry, uint32_t entry_length,
                          bool sjis) {
  uint32_t i = 0, j = 0;
  bool exact = true;
  while (i < key_length) {
    if (j >= entry_length) return -1;
    Weight a = weight_at(key + i, key_length - i, sjis);
    Weight b = weight_at(entry + j, entry_length - j, sjis);
    if (a.high != b.high) return b.high > a.high ? 1 : 2;
    if (a.low != b.low) exact = false;
    i += a.length;
    j += b.length;
  }
  return exact ? 0 : 3;
}

int eng_keysearch_cursor_init(KeySearchCursor* c, const uint8_t* start, const uint8_t* current,
                              const uint8_t* end) {
  if (!c || !start || !current || !end || current < start || end < current) return ZK_ERR_GENERAL;
  c->start = start;
  c->current = current;
  c->end = end;
  return ZK_OK;
}

namespace {
bool has(const KeySearchCursor* c, uint64_t n) {
  return c && c->current && c->current >= c->start && c->current <= c->end &&
         n <= static_cast<uint64_t>(c->end - c->current);
}
}  // namespace

int eng_keysearch_read_u8(KeySearchCursor* c, uint8_t* out) {
  if (!out || !has(c, 1)) return ZK_ERR_GENERAL;
  *out = *c->current++;
  return ZK_OK;
}

int eng_keysearch_read_u16(KeySearchCursor* c, uint16_t* out) {
  if (!out || !has(c, 2)) return ZK_ERR_GENERAL;
  *out = be16(c->current);
  c->current += 2;
  return ZK_OK;
}

int eng_keysearch_read_u32(KeySearchCursor* c, uint32_t* out) {
  if (!out || !has(c, 4)) return ZK_ERR_GENERAL;
  *out = be32(c->current);
  c->current += 4;
  return ZK_OK;
}

int eng_keysearch_read_string(KeySearchCursor* c, const uint8_t** out, uint16_t* out_length) {
  if (!out || !out_length || !has(c, 2)) return ZK_ERR_GENERAL;
  uint16_t n = be16(c->current);
  if (!has(c, 2ull + n)) return ZK_ERR_GENERAL;
  *out = c->current + 2;
  *out_length = n;
  c->current += 2 + n;
  return ZK_OK;
}

int eng_keysearch_skip_string(KeySearchCursor* c) {
  const uint8_t* s;
  uint16_t n;
  return eng_keysearch_read_string(c, &s, &n);
}

int eng_keysearch_clear(KeySearch* search) {
  if (!search) return ZK_ERR_GENERAL;
  eng_memset(search, 0, sizeof(KeySearch));
  return ZK_OK;
}

int eng_keysearch_close(ZkEngineContext* ctx, KeySearch* s) {
  if (!ctx || !ctx->globals || !s) return ZK_ERR_GENERAL;
  ZkEngineGlobals* g = ctx->globals;
  free_hits(g, s);
  eng_ptrarray_free(ctx, &s->hits);
  for (uint32_t i = 0; i < s->blocks.count; ++i) {
    auto* b = static_cast<KeySearchBlock*>(s->blocks.items[i]);
    eng_pool_free(&g->pool, b->bytes);
    eng_pool_free(&g->pool, b);
  }
  eng_ptrarray_free(ctx, &s->blocks);
  for (uint32_t i = 0; s->field_names && i < s->field_count; ++i) eng_pool_free(&g->pool, s->field_names[i]);
  void* owned[] = {s->file_name, s->file,       s->labels[0],      s->labels[1],      s->key_encoding,
                   s->data_encoding, s->field_names, s->block_file, s->data_file,     s->block_key_offsets,
                   s->block_values,  s->block_hits,  s->key,        s->norm_key};
  for (void* p : owned) eng_pool_free(&g->pool, p);
  return eng_keysearch_clear(s);
}

int eng_keysearch_open(ZkEngineContext* ctx, void*, const char* file_name, KeySearch* s) {
  if (!ctx || !ctx->globals || !file_name || !s) return ZK_ERR_GENERAL;
  if (s->file_name && s->file && eng_strcasecmp(s->file_name, file_name) == 0) return ZK_OK;
  ZkEngineGlobals* g = ctx->globals;
  eng_keysearch_close(ctx, s);
  int32_t size = eng_resource_size(ctx, 0, file_name);
  if (size <= 0) return ZK_ERR_FILE_OPEN;
  s->file_name = eng_strdup(ctx, file_name);
  s->file = static_cast<uint8_t*>(eng_pool_alloc(&g->pool, static_cast<uint32_t>(size)));
  int result = ZK_OK;
  if (!s->file_name || !s->file) {
    g->last_error = ZK_ERR_NO_MEMORY;
    result = ZK_ERR_NO_MEMORY;
  } else if (eng_resource_read(ctx, 0, file_name, 0, s->file, static_cast<uint32_t>(size)) != size) {
    result = ZK_ERR_FILE_OPEN;
  } else {
    s->file_size = static_cast<uint32_t>(size);
    result = parse_header(ctx, s);
    if (result == ZK_OK && (eng_ptrarray_init(ctx, &s->blocks, 4, 4) != ZK_OK ||
                            eng_ptrarray_init(ctx, &s->hits, 8, 8) != ZK_OK))
      result = ZK_ERR_NO_MEMORY;
  }
  if (result != ZK_OK) eng_keysearch_close(ctx, s);
  return result;
}

int eng_keysearch_find(ZkEngineContext* ctx, void*, const uint16_t* key, KeySearch* s, uint32_t maximum,
                       uint32_t* out_count, uint8_t*** out_data, uint32_t* out_total, uint32_t* out_first,
                       int32_t mode) {
  if (out_count) *out_count = 0;
  if (out_data) *out_data = nullptr;
  if (out_total) *out_total = 0;
  if (out_first) *out_first = 0;
  if (!ctx || !ctx->globals || !key || !s || !s->file || !out_count || maximum == 0) return ZK_ERR_ARGUMENT;
  ZkEngineGlobals* g = ctx->globals;
  free_hits(g, s);
  s->search_mode = mode;
  if (!known_encoding(s->key_encoding) || !known_encoding(s->data_encoding)) return ZK_ERR_GENERAL;
  bool sjis = is_sjis(s->key_encoding);

  eng_pool_free(&g->pool, s->key);
  eng_pool_free(&g->pool, s->norm_key);
  s->norm_key = nullptr;
  s->norm_key_length = 0;
  uint32_t units = 0;
  s->key = eng_keysearch_normalise(ctx, key, s->options[2], s->options[3], mode, &units);
  if (!s->key) return ZK_ERR_NO_MEMORY;
  if (units == 0 && (mode == 0 || mode == 2)) return ZK_ERR_GENERAL;
  uint32_t capacity = 3 * units + 3;
  s->norm_key = static_cast<uint8_t*>(eng_pool_alloc(&g->pool, capacity));
  if (!s->norm_key) {
    g->last_error = ZK_ERR_NO_MEMORY;
    return ZK_ERR_NO_MEMORY;
  }
  s->norm_key_length = sjis ? eng_utf16_to_sjis(s->key, units, s->norm_key, capacity)
                            : eng_utf16_to_utf8(s->key, units, s->norm_key, capacity);
  if (units == 0) s->norm_key[0] = 0;

  // The first block whose first key does not come before the key; the
  // search starts one block earlier.
  uint32_t first = s->block_count - 1;
  for (uint32_t b = 0; b < s->block_count; ++b)
    if (!block_before_key(s, b, sjis)) {
      first = b < 2 ? 0 : b - 1;
      break;
    }
  for (uint32_t b = 0; b < s->block_count; ++b) s->block_hits[b] = 0;

  int result = ZK_OK;
  uint32_t count = 0, first_hit = 0;
  bool done = false;
  for (uint32_t b = first; b < s->block_count && !done; ++b) {
    int error = ZK_OK;
    KeySearchBlock* block = load_block(ctx, s, b + 1, &error);
    if (!block) {
      result = error;
      break;
    }
    for (uint32_t e = 0; e < block->entries; ++e) {
      if (obj_viewer_busy_check(ctx)) {
        if (g->viewer) g->viewer->abort_status = ZK_ERR_ABORTED;
        done = true;
        break;
      }
      const uint8_t* entry = block->bytes + be16(block->bytes + 8 + 2 * e);
      int r = eng_keysearch_compare(s->norm_key, s->norm_key_length, entry + 1, entry[0], sjis);
      if (r == 1) {
        done = true;
        break;
      }
      if (r != 0) continue;
      const uint8_t* tail = entry + 1 + entry[0];
      uint32_t at = be32(tail), size = be16(tail + 4);
      auto* hit = static_cast<KeySearchHit*>(eng_pool_calloc(&g->pool, 1, sizeof(KeySearchHit)));
      uint8_t* data = static_cast<uint8_t*>(eng_pool_alloc(&g->pool, size + 1));
      if (!hit || !data || eng_array_append(ctx, &s->hits, hit) != ZK_OK) {
        eng_pool_free(&g->pool, hit);
        eng_pool_free(&g->pool, data);
        g->last_error = ZK_ERR_NO_MEMORY;
        result = ZK_ERR_NO_MEMORY;
        done = true;
        break;
      }
      const char* from = s->data_file && *s->data_file ? s->data_file : s->block_file;
      if (size && eng_resource_read(ctx, 0, from, at, data, size) != static_cast<int32_t>(size)) {
        hit->data = data;
        result = ZK_ERR_DATA_PART;
        done = true;
        break;
      }
      data[size] = 0;
      hit->block = b + 1;
      hit->entry = e;
      hit->data = data;
      hit->size = size;
      if (count == 0) first_hit = e;  // its block is first_block
      ++count;
      ++s->block_hits[b];
      s->last_block = b + 1;
      if (count >= maximum) {
        done = true;
        break;
      }
    }
  }
  if (result == ZK_OK && count && out_data) {
    auto** list = static_cast<uint8_t**>(eng_pool_calloc(&g->pool, count, sizeof(uint8_t*)));
    if (!list) {
      g->last_error = ZK_ERR_NO_MEMORY;
      result = ZK_ERR_NO_MEMORY;
    } else {
      for (uint32_t i = 0; i < count; ++i) list[i] = static_cast<KeySearchHit*>(s->hits.items[i])->data;
      *out_data = list;
    }
  }
  if (result != ZK_OK) {
    free_hits(g, s);
    return result;
  }
  s->hit_count = count;
  s->first_hit = first_hit;
  if (count) s->first_block = static_cast<KeySearchHit*>(s->hits.items[0])->block;
  *out_count = count;
  if (out_total) *out_total = count;
  if (out_first) *out_first = first_hit;
  return ZK_OK;
}
