#include "tests/engine/support/GlyphSourceFakes.h"

#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkengine.h"

namespace zktest {
std::map<std::pair<std::string, uint32_t>, FakeGlyph> glyphs;
std::map<std::pair<std::string, uint32_t>, int32_t> glyph_sizes_asked;
int glyph_lookups = 0;
}  // namespace zktest

namespace {

const zktest::FakeGlyph* find(const char* source, int32_t size, uint32_t code) {
  ++zktest::glyph_lookups;
  zktest::glyph_sizes_asked[{source ? source : "", code}] = size;
  auto it = zktest::glyphs.find({source ? source : "", code});
  return it == zktest::glyphs.end() ? nullptr : &it->second;
}

int size_of(const char* source, int32_t size, uint32_t code, int16_t* w, int16_t* h) {
  const zktest::FakeGlyph* g = find(source, size, code);
  if (!g) return 0;
  *w = g->width;
  *h = g->height;
  return 1;
}

BlendBuffer* bitmap_of(ZkEngineContext* ctx, const char* source, int32_t size, uint32_t code) {
  const zktest::FakeGlyph* g = find(source, size, code);
  if (!g) return nullptr;
  PixbufDescriptor d{g->width, g->height, 16, 3, 0};
  BlendBuffer* b = obj_pixbuf_create(ctx, &d);
  if (b) b->key = 0;
  return b;
}

}  // namespace

int doc_glyph_size_book(ZkEngineContext*, const char* source, int32_t size, uint32_t code, int16_t* w, int16_t* h,
                        int) {
  return size_of(source, size, code, w, h);
}
int doc_glyph_size_named(ZkEngineContext*, const char* source, int32_t size, uint32_t code, int16_t* w, int16_t* h,
                         int) {
  return size_of(source, size, code, w, h);
}
BlendBuffer* doc_glyph_bitmap_book(ZkEngineContext* ctx, const char* source, int32_t size, uint32_t code, int) {
  return bitmap_of(ctx, source, size, code);
}
BlendBuffer* doc_glyph_bitmap_named(ZkEngineContext* ctx, const char* source, int32_t size, uint32_t code, int) {
  return bitmap_of(ctx, source, size, code);
}
