/*
 * Transfers an http or https address, or one byte range of it, into a file and tells the delegate
 * how it ended. start() clears the previous attempt and opens a connection, whose callbacks then
 * check the response, write the bytes and compare the final length. The connection, its stall
 * timer and the open file live and end together in setConnection. Failures go through didFail,
 * which deletes the partial file before the delegate hears of them. A silent transfer runs through
 * the same checks but writes and reports nothing.
 */
#include "downloads/ZKNFileDownloader.h"

#include <QVariant>
#include <cmath>

#include "foundation/ZKNReachability.h"
#include "platform/core/RunLoop.h"
#include "platform/core/UrlError.h"

namespace {

constexpr double kTimeout = 120.0;

// An address without a scheme has an empty one here and is refused as well.
bool isLoadable(const QUrl& url) {
  const QString scheme = url.scheme().toLower();
  return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

platform::Error fileError(const QFile& file) {
  return platform::Error(QStringLiteral("NSPOSIXErrorDomain"), qint64(file.error()),
                         {{platform::LocalizedDescriptionKey, file.errorString()}});
}

}  // namespace

// Returns null for an empty address or path, so the caller has to test the result.
std::shared_ptr<ZKNFileDownloader> ZKNFileDownloader::create(const QUrl& url, const QString& path) {
  if (url.isEmpty() || path.isEmpty()) return nullptr;
  return std::make_shared<ZKNFileDownloader>(url, path);
}

std::shared_ptr<ZKNImageDownloader> ZKNImageDownloader::create(const QUrl& url, const QString& path,
                                                               const QString& bookID) {
  if (url.isEmpty() || path.isEmpty() || bookID.isEmpty()) return nullptr;
  return std::make_shared<ZKNImageDownloader>(url, path, bookID);
}

// Cancels the connection, which has this object as its delegate. The file on disk is left alone.
ZKNFileDownloader::~ZKNFileDownloader() { setConnection(nullptr); }

// Can be called again on the same object, as the 404 retry does: the old file, the counters and
// the connection are cleared first.
void ZKNFileDownloader::start() {
  removeFile();
  downloadFinished_ = false;
  contentLength_ = 0;
  entityLength_ = -1;
  setConnection(nullptr);
  postedProgress_ = 0;
  // The refusals from here on reach the delegate before start() returns, so the delegate must be
  // ready for a failure by then and may destroy this object in it.
  if (!isLoadable(url_)) {
    didFail(ZKNDownloadConnectionError());
    return;
  }
  if (!ZKNReachability::sharedReachability().isReacable()) {
    didFail(ZKNDownloadNotReachableError());
    return;
  }
  platform::UrlRequest request(url_, kTimeout);
  if (range_) {
    // A zero-length range would ask for nothing; the platform refuses it.
    if (range_->length == 0 || range_->location > quint64(INT64_MAX) - range_->length) {
      didFail(ZKNDownloadHTTPStatusError(-1));
      return;
    }
    request.setByteRange(*range_);
    // With If-Range the server sends the part if the entity still matches the validator, and the
    // whole entity with status 200 if not. didFailWithError reports that second case as a changed
    // file.
    if (!validator_.isEmpty()) request.setValue(validator_, "If-Range");
  }
  setConnection(std::make_unique<platform::UrlConnection>(std::move(request), static_cast<platform::UrlConnectionDelegate*>(this)));
}

// Without a connection nothing happens, so a finished file survives a late cancel. The delegate is
// not told of a cancel.
void ZKNFileDownloader::cancel() {
  if (!connection_) return;
  // A part of a body is no file: it goes with the transfer.
  removeFile();
}

// Stays 0 while the length is unknown or zero and becomes 1 at the finish. In between, 30 of 120
// bytes give 0.25.
float ZKNFileDownloader::progress() const {
  if (downloadFinished_) return 1;
  if (!connection_ || expectedLength_ <= 0) return 0;
  return float(double(contentLength_) / double(expectedLength_));
}

bool ZKNFileDownloader::removeFile(platform::Error* error) {
  // Closes the stream too, so the file is no longer open here when it is deleted. A file that does
  // not exist counts as removed.
  setConnection(nullptr);
  downloadFinished_ = false;
  if (path_.isEmpty() || !QFile::exists(path_)) return true;
  QFile file(path_);
  if (file.remove()) return true;
  if (error) *error = ZKNDownloadFileRemoveError(fileError(file));
  return false;
}

// The transfer goes on without its file: later bytes are still counted and checked against the
// limit, but neither written nor announced.
void ZKNFileDownloader::slientDownload() {
  stream_.reset();
  silent_ = true;
}

// The one place that replaces the connection. Null tears everything down; a new connection first
// ends the old one with its timer and stream. Connection callbacks call this as well, so they must
// not use the connection or the stream afterwards.
void ZKNFileDownloader::setConnection(std::unique_ptr<platform::UrlConnection> connection) {
  if (connection_) {
    connection_->cancel();
    connection_.reset();
  }
  if (stallTimer_) stallTimer_->invalidate();
  stallTimer_.reset();
  stream_.reset();
  if (!connection) return;
  connection_ = std::move(connection);
  stallMark_ = 0;
  // Zero seconds switches the stall watch off. The timer starts with the connection, so the wait
  // for the response counts too.
  if (stallSeconds_ > 0) {
    std::weak_ptr<int> alive = lifeToken();
    stallTimer_ = platform::Timer::scheduledTimer(stallSeconds_, true, [this, alive](platform::Timer&) {
      if (!alive.expired()) checkStall();
    });
  }
  if (silent_) return;
  stream_ = std::make_unique<QFile>(path_);
  if (!stream_->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
    // Told once the caller has returned, as every other end.
    const QString reason = stream_->errorString();
    stream_.reset();
    std::weak_ptr<int> alive = lifeToken();
    platform::RunLoop::mainQueueAsync([this, alive, reason] {
      // If the transfer was cancelled in the meantime, there is no connection left and the failure
      // is not reported.
      if (!alive.expired() && connection_) failStream(reason);
    });
  }
}

// A write may take fewer bytes than offered: if 6 of 10 are taken, the next round offers the
// remaining 4. A write of 0 bytes counts as a failure, which keeps the loop from spinning.
bool ZKNFileDownloader::writeToFile(QFile& file, const QByteArray& bytes) {
  qint64 done = 0;
  while (done < bytes.size()) {
    const qint64 n = file.write(bytes.constData() + done, bytes.size() - done);
    if (n <= 0) return false;
    done += n;
  }
  return true;
}

// The reason is passed in as text because setConnection destroys the stream it came from.
void ZKNFileDownloader::failStream(const QString& reason) {
  setConnection(nullptr);
  didFail(ZKNDownloadStreamError(platform::Error(QStringLiteral("NSPOSIXErrorDomain"), 0,
                                                 {{platform::LocalizedDescriptionKey, reason}})));
}

void ZKNFileDownloader::checkStall() {
  if (!connection_) return;
  // Compares the growth since the last mark with the minimum. With a minimum of 1000 and the mark
  // at 5000, 6200 received bytes move the mark to 6200, while 5800 end the transfer as timed out.
  if (contentLength_ - stallMark_ >= stallBytes_) {
    stallMark_ = contentLength_;
    return;
  }
  setConnection(nullptr);
  didFail(platform::Error(platform::UrlErrorDomain, platform::UrlErrorTimedOut,
                          {{platform::LocalizedDescriptionKey, QStringLiteral("The body arrives too slowly.")}}));
}

void ZKNFileDownloader::didReceiveResponse(platform::UrlConnection&, const platform::UrlResponse& response) {
  const int status = response.statusCode();
  if (status >= 200 && status <= 299) {
    suggestedFileName_ = response.suggestedFilename();
    expectedLength_ = response.expectedContentLength();
    contentLength_ = 0;
    const QByteArray etag = response.valueForHttpHeaderField("ETag");
    // A weak ETag, marked W/, does not promise identical bytes and cannot be used with If-Range,
    // so Last-Modified takes its place.
    responseValidator_ =
        !etag.isEmpty() && !etag.startsWith("W/") ? etag : response.valueForHttpHeaderField("Last-Modified");
    const auto contentRange = response.contentRange();
    if (contentRange) entityLength_ = contentRange->total;
    // Either sign is enough to call the file changed: another validator or another total length.
    // Each is compared just when both sides are known, so a server that leaves one out causes no
    // failure. A total of 5200 against an earlier 5000 fails here, before any byte of this part is
    // written.
    if (range_ &&
        ((!validator_.isEmpty() && !responseValidator_.isEmpty() && responseValidator_ != validator_) ||
         (checkedEntityLength_ >= 0 && entityLength_ >= 0 && entityLength_ != checkedEntityLength_))) {
      setConnection(nullptr);
      didFail(ZKNDownloadChangedError());
      return;
    }
    // Unsigned on purpose: an unknown (negative) length never shortens the range.
    if (range_ && range_->length > quint64(expectedLength_)) {
      // Less than asked only where the entity ends; anywhere else it is a
      // wrong answer that would leave a hole in the joined file.
      const bool endsTheEntity = contentRange && contentRange->first == range_->location &&
                                 contentRange->total >= 0 &&
                                 contentRange->last + 1 == quint64(contentRange->total) &&
                                 contentRange->last - contentRange->first + 1 == quint64(expectedLength_);
      if (!endsTheEntity) {
        setConnection(nullptr);
        didFail(ZKNDownloadHTTPStatusError(-1));
        return;
      }
      // Example: 400 bytes asked from 800 of a 1000-byte entity come back as 800 to 999, so the
      // range shrinks to 200. didFinishLoading compares against this shortened length.
      range_->length = quint64(expectedLength_);
    }
    if (delegate() && !silent_) delegate()->downloaderDidReceiveResponse(this, response);
    return;
  }
  // Each 404 moves the spare addresses up by one, so an address is used once and the chain ends
  // after at most two retries.
  if (status == 404 && !retryURL_.isEmpty()) {
    setConnection(nullptr);
    url_ = retryURL_;
    retryURL_ = fixedURL_;
    fixedURL_ = QUrl();
    start();
    return;
  }
  setConnection(nullptr);
  didFail(ZKNDownloadHTTPStatusError(status));
}

void ZKNFileDownloader::didReceiveData(platform::UrlConnection&, const QByteArray& data) {
  // No more than was asked: the range, else the announced length, else the cap.
  const qint64 limit = range_ ? qint64(std::min<quint64>(range_->length, quint64(INT64_MAX)))
                              : (expectedLength_ >= 0 ? expectedLength_ : maximumLength_);
  // Tested before the write, so the excess never reaches the file. With a limit of 100 and 90
  // bytes received, a block of 20 fails.
  if (qint64(data.size()) > limit - contentLength_) {
    setConnection(nullptr);
    didFail(ZKNDownloadHTTPStatusError(-1));
    return;
  }
  if (stream_ && !writeToFile(*stream_, data)) {
    failStream(stream_->errorString());
    return;
  }
  contentLength_ += data.size();
  if (expectedLength_ <= 0) return;
  const double fraction = double(contentLength_) / double(expectedLength_);
  // Reports when the whole percent changes: after 12.4%, 12.9% is passed over and 13.1% is
  // announced.
  if (std::floor(fraction * 100) == std::floor(postedProgress_ * 100)) return;
  postedProgress_ = fraction;
  if (!silent_ && delegate()) delegate()->downloaderDidReceiveData(this);
}

void ZKNFileDownloader::didFinishLoading(platform::UrlConnection&) {
  const qint64 wanted = range_ ? qint64(range_->length) : expectedLength_;
  // A body that ends early, say at 900 of 1000 bytes, fails here although the connection itself
  // reported no error.
  if (contentLength_ != wanted) {
    setConnection(nullptr);
    didFail(ZKNDownloadHTTPStatusError(-1));
    return;
  }
  if (stream_ && !stream_->flush()) {
    failStream(stream_->errorString());
    return;
  }
  downloadFinished_ = true;
  // Closes the file before the delegate is told, so the owner can move or read it at once. The
  // finished flag survives this call.
  setConnection(nullptr);
  if (!silent_) didFinish();
}

void ZKNFileDownloader::didFailWithError(platform::UrlConnection&, const platform::Error& error) {
  setConnection(nullptr);
  // The whole entity for a range of a known validator: If-Range no longer matched.
  if (range_ && !validator_.isEmpty() && error.domain() == platform::UrlErrorDomain &&
      error.code() == platform::UrlErrorRangeNotHonoured &&
      error.userInfo().value(platform::UrlErrorStatusCodeKey).toInt() == 200)
    return didFail(ZKNDownloadChangedError());
  didFail(error);
}

// Deletes the partial file first. If that fails, the delegate gets the removal error in place of
// the original one. A silent transfer is cleaned up in the same way but reports nothing.
void ZKNFileDownloader::didFail(const platform::Error& error) {
  platform::Error removeError;
  if (!removeFile(&removeError)) {
    if (!silent_) ZKNDownloader::didFail(removeError);
    return;
  }
  if (!silent_) ZKNDownloader::didFail(error);
}
