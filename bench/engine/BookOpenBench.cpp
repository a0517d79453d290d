// Binary books: opening at 100, 10,000 and 100,000 pages; every page object
// of the 10,000-page book read in order and at random (time and file reads
// per page); 100,000 inline anchors loaded ascending and shuffled into the
// flow's value tree, which does not balance itself.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "bench/engine/PoolContext.h"
#include "engine/base/zkbase.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"
#include "tools/bookwriter/BookWriter.h"
#include "tools/bookwriter/ServedBook.h"

namespace {

auto& g_files = zktools::served_book;
auto& g_reads = zktools::served_reads;

// A 257 book of n pages; each page's object (390) has a one-block text flow.
std::map<std::string, zktools::BookBytes> book_of(uint32_t n) {
  zktools::BookWriter w;
  w.file("text.xml").raw("<t>page</t>");
  zktools::BookFile& p = w.file("pages.bin");
  p.label("flow").begin(784).block16().file_name("text.xml").block16().empty_record().begin(64).zeros(3).end();
  p.begin(785).u16(1).u32(0).u32(9).str("<t>").str("</t>").u16(0).end().end();
  std::vector<uint32_t> offsets(n);
  for (uint32_t i = 0; i < n; ++i) {
    offsets[i] = p.size();
    p.begin(390).ref("OB", i + 1).location("", "flow").begin(305).u32(0).end();
    p.begin(513).u8(0).u8(0).u16(0).end().end();
  }
  zktools::BookFile& r = w.file("book.root");
  r.begin(257).str("JIS X 0208:1997").u8(0).file_name("bib.xml").begin(389).str("pages.bin").u32(n);
  for (uint32_t i = 0; i < n; ++i) r.u8(1).ref("PG", i + 1).u32(offsets[i]).u32(0).u32(10).u8(0);
  r.begin(305).u32(0).end().u8(0).end();
  r.begin(292).u16(0).end().end();
  return w.finish();
}

struct Book {
  explicit Book(uint32_t pool = 0xFFFFF0) : pool_(pool) {
    pool_.globals->book_resources = &zktools::kServedBook;
    doc = std::make_unique<DocumentRecord>();
    doc->book_file = 1;
    doc->item_slot[0] = &item;
    doc->items = doc->item_slot;
    doc->item_count = 1;
    item.document = doc.get();
    viewer.type = 2;
    viewer.document = doc.get();
    pool_.globals->viewer = &viewer;
  }
  ~Book() { close(); }
  ZkEngineContext* ctx() { return &pool_.ctx; }
  int open() { return obj_book_open(ctx(), doc.get()); }
  void close() {
    obj_book_data_free(ctx(), doc.get());
    obj_file_remove_all(ctx(), &doc->book_files);
  }
  zkbench::PoolContext pool_;
  ViewerRecord viewer{};
  std::unique_ptr<DocumentRecord> doc;
  SectionItem item{};
};

void BM_BookOpen_standin(benchmark::State& state) {
  g_files = book_of(static_cast<uint32_t>(state.range(0)));
  Book book;
  for (auto _ : state) {
    if (book.open() != 0) state.SkipWithError("open failed");
    book.close();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BookOpen_standin)->Arg(100)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void read_pages(benchmark::State& state, bool shuffled) {
  const uint32_t n = 10000;
  g_files = book_of(n);
  Book book;
  if (book.open() != 0) {
    state.SkipWithError("open failed");
    return;
  }
  std::vector<uint32_t> order(n);
  std::iota(order.begin(), order.end(), 0);
  if (shuffled) std::shuffle(order.begin(), order.end(), std::mt19937(7));
  uint64_t reads = 0;
  for (auto _ : state) {
    uint64_t before = g_reads;
    for (uint32_t i : order) {
      ObjFlow flow{};
      if (obj_read_page_object(book.ctx(), &book.item.page_table->entries[i], &flow) != 0)
        state.SkipWithError("page read failed");
      obj_flow_clear(book.ctx(), &flow);
    }
    reads += g_reads - before;
  }
  state.SetItemsProcessed(state.iterations() * n);
  state.counters["reads/page"] = static_cast<double>(reads) / (static_cast<double>(state.iterations()) * n);
}
void BM_PageObjectsInOrder_standin(benchmark::State& state) { read_pages(state, false); }
void BM_PageObjectsRandom_standin(benchmark::State& state) { read_pages(state, true); }
BENCHMARK(BM_PageObjectsInOrder_standin)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageObjectsRandom_standin)->Unit(benchmark::kMillisecond);

void load_anchors(benchmark::State& state, bool shuffled) {
  const uint32_t n = 100000;
  std::vector<uint32_t> ids(n);
  std::iota(ids.begin(), ids.end(), 1);
  if (shuffled) std::shuffle(ids.begin(), ids.end(), std::mt19937(11));
  // A 785 structure counts its anchors in 16 bits: two halves of 50,000
  // are read into one flow's tree.
  Book book;
  for (auto _ : state) {
    ObjFlow flow{};
    flow.kind = 1;
    uint32_t half = n / 2;
    for (uint32_t part = 0; part < 2; ++part) {
      zktools::BookWriter pw;
      zktools::BookFile& pf = pw.file("part.bin");
      pf.begin(785).u16(1).u32(0).u32(9).str("").str("").u16(static_cast<uint16_t>(half));
      for (uint32_t k = 0; k < half; ++k) pf.ref("CR", ids[part * half + k]).u32(1).u32(0);
      pf.end();
      state.PauseTiming();
      g_files = pw.finish();
      ObjFileRecord* file = nullptr;
      obj_file_new(book.ctx(), &file, 1, "part.bin");
      ObjCursor c{file, 0};
      ObjFlow scratch{};
      scratch.kind = 1;
      state.ResumeTiming();
      if (part == 0) {
        if (obj_read_flow_blocks(book.ctx(), &c, &flow) != 0) state.SkipWithError("read failed");
      } else {
        // The second half goes into the same tree.
        scratch.anchors = flow.anchors;
        if (obj_read_flow_blocks(book.ctx(), &c, &scratch) != 0) state.SkipWithError("read failed");
        flow.anchors = scratch.anchors;
        scratch.anchors = ObjTree{};
      }
      state.PauseTiming();
      obj_flow_clear(book.ctx(), &scratch);
      obj_file_release(book.ctx(), file);
      state.ResumeTiming();
    }
    state.PauseTiming();
    obj_flow_clear(book.ctx(), &flow);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * n);
}
void BM_AnchorsAscending_standin(benchmark::State& state) { load_anchors(state, false); }
void BM_AnchorsShuffled_standin(benchmark::State& state) { load_anchors(state, true); }
BENCHMARK(BM_AnchorsAscending_standin)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnchorsShuffled_standin)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int obj_viewer_busy_check(ZkEngineContext*) { return 0; }

BENCHMARK_MAIN();
