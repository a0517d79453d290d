// The zknpre file facade and its value classes.

#include <gtest/gtest.h>

#include "zknqxlib/facades/FacadeFixtures.h"
#include "zknqxlib/facades/ZKNZknpreFile.h"
#include "zknqxlib/facades/ZKNZknxFile.h"

using namespace facadetest;
using namespace zknprewriter;

namespace {

Book SampleBook() {
  Book book;
  book.bif = FullBookInfo();
  book.hdr = FullHeader("M", "https://books.example.invalid/zknpre/");
  book.images = {{0, false, {}, MakePageImage(ImageKind::Jpeg, 16, 24, 1)},
                 {2, false, {}, MakePageImage(ImageKind::Hvq, 24, 16, 2)}};
  for (const char* id : {"1", "0", "F", "9"}) {
    Size s;
    s.fontSizeId = id;
    s.bookId = std::string("BOOK-") + id;
    s.fileName = std::string("size-") + id + ".zknx";
    s.fontSize = "12";
    s.bookmarks = {{true, {0, 10, 0, 0}}, {true, {0, 20, 0, 1}}};
    s.pages = {{0, 2, 0, "a.xhtml"}};
    book.sizes.push_back(s);
  }
  return book;
}

QString Ids(const std::vector<std::shared_ptr<ZKNZknpreFontSizeID>>& ids) {
  QString s;
  for (const auto& id : ids) s += id->stringValue();
  return s;
}

}  // namespace

TEST(ZknpreFontSizeID, InitialisersAndOrder) {
  EXPECT_EQ(ZKNZknpreFontSizeID::initWithString("10"), nullptr);
  EXPECT_EQ(ZKNZknpreFontSizeID::initWithString(""), nullptr);
  EXPECT_EQ(ZKNZknpreFontSizeID::initWithUnsignedNumber(16), nullptr);
  EXPECT_EQ(ZKNZknpreFontID::initWithUnsignedNumber(16), nullptr);
  EXPECT_EQ(ZKNZknpreFontSizeID::initWithData(QByteArray()), nullptr);
  auto a = ZKNZknpreFontSizeID::initWithUnsignedNumber(10);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->data(), QByteArray("A").append(11, '\0'));
  EXPECT_EQ(a->stringValue(), "A");
  EXPECT_EQ(ZKNZknpreFontID::initWithUnsignedNumber(7)->stringValue(), "7");
  auto lower = ZKNZknpreFontSizeID::initWithString("a");
  EXPECT_EQ(lower->unsignedNumberValue(), 10u);
  EXPECT_EQ(ZKNZknpreFontSizeID::initWithString("z")->unsignedNumberValue(), 0u);
  EXPECT_TRUE(lower->isEqualToFontSizeID(*a));
  EXPECT_FALSE(lower->isEqual(*a));  // first bytes differ
  EXPECT_TRUE(a->isEqual(*ZKNZknpreFontSizeID::initWithString("A")));

  std::vector<std::shared_ptr<ZKNZknpreFontSizeID>> ids;
  for (const char* s : {"1", "0", "F", "9", "A", "8"}) ids.push_back(ZKNZknpreFontSizeID::initWithString(s));
  std::stable_sort(ids.begin(), ids.end(), [](const auto& x, const auto& y) {
    return x->compareFontSizeID(*y) == platform::ComparisonResult::Ascending;
  });
  EXPECT_EQ(Ids(ids), "9AF018");
  EXPECT_EQ(ids[0]->compareFontSizeID(*ids[0]), platform::ComparisonResult::Same);
  EXPECT_EQ(ids[5]->compareFontSizeID(*ids[0]), platform::ComparisonResult::Descending);
}

TEST(ZknpreFile, NilWithoutInstance) {
  ZKNZknpreFile f;
  EXPECT_FALSE(f.openInstanceWithPath(QString()));
  EXPECT_FALSE(f.openInstanceWithPath("/nonexistent.zknpre"));
  EXPECT_EQ(f.getFileInfo(), nullptr);
  EXPECT_EQ(f.getBookInfo(), nullptr);
  EXPECT_TRUE(f.getBookComment().isNull());
  EXPECT_TRUE(f.getBookURLBase().isNull());
  EXPECT_FALSE(f.getFontSizes());
  EXPECT_EQ(f.getAnyFontID(), nullptr);
  auto id = ZKNZknpreFontSizeID::initWithString("1");
  EXPECT_TRUE(f.getFileNameWithFontSizeID(id.get()).isNull());
  EXPECT_TRUE(f.getBookIDWithFontSizeID(id.get()).isNull());
  ZKNZknprePageBookmark mark;
  auto font = ZKNZknpreFontID::initWithUnsignedNumber(1);
  EXPECT_EQ(f.getPageSizeIndexWithPageBookmark(&mark, font.get(), id.get()), -1);
  EXPECT_TRUE(f.stringFromPageBookmark(&mark).isNull());
  EXPECT_EQ(f.pageBookmarkFromString("1,2,3"), nullptr);
  EXPECT_TRUE(f.getCoverImageData().isNull());
  EXPECT_EQ(ZKNZknpreFile::libraryVersion(), "03.00.05.03");
}

TEST(ZknpreFile, ReadsBookSizesAndImages) {
  ZKNZknpreFile::libraryInitialize();
  ZKNZknpreFile f;
  const QString path = Save(WriteBook(SampleBook()), "book.zknpre");
  ASSERT_TRUE(f.openInstanceWithPath(path));
  Book other = SampleBook();
  other.sizes.resize(1);
  EXPECT_FALSE(f.openInstanceWithPath(Save(WriteBook(other), "other.zknpre")));  // the first stays
  ASSERT_EQ(f.getFontSizes()->size(), 4u);
  EXPECT_EQ(Ids(*f.getFontSizes()), "9F01");

  auto info = f.getFileInfo();
  EXPECT_TRUE(info->thumbnailBlockValid);
  EXPECT_TRUE(info->spineBlockValid);
  auto book = f.getBookInfo();
  EXPECT_EQ(book->bookName, "吾輩は猫である");
  EXPECT_EQ(book->publisherNameKana, "みほんしゃ");
  EXPECT_EQ(book->volumeTitle, "上巻");
  EXPECT_EQ(book->renderer, "render-2");
  EXPECT_EQ(book->totalPages.toLongLong(), 248);
  EXPECT_EQ(book->titleID.toInt(), 4711);
  EXPECT_EQ(f.getBookComment(), "あらすじです");
  EXPECT_EQ(f.getBookURLBase(), "https://books.example.invalid/zknpre/");

  auto font = f.getAnyFontID();
  ASSERT_TRUE(font);
  EXPECT_EQ(font->stringValue(), "M");
  auto sizeF = ZKNZknpreFontSizeID::initWithString("F");
  EXPECT_EQ(f.getFileNameWithFontSizeID(sizeF.get()), "size-F.zknx");
  EXPECT_EQ(f.getBookIDWithFontSizeID(sizeF.get()), "BOOK-F");
  EXPECT_TRUE(f.getFileNameWithFontSizeID(ZKNZknpreFontSizeID::initWithString("7").get()).isNull());
  EXPECT_TRUE(f.getFileNameWithFontSizeID(nullptr).isNull());

  auto mark = f.pageBookmarkFromString("0,15,3");
  ASSERT_TRUE(mark);
  EXPECT_EQ(f.getPageSizeIndexWithPageBookmark(mark.get(), font.get(), sizeF.get()), 1);
  EXPECT_EQ(f.getPageSizeIndexWithPageBookmark(nullptr, font.get(), sizeF.get()), -1);
  EXPECT_EQ(f.getPageSizeIndexWithPageBookmark(mark.get(), nullptr, sizeF.get()), -1);
  EXPECT_EQ(f.stringFromPageBookmark(mark.get()), "0,15,3");
  mark = f.pageBookmarkFromString("4,2");
  EXPECT_EQ(mark->xhtmlNo(), 4u);
  EXPECT_EQ(mark->nodeNo(), 2u);
  EXPECT_EQ(mark->charNo(), 0u);
  EXPECT_EQ(mark->pageNo(), 0u);

  EXPECT_TRUE(f.getThumbnailImageData().startsWith("BM"));
  const QByteArray cover = f.getCoverImageData();
  const Bytes expected = ExpectedHvqBitmap(24, 16, 2);
  EXPECT_EQ(cover, QByteArray(reinterpret_cast<const char*>(expected.data()), qsizetype(expected.size())));
  EXPECT_TRUE(f.getSpineImageData().isNull());
  EXPECT_TRUE(f.imageDataForType(9).isNull());

  f.closeInstance();
  EXPECT_EQ(f.getBookInfo(), nullptr);
  EXPECT_TRUE(f.openInstanceWithPath(path));
  ZKNZknpreFile::libraryFinalize();
}

TEST(ZknpreFile, HeaderThatIsNotJsonStillOpens) {
  Book book = SampleBook();
  book.headerText = "not json";
  ZKNZknpreFile f;
  ASSERT_TRUE(f.openInstanceWithPath(Save(WriteBook(book), "plain.zknpre")));
  EXPECT_TRUE(f.getBookURLBase().isNull());
  EXPECT_EQ(f.getFontSizes()->size(), 4u);
}

// The reader window's road: sizes of the zknpre book, the image book of one
// size, a position on its page, the same page in another size.
TEST(ZknpreFile, SampleSetCarriesPositionsAcrossSizes) {
  const std::filesystem::path dir = zktest::makeTempDir("sample");
  SampleOptions options;
  options.sizes = 3;
  options.pages = 4;
  options.divisor = 4;
  ASSERT_TRUE(WriteSampleSet(dir.string(), options));
  const QString root = QString::fromStdString(dir.string());
  ZKNZknpreFile pre;
  ASSERT_TRUE(pre.openInstanceWithPath(root + "/book.zknpre"));
  const auto sizes = pre.getFontSizes();
  ASSERT_TRUE(sizes);
  EXPECT_EQ(Ids(*sizes), "9A0");
  auto font = pre.getAnyFontID();
  for (const auto& size : *sizes) {
    SCOPED_TRACE(size->stringValue().toStdString());
    ZKNZknxFile book;
    ASSERT_TRUE(book.openInstanceWithPath(root + "/" + pre.getFileNameWithFontSizeID(size.get())));
    EXPECT_EQ(book.getBookID(), pre.getBookIDWithFontSizeID(size.get()));
    EXPECT_EQ(book.getImageCount(), 4);
    EXPECT_TRUE(book.isPageElementHiddenAtIndex(1));
    EXPECT_EQ(book.getChapters()->at(0).toMap().value("title").toString(), "第一章");
    for (int page = 0; page < 4; ++page) {
      EXPECT_TRUE(book.imageDataAtIndex(page).startsWith("BM")) << page;
      auto mark = book.getPageBookmark(page);
      const QString text = pre.stringFromPageBookmark(mark.get());
      auto back = pre.pageBookmarkFromString(text);
      for (const auto& other : *sizes)
        EXPECT_EQ(pre.getPageSizeIndexWithPageBookmark(back.get(), font.get(), other.get()), page) << text.toStdString();
    }
  }
}
