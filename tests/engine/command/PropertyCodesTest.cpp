// The host's codes of style blocks, page kinds and image-page areas.
#include <gtest/gtest.h>

#include "engine/command/zkcommand.h"

namespace {

// The result starts zeroed and a failed conversion is recorded without stopping the test, so use
// this helper where the conversion should succeed. The failure cases call cmd_item_style_codes
// directly.
ItemStyleCodes codes_of(const ItemStyleBlock& block) {
  ItemStyleCodes c{};
  EXPECT_EQ(cmd_item_style_codes(&block, &c), 0);
  return c;
}

// Every field set here would give a code if its flag were set, so the neutral codes show that the
// flags decide and not the values.
TEST(PropertyCodes, StyleFlagsOffGiveNeutralCodes) {
  ItemStyleBlock b{};
  b.direction = 1, b.mode = 2, b.level_a = 1, b.level_b = 1, b.spacing = 1, b.size = 12, b.switch_byte = 9;
  b.pair_byte = 1;
  const ItemStyleCodes c = codes_of(b);
  EXPECT_EQ(c.direction_mode, 0);
  EXPECT_EQ(c.mode_value, 0);
  EXPECT_EQ(c.level_a, 0);
  EXPECT_EQ(c.level_b, 0);
  EXPECT_EQ(c.spacing_code, 0);
  // Size is the one code here whose neutral value is not 0.
  EXPECT_EQ(c.size_code, 0xFFFF);
  EXPECT_EQ(c.switch_code, 0);  // the bad byte only counts under its flag
  EXPECT_EQ(c.pair_mode, 0);
}

TEST(PropertyCodes, StyleValueTables) {
  ItemStyleBlock b{};
  // The direction and pair flags (0x04, 0x08, 0x400, 0x800) are left out; the next test covers
  // them.
  b.flags = 0x01 | 0x10 | 0x20 | 0x40 | 0x80 | 0x200;
  // Levels 0 to 4 count down as 5 minus the level, so 0 gives 5 and 3 gives 2, while 5 and 9 give
  // 0. Spacing has codes for 1, 3 and 5 alone.
  const struct {
    int32_t mode;
    uint16_t level, spacing;
    uint8_t switch_byte;
    uint16_t mode_value, level_code, spacing_code, switch_code;
  } rows[] = {
      {1, 0, 1, 0, 1, 5, 4, 3}, {4, 4, 3, 1, 4, 1, 3, 1}, {5, 5, 5, 0, 0, 0, 2, 3},
      {0, 9, 2, 1, 0, 0, 0, 1}, {-1, 3, 0, 0, 0, 2, 0, 3},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.mode);
    b.mode = r.mode, b.level_a = r.level, b.level_b = r.level, b.spacing = r.spacing, b.switch_byte = r.switch_byte;
    b.size = 7;
    const ItemStyleCodes c = codes_of(b);
    EXPECT_EQ(c.mode_value, r.mode_value);
    EXPECT_EQ(c.level_a, r.level_code);
    EXPECT_EQ(c.level_b, r.level_code);
    EXPECT_EQ(c.spacing_code, r.spacing_code);
    EXPECT_EQ(c.switch_code, r.switch_code);
    EXPECT_EQ(c.size_code, 7);
  }
}

TEST(PropertyCodes, DirectionAndPairModes) {
  // Direction 0 gives 1 and a nonzero one gives 3; flag 0x08 adds one. The pair byte goes the
  // other way, 0 giving 3 and nonzero 1, and 0x800 adds one.
  const struct {
    uint16_t flags;
    int16_t direction;
    uint8_t pair_byte;
    uint16_t direction_mode, pair_mode;
  } rows[] = {
      {0x04 | 0x400, 0, 0, 1, 3},
      {0x04 | 0x08 | 0x400 | 0x800, 0, 0, 2, 4},
      {0x04 | 0x400, 1, 1, 3, 1},
      {0x04 | 0x08 | 0x400 | 0x800, 3, 2, 4, 2},
      {0x08 | 0x800, 1, 1, 0, 0},  // variants without their mode flag
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.flags);
    ItemStyleBlock b{};
    b.flags = r.flags, b.direction = r.direction, b.pair_byte = r.pair_byte;
    const ItemStyleCodes c = codes_of(b);
    EXPECT_EQ(c.direction_mode, r.direction_mode);
    EXPECT_EQ(c.pair_mode, r.pair_mode);
  }
}

TEST(PropertyCodes, BadSwitchByteFailsAndLeavesCodes) {
  ItemStyleBlock b{};
  b.flags = 0x200 | 0x80;
  b.switch_byte = 2;
  ItemStyleCodes c{};
  // A planted value: writing the size would leave 0 or 0xFFFF here, so 42 proves that a failure
  // writes no partial result.
  c.size_code = 42;
  EXPECT_EQ(cmd_item_style_codes(&b, &c), -255);
  EXPECT_EQ(c.size_code, 42);
  EXPECT_EQ(cmd_item_style_codes(nullptr, &c), -252);
  EXPECT_EQ(cmd_item_style_codes(&b, nullptr), -252);
}

TEST(PropertyCodes, FlowAlternateModes) {
  // Here flags alone choose the code: 0x04 gives 3, 0x08 turns it to 1, and 0x10 adds one, so 0x04
  // with 0x18 gives 2.
  const struct {
    uint16_t flags, direction_mode, pair_mode;
  } rows[] = {
      {0, 0, 0},           {0x04, 3, 0},        {0x04 | 0x08, 1, 0}, {0x04 | 0x10, 4, 0},
      {0x04 | 0x18, 2, 0}, {0x100, 0, 3},       {0x100 | 0x200, 0, 1},
      {0x100 | 0x400, 0, 4}, {0x100 | 0x600, 0, 2},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.flags);
    // Starting from 99 shows that both outputs are written even when the code is 0.
    uint16_t direction = 99, pair = 99;
    cmd_flow_alternate_modes(r.flags, &direction, &pair);
    EXPECT_EQ(direction, r.direction_mode);
    EXPECT_EQ(pair, r.pair_mode);
  }
}

TEST(PropertyCodes, PageClassesAndAreaFlags) {
  // Indexed by kind. Kinds 6 and 7 have no class and give 0, as do values outside the table.
  const int32_t classes[] = {1, 2, 4, 4, 32, 4, 0, 0};
  for (int32_t kind = 0; kind < 8; ++kind) EXPECT_EQ(cmd_page_class_of_kind(kind), classes[kind]) << kind;
  EXPECT_EQ(cmd_page_class_of_kind(-1), 0);
  EXPECT_EQ(cmd_page_class_of_kind(255), 0);

  // The first argument gates the rest: without it the result is 0 whatever the others say. With
  // it, 13 is 1 + 4 + 8 and 15 adds the 2 of the second argument.
  EXPECT_EQ(cmd_layout_area_flags(false, true, true, true), 0);
  EXPECT_EQ(cmd_layout_area_flags(true, false, false, false), 1);
  EXPECT_EQ(cmd_layout_area_flags(true, true, false, false), 3);
  EXPECT_EQ(cmd_layout_area_flags(true, false, true, true), 13);
  EXPECT_EQ(cmd_layout_area_flags(true, true, true, true), 15);
}

}  // namespace
