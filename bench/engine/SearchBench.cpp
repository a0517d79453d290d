// Text search in a plain-text book of 20 MB (the project's generated book in
// Shift_JIS, read through the 8 KB window): a key that occurs once, found
// forwards from the first page (the hit is at the end) and backwards from
// the last (the hit is at the start), each find showing and marking the hit
// on a horizontal 600 x 800 page; MB/s counts the whole book per find.
// Then the ring: steps back and forth between hits already found, answered
// without searching. The same bytes and key are written to
// $TMPDIR/zk-search-bench.txt and zk-search-bench.key for
// `grep -c -F -f zk-search-bench.key zk-search-bench.txt`.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/engine/PlainBook.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkengine.h"
#include "tests/engine/support/HostFiles.h"
#include "tests/engine/support/Sjis.h"
#include "tests/engine/support/ViewMode.h"
#include "tools/plainbook/PlainBookWriter.h"

int obj_viewer_busy_check(ZkEngineContext* ctx) {
  return ctx && ctx->globals && ctx->globals->viewer ? 0 : 1;
}

namespace {

constexpr size_t kMegabytes = 20;
// Not in the generator's vocabulary.
constexpr char kKeyUtf8[] = "\xE6\xAA\xB8\xE6\xAA\xAC\xE7\x88\x86\xE5\xBC\xBE";  // U+6AB8 U+6AAC U+7206 U+5F3E
const char16_t kKey[] = u"\u6AB8\u6AAC\u7206\u5F3E";
// Near hits for the ring, a few lines apart.
const char16_t kNearKey[] = u"\u6AB8\u6AAC";

std::string temp_path(const char* name) {
  const char* tmp = std::getenv("TMPDIR");
  return std::string(tmp && *tmp ? tmp : "/tmp") + "/" + name;
}

// The book: the key once at each end, ten near hits after the first page.
struct BookFile {
  std::string path;
  size_t bytes = 0;
  BookFile() {
    const std::string key = zktest::to_sjis(kKeyUtf8);
    std::string text = zktest::to_sjis(std::string(kKeyUtf8) + "\n");
    std::string near;
    for (int i = 0; i < 10; ++i) near += zktest::to_sjis("\xE6\xAA\xB8\xE6\xAA\xAC\n");
    for (uint32_t seed = 1; text.size() < kMegabytes * 1000000; ++seed) {
      const zktools::Book b = zktools::generate_plain_book(seed, 200, 60);
      text += zktest::to_sjis(b.utf8) + "\n";
      if (seed == 1) text += near;
    }
    text += key + "\n";
    path = temp_path("zk-search-bench.txt");
    zktest::write_file(path, text);
    zktest::write_file(temp_path("zk-search-bench.key"), key + "\n");
    bytes = text.size();
  }
};

const BookFile& book_file() {
  static const BookFile file;
  return file;
}

// The book open with a search open on it.
struct Book : zkbench::PlainBook {
  explicit Book(const std::string& file) : PlainBook(file) {
    viewer.viewer_mode = 1;
    ready = ready && obj_search_open(&ctx) == 0;
  }
  ~Book() {
    if (doc->search_state) obj_search_close(&ctx);
  }
  int find(const char16_t* key, SearchHitPosition* at, uint32_t flags) {
    return obj_search_find(&ctx, reinterpret_cast<const uint16_t*>(key), at, flags);
  }
  SearchState* search() { return static_cast<SearchState*>(doc->search_state); }
};

// range(0): 1 forwards from the first page, 0 backwards from the last.
void FindRareKey_standin(benchmark::State& state) {
  const BookFile& file = book_file();
  Book book(file.path);
  if (!book.ready) return state.SkipWithError("book not opened");
  const bool forwards = state.range(0) != 0;
  for (auto _ : state) {
    state.PauseTiming();
    const int shown = forwards ? obj_section_show_first(&book.ctx, book.doc.get(), 1)
                               : obj_section_show_last(&book.ctx, book.doc.get());
    obj_search_reset_hits(&book.ctx, book.search());
    state.ResumeTiming();
    if (shown != 0) return state.SkipWithError("page not shown");
    SearchHitPosition at{-1, -1, -1};
    // The page shown holds the key at this end of the book: the timed find
    // steps past it to the other end.
    if (book.find(kKey, &at, forwards ? 0x01 : 0x00) != 0) return state.SkipWithError("first hit not found");
    if (book.find(kKey, &at, forwards ? 0x01 : 0x00) != 0) return state.SkipWithError("hit not found");
    const bool at_far_end = forwards ? at.first > int32_t(file.bytes / 2) : at.first < int32_t(file.bytes / 2);
    if (!at_far_end) return state.SkipWithError("wrong hit");
  }
  state.counters["MB/s"] = benchmark::Counter(double(file.bytes) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(FindRareKey_standin)->Arg(1)->Arg(0)->ArgName("forwards")->Unit(benchmark::kMillisecond)->Iterations(3);

// Ten near hits found once; then steps back and forth over them, each
// answered by the ring, shown and marked.
void RingSteps_standin(benchmark::State& state) {
  Book book(book_file().path);
  if (!book.ready) return state.SkipWithError("book not opened");
  SearchHitPosition at{-1, -1, -1};
  for (int i = 0; i < 10; ++i)
    if (book.find(kNearKey, &at, 0x01) != 0) return state.SkipWithError("near hit not found");
  int64_t steps = 0;
  for (auto _ : state) {
    for (int i = 0; i < 8; ++i, ++steps)
      if (book.find(kNearKey, &at, 0x00) != 0) return state.SkipWithError("ring step back failed");
    for (int i = 0; i < 8; ++i, ++steps)
      if (book.find(kNearKey, &at, 0x01) != 0) return state.SkipWithError("ring step on failed");
  }
  state.counters["steps/s"] = benchmark::Counter(double(steps), benchmark::Counter::kIsRate);
}
BENCHMARK(RingSteps_standin)->Unit(benchmark::kMicrosecond);

}  // namespace
