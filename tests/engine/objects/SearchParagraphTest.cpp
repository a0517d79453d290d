// The characters a markup paragraph is searched in, and keys matched in
// paragraphs of either encoding.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/objects/zkobjects.h"
#include "tests/engine/markup/MarkupFixture.h"

namespace {

// Puts a flow of the test's own, book_, in the item's place for the length of a test. Its one
// block and its bytes are fixture members that book_ only points to, so paragraph() can swap the
// text without allocating from the pool.
class SearchParagraph : public zktest::MarkupFixture {
 protected:
  void SetUp() override {
    MarkupFixture::SetUp();
    book_.header = flow_.header;
    book_.header.op_kind = 1;
    saved_flow_ = item_->flow;
    item_->flow = &book_;
  }
  void TearDown() override {
    // The item must get its own flow back before the base teardown, which would otherwise run with
    // the item still pointing at book_.
    item_->flow = saved_flow_;
    if (buffer_.text) eng_pool_free(f_.pool(), buffer_.text);
    if (buffer_.chars) eng_pool_free(f_.pool(), buffer_.chars);
    MarkupFixture::TearDown();
  }
  // One paragraph holding the bytes, in the encoding given.
  void paragraph(const std::string& bytes, uint8_t encoding = ENC_UTF8) {
    // The copy comes first because the block length and the byte pointer below are taken from
    // bytes_; assigning a new string may move its storage.
    bytes_ = bytes;
    book_.header.seven = encoding;
    block_ = BlockRecord{};
    block_.start = 0;
    block_.length = int32_t(bytes_.size());
    slot_ = &block_;
    book_.blocks = &slot_;
    book_.block_count = 1;
    book_.bytes = reinterpret_cast<uint8_t*>(bytes_.data());
    book_.bytes_length = uint32_t(bytes_.size());
  }
  // The text read and each character's position.
  std::pair<std::string, std::vector<int32_t>> read() {
    // Paragraphs count from 1 here. buffer_ is kept between reads, so a later, shorter paragraph
    // also shows that nothing of the earlier one remains.
    EXPECT_EQ(obj_search_paragraph_text(f_.ctx(), &buffer_, &book_, 1), 0);
    std::vector<int32_t> positions;
    for (uint32_t i = 0; i < buffer_.char_count; ++i) positions.push_back(buffer_.chars[i].position);
    return {std::string(reinterpret_cast<char*>(buffer_.text), buffer_.text_length), positions};
  }
  int match(const char16_t* key, SearchHitPosition* hit, uint32_t flags = 0x01) {
    const SearchHitPosition from{0, -1, -1};
    return obj_search_prepare_key(f_.ctx(), reinterpret_cast<const uint16_t*>(key), &from, hit, nullptr, flags,
                                  nullptr);
  }
  ZkFlowRecord book_{};
  BlockRecord block_{};
  BlockRecord* slot_ = nullptr;
  std::string bytes_;
  void* saved_flow_ = nullptr;
  SearchTextBuffer buffer_{};
};

TEST_F(SearchParagraph, TagsCommentsAndLineEndsAreLeftOutAndReferencesRead) {
  struct Case {
    std::string bytes, text;
    // Positions are byte offsets into the raw markup, one per character read. In the fifth case
    // the references start at 0, 5, 9 and 15, and each yields one character placed at its
    // ampersand. An unknown reference stays as literal text, and a tag that never closes drops the
    // rest.
    std::vector<int32_t> positions;
  } cases[] = {
      {"<p>ab</p>", "ab", {3, 4}},
      {"<p class=\"x>y\">a</p>", "a", {15}},
      {"a<!-- <b> -->b", "ab", {0, 13}},
      {"a\r\nb", "ab", {0, 3}},
      {"&amp;&lt;&#x41;&#66;", "&<AB", {0, 5, 9, 15}},
      {"&bogus; &#;", "&bogus; &#;", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {"\xE3\x81\x82<br/>\xE3\x81\x84", "\xE3\x81\x82\xE3\x81\x84", {0, 8}},
      {"<p>unclosed <b", "unclosed ", {3, 4, 5, 6, 7, 8, 9, 10, 11}},
  };
  for (const Case& c : cases) {
    paragraph(c.bytes);
    const auto [text, positions] = read();
    EXPECT_EQ(text, c.text) << c.bytes;
    EXPECT_EQ(positions, c.positions) << c.bytes;
  }
  // A Shift_JIS paragraph: two-byte characters, a reference in that form.
  paragraph(to_sjis("<p>\xE3\x81\x82&#x3044;</p>"), ENC_SHIFT_JIS);
  // The first character takes bytes 3 and 4, so the reference starts at 5 and is read as a
  // two-byte character.
  const auto [text, positions] = read();
  EXPECT_EQ(text, to_sjis("\xE3\x81\x82\xE3\x81\x84"));
  EXPECT_EQ(positions, (std::vector<int32_t>{3, 5}));
}

TEST_F(SearchParagraph, KeysMatchInEitherEncoding) {
  SearchHitPosition hit{};
  // A character without a Shift_JIS form is still found in UTF-8 text.
  paragraph("<p>x\xF0\xA0\xAE\x9Fy</p>");
  ASSERT_EQ(match(u"\U00020B9Fy", &hit), 0);
  EXPECT_EQ(hit.first, 4);
  EXPECT_EQ(hit.last, 8);
  paragraph(to_sjis("<p>\xE3\x81\x82\xE3\x81\x84\xE3\x81\x86</p>"), ENC_SHIFT_JIS);
  ASSERT_EQ(match(u"\u3044\u3046", &hit), 0);
  // Both ends are inclusive bytes: the match begins at 5, and its second character fills bytes 7
  // and 8.
  EXPECT_EQ(hit.first, 5);
  EXPECT_EQ(hit.last, 8);
  // The same characters in the wrong order are no match: the result is 250 and first becomes -2.
  EXPECT_EQ(match(u"\u3046\u3044", &hit), 250);
  EXPECT_EQ(hit.first, -2);
  // Backwards from the end, the last of two.
  paragraph("<p>ab ab</p>");
  ASSERT_EQ(match(u"ab", &hit, 0x00), 0);
  EXPECT_EQ(hit.first, 6);
  EXPECT_EQ(match(u"", &hit), 250);
}

TEST_F(SearchParagraph, RecordsAndArgumentCheck) {
  SearchResultText* text = nullptr;
  ASSERT_EQ(obj_search_text_new(f_.ctx(), &text), 0);
  EXPECT_EQ(text->before, nullptr);
  EXPECT_EQ(obj_search_text_init(nullptr), -255);
  EXPECT_EQ(obj_search_text_free(f_.ctx(), nullptr), -255);
  EXPECT_EQ(obj_search_text_free(f_.ctx(), text), 0);
  // Cleared so that a code left by the calls above cannot pass for the check's own result.
  f_.globals()->last_error = 0;
  obj_arg_check(f_.ctx(), text);
  EXPECT_EQ(f_.globals()->last_error, 0);
  obj_arg_check(f_.ctx(), nullptr);
  EXPECT_EQ(f_.globals()->last_error, -255);
}

}  // namespace
