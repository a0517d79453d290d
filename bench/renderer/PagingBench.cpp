// Page turns through the binding's paging entry with the scripted control
// entry in place of the engine: each move fills the page through the host
// and copies it into the slots, so the figures are the binding's and the
// host's overhead alone. Also the index list of a 200-entry table of
// contents.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/renderer/BenchApplication.h"
#include "renderer/binding/PackageInfo.h"
#include "renderer/binding/XmdfBinding.h"
#include "renderer/binding/XswEntryPoints.h"
#include "tests/renderer/support/ControlStandIn.h"

namespace {

using standin::engine;

constexpr size_t kPages = 400;

XswHandle openBook(size_t indexEntries = 0) {
  // The host's font lookups need the application object.
  hostbench::application();
  engine.reset();
  for (size_t i = 0; i < indexEntries; ++i)
    engine.index.push_back({i % 6, u"Chapter " + std::u16string(1, char16_t(u'A' + i % 26))});
  XswHandle handle = xsw_open(U"/books/bench.txt", 16, U"/tmp", 0, 0);
  if (!handle) return nullptr;
  engine.makeFlatBook(kPages);
  xsw_set_view_size(handle, 1, 800, 600);
  return handle;
}

void closeBook(XswHandle handle) {
  xsw_close(handle);
  engine.reset();
}

void pageTurns(benchmark::State& state, int64_t mode) {
  XswHandle handle = openBook();
  if (!handle) {
    state.SkipWithError("open failed");
    return;
  }
  xsw_set_binding(handle, 1);
  xsw_zknwrap_move_page(handle, mode, 1, 0, 0);
  for (auto _ : state) {
    if (engine.currentPage + 2 >= kPages) {
      state.PauseTiming();
      xsw_zknwrap_move_page(handle, mode, 1, 0, 0);
      state.ResumeTiming();
    }
    benchmark::DoNotOptimize(xsw_zknwrap_move_page(handle, mode, 2, 0, 0));
    benchmark::DoNotOptimize(xsw_zknwrap_get_right_page_image_ptr(handle));
    // The stand-in logs every command and fill; keep the logs from growing.
    engine.sent.clear();
    engine.drawn.clear();
  }
  state.SetItemsProcessed(state.iterations());
  closeBook(handle);
}

void BM_PageTurnOnePage_standin(benchmark::State& state) {
  pageTurns(state, 0);
}
BENCHMARK(BM_PageTurnOnePage_standin)->Unit(benchmark::kMicrosecond);

void BM_PageTurnTwoPages_standin(benchmark::State& state) {
  pageTurns(state, 1);
}
BENCHMARK(BM_PageTurnTwoPages_standin)->Unit(benchmark::kMicrosecond);

void BM_IndexList200_standin(benchmark::State& state) {
  XswHandle handle = openBook(200);
  if (!handle) {
    state.SkipWithError("open failed");
    return;
  }
  std::vector<IndexEntry> entries(200);
  for (auto _ : state) {
    uint64_t count = 0;
    xsw_get_index_list(handle, nullptr, &count);
    xsw_get_index_list(handle, entries.data(), &count);
    benchmark::DoNotOptimize(entries.data());
    // The stand-in logs every command; keep the log from growing.
    engine.sent.clear();
  }
  state.SetItemsProcessed(state.iterations());
  closeBook(handle);
}
BENCHMARK(BM_IndexList200_standin)->Unit(benchmark::kMicrosecond);

}  // namespace
