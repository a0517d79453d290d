// Notes, range geometry, the pointer event tables, viewer modes and search,
// and the phases and moves of a selection.
#pragma once

#include <cstdint>

#include "engine/command/cmd_55_lifecycle.h"
#include "engine/zkengine.h"

// ------------------------------------------------------------------ notes
// A flow's notes are its page's list in the user-data records of the item
// (UdtPage::notes, EngineRangeEntry in start order, never overlapping),
// loaded from the file on first use. A flow is named by its entry index
// plus one (a plain-text section's one flow is 1), so 0 names none.
struct UdtPage;
struct NoteFlow {
  SectionItem* item;
  ZkFlowRecord* flow;
  uint32_t index;  // the entry, and the page of the user-data records
};
inline constexpr uint32_t kNoteTextLimit = 65535;  // characters of a note's text
int32_t cmd_marker_colour_565(uint8_t red, uint8_t green, uint8_t blue);
int cmd_note_flow_by_id(ZkEngineContext* ctx, DocumentRecord* document, int32_t flow_id, NoteFlow* out);
int cmd_note_flow_of(ZkEngineContext* ctx, SectionItem* item, ZkFlowRecord* flow, NoteFlow* out);
UdtPage* cmd_note_page(ZkEngineContext* ctx, const NoteFlow& flow);
// The flow's list, loaded from the user-data file the first time.
int cmd_note_list(ZkEngineContext* ctx, const NoteFlow& flow, ZkPtrArray** out);
uint16_t* cmd_note_text_copy(ZkEngineContext* ctx, const uint16_t* text);
// The composed nodes of [start, end] (inclusive) of a flow, in reading order.
int cmd_range_collect_nodes(ZkEngineContext* ctx, ZkFlowRecord* flow, int32_t start, int32_t end, ZkPtrArray* out);
int cmd_node_last_position(ZkEngineContext* ctx, const ContentNode* node, int32_t* out);
// The characters of a range, at most limit (a surrogate pair is one); when
// the limit stops the walk, end becomes the last character's position.
int cmd_range_text_walk(ZkEngineContext* ctx, ZkFlowRecord* flow, int32_t start, int32_t* end, uint16_t* buffer,
                        uint32_t capacity, uint32_t limit, uint32_t* count);
int cmd_range_text_get(ZkEngineContext* ctx, ZkFlowRecord* flow, int32_t start, int32_t* end, uint16_t* buffer,
                       uint32_t capacity, uint32_t limit);
int cmd_range_text_length(ZkEngineContext* ctx, ZkFlowRecord* flow, int32_t start, int32_t* end, uint32_t* count);
int cmd_marker_find(const ZkPtrArray* markers, int32_t position, EngineRangeEntry** out);
int cmd_marker_trim(ZkEngineContext* ctx, const ZkPtrArray* markers, const ZkPtrArray* nodes, int32_t* start,
                    int32_t* end, int32_t* ok, uint32_t flags);
int cmd_marker_paint(ZkEngineContext* ctx, ZkFlowRecord* flow, const EngineRangeEntry* marker);
int cmd_marker_unpaint_free(ZkEngineContext* ctx, DocumentRecord* document, ZkFlowRecord* flow,
                            EngineRangeEntry* marker);
int cmd_marker_progress(ZkEngineContext* ctx, DocumentRecord* document, ZkFlowRecord* flow,
                        const EngineRangeEntry* marker, int32_t* out);
// Flags bit 0: not stopped at links; bit 1: the text buffer sized exactly.
// The out text is a fresh pool copy the caller frees.
int cmd_marker_add(ZkEngineContext* ctx, DocumentRecord* document, int32_t flow_id, int32_t* start, int32_t* end,
                   uint16_t** text, int32_t* progress, uint32_t flags);
int cmd_marker_remove_at(ZkEngineContext* ctx, DocumentRecord* document, int32_t flow_id, int32_t position);
int cmd_markers_clear_item(ZkEngineContext* ctx, DocumentRecord* document);
int cmd_range_list_clear(ZkEngineContext* ctx, ZkFlowRecord* flow);
int cmd_markers_present(ZkEngineContext* ctx, ZkFlowRecord* flow, int32_t* out);
int cmd_markers_repaint_paragraph(ZkEngineContext* ctx, ZkFlowRecord* flow, int32_t first_position, int32_t length);
int32_t cmd_view_marker_colour_set(ViewerRecord* viewer, uint8_t red, uint8_t green, uint8_t blue);
int32_t cmd_view_marker_colour_get(ViewerRecord* viewer, uint8_t* red, uint8_t* green, uint8_t* blue);
int32_t cmd_view_marker_add(ZkEngineContext* ctx, ViewerRecord* viewer, int32_t flow_id, int32_t* start,
                            int32_t* end, uint16_t** text, int32_t* progress, uint32_t flags);
int32_t cmd_view_marker_exists(ZkEngineContext* ctx, ViewerRecord* viewer, int32_t flow_id, int32_t position,
                               int32_t* out);
int32_t cmd_view_marker_remove_at(ZkEngineContext* ctx, ViewerRecord* viewer, int32_t flow_id, int32_t position);
int32_t cmd_view_markers_clear(ZkEngineContext* ctx, ViewerRecord* viewer);
// The note under a view point (x low, y high): flow, ends, a text copy,
// progress and colour; all 0 (and the text null) when there is none.
int32_t cmd_view_marker_query(ZkEngineContext* ctx, ViewerRecord* viewer, uint32_t point, int32_t* flow_id,
                              int32_t* start, int32_t* end, uint16_t** text, int32_t* progress, uint8_t rgb[3]);
int32_t cmd_obj_marker_colour_set(EngObj* object, const uint8_t rgb[3]);
int32_t cmd_obj_marker_goto(EngObj* object, int32_t flow_id, int32_t position);
// The colour of a note's style record (type 39): its three bytes in order.
inline uint8_t* cmd_note_style_rgb(ReqNoteStyle* style) { return &style->flags; }
// Shows the place of a value record, with a history step.
int32_t cmd_view_goto_value_1(ZkEngineContext* ctx, ViewerRecord* viewer, const EngineValueRecord* value);

// ------------------------------------------------------- range geometry
// Boxes of the displayed page in view coordinates: {x, y, width, height}.
struct NoteRect {
  int16_t x, y, width, height;
};
// The node under a view point (x low, y high) of the displayed page and the
// text position of the character there; null and -1 for none.
int cmd_range_node_at_point(ZkEngineContext* ctx, DocumentRecord* document, uint32_t point, ContentNode** node,
                            int32_t* position);
// The character under a view point as a selection end (line number, run,
// index; -1 for a run taken whole), its text position and its view box (box
// may be null); node null and -1 for none.
int cmd_range_char_at_point(ZkEngineContext* ctx, DocumentRecord* document, int16_t x, int16_t y, ZkTextEnd* at,
                            int32_t* position, NoteRect* box);
// The first and last units of the displayed page whose text positions lie
// in [from, to], as selection ends (node null when none lies there); with
// highlight every one of them is highlighted.
int cmd_range_mark(ZkEngineContext* ctx, DocumentRecord* document, int32_t from, int32_t to, int highlight,
                   ZkTextEnd* first, ZkTextEnd* last);
// The merged rectangles (NoteRect, pool blocks the caller frees) covering
// [start, end] on the displayed page; count 0 when collecting failed.
int32_t cmd_view_range_rects(ZkEngineContext* ctx, ViewerRecord* viewer, int32_t start, int32_t end,
                             ZkPtrArray* rects, uint32_t* count);
// The displayed page's first and last text positions.
int cmd_page_text_range(DocumentRecord* document, int32_t* first, int32_t* last);
// The first and last visible characters of [start, end]: their boxes and
// the end-point flags (1 both found; 2 / 8 the start / end moved past link
// text, which flags bit 0 keeps; 4 / 0x10 the start / end not itself shown).
int32_t cmd_view_range_end_points(ZkEngineContext* ctx, ViewerRecord* viewer, int32_t start, int32_t end,
                                  uint32_t flags, NoteRect* first, NoteRect* last, uint32_t* out_flags);

// --------------------------------------------------- pointer event tables
// Pointer commands 272 to 274 of the selection kinds walk tables by kind,
// pointer state (SelectionState::phase: 1 idle, 2 selecting, 3 released),
// event (0 press, 1 move on the pressed character, 2 move elsewhere, 3
// release) and the class of the hit (0..13).
using PointerHandler = int32_t (*)(ZkEngineContext* ctx, ViewerRecord* viewer, HitResult* hit, int32_t word);
struct PointerActionEntry {
  PointerHandler handler;
  uint64_t next_state;
};
struct PointerFollowUpEntry {
  PointerHandler plain;
  PointerHandler flagged;
};
struct PointerStateRow {
  uint64_t key;  // state in the low byte, event in the next
  const PointerActionEntry* actions;     // 14, by class
  const PointerFollowUpEntry* follow_ups;  // 14, by class
};
struct PointerKindTable {
  uint64_t kind;
  const PointerStateRow* rows;  // ended by key 0
};
inline constexpr int32_t kPointerStopWalk = 249;
// The kinds' table list (7, 9, 6, then kind 0).
const PointerKindTable* cmd_pointer_tables();
const PointerStateRow* cmd_pointer_row(uint8_t kind, uint8_t state, uint8_t event);
// The class of a hit's kind bits for a content kind; -255 for none.
int32_t cmd_pointer_class(uint8_t kind, int32_t bits);
// One pointer command (272, 273, 274) through the tables; -3 on failure.
int32_t cmd_pointer_walk(EngObj* object, uint16_t code, int16_t x, int16_t y);
// The handlers of the table cells.
int32_t cmd_ptr_noop(ZkEngineContext* ctx, ViewerRecord* viewer, HitResult* hit, int32_t word);
int32_t cmd_ptr_idle(ZkEngineContext* ctx, ViewerRecord* viewer, HitResult* hit, int32_t word);
int32_t cmd_ptr_idle_kind9(ZkEngineContext* ctx, ViewerRecord* viewer, HitResult* hit, int32_t word);
int32_t cmd_ptr_stop_walk(ZkEngineContext* ctx, ViewerRecord* viewer, HitResult* hit, int32_t word);
int32_t cmd_ptr_select_start(ZkEngineContext* ctx, ViewerRecord* viewer, HitResult* hit, int32_t word);
int32_t cmd_ptr_select_word(ZkEngineContext* ctx, ViewerRecord* viewer, HitResult* hit, int32_t word);
int32_t cmd_ptr_select_extend(ZkEngineContext* ctx, ViewerRecord* viewer, HitResult* hit, int32_t word);
int32_t cmd_ptr_select_extend_alt(ZkEngineContext* ctx, ViewerRecord* viewer, HitResult* hit, int32_t word);
int32_t cmd_ptr_select_mark_range(ZkEngineContext* ctx, ViewerRecord* viewer, HitResult* hit, int32_t word);
int32_t cmd_ptr_select_fill_range(ZkEngineContext* ctx, ViewerRecord* viewer, HitResult* hit, int32_t word);
int32_t cmd_ptr_highlight_anchor(ZkEngineContext* ctx, ViewerRecord* viewer, HitResult* hit, int32_t word);
int32_t cmd_ptr_select_rehighlight(ZkEngineContext* ctx, ViewerRecord* viewer, HitResult* hit, int32_t word);
int32_t cmd_ptr_highlight_hit(ZkEngineContext* ctx, ViewerRecord* viewer, HitResult* hit, int32_t word);
int32_t cmd_ptr_release_unavailable(ZkEngineContext* ctx, ViewerRecord* viewer, HitResult* hit, int32_t word);
int32_t cmd_ptr_release_unavailable_2(ZkEngineContext* ctx, ViewerRecord* viewer, HitResult* hit, int32_t word);
int32_t cmd_ptr_marker_pick(ZkEngineContext* ctx, ViewerRecord* viewer, HitResult* hit, int32_t word);
int32_t cmd_ptr_selection_clear(ZkEngineContext* ctx, ViewerRecord* viewer, HitResult* hit, int32_t word);
int32_t cmd_ptr_selection_highlight(ZkEngineContext* ctx, ViewerRecord* viewer, HitResult* hit, int32_t word);
int32_t cmd_ptr_marker_unhighlight(ZkEngineContext* ctx, ViewerRecord* viewer, HitResult* hit, int32_t word);
int32_t cmd_ptr_marker_track(ZkEngineContext* ctx, ViewerRecord* viewer, HitResult* hit, int32_t word);
int32_t cmd_ptr_marker_release(ZkEngineContext* ctx, ViewerRecord* viewer, HitResult* hit, int32_t word);
int32_t cmd_ptr_release_done(ZkEngineContext* ctx, ViewerRecord* viewer, HitResult* hit, int32_t word);
// Selection services the handlers use besides the object layer's: the
// hit's node and character index.
int32_t cmd_selection_from_marker(ZkEngineContext* ctx, DocumentRecord* document, ContentNode* node, int32_t index);
int32_t cmd_selection_clear_redraw(ZkEngineContext* ctx, DocumentRecord* document);
int32_t cmd_selection_highlight(ZkEngineContext* ctx, DocumentRecord* document);
int32_t cmd_selection_unhighlight_reset(ZkEngineContext* ctx, DocumentRecord* document);
// The nodes of the note holding the selection anchor; -255 for none.
int32_t cmd_anchor_marker_nodes(ZkEngineContext* ctx, DocumentRecord* document, ZkPtrArray* nodes);
// Point tests of the walk: same 1 when both points lie on one character
// within half its box; flag 1 when the point is off the selection start's
// character; the selection's elements, start to anchor (HitResult each).
int32_t cmd_points_on_same_char(ZkEngineContext* ctx, ViewerRecord* viewer, const int16_t a[2], int16_t x, int16_t y,
                                int32_t* same);
int32_t cmd_point_off_selection_start(ZkEngineContext* ctx, ViewerRecord* viewer, int16_t x, int16_t y,
                                      int32_t* flag);
int32_t cmd_collect_selection_elements(ZkEngineContext* ctx, ViewerRecord* viewer, ZkPtrArray* elements);
// ------------------------------------------------------ viewer modes and search
// Under cmd_view_run's convention unless said otherwise.
SelectionState* cmd_selection_state_new(ZkEngineContext* ctx);
int32_t cmd_selection_state_free(ZkEngineContext* ctx, SelectionState* state);
// The record initialised again, its phase and requested interval 0.
int32_t cmd_selection_state_reset(ZkEngineContext* ctx, SelectionState* state);
// Search positions (228) and hits (230) of the current view; null without one.
SearchPosition* cmd_search_position_new(ZkEngineContext* ctx);
int32_t cmd_search_position_free(ZkEngineContext* ctx, SearchPosition* record);
SearchHit* cmd_search_hit_new(ZkEngineContext* ctx);
int32_t cmd_search_hit_free(ZkEngineContext* ctx, SearchHit* record);
// The hit's texts as it owns them (null none).
int32_t cmd_search_hit_before(ZkEngineContext* ctx, ViewerRecord* viewer, const SearchHit* hit, const uint16_t** out);
int32_t cmd_search_hit_text(ZkEngineContext* ctx, ViewerRecord* viewer, const SearchHit* hit, const uint16_t** out);
int32_t cmd_search_hit_after(ZkEngineContext* ctx, ViewerRecord* viewer, const SearchHit* hit, const uint16_t** out);
// The three values of a search position; -252 for a null record or out.
int32_t cmd_search_pos_first_get(ZkEngineContext* ctx, ViewerRecord* viewer, const SearchPosition* record, int32_t* out);
int32_t cmd_search_pos_second_get(ZkEngineContext* ctx, ViewerRecord* viewer, const SearchPosition* record, int32_t* out);
int32_t cmd_search_pos_third_get(ZkEngineContext* ctx, ViewerRecord* viewer, const SearchPosition* record, int32_t* out);
int32_t cmd_search_pos_first_set(ZkEngineContext* ctx, ViewerRecord* viewer, SearchPosition* record, int32_t value);
int32_t cmd_search_pos_second_set(ZkEngineContext* ctx, ViewerRecord* viewer, SearchPosition* record, int32_t value);
int32_t cmd_search_pos_third_set(ZkEngineContext* ctx, ViewerRecord* viewer, SearchPosition* record, int32_t value);
int32_t cmd_item_set_relayout_flag(ViewerRecord* viewer, int32_t flag);
// Search mode keeps the page's place; the restore gives it back and ends the search.
int32_t cmd_item_save_start_position(ZkEngineContext* ctx, ViewerRecord* viewer);
int32_t cmd_item_restore_position(ZkEngineContext* ctx, ViewerRecord* viewer);
// The state's repeat and first intervals for the viewer's mode and the
// state's requested interval (0: none).
int32_t cmd_selection_intervals(ZkEngineContext* ctx, SelectionState* state, ViewerRecord* viewer);
// Puts the viewer into mode (1, 5..10) with its selection started; 246
// when modes 5 to 10 find the page end saved already.
int32_t cmd_viewer_set_mode(ZkEngineContext* ctx, SelectionState* state, ViewerRecord* viewer, uint16_t interval,
                            uint16_t mode);
int32_t cmd_viewer_mode_1(ZkEngineContext* ctx, SelectionState* state, ViewerRecord* viewer, uint16_t interval);
int32_t cmd_viewer_mode_5(ZkEngineContext* ctx, SelectionState* state, ViewerRecord* viewer, uint16_t interval);
int32_t cmd_viewer_mode_6(ZkEngineContext* ctx, SelectionState* state, ViewerRecord* viewer, uint16_t interval);
int32_t cmd_viewer_mode_7(ZkEngineContext* ctx, SelectionState* state, ViewerRecord* viewer, uint16_t interval);
int32_t cmd_viewer_mode_8(ZkEngineContext* ctx, SelectionState* state, ViewerRecord* viewer, uint16_t interval);
int32_t cmd_viewer_mode_9(ZkEngineContext* ctx, SelectionState* state, ViewerRecord* viewer, uint16_t interval);
int32_t cmd_viewer_mode_10(ZkEngineContext* ctx, SelectionState* state, ViewerRecord* viewer, uint16_t interval);
// One step of the interactive search on the document's search state (next
// 1: on from the last hit, wrapping at the end). An empty key finds nothing.
int32_t cmd_search_step(ZkEngineContext* ctx, ViewerRecord* viewer, const uint16_t* key, int32_t forward,
                        int32_t* found, uint32_t options, int32_t* wrapped, int32_t next);
int32_t cmd_search_next(ZkEngineContext* ctx, ViewerRecord* viewer, const uint16_t* key, int32_t forward,
                        int32_t* found, uint32_t options, int32_t* wrapped);
int32_t cmd_search_previous(ZkEngineContext* ctx, ViewerRecord* viewer, const uint16_t* key, int32_t forward,
                            int32_t* found, uint32_t options, int32_t* wrapped);
// A pool copy of a 16-bit text (null for null; -17 in the error word when
// the pool is exhausted).
uint16_t* cmd_text16_copy(ZkEngineContext* ctx, const uint16_t* text);
// A search of its own from the request's place: found 1 with the hit in
// position_out (and, for a hit record, its texts), or wrapped 1.
int32_t cmd_search_collect(ZkEngineContext* ctx, ViewerRecord* viewer, const uint16_t* key, uint32_t options,
                           const SearchPosition* request, SearchPosition* position_out, SearchHit* hit,
                           int32_t* found, int32_t* wrapped);

// Out 1 when the view point (x, y) lies inside the current item's rectangle.
int32_t cmd_point_in_page(ZkEngineContext* ctx, ViewerRecord* viewer, int16_t x, int16_t y, int32_t* inside);

// ------------------------------------------------------ selection phases and moves
// -254 without a current view record; -252 (both result words) without a state.
int32_t cmd_selection_set_phase(ZkEngineContext* ctx, SelectionState* state, uint8_t phase);
int32_t cmd_selection_get_phase(ZkEngineContext* ctx, const SelectionState* state, uint8_t* out);
int32_t cmd_selection_finish(ZkEngineContext* ctx, SelectionState* state, ViewerRecord* viewer);
// 246 when nothing is selected; else the later end goes to the state.
int32_t cmd_selection_anchor(ZkEngineContext* ctx, SelectionState* state, ViewerRecord* viewer);
int32_t cmd_selection_cancel(ZkEngineContext* ctx, SelectionState* state, ViewerRecord* viewer);
// Draws the document's selection range as marked (the flag is not read).
int32_t cmd_view_mark_selection(ZkEngineContext* ctx, ViewerRecord* viewer, int32_t flag);
// The selection's later end as the anchor kept it, and its earlier end now
// (flow id first, text position third).
int32_t cmd_selection_later_end(ZkEngineContext* ctx, SelectionState* state, ViewerRecord* viewer,
                                EngineValueRecord* out);
int32_t cmd_selection_earlier_end(ZkEngineContext* ctx, SelectionState* state, ViewerRecord* viewer,
                                  EngineValueRecord* out);
// The current item's entries: the index of the first whose id is key.
int32_t cmd_item_entry_index(ViewerRecord* viewer, int32_t key, int32_t* out);
// Whether the selection stands at the displayed page's end or start (out 1).
int32_t cmd_selection_at_page_end(ZkEngineContext* ctx, ViewerRecord* viewer, SelectionState* state,
                                  int32_t edge_flag, int32_t* out);
int32_t cmd_selection_at_page_start(ZkEngineContext* ctx, ViewerRecord* viewer, SelectionState* state,
                                    int32_t edge_flag, int32_t* out);
// Finishes the selection and runs it over what the page shows; when it
// reaches the page's end with room left, over the next page too (4256).
int32_t cmd_selection_collect_visible(ZkEngineContext* ctx, SelectionState* state, ViewerRecord* viewer);
// The moves: unit 8 and 2 forward, 4 and 1 backward; the plain ones do not
// ask whether the item may step. -255 outside phases 1 and 2.
int32_t cmd_selection_extend_forward(ZkEngineContext* ctx, SelectionState* state, ViewerRecord* viewer, int32_t step);
int32_t cmd_selection_step_forward(ZkEngineContext* ctx, SelectionState* state, ViewerRecord* viewer, int32_t step);
int32_t cmd_selection_step_forward_b(ZkEngineContext* ctx, SelectionState* state, ViewerRecord* viewer, int32_t step);
int32_t cmd_selection_extend_backward(ZkEngineContext* ctx, SelectionState* state, ViewerRecord* viewer, int32_t step);
int32_t cmd_selection_step_backward(ZkEngineContext* ctx, SelectionState* state, ViewerRecord* viewer, int32_t step);
int32_t cmd_selection_step_backward_b(ZkEngineContext* ctx, SelectionState* state, ViewerRecord* viewer, int32_t step);
int32_t cmd_selection_extend_forward_2(ZkEngineContext* ctx, SelectionState* state, ViewerRecord* viewer, int32_t step);
int32_t cmd_selection_step_forward_2(ZkEngineContext* ctx, SelectionState* state, ViewerRecord* viewer, int32_t step);
int32_t cmd_selection_step_forward_2b(ZkEngineContext* ctx, SelectionState* state, ViewerRecord* viewer, int32_t step);
int32_t cmd_selection_extend_backward_1(ZkEngineContext* ctx, SelectionState* state, ViewerRecord* viewer, int32_t step);
int32_t cmd_selection_step_backward_1(ZkEngineContext* ctx, SelectionState* state, ViewerRecord* viewer, int32_t step);
int32_t cmd_selection_step_backward_1b(ZkEngineContext* ctx, SelectionState* state, ViewerRecord* viewer, int32_t step);
int32_t cmd_selection_noop_a();
int32_t cmd_selection_noop_b();
