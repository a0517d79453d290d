/*
 * Runs the writer tool as a separate process through the shell, then opens the book it wrote with
 * CEbookBookQX and compares what comes back with what went in. The first test sweeps combinations
 * of format, page kind and cabinet tag; the second checks text and cover pixels. For the pixels,
 * ReadBmp24 unpacks a returned picture into plain RGB and MeanDifference scores it against an
 * image built here with the qxwriter helpers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>

#include "support/TestEnvironment.h"
#include "tools/qxwriter/QxPageImages.h"
#include "zknqxlib/ebook/CEbookBookQX.h"

namespace {

struct Bitmap {
  int32_t width = 0, height = 0;
  std::vector<uint8_t> rgb;  // top row first
};

// A decoded 24-bit "BM" picture, bounds-checked.
bool ReadBmp24(const CEbookBuffer& buffer, Bitmap& out) {
  const uint8_t* d = buffer.GetData();
  const uint64_t size = buffer.GetSize();
  // The 54 bytes cover both standard headers, so the fixed-offset reads below, up to d[29], stay
  // inside the buffer.
  if (size < 54 || d[0] != 'B' || d[1] != 'M') return false;
  auto u32 = [&](size_t at) { return uint32_t(d[at]) | uint32_t(d[at + 1]) << 8 | uint32_t(d[at + 2]) << 16 | uint32_t(d[at + 3]) << 24; };
  const uint64_t offset = u32(10);
  const int32_t w = int32_t(u32(18)), h = int32_t(u32(22));
  if ((d[28] | d[29] << 8) != 24 || w <= 0 || h == 0) return false;
  // Rows are padded to a multiple of four bytes: a 15-pixel row holds 45 bytes and takes up 48.
  // The height is widened before abs because the most negative 32-bit value has no positive
  // counterpart.
  const uint64_t rows = uint64_t(std::abs(int64_t(h))), stride = (uint64_t(w) * 3 + 3) / 4 * 4;
  if (offset + stride * rows > size) return false;
  out.width = w;
  out.height = int32_t(rows);
  out.rgb.resize(size_t(w) * rows * 3);
  for (uint64_t y = 0; y < rows; ++y) {
    // A positive height means the bottom row is stored first, so y = 0 reads the last stored row;
    // a negative height is already top-down.
    const uint8_t* row = d + offset + stride * (h > 0 ? rows - 1 - y : y);
    // Pixels are stored blue, green, red; the index 2 - c turns them into RGB.
    for (int32_t x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c) out.rgb[(y * uint64_t(w) + uint64_t(x)) * 3 + uint64_t(c)] = row[x * 3 + 2 - c];
  }
  return true;
}

double MeanDifference(const Bitmap& bmp, const qxwriter::RgbImage& expected) {
  // 255 is the largest mean possible, so a size mismatch fails any sensible threshold and the loop
  // never indexes images of different shapes.
  if (bmp.width != int32_t(expected.width) || bmp.height != int32_t(expected.height)) return 255;
  double sum = 0;
  // A one-component expected image has its single value compared with all three channels.
  for (size_t i = 0; i < size_t(bmp.width) * size_t(bmp.height); ++i)
    for (int c = 0; c < 3; ++c)
      sum += std::abs(int(bmp.rgb[i * 3 + size_t(c)]) -
                      int(expected.pixels[i * size_t(expected.components) + size_t(expected.components == 1 ? 0 : c)]));
  return sum / (double(bmp.width) * bmp.height * 3);
}

// The sample-book tool makes books that open and whose pages all decode.
TEST(QxWriterTool, SampleBooksOpenAndDecode) {
  const std::string tool = ZK_QXWRITER_PATH;
  struct Case {
    int format;
    const char* kind;
    const char* cab;
  };
  const Case cases[] = {{0, "jpeg", "MSCF"}, {1, "grey", "MSCF"}, {0, "rle", "HFID"},
                        {1, "rle-zip", "HFJP"}, {1, "rle", "HFCN"}, {0, "hvq", "MSCF"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " " + std::to_string(c.format));
    const std::string path = (zktest::makeTempDir() / "sample.zknx").string();
    const std::string command = tool + " -o " + path + " -f " + std::to_string(c.format) + " -k " + c.kind +
                                " --cab " + c.cab + " -n 3 -s 36x20 -t Title --stitch L";
    ASSERT_EQ(std::system(command.c_str()), 0);
    CEbookBookQX qx;
    ASSERT_EQ(qx.Open(path.c_str()), 0);
    EXPECT_EQ(qx.GetFormat(), c.format);
    EXPECT_EQ(qx.GetBookInfo().bookName, u"Title");
    EXPECT_EQ(qx.GetBookInfo().stitch, u"L");
    ASSERT_EQ(qx.GetPageCount(), 3u);
    for (uint32_t j = 0; j < 3; ++j) {
      CEbookBuffer out;
      ASSERT_EQ(qx.GetPageImage(j, out), 0) << j;
      EXPECT_EQ(out.GetData()[0], 'B');
    }
    EXPECT_EQ(qx.GetPageJumps(0).GetSize(), 10u);
    EXPECT_EQ(qx.GetChapters().size(), 1u);
    CEbookBuffer out;
    EXPECT_EQ(qx.GetTypeImage(2, out), 0);
    EXPECT_EQ(qx.GetAddendumCount(), c.format == 1 ? 1u : 0u);
  }
  // An unknown page kind must give a non-zero exit status.
  EXPECT_NE(std::system((tool + " -o /dev/null -k none 2>/dev/null").c_str()), 0);
}

// Unicode titles arrive whole; the covers show the first page, reduced, and
// the spine its binding edge.
TEST(QxWriterTool, TitlesRoundTripAndCoversComeFromTheFirstPage) {
  const std::string tool = ZK_QXWRITER_PATH;
  const auto dir = zktest::makeTempDir();
  const qxwriter::RgbImage page = qxwriter::TestPattern(480, 640, 3, 3);
  const qxwriter::Bytes jpeg = qxwriter::EncodeJpeg(page, 95);
  const std::string pagePath = (dir / "page1.jpg").string(), path = (dir / "book.zknx").string();
  std::ofstream(pagePath, std::ios::binary).write(reinterpret_cast<const char*>(jpeg.data()), std::streamsize(jpeg.size()));
  // The single quotes keep each text with its space as one shell argument.
  const std::string command = tool + " -o " + path + " -t 'ハルコの日々 第1巻' -w '作者 𠀋' --stitch R " + pagePath + " " + pagePath;
  ASSERT_EQ(std::system(command.c_str()), 0);
  CEbookBookQX qx;
  ASSERT_EQ(qx.Open(path.c_str()), 0);
  EXPECT_EQ(qx.GetBookInfo().bookName, u"ハルコの日々 第1巻");
  EXPECT_EQ(qx.GetBookInfo().writerName, u"作者 \U0002000B");

  // The expected covers start from the decoded JPEG, not the pattern, so the loss from that first
  // encoding doesn't count as difference.
  qxwriter::RgbImage decoded;
  ASSERT_TRUE(qxwriter::DecodeJpeg(jpeg, decoded));
  // Covers are a quarter and a half of the 480x640 page. The spine takes columns 420 to 479, the
  // right edge to match --stitch R, and reduces 60x640 to 15x160.
  struct Case {
    int type;
    qxwriter::RgbImage expected;
  } cases[] = {{0, qxwriter::ScaleImage(decoded, 120, 160)},
               {2, qxwriter::ScaleImage(decoded, 240, 320)},
               {1, qxwriter::ScaleImage(qxwriter::CropColumns(decoded, 420, 60), 15, 160)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    CEbookBuffer out;
    ASSERT_EQ(qx.GetTypeImage(c.type, out), 0);
    Bitmap bmp;
    ASSERT_TRUE(ReadBmp24(out, bmp));
    EXPECT_LT(MeanDifference(bmp, c.expected), 3.0);
  }

  // Malformed UTF-8 is replaced, not widened byte by byte.
  ASSERT_EQ(std::system((tool + " -o " + path + " -n 1 -t \"$(printf 'A\\377\\343\\201B')\"").c_str()), 0);
  CEbookBookQX bad;
  ASSERT_EQ(bad.Open(path.c_str()), 0);
  EXPECT_EQ(bad.GetBookInfo().bookName, u"A\uFFFD\uFFFD\uFFFDB");
}

}  // namespace

