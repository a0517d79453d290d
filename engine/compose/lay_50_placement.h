// Object placement: how a flow's composed lines are laid out over the region
// boxes and column rules of a page.
#pragma once

#include <cstdint>

#include "engine/compose/lay_10_shared.h"
#include "engine/compose/lay_25_regions.h"
#include "engine/zkengine.h"

// ------------------------------------------------ object placement

// One rectangle a page offers to a flow's lines (logical coordinates).
struct RegionBox {
  int16_t inline_origin;
  int16_t block_origin;
  int16_t inline_size;
  int16_t block_size;
  int16_t phase;  // block offset of the first line, keeping the page's boxes on one line grid
};

// The rule drawn between columns.
struct ColumnRule {
  int32_t enabled;
  uint8_t alignment;  // ' ' block start, '@' block end, other centred
  uint8_t* colour;    // three bytes, owned; null = colour 0
  int32_t length;
  int32_t thickness;
  ResourceRef* image;  // tiled along the rule, released through the document's resource list
};

// One region box filled with consecutive composed lines.
struct PlacementEntry {
  int32_t index;
  int32_t sequence;
  int32_t box;
  int16_t inline_size;
  int16_t block_size;
  int16_t room;
  int32_t first_line;  // INT32_MIN unset
  int32_t last_line;
  int32_t closed;
  int32_t no_more_objects;
  int32_t direction;   // 1 appended (forwards), 0 prepended
  ZkPtrArray lines;    // LineRecord, owned by the flow's line array
  int32_t fill_flag;   // 1 ahead of a forced page start, 0 behind a forced page end
};

inline constexpr int32_t kPlaceNone = 0xFFFF;

// How a flow's lines are laid out over the region boxes of a page; the
// entries cycle through the boxes, one cycle being one page.
struct ObjectPlacement {
  int32_t kind;  // 1 single area (possibly columns), 0 several areas
  int16_t line_pitch;
  ZkPtrArray entries;  // PlacementEntry
  int16_t gap;
  int16_t column_size;
  int16_t column_length;
  int32_t box_count;
  ZkPtrArray boxes;  // RegionBox
  int32_t first_paragraph;  // kPlaceNone: none placed
  int32_t last_paragraph;
  ColumnRule* rule;
  int32_t first_entry_box;  // -1 no entries
  int32_t last_entry_box;
  int16_t half_extent;
  int32_t keep_page_flags;
  int16_t base_spacing_before;
  int16_t base_spacing_after;
};

ObjectPlacement* lay_objplace_alloc(ZkEngineContext* ctx);
int lay_objplace_init(ZkEngineContext* ctx, DocumentRecord* document, ZkFlowRecord* flow,
                      ObjectPlacement* placement);
// Empties and frees the placement (what lay_objplace_clear does).
int lay_objplace_release(ZkEngineContext* ctx, DocumentRecord* document, ObjectPlacement* placement);
int lay_objplace_entries_clear(ZkEngineContext* ctx, ObjectPlacement* placement);
PlacementEntry* lay_placement_entry_alloc(ZkEngineContext* ctx);
int lay_placement_entry_init(ZkEngineContext* ctx, PlacementEntry* entry, int32_t sequence, int32_t box,
                             int16_t inline_size, int16_t block_size, int16_t phase);
int lay_placement_entry_free(ZkEngineContext* ctx, PlacementEntry* entry);
RegionBox* lay_region_box_alloc(ZkEngineContext* ctx);
int lay_region_box_init(RegionBox* box, int16_t inline_origin, int16_t block_origin, int16_t inline_size,
                        int16_t block_size, int16_t phase);
ColumnRule* lay_column_rule_alloc(ZkEngineContext* ctx);
int lay_column_rule_init(ColumnRule* rule);
int lay_column_rule_free(ZkEngineContext* ctx, DocumentRecord* document, ColumnRule* rule);

// Region boxes: the page area split into columns, a two-page view, or the
// text regions of the flow's region table.
int lay_objplace_compose(ZkEngineContext* ctx, DocumentRecord* document, ZkFlowRecord* flow,
                         ObjectPlacement* placement);
int lay_objplace_columns(ZkEngineContext* ctx, DocumentRecord* document, ZkFlowRecord* flow,
                         ObjectPlacement* placement, int32_t origin_inline, int32_t origin_block, int32_t inline_size,
                         int32_t block_size);

// Placing composed lines into entries.
int lay_objplace_new_entry(ZkEngineContext* ctx, ObjectPlacement* placement, int32_t forwards);
int lay_objplace_reset(ZkEngineContext* ctx, ZkFlowRecord* flow, ObjectPlacement* placement);
int lay_objplace_place_lines(ZkEngineContext* ctx, ZkFlowRecord* flow, ObjectPlacement* placement, int32_t first,
                             int32_t last, int32_t forwards, int32_t* out_consumed);
int lay_objplace_place_paragraph(ZkEngineContext* ctx, ZkFlowRecord* flow, int32_t paragraph, int32_t direction,
                                 int32_t* out_consumed);
int lay_objplace_place_range(ZkEngineContext* ctx, DocumentRecord* document, ZkFlowRecord* flow,
                             ObjectPlacement* placement, int32_t first, int32_t last, int32_t forwards,
                             int32_t* out_consumed);
int lay_objplace_replace_from(ZkEngineContext* ctx, DocumentRecord* document, ZkFlowRecord* flow, int32_t line,
                              int32_t forwards, int32_t* out_consumed);

// Removing placed lines and asking the placement.
int lay_objplace_unplace_line(ZkEngineContext* ctx, ZkFlowRecord* flow, int32_t line, int32_t from_end,
                              int32_t* out_removed);
int lay_objplace_unplace_block(ZkEngineContext* ctx, ZkFlowRecord* flow, BlockRecord* block);
int lay_objplace_find_range(ZkEngineContext* ctx, const ObjectPlacement* placement, int32_t line, int32_t* out_found,
                            int32_t* out_index);
int lay_objplace_line_at(ZkEngineContext* ctx, const ObjectPlacement* placement, int32_t line, RegionBox* out_box);
int lay_region_index_by_id(ZkEngineContext* ctx, const ObjectPlacement* placement, int32_t sequence,
                           int32_t* out_index);
int lay_item_cached_anchor(ZkEngineContext* ctx, const SectionItem* item, const ObjectPlacement* placement,
                           int32_t* out_sequence);
int lay_item_last_sequence(ZkEngineContext* ctx, const SectionItem* item, const ObjectPlacement* placement,
                           int32_t* out_sequence);
int lay_objplace_box_at_point(ZkEngineContext* ctx, DocumentRecord* document, uint32_t point, int32_t* out_box,
                              uint32_t* out_origin, int32_t* out_found);
int lay_objplace_measure(ZkEngineContext* ctx, ZkFlowRecord* flow, const ObjectPlacement* placement, int32_t line,
                         int32_t* out_inline, int32_t* out_block, int32_t forwards);
int lay_objplace_measure_position(ZkEngineContext* ctx, const ObjectPlacement* placement,
                                  const TextPosition* position, int32_t* out_inline, int32_t* out_block,
                                  ZkFlowRecord* flow);
int lay_objplace_object_limit(ZkEngineContext* ctx, ZkFlowRecord* flow, int32_t object_kind, int32_t* io_size);
// Fixed-view mode only (else -1): the first line of the page holding a line;
// a page that starts on a forced page start is placed again from there.
int lay_objplace_line_of(ZkEngineContext* ctx, DocumentRecord* document, ZkFlowRecord* flow,
                         ObjectPlacement* placement, int32_t* out_first, int32_t line);
// The first entry of the displayed page whose lines hold a run (unset when none).
int lay_objplace_region_lookup(ZkEngineContext* ctx, const SectionItem* item, ZkFlowRecord* flow,
                               const ObjectPlacement* placement, const void* run, int32_t* out_entry);
// The hang room of a placement (what lay_objplace_hang_room answers).
int lay_objplace_hang_room_of(ZkEngineContext* ctx, const SectionItem* item, const ObjectPlacement* placement,
                              int32_t* out_room);

// The rule between columns from the flow's region table.
int lay_objplace_rule_get(ZkEngineContext* ctx, DocumentRecord* document, ZkFlowRecord* flow, ColumnRule* rule);

// Line-array maintenance.
int lay_para_of_line(const void* any, const ZkFlowRecord* flow, int32_t number, int32_t forward, int32_t* out);
int lay_lines_move(ZkEngineContext* ctx, ZkFlowRecord* flow, ZkPtrArray* lines, uint32_t from, uint32_t to);
int lay_lines_three_check(ZkEngineContext* ctx, ZkPtrArray* lines);
int lay_flow_scan_blocks(ZkEngineContext* ctx, ZkFlowRecord* flow);
// Object lines fitted again after a change of the page or region size;
// a fitted size equal to the current one leaves the object alone.
int lay_lines_refit_objects(ZkEngineContext* ctx, ZkFlowRecord* flow, ZkPtrArray* lines);
