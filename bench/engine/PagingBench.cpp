// Page turns through a plain-text book: 500 pages forwards and 500 back
// through the page commands of the engine (paging flags, the page step, the
// page fitted over the composed lines, preloading and drawing), in the
// project's generated book of 1 and 5 MB (Shift_JIS), horizontal, 600 x 800.
// The parts are timed apart: fitting alone (the page bounds of each step),
// the preload of each shown page, and the whole turn into no host and into
// the tests' 5-6-5 bitmap host. Mean and worst page are counters (ms).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/engine/PlainBook.h"
#include "bench/engine/PoolContext.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkengine.h"
#include "tests/engine/support/DrawHost.h"
#include "tests/engine/support/HostFiles.h"
#include "tests/engine/support/Sjis.h"
#include "tests/engine/support/ViewMode.h"
#include "tools/plainbook/PlainBookWriter.h"

int obj_viewer_busy_check(ZkEngineContext* ctx) {
  return ctx && ctx->globals && ctx->globals->viewer ? 0 : 1;
}

namespace {

constexpr int16_t kWidth = zkbench::kPlainBookWidth;
constexpr int16_t kHeight = zkbench::kPlainBookHeight;

// The book of about n MB in a file; also as XHTML for the side-by-side run.
const std::string& book_file(size_t megabytes) {
  static std::string paths[8];
  std::string& path = paths[megabytes];
  if (path.empty()) {
    std::string sjis, xhtml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><html xmlns=\"http://www.w3.org/1999/xhtml\"><body>";
    for (uint32_t seed = 1; sjis.size() < megabytes * 1000000; ++seed) {
      const zktools::Book b = zktools::generate_plain_book(seed, 200, 60);
      sjis += zktest::to_sjis(b.utf8) + "\n";
      xhtml += "<p>" + b.visible + "</p>";
    }
    const char* tmp = std::getenv("TMPDIR");
    const std::string dir = tmp && *tmp ? tmp : "/tmp";
    path = dir + "/zk-paging-bench-" + std::to_string(megabytes) + ".txt";
    zktest::write_file(path, sjis);
    zktest::write_file(dir + "/zk-paging-bench-" + std::to_string(megabytes) + ".xhtml", xhtml + "</body></html>");
  }
  return path;
}

using Book = zkbench::PlainBook;

struct Times {
  double total = 0, worst = 0;
  int64_t pages = 0;
  void add(double ms) {
    total += ms;
    worst = std::max(worst, ms);
    ++pages;
  }
  void report(benchmark::State& state) const {
    state.counters["mean_ms"] = pages ? total / double(pages) : 0;
    state.counters["worst_ms"] = worst;
    state.counters["pages"] = double(pages);
  }
};

template <typename Step>
double timed(Step step) {
  const auto t0 = std::chrono::steady_clock::now();
  step();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// One page turn of the page commands, timed.
int timed_turn(Book& book, int forward, Times& times) {
  int rc = 0;
  times.add(timed([&] {
    rc = forward ? obj_page_turn_forward(&book.ctx, book.doc.get(), 1)
                 : obj_page_turn_backward(&book.ctx, book.doc.get(), 1);
  }));
  return rc;
}

enum Part { kFitting = 1, kPreload = 2 };

// range(0): MB; range(1): the part timed; range(2): 1 into the bitmap host.
void PageTurns_standin(benchmark::State& state) {
  const std::string& file = book_file(size_t(state.range(0)));
  if (state.range(2)) zktest::draw_host_bitmap(kWidth, kHeight, 0xFFFF);
  else zktest::draw_host_inert();
  Times times;
  const auto part = Part(state.range(1));
  for (auto _ : state) {
    state.PauseTiming();
    auto book = std::make_unique<Book>(file);
    if (!book->ready) return state.SkipWithError("book not opened");
    state.ResumeTiming();
    for (int direction = 1; direction >= 0; --direction) {
      for (int n = 0; n < 500; ++n) {
        SectionItem& item = book->item;
        if (part == kFitting) {
          // The page bounds alone, from where the page begins or ends.
          int32_t a = 0, b = 0, used = 0;
          int32_t offset = direction ? item.clip_end + 1 : item.clip_start - 1;
          const int32_t line = direction ? item.last_line : item.first_line;
          times.add(timed([&] {
            if (direction)
              lay_page_end(&book->ctx, nullptr, &book->flow, line, &offset, nullptr, kHeight, &a, &b, &used, 0, 0);
            else
              lay_page_start_before(&book->ctx, nullptr, &book->flow, line, &offset, nullptr, kHeight, &a, &b,
                                    &used, 0);
          }));
          state.PauseTiming();
        }
        const int rc = direction ? obj_page_turn_forward(&book->ctx, book->doc.get(), 1)
                                 : obj_page_turn_backward(&book->ctx, book->doc.get(), 1);
        if (part == kFitting) state.ResumeTiming();
        if (rc != 0) return state.SkipWithError("page turn failed");
        if (part == kPreload) {
          DrawRequest request{};
          obj_region_init(&request, item.first_line, int16_t(item.clip_start), item.last_line,
                          int16_t(item.clip_end), 0, 1, 1, 0);
          times.add(timed([&] { obj_textflow_preload(&book->ctx, &book->flow.header, &item, &request); }));
        }
      }
    }
    state.PauseTiming();
    book.reset();
    state.ResumeTiming();
  }
  times.report(state);
  zktest::draw_host_inert();
}
BENCHMARK(PageTurns_standin)
    ->ArgsProduct({{1, 5}, {kFitting, kPreload}, {0}})
    ->ArgNames({"MB", "part", "bitmap"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The whole turn, timed page by page.
void PageTurnEach_standin(benchmark::State& state) {
  const std::string& file = book_file(size_t(state.range(0)));
  if (state.range(1)) zktest::draw_host_bitmap(kWidth, kHeight, 0xFFFF);
  else zktest::draw_host_inert();
  Times times;
  for (auto _ : state) {
    state.PauseTiming();
    auto book = std::make_unique<Book>(file);
    if (!book->ready) return state.SkipWithError("book not opened");
    state.ResumeTiming();
    for (int direction = 1; direction >= 0; --direction)
      for (int n = 0; n < 500; ++n)
        if (timed_turn(*book, direction, times) != 0) return state.SkipWithError("page turn failed");
    state.PauseTiming();
    book.reset();
    state.ResumeTiming();
  }
  times.report(state);
  zktest::draw_host_inert();
}
BENCHMARK(PageTurnEach_standin)
    ->ArgsProduct({{1, 5}, {0, 1}})
    ->ArgNames({"MB", "bitmap"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The whole book: forwards to its last page and back to its first, every
// turn timed; fails unless the turns end on the first page again.
void WholeBook_standin(benchmark::State& state) {
  const std::string& file = book_file(size_t(state.range(0)));
  zktest::draw_host_inert();
  Times times;
  for (auto _ : state) {
    state.PauseTiming();
    auto book = std::make_unique<Book>(file);
    if (!book->ready) return state.SkipWithError("book not opened");
    state.ResumeTiming();
    for (int direction = 1; direction >= 0; --direction) {
      for (int guard = 0; guard < 100000; ++guard) {
        const SectionItem before = book->item;
        if (timed_turn(*book, direction, times) != 0) return state.SkipWithError("page turn failed");
        if (before.first_line == book->item.first_line && before.clip_start == book->item.clip_start) break;
      }
    }
    int16_t edges = 0;
    if (obj_edge_flags(&book->ctx, book->doc.get(), &edges) != 0 || (edges & 0x05) != 0x05)
      return state.SkipWithError("not back on the first page");
    state.PauseTiming();
    book.reset();
    state.ResumeTiming();
  }
  times.report(state);
}
BENCHMARK(WholeBook_standin)->Arg(5)->ArgName("MB")->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
