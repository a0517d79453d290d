#pragma once

#include <QString>

#include "platform/core/Error.h"

namespace platform {

// Errors of URL loading: the platform's domain text and code values, so
// that code comparing against them keeps its meaning.
inline const QString UrlErrorDomain = QStringLiteral("NSURLErrorDomain");
// The failing address, without its query or user information.
inline const QString UrlErrorFailingUrlStringKey = QStringLiteral("NSErrorFailingURLStringKey");
// The HTTP status of a response that was refused (UrlErrorRangeNotHonoured).
inline const QString UrlErrorStatusCodeKey = QStringLiteral("statusCode");

inline constexpr qint64 UrlErrorUnknown = -1;
inline constexpr qint64 UrlErrorCancelled = -999;  // for callers; a cancelled connection itself tells nothing
inline constexpr qint64 UrlErrorBadUrl = -1000;
inline constexpr qint64 UrlErrorTimedOut = -1001;  // no byte moved for the request's time-out interval
inline constexpr qint64 UrlErrorUnsupportedUrl = -1002;
inline constexpr qint64 UrlErrorCannotFindHost = -1003;
inline constexpr qint64 UrlErrorCannotConnectToHost = -1004;
inline constexpr qint64 UrlErrorNetworkConnectionLost = -1005;  // also a body shorter than announced
inline constexpr qint64 UrlErrorHttpTooManyRedirects = -1007;
inline constexpr qint64 UrlErrorNotConnectedToInternet = -1009;
inline constexpr qint64 UrlErrorBadServerResponse = -1011;
inline constexpr qint64 UrlErrorInsecureRedirect = -1022;  // an https request redirected to http
inline constexpr qint64 UrlErrorSecureConnectionFailed = -1200;
inline constexpr qint64 UrlErrorServerCertificateUntrusted = -1202;
// Ours: a ranged request answered with the whole entity (status 200) or with
// another range than asked. Nothing of the body is delivered; the caller may
// restart without a range or give up.
inline constexpr qint64 UrlErrorRangeNotHonoured = -30001;
// Ours: a byte range of length 0 or one past the largest offset.
inline constexpr qint64 UrlErrorInvalidRange = -30002;

}  // namespace platform
