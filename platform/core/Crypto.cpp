// The low-level DES routines are deprecated in OpenSSL 3 but are the fallback
// when the legacy provider module is missing.
#define OPENSSL_SUPPRESS_DEPRECATED 1

#include "platform/core/Crypto.h"

#include <openssl/des.h>
#include <openssl/evp.h>
#include <openssl/provider.h>

#include <array>
#include <cstring>
#include <limits>
#include <memory>

namespace platform::crypto {

namespace {

QByteArray digest(const QByteArray& data, const EVP_MD* md) {
  if (!md) return {};
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  if (EVP_Digest(data.constData(), static_cast<size_t>(data.size()), out, &len, md, nullptr) != 1) return {};
  return QByteArray(reinterpret_cast<const char*>(out), static_cast<qsizetype>(len));
}

// DES lives in the legacy provider on OpenSSL 3. It is loaded into a private
// library context so the process-wide default context keeps its provider set.
struct LegacyDes {
  OSSL_LIB_CTX* context = nullptr;
  EVP_CIPHER* cipher = nullptr;
};

const LegacyDes& legacyDes() {
  static const LegacyDes instance = [] {
    LegacyDes d;
    d.context = OSSL_LIB_CTX_new();
    if (!d.context) return d;
    if (!OSSL_PROVIDER_load(d.context, "legacy") || !OSSL_PROVIDER_load(d.context, "default")) return d;
    d.cipher = EVP_CIPHER_fetch(d.context, "DES-CBC", nullptr);
    return d;
  }();
  return instance;
}

QByteArray desCbcLegacy(const QByteArray& data, const QByteArray& key, const QByteArray& iv, bool encrypt) {
  const EVP_CIPHER* cipher = legacyDes().cipher;
  if (!cipher) return {};
  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  if (!ctx) return {};
  const auto* k = reinterpret_cast<const unsigned char*>(key.constData());
  const auto* v = reinterpret_cast<const unsigned char*>(iv.constData());
  if (EVP_CipherInit_ex2(ctx.get(), cipher, k, v, encrypt ? 1 : 0, nullptr) != 1) return {};
  EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
  QByteArray out(data.size() + 8, Qt::Uninitialized);
  int written = 0;
  int tail = 0;
  if (EVP_CipherUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &written,
                       reinterpret_cast<const unsigned char*>(data.constData()), static_cast<int>(data.size())) != 1)
    return {};
  if (EVP_CipherFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()) + written, &tail) != 1) return {};
  out.resize(written + tail);
  if (out.size() != data.size()) return {};
  return out;
}

QByteArray desCbcLowLevel(const QByteArray& data, const QByteArray& key, const QByteArray& iv, bool encrypt) {
  DES_cblock keyBlock;
  DES_cblock ivBlock;
  memcpy(keyBlock, key.constData(), 8);
  memcpy(ivBlock, iv.constData(), 8);
  DES_key_schedule schedule;
  DES_set_key_unchecked(&keyBlock, &schedule);
  QByteArray out(data.size(), Qt::Uninitialized);
  DES_ncbc_encrypt(reinterpret_cast<const unsigned char*>(data.constData()), reinterpret_cast<unsigned char*>(out.data()),
                   static_cast<long>(data.size()), &schedule, &ivBlock, encrypt ? DES_ENCRYPT : DES_DECRYPT);
  return out;
}

bool isAscii(QStringView s) {
  for (QChar c : s)
    if (c.unicode() > 0x7F) return false;
  return true;
}

constexpr std::array<signed char, 256> base64Table() {
  std::array<signed char, 256> t{};
  for (auto& v : t) v = -1;
  const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (int i = 0; i < 64; ++i) t[static_cast<unsigned char>(alphabet[i])] = static_cast<signed char>(i);
  return t;
}
constexpr auto kBase64Values = base64Table();

// The decoder over any sequence of 16-bit units (bytes are widened first).
template <typename Get>
QByteArray base64DecodeUnits(qint64 n, Get at) {
  const auto isPad = [&](qint64 fromEnd) { return n >= fromEnd && at(n - fromEnd) == u'='; };
  qint64 expected = 0;
  if (n < 4) {
    expected = 0;
  } else if (n % 4 != 0) {
    expected = 3 * (n / 4);
  } else {
    expected = 3 * n / 4;
    if (isPad(4) || isPad(3))
      expected = 0;
    else if (isPad(2))
      expected -= 2;
    else if (isPad(1))
      expected -= 1;
  }
  if (expected <= 0 || expected > std::numeric_limits<qsizetype>::max() / 2) return {};

  QByteArray out(static_cast<qsizetype>(expected), Qt::Uninitialized);
  qint64 produced = 0;
  quint32 bits = 0;
  int group = 0;
  for (qint64 i = 0; i < n; ++i) {
    const char16_t c = at(i);
    if (c == u'=') break;
    const int value = c < 256 ? kBase64Values[c] : -1;
    if (value < 0) return {};
    bits = (bits << 6) | static_cast<quint32>(value);
    if (group > 0) {
      if (produced >= expected) return {};
      const int shift = 2 * (3 - group);  // 4, 2, 0 bits left over after the byte
      out[static_cast<qsizetype>(produced++)] = static_cast<char>((bits >> shift) & 0xFF);
    }
    group = (group + 1) % 4;
  }
  if (produced != expected) return {};
  return out;
}

}  // namespace

QByteArray md5(const QByteArray& data) { return digest(data, EVP_md5()); }

QByteArray sha1(const QByteArray& data) { return digest(data, EVP_sha1()); }

QString hexString(const QByteArray& data) {
  return QString::fromLatin1(data.toHex());
}

QByteArray bytesFromHex(QStringView text) {
  const auto nibble = [](QChar c) -> int {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') return u - u'0';
    if (u >= u'a' && u <= u'f') return u - u'a' + 10;
    if (u >= u'A' && u <= u'F') return u - u'A' + 10;
    return 0;
  };
  const qsizetype count = text.size() / 2;
  QByteArray out(count, Qt::Uninitialized);
  for (qsizetype k = 0; k < count; ++k)
    out[k] = static_cast<char>((nibble(text[2 * k]) << 4) | nibble(text[2 * k + 1]));
  return out;
}

QByteArray base64Encode(const QByteArray& data) {
  if (data.isEmpty()) return QByteArray("");
  return data.toBase64();
}

QByteArray base64Decode(const QByteArray& text) {
  return base64DecodeUnits(text.size(), [&](qint64 i) { return static_cast<char16_t>(static_cast<unsigned char>(text[i])); });
}

QByteArray base64Decode(QStringView text) {
  return base64DecodeUnits(text.size(), [&](qint64 i) { return text[i].unicode(); });
}

QByteArray desKeyData(QStringView keyString) {
  if (!isAscii(keyString)) return {};
  QByteArray key(8, '\0');
  for (qsizetype i = 0; i < keyString.size(); ++i)
    key[i % 8] = static_cast<char>(key[i % 8] ^ static_cast<char>(keyString[i].unicode()));
  return key;
}

namespace detail {

DesBackend activeDesBackend() {
  return legacyDes().cipher ? DesBackend::LegacyProvider : DesBackend::LowLevel;
}

QByteArray desCbcWith(DesBackend backend, const QByteArray& data, const QByteArray& key, const QByteArray& iv,
                      DesDirection direction) {
  if (key.size() != 8 || iv.size() != 8 || data.size() % 8 != 0) return {};
  if (data.isEmpty()) return QByteArray("");
  const bool encrypt = direction == DesDirection::Encrypt;
  if (backend == DesBackend::LegacyProvider) return desCbcLegacy(data, key, iv, encrypt);
  return desCbcLowLevel(data, key, iv, encrypt);
}

}  // namespace detail

QByteArray desCbc(const QByteArray& data, const QByteArray& key, const QByteArray& iv, DesDirection direction) {
  return detail::desCbcWith(detail::activeDesBackend(), data, key, iv, direction);
}

QByteArray desEncrypt(const QByteArray& data, QStringView keyString) {
  const QByteArray key = desKeyData(keyString);
  if (key.isNull()) return {};
  const int pad = 8 - static_cast<int>(data.size() % 8);
  QByteArray padded = data;
  padded.append(pad, static_cast<char>(pad));
  return desCbc(padded, key, key, DesDirection::Encrypt);
}

QByteArray desDecrypt(const QByteArray& data, QStringView keyString) {
  if (data.size() < 8) return {};
  const QByteArray key = desKeyData(keyString);
  if (key.isNull()) return {};
  QByteArray plain = desCbc(data.left(data.size() - data.size() % 8), key, key, DesDirection::Decrypt);
  if (plain.isEmpty()) return {};
  const int pad = static_cast<unsigned char>(plain.back());
  if (pad <= 8) plain.chop(pad);
  if (plain.isEmpty()) return {};
  return plain;
}

}  // namespace platform::crypto
