// Lines placed per second into the entries of an object placement: 10,000
// composed lines of mixed extents (every 50th off the line grid) over one,
// two and four columns, and over the four text regions of a region table
// with line-grid phases. Each iteration places the whole text forwards
// from an emptied placement.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/engine/PoolContext.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/zkengine.h"

// Measures how fast lay_objplace_place_lines distributes prepared lines over a set of region
// boxes. Placer builds the lines, the boxes and the records that link them once, before timing
// starts; run() then clears the entries and places all the lines again in each iteration. The
// column and region-table benchmarks differ only in the number of boxes and in whether these are
// staggered. This function returns 0 because Placer sets a viewer.
int obj_viewer_busy_check(ZkEngineContext* ctx) {
  return ctx && ctx->globals && ctx->globals->viewer ? 0 : 1;
}

namespace {

constexpr uint32_t kRegion = kZkPoolMaxRegion & ~7u;
constexpr int32_t kLines = 10000;
constexpr int16_t kPitch = 30;

struct Placer {
  explicit Placer(int32_t boxes, bool phases) : pool(kRegion), ctx(pool.ctx) {
    doc = std::make_unique<DocumentRecord>();
    doc->items = doc->item_slot;
    doc->item_count = 1;
    doc->style = &settings;
    doc->writing_mode = 1;
    viewer.document = doc.get();
    pool.globals->viewer = &viewer;
    flow.header.kind_flags = 1;
    lay_lines_init(&ctx, &lines);
    for (int32_t n = 1; n <= kLines; ++n) {
      LineRecord* l = lay_line_alloc(&ctx);
      lay_line_init(&ctx, l);
      l->number = n;
      eng_array_append(&ctx, &lines, l);
      // A height of 45 is one and a half pitches, so 200 of the 10,000 lines do not fit the grid
      // of 30.
      l->runs.height = n % 50 == 0 ? 45 : kPitch;
      l->spacing_before = l->spacing_after = 0;
    }
    state.lines = &lines;
    flow.comp_state = &state;
    place = lay_objplace_alloc(&ctx);
    eng_ptrarray_init(&ctx, &place->entries, 1, 1);
    eng_ptrarray_init(&ctx, &place->boxes, 1, 1);
    place->line_pitch = kPitch;
    place->first_entry_box = place->last_entry_box = -1;
    for (int32_t i = 0; i < boxes; ++i) {
      RegionBox* b = lay_region_box_alloc(&ctx);
      // Boxes are 240 wide at a step of 250. With phases, box i starts 17 * i lower and its phase
      // is the distance to the next multiple of 30: offsets 0, 17, 34, 51 give 0, 13, 26, 9. The
      // outer remainder turns a full 30 into 0.
      lay_region_box_init(b, static_cast<int16_t>(i * 250), static_cast<int16_t>(phases ? i * 17 : 0), 240, 900,
                          static_cast<int16_t>(phases ? (kPitch - (i * 17) % kPitch) % kPitch : 0));
      eng_array_append(&ctx, &place->boxes, b);
    }
    place->box_count = boxes;
    flow.object_place = place;
  }
  // This body runs before the members are destroyed, so the pool and the document still exist
  // while the placement and lines are released.
  ~Placer() {
    lay_objplace_release(&ctx, doc.get(), place);
    lay_lines_free_all(&ctx, &lines);
  }
  zkbench::PoolContext pool;
  ZkEngineContext& ctx;
  ViewerRecord viewer{};
  std::unique_ptr<DocumentRecord> doc;
  DocumentStyle settings{};
  ZkFlowRecord flow{};
  CompositionState state{};
  ZkPtrArray lines{};
  ObjectPlacement* place = nullptr;
};

void run(benchmark::State& state, int32_t boxes, bool phases) {
  Placer p(boxes, phases);
  for (auto _ : state) {
    // Inside the timed span, so the rate includes emptying the placement.
    lay_objplace_entries_clear(&p.ctx, p.place);
    int32_t consumed = 0;
    if (lay_objplace_place_lines(&p.ctx, &p.flow, p.place, 1, kLines, 1, &consumed) != ZK_OK) {
      state.SkipWithError("placement failed");
      break;
    }
    benchmark::DoNotOptimize(consumed);
  }
  // kIsRate divides the total number of lines by the elapsed time.
  state.counters["lines/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * kLines,
                                                 benchmark::Counter::kIsRate);
}

void BM_PlaceColumns_standin(benchmark::State& state) { run(state, static_cast<int32_t>(state.range(0)), false); }
BENCHMARK(BM_PlaceColumns_standin)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);

void BM_PlaceRegionTable_standin(benchmark::State& state) { run(state, 4, true); }
BENCHMARK(BM_PlaceRegionTable_standin)->Unit(benchmark::kMillisecond);

}  // namespace
