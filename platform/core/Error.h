#pragma once

#include <QString>
#include <QVariantMap>

namespace platform {

// User-information keys with the platform's own values, so that errors built
// from stored dictionaries keep reading the same.
inline const QString LocalizedDescriptionKey = QStringLiteral("NSLocalizedDescription");
inline const QString LocalizedFailureReasonKey = QStringLiteral("NSLocalizedFailureReason");
inline const QString UnderlyingErrorKey = QStringLiteral("NSUnderlyingError");

// An application-side failure: a domain, a code and a user-information map.
// A default-constructed Error is "no error"; completions receive one of these
// beside their result and test it with isNull() or operator bool.
class Error {
public:
  Error() = default;
  Error(QString domain, qint64 code, QVariantMap userInfo = {})
      : domain_(std::move(domain)), code_(code), userInfo_(std::move(userInfo)) {}

  bool isNull() const { return domain_.isEmpty(); }
  explicit operator bool() const { return !isNull(); }

  const QString& domain() const { return domain_; }
  qint64 code() const { return code_; }
  const QVariantMap& userInfo() const { return userInfo_; }

  // The description from the user information, else a generic text naming
  // the domain and code.
  QString localizedDescription() const;

  bool operator==(const Error& other) const {
    return domain_ == other.domain_ && code_ == other.code_ && userInfo_ == other.userInfo_;
  }

private:
  QString domain_;
  qint64 code_ = 0;
  QVariantMap userInfo_;
};

}  // namespace platform
