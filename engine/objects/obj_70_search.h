// The selected text of a page, selecting nodes by name, and text search.
#pragma once

#include <cstdint>

#include "engine/zkengine.h"

// The selected characters of the displayed page as a 0-terminated 16-bit
// string. Every capacity is in 16-bit units including the terminator; a
// surrogate pair goes in whole or not at all. The appenders answer what
// they added in bytes (0 when nothing fits); the collectors the number of
// characters, at most limit / remaining.
struct GlyphEntry;
int obj_selected_text(ZkEngineContext* ctx, DocumentRecord* document, uint16_t* out, uint32_t capacity,
                      int32_t limit);
int obj_group_selected_text(ZkEngineContext* ctx, uint16_t* out, uint32_t capacity, int32_t remaining,
                            ContentNode* group);
int obj_append_run_char(uint16_t* out, uint32_t capacity, const ContentNode* run);
int obj_append_code_unit(ZkEngineContext* ctx, uint16_t* out, uint32_t capacity, uint16_t unit, int32_t* out_size);
int obj_append_entry_char(ZkEngineContext* ctx, uint16_t* out, uint32_t capacity, const GlyphEntry* entry);

// Selecting document nodes by name instead of by point: a node's unit
// (group child or text character), the line showing it, the runs of its
// element, highlighting them and extending the selection to a unit. Line
// numbers are 0x7FFFFFFF when no composed line holds the node.
int obj_node_unit(ContentNode* node, int32_t index, ContentNode** out_node, int32_t* out_index);
int obj_unit_is_highlighted(const ContentNode* node, int32_t index, int32_t* flag);
int obj_node_line_number(ZkEngineContext* ctx, DocumentRecord* document, const ContentNode* node, int32_t* out);
int obj_run_index_in_line(const ZkPtrArray* lines, int32_t number, const ContentNode* node);
int obj_collect_node_runs(ZkEngineContext* ctx, const ZkPtrArray* lines, ZkPtrArray* list, int32_t number,
                          int32_t run_index);
int obj_list_end_unit(const ZkPtrArray* lines, const ZkPtrArray* list, int32_t first, int32_t* out_number,
                      ContentNode** out_node, int32_t* out_index);
int obj_selection_set_start_node(ZkEngineContext* ctx, DocumentRecord* document, ContentNode* node, int32_t index);
int obj_select_node(ZkEngineContext* ctx, DocumentRecord* document, ContentNode* node);
int obj_highlight_list(ZkEngineContext* ctx, DocumentRecord* document, ZkPtrArray* list);
int obj_unhighlight_list(ZkEngineContext* ctx, DocumentRecord* document, ZkPtrArray* list);
int obj_redraw_selection(ZkEngineContext* ctx, DocumentRecord* document);
int obj_highlight_selection(ZkEngineContext* ctx, DocumentRecord* document);
int obj_highlight_anchor_unit(ZkEngineContext* ctx, DocumentRecord* document);
int obj_extend_selection_to(ZkEngineContext* ctx, DocumentRecord* document, ContentNode* node, int32_t index);
// The second extend command: nothing when the target is lit already; a group
// target is taken whole, the anchor on its last child.
int obj_extend_selection_to_b(ZkEngineContext* ctx, DocumentRecord* document, ContentNode* node, int32_t index);

// Text search: a hit's place, the state a document holds while a search is
// open (the last key and a ring of the latest hits for stepping back and
// forth without searching), and marking a hit on the displayed page.
struct SearchHitPosition {
  int32_t flow_id;
  int32_t first;  // -1 none, -2 a remembered failure to find
  int32_t last;
};
struct SearchRingEntry {
  int32_t flow_id;
  int32_t first;  // -1 empty
  int32_t last;
  uint8_t flags;  // search flags of the find, 0x80 as the matcher left it
};
inline constexpr uint32_t kSearchRingSize = 11;
struct SearchState {
  uint32_t mode;
  int32_t current;  // ring index, -1 none
  void* text_buffer;
  char* key;  // the last key searched, on the engine pool; null none
  uint32_t reserved[2];
  SearchHitPosition last_position;
  SearchRingEntry ring[kSearchRingSize];
  void* current_flow;
  uint32_t recording[2];  // [1] == 1: hits go into the ring
  uint64_t item_mark;
  int32_t loaded_flow_id;
  uint32_t loaded;
  uint32_t saved_position;
};
int obj_search_reset_hits(ZkEngineContext* ctx, SearchState* state);
int obj_search_close(ZkEngineContext* ctx);
int obj_search_mark_hit(ZkEngineContext* ctx, const SearchHitPosition* hit, int32_t set);

// Finding hits: the search key in the two 8-bit forms the flows are written
// in, the paragraph text a markup flow is searched in, the text around a
// hit, and the find that steps from hit to hit.
struct SearchKeyChar {
  uint32_t length;  // bytes
  uint32_t offset;
};
struct SearchKeyForm {
  uint8_t* bytes;  // 0-terminated
  uint32_t size;
  SearchKeyChar* chars;
  uint32_t count;
};
struct SearchCharEntry {
  uint8_t flags;  // 0x10: shown as a white square in the context text
  uint8_t length;
  uint16_t reserved;
  int32_t position;  // text position of the character's first byte
  uint32_t offset;   // into the buffer's text
  uint32_t spare;
};
static_assert(sizeof(SearchCharEntry) == 16);
struct SearchTextBuffer {
  uint8_t* text;
  uint32_t text_capacity;
  SearchCharEntry* chars;
  uint32_t char_capacity;
  uint32_t char_count;
  uint32_t text_length;
  uint32_t encoding;  // ENC_UTF8 or ENC_SHIFT_JIS
};
struct SearchResultText {
  uint16_t* before;
  uint16_t* hit;
  uint16_t* after;
};
int obj_search_text_new(ZkEngineContext* ctx, SearchResultText** out);
int obj_search_text_init(SearchResultText* text);
int obj_search_text_free(ZkEngineContext* ctx, SearchResultText* text);
// Stores -255 in the context's error word for a null pointer.
void obj_arg_check(ZkEngineContext* ctx, const void* pointer);
// 1: stop the search.
using SearchAbortPoll = int (*)(ZkEngineContext* ctx);
// Flags: 0x01 forward, 0x02 skip the hit at the position, 0x10 continue
// from the caller's position (251: a plain text ended inside a match).
// 0 found (io written), 250 none, -255 failure, -17 out of memory.
int obj_search_find(ZkEngineContext* ctx, const uint16_t* key, SearchHitPosition* io, uint32_t flags);
int obj_search_prepare_key(ZkEngineContext* ctx, const uint16_t* key, const SearchHitPosition* position,
                           SearchHitPosition* out, SearchResultText* text, uint32_t flags, SearchAbortPoll poll);
int obj_search_match_flows(ZkEngineContext* ctx, const SearchKeyForm* utf8, const SearchKeyForm* sjis,
                           const SearchHitPosition* position, SearchHitPosition* out, SearchResultText* text,
                           uint32_t flags, SearchAbortPoll poll);
// One markup paragraph's characters (tags left out, entities read) into the
// buffer; 0, -255, -17.
int obj_search_paragraph_text(ZkEngineContext* ctx, SearchTextBuffer* buffer, ZkFlowRecord* flow, uint16_t block);

// Node selection by point and by text position: the unit under a device
// point (packed x low, y high) on the displayed lines, the anchor node
// selected whole, and the run starting at a position of a flow's lines.
int obj_hit_unit_at_point(ZkEngineContext* ctx, DocumentRecord* document, uint32_t point, ContentNode** out_node,
                          int32_t* out_index);
int obj_select_anchor_node(ZkEngineContext* ctx, DocumentRecord* document);
ContentNode* obj_node_at_position(ZkFlowRecord* flow, int32_t position);
