/*
 * Downloads from a loopback HTTP server with ZKNFileDownloader and ZKNDataDownloader, then checks
 * the delegate events, the error and the file or bytes left behind. A test registers a resource
 * under a path, points a downloader at it and lets a Recorder act as delegate until the download
 * ends. Pending events are then often drained, so that a late second callback would show up in the
 * recorded list. Reachability is a global switch, so it has to be on before a download that is
 * meant to reach the server.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <csignal>

#include "downloads/ZKNDataDownloader.h"
#include "downloads/ZKNFileDownloader.h"
#include "platform/core/UrlError.h"
#include "support/LoopbackHttpServer.h"
#include "tests/downloads/DownloadTestSupport.h"

using namespace downloadtest;
using testsupport::LoopbackHttpServer;
using testsupport::LoopbackResource;

namespace {

// Makes a repeatable pattern: with seed 7 the first bytes are 7, 38 and 69. As 31 is odd, 256
// neighbouring bytes are all different, so a chunk that is lost or shifted shows in a comparison
// unless the shift is a multiple of 256.
std::string bytes(size_t n, unsigned seed = 7) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = char((i * 31 + seed) & 0xFF);
  return s;
}

// A missing key reads as 0, so an error without a status cannot match an expected 404, 500 or -1.
qint64 httpStatus(const platform::Error& e) { return e.userInfo().value(ZKNDownloadHTTPStatusCodeKey).toLongLong(); }

class FileDownloaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set anew for each test, because one test below switches it off.
    setReachable(true);
    ASSERT_TRUE(dir.isValid());
    path = dir.filePath(QStringLiteral("out.bin"));
  }
  // Runs one download to its end.
  void run(ZKNFileDownloader& d) {
    // A failed ASSERT leaves this helper but not the calling test, whose own checks still run.
    ASSERT_TRUE(runToEnd(d, recorder));
    zktest::drainEvents();  // nothing more may follow
  }

  // These members outlive the downloaders, which are locals of the test bodies, so the server and
  // the delegate are still there when a downloader is destroyed.
  LoopbackHttpServer server;
  QTemporaryDir dir;
  QString path;
  Recorder recorder;
};

TEST_F(FileDownloaderTest, WholeFileAndRanges) {
  const std::string body = bytes(1000);
  server.serve("/book", LoopbackResource::of(body));

  ZKNFileDownloader whole(server.url(QStringLiteral("/book")), path);
  run(whole);
  EXPECT_EQ(recorder.events, (QStringList{"response", "finish"}));
  EXPECT_EQ(readAll(path), QByteArray::fromStdString(body));
  EXPECT_TRUE(whole.isFinished());
  EXPECT_FLOAT_EQ(whole.progress(), 1.0f);
  // Without a range set, the request carries no range at all.
  EXPECT_EQ(server.log().at(0).range, "");

  // A first part longer than the book gives the whole book.
  struct Case {
    // What was asked and what range() says afterwards: 204800 bytes asked of a 1000 byte book are
    // clamped to {0, 1000}, while {100, 50} lies inside and stays as it is.
    platform::ByteRange asked, kept;
    // The header names the last byte, not the length: 0 + 204800 - 1 = 204799 and 100 + 50 - 1 =
    // 149. It shows the range as asked, before the answer makes the clamping possible.
    std::string header;
  } cases[] = {{{0, 204800}, {0, 1000}, "bytes=0-204799"}, {{100, 50}, {100, 50}, "bytes=100-149"}};
  for (const Case& c : cases) {
    // A new Recorder, since the fixture's one still holds the events of the whole download above.
    Recorder r;
    // Makes at(0) below the request of this case.
    server.clearLog();
    ZKNFileDownloader part(server.url(QStringLiteral("/book")), path);
    part.setRange(c.asked);
    ASSERT_TRUE(runToEnd(part, r));
    EXPECT_EQ(r.events, (QStringList{"response", "finish"})) << c.header;
    EXPECT_EQ(part.range(), c.kept);
    // The size of the whole resource, even when 50 bytes of it were fetched.
    EXPECT_EQ(part.entityLength(), 1000);
    EXPECT_EQ(readAll(path), QByteArray::fromStdString(body.substr(c.kept.location, c.kept.length)));
    EXPECT_EQ(server.log().at(0).range, c.header);
  }
}

// Nothing is served at /first and /retry, so both fail before /fixed answers its own 404. The
// three failures reach the delegate as one "fail", sent after the last address has been tried.
TEST_F(FileDownloaderTest, NotFoundTriesTheFallbacksInTurn) {
  server.serve("/fixed", LoopbackResource::of("").withStatus(404));
  ZKNFileDownloader d(server.url(QStringLiteral("/first")), path);
  d.setRetryURL(server.url(QStringLiteral("/retry")));
  d.setFixedURL(server.url(QStringLiteral("/fixed")));
  run(d);
  EXPECT_EQ(recorder.events, (QStringList{"fail"}));
  EXPECT_EQ(recorder.error.code(), ZKNDownloadErrorHTTPStatus);
  EXPECT_EQ(httpStatus(recorder.error), 404);
  std::vector<std::string> paths;
  for (const auto& r : server.log()) paths.push_back(r.path);
  EXPECT_EQ(paths, (std::vector<std::string>{"/first", "/retry", "/fixed"}));
  EXPECT_FALSE(QFile::exists(path));

  // The second address answers.
  Recorder r;
  // From here /retry has a body, so the same chain ends at its second step.
  server.serve("/retry", LoopbackResource::of("found"));
  ZKNFileDownloader again(server.url(QStringLiteral("/first")), path);
  again.setRetryURL(server.url(QStringLiteral("/retry")));
  ASSERT_TRUE(runToEnd(again, r));
  EXPECT_EQ(r.events, (QStringList{"response", "finish"}));
  EXPECT_EQ(readAll(path), "found");
  // url() moves on to the address that answered and does not stay at the one given first.
  EXPECT_EQ(again.url(), server.url(QStringLiteral("/retry")));
}

// Runs each kind of bad reply through the same path and output file. Whatever the cause, there
// must be one "fail", no "finish", and no file that could be taken for a whole book.
TEST_F(FileDownloaderTest, FailuresLeaveNoFile) {
  const std::string body = bytes(300000);
  struct Case {
    const char* name;
    LoopbackResource resource;
    // Empty asks for the whole resource.
    std::optional<platform::ByteRange> range;
    QString domain;
    qint64 code;
    // A reply refused for its missing length carries -1 here, which sets it apart from a real
    // server status such as 500.
    qint64 status;  // for code 3
  } cases[] = {
      {"500", LoopbackResource::of(body).withStatus(500), {}, ZKNDownloadErrorDomain, ZKNDownloadErrorHTTPStatus, 500},
      {"no length", LoopbackResource::of(body).withoutLength(), {}, ZKNDownloadErrorDomain,
       ZKNDownloadErrorHTTPStatus, -1},
      {"cut short", LoopbackResource::of(body).cutAt(100000), {}, platform::UrlErrorDomain,
       platform::UrlErrorNetworkConnectionLost, 0},
      {"range answered 200", LoopbackResource::of(body).ignoringRanges(), platform::ByteRange{0, 1000},
       platform::UrlErrorDomain, platform::UrlErrorRangeNotHonoured, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Serving /x again replaces the resource of the previous case.
    server.serve("/x", c.resource);
    Recorder r;
    ZKNFileDownloader d(server.url(QStringLiteral("/x")), path);
    d.setRange(c.range);
    ASSERT_TRUE(runToEnd(d, r));
    zktest::drainEvents();
    // Counted rather than compared as a list, because a "response" may come before the failure,
    // depending on how far the reply got.
    EXPECT_EQ(r.events.count(QStringLiteral("fail")), 1);
    EXPECT_FALSE(r.events.contains(QStringLiteral("finish")));
    // A cut connection reaches the downloader either as a lost connection
    // or, when the transport closes the reply quietly, as a body shorter
    // than its length: both must fail the same way.
    if (std::string(c.name) == "cut short" && r.error.domain() == ZKNDownloadErrorDomain) {
      EXPECT_EQ(r.error.code(), ZKNDownloadErrorHTTPStatus);
    } else {
      EXPECT_EQ(r.error.domain(), c.domain);
      EXPECT_EQ(r.error.code(), c.code);
    }
    // Tests the expected code, not the received one, so the quietly cut reply accepted above is
    // not held to a status.
    if (c.code == ZKNDownloadErrorHTTPStatus) {
      EXPECT_EQ(httpStatus(r.error), c.status);
    }
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(d.isDownloading());
    if (std::string(c.name) == "no length") {
      // The missing length must be noticed before data is reported, as there is no total to work
      // out progress from.
      EXPECT_EQ(r.progressCalls, 0);
    }
  }
}

// One percent of this body is 30,000 bytes, so the many chunks that arrive must be gathered into
// far fewer calls.
TEST_F(FileDownloaderTest, ProgressAtMostOncePerPercent) {
  server.serve("/big", LoopbackResource::of(bytes(3'000'000)));
  ZKNFileDownloader d(server.url(QStringLiteral("/big")), path);
  struct Counting : Recorder {
    // Has to be set before the download starts, since the callback reads the progress through it.
    ZKNFileDownloader* d = nullptr;
    std::vector<int> percents;
    // The cast cuts off the fraction, so 0.479 is stored as 47. Two calls within the same percent
    // would store equal numbers and fail the strict comparison at the end.
    void downloaderDidReceiveData(ZKNDownloader*) override { percents.push_back(int(d->progress() * 100)); }
  } counting;
  counting.d = &d;
  ASSERT_TRUE(runToEnd(d, counting));
  ASSERT_FALSE(counting.percents.empty());
  EXPECT_LE(counting.percents.size(), 100u);
  for (size_t i = 1; i < counting.percents.size(); ++i) EXPECT_GT(counting.percents[i], counting.percents[i - 1]);
}

TEST_F(FileDownloaderTest, SilentDownloadTellsNothingAndWritesNothing) {
  server.serve("/slow", LoopbackResource::of(bytes(200000)).withDelay(300));
  ZKNFileDownloader d(server.url(QStringLiteral("/slow")), path);
  d.setDelegate(&recorder);
  d.start();
  // The delay on the answer leaves time for this call, so the download is silent before any data
  // arrives.
  d.slientDownload();
  EXPECT_TRUE(d.isSilent());
  // Waits on the downloader itself, because a silent one gives the recorder nothing to wait for.
  ASSERT_TRUE(spinUntil([&] { return d.isFinished(); }));
  zktest::drainEvents();
  EXPECT_EQ(recorder.events, QStringList());
  EXPECT_EQ(recorder.progressCalls, 0);
  // size() is 0 for a missing file as well as for an empty one, so either outcome passes.
  EXPECT_EQ(QFileInfo(path).size(), 0);
}

TEST_F(FileDownloaderTest, StartWhileRunningBeginsAgain) {
  const std::string body = bytes(50000);
  // The first answer is held long enough that the restart comes first, even
  // on a loaded machine.
  server.serve("/slow", {LoopbackResource::of(body).withDelay(2000), LoopbackResource::of(body)});
  ZKNFileDownloader d(server.url(QStringLiteral("/slow")), path);
  d.setDelegate(&recorder);
  d.start();
  ASSERT_TRUE(spinUntil([&] { return server.log().size() == 1; }));  // the first request is being answered
  ASSERT_TRUE(d.isDownloading());
  // Restarts while the first request is still held back. The second request takes the second
  // resource in the list, which has no delay.
  d.start();
  ASSERT_TRUE(spinUntil([&] { return recorder.ended(); }));
  zktest::drainEvents();
  // One "response" and one "finish" for two requests: the abandoned request must stay silent, and
  // its bytes must not be mixed into the file.
  EXPECT_EQ(recorder.events, (QStringList{"response", "finish"}));
  EXPECT_EQ(readAll(path), QByteArray::fromStdString(body));
  EXPECT_EQ(server.log().size(), 2u);
}

TEST_F(FileDownloaderTest, UnreachableAndOtherSchemesSendNothing) {
  server.serve("/book", LoopbackResource::of("x"));
  // Puts an earlier file at the target path, to show that a failed start removes it too.
  QFile old(path);
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.write("old");
  old.close();

  setReachable(false);
  ZKNFileDownloader d(server.url(QStringLiteral("/book")), path);
  d.setDelegate(&recorder);
  d.start();  // told at once
  // Checked without running the event loop, so the failure has to be delivered inside start().
  EXPECT_EQ(recorder.events, (QStringList{"fail"}));
  EXPECT_EQ(recorder.error.domain(), ZKNDownloadErrorDomain);
  EXPECT_EQ(recorder.error.code(), ZKNDownloadErrorNotReachable);
  EXPECT_FALSE(QFile::exists(path));
  setReachable(true);

  // A local file is never copied.
  const QString secret = dir.filePath(QStringLiteral("secret"));
  QFile s(secret);
  ASSERT_TRUE(s.open(QIODevice::WriteOnly));
  s.write("secret");
  s.close();
  Recorder r;
  // The scheme is refused before any transport is used. The failure arrives inside start() as
  // well, but with the connection code.
  ZKNFileDownloader local(QUrl::fromLocalFile(secret), path);
  local.setDelegate(&r);
  local.start();
  EXPECT_EQ(r.events, (QStringList{"fail"}));
  EXPECT_EQ(r.error.code(), ZKNDownloadErrorConnection);
  EXPECT_FALSE(QFile::exists(path));
  zktest::drainEvents();
  // Checked once at the end, so it covers both downloads.
  EXPECT_TRUE(server.log().empty());
}

// A disk that fills part way.
class FillingDownloader : public ZKNFileDownloader {
 public:
  using ZKNFileDownloader::ZKNFileDownloader;
  // How many more bytes the pretended disk takes.
  qint64 room = 0;

 protected:
  // Takes chunks until one no longer fits, writes the part that does and reports failure. With a
  // room of 300000 and chunks of 65536, four chunks leave 37856; the fifth writes those 37856
  // bytes and returns false. A partial file therefore exists when the downloader has to clean up.
  bool writeToFile(QFile& file, const QByteArray& bytes) override {
    if (bytes.size() > room) {
      file.write(bytes.constData(), room);
      room = 0;
      return false;
    }
    room -= bytes.size();
    return ZKNFileDownloader::writeToFile(file, bytes);
  }
};

TEST_F(FileDownloaderTest, FullDiskFailsWithCodeFiveAndNoFile) {
  server.serve("/big", LoopbackResource::of(bytes(1'000'000)));
  FillingDownloader d(server.url(QStringLiteral("/big")), path);
  d.room = 300000;
  run(d);
  EXPECT_EQ(recorder.events.count(QStringLiteral("fail")), 1);
  EXPECT_FALSE(recorder.events.contains(QStringLiteral("finish")));
  EXPECT_EQ(recorder.error.code(), ZKNDownloadErrorStream);
  EXPECT_FALSE(QFile::exists(path));
}

// Meets the same failure through the operating system instead of an override. The limit applies to
// the whole process and could not be raised again without privileges, so the download runs in a
// child process.
TEST(FileDownloaderDeathTest, RealFileSizeLimitFailsWithCodeFive) {
  // This style starts the test program afresh for the child instead of only forking it, so the
  // child does not begin with a copy of a process whose other threads are gone.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto child = [] {
        // Inside the child only: a file may grow to 64 KiB.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{65536, 65536};
        // With SIGXFSZ ignored, a write past the limit returns an error; otherwise the signal
        // would end the child before the downloader could react. The body of 500000 bytes is well
        // over 65536.
        setrlimit(RLIMIT_FSIZE, &limit);
        setReachable(true);
        LoopbackHttpServer server;
        server.serve("/big", LoopbackResource::of(bytes(500000)));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("out.bin"));
        Recorder r;
        ZKNFileDownloader d(server.url(QStringLiteral("/big")), path);
        d.setDelegate(&r);
        d.start();
        const bool ended = spinUntil([&] { return r.ended(); });
        const bool sound = ended && r.events == QStringList{"response", "fail"} &&
                           r.error.code() == ZKNDownloadErrorStream && !QFile::exists(path);
        // Leaves at once without running destructors; the exit status is all that the parent
        // learns.
        std::_Exit(sound ? 0 : 1);
  };
  EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), "");
}

// Endless bodies end at what was asked; a trickle ends at the stall check.
TEST_F(FileDownloaderTest, BodiesEndAtWhatWasAskedOrWhenTheyStall) {
  struct Case {
    const char* name;
    LoopbackResource resource;
    std::optional<platform::ByteRange> range;
    QString domain;
    qint64 code;
  } cases[] = {
      {"endless, no length", LoopbackResource::of("").trickling(4096, 1), {}, ZKNDownloadErrorDomain,
       ZKNDownloadErrorHTTPStatus},
      {"trickle", LoopbackResource::of("").trickling(1, 5), {}, platform::UrlErrorDomain, platform::UrlErrorTimedOut},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server.serve("/x", c.resource);
    Recorder r;
    ZKNFileDownloader d(server.url(QStringLiteral("/x")), path);
    d.setRange(c.range);
    // Both limits are set in both cases, so the expected domain and code tell which end the reply
    // came to.
    d.setMaximumLength(100000);
    d.setStallLimit(1024, 0.05);
    ASSERT_TRUE(runToEnd(d, r));
    zktest::drainEvents();
    EXPECT_EQ(r.events.count(QStringLiteral("fail")), 1);
    EXPECT_EQ(r.error.domain(), c.domain);
    EXPECT_EQ(r.error.code(), c.code);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(d.isDownloading());
  }
}

// Cancelling is silent: the file goes, and the delegate hears neither a finish nor a failure.
TEST_F(FileDownloaderTest, CancelRemovesThePartialFile) {
  server.serve("/x", LoopbackResource::of("").trickling(4096, 5));
  Recorder r;
  ZKNFileDownloader d(server.url(QStringLiteral("/x")), path);
  d.setDelegate(&r);
  d.start();
  // Waits until bytes are on disk, so that there is a partial file to remove.
  ASSERT_TRUE(spinUntil([&] { return QFileInfo(path).size() > 0; }));
  d.cancel();
  // No event loop runs in between, so the file must be gone when cancel() returns.
  EXPECT_FALSE(QFile::exists(path));
  EXPECT_FALSE(d.isDownloading());
  zktest::drainEvents();
  EXPECT_FALSE(r.ended());
}

// The memory counterpart of the test above, without the fixture, so it sets reachability itself.
// At 4096 bytes a step, the endless body reaches the cap of 65536 after 16 steps.
TEST(DataDownloader, EndlessAndStalledRepliesFail) {
  setReachable(true);
  LoopbackHttpServer server;
  server.serve("/endless", LoopbackResource::of("").trickling(4096, 1));
  server.serve("/stalled", LoopbackResource::of("").trickling(1, 5));
  struct Case {
    const char* path;
    qint64 code;
  } cases[] = {{"/endless", ZKNDownloadErrorHTTPStatus}, {"/stalled", platform::UrlErrorTimedOut}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    Recorder r;
    ZKNDataDownloader d(server.url(QString::fromLatin1(c.path)));
    d.setMaximumLength(65536);
    d.setDeadline(0.05);
    ASSERT_TRUE(runToEnd(d, r));
    zktest::drainEvents();
    // An exact list: unlike the file downloader, this one is not expected to report a "response".
    EXPECT_EQ(r.events, QStringList{QStringLiteral("fail")});
    EXPECT_EQ(r.error.code(), c.code);
    EXPECT_FALSE(d.isDownloading());
  }
}

TEST(DataDownloader, RepliesIntoMemory) {
  setReachable(true);
  LoopbackHttpServer server;
  server.serve("/descriptor", LoopbackResource::of("line 1\nline 2\n"));
  server.serve("/empty", LoopbackResource::of(""));

  struct Case {
    const char* path;
    QStringList events;
    QByteArray data;
  } cases[] = {{"/descriptor", {"finish"}, "line 1\nline 2\n"}, {"/empty", {"finish"}, ""}, {"/missing", {"fail"}, ""}};
  for (const Case& c : cases) {
    Recorder r;
    ZKNDataDownloader d(server.url(QString::fromLatin1(c.path)));
    QByteArray got;
    struct Reading : Recorder {
      ZKNDataDownloader* d;
      QByteArray* got;
      // Reads the data inside the callback, as a real delegate would, and then calls the base so
      // that the event is still recorded.
      void downloaderDidFinish(ZKNDownloader* x) override {
        *got = d->receivedData();
        Recorder::downloaderDidFinish(x);
      }
    } reading;
    reading.d = &d;
    reading.got = &got;
    ASSERT_TRUE(runToEnd(d, reading));
    zktest::drainEvents();
    EXPECT_EQ(reading.events, c.events) << c.path;
    EXPECT_EQ(got, c.data) << c.path;
    // QByteArray compares a null and an empty array as equal, so the check above cannot tell them
    // apart. An empty reply that finished must give an empty array that is not null.
    EXPECT_FALSE(got.isNull() && c.events.contains(QStringLiteral("finish")));
    if (c.events == QStringList{"fail"}) {
      EXPECT_EQ(reading.error.code(), ZKNDownloadErrorHTTPStatus);
      EXPECT_EQ(httpStatus(reading.error), 404);
    }
  }
  // Address and path are good in both calls; the null third argument alone makes create() return
  // null.
  EXPECT_EQ(ZKNImageDownloader::create(server.url(QStringLiteral("/c")), QStringLiteral("/tmp/c"), QString()), nullptr);
  EXPECT_NE(ZKNImageDownloader::create(server.url(QStringLiteral("/c")), QStringLiteral("/tmp/c"), QStringLiteral("B")),
            nullptr);
}

}  // namespace
