// Page thumbnails: what the generator's worker does for one page (open the
// book, take the page's JPEG stream, decode it scaled, draw it into the
// thumbnail, write the PNG and read it back), for generated 2 and 4 MP pages
// and for photographs of the installed desktop backgrounds (baseline and
// progressive JPEG), each packed into a QX book. Beside it, on the same JPEG
// streams: the in-process scaled and full decodes, and the command-line
// peers djpeg -scale 1/8 and vipsthumbnail (each run as a process, so their
// figures include the process start).

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "imagereader/ZKNPageThumbnailGenerator.h"
#include "platform/graphics/Image.h"
#include "tools/qxwriter/QxWriter.h"
#include "zknqxlib/facades/ZKNZknxFile.h"

namespace {

struct Source {
  std::string name;
  QString jpegPath;  // the JPEG stream alone
  QString bookPath;  // a one-page QX book holding it
  int width = 0, height = 0;
  bool progressive = false;
};

QCoreApplication& app() {
  static int argc = 1;
  static char name[] = "bench";
  static char* argv[] = {name, nullptr};
  static QCoreApplication instance(argc, argv);
  return instance;
}

QTemporaryDir& workDir() {
  static QTemporaryDir dir;
  return dir;
}

bool isProgressive(const QByteArray& jpeg) {
  // The first start-of-frame marker: C2 is progressive.
  for (qsizetype i = 2; i + 3 < jpeg.size();) {
    if (uchar(jpeg[i]) != 0xFF) return false;
    const uchar marker = uchar(jpeg[i + 1]);
    if (marker == 0xC2) return true;
    if (marker == 0xC0 || marker == 0xC1) return false;
    const int length = (uchar(jpeg[i + 2]) << 8) | uchar(jpeg[i + 3]);
    i += 2 + length;
  }
  return false;
}

bool addSource(std::vector<Source>& out, const std::string& name, const QByteArray& jpeg) {
  const QString jpegPath = QStringLiteral("%1/%2.jpg").arg(workDir().path(), QString::fromStdString(name));
  QFile f(jpegPath);
  if (!f.open(QIODevice::WriteOnly) || f.write(jpeg) != jpeg.size()) return false;
  f.close();
  const QSize size = QImageReader(jpegPath).size();
  if (!size.isValid() || size.width() > 65535 || size.height() > 65535) return false;
  qxwriter::Book b;
  b.format = 1;
  b.bookId = "BENCH-THUMBNAILS-001";
  qxwriter::Page page;
  page.displayNumber = 1;
  page.width = uint16_t(size.width());
  page.height = uint16_t(size.height());
  page.image = qxwriter::MakeJpegPage(qxwriter::Bytes(jpeg.begin(), jpeg.end()), page.width, page.height);
  b.pages = {page};
  const QString bookPath = QStringLiteral("%1/%2.zknx").arg(workDir().path(), QString::fromStdString(name));
  if (!qxwriter::WriteFile(bookPath.toStdString(), qxwriter::WriteBook(b))) return false;
  out.push_back({name, jpegPath, bookPath, size.width(), size.height(), isProgressive(jpeg)});
  return true;
}

const std::vector<Source>& sources() {
  static const std::vector<Source> list = [] {
    app();
    ZKNZknxFile::libraryInitialize();
    std::vector<Source> out;
    const auto generated = [&](const char* name, uint32_t w, uint32_t h) {
      const qxwriter::Bytes jpeg = qxwriter::EncodeJpeg(qxwriter::TestPattern(w, h, 3, 7), 90);
      addSource(out, name, QByteArray(reinterpret_cast<const char*>(jpeg.data()), qsizetype(jpeg.size())));
    };
    generated("generated_2MP", 1200, 1700);
    generated("generated_4MP", 1700, 2400);
    // Photographs of about 2 to 4 MP as they are stored: the first
    // progressive one, the first baseline one under 3 MP and the first above.
    bool taken[3] = {false, false, false};
    QStringList files;
    QDirIterator it(QStringLiteral("/usr/share/backgrounds"), {QStringLiteral("*.jpg")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) files << it.next();
    files.sort();
    for (const QString& path : files) {
      QFile f(path);
      if (!f.open(QIODevice::ReadOnly)) continue;
      const QByteArray jpeg = f.readAll();
      const QSize size = QImageReader(path).size();
      const qint64 pixels = qint64(size.width()) * size.height();
      if (pixels < 1800000 || pixels > 4300000) continue;
      const bool isProg = isProgressive(jpeg);
      const int kind = isProg ? 0 : pixels < 3000000 ? 1 : 2;
      if (taken[kind]) continue;
      const std::string name = std::string(isProg ? "photo_progressive_" : "photo_baseline_") +
                               QFileInfo(path).baseName().toStdString();
      if (addSource(out, name, jpeg)) taken[kind] = true;
    }
    for (const Source& s : out)
      std::fprintf(stderr, "source %s: %d x %d %s\n", s.name.c_str(), s.width, s.height,
                   s.progressive ? "progressive" : "baseline");
    return out;
  }();
  return list;
}

void countRate(benchmark::State& state) {
  state.counters["thumbnails/s"] =
      benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

platform::Size thumbnailSize(const Source& s) {
  return {216, double(std::round(float(double(s.height) * 216.0 / double(s.width))))};
}

void BM_GeneratorPage(benchmark::State& state) {
  const Source& s = sources()[size_t(state.range(0))];
  state.SetLabel(s.name);
  const QString out = QStringLiteral("%1/out_%2.png").arg(workDir().path(), QString::fromStdString(s.name));
  ZKNPageThumbnailGeneratorThread worker(s.bookPath, 0, out, thumbnailSize(s), 1);
  for (auto _ : state) {
    QByteArray png = worker.generate();
    if (png.isEmpty()) state.SkipWithError("no thumbnail");
    benchmark::DoNotOptimize(png);
  }
  countRate(state);
}

QByteArray jpegOf(const Source& s) {
  QFile f(s.jpegPath);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void BM_ScaledDecode(benchmark::State& state) {
  const Source& s = sources()[size_t(state.range(0))];
  state.SetLabel(s.name);
  const QByteArray jpeg = jpegOf(s);
  for (auto _ : state) {
    platform::Image image = platform::Image::fromData(jpeg, thumbnailSize(s));
    if (image.isNull()) state.SkipWithError("no image");
    benchmark::DoNotOptimize(image);
  }
  countRate(state);
}

void BM_FullDecode(benchmark::State& state) {
  const Source& s = sources()[size_t(state.range(0))];
  state.SetLabel(s.name);
  const QByteArray jpeg = jpegOf(s);
  for (auto _ : state) {
    platform::Image image = platform::Image::fromData(jpeg);
    benchmark::DoNotOptimize(image);
  }
  countRate(state);
}

void runTool(benchmark::State& state, const QString& program, const QStringList& arguments) {
  if (QStandardPaths::findExecutable(program).isEmpty()) {
    state.SkipWithError("tool not installed");
    return;
  }
  for (auto _ : state) {
    if (QProcess::execute(program, arguments) != 0) state.SkipWithError("tool failed");
  }
  countRate(state);
}

void BM_Djpeg(benchmark::State& state) {
  const Source& s = sources()[size_t(state.range(0))];
  state.SetLabel(s.name);
  runTool(state, QStringLiteral("djpeg"),
          {QStringLiteral("-scale"), QStringLiteral("1/8"), QStringLiteral("-outfile"),
           QStringLiteral("/dev/null"), s.jpegPath});
}

void BM_Vipsthumbnail(benchmark::State& state) {
  const Source& s = sources()[size_t(state.range(0))];
  state.SetLabel(s.name);
  runTool(state, QStringLiteral("vipsthumbnail"),
          {s.jpegPath, QStringLiteral("--size"), QStringLiteral("216x"), QStringLiteral("-o"),
           QStringLiteral("%1/vips_%%s.png").arg(workDir().path())});
}

void allSources(benchmark::internal::Benchmark* b) {
  for (size_t i = 0; i < sources().size(); ++i) b->Arg(int64_t(i));
  b->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_GeneratorPage)->Apply(allSources);
BENCHMARK(BM_ScaledDecode)->Apply(allSources);
BENCHMARK(BM_FullDecode)->Apply(allSources);
BENCHMARK(BM_Djpeg)->Apply(allSources);
BENCHMARK(BM_Vipsthumbnail)->Apply(allSources);

}  // namespace

namespace {
void BM_OpenAndRead(benchmark::State& state) {
  const Source& s = sources()[size_t(state.range(0))];
  state.SetLabel(s.name);
  for (auto _ : state) {
    ZKNZknxFile file;
    file.openInstanceWithPath(s.bookPath);
    file.setImageDataAsJpeg(true);
    QByteArray page = file.imageDataAtIndex(0);
    benchmark::DoNotOptimize(page);
    file.closeInstance();
  }
}
BENCHMARK(BM_OpenAndRead)->Apply(allSources);
}  // namespace

namespace {
void BM_PngEncode(benchmark::State& state) {
  const Source& s = sources()[size_t(state.range(0))];
  state.SetLabel(s.name);
  const platform::Image image = platform::Image::fromData(jpegOf(s), thumbnailSize(s));
  for (auto _ : state) {
    QByteArray png = state.range(1) ? image.pngDataFast() : image.pngData();
    benchmark::DoNotOptimize(png);
  }
}
BENCHMARK(BM_PngEncode)->Apply([](benchmark::internal::Benchmark* b) {
  for (size_t i = 0; i < sources().size(); ++i) b->Args({int64_t(i), 0})->Args({int64_t(i), 1});
  b->Unit(benchmark::kMillisecond)->UseRealTime();
});
}  // namespace
