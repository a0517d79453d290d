/*
 * Turns text into Base64 of its DES-CBC encryption and back, under a key of any length but zero.
 * Both directions fold the key to 8 bytes and use them as key and as start vector, so equal input
 * gives equal output. The macro must precede the OpenSSL headers, which read it.
 */
#define OPENSSL_SUPPRESS_DEPRECATED
#include "tools/trunkserver/TrunkCipher.h"

#include <openssl/des.h>
#include <openssl/evp.h>

#include <cstring>
#include <vector>

namespace trunkserver {

namespace {

// Characters past the eighth are XORed onto the first ones: of 14, the last 6 fall on bytes 0 to
// 5. Shorter keys leave zero bytes.
void foldKey(const std::string& key, DES_cblock* block) {
  unsigned char bytes[8] = {};
  for (size_t i = 0; i < key.size(); ++i) bytes[i % 8] ^= static_cast<unsigned char>(key[i]);
  std::memcpy(*block, bytes, 8);
}

// Data must be whole 8-byte blocks, as `out` has no room for a rounded-up one.
std::string des(const std::string& data, const std::string& key, int direction) {
  DES_cblock keyBlock, iv;
  foldKey(key, &keyBlock);
  std::memcpy(iv, keyBlock, 8);
  DES_key_schedule schedule;
  DES_set_key_unchecked(&keyBlock, &schedule);
  std::string out(data.size(), '\0');
  DES_ncbc_encrypt(reinterpret_cast<const unsigned char*>(data.data()), reinterpret_cast<unsigned char*>(out.data()),
                   static_cast<long>(data.size()), &schedule, &iv, direction);
  return out;
}

}  // namespace

std::string bookDataEncrypt(const std::string& plain, const std::string& key) {
  if (plain.empty() || key.empty()) return {};
  std::string padded = plain;
  // Always 1 to 8: 5 bytes get 3, and 8 bytes get 8 more.
  const size_t pad = 8 - plain.size() % 8;
  padded.append(pad, static_cast<char>(pad));
  const std::string cipher = des(padded, key, DES_ENCRYPT);
  std::vector<unsigned char> text(4 * ((cipher.size() + 2) / 3) + 1);
  const int n = EVP_EncodeBlock(text.data(), reinterpret_cast<const unsigned char*>(cipher.data()),
                                static_cast<int>(cipher.size()));
  return std::string(reinterpret_cast<const char*>(text.data()), static_cast<size_t>(n));
}

// On failure *plain stays untouched. Twelve characters with one "=" decode to 9 - 1 = 8 bytes, one
// block.
bool bookDataDecrypt(const std::string& cipherText, const std::string& key, std::string* plain) {
  if (cipherText.empty() || key.empty() || cipherText.size() % 4 != 0) return false;
  std::vector<unsigned char> bytes(cipherText.size() / 4 * 3 + 3);
  int n = EVP_DecodeBlock(bytes.data(), reinterpret_cast<const unsigned char*>(cipherText.data()),
                          static_cast<int>(cipherText.size()));
  if (n < 0) return false;
  // EVP_DecodeBlock counts the "=" padding as zero bytes.
  for (size_t i = cipherText.size(); i > 0 && cipherText[i - 1] == '='; --i) --n;
  if (n < 8 || n % 8 != 0) return false;
  const std::string out = des(std::string(reinterpret_cast<const char*>(bytes.data()), static_cast<size_t>(n)), key,
                              DES_DECRYPT);
  const unsigned char pad = static_cast<unsigned char>(out.back());
  if (pad == 0 || pad > 8) return false;
  for (size_t i = out.size() - pad; i < out.size(); ++i)
    if (static_cast<unsigned char>(out[i]) != pad) return false;
  *plain = out.substr(0, out.size() - pad);
  return true;
}

}  // namespace trunkserver
