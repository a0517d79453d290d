// The zknx file facade over the QX reader.

#include <gtest/gtest.h>

#include <QFile>
#include <QVariantMap>
#include <memory>

#include "zknqxlib/facades/FacadeFixtures.h"
#include "platform/core/FileManager.h"
#include "support/TestEnvironment.h"
#include "zknqxlib/ebook/EbookBytes.h"
#include "zknqxlib/ebook/hvq/HvqTables.h"
#include "zknqxlib/facades/ZKNZknxFile.h"

using namespace facadetest;

namespace {

// Checks ZKNZknxFile from the outside: most tests write a small book to disk, open it through the
// facade and compare what the getters answer. An instance exists only between a successful
// openInstanceWithPath and closeInstance, and reading the body also needs openBodyFile. Missing
// data comes back as a null pointer, an empty optional, a null string or byte array, or a number
// such as 0 or -1, so the tests keep "absent" apart from "present but empty". The last test
// instead changes the default HVQ tables, which are shared beyond one instance, and has to put
// them back.
platform::Rect RectOf(const QVariant& jump) { return jump.toMap().value("rect").value<platform::Rect>(); }
// A jump that is not a map, or lacks the key, yields 0 here instead of an error, so a renamed key
// shows up as a wrong number.
int NumberOf(const QVariant& jump) { return jump.toMap().value("number").toInt(); }

}  // namespace

TEST(ZknxFile, AnswersNilNoZeroWithoutInstance) {
  ZKNZknxFile f;
  // The one-byte file makes the open fail; every getter below then runs on an object without an
  // instance.
  EXPECT_FALSE(f.openInstanceWithPath(Save({'x'}, "bad.zknx")));
  EXPECT_FALSE(f.hasInstance());
  EXPECT_EQ(f.getFileInfo(), nullptr);
  EXPECT_EQ(f.getBookFormat(), -1);
  EXPECT_FALSE(f.isBodyFormatZkn());
  EXPECT_TRUE(f.getBookID().isNull());
  EXPECT_EQ(f.getBookInfo(), nullptr);
  EXPECT_TRUE(f.getBookComment().isNull());
  EXPECT_EQ(f.getMaxPage(), 0);
  EXPECT_EQ(f.getImageCount(), 0);
  // 0 without an instance, whereas an open book answers -1 for an index out of range.
  EXPECT_EQ(f.displayPageNumberAtIndex(0), 0);
  EXPECT_FALSE(f.getChapters());
  EXPECT_FALSE(f.isPageElementHiddenAtIndex(0));
  EXPECT_EQ(f.getPageInfoAtIndex(0), nullptr);
  EXPECT_EQ(f.getPageBookmark(0), nullptr);
  EXPECT_FALSE(f.getJumpAtIndex(0));
  EXPECT_FALSE(f.getJumpWithData(QByteArray(20, 1), 0));
  EXPECT_FALSE(f.getJumpForLinkJump());
  EXPECT_FALSE(f.getAddendumJumpAtIndex(0));
  EXPECT_TRUE(f.imageDataAtIndex(0).isNull());
  EXPECT_FALSE(f.verifyImageAtIndex(0));
  EXPECT_TRUE(f.decodeImageDataAtIndex(0, QByteArray(10, 1)).isNull());
  EXPECT_TRUE(f.thumbnailImageData().isNull());
  EXPECT_TRUE(f.addendumImageDataAtIndex(0).isNull());
  f.setImageDataAsJpeg(true);
  // 0 comes back even with no instance, so this result does not tell that a body can be read; the
  // null read below does.
  EXPECT_EQ(f.openBodyFile(), 0);
  EXPECT_TRUE(f.readBodyBlockWithOffset(0, 4).isNull());
  f.closeBodyFile();
  f.closeInstance();
  EXPECT_EQ(ZKNZknxFile::libraryVersion(), "03.00.05.04");
}

TEST(ZknxFile, OpensOnceAndReadsInformation) {
  const QString path = Save(qxwriter::WriteBook(ImageBook()), "book.zknx");
  ZKNZknxFile::libraryInitialize();
  ZKNZknxFile f;
  ASSERT_TRUE(f.openInstanceWithPath(path));
  // The second open reports success but does not switch books: a text book has 0 images, and the
  // count below stays 3.
  EXPECT_TRUE(f.openInstanceWithPath(Save(qxwriter::WriteBook(TextBook("x")), "other.zknx")));
  EXPECT_EQ(f.getImageCount(), 3);  // still the first book
  EXPECT_EQ(f.getBookFormat(), 1);
  EXPECT_TRUE(f.isBodyFormatZkn());
  EXPECT_EQ(f.getBookID(), "ZKNX-BOOK-1");
  EXPECT_EQ(f.getBookComment(), "あらすじ");
  // Not a page count: the book has 3 pages, and 9 is the number displayed for index 2.
  EXPECT_EQ(f.getMaxPage(), 9);

  auto info = f.getFileInfo();
  ASSERT_TRUE(info);
  EXPECT_TRUE(info->thumbnailBlockValid);
  EXPECT_TRUE(info->linkJumpBlockValid);
  EXPECT_FALSE(info->coverBlockValid);
  EXPECT_EQ(info->bodyFormat, "zkn");
  EXPECT_EQ(info->pageCount, 3);

  auto book = f.getBookInfo();
  ASSERT_TRUE(book);
  EXPECT_EQ(book->bookName, "猫の本");
  // isEmpty() is also true for a null string, so isNull() has to tell a missing writer from a
  // series name that is present but empty.
  EXPECT_TRUE(book->writerName.isNull());
  EXPECT_FALSE(book->seriesName.isNull());
  EXPECT_TRUE(book->seriesName.isEmpty());
  // Differs from getBookID() above; the two IDs must not be used interchangeably.
  EXPECT_EQ(book->bookID, "XINF-ID-1");
  EXPECT_EQ(book->totalPages, QVariant(qint64(123)));
  EXPECT_EQ(book->volumeTitle, QString("Vol") + QChar(QChar::ReplacementCharacter) + "x");
  EXPECT_EQ(book->volume, "2");
  EXPECT_EQ(book->titleID.toInt(), 77);
  EXPECT_EQ(book->resolution.toInt(), 300);
  EXPECT_EQ(book->volumeIndex.toInt(), 3);

  // The static helpers take a path and need no instance; a failure gives a null string or offset
  // 0.
  EXPECT_EQ(ZKNZknxFile::getBookFormatExt(path), "zkn");
  EXPECT_GT(ZKNZknxFile::getBookBodyBlockOffset(path), 0);
  EXPECT_TRUE(ZKNZknxFile::getBookFormatExt("/nonexistent.zknx").isNull());
  EXPECT_EQ(ZKNZknxFile::getBookBodyBlockOffset("/nonexistent.zknx"), 0);
  f.closeInstance();
  EXPECT_FALSE(f.hasInstance());
  ZKNZknxFile::libraryFinalize();
}

TEST(ZknxFile, StringWithCharacters) {
  const char16_t space[] = u" ";
  const char16_t empty[] = u"";
  const char16_t text[] = u"abc\0def";
  EXPECT_TRUE(ZKNZknxFile::stringWithCharacters(nullptr, 4, false).isNull());
  EXPECT_TRUE(ZKNZknxFile::stringWithCharacters(text, 0, false).isNull());
  EXPECT_TRUE(ZKNZknxFile::stringWithCharacters(space, 1, false).isNull());
  // A null QString compares equal to "", so the next check is needed to show that the result is
  // empty but not null.
  EXPECT_EQ(ZKNZknxFile::stringWithCharacters(empty, 1, false), QString(""));
  EXPECT_FALSE(ZKNZknxFile::stringWithCharacters(empty, 1, false).isNull());
  // The length is only an upper limit: 8 stops at the embedded zero after "abc", while 2 cuts
  // before it.
  EXPECT_EQ(ZKNZknxFile::stringWithCharacters(text, 8, false), "abc");
  EXPECT_EQ(ZKNZknxFile::stringWithCharacters(text, 2, false), "ab");
  const char16_t pair[] = {0xD83D, 0xDE00, 0};  // a valid pair survives the round trip
  // size() counts UTF-16 units, so the single character U+1F600 counts as 2.
  EXPECT_EQ(ZKNZknxFile::stringWithCharacters(pair, 4, true).size(), 2);
}

TEST(ZknxFile, PagesChaptersAndHiddenPages) {
  ZKNZknxFile f;
  ASSERT_TRUE(f.openInstanceWithPath(Save(qxwriter::WriteBook(ImageBook()), "book.zknx")));
  EXPECT_EQ(f.displayPageNumberAtIndex(2), 9);
  EXPECT_EQ(f.displayPageNumberAtIndex(3), -1);
  EXPECT_EQ(f.displayPageNumberAtIndex(-1), -1);

  auto chapters = f.getChapters();
  ASSERT_TRUE(chapters);
  ASSERT_EQ(chapters->size(), 4);
  EXPECT_EQ(chapters->at(0).toMap().value("title").toString(), "第一章");
  EXPECT_EQ(chapters->at(0).toMap().value("page").toInt(), 0);
  EXPECT_EQ(chapters->at(1).toMap().value("title").toString(), "非表示");
  EXPECT_EQ(chapters->at(1).toMap().value("page").toInt(), 1);
  // A chapter without a usable page stays in the list with page -1, so callers must check before
  // jumping to it.
  EXPECT_EQ(chapters->at(2).toMap().value("page").toInt(), -1);
  // Cut inside its second character: decoded as far as it goes.
  EXPECT_EQ(chapters->at(3).toMap().value("title").toString(), QString("第") + QChar(QChar::ReplacementCharacter));

  EXPECT_FALSE(f.isPageElementHiddenAtIndex(0));
  EXPECT_TRUE(f.isPageElementHiddenAtIndex(1));
  EXPECT_FALSE(f.isPageElementHiddenAtIndex(2));  // its chapter index names no chapter
  EXPECT_FALSE(f.isPageElementHiddenAtIndex(3));
  EXPECT_FALSE(f.isPageElementHiddenAtIndex(-1));

  auto page = f.getPageInfoAtIndex(0);
  ASSERT_TRUE(page);
  EXPECT_EQ(page->size.width, 24);
  EXPECT_EQ(page->size.height, 16);
  // A page item holds its jump records first and the image after them. Two records of 10 bytes put
  // the image 20 bytes in, and pageRange covers both parts.
  EXPECT_EQ(page->range.location, page->pageRange.location + 20);  // after two jump records
  EXPECT_EQ(page->pageRange.length, page->range.length + 20);
  EXPECT_EQ(page->clip, platform::Rect());
  EXPECT_EQ(f.getPageInfoAtIndex(3), nullptr);
  EXPECT_EQ(f.getPageInfoAtIndex(-1), nullptr);

  auto mark = f.getPageBookmark(0);
  ASSERT_TRUE(mark);
  EXPECT_EQ(mark->xhtmlNo(), 1u);
  EXPECT_EQ(mark->nodeNo(), 2u);
  EXPECT_EQ(mark->charNo(), 3u);
  EXPECT_EQ(mark->pageNo(), 0u);
  // Index 5 lies past the three pages and still gets a bookmark carrying that number, so a
  // non-null result does not prove that the page exists.
  mark = f.getPageBookmark(5);
  EXPECT_EQ(mark->nodeNo(), 0u);
  EXPECT_EQ(mark->pageNo(), 5u);
}

TEST(ZknxFile, JumpsAsDictionariesOrNil) {
  qxwriter::Layout layout;
  // The layout receives the offsets of the written page items, which lets the test cut out page
  // 0's raw bytes below.
  const qxwriter::Bytes bytes = qxwriter::WriteBook(ImageBook(), &layout);
  ZKNZknxFile f;
  ASSERT_TRUE(f.openInstanceWithPath(Save(bytes, "book.zknx")));
  auto jumps = f.getJumpAtIndex(0);
  ASSERT_TRUE(jumps);
  ASSERT_EQ(jumps->size(), 2);
  EXPECT_EQ(RectOf(jumps->at(0)), platform::Rect(20, 10, 40, 20));
  EXPECT_EQ(NumberOf(jumps->at(0)), 2);
  // Above 32767: narrowing to a signed 16-bit value on the way would turn it into -12535.
  EXPECT_EQ(NumberOf(jumps->at(1)), 53001);
  // A page without records and an index without a page give the same empty result.
  EXPECT_FALSE(f.getJumpAtIndex(1));  // no records
  EXPECT_FALSE(f.getJumpAtIndex(7));

  auto link = f.getJumpForLinkJump();
  ASSERT_TRUE(link);
  EXPECT_EQ(RectOf(link->at(0)), platform::Rect(2, 1, 20, 10));
  EXPECT_EQ(NumberOf(link->at(0)), 4001);
  EXPECT_FALSE(f.getJumpForType(0));
  EXPECT_FALSE(f.getAddendumJumpAtIndex(0));

  // A downloaded item of page 0 while its records are cached: the cached ones.
  QByteArray item(reinterpret_cast<const char*>(bytes.data()) + layout.pageItems[0], 20);
  EXPECT_EQ(f.getJumpWithData(item, 0)->size(), 2);
  // Empty data is refused even though page 0's records are cached.
  EXPECT_FALSE(f.getJumpWithData(QByteArray(), 0));
}

TEST(ZknxFile, ImagesAsBitmapsOrStoredJpeg) {
  ZKNZknxFile f;
  ASSERT_TRUE(f.openInstanceWithPath(Save(qxwriter::WriteBook(ImageBook()), "book.zknx")));
  const QByteArray page0 = f.imageDataAtIndex(0);
  ASSERT_TRUE(page0.startsWith("BM"));
  // A BMP stores its width at byte 18, after the 14-byte file header and the 4-byte info header
  // size.
  EXPECT_EQ(EbookI32(reinterpret_cast<const uint8_t*>(page0.constData()) + 18), 24);
  EXPECT_TRUE(f.imageDataAtIndex(1).startsWith("BM"));
  EXPECT_TRUE(f.verifyImageAtIndex(2));
  EXPECT_FALSE(f.verifyImageAtIndex(3));
  EXPECT_TRUE(f.imageDataAtIndex(-1).isNull());
  EXPECT_TRUE(f.thumbnailImageData().startsWith("BM"));
  EXPECT_TRUE(f.linkJumpImageData().startsWith("BM"));  // found although the type byte has bit 7 set
  EXPECT_TRUE(f.coverImageData().isNull());
  EXPECT_TRUE(f.addendumImageDataAtIndex(0).isNull());

  f.setImageDataAsJpeg(true);
  EXPECT_TRUE(f.imageDataAtIndex(0).startsWith("\xFF\xD8"));  // the stored JPEG
  EXPECT_TRUE(f.imageDataAtIndex(1).startsWith("BM"));          // run-length still decoded
  f.setImageDataAsJpeg(false);
  // The switch works on an open instance in both directions; the JPEG answer must not linger once
  // bitmaps are wanted again.
  EXPECT_EQ(f.imageDataAtIndex(0), page0);
  EXPECT_TRUE(f.decodeImageDataAtIndex(0, QByteArray("short")).isNull());
}

TEST(ZknxFile, BodyFileOpensOnce) {
  const std::string body = "TXT1.0 body of a text book";
  ZKNZknxFile f;
  ASSERT_TRUE(f.openInstanceWithPath(Save(qxwriter::WriteBook(TextBook(body)), "text.zknx")));
  EXPECT_FALSE(f.isBodyFormatZkn());
  EXPECT_EQ(f.getImageCount(), 0);
  EXPECT_FALSE(f.getChapters());
  EXPECT_TRUE(f.readBodyBlockWithOffset(0, 6).isNull());  // not open yet
  // Opens are not counted: after three of them, the single close below ends reading.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(f.openBodyFile(), 0);
  EXPECT_EQ(f.bodyBlockSize(), 0);
  // "TXT1.0 " takes 7 bytes, so offset 7 is where "body" starts.
  EXPECT_EQ(f.readBodyBlockWithOffset(7, 4), "body");
  // A read running past the end gives null, not the bytes that remain.
  EXPECT_TRUE(f.readBodyBlockWithOffset(0, 1000).isNull());
  EXPECT_TRUE(f.readBodyBlockWithOffset(-1, 2).isNull());
  f.closeBodyFile();
  EXPECT_TRUE(f.readBodyBlockWithOffset(7, 4).isNull());
}

// A table file in the data or deployment directory replaces the library's
// own HVQ tables; without a usable one they stay.
TEST(ZknxFile, HvqTableFileFromTheDataOrDeploymentDirectory) {
  const QStringList candidates = ZKNZknxFile::hvqTableFileCandidates();
  ASSERT_EQ(candidates.size(), 2);
  EXPECT_EQ(candidates[0], platform::FileManager::applicationSupportDirectory() + "/zknReader/hvq-tables.bin");
  EXPECT_TRUE(candidates[1].endsWith("/share/zkreader/hvq-tables.bin"));

  // The destructor also runs when an ASSERT leaves the test early, so the changed tables do not
  // reach later tests.
  struct Reset {
    ~Reset() { HvqSetDefaultTables(nullptr); }
  } reset;
  // Works on a heap copy: the tables are large, and the built-in ones must stay unchanged.
  auto tables = std::make_unique<HvqTables>(HvqBuiltinTables());
  tables->codebook[0][0] = 12345;
  QByteArray file;
  auto put = [&](int32_t v) {
    // Big-endian: 12345 becomes 00 00 30 39. The unsigned cast keeps the shifts well defined for
    // negative entries.
    for (int s = 24; s >= 0; s -= 8) file.append(char(uint8_t(uint32_t(v) >> s)));
  };
  // The file is the bare values in this order, with no header, so swapping the loops would put
  // entries in the wrong table.
  for (const auto& b : tables->codebook)
    for (int32_t v : b) put(v);
  for (int32_t v : tables->patternScale) put(v);
  for (const auto& b : tables->pattern)
    for (int32_t v : b) put(v);
  const QString dir = QString::fromStdString(zktest::makeTempDir("hvq").string());
  // The file is flushed and closed when f goes out of scope, before anything tries to load it.
  auto write = [&](const QString& name, const QByteArray& bytes) {
    QFile f(dir + "/" + name);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return f.fileName();
  };
  // The cut file lacks just its last 32-bit value.
  const QString good = write("good.bin", file), cut = write("cut.bin", file.left(file.size() - 4));

  EXPECT_TRUE(ZKNZknxFile::installHvqTableFile({dir + "/missing.bin", cut}).isEmpty());
  // Compares addresses, not contents: after a failed install the default is still the built-in
  // object itself.
  EXPECT_EQ(HvqDefaultTables().get(), &HvqBuiltinTables());
  // Unusable candidates are skipped in order, and the path that was installed is returned.
  EXPECT_EQ(ZKNZknxFile::installHvqTableFile({dir + "/missing.bin", cut, good}), good);
  EXPECT_EQ(HvqDefaultTables()->codebook[0][0], 12345);
}
