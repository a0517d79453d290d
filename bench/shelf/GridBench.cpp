// The grid against the 16 ms frame: one scroll step (the tile pass) at 10,000
// and 100,000 items per type with the tiles made and reconfigured per step,
// a full reload and a relayout at 100,000 items, and one tile's cover decode.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <vector>

#include "shelf/ZKCollectionView.h"
#include "tests/shelf/support/FakeShelfDataSource.h"

using platform::Rect;

namespace {

void ensureApplication() {
  static int argc = 1;
  static char name[] = "bench";
  static char* argv[] = {name, nullptr};
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication app(argc, argv);
}

struct Grid {
  bool application = (ensureApplication(), true);  // before the first widget
  zktest::FakeShelfDataSource source;
  ZKCollectionView view{Rect(0, 0, 900, 700)};
  Grid(qint64 items, qint64 type) : source({items}) {
    view.setDataSource(&source);
    view.setDelegate(&source);
    view.setType(type);
    view.reloadContents(true);
  }
};

void BM_ScrollStep_standin(benchmark::State& state) {
  Grid g(state.range(0), state.range(1));
  platform::ClipView* clip = g.view.contentView();
  const double step = 40, end = g.view.collectionContentView()->frame().size.height - 700;
  // Start in the middle, where a step both drops and needs tiles.
  double y = end / 2;
  const qint64 made = g.source.tilesMade, configured = g.source.tilesConfigured;
  for (auto _ : state) {
    y = y + step > end ? end / 2 : y + step;
    clip->scrollToPoint({0, y});
    g.view.scrollContentViews();
  }
  state.counters["tiles_made_per_step"] =
      benchmark::Counter(double(g.source.tilesMade - made), benchmark::Counter::kAvgIterations);
  state.counters["tiles_reused_per_step"] =
      benchmark::Counter(double(g.source.tilesConfigured - configured), benchmark::Counter::kAvgIterations);
  state.counters["tiles_alive"] = double(g.view.visibleAllItemViews().size());
}
BENCHMARK(BM_ScrollStep_standin)
    ->ArgsProduct({{10000, 100000}, {0, 1, 2}})
    ->ArgNames({"items", "type"})
    ->Unit(benchmark::kMicrosecond);

// 10,000 sections of 10 covers: the pass walks every section's rectangle.
void BM_ScrollStepManySections_standin(benchmark::State& state) {
  ensureApplication();
  zktest::FakeShelfDataSource source(std::vector<qint64>(10000, 10));
  ZKCollectionView view(Rect(0, 0, 900, 700));
  view.setDataSource(&source);
  view.reloadContents(true);
  const double end = view.collectionContentView()->frame().size.height - 700;
  double y = end / 2;
  for (auto _ : state) {
    y = y + 40 > end ? end / 2 : y + 40;
    view.contentView()->scrollToPoint({0, y});
    view.scrollContentViews();
  }
}
BENCHMARK(BM_ScrollStepManySections_standin)->Unit(benchmark::kMicrosecond);

void BM_Reload_standin(benchmark::State& state) {
  Grid g(100000, state.range(0));
  for (auto _ : state) g.view.reloadContentViews();
}
BENCHMARK(BM_Reload_standin)->Arg(0)->Arg(1)->Arg(2)->ArgName("type")->Unit(benchmark::kMillisecond);

void BM_Relayout_standin(benchmark::State& state) {
  Grid g(100000, state.range(0));
  for (auto _ : state) g.view.layoutContentViews();
}
BENCHMARK(BM_Relayout_standin)->Arg(0)->Arg(1)->Arg(2)->ArgName("type")->Unit(benchmark::kMillisecond);

// A 300 x 420 JPEG cover decoded and laid into a tile.
void BM_CoverDecode_standin(benchmark::State& state) {
  ensureApplication();
  QImage cover(300, 420, QImage::Format_RGB32);
  for (int y = 0; y < cover.height(); ++y)
    for (int x = 0; x < cover.width(); ++x) cover.setPixel(x, y, qRgb(x % 256, y % 256, (x * y) % 256));
  QByteArray jpeg;
  QBuffer buffer(&jpeg);
  buffer.open(QIODevice::WriteOnly);
  cover.save(&buffer, "JPEG", 85);
  ZKCollectionItemView tile(Rect(0, 0, 100, 172));
  tile.setType(0);
  for (auto _ : state) {
    tile.setThumbnailImage(platform::Image::fromData(jpeg));
    benchmark::DoNotOptimize(tile.imageView()->frame());
  }
}
BENCHMARK(BM_CoverDecode_standin)->Unit(benchmark::kMicrosecond);

}  // namespace
