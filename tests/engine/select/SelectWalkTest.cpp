// Walks between two selection ends over the composed lines: the runs they
// cover, the units they count, floated objects spanning float lines and the
// furthest reachable unit.
#include <gtest/gtest.h>

#include "tests/engine/select/SelectPage.h"

namespace {

using zktest::SelectPage;
using SelectWalkTest = SelectPage;
using Runs = std::vector<ContentNode*>;

Runs as_runs(const ZkPtrArray& a) {
  Runs out;
  for (uint32_t i = 0; i < a.count; ++i) out.push_back(static_cast<ContentNode*>(a.items[i]));
  return out;
}

class CollectTest : public SelectPage {
 protected:
  Runs collect(int32_t line1, ContentNode* run1, int32_t line2, ContentNode* run2, int32_t* count = nullptr,
               int expected = 0) {
    ZkPtrArray list{};
    eng_ptrarray_init(f_.ctx(), &list, 5, 5);
    int32_t n = -1;
    EXPECT_EQ(lay_collect_range_nodes(f_.ctx(), &doc_, line1, run1, line2, run2, &list, &n), expected);
    Runs out = as_runs(list);
    EXPECT_EQ(n, int32_t(out.size()));
    if (count) *count = n;
    eng_ptrarray_free(f_.ctx(), &list);
    return out;
  }
  int32_t count(int32_t line1, ContentNode* run1, int32_t i1, int32_t line2, ContentNode* run2, int32_t i2) {
    int32_t record[4] = {-1, 7, 7, 7};
    EXPECT_EQ(lay_range_count_units(f_.ctx(), line1, run1, i1, line2, run2, i2, record), 0);
    EXPECT_EQ(record[1], 7);  // only the first word is written
    return record[0];
  }
};

TEST_F(CollectTest, RunsBetweenTheEndsInEitherOrder) {
  line();
  ContentNode* before = text(u"ab");
  ContentNode* s = text(u"cd");
  ContentNode* linked = link(text(u"ef"));
  line(0x02);  // a scrolling line is never walked
  ContentNode* hidden = text(u"zz");
  line();
  GroupNode* ruby = group(8, u"xy");
  ContentNode* a = text(u"gh");
  text(u"ij");
  (void)before;
  (void)hidden;
  ContentNode* kid0 = static_cast<ContentNode*>(ruby->children.items[0]);
  ContentNode* kid1 = static_cast<ContentNode*>(ruby->children.items[1]);
  const Runs expected{s, kid0, kid1, a};  // the link is not text here; the ruby gives its children
  EXPECT_EQ(collect(1, s, 3, a), expected);
  EXPECT_EQ(collect(3, a, 1, s), expected);
  EXPECT_EQ(collect(1, s, 1, s), Runs{s});
  viewer(2);  // line-wise: the link counts, the ruby group is one item
  EXPECT_EQ(collect(1, s, 3, a), (Runs{s, linked, &ruby->base, a}));
  // Both ends unset: nothing; an unknown line: -255.
  EXPECT_EQ(collect(kPositionUnset, nullptr, kPositionUnset, nullptr), Runs{});
  collect(1, s, 9, a, nullptr, -255);
  collect(1, nullptr, 3, a, nullptr, -255);
}

TEST_F(CollectTest, RubyContinuedOnTheNextLineIsTakenWhole) {
  line();
  ContentNode* s = text(u"ab");
  GroupNode* cut = group(8, u"c");
  cut->base.flags = 0x20;
  line();
  GroupNode* rest = group(8, u"");
  rest->base.flags = 0x10;
  ContentNode* a = text(u"de");
  EXPECT_EQ(collect(1, s, 2, a),
            (Runs{s, static_cast<ContentNode*>(cut->children.items[0]), &rest->base, a}));
}

TEST_F(CollectTest, UnitsCountedBetweenTheEnds) {
  line();
  ContentNode* t = text(u"abcdef");
  GroupNode* g = group(7, u"xyz");
  line();
  ContentNode* u = text(u"gh");
  ContentNode* kid = static_cast<ContentNode*>(g->children.items[1]);
  // Anchor before start in one run: from the anchor's index to the start's.
  EXPECT_EQ(count(1, t, 4, 1, t, 1), 4);
  EXPECT_EQ(count(1, t, 1, 1, t, 4), 4);
  EXPECT_EQ(count(1, t, 2, 2, u, 0), 4 + 3 + 1);  // c..f, the group's children, g
  EXPECT_EQ(count(2, u, 0, 1, t, 2), 8);          // ends given the other way
  EXPECT_EQ(count(1, kid, 1, 2, u, 1), 2 + 2);    // from a group's child
  viewer(2);
  EXPECT_EQ(count(1, t, 5, 2, u, 1), 1 + 3 + 2);  // the group adds its children
  int32_t record = 0;
  EXPECT_EQ(lay_range_count_units(f_.ctx(), 1, nullptr, 0, 2, u, 0, &record), -255);
}

class FloatTest : public SelectPage {
 protected:
  // A picture floated to the line start over three float lines, then text.
  void SetUp() override {
    SelectPage::SetUp();
    line();
    text(u"ab");
    for (int16_t piece = 0; piece < 3; ++piece) {
      line(0x40);
      pieces_[piece] = object(4, 0x01);
      pieces_[piece]->base.object_offset = int16_t(piece * 40);
      text(u"cd");
    }
    line();
    text(u"ef");
  }
  ObjectNode* pieces_[3]{};
};

TEST_F(FloatTest, SpanEndsOnItsLastFloatLine) {
  EXPECT_EQ(lay_object_span_ends(&doc_, &pieces_[0]->base, 2), 0);
  EXPECT_EQ(lay_object_span_ends(&doc_, &pieces_[1]->base, 3), 0);
  EXPECT_EQ(lay_object_span_ends(&doc_, &pieces_[2]->base, 4), 1);
  EXPECT_EQ(lay_object_span_ends(&doc_, &pieces_[0]->base, 99), 0);
  ContentNode* words = static_cast<ContentNode*>(owned_[0]->runs.items.items[0]);
  EXPECT_EQ(lay_object_span_ends(&doc_, words, 1), 0);
  owned_[2]->page_flags = 0x02;  // the section's last line ends every span
  EXPECT_EQ(lay_object_span_ends(&doc_, &pieces_[1]->base, 3), 1);
}

TEST_F(FloatTest, ObjectBeforeAndAfterFindTheSpansEnds) {
  ContentNode* run = nullptr;
  int32_t number = 4;
  ASSERT_EQ(lay_find_object_before(&doc_, &run, &number), 0);
  EXPECT_EQ(run, &pieces_[0]->base);
  EXPECT_EQ(number, 2);
  number = 2;
  ASSERT_EQ(lay_find_object_after(&doc_, &run, &number), 0);
  EXPECT_EQ(run, &pieces_[2]->base);
  EXPECT_EQ(number, 4);
  number = 1;  // not a float line
  EXPECT_EQ(lay_find_object_after(&doc_, &run, &number), -255);
  number = 1;
  ASSERT_EQ(lay_find_object_before(&doc_, &run, &number), 0);
  EXPECT_EQ(run, nullptr);
  EXPECT_EQ(number, -1);
}

TEST_F(SelectWalkTest, FurthestReachableUnitStopsBeforeALink) {
  line();
  ContentNode* s = text(u"abc");
  ContentNode* mid = text(u"de");
  line();
  link(text(u"fg"));
  ContentNode* target = text(u"hi");
  set_start(1, s, 0);
  int32_t number = 2, index = 1;
  ContentNode* run = target;
  ASSERT_EQ(lay_range_first_selectable(f_.ctx(), &sel(), &number, &run, &index), 0);
  EXPECT_EQ(run, mid);
  EXPECT_EQ(number, 1);
  EXPECT_EQ(index, 1);  // its last character
  // Without the link the given point itself is reached, its index kept.
  owned_[1]->runs.items.items[0] = text(u"jk");
  owned_[1]->runs.items.count = 2;
  number = 2, index = 0, run = target;
  ASSERT_EQ(lay_range_first_selectable(f_.ctx(), &sel(), &number, &run, &index), 0);
  EXPECT_EQ(run, target);
  EXPECT_EQ(index, 0);
}

}  // namespace
