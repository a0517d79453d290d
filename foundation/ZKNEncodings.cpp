#include "foundation/ZKNEncodings.h"

#include "platform/core/Crypto.h"

namespace {

// Null when the text holds anything outside 7-bit ASCII.
QByteArray asciiBytes(const QString& text) {
  QByteArray out;
  out.reserve(text.size());
  for (QChar c : text) {
    if (c.unicode() > 0x7F) return QByteArray();
    out.append(char(c.unicode()));
  }
  if (out.isNull()) out = QByteArray("");
  return out;
}

}  // namespace

namespace ZKNBase64Additions {

QByteArray encodeBase64(const QByteArray& data) {
  if (data.isEmpty()) return QByteArray();
  return platform::crypto::base64Encode(data);
}

QByteArray decodeBase64(const QByteArray& text) { return platform::crypto::base64Decode(text); }

QString encodeBase64WithData(const QByteArray& data) {
  if (data.isEmpty()) return QString();
  return QString::fromLatin1(platform::crypto::base64Encode(data));
}

QByteArray decodeBase64(const QString& text) { return platform::crypto::base64Decode(QStringView(text)); }

}  // namespace ZKNBase64Additions

namespace ZKNBinHexAdditions {

QString HexBin(const QString& text) {
  if (text.isEmpty()) return QString();
  const QByteArray bytes = asciiBytes(text);
  if (bytes.isNull()) return QString();
  return platform::crypto::hexString(bytes);
}

QString SHexBin(const QString& text, quint8 mask) {
  if (text.isEmpty()) return QString();
  QByteArray bytes = asciiBytes(text);
  if (bytes.isNull()) return QString();
  for (char& b : bytes) b = char(quint8(b) ^ mask);
  return platform::crypto::hexString(bytes);
}

QString HexBinString(const QByteArray& data) {
  if (data.isEmpty()) return QString();
  return platform::crypto::hexString(data);
}

QByteArray BinHexData(const QString& text) {
  if (text.isEmpty()) return QByteArray();
  QByteArray out = platform::crypto::bytesFromHex(QStringView(text));
  if (out.isNull()) out = QByteArray("");
  return out;
}

QString BinHex(const QString& text) {
  const QByteArray bytes = BinHexData(text);
  if (bytes.isNull()) return QString();
  for (char b : bytes)
    if (quint8(b) > 0x7F) return QString();
  return QString::fromLatin1(bytes);
}

}  // namespace ZKNBinHexAdditions

namespace ZKNCryptAdditions {

QByteArray DESEncryptWithKey(const QByteArray& data, const QString& key) {
  return platform::crypto::desEncrypt(data, QStringView(key));
}

QByteArray DESDecriptWithKey(const QByteArray& data, const QString& key) {
  if (data.isEmpty()) return QByteArray();
  return platform::crypto::desDecrypt(data, QStringView(key));
}

QByteArray MD5Hash(const QByteArray& data) {
  return data.isEmpty() ? QByteArray() : platform::crypto::md5(data);
}

QByteArray SHA1Hash(const QByteArray& data) {
  return data.isEmpty() ? QByteArray() : platform::crypto::sha1(data);
}

QString MD5HashHex(const QString& text) {
  if (text.isEmpty()) return QString();
  const QByteArray bytes = asciiBytes(text);
  if (bytes.isNull()) return QString();
  return platform::crypto::hexString(platform::crypto::md5(bytes));
}

QString SHA1HashHex(const QString& text) {
  if (text.isEmpty()) return QString();
  const QByteArray bytes = asciiBytes(text);
  if (bytes.isNull()) return QString();
  return platform::crypto::hexString(platform::crypto::sha1(bytes));
}

}  // namespace ZKNCryptAdditions

namespace ZKNCryptAdditionsInternal {
QByteArray DESKeyData(const QString& key) { return platform::crypto::desKeyData(QStringView(key)); }
}  // namespace ZKNCryptAdditionsInternal
