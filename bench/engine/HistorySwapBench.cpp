// The page history on the writer's binary book, whose first page is a
// 3,000-character flow: a swap back into that flow after it was composed
// again at another font size (the recomposition counted in), and the two
// swaps alone.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"
#include "tests/engine/support/EngineFixture.h"
#include "tools/bookwriter/BookWriter.h"
#include "tools/bookwriter/ServedBook.h"

namespace {

struct LinkBook {
  LinkBook() {
    doc = std::make_unique<DocumentRecord>();
    doc->content_kind = 1;
    doc->items = doc->item_slot;
    doc->item_count = 1;
    doc->current_index = 0;
    f.viewer()->document = doc.get();
    item = doc_item_alloc(ctx());
    doc_item_init(ctx(), item);
    item->document = doc.get();
    doc->item_slot[0] = item;
    doc_item_init_rest(ctx(), item);
    settings.size_code = 20;
    settings.layout_mode = 1;
    doc->style = &settings;
    doc->base_size = &base;
    doc->writing_mode = 1;
    doc_item_set_geometry(item, 0, 0, 400, 300);
    item->area[2] = item->page_sizes[1];
    item->area[3] = item->page_sizes[11];
    std::string text;
    for (int i = 0; text.size() < 3000; ++i) text += "word" + std::to_string(i) + " ";
    zktools::served_book = zktools::write_link_book(text, {});
    f.globals()->book_resources = &zktools::kServedBook;
    doc->book_file = 5;
    eng_ptrarray_init(ctx(), &doc->book_files, 4, 4);
  }
  ~LinkBook() {
    lay_history_free(ctx(), &doc->history);
    for (ItemEntry& e : entries) {
      if (!e.record) continue;
      auto* flow = static_cast<ZkFlowRecord*>(e.record);
      lay_para_cache_drop_flow(ctx(), doc.get(), &flow->header);
      eng_flow_free(ctx(), flow);
    }
    item->entries = nullptr;
    item->entry_count = 0;
    item->flow = nullptr;
    obj_book_data_free(ctx(), doc.get());
    obj_file_remove_all(ctx(), &doc->book_files);
    eng_ptrarray_free(ctx(), &doc->book_files);
    f.globals()->book_resources = nullptr;
    zktools::served_book.clear();
    doc_item_free(ctx(), item);
  }
  ZkEngineContext* ctx() { return f.ctx(); }
  int32_t flow_index() const {
    for (int k = 0; k < 3; ++k)
      if (item->flow && item->flow == entries[k].record) return k;
    return -1;
  }
  // Two pages into the long flow, recorded; on into the second flow; back.
  bool start() {
    if (obj_book_open(ctx(), doc.get()) != 0 || !item->page_table || item->page_table->count != 3) return false;
    for (uint32_t k = 0; k < 3; ++k) {
      entries[k] = ItemEntry{};
      entries[k].id = k + 1;
      entries[k].index = k;
    }
    item->entries = entries;
    item->entry_count = 3;
    for (uint32_t k = 0; k < 3; ++k) {
      auto* flow = reinterpret_cast<ZkFlowRecord*>(doc_item_entry_record(ctx(), item, k));
      if (!flow) return false;
      flow->step_flags = 1;
    }
    item->flow = entries[0].record;
    item->flow_id = 1;
    if (obj_section_show_first(ctx(), doc.get(), 1) != 0) return false;
    for (int k = 0; k < 2; ++k)
      if (obj_page_turn_forward(ctx(), doc.get(), 1) != 0) return false;
    if (lay_history_push(ctx(), doc.get()) != 0) return false;
    for (int k = 0; k < 200 && flow_index() == 0; ++k)
      if (obj_page_turn_forward(ctx(), doc.get(), 1) != 0) return false;
    return flow_index() == 1 && lay_history_back(ctx(), doc.get()) == 0 && flow_index() == 0;
  }

  zktest::EngineFixture f{16 * 1024 * 1024};
  std::unique_ptr<DocumentRecord> doc;
  DocumentStyle settings{};
  ZkBaseSize base{20, 1};
  SectionItem* item = nullptr;
  ItemEntry entries[3] = {};
};

void swaps(benchmark::State& state, bool recompose) {
  LinkBook book;
  if (!book.start()) {
    state.SkipWithError("the book did not open or page");
    return;
  }
  uint16_t size = 20;
  for (auto _ : state) {
    if (recompose) {
      size = size == 20 ? 40 : 20;
      if (eng_style_set_size(book.ctx(), &book.settings, size) != 0 ||
          flow_op_recompose(book.ctx(), static_cast<ZkContentHeader*>(book.item->flow), book.doc.get(), 1) != 0) {
        state.SkipWithError("recomposition failed");
        return;
      }
    }
    if (lay_history_forward(book.ctx(), book.doc.get()) != 0 || book.flow_index() != 1 ||
        lay_history_back(book.ctx(), book.doc.get()) != 0 || book.flow_index() != 0) {
      state.SkipWithError("a swap failed");
      return;
    }
  }
}
void BM_HistorySwapsAfterRecomposition_standin(benchmark::State& s) { swaps(s, true); }
void BM_HistorySwapsOnly_standin(benchmark::State& s) { swaps(s, false); }
BENCHMARK(BM_HistorySwapsAfterRecomposition_standin)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HistorySwapsOnly_standin)->Unit(benchmark::kMicrosecond);

}  // namespace
