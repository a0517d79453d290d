// Line lookups by number on arrays of 10,000 lines: every line found once
// (hits), numbers past the ends and inside an array with a hole (misses).
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/compose/zkcompose.h"
#include "engine/zkengine.h"

namespace {

constexpr int32_t kLines = 10000;

// Lines numbered 1..n, with the number `hole` left out (0: none).
struct Lines {
  explicit Lines(int32_t hole = 0) {
    for (int32_t n = 1; n <= kLines; ++n) {
      LineRecord l{};
      l.number = n >= hole && hole ? n + 1 : n;
      records.push_back(l);
    }
    for (LineRecord& l : records) slots.push_back(&l);
    array.items = slots.data();
    array.count = static_cast<uint32_t>(slots.size());
    array.capacity = array.count;
  }
  std::vector<LineRecord> records;
  std::vector<void*> slots;
  ZkPtrArray array{};
};

void BM_LineLookupHit(benchmark::State& state) {
  Lines lines;
  int32_t key = 1;
  uint32_t index = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(lay_lines_find_number(&lines.array, key, &index));
    key = key == kLines ? 1 : key + 1;
  }
}
BENCHMARK(BM_LineLookupHit);

void BM_LineLookupMissOutside(benchmark::State& state) {
  Lines lines;
  int32_t key = kLines + 1;
  uint32_t index = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(lay_lines_find_number(&lines.array, key, &index));
    key = key == kLines + 100 ? kLines + 1 : key + 1;
  }
}
BENCHMARK(BM_LineLookupMissOutside);

// A number inside the range that no line holds costs the full second scan.
void BM_LineLookupMissInside(benchmark::State& state) {
  Lines lines(kLines / 2);
  uint32_t index = 0;
  for (auto _ : state) benchmark::DoNotOptimize(lay_lines_find_number(&lines.array, kLines / 2, &index));
}
BENCHMARK(BM_LineLookupMissInside);

}  // namespace
