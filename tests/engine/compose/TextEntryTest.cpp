// Text entry of ordinary text: where long text is cut into pieces, and that
// the pieces compose into the same characters at the same positions.
#include <gtest/gtest.h>

#include <string>

#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/zkengine.h"
#include "tests/engine/markup/TextFixture.h"

namespace {

class TextEntryTest : public zktest::TextFixture {
 protected:
  int64_t piece_end(const std::string& text, int64_t start = 0) {
    return lay_text_piece_end(doc_.get(), &flow_, reinterpret_cast<const uint8_t*>(text.data()),
                              static_cast<int64_t>(text.size()), start);
  }
  int append(const std::string& text, int32_t base = 0) {
    return lay_text_append(f_.ctx(), &flow_, &lines_, reinterpret_cast<const uint8_t*>(text.data()),
                           static_cast<int32_t>(text.size()), 1, base);
  }
  static std::string repeat(const std::string& s, size_t n) {
    std::string out;
    for (size_t i = 0; i < n; ++i) out += s;
    return out;
  }
};

TEST_F(TextEntryTest, LongTextIsCutOnlyAtBreakPlacesPastTheMinimum) {
  // ASCII words of 99 letters and a space: cuts after the first space at or
  // past byte 1,025, then the same again.
  const std::string words = repeat(std::string(99, 'a') + " ", 30);
  EXPECT_EQ(piece_end(words), 1100);
  EXPECT_EQ(piece_end(words, 1100), 2200);
  EXPECT_EQ(piece_end(words, 2200), 3000);
  EXPECT_EQ(piece_end(std::string(3000, 'a')), 3000);  // nowhere to break

  // A full stop keeps a piece going unless the document has range counts.
  std::string dotted = std::string(1029, 'a') + "." + std::string(100, 'a');
  EXPECT_EQ(piece_end(dotted), 1130);
  doc_->owned_count = 1;
  EXPECT_EQ(piece_end(dotted), 1030);
  EXPECT_EQ(piece_end(words), 1100);
  doc_->owned_count = 0;

  // Every multi-byte character is a break place; 1,024 bytes stay whole.
  const std::string kana = repeat("\xE3\x81\x82", 1000);  // あ
  EXPECT_EQ(piece_end(kana), 1026);
  EXPECT_EQ(piece_end(repeat("\xE3\x81\x82", 341) + "x"), 1024);
  flow_.header.seven = ENC_SHIFT_JIS;
  EXPECT_EQ(piece_end(repeat("\x82\xA0", 1500)), 1026);
  // A trail byte that looks like a letter is not tested on its own.
  EXPECT_EQ(piece_end(repeat("\x82\x61", 1500)), 1026);
  // A lead byte at the very end is never read past.
  EXPECT_EQ(piece_end(std::string(1030, 'a') + "\x82"), 1031);
}

TEST_F(TextEntryTest, PiecesComposeTheWholeTextAtItsPositions) {
  const std::string sentence = "\xE6\x9C\x88\xE3\x81\x8C\xE5\x87\xBA\xE3\x81\x9F\xE3\x80\x82";  // 月が出た。
  const std::string text = repeat(sentence, 400);  // 6,000 bytes
  ASSERT_EQ(append(text, 100), 0);
  std::string joined;
  for (const std::string& s : texts()) joined += s;
  EXPECT_EQ(joined, text);
  // Positions run on across the pieces: the last run ends at the text's end.
  const RunList& tail = line(lines_.count - 1)->runs;
  const auto* last = static_cast<const ContentNode*>(tail.items.items[tail.items.count - 1]);
  EXPECT_EQ(int64_t{last->start} + last->length, 100 + static_cast<int64_t>(text.size()));
  EXPECT_GT(lines_.count, 100u);
}

TEST_F(TextEntryTest, MissingPreconditionsAreRefused) {
  EXPECT_EQ(lay_text_append(f_.ctx(), &flow_, &lines_, nullptr, 1, 1, 0), -255);
  flow_.header.kind_flags = 0;
  EXPECT_EQ(append("a"), -255);
  flow_.header.kind_flags = 1;
  f_.viewer()->document = nullptr;
  EXPECT_EQ(append("a"), -255);
  f_.viewer()->document = doc_.get();
  EXPECT_EQ(append(""), 0);
}

}  // namespace

namespace {

TEST_F(TextEntryTest, GroupMembersFollowEachOtherAboveOrBelowTheGroup) {
  DocumentStyle settings{};
  doc_->style = &settings;
  ContentNode first{}, second{};
  first.inline_offset = 3;
  first.extra = 2;
  first.inline_extent = 10;
  second.cross_extent = 8;
  std::vector<void*> slots{&first, &second};
  GroupNode group{};
  group.base.kind = 8;
  group.base.cross_extent = 20;
  group.children = ZkPtrArray{slots.data(), 2, 2, 5};
  ASSERT_EQ(lay_member_offsets(f_.ctx(), &second, 0, &group.base, 1), 0);
  EXPECT_EQ(second.inline_offset, 15);
  EXPECT_EQ(second.cross_offset, 21);  // vertical: below with the gap
  ASSERT_EQ(lay_member_offsets(f_.ctx(), &second, 0x02, &group.base, 0), 0);
  EXPECT_EQ(second.inline_offset, 0);
  EXPECT_EQ(second.cross_offset, -9);
  settings.direction = 1;  // horizontal: no gap
  ASSERT_EQ(lay_member_offsets(f_.ctx(), &second, 0x02, &group.base, 1), 0);
  EXPECT_EQ(second.cross_offset, -8);
  EXPECT_EQ(lay_member_offsets(f_.ctx(), &second, 0, &group.base, 3), -255);
  EXPECT_EQ(lay_member_offsets(f_.ctx(), &second, 0, &first, 0), -255);  // not a group
  doc_->style = nullptr;
}

}  // namespace

namespace {

TEST_F(TextEntryTest, AnExternalCharacterResultGivesBackItsLine) {
  EcharResult result{};
  result.first = 7;
  ASSERT_EQ(lay_echar_result_init(f_.ctx(), &result), 0);
  EXPECT_EQ(result.first, 0);
  EXPECT_EQ(result.runs.measure_end, -1);
  ContentNode* c = doc_node_new(f_.ctx(), NODE_CHAR);
  ASSERT_NE(c, nullptr);
  ASSERT_EQ(doc_runlist_add_node(f_.ctx(), &result.runs, c), 0);
  EXPECT_EQ(lay_echar_result_free(f_.ctx(), &result), 0);  // the pool check sees the run go
  EXPECT_EQ(lay_echar_result_init(f_.ctx(), nullptr), -252);
  EXPECT_EQ(lay_echar_result_free(f_.ctx(), nullptr), -255);
}

}  // namespace
