// Glyph sets of external characters: up to 100 open sets per context,
// their glyph data held whole while it fits the byte budget, else read in
// 1024-byte blocks as glyphs are asked for. Set files come from the book
// and are read as hostile (layout in docs/engine-formats.md).
#include <cstring>

#include "engine/base/zkbase.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/zkengine.h"

namespace {

// Finds a character code in named glyph-set files and unpacks its bitmap. doc_glyph_find walks a
// list of names, opens each set into a slot through open_slot and asks locate for the code; the
// slot number it returns then serves the offset, width and bitmap calls until that set is closed.
// Both file kinds come down to an offset and a width within the glyph data, and data_read hides
// whether those bytes are in memory or come from the file. The slots share one byte budget,
// charged in open_new and given back in slot_clear.
constexpr uint32_t kBlock = 1024;
constexpr uint32_t kKind1Header = 8;   // magic, kind, size, range count
constexpr uint32_t kRangeBytes = 5;    // first, last, half-width flag
constexpr uint32_t kKind2Header = 68;  // magic, kind, flags, size digits, pad, name
constexpr uint32_t kNameAt = 36;
constexpr int32_t kMaxName = 256;

// Both ends are inclusive, and the glyphs of first to last lie one after another. data_offset is
// not in the file: read_kind1 adds it up from the sizes of the ranges before it.
struct GlyphRange {
  uint16_t first;
  uint16_t last;
  uint8_t half;
  uint64_t data_offset;  // from the start of the glyph data
};

}  // namespace

// kind stays 0 until the header has been parsed, so a half-opened slot still counts as free. The
// slot owns name, ranges, data and block, all pool memory that slot_clear frees.
struct GlyphSetSlot {
  uint8_t kind;       // 0 free, 1 ranges of fixed glyphs, 2 coded records
  uint32_t identity;  // the book the set was read from
  char* name;
  uint32_t file_size;
  uint8_t size;   // glyph height (and full width) in pixels
  uint8_t flags;  // kind 2: 0x10/0x20 width records
  char set_name[33];
  uint16_t range_count;
  GlyphRange* ranges;
  uint32_t data_start;
  uint8_t* data;  // whole glyph data, or null while read piecewise
  // Set whether or not data is held, as it bounds data_read in both cases.
  uint32_t data_length;
  uint8_t* block;
  int64_t block_offset;  // file offset of the block held, -1 none
};

struct GlyphSetTable {
  GlyphSetSlot slots[kGlyphSetSlots];
  // Scans stop here: no slot at or past this index is in use, though freed ones may lie below it.
  uint32_t high_water;
  uint8_t initialised;
  uint32_t budget;  // bytes still free for whole sets
};

namespace {

ZkMemPool* pool_of(ZkEngineContext* ctx) {
  return &ctx->globals->pool;
}

void slot_clear(ZkEngineContext* ctx, GlyphSetTable* t, GlyphSetSlot* s) {
  // Only a set held whole was charged to the budget. open_new nulls data when its read fails
  // before the charge, so a failed open gives nothing back.
  if (s->data) t->budget += s->data_length;
  eng_pool_free(pool_of(ctx), s->name);
  eng_pool_free(pool_of(ctx), s->ranges);
  eng_pool_free(pool_of(ctx), s->data);
  eng_pool_free(pool_of(ctx), s->block);
  *s = GlyphSetSlot{};
}

GlyphSetTable* table_of(ZkEngineContext* ctx) {
  if (!ctx || !ctx->globals) return nullptr;
  ZkEngineGlobals* g = ctx->globals;
  if (!g->glyph_sets) {
    g->glyph_sets = static_cast<GlyphSetTable*>(eng_pool_calloc(&g->pool, 1, sizeof(GlyphSetTable)));
    if (!g->glyph_sets) {
      g->last_error = ZK_ERR_NO_MEMORY;
      return nullptr;
    }
  }
  GlyphSetTable* t = g->glyph_sets;
  if (!t->initialised) {
    t->initialised = 1;
    t->budget = kGlyphSetBudget;
  }
  return t;
}

uint32_t glyph_bytes(uint32_t width, uint32_t height) {
  const uint32_t bits = width * height;
  // Pixels are packed with no padding between rows: 12 by 12 is 144 bits or 18 bytes, 5 by 5 is 25
  // bits or 4 bytes. Zero is handled apart because bits - 1 would wrap.
  return bits ? (bits - 1) / 8 + 1 : 0;
}

uint32_t current_book(ZkEngineContext* ctx) {
  DocumentRecord* d = eng_current_document(ctx);
  return d ? d->book_file : 0;
}

bool read_exact(ZkEngineContext* ctx, const GlyphSetSlot* s, uint64_t offset, uint8_t* out, uint32_t n) {
  // The sum is made in 64 bits, so it cannot wrap past the check. A short read counts as a failure
  // too.
  if (offset + n > s->file_size) return false;
  return eng_resource_read(ctx, s->identity, s->name, static_cast<uint32_t>(offset), out, n) ==
         static_cast<int32_t>(n);
}

// Bytes of the glyph data at an offset, from memory or through the block
// cache; false when they lie past the file.
bool data_read(ZkEngineContext* ctx, GlyphSetSlot* s, uint64_t offset, uint8_t* out, uint32_t n) {
  if (offset + n > s->data_length) return false;
  if (s->data) {
    std::memcpy(out, s->data + offset, n);
    return true;
  }
  if (!s->block) {
    s->block = static_cast<uint8_t*>(eng_pool_alloc(pool_of(ctx), kBlock));
    if (!s->block) {
      ctx->globals->last_error = ZK_ERR_NO_MEMORY;
      return false;
    }
    s->block_offset = -1;
  }
  // From here positions are file offsets, and a request may cross blocks. With data_start 68,
  // offset 950 and n 20, at is 1018: 6 bytes come from block 0 and 14 from the block at 1024.
  uint64_t at = uint64_t{s->data_start} + offset;
  while (n > 0) {
    const uint64_t block_at = at / kBlock * kBlock;
    if (s->block_offset != static_cast<int64_t>(block_at)) {
      const uint64_t left = s->file_size - block_at;
      const uint32_t want = left < kBlock ? static_cast<uint32_t>(left) : kBlock;
      // Forgotten before the read, so that a failed read cannot leave a partly overwritten block
      // passing for the old one.
      s->block_offset = -1;
      if (!read_exact(ctx, s, block_at, s->block, want)) return false;
      s->block_offset = static_cast<int64_t>(block_at);
    }
    const uint32_t within = static_cast<uint32_t>(at - block_at);
    uint32_t take = kBlock - within;
    if (take > n) take = n;
    std::memcpy(out, s->block + within, take);
    out += take;
    at += take;
    n -= take;
  }
  return true;
}

int read_kind1(ZkEngineContext* ctx, GlyphSetSlot* s, const uint8_t* head) {
  s->size = head[5];
  s->range_count = static_cast<uint16_t>(head[6] << 8 | head[7]);
  if (s->size == 0) return ZK_ERR_GLYPHSET_LAYOUT;
  const uint64_t table = uint64_t{s->range_count} * kRangeBytes;
  // Checked before the table is allocated. It also keeps the subtraction for data_length from
  // going below zero.
  if (kKind1Header + table > s->file_size) return ZK_ERR_GLYPHSET_HEADER;
  s->data_start = static_cast<uint32_t>(kKind1Header + table);
  s->data_length = s->file_size - s->data_start;
  if (s->range_count == 0) return ZK_OK;
  auto* raw = static_cast<uint8_t*>(eng_pool_alloc(pool_of(ctx), static_cast<uint32_t>(table)));
  s->ranges = static_cast<GlyphRange*>(eng_pool_calloc(pool_of(ctx), s->range_count, sizeof(GlyphRange)));
  // Only raw is freed here; s->ranges already belongs to the slot and goes when open_slot clears
  // it.
  if (!raw || !s->ranges) {
    eng_pool_free(pool_of(ctx), raw);
    return ZK_ERR_GLYPHSET_MEMORY;
  }
  int r =
      read_exact(ctx, s, kKind1Header, raw, static_cast<uint32_t>(table)) ? ZK_OK : ZK_ERR_GLYPHSET_HEADER;
  const uint32_t full = glyph_bytes(s->size, s->size);
  uint64_t offset = 0;
  for (uint32_t i = 0; r == ZK_OK && i < s->range_count; ++i) {
    const uint8_t* e = raw + i * kRangeBytes;
    GlyphRange& g = s->ranges[i];
    g.first = static_cast<uint16_t>(e[0] << 8 | e[1]);
    g.last = static_cast<uint16_t>(e[2] << 8 | e[3]);
    g.half = e[4] ? 1 : 0;
    g.data_offset = offset;
    if (g.last < g.first) {
      r = ZK_ERR_GLYPHSET_HEADER;
      break;
    }
    // A half-width glyph takes half the full bytes, rounded up: at size 12, 18 becomes 9. A
    // half-width range 0x21 to 0x7E then holds 94 glyphs in 846 bytes, and the next range starts
    // there. The total is kept in 64 bits because wide ranges of large glyphs can pass 32.
    const uint32_t each = g.half ? (full + 1) / 2 : full;
    offset += uint64_t{g.last - g.first + 1u} * each;
  }
  // The glyphs the ranges promise must all be in the file.
  if (r == ZK_OK && offset > s->data_length) r = ZK_ERR_GLYPHSET_HEADER;
  eng_pool_free(pool_of(ctx), raw);
  return r;
}

// The size is written as eight decimal digits, so "00000016" gives 16, and it must fit the
// one-byte size field. The caller must have read the whole 68-byte header, or the subtraction for
// data_length would wrap.
int read_kind2(GlyphSetSlot* s, const uint8_t* head) {
  s->flags = head[5];
  uint32_t nominal = 0;
  for (int i = 0; i < 8; ++i) {
    const uint8_t c = head[6 + i];
    if (c < '0' || c > '9') return ZK_ERR_GLYPHSET_HEADER;
    nominal = nominal * 10 + (c - '0');
  }
  if (nominal == 0 || nominal > 255) return ZK_ERR_GLYPHSET_LAYOUT;
  s->size = static_cast<uint8_t>(nominal);
  std::memcpy(s->set_name, head + kNameAt, 32);
  // The 32 name bytes may fill the field with no terminator of their own.
  s->set_name[32] = 0;
  s->data_start = kKind2Header;
  s->data_length = s->file_size - kKind2Header;
  return ZK_OK;
}

int open_new(ZkEngineContext* ctx, GlyphSetTable* t, GlyphSetSlot* s, const char* name, int32_t name_len,
             uint32_t book) {
  s->identity = book;
  s->block_offset = -1;
  s->name = static_cast<char*>(eng_pool_alloc(pool_of(ctx), static_cast<uint32_t>(name_len) + 1));
  if (!s->name) return ZK_ERR_GLYPHSET_MEMORY;
  std::memcpy(s->name, name, static_cast<size_t>(name_len));
  s->name[name_len] = 0;
  // A set the book lacks is an ordinary miss (the next name is tried), not
  // a missing resource of the page.
  ViewerRecord* v = ctx->globals->viewer;
  const int32_t abort_status = v ? v->abort_status : 0;
  const auto missing = v ? v->missing_resource : 0;
  const int32_t size = eng_resource_size(ctx, book, s->name);
  if (v) {
    v->abort_status = abort_status;
    v->missing_resource = missing;
  }
  if (size < static_cast<int32_t>(kKind1Header)) return ZK_ERR_NOT_FOUND;
  s->file_size = static_cast<uint32_t>(size);
  uint8_t head[kKind2Header] = {};
  // A file too short for the longer header can still be kind 1, so only 8 bytes are asked for.
  // Kind 2 is refused below in that case.
  const uint32_t want = s->file_size < kKind2Header ? kKind1Header : kKind2Header;
  if (!read_exact(ctx, s, 0, head, want) || std::memcmp(head, "ZKGS", 4) != 0) return ZK_ERR_GLYPHSET_HEADER;
  int r = ZK_ERR_GLYPHSET_LAYOUT;
  if (head[4] == 1)
    r = read_kind1(ctx, s, head);
  else if (head[4] == 2)
    r = want == kKind2Header ? read_kind2(s, head) : ZK_ERR_GLYPHSET_HEADER;
  if (r != ZK_OK) return r;
  s->kind = head[4];
  // A set too big for what is left of the budget still opens; data stays null and data_read goes
  // through the block instead. The budget is charged only after the read has succeeded.
  if (s->data_length > 0 && s->data_length <= t->budget) {
    s->data = static_cast<uint8_t*>(eng_pool_alloc(pool_of(ctx), s->data_length));
    if (!s->data) return ZK_ERR_GLYPHSET_MEMORY;
    if (!read_exact(ctx, s, s->data_start, s->data, s->data_length)) {
      eng_pool_free(pool_of(ctx), s->data);
      s->data = nullptr;
      return ZK_ERR_GLYPHSET_HEADER;
    }
    t->budget -= s->data_length;
  }
  return ZK_OK;
}

// The slot of a named set, opened when new; -2 (no free slot, unknown),
// -3 (header), -4 (memory), -5 (open from another book), -6 (layout).
int32_t open_slot(ZkEngineContext* ctx, const char* name, int32_t name_len) {
  GlyphSetTable* t = table_of(ctx);
  if (!t) return ZK_ERR_GLYPHSET_MEMORY;
  // Stored names are measured with strlen when compared, so a zero byte inside a name would keep
  // it from ever matching its own slot.
  if (!name || name_len <= 0 || name_len > kMaxName || std::memchr(name, 0, static_cast<size_t>(name_len)))
    return ZK_ERR_NOT_FOUND;
  const uint32_t book = current_book(ctx);
  int32_t free_slot = -1;
  for (uint32_t i = 0; i < t->high_water; ++i) {
    GlyphSetSlot& s = t->slots[i];
    if (!s.kind) {
      if (free_slot < 0) free_slot = static_cast<int32_t>(i);
      continue;
    }
    if (doc_glyph_name_compare(s.name, static_cast<int32_t>(std::strlen(s.name)), name, name_len) != 0)
      continue;
    // A name open from another book is an error, not a reason to open a second slot for it.
    return s.identity == book ? static_cast<int32_t>(i) : ZK_ERR_GLYPHSET_OPEN;
  }
  if (free_slot < 0) {
    if (t->high_water >= kGlyphSetSlots) return ZK_ERR_NOT_FOUND;
    // The mark is raised before the open is tried. If that fails, the cleared slot stays below the
    // mark and the next open reuses it.
    free_slot = static_cast<int32_t>(t->high_water++);
  }
  GlyphSetSlot* s = &t->slots[free_slot];
  const int r = open_new(ctx, t, s, name, name_len, book);
  if (r != ZK_OK) {
    // Only a lack of memory reaches last_error; a missing or malformed set is told by the return
    // code alone.
    if (r == ZK_ERR_GLYPHSET_MEMORY) ctx->globals->last_error = ZK_ERR_NO_MEMORY;
    slot_clear(ctx, t, s);
    return r;
  }
  return free_slot;
}

GlyphSetSlot* slot_at(ZkEngineContext* ctx, int32_t slot) {
  if (!ctx || !ctx->globals || !ctx->globals->glyph_sets || slot < 0 ||
      slot >= static_cast<int32_t>(kGlyphSetSlots))
    return nullptr;
  GlyphSetSlot* s = &ctx->globals->glyph_sets->slots[slot];
  return s->kind ? s : nullptr;
}

const GlyphRange* range_of(const GlyphSetSlot* s, uint32_t code) {
  // Ranges are tried in file order, so where two overlap the first one wins.
  for (uint32_t i = 0; i < s->range_count; ++i)
    if (code >= s->ranges[i].first && code <= s->ranges[i].last) return &s->ranges[i];
  return nullptr;
}

// A kind-2 record of a code: where its bitmap starts and its width. The
// walk ends at the file's end, each record being at least two bytes.
bool find_record(ZkEngineContext* ctx, GlyphSetSlot* s, uint32_t code, uint64_t* out_bits,
                 uint8_t* out_width) {
  const bool widths = (s->flags & 0x30) != 0;
  uint64_t at = 0;
  while (at < s->data_length) {
    uint8_t rec[3] = {};
    if (!data_read(ctx, s, at, rec, widths ? 3 : 2)) return false;
    const uint8_t width = widths ? rec[2] : s->size;
    // Steps over the record's head, then over its bitmap if the code differs. With width records,
    // a glyph 8 wide at size 16 takes 3 + 16 = 19 bytes. Finding a code is therefore a walk from
    // the start of the data, and the first record with the code wins.
    at += widths ? 3 : 2;
    if ((uint32_t{rec[0]} << 8 | rec[1]) == code) {
      if (at + glyph_bytes(width, s->size) > s->data_length) return false;
      *out_bits = at;
      *out_width = width;
      return true;
    }
    at += glyph_bytes(width, s->size);
  }
  return false;
}

// Where a code's glyph lies in the data and its width; false when the set
// does not hold it.
bool locate(ZkEngineContext* ctx, GlyphSetSlot* s, uint32_t code, uint64_t* out_offset, int16_t* out_width) {
  if (code > 0xFFFF) return false;
  if (s->kind == 2) {
    uint8_t width = 0;
    if (!find_record(ctx, s, code, out_offset, &width)) return false;
    *out_width = width;
    return true;
  }
  const GlyphRange* g = range_of(s, code);
  if (!g) return false;
  // The glyph size must be worked out as in read_kind1, or offsets drift from the range starts. In
  // a half-width range from 0x21 at size 12, code 0x23 lies 2 * 9 = 18 bytes in.
  const uint32_t full = glyph_bytes(s->size, s->size);
  *out_offset = g->data_offset + uint64_t{code - g->first} * (g->half ? (full + 1) / 2 : full);
  *out_width = static_cast<int16_t>(g->half ? s->size / 2 : s->size);
  return true;
}

}  // namespace

// Clears the slots of every book but keeps the table itself. Slot numbers handed out earlier no
// longer hold.
int doc_glyph_sets_reset(ZkEngineContext* ctx) {
  GlyphSetTable* t = table_of(ctx);
  if (!t) return ZK_ERR_NO_MEMORY;
  for (uint32_t i = 0; i < t->high_water; ++i) slot_clear(ctx, t, &t->slots[i]);
  t->high_water = 0;
  t->budget = kGlyphSetBudget;
  return ZK_OK;
}

// Closes the sets whose identity is the current document's book, so it must run while that
// document is still current. The mark then drops past free slots at the end only; gaps lower down
// wait for reuse.
int doc_glyph_sets_close_book(ZkEngineContext* ctx) {
  GlyphSetTable* t = ctx && ctx->globals ? ctx->globals->glyph_sets : nullptr;
  if (!t) return ZK_OK;
  const uint32_t book = current_book(ctx);
  for (uint32_t i = 0; i < t->high_water; ++i)
    if (t->slots[i].kind && t->slots[i].identity == book) slot_clear(ctx, t, &t->slots[i]);
  while (t->high_water > 0 && !t->slots[t->high_water - 1].kind) --t->high_water;
  return ZK_OK;
}

int32_t doc_glyph_set_open(ZkEngineContext* ctx, const char* name, int32_t name_len) {
  return open_slot(ctx, name, name_len);
}

// Only 0 means equal; the result gives no order. Names of different length give 1, names of one
// length the number of differing bytes, and bad arguments -1.
int doc_glyph_name_compare(const char* a, int32_t a_len, const char* b, int32_t b_len) {
  if (!a || !b || a_len < 0 || b_len < 0 || a_len > 999 || b_len > 999) return -1;
  if (a_len != b_len) return 1;
  int differing = 0;
  for (int32_t i = 0; i < a_len; ++i)
    if (a[i] != b[i]) ++differing;
  return differing;
}

int doc_glyph_find(ZkEngineContext* ctx, const char* list, int32_t list_len, uint32_t code, GlyphFound* out) {
  if (!ctx || !ctx->globals || !list || list_len < 0 || !out) return ZK_ERR_GENERAL;
  *out = GlyphFound{-1, 0, 0, 0};
  if (code > 0xFFFF) return ZK_ERR_GENERAL;
  int32_t from = 0;
  // The test includes list_len so that the last name's end is handled like a comma. In "A,,B" the
  // names are at 0 and 3, and the empty one at 2 is skipped.
  while (from <= list_len) {
    int32_t to = from;
    while (to < list_len && list[to] != ',') ++to;
    const int32_t n = to - from;
    if (n > 0 && n <= kMaxName) {
      // A set that fails to open gives a negative slot, which slot_at turns into null, so the next
      // name is tried. A set that opens stays open even if it lacks the code.
      const int32_t slot = open_slot(ctx, list + from, n);
      GlyphSetSlot* s = slot_at(ctx, slot);
      uint64_t offset = 0;
      int16_t width = 0;
      if (s && locate(ctx, s, code, &offset, &width)) {
        *out = GlyphFound{slot, width, static_cast<int16_t>(s->size), static_cast<uint8_t>(s->kind == 2)};
        return ZK_OK;
      }
    }
    from = to + 1;
  }
  return ZK_ERR_GENERAL;
}

int doc_glyph_offset(ZkEngineContext* ctx, int32_t slot, uint32_t code, int64_t* out) {
  GlyphSetSlot* s = slot_at(ctx, slot);
  uint64_t offset = 0;
  int16_t width = 0;
  if (!s || !out || !locate(ctx, s, code, &offset, &width)) return ZK_ERR_GENERAL;
  *out = static_cast<int64_t>(offset);
  return ZK_OK;
}

int doc_glyph_width(ZkEngineContext* ctx, int32_t slot, uint32_t code, int16_t* out) {
  GlyphSetSlot* s = slot_at(ctx, slot);
  uint64_t offset = 0;
  int16_t width = 0;
  if (!s || !out || !locate(ctx, s, code, &offset, &width)) return ZK_ERR_GENERAL;
  *out = width;
  return ZK_OK;
}

// Layout 1 gives one byte a pixel, 255 gives two. On success the pixels belong to the caller, to
// be freed with doc_glyph_bitmap_free; on failure out is left empty.
int doc_glyph_bitmap(ZkEngineContext* ctx, int32_t slot, uint32_t code, uint8_t layout, GlyphBitmap* out) {
  if (!out) return ZK_ERR_GENERAL;
  *out = GlyphBitmap{};
  GlyphSetSlot* s = slot_at(ctx, slot);
  uint64_t offset = 0;
  int16_t width = 0;
  if (!s || (layout != 1 && layout != 255) || !locate(ctx, s, code, &offset, &width)) return ZK_ERR_GENERAL;
  const uint32_t w = static_cast<uint32_t>(width), h = s->size;
  const uint32_t bytes = glyph_bytes(w, h);
  const uint32_t pixel = layout == 255 ? 2 : 1;
  // The extra byte keeps the request above zero for a glyph of width 0, which a width record can
  // give.
  auto* bits = static_cast<uint8_t*>(eng_pool_alloc(pool_of(ctx), bytes + 1));
  auto* pixels = static_cast<uint8_t*>(eng_pool_alloc(pool_of(ctx), w * h * pixel + 1));
  if (!bits || !pixels) {
    eng_pool_free(pool_of(ctx), bits);
    eng_pool_free(pool_of(ctx), pixels);
    ctx->globals->last_error = ZK_ERR_NO_MEMORY;
    return ZK_ERR_NO_MEMORY;
  }
  if (bytes && !data_read(ctx, s, offset, bits, bytes)) {
    eng_pool_free(pool_of(ctx), bits);
    eng_pool_free(pool_of(ctx), pixels);
    return ZK_ERR_GENERAL;
  }
  // Ink is 0, the ground all ones, in either depth.
  for (uint32_t i = 0; i < w * h; ++i) {
    // The highest bit of a byte is the leftmost pixel, and rows run on without padding. In a glyph
    // 12 wide, the second row starts at i = 12, which is bit 3 of byte 1.
    const bool ink = (bits[i / 8] >> (7 - i % 8)) & 1;
    if (pixel == 1) {
      pixels[i] = ink ? 0 : 0xFF;
    } else {
      pixels[2 * i] = ink ? 0 : 0xFF;
      pixels[2 * i + 1] = ink ? 0 : 0xFF;
    }
  }
  eng_pool_free(pool_of(ctx), bits);
  *out = GlyphBitmap{width, static_cast<int16_t>(h), layout, static_cast<uint16_t>(w * pixel), pixels};
  return ZK_OK;
}

void doc_glyph_bitmap_free(ZkEngineContext* ctx, GlyphBitmap* bitmap) {
  if (!ctx || !ctx->globals || !bitmap) return;
  eng_pool_free(pool_of(ctx), bitmap->pixels);
  *bitmap = GlyphBitmap{};
}

int doc_char_is_latin(uint32_t code) {
  // Tests the code's range alone, 0 to 591, so digits, spaces and control codes count as well.
  return code < 592 ? 1 : 0;
}
