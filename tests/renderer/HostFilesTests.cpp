/*
 * Tests the engine's file calls on real files in a temporary directory, and the classification of
 * paths by suffix. Paths and modes go in as UTF-16, and an open gives a handle from 1 to 80, or 0
 * on failure. Handles live in one shared table and the contents reader in one shared XDFileReader,
 * so both outlast a test and have to be emptied before the next. A ".zknx" path uses the same
 * calls but is served by the installed reader, here one that reads from memory.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

#include "renderer/host/EngineFileHandleTable.h"
#include "renderer/host/HostText.h"
#include "tests/renderer/support/HostSupport.h"
#include "zknqxlib/facades/Reader.h"
#include "zknqxlib/facades/XDFileReader.h"

namespace {

std::u16string u16(const QString& s) {
  return s.toStdU16String();
}
// The pointer borrows the string's storage, so callers keep the string in a named variable until
// the call returns.
const uint16_t* p16(const std::u16string& s) {
  return reinterpret_cast<const uint16_t*>(s.c_str());
}

class Files : public ::testing::Test {
 protected:
  // Handles left open would take slots from the next test, which expects numbering from 1. Closing
  // a free slot just returns -1, ignored here. This runs before dir is destroyed, so the files are
  // closed before their directory is removed.
  void TearDown() override {
    for (int32_t h = 1; h <= EngineFileHandleTable::kSlots; ++h) xsw_file_close(h);
  }
  std::u16string path(const QString& name) const { return u16(dir.filePath(name)); }
  XswFile open(const QString& name, const char* mode) {
    std::u16string p = path(name), m = u16(QString::fromLatin1(mode));
    return xsw_file_open(p16(p), p16(m));
  }
  // A failed ASSERT_TRUE leaves only this helper, not the test that called it. The file is closed
  // when f goes out of scope, so its bytes are written by the time the helper returns.
  void write(const QString& name, const QByteArray& bytes) {
    QFile f(dir.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  QTemporaryDir dir;
};

// A contents reader that serves one member from memory.
class MemoryReader : public Reader {
 public:
  explicit MemoryReader(QByteArray bytes) : Reader(QString(), QString(), nullptr), bytes_(std::move(bytes)) {}
  // shared_from_this needs the reader to be held by a shared_ptr already, hence make_shared in the
  // test. The stream made here is deleted in close().
  XDFileStream* openContents(const QString& name, const QString& mode) override {
    opened = name;
    openedMode = mode;
    auto* stream = new XDFileStream;
    stream->owner = shared_from_this();
    return stream;
  }
  // Copies what is left, up to the size asked for, but counts whole items only. With 2 bytes left,
  // one item of 4 copies both bytes, moves to the end and returns 0. A size of 0 returns 0 instead
  // of dividing by it.
  qint64 read(void* buffer, qint64 size, qint64 count, XDFileStream*) override {
    qint64 n = std::min<qint64>(size * count, bytes_.size() - at_);
    std::memcpy(buffer, bytes_.constData() + at_, size_t(n));
    at_ += n;
    return size ? n / size : 0;
  }
  // Whence 2 counts from the end and 1 from the current position; other values count from the
  // start.
  qint64 seek(XDFileStream*, qint64 offset, qint32 whence) override {
    at_ = whence == 2 ? bytes_.size() + offset : whence == 1 ? at_ + offset : offset;
    return 0;
  }
  qint64 tell(XDFileStream*) override { return at_; }
  // A fixed non-zero value, so that the test can tell the reader's status from the 0 of a plain
  // file.
  qint32 error(XDFileStream*) override { return 5; }
  qint32 close(XDFileStream* stream) override {
    delete stream;
    ++closes;
    return 0;
  }
  QString opened, openedMode;
  int closes = 0;

 private:
  QByteArray bytes_;
  // The position belongs to the reader, not to a stream, and opening does not reset it, so this
  // reader suits one open stream at a time.
  qint64 at_ = 0;
};

}  // namespace

TEST_F(Files, EightySlotsLowestFreeFirst) {
  write("a.bin", "x");
  for (int32_t i = 1; i <= 80; ++i) ASSERT_EQ(open("a.bin", "rb"), i);
  EXPECT_EQ(open("a.bin", "rb"), 0);
  EXPECT_EQ(open("new.bin", "wb"), 0);
  EXPECT_FALSE(QFile::exists(dir.filePath("new.bin")));  // nothing made for an open that cannot be kept
  // Freeing a slot in the middle shows that the next open takes the lowest free number, not the
  // one after the last.
  EXPECT_EQ(xsw_file_close(7), 0);
  EXPECT_EQ(open("a.bin", "rb"), 7);
  EXPECT_EQ(EngineFileHandleTable::shared().openCount(), 80);
}

TEST_F(Files, ModesCreateTruncateAndAppend) {
  EXPECT_EQ(open("missing.bin", "rb"), 0);
  EXPECT_FALSE(QFile::exists(dir.filePath("missing.bin")));
  XswFile f = open("made.bin", "wb");
  ASSERT_NE(f, 0);
  xsw_file_close(f);
  EXPECT_EQ(QFileInfo(dir.filePath("made.bin")).size(), 0);

  write("hundred.bin", QByteArray(100, 'h'));
  // "w" empties the 100 bytes first, so only the 10 written remain.
  f = open("hundred.bin", "w+b");
  ASSERT_EQ(xsw_file_write("0123456789", 1, 10, f), 10);
  xsw_file_close(f);
  EXPECT_EQ(QFileInfo(dir.filePath("hundred.bin")).size(), 10);

  // "a" writes at the end; "+" anywhere allows reading too; the first of
  // r, w and a decides ("rw" reads without truncating).
  f = open("hundred.bin", "ab+");
  ASSERT_EQ(xsw_file_write("!", 1, 1, f), 1);
  ASSERT_EQ(xsw_file_seek(f, 0, 0), 0);
  EXPECT_EQ(xsw_file_getc(f), '0');
  xsw_file_close(f);
  f = open("hundred.bin", "rw");
  char buffer[16] = {};
  // The ten digits and the appended "!" make 11 bytes, fewer than the 16 asked for: neither "ab+"
  // nor "rw" emptied the file.
  EXPECT_EQ(xsw_file_read(buffer, 1, 16, f), 11);
  EXPECT_EQ(QByteArray(buffer, 11), QByteArray("0123456789!"));
  EXPECT_EQ(xsw_file_write("x", 1, 1, f), 0);  // opened for reading only
  xsw_file_close(f);
}

TEST_F(Files, ReadsSeeksAndTells) {
  write("ten.bin", "abcdefghij");
  XswFile f = open("ten.bin", "rb");
  ASSERT_EQ(xsw_file_seek(f, 0, 2), 0);
  EXPECT_EQ(xsw_file_tell(f), 10);
  // From the end at 10, two back is 8, so a read of 4 finds only "ij".
  ASSERT_EQ(xsw_file_seek(f, -2, 1), 0);
  char buffer[8] = {};
  EXPECT_EQ(xsw_file_read(buffer, 1, 4, f), 2);
  EXPECT_EQ(QByteArray(buffer, 2), QByteArray("ij"));
  EXPECT_EQ(xsw_file_getc(f), -1);
  ASSERT_EQ(xsw_file_seek(f, 1, 0), 0);
  // From offset 1 there are 9 bytes: two items of 4 use 8, and the single byte left is too short
  // for another item.
  EXPECT_EQ(xsw_file_read(buffer, 4, 2, f), 2);  // whole items only
  EXPECT_EQ(xsw_file_read(buffer, 4, 2, f), 0);
  ASSERT_EQ(xsw_file_seek(f, 5, 9), 0);  // an unknown whence goes to the start
  EXPECT_EQ(xsw_file_tell(f), 0);
  EXPECT_EQ(xsw_file_seek(f, -1, 0), -1);
  EXPECT_EQ(xsw_file_reader_status(f), 0);
}

TEST_F(Files, BadHandlesAndClosing) {
  write("a.bin", "abc");
  char buffer[4];
  // -1 and 81 lie outside the 80 slots; 5 is within them but not open.
  for (XswFile bad : {-1, 81, 5}) {
    EXPECT_EQ(xsw_file_read(buffer, 1, 1, bad), -1) << bad;
    EXPECT_EQ(xsw_file_seek(bad, 0, 0), -1) << bad;
    EXPECT_EQ(xsw_file_tell(bad), -1) << bad;
    EXPECT_EQ(xsw_file_getc(bad), -1) << bad;
    EXPECT_EQ(xsw_file_close(bad), -1) << bad;
  }
  // 0 is what a failed open returns, and closing it succeeds, unlike other handles that are not
  // open.
  EXPECT_EQ(xsw_file_close(0), 0);
  XswFile f = open("a.bin", "rb");
  EXPECT_EQ(xsw_file_close(f), 0);
  EXPECT_EQ(xsw_file_close(f), -1);
  // A read without a destination closes the handle it was given.
  f = open("a.bin", "rb");
  EXPECT_EQ(xsw_file_read(nullptr, 1, 1, f), -1);
  EXPECT_EQ(xsw_file_close(f), -1);
}

TEST_F(Files, OnlyRegularFilesOpen) {
  ASSERT_TRUE(QDir(dir.path()).mkdir("sub"));
  // A directory exists but must not get a handle, so existence alone is not enough for an open.
  EXPECT_EQ(open("sub", "rb"), 0);
  std::u16string sub = path("sub"), missing = path("nothing");
  EXPECT_EQ(xsw_path_type(p16(sub)), XSW_PATH_DIRECTORY);
  EXPECT_EQ(xsw_path_type(p16(missing)), XSW_PATH_MISSING);
  std::u16string fifo = path("pipe");
  ASSERT_EQ(::mkfifo(dir.filePath("pipe").toUtf8().constData(), 0600), 0);
  EXPECT_EQ(xsw_path_type(p16(fifo)), XSW_PATH_OTHER);
  EXPECT_EQ(open("pipe", "rb"), 0);  // would block or never end
}

TEST_F(Files, RemoveAndRename) {
  write("a.bin", "abc");
  std::u16string a = path("a.bin"), b = path("b.bin"), missing = path("missing.bin");
  EXPECT_EQ(xsw_file_remove(p16(missing)), -1);
  EXPECT_EQ(xsw_file_rename(p16(missing), p16(b)), -1);
  EXPECT_EQ(xsw_file_rename(p16(a), nullptr), -1);
  // Succeeds only if the failed rename to a null path above left a.bin in place.
  EXPECT_EQ(xsw_file_rename(p16(a), p16(b)), 0);
  EXPECT_TRUE(QFile::exists(dir.filePath("b.bin")));
  EXPECT_EQ(xsw_file_remove(p16(b)), 0);
  EXPECT_FALSE(QFile::exists(dir.filePath("b.bin")));
}

TEST_F(Files, PathsAreUtf8WithSurrogatePairs) {
  const QString name = QString::fromUtf8("\xE6\x9C\xAC-\xF0\x9F\x93\x96.bin");  // a CJK character and U+1F4D6
  write(name, "xyz");
  // Qt wrote the file, while this open converts the name from UTF-16 itself. U+1F4D6 arrives as
  // the pair D83D DCD6 and has to become one four-byte UTF-8 sequence, or the names would not
  // match.
  XswFile f = open(name, "rb");
  ASSERT_NE(f, 0);
  EXPECT_EQ(xsw_file_getc(f), 'x');
}

TEST(PathKind, SuffixesIgnoringCase) {
  struct Case {
    const char* path;
    int32_t kind;
  };
  // Only the text after the last dot counts, so "a.zbf.bak" is 0. A name without a dot is taken
  // whole, which makes "zbf" 1.
  for (const Case& c : {Case{"/b/book.zbf", 1}, Case{"book.LVF", 1}, Case{"x.y.ZkNx", 1}, Case{"a.txt", 2},
                        Case{"a.TXT", 2}, Case{"a.text", 2}, Case{"a.zbk", 2}, Case{"zbf", 1}, Case{"b.zb0", 1},
                        Case{"a.epub", 0}, Case{"a.zbf.bak", 0}, Case{"a.", 0}}) {
    std::u16string p = u16(QString::fromLatin1(c.path));
    EXPECT_EQ(xsw_path_kind(p16(p)), c.kind) << c.path;
  }
  EXPECT_EQ(xsw_path_kind(nullptr), 0);
  EXPECT_EQ(xsw_path_is_zknx(QStringLiteral("a/b.ZKNX")), 1);
  // Unlike xsw_path_kind, this check needs the dot: a bare "zknx" does not count.
  EXPECT_EQ(xsw_path_is_zknx(QStringLiteral("zknx")), 0);
}

// A ".zknx" path is read through the stream of the installed contents
// reader, never as a plain file.
TEST_F(Files, ZknxPathsReadThroughTheContentsReader) {
  auto reader = std::make_shared<MemoryReader>(QByteArray("member bytes"));
  XDFileReader::getInstance().setReader(reader);
  XswFile f = open("Book.ZKNX", "rb");
  ASSERT_NE(f, 0);
  EXPECT_EQ(reader->opened, dir.filePath("Book.ZKNX"));
  EXPECT_EQ(reader->openedMode, QStringLiteral("rb"));
  char buffer[6] = {};
  EXPECT_EQ(xsw_file_read(buffer, 1, 6, f), 6);
  EXPECT_EQ(QByteArray(buffer, 6), QByteArray("member"));
  EXPECT_EQ(xsw_file_getc(f), ' ');
  // Five back from the end of the 12 bytes is 7, which tell must report from the reader's own
  // position.
  ASSERT_EQ(xsw_file_seek(f, -5, 2), 0);
  EXPECT_EQ(xsw_file_tell(f), 7);
  EXPECT_EQ(xsw_file_reader_status(f), 5);
  EXPECT_EQ(xsw_file_close(f), 0);
  EXPECT_EQ(reader->closes, 1);
  EXPECT_FALSE(QFile::exists(dir.filePath("Book.ZKNX")));
  // The reader is shared by the whole process, so it is removed before other tests run. With none
  // installed, a ".zknx" open gives 0.
  XDFileReader::getInstance().setReader(nullptr);
  EXPECT_EQ(open("Book.zknx", "rb"), 0);
}
