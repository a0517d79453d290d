#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include "platform/core/Bundle.h"
#include "platform/core/Error.h"

// The error domain of the trunk-room services, its user-information keys
// and its codes. Other modules compare against these, never against copies
// of the texts.

inline const QString ZKNTrunkErrorDomain = QStringLiteral("ZKNTrunkErrorDomain");

// Code 3: the HTTP status as a signed 64-bit number (-1 for a response that
// was not HTTP).
inline const QString ZKNTrunkHTTPStatusCodeKey = QStringLiteral("http status code");
// Code 4: the server page name (when known), the server's status (always)
// and its message (when given).
inline const QString ZKNTrunkInterfaceKey = QStringLiteral("interface");
inline const QString ZKNTrunkStatusKey = QStringLiteral("status");
inline const QString ZKNTrunkMessageKey = QStringLiteral("message");

enum ZKNTrunkErrorCode : qint64 {
  ZKNTrunkErrorNotReachable = 1,
  ZKNTrunkErrorNetwork = 2,  // the underlying error under platform::UnderlyingErrorKey, when there is one
  ZKNTrunkErrorHTTPStatus = 3,
  ZKNTrunkErrorServerStatus = 4,
  ZKNTrunkErrorParameter = 5,
  ZKNTrunkErrorUnregisteredDevice = 6,  // failure reason: the text of "unregistered device error"
};

// Builders. They keep no state and may run on any thread.

inline platform::Error ZKNTrunkNotReachableError() {
  return platform::Error(ZKNTrunkErrorDomain, ZKNTrunkErrorNotReachable);
}

// Without an underlying error the error carries no user information at all.
inline platform::Error ZKNTrunkNetworkError(const platform::Error& underlying = {}) {
  QVariantMap info;
  if (underlying) info.insert(platform::UnderlyingErrorKey, QVariant::fromValue(underlying));
  return platform::Error(ZKNTrunkErrorDomain, ZKNTrunkErrorNetwork, info);
}

inline platform::Error ZKNTrunkHTTPStatusError(qint64 status) {
  return platform::Error(ZKNTrunkErrorDomain, ZKNTrunkErrorHTTPStatus,
                         {{ZKNTrunkHTTPStatusCodeKey, QVariant::fromValue<qint64>(status)}});
}

// A null page or message leaves its entry out; the status is always there.
inline platform::Error ZKNTrunkServerStatusError(const QString& interface, qint64 status,
                                                 const QString& message) {
  QVariantMap info{{ZKNTrunkStatusKey, QVariant::fromValue<qint64>(status)}};
  if (!interface.isNull()) info.insert(ZKNTrunkInterfaceKey, interface);
  if (!message.isNull()) info.insert(ZKNTrunkMessageKey, message);
  return platform::Error(ZKNTrunkErrorDomain, ZKNTrunkErrorServerStatus, info);
}

inline platform::Error ZKNTrunkParameterError() {
  return platform::Error(ZKNTrunkErrorDomain, ZKNTrunkErrorParameter);
}

// The reason is read from the main string table each time.
inline platform::Error ZKNTrunkUnregisteredDeviceError() {
  const QString reason = platform::Bundle::mainBundle().localizedStringForKey(
      QStringLiteral("unregistered device error"), QStringLiteral(""), QString());
  return platform::Error(ZKNTrunkErrorDomain, ZKNTrunkErrorUnregisteredDevice,
                         {{platform::LocalizedFailureReasonKey, reason}});
}

// Tests of code-4 errors; NO for anything else. A missing status counts as 0.

inline qint64 ZKNTrunkErrorServerStatusValue(const platform::Error& error, bool* isServerStatus) {
  *isServerStatus = error.domain() == ZKNTrunkErrorDomain && error.code() == ZKNTrunkErrorServerStatus;
  return *isServerStatus ? error.userInfo().value(ZKNTrunkStatusKey).toLongLong() : 0;
}

inline bool ZKNTrunkErrorIsServerFault(const platform::Error& error) {
  bool server = false;
  const qint64 status = ZKNTrunkErrorServerStatusValue(error, &server);
  return server && status >= 1000 && status != 1001 && status != 1002;
}

inline bool ZKNTrunkErrorIsStatus1002(const platform::Error& error) {
  bool server = false;
  const qint64 status = ZKNTrunkErrorServerStatusValue(error, &server);
  return server && status == 1002;
}

inline bool ZKNTrunkErrorIsConnectStatus1003(const platform::Error& error) {
  bool server = false;
  const qint64 status = ZKNTrunkErrorServerStatusValue(error, &server);
  return server && status == 1003 &&
         error.userInfo().value(ZKNTrunkInterfaceKey).toString() == QStringLiteral("trunk_connect.asp");
}
