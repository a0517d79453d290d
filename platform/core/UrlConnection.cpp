#include "platform/core/UrlConnection.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <cmath>
#include <limits>

namespace platform {

namespace {

// One cookie store for every network manager of the process, so synchronous
// loads (on their own managers) see the session cookies of asynchronous ones.
class SharedCookieJar : public QNetworkCookieJar {
public:
  QList<QNetworkCookie> cookiesForUrl(const QUrl& url) const override {
    QMutexLocker lock(&mutex());
    return store().cookiesForUrl(url);
  }
  bool setCookiesFromUrl(const QList<QNetworkCookie>& cookies, const QUrl& url) override {
    QMutexLocker lock(&mutex());
    return store().setCookiesFromUrl(cookies, url);
  }

private:
  static QMutex& mutex() {
    static QMutex m;
    return m;
  }
  // Lives as long as the process; only touched under the mutex.
  static QNetworkCookieJar& store() {
    static QNetworkCookieJar* jar = new QNetworkCookieJar;
    return *jar;
  }
};

void configure(QNetworkAccessManager* nam) {
  nam->setCookieJar(new SharedCookieJar);  // owned by the manager
  nam->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
  nam->setTransferTimeout(0);  // the idle time-out is ours
}

// The calling thread's manager: one shared on the main thread, otherwise one
// per connection, owned through `own`.
QNetworkAccessManager* managerForThisThread(std::unique_ptr<QNetworkAccessManager>& own) {
  QCoreApplication* app = QCoreApplication::instance();
  if (app && QThread::currentThread() == app->thread()) {
    static QPointer<QNetworkAccessManager> shared;
    if (!shared) {
      shared = new QNetworkAccessManager(app);
      configure(shared);
      // Gone while the application still exists: its HTTP thread closes
      // cached (TLS) sockets on the way out, and those need the application.
      qAddPostRoutine([] { delete shared.data(); });
    }
    return shared;
  }
  own = std::make_unique<QNetworkAccessManager>();
  configure(own.get());
  return own.get();
}

QString describe(qint64 code) {
  switch (code) {
    case UrlErrorCancelled: return QStringLiteral("The load was cancelled.");
    case UrlErrorBadUrl: return QStringLiteral("The address is not valid.");
    case UrlErrorTimedOut: return QStringLiteral("The request timed out.");
    case UrlErrorUnsupportedUrl: return QStringLiteral("The address uses an unsupported scheme.");
    case UrlErrorCannotFindHost: return QStringLiteral("A server with the specified host name could not be found.");
    case UrlErrorCannotConnectToHost: return QStringLiteral("Could not connect to the server.");
    case UrlErrorNetworkConnectionLost: return QStringLiteral("The network connection was lost.");
    case UrlErrorHttpTooManyRedirects: return QStringLiteral("Too many HTTP redirects.");
    case UrlErrorNotConnectedToInternet: return QStringLiteral("The network is not available.");
    case UrlErrorBadServerResponse: return QStringLiteral("The server sent a response that could not be read.");
    case UrlErrorInsecureRedirect: return QStringLiteral("A secure request was redirected to an insecure address.");
    case UrlErrorSecureConnectionFailed: return QStringLiteral("A secure connection to the server could not be made.");
    case UrlErrorServerCertificateUntrusted: return QStringLiteral("The certificate of this server is not trusted.");
    case UrlErrorRangeNotHonoured: return QStringLiteral("The server did not send the requested part of the file.");
    case UrlErrorInvalidRange: return QStringLiteral("The requested part of the file is not valid.");
    default: return QStringLiteral("An unknown network error occurred.");
  }
}

Error makeError(qint64 code, const QUrl& url, QVariantMap extra = {}) {
  extra.insert(LocalizedDescriptionKey, describe(code));
  // Queries can carry session values; keep them out of error objects.
  extra.insert(UrlErrorFailingUrlStringKey, url.adjusted(QUrl::RemoveQuery | QUrl::RemoveUserInfo).toString());
  return Error(UrlErrorDomain, code, extra);
}

qint64 mapNetworkError(QNetworkReply::NetworkError e, bool certificateProblem) {
  using E = QNetworkReply::NetworkError;
  switch (e) {
    case E::ConnectionRefusedError:
    case E::ProxyConnectionRefusedError:
    case E::ProxyConnectionClosedError:
    case E::ProxyNotFoundError:
    case E::ProxyTimeoutError:
    case E::ProxyAuthenticationRequiredError: return UrlErrorCannotConnectToHost;
    case E::RemoteHostClosedError: return UrlErrorNetworkConnectionLost;
    case E::HostNotFoundError: return UrlErrorCannotFindHost;
    case E::TimeoutError: return UrlErrorTimedOut;
    case E::OperationCanceledError: return UrlErrorCancelled;
    case E::SslHandshakeFailedError: return certificateProblem ? UrlErrorServerCertificateUntrusted : UrlErrorSecureConnectionFailed;
    case E::TemporaryNetworkFailureError:
    case E::NetworkSessionFailedError:
    case E::BackgroundRequestNotAllowedError: return UrlErrorNotConnectedToInternet;
    case E::TooManyRedirectsError: return UrlErrorHttpTooManyRedirects;
    case E::InsecureRedirectError: return UrlErrorInsecureRedirect;
    case E::ProtocolUnknownError: return UrlErrorUnsupportedUrl;
    case E::ProtocolFailure: return UrlErrorBadServerResponse;
    default: return UrlErrorUnknown;
  }
}

// Qt reports HTTP error statuses as reply errors; for us they are answers.
bool isHttpStatusError(QNetworkReply::NetworkError e) {
  const int v = static_cast<int>(e);
  return (v >= QNetworkReply::ContentAccessDenied && v <= QNetworkReply::UnknownContentError) ||
         e == QNetworkReply::ProtocolInvalidOperationError ||
         (v >= QNetworkReply::InternalServerError && v <= QNetworkReply::UnknownServerError);
}

struct TransferCallbacks {
  std::function<void(const UrlResponse&)> response;
  std::function<void(const QByteArray&)> data;
  std::function<void()> finished;
  std::function<void(const Error&)> failed;
};

// One load over a given manager, on the manager's thread. Any callback may
// destroy the Transfer; `alive_` tells the code after the call.
class Transfer {
public:
  Transfer(QNetworkAccessManager* nam, const UrlRequest& request, TransferCallbacks callbacks)
      : nam_(nam), request_(request), cb_(std::move(callbacks)) {}
  ~Transfer() {
    *alive_ = false;
    teardown();
    if (context_) context_.release()->deleteLater();
  }

  void start();
  void cancel() {
    done_ = true;
    teardown();
  }
  bool isRunning() const { return started_ && !done_; }

private:
  void postFailure(const Error& error);
  void fail(const Error& error);
  bool ensureResponse();
  bool isRedirectInProgress() const;
  void onMetaDataChanged();
  void onReadyRead();
  void onFinished();
  void touch() {
    if (idle_ && !done_) idle_->start();
  }
  void teardown();
  bool deliverData();

  QNetworkAccessManager* nam_;
  UrlRequest request_;
  TransferCallbacks cb_;
  std::unique_ptr<QObject> context_;
  QTimer* idle_ = nullptr;
  QPointer<QNetworkReply> reply_;
  bool started_ = false;
  bool done_ = false;
  bool responded_ = false;
  bool certificateProblem_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

void Transfer::teardown() {
  if (idle_) idle_->stop();
  if (reply_) {
    QNetworkReply* r = reply_;
    reply_ = nullptr;
    QObject::disconnect(r, nullptr, nullptr, nullptr);
    r->abort();
    r->deleteLater();  // it may be emitting the signal we are in
  }
}

void Transfer::postFailure(const Error& error) {
  QMetaObject::invokeMethod(
      context_.get(),
      [this, alive = alive_, error] {
        if (*alive && !done_) fail(error);
      },
      Qt::QueuedConnection);
}

void Transfer::fail(const Error& error) {
  done_ = true;
  teardown();
  if (cb_.failed) cb_.failed(error);
}

void Transfer::start() {
  if (started_) return;
  started_ = true;
  context_ = std::make_unique<QObject>();
  const QUrl& url = request_.url();

  if (!url.isValid() || url.isRelative()) return postFailure(makeError(UrlErrorBadUrl, url));
  const QString scheme = url.scheme().toLower();
  if (scheme != u"http" && scheme != u"https") return postFailure(makeError(UrlErrorUnsupportedUrl, url));
  if (url.host().isEmpty()) return postFailure(makeError(UrlErrorBadUrl, url));

  QNetworkRequest qr(url);
  qr.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
  qr.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
  qr.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
  qr.setMaximumRedirectsAllowed(16);
  qr.setTransferTimeout(0);
  for (const auto& [name, value] : request_.allHttpHeaderFields()) {
    if (name.compare("Accept-Encoding", Qt::CaseInsensitive) == 0 || name.compare("Range", Qt::CaseInsensitive) == 0)
      continue;
    qr.setRawHeader(name, value);
  }
  // Without this Qt asks for gzip and inflates behind our back, and the byte
  // counts stop matching Content-Length.
  qr.setRawHeader("Accept-Encoding", "identity");
  if (const auto& range = request_.byteRange()) {
    constexpr quint64 maxOffset = static_cast<quint64>(std::numeric_limits<qint64>::max());
    if (range->length == 0 || range->location > maxOffset || range->length - 1 > maxOffset - range->location)
      return postFailure(makeError(UrlErrorInvalidRange, url));
    qr.setRawHeader("Range", "bytes=" + QByteArray::number(range->location) + '-' +
                                 QByteArray::number(range->location + range->length - 1));
  }
  const QByteArray& body = request_.httpBody();
  if (!body.isEmpty() && request_.valueForHttpHeaderField("Content-Type").isNull())
    qr.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/x-www-form-urlencoded"));

  const QByteArray method = request_.httpMethod().isEmpty() ? QByteArray("GET") : request_.httpMethod().toUpper();
  if (method == "GET" && body.isEmpty())
    reply_ = nam_->get(qr);
  else if (method == "HEAD")
    reply_ = nam_->head(qr);
  else
    reply_ = nam_->sendCustomRequest(qr, method, body);

  double seconds = request_.timeoutInterval();
  if (!(seconds > 0) || !std::isfinite(seconds)) seconds = UrlRequest::DefaultTimeoutInterval;
  const double ms = std::clamp(seconds * 1000.0, 1.0, static_cast<double>(std::numeric_limits<int>::max()));
  idle_ = new QTimer(context_.get());
  idle_->setSingleShot(true);
  idle_->setInterval(static_cast<int>(ms));
  QObject::connect(idle_, &QTimer::timeout, context_.get(), [this, alive = alive_] {
    if (*alive && !done_) fail(makeError(UrlErrorTimedOut, request_.url()));
  });

  QNetworkReply* r = reply_;
  QObject* ctx = context_.get();
  auto guard = [this, alive = alive_](auto f) {
    return [this, alive, f](auto&&...) {
      if (*alive && !done_) (this->*f)();
    };
  };
  QObject::connect(r, &QNetworkReply::metaDataChanged, ctx, guard(&Transfer::onMetaDataChanged));
  QObject::connect(r, &QNetworkReply::readyRead, ctx, guard(&Transfer::onReadyRead));
  QObject::connect(r, &QNetworkReply::finished, ctx, guard(&Transfer::onFinished));
  QObject::connect(r, &QNetworkReply::downloadProgress, ctx, guard(&Transfer::touch));
  QObject::connect(r, &QNetworkReply::uploadProgress, ctx, guard(&Transfer::touch));
  QObject::connect(r, &QNetworkReply::redirected, ctx, guard(&Transfer::touch));
  QObject::connect(r, &QNetworkReply::encrypted, ctx, guard(&Transfer::touch));
  QObject::connect(r, &QNetworkReply::sslErrors, ctx, [this, alive = alive_](const QList<QSslError>&) {
    if (*alive) certificateProblem_ = true;  // not ignored: the handshake fails
  });
  idle_->start();
}

// Tells the response once, after checking a ranged answer. False when the
// load ended here (refused, or the callee cancelled or destroyed it).
bool Transfer::ensureResponse() {
  if (responded_) return true;
  const QVariant status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  if (!status.isValid()) {
    fail(makeError(UrlErrorBadServerResponse, request_.url()));
    return false;
  }
  const UrlResponse response(reply_->url(), status.toInt(), reply_->rawHeaderPairs());
  if (const auto& range = request_.byteRange()) {
    const int code = response.statusCode();
    const auto got = response.contentRange();
    const bool wholeEntity = code == 200;
    const bool otherRange = code == 206 && (!got || got->first != range->location);
    if (wholeEntity || otherRange) {
      fail(makeError(UrlErrorRangeNotHonoured, request_.url(), {{UrlErrorStatusCodeKey, code}}));
      return false;
    }
  }
  responded_ = true;
  touch();
  auto alive = alive_;
  if (cb_.response) cb_.response(response);
  return *alive && !done_;
}

// A redirect the manager is about to follow is not the answer: its head and
// body are skipped and the final answer follows. Should it not be followed
// (too many, https to http) the reply fails; one that ends without an error
// is told as it is when the reply finishes.
bool Transfer::isRedirectInProgress() const {
  if (responded_ || reply_->isFinished()) return false;
  switch (reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt()) {
    case 301:
    case 302:
    case 303:
    case 305:
    case 307:
    case 308: return reply_->hasRawHeader("Location");
    default: return false;
  }
}

void Transfer::onMetaDataChanged() {
  touch();
  if (isRedirectInProgress()) return;
  if (reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) ensureResponse();
}

bool Transfer::deliverData() {
  const QByteArray bytes = reply_->readAll();
  if (bytes.isEmpty()) return true;
  auto alive = alive_;
  if (cb_.data) cb_.data(bytes);
  return *alive && !done_;
}

void Transfer::onReadyRead() {
  touch();
  if (isRedirectInProgress()) {
    reply_->readAll();
    return;
  }
  if (!ensureResponse()) return;
  deliverData();
}

void Transfer::onFinished() {
  const QNetworkReply::NetworkError e = reply_->error();
  const bool httpAnswer = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
  if (e != QNetworkReply::NoError && !(httpAnswer && isHttpStatusError(e))) {
    fail(makeError(mapNetworkError(e, certificateProblem_), request_.url()));
    return;
  }
  if (!ensureResponse()) return;
  if (!deliverData()) return;
  done_ = true;
  teardown();
  if (cb_.finished) cb_.finished();
}

}  // namespace

// ---------------------------------------------------------------------------

struct UrlConnection::Impl {
  UrlRequest request;
  UrlConnectionDelegate* delegate = nullptr;
  std::unique_ptr<QNetworkAccessManager> ownManager;  // declared before the transfer: outlives it
  std::unique_ptr<Transfer> transfer;
};

UrlConnection::UrlConnection(UrlRequest request, UrlConnectionDelegate* delegate, bool startImmediately)
    : impl_(std::make_unique<Impl>()) {
  impl_->request = std::move(request);
  impl_->delegate = delegate;
  if (startImmediately) start();
}

UrlConnection::~UrlConnection() = default;

void UrlConnection::start() {
  if (impl_->transfer) return;
  QNetworkAccessManager* nam = managerForThisThread(impl_->ownManager);
  // Nothing runs after a delegate call: it may have destroyed this object.
  TransferCallbacks cb;
  cb.response = [this](const UrlResponse& r) {
    if (impl_->delegate) impl_->delegate->didReceiveResponse(*this, r);
  };
  cb.data = [this](const QByteArray& d) {
    if (impl_->delegate) impl_->delegate->didReceiveData(*this, d);
  };
  cb.finished = [this] {
    if (impl_->delegate) impl_->delegate->didFinishLoading(*this);
  };
  cb.failed = [this](const Error& e) {
    if (impl_->delegate) impl_->delegate->didFailWithError(*this, e);
  };
  impl_->transfer = std::make_unique<Transfer>(nam, impl_->request, std::move(cb));
  impl_->transfer->start();
}

void UrlConnection::cancel() {
  if (impl_->transfer) impl_->transfer->cancel();
}

const UrlRequest& UrlConnection::originalRequest() const { return impl_->request; }

bool UrlConnection::isRunning() const { return impl_->transfer && impl_->transfer->isRunning(); }

namespace {

// Owns its connection and itself until the load ends.
class BodyCollector : public UrlConnectionDelegate {
public:
  explicit BodyCollector(UrlConnection::Completion completion) : completion_(std::move(completion)) {}
  void run(const UrlRequest& request) { connection_ = std::make_unique<UrlConnection>(request, this); }

  void didReceiveResponse(UrlConnection&, const UrlResponse& response) override { response_ = response; }
  void didReceiveData(UrlConnection&, const QByteArray& data) override { body_ += data; }
  void didFinishLoading(UrlConnection&) override { end(response_, body_, {}); }
  void didFailWithError(UrlConnection&, const Error& error) override { end({}, {}, error); }

private:
  void end(UrlResponse response, QByteArray body, Error error) {
    UrlConnection::Completion completion = std::move(completion_);
    delete this;  // the connection goes with it; nothing of it is used after this
    if (completion) completion(response, body, error);
  }

  UrlConnection::Completion completion_;
  std::unique_ptr<UrlConnection> connection_;
  UrlResponse response_;
  QByteArray body_ = QByteArray("");
};

}  // namespace

void UrlConnection::sendAsynchronousRequest(const UrlRequest& request, Completion completion) {
  (new BodyCollector(std::move(completion)))->run(request);
}

QByteArray UrlConnection::sendSynchronousRequest(const UrlRequest& request, UrlResponse* response, Error* error) {
  UrlResponse gotResponse;
  QByteArray body("");
  Error gotError;
  // The caller's thread only waits on the worker: it runs no event loop, so
  // nothing else of this thread (other loads, timers, queued calls) can run
  // inside the wait.
  std::unique_ptr<QThread> worker(QThread::create([&] {
    QNetworkAccessManager nam;
    configure(&nam);
    QEventLoop loop;
    bool done = false;
    TransferCallbacks cb;
    cb.response = [&](const UrlResponse& r) { gotResponse = r; };
    cb.data = [&](const QByteArray& d) { body += d; };
    cb.finished = [&] {
      done = true;
      loop.quit();
    };
    cb.failed = [&](const Error& e) {
      gotError = e;
      done = true;
      loop.quit();
    };
    {
      Transfer transfer(&nam, request, std::move(cb));
      transfer.start();
      if (!done) loop.exec();
    }
    // Let the transfer's deferred deletions run before the manager goes.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    nam.clearConnectionCache();
  }));
  worker->start();
  worker->wait();

  if (gotError) {
    if (response) *response = UrlResponse();
    if (error) *error = gotError;
    return {};
  }
  if (response) *response = gotResponse;
  if (error) *error = Error();
  return body;
}

}  // namespace platform
