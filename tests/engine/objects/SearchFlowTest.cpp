// The search page's operation handlers: paging and edge flags with and
// without a key, the step bits a page step carries, entering, leaving and
// the unit queries; a flow that is not a search page is refused.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkengine.h"
#include "tests/engine/support/EngineFixture.h"

namespace {

// A document whose one item shows a search page among three flow entries.
class SearchFlow : public ::testing::Test {
 protected:
  void SetUp() override {
    items_[0] = &item_;
    doc_.items = items_;
    doc_.item_count = 1;
    doc_.current_index = 0;
    doc_.content_kind = 1;
    item_.document = &doc_;
    page_ = doc_search_page_new(ctx());
    ASSERT_NE(page_, nullptr);
    ASSERT_EQ(doc_search_page_init(ctx(), page_), 0);
    page_->header.owner = &item_;
    for (auto& h : others_) h.op_kind = 1;
    place(1);
    item_.key_input = &input_;
    f_.viewer()->document = &doc_;
  }
  void TearDown() override {
    if (page_) {
      EXPECT_EQ(doc_search_page_free(ctx(), page_), 0);
    }
  }
  // The page as entry `at` of three (the others plain headers).
  void place(int at) {
    for (int i = 0, o = 0; i < 3; ++i)
      entries_[i] = ItemEntry{i == at ? static_cast<void*>(page_) : &others_[o++], uint32_t(10 + i), uint32_t(i), 0, 0,
                              {}};
    item_.entries = entries_;
    item_.entry_count = 3;
    item_.flow = page_;
  }
  void set_key(const char16_t* text) {
    const size_t n = std::char_traits<char16_t>::length(text) + 1;
    if (page_->key) eng_pool_free(f_.pool(), page_->key);
    page_->key = static_cast<uint16_t*>(eng_pool_alloc(f_.pool(), uint32_t(n * 2)));
    std::memcpy(page_->key, text, n * 2);
  }
  void add_candidates(int n) {
    for (int i = 0; i < n; ++i) {
      auto* l = static_cast<SearchLine*>(eng_pool_alloc(f_.pool(), sizeof(SearchLine)));
      *l = SearchLine{};
      ASSERT_EQ(eng_array_append(ctx(), &page_->candidates, l), 0);
    }
  }
  uint16_t paging() {
    uint16_t flags = 0xFFFF;
    EXPECT_EQ(obj_search_paging_flags(ctx(), flow(), &doc_, &flags), 0);
    return flags;
  }
  int16_t edges() {
    int16_t flags = -1;
    EXPECT_EQ(obj_search_edge_flags(ctx(), flow(), &doc_, &flags), 0);
    return flags;
  }
  ZkEngineContext* ctx() { return f_.ctx(); }
  ZkContentHeader* flow() { return &page_->header; }

  zktest::EngineFixture f_;
  DocumentRecord doc_{};
  SectionItem item_{};
  SectionItem* items_[1]{};
  ItemEntry entries_[3]{};
  ZkContentHeader others_[2]{};
  SearchKeyInput input_{};
  SearchPage* page_ = nullptr;
};

TEST_F(SearchFlow, WithAKeyTheResultMarksDecideThePagingFlags) {
  set_key(u"abc");
  struct Case {
    const char* what;
    int32_t marks[4];
    uint8_t mode;
    int32_t value;
    int16_t value16;
    uint16_t flags;
  };
  constexpr int32_t N = kSearchNone;
  const Case cases[] = {
      {"nothing marked", {N, N, N, N}, 0, 0, 0, 0x0000},
      {"mark 3 unset and mark 2 set: forward", {N, 4, N, N}, 0, 0, 0, 0x000A},
      {"mark 1 at 0: no backward", {0, 4, 6, 2}, 0, 0, 0, 0x000B},
      {"mark 1 past 0: backward", {3, 6, 5, 2}, 0, 0, 0, 0x0007},
      {"single-line input at its first value: no backward", {3, 6, 5, 9}, 1, 1, 1, 0x0001},
      {"single-line input elsewhere: backward", {0, 6, 5, 9}, 1, 1, 2, 0x0005},
  };
  for (const Case& c : cases) {
    std::memcpy(page_->marks, c.marks, sizeof c.marks);
    input_ = SearchKeyInput{c.mode, c.value, c.value16};
    EXPECT_EQ(paging(), c.flags) << c.what;
  }
  // Edge flags belong to the candidate list only.
  EXPECT_EQ(edges(), 0);
  // A key needs the item's key-input state.
  item_.key_input = nullptr;
  uint16_t flags = 7;
  EXPECT_EQ(obj_search_paging_flags(ctx(), flow(), &doc_, &flags), ZK_ERR_GENERAL);
}

TEST_F(SearchFlow, AKeyOfOnlyProlongedSoundMarksPagesTheCandidates) {
  set_key(u"\u30FC\u30FC");
  add_candidates(2);
  page_->marks[1] = 4;  // would mean forward with a key
  page_->candidate = 1;
  // At the last candidate: no forward bit, and the end edge of a middle flow.
  EXPECT_EQ(paging() & 0x0A, 0);
  EXPECT_EQ(edges() & 0x2A, 0x28);
}

TEST_F(SearchFlow, WithoutAKeyTheCandidateListAndTheItemsFlowsDecide) {
  add_candidates(3);
  page_->candidate = 0;
  page_->entry_mark_a = 1;
  page_->entry_mark_b = 2;
  page_->result_page = 1;
  // Outside display mode 2 the flows take no part.
  EXPECT_EQ(paging(), 0x0003);
  doc_.display_mode = 2;
  place(0);  // the first of three flows
  EXPECT_EQ(paging(), 0x000B);
  place(2);
  EXPECT_EQ(paging(), 0x0007);
  place(1);
  EXPECT_EQ(paging(), 0x000F);

  // Backward without a key, case by case (display mode 1).
  doc_.display_mode = 1;
  struct Case {
    const char* what;
    int32_t paging_mode;
    int candidates;
    int16_t scroll;
    int32_t mark_b;
    int32_t result_page;
    int32_t selected;
    bool back;
  };
  const Case cases[] = {
      {"scrolling with candidates", 1, 2, 0, 2, 0, -1, true},
      {"scrolling, none and at the top", 1, 0, 0, 2, 0, -1, false},
      {"scrolling, none, scrolled", 1, 0, 3, 2, 0, -1, true},
      {"second mark none", 0, 0, 3, -1, 1, -1, false},
      {"first result page with candidates", 0, 2, 3, 2, 0, -1, false},
      {"an entry selected", 0, 0, 3, 2, 1, 0, false},
      {"a later result page", 0, 0, 0, 2, 1, -1, true},
      {"equal marks, not scrolled", 0, 0, 0, 1, 0, -1, false},
      {"equal marks, scrolled", 0, 0, 4, 1, 0, -1, true},
      {"different marks", 0, 0, 0, 2, 0, -1, true},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(doc_search_page_reset(ctx(), page_), 0);
    add_candidates(c.candidates);
    page_->paging_mode = c.paging_mode;
    page_->scroll = c.scroll;
    page_->entry_mark_a = 1;
    page_->entry_mark_b = c.mark_b;
    page_->result_page = c.result_page;
    page_->selected_entry = c.selected;
    EXPECT_EQ((paging() & 0x01) != 0, c.back) << c.what;
  }
}

TEST_F(SearchFlow, EdgeFlagsMarkTheListsStartAndEndAmongTheFlows) {
  add_candidates(1);
  place(0);
  EXPECT_EQ(edges(), 0x15 | 0x28);  // first flow, at the top and on its one candidate
  place(2);
  EXPECT_EQ(edges(), 0x14 | 0x2A);
  page_->result_page = 1;  // a later page of a listed page: no start edge
  EXPECT_EQ(edges(), 0x2A);
  page_->more_candidates = 1;
  EXPECT_EQ(edges(), 0);
}

TEST_F(SearchFlow, APageStepBracketsItselfWithTheStepBits) {
  doc_.redraw_flags = 0x0010;
  // Without a key: 0x2004 while the step runs, cleared after it.
  ASSERT_EQ(obj_search_page_next(ctx(), flow(), &doc_, 0), 0);
  EXPECT_EQ(doc_.redraw_flags, 0x0010);
  EXPECT_EQ(page_->stepping, 255);
  doc_.redraw_flags = 0x2014;
  ASSERT_EQ(obj_search_page_prev(ctx(), flow(), &doc_, 0), 0);
  EXPECT_EQ(doc_.redraw_flags, 0x0010);
  // With a key: the flag word comes back as it was.
  set_key(u"k");
  doc_.redraw_flags = 0x0004;
  ASSERT_EQ(obj_search_page_next(ctx(), flow(), &doc_, 0), 0);
  EXPECT_EQ(doc_.redraw_flags, 0x0004);
  EXPECT_EQ(page_->stepping, 255);
}

TEST_F(SearchFlow, EnteringMakesThePageCurrentAndLeavingClearsItsSearch) {
  item_.flow = &others_[0];
  doc_.writing_mode = 3;
  item_.page_sizes[3] = 600;
  item_.page_sizes[13] = 800;
  uint32_t direction = 99;
  ASSERT_EQ(obj_search_enter(ctx(), flow(), &doc_, &direction), 0);
  EXPECT_EQ(item_.flow, page_);
  EXPECT_EQ(item_.flow_id, 11u);  // the entry's page identifier
  EXPECT_EQ(direction, 3u);
  EXPECT_EQ(item_.area[0], 0);
  EXPECT_EQ(item_.area[1], 0);
  EXPECT_EQ(item_.area[2], 600);
  EXPECT_EQ(item_.area[3], 800);
  EXPECT_EQ(obj_search_enter(ctx(), nullptr, &doc_, &direction), ZK_ERR_ARGUMENT);
  EXPECT_EQ(obj_search_enter(ctx(), flow(), &doc_, nullptr), ZK_ERR_ARGUMENT);

  add_candidates(2);
  page_->marks[0] = 1;
  page_->selected_entry = 1;
  ASSERT_EQ(obj_search_leave(ctx(), flow(), &doc_), 0);
  EXPECT_EQ(page_->candidates.count, 0u);
  EXPECT_EQ(page_->marks[0], kSearchNone);
  EXPECT_EQ(page_->selected_entry, -1);

  doc_.current_index = -1;  // no current item
  EXPECT_EQ(obj_search_enter(ctx(), flow(), &doc_, &direction), ZK_ERR_GENERAL);
  EXPECT_EQ(obj_search_leave(ctx(), flow(), &doc_), ZK_ERR_GENERAL);
}

TEST_F(SearchFlow, ThePageIsOneUnitStartingAtZero) {
  int32_t out = -1;
  EXPECT_EQ(obj_search_unit_of_position(ctx(), flow(), 77, &out), 0);
  EXPECT_EQ(out, 1);
  out = 5;
  EXPECT_EQ(obj_search_unit_position(ctx(), flow(), &doc_, 0, &out), 0);
  EXPECT_EQ(out, 0);
  out = 5;
  EXPECT_EQ(obj_search_unit_position(ctx(), flow(), &doc_, 1, &out), ZK_ERR_GENERAL);
  EXPECT_EQ(out, 5);
}

// A flow whose kind byte says search page but whose record is none is
// never read as one.
TEST_F(SearchFlow, AFlowThatIsNotASearchPageIsRefused) {
  ZkContentHeader other{};
  other.op_kind = 2;
  item_.flow = &other;
  uint16_t paging = 7;
  EXPECT_EQ(obj_search_paging_flags(ctx(), &other, &doc_, &paging), ZK_ERR_ARGUMENT);
  EXPECT_EQ(paging, 0);
  int16_t edge = 7;
  EXPECT_EQ(obj_search_edge_flags(ctx(), &other, &doc_, &edge), 0);
  EXPECT_EQ(edge, 0);
  int32_t done = 1;
  EXPECT_EQ(obj_search_pre_backward(ctx(), &other, &doc_, 1, &done), ZK_ERR_GENERAL);
  EXPECT_EQ(done, 0);
  done = 1;
  EXPECT_EQ(obj_search_pre_forward(ctx(), &other, &doc_, 1, &done), 0);
  EXPECT_EQ(done, 0);
  EXPECT_EQ(obj_search_page_next(ctx(), &other, &doc_, 0), ZK_ERR_GENERAL);
  EXPECT_EQ(obj_search_page_prev(ctx(), &other, &doc_, 0), ZK_ERR_GENERAL);
  EXPECT_EQ(obj_search_step_forward(ctx(), &other, &doc_, 0, nullptr), ZK_ERR_GENERAL);
  EXPECT_EQ(obj_search_leave(ctx(), &other, &doc_), ZK_ERR_GENERAL);
  uint32_t direction = 0;
  EXPECT_EQ(obj_search_enter(ctx(), &other, &doc_, &direction), ZK_ERR_GENERAL);
  EXPECT_EQ(obj_search_free(ctx(), &other), ZK_ERR_GENERAL);
  // Its own page still pre-steps as none.
  item_.flow = page_;
  EXPECT_EQ(obj_search_pre_backward(ctx(), flow(), &doc_, 1, &done), 0);
}

TEST_F(SearchFlow, TheFreeOperationGivesThePageBack) {
  add_candidates(2);
  EXPECT_EQ(flow_op_free(ctx(), flow()), 0);
  page_ = nullptr;
}

}  // namespace
