// Finding hits in a plain-text book composed by the real composition: the
// steps forward and back, the ring that answers steps it has seen, hits
// that cannot be marked, and the marking of each hit shown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/objects/zkobjects.h"
#include "tests/engine/compose/PlainBookFixture.h"
#include "tests/engine/support/ViewMode.h"

namespace {

class SearchFind : public zktest::PlainBookFixture {
 protected:
  void SetUp() override {
    PlainBookFixture::SetUp();
    f_.viewer()->document = doc_.get();
    f_.viewer()->type = 2;
    f_.viewer()->viewer_mode = 1;
    settings_.direction = 1;
    zktest::set_view_mode(*doc_, *item_, 1, 400, 300, 0);
    // Four hits of the key, each on its own source line, between lines of
    // other text.
    for (int i = 0; i < 200; ++i) book_ += i % 40 == 3 ? "abc KEY def\r\n" : "abc def ghi\r\n";
    for (size_t at = book_.find("KEY"); at != std::string::npos; at = book_.find("KEY", at + 1))
      hits_.push_back(int32_t(at));
    ASSERT_EQ(hits_.size(), 5u);
    ASSERT_EQ(open(book_), 0);
    ASSERT_EQ(obj_section_show_first(f_.ctx(), doc_.get(), 1), 0);
    compose_all();
    ASSERT_EQ(obj_search_open(f_.ctx()), 0);
    state_ = static_cast<SearchState*>(doc_->search_state);
  }
  void TearDown() override {
    if (doc_->search_state) {
      EXPECT_EQ(obj_search_close(f_.ctx()), 0);
    }
    PlainBookFixture::TearDown();
  }
  int find(const char16_t* key, SearchHitPosition* io, uint32_t flags) {
    return obj_search_find(f_.ctx(), reinterpret_cast<const uint16_t*>(key), io, flags);
  }
  // The line whose text holds a position.
  LineRecord* line_of(int32_t position) {
    for (uint32_t i = 0; i < book_lines()->count; ++i)
      if (book_line(i)->text_first <= position && position <= book_line(i)->text_last) return book_line(i);
    return nullptr;
  }
  // Whether the displayed page holds the line of a position.
  bool shown(int32_t position) {
    const LineRecord* l = line_of(position);
    return l && l->number >= item_->first_line && l->number <= item_->last_line;
  }
  // Which characters of a line carry the reverse video, as 0/1.
  static std::string line_marks(const LineRecord* l) {
    std::string out;
    for (uint32_t k = 0; k < l->runs.items.count; ++k) {
      auto* r = static_cast<ContentNode*>(l->runs.items.items[k]);
      if (r->kind != 3) continue;
      auto* t = reinterpret_cast<TextRunNode*>(r);
      for (int32_t i = 0; i < t->glyph_count; ++i) out += (t->glyphs[i].flags & 0x09) == 0x09 ? '1' : '0';
    }
    return out;
  }
  std::string book_;
  std::vector<int32_t> hits_;
  SearchState* state_ = nullptr;
};

TEST_F(SearchFind, StepsForwardAndBackShowingAndMarkingEachHit) {
  SearchHitPosition at{-1, -1, -1};
  ASSERT_EQ(find(u"KEY", &at, 0x01), 0);
  EXPECT_EQ(at.first, hits_[0]);
  EXPECT_EQ(at.last, hits_[0] + 2);
  EXPECT_EQ(line_marks(line_of(hits_[0])), "00001110000");
  EXPECT_TRUE(shown(hits_[0]));

  ASSERT_EQ(obj_search_mark_hit(f_.ctx(), &at, 0), 3);
  ASSERT_EQ(find(u"KEY", &at, 0x01), 0);
  EXPECT_EQ(at.first, hits_[1]);
  EXPECT_FALSE(shown(hits_[0]));
  EXPECT_TRUE(shown(hits_[1]));
  ASSERT_EQ(obj_search_mark_hit(f_.ctx(), &at, 0), 3);
  ASSERT_EQ(find(u"KEY", &at, 0x01), 0);
  EXPECT_EQ(at.first, hits_[2]);
  ASSERT_EQ(obj_search_mark_hit(f_.ctx(), &at, 0), 3);

  // Back one: the ring answers. A search backwards would have recorded the
  // hit again under the backward flags.
  ASSERT_EQ(find(u"KEY", &at, 0x00), 0);
  EXPECT_EQ(at.first, hits_[1]);
  EXPECT_EQ(state_->current, 1);
  EXPECT_EQ(state_->ring[1].flags & 0x01, 0x01);
  EXPECT_EQ(state_->ring[3].first, -1);
  EXPECT_TRUE(shown(hits_[1]));
  EXPECT_EQ(line_marks(line_of(hits_[1])), "00001110000");
  ASSERT_EQ(obj_search_mark_hit(f_.ctx(), &at, 0), 3);
  // And forward again from there: the third hit, from the ring too.
  ASSERT_EQ(find(u"KEY", &at, 0x01), 0);
  EXPECT_EQ(at.first, hits_[2]);
  EXPECT_EQ(state_->current, 2);
  EXPECT_EQ(state_->ring[3].first, -1);
  ASSERT_EQ(obj_search_mark_hit(f_.ctx(), &at, 0), 3);

  // Past the last hit: 250, the caller's position left alone.
  at = SearchHitPosition{0, hits_[4], hits_[4] + 2};
  EXPECT_EQ(find(u"KEY", &at, 0x01), 250);
  EXPECT_EQ(at.first, hits_[4]);
  EXPECT_EQ(find(u"", &at, 0x01), 250);
}

TEST_F(SearchFind, ANewKeyResetsTheRingAndSearchesForReal) {
  SearchHitPosition at{-1, -1, -1};
  ASSERT_EQ(find(u"KEY", &at, 0x01), 0);
  ASSERT_EQ(find(u"KEY", &at, 0x01), 0);
  ASSERT_EQ(find(u"def", &at, 0x01), 0);
  EXPECT_EQ(at.first, int32_t(book_.find("def", hits_[1])));
  EXPECT_EQ(state_->ring[0].first, at.first);
  EXPECT_EQ(state_->ring[1].first, -1);
  // The first step back under the new key searches the text and records
  // what it found before the new key's first hit.
  ASSERT_EQ(find(u"def", &at, 0x00), 0);
  EXPECT_EQ(at.first, int32_t(book_.rfind("def", hits_[1])));
  EXPECT_EQ(state_->current, 10);
  EXPECT_EQ(state_->ring[10].first, at.first);
  EXPECT_EQ(state_->ring[10].flags & 0x01, 0);
}

TEST_F(SearchFind, HitsThatCannotBeMarkedArePassedOver) {
  // The second hit's line does not show its runs as text.
  line_of(hits_[1])->runs.flags |= 0x02;
  SearchHitPosition at{-1, -1, -1};
  ASSERT_EQ(find(u"KEY", &at, 0x01), 0);
  ASSERT_EQ(find(u"KEY", &at, 0x01), 0);
  EXPECT_EQ(at.first, hits_[2]);
  EXPECT_EQ(line_marks(line_of(hits_[1])), "00000000000");
  // Back over it through the ring, and on past the first.
  ASSERT_EQ(find(u"KEY", &at, 0x00), 0);
  EXPECT_EQ(at.first, hits_[0]);

  // No hit can be marked: every step ends at the book's end without looping,
  // the ring's entries included.
  for (int32_t h : hits_) line_of(h)->runs.flags |= 0x02;
  EXPECT_EQ(find(u"KEY", &at, 0x01), 250);
  at = SearchHitPosition{0, hits_[4], hits_[4] + 2};
  EXPECT_EQ(find(u"KEY", &at, 0x00), 250);
}

TEST_F(SearchFind, WithoutAnOpenSearchOrWithAKeyOutsideShiftJis) {
  SearchHitPosition at{-1, -1, -1};
  // A character without a Shift_JIS form becomes a space in the key.
  ASSERT_EQ(find(u"abc\U00020B9Fdef", &at, 0x01), 0);
  EXPECT_EQ(at.first, 0);
  ASSERT_EQ(obj_search_close(f_.ctx()), 0);
  EXPECT_EQ(find(u"KEY", &at, 0x01), -255);
}

TEST_F(SearchFind, ContinuingReportsAKeyCutByTheEndOfTheText) {
  ASSERT_EQ(obj_search_close(f_.ctx()), 0);
  ASSERT_EQ(open("abc def\r\nabc KE"), 0);
  ASSERT_EQ(obj_section_show_first(f_.ctx(), doc_.get(), 1), 0);
  ASSERT_EQ(obj_search_open(f_.ctx()), 0);
  // From a position of the caller's: the text ends inside the key.
  SearchHitPosition at{0, 9, 9};
  EXPECT_EQ(find(u"KEY", &at, 0x11), 251);
  EXPECT_EQ(at.first, 13);
  // Without the flag the same end is no hit.
  at = SearchHitPosition{0, 9, 9};
  EXPECT_EQ(find(u"KEY", &at, 0x01), 250);
}

}  // namespace
