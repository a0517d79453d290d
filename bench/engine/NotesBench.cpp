// Notes on a horizontal 600 x 800 page of a plain-text book of ASCII lines
// (60 characters a line): 1,000 one-character notes added to one flow and
// cleared again, the page's notes painted again as after recomposing it,
// and the merged rectangles of the whole page's characters.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "bench/engine/PlainBook.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/zkengine.h"
#include "tests/engine/support/HostFiles.h"

// Times adding notes, repainting them and collecting character rectangles on one book, which
// book() opens once and the three benchmarks share. Since the book outlives each benchmark, one
// that adds notes also clears them before it ends normally, so the next starts with none. The
// notes and the repaint length both rest on note_position, which has to agree with the line layout
// that book_file writes. This function returns 0 once a viewer is set, as the PlainBook
// constructor does, and 1 otherwise.
int obj_viewer_busy_check(ZkEngineContext* ctx) {
  return ctx && ctx->globals && ctx->globals->viewer ? 0 : 1;
}

namespace {

constexpr int kLine = 60;  // characters, then a newline
constexpr int kNotes = 1000;

std::string book_file() {
  const char* tmp = std::getenv("TMPDIR");
  const std::string path = std::string(tmp && *tmp ? tmp : "/tmp") + "/zk-notes-bench.txt";
  std::string text;
  for (int line = 0; line < 400; ++line) {
    for (int c = 0; c < kLine; ++c) text += char('a' + (line + c) % 26);
    text += '\n';
  }
  zktest::write_file(path, text);
  return path;
}

// The static is built on the first call, so the file is written and opened once however many
// benchmarks run.
zkbench::PlainBook& book() {
  static zkbench::PlainBook b(book_file());
  b.item.content = &b.flow;
  return b;
}

// Note k on character k % 50 of line k / 50.
int32_t note_position(int k) { return (k / 50) * (kLine + 1) + k % 50; }

bool add_notes(zkbench::PlainBook& b) {
  for (int k = 0; k < kNotes; ++k) {
    // The range includes its end, so equal values mark one character; note 999 sits at 19 * 61 +
    // 49 = 1208.
    int32_t start = note_position(k), end = start, progress = 0;
    if (cmd_marker_add(&b.ctx, b.doc.get(), 1, &start, &end, nullptr, &progress, 0) != 0) return false;
  }
  return true;
}

void BM_AddThousandNotesThenClear_standin(benchmark::State& state) {
  zkbench::PlainBook& b = book();
  if (!b.ready) return state.SkipWithError("the book did not open");
  for (auto _ : state) {
    if (!add_notes(b)) return state.SkipWithError("a note was not added");
    // Only the adding is timed, but the clear has to run so that the next iteration begins without
    // notes.
    state.PauseTiming();
    if (cmd_markers_clear_item(&b.ctx, b.doc.get()) != 0) return state.SkipWithError("clear failed");
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kNotes);
}
BENCHMARK(BM_AddThousandNotesThenClear_standin)->Unit(benchmark::kMillisecond);

void BM_RepaintParagraphUnderThousandNotes_standin(benchmark::State& state) {
  zkbench::PlainBook& b = book();
  if (!b.ready || !add_notes(b)) return state.SkipWithError("the notes were not added");
  // One past the last note: 1208 + 1 = 1209 positions, newlines among them.
  const int32_t length = note_position(kNotes - 1) + 1;
  for (auto _ : state) {
    if (cmd_markers_repaint_paragraph(&b.ctx, &b.flow, 0, length) != 0) return state.SkipWithError("repaint failed");
  }
  cmd_markers_clear_item(&b.ctx, b.doc.get());
  state.SetItemsProcessed(state.iterations() * kNotes);
}
BENCHMARK(BM_RepaintParagraphUnderThousandNotes_standin)->Unit(benchmark::kMicrosecond);

void BM_RectanglesOfAFullPage_standin(benchmark::State& state) {
  zkbench::PlainBook& b = book();
  int32_t first = 0, last = 0;
  if (!b.ready || cmd_page_text_range(b.doc.get(), &first, &last) != 0) return state.SkipWithError("no page");
  ZkPtrArray rects{};
  eng_ptrarray_init(&b.ctx, &rects, 0, 5);
  uint32_t count = 0;
  for (auto _ : state) {
    if (cmd_view_range_rects(&b.ctx, &b.viewer, first, last, &rects, &count) != 0 || !count)
      return state.SkipWithError("no rectangles");
    // Off the clock, the rectangles go back to the pool and the array is emptied for the next
    // iteration.
    state.PauseTiming();
    while (rects.count) eng_pool_free(&b.ctx.globals->pool, eng_array_remove_at(&rects, rects.count - 1));
    state.ResumeTiming();
  }
  eng_ptrarray_free(&b.ctx, &rects);
  // One position in 61 is a newline and is not counted: 1,220 positions give 1,220 - 20 = 1,200
  // characters.
  state.counters["characters"] = double(last - first + 1 - (last - first + 1) / (kLine + 1));
  state.counters["rectangles"] = count;
}
BENCHMARK(BM_RectanglesOfAFullPage_standin)->Unit(benchmark::kMicrosecond);

}  // namespace
