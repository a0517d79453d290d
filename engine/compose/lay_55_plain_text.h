// Plain-text flows and their search, composing flows on demand and page
// boundaries.
#pragma once

#include <cstdint>

#include "engine/zkengine.h"

// ------------------------------------------------ plain-text flows

// The source of a plain-text flow is the base's file reader: its window,
// read offset, segment and ruby cursors.
using PlainTextSource = ZkFileReader;

// A small record of the plain-text composer.
struct PlainTextMark {
  int16_t kind;   // 0
  int32_t limit;  // 2147483647
  int32_t count;  // 0
};

// What a synthetic element of a plain-text line carries to its handlers.
struct PlainElementContext {
  ZkFlowRecord* flow;
  ZkPtrArray* lines;
  int32_t base_pos;
  void* element;
  int32_t counters[3];
};

// A source line longer than this is composed in pieces cut at a character start.
inline constexpr uint32_t kPlainPieceMax = 4u << 20;

int lay_plain_compose_line(ZkEngineContext* ctx, PlainTextSource* source, ZkFlowRecord* flow, ZkPtrArray* lines,
                           uint32_t mode);
// Moves pos to the start of the source line holding offset; second = that start.
int lay_plain_line_start(ZkEngineContext* ctx, PlainTextSource* source, int32_t offset, int32_t* out_start);
int lay_plain_load_window(ZkEngineContext* ctx, PlainTextSource* source, int32_t offset);
int lay_plain_measure_segment(ZkEngineContext* ctx, PlainTextSource* source);
// 0 ordinary, 1 base mark, 2 opening mark, 3 closing mark; -1 without settings.
int lay_plain_ruby_mark(ZkEngineContext* ctx, uint16_t code);
// Whether the current document reads bracket ruby in plain text now.
bool lay_plain_notation_on(ZkEngineContext* ctx);
// A Shift_JIS code that an unmarked ruby base may be made of (a kanji or an
// iteration mark).
bool lay_plain_is_kanji(uint16_t code);
int lay_plain_source_free(ZkEngineContext* ctx, PlainTextSource* source);
int lay_plain_element_begin(ZkEngineContext* ctx, void** out_element, PlainElementContext* context, ZkFlowRecord* flow,
                            ZkPtrArray* lines, int32_t base_pos);
PlainTextMark* lay_plain_mark_alloc(ZkEngineContext* ctx);
int lay_plain_mark_init(PlainTextMark* mark);
// The flow's built-in start-forbidden, end-forbidden and hanging sets, once.
int lay_rules_build_builtin(ZkEngineContext* ctx, ZkFlowRecord* flow);
// The built-in set as Shift_JIS text (ASCII as single bytes): 0 the
// start-forbidden, 1 the end-forbidden, 2 the hanging characters; null and
// 0 for another number.
const char* lay_rules_builtin_sjis(int which, uint32_t* length);
// The source size as the composer sees it (an empty file reads as one LF).
int32_t lay_plain_size(const PlainTextSource* source);

// ------------------------------------------------ plain-text search

// 1 when a two-byte character starts at index, 0 a single-byte one, 2 the
// second byte of a two-byte character.
int lay_sjis_byte_kind(const uint8_t* data, int32_t index);
// Compares a key character with a source character: 0 with out_equal, non-zero on failure.
using PlainSearchCompare = int (*)(int32_t op, const uint8_t* key_char, int32_t key_len, const uint8_t* source_char,
                                   int32_t source_len, int32_t* out_equal, int32_t reserved);
// What the text search lends a plain-text search (null: bytes compared).
struct PlainSearchState {
  PlainSearchCompare compare;
};
// The first match at or after start (forwards) or the last one beginning at
// or before it (backwards) of a NUL-terminated Shift_JIS key; -1 none. With
// flag 0x10 a match cut by the source's end (start) is partial, and the
// previous search's partial count in io_matched is examined again.
int lay_plain_search_forward(ZkEngineContext* ctx, const PlainSearchState* search, PlainTextSource* source,
                             const uint8_t* key, int32_t start, int32_t* out_pos, uint32_t flags,
                             int32_t* out_partial, int32_t* io_matched);
int lay_plain_search_backward(ZkEngineContext* ctx, const PlainSearchState* search, PlainTextSource* source,
                              const uint8_t* key, int32_t start, int32_t* out_pos, uint32_t flags,
                              int32_t* out_partial, int32_t* io_matched);
// The match of the key that begins at pos, as the page shows it: the last
// source byte it covers (ruby marks and readings inside it included) and
// the shown characters it covers (at most room - 1 bytes, NUL-terminated);
// -255 when no match begins there.
int lay_plain_match_at(ZkEngineContext* ctx, const PlainSearchState* search, PlainTextSource* source,
                       const uint8_t* key, int32_t pos, int32_t* out_last, uint8_t* shown, int32_t room,
                       int32_t* out_shown);
// The characters between source bytes from and to as the page shows them:
// the line text (with ruby notation on, its marks and readings left out),
// one LF for each line end; the first `most` of them, or with tail the
// last, as Shift_JIS in shown (at most room - 1 bytes, NUL-terminated).
int lay_plain_shown_between(ZkEngineContext* ctx, PlainTextSource* source, int32_t from, int32_t to, int32_t most,
                            int32_t tail, uint8_t* shown, int32_t room, int32_t* out_shown);

// ------------------------------------------------ composing flows on demand

// Prepares the flow (composition state, first style of the given measure)
// and composes backwards from the start of what is composed until budget
// block units are filled.
int lay_flow_begin_compose(ZkEngineContext* ctx, uint32_t mode, ZkFlowRecord* flow, void* reserved, int32_t measure,
                           int32_t budget, void* arg);
// Composes the paragraph (plain text: the source line) holding a position:
// one more at either end of the composed range, else afresh; out_line is
// the line holding the position (or the one the Part names in its place).
int lay_flow_compose_to(ZkEngineContext* ctx, uint32_t mode, ZkFlowRecord* flow, int32_t position,
                        int32_t para_index, void* arg, LineRecord** out_line);
// Corners of the flow's first text region, else of the item's page.
int lay_flow_first_region_box(ZkEngineContext* ctx, ZkFlowRecord* flow, uint32_t* out_start, uint32_t* out_end);
// One source line from its start composed at the end (forwards) or the
// front of the flow's lines and placed; the extent it took and where the
// next source line begins.
int lay_plain_compose_unit(ZkEngineContext* ctx, ZkFlowRecord* flow, int32_t start, int32_t forwards,
                           int32_t* out_consumed, int32_t* out_next);
// One paragraph parsed into the flow's lines at the end (forwards) or the
// front and placed; the extent it took.
int lay_block_compose_at(ZkEngineContext* ctx, CompositionState* state, BlockRecord* block, int32_t forwards,
                         int32_t* out_used);
// The next source line after what is composed: 1 once the extent is used
// or the source ends, 0 when more may follow, or a failure.
int lay_plain_compose_forward(ZkEngineContext* ctx, ZkFlowRecord* flow, int32_t* io_extent);
// One more paragraph (source line) at the end or the front of what is
// composed: 1 when one was composed, 0 when the flow has none left there.
int lay_flow_compose_more(ZkEngineContext* ctx, ZkFlowRecord* flow, int32_t forwards);

// ------------------------------------------------ page boundaries

// Whether the lines from (line, offset) fill extent: full, the extent left,
// the index of the first line and of the one that overflowed.
int lay_page_fits(ZkEngineContext* ctx, ZkFlowRecord* flow, int32_t first_line, int32_t offset, int32_t extent,
                  int32_t* out_full, int32_t* io_remaining, int32_t* out_first_index, int32_t* out_overflow_index);
int lay_flow_ends_section(const ZkFlowRecord* flow, int32_t* out_flag);
int lay_page_object_start(const ZkFlowRecord* flow, int32_t line, int32_t* io_offset);
// Where the page that begins at (line, offset) ends, composing on as needed.
int lay_page_end(ZkEngineContext* ctx, void* content, ZkFlowRecord* flow, int32_t first_line, int32_t* io_offset,
                 void* region, int32_t extent, int32_t* out_end_line, int32_t* out_end_offset, int32_t* out_used,
                 int32_t item_index, int32_t object_start);
// The backward twin of lay_page_fits from (line, offset); offset -1 counts the whole line.
int lay_page_fits_before(ZkEngineContext* ctx, ZkFlowRecord* flow, int32_t line, int32_t offset, int32_t extent,
                         int32_t* out_full, int32_t* out_remaining, int32_t* out_overflow_index,
                         int32_t* out_first_index);
// Where the page that ends at (line, offset) begins (offset -1 or 0: the
// line's end; -1 may come back set in front of the line's blank tail).
int lay_page_start_before(ZkEngineContext* ctx, void* content, ZkFlowRecord* flow, int32_t line, int32_t* io_offset,
                          void* region, int32_t extent, int32_t* out_start_line, int32_t* out_start_offset,
                          int32_t* out_used, int32_t item_index);
// The offset inside the cut line q at which the previous page begins.
int lay_page_start_offset(ZkEngineContext* ctx, ZkFlowRecord* flow, const LineRecord* q, int32_t line_extent,
                          int32_t used_before, int32_t extent, int32_t* out_start_line, int32_t* out_offset,
                          int32_t* out_used, uint32_t writing, const LineRecord* previous, int32_t* io_offset,
                          const LineRecord* position);
// The page before a position and where it ends.
int lay_page_bounds(ZkEngineContext* ctx, void* content, ZkFlowRecord* flow, int32_t line, int32_t offset,
                    void* region, int32_t extent, int32_t* out_start_line, int32_t* out_start_offset,
                    int32_t* out_end_line, int32_t* out_end_offset, int32_t* out_used, int32_t item_index);
// Composes and bounds the page that begins with the line holding a text
// position (x: offset into that line, y: the page extent).
int lay_page_at_position(ZkEngineContext* ctx, void* content, ZkFlowRecord* flow, int32_t x, int32_t y,
                         int32_t position, int32_t* out_line, int32_t* out_offset, int32_t* out_end_line,
                         int32_t* out_end_offset, int32_t* out_used, int32_t item_index);
