#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "support/TestEnvironment.h"
#include "zknqxlib/ebook/CEbookBuffer.h"
#include "zknqxlib/gnu/ebook_runtime_add.h"

namespace {

struct SplitCase {
  const char* path;
  const char* drive;
  const char* directory;
  const char* name;
  const char* extension;
};

TEST(EbookRuntime, SplitPath) {
  const SplitCase cases[] = {
      {"a/b.c/d", "", "a/b.c/", "d", ""},
      {"/books/x.zknx", "", "/books/", "x", ".zknx"},
      {"C:\\dir\\f.tar.gz", "C:", "\\dir\\", "f.tar", ".gz"},
      {"plain", "", "", "plain", ""},
      {".hidden", "", "", "", ".hidden"},
  };
  for (const auto& c : cases) {
    std::string drive, directory, name, extension;
    SplitPath(c.path, &drive, &directory, &name, &extension);
    EXPECT_EQ(drive, c.drive) << c.path;
    EXPECT_EQ(directory, c.directory) << c.path;
    EXPECT_EQ(name, c.name) << c.path;
    EXPECT_EQ(extension, c.extension) << c.path;
  }
  std::string directory;
  SplitPath("x/y", nullptr, &directory, nullptr, nullptr);
  EXPECT_EQ(directory, "x/");
}

TEST(EbookRuntime, MakePath) {
  std::string out;
  MakePath(out, nullptr, "x", "y", nullptr);
  EXPECT_EQ(out, "x\\y");
  MakePath(out, nullptr, "x/", "y", nullptr);
  EXPECT_EQ(out, "x/y");
  MakePath(out, nullptr, "d/", "n", "ext");
  EXPECT_EQ(out, "d/n.ext");
  MakePath(out, nullptr, "d/", "n", ".ext");
  EXPECT_EQ(out, "d/n.ext");
  // The drive as SplitPath gives it (with its colon) is not doubled.
  MakePath(out, "C:", "\\d\\", nullptr, nullptr);
  EXPECT_EQ(out, "C:\\d\\");
  MakePath(out, "C", nullptr, "n", nullptr);
  EXPECT_EQ(out, "C:n");
}

TEST(EbookRuntime, FileReadShortAtEndAndLength) {
  auto path = zktest::makeTempDir() / "f.bin";
  { std::ofstream(path, std::ios::binary) << "abcdef"; }
  FILE* f = FileOpen(path.c_str(), FILE_MODE_READ);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(FileLength(f), 6u);
  ASSERT_TRUE(FileSeek(f, 4, FILE_SEEK_SET));
  char buf[8] = {};
  size_t done = 99;
  EXPECT_TRUE(FileRead(f, buf, 8, &done));
  EXPECT_EQ(done, 2u);
  EXPECT_EQ(std::string(buf, 2), "ef");
  EXPECT_TRUE(FileRead(f, buf, 8, &done));
  EXPECT_EQ(done, 0u);
  EXPECT_TRUE(FileSeek(f, -1, FILE_SEEK_END));
  EXPECT_FALSE(FileSeek(f, -100, FILE_SEEK_SET));
  EXPECT_FALSE(FileSeek(f, 0, 7));
  FileClose(f);
  EXPECT_EQ(FileOpen((zktest::makeTempDir() / "missing").c_str(), FILE_MODE_READ), nullptr);
  EXPECT_EQ(FileOpen(path.c_str(), 0), nullptr);
}

TEST(EbookRuntime, ScopedLockWithNullAndRealMutex) {
  { ScopedLock lock(nullptr); }
  EbookMutex* mutex = MutexCreate();
  ASSERT_NE(mutex, nullptr);
  {
    ScopedLock lock(mutex);
    EXPECT_NE(pthread_mutex_trylock(&mutex->mutex), 0);
  }
  EXPECT_EQ(pthread_mutex_trylock(&mutex->mutex), 0);
  MutexUnlock(mutex);
  MutexDestroy(mutex);
}

TEST(EbookRuntime, Md5AndHex) {
  const std::pair<std::string, const char*> cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
      {std::string(56, 'a'), "3b0c8ac703f828b04c6c197006d17218"},
  };
  for (const auto& [text, digest] : cases) {
    char out[33];
    MD5Hex(text.data(), text.size(), out);
    EXPECT_STREQ(out, digest) << text.size();
  }
  uint8_t bytes[3];
  HexToBytes("0aFf7c", bytes, 3);
  EXPECT_EQ(bytes[0], 0x0a);
  EXPECT_EQ(bytes[1], 0xff);
  EXPECT_EQ(bytes[2], 0x7c);
}

TEST(EbookBuffer, ResizeKeepsLargerStorageAndZeroes) {
  CEbookBuffer b(8);
  EXPECT_EQ(b.GetSize(), 8u);
  std::memset(b.GetData(), 0xAB, 8);
  uint8_t* data = b.GetData();
  b.Resize(4);
  EXPECT_EQ(b.GetData(), data);
  EXPECT_EQ(b.GetSize(), 4u);
  EXPECT_EQ(b.GetCapacity(), 8u);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(data[i], 0);
  b.Resize(16);
  EXPECT_EQ(b.GetCapacity(), 16u);
  CEbookBuffer empty(0);
  EXPECT_EQ(empty.GetData(), nullptr);
  const uint8_t src[3] = {1, 2, 3};
  b.Assign(src, 3);
  CEbookBuffer copy(b);
  EXPECT_EQ(copy.GetSize(), 3u);
  EXPECT_EQ(copy.GetCapacity(), b.GetCapacity());
  EXPECT_EQ(copy.GetData()[2], 3);
  copy.Assign(copy.GetData() + 1, 2);
  EXPECT_EQ(copy.GetSize(), 2u);
  EXPECT_EQ(copy.GetData()[0], 2);
}

}  // namespace
