/*
 * Builds the signature, digest and device ID texts of the login requests as pure functions of
 * their arguments, so the caller supplies clock, zone and random number.
 */
#include "cloud/account/ZKNTrunkLogin.h"

#include <cmath>

#include "foundation/ZKNEncodings.h"
#include "platform/core/Crypto.h"

namespace {

QString md5Hex(const QString& text) { return platform::crypto::hexString(platform::crypto::md5(text.toUtf8())); }

}  // namespace

QString ZKNTrunkCheckSum(platform::TimeInterval now, const QTimeZone& zone, const QString& serviceKey) {
  if (serviceKey.isEmpty()) return QString();
  const platform::DateComponents c = platform::dateComponents(std::round(now), zone);
  const QString digits = QString::asprintf("%04d%02d%02d%02d%02d%02d", c.year, c.month, c.day, c.hour, c.minute, c.second);
  QString text = QStringLiteral("01234567890123456789012345678901");
  // Fourteen characters replace fourteen, so the text stays 32 long and still ends in
  // "456789012345678901".
  text.replace(0, 14, digits.left(14));
  return text + md5Hex(text + serviceKey);
}

QString ZKNTrunkCheck2(const QString& token, const QString& deviceID, int random) {
  // Padding keeps the prefix four characters wide: 7 becomes "0007".
  return QString::asprintf("%04d", random) + md5Hex(token + deviceID);
}

QString ZKNTrunkPasswordDigest(const QString& password) {
  return platform::crypto::hexString(platform::crypto::sha1(password.toLower().toUtf8()));
}

QString ZKNTrunkPortalDeviceID(platform::TimeInterval now, const QTimeZone& zone, const QString& uuid) {
  const platform::DateComponents c = platform::dateComponents(now, zone);
  QString id = uuid;
  id.remove(u'-');
  // Padding keeps the time fields at fixed places: second 9 and month 5 give "0905" before the
  // year.
  const QString text = QString::asprintf("%02d%02d%04d", c.second, c.month, c.year) + id +
                       QString::asprintf("%02d%02d%02d", c.hour, c.day, c.minute);
  return ZKNBinHexAdditions::HexBin(text);
}
