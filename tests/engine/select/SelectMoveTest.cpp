// Direction moves of the selection's anchor over the displayed page.
#include <gtest/gtest.h>

#include "tests/engine/select/SelectPage.h"

namespace {

using zktest::redraw_log;
using zktest::SelectPage;
using Runs = std::vector<ContentNode*>;

class SelectMoveTest : public SelectPage {
 protected:
  int move(int32_t mode, int32_t* edge = nullptr, int32_t* limit = nullptr) {
    int32_t e = -1, l = -1;
    const int rc = lay_selection_by_mode(f_.ctx(), mode, &doc_, &e, &l, 1);
    if (edge) *edge = e;
    if (limit) *limit = l;
    return rc;
  }
  // Two lines of text: "abcd" "ef" over "ghij".
  void page() {
    line();
    a_ = text(u"abcd");
    b_ = text(u"ef");
    line();
    c_ = text(u"ghij");
  }
  ContentNode* a_ = nullptr;
  ContentNode* b_ = nullptr;
  ContentNode* c_ = nullptr;
};

TEST_F(SelectMoveTest, UnitMovesExtendAndShrinkWithinAndAcrossRuns) {
  page();
  set_start(1, a_, 1);
  set_anchor(1, a_, 1);
  lay_node_set_highlight(a_, 1, 1);
  int32_t edge = -1, limit = -1;
  ASSERT_EQ(move(8, &edge, &limit), 0);
  EXPECT_EQ(edge, 0);
  EXPECT_EQ(limit, 0);
  EXPECT_EQ(marks(a_), "0110");
  EXPECT_EQ(sel().end.offset, 2);
  EXPECT_EQ(redraw_log.calls.back(), Runs{a_});
  ASSERT_EQ(move(8), 0);
  ASSERT_EQ(move(8), 0);  // into the next run
  EXPECT_EQ(sel().end.node, b_);
  EXPECT_EQ(sel().end.offset, 0);
  EXPECT_EQ(marks(a_), "0111");
  EXPECT_EQ(marks(b_), "10");
  // Only the run whose marks changed is drawn again.
  EXPECT_EQ(redraw_log.calls.back(), Runs{b_});
  ASSERT_EQ(move(4), 0);  // shrinks back: the run that left is redrawn unmarked
  EXPECT_EQ(marks(b_), "00");
  EXPECT_EQ(marks(a_), "0111");
  EXPECT_EQ(redraw_log.calls.back(), Runs{b_});
  for (int i = 0; i < 3; ++i) ASSERT_EQ(move(4), 0);  // down to one unit, which stays
  EXPECT_EQ(sel().end.offset, 1);
  EXPECT_EQ(marks(a_), "0100");
}

TEST_F(SelectMoveTest, EdgesAndRefusals) {
  page();
  set_anchor(2, c_, 3);  // a caret on the page's last unit
  lay_node_set_highlight(c_, 3, 1);
  int32_t edge = 0, limit = -1;
  ASSERT_EQ(move(8, &edge, &limit), 0);
  EXPECT_EQ(edge, 1);
  EXPECT_EQ(sel().end.offset, 3);
  EXPECT_TRUE(redraw_log.calls.empty());
  ASSERT_EQ(move(2, &edge), 0);
  EXPECT_EQ(edge, 1);
  // A caret moves rather than extends.
  ASSERT_EQ(move(4, &edge), 0);
  EXPECT_EQ(edge, 0);
  EXPECT_EQ(marks(c_), "0010");
  EXPECT_EQ(sel().start.node, nullptr);
  // A range at its limit refuses to grow.
  sel().step = 3;
  set_start(2, c_, 0);
  ASSERT_EQ(move(8, &edge, &limit), 0);
  EXPECT_EQ(limit, 1);
  EXPECT_EQ(sel().end.offset, 2);
  // One unit: mode 4 does nothing; start and anchor on one line: mode 1 does nothing.
  set_anchor(2, c_, 0);
  ASSERT_EQ(move(4), 0);
  EXPECT_EQ(sel().end.offset, 0);
  ASSERT_EQ(move(1), 0);
  EXPECT_EQ(sel().end.node, c_);
  for (int32_t bad : {0, 3, 16}) EXPECT_EQ(move(bad), -255) << bad;
  EXPECT_EQ(lay_selection_by_mode(f_.ctx(), 8, &doc_, &edge, nullptr, 1), -255);
}

TEST_F(SelectMoveTest, LineMovesTakeTheNearestUnitAndStopAtTheLimit) {
  page();
  set_anchor(1, b_, 0);  // 'e' at 40
  lay_node_set_highlight(b_, 0, 1);
  int32_t edge = -1;
  ASSERT_EQ(move(2, &edge), 0);
  EXPECT_EQ(edge, 0);
  EXPECT_EQ(sel().end.node, c_);
  EXPECT_EQ(sel().end.offset, 3);  // 'j' at 30 is the nearest below
  EXPECT_EQ(marks(b_), "00");
  ASSERT_EQ(move(1), 0);
  EXPECT_EQ(sel().end.node, a_);
  EXPECT_EQ(sel().end.offset, 3);

  // A line move whose target passes the limit fills the range to the limit.
  lay_node_set_highlight(a_, -1, 0);
  set_start(1, a_, 1);
  set_anchor(1, a_, 1);
  lay_node_set_highlight(a_, 1, 1);
  sel().step = 4;
  redraw_log.calls.clear();
  ASSERT_EQ(move(2, &edge), 0);
  EXPECT_EQ(edge, 0);
  int32_t units = 0;
  ASSERT_EQ(lay_range_count_units(f_.ctx(), sel().start.position, static_cast<ContentNode*>(sel().start.node),
                                  sel().start.offset, sel().end.position, static_cast<ContentNode*>(sel().end.node),
                                  sel().end.offset, &units),
            0);
  EXPECT_EQ(units, 4);
  EXPECT_EQ(marks(a_), "0111");
  EXPECT_EQ(marks(b_), "10");
  EXPECT_EQ(marks(c_), "0000");
  EXPECT_EQ(redraw_log.calls.back(), (Runs{a_, b_}));
}

TEST_F(SelectMoveTest, ParagraphEndHoldsTheAnchorUnderViewerType5) {
  line(0x8000);
  ContentNode* first = text(u"\u3042\u3044");
  line();
  ContentNode* next = text(u"\u3046");
  viewer(5);
  set_start(1, first, 0);
  set_anchor(1, first, 1);
  ASSERT_EQ(lay_node_set_highlight(first, -1, 1), 0);
  int32_t edge = -1, limit = -1;
  ASSERT_EQ(move(8, &edge, &limit), 0);
  EXPECT_EQ(edge, 0);
  EXPECT_EQ(sel().end.node, first);
  EXPECT_EQ(marks(next), "0");
  viewer(1);
  ASSERT_EQ(move(8, &edge, &limit), 0);
  EXPECT_EQ(sel().end.node, next);
}

}  // namespace

namespace {

using MoveStartTest = zktest::SelectPage;

TEST_F(MoveStartTest, StartEndGrowsBackwardsAndShrinksForwards) {
  line();
  ContentNode* a = text(u"abcd");
  ContentNode* b = text(u"ef");
  set_start(1, b, 0);
  set_anchor(1, b, 1);
  lay_node_set_highlight(b, -1, 1);
  int32_t edge = -1, limit = -1;
  ASSERT_EQ(lay_selection_by_mode_b(f_.ctx(), 4, &doc_, &edge, &limit, 0), 0);
  EXPECT_EQ(edge, 0);
  EXPECT_EQ(limit, 0);
  EXPECT_EQ(sel().start.node, a);
  EXPECT_EQ(sel().start.offset, 3);
  EXPECT_EQ(marks(a), "0001");
  ASSERT_EQ(lay_selection_by_mode_b(f_.ctx(), 4, &doc_, &edge, &limit, 0), 0);
  EXPECT_EQ(marks(a), "0011");
  ASSERT_EQ(lay_selection_by_mode_b(f_.ctx(), 8, &doc_, &edge, nullptr, 0), 0);
  EXPECT_EQ(sel().start.offset, 3);
  EXPECT_EQ(marks(a), "0001");
  EXPECT_EQ(marks(b), "11");
  EXPECT_TRUE(zktest::redraw_log.calls.empty());  // the caller repaints
  sel().step = 3;  // three units held: the start may not grow
  ASSERT_EQ(lay_selection_by_mode_b(f_.ctx(), 4, &doc_, &edge, &limit, 0), 0);
  EXPECT_EQ(limit, 1);
  EXPECT_EQ(sel().start.offset, 3);
  EXPECT_EQ(lay_selection_by_mode_b(f_.ctx(), 2, &doc_, &edge, &limit, 0), -255);
}

TEST_F(MoveStartTest, NextTiedRunSkipsUntiedAndUnselectableRuns) {
  viewer(5);
  line();
  ContentNode* t1 = text(u"ab", 1);
  text(u"cd");
  ContentNode* bad = text(u"e\u0001", 1);
  line();
  ContentNode* t2 = text(u"fg", 1);
  set_anchor(1, t1, 0);
  lay_node_set_highlight(t1, -1, 1);
  int32_t moved = -1;
  ASSERT_EQ(lay_selection_next_tied_run(f_.ctx(), &doc_, &moved), 0);
  EXPECT_EQ(moved, 1);
  EXPECT_EQ(sel().end.node, t2);
  EXPECT_EQ(sel().end.offset, 0);
  EXPECT_EQ(marks(t1), "00");
  EXPECT_EQ(marks(bad), "00");
  EXPECT_EQ(marks(t2), "11");
  EXPECT_EQ(zktest::redraw_log.calls.back(), (std::vector<ContentNode*>{t1, t2}));
  // On the last tied run nothing changes.
  ASSERT_EQ(lay_selection_next_tied_run(f_.ctx(), &doc_, &moved), 0);
  EXPECT_EQ(moved, 0);
  EXPECT_EQ(sel().end.node, t2);
  EXPECT_EQ(zktest::redraw_log.calls.size(), 1u);
}

}  // namespace
