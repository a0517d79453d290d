#pragma once

#include <QString>
#include <memory>

#include "platform/core/Error.h"

class ZKNDownloader;
namespace platform {
class UrlResponse;
}

// The domain of every error the downloads create.
inline const QString ZKNDownloadErrorDomain = QStringLiteral("ZKNDownloadErrorDomain");
// The HTTP status of a code-3 error (-1: not HTTP, or a body of the wrong length).
inline const QString ZKNDownloadHTTPStatusCodeKey = QStringLiteral("http status code");

enum ZKNDownloadErrorCode : qint64 {
  ZKNDownloadErrorNotReachable = 1,
  ZKNDownloadErrorConnection = 2,  // also an address that is neither http nor https
  ZKNDownloadErrorHTTPStatus = 3,
  ZKNDownloadErrorFileRemove = 4,  // also a finished file that cannot be moved to its name
  ZKNDownloadErrorStream = 5,      // writing failed (a full disk too)
  ZKNDownloadErrorMessage = 6,
  ZKNDownloadErrorBookType = 7,
  ZKNDownloadErrorBookFile = 8,  // a header that does not open, a variant without a page file
  ZKNDownloadErrorChanged = 9,   // the file changed on the server between two of its parts
};

// The text the downloads list shows for a failed download, in the user
// information of the errors that carry one (also their localized description).
inline const QString ZKNDownloadMessageKey = QStringLiteral("message");

platform::Error ZKNDownloadNotReachableError();
platform::Error ZKNDownloadConnectionError(const platform::Error& underlying = {});
platform::Error ZKNDownloadHTTPStatusError(qint64 status);
platform::Error ZKNDownloadFileRemoveError(const platform::Error& underlying = {});
platform::Error ZKNDownloadStreamError(const platform::Error& underlying = {});
platform::Error ZKNDownloadMessageError(const QString& message);
platform::Error ZKNDownloadBookTypeError();
platform::Error ZKNDownloadBookFileError();
platform::Error ZKNDownloadChangedError();

// What a downloader tells its owner. The first two are required; the others
// do nothing unless overridden. A delegate may destroy the downloader inside
// any of them.
class ZKNDownloaderDelegate {
 public:
  virtual ~ZKNDownloaderDelegate() = default;
  virtual void downloaderDidFinish(ZKNDownloader* downloader) = 0;
  // The error may be null.
  virtual void downloaderDidFail(ZKNDownloader* downloader, const platform::Error& error) = 0;
  virtual void downloaderDidReceiveResponse(ZKNDownloader* downloader, const platform::UrlResponse& response) {
    (void)downloader, (void)response;
  }
  // Progress moved by at least one whole percent.
  virtual void downloaderDidReceiveData(ZKNDownloader* downloader) { (void)downloader; }
};

// The base of every transfer of the downloads: a delegate (not owned) and the
// two ends of a transfer. Main thread only.
class ZKNDownloader {
 public:
  ZKNDownloader() = default;
  virtual ~ZKNDownloader() = default;
  ZKNDownloader(const ZKNDownloader&) = delete;
  ZKNDownloader& operator=(const ZKNDownloader&) = delete;

  // Not owned; cleared by a delegate that goes away first.
  virtual void setDelegate(ZKNDownloaderDelegate* delegate) { delegate_ = delegate; }
  ZKNDownloaderDelegate* delegate() const { return delegate_; }

  virtual void start() {}
  virtual void cancel() {}
  virtual bool isDownloading() const { return false; }
  virtual bool isFinished() const { return false; }
  virtual float progress() const { return 0; }

 protected:
  virtual void didFinish();
  virtual void didFail(const platform::Error& error);

  // Expires with this object: code that calls out and may see this
  // downloader destroyed checks it afterwards.
  std::weak_ptr<int> lifeToken() const { return life_; }

 private:
  ZKNDownloaderDelegate* delegate_ = nullptr;
  std::shared_ptr<int> life_ = std::make_shared<int>(0);
};
