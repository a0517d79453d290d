// Selecting named nodes: units of groups and text runs, the line showing a
// node, an element's runs over two lines, extending to a unit and the
// refusal of an oversized selection.
#include <gtest/gtest.h>

#include <string>

#include "engine/objects/zkobjects.h"
#include "tests/engine/select/SelectPage.h"

namespace zktest {
namespace {

// Builds small pages of lines, runs, groups and objects through the base fixture, then selects,
// extends, highlights or hit-tests nodes on them. A test reads the outcome in three places: the
// document's selection ends, the highlight marks on the nodes, and the redraw log. The log grows
// across calls within a test, so an unchanged call count is how a command is shown to have done
// nothing.
class NodeSelect : public SelectPage {
 protected:
  // Gives a run this fixture's element as its owner. Runs passed through here share one owner
  // address, which is what ties them together when they stand on different lines.
  ContentNode* owned(ContentNode* r) {
    r->owner = &element_;
    return r;
  }
  // Serves as an identity: nodes store its address as their owner, and the tests here never read
  // its value.
  uint8_t element_ = 1;
};

TEST_F(NodeSelect, UnitOfEachKindOfNode) {
  line();
  GroupNode* g = group(7, u"abc");
  GroupNode* empty = group(7, u"");
  ContentNode* t = text(u"wxyz");
  ObjectNode* o = object();
  struct Case {
    ContentNode* node;
    int32_t index;
    ContentNode* unit;
    int32_t unit_index;
  };
  // An index into a group picks the child, so index 1 of "abc" gives the node of "b". An index
  // past the children gives no unit but is handed back as it was. A group without children and an
  // object answer with themselves and -1, whatever index came in, while a text run keeps itself
  // and the index.
  const Case cases[] = {
      {&g->base, 1, static_cast<ContentNode*>(g->children.items[1]), 1},
      {&g->base, 5, nullptr, 5},  // past the last child
      {&g->base, -1, &g->base, -1},
      {&empty->base, 2, &empty->base, -1},
      {t, 3, t, 3},
      {&o->base, 2, &o->base, -1},
  };
  for (const Case& c : cases) {
    // Both outputs start with values that differ from most expected answers, so an output left
    // unwritten shows up, above all in the case that expects a null unit.
    ContentNode* unit = &o->base;
    int32_t index = 99;
    ASSERT_EQ(obj_node_unit(c.node, c.index, &unit, &index), 0);
    EXPECT_EQ(unit, c.unit) << c.index;
    EXPECT_EQ(index, c.unit_index) << c.index;
  }
}

TEST_F(NodeSelect, LineNumberFindsRunsAndGroupChildren) {
  line();
  text(u"ab");
  line();
  GroupNode* g = group(8, u"cd");
  CharNode* stray = character(u'q', false);
  int32_t n = 0;
  // The child is not a run of the line itself; it is found through its group, and lines count from
  // 1.
  ASSERT_EQ(obj_node_line_number(f_.ctx(), &doc_, static_cast<ContentNode*>(g->children.items[1]), &n), 0);
  EXPECT_EQ(n, 2);
  ASSERT_EQ(obj_node_line_number(f_.ctx(), &doc_, &stray->base, &n), 0);
  // A node that stands on no line is still a success, answered with the largest int32_t instead of
  // a line number.
  EXPECT_EQ(n, 0x7FFFFFFF);
  // With this kind of flow the call fails even for a group that does stand on a line.
  flow_.header.op_kind = 2;
  EXPECT_EQ(obj_node_line_number(f_.ctx(), &doc_, &g->base, &n), -255);
}

TEST_F(NodeSelect, NodeOverTwoLinesSpansItsElementOnly) {
  line();
  ContentNode* before = text(u"ab");
  ContentNode* head = owned(text(u"cd"));
  line();
  ContentNode* tail = owned(text(u"ef"));
  ContentNode* after = text(u"gh");
  // Naming either run must give the same span. The second pass starts with the first one's
  // selection and marks still in place, and one redraw call with both runs is expected all the
  // same.
  for (ContentNode* named : {head, tail}) {
    SCOPED_TRACE(named == head ? "head" : "tail");
    redraw_log = RedrawLog{};
    ASSERT_EQ(obj_select_node(f_.ctx(), &doc_, named), 0);
    EXPECT_EQ(sel().start.position, 1);
    EXPECT_EQ(sel().start.node, head);
    EXPECT_EQ(sel().start.offset, 0);
    EXPECT_EQ(sel().end.position, 2);
    EXPECT_EQ(sel().end.node, tail);
    // End offsets are inclusive: 1 is the "f" of "ef", the last selected unit.
    EXPECT_EQ(sel().end.offset, 1);
    EXPECT_EQ(marks(head), "11");
    EXPECT_EQ(marks(tail), "11");
    EXPECT_EQ(marks(before), "00");
    EXPECT_EQ(marks(after), "00");
    ASSERT_EQ(redraw_log.calls.size(), 1u);
    EXPECT_EQ(redraw_log.calls[0], (std::vector<ContentNode*>{head, tail}));
  }
  CharNode* stray = character(u'q', false);
  EXPECT_EQ(obj_select_node(f_.ctx(), &doc_, &stray->base), -255);
}

TEST_F(NodeSelect, ExtendSetsTheAnchorAndHighlightsBothEnds) {
  line();
  CharNode* c = character(u'a');
  text(u"bc");
  line();
  ContentNode* t = text(u"defg");
  ASSERT_EQ(obj_selection_set_start_node(f_.ctx(), &doc_, &c->base, 0), 0);
  EXPECT_EQ(sel().start.node, &c->base);
  // A single character has no inner units, so the index 0 passed in is stored as -1.
  EXPECT_EQ(sel().start.offset, -1);
  EXPECT_EQ(sel().end.node, &c->base);  // no anchor yet: it follows the start
  ASSERT_EQ(obj_extend_selection_to(f_.ctx(), &doc_, t, 2), 0);
  EXPECT_EQ(sel().end.position, 2);
  EXPECT_EQ(sel().end.node, t);
  EXPECT_EQ(sel().end.offset, 2);
  EXPECT_TRUE(marked(&c->base));
  // Just the unit extended to is lit, index 2 of "defg", not the units before it. The run "bc"
  // between the ends is missing from the redraw list too.
  EXPECT_EQ(marks(t), "0010");
  ASSERT_EQ(redraw_log.calls.size(), 1u);
  EXPECT_EQ(redraw_log.calls[0], (std::vector<ContentNode*>{&c->base, t}));
}

TEST_F(NodeSelect, ExtendOverMoreThan65535UnitsIsRefusedUnchanged) {
  line();
  CharNode* c = character(u'a');
  line();
  // Counting the "a" and indexes 0 to 69999, the first extension would span 70001 units. The later
  // one to index 65533 spans 1 + 65534 = 65535, which still fits.
  ContentNode* big = text(std::u16string(70000, u'x'));
  ASSERT_EQ(obj_selection_set_start_node(f_.ctx(), &doc_, &c->base, -1), 0);
  // A copy, because the refused call has to leave the stored end as it was.
  const ZkTextEnd anchor = sel().end;
  EXPECT_EQ(obj_extend_selection_to(f_.ctx(), &doc_, big, 69999), 248);
  EXPECT_EQ(sel().end.node, anchor.node);
  EXPECT_EQ(sel().end.offset, anchor.offset);
  EXPECT_FALSE(marked(&c->base));
  EXPECT_EQ(glyph(big, 69999).flags & 0x01, 0);
  EXPECT_TRUE(redraw_log.calls.empty());
  // Just inside the bound the extension goes through.
  EXPECT_EQ(obj_extend_selection_to(f_.ctx(), &doc_, big, 65533), 0);
  EXPECT_EQ(sel().end.offset, 65533);
}

TEST_F(NodeSelect, SecondExtendTakesAGroupWholeAndSkipsALitTarget) {
  line();
  CharNode* c = character(u'a');
  GroupNode* g = group(8, u"xyz");
  set_start(1, &c->base, -1);
  set_anchor(1, &c->base, -1);
  ASSERT_EQ(obj_extend_selection_to_b(f_.ctx(), &doc_, &g->base, -1), 0);
  // The group is resolved to its last child, so the selection ends on "z" rather than on the group
  // node.
  EXPECT_EQ(sel().end.node, g->children.items[2]);
  EXPECT_EQ(sel().end.offset, -1);
  for (uint32_t i = 0; i < 3; ++i) EXPECT_TRUE(marked(static_cast<ContentNode*>(g->children.items[i]))) << i;
  EXPECT_TRUE(marked(&c->base));
  ASSERT_EQ(redraw_log.calls.size(), 1u);
  // A lit target: the second command changes nothing.
  ASSERT_EQ(lay_node_set_highlight(&g->base, -1, 1), 0);
  // The end is moved back to the character first; otherwise an end left alone could not be told
  // from one set again.
  sel().end = ZkTextEnd{1, &c->base, -1};
  EXPECT_EQ(obj_extend_selection_to_b(f_.ctx(), &doc_, &g->base, -1), 0);
  EXPECT_EQ(sel().end.node, &c->base);
  EXPECT_EQ(redraw_log.calls.size(), 1u);
}

TEST_F(NodeSelect, ExtendFromAnObjectOnlyClearsTheObject) {
  line();
  ObjectNode* o = object();
  ContentNode* t = text(u"ab");
  set_start(1, &o->base, -1);
  set_anchor(1, &o->base, -1);
  ASSERT_EQ(lay_node_set_highlight(&o->base, -1, 1), 0);
  // With the selection starting on an object, extending drops the object's highlight and goes no
  // further: the target stays unlit and the end does not move.
  ASSERT_EQ(obj_extend_selection_to(f_.ctx(), &doc_, t, 1), 0);
  EXPECT_FALSE(marked(&o->base));
  EXPECT_EQ(marks(t), "00");
  EXPECT_EQ(sel().end.node, &o->base);  // the anchor stays
  ASSERT_EQ(redraw_log.calls.size(), 1u);
  EXPECT_EQ(redraw_log.calls[0], (std::vector<ContentNode*>{&o->base}));
  // Not highlighted: nothing changes at all.
  ASSERT_EQ(obj_extend_selection_to(f_.ctx(), &doc_, t, 1), 0);
  EXPECT_EQ(redraw_log.calls.size(), 1u);
}

TEST_F(NodeSelect, AnchorUnitHighlightedOnceAndListsUndone) {
  line();
  ContentNode* t = text(u"abc");
  set_start(1, t, 0);
  set_anchor(1, t, 2);
  ASSERT_EQ(obj_highlight_anchor_unit(f_.ctx(), &doc_), 0);
  // The selection covers indexes 0 to 2, but this command lights the end's unit alone.
  EXPECT_EQ(marks(t), "001");
  ASSERT_EQ(obj_highlight_anchor_unit(f_.ctx(), &doc_), 0);  // already lit: no redraw
  EXPECT_EQ(redraw_log.calls.size(), 1u);
  int32_t flag = 0;
  EXPECT_EQ(obj_unit_is_highlighted(t, 2, &flag), 0);
  EXPECT_EQ(flag, 1);
  // "abc" ends at index 2, so asking about index 3 is an error, not an unlit answer.
  EXPECT_EQ(obj_unit_is_highlighted(t, 3, &flag), -255);

  ZkPtrArray list{};
  ASSERT_EQ(eng_ptrarray_init(f_.ctx(), &list, 1, 1), 0);
  eng_array_append(f_.ctx(), &list, t);
  EXPECT_EQ(obj_highlight_list(f_.ctx(), &doc_, &list), 0);
  EXPECT_EQ(marks(t), "111");
  EXPECT_EQ(obj_unhighlight_list(f_.ctx(), &doc_, &list), 0);
  EXPECT_EQ(marks(t), "000");
  // One redraw from the anchor unit and one from each list command; the repeated anchor call added
  // none.
  EXPECT_EQ(redraw_log.calls.size(), 3u);
  eng_ptrarray_free(f_.ctx(), &list);
}

TEST_F(NodeSelect, UnitUnderAPointOnTheDisplayedLines) {
  line()->runs.height = 20;
  ContentNode* t = text(u"abcd");  // x 0..39
  // Widths of 10 put glyph 2 at x 20 to 29, so the point at x 25 must answer index 2.
  for (int32_t i = 0; i < 4; ++i) reinterpret_cast<TextRunNode*>(t)->glyphs[i].advance = 10;
  ObjectNode* o = object();        // x 40..69
  line()->runs.height = 20;
  GroupNode* g = group(7, u"ef");
  item_->page_sizes[1] = 400;
  item_->page_sizes[11] = 300;
  struct Case {
    int16_t x, y;
    ContentNode* node;
    int32_t index;
  } cases[] = {
      {0, 0, t, 0}, {25, 19, t, 2}, {45, 5, &o->base, -1}, {5, 20, &g->base, -1}, {90, 5, nullptr, -1},
      {5, 40, nullptr, -1},  // below the last line
  };
  for (const Case& c : cases) {
    ContentNode* node = nullptr;
    int32_t index = 7;
    // The point packs x in the low half and y in the high half. Going through uint16_t first keeps
    // a negative x from spreading its sign bits over y.
    const uint32_t point = uint16_t(c.x) | uint32_t(uint16_t(c.y)) << 16;
    ASSERT_EQ(obj_hit_unit_at_point(f_.ctx(), &doc_, point, &node, &index), 0);
    EXPECT_EQ(node, c.node) << c.x << "," << c.y;
    EXPECT_EQ(index, c.index) << c.x << "," << c.y;
  }
  // The page scrolled by 10: the first line's lower half is at the top.
  item_->clip_start = 10;
  ContentNode* node = nullptr;
  int32_t index = -1;
  // y 12 plus the scroll of 10 is 22, which falls in the second line at 20 to 39.
  ASSERT_EQ(obj_hit_unit_at_point(f_.ctx(), &doc_, uint32_t(12) << 16, &node, &index), 0);
  EXPECT_EQ(node, &g->base);
  // Not a composed flow: nothing, and no failure.
  flow_.comp_state = nullptr;
  ASSERT_EQ(obj_hit_unit_at_point(f_.ctx(), &doc_, 0, &node, &index), 0);
  // The node still held the group from the call before, so null here means the output was cleared.
  EXPECT_EQ(node, nullptr);
}

TEST_F(NodeSelect, AnchorNodeSelectedWholeAndRunAtAPosition) {
  line();
  text(u"ab");
  GroupNode* g = group(7, u"xyz");
  set_anchor(1, &g->base, -1);
  ASSERT_EQ(obj_select_anchor_node(f_.ctx(), &doc_), 0);
  EXPECT_EQ(sel().start.node, g->children.items[0]);
  EXPECT_EQ(sel().end.node, g->children.items[2]);
  EXPECT_EQ(sel().end.offset, -1);
  ASSERT_EQ(redraw_log.calls.size(), 1u);
  // The redraw names the group once, although the selection ends are its first and last child.
  EXPECT_EQ(redraw_log.calls[0], (std::vector<ContentNode*>{&g->base}));
  // Lit already: nothing more.
  ASSERT_EQ(obj_select_anchor_node(f_.ctx(), &doc_), 0);
  EXPECT_EQ(redraw_log.calls.size(), 1u);

  // Positions 100 to 104 hold five units: "ab" takes 100 and 101, the group's "xyz" takes 102 to
  // 104. That makes 102 the group's first position.
  owned_.back()->text_first = 100;
  owned_.back()->text_last = 104;
  EXPECT_EQ(obj_node_at_position(&flow_, 102), &g->base);
  EXPECT_EQ(obj_node_at_position(&flow_, 101), nullptr);  // inside a run, no run starts there
  EXPECT_EQ(obj_node_at_position(&flow_, 300), nullptr);
  EXPECT_EQ(obj_node_at_position(nullptr, 102), nullptr);
}

}  // namespace
}  // namespace zktest
