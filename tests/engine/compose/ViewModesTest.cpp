// The pending mode applied by the page fetch, and the selection and search
// modes: the paging page's place is kept once, given back on leaving, and
// no run keeps the mark of the mode that was left.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/zkengine.h"
#include "tests/engine/support/ComposeFakes.h"
#include "tests/engine/support/EngineFixture.h"
#include "tests/engine/support/ModeFakes.h"

namespace {

class ViewModesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zktest::reset_fakes();
    zktest::reset_mode_fakes();
    f_.viewer()->document = &doc_;
    items_[0] = item_.get();
    doc_.items = items_;
    doc_.item_count = 1;
    doc_.current_index = 0;
    doc_.content_kind = 1;
    doc_.style = &style_;
    doc_.writing_mode = 1;
    style_.object_paging = 3;
    resource_.ratio_a = resource_.ratio_b = ZkRatio{1, 1};
    resource_.data = reinterpret_cast<BlendBuffer*>(&pixels_);
    resource_.width = 40;
    resource_.height = 20;
    ASSERT_EQ(lay_lines_init(f_.ctx(), &lines_), 0);
    state_.lines = &lines_;
    state_.flow = &flow_;
    flow_.header.op_kind = 1;
    flow_.header.kind_flags = 1;
    flow_.flag_word = 1;
    flow_.comp_state = &state_;
    item_->flow = &flow_;
    item_->page_sizes[1] = 200;
    item_->page_sizes[11] = 300;
    ASSERT_EQ(eng_selection_init(f_.ctx(), &item_->view), 0);
    // Line 1 plain text, lines 2 and 3 one picture each.
    for (int n = 1; n <= 3; ++n) line(n, n * 100);
    text_ = node(0, 100, 5);
    one_ = picture(1, 200);
    two_ = picture(2, 300);
    item_->first_line = 1;
    item_->last_line = 3;
    item_->clip_end = 100;
  }
  void TearDown() override {
    lay_textpos_free(f_.ctx(), static_cast<TextPosition*>(flow_.header.text_pos));
    eng_ptrarray_free(f_.ctx(), &item_->view.runs);
    for (auto& l : owned_) eng_ptrarray_free(f_.ctx(), &l->runs.items);
    eng_ptrarray_free(f_.ctx(), &lines_);
  }
  void line(int32_t number, int32_t position) {
    owned_.push_back(std::make_unique<LineRecord>());
    LineRecord* l = owned_.back().get();
    l->number = number;
    l->text_first = position;
    l->text_last = position + 9;
    l->runs.height = 30;
    eng_ptrarray_init(f_.ctx(), &l->runs.items, 2, 2);
    eng_array_append(f_.ctx(), &lines_, l);
  }
  ContentNode* place(ContentNode* r, int index, int32_t position) {
    r->start = position;
    r->length = 1;
    r->inline_offset = 20;
    r->inline_extent = 40;
    r->cross_extent = 20;
    eng_array_append(f_.ctx(), &owned_[index]->runs.items, r);
    return r;
  }
  ContentNode* node(int index, int32_t position, int32_t kind) {
    texts_.push_back(std::make_unique<ContentNode>());
    texts_.back()->kind = kind;
    return place(texts_.back().get(), index, position);
  }
  ContentNode* picture(int index, int32_t position) {
    objects_.push_back(std::make_unique<ObjectNode>());
    ObjectNode* o = objects_.back().get();
    o->base.kind = 4;
    o->resource = &resource_;
    return place(&o->base, index, position);
  }
  int32_t fetch() {
    int32_t composed = -1;
    EXPECT_EQ(lay_page_fetch(f_.ctx(), &doc_, 1, 3, 0, &composed), 0);
    return composed;
  }
  PageView& view() { return item_->view; }

  zktest::EngineFixture f_{256 * 1024};
  DocumentRecord doc_{};
  DocumentStyle style_{};
  std::unique_ptr<SectionItem> item_ = std::make_unique<SectionItem>();
  SectionItem* items_[1]{};
  ZkFlowRecord flow_{};
  CompositionState state_{};
  ZkPtrArray lines_{};
  int pixels_ = 0;
  ResourceRef resource_{};
  std::vector<std::unique_ptr<LineRecord>> owned_;
  std::vector<std::unique_ptr<ContentNode>> texts_;
  std::vector<std::unique_ptr<ObjectNode>> objects_;
  ContentNode* text_ = nullptr;
  ContentNode* one_ = nullptr;
  ContentNode* two_ = nullptr;
};

TEST_F(ViewModesTest, EachPendingModeFetchesItsPage) {
  struct Case {
    uint32_t pending;
    int which;  // 1 or 2: the picture shown; 0 nothing
  };
  // With an empty display list the steps fall back to the range's edge:
  // a previous step to the last page, a next step to the first.
  for (Case c : {Case{0, 1}, Case{1, 1}, Case{2, 2}, Case{3, 2}, Case{4, 2}, Case{5, 1}, Case{6, 1}, Case{7, 2}, Case{8, 1}, Case{9, 2},
                 Case{10, 0}}) {
    eng_selection_reset(f_.ctx(), &item_->view);
    view().pending = c.pending;
    int32_t composed = fetch();
    EXPECT_EQ(composed, c.which ? 1 : 0) << c.pending;
    EXPECT_EQ(view().start, c.which == 1 ? one_ : c.which == 2 ? two_ : nullptr) << c.pending;
    EXPECT_EQ(view().pending, c.which ? 1u : c.pending) << c.pending;
  }
  // With a page shown, modes 8 and 9 recompose it rather than go to an edge.
  view().pending = 2;
  ASSERT_EQ(fetch(), 1);
  view().pending = 8;
  EXPECT_EQ(fetch(), 1);
  EXPECT_EQ(view().start, two_);
  eng_selection_reset(f_.ctx(), &item_->view);
  ASSERT_EQ(fetch(), 1);  // pending 1: the first page
  view().pending = 9;
  EXPECT_EQ(fetch(), 1);
  EXPECT_EQ(view().start, one_);
}

TEST_F(ViewModesTest, AFetchThatComposesNothingKeepsItsPendingMode) {
  style_.object_paging = 1;  // pictures do not count: plain text only
  for (uint32_t pending : {1u, 3u, 4u, 5u, 6u}) {
    view().pending = pending;
    EXPECT_EQ(fetch(), 0);
    EXPECT_EQ(view().pending, pending);
  }
}

TEST_F(ViewModesTest, SelectionModeKeepsTheFirstSavedPageAndGivesItBack) {
  doc_.display_flags = 1;
  f_.viewer()->viewer_mode = 1;  // the first line's item takes the caret
  view().pending = 2;
  ASSERT_EQ(fetch(), 1);
  ASSERT_EQ(view().start, two_);
  EXPECT_EQ(two_->flags & 1, 1);  // marked while shown

  int32_t flag = -1;
  ASSERT_EQ(lay_item_enter_selection_mode(f_.ctx(), &doc_, 1, &flag, 0), 0);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(item_->selection.end.node, text_);
  EXPECT_EQ(item_->interaction_mode, 1);
  EXPECT_EQ(two_->flags & 1, 0);  // the paging mark is gone before the selection may set it
  EXPECT_EQ(view().runs.count, 0u);

  view().start = one_;  // whatever happens meanwhile is not saved again
  ASSERT_EQ(lay_item_enter_selection_mode(f_.ctx(), &doc_, 1, &flag, 0), 0);
  EXPECT_EQ(flag, 0);
  // This page cannot be repainted here (the selection tests record the
  // clear's redraw); drop the caret so the clear has nothing to repaint.
  item_->selection.end = ZkTextEnd{kPositionUnset, nullptr, -1};
  ASSERT_EQ(lay_item_enter_search_mode(f_.ctx(), &doc_), 0);
  EXPECT_EQ(item_->interaction_mode, 3);
  EXPECT_NE(doc_.search_state, nullptr);  // the search is open

  // Page operations do nothing outside paging.
  int32_t composed = -1;
  EXPECT_EQ(lay_page_next(f_.ctx(), &doc_, 0, &composed), 0);
  EXPECT_EQ(composed, 0);

  doc_.search_state = &pixels_;
  doc_.display_flags = 0;
  ASSERT_EQ(lay_item_leave_mode(f_.ctx(), &doc_), 0);
  EXPECT_EQ(item_->interaction_mode, 0);
  EXPECT_EQ(view().start, two_);  // the page of the first entry
  EXPECT_EQ(flow_.header.text_pos, nullptr);
}

TEST_F(ViewModesTest, LeavingReportsAFailedFetchAndStaysInPaging) {
  int32_t flag = 0;
  ASSERT_EQ(lay_item_enter_selection_mode(f_.ctx(), &doc_, 1, &flag, 0), 0);
  item_->last_line = 9;  // no such line: the fetch fails
  EXPECT_EQ(lay_item_leave_mode(f_.ctx(), &doc_), -255);
  EXPECT_EQ(item_->interaction_mode, 0);
  // Search mode without its state cannot be ended.
  ASSERT_EQ(lay_item_enter_search_mode(f_.ctx(), &doc_), 0);
  doc_.search_state = nullptr;  // the opened state is lost
  EXPECT_EQ(lay_item_leave_mode(f_.ctx(), &doc_), -255);
  EXPECT_EQ(item_->interaction_mode, 3);
}

}  // namespace
