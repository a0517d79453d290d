// Drag steps and marker taps through the binding's entry points with the
// scripted control entry in place of the engine, on a page holding 15
// markers: the binding's own cost, beside the real-engine marker bench.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/renderer/BenchApplication.h"
#include "renderer/binding/BindingText.h"
#include "renderer/binding/PositionKey.h"
#include "renderer/binding/XmdfBinding.h"
#include "renderer/binding/XswEntryPoints.h"
#include "renderer/binding/XswLinks.h"
#include "renderer/binding/XswMarkers.h"
#include "tests/renderer/support/ControlStandIn.h"

namespace {

using standin::engine;

constexpr uint32_t kMarkers = 15;

// Flow 0 in pages of 100 offsets, the engine on the second: a point's y
// names the offset 100 + y. Marker k covers offsets 100 + 6k .. 102 + 6k.
XswHandle openWithMarkers() {
  hostbench::application();
  engine.reset();
  engine.pages = {{0, 0, 99}, {0, 100, 199}, {0, 200, 299}, {0, 300, 399}};
  XswHandle handle = xsw_open(U"/books/bench.txt", 16, U"/tmp", 0, 0);
  if (!handle) return nullptr;
  engine.currentPage = 1;
  std::vector<_MarkerInfo> records(kMarkers);
  for (uint32_t k = 0; k < kMarkers; ++k) {
    _MarkerInfo& r = records[k];
    std::memset(static_cast<void*>(&r), 0, sizeof r);
    zkbinding::copyTextField(r.UniqueKey, _MarkerInfo::kKeyChars, zkbinding::formatUniqueKey(k + 1));
    zkbinding::copyTextField(r.StartPos, _MarkerInfo::kPosChars, zkbinding::formatMarkerKey({0, 100 + 6 * k}));
    zkbinding::copyTextField(r.EndPos, _MarkerInfo::kPosChars, zkbinding::formatMarkerKey({0, 102 + 6 * k}));
    r.Color = int64_t(0xFF0000FFu);
  }
  if (xsw_set_marker_list(handle, nullptr, 0, records.data(), kMarkers) != 0) {
    xsw_close(handle);
    return nullptr;
  }
  engine.sent.clear();
  return handle;
}

void closeBook(XswHandle handle) {
  xsw_close(handle);
  engine.reset();
}

// One drag step: the selection's rectangles between the press and the
// finger, then the neighbourhood check of that range against the markers.
void BM_StandInDragStep(benchmark::State& state) {
  XswHandle handle = openWithMarkers();
  if (!handle) return state.SkipWithError("open failed");
  SelectionRect rects[8];
  size_t step = 0;
  for (auto _ : state) {
    const SelectionPoint start{5, 3}, now{5, double(4 + step++ % 10)};
    uint64_t count = 8;
    uint16_t flags = 0;
    if (xsw_get_select_char_rectangle(handle, 1, &start, &now, rects, &count) != 0 || count == 0) {
      closeBook(handle);
      return state.SkipWithError("no selection");
    }
    benchmark::DoNotOptimize(xsw_check_arround_marker(handle, 1, &start, &now, &flags));
    benchmark::DoNotOptimize(flags);
    // The stand-in logs every command; keep the log from growing.
    engine.sent.clear();
  }
  state.SetItemsProcessed(state.iterations());
  closeBook(handle);
}
BENCHMARK(BM_StandInDragStep)->Unit(benchmark::kMicrosecond);

// A tap inside one of the 15 markers: the count of markers under the point.
void BM_StandInMarkerTap(benchmark::State& state) {
  XswHandle handle = openWithMarkers();
  if (!handle) return state.SkipWithError("open failed");
  uint32_t i = 0;
  for (auto _ : state) {
    const SelectionPoint p{5, double(6 * (i++ % kMarkers) + 1)};
    uint64_t count = 0;
    if (xsw_tap_to_page_marker(handle, 1, &p, nullptr, &count) != 0 || count != 1) {
      closeBook(handle);
      return state.SkipWithError("the tap missed its marker");
    }
    engine.sent.clear();
  }
  state.SetItemsProcessed(state.iterations());
  closeBook(handle);
}
BENCHMARK(BM_StandInMarkerTap)->Unit(benchmark::kMicrosecond);

}  // namespace
