#pragma once

#include <QByteArray>

#include <functional>
#include <memory>

#include "platform/core/Error.h"
#include "platform/core/UrlError.h"
#include "platform/core/UrlRequest.h"
#include "platform/core/UrlResponse.h"

namespace platform {

class UrlConnection;

// Told about one load, on the thread that started it, in the order
// didReceiveResponse -> didReceiveData* -> didFinishLoading | didFailWithError.
// A failure may come before any response (cannot connect, time-out) or after
// some data (connection lost). After cancel() or destruction nothing is told.
// A delegate may cancel or destroy the connection inside any of these.
// Any HTTP status is a response: 404 or 500 bodies arrive as data and the load
// finishes; only transport problems fail.
class UrlConnectionDelegate {
public:
  virtual ~UrlConnectionDelegate() = default;
  virtual void didReceiveResponse(UrlConnection& connection, const UrlResponse& response) {
    (void)connection;
    (void)response;
  }
  virtual void didReceiveData(UrlConnection& connection, const QByteArray& data) {
    (void)connection;
    (void)data;
  }
  virtual void didFinishLoading(UrlConnection& connection) { (void)connection; }
  virtual void didFailWithError(UrlConnection& connection, const Error& error) {
    (void)connection;
    (void)error;
  }
};

// One asynchronous HTTP(S) load on the event loop of the thread that starts
// it (the main thread in the application).
//
// Every load: no cache in either direction, "Accept-Encoding: identity" (the
// body arrives as sent, so lengths match Content-Length), redirects followed
// up to 16 times but never from https to http, certificates verified against
// the system's roots (an untrusted certificate fails with
// UrlErrorServerCertificateUntrusted), and an idle time-out of the request's
// interval. A POST body without a Content-Type goes out as form data.
//
// With a byte range, the answer must be 206 with a Content-Range starting at
// the range's location; a 200 (the whole entity) or another start fails with
// UrlErrorRangeNotHonoured before anything is told of the response.
// Other statuses (416, 404 ...) are told as they are.
class UrlConnection {
public:
  // Starts at once unless told otherwise; nothing is told before the caller
  // returns to the event loop. The delegate is not owned.
  UrlConnection(UrlRequest request, UrlConnectionDelegate* delegate, bool startImmediately = true);
  // Cancels a running load.
  ~UrlConnection();
  UrlConnection(const UrlConnection&) = delete;
  UrlConnection& operator=(const UrlConnection&) = delete;

  // Starts a connection made with startImmediately false; a second call does
  // nothing.
  void start();
  // Stops the load; the delegate hears nothing more.
  void cancel();

  const UrlRequest& originalRequest() const;
  // Started and neither finished, failed nor cancelled.
  bool isRunning() const;

  // Loads the whole body and calls the completion once on this thread's event
  // loop (the response is default, the body null, when the load failed).
  using Completion = std::function<void(const UrlResponse& response, const QByteArray& body, const Error& error)>;
  static void sendAsynchronousRequest(const UrlRequest& request, Completion completion);

  // Loads the whole body while the calling thread waits. The load runs on a
  // worker thread with its own network manager; the caller's thread runs no
  // events meanwhile, so no other connection, timer or queued call is
  // delivered inside the wait. Returns the body (empty, not null, for an
  // empty one) or null on failure, with *error set.
  static QByteArray sendSynchronousRequest(const UrlRequest& request, UrlResponse* response, Error* error);

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
