// The caret placed on the first selectable unit of the displayed page.
#include <gtest/gtest.h>

#include "tests/engine/select/SelectPage.h"

namespace {

using zktest::redraw_log;
using zktest::SelectPage;
using PlaceFirstTest = SelectPage;
using Runs = std::vector<ContentNode*>;

TEST_F(PlaceFirstTest, PartlyShownFirstLineIsPassedOver) {
  LineRecord* top = line();
  ContentNode* cut = text(u"ab");
  line();
  ContentNode* second = text(u"cd");
  top->ink_low = 0;
  item_->clip_start = 5;  // the page begins inside the first line
  int32_t placed = -1;
  ASSERT_EQ(lay_selection_place_first(f_.ctx(), &doc_, 0, &placed, 1), 0);
  EXPECT_EQ(placed, 1);
  EXPECT_EQ(sel().end.node, second);
  EXPECT_EQ(sel().end.offset, 0);
  EXPECT_EQ(sel().end.position, 2);
  EXPECT_EQ(sel().start.node, nullptr);
  EXPECT_EQ(marks(second), "10");
  EXPECT_EQ(marks(cut), "00");
  EXPECT_EQ(redraw_log.calls, (std::vector<Runs>{{second}}));
}

TEST_F(PlaceFirstTest, ViewerTypeDecidesTheUnit) {
  line();
  ContentNode* space = text(u"\u3000\u3042");     // ideographic space, then hiragana
  ContentNode* tied = text(u"ab12", 1);           // tied letters and digits
  int32_t placed = -1;
  viewer(5);  // the ideographic space is not in 0x0B0B
  ASSERT_EQ(lay_selection_place_first(f_.ctx(), &doc_, 0, &placed, 1), 0);
  EXPECT_EQ(sel().end.node, space);
  EXPECT_EQ(sel().end.offset, 1);
  lay_node_set_highlight(space, -1, 0);
  viewer(6);  // only the tied run, whole
  ASSERT_EQ(lay_selection_place_first(f_.ctx(), &doc_, 0, &placed, 1), 0);
  EXPECT_EQ(placed, 1);
  EXPECT_EQ(sel().end.node, tied);
  EXPECT_EQ(sel().end.offset, 0);
  EXPECT_EQ(marks(tied), "1111");
  EXPECT_EQ(marks(space), "00");
  // Untied text only: no caret under viewer type 6.
  tied->tie = 0;
  lay_node_set_highlight(tied, -1, 0);
  ASSERT_EQ(lay_selection_place_first(f_.ctx(), &doc_, 0, &placed, 1), 0);
  EXPECT_EQ(placed, 0);
  EXPECT_EQ(sel().end.node, nullptr);
  // select = 0 places without marking.
  viewer(1);
  ASSERT_EQ(lay_selection_place_first(f_.ctx(), &doc_, 0, &placed, 0), 0);
  EXPECT_EQ(placed, 1);
  EXPECT_EQ(marks(space), "00");
}

TEST_F(PlaceFirstTest, LinkAtTheTopIsSelectedWholeUnderViewerType2) {
  line();
  ContentNode* l1 = link(text(u"ab"));
  line();
  ContentNode* l2 = link(text(u"cde"));
  ContentNode* after = text(u"f");
  viewer(2);
  int32_t placed = -1;
  ASSERT_EQ(lay_selection_place_first(f_.ctx(), &doc_, 0, &placed, 1), 0);
  EXPECT_EQ(placed, 1);
  EXPECT_EQ(sel().start.node, l1);
  EXPECT_EQ(sel().start.offset, 0);
  EXPECT_EQ(sel().end.node, l2);
  EXPECT_EQ(sel().end.offset, 2);
  EXPECT_EQ(sel().end.position, 2);
  EXPECT_EQ(marks(l1), "11");
  EXPECT_EQ(marks(l2), "111");
  EXPECT_EQ(marks(after), "0");
  EXPECT_EQ(redraw_log.calls, (std::vector<Runs>{{l1, l2}}));
}

TEST_F(PlaceFirstTest, ViewerType10SelectsTheFirstWord) {
  line();
  ContentNode* t = text(u"word next");
  viewer(10);
  int32_t placed = -1;
  ASSERT_EQ(lay_selection_place_first(f_.ctx(), &doc_, 0, &placed, 1), 0);
  EXPECT_EQ(placed, 1);
  EXPECT_EQ(sel().start.offset, 0);
  EXPECT_EQ(sel().end.offset, 3);
  EXPECT_EQ(marks(t), "111100000");
  EXPECT_TRUE(redraw_log.calls.empty());  // the caller repaints under viewer type 10
}

TEST_F(PlaceFirstTest, PlaceLastTakesTheLastLineThatHasAUnit) {
  line();
  text(u"ab");
  line();
  ContentNode* last_text = text(u"\u0001cd");
  line();
  text(u"\u0001");  // nothing selectable under viewer type 2 on the last line
  viewer(2);
  int32_t placed = -1;
  ASSERT_EQ(lay_selection_place_last(f_.ctx(), &doc_, 0, &placed), 0);
  EXPECT_EQ(placed, 1);
  EXPECT_EQ(sel().end.node, last_text);
  EXPECT_EQ(sel().end.offset, 1);
  EXPECT_EQ(marks(last_text), "010");
  doc_.current_index = -1;
  EXPECT_EQ(lay_selection_place_last(f_.ctx(), &doc_, 0, &placed), -255);
}

}  // namespace
