// External-character glyphs for resource references: sizes and bitmaps out
// of the glyph-set store, for the book's own source and for named sets.
#include <cstring>

#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkengine.h"

namespace {

// Longest set list looked at; each name in it is bounded by the store.
constexpr size_t kMaxSetList = 1024;

int find(ZkEngineContext* ctx, const char* list, uint32_t code, GlyphFound* out) {
  if (!ctx || !list || !list[0]) return ZK_ERR_GENERAL;
  const size_t n = strnlen(list, kMaxSetList + 1);
  if (n > kMaxSetList) return ZK_ERR_GENERAL;
  return doc_glyph_find(ctx, list, static_cast<int32_t>(n), code, out);
}

// A set holds its glyphs at one size: a reference asked at another size
// is a derived one, scaled from this.
int size_of(ZkEngineContext* ctx, const char* list, uint32_t code, int16_t* out_w, int16_t* out_h) {
  GlyphFound found{};
  if (!out_w || !out_h || find(ctx, list, code, &found) != ZK_OK) return 0;
  if (found.width <= 0 || found.height <= 0) return 0;
  *out_w = found.width;
  *out_h = found.height;
  return 1;
}

BlendBuffer* bitmap_of(ZkEngineContext* ctx, const char* list, uint32_t code) {
  GlyphFound found{};
  if (find(ctx, list, code, &found) != ZK_OK) return nullptr;
  GlyphBitmap glyph{};
  // The 16-bit layout has the pixel size of the engine's bitmaps.
  if (doc_glyph_bitmap(ctx, found.slot, code, 255, &glyph) != ZK_OK) return nullptr;
  PixbufDescriptor d{glyph.width, glyph.height, 16, 3, 0};
  BlendBuffer* b = glyph.width > 0 && glyph.height > 0 ? obj_pixbuf_create(ctx, &d) : nullptr;
  if (b) {
    std::memcpy(b->pixels, glyph.pixels, size_t(glyph.row_bytes) * size_t(glyph.height));
    b->key = 0;
  }
  doc_glyph_bitmap_free(ctx, &glyph);
  return b;
}

}  // namespace

int doc_glyph_size_book(ZkEngineContext* ctx, const char* source, int32_t, uint32_t code, int16_t* out_w,
                        int16_t* out_h, int) {
  return size_of(ctx, source, code, out_w, out_h);
}

int doc_glyph_size_named(ZkEngineContext* ctx, const char* source, int32_t, uint32_t code, int16_t* out_w,
                         int16_t* out_h, int) {
  return size_of(ctx, source, code, out_w, out_h);
}

BlendBuffer* doc_glyph_bitmap_book(ZkEngineContext* ctx, const char* source, int32_t, uint32_t code, int) {
  return bitmap_of(ctx, source, code);
}

BlendBuffer* doc_glyph_bitmap_named(ZkEngineContext* ctx, const char* source, int32_t, uint32_t code, int) {
  return bitmap_of(ctx, source, code);
}
