/*
 * Tests resource names and the reads behind them: suffix parsing, the check on book names, the
 * windowed file reader, and size, part and local-file lookups. The parsing tests work on plain
 * strings, while the reader tests share a fixture with a temporary directory and an empty document
 * hung on the viewer. The resource test plugs an in-memory map in as the book container, then
 * moves from container lookups to part tables, recorded failures and registered local names. Its
 * order matters, because later checks rely on the abort status and tables that earlier ones left.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/compose/zkcompose.h"
#include "engine/command/zkcommand.h"
#include "engine/zkengine.h"
#include "engine/zkhost.h"
#include "tests/engine/support/EngineFixture.h"
#include "tests/engine/support/MemoryBook.h"
#include "tests/engine/support/HostFiles.h"

namespace {

// One name with the answers expected of each parser. An empty stripped or base means that the
// parser found no suffix of its kind, not that the name itself was empty.
struct Named {
  const char* name;
  uint32_t local, cdi, div, mig;
  const char* stripped;  // after eng_name_strip_cdi
  const char* base;      // after eng_name_split_div
  uint16_t part;
};

TEST(ResourceNames, SuffixForms) {
  const Named cases[] = {
      {"/tmp/a.png:LOCAL", 1, 0, 0, 0, "", "", 0},
      {"a.png:LOCALx", 0, 0, 0, 0, "", "", 0},
      {"pic.jpg:DIV3", 0, 0, 1, 0, "", "pic.jpg", 3},
      {"pic:DIV3.jpg", 0, 0, 0, 0, "", "", 0},  // a "." after the part: no part
      {"pic.jpg:CDI:DIV2", 0, 1, 1, 0, "pic.jpg:DIV2", "pic.jpg:CDI", 2},
      {"pic.jpg:CDI", 0, 1, 0, 0, "pic.jpg", "", 0},
      {"movie.mig", 0, 0, 0, 1, "", "", 0},
      {"mig", 0, 0, 0, 0, "", "", 0},
  };
  for (const Named& c : cases) {
    // The 9 is neither 0 nor 1, so the first query fails the comparison if it leaves its output
    // unwritten.
    uint32_t flag = 9;
    char buffer[64];
    uint16_t part = 9;
    EXPECT_EQ(eng_name_is_local(c.name, &flag), 0);
    EXPECT_EQ(flag, c.local) << c.name;
    EXPECT_EQ(eng_name_has_cdi(c.name, &flag), 0);
    EXPECT_EQ(flag, c.cdi) << c.name;
    EXPECT_EQ(eng_name_has_div(c.name, &flag), 0);
    EXPECT_EQ(flag, c.div) << c.name;
    // Three characters cannot hold the ending ".mig", so "mig" gets -255 where longer names get 0.
    EXPECT_EQ(eng_name_is_mig(c.name, &flag), std::string(c.name).size() < 4 ? -255 : 0);
    EXPECT_EQ(flag, c.mig) << c.name;
    // Without a CDI marker the result is an empty string, not a copy of the name: "pic.jpg:DIV3"
    // gives "". The return code is 0 either way, so it does not tell the two apart.
    EXPECT_EQ(eng_name_strip_cdi(c.name, buffer), 0);
    EXPECT_STREQ(buffer, c.stripped);
    // Only the part suffix is cut off, so "pic.jpg:CDI:DIV2" gives "pic.jpg:CDI" and 2. A name
    // without a part gives "" and 0, so a part number of 0 alone does not show that a part was
    // named.
    EXPECT_EQ(eng_name_split_div(c.name, buffer, &part), 0);
    EXPECT_STREQ(buffer, c.base);
    EXPECT_EQ(part, c.part) << c.name;
  }
  // Starts nonzero to show that a failing call still clears its output.
  uint32_t flag = 7;
  EXPECT_EQ(eng_name_is_local(nullptr, &flag), -255);
  EXPECT_EQ(flag, 0u);
  EXPECT_EQ(eng_name_has_div("a.b", nullptr), -255);
  EXPECT_EQ(eng_name_strip_cdi(nullptr, nullptr), -255);

  zktest::EngineFixture f(64 * 1024);
  char* made = nullptr;
  EXPECT_EQ(eng_name_make_div(f.ctx(), "pic.jpg", 12, &made), 0);
  EXPECT_STREQ(made, "pic.jpg:DIV12");
  eng_pool_free(f.pool(), made);
  // made still holds the freed pointer here, so the null check below proves that the failing call
  // resets it.
  EXPECT_EQ(eng_name_make_div(f.ctx(), nullptr, 1, &made), -255);
  EXPECT_EQ(made, nullptr);
}

TEST(ResourceNames, BookNamesStayInsideTheBook) {
  // Two dots count only as a whole path segment: "a..b.png" passes, while "../a.png" below is
  // refused.
  for (const char* ok : {"img/a.png", "a.png:DIV2", "a..b.png", "./a.png", "x.jpg:CDI:DIV1"})
    EXPECT_EQ(eng_book_name_check(ok), 0) << ok;
  for (const char* bad : {"", "/etc/passwd", "\\x.png", "C:\\x.png", "../a.png", "img/../../a.png",
                          "img\\..\\a.png", "a.png:LOCAL", "http://host/a.png", "a\nb.png"})
    EXPECT_EQ(eng_book_name_check(bad), -255) << bad;
  EXPECT_EQ(eng_book_name_check(nullptr), -255);
}

class FileReaderTest : public ::testing::Test {
 protected:
  // The reader needs a document on the viewer; without one, opening fails with -255, as a later
  // test shows.
  void SetUp() override {
    dir_ = zktest::temp_dir();
    ASSERT_FALSE(dir_.empty());
    f_.viewer()->document = &document_;
  }
  std::vector<uint16_t> path(const std::string& name, const std::string& bytes) {
    zktest::write_file(dir_ + "/" + name, bytes);
    return zktest::u16(dir_ + "/" + name);
  }
  zktest::EngineFixture f_{1024 * 1024};
  std::string dir_;
  DocumentRecord document_{};
};

TEST_F(FileReaderTest, WholeFilesAndWindows) {
  // A window of 0 leaves the choice to the reader: 100 bytes are read whole at position 0, while
  // 9000 get an 8192-byte buffer and position -1, meaning nothing is loaded yet. Asking for a
  // window of 9000 reads the same size whole.
  struct {
    std::string bytes;
    uint32_t window;
    int32_t pos;
    uint32_t buffer_size;
  } cases[] = {
      {"", 0, 0, 1},                         // loads as one line feed
      {std::string(100, 'a'), 0, 0, 100},    // read whole
      {std::string(9000, 'b'), 0, -1, 8192}, // through the default window
      {std::string(9000, 'c'), 9000, 0, 9000},
  };
  for (auto& c : cases) {
    // Taken before the reader is allocated, so the free at the end must give back the reader
    // itself as well as its buffers.
    uint32_t used = f_.pool()->used;
    ZkFileReader* r = eng_filereader_alloc(f_.ctx());
    ASSERT_NE(r, nullptr);
    auto p = path("t.txt", c.bytes);
    ASSERT_EQ(eng_filereader_open(f_.ctx(), r, c.window, p.data(), 0), 0);
    EXPECT_EQ(r->size, c.bytes.size());
    EXPECT_EQ(r->window_pos, c.pos);
    EXPECT_EQ(r->buffer_size, c.buffer_size);
    EXPECT_EQ(r->items.capacity, 20u);
    EXPECT_EQ(r->items.step, 10u);
    EXPECT_EQ(zktest::open_files(), c.pos == -1 ? 1 : 0);  // only a window keeps the file open
    std::string held(reinterpret_cast<char*>(r->buffer), r->fill);
    // A windowed reader has no expected text at this point, so held is compared with itself; the
    // other cases compare real contents.
    EXPECT_EQ(held, c.bytes.empty() ? "\n" : c.pos == 0 ? c.bytes : held);
    eng_filereader_free(f_.ctx(), r);
    EXPECT_EQ(zktest::open_files(), 0);
    EXPECT_EQ(f_.pool()->used, used);
  }

  // Windows move over the file; the last one is short.
  std::string text;
  for (int i = 0; i < 9000; ++i) text += static_cast<char>('a' + i % 26);
  auto p = path("w.txt", text);
  ZkFileReader* r = eng_filereader_alloc(f_.ctx());
  ASSERT_EQ(eng_filereader_open(f_.ctx(), r, 4096, p.data(), 0), 0);
  EXPECT_EQ(eng_filereader_load(f_.ctx(), r, 0), 4096);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(r->buffer), r->fill), text.substr(0, 4096));
  // Only 9000 - 8000 = 1000 bytes remain of the 4096 asked for. A start equal to the file size is
  // already out of range and gives -252.
  EXPECT_EQ(eng_filereader_load(f_.ctx(), r, 8000), 1000);
  EXPECT_EQ(r->window_pos, 8000);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(r->buffer), r->fill), text.substr(8000));
  EXPECT_EQ(eng_filereader_load(f_.ctx(), r, 9000), -252);
  eng_filereader_free(f_.ctx(), r);
}

TEST_F(FileReaderTest, FailuresLeaveNoHandleOrMemory) {
  ZkFileReader* r = eng_filereader_alloc(f_.ctx());
  ASSERT_NE(r, nullptr);
  uint32_t used = f_.pool()->used;
  auto missing = zktest::u16(dir_ + "/none.txt");
  EXPECT_EQ(eng_filereader_open(f_.ctx(), r, 0, missing.data(), 0), -2);
  auto directory = zktest::u16(dir_);
  EXPECT_EQ(eng_filereader_open(f_.ctx(), r, 0, directory.data(), 0), -2);
  auto devnull = zktest::u16("/dev/zero");
  EXPECT_EQ(eng_filereader_open(f_.ctx(), r, 0, devnull.data(), 0), -2);
  EXPECT_EQ(eng_filereader_open(f_.ctx(), nullptr, 0, missing.data(), 0), -252);
  EXPECT_EQ(eng_filereader_open(f_.ctx(), r, 0, nullptr, 0), -252);
  // The path length, when given, is the length used.
  auto p = path("abc.txt", "hello");
  auto longer = zktest::u16(dir_ + "/abc.txtXYZ");
  // Taking 4 off the size drops "XYZ" and the terminating zero, which leaves the path of abc.txt.
  EXPECT_EQ(eng_filereader_open(f_.ctx(), r, 0, longer.data(), static_cast<int32_t>(longer.size() - 4)), 0);
  EXPECT_EQ(r->size, 5u);
  eng_filereader_free(f_.ctx(), r);

  r = eng_filereader_alloc(f_.ctx());
  // Measured after the reader exists, so that only what the failing open itself takes is compared.
  used = f_.pool()->used;
  f_.viewer()->document = nullptr;
  EXPECT_EQ(eng_filereader_open(f_.ctx(), r, 0, p.data(), 0), -255);
  EXPECT_EQ(zktest::open_files(), 0);
  EXPECT_EQ(f_.pool()->used, used);
  eng_filereader_free(f_.ctx(), r);
}

// A book container stand-in: resources by name.
std::map<std::string, std::string>& g_book = zktest::book;
const ZkBookResourceOps& kBook = zktest::kMemoryBook;

// Puts the high byte first: 100 becomes 00 00 00 64 in hex. The braces build the string from four
// chars, so zero bytes are kept.
std::string be32(uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

TEST_F(FileReaderTest, ResourceSizesByNameForm) {
  f_.globals()->book_resources = &kBook;
  // After the version and the part count, big.jpg has four words for each part. A part's size is
  // the second plus the fourth: 100 + 5 = 105 for part 0 and 30 + 4 = 34 for part 1.
  g_book = {{"img/a.png", std::string(321, 'x')},
            {"big.jpg", "1.10" + be32(2) + be32(0) + be32(100) + be32(7) + be32(5) + be32(200) + be32(30) +
                            be32(0) + be32(4)},
            {"old.jpg", "1.00" + be32(1) + be32(0) + be32(1) + be32(2) + be32(3)}};
  EXPECT_EQ(eng_resource_size(f_.ctx(), 1, "img/a.png"), 321);
  EXPECT_EQ(eng_resource_size(f_.ctx(), 1, "big.jpg:DIV0"), 105);
  EXPECT_EQ(eng_resource_size(f_.ctx(), 1, "big.jpg:DIV1"), 34);
  EXPECT_EQ(eng_resource_size(f_.ctx(), 1, "big.jpg:CDI:DIV1"), 34);
  EXPECT_EQ(f_.viewer()->abort_status, 0);

  uint32_t a, b, c, d;
  EXPECT_EQ(eng_div_part_info(f_.ctx(), 1, "big.jpg", 1, &a, &b, &c, &d), 0);
  EXPECT_EQ(a, 200u);
  EXPECT_EQ(d, 4u);
  // Parts count from 0, so 2 is past the end of a two-part table.
  EXPECT_EQ(eng_div_part_info(f_.ctx(), 1, "big.jpg", 2, &a, &b, &c, &d), -194);
  EXPECT_EQ(eng_div_part_info(f_.ctx(), 1, "old.jpg", 0, &a, &b, &c, &d), -20);
  EXPECT_EQ(eng_div_part_info(f_.ctx(), 1, "none.jpg", 0, &a, &b, &c, &d), -194);
  EXPECT_EQ(eng_div_part_info(f_.ctx(), 1, nullptr, 0, &a, &b, &c, &d), -255);

  // A part table the document knows is used before the resource's own header;
  // a part it does not list is read from the header.
  const uint32_t table[] = {1, 2, 3, 40, 5, 6, 7, 8};
  // The count of 1 takes just the first four words, so part 0 has size 2 + 40 = 42 and part 1
  // still comes from the header. For tiles.mig both rows count, and part 1 has 6 + 8 = 14.
  ASSERT_EQ(eng_div_part_table_add(f_.ctx(), "big.jpg", 1, table), 0);
  ASSERT_EQ(eng_div_part_table_add(f_.ctx(), "tiles.mig", 2, table), 0);
  EXPECT_EQ(eng_div_part_info(f_.ctx(), 1, "big.jpg", 0, &a, &b, &c, &d), 0);
  EXPECT_EQ(d, 40u);
  EXPECT_EQ(eng_resource_size(f_.ctx(), 1, "big.jpg:DIV0"), 42);
  EXPECT_EQ(eng_div_part_info(f_.ctx(), 1, "big.jpg", 1, &a, &b, &c, &d), 0);
  EXPECT_EQ(a, 200u);
  EXPECT_EQ(eng_resource_size(f_.ctx(), 1, "tiles.mig:DIV1"), 14);  // not in the book at all
  EXPECT_EQ(eng_div_part_tables_free(f_.ctx()), 0);
  EXPECT_EQ(eng_resource_size(f_.ctx(), 1, "big.jpg:DIV0"), 105);

  // A failure is recorded once in the viewer; a missing resource raises its flag.
  EXPECT_EQ(eng_resource_size(f_.ctx(), 1, "missing.png"), -1);
  EXPECT_EQ(f_.viewer()->abort_status, -23);
  EXPECT_EQ(f_.viewer()->missing_resource, 1);
  EXPECT_EQ(eng_resource_size(f_.ctx(), 1, "old.jpg:DIV0"), -1);
  // The first failure wins: old.jpg fails for another reason, yet -23 stays until the status is
  // cleared.
  EXPECT_EQ(f_.viewer()->abort_status, -23);
  f_.viewer()->abort_status = 0;
  EXPECT_EQ(eng_resource_size(f_.ctx(), 1, "../img/a.png"), -1);  // never reaches the container
  EXPECT_EQ(eng_resource_size(f_.ctx(), 1, nullptr), -1);

  // Local files: only names the host or the engine made.
  zktest::write_file(dir_ + "/local.bin", std::string(77, 'l'));
  std::string local = dir_ + "/local.bin:LOCAL";
  EXPECT_EQ(eng_resource_size(f_.ctx(), 1, local.c_str()), -1);
  uint16_t* p16 = nullptr;
  EXPECT_EQ(eng_local_path(f_.ctx(), local.c_str(), &p16), -255);
  // Registration takes the full name with its suffix; until then both the size and the path query
  // refuse it.
  ASSERT_EQ(eng_local_name_register(f_.ctx(), local.c_str()), 0);
  EXPECT_EQ(eng_resource_size(f_.ctx(), 1, local.c_str()), 77);
  EXPECT_EQ(eng_local_path(f_.ctx(), local.c_str(), &p16), 0);
  EXPECT_EQ(p16[0], '/');
  eng_pool_free(f_.pool(), p16);
  uint8_t bytes[8] = {};
  // Reading 8 bytes from offset 70 of a 77-byte file returns the 7 that are left.
  EXPECT_EQ(eng_resource_read(f_.ctx(), 1, local.c_str(), 70, bytes, 8), 7);
  EXPECT_EQ(bytes[0], 'l');
  std::string dirname = dir_ + ":LOCAL";
  ASSERT_EQ(eng_local_name_register(f_.ctx(), dirname.c_str()), 0);
  EXPECT_EQ(eng_resource_size(f_.ctx(), 1, dirname.c_str()), -1);  // a directory is not a file
  EXPECT_EQ(eng_local_name_register(f_.ctx(), "no-suffix"), -255);
  EXPECT_EQ(zktest::open_files(), 0);
  f_.globals()->book_resources = nullptr;
}

}  // namespace
