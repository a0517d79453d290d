#include <gtest/gtest.h>
#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QStringList>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/core/UrlConnection.h"
#include "support/TestEnvironment.h"
#include "tests/support/EventLoopWaits.h"

using namespace platform;

namespace {

constexpr int kWaitMs = zktest::kLoopWaitMs;
using zktest::drainEvents;
using zktest::spinUntil;

// An HTTP server on 127.0.0.1 with its own thread. Handlers that hold a
// request open wait on hold(), which ends when the test releases them (or at
// teardown), so no handler outlives the server.
class LoopbackServer {
 public:
  explicit LoopbackServer(std::unique_ptr<httplib::Server> server = std::make_unique<httplib::Server>())
      : server_(std::move(server)) {
    // One request per connection: stop() need not wait out idle keep-alives.
    server_->set_keep_alive_max_count(1);
    // Listening from here on; connections wait in the backlog until the
    // accept loop runs.
    port_ = server_->bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] {
      server_->listen_after_bind();
      ended_ = true;
    });
  }
  ~LoopbackServer() {
    release();
    // stop() does nothing before the accept loop has begun.
    while (!server_->is_running() && !ended_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    server_->stop();
    thread_.join();
  }

  httplib::Server& http() { return *server_; }
  int port() const { return port_; }
  QUrl url(const QString& path, const QString& scheme = QStringLiteral("http")) const {
    return QUrl(QStringLiteral("%1://127.0.0.1:%2%3").arg(scheme).arg(port_).arg(path));
  }

  // Blocks a handler until release() or the time is up; true when released.
  bool hold(int ms = kWaitMs) {
    std::unique_lock lock(mutex_);
    return cv_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return released_; });
  }
  void release() {
    {
      std::lock_guard lock(mutex_);
      released_ = true;
    }
    cv_.notify_all();
  }

  // What the handlers saw, for checks from the test thread.
  void record(const httplib::Request& req) {
    std::lock_guard lock(mutex_);
    seen_.push_back(req);
  }
  std::vector<httplib::Request> seen() {
    std::lock_guard lock(mutex_);
    return seen_;
  }

 private:
  std::unique_ptr<httplib::Server> server_;
  int port_ = -1;
  std::thread thread_;
  std::atomic<bool> ended_{false};
  std::mutex mutex_;
  std::condition_variable cv_;
  bool released_ = false;
  std::vector<httplib::Request> seen_;
};

// Writes `body` in chunks without a Content-Length (so no automatic ranges).
void chunked(httplib::Response& res, std::string body, const char* type = "application/octet-stream") {
  res.set_chunked_content_provider(type, [body](size_t offset, httplib::DataSink& sink) {
    if (offset < body.size()) {
      const size_t n = std::min<size_t>(7, body.size() - offset);
      sink.write(body.data() + offset, n);
    } else {
      sink.done();
    }
    return true;
  });
}

// Records what a connection tells, as short lines.
class Recorder : public UrlConnectionDelegate {
 public:
  void didReceiveResponse(UrlConnection& c, const UrlResponse& r) override {
    events << QStringLiteral("response %1").arg(r.statusCode());
    response = r;
    if (onResponse) onResponse(c);
  }
  void didReceiveData(UrlConnection& c, const QByteArray& d) override {
    events << QStringLiteral("data");
    body += d;
    if (onData) onData(c);
  }
  void didFinishLoading(UrlConnection&) override { events << QStringLiteral("finished"); }
  void didFailWithError(UrlConnection&, const Error& e) override {
    events << QStringLiteral("failed %1").arg(e.code());
    error = e;
  }

  bool ended() const {
    return !events.isEmpty() && (events.last() == u"finished" || events.last().startsWith(u"failed"));
  }
  // The events with runs of "data" folded into one.
  QStringList shape() const {
    QStringList out;
    for (const QString& e : events)
      if (out.isEmpty() || e != u"data" || out.last() != u"data") out << e;
    return out;
  }

  QStringList events;
  UrlResponse response;
  QByteArray body;
  Error error;
  std::function<void(UrlConnection&)> onResponse, onData;
};

struct Loaded {
  QStringList shape;
  UrlResponse response;
  QByteArray body;
  Error error;
};

Loaded load(const UrlRequest& request) {
  Recorder rec;
  UrlConnection connection(request, &rec);
  EXPECT_TRUE(spinUntil([&] { return rec.ended(); })) << request.url().toString().toStdString();
  drainEvents();  // nothing may follow the end
  return {rec.shape(), rec.response, rec.body, rec.error};
}

// A loopback port bound but never listening: connections to it are refused,
// and no other process (another test running beside this one) can take it
// while the object lives.
class RefusingPort {
 public:
  RefusingPort() : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
      port_ = ntohs(address.sin_port);
    EXPECT_GT(port_, 0);
  }
  ~RefusingPort() {
    if (fd_ >= 0) ::close(fd_);
  }
  RefusingPort(const RefusingPort&) = delete;
  RefusingPort& operator=(const RefusingPort&) = delete;
  int port() const { return port_; }

 private:
  int fd_;
  int port_ = 0;
};

}  // namespace

TEST(UrlConnection, GetTellsResponseThenDataThenFinished) {
  LoopbackServer server;
  server.http().Get("/books/Sample%20Book.zkdl", [&](const httplib::Request& req, httplib::Response& res) {
    server.record(req);
    res.set_content(std::string(5000, 'x'), "text/plain; charset=\"Shift_JIS\"");
  });
  // The path as sent; httplib matches the decoded path.
  server.http().Get("/books/Sample Book.zkdl", [&](const httplib::Request& req, httplib::Response& res) {
    server.record(req);
    res.set_content(std::string(5000, 'x'), "text/plain; charset=\"Shift_JIS\"");
  });

  Recorder rec;
  UrlConnection connection(UrlRequest(server.url(QStringLiteral("/books/Sample%20Book.zkdl"))), &rec);
  EXPECT_TRUE(connection.isRunning());
  EXPECT_TRUE(rec.events.isEmpty());  // nothing inside the caller's stack
  ASSERT_TRUE(spinUntil([&] { return rec.ended(); }));
  drainEvents();
  EXPECT_EQ(rec.shape(), (QStringList{"response 200", "data", "finished"}));
  EXPECT_FALSE(connection.isRunning());
  EXPECT_EQ(rec.body, QByteArray(5000, 'x'));
  EXPECT_EQ(rec.response.expectedContentLength(), 5000);
  EXPECT_EQ(rec.response.mimeType(), QStringLiteral("text/plain"));
  EXPECT_EQ(rec.response.textEncodingName(), QStringLiteral("Shift_JIS"));
  EXPECT_EQ(rec.response.suggestedFilename(), QStringLiteral("Sample Book.zkdl"));

  const auto seen = server.seen();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].get_header_value("Accept-Encoding"), "identity");
  EXPECT_FALSE(seen[0].has_header("Range"));
}

TEST(UrlConnection, BodyArrivesAsSentAndHttpErrorsAreAnswers) {
  LoopbackServer server;
  // A gzip body stays gzip: we asked for the identity encoding, so nobody
  // inflates it behind the caller's back.
  const std::string gz("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03\x4b\x04\x00\x43\xbe\xb7\xe8\x01\x00\x00\x00",
                       21);
  server.http().Get("/gz", [&](const httplib::Request&, httplib::Response& res) {
    res.set_header("Content-Encoding", "gzip");
    res.set_content(gz, "application/octet-stream");
  });
  server.http().Get("/missing", [](const httplib::Request&, httplib::Response& res) {
    res.status = 404;
    res.set_content("no such book", "text/plain");
  });
  server.http().Get("/broken", [](const httplib::Request&, httplib::Response& res) {
    res.status = 500;
    res.set_content("oops", "text/plain");
  });
  server.http().Get("/stream", [](const httplib::Request&, httplib::Response& res) {
    chunked(res, std::string(100, 'c'));
  });
  server.http().Get(
      "/empty", [](const httplib::Request&, httplib::Response& res) { res.set_content("", "text/plain"); });

  Loaded gzip = load(UrlRequest(server.url(QStringLiteral("/gz"))));
  EXPECT_EQ(gzip.body, QByteArray::fromStdString(gz));
  EXPECT_EQ(gzip.response.expectedContentLength(), 21);

  struct Case {
    const char* path;
    QStringList shape;
    QByteArray body;
    qint64 expectedLength;
  } cases[] = {
      {"/missing", {"response 404", "data", "finished"}, "no such book", 12},
      {"/broken", {"response 500", "data", "finished"}, "oops", 4},
      {"/stream", {"response 200", "data", "finished"}, QByteArray(100, 'c'), -1},
      {"/empty", {"response 200", "finished"}, "", 0},
  };
  for (const auto& c : cases) {
    Loaded got = load(UrlRequest(server.url(QString::fromUtf8(c.path))));
    EXPECT_EQ(got.shape, c.shape) << c.path;
    EXPECT_EQ(got.body, c.body) << c.path;
    EXPECT_EQ(got.response.expectedContentLength(), c.expectedLength) << c.path;
  }
}

TEST(UrlConnection, PostSendsTheFormBody) {
  LoopbackServer server;
  server.http().Post("/login", [&](const httplib::Request& req, httplib::Response& res) {
    server.record(req);
    res.set_content("ok:" + req.body, "text/plain");
  });

  UrlRequest request(server.url(QStringLiteral("/login")));
  request.setFormFields(
      {{QStringLiteral("id"), QStringLiteral("a@b.jp")}, {QStringLiteral("pw"), QStringLiteral("x y&z=本")}});
  EXPECT_EQ(request.httpMethod(), QByteArray("POST"));

  bool done = false;
  QByteArray body;
  UrlResponse response;
  Error error;
  UrlConnection::sendAsynchronousRequest(request,
                                         [&](const UrlResponse& r, const QByteArray& b, const Error& e) {
                                           response = r;
                                           body = b;
                                           error = e;
                                           done = true;
                                         });
  EXPECT_FALSE(done);
  ASSERT_TRUE(spinUntil([&] { return done; }));
  EXPECT_TRUE(error.isNull());
  EXPECT_EQ(response.statusCode(), 200);
  EXPECT_EQ(body, QByteArray("ok:id=a%40b.jp&pw=x%20y%26z%3D%E6%9C%AC"));
  const auto seen = server.seen();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].method, "POST");
  EXPECT_EQ(seen[0].get_header_value("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(seen[0].get_header_value("Accept-Encoding"), "identity");
}

TEST(UrlConnection, RedirectsAreFollowedAndNothingIsCached) {
  LoopbackServer server;
  std::atomic<int> hits{0};
  server.http().Get("/old",
                    [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/moved", 302); });
  server.http().Get("/moved", [](const httplib::Request&, httplib::Response& res) {
    res.set_redirect("/files/book.zip", 301);
  });
  server.http().Get("/files/book.zip", [&](const httplib::Request& req, httplib::Response& res) {
    server.record(req);
    res.set_header("Cache-Control", "public, max-age=86400");
    res.set_header("ETag", "\"v1\"");
    res.set_header("Last-Modified", "Mon, 01 Jan 2024 00:00:00 GMT");
    res.set_content(std::to_string(++hits), "application/zip");
  });
  server.http().Get("/loop",
                    [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/loop", 302); });

  Loaded first = load(UrlRequest(server.url(QStringLiteral("/old"))));
  EXPECT_EQ(first.shape, (QStringList{"response 200", "data", "finished"}));
  EXPECT_EQ(first.response.url().path(), QStringLiteral("/files/book.zip"));
  EXPECT_EQ(first.response.suggestedFilename(), QStringLiteral("book.zip"));
  EXPECT_EQ(first.body, QByteArray("1"));

  Loaded second = load(UrlRequest(server.url(QStringLiteral("/files/book.zip"))));
  EXPECT_EQ(second.body, QByteArray("2"));  // went to the server again
  for (const auto& req : server.seen()) {
    EXPECT_FALSE(req.has_header("If-None-Match"));
    EXPECT_FALSE(req.has_header("If-Modified-Since"));
  }

  Loaded loop = load(UrlRequest(server.url(QStringLiteral("/loop"))));
  EXPECT_EQ(loop.shape, (QStringList{QStringLiteral("failed %1").arg(UrlErrorHttpTooManyRedirects)}));
}

TEST(UrlConnection, RangeRequestsAcceptOnlyTheAskedPart) {
  LoopbackServer server;
  const std::string entity = "0123456789abcdefghij";
  // httplib answers ranges of a plain body with 206 by itself.
  server.http().Get("/honours", [&](const httplib::Request& req, httplib::Response& res) {
    server.record(req);
    res.set_content(entity, "application/octet-stream");
  });
  server.http().Get("/ignores", [&](const httplib::Request&, httplib::Response& res) {
    res.status = 200;
    chunked(res, entity);
  });
  server.http().Get("/elsewhere", [&](const httplib::Request&, httplib::Response& res) {
    res.status = 206;
    res.set_header("Content-Range", "bytes 0-4/20");
    chunked(res, entity.substr(0, 5));
  });
  server.http().Get("/unsatisfiable", [&](const httplib::Request&, httplib::Response& res) {
    res.status = 416;
    res.set_header("Content-Range", "bytes */20");
    chunked(res, "");
  });

  auto ranged = [&](const char* path, ByteRange range) {
    UrlRequest request(server.url(QString::fromUtf8(path)));
    request.setByteRange(range);
    return load(request);
  };

  Loaded part = ranged("/honours", {5, 5});
  EXPECT_EQ(part.shape, (QStringList{"response 206", "data", "finished"}));
  EXPECT_EQ(part.body, QByteArray("56789"));
  EXPECT_EQ(part.response.expectedContentLength(), 5);
  EXPECT_EQ(part.response.contentRange(), (ContentRange{5, 9, 20}));
  ASSERT_EQ(server.seen().size(), 1u);
  EXPECT_EQ(server.seen()[0].get_header_value("Range"), "bytes=5-9");

  const QString refused = QStringLiteral("failed %1").arg(UrlErrorRangeNotHonoured);
  Loaded whole = ranged("/ignores", {5, 5});
  EXPECT_EQ(whole.shape, QStringList{refused});  // no response, no bytes of the whole entity
  EXPECT_TRUE(whole.body.isEmpty());
  EXPECT_EQ(whole.error.userInfo().value(UrlErrorStatusCodeKey).toInt(), 200);

  Loaded other = ranged("/elsewhere", {5, 5});
  EXPECT_EQ(other.shape, QStringList{refused});
  EXPECT_EQ(other.error.userInfo().value(UrlErrorStatusCodeKey).toInt(), 206);

  Loaded unsatisfiable = ranged("/unsatisfiable", {30, 5});
  EXPECT_EQ(unsatisfiable.shape, (QStringList{"response 416", "finished"}));

  // Ranges that cannot be written as a header fail before anything is sent.
  const QString invalid = QStringLiteral("failed %1").arg(UrlErrorInvalidRange);
  EXPECT_EQ(ranged("/honours", {5, 0}).shape, QStringList{invalid});
  EXPECT_EQ(ranged("/honours", {1, std::numeric_limits<quint64>::max()}).shape, QStringList{invalid});
  EXPECT_EQ(ranged("/honours", {std::numeric_limits<quint64>::max(), 1}).shape, QStringList{invalid});
  EXPECT_EQ(server.seen().size(), 1u);
}

TEST(UrlConnection, IdleTimeOutIsNotAWholeTransferLimit) {
  LoopbackServer server;
  // Bytes 0.15 s apart for longer in all than the time-out, never idle for
  // more than a twentieth of it: a loaded machine stretches the gaps, not
  // that far.
  server.http().Get("/drip", [&](const httplib::Request&, httplib::Response& res) {
    res.set_content_provider(24, "application/octet-stream", [&](size_t, size_t, httplib::DataSink& sink) {
      server.hold(150);
      return sink.write("d", 1);
    });
  });
  UrlRequest request(server.url(QStringLiteral("/drip")), 3);
  QElapsedTimer clock;
  clock.start();
  Loaded got = load(request);
  EXPECT_EQ(got.shape, (QStringList{"response 200", "data", "finished"}));
  EXPECT_EQ(got.body, QByteArray(24, 'd'));
  EXPECT_GT(clock.elapsed(), 3000);
}

TEST(UrlConnection, IdleTimeOutEndsAStalledLoad) {
  LoopbackServer server;
  server.http().Get("/silent", [&](const httplib::Request&, httplib::Response& res) {
    server.hold();
    res.set_content("late", "text/plain");
  });
  server.http().Get("/stalls", [&](const httplib::Request&, httplib::Response& res) {
    res.set_content_provider(100, "application/octet-stream",
                             [&](size_t offset, size_t, httplib::DataSink& sink) {
                               if (offset == 0) return sink.write("0123456789", 10);
                               server.hold();
                               return false;
                             });
  });
  const QString timedOut = QStringLiteral("failed %1").arg(UrlErrorTimedOut);

  QElapsedTimer clock;
  clock.start();
  Loaded silent = load(UrlRequest(server.url(QStringLiteral("/silent")), 0.4));
  EXPECT_EQ(silent.shape, QStringList{timedOut});
  EXPECT_GE(clock.elapsed(), 300);  // timers may fire a little early
  EXPECT_EQ(silent.error.domain(), UrlErrorDomain);

  Loaded stalled = load(UrlRequest(server.url(QStringLiteral("/stalls")), 0.4));
  EXPECT_EQ(stalled.shape, (QStringList{"response 200", "data", timedOut}));
  EXPECT_EQ(stalled.body, QByteArray("0123456789"));

  // The synchronous form keeps the same time-out on its worker thread.
  Error error;
  EXPECT_TRUE(UrlConnection::sendSynchronousRequest(UrlRequest(server.url(QStringLiteral("/silent")), 0.4),
                                                    nullptr, &error)
                  .isNull());
  EXPECT_EQ(error.code(), UrlErrorTimedOut);
}

TEST(UrlConnection, NothingIsToldAfterCancelOrDestruction) {
  LoopbackServer server;
  server.http().Get(
      "/big", [](const httplib::Request&, httplib::Response& res) { chunked(res, std::string(4000, 'b')); });

  {  // cancelled before the loop runs
    Recorder rec;
    UrlConnection c(UrlRequest(server.url(QStringLiteral("/big"))), &rec);
    c.cancel();
    EXPECT_FALSE(c.isRunning());
    drainEvents();
    EXPECT_TRUE(rec.events.isEmpty());
  }
  {  // cancelled by the delegate on the response
    Recorder rec;
    rec.onResponse = [](UrlConnection& c) { c.cancel(); };
    UrlConnection c(UrlRequest(server.url(QStringLiteral("/big"))), &rec);
    ASSERT_TRUE(spinUntil([&] { return !rec.events.isEmpty(); }));
    drainEvents();
    EXPECT_EQ(rec.events, QStringList{"response 200"});
  }
  {  // destroyed by the delegate inside the first data
    Recorder rec;
    auto c = std::make_unique<UrlConnection>(UrlRequest(server.url(QStringLiteral("/big"))), &rec);
    rec.onData = [&](UrlConnection&) { c.reset(); };
    ASSERT_TRUE(spinUntil([&] { return !c; }));
    drainEvents();
    EXPECT_EQ(rec.events, (QStringList{"response 200", "data"}));
  }
  {  // never started
    Recorder rec;
    UrlConnection c(UrlRequest(server.url(QStringLiteral("/big"))), &rec, false);
    EXPECT_FALSE(c.isRunning());
    drainEvents();
    EXPECT_TRUE(rec.events.isEmpty());
    c.start();
    c.start();
    ASSERT_TRUE(spinUntil([&] { return rec.ended(); }));
    EXPECT_EQ(rec.shape(), (QStringList{"response 200", "data", "finished"}));
  }
}

TEST(UrlConnection, TransportFailuresAreToldWithoutAResponse) {
  LoopbackServer server;
  server.http().Get("/short", [](const httplib::Request&, httplib::Response& res) {
    res.set_content_provider(100, "application/octet-stream",
                             [](size_t offset, size_t, httplib::DataSink& sink) {
                               if (offset == 0) return sink.write("0123456789", 10);
                               return false;  // hangs up 90 bytes early
                             });
  });
  const RefusingPort refusing;
  const int closedPort = refusing.port();
  struct Case {
    QString url;
    qint64 code;
  } cases[] = {
      {QStringLiteral("http://127.0.0.1:%1/x?session=secret").arg(closedPort), UrlErrorCannotConnectToHost},
      {QStringLiteral("ftp://127.0.0.1/x"), UrlErrorUnsupportedUrl},
      {QStringLiteral("file:///etc/passwd"), UrlErrorUnsupportedUrl},
      {QStringLiteral("books/x.zip"), UrlErrorBadUrl},
      {QStringLiteral("http:///x"), UrlErrorBadUrl},
  };
  for (const auto& c : cases) {
    Loaded got = load(UrlRequest(QUrl(c.url)));
    EXPECT_EQ(got.shape, QStringList{QStringLiteral("failed %1").arg(c.code)}) << c.url.toStdString();
    EXPECT_EQ(got.error.domain(), UrlErrorDomain);
    EXPECT_FALSE(got.error.localizedDescription().isEmpty());
    EXPECT_FALSE(got.error.userInfo().value(UrlErrorFailingUrlStringKey).toString().contains(u"secret"));
  }

  // The block form completes once, with the error and no body.
  int completions = 0;
  Error asyncError;
  QByteArray asyncBody("stale");
  UrlResponse asyncResponse(QUrl(QStringLiteral("http://stale/")), 200, {});
  UrlConnection::sendAsynchronousRequest(
      UrlRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(closedPort))),
      [&](const UrlResponse& r, const QByteArray& b, const Error& e) {
        ++completions;
        asyncResponse = r;
        asyncBody = b;
        asyncError = e;
      });
  ASSERT_TRUE(spinUntil([&] { return completions > 0; }));
  drainEvents();
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(asyncError.code(), UrlErrorCannotConnectToHost);
  EXPECT_TRUE(asyncBody.isNull());
  EXPECT_EQ(asyncResponse.statusCode(), -1);

  Loaded cut = load(UrlRequest(server.url(QStringLiteral("/short"))));
  EXPECT_EQ(cut.shape, (QStringList{"response 200", "data",
                                    QStringLiteral("failed %1").arg(UrlErrorNetworkConnectionLost)}));
}

namespace {

// A self-signed certificate for 127.0.0.1, written as PEM files.
bool writeSelfSignedCertificate(const std::string& certPath, const std::string& keyPath) {
  EVP_PKEY* key = EVP_EC_gen("P-256");
  X509* cert = X509_new();
  bool ok = key && cert;
  if (ok) {
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert), -60);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"),
                               -1, -1, 0);
    X509_set_issuer_name(cert, name);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    X509_EXTENSION* san = X509V3_EXT_conf_nid(nullptr, &ctx, NID_subject_alt_name, "IP:127.0.0.1");
    ok = san && X509_add_ext(cert, san, -1) == 1;
    X509_EXTENSION_free(san);
    ok = ok && X509_sign(cert, key, EVP_sha256()) > 0;
  }
  if (ok) {
    FILE* f = fopen(certPath.c_str(), "w");
    ok = f && PEM_write_X509(f, cert) == 1;
    if (f) fclose(f);
  }
  if (ok) {
    FILE* f = fopen(keyPath.c_str(), "w");
    ok = f && PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
    if (f) fclose(f);
  }
  X509_free(cert);
  EVP_PKEY_free(key);
  return ok;
}

}  // namespace

TEST(UrlConnection, UntrustedCertificatesAreRefused) {
  const auto dir = zktest::makeTempDir("tls");
  const std::string certPath = (dir / "cert.pem").string(), keyPath = (dir / "key.pem").string();
  ASSERT_TRUE(writeSelfSignedCertificate(certPath, keyPath));
  auto tls = std::make_unique<httplib::SSLServer>(certPath.c_str(), keyPath.c_str());
  ASSERT_TRUE(tls->is_valid());
  LoopbackServer server(std::move(tls));
  std::atomic<int> hits{0};
  server.http().Get("/secret", [&](const httplib::Request&, httplib::Response& res) {
    ++hits;
    res.set_content("secret", "text/plain");
  });

  Loaded got = load(UrlRequest(server.url(QStringLiteral("/secret"), QStringLiteral("https"))));
  EXPECT_EQ(got.shape, QStringList{QStringLiteral("failed %1").arg(UrlErrorServerCertificateUntrusted)});
  EXPECT_EQ(hits.load(), 0);

  UrlResponse response;
  Error error;
  EXPECT_TRUE(
      UrlConnection::sendSynchronousRequest(
          UrlRequest(server.url(QStringLiteral("/secret"), QStringLiteral("https"))), &response, &error)
          .isNull());
  EXPECT_EQ(error.code(), UrlErrorServerCertificateUntrusted);
  EXPECT_EQ(hits.load(), 0);
}

TEST(UrlConnection, TrustedCertificatesWorkAndHttpsNeverFallsBackToHttp) {
  const auto dir = zktest::makeTempDir("tls");
  const std::string certPath = (dir / "cert.pem").string(), keyPath = (dir / "key.pem").string();
  ASSERT_TRUE(writeSelfSignedCertificate(certPath, keyPath));
  // Trusted for this test only, as a root of the system would be.
  const QSslConfiguration saved = QSslConfiguration::defaultConfiguration();
  QSslConfiguration trusting = saved;
  trusting.addCaCertificates(QSslCertificate::fromPath(QString::fromStdString(certPath)));
  QSslConfiguration::setDefaultConfiguration(trusting);
  struct Restore {
    QSslConfiguration config;
    ~Restore() { QSslConfiguration::setDefaultConfiguration(config); }
  } restore{saved};

  LoopbackServer plain;
  std::atomic<int> plainHits{0};
  plain.http().Get("/x", [&](const httplib::Request&, httplib::Response& res) {
    ++plainHits;
    res.set_content("insecure", "text/plain");
  });
  auto tls = std::make_unique<httplib::SSLServer>(certPath.c_str(), keyPath.c_str());
  ASSERT_TRUE(tls->is_valid());
  LoopbackServer server(std::move(tls));
  server.http().Get("/book", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("secure", "text/plain");
  });
  server.http().Get("/moved",
                    [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/book", 302); });
  const std::string downgrade = plain.url(QStringLiteral("/x")).toString().toStdString();
  server.http().Get("/downgrade", [&](const httplib::Request&, httplib::Response& res) {
    res.set_redirect(downgrade, 302);
  });

  Loaded got = load(UrlRequest(server.url(QStringLiteral("/moved"), QStringLiteral("https"))));
  EXPECT_EQ(got.shape, (QStringList{"response 200", "data", "finished"}));
  EXPECT_EQ(got.body, QByteArray("secure"));
  EXPECT_EQ(got.response.url().scheme(), QStringLiteral("https"));

  Error error;
  EXPECT_EQ(UrlConnection::sendSynchronousRequest(
                UrlRequest(server.url(QStringLiteral("/book"), QStringLiteral("https"))), nullptr, &error),
            QByteArray("secure"));
  EXPECT_TRUE(error.isNull());

  Loaded refused = load(UrlRequest(server.url(QStringLiteral("/downgrade"), QStringLiteral("https"))));
  EXPECT_EQ(refused.shape, QStringList{QStringLiteral("failed %1").arg(UrlErrorInsecureRedirect)});
  EXPECT_EQ(plainHits.load(), 0);
}

TEST(UrlConnection, SynchronousRequestWaitsWithoutRunningOtherWork) {
  LoopbackServer server;
  server.http().Post("/state", [&](const httplib::Request& req, httplib::Response& res) {
    server.hold(300);  // long enough for anything queued to have had its chance
    res.set_content("state:" + req.body, "text/plain");
  });
  server.http().Get(
      "/quick", [](const httplib::Request&, httplib::Response& res) { res.set_content("q", "text/plain"); });
  server.http().Get(
      "/empty", [](const httplib::Request&, httplib::Response& res) { res.set_content("", "text/plain"); });

  bool timerRan = false, queuedRan = false;
  QTimer::singleShot(0, [&] { timerRan = true; });
  QMetaObject::invokeMethod(
      QCoreApplication::instance(), [&] { queuedRan = true; }, Qt::QueuedConnection);
  Recorder other;
  UrlConnection otherConnection(UrlRequest(server.url(QStringLiteral("/quick"))), &other);

  UrlRequest request(server.url(QStringLiteral("/state")));
  request.setHttpMethod("POST");
  request.setHttpBody("n=1");
  UrlResponse response;
  Error error(QStringLiteral("stale"), 1);
  const QByteArray body = UrlConnection::sendSynchronousRequest(request, &response, &error);
  EXPECT_EQ(body, QByteArray("state:n=1"));
  EXPECT_TRUE(error.isNull());
  EXPECT_EQ(response.statusCode(), 200);
  EXPECT_EQ(response.expectedContentLength(), 9);
  EXPECT_FALSE(timerRan);
  EXPECT_FALSE(queuedRan);
  EXPECT_TRUE(other.events.isEmpty());

  ASSERT_TRUE(spinUntil([&] { return timerRan && queuedRan && other.ended(); }));
  EXPECT_EQ(other.shape(), (QStringList{"response 200", "data", "finished"}));

  const QByteArray empty = UrlConnection::sendSynchronousRequest(
      UrlRequest(server.url(QStringLiteral("/empty"))), &response, &error);
  EXPECT_FALSE(empty.isNull());
  EXPECT_TRUE(empty.isEmpty());

  const RefusingPort refusing;
  const QByteArray failed = UrlConnection::sendSynchronousRequest(
      UrlRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(refusing.port()))), &response, &error);
  EXPECT_TRUE(failed.isNull());
  EXPECT_EQ(error.code(), UrlErrorCannotConnectToHost);
  EXPECT_EQ(response.statusCode(), -1);
  EXPECT_TRUE(
      UrlConnection::sendSynchronousRequest(UrlRequest(QUrl(QStringLiteral("ftp://x/"))), nullptr, nullptr)
          .isNull());
}

TEST(UrlResponse, SuggestedFileNameIsOneSafeComponent) {
  struct Case {
    const char* url;
    const char* disposition;
    const char* name;
  } cases[] = {
      {"http://h/dl/Book%20One.zkdl?token=1", nullptr, "Book One.zkdl"},
      {"http://h/dl/", nullptr, "Unknown"},
      {"http://h", nullptr, "Unknown"},
      {"http://h/get", "attachment; filename=\"a; b.zip\"", "a; b.zip"},
      {"http://h/get", "attachment; filename=plain.zip", "plain.zip"},
      {"http://h/get", "attachment; filename*=UTF-8''%E6%9C%AC%201.zip; filename=\"fallback.zip\"",
       "本 1.zip"},
      {"http://h/get", "attachment; filename=\"fallback.zip\"; filename*=utf-8''%E6%9C%AC.zip", "本.zip"},
      {"http://h/get", "attachment; filename*=iso-8859-1'en'caf%E9.txt", "café.txt"},
      {"http://h/get", "attachment; filename=\"../../.bashrc\"", ".bashrc"},
      {"http://h/get", "attachment; filename=\"..\\\\..\\\\evil.exe\"", "evil.exe"},
      {"http://h/get", "attachment; filename=\"..\"", "Unknown"},
      {"http://h/get", "attachment; filename=\"/\"", "Unknown"},
      {"http://h/get",
       "attachment; filename=\"a\x01\x1f"
       "b.zip \"",
       "ab.zip"},
      {"http://h/dir/%2E%2E", nullptr, "Unknown"},
      {"http://h/dir/a%2Fb.zip", nullptr, "b.zip"},
      {"http://h/from-url.zip", "inline", "from-url.zip"},
  };
  // Names the file system cannot hold are shortened at a character boundary.
  const QString longStem =
      QString(200, QChar(u'a')) + QStringLiteral("本本本本本本本本本本本本本本本本本本本本\U0001F600");
  EXPECT_EQ(UrlResponse::safeFileName(longStem + QStringLiteral(".zkdl")),
            QString(200, QChar(u'a')) +
                QStringLiteral("本本本本本本本本本本本本本本本本.zkdl"));  // 200 + 48 + 5 bytes
  EXPECT_EQ(UrlResponse::safeFileName(QString(300, QChar(u'b'))), QString(255, QChar(u'b')));
  EXPECT_EQ(UrlResponse::safeFileName(QString(252, QChar(u'c')) + QStringLiteral("\U0001F600")),
            QString(252, QChar(u'c')));  // the 4-byte character is not split
  EXPECT_EQ(UrlResponse::safeFileName(QString(255, QChar(u'd'))), QString(255, QChar(u'd')));

  for (const auto& c : cases) {
    HttpHeaderFields headers;
    if (c.disposition)
      headers.append(qMakePair(QByteArray("Content-Disposition"), QByteArray(c.disposition)));
    UrlResponse r(QUrl(QString::fromUtf8(c.url)), 200, headers);
    EXPECT_EQ(r.suggestedFilename(), QString::fromUtf8(c.name))
        << c.url << " " << (c.disposition ? c.disposition : "");
  }
}

TEST(UrlResponse, LengthsAndRangesAreReadStrictly) {
  struct LengthCase {
    const char* value;
    qint64 expected;
  } lengths[] = {{"123", 123},
                 {" 42 ", 42},
                 {"0", 0},
                 {"-5", -1},
                 {"12a", -1},
                 {"", -1},
                 {"+7", -1},
                 {"99999999999999999999", -1},
                 {"9223372036854775807", 9223372036854775807LL}};
  for (const auto& c : lengths) {
    UrlResponse r(QUrl(QStringLiteral("http://h/x")), 200,
                  {qMakePair(QByteArray("content-length"), QByteArray(c.value))});
    EXPECT_EQ(r.expectedContentLength(), c.expected) << c.value;
  }
  EXPECT_EQ(UrlResponse(QUrl(QStringLiteral("http://h/x")), 200, {}).expectedContentLength(), -1);
  EXPECT_EQ(UrlResponse().statusCode(), -1);

  using R = std::optional<ContentRange>;
  struct RangeCase {
    const char* value;
    R expected;
  } ranges[] = {
      {"bytes 0-4/20", ContentRange{0, 4, 20}},
      {"bytes 5-9/*", ContentRange{5, 9, -1}},
      {"bytes 9-5/20", std::nullopt},
      {"bytes 0-20/20", std::nullopt},  // last byte past the total
      {"bytes */20", std::nullopt},
      {"bytes -1-4/20", std::nullopt},
      {"items 0-4/20", std::nullopt},
      {"bytes 0-18446744073709551616/*", std::nullopt},
  };
  for (const auto& c : ranges) EXPECT_EQ(UrlResponse::parseContentRange(c.value), c.expected) << c.value;
}

TEST(UrlRequest, HeadersAndFormEncoding) {
  UrlRequest r(QUrl(QStringLiteral("http://h/")));
  EXPECT_EQ(r.httpMethod(), QByteArray("GET"));
  EXPECT_EQ(r.timeoutInterval(), UrlRequest::DefaultTimeoutInterval);
  r.setValue("a", "X-Token");
  r.setValue("b", "x-token");
  EXPECT_EQ(r.allHttpHeaderFields().size(), 1);
  EXPECT_EQ(r.valueForHttpHeaderField("X-TOKEN"), QByteArray("b"));
  r.setValue(QByteArray(), "X-Token");
  EXPECT_TRUE(r.valueForHttpHeaderField("X-Token").isNull());

  EXPECT_EQ(UrlRequest::formEncode({{QStringLiteral("k"), QStringLiteral(":/?#[]@!$&'()*+,;=%")}}),
            QByteArray("k=%3A%2F%3F%23%5B%5D%40%21%24%26%27%28%29%2A%2B%2C%3B%3D%25"));
  EXPECT_EQ(UrlRequest::formEncode(
                {{QStringLiteral("a-b._~"), QStringLiteral("Az09")}, {QStringLiteral("e"), QString()}}),
            QByteArray("a-b._~=Az09&e="));
}
