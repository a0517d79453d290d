// The download manager's picture queue (one cover at a time, at a server
// delay) and its queue insertion of trunk-room records.
//   bench_download_manager [covers, default 200] [delay ms, default 50] [records, default 1000]

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

#include "bench/downloads/BenchHome.h"
#include "downloads/ZKNDownloadManager.h"
#include "foundation/ZKNReachability.h"
#include "library/ZKNBook.h"
#include "library/ZKNBookManager.h"
#include "platform/core/NotificationCenter.h"
#include "support/LoopbackHttpServer.h"
#include "tests/downloads/TrunkRecord.h"

namespace {

void spinUntil(const std::function<bool()>& done) {
  while (!done()) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
}

QString benchBookID(int n) { return QStringLiteral("JPN-BEN%1-00").arg(n, 10, 10, QChar(u'0')); }

std::shared_ptr<downloadtest::TrunkRecord> record(int n) {
  auto r = std::make_shared<downloadtest::TrunkRecord>();
  r->id = benchBookID(n);
  r->kana = QStringLiteral("k%1").arg(n % 997, 4, 10, QChar(u'0'));
  return r;
}

void covers(testsupport::LoopbackHttpServer& server, ZKNDownloadManager& downloads, int count, int delayMs) {
  std::string cover(4096, 'c');
  for (int i = 0; i < count; ++i)
    server.serve("/covers/" + std::to_string(i) + ".jpg", testsupport::LoopbackResource::of(cover));
  server.setDelayMs(delayMs);
  int announced = 0;
  auto token = platform::NotificationCenter::defaultCenter().addObserverForName(
      ZKNDownloadManagerThumbnailDidFinishNotification, &downloads, [&](const platform::Notification&) { ++announced; });
  QElapsedTimer t;
  t.start();
  for (int i = 0; i < count; ++i)
    downloads.addThumbnailDownload(benchBookID(i), server.url(QStringLiteral("/covers/%1.jpg").arg(i)));
  const double queued = double(t.nsecsElapsed()) / 1e6;
  spinUntil([&] { return announced == count; });
  const double total = double(t.nsecsElapsed()) / 1e6;
  std::printf("covers: %d at %d ms delay, one at a time: %.0f ms total, %.1f ms per cover (%.1f ms above the delay),"
              " queueing %.2f ms, most at once on the server %d\n",
              count, delayMs, total, total / count, total / count - delayMs, queued, server.maxConcurrent());
  server.setDelayMs(0);
}

void insertion(ZKNDownloadManager& downloads, int count) {
  ZKNDownloadManager::Tiles records;
  for (int i = 0; i < count; ++i) records.push_back(record(100000 + i));
  int changes = 0;
  auto token = platform::NotificationCenter::defaultCenter().addObserverForName(
      ZKNDownloadManagerNumberOfDownloadBooksChangedNotification, &downloads,
      [&](const platform::Notification&) { ++changes; });
  QElapsedTimer t;
  t.start();
  const auto queued = downloads.prepareDownloadBooks(records, nullptr, true, false, false);
  const double ms = double(t.nsecsElapsed()) / 1e6;
  std::printf("insertion: %d trunk records queued through insertDownloadBooks in %.1f ms (%.1f us each), %zu queued,"
              " %d count notifications\n",
              count, ms, ms * 1000 / count, queued.size(), changes);
}

}  // namespace

int main(int argc, char** argv) {
  QTemporaryDir home;
  useTemporaryHome(home);
  QCoreApplication app(argc, argv);
  ZKNReachability::sharedReachability().setReachable(true);
  const int count = argc > 1 ? std::atoi(argv[1]) : 200;
  const int delay = argc > 2 ? std::atoi(argv[2]) : 50;
  const int records = argc > 3 ? std::atoi(argv[3]) : 1000;
  if (!ZKNBookManager::sharedManager()) {
    std::fprintf(stderr, "no library\n");
    return 1;
  }
  testsupport::LoopbackHttpServer server;
  auto downloads = ZKNDownloadManager::sharedManager();
  covers(server, *downloads, count, delay);
  insertion(*downloads, records);
  ZKNDownloadManager::setSharedManager(nullptr);
  return 0;
}
