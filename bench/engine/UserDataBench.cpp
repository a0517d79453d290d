// One note-saving rewrite of a book's user-data file: a page holding 100,
// 1,000 and 10,000 notes written back through the temporary file.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/engine/PoolContext.h"
#include "fuzz/engine/SideFileFuzz.h"

namespace {

// Builds a book with a new user-data file, fills page 1 with notes by hand and times only the
// repeated saving of that page. The notes live in the pool, which therefore has to outlast the
// book and is made as large as a multiple of 8 allows.
void BM_SaveNotes_standin(benchmark::State& state) {
  zkbench::PoolContext pool(kZkPoolMaxRegion & ~7u);
  const auto count = static_cast<uint32_t>(state.range(0));
  {
    zkfuzz::SideFileBook book(&pool.ctx, reinterpret_cast<const uint8_t*>(""), 0, ".udt");
    if (!book.ready || doc_udt_create(&pool.ctx, book.document()) != 0) {
      state.SkipWithError("no book");
      return;
    }
    UdtPage& page = doc_udt_pages(&pool.ctx, book.item)[1];
    eng_ptrarray_init(&pool.ctx, &page.notes, count, 64);
    for (uint32_t i = 0; i < count; ++i) {
      EngineRangeEntry* e = cmd_range_entry_alloc(&pool.ctx);
      // Ranges ascend without overlap: note 3 covers 30 to 35, note 4 starts at 40.
      e->start = 10 * i;
      e->end = 10 * i + 5;
      const std::string text = "note " + std::to_string(i);
      // Two bytes per character plus a terminator: "note 12" takes 16 bytes. The copy loop runs to
      // k == size to include the zero.
      e->text = static_cast<uint16_t*>(eng_pool_alloc(&pool.globals->pool, static_cast<uint32_t>(2 * text.size() + 2)));
      for (size_t k = 0; k <= text.size(); ++k) e->text[k] = static_cast<uint8_t>(text.c_str()[k]);
      eng_array_append(&pool.ctx, &page.notes, e);
    }
    page.notes_loaded = 1;
    for (auto _ : state) {
      if (doc_udt_save_notes(&pool.ctx, &page, 1) != 0) state.SkipWithError("save failed");
    }
    state.SetItemsProcessed(state.iterations() * count);
  }
}
BENCHMARK(BM_SaveNotes_standin)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
