// The view of the writer's three-page binary book: what it offers the
// host's controls.
#include <gtest/gtest.h>

#include "engine/command/zkcommand.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"
#include "tests/engine/compose/PlainBookFixture.h"
#include "tests/engine/support/RealRoad.h"
#include "tests/engine/support/ViewMode.h"
#include "tools/bookwriter/BookWriter.h"
#include "tools/bookwriter/ServedBook.h"

namespace {

class BinaryBookView : public zktest::PlainBookFixture {
 protected:
  void SetUp() override {
    zktest::real_road_begin();
    PlainBookFixture::SetUp();
    f_.viewer()->type = 2;
    zktest::set_view_mode(*doc_, *item_, 1, 400, 300, 0);
    make_available("OneTwoThree!");
    zktools::served_book = zktools::write_paged_book();
    f_.globals()->book_resources = &zktools::kServedBook;
    doc_->book_file = 5;
    doc_->content_kind = 1;
    ASSERT_EQ(eng_ptrarray_init(f_.ctx(), &doc_->book_files, 4, 4), 0);
    saved_entries_ = item_->entries;
    saved_count_ = item_->entry_count;
    ASSERT_EQ(obj_book_open(f_.ctx(), doc_.get()), 0);
    for (uint32_t k = 0; k < 3; ++k) {
      entries_[k] = ItemEntry{};
      entries_[k].id = k + 1;
      entries_[k].index = k;
    }
    item_->entries = entries_;
    item_->entry_count = 3;
    item_->flow = doc_item_entry_record(f_.ctx(), item_, 0);
    ASSERT_NE(item_->flow, nullptr);
  }
  void TearDown() override {
    for (ItemEntry& e : entries_) {
      if (!e.record) continue;
      auto* f = static_cast<ZkFlowRecord*>(e.record);
      EXPECT_EQ(lay_para_cache_drop_flow(f_.ctx(), doc_.get(), &f->header), 0);
      EXPECT_EQ(eng_flow_free(f_.ctx(), f), 0);
    }
    item_->entries = saved_entries_;
    item_->entry_count = saved_count_;
    item_->flow = nullptr;
    // The stamp record goes with the document; this one is the fixture's.
    if (doc_->navigation) {
      EXPECT_EQ(lay_navrec_free(f_.ctx(), doc_->navigation), 0);
    }
    doc_->navigation = nullptr;
    obj_book_data_free(f_.ctx(), doc_.get());
    obj_file_remove_all(f_.ctx(), &doc_->book_files);
    eng_ptrarray_free(f_.ctx(), &doc_->book_files);
    f_.globals()->book_resources = nullptr;
    zktools::served_book.clear();
    PlainBookFixture::TearDown();
    zktest::real_road_end();
  }

  ItemEntry entries_[3] = {};
  ItemEntry* saved_entries_ = nullptr;
  int32_t saved_count_ = 0;
};

// A binary book's page is a composed text flow of a flow book: its view
// offers paging and the stamp record (the book has none, so an empty one
// is kept), a jump list once the book lists jump targets, and no zoom.
TEST_F(BinaryBookView, OffersPagingItsStampAndItsJumpList) {
  ViewerRecord* v = f_.viewer();
  ASSERT_EQ(v->document, doc_.get());
  uint32_t flags = 0;
  ASSERT_EQ(cmd_view_capabilities(f_.ctx(), v, &flags), 0);
  for (uint32_t bit : {0x02u, 0x10u, 0x20u, 0x40u, 0x200u, 0x400u, 0x1000u, 0x4000000u})
    EXPECT_TRUE(flags & bit) << std::hex << bit;
  EXPECT_FALSE(flags & (0x01 | 0x20000));
  ASSERT_NE(doc_->navigation, nullptr);
  EXPECT_EQ(doc_->navigation->kind, 0);
  doc_->jump_count = 4;
  ASSERT_EQ(cmd_view_capabilities(f_.ctx(), v, &flags), 0);
  EXPECT_TRUE(flags & 0x01);
  doc_->jump_count = 0;
  // Without a current item there is nothing to offer.
  const int16_t current = doc_->current_index;
  doc_->current_index = -1;
  EXPECT_EQ(cmd_view_capabilities(f_.ctx(), v, &flags), -255);
  EXPECT_EQ(flags, 0u);
  doc_->current_index = current;
}

}  // namespace
