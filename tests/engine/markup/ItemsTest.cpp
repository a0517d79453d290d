/*
 * Exercises a section item through its whole life: initial state, page geometry, the entry table
 * with its class bytes, loading and trimming of records, the sub-entry index, and release. Tests
 * start from the fixture's item_, the current item of doc_, and most of them first give it a table
 * with doc_item_entries_alloc. An entry without a loaded record points at one shared placeholder,
 * so comparing with doc_item_placeholder() tells whether a load or a release took place. Fakes
 * count record loads and note saves and can be told to fail, which makes the order of calls and
 * the counter resets matter.
 */
#include <gtest/gtest.h>

#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/zkengine.h"
#include "tests/engine/markup/TextFixture.h"
#include "tests/engine/support/PoolFill.h"
#include "tests/engine/support/TextModelFakes.h"

namespace {

using ItemsTest = zktest::TextFixture;

TEST_F(ItemsTest, AFreshItemHasNoEntriesAndNoSequence) {
  EXPECT_EQ(item_->entry_count, -1);
  EXPECT_EQ(item_->entries, nullptr);
  EXPECT_EQ(item_->first_sequence, -32768);
  EXPECT_EQ(item_->last_sequence, -32768);
  EXPECT_EQ(item_->view.pending, 1u);
  // Its pictures can be decoded from the start.
  ASSERT_NE(item_->image_header, nullptr);
  EXPECT_EQ(item_->image_header->flags, 0);
  // Starts at 0 so that the 255 checked below must have been written by the call. An item without
  // class bytes is a success that reports 255, not an error.
  uint8_t cls = 0;
  EXPECT_EQ(doc_char_class_at(item_, 0, &cls), 0);  // no class bytes
  EXPECT_EQ(cls, 255);
  EXPECT_EQ(doc_item_init(f_.ctx(), nullptr), -255);
  SectionItem orphan{};
  EXPECT_EQ(doc_item_init_rest(f_.ctx(), &orphan), -255);  // not a document's yet
}

// page_sizes holds two runs of ten, one value per mode in each. For 600 x 800, mode 1 gets 600 at
// [1] and 800 at [11], while mode 3 is exchanged and gets 800 at [3] and 600 at [13].
TEST_F(ItemsTest, GeometryFillsEveryModesPageSize) {
  EXPECT_EQ(doc_item_set_geometry(item_, 5, 6, 600, 800), 0);
  EXPECT_EQ(item_->x, 5);
  EXPECT_EQ(item_->height, 800);
  for (int mode = 0; mode < 10; ++mode) {
    bool exchanged = mode == 0 || mode == 3 || mode == 5 || mode == 8;
    EXPECT_EQ(item_->page_sizes[mode], exchanged ? 800 : 600) << mode;
    EXPECT_EQ(item_->page_sizes[10 + mode], exchanged ? 600 : 800) << mode;
  }
  EXPECT_EQ(doc_item_set_geometry(nullptr, 0, 0, 1, 1), -255);
}

TEST_F(ItemsTest, EntriesHoldThePlaceholderAndTheirClassBytes) {
  ASSERT_EQ(doc_item_entries_alloc(f_.ctx(), item_, 3), 0);
  EXPECT_EQ(item_->entry_count, 3);
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(item_->entries[i].record, doc_item_placeholder());
    EXPECT_EQ(item_->entries[i].index, static_cast<uint32_t>(i));
  }
  item_->class_codes[2] = 0xC4;  // the high bits are not the class
  uint8_t cls = 0;
  EXPECT_EQ(doc_char_class_at(item_, 2, &cls), 0);  // count - 1
  EXPECT_EQ(cls, 4);
  EXPECT_EQ(doc_char_class_at(item_, 3, &cls), -255);  // count
  EXPECT_EQ(doc_char_class_at(item_, -1, &cls), -255);
  // A table of no entries is refused, and the three entries made above stay in place.
  EXPECT_EQ(doc_item_entries_alloc(f_.ctx(), item_, 0), -255);
  {
    // The allocation has to fail only while full is in scope; the block ends before
    // doc_item_prepare_plain is called.
    zktest::PoolFill full(f_.pool());
    EXPECT_EQ(doc_item_entries_alloc(f_.ctx(), item_, 4), ZK_ERR_NO_MEMORY);
    EXPECT_EQ(f_.globals()->last_error, ZK_ERR_NO_MEMORY);
  }
  EXPECT_EQ(item_->entry_count, 3);  // the table it had stays
  // A plain-text open empties the current item.
  EXPECT_EQ(doc_item_prepare_plain(f_.ctx(), doc_.get()), 0);
  EXPECT_EQ(item_->entry_count, -1);
  EXPECT_EQ(item_->class_codes, nullptr);
  EXPECT_EQ(doc_char_class_at(item_, 1, &cls), 0);
  EXPECT_EQ(cls, 255);
}

// A failed note save changes the result of doc_item_free but does not cut it short: the media
// still goes from state 3 to 1. The media node belongs to the document's list, not to the item, so
// it outlives the item and can be checked afterwards.
TEST_F(ItemsTest, FreeingAnItemSavesItsNotesAndStopsItsMedia) {
  SectionItem* other = doc_item_alloc(f_.ctx());
  ASSERT_NE(other, nullptr);
  ASSERT_EQ(doc_item_init(f_.ctx(), other), 0);
  other->document = doc_.get();
  ASSERT_EQ(doc_item_entries_alloc(f_.ctx(), other, 5), 0);
  ASSERT_EQ(eng_ptrarray_init(f_.ctx(), &doc_->media_list, 1, 1), 0);
  auto* media = reinterpret_cast<MediaNode*>(doc_node_new(f_.ctx(), NODE_MEDIA));
  ASSERT_EQ(eng_array_append(f_.ctx(), &doc_->media_list, media), 0);
  media->state = 3;
  zktest::text_model_fakes.save_notes_result = ZK_ERR_GENERAL;
  EXPECT_EQ(doc_item_free(f_.ctx(), other), -255);  // freed all the same
  EXPECT_EQ(zktest::text_model_fakes.save_notes_calls, 1);
  EXPECT_EQ(zktest::text_model_fakes.save_notes_mode, 2);
  EXPECT_EQ(media->state, 1);
  // Clears the forced save failure and the counters before anything else is released.
  zktest::reset_text_model_fakes();
  EXPECT_EQ(doc_node_free(f_.ctx(), &media->object.base), 0);
  eng_ptrarray_free(f_.ctx(), &doc_->media_list);
  // Freeing null counts as success, unlike the other item calls here, which answer null with -255.
  EXPECT_EQ(doc_item_free(f_.ctx(), nullptr), 0);
  {
    zktest::PoolFill full(f_.pool());
    EXPECT_EQ(doc_item_alloc(f_.ctx()), nullptr);
    EXPECT_EQ(f_.globals()->last_error, ZK_ERR_NO_MEMORY);
  }
}

}  // namespace

namespace {

// The kind byte wins when there is one, and no record is loaded for it: 0xC2 gives kind 2 once its
// high bits are dropped. Without kind bytes the record's kind_flags decide.
TEST_F(ItemsTest, APagesKindComesFromItsKindByteOrItsRecord) {
  ASSERT_EQ(doc_item_entries_alloc(f_.ctx(), item_, 3), 0);
  item_->class_codes[1] = 0xC2;
  uint8_t kind = 0;
  EXPECT_EQ(doc_item_page_kind(f_.ctx(), item_, 1, &kind), 0);
  EXPECT_EQ(kind, 2);
  EXPECT_EQ(zktest::text_model_fakes.entry_loads, 0);  // the byte is enough
  EXPECT_EQ(doc_item_page_kind(f_.ctx(), item_, 3, &kind), -255);
  EXPECT_EQ(doc_item_page_kind(f_.ctx(), item_, 0, nullptr), -255);
  EXPECT_EQ(doc_item_page_kind(f_.ctx(), nullptr, 0, &kind), -255);

  // Without kind bytes: read the record (a text flow here) and map its kind.
  uint8_t* codes = item_->class_codes;
  // Hides the kind bytes to force the way through the record. The pointer is kept in codes and put
  // back at the end, so that the item has its array again.
  item_->class_codes = nullptr;
  EXPECT_EQ(doc_item_page_kind(f_.ctx(), item_, 0, &kind), 0);
  EXPECT_EQ(kind, 0);
  EXPECT_EQ(zktest::text_model_fakes.entry_loads, 1);
  // doc_item_entry_get returns the loaded record itself, so the flags written in the loop are what
  // the next doc_item_page_kind reads.
  auto* record = static_cast<ZkContentHeader*>(doc_item_entry_get(item_, 0));
  ASSERT_NE(record, nullptr);
  const struct {
    uint8_t flags, kind;
  } cases[] = {{2, 1}, {1, 0}, {3, 0xFF}, {8, 0xFF}};
  // Only the exact values 1 and 2 have a kind. Both bits together (3) or another bit (8) give
  // 0xFF, and the call still succeeds.
  for (const auto& c : cases) {
    record->kind_flags = c.flags;
    EXPECT_EQ(doc_item_page_kind(f_.ctx(), item_, 0, &kind), 0);
    EXPECT_EQ(kind, c.kind) << int{c.flags};
  }
  record->kind_flags = 1;
  zktest::text_model_fakes.entry_load_result = ZK_ERR_DATA_PART;
  // Entry 2 has not been loaded yet, so this call needs the failing load. The caller sees the
  // general -255 and not the loader's own code.
  EXPECT_EQ(doc_item_page_kind(f_.ctx(), item_, 2, &kind), -255);
  item_->class_codes = codes;
}

TEST_F(ItemsTest, EntriesLoadOnDemandTrimAndLoadAgain) {
  ASSERT_EQ(doc_item_entries_alloc(f_.ctx(), item_, 3), 0);
  for (uint32_t i = 0; i < 3; ++i) item_->entries[i].id = 10 + i;
  // doc_item_entry_get never loads: it shows the placeholder for an unread entry.
  // doc_item_find_by_id, doc_item_next_record and doc_item_entry_record do load.
  EXPECT_EQ(doc_item_entry_get(item_, 2), doc_item_placeholder());
  EXPECT_EQ(doc_item_entry_get(item_, 3), nullptr);  // one past the last
  uint32_t id = 0;
  EXPECT_EQ(doc_item_entry_id(f_.ctx(), item_, 1, &id), -255);  // not loaded
  ZkContentHeader* first = doc_item_find_by_id(f_.ctx(), item_, 10);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(doc_item_entry_get(item_, 0), first);
  EXPECT_EQ(doc_item_entry_id(f_.ctx(), item_, 0, &id), 0);
  EXPECT_EQ(id, 10u);
  EXPECT_EQ(doc_item_find_by_id(f_.ctx(), item_, 0), nullptr);  // id 0 only for plain text
  ZkContentHeader* second = nullptr;
  EXPECT_EQ(doc_item_next_record(f_.ctx(), item_, first, &second), 0);
  ASSERT_NE(second, nullptr);
  ZkContentHeader* back = nullptr;
  EXPECT_EQ(doc_item_prev_record(f_.ctx(), item_, second, &back), 0);
  EXPECT_EQ(back, first);
  EXPECT_EQ(doc_item_prev_record(f_.ctx(), item_, first, &back), 0);
  EXPECT_EQ(back, nullptr);
  EXPECT_EQ(zktest::text_model_fakes.entry_loads, 2);

  // The second is read 100 times; the first stays at two reads and is held.
  reinterpret_cast<ZkFlowRecord*>(first)->refcount = 1;
  // doc_item_next_record already read this entry once, so 98 more make 99. The single read after
  // the first trim makes it 100, and only then does trimming let records go.
  for (int i = 0; i < 98; ++i) ASSERT_EQ(doc_item_entry_record(f_.ctx(), item_, 1), second);
  EXPECT_EQ(doc_item_trim(f_.ctx(), item_), 0);
  EXPECT_NE(doc_item_entry_get(item_, 1), doc_item_placeholder());  // 99 reads: no trim yet
  EXPECT_EQ(doc_item_entry_record(f_.ctx(), item_, 1), second);
  ZkContentHeader* third = doc_item_entry_record(f_.ctx(), item_, 2);  // one read
  ASSERT_EQ(third, doc_item_entry_get(item_, 2));
  EXPECT_EQ(doc_item_trim(f_.ctx(), item_), 0);
  EXPECT_EQ(doc_item_entry_get(item_, 0), first);                   // held
  EXPECT_NE(doc_item_entry_get(item_, 1), doc_item_placeholder());  // busy
  EXPECT_EQ(doc_item_entry_get(item_, 2), doc_item_placeholder());  // aged out
  EXPECT_NE(doc_item_entry_record(f_.ctx(), item_, 2), nullptr);    // and loaded again
  // Entries 0, 1 and 2 were loaded once each, and entry 2 a second time after the trim.
  EXPECT_EQ(zktest::text_model_fakes.entry_loads, 4);
  // Gives up the hold, so that the new table below can release this record with the others.
  reinterpret_cast<ZkFlowRecord*>(first)->refcount = 0;

  // A load that fails leaves its code in the viewer and the placeholder in the entry.
  ASSERT_EQ(doc_item_entries_alloc(f_.ctx(), item_, 1), 0);  // the loaded records go
  zktest::text_model_fakes.entry_load_result = ZK_ERR_DATA_PART;
  EXPECT_EQ(doc_item_entry_record(f_.ctx(), item_, 0), nullptr);
  EXPECT_EQ(f_.viewer()->abort_status, ZK_ERR_DATA_PART);
  EXPECT_EQ(doc_item_entry_get(item_, 0), doc_item_placeholder());
}

TEST_F(ItemsTest, TheIndexKeepsTheSizesOfAtMost99SubEntries) {
  using Build = int (*)(ZkEngineContext*, SectionItem*);
  // Both builders must agree on every case, so each pass sets up its own tables and ends with an
  // emptied item.
  for (Build build : {&doc_item_build_index, &doc_item_build_index_counted}) {
    // 99 pages: indexed, one size of 1,024 each.
    ASSERT_EQ(doc_item_entries_alloc(f_.ctx(), item_, 99), 0);
    for (int32_t i = 0; i < 99; ++i) item_->class_codes[i] = i % 2 ? 2 : 5;
    ASSERT_EQ(build(f_.ctx(), item_), 0);
    EXPECT_EQ(item_->sub_entry_total, 99);
    EXPECT_EQ(item_->unit_total, 99 * 1024);
    ASSERT_NE(item_->index, nullptr);
    EXPECT_EQ(item_->sub_entry_counts[98], 1);
    EXPECT_EQ(item_->index[98][0], 1024u);
    // The sizes lie in one block and index[i] points into it. With one size per entry, row 98
    // begins 98 values after row 0.
    EXPECT_EQ(item_->index[98], item_->index[0] + 98);

    // 100 keep their total but no index.
    ASSERT_EQ(doc_item_entries_alloc(f_.ctx(), item_, 100), 0);
    for (int32_t i = 0; i < 100; ++i) item_->class_codes[i] = 3;
    ASSERT_EQ(build(f_.ctx(), item_), 0);
    EXPECT_EQ(item_->sub_entry_total, 100);
    EXPECT_EQ(item_->index, nullptr);

    // Flow entries are asked through their records; a class outside 0..5 stops.
    zktest::text_model_fakes.entry_loads = 0;
    ASSERT_EQ(doc_item_entries_alloc(f_.ctx(), item_, 3), 0);
    item_->class_codes[0] = 0;
    item_->class_codes[1] = 4;
    item_->class_codes[2] = 9;
    // Classes 0 and 4 each load a record; class 9 fails before a third load, and no partial index
    // is left behind.
    EXPECT_EQ(build(f_.ctx(), item_), -255);
    EXPECT_EQ(zktest::text_model_fakes.entry_loads, 2);
    EXPECT_EQ(item_->index, nullptr);

    // An item without entries has an empty index.
    EXPECT_EQ(doc_item_prepare_plain(f_.ctx(), doc_.get()), 0);
    EXPECT_EQ(build(f_.ctx(), item_), 0);
    EXPECT_EQ(item_->sub_entry_total, 0);
    EXPECT_EQ(item_->sub_entry_counts, nullptr);
  }
}

int32_t g_host_codes[4];
int g_host_calls = 0;
int32_t host_media(void*, intptr_t code, uint16_t, intptr_t) {
  // Keeps the first four codes but counts every call, so surplus calls show up in the count
  // without writing past the array.
  if (g_host_calls < 4) g_host_codes[g_host_calls] = static_cast<int32_t>(code);
  ++g_host_calls;
  return 0;
}

TEST_F(ItemsTest, ReleasingAllStopsTheHostsMediaAndKeepsHeldRecords) {
  g_host_calls = 0;
  // The slot is an untyped pointer, so the compiler cannot check that host_media has the signature
  // the viewer calls.
  f_.viewer()->host_callbacks[5] = reinterpret_cast<void*>(&host_media);
  ASSERT_EQ(doc_item_entries_alloc(f_.ctx(), item_, 2), 0);
  ZkContentHeader* held = doc_item_entry_record(f_.ctx(), item_, 0);
  ASSERT_NE(doc_item_entry_record(f_.ctx(), item_, 1), nullptr);
  reinterpret_cast<ZkFlowRecord*>(held)->refcount = 1;
  EXPECT_EQ(doc_item_release_all(f_.ctx(), item_), 0);
  // Stops the test here on a different count, since the codes below are only meaningful if both
  // calls came.
  ASSERT_EQ(g_host_calls, 2);
  EXPECT_EQ(g_host_codes[0], 1);
  EXPECT_EQ(g_host_codes[1], 7);
  EXPECT_EQ(doc_item_entry_get(item_, 0), held);
  EXPECT_EQ(doc_item_entry_get(item_, 1), doc_item_placeholder());
  reinterpret_cast<ZkFlowRecord*>(held)->refcount = 0;
  f_.viewer()->host_callbacks[5] = nullptr;
  EXPECT_EQ(doc_item_release_all(f_.ctx(), nullptr), -255);
}

TEST_F(ItemsTest, InsetsAndPageSizes) {
  ASSERT_EQ(doc_item_insets(f_.ctx(), item_), 0);
  FontRecord metric{};
  ASSERT_EQ(eng_font_desc_init(f_.ctx(), &metric), 0);
  for (int16_t inset : item_->inset_box) EXPECT_EQ(inset, metric.metrics[0]);

  // A text flow's pages are the item's page size less the block insets.
  item_->inset_box[2] = 10;
  item_->inset_box[3] = 20;
  item_->page_width = 300;
  item_->page_height = 400;
  ZkContentHeader flow{};
  flow.kind_flags = 1;
  item_->flow = &flow;
  int32_t w = 0, h = 0;
  ASSERT_EQ(doc_item_page_size(item_, 0, &w, &h), 0);
  EXPECT_EQ(w, 300);
  // 400 - 10 - 20 = 370; the width is not reduced.
  EXPECT_EQ(h, 370);
  // Fixed pages read their writing mode's pair.
  flow.kind_flags = 8;
  ASSERT_EQ(doc_item_set_geometry(item_, 0, 0, 600, 800), 0);
  ASSERT_EQ(doc_item_page_size(item_, 3, &w, &h), 0);
  EXPECT_EQ(w, 800);
  // Mode 3 is an exchanged one: its pair is 800 and 600, and 600 - 30 leaves 570.
  EXPECT_EQ(h, 570);
  ASSERT_EQ(doc_item_page_size(item_, 1, &w, &h), 0);
  EXPECT_EQ(w, 600);
  // Modes run from 0 to 9. Index 10 would already lie in the second run of page_sizes.
  EXPECT_EQ(doc_item_page_size(item_, 10, &w, &h), -255);
  // flow is a local variable and item_ outlives it, so the pointer must be cleared before the test
  // returns.
  item_->flow = nullptr;
  EXPECT_EQ(doc_item_insets(f_.ctx(), nullptr), -255);
}

}  // namespace
