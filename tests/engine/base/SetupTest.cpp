#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "engine/compose/zkcompose.h"
#include "engine/zkengine.h"
#include "engine/command/zkcommand.h"
#include "tests/engine/support/ComposeFakes.h"
#include "tests/engine/support/EngineFixture.h"
#include "tests/engine/support/HostFiles.h"

namespace {

BookProfile read_profile(zktest::EngineFixture& f, const std::string& text, int* result = nullptr) {
  BookProfile p;
  eng_profile_init(&p);
  int r = eng_profile_read(f.ctx(), &p, text.data(), static_cast<int32_t>(text.size()));
  if (result) *result = r;
  return p;
}

TEST(Profile, KeysValuesAndDefaults) {
  zktest::EngineFixture f(64 * 1024);
  struct {
    std::string text;
    const char* tool;
    int32_t windows, epub;
  } cases[] = {
      {"", nullptr, 1, 0},
      {"no equals here\nnor here", nullptr, 1, 0},
      {"tool_info=Maker 2.1\r\nuse_ms_windows=no\r\nepub_content=yes", "Maker 2.1", 0, 1},
      {"epub_content=maybe\nuse_ms_windows=yes", nullptr, 1, 0},
      {"Epub_content=yes\nepub_content =yes\nunknown=1", nullptr, 1, 0},  // keys are whole and exact
      {"tool_info=a=b\rtool_info=c", "c", 1, 0},
      {"\n\n\rtool_info=\n", "", 1, 0},
  };
  uint32_t used = f.pool()->used;
  for (auto& c : cases) {
    int r = -1;
    BookProfile p = read_profile(f, c.text, &r);
    EXPECT_EQ(r, 0) << c.text;
    if (c.tool) {
      ASSERT_NE(p.tool_name, nullptr) << c.text;
      EXPECT_STREQ(p.tool_name, c.tool);
    } else {
      EXPECT_EQ(p.tool_name, nullptr) << c.text;
    }
    EXPECT_EQ(p.use_ms_windows, c.windows) << c.text;
    EXPECT_EQ(p.epub_content, c.epub) << c.text;
    eng_profile_free(f.ctx(), &p);
    EXPECT_EQ(f.pool()->used, used);
  }
  // The length bounds the text; nothing after it is read.
  BookProfile p;
  eng_profile_init(&p);
  EXPECT_EQ(eng_profile_read(f.ctx(), &p, "epub_content=yes", 15), 0);
  EXPECT_EQ(p.epub_content, 0);
  EXPECT_EQ(eng_profile_read(f.ctx(), &p, "epub_content=yes", 0), 0);
  EXPECT_EQ(eng_profile_read(f.ctx(), nullptr, "x", 1), -255);
  EXPECT_EQ(eng_profile_yes_no("yes", 7), 1);
  EXPECT_EQ(eng_profile_yes_no("no", 7), 0);
  EXPECT_EQ(eng_profile_yes_no("YES", 7), 7);
  EXPECT_EQ(eng_profile_yes_no(nullptr, 7), 7);

  // Out of memory: -17 and nothing kept.
  f.pool()->growable = 0;
  std::vector<void*> hog;
  while (void* q = eng_pool_alloc(f.pool(), 64)) hog.push_back(q);
  while (void* q = eng_pool_alloc(f.pool(), 8)) hog.push_back(q);
  used = f.pool()->used;
  int r = 0;
  BookProfile full = read_profile(f, "tool_info=x", &r);
  EXPECT_EQ(r, -17);
  EXPECT_EQ(f.globals()->last_error, -17);
  EXPECT_EQ(full.tool_name, nullptr);
  EXPECT_EQ(f.pool()->used, used);
  for (void* q : hog) eng_pool_free(f.pool(), q);
  f.pool()->growable = 1;
}

// Two lists: the sets a book may declare and open with, and the sets whose
// information texts are served whole; the 2004 set is only in the second.
TEST(Profile, TheOpenAndTheInformationTextsKeepTheirOwnCharacterSets) {
  struct {
    const char* list;
    bool opens;
    uint32_t served;
  } cases[] = {
      {"JIS X 0201", true, 0},
      {"JIS X 0201,JIS X 0208:1997", true, 0},
      {"JIS X 0208:1997, ISO 8859-1 ,ISO 646-IRV", true, 0},
      {"ISO 8859-9,ISO 8859-10,ISO 8859-15", true, 1},
      {" ISO 8859-1 , ISO 646-IRV", true, 1},
      {"", true, 1},
      {"JIS X 0201,X-SH-JIS 0213:2004", false, 0},
      {"X-SH-JIS 0213:2004", false, 1},
      {"X-SH-JIS 0213:2004,ISO 8859-15", false, 1},
      {"JIS X 0208", false, 0},  // names are compared whole
      {"ISO 8859-1x", false, 0},
      {"jis x 0201", false, 0},
  };
  for (auto& c : cases) {
    uint32_t out = 9;
    EXPECT_EQ(eng_charsets_supported(c.list, &out), 0);
    EXPECT_EQ(out, c.served) << c.list;
    EXPECT_EQ(eng_book_charsets_check(c.list), c.opens ? 0 : -130) << c.list;
  }
  uint32_t out = 0;
  EXPECT_EQ(eng_charsets_supported(nullptr, &out), -255);
  EXPECT_EQ(eng_book_charsets_check(nullptr), 0);
}

int64_t fixed_clock() {
  std::tm t{};
  t.tm_year = 2024 - 1900;
  t.tm_mon = 1;
  t.tm_mday = 29;
  t.tm_hour = 7;
  t.tm_min = 5;
  t.tm_sec = 9;
  t.tm_isdst = -1;
  return static_cast<int64_t>(std::mktime(&t));
}

TEST(Bookmarks, TimeStampsNamesAndComments) {
  eng_clock_set(fixed_clock);
  char stamp[20];
  EXPECT_EQ(eng_iso_timestamp(stamp, sizeof stamp), 0);
  EXPECT_STREQ(stamp, "2024-02-29T07:05:09");
  char small[8];
  EXPECT_EQ(eng_iso_timestamp(small, sizeof small), 0);
  EXPECT_STREQ(small, "2024-02");
  eng_clock_set(nullptr);
  EXPECT_EQ(eng_iso_timestamp(stamp, sizeof stamp), 0);
  EXPECT_EQ(std::string(stamp).size(), 19u);

  zktest::EngineFixture f(64 * 1024);
  uint32_t used = f.pool()->used;
  BookmarkEntry* e = eng_bookmark_entry_new(f.ctx());
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->comment, nullptr);
  std::vector<uint16_t> name(63, 'n');
  name.push_back(0);
  EXPECT_EQ(eng_bookmark_entry_name(e, name.data()), 0);
  EXPECT_EQ(e->name[62], 'n');
  EXPECT_EQ(e->name[63], 0);
  name.insert(name.begin(), 'm');  // 64 units
  EXPECT_EQ(eng_bookmark_entry_name(e, name.data()), -255);
  EXPECT_EQ(e->name[0], 'n');
  EXPECT_EQ(eng_bookmark_comment_set(f.ctx(), e, "first"), 0);
  EXPECT_EQ(eng_bookmark_comment_set(f.ctx(), e, "second"), 0);
  EXPECT_STREQ(e->comment, "second");
  EXPECT_EQ(eng_bookmark_comment_free(f.ctx(), e), 0);
  EXPECT_EQ(e->comment, nullptr);
  eng_pool_free(f.pool(), e);
  EXPECT_EQ(f.pool()->used, used);
}

std::string narrow(const uint16_t* s) {
  std::string out;
  for (; *s; ++s) out += static_cast<char>(*s);
  return out;
}

TEST(SideFiles, PathsBesideTheBookOrInTheirLocation) {
  zktest::EngineFixture f(64 * 1024);
  uint16_t out[128];
  EXPECT_EQ(eng_sidecar_path(f.ctx(), out, sizeof out, ".udt"), -255);  // no document
  DocumentRecord document{};
  f.viewer()->document = &document;
  std::string dir = zktest::temp_dir();
  ASSERT_EQ(::mkdir((dir + "/my.books").c_str(), 0700), 0);
  struct {
    std::string book, location, suffix, want;
  } cases[] = {
      {"/books/novel.zbf", "", ".udt", "/books/novel.udt"},
      {"C:\\books\\novel.zbf", "", ".cop", "C:\\books\\novel.cop"},
      {"/home/u/.local/book", "", ".udt", "/home/u/.local/book.udt"},  // a dotted directory is no extension
      {"/books/novel.zbf", dir, ".udt", dir + "/novel.udt"},
      {"/books/novel.zbf", dir + "/", ".udt", dir + "/novel.udt"},
      {"/books/novel.zbf", dir + "/my.books", ".cop", dir + "/my.books/novel.cop"},  // asked of the file system
      {"/books/novel.zbf", "/keep/saved.udt", ".udt", "/keep/saved.udt"},  // names the file itself
      {"/books/novel.zbf", "/keep/state", ".cop", "/keep/state.cop"},
  };
  for (auto& c : cases) {
    std::vector<uint16_t> book = zktest::u16(c.book);
    document.path = book.data();
    std::vector<uint16_t> location = zktest::u16(c.location);
    bool udt = c.suffix == ".udt";
    f.viewer()->udt_location = udt && !c.location.empty() ? location.data() : nullptr;
    f.viewer()->state_location = !udt && !c.location.empty() ? location.data() : nullptr;
    ASSERT_EQ(eng_sidecar_path(f.ctx(), out, sizeof out, c.suffix.c_str()), 0) << c.book << " " << c.location;
    EXPECT_EQ(narrow(out), c.want);
  }
  // Too long for the buffer: -255 and nothing left in it.
  std::vector<uint16_t> long_book = zktest::u16("/books/" + std::string(200, 'n') + ".zbf");
  document.path = long_book.data();
  f.viewer()->udt_location = nullptr;
  EXPECT_EQ(eng_sidecar_path(f.ctx(), out, sizeof out, ".udt"), -255);
  EXPECT_EQ(out[0], 0);
  std::vector<uint16_t> short_book = zktest::u16("/b/x.zbf");
  document.path = short_book.data();
  EXPECT_EQ(eng_sidecar_path(f.ctx(), out, 16, ".udt"), -255);  // "/b/x.udt" needs 9 units and a terminator
  EXPECT_EQ(eng_sidecar_path(f.ctx(), out, 20, ".udt"), 0);
  f.viewer()->document = nullptr;
}

}  // namespace
