// Objects placed on a page by a record 1105 and their unit lengths.
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include "engine/base/zkbase.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkengine.h"

namespace {

// Reads a placed object from a cursor and later turns its lengths into layout offsets. Reading
// checks the record's type, size and dimensions, then walks the style block, whose flag bytes say
// which counted texts follow, so every field must be consumed in stream order. The em and
// percentage lengths stay as pool strings in the object, because the run size and the extent they
// depend on are known only when the offsets are computed. The style flags set while reading decide
// which lengths the offset step uses.
constexpr uint16_t kPlacedRecord = 1105;

bool has(const char* text, const char* unit) { return text && std::strstr(text, unit) != nullptr; }

// A counted text as a pool string (an empty text is an empty string).
int read_text(ZkEngineContext* ctx, ObjCursor* c, char** out) {
  // On failure the output pointer is left untouched, and on success it always gets a pool block,
  // even for an empty text, so callers can free whatever is non-null.
  ObjCountedString s;
  int r = obj_read_string(ctx, c, &s);
  if (r != ZK_OK) return ctx->globals->last_error == ZK_ERR_NO_MEMORY ? ZK_ERR_NO_MEMORY : ZK_ERR_DATA_PART;
  if (!s.bytes) {
    s.bytes = static_cast<uint8_t*>(eng_pool_calloc(&ctx->globals->pool, 1, 1));
    if (!s.bytes) return ZK_ERR_NO_MEMORY;
  }
  *out = reinterpret_cast<char*>(s.bytes);
  return ZK_OK;
}

int skip_text(ZkEngineContext* ctx, ObjCursor* c) {
  char* t = nullptr;
  int r = read_text(ctx, c, &t);
  if (t) eng_pool_free(&ctx->globals->pool, t);
  return r;
}

// A text that must hold one of two units (second may be null).
int read_length(ZkEngineContext* ctx, ObjCursor* c, const char* unit, const char* other, char** out) {
  // When the unit does not match, the string has already been handed over through the output
  // pointer, so the caller must free it on failure too.
  int r = read_text(ctx, c, out);
  if (r != ZK_OK) return r;
  if (!has(*out, unit) && !(other && has(*out, other))) return ZK_ERR_DATA_PART;
  return ZK_OK;
}

int read_u8(ZkEngineContext* ctx, ObjCursor* c, uint8_t* out) {
  return obj_read_u8(ctx, c, out) == ZK_OK ? ZK_OK : ZK_ERR_DATA_PART;
}

int read_style(ZkEngineContext* ctx, ObjCursor* c, const uint16_t* ratio, PlacedObject* o) {
  // Strings stored in the object before a failure are not freed here; the caller clears the whole
  // object. Temporary texts are freed on the spot.
  uint8_t b = 0;
  if (read_u8(ctx, c, &b) != ZK_OK || (b & 0x0F)) return ZK_ERR_DATA_PART;
  o->flag_bits = b & 0xF0;

  uint8_t f = 0;
  if (read_u8(ctx, c, &f) != ZK_OK) return ZK_ERR_DATA_PART;
  int r = ZK_OK;
  // Above 31 means that at least one of the top three bits is set. For example 0x58 gives
  // alignment 0x40 and announces the first two lengths, so the style flags end as 0x0B.
  if (f > 31) {
    o->alignment = f & 0xE0;
    o->style_flags |= 0x08;
  }
  if ((f & 0x10) && (r = read_length(ctx, c, "em", nullptr, &o->lengths[0])) != ZK_OK) return r;
  if (f & 0x10) o->style_flags |= 0x01;
  if ((f & 0x08) && (r = read_length(ctx, c, "em", "%", &o->lengths[1])) != ZK_OK) return r;
  if (f & 0x08) o->style_flags |= 0x02;
  if ((f & 0x04) && (r = read_length(ctx, c, "em", "%", &o->lengths[2])) != ZK_OK) return r;
  if (f & 0x04) o->style_flags |= 0x04;
  if ((f & 0x02) && (r = skip_text(ctx, c)) != ZK_OK) return r;
  if (f & 0x01) {
    uint8_t skips = 0;
    if (read_u8(ctx, c, &skips) != ZK_OK) return ZK_ERR_DATA_PART;
    // Each set bit stands for one text to pass over, so 0xA0 skips two; leaving them unread would
    // make the next flag byte come from the middle of a text.
    for (uint8_t bit : {0x80, 0x40, 0x20})
      if ((skips & bit) && (r = skip_text(ctx, c)) != ZK_OK) return r;
  }

  uint8_t g = 0;
  if (read_u8(ctx, c, &g) != ZK_OK || (g & 0x1F)) return ZK_ERR_DATA_PART;
  for (int k = 0; k < 2; ++k) {
    if (!(g & (0x80 >> k))) continue;
    char* t = nullptr;
    r = read_length(ctx, c, "%", nullptr, &t);
    if (r == ZK_OK) o->numbers[k] = doc_parse_em(t);
    if (t) eng_pool_free(&ctx->globals->pool, t);
    if (r != ZK_OK) return r;
    o->number_flags |= static_cast<uint8_t>(1 << k);
  }
  if (g & 0x20) {
    char* t = nullptr;
    r = read_text(ctx, c, &t);
    if (r == ZK_OK) {
      if (has(t, "%"))
        o->numbers[2] = doc_parse_em(t) / 100000;
      else if (!has(t, "dot") || obj_unit_to_pixels(nullptr, t, 0, ratio, &o->numbers[2]) != ZK_OK)
        r = ZK_ERR_DATA_PART;
    }
    if (t) eng_pool_free(&ctx->globals->pool, t);
    if (r != ZK_OK) return r;
    o->number_flags |= 0x04;
  }

  uint8_t h = 0;
  if (read_u8(ctx, c, &h) != ZK_OK) return ZK_ERR_DATA_PART;
  if (h & 0x80) {
    if ((r = read_text(ctx, c, &o->text)) != ZK_OK) return r;
    o->extra_flags |= 0x01;
  }
  // A byte of zero also counts as true; once any other bit is set, 0x40 alone decides.
  o->boolean = (h & 0x40) || h == 0;
  if (h & 0x20) {
    char* t = nullptr;
    r = read_text(ctx, c, &t);
    if (r == ZK_OK && obj_unit_to_pixels(nullptr, t, 0, ratio, &o->dots) != ZK_OK) r = ZK_ERR_DATA_PART;
    if (t) eng_pool_free(&ctx->globals->pool, t);
    if (r != ZK_OK) return r;
    o->extra_flags |= 0x02;
  }
  o->kept_bits = h & 0x1C;
  if (h & 0x02) {
    char* t = nullptr;
    if ((r = read_text(ctx, c, &t)) != ZK_OK) return r;
    o->number = doc_parse_em(t);
    eng_pool_free(&ctx->globals->pool, t);
    o->extra_flags |= 0x04;
  }

  uint8_t k = 0;
  if (read_u8(ctx, c, &k) != ZK_OK || (k & 0x1F)) return ZK_ERR_DATA_PART;
  o->kept_bits_b = k & 0xC0;
  if (k & 0x20) {
    // The sub-record's own groups are not read; it is passed over whole.
    if (obj_skip_record(ctx, c) != ZK_OK) return ZK_ERR_DATA_PART;
    o->extra_flags |= 0x08;
  }
  return ZK_OK;
}

// f plus the extra 4096 when it reaches 4097.
int32_t with_extra(int32_t f) { return f >= 4097 ? f + 4096 : f; }

}  // namespace

// Resetting the object after the frees drops the old pointers, so a second call finds nothing to
// free.
void obj_placed_object_clear(ZkEngineContext* ctx, PlacedObject* o) {
  if (!ctx || !ctx->globals || !o) return;
  for (char*& t : o->lengths)
    if (t) eng_pool_free(&ctx->globals->pool, t);
  if (o->text) eng_pool_free(&ctx->globals->pool, o->text);
  *o = PlacedObject{};
}

// All or nothing: a failure empties the object and puts the cursor back where it began. The object
// is overwritten on entry without freeing, so it must not own strings from an earlier read.
int obj_read_placed_object(ZkEngineContext* ctx, ObjCursor* cursor, uint32_t index, uint32_t table_count,
                           uint64_t value, const uint16_t* ratio, PlacedObject* out) {
  if (!ctx || !ctx->globals || !cursor || !cursor->file || !out) return ZK_ERR_GENERAL;
  *out = PlacedObject{};
  if (index >= table_count) return ZK_ERR_DATA_PART;
  ObjCursor start = *cursor;
  uint16_t type = 0;
  uint32_t body = 0;
  uint16_t w = 0, h = 0;
  int r = ZK_ERR_DATA_PART;
  // The body size counts from just after the size field; the sum is made in 64 bits so that a huge
  // size cannot wrap past the file check.
  if (obj_read_u16(ctx, cursor, &type) == ZK_OK && type == kPlacedRecord &&
      obj_read_u32(ctx, cursor, &body) == ZK_OK && uint64_t(cursor->offset) + body <= cursor->file->size) {
    const uint64_t end = uint64_t(cursor->offset) + body;
    // Read as signed 16-bit values, so zero and anything from 0x8000 up are refused.
    if (obj_read_u16(ctx, cursor, &w) == ZK_OK && obj_read_u16(ctx, cursor, &h) == ZK_OK &&
        static_cast<int16_t>(w) >= 1 && static_cast<int16_t>(h) >= 1) {
      out->index = index;
      out->value = value;
      out->width = static_cast<int16_t>(w);
      out->height = static_cast<int16_t>(h);
      r = read_style(ctx, cursor, ratio, out);
      // The style block may not run past the record.
      if (r == ZK_OK && cursor->offset > end) r = ZK_ERR_DATA_PART;
      // Moves past bytes of the record that the style block did not use, so the next read starts
      // after the record.
      if (r == ZK_OK) cursor->offset = static_cast<uint32_t>(end);
    }
  }
  if (r != ZK_OK) {
    obj_placed_object_clear(ctx, out);
    *cursor = start;
  }
  return r;
}

// The seven non-zero values of the top three bits are covered; zero falls to the error, which the
// caller tells from a type by its sign.
int obj_placement_type(uint8_t alignment) {
  switch (alignment) {
    case 0x40: return 1;
    case 0x60: return 2;
    case 0x20: return 3;
    case 0x80: return 4;
    case 0xC0: return 5;
    case 0xE0: return 6;
    case 0xA0: return 7;
    default: return ZK_ERR_GENERAL;
  }
}

int obj_placement_offsets(ZkEngineContext*, const PlacedObject* o, int32_t size_value, int32_t base_size,
                          int32_t start, int32_t end, PlacedLayout* entry, int32_t* last) {
  if (!o || !entry || (size_value & 0x8000)) return ZK_ERR_GENERAL;
  // With a size of 20 and a base of 4, a parsed value of 1500 gives 24 * 1500 / 1000 = 36 pixels.
  const int64_t em = int64_t(size_value) + base_size;
  // Both ends count: 0 to 599 is 600, of which a parsed 50000 percent value takes 300.
  const int64_t extent = int64_t(end) - start + 1;
  int64_t f = 0;
  // One length in pixels: em of the run's size, or a percentage of the extent.
  auto length = [&](const char* text, bool percent_allowed, int64_t* out) {
    const int64_t n = doc_parse_em(text);
    if (has(text, "em"))
      *out = em * n / 1000;
    else if (percent_allowed && has(text, "%"))
      *out = n * extent / 100000;
    else
      return false;
    return true;
  };
  if (o->style_flags & 0x02) {
    if (!length(o->lengths[1], true, &f)) return ZK_ERR_GENERAL;
    // Added to what the entry already holds, whereas the third offset below is replaced.
    entry->horizontal = static_cast<int16_t>(entry->horizontal + with_extra(static_cast<int32_t>(f)));
  }
  if (o->style_flags & 0x04) {
    if (!length(o->lengths[2], true, &f)) return ZK_ERR_GENERAL;
    entry->vertical = static_cast<int16_t>(entry->vertical + with_extra(static_cast<int32_t>(f)));
  }
  if (o->style_flags & 0x01) {
    if (!length(o->lengths[0], false, &f)) return ZK_ERR_GENERAL;
    // At -4097 or lower the horizontal offset moves back by 4096 as well; -4096 leaves it alone.
    if (f <= -4097) entry->horizontal = static_cast<int16_t>(entry->horizontal - 4096);
    entry->third = static_cast<int16_t>(f);
  }
  if (o->style_flags & 0x08) {
    int t = obj_placement_type(o->alignment);
    if (t < 0) return t;
    entry->type = t;
  }
  if (o->style_flags) entry->placed = 1;
  // Lengths are computed in the order 1, 2, 0, so this is the latest one present, before any extra
  // is added, or 0 when there is none.
  if (last) *last = static_cast<int32_t>(f);
  return ZK_OK;
}
