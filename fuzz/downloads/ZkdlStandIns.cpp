// The three encodings the link readers use, over the platform's crypto
// directly: the rest of their file reads the user defaults, which the fuzz
// build does not have.
#include <QByteArray>
#include <QString>

#include "foundation/ZKNEncodings.h"
#include "platform/core/Crypto.h"

namespace ZKNBinHexAdditions {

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

QString MD5HashHex(const QString& text) {
  QByteArray bytes;
  for (QChar c : text) {
    if (c.unicode() > 0x7F) return QString();
    bytes.append(char(c.unicode()));
  }
  if (bytes.isEmpty()) return QString();
  return platform::crypto::hexString(platform::crypto::md5(bytes));
}

}  // namespace ZKNCryptAdditions
