// Positions of the displayed lines of the current item: the middle unit of
// the middle line, the lowest first and highest last text position, and the
// document's rule that derives the last line from the first.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkengine.h"
#include "tests/engine/support/ComposeFakes.h"
#include "tests/engine/support/EngineFixture.h"

namespace {

class DisplayedRangeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zktest::reset_fakes();
    f_.viewer()->document = &doc_;
    items_[0] = item_.get();
    doc_.items = items_;
    doc_.item_count = 1;
    doc_.current_index = 0;
    ASSERT_EQ(lay_lines_init(f_.ctx(), &lines_), 0);
    state_.lines = &lines_;
    flow_.comp_state = &state_;
    item_->flow = &flow_;
  }
  void TearDown() override {
    for (auto& l : owned_) eng_ptrarray_free(f_.ctx(), &l->runs.items);
    eng_ptrarray_free(f_.ctx(), &lines_);
  }
  LineRecord* line(int32_t number, int32_t first, int32_t last, const std::vector<ContentNode*>& runs = {}) {
    owned_.push_back(std::make_unique<LineRecord>());
    LineRecord* l = owned_.back().get();
    l->number = number;
    l->text_first = first;
    l->text_last = last;
    eng_ptrarray_init(f_.ctx(), &l->runs.items, 4, 4);
    for (ContentNode* r : runs) eng_array_append(f_.ctx(), &l->runs.items, r);
    eng_array_append(f_.ctx(), &lines_, l);
    return l;
  }
  // A text run of `n` characters from `start`, one position apart.
  ContentNode* text(int32_t start, int32_t n) {
    glyphs_.push_back(std::vector<GlyphEntry>(n));
    for (int32_t i = 0; i < n; ++i) glyphs_.back()[i].text_offset = static_cast<int16_t>(i);
    runs_.push_back(std::make_unique<TextRunNode>());
    TextRunNode* t = runs_.back().get();
    t->base.kind = 3;
    t->base.start = start;
    t->base.length = n;
    t->glyphs = glyphs_.back().data();
    t->glyph_count = n;
    return &t->base;
  }
  void range(int32_t first, int32_t last) {
    item_->first_line = first;
    item_->last_line = last;
  }

  zktest::EngineFixture f_{256 * 1024};
  DocumentRecord doc_{};
  std::unique_ptr<SectionItem> item_ = std::make_unique<SectionItem>();
  SectionItem* items_[1]{};
  ZkFlowRecord flow_{};
  CompositionState state_{};
  ZkPtrArray lines_{};
  std::vector<std::unique_ptr<LineRecord>> owned_;
  std::vector<std::unique_ptr<TextRunNode>> runs_;
  std::vector<std::vector<GlyphEntry>> glyphs_;
};

TEST_F(DisplayedRangeTest, MiddlePositionIsTheMiddleUnitOfTheMiddleLine) {
  line(10, 0, 9);
  line(11, 100, 104, {text(100, 5)});
  line(12, 200, 209);
  line(13, 300, 309);
  range(10, 13);
  int32_t out = 0;
  ASSERT_EQ(lay_item_middle_position(&doc_, &out), 0);
  EXPECT_EQ(out, 102);  // the third of five characters

  // A line without runs answers its first position; -1 there is a failure.
  range(12, 13);
  ASSERT_EQ(lay_item_middle_position(&doc_, &out), 0);
  EXPECT_EQ(out, 200);
  owned_[2]->text_first = -1;
  EXPECT_EQ(lay_item_middle_position(&doc_, &out), -255);
}

TEST_F(DisplayedRangeTest, FirstAndLastTextOverTheDisplayedLines) {
  line(1, 40, 49);
  line(2, 30, 39);
  line(3, 50, 59);
  line(4, 60, 69);
  range(1, 3);
  int32_t first = 0, last = 0;
  ASSERT_EQ(lay_item_first_text(&doc_, &first), 0);
  ASSERT_EQ(lay_item_last_text(f_.ctx(), &doc_, &last), 0);
  EXPECT_EQ(first, 30);
  EXPECT_EQ(last, 59);

  // The derived last line: first line + the document's count.
  doc_.last_text_derive = 1;
  doc_.last_text_lines = 3;
  ASSERT_EQ(lay_item_last_text(f_.ctx(), &doc_, &last), 0);
  EXPECT_EQ(last, 69);
  doc_.last_text_gate = 1;  // the gate turns the rule off
  ASSERT_EQ(lay_item_last_text(f_.ctx(), &doc_, &last), 0);
  EXPECT_EQ(last, 59);

  for (auto& l : owned_) l->text_first = -1, l->text_last = 0;
  EXPECT_EQ(lay_item_first_text(&doc_, &first), -255);
  EXPECT_EQ(lay_item_last_text(f_.ctx(), &doc_, &last), -255);
  range(3, 9);  // a line that is missing
  EXPECT_EQ(lay_item_first_text(&doc_, &first), -255);
}

// What history, progress and bookmarks read as the reading position: the
// position operations of the text kinds over the displayed lines.
TEST_F(DisplayedRangeTest, PositionOperationsAnswerThePageStartMiddleAndEnd) {
  line(1, 40, 49);
  line(2, 50, 54, {text(50, 5)});
  line(3, 60, 69);
  range(1, 3);
  for (uint8_t kind : {uint8_t{1}, uint8_t{8}}) {
    SCOPED_TRACE(+kind);
    flow_.header.op_kind = kind;
    TextPosition start{-1, 3, 4, 5, 6, 7}, middle = start, end = start;
    ASSERT_EQ(flow_op_start_position(f_.ctx(), &doc_, &start), 0);
    ASSERT_EQ(flow_op_position_c(f_.ctx(), &doc_, &middle), 0);
    ASSERT_EQ(flow_op_end_position(f_.ctx(), &doc_, &end), 0);
    EXPECT_EQ(start.position, 40);
    EXPECT_EQ(middle.position, 52);
    EXPECT_EQ(end.position, 69);
    // Only the text position is the query's.
    EXPECT_EQ(start.object_offset, 3);
    EXPECT_EQ(end.fixed_page, 7);
  }
  // A search page is no flow record: its one page starts at 0.
  SearchPage* search = doc_search_page_new(f_.ctx());
  ASSERT_NE(search, nullptr);
  ASSERT_EQ(doc_search_page_init(f_.ctx(), search), 0);
  item_->flow = search;
  TextPosition on_search{-1, 3, 4, 5, 6, 7};
  EXPECT_EQ(flow_op_start_position(f_.ctx(), &doc_, &on_search), 0);
  EXPECT_EQ(on_search.position, 0);
  EXPECT_EQ(on_search.object_offset, 3);
  item_->flow = &flow_;
  doc_search_page_free(f_.ctx(), search);
  // A displayed line that is not composed: -255, the record untouched.
  range(2, 7);
  TextPosition kept{11, 0, -1, 0, 0, -1};
  EXPECT_EQ(flow_op_start_position(f_.ctx(), &doc_, &kept), -255);
  EXPECT_EQ(flow_op_end_position(f_.ctx(), &doc_, &kept), -255);
  EXPECT_EQ(kept.position, 11);
  EXPECT_EQ(lay_item_start_position(f_.ctx(), &doc_, nullptr), ZK_ERR_ARGUMENT);
  EXPECT_EQ(lay_item_end_position(f_.ctx(), nullptr, &kept), ZK_ERR_ARGUMENT);
}

TEST_F(DisplayedRangeTest, SmallQueries) {
  item_->clip_start = 7;
  item_->clip_end = 90;
  int32_t out = 5;
  ASSERT_EQ(lay_item_view_bound(&doc_, &out, 1), 0);
  EXPECT_EQ(out, 7);
  ASSERT_EQ(lay_item_view_bound(&doc_, &out, 0), 0);
  EXPECT_EQ(out, 90);

  out = 5;
  EXPECT_EQ(lay_op_clear_value(f_.ctx(), 0, &out), -255);
  EXPECT_EQ(out, 5);
  ASSERT_EQ(lay_op_clear_value(f_.ctx(), 1, &out), 0);
  EXPECT_EQ(out, 0);

  LineRecord* l = line(1, 0, 9, {text(0, 4), text(4, 6)});
  ContentNode* run = nullptr;
  ASSERT_EQ(lay_line_run_at_text(l, 4, &run), 0);
  EXPECT_EQ(run, l->runs.items.items[1]);
  ASSERT_EQ(lay_line_run_at_text(l, 10, &run), 0);
  EXPECT_EQ(run, nullptr);
  EXPECT_EQ(lay_line_run_at_text(nullptr, 0, &run), -255);

  doc_.current_index = -1;
  EXPECT_EQ(lay_item_view_bound(&doc_, &out, 1), -255);
}

}  // namespace
