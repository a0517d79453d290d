#include <benchmark/benchmark.h>

#include <cstring>

#include "bench/engine/PoolContext.h"
#include "engine/command/zkcommand.h"
#include "engine/markup/zkmarkup.h"
#include "engine/zkengine.h"

namespace {

// A search page as dictionaries write it: a title, two key-input regions
// with all nine sources, their prompts and key types, and 20 link titles;
// built through the element handlers and freed.
void BM_SearchPageBuild(benchmark::State& state) {
  zkbench::PoolContext c;
  ViewerRecord viewer{};  // no stop asked: the paragraphs are freed whole
  c.globals->viewer = &viewer;
  const char* region[] = {"s",  "main.idx", "n",  "n.idx",  "nk", "nk.idx", "w",  "w.idx", "wk", "wk.idx",
                          "b",  "b.idx",    "bk", "bk.idx", "e",  "e.idx",  "ek", "ek.idx", "t", "a", nullptr};
  const char* types[] = {"number", "yes", "alphabet", "yes", "kana", "no", "kanji", "yes", nullptr};
  const char* title[] = {"type", "png", "src", "title.png", nullptr};
  const char* none[] = {nullptr};
  const char prompt[] = "Type a word to look up";
  for (auto _ : state) {
    SearchPage* page = doc_search_page_new(&c.ctx);
    doc_search_page_init(&c.ctx, page);
    MarkupParseState s{};
    s.builder = page;
    doc_elem_search_page_title_start(&c.ctx, &s, "p", title);
    doc_elem_search_page_title_end(&c.ctx, &s, "p");
    for (int r = 0; r < 2; ++r) {
      doc_elem_key_input_region_start(&c.ctx, &s, "k", region);
      doc_elem_key_input_region_prompt_start(&c.ctx, &s, "r", none);
      doc_search_text(&c.ctx, &s, prompt, uint32_t(std::strlen(prompt)));
      doc_elem_key_input_region_prompt_end(&c.ctx, &s, "r");
      doc_elem_enable_key_type_start(&c.ctx, &s, "t", types);
      doc_elem_key_input_region_end(&c.ctx, &s, "k");
    }
    for (int l = 0; l < 20; ++l) {
      doc_elem_search_link_title_start(&c.ctx, &s, "l", none);
      doc_elem_search_link_title_end(&c.ctx, &s, "l");
    }
    if (!page || page->links.count != 20 || page->regions.count != 2 || c.globals->MarkupErrorWord) {
      state.SkipWithError("the page was not built");
      break;
    }
    benchmark::DoNotOptimize(page->links.count);
    if (doc_search_page_free(&c.ctx, page) != ZK_OK) {
      state.SkipWithError("the page was not freed");
      break;
    }
  }
  if (c.globals->pool.used != 0) state.SkipWithError("pool blocks left");
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SearchPageBuild);

// Whether a typed key counts, and the search type it asks for.
void BM_SearchKeyClassify(benchmark::State& state) {
  const uint16_t key[] = {0x3042, 0x3044, 0x3046, 0x3048, 0x304A, '?', 0x304B, 0};
  zkbench::PoolContext c;
  SearchPage* page = doc_search_page_new(&c.ctx);
  doc_search_page_init(&c.ctx, page);
  page->key = const_cast<uint16_t*>(key);
  for (auto _ : state) {
    benchmark::DoNotOptimize(doc_search_is_active(page));
    benchmark::DoNotOptimize(doc_search_key_type(key, 0));
  }
  page->key = nullptr;
  doc_search_page_free(&c.ctx, page);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SearchKeyClassify);

}  // namespace
