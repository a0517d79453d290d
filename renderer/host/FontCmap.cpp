// The cmap side of the host font's glyph table: choosing the subtable and
// mapping codes to glyphs. Offsets and counts from the font are checked
// against the table's length before they are used.
#include "renderer/host/FontBytes.h"
#include "renderer/host/FontTable.h"

namespace zkhost {

namespace {

// Fills the subtable fields when the subtable at `offset` is a complete
// format 4 or 12 table.
bool chooseSubtable(_fontTable& table, const FontBytes& bytes, uint64_t offset) {
  uint16_t format = 0;
  if (!bytes.u16(offset, format)) return false;
  if (format == 4) {
    uint16_t segCountX2 = 0;
    if (!bytes.u16(offset + 6, segCountX2)) return false;
    const uint64_t n = segCountX2;
    // segCountX2 is also the byte length of each of the four arrays: a 14-byte header, endCode,
    // two bytes of padding, then the other three. With segCountX2 = 4 the subtable needs 32 bytes
    // and the arrays start at 14, 20, 24 and 28. This one check is what lets glyphFormat4 read all
    // four arrays unchecked.
    if (!bytes.has(offset, 16 + 4 * n)) return false;
    table.segCountX2 = segCountX2;
    table.endCode = size_t(offset + 14);
    table.startCode = size_t(offset + 16 + n);
    table.idDelta = size_t(offset + 16 + 2 * n);
    table.idRangeOffset = size_t(offset + 16 + 3 * n);
  } else if (format == 12) {
    uint32_t nGroups = 0;
    if (!bytes.u32(offset + 12, nGroups)) return false;
    // The count is widened before the multiplication so that a huge nGroups cannot wrap past the
    // check; glyphFormat12 then reads the groups unchecked.
    if (!bytes.has(offset + 16, uint64_t(nGroups) * 12)) return false;
    table.nGroups = nGroups;
    table.groups = size_t(offset + 16);
  } else {
    return false;
  }
  table.format = format;
  return true;
}

// Binary search over the segments, which relies on the font listing them in ascending order. With
// no segments hi starts at -1 and the answer is glyph 0.
uint16_t glyphFormat4(const _fontTable& t, const FontBytes& bytes, uint16_t code) {
  int64_t lo = 0, hi = int64_t(t.segCountX2 / 2) - 1;
  while (lo <= hi) {
    const int64_t mid = (lo + hi) / 2;
    const uint16_t start = bytes.u16At(t.startCode + 2 * mid), end = bytes.u16At(t.endCode + 2 * mid);
    if (code < start) {
      hi = mid - 1;
    } else if (code > end) {
      lo = mid + 1;
    } else {
      const uint16_t delta = bytes.u16At(t.idDelta + 2 * mid);
      const uint64_t rangeAt = t.idRangeOffset + 2 * uint64_t(mid);
      const uint16_t rangeOffset = bytes.u16At(rangeAt);
      // The sum wraps at 16 bits, which is how a delta lowers a code: 0x41 + 0xFFE3 gives 0x24.
      if (rangeOffset == 0) return uint16_t(code + delta);
      uint16_t glyph = 0;
      // The range offset counts from its own entry in the idRangeOffset array, not from the
      // subtable's start. It comes from the font and can point anywhere, so this read is checked.
      // A stored glyph 0 means missing and must stay 0, without the delta.
      if (!bytes.u16(rangeAt + rangeOffset + 2 * uint64_t(code - start), glyph) || glyph == 0) return 0;
      return uint16_t(glyph + delta);
    }
  }
  return 0;
}

uint16_t glyphFormat12(const _fontTable& t, const FontBytes& bytes, uint32_t codePoint) {
  // The groups are scanned in order, so the first one containing the code point decides, even when
  // its glyph is out of range.
  for (uint64_t i = 0; i < t.nGroups; ++i) {
    const uint64_t at = t.groups + 12 * i;
    const uint32_t start = bytes.u32At(at), end = bytes.u32At(at + 4);
    if (start <= codePoint && codePoint <= end) {
      const uint64_t glyph = uint64_t(codePoint - start) + bytes.u32At(at + 8);
      // Glyph ids are 16-bit; a group reaching past them maps to nothing.
      return glyph <= 0xFFFF ? uint16_t(glyph) : 0;
    }
  }
  return 0;
}

}  // namespace

std::unique_ptr<_fontTable> xsw_font_table_new(std::span<const uint8_t> cmap, std::span<const uint8_t> gsub) {
  const FontBytes bytes(cmap);
  uint16_t numTables = 0;
  if (!bytes.u16(2, numTables)) return nullptr;
  auto table = std::make_unique<_fontTable>();
  bool chosen = false;
  // The first usable record wins, whichever of the two encodings it has. A rejected subtable
  // leaves the table's fields unset, so the search can go on with the next record.
  for (uint64_t i = 0; i < numTables && !chosen; ++i) {
    const uint64_t record = 4 + 8 * i;
    if (!bytes.has(record, 8)) break;
    const uint16_t platform = bytes.u16At(record), encoding = bytes.u16At(record + 2);
    if (platform != 3 || (encoding != 1 && encoding != 10)) continue;
    chosen = chooseSubtable(*table, bytes, bytes.u32At(record + 4));
  }
  if (!chosen) return nullptr;
  // The offsets chosen above count from the start of the cmap, so they hold for this copy too, and
  // the caller's bytes need not outlive the table.
  table->cmap.assign(cmap.begin(), cmap.end());
  table->vertical = xsw_font_vertical_substitutions(gsub);
  return table;
}

}  // namespace zkhost

void xsw_font_chars_to_glyphs(const zkhost::_fontTable* table, const uint16_t* codes, size_t count,
                              uint16_t* glyphs, size_t* glyphCount) {
  if (!glyphs) return;
  if (!table || !codes) {
    for (size_t i = 0; i < count; ++i) glyphs[i] = 0;
    if (glyphCount) *glyphCount = 0;
    return;
  }
  const zkhost::FontBytes bytes(table->cmap);
  size_t written = 0;
  if (table->format == 4) {
    for (size_t i = 0; i < count; ++i) glyphs[written++] = zkhost::glyphFormat4(*table, bytes, codes[i]);
  } else {
    for (size_t i = 0; i < count; ++i) {
      uint32_t c = codes[i];
      // A high surrogate followed by a low one becomes one code point: D842 DFB7 gives 0x10000 +
      // (0x42 << 10) + 0x3B7 = 0x20BB7. An unpaired surrogate is looked up as it stands.
      if (c >= 0xD800 && c <= 0xDBFF && i + 1 < count && codes[i + 1] >= 0xDC00 && codes[i + 1] <= 0xDFFF) {
        c = 0x10000 + ((c - 0xD800) << 10) + (codes[i + 1] - 0xDC00);
        ++i;
      }
      glyphs[written++] = zkhost::glyphFormat12(*table, bytes, c);
    }
  }
  // After pairs this is less than count, and the glyphs past it are left unwritten.
  if (glyphCount) *glyphCount = written;
}

void xsw_font_vertical_glyphs(const zkhost::_fontTable* table, const uint16_t* glyphs, size_t count,
                              uint16_t* out) {
  if (!glyphs || !out) return;
  // Each slot is read before the same slot is written, so out may be the glyphs array itself.
  for (size_t i = count; i-- > 0;) {
    uint16_t g = glyphs[i];
    if (table) {
      auto it = table->vertical.find(g);
      if (it != table->vertical.end()) g = it->second;
    }
    out[i] = g;
  }
}
