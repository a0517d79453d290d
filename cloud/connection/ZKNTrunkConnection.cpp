/*
 * Sends one form POST and parses its reply, either on the main loop or blocking on another thread.
 * An asynchronous run goes from send() through the load callbacks to didFinish or didFail, which
 * let go of the load object and then tell the delegate. A blocking run shares the request building
 * and the parser but hands its result straight to the caller. The two judge the server status
 * differently: a status above 999 fails an asynchronous run, while a blocking one fails only on
 * the unreadable status. Fields keep their order, and their values are escaped when the body is
 * built.
 */
#include "cloud/connection/ZKNTrunkConnection.h"

#include <QUrl>
#include <cassert>

#include "cloud/ZKNTrunkErrors.h"
#include "cloud/connection/ZKNTrunkReply.h"
#include "cloud/connection/ZKNTrunkSettings.h"
#include "foundation/ZKNReachability.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Strings.h"

using platform::Error;

namespace {

// Escaped in values although a URL allows them.
const QString kExtraEscapes = QStringLiteral(":/?#[]@!$&'()*+,;=");

// The value with its escapes decoded, or as given when they do not decode
// to UTF-8 text.
QString decodedValue(const QString& value) {
  if (!value.contains(u'%')) return value;
  const QByteArray bytes = platform::percentDecodedBytes(value);
  QString text;
  // "a%20b" is stored as "a b", but "%FF" decodes to a byte that is not UTF-8 and therefore stays
  // "%FF".
  if (bytes.isNull() || !ZKNTrunkDecodeUtf8(bytes, &text)) return value;
  return text;
}

bool isReachable() {
  return ZKNReachability::sharedReachability().isReacable();
}

}  // namespace

// The timeout is copied from the shared settings here, so settings replaced later do not reach a
// connection that already exists.
ZKNTrunkConnection::ZKNTrunkConnection(QString baseURL, QString interface)
    : interface_(std::move(interface)),
      timeout_(ZKNTrunkSettings::shared().timeout),
      baseURL_(std::move(baseURL)) {}

ZKNTrunkConnection::~ZKNTrunkConnection() = default;

void ZKNTrunkConnection::addParameterValue(const QString& value, const QString& name) {
  if (value.isNull()) {
    // With a=1, a=2, a=1 the search from the end picks a=1, and the erase then takes out both a=1
    // fields and leaves a=2.
    for (auto it = parameters_.rbegin(); it != parameters_.rend(); ++it) {
      if (it->first != name) continue;
      // Copied because std::erase shifts the elements while it compares, and a reference into the
      // vector would change under it.
      const Field removed = *it;
      std::erase(parameters_, removed);
      return;
    }
    return;
  }
  parameters_.emplace_back(name, decodedValue(value));
}

void ZKNTrunkConnection::replaceParameterValue(const QString& value, const QString& name) {
  for (Field& field : parameters_) {
    if (field.first != name) continue;
    // A null value is stored as it is, so unlike in addParameterValue the field keeps its place in
    // the body.
    field.second = value.isNull() ? value : decodedValue(value);
    return;
  }
}

QString ZKNTrunkConnection::parameterValueForName(const QString& name) const {
  for (const Field& field : parameters_)
    if (field.first == name) return field.second;
  return QString();
}

QByteArray ZKNTrunkConnection::httpBody() const {
  QByteArray body;
  for (const Field& field : parameters_) {
    if (!body.isEmpty()) body += '&';
    body += field.first.toUtf8();
    body += '=';
    body += platform::stringByAddingPercentEscapes(field.second, kExtraEscapes).toUtf8();
  }
  return body;
}

bool ZKNTrunkConnection::makeRequest(platform::UrlRequest* request) const {
  // Requests carry session IDs and password digests: https only.
  const QUrl url(baseURL_ + u'/' + interface_, QUrl::StrictMode);
  // An empty base URL ends here too: it leaves only "/page", which has no scheme.
  if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty()) return false;
  *request = platform::UrlRequest(url, timeout_);
  request->setHttpMethod("POST");
  if (!parameters_.empty()) request->setHttpBody(httpBody());
  return true;
}

// Leaves canceled_ alone: once cancelled, a connection parses any later body as unreadable.
void ZKNTrunkConnection::resetReply() {
  receivedStatus_ = 0;
  receivedValues_.clear();
  receivedMessage_.clear();
  receivedObjects_.clear();
  receivedData_.clear();
  expectedLength_ = -1;
}

void ZKNTrunkConnection::send() {
  if (connection_) return;
  resetReply();
  if (!isReachable()) return failLater(ZKNTrunkNotReachableError());
  platform::UrlRequest request;
  if (!makeRequest(&request)) return failLater(ZKNTrunkParameterError());
  platform::UrlConnectionDelegate* self = this;
  connection_ = std::make_unique<platform::UrlConnection>(request, self);
}

void ZKNTrunkConnection::failLater(const Error& error) {
  std::weak_ptr<int> generation = generation_;
  platform::RunLoop::mainQueueAsync([this, generation, error] {
    // Must come before any use of this, which may already be destroyed; the token expires in that
    // case and also when cancel() replaces it.
    if (generation.expired()) return;
    didFail(error);
  });
}

bool ZKNTrunkConnection::sendSynchronous(Error* error) {
  // Blocking the main thread on the network freezes the user interface.
  assert(!platform::RunLoop::isMainThread());
  resetReply();
  auto fail = [error](const Error& e) {
    if (error) *error = e;
    return false;
  };
  if (!isReachable()) return fail(ZKNTrunkNotReachableError());
  platform::UrlRequest request;
  if (!makeRequest(&request)) return fail(ZKNTrunkParameterError());
  platform::UrlResponse response;
  Error loadError;
  const QByteArray body = platform::UrlConnection::sendSynchronousRequest(request, &response, &loadError);
  // A null body means the load failed. An empty but non-null body goes on to the parser, which
  // finds no number in it and reports the unreadable status.
  if (body.isNull()) return fail(ZKNTrunkNetworkError(loadError));
  const int status = response.statusCode();
  if (status < 200 || status > 299) return fail(ZKNTrunkHTTPStatusError(status));
  expectedLength_ = response.expectedContentLength();
  receivedData_ = body;
  parseReceivedData(body);
  if (receivedStatus_ == UnreadableStatus)
    return fail(ZKNTrunkServerStatusError(interface_, UnreadableStatus, QString()));
  return true;
}

void ZKNTrunkConnection::cancel() {
  canceled_ = true;
  generation_ = std::make_shared<int>(0);
  if (connection_) connection_->cancel();
  connection_.reset();
  receivedData_.clear();
}

bool ZKNTrunkConnection::isXError(QString* text) const {
  // Status 5 with the values "Error", "Sold out" gives "Sold out"; with "Error" alone the text is
  // the message of the status line.
  if (receivedStatus_ == 0 || receivedValues_.isEmpty() || receivedValues_.first() != QLatin1String("Error"))
    return false;
  if (text) *text = receivedValues_.size() > 1 ? receivedValues_.at(1) : receivedMessage_;
  return true;
}

void ZKNTrunkConnection::didReceiveResponse(platform::UrlConnection&, const platform::UrlResponse& response) {
  const int status = response.statusCode();
  if (status < 200 || status > 299) {
    // Stopped before the failure is reported, so that the body of, say, a 404 page is not
    // collected for a request that has already ended.
    if (connection_) connection_->cancel();
    return didFail(ZKNTrunkHTTPStatusError(status));
  }
  expectedLength_ = response.expectedContentLength();
}

void ZKNTrunkConnection::didReceiveData(platform::UrlConnection&, const QByteArray& data) {
  receivedData_ += data;
}

void ZKNTrunkConnection::didFinishLoading(platform::UrlConnection&) {
  // Catches a reply that was cut short: 500 bytes announced and 480 received is a network error.
  // Without a positive announced length there is nothing to compare, and the check is skipped.
  if (expectedLength_ > 0 && static_cast<qint64>(receivedData_.size()) != expectedLength_)
    return didFail(ZKNTrunkNetworkError());
  parseReceivedData(receivedData_);
  // Zero, negative numbers and 1 to 999 count as finished, so the delegate still has to look at
  // the status; 1000 and above, the unreadable 9999 included, go to didFail.
  if (receivedStatus_ <= 999) return didFinish();
  didFail(ZKNTrunkServerStatusError(interface_, receivedStatus_, receivedMessage_));
}

void ZKNTrunkConnection::didFailWithError(platform::UrlConnection&, const Error& error) {
  didFail(ZKNTrunkNetworkError(error));
}

void ZKNTrunkConnection::didFinish() {
  // The load object may be inside its own call; it goes when this returns,
  // even when the delegate drops this connection.
  auto running = std::move(connection_);
  // The delegate may release this object during the call, so no member may be touched after it.
  if (delegate_) delegate_->trunkConnectionDidFinish(*this);
}

// The load object is moved out first, as in didFinish, so isConnecting() is already false when the
// delegate hears of the failure. After failLater there is no load, and the local is simply null.
void ZKNTrunkConnection::didFail(const Error& error) {
  auto running = std::move(connection_);
  if (delegate_) delegate_->trunkConnectionDidFail(*this, error);
}

void ZKNTrunkConnection::parseReceivedData(const QByteArray& body) {
  ZKNTrunkReply reply;
  if (canceled_ || body.isNull())
    reply.status = UnreadableStatus;
  else
    reply = ZKNTrunkReply::parse(body, formatJson_);
  // All four fields are overwritten together, so an unreadable reply also clears the message,
  // values and objects of an earlier one.
  receivedStatus_ = reply.status;
  receivedMessage_ = std::move(reply.message);
  receivedValues_ = std::move(reply.values);
  receivedObjects_ = std::move(reply.objects);
}
