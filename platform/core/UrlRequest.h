#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <optional>

namespace platform {

// A span of bytes of the entity: `location` and `length` as in a range of
// the platform (the HTTP form is bytes=location-(location + length - 1)).
struct ByteRange {
  quint64 location = 0;
  quint64 length = 0;
  bool operator==(const ByteRange&) const = default;
};

using HttpHeaderFields = QList<QPair<QByteArray, QByteArray>>;
using FormFields = QList<QPair<QString, QString>>;

// What to load. Requests never use a cache, always ask for the identity
// encoding and follow redirects (never from https to http); those are not
// settings.
class UrlRequest {
public:
  static constexpr double DefaultTimeoutInterval = 60.0;

  UrlRequest() = default;
  explicit UrlRequest(QUrl url, double timeoutInterval = DefaultTimeoutInterval)
      : url_(std::move(url)), timeoutInterval_(timeoutInterval) {}

  const QUrl& url() const { return url_; }
  void setUrl(QUrl url) { url_ = std::move(url); }

  // "GET" unless set.
  const QByteArray& httpMethod() const { return method_; }
  void setHttpMethod(QByteArray method) { method_ = std::move(method); }

  // Seconds without any byte moving (connecting, waiting, receiving) after
  // which the load fails with UrlErrorTimedOut. Not a limit on the whole
  // transfer. Zero or less means the default.
  double timeoutInterval() const { return timeoutInterval_; }
  void setTimeoutInterval(double seconds) { timeoutInterval_ = seconds; }

  const QByteArray& httpBody() const { return body_; }
  void setHttpBody(QByteArray body) { body_ = std::move(body); }

  // Header fields, compared case-insensitively. Setting a null value removes
  // the field. "Accept-Encoding" and "Range" are set by the connection.
  QByteArray valueForHttpHeaderField(const QByteArray& field) const;
  void setValue(const QByteArray& value, const QByteArray& field);
  const HttpHeaderFields& allHttpHeaderFields() const { return headers_; }

  // Asks for part of the entity with a Range header.
  const std::optional<ByteRange>& byteRange() const { return range_; }
  void setByteRange(std::optional<ByteRange> range) { range_ = range; }

  // Makes this a form POST: method "POST", Content-Type
  // application/x-www-form-urlencoded, body from formEncode().
  void setFormFields(const FormFields& fields);

  // "name=value" pairs in the given order joined with "&", both percent-encoded
  // from UTF-8: everything but letters, digits and "-._~" is escaped, so
  // ":/?#[]@!$&'()*+,;=" and "%" too. A value is encoded once, as given.
  static QByteArray formEncode(const FormFields& fields);

private:
  QUrl url_;
  QByteArray method_ = "GET";
  double timeoutInterval_ = DefaultTimeoutInterval;
  QByteArray body_;
  HttpHeaderFields headers_;
  std::optional<ByteRange> range_;
};

}  // namespace platform
