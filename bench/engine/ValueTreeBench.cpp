// The ordered value tree with 100,000 anchor ids inserted in ascending
// order (as a book's anchors come) and shuffled, then each found once.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "bench/engine/PoolContext.h"
#include "engine/objects/zkobjects.h"

namespace {

int byId(ZkEngineContext*, const void* a, const void* b) {
  const int x = *static_cast<const int*>(a), y = *static_cast<const int*>(b);
  return x < y ? -1 : x > y ? 1 : 0;
}

// range(0): 0 ascending, 1 shuffled.
void BM_ValueTreeInsertAndFind(benchmark::State& state) {
  constexpr int kIds = 100000;
  // Nodes of 24 bytes and their block headers, within the largest region.
  constexpr uint32_t kPoolBytes = 8u << 20;
  std::vector<int> ids(kIds);
  std::iota(ids.begin(), ids.end(), 0);
  if (state.range(0)) std::shuffle(ids.begin(), ids.end(), std::mt19937(8207));
  for (auto _ : state) {
    // A fresh pool each time: the pool's reuse of freed blocks is not the
    // tree's cost.
    state.PauseTiming();
    zkbench::PoolContext pool(kPoolBytes);
    state.ResumeTiming();
    ObjTree tree;
    obj_tree_init(&tree);
    int inserted = 0, found = 0;
    for (int& id : ids) inserted += obj_tree_insert(&pool.ctx, &tree.root, &id, byId) == 0;
    for (const int& id : ids) {
      void* out = nullptr;
      obj_tree_find(&pool.ctx, &tree.root, &id, byId, &out);
      found += out != nullptr;
    }
    if (inserted != kIds || found != kIds) {
      state.SkipWithError(("not every id went in: " + std::to_string(inserted) + " " + std::to_string(found)).c_str());
      break;
    }
    state.PauseTiming();
    obj_tree_free(&pool.ctx, &tree);
    state.ResumeTiming();
  }
  state.SetLabel(state.range(0) ? "shuffled" : "ascending");
}
BENCHMARK(BM_ValueTreeInsertAndFind)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
