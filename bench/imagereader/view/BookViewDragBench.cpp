// One drag frame of the book view: a mouse drag moves the spread (offset
// change and relayout of every layer), then the 1200 x 900 view is
// composited offscreen, for spreads of 2 and 4 megapixel pages with a full
// stack of eight marker tabs, a ribbon, the read-end mark and the veil.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <memory>

#include "imagereader/ZKBookView.h"
#include "platform/ui/Window.h"

using namespace platform;

namespace {

QApplication& app() {
  static int argc = 1;
  static char name[] = "bench";
  static char* argv[] = {name, nullptr};
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication a(argc, argv);
  return a;
}

std::shared_ptr<ZKBookPageLayer> page(quint64 index, int w, int h) {
  QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  {
    QPainter p(&image);
    for (int y = 0; y < h; y += 40) p.fillRect(w / 20, y, w * 9 / 10, 20, Qt::black);
  }
  auto layer = ZKBookPageLayer::layerWithIndex(index);
  layer->setContents(Image(image));
  return layer;
}

Image picture(int w, int h, QColor colour) {
  QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
  image.fill(colour);
  return Image(image);
}

void DragFrame(benchmark::State& state) {
  app();
  const int w = int(state.range(0)), h = int(state.range(1));
  Window window(Rect{0, 0, 1200, 900});
  auto owned = std::make_unique<ZKBookView>(Rect{0, 0, 1200, 900});
  ZKBookView* view = owned.get();
  window.setContentView(std::move(owned));
  view->setPageFit(ZKBookPageFitNone);
  view->setPageLayers({page(10, w, h), page(11, w, h)}, false);
  // Larger than the view so that a drag moves it.
  view->setScale(float(1500.0 / h));
  for (quint64 i : {1, 3, 5, 7, 10, 11, 14, 20}) {
    auto tab = ZKBookMarkerLayer::layerWithIndex(i);
    auto marker = ZKBookMarker::markerWithIndex(i, i % 8);
    if (i == 10) marker->setComment(QStringLiteral("memo"));
    tab->setMarker(marker);
    view->addMarker(tab);
  }
  auto ribbon = ZKBookBookmarkLayer::layerWithIndex(11);
  ribbon->setContents(picture(28, 84, Qt::red));
  view->setBookmarkLayer(ribbon);
  auto mark = ZKBookReadEndLayer::layerWithIndex(10);
  mark->setContents(picture(120, 120, Qt::blue));
  view->setReadEndLayer(mark);
  view->setBrightness(0.9f);
  view->layoutSublayersAnimated(false);
  (void)view->imageForBounds();  // first drawing of the tabs

  window.sendEvent(Event::mouseEvent(EventType::LeftMouseDown, {600, 450}, 0, 1, &window));
  double dx = 0;
  for (auto _ : state) {
    dx = dx > 40 ? 0 : dx + 1;
    window.sendEvent(Event::mouseEvent(EventType::LeftMouseDragged, {600 + dx, 450 - dx}, 0, 1, &window));
    QImage frame = view->imageForBounds();
    benchmark::DoNotOptimize(frame.constBits());
  }
  window.sendEvent(Event::mouseEvent(EventType::LeftMouseUp, {600 + dx, 450 - dx}, 0, 1, &window));
  state.counters["MP per page"] = double(w) * h / 1e6;
}

}  // namespace

// 2 MP (1200 x 1667) and 4 MP (1633 x 2450) pages.
BENCHMARK(DragFrame)->Args({1200, 1667})->Args({1633, 2450})->Unit(benchmark::kMillisecond);
