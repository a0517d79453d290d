// The text-book view over the real renderer and engine: page turn to the
// composited frame (a page drawn before and a new one), the relayout after a
// font-size change of a 100,000-character book and the page count after it,
// drag events of a selection
// over a whole spread and listing a search for a common kana in a 1 MB body.
// The fake-renderer figures of bench_textreader are the reader's share.
// Beside the relayout, pango-view lays the text of the same spread out
// vertically in the same font at the same two sizes (a fresh process per
// run, its start, font loading and render pass included).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>

#include "TextReaderFixtures.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/UserDefaults.h"
#include "platform/graphics/Screen.h"
#include "real/RealBooks.h"
#include "renderer/XmdfRenderer.h"
#include "renderer/facade/XmdfBookRenderer.h"
#include "textreader/ZKLiteralBookPageLayer.h"
#include "textreader/ZKLiteralBookView.h"

namespace {

QApplication& app() {
  static int argc = 1;
  static char name[] = "bench_textreader_real";
  static char* argv[] = {name, nullptr};
  static QApplication a(argc, argv);
  return a;
}

// Generated prose until the text holds `characters` and its Shift_JIS form
// `bytes`.
std::string bookOfSize(size_t characters, size_t bytes) {
  std::string utf8 = realtext::rubyBookUtf8(50);
  for (uint32_t seed = 1;
       size_t(QString::fromStdString(utf8).size()) < characters || zktest::to_sjis(utf8).size() < bytes;
       ++seed)
    utf8 += "\n" + zktools::generate_plain_book(seed, 200, 20).utf8;
  return utf8;
}

struct RealReader {
  QTemporaryDir dir;
  std::unique_ptr<texttest::BookRecord> record;
  std::shared_ptr<ZKNZknxFile> file;
  std::unique_ptr<ZKLiteralBookView> view;
  size_t characters = 0;

  RealReader(double scale, uint64_t layout, size_t minCharacters, size_t minBytes = 0) {
    app();
    XmdfBookRenderer::installRendererMaker();
    platform::Screen::setBackingScaleFactorOverride(scale);
    auto& defaults = platform::UserDefaults::standardUserDefaults();
    defaults.setBool(true, QStringLiteral("literal reading hashira"));
    defaults.setBool(true, QStringLiteral("literal reading number"));
    const QString path = dir.path() + "/book.txt";
    const std::string utf8 = bookOfSize(minCharacters, minBytes);
    characters = size_t(QString::fromStdString(utf8).size());
    realtext::writeSjisBook(path, utf8);
    file = std::make_shared<ZKNZknxFile>();
    file->openInstanceWithPath(path);
    record = std::make_unique<texttest::BookRecord>(dir.path());
    view = std::make_unique<ZKLiteralBookView>(platform::Rect{0, 0, 1030, 700});
    view->setLayout(layout);
    view->openBook(record->book(), file, path);
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    view->setPosition(ZKNLiteralPagePosition::initWithBodyPercent(0));
  }
  ~RealReader() {
    view.reset();
    platform::Screen::setBackingScaleFactorOverride(std::nullopt);
  }
};

// range(0) scale, range(1) 0 single / 1 spread, range(2) 1: back and forth
// over two pages drawn before, 0: a new page every turn.
void BM_RealPageTurn(benchmark::State& state) {
  const double scale = double(state.range(0));
  const bool drawn = state.range(2) != 0;
  RealReader r(scale, uint64_t(state.range(1)), 20000);
  r.view->moveNextPosition();
  r.view->movePreviousPosition();
  bool forward = true;
  for (auto _ : state) {
    bool moved = drawn && !forward ? r.view->movePreviousPosition() : r.view->moveNextPosition();
    if (!moved) {
      state.PauseTiming();
      r.view->setPosition(ZKNLiteralPagePosition::initWithBodyPercent(0));
      state.ResumeTiming();
    }
    forward = !forward;
    QImage frame = r.view->imageForBounds(scale);
    benchmark::DoNotOptimize(frame.constBits());
  }
  state.SetLabel(std::string(state.range(1) ? "spread" : "single") + (drawn ? ", drawn page" : ", new page"));
}
BENCHMARK(BM_RealPageTurn)
    ->ArgsProduct({{1, 2}, {0, 1}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

// Font size up and down again on a 100,000-character book: the margin
// file, the renderer's layout of the shown spread (composed on demand), the
// rebuilt page layers, the frame; pango-view's figure beside it lays out the
// same spread's text.
void BM_RealFontSizeRelayout(benchmark::State& state) {
  RealReader r(1, 1, 100000);
  r.view->moveNextPosition();
  uint64_t size = 3;
  for (auto _ : state) {
    size = size == 3 ? 4 : 3;
    r.view->setFontSizeIndex(size);
    QImage frame = r.view->imageForBounds(1);
    benchmark::DoNotOptimize(frame.constBits());
    // The page is on show; the page count's first slices then run on the
    // loop between frames, as they would in the window (the next change
    // cancels the count).
    state.PauseTiming();
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    state.ResumeTiming();
  }
  state.counters["characters"] = double(r.characters);
}
BENCHMARK(BM_RealFontSizeRelayout)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// The page count that follows a font-size change, to its end, on the same
// book: the whole count on the main loop, and the longest turn of the loop
// (one slice) in its course, which bounds how long an event waits.
void BM_RealPageCount(benchmark::State& state) {
  RealReader r(1, 1, 100000);
  uint64_t size = 3;
  double longest = 0, pages = 0;
  for (auto _ : state) {
    size = size == 3 ? 4 : 3;
    bool finished = false;
    auto observer = platform::NotificationCenter::defaultCenter().addObserverForName(
        ZKLiteralBookViewDidFinishPageCountNotification, r.view.get(),
        [&finished](const platform::Notification&) { finished = true; });
    r.view->setFontSizeIndex(size);
    while (!finished) {
      const auto began = std::chrono::steady_clock::now();
      QCoreApplication::processEvents();
      longest = std::max(longest, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count());
    }
    pages += double(r.view->maxDisplayPage());
  }
  state.counters["characters"] = double(r.characters);
  // Steps 3 and 4 in turn: the mean of their totals.
  state.counters["pages"] = benchmark::Counter(pages, benchmark::Counter::kAvgIterations);
  state.counters["longest_slice_ms"] = longest;
}
BENCHMARK(BM_RealPageCount)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// The text a spread shows at the font-size step: from the first character
// of the right-hand page to the end of the left-hand page's last column,
// as the selection reads it (the second spread: the first may be short).
QString spreadText(RealReader& r, uint64_t size) {
  r.view->setFontSizeIndex(size);
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  r.view->setPosition(ZKNLiteralPagePosition::initWithBodyPercent(0));
  r.view->moveNextPosition();
  const ZKLiteralBookPageLayer* right = r.view->visibleSpreadRightPageLayer();
  const ZKLiteralBookPageLayer* left = r.view->visibleSpreadLeftPageLayer();
  if (!right || !left) return {};
  const auto first = realtext::columnDrag(*r.view, *right, 1);
  size_t columns = 1;
  while (realtext::columnDrag(*r.view, *left, columns + 1)) ++columns;
  const auto last = realtext::columnDrag(*r.view, *left, columns);
  QString text;
  if (!first || !last || !r.view->updateSelectionWithStartPoint(first->first, last->second, &text)) return {};
  r.view->removeSelection();
  return text;
}

// The peer of the relayout, page against page: the text the view shows on
// one spread at font-size steps 3 and 4 (the relayout composes only what
// it shows), laid out by pango-view vertically (east gravity, the layout
// turned by -90 degrees) in IPAexMincho at those steps' pixel sizes (20 x
// 1.28 and 20 x 1.7), columns the view's 700 pixels long, nothing written
// (-q), the two sizes in turn, a fresh process per run. range(0): 1 the
// spread's text, 0 one character (its start alone).
void BM_PeerPangoViewRelayout(benchmark::State& state) {
  if (std::system("command -v pango-view >/dev/null 2>&1") != 0)
    return state.SkipWithError("pango-view not installed");
  QTemporaryDir dir;
  std::string texts[2];
  size_t characters = 0;
  {
    RealReader r(1, 1, 100000);
    for (uint64_t size : {3, 4}) {
      const QString text = state.range(0) ? spreadText(r, size) : QStringLiteral("\u3042");
      if (text.isEmpty()) return state.SkipWithError("no spread text");
      characters = std::max(characters, size_t(text.size()));
      const std::string path = dir.path().toStdString() + "/spread-" + std::to_string(size) + ".txt";
      const QByteArray utf8 = text.toUtf8();
      std::ofstream(path, std::ios::binary).write(utf8.constData(), std::streamsize(utf8.size()));
      texts[size - 3] = path;
    }
  }
  const auto command = [&](int pixels, const std::string& path) {
    return "pango-view -q --pixels --font='IPAexMincho " + std::to_string(pixels) +
           "' -w 700 --gravity=east --rotate=-90 '" + path + "' >/dev/null 2>&1";
  };
  bool larger = false;
  for (auto _ : state) {
    larger = !larger;
    if (std::system(command(larger ? 34 : 25, texts[larger ? 1 : 0]).c_str()) != 0)
      return state.SkipWithError("pango-view failed");
  }
  state.SetLabel(command(25, texts[0]).substr(0, command(25, texts[0]).find(" '")) + " (and 34)");
  state.counters["characters"] = double(characters);
}
BENCHMARK(BM_PeerPangoViewRelayout)
    ->Arg(1)
    ->Arg(0)
    ->ArgName("spread")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(6)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();

// One drag event of a selection from the first character of the spread's
// right-hand page to the end of the left-hand page's last column or the one
// before it in turn (range(1) 1, the whole spread), or to the end of the
// right-hand page's sixth or fifth column (0), so each event moves the
// selection: the renderer's rectangles, the highlights and the frame.
void BM_RealSelectionDrag(benchmark::State& state) {
  const double scale = double(state.range(0));
  const bool spread = state.range(1) != 0;
  RealReader r(scale, 1, 20000);
  r.view->moveNextPosition();
  const ZKLiteralBookPageLayer* right = r.view->visibleSpreadRightPageLayer();
  const ZKLiteralBookPageLayer* left = r.view->visibleSpreadLeftPageLayer();
  if (!right || !left) return state.SkipWithError("no spread shown");
  const auto first = realtext::columnDrag(*r.view, *right, 1);
  size_t columns = 6;
  if (spread)
    while (realtext::columnDrag(*r.view, *left, columns + 1)) ++columns;
  const ZKLiteralBookPageLayer& endPage = spread ? *left : *right;
  const auto longer = realtext::columnDrag(*r.view, endPage, columns);
  const auto shorter = realtext::columnDrag(*r.view, endPage, columns - 1);
  if (!first || !longer || !shorter) return state.SkipWithError("a page has fewer than six columns");
  const platform::Point start = first->first;
  int i = 0;
  int64_t selected = 0;
  for (auto _ : state) {
    const platform::Point drag = i++ % 2 ? shorter->second : longer->second;
    selected += r.view->updateSelectionWithStartPoint(start, drag);
    QImage frame = r.view->imageForBounds(scale);
    benchmark::DoNotOptimize(frame.constBits());
  }
  state.SetItemsProcessed(state.iterations());
  // The share of drag events that gave a selection (a press off the text gives none).
  state.counters["selected"] = state.iterations() ? double(selected) / double(state.iterations()) : 0.0;
  state.counters["columns"] = double(columns);
  state.SetLabel(spread ? "drag events, whole spread" : "drag events, right-hand page");
}
BENCHMARK(BM_RealSelectionDrag)->ArgsProduct({{1, 2}, {1, 0}})->Unit(benchmark::kMillisecond)->UseRealTime();

// Listing a search for a common kana (あ) in a 1 MB Shift_JIS body.
void BM_RealSearchList(benchmark::State& state) {
  RealReader r(1, 1, 0, size_t(1) << 20);
  size_t hits = 0;
  for (auto _ : state) {
    const auto found = r.view->searchWithString(QStringLiteral("\u3042"));
    hits = found ? size_t(found->size()) : 0;
    benchmark::DoNotOptimize(hits);
  }
  state.counters["hits"] = double(hits);
  state.counters["characters"] = double(r.characters);
}
BENCHMARK(BM_RealSearchList)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
