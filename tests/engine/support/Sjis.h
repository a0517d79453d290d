#pragma once

#include <cstdint>
#include <string>

#include "engine/base/zkbase.h"

namespace zktest {

// UTF-8 text as the engine's Shift_JIS, for books and sections the tests
// and benches write (characters the table lacks are dropped by it).
inline std::string to_sjis(const std::string& utf8) {
  std::string out(utf8.size() * 2 + 8, '\0');
  const uint32_t n = eng_utf8_to_sjis(reinterpret_cast<const uint8_t*>(utf8.data()), static_cast<uint32_t>(utf8.size()),
                                      reinterpret_cast<uint8_t*>(out.data()), static_cast<uint32_t>(out.size()));
  out.resize(n);
  return out;
}

}  // namespace zktest
