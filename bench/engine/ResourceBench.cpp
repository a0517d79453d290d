// Resource references: creating and then finding the references of 5,000
// distinct external-character glyphs in one document's resource list (the
// glyphs come from one 24-pixel glyph set of the memory book), and the scaled copy of a
// 2,048 x 2,048 bitmap to half size, nearest and area-averaged.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/engine/PoolContext.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkengine.h"
#include "tests/engine/support/MemoryBook.h"
#include "tools/glyphsetwriter/GlyphSetWriter.h"

// Answers 0 once a viewer hangs on the globals, and 1 for a null context, null globals or no
// viewer. Document sets globals->viewer in its constructor, so calls made with its context get 0.
int obj_viewer_busy_check(ZkEngineContext* ctx) {
  return ctx && ctx->globals && ctx->globals->viewer ? 0 : 1;
}

namespace {

constexpr int kGlyphs = 5000;

struct Document {
  // The mask rounds the region down to a multiple of 8, because std::aligned_alloc in PoolContext
  // is asked for 8-byte alignment and wants a size that is a multiple of it.
  Document() : pool(kZkPoolMaxRegion & ~7u) {
    doc = std::make_unique<DocumentRecord>();
    // The name has to match the key under which glyph_names() stores the glyph set in the memory
    // book.
    std::snprintf(doc->echar_source, sizeof doc->echar_source, "book.ech");
    doc->style = &style;
    style.direction = 1;
    viewer.document = doc.get();
    pool.globals->viewer = &viewer;
    pool.globals->book_resources = &zktest::kMemoryBook;
  }
  ~Document() {
    // These run in the destructor body, while the pool member still holds its region. The
    // glyph_sets block itself goes last, after the reset of the sets.
    lay_resources_free_all(&pool.ctx, &doc->resources, 0);
    doc_glyph_sets_reset(&pool.ctx);
    eng_pool_free(&pool.globals->pool, pool.globals->glyph_sets);
  }
  zkbench::PoolContext pool;
  DocumentStyle style{};
  ViewerRecord viewer{};
  std::unique_ptr<DocumentRecord> doc;
};

// Besides giving the names, this puts the glyph set into the memory book, so both benches call it
// before they create a reference.
std::vector<std::string> glyph_names() {
  // The range end is inclusive: 5,000 glyphs run from 0x3000 to 0x4387, and the names from
  // XMDF-ECHAR#3000 to XMDF-ECHAR#4387.
  zkglyphw::GlyphRange1 range{0x3000, 0x3000 + kGlyphs - 1, false, {}};
  const std::vector<uint8_t> set = zkglyphw::write_glyph_set1(24, {range});
  zktest::book["book.ech"].assign(set.begin(), set.end());
  std::vector<std::string> names;
  for (int i = 0; i < kGlyphs; ++i) {
    const uint32_t code = 0x3000 + static_cast<uint32_t>(i);
    char name[32];
    std::snprintf(name, sizeof name, "XMDF-ECHAR#%04x", code);
    names.emplace_back(name);
  }
  return names;
}

void BM_GlyphReferencesCreate_standin(benchmark::State& state) {
  const std::vector<std::string> names = glyph_names();
  for (auto _ : state) {
    state.PauseTiming();
    // A fresh document for each iteration starts with an empty resource list, so no name is found
    // from the round before. Building and freeing it stay outside the timing.
    auto d = std::make_unique<Document>();
    state.ResumeTiming();
    for (const std::string& n : names)
      benchmark::DoNotOptimize(lay_imageref_create(&d->pool.ctx, &d->doc->resources, n.c_str(), 1, 24, 24, 0, 0, 0));
    state.PauseTiming();
    d.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kGlyphs);
}
BENCHMARK(BM_GlyphReferencesCreate_standin)->Unit(benchmark::kMillisecond);

void BM_GlyphReferencesFind_standin(benchmark::State& state) {
  const std::vector<std::string> names = glyph_names();
  Document d;
  std::vector<ResourceRef*> made;
  for (const std::string& n : names)
    made.push_back(lay_imageref_create(&d.pool.ctx, &d.doc->resources, n.c_str(), 1, 24, 24, 0, 0, 0));
  for (auto _ : state) {
    for (const std::string& n : names) {
      ResourceRef* r = lay_imageref_create(&d.pool.ctx, &d.doc->resources, n.c_str(), 1, 24, 24, 0, 0, 0);
      benchmark::DoNotOptimize(r);
      // Taking the holder off again keeps the count level, however many iterations the library
      // chooses to run.
      --r->refcount;  // the found reference's extra holder
    }
  }
  state.SetItemsProcessed(state.iterations() * kGlyphs);
}
BENCHMARK(BM_GlyphReferencesFind_standin)->Unit(benchmark::kMillisecond);

void BM_ScaledCopy2048_standin(benchmark::State& state) {
  zkbench::PoolContext pool(kZkPoolMaxRegion & ~7u);
  PixbufDescriptor desc{2048, 2048, 16, 3, 0};
  BlendBuffer* source = obj_pixbuf_create(&pool.ctx, &desc);
  source->key = 0;
  for (int64_t i = 0; i < 2048 * 2048; ++i) {
    // The product is 64 bits wide and the cast keeps its bits 16 to 31, which gives a scattered
    // but repeatable pattern: i = 1 gives 0x9E3779B1 >> 16 = 0x9E37, stored as 0x37, 0x9E.
    const uint16_t v = static_cast<uint16_t>(i * 2654435761u >> 16);
    source->pixels[2 * i] = static_cast<uint8_t>(v);
    source->pixels[2 * i + 1] = static_cast<uint8_t>(v >> 8);
  }
  const int smooth = static_cast<int>(state.range(0));
  for (auto _ : state) {
    BlendBuffer* copy = lay_bitmap_scaled(&pool.ctx, source, 1024, 1024, smooth);
    benchmark::DoNotOptimize(copy);
    // Freed inside the timing, so a figure covers allocation, scaling and release. The pool does
    // not grow, so copies must not pile up.
    obj_pixbuf_free(&pool.ctx, copy);
  }
  obj_pixbuf_free(&pool.ctx, source);
  // Counts source pixels, 4,194,304 per copy, not the 1,048,576 pixels of the result.
  state.SetItemsProcessed(state.iterations() * 2048 * 2048);
}
BENCHMARK(BM_ScaledCopy2048_standin)->Arg(0)->Arg(1)->ArgName("smooth")->Unit(benchmark::kMillisecond);

}  // namespace
