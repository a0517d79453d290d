// Finding the next or previous hit of a search: the hit ring of the open
// search, the plain-text search of a plain book, the paragraph matcher of
// markup flows, and showing and marking each hit found.
#include <algorithm>
#include <cstring>

#include "engine/base/zkbase.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"

namespace {

constexpr int kFound = 0;
constexpr int kNotFound = 250;
constexpr int kTextEnd = 251;
constexpr int32_t kContextChars = 64;

ZkMemPool* pool_of(ZkEngineContext* ctx) { return &ctx->globals->pool; }

DocumentRecord* document_of(ZkEngineContext* ctx) { return ctx && ctx->globals ? eng_current_document(ctx) : nullptr; }

SectionItem* current_item(DocumentRecord* d) {
  if (!d || d->current_index < 0 || d->current_index >= d->item_count || !d->items) return nullptr;
  return d->items[d->current_index];
}

bool has_entries(const SectionItem* item) { return item->entries && item->entry_count > 0; }
int32_t flow_count(const SectionItem* item) { return has_entries(item) ? item->entry_count : 1; }

// Flows are known by their entry index in the section (0 for a lone flow).
ZkContentHeader* flow_at(const SectionItem* item, int32_t id) {
  if (!has_entries(item)) return id == 0 ? static_cast<ZkContentHeader*>(item->flow) : nullptr;
  if (id < 0 || id >= item->entry_count) return nullptr;
  return static_cast<ZkContentHeader*>(item->entries[id].record);
}

int32_t id_of(const SectionItem* item, const void* flow) {
  for (int32_t i = 0; i < flow_count(item); ++i)
    if (flow_at(item, i) == flow) return i;
  return -1;
}

bool same_hit(const SearchHitPosition& a, const SearchHitPosition& b) {
  return a.flow_id == b.flow_id && a.first == b.first && a.last == b.last;
}

bool same_hit(const SearchRingEntry& e, const SearchHitPosition& h) {
  return e.flow_id == h.flow_id && e.first == h.first && e.last == h.last;
}

// ------------------------------------------------------------------ key forms

void free_form(ZkEngineContext* ctx, SearchKeyForm* f) {
  if (f->bytes) eng_pool_free(pool_of(ctx), f->bytes);
  if (f->chars) eng_pool_free(pool_of(ctx), f->chars);
  *f = SearchKeyForm{};
}

uint32_t key_length(const uint16_t* key) {
  uint32_t n = 0;
  while (key[n] && n < 0xFFFF) ++n;
  return n;
}

// Characters of the key: a surrogate pair is one character.
uint32_t key_chars(const uint16_t* key, uint32_t units) {
  uint32_t n = 0;
  for (uint32_t i = 0; i < units; ++i, ++n)
    if (key[i] >= 0xD800 && key[i] <= 0xDBFF && i + 1 < units && key[i + 1] >= 0xDC00 && key[i + 1] <= 0xDFFF) ++i;
  return n;
}

int make_form(ZkEngineContext* ctx, const uint16_t* key, uint32_t units, bool sjis, SearchKeyForm* out) {
  *out = SearchKeyForm{};
  const uint32_t count = key_chars(key, units);
  out->bytes = static_cast<uint8_t*>(eng_pool_alloc(pool_of(ctx), units * 3 + 1));
  out->chars = static_cast<SearchKeyChar*>(eng_pool_calloc(pool_of(ctx), count ? count : 1, sizeof(SearchKeyChar)));
  if (!out->bytes || !out->chars) {
    free_form(ctx, out);
    return ZK_ERR_NO_MEMORY;
  }
  uint32_t at = 0, c = 0;
  for (uint32_t i = 0; i < units; ++i, ++c) {
    const uint16_t u = key[i];
    const bool pair = u >= 0xD800 && u <= 0xDBFF && i + 1 < units && key[i + 1] >= 0xDC00 && key[i + 1] <= 0xDFFF;
    uint32_t n = 0;
    if (pair && sjis) {
      out->bytes[at] = ' ';  // no Shift_JIS form
      n = 1;
    } else if (pair) {
      const uint32_t cp = 0x10000 + ((uint32_t(u) - 0xD800) << 10) + (key[i + 1] - 0xDC00);
      uint8_t* b = out->bytes + at;
      b[0] = uint8_t(0xF0 | (cp >> 18));
      b[1] = uint8_t(0x80 | ((cp >> 12) & 0x3F));
      b[2] = uint8_t(0x80 | ((cp >> 6) & 0x3F));
      b[3] = uint8_t(0x80 | (cp & 0x3F));
      n = 4;
    } else {
      n = sjis ? eng_sjis_put_char(&u, out->bytes + at, 2) : eng_utf8_put_char(&u, out->bytes + at, 3);
    }
    if (pair) ++i;
    out->chars[c] = SearchKeyChar{n, at};
    at += n;
  }
  out->bytes[at] = 0;
  out->size = at;
  out->count = c;
  return ZK_OK;
}

// ------------------------------------------------------------------ the ring

void ring_clear(SearchState* s) {
  for (SearchRingEntry& e : s->ring) e = SearchRingEntry{-1, -1, 0, 0};
  s->current = -1;
}

// A new key or a changed bit 0x04 starts the ring afresh under the new key.
int ring_take_key(ZkEngineContext* ctx, SearchState* s, const uint8_t* key, uint32_t size, uint32_t flags) {
  const bool same_key = s->key && std::strlen(s->key) == size && std::memcmp(s->key, key, size) == 0;
  const bool same_bits = s->current < 0 || !((s->ring[s->current].flags ^ flags) & 0x04);
  if (same_key && same_bits) return ZK_OK;
  obj_search_reset_hits(ctx, s);
  s->key = static_cast<char*>(eng_pool_alloc(pool_of(ctx), size + 1));
  if (!s->key) return ZK_ERR_NO_MEMORY;
  std::memcpy(s->key, key, size);
  s->key[size] = 0;
  return ZK_OK;
}

uint32_t ring_next(int32_t current, bool forward) {
  if (current < 0) return 0;
  return forward ? uint32_t(current + 1) % kSearchRingSize : uint32_t(current + kSearchRingSize - 1) % kSearchRingSize;
}

// The neighbour of the current hit when the search starts from it: 1 with
// a hit (or a remembered failure, first -2) in out, 0 when the ring has
// nothing there. A start elsewhere than the current hit leaves the ring
// out, since its neighbours are not the next hits from there.
int ring_lookup(SearchState* s, const SearchHitPosition& start, uint32_t* flags, SearchHitPosition* out) {
  if (!s->recording[1] || s->current < 0 || !same_hit(s->ring[s->current], start)) return 0;
  const uint32_t i = ring_next(s->current, *flags & 0x01);
  const SearchRingEntry& e = s->ring[i];
  if (e.first == -1) {
    *flags |= s->ring[s->current].flags & 0x80;
    return 0;
  }
  *out = SearchHitPosition{e.flow_id, e.first, e.last};
  if (e.first != -2) s->current = int32_t(i);
  return 1;
}

// Records a hit beside the current one. The slot beyond it is emptied, so
// that stepping on past the oldest hit searches again instead of coming
// round to the newest.
void ring_store(SearchState* s, const SearchHitPosition& start, const SearchHitPosition& hit, uint32_t flags) {
  if (!s->recording[1]) return;
  const bool forward = flags & 0x01;
  if (s->current >= 0 && !same_hit(s->ring[s->current], start)) ring_clear(s);
  const uint32_t i = ring_next(s->current, forward);
  s->ring[i] = SearchRingEntry{hit.flow_id, hit.first, hit.last, uint8_t(flags)};
  if (hit.first == -2) return;
  s->ring[ring_next(int32_t(i), forward)] = SearchRingEntry{-1, -1, 0, 0};
  s->current = int32_t(i);
}

// ------------------------------------------------------------------ plain text

int plain_find(ZkEngineContext* ctx, DocumentRecord* d, SearchState* s, const uint8_t* key, uint32_t size,
               const SearchHitPosition& start, uint32_t flags, SearchHitPosition* out) {
  PlainTextSource* src = d->text_reader;
  if (!src) return ZK_ERR_GENERAL;
  const int64_t end = lay_plain_size(src);
  const bool forward = flags & 0x01;
  int64_t from = start.first;
  if (flags & 0x02) from += forward ? 1 : -1;
  int32_t pos = -1, partial = 0;
  auto* matched = reinterpret_cast<int32_t*>(&s->saved_position);
  int r = ZK_OK;
  if (forward && from < end) {
    r = lay_plain_search_forward(ctx, nullptr, src, key, int32_t(std::max<int64_t>(from, 0)), &pos, flags, &partial,
                                 matched);
  } else if (!forward && from >= 0) {
    r = lay_plain_search_backward(ctx, nullptr, src, key, int32_t(std::min<int64_t>(from, end - 1)), &pos, flags,
                                  &partial, matched);
  }
  if (r != ZK_OK) return ZK_ERR_GENERAL;
  if (partial && (flags & 0x10)) {
    *out = SearchHitPosition{0, pos, pos};
    return kTextEnd;
  }
  if (pos < 0) {
    *out = SearchHitPosition{0, -2, -2};
    return kNotFound;
  }
  // A hit across a ruby covers the marks and the reading between its
  // characters, so it ends where the match does, not a key's length on.
  int32_t last = -1;
  if (lay_plain_match_at(ctx, nullptr, src, key, pos, &last, nullptr, 0, nullptr) != ZK_OK || last < pos)
    last = int32_t(std::min<int64_t>(int64_t{pos} + size - 1, INT32_MAX));
  *out = SearchHitPosition{0, pos, last};
  return kFound;
}

// ------------------------------------------------------------------ markup paragraphs

bool sjis_lead(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

uint32_t utf8_length(uint8_t b) {
  if (b >= 0xF0) return 4;
  if (b >= 0xE0) return 3;
  if (b >= 0xC0) return 2;
  return 1;
}

int grow(ZkEngineContext* ctx, SearchTextBuffer* b, uint32_t bytes, uint32_t chars) {
  if (bytes > b->text_capacity) {
    const uint32_t cap = std::max<uint32_t>(bytes, b->text_capacity * 2);
    auto* t = static_cast<uint8_t*>(eng_pool_realloc(pool_of(ctx), b->text, cap));
    if (!t) return ZK_ERR_NO_MEMORY;
    b->text = t;
    b->text_capacity = cap;
  }
  if (chars > b->char_capacity) {
    const uint32_t cap = std::max<uint32_t>(chars, b->char_capacity * 2);
    if (uint64_t{cap} * sizeof(SearchCharEntry) > UINT32_MAX) return ZK_ERR_NO_MEMORY;
    auto* c = static_cast<SearchCharEntry*>(
        eng_pool_realloc(pool_of(ctx), b->chars, uint32_t(cap * sizeof(SearchCharEntry))));
    if (!c) return ZK_ERR_NO_MEMORY;
    b->chars = c;
    b->char_capacity = cap;
  }
  return ZK_OK;
}

int add_char(ZkEngineContext* ctx, SearchTextBuffer* b, const uint8_t* bytes, uint32_t n, int64_t position) {
  if (int r = grow(ctx, b, b->text_length + n + 1, b->char_count + 1); r != ZK_OK) return r;
  std::memcpy(b->text + b->text_length, bytes, n);
  b->chars[b->char_count++] = SearchCharEntry{0, uint8_t(n), 0, int32_t(position), b->text_length, 0};
  b->text_length += n;
  b->text[b->text_length] = 0;
  return ZK_OK;
}

// The end of a tag or comment beginning at p ('<'), quotes respected; end
// when it is not closed.
int64_t tag_end(const uint8_t* t, int64_t p, int64_t end) {
  if (end - p >= 4 && std::memcmp(t + p, "<!--", 4) == 0) {
    for (int64_t q = p + 4; q + 2 < end; ++q)
      if (std::memcmp(t + q, "-->", 3) == 0) return q + 3;
    return end;
  }
  uint8_t quote = 0;
  for (int64_t q = p + 1; q < end; ++q) {
    if (quote) {
      if (t[q] == quote) quote = 0;
    } else if (t[q] == '"' || t[q] == '\'') {
      quote = t[q];
    } else if (t[q] == '>') {
      return q + 1;
    }
  }
  return end;
}

// A character reference at p ('&'): its code and the bytes it takes; 0
// when it is not one (the '&' then stands for itself).
uint32_t entity_at(const uint8_t* t, int64_t p, int64_t end, uint32_t* out_code) {
  static constexpr struct {
    const char* name;
    uint32_t code;
  } kNamed[] = {{"amp;", '&'}, {"lt;", '<'}, {"gt;", '>'}, {"quot;", '"'}, {"apos;", '\''}};
  for (const auto& e : kNamed) {
    const int64_t n = int64_t(std::strlen(e.name));
    if (end - p - 1 >= n && std::memcmp(t + p + 1, e.name, size_t(n)) == 0) {
      *out_code = e.code;
      return uint32_t(n + 1);
    }
  }
  if (end - p < 4 || t[p + 1] != '#') return 0;
  const bool hex = t[p + 2] == 'x' || t[p + 2] == 'X';
  uint64_t code = 0;
  int64_t q = p + (hex ? 3 : 2);
  const int64_t digits = q;
  for (; q < end && q - digits < 8; ++q) {
    const uint8_t c = t[q];
    int v = -1;
    if (c >= '0' && c <= '9') v = c - '0';
    else if (hex && c >= 'a' && c <= 'f') v = c - 'a' + 10;
    else if (hex && c >= 'A' && c <= 'F') v = c - 'A' + 10;
    if (v < 0) break;
    code = code * (hex ? 16 : 10) + uint64_t(v);
  }
  if (q == digits || q >= end || t[q] != ';' || code == 0 || code > 0xFFFF) return 0;
  *out_code = uint32_t(code);
  return uint32_t(q + 1 - p);
}

// ------------------------------------------------------------------ matching

bool match_at(const SearchTextBuffer* b, uint32_t i, const SearchKeyForm* key) {
  if (uint64_t{i} + key->count > b->char_count) return false;
  for (uint32_t k = 0; k < key->count; ++k) {
    const SearchCharEntry& c = b->chars[i + k];
    const SearchKeyChar& kc = key->chars[k];
    if (c.length != kc.length || std::memcmp(b->text + c.offset, key->bytes + kc.offset, kc.length) != 0) return false;
  }
  return true;
}

// The first (forward) or last (backward) hit of the paragraph inside the
// bound: at or after `from` forward, beginning at or before it backward;
// the character index, -1 none.
int64_t match_in(const SearchTextBuffer* b, const SearchKeyForm* key, int64_t from, bool forward) {
  if (key->count == 0 || b->char_count < key->count) return -1;
  const uint32_t last = b->char_count - key->count;
  if (forward) {
    for (uint32_t i = 0; i <= last; ++i)
      if (b->chars[i].position >= from && match_at(b, i, key)) return i;
  } else {
    for (int64_t i = last; i >= 0; --i)
      if (b->chars[i].position <= from && match_at(b, uint32_t(i), key)) return i;
  }
  return -1;
}

// Context text from entries [first, first + count) in 16-bit form, the
// white-square entries shown as such.
int context_string(ZkEngineContext* ctx, const SearchTextBuffer* b, uint32_t first, uint32_t count, uint16_t** out) {
  static const uint8_t kSquareUtf8[] = {0xE2, 0x96, 0xA1};
  static const uint8_t kSquareSjis[] = {0x81, 0xA0};
  const bool sjis = b->encoding == ENC_SHIFT_JIS;
  auto* bytes = static_cast<uint8_t*>(eng_pool_alloc(pool_of(ctx), count * 4 + 1));
  if (!bytes) return ZK_ERR_NO_MEMORY;
  uint32_t n = 0;
  for (uint32_t i = first; i < first + count; ++i) {
    const SearchCharEntry& c = b->chars[i];
    if (c.flags & 0x10) {
      std::memcpy(bytes + n, sjis ? kSquareSjis : kSquareUtf8, sjis ? 2 : 3);
      n += sjis ? 2 : 3;
    } else {
      std::memcpy(bytes + n, b->text + c.offset, c.length);
      n += c.length;
    }
  }
  bytes[n] = 0;
  uint32_t units = 0;
  *out = n ? eng_bytes_dup_utf16(ctx, bytes, n, uint8_t(b->encoding), &units)
           : static_cast<uint16_t*>(eng_pool_calloc(pool_of(ctx), 1, sizeof(uint16_t)));
  eng_pool_free(pool_of(ctx), bytes);
  return *out ? ZK_OK : ZK_ERR_NO_MEMORY;
}

int fill_text(ZkEngineContext* ctx, const SearchTextBuffer* b, uint32_t hit, uint32_t count, SearchResultText* text) {
  for (uint16_t** old : {&text->before, &text->hit, &text->after}) {
    if (*old) eng_pool_free(pool_of(ctx), *old);
    *old = nullptr;
  }
  const uint32_t before = std::min<uint32_t>(hit, kContextChars);
  const uint32_t after = std::min<uint32_t>(b->char_count - hit - count, kContextChars);
  if (int r = context_string(ctx, b, hit - before, before, &text->before); r != ZK_OK) return r;
  if (int r = context_string(ctx, b, hit, count, &text->hit); r != ZK_OK) return r;
  return context_string(ctx, b, hit + count, after, &text->after);
}

// The block of a text flow holding a position, 0 before the first block
// and block_count + 1 after the last.
uint16_t block_of(ZkEngineContext* ctx, ZkFlowRecord* f, int64_t position, bool forward) {
  for (uint16_t k = 1; k <= f->block_count; ++k) {
    const BlockRecord* b = eng_flow_block_at(ctx, f, k);
    if (!b || b->start < 0) continue;
    if (position < b->start) return forward ? k : uint16_t(k - 1);
    if (position < int64_t{b->start} + b->length) return k;
  }
  return forward ? uint16_t(f->block_count + 1) : f->block_count;
}

}  // namespace

// ------------------------------------------------------------------ records

int obj_search_text_new(ZkEngineContext* ctx, SearchResultText** out) {
  if (!out) return ZK_ERR_GENERAL;
  *out = nullptr;
  if (!ctx || !ctx->globals) return ZK_ERR_GENERAL;
  auto* t = static_cast<SearchResultText*>(eng_pool_alloc(pool_of(ctx), sizeof(SearchResultText)));
  if (!t) return ZK_ERR_NO_MEMORY;
  *t = SearchResultText{};
  *out = t;
  return ZK_OK;
}

int obj_search_text_init(SearchResultText* text) {
  if (!text) return ZK_ERR_GENERAL;
  *text = SearchResultText{};
  return ZK_OK;
}

int obj_search_text_free(ZkEngineContext* ctx, SearchResultText* text) {
  if (!text || !ctx || !ctx->globals) return ZK_ERR_GENERAL;
  for (uint16_t* s : {text->before, text->hit, text->after})
    if (s) eng_pool_free(pool_of(ctx), s);
  eng_pool_free(pool_of(ctx), text);
  return ZK_OK;
}

void obj_arg_check(ZkEngineContext* ctx, const void* pointer) {
  if (!pointer && ctx && ctx->globals) ctx->globals->last_error = ZK_ERR_GENERAL;
}

// ------------------------------------------------------------------ paragraphs

int obj_search_paragraph_text(ZkEngineContext* ctx, SearchTextBuffer* buffer, ZkFlowRecord* flow, uint16_t block) {
  if (!ctx || !ctx->globals || !buffer || !flow) return ZK_ERR_GENERAL;
  buffer->char_count = 0;
  buffer->text_length = 0;
  buffer->encoding = flow->header.seven == ENC_SHIFT_JIS ? ENC_SHIFT_JIS : ENC_UTF8;
  const BlockRecord* b = eng_flow_block_at(ctx, flow, block);
  if (!b) return ZK_ERR_GENERAL;
  if (b->start < 0 || b->length <= 0) return ZK_OK;
  const int64_t end = int64_t{b->start} + b->length;
  if (!flow->bytes || end > flow->bytes_length) return ZK_ERR_GENERAL;
  const uint8_t* t = flow->bytes;
  const bool sjis = buffer->encoding == ENC_SHIFT_JIS;
  for (int64_t p = b->start; p < end;) {
    const uint8_t c = t[p];
    if (c == '<') {
      p = tag_end(t, p, end);
      continue;
    }
    if (c == '\r' || c == '\n') {
      ++p;
      continue;
    }
    uint32_t code = 0;
    if (c == '&') {
      if (const uint32_t n = entity_at(t, p, end, &code)) {
        uint8_t out[3];
        const auto u = uint16_t(code);
        const uint32_t size = sjis ? eng_sjis_put_char(&u, out, 2) : eng_utf8_put_char(&u, out, 3);
        if (int r = add_char(ctx, buffer, out, size, p); r != ZK_OK) return r;
        p += n;
        continue;
      }
    }
    uint32_t n = sjis ? (sjis_lead(c) ? 2 : 1) : utf8_length(c);
    n = uint32_t(std::min<int64_t>(n, end - p));
    if (int r = add_char(ctx, buffer, t + p, n, p); r != ZK_OK) return r;
    p += n;
  }
  return ZK_OK;
}

// ------------------------------------------------------------------ matcher

namespace {

// One byte of a plain book's source, the window moved to hold it; -1 past
// the end or when it cannot be read.
int plain_byte(ZkEngineContext* ctx, PlainTextSource* src, int64_t o) {
  if (o < 0 || o >= int64_t{src->size}) return -1;
  if (src->window_pos < 0 || o < src->window_pos || o >= int64_t{src->window_pos} + src->fill) {
    if (lay_plain_load_window(ctx, src, int32_t(o)) != ZK_OK) return -1;
    if (src->window_pos < 0 || o < src->window_pos || o >= int64_t{src->window_pos} + src->fill) return -1;
  }
  return src->buffer[o - src->window_pos];
}

// The characters of the source from byte `from` (a character's start),
// at most `most` of them and none at or past byte `to`, as a 0-terminated
// 16-bit string on the pool.
int plain_string(ZkEngineContext* ctx, PlainTextSource* src, int64_t from, int64_t to, uint32_t most,
                 uint16_t** out) {
  *out = static_cast<uint16_t*>(eng_pool_calloc(pool_of(ctx), most + 1, sizeof(uint16_t)));
  if (!*out) return ZK_ERR_NO_MEMORY;
  uint32_t n = 0;
  for (int64_t o = from; o < to && n < most;) {
    const int a = plain_byte(ctx, src, o);
    if (a < 0) break;
    uint8_t pair[3] = {uint8_t(a), 0, 0};
    if (sjis_lead(uint8_t(a))) {
      const int b = o + 1 < to ? plain_byte(ctx, src, o + 1) : -1;
      if (b < 0) break;  // a character cut by the end is left out
      pair[1] = uint8_t(b);
    }
    uint16_t unit = 0;
    const uint32_t used = eng_sjis_get_char(pair, &unit);
    (*out)[n++] = unit;
    o += used ? used : 1;
  }
  (*out)[n] = 0;
  return ZK_OK;
}

// Where the character holding the byte before `at` starts, going back at
// most `chars` characters: the run of lead-range bytes before a position
// tells by its parity whether that position is a character's start.
int64_t plain_back(ZkEngineContext* ctx, PlainTextSource* src, int64_t at, uint32_t chars) {
  const int64_t floor = std::max<int64_t>(0, at - 2 * int64_t{chars});
  int64_t b = floor;
  if (b > 0) {
    int64_t run = 0;
    for (int64_t i = b - 1; i >= 0 && run < 4096; --i, ++run) {
      const int v = plain_byte(ctx, src, i);
      if (v < 0 || !sjis_lead(uint8_t(v))) break;
    }
    if (run % 2) ++b;  // b is a trail byte
  }
  // Whole characters from there; keep the last `chars` of them before at.
  int64_t starts[2 * kContextChars + 2];
  uint32_t n = 0;
  for (int64_t o = b; o < at && n < 2 * kContextChars + 2;) {
    starts[n++] = o;
    const int v = plain_byte(ctx, src, o);
    o += v >= 0 && sjis_lead(uint8_t(v)) ? 2 : 1;
  }
  return n > chars ? starts[n - chars] : b;
}

// The hit's text as the page shows it (without the ruby marks and reading
// a hit across a ruby covers); read from the source when it cannot be.
int shown_hit(ZkEngineContext* ctx, PlainTextSource* src, const SearchKeyForm* sjis, int64_t first, int64_t end,
              uint16_t** out) {
  const uint32_t room = sjis->size * 2 + 2;
  auto* bytes = static_cast<uint8_t*>(eng_pool_alloc(pool_of(ctx), room));
  if (!bytes) return ZK_ERR_NO_MEMORY;
  int32_t last = -1, n = 0;
  const int r = lay_plain_match_at(ctx, nullptr, src, sjis->bytes, int32_t(first), &last, bytes, int32_t(room), &n);
  if (r != ZK_OK || n <= 0) {
    eng_pool_free(pool_of(ctx), bytes);
    return plain_string(ctx, src, first, end, sjis->count ? sjis->count : sjis->size, out);
  }
  uint32_t units = 0;
  *out = eng_bytes_dup_utf16(ctx, bytes, uint32_t(n), uint8_t(ENC_SHIFT_JIS), &units);
  eng_pool_free(pool_of(ctx), bytes);
  return *out ? ZK_OK : ZK_ERR_NO_MEMORY;
}

// The source's characters between two bytes as the page shows them (the
// first `most`, or with tail the last), as a 0-terminated 16-bit string on
// the pool.
int shown_text(ZkEngineContext* ctx, PlainTextSource* src, int64_t from, int64_t to, uint32_t most, bool tail,
               uint16_t** out) {
  *out = nullptr;
  const int32_t room = int32_t(most) * 2 + 2;
  auto* bytes = static_cast<uint8_t*>(eng_pool_alloc(pool_of(ctx), uint32_t(room)));
  if (!bytes) return ZK_ERR_NO_MEMORY;
  int32_t n = 0;
  const int r = lay_plain_shown_between(ctx, src, int32_t(std::clamp<int64_t>(from, 0, INT32_MAX)),
                                        int32_t(std::clamp<int64_t>(to, 0, INT32_MAX)), int32_t(most), tail ? 1 : 0,
                                        bytes, room, &n);
  if (r == ZK_OK && n > 0) {
    uint32_t units = 0;
    *out = eng_bytes_dup_utf16(ctx, bytes, uint32_t(n), uint8_t(ENC_SHIFT_JIS), &units);
  } else if (r == ZK_OK) {
    *out = static_cast<uint16_t*>(eng_pool_calloc(pool_of(ctx), 1, sizeof(uint16_t)));
  }
  eng_pool_free(pool_of(ctx), bytes);
  if (r != ZK_OK) return r;
  return *out ? ZK_OK : ZK_ERR_NO_MEMORY;
}

// A plain book is searched on its Shift_JIS source, and the texts around a
// hit are read from there too, as the page shows them.
int plain_match(ZkEngineContext* ctx, DocumentRecord* d, const SearchKeyForm* sjis, const SearchHitPosition* position,
                SearchHitPosition* out, SearchResultText* text, uint32_t flags) {
  auto* s = static_cast<SearchState*>(d->search_state);
  PlainTextSource* src = d->text_reader;
  if (!s || !src) return ZK_ERR_GENERAL;
  SearchHitPosition start = *position;
  if (start.first < 0) start = SearchHitPosition{0, (flags & 0x01) ? 0 : lay_plain_size(src) - 1, 0}, flags &= ~0x02u;
  const int rc = plain_find(ctx, d, s, sjis->bytes, sjis->size, start, flags, out);
  if (rc != kFound || !text) return rc;
  for (uint16_t** old : {&text->before, &text->hit, &text->after}) {
    if (*old) eng_pool_free(pool_of(ctx), *old);
    *old = nullptr;
  }
  const int64_t first = out->first, end = int64_t{out->last} + 1;
  // Ruby marks and readings take source characters the page does not show
  // in the line: twice the characters are read for as many shown.
  const int64_t before = plain_back(ctx, src, first, 2 * kContextChars);
  int r = shown_text(ctx, src, before, first, kContextChars, true, &text->before);
  if (r == ZK_OK) r = shown_hit(ctx, src, sjis, first, end, &text->hit);
  if (r == ZK_OK) r = shown_text(ctx, src, end, end + 4 * kContextChars, kContextChars, false, &text->after);
  return r == ZK_OK ? kFound : r;
}

}  // namespace

int obj_search_match_flows(ZkEngineContext* ctx, const SearchKeyForm* utf8, const SearchKeyForm* sjis,
                           const SearchHitPosition* position, SearchHitPosition* out, SearchResultText* text,
                           uint32_t flags, SearchAbortPoll poll) {
  DocumentRecord* d = document_of(ctx);
  SectionItem* item = current_item(d);
  auto* s = d ? static_cast<SearchState*>(d->search_state) : nullptr;
  if (!item || !utf8 || !sjis || !position || !out) return ZK_ERR_GENERAL;
  if (d->content_kind == 2) return plain_match(ctx, d, sjis, position, out, text, flags);
  SearchTextBuffer local{};
  SearchTextBuffer* buffer = s && s->text_buffer ? static_cast<SearchTextBuffer*>(s->text_buffer) : &local;
  const bool forward = flags & 0x01;
  int32_t id = position->flow_id >= 0 ? position->flow_id : id_of(item, item->flow);
  int64_t from = position->first;
  const bool from_start = from < 0;
  if (!from_start && (flags & 0x02)) from += forward ? 1 : -1;
  int rc = kNotFound;
  for (bool first_flow = true; rc == kNotFound && id >= 0 && id < flow_count(item);
       id += forward ? 1 : -1, first_flow = false) {
    auto* f = reinterpret_cast<ZkFlowRecord*>(flow_at(item, id));
    if (!f || f->header.op_kind != 1 || f->block_count == 0) continue;
    const bool bounded = first_flow && !from_start;
    int32_t k = bounded ? block_of(ctx, f, from, forward) : (forward ? 1 : f->block_count);
    for (; rc == kNotFound && k >= 1 && k <= f->block_count; k += forward ? 1 : -1) {
      if (poll && poll(ctx)) {
        rc = ZK_ERR_GENERAL;
        break;
      }
      if (int r = obj_search_paragraph_text(ctx, buffer, f, uint16_t(k)); r != ZK_OK) {
        rc = r == ZK_ERR_NO_MEMORY ? r : ZK_ERR_GENERAL;
        break;
      }
      const SearchKeyForm* key = buffer->encoding == ENC_SHIFT_JIS ? sjis : utf8;
      const int64_t bound = bounded ? from : (forward ? INT64_MIN : INT64_MAX);
      const int64_t i = match_in(buffer, key, bound, forward);
      if (i < 0) continue;
      const SearchCharEntry& last = buffer->chars[i + key->count - 1];
      *out = SearchHitPosition{id, buffer->chars[i].position, int32_t(last.position + last.length - 1)};
      rc = kFound;
      if (text) rc = fill_text(ctx, buffer, uint32_t(i), key->count, text);
      if (rc == ZK_OK) rc = kFound;
    }
  }
  if (rc == kNotFound) *out = SearchHitPosition{position->flow_id, -2, -2};
  if (buffer == &local) {
    if (local.text) eng_pool_free(pool_of(ctx), local.text);
    if (local.chars) eng_pool_free(pool_of(ctx), local.chars);
  }
  return rc;
}

int obj_search_prepare_key(ZkEngineContext* ctx, const uint16_t* key, const SearchHitPosition* position,
                           SearchHitPosition* out, SearchResultText* text, uint32_t flags, SearchAbortPoll poll) {
  if (!ctx || !ctx->globals || !key || !position || !out) return ZK_ERR_GENERAL;
  const uint32_t units = key_length(key);
  if (units == 0) return kNotFound;
  SearchKeyForm utf8{}, sjis{};
  if (make_form(ctx, key, units, false, &utf8) != ZK_OK || make_form(ctx, key, units, true, &sjis) != ZK_OK) {
    free_form(ctx, &utf8);
    ctx->globals->last_error = ZK_ERR_NO_MEMORY;
    return ZK_ERR_NO_MEMORY;
  }
  const int rc = obj_search_match_flows(ctx, &utf8, &sjis, position, out, text, flags, poll);
  free_form(ctx, &utf8);
  free_form(ctx, &sjis);
  return rc;
}

// ------------------------------------------------------------------ find

int obj_search_find(ZkEngineContext* ctx, const uint16_t* key, SearchHitPosition* io, uint32_t flags) {
  if (!key || !key[0]) return kNotFound;
  DocumentRecord* d = document_of(ctx);
  SectionItem* item = current_item(d);
  auto* s = d ? static_cast<SearchState*>(d->search_state) : nullptr;
  if (!s || !item || !item->flow || !io) return ZK_ERR_GENERAL;
  const bool forward = flags & 0x01;
  const bool plain = d->content_kind == 2;

  SearchHitPosition start = *io;
  if (!((flags & 0x10) && !same_hit(*io, s->last_position))) {
    if (io->first == -1) {
      int32_t at = 0;
      const int r = forward ? lay_item_first_text(d, &at) : lay_item_last_text(ctx, d, &at);
      if (r != ZK_OK) at = forward ? 0 : INT32_MAX;
      start = SearchHitPosition{plain ? 0 : id_of(item, item->flow), at, at};
    } else {
      flags |= 0x02;
    }
  }
  // Going on from no position (search mode's first step, or the step after
  // a wrap) starts at the section's edge, as a plain book's search does,
  // not in whichever flow happens to be shown.
  if (!plain && start.flow_id < 0 && start.first < 0) start.flow_id = forward ? 0 : flow_count(item) - 1;

  // The ring remembers the key in its lossless 8-bit form.
  const uint32_t units = key_length(key);
  SearchKeyForm utf8{}, sjis{};
  int rc = make_form(ctx, key, units, false, &utf8);
  if (rc == ZK_OK) rc = make_form(ctx, key, units, true, &sjis);
  if (rc == ZK_OK) rc = ring_take_key(ctx, s, utf8.bytes, utf8.size, flags);
  if (rc != ZK_OK) {
    free_form(ctx, &utf8);
    free_form(ctx, &sjis);
    ctx->globals->last_error = ZK_ERR_NO_MEMORY;
    return ZK_ERR_NO_MEMORY;
  }

  // Hits that cannot be marked are passed over; the ring is asked at most
  // once per entry so that a ring of such hits cannot hold the find.
  int ring_left = int(kSearchRingSize);
  for (;;) {
    SearchHitPosition hit{};
    uint32_t search_flags = flags;
    const uint8_t display = d->display_flags;
    d->display_flags = uint8_t(display & ~0x01);
    bool cached = false;
    if (ring_left > 0) {
      --ring_left;
      cached = ring_lookup(s, start, &search_flags, &hit);
    }
    if (cached) {
      rc = hit.first == -2 ? kNotFound : kFound;
    } else {
      rc = plain ? plain_find(ctx, d, s, sjis.bytes, sjis.size, start, search_flags, &hit)
                 : obj_search_match_flows(ctx, &utf8, &sjis, &start, &hit, nullptr, search_flags,
                                          obj_viewer_busy_check);
      if (rc == kFound || rc == kNotFound) ring_store(s, start, hit, search_flags);
    }
    d->display_flags = display;
    if (rc != kFound) {
      if (rc == kTextEnd) {
        *io = hit;
        s->last_position = hit;
      }
      break;
    }
    ZkContentHeader* flow = flow_at(item, hit.flow_id);
    if (!flow || obj_flow_show_by_kind(ctx, d, flow, hit.first, int32_t(d->writing_mode)) != ZK_OK) {
      rc = ZK_ERR_GENERAL;
      break;
    }
    const int marked = obj_search_mark_hit(ctx, &hit, 1);
    if (marked > 0) {
      *io = hit;
      s->last_position = hit;
      break;
    }
    obj_search_mark_hit(ctx, &hit, 0);
    start = hit;
    flags |= 0x02;
  }
  free_form(ctx, &utf8);
  free_form(ctx, &sjis);
  return rc;
}
