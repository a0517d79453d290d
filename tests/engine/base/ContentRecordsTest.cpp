#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/zkengine.h"
#include "tests/engine/support/ComposeFakes.h"
#include "tests/engine/support/EngineFixture.h"
#include "tests/engine/support/ResourceFixture.h"

namespace {

class ContentRecordsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zktest::reset_fakes();
    doc_.content_kind = 1;
    f_.viewer()->document = &doc_;
  }
  void* block(uint32_t n) { return eng_pool_alloc(f_.pool(), n); }

  zktest::EngineFixture f_{256 * 1024};
  DocumentRecord doc_{};
  SectionItem item_{};
};

TEST_F(ContentRecordsTest, AFreshFlowHasItsDefaults) {
  ZkFlowRecord* flow = eng_flow_alloc(f_.ctx());
  ASSERT_NE(flow, nullptr);
  ASSERT_EQ(eng_flow_init(flow), 0);
  EXPECT_EQ(flow->header.kind_flags, 1);
  EXPECT_EQ(flow->header.seven, 7);
  EXPECT_EQ(flow->blocks, nullptr);
  EXPECT_EQ(flow->refcount, 0);
  EXPECT_EQ(flow->strings.kind, 1u);
  EXPECT_EQ(flow->wide_word, 0x1FFFFFFFFull);
  EXPECT_EQ(flow->word_one, 1u);
  EXPECT_EQ(flow->rules.rules_enabled, 1);
  EXPECT_EQ(flow->rules.hanging.chars, nullptr);
  EXPECT_EQ(eng_flow_init(nullptr), -252);
  EXPECT_EQ(eng_flow_free(f_.ctx(), flow), 0);
}

TEST_F(ContentRecordsTest, ReleasingAFlowDropsEverythingItOwns) {
  zktest::compose_scripted = true;  // the placement is a stand-in
  uint32_t used = f_.pool()->used;
  ZkFlowRecord* flow = eng_flow_alloc(f_.ctx());
  ASSERT_EQ(eng_flow_init(flow), 0);
  flow->header.body = block(16);
  eng_ptrarray_init(f_.ctx(), &flow->header.attrs, 2, 2);
  item_.document = &doc_;
  flow->header.owner = &item_;  // the owning item
  CompositionState* state = lay_compstate_alloc(f_.ctx());
  ASSERT_EQ(lay_compstate_init(f_.ctx(), state), 0);
  state->flow = flow;
  auto* layout = static_cast<ZkLayoutTable*>(block(sizeof(ZkLayoutTable)));
  *layout = ZkLayoutTable{};
  flow->comp_state = state;
  flow->layout = layout;
  flow->user_flag = 1;
  flow->block_count = 2;
  BlockRecord first_block{};
  first_block.loaded = 1;
  flow->blocks = static_cast<BlockRecord**>(block(2 * sizeof(BlockRecord*)));
  flow->blocks[0] = &first_block;
  flow->blocks[1] = nullptr;
  flow->block_ends = static_cast<int32_t*>(block(8));
  flow->strings.parts[0].bytes = static_cast<uint8_t*>(block(4));
  flow->strings16.parts[2].units = static_cast<uint16_t*>(block(4));
  flow->bytes = static_cast<uint8_t*>(block(10));
  const uint16_t comma[] = {0x3001};
  ASSERT_EQ(lay_wstr_append_wide(f_.ctx(), comma, 1, &flow->rules.hanging.chars, &flow->rules.hanging.count), 0);
  flow->image_ref = zktest::listed_resource(f_.ctx(), &doc_.resources, "back.png");
  int placement = 0;
  flow->object_place = &placement;
  ASSERT_EQ(eng_cell_push(f_.ctx(), &flow->pending, block(8)), 0);
  flow->pending_count = 1;

  // Held twice: the first unref keeps it.
  flow->refcount = 2;
  EXPECT_EQ(eng_flow_unref(f_.ctx(), flow), 0);
  EXPECT_TRUE(zktest::released.empty());
  EXPECT_EQ(eng_flow_unref(f_.ctx(), flow), 0);
  // The composition state resets the blocks and empties the placement
  // first; the placement itself goes with the flow, once.
  EXPECT_EQ(zktest::released, (std::vector<std::string>{"placement entries", "user-data", "block", "placement"}));
  EXPECT_EQ(first_block.loaded, 0);
  EXPECT_EQ(doc_.resources.head, nullptr);  // its one holder gone, the reference freed
  EXPECT_EQ(flow->header.body, nullptr);
  EXPECT_EQ(flow->comp_state, nullptr);
  EXPECT_EQ(flow->blocks, nullptr);
  EXPECT_EQ(flow->pending.next, nullptr);
  EXPECT_EQ(eng_flow_unref(f_.ctx(), flow), 0);  // count 0: nothing
  EXPECT_EQ(zktest::released.size(), 4u);
  EXPECT_EQ(eng_flow_free(f_.ctx(), flow), 0);
  EXPECT_EQ(f_.pool()->used, used);  // nothing left on the pool

  // Another document kind fails.
  flow = eng_flow_alloc(f_.ctx());
  eng_flow_init(flow);
  flow->header.body = block(4);
  doc_.content_kind = 3;
  EXPECT_EQ(eng_flow_release(f_.ctx(), flow), -255);
  doc_.content_kind = 2;
  EXPECT_EQ(eng_flow_release(f_.ctx(), flow), 0);
  EXPECT_EQ(eng_flow_free(f_.ctx(), flow), 0);
  EXPECT_EQ(f_.pool()->used, used);
}

TEST_F(ContentRecordsTest, ClearingAFlowHandsItsTitleBackToTheSource) {
  ZkSourceItem source{};
  source.title = static_cast<uint16_t*>(block(4));
  ZkFlowRecord* flow = eng_flow_alloc(f_.ctx());
  eng_flow_init(flow);
  flow->header.source = &source;
  flow->align_mode = 2;
  const uint16_t title[] = {'T', 'i', 0};
  EXPECT_EQ(eng_flow_set_title(f_.ctx(), flow, title), 0);
  EXPECT_EQ(eng_flow_set_title(f_.ctx(), flow, title), 0);  // replaced, the old copy freed
  const uint16_t empty[] = {0};
  EXPECT_EQ(eng_flow_set_title(f_.ctx(), flow, empty), -255);
  uint16_t* copy = flow->title;
  EXPECT_EQ(eng_flow_free(f_.ctx(), flow), 0);
  EXPECT_EQ(source.title, copy);
  EXPECT_EQ(source.title[1], 'i');
  EXPECT_EQ(source.align_mode, 2);
  eng_pool_free(f_.pool(), source.title);
}

TEST_F(ContentRecordsTest, FlowsAndObjectsAreFreedOnlyThroughTheirOwnOperation) {
  ZkFlowRecord* flow = eng_flow_alloc(f_.ctx());
  eng_flow_init(flow);
  ZkObjectRecord* object = eng_object_alloc(f_.ctx());
  ASSERT_EQ(eng_object_init(object), 0);
  EXPECT_EQ(object->header.kind_flags, 8);
  EXPECT_EQ(eng_object_free(f_.ctx(), reinterpret_cast<ZkObjectRecord*>(flow)), -255);
  EXPECT_EQ(eng_flow_free(f_.ctx(), reinterpret_cast<ZkFlowRecord*>(object)), -255);
  EXPECT_EQ(eng_flow_free(f_.ctx(), flow), 0);

  object->name = static_cast<char*>(block(8));
  object->mime = static_cast<char*>(block(8));
  ResourceRef image{};
  object->resource = zktest::listed_resource(f_.ctx(), &doc_.resources, "object.jpg");
  object->file_count = 2;
  object->files = static_cast<void**>(block(2 * sizeof(void*)));
  object->files[0] = object->files[1] = &image;
  object->refcount = 1;
  EXPECT_EQ(eng_object_unref(f_.ctx(), object), 0);
  EXPECT_EQ(doc_.resources.head, nullptr);
  EXPECT_EQ(zktest::released, (std::vector<std::string>{"file", "file"}));
  EXPECT_EQ(object->name, nullptr);
  EXPECT_EQ(object->header.kind_flags, 8);
  EXPECT_EQ(eng_object_unref(f_.ctx(), object), 0);  // count 0: nothing released again
  EXPECT_EQ(eng_object_unref(f_.ctx(), nullptr), -252);
  EXPECT_EQ(eng_object_free(f_.ctx(), object), 0);
}

TEST_F(ContentRecordsTest, EntryReferencesAreSharedAndKeptInOrder) {
  ZkSourceItem a{}, b{};
  a.id = 5;
  b.id = 3;
  ZkContentHeader owner_a{}, owner_b{};
  owner_a.source = &a;
  owner_b.source = &b;
  // Owners without entries of their own: the reader is scripted.
  zktest::read_entry = [](ZkEntryRef*) { return 0; };
  ZkEntryRef* a2 = eng_entry_ref_get(f_.ctx(), &owner_a, 2);
  ZkEntryRef* a0 = eng_entry_ref_get(f_.ctx(), &owner_a, 0);
  ZkEntryRef* b7 = eng_entry_ref_get(f_.ctx(), &owner_b, 7);
  ASSERT_TRUE(a2 && a0 && b7);
  EXPECT_EQ(eng_entry_ref_get(f_.ctx(), &owner_a, 2), a2);  // the same pair, the same record
  EXPECT_EQ(a2->refcount, 3);
  EXPECT_EQ(a2->owner_id, 5u);
  std::vector<ZkEntryRef*> order;
  for (ZkListNode* n = doc_.entry_refs.head; n; n = n->next) order.push_back(static_cast<ZkEntryRef*>(n->data));
  EXPECT_EQ(order, (std::vector<ZkEntryRef*>{b7, a0, a2}));

  uint32_t exists = 9;
  EXPECT_EQ(eng_entry_ref_exists(f_.ctx(), &owner_a, 1, &exists), 0);
  EXPECT_EQ(exists, 0u);
  zktest::read_entry = [](ZkEntryRef*) { return -194; };  // a bad record is not kept
  EXPECT_EQ(eng_entry_ref_get(f_.ctx(), &owner_a, 1), nullptr);
  EXPECT_EQ(eng_entry_ref_exists(f_.ctx(), &owner_a, 1, &exists), 0);
  EXPECT_EQ(exists, 0u);

  // Unreferenced down to 0, a reference goes; below 0 is refused.
  ZkPtrArray list{};
  eng_ptrarray_init(f_.ctx(), &list, 2, 2);
  eng_array_append(f_.ctx(), &list, b7);
  b7->refcount = 1;
  EXPECT_EQ(eng_entry_refs_unref_list(f_.ctx(), &list), 0);
  EXPECT_EQ(eng_entry_ref_exists(f_.ctx(), &owner_b, 7, &exists), 0);
  EXPECT_EQ(exists, 0u);
  list.items[0] = a0;
  a0->refcount = 0;
  EXPECT_EQ(eng_entry_refs_unref_list(f_.ctx(), &list), -255);
  eng_ptrarray_free(f_.ctx(), &list);

  EXPECT_EQ(eng_entry_refs_release_all(f_.ctx(), &owner_a, 3), 0);
  EXPECT_EQ(doc_.entry_refs.head, nullptr);
}

}  // namespace

namespace {

TEST_F(ContentRecordsTest, ASelectionMarksItsNodesAndResetClearsThem) {
  GlyphEntry glyphs[3]{};
  TextRunNode run{};
  run.base.kind = 3;
  run.glyphs = glyphs;
  run.glyph_count = 3;
  ContentNode object{};
  object.kind = 4;
  ZkPtrArray nodes{};
  eng_ptrarray_init(f_.ctx(), &nodes, 2, 2);
  eng_array_append(f_.ctx(), &nodes, &run);
  eng_array_append(f_.ctx(), &nodes, &object);

  ZkSelection sel{};
  ASSERT_EQ(eng_selection_init(f_.ctx(), &sel), 0);
  EXPECT_EQ(sel.first_line, 0x7FFFFFFF);
  EXPECT_EQ(sel.origin_y, -1);
  EXPECT_EQ(sel.pending, 1u);

  doc_.display_flags = 1;
  ASSERT_EQ(eng_selection_apply(f_.ctx(), &sel, &nodes), 0);
  EXPECT_EQ(sel.runs.count, 2u);
  EXPECT_EQ(run.base.flags & 1, 1);
  EXPECT_EQ(glyphs[2].flags & 1, 1);
  EXPECT_EQ(object.flags & 1, 1);

  AreaShape shown{12, 1, 0, nullptr};
  sel.area = &shown;
  sel.first_line = 3;
  sel.pending = 0;
  ASSERT_EQ(eng_selection_reset(f_.ctx(), &sel), 0);
  EXPECT_EQ(run.base.flags & 1, 0);
  EXPECT_EQ(glyphs[0].flags & 1, 0);
  EXPECT_EQ(object.flags & 1, 0);
  EXPECT_EQ(sel.first_line, 0x7FFFFFFF);
  EXPECT_EQ(sel.pending, 1u);
  EXPECT_EQ(shown.selected, 0);
  EXPECT_EQ(sel.area, nullptr);
  EXPECT_EQ(sel.runs.count, 0u);

  // A document that does not mark selections only keeps the copy.
  doc_.display_flags = 0;
  ASSERT_EQ(eng_selection_apply(f_.ctx(), &sel, &nodes), 0);
  EXPECT_EQ(run.base.flags & 1, 0);
  EXPECT_EQ(sel.runs.count, 2u);
  EXPECT_EQ(eng_selection_reset(f_.ctx(), nullptr), -252);
  eng_selection_reset(f_.ctx(), &sel);
  eng_ptrarray_free(f_.ctx(), &nodes);
}

}  // namespace

namespace {

TEST_F(ContentRecordsTest, UncomposedFlowsTakeTheDocumentsDefaultStrings) {
  uint8_t serif[] = "serif";
  uint16_t wide[] = {'M', 'i', 0};
  doc_.default_strings.parts[1] = {serif, 5};
  doc_.default_strings.kind = 1;
  doc_.default_strings16.parts[0] = {wide, 2};
  ZkFlowRecord* flow = eng_flow_alloc(f_.ctx());
  eng_flow_init(flow);
  ASSERT_EQ(eng_flow_default_strings(f_.ctx(), flow, 0), 0);
  ASSERT_NE(flow->strings.parts[1].bytes, nullptr);
  EXPECT_NE(flow->strings.parts[1].bytes, serif);  // a copy
  EXPECT_STREQ(reinterpret_cast<char*>(flow->strings.parts[1].bytes), "serif");
  EXPECT_EQ(flow->strings16.parts[0].units[1], 'i');
  uint8_t* first = flow->strings.parts[1].bytes;
  flow->flag_word |= 0x80;  // composed: kept unless refreshed
  ASSERT_EQ(eng_flow_default_strings(f_.ctx(), flow, 0), 0);
  EXPECT_EQ(flow->strings.parts[1].bytes, first);
  ASSERT_EQ(eng_flow_default_strings(f_.ctx(), flow, 1), 0);
  EXPECT_STREQ(reinterpret_cast<char*>(flow->strings.parts[1].bytes), "serif");
  EXPECT_EQ(eng_flow_free(f_.ctx(), flow), 0);

  ZkTextRange a{}, b{}, c{};
  eng_range_init(&a), eng_range_init(&b), eng_range_init(&c);
  a.start.position = 9, b.start.position = 4, c.start.position = 4;
  ZkPtrArray ranges{};
  eng_ptrarray_init(f_.ctx(), &ranges, 3, 3);
  EXPECT_EQ(eng_range_list_min(&ranges), nullptr);
  for (ZkTextRange* r : {&a, &b, &c}) eng_array_append(f_.ctx(), &ranges, r);
  EXPECT_EQ(eng_range_list_min(&ranges), &c);  // ties go to the later one
  eng_ptrarray_free(f_.ctx(), &ranges);
}

}  // namespace
