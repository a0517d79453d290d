// The glyph image cache: bounded by bytes with the least recently used
// image out first, and drawing through it gives the same pixels wherever
// the cell lies on whole pixels.
#include <gtest/gtest.h>

#include "renderer/host/GlyphImageCache.h"
#include "tests/renderer/support/FontSupport.h"

using fonttest::CharPage;
using zkhost::GlyphImageCache;

namespace {

GlyphImageCache::Key keyOf(uint32_t glyph) { return {QStringLiteral("f"), 20, glyph, 4096, 0, 0, 4096, 0, 0, 0}; }

GlyphImageCache::Glyph imageOf(int side) {
  QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  return {image, 0, 0};
}

TEST(GlyphImageCache, KeepsWithinItsBudgetDroppingTheLeastRecentlyUsed) {
  const size_t one = size_t(imageOf(10).image.sizeInBytes()) + 64;
  GlyphImageCache cache(3 * one);
  for (uint32_t g = 1; g <= 3; ++g) cache.store(keyOf(g), imageOf(10));
  EXPECT_EQ(cache.size(), 3u);
  ASSERT_TRUE(cache.lookup(keyOf(1)));  // 1 is now the most recent
  cache.store(keyOf(4), imageOf(10));
  EXPECT_EQ(cache.size(), 3u);
  EXPECT_LE(cache.bytes(), 3 * one);
  EXPECT_TRUE(cache.lookup(keyOf(1)));
  EXPECT_FALSE(cache.lookup(keyOf(2)));
  EXPECT_TRUE(cache.lookup(keyOf(3)));
  EXPECT_TRUE(cache.lookup(keyOf(4)));
  // An image larger than the whole budget is not kept and drops nothing.
  cache.store(keyOf(5), imageOf(100));
  EXPECT_FALSE(cache.lookup(keyOf(5)));
  EXPECT_EQ(cache.size(), 3u);
  // Keys differing in one field are different images.
  GlyphImageCache::Key other = keyOf(1);
  other.argb = 0xFF0000FF;
  EXPECT_FALSE(cache.lookup(other));
  other = keyOf(1);
  other.fx = 8;
  EXPECT_FALSE(cache.lookup(other));
  cache.clear();
  EXPECT_EQ(cache.size(), 0u);
  EXPECT_EQ(cache.bytes(), 0u);
}

// The pixels of a box of the page, row by row.
std::vector<uint32_t> box(const hosttest::Page& page, int x0, int y0, int w, int h) {
  std::vector<uint32_t> out;
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x) out.push_back(page.pixel(x, y));
  return out;
}

TEST(GlyphImageCache, ACharacterDrawnAgainIsCopiedWithTheSamePixels) {
  GlyphImageCache& cache = GlyphImageCache::shared();
  CharPage p(200, 100);
  for (bool horizontal : {true, false}) {
    SCOPED_TRACE(horizontal ? "horizontal" : "vertical");
    for (int32_t rotation : {0, 1}) {
      cache.clear();
      p.clear();
      ASSERT_EQ(p.draw(0x6F22, 10, 10, 40, 40, horizontal, rotation), 0);
      const size_t kept = cache.size();
      EXPECT_GE(kept, 1u);
      const std::vector<uint32_t> first = box(p.page, 0, 0, 60, 60);
      // The same glyph one cell on and again in its own cell: no new image.
      ASSERT_EQ(p.draw(0x6F22, 110, 30, 40, 40, horizontal, rotation), 0);
      EXPECT_EQ(cache.size(), kept);
      EXPECT_EQ(box(p.page, 100, 20, 60, 60), first);
      p.clear();
      ASSERT_EQ(p.draw(0x6F22, 10, 10, 40, 40, horizontal, rotation), 0);
      EXPECT_EQ(box(p.page, 0, 0, 60, 60), first);
      size_t ink = 0;
      for (uint32_t px : first) ink += (px & 0xFF) >= 128 ? 1 : 0;
      EXPECT_GT(ink, 100u) << "nothing drawn";
    }
  }
  // Bold draws twice, the second a pixel on: both copies of one image.
  cache.clear();
  p.clear();
  ASSERT_EQ(p.draw('W', 10, 10, 40, 40, true, 0, 0, 2), 0);
  EXPECT_GE(cache.size(), 1u);
  cache.clear();
}

}  // namespace
