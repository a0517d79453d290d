// Which characters and runs a selection may take under each viewer type.
#include <gtest/gtest.h>

#include "tests/engine/select/SelectPage.h"

namespace {

using zktest::SelectPage;
using SelectRulesTest = SelectPage;

// Pins down what a selection may pick up, going from character classes to run kinds to the class
// of the selection's start. The tests build runs through the fixture and compare the engine's
// answers with small tables or single values. The viewer type is shared fixture state: a table row
// sets it before the calls it governs, and it holds until the next change. The helper starts its
// flag at -1, which is neither 0 nor 1, so a call that succeeds without writing the flag still
// fails the comparison.
int32_t selectable(ZkEngineContext* ctx, uint32_t code, uint16_t mask) {
  int32_t flag = -1;
  EXPECT_EQ(lay_char_selectable_sjis(ctx, code, mask, &flag), 0);
  return flag;
}

TEST_F(SelectRulesTest, CharactersFallIntoTheirShiftJisClasses) {
  viewer(2);  // the all-classes shortcut of types 1 and 10 stays off
  struct Case {
    uint32_t code;
    uint16_t only_class;
  };
  const Case cases[] = {
      {u'A', 0x0001},    {u'z', 0x0001},    {u'5', 0x0002},    {u' ', 0x0004},    {u'~', 0x0004},
      {0xFF71, 0x0008},  // half-width katakana A (0xB1)
      {0xFF70, 0x0010},  // half-width prolonged sound mark (0xB0)
      {0xFF61, 0x0020},  // half-width full stop (0xA1)
      {0xFF22, 0x0040},  // full-width B (0x8261)
      {0xFF10, 0x0080},  // full-width 0 (0x824F)
      {0x30A2, 0x0100},  // katakana A (0x8341)
      {0x3042, 0x0200},  // hiragana a (0x82A0)
      {0x30FC, 0x0400},  // prolonged sound mark (0x815B)
      {0x826F, 0x0800},  // a common kanji (0x97C7)
      {0x3000, 0x1000},  // ideographic space (0x8140): no other class
      {0x0E01, 0x0004},  // no Shift_JIS form: read as a space
  };
  for (const Case& c : cases) {
    // Thirteen single-bit masks are tried, 0x0001 up to 0x1000, so a character must answer 1 for
    // its own class and 0 for the other twelve. The shift works in int and is cast back; after
    // 0x1000 it gives 0x2000, which ends the loop.
    for (uint16_t bit = 1; bit <= 0x1000; bit = uint16_t(bit << 1))
      EXPECT_EQ(selectable(f_.ctx(), c.code, bit), bit == c.only_class ? 1 : 0)
          << std::hex << "code " << c.code << " class " << bit;
  }
  // Class 0x1000 is the rest of the double-byte set, tested through 0x0FC0.
  EXPECT_EQ(selectable(f_.ctx(), 0x3042, 0x0FC0), 1);
  EXPECT_EQ(selectable(f_.ctx(), 0x3042, 0x1FFF), 1);
}

TEST_F(SelectRulesTest, ControlAndSupplementaryCharactersFollowTheViewerAndMask) {
  viewer(1);
  EXPECT_EQ(selectable(f_.ctx(), 0x01, 0x1FFF), 1);
  // Only bit 0x1000 separates this mask from the one above, and losing it turns the control
  // character from allowed to refused. Under viewer type 2 even the full mask refuses it.
  EXPECT_EQ(selectable(f_.ctx(), 0x01, 0x0FFF), 0);
  viewer(2);
  EXPECT_EQ(selectable(f_.ctx(), 0x01, 0x1FFF), 0);
  EXPECT_EQ(selectable(f_.ctx(), 0x20000, 0x1FFF), 1);
  // Bit 0x0800 alone is enough for this code, the same bit that accepts the kanji 0x826F. The next
  // mask, 0x17FF, is 0x1FFF without that bit, and the answer falls to 0.
  EXPECT_EQ(selectable(f_.ctx(), 0x20000, 0x0800), 1);
  EXPECT_EQ(selectable(f_.ctx(), 0x20000, 0x17FF), 0);
  int32_t flag = 0;
  EXPECT_EQ(lay_char_selectable_sjis(f_.ctx(), u'A', 0x1FFF, nullptr), -255);
  f_.globals()->viewer = nullptr;
  EXPECT_EQ(lay_char_selectable_sjis(f_.ctx(), u'A', 0x1FFF, &flag), -255);
  f_.globals()->viewer = f_.viewer();
}

TEST_F(SelectRulesTest, WidthClassReadsTheShiftJisForm) {
  struct Case {
    uint32_t code;
    int width;
  };
  // 0xFF22 is the character whose Shift_JIS code is 0x8261; U+8261 and the
  // kanji next to it are not Latin.
  const Case cases[] = {{0x41, 2},   {0x7E, 2},   {0xE9, 1},   {0xFF22, 2}, {0xFF5A, 2},
                        {0x8261, 1}, {0x826F, 1}, {0x8272, 1}, {0x30A2, 1}, {0x20000, 1}};
  for (const Case& c : cases) EXPECT_EQ(lay_char_latin_class(c.code), c.width) << std::hex << c.code;
}

TEST_F(SelectRulesTest, RunKindsAllowedPerViewerType) {
  // Run types 2..10 as a string of allowed flags.
  const struct {
    uint16_t viewer_type;
    // Digit i stands for kind i + 2. "110101110" allows kinds 2, 3, 5, 7, 8 and 9; viewer types 2
    // and 3 add kind 4, while types 4, 8 and 11 keep just 2, 3, 7 and 8.
    const char* allowed;
  } rows[] = {{1, "110101110"}, {5, "110101110"}, {2, "111101110"}, {3, "111101110"},
              {4, "110001100"}, {8, "110001100"}, {11, "110001100"}};
  ContentNode run{};
  for (const auto& row : rows) {
    viewer(row.viewer_type);
    for (int kind = 2; kind <= 10; ++kind) {
      run.kind = kind;
      EXPECT_EQ(lay_node_kind_allowed(f_.ctx(), &run), row.allowed[kind - 2] - '0')
          << "viewer " << row.viewer_type << " kind " << kind;
    }
  }
  // A null run gets a plain 0 here, not the -255 with which other calls refuse bad input.
  EXPECT_EQ(lay_node_kind_allowed(f_.ctx(), nullptr), 0);
}

TEST_F(SelectRulesTest, SelectableRunsPerViewerType) {
  line();
  ContentNode* letter = &character(u'A')->base;
  ContentNode* control = &character(0x01)->base;
  ContentNode* picture = &object(4)->base;
  ContentNode item{};
  item.kind = 5;
  ContentNode* words = text(u"ab");
  const struct {
    uint16_t viewer_type;
    // The last digit is 0 in all five rows: the two-character run is not selectable through this
    // call, even where the single letter is.
    const char* flags;  // letter, control, picture, item, text run
  } rows[] = {{1, "11010"}, {2, "10110"}, {3, "10110"}, {6, "10000"}, {12, "10000"}};
  ContentNode* runs[] = {letter, control, picture, &item, words};
  for (const auto& row : rows) {
    viewer(row.viewer_type);
    for (int i = 0; i < 5; ++i) {
      int32_t flag = -1;
      ASSERT_EQ(lay_node_is_selectable(f_.ctx(), runs[i], &flag), 0);
      EXPECT_EQ(flag, row.flags[i] - '0') << "viewer " << row.viewer_type << " run " << i;
    }
  }
}

TEST_F(SelectRulesTest, TextLikeRunsExcludeLinksAndOwnBackgrounds) {
  line();
  ContentNode* plain = text(u"a");
  ContentNode* linked = link(text(u"b"));
  ContentNode* boxed = text(u"c");
  boxed->flags = 0x0004;
  uint8_t kind_one = 1;
  ContentNode* owned = text(u"d");
  // The owner is a pointer to a byte holding 1. That byte is a local of the test, so it has to
  // outlive the calls in the loop below.
  owned->owner = &kind_one;
  const struct {
    uint16_t viewer_type;
    // Type 2 reverses type 1 for the middle two runs: "1101" takes the link and refuses the boxed
    // run. Type 3 refuses both the link and the run whose owner byte is 1.
    const char* text_like;  // plain, link, boxed, owner kind 1
  } rows[] = {{1, "1011"}, {2, "1101"}, {3, "1010"}, {7, "1011"}};
  ContentNode* runs[] = {plain, linked, boxed, owned};
  for (const auto& row : rows) {
    viewer(row.viewer_type);
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(lay_node_is_text_like(f_.ctx(), runs[i]), row.text_like[i] - '0')
          << "viewer " << row.viewer_type << " run " << i;
  }
}

TEST_F(SelectRulesTest, ActiveContentNeedsAnAreaOtherThanKind14) {
  line();
  ObjectNode* o = object(4);
  EXPECT_EQ(lay_node_has_content_entries(&o->base), -255);  // no area record
  FrameArea inert{};
  inert.shape.kind = 14;
  FrameArea live{};
  live.shape.kind = 3;
  RunFrame frame{};
  eng_ptrarray_init(f_.ctx(), &frame.areas, 2, 2);
  o->base.frame = &frame;
  eng_array_append(f_.ctx(), &frame.areas, &inert);
  EXPECT_EQ(lay_node_has_content_entries(&o->base), 0);
  // One area of another kind turns the answer to 1, even though the kind 14 area is still in the
  // array ahead of it.
  eng_array_append(f_.ctx(), &frame.areas, &live);
  EXPECT_EQ(lay_node_has_content_entries(&o->base), 1);
  EXPECT_EQ(lay_node_has_content_entries(text(u"a")), 0);
  eng_ptrarray_free(f_.ctx(), &frame.areas);
}

TEST_F(SelectRulesTest, BackgroundTestsTheRunThenItsUnit) {
  line();
  ContentNode* t = text(u"ab");
  GroupNode* g = group(7, u"xy");
  int32_t flag = -1;
  ASSERT_EQ(lay_run_has_background(t, 1, &flag), 0);
  EXPECT_EQ(flag, 0);
  // The same call answered 0 before this, so a nonzero value on one glyph is enough to give that
  // character a background.
  glyph(t, 1).one_b = 0x1234;
  ASSERT_EQ(lay_run_has_background(t, 1, &flag), 0);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(lay_run_has_background(t, 2, &flag), -255);
  // The colour goes on the second child only, so index 1 answers 1 and index 0 still answers 0.
  // For a group the index counts children, and 2, their number, is out of range.
  static_cast<ContentNode*>(g->children.items[1])->background_colour = 7;
  ASSERT_EQ(lay_run_has_background(&g->base, 1, &flag), 0);
  EXPECT_EQ(flag, 1);
  ASSERT_EQ(lay_run_has_background(&g->base, 0, &flag), 0);
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(lay_run_has_background(&g->base, 2, &flag), -255);
  ContentNode rule{};
  rule.kind = 1;
  EXPECT_EQ(lay_run_has_background(&rule, 0, &flag), -255);

  ObjectNode* floated = object(10, 0x02);
  ASSERT_EQ(lay_run_is_floated_object(&floated->base, 0, &flag), 0);
  EXPECT_EQ(flag, 1);
  // The second argument is 0x02 as before, so it is the kind, 4 instead of 10, that makes the
  // answer 0.
  ASSERT_EQ(lay_run_is_floated_object(&object(4, 0x02)->base, 0, &flag), 0);
  EXPECT_EQ(flag, 0);
}

TEST_F(SelectRulesTest, StartClassOfTheSelectionStart) {
  line();
  ContentNode* latin = text(u"a\u00E9\uFF22\u3042");
  int32_t width = -1;
  ASSERT_EQ(lay_selection_start_class(f_.ctx(), &width), 0);
  EXPECT_EQ(width, 0);  // no start
  const int expected[] = {2, 1, 2, 1};
  for (int32_t i = 0; i < 4; ++i) {
    set_start(1, latin, i);
    ASSERT_EQ(lay_selection_start_class(f_.ctx(), &width), 0);
    EXPECT_EQ(width, expected[i]) << i;
  }
  set_start(1, latin, -1);  // the run as a whole reads its first character
  ASSERT_EQ(lay_selection_start_class(f_.ctx(), &width), 0);
  EXPECT_EQ(width, 2);
  ContentNode item{};
  item.kind = 9;
  set_start(1, &item, -1);
  ASSERT_EQ(lay_selection_start_class(f_.ctx(), &width), 0);
  EXPECT_EQ(width, 1);
  // The kind 9 start that just gave 1 gives 0 under type 2, so the class depends on the viewer as
  // well as on the run.
  viewer(2);
  ASSERT_EQ(lay_selection_start_class(f_.ctx(), &width), 0);
  EXPECT_EQ(width, 0);
}

}  // namespace
