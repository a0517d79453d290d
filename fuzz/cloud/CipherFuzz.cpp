// Decrypts arbitrary text as a book-data cipher text; whatever decrypts must
// encrypt and decrypt back to itself.
#include <QString>
#include <cstddef>
#include <cstdint>

#include "cloud/trunkroom/ZKNBookDataCipher.h"

namespace {
void check(bool ok) {
  if (!ok) __builtin_trap();
}
const QString kKey = QStringLiteral("FuzzBookKey-14");
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString text = QString::fromLatin1(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const QString plain = ZKNBookDataDecryptString(text, kKey);
  if (plain.isNull()) return 0;
  check(!plain.isEmpty());
  const QString again = ZKNBookDataEncryptString(plain, kKey);
  check(!again.isNull());
  check(ZKNBookDataDecryptString(again, kKey) == plain);
  return 0;
}
