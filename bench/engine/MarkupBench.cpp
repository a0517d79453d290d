// Events and characters per second of a section's markup parsed into the
// model through cmd_markup_parse: 1 MB and 10 MB of generated paragraphs
// (spans, ruby, breaks) in UTF-8 and Shift_JIS, parsed block by block as
// the composition does (64 kB blocks, whole paragraphs), the lines freed
// between blocks outside the timing. Text goes through the real piece
// builder and line entries. The UTF-8 sections are written to $TMPDIR for
// the command-line peers.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/engine/FlowModel.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/zkengine.h"
#include "tests/engine/support/Sjis.h"

int obj_viewer_busy_check(ZkEngineContext* ctx) {
  return ctx && ctx->globals && ctx->globals->viewer ? 0 : 1;
}

namespace {

constexpr size_t kBlock = 64 * 1024;
uint8_t kAvailable[256][256];

const char kParagraph[] =
    "<p align=\"justified\" top_line_indent=\"1em\">きょうは1日いい天気。"
    "<font style=\"font-weight: bold;\">ふたりで</font>公園へ行く「散歩しよう」と"
    "<ruby><rbase>彼女</rbase><rtop>かのじょ</rtop></ruby>はしずかにも言った。<br/>"
    "それから<r><z>珈琲</z><a>コーヒー</a></r>をのんだ。</p>\n";

struct Model : zkbench::FlowModel {
  Model() {
    for (int page = 0; page < 256; ++page) viewer.char_pages[page] = kAvailable[page];
    // The model's settings in vertical writing.
    settings.direction = 0;
  }
  // Gives back the lines and the paragraphs' nodes of a block.
  void clear(ZkPtrArray& lines) {
    lay_lines_free_all(&ctx, &lines);
    lay_lines_init(&ctx, &lines);
    top = lay_style_top(&state);
    top->line = nullptr;
    for (ZkListCell* c = flow.pending.next; c;) {
      ZkListCell* next = c->next;
      eng_pool_free(&pool.globals->pool, c->payload);
      eng_pool_free(&pool.globals->pool, c);
      c = next;
    }
    flow.pending = ZkListCell{};
  }
};

using zktest::to_sjis;

// The section's blocks: whole paragraphs up to about kBlock bytes each.
std::vector<std::string> blocks_of(size_t megabytes, bool sjis) {
  const std::string paragraph = sjis ? to_sjis(kParagraph) : std::string(kParagraph);
  std::vector<std::string> blocks;
  size_t total = 0;
  std::string block;
  while (total < (megabytes << 20)) {
    block += paragraph;
    total += paragraph.size();
    if (block.size() >= kBlock) blocks.push_back(std::move(block)), block.clear();
  }
  if (!block.empty()) blocks.push_back(block);
  return blocks;
}

void write_peer_file(size_t megabytes, const std::vector<std::string>& blocks) {
  const char* dir = std::getenv("TMPDIR");
  const std::string path = std::string(dir ? dir : "/tmp") + "/zk_markup_section_" + std::to_string(megabytes) + "mb.xml";
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fputs("<text_data>\n", f);
    for (const std::string& b : blocks) std::fwrite(b.data(), 1, b.size(), f);
    std::fputs("</text_data>\n", f);
    std::fclose(f);
  }
}

// The parser's events of a block, counted by the parser alone (the reader
// and the handlers share the parser's user data).
struct Counter {
  uint64_t events = 0;
  uint64_t characters = 0;
  bool sjis = false;
  const std::string* text = nullptr;
  size_t at = 0;
};
void count_start(ZkEngineContext*, void* user, const char*, const char**) { ++static_cast<Counter*>(user)->events; }
void count_end(ZkEngineContext*, void* user, const char*) { ++static_cast<Counter*>(user)->events; }
void count_text(ZkEngineContext*, void* user, const char* bytes, uint32_t n) {
  auto* c = static_cast<Counter*>(user);
  ++c->events;
  c->characters += c->sjis ? eng_sjis_char_count(reinterpret_cast<const uint8_t*>(bytes), n)
                           : eng_utf8_char_count(reinterpret_cast<const uint8_t*>(bytes), n);
}
int read_block(ZkEngineContext*, void* user, uint8_t* buffer, uint32_t maximum) {
  auto* c = static_cast<Counter*>(user);
  const size_t n = std::min<size_t>(maximum, c->text->size() - c->at);
  std::memcpy(buffer, c->text->data() + c->at, n);
  c->at += n;
  return static_cast<int>(n);
}

void BM_MarkupToModel_standin(benchmark::State& state) {
  const size_t megabytes = static_cast<size_t>(state.range(0));
  const bool sjis = state.range(1) != 0;
  const auto blocks = blocks_of(megabytes, sjis);
  if (!sjis) write_peer_file(megabytes, blocks);
  Model m;
  Counter counted;
  counted.sjis = sjis;
  for (const std::string& b : blocks) {
    MarkupParser* parser = eng_markup_parser_create(&m.ctx);
    counted.text = &b;
    counted.at = 0;
    eng_markup_set_element_handlers(&m.ctx, parser, count_start, count_end);
    eng_markup_set_text_handler(&m.ctx, parser, count_text);
    eng_markup_set_reader(&m.ctx, parser, read_block);
    eng_markup_set_user_data(parser, &counted);
    eng_markup_set_encoding(&m.ctx, parser, sjis ? ENC_SHIFT_JIS : ENC_UTF8);
    eng_markup_parse(&m.ctx, parser);
    eng_markup_parser_free(&m.ctx, parser);
  }
  for (auto _ : state) {
    ZkPtrArray lines{};
    lay_lines_init(&m.ctx, &lines);
    int32_t position = 0;
    for (const std::string& b : blocks) {
      MarkupParseState parse{};
      parse.builder = &m.flow;
      parse.lines = &lines;
      parse.encoding = sjis ? ENC_SHIFT_JIS : ENC_UTF8;
      parse.base_position = position;
      if (cmd_markup_parse(&m.ctx, &parse, reinterpret_cast<const uint8_t*>(b.data()),
                           static_cast<uint32_t>(b.size())) != 0) {
        state.SkipWithError("parse failed");
        break;
      }
      doc_markup_state_release(&m.ctx, &parse);
      position += static_cast<int32_t>(b.size());
      state.PauseTiming();
      m.clear(lines);
      state.ResumeTiming();
    }
    lay_lines_free_all(&m.ctx, &lines);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * (megabytes << 20)));
  state.counters["events/s"] =
      benchmark::Counter(static_cast<double>(counted.events) * state.iterations(), benchmark::Counter::kIsRate);
  state.counters["chars/s"] =
      benchmark::Counter(static_cast<double>(counted.characters) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MarkupToModel_standin)
    ->ArgsProduct({{1, 10}, {0, 1}})
    ->ArgNames({"MB", "sjis"})
    ->Unit(benchmark::kMillisecond);

}  // namespace
