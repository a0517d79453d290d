// Page images of the real-engine tests: where the ink of a 600 x 800
// top-row-first RGBA page lies, by lines and by characters.
#pragma once

#include <QString>
#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/graphics/Image.h"
#include "renderer/XmdfRenderer.h"

namespace realpages {

inline constexpr int kWidth = 600, kHeight = 800;

// One writing direction of a parameterised test: the reader's binding side
// chooses it (0 right: vertical; 1 left: horizontal).
struct Writing {
  const char* name;
  qint32 binding;
  bool vertical() const { return binding == 0; }
};

// A renderer delegate that keeps the total each finished count reports.
struct Counted : RendererDelegate {
  std::vector<qint64> finished;
  void progressPageCount(qint64) override {}
  void FinishPageCount(qint64 pages) override { finished.push_back(pages); }
};

// A box of ink, inclusive.
struct Blob {
  int x0 = kWidth, y0 = kHeight, x1 = -1, y1 = -1;
  size_t pixels = 0;
  bool empty() const { return pixels == 0; }
  int width() const { return x1 - x0 + 1; }
  int height() const { return y1 - y0 + 1; }
  int centreX() const { return (x0 + x1) / 2; }
  int centreY() const { return (y0 + y1) / 2; }
  void add(int x, int y) {
    ++pixels;
    x0 = std::min(x0, x), x1 = std::max(x1, x);
    y0 = std::min(y0, y), y1 = std::max(y1, y);
  }
  // Whether the two share some of the line's breadth (x for a column, y for
  // a row).
  bool overlapsAcross(const Blob& o, bool vertical) const {
    return vertical ? x0 <= o.x1 && o.x0 <= x1 : y0 <= o.y1 && o.y0 <= y1;
  }
  static Blob around(const std::vector<Blob>& blobs) {
    Blob all;
    for (const Blob& b : blobs) {
      all.x0 = std::min(all.x0, b.x0), all.x1 = std::max(all.x1, b.x1);
      all.y0 = std::min(all.y0, b.y0), all.y1 = std::max(all.y1, b.y1);
      all.pixels += b.pixels;
    }
    return all;
  }
};

struct Page {
  std::vector<uint8_t> rgba;

  // Opaque dark pixels are ink (what nothing painted stays transparent).
  bool dark(int x, int y) const {
    const uint8_t* p = rgba.data() + (size_t(y) * kWidth + size_t(x)) * 4;
    return p[3] >= 128 && p[0] <= 128 && p[1] <= 128 && p[2] <= 128;
  }
  bool valid() const { return rgba.size() >= size_t(kWidth) * kHeight * 4; }
  Blob ink() const { return inkIn(0, 0, kWidth - 1, kHeight - 1); }
  Blob inkIn(int x0, int y0, int x1, int y1) const {
    Blob b;
    if (!valid()) return b;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x)
        if (dark(x, y)) b.add(x, y);
    return b;
  }

  // Runs of ink along one axis of a box; runs closer than `join` pixels are
  // one (a character's strokes, a line's glyphs).
  std::vector<std::pair<int, int>> runs(bool alongX, int x0, int y0, int x1, int y1, int join) const {
    std::vector<std::pair<int, int>> out;
    const int from = alongX ? x0 : y0, to = alongX ? x1 : y1;
    for (int i = from; i <= to; ++i) {
      bool any = false;
      for (int j = alongX ? y0 : x0; j <= (alongX ? y1 : x1) && !any; ++j)
        any = alongX ? dark(i, j) : dark(j, i);
      if (!any) continue;
      if (!out.empty() && i - out.back().second <= join) out.back().second = i;
      else out.emplace_back(i, i);
    }
    return out;
  }

  // The page's lines in reading order (columns right to left, or rows top
  // to bottom), each as its characters in order: runs across the page, then
  // runs along each line.
  std::vector<std::vector<Blob>> lines(bool vertical, int lineJoin = 8, int charJoin = 2) const {
    std::vector<std::vector<Blob>> out;
    if (!valid()) return out;
    auto bands = runs(vertical, 0, 0, kWidth - 1, kHeight - 1, lineJoin);
    if (vertical) std::reverse(bands.begin(), bands.end());
    for (auto [a, b] : bands) {
      std::vector<Blob> chars;
      const int bx0 = vertical ? a : 0, bx1 = vertical ? b : kWidth - 1;
      const int by0 = vertical ? 0 : a, by1 = vertical ? kHeight - 1 : b;
      for (auto [c, d] : runs(!vertical, bx0, by0, bx1, by1, charJoin))
        chars.push_back(vertical ? inkIn(bx0, c, bx1, d) : inkIn(c, by0, d, by1));
      out.push_back(std::move(chars));
    }
    return out;
  }

  bool writePng(const QString& file) const {
    if (!valid()) return false;
    platform::Image image = platform::Image::fromRGBA(rgba.data(), int64_t(kWidth) * kHeight * 4, kWidth, kHeight,
                                                      kWidth * 4, false);
    return image.writePNG(file);
  }
};

}  // namespace realpages
