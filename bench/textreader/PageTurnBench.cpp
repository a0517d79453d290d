// The reader's share of a page turn and of a relayout, with the scripted
// renderer standing in (its pages are ready-made pixels, so what is timed
// is the view: page layers, page images with heads and numbers, and the
// composited frame).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

#include "TextReaderFixtures.h"
#include "platform/core/UserDefaults.h"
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

void BM_PageTurn(benchmark::State& state) {
  const double scale = double(state.range(0));
  Reader r(scale, uint64_t(state.range(1)));
  for (auto _ : state) {
    r.view->moveNextPosition();
    QImage frame = r.view->imageForBounds(scale);
    benchmark::DoNotOptimize(frame.constBits());
  }
  state.SetLabel(state.range(1) ? "spread" : "single");
}
BENCHMARK(BM_PageTurn)->Args({1, 0})->Args({1, 1})->Args({2, 0})->Args({2, 1})->Unit(benchmark::kMillisecond);

// Font size up and down again: the margin file, the renderer's (trivial)
// layout call and the rebuilt page layers.
void BM_FontSizeRelayout(benchmark::State& state) {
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
BENCHMARK(BM_FontSizeRelayout)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
