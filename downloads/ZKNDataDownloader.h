#pragma once

#include <QByteArray>
#include <QUrl>
#include <memory>

#include "downloads/ZKNDownloader.h"
#include "platform/core/UrlConnection.h"

// A short reply into memory (a download link's descriptor).
class ZKNDataDownloader : public ZKNDownloader, private platform::UrlConnectionDelegate {
 public:
  explicit ZKNDataDownloader(QUrl url) : url_(std::move(url)) {}
  ~ZKNDataDownloader() override;

  void start() override;
  void cancel() override;
  bool isDownloading() const override { return connection_ != nullptr; }

  const QUrl& url() const { return url_; }
  // The bytes received; empty (not null) before any arrived.
  QByteArray receivedData() const { return data_.isNull() ? QByteArray("") : data_; }

 private:
  void setConnection(std::unique_ptr<platform::UrlConnection> connection);
  void didReceiveResponse(platform::UrlConnection& connection, const platform::UrlResponse& response) override;
  void didReceiveData(platform::UrlConnection& connection, const QByteArray& data) override;
  void didFinishLoading(platform::UrlConnection& connection) override;
  void didFailWithError(platform::UrlConnection& connection, const platform::Error& error) override;

  QUrl url_;
  std::unique_ptr<platform::UrlConnection> connection_;
  QByteArray data_;
};
