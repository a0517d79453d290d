#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <functional>

#include "tests/zknqxlib/QxFixtures.h"
#include "tools/hvqenc/HvqEncoder.h"
#include "zknqxlib/ebook/CEbookBookQX.h"
#include "zknqxlib/ebook/EbookBytes.h"
#include "zknqxlib/ebook/EbookPageCodecs.h"

using namespace qxwriter;
using qxtest::PaletteImage;
using qxtest::WriteTemp;

namespace {

Bytes ToBytes(const CEbookBuffer& b) { return Bytes(b.GetData(), b.GetData() + b.GetSize()); }
Bytes Slice(const Bytes& b, size_t from, size_t n) { return Bytes(b.begin() + long(from), b.begin() + long(from + n)); }
Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }
Bytes Utf16(const std::u16string& s) {
  Bytes b;
  for (char16_t c : s) b.insert(b.end(), {uint8_t(c), uint8_t(c >> 8)});
  return b;
}
Bytes JumpBytes(const std::vector<JumpRecord>& jumps) {
  Bytes b;
  for (const auto& j : jumps)
    for (uint16_t v : {j.top, j.left, j.bottom, j.right, j.target}) b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8)});
  return b;
}

// A page image and the bitmap the reader must make of it.
struct PageImage {
  Bytes stored;
  Bytes bitmap;
};

PageImage JpegImage(uint32_t w, uint32_t h, int components, const char* magic, uint32_t seed) {
  JpegPageHeader header;
  header.magic = magic;
  PageImage p{MakeJpegPage(TestPattern(w, h, components, seed), header), {}};
  CEbookBuffer out;
  EXPECT_EQ(DecodeJpegPage(p.stored.data(), uint32_t(p.stored.size()), out), JPEG_PAGE_OK);
  p.bitmap = ToBytes(out);
  return p;
}

PageImage CabImage(const IndexedImage& image, CabCompression compression, const char* signature,
                   const RunLengthOptions& options = {}) {
  Bytes cab = MakeCab({{"p.bmp", EncodeRunLength(image, options)}}, compression, signature);
  return {cab, BottomUp(ExpectedBmp24(image))};
}

PageImage HvqImage(uint32_t w, uint32_t h, const char* magic, bool trimmed) {
  RgbImage rgb = TestPattern(w, h, 3, 5);
  hvqenc::PageOptions options;
  options.magic = magic;
  options.trimmed = trimmed;
  options.trimHorizontal = trimmed ? 0x21 : 0;
  options.trimVertical = trimmed ? 0x13 : 0;
  const hvqenc::Encoded encoded = hvqenc::encode(hvqenc::fromRgb(rgb.pixels.data(), int(w), int(h), 2), options);
  return {encoded.page, BottomUp(hvqenc::expectedBitmap(encoded.recon, options))};
}

// A book with every table filled and one page of every kind the reader decodes.
struct Sample {
  Book book;
  std::vector<Bytes> pageBitmaps, typeBitmaps, addendumBitmaps;
};

const char kHidden[] = "\x94\xF1\x95\x5C\x8E\xA6";  // Shift_JIS for "hidden"

Sample FullSample(int format, const std::string& magic = "") {
  Sample s;
  Book& b = s.book;
  b.format = format;
  b.magic = magic;
  b.bookId = "BOOK-ID-0001";
  b.reserved68 = {1, 2, 3, 4, 5, 6, 7, 8};
  b.bodyVersion = "ZKN 1.0";
  b.infoOffset = 200;  // not right after the header: the offset at 108 is what counts
  const std::u16string texts[kInfoTextCount] = {
      u"Book name",  u"\u30D6\u30C3\u30AF", u"Series", u"Series kana", u"Writer", u"Writer kana", u"Publisher",
      u"Publisher kana", u"Class 7", u"2024-01-02T03:04", u"ja", u"978-4-00-000000-0", u"REDIST01",
      u"BOOK-ID-0001", u"8", u"R", u"Volume title", u"Vol. 3"};
  for (int i = 0; i < kInfoTextCount; ++i) b.info[size_t(i)] = texts[i];
  b.titleId = 1234567, b.resolution = -300, b.volumeIndex = 3;
  b.comment = u"A comment \u2713";
  if (format == 1) b.secondText = u"Second text";

  const std::vector<PageImage> pages = {
      JpegImage(24, 16, 3, "EJPG", 1),
      JpegImage(5, 3, 1, "EIDG", 2),
      CabImage(PaletteImage(13, 7), CabCompression::None, "MSCF"),
      CabImage(PaletteImage(11, -6, 8, 3), CabCompression::MsZip, "HFID"),
      CabImage(PaletteImage(7, 5, 4), CabCompression::None, "HFCN"),
      CabImage(PaletteImage(16, 9), CabCompression::MsZip, "HFJP", {.allSymbols = true}),
      HvqImage(40, 24, "XCN1 1.0", true),
      JpegImage(17, 9, 3, "ECNG", 3),
  };
  for (size_t j = 0; j < pages.size(); ++j) {
    Page p;
    p.displayNumber = uint16_t(j == 5 ? 99 : j + 1);
    p.chapterIndex = uint16_t(j / 3);
    p.flags = uint16_t(0x100 + j);
    p.width = uint16_t(100 + j), p.height = uint16_t(200 + j);
    p.xhtml = uint16_t(10 + j), p.node = uint16_t(20 + j), p.character = uint16_t(30 + j);
    p.unused = uint16_t(0xBEEF);
    if (j == 0) p.jumps = {{2, 3, 8, 10, 42}, {0, 12, 16, 24, 43}};
    if (j == 3) p.jumps = {{1, 1, 5, 5, 7}};
    if (j == 7) p.jumps = {{0, 0, 9, 17, 50003}};
    p.image = pages[j].stored;
    b.pages.push_back(p);
    s.pageBitmaps.push_back(pages[j].bitmap);
  }
  b.chapters = {{kHidden, 1, 0, 0}, {"Chapter2", 4, 3, 0}, {"Orphan", 9, -1, 0xFFFFFF}};

  const PageImage thumb = JpegImage(12, 16, 3, "EJPG", 4), spine = JpegImage(4, 16, 1, "EIDG", 5);
  const PageImage cover = CabImage(PaletteImage(9, 12), CabCompression::MsZip, "HFJP");
  // 18 pixels wide and untrimmed: the bitmap rows need padding.
  const PageImage picture = HvqImage(18, 16, "HVQ5 1.0", false), copyright = JpegImage(8, 8, 3, "ECNG", 6);
  b.typeImages = {{0, {{1, 2, 3, 4, 5}}, thumb.stored},
                  {1, {}, spine.stored},
                  {0x82, {{0, 0, 12, 9, 6}, {6, 0, 12, 9, 7}}, cover.stored},
                  {3, {}, picture.stored},
                  {4, {}, copyright.stored}};
  s.typeBitmaps = {thumb.bitmap, spine.bitmap, cover.bitmap, picture.bitmap, copyright.bitmap};
  if (format == 1) {
    const PageImage a0 = JpegImage(10, 10, 3, "EJPG", 8);
    const PageImage a1 = CabImage(PaletteImage(6, 4), CabCompression::None, "HFCN");
    b.addenda = {{0, {{0, 0, 10, 10, 2}}, a0.stored}, {0, {}, a1.stored}};
    s.addendumBitmaps = {a0.bitmap, a1.bitmap};
    b.jumpData = {{1, 2, Text("jump one")}, {3, 4, {}}};
    b.addendumJumpData = {{7, 8, Text("addendum jump")}, {7, 9, Text("x")}};
  }
  return s;
}

struct Opened {
  Bytes bytes;
  Layout layout;
  std::filesystem::path path;
};

Opened Write(const Book& book, const std::function<void(Bytes&, const Layout&)>& patch = nullptr) {
  Opened o;
  o.bytes = WriteBook(book, &o.layout);
  if (patch) patch(o.bytes, o.layout);
  o.path = WriteTemp(o.bytes);
  return o;
}

void ExpectEmpty(const CEbookBookQX& qx) {
  EXPECT_EQ(qx.GetPageCount(), 0u);
  EXPECT_TRUE(qx.GetChapters().empty());
  EXPECT_EQ(qx.GetAddendumCount(), 0u);
  EXPECT_EQ(qx.GetHeaderSize(), 0u);
  EXPECT_EQ(qx.GetPath(), nullptr);
  EXPECT_EQ(qx.GetFileInfo().magic[0], 0);
  EXPECT_TRUE(qx.GetBookInfo().bookName.empty());
}

class QxSample : public testing::TestWithParam<std::string> {};

// Every field, table and jump reads back as written, in both header forms.
TEST_P(QxSample, OpensWithEveryFieldAsWritten) {
  const std::string magic = GetParam();
  const int format = magic == "ZKNQX2.00" ? 0 : 1;
  Sample s = FullSample(format, magic);
  Opened o = Write(s.book);
  if (format == 1) o.bytes.insert(o.bytes.end(), 100, 0xEE);  // bytes after the body are not the last page's
  qxwriter::WriteFile(o.path.string(), o.bytes);

  CEbookBookQX qx;
  ASSERT_EQ(qx.Open(o.path.c_str()), 0);
  EXPECT_EQ(qx.GetFormat(), format);
  EXPECT_STREQ(qx.GetDirectory(), (o.path.parent_path().string() + "/").c_str());
  EXPECT_EQ(qx.GetHeaderSize(), o.layout.headerLength + o.layout.indexLength);
  EXPECT_EQ(CEbookBookQX::HeaderSizeFromMemory(o.bytes.data(), uint32_t(o.bytes.size())), o.layout.headerLength);

  char id[128];
  qx.GetBookID(id);
  EXPECT_STREQ(id, "BOOK-ID-0001");
  const CEbookFileInfo fi = qx.GetFileInfo();
  EXPECT_EQ(std::memcmp(fi.magic, magic.data(), magic.size()), 0);
  EXPECT_EQ(std::memcmp(fi.header, o.bytes.data() + 20, 104), 0);
  if (format == 1) {
    EXPECT_STREQ(fi.bodyFormat, "zkn");
    EXPECT_STREQ(fi.bodyFormatVersion, "ZKN 1.0");
    EXPECT_EQ(fi.reserved[7], 8);
    EXPECT_EQ(fi.bodyOffset, o.layout.body);
    EXPECT_EQ(fi.bodySize, o.layout.bodySize);
    EXPECT_EQ(fi.addendumCount, 2u);
    EXPECT_EQ(fi.pageCount, 8);
    const uint8_t flags[10] = {1, 1, 1, 1, 1, 1, 0, 1, 1, 1};
    EXPECT_EQ(std::memcmp(fi.flags, flags, 10), 0);
  } else {
    EXPECT_EQ(fi.bodyOffset, 0u);
    EXPECT_EQ(fi.pageCount, 0);
    EXPECT_EQ(fi.flags[0], 0);
  }

  const CEbookBookInfo info = qx.GetBookInfo();
  const std::u16string* read[] = {&info.bookName,      &info.bookNameKana,   &info.seriesName,
                                  &info.seriesNameKana, &info.writerName,     &info.writerNameKana,
                                  &info.publisherName,  &info.publisherNameKana, &info.bookClassId,
                                  &info.bookDate,       &info.language,       &info.isbn,
                                  &info.redistributionId, &info.bookId,       &info.totalPages,
                                  &info.stitch,         &info.volumeTitle,    &info.volume};
  for (int i = 0; i < kInfoTextCount; ++i) {
    const bool extOnly = i >= kVolumeTitle;
    EXPECT_EQ(*read[i], format == 0 && extOnly ? u"" : s.book.info[size_t(i)]) << "field " << i;
  }
  EXPECT_EQ(info.titleId, format ? 1234567 : 0);
  EXPECT_EQ(info.resolution, format ? -300 : 0);
  EXPECT_EQ(info.volumeIndex, format ? 3 : 0);

  CEbookBuffer comment;
  qx.GetBookCommentEx(comment, 0);
  EXPECT_EQ(ToBytes(comment), Utf16(u"A comment \u2713"));
  qx.GetBookCommentEx(comment, 1);
  EXPECT_EQ(ToBytes(comment), format ? Utf16(u"Second text") : Bytes());
  qx.GetBookCommentEx(comment, 2);
  EXPECT_EQ(ToBytes(comment), Utf16(format ? u"A comment \u2713Second text" : u"A comment \u2713"));

  // Page table.
  ASSERT_EQ(qx.GetPageCount(), 8u);
  EXPECT_EQ(qx.GetMaxPage(), 99u);
  const uint64_t itemsEnd = format ? o.layout.body + o.layout.bodySize : o.bytes.size();
  for (uint32_t j = 0; j < 8; ++j) {
    SCOPED_TRACE(j);
    const Page& p = s.book.pages[j];
    const CEbookPageRecord* r = qx.GetPageRecord(j);
    ASSERT_NE(r, nullptr);
    const uint32_t end = j + 1 < 8 ? o.layout.pageItems[j + 1] : uint32_t(itemsEnd);
    EXPECT_EQ(r->itemStart, o.layout.pageItems[j]);
    EXPECT_EQ(r->itemLength, end - o.layout.pageItems[j]);
    EXPECT_EQ(r->imageStart, o.layout.pageItems[j] + 10 * p.jumps.size());
    EXPECT_EQ(r->imageLength, p.image.size());
    EXPECT_EQ(r->width, p.width);
    EXPECT_EQ(r->height, p.height);
    EXPECT_EQ(r->unused, 0xBEEF);
    EXPECT_EQ(qx.GetDisplayPageNumber(j), p.displayNumber);
    EXPECT_EQ(qx.GetPageChapterIndex(j), p.chapterIndex);
    EXPECT_EQ(qx.GetPageJumpCount(j), int32_t(p.jumps.size()));
    uint16_t x = 0, n = 0, c = 0;
    ASSERT_TRUE(qx.GetPageBookmark(j, &x, &n, &c));
    EXPECT_EQ(x, p.xhtml);
    EXPECT_EQ(n, p.node);
    EXPECT_EQ(c, p.character);
    EXPECT_EQ(ToBytes(qx.GetPageJumps(j)), JumpBytes(p.jumps));
  }
  EXPECT_EQ(qx.GetPageRecord(8), nullptr);
  EXPECT_EQ(qx.GetDisplayPageNumber(8), -1);
  EXPECT_FALSE(qx.GetPageBookmark(8, nullptr, nullptr, nullptr));
  EXPECT_TRUE(qx.GetPageJumps(8).IsEmpty());
  EXPECT_TRUE(qx.GetPageJumps(-1).IsEmpty());

  const auto& chapters = qx.GetChapters();
  ASSERT_EQ(chapters.size(), 3u);
  EXPECT_EQ(std::string(chapters[0].title, 6), kHidden);
  EXPECT_EQ(chapters[0].title[6], 0);
  EXPECT_EQ(chapters[0].pageNumber, 1u);
  EXPECT_EQ(chapters[0].pageIndex, 0);
  EXPECT_EQ(std::string(chapters[1].title, 8), "Chapter2");
  EXPECT_EQ(chapters[1].pageNumber, 4u);
  EXPECT_EQ(chapters[1].pageIndex, 3);
  EXPECT_EQ(chapters[2].pageIndex, -1);

  // Type images and their jumps; in the extended form the type byte's bit 7 is ignored.
  EXPECT_EQ(ToBytes(qx.GetTypeJumps(0)), format ? JumpBytes(s.book.typeImages[0].jumps) : Bytes());
  EXPECT_EQ(ToBytes(qx.GetTypeJumps(2)), format ? JumpBytes(s.book.typeImages[2].jumps) : Bytes());
  EXPECT_TRUE(qx.GetTypeJumps(1).IsEmpty());
  for (int type = 0; type < 5; ++type) {
    CEbookBuffer out;
    const int asked = format == 0 && type == 2 ? 0x82 : type;
    ASSERT_EQ(qx.GetTypeImage(asked, out), 0) << type;
    EXPECT_EQ(ToBytes(out), s.typeBitmaps[size_t(type)]) << type;
  }
  CEbookBuffer none;
  EXPECT_EQ(qx.GetTypeImage(format ? 0x82 : 2, none), 7);
  EXPECT_EQ(qx.GetTypeImage(5, none), 7);

  // Addenda and the key-pair jump tables (extended form only).
  ASSERT_EQ(qx.GetAddendumCount(), format ? 2u : 0u);
  for (uint32_t i = 0; i < qx.GetAddendumCount(); ++i) {
    CEbookBuffer out;
    ASSERT_EQ(qx.GetAddendumImage(i, out), 0) << i;
    EXPECT_EQ(ToBytes(out), s.addendumBitmaps[i]) << i;
    EXPECT_EQ(ToBytes(qx.GetAddendumJumps(i)), JumpBytes(s.book.addenda[i].jumps)) << i;
  }
  EXPECT_EQ(qx.GetAddendumImage(2, none), 7);
  CEbookBuffer data;
  EXPECT_EQ(qx.GetJumpData(1, 2, data), format == 1);
  if (format) {
    EXPECT_EQ(ToBytes(data), Text(std::string("jump one") + '\0'));
    ASSERT_TRUE(qx.GetJumpData(3, 4, data));
    EXPECT_EQ(ToBytes(data), Bytes(1, 0));
    ASSERT_TRUE(qx.GetAddendumJumpData(7, 9, data));
    EXPECT_EQ(ToBytes(data), Text(std::string("x") + '\0'));
    ASSERT_TRUE(qx.GetAddendumJumpData(7, 8, data));
    EXPECT_EQ(ToBytes(data), Text(std::string("addendum jump") + '\0'));
  }
  EXPECT_FALSE(qx.GetJumpData(2, 1, data));
  EXPECT_FALSE(qx.GetAddendumJumpData(8, 7, data));

  // Reopening by the reader's own path and directory (a finished download).
  const std::string directory = qx.GetDirectory();
  ASSERT_EQ(qx.Open(qx.GetPath(), qx.GetDirectory()), 0);
  EXPECT_STREQ(qx.GetPath(), o.path.c_str());
  EXPECT_EQ(qx.GetDirectory(), directory);
  EXPECT_EQ(qx.GetPageCount(), 8u);

  qx.Close();
  ExpectEmpty(qx);
  EXPECT_EQ(qx.GetFormat(), format);
}

// Every page kind decodes to the expected bitmap, by file and from item bytes.
TEST_P(QxSample, EveryPageKindDecodesToTheExpectedBitmap) {
  const std::string magic = GetParam();
  Sample s = FullSample(magic == "ZKNQX2.00" ? 0 : 1, magic);
  Opened o = Write(s.book);
  CEbookBookQX qx;
  ASSERT_EQ(qx.Open(o.path.c_str()), 0);
  for (uint32_t j = 0; j < qx.GetPageCount(); ++j) {
    SCOPED_TRACE(j);
    CEbookBuffer out;
    ASSERT_EQ(qx.GetPageImage(j, out), 0);
    const Bytes bitmap = ToBytes(out);
    EXPECT_EQ(bitmap, s.pageBitmaps[j]);
    EXPECT_GT(EbookI32(bitmap.data() + 22), 0);
    EXPECT_EQ(EbookU32(bitmap.data() + 2), bitmap.size());

    const CEbookPageRecord* r = qx.GetPageRecord(j);
    const Bytes item = Slice(o.bytes, r->itemStart, r->itemLength);
    CEbookBuffer fromItem;
    ASSERT_EQ(qx.DecodePageImage(j, item.data(), uint32_t(item.size()), fromItem), 0);
    EXPECT_EQ(ToBytes(fromItem), bitmap);
  }
  CEbookBuffer out;
  EXPECT_EQ(qx.GetPageImage(8, out), 7);
}

INSTANTIATE_TEST_SUITE_P(Forms, QxSample, testing::Values("ZKNQX2.00", "HVQBOOK4.00", "HVQBOOK4.20"),
                         [](const auto& info) {
                           std::string name = info.param;
                           for (char& c : name)
                             if (c == '.') c = '_';
                           return name;
                         });

TEST(QxReader, DecodeMaskHandsImagesOutAfterTheirPrefix) {
  Sample s = FullSample(0);
  Opened o = Write(s.book);
  CEbookBookQX qx;
  ASSERT_EQ(qx.Open(o.path.c_str()), 0);
  struct Case {
    int32_t mask;
    uint32_t page;
    bool decoded;
  };
  // Pages: 0 JPEG, 2 CAB, 6 HVQ.
  const Case cases[] = {{-5, 0, false}, {-5, 2, true}, {-5, 6, true}, {-3, 2, false}, {-3, 0, true},
                        {-2, 6, false}, {-2, 0, true}, {-9, 0, true}, {-9, 2, true},  {-9, 6, true},
                        {0, 0, false},  {0, 2, false}, {0, 6, false}};
  for (const Case& c : cases) {
    qx.SetImageDecodeMask(c.mask);
    CEbookBuffer out;
    ASSERT_EQ(qx.GetPageImage(c.page, out), 0) << c.mask << " " << c.page;
    const Bytes& stored = s.book.pages[c.page].image;
    EXPECT_EQ(ToBytes(out), c.decoded ? s.pageBitmaps[c.page] : Slice(stored, 104, stored.size() - 104))
        << c.mask << " " << c.page;
  }
  qx.SetImageDecodeMask(-5);
  CEbookBuffer out;
  ASSERT_EQ(qx.GetTypeImage(0, out), 0);
  EXPECT_EQ(out.GetData()[0], 0xFF);
  EXPECT_EQ(out.GetData()[1], 0xD8);
}

TEST(QxReader, HitTestScalesToTheLastDecodedPage) {
  for (int format : {0, 1}) {
    Sample s = FullSample(format);
    Opened o = Write(s.book);
    CEbookBookQX qx;
    ASSERT_EQ(qx.Open(o.path.c_str()), 0);
    CEbookBuffer out;
    ASSERT_EQ(qx.GetPageImage(0, out), 0);  // 24 x 16
    // A view twice the page's size: (10, 10) is pixel (5, 5) in the first record.
    EXPECT_EQ(qx.HitTestJump(0, 10, 10, 48, 32), 42) << format;
    EXPECT_EQ(qx.HitTestJump(0, 40, 20, 48, 32), 43) << format;
    EXPECT_EQ(qx.HitTestJump(0, 2, 30, 48, 32), -1) << format;
    EXPECT_EQ(qx.HitTestJump(1, 1, 1, 48, 32), -1) << format;  // no records
    EXPECT_EQ(qx.HitTestJump(0, 10, 10, 0, 32), -1) << format;
    // A page handed out undecoded leaves the last page size alone.
    qx.SetImageDecodeMask(0);
    ASSERT_EQ(qx.GetPageImage(7, out), 0);
    EXPECT_EQ(qx.HitTestJump(0, 10, 10, 48, 32), 42) << format;
  }
}

TEST(QxReader, SetPageJumpsKeepsWhatIsCached) {
  Sample s = FullSample(1);
  Opened o = Write(s.book);
  CEbookBookQX qx;
  ASSERT_EQ(qx.Open(o.path.c_str()), 0);
  const Bytes other = JumpBytes({{9, 9, 9, 9, 9}, {8, 8, 8, 8, 8}});
  // Page 0 is cached by the first lookup; page 3 (one record) is not yet.
  EXPECT_EQ(ToBytes(qx.GetPageJumps(0)), JumpBytes(s.book.pages[0].jumps));
  EXPECT_EQ(ToBytes(qx.SetPageJumps(0, other.data(), uint32_t(other.size()))), JumpBytes(s.book.pages[0].jumps));
  EXPECT_EQ(ToBytes(qx.SetPageJumps(3, other.data(), uint32_t(other.size()))), Slice(other, 0, 10));
  EXPECT_EQ(ToBytes(qx.GetPageJumps(3)), Slice(other, 0, 10));
  EXPECT_TRUE(qx.SetPageJumps(1, other.data(), uint32_t(other.size())).IsEmpty());  // no records
  EXPECT_TRUE(qx.SetPageJumps(7, other.data(), 0).IsEmpty());
  EXPECT_TRUE(qx.SetPageJumps(7, other.data(), 5).IsEmpty());  // shorter than its records
  EXPECT_TRUE(qx.SetPageJumps(-1, other.data(), uint32_t(other.size())).IsEmpty());
}

TEST(QxReader, RawBodyOpensWithoutPages) {
  Book book = FullSample(1).book;
  book.bodyFormat = "dot";
  book.bodyVersion = "DOTBODY 2.1";
  book.rawBody = Text("DOTBODY 2.1 and the rest of the body");
  Opened o = Write(book);
  CEbookBookQX qx;
  ASSERT_EQ(qx.Open(o.path.c_str()), 0);
  EXPECT_EQ(qx.GetPageCount(), 0u);
  EXPECT_TRUE(qx.GetChapters().empty());
  EXPECT_EQ(qx.GetFileInfo().pageCount, -1);
  EXPECT_EQ(qx.GetHeaderSize(), o.layout.headerLength);
  CEbookBuffer out;
  EXPECT_EQ(qx.GetPageImage(0, out), 7);
  EXPECT_EQ(qx.GetTypeImage(0, out), 0);
  EXPECT_EQ(qx.GetAddendumImage(1, out), 0);

  EXPECT_EQ(qx.GetBodyBlock(0, 4, out), 1);  // body file not open
  ASSERT_EQ(qx.OpenBodyFile(), 0);
  ASSERT_EQ(qx.OpenBodyFile(), 0);  // a second open keeps the handle
  EXPECT_TRUE(qx.checkBodyBlock());
  ASSERT_EQ(qx.GetBodyBlock(12, 3, out), 0);
  EXPECT_EQ(ToBytes(out), Text("and"));
  EXPECT_EQ(qx.GetBodyBlock(30, 100, out), 4);
  EXPECT_EQ(qx.GetBodyBlock(0xFFFFFFF0u, 0x20, out), 4);
  qx.CloseBodyFile();
  EXPECT_EQ(qx.GetBodyBlock(0, 4, out), 1);

  book.rawBody = Text("DOTBODY 2.0 ...");
  Opened other = Write(book);
  ASSERT_EQ(qx.OpenBodyFile(), 0);
  ASSERT_EQ(qx.Open(other.path.c_str()), 0);
  EXPECT_FALSE(qx.checkBodyBlock());
  // Opening another book closes the body file of the first.
  EXPECT_EQ(qx.GetBodyBlock(0, 4, out), 1);
  ASSERT_EQ(qx.OpenBodyFile(), 0);
  ASSERT_EQ(qx.GetBodyBlock(8, 3, out), 0);
  EXPECT_EQ(ToBytes(out), Text("2.0"));
}

TEST(QxReader, PartlyWrittenPlainBookTakesJumpsFromItems) {
  // Only the header region of a plain book has arrived (a download in progress).
  Sample s = FullSample(0);
  Opened o = Write(s.book);
  qxwriter::WriteFile(o.path.string(), Slice(o.bytes, 0, o.layout.headerLength));
  CEbookBookQX qx;
  ASSERT_EQ(qx.Open(o.path.c_str()), 0);
  ASSERT_EQ(qx.GetPageCount(), 8u);
  CEbookBuffer out;
  EXPECT_EQ(qx.GetPageImage(0, out), 4);
  EXPECT_EQ(qx.GetPageImage(7, out), 4);
  EXPECT_TRUE(qx.GetPageJumps(0).IsEmpty());
  // The records of an arrived item are taken, not an empty entry cached before.
  const Bytes item = Slice(o.bytes, o.layout.pageItems[0], o.layout.pageItems[1] - o.layout.pageItems[0]);
  EXPECT_EQ(ToBytes(qx.SetPageJumps(0, item.data(), uint32_t(item.size()))), JumpBytes(s.book.pages[0].jumps));
  ASSERT_EQ(qx.DecodePageImage(0, item.data(), uint32_t(item.size()), out), 0);
  EXPECT_EQ(ToBytes(out), s.pageBitmaps[0]);
}

Book SmallBook(int format);

// The header areas as the base class hands them out: identification at 20,
// the extended area at 92 (plain) or 192 (extended), and the area after it.
TEST(QxReader, HeaderAreasThroughTheBase) {
  EXPECT_STREQ(CEbookBookQX::GetVersion(), "03.00.05.04");
  for (int format : {0, 1}) {
    Book b = SmallBook(format);
    b.bookId = "IDENT";
    Opened o = Write(b);
    CEbookBookQX qx;
    const CEbookBookBase& base = qx;
    EXPECT_EQ(base.GetHeaderIdent(), nullptr);
    ASSERT_EQ(qx.Open(o.path.c_str()), 0);
    EXPECT_EQ(base.GetFormat(), format);
    const uint8_t* ident = base.GetHeaderIdent();
    ASSERT_NE(ident, nullptr);
    EXPECT_EQ(std::memcmp(ident, "IDENT", 6), 0);
    EXPECT_EQ(base.GetHeaderExt() - ident, format ? 172 : 72);
    EXPECT_EQ(base.GetHeaderExtNext() - ident, format ? 172 + 512 : 48);
    qx.Close();
    EXPECT_EQ(base.GetHeaderExt(), nullptr);
    EXPECT_EQ(base.GetHeaderExtNext(), nullptr);
  }
}

TEST(QxReader, BookIdIsAlwaysTerminated) {
  Opened o = Write(SmallBook(0), [](Bytes& b, const Layout&) { std::memset(b.data() + 20, 'A', 200); });
  CEbookBookQX qx;
  ASSERT_EQ(qx.Open(o.path.c_str()), 0);
  char id[128];
  qx.GetBookID(id);
  EXPECT_EQ(std::string(id), std::string(127, 'A'));
}

Book MinimalBook(int format, uint32_t pages) {
  Book b;
  b.format = format;
  b.bodyVersion = "1";
  for (uint32_t j = 0; j < pages; ++j) {
    Page p;
    p.displayNumber = uint16_t(j + 1);
    b.pages.push_back(p);
  }
  b.pages.back().image = MakeJpegPage(TestPattern(4, 4, 1), {});
  return b;
}

TEST(QxReader, PageCountAndChapterListLimits) {
  struct Case {
    const char* name;
    int format;
    uint32_t pages;
    std::optional<uint16_t> countField;
    std::optional<uint32_t> listLength;
    int32_t result;
    size_t chapters;
  };
  const Case cases[] = {
      {"52999 pages", 0, 52999, {}, {}, 0, 3},
      {"52999 pages, extended", 1, 52999, {}, {}, 0, 3},
      {"53000 pages", 0, 53000, {}, {}, 4, 0},
      {"53000 pages, extended", 1, 53000, {}, {}, 4, 0},
      {"count 0", 0, 1, uint16_t(0), {}, 4, 0},
      {"count 0, extended", 1, 1, uint16_t(0), {}, 4, 0},
      {"list 27", 0, 2, {}, 27u, 0, 0},
      {"list 28", 0, 2, {}, 28u, 0, 1},
      {"list 12 + 16 x 3", 1, 2, {}, 60u, 0, 3},
      {"list past the region", 0, 2, {}, 0x7FFFFFF0u, 4, 0},
  };
  for (const Case& c : cases) {
    Book b = MinimalBook(c.format, c.pages);
    b.pageCountField = c.countField;
    b.chapterListLength = c.listLength;
    b.chapters = {{"a", 1, 0, 0}, {"b", 2, 1, 0}, {"c", 3, 1, 0}};
    if (c.listLength && *c.listLength > 1000) b.chapterListLength = 28;
    Opened o = Write(b, [&](Bytes& bytes, const Layout& l) {
      if (c.listLength && *c.listLength > 1000) EbookPutU32(bytes.data() + l.chapterList, *c.listLength);
    });
    CEbookBookQX qx;
    EXPECT_EQ(qx.Open(o.path.c_str()), c.result) << c.name;
    EXPECT_EQ(qx.GetChapters().size(), c.chapters) << c.name;
    if (c.result == 0) {
      EXPECT_EQ(qx.GetPageCount(), c.pages) << c.name;
      CEbookBuffer out;
      EXPECT_EQ(qx.GetPageImage(c.pages - 1, out), 0) << c.name;
      EXPECT_EQ(qx.GetPageImage(0, out), c.pages > 1 ? 4 : 0) << c.name;  // empty items
    }
  }
}

// The smallest sound book of each form, with every optional block, for the table of malformed variants.
Book SmallBook(int format) {
  Book b = MinimalBook(format, 3);
  b.pages[0].image = MakeJpegPage(TestPattern(4, 4, 3), {});
  b.pages[1].jumps = {{0, 0, 1, 1, 2}};
  b.pages[1].image = MakeCab({{"p", EncodeRunLength(PaletteImage(3, 2))}}, CabCompression::None, "HFJP");
  b.chapters = {{"one", 1, 0, 0}};
  b.typeImages = {{0, {{0, 0, 1, 1, 1}}, MakeJpegPage(TestPattern(4, 4, 1), {})}, {2, {}, Text("EJPG")}};
  if (format == 1) {
    b.addenda = {{0, {{0, 0, 1, 1, 1}}, Text("EJPG")}, {0, {{0, 0, 2, 2, 2}}, {}}};
    b.jumpData = {{1, 1, Text("data")}};
    b.addendumJumpData = {{2, 2, Text("more")}};
  }
  return b;
}

struct Mutation {
  const char* name;
  int format;
  std::function<void(Bytes&, const Layout&)> patch;
  int32_t result;
};

uint8_t* At(Bytes& b, size_t offset) { return b.data() + offset; }

TEST(QxReader, MalformedVariantsAreRefusedWithTheirCode) {
  const Mutation cases[] = {
      {"sound, plain", 0, nullptr, 0},
      {"sound, extended", 1, nullptr, 0},
      {"5095 bytes", 0, [](Bytes& b, const Layout&) { b.resize(5095); }, 4},
      {"unknown magic", 0, [](Bytes& b, const Layout&) { std::memcpy(At(b, 0), "ZKNQX3.00", 9); }, 5},
      {"header size 255", 0, [](Bytes& b, const Layout&) { EbookPutU32(At(b, 16), 255); }, 4},
      {"header size 256, extended", 1, [](Bytes& b, const Layout&) { EbookPutU32(At(b, 16), 256); }, 4},
      {"XINF size 4785", 0, [](Bytes& b, const Layout& l) { EbookPutU32(At(b, l.info + 4), 4785); }, 4},
      {"XINF size 4784, extended", 1, [](Bytes& b, const Layout& l) { EbookPutU32(At(b, l.info + 4), 4784); }, 4},
      {"XINF magic", 0, [](Bytes& b, const Layout& l) { std::memcpy(At(b, l.info), "XINX", 4); }, 4},
      {"INFX magic", 1, [](Bytes& b, const Layout& l) { std::memcpy(At(b, l.info), "INFX", 4); }, 0},
      {"XINF offset past the file", 1, [](Bytes& b, const Layout&) { EbookPutU32(At(b, 108), 0xFFFFFF00u); }, 4},
      {"comment length 0", 0, [](Bytes& b, const Layout& l) { EbookPutU32(At(b, l.comment + 4), 0); }, 4},
      {"comment past its block", 1,
       [](Bytes& b, const Layout& l) { EbookPutU32(At(b, l.comment + 4), EbookU32(At(b, l.comment)) - 7); }, 4},
      {"IMGE magic", 0, [](Bytes& b, const Layout& l) { std::memcpy(At(b, l.image), "IMGF", 4); }, 4},
      {"IMGE size past the file", 0, [](Bytes& b, const Layout& l) { EbookPutU32(At(b, l.image + 8), 0x40000000); }, 4},
      {"IMGE size below its entries", 1, [](Bytes& b, const Layout& l) { EbookPutU32(At(b, l.image + 8), 20); }, 4},
      {"IMGE entries past the block", 0, [](Bytes& b, const Layout& l) { EbookPutU16(At(b, l.image + 12), 900); }, 4},
      {"IMGE item past the block", 0,
       [](Bytes& b, const Layout& l) { EbookPutU32(At(b, l.image + 14 + 8 + 4), 0x10000); }, 4},
      {"IMGE items out of order", 1,
       [](Bytes& b, const Layout& l) { EbookPutU32(At(b, l.image + 14 + 4), EbookU32(At(b, l.image + 14 + 12)) + 1); },
       4},
      {"IMGE jump records past the item", 1,
       [](Bytes& b, const Layout& l) { EbookPutU16(At(b, l.image + 14 + 2), 1000); }, 4},
      {"XADD magic", 1, [](Bytes& b, const Layout& l) { std::memcpy(At(b, l.addendum), "XADE", 4); }, 4},
      {"XADD jump records past the item", 1,
       [](Bytes& b, const Layout& l) { EbookPutU16(At(b, l.addendum + 14 + 2), 2); }, 4},
      {"XADD jump records past the region", 1,
       [](Bytes& b, const Layout& l) { EbookPutU16(At(b, l.addendum + 14 + 8 + 2), 0x7000); }, 4},
      {"XJMP magic", 1, [](Bytes& b, const Layout& l) { std::memcpy(At(b, l.jump), "XJMQ", 4); }, 4},
      {"XJMP entries past its size", 1, [](Bytes& b, const Layout& l) { EbookPutU16(At(b, l.jump + 12), 30); }, 4},
      {"XAJP magic", 1, [](Bytes& b, const Layout& l) { std::memcpy(At(b, l.addendumJump), "XAJQ", 4); }, 4},
      {"XAJP entries past the file", 1,
       [](Bytes& b, const Layout& l) { EbookPutU16(At(b, l.addendumJump + 12), 0xFFFF); }, 4},
      {"CHPT magic", 0, [](Bytes& b, const Layout& l) { std::memcpy(At(b, l.chapter), "CHPU", 4); }, 4},
      {"CHPT magic, extended", 1, [](Bytes& b, const Layout& l) { std::memcpy(At(b, l.chapter), "CHPU", 4); }, 4},
      {"CHPT field 8 is 4096", 0, [](Bytes& b, const Layout& l) { EbookPutU32(At(b, l.chapter + 8), 4096); }, 0},
      {"CHPT field 8 is 4097", 0, [](Bytes& b, const Layout& l) { EbookPutU32(At(b, l.chapter + 8), 4097); }, 4},
      {"CHPT field 12 is 4097", 1, [](Bytes& b, const Layout& l) { EbookPutU32(At(b, l.chapter + 12), 4097); }, 4},
      {"CHPT field 18 is 255", 0, [](Bytes& b, const Layout& l) { EbookPutU16(At(b, l.chapter + 18), 255); }, 0},
      {"CHPT field 18 is 256", 1, [](Bytes& b, const Layout& l) { EbookPutU16(At(b, l.chapter + 18), 256); }, 4},
      {"PAGE magic", 0, [](Bytes& b, const Layout& l) { std::memcpy(At(b, l.page), "PAGF", 4); }, 4},
      {"PAGE magic, extended", 1, [](Bytes& b, const Layout& l) { std::memcpy(At(b, l.page), "PAGF", 4); }, 4},
      {"page offsets not monotonic", 0,
       [](Bytes& b, const Layout& l) { EbookPutU32(At(b, l.page + 8 + 24 + 20), 0x100000); }, 4},
      {"page offsets not monotonic, extended", 1,
       [](Bytes& b, const Layout& l) { EbookPutU32(At(b, l.page + 8 + 24 + 20), 0x100000); }, 4},
      {"jump count larger than the item", 0,
       [](Bytes& b, const Layout& l) { EbookPutU16(At(b, l.page + 8 + 6), 0x7FFF); }, 4},
      {"jump count larger than the item, extended", 1,
       [](Bytes& b, const Layout& l) { EbookPutU16(At(b, l.page + 8 + 6), 0x7FFF); }, 4},
      {"last page's jumps past the end", 0,
       [](Bytes& b, const Layout& l) { EbookPutU16(At(b, l.page + 8 + 48 + 6), 0x7FFF); }, 4},
      {"last page past the body", 1,
       [](Bytes& b, const Layout& l) { EbookPutU32(At(b, l.page + 8 + 48 + 20), l.bodySize); }, 4},
      {"body offset past the file", 1, [](Bytes& b, const Layout&) { EbookPutU32(At(b, 100), 0x7FFFFF00u); }, 4},
      {"truncated in the page table", 0, [](Bytes& b, const Layout& l) { b.resize(l.page + 20); }, 4},
      {"truncated in the index", 1, [](Bytes& b, const Layout& l) { b.resize(l.page + 20); }, 4},
  };
  for (const Mutation& c : cases) {
    Opened o = Write(SmallBook(c.format), c.patch);
    CEbookBookQX qx;
    EXPECT_EQ(qx.Open(o.path.c_str()), c.result) << c.name;
    if (c.result) {
      SCOPED_TRACE(c.name);
      ExpectEmpty(qx);
    }
  }
  CEbookBookQX qx;
  EXPECT_EQ(qx.Open((zktest::makeTempDir() / "missing.zknx").c_str()), 1);
  EXPECT_EQ(qx.Open(nullptr), 1);
}

TEST(QxReader, CommentLengthLimitOfThePlainForm) {
  for (int format : {0, 1})
    for (size_t units : {size_t(524288), size_t(524289)}) {
      Book b = SmallBook(format);
      b.comment = std::u16string(units, u'c');
      Opened o = Write(b);
      CEbookBookQX qx;
      EXPECT_EQ(qx.Open(o.path.c_str()), format == 0 && units > 524288 ? 4 : 0) << format << " " << units;
    }
}

TEST(QxReader, AddendumRecordsMayEndAtTheRegionEnd) {
  // XADD is the last block, and its last item holds only jump records.
  Book b = SmallBook(1);
  b.jumpData.clear();
  b.addendumJumpData.clear();
  Opened o = Write(b);
  ASSERT_EQ(o.layout.addendumItems.back() + 10, o.layout.headerLength);
  CEbookBookQX qx;
  ASSERT_EQ(qx.Open(o.path.c_str()), 0);
  EXPECT_EQ(ToBytes(qx.GetAddendumJumps(1)), JumpBytes({{0, 0, 2, 2, 2}}));
  CEbookBuffer out;
  EXPECT_EQ(qx.GetAddendumImage(1, out), 4);  // nothing after the records
}

TEST(QxReader, PageImageFailuresGiveTheirCodes) {
  Book b = MinimalBook(1, 6);
  Bytes cab = MakeCab({{"p", EncodeRunLength(PaletteImage(3, 2))}}, CabCompression::MsZip, "MSCF");
  for (size_t i = 50; i < cab.size(); ++i) cab[i] ^= 0x33;
  Bytes badBitmap = EncodeRunLength(PaletteImage(3, 2));
  EbookPutU16(badBitmap.data() + 28, 24);
  b.pages[0].image = cab;                                                               // broken archive
  b.pages[1].image = MakeCab({{"p", badBitmap}}, CabCompression::None, "HFID");          // bad bitmap inside
  b.pages[2].image = MakeJpegPage(TestPattern(4, 4, 3), {.version = "1.1"});            // JPEG decoder refuses
  b.pages[3].image = Text("ABCD and more bytes of an unknown kind");                    // unknown kind
  b.pages[4].image = HvqImage(16, 16, "HVQ5 1.0", false).stored;
  b.pages[4].image.resize(40);                                                          // cut HVQ stream
  b.pages[5].image = MakeJpegPage(TestPattern(6, 2, 3), {});
  Opened o = Write(b, [](Bytes& bytes, const Layout& l) {
    EbookPutU32(bytes.data() + 104, l.bodySize + 1000);  // the last page runs past the file
  });
  CEbookBookQX qx;
  ASSERT_EQ(qx.Open(o.path.c_str()), 0);
  const int32_t expected[] = {7, 4, 4, 4, 4, 4};
  for (uint32_t j = 0; j < 6; ++j) {
    CEbookBuffer out;
    EXPECT_EQ(qx.GetPageImage(j, out), expected[j]) << j;
  }
}

TEST(QxReader, FilesOverTwoGigabytesAreRefused) {
  Opened o = Write(SmallBook(0));
  CEbookBookQX qx;
  ASSERT_EQ(qx.Open(o.path.c_str()), 0);
  int fd = ::open(o.path.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, off_t(0x80000000LL)), 0);  // sparse
  ::close(fd);
  EXPECT_EQ(qx.Open(o.path.c_str()), 4);
  ExpectEmpty(qx);
  std::filesystem::remove(o.path);
}

TEST(QxReader, TruncatedBooksNeverReadOutOfBounds) {
  for (int format : {0, 1}) {
    Bytes bytes = WriteBook(FullSample(format).book);
    auto path = WriteTemp(bytes);
    for (size_t n = 0; n < bytes.size(); n += (n < 6200 ? 13 : 211)) {
      qxwriter::WriteFile(path.string(), Bytes(bytes.begin(), bytes.begin() + long(n)));
      CEbookBookQX qx;
      if (qx.Open(path.c_str()) != 0) continue;
      // A partly written plain book opens; its missing pages fail to decode.
      for (uint32_t j = 0; j < qx.GetPageCount(); ++j) {
        CEbookBuffer out;
        qx.GetPageImage(j, out);
        qx.GetPageJumps(j);
      }
    }
  }
}

TEST(QxReader, HeaderSizeFromMemory) {
  Opened plain = Write(SmallBook(0));
  Opened ext = Write(SmallBook(1));
  int32_t status = -1;
  EXPECT_EQ(CEbookBookQX::HeaderSizeFromMemory(nullptr, 0, &status), 0u);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(CEbookBookQX::HeaderSizeFromMemory(plain.bytes.data(), plain.layout.headerLength, &status),
            plain.layout.headerLength);
  EXPECT_EQ(CEbookBookQX::HeaderSizeFromMemory(ext.bytes.data(), ext.layout.headerLength, &status),
            ext.layout.headerLength);
  EXPECT_EQ(CEbookBookQX::HeaderSizeFromMemory(plain.bytes.data(), 5095, &status), 4u);
  EXPECT_EQ(status, 4);
  EXPECT_EQ(CEbookBookQX::HeaderSizeFromMemory(ext.bytes.data(), 2000, &status), 4u);
  EXPECT_NE(status, 0);
}

TEST(QxReader, ProbeImageKind) {
  const std::pair<std::string, int> cases[] = {
      {"\xFF\xD8\xFF", 4}, {"MSCF....", 2}, {"HFJP....", 1}, {"BM......", 8}, {"EJPG", 1}, {"", 1}};
  for (const auto& [data, kind] : cases)
    EXPECT_EQ(CEbookBookQX::ProbeImageKind(reinterpret_cast<const uint8_t*>(data.data()), uint32_t(data.size())),
              kind)
        << data;
}

}  // namespace
