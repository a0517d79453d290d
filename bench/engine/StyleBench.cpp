#include <benchmark/benchmark.h>

#include <cstdlib>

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

struct Context {
  Context() {
    if (!eng_root_pool_get()) eng_root_pool_create(nullptr, 1);
    globals = static_cast<ZkEngineGlobals*>(std::calloc(1, sizeof(ZkEngineGlobals)));
    ctx.globals = globals;
    region = static_cast<uint8_t*>(std::aligned_alloc(8, kSize));
    eng_pool_setup(&globals->pool, eng_root_pool_get(), nullptr, nullptr, 0, nullptr, nullptr, 0);
    eng_pool_chunk_init(&globals->pool, region, kSize);
  }
  ~Context() {
    std::free(region);
    std::free(globals);
  }
  static constexpr uint32_t kSize = 1 << 20;
  ZkEngineGlobals* globals = nullptr;
  ZkEngineContext ctx{};
  uint8_t* region = nullptr;
};

// A style attribute as books write them on a boxed paragraph.
constexpr const char* kStyle =
    "margin-top: 1em; margin-bottom: 0.5em; padding-left: 4px; border-top-style: solid; "
    "border-top-width: 2px; border-top-color: #336699; border-top-left-radius: 4px 8px; "
    "background-color: white; font-family: serif \"Hiragino Mincho\", Times; font-size: large; "
    "text-align: justify; color: black;";

void BM_StyleParse(benchmark::State& state) {
  Context c;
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
