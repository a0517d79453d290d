/*
 * Turns reading-state texts into cipher texts and back. The one-argument forms take the key from
 * the shared settings and pass it to the two-argument forms, which do the work.
 */
#include "cloud/trunkroom/ZKNBookDataCipher.h"

#include "cloud/connection/ZKNTrunkReply.h"
#include "cloud/connection/ZKNTrunkSettings.h"
#include "platform/core/Crypto.h"

namespace crypto = platform::crypto;

QString ZKNBookDataEncryptString(const QString& text) {
  return ZKNBookDataEncryptString(text, ZKNTrunkSettings::shared().bookDataKey());
}

QString ZKNBookDataDecryptString(const QString& text) {
  return ZKNBookDataDecryptString(text, ZKNTrunkSettings::shared().bookDataKey());
}

QString ZKNBookDataEncryptString(const QString& text, const QString& keyString) {
  if (text.isEmpty() || keyString.isEmpty()) return QString();
  const QByteArray cipher = crypto::desEncrypt(text.toUtf8(), keyString);
  if (cipher.isNull()) return QString();
  return QString::fromLatin1(crypto::base64Encode(cipher));
}

QString ZKNBookDataDecryptString(const QString& text, const QString& keyString) {
  if (text.isEmpty() || keyString.isEmpty()) return QString();
  const QByteArray cipher = crypto::base64Decode(QStringView(text));
  // The server sends whole blocks only; a partial one is not ours.
  if (cipher.isNull() || cipher.size() % 8 != 0) return QString();
  const QByteArray plain = crypto::desDecrypt(cipher, keyString);
  // Encryption refuses empty texts, so an empty result is treated as a failure too.
  if (plain.isNull() || plain.isEmpty()) return QString();
  QString result;
  // Bytes that are not valid UTF-8 give null instead of a damaged text.
  return ZKNTrunkDecodeUtf8(plain, &result) ? result : QString();
}
