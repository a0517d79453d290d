// The composition state's style stack, shared font records and the
// paragraph layout cache.
#include <gtest/gtest.h>

#include <vector>

#include "engine/bvf/zkbvf.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/zkengine.h"
#include "tests/engine/support/ComposeFakes.h"
#include "tests/engine/support/EngineFixture.h"
#include "tests/engine/support/PoolFill.h"

namespace {

// Runs style stack, font list and paragraph cache calls against one document record installed as
// the viewer's document. SetUp fills font_ as the template the tests copy and vary, then notes how
// much of the pool is in use. TearDown compares against that figure, so a test must give back
// every font reference, line, state and cache entry it takes, even where it makes no explicit
// check for it.
class CompositionStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zktest::reset_fakes();
    f_.viewer()->document = &doc_;
    doc_.content_kind = 1;
    eng_font_desc_init(f_.ctx(), &font_);
    used_ = f_.pool()->used;
  }
  void TearDown() override { EXPECT_EQ(f_.pool()->used, used_) << "pool blocks left behind"; }
  // Counts distinct records by walking the list; how many holders a record has is in its own
  // refcount.
  uint32_t font_count() {
    uint32_t n = 0;
    for (ZkListNode* node = doc_.fonts.head; node; node = node->next) ++n;
    return n;
  }

  zktest::EngineFixture f_{1024 * 1024};
  DocumentRecord doc_{};
  SectionItem item_{};
  FontRecord font_{};
  uint32_t used_ = 0;
};

TEST_F(CompositionStateTest, TheStackGrowsByFiveKeepingEarlierTops) {
  CompositionState* state = lay_compstate_alloc(f_.ctx());
  ASSERT_NE(state, nullptr);
  ASSERT_EQ(lay_compstate_init(f_.ctx(), state), 0);
  EXPECT_EQ(state->first_para, -2);
  EXPECT_EQ(state->last_para, -2);
  EXPECT_EQ(state->styles.capacity, 20u);
  EXPECT_EQ(lay_style_top(state), nullptr);
  // Links the state to doc_ through flow, owning item and document. The font records counted below
  // live in that document's list.
  ZkFlowRecord flow{};
  flow.header.kind_flags = 1;
  item_.document = &doc_;
  flow.header.owner = &item_;  // the owning item
  state->flow = &flow;

  // The first 20 pushes fill the initial capacity; the 21st, with measure 120, forces the growth
  // to 25.
  for (int16_t i = 0; i < 21; ++i) {
    StyleState s{};
    // Init takes one font reference and the push adds none, so the pushed copy carries on the
    // reference of s. Releasing s here as well would drop a reference the stack still needs.
    ASSERT_EQ(lay_style_init(f_.ctx(), &s, static_cast<int16_t>(100 + i), 1, 2, 3, 0, -1, &font_, 0, 0), 0);
    StyleState* top = nullptr;
    ASSERT_EQ(lay_style_push(f_.ctx(), state, &s, &top), 0);
    EXPECT_NE(top, &s);  // a copy, not the caller's record
    EXPECT_EQ(top->measure, 100 + i);
    EXPECT_EQ(top->attr_on, 1);
    EXPECT_EQ(top->carry_a, 1);
  }
  EXPECT_EQ(state->styles.capacity, 25u);
  // The base is read after the last push, so the loop checks all 21 entries in the storage as it
  // stands after growth.
  auto* styles = reinterpret_cast<StyleState*>(state->styles.data);
  for (int i = 0; i < 21; ++i) EXPECT_EQ(styles[i].measure, 100 + i);
  // Equal templates share one record.
  EXPECT_EQ(font_count(), 1u);
  EXPECT_EQ(styles[0].font, styles[20].font);
  EXPECT_EQ(styles[0].font->refcount, 21);

  // The state goes with its lines and style references.
  ZkPtrArray* lines = lay_lines_alloc(f_.ctx());
  ASSERT_EQ(lay_lines_init(f_.ctx(), lines), 0);
  LineRecord* line = nullptr;
  ASSERT_EQ(lay_line_new_append(f_.ctx(), &line, lines, 1, &styles[20]), 0);
  // From here the state owns the array and its line. One lay_compstate_free returns them together
  // with the 21 font references, so they are not freed separately.
  state->lines = lines;
  EXPECT_EQ(lay_compstate_free(f_.ctx(), state), 0);
  EXPECT_EQ(font_count(), 0u);
  // Freeing a null state succeeds and does nothing, whereas pushing onto a null state is refused.
  EXPECT_EQ(lay_compstate_free(f_.ctx(), nullptr), 0);
  StyleState unused{};
  EXPECT_EQ(lay_style_push(f_.ctx(), nullptr, &unused, nullptr), -255);
}

// A plain-text flow's state goes with the source items its lines were read
// from; a flow of another content kind is refused.
TEST_F(CompositionStateTest, FreeingAPlainTextStateEmptiesTheSourceItems) {
  ZkFlowRecord flow{};
  flow.header.kind_flags = 1;
  item_.document = &doc_;
  flow.header.owner = &item_;
  ZkFileReader source{};
  ASSERT_EQ(eng_ptrarray_init(f_.ctx(), &source.items, 4, 4), 0);
  // The items are pool blocks, so the count falling to 0 shows the array was emptied, and the
  // check in TearDown shows the blocks themselves went back.
  for (int i = 0; i < 3; ++i) ASSERT_EQ(eng_array_append(f_.ctx(), &source.items, eng_pool_alloc(f_.pool(), 16)), 0);
  doc_.text_reader = &source;
  // Kind 2 runs first and empties the reader; kind 3 then takes the refusal path with a fresh
  // state.
  for (const int32_t kind : {2, 3}) {
    doc_.content_kind = kind;
    CompositionState* state = lay_compstate_alloc(f_.ctx());
    ASSERT_NE(state, nullptr);
    ASSERT_EQ(lay_compstate_init(f_.ctx(), state), 0);
    state->flow = &flow;
    if (kind == 2) {
      EXPECT_EQ(lay_compstate_free(f_.ctx(), state), 0);
      EXPECT_EQ(source.items.count, 0u);
    } else {
      EXPECT_EQ(lay_compstate_free(f_.ctx(), state), -255);
      // The refused call leaves the state's own block allocated, so it is returned by hand.
      // TearDown's check then holds only if nothing else of that state is still in the pool.
      eng_pool_free(f_.pool(), state);
    }
  }
  // The reader is a local, so the document must stop pointing at it before it goes out of scope.
  doc_.text_reader = nullptr;
  doc_.content_kind = 1;
  // Emptying the items left the array's slot storage in place; it still has to be freed.
  eng_ptrarray_free(f_.ctx(), &source.items);
}

TEST_F(CompositionStateTest, FontRecordsAreSharedByTheComparedFieldsOnly) {
  FontRecord other = font_;
  other.metrics[0] = 99;  // metrics are not compared
  FontRecord* a = lay_font_acquire(f_.ctx(), &doc_.fonts, &font_);
  FontRecord* b = lay_font_acquire(f_.ctx(), &doc_.fonts, &other);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a->refcount, 2);
  struct {
    const char* name;
    void (*change)(FontRecord&);
  } cases[] = {
      {"flags", [](FontRecord& r) { r.flags = 1; }},
      {"size class", [](FontRecord& r) { r.size_class = 12; }},
      {"name", [](FontRecord& r) { r.name[0] = 'M'; }},
      {"weight", [](FontRecord& r) { r.weight_word = 700; }},
      {"text colour byte", [](FontRecord& r) { r.text_colour[2] = 1; }},
      {"background colour byte", [](FontRecord& r) { r.back_colour[0] = 254; }},
  };
  std::vector<FontRecord*> made;
  for (const auto& c : cases) {
    // Each case starts again from font_, so exactly one field differs and a failure names that
    // field.
    FontRecord changed = font_;
    c.change(changed);
    FontRecord* r = lay_font_acquire(f_.ctx(), &doc_.fonts, &changed);
    ASSERT_NE(r, nullptr);
    EXPECT_NE(r, a) << c.name;
    EXPECT_EQ(r->refcount, 1) << c.name;
    made.push_back(r);
  }
  // One shared record plus six variants: each variant differs from the original and from the other
  // variants.
  EXPECT_EQ(font_count(), 7u);
  for (FontRecord* r : made) EXPECT_EQ(lay_font_release(f_.ctx(), &doc_.fonts, r), 0);
  // a and b are the same record, so this release takes its refcount from 2 to 1 and the record
  // stays listed.
  EXPECT_EQ(lay_font_release(f_.ctx(), &doc_.fonts, a), 0);
  EXPECT_EQ(font_count(), 1u);
  EXPECT_EQ(lay_font_release(f_.ctx(), &doc_.fonts, b), 0);
  EXPECT_EQ(font_count(), 0u);  // released by both holders: the list is empty

  // A record that is not in the list cannot lose its last reference there.
  FontRecord stray = font_;
  // With a count of 1 this release would be the last one. The refusal must leave the count as it
  // was.
  stray.refcount = 1;
  EXPECT_EQ(lay_font_release(f_.ctx(), &doc_.fonts, &stray), -255);
  EXPECT_EQ(stray.refcount, 1);
  EXPECT_EQ(lay_font_acquire(f_.ctx(), &doc_.fonts, nullptr), nullptr);
  {
    // The font list is empty by now, so the style cannot share a record and has to allocate one
    // from the full pool. The enclosing braces end the fill before TearDown reads the pool's
    // usage.
    zktest::PoolFill full(f_.pool());
    StyleState s{};
    EXPECT_EQ(lay_style_init(f_.ctx(), &s, 10, 0, 0, 0, 0, -1, &font_, 0, 0), -17);
    EXPECT_EQ(f_.globals()->last_error, -17);
  }
}

TEST_F(CompositionStateTest, CopiesCountTheirReferencesAndTheFirstIndentFollowsTheClassMode) {
  // This record is on the stack, so its count can still be read after it reaches 0. The boxes node
  // comes from the pool because its last release frees it.
  RefNode200 attributes{};
  attributes.count = 1;
  RefNode168* boxes = bvf_chain_node_alloc(f_.ctx());
  ASSERT_NE(boxes, nullptr);
  ASSERT_EQ(bvf_chain_node_init(boxes), 0);
  StyleState s{};
  ASSERT_EQ(lay_style_init(f_.ctx(), &s, 300, 0, 0, 24, 0, -1, &font_, 0, 0), 0);
  // Assigned directly, without counting: the initial count of 1 in each record stands for the
  // reference held by s. The full copy then raises both to 2.
  s.attributes = &attributes;
  s.boxes = boxes;
  StyleState copy{};
  ASSERT_EQ(lay_style_copy(&copy, &s), 0);
  EXPECT_EQ(attributes.count, 2);
  EXPECT_EQ(boxes->count, 2);
  EXPECT_EQ(s.font->refcount, 2);
  StyleState inner{};
  s.line_counter = 4;
  s.carry_b = 3;
  // Copies the running position but no font, so inner holds no font reference and needs no
  // release.
  ASSERT_EQ(lay_style_copy_position(&inner, &s), 0);
  EXPECT_EQ(inner.line_counter, 4);
  EXPECT_EQ(inner.carry_b, 3);
  EXPECT_EQ(inner.font, nullptr);

  // The 24 passed to lay_style_init comes back while class_table_mode is 0; mode 1 suppresses it
  // without changing the style.
  EXPECT_EQ(lay_style_first_indent(f_.ctx(), &s), 24);
  doc_.class_table_mode = 1;
  EXPECT_EQ(lay_style_first_indent(f_.ctx(), &s), 0);
  EXPECT_EQ(lay_style_first_indent(f_.ctx(), nullptr), 0);

  EXPECT_EQ(lay_style_release_refs(f_.ctx(), &copy), 0);
  EXPECT_EQ(attributes.count, 1);
  EXPECT_EQ(lay_style_release_refs(f_.ctx(), &s), 0);  // the last box reference frees it
  EXPECT_EQ(attributes.count, 0);
  EXPECT_EQ(font_count(), 0u);
  EXPECT_EQ(lay_style_release_refs(f_.ctx(), nullptr), 0);
}

TEST_F(CompositionStateTest, NewRunsTakeTheStylesFontWithoutRepeatedDecorations) {
  FontRecord* plain = lay_font_acquire(f_.ctx(), &doc_.fonts, &font_);
  FontRecord decorated = font_;
  // Traced through the cases: 0x1101 becomes 0x1100 when 0x0001 goes, along with the word 5, and
  // then 0x0100 when the container carries the decorations too.
  decorated.flags = 0x0001 | 0x1000 | 0x0100;
  decorated.attr_word_3 = 5;
  FontRecord* styled = lay_font_acquire(f_.ctx(), &doc_.fonts, &decorated);
  FontRecord scratch{};
  TextRunNode text{};
  text.base.kind = NODE_TEXT_RUN;
  ContentNode& run = text.base;
  struct {
    const FontRecord* base;
    const FontRecord* container;
    uint16_t flags;
    uint32_t word_3;
  } cases[] = {
      {plain, nullptr, 0, 0},                  // nothing to adjust: the style's record itself
      {styled, plain, 0x1000 | 0x0100, 0},     // the underline and its word go
      {styled, styled, 0x0100, 0},             // inside a decorated container the decorations go too
  };
  for (const auto& c : cases) {
    ASSERT_EQ(lay_font_assign(f_.ctx(), &doc_, &scratch, c.base, c.container, &run), 0);
    FontRecord* given = text.style;
    ASSERT_NE(given, nullptr);
    EXPECT_EQ(given->flags, c.flags);
    EXPECT_EQ(given->attr_word_3, c.word_3);
    if (c.base == plain) {
      EXPECT_EQ(given, plain);
    }
    // For the plain case this drops one of two references, leaving the test's own. An adjusted
    // copy loses its sole reference and leaves the list.
    EXPECT_EQ(lay_font_release(f_.ctx(), &doc_.fonts, given), 0);  // the run's reference
    // Cleared so that a pointer left from this round cannot satisfy the null check in the next.
    text.style = nullptr;
  }
  EXPECT_EQ(font_count(), 2u);  // the adjusted copies went with their runs
  EXPECT_EQ(lay_font_assign(f_.ctx(), &doc_, &scratch, nullptr, nullptr, &run), -255);
  EXPECT_EQ(lay_font_release(f_.ctx(), &doc_.fonts, plain), 0);
  EXPECT_EQ(lay_font_release(f_.ctx(), &doc_.fonts, styled), 0);
  EXPECT_EQ(font_count(), 0u);
}

TEST_F(CompositionStateTest, TheParagraphCacheKeepsAnEntryForThreeAgeingPasses) {
  ZkSourceItem source{};
  source.id = 7;
  ZkFlowRecord flow{};
  flow.header.kind_flags = 1;
  flow.header.source = &source;
  // Four blocks make paragraphs 0 to 3 valid. One step outside, -1 or 4, succeeds with a null
  // entry, while -2 is an error.
  flow.block_count = 4;
  ZkParaCacheEntry* a = nullptr;
  ZkParaCacheEntry* again = nullptr;
  ASSERT_EQ(lay_para_cache_get(f_.ctx(), &doc_, &flow.header, 2, &a), 0);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->flow_id, 7u);
  EXPECT_EQ(a->para_index, 2);
  EXPECT_EQ(a->state, 3);
  ASSERT_EQ(lay_para_cache_get(f_.ctx(), &doc_, &flow.header, 2, &again), 0);
  EXPECT_EQ(again, a);
  // Preset to a real entry, so the null seen afterwards must have been written by the call.
  ZkParaCacheEntry* none = a;
  EXPECT_EQ(lay_para_cache_get(f_.ctx(), &doc_, &flow.header, -1, &none), 0);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(lay_para_cache_get(f_.ctx(), &doc_, &flow.header, 4, &none), 0);  // past the last paragraph
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(lay_para_cache_get(f_.ctx(), &doc_, &flow.header, -2, &none), -255);

  EXPECT_EQ(lay_para_cache_age(f_.ctx(), &doc_.para_cache), 0);
  ASSERT_EQ(lay_para_cache_get(f_.ctx(), &doc_, &flow.header, 2, &again), 0);  // a lookup does not renew it
  EXPECT_EQ(again, a);
  EXPECT_EQ(lay_para_cache_age(f_.ctx(), &doc_.para_cache), 0);
  EXPECT_NE(doc_.para_cache.head, nullptr);
  EXPECT_EQ(lay_para_cache_age(f_.ctx(), &doc_.para_cache), 0);
  // Both a and again now point at a dropped entry and must not be read until a new lookup sets
  // them.
  EXPECT_EQ(doc_.para_cache.head, nullptr);  // dropped on the third pass

  // Entries of one flow go with it; others stay.
  ZkObjectRecord object{};
  object.header.kind_flags = 8;
  object.para_count = 1;
  ZkParaCacheEntry* kept = nullptr;
  ASSERT_EQ(lay_para_cache_get(f_.ctx(), &doc_, &flow.header, 0, &a), 0);
  // Reusing a loses nothing: the cache owns its entries, and dropping the flow removes paragraphs
  // 0 and 3 alike.
  ASSERT_EQ(lay_para_cache_get(f_.ctx(), &doc_, &flow.header, 3, &a), 0);
  ASSERT_EQ(lay_para_cache_get(f_.ctx(), &doc_, &object.header, 0, &kept), 0);
  EXPECT_EQ(lay_para_cache_drop_flow(f_.ctx(), &doc_, &flow.header), 0);
  ASSERT_NE(doc_.para_cache.head, nullptr);
  EXPECT_EQ(doc_.para_cache.head->data, kept);
  EXPECT_EQ(doc_.para_cache.head->next, nullptr);
  EXPECT_EQ(lay_para_cache_free(f_.ctx(), &doc_.para_cache), 0);
}

TEST_F(CompositionStateTest, EntriesCompareByFlowThenParagraph) {
  // The comparer reads the key by its layout, flow id first and then paragraph index, so the field
  // order and widths matter.
  struct Key {
    uint32_t flow_id;
    uint16_t para_index;
  };
  ZkParaCacheEntry entry{};
  entry.flow_id = 5;
  entry.para_index = 3;
  struct {
    Key key;
    // The two fields sort in opposite directions. Against entry 5/3, the larger flow 6 gives -1,
    // but the larger paragraph 4 gives 1.
    int expected;
  } cases[] = {{{5, 3}, 0}, {{6, 3}, -1}, {{4, 3}, 1}, {{5, 2}, -1}, {{5, 4}, 1}};
  for (const auto& c : cases)
    EXPECT_EQ(lay_para_layout_compare(f_.ctx(), &c.key, &entry), c.expected) << c.key.flow_id << "/" << c.key.para_index;
  // A null key returns -1, which is also an ordinary ordering result, so list_error is what tells
  // them apart. It is cleared first so that the -255 can come only from this call.
  f_.globals()->list_error = 0;
  EXPECT_EQ(lay_para_layout_compare(f_.ctx(), nullptr, &entry), -1);
  EXPECT_EQ(f_.globals()->list_error, -255);
}

}  // namespace
