#pragma once

#include <QString>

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
