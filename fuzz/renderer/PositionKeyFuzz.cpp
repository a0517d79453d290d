// Runs arbitrary text through the readers of position strings, marker and
// bookmark keys and marker numbers. Each byte is one character, or with
// the first byte odd each four bytes are one (so any code point occurs);
// whatever a reader takes, writing it and reading it again gives the same.
#include <cstdint>
#include <cstring>
#include <string>

#include "renderer/binding/PositionKey.h"

using namespace zkbinding;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::u32string text;
  if (data[0] & 1) {
    for (size_t i = 1; i + 4 <= size; i += 4) {
      uint32_t c;
      std::memcpy(&c, data + i, 4);
      text.push_back(char32_t(c));
    }
  } else {
    for (size_t i = 1; i < size; ++i) text.push_back(char32_t(data[i]));
  }
  const char32_t* p = text.data();
  size_t n = text.size();
  if (boundedLength(p, n) > n) __builtin_trap();

  if (auto position = parsePositionString(p, n)) {
    std::u32string written = formatPosition(*position);
    if (written.size() != 32 || parsePositionString(written.data(), written.size()) != position) __builtin_trap();
  } else if (n >= 16) {
    __builtin_trap();
  }
  if (auto key = parsePositionKey(p, n)) {
    std::u32string written = formatMarkerKey(*key);
    if (parsePositionKey(written.data(), written.size()) != key) __builtin_trap();
  }
  if (auto bookmark = parseBookmarkKey(p, n)) {
    if (n != 16 && n != 32) __builtin_trap();
  }
  (void)hexDigits8(p, n);
  (void)hexDigits16(p, n);
  uint64_t number = parseUniqueKey(p, n);
  std::u32string written = formatUniqueKey(number);
  if (parseUniqueKey(written.data(), written.size()) != number) __builtin_trap();
  return 0;
}
