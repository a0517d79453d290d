// Link taps over the real engine, through XmdfRenderer on the writer's
// three-page binary link book in a flow container (600 x 800, vertical
// writing): a tap on the web link (its address read) and a tap on the link
// into the book (the engine follows it, the binding reads the target place
// and puts the page back).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <memory>
#include <string>

#include "bench/renderer/BenchApplication.h"
#include "renderer/XmdfRenderer.h"
#include "renderer/facade/XDRenderer.h"
#include "renderer/facade/XmdfBookRenderer.h"
#include "tests/renderer/MemoryBookReader.h"
#include "tools/bookwriter/BookWriter.h"
#include "tools/bvfwriter/BvfWriter.h"
#include "zknqxlib/facades/Reader.h"
#include "zknqxlib/facades/XDFileReader.h"

namespace {

constexpr int kWidth = 600, kHeight = 800;

struct Book {
  QTemporaryDir folder;
  QString path;
  bvfwriter::Bytes bytes;
  bool ok = false;
};

Book& book() {
  static Book b = [] {
    Book made;
    hostbench::application();
    qputenv("XDG_CONFIG_HOME", (made.folder.path() + QStringLiteral("/config")).toLocal8Bit());
    XmdfBookRenderer::installRendererMaker();
    const auto files = zktools::write_link_book("ABCDEFGHIJKLMNOPQRST",
                                                {{0, 0, 49, 20, "http://hotel.example/"}, {100, 0, 149, 20, ""}});
    made.bytes = bvfwriter::WriteContainer(bvfwriter::BinaryBook({files.begin(), files.end()}));
    made.path = made.folder.filePath(QStringLiteral("links.zknx"));
    made.ok = bvfwriter::WriteFile(made.path.toStdString(), made.bytes);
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
  XDRenderer& facade() { return static_cast<XmdfBookRenderer&>(*renderer).facade(); }
};

std::unique_ptr<Open> open() {
  auto o = std::make_unique<Open>();
  // Served from memory behind the ".zknx" path, as the real-engine tests do.
  std::shared_ptr<Reader> reader = std::make_shared<realpages::MemoryBookReader>(book().path, book().bytes);
  XDFileReader::getInstance().setReader(reader);
  o->renderer = XmdfRenderer::rendererWithReader(reader, nullptr);
  if (!o->renderer) return nullptr;
  o->renderer->setDelegate(&o->recorder);
  if (!o->renderer->pageSize({double(kWidth), double(kHeight)}, 1.0, 0, 0, 0)) return nullptr;
  QCoreApplication::processEvents();
  if (o->renderer->zknwrap_movePage(0, 1, 0, 0) < 0) return nullptr;
  return o;
}

// One tap through tapToPage; type is what the tap must find.
void tap(benchmark::State& state, platform::Point point, quint16 type) {
  if (!book().ok) return state.SkipWithError("book not written");
  std::unique_ptr<Open> o = open();
  if (!o) return state.SkipWithError("open failed");
  for (auto _ : state) {
    auto hit = o->facade().tapToPage(0, point);
    if (!hit || hit->type != type) return state.SkipWithError("the tap missed its link");
    benchmark::DoNotOptimize(hit);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_WebLinkTap(benchmark::State& state) { tap(state, {20, 10}, 1); }
void BM_JumpLinkTap(benchmark::State& state) { tap(state, {120, 10}, 2); }
BENCHMARK(BM_WebLinkTap)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_JumpLinkTap)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
