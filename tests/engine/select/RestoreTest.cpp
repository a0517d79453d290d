// The selection kept as text positions across a recomposition of the page.
#include <gtest/gtest.h>

#include <string>

#include "tests/engine/select/SelectPage.h"
#include "tests/engine/support/FlowOpFakes.h"

namespace {

using zktest::SelectPage;

class RestoreTest : public SelectPage {
 protected:
  void SetUp() override {
    SelectPage::SetUp();
    zktest::reset_flow_fakes();
    doc_.content_kind = 2;
  }
  void TearDown() override {
    zktest::reset_flow_fakes();
    SelectPage::TearDown();
  }
  // The same text composed `width` characters a line (another font size),
  // the page showing `shown` lines from `first`.
  void compose(const std::u16string& s, size_t width, int32_t first, int32_t shown) {
    for (auto& l : owned_) eng_ptrarray_free(f_.ctx(), &l->runs.items);
    owned_.clear();
    lines_.count = 0;
    next_pos_ = 100;
    runs_.clear();
    for (size_t at = 0; at < s.size(); at += width) {
      LineRecord* l = line();
      runs_.push_back(text(s.substr(at, width)));
      l->text_first = runs_.back()->start;
      l->text_last = runs_.back()->start + runs_.back()->length - 1;
    }
    item_->first_line = first;
    item_->last_line = first + shown - 1;
  }
  SelectionSnapshot snap(int32_t expected_size = 56) {
    SelectionSnapshot out{};
    int32_t size = -1;
    EXPECT_EQ(lay_selection_snapshot(f_.ctx(), &out, &size), 0);
    EXPECT_EQ(size, expected_size);
    return out;
  }
  std::string all_marks() {
    std::string out;
    for (ContentNode* r : runs_) out += marks(r) + "|";
    return out;
  }
  std::vector<ContentNode*> runs_;
  const std::u16string text_ = u"abcdefghijkl";
};

TEST_F(RestoreTest, SameTextRangeAfterRecompositionAtAnotherSize) {
  compose(text_, 4, 1, 3);
  set_start(1, runs_[0], 1);   // 'b', position 101
  set_anchor(2, runs_[1], 2);  // 'g', position 106
  sel().step = 33;
  viewer(5);
  const SelectionSnapshot saved = snap();
  EXPECT_EQ(saved.start_position, 101);
  EXPECT_EQ(saved.anchor_position, 106);
  EXPECT_EQ(saved.viewer_type, 5);
  compose(text_, 3, 1, 4);
  viewer(1);
  sel().step = 20;
  int32_t done = -1;
  ASSERT_EQ(lay_selection_restore(f_.ctx(), &saved, 0, 0, &done), 0);
  EXPECT_EQ(done, 0);
  EXPECT_EQ(all_marks(), "011|111|100|000|");
  EXPECT_EQ(sel().start.node, runs_[0]);
  EXPECT_EQ(sel().start.offset, 1);
  EXPECT_EQ(sel().end.node, runs_[2]);
  EXPECT_EQ(sel().end.offset, 0);
  EXPECT_EQ(sel().end.position, 3);
  EXPECT_EQ(sel().step, 33);
  EXPECT_EQ(f_.viewer()->viewer_mode, 5);
  EXPECT_EQ(item_->interaction_mode, 1);
}

TEST_F(RestoreTest, PageMovesBackUntilTheSelectionIsShown) {
  compose(text_, 2, 1, 2);
  set_start(1, runs_[0], 0);
  set_anchor(2, runs_[1], 1);
  const SelectionSnapshot saved = snap();
  compose(text_, 2, 5, 2);  // the page shows lines 5 and 6 now
  zktest::flow_fakes.on_call = [&](const std::string& name) {
    if (name == "obj_text_page_prev" && item_->first_line > 1) item_->first_line -= 2, item_->last_line -= 2;
  };
  int32_t done = -1;
  ASSERT_EQ(lay_selection_restore(f_.ctx(), &saved, 1, 0, &done), 0);
  EXPECT_EQ(item_->first_line, 1);
  EXPECT_EQ(zktest::flow_fakes.calls, (std::vector<std::string>{"obj_text_page_prev", "obj_text_page_prev"}));
  EXPECT_EQ(all_marks(), "11|11|00|00|00|00|");
}

TEST_F(RestoreTest, ThreePageSelectionWithFitStartEndsOnTheStartsPage) {
  compose(text_, 2, 1, 6);
  set_start(1, runs_[0], 1);
  set_anchor(6, runs_[5], 0);
  const SelectionSnapshot saved = snap();
  compose(text_, 2, 1, 2);  // two lines a page: the selection spans three
  int32_t done = -1;
  ASSERT_EQ(lay_selection_restore(f_.ctx(), &saved, 1, 0, &done), 0);
  EXPECT_EQ(item_->first_line, 1);
  EXPECT_EQ(sel().end.node, runs_[1]);
  EXPECT_EQ(sel().end.offset, 1);
  EXPECT_EQ(all_marks(), "01|11|00|00|00|00|");
}

TEST_F(RestoreTest, NothingReversedLinksAndObjects) {
  compose(text_, 4, 1, 3);
  SelectionSnapshot none = snap(0);
  EXPECT_EQ(none.anchor_position, -1);
  int32_t done = -1;
  EXPECT_EQ(lay_selection_restore(f_.ctx(), &none, 0, 0, &done), 0);
  EXPECT_EQ(all_marks(), "0000|0000|0000|");

  set_start(2, runs_[1], 0);  // the anchor before the start
  set_anchor(1, runs_[0], 0);
  const SelectionSnapshot reversed = snap();
  EXPECT_EQ(lay_selection_restore(f_.ctx(), &reversed, 0, 0, &done), -255);
  EXPECT_EQ(sel().start.node, nullptr);
  EXPECT_EQ(sel().end.node, nullptr);

  link(runs_[2]);
  set_start(1, runs_[0], 0);
  set_anchor(3, runs_[2], 1);
  const SelectionSnapshot linked = snap();
  ASSERT_EQ(lay_selection_restore(f_.ctx(), &linked, 0, 0, &done), 0);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(all_marks(), "0000|0000|0000|");

  set_anchor(1, runs_[0], -1);  // a text run named whole has no position
  SelectionSnapshot out{};
  int32_t size = 0;
  EXPECT_EQ(lay_selection_snapshot(f_.ctx(), &out, &size), -255);
}

TEST_F(RestoreTest, UnitAtATextPosition) {
  line();
  ContentNode* t = text(u"abc");  // 100..102
  GroupNode* g = group(8, u"xy");  // children at 103, 104
  ContentNode* run = nullptr;
  int32_t index = -7;
  EXPECT_EQ(lay_run_unit_at_text_pos(t, 101, &run, &index), 0);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(lay_run_unit_at_text_pos(t, 200, &run, &index), -255);
  EXPECT_EQ(index, 0);
  EXPECT_EQ(lay_run_unit_at_text_pos(t, -1, &run, &index), -255);
  EXPECT_EQ(index, 2);
  EXPECT_EQ(lay_run_unit_at_text_pos(&g->base, 104, &run, &index), 0);
  EXPECT_EQ(run, static_cast<ContentNode*>(g->children.items[1]));
  EXPECT_EQ(index, 1);
  EXPECT_EQ(lay_run_unit_at_text_pos(&object()->base, 105, &run, &index), -255);
}

}  // namespace
