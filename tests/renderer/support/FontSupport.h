// Helpers for the font and character tests: a page with a style record,
// drawing and measuring one character the way the engine calls the host,
// ink boxes, and writers of small synthetic font tables.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/zkhost.h"
#include "tests/renderer/support/HostSupport.h"

namespace fonttest {

// The bounding box of the pixels with more than `alpha` coverage, page
// pixels from the top-left; empty() when nothing is inked.
struct Ink {
  int x0 = 1 << 20, y0 = 1 << 20, x1 = -1, y1 = -1;  // inclusive
  bool empty() const { return x1 < x0; }
  int width() const { return empty() ? 0 : x1 - x0 + 1; }
  int height() const { return empty() ? 0 : y1 - y0 + 1; }
  bool inside(int left, int top, int right, int bottom) const {  // right and bottom exclusive
    return !empty() && x0 >= left && y0 >= top && x1 < right && y1 < bottom;
  }
};
Ink inkOf(const hosttest::Page& page, int alpha = 0);

// A page whose characters are drawn with one family list.
struct CharPage {
  CharPage(int32_t width, int32_t height, const char16_t* families = u"serif");
  hosttest::Page page;
  std::u16string face;
  XswCharStyle style{};

  // One character in the cell at (x, y), advance w and size s, clipped to
  // the whole page so that ink outside the cell would show.
  int32_t draw(int32_t code, int x, int y, int w, int s, bool horizontal, int32_t rotation = 0,
               uint8_t classByte = 0, uint32_t flags = 0);
  // xsw_char_width with this page's families and target.
  int32_t width(int32_t code, int s, bool vertical, int32_t flags = 0);
  // Clears the page (transparent).
  void clear();
};

// Big-endian table bytes.
struct Bytes {
  std::vector<uint8_t> data;
  Bytes& u16(uint32_t v);
  Bytes& u32(uint32_t v);
  Bytes& tag(const char (&t)[5]);
  Bytes& append(const Bytes& b);
  size_t size() const { return data.size(); }
};

}  // namespace fonttest

namespace fonttest {

// A loadable font file: IPAexGothic's outlines under the family name
// `family`, whose cmap holds only a Mac Roman subtable (none the host can use).
std::vector<uint8_t> fontWithoutUsableCmap(const char* family);

}  // namespace fonttest
