// The glyph table of a host font: the cmap subtable it maps characters
// with and the font's vertical glyph substitutions ('vert' of its GSUB).
// Plain C++ over the raw table bytes, so the fuzz build compiles it alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

namespace zkhost {

struct _fontTable {
  uint16_t format = 0;        // 4 or 12: the chosen cmap subtable's format
  std::vector<uint8_t> cmap;  // the font's 'cmap' table; the offsets below index it
  // Format 4: the four arrays of segCountX2 / 2 big-endian entries each.
  uint16_t segCountX2 = 0;
  size_t endCode = 0, startCode = 0, idDelta = 0, idRangeOffset = 0;
  // Format 12: nGroups groups of (startCharCode, endCharCode, startGlyphID).
  uint32_t nGroups = 0;
  size_t groups = 0;
  // Glyph to its vertical glyph; empty when the font has no usable 'vert'.
  std::unordered_map<uint16_t, uint16_t> vertical;
};

// The table of a font's 'cmap' and 'GSUB' bytes (either may be empty); null
// when the cmap has no usable Windows Unicode subtable of format 4 or 12,
// and the font then maps every character to glyph 0.
std::unique_ptr<_fontTable> xsw_font_table_new(std::span<const uint8_t> cmap, std::span<const uint8_t> gsub);

// The 'vert' substitutions of a GSUB table: the first lookup of the 'vert'
// feature of the 'kana' script's 'JAN ' language systems (else of its
// default language system), nearest the start of each list; its first
// single-substitution subtable paired with its coverage.
std::unordered_map<uint16_t, uint16_t> xsw_font_vertical_substitutions(std::span<const uint8_t> gsub);

}  // namespace zkhost

// Glyphs of 16-bit codes. Format 4 gives one glyph per code; format 12
// reads surrogate pairs as one code point and gives one glyph for it. The
// number written goes to glyphCount (which may be null). Without a table
// every one of the count glyphs is 0 and the glyph count is 0.
void xsw_font_chars_to_glyphs(const zkhost::_fontTable* table, const uint16_t* codes, size_t count,
                              uint16_t* glyphs, size_t* glyphCount);
// Each glyph replaced by its vertical substitute where there is one.
void xsw_font_vertical_glyphs(const zkhost::_fontTable* table, const uint16_t* glyphs, size_t count,
                              uint16_t* out);
