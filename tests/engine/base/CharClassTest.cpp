#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/zkengine.h"
#include "tests/engine/support/EngineFixture.h"

namespace {

TEST(CharClass, BuiltInRuleAndBookTable) {
  struct {
    uint32_t code;
    uint8_t cls;
  } cases[] = {
      {0x41, 1},      {0x7E, 1},      {0x7F, 0},      {0xA5, 1},      {0x203E, 1},    {0xFF61, 1},
      {0xFF9F, 1},    {0xFFA0, 0},    {0x3041, 0x10}, {0x3042, 0},    {0x30F6, 0x10}, {0x30FC, 0x09},
      {0x30FD, 0},    {0x4E00, 0},    {0xFF07, 0},    {0xFF08, 1},    {0x2018, 0x50}, {0x201C, 0x50},
      {0x2019, 0x94}, {0x201D, 0x94}, {0x2010, 1},    {0x2500, 1},    {0x254B, 1},    {0x254C, 0},
      {0x3008, 1},    {0x3012, 0},    {0xFFE3, 1},    {0x3001, 0x30}, {0xFF0E, 0x30}, {0xFF5E, 0x09},
      {0xFF5C, 1},    {0x10000, 0},
  };
  for (auto& c : cases) EXPECT_EQ(eng_char_class(c.code), c.cls) << std::hex << c.code;

  std::vector<uint8_t> table(65536, 0);
  table[0x3042] = 7;
  EXPECT_EQ(eng_char_class_book(table.data(), 0x3042), 7);
  EXPECT_EQ(eng_char_class_book(table.data(), 0x10000), 0);
  EXPECT_EQ(eng_char_class_book(nullptr, 0x3042), 0);
}

// The class pages are the default availability template: every character
// the Shift_JIS conversion can write must be ordinary, whatever its page.
TEST(CharClass, ClassPagesFollowTheEncodingTables) {
  uint8_t* const* pages = eng_char_class_pages();
  uint32_t held = 0;
  for (uint32_t u = 0x20; u <= 0xFFFF; ++u) {
    uint16_t unit = static_cast<uint16_t>(u), back = 0;
    uint8_t bytes[4] = {};
    uint32_t n = eng_sjis_put_char(&unit, bytes, sizeof bytes);
    if (n == 0 || (n == 1 && bytes[0] == 0x20 && u != 0x20)) continue;
    if (eng_sjis_get_char(bytes, &back) == 0 || back != u) continue;
    ++held;
    bool fixed = (u >= 0x0300 && u <= 0x036F) || u == 0x3004 || (u >= 0x3016 && u <= 0x303F) ||
                 (u >= 0x7F && u <= 0x9F);
    ASSERT_NE(pages[u >> 8], nullptr) << std::hex << u;
    if (!fixed) {
      EXPECT_EQ(pages[u >> 8][u & 0xFF], 0) << std::hex << u;
    }
  }
  EXPECT_GT(held, 10000u);
  for (uint32_t high : {0x24u, 0x32u, 0x33u, 0x34u, 0x9Fu, 0xE0u, 0xFFu}) EXPECT_NE(pages[high], nullptr);
  EXPECT_EQ(pages[0xA0], nullptr);  // Yi syllables: no page, so external
  EXPECT_EQ(pages[0x00][0x01], 2);
  EXPECT_EQ(pages[0x00][0x7F], 2);
  EXPECT_EQ(pages[0x00]['\t'], 0);
  EXPECT_EQ(pages[0x00]['A'], 0);
  EXPECT_EQ(pages[0x03][0x91], 0);  // Greek capital alpha
  EXPECT_EQ(pages[0x03][0x00], 1);  // a combining mark
  EXPECT_EQ(pages[0x30][0x00], 0);
  EXPECT_EQ(pages[0x30][0x04], 1);
  EXPECT_EQ(pages[0x30][0x16], 1);
  EXPECT_EQ(pages[0x30][0x42], 0);
  EXPECT_EQ(pages[0x24][0x60], 0);  // circled digit one
}

TEST(CharClass, AvailabilityQueries) {
  zktest::EngineFixture f(256 * 1024);
  f.mark('#');
  f.mark(0x3044);
  uint32_t out = 9;
  EXPECT_EQ(eng_char_available(f.ctx(), 0x3042, nullptr), -255);
  EXPECT_EQ(eng_char_available(f.ctx(), 0x3042, &out), 0);
  EXPECT_EQ(out, 1u);
  EXPECT_EQ(eng_char_available(f.ctx(), 0x3044, &out), 0);
  EXPECT_EQ(out, 0u);
  EXPECT_EQ(eng_char_available(f.ctx(), 0x4E00, &out), 0);  // page absent
  EXPECT_EQ(out, 0u);
  // Without a viewer there are no pages: nothing is available.
  ViewerRecord* viewer = f.globals()->viewer;
  f.globals()->viewer = nullptr;
  out = 9;
  EXPECT_EQ(eng_char_available(f.ctx(), 0x3042, &out), 0);
  EXPECT_EQ(out, 0u);
  f.globals()->viewer = viewer;

  const std::string text = "ab\xE3\x81\x82#\xE3\x81\x84";
  auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  EXPECT_EQ(eng_utf8_first_unavailable(f.ctx(), bytes, text.size(), &out), 1);
  EXPECT_EQ(out, 5u);
  EXPECT_EQ(eng_utf8_first_unavailable(f.ctx(), bytes, 5, &out), 0);
  EXPECT_EQ(out, 5u);

  uint8_t* kept = nullptr;
  uint16_t* units = nullptr;
  uint32_t nk = 0, nu = 0;
  EXPECT_EQ(eng_utf8_split_available(f.ctx(), bytes, text.size(), &kept, &nk, &units, &nu), 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(kept)), "ab\xE3\x81\x82");
  EXPECT_EQ(nk, 5u);
  ASSERT_EQ(nu, 4u);  // counted in bytes
  EXPECT_EQ(units[0], '#');
  EXPECT_EQ(units[1], 0x3044);
  EXPECT_EQ(units[2], 0);
  eng_pool_free(f.pool(), kept);
  eng_pool_free(f.pool(), units);

  EXPECT_EQ(eng_utf8_split_available(f.ctx(), bytes, 5, &kept, &nk, &units, &nu), 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(kept), nk), "ab\xE3\x81\x82");
  EXPECT_EQ(units, nullptr);
  EXPECT_EQ(nu, 0u);
  eng_pool_free(f.pool(), kept);
  EXPECT_EQ(eng_utf8_split_available(f.ctx(), bytes, 0, &kept, &nk, &units, &nu), 0);
  EXPECT_EQ(kept, nullptr);
  EXPECT_EQ(units, nullptr);

  // Out of memory: -17, nothing kept.
  f.pool()->growable = 0;
  std::vector<void*> hog;
  while (void* p = eng_pool_alloc(f.pool(), 256)) hog.push_back(p);
  while (void* p = eng_pool_alloc(f.pool(), 8)) hog.push_back(p);
  uint32_t used = f.pool()->used;
  EXPECT_EQ(eng_utf8_split_available(f.ctx(), bytes, text.size(), &kept, &nk, &units, &nu), -17);
  EXPECT_EQ(f.globals()->last_error, -17);
  EXPECT_EQ(kept, nullptr);
  EXPECT_EQ(f.pool()->used, used);
  for (void* p : hog) eng_pool_free(f.pool(), p);
  f.pool()->growable = 1;
}

TEST(CharClass, PagesCopiedFreedAndOutOfMemory) {
  zktest::EngineFixture f(256 * 1024);
  uint8_t* table[256];
  for (auto& p : table) p = reinterpret_cast<uint8_t*>(1);
  eng_char_pages_clear(table);
  for (auto* p : table) EXPECT_EQ(p, nullptr);

  uint32_t used = f.pool()->used;
  ASSERT_EQ(eng_char_pages_copy_default(f.ctx(), table), 0);
  uint8_t* const* source = eng_char_class_pages();
  for (uint32_t i = 0; i < 256; ++i) {
    ASSERT_EQ(table[i] != nullptr, source[i] != nullptr) << i;
    if (table[i]) {
      EXPECT_NE(table[i], source[i]);  // a copy of its own
      EXPECT_EQ(std::string(reinterpret_cast<char*>(table[i]), 256),
                std::string(reinterpret_cast<char*>(source[i]), 256));
    }
  }
  table[0x30][0x42] = 1;  // a viewer's change stays in its copy
  EXPECT_EQ(source[0x30][0x42], 0);
  eng_char_pages_free(f.ctx(), table);
  for (auto* p : table) EXPECT_EQ(p, nullptr);
  EXPECT_EQ(f.pool()->used, used);

  f.pool()->growable = 0;
  std::vector<void*> hog;
  while (void* p = eng_pool_alloc(f.pool(), 4096)) hog.push_back(p);
  for (int i = 0; i < 8; ++i)
    if (void* p = eng_pool_alloc(f.pool(), 256)) hog.push_back(p);
  used = f.pool()->used;
  EXPECT_EQ(eng_char_pages_copy_default(f.ctx(), table), -17);
  EXPECT_EQ(f.globals()->last_error, -17);
  for (auto* p : table) EXPECT_EQ(p, nullptr);
  EXPECT_EQ(f.pool()->used, used);
  for (void* p : hog) eng_pool_free(f.pool(), p);
  f.pool()->growable = 1;
}

}  // namespace
