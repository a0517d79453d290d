// Region tables and the layout of a line's runs: spans, heights, ruby room,
// alignment and justification, and book text into lines.
#pragma once

#include <cstdint>

#include "engine/compose/lay_10_shared.h"
#include "engine/compose/lay_20_lines.h"
#include "engine/compose/lay_25_regions.h"
#include "engine/zkengine.h"

// ------------------------------------------------ regions

RegionRecord* lay_region_alloc(ZkEngineContext* ctx);
int lay_region_init(ZkEngineContext* ctx, RegionRecord* record);
int lay_region_init_alt(RegionRecord* record);
int lay_region_discard(ZkEngineContext* ctx, RegionRecord* record);
TextRegionRecord* lay_text_region_alloc(ZkEngineContext* ctx);
int lay_text_region_init(ZkEngineContext* ctx, TextRegionRecord* record);
int lay_text_region_clear(ZkEngineContext* ctx, TextRegionRecord* record);
int lay_text_region_free(ZkEngineContext* ctx, TextRegionRecord* record);
RegionTable* lay_region_table_alloc(ZkEngineContext* ctx);
// Frees the table's records (text regions with their colours) and the table.
int lay_region_table_free(ZkEngineContext* ctx, RegionTable* table);
// Frees a fixed-layout table's regions and the table.
int lay_layout_free(ZkEngineContext* ctx, ZkLayoutTable* layout);
int lay_region_at_point(ZkEngineContext* ctx, const ZkFlowRecord* flow, uint32_t point, int32_t* out_index);
int lay_region_find_by_kind(ZkEngineContext* ctx, const ZkFlowRecord* flow, uint8_t kind, uint32_t* out);

// The gap after a run: 1 for an object run placed inline, else the
// section item's character spacing; -255 (bit 0x8000 set) without an item
// or for a negative spacing.
int16_t lay_run_gap(SectionItem* item, ContentNode* run, uint32_t writing_flags);

// Neighbour tests of the run drawing: 1 when the pair is drawn as one span.
using LayRunPairTest = int (*)(const ContentNode* run, const ContentNode* neighbour);
int lay_runs_any_float(const ContentNode* run, const ContentNode* neighbour);
int lay_runs_same_owner(const ContentNode* run, const ContentNode* neighbour);
int lay_runs_joinable(const ContentNode* run, const ContentNode* neighbour);
int lay_runs_joinable_text(const ContentNode* run, const ContentNode* neighbour);
int lay_run_kind_joins(const ContentNode* run, const ContentNode* neighbour);
// Largest cross extent / advance of a run array (0 when empty).
int lay_runs_max_height(const ZkPtrArray* runs, int16_t* out);
int lay_runs_max_advance(const ZkPtrArray* runs, int16_t* out);
// Block offsets from the tallest run (half of it in vertical writing) and
// inline positions from the widest, each plus the run's baseline shift.
int lay_runs_set_baseline(ZkPtrArray* runs, uint32_t writing_flags);
int lay_runs_set_inline(ZkPtrArray* runs);
// Inline end of the last ruby reading of a list, from its measure start.
int lay_line_ruby_end(const RunList* list, int32_t* out);
// A run's inline and block span; a neighbour the test joins it to makes the
// span start at the neighbour's end, covering the gap.
int lay_run_span(ZkEngineContext* ctx, const ContentNode* run, const ContentNode* neighbour, int32_t block_origin,
                 LayRunPairTest test, int32_t* out_inline_start, int32_t* out_inline_end, int32_t* out_block_start,
                 int32_t* out_block_end);
int lay_run_span_neighbour(const ContentNode* run, uint32_t packed_position, const ContentNode* neighbour,
                           int32_t neighbour_start, LayRunPairTest test, int32_t* out_inline_start,
                           int32_t* out_inline_end, int32_t* out_block_start, int32_t* out_block_end);
// Bit 0x01 when the run's character class is Latin, 0x02 when the
// neighbour's is; the out flags are 1 in vertical writing for each run
// that was classified.
int lay_run_pair_spacing(ZkEngineContext* ctx, const ContentNode* run, const ContentNode* neighbour,
                         int32_t* out_run_flag, int32_t* out_neighbour_flag);
// A run's span from an explicit position, joined to the neighbour unless
// just one of the two is Latin, then widened to the limits (0x7FFF and
// 0x8000: none).
int lay_run_span_at(ZkEngineContext* ctx, const ContentNode* run, uint32_t packed_position,
                    const ContentNode* neighbour, int32_t neighbour_start, int32_t limit_start, int32_t limit_end,
                    LayRunPairTest test, int32_t* out_inline_start, int32_t* out_inline_end, int32_t* out_block_start,
                    int32_t* out_block_end);
// Lays a line holding one object run into a box, centred.
int lay_line_single_object(ZkEngineContext* ctx, LineRecord* line, ResourceRef* resource, int16_t box_width,
                           int16_t box_height, uint32_t writing_flags);

// 1 when both runs are tied (two text runs never are); -255 for a null run.
int lay_runs_tied(const RunList* list, const ContentNode* a, const ContentNode* b);
// 1 in out_flag when the last run ends past measure_end.
int lay_line_overflows(const RunList* list, int32_t* out_flag);
// Objects inside a run (groups summed); -1 for a missing child.
int32_t lay_node_count_objects(const ContentNode* run);
int lay_line_text_last(LineRecord* line);
// Line height and depth from the runs (floats left out), then block offsets.
int lay_line_vertical_metrics(ZkEngineContext* ctx, RunList* list);
// The line-height rule: the target extent for a mode (-1 for mode 0), and
// the spacing that brings a line up to it.
int lay_line_height_target(uint8_t mode, int16_t per_mille, int16_t fixed_height, int16_t natural_height,
                           int16_t content_height, int32_t* out_target);
int lay_line_fit_height(ZkEngineContext* ctx, LineRecord* line, int32_t target);
// Block room ruby needs above / below a line, when the layout flags
// reserve it (0x02/0x10 above, 0x04/0x20 below).
int lay_line_ruby_space_before(ZkEngineContext* ctx, const DocumentRecord* doc, const LineRecord* line,
                               int32_t* out);
int lay_line_ruby_space_after(ZkEngineContext* ctx, const DocumentRecord* doc, const LineRecord* line,
                              int32_t* out);
// Widens the spacing after a line that starts with a float taller than it,
// once the next line without a float follows.
int lay_line_after_object_line(ZkEngineContext* ctx, ZkFlowRecord* flow, ZkPtrArray* lines, LineRecord* line);
// The object bits of a line's flags (0x08, 0x20, 0x40, 0x80, 0x100 and the
// inline object's alignment 0x200..0x800) and page flag 0x04, from its runs.
int lay_line_update_object_flags(LineRecord* line);
// The block range a line's glyphs ink (objects and spacers left out);
// an empty line inks its whole extent when it ends a paragraph, else none.
int lay_line_ink_range(ZkEngineContext* ctx, ZkFlowRecord* flow, LineRecord* line);
// Block offsets of a finished line's runs from its depth, objects aligned
// by their placement bits (0x04 bottom, 0x10 raised by the text ascent
// when the line has aligned objects), and the height that covers them.
int lay_line_block_metrics(ZkEngineContext* ctx, RunList* list, uint32_t writing_flags);
// Inline alignment of a finished line by its run list's alignment mode.
int lay_line_align(ZkEngineContext* ctx, LineRecord* line);
// Stretches a finished line so that its last unit ends at measure_end,
// when its alignment mode asks for it (next null: the flow's last line).
int lay_line_justify(ZkEngineContext* ctx, RunList* list, const RunList* previous, const RunList* next);
// Justifies every line of the paragraph that ends with the line at
// last_index, in order, each with its neighbours.
int lay_lines_justify_paragraph(ZkEngineContext* ctx, ZkPtrArray* lines, uint32_t last_index);
// Collapses a space at the start or end of a line that stands between two
// tied text runs across the line break; the other runs follow by the
// line's alignment.
int lay_line_trim_spaces(RunList* list, const RunList* previous, const RunList* next);

// Ordinary book text into the flow's lines: up to 1,023 bytes go to the
// piece builder at once, longer text in pieces cut where a line may break.
// The first failure of a piece is returned.
int lay_text_append(ZkEngineContext* ctx, ZkFlowRecord* flow, ZkPtrArray* lines, const uint8_t* data, int32_t length,
                    int32_t style_word, int32_t base_pos);
// Places member index of a group: after the previous member inline, and
// above the group (flag 0x02) or below it with a one-unit gap in vertical
// writing.
int lay_member_offsets(ZkEngineContext* ctx, ContentNode* run, uint32_t flags, ContentNode* group, int32_t index);
// The single-line result of an external-character definition: the
// stream's trailing values and the composed line.
struct EcharResult {
  int32_t first;
  int32_t second;
  int16_t third;
  RunList runs;
};
// Composes an external-character definition stream (docs/engine-formats.md)
// into the result's single line of run_len units: alternative texts, the
// geta mark when nothing was produced, an ellipsis when cut; the stream's
// trailing values into first, second (none for kind_code 353) and third.
// -255 for a malformed or truncated stream or records nested past 8.
int lay_echar_stream_compose(ZkEngineContext* ctx, uint32_t mode, const uint8_t* stream, int64_t size,
                             FontRecord* font, int16_t run_len, int16_t height, int32_t run_pos, EcharResult* result,
                             int32_t kind_code);
// Clears a result and readies its line (-252 for none); frees the line's
// runs (-255 when that fails or for none).
int lay_echar_result_init(ZkEngineContext* ctx, EcharResult* result);
int lay_echar_result_free(ZkEngineContext* ctx, EcharResult* result);
// Where the piece of a long text that begins at start ends: after the first
// character that brings it to 1,025 bytes or more at a break place.
int64_t lay_text_piece_end(const DocumentRecord* doc, const ZkFlowRecord* flow, const uint8_t* data, int64_t length,
                           int64_t start);
// The inline room past a column's end that hanging characters may use.
int lay_objplace_hang_room(ZkEngineContext* ctx, SectionItem* item, void* placement, int32_t* out_room);
