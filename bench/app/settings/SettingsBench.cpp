// The preferences window: building it up to its first offscreen frame (with
// four shops in the General page's list), and a page switch from Shelf to
// Viewer up to the next frame.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

#include "app/ZKSettingsWindowController.h"
#include "app/ZKShopsOrganizer.h"
#include "foundation/ZKWindow.h"
#include "platform/ui/View.h"

namespace {

void ensureApplication() {
  static QTemporaryDir home;
  qputenv("HOME", home.path().toUtf8());
  qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
  qputenv("XDG_CACHE_HOME", (home.path() + "/cache").toUtf8());
  qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "bench";
  static char* argv[] = {name, nullptr};
  static QApplication app(argc, argv);
  QVariantList shops;
  for (int i = 1; i <= 4; ++i) shops << ZKShopsOrganizer::shopInfo(i, QStringLiteral("Shop %1").arg(i));
  ZKShopsOrganizer::sharedOrganizer().setOriginalShopInfos(shops);
}

void BM_BuildToFirstFrame(benchmark::State& state) {
  ensureApplication();
  for (auto _ : state) {
    ZKSettingsWindowController settings;
    QImage frame = settings.settingsWindow()->contentView()->imageForBounds();
    benchmark::DoNotOptimize(frame.constBits());
  }
}
BENCHMARK(BM_BuildToFirstFrame)->Unit(benchmark::kMillisecond);

void BM_PageSwitchToFrame(benchmark::State& state) {
  ensureApplication();
  ZKSettingsWindowController settings;
  for (auto _ : state) {
    settings.shelfToolbarItemSelected(nullptr);
    settings.viewerToolbarItemSelected(nullptr);
    QImage frame = settings.settingsWindow()->contentView()->imageForBounds();
    benchmark::DoNotOptimize(frame.constBits());
  }
}
BENCHMARK(BM_PageSwitchToFrame)->Unit(benchmark::kMillisecond);

}  // namespace
