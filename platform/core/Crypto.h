#pragma once

#include <QByteArray>
#include <QString>

// Digests, single DES, Base64 and hexadecimal text.
//
// Null results (QByteArray::isNull / QString::isNull) stand for "nil": every
// function answers null on bad input or a failed library call and never
// throws or reports an error object.
namespace platform::crypto {

// 16-byte MD5 and 20-byte SHA-1 digests. Empty input gives the digest of no
// bytes; only a failed library call gives null.
QByteArray md5(const QByteArray& data);
QByteArray sha1(const QByteArray& data);

// Bytes as lower-case hexadecimal text, two digits a byte. Empty in, empty out.
QString hexString(const QByteArray& data);

// Bytes written by hexadecimal text, lenient: floor(length / 2) bytes, byte k
// from characters 2k and 2k + 1; a character that is no hexadecimal digit
// counts as a 0 nibble, and a last unpaired character is ignored.
QByteArray bytesFromHex(QStringView text);

// Base64 of RFC 4648 (standard alphabet, "=" padding, no line breaks).
// Empty input gives an empty (not null) result.
QByteArray base64Encode(const QByteArray& data);

// Strict Base64 decoding. The output length L is fixed up front from the text
// length and its trailing "=" signs; the text must give exactly L bytes.
// Blanks, line breaks and every byte outside the alphabet make it invalid,
// characters after the first "=" are not read, and a text whose length is
// not a multiple of 4 gives 3 * floor(n / 4) bytes (its tail is dropped).
// Invalid text and L = 0 give null.
QByteArray base64Decode(const QByteArray& text);
// A string is read one character a byte; a character above U+00FF is invalid.
QByteArray base64Decode(QStringView text);

// The 8-byte DES key made from a key string: eight zero bytes, a shorter
// string copied to the front, a longer one folded (byte i XOR-ed into
// position i mod 8). Null when the string is not plain ASCII.
QByteArray desKeyData(QStringView keyString);

enum class DesDirection { Encrypt, Decrypt };

// Raw single-DES CBC over whole blocks, no padding: key and iv must be 8
// bytes and data a multiple of 8 bytes, else null. Key parity is ignored.
QByteArray desCbc(const QByteArray& data, const QByteArray& key, const QByteArray& iv, DesDirection direction);

// DES-CBC with the key bytes of desKeyData() also used as the IV. Encrypting
// appends p bytes of value p (p = 8 - length mod 8, so 1..8, a whole block
// for an aligned length, empty data included) before enciphering.
QByteArray desEncrypt(const QByteArray& data, QStringView keyString);

// The inverse: null for input shorter than one block or a key that is not
// ASCII. Only whole blocks are deciphered (a trailing partial block is
// dropped, as a streaming cipher without a final call does). When the last
// deciphered byte p is at most 8 the last p bytes are dropped, without
// checking their values; an empty result is null.
QByteArray desDecrypt(const QByteArray& data, QStringView keyString);

namespace detail {
// Which DES implementation desCbc() uses: the EVP cipher of OpenSSL's legacy
// provider (in a private library context) when it can be loaded, else the
// low-level DES routines. Exposed so tests can pin both against each other.
enum class DesBackend { LegacyProvider, LowLevel };
DesBackend activeDesBackend();
QByteArray desCbcWith(DesBackend backend, const QByteArray& data, const QByteArray& key, const QByteArray& iv,
                      DesDirection direction);
}  // namespace detail

}  // namespace platform::crypto
