// Shared pieces of the page draw walk: colours and the drawing area's clip.
#pragma once

#include <cstdint>

#include "engine/base/zkbase.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"

namespace objdraw {

inline uint16_t colour565(const uint8_t* rgb) { return rgb ? eng_rgb565(rgb[0], rgb[1], rgb[2]) : 0; }

// The page background: the settings' background bytes (white without settings).
inline uint16_t page_background(const DocumentRecord* d) {
  return d && d->style ? colour565(d->style->colour_2) : 0xFFFF;
}

// The default link colour: the settings' entry of the colour-name table;
// an index past the table reads blue.
inline uint16_t link_colour(const DocumentRecord* d) {
  constexpr uint16_t kBlue = 4;
  uint16_t index = d && d->style ? d->style->link_colour_index : kBlue;
  if (index >= sizeof kDocColourNames / sizeof kDocColourNames[0]) index = kBlue;
  return colour565(kDocColourNames[index].rgb);
}

// A run's text colour: its override, else the settings' text colour.
inline uint16_t text_colour(const DocumentRecord* d, const ContentNode* run) {
  if (run && run->colour != 1) return static_cast<uint16_t>(run->colour);
  return d && d->style ? colour565(d->style->colour_1) : 0;
}

inline int16_t low(uint32_t packed) { return static_cast<int16_t>(packed & 0xFFFF); }
inline int16_t high(uint32_t packed) { return static_cast<int16_t>(packed >> 16); }
inline uint32_t pack(int64_t inline_part, int64_t block_part) {
  return static_cast<uint16_t>(eng_saturate16(inline_part)) |
         static_cast<uint32_t>(static_cast<uint16_t>(eng_saturate16(block_part))) << 16;
}

// The drawing area inside its margins, the inline end widened by the
// line's allowance (logical, width and height as extents).
inline ZkRect16 clip_rect(const SectionItem* item) {
  const int32_t i0 = item->area[0] + item->margins[0];
  const int32_t i1 = item->area[0] + item->area[2] + item->inline_allowance - item->margins[1] - 1;
  const int32_t b0 = item->area[1] + item->margins[2];
  const int32_t b1 = item->area[1] + item->area[3] - item->margins[3] - 1;
  return ZkRect16{i0, b0, i1 - i0 + 1, b1 - b0 + 1};
}

// Origin of a box for the canvas painter, which adds the page origin
// itself: in vertical writing the block axis runs leftwards from the view's
// right edge.
inline uint32_t box_origin(const DocumentRecord* d, const SectionItem* item, int32_t block) {
  if (d->writing_mode & 1) return pack(item->area[0], block);
  const uint16_t mode = d->writing_mode < 10 ? d->writing_mode : 0;
  return pack(item->area[0], int64_t{block} - (item->page_sizes[10 + mode] - 1));
}

inline bool is_link(const ContentNode* run) {
  return run && run->owner && *static_cast<const uint8_t*>(run->owner) == 2;
}
inline bool highlighted(const ContentNode* run) { return run && (run->flags & 0x0001); }
inline bool floated(const ContentNode* run) {
  return run && (run->kind == 4 || run->kind == 10) && (run->placement_mode & 0x03);
}

// Runs that are not drawn when their top lies in the block-start margin.
inline bool clipped_at_top(int32_t kind) {
  return kind == NODE_CHAR || kind == NODE_TEXT_RUN || kind == NODE_IMAGE || kind == NODE_RUBY ||
         kind == NODE_IMAGE_STATE;
}
// The focus colour of a link: its text colour when it asks for it on frames.
inline uint16_t frame_colour(const DocumentRecord* d, const ContentNode* link) {
  if (link && (link->flags & 0x0008) && link->colour != 1) return static_cast<uint16_t>(link->colour);
  return link_colour(d);
}

inline bool unset(const PlacementEntry* e) {
  return e->room == 0 && e->first_line == INT32_MIN && e->last_line == INT32_MIN;
}
inline PlacementEntry* entry_at(const ObjectPlacement* p, uint32_t k) {
  return static_cast<PlacementEntry*>(eng_ptrarray_get(&p->entries, k));
}

}  // namespace objdraw

// The placement entries that make the page of the line `first`: from the
// entry that holds it, one per region box, ending early after a line that
// must end a page or before an unset entry. No entry holds it: -255.
int obj_placement_page(ZkPtrArray* lines, const ObjectPlacement* p, int32_t first, uint32_t* out_start,
                       uint32_t* out_count);
