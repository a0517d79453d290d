// The text reader's road over the real engine: open to first page and page
// turns of a Shift_JIS plain-text book of about 200 pages at 600 x 800,
// through XmdfRenderer, in horizontal and vertical writing; beside it the
// peer, `mutool draw -W 600 -H 800 -S 20`, on the same text as a minimal
// EPUB 2 that embeds IPAexMincho (fresh processes: its figures include its
// start; ours is timed cold the same way, and warm in one process).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/renderer/BenchApplication.h"
#include "bench/support/ChildProcess.h"
#include "renderer/XmdfRenderer.h"
#include "renderer/facade/XmdfBookRenderer.h"
#include "tests/engine/support/Sjis.h"
#include "tools/plainbook/PlainBookWriter.h"
#include "zknqxlib/facades/Reader.h"

namespace {

constexpr int kWidth = 600, kHeight = 800;
// About 200 pages at 600 x 800 and 20 pixels in either direction.
constexpr int kLines = 1600;

constexpr const char* kPeerFont = "/usr/share/fonts/opentype/ipaexfont-mincho/ipaexm.ttf";

struct Books {
  QTemporaryDir folder;
  QString text, epub;
  bool ok = false;
};

// A zip archive of stored (uncompressed) members, enough for an EPUB whose
// mimetype member must come first and uncompressed.
class StoredZip {
 public:
  void add(const std::string& name, const std::string& data) {
    const uint32_t crc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(data.data()), uInt(data.size())));
    const auto offset = uint32_t(out_.size());
    header(0x04034b50, name, data, crc, false, 0);
    out_ += name;
    out_ += data;
    header(0x02014b50, name, data, crc, true, offset);
    central_ += name;
    ++count_;
  }
  std::string finish() {
    const auto start = uint32_t(out_.size());
    out_ += central_;
    std::string end;
    put32(end, 0x06054b50);
    put16(end, 0), put16(end, 0), put16(end, count_), put16(end, count_);
    put32(end, uint32_t(central_.size())), put32(end, start), put16(end, 0);
    return out_ + end;
  }

 private:
  static void put16(std::string& s, uint32_t v) { s += char(v & 0xFF), s += char(v >> 8 & 0xFF); }
  static void put32(std::string& s, uint32_t v) { put16(s, v & 0xFFFF), put16(s, v >> 16); }
  void header(uint32_t signature, const std::string& name, const std::string& data, uint32_t crc, bool central,
              uint32_t offset) {
    std::string& s = central ? central_ : out_;
    put32(s, signature);
    if (central) put16(s, 20);
    put16(s, 20), put16(s, 0), put16(s, 0), put16(s, 0), put16(s, 0x21);  // version, flags, stored, 1980-01-01
    put32(s, crc), put32(s, uint32_t(data.size())), put32(s, uint32_t(data.size()));
    put16(s, uint32_t(name.size())), put16(s, 0);
    if (central) put16(s, 0), put16(s, 0), put16(s, 0), put32(s, 0), put32(s, offset);
  }
  std::string out_, central_;
  uint32_t count_ = 0;
};

bool readFile(const char* path, std::string& out) {
  QFile file(QString::fromUtf8(path));
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QByteArray bytes = file.readAll();
  out.assign(bytes.constData(), size_t(bytes.size()));
  return !out.empty();
}

// EPUB 2: container, package with manifest and spine, NCX, one XHTML
// document and the embedded font.
std::string minimalEpub(const std::string& body, const std::string& font) {
  StoredZip zip;
  zip.add("mimetype", "application/epub+zip");
  zip.add("META-INF/container.xml",
          "<?xml version=\"1.0\"?>\n<container version=\"1.0\" "
          "xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\"><rootfiles>"
          "<rootfile full-path=\"OEBPS/content.opf\" media-type=\"application/oebps-package+xml\"/>"
          "</rootfiles></container>\n");
  zip.add("OEBPS/content.opf",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<package xmlns=\"http://www.idpf.org/2007/opf\" "
          "version=\"2.0\" unique-identifier=\"id\"><metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\">"
          "<dc:title>bench</dc:title><dc:language>ja</dc:language><dc:identifier id=\"id\">bench-1"
          "</dc:identifier></metadata><manifest>"
          "<item id=\"ncx\" href=\"toc.ncx\" media-type=\"application/x-dtbncx+xml\"/>"
          "<item id=\"text\" href=\"text.xhtml\" media-type=\"application/xhtml+xml\"/>"
          "<item id=\"font\" href=\"ipaexm.ttf\" media-type=\"application/x-font-ttf\"/>"
          "</manifest><spine toc=\"ncx\"><itemref idref=\"text\"/></spine></package>\n");
  zip.add("OEBPS/toc.ncx",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ncx xmlns=\"http://www.daisy.org/z3986/2005/ncx/\" "
          "version=\"2005-1\"><head><meta name=\"dtb:uid\" content=\"bench-1\"/></head>"
          "<docTitle><text>bench</text></docTitle><navMap><navPoint id=\"p1\" playOrder=\"1\">"
          "<navLabel><text>1</text></navLabel><content src=\"text.xhtml\"/></navPoint></navMap></ncx>\n");
  zip.add("OEBPS/text.xhtml",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
          "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>bench</title><style>"
          "@font-face{font-family:M;src:url(ipaexm.ttf)}"
          "body{font-family:M;font-size:20px;margin:0}p{margin:0}</style></head><body>\n" +
              body + "</body></html>\n");
  zip.add("OEBPS/ipaexm.ttf", font);
  return zip.finish();
}

// The generated text as the plain-text book and as an EPUB for the peer: the
// same characters, ruby notation dropped, paragraphs of the source's mean
// line length.
Books& books() {
  static Books b = [] {
    Books made;
    hostbench::application();
    // ZK_BENCH_KEEP=1 keeps the books and the peer's pages to look at.
    if (std::getenv("ZK_BENCH_KEEP")) {
      made.folder.setAutoRemove(false);
      std::fprintf(stderr, "books in %s\n", made.folder.path().toLocal8Bit().constData());
    }
    // The margin file the renderer reads lives in the settings folder: keep
    // the user's out of the figures.
    qputenv("XDG_CONFIG_HOME", (made.folder.path() + QStringLiteral("/config")).toLocal8Bit());
    XmdfBookRenderer::installRendererMaker();
    const zktools::Book book = zktools::generate_plain_book(55, kLines, 40);
    made.text = made.folder.filePath(QStringLiteral("book.txt"));
    made.epub = made.folder.filePath(QStringLiteral("book.epub"));
    const std::string sjis = zktest::to_sjis(book.utf8);
    QFile text(made.text);
    if (!text.open(QIODevice::WriteOnly) || text.write(sjis.data(), qint64(sjis.size())) != qint64(sjis.size()))
      return made;
    text.close();
    std::string body;
    std::string line;
    for (size_t i = 0; i <= book.visible.size(); ++i) {
      // The visible text has no line ends; cut it into paragraphs of the
      // source's mean length.
      if (i == book.visible.size() || line.size() >= 240) {
        body += "<p>" + line + "</p>\n";
        line.clear();
      }
      if (i < book.visible.size()) line += book.visible[i];
    }
    std::string font;
    if (!readFile(kPeerFont, font)) {
      // Without the font the peer is skipped; ours still runs.
      made.ok = true;
      return made;
    }
    const std::string epub = minimalEpub(body, font);
    QFile file(made.epub);
    if (!file.open(QIODevice::WriteOnly) || file.write(epub.data(), qint64(epub.size())) != qint64(epub.size()))
      return made;
    made.ok = true;
    return made;
  }();
  return b;
}

struct Recorder : RendererDelegate {
  qint64 finished = -1;
  void progressPageCount(qint64) override {}
  void FinishPageCount(qint64 pages) override { finished = pages; }
};

// Opened, laid out and on its first page; null on failure.
std::shared_ptr<XmdfRenderer> openFileLaidOut(const QString& text, const QString& folder, qint32 binding,
                                              Recorder& recorder) {
  std::shared_ptr<Reader> reader = Reader::readerWithPath(text, folder, false);
  if (!reader) return nullptr;
  platform::Error error;
  std::shared_ptr<XmdfRenderer> renderer = XmdfRenderer::rendererWithReader(reader, &error);
  if (!renderer || !error.isNull()) return nullptr;
  renderer->setDelegate(&recorder);
  if (!renderer->pageSize({double(kWidth), double(kHeight)}, 1.0, binding, 0, 0)) return nullptr;
  if (renderer->zknwrap_movePage(0, 1, 0, 0) < 0) return nullptr;
  return renderer;
}

std::shared_ptr<XmdfRenderer> openLaidOut(qint32 binding, Recorder& recorder) {
  return openFileLaidOut(books().text, books().folder.path(), binding, recorder);
}

bool copyShown(XmdfRenderer& renderer, std::vector<uint8_t>& page) {
  const qint64 size = renderer.zknwrap_getSinglePageImageSize();
  if (size != qint64(kWidth) * kHeight * 4) return false;
  page.resize(size_t(size));
  return renderer.zknwrap_getSinglePageImage(page.data(), size) == 0;
}

__attribute__((noinline)) std::shared_ptr<XmdfRenderer> openToFirst(qint32 binding, Recorder& recorder,
                                                                   std::vector<uint8_t>& page) {
  std::shared_ptr<XmdfRenderer> renderer = openLaidOut(binding, recorder);
  return renderer && copyShown(*renderer, page) ? renderer : nullptr;
}

// Ours, warm: open, lay out at 600 x 800, show the first page and copy it
// out, again in the same process (fonts and glyph images loaded); the
// cold figure beside mutool's is BM_ColdOpenToFirstPage.
void openToFirstPage(benchmark::State& state, qint32 binding) {
  if (!books().ok) return state.SkipWithError("books not written");
  std::vector<uint8_t> page;
  for (auto _ : state) {
    Recorder recorder;
    std::shared_ptr<XmdfRenderer> renderer = openToFirst(binding, recorder, page);
    if (!renderer) return state.SkipWithError("first page failed");
    benchmark::DoNotOptimize(page.data());
    state.PauseTiming();
    renderer.reset();
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
}
void BM_WarmReopenToFirstPageHorizontal(benchmark::State& state) { openToFirstPage(state, 1); }
void BM_WarmReopenToFirstPageVertical(benchmark::State& state) { openToFirstPage(state, 0); }
BENCHMARK(BM_WarmReopenToFirstPageHorizontal)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(20)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();
BENCHMARK(BM_WarmReopenToFirstPageVertical)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(20)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();

// The timed turns, each in a function of its own so that callgrind can
// count them alone: valgrind --tool=callgrind --toggle-collect='*turnPages*'
// (or '*turnSpreads*', '*openToFirst*') counts the calls of one benchmark;
// divide by its iterations and by the turns of one call (20 or 10).
__attribute__((noinline)) bool turnPages(XmdfRenderer& renderer, std::vector<uint8_t>& page) {
  for (int i = 0; i < 20; ++i)
    if (renderer.zknwrap_movePage(0, 2, 0, 0) < 0 || !copyShown(renderer, page)) return false;
  return true;
}

__attribute__((noinline)) bool turnSpreads(XmdfRenderer& renderer, std::vector<uint8_t>& right,
                                           std::vector<uint8_t>& left) {
  const qint64 size = qint64(right.size());
  for (int i = 0; i < 10; ++i)
    if (renderer.zknwrap_movePage(1, 2, 0, 0) < 0 || renderer.zknwrap_getRightPageImage(right.data(), size) != 0 ||
        renderer.zknwrap_getLeftPageImage(left.data(), size) != 0)
      return false;
  return true;
}

// Ours cold, as the peer is: this binary run again as a fresh process
// (main's --cold-open) that starts its application, opens the book, lays it
// out, shows the first page, copies it out and exits; timed from outside,
// from the spawn to the exit.
void coldOpen(benchmark::State& state, qint32 binding) {
  if (!books().ok) return state.SkipWithError("books not written");
  const std::vector<std::string> args{"--cold-open", std::to_string(binding), books().text.toStdString(),
                                      books().folder.path().toStdString()};
  for (auto _ : state) {
    const double seconds = benchchild::timeSelf(args);
    if (seconds < 0) return state.SkipWithError("the child did not show the first page");
    state.SetIterationTime(seconds);
  }
}
void BM_ColdOpenToFirstPageHorizontal(benchmark::State& state) { coldOpen(state, 1); }
void BM_ColdOpenToFirstPageVertical(benchmark::State& state) { coldOpen(state, 0); }
BENCHMARK(BM_ColdOpenToFirstPageHorizontal)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true)
    ->UseManualTime();
BENCHMARK(BM_ColdOpenToFirstPageVertical)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true)
    ->UseManualTime();

// Ours: the next 20 pages after the first, each shown and copied out.
void nextPages(benchmark::State& state, qint32 binding) {
  if (!books().ok) return state.SkipWithError("books not written");
  Recorder recorder;
  std::shared_ptr<XmdfRenderer> renderer = openLaidOut(binding, recorder);
  std::vector<uint8_t> page;
  if (!renderer) return state.SkipWithError("open failed");
  for (auto _ : state) {
    if (!turnPages(*renderer, page)) return state.SkipWithError("page turn failed");
    state.PauseTiming();
    renderer->zknwrap_movePage(0, 1, 0, 0);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * 20);
}
void BM_NextPagesHorizontal(benchmark::State& state) { nextPages(state, 1); }
void BM_NextPagesVertical(benchmark::State& state) { nextPages(state, 0); }
BENCHMARK(BM_NextPagesHorizontal)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_NextPagesVertical)->Unit(benchmark::kMillisecond)->UseRealTime();

// Ours, two-page mode as the reader pages it: 10 spreads after the first,
// both sides copied out.
void nextSpreads(benchmark::State& state, qint32 binding) {
  if (!books().ok) return state.SkipWithError("books not written");
  Recorder recorder;
  std::shared_ptr<XmdfRenderer> renderer = openLaidOut(binding, recorder);
  std::vector<uint8_t> right(size_t(kWidth) * kHeight * 4), left(right.size());
  if (!renderer || renderer->zknwrap_movePage(1, 4, 0, 0) < 0) return state.SkipWithError("open failed");
  for (auto _ : state) {
    if (!turnSpreads(*renderer, right, left)) return state.SkipWithError("spread turn failed");
    state.PauseTiming();
    renderer->zknwrap_movePage(1, 4, 0, 0);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * 10);
}
void BM_NextSpreadsHorizontal(benchmark::State& state) { nextSpreads(state, 1); }
void BM_NextSpreadsVertical(benchmark::State& state) { nextSpreads(state, 0); }
BENCHMARK(BM_NextSpreadsHorizontal)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_NextSpreadsVertical)->Unit(benchmark::kMillisecond)->UseRealTime();

// How many pages the book has here (counted by turning to the end).
void BM_BookPages(benchmark::State& state) {
  if (!books().ok) return state.SkipWithError("books not written");
  for (auto _ : state) {
    Recorder recorder;
    std::shared_ptr<XmdfRenderer> renderer = openLaidOut(state.range(0) == 0 ? 0 : 1, recorder);
    if (!renderer) return state.SkipWithError("open failed");
    int64_t pages = 1;
    while (pages < 100000 && renderer->zknwrap_movePage(0, 2, 0, 0) == 0) {
      const quint64 before = renderer->zknwrap_getBookMark(0);
      ++pages;
      if (renderer->zknwrap_getCurrentPagePercent() >= 99 || before == 0) break;
    }
    state.counters["pages"] = double(pages);
  }
}
BENCHMARK(BM_BookPages)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

// The peer in fresh processes: page 1 alone, and pages 1 to 21 (the next
// 20 pages are the difference).
void peer(benchmark::State& state, const char* pages) {
  if (!books().ok) return state.SkipWithError("books not written");
  if (std::system("command -v mutool >/dev/null 2>&1") != 0) return state.SkipWithError("mutool not installed");
  if (!QFile::exists(books().epub)) return state.SkipWithError("no peer font");
  const QString out = books().folder.filePath(QStringLiteral("peer-%d.png"));
  const std::string command = "mutool draw -q -W 600 -H 800 -S 20 -o '" + out.toStdString() + "' '" +
                              books().epub.toStdString() + "' " + pages + " >/dev/null 2>&1";
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) return state.SkipWithError("mutool failed");
}
void BM_PeerMutoolFirstPage(benchmark::State& state) { peer(state, "1"); }
void BM_PeerMutoolPages1To21(benchmark::State& state) { peer(state, "1-21"); }
BENCHMARK(BM_PeerMutoolFirstPage)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(20)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();
BENCHMARK(BM_PeerMutoolPages1To21)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();

// The child of coldOpen: argv binding, book, folder. Exits at once after
// the page is out: the teardown is not part of an open.
int coldOpenChild(char** argv) {
  hostbench::application();
  XmdfBookRenderer::installRendererMaker();
  Recorder recorder;
  std::shared_ptr<XmdfRenderer> renderer = openFileLaidOut(QString::fromLocal8Bit(argv[1]),
                                                           QString::fromLocal8Bit(argv[2]), qint32(std::atoi(argv[0])),
                                                           recorder);
  std::vector<uint8_t> page;
  std::_Exit(renderer && copyShown(*renderer, page) ? 0 : 1);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "--cold-open") == 0) return coldOpenChild(argv + 2);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
