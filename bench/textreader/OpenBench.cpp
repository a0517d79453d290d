// Opening a library text book in its window: from the window's activation
// to the first page shown, less the half second the window waits before it
// opens the book. With the scripted renderer standing in for the engine what
// is timed is the reader's share: the book file, the reading state, markers,
// controls and the first page layers (_standin). Over the real renderer and
// engine a Shift_JIS plain-text book opens warm (again in one process) and
// cold (a fresh process, timed from outside) beside a cold mutool process.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "TextReaderFixtures.h"
#include "bench/support/ChildProcess.h"
#include "engine/support/Sjis.h"
#include "imagereader/ZKDocument.h"
#include "imagereader/ZKDocumentController.h"
#include "library/ZKNBookManager.h"
#include "platform/graphics/Screen.h"
#include "renderer/facade/XmdfBookRenderer.h"
#include "support/FakeXmdfRenderer.h"
#include "textreader/ZKLiteralBookView.h"
#include "textreader/ZKLiteralBookWindowController.h"
#include "tools/plainbook/PlainBookWriter.h"

namespace {

QApplication& openApp() {
  // A library of its own: the manager is made on first use, below. A cold
  // open's child process finds its parent's in ZK_BENCH_HOME.
  static QTemporaryDir made;
  static bool set = [] {
    const QString home = qEnvironmentVariableIsSet("ZK_BENCH_HOME") ? qEnvironmentVariable("ZK_BENCH_HOME")
                                                                   : made.path();
    qputenv("ZK_BENCH_HOME", home.toLocal8Bit());
    qputenv("HOME", home.toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home + "/data").toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home + "/config").toLocal8Bit());
    return true;
  }();
  (void)set;
  static int argc = 1;
  static char name[] = "bench_textreader";
  static char* argv[] = {name, nullptr};
  // Never destroyed: an application torn down by the exit handlers outlives
  // Qt's own statics made after it (the pointer list of the device its
  // first shown window adds), and its destructor then reads freed state.
  static QApplication* a = new QApplication(argc, argv);
  return *a;
}

void BM_OpenToFirstPage_standin(benchmark::State& state) {
  openApp();
  ZKNZknxFile::libraryInitialize();
  auto manager = ZKNBookManager::sharedManager();
  ZKDocumentController controller;
  platform::DocumentController::setSharedDocumentController(&controller);
  platform::Screen::setFrameOverride(platform::Rect{0, 0, 1440, 900}, platform::Rect{0, 0, 1440, 900});
  auto fake = std::make_shared<texttest::FakeXmdfRenderer>();
  fake->pagesForScale = [](double scale) { return int(scale * 2000); };
  texttest::ScopedFakeRenderer maker(fake);
  ZKLiteralBookWindowControllerInstall();

  const QString bookID = QStringLiteral("BENCHOPEN00000000001");
  const QString dir = manager->bookDirectoryWithBookID(bookID);
  texttest::writeFile(dir + "/book.zknx", texttest::qxTextBook({true, 3, true, true}));
  auto book = ZKNBook::insertNewBook(manager->objectContext());
  book->setBookID(bookID);
  book->setFileName(QStringLiteral("book.zknx"));
  book->setBookFormat(1);
  book->setBodyFormat(QStringLiteral("xmdf"));
  book->setState(qint64(ZKNBookStateLocal));
  QVariantList markers;
  for (int i = 0; i < 8; ++i)
    markers << QVariantMap{{"index", 10 * i + 1}, {"color", i % 3}, {"pageindex", QStringLiteral("SBDY:%1").arg(1000 * i + 7)}};
  book->setMarkers(markers);

  for (auto _ : state) {
    book->setPage(QStringLiteral("SBDY:150007"));
    QElapsedTimer clock;
    clock.start();
    controller.openBooks({book});
    auto doc = controller.documentForBook(book.get());
    auto* wc = doc ? dynamic_cast<ZKLiteralBookWindowController*>(doc->windowControllers().front().get()) : nullptr;
    while (wc && !wc->isMenuInitialized()) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    state.SetIterationTime(std::max(0.0, double(clock.nsecsElapsed()) / 1e9 - 0.5));
    controller.closeAllBookDocuments();
    QCoreApplication::processEvents();
  }
  platform::Screen::resetOverrides();
  platform::DocumentController::setSharedDocumentController(nullptr);
  ZKTextBookWindowController::maker() = nullptr;
}
BENCHMARK(BM_OpenToFirstPage_standin)->UseManualTime()->Iterations(8)->Unit(benchmark::kMillisecond);

// The real engine's book: a plain-text book of 1,600 generated lines,
// vertical, at the window's first size, in the library under kRealBookID.
const QString kRealBookID = QStringLiteral("BENCHOPEN00000000002");

std::string realBookUtf8() { return zktools::generate_plain_book(55, 1600).utf8; }

// The reader's set-up over the real renderer and engine, as the application
// makes it at start.
struct RealSetUp {
  ZKDocumentController controller;
  RealSetUp() {
    openApp();
    ZKNZknxFile::libraryInitialize();
    platform::DocumentController::setSharedDocumentController(&controller);
    platform::Screen::setFrameOverride(platform::Rect{0, 0, 1440, 900}, platform::Rect{0, 0, 1440, 900});
    XmdfBookRenderer::installRendererMaker();
    ZKLiteralBookWindowControllerInstall();
  }
  ~RealSetUp() {
    XmdfRenderer::setRendererMaker({});
    platform::Screen::resetOverrides();
    platform::DocumentController::setSharedDocumentController(nullptr);
    ZKTextBookWindowController::maker() = nullptr;
  }
  // Opens the book at its first body page and waits for the first page;
  // null when it did not open.
  ZKLiteralBookWindowController* open(const std::shared_ptr<ZKNBook>& book) {
    book->setPage(QStringLiteral("SBDY:0"));
    controller.openBooks({book});
    auto doc = controller.documentForBook(book.get());
    auto* wc = doc ? dynamic_cast<ZKLiteralBookWindowController*>(doc->windowControllers().front().get()) : nullptr;
    while (wc && !wc->isMenuInitialized()) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    return wc && wc->bookView()->positionForBookmark() ? wc : nullptr;
  }
};

// The book in the library, saved so that a child process finds it.
std::shared_ptr<ZKNBook> realBook() {
  auto manager = ZKNBookManager::sharedManager();
  if (auto known = manager->bookWithBookID(kRealBookID)) return known;
  const QString dir = manager->bookDirectoryWithBookID(kRealBookID);
  const std::string text = zktest::to_sjis(realBookUtf8());
  texttest::writeFile(dir + "/book.txt", qxwriter::Bytes(text.begin(), text.end()));
  auto book = ZKNBook::insertNewBook(manager->objectContext());
  book->setBookID(kRealBookID);
  book->setFileName(QStringLiteral("book.txt"));
  book->setBookFormat(1);
  book->setBodyFormat(QStringLiteral("xmdf"));
  book->setState(qint64(ZKNBookStateLocal));
  // The store is written on its own queue: wait for it.
  bool saved = false;
  manager->save([&](const platform::Error&) { saved = true; });
  while (!saved) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
  return book;
}

// Warm: the book opened again in the same process (fonts, glyphs and the
// library loaded); the cold figure is BM_ColdOpenToFirstPageRealEngine.
void BM_WarmReopenToFirstPageRealEngine(benchmark::State& state) {
  RealSetUp setUp;
  auto book = realBook();
  for (auto _ : state) {
    QElapsedTimer clock;
    clock.start();
    ZKLiteralBookWindowController* wc = setUp.open(book);
    state.SetIterationTime(std::max(0.0, double(clock.nsecsElapsed()) / 1e9 - 0.5));
    if (!wc) state.SkipWithError("the book did not open");
    setUp.controller.closeAllBookDocuments();
    QCoreApplication::processEvents();
  }
}
BENCHMARK(BM_WarmReopenToFirstPageRealEngine)->UseManualTime()->Iterations(8)->Unit(benchmark::kMillisecond);

// Cold: this binary again as a fresh process (main's --cold-open) that
// starts the application's reader, loads the library, opens the book in its
// window and exits at the first page; timed from outside, less the half
// second the window waits before it opens the book.
void BM_ColdOpenToFirstPageRealEngine(benchmark::State& state) {
  {
    RealSetUp setUp;
    realBook();
  }
  for (auto _ : state) {
    const double seconds = benchchild::timeSelf({"--cold-open"});
    if (seconds < 0) return state.SkipWithError("the child did not show the first page");
    state.SetIterationTime(std::max(0.0, seconds - 0.5));
  }
}
BENCHMARK(BM_ColdOpenToFirstPageRealEngine)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(8)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

// The peer, cold: `mutool draw` of the first page of the same text as XHTML
// (paragraphs as the source's lines; horizontal, no ruby) at 1440 x 900 in
// a fresh process, its start included.
void BM_PeerMutoolColdFirstPage(benchmark::State& state) {
  if (std::system("command -v mutool >/dev/null 2>&1") != 0) return state.SkipWithError("mutool not installed");
  QTemporaryDir dir;
  std::string body;
  const QStringList lines = QString::fromStdString(realBookUtf8()).split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
  for (const QString& line : lines) body += "<p>" + line.toHtmlEscaped().toStdString() + "</p>\n";
  const std::string page = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<html xmlns=\"http://www.w3.org/1999/xhtml\">"
                           "<body>\n" + body + "</body></html>\n";
  const QString path = dir.filePath(QStringLiteral("book.xhtml"));
  texttest::writeFile(path, qxwriter::Bytes(page.begin(), page.end()));
  const std::string command = "mutool draw -q -W 1440 -H 900 -S 20 -F ppm -o /dev/null '" + path.toStdString() +
                              "' 1 >/dev/null 2>&1";
  for (auto _ : state) {
    QElapsedTimer clock;
    clock.start();
    if (std::system(command.c_str()) != 0) return state.SkipWithError("mutool failed");
    state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
  }
}
BENCHMARK(BM_PeerMutoolColdFirstPage)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(8)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

// The child of the cold open; exits at once after the first page: the
// teardown is not part of an open.
int coldOpenChild() {
  RealSetUp setUp;
  auto book = ZKNBookManager::sharedManager()->bookWithBookID(kRealBookID);
  if (!book) std::fprintf(stderr, "cold open: the book is not in the library\n");
  else if (!setUp.open(book)) std::fprintf(stderr, "cold open: the book did not open\n");
  else std::_Exit(0);
  std::_Exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--cold-open") == 0) return coldOpenChild();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
