#include "tools/glyphsetwriter/GlyphSetWriter.h"

#include <cstdio>

namespace zkglyphw {

namespace {

void put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}

// Packs rows into (width × height − 1) / 8 + 1 bytes (none for an empty glyph).
void put_bits(std::vector<uint8_t>& out, const GlyphRows& rows, uint32_t width, uint32_t height) {
  const uint32_t bits = width * height;
  if (!bits) return;
  std::vector<uint8_t> packed((bits - 1) / 8 + 1, 0);
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x)
      if (y < rows.size() && x < rows[y].size() && rows[y][x] == '#') {
        const uint32_t i = y * width + x;
        packed[i / 8] |= static_cast<uint8_t>(0x80 >> (i % 8));
      }
  out.insert(out.end(), packed.begin(), packed.end());
}

void put_magic(std::vector<uint8_t>& out, uint8_t kind) {
  out.insert(out.end(), {'Z', 'K', 'G', 'S', kind});
}

}  // namespace

std::vector<uint8_t> write_glyph_set1(uint8_t size, const std::vector<GlyphRange1>& ranges) {
  std::vector<uint8_t> out;
  put_magic(out, 1);
  out.push_back(size);
  put16(out, static_cast<uint32_t>(ranges.size()));
  for (const GlyphRange1& r : ranges) {
    put16(out, r.first);
    put16(out, r.last);
    out.push_back(r.half ? 1 : 0);
  }
  const uint32_t area = uint32_t{size} * size;
  const uint32_t full = area ? (area - 1) / 8 + 1 : 0;
  for (const GlyphRange1& r : ranges) {
    const uint32_t width = r.half ? size / 2u : size;
    for (uint32_t code = r.first; code <= r.last; ++code) {
      const size_t i = code - r.first;
      const size_t at = out.size();
      put_bits(out, i < r.glyphs.size() ? r.glyphs[i] : GlyphRows{}, width, size);
      // A half-width glyph has half the slot of a full one.
      out.resize(at + (r.half ? (full + 1) / 2 : full), 0);
    }
  }
  return out;
}

std::vector<uint8_t> write_glyph_set2(uint32_t nominal, bool width_records, const std::string& name,
                                      const std::vector<GlyphRecord2>& records) {
  std::vector<uint8_t> out;
  put_magic(out, 2);
  out.push_back(width_records ? 0x10 : 0);
  char digits[16];
  std::snprintf(digits, sizeof digits, "%08u", nominal % 100000000u);
  out.insert(out.end(), digits, digits + 8);
  out.resize(36, 0);
  for (size_t i = 0; i < 32; ++i) out.push_back(i < name.size() ? static_cast<uint8_t>(name[i]) : 0);
  for (const GlyphRecord2& r : records) {
    put16(out, r.code);
    const uint32_t width = width_records ? r.width : nominal;
    if (width_records) out.push_back(r.width);
    put_bits(out, r.rows, width, nominal);
  }
  return out;
}

}  // namespace zkglyphw
