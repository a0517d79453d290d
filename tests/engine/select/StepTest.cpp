// Line-wise and unit-wise steps under viewer types 2 and 3.
#include <gtest/gtest.h>

#include "tests/engine/select/SelectPage.h"

namespace {

using zktest::redraw_log;
using zktest::SelectPage;
using Runs = std::vector<ContentNode*>;

class StepTest : public SelectPage {
 protected:
  void SetUp() override {
    SelectPage::SetUp();
    viewer(2);
  }
};

TEST_F(StepTest, PreviousLineAtThePageTopReportsTheEdge) {
  line();
  ContentNode* top = text(u"abc");
  line();
  ContentNode* below = text(u"def");
  set_anchor(1, top, 1);
  lay_node_set_highlight(top, 1, 1);
  int32_t edge = 0;
  ASSERT_EQ(lay_step_prev_line(f_.ctx(), &doc_, &edge), 0);
  EXPECT_EQ(edge, 1);
  EXPECT_EQ(sel().end.offset, 1);
  EXPECT_EQ(marks(top), "010");
  // Down and up again: the nearest character by coordinate.
  ASSERT_EQ(lay_step_next_line(f_.ctx(), &doc_, &edge), 0);
  EXPECT_EQ(edge, 0);
  EXPECT_EQ(sel().end.node, below);
  EXPECT_EQ(sel().end.offset, 1);
  EXPECT_EQ(marks(top), "000");
  EXPECT_EQ(marks(below), "010");
  EXPECT_EQ(redraw_log.calls.back(), (Runs{top, below}));
  // A start on the anchor's line: the previous line does nothing.
  set_start(2, below, 0);
  ASSERT_EQ(lay_step_prev_line(f_.ctx(), &doc_, &edge), 0);
  EXPECT_EQ(sel().end.node, below);
  // Other viewer types are refused.
  viewer(1);
  EXPECT_EQ(lay_step_prev_line(f_.ctx(), &doc_, &edge), -255);
}

TEST_F(StepTest, GroupBoundDependsOnTheViewerType) {
  line();
  ContentNode* before = text(u"a");
  GroupNode* ruby = group(8, std::u16string(1001, u'x'));
  set_anchor(1, before, 0);
  lay_node_set_highlight(before, 0, 1);
  int32_t edge = 0, limit = 0;
  viewer(3);
  ASSERT_EQ(lay_step_next_unit(f_.ctx(), &doc_, &edge, &limit, 1), 0);
  EXPECT_EQ(edge, 1);  // 1001 children: not a unit under viewer type 3
  EXPECT_EQ(sel().end.node, before);
  viewer(2);
  ASSERT_EQ(lay_step_next_unit(f_.ctx(), &doc_, &edge, &limit, 1), 0);
  EXPECT_EQ(edge, 0);
  EXPECT_EQ(sel().end.node, &ruby->base);
  EXPECT_EQ(sel().end.offset, -1);
  EXPECT_EQ(ruby->base.flags & 0x09, 0x09);
  EXPECT_EQ(marks(before), "0");
}

TEST_F(StepTest, NextUnitTakesALinkWhole) {
  line();
  ContentNode* plain = text(u"ab");
  ContentNode* l1 = link(text(u"cd"));
  line();
  ContentNode* l2 = link(text(u"e"));
  ContentNode* after = text(u"f");
  set_anchor(1, plain, 1);
  lay_node_set_highlight(plain, 1, 1);
  int32_t edge = 0, limit = 0;
  ASSERT_EQ(lay_step_next_unit(f_.ctx(), &doc_, &edge, &limit, 1), 0);
  EXPECT_EQ(edge, 0);
  EXPECT_EQ(sel().start.node, l1);
  EXPECT_EQ(sel().start.offset, 0);
  EXPECT_EQ(sel().end.node, l2);
  EXPECT_EQ(sel().end.offset, 0);
  EXPECT_EQ(marks(plain), "00");
  EXPECT_EQ(marks(l1), "11");
  EXPECT_EQ(marks(l2), "1");
  // From the link the next unit is the character after it.
  ASSERT_EQ(lay_step_next_unit(f_.ctx(), &doc_, &edge, &limit, 1), 0);
  EXPECT_EQ(sel().end.node, after);
  EXPECT_EQ(sel().start.node, nullptr);
  EXPECT_EQ(marks(l1), "00");
  EXPECT_EQ(marks(after), "1");
  // Previous unit goes back onto the link, whole again.
  ASSERT_EQ(lay_step_prev_unit(f_.ctx(), &doc_, &edge), 0);
  EXPECT_EQ(sel().start.node, l1);
  EXPECT_EQ(sel().end.node, l2);
  EXPECT_EQ(marks(after), "0");
}

TEST_F(StepTest, ExtendingStopsAtTheGroupBound) {
  viewer(3);
  line();
  ContentNode* t = text(std::u16string(1200, u'a'));
  set_start(1, t, 0);
  set_anchor(1, t, 998);
  lay_node_set_highlight(t, -1, 1);
  int32_t edge = 0, limit = 0;
  ASSERT_EQ(lay_step_next_unit(f_.ctx(), &doc_, &edge, &limit, 0), 0);
  EXPECT_EQ(limit, 0);
  EXPECT_EQ(sel().end.offset, 999);  // 1000 units now
  ASSERT_EQ(lay_step_next_unit(f_.ctx(), &doc_, &edge, &limit, 0), 0);
  EXPECT_EQ(limit, 1);
  EXPECT_EQ(sel().end.offset, 999);
  EXPECT_TRUE(redraw_log.calls.empty());  // redraw 0: the caller repaints
}

}  // namespace

namespace {

// A caret on a link at the edge of the page: the link stays selected whole,
// unless the page is the flow's first (previous line) or last (next line),
// where the selection is cleared and both ends unset.
TEST_F(StepTest, ACaretOnALinkAtTheFlowsFirstOrLastPageLeavesTheSelection) {
  LineRecord* top = line();
  ContentNode* first_link = link(text(u"ab"));
  text(u"x");
  LineRecord* bottom = line();
  text(u"y");
  ContentNode* last_link = link(text(u"cd"));
  struct Case {
    bool forward;
    uint8_t flag;  // on the line at that edge: 0x01 the section's first, 0x02 its last
    bool cleared;
  };
  for (const Case& c : {Case{false, 0x00, false}, Case{false, 0x01, true}, Case{true, 0x00, false},
                        Case{true, 0x02, true}}) {
    SCOPED_TRACE(testing::Message() << "forward " << c.forward << " flag " << int(c.flag));
    top->page_flags = c.forward ? 0 : c.flag;
    bottom->page_flags = c.forward ? c.flag : 0;
    ContentNode* on = c.forward ? last_link : first_link;
    sel().start = ZkTextEnd{kPositionUnset, nullptr, -1};
    set_anchor(c.forward ? 2 : 1, on, 0);
    lay_node_set_highlight(on, 0, 1);
    redraw_log.calls.clear();
    int32_t edge = 0;
    ASSERT_EQ(c.forward ? lay_step_next_line(f_.ctx(), &doc_, &edge) : lay_step_prev_line(f_.ctx(), &doc_, &edge), 0);
    EXPECT_EQ(edge, 1);
    if (c.cleared) {
      EXPECT_EQ(sel().start.node, nullptr);
      EXPECT_EQ(sel().end.node, nullptr);
      EXPECT_EQ(marks(on), "00");
      ASSERT_FALSE(redraw_log.calls.empty());
      EXPECT_EQ(redraw_log.calls.back(), (Runs{on}));
    } else {
      EXPECT_EQ(sel().start.node, on);
      EXPECT_EQ(sel().end.node, on);
      EXPECT_EQ(sel().end.offset, 1);
    }
    lay_node_set_highlight(on, 0, 0);
    lay_node_set_highlight(on, 1, 0);
  }
}

}  // namespace

namespace {

// Filling the selection to its limit under viewer types 2 and 3 goes by
// their own next-unit step: it stops before a link, which a selection with
// a start cannot take in part.
TEST_F(StepTest, FillingToTheLimitStopsBeforeALinkUnderViewerType2) {
  line();
  ContentNode* plain = text(u"abc");
  ContentNode* target = link(text(u"de"));
  text(u"f");
  set_start(1, plain, 0);
  set_anchor(1, plain, 0);
  lay_node_set_highlight(plain, 0, 1);
  redraw_log.calls.clear();
  ASSERT_EQ(lay_selection_fill_to_limit(f_.ctx(), &doc_), 0);
  EXPECT_EQ(sel().end.node, plain);
  EXPECT_EQ(sel().end.offset, 2);
  EXPECT_EQ(marks(plain), "111");
  EXPECT_EQ(marks(target), "00");
  ASSERT_FALSE(redraw_log.calls.empty());
  EXPECT_EQ(redraw_log.calls.back(), (Runs{plain}));
}

}  // namespace
