#pragma once

#include <string>

// The server's own book-data cipher, written apart from the client's: DES-CBC
// with the folded key (also the IV), padding of n bytes of value n, Base64.
namespace trunkserver {

// Empty for an empty text or key.
std::string bookDataEncrypt(const std::string& plain, const std::string& key);
// False when the text is not Base64, not whole blocks, or pads wrongly.
bool bookDataDecrypt(const std::string& cipherText, const std::string& key, std::string* plain);

}  // namespace trunkserver
