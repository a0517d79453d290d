// The vertical character resource (VTABLE.txt): characters drawn with their
// vertical glyph, and characters replaced by another in vertical writing.
// Plain C++ so that the fuzz build compiles it alone.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace zkhost {

struct VTable {
  std::vector<uint16_t> vfontTable;   // take their vertical glyph
  std::vector<uint16_t> charTable;    // replaced in vertical writing...
  std::vector<uint16_t> changeTable;  // ...by these, same index

  // Lines of four hexadecimal digits ("30FC") or two codes "2014,2015",
  // each ended by a line feed (a carriage return before it is skipped).
  // Reading stops at a short code, another separator or the end; the code
  // before an end without a line feed is lost.
  static VTable read(std::span<const uint8_t> bytes);

  // The replacement of the last pair for the code; else the code.
  uint16_t changeVCharCode(uint16_t code) const;
  bool checkUseVGlyph(uint16_t code) const;
};

}  // namespace zkhost
