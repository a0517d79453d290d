#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/compose/zkcompose.h"
#include "engine/command/zkcommand.h"
#include "engine/zkengine.h"
#include "tests/engine/support/EngineFixture.h"
#include "tests/engine/support/HostFiles.h"
#include "tools/keyindex/KeyIndexWriter.h"

namespace {

// The book's resources, and how often each was read.
std::map<std::string, std::string> g_files;
std::map<std::string, int> g_reads;

int32_t size_of(ZkEngineContext*, void*, uint32_t, const char* name) {
  auto it = g_files.find(name);
  return it == g_files.end() ? -23 : static_cast<int32_t>(it->second.size());
}
int32_t read_of(ZkEngineContext*, void*, uint32_t, const char* name, uint32_t offset, uint8_t* buffer,
                uint32_t count) {
  auto it = g_files.find(name);
  if (it == g_files.end()) return -23;
  ++g_reads[name];
  if (offset >= it->second.size()) return 0;
  std::string part = it->second.substr(offset, count);
  std::copy(part.begin(), part.end(), buffer);
  return static_cast<int32_t>(part.size());
}
const ZkBookResourceOps kBook = {size_of, read_of};

std::string sjis(const std::string& utf8) {
  std::vector<uint16_t> u = zktest::u16(utf8);
  std::string out(3 * u.size() + 3, '\0');
  uint32_t n = eng_utf16_to_sjis(u.data(), 0, reinterpret_cast<uint8_t*>(out.data()), out.size());
  out.resize(n);
  return out;
}

std::string units(const uint16_t* s) {
  std::string out;
  for (; s && *s; ++s) {
    uint16_t u = *s;
    if (u < 0x80) {
      out += static_cast<char>(u);
    } else {
      out += static_cast<char>(0xE0 | u >> 12);
      out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (u & 0x3F));
    }
  }
  return out;
}

// Entries in collation order: letters, then kana by the syllabary, then
// other characters.
const std::vector<std::pair<std::string, std::string>> kEntries = {
    {"ABC", "d-abc"},           {"ABD", "d-abd"},       {"あい", "d-ai"},        {"あいう", "d-aiu"},
    {"あお", "d-ao"},           {"か", "d-ka"},         {"かき", "d-kaki"},      {"がっこう", "d-gakkou"},
    {"がっこうせい", "d-gs"},   {"き", "d-ki"},         {"さくら", "d-sakura"}, {"ら", "d-ra"},
    {"漢和", "d-kanwa"},        {"漢字", "d-kanji"},
};

zktools::KeyIndexSpec spec_for(bool shift_jis) {
  zktools::KeyIndexSpec spec;
  spec.key_encoding = shift_jis ? "Shift_JIS" : "utf-8";
  spec.data_encoding = "UTF-8";
  spec.fields = {"headword", "body"};
  spec.options[2] = 0xC0;  // fold full-width digits and letters
  spec.options[3] = 0x80;  // half-width kana become full-width
  spec.entries_per_block = 3;
  for (auto& [key, data] : kEntries) spec.entries.push_back({shift_jis ? sjis(key) : key, data});
  return spec;
}

void install(const zktools::KeyIndexSpec& spec, const std::string& name = "dict.idx") {
  zktools::KeyIndexFiles files = zktools::write_key_index(spec);
  g_files[name] = files.index;
  g_files[spec.block_file] = files.blocks;
  if (!spec.data_file.empty()) g_files[spec.data_file] = files.data;
}

class KeySearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_files.clear();
    g_reads.clear();
    f_.globals()->book_resources = &kBook;
    f_.viewer()->document = &document_;
    eng_keysearch_clear(&s_);
  }
  void TearDown() override { eng_keysearch_close(f_.ctx(), &s_); }

  std::vector<std::string> find(const std::string& key, uint32_t maximum = 20, int* result = nullptr,
                                uint32_t* first = nullptr) {
    std::vector<uint16_t> k = zktest::u16(key);
    uint32_t count = 0, total = 0, first_hit = 0;
    uint8_t** data = nullptr;
    int r = eng_keysearch_find(f_.ctx(), nullptr, k.data(), &s_, maximum, &count, &data, &total, &first_hit, 0);
    if (result) *result = r;
    if (first) *first = first_hit;
    std::vector<std::string> out;
    for (uint32_t i = 0; i < count; ++i) out.emplace_back(reinterpret_cast<char*>(data[i]));
    EXPECT_EQ(total, count);
    eng_pool_free(f_.pool(), data);
    return out;
  }

  zktest::EngineFixture f_{4 * 1024 * 1024};
  KeySearch s_{};
  DocumentRecord document_{};
};

using Hits = std::vector<std::string>;

TEST_F(KeySearchTest, HeaderIsReadOnceAndKept) {
  zktools::KeyIndexSpec spec = spec_for(false);
  spec.data_file = "dict.dat";
  install(spec);
  ASSERT_EQ(eng_keysearch_open(f_.ctx(), nullptr, "dict.idx", &s_), 0);
  EXPECT_EQ(s_.kind, 368);
  EXPECT_EQ(s_.count, kEntries.size());
  EXPECT_EQ(s_.options[2], 0xC0);
  EXPECT_STREQ(s_.key_encoding, "utf-8");
  ASSERT_EQ(s_.field_count, 2);
  EXPECT_STREQ(s_.field_names[1], "body");
  EXPECT_STREQ(s_.block_file, "keys.blk");
  EXPECT_STREQ(s_.data_file, "dict.dat");
  EXPECT_EQ(s_.block_size, 512u);
  EXPECT_EQ(s_.block_count, 5u);
  int reads = g_reads["dict.idx"];
  EXPECT_EQ(eng_keysearch_open(f_.ctx(), nullptr, "DICT.IDX", &s_), 0);  // the same file: not read again
  EXPECT_EQ(g_reads["dict.idx"], reads);
  EXPECT_EQ(find("あい"), Hits({"d-ai", "d-aiu"}));

  // Kind 370 carries labels and block values; kind 4464 reads like 368.
  zktools::KeyIndexSpec labelled = spec_for(false);
  labelled.kind = 370;
  labelled.labels[0] = "見出し";
  labelled.labels[1] = "Index";
  labelled.mode = 3;
  install(labelled, "labelled.idx");
  ASSERT_EQ(eng_keysearch_open(f_.ctx(), nullptr, "labelled.idx", &s_), 0);
  EXPECT_EQ(s_.block_size, 2048u);
  EXPECT_EQ(units(s_.labels[0]), "見出し");
  EXPECT_EQ(s_.block_values[2], 6u);
  EXPECT_EQ(find("かき"), Hits({"d-kaki"}));
  zktools::KeyIndexSpec wide = spec_for(false);
  wide.kind = 4464;
  install(wide, "wide.idx");
  ASSERT_EQ(eng_keysearch_open(f_.ctx(), nullptr, "wide.idx", &s_), 0);
  EXPECT_EQ(find("さ"), Hits({"d-sakura"}));
}

TEST_F(KeySearchTest, DamagedHeadersAreRefused) {
  zktools::KeyIndexSpec spec = spec_for(false);
  install(spec);
  std::string index = g_files["dict.idx"];
  uint32_t used = f_.pool()->used;
  // Every cut of the header fails cleanly.
  for (size_t n = 1; n < index.size(); ++n) {
    g_files["cut.idx"] = index.substr(0, n);
    EXPECT_EQ(eng_keysearch_open(f_.ctx(), nullptr, "cut.idx", &s_), -255) << n;
    EXPECT_EQ(s_.file, nullptr);
  }
  EXPECT_EQ(f_.pool()->used, used);
  std::string bad = index;
  bad[1] = 0x71;  // kind 369
  g_files["bad.idx"] = bad;
  EXPECT_EQ(eng_keysearch_open(f_.ctx(), nullptr, "bad.idx", &s_), -194);
  // A block count the file cannot hold is refused before it is allocated.
  zktools::KeyIndexSpec one = spec;
  one.entries.resize(1);
  std::string small = zktools::write_key_index(one).index;
  small[small.size() - 4 - 1 - 3] = '\x7F';  // high byte of the count, before the one key "ABC"
  g_files["huge.idx"] = small;
  EXPECT_EQ(eng_keysearch_open(f_.ctx(), nullptr, "huge.idx", &s_), -255);
  EXPECT_EQ(eng_keysearch_open(f_.ctx(), nullptr, "none.idx", &s_), -2);
  EXPECT_EQ(eng_keysearch_open(f_.ctx(), nullptr, "../dict.idx", &s_), -2);  // names stay in the book
  EXPECT_EQ(f_.pool()->used, used);

  // A damaged block ends the search with an error, and nothing is kept.
  ASSERT_EQ(eng_keysearch_open(f_.ctx(), nullptr, "dict.idx", &s_), 0);
  g_files["keys.blk"][512 + 8] = '\x7F';  // first entry offset of block 2 points past its end
  int r = 0;
  EXPECT_EQ(find("か", 20, &r), Hits());
  EXPECT_EQ(r, -255);
  EXPECT_EQ(s_.hits.count, 0u);

  // Unknown encodings fail the search.
  zktools::KeyIndexSpec euc = spec_for(false);
  euc.key_encoding = "EUC-JP";
  install(euc, "euc.idx");
  ASSERT_EQ(eng_keysearch_open(f_.ctx(), nullptr, "euc.idx", &s_), 0);
  EXPECT_EQ(find("か", 20, &r), Hits());
  EXPECT_EQ(r, -255);
}

TEST_F(KeySearchTest, FoldedKeysFindTheSameEntries) {
  for (bool shift_jis : {false, true}) {
    g_files.clear();
    install(spec_for(shift_jis), shift_jis ? "s.idx" : "u.idx");
    ASSERT_EQ(eng_keysearch_open(f_.ctx(), nullptr, shift_jis ? "s.idx" : "u.idx", &s_), 0);
    struct {
      const char* key;
      Hits hits;
    } cases[] = {
        {"abc", {"d-abc"}},
        {"ABC", {"d-abc"}},
        {"ａｂｃ", {"d-abc"}},
        {"AB", {"d-abc", "d-abd"}},
        {"あい", {"d-ai", "d-aiu"}},
        {"アイ", {"d-ai", "d-aiu"}},  // katakana and hiragana weigh alike
        {"ｱｲ", {"d-ai", "d-aiu"}},
        {"がっこう", {"d-gakkou", "d-gs"}},
        {"ｶﾞｯｺｳ", {"d-gakkou", "d-gs"}},  // a half-width voiced mark raises the kana
        {"かっこう", {}},                  // the voiced form is another entry
        {"か", {"d-ka", "d-kaki"}},
        {"さくら", {"d-sakura"}},
        {"ら", {"d-ra"}},
        {"ん", {}},
        {"漢字", {"d-kanji"}},  // other characters match only themselves
        {"漢", {"d-kanwa", "d-kanji"}},
    };
    for (auto& c : cases) EXPECT_EQ(find(c.key), c.hits) << c.key << (shift_jis ? " sjis" : " utf8");
    uint32_t first = 0;
    EXPECT_EQ(find("か", 1, nullptr, &first), Hits({"d-ka"}));
    EXPECT_EQ(s_.first_block, 2u);  // the third entry of block 2
    EXPECT_EQ(first, 2u);
    int r = 0;
    EXPECT_EQ(find("ーー", 20, &r), Hits());  // only prolonged marks: nothing to look up
    EXPECT_EQ(r, -255);
    eng_keysearch_close(f_.ctx(), &s_);
  }
}

TEST_F(KeySearchTest, Normalisation) {
  struct {
    const char* key;
    uint8_t f, k;
    int32_t mode;
    const char* want;
  } cases[] = {
      {"ab１２", 0x40, 0, 0, "ab12"},
      {"ab１２", 0x80, 0, 0, "AB１２"},
      {"ａＢc", 0x80, 0, 0, "ABC"},
      {"？～", 0, 0, 0, "?~"},
      {"かー", 0, 0x20, 0, "カア"},      // the mark becomes the vowel
      {"きーー", 0, 0x20, 0, "キイ"},    // once per kana
      {"かー", 0, 0, 0, "カー"},         // kept after a kana
      {"ーか", 0, 0, 0, "カ"},           // dropped elsewhere
      {"かー", 0, 0x40, 0, "カ"},
      {"ｶｰ", 0, 0x20, 0, "ｶｱ"},
      {"ぁっゃ", 0, 0x07, 0, "アツヤ"},
      {"がぱ", 0, 0x18, 0, "カハ"},
      {"ｶﾞﾊﾟ", 0, 0x80, 0, "ガパ"},
      {"ｶﾞﾊﾟ", 0, 0x90, 0, "カパ"},
      {"ｧｬｯ", 0, 0x07, 0, "ｱﾔﾂ"},
      {"ｯ", 0, 0x80, 0, "ッ"},
      {"ｯ", 0, 0x84, 0, "ツ"},
      {"ｳﾞ", 0, 0x80, 0, "ヴ"},
      {"abc", 0, 0, 5, "cba"},
  };
  for (auto& c : cases) {
    std::vector<uint16_t> k = zktest::u16(c.key);
    uint32_t n = 0;
    uint16_t* out = eng_keysearch_normalise(f_.ctx(), k.data(), c.f, c.k, c.mode, &n);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(units(out), c.want) << c.key << " f=" << int(c.f) << " k=" << int(c.k);
    eng_pool_free(f_.pool(), out);
  }
}

TEST_F(KeySearchTest, AbortAndMemory) {
  install(spec_for(false));
  ASSERT_EQ(eng_keysearch_open(f_.ctx(), nullptr, "dict.idx", &s_), 0);
  zktest::busy_polls = 0;
  zktest::busy_after = 1;  // stops after the first entry compared
  EXPECT_EQ(find("A"), Hits({"d-abc"}));
  EXPECT_EQ(f_.viewer()->abort_status, -253);
  zktest::busy_after = -1;
  f_.viewer()->abort_status = 0;

  // Out of memory while collecting: -17, no hits kept.
  f_.pool()->growable = 0;
  std::vector<void*> hog;
  while (void* p = eng_pool_alloc(f_.pool(), 1024)) hog.push_back(p);
  while (void* p = eng_pool_alloc(f_.pool(), 8)) hog.push_back(p);
  int r = 0;
  EXPECT_EQ(find("あ", 20, &r), Hits());
  EXPECT_EQ(r, -17);
  EXPECT_EQ(s_.hits.count, 0u);
  for (void* p : hog) eng_pool_free(f_.pool(), p);
  f_.pool()->growable = 1;
  EXPECT_EQ(find("あ"), Hits({"d-ai", "d-aiu", "d-ao"}));
}

TEST(KeySearchCursor, ReadsStayInBounds) {
  const uint8_t bytes[] = {0x01, 0x02, 0x00, 0x03, 'a', 'b', 'c', 0xFF};
  KeySearchCursor c;
  ASSERT_EQ(eng_keysearch_cursor_init(&c, bytes, bytes, bytes + sizeof bytes), 0);
  uint16_t u16 = 0;
  EXPECT_EQ(eng_keysearch_read_u16(&c, &u16), 0);
  EXPECT_EQ(u16, 0x0102);
  const uint8_t* s = nullptr;
  EXPECT_EQ(eng_keysearch_read_string(&c, &s, &u16), 0);
  EXPECT_EQ(u16, 3);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(s), 3), "abc");
  uint32_t u32 = 0;
  EXPECT_EQ(eng_keysearch_read_u32(&c, &u32), -255);
  uint8_t u8 = 0;
  EXPECT_EQ(eng_keysearch_read_u8(&c, &u8), 0);
  EXPECT_EQ(u8, 0xFF);
  EXPECT_EQ(eng_keysearch_read_u8(&c, &u8), -255);
  c.current = bytes;
  c.end = bytes + 5;  // a string whose length passes the end
  EXPECT_EQ(eng_keysearch_skip_string(&c), -255);
  EXPECT_EQ(c.current, bytes);
  EXPECT_EQ(eng_keysearch_cursor_init(&c, bytes + 2, bytes, bytes + 8), -255);
}

}  // namespace
