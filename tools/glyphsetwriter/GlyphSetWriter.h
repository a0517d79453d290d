// Writer of glyph-set files in the layout of docs/engine-formats.md:
// fixtures for the engine's tests and seeds of its fuzz target. Plain C++.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zkglyphw {

// A glyph as rows of '#' (ink) and '.', width × height characters.
using GlyphRows = std::vector<std::string>;

// Kind 1: ranges of codes, each glyph size × size (half width: size / 2
// wide) bits packed most significant bit first.
struct GlyphRange1 {
  uint16_t first = 0;
  uint16_t last = 0;
  bool half = false;
  std::vector<GlyphRows> glyphs;  // last - first + 1, blank when short
};
std::vector<uint8_t> write_glyph_set1(uint8_t size, const std::vector<GlyphRange1>& ranges);

// Kind 2: coded records; with width records each glyph carries its width.
struct GlyphRecord2 {
  uint16_t code = 0;
  uint8_t width = 0;  // written only with width records
  GlyphRows rows;
};
std::vector<uint8_t> write_glyph_set2(uint32_t nominal, bool width_records, const std::string& name,
                                      const std::vector<GlyphRecord2>& records);

}  // namespace zkglyphw
