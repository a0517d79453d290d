#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "cloud/connection/ZKNTrunkReply.h"
#include "platform/core/Error.h"
#include "platform/core/UrlConnection.h"

class ZKNTrunkConnection;

// Told about the end of an asynchronous request, on the main loop.
class ZKNTrunkConnectionDelegate {
 public:
  virtual ~ZKNTrunkConnectionDelegate() = default;
  virtual void trunkConnectionDidFinish(ZKNTrunkConnection& connection) { (void)connection; }
  virtual void trunkConnectionDidFail(ZKNTrunkConnection& connection, const platform::Error& error) {
    (void)connection, (void)error;
  }
};

// One request to the store's web services: a form POST to one interface page
// below a base URL, and its parsed reply (a status line and value lines, or
// JSON). Only absolute https addresses are used; anything else sends nothing
// and fails with a parameter error.
class ZKNTrunkConnection : private platform::UrlConnectionDelegate {
 public:
  using Completion = std::function<void(const QString& message, const platform::Error& error)>;
  using Field = std::pair<QString, QString>;

  static constexpr qint64 UnreadableStatus = ZKNTrunkReply::UnreadableStatus;

  ZKNTrunkConnection(QString baseURL, QString interface);
  ~ZKNTrunkConnection() override;
  ZKNTrunkConnection(const ZKNTrunkConnection&) = delete;
  ZKNTrunkConnection& operator=(const ZKNTrunkConnection&) = delete;

  bool formatJson() const { return formatJson_; }
  void setFormatJson(bool v) { formatJson_ = v; }
  bool isBackground() const { return background_; }
  void setBackground(bool v) { background_ = v; }
  bool isCanceled() const { return canceled_; }
  ZKNTrunkConnectionDelegate* delegate() const { return delegate_; }
  void setDelegate(ZKNTrunkConnectionDelegate* delegate) { delegate_ = delegate; }
  // Kept for the queue; the connection never calls it.
  const Completion& completion() const { return completion_; }
  void setCompletion(Completion completion) { completion_ = std::move(completion); }
  const QString& interface() const { return interface_; }
  double timeout() const { return timeout_; }
  void setTimeout(double seconds) { timeout_ = seconds; }
  qint64 receivedStatus() const { return receivedStatus_; }
  const QStringList& receivedValues() const { return receivedValues_; }
  const QString& receivedMessage() const { return receivedMessage_; }
  // The whole JSON document (JSON mode only).
  const QVariant& receivedObjects() const { return receivedObjects_; }
  qint64 priority() const { return priority_; }
  void setPriority(qint64 v) { priority_ = v; }
  const QString& identifier() const { return identifier_; }
  void setIdentifier(QString v) { identifier_ = std::move(v); }
  const QString& baseURL() const { return baseURL_; }
  const std::vector<Field>& parameters() const { return parameters_; }
  // The announced length, or -1.
  qint64 expectedLength() const { return expectedLength_; }
  const QByteArray& receivedData() const { return receivedData_; }
  bool isConnecting() const { return connection_ != nullptr; }

  // Percent-decodes the value (kept as given when its escapes do not decode)
  // and appends the field. A null value instead removes the last field of
  // that name, with every other field equal to it.
  void addParameterValue(const QString& value, const QString& name);
  // Sets the first field of that name; never adds one.
  void replaceParameterValue(const QString& value, const QString& name);
  // Null when there is no such field.
  QString parameterValueForName(const QString& name) const;
  // The form body: "name=value" joined with "&", names as given, values
  // encoded once (letters, digits and "-._~" stay).
  QByteArray httpBody() const;

  // Starts the request on the main loop; the delegate hears its end, never
  // before the caller returns to the loop.
  void send();
  // Sends and waits on the calling thread, which must not be the main one.
  // Returns false with *error set on failure; a server status of 1000 or more
  // is a success here (the caller reads receivedStatus()).
  bool sendSynchronous(platform::Error* error);
  // Stops the request and drops what it received; no delegate call follows.
  void cancel();

  // Lower priority first.
  bool priorityCompare(const ZKNTrunkConnection& other) const { return priority_ < other.priority_; }
  // An error reply of the download preparation: a non-zero status with "Error"
  // as the first value; *text is the second value or the message.
  bool isXError(QString* text) const;

  // Parses a reply body into status, message, values (and objects in JSON
  // mode), as a finished load does.
  void parseReceivedData(const QByteArray& body);

 private:
  void didReceiveResponse(platform::UrlConnection& connection,
                          const platform::UrlResponse& response) override;
  void didReceiveData(platform::UrlConnection& connection, const QByteArray& data) override;
  void didFinishLoading(platform::UrlConnection& connection) override;
  void didFailWithError(platform::UrlConnection& connection, const platform::Error& error) override;

  void didFinish();
  void didFail(const platform::Error& error);
  // Reports a failure on the next turn of the main loop, unless cancelled
  // or destroyed before.
  void failLater(const platform::Error& error);
  // The request, or none when the address may not be used.
  bool makeRequest(platform::UrlRequest* request) const;
  void resetReply();

  bool formatJson_ = false;
  bool background_ = false;
  bool canceled_ = false;
  ZKNTrunkConnectionDelegate* delegate_ = nullptr;
  Completion completion_;
  QString interface_;
  double timeout_;
  qint64 receivedStatus_ = 0;
  QStringList receivedValues_;
  QString receivedMessage_;
  QVariant receivedObjects_;
  qint64 priority_ = 1;
  QString identifier_;
  QString baseURL_;
  std::vector<Field> parameters_;
  std::unique_ptr<platform::UrlConnection> connection_;
  qint64 expectedLength_ = -1;
  QByteArray receivedData_;
  // Replaced on cancel and destruction, so reports queued before are dropped.
  std::shared_ptr<int> generation_ = std::make_shared<int>(0);
};
