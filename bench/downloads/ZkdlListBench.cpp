// A download link whose descriptor lists many books, with the downloads list
// shown: the time from the link to the list's final rows, and how often the
// list rebuilt its rows against the count notifications that asked for it.
//   bench_zkdl_list [records, default 1000]

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

#include "bench/downloads/BenchHome.h"
#include "downloads/ZKNDownloadManager.h"
#include "downloads/ZKNZkdl.h"
#include "foundation/ZKNReachability.h"
#include "library/ZKNBookManager.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Strings.h"
#include "platform/ui/Window.h"
#include "shelf/ZKDownloadsViewController.h"
#include "support/LoopbackHttpServer.h"
#include "tests/downloads/ZkdlTestSupport.h"

namespace {

void spinUntil(const std::function<bool()>& done) {
  while (!done()) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
}

QString benchBookID(int n) { return QStringLiteral("ZKDLBENCH%1").arg(n, 11, 10, QChar(u'0')); }

}  // namespace

int main(int argc, char** argv) {
  QTemporaryDir home;
  useTemporaryHome(home);
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ZKNReachability::sharedReachability().setReachable(true);
  const int count = argc > 1 ? std::atoi(argv[1]) : 1000;
  const ZKNZkdlSettings settings = downloadtest::testZkdlSettings();
  ZKNZkdlSettings::setShared(settings);

  testsupport::LoopbackHttpServer server;
  QStringList lines;
  for (int i = 0; i < count; ++i) {
    const QString id = benchBookID(i);
    lines << QStringLiteral("Book %1").arg(i) << downloadtest::zkdlIDLine(id)
          << server.url(QStringLiteral("/books/%1.zknx").arg(id)).toString();
  }
  lines << QStringLiteral("end");
  server.serve("/d", testsupport::LoopbackResource::of(platform::encodeShiftJIS(lines.join("\r\n")).toStdString()));
  // The first book stays in flight while the list is measured.
  server.serve("/books/" + benchBookID(0).toStdString() + ".zknx",
               testsupport::LoopbackResource::of(std::string(1024, 'z')).withDelay(30000));

  auto downloads = ZKNDownloadManager::sharedManager();
  ZKDownloadsViewController list;
  list.setAlertPresenter([](const QString&) {});
  platform::Window window(platform::Rect(0, 0, 320, 480), platform::WindowStyleMask::Titled);
  window.setContentViewController(std::shared_ptr<ZKDownloadsViewController>(&list, [](auto*) {}));
  window.orderFront();
  list.viewWillAppear();
  const qint64 before = list.rebuildCount();
  int changes = 0;
  auto token = platform::NotificationCenter::defaultCenter().addObserverForName(
      ZKNDownloadManagerNumberOfDownloadBooksChangedNotification, nullptr,
      [&](const platform::Notification&) { ++changes; });

  QElapsedTimer t;
  t.start();
  downloads->downloadZkdlLink(downloadtest::encodeZkdl(downloadtest::zkdlHeader(QStringLiteral("02")),
                                                       server.url(QStringLiteral("/d")).toString().toLatin1(),
                                                       settings));
  spinUntil([&] { return qint64(list.downloadingBooks().size()) == count && downloads->zkdlDownloaders().empty(); });
  const double ms = double(t.nsecsElapsed()) / 1e6;
  const qint64 rebuilds = list.rebuildCount() - before;
  std::printf("zkdl list: %d records, final rows after %.1f ms (%.1f us a record); %lld row rebuilds for %d count"
              " notifications (one rebuild each without coalescing)\n",
              count, ms, ms * 1000 / count, static_cast<long long>(rebuilds), changes);
  window.setContentViewController(nullptr);
  downloads->cancel();
  return 0;
}
