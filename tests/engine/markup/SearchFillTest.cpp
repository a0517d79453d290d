// A search page's key looked up in its region's index: the candidates a key
// type finds, the result lines a page shows and when the page searches again.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/compose/zkcompose.h"
#include "engine/markup/searchfill.h"
#include "engine/markup/zkmarkup.h"
#include "engine/zkengine.h"
#include "tests/engine/markup/TextFixture.h"
#include "tests/engine/support/HostFiles.h"
#include "tools/keyindex/KeyIndexWriter.h"

namespace {

std::map<std::string, std::string> g_files;

int32_t size_of(ZkEngineContext*, void*, uint32_t, const char* name) {
  auto it = g_files.find(name);
  return it == g_files.end() ? -23 : static_cast<int32_t>(it->second.size());
}
int32_t read_of(ZkEngineContext*, void*, uint32_t, const char* name, uint32_t offset, uint8_t* buffer,
                uint32_t count) {
  auto it = g_files.find(name);
  if (it == g_files.end()) return -23;
  if (offset >= it->second.size()) return 0;
  std::string part = it->second.substr(offset, count);
  std::copy(part.begin(), part.end(), buffer);
  return static_cast<int32_t>(part.size());
}
const ZkBookResourceOps kBook = {size_of, read_of};

void install(const std::string& name, const std::vector<std::pair<std::string, std::string>>& entries) {
  zktools::KeyIndexSpec spec;
  spec.fields = {"headword"};
  spec.entries_per_block = 3;
  spec.block_file = name + ".blk";
  for (auto& [key, data] : entries) spec.entries.push_back({key, data});
  zktools::KeyIndexFiles files = zktools::write_key_index(spec);
  g_files[name] = files.index;
  g_files[spec.block_file] = files.blocks;
}

class SearchFill : public zktest::TextFixture {
 protected:
  void SetUp() override {
    TextFixture::SetUp();
    g_files.clear();
    f_.globals()->book_resources = &kBook;
    for (uint32_t page : {0x00u, 0x20u, 0x30u}) f_.viewer()->char_pages[page] = shown_;
    item_->page_width = 300;
    eng_keysearch_clear(&index_);
    install("n.idx", {{"あい", "ai"}, {"あいう", "aiu"}, {"あいこ", "aiko"}, {"か", "ka"}, {"さくら", "sakura"}});
    install("w.idx", {{"あ?", "wild"}});
    page_ = doc_search_page_new(f_.ctx());
    ASSERT_EQ(doc_search_page_init(f_.ctx(), page_), 0);
    page_->header.owner = item_;
    KeyInputRegion* region = doc_region_new(f_.ctx());
    ASSERT_EQ(doc_region_init(region), 0);
    region->sources[SEARCH_SRC_N] = eng_strdup(f_.ctx(), "n.idx");
    region->sources[SEARCH_SRC_W] = eng_strdup(f_.ctx(), "w.idx");
    ASSERT_EQ(eng_array_append(f_.ctx(), &page_->regions, region), 0);
  }
  void TearDown() override {
    EXPECT_EQ(eng_keysearch_close(f_.ctx(), &index_), 0);
    EXPECT_EQ(doc_search_page_free(f_.ctx(), page_), 0);
    for (uint8_t*& p : f_.viewer()->char_pages) p = nullptr;
    f_.globals()->book_resources = nullptr;
    TextFixture::TearDown();
  }
  void type(const std::string& key) {
    if (page_->key) eng_pool_free(f_.pool(), page_->key);
    std::vector<uint16_t> k = zktest::u16(key);
    k.push_back(0);
    page_->key = static_cast<uint16_t*>(eng_pool_alloc(f_.pool(), uint32_t(k.size() * 2)));
    std::copy(k.begin(), k.end(), page_->key);
    page_->mode = 1;
  }
  std::vector<std::string> lines() {
    std::vector<std::string> out;
    for (uint32_t i = 0; i < page_->results.count; ++i) {
      std::string s;
      const RunList* runs = static_cast<SearchLine*>(page_->results.items[i])->runs;
      for (uint32_t j = 0; j < runs->items.count; ++j)
        s += static_cast<char>(reinterpret_cast<const CharNode*>(runs->items.items[j])->code);
      out.push_back(s);
    }
    return out;
  }

  SearchPage* page_ = nullptr;
  KeySearch index_{};
  uint8_t shown_[256] = {};
};

TEST_F(SearchFill, ANarrowingSearchPagesThroughItsCandidates) {
  type("あい");
  ASSERT_EQ(doc_search_results_fill(f_.ctx(), page_, &index_, 5, 2), 0);
  EXPECT_EQ(page_->total, 3);
  EXPECT_EQ(lines(), (std::vector<std::string>{"ai", "aiu"}));  // a new search starts at its first line
  EXPECT_EQ(page_->first_visible, 0);
  EXPECT_EQ(page_->last_visible, 1);
  EXPECT_EQ(page_->cursor, 0);
  EXPECT_EQ(page_->position, 1);
  EXPECT_EQ(page_->mode, 0);
  EXPECT_FALSE(doc_search_needs_refill(page_, 1));
  EXPECT_TRUE(doc_search_needs_refill(page_, 2));
  // Paging on reads the same candidates; a first line past them is kept on the last.
  ASSERT_EQ(doc_search_results_fill(f_.ctx(), page_, &index_, 99, 2), 0);
  EXPECT_EQ(lines(), (std::vector<std::string>{"aiko"}));
  EXPECT_EQ(page_->first_visible, 2);
  EXPECT_EQ(page_->last_visible, 2);
  EXPECT_EQ(page_->cursor, 2);  // pulled into the visible lines
  EXPECT_EQ(page_->position, 2);
  const RunList* runs = static_cast<SearchLine*>(page_->results.items[0])->runs;
  EXPECT_EQ(static_cast<SearchLine*>(page_->results.items[0])->key_end, 2);
  EXPECT_EQ(runs->measure_end, 299);
}

TEST_F(SearchFill, TheKeysTypeChoosesTheSourceAndAnEmptyKeySearchesNothing) {
  type("あ？");  // a later question mark: the wild-card sources
  ASSERT_EQ(doc_search_results_fill(f_.ctx(), page_, &index_, 0, 5), 0);
  EXPECT_STREQ(index_.file_name, "w.idx");
  type("ーー");  // only prolonged-sound marks: no key
  ASSERT_EQ(doc_search_results_fill(f_.ctx(), page_, &index_, 0, 5), 0);
  EXPECT_EQ(page_->total, 0);
  EXPECT_TRUE(page_->results.count == 0);
  EXPECT_STREQ(index_.file_name, "w.idx");  // not opened again
  EXPECT_FALSE(doc_search_needs_refill(page_, 0));
  type("~あ");  // a leading tilde: no such source in this region
  ASSERT_EQ(doc_search_results_fill(f_.ctx(), page_, &index_, 0, 5), 0);
  EXPECT_EQ(page_->total, 0);
  // A source the book lacks is the reader's failure.
  eng_pool_free(f_.pool(), static_cast<KeyInputRegion*>(page_->regions.items[0])->sources[SEARCH_SRC_N]);
  static_cast<KeyInputRegion*>(page_->regions.items[0])->sources[SEARCH_SRC_N] = eng_strdup(f_.ctx(), "gone.idx");
  type("か");
  EXPECT_LT(doc_search_results_fill(f_.ctx(), page_, &index_, 0, 5), 0);
  EXPECT_EQ(page_->results.count, 0u);
  // No key, no regions.
  eng_pool_free(f_.pool(), page_->key);
  page_->key = nullptr;
  EXPECT_EQ(doc_search_results_fill(f_.ctx(), page_, &index_, 0, 5), ZK_ERR_GENERAL);
  SearchPage empty{};
  EXPECT_FALSE(doc_search_needs_refill(&empty, 0));
}

TEST_F(SearchFill, LinesPerPageCountAPartLineThatStillHoldsTheKeyLine) {
  int32_t height = 0;
  LineRecord* probe = lay_line_alloc(f_.ctx());
  ASSERT_EQ(lay_line_init(f_.ctx(), probe), 0);
  ASSERT_EQ(lay_line_set_spacing(f_.ctx(), probe, doc_->style->spacing[0]), 0);
  const int32_t before = int32_t{probe->spacing_before} + probe->extra_before;
  const int32_t pitch = 20 + before + probe->spacing_after + probe->extra_after + 10;
  lay_line_free(f_.ctx(), probe);
  const struct {
    int32_t region;
    int32_t lines;
  } cases[] = {{0, 0}, {9 + before, 0}, {10 + before, 1}, {3 * pitch, 3}, {3 * pitch + 10 + before - 1, 3}, {3 * pitch + 10 + before, 4}};
  for (const auto& c : cases) {
    ASSERT_EQ(doc_search_lines_per_page(f_.ctx(), c.region, 10, &height), 0) << c.region;
    EXPECT_EQ(height, c.lines) << c.region;
  }
  EXPECT_EQ(doc_search_lines_per_page(f_.ctx(), -1, 10, &height), ZK_ERR_GENERAL);
  EXPECT_EQ(doc_search_lines_per_page(f_.ctx(), 10, 10, nullptr), ZK_ERR_GENERAL);
}

// The layout searches when the page needs it: the key's candidates fill as
// many lines as the block extent holds, with the document turned horizontal
// only for the fill. A relayout at another extent keeps the regions' typed
// keys and reads the lines again from the same first line.
TEST_F(SearchFill, TheLayoutSearchesForThePageAndARelayoutKeepsKeysAndFirstLine) {
  LineRecord* probe = lay_line_alloc(f_.ctx());
  ASSERT_EQ(lay_line_init(f_.ctx(), probe), 0);
  ASSERT_EQ(lay_line_set_spacing(f_.ctx(), probe, doc_->style->spacing[0]), 0);
  const int32_t pitch = 20 + probe->spacing_before + probe->extra_before + probe->spacing_after +
                        probe->extra_after + 20;
  lay_line_free(f_.ctx(), probe);
  auto* region = static_cast<KeyInputRegion*>(page_->regions.items[0]);
  std::vector<uint16_t> typed = zktest::u16("あい");
  typed.push_back(0);
  region->key = static_cast<uint16_t*>(eng_pool_alloc(f_.pool(), uint32_t(typed.size() * 2)));
  std::copy(typed.begin(), typed.end(), region->key);
  type("あい");
  doc_->writing_mode = 0;  // vertical
  int32_t first = -1, count = -1, offset = -1;
  ASSERT_EQ(doc_search_page_layout(f_.ctx(), page_, 300, 2 * pitch, 0, 0x7FFFFFFF, &first, &count, &offset), 0);
  EXPECT_EQ(lines(), (std::vector<std::string>{"ai", "aiu"}));
  EXPECT_EQ(page_->total, 3);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(offset, 0);
  EXPECT_EQ(doc_->writing_mode, 0u);
  EXPECT_STREQ(page_->index.file_name, "n.idx");
  // Within the visible lines nothing is searched or rebuilt.
  void* held = page_->results.items[0];
  ASSERT_EQ(doc_search_page_layout(f_.ctx(), page_, 300, 2 * pitch, 0, 0x7FFFFFFF, &first, &count, &offset), 0);
  EXPECT_EQ(page_->results.items[0], held);
  // Taller, from line 1: the candidates after it, and the typed key is back.
  page_->entry_mark_a = 1;
  ASSERT_EQ(doc_search_page_relayout(f_.ctx(), page_, 300, 3 * pitch), 0);
  EXPECT_EQ(lines(), (std::vector<std::string>{"aiu", "aiko"}));
  EXPECT_EQ(page_->first_visible, 1);
  EXPECT_EQ(page_->total, 3);
  ASSERT_NE(region->key, nullptr);
  EXPECT_EQ(std::vector<uint16_t>(region->key, region->key + typed.size()), typed);
  EXPECT_EQ(doc_->writing_mode, 0u);
  // A key of only prolonged-sound marks searches nothing.
  type("ー");
  ASSERT_EQ(doc_search_page_clear(f_.ctx(), page_, 1), 0);
  page_->mode = 0;
  ASSERT_EQ(doc_search_page_layout(f_.ctx(), page_, 300, 2 * pitch, 0, 0x7FFFFFFF, &first, &count, &offset), 0);
  EXPECT_EQ(page_->results.count, 0u);
  EXPECT_EQ(count, 0);
  // A failing search fails the layout; clearing without the regions leaves
  // nothing to search.
  eng_pool_free(f_.pool(), region->sources[SEARCH_SRC_N]);
  region->sources[SEARCH_SRC_N] = eng_strdup(f_.ctx(), "gone.idx");
  type("か");
  EXPECT_LT(doc_search_page_layout(f_.ctx(), page_, 300, 2 * pitch, 0, 0x7FFFFFFF, &first, &count, &offset), 0);
  EXPECT_EQ(doc_->writing_mode, 0u);
  ASSERT_EQ(doc_search_page_clear(f_.ctx(), page_, 0), 0);
  EXPECT_EQ(page_->regions.count, 0u);
  type("か");
  EXPECT_EQ(doc_search_page_layout(f_.ctx(), page_, 300, 2 * pitch, 0, 0x7FFFFFFF, &first, &count, &offset), 0);
}

}  // namespace
