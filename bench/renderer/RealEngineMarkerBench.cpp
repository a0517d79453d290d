// Markers, taps and search over the real engine, through XmdfRenderer on a
// Shift_JIS plain-text book at 600 x 800 in vertical writing: drag steps
// (selection plus neighbourhood check) and marker taps on a page holding 15
// markers, the time to a search's first hit and hits per second through
// the whole book, link taps (each up to 256 hit tests).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <memory>
#include <string>
#include <vector>

#include "bench/renderer/BenchApplication.h"
#include "renderer/XmdfRenderer.h"
#include "renderer/facade/XmdfBookRenderer.h"
#include "tests/renderer/RealEnginePages.h"
#include "tests/engine/support/Sjis.h"
#include "tools/plainbook/PlainBookWriter.h"
#include "zknqxlib/facades/Reader.h"

namespace {

constexpr int kWidth = 600, kHeight = 800;
// 本山 (in the generated text's vocabulary) also starts every 40th line, so
// that a search for it has hits all through the book.
const std::string kWord = "\xE6\x9C\xAC\xE5\xB1\xB1";

struct Book {
  QTemporaryDir folder;
  QString path;
  bool ok = false;
};

Book& book() {
  static Book b = [] {
    Book made;
    hostbench::application();
    qputenv("XDG_CONFIG_HOME", (made.folder.path() + QStringLiteral("/config")).toLocal8Bit());
    XmdfBookRenderer::installRendererMaker();
    std::string text;
    const zktools::Book prose = zktools::generate_plain_book(55, 1600, 40);
    size_t line = 0;
    for (size_t at = 0, next; at < prose.utf8.size(); at = next + 1) {
      next = prose.utf8.find('\n', at);
      if (next == std::string::npos) next = prose.utf8.size();
      if (line++ % 40 == 0) text += kWord;
      text += prose.utf8.substr(at, next - at) + "\n";
    }
    const std::string sjis = zktest::to_sjis(text);
    made.path = made.folder.filePath(QStringLiteral("book.txt"));
    QFile file(made.path);
    made.ok = file.open(QIODevice::WriteOnly) && file.write(sjis.data(), qint64(sjis.size())) == qint64(sjis.size());
    return made;
  }();
  return b;
}

struct Recorder : RendererDelegate {
  void progressPageCount(qint64) override {}
  void FinishPageCount(qint64) override {}
};

struct Open {
  Recorder recorder;
  std::shared_ptr<XmdfRenderer> renderer;
  std::vector<std::vector<realpages::Blob>> lines;  // of the first page
  std::vector<platform::Point> marked;               // a point inside each marker
  XDRenderer& facade() { return static_cast<XmdfBookRenderer&>(*renderer).facade(); }
};

platform::Point centre(const realpages::Blob& b) { return {double(b.centreX()), double(b.centreY())}; }

// Opened in vertical writing, on its first page (shown in a view of its
// size); 15 two-character markers on it when asked, found by the page's ink
// as the tests do.
std::unique_ptr<Open> open(bool markers) {
  auto o = std::make_unique<Open>();
  std::shared_ptr<Reader> reader = Reader::readerWithPath(book().path, book().folder.path(), false);
  if (!reader) return nullptr;
  o->renderer = XmdfRenderer::rendererWithReader(reader, nullptr);
  if (!o->renderer) return nullptr;
  o->renderer->setDelegate(&o->recorder);
  if (!o->renderer->pageSize({double(kWidth), double(kHeight)}, 1.0, 0, 0, 0)) return nullptr;
  QCoreApplication::processEvents();
  if (o->renderer->zknwrap_movePage(0, 1, 0, 0) < 0) return nullptr;
  if (o->renderer->zknwrap_setSinglePageDisplayRegion(platform::Rect(0, 0, kWidth, kHeight)) != 0) return nullptr;
  realpages::Page page;
  page.rgba.assign(size_t(kWidth) * kHeight * 4, 0);
  if (o->renderer->zknwrap_getSinglePageImage(page.rgba.data(), qint64(page.rgba.size())) != 0) return nullptr;
  o->lines = page.lines(true);
  for (size_t k = 1; markers && k < o->lines.size() && o->marked.size() < 15; ++k) {
    for (size_t at : {size_t(0), size_t(4)}) {
      if (o->lines[k].size() < at + 3 || o->marked.size() == 15) continue;
      if (!o->facade().setMarker(0, centre(o->lines[k][at]), centre(o->lines[k][at + 1]))) return nullptr;
      o->marked.push_back(centre(o->lines[k][at]));
    }
  }
  if (markers) {
    auto list = o->renderer->getMarkerList();
    if (!list || list->size() != 15) return nullptr;
  }
  return o;
}

// One drag step: the selection between the press and the finger, and the
// neighbourhood check of that range against the page's markers.
void BM_DragStep(benchmark::State& state) {
  if (!book().ok) return state.SkipWithError("book not written");
  std::unique_ptr<Open> o = open(true);
  if (!o) return state.SkipWithError("open failed");
  // From the first character of the first column to one of the next ten.
  const auto& column = o->lines[0];
  if (column.size() < 12) return state.SkipWithError("short first column");
  size_t step = 0;
  for (auto _ : state) {
    const platform::Point start = centre(column[0]), now = centre(column[1 + step++ % 10]);
    auto rects = o->facade().getSelectCharRectangle(0, start, now);
    const uint16_t flags = o->facade().checkArroundMarker(0, start, now);
    if (!rects) return state.SkipWithError("no selection");
    benchmark::DoNotOptimize(flags);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DragStep)->Unit(benchmark::kMillisecond)->UseRealTime();

// The two halves of a drag step apart: the selection, and the check.
void dragHalf(benchmark::State& state, bool check) {
  if (!book().ok) return state.SkipWithError("book not written");
  std::unique_ptr<Open> o = open(true);
  if (!o) return state.SkipWithError("open failed");
  const auto& column = o->lines[0];
  if (column.size() < 12) return state.SkipWithError("short first column");
  size_t step = 0;
  for (auto _ : state) {
    const platform::Point start = centre(column[0]), now = centre(column[1 + step++ % 10]);
    if (check) {
      benchmark::DoNotOptimize(o->facade().checkArroundMarker(0, start, now));
    } else if (!o->facade().getSelectCharRectangle(0, start, now)) {
      return state.SkipWithError("no selection");
    }
  }
  state.SetItemsProcessed(state.iterations());
}
void BM_DragSelectionOnly(benchmark::State& state) { dragHalf(state, false); }
void BM_DragCheckOnly(benchmark::State& state) { dragHalf(state, true); }
BENCHMARK(BM_DragSelectionOnly)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DragCheckOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

// A tap on the page with 15 markers: the markers under the point.
void BM_MarkerTap(benchmark::State& state) {
  if (!book().ok) return state.SkipWithError("book not written");
  std::unique_ptr<Open> o = open(true);
  if (!o) return state.SkipWithError("open failed");
  int i = 0;
  for (auto _ : state) {
    const uint64_t n = o->facade().tapToPageMarker(0, o->marked[size_t(i++ % 15)]);
    if (n != 1) return state.SkipWithError("the tap missed its marker");
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MarkerTap)->Unit(benchmark::kMillisecond)->UseRealTime();

// A link tap on a character: the scan around the point (no link on a plain
// page, so every probe of the square runs).
void BM_LinkTap(benchmark::State& state) {
  if (!book().ok) return state.SkipWithError("book not written");
  std::unique_ptr<Open> o = open(false);
  if (!o) return state.SkipWithError("open failed");
  qint64 error = 0;
  for (auto _ : state) {
    auto hit = o->renderer->zknwrap_getLinkInfo_Mac(centre(o->lines[2][1]), 1, &error);
    benchmark::DoNotOptimize(hit);
  }
  state.counters["result"] = double(error);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LinkTap)->Unit(benchmark::kMillisecond)->UseRealTime();

// From the start of a search to its first hit.
void BM_SearchFirstHit(benchmark::State& state) {
  if (!book().ok) return state.SkipWithError("book not written");
  std::unique_ptr<Open> o = open(false);
  if (!o) return state.SkipWithError("open failed");
  const QString word = QString::fromStdString(kWord);
  for (auto _ : state) {
    auto hit = o->renderer->getSearchResultStart(0, word);
    if (!hit) return state.SkipWithError("no hit");
    o->renderer->getSearchResultEnd();
  }
}
BENCHMARK(BM_SearchFirstHit)->Unit(benchmark::kMillisecond)->UseRealTime();

// Every hit through the whole book, one after another.
void BM_SearchWholeBook(benchmark::State& state) {
  if (!book().ok) return state.SkipWithError("book not written");
  std::unique_ptr<Open> o = open(false);
  if (!o) return state.SkipWithError("open failed");
  const QString word = QString::fromStdString(kWord);
  int64_t hits = 0;
  for (auto _ : state) {
    auto hit = o->renderer->getSearchResultStart(0, word);
    while (hit) {
      ++hits;
      hit = o->renderer->getSearchResultNext();
    }
    o->renderer->getSearchResultEnd();
  }
  state.SetItemsProcessed(hits);
  state.counters["hits"] = double(hits) / double(state.iterations());
}
BENCHMARK(BM_SearchWholeBook)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
