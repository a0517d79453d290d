// XDBookFile, the literal reader, the content readers and the engine's
// stream callbacks on a text-body book.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <string>

#include "zknqxlib/facades/FacadeFixtures.h"
#include "zknqxlib/XDFileCallbacks.h"
#include "zknqxlib/facades/FileReader.h"
#include "zknqxlib/facades/XDBookFile.h"
#include "zknqxlib/facades/XDFileReader.h"
#include "zknqxlib/facades/XDLiteralReader.h"
#include "zknqxlib/facades/ZipReader.h"

using namespace facadetest;

namespace {

// A body of several blocks whose every byte tells its position.
std::string Body(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = char('a' + (i * 7 + i / 4096) % 26);
  return s;
}

struct ReaderReset {
  ~ReaderReset() { XDFileReader::getInstance().setReader(nullptr); }
};

}  // namespace

TEST(XDBookFileTest, OpensTextBooksAndReadsTheBody) {
  XDBookFile::initialize();
  XDBookFile f;
  EXPECT_EQ(f.headerSize(), 0);
  EXPECT_TRUE(f.bookID().isNull());
  EXPECT_TRUE(f.bodyFormat().isNull());
  EXPECT_EQ(f.bodySize(), 0);
  EXPECT_EQ(f.numberOfImages(), 0);
  EXPECT_EQ(f.openBodyFile(), 0);
  EXPECT_TRUE(f.readBodyBlockWithOffset(0, 1).isNull());
  EXPECT_TRUE(f.path().isNull());

  const std::string body = Body(5000);
  const QString path = Save(qxwriter::WriteBook(TextBook(body)), "novel.book");
  ASSERT_TRUE(f.openInstanceWithPath(path));
  EXPECT_TRUE(f.hasInstance());
  EXPECT_TRUE(f.openInstanceWithPath("/nonexistent"));  // already open
  EXPECT_EQ(f.path(), path);
  EXPECT_EQ(f.bookID(), "TEXT-BOOK-ID");
  EXPECT_EQ(f.bodyFormat(), "xmdf");
  EXPECT_EQ(f.bodySize(), 5000);
  EXPECT_GT(f.headerSize(), 0);
  EXPECT_TRUE(f.imageDataForType(2).startsWith("BM"));
  EXPECT_TRUE(f.imageDataForType(0).isNull());
  EXPECT_TRUE(f.readBodyBlockWithOffset(0, 4).isNull());  // before openBodyFile
  EXPECT_EQ(f.openBodyFile(), 0);
  EXPECT_EQ(f.openBodyFile(), 0);
  EXPECT_EQ(f.readBodyBlockWithOffset(4096, 10), QByteArray::fromStdString(body.substr(4096, 10)));
  EXPECT_TRUE(f.readBodyBlockWithOffset(4096, 4096).isNull());  // past the body
  f.closeBodyFile();
  EXPECT_TRUE(f.readBodyBlockWithOffset(0, 4).isNull());
  f.closeInstance();
  EXPECT_FALSE(f.hasInstance());
  EXPECT_TRUE(f.path().isNull());

  XDBookFile broken;
  EXPECT_FALSE(broken.openInstanceWithPath(Save({'x', 'y'}, "broken.book")));
  EXPECT_TRUE(broken.path().isNull());
  XDBookFile::finalize();
}

TEST(XDBookFileTest, StringsFromUnits) {
  const char16_t space[] = u" ";
  const char16_t text[] = u"42abc";
  EXPECT_TRUE(XDBookFile::stringFromTCHAR(space, 24).isNull());
  EXPECT_TRUE(XDBookFile::stringFromTCHAR(nullptr, 24).isNull());
  EXPECT_EQ(XDBookFile::stringFromTCHAR(text, 2), "42");
  QVariantMap d;
  XDBookFile::setStringToDictionary(d, space, 24, "a");
  XDBookFile::setStringToDictionary(d, text, 24, "b");
  XDBookFile::setLongToDictionary(d, text, 24, "c");
  EXPECT_FALSE(d.contains("a"));
  EXPECT_EQ(d.value("b").toString(), "42abc");
  EXPECT_EQ(d.value("c").toLongLong(), 42);
}

TEST(XDLiteralReaderTest, CachesOneBlockAndStopsAtTheEnd) {
  const std::string body = Body(10000);
  auto book = std::make_shared<XDBookFile>();
  ASSERT_TRUE(book->openInstanceWithPath(Save(qxwriter::WriteBook(TextBook(body)), "novel.book")));
  XDLiteralReader r;
  EXPECT_EQ(r.openContents("novel.book", "r", book), 0);
  char buffer[8192];
  r.seek(10, 0);
  EXPECT_EQ(r.read(buffer, 1, 100), 100);
  r.seek(200, 0);
  EXPECT_EQ(r.read(buffer, 10, 10), 100);
  EXPECT_EQ(std::string(buffer, 100), body.substr(200, 100));
  EXPECT_EQ(r.blockFetches(), 1);
  r.seek(4090, 0);
  EXPECT_EQ(r.read(buffer, 1, 20), 20);
  EXPECT_EQ(std::string(buffer, 20), body.substr(4090, 20));
  EXPECT_EQ(r.blockFetches(), 2);
  EXPECT_EQ(r.tell(), 4110);
  EXPECT_EQ(r.read(buffer, 0, 5), 0);
  EXPECT_EQ(r.tell(), 4110);

  r.seek(-10, 2);
  EXPECT_EQ(r.tell(), 9990);
  EXPECT_EQ(r.read(buffer, 1, 100), 10);  // the last block is shorter
  EXPECT_EQ(std::string(buffer, 10), body.substr(9990));
  EXPECT_EQ(r.read(buffer, 1, 1), 0);
  r.seek(-5, 0);
  EXPECT_EQ(r.read(buffer, 1, 1), 0);
  r.seek(INT64_MAX, 0);
  r.seek(INT64_MAX, 1);  // does not wrap
  EXPECT_EQ(r.tell(), INT64_MAX);

  r.seek(0, 0);
  EXPECT_EQ(r.read(buffer, 4096, 2), 8192);
  EXPECT_EQ(std::string(buffer, 8192), body.substr(0, 8192));
  const qint64 fetches = r.blockFetches();
  EXPECT_EQ(r.close(), 0);
  EXPECT_EQ(r.tell(), 0);
  book->openBodyFile();
  EXPECT_EQ(r.read(buffer, 1, 1), 1);
  EXPECT_EQ(r.blockFetches(), fetches + 1);  // fetched anew after close
}

TEST(ContentReader, FactoryComparesExtensions) {
  const QString book = Save(qxwriter::WriteBook(TextBook("x")), "novel.book");
  const QString dir = QFileInfo(book).absolutePath();
  EXPECT_TRUE(std::dynamic_pointer_cast<FileReader>(Reader::readerWithPath(book, QString(), false)));
  for (const char* name : {"a.txt", "a.zbf", "a.pdf", "a.TXT"}) {
    QFile::copy(book, dir + "/" + name);
    EXPECT_TRUE(std::dynamic_pointer_cast<FileReader>(Reader::readerWithPath(dir + "/" + name, QString(), false)))
        << name;
  }
  QFile::copy(book, dir + "/notebook");
  QFile::copy(book, dir + "/mydb");
  EXPECT_EQ(Reader::readerWithPath(dir + "/notebook", QString(), false), nullptr);  // a suffix, not an extension
  EXPECT_EQ(Reader::readerWithPath(dir + "/missing.txt", QString(), false), nullptr);
  EXPECT_EQ(Reader::readerWithPath(dir, QString(), false), nullptr);
  auto zip = Reader::readerWithPath(dir + "/missing.epub", QString(), false);
  EXPECT_TRUE(std::dynamic_pointer_cast<ZipReader>(zip));
  EXPECT_EQ(zip->openContents("x", "r"), nullptr);
  EXPECT_EQ(zip->tell(nullptr), -1);
  EXPECT_EQ(zip->close(nullptr), -1);
  EXPECT_EQ(zip->contentsPath("OEBPS/a.xhtml"), dir + "/missing.epub/OEBPS/a.xhtml");

  // A temporary directory replaces the shared one for later readers too.
  auto withTemp = Reader::readerWithPath(book, dir, false);
  EXPECT_EQ(withTemp->tempdir(), dir);
  EXPECT_EQ(Reader::readerWithPath(book, QString(), false)->tempdir(), dir);
  EXPECT_EQ(Reader::sharedTemporaryDirectory(), dir);

  auto file = Reader::readerWithPath(book, QString(), false);
  EXPECT_EQ(file->contents(), QStringList{"novel.book"});
  EXPECT_EQ(file->contentsPath("novel.book"), book);
  EXPECT_TRUE(file->contentsPath("other").isNull());
  EXPECT_EQ(file->contentsURL("novel.book"), QUrl::fromLocalFile(book));
  EXPECT_EQ(file->loadContents("novel.book").size(), QFileInfo(book).size());
  EXPECT_TRUE(file->loadContents("Novel.book").isNull());
  EXPECT_EQ(file->openContents("novel.book", "wb"), nullptr);
  EXPECT_FALSE(file->progressive());
  EXPECT_TRUE(file->useUnzip(true));
}

TEST(ContentReader, EngineCallbacksReadATextBookThroughFileReader) {
  ReaderReset reset;
  const std::string body = Body(9000);
  const QString path = Save(qxwriter::WriteBook(TextBook(body)), "novel.book");
  {
    auto reader = Reader::readerWithPath(path, QString(), false);
    ASSERT_TRUE(reader);
    XDFileReader::getInstance().setReader(reader);
  }  // the holder owns the reader now

  XDFileStream* s = XDFileOpen("novel.book", "rb");
  ASSERT_NE(s, nullptr);
  std::string read(body.size() + 10, '\0');
  EXPECT_EQ(XDFileRead(read.data(), 1, 5000, s), 5000);
  EXPECT_EQ(XDFileRead(read.data() + 5000, 100, 50, s), 40);  // whole items only
  EXPECT_EQ(read.substr(0, 9000), body);
  EXPECT_EQ(XDFileTell(s), 9000);
  EXPECT_EQ(XDFileGetChar(s), -1);  // end of the body
  EXPECT_EQ(XDFileSeek(s, 3, 0), 0);
  EXPECT_EQ(XDFileGetChar(s), (unsigned char)body[3]);
  EXPECT_EQ(XDFileSeek(s, -1, 2), 0);
  EXPECT_EQ(XDFileGetChar(s), (unsigned char)body.back());
  EXPECT_EQ(XDFileWrite("x", 1, 1, s), 0);  // read-only
  EXPECT_EQ(XDFileFlush(s), 0);
  EXPECT_EQ(XDFileError(s), 0);

  // A second stream reads on its own; closing one leaves the other.
  XDFileStream* t = XDFileOpen("novel.book", "r");
  ASSERT_NE(t, nullptr);
  auto file = std::dynamic_pointer_cast<FileReader>(XDFileReader::getInstance().reader());
  EXPECT_EQ(file->openReaderCount(), 2u);
  XDFileSeek(t, 4100, 0);
  EXPECT_EQ(XDFileClose(s), 0);
  EXPECT_EQ(file->openReaderCount(), 1u);
  EXPECT_EQ(XDFileGetChar(t), (unsigned char)body[4100]);

  // The stream keeps its reader alive after the holder lets go of it.
  std::weak_ptr<FileReader> weak = file;
  file.reset();
  XDFileReader::getInstance().setReader(nullptr);
  EXPECT_FALSE(weak.expired());
  EXPECT_EQ(XDFileGetChar(t), (unsigned char)body[4101]);
  EXPECT_EQ(XDFileOpen("novel.book", "r"), nullptr);  // no current reader
  EXPECT_EQ(XDFileClose(t), 0);
  EXPECT_TRUE(weak.expired());

  EXPECT_EQ(XDFileGetChar(nullptr), -1);
  EXPECT_EQ(XDFileClose(nullptr), -1);
  EXPECT_EQ(XDFileOpen(nullptr, "r"), nullptr);
}

TEST(ContentReader, DatabaseFilesOpenReadOnlyInsideTheTemporaryDirectory) {
  ReaderReset reset;
  const QString path = Save(qxwriter::WriteBook(TextBook("body")), "novel.book");
  const QString temp = QString::fromStdString(zktest::makeTempDir("booktemp").string());
  const QString outside = QString::fromStdString(zktest::makeTempDir("outside").string());
  for (const QString& dir : {temp, outside}) {
    QFile db(dir + "/index.db");
    ASSERT_TRUE(db.open(QIODevice::WriteOnly));
    db.write("SQLite format 3");
  }
  QDir().mkpath(temp + "/sub");
  XDFileReader::getInstance().setReader(Reader::readerWithPath(path, temp, false));

  const QByteArray inside = QFile::encodeName(temp + "/index.db");
  XDFileStream* s = XDFileOpen(inside.constData(), "rb+");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(XDFileGetChar(s), 'S');
  char buffer[16] = {};
  EXPECT_EQ(XDFileRead(buffer, 1, 16, s), 14);
  EXPECT_EQ(XDFileTell(s), 15);
  EXPECT_EQ(XDFileWrite("x", 1, 1, s), 0);  // opened read-only whatever the mode
  EXPECT_EQ(XDFileSeek(s, 0, 0), 0);
  EXPECT_EQ(XDFileGetChar(s), 'S');
  EXPECT_EQ(XDFileClose(s), 0);

  const QByteArray escaping = QFile::encodeName(temp + "/sub/../../" + QFileInfo(outside).fileName() + "/index.db");
  const QByteArray other = QFile::encodeName(outside + "/index.db");
  EXPECT_EQ(XDFileOpen(other.constData(), "rb"), nullptr);
  EXPECT_EQ(XDFileOpen(escaping.constData(), "rb"), nullptr);
  EXPECT_EQ(XDFileOpen(inside.constData(), "wb"), nullptr);  // would truncate
  EXPECT_EQ(XDFileOpen(inside.constData(), "a"), nullptr);
  EXPECT_EQ(XDFileOpen(QFile::encodeName(temp + "/missing.db").constData(), "rb"), nullptr);
  // A name that only ends in "db" is the reader's.
  XDFileStream* book = XDFileOpen(QFile::encodeName(temp + "/notadb").constData(), "rb");
  ASSERT_NE(book, nullptr);
  EXPECT_EQ(XDFileGetChar(book), 'b');
  XDFileClose(book);
  // Without a temporary directory no database opens.
  XDFileReader::getInstance().setReader(nullptr);
  EXPECT_EQ(XDFileOpen(inside.constData(), "rb"), nullptr);
}

TEST(ContentReader, RemoveAndCopyReportCodes) {
  const QString dir = QString::fromStdString(zktest::makeTempDir("files").string());
  QFile f(dir + "/a");
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  EXPECT_EQ(XDFileCopy(QFile::encodeName(dir + "/a").constData(), QFile::encodeName(dir + "/b").constData()), 0);
  EXPECT_NE(XDFileCopy(QFile::encodeName(dir + "/a").constData(), QFile::encodeName(dir + "/b").constData()), 0);
  EXPECT_EQ(XDFileRemove(QFile::encodeName(dir + "/b").constData()), 0);
  EXPECT_NE(XDFileRemove(QFile::encodeName(dir + "/b").constData()), 0);
}
