// Plain-text composition with the widths the real host answers (Qt and
// FreeType, "HiraMinProN-W3" resolved to IPAexMincho by the font aliases):
// characters per second of 1 and 5 MB of the project's generated book, with
// every kanji of Shift_JIS mixed in (thousands of distinct widths), composed source line by source line forwards and backwards, vertical and
// horizontal, at a line length of 800 pixels and size 20; page cuts of a
// dense vertical page forwards and backwards, composition on demand
// included. Beside it the peer, pango-view, on the same text as UTF-8 in
// pieces of 256 KB cut at line ends, a fresh process per piece, with
// "IPAexMincho 20" at 800 pixels (vertical: east gravity, the layout turned
// by -90 degrees); its figures include its
// start, font loading and its render pass. bench/engine/PlainTextBench.cpp
// measures the generated book alone with the tests' fixed-pitch widths.
#include <benchmark/benchmark.h>

#include <QString>
#include <algorithm>
#include <chrono>
#include <fstream>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/engine/PoolContext.h"
#include "bench/renderer/BenchApplication.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/zkengine.h"
#include "renderer/host/CharWidthCache.h"
#include "renderer/host/MyBase.h"
#include "renderer/host/RenderTarget.h"
#include "tests/engine/support/Sjis.h"
#include "tools/plainbook/PlainBookWriter.h"

namespace {

constexpr int16_t kLineLength = 800;
// pango-view's time for one layout grows faster than its text (1 MB
// vertical takes it about 20 s in one process), so it gets the book in
// pieces cut at line ends, as a reader would lay out chapters.
constexpr size_t kPiece = 256 * 1024;
constexpr char16_t kFace[] = u"HiraMinProN-W3";

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
}

// The path as the host's 16-bit string, 0-terminated.
std::vector<uint16_t> u16(const std::string& utf8) {
  const std::u16string units = QString::fromStdString(utf8).toStdU16String();
  std::vector<uint16_t> out(units.begin(), units.end());
  out.push_back(0);
  return out;
}

std::string temp_name(const char* stem, size_t megabytes, const char* ext) {
  const char* tmp = std::getenv("TMPDIR");
  return std::string(tmp && *tmp ? tmp : "/tmp") + "/zk-plain-host-bench-" + stem + std::to_string(megabytes) + ext;
}

struct BookFiles {
  std::string sjis, utf8;
  std::vector<std::string> pieces;  // the UTF-8 text in pieces of at most kPiece bytes
  uint64_t chars = 0;
  size_t distinct = 0;  // distinct characters of the text
};

// Every kanji of the unified block that Shift_JIS has (about 6,300), as
// UTF-8: the generated book's few kana and kanji would let the host answer
// a few dozen widths from its cache.
const std::vector<std::string>& kanji_set() {
  static const std::vector<std::string> set = [] {
    std::vector<std::string> out;
    for (char32_t c = 0x4E00; c <= 0x9FFF; ++c) {
      std::string utf8;
      utf8 += char(0xE0 | (c >> 12));
      utf8 += char(0x80 | ((c >> 6) & 0x3F));
      utf8 += char(0x80 | (c & 0x3F));
      const std::string sjis = zktest::to_sjis(utf8);
      if (sjis.size() == 2 && static_cast<uint8_t>(sjis[0]) >= 0x88) out.push_back(utf8);
    }
    return out;
  }();
  return set;
}

// The book of about n MB as Shift_JIS, and as UTF-8 for the peer: the
// generated book with, after each of its parts, a paragraph of the next 600
// kanji of kanji_set(), so that the whole set comes up in every megabyte.
const BookFiles& book_file(size_t megabytes) {
  static BookFiles files[8];
  BookFiles& f = files[megabytes];
  if (f.sjis.empty()) {
    std::string sjis, utf8;
    const std::vector<std::string>& kanji = kanji_set();
    size_t next = 0;
    for (uint32_t seed = 1; sjis.size() < megabytes * 1000000; ++seed) {
      const zktools::Book b = zktools::generate_plain_book(seed, 200, 60);
      std::string wide;
      for (int i = 0; i < 600; ++i, next = (next + 1) % kanji.size()) {
        wide += kanji[next];
        if (i % 40 == 39) wide += "\xE3\x80\x81";  // 、
      }
      wide += "\xE3\x80\x82";  // 。
      sjis += zktest::to_sjis(b.utf8) + "\n" + zktest::to_sjis(wide) + "\n";
      utf8 += b.utf8 + "\n" + wide + "\n";
      for (const std::string* text : {&b.visible, static_cast<const std::string*>(&wide)})
        for (char c : *text) f.chars += (static_cast<uint8_t>(c) & 0xC0) != 0x80;
    }
    QList<uint> all = QString::fromStdString(utf8).toUcs4();
    std::sort(all.begin(), all.end());
    f.distinct = size_t(std::unique(all.begin(), all.end()) - all.begin());
    f.sjis = temp_name("sjis-", megabytes, ".txt");
    f.utf8 = temp_name("utf8-", megabytes, ".txt");
    write_file(f.sjis, sjis);
    write_file(f.utf8, utf8);
    for (size_t at = 0; at < utf8.size();) {
      size_t end = std::min(utf8.size(), at + kPiece);
      if (end < utf8.size()) {
        const size_t cut = utf8.rfind('\n', end - 1);
        if (cut != std::string::npos && cut > at) end = cut + 1;
      }
      f.pieces.push_back(f.utf8 + "." + std::to_string(f.pieces.size()));
      write_file(f.pieces.back(), utf8.substr(at, end - at));
      at = end;
    }
  }
  return f;
}

// A plain-text book opened by the file reader in a current document whose
// user value is a render target with the host's object.
struct Book {
  Book(const std::string& file, int16_t direction, int16_t width, int16_t height) : pool(kZkPoolMaxRegion & ~7u) {
    hostbench::application();
    host = std::make_unique<MyBase>();
    target.hostObject = host.get();
    doc = std::make_unique<DocumentRecord>();
    doc->content_kind = 2;
    doc->items = doc->item_slot;
    doc->item_count = 1;
    doc->user_value = &target;
    doc_item_init(&ctx, &item);
    doc_item_set_geometry(&item, 0, 0, width, height);
    item.document = doc.get();
    doc->item_slot[0] = &item;
    settings.layout_mode = 1;
    settings.size_code = 20;
    settings.direction = direction;
    settings.ruby_notation = 2;
    settings.face_name = face.data();
    doc->style = &settings;
    doc->base_size = &base;
    viewer.document = doc.get();
    pool.globals->viewer = &viewer;
    path = u16(file);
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

  // A plain flow's font is never resolved by name, so only narrow
  // characters are measured by the host; resolved, every width is.
  bool resolve_font() {
    StyleState* top = flow.comp_state ? lay_style_top(flow.comp_state) : nullptr;
    if (!top || !top->font) return false;
    std::copy(face.begin(), face.end(), top->font->name);
    top->font->name_kind = 2;
    return true;
  }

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
  std::unique_ptr<MyBase> host;
  RenderTarget target;
  ViewerRecord viewer{};
  std::unique_ptr<DocumentRecord> doc;
  SectionItem item{};
  DocumentStyle settings{};
  std::vector<uint16_t> face{kFace, kFace + sizeof kFace / sizeof kFace[0]};
  ZkBaseSize base{20, 1};
  ZkFlowRecord flow{};
  std::vector<uint16_t> path;
  PlainTextSource* reader = nullptr;
  bool ready = false;
};

// range(0): MB; range(1): 1 forwards, 0 backwards; range(2): 1 horizontal;
// range(3): 1 every width from the host, 0 the flow's font as it stands.
void BM_ComposeRealHost(benchmark::State& state) {
  const BookFiles& files = book_file(static_cast<size_t>(state.range(0)));
  Book book(files.sjis, static_cast<int16_t>(state.range(2)), kLineLength, kLineLength);
  if (!book.ready) return state.SkipWithError("book not opened");
  LineRecord* first = nullptr;
  lay_flow_compose_to(&book.ctx, 0, &book.flow, 0, 0, nullptr, &first);
  if (state.range(3) && !book.resolve_font()) return state.SkipWithError("no font to resolve");
  zkhost::CharWidthCache::shared().clear();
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
  // Widths the host's cache holds (0 would mean the stand-in answered; at
  // most its capacity, so the text's distinct characters are measured anew).
  state.counters["host widths"] = double(zkhost::CharWidthCache::shared().size());
  state.counters["distinct chars"] = double(files.distinct);
  state.counters["chars"] = double(files.chars);
  state.counters["chars/s"] =
      benchmark::Counter(static_cast<double>(files.chars), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ComposeRealHost)
    ->ArgsProduct({{1, 5}, {1, 0}, {0, 1}, {1}})
    ->Args({1, 1, 0, 0})
    ->Args({1, 0, 0, 0})
    ->ArgNames({"MB", "forwards", "horizontal", "resolved"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

// One page turn of a dense vertical page (1,550 pixels of columns of 800)
// cut from where the last one ended (forwards) or began (backwards),
// composing as needed; starts again at the book's other end.
void BM_CutPagesRealHost(benchmark::State& state) {
  const BookFiles& files = book_file(1);
  Book book(files.sjis, 0, 1550, kLineLength);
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
  if (!book.resolve_font()) return state.SkipWithError("no font to resolve");
  int64_t pages = 0, lines_shown = 0;
  for (auto _ : state) {
    int32_t a = 0, b = 0, used = 0, offset = at_offset;
    const int32_t from = at_line;
    if (forwards) {
      if (lay_page_end(&book.ctx, nullptr, &book.flow, at_line, &offset, nullptr, extent, &a, &b, &used, 0, 0) != 0)
        return state.SkipWithError("page end failed");
      at_line = a + 1;
      at_offset = 0;
    } else {
      if (lay_page_start_before(&book.ctx, nullptr, &book.flow, at_line, &offset, nullptr, extent, &a, &b, &used,
                                0) != 0)
        return state.SkipWithError("page start failed");
      at_line = a - 1;
      at_offset = -1;
    }
    lines_shown += forwards ? a - from + 1 : from - a + 1;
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
      if (pos > 0 && pos < size && lay_flow_compose_to(&book.ctx, 0, &book.flow, pos, 0, nullptr, &line) == 0 &&
          line) {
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
  state.counters["lines/page"] = pages ? double(lines_shown) / double(pages) : 0;
}
BENCHMARK(BM_CutPagesRealHost)->Arg(1)->Arg(0)->ArgName("forwards")->Unit(benchmark::kMicrosecond);

// The peer, a fresh process per piece of the UTF-8 book (or for the whole
// file), laid out at 800 pixels in "IPAexMincho 20", nothing written (-q);
// the median is the figure. range(0): MB; range(1): 1 horizontal, 0
// vertical; range(2): 1 in pieces, 0 the whole file.
void BM_PeerPangoView(benchmark::State& state) {
  if (std::system("command -v pango-view >/dev/null 2>&1") != 0)
    return state.SkipWithError("pango-view not installed");
  const BookFiles& files = book_file(static_cast<size_t>(state.range(0)));
  const std::string vertical = state.range(1) ? "" : " --gravity=east --rotate=-90";
  const std::string command =
      "pango-view -q --pixels --font='IPAexMincho 20' -w " + std::to_string(kLineLength) + vertical;
  const std::vector<std::string> inputs = state.range(2) ? files.pieces : std::vector<std::string>{files.utf8};
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    for (const std::string& input : inputs)
      if (std::system((command + " '" + input + "' >/dev/null 2>&1").c_str()) != 0)
        return state.SkipWithError("pango-view failed");
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  state.SetLabel(command);
  state.counters["chars"] = double(files.chars);
  state.counters["processes"] = double(inputs.size());
  // The children's time is not the bench's CPU time: the rate is per wall second.
  state.counters["chars/s"] = seconds > 0 ? double(files.chars) * double(state.iterations()) / seconds : 0;
}
BENCHMARK(BM_PeerPangoView)
    ->ArgsProduct({{1, 5}, {0, 1}, {1}})
    ->Args({1, 1, 0})
    ->ArgNames({"MB", "horizontal", "pieces"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();

}  // namespace
