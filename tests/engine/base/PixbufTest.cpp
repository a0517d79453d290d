#include <gtest/gtest.h>

#include <vector>

#include "engine/command/zkcommand.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkengine.h"
#include "tests/engine/support/EngineFixture.h"

namespace {

// A buffer whose pixel (x, y) holds 100 * y + x.
BlendBuffer* numbered(zktest::EngineFixture& f, int32_t w, int32_t h, uint8_t half = 0) {
  PixbufDescriptor d{w, h, 16, 3, half};
  BlendBuffer* b = obj_pixbuf_create(f.ctx(), &d);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      uint16_t v = static_cast<uint16_t>(100 * y + x);
      b->pixels[2 * (y * w + x)] = static_cast<uint8_t>(v);
      b->pixels[2 * (y * w + x) + 1] = static_cast<uint8_t>(v >> 8);
    }
  return b;
}

TEST(Pixbuf, ColourConversionAndConstruction) {
  struct {
    uint8_t r, g, b;
    uint16_t v;
  } cases[] = {{255, 255, 255, 0xFFFF}, {255, 0, 0, 0xF800}, {0, 255, 0, 0x07E0},
               {0, 0, 255, 0x001F},     {0, 0, 0, 0},        {128, 128, 128, 0x8410}};
  for (auto& c : cases) EXPECT_EQ(eng_rgb565(c.r, c.g, c.b), c.v) << int(c.r) << "," << int(c.g) << "," << int(c.b);

  zktest::EngineFixture f(256 * 1024);
  const uint8_t rgb[] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
  BlendBuffer* b = eng_pixbuf_from_rgb(f.ctx(), 2, 2, 0, rgb);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->depth, 16);
  EXPECT_EQ(b->pixels[0], 0x00);  // low byte first
  EXPECT_EQ(b->pixels[1], 0xF8);
  EXPECT_EQ(eng_pixbuf_get(b, 1, 0), 0x07E0);
  EXPECT_EQ(eng_pixbuf_get(b, 0, 1), 0x001F);
  EXPECT_EQ(eng_pixbuf_get(b, 1, 1), 0xFFFF);
  obj_pixbuf_free(f.ctx(), b);
  const uint8_t grey[] = {0, 128, 255};
  b = eng_pixbuf_from_rgb(f.ctx(), 3, 1, 1, grey);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(eng_pixbuf_get(b, 1, 0), 0x8410);
  obj_pixbuf_free(f.ctx(), b);
  EXPECT_EQ(eng_pixbuf_from_rgb(f.ctx(), 0, 2, 0, rgb), nullptr);
  EXPECT_EQ(eng_pixbuf_from_rgb(f.ctx(), 2, -1, 0, rgb), nullptr);
  EXPECT_EQ(eng_pixbuf_from_rgb(f.ctx(), 2, 2, 0, nullptr), nullptr);
  // Larger than the pool can give: null and -17.
  f.pool()->growable = 0;
  std::vector<uint8_t> big(3 * 400 * 400);
  EXPECT_EQ(eng_pixbuf_from_rgb(f.ctx(), 400, 400, 0, big.data()), nullptr);
  EXPECT_EQ(f.globals()->last_error, -17);
  f.pool()->growable = 1;
}

TEST(Pixbuf, ReplaceAndCopyStayInside) {
  zktest::EngineFixture f(256 * 1024);
  BlendBuffer* a = numbered(f, 4, 4);
  BlendBuffer* b = numbered(f, 4, 4);
  // Pixels equal to the key take the second buffer's pixel, or the colour
  // where the second buffer ends.
  ASSERT_EQ(eng_pixbuf_replace_colour(f.ctx(), a, {1, 1, 2, 2}, 102, b, {2, 2}, 7), 0);
  EXPECT_EQ(eng_pixbuf_get(a, 2, 1), 203);  // second (3, 2)
  EXPECT_EQ(eng_pixbuf_get(a, 1, 1), 101);  // not the key
  ASSERT_EQ(eng_pixbuf_replace_colour(f.ctx(), a, {0, 0, 4, 4}, 303, b, {3, 3}, 7), 0);
  EXPECT_EQ(eng_pixbuf_get(a, 3, 3), 7);  // second (6, 6) is outside it
  ASSERT_EQ(eng_pixbuf_replace_colour(f.ctx(), a, {0, 0, 4, 4}, 0, nullptr, {0, 0}, 9), 0);
  EXPECT_EQ(eng_pixbuf_get(a, 0, 0), 9);
  EXPECT_EQ(eng_pixbuf_replace_colour(f.ctx(), a, {2, 2, 3, 1}, 0, nullptr, {0, 0}, 9), -255);
  EXPECT_EQ(eng_pixbuf_replace_colour(f.ctx(), a, {-1, 0, 1, 1}, 0, nullptr, {0, 0}, 9), -255);
  BlendBuffer* h = numbered(f, 2, 2, 1);
  EXPECT_EQ(eng_pixbuf_replace_colour(f.ctx(), a, {0, 0, 1, 1}, 0, h, {0, 0}, 9), -255);  // half differs
  EXPECT_EQ(eng_pixbuf_replace_colour(f.ctx(), h, {0, 0, 4, 4}, 101, nullptr, {0, 0}, 5), 0);  // halved
  EXPECT_EQ(eng_pixbuf_get(h, 1, 1), 5);

  BlendBuffer* d = numbered(f, 4, 4);
  ASSERT_EQ(eng_pixbuf_copy_rect(f.ctx(), b, {1, 1, 2, 2}, d, {2, 0}), 0);
  EXPECT_EQ(eng_pixbuf_get(d, 2, 0), 101);
  EXPECT_EQ(eng_pixbuf_get(d, 3, 1), 202);
  EXPECT_EQ(eng_pixbuf_get(d, 1, 0), 1);
  ASSERT_EQ(eng_pixbuf_copy_rect(f.ctx(), h, {0, 0, 4, 2}, d, {0, 2}), 0);  // from half resolution
  EXPECT_EQ(eng_pixbuf_get(d, 3, 2), 1);                                    // half (1, 0)
  EXPECT_EQ(eng_pixbuf_get(d, 2, 3), 1);
  EXPECT_EQ(eng_pixbuf_copy_rect(f.ctx(), b, {0, 0, 2, 2}, d, {3, 3}), -255);  // leaves the destination
  EXPECT_EQ(eng_pixbuf_copy_rect(f.ctx(), b, {3, 3, 2, 2}, d, {0, 0}), -255);  // leaves the source
  EXPECT_EQ(eng_pixbuf_copy_rect(f.ctx(), h, {0, 0, 5, 1}, d, {0, 0}), -255);
  d->depth = 8;
  EXPECT_EQ(eng_pixbuf_copy_rect(f.ctx(), b, {0, 0, 1, 1}, d, {0, 0}), -255);
  d->depth = 16;
  for (BlendBuffer* x : {a, b, h, d}) obj_pixbuf_free(f.ctx(), x);
}

}  // namespace

namespace {

TEST(ImagePlacement, ScaleByTheDisplayPermille) {
  EXPECT_EQ(eng_scale_permille(300, 1000), 300);
  EXPECT_EQ(eng_scale_permille(300, 0), 300);
  EXPECT_EQ(eng_scale_permille(300, 500), 150);
  EXPECT_EQ(eng_scale_permille(30000, 2000), 32767);  // kept in 16 bits
}

}  // namespace
