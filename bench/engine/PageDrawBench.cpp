// Microseconds per page of the text page draw walk: 40 lines of 40 runs,
// every fourth run with a background, one line selected, a block box over
// the page; the run handlers draw nothing.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <deque>
#include <vector>

#include "bench/engine/PoolContext.h"
#include "engine/bvf/zkbvf.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkengine.h"
#include "tests/engine/support/DrawHost.h"

// Times obj_textflow_draw over a page built by hand in memory, with no book file and no composing.
// The macro defines the run handlers as functions that return 0, so the cost measured is that of
// the walk, the backgrounds, the selection and the box rather than of the glyphs. Page owns the
// records and links them together, and its draw() issues one request for all the lines. The two
// benchmarks differ in the draw host they select first: an inert one or a bitmap.
#define ZK_EMPTY_RUN(name)                                                                                   \
  int name(ZkEngineContext*, int16_t, ContentNode*, uint32_t, const ZkRect16*, uint32_t, uint32_t, ContentNode*, \
           uint32_t) {                                                                                       \
    return 0;                                                                                                \
  }
ZK_EMPTY_RUN(obj_draw_char_run)
ZK_EMPTY_RUN(eng_text_run_draw)
ZK_EMPTY_RUN(eng_inline_object_draw)
ZK_EMPTY_RUN(obj_draw_gaiji_run)
ZK_EMPTY_RUN(obj_draw_rule_run)
ZK_EMPTY_RUN(obj_draw_group_run)
ZK_EMPTY_RUN(obj_draw_ruby_group)
ZK_EMPTY_RUN(obj_draw_object_run)
#undef ZK_EMPTY_RUN
// Reached through the host-object report; its file holds the real run handlers.
int obj_draw_placeholder_box(ZkEngineContext*, DocumentRecord*, ZkPoint16, ZkPoint16, const int16_t*) { return 0; }
// NotesBench, PagingBench and PlacementBench define this function too, so none of them can be
// linked into the same program as this file.
int obj_viewer_busy_check(ZkEngineContext*) { return 0; }

namespace {

// The counts fill the page exactly: 40 lines of 11 + 1 units make 480, and 40 runs at a step of 16
// make 640.
constexpr int kLines = 40;
constexpr int kRuns = 40;
constexpr int16_t kWidth = 640;
constexpr int16_t kHeight = 480;

// The records point at one another inside this object, so a Page must stay where it was built and
// not be copied. Lines and runs live in deques because emplace_back there leaves earlier elements
// in place; a growing vector would move them and break the stored pointers.
struct Page {
  Page() {
    ctx = &pool.ctx;
    pool.globals->viewer = &viewer;
    eng_settings_init(ctx, &style);
    doc.style = &style;
    doc.user_value = &target;
    doc.display_flags = 1;
    doc.writing_mode = 1;
    items[0] = &item;
    doc.items = items;
    doc.item_count = 1;
    item.document = &doc;
    item.flow = &flow;
    doc_item_set_geometry(&item, 0, 0, kWidth, kHeight);
    item.area[2] = kWidth;
    item.area[3] = kHeight;
    viewer.document = &doc;
    flow.header.op_kind = 1;
    flow.comp_state = &state;
    state.lines = &lines;
    eng_ptrarray_init(ctx, &lines, kLines, 4);
    bvf_attr_node_init(&box);
    for (BoxEdge& e : box.style.edges) {
      e.border_width = 1;
      e.border_style = STYLE_BORDER_SOLID;
      e.colour_kind = STYLE_COLOUR_HEX;
    }
    for (int n = 0; n < kLines; ++n) {
      LineRecord& l = store.emplace_back();
      l.number = n + 1;
      l.runs.height = 11;
      l.spacing_after = 1;
      // Every line names the same box, which is what stretches it over the whole page.
      l.element = &box;
      eng_ptrarray_init(ctx, &l.runs.items, kRuns, 4);
      for (int r = 0; r < kRuns; ++r) {
        // Character runs are whole character nodes: the class lookups read the code.
        CharNode& ch = runs.emplace_back();
        ch.code = 0x3042;
        ContentNode& c = ch.base;
        c.kind = NODE_CHAR;
        // Extent 15 in a step of 16 leaves a gap of one unit; the last run covers 624 to 639,
        // inside the width of 640.
        c.inline_offset = static_cast<int16_t>(r * 16);
        c.inline_extent = 15;
        c.cross_extent = 11;
        c.colour = 1;
        // Runs 0, 4, ... 36 get the background: 10 a line, 400 a page.
        c.background_colour = r % 4 == 0 ? 0x07E0 : 1;
        // Index 5 is the line numbered 6, since numbers start at 1.
        c.flags = n == 5 ? 0x0009 : 0;
        eng_array_append(ctx, &l.runs.items, &ch);
      }
      eng_array_append(ctx, &lines, &l);
    }
    box.start_line = &store.front();
    box.end_line = &store.back();
  }
  int draw() {
    DrawRequest r{};
    obj_region_init(&r, 1, 0, kLines, 11, 0, 1, 1, 0);
    return obj_textflow_draw(ctx, &flow.header, &item, &r);
  }

  zkbench::PoolContext pool;
  ZkEngineContext* ctx = nullptr;
  ViewerRecord viewer{};
  int target = 1;
  DocumentStyle style{};
  DocumentRecord doc{};
  SectionItem item{};
  SectionItem* items[1]{};
  ZkFlowRecord flow{};
  CompositionState state{};
  ZkPtrArray lines{};
  RefNode200 box{};
  std::deque<LineRecord> store;
  std::deque<CharNode> runs;
};

void BM_PageDrawNullHost_standin(benchmark::State& state) {
  Page page;
  zktest::draw_host_inert();
  // One draw is checked before timing, because the loop discards the return codes. After
  // SkipWithError the loop runs no iterations.
  if (page.draw() != 0) state.SkipWithError("the page draw failed");
  for (auto _ : state) benchmark::DoNotOptimize(page.draw());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PageDrawNullHost_standin)->Unit(benchmark::kMicrosecond);

void BM_PageDrawBitmapHost_standin(benchmark::State& state) {
  Page page;
  zktest::draw_host_bitmap(kWidth, kHeight, 0xFFFF);
  if (page.draw() != 0 || zktest::draw_host_checksum() == 0) state.SkipWithError("the page draw failed");
  for (auto _ : state) benchmark::DoNotOptimize(page.draw());
  state.SetItemsProcessed(state.iterations());
  // The host setting outlasts this function, so it is put back for whatever runs next.
  zktest::draw_host_inert();
}
BENCHMARK(BM_PageDrawBitmapHost_standin)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
