// Arbitrary bytes as a glyph-set file of the book: the set is opened, a
// few codes taken from the input's head are looked up, measured and drawn
// in both depths, and every block goes back. A first byte with bit 0 set
// spends most of the budget on a second set first, so that the input is
// read piece by piece.
#include <cstring>
#include <string>

#include "engine/markup/zkmarkup.h"
#include "engine/zkengine.h"
#include "fuzz/engine/FuzzContext.h"

namespace {

const uint8_t* g_data = nullptr;
size_t g_size = 0;

int32_t set_size(ZkEngineContext*, void*, uint32_t, const char* name) {
  if (std::strcmp(name, "filler") == 0) return 8 + 5 + 204000;
  return static_cast<int32_t>(g_size);
}

int32_t set_read(ZkEngineContext*, void*, uint32_t, const char* name, uint32_t offset, uint8_t* buffer,
                 uint32_t count) {
  if (std::strcmp(name, "filler") == 0) {
    // A kind-1 set of 8×8 glyphs, one range covering the filler's data.
    static const uint8_t head[13] = {'Z', 'K', 'G', 'S', 1, 8, 0, 1, 0, 0, 0x63, 0x9B, 0};
    for (uint32_t i = 0; i < count; ++i) buffer[i] = offset + i < sizeof head ? head[offset + i] : 0;
    return static_cast<int32_t>(count);
  }
  if (offset >= g_size) return 0;
  const size_t n = g_size - offset < count ? g_size - offset : count;
  std::memcpy(buffer, g_data + offset, n);
  return static_cast<int32_t>(n);
}

const ZkBookResourceOps kOps = {set_size, set_read};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  g_data = data;
  g_size = size;
  zkfuzz::PoolContext pool;
  pool.g->book_resources = &kOps;
  ZkEngineContext* ctx = &pool.ctx;
  doc_glyph_sets_reset(ctx);
  if (data[0] & 1) doc_glyph_set_open(ctx, "filler", 6);
  uint32_t codes[4] = {1, 0x2460, 0xFFFF, 0};
  for (size_t i = 0; i < 3 && 9 + 2 * i < size; ++i)
    codes[i] = uint32_t{data[8 + 2 * i]} << 8 | data[9 + 2 * i];
  for (uint32_t code : codes) {
    GlyphFound found{};
    if (doc_glyph_find(ctx, "set,other", 9, code, &found) != 0) continue;
    int64_t offset = 0;
    int16_t width = 0;
    doc_glyph_offset(ctx, found.slot, code, &offset);
    doc_glyph_width(ctx, found.slot, code, &width);
    for (uint8_t layout : {uint8_t{1}, uint8_t{255}}) {
      GlyphBitmap b{};
      if (doc_glyph_bitmap(ctx, found.slot, code, layout, &b) == 0) {
        if (b.width != width || !b.pixels) __builtin_trap();
        doc_glyph_bitmap_free(ctx, &b);
      }
    }
  }
  doc_glyph_sets_reset(ctx);
  eng_pool_free(&pool.g->pool, pool.g->glyph_sets);
  return 0;
}
