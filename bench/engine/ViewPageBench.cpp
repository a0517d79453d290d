// View page steps over one displayed page that holds a framed object of 50
// display areas: the first view page, then 49 steps forward area by area
// and 49 back, in vertical and horizontal writing.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/engine/PoolContext.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/zkengine.h"

namespace {

// Measures stepping through the areas of one framed picture, forward to the last and back to the
// first. FramedPage builds the whole document by hand, with two lines, a text run and the picture,
// and wires it into a pool context. view_steps then resets the selection, asks for the first view
// page and walks the areas, checking after each call that a page was composed, so that a step
// doing nothing cannot pass as a fast one.
constexpr int kAreas = 50;

// One text line, then a line with the picture whose frame holds the areas:
// boxes of 10 x 10 down a staircase.
struct FramedPage {
  // The records point at members of this same object, so a FramedPage must not be copied or moved.
  explicit FramedPage(uint16_t writing_mode) {
    viewer.document = &doc;
    pool.globals->viewer = &viewer;
    items[0] = &item;
    doc.items = items;
    doc.item_count = 1;
    doc.current_index = 0;
    doc.style = &style;
    doc.writing_mode = writing_mode;
    style.object_paging = 3;
    lay_lines_init(ctx(), &lines);
    state.lines = &lines;
    flow.header.op_kind = 1;
    flow.comp_state = &state;
    item.flow = &flow;
    // Fills the sizes for both writing modes used below, 1 and 4: slots 1 and 4 get 200, slots 11
    // and 14 get 300.
    for (int m : {1, 4}) item.page_sizes[m] = 200, item.page_sizes[10 + m] = 300;
    item.inset_box[0] = item.inset_box[1] = 10;
    item.inset_box[2] = item.inset_box[3] = 20;
    for (int n = 1; n <= 2; ++n) {
      auto l = std::make_unique<LineRecord>();
      l->number = n;
      l->runs.height = 30;
      eng_ptrarray_init(ctx(), &l->runs.items, 4, 4);
      // The array holds a plain pointer while line_records owns the record. Moving the unique_ptr
      // leaves the record's address unchanged.
      eng_array_append(ctx(), &lines, l.get());
      line_records.push_back(std::move(l));
    }
    item.first_line = 1;
    item.last_line = 2;
    item.clip_start = 0;
    item.clip_end = 0x7FFF;
    text.kind = 5;
    place(&text, 1, 20, 0, 40, 20);
    resource.ratio_a = resource.ratio_b = ZkRatio{1, 1};
    resource.width = 150;
    resource.height = 60;
    resource.data = reinterpret_cast<BlendBuffer*>(&loaded);
    picture.base.kind = 4;
    picture.resource = &resource;
    place(&picture.base, 2, 0, 0, 150, 60);
    eng_ptrarray_init(ctx(), &frame.areas, kAreas, 4);
    // Both vectors get their full size before the loop, because the frame keeps addresses of areas
    // and each shape keeps the address of its points. Growing either vector later could leave
    // those pointers dangling.
    points.resize(kAreas);
    areas.resize(kAreas);
    for (int i = 0; i < kAreas; ++i) {
      // A staircase: no two areas share a reading-order key in either mode.
      const int16_t x = int16_t(5 + 2 * i), y = int16_t(i);
      // Corners as left, top, right, bottom: area 0 is 5, 0, 15, 10 and area 49 is 103, 49, 113,
      // 59, still inside the 150 x 60 picture.
      points[i] = {x, y, int16_t(x + 10), int16_t(y + 10)};
      areas[i].shape = AreaShape{12, 0, 2, points[i].data()};
      eng_array_append(ctx(), &frame.areas, &areas[i]);
    }
    picture.base.frame = &frame;
    eng_selection_init(ctx(), &item.view);
  }
  // The arrays are released here, before the members go, since freeing them needs the pool's
  // context and the line records.
  ~FramedPage() {
    eng_ptrarray_free(ctx(), &item.view.runs);
    for (auto& l : line_records) eng_ptrarray_free(ctx(), &l->runs.items);
    eng_ptrarray_free(ctx(), &frame.areas);
    eng_ptrarray_free(ctx(), &lines);
  }
  void place(ContentNode* r, int number, int16_t x, int16_t block, int16_t w, int16_t h) {
    r->inline_offset = x;
    r->cross_offset = block;
    r->inline_extent = w;
    r->cross_extent = h;
    eng_array_append(ctx(), &line_records[number - 1]->runs.items, r);
  }
  ZkEngineContext* ctx() { return &pool.ctx; }

  zkbench::PoolContext pool;
  ViewerRecord viewer{};
  DocumentRecord doc{};
  DocumentStyle style{};
  SectionItem item{};
  SectionItem* items[1]{};
  ZkFlowRecord flow{};
  CompositionState state{};
  ZkPtrArray lines{};
  std::vector<std::unique_ptr<LineRecord>> line_records;
  ContentNode text{};
  ObjectNode picture{};
  ResourceRef resource{};
  RunFrame frame{};
  std::vector<FrameArea> areas;
  std::vector<std::vector<int16_t>> points;
  int loaded = 0;
};

void view_steps(benchmark::State& bench, uint16_t writing_mode) {
  FramedPage page(writing_mode);
  int64_t steps = 0;
  for (auto _ : bench) {
    int32_t composed = 0;
    eng_selection_reset(page.ctx(), &page.item.view);
    if (lay_page_first(page.ctx(), &page.doc, 1, 2, 0, &composed) != 0 || composed != 1) {
      bench.SkipWithError("no first view page");
      return;
    }
    // Starts at 1 because the first view page already shows one area, which leaves 49 steps each
    // way.
    for (int i = 1; i < kAreas; ++i)
      if (lay_page_next(page.ctx(), &page.doc, 0, &composed) != 0 || composed != 1) {
        bench.SkipWithError(("a step forward composed nothing at " + std::to_string(i)).c_str());
        return;
      }
    for (int i = 1; i < kAreas; ++i)
      if (lay_page_prev(page.ctx(), &page.doc, 0, &composed) != 0 || composed != 1) {
        bench.SkipWithError("a step back composed nothing");
        return;
      }
    // Adds 98 steps per round; the call for the first view page is timed but not counted.
    steps += 2 * (kAreas - 1);
  }
  bench.SetItemsProcessed(steps);
}
void BM_ViewPageStepsVertical_standin(benchmark::State& s) { view_steps(s, 1); }
void BM_ViewPageStepsHorizontal_standin(benchmark::State& s) { view_steps(s, 4); }
BENCHMARK(BM_ViewPageStepsVertical_standin)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ViewPageStepsHorizontal_standin)->Unit(benchmark::kMicrosecond);

}  // namespace
