#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QUrl>
#include <memory>
#include <optional>

#include "downloads/ZKNDownloader.h"
#include "platform/core/RunLoop.h"
#include "platform/core/UrlConnection.h"

// One URL, or one byte range of it, into a file: the bytes go to `path` as
// they arrive, progress is told at most once per whole percent, a 404 moves on
// to `retryURL` and then `fixedURL`, and a failure or a cancel leaves no file
// at `path`. Only http and https addresses are loaded. A body is bounded by
// what was asked (the range, else the Content-Length, else maximumLength),
// and fails when fewer than stallBytes() arrive in any stallSeconds()
// (setStallLimit; 1 KB in 30 s unless set).
class ZKNFileDownloader : public ZKNDownloader, private platform::UrlConnectionDelegate {
 public:
  // None when the URL is empty or the path is.
  static std::shared_ptr<ZKNFileDownloader> create(const QUrl& url, const QString& path);
  ZKNFileDownloader() = default;
  ZKNFileDownloader(QUrl url, QString path) : url_(std::move(url)), path_(std::move(path)) {}
  ~ZKNFileDownloader() override;

  // Begins again from an empty file, also while running.
  void start() override;
  void cancel() override;
  bool isDownloading() const override { return connection_ != nullptr; }
  bool isFinished() const override { return downloadFinished_; }
  float progress() const override;

  // Drops the connection, clears the finished flag and deletes the file;
  // false (with *error, code 4) when it cannot be deleted.
  bool removeFile(platform::Error* error = nullptr);
  // Closes the file and stops telling: the transfer runs on, its bytes are
  // dropped (the name is spelled so).
  void slientDownload();
  bool isSilent() const { return silent_; }

  // The most a body without a range or a length may bring.
  static constexpr qint64 kDefaultMaximumLength = qint64(4) << 30;
  qint64 maximumLength() const { return maximumLength_; }
  void setMaximumLength(qint64 bytes) { maximumLength_ = bytes; }
  // A body that brings fewer than `bytes` in `seconds` (from the request on)
  // fails as timed out; seconds <= 0 turns the check off.
  void setStallLimit(qint64 bytes, double seconds) {
    stallBytes_ = bytes;
    stallSeconds_ = seconds;
  }
  qint64 stallBytes() const { return stallBytes_; }
  double stallSeconds() const { return stallSeconds_; }

  const QUrl& url() const { return url_; }
  void setUrl(QUrl url) { url_ = std::move(url); }
  const QUrl& retryURL() const { return retryURL_; }
  void setRetryURL(QUrl url) { retryURL_ = std::move(url); }
  const QUrl& fixedURL() const { return fixedURL_; }
  void setFixedURL(QUrl url) { fixedURL_ = std::move(url); }
  const QString& path() const { return path_; }
  void setPath(QString path) { path_ = std::move(path); }
  const std::optional<platform::ByteRange>& range() const { return range_; }
  void setRange(std::optional<platform::ByteRange> range) { range_ = range; }
  quint32 chunk() const { return chunk_; }
  void setChunk(quint32 chunk) { chunk_ = chunk; }
  const QString& suggestedFileName() const { return suggestedFileName_; }
  qint64 expectedLength() const { return expectedLength_; }
  qint64 contentLength() const { return contentLength_; }
  // The whole entity's length from the last Content-Range (-1 when none came).
  qint64 entityLength() const { return entityLength_; }

  // The entity the parts of one file must all come from: a ranged request
  // sends `validator` as If-Range, and an answer of another validator or
  // another entity length (when `entityLength` >= 0) fails as changed, the
  // whole entity sent instead of the range too.
  void setEntityCheck(QByteArray validator, qint64 entityLength) {
    validator_ = std::move(validator);
    checkedEntityLength_ = entityLength;
  }
  const QByteArray& validator() const { return validator_; }
  // The last answer's validator: its strong ETag, else its Last-Modified.
  const QByteArray& responseValidator() const { return responseValidator_; }

 protected:
  void didFail(const platform::Error& error) override;
  // Writes all of `bytes` to the open file; false on any error.
  virtual bool writeToFile(QFile& file, const QByteArray& bytes);

 private:
  void setConnection(std::unique_ptr<platform::UrlConnection> connection);
  void failStream(const QString& reason);
  void checkStall();

  void didReceiveResponse(platform::UrlConnection& connection, const platform::UrlResponse& response) override;
  void didReceiveData(platform::UrlConnection& connection, const QByteArray& data) override;
  void didFinishLoading(platform::UrlConnection& connection) override;
  void didFailWithError(platform::UrlConnection& connection, const platform::Error& error) override;

  QUrl url_;
  QUrl retryURL_;
  QUrl fixedURL_;
  QString path_;
  std::optional<platform::ByteRange> range_;
  quint32 chunk_ = 0;
  QString suggestedFileName_;
  std::unique_ptr<platform::UrlConnection> connection_;
  std::unique_ptr<QFile> stream_;
  qint64 expectedLength_ = -1;
  qint64 contentLength_ = 0;
  qint64 entityLength_ = -1;
  QByteArray validator_;
  qint64 checkedEntityLength_ = -1;
  QByteArray responseValidator_;
  bool downloadFinished_ = false;
  double postedProgress_ = 0;
  bool silent_ = false;
  qint64 maximumLength_ = kDefaultMaximumLength;
  qint64 stallBytes_ = 1024;
  double stallSeconds_ = 30;
  qint64 stallMark_ = 0;  // contentLength_ at the last check
  std::shared_ptr<platform::Timer> stallTimer_;
};

// A cover or spine picture, filed under its book.
class ZKNImageDownloader : public ZKNFileDownloader {
 public:
  // None when any of the three is empty.
  static std::shared_ptr<ZKNImageDownloader> create(const QUrl& url, const QString& path, const QString& bookID);
  ZKNImageDownloader(QUrl url, QString path, QString bookID)
      : ZKNFileDownloader(std::move(url), std::move(path)), bookID_(std::move(bookID)) {}
  const QString& bookID() const { return bookID_; }

 private:
  QString bookID_;
};
