// The tests' decoding host against djpeg on the same page JPEG: fitted
// into a box at a scale of M/8, the pixels are djpeg's own at -scale M/8.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/engine/support/DecodeHost.h"
#include "tools/qxwriter/QxPageImages.h"

namespace {

// djpeg's PPM of the file at the scale; empty when djpeg cannot be run.
std::string djpeg_ppm(const std::string& jpeg, const char* scale) {
  const std::string base = "/tmp/zk_page_decode_" + std::to_string(::getpid());
  std::ofstream(base + ".jpg", std::ios::binary).write(jpeg.data(), std::streamsize(jpeg.size()));
  const std::string command =
      std::string("djpeg -scale ") + scale + " -ppm -outfile " + base + ".ppm " + base + ".jpg 2>/dev/null";
  std::string ppm;
  if (std::system(command.c_str()) == 0) {
    std::ifstream in(base + ".ppm", std::ios::binary);
    ppm.assign(std::istreambuf_iterator<char>(in), {});
  }
  std::remove((base + ".jpg").c_str());
  std::remove((base + ".ppm").c_str());
  return ppm;
}

TEST(PageDecode, FitsAPageAsDjpegScalesIt) {
  const qxwriter::Bytes made = qxwriter::EncodeJpeg(qxwriter::TestPattern(1200, 1600, 3, 5));
  const std::string jpeg(made.begin(), made.end());
  const struct {
    int box_w, box_h;
    const char* scale;
    int w, h;
  } cases[] = {{600, 800, "1/2", 600, 800}, {450, 900, "3/8", 450, 600}, {1200, 1600, "1/1", 1200, 1600}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scale);
    const std::string ppm = djpeg_ppm(jpeg, c.scale);
    if (ppm.empty()) GTEST_SKIP() << "djpeg is not installed";
    const std::string header = "P6\n" + std::to_string(c.w) + " " + std::to_string(c.h) + "\n255\n";
    ASSERT_EQ(ppm.compare(0, header.size(), header), 0);
    ASSERT_EQ(ppm.size(), header.size() + size_t(c.w) * size_t(c.h) * 3);
    zktest::DecodedImage got;
    ASSERT_TRUE(zktest::decode_fitted(made.data(), made.size(), c.box_w, c.box_h, &got));
    ASSERT_EQ(got.width, c.w);
    ASSERT_EQ(got.height, c.h);
    size_t differing = 0;
    for (size_t i = 0; i < size_t(c.w) * size_t(c.h); ++i)
      for (size_t k = 0; k < 3; ++k)
        differing += got.rgba[4 * i + k] != uint8_t(ppm[header.size() + 3 * i + k]);
    EXPECT_EQ(differing, 0u);
  }
}

TEST(PageDecode, RefusesWhatItCannotDecode) {
  const qxwriter::Bytes made = qxwriter::EncodeJpeg(qxwriter::TestPattern(64, 48, 3));
  zktest::DecodedImage got;
  // A cut file, a box of no size, bytes that are no image.
  EXPECT_FALSE(zktest::decode_fitted(made.data(), 40, 64, 48, &got));
  EXPECT_FALSE(zktest::decode_fitted(made.data(), made.size(), 0, 48, &got));
  const uint8_t junk[] = {1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_FALSE(zktest::decode_fitted(junk, sizeof junk, 64, 48, &got));
}

}  // namespace
