// Building lines: line-break rules between lines, finishing lines,
// single-line text, character entries and hit tests.
#pragma once

#include <cstdint>

#include "engine/compose/lay_10_shared.h"
#include "engine/compose/lay_20_lines.h"
#include "engine/zkengine.h"

// ------------------------------------------------ line-break rules between lines

// One rule pass on a finished line: hanging, line-start and line-end
// prohibition against its neighbours, then the overflow split; at most 20
// passes per line. removed = 1 when the line was emptied and taken out.
int lay_line_apply_break_rules(ZkEngineContext* ctx, ZkFlowRecord* flow, ZkPtrArray* lines, LineRecord* line,
                               uint32_t writing);
int lay_line_rule_pass(ZkEngineContext* ctx, ZkFlowRecord* flow, ZkPtrArray* lines, LineRecord* line,
                       uint32_t writing, int* removed);
// The last 2 - keep units of a run list as single-character runs.
int lay_runs_split_tail(ZkEngineContext* ctx, ZkFlowRecord* flow, RunList* list, int32_t keep, uint32_t writing);
// How far the host's cell of a run's last character reaches past the run's
// end: a narrow letter is drawn in at least the font's half width.
int32_t lay_cell_overhang(const ContentNode* run);
// The same for one character of the given advance in the given font.
int32_t lay_cell_overhang_of(uint32_t code, int32_t advance, const FontRecord* font);
// A measured character run at a place; narrow_override 1 / -1 forces the
// narrow class, 0 takes it from the document.
int lay_char_run_new(ZkEngineContext* ctx, ZkFlowRecord* flow, int32_t text_pos, int32_t length, int16_t inline_pos,
                     int16_t block_offset, void* owner, uint16_t code, FontRecord* font, ContentNode** out,
                     uint32_t writing, int32_t rotate, int32_t narrow_override);
// Moves the tail of from to the start of to where the rules allow a break.
int lay_line_push_out(ZkEngineContext* ctx, ZkFlowRecord* flow, ZkPtrArray* lines, LineRecord* to, LineRecord* from,
                      int32_t rules, int32_t tied);
// Inserts a run in front of a line's text; what no longer fits moves on.
int lay_line_prepend_run(ZkEngineContext* ctx, ZkPtrArray* lines, LineRecord* line, ContentNode* run,
                         StyleState* style);
// Moves the run at index of from to the end of to; the following lines'
// first runs move up while they fit.
int lay_line_pull_in(ZkEngineContext* ctx, ZkFlowRecord* flow, ZkPtrArray* lines, LineRecord* from, LineRecord* to,
                     ContentNode* run, int32_t index, int32_t rules);

// ------------------------------------------------ finishing lines

// Spacing, line height, block metrics, alignment, floats, one rule pass,
// text and ink ranges; a paragraph's last line justifies its paragraph.
// runs is the line's own run list (or null).
int lay_line_finish(ZkEngineContext* ctx, ZkFlowRecord* flow, LineRecord* line, RunList* runs, ZkPtrArray* lines,
                    uint32_t writing);
int lay_line_set_spacing(ZkEngineContext* ctx, LineRecord* line, int32_t setting);
// The height of a line without runs from the style's font, scaled per mille.
int lay_line_empty_height(ZkEngineContext* ctx, ZkFlowRecord* flow, LineRecord* line);
int lay_line_text_range(ZkEngineContext* ctx, ZkFlowRecord* flow, ZkPtrArray* lines, LineRecord* line);
int lay_line_has_attribute(const LineRecord* line, uint32_t writing, int32_t* out);

// ------------------------------------------------ single-line text

// A short UTF-8 text on one free-standing line in a font; a text that does
// not fit is cut and ends with one ellipsis. -17 when a run cannot be made.
int lay_text_single_line(ZkEngineContext* ctx, const uint8_t* text, int32_t length, FontRecord* font, int16_t height,
                         int16_t start_pen, int16_t measure_end, RunList* list, uint32_t writing);
// Every character as a run while it fits (overflow = 1 once one did not);
// the second form shows external characters by their glyph or the geta mark.
int lay_text_add_plain(ZkEngineContext* ctx, const uint8_t* text, int32_t length, FontRecord* font, RunList* list,
                       int32_t* out_overflow, uint32_t writing);
int lay_text_add_with_external(ZkEngineContext* ctx, const uint8_t* text, int32_t length, FontRecord* font,
                               RunList* list, int32_t* out_overflow, uint32_t writing);
// One external character by its glyph in the named sets: outcome 1 when
// no set holds it (added = 0, the caller shows the geta mark), 2 when its
// run was made: added = 1 when it fitted, else overflow = 1.
int lay_external_char_add(ZkEngineContext* ctx, const char* name, uint16_t code, FontRecord* font,
                          int32_t* out_added, RunList* list, int32_t* out_overflow, uint32_t writing,
                          int32_t* out_outcome);
// The run of an external character of a resolution kind, in the style's
// font under the set's name: a character run for kEcharAsCharacter, else
// the glyph's object run. fits = 1 and run = the run when it was placed;
// a run that does not fit is freed.
inline constexpr int32_t kEcharAsCharacter = 6;
int lay_external_char_run(ZkEngineContext* ctx, int32_t kind, const char* name, uint16_t code, FontRecord* font,
                          RunList* list, int32_t* out_fits, ContentNode** out_run, uint32_t writing);
// One character measured and placed at the pen when it fits, else overflow.
int lay_line_offer_char(ZkEngineContext* ctx, uint16_t code, int32_t text_pos, int32_t length, FontRecord* font,
                        RunList* list, int32_t* out_overflow, uint32_t writing);
// Ends a line with an ellipsis, dropping runs from the end until it fits;
// a line already ended so is left alone.
int lay_line_truncate_ellipsis(ZkEngineContext* ctx, FontRecord* font, RunList* list, uint32_t writing);
// The page box of a single text line (points packed inline low, block high).
int lay_text_line_box(ZkEngineContext* ctx, const SectionItem* item, const RunList* list, int16_t top,
                      int32_t* out_top_left, int32_t* out_bottom_right);

// ------------------------------------------------ character entries

// Decodes the character at *io_offset of a piece (length bytes) into a
// character run of the style (none for CR and LF; a tab or space is written
// back as a space); the apostrophe rule makes ' before a digit U+2019.
int lay_piece_scan(ZkEngineContext* ctx, ZkFlowRecord* flow, StyleState* style, uint8_t* data, int64_t length,
                   int64_t* io_offset, int32_t base_pos, ContentNode** out_run, uint16_t* out_code, int32_t* out_len,
                   int32_t apostrophe_rule);
// Characters into the style's container group: one after another inline,
// stacked in the block direction, or as the ruby reading of a ruby group.
// A container that would pass 32,767 units ends the entry with -255.
int lay_text_add_chars(ZkEngineContext* ctx, ZkFlowRecord* flow, ZkPtrArray* lines, const uint8_t* data, int32_t len,
                       uint32_t mode, int32_t base_pos);
int lay_text_add_scanned(ZkEngineContext* ctx, ZkFlowRecord* flow, ZkPtrArray* lines, const uint8_t* data,
                         int32_t len, uint32_t mode, int32_t base_pos);
int lay_text_add_collapsed(ZkEngineContext* ctx, ZkFlowRecord* flow, ZkPtrArray* lines, const uint8_t* data,
                           int32_t len, uint32_t mode, int32_t base_pos);
// One character given by its code, attached to the container or placed in
// the current line.
int lay_text_add_code(ZkEngineContext* ctx, ZkFlowRecord* flow, ZkPtrArray* lines, uint32_t mode, int32_t base_pos,
                      int32_t len, uint16_t code, int32_t mark);
// An inline object the markup layer makes from its name and attributes,
// attached to the container or placed in the current line like a code.
int lay_text_add_object(ZkEngineContext* ctx, ZkFlowRecord* flow, ZkPtrArray* lines, int32_t base_pos, int32_t len,
                        const uint8_t* name, int32_t name_len, const char** attributes, int32_t kind);
// Attaches a finished run to the style's container by its entry flags.
int lay_node_close_child(ZkEngineContext* ctx, ContentNode* run, StyleState* style, uint32_t close_mode,
                         uint32_t mode);
// A group's baseline from its lowest child, then placed in the line; a
// ruby group at its widest, cut between base characters when it is longer
// than a whole line.
int lay_group_min_block(ZkEngineContext* ctx, ZkFlowRecord* flow, ZkPtrArray* lines, StyleState* style,
                        ContentNode* group, uint32_t mode);
// Places a character, object or group run at the pen of the style's
// current line; a full line is finished and a new one opened first. On
// failure the run is not attached (the caller frees it).
int lay_run_place(ZkEngineContext* ctx, ZkFlowRecord* flow, ZkPtrArray* lines, StyleState* style, ContentNode* run,
                  uint32_t writing);

// ------------------------------------------------ hit tests

// The run under a packed point (inline low, block high) of a line whose
// top is line_top; null above the line or below its extent (unless it
// holds a float).
int lay_line_run_at_point(ZkEngineContext* ctx, const LineRecord* line, int32_t a, int32_t b, int32_t line_top,
                          uint32_t packed_point, ContentNode** out);
// The box (left, top, right, bottom; 0x8000 unset) of the run under a point
// in line coordinates, from start_run on; found = 1 when there is one.
int lay_line_hit_run(ZkEngineContext* ctx, const LineRecord* line, uint32_t point, const ContentNode* start_run,
                     int32_t mode, int16_t* out_box, int32_t* out_found);
// Walks a line's runs from start_run (forward or backward) until one holds
// the point: outcome 0 none, 1 the start run (or any without a start run),
// 3 another run.
int lay_line_visit_runs(ZkEngineContext* ctx, const LineRecord* line, uint32_t point, const ContentNode* start_run,
                        int32_t value, int16_t* box, int32_t forward, int16_t* box2, int32_t* out_outcome);
// 0 when the neighbour's decoration continues past its end unit, else 1;
// 0 for spacers and media, -255 for a text run without characters.
int lay_run_decoration_ends(const ContentNode* run, const ContentNode* neighbour);
// An object run (kind 4, or 10 for media) of a resource (one counted
// reference of its own), its placement bits and extents; -17 when it cannot
// be made. The animation form adds its frames' delays in order.
int lay_object_run_new(ZkEngineContext* ctx, int32_t kind, ResourceRef* resource, uint8_t placement, int16_t advance,
                       int16_t height, int32_t text_pos, ContentNode** out);
int lay_animation_run_new(ZkEngineContext* ctx, ResourceRef* first_frame, uint8_t placement, int16_t advance,
                          int16_t height, int32_t text_pos, const int32_t* delays_ms, int32_t frames,
                          ContentNode** out);
// The line behind a line whose float continues: the next line when it has
// no float or inline object, else (create) a new line inserted behind; a
// continuation of the same resource found there is removed first (without
// create an emptied line with lines behind it goes).
int lay_float_next_line(ZkEngineContext* ctx, ZkFlowRecord* flow, ZkPtrArray* lines, StyleState* style,
                        LineRecord* line, const ResourceRef* resource, LineRecord** out_next, uint32_t writing,
                        int32_t create);
// Removes a float continuation from index 0 of a line and gives its room
// back; the float itself (nothing consumed yet) stays. The line's share
// count drops when no run is left outside the continuation's page record
// of the flow (none given: the count stays).
int lay_float_remove_continuation(ZkEngineContext* ctx, const DocumentRecord* doc, ZkFlowRecord* flow,
                                  LineRecord* line, int32_t* out_text_pos);
