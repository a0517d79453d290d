// Compositing a book-view-like layer tree: two scaled page images, a row of
// marker tabs, a ribbon and a veil, into a 1200 x 900 surface, as every drag
// or relayout of the reader repaints it.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <numbers>

#include "platform/ui/Layer.h"

using namespace platform;

namespace {

struct Tree {
  std::shared_ptr<Layer> root;
  std::vector<std::shared_ptr<Layer>> pages;
};

Tree bookTree(bool turned) {
  Tree t;
  t.root = Layer::layer();
  t.root->setAnchorPoint({0, 0});
  t.root->setBounds({0, 0, 1200, 900});
  t.root->setBackgroundColor(Color::fromARGB32(0xFFCCCCCC));
  QImage page(1000, 1500, QImage::Format_ARGB32_Premultiplied);
  page.fill(Qt::white);
  {
    QPainter p(&page);
    for (int y = 0; y < 1500; y += 40) p.fillRect(50, y, 900, 20, Qt::black);
  }
  const Image pageImage(page);
  for (int i = 0; i < 2; ++i) {
    auto l = Layer::layer();
    l->setContents(pageImage);
    l->setZPosition(0.5);
    if (turned) l->setTransform(makeRotationTransform(std::numbers::pi / 2, 0, 0, -1));
    l->setFrame(turned ? Rect{100.0 + i * 500, 75, 375, 250} : Rect{100.0 + i * 500, 75, 500, 750});
    t.root->addSublayer(l);
    t.pages.push_back(l);
  }
  for (int i = 0; i < 8; ++i) {
    auto tab = Layer::layer();
    tab->setFrame({1100, 100.0 + i * 60, 40, 50});
    tab->setBackgroundColor(Color::rgb(1, 0.8, 0.2));
    tab->setBorderColor(Color::black());
    tab->setBorderWidth(1);
    tab->setCornerRadius(4);
    tab->setZPosition(i * 0.4 / 8);
    t.root->addSublayer(tab);
  }
  auto ribbon = Layer::layer();
  ribbon->setFrame({900, 700, 30, 150});
  ribbon->setBackgroundColor(Color::redColor());
  ribbon->setZPosition(1);
  t.root->addSublayer(ribbon);
  auto veil = Layer::layer();
  veil->setFrame({0, 0, 1200, 900});
  veil->setBackgroundColor(Color::white(0, 0.2));
  veil->setZPosition(2);
  t.root->addSublayer(veil);
  return t;
}

void render(benchmark::State& state, bool turned) {
  Tree t = bookTree(turned);
  QImage surface(1200, 900, QImage::Format_ARGB32_Premultiplied);
  double offset = 0;
  for (auto _ : state) {
    // A drag moves the pages a little each frame.
    offset = offset > 50 ? 0 : offset + 1;
    for (size_t i = 0; i < t.pages.size(); ++i) {
      const Rect f = t.pages[i]->frame();
      t.pages[i]->setFrame({100.0 + double(i) * 500 + offset, f.origin.y, f.size.width, f.size.height});
    }
    QPainter p(&surface);
    p.translate(0, 900);
    p.scale(1, -1);
    t.root->renderInContext(p, 0);
    p.end();
    benchmark::DoNotOptimize(surface.constBits());
  }
}

void BM_BookTreeFrame(benchmark::State& state) { render(state, false); }
void BM_BookTreeFrameTurned(benchmark::State& state) { render(state, true); }

}  // namespace

BENCHMARK(BM_BookTreeFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BookTreeFrameTurned)->Unit(benchmark::kMillisecond);
