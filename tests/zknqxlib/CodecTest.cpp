#include <gtest/gtest.h>

#include <cstring>

#include "tests/zknqxlib/QxFixtures.h"
#include "zknqxlib/ebook/EbookBytes.h"
#include "zknqxlib/ebook/EbookPageCodecs.h"

using namespace qxwriter;
using qxtest::PaletteImage;

namespace {

Bytes ToBytes(const CEbookBuffer& b) { return Bytes(b.GetData(), b.GetData() + b.GetSize()); }

Bytes DecodeRle(const Bytes& data, bool convert, bool* ok = nullptr) {
  CEbookBuffer out;
  bool result = DecodeRunLengthBitmap(data.data(), uint32_t(data.size()), out, convert);
  if (ok) *ok = result;
  return result ? ToBytes(out) : Bytes();
}

struct RleCase {
  const char* name;
  uint32_t width;
  int32_t height;
  int bits;
  RunLengthOptions options;
};

TEST(RunLength, RoundTripsToTheExpectedBitmaps) {
  const RleCase cases[] = {
      {"8-bit", 13, 7, 8, {}},
      {"8-bit top-down", 13, -7, 8, {}},
      {"literals only", 9, 4, 8, {.literalsOnly = true}},
      {"4-bit odd width", 7, 5, 4, {}},
      {"k 8", 11, 3, 8, {.k = 8}},
      {"k 6", 11, 3, 8, {.k = 6}},
      {"256 symbols", 16, 16, 8, {.allSymbols = true}},
      {"last run past the end", 10, 3, 8, {.finalRunExtra = 1}},
  };
  for (const auto& c : cases) {
    IndexedImage image = PaletteImage(c.width, c.height, c.bits);
    if (std::string(c.name) == "last run past the end")
      for (size_t i = 10; i < image.indices.size(); ++i) image.indices[i] = 3;  // one long final run
    Bytes hr = EncodeRunLength(image, c.options);
    bool ok = false;
    EXPECT_EQ(DecodeRle(hr, true, &ok), ExpectedBmp24(image)) << c.name;
    EXPECT_TRUE(ok) << c.name;
    EXPECT_EQ(DecodeRle(hr, false), MakeIndexedBmp(image)) << c.name;
  }
}

TEST(RunLength, StreamEdgeFormsDecode) {
  // k stored as 0 is read as 1 (runs of at least 5).
  IndexedImage two = PaletteImage(6, 4);
  for (size_t i = 0; i < two.indices.size(); ++i) two.indices[i] = (i / 7) % 2 ? 4 : 9;
  Bytes hr = EncodeRunLength(two, {.writeKAsZero = true});
  const uint32_t offset = EbookU32(hr.data() + 10);
  ASSERT_EQ(hr[offset], 2);
  ASSERT_EQ(hr[offset + 1], 0);
  EXPECT_EQ(DecodeRle(hr, true), ExpectedBmp24(two));

  // m stored as 0 means a table of 256 symbols (768 bytes).
  IndexedImage all = PaletteImage(5, 2);
  Bytes full = EncodeRunLength(all, {.allSymbols = true});
  ASSERT_EQ(full[EbookU32(full.data() + 10)], 0);
  EXPECT_EQ(DecodeRle(full, true), ExpectedBmp24(all));
}

TEST(RunLength, ConvertsThreeByTwoPixelExactly) {
  IndexedImage image;
  image.width = 3;
  image.height = 2;
  image.bits = 8;
  image.palette = {{1, 2, 3, 0}, {10, 20, 30, 0}, {100, 110, 120, 0}};
  image.coloursUsed = 3;
  image.indices = {0, 1, 2, 2, 2, 1};
  Bytes out = DecodeRle(EncodeRunLength(image), true);
  ASSERT_EQ(out.size(), 54u + 2 * 12);
  EXPECT_EQ(EbookU32(out.data() + 2), out.size());
  EXPECT_EQ(EbookU32(out.data() + 10), 54u);
  EXPECT_EQ(EbookU16(out.data() + 28), 24);
  EXPECT_EQ(EbookU32(out.data() + 46), 0u);
  const uint8_t row0[12] = {1, 2, 3, 10, 20, 30, 100, 110, 120, 0, 0, 0};
  const uint8_t row1[12] = {100, 110, 120, 100, 110, 120, 10, 20, 30, 0, 0, 0};
  EXPECT_EQ(std::memcmp(out.data() + 54, row0, 12), 0);
  EXPECT_EQ(std::memcmp(out.data() + 66, row1, 12), 0);
}

TEST(RunLength, PlainBitmapIsConvertedWithoutDecompression) {
  for (int bits : {8, 4}) {
    IndexedImage image = PaletteImage(7, 3, bits);
    EXPECT_EQ(DecodeRle(MakeIndexedBmp(image), true), ExpectedBmp24(image)) << bits;
  }
}

TEST(RunLength, RefusesMalformedInput) {
  IndexedImage image = PaletteImage(9, 4);
  const Bytes good = EncodeRunLength(image, {.literalsOnly = true});
  const uint32_t offset = EbookU32(good.data() + 10);
  struct Case {
    const char* name;
    void (*patch)(Bytes&, uint32_t offset);
  };
  const Case cases[] = {
      {"info size 41", [](Bytes& b, uint32_t) { EbookPutU32(b.data() + 14, 41); }},
      {"24 bits", [](Bytes& b, uint32_t) { EbookPutU16(b.data() + 28, 24); }},
      {"width 0", [](Bytes& b, uint32_t) { EbookPutU32(b.data() + 18, 0); }},
      {"width -3", [](Bytes& b, uint32_t) { EbookPutU32(b.data() + 18, uint32_t(-3)); }},
      {"width 65536", [](Bytes& b, uint32_t) { EbookPutU32(b.data() + 18, 65536); }},
      {"height 0", [](Bytes& b, uint32_t) { EbookPutU32(b.data() + 22, 0); }},
      {"height -65536", [](Bytes& b, uint32_t) { EbookPutU32(b.data() + 22, uint32_t(-65536)); }},
      {"65535 squared", [](Bytes& b, uint32_t) {
         EbookPutU32(b.data() + 18, 65535);
         EbookPutU32(b.data() + 22, 65535);
       }},
      {"257 colours", [](Bytes& b, uint32_t) { EbookPutU32(b.data() + 46, 257); }},
      {"pixel offset at the end", [](Bytes& b, uint32_t) { EbookPutU32(b.data() + 10, uint32_t(b.size())); }},
      {"pixel offset huge", [](Bytes& b, uint32_t) { EbookPutU32(b.data() + 10, 0xFFFFFFF0u); }},
      {"pixel offset inside palette", [](Bytes& b, uint32_t) { EbookPutU32(b.data() + 10, 60); }},
      {"k 9", [](Bytes& b, uint32_t o) { b[o + 1] = 9; }},
      {"symbol beyond the table", [](Bytes& b, uint32_t o) { b[o] = 1; }},
      {"truncated stream", [](Bytes& b, uint32_t) { b.resize(b.size() - 2); }},
      {"table past the end", [](Bytes& b, uint32_t o) { b.resize(o + 5); }},
      {"shorter than the headers", [](Bytes& b, uint32_t) { b.resize(53); }},
  };
  for (const auto& c : cases) {
    Bytes bad = good;
    c.patch(bad, offset);
    bool ok = true;
    DecodeRle(bad, true, &ok);
    EXPECT_FALSE(ok) << c.name;
  }
  Bytes plain = MakeIndexedBmp(image);
  plain.resize(plain.size() - 1);
  bool ok = true;
  DecodeRle(plain, true, &ok);
  EXPECT_FALSE(ok) << "plain bitmap with a short pixel area";
  CEbookBuffer out;
  EXPECT_FALSE(DecodeRunLengthBitmap(nullptr, 0, out, true));
}

int DecodeJpeg(const Bytes& page, CEbookBuffer& out) {
  return DecodeJpegPage(page.data(), uint32_t(page.size()), out);
}

TEST(JpegPage, ColourComesOutBgrBottomUp) {
  // Top half one colour, bottom half another; compare rows away from the edge
  // so that chroma subsampling does not blur the comparison.
  RgbImage image{16, 32, 3, Bytes(16 * 32 * 3)};
  for (uint32_t y = 0; y < 32; ++y)
    for (uint32_t x = 0; x < 16; ++x) {
      uint8_t* p = image.pixels.data() + (y * 16 + x) * 3;
      p[0] = y < 16 ? 200 : 40;
      p[1] = 90;
      p[2] = y < 16 ? 30 : 220;
    }
  for (const char* magic : {"EJPG", "EIDG", "ECNG"}) {
    JpegPageHeader header;
    header.magic = magic;
    CEbookBuffer out;
    ASSERT_EQ(DecodeJpeg(MakeJpegPage(image, header, 100), out), JPEG_PAGE_OK) << magic;
    const uint8_t* b = out.GetData();
    ASSERT_EQ(out.GetSize(), 54u + 32 * 48);
    EXPECT_EQ(EbookU32(b + 2), out.GetSize());
    EXPECT_EQ(EbookU32(b + 10), 54u);
    EXPECT_EQ(EbookI32(b + 18), 16);
    EXPECT_EQ(EbookI32(b + 22), 32);
    EXPECT_EQ(EbookU16(b + 28), 24);
    EXPECT_EQ(EbookU32(b + 34), 32u * 48);
    int worst = 0;
    for (uint32_t y : {0u, 1u, 2u, 29u, 30u, 31u})
      for (uint32_t x = 0; x < 16; ++x)
        for (int c = 0; c < 3; ++c) {
          int source = image.pixels[(y * 16 + x) * 3 + c];
          int decoded = b[54 + (31 - y) * 48 + x * 3 + (2 - c)];
          worst = std::max(worst, std::abs(source - decoded));
        }
    EXPECT_LE(worst, 12) << magic;
  }
}

TEST(JpegPage, GreyHasPaletteAndPaddedRows) {
  RgbImage image = TestPattern(5, 3, 1, 2);
  CEbookBuffer out;
  ASSERT_EQ(DecodeJpeg(MakeJpegPage(image, {}, 100), out), JPEG_PAGE_OK);
  const uint8_t* b = out.GetData();
  ASSERT_EQ(out.GetSize(), 1078u + 3 * 8);
  EXPECT_EQ(EbookU32(b + 2), out.GetSize());
  EXPECT_EQ(EbookU32(b + 10), 1078u);
  EXPECT_EQ(EbookU16(b + 28), 8);
  EXPECT_EQ(EbookU32(b + 34), 0u);
  for (int i : {0, 7, 255}) {
    EXPECT_EQ(b[54 + 4 * i], i);
    EXPECT_EQ(b[54 + 4 * i + 2], i);
    EXPECT_EQ(b[54 + 4 * i + 3], 0);
  }
  for (uint32_t x = 0; x < 5; ++x) EXPECT_NEAR(b[1078 + 2 * 8 + x], image.pixels[x], 6);
}

TEST(JpegPage, RefusesBadHeadersAndStreams) {
  const Bytes jpeg = EncodeJpeg(TestPattern(8, 8, 3));
  struct Case {
    const char* name;
    JpegPageHeader header;
    int expected;
  };
  const Case cases[] = {
      {"version 1.1", {.version = "1.1"}, JPEG_PAGE_BAD_VERSION},
      {"bytes 16-19 zero", {.nonZero = {0, 0, 0, 0}}, JPEG_PAGE_BAD_DATA},
      {"byte 28 is 0", {.factor28 = 0}, JPEG_PAGE_BAD_DATA},
      {"byte 28 is 3", {.factor28 = 3}, JPEG_PAGE_BAD_DATA},
      {"byte 29 is 3", {.factor29 = 3}, JPEG_PAGE_BAD_DATA},
      {"other magic", {.magic = "XJPG"}, JPEG_PAGE_NOT_JPEG},
  };
  for (const auto& c : cases) {
    CEbookBuffer out;
    EXPECT_EQ(DecodeJpeg(MakeJpegPage(jpeg, 8, 8, c.header), out), c.expected) << c.name;
  }
  CEbookBuffer out;
  EXPECT_EQ(DecodeJpeg(MakeJpegPage(jpeg, 0, 8), out), JPEG_PAGE_BAD_DATA) << "width 0";
  EXPECT_EQ(DecodeJpegPage(nullptr, 0, out), JPEG_PAGE_NO_ARGUMENT);
  Bytes page = MakeJpegPage(jpeg, 8, 8);
  EXPECT_EQ(DecodeJpegPage(page.data(), 60, out), JPEG_PAGE_BAD_DATA) << "cut inside the header";
  EXPECT_EQ(DecodeJpegPage(page.data(), 110, out), JPEG_PAGE_BAD_DATA) << "cut stream";
  Bytes garbage = page;
  for (size_t i = 104; i < garbage.size(); ++i) garbage[i] = uint8_t(i * 31);
  EXPECT_EQ(DecodeJpeg(garbage, out), JPEG_PAGE_BAD_DATA) << "not a JPEG stream";
  // A CMYK-free but absurdly large frame is refused before allocation.
  Bytes huge = page;
  for (size_t i = 106; i + 8 < huge.size(); ++i)
    if (huge[i] == 0xFF && huge[i + 1] == 0xC0) {
      huge[i + 5] = 0xFF, huge[i + 6] = 0xFF, huge[i + 7] = 0xFF, huge[i + 8] = 0xFF;
      break;
    }
  EXPECT_EQ(DecodeJpeg(huge, out), JPEG_PAGE_BAD_DATA) << "65535 x 65535 frame";
  // Four output components (CMYK) are not a page bitmap.
  EXPECT_EQ(DecodeJpeg(MakeJpegPage(TestPattern(8, 8, 4)), out), JPEG_PAGE_BAD_DATA) << "CMYK";
  EXPECT_EQ(out.GetSize(), 0u);
}

Bytes Pattern(size_t n, uint32_t seed) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = uint8_t((i / 50 + seed) * 13 + (i % 7));
  return b;
}

TEST(CabExtract, ExtractsFirstFileOfEverySignatureAndCompression) {
  const Bytes first = Pattern(70000, 1), second = Pattern(300, 2);
  for (CabCompression compression : {CabCompression::None, CabCompression::MsZip})
    for (const char* signature : {"MSCF", "HFID", "HFCN", "HFJP"}) {
      Bytes cab = MakeCab({{"a.bmp", first}, {"b.bmp", second}}, compression, signature);
      CEbookBuffer out;
      ASSERT_TRUE(ExtractFirstFile(cab.data(), uint32_t(cab.size()), out)) << signature;
      EXPECT_EQ(ToBytes(out), first) << signature;
      // The block itself is left as it was.
      EXPECT_EQ(std::memcmp(cab.data(), signature, 4), 0);
    }
}

TEST(CabExtract, ExtractsATinyArchive) {
  // Names near the end of the block: libmspack reads them in 256-byte steps.
  for (CabCompression compression : {CabCompression::None, CabCompression::MsZip}) {
    Bytes cab = MakeCab({{"p", Pattern(10, 4)}}, compression, "HFCN");
    ASSERT_LT(cab.size(), 120u);
    CEbookBuffer out;
    ASSERT_TRUE(ExtractFirstFile(cab.data(), uint32_t(cab.size()), out));
    EXPECT_EQ(ToBytes(out), Pattern(10, 4));
  }
}

TEST(CabExtract, RefusesBrokenArchives) {
  const Bytes data = Pattern(40000, 3);
  CEbookBuffer out;
  for (CabCompression compression : {CabCompression::None, CabCompression::MsZip}) {
    Bytes cab = MakeCab({{"a.bmp", data}}, compression, "HFJP");
    for (size_t cut = 0; cut < cab.size(); cut += (cut < 200 ? 1 : 997)) {
      std::vector<uint8_t> truncated(cab.begin(), cab.begin() + long(cut));
      EXPECT_FALSE(ExtractFirstFile(truncated.data(), uint32_t(cut), out)) << cut;
    }
    Bytes huge = cab;
    EbookPutU32(huge.data() + 44, (64u << 20) + 1);  // first file's declared length
    EXPECT_FALSE(ExtractFirstFile(huge.data(), uint32_t(huge.size()), out));
    if (compression == CabCompression::MsZip) {
      Bytes corrupt = cab;
      for (size_t i = corrupt.size() - 2000; i < corrupt.size(); ++i) corrupt[i] ^= 0x5A;
      EXPECT_FALSE(ExtractFirstFile(corrupt.data(), uint32_t(corrupt.size()), out));
    }
  }
  Bytes empty = MakeCab({}, CabCompression::None);
  EXPECT_FALSE(ExtractFirstFile(empty.data(), uint32_t(empty.size()), out));
  Bytes other = MakeCab({{"a", data}}, CabCompression::None, "MSCG");
  EXPECT_FALSE(ExtractFirstFile(other.data(), uint32_t(other.size()), out));
  EXPECT_FALSE(ExtractFirstFile(nullptr, 0, out));
}

}  // namespace
