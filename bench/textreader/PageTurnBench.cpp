// The reader's share of a page turn and of a relayout, with the scripted
// renderer standing in (its pages are ready-made pixels, so what is timed
// is the view: page layers, page images with heads and numbers, and the
// composited frame).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

#include "TextReaderFixtures.h"
#include "platform/core/UserDefaults.h"
#include "platform/graphics/Screen.h"
#include "support/FakeXmdfRenderer.h"
#include "textreader/ZKLiteralBookView.h"

namespace {

QApplication& app() {
  static int argc = 1;
  static char name[] = "bench_textreader";
  static char* argv[] = {name, nullptr};
  static QApplication a(argc, argv);
  return a;
}

struct Reader {
  QTemporaryDir dir;
  std::shared_ptr<texttest::FakeXmdfRenderer> fake = std::make_shared<texttest::FakeXmdfRenderer>();
  std::unique_ptr<texttest::ScopedFakeRenderer> maker;
  std::unique_ptr<texttest::BookRecord> record;
  std::shared_ptr<ZKNZknxFile> file;
  std::unique_ptr<ZKLiteralBookView> view;
  std::vector<uint8_t> pixels;

  Reader(double scale, uint64_t layout) {
    app();
    platform::Screen::setBackingScaleFactorOverride(scale);
    auto& defaults = platform::UserDefaults::standardUserDefaults();
    defaults.setBool(true, QStringLiteral("literal reading hashira"));
    defaults.setBool(true, QStringLiteral("literal reading number"));
    const QString path = dir.path() + "/book.zknx";
    texttest::writeFile(path, texttest::qxTextBook({}));
    file = std::make_shared<ZKNZknxFile>();
    file->openInstanceWithPath(path);
    record = std::make_unique<texttest::BookRecord>(dir.path());
    fake->pagesForScale = [](double scale) { return int(scale * 100000); };
    for (int p = 0; p < 100; ++p) fake->hashira[p] = QStringLiteral("第一章　猫");
    fake->painter = [this](int, int w, int h) {
      if (pixels.size() != size_t(w) * size_t(h) * 4) pixels.assign(size_t(w) * size_t(h) * 4, 0xF0);
      return pixels;
    };
    maker = std::make_unique<texttest::ScopedFakeRenderer>(fake);
    view = std::make_unique<ZKLiteralBookView>(platform::Rect{0, 0, 1030, 700});
    view->setLayout(layout);
    view->openBook(record->book(), file, path);
    view->setPosition(ZKNLiteralPagePosition::initWithBodyPercent(0));
  }
  ~Reader() { platform::Screen::setBackingScaleFactorOverride(std::nullopt); }
};

void BM_PageTurn_standin(benchmark::State& state) {
  const double scale = double(state.range(0));
  Reader r(scale, uint64_t(state.range(1)));
  for (auto _ : state) {
    r.view->moveNextPosition();
    QImage frame = r.view->imageForBounds(scale);
    benchmark::DoNotOptimize(frame.constBits());
  }
  state.SetLabel(state.range(1) ? "spread" : "single");
}
BENCHMARK(BM_PageTurn_standin)->Args({1, 0})->Args({1, 1})->Args({2, 0})->Args({2, 1})->Unit(benchmark::kMillisecond);

// Font size up and down again: the margin file, the renderer's (trivial)
// layout call and the rebuilt page layers.
void BM_FontSizeRelayout_standin(benchmark::State& state) {
  const double scale = double(state.range(0));
  Reader r(scale, 1);
  uint64_t size = 3;
  for (auto _ : state) {
    size = size == 3 ? 4 : 3;
    r.view->setFontSizeIndex(size);
    QImage frame = r.view->imageForBounds(scale);
    benchmark::DoNotOptimize(frame.constBits());
  }
}
BENCHMARK(BM_FontSizeRelayout_standin)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// One drag event of a selection over the whole spread: 2 x 20 columns of
// 28-point-wide character runs (the renderer's answer is ready-made), the
// highlights rebuilt on both pages and the frame composited.
void BM_SelectionDrag_standin(benchmark::State& state) {
  const double scale = double(state.range(0));
  Reader r(scale, 1);
  r.view->setPosition(ZKNLiteralPagePosition::initWithBodyPercent(50));
  std::vector<platform::Rect> columns;
  for (int page = 0; page < 2; ++page)
    for (int c = 0; c < 20; ++c) columns.push_back({20.0 + page * 500 + c * 24, 40, 22, 620});
  r.fake->selectRects = columns;
  int i = 0;
  for (auto _ : state) {
    const platform::Point drag{30.0 + (i++ % 2), 650};
    r.view->updateSelectionWithStartPoint({1000, 50}, drag);
    QImage frame = r.view->imageForBounds(scale);
    benchmark::DoNotOptimize(frame.constBits());
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel("drag events");
}
BENCHMARK(BM_SelectionDrag_standin)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// Listing a search for a common kana in a 1 MB body: one hit every 20
// characters of a 512 Ki-character body, 26,214 hits, each made a hit
// dictionary with its display page.
void BM_SearchList_standin(benchmark::State& state) {
  Reader r(1, 1);
  const quint64 body = 1 << 19;
  for (quint64 at = 0; at + 20 <= body; at += 20) {
    XDSearchResult hit;
    hit.hitCharIndex = at;
    hit.hitEndCharIndex = at + 1;
    hit.hitString = QStringLiteral("の");
    hit.hitBeforeString = QStringLiteral("吾輩は猫である。名前");
    hit.hitAfterString = QStringLiteral("まだ無い。どこで生れ");
    r.fake->searchHits.push_back(hit);
  }
  for (auto _ : state) {
    const auto hits = r.view->searchWithString(QStringLiteral("の"));
    benchmark::DoNotOptimize(hits->size());
  }
  state.counters["hits"] = double(r.fake->searchHits.size());
}
BENCHMARK(BM_SearchList_standin)->Unit(benchmark::kMillisecond);

}  // namespace
