// The zknpre container reader on books made by the zknpre writer.

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

#include "support/TestEnvironment.h"
#include "tools/zknprewriter/ZknPreWriter.h"
#include "zknqxlib/ebook/CEbookBookZknPre.h"
#include "zknqxlib/ebook/EbookBytes.h"

using namespace zknprewriter;

namespace {

std::string Save(const Bytes& bytes, const std::string& name = "book.zknpre") {
  static int counter = 0;
  std::filesystem::path path = zktest::makeTempDir("zknpre") / (std::to_string(++counter) + name);
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return path.string();
}

Size SampleSize(const std::string& id, int pages) {
  Size s;
  s.fontSizeId = id;
  s.bookId = "BOOK-" + id;
  s.fileName = "size-" + id + ".zknx";
  s.fontSize = "12";
  for (int p = 0; p < pages; ++p) s.bookmarks.push_back({true, {1, 10 * (p + 1), 0, p}});
  s.pages = {{0, 3, 0, "cover.xhtml"}, {1, pages, 3, "body.xhtml"}};
  s.linkJumps = {{{1, 1, 2, 3, 20, 40, 5, 6}}};
  return s;
}

Book FullBook() {
  Book book;
  book.bif = FullBookInfo();
  book.hdr = FullHeader("M", "https://books.example.invalid/zknpre/");
  book.images = {{0, false, {}, MakePageImage(ImageKind::Jpeg, 24, 32, 1)},
                 {1, true, {}, MakePageImage(ImageKind::GreyJpeg, 8, 32, 2)},
                 {2, false, {}, MakePageImage(ImageKind::Hvq, 40, 24, 3)},
                 {3, false, {{1, 2, 3, 4, 4001}, {5, 6, 7, 8, 4002}}, MakePageImage(ImageKind::RunLengthCab, 13, 7, 4)},
                 {4, false, {}, MakePageImage(ImageKind::Hvq, 18, 10, 5)}};
  book.sizes = {SampleSize("0", 4), SampleSize("A", 6)};
  return book;
}

int32_t Open(CEbookBookZknPre& reader, const Book& book) { return reader.OpenWithPath(Save(WriteBook(book)).c_str()); }

}  // namespace

TEST(ZknPreOpen, ReadsEveryRecord) {
  CEbookBookZknPre reader;
  ASSERT_EQ(Open(reader, FullBook()), CEbookBookZknPre::RESULT_OK);
  EXPECT_EQ(reader.GetFormat(), 2);
  EXPECT_TRUE(reader.HasThumbnail());
  EXPECT_TRUE(reader.HasSpine());
  ASSERT_NE(reader.GetHeaderIdent(), nullptr);
  EXPECT_EQ(std::memcmp(reader.GetHeaderIdent(), "zknpre-fixture", 14), 0);

  const CEbookZknPreBookInfo& b = reader.GetBookInfo();
  EXPECT_EQ(b.first, 0x46494258u);
  EXPECT_STREQ(b.bookName, "吾輩は猫である");
  EXPECT_STREQ(b.writerNameKana, "なつめそうせき");
  EXPECT_STREQ(b.bookClassId, "literature");
  EXPECT_STREQ(b.bookDate, "2024-05-01");
  EXPECT_STREQ(b.language, "ja");
  EXPECT_STREQ(b.isbn, "978-4-00-000000-0");
  EXPECT_STREQ(b.redistributionId, "RD-01");
  EXPECT_STREQ(b.bookId, "BOOK-0001");
  EXPECT_STREQ(b.totalPages, "248");
  EXPECT_STREQ(b.stitch, "R");
  EXPECT_STREQ(b.volumeTitle, "上巻");
  EXPECT_STREQ(b.volume, "1");
  EXPECT_EQ(b.titleId, 4711);
  EXPECT_EQ(b.resolution, 300);
  EXPECT_EQ(b.volumeIndex, 2);
  EXPECT_STREQ(b.renderer, "render-2");

  CEbookBuffer comment;
  ASSERT_TRUE(reader.GetBookComment(comment));
  EXPECT_EQ(comment.GetSize(), 18u + 3u);
  EXPECT_STREQ(reinterpret_cast<const char*>(comment.GetData()), "あらすじです");

  std::string url;
  ASSERT_TRUE(reader.GetBookURLBase(url));
  EXPECT_EQ(url, "https://books.example.invalid/zknpre/");
  EXPECT_STREQ(reader.GetHeaderRecord().fontName, "Mincho");
  EXPECT_STREQ(reader.GetHeaderRecord().ppdi, "96");

  const auto records = reader.GetSizeRecords();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_STREQ(records[1].bookId, "BOOK-A");
  EXPECT_STREQ(records[1].fontId, "M");
  EXPECT_STREQ(records[1].fileName, "size-A.zknx");
  EXPECT_STREQ(records[1].fontSizeId, "A");
  EXPECT_EQ(records[1].fontSize, 12);
  const CEbookZknPreSize& size = reader.GetSizes()[1];
  ASSERT_EQ(size.bookmarks.size(), 6u);
  EXPECT_EQ(size.bookmarks[5].node, 60);
  EXPECT_EQ(size.bookmarks[5].page, 5);
  ASSERT_EQ(size.pages.size(), 2u);
  EXPECT_EQ(size.pages[1].startPage, 3);
  EXPECT_STREQ(size.pages[1].xhtmlName, "body.xhtml");
  ASSERT_EQ(size.linkJumps.size(), 1u);
  EXPECT_EQ(size.linkJumps[0].y, 6);

  std::string text;
  EXPECT_TRUE(reader.GetFileNameWithFontSizeID("A", text));
  EXPECT_EQ(text, "size-A.zknx");
  EXPECT_TRUE(reader.GetBookIDWithFontSizeID("0", text));
  EXPECT_EQ(text, "BOOK-0");
  EXPECT_FALSE(reader.GetFileNameWithFontSizeID("F", text));
  EXPECT_FALSE(reader.GetFileNameWithFontSizeID("", text));
}

TEST(ZknPreOpen, RefusesBadMagicHeaderAndBlocks) {
  struct Case {
    const char* name;
    void (*change)(Book&);
    int32_t code;
  };
  const Case cases[] = {
      {"plain QX magic", [](Book& b) { b.magic = "ZKNQX2.00"; }, 4},
      {"other magic", [](Book& b) { b.magic = "HVQBOOK4.20"; }, 5},
      {"header length", [](Book& b) { b.headerLength = 128; }, 4},
      {"Y zero", [](Book& b) { b.yField = 0; }, 4},
      {"Y below 8", [](Book& b) { b.yField = 7; }, 4},
      {"Y past the file", [](Book& b) { b.yField = 0xFFFFFFF0u; }, 4},
      {"X past the file", [](Book& b) { b.xField = 0x7FFFFFF0u; }, 4},
      {"Z wraps the sum", [](Book& b) { b.zField = 0xFFFFFFFFu; }, 4},
      {"Z beyond the file", [](Book& b) { b.zField = 0x100000u; }, 4},
      {"chunk tag", [](Book& b) { b.chunkTag = "IMGX"; }, 4},
      {"PRBI tag", [](Book& b) { b.prbiTag = "PRBX"; }, 4},
      {"W past the file", [](Book& b) { b.wField = 0x7FFFFFF0u; }, 4},
      {"header text past the file", [](Book& b) { b.prbiHeaderLength = 0x10000000u; }, 4},
      {"index offset past the file", [](Book& b) { b.prbiIndexOffset = 0xFFFFFFF0u; }, 4},
      {"index length past the file", [](Book& b) { b.prbiIndexLength = 0x7FFFFFFFu; }, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Book book = FullBook();
    c.change(book);
    CEbookBookZknPre reader;
    EXPECT_EQ(Open(reader, book), c.code);
    EXPECT_FALSE(reader.IsOpen());
    EXPECT_TRUE(reader.GetSizes().empty());
    CEbookBuffer out;
    EXPECT_EQ(reader.GetImageData(0, out), CEbookBookZknPre::RESULT_NOT_FOUND);
  }
  CEbookBookZknPre reader;
  EXPECT_EQ(reader.OpenWithPath("/nonexistent/book.zknpre"), 1);
  EXPECT_EQ(reader.OpenWithPath(nullptr), 1);
  EXPECT_EQ(reader.OpenWithPath(Save({'H', 'V', 'Q'}).c_str()), 2);
}

TEST(ZknPreOpen, MemoryImageLimitIsTwoMebibytes) {
  Book book = FullBook();
  book.memorySize = 0x200000;
  CEbookBookZknPre reader;
  EXPECT_EQ(Open(reader, book), 0);
  CEbookBuffer out;
  EXPECT_EQ(reader.GetImageData(4, out), 0);  // the padding entry leaves the images intact
  book.memorySize = 0x200001;
  EXPECT_EQ(Open(reader, book), 4);
}

TEST(ZknPreOpen, HeaderTextThatIsNotJsonOpensWith8) {
  Book book = FullBook();
  book.headerText = "HDR: not json";
  CEbookBookZknPre reader;
  ASSERT_EQ(Open(reader, book), CEbookBookZknPre::RESULT_HEADER_NOT_JSON);
  EXPECT_TRUE(reader.IsOpen());
  std::string url;
  EXPECT_FALSE(reader.GetBookURLBase(url));
  EXPECT_EQ(reader.GetSizeRecords().at(0).fontId[0], 0);  // no copy of "FoKi"
  EXPECT_STREQ(reader.GetSizeRecords().at(0).bookId, "BOOK-0");

  // A text that starts like JSON but does not parse is not JSON either; a
  // broken index leaves the tables empty without failing the open.
  book.headerText = "{\"HDR\": ";
  book.indexText = "{\"ZKNX\": [";
  ASSERT_EQ(Open(reader, book), CEbookBookZknPre::RESULT_HEADER_NOT_JSON);
  EXPECT_TRUE(reader.GetSizes().empty());
}

TEST(ZknPreOpen, CommentAndFieldsAreBounded) {
  Book book = FullBook();
  book.bif["syb"] = "4000000000";  // far more than the text holds
  book.bif["ttl"] = std::string(600, 'x');
  book.bif["lng"] = "japanese";  // 8 bytes for a field of 8
  book.bif["tid"] = "";
  std::string kana;
  for (int i = 0; i < 200; ++i) kana += "あ";  // 600 bytes of 3-byte characters
  book.bif["ttk"] = kana;
  CEbookBookZknPre reader;
  ASSERT_EQ(Open(reader, book), 0);
  CEbookBuffer comment;
  ASSERT_TRUE(reader.GetBookComment(comment));
  EXPECT_EQ(comment.GetSize(), std::strlen("あらすじです") + 3);
  EXPECT_EQ(std::strlen(reader.GetBookInfo().bookName), 511u);
  EXPECT_STREQ(reader.GetBookInfo().language, "japanes");
  EXPECT_EQ(std::strlen(reader.GetBookInfo().bookNameKana), 510u);  // 170 whole characters
  EXPECT_EQ(reader.GetBookInfo().titleId, 0);

  book.bif["syb"] = "0";
  ASSERT_EQ(Open(reader, book), 0);
  EXPECT_FALSE(reader.GetBookComment(comment));
  book.bif["syb"] = "5";
  book.bif["syn"] = "";
  ASSERT_EQ(Open(reader, book), 0);
  EXPECT_FALSE(reader.GetBookComment(comment));
}

TEST(ZknPreOpen, FileNamesMustBeOneComponentAndUrlBaseIsKept) {
  Book book = FullBook();
  book.hdr["UrlBa"] = "javascript:alert(1)";  // kept as data; checked where downloads use it
  const char* names[] = {"../escape.zknx", "a/b.zknx", "a\\b.zknx", "..", ".", ""};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    book.sizes[0].fileName = name;
    CEbookBookZknPre reader;
    ASSERT_EQ(Open(reader, book), 0);
    std::string out;
    EXPECT_FALSE(reader.GetFileNameWithFontSizeID("0", out));
    EXPECT_EQ(reader.GetSizeRecords()[0].fileName[0], 0);
    EXPECT_TRUE(reader.GetBookIDWithFontSizeID("0", out));  // the rest of the record stays
    EXPECT_TRUE(reader.GetBookURLBase(out));
    EXPECT_EQ(out, "javascript:alert(1)");
  }
  // A name with an embedded NUL is no single component either.
  book.sizes[0].fileName = "ok.zknx";
  Book embedded = book;
  embedded.indexText = "{\"ZKNX\":[{\"SUBHDR\":{\"FoId\":\"0\",\"FiNa\":\"ok\\u0000/../../x\"}}]}";
  CEbookBookZknPre reader;
  ASSERT_EQ(Open(reader, embedded), 0);
  std::string out;
  EXPECT_FALSE(reader.GetFileNameWithFontSizeID("0", out));
}

TEST(ZknPreIndex, RepeatRulesOfBookmarksAndLinkJumps) {
  Book book = FullBook();
  Size& s = book.sizes[0];
  s.bookmarks = {{true, {2, 5}}, {true, {3}}, {false, {}}, {true, {4, 6, 7, 8, 99}}};
  s.linkJumps = {{{0, 7, 0, 0, 0, 0, 0, 0}}, {{5, 0, 0, 9, 0, 0, 0, 0}}};
  s.omitZeros = true;
  s.pages = {{1, 2, 3, "a-long-name.xhtml"}, {4, 5, 6, "b.xhtml"}};
  s.numbersAsText = false;  // integers as JSON numbers read the same
  CEbookBookZknPre reader;
  ASSERT_EQ(Open(reader, book), 0);
  const CEbookZknPreSize& size = reader.GetSizes()[0];
  ASSERT_EQ(size.bookmarks.size(), 4u);
  auto mark = [&](size_t i) {
    const auto& m = size.bookmarks[i];
    return std::vector<int>{m.xhtml, m.node, m.character, m.page};
  };
  EXPECT_EQ(mark(0), (std::vector<int>{2, 5, 4, 4}));  // the first repeats the element count
  EXPECT_EQ(mark(1), (std::vector<int>{3, 5, 4, 4}));
  EXPECT_EQ(mark(2), (std::vector<int>{0, 0, 0, 0}));  // no "Idx"
  EXPECT_EQ(mark(3), (std::vector<int>{4, 6, 7, 8}));
  ASSERT_EQ(size.linkJumps.size(), 2u);
  EXPECT_EQ(size.linkJumps[0].bookPage, 2);
  EXPECT_EQ(size.linkJumps[0].xhtmlIndex, 7);
  EXPECT_EQ(size.linkJumps[0].y, 2);
  EXPECT_EQ(size.linkJumps[1].bookPage, 5);
  EXPECT_EQ(size.linkJumps[1].xhtmlIndex, 7);
  EXPECT_EQ(size.linkJumps[1].displayPage, 9);
  EXPECT_EQ(size.linkJumps[1].x, 2);
  EXPECT_EQ(size.pages[0].pageCount, 2);
  EXPECT_STREQ(size.pages[1].xhtmlName, "b.xhtml");
  EXPECT_EQ(size.pages[1].xhtmlName[8], 0);  // nothing left of the longer name before
}

TEST(ZknPreIndex, PageForAPosition) {
  Book book = FullBook();
  // Sizes "0" (pages 0..3 of xhtml 1 at nodes 10..40) and "A" (0..5), xhtml 1 starting at page 3.
  Size other = SampleSize("0", 2);
  other.bookmarks = {{true, {1, 100, 0, 0}}};
  book.sizes.push_back(other);  // a later match replaces an earlier one
  Size empty = SampleSize("A", 0);
  book.sizes.push_back(empty);  // an empty table gives no result and keeps the earlier one
  CEbookBookZknPre reader;
  ASSERT_EQ(Open(reader, book), 0);
  CEbookZknPrePosition pos{1, 25, 0};
  EXPECT_EQ(reader.GetPageSizeIndex("M", "A", &pos), 2 + 3);
  EXPECT_EQ(reader.GetPageSizeIndex("M", "0", &pos), 0 + 3);
  pos = {1, 60, 0};
  EXPECT_EQ(reader.GetPageSizeIndex("M", "A", &pos), -1);  // no node beyond it
  pos = {1, 20, 0};
  EXPECT_EQ(reader.GetPageSizeIndex("M", "A", &pos), 2 + 3);  // the entry at node 20, char 0 is not after it
  pos = {7, 1, 0};
  EXPECT_EQ(reader.GetPageSizeIndex("M", "A", &pos), -1);
  pos = {1, 25, 0};
  EXPECT_EQ(reader.GetPageSizeIndex("X", "A", &pos), -1);
  EXPECT_EQ(reader.GetPageSizeIndex("M", "", &pos), -1);
  EXPECT_EQ(reader.GetPageSizeIndex(nullptr, "A", &pos), -1);
  EXPECT_EQ(reader.GetPageSizeIndex("M", "A", nullptr), -1);
  // On the node of an entry, a character before the entry's is before it.
  book.sizes = {SampleSize("A", 3)};
  book.sizes[0].bookmarks = {{true, {1, 10, 50, 0}}, {true, {1, 10, 90, 1}}, {true, {1, 12, 0, 2}}};
  ASSERT_EQ(Open(reader, book), 0);
  for (auto [character, page] : {std::pair{10, 0}, {50, 1}, {89, 1}, {90, 2}, {500, 2}}) {
    pos = {1, 10, character};
    EXPECT_EQ(reader.GetPageSizeIndex("M", "A", &pos), page + 3) << character;
  }
  // An xhtml number beyond the page table adds nothing.
  book.sizes = {SampleSize("A", 3)};
  book.sizes[0].bookmarks = {{true, {9, 5, 0, 2}}};
  ASSERT_EQ(Open(reader, book), 0);
  pos = {9, 1, 0};
  EXPECT_EQ(reader.GetPageSizeIndex("M", "A", &pos), 2);
}

TEST(ZknPreImages, EveryKindDecodesBottomUp) {
  CEbookBookZknPre reader;
  ASSERT_EQ(Open(reader, FullBook()), 0);
  CEbookBuffer out;
  // Cover: HVQ, pixel-exact against the encoder's model, turned bottom-up.
  ASSERT_EQ(reader.GetImageData(2, out), 0);
  const Bytes hvq = ExpectedHvqBitmap(40, 24, 3);
  ASSERT_EQ(out.GetSize(), hvq.size());
  EXPECT_EQ(Bytes(out.GetData(), out.GetData() + out.GetSize()), hvq);
  // Copyright: HVQ of a width whose rows need padding.
  ASSERT_EQ(reader.GetImageData(4, out), 0);
  EXPECT_EQ(Bytes(out.GetData(), out.GetData() + out.GetSize()), ExpectedHvqBitmap(18, 10, 5));
  // Link-jump picture: CAB with a run-length bitmap after two jump records.
  ASSERT_EQ(reader.GetImageData(3, out), 0);
  EXPECT_EQ(Bytes(out.GetData(), out.GetData() + out.GetSize()), ExpectedRunLengthBitmap(13, 7, 4));
  // Thumbnail: colour JPEG; spine: grey JPEG, found although its kind byte has bit 7 set.
  ASSERT_EQ(reader.GetImageData(0, out), 0);
  EXPECT_EQ(EbookU16(out.GetData() + 28), 24);
  EXPECT_EQ(EbookI32(out.GetData() + 18), 24);
  EXPECT_EQ(EbookI32(out.GetData() + 22), 32);
  ASSERT_EQ(reader.GetImageData(1, out), 0);
  EXPECT_EQ(EbookU16(out.GetData() + 28), 8);
  EXPECT_EQ(reader.GetImageData(5, out), CEbookBookZknPre::RESULT_NOT_FOUND);
  EXPECT_EQ(out.GetSize(), 0u);
}

TEST(ZknPreImages, BrokenSlotsAndImagesFail) {
  Book book = FullBook();
  book.images = {{0, false, {}, {'X', 'Y', 'Z', 'W', 0, 0}},
                 {1, false, {}, MakePageImage(ImageKind::Hvq, 8, 8, 1)},
                 {2, false, {}, {'M', 'S', 'C', 'F', 1, 2, 3, 4, 5, 6, 7, 8}},
                 {3, false, {{1, 1, 1, 1, 1}}, {}}};
  book.images[1].data.resize(40);  // truncated stream
  Layout layout;
  Bytes file = WriteBook(book, &layout);
  CEbookBookZknPre reader;
  ASSERT_EQ(reader.OpenWithPath(Save(file).c_str()), 0);
  CEbookBuffer out;
  EXPECT_EQ(reader.GetImageData(0, out), 4);  // unknown kind
  EXPECT_EQ(reader.GetImageData(1, out), 4);  // HVQ that cannot be decoded
  EXPECT_EQ(reader.GetImageData(2, out), 7);  // CAB that cannot be read
  EXPECT_EQ(reader.GetImageData(3, out), 4);  // jump records but no image

  // Slot offsets out of order or beyond the chunk fail the image, not the process.
  Bytes bad = file;
  EbookPutU32(bad.data() + layout.chunk + 14 + 8 * 1 + 4, 0x7FFFFFF0u);
  ASSERT_EQ(reader.OpenWithPath(Save(bad).c_str()), 0);
  EXPECT_EQ(reader.GetImageData(0, out), 4);
  EXPECT_EQ(reader.GetImageData(1, out), 4);
  // A jump count larger than the slot.
  bad = file;
  EbookPutU16(bad.data() + layout.chunk + 14 + 8 * 3 + 2, 0xFFFF);
  ASSERT_EQ(reader.OpenWithPath(Save(bad).c_str()), 0);
  EXPECT_EQ(reader.GetImageData(3, out), 4);
  // An entry count whose table runs past the chunk fails the open.
  bad = file;
  EbookPutU16(bad.data() + layout.chunk + 12, 0xFFFF);
  EXPECT_EQ(reader.OpenWithPath(Save(bad).c_str()), 4);
}

TEST(ZknPreBookmarkText, ParseAndMake) {
  CEbookZknPrePosition p{};
  ASSERT_TRUE(CEbookBookZknPre::ParsePageBookmarkString("3,17,250", &p));
  EXPECT_EQ(p.xhtml, 3);
  EXPECT_EQ(p.node, 17);
  EXPECT_EQ(p.character, 250);
  std::string text;
  ASSERT_TRUE(CEbookBookZknPre::MakePageBookmarkString(&p, text));
  EXPECT_EQ(text, "3,17,250");
  CEbookZknPrePosition q{9, 9, 9};
  ASSERT_TRUE(CEbookBookZknPre::ParsePageBookmarkString("4,2", &q));
  EXPECT_EQ(q.xhtml, 4);
  EXPECT_EQ(q.node, 2);
  EXPECT_EQ(q.character, 9);  // a missing token leaves its field
  EXPECT_FALSE(CEbookBookZknPre::ParsePageBookmarkString(nullptr, &q));
  EXPECT_FALSE(CEbookBookZknPre::MakePageBookmarkString(nullptr, text));
  p = {-1, 0, 2147483647};
  ASSERT_TRUE(CEbookBookZknPre::MakePageBookmarkString(&p, text));
  EXPECT_EQ(text, "-1,0,2147483647");
}

TEST(ZknPreOpen, ReopenAndCloseReset) {
  CEbookBookZknPre reader;
  ASSERT_EQ(Open(reader, FullBook()), 0);
  Book other = FullBook();
  other.sizes = {SampleSize("F", 1)};
  ASSERT_EQ(Open(reader, other), 0);
  ASSERT_EQ(reader.GetSizes().size(), 1u);
  reader.Close();
  EXPECT_FALSE(reader.IsOpen());
  EXPECT_EQ(reader.GetFormat(), 0);
  EXPECT_EQ(reader.GetHeaderIdent(), nullptr);
  CEbookBuffer comment;
  EXPECT_FALSE(reader.GetBookComment(comment));
}

TEST(ZknPreIndex, TablesThatWouldExhaustMemoryAreRefused) {
  // Each "{}" becomes a 524-byte page record: 130,000 of them pass 64 MiB.
  std::string index = "{\"ZKNX\":[{\"PAGE\":[{}";
  for (int i = 1; i < 130000; ++i) index += ",{}";
  index += "]}]}";
  Book book = FullBook();
  book.indexText = index;
  CEbookBookZknPre reader;
  EXPECT_EQ(Open(reader, book), 4);
  // A tenth of that is an ordinary large book.
  index = "{\"ZKNX\":[{\"PAGE\":[{}";
  for (int i = 1; i < 13000; ++i) index += ",{}";
  index += "]}]}";
  book.indexText = index;
  ASSERT_EQ(Open(reader, book), 0);
  EXPECT_EQ(reader.GetSizes().at(0).pages.size(), 13000u);
}
