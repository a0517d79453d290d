// Feeds the book-meta and page-meta readers with arbitrary documents, read
// as UTF-8 and as 32-bit characters (the binding's wide text).
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "renderer/facade/MetaReaders.h"
#include "renderer/facade/RendererText.h"

// Decodes the input by the low bit of its first byte and runs that one text through both meta
// parsers and the hex position reader.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool wide = data[0] & 1;
  ++data, --size;
  QString text;
  if (wide) {
    // The extra zero unit ends the text, as only a pointer is passed on: 10 bytes give two
    // characters, the last two bytes dropped.
    std::vector<char32_t> units(size / 4 + 1, U'\0');
    std::memcpy(units.data(), data, size / 4 * 4);
    text = xsw_wstr_to_string(units.data());
  } else {
    text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
  }
  XDBookMetaXMLParser book;
  book.parseWithXMLString(text);
  XDPageMetaXMLParser page;
  page.parseWithXMLString(text);
  int32_t before = page.rectCount;
  page.parseWithXMLString(text);
  // Parsing again into the same object must not lower the count; a negative first count is exempt.
  if (before >= 0 && page.rectCount < before) __builtin_trap();
  uint64_t rects = 0;
  for (const XDMarkerInfo& m : page.markerInfoArray) {
    if (m.RectCount != m.Frames.size()) __builtin_trap();
    rects += m.RectCount;
  }
  (void)rects;
  xsw_hex_to_position(text);
  return 0;
}
