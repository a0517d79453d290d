// Single lines: what fits stays, what does not is cut with one ellipsis,
// and characters the host cannot show become the geta mark.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/zkengine.h"
#include "tests/engine/markup/TextFixture.h"
#include "tests/engine/support/MemoryBook.h"
#include "tools/glyphsetwriter/GlyphSetWriter.h"

namespace {

class SingleLineTest : public zktest::TextFixture {
 protected:
  void SetUp() override {
    TextFixture::SetUp();
    ASSERT_EQ(doc_runlist_init(f_.ctx(), &list_), 0);
    // Latin, kana and punctuation pages have every glyph.
    for (uint32_t page : {0x00u, 0x20u, 0x30u}) f_.viewer()->char_pages[page] = shown_;
  }
  void TearDown() override {
    EXPECT_EQ(doc_runlist_clear(f_.ctx(), &list_), 0);
    for (uint8_t*& p : f_.viewer()->char_pages) p = nullptr;
    TextFixture::TearDown();
  }
  int single(const std::string& text, int16_t measure_end) {
    return lay_text_single_line(f_.ctx(), reinterpret_cast<const uint8_t*>(text.data()),
                                static_cast<int32_t>(text.size()), top_->font, 24, 0, measure_end, &list_, 1);
  }
  std::u16string codes() {
    std::u16string s;
    for (uint32_t i = 0; i < list_.items.count; ++i)
      s += static_cast<char16_t>(reinterpret_cast<const CharNode*>(list_.items.items[i])->code);
    return s;
  }
  RunList list_{};
  uint8_t shown_[256] = {};
};

TEST_F(SingleLineTest, FittingTextIsKeptAndLongTextEndsWithOneEllipsis) {
  // Full-width characters are 20 wide, the ellipsis too.
  ASSERT_EQ(single("あいう", 59), 0);
  EXPECT_EQ(codes(), u"あいう");
  EXPECT_EQ(list_.truncated, 0);
  EXPECT_EQ(list_.height, 24);

  ASSERT_EQ(doc_runlist_clear(f_.ctx(), &list_), 0);
  ASSERT_EQ(doc_runlist_init(f_.ctx(), &list_), 0);
  ASSERT_EQ(single("あいうえ", 59), 0);  // one character too long
  EXPECT_EQ(codes(), u"あい…");
  EXPECT_EQ(list_.truncated, 1);
  EXPECT_EQ(list_.pen, 60);
  // A second truncation adds nothing.
  ASSERT_EQ(lay_line_truncate_ellipsis(f_.ctx(), top_->font, &list_, 1), 0);
  EXPECT_EQ(codes(), u"あい…");
}

TEST_F(SingleLineTest, TabsBecomeSpacesAndLineEndsVanish) {
  ASSERT_EQ(single("a\tb\r\nc", 199), 0);
  EXPECT_EQ(codes(), u"a bc");
  EXPECT_EQ(static_cast<const ContentNode*>(list_.items.items[3])->start, 5);
}

TEST_F(SingleLineTest, ExternalCharactersWithoutGlyphShowTheGetaMark) {
  ASSERT_EQ(single("あ\xE4\xB8\x80い", 199), 0);  // 一 lies on a page without a table
  EXPECT_EQ(codes(), u"あ〓い");
  ASSERT_EQ(doc_runlist_clear(f_.ctx(), &list_), 0);
  ASSERT_EQ(doc_runlist_init(f_.ctx(), &list_), 0);
  shown_[0x42] = 1;  // "あ" marked as external on its page
  ASSERT_EQ(single("あい", 199), 0);
  EXPECT_EQ(codes(), u"〓い");
  shown_[0x42] = 0;

  // A full line gets no mark but the ellipsis.
  ASSERT_EQ(doc_runlist_clear(f_.ctx(), &list_), 0);
  ASSERT_EQ(doc_runlist_init(f_.ctx(), &list_), 0);
  ASSERT_EQ(single("あい\xE4\xB8\x80", 39), 0);
  EXPECT_EQ(codes(), u"あ…");

  // Documents classified by the loaded table take every character plainly.
  ASSERT_EQ(doc_runlist_clear(f_.ctx(), &list_), 0);
  ASSERT_EQ(doc_runlist_init(f_.ctx(), &list_), 0);
  doc_->class_table_mode = 1;
  ASSERT_EQ(single("\xE4\xB8\x80", 199), 0);
  EXPECT_EQ(codes(), u"一");
  doc_->class_table_mode = 0;
}

// An external character the book's glyph set holds is its glyph run, when
// it fits; one that does not fit ends the line with the ellipsis, and one
// no set holds is reported unadded (outcome 1).
TEST_F(SingleLineTest, ExternalCharactersTheGlyphSetHoldsShowTheirGlyph) {
  f_.globals()->book_resources = &zktest::kMemoryBook;
  const std::vector<uint8_t> set =
      zkglyphw::write_glyph_set1(16, {{0x4E00, 0x4E00, false, {zkglyphw::GlyphRows(16, std::string(16, '#'))}}});
  zktest::book["book.zkgs"] = std::string(set.begin(), set.end());
  std::strcpy(doc_->echar_source, "book.zkgs");
  auto kinds = [this] {
    std::string out;
    for (uint32_t i = 0; i < list_.items.count; ++i) {
      const auto* r = static_cast<const ContentNode*>(list_.items.items[i]);
      out += r->kind == NODE_IMAGE ? 'G' : reinterpret_cast<const CharNode*>(r)->code == 0x2026 ? '~' : '.';
    }
    return out;
  };
  struct Case {
    const char* text;
    int16_t measure_end;
    const char* want;
  };
  for (const Case& c : {Case{"あ\xE4\xB8\x80い", 199, ".G."}, Case{"あい\xE4\xB8\x80", 39, ".~"}}) {
    ASSERT_EQ(doc_runlist_clear(f_.ctx(), &list_), 0);
    ASSERT_EQ(doc_runlist_init(f_.ctx(), &list_), 0);
    ASSERT_EQ(single(c.text, c.measure_end), 0);
    EXPECT_EQ(kinds(), c.want) << c.text;
  }
  int32_t added = -1, overflow = 0, outcome = 0;
  ASSERT_EQ(lay_external_char_add(f_.ctx(), kZkEcharSet, 0x4E01, top_->font, &added, &list_, &overflow, 1, &outcome), 0);
  EXPECT_EQ(added, 0);
  EXPECT_EQ(outcome, 1);
  EXPECT_EQ(lay_external_char_add(f_.ctx(), nullptr, 0x4E00, top_->font, &added, &list_, &overflow, 1, &outcome), -255);
  ASSERT_EQ(doc_runlist_clear(f_.ctx(), &list_), 0);
  ASSERT_EQ(doc_runlist_init(f_.ctx(), &list_), 0);
  doc_->echar_source[0] = 0;
  doc_glyph_sets_reset(f_.ctx());
  eng_pool_free(f_.pool(), f_.globals()->glyph_sets);
  f_.globals()->glyph_sets = nullptr;
  zktest::book.clear();
  f_.globals()->book_resources = nullptr;
}

TEST_F(SingleLineTest, RefusalsAndTheLineBox) {
  EXPECT_EQ(lay_text_single_line(f_.ctx(), nullptr, 1, top_->font, 24, 0, 99, &list_, 1), -255);
  EXPECT_EQ(lay_text_single_line(f_.ctx(), reinterpret_cast<const uint8_t*>("a"), 1, top_->font, 24, 0, 99, nullptr, 1),
            -255);
  f_.viewer()->document = nullptr;
  EXPECT_EQ(single("a", 99), -255);
  f_.viewer()->document = doc_.get();

  item_->inset_box[0] = 8;
  item_->inset_box[2] = 6;
  item_->page_width = 300;
  list_.height = 24;
  int32_t top_left = 0, bottom_right = 0;
  ASSERT_EQ(lay_text_line_box(f_.ctx(), item_, &list_, 40, &top_left, &bottom_right), 0);
  EXPECT_EQ(top_left, (40 << 16) | 8);
  EXPECT_EQ(bottom_right, (63 << 16) | 293);
}

}  // namespace
