// The host's codes for style blocks, page kinds and image-page areas.
#include "engine/command/zkcommand.h"

namespace {

// Turns the scale round: 1 gives 4 and 4 gives 1. From 5 up the result is 0, so the subtraction
// cannot wrap below zero.
uint16_t level_code(uint16_t v) { return v < 5 ? static_cast<uint16_t>(5 - v) : 0; }

uint16_t spacing_code(uint16_t v) {
  switch (v) {
    case 1: return 4;
    case 3: return 3;
    case 5: return 2;
    default: return 0;
  }
}

// A present mode, its variant flag and its direction: the four codes 1 to 4.
uint16_t four_way(bool present, bool first_half, bool variant, uint16_t high, uint16_t high_variant,
                  uint16_t low, uint16_t low_variant) {
  if (!present) return 0;
  if (first_half) return variant ? high_variant : high;
  return variant ? low_variant : low;
}

}  // namespace

// The codes are built in a local block and copied out at the end, so an error return leaves the
// caller's codes untouched.
int32_t cmd_item_style_codes(const ItemStyleBlock* block, ItemStyleCodes* codes) {
  if (block == nullptr || codes == nullptr) return -252;
  const uint16_t f = block->flags;
  ItemStyleCodes c{};
  if (f & 0x200) {
    // The byte is only checked when flag 0x200 says it is present.
    if (block->switch_byte > 1) return -255;
    c.switch_code = block->switch_byte == 0 ? 3 : 1;
  }
  // Flags 0x0C with an odd direction give 4; flag 0x04 alone with an even one gives 1.
  c.direction_mode = four_way(f & 0x04, block->direction & 1, f & 0x08, 3, 4, 1, 2);
  if ((f & 0x01) && block->mode >= 1 && block->mode <= 4) c.mode_value = static_cast<uint16_t>(block->mode);
  if (f & 0x40) c.level_a = level_code(block->level_a);
  if (f & 0x10) c.level_b = level_code(block->level_b);
  if (f & 0x20) c.spacing_code = spacing_code(block->spacing);
  // An absent size is 0xFFFF, where the other codes use 0.
  c.size_code = (f & 0x80) ? block->size : 0xFFFF;
  c.pair_mode = four_way(f & 0x400, block->pair_byte != 0, f & 0x800, 1, 2, 3, 4);
  *codes = c;
  return 0;
}

// Both choices come from the flags word here: 0x14 gives direction 4, 0x1C gives 2. Either output
// may be null.
void cmd_flow_alternate_modes(uint16_t flags, uint16_t* direction_mode, uint16_t* pair_mode) {
  if (direction_mode) *direction_mode = four_way(flags & 0x04, flags & 0x10, flags & 0x08, 4, 2, 3, 1);
  if (pair_mode) *pair_mode = four_way(flags & 0x100, flags & 0x400, flags & 0x200, 4, 2, 3, 1);
}

int32_t cmd_page_class_of_kind(int32_t kind) {
  switch (kind) {
    case 0: return 1;
    case 1: return 2;
    case 2:
    case 3:
    case 5: return 4;
    case 4: return 32;
    default: return 0;
  }
}

uint16_t cmd_layout_area_flags(bool current, bool first_pair, bool second_pair, bool third_pair) {
  if (!current) return 0;
  // With the first two pairs set this is 3 + 4 = 7.
  return static_cast<uint16_t>((first_pair ? 3 : 1) + (second_pair ? 4 : 0) + (third_pair ? 8 : 0));
}
