// Blocks of a flow, its anchor tree, writing-direction flags, pages of
// composed lines and the entries of a cursor.
#pragma once

#include <cstdint>

#include "engine/base/eng_10_pool.h"
#include "engine/base/eng_20_markup.h"
#include "engine/base/eng_45_records.h"

// ------------------------------------------------ flow blocks and lines

// The block entry k (1..block_count), loaded on demand for flow kinds 786
// and 792; null otherwise, for a failed load or a non-text record.
BlockRecord* eng_flow_block_at(ZkEngineContext* ctx, ZkFlowRecord* flow, uint16_t index);
// out = 0 when the position lies in block k (its start included, its end
// not), -1 before it, 1 after it; -255 when the block cannot be had.
int eng_flow_compare_position(ZkEngineContext* ctx, ZkFlowRecord* flow, int32_t position, uint16_t index,
                              int32_t* out);
// The block in [first, end - 1] that holds the position, by bisection; -1.
int32_t eng_flow_find_block(ZkEngineContext* ctx, ZkFlowRecord* flow, int32_t position, uint16_t first,
                            uint16_t end);
// The block of a position; when none and the document allows it, block 1
// with the position moved to its start.
int eng_flow_block_of_position(ZkEngineContext* ctx, ZkFlowRecord* flow, int32_t* position, int32_t* out_index);
int eng_flow_mark_blocks(ZkEngineContext* ctx, ZkFlowRecord* flow, int32_t a, int32_t b);
int eng_layout_mark_regions(ZkLayoutTable* layout, int32_t a, int32_t b);
int eng_layout_drop_regions(ZkEngineContext* ctx, ZkLayoutTable* layout);
int eng_flow_blocks_reinit(ZkEngineContext* ctx, ZkFlowRecord* flow);
int eng_flow_last_line_pos(const ZkFlowRecord* flow, int32_t* out);
int eng_flow_first_line_pos(const ZkFlowRecord* flow, int32_t* out);
int eng_flow_position_composed(const ZkFlowRecord* flow, int32_t position, uint32_t* out);
LineRecord* eng_flow_line_at_position(const ZkFlowRecord* flow, int32_t position);
int eng_flow_lines_have_flag(const ZkFlowRecord* flow, int32_t a, int32_t b, uint8_t mask, uint32_t* out);

// A node of a flow's anchor tree, ordered by anchor id.
struct AnchorNode {
  int32_t id;
  int32_t position;
  int32_t value;  // inline anchors only
  uint8_t colour[3];
  uint8_t has_colour;
  uint8_t display_state = 0;  // set by toggles: 2 while their shared state is on, else 1; 0 untouched
};
// Reads a part's page-object record when its document loads parts lazily
// and the part has no data yet; else 0.
int eng_part_ensure_header(ZkEngineContext* ctx, ZkContentHeader* part);
// The writing-direction flags (0x04: a direction of its own) and value
// (bit 0 set: vertical) of the document style (the direction the book fixes)
// and of a text flow (the direction its markup defaults give); 0, or -255
// when the style or the text flow is missing.
int eng_doc_style_direction(ZkEngineContext* ctx, DocumentRecord* document, uint8_t* flags, uint8_t* value);
int eng_flow_style_direction(ZkEngineContext* ctx, ZkContentHeader* flow, uint8_t* flags, uint8_t* value);
int eng_flow_line_ends_at(ZkEngineContext* ctx, const ZkFlowRecord* flow, int32_t a, int32_t b, int32_t offset);
int eng_flow_line_full_at(ZkEngineContext* ctx, const ZkFlowRecord* flow, int32_t a, int32_t b, int32_t offset);
// Page of composed lines: its current line and last position.
struct ZkLinePage {
  uint32_t current;  // index of the page's current line
  int32_t last_pos;
};
int eng_lines_drop_trailing_empty(ZkEngineContext* ctx, ZkPtrArray* lines, ZkLinePage* page);
// Aligns a composed page in the block direction (end or centre); out the
// offset given to the first line.
int eng_flow_align_page(ZkEngineContext* ctx, ZkFlowRecord* flow, int32_t* out_offset);
int eng_record_set_body_name(ZkEngineContext* ctx, ZkContentHeader* record, const char* name, uint32_t limit);
// Finds the blocks of the cursor's position and target: block_index holds
// the first in its low half, the target's in its high half.
int eng_cursor_locate(ZkEngineContext* ctx, ZkFlowCursor* cursor, ZkFlowRecord* flow);
// Queries over a cursor's entries (ObjCursorEntry): the index of the entry
// whose part is the pointer (-1 none), the part of entry i (null outside),
// the first entry whose part holds (a, b) or is empty: its part / its data.
int32_t eng_cursor_find_entry(const ZkFlowCursor* cursor, const void* part);
void* eng_cursor_entry_at(const ZkFlowCursor* cursor, uint32_t index);
void* eng_cursor_first_hit(ZkEngineContext* ctx, const ZkFlowCursor* cursor, int32_t a, int32_t b);
void* eng_cursor_first_hit_data(ZkEngineContext* ctx, const ZkFlowCursor* cursor, int32_t a, int32_t b);
// 1 when an object node (kinds 4 and 10) has a child with an entry that
// links an object; else 0.
struct ContentNode;
int eng_node_has_child_objects(const ContentNode* node);
