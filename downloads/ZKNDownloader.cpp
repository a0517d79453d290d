/*
 * Builds the errors that the downloads report and passes the two ends of a transfer on to its
 * delegate. The error functions share one helper, so they all carry the same domain and differ in
 * code and user information. A subclass does its own cleanup first and then calls the base
 * functions, which do nothing without a delegate.
 */
#include "downloads/ZKNDownloader.h"

#include <QVariant>

namespace {

platform::Error make(qint64 code, QVariantMap info = {}) {
  return platform::Error(ZKNDownloadErrorDomain, code, std::move(info));
}

// A null underlying error adds no key, so the key's presence means there is a cause to read.
QVariantMap underlyingInfo(const platform::Error& underlying) {
  QVariantMap info;
  if (underlying) info.insert(platform::UnderlyingErrorKey, QVariant::fromValue(underlying));
  return info;
}

}  // namespace

platform::Error ZKNDownloadNotReachableError() { return make(ZKNDownloadErrorNotReachable); }
platform::Error ZKNDownloadConnectionError(const platform::Error& underlying) {
  return make(ZKNDownloadErrorConnection, underlyingInfo(underlying));
}
// A negative status stands for a body of the wrong length: -1 gives the first text, 404 gives the
// second with the number filled in. The status key carries the value in both cases.
platform::Error ZKNDownloadHTTPStatusError(qint64 status) {
  const QString text = status < 0 ? QStringLiteral("The store sent a book file of the wrong length.")
                                  : QStringLiteral("The store answered with HTTP status %1.").arg(status);
  return make(ZKNDownloadErrorHTTPStatus, {{ZKNDownloadHTTPStatusCodeKey, QVariant::fromValue(status)},
                                           {platform::LocalizedDescriptionKey, text},
                                           {ZKNDownloadMessageKey, text}});
}
platform::Error ZKNDownloadFileRemoveError(const platform::Error& underlying) {
  return make(ZKNDownloadErrorFileRemove, underlyingInfo(underlying));
}
platform::Error ZKNDownloadStreamError(const platform::Error& underlying) {
  return make(ZKNDownloadErrorStream, underlyingInfo(underlying));
}
platform::Error ZKNDownloadMessageError(const QString& message) {
  return make(ZKNDownloadErrorMessage, {{platform::LocalizedDescriptionKey, message}});
}
platform::Error ZKNDownloadBookTypeError() { return make(ZKNDownloadErrorBookType); }
platform::Error ZKNDownloadBookFileError() { return make(ZKNDownloadErrorBookFile); }
platform::Error ZKNDownloadChangedError() {
  const QString text =
      QStringLiteral("The book file changed on the store while it downloaded. Download it again.");
  return make(ZKNDownloadErrorChanged,
              {{platform::LocalizedDescriptionKey, text}, {ZKNDownloadMessageKey, text}});
}

// The delegate may destroy this downloader inside the call, so nothing may touch a member after
// it.
void ZKNDownloader::didFinish() {
  if (delegate_) delegate_->downloaderDidFinish(this);
}

void ZKNDownloader::didFail(const platform::Error& error) {
  if (delegate_) delegate_->downloaderDidFail(this, error);
}
