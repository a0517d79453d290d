// Opening a library text book in its window: from the window's activation
// to the first page shown, less the half second the window waits before it
// opens the book. With the scripted renderer standing in for the engine what
// is timed is the reader's share: the book file, the reading state, markers,
// controls and the first page layers; the second run opens a Shift_JIS
// plain-text book over the real renderer and engine.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include "TextReaderFixtures.h"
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
  // A library of its own: the manager is made on first use, below.
  static QTemporaryDir home;
  static bool set = [] {
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toLocal8Bit());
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

void BM_OpenToFirstPage(benchmark::State& state) {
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
BENCHMARK(BM_OpenToFirstPage)->UseManualTime()->Iterations(8)->Unit(benchmark::kMillisecond);

// The real engine: a plain-text book of 1,600 generated lines, vertical, at
// the window's first size, opened at its first body page.
void BM_OpenToFirstPageRealEngine(benchmark::State& state) {
  openApp();
  ZKNZknxFile::libraryInitialize();
  auto manager = ZKNBookManager::sharedManager();
  ZKDocumentController controller;
  platform::DocumentController::setSharedDocumentController(&controller);
  platform::Screen::setFrameOverride(platform::Rect{0, 0, 1440, 900}, platform::Rect{0, 0, 1440, 900});
  XmdfBookRenderer::installRendererMaker();
  ZKLiteralBookWindowControllerInstall();

  const QString bookID = QStringLiteral("BENCHOPEN00000000002");
  const QString dir = manager->bookDirectoryWithBookID(bookID);
  const std::string text = zktest::to_sjis(zktools::generate_plain_book(55, 1600).utf8);
  texttest::writeFile(dir + "/book.txt", qxwriter::Bytes(text.begin(), text.end()));
  auto book = ZKNBook::insertNewBook(manager->objectContext());
  book->setBookID(bookID);
  book->setFileName(QStringLiteral("book.txt"));
  book->setBookFormat(1);
  book->setBodyFormat(QStringLiteral("xmdf"));
  book->setState(qint64(ZKNBookStateLocal));

  for (auto _ : state) {
    book->setPage(QStringLiteral("SBDY:0"));
    QElapsedTimer clock;
    clock.start();
    controller.openBooks({book});
    auto doc = controller.documentForBook(book.get());
    auto* wc = doc ? dynamic_cast<ZKLiteralBookWindowController*>(doc->windowControllers().front().get()) : nullptr;
    while (wc && !wc->isMenuInitialized()) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    state.SetIterationTime(std::max(0.0, double(clock.nsecsElapsed()) / 1e9 - 0.5));
    if (!wc || !wc->bookView()->positionForBookmark()) state.SkipWithError("the book did not open");
    controller.closeAllBookDocuments();
    QCoreApplication::processEvents();
  }
  XmdfRenderer::setRendererMaker({});
  platform::Screen::resetOverrides();
  platform::DocumentController::setSharedDocumentController(nullptr);
  ZKTextBookWindowController::maker() = nullptr;
}
BENCHMARK(BM_OpenToFirstPageRealEngine)->UseManualTime()->Iterations(8)->Unit(benchmark::kMillisecond);

}  // namespace
