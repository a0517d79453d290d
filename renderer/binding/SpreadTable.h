// The page-spread codes of an EPUB package document's spine entries, in
// document order. Plain C++ over bytes: the fuzz build compiles it alone.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace zkbinding {

struct SpreadTable {
  static constexpr size_t kCapacity = 10000;
  // 0 none, 1 "page-spread-center", 2 "page-spread-left", 3 "page-spread-right".
  std::array<uint8_t, kCapacity> codes{};
  uint64_t spreadCount = 0;  // spine entries seen, also past the capacity

  // The code of the spine entry at flowIndex; 0 for one not kept.
  uint8_t codeAt(uint64_t flowIndex) const {
    return flowIndex < kCapacity && flowIndex < spreadCount ? codes[flowIndex] : 0;
  }
};

// Scans length bytes (never past them) for itemref elements; each ends at
// its first '>', self-closing or not.
void parseSpreadTable(SpreadTable& table, const uint8_t* bytes, size_t length);

}  // namespace zkbinding
