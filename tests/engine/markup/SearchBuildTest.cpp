// A search page's markup parsed into the page: the elements reach their
// handlers by name or short code, and the text fills the title, prompt and
// link paragraphs in either encoding.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/zkengine.h"
#include "tests/engine/markup/TextFixture.h"
#include "tests/engine/support/ImageHeaders.h"
#include "tests/engine/support/MemoryBook.h"
#include "tests/engine/support/PoolFill.h"
#include "tools/glyphsetwriter/GlyphSetWriter.h"
#include "tools/keyindex/KeyIndexWriter.h"

namespace {

class SearchBuild : public zktest::TextFixture {
 protected:
  void SetUp() override {
    TextFixture::SetUp();
    for (uint32_t page : {0x00u, 0x20u, 0x30u}) f_.viewer()->char_pages[page] = shown_;
    item_->page_width = 120;
    item_->inset_box[0] = 10;
    item_->inset_box[2] = 10;
    page_ = doc_search_page_new(f_.ctx());
    ASSERT_NE(page_, nullptr);
    ASSERT_EQ(doc_search_page_init(f_.ctx(), page_), 0);
    page_->header.owner = item_;
  }
  void TearDown() override {
    EXPECT_EQ(doc_search_page_free(f_.ctx(), page_), 0);
    for (uint8_t*& p : f_.viewer()->char_pages) p = nullptr;
    TextFixture::TearDown();
  }
  int build(const std::string& markup, uint8_t encoding = ENC_UTF8) {
    return doc_search_page_build(f_.ctx(), page_, reinterpret_cast<const uint8_t*>(markup.data()),
                                 static_cast<uint32_t>(markup.size()), encoding);
  }
  static std::u16string codes(const void* paragraph) {
    std::u16string s;
    const auto* runs = static_cast<const RunList*>(paragraph);
    if (!runs) return s;
    for (uint32_t i = 0; i < runs->items.count; ++i)
      s += static_cast<char16_t>(reinterpret_cast<const CharNode*>(runs->items.items[i])->code);
    return s;
  }
  KeyInputRegion* region(uint32_t i) { return static_cast<KeyInputRegion*>(page_->regions.items[i]); }

  SearchPage* page_ = nullptr;
  uint8_t shown_[256] = {};
};

TEST_F(SearchBuild, TheMarkupFillsTitleRegionsPromptsAndLinks) {
  // Long names and short codes alike; unknown elements are passed by.
  const std::string markup =
      "<search_page><search_page_title type=\"png\" src=\"t.png\">みだし</search_page_title>\n"
      "<k s=\"main.idx\" src_n=\"n.idx\" t=\"a\"><r>かな</r><t kana=\"y\" n=\"y\"/></k>\n"
      "<key_input_region search_type=\"s\"><key_input_region_prompt>abc</key_input_region_prompt>"
      "</key_input_region>\n"
      "<unknown>skipped</unknown>"
      "<i><l>一つ目</l></i><search_link_item><search_link_title>two</search_link_title></search_link_item>"
      "</search_page>";
  ASSERT_EQ(build(markup), 0);
  EXPECT_EQ(codes(page_->title), u"みだし");
  EXPECT_STREQ(page_->title_source, "t.png");
  ASSERT_EQ(page_->regions.count, 2u);
  EXPECT_STREQ(region(0)->sources[SEARCH_SRC], "main.idx");
  EXPECT_STREQ(region(0)->sources[SEARCH_SRC_N], "n.idx");
  EXPECT_EQ(region(0)->search_type, 1);
  EXPECT_EQ(region(0)->key_types, SEARCH_KEY_KANA | SEARCH_KEY_NUMBER);
  EXPECT_EQ(codes(region(0)->prompt), u"かな");
  EXPECT_EQ(std::string(reinterpret_cast<char*>(region(0)->prompt_bytes), region(0)->prompt_length), "かな");
  EXPECT_EQ(region(1)->search_type, 0);
  EXPECT_EQ(codes(region(1)->prompt), u"abc");
  ASSERT_EQ(page_->links.count, 2u);
  // Kanji have no glyph table here, so they arrive as external characters.
  EXPECT_EQ(codes(page_->links.items[0]), u"〓つ〓");
  EXPECT_EQ(codes(page_->links.items[1]), u"two");
  // The rows take the document's font size; nothing of the parse stays.
  EXPECT_EQ(page_->title->height, 20);
  EXPECT_EQ(page_->parse_font, nullptr);
  EXPECT_EQ(page_->open_flags, 0);
  EXPECT_EQ(page_->encoding, ENC_UTF8);
  EXPECT_EQ(f_.globals()->MarkupErrorWord, 0);
}

TEST_F(SearchBuild, ShiftJisTextIsConvertedAndLongTextEndsWithAnEllipsis) {
  // "かな" in Shift_JIS; the measure is 100 (page 120 less two margins of 10),
  // so five full-width characters fit and a sixth brings the ellipsis.
  const std::string markup =
      "<s><p>\x82\xa9\x82\xc8</p><l>\x82\xa0\x82\xa2\x82\xa4\x82\xa6\x82\xa8\x82\xa9\x82\xab</l></s>";
  ASSERT_EQ(build(markup, ENC_SHIFT_JIS), 0);
  EXPECT_EQ(codes(page_->title), u"かな");
  ASSERT_EQ(page_->links.count, 1u);
  const auto* link = static_cast<const RunList*>(page_->links.items[0]);
  EXPECT_EQ(link->truncated, 1);
  const std::u16string shown = codes(link);
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back(), u'…');
  EXPECT_LE(link->pen, 101);
  EXPECT_EQ(page_->encoding, ENC_SHIFT_JIS);
}

// External characters on the page: one the book's glyph set holds (found
// through a set list) shows its glyph, one it lacks its alternative text
// or the geta mark.
TEST_F(SearchBuild, ExternalCharactersShowTheirGlyphOrTheirStandIn) {
  f_.globals()->book_resources = &zktest::kMemoryBook;
  const std::vector<uint8_t> set =
      zkglyphw::write_glyph_set1(16, {{0x2460, 0x2460, false, {zkglyphw::GlyphRows(16, std::string(16, '#'))}}});
  zktest::book["book.zkgs"] = std::string(set.begin(), set.end());
  std::strcpy(doc_->echar_source, "book.zkgs");
  ASSERT_EQ(build("<s><l>a<e s=\"none,XMDF-ECHAR\" c=\"0x2460\"/>b<e s=\"XMDF-ECHAR\" c=\"0x2461\" a=\"alt\"/>"
                  "<e s=\"XMDF-ECHAR\" c=\"0x2461\"/></l></s>"),
            0);
  ASSERT_EQ(page_->links.count, 1u);
  const auto* link = static_cast<const RunList*>(page_->links.items[0]);
  std::string kinds;
  for (uint32_t i = 0; i < link->items.count; ++i) {
    const auto* r = static_cast<const ContentNode*>(link->items.items[i]);
    kinds += r->kind == NODE_IMAGE ? std::string("G")
                                   : std::string(1, static_cast<char>(reinterpret_cast<const CharNode*>(r)->code & 0x7F));
  }
  // U+3013 is shown by its low seven bits.
  EXPECT_EQ(kinds, std::string("aGbalt") + static_cast<char>(0x3013 & 0x7F));
  const auto* glyph = static_cast<const ContentNode*>(link->items.items[1]);
  EXPECT_EQ(glyph->inline_offset, static_cast<const ContentNode*>(link->items.items[0])->inline_extent);
  EXPECT_GT(static_cast<const ContentNode*>(link->items.items[2])->inline_offset, glyph->inline_offset);
  doc_->echar_source[0] = 0;
  doc_glyph_sets_reset(f_.ctx());
  eng_pool_free(f_.pool(), f_.globals()->glyph_sets);
  f_.globals()->glyph_sets = nullptr;
  zktest::book.clear();
  f_.globals()->book_resources = nullptr;
}

TEST_F(SearchBuild, FailuresAreReportedAndLeaveNothingOpen) {
  // No text builds nothing.
  EXPECT_EQ(doc_search_page_build(f_.ctx(), page_, nullptr, 0, ENC_UTF8), 0);
  EXPECT_EQ(page_->regions.count, 0u);
  // Not a search page.
  ZkContentHeader text{};
  text.kind_flags = 0x01;
  EXPECT_EQ(doc_search_page_build(f_.ctx(), reinterpret_cast<SearchPage*>(&text),
                                  reinterpret_cast<const uint8_t*>("<s/>"), 4, ENC_UTF8),
            ZK_ERR_GENERAL);
  // A prompt outside a region is a handler error; broken markup a parse error.
  EXPECT_EQ(build("<s><r>x</r></s>"), ZK_ERR_DATA_PART);
  EXPECT_EQ(f_.globals()->MarkupErrorWord, 0);
  EXPECT_EQ(build("<s><k></s"), ZK_ERR_DATA_PART);
  EXPECT_EQ(page_->parse_font, nullptr);
  EXPECT_EQ(page_->open_flags, 0);
  {
    zktest::PoolFill full(f_.pool());
    EXPECT_EQ(build("<s><k/></s>"), ZK_ERR_NO_MEMORY);
  }
}

// The book's files (indexes, pictures), by name.
std::map<std::string, std::string> g_book_files;

int32_t book_size(ZkEngineContext*, void*, uint32_t, const char* name) {
  auto it = g_book_files.find(name);
  return it == g_book_files.end() ? -23 : static_cast<int32_t>(it->second.size());
}
int32_t book_read(ZkEngineContext*, void*, uint32_t, const char* name, uint32_t offset, uint8_t* buffer,
                   uint32_t count) {
  auto it = g_book_files.find(name);
  if (it == g_book_files.end()) return -23;
  if (offset >= it->second.size()) return 0;
  const std::string part = it->second.substr(offset, count);
  std::copy(part.begin(), part.end(), buffer);
  return static_cast<int32_t>(part.size());
}
const ZkBookResourceOps kBookFiles = {book_size, book_read};

// A region's main index says which keys it folds; the region starts with
// those key types, and the markup's enable_key_type changes them after.
TEST_F(SearchBuild, TheMainIndexGivesTheRegionsKeyTypes) {
  auto install = [](const std::string& name, uint8_t folding) {
    zktools::KeyIndexSpec spec;
    spec.fields = {"headword"};
    spec.block_file = name + ".blk";
    spec.options[2] = folding;
    spec.entries.push_back({"\xE3\x81\x82", "a"});
    const zktools::KeyIndexFiles files = zktools::write_key_index(spec);
    g_book_files[name] = files.index;
    g_book_files[spec.block_file] = files.blocks;
  };
  g_book_files.clear();
  install("digits-kana.idx", 0x40 | 0x20);
  install("letters-kanji.idx", 0x80 | 0x10);
  f_.globals()->book_resources = &kBookFiles;
  const std::string markup =
      "<s><k s=\"digits-kana.idx\"/>"
      "<k s=\"letters-kanji.idx\"><t kanji=\"n\" kana=\"y\"/></k>"
      // A bad search type ends the attributes, not the index read.
      "<k s=\"digits-kana.idx\" t=\"x\" n=\"n.idx\"/>"
      "<k s=\"missing.idx\"><t number=\"y\"/></k></s>";
  const int rc = build(markup);
  f_.globals()->book_resources = nullptr;
  ASSERT_EQ(rc, 0);
  ASSERT_EQ(page_->regions.count, 4u);
  EXPECT_EQ(region(0)->key_types, SEARCH_KEY_NUMBER | SEARCH_KEY_KANA);
  EXPECT_EQ(region(1)->key_types, SEARCH_KEY_ALPHABET | SEARCH_KEY_KANA);
  EXPECT_EQ(region(2)->key_types, SEARCH_KEY_NUMBER | SEARCH_KEY_KANA);
  EXPECT_EQ(region(2)->sources[SEARCH_SRC_N], nullptr);
  // No index to read: only what the markup enables.
  EXPECT_EQ(region(3)->key_types, SEARCH_KEY_NUMBER);
  EXPECT_EQ(f_.globals()->MarkupErrorWord, 0);
}

// The title's picture is measured and held while the page lives; a kind the
// title does not know, or a picture the book lacks, leaves it without one.
TEST_F(SearchBuild, TheTitlePictureIsMeasuredAndHeld) {
  g_book_files.clear();
  g_book_files["t.png"] = zktest::png_header(48, 16);
  f_.globals()->book_resources = &kBookFiles;
  struct Case {
    const char* title;
    int16_t width, height;
  } cases[] = {
      {"<p t=\"png\" s=\"t.png\">x</p>", 48, 16},
      {"<p t=\"gif\" s=\"t.png\">x</p>", 0, 0},
      {"<p t=\"png\" s=\"none.png\">x</p>", 0, 0},
      {"<p t=\"png\">x</p>", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    ASSERT_EQ(doc_search_page_free(f_.ctx(), page_), 0);
    page_ = doc_search_page_new(f_.ctx());
    ASSERT_NE(page_, nullptr);
    ASSERT_EQ(doc_search_page_init(f_.ctx(), page_), 0);
    page_->header.owner = item_;
    ASSERT_EQ(build(std::string("<s>") + c.title + "</s>"), 0);
    EXPECT_EQ(page_->title_width, c.width);
    EXPECT_EQ(page_->title_height, c.height);
    EXPECT_EQ(page_->title_image != nullptr, c.width > 0);
    if (auto* ref = static_cast<ResourceRef*>(page_->title_image)) {
      EXPECT_STREQ(ref->name, "t.png");
    }
  }
  f_.globals()->book_resources = nullptr;
  // The page holds one count of the reference the document's list keeps;
  // freeing the page gives it back.
  ASSERT_EQ(doc_search_page_free(f_.ctx(), page_), 0);
  page_ = doc_search_page_new(f_.ctx());
  ASSERT_EQ(doc_search_page_init(f_.ctx(), page_), 0);
  page_->header.owner = item_;
  g_book_files["t.png"] = zktest::png_header(48, 16);
  f_.globals()->book_resources = &kBookFiles;
  ASSERT_EQ(build("<s><p t=\"png\" s=\"t.png\"/></s>"), 0);
  f_.globals()->book_resources = nullptr;
  auto* ref = static_cast<ResourceRef*>(page_->title_image);
  ASSERT_NE(ref, nullptr);
  const int32_t held = ref->refcount;
  ASSERT_EQ(doc_search_page_free(f_.ctx(), page_), 0);
  EXPECT_EQ(ref->refcount, held - 1);
  page_ = doc_search_page_new(f_.ctx());
  ASSERT_EQ(doc_search_page_init(f_.ctx(), page_), 0);
}

// An external character on the page takes its place in its row: a glyph of
// a set as its glyph, a Unicode code as that character, else its
// alternative text, else the geta mark.
TEST_F(SearchBuild, ExternalCharactersTakeTheirPlaceInTheirRow) {
  uint8_t circled[256] = {};
  f_.viewer()->char_pages[0x24] = circled;
  // The book's own glyph set holds U+2462.
  zkglyphw::GlyphRows rows(16, std::string(16, '#'));
  const std::vector<uint8_t> set = zkglyphw::write_glyph_set1(16, {{0x2462, 0x2462, false, {rows}}});
  g_book_files.clear();
  g_book_files["book.zkgs"] = std::string(set.begin(), set.end());
  std::strcpy(doc_->echar_source, "book.zkgs");
  f_.globals()->book_resources = &kBookFiles;
  // Four full-width characters and two narrow ones fill 80 of the row's 100.
  ASSERT_EQ(build("<s><l><e s=\"unicode\" c=\"0x2460\"/><e s=\"no-such-set\" c=\"0x41\" a=\"XY\"/>"
                  "<e/><e s=\"unicode\" c=\"9313\"/><e s=\"XMDF-ECHAR\" c=\"0x2462\"/></l></s>"),
            0);
  f_.globals()->book_resources = nullptr;
  doc_->echar_source[0] = 0;
  ASSERT_EQ(page_->links.count, 1u);
  const auto* link = static_cast<const RunList*>(page_->links.items[0]);
  ASSERT_EQ(link->items.count, 6u);
  std::u16string text;
  for (uint32_t i = 0; i < 5; ++i) text += static_cast<char16_t>(reinterpret_cast<const CharNode*>(link->items.items[i])->code);
  EXPECT_EQ(text, u"\u2460XY\u3013\u2461");
  // The glyph is a glyph run of the row, drawn from the set.
  const auto* glyph = static_cast<const ContentNode*>(link->items.items[5]);
  EXPECT_EQ(glyph->kind, NODE_IMAGE);
  EXPECT_EQ(f_.globals()->MarkupErrorWord, 0);
  f_.viewer()->char_pages[0x24] = nullptr;
  // The set look-up made the glyph-set table, which lives with the pool.
  doc_glyph_sets_reset(f_.ctx());
  eng_pool_free(f_.pool(), f_.globals()->glyph_sets);
  f_.globals()->glyph_sets = nullptr;
}

}  // namespace
