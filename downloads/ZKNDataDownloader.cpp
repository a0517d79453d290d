#include "downloads/ZKNDataDownloader.h"

#include "foundation/ZKNReachability.h"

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
}

void ZKNDataDownloader::cancel() {
  if (connection_) setConnection(nullptr);
}

void ZKNDataDownloader::setConnection(std::unique_ptr<platform::UrlConnection> connection) {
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

void ZKNDataDownloader::didReceiveData(platform::UrlConnection&, const QByteArray& data) { data_ += data; }

void ZKNDataDownloader::didFinishLoading(platform::UrlConnection&) {
  // The delegate reads receivedData here; the buffer stays until the next start.
  std::weak_ptr<int> alive = lifeToken();
  didFinish();
  if (!alive.expired()) connection_.reset();
}

void ZKNDataDownloader::didFailWithError(platform::UrlConnection&, const platform::Error& error) {
  std::weak_ptr<int> alive = lifeToken();
  didFail(error);
  if (!alive.expired()) connection_.reset();
}
