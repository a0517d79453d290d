// Justification: which lines are stretched, how the opportunities are
// counted and that a stretched line's last unit ends at the measure end.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/zkengine.h"

namespace {

// A line of character runs of width 10 from inline 0, one per code.
struct Line {
  std::deque<CharNode> chars;
  std::vector<void*> slots;
  RunList list{};
  explicit Line(const std::u16string& codes, int16_t measure_end, uint8_t align = 4) {
    int16_t pos = 0;
    for (char16_t c : codes) {
      CharNode n{};
      n.base.kind = 2;
      n.base.inline_offset = pos;
      n.base.inline_extent = 10;
      n.code = c;
      chars.push_back(n);
      pos = static_cast<int16_t>(pos + 10);
    }
    for (CharNode& n : chars) slots.push_back(&n.base);
    list.items.items = slots.data();
    list.items.count = static_cast<uint32_t>(slots.size());
    list.measure_end = measure_end;
    list.align = align;
  }
  int16_t pos(size_t i) const { return chars[i].base.inline_offset; }
  int32_t end(size_t i) const { return pos(i) + chars[i].base.extra + chars[i].base.inline_extent - 1; }
};

class JustifyTest : public ::testing::Test {
 protected:
  int justify(Line& l, bool next = true) { return lay_line_justify(nullptr, &l.list, nullptr, next ? &next_.list : nullptr); }
  Line next_{u"x", 99};
};

TEST_F(JustifyTest, TwoCharactersShareTheWholeRoom) {
  Line l(u"\u3042\u3044", 29);
  ASSERT_EQ(justify(l), 0);
  EXPECT_EQ(l.pos(0), 0);
  EXPECT_EQ(l.pos(1), 20);
  EXPECT_EQ(l.end(1), 29);
}

TEST_F(JustifyTest, OnlyTheModesThatAskForItAreStretched) {
  struct Case {
    uint8_t align;
    bool para_last;
    bool next;
    bool closed;
    bool stretched;
  } cases[] = {
      {1, false, true, false, false}, {2, false, true, false, false}, {3, false, true, false, false},
      {4, false, true, false, true},  {4, true, true, false, true},   {5, false, true, false, true},
      {5, true, true, false, false},  {6, true, true, false, false},  {7, false, true, false, true},
      {0, false, true, false, false}, {8, false, true, false, false},  // no justify-by-default
      {5, false, false, false, false}, {4, true, false, false, true},  // the flow's last line
      {4, false, true, true, false},
  };
  for (const Case& c : cases) {
    Line l(u"\u3042\u3044\u3046", 39, c.align);
    l.list.flags = (c.para_last ? 0x8000 : 0) | (c.closed ? 0x02 : 0);
    ASSERT_EQ(justify(l, c.next), 0);
    EXPECT_EQ(l.end(2), c.stretched ? 39 : 29) << int(c.align) << " " << c.para_last << c.next << c.closed;
  }
}

TEST_F(JustifyTest, JoinedRunsGetNoSpace) {
  // A doubled dash is one opportunity: あ——い counts 3, room 10 in 2 gaps.
  Line dashes(u"\u3042\u2014\u2014\u3044", 49);
  ASSERT_EQ(justify(dashes), 0);
  EXPECT_EQ(dashes.chars[2].base.no_gap, 1);
  EXPECT_EQ(dashes.pos(1), 15);
  EXPECT_EQ(dashes.pos(2), 25);  // stays against the first dash
  EXPECT_EQ(dashes.end(3), 49);
  // A comma after a Latin letter stays with it, not after a space.
  Line latin(u"a,b ,", 59);
  ASSERT_EQ(justify(latin), 0);
  EXPECT_EQ(latin.chars[1].base.no_gap, 1);
  EXPECT_EQ(latin.pos(1) - latin.pos(0), 10);
  // Tied characters stay together.
  Line tied(u"\u3042\u3044\u3046", 39);
  tied.chars[1].base.tie = tied.chars[2].base.tie = 1;
  ASSERT_EQ(justify(tied), 0);
  EXPECT_EQ(tied.pos(2) - tied.pos(1), 10);
  EXPECT_EQ(tied.end(2), 39);
}

TEST_F(JustifyTest, RemainderUnitsGoToTheFirstGaps) {
  Line l(u"\u3042\u3044\u3046\u3048", 44);  // room 5 over 3 gaps: 2, 2, 1
  ASSERT_EQ(justify(l), 0);
  EXPECT_EQ((std::vector<int16_t>{l.pos(0), l.pos(1), l.pos(2), l.pos(3)}), (std::vector<int16_t>{0, 12, 24, 35}));
  EXPECT_EQ(l.end(3), 44);
}

TEST_F(JustifyTest, SpacesAtTheEdgesAreLeftOutOfTheRange) {
  Line lead(u" \u3042\u3044", 39);
  ASSERT_EQ(justify(lead), 0);
  EXPECT_EQ(lead.pos(0), 0);
  EXPECT_EQ(lead.pos(1), 10);
  EXPECT_EQ(lead.end(2), 39);
  Line alone(u" \u3042", 39);
  ASSERT_EQ(justify(alone), 0);
  EXPECT_EQ(alone.pos(1), 10);
  // A trailing space takes no share; it moves along behind the last unit.
  Line trail(u"\u3042\u3044 ", 49);
  ASSERT_EQ(justify(trail), 0);
  EXPECT_EQ(trail.pos(1), 30);
  EXPECT_EQ(trail.pos(2), 40);
}

TEST_F(JustifyTest, AnOverflowingLineIsJustifiedUpToItsHangingRun) {
  Line over(u"\u3042\u3044\u3002", 24);  // 。 hangs past the measure
  ASSERT_EQ(justify(over), 0);
  EXPECT_EQ(over.end(1), 24);
  EXPECT_EQ(over.pos(2), 25);
}

TEST_F(JustifyTest, FailuresAreReported) {
  // A text run whose glyphs are missing cannot take its share.
  Line l(u"\u3042\u3044\u3046", 39);
  TextRunNode broken{};
  broken.base = l.chars[1].base;
  broken.base.kind = 3;
  broken.glyph_count = 2;
  l.slots[1] = &broken.base;
  EXPECT_EQ(justify(l), -255);
  EXPECT_EQ(lay_line_justify(nullptr, nullptr, nullptr, nullptr), -255);
}

}  // namespace

namespace {

struct TrimLine {
  CharNode space{};
  TextRunNode text{};
  std::vector<void*> slots;
  RunList list{};
  // A space and a tied text run of 30, the space first or last.
  TrimLine(bool space_first, uint8_t align) {
    space.base.kind = 2;
    space.base.inline_extent = 10;
    space.code = 32;
    text.base.kind = 3;
    text.base.tie = 1;
    text.base.inline_extent = 30;
    (space_first ? text.base : space.base).inline_offset = space_first ? 10 : 30;
    slots = space_first ? std::vector<void*>{&space.base, &text.base} : std::vector<void*>{&text.base, &space.base};
    list.items.items = slots.data();
    list.items.count = 2;
    list.align = align;
  }
};

TEST(TrimSpacesTest, ASpaceBetweenTiedRunsAcrossTheBreakTakesNoRoom) {
  TrimLine other(true, 0);  // a neighbour that is one tied text run
  other.slots = {&other.text.base};
  other.list.items.items = other.slots.data();
  other.list.items.count = 1;
  struct Case {
    uint8_t align;
    int16_t lead_text_pos;   // the text run after a collapsed leading space
    int16_t trail_text_pos;  // the text run before a collapsed trailing space
  } cases[] = {{0, 0, 0}, {2, 5, 5}, {3, 10, 10}, {4, 0, 0}};
  for (const Case& c : cases) {
    TrimLine lead(true, c.align);
    ASSERT_EQ(lay_line_trim_spaces(&lead.list, &other.list, nullptr), 0);
    EXPECT_EQ(lead.space.base.inline_extent, 0);
    EXPECT_EQ(lead.text.base.inline_offset, c.lead_text_pos) << int(c.align);
    TrimLine trail(false, c.align);
    ASSERT_EQ(lay_line_trim_spaces(&trail.list, nullptr, &other.list), 0);
    EXPECT_EQ(trail.space.base.inline_extent, 0);
    EXPECT_EQ(trail.space.base.inline_offset, 29);
    EXPECT_EQ(trail.text.base.inline_offset, c.trail_text_pos) << int(c.align);
  }
  // Not across a paragraph end, and not without a tied run before the break.
  TrimLine lead(true, 0);
  other.list.flags = 0x8000;
  ASSERT_EQ(lay_line_trim_spaces(&lead.list, &other.list, nullptr), 0);
  EXPECT_EQ(lead.space.base.inline_extent, 10);
  ASSERT_EQ(lay_line_trim_spaces(&lead.list, nullptr, nullptr), 0);
  EXPECT_EQ(lead.space.base.inline_extent, 10);
  TrimLine trail(false, 0);
  trail.text.base.tie = 0;
  ASSERT_EQ(lay_line_trim_spaces(&trail.list, nullptr, nullptr), 0);
  EXPECT_EQ(trail.space.base.inline_extent, 10);
}

}  // namespace

namespace {

TEST_F(JustifyTest, AFinishedParagraphIsJustifiedLineByLine) {
  // The end of the paragraph before, then a paragraph of three lines.
  std::deque<Line> text;
  for (int i = 0; i < 4; ++i) text.emplace_back(u"\u3042\u3044\u3046", 39, 5);
  text[0].list.flags = 0x8000;
  text[3].list.flags = 0x8000;
  std::vector<LineRecord> records(4);
  std::vector<void*> slots;
  for (int i = 0; i < 4; ++i) {
    records[i].runs = text[i].list;
    slots.push_back(&records[i]);
  }
  ZkPtrArray lines{slots.data(), 4, 4, 5};
  ASSERT_EQ(lay_lines_justify_paragraph(nullptr, &lines, 3), 0);
  EXPECT_EQ(text[0].end(2), 29);  // the paragraph before is left alone
  EXPECT_EQ(text[1].end(2), 39);
  EXPECT_EQ(text[2].end(2), 39);
  EXPECT_EQ(text[3].end(2), 29);  // mode 5: the paragraph's last line stays
  EXPECT_EQ(lay_lines_justify_paragraph(nullptr, &lines, 4), -255);
}

}  // namespace
