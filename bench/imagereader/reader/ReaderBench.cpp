// The reader window: (a) one page turn to the composited 1200 x 900 window
// (goNextPage, then the offscreen composite of the book view), single and
// double layout, for books of 2 and 4 MP JPEG pages; (b) the decode and
// scale of the same JPEG stream to half size in process, through
// QImageReader::setScaledSize and by djpeg -scale 1/2 (a process, so its
// figure includes the process start); (c) opening a 500-page book to its
// first composited page; (d) one zoom step and one layout toggle to the
// composited window; (e) a zknpre font-size change to a size on disk, up to
// the composited window.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>
#include <QImageReader>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <memory>

#include "imagereader/ZKBookPagePrefetcher.h"
#include "imagereader/ZKBookView.h"
#include "imagereader/ZKBookWindowController.h"
#include "library/ZKNBook.h"
#include "library/ZKNBookManager.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Screen.h"
#include "tools/qxwriter/QxPageImages.h"
#include "tools/qxwriter/QxWriter.h"
#include "tools/zknprewriter/ZknPreWriter.h"
#include "zknqxlib/facades/ZKNZknpreFile.h"
#include "zknqxlib/facades/ZKNZknpreFontSizeID.h"
#include "zknqxlib/facades/ZKNZknxFile.h"

namespace {

QTemporaryDir& home() {
  static QTemporaryDir dir;
  return dir;
}

QApplication& app() {
  static int argc = 1;
  static char name[] = "bench";
  static char* argv[] = {name, nullptr};
  static QApplication* a = [] {
    // A private library, away from the user's.
    const QByteArray root = home().path().toUtf8();
    qputenv("HOME", root);
    qputenv("XDG_DATA_HOME", root + "/data");
    qputenv("XDG_CONFIG_HOME", root + "/config");
    qputenv("XDG_CACHE_HOME", root + "/cache");
    qputenv("QT_QPA_PLATFORM", "offscreen");
    auto* instance = new QApplication(argc, argv);
    platform::Screen::setFrameOverride(platform::Rect{0, 0, 1200, 900}, platform::Rect{0, 0, 1200, 900});
    ZKNZknxFile::libraryInitialize();
    return instance;
  }();
  return *a;
}

qxwriter::Bytes jpegOf(uint32_t w, uint32_t h) {
  return qxwriter::EncodeJpeg(qxwriter::TestPattern(w, h, 3, 11), 90);
}

// A held book of `pages` pages, all the same JPEG stream of w x h.
std::shared_ptr<ZKNBook> book(const QString& bookID, int pages, uint32_t w, uint32_t h) {
  app();
  auto manager = ZKNBookManager::sharedManager();
  const QString path = manager->bookDirectoryWithBookID(bookID) + "/book.zknx";
  qxwriter::Book b;
  b.format = 1;
  b.bookId = bookID.toStdString();
  b.info[qxwriter::kStitch] = u"R";
  const qxwriter::Bytes page = qxwriter::MakeJpegPage(jpegOf(w, h), uint16_t(w), uint16_t(h));
  for (int i = 0; i < pages; ++i) {
    qxwriter::Page p;
    p.displayNumber = uint16_t(i + 1);
    p.width = uint16_t(w);
    p.height = uint16_t(h);
    p.image = page;
    b.pages.push_back(p);
  }
  qxwriter::WriteFile(path.toStdString(), qxwriter::WriteBook(b));
  auto record = ZKNBook::insertNewBook(manager->objectContext());
  record->setBookID(bookID);
  record->setFileName("book.zknx");
  record->setState(qint64(ZKNBookStateLocal));
  return record;
}

void BM_TurnToFrame(benchmark::State& state) {
  const uint32_t w = uint32_t(state.range(0)), h = uint32_t(state.range(1));
  const quint64 layout = quint64(state.range(2));
  const bool ahead = state.range(3) != 0;
  auto b = book(QStringLiteral("BENCHTURN%1x%2L%3").arg(w).arg(h).arg(layout).leftJustified(20, '0'), 40, w, h);
  ZKNBookManager::sharedManager()->writeBookPreferences(QVariantMap{{"pageLayout", qint64(layout)}}, b->bookID());
  ZKBookWindowController wc(b);
  wc.loadContents();
  wc.setIndex(1);
  for (auto _ : state) {
    state.PauseTiming();
    if (!wc.canGoNextPage()) wc.setIndex(1);
    // The reader's time on a page: the decodes ahead finish (or, without
    // them, the next pages are dropped so that the turn decodes them).
    while (wc.prefetcher()->isDecoding()) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    if (!ahead) wc.prefetcher()->prefetch({});
    state.ResumeTiming();
    wc.goNextPage();
    QImage frame = wc.bookView()->imageForBounds();
    benchmark::DoNotOptimize(frame.constBits());
  }
  state.SetLabel(std::string(layout == ZKBookPageLayoutDouble ? "double" : "single") +
                 (ahead ? ", decoded ahead" : ", decoded at the turn"));
}

QByteArray streamOf(uint32_t w, uint32_t h) {
  const qxwriter::Bytes jpeg = jpegOf(w, h);
  return QByteArray(reinterpret_cast<const char*>(jpeg.data()), qsizetype(jpeg.size()));
}

void BM_DecodeHalfPlatform(benchmark::State& state) {
  app();
  const QByteArray jpeg = streamOf(uint32_t(state.range(0)), uint32_t(state.range(1)));
  const platform::Size half{double(state.range(0)) / 2, double(state.range(1)) / 2};
  for (auto _ : state) benchmark::DoNotOptimize(platform::Image::fromData(jpeg, half).pixelsWide());
}

void BM_DecodeHalfQImageReader(benchmark::State& state) {
  app();
  const QByteArray jpeg = streamOf(uint32_t(state.range(0)), uint32_t(state.range(1)));
  for (auto _ : state) {
    QBuffer buffer;
    buffer.setData(jpeg);
    QImageReader reader(&buffer, "jpeg");
    reader.setScaledSize(QSize(int(state.range(0) / 2), int(state.range(1) / 2)));
    benchmark::DoNotOptimize(reader.read().width());
  }
}

void BM_DecodeHalfDjpeg(benchmark::State& state) {
  app();
  const QString path = home().path() + QStringLiteral("/page_%1.jpg").arg(state.range(0));
  QFile f(path);
  f.open(QIODevice::WriteOnly);
  f.write(streamOf(uint32_t(state.range(0)), uint32_t(state.range(1))));
  f.close();
  if (QStandardPaths::findExecutable("djpeg").isEmpty()) {
    state.SkipWithError("djpeg not installed");
    return;
  }
  for (auto _ : state) {
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start("djpeg", {"-scale", "1/2", "-outfile", home().path() + "/out.ppm", path});
    p.waitForFinished();
  }
}

void BM_OpenToFirstPage(benchmark::State& state) {
  auto b = book(QStringLiteral("BENCHOPEN50000000001"), 500, 1200, 1667);
  for (auto _ : state) {
    ZKBookWindowController wc(b);
    wc.loadContents();
    QImage frame = wc.bookView()->imageForBounds();
    benchmark::DoNotOptimize(frame.constBits());
  }
}

// A reader on a fresh book at 100 % without fit, page 2.
std::unique_ptr<ZKBookWindowController> sizingReader(const QString& tag, uint32_t w, uint32_t h, qint64 layout) {
  auto b = book(QStringLiteral("BENCH%1%2x%3L%4").arg(tag).arg(w).arg(h).arg(layout).leftJustified(20, '0'), 12, w, h);
  ZKNBookManager::sharedManager()->writeBookPreferences(
      QVariantMap{{"pageLayout", layout}, {"pageFit", qint64(0)}, {"scale", 1.0}}, b->bookID());
  auto wc = std::make_unique<ZKBookWindowController>(b);
  wc->loadContents();
  wc->setIndex(2);
  return wc;
}

void BM_ZoomStepToFrame(benchmark::State& state) {
  auto wc = sizingReader("ZOOM", uint32_t(state.range(0)), uint32_t(state.range(1)), state.range(2));
  bool larger = true;
  for (auto _ : state) {
    if (larger) wc->setLargerScale();
    else wc->setSmallerScale();
    larger = !larger;
    QImage frame = wc->bookView()->imageForBounds();
    benchmark::DoNotOptimize(frame.constBits());
  }
  state.SetLabel(state.range(2) == qint64(ZKBookPageLayoutDouble) ? "double" : "single");
}

// Every layout in turn: single, two-step, turned right, turned left, spread.
void BM_LayoutToggleToFrame(benchmark::State& state) {
  auto wc = sizingReader("TGL", uint32_t(state.range(0)), uint32_t(state.range(1)), 0);
  for (auto _ : state) {
    wc->togglePageLayout();
    QImage frame = wc->bookView()->imageForBounds();
    benchmark::DoNotOptimize(frame.constBits());
  }
}

// A zknpre book whose two sizes are both on disk: 12 and 9 pages of w x h.
std::shared_ptr<ZKNBook> preBook(const QString& bookID, uint32_t w, uint32_t h) {
  app();
  ZKNZknpreFile::libraryInitialize();
  auto manager = ZKNBookManager::sharedManager();
  const QString dir = manager->bookDirectoryWithBookID(bookID);
  const std::string id = bookID.toStdString();
  zknprewriter::Book pre;
  pre.bif = zknprewriter::FullBookInfo();
  pre.bif["bid"] = id;
  pre.hdr = zknprewriter::FullHeader("M", "https://books.example.invalid/zknpre/");
  const qxwriter::Bytes page = qxwriter::MakeJpegPage(jpegOf(w, h), uint16_t(w), uint16_t(h));
  for (auto [size, pages, step] : {std::tuple{"1", 12, 10}, std::tuple{"2", 9, 14}}) {
    zknprewriter::Size s;
    s.fontSizeId = size;
    s.bookId = id;
    s.fileName = std::string("pre_") + size + ".zknx";
    s.fontSize = "12";
    for (int i = 0; i < pages; ++i) s.bookmarks.push_back({true, {0, i * step, 0, i}});
    s.pages.push_back({0, pages, 0, "body.xhtml"});
    pre.sizes.push_back(s);
    qxwriter::Book b;
    b.format = 1;
    b.bookId = id;
    for (int i = 0; i < pages; ++i) {
      qxwriter::Page p;
      p.displayNumber = uint16_t(i + 1);
      p.width = uint16_t(w);
      p.height = uint16_t(h);
      p.node = uint16_t(i * step);
      p.image = page;
      b.pages.push_back(p);
    }
    qxwriter::WriteFile((dir + "/pre_" + size + ".zknx").toStdString(), qxwriter::WriteBook(b));
  }
  qxwriter::WriteFile((dir + "/book.zknpre").toStdString(), zknprewriter::WriteBook(pre));
  auto record = ZKNBook::insertNewBook(manager->objectContext());
  record->setBookID(bookID);
  record->setFileName("book.zknpre");
  record->setState(qint64(ZKNBookStateLocal));
  record->setFontSize("1");
  return record;
}

void BM_FontSizeChangeToFrame(benchmark::State& state) {
  const uint32_t w = uint32_t(state.range(0)), h = uint32_t(state.range(1));
  auto b = preBook(QStringLiteral("BENCHPRE%1x%2").arg(w).arg(h).leftJustified(20, '0'), w, h);
  ZKNBookManager::sharedManager()->writeBookPreferences(QVariantMap{{"pageLayout", qint64(0)}}, b->bookID());
  ZKBookWindowController wc(b);
  wc.loadContents();
  wc.setIndex(4);
  const auto sizes = wc.bookView()->fontSizes();
  if (sizes.size() != 2) {
    state.SkipWithError("the book has no two sizes");
    return;
  }
  size_t next = 1;
  quint64 shown = 0;
  for (auto _ : state) {
    wc.fontSizeWindowControllerDidSelectFontSize(nullptr, sizes[next]);
    next = 1 - next;
    QImage frame = wc.bookView()->imageForBounds();
    benchmark::DoNotOptimize(frame.constBits());
    state.PauseTiming();
    // Each size places a mark on the page after it: start again from page 4.
    if (wc.index() != ZKBookWindowController::NotFound) ++shown;
    if (wc.index() != 4) wc.setIndex(4);
    state.ResumeTiming();
  }
  state.SetLabel(std::to_string(shown) + " of the changes showed a page");
}

void pages(benchmark::internal::Benchmark* b) {
  b->Args({1200, 1667})->Args({1633, 2450});
}

}  // namespace

BENCHMARK(BM_TurnToFrame)
    ->ArgsProduct({{1200}, {1667}, {0, 4}, {0, 1}})
    ->ArgsProduct({{1633}, {2450}, {0, 4}, {0, 1}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeHalfPlatform)->Apply(pages)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeHalfQImageReader)->Apply(pages)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeHalfDjpeg)->Apply(pages)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenToFirstPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZoomStepToFrame)
    ->ArgsProduct({{1200}, {1667}, {0, 4}})
    ->ArgsProduct({{1633}, {2450}, {0, 4}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LayoutToggleToFrame)->Apply(pages)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FontSizeChangeToFrame)->Apply(pages)->Unit(benchmark::kMillisecond);
