// Marking a search hit on the displayed page: characters of text runs,
// single-unit runs and group children inside the hit, one redraw of the
// marked runs, and hits that cannot be marked.
#include <gtest/gtest.h>

#include "engine/objects/zkobjects.h"
#include "tests/engine/select/SelectPage.h"

namespace zktest {
namespace {

class SearchMark : public SelectPage {};

TEST_F(SearchMark, MarksTheHitsUnitsAndRedrawsThemOnce) {
  line();
  ContentNode* t = text(u"abcd");  // 100..103
  CharNode* e = character(u'e');   // 104
  line();
  GroupNode* g = group(7, u"fg");  // 105, 106
  ContentNode* after = text(u"hi");
  const SearchHitPosition hit{1, 102, 105};
  EXPECT_EQ(obj_search_mark_hit(f_.ctx(), &hit, 1), 4);
  EXPECT_EQ(marks(t), "0011");
  EXPECT_TRUE(marked(&e->base));
  EXPECT_TRUE(marked(static_cast<ContentNode*>(g->children.items[0])));
  EXPECT_FALSE(marked(static_cast<ContentNode*>(g->children.items[1])));
  EXPECT_EQ(marks(after), "00");
  ASSERT_EQ(redraw_log.calls.size(), 1u);
  EXPECT_EQ(redraw_log.calls[0], (std::vector<ContentNode*>{t, &e->base, &g->base}));
  EXPECT_EQ(redraw_log.full, 0);

  EXPECT_EQ(obj_search_mark_hit(f_.ctx(), &hit, 0), 4);
  EXPECT_EQ(marks(t), "0000");
  EXPECT_FALSE(marked(&e->base));
  EXPECT_EQ(t->flags & 0x01, 0);
}

TEST_F(SearchMark, NothingShownOrUnmarkableUnits) {
  line();
  text(u"ab");  // 100, 101
  ImageNode ext{};
  place(&ext.base, 5, 10)->start = 102;
  line(0x02);   // a line the page does not show as text
  ContentNode* hidden = text(u"xy");
  hidden->start = 200;
  const SearchHitPosition off_page{1, 300, 301};
  EXPECT_EQ(obj_search_mark_hit(f_.ctx(), &off_page, 1), 0);
  const SearchHitPosition skipped{1, 200, 201};
  EXPECT_EQ(obj_search_mark_hit(f_.ctx(), &skipped, 1), 0);
  EXPECT_EQ(marks(hidden), "00");
  EXPECT_TRUE(redraw_log.calls.empty());
  // An external character that this viewer cannot select stops the mark.
  viewer(4);
  const SearchHitPosition on_image{1, 101, 102};
  EXPECT_EQ(obj_search_mark_hit(f_.ctx(), &on_image, 1), -1);
  EXPECT_TRUE(redraw_log.calls.empty());
}

TEST_F(SearchMark, OpenMakesAnEmptyRingWithRecordingOn) {
  line();
  ASSERT_EQ(obj_search_open(f_.ctx()), 0);
  auto* s = static_cast<SearchState*>(doc_.search_state);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->current, -1);
  EXPECT_EQ(s->key, nullptr);
  EXPECT_EQ(s->recording[1], 1u);
  EXPECT_EQ(s->current_flow, &flow_);
  EXPECT_EQ(s->ring[10].first, -1);
  ASSERT_EQ(obj_search_close(f_.ctx()), 0);
  doc_.current_index = 1;  // no current item
  EXPECT_EQ(obj_search_open(f_.ctx()), -255);
  EXPECT_EQ(doc_.search_state, nullptr);
}

TEST_F(SearchMark, ResetEmptiesTheRingAndCloseReleasesTheState) {
  line();
  auto* s = static_cast<SearchState*>(eng_pool_alloc(f_.pool(), sizeof(SearchState)));
  ASSERT_NE(s, nullptr);
  *s = SearchState{};
  s->key = static_cast<char*>(eng_pool_alloc(f_.pool(), 4));
  s->current = 3;
  s->ring[3] = SearchRingEntry{1, 10, 12, 0x05};
  ASSERT_EQ(obj_search_reset_hits(f_.ctx(), s), 0);
  EXPECT_EQ(s->current, -1);
  EXPECT_EQ(s->key, nullptr);
  for (const SearchRingEntry& e : s->ring) {
    EXPECT_EQ(e.flow_id, -1);
    EXPECT_EQ(e.first, -1);
    EXPECT_EQ(e.flags, 0);
  }
  EXPECT_EQ(obj_search_reset_hits(f_.ctx(), nullptr), -255);
  EXPECT_EQ(f_.globals()->last_error, -255);

  EXPECT_EQ(obj_search_close(f_.ctx()), -255);  // no search open
  doc_.search_state = s;
  ASSERT_EQ(obj_search_close(f_.ctx()), 0);
  EXPECT_EQ(doc_.search_state, nullptr);
}

}  // namespace
}  // namespace zktest
