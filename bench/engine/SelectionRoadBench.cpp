// Selection and search through the control entry on the real layers: a
// touch selection (208, 272) on a page of about 3,000 glyphs, then 100
// moves (273) over the page, each timed with the pool allocations it made;
// 8192 over the whole page;
// and 4353 through a long markup flow (about 2 MB of text in a BVF
// container) from its start to a key written once at its end (a plain
// book's item has no entries to search from). The text and the key are written
// to $TMPDIR/zk-search-4353.txt and zk-search-4353.key for
// `grep -c -F -f zk-search-4353.key zk-search-4353.txt`.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/base/zkbase.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/zkengine.h"
#include "tests/engine/support/FlowOpFakes.h"
#include "tests/engine/support/HostFiles.h"
#include "tests/engine/support/OpenFakes.h"
#include "tests/engine/support/Sjis.h"
#include "tests/engine/support/SwitchFakes.h"
#include "tools/bvfwriter/BvfWriter.h"
#include "tools/plainbook/PlainBookWriter.h"

namespace {

// Raised by the allocation wrapper at the end of the file; the benches read differences and never
// reset it.
int64_t pool_allocations = 0;

std::string temp_path(const char* name) {
  const char* tmp = std::getenv("TMPDIR");
  return std::string(tmp && *tmp ? tmp : "/tmp") + "/" + name;
}

// One engine with one open book, driven through cmd_control. There is no destructor, so a bench
// that has opened it must call close() on its early exits too.
struct Road {
  EngineContentObject* object = nullptr;
  std::vector<uint16_t> path;
  ReqRect rect;
  int host = 0;

  bool open(const std::string& file, ReqRect view) {
    // The open parameters carry pointers to the rectangle, the path and the host value, so these
    // are kept as members that outlive this call.
    rect = view;
    // The resets come first, so that they cannot undo the switches to the real layers set after
    // them.
    zktest::reset_switch_fakes();
    zktest::reset_open_fakes();
    zktest::reset_flow_fakes();
    zktest::flow_fakes.real_refresh = true;
    zktest::real_first_layout = true;
    zktest::real_kind_switch = zktest::real_follow_up = true;
    object = zktest::start_engine_with_object();
    // The value 1 travels in the pointer argument itself. The open request 17 is sent only when
    // this one has answered 0.
    if (!object || cmd_control(object, 4339, reinterpret_cast<void*>(uintptr_t{1}), nullptr, nullptr) != 0) return false;
    path = zktest::u16(file);
    // The path is passed without a length and needs a closing zero; testing for empty first keeps
    // back() off an empty vector.
    if (path.empty() || path.back() != 0) path.push_back(0);
    EngineOpenParams params{};
    params.path = path.data();
    params.rectangle = &rect;
    params.host_data = &host;
    return cmd_control(object, 17, &params, nullptr, nullptr) == 0;
  }
  void close() {
    ReqPositionEntry where{};
    where.type = 1;
    cmd_control(object, 18, &where, nullptr, nullptr);
    cmd_control(object, CMD_CONTENT_CLOSE, nullptr, nullptr, nullptr);
    // The shutdown goes without an object and comes last, after the content is closed; ctx() must
    // not be used from here on.
    cmd_control(nullptr, CMD_ENGINE_SHUTDOWN, nullptr, nullptr, nullptr);
  }
  ZkEngineContext* ctx() { return object->context; }
  int32_t send(uint16_t code, void* a, void* o = nullptr) { return cmd_control(object, code, a, o, nullptr); }

  // The text positions of every character the page shows.
  std::vector<int32_t> shown_positions() {
    std::vector<int32_t> out;
    SectionItem* item = eng_current_item(ctx());
    auto* flow = static_cast<ZkFlowRecord*>(item->flow);
    const ZkPtrArray* lines = flow->comp_state ? flow->comp_state->lines : nullptr;
    for (uint32_t i = 0; lines && i < lines->count; ++i) {
      auto* l = static_cast<LineRecord*>(lines->items[i]);
      // The flow may hold composed lines outside the page; only the numbers from first_line to
      // last_line, both included, are shown.
      if (l->number < item->first_line || l->number > item->last_line) continue;
      for (uint32_t k = 0; k < l->runs.items.count; ++k) {
        auto* n = static_cast<ContentNode*>(l->runs.items.items[k]);
        // The kind is tested before the cast below, because only nodes of kind 3 are read as text
        // runs here.
        if (n->kind != 3) continue;
        const auto* t = reinterpret_cast<const TextRunNode*>(n);
        // A glyph's offset counts from the start of its run: a run starting at 120 with a glyph
        // offset of 6 gives position 126.
        for (int32_t g = 0; g < t->glyph_count; ++g) out.push_back(n->start + t->glyphs[g].text_offset);
      }
    }
    return out;
  }
  // The middle of a character's box on the page.
  ReqPoint point_of(int32_t position) {
    ReqRangeRects r{};
    r.type = REQ_RANGE_RECTS;
    r.position = 1;
    r.entry_index = -1;
    // Equal start and end ask for a single character.
    r.start = r.end = position;
    ReqPoint p{};
    // A refused request, like one without rectangles, answers the point (0, 0).
    if (send(8192, &r) != 0) return p;
    if (r.count > 0) {
      // Only the first rectangle counts: x = 100 with width 20 gives 110.
      p.x = int16_t(r.rects[0]->x + r.rects[0]->width / 2);
      p.y = int16_t(r.rects[0]->y + r.rects[0]->height / 2);
    }
    // The rectangles belong to the caller: first each record is freed by its type, then the array
    // that held them goes back to the pool.
    for (uint32_t i = 0; i < r.count; ++i) cmd_record_free_by_type(object, r.rects[i]);
    eng_pool_free(&ctx()->globals->pool, r.rects);
    return p;
  }
};

// Short Japanese lines (Shift_JIS), enough for a few dense pages.
const std::string& dense_book() {
  // The static is set up on the first call, so the file is written once per run and later calls
  // just answer the path.
  static const std::string path = [] {
    const std::string p = temp_path("zk-select-273.txt");
    zktest::write_file(p, zktest::to_sjis(zktools::generate_plain_book(273, 400, 200).utf8));
    return p;
  }();
  return path;
}

void BM_TouchMoves_standin(benchmark::State& state) {
  Road road;
  // Large enough for about 3,000 characters of the fixed-pitch glyphs.
  if (!road.open(dense_book(), ReqRect{15, 0, 0, 2200, 2000})) {
    state.SkipWithError("the book did not open");
    return;
  }
  const std::vector<int32_t> shown = road.shown_positions();
  if (shown.size() < 200) {
    state.SkipWithError("the page shows too little");
    road.close();
    return;
  }
  // 100 targets over the whole page, forwards and back across it.
  std::vector<ReqPoint> targets;
  for (int i = 0; i < 100; ++i) {
    // The stride scatters the targets: with 3,000 glyphs the indices go 50, 1047, 2044, then wrap
    // round to 41. The size is not zero, as the check above has passed.
    const size_t at = (static_cast<size_t>(i) * 997 + 50) % shown.size();
    // The points are looked up before the loop, so their 8192 requests count neither in the times
    // nor in the allocations.
    targets.push_back(road.point_of(shown[at]));
  }
  const ReqPoint press = road.point_of(shown[shown.size() / 2]);
  double total = 0, worst = 0;
  int64_t moves = 0, allocations = 0;
  for (auto _ : state) {
    if (road.send(208, reinterpret_cast<void*>(uintptr_t{1}), reinterpret_cast<void*>(uintptr_t{20000})) != 0) {
      state.SkipWithError("208 refused");
      break;
    }
    ReqPoint p = press;
    if (road.send(272, &p) != 0) {
      state.SkipWithError("272 refused");
      break;
    }
    for (const ReqPoint& target : targets) {
      // A copy, because send() takes a pointer to non-const data and the targets are used again in
      // the next iteration.
      ReqPoint t = target;
      const int64_t before = pool_allocations;
      const auto t0 = std::chrono::steady_clock::now();
      const int32_t r = road.send(273, &t);
      // The clock is read before the counters are updated, so the bookkeeping stays out of the
      // move's time.
      const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
      allocations += pool_allocations - before;
      benchmark::DoNotOptimize(r);
      total += ms;
      worst = std::max(worst, ms);
      ++moves;
    }
    // Ends the selection, so that the next iteration can begin again with 208.
    road.send(256, nullptr);
  }
  state.counters["glyphs"] = double(shown.size());
  // The mean covers the 273 requests alone, whereas the library's own time also includes 208, 272
  // and 256. It is 0 if the loop stopped before a first move.
  state.counters["mean_ms"] = moves ? total / double(moves) : 0;
  state.counters["worst_ms"] = worst;
  state.counters["allocs_per_move"] = moves ? double(allocations) / double(moves) : 0;
  road.close();
}

// 8192 over the whole page of about 3,000 glyphs: the merged rectangles of
// every line, given back after each call.
void BM_RectanglesOfTheWholePage_standin(benchmark::State& state) {
  Road road;
  if (!road.open(dense_book(), ReqRect{15, 0, 0, 2200, 2000})) {
    state.SkipWithError("the book did not open");
    return;
  }
  const std::vector<int32_t> shown = road.shown_positions();
  if (shown.empty()) {
    state.SkipWithError("the page shows nothing");
    road.close();
    return;
  }
  // Gives iterators to the lowest and highest position, whatever order the runs are in; the empty
  // case has been turned away above, so both can be dereferenced.
  const auto [first, last] = std::minmax_element(shown.begin(), shown.end());
  uint32_t count = 0;
  for (auto _ : state) {
    ReqRangeRects r{};
    r.type = REQ_RANGE_RECTS;
    r.position = 1;
    r.entry_index = -1;
    r.start = *first;
    r.end = *last;
    if (road.send(8192, &r) != 0 || r.count == 0) {
      state.SkipWithError("8192 failed");
      break;
    }
    count = r.count;
    // Given back inside the timing, so a figure covers making and freeing the rectangles.
    for (uint32_t i = 0; i < r.count; ++i) cmd_record_free_by_type(road.object, r.rects[i]);
    eng_pool_free(&road.ctx()->globals->pool, r.rects);
  }
  state.counters["glyphs"] = double(shown.size());
  state.counters["rectangles"] = count;
  road.close();
}

// About 2 MB of generated text as the paragraphs of one markup flow, the
// key once after them.
constexpr const char* kKey = "QZXJQZXJ";
const std::string& long_book() {
  static const std::string path = [] {
    std::string utf8;
    for (uint32_t seed = 1; utf8.size() < 2000000; ++seed) utf8 += zktools::generate_plain_book(seed, 200, 60).utf8;
    utf8 += std::string("\n") + kKey + "\n";
    // The plain text is saved before the markup goes round it, so grep searches the same
    // characters without the tags.
    zktest::write_file(temp_path("zk-search-4353.txt"), utf8);
    zktest::write_file(temp_path("zk-search-4353.key"), std::string(kKey) + "\n");
    std::string flow = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<body>";
    // Turns each line that is not empty into a paragraph: "ab\n\ncd\n" gives ab and cd, as the
    // empty line has end == at. A last line without a newline ends at the end of the text.
    for (size_t at = 0; at < utf8.size();) {
      size_t end = utf8.find('\n', at);
      if (end == std::string::npos) end = utf8.size();
      if (end > at) flow += "<p>" + utf8.substr(at, end - at) + "</p>\n";
      at = end + 1;
    }
    flow += "</body>\n";
    bvfwriter::Container c = bvfwriter::SampleBook(230);
    // Keeps the sample container's first member and drops the others, so the flow added next is
    // the only other member.
    c.members.resize(1);  // the profile
    c.members.push_back({"flow0001.bvf", bvfwriter::Bytes(flow.begin(), flow.end()), "", 0, {}});
    const bvfwriter::Bytes bytes = bvfwriter::WriteContainer(c);
    const std::string p = temp_path("zk-search-4353.zbf");
    zktest::write_file(p, std::string(bytes.begin(), bytes.end()));
    return p;
  }();
  return path;
}

void BM_SearchFromTheStart_standin(benchmark::State& state) {
  Road road;
  if (!road.open(long_book(), ReqRect{15, 0, 0, 600, 800})) {
    state.SkipWithError("the book did not open");
    return;
  }
  std::vector<uint16_t> key = zktest::u16(kKey);
  // The request takes the key as a bare pointer without a length, so a closing zero is needed.
  key.push_back(0);
  int64_t found = 0;
  for (auto _ : state) {
    // Built anew each time at entry 0, value 0, so each search starts at the beginning of the flow
    // and not at the last hit.
    ReqPositionEntry from{};
    from.type = 1;
    from.entry_index = 0;
    from.third_value = 0;
    ReqSearch request{};
    request.type = 37;
    request.text = key.data();
    request.switch_one = 1;  // forwards
    request.start = &from;
    ReqSearchResult result{};
    result.type = 52;
    if (road.send(4353, &request, &result) != 0) {
      state.SkipWithError("4353 failed");
      break;
    }
    found += result.found;
    // The result belongs to the caller: the positions are records freed by type and may be null,
    // the three strings are plain pool blocks. Freeing them each time keeps repeated searches from
    // filling the pool.
    for (ReqPositionEntry* e : {result.start, result.end})
      if (e) cmd_record_free_by_type(road.object, e);
    for (uint16_t* t : {result.before, result.hit, result.after}) eng_pool_free(&road.ctx()->globals->pool, t);
  }
  // An average per search: three iterations adding 1 each give 1.0. The max avoids a division by
  // zero.
  state.counters["found"] = double(found) / double(std::max<int64_t>(state.iterations(), 1));
  // The rate counts the bytes of the plain text file, not of the container with its tags.
  state.SetBytesProcessed(state.iterations() * int64_t(zktest::read_file(temp_path("zk-search-4353.txt")).size()));
  road.close();
}

}  // namespace

// Every pool allocation is counted on its way to the real one.
extern "C" void* __real__Z14eng_pool_allocP9ZkMemPoolj(ZkMemPool* pool, uint32_t size);
// Works with the linker's --wrap option, which sends calls for the symbol here and binds the
// __real_ name to the original. Both names contain the mangled signature of eng_pool_alloc, so a
// change of its parameters has to be repeated in them; extern "C" keeps them from being mangled
// again.
extern "C" void* __wrap__Z14eng_pool_allocP9ZkMemPoolj(ZkMemPool* pool, uint32_t size) {
  ++pool_allocations;
  return __real__Z14eng_pool_allocP9ZkMemPoolj(pool, size);
}

// Five fixed iterations of 100 moves put 500 timed moves behind the mean and the worst value.
BENCHMARK(BM_TouchMoves_standin)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_RectanglesOfTheWholePage_standin)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SearchFromTheStart_standin)->Unit(benchmark::kMillisecond)->Iterations(3);
