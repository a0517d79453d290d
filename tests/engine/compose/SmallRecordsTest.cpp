// Renderable MIME types, sorted 16-bit sets, navigation entries, buffers,
// entry and place records, the view counters and region lookups.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/compose/zkcompose.h"
#include "engine/zkengine.h"
#include "tests/engine/support/ComposeFakes.h"
#include "tests/engine/support/EngineFixture.h"
#include "tests/engine/support/PoolFill.h"

namespace {

// Exercises small record, buffer and set routines, and region lookups, against one engine fixture
// whose block pool acts as a shared witness. SetUp resets the fakes and notes how much of the pool
// is in use, and TearDown expects the same figure again. A test that allocates a record, or has a
// routine grow a buffer, must therefore release it through the matching free call before it ends,
// which also shows that the free call takes the owned data along. Two tests fill the pool for the
// length of a scope to see an append and an init fail.
class SmallRecordsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zktest::reset_fakes();
    used_ = f_.pool()->used;
  }
  void TearDown() override { EXPECT_EQ(f_.pool()->used, used_) << "pool blocks left behind"; }
  std::vector<uint16_t> units(const uint16_t* a, uint32_t n) { return std::vector<uint16_t>(a, a + n); }

  zktest::EngineFixture f_{256 * 1024};
  uint32_t used_ = 0;
};

TEST_F(SmallRecordsTest, OnlyTheListedTypesAreRenderedExactly) {
  struct {
    const char* mime;
    uint32_t renderable;
  } cases[] = {{"image/png", 1}, {"image/jpeg", 1}, {"application/x-bvf-flip-animation", 1}, {"video/mp4", 1},
               {"image/PNG", 0}, {"video/mpeg", 0},  {"image/png ", 0}, {"", 0}};
  for (const auto& c : cases) {
    // The start value 9 is neither answer, so a 0 in the refused cases must have been written by
    // the call.
    uint32_t out = 9;
    EXPECT_EQ(lay_mime_is_renderable(nullptr, c.mime, &out), 0);
    EXPECT_EQ(out, c.renderable) << c.mime;
  }
  uint32_t out = 0;
  // A missing name or a missing result pointer is an error, whereas the empty name above is an
  // ordinary question answered with 0.
  EXPECT_EQ(lay_mime_is_renderable(nullptr, nullptr, &out), -252);
  EXPECT_EQ(lay_mime_is_renderable(nullptr, "image/png", nullptr), -252);
}

TEST_F(SmallRecordsTest, SortedSetsKeepDuplicatesAndTheirEndMarks) {
  RuleSetRecord rules{};
  ASSERT_EQ(lay_strtriple_init(&rules), 0);
  EXPECT_EQ(rules.rule_state, 0);
  EXPECT_EQ(rules.rules_enabled, 1);
  RuleSet16& set = rules.start_forbidden;
  const uint16_t b[] = {'b'}, a[] = {'a'};
  // 'b' goes in before 'a', so the order read back shows that an append sorts the new character
  // in.
  ASSERT_EQ(lay_wstr_append_wide(f_.ctx(), b, 1, &set.chars, &set.count), 0);
  ASSERT_EQ(lay_wstr_append_wide(f_.ctx(), a, 1, &set.chars, &set.count), 0);
  // Reading count + 1 units takes in the closing zero, which the count leaves out.
  EXPECT_EQ(units(set.chars, set.count + 1), (std::vector<uint16_t>{'a', 'b', 0}));
  ASSERT_EQ(lay_wstr_append_wide(f_.ctx(), b, 1, &set.chars, &set.count), 0);
  EXPECT_EQ(units(set.chars, set.count), (std::vector<uint16_t>{'a', 'b', 'b'}));  // both copies, adjacent

  // Shift_JIS: one- and two-byte characters, the sentinel kept behind them;
  // a lead byte at the very end reads no byte past the source.
  RuleSet16& hang = rules.hanging;
  const uint8_t sjis[] = {0x82, 0xA0, 'z', 0x81, 0x41, 'c', 0x82};
  // The seven bytes make five characters: 82 A0 is U+3042, then 'z', 81 41 is U+3001, then 'c',
  // and the last 82 has no trail byte. They are stored by character value, not in source order.
  ASSERT_EQ(lay_wstr_append_sjis(f_.ctx(), sjis, sizeof sjis, &hang.chars, &hang.count), 0);
  ASSERT_EQ(hang.count, 5u);
  EXPECT_EQ(hang.chars[0], ' ');  // the truncated character reads as a space
  EXPECT_EQ(hang.chars[1], 'c');
  EXPECT_EQ(hang.chars[2], 'z');
  EXPECT_EQ(hang.chars[3], 0x3001);
  EXPECT_EQ(hang.chars[4], 0x3042);
  // The end mark of this append is 0xFFFF, unlike the zero behind the wide and multi-byte sets.
  EXPECT_EQ(hang.chars[5], 0xFFFF);
  // A null source adds nothing and succeeds even with a length of 4, while a null array pointer is
  // refused.
  EXPECT_EQ(lay_wstr_append_sjis(f_.ctx(), nullptr, 4, &hang.chars, &hang.count), 0);
  EXPECT_EQ(hang.count, 5u);
  EXPECT_EQ(lay_wstr_append_sjis(f_.ctx(), sjis, 1, nullptr, &hang.count), -255);

  RuleSet16& end = rules.end_forbidden;
  // The length says 7 but the string holds two characters, so the append has to stop at the
  // terminator.
  ASSERT_EQ(lay_wstr_append_mb(f_.ctx(), "yx", 7, &end.chars, &end.count), 0);
  EXPECT_EQ(units(end.chars, end.count + 1), (std::vector<uint16_t>{'x', 'y', 0}));
  EXPECT_EQ(lay_strtriple_free(f_.ctx(), &rules), 0);
  EXPECT_EQ(rules.hanging.chars, nullptr);
  EXPECT_EQ(rules.hanging.count, 0u);

  RuleAdditions additions{};
  ASSERT_EQ(lay_strpair3_init(&additions), 0);
  auto& hanging = additions.parts[2];
  ASSERT_EQ(lay_wstr_append_wide(f_.ctx(), a, 1, &hanging.units, &hanging.length), 0);
  {
    // With the pool full the append cannot get its block and returns -17, which it also leaves in
    // last_error. The scope ends before the set is freed and the pool is used again.
    zktest::PoolFill full(f_.pool());
    EXPECT_EQ(lay_wstr_append_wide(f_.ctx(), b, 1, &hanging.units, &hanging.length), -17);
    EXPECT_EQ(f_.globals()->last_error, -17);
  }
  EXPECT_EQ(hanging.length, 1u);  // unchanged by the failure
  EXPECT_EQ(lay_strpair3_free(f_.ctx(), &additions), 0);

  uint16_t* s = nullptr;
  uint32_t n = 9;
  const uint16_t text[] = {'h', 'i'};
  ASSERT_EQ(lay_wstr_set(f_.ctx(), text, 2, &s, &n), 0);
  EXPECT_EQ(units(s, 3), (std::vector<uint16_t>{'h', 'i', 0}));
  // Assigning a null source empties the string whatever length is given. The old block must go
  // back to the pool here, since the pointer to it is lost.
  ASSERT_EQ(lay_wstr_assign(f_.ctx(), nullptr, 5, &s, &n), 0);
  EXPECT_EQ(s, nullptr);
  EXPECT_EQ(n, 0u);
}

TEST_F(SmallRecordsTest, BuffersEntriesAndPlaces) {
  BufferRecord* buf = lay_buf_alloc(f_.ctx());
  ASSERT_NE(buf, nullptr);
  lay_buf_init(buf);
  buf->data = static_cast<uint8_t*>(eng_pool_alloc(f_.pool(), 32));
  buf->size = 32;
  buf->used = 10;
  // Clearing gives back the data but keeps the record, which still needs its own free below.
  ASSERT_EQ(lay_buf_clear(f_.ctx(), buf), 0);
  EXPECT_EQ(buf->data, nullptr);
  EXPECT_EQ(buf->size, 0);  // no size outlives its data
  EXPECT_EQ(buf->used, 0);
  EXPECT_EQ(lay_buf_free(f_.ctx(), buf), 0);
  EXPECT_EQ(lay_buf_free(f_.ctx(), nullptr), -255);

  Entry16* e = lay_entry16_alloc(f_.ctx());
  ASSERT_EQ(lay_entry16_init(e), 0);
  // The entry owns this block, and only the pool check in TearDown shows that freeing the entry
  // releases it.
  e->data = eng_pool_alloc(f_.pool(), 8);
  e->value = uint64_t(12) << 32 | 34;  // page id high, anchor id low
  EXPECT_EQ(lay_entry16_free(f_.ctx(), e), 0);
  // A null entry is accepted, unlike the null buffer above, which gives -255.
  EXPECT_EQ(lay_entry16_free(f_.ctx(), nullptr), 0);

  ZkPtrArray* places = nullptr;
  ASSERT_EQ(lay_doc_places_init(f_.ctx(), &places), 0);
  ASSERT_EQ(places->count, 2u);
  auto* first = static_cast<uint64_t*>(places->items[0]);
  EXPECT_EQ(first[0], 0u);
  first[20] = reinterpret_cast<uint64_t>(eng_pool_alloc(f_.pool(), 16));  // owned by the record
  EXPECT_EQ(lay_doc_places_free(f_.ctx(), places), 0);
  // Cleared first so that the -255 read below comes from this call and not from an earlier one.
  f_.globals()->list_error = 0;
  EXPECT_EQ(lay_doc_places_free(f_.ctx(), nullptr), -255);
  EXPECT_EQ(f_.globals()->list_error, -255);
  {
    // The variable still holds the address of the array freed above, so the null shows that a
    // failing init overwrites it.
    zktest::PoolFill full(f_.pool());
    EXPECT_NE(lay_doc_places_init(f_.ctx(), &places), 0);
    EXPECT_EQ(places, nullptr);
  }
}

TEST_F(SmallRecordsTest, HooksAndTheViewCounters) {
  for (void (*hook)() : {lay_hook_empty_a, lay_hook_empty_b, lay_hook_empty_c, lay_hook_empty_d, lay_hook_empty_e,
                          lay_hook_empty_f, lay_hook_empty_g, lay_hook_empty_h, lay_hook_empty_i})
    hook();
  ZkEngineGlobals* g = f_.globals();
  g->list_error = -255;
  // Nonzero values beforehand make the zeros below the work of the reset.
  g->view_counter_a = g->view_counter_b = 4;
  g->view_flag_a = g->view_flag_b = 1;
  g->MarkupErrorWord = -255;
  lay_reset_view_counters(f_.ctx());
  EXPECT_EQ(g->list_error, 0);
  EXPECT_EQ(g->view_counter_a + g->view_counter_b, 0);
  EXPECT_EQ(g->view_flag_a + g->view_flag_b, 0);
  EXPECT_EQ(g->MarkupErrorWord, -255);  // the markup layer clears its own word
}

TEST_F(SmallRecordsTest, RegionsUnderAPointAndByKind) {
  ZkFlowRecord flow{};
  flow.header.kind_flags = 1;
  int32_t index = 9;
  uint32_t found = 9;
  // Without a table the point lookup fails, while the lookup by kind succeeds and reports 0.
  EXPECT_EQ(lay_region_at_point(f_.ctx(), &flow, 0, &index), -255);  // no table
  EXPECT_EQ(lay_region_find_by_kind(f_.ctx(), &flow, 1, &found), 0);
  EXPECT_EQ(found, 0u);

  RegionTable* table = lay_region_table_alloc(f_.ctx());
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(eng_ptrarray_init(f_.ctx(), &table->records, 2, 2), 0);
  TextRegionRecord* text = lay_text_region_alloc(f_.ctx());
  ASSERT_EQ(lay_text_region_init(f_.ctx(), text), 0);
  EXPECT_EQ(text->base.kind, 1);
  EXPECT_EQ(text->base.scale_a.num, 1);
  EXPECT_EQ(text->base.scale_b.den, 1);
  text->base.box[0] = 10, text->base.box[1] = 20, text->base.box[2] = 30, text->base.box[3] = 40;
  // The region owns this colour block, so freeing the table has to release it with the record.
  text->background = static_cast<uint8_t*>(eng_pool_alloc(f_.pool(), 3));
  RegionRecord* object = lay_region_alloc(f_.ctx());
  ASSERT_EQ(lay_region_init(f_.ctx(), object), 0);
  object->kind = 3;
  object->box[0] = 0, object->box[1] = 0, object->box[2] = 100, object->box[3] = 100;
  eng_array_append(f_.ctx(), &table->records, text);
  eng_array_append(f_.ctx(), &table->records, object);
  flow.region_table = table;
  // Packs the inline coordinate into the low 16 bits and the block one into the high 16: (10, 20)
  // gives 20 x 65536 + 10 = 1310730. The casts to uint16_t keep a negative inline value from
  // spilling into the other half.
  auto point = [](int32_t in, int32_t bl) { return uint32_t(uint16_t(in)) | uint32_t(uint16_t(bl)) << 16; };
  // Box edges count as inside, and where both boxes hold the point the earlier record answers.
  // (30, 40) is the text box's far corner and gives 0, (31, 40) is left to the object and gives 1,
  // and (101, 5) misses both and gives -1, still with a return of 0.
  struct {
    int32_t in, bl, index;
  } cases[] = {{10, 20, 0}, {30, 40, 0}, {31, 40, 1}, {20, 41, 1}, {100, 100, 1}, {101, 5, -1}, {-1, 5, -1}};
  for (const auto& c : cases) {
    ASSERT_EQ(lay_region_at_point(f_.ctx(), &flow, point(c.in, c.bl), &index), 0);
    EXPECT_EQ(index, c.index) << c.in << "," << c.bl;
  }
  EXPECT_EQ(lay_region_find_by_kind(f_.ctx(), &flow, 3, &found), 0);
  EXPECT_EQ(found, 1u);
  EXPECT_EQ(lay_region_find_by_kind(f_.ctx(), &flow, 2, &found), 0);
  EXPECT_EQ(found, 0u);
  flow.header.kind_flags = 8;  // only text flows have regions
  EXPECT_EQ(lay_region_at_point(f_.ctx(), &flow, 0, &index), -255);
  EXPECT_EQ(lay_region_find_by_kind(f_.ctx(), &flow, 3, &found), 0);
  EXPECT_EQ(found, 0u);
  EXPECT_EQ(lay_region_table_free(f_.ctx(), table), 0);  // the records and the colour go too

  RegionRecord* lone = lay_region_alloc(f_.ctx());
  // This second init must also leave a record that can be given back to the pool, here through the
  // discard call.
  lay_region_init_alt(lone);
  EXPECT_EQ(lay_region_discard(f_.ctx(), lone), 0);
  TextRegionRecord* plain = lay_text_region_alloc(f_.ctx());
  lay_text_region_init(f_.ctx(), plain);
  // No background was set this time, so the free has to cope with a region that owns no colour.
  EXPECT_EQ(lay_text_region_free(f_.ctx(), plain), 0);
}

}  // namespace
