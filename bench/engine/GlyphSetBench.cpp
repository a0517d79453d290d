// Glyph bitmaps drawn from a 16 × 16 glyph set of 1,000 codes, held whole
// and read piece by piece (the budget spent on another set first).
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "bench/engine/PoolContext.h"
#include "engine/markup/zkmarkup.h"
#include "tools/glyphsetwriter/GlyphSetWriter.h"

namespace {

std::string g_set;

int32_t set_size(ZkEngineContext*, void*, uint32_t, const char* name) {
  return std::strcmp(name, "filler") == 0 ? 8 + 5 + 204000 : static_cast<int32_t>(g_set.size());
}

int32_t set_read(ZkEngineContext*, void*, uint32_t, const char* name, uint32_t offset, uint8_t* buffer,
                 uint32_t count) {
  if (std::strcmp(name, "filler") == 0) {
    static const uint8_t head[13] = {'Z', 'K', 'G', 'S', 1, 8, 0, 1, 0, 0, 0x63, 0x9B, 0};
    for (uint32_t i = 0; i < count; ++i) buffer[i] = offset + i < sizeof head ? head[offset + i] : 0;
    return static_cast<int32_t>(count);
  }
  if (offset >= g_set.size()) return 0;
  const size_t n = std::min<size_t>(count, g_set.size() - offset);
  std::memcpy(buffer, g_set.data() + offset, n);
  return static_cast<int32_t>(n);
}

const ZkBookResourceOps kOps = {set_size, set_read};

void BM_GlyphBitmaps_standin(benchmark::State& state) {
  if (g_set.empty()) {
    zkglyphw::GlyphRange1 range{0x4E00, 0x4E00 + 999, false, {}};
    for (int i = 0; i < 1000; ++i) {
      zkglyphw::GlyphRows rows(16, std::string(16, '.'));
      for (int y = 0; y < 16; ++y) rows[y][(y * 7 + i) % 16] = '#';
      range.glyphs.push_back(rows);
    }
    const auto bytes = zkglyphw::write_glyph_set1(16, {range});
    g_set.assign(bytes.begin(), bytes.end());
  }
  zkbench::PoolContext pool;
  pool.globals->book_resources = &kOps;
  doc_glyph_sets_reset(&pool.ctx);
  if (state.range(0)) doc_glyph_set_open(&pool.ctx, "filler", 6);
  const int32_t slot = doc_glyph_set_open(&pool.ctx, "set", 3);
  uint32_t code = 0;
  for (auto _ : state) {
    GlyphBitmap b{};
    doc_glyph_bitmap(&pool.ctx, slot, 0x4E00 + code, static_cast<uint8_t>(state.range(1)), &b);
    benchmark::DoNotOptimize(b.pixels);
    doc_glyph_bitmap_free(&pool.ctx, &b);
    code = (code + 37) % 1000;
  }
  state.SetItemsProcessed(state.iterations());
  doc_glyph_sets_reset(&pool.ctx);
}
BENCHMARK(BM_GlyphBitmaps_standin)->ArgNames({"piecewise", "layout"})->Args({0, 1})->Args({0, 255})->Args({1, 1});

}  // namespace
