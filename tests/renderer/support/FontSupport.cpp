/*
 * Draws and measures single characters through the xsw calls, finds the box of what was inked, and
 * assembles a small font file in memory. CharPage keeps the style record that draw hands over,
 * while width builds its own request from the same families and target. Bytes chains big-endian
 * writes, from which the name table, the cmap and the table directory are put together.
 */
#include "tests/renderer/support/FontSupport.h"

#include <cstring>

#include "platform/graphics/BitmapContext.h"

namespace fonttest {

// The comparison is strict, so alpha 0 counts any coverage. A blank page leaves the inverted
// starting box, which empty() recognises.
Ink inkOf(const hosttest::Page& page, int alpha) {
  Ink ink;
  for (int y = 0; y < page.host.height(); ++y)
    for (int x = 0; x < page.host.width(); ++x)
      if (int(page.pixel(x, y) & 0xFF) > alpha) {
        ink.x0 = std::min(ink.x0, x), ink.y0 = std::min(ink.y0, y);
        ink.x1 = std::max(ink.x1, x), ink.y1 = std::max(ink.y1, y);
      }
  return ink;
}

CharPage::CharPage(int32_t width, int32_t height, const char16_t* families)
    : page(width, height), face(families) {
  style.handle = page.target;
  // Points into face's own buffer, so assigning face later means setting this again.
  style.face = reinterpret_cast<const uint16_t*>(face.c_str());
  style.text_position = -1;
}

int32_t CharPage::draw(int32_t code, int x, int y, int w, int s, bool horizontal, int32_t rotation,
                       uint8_t classByte, uint32_t flags) {
  style.class_byte = classByte;
  // The clip is relative to the cell's origin: for a cell at (30, 40) it starts at (-30, -40), the
  // page's top-left corner.
  const XswRect clip =
      xsw_rect(int16_t(-x), int16_t(-y), int16_t(page.host.width()), int16_t(page.host.height()));
  const uint32_t cell = uint32_t(uint16_t(s)) << 16 | uint16_t(w);
  return xsw_draw_char(xsw_point(int16_t(x), int16_t(y)), cell, clip, code, 0x0000, 0xFFFF, rotation, flags,
                       horizontal ? 1 : 0, &style);
}

int32_t CharPage::width(int32_t code, int s, bool vertical, int32_t flags) {
  XswWidthRequest request{reinterpret_cast<const uint16_t*>(face.c_str()), page.target, vertical ? 1u : 0u};
  int32_t w = -1;
  const int32_t r = xsw_char_width(s, flags, code, &w, &request, page.target);
  // A nonzero status is returned in place of the width.
  return r == 0 ? w : r;
}

void CharPage::clear() {
  page.host.setPageSize(page.host.width(), page.host.height());
}

Bytes& Bytes::u16(uint32_t v) {
  data.push_back(uint8_t(v >> 8));
  data.push_back(uint8_t(v));
  return *this;
}
Bytes& Bytes::u32(uint32_t v) {
  return u16(v >> 16).u16(v & 0xFFFF);
}
Bytes& Bytes::tag(const char (&t)[5]) {
  data.insert(data.end(), t, t + 4);
  return *this;
}
Bytes& Bytes::append(const Bytes& b) {
  data.insert(data.end(), b.data.begin(), b.data.end());
  return *this;
}

}  // namespace fonttest

#include <map>
#include <string>

#include "platform/graphics/Font.h"

namespace fonttest {

namespace {

Bytes nameTable(const char* family) {
  const std::u16string name(family, family + std::strlen(family)), regular = u"Regular";
  const std::pair<uint16_t, std::u16string> names[] = {{1, name}, {2, regular}, {4, name}, {6, name}};
  Bytes head, strings;
  // Strings start after the 6-byte header and four 12-byte records, at 54. Record offsets count
  // from there: family "Ab" gives 0, 4, 18 and 22.
  head.u16(0).u16(4).u16(6 + 12 * 4);
  for (const auto& [id, text] : names) {
    head.u16(3).u16(1).u16(0x409).u16(id).u16(uint16_t(2 * text.size())).u16(uint16_t(strings.size()));
    for (char16_t c : text) strings.u16(c);
  }
  return head.append(strings);
}

std::vector<uint8_t> sfnt(const std::map<std::string, Bytes>& tables) {
  const uint16_t n = uint16_t(tables.size());
  uint16_t power = 1, log = 0;
  while (power * 2 <= n) power *= 2, ++log;
  Bytes head, body;
  // For 14 tables power is 8 and log 3, so the search fields are 128, 3 and 96.
  head.u32(0x00010000).u16(n).u16(power * 16).u16(log).u16(n * 16 - power * 16);
  const size_t first = 12 + 16 * size_t(n);
  // The map iterates in ascending tag order, which the directory's binary search relies on.
  for (const auto& [tag, table] : tables) {
    head.data.insert(head.data.end(), tag.begin(), tag.end());
    // The checksum stays 0, and the length leaves out the padding that aligns the next table to 4
    // bytes.
    head.u32(0).u32(uint32_t(first + body.size())).u32(uint32_t(table.size()));
    body.append(table);
    while (body.size() % 4) body.data.push_back(0);
  }
  return head.append(body).data;
}

}  // namespace

std::vector<uint8_t> fontWithoutUsableCmap(const char* family) {
  const platform::Font source = platform::Font::fromName(QStringLiteral("HiraKakuProN-W3"), 20);
  std::map<std::string, Bytes> tables;
  for (const char* tag :
       {"OS/2", "cvt ", "fpgm", "gasp", "glyf", "head", "hhea", "hmtx", "loca", "maxp", "post", "prep"}) {
    const QByteArray bytes = source.fontTable(tag);
    tables[tag].data.assign(bytes.begin(), bytes.end());
  }
  tables["name"] = nameTable(family);
  Bytes macRoman;
  // A format 0 subtable: 6 header bytes and 256 glyph ids make 262, with every id 0, the missing
  // glyph.
  macRoman.u16(0).u16(262).u16(0);
  macRoman.data.resize(macRoman.size() + 256, 0);
  tables["cmap"] = Bytes().u16(0).u16(1).u16(1).u16(0).u32(12).append(macRoman);
  return sfnt(tables);
}

}  // namespace fonttest
