/*
 * Times three stages of a dictionary's search page: building and freeing it through the markup
 * element handlers, judging a typed key, and filling result lines from a key index. The first two
 * run on the default pool, while the fill needs the largest region and a viewer, document and item
 * wired together by hand. The index and block bytes are generated once into g_files, and the
 * engine reads them back through the two callbacks set as globals->book_resources. The build and
 * fill benches compare the result with known counts and stop with an error when they differ.
 */
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "bench/engine/PoolContext.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/searchfill.h"
#include "engine/markup/zkmarkup.h"
#include "engine/zkengine.h"
#include "tools/keyindex/KeyIndexWriter.h"

namespace {

// A search page as dictionaries write it: a title, two key-input regions
// with all nine sources, their prompts and key types, and 20 link titles;
// built through the element handlers and freed.
void BM_SearchPageBuild_standin(benchmark::State& state) {
  zkbench::PoolContext c;
  ViewerRecord viewer{};  // no stop asked: the paragraphs are freed whole
  c.globals->viewer = &viewer;
  // Attributes are a flat list of name and value pairs closed by a null pointer, so a new pair has
  // to go in before the nullptr.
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
    // The handlers receive no page argument; they reach the page through the builder of the parse
    // state.
    s.builder = page;
    doc_elem_search_page_title_start(&c.ctx, &s, "p", title);
    doc_elem_search_page_title_end(&c.ctx, &s, "p");
    // The calls follow the nesting of the markup: the prompt's text arrives between its start and
    // end, and prompt and key types both fall between the start and end of their region.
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
    // The counts are checked before the free, while the page can still be read: 20 links, two
    // regions and a markup error word of zero.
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
  // Nothing is kept from one iteration to the next, so once the last page is freed the pool must
  // be back at zero bytes used.
  if (c.globals->pool.used != 0) state.SkipWithError("pool blocks left");
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SearchPageBuild_standin);

// Whether a typed key counts, and the search type it asks for.
void BM_SearchKeyClassify_standin(benchmark::State& state) {
  // Five hiragana, a question mark and one more hiragana; the final zero ends the key, as no
  // length is passed with it.
  const uint16_t key[] = {0x3042, 0x3044, 0x3046, 0x3048, 0x304A, '?', 0x304B, 0};
  zkbench::PoolContext c;
  SearchPage* page = doc_search_page_new(&c.ctx);
  doc_search_page_init(&c.ctx, page);
  page->key = const_cast<uint16_t*>(key);
  for (auto _ : state) {
    benchmark::DoNotOptimize(doc_search_is_active(page));
    benchmark::DoNotOptimize(doc_search_key_type(key, 0));
  }
  // The key is a local array and not a pool block, so the page must let go of it before it is
  // freed.
  page->key = nullptr;
  doc_search_page_free(&c.ctx, page);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SearchKeyClassify_standin);

// The book's files of the fill bench, served from memory.
std::map<std::string, std::string> g_files;

// Answers the size in bytes, or -23 for a name that g_files does not hold; file_read answers the
// same for such a name.
int32_t file_size(ZkEngineContext*, void*, uint32_t, const char* name) {
  auto it = g_files.find(name);
  return it == g_files.end() ? -23 : static_cast<int32_t>(it->second.size());
}
int32_t file_read(ZkEngineContext*, void*, uint32_t, const char* name, uint32_t offset, uint8_t* buffer,
                  uint32_t count) {
  auto it = g_files.find(name);
  if (it == g_files.end()) return -23;
  // An offset at or past the end reads nothing. The test also keeps substr from throwing, which it
  // does for an offset beyond the size.
  if (offset >= it->second.size()) return 0;
  // substr cuts the count at the end of the file: offset 90 and count 20 in a 100-byte file copy
  // 10 bytes, and the answer is 10.
  const std::string part = it->second.substr(offset, count);
  std::memcpy(buffer, part.data(), part.size());
  return static_cast<int32_t>(part.size());
}
const ZkBookResourceOps kMemoryBook = {file_size, file_read};

// One search of a typed key and the fill of a page of result lines, over a
// 100,000-entry index written by the project's index writer: a new search
// (mode 1) of a key that narrows to ten candidates, each iteration.
void BM_SearchPageFill_standin(benchmark::State& state) {
  constexpr uint32_t kEntries = 100000;
  // The library may call this function several times while it settles the iteration count; the
  // index is written on the first call and reused after that.
  if (g_files.empty()) {
    zktools::KeyIndexSpec spec;
    spec.fields = {"headword"};
    spec.entries_per_block = 16;
    spec.block_file = "dict.blk";
    char key[16], data[16];
    for (uint32_t i = 0; i < kEntries; ++i) {
      // Five padded digits give keys of equal length that ascend in byte order with i, from w00000
      // to w99999.
      std::snprintf(key, sizeof key, "w%05u", i);
      std::snprintf(data, sizeof data, "entry %05u", i);
      spec.entries.push_back({key, data});
    }
    zktools::KeyIndexFiles files = zktools::write_key_index(spec);
    // Both names are referred to elsewhere: dict.idx is the region's source below, and dict.blk is
    // the spec's block_file.
    g_files["dict.idx"] = files.index;
    g_files["dict.blk"] = files.blocks;
  }
  zkbench::PoolContext c(kZkPoolMaxRegion & ~7u);
  ViewerRecord viewer{};
  DocumentRecord doc{};
  DocumentStyle settings{};
  ZkBaseSize base{20, 1};
  c.globals->viewer = &viewer;
  c.globals->book_resources = &kMemoryBook;
  viewer.document = &doc;
  doc.content_kind = 1;
  doc.items = doc.item_slot;
  doc.item_count = 1;
  doc.current_index = 0;
  settings.size_code = 20;
  settings.layout_mode = 1;
  settings.direction = 1;
  doc.style = &settings;
  doc.base_size = &base;
  SectionItem* item = doc_item_alloc(&c.ctx);
  if (!item) {
    state.SkipWithError("no item record");
    return;
  }
  if (doc_item_init(&c.ctx, item) != ZK_OK) {
    state.SkipWithError("the item was not set up");
    return;
  }
  item->document = &doc;
  // The item has its document, and the document its item, before the rest of the setup runs.
  doc.item_slot[0] = item;
  if (doc_item_init_rest(&c.ctx, item) != ZK_OK) {
    state.SkipWithError("no item");
    return;
  }
  item->page_width = 600;
  SearchPage* page = doc_search_page_new(&c.ctx);
  doc_search_page_init(&c.ctx, page);
  page->header.owner = item;
  KeyInputRegion* region = doc_region_new(&c.ctx);
  doc_region_init(region);
  region->sources[SEARCH_SRC_N] = eng_strdup(&c.ctx, "dict.idx");
  eng_array_append(&c.ctx, &page->regions, region);
  static const uint16_t kKey[] = {'w', '0', '5', '0', '0', 0};
  // Unlike the classify bench, this key is a pool block and stays on the page when
  // doc_search_page_free runs.
  page->key = static_cast<uint16_t*>(eng_pool_alloc(&c.ctx.globals->pool, sizeof kKey));
  std::memcpy(page->key, kKey, sizeof kKey);
  for (auto _ : state) {
    // Set before each fill, so that an iteration does not depend on the mode the last one left
    // behind.
    page->mode = 1;
    // The key w0500 is the beginning of exactly ten entries, w05000 to w05009, so both the total
    // and the lines filled must be 10.
    if (doc_search_results_fill(&c.ctx, page, &page->index, 0, 20) != ZK_OK || page->total != 10 ||
        page->results.count != 10) {
      state.SkipWithError("the fill failed");
      break;
    }
    benchmark::DoNotOptimize(page->results.count);
  }
  doc_search_page_free(&c.ctx, page);
  state.SetItemsProcessed(state.iterations());
  state.counters["entries"] = kEntries;
}
BENCHMARK(BM_SearchPageFill_standin)->Unit(benchmark::kMicrosecond);

}  // namespace
