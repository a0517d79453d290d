// Characters per second of text-piece composition: 1 MB of Japanese prose
// (UTF-8) in pieces of at most 1,023 bytes onto lines of 40 characters,
// vertical, measured through the fixed-pitch width stand-in of the engine
// tests; the lines are freed outside the timing. Text entry: 1 and 5 MB of
// plain or kinsoku-heavy prose through lay_text_append in both directions,
// characters and lines per second (growth should be linear). Finishing:
// the same texts entered outside the timing, then every line finished in
// order (spacing, metrics, alignment, one pass of the line-break rules;
// each 64 KB chunk is one justified paragraph).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench/engine/FlowModel.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/zkengine.h"

int obj_viewer_busy_check(ZkEngineContext* ctx) {
  return ctx && ctx->globals && ctx->globals->viewer ? 0 : 1;
}

namespace {

// Lines composed so far are freed (outside the timing) after this many pieces.
constexpr size_t kPiecesPerFree = 256;
const char kSentence[] =
    "きょうは1日いい天気。ふたりで公園へ行く「散歩しよう」と彼女はしずかにも言った"
    "\u2014\u2014それからastonishingなコーヒーをのんだ。\r\n";

struct Composer : zkbench::FlowModel {
  Composer() { flow.header.seven = ENC_UTF8; }
};

// Pieces of at most max bytes that end on character boundaries: each cut
// goes before a UTF-8 continuation byte.
std::vector<std::pair<size_t, size_t>> cut_at_characters(const std::string& text, size_t max) {
  std::vector<std::pair<size_t, size_t>> pieces;
  for (size_t at = 0; at < text.size();) {
    size_t end = std::min(at + max, text.size());
    while (end < text.size() && (static_cast<uint8_t>(text[end]) & 0xC0) == 0x80) --end;
    pieces.emplace_back(at, end - at);
    at = end;
  }
  return pieces;
}

uint64_t count_characters(const std::string& text) {
  uint64_t n = 0;
  for (char ch : text) n += (static_cast<uint8_t>(ch) & 0xC0) != 0x80;
  return n;
}

// Counts and frees the lines made so far, outside the timing.
void restart_lines(benchmark::State& state, Composer& c, ZkPtrArray& lines, uint64_t& line_count) {
  state.PauseTiming();
  line_count += lines.count;
  lay_lines_free_all(&c.ctx, &lines);
  lay_lines_init(&c.ctx, &lines);
  c.top->line = nullptr;
  state.ResumeTiming();
}

void BM_TextCompose_standin(benchmark::State& state) {
  std::string text;
  while (text.size() < (1u << 20)) text += kSentence;
  const auto pieces = cut_at_characters(text, 1023);
  const uint64_t characters = count_characters(text);
  Composer c;
  if (!c.top) {
    state.SkipWithError("no style");
    return;
  }
  uint64_t line_count = 0;
  for (auto _ : state) {
    ZkPtrArray lines{};
    lay_lines_init(&c.ctx, &lines);
    c.top->line = nullptr;
    int32_t position = 0;
    line_count = 0;
    for (size_t i = 0; i < pieces.size(); ++i) {
      auto [at, length] = pieces[i];
      int r = doc_text_compose(&c.ctx, &c.flow, &lines, reinterpret_cast<const uint8_t*>(text.data() + at),
                               static_cast<int32_t>(length), 1, position);
      if (r != 0) {
        state.SkipWithError("composition failed");
        break;
      }
      position += static_cast<int32_t>(length);
      if ((i + 1) % kPiecesPerFree == 0 || i + 1 == pieces.size()) restart_lines(state, c, lines, line_count);
    }
    lay_lines_free_all(&c.ctx, &lines);
  }
  state.counters["lines"] = static_cast<double>(line_count);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * characters));
  state.counters["characters"] = static_cast<double>(characters);
}
BENCHMARK(BM_TextCompose_standin)->Unit(benchmark::kMillisecond);

// Closing brackets, small kana and full stops at every turn.
const char kKinsoku[] =
    "「ぁっ」、「ゃゅょ」。ーーっ、ぇ」。（ぃ）、「ゎ」ッャュョ。";

// Chunks handed to the entry at once; lines are freed between them.
constexpr size_t kChunk = 64 * 1024;

// The text of a run: range 0 megabytes, range 1 non-zero for the
// kinsoku-heavy prose.
std::string generated_text(const benchmark::State& state) {
  const size_t megabytes = static_cast<size_t>(state.range(0));
  std::string text;
  while (text.size() < (megabytes << 20)) text += state.range(1) != 0 ? kKinsoku : kSentence;
  return text;
}

void report_rates(benchmark::State& state, uint64_t characters, uint64_t line_count) {
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * characters));
  state.counters["characters"] = static_cast<double>(characters);
  state.counters["lines"] = static_cast<double>(line_count);
  state.counters["lines/s"] = benchmark::Counter(static_cast<double>(line_count) * state.iterations(),
                                                 benchmark::Counter::kIsRate);
}

void BM_TextAppend_standin(benchmark::State& state) {
  const int32_t direction = static_cast<int32_t>(state.range(2));
  const std::string text = generated_text(state);
  const auto chunks = cut_at_characters(text, kChunk);
  const uint64_t characters = count_characters(text);
  Composer c;
  uint64_t line_count = 0;
  for (auto _ : state) {
    ZkPtrArray lines{};
    lay_lines_init(&c.ctx, &lines);
    c.top->line = nullptr;
    line_count = 0;
    for (auto [at, length] : chunks) {
      if (lay_text_append(&c.ctx, &c.flow, &lines, reinterpret_cast<const uint8_t*>(text.data() + at),
                          static_cast<int32_t>(length), direction, static_cast<int32_t>(at)) != 0) {
        state.SkipWithError("entry failed");
        break;
      }
      restart_lines(state, c, lines, line_count);
    }
    lay_lines_free_all(&c.ctx, &lines);
  }
  report_rates(state, characters, line_count);
}
BENCHMARK(BM_TextAppend_standin)
    ->ArgsProduct({{1, 5}, {0, 1}, {0, 1}})
    ->ArgNames({"MB", "kinsoku", "horizontal"})
    ->Unit(benchmark::kMillisecond);

void BM_LineFinish_standin(benchmark::State& state) {
  const int32_t direction = static_cast<int32_t>(state.range(2));
  const std::string text = generated_text(state);
  const auto chunks = cut_at_characters(text, kChunk);
  const uint64_t characters = count_characters(text);
  Composer c;
  DocumentStyle settings{};
  settings.direction = static_cast<int16_t>(direction);
  settings.layout_mode = 1;
  settings.size_code = 20;
  ZkBaseSize base{20, 1};
  c.doc->style = &settings;
  c.doc->base_size = &base;
  uint64_t line_count = 0;
  for (auto _ : state) {
    line_count = 0;
    for (auto [at, length] : chunks) {
      state.PauseTiming();
      ZkPtrArray lines{};
      lay_lines_init(&c.ctx, &lines);
      c.top->line = nullptr;
      const int entered = lay_text_append(&c.ctx, &c.flow, &lines, reinterpret_cast<const uint8_t*>(text.data() + at),
                                          static_cast<int32_t>(length), direction, static_cast<int32_t>(at));
      for (uint32_t i = 0; i < lines.count; ++i) static_cast<LineRecord*>(lines.items[i])->runs.align = 4;
      if (lines.count) static_cast<LineRecord*>(lines.items[lines.count - 1])->runs.flags |= 0x8000;
      state.ResumeTiming();
      bool failed = entered != 0;
      for (uint32_t i = 0; !failed && i < lines.count; ++i)
        failed = lay_line_finish(&c.ctx, &c.flow, static_cast<LineRecord*>(lines.items[i]), nullptr, &lines,
                                 static_cast<uint32_t>(direction)) != 0;
      state.PauseTiming();
      line_count += lines.count;
      lay_lines_free_all(&c.ctx, &lines);
      state.ResumeTiming();
      if (failed) {
        state.SkipWithError("finishing failed");
        break;
      }
    }
  }
  c.doc->style = nullptr;
  c.doc->base_size = nullptr;
  report_rates(state, characters, line_count);
}
BENCHMARK(BM_LineFinish_standin)
    ->ArgsProduct({{1, 5}, {0, 1}, {0, 1}})
    ->ArgNames({"MB", "kinsoku", "horizontal"})
    ->Unit(benchmark::kMillisecond);

}  // namespace
