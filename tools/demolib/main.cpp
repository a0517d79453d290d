// zk-demolib DIR: writes the demo library under DIR/data, DIR/cache and
// DIR/config. scripts/run --demo runs it once.
#include <QDir>
#include <QGuiApplication>
#include <cstdio>

#include "tools/demolib/DemoLibrary.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: zk-demolib DIR\n");
    return 2;
  }
  const QString root = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
  for (const char* sub : {"data", "cache", "config"}) QDir().mkpath(root + u'/' + QLatin1String(sub));
  qputenv("XDG_DATA_HOME", (root + "/data").toLocal8Bit());
  qputenv("XDG_CACHE_HOME", (root + "/cache").toLocal8Bit());
  qputenv("XDG_CONFIG_HOME", (root + "/config").toLocal8Bit());
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const int written = ZKWriteDemoLibrary();
  if (written < 0) return 1;
  std::printf("zk-demolib: %d books in %s\n", written, qPrintable(root));
  return 0;
}
