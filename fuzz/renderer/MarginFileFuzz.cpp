// Feeds the margin-file reader with arbitrary bytes.
#include <QByteArray>
#include <cstddef>
#include <cstdint>

#include "renderer/facade/MarginFile.h"

// Reads the whole input as a margin file and traps if a margin comes back from more than
// kMarginFileMost bytes; refusal passes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  std::optional<XDCustomMargin> margin = marginFromData(bytes);
  if (margin && size > size_t(kMarginFileMost)) __builtin_trap();
  return 0;
}
