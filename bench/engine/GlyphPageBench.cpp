// Milliseconds per dense page: 30 columns (or rows) of 40 characters with
// five ruby groups each (1,500 glyphs), rendered through obj_flow_render
// with the real run handlers, into no host and into the tests' 5-6-5
// bitmap host with its fixed-pitch glyph stand-in, vertical and horizontal.
// With ZK_BENCH_XHTML set, the page's text is also written there as XHTML
// for a side-by-side run of another renderer.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>

#include "bench/engine/PoolContext.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkengine.h"
#include "tests/engine/support/DrawHost.h"

int obj_viewer_busy_check(ZkEngineContext*) { return 0; }

namespace {

constexpr int kColumns = 30;
constexpr int kChars = 40;
constexpr int kRubyEvery = 8;  // a ruby group over two bases every eight characters
// The device page: 600 x 800 for vertical writing, 800 x 600 for
// horizontal, so that both hold the same columns or rows.
constexpr int16_t kAcross = 600;
constexpr int16_t kAlong = 800;
constexpr int16_t kCell = 20;

struct DensePage {
  explicit DensePage(bool vertical)
      : width(vertical ? kAcross : kAlong), height(vertical ? kAlong : kAcross) {
    ctx = &pool.ctx;
    pool.globals->viewer = &viewer;
    eng_settings_init(ctx, &settings);
    doc.style = &settings;
    doc.user_value = &target;
    doc.display_flags = 1;
    doc.content_kind = 1;
    doc.writing_mode = vertical ? 0 : 1;
    items[0] = &item;
    doc.items = items;
    doc.item_count = 1;
    item.document = &doc;
    item.flow = &flow;
    doc_item_set_geometry(&item, 0, 0, width, height);
    item.area[2] = kAlong;
    item.area[3] = kAcross;
    viewer.document = &doc;
    flow.header.op_kind = 1;
    flow.header.kind_flags = 1;
    flow.comp_state = &state;
    state.lines = &lines;
    style.size_class = kCell;
    style.metrics[0] = kCell;
    style.metrics[1] = kCell / 2;
    style.name[0] = 'm';
    style.back_colour[0] = style.back_colour[1] = style.back_colour[2] = 255;
    ruby_style = style;
    ruby_style.metrics[0] = kCell / 2;
    ruby_style.metrics[1] = kCell / 4;
    eng_ptrarray_init(ctx, &lines, kColumns, 4);
    for (int n = 0; n < kColumns; ++n) {
      LineRecord& l = store.emplace_back();
      l.number = n + 1;
      l.runs.height = kCell;
      eng_ptrarray_init(ctx, &l.runs.items, kChars, 4);
      for (int c = 0; c < kChars; ++c) {
        if (c % kRubyEvery == 0 && c + 1 < kChars) {
          GroupNode& g = groups.emplace_back();
          g.base.kind = NODE_RUBY;
          g.base.inline_offset = static_cast<int16_t>(c * kCell);
          g.base.inline_extent = 2 * kCell;
          g.base.cross_extent = kCell;
          g.base.colour = g.base.background_colour = 1;
          g.style = &style;
          eng_ptrarray_init(ctx, &g.children, 2, 2);
          eng_ptrarray_init(ctx, &g.ruby, 2, 2);
          for (int b = 0; b < 2; ++b) eng_array_append(ctx, &g.children, glyph(0x6f22 + b, b * kCell, 0, &style));
          for (int r = 0; r < 2; ++r)
            eng_array_append(ctx, &g.ruby, glyph(0x304b + r, r * kCell, -kCell / 2, &ruby_style));
          eng_array_append(ctx, &l.runs.items, &g.base);
          ++c;
          continue;
        }
        ContentNode* ch = glyph(0x3042 + c, c * kCell, 0, &style);
        eng_array_append(ctx, &l.runs.items, ch);
      }
      eng_array_append(ctx, &lines, &l);
    }
  }
  ~DensePage() {
    for (GroupNode& g : groups) {
      eng_ptrarray_free(ctx, &g.children);
      eng_ptrarray_free(ctx, &g.ruby);
    }
    for (LineRecord& l : store) eng_ptrarray_free(ctx, &l.runs.items);
    eng_ptrarray_free(ctx, &lines);
  }
  ContentNode* glyph(int32_t code, int inline_offset, int cross_offset, FontRecord* font) {
    CharNode& c = chars.emplace_back();
    c.base.kind = NODE_CHAR;
    c.base.inline_offset = static_cast<int16_t>(inline_offset);
    c.base.cross_offset = static_cast<int16_t>(cross_offset);
    c.base.inline_extent = font->metrics[0];
    c.base.cross_extent = font->metrics[0];
    c.base.colour = c.base.background_colour = 1;
    c.code = code;
    c.style = font;
    return &c.base;
  }
  int render() {
    DrawRequest r{};
    obj_region_init(&r, 1, 0, kColumns, kCell - 1, 0, doc.writing_mode, 1, 0);
    return obj_flow_render(ctx, &flow.header, &item, &r);
  }

  int16_t width;
  int16_t height;
  zkbench::PoolContext pool;
  ZkEngineContext* ctx = nullptr;
  ViewerRecord viewer{};
  int target = 1;
  DocumentStyle settings{};
  DocumentRecord doc{};
  SectionItem item{};
  SectionItem* items[1]{};
  ZkFlowRecord flow{};
  CompositionState state{};
  ZkPtrArray lines{};
  FontRecord style{};
  FontRecord ruby_style{};
  std::deque<LineRecord> store;
  std::deque<CharNode> chars;
  std::deque<GroupNode> groups;
};

// The same text as XHTML, one paragraph per column, ruby as plain text.
void write_xhtml(const char* path) {
  std::string body;
  for (int n = 0; n < kColumns; ++n) {
    body += "<p>";
    for (int c = 0; c < kChars; ++c) {
      char utf8[8];
      const unsigned code = 0x3042 + static_cast<unsigned>(c);
      std::snprintf(utf8, sizeof utf8, "%c%c%c", 0xE0 | (code >> 12), 0x80 | ((code >> 6) & 0x3F), 0x80 | (code & 0x3F));
      body += utf8;
    }
    body += "</p>\n";
  }
  if (FILE* f = std::fopen(path, "w")) {
    std::fprintf(f, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<html xmlns=\"http://www.w3.org/1999/xhtml\"><body>\n%s</body></html>\n",
                 body.c_str());
    std::fclose(f);
  }
}

void BM_DensePageNullHost_standin(benchmark::State& state) {
  if (const char* path = std::getenv("ZK_BENCH_XHTML")) write_xhtml(path);
  DensePage page(state.range(0) == 0);
  zktest::draw_host_inert();
  if (page.render() != 0) state.SkipWithError("the page render failed");
  for (auto _ : state) benchmark::DoNotOptimize(page.render());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DensePageNullHost_standin)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_DensePageBitmapHost_standin(benchmark::State& state) {
  DensePage page(state.range(0) == 0);
  zktest::draw_host_bitmap(page.width, page.height, 0xFFFF);
  if (page.render() != 0) state.SkipWithError("the page render failed");
  for (auto _ : state) benchmark::DoNotOptimize(page.render());
  state.SetItemsProcessed(state.iterations());
  zktest::draw_host_inert();
}
BENCHMARK(BM_DensePageBitmapHost_standin)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
