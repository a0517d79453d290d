// The information pane for a local book of a 2,000-page zknx: building the
// contents with the first reload (the file is opened for the page texts),
// and a reload of the open pane (the "Last Page" row asks again).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

#include "sidebar/ZKUtilitiesViewController.h"
#include "tests/sidebar/support/FakeSidebarNeighbours.h"

namespace {

void ensureApplication() {
  static QTemporaryDir home;
  qputenv("HOME", home.path().toUtf8());
  qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
  qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "bench";
  static char* argv[] = {name, nullptr};
  static QApplication app(argc, argv);
}

std::shared_ptr<ZKNBook> bigBook() {
  static std::shared_ptr<ZKNBook> book = [] {
    const QString id = QStringLiteral("BENCHPANE00000000001");
    auto b = sidebartest::libraryBook(id, sidebartest::zknxBytes(id.toStdString(), 2000, 1));
    b->setBookName(QStringLiteral("Large"));
    b->setWriterName(QStringLiteral("Writer"));
    b->setPage(QStringLiteral("1500"));
    b->setBookmarkIndex(QStringLiteral("900"));
    b->setComment(QString(QStringLiteral("word ")).repeated(200));
    return b;
  }();
  return book;
}

void BM_UpdateContentsAndFirstReload(benchmark::State& state) {
  ensureApplication();
  auto book = bigBook();
  ZKUtilitiesViewController pane;
  pane.view()->setFrame({0, 0, 300, 800});
  pane.outlineView()->setFrame({0, 0, 300, 800});
  for (auto _ : state) {
    pane.setObject(std::shared_ptr<ZKNShelfTile>());
    pane.setObject(book);  // a new object: contents rebuilt, file opened again
    benchmark::DoNotOptimize(pane.contents().size());
  }
}
BENCHMARK(BM_UpdateContentsAndFirstReload)->Unit(benchmark::kMillisecond);

void BM_ReloadOpenPane(benchmark::State& state) {
  ensureApplication();
  auto book = bigBook();
  ZKUtilitiesViewController pane;
  pane.view()->setFrame({0, 0, 300, 800});
  pane.outlineView()->setFrame({0, 0, 300, 800});
  pane.setObject(book);
  for (auto _ : state) pane.reloadContents();
}
BENCHMARK(BM_ReloadOpenPane)->Unit(benchmark::kMillisecond);

}  // namespace
