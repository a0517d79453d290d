#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

#include "platform/core/UrlRequest.h"

namespace platform {

// A parsed Content-Range "bytes first-last/total" (total -1 for "*").
struct ContentRange {
  quint64 first = 0;
  quint64 last = 0;
  qint64 total = -1;
  bool operator==(const ContentRange&) const = default;
};

// The head of an HTTP answer, as the connection hands it to its delegate.
class UrlResponse {
public:
  UrlResponse() = default;
  // `url` is the address answered (after redirects).
  UrlResponse(QUrl url, int statusCode, HttpHeaderFields headers);

  const QUrl& url() const { return url_; }
  // The HTTP status; -1 for a response that is not HTTP (a default one).
  int statusCode() const { return statusCode_; }
  // Content-Length when the answer gives a valid one, else -1.
  qint64 expectedContentLength() const { return expectedContentLength_; }
  // The file name for saving the body: from Content-Disposition (filename*
  // before filename), else the last component of the URL's path, else
  // "Unknown"; always one safe path component (see safeFileName()).
  const QString& suggestedFilename() const { return suggestedFilename_; }
  // The media type of Content-Type, lower-cased, without parameters.
  QString mimeType() const;
  // The charset parameter of Content-Type, or null.
  QString textEncodingName() const;

  QByteArray valueForHttpHeaderField(const QByteArray& field) const;
  const HttpHeaderFields& allHeaderFields() const { return headers_; }
  std::optional<ContentRange> contentRange() const;

  // The file name given by a Content-Disposition value, or null.
  static QString fileNameFromContentDisposition(const QByteArray& value);
  // Reduces a name to one component that cannot leave a directory: the part
  // after the last "/" or "\", without control characters and surrounding
  // blanks; "Unknown" when that leaves nothing, "." or "..". A name of more
  // than 255 UTF-8 bytes loses the end of its stem (a short extension stays).
  static QString safeFileName(const QString& name);
  static std::optional<ContentRange> parseContentRange(const QByteArray& value);

private:
  QUrl url_;
  int statusCode_ = -1;
  HttpHeaderFields headers_;
  qint64 expectedContentLength_ = -1;
  QString suggestedFilename_;
};

}  // namespace platform
