// The image page's area layout record: creation on a view, member reads
// bounded by the area count, refusals in the view's result words.
#include <gtest/gtest.h>

#include "engine/base/zkbase.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "tests/engine/support/EngineFixture.h"

namespace {

// Copies the values into a block from the fixture's own pool, so that a record can own it and
// cmd_layout_record_free can give it back. The block holds exactly the listed values, {3, 5} as
// uint16_t taking 4 bytes, so a read at the area count would pass its end.
template <class T>
T* pool_array(zktest::EngineFixture& f, std::initializer_list<T> values) {
  auto* a = static_cast<T*>(eng_pool_alloc(f.pool(), static_cast<uint32_t>(values.size() * sizeof(T))));
  std::copy(values.begin(), values.end(), a);
  return a;
}

TEST(LayoutRecord, MembersReadBackAndAreasStopAtTheCount) {
  zktest::EngineFixture f;
  // Taken before the record is made, so the check at the end covers the record as well as its
  // blocks.
  const uint32_t used = f.pool()->used;
  TypedRecord172* r = cmd_layout_record_new(f.ctx());
  ASSERT_NE(r, nullptr);
  r->area_count = 2;
  r->current_area = 2;
  r->current_flags = 7;
  r->page_flags = 0x41;
  r->at_end = 1;
  r->blocks[kLayoutClasses] = pool_array<uint16_t>(f, {3, 5});
  r->blocks[kLayoutName] = pool_array<uint16_t>(f, {'B', 0});
  // Fills four consecutive blocks with one value per area: A is {10, -20}, B {11, -21}, C {12,
  // -22} and D {13, -23}. Every value differs, so a getter that reads the wrong block or area is
  // caught, and the negative ones show that reads are signed.
  for (uint32_t i = 0; i < 4; ++i)
    r->blocks[kLayoutValueA + i] = pool_array<int16_t>(f, {static_cast<int16_t>(10 + i), static_cast<int16_t>(-20 - i)});

  EXPECT_EQ(cmd_layout_count_get(f.ctx(), r), 2);
  EXPECT_EQ(cmd_layout_current_get(f.ctx(), r), 2);
  EXPECT_EQ(cmd_layout_flags_get(f.ctx(), r), 7);
  EXPECT_EQ(cmd_layout_page_flags_get(f.ctx(), r), 0x41);
  EXPECT_EQ(cmd_layout_at_end_get(f.ctx(), r), 1);
  EXPECT_EQ(cmd_layout_name_get(f.ctx(), r)[0], 'B');
  EXPECT_EQ(cmd_layout_area_class_get(f.ctx(), r, 1), 5);
  EXPECT_EQ(cmd_layout_area_value_a_get(f.ctx(), r, 0), 10);
  EXPECT_EQ(cmd_layout_area_value_b_get(f.ctx(), r, 1), -21);
  EXPECT_EQ(cmd_layout_area_value_c_get(f.ctx(), r, 0), 12);
  EXPECT_EQ(cmd_layout_area_value_d_get(f.ctx(), r, 1), -23);
  EXPECT_EQ(f.viewer()->last_result, 0);

  // The index equal to the count reads nothing past the arrays.
  EXPECT_EQ(cmd_layout_area_class_get(f.ctx(), r, 2), 0);
  EXPECT_EQ(f.viewer()->last_result, ZK_ERR_ARGUMENT);
  // Reset by hand so that the next refusal is seen to set it again.
  f.viewer()->last_result = 0;
  EXPECT_EQ(cmd_layout_area_value_d_get(f.ctx(), r, 255), 0);
  EXPECT_EQ(f.viewer()->last_result, ZK_ERR_ARGUMENT);

  // Freeing gives every block back.
  EXPECT_EQ(cmd_layout_record_free(f.ctx(), r), 0);
  EXPECT_EQ(f.pool()->used, used);
}

TEST(LayoutRecord, EmptyAndForeignRecordsAreRefused) {
  zktest::EngineFixture f;
  TypedRecord172* r = cmd_layout_record_new(f.ctx());
  ASSERT_NE(r, nullptr);
  // No areas: every per-area read is refused, the rest reads zero.
  EXPECT_EQ(cmd_layout_count_get(f.ctx(), r), 0);
  EXPECT_EQ(cmd_layout_name_get(f.ctx(), r), nullptr);
  f.viewer()->last_result = 0;
  EXPECT_EQ(cmd_layout_area_value_a_get(f.ctx(), r, 0), 0);
  EXPECT_EQ(f.viewer()->last_result, ZK_ERR_ARGUMENT);

  TypedRecord172 foreign{};
  foreign.type = 190;
  // A nonzero count, so the 0 read back shows that the type was checked before the field was used.
  foreign.area_count = 3;
  f.viewer()->last_result = 0;
  EXPECT_EQ(cmd_layout_count_get(f.ctx(), &foreign), 0);
  EXPECT_EQ(f.viewer()->last_result, ZK_ERR_ARGUMENT);
  EXPECT_EQ(cmd_layout_current_get(f.ctx(), nullptr), 0);
  EXPECT_EQ(cmd_layout_name_get(f.ctx(), nullptr), nullptr);
  // This record lives on the stack and not in the pool, so it must be refused before anything is
  // released.
  EXPECT_EQ(cmd_layout_record_free(f.ctx(), &foreign), ZK_ERR_ARGUMENT);
  EXPECT_EQ(cmd_layout_record_free(f.ctx(), r), 0);

  zktest::EngineFixture no_view(0, false);
  EXPECT_EQ(cmd_layout_record_new(no_view.ctx()), nullptr);
  // With no view and no record this getter answers 1, unlike the count and current-area getters,
  // which fall back to 0.
  EXPECT_EQ(cmd_layout_at_end_get(no_view.ctx(), nullptr), 1);
}

}  // namespace
