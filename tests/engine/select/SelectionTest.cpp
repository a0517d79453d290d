// The selection record of the current item: its marks on the runs, how a
// point compares with its ends, clearing and collapsing, and whether it is
// on the displayed page.
#include <gtest/gtest.h>

#include "tests/engine/select/SelectPage.h"

namespace {

using zktest::redraw_log;
using zktest::SelectPage;
using SelectionTest = SelectPage;
using Runs = std::vector<ContentNode*>;

// Follows the selection record of the current item through marking, clearing, collapsing,
// comparison and the test for being on the page. The fixture holds one record with two ends, and
// the tests place start and anchor (the field named end) by hand; an anchor without a start is a
// caret. Moving an end does not mark anything here, so tests that look at marks set the highlight
// separately. Redraws go to a shared log that stores the runs of each call, which lets a test
// check both which runs were repainted and how often.
TEST_F(SelectionTest, MarksLandOnTheUnitAndOnlyThere) {
  line();
  ContentNode* t = text(u"abc");
  t->colour = 0x1111;
  // Index -1 addresses the whole run, while 0 and up address one character.
  ASSERT_EQ(lay_node_set_highlight(t, -1, 1), 0);
  EXPECT_EQ(marks(t), "111");
  EXPECT_EQ(t->colour, 0x1111);  // the run's own colour stays
  EXPECT_EQ(t->flags & 0x09, 0);
  ASSERT_EQ(lay_node_set_highlight(t, 1, 0), 0);
  EXPECT_EQ(marks(t), "101");
  EXPECT_EQ(lay_node_set_highlight(t, 3, 1), -255);  // the character count itself
  // The refused index leaves the earlier marks as they were.
  EXPECT_EQ(marks(t), "101");
  ASSERT_EQ(lay_node_set_highlight(t, -1, 0), 0);
  EXPECT_EQ(marks(t), "000");

  ContentNode* l = link(text(u"xy"));
  ASSERT_EQ(lay_node_set_highlight(l, 0, 1), 0);
  EXPECT_EQ(l->flags & 0x09, 0x09);  // a link's run carries the bits as well
  EXPECT_EQ(marks(l), "10");

  // A group without children has nothing to pass the mark on to, so it takes the mark itself. The
  // group with children below keeps its own colour of 1 and gets only the flag bits 0x09.
  GroupNode* bare = group(8, u"");
  ASSERT_EQ(lay_node_set_highlight(&bare->base, -1, 1), 0);
  EXPECT_TRUE(marked(&bare->base));
  GroupNode* ruby = group(8, u"mn");
  ASSERT_EQ(lay_node_set_highlight(&ruby->base, -1, 1), 0);
  EXPECT_EQ(ruby->base.colour, 1);  // only the children take the colour
  EXPECT_EQ(ruby->base.flags & 0x09, 0x09);
  EXPECT_TRUE(marked(static_cast<ContentNode*>(ruby->children.items[0])));
  EXPECT_TRUE(marked(static_cast<ContentNode*>(ruby->children.items[1])));
  ASSERT_EQ(lay_node_set_highlight(&ruby->base, 1, 0), 0);
  EXPECT_FALSE(marked(static_cast<ContentNode*>(ruby->children.items[1])));
  EXPECT_EQ(lay_node_set_highlight(&ruby->base, 2, 1), -255);

  ContentNode* c = &character(u'q')->base;
  ASSERT_EQ(lay_node_set_highlight(c, -1, 1), 0);
  EXPECT_TRUE(marked(c));
  ASSERT_EQ(lay_node_set_highlight(c, -1, 0), 0);
  // Clearing leaves the colour at 1, the value the ruby group above kept as its own.
  EXPECT_EQ(c->colour, 1);
  EXPECT_EQ(lay_node_set_highlight(nullptr, -1, 1), 0);
}

TEST_F(SelectionTest, ClearingACaretUnmarksItsWholeRunAndKeepsTheLimit) {
  line();
  ContentNode* t = text(u"abc");
  set_anchor(1, t, 1);
  // The step and word fields get recognisable values because clearing must reset the two ends and
  // leave these alone. Resetting the word is the job of lay_selection_clear_tail, tested last.
  sel().step = 77;
  sel().word = 0x18;
  ASSERT_EQ(lay_node_set_highlight(t, 1, 1), 0);
  ASSERT_EQ(lay_selection_clear(f_.ctx(), &doc_), 0);
  EXPECT_EQ(marks(t), "000");
  EXPECT_EQ(sel().end.node, nullptr);
  EXPECT_EQ(sel().end.position, kPositionUnset);
  EXPECT_EQ(sel().start.offset, -1);
  EXPECT_EQ(sel().step, 77);
  EXPECT_EQ(sel().word, 0x18);
  EXPECT_EQ(redraw_log.calls, (std::vector<Runs>{{t}}));
  // Nothing selected: nothing to redraw.
  ASSERT_EQ(lay_selection_clear(f_.ctx(), &doc_), 0);
  EXPECT_EQ(redraw_log.calls.size(), 1u);
}

TEST_F(SelectionTest, ClearingARangeRedrawsExactlyTheRunsBetweenItsEnds) {
  line();
  ContentNode* before = text(u"ab");
  ContentNode* s = text(u"cd");
  line();
  ContentNode* middle = text(u"ef");
  line();
  ContentNode* a = text(u"gh");
  ContentNode* after = text(u"ij");
  set_start(1, s, 1);
  set_anchor(3, a, 0);
  for (ContentNode* r : {s, middle, a}) lay_node_set_highlight(r, -1, 1);
  ASSERT_EQ(lay_selection_clear(f_.ctx(), &doc_), 0);
  // A single redraw carries all three runs in line order. The runs before and after, although on
  // the same lines as the ends, are not part of it.
  EXPECT_EQ(redraw_log.calls, (std::vector<Runs>{{s, middle, a}}));
  for (ContentNode* r : {before, s, middle, a, after}) EXPECT_EQ(marks(r), "00");
  EXPECT_EQ(sel().start.node, nullptr);

  // A failed redraw is reported after the marks have gone.
  set_start(1, s, 0);
  set_anchor(1, s, 1);
  lay_node_set_highlight(s, -1, 1);
  // The log's answer is what the redraw returns. The caller does not see this -17, because the
  // clear reports its own -255 instead.
  redraw_log.answer = -17;
  EXPECT_EQ(lay_selection_clear(f_.ctx(), &doc_), -255);
  EXPECT_EQ(marks(s), "00");
}

TEST_F(SelectionTest, CollapseLeavesACaretAtTheStart) {
  line();
  ContentNode* s = text(u"abc");
  ContentNode* a = text(u"de", 1);
  set_anchor(1, a, 1);
  ASSERT_EQ(lay_selection_collapse(f_.ctx(), &doc_), 0);  // no start: nothing
  EXPECT_EQ(sel().end.node, a);
  EXPECT_TRUE(redraw_log.calls.empty());

  set_start(1, s, 1);
  lay_node_set_highlight(s, -1, 1);
  lay_node_set_highlight(a, -1, 1);
  // Under these two types the call succeeds but changes nothing, so the same start and anchor are
  // still there for viewer type 1 below.
  for (uint16_t type : {8, 10}) {
    viewer(type);
    ASSERT_EQ(lay_selection_collapse(f_.ctx(), &doc_), 0);
    EXPECT_EQ(sel().start.node, s) << type;
  }
  viewer(1);
  ASSERT_EQ(lay_selection_collapse(f_.ctx(), &doc_), 0);
  // Both runs were fully marked. Only the start's character, index 1, is marked now, and the
  // start's place has moved into the anchor while the start itself is unset.
  EXPECT_EQ(marks(s), "010");
  EXPECT_EQ(marks(a), "00");
  EXPECT_EQ(sel().end.node, s);
  EXPECT_EQ(sel().end.offset, 1);
  EXPECT_EQ(sel().start.node, nullptr);
  // One entry in total also shows that the two calls under types 8 and 10 did not redraw.
  EXPECT_EQ(redraw_log.calls, (std::vector<Runs>{{s, a}}));

  // A tied run under viewer type 5 keeps its caret whole.
  viewer(5);
  set_start(1, a, 0);
  set_anchor(1, a, 1);
  ASSERT_EQ(lay_selection_collapse(f_.ctx(), &doc_), 0);
  // The start was at index 0, yet both characters stay marked, where viewer type 1 left one.
  EXPECT_EQ(marks(a), "11");
}

TEST_F(SelectionTest, ResetToAnchorAndAnchorTakenWhole) {
  line();
  ContentNode* t = text(u"ab", 1);
  ContentNode* l = link(text(u"cd"));
  set_anchor(1, t, 1);
  viewer(10);
  ASSERT_EQ(lay_selection_reset_to_anchor(f_.ctx(), &doc_), 0);
  EXPECT_EQ(sel().start.node, nullptr);
  viewer(1);
  // The start becomes a copy of the anchor, run and index alike, so both ends now name the same
  // character.
  ASSERT_EQ(lay_selection_reset_to_anchor(f_.ctx(), &doc_), 0);
  EXPECT_EQ(sel().start.node, t);
  EXPECT_EQ(sel().start.offset, 1);
  set_start(1, l, 0);
  ASSERT_EQ(lay_selection_reset_to_anchor(f_.ctx(), &doc_), 0);
  EXPECT_EQ(sel().start.node, l);  // a link start stays

  const struct {
    uint16_t viewer_type;
    // Types 6 and 8 answer 1 for either run, type 5 only for the tied one, and types 1 and 9 for
    // neither.
    int32_t tied, untied;
  } rows[] = {{1, 0, 0}, {5, 1, 0}, {6, 1, 1}, {8, 1, 1}, {9, 0, 0}};
  ContentNode* untied = text(u"x");
  for (const auto& row : rows) {
    viewer(row.viewer_type);
    int32_t flag = -1;
    set_anchor(1, t, 0);
    ASSERT_EQ(lay_item_anchor_is_object(f_.ctx(), &doc_, &flag), 0);
    EXPECT_EQ(flag, row.tied) << row.viewer_type;
    set_anchor(1, untied, 0);
    ASSERT_EQ(lay_item_anchor_is_object(f_.ctx(), &doc_, &flag), 0);
    EXPECT_EQ(flag, row.untied) << row.viewer_type;
  }
  // With index -1 there is no current item whose selection could be reset, and the call fails.
  doc_.current_index = -1;
  EXPECT_EQ(lay_selection_reset_to_anchor(f_.ctx(), &doc_), -255);
}

TEST_F(SelectionTest, EarlierAndLaterEndByLineThenCoordinate) {
  line();
  ContentNode* first = text(u"abc");
  ContentNode* second = text(u"de");
  line();
  ContentNode* below = text(u"fg");
  ContentNode* run = nullptr;
  int32_t index = 0;
  set_anchor(2, below, 0);
  ASSERT_EQ(lay_range_earlier_end(&doc_, &sel(), &run, &index), 0);  // caret
  EXPECT_EQ(run, below);
  // The line number is compared first. This start lies at coordinate 40 and the anchor at the
  // beginning of its line, so comparing coordinates alone would swap the two answers.
  set_start(1, second, 1);
  ASSERT_EQ(lay_range_earlier_end(&doc_, &sel(), &run, &index), 0);
  EXPECT_EQ(run, second);
  EXPECT_EQ(index, 1);
  ASSERT_EQ(lay_range_later_end(&doc_, &sel(), &run, &index), 0);
  EXPECT_EQ(run, below);
  // Same line: the coordinates decide (first's 'c' at 20, second's 'd' at 30).
  set_anchor(1, first, 2);
  set_start(1, second, 0);
  ASSERT_EQ(lay_range_earlier_end(&doc_, &sel(), &run, &index), 0);
  EXPECT_EQ(run, first);
  ASSERT_EQ(lay_range_later_end(&doc_, &sel(), &run, &index), 0);
  EXPECT_EQ(run, second);
  // Equal coordinates: both answer the anchor.
  set_start(1, first, 2);
  ASSERT_EQ(lay_range_earlier_end(&doc_, &sel(), &run, &index), 0);
  EXPECT_EQ(index, 2);
  EXPECT_EQ(run, first);
  set_start(1, first, 3);  // outside the run: no coordinate
  EXPECT_EQ(lay_range_later_end(&doc_, &sel(), &run, &index), -255);
}

TEST_F(SelectionTest, CoordinateOfAnEnd) {
  line();
  ContentNode* t = text(u"abc");
  t->extra = 5;
  GroupNode* g = group(7, u"xy");
  int16_t coord = -1;
  set_anchor(1, t, 2);
  ASSERT_EQ(lay_selection_coordinate(&doc_, 1, &coord), 0);
  // The third character starts at 2 * 10 and the run's extra of 5 is added, which makes 25. The
  // second argument picks the end: 1 reads the anchor, 0 the start.
  EXPECT_EQ(coord, 25);
  set_anchor(1, t, -1);
  EXPECT_EQ(lay_selection_coordinate(&doc_, 1, &coord), -255);
  // A group's child sits at the group's place plus its own.
  set_start(1, static_cast<ContentNode*>(g->children.items[1]), 1);
  ASSERT_EQ(lay_selection_coordinate(&doc_, 0, &coord), 0);
  EXPECT_EQ(coord, 30 + 10);
  coord = -7;
  set_start(1, nullptr, -1);
  // A missing run counts as success, so the return value alone does not tell a caller that a
  // coordinate was written.
  ASSERT_EQ(lay_selection_coordinate(&doc_, 0, &coord), 0);
  EXPECT_EQ(coord, -7);  // no run: untouched
}

TEST_F(SelectionTest, PointsComparedWithTheEnds) {
  line();
  ContentNode* s = text(u"abc");  // positions 100..102
  line();
  ContentNode* a = text(u"def");  // positions 103..105
  int32_t f1 = -1, f2 = -1;
  set_anchor(2, a, 1);
  ASSERT_EQ(lay_position_in_selection_a(f_.ctx(), &doc_, 2, a->start, 0, &f1, &f2), 0);
  EXPECT_EQ(f1, 1);  // no start: both before
  EXPECT_EQ(f2, 1);
  // Without a start this variant answers 0 for both, although index 0 lies before the anchor's
  // index 1. Its zeros mean "after" only once a start is set.
  ASSERT_EQ(lay_position_in_selection_b(f_.ctx(), &doc_, 2, a->start, 0, &f1, &f2), 0);
  EXPECT_EQ(f1, 0);
  EXPECT_EQ(f2, 0);
  set_start(1, s, 1);
  const struct {
    int32_t line, pos, index;
    int32_t before_start, before_anchor, not_after_start, not_after_anchor;
  } cases[] = {
      {1, s->start, 0, 1, 1, 1, 1},   // before the start's character
      {1, s->start, 1, 0, 1, 1, 1},   // the start itself
      {1, s->start, 2, 0, 1, 0, 1},   // between
      {2, a->start, 1, 0, 0, 0, 1},   // the anchor itself
      {2, a->start, 2, 0, 0, 0, 0},   // after the anchor
      {2, a->start, -1, 0, 0, 0, 1},  // the anchor's run as a whole
  };
  for (const auto& c : cases) {
    ASSERT_EQ(lay_position_in_selection_a(f_.ctx(), &doc_, c.line, c.pos, c.index, &f1, &f2), 0);
    EXPECT_EQ(f1, c.before_start) << c.line << "/" << c.index;
    EXPECT_EQ(f2, c.before_anchor) << c.line << "/" << c.index;
    ASSERT_EQ(lay_position_in_selection_b(f_.ctx(), &doc_, c.line, c.pos, c.index, &f1, &f2), 0);
    EXPECT_EQ(f1, c.not_after_start) << c.line << "/" << c.index;
    EXPECT_EQ(f2, c.not_after_anchor) << c.line << "/" << c.index;
  }
  // Viewer types 6 and 7 compare whole runs.
  viewer(6);
  // This is the point of the first row, which was before the start by one character. It lies in
  // the start's own run, so comparing whole runs no longer puts it before.
  ASSERT_EQ(lay_position_in_selection_a(f_.ctx(), &doc_, 1, s->start, 0, &f1, &f2), 0);
  EXPECT_EQ(f1, 0);

  int32_t before = -1;
  ASSERT_EQ(lay_position_before_selection(&doc_, 1, 5, -1, &before), 0);  // start 'b' at 10
  EXPECT_EQ(before, 1);
  ASSERT_EQ(lay_position_before_selection(&doc_, 1, 10, 0, &before), 0);
  EXPECT_EQ(before, 1);
  ASSERT_EQ(lay_position_before_selection(&doc_, 1, 10, -1, &before), 0);
  EXPECT_EQ(before, 0);
  ASSERT_EQ(lay_position_before_selection(&doc_, 2, 0, 0, &before), 0);
  EXPECT_EQ(before, 0);
}

TEST_F(SelectionTest, DisplayedWhenBothEndsAreOnThePage) {
  line();
  ContentNode* s = text(u"ab");
  line();
  GroupNode* g = group(8, u"xy");
  line();
  ContentNode* off = text(u"cd");
  item_->last_line = 2;
  int32_t flag = -1;
  ASSERT_EQ(lay_selection_is_displayed(f_.ctx(), &doc_, &flag), 0);
  EXPECT_EQ(flag, 0);  // nothing selected
  set_start(1, s, 0);
  set_anchor(2, static_cast<ContentNode*>(g->children.items[1]), 1);
  ASSERT_EQ(lay_selection_is_displayed(f_.ctx(), &doc_, &flag), 0);
  EXPECT_EQ(flag, 1);  // found through the group's children
  viewer(2);
  ASSERT_EQ(lay_selection_is_displayed(f_.ctx(), &doc_, &flag), 0);
  EXPECT_EQ(flag, 0);  // line-wise viewers compare the group itself
  // An anchor on the group itself is found under type 2, where the anchor on its child was not.
  set_anchor(2, &g->base, -1);
  ASSERT_EQ(lay_selection_is_displayed(f_.ctx(), &doc_, &flag), 0);
  EXPECT_EQ(flag, 1);
  set_anchor(3, off, 0);
  ASSERT_EQ(lay_selection_is_displayed(f_.ctx(), &doc_, &flag), 0);
  EXPECT_EQ(flag, 0);
  link(off);  // a link anchor counts as shown without looking
  ASSERT_EQ(lay_selection_is_displayed(f_.ctx(), &doc_, &flag), 0);
  EXPECT_EQ(flag, 1);
  // The run's line is still within the page's first and last line, so it is this flag that turns
  // the answer to 0. The start is unset as well, leaving a caret to look for.
  owned_[0]->runs.flags = 0x02;  // a skipped line hides its runs
  viewer(1);
  set_anchor(1, s, 1);
  set_start(1, nullptr, -1);
  ASSERT_EQ(lay_selection_is_displayed(f_.ctx(), &doc_, &flag), 0);
  EXPECT_EQ(flag, 0);
}

TEST_F(SelectionTest, ClearTailResetsWordClassAndPoint) {
  sel().word = 7;
  // Any non-null pointer would do, since it is only compared with null afterwards.
  sel().nodes = &sel();
  // The low half holds 3 and the high half 5, so neither can pass by accident: the low half must
  // become -1 and the high half 0.
  sel().extra = 0x0000000500000003ll;
  sel().step = 40;
  ASSERT_EQ(lay_selection_clear_tail(f_.ctx(), &sel()), 0);
  EXPECT_EQ(sel().word, 0);
  EXPECT_EQ(sel().nodes, nullptr);
  EXPECT_EQ(int32_t(sel().extra & 0xFFFFFFFF), -1);
  EXPECT_EQ(sel().extra >> 32, 0);
  EXPECT_EQ(sel().step, 40);
  EXPECT_EQ(lay_selection_clear_tail(f_.ctx(), nullptr), -255);
}

}  // namespace
