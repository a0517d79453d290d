// Whole-file throughput of ZKNFileDownloader beside curl, and a part-wise
// download read in page order at several server delays; the loopback server
// runs in a child process, so both clients meet it as a separate server.
//   bench_downloads [delays in ms, default "0 50 200"]

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

#include "bench/downloads/BenchHome.h"
#include "downloads/ZKNFileDownloader.h"
#include "downloads/ZKNZknxFileDownloader.h"
#include "foundation/ZKNReachability.h"
#include "library/ZKNBook.h"
#include "library/ZKNBookManager.h"
#include "platform/core/NotificationCenter.h"
#include "support/LoopbackHttpServer.h"
#include "tools/qxwriter/QxPageImages.h"
#include "tools/qxwriter/QxWriter.h"
#include "zknqxlib/facades/ZKNZknxFile.h"

namespace {

// User and system time together, in seconds. With RUSAGE_CHILDREN the kernel counts only children
// that have ended and been waited for, so the server process, which runs until ServerProcess is
// destroyed, does not appear in either client's figure.
double cpuSeconds(int who) {
  rusage u{};
  getrusage(who, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The condition is checked before each turn, so one that already holds returns at once. There is
// no time limit: `done` has to become true through events handled here.
void spinUntil(const std::function<bool()>& done) {
  while (!done()) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
}

// A QX book of `pages` pages of `pageBytes` each (stored bytes, not decodable).
std::string book(int pages, size_t pageBytes) {
  qxwriter::Book b;
  b.format = 1;
  b.bookId = "BENCH";
  for (int i = 0; i < pages; ++i) {
    qxwriter::Page page;
    page.displayNumber = uint16_t(i + 1);
    page.width = 1200;
    page.height = 1700;
    qxwriter::Bytes data(pageBytes);
    // The pattern depends on the page number, so neighbouring pages differ: byte 1 is 131 on page
    // 0 and 132 on page 1.
    for (size_t k = 0; k < data.size(); ++k) data[k] = uint8_t((k * 131 + size_t(i)) & 0xFF);
    // FF D8 is the marker that opens a JPEG; writing it needs `pageBytes` to be at least 2.
    data[0] = 0xFF, data[1] = 0xD8;
    page.image = qxwriter::MakeJpegPage(data, 1200, 1700);
    b.pages.push_back(std::move(page));
  }
  qxwriter::Layout layout;
  qxwriter::Bytes bytes = qxwriter::WriteBook(b, &layout);
  const uint32_t p = 24 * uint32_t(pages);  // the page table's size, which the writer leaves 0
  // Writes `p` with the lowest byte first into the four bytes at offset 48 of the body. For 300
  // pages it is 7200, or 0x1C20, stored as 20 1C 00 00.
  for (int i = 0; i < 4; ++i) bytes[layout.body + 48 + size_t(i)] = uint8_t(p >> (8 * i));
  return std::string(bytes.begin(), bytes.end());
}

// A failure sets `ended` as well, so spinUntil returns in both cases and the caller then looks at
// `failed`.
struct Done : ZKNDownloaderDelegate {
  bool ended = false, failed = false;
  void downloaderDidFinish(ZKNDownloader*) override { ended = true; }
  void downloaderDidFail(ZKNDownloader*, const platform::Error&) override { ended = failed = true; }
};

// The loopback server in a process of its own, as curl and the product see
// a server: forked before the application starts (the child has one thread,
// the server's), serving what it was given and ending when the parent
// closes its pipe.
class ServerProcess {
 public:
  // portPipe carries the port from child to parent. Nothing is ever written to stopPipe; closing
  // its parent end is the signal to stop. If a pipe cannot be made, pid_ stays -1 and port_ 0, so
  // running() is false and the destructor has no process to wait for.
  explicit ServerProcess(const std::map<std::string, testsupport::LoopbackResource>& resources) {
    int portPipe[2], stopPipe[2];
    if (pipe(portPipe) != 0 || pipe(stopPipe) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(portPipe[0]);
      // The child must close its own copy of the writing end, or its read below would never see
      // the end of the pipe, since a writer would still be open.
      close(stopPipe[1]);
      {
        // The scope destroys the server before std::_Exit, which runs no destructors.
        testsupport::LoopbackHttpServer server;
        // Every resource is registered before the port is sent, so the parent cannot ask for a
        // path too early.
        for (const auto& [path, resource] : resources) server.serve(path, resource);
        const int port = server.port();
        if (write(portPipe[1], &port, sizeof port) != sizeof port) std::_Exit(1);
        char byte;
        // Blocks until the parent closes its end or dies; read then returns 0 and the loop ends.
        while (read(stopPipe[0], &byte, 1) > 0) {
        }
      }
      // _Exit skips the exit handlers and stdio buffers inherited from the parent, which would
      // otherwise be run or written a second time.
      std::_Exit(0);
    }
    // With the parent's writing end closed, the read below returns at once if the child dies
    // before sending its port, instead of waiting forever.
    close(portPipe[1]);
    close(stopPipe[0]);
    stop_ = stopPipe[1];
    // A failed fork or a short read leaves port_ at 0, which running() reports as not started.
    if (pid_ < 0 || read(portPipe[0], &port_, sizeof port_) != sizeof port_) port_ = 0;
    close(portPipe[0]);
  }
  ~ServerProcess() {
    // The pipe is closed before waitpid; the other way round, parent and child would wait for each
    // other.
    if (stop_ >= 0) close(stop_);
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
  }
  // A copy would close the same descriptor and wait for the same child twice.
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;
  bool running() const { return port_ > 0; }
  QUrl url(const std::string& path) const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(QString::fromStdString(path)));
  }

 private:
  pid_t pid_ = -1;
  int stop_ = -1;
  int port_ = 0;
};

// Takes a sorted copy; the vector must not be empty. Five runs give element 2, the true middle,
// and an even count gives the upper of the two middle values.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}
// Picks a measured value without interpolating: of 300 waits, q = 0.5 gives element 150 and q =
// 0.99 element 297. The bound keeps q = 1 on the last element. An empty vector is not allowed, as
// size() - 1 would wrap, so partWise tests for that first.
double percentile(std::vector<double> v, double q) {
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, size_t(q * double(v.size())))];
}

void wholeFile(const ServerProcess& server, size_t bookBytes, const QString& dir) {
  const double mb = double(bookBytes) / 1e6;
  const QString url = server.url("/big.zknx").toString();
  std::vector<double> ours, oursCpu, curl, curlCpu;
  // The two clients take turns within each run, so a slow spell of the machine is more likely to
  // touch both than one alone.
  for (int run = 0; run < 5; ++run) {
    {
      const QString path = dir + QStringLiteral("/ours.bin");
      ZKNFileDownloader d(QUrl(url), path);
      Done done;
      d.setDelegate(&done);
      const double cpu0 = cpuSeconds(RUSAGE_SELF);
      QElapsedTimer clock;
      clock.start();
      d.start();
      spinUntil([&] { return done.ended; });
      ours.push_back(mb / (double(clock.nsecsElapsed()) / 1e9));
      oursCpu.push_back(cpuSeconds(RUSAGE_SELF) - cpu0);
      if (done.failed || QFileInfo(path).size() != qint64(bookBytes)) std::fprintf(stderr, "download failed\n");
      QFile::remove(path);
    }
    {
      const QString path = dir + QStringLiteral("/curl.bin");
      const QByteArray command = QStringLiteral("curl -s -o '%1' '%2'").arg(path, url).toUtf8();
      // std::system waits for the shell and curl, so their time is in RUSAGE_CHILDREN once it
      // returns. The share of this process in starting them is added through RUSAGE_SELF.
      const double cpu0 = cpuSeconds(RUSAGE_SELF) + cpuSeconds(RUSAGE_CHILDREN);
      QElapsedTimer clock;
      clock.start();
      if (std::system(command.constData()) != 0) std::fprintf(stderr, "curl failed\n");
      curl.push_back(mb / (double(clock.nsecsElapsed()) / 1e9));
      curlCpu.push_back(cpuSeconds(RUSAGE_SELF) + cpuSeconds(RUSAGE_CHILDREN) - cpu0);
      QFile::remove(path);
    }
  }
  std::printf("whole file %.0f MB from a server process (5 runs, median; CPU is the client's alone)\n", mb);
  std::printf("  ZKNFileDownloader  %7.1f MB/s  CPU %.2f s\n", median(ours), median(oursCpu));
  std::printf("  curl -o            %7.1f MB/s  CPU %.2f s\n", median(curl), median(curlCpu));
}

// The book served at each delay: its own path, every answer delayed.
QString partWiseID(int delayMs) { return QStringLiteral("BENCH-%1").arg(delayMs, 14, 10, QChar(u'0')); }
// main registers the book under this path and partWise requests it, so both sides must build it
// here: a delay of 50 gives /BENCH-00000000000050.zknx.
std::string partWisePath(int delayMs) { return "/" + partWiseID(delayMs).toStdString() + ".zknx"; }

void partWise(const ServerProcess& server, int delayMs) {
  auto manager = ZKNBookManager::sharedManager();
  const QString id = partWiseID(delayMs);
  const std::string path = partWisePath(delayMs);

  auto run = [&](bool partial) {
    // Both runs use the same book id; without this, the second would find the files of the first.
    QDir(manager->bookDirectoryWithBookID(id)).removeRecursively();
    auto b = ZKNBook::insertNewBook(manager->objectContext());
    b->setBookID(id);
    b->setBookURL(server.url(path).toString());
    b->setDownloadType(QStringLiteral("zkdl"));
    ZKNZknxFileDownloader d(b, partial);
    Done done;
    d.setDelegate(&done);
    QElapsedTimer clock;
    // -1 stands for a moment that did not come, and is printed as such.
    double header = -1, first = -1;
    std::vector<double> waits;
    qint64 askedAt = 0;
    auto& centre = platform::NotificationCenter::defaultCenter();
    // The reader: page 0 when the header is open, the next page when one arrives.
    auto validated = centre.addObserverForName(ZKNZknxFileDownloaderHeaderValidatedNotification, &d,
                                               [&](const platform::Notification&) {
                                                 header = double(clock.nsecsElapsed()) / 1e6;
                                                 // The wait for page 0 is counted from the open
                                                 // header, not from the start of the download.
                                                 askedAt = clock.nsecsElapsed();
                                                 d.requestPage(0);
                                               });
    // The page the reader is waiting for. If page 0 arrives while 1 and 2 are already finished and
    // 3 is not, the waits gain the measured one and two zeros, `reading` stops at 3, and the next
    // wait is taken for page 3.
    qint32 reading = 0;
    auto pageDone = centre.addObserverForName(
        ZKNZknxFileDownloaderPageFinishedNotification, nullptr, [&](const platform::Notification& n) {
          auto page = static_cast<const ZKNZknxPageDownloader*>(n.object);
          // This observer names no sender, so it also hears pages of other downloaders; those are
          // dropped here. Pages of this book that arrive ahead of the reader are dropped too, and
          // are found finished by the loop below.
          if (!d.containsPageDownloader(page) || page->index() != reading) return;
          const double wait = double(clock.nsecsElapsed() - askedAt) / 1e6;
          if (first < 0) first = double(clock.nsecsElapsed()) / 1e6;
          waits.push_back(wait);
          // Pages already here cost the reader nothing.
          while (++reading < 300) {
            auto next = d.requestPage(reading);
            // Without a finished downloader the reader has to wait, and this page's own
            // notification continues the sequence.
            if (!next || !next->isFinished()) break;
            waits.push_back(0);
          }
          // The next wait starts only after the finished pages have been passed over.
          askedAt = clock.nsecsElapsed();
        });
    // The observers above read this clock, so it is started before the download that triggers
    // them.
    clock.start();
    d.start();
    spinUntil([&] { return done.ended; });
    const double total = double(clock.nsecsElapsed()) / 1e6;
    if (done.failed) std::fprintf(stderr, "part-wise download failed\n");
    if (partial)
      std::printf("  part-wise  header %7.1f ms  first page %7.1f ms  page wait p50 %6.1f p99 %6.1f ms  total %8.1f ms\n",
                  header, first, waits.empty() ? -1 : percentile(waits, 0.5), waits.empty() ? -1 : percentile(waits, 0.99),
                  total);
    else
      std::printf("  whole file                                                              total %8.1f ms\n", total);
  };
  std::printf("300 pages of 200 KB, server delay %d ms per request\n", delayMs);
  // The same book at the same delay, first in parts and then as a whole file, so that the two
  // totals can be compared.
  run(true);
  run(false);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> delays;
  for (int i = 1; i < argc; ++i) delays.push_back(std::atoi(argv[i]));
  if (delays.empty()) delays = {0, 50, 200};
  // The books are made and the server started before any thread of ours.
  std::map<std::string, testsupport::LoopbackResource> resources;
  // 200 pages of 1,000,000 bytes make a file of a little over 200 MB.
  resources["/big.zknx"] = testsupport::LoopbackResource::of(book(200, 1'000'000));
  const size_t bigBytes = resources["/big.zknx"].body.size();
  const std::string pages = book(300, 200'000);
  // Each delay gets its own copy of the same book, about 60 MB, under its own path. Its 300 pages
  // must match the limit in partWise's reading loop.
  for (int delay : delays) resources[partWisePath(delay)] = testsupport::LoopbackResource::of(pages).withDelay(delay);
  // The fork gives the child its own view of the resources, so the parent can drop its copy on the
  // next line and keep that memory out of the measurements.
  ServerProcess server(resources);
  resources.clear();
  if (!server.running()) {
    std::fprintf(stderr, "bench_downloads: the server process did not start\n");
    return 1;
  }
  QTemporaryDir home;
  // The home is set before the application object and the first use of the shared library manager,
  // so that the paths they look up already lie in the temporary directory.
  useTemporaryHome(home);
  QCoreApplication app(argc, argv);
  ZKNReachability::sharedReachability().setReachable(true);
  ZKNZknxFile::libraryInitialize();
  wholeFile(server, bigBytes, home.path());
  for (int delay : delays) partWise(server, delay);
  return 0;
}
