// Plain-text books composed on demand: characters per second of 1 and 5 MB
// of the project's generated book (Shift_JIS, read through the 8 KB window)
// composed source line by source line forwards from the start and
// backwards from the end, vertical and horizontal; the lines are freed
// outside the timing. Page cutting: a dense vertical page of about 2,000
// characters (about 50 columns of 40) cut forwards and backwards, composition
// on demand included. Widths come from the fixed-pitch stand-in of the
// engine tests. The same text as UTF-8 is written to
// $TMPDIR/zk-plain-bench-*.txt for pango-view.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/engine/PoolContext.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/zkengine.h"
#include "tests/engine/support/HostFiles.h"
#include "tests/engine/support/Sjis.h"
#include "tools/plainbook/PlainBookWriter.h"

int obj_viewer_busy_check(ZkEngineContext* ctx) {
  return ctx && ctx->globals && ctx->globals->viewer ? 0 : 1;
}

namespace {

std::string temp_name(const char* stem, size_t megabytes, const char* ext) {
  const char* tmp = std::getenv("TMPDIR");
  return std::string(tmp && *tmp ? tmp : "/tmp") + "/zk-plain-bench-" + stem + std::to_string(megabytes) + ext;
}

// The book of about n MB as Shift_JIS in a file (and as UTF-8 beside it);
// answers the file's path and its character count.
const std::string& book_file(size_t megabytes, uint64_t* out_chars) {
  static std::string paths[8];
  static uint64_t chars[8];
  std::string& path = paths[megabytes];
  if (path.empty()) {
    std::string sjis, utf8;
    for (uint32_t seed = 1; sjis.size() < megabytes * 1000000; ++seed) {
      const zktools::Book b = zktools::generate_plain_book(seed, 200, 60);
      sjis += zktest::to_sjis(b.utf8) + "\n";
      utf8 += b.utf8 + "\n";
      for (char c : b.visible) chars[megabytes] += (static_cast<uint8_t>(c) & 0xC0) != 0x80;
    }
    path = temp_name("sjis-", megabytes, ".txt");
    zktest::write_file(path, sjis);
    zktest::write_file(temp_name("utf8-", megabytes, ".txt"), utf8);
  }
  *out_chars = chars[megabytes];
  return path;
}

// A plain-text book opened by the file reader in a current document.
struct Book {
  Book(const std::string& file, int16_t direction, int16_t width, int16_t height) : pool(kZkPoolMaxRegion & ~7u) {
    doc = std::make_unique<DocumentRecord>();
    doc->content_kind = 2;
    doc->items = doc->item_slot;
    doc->item_count = 1;
    doc_item_init(&ctx, &item);
    doc_item_set_geometry(&item, 0, 0, width, height);
    item.document = doc.get();
    doc->item_slot[0] = &item;
    settings.layout_mode = 1;
    settings.size_code = 20;
    settings.direction = direction;
    settings.ruby_notation = 2;
    doc->style = &settings;
    doc->base_size = &base;
    viewer.document = doc.get();
    pool.globals->viewer = &viewer;
    path = zktest::u16(file);
    reader = eng_filereader_alloc(&ctx);
    ready = reader && eng_filereader_open(&ctx, reader, 8192, path.data(), 0) == 0;
    doc->text_reader = reader;
    flow.header.kind_flags = 1;
    flow.header.owner = doc.get();
  }
  ~Book() {
    if (flow.comp_state) lay_compstate_free(&ctx, flow.comp_state);
    if (ready) lay_plain_source_free(&ctx, reader);
  }
  Book(const Book&) = delete;
  Book& operator=(const Book&) = delete;

  // Frees the composed lines, outside the timing.
  void drop_lines(benchmark::State& state) {
    state.PauseTiming();
    drop_lines_now();
    state.ResumeTiming();
  }
  void drop_lines_now() {
    ZkPtrArray* lines = flow.comp_state->lines;
    lay_lines_free_all(&ctx, lines);
    lay_lines_init(&ctx, lines);
  }

  zkbench::PoolContext pool;
  ZkEngineContext& ctx = pool.ctx;
  ViewerRecord viewer{};
  std::unique_ptr<DocumentRecord> doc;
  SectionItem item{};
  DocumentStyle settings{};
  ZkBaseSize base{20, 1};
  ZkFlowRecord flow{};
  std::vector<uint16_t> path;
  PlainTextSource* reader = nullptr;
  bool ready = false;
};

// range(0): MB; range(1): 1 forwards, 0 backwards; range(2): 1 horizontal.
void ComposeBook_standin(benchmark::State& state) {
  uint64_t chars = 0;
  const std::string& file = book_file(static_cast<size_t>(state.range(0)), &chars);
  Book book(file, static_cast<int16_t>(state.range(2)), 800, 800);
  if (!book.ready) return state.SkipWithError("book not opened");
  LineRecord* first = nullptr;
  lay_flow_compose_to(&book.ctx, 0, &book.flow, 0, 0, nullptr, &first);
  const int32_t size = lay_plain_size(book.reader);
  const bool forwards = state.range(1) != 0;
  for (auto _ : state) {
    book.drop_lines(state);
    int32_t pos = forwards ? 0 : size;
    uint32_t units = 0;
    while (forwards ? pos < size : pos > 0) {
      int32_t start = pos, used = 0, next = 0;
      if (!forwards && lay_plain_line_start(&book.ctx, book.reader, pos - 1, &start) != 0) break;
      if (lay_plain_compose_unit(&book.ctx, &book.flow, start, forwards ? 1 : 0, &used, &next) != 0)
        return state.SkipWithError("composition failed");
      pos = forwards ? next : start;
      if (++units % 512 == 0) book.drop_lines(state);
    }
  }
  state.counters["chars/s"] =
      benchmark::Counter(static_cast<double>(chars), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(ComposeBook_standin)
    ->ArgsProduct({{1, 5}, {1, 0}, {0, 1}})
    ->ArgNames({"MB", "forwards", "horizontal"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

// One page turn: a vertical page of about 50 columns of 40 characters cut from
// where the last one ended (forwards) or began (backwards), composing as
// needed; starts again at the book's other end.
void CutPages_standin(benchmark::State& state) {
  uint64_t chars = 0;
  const std::string& file = book_file(1, &chars);
  Book book(file, 0, 1550, 800);
  if (!book.ready) return state.SkipWithError("book not opened");
  const bool forwards = state.range(0) != 0;
  const int32_t size = lay_plain_size(book.reader);
  const int32_t extent = 1550;
  LineRecord* line = nullptr;
  int32_t at_line = 0, at_offset = forwards ? 0 : -1;
  auto restart = [&]() {
    lay_flow_compose_to(&book.ctx, 0, &book.flow, forwards ? 0 : size - 1, 0, nullptr, &line);
    const ZkPtrArray* lines = book.flow.comp_state->lines;
    at_line = static_cast<LineRecord*>(lines->items[forwards ? 0 : lines->count - 1])->number;
    at_offset = forwards ? 0 : -1;
  };
  restart();
  int64_t pages = 0, lines_shown = 0;
  for (auto _ : state) {
    int32_t a = 0, b = 0, used = 0, offset = at_offset;
    if (forwards) {
      if (lay_page_end(&book.ctx, nullptr, &book.flow, at_line, &offset, nullptr, extent, &a, &b, &used, 0, 0) != 0)
        return state.SkipWithError("page end failed");
      lines_shown += a - at_line + 1;
      at_line = a + 1;
      at_offset = 0;
    } else {
      if (lay_page_start_before(&book.ctx, nullptr, &book.flow, at_line, &offset, nullptr, extent, &a, &b, &used,
                                0) != 0)
        return state.SkipWithError("page start failed");
      lines_shown += at_line - a + 1;
      at_line = a - 1;
      at_offset = -1;
    }
    ++pages;
    if (book.flow.comp_state->lines->count > 2000) {
      // Only the lines around the page are kept: compose afresh from here.
      state.PauseTiming();
      uint32_t i = 0;
      const ZkPtrArray* lines = book.flow.comp_state->lines;
      const bool found = lay_lines_find_number(lines, a, &i) == 0;
      const LineRecord* l = found ? static_cast<LineRecord*>(lines->items[i]) : nullptr;
      const int32_t pos = l ? (forwards ? l->text_last + 1 : l->text_first - 1) : -1;
      book.drop_lines_now();
      if (pos > 0 && pos < size &&
          lay_flow_compose_to(&book.ctx, 0, &book.flow, pos, 0, nullptr, &line) == 0 && line) {
        at_line = line->number;
        at_offset = forwards ? 0 : -1;
      } else {
        restart();
      }
      state.ResumeTiming();
    }
    uint32_t index = 0;
    if (lay_lines_find_number(book.flow.comp_state->lines, at_line, &index) != 0) {
      state.PauseTiming();
      restart();
      state.ResumeTiming();
    }
  }
  state.counters["lines/page"] = pages ? static_cast<double>(lines_shown) / static_cast<double>(pages) : 0;
}
BENCHMARK(CutPages_standin)->Arg(1)->Arg(0)->ArgName("forwards")->Unit(benchmark::kMicrosecond);

}  // namespace
