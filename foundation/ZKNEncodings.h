#pragma once

#include <QByteArray>
#include <QString>

// Base64, hexadecimal text, DES and digests as the application side uses
// them. Null results stand for "nil"; nothing here reports or throws.

namespace ZKNBase64Additions {
// Data: the Base64 text as ASCII bytes; null for empty data.
QByteArray encodeBase64(const QByteArray& data);
// Data read as Base64 text (strict); null when invalid.
QByteArray decodeBase64(const QByteArray& text);
// The Base64 text as a string; null for empty or missing data.
QString encodeBase64WithData(const QByteArray& data);
// A string read as Base64 text; null when invalid.
QByteArray decodeBase64(const QString& text);
}  // namespace ZKNBase64Additions

namespace ZKNBinHexAdditions {
// The ASCII bytes as two lower-case hex digits each; null when empty or not ASCII.
QString HexBin(const QString& text);
// The same with each byte first XOR-ed with the mask. An encoding of the
// affiliate value, not protection.
QString SHexBin(const QString& text, quint8 mask);
// The same with the mask of the setting below.
QString SHexBin(const QString& text);
// The user-defaults key of the mask (an integer 0..255) and its default.
inline const QString kSHexBinMaskKey = QStringLiteral("ZK affiliate mask");
inline constexpr quint8 kSHexBinMaskDefault = 0x5A;
quint8 SHexBinMask();
// The bytes as lower-case hex text; null for empty data.
QString HexBinString(const QByteArray& data);
// floor(length / 2) bytes from pairs of hex digits; other characters count as
// 0 and a last odd character is ignored. Null for an empty text.
QByteArray BinHexData(const QString& text);
// BinHexData read as ASCII text; null when empty or not ASCII.
QString BinHex(const QString& text);
}  // namespace ZKNBinHexAdditions

namespace ZKNCryptAdditions {
QByteArray DESEncryptWithKey(const QByteArray& data, const QString& key);
QByteArray DESDecriptWithKey(const QByteArray& data, const QString& key);
// Digests of data; null for empty data.
QByteArray MD5Hash(const QByteArray& data);
QByteArray SHA1Hash(const QByteArray& data);
// Digests of a string's ASCII bytes as lower-case hex; null when empty or not ASCII.
QString MD5HashHex(const QString& text);
QString SHA1HashHex(const QString& text);
}  // namespace ZKNCryptAdditions

namespace ZKNCryptAdditionsInternal {
// The 8-byte key folded from a key string; null when it is not ASCII.
QByteArray DESKeyData(const QString& key);
}  // namespace ZKNCryptAdditionsInternal
