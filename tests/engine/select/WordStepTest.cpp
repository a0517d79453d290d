// Stepping the selection by Latin words, scrolling the range to the word.
#include <gtest/gtest.h>

#include <string>

#include "tests/engine/select/SelectPage.h"
#include "tests/engine/support/FlowOpFakes.h"

namespace {

using zktest::redraw_log;
using zktest::SelectPage;

class WordStepTest : public SelectPage {
 protected:
  void SetUp() override {
    SelectPage::SetUp();
    zktest::reset_flow_fakes();
    doc_.display_flags = 1;
  }
  void TearDown() override {
    zktest::reset_flow_fakes();
    SelectPage::TearDown();
  }
  int32_t step(int32_t direction, int32_t repeat = 0) {
    int32_t found = -1;
    EXPECT_EQ(lay_select_word_step(f_.ctx(), &doc_, direction, &found, repeat), 0);
    EXPECT_EQ(doc_.display_flags, 1);  // restored
    return found;
  }
};

TEST_F(WordStepTest, WordsEndAtTheirClassesAndStepOn) {
  line();
  ContentNode* t = text(u"ab;cd!e f?g");
  sel().step = 3;
  ASSERT_EQ(step(1), 1);
  EXPECT_EQ(marks(t), "11000000000");  // ';' ends the word before it
  ASSERT_EQ(step(1), 1);
  EXPECT_EQ(marks(t), "00011100000");  // '!' ends a word
  EXPECT_EQ(sel().start.offset, 3);
  EXPECT_EQ(sel().end.offset, 5);
  ASSERT_EQ(step(1), 1);
  EXPECT_EQ(marks(t), "00000011100");  // the limit of three characters
  ASSERT_EQ(step(0), 1);               // and back again
  EXPECT_EQ(marks(t), "00011100000");
  // Backwards the scan meets the word's last character first; the start is
  // the far end the word runs back to, so the selection reads forward.
  EXPECT_EQ(sel().start.offset, 3);
  EXPECT_EQ(sel().end.offset, 5);
  EXPECT_EQ(redraw_log.full, 4);
}

TEST_F(WordStepTest, NonAsciiAndParagraphEndsStopAWord) {
  line(0x8000);
  ContentNode* a = text(u"ab");
  line();
  ContentNode* b = text(u"c\u3042d");
  sel().step = 20;
  ASSERT_EQ(step(1), 1);
  EXPECT_EQ(marks(a), "11");
  EXPECT_EQ(marks(b), "000");
  ASSERT_EQ(step(1), 1);
  EXPECT_EQ(marks(a), "00");
  EXPECT_EQ(marks(b), "100");
}

// Lines of extent 12 (10 and 2 after) on a page of block extent 40 (50 less
// margins of 6 and 4): three fit, the third without its space after.
TEST_F(WordStepTest, LinesFitThePageFromALineEitherWay) {
  for (int i = 0; i < 6; ++i) {
    LineRecord* l = line();
    l->runs.height = 10;
    l->spacing_after = 2;
  }
  item_->page_sizes[10 + doc_.writing_mode] = 50;
  item_->margins[2] = 6;
  item_->margins[3] = 4;
  struct Case {
    int32_t direction;  // 1 backward
    int32_t from;
    int32_t want;
  };
  for (const Case& c : {Case{0, 1, 3}, Case{0, 5, 6}, Case{1, 6, 4}, Case{1, 2, 1}}) {
    int32_t got = -1;
    ASSERT_EQ(lay_lines_fit_page(f_.ctx(), &doc_, c.direction, c.from, &got), 0);
    EXPECT_EQ(got, c.want) << c.direction << " from " << c.from;
  }
  // A page lower than one line keeps the given line.
  item_->page_sizes[10 + doc_.writing_mode] = 12;
  int32_t got = -1;
  ASSERT_EQ(lay_lines_fit_page(f_.ctx(), &doc_, 0, 2, &got), 0);
  EXPECT_EQ(got, 2);
  EXPECT_EQ(lay_lines_fit_page(f_.ctx(), &doc_, 0, 9, &got), -255);
}

// A word that runs on past the displayed range is followed only over the
// lines that fit the page from its start.
TEST_F(WordStepTest, AWordRunsOnOverTheLinesThatFitThePage) {
  ContentNode* parts[4] = {};
  for (int i = 0; i < 4; ++i) {
    LineRecord* l = line();
    l->runs.height = 10;
    parts[i] = text(u"ab");
  }
  item_->last_line = 1;
  item_->page_sizes[10 + doc_.writing_mode] = 30;  // three lines fit
  sel().step = 20;
  ASSERT_EQ(step(1), 1);
  EXPECT_EQ(marks(parts[0]), "11");
  EXPECT_EQ(marks(parts[2]), "11");
  EXPECT_EQ(marks(parts[3]), "00");  // past the page from the word's start
}

TEST_F(WordStepTest, TheRangeScrollsToAWordBelowIt) {
  line();
  text(u"\u3042\u3044");
  line();
  ContentNode* below = text(u"xy");
  item_->last_line = 1;
  zktest::flow_fakes.on_call = [&](const std::string& name) {
    if (name == "obj_step_next_line") ++item_->first_line, ++item_->last_line;
  };
  sel().step = 20;
  ASSERT_EQ(step(1, 0), 0);  // not on the range and no repeat
  EXPECT_EQ(marks(below), "00");
  ASSERT_EQ(step(1, 1), 1);
  EXPECT_EQ(marks(below), "11");
  EXPECT_EQ(item_->last_line, 2);
  EXPECT_EQ(zktest::flow_fakes.calls, std::vector<std::string>{"obj_step_next_line"});
}

}  // namespace

namespace {

using ViewerType8Test = WordStepTest;

TEST_F(ViewerType8Test, LineMovesAndThePageStartStepByWords) {
  line();
  ContentNode* t = text(u"ab cd;ef");
  viewer(8);
  sel().step = 20;
  int32_t placed = -1;
  ASSERT_EQ(lay_selection_place_first(f_.ctx(), &doc_, 0, &placed, 1), 0);
  EXPECT_EQ(placed, 1);
  EXPECT_EQ(marks(t), "11111000");
  int32_t edge = -1, limit = -1;
  ASSERT_EQ(lay_selection_by_mode(f_.ctx(), 2, &doc_, &edge, &limit, 1), 0);
  EXPECT_EQ(marks(t), "00000011");
  ASSERT_EQ(lay_selection_by_mode(f_.ctx(), 8, &doc_, &edge, &limit, 1), 0);  // unit moves: nothing
  EXPECT_EQ(marks(t), "00000011");
  ASSERT_EQ(lay_selection_by_mode(f_.ctx(), 1, &doc_, &edge, &limit, 1), 0);
  EXPECT_EQ(marks(t), "11111000");
}

}  // namespace
