// Text selection: its snapshot, word places and the selected text.
#pragma once

#include <cstdint>

#include "engine/zkengine.h"

// ------------------------------------------------ text selection
// The selection of a section item is its `selection` range: `start` is the
// start end and `end` the anchor end (line number, run, index; index -1 =
// the run as a whole), `step` the unit limit, `word` the word-class mask,
// `nodes` and `extra` the point pair. Selected units carry flag bits 0x09
// and text colour 0x9E7F on the run or its glyph entries.
struct ZkTextRangeEx;

// Selectability rules and character classes.
int lay_char_selectable_sjis(ZkEngineContext* ctx, uint32_t code, uint16_t mask, int32_t* flag);
int lay_text_char_selectable(ZkEngineContext* ctx, const ContentNode* run, int32_t index, int32_t* flag);
int lay_node_is_selectable(ZkEngineContext* ctx, const ContentNode* run, int32_t* flag);
int lay_node_kind_allowed(ZkEngineContext* ctx, const ContentNode* run);
int lay_node_is_text_like(ZkEngineContext* ctx, const ContentNode* run);
int lay_node_has_content_entries(const ContentNode* run);
int lay_char_latin_class(uint32_t code);
int lay_selection_start_class(ZkEngineContext* ctx, int32_t* out_class);
int lay_run_true_a(const ContentNode* run, int32_t index, int32_t* flag);
int lay_run_true_b(const ContentNode* run, int32_t index, int32_t* flag);
int lay_run_has_background(const ContentNode* run, int32_t index, int32_t* flag);
int lay_run_is_floated_object(const ContentNode* run, int32_t index, int32_t* flag);

// Selection record and highlighting (the current item of the document).
int lay_selection_coordinate(DocumentRecord* document, int32_t end, int16_t* coord);
int lay_position_before_selection(DocumentRecord* document, int32_t line, int16_t coord, int32_t index,
                                  int32_t* flag);
int lay_position_in_selection_a(ZkEngineContext* ctx, DocumentRecord* document, int32_t line, int32_t text_pos,
                                int32_t index, int32_t* before_start, int32_t* before_anchor);
int lay_position_in_selection_b(ZkEngineContext* ctx, DocumentRecord* document, int32_t line, int32_t text_pos,
                                int32_t index, int32_t* not_after_start, int32_t* not_after_anchor);
int lay_range_earlier_end(DocumentRecord* document, const ZkTextRangeEx* range, ContentNode** run, int32_t* index);
int lay_range_later_end(DocumentRecord* document, const ZkTextRangeEx* range, ContentNode** run, int32_t* index);
int lay_node_set_highlight(ContentNode* run, int32_t index, int on);
int lay_run_is_link(const ContentNode* run);
int lay_selection_collapse(ZkEngineContext* ctx, DocumentRecord* document);
int lay_selection_reset_to_anchor(ZkEngineContext* ctx, DocumentRecord* document);
int lay_item_anchor_is_object(ZkEngineContext* ctx, DocumentRecord* document, int32_t* flag);
int lay_selection_is_displayed(ZkEngineContext* ctx, DocumentRecord* document, int32_t* flag);
int lay_selection_clear_tail(ZkEngineContext* ctx, ZkTextRangeEx* range);

// Range walks over the composed lines of the current item.
int lay_collect_range_nodes(ZkEngineContext* ctx, DocumentRecord* document, int32_t line1, ContentNode* run1,
                            int32_t line2, ContentNode* run2, ZkPtrArray* list, int32_t* count);
int lay_range_count_units(ZkEngineContext* ctx, int32_t line1, ContentNode* run1, int32_t index1, int32_t line2,
                          ContentNode* run2, int32_t index2, int32_t* record);
int lay_object_span_ends(DocumentRecord* document, const ContentNode* run, int32_t number);
int lay_find_object_before(DocumentRecord* document, ContentNode** run, int32_t* number);
int lay_find_object_after(DocumentRecord* document, ContentNode** run, int32_t* number);
int lay_range_first_selectable(ZkEngineContext* ctx, const ZkTextRangeEx* range, int32_t* number,
                               ContentNode** run, int32_t* index);
int lay_range_scan_stub(ZkEngineContext* ctx, DocumentRecord* document, int32_t line1, ContentNode* run1,
                        int32_t index1, int32_t line2, ContentNode* run2, int32_t index2, int32_t* flag);

// Word classes and word selection at a point.
int lay_char_class(int32_t run_type, uint32_t code, uint16_t* out);
int lay_char_class_matches(DocumentRecord* document, int32_t run_type, uint32_t code, int32_t* out);
int lay_node_selectable_char(ZkEngineContext* ctx, const ContentNode* node, int32_t index, uint32_t* out);
int lay_word_class_resolve(ZkEngineContext* ctx, DocumentRecord* document, ContentNode* run, int32_t index);
// mode 8 forwards, 4 backwards; *count is the budget of further units.
int lay_word_scan(ZkEngineContext* ctx, DocumentRecord* document, ContentNode* run, int32_t index, int32_t mode,
                  ContentNode** out_run, int32_t* out_index, int32_t* count, int32_t mark, int32_t* stopped);
int lay_selection_set_start(ZkEngineContext* ctx, DocumentRecord* document, ContentNode* run, int32_t index,
                            int32_t flags);
int lay_selection_set_start_word(ZkEngineContext* ctx, DocumentRecord* document, ContentNode* run, int32_t index);

// Moving the selection by direction: mode 1 previous line, 2 next line,
// 4 previous unit, 8 next unit; *edge = 1 when the displayed page has
// nothing further.
int lay_selection_by_mode(ZkEngineContext* ctx, int32_t mode, DocumentRecord* document, int32_t* edge,
                          int32_t* limit_reached, int32_t redraw);
int lay_selection_fill_to_limit(ZkEngineContext* ctx, DocumentRecord* document);
// The caret on the first selectable unit of the displayed page (or on the
// first one of the last line that has one).
int lay_selection_place_last(ZkEngineContext* ctx, DocumentRecord* document, int32_t ignored, int32_t* placed);

// Keeping the selection across recomposition: the ends as text positions.
struct SelectionSnapshot {
  uint16_t word0;
  uint16_t viewer_type;
  int32_t start_position;   // -1: no start
  int32_t anchor_position;  // -1: no anchor
  uint8_t unused[40];
  uint16_t limit;
  uint16_t pad;
};
static_assert(sizeof(SelectionSnapshot) == 56);
int lay_selection_snapshot(ZkEngineContext* ctx, SelectionSnapshot* snapshot, int32_t* size);
int lay_selection_restore(ZkEngineContext* ctx, const SelectionSnapshot* snapshot, int32_t fit_start,
                          int32_t prefer_start, int32_t* done);
int lay_restore_find_line(ZkEngineContext* ctx, DocumentRecord* document, int32_t position, int32_t mode,
                          int32_t limit_line, LineRecord** out);
int lay_last_selectable_before(ZkEngineContext* ctx, ZkFlowRecord* flow, int32_t first, ContentNode* stop,
                               int32_t* number, ContentNode** run, int32_t* index);
int lay_run_unit_at_text_pos(ContentNode* run, int32_t position, ContentNode** out_run, int32_t* out_index);

// Line-wise stepping under viewer types 2 and 3: groups of at most 65535
// (type 2) or 1000 (type 3) children, objects and links are one unit each.
int lay_step_prev_line(ZkEngineContext* ctx, DocumentRecord* document, int32_t* edge);
int lay_step_next_line(ZkEngineContext* ctx, DocumentRecord* document, int32_t* edge);
int lay_step_prev_unit(ZkEngineContext* ctx, DocumentRecord* document, int32_t* edge);
int lay_step_next_unit(ZkEngineContext* ctx, DocumentRecord* document, int32_t* edge, int32_t* limit_reached,
                       int32_t redraw);
// Moves the start end by one unit (mode 4 or 8); nothing is redrawn.
int lay_selection_by_mode_b(ZkEngineContext* ctx, int32_t mode, DocumentRecord* document, int32_t* edge,
                            int32_t* limit_reached, int32_t ignored);
// Steps the anchor onto the next tied text run of the displayed page.
int lay_selection_next_tied_run(ZkEngineContext* ctx, DocumentRecord* document, int32_t* moved);

// Latin word steps: the selection moves onto the next (direction 1) or
// previous Latin word, scrolling the displayed range a line at a time.
int lay_select_word_step(ZkEngineContext* ctx, DocumentRecord* document, int32_t direction, int32_t* found,
                         int32_t repeat);
int lay_range_scroll_line(ZkEngineContext* ctx, DocumentRecord* document, int32_t direction, int32_t* scrolled);
// The number of the last line (direction not 1: forward from line_number)
// or the earliest line (direction 1: back to it) that fits the page's
// block extent with the given line, a line's space after left out where it
// ends the fit; line_number itself when none more fits.
int lay_lines_fit_page(ZkEngineContext* ctx, DocumentRecord* document, int32_t direction, int32_t line_number,
                       int32_t* out_number);
// A place of the word scan: line number, run and character index (-1 for
// a character run).
struct LayWordPlace {
  int32_t line_number;
  ContentNode* run;
  int32_t offset;
};
// Scans the displayed lines, widened by lines_before and lines_after, by
// word units (0x01 backward, 0x02 forward, 0x04 to the next word boundary,
// 0x08 across a word up to limit characters, 0x10 from the range's start):
// found = 1 and the place moved to the result; a stopped 0x08 scan without
// a result moves it to the last character read. -255 for a 0x08 scan
// without a start place in the range.
int lay_word_boundary_scan(ZkEngineContext* ctx, DocumentRecord* document, LayWordPlace* io_place,
                           LayWordPlace* out_far, int32_t* out_found, int32_t lines_before, int32_t lines_after,
                           int32_t* out_stop, uint32_t units, int32_t limit);

// Copying the selection: the selected text of the current item into a
// 16-bit buffer of capacity units (terminator included); -255 without a
// current item, else 0 whatever was copied.
int lay_item_selected_text(ZkEngineContext* ctx, DocumentRecord* document, uint16_t* out, uint32_t capacity);
