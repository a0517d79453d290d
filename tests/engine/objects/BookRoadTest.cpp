// The writer's three-page binary book end to end: opened, its pages made
// into flow records on demand, composed from the flow text, drawn on the
// recording host, paged forward and back by the page commands, and its link
// followed to the page it names.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/command/zkcommand.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"
#include "tests/engine/compose/PlainBookFixture.h"
#include "tests/engine/support/DrawHost.h"
#include "tests/engine/support/ValueFakes.h"
#include "tests/engine/support/ViewMode.h"
#include "tools/bookwriter/BookWriter.h"
#include "tools/bookwriter/ServedBook.h"

namespace {

class BookRoad : public zktest::PlainBookFixture {
 protected:
  void SetUp() override {
    PlainBookFixture::SetUp();
    f_.viewer()->type = 2;
    // Draw onto the host's surface.
    doc_->display_flags = 1;
    doc_->user_value = &target_;
    zktest::set_view_mode(*doc_, *item_, 1, 400, 300, 0);
    make_available("OneTwoThree!");
    zktools::served_book = zktools::write_paged_book();
    f_.globals()->book_resources = &zktools::kServedBook;
    doc_->book_file = 5;
    doc_->content_kind = 1;
    ASSERT_EQ(eng_ptrarray_init(f_.ctx(), &doc_->book_files, 4, 4), 0);
    saved_entries_ = item_->entries;
    saved_count_ = item_->entry_count;
  }
  void TearDown() override {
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
  // The item's entries are the book's pages; their records are made when
  // first asked for.
  void open_book() {
    ASSERT_EQ(obj_book_open(f_.ctx(), doc_.get()), 0);
    ASSERT_NE(item_->page_table, nullptr);
    ASSERT_EQ(item_->page_table->count, 3u);
    for (uint32_t k = 0; k < 3; ++k) {
      entries_[k] = ItemEntry{};
      entries_[k].id = k + 1;
      entries_[k].index = k;
    }
    item_->entries = entries_;
    item_->entry_count = 3;
    ZkContentHeader* first = doc_item_entry_record(f_.ctx(), item_, 0);
    ASSERT_NE(first, nullptr);
    item_->flow = first;
    // Every page steps into its neighbours.
    for (uint32_t k = 0; k < 3; ++k) {
      auto* f = reinterpret_cast<ZkFlowRecord*>(doc_item_entry_record(f_.ctx(), item_, k));
      ASSERT_NE(f, nullptr);
      f->step_flags = 1;
    }
  }
  int32_t page_index() const {
    for (int k = 0; k < 3; ++k)
      if (item_->flow && item_->flow == entries_[k].record) return k;
    return -1;
  }
  // The shown page's glyphs as the host drew them.
  std::vector<std::string> draw_shown() {
    auto* f = static_cast<ZkFlowRecord*>(item_->flow);
    DrawRequest r{};
    EXPECT_EQ(obj_region_init(&r, item_->first_line, 0, item_->last_line, 0x7FFF, 0, doc_->writing_mode, 1, 0), 0);
    zktest::draw_host_record();
    EXPECT_EQ(obj_flow_render(f_.ctx(), &f->header, item_, &r), 0);
    std::vector<std::string> glyphs = zktest::draw_host_glyphs(zktest::draw_host.log);
    zktest::draw_host.log.clear();
    return glyphs;
  }
  // A row of ASCII glyphs from the page's top left, 10 apart.
  static std::vector<std::string> codes(const std::string& ascii) {
    std::vector<std::string> out;
    for (size_t i = 0; i < ascii.size(); ++i) {
      char code[24];
      std::snprintf(code, sizeof code, "%04X %d,1", static_cast<unsigned>(ascii[i]), static_cast<int>(10 * i));
      out.emplace_back(code);
    }
    return out;
  }

  int target_ = 1;
  ItemEntry entries_[3] = {};
  ItemEntry* saved_entries_ = nullptr;
  int32_t saved_count_ = 0;
};

TEST_F(BookRoad, PagesAreDrawnAndSteppedForwardAndBack) {
  open_book();
  ASSERT_EQ(obj_section_show_first(f_.ctx(), doc_.get(), 1), 0);
  ASSERT_EQ(page_index(), 0);
  EXPECT_EQ(draw_shown(), codes("One"));
  const std::vector<std::string> pages[] = {codes("One"), codes("Two"), codes("Three!")};
  // The view's pair numbers the shown page of the book's three.
  auto expect_numbered = [&](int32_t number) {
    int32_t page = -1, count = -1;
    ASSERT_EQ(obj_type_op_pair(f_.ctx(), doc_.get(), &page, &count), 0);
    EXPECT_EQ(page, number);
    EXPECT_EQ(count, 3);
  };
  expect_numbered(1);
  for (int k = 1; k < 3; ++k) {
    SCOPED_TRACE(k);
    ASSERT_EQ(obj_page_turn_forward(f_.ctx(), doc_.get(), 1), 0);
    ASSERT_EQ(page_index(), k);
    EXPECT_EQ(draw_shown(), pages[k]);
    expect_numbered(k + 1);
  }
  int16_t edges = 0;
  ASSERT_EQ(obj_edge_flags(f_.ctx(), doc_.get(), &edges), 0);
  EXPECT_EQ(edges & 0x0A, 0x0A);
  for (int k = 1; k >= 0; --k) {
    SCOPED_TRACE(k);
    ASSERT_EQ(obj_page_turn_backward(f_.ctx(), doc_.get(), 1), 0);
    ASSERT_EQ(page_index(), k);
    EXPECT_EQ(draw_shown(), pages[k]);
    expect_numbered(k + 1);
  }
}

std::vector<intptr_t> g_host_codes;
int32_t record_host(void*, intptr_t code, uint16_t, intptr_t) {
  g_host_codes.push_back(code);
  return 0;
}

TEST_F(BookRoad, TheFirstPagesLinkShowsTheThirdAndRecordsTheFirst) {
  open_book();
  item_->flow_id = entries_[0].id;  // as the start-up names the first page
  ASSERT_EQ(obj_section_show_first(f_.ctx(), doc_.get(), 1), 0);
  auto* first = static_cast<ZkFlowRecord*>(item_->flow);
  ASSERT_NE(first->book_flow, nullptr);
  ObjLinkAreas* links = first->book_flow->links;
  ASSERT_NE(links, nullptr);
  ASSERT_EQ(links->count, 1);
  PageActionObject link{};
  ASSERT_EQ(obj_link_from_area(&links->areas[0], &link), 0);
  EXPECT_EQ(link.kind, kPageActionLink);
  EXPECT_EQ(link.number, -1);
  EXPECT_EQ(link.target_object, 3);      // page 3
  EXPECT_EQ(link.target_position, 258);  // at its anchor
  g_host_codes.clear();
  f_.viewer()->host_callbacks[5] = reinterpret_cast<void*>(record_host);

  // The third page's anchor as its flow's object lookup gives it.
  auto* third = static_cast<ZkFlowRecord*>(entries_[2].record);
  AnchorNode* anchor = nullptr;
  ASSERT_EQ(obj_anchor_load(f_.ctx(), third->book_flow, 258, &anchor), 0);
  ASSERT_NE(anchor, nullptr);
  zktest::value_fakes.anchors[258] = anchor;
  ASSERT_EQ(obj_link_action(f_.ctx(), &link, nullptr, doc_.get(), 1), 0);
  EXPECT_EQ(g_host_codes, (std::vector<intptr_t>{1, 7}));  // stop, then ended
  ASSERT_EQ(page_index(), 2);
  EXPECT_EQ(draw_shown(), codes("Three!"));
  EXPECT_EQ(lay_history_state(doc_.get()) & 1, 1);
  // The page left is in the history, under its page's id.
  ASSERT_NE(doc_->history.current, nullptr);
  EXPECT_EQ(doc_->history.current->flow_id, 1);
  EXPECT_EQ(item_->flow_id, 3u);

  // A link to another document is not followed; a toggle is no link.
  link.link_type = 2;
  EXPECT_EQ(obj_link_action(f_.ctx(), &link, nullptr, doc_.get(), 1), 0);
  EXPECT_EQ(page_index(), 2);
  link.link_type = 0;
  link.kind = 14;
  EXPECT_EQ(obj_link_action(f_.ctx(), &link, nullptr, doc_.get(), 1), -255);
  EXPECT_EQ(obj_link_release(f_.ctx(), &link), -255);
  EXPECT_EQ(page_index(), 2);
  // A target page the item does not hold fails; the page stays.
  link.kind = kPageActionLink;
  link.target_object = 9;
  EXPECT_EQ(obj_link_action(f_.ctx(), &link, nullptr, doc_.get(), 1), -255);
  EXPECT_EQ(obj_link_release(f_.ctx(), &link), 0);
  // Back through the history: the failed link recorded the third page,
  // the followed one the page it left.
  ASSERT_EQ(lay_history_back(f_.ctx(), doc_.get()), 0);
  EXPECT_EQ(page_index(), 2);
  ASSERT_EQ(lay_history_back(f_.ctx(), doc_.get()), 0);
  EXPECT_EQ(page_index(), 0);
  EXPECT_EQ(draw_shown(), codes("One"));
  f_.viewer()->host_callbacks[5] = nullptr;
  zktest::value_fakes.anchors.clear();
  EXPECT_EQ(lay_history_free(f_.ctx(), &doc_->history), 0);
}

}  // namespace
