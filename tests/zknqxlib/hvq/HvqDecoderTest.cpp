#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <tuple>

#include "tools/hvqenc/HvqEncoder.h"
#include "zknqxlib/ebook/EbookPageCodecs.h"
#include "zknqxlib/ebook/hvq/HvqDecoder.h"

using hvqenc::BlockCode;
using hvqenc::PageOptions;
using hvqenc::PlaneCode;

namespace {

// A page with flat, smooth and noisy regions in all three planes.
hvqenc::Image scene(int w, int h, int vf, uint32_t seed = 7) {
  hvqenc::Image img(w, h, vf);
  uint32_t state = seed;
  for (int p = 0; p < 3; ++p)
    for (int y = 0; y < img.planeHeight(p); ++y)
      for (int x = 0; x < img.planeWidth(p); ++x) {
        const int pw = img.planeWidth(p);
        state = state * 1664525u + 1013904223u;
        int v;
        if (x < pw / 3)
          v = 90 + 40 * p;
        else if (x < 2 * pw / 3)
          v = 60 + (x * 3 + y * 2) % 120;
        else
          v = int(state >> 24);
        img.at(p, x, y) = uint8_t(v);
      }
  return img;
}

std::vector<uint8_t> concat(const hvqenc::Image& img) {
  std::vector<uint8_t> all;
  for (const auto& p : img.planes) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// Header check and stream decode into planes; the header code, or -1 when
// the stream is refused.
int decodePlanes(const std::vector<uint8_t>& page, HvqPlanes& planes, const HvqTables* tables = nullptr) {
  HvqHeader header;
  const int rc = CheckHvqHeader(page.data(), page.size(), &header);
  if (rc != HVQ_OK) return rc;
  planes.reset(header.width, header.height, header.vFactor);
  return HvqDecodeImage(page.data() + kHvqHeaderSize, page.size() - kHvqHeaderSize, planes,
                        tables ? *tables : HvqBuiltinTables())
             ? HVQ_OK
             : -1;
}

std::array<PlaneCode, 3> flatPlanes(int w, int h, int vf, uint8_t y, uint8_t u, uint8_t v) {
  std::array<PlaneCode, 3> planes;
  const uint8_t dc[3] = {y, u, v};
  for (int p = 0; p < 3; ++p) {
    planes[p] = PlaneCode(hvqenc::blocksWide(p, w), hvqenc::blocksHigh(p, h, vf));
    for (BlockCode& b : planes[p].blocks) b.dc = dc[p];
  }
  return planes;
}

uint32_t be32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}
// Rewrites the size word of sub-stream i of a page.
void setSubStreamSize(std::vector<uint8_t>& page, int i, uint32_t size) {
  const size_t at = kHvqHeaderSize + 72 + be32(&page[kHvqHeaderSize + 8 + 4 * i]);
  page[at] = uint8_t(size >> 24), page[at + 1] = uint8_t(size >> 16);
  page[at + 2] = uint8_t(size >> 8), page[at + 3] = uint8_t(size);
}

int pixel(const std::vector<uint8_t>& bmp, int x, int y, int channel) {
  int32_t w;
  std::memcpy(&w, &bmp[18], 4);
  const size_t row = (size_t(w) * 3 + 3) / 4 * 4;
  return bmp[54 + size_t(y) * row + size_t(x) * 3 + channel];
}

}  // namespace

TEST(HvqHeader, ChecksEveryField) {
  const std::vector<uint8_t> good = hvqenc::writeHeader(40, 30, PageOptions{});
  HvqHeader h;
  ASSERT_EQ(CheckHvqHeader(good.data(), good.size(), &h), HVQ_OK);
  EXPECT_EQ(h.width, 40);
  EXPECT_EQ(h.height, 30);
  EXPECT_FALSE(h.trimmed);
  EXPECT_EQ(h.outputWidth, 40);

  struct Case {
    const char* what;
    size_t at;
    std::vector<uint8_t> bytes;
    int expected;
  };
  const Case cases[] = {
      {"XJP1", 0, {'X', 'J', 'P', '1'}, HVQ_OK},
      {"XID1", 0, {'X', 'I', 'D', '1'}, HVQ_OK},
      {"XCN1", 0, {'X', 'C', 'N', '1'}, HVQ_OK},
      {"vertical factor 1", 29, {1}, HVQ_OK},
      {"unknown magic", 0, {'H', 'V', 'Q', '6'}, HVQ_ERR_MAGIC},
      {"wrong version", 5, {'2'}, HVQ_ERR_MAGIC},
      {"tag all zero", 16, {0, 0, 0, 0}, HVQ_ERR_DATA},
      {"width 0", 24, {0, 0}, HVQ_ERR_DATA},
      {"height 0", 26, {0, 0}, HVQ_ERR_DATA},
      {"horizontal factor 1", 28, {1}, HVQ_ERR_DATA},
      {"horizontal factor 3", 28, {3}, HVQ_ERR_DATA},
      {"vertical factor 0", 29, {0}, HVQ_ERR_DATA},
      {"vertical factor 3", 29, {3}, HVQ_ERR_DATA},
      {"too many pixels", 24, {0xFF, 0xFF, 0xFF, 0xFF}, HVQ_ERR_DATA},
      {"Mod1.0 without margins", 9, {'M', 'o', 'd', '1', '.', '0'}, HVQ_OK},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> d = good;
    std::copy(c.bytes.begin(), c.bytes.end(), d.begin() + long(c.at));
    EXPECT_EQ(CheckHvqHeader(d.data(), d.size(), nullptr), c.expected) << c.what;
  }
  EXPECT_EQ(CheckHvqHeader(good.data(), 31, nullptr), HVQ_ERR_DATA);
  EXPECT_EQ(CheckHvqHeader(good.data(), 4, nullptr), HVQ_ERR_MAGIC);
  EXPECT_EQ(CheckHvqHeader(nullptr, 0, nullptr), HVQ_ERR_MAGIC);

  // Margins that leave nothing are refused.
  PageOptions trim;
  trim.trimmed = true;
  for (auto [hor, ver, w, expected] : {std::tuple{0x21, 0x13, 4, HVQ_OK}, std::tuple{0x22, 0x00, 4, HVQ_ERR_DATA},
                                       std::tuple{0xF0, 0x00, 15, HVQ_ERR_DATA}, std::tuple{0x00, 0x0F, 40, HVQ_OK},
                                       std::tuple{0x00, 0xFF, 40, HVQ_ERR_DATA}}) {
    trim.trimHorizontal = uint8_t(hor);
    trim.trimVertical = uint8_t(ver);
    const std::vector<uint8_t> d = hvqenc::writeHeader(w, 30, trim);
    EXPECT_EQ(CheckHvqHeader(d.data(), d.size(), nullptr), expected) << hor << "/" << ver;
  }
}

TEST(HvqRoundTrip, LosslessPlanesMatchSource) {
  struct Size {
    int w, h, vf;
  };
  for (const Size s : {Size{64, 48, 2}, Size{64, 48, 1}, Size{13, 10, 2}, Size{22, 9, 1}, Size{6, 5, 2},
                       Size{3, 2, 2}}) {
    SCOPED_TRACE(testing::Message() << s.w << "x" << s.h << " vf " << s.vf);
    const hvqenc::Image src = scene(s.w, s.h, s.vf);
    const hvqenc::Encoded enc = hvqenc::encode(src, [&] {
      PageOptions o;
      o.vFactor = s.vf;
      return o;
    }());
    // Lossless: every sample a block covers comes back, the rest is zero.
    for (int p = 0; p < 3; ++p) {
      const int bw = hvqenc::blocksWide(p, s.w) * 4, bh = hvqenc::blocksHigh(p, s.h, s.vf) * 4;
      for (int y = 0; y < src.planeHeight(p); ++y)
        for (int x = 0; x < src.planeWidth(p); ++x)
          ASSERT_EQ(enc.recon.at(p, x, y), (x < bw && y < bh) ? src.at(p, x, y) : 0) << p << " " << x << "," << y;
    }
    HvqPlanes planes;
    ASSERT_EQ(decodePlanes(enc.page, planes), HVQ_OK);
    EXPECT_EQ(planes.samples, concat(enc.recon));
  }

}

TEST(HvqRoundTrip, LossyPlanesMatchTheEncodersModel) {
  // With some loss allowed the scene takes all three table-free kinds of
  // block, and smooth blocks meet neighbours of every kind.
  for (int vf : {1, 2}) {
    PageOptions o;
    o.vFactor = vf;
    o.threshold = 6;
    const hvqenc::Encoded enc = hvqenc::encode(scene(64, 48, vf), o);
    int kinds[9] = {};
    for (const PlaneCode& p : enc.code)
      for (const BlockCode& b : p.blocks) ++kinds[b.count];
    EXPECT_GT(kinds[hvqenc::kFlat], 0);
    EXPECT_GT(kinds[hvqenc::kSmooth], 0);
    EXPECT_GT(kinds[hvqenc::kRaw], 0);
    HvqPlanes planes;
    ASSERT_EQ(decodePlanes(enc.page, planes), HVQ_OK);
    EXPECT_EQ(planes.samples, concat(enc.recon));
  }
}

TEST(HvqRoundTrip, LossyWithDcShift) {
  for (int shift : {1, 3, 7, 9}) {
    PageOptions o;
    o.dcShift = shift;
    o.threshold = 12;
    const hvqenc::Encoded enc = hvqenc::encode(scene(48, 32, 2, 11), o);
    HvqPlanes planes;
    ASSERT_EQ(decodePlanes(enc.page, planes), HVQ_OK) << shift;
    EXPECT_EQ(planes.samples, concat(enc.recon)) << shift;
  }
}

TEST(HvqRoundTrip, BitmapMatchesModelWithPaddingAndTrim) {
  struct Case {
    int w, h, vf;
    bool trimmed;
    uint8_t hor, ver;
  };
  for (const Case c : {Case{10, 8, 2, false, 0, 0}, Case{33, 21, 1, false, 0, 0}, Case{40, 24, 2, true, 0x21, 0x13},
                       Case{17, 12, 1, true, 0x03, 0x10}}) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
    PageOptions o;
    o.vFactor = c.vf;
    o.trimmed = c.trimmed;
    o.trimHorizontal = c.hor;
    o.trimVertical = c.ver;
    const hvqenc::Encoded enc = hvqenc::encode(scene(c.w, c.h, c.vf), o);
    std::vector<uint8_t> bmp;
    ASSERT_EQ(DecodeHvqPage(enc.page.data(), enc.page.size(), bmp), 0);
    EXPECT_EQ(bmp, hvqenc::expectedBitmap(enc.recon, o));
    int32_t w, h;
    std::memcpy(&w, &bmp[18], 4);
    std::memcpy(&h, &bmp[22], 4);
    const int outW = c.w - (c.hor >> 4) - (c.hor & 15), outH = c.h - (c.ver >> 4) - (c.ver & 15);
    EXPECT_EQ(w, outW);
    EXPECT_EQ(h, -outH);
    EXPECT_EQ(bmp.size(), 54 + size_t(outH) * ((size_t(outW) * 3 + 3) / 4 * 4));
  }
}

TEST(HvqRoundTrip, AllMagicsDecodeAlike) {
  PageOptions o;
  const hvqenc::Encoded enc = hvqenc::encode(scene(24, 16, 2), o);
  std::vector<uint8_t> reference;
  ASSERT_EQ(DecodeHvqPage(enc.page.data(), enc.page.size(), reference), 0);
  for (const char* magic : {"XJP1 1.0", "XID1 1.0", "XCN1 1.0"}) {
    std::vector<uint8_t> page = enc.page, bmp;
    std::memcpy(page.data(), magic, 8);
    ASSERT_EQ(DecodeHvqPage(page.data(), page.size(), bmp), 0) << magic;
    EXPECT_EQ(bmp, reference) << magic;
  }
}

TEST(HvqBlocks, SmoothBlocksFollowTheirNeighbours) {
  // One row: smooth 100 | raw | smooth 60 | flat 200. A raw block lends no DC,
  // a flat one does; the left value after a raw block is the block's own DC.
  std::array<PlaneCode, 3> row = flatPlanes(16, 4, 2, 0, 0, 0);
  row[0].at(0, 0) = BlockCode{hvqenc::kSmooth, 100, {}, {}, {}};
  row[0].at(1, 0) = BlockCode{hvqenc::kRaw, 50, {}, std::vector<uint8_t>(16, 9), {}};
  row[0].at(2, 0) = BlockCode{hvqenc::kSmooth, 60, {}, {}, {}};
  row[0].at(3, 0) = BlockCode{hvqenc::kFlat, 200, {}, {}, {}};
  HvqPlanes planes;
  ASSERT_EQ(decodePlanes(hvqenc::encodeBlocks(16, 4, row, PageOptions{}), planes), HVQ_OK);
  const uint8_t* y = planes.plane(0);
  for (int r = 0; r < 4; ++r) {
    SCOPED_TRACE(r);
    const int expected[16] = {100, 100, 100, 100, 9, 9, 9, 9, 43, 43, 60, 95, 200, 200, 200, 200};
    for (int x = 0; x < 16; ++x) EXPECT_EQ(y[r * 16 + x], expected[x]) << x;
  }

  // Flat 200 | smooth 60: the left value is the flat block's DC, the right one
  // the block itself at the end of the row.
  std::array<PlaneCode, 3> pair = flatPlanes(8, 4, 2, 0, 0, 0);
  pair[0].at(0, 0) = BlockCode{hvqenc::kFlat, 200, {}, {}, {}};
  pair[0].at(1, 0) = BlockCode{hvqenc::kSmooth, 60, {}, {}, {}};
  ASSERT_EQ(decodePlanes(hvqenc::encodeBlocks(8, 4, pair, PageOptions{}), planes), HVQ_OK);
  const int pairRow[4] = {95, 60, 43, 43};
  for (int r = 0; r < 4; ++r)
    for (int q = 0; q < 4; ++q) EXPECT_EQ(planes.plane(0)[r * 8 + 4 + q], pairRow[q]) << r << "," << q;

  // Smooth 100 above flat 20: the row below lends its DC, the row above is the block itself.
  std::array<PlaneCode, 3> column = flatPlanes(4, 8, 2, 0, 0, 0);
  column[0].at(0, 0) = BlockCode{hvqenc::kSmooth, 100, {}, {}, {}};
  column[0].at(0, 1) = BlockCode{hvqenc::kFlat, 20, {}, {}, {}};
  ASSERT_EQ(decodePlanes(hvqenc::encodeBlocks(4, 8, column, PageOptions{}), planes), HVQ_OK);
  const int columnValues[4][4] = {{110, 110, 110, 110}, {110, 110, 110, 110}, {100, 100, 100, 100}, {80, 80, 80, 80}};
  for (int r = 0; r < 4; ++r)
    for (int q = 0; q < 4; ++q) EXPECT_EQ(planes.plane(0)[r * 4 + q], columnValues[r][q]) << r << "," << q;
  for (int i = 16; i < 32; ++i) EXPECT_EQ(planes.plane(0)[i], 20);
}

TEST(HvqDc, EscapeCodesCarryOnAndZeroRunsSpanRows) {
  // DC 254 after the border prediction 127 is a delta of exactly 127: sent as
  // 127 followed by 0, which must be added, not taken for the next block.
  std::array<PlaneCode, 3> p = flatPlanes(16, 8, 2, 0, 128, 128);
  const uint8_t dcs[8] = {254, 3, 250, 0, 127, 255, 1, 128};
  for (int i = 0; i < 8; ++i) p[0].blocks[size_t(i)].dc = dcs[i];
  HvqPlanes planes;
  ASSERT_EQ(decodePlanes(hvqenc::encodeBlocks(16, 8, p, PageOptions{}), planes), HVQ_OK);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(planes.plane(0)[(i / 4) * 64 + (i % 4) * 4], dcs[i]) << i;

  // Chains sent as they stand, in units of 1 << shift (3 here).
  struct Chain {
    std::vector<int> codes;
    int expected;  // prediction 127 plus the sum, in 8 bits
  };
  for (const Chain& c : {Chain{{127, 5}, (127 + 132 * 8) & 255}, Chain{{-128, -128, 3}, (127 - 253 * 8) & 255},
                         Chain{{127, 127, 127, -2}, (127 + 379 * 8) & 255}, Chain{{127, -127}, 127}}) {
    PageOptions o;
    o.dcShift = 3;
    std::array<PlaneCode, 3> q = flatPlanes(8, 4, 2, 0, 0, 0);
    q[0].at(0, 0).dcCodes = c.codes;
    q[0].at(1, 0).dcCodes = {2};
    ASSERT_EQ(decodePlanes(hvqenc::encodeBlocks(8, 4, q, o), planes), HVQ_OK) << c.expected;
    EXPECT_EQ(planes.plane(0)[0], c.expected);
    EXPECT_EQ(planes.plane(0)[4], ((127 + c.expected + 1) / 2 + 16) & 255);
  }

  // A constant page: one zero delta and runs of 255 blocks across rows, for
  // the DCs and (smooth blocks have count 0) for the basis counts.
  for (bool flat : {true, false}) {
    hvqenc::Image img(80, 80, 2);
    for (auto& pl : img.planes) std::fill(pl.begin(), pl.end(), 127);
    PageOptions o;
    o.useFlat = flat;
    const hvqenc::Encoded enc = hvqenc::encode(img, o);
    ASSERT_EQ(decodePlanes(enc.page, planes), HVQ_OK);
    EXPECT_EQ(planes.samples, concat(img));
  }
}

TEST(HvqColour, ConversionSaturates) {
  struct Case {
    uint8_t y, u, v;
    int b, g, r;
  };
  for (const Case c : {Case{255, 255, 128, 255, 229, 255}, Case{0, 0, 128, 0, 31, 0}, Case{16, 128, 128, 0, 0, 0},
                       Case{235, 128, 128, 255, 255, 255}, Case{128, 128, 255, 130, 27, 255}}) {
    SCOPED_TRACE(testing::Message() << int(c.y) << "," << int(c.u) << "," << int(c.v));
    const std::vector<uint8_t> page = hvqenc::encodeBlocks(8, 8, flatPlanes(8, 8, 2, c.y, c.u, c.v), PageOptions{});
    std::vector<uint8_t> bmp;
    ASSERT_EQ(DecodeHvqPage(page.data(), page.size(), bmp), 0);
    EXPECT_EQ(pixel(bmp, 3, 5, 0), c.b);
    EXPECT_EQ(pixel(bmp, 3, 5, 1), c.g);
    EXPECT_EQ(pixel(bmp, 3, 5, 2), c.r);
  }
}

// Every luma value against a spread of chroma pairs, starting on an odd
// column: the converted bitmap follows the conversion formula exactly.
TEST(HvqColour, EveryValueFollowsTheFormula) {
  auto clamp = [](int v) { return v < 0 ? 0 : v > 255 ? 255 : v; };
  HvqPlanes planes;
  planes.reset(257, 17, 2);
  for (int y = 0; y < planes.height; ++y)
    for (int x = 0; x < planes.width; ++x) planes.plane(0)[size_t(y) * planes.width + x] = uint8_t(x + y);
  for (int y = 0; y < planes.chromaHeight; ++y)
    for (int x = 0; x < planes.chromaWidth; ++x) {
      planes.plane(1)[size_t(y) * planes.chromaWidth + x] = uint8_t(x * 37 + y * 16);
      planes.plane(2)[size_t(y) * planes.chromaWidth + x] = uint8_t(x * 11 + y * 31);
    }
  HvqHeader header;
  header.width = 257;
  header.height = 17;
  header.trimmed = true;
  header.trimHorizontal = 0x10;  // one column off the left
  header.trimVertical = 0x01;
  header.outputWidth = 256;
  header.outputHeight = 16;
  std::vector<uint8_t> bmp;
  HvqPlanesToBitmap(planes, header, bmp);
  for (int row = 0; row < 16; ++row)
    for (int col = 0; col < 256; ++col) {
      const int x = col + 1;
      const int luma = 298 * planes.plane(0)[size_t(row) * 257 + x] + 60896;
      const int u = planes.plane(1)[size_t(row >> 1) * planes.chromaWidth + (x >> 1)] - 128;
      const int v = planes.plane(2)[size_t(row >> 1) * planes.chromaWidth + (x >> 1)] - 128;
      const uint8_t* p = bmp.data() + kHvqBitmapHeaderSize + size_t(row) * size_t(header.rowBytes()) + size_t(col) * 3;
      ASSERT_EQ(p[0], clamp(((luma + 517 * u) >> 8) - 256)) << row << "," << col;
      ASSERT_EQ(p[1], clamp(((luma - 208 * v - 100 * u) >> 8) - 256)) << row << "," << col;
      ASSERT_EQ(p[2], clamp(((luma + 409 * v) >> 8) - 256)) << row << "," << col;
    }
}

// Every luma value with every chroma pair, through the wide conversion of
// whole column groups, for rows alone and for row pairs sharing chroma:
// chroma u, v at chroma column u of chroma row v, and luma running over all
// values across the frames.
TEST(HvqColour, EveryTripleFollowsTheFormula) {
  auto clamp = [](int v) { return v < 0 ? 0 : v > 255 ? 255 : v; };
  for (int vf : {1, 2}) {
    SCOPED_TRACE(vf);
    const int height = 256 * vf;
    HvqPlanes planes;
    planes.reset(512, height, vf);
    for (int y = 0; y < 256; ++y)
      for (int c = 0; c < 256; ++c) {
        planes.plane(1)[size_t(y) * 256 + c] = uint8_t(c);
        planes.plane(2)[size_t(y) * 256 + c] = uint8_t(y);
      }
    HvqHeader header;
    header.width = header.outputWidth = 512;
    header.height = header.outputHeight = height;
    header.vFactor = vf;
    std::vector<uint8_t> bmp;
    long wrong = 0;
    for (int frame = 0; frame < 128; ++frame) {
      auto luma = [frame](int x, int y) { return uint8_t(2 * frame + (x & 1) + 2 * (y * 7 + (x >> 1) * 3)); };
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < 512; ++x) planes.plane(0)[size_t(y) * 512 + x] = luma(x, y);
      HvqPlanesToBitmap(planes, header, bmp);
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < 512; ++x) {
          const int l = 298 * luma(x, y) + 60896, u = (x >> 1) - 128, v = y / vf - 128;
          const uint8_t* p = bmp.data() + kHvqBitmapHeaderSize + (size_t(y) * 512 + x) * 3;
          const bool ok = p[0] == clamp(((l + 517 * u) >> 8) - 256) &&
                          p[1] == clamp(((l - 208 * v - 100 * u) >> 8) - 256) &&
                          p[2] == clamp(((l + 409 * v) >> 8) - 256);
          if (!ok && wrong++ == 0) ADD_FAILURE() << "frame " << frame << " at " << x << "," << y;
        }
    }
    EXPECT_EQ(wrong, 0);
  }
}

// A bitmap buffer that held another page is written over in full: header,
// pixels and row padding.
TEST(HvqColour, ReusedBufferIsWrittenOverInFull) {
  PageOptions o;
  o.vFactor = 2;
  const std::vector<uint8_t> noisy = hvqenc::encode(scene(41, 30, 2, 5), o).page;
  const std::vector<uint8_t> flat = hvqenc::encodeBlocks(41, 30, flatPlanes(41, 30, 2, 90, 100, 150), o);
  const std::vector<uint8_t> small = hvqenc::encodeBlocks(9, 5, flatPlanes(9, 5, 2, 40, 100, 150), o);
  for (const std::vector<uint8_t>* page : {&flat, &small}) {
    std::vector<uint8_t> fresh, reused(200000, 0xA5);
    ASSERT_EQ(DecodeHvqPage(page->data(), page->size(), fresh), 0);
    ASSERT_EQ(DecodeHvqPage(noisy.data(), noisy.size(), reused), 0);
    ASSERT_EQ(DecodeHvqPage(page->data(), page->size(), reused), 0);
    EXPECT_EQ(reused, fresh);
  }
}

// The container readers' form writes the same bitmap into their buffer, and
// leaves it empty for a page it refuses.
TEST(HvqColour, ContainerBufferHoldsTheSameBitmap) {
  PageOptions o;
  o.trimmed = true;
  o.trimHorizontal = 0x12;
  o.trimVertical = 0x01;
  const std::vector<uint8_t> page = hvqenc::encode(scene(37, 22, 2, 3), o).page;
  std::vector<uint8_t> bmp;
  ASSERT_EQ(DecodeHvqPage(page.data(), page.size(), bmp), 0);
  CEbookBuffer out(100000);
  ASSERT_EQ(DecodeHvqPage(page.data(), uint32_t(page.size()), out), 0);
  EXPECT_EQ(std::vector<uint8_t>(out.GetData(), out.GetData() + out.GetSize()), bmp);
  EXPECT_EQ(DecodeHvqPage(page.data(), uint32_t(page.size() - 1), out), 4);
  EXPECT_TRUE(out.IsEmpty());
}

TEST(HvqTablesTest, ScaleTableAndOwnTables) {
  const auto& scale = HvqScaleTable();
  EXPECT_EQ(scale[0], 655);
  EXPECT_EQ(scale[99], 142910);  // single precision; double gives 142909
  EXPECT_EQ(scale[127], 655360);
  for (int k = 1; k < kHvqScaleEntries; ++k) EXPECT_LT(scale[k - 1], scale[k]);

  const HvqTables& t = HvqBuiltinTables();
  EXPECT_EQ(std::vector<int32_t>(t.codebook[0], t.codebook[0] + 4), (std::vector<int32_t>{5520565, 2072284, 613396, -182361}));
  EXPECT_EQ(std::vector<int32_t>(t.codebook[4095], t.codebook[4095] + 4),
            (std::vector<int32_t>{1159846, -1500733, -2165879, -1500733}));
  EXPECT_EQ(std::vector<int32_t>(t.pattern[0], t.pattern[0] + 4), (std::vector<int32_t>{469401, -605847, -123469, -150929}));
  EXPECT_EQ(t.patternScale[0], 13076);
  EXPECT_EQ(t.patternScale[7], 130761);

  // A table file round trip.
  std::vector<uint8_t> file;
  auto put = [&](int32_t v) {
    for (int s = 24; s >= 0; s -= 8) file.push_back(uint8_t(uint32_t(v) >> s));
  };
  for (const auto& b : t.codebook)
    for (int32_t v : b) put(v);
  for (int32_t v : t.patternScale) put(v);
  for (const auto& b : t.pattern)
    for (int32_t v : b) put(v);
  ASSERT_EQ(file.size(), kHvqTableFileSize);
  auto loaded = std::make_unique<HvqTables>();
  ASSERT_TRUE(HvqLoadTables(file.data(), file.size(), *loaded));
  EXPECT_EQ(std::memcmp(loaded.get(), &t, sizeof(HvqTables)), 0);
  EXPECT_FALSE(HvqLoadTables(file.data(), file.size() - 1, *loaded));
}

namespace {

// Tables whose products are easy to follow: basis i holds (k - 8) for every
// coefficient k (times i for i > 0), pattern p holds k + p, pattern scale s is s + 1.
std::unique_ptr<HvqTables> plainTables() {
  auto t = std::make_unique<HvqTables>();
  for (int i = 0; i < kHvqCodebookBlocks; ++i)
    for (int k = 0; k < 16; ++k) t->codebook[i][k] = (k - 8) * std::max(i, 1) * 65536;
  for (int s = 0; s < kHvqPatternScales; ++s) t->patternScale[s] = (s + 1) * 65536;
  for (int p = 0; p < kHvqPatterns; ++p)
    for (int k = 0; k < 16; ++k) t->pattern[p][k] = (k + p) * 65536;
  return t;
}

BlockCode basisBlock(uint8_t dc, std::vector<uint8_t> raw, std::vector<int> scales) {
  BlockCode b;
  b.count = int(scales.size());
  b.dc = dc;
  b.raw = std::move(raw);
  b.scaleCodes = std::move(scales);
  return b;
}

}  // namespace

TEST(HvqCodebook, BlocksUseTheTables) {
  const auto tables = plainTables();
  const auto& scale = HvqScaleTable();
  struct Case {
    const char* what;
    BlockCode block;
    std::function<int(int k)> expected;
  };
  auto clamp = [](int v) { return std::clamp(v, 0, 255); };
  const Case cases[] = {
      // One basis: class 3 + 4 x 31 = scale 127 (10.0), basis 1 = k - 8.
      {"one basis", basisBlock(128, {0x60, 0x01}, {31}), [&](int k) { return 128 + 10 * (k - 8); }},
      {"one basis, negative", basisBlock(128, {0xE0, 0x01}, {31}), [&](int k) { return 128 - 10 * (k - 8); }},
      // Bright overflow saturates to white, not black.
      {"one basis, overflow", basisBlock(250, {0x60, 0x20}, {31}),
       [&](int k) { return clamp(250 + 10 * 32 * (k - 8)); }},
      // Basis index 4096 and above: the block is left as it is (zero).
      {"one basis, index 4096", basisBlock(128, {0x70, 0x00}, {31}), [](int) { return 0; }},
      // Pattern: class 1 + 4 x 1 = scale 5 (6.0), pattern 2 = k + 2.
      {"pattern", BlockCode{hvqenc::kPattern, 20, {}, {0x22}, {1}}, [](int k) { return 20 + 6 * (k + 2); }},
      {"pattern, negative", BlockCode{hvqenc::kPattern, 200, {}, {0xA2}, {1}}, [](int k) { return 200 - 6 * (k + 2); }},
      // Two bases: the scale index runs on the sum of the block's scale codes.
      {"two bases", basisBlock(100, {0x00, 0x01, 0x20, 0x02}, {30, 1}),
       [&](int k) { return clamp(100 + int((int64_t(scale[120]) * (k - 8) + int64_t(scale[125]) * 2 * (k - 8)) >> 16)); }},
      // The first and second bases cancel; the third runs on 10 + 0 - 2.
      {"three bases", basisBlock(100, {0x00, 0x01, 0x80, 0x01, 0x00, 0x03}, {10, 0, -2}),
       [&](int k) { return clamp(100 + int((int64_t(scale[32]) * 3 * (k - 8)) >> 16)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::array<PlaneCode, 3> p = flatPlanes(8, 8, 2, 0, 0, 0);
    p[0].at(1, 1) = c.block;
    HvqPlanes planes;
    ASSERT_EQ(decodePlanes(hvqenc::encodeBlocks(8, 8, p, PageOptions{}), planes, tables.get()), HVQ_OK);
    for (int k = 0; k < 16; ++k) EXPECT_EQ(planes.plane(0)[(4 + k / 4) * 8 + 4 + k % 4], c.expected(k)) << k;
  }

  // Chroma blocks read their own raw and scale sub-streams.
  std::array<PlaneCode, 3> p = flatPlanes(16, 8, 2, 50, 60, 70);
  p[1].at(1, 0) = basisBlock(128, {0x60, 0x01}, {31});
  p[2].at(1, 0) = BlockCode{hvqenc::kPattern, 20, {}, {0x22}, {1}};
  p[0].at(0, 0) = basisBlock(100, {0x60, 0x01}, {30});
  HvqPlanes planes;
  ASSERT_EQ(decodePlanes(hvqenc::encodeBlocks(16, 8, p, PageOptions{}), planes, tables.get()), HVQ_OK);
  for (int k = 0; k < 16; ++k) {
    EXPECT_EQ(planes.plane(1)[(k / 4) * 8 + 4 + k % 4], 128 + 10 * (k - 8)) << k;
    EXPECT_EQ(planes.plane(2)[(k / 4) * 8 + 4 + k % 4], 20 + 6 * (k + 2)) << k;
    EXPECT_EQ(planes.plane(0)[(k / 4) * 16 + k % 4], clamp(100 + int((int64_t(scale[123]) * (k - 8)) >> 16))) << k;
  }
}

TEST(HvqCodebook, RandomBlocksOfEveryKindDecode) {
  // The encoder's random blocks (fuzz seeds, benchmarks) stay inside the tables.
  for (uint32_t seed = 1; seed <= 20; ++seed)
    for (int vf : {1, 2}) {
      PageOptions o;
      o.vFactor = vf;
      const std::vector<uint8_t> page = hvqenc::encodeBlocks(40, 24, hvqenc::randomBlocks(40, 24, vf, seed), o);
      std::vector<uint8_t> bmp;
      EXPECT_EQ(DecodeHvqPage(page.data(), page.size(), bmp), 0) << seed << " " << vf;
    }
}

// Basis lists short enough are summed in 32 bits, longer ones (or any list,
// once one table entry is too large for that) in 64: both give the same
// blocks. The second tables differ from the library's own only in a row no
// block uses, and that row sends every block the 64-bit way; a plain copy
// of the library's tables takes the 32-bit way without the library's
// prepared form of its codebook.
TEST(HvqCodebook, ShortAndLongSumsAgree) {
  const auto copy = std::make_unique<HvqTables>(HvqBuiltinTables());
  auto wide = std::make_unique<HvqTables>(HvqBuiltinTables());
  for (int32_t& v : wide->codebook[kHvqCodebookBlocks - 1]) v = INT32_MAX - 65536;
  uint32_t state = 77;
  auto next = [&](uint32_t n) {
    state = state * 1664525u + 1013904223u;
    return (state >> 8) % n;
  };
  for (int vf : {1, 2}) {
    std::array<PlaneCode, 3> planes = hvqenc::randomBlocks(48, 32, vf, 9);
    for (int p = 0; p < 3; ++p)
      for (BlockCode& b : planes[size_t(p)].blocks) {
        if (next(3) != 0) continue;
        // Up to 40 bases on luma (past what 32 bits hold with these tables), 15 on chroma.
        int count = 1 + int(next(p == 0 ? 40 : 15));
        if (count >= hvqenc::kRaw && count <= hvqenc::kFlat) count = 9;
        const uint8_t dc = b.dc;
        b = basisBlock(dc, {}, {});
        b.count = count;
        for (int j = 0; j < count; ++j) {
          // Indices below the last row; scale codes that keep the running index in the table.
          b.raw.push_back(uint8_t(next(2) << 7 | next(4) << 5 | next(15)));
          b.raw.push_back(uint8_t(next(256)));
          b.scaleCodes.push_back(j == 0 ? 16 + int(next(16)) : int(next(3)) - 1);
        }
        int sum = 0;
        for (int& code : b.scaleCodes) {
          if (sum + code < 0 || sum + code > 31) code = 0;
          sum += code;
        }
      }
    PageOptions o;
    o.vFactor = vf;
    const std::vector<uint8_t> page = hvqenc::encodeBlocks(48, 32, planes, o);
    HvqPlanes own, copyPlanes, widePlanes;
    ASSERT_EQ(decodePlanes(page, own), HVQ_OK);
    ASSERT_EQ(decodePlanes(page, copyPlanes, copy.get()), HVQ_OK);
    ASSERT_EQ(decodePlanes(page, widePlanes, wide.get()), HVQ_OK);
    EXPECT_EQ(own.samples, copyPlanes.samples) << vf;
    EXPECT_EQ(own.samples, widePlanes.samples) << vf;
  }
}

// Bytes after the last code a sub-stream needs change nothing, however the
// 64-bit reads meet the end of each sub-stream. (An empty sub-stream stays
// empty: it stands for a tree of one leaf.)
TEST(HvqStreams, TrailingBytesChangeNothing) {
  PageOptions o;
  const std::array<PlaneCode, 3> blocks = hvqenc::randomBlocks(24, 16, 2, 4);
  const std::vector<uint8_t> stream = hvqenc::writeStream(blocks, 0);
  std::array<std::vector<uint8_t>, 16> subs;
  for (int i = 0; i < 16; ++i) {
    const size_t at = 72 + be32(&stream[8 + 4 * i]);
    subs[size_t(i)].assign(stream.begin() + long(at) + 4, stream.begin() + long(at) + 4 + be32(&stream[at]));
  }
  std::vector<uint8_t> reference;
  const std::vector<uint8_t> page = hvqenc::encodeBlocks(24, 16, blocks, o);
  ASSERT_EQ(DecodeHvqPage(page.data(), page.size(), reference), 0);
  for (int extra = 1; extra <= 9; ++extra) {
    std::array<std::vector<uint8_t>, 16> padded = subs;
    for (std::vector<uint8_t>& sub : padded)
      if (!sub.empty()) sub.insert(sub.end(), size_t(extra), uint8_t(0xFF));
    std::vector<uint8_t> longer = hvqenc::writeHeader(24, 16, o), bmp;
    const std::vector<uint8_t> s = hvqenc::assembleStream(padded, 0);
    longer.insert(longer.end(), s.begin(), s.end());
    ASSERT_EQ(DecodeHvqPage(longer.data(), longer.size(), bmp), 0) << extra;
    EXPECT_EQ(bmp, reference) << extra;
  }
}

TEST(HvqMalformed, StreamsAreRefused) {
  PageOptions o;
  const std::vector<uint8_t> good = hvqenc::encodeBlocks(16, 16, hvqenc::randomBlocks(16, 16, 2, 3), o);
  std::vector<uint8_t> bmp;
  ASSERT_EQ(DecodeHvqPage(good.data(), good.size(), bmp), 0);

  // Every truncation fails cleanly.
  for (size_t n = 0; n < good.size(); ++n) {
    bmp.assign(3, 1);
    ASSERT_EQ(DecodeHvqPage(good.data(), n, bmp), 4) << n;
    EXPECT_TRUE(bmp.empty());
  }

  auto withSubStream = [&](int index, std::vector<uint8_t> bytes, int width = 4, int count = hvqenc::kFlat) {
    std::array<PlaneCode, 3> p = flatPlanes(width, 4, 2, 9, 0, 0);
    p[0].at(0, 0).count = count;
    if (count == hvqenc::kRaw) p[0].at(0, 0).raw.assign(16, 1);
    std::vector<uint8_t> page = hvqenc::writeHeader(width, 4, o);
    // Take the encoder's sub-streams and replace one.
    const std::vector<uint8_t> stream = hvqenc::writeStream(p, 0);
    std::array<std::vector<uint8_t>, 16> subs;
    for (int i = 0; i < 16; ++i) {
      const size_t at = 72 + be32(&stream[8 + 4 * i]);
      subs[i].assign(stream.begin() + long(at) + 4, stream.begin() + long(at) + 4 + be32(&stream[at]));
    }
    subs[index] = std::move(bytes);
    const std::vector<uint8_t> s = hvqenc::assembleStream(subs, 0);
    page.insert(page.end(), s.begin(), s.end());
    return page;
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> page;
  };
  std::vector<uint8_t> offsetOut = good, sizeOut = good;
  offsetOut[kHvqHeaderSize + 8 + 4 * 6] = 0x7F;
  setSubStreamSize(sizeOut, 15, 1000000);
  const Case cases[] = {
      {"sub-stream offset beyond the end", offsetOut},
      {"sub-stream size beyond the end", sizeOut},
      {"tree with 256 inner nodes", withSubStream(0, std::vector<uint8_t>(40, 0xFF))},
      {"tree cut short", withSubStream(4, {0x80})},
      {"tree without a leaf value", withSubStream(13, {0x40})},
      // Tree D of one leaf, 127: an escape that never ends and reads no bits.
      {"endless DC escape", withSubStream(4, {0x3F, 0x80})},
      {"raw block without raw bytes", withSubStream(6, {}, 4, hvqenc::kRaw)},
      {"raw block short of raw bytes", withSubStream(6, std::vector<uint8_t>(15, 1), 4, hvqenc::kRaw)},
  };
  for (const Case& c : cases) {
    bmp.assign(3, 1);
    EXPECT_EQ(DecodeHvqPage(c.page.data(), c.page.size(), bmp), 4) << c.what;
    EXPECT_TRUE(bmp.empty()) << c.what;
  }

  // Table indices out of range fail the page; a single basis beyond the
  // codebook only leaves its block (tested with the codebook above).
  struct Index {
    const char* what;
    BlockCode block;
  };
  const Index indices[] = {
      {"pattern scale 8", BlockCode{hvqenc::kPattern, 0, {}, {0x00}, {2}}},
      {"pattern scale negative", BlockCode{hvqenc::kPattern, 0, {}, {0x60}, {-1}}},
      {"basis scale 128", basisBlock(0, {0x00, 0x00}, {32})},
      {"basis scale negative", basisBlock(0, {0x60, 0x00}, {-1})},
      {"running scale beyond the table", basisBlock(0, {0x00, 0x00, 0x00, 0x00}, {31, 1})},
      {"second basis beyond the codebook", basisBlock(0, {0x00, 0x00, 0x10, 0x00}, {1, 0})},
      {"third basis beyond the codebook", basisBlock(0, {0x00, 0x00, 0x00, 0x00, 0x1F, 0xFF}, {1, 0, 0})},
  };
  for (const Index& c : indices) {
    std::array<PlaneCode, 3> p = flatPlanes(8, 8, 2, 0, 0, 0);
    p[0].at(1, 0) = c.block;
    const std::vector<uint8_t> page = hvqenc::encodeBlocks(8, 8, p, o);
    EXPECT_EQ(DecodeHvqPage(page.data(), page.size(), bmp), 4) << c.what;
  }
}
