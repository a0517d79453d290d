// The page history: at most ten entries, back and forward swap the shown
// page with an entry's, a failed push or swap changes nothing, and the way
// back to a search page passes other flows by.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/zkengine.h"
#include "tests/engine/support/ComposeFakes.h"
#include "tests/engine/support/EngineFixture.h"
#include "tests/engine/support/DocumentWraps.h"
#include "tests/engine/support/FlowOpFakes.h"

namespace {

class PageHistoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zktest::reset_fakes();
    zktest::reset_flow_fakes();
    f_.viewer()->document = &doc_;
    doc_.content_kind = 1;
    items_[0] = item_.get();
    doc_.items = items_;
    doc_.item_count = 1;
    doc_.current_index = 0;
    lay_history_init(&doc_.history);
    ASSERT_EQ(lay_lines_init(f_.ctx(), &lines_), 0);
    state_.lines = &lines_;
    state_.flow = &text_;
    text_.header.op_kind = 1;
    text_.header.kind_flags = 1;
    text_.flag_word = 1;
    text_.comp_state = &state_;
    search_ = doc_search_page_new(f_.ctx());
    ASSERT_NE(search_, nullptr);
    ASSERT_EQ(doc_search_page_init(f_.ctx(), search_), 0);
    entries_[0] = ItemEntry{&text_, 1, 0, 0, 0, {}};
    entries_[1] = ItemEntry{search_, 2, 1, 0, 0, {}};
    item_->entries = entries_;
    item_->entry_count = 2;
    eng_selection_init(f_.ctx(), &item_->view);
    show(&text_, 1);
    item_->first_line = item_->last_line = 1;
    // One page per line: the run at position 10 * k starts page k.
    for (int k = 0; k < 12; ++k) add_page(10 * k);
  }
  void TearDown() override {
    lay_history_free(f_.ctx(), &doc_.history);
    eng_ptrarray_free(f_.ctx(), &item_->view.runs);
    for (auto& l : owned_) eng_ptrarray_free(f_.ctx(), &l->runs.items);
    eng_ptrarray_free(f_.ctx(), &lines_);
    if (search_) doc_search_page_free(f_.ctx(), search_);
  }
  void add_page(int32_t position) {
    nodes_.push_back(std::make_unique<ContentNode>());
    ContentNode* r = nodes_.back().get();
    r->kind = 5;
    r->start = position;
    r->length = 10;
    owned_.push_back(std::make_unique<LineRecord>());
    LineRecord* l = owned_.back().get();
    l->number = static_cast<int32_t>(lines_.count) + 1;
    l->text_first = position;
    l->text_last = position + 9;
    eng_ptrarray_init(f_.ctx(), &l->runs.items, 2, 2);
    eng_array_append(f_.ctx(), &l->runs.items, r);
    eng_array_append(f_.ctx(), &lines_, l);
  }
  void show(void* flow, uint32_t id) {
    item_->flow = flow;
    item_->flow_id = id;
  }
  // The reader is on the page starting at position 10 * k.
  void on_page(int k) {
    item_->view.start = nodes_[k].get();
    item_->first_line = item_->last_line = k + 1;
  }
  // The page the last restore put into the view.
  int32_t restored() {
    const ZkPtrArray& runs = item_->view.runs;
    return runs.count ? static_cast<ContentNode*>(runs.items[runs.count - 1])->start : -1;
  }
  std::vector<int32_t> recorded() {
    std::vector<int32_t> out;
    for (HistoryNode* n = doc_.history.first; n; n = n->newer) out.push_back(n->page->position);
    return out;
  }

  zktest::EngineFixture f_{512 * 1024};
  DocumentRecord doc_{};
  std::unique_ptr<SectionItem> item_ = std::make_unique<SectionItem>();
  ZkFlowRecord text_{};
  SearchPage* search_ = nullptr;
  ItemEntry entries_[2]{};
  SectionItem* items_[1]{};
  CompositionState state_{};
  ZkPtrArray lines_{};
  std::vector<std::unique_ptr<LineRecord>> owned_;
  std::vector<std::unique_ptr<ContentNode>> nodes_;
};

TEST_F(PageHistoryTest, ElevenPushesKeepTheTenNewest) {
  for (int k = 0; k < 11; ++k) {
    on_page(k);
    ASSERT_EQ(lay_history_push(f_.ctx(), &doc_), 0);
  }
  EXPECT_EQ(doc_.history.count, 10);
  EXPECT_EQ(recorded(), (std::vector<int32_t>{10, 20, 30, 40, 50, 60, 70, 80, 90, 100}));
  EXPECT_EQ(doc_.history.current, doc_.history.last);
  EXPECT_EQ(doc_.history.first->older, nullptr);
}

TEST_F(PageHistoryTest, BackThenForwardReturnsToThePageShownBefore) {
  on_page(1);
  ASSERT_EQ(lay_history_push(f_.ctx(), &doc_), 0);
  EXPECT_EQ(lay_history_state(&doc_), 1);  // one entry: back only
  on_page(5);  // the jump lands here
  ASSERT_EQ(lay_history_back(f_.ctx(), &doc_), 0);
  EXPECT_EQ(restored(), 10);
  EXPECT_EQ(item_->view.pending, 7u);
  EXPECT_EQ(recorded(), (std::vector<int32_t>{50}));  // the entry now holds the page left
  EXPECT_EQ(lay_history_state(&doc_), 2);

  on_page(1);
  ASSERT_EQ(lay_history_forward(f_.ctx(), &doc_), 0);
  EXPECT_EQ(restored(), 50);
  EXPECT_EQ(lay_history_state(&doc_), 1);
  EXPECT_EQ(recorded(), (std::vector<int32_t>{10}));
}

TEST_F(PageHistoryTest, APushAfterBackDropsTheEntriesAhead) {
  for (int k = 0; k < 3; ++k) {
    on_page(k);
    ASSERT_EQ(lay_history_push(f_.ctx(), &doc_), 0);
  }
  on_page(9);
  ASSERT_EQ(lay_history_back(f_.ctx(), &doc_), 0);  // to page 2; current is now the entry of page 1
  on_page(6);
  ASSERT_EQ(lay_history_push(f_.ctx(), &doc_), 0);
  EXPECT_EQ(recorded(), (std::vector<int32_t>{0, 10, 60}));
  EXPECT_EQ(doc_.history.count, 3);

  // Back from a one-entry history, then a push: the history starts over.
  lay_history_free(f_.ctx(), &doc_.history);
  on_page(3);
  ASSERT_EQ(lay_history_push(f_.ctx(), &doc_), 0);
  ASSERT_EQ(lay_history_back(f_.ctx(), &doc_), 0);
  on_page(4);
  ASSERT_EQ(lay_history_push(f_.ctx(), &doc_), 0);
  EXPECT_EQ(recorded(), (std::vector<int32_t>{40}));
}

TEST_F(PageHistoryTest, FailuresLeaveTheHistoryAsItWas) {
  on_page(1);
  ASSERT_EQ(lay_history_push(f_.ctx(), &doc_), 0);
  HistoryNode* only = doc_.history.first;

  // A position query that fails (the displayed line is not composed): the
  // new node is not kept.
  item_->first_line = item_->last_line = 99;
  EXPECT_EQ(lay_history_push(f_.ctx(), &doc_), -255);
  EXPECT_EQ(doc_.history.count, 1);
  EXPECT_EQ(doc_.history.last, only);
  EXPECT_EQ(only->newer, nullptr);
  on_page(1);

  // An entry whose flow is gone from the item.
  only->flow_id = 77;
  EXPECT_EQ(lay_history_back(f_.ctx(), &doc_), -255);
  EXPECT_EQ(only->side, -1);
  EXPECT_EQ(only->page->position, 10);
  EXPECT_EQ(lay_history_state(&doc_), 1);

  int32_t id = 0, position = 0;
  EXPECT_EQ(lay_history_swap(f_.ctx(), &doc_, nullptr, &id, &position), ZK_ERR_ARGUMENT);
  EXPECT_EQ(lay_history_state(nullptr), 0);
}

TEST_F(PageHistoryTest, BackToASearchPagePassesOtherFlowsBy) {
  show(search_, 2);
  ASSERT_EQ(lay_history_push(f_.ctx(), &doc_), 0);  // the search page
  show(&text_, 1);
  for (int k = 0; k < 2; ++k) {
    on_page(k);
    ASSERT_EQ(lay_history_push(f_.ctx(), &doc_), 0);
  }
  int32_t reached = 0;
  // This item has no view to draw the page in.
  zktest::search_enter_at_scripted = true;
  const int rc = lay_history_back_to_search(f_.ctx(), &doc_, &reached);
  zktest::search_enter_at_scripted = false;
  ASSERT_EQ(rc, 0);
  EXPECT_EQ(reached, 1);
  EXPECT_EQ(item_->flow, search_);
  const auto& entered = zktest::document_calls;
  EXPECT_EQ(std::count(entered.begin(), entered.end(), "search-enter-at"), 1);
  EXPECT_EQ(item_->view.pending, 7u);
  // The text flow was left once and the search page entered (its entry's
  // page identifier taken); the text entries were passed by.
  const auto& calls = zktest::flow_fakes.calls;
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "obj_text_leave"), 1);
  EXPECT_EQ(item_->flow_id, 2u);
  EXPECT_EQ(doc_.history.first->flow_id, 1);  // now records the text page left
  EXPECT_EQ(lay_history_state(&doc_), 2);
}

}  // namespace

namespace {

std::vector<intptr_t> g_heard;
int32_t hear(void*, intptr_t code, uint16_t, intptr_t) {
  g_heard.push_back(code);
  return 0;
}

// What the player hears when the shown flow changes: nothing for the same
// flow or a text flow without sound, code 6 for an image-object flow.
TEST_F(PageHistoryTest, AFlowChangeTellsThePlayerOnlyAboutAnotherFlow) {
  ZkFlowRecord image{};
  image.header.op_kind = 8;
  ZkFlowRecord other{};
  other.header.op_kind = 1;
  EXPECT_EQ(eng_flow_changed(f_.ctx(), &doc_, &image.header, &text_.header), 0) << "no player: nothing to tell";
  f_.viewer()->host_callbacks[5] = reinterpret_cast<void*>(hear);
  struct Case {
    ZkContentHeader* flow;
    ZkContentHeader* previous;
    std::vector<intptr_t> heard;
  } cases[] = {
      {&text_.header, &text_.header, {}},
      {&other.header, &text_.header, {}},
      {&image.header, &text_.header, {6}},
      {&image.header, &image.header, {}},
      {&image.header, nullptr, {6}},
  };
  for (const Case& c : cases) {
    g_heard.clear();
    EXPECT_EQ(eng_flow_changed(f_.ctx(), &doc_, c.flow, c.previous), 0);
    EXPECT_EQ(g_heard, c.heard);
  }
  EXPECT_EQ(eng_flow_changed(f_.ctx(), &doc_, nullptr, &text_.header), -252);
  f_.viewer()->host_callbacks[5] = nullptr;
}

}  // namespace
