// Selection over a dense page of 2,000 characters (50 lines of 40): 500
// forward unit moves, each re-collecting and re-marking the whole range,
// and the word grown at a pointed character.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/engine/PoolContext.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/zkengine.h"

namespace {

constexpr int kLines = 50;
constexpr int kChars = 40;

// A composed page put together by hand, without the composer. The engine structures hold bare
// pointers into the members here, so the object must stay where it was built.
struct DensePage {
  DensePage() {
    ctx.globals->viewer = &viewer;
    viewer.document = &doc;
    viewer.viewer_mode = 1;
    items[0] = &item;
    doc.items = items;
    doc.item_count = 1;
    doc.current_index = 0;
    lay_lines_init(&ctx, &lines);
    state.lines = &lines;
    flow.header.op_kind = 1;
    flow.comp_state = &state;
    item.flow = &flow;
    item.document = &doc;
    item.clip_end = 0x7FFF;
    eng_range_init_ex(&item.selection);
    item.selection.step = 0xFFFF;
    // Sized once before the runs take pointers into it; a later resize could move the glyphs and
    // leave those pointers dangling.
    glyphs.resize(size_t(kLines) * kChars);
    for (int n = 0; n < kLines; ++n) {
      auto line = std::make_unique<LineRecord>();
      line->number = n + 1;
      eng_ptrarray_init(&ctx, &line->runs.items, 1, 1);
      auto run = std::make_unique<TextRunNode>();
      run->base.kind = 3;
      run->base.colour = run->base.background_colour = 1;
      run->base.start = n * kChars;
      run->base.inline_extent = 10 * kChars;
      run->glyphs = &glyphs[size_t(n) * kChars];
      run->glyph_count = kChars;
      for (int i = 0; i < kChars; ++i) {
        GlyphEntry& g = run->glyphs[i];
        g.code = int16_t(0x3042 + (i % 40));  // hiragana
        g.inline_pos = int16_t(10 * i);
        g.one_a = g.one_b = 1;
      }
      eng_array_append(&ctx, &line->runs.items, &run->base);
      eng_array_append(&ctx, &lines, line.get());
      // Moving the unique_ptr leaves the run at its address, so the pointer just appended to the
      // line stays good.
      runs.push_back(std::move(run));
      owned.push_back(std::move(line));
    }
    item.first_line = 1;
    item.last_line = kLines;
  }
  ~DensePage() {
    // Only the arrays' own storage is given back to the pool; the runs and lines belong to the two
    // vectors.
    for (auto& l : owned) eng_ptrarray_free(&ctx, &l->runs.items);
    eng_ptrarray_free(&ctx, &lines);
  }
  // Brings the page back to the state after construction, with no glyph marked and the selection
  // empty. Both benches call it within the timing, at the start of each iteration.
  void unmark() {
    for (auto& r : runs) lay_node_set_highlight(&r->base, -1, 0);
    eng_range_init_ex(&item.selection);
    item.selection.step = 0xFFFF;
  }
  zkbench::PoolContext pool{4 << 20};
  ZkEngineContext& ctx = pool.ctx;
  ViewerRecord viewer{};
  DocumentRecord doc{};
  SectionItem item{};
  SectionItem* items[1]{};
  ZkFlowRecord flow{};
  CompositionState state{};
  ZkPtrArray lines{};
  std::vector<GlyphEntry> glyphs;
  std::vector<std::unique_ptr<TextRunNode>> runs;
  std::vector<std::unique_ptr<LineRecord>> owned;
};

void BM_ForwardUnitMoves_standin(benchmark::State& state) {
  DensePage page;
  for (auto _ : state) {
    page.unmark();
    ContentNode* first = &page.runs[0]->base;
    page.item.selection.start = page.item.selection.end = ZkTextEnd{1, first, 0};
    lay_node_set_highlight(first, 0, 1);
    for (int i = 0; i < 500; ++i) {
      int32_t edge = 0, limit = 0;
      benchmark::DoNotOptimize(lay_selection_by_mode(&page.ctx, 8, &page.doc, &edge, &limit, 0));
    }
    if (page.item.selection.end.position != 13 || page.item.selection.end.offset != 20) {
      state.SkipWithError("the moves stopped early");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * 500);
}
BENCHMARK(BM_ForwardUnitMoves_standin)->Unit(benchmark::kMillisecond);

void BM_WordAtPoint_standin(benchmark::State& state) {
  DensePage page;
  // Index 25 is line number 26, and the pointed character is glyph 20 of its 40.
  ContentNode* middle = &page.runs[kLines / 2]->base;
  for (auto _ : state) {
    page.unmark();
    benchmark::DoNotOptimize(lay_selection_set_start_word(&page.ctx, &page.doc, middle, kChars / 2));
  }
}
BENCHMARK(BM_WordAtPoint_standin)->Unit(benchmark::kMicrosecond);

}  // namespace
