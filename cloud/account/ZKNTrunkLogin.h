#pragma once

#include <QString>
#include <QTimeZone>

#include "platform/core/Date.h"

// The signatures of the login requests.

// "check": the 14 time digits (year to rounded second, in `zone`) over the
// first characters of "01234567890123456789012345678901", then the MD5 hex
// of that text followed by the service key: 64 characters. Null without a key.
QString ZKNTrunkCheckSum(platform::TimeInterval now, const QTimeZone& zone, const QString& serviceKey);
// "check2": `random` (0 to 9999) in four digits, then the MD5 hex of the
// token followed by the device ID.
QString ZKNTrunkCheck2(const QString& token, const QString& deviceID, int random);
// "passwd": the SHA-1 hex of the password in lower case.
QString ZKNTrunkPasswordDigest(const QString& password);
// A device ID for the outside-ID login: second, month, year, the UUID
// without "-", hour, day and minute, in that order, as hexadecimal text.
QString ZKNTrunkPortalDeviceID(platform::TimeInterval now, const QTimeZone& zone, const QString& uuid);
