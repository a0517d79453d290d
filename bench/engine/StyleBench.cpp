#include <benchmark/benchmark.h>

#include "bench/engine/PoolContext.h"
#include "engine/bvf/zkbvf.h"
#include "engine/markup/zkmarkup.h"
#include "engine/zkengine.h"

// The markup model's colour reader is not in this build; every colour reads
// as black here.
int doc_color_parse(void*, uint8_t* out, const char* text) {
  if (!out || !text || !*text) return 0;
  out[0] = out[1] = out[2] = 0;
  return 1;
}

namespace {

// A style attribute as books write them on a boxed paragraph.
constexpr const char* kStyle =
    "margin-top: 1em; margin-bottom: 0.5em; padding-left: 4px; border-top-style: solid; "
    "border-top-width: 2px; border-top-color: #336699; border-top-left-radius: 4px 8px; "
    "background-color: white; font-family: serif \"Hiragino Mincho\", Times; font-size: large; "
    "text-align: justify; color: black;";

void BM_StyleParse(benchmark::State& state) {
  zkbench::PoolContext c;
  for (auto _ : state) {
    StylePropertyList list{};
    bvf_style_list_init(&c.ctx, &list);
    bvf_style_parse(&c.ctx, &list, kStyle);
    benchmark::DoNotOptimize(list.items.count);
    bvf_style_list_free(&c.ctx, &list);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StyleParse);

}  // namespace
