// Input: a 32-bit big-endian length n, n bytes of a 'cmap' table, then a
// 'GSUB' table. The whole input is also read as a vertical character
// resource.
#include <cstddef>
#include <cstdint>
#include <span>

#include "renderer/host/FontTable.h"
#include "renderer/host/FontVTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> input(data, size);
  const zkhost::VTable vtable = zkhost::VTable::read(input);
  if (size < 4) return 0;
  const uint64_t n = uint64_t(data[0]) << 24 | uint64_t(data[1]) << 16 | uint64_t(data[2]) << 8 | data[3];
  const std::span<const uint8_t> rest = input.subspan(4);
  const size_t cmapSize = size_t(n <= rest.size() ? n : rest.size());
  const auto table = zkhost::xsw_font_table_new(rest.first(cmapSize), rest.subspan(cmapSize));

  // Codes across the planes, the resource's replacements and surrogate pairs.
  uint16_t codes[] = {0x0000, 0x0041, 0x3001, 0x30FC, 0xD840, 0xDC0B,
                      0xFFFF, 0xDBFF, 0xDFFF, 0xD800, 0x2014, 0xFE10};
  for (uint16_t& c : codes) c = vtable.changeVCharCode(c);
  uint16_t glyphs[sizeof codes / sizeof codes[0]];
  size_t count = 0;
  xsw_font_chars_to_glyphs(table.get(), codes, sizeof codes / sizeof codes[0], glyphs, &count);
  xsw_font_vertical_glyphs(table.get(), glyphs, count, glyphs);
  for (size_t i = 0; i < count; ++i) (void)vtable.checkUseVGlyph(glyphs[i]);
  return 0;
}
