// The page history on the writer's binary book, whose pages are flows
// composed from their text: a page left in the middle of a long flow is
// found again by the way back after that flow was composed anew at another
// font size, and the host hears its stop and end codes before each move.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"
#include "tests/engine/compose/PlainBookFixture.h"
#include "tests/engine/support/DrawHost.h"
#include "tests/engine/support/ViewMode.h"
#include "tools/bookwriter/BookWriter.h"
#include "tools/bookwriter/ServedBook.h"

namespace {

std::vector<intptr_t> g_codes;
std::string g_sound;  // the last background sound handed over
int32_t player(void*, intptr_t code, uint16_t, intptr_t name) {
  g_codes.push_back(code);
  if ((code == 4 || code == 5) && name) {
    g_sound.clear();
    for (auto* c = reinterpret_cast<const uint16_t*>(name); *c; ++c) g_sound += static_cast<char>(*c);
  }
  return 0;
}

class HistoryRoad : public zktest::PlainBookFixture {
 protected:
  void SetUp() override {
    PlainBookFixture::SetUp();
    f_.viewer()->type = 2;
    zktest::set_view_mode(*doc_, *item_, 1, 400, 300, 0);
    std::string text;
    for (int i = 0; text.size() < 3000; ++i) text += "word" + std::to_string(i) + " ";
    zktools::served_book = zktools::write_link_book(text, {});
    f_.globals()->book_resources = &zktools::kServedBook;
    doc_->book_file = 5;
    doc_->content_kind = 1;
    ASSERT_EQ(eng_ptrarray_init(f_.ctx(), &doc_->book_files, 4, 4), 0);
    saved_entries_ = item_->entries;
    saved_count_ = item_->entry_count;
    ASSERT_EQ(obj_book_open(f_.ctx(), doc_.get()), 0);
    ASSERT_EQ(item_->page_table->count, 3u);
    for (uint32_t k = 0; k < 3; ++k) {
      entries_[k] = ItemEntry{};
      entries_[k].id = k + 1;
      entries_[k].index = k;
    }
    item_->entries = entries_;
    item_->entry_count = 3;
    for (uint32_t k = 0; k < 3; ++k) {
      auto* f = reinterpret_cast<ZkFlowRecord*>(doc_item_entry_record(f_.ctx(), item_, k));
      ASSERT_NE(f, nullptr);
      f->step_flags = 1;
    }
    item_->flow = entries_[0].record;
    item_->flow_id = 1;
    ASSERT_EQ(obj_section_show_first(f_.ctx(), doc_.get(), 1), 0);
    g_codes.clear();
  }
  void TearDown() override {
    f_.viewer()->host_callbacks[5] = nullptr;
    EXPECT_EQ(lay_history_free(f_.ctx(), &doc_->history), 0);
    zktest::draw_host_inert();
    for (ItemEntry& e : entries_) {
      if (!e.record) continue;
      auto* f = static_cast<ZkFlowRecord*>(e.record);
      EXPECT_EQ(lay_para_cache_drop_flow(f_.ctx(), doc_.get(), &f->header), 0);
      EXPECT_EQ(eng_flow_free(f_.ctx(), f), 0);
    }
    item_->entries = saved_entries_;
    item_->entry_count = saved_count_;
    item_->flow = nullptr;
    obj_book_data_free(f_.ctx(), doc_.get());
    obj_file_remove_all(f_.ctx(), &doc_->book_files);
    eng_ptrarray_free(f_.ctx(), &doc_->book_files);
    f_.globals()->book_resources = nullptr;
    zktools::served_book.clear();
    PlainBookFixture::TearDown();
  }
  int32_t flow_index() const {
    for (int k = 0; k < 3; ++k)
      if (item_->flow && item_->flow == entries_[k].record) return k;
    return -1;
  }
  // The first and last text positions of the shown page.
  std::pair<int32_t, int32_t> shown() {
    auto* f = static_cast<ZkFlowRecord*>(item_->flow);
    int32_t first = -1, last = -1;
    const ZkPtrArray* lines = f && f->comp_state ? f->comp_state->lines : nullptr;
    for (uint32_t i = 0; lines && i < lines->count; ++i) {
      auto* l = static_cast<const LineRecord*>(lines->items[i]);
      if (l->number == item_->first_line) first = l->text_first;
      if (l->number == item_->last_line) last = l->text_last;
    }
    return {first, last};
  }
  // The font size the shown page's first line was composed with.
  int32_t shown_size() {
    auto* f = static_cast<ZkFlowRecord*>(item_->flow);
    const ZkPtrArray* lines = f->comp_state ? f->comp_state->lines : nullptr;
    for (uint32_t i = 0; lines && i < lines->count; ++i) {
      auto* l = static_cast<const LineRecord*>(lines->items[i]);
      if (l->number != item_->first_line || l->runs.items.count == 0) continue;
      for (uint32_t r = 0; r < l->runs.items.count; ++r) {
        auto* run = static_cast<const ContentNode*>(l->runs.items.items[r]);
        if (run->kind == NODE_TEXT_RUN) {
          auto* text = reinterpret_cast<const TextRunNode*>(run);
          return text->style ? text->style->size_class : -1;
        }
        if (run->kind == NODE_CHAR) {
          auto* c = reinterpret_cast<const CharNode*>(run);
          return c->style ? c->style->size_class : -1;
        }
      }
    }
    return -1;
  }

  ItemEntry entries_[3] = {};
  ItemEntry* saved_entries_ = nullptr;
  int32_t saved_count_ = 0;
};

TEST_F(HistoryRoad, TheWayBackFindsThePageAfterItsFlowWasComposedAtAnotherSize) {
  // Two pages into the long first flow.
  for (int k = 0; k < 2; ++k) ASSERT_EQ(obj_page_turn_forward(f_.ctx(), doc_.get(), 1), 0);
  ASSERT_EQ(flow_index(), 0);
  const auto [start, end] = shown();
  ASSERT_GT(start, 0);
  ASSERT_GT(end, start);
  const int32_t size_before = shown_size();
  ASSERT_EQ(lay_history_push(f_.ctx(), doc_.get()), 0);

  // The flow is composed again at a larger size: the same place now lies
  // on another page, with fewer characters each.
  ASSERT_EQ(eng_style_set_size(f_.ctx(), &settings_, 40), 0);
  ASSERT_EQ(flow_op_recompose(f_.ctx(), static_cast<ZkContentHeader*>(item_->flow), doc_.get(), 1), 0);
  ASSERT_NE(shown_size(), size_before);
  // On to the second flow without recording.
  for (int k = 0; k < 200 && flow_index() == 0; ++k) ASSERT_EQ(obj_page_turn_forward(f_.ctx(), doc_.get(), 1), 0);
  ASSERT_EQ(flow_index(), 1);

  f_.viewer()->host_callbacks[5] = reinterpret_cast<void*>(player);
  ASSERT_EQ(lay_history_back(f_.ctx(), doc_.get()), 0);
  EXPECT_EQ(g_codes, (std::vector<intptr_t>{1, 7}));  // stop, then ended
  ASSERT_EQ(flow_index(), 0);
  EXPECT_EQ(item_->flow_id, 1u);
  const auto [start_after, end_after] = shown();
  EXPECT_EQ(start_after, start);  // the page begins where it began
  EXPECT_GE(end_after, start);
  EXPECT_LT(end_after - start_after, end - start);
  EXPECT_NE(shown_size(), size_before);
  EXPECT_EQ(lay_history_state(doc_.get()), 2);  // only forward

  // Forward again: the second flow's page, which the entry recorded.
  g_codes.clear();
  ASSERT_EQ(lay_history_forward(f_.ctx(), doc_.get()), 0);
  EXPECT_EQ(g_codes, (std::vector<intptr_t>{1, 7}));
  EXPECT_EQ(flow_index(), 1);
  EXPECT_EQ(lay_history_state(doc_.get()), 1);
}

// Each flow's background sound starts when a history move enters it:
// repeated or once as the flow says; a swap within one flow starts none.
TEST_F(HistoryRoad, AMoveIntoAnotherFlowHandsItsBackgroundSoundToThePlayer) {
  auto* first = static_cast<ZkFlowRecord*>(entries_[0].record);
  auto* second = static_cast<ZkFlowRecord*>(entries_[1].record);
  first->music_source = eng_strdup(f_.ctx(), "loop.mp3");
  first->music_loop = 1;
  second->music_source = eng_strdup(f_.ctx(), "once.mp3");
  ASSERT_TRUE(first->music_source && second->music_source);
  ASSERT_EQ(lay_history_push(f_.ctx(), doc_.get()), 0);
  for (int k = 0; k < 200 && flow_index() == 0; ++k) ASSERT_EQ(obj_page_turn_forward(f_.ctx(), doc_.get(), 1), 0);
  ASSERT_EQ(flow_index(), 1);
  f_.viewer()->host_callbacks[5] = reinterpret_cast<void*>(player);

  ASSERT_EQ(lay_history_back(f_.ctx(), doc_.get()), 0);
  EXPECT_EQ(g_codes, (std::vector<intptr_t>{1, 7, 5}));
  EXPECT_EQ(g_sound, "loop.mp3");
  g_codes.clear();
  ASSERT_EQ(lay_history_forward(f_.ctx(), doc_.get()), 0);
  EXPECT_EQ(g_codes, (std::vector<intptr_t>{1, 7, 4}));
  EXPECT_EQ(g_sound, "once.mp3");

  // Back to a page of the flow shown: no sound is started again.
  ASSERT_EQ(lay_history_push(f_.ctx(), doc_.get()), 0);
  g_codes.clear();
  ASSERT_EQ(lay_history_back(f_.ctx(), doc_.get()), 0);
  EXPECT_EQ(flow_index(), 1);
  EXPECT_EQ(g_codes, (std::vector<intptr_t>{1, 7}));
}

}  // namespace
