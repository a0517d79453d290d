#pragma once

#include <QByteArray>
#include <QUrl>
#include <memory>

#include "downloads/ZKNDownloader.h"
#include "platform/core/RunLoop.h"
#include "platform/core/UrlConnection.h"

// A short reply into memory (a download link's descriptor). A reply larger
// than maximumLength fails as a body of the wrong length, and one that has
// not ended `deadline` seconds after the start fails as timed out.
class ZKNDataDownloader : public ZKNDownloader, private platform::UrlConnectionDelegate {
 public:
  explicit ZKNDataDownloader(QUrl url) : url_(std::move(url)) {}
  ~ZKNDataDownloader() override;

  void start() override;
  void cancel() override;
  bool isDownloading() const override { return connection_ != nullptr; }

  static constexpr qint64 kDefaultMaximumLength = 1 << 20;
  static constexpr double kDefaultDeadline = 120;
  qint64 maximumLength() const { return maximumLength_; }
  void setMaximumLength(qint64 bytes) { maximumLength_ = bytes; }
  double deadline() const { return deadline_; }
  // Seconds from the start; <= 0 leaves only the connection's own time-out.
  void setDeadline(double seconds) { deadline_ = seconds; }

  const QUrl& url() const { return url_; }
  // The bytes received; empty (not null) before any arrived.
  QByteArray receivedData() const { return data_.isNull() ? QByteArray("") : data_; }

 private:
  void setConnection(std::unique_ptr<platform::UrlConnection> connection);
  void didReceiveResponse(platform::UrlConnection& connection, const platform::UrlResponse& response) override;
  void didReceiveData(platform::UrlConnection& connection, const QByteArray& data) override;
  void didFinishLoading(platform::UrlConnection& connection) override;
  void didFailWithError(platform::UrlConnection& connection, const platform::Error& error) override;

  void failNow(const platform::Error& error);

  QUrl url_;
  std::unique_ptr<platform::UrlConnection> connection_;
  QByteArray data_;
  qint64 maximumLength_ = kDefaultMaximumLength;
  double deadline_ = kDefaultDeadline;
  std::shared_ptr<platform::Timer> deadlineTimer_;
};
