// The document record: creation as the open command does it, teardown that
// goes on past failures, and the image fit to the page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkengine.h"
#include "tests/engine/support/ComposeFakes.h"
#include "tests/engine/support/DocumentWraps.h"
#include "tests/engine/support/TextModelFakes.h"
#include "tests/engine/support/EngineFixture.h"
#include "tests/engine/support/ResourceFixture.h"
#include "tests/engine/support/PoolFill.h"

namespace {

class DocumentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zktest::reset_fakes();
    zktest::reset_document_fakes();
    used_ = f_.pool()->used;
  }
  void TearDown() override { EXPECT_EQ(f_.pool()->used, used_) << "pool blocks left behind"; }
  void* block(uint32_t n) { return eng_pool_alloc(f_.pool(), n); }

  zktest::EngineFixture f_{256 * 1024};
  uint32_t used_ = 0;
};

TEST_F(DocumentTest, CreatedWithItsItemSettingsAndInitialValuesAndTornDownLeavingNothing) {
  DocumentRecord* d = lay_doc_create(f_.ctx());
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(f_.viewer()->document, d);
  ASSERT_EQ(d->item_count, 1);
  EXPECT_EQ(d->current_index, 0);
  ASSERT_NE(d->items[0], nullptr);
  EXPECT_EQ(d->items[0]->document, d);
  EXPECT_EQ(eng_current_item(f_.ctx()), d->items[0]);
  ASSERT_NE(d->style, nullptr);
  EXPECT_EQ(d->style->progression, 1);
  EXPECT_NE(d->search_key, nullptr);
  EXPECT_NE(d->placement, nullptr);
  EXPECT_EQ(d->content_handle, -1);
  EXPECT_EQ(d->file, 0);
  EXPECT_EQ(d->display_flags, 255);
  EXPECT_EQ(d->teardown_mark, 1);
  EXPECT_EQ(d->limit_word, 256u);
  EXPECT_EQ(d->display_mode, 1);
  EXPECT_EQ(d->page_object_param, 215);
  EXPECT_EQ(d->region_default_a, 25);
  EXPECT_EQ(d->region_default_b, 40);
  EXPECT_EQ(d->frame_interval, 50);
  EXPECT_EQ(d->default_size_class, 9);
  EXPECT_EQ(d->pair_a, 1);
  EXPECT_EQ(d->pair_b, 1);
  EXPECT_EQ(d->alloc_mark, 0u);
  EXPECT_EQ(d->entries.capacity, 1u);
  EXPECT_EQ(d->page_objects.capacity, 20u);
  EXPECT_EQ(d->page_objects.step, 20);
  EXPECT_EQ(d->range_list_b.capacity, 5u);
  EXPECT_EQ(d->scratch_in_use, 0);

  // A second section item is refused.
  SectionItem other{};
  EXPECT_EQ(lay_doc_add_item(d, &other), -255);
  EXPECT_EQ(d->items[0]->document, d);

  // What the open book gathers goes with it.
  d->title_text = block(12);
  d->path = static_cast<uint16_t*>(block(8));
  d->owned_ptrs[2] = block(4);
  d->navigation = static_cast<NavRecord*>(block(sizeof(NavRecord)));
  lay_navrec_init(d->navigation);
  d->navigation->name = static_cast<char*>(block(4));
  for (int i = 0; i < 3; ++i) {
    Entry16* e = lay_entry16_alloc(f_.ctx());
    lay_entry16_init(e);
    e->data = block(16);
    ASSERT_EQ(lay_doc_add_entry16(f_.ctx(), d, e), 0);
  }
  EXPECT_EQ(d->entry_count, 3);
  ASSERT_EQ(eng_array_append(f_.ctx(), &d->range_list_a, block(24)), 0);
  FontRecord font{};
  eng_font_desc_init(f_.ctx(), &font);
  ASSERT_NE(lay_font_acquire(f_.ctx(), &d->fonts, &font), nullptr);  // its holder frees the record
  FontRecord* shared = static_cast<FontRecord*>(d->fonts.head->data);
  ZkParaCacheEntry* para = nullptr;
  ZkFlowRecord flow{};
  flow.header.kind_flags = 1;
  flow.block_count = 2;
  ASSERT_EQ(lay_para_cache_get(f_.ctx(), d, &flow.header, 1, &para), 0);
  // The background is listed and held by the document; a derived picture holds its base.
  d->background_resource = zktest::listed_resource(f_.ctx(), &d->resources, "back.png", 2);
  ResourceRef* base = zktest::listed_resource(f_.ctx(), &d->resources, "picture.png", 2);
  zktest::listed_resource(f_.ctx(), &d->resources, "picture.png")->base = base;

  EXPECT_EQ(lay_doc_destroy(f_.ctx(), d), 0);
  EXPECT_EQ(d->item_count, 0);
  EXPECT_EQ(d->style, nullptr);
  EXPECT_EQ(d->teardown_mark, 1);
  EXPECT_EQ(d->resources.head, nullptr);  // every reference of the list freed
  EXPECT_EQ(d->background_resource, nullptr);
  EXPECT_EQ(zktest::document_calls.back(), "search-free");
  eng_pool_free(f_.pool(), shared);
  EXPECT_EQ(lay_doc_free_block(f_.ctx(), d), 0);
  EXPECT_EQ(lay_doc_destroy(f_.ctx(), nullptr), 0);
}

TEST_F(DocumentTest, TeardownFreesABinaryBooksDataItsBibliographicRecordAndEntryReferences) {
  DocumentRecord* d = lay_doc_create(f_.ctx());
  ASSERT_NE(d, nullptr);
  d->metadata = eng_meta_create(f_.ctx());
  ASSERT_NE(d->metadata, nullptr);
  const uint8_t title[] = "title";
  ASSERT_EQ(eng_meta_append(f_.ctx(), d->metadata, 0, nullptr, 0, title, 5, 0, 0), 0);
  d->book_data = static_cast<ObjBookData*>(block(sizeof(ObjBookData)));
  ASSERT_NE(d->book_data, nullptr);
  *d->book_data = ObjBookData{};
  d->book_data->root_name = static_cast<char*>(block(16));
  // Entry references of an object, and what one resolved to.
  ZkSourceItem source{};
  source.id = 12;
  ZkContentHeader owner{};
  owner.source = &source;
  zktest::read_entry = [](ZkEntryRef*) { return 0; };
  ASSERT_NE(eng_entry_ref_get(f_.ctx(), &owner, 0), nullptr);
  ASSERT_NE(eng_entry_ref_get(f_.ctx(), &owner, 4), nullptr);
  zktest::read_entry = nullptr;
  EXPECT_EQ(lay_doc_destroy(f_.ctx(), d), 0);
  EXPECT_EQ(d->entry_refs.head, nullptr);
  EXPECT_EQ(d->book_data, nullptr);
  EXPECT_EQ(d->metadata, nullptr);
  EXPECT_EQ(lay_doc_free_block(f_.ctx(), d), 0);
  // The pool is checked back at its start when the test ends.
}

TEST_F(DocumentTest, AFailedCreationGivesBackWhatItMade) {
  DocumentRecord before{};
  f_.viewer()->document = &before;
  for (const char* step : {"search-new", "search-init"}) {
    SCOPED_TRACE(step);
    zktest::reset_document_fakes();
    zktest::fail_step = step;
    EXPECT_EQ(lay_doc_create(f_.ctx()), nullptr);
    EXPECT_EQ(f_.pool()->used, used_);
    EXPECT_EQ(f_.viewer()->document, &before);
  }
  zktest::fail_step.clear();
  {
    zktest::PoolFill full(f_.pool());
    EXPECT_EQ(lay_doc_create(f_.ctx()), nullptr);
    EXPECT_EQ(f_.globals()->last_error, ZK_ERR_NO_MEMORY);
  }
  EXPECT_EQ(f_.viewer()->document, &before);
}

TEST_F(DocumentTest, TeardownGoesOnPastAFailingStepAndReportsTheFirst) {
  DocumentRecord* d = lay_doc_create(f_.ctx());
  ASSERT_NE(d, nullptr);
  d->title_text = block(12);
  d->owned_text_b = block(12);
  zktest::text_model_fakes.save_notes_result = ZK_ERR_GENERAL;  // the item's notes cannot be saved
  EXPECT_EQ(lay_doc_destroy(f_.ctx(), d), -255);
  // The later steps ran all the same.
  EXPECT_EQ(d->title_text, nullptr);
  EXPECT_EQ(d->style, nullptr);
  EXPECT_EQ(d->search_key, nullptr);
  EXPECT_EQ(d->placement, nullptr);
  EXPECT_EQ(d->owned_text_b, nullptr);
  // A second teardown of the same record is harmless; the record stays
  // until it is returned.
  zktest::reset_text_model_fakes();
  EXPECT_EQ(lay_doc_destroy(f_.ctx(), d), 0);
  EXPECT_EQ(lay_doc_free_block(f_.ctx(), d), 0);
}

TEST_F(DocumentTest, TeardownStopsTheTickerAndFreesHistoryAndHostObjects) {
  DocumentRecord* d = lay_doc_create(f_.ctx());
  ASSERT_NE(d, nullptr);
  // A scrolling line is ticking.
  ASSERT_EQ(f_.viewer()->document, d);
  cmd_timers_reset(f_.ctx());
  ASSERT_EQ(obj_scroll_timer_start(f_.ctx(), d, 0), 0);
  ASSERT_NE(d->scroll_timer, 0);
  // Two pages in the history.
  PageHistory& h = d->history;
  for (int i = 0; i < 2; ++i) {
    auto* node = static_cast<HistoryNode*>(block(sizeof(HistoryNode)));
    ASSERT_NE(node, nullptr);
    *node = HistoryNode{nullptr, h.last, 10 * i, 1, -1, lay_textpos_alloc(f_.ctx())};
    ASSERT_NE(node->page, nullptr);
    if (h.last) h.last->newer = node;
    else h.first = node;
    h.last = h.current = node;
    ++h.count;
  }
  // An object the host shows over the page, in the list the document is
  // made with.
  ASSERT_NE(d->host_objects, nullptr);
  EXPECT_EQ(d->host_objects->notify_enabled, 1);
  HostObject* shown = lay_hostobj_alloc(f_.ctx());
  ASSERT_NE(shown, nullptr);
  ASSERT_EQ(lay_hostobj_init(shown), 0);
  ASSERT_EQ(eng_array_append(f_.ctx(), &d->host_objects->entries, shown), 0);

  EXPECT_EQ(lay_doc_destroy(f_.ctx(), d), 0);
  EXPECT_EQ(d->scroll_timer, 0);
  EXPECT_EQ(d->scroll_stopped, 1);  // a late drawing does not restart it
  EXPECT_EQ(h.count, 0);
  EXPECT_EQ(h.first, nullptr);
  EXPECT_EQ(h.current, nullptr);
  EXPECT_EQ(d->host_objects, nullptr);
  EXPECT_EQ(lay_doc_free_block(f_.ctx(), d), 0);
  // The pool is checked back at its start when the test ends.
}

// A book closed while a search is open, with its jump targets read: the
// search state with its key and text buffer, the targets with their names
// and the side record all go back to the pool.
TEST_F(DocumentTest, TeardownFreesAnOpenSearchTheJumpTargetsAndTheSideRecord) {
  DocumentRecord* d = lay_doc_create(f_.ctx());
  ASSERT_NE(d, nullptr);
  auto* s = static_cast<SearchState*>(block(sizeof(SearchState)));
  auto* b = static_cast<SearchTextBuffer*>(block(sizeof(SearchTextBuffer)));
  ASSERT_TRUE(s && b);
  *s = SearchState{};
  *b = SearchTextBuffer{};
  b->text = static_cast<uint8_t*>(block(64));
  b->chars = static_cast<SearchCharEntry*>(block(8 * sizeof(SearchCharEntry)));
  s->text_buffer = b;
  s->key = static_cast<char*>(block(8));
  d->search_state = s;
  ASSERT_EQ(eng_ptrarray_init(f_.ctx(), &d->jump_targets, 2, 2), 0);
  for (int i = 0; i < 3; ++i) {
    auto* t = static_cast<DocJumpTarget*>(block(sizeof(DocJumpTarget)));
    ASSERT_NE(t, nullptr);
    // The second target has no name.
    *t = DocJumpTarget{i == 1 ? nullptr : static_cast<char*>(block(10)), i, 0};
    ASSERT_EQ(eng_array_append(f_.ctx(), &d->jump_targets, t), 0);
  }
  d->jump_count = 3;
  d->aux_record = block(24);

  EXPECT_EQ(lay_doc_destroy(f_.ctx(), d), 0);
  EXPECT_EQ(d->search_state, nullptr);
  EXPECT_EQ(d->jump_targets.items, nullptr);
  EXPECT_EQ(d->jump_targets.count, 0u);
  EXPECT_EQ(d->jump_count, 0);
  EXPECT_EQ(d->aux_record, nullptr);
  // A second teardown finds nothing left to free.
  EXPECT_EQ(lay_doc_destroy(f_.ctx(), d), 0);
  EXPECT_EQ(lay_doc_free_block(f_.ctx(), d), 0);
  // The pool is checked back at its start when the test ends.
}

TEST_F(DocumentTest, ImagesAreFittedToAPageSmallerThanTheDesign) {
  DocumentRecord d{};
  SectionItem item{};
  ASSERT_EQ(lay_doc_add_item(&d, &item), 0);
  d.writing_mode = 1;
  d.design_width = 200;
  d.design_height = 300;
  item.page_sizes[1] = 100;  // half the design width
  item.page_sizes[11] = 300;
  struct {
    int32_t w, h;
    int keep;
    int32_t out_w, out_h;
  } cases[] = {
      {100, 50, 0, 50, 25},   // the smaller per-mille ratio, 500
      {100, 50, 1, 50, 25},   // the larger side scales to the smaller ratio
      {1, 300, 1, 1, 150},    // a side that rounds to 0 is 1
      {300, 1, 1, 150, 1},
  };
  for (const auto& c : cases) {
    int32_t size[2] = {c.w, c.h}, out[2] = {0, 0};
    ASSERT_EQ(lay_doc_fit_size(&d, size, c.keep, out), 0);
    EXPECT_EQ(out[0], c.out_w) << c.w << "x" << c.h << " keep " << c.keep;
    EXPECT_EQ(out[1], c.out_h) << c.w << "x" << c.h << " keep " << c.keep;
  }
  // A page as large as the design leaves the size alone.
  item.page_sizes[1] = 200;
  int32_t size[2] = {640, 480}, out[2] = {0, 0};
  ASSERT_EQ(lay_doc_fit_size(&d, size, 1, out), 0);
  EXPECT_EQ(out[0], 640);
  EXPECT_EQ(out[1], 480);
  // An image side of 0 would divide by zero.
  item.page_sizes[1] = 100;
  int32_t empty[2] = {0, 0};
  EXPECT_EQ(lay_doc_fit_size(&d, empty, 1, out), -255);
  EXPECT_EQ(lay_doc_fit_size(nullptr, size, 1, out), -255);
}

TEST_F(DocumentTest, EntriesAreCountedAndReserved) {
  DocumentRecord* d = lay_doc_create(f_.ctx());
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(lay_doc_reserve_entries(f_.ctx(), d, 1), 0);
  EXPECT_EQ(lay_doc_reserve_entries(f_.ctx(), d, 8), 0);
  EXPECT_GE(d->entries.capacity, 8u);
  EXPECT_EQ(lay_doc_add_entry16(f_.ctx(), d, nullptr), -255);
  EXPECT_EQ(lay_doc_reserve_entries(f_.ctx(), nullptr, 1), -255);
  EXPECT_EQ(lay_doc_destroy(f_.ctx(), d), 0);
  EXPECT_EQ(lay_doc_free_block(f_.ctx(), d), 0);
}

}  // namespace
