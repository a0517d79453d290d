/*
 * Loads one http or https reply into memory under a size limit and a deadline. start builds the
 * connection and its timer; the connection's callbacks then check the status, gather bytes in
 * data_ and end in didFinish or didFail. Those two may destroy the object, so a life token is
 * tested before members are touched again.
 */
#include "downloads/ZKNDataDownloader.h"

#include "foundation/ZKNReachability.h"
#include "platform/core/UrlError.h"

ZKNDataDownloader::~ZKNDataDownloader() { setConnection(nullptr); }

void ZKNDataDownloader::start() {
  const QString scheme = url_.scheme().toLower();
  if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
    didFail(ZKNDownloadConnectionError());
    return;
  }
  if (!ZKNReachability::sharedReachability().isReacable()) {
    didFail(ZKNDownloadNotReachableError());
    return;
  }
  setConnection(std::make_unique<platform::UrlConnection>(platform::UrlRequest(url_, 120.0), static_cast<platform::UrlConnectionDelegate*>(this)));
  if (deadline_ > 0) {
    std::weak_ptr<int> alive = lifeToken();
    // The token is tested first, because connection_ may be read only while the object still
    // exists.
    deadlineTimer_ = platform::Timer::scheduledTimer(deadline_, false, [this, alive](platform::Timer&) {
      if (alive.expired() || !connection_) return;
      failNow(platform::Error(platform::UrlErrorDomain, platform::UrlErrorTimedOut,
                              {{platform::LocalizedDescriptionKey, QStringLiteral("The reply did not end in time.")}}));
    });
  }
}

// The connection, timer and buffer go before didFail, so isDownloading is already false when the
// failure is heard, and nothing here runs after it.
void ZKNDataDownloader::failNow(const platform::Error& error) {
  setConnection(nullptr);
  didFail(error);
}

void ZKNDataDownloader::cancel() {
  if (connection_) setConnection(nullptr);
}

void ZKNDataDownloader::setConnection(std::unique_ptr<platform::UrlConnection> connection) {
  if (deadlineTimer_) deadlineTimer_->invalidate();
  deadlineTimer_.reset();
  if (connection_) connection_->cancel();
  connection_.reset();
  data_.clear();
  if (!connection) return;
  connection_ = std::move(connection);
  data_ = QByteArray("");
}

void ZKNDataDownloader::didReceiveResponse(platform::UrlConnection&, const platform::UrlResponse& response) {
  const int status = response.statusCode();
  if (status >= 200 && status <= 299) return;
  connection_->cancel();
  connection_.reset();
  didFail(ZKNDownloadHTTPStatusError(status));
}

void ZKNDataDownloader::didReceiveData(platform::UrlConnection&, const QByteArray& data) {
  // Written as a subtraction so that the sum cannot overflow. With a limit of 100 and 90 bytes
  // held, a chunk of 10 passes and one of 11 fails.
  if (qint64(data.size()) > maximumLength_ - qint64(data_.size())) {
    failNow(ZKNDownloadHTTPStatusError(-1));
    return;
  }
  data_ += data;
}

void ZKNDataDownloader::didFinishLoading(platform::UrlConnection&) {
  if (deadlineTimer_) deadlineTimer_->invalidate();
  // The delegate reads receivedData here; the buffer stays until the next start.
  std::weak_ptr<int> alive = lifeToken();
  didFinish();
  if (!alive.expired()) connection_.reset();
}

void ZKNDataDownloader::didFailWithError(platform::UrlConnection&, const platform::Error& error) {
  if (deadlineTimer_) deadlineTimer_->invalidate();
  std::weak_ptr<int> alive = lifeToken();
  didFail(error);
  if (!alive.expired()) connection_.reset();
}
