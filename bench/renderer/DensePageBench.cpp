// Milliseconds per dense page on the real host: a Shift_JIS plain-text book
// with ruby, laid out through XmdfRenderer over the real engine at a font
// scale that puts about 1,500 characters on a 600 x 800 page; each turn lays
// the next page out, draws it into the page bitmap and copies it out, in
// vertical and horizontal writing. Beside it, `mutool draw -s t -r 96 -W 600
// -H 800 -F ppm` on the text of GlyphPageBench's dense page as XHTML, in a
// fresh process (its start included; the peer does no vertical writing or
// ruby).
#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/renderer/BenchApplication.h"
#include "renderer/XmdfRenderer.h"
#include "renderer/facade/XmdfBookRenderer.h"
#include "tests/engine/support/Sjis.h"
#include "tests/renderer/RealEnginePages.h"
#include "tools/plainbook/PlainBookWriter.h"
#include "zknqxlib/facades/Reader.h"

namespace {

constexpr int kWidth = realpages::kWidth, kHeight = realpages::kHeight;
// 600 x 800 at this scale holds about 1,500 characters (see the counter).
constexpr double kDenseScale = 0.55;

struct Folder {
  QTemporaryDir dir;
  QString text, xhtml, longText;
  bool ok = false;
};

Folder& folder() {
  static Folder f = [] {
    Folder made;
    hostbench::application();
    qputenv("XDG_CONFIG_HOME", (made.dir.path() + QStringLiteral("/config")).toLocal8Bit());
    XmdfBookRenderer::installRendererMaker();
    made.text = made.dir.filePath(QStringLiteral("dense.txt"));
    made.xhtml = made.dir.filePath(QStringLiteral("dense.xhtml"));
    const std::string sjis = zktest::to_sjis(zktools::generate_plain_book(55, 400, 40).utf8);
    QFile text(made.text);
    if (!text.open(QIODevice::WriteOnly) || text.write(sjis.data(), qint64(sjis.size())) != qint64(sjis.size()))
      return made;
    text.close();
    // A book long enough for 100 dense pages one way and back.
    made.longText = made.dir.filePath(QStringLiteral("dense-long.txt"));
    const std::string longer = zktest::to_sjis(zktools::generate_plain_book(56, 4400, 40).utf8);
    QFile longFile(made.longText);
    if (!longFile.open(QIODevice::WriteOnly) ||
        longFile.write(longer.data(), qint64(longer.size())) != qint64(longer.size()))
      return made;
    longFile.close();
    // GlyphPageBench's page text: 30 paragraphs of 40 kana.
    std::string body;
    for (int n = 0; n < 30; ++n) {
      body += "<p>";
      for (int c = 0; c < 40; ++c) {
        const unsigned code = 0x3042 + unsigned(c);
        body += char(0xE0 | (code >> 12));
        body += char(0x80 | ((code >> 6) & 0x3F));
        body += char(0x80 | (code & 0x3F));
      }
      body += "</p>\n";
    }
    const std::string page = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<html xmlns=\"http://www.w3.org/1999/xhtml\">"
                             "<body>\n" + body + "</body></html>\n";
    QFile xhtml(made.xhtml);
    if (!xhtml.open(QIODevice::WriteOnly) || xhtml.write(page.data(), qint64(page.size())) != qint64(page.size()))
      return made;
    made.ok = true;
    return made;
  }();
  return f;
}

struct Recorder : RendererDelegate {
  void progressPageCount(qint64) override {}
  void FinishPageCount(qint64) override {}
};

bool copyShown(XmdfRenderer& renderer, std::vector<uint8_t>& page) {
  const qint64 size = renderer.zknwrap_getSinglePageImageSize();
  if (size != qint64(kWidth) * kHeight * 4) return false;
  page.resize(size_t(size));
  return renderer.zknwrap_getSinglePageImage(page.data(), size) == 0;
}

void densePage(benchmark::State& state, qint32 binding) {
  if (!folder().ok) return state.SkipWithError("book not written");
  std::shared_ptr<Reader> reader = Reader::readerWithPath(folder().text, folder().dir.path(), false);
  if (!reader) return state.SkipWithError("no reader");
  platform::Error error;
  std::shared_ptr<XmdfRenderer> renderer = XmdfRenderer::rendererWithReader(reader, &error);
  if (!renderer) return state.SkipWithError("open failed");
  Recorder recorder;
  renderer->setDelegate(&recorder);
  if (!renderer->pageSize({double(kWidth), double(kHeight)}, kDenseScale, binding, 0, 0))
    return state.SkipWithError("layout failed");
  realpages::Page page;
  if (renderer->zknwrap_movePage(0, 1, 0, 0) < 0 || !copyShown(*renderer, page.rgba))
    return state.SkipWithError("first page failed");
  // ZK_BENCH_PNG=folder keeps the page to look at.
  if (const char* keep = std::getenv("ZK_BENCH_PNG"))
    page.writePng(QString::fromUtf8(keep) + (binding == 0 ? QStringLiteral("/dense-vertical.png")
                                                          : QStringLiteral("/dense-horizontal.png")));
  // The characters on the page: ink runs along each line.
  size_t glyphs = 0;
  for (const auto& line : page.lines(binding == 0, 1, 1)) glyphs += line.size();
  // A turn: the next page laid out, drawn and copied out; at the book's end
  // (untimed) back to its first page.
  int64_t turns = 0, restarts = 0;
  for (auto _ : state) {
    const qint64 moved = renderer->zknwrap_movePage(0, 2, 0, 0);
    if (moved < 0) return state.SkipWithError("page turn failed");
    if (!copyShown(*renderer, page.rgba)) return state.SkipWithError("page copy failed");
    ++turns;
    if (moved != 0 || renderer->zknwrap_getCurrentPagePercent() >= 99) {
      state.PauseTiming();
      if (renderer->zknwrap_movePage(0, 1, 0, 0) < 0) return state.SkipWithError("first page failed");
      ++restarts;
      state.ResumeTiming();
    }
  }
  state.counters["restarts"] = double(restarts);
  state.counters["glyphs"] = double(glyphs);
  state.counters["turns"] = double(turns);
}
void BM_DensePageRealHostVertical(benchmark::State& state) { densePage(state, 0); }
void BM_DensePageRealHostHorizontal(benchmark::State& state) { densePage(state, 1); }
BENCHMARK(BM_DensePageRealHostVertical)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DensePageRealHostHorizontal)->Unit(benchmark::kMillisecond)->UseRealTime();

// The reader's feel of a dense vertical page with ruby: 100 turns forward
// and 100 back, each timed alone (laid out, drawn, copied out), reported as
// the median and the 99th percentile in milliseconds (a frame is 16 ms).
void BM_DensePageTurnsForwardAndBackVertical(benchmark::State& state) {
  if (!folder().ok) return state.SkipWithError("book not written");
  std::vector<double> times;
  for (auto _ : state) {
    std::shared_ptr<Reader> reader = Reader::readerWithPath(folder().longText, folder().dir.path(), false);
    if (!reader) return state.SkipWithError("no reader");
    platform::Error error;
    std::shared_ptr<XmdfRenderer> renderer = XmdfRenderer::rendererWithReader(reader, &error);
    if (!renderer) return state.SkipWithError("open failed");
    Recorder recorder;
    renderer->setDelegate(&recorder);
    if (!renderer->pageSize({double(kWidth), double(kHeight)}, kDenseScale, 0, 0, 0))
      return state.SkipWithError("layout failed");
    realpages::Page page;
    if (renderer->zknwrap_movePage(0, 1, 0, 0) < 0 || !copyShown(*renderer, page.rgba))
      return state.SkipWithError("first page failed");
    std::vector<uint8_t> first = page.rgba;
    for (int turn = 0; turn < 200; ++turn) {
      const qint64 flag = turn < 100 ? 2 : 3;  // next, then previous
      const auto start = std::chrono::steady_clock::now();
      if (renderer->zknwrap_movePage(0, flag, 0, 0) < 0 || !copyShown(*renderer, page.rgba))
        return state.SkipWithError("page turn failed");
      times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
      if (turn == 99 && page.rgba == first) return state.SkipWithError("the book ended before 100 turns");
    }
    if (page.rgba != first) return state.SkipWithError("100 turns back did not reach the first page");
  }
  std::sort(times.begin(), times.end());
  auto at = [&](double q) { return times.empty() ? 0.0 : times[std::min(times.size() - 1, size_t(q * times.size()))]; };
  state.counters["median_ms"] = at(0.5);
  state.counters["p99_ms"] = at(0.99);
  state.counters["turns"] = double(times.size());
}
BENCHMARK(BM_DensePageTurnsForwardAndBackVertical)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_PeerMutoolDensePage(benchmark::State& state) {
  if (!folder().ok) return state.SkipWithError("page not written");
  if (std::system("command -v mutool >/dev/null 2>&1") != 0) return state.SkipWithError("mutool not installed");
  const std::string command = "mutool draw -s t -r 96 -W 600 -H 800 -F ppm -o /dev/null '" +
                              folder().xhtml.toStdString() + "' >/dev/null 2>&1";
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) return state.SkipWithError("mutool failed");
}
BENCHMARK(BM_PeerMutoolDensePage)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
