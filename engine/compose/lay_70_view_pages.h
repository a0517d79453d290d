// Paging: the page history, saved and displayed view pages, stepping them,
// page fetch and interaction modes.
#pragma once

#include <cstdint>

#include "engine/compose/lay_10_shared.h"
#include "engine/compose/lay_20_lines.h"
#include "engine/compose/lay_25_regions.h"
#include "engine/zkengine.h"

// ------------------------------------------------ page history and saved view pages

// Fills a saved place from a flow's page view, and puts it back into the
// view (pending mode 7); -255 for a null argument.
int lay_textpos_from_flow(ZkEngineContext* ctx, const PageView* view, ZkFlowRecord* flow, TextPosition* position);
int lay_textpos_resolve(ZkEngineContext* ctx, PageView* view, ZkFlowRecord* flow, const TextPosition* position);
// Spacing before and after (each with its extra) of the displayed line
// whose run list is `runs`; a fixed-layout flow answers 0 and 2. -255 when
// no displayed line holds the list.
int lay_line_spacing_of_runs(ZkEngineContext* ctx, const RunList* runs, int32_t* out_before, int32_t* out_after);

// One entry of a document's page history.
struct HistoryNode {
  HistoryNode* newer;
  HistoryNode* older;
  int32_t position;  // as the flow kind's start-position operation gives it
  int32_t flow_id;
  int32_t side;      // -1 behind the shown page (back), 1 ahead of it (forward)
  TextPosition* page;
};

int lay_history_init(PageHistory* history);
int lay_history_free(ZkEngineContext* ctx, PageHistory* history);
// Records the shown page before a jump; at most ten entries are kept. A
// push that fails leaves the history as it was.
int lay_history_push(ZkEngineContext* ctx, DocumentRecord* document);
// Bit 0: back possible; bit 1: forward possible.
int lay_history_state(const DocumentRecord* document);
int lay_history_back(ZkEngineContext* ctx, DocumentRecord* document);
int lay_history_forward(ZkEngineContext* ctx, DocumentRecord* document);
// Goes back to the newest search page behind the shown page, passing other
// flows by; *reached 1 when one was found.
int lay_history_back_to_search(ZkEngineContext* ctx, DocumentRecord* document, int32_t* reached);
// Goes to the node's page; the flow id and position of the page left come
// out, and the node then records that page.
int lay_history_swap(ZkEngineContext* ctx, DocumentRecord* document, HistoryNode* node, int32_t* flow_id,
                     int32_t* position);
// After a move into another flow: the host's player is handed the text
// flow's background sound (code 5 repeated, 4 once; the name in 16 bits)
// or, for an image-object flow, code 6. -17 when memory runs out.
int eng_flow_changed(ZkEngineContext* ctx, DocumentRecord* document, ZkContentHeader* flow,
                     ZkContentHeader* previous);
// Before the item shows another page of the flow: when the flow is the
// image-object flow shown, its pending loads go on and end in a plain
// redraw; otherwise the continuation and pending show are dropped and the
// unfinished decodes leave the queue. -252 null, -255 no current item.
int eng_item_pending_cancel(ZkEngineContext* ctx, ZkContentHeader* flow, DocumentRecord* document);

// ------------------------------------------------ displayed range of the current item

// The displayed start (start non-zero) or end value; -255 without item.
int lay_item_view_bound(DocumentRecord* document, int32_t* out, int start);
// The state word of an object-record flow (low byte | high byte << 8).
int lay_item_state_word(DocumentRecord* document, int32_t* out);
// Text positions in the middle, at the start and at the end of the
// displayed lines; -255 when there is none or a line is missing.
int lay_item_middle_position(DocumentRecord* document, int32_t* out);
int lay_item_first_text(DocumentRecord* document, int32_t* out);
int lay_item_last_text(ZkEngineContext* ctx, DocumentRecord* document, int32_t* out);
// *out = 0; -255 for flag 0.
int lay_op_clear_value(ZkEngineContext* ctx, int32_t flag, int32_t* out);
// The run of the line whose text range holds the position, or null.
int lay_line_run_at_text(const LineRecord* line, int32_t position, ContentNode** out);

// ------------------------------------------------ view page qualifiers and run rectangles

struct AreaShape;
// Fit code of an object run in its line: 5 fits, 1 fits (no offset), 2
// fits only in part, 4 fits without its offset; 0 for other runs.
int lay_object_fit(ZkEngineContext* ctx, const LineRecord* line, const ContentNode* run);
// 1 when the run may start a view page.
int lay_run_may_start_page(ZkEngineContext* ctx, const LineRecord* line, const ContentNode* run);
// Runs of a list that take part in view pages; -1 without settings.
int lay_count_frame_members(ZkEngineContext* ctx, const ZkPtrArray* runs);
ContentNode* lay_page_first_object(const ZkPtrArray* runs);
// The displayed line number of a run of a text flow, INT_MAX when absent.
int32_t lay_run_line_number(DocumentRecord* document, const ContentNode* run);
// Rectangles of a run on the displayed range (x, y, width, height): walked
// over lines first..last from a block origin, logical, and device.
int lay_run_rect_in_lines(ZkEngineContext* ctx, DocumentRecord* document, int32_t number, const ContentNode* run,
                          int16_t* rect, int32_t first, int32_t last, int32_t block_origin, int32_t* found);
int lay_object_at_position(ZkEngineContext* ctx, DocumentRecord* document, int32_t number, const ContentNode* run,
                           int16_t* rect);
int lay_object_region_at(ZkEngineContext* ctx, DocumentRecord* document, int32_t number, const ContentNode* run,
                         int16_t* rect);
// The device rectangle of a node on the displayed range (a line's run or a
// group's child), narrowed to one of its characters or children when index
// is not -1; all 0 when the page does not show it.
int lay_node_device_rect(ZkEngineContext* ctx, DocumentRecord* document, int32_t number, const ContentNode* node,
                         int32_t index, int16_t* rect);
// A text flow's page box (x, y, width, height) from its region table's
// shape; other flows and flows without a table leave the box as it was.
int lay_flow_page_box(ZkEngineContext* ctx, ZkFlowRecord* flow, int16_t* box);
// The characters of the view page's display list as a 0-terminated 16-bit
// string, as many whole characters as the capacity (terminator included)
// holds.
int lay_page_text(ZkEngineContext* ctx, DocumentRecord* document, uint16_t* buffer, uint32_t capacity);
// Activating the page's display area runs its action list (found 1 when the
// frame has the area); the link target of the area is its list's first
// link (target flow id and line number; both 0 when the frame lacks the
// area).
int lay_page_area_activate(ZkEngineContext* ctx, DocumentRecord* document, int32_t* found);
int lay_page_area_link_target(ZkEngineContext* ctx, DocumentRecord* document, int32_t* flow_id, int32_t* line);
// Whether a run shows on the page area (with an area: that area of its
// frame does).
int lay_run_visible(ZkEngineContext* ctx, DocumentRecord* document, int32_t number, const ContentNode* run,
                    const AreaShape* area, int32_t* visible);
// The first and last visible area of an object run's frame in reading
// order; null when none.
int lay_area_first_visible(ZkEngineContext* ctx, int32_t number, const ContentNode* run, AreaShape** out);
int lay_area_last_visible(ZkEngineContext* ctx, int32_t number, const ContentNode* run, AreaShape** out);

// ------------------------------------------------ view page composition

// The first piece of the object a run stands for (the run itself when
// nothing better is found).
ContentNode* lay_object_find_in_item(DocumentRecord* document, ContentNode* run);
// Builds the view page from a start run over lines first..last of the
// displayed range (kind 1 flows); *composed 1 when a page was stored.
int lay_compose_page_at(ZkEngineContext* ctx, DocumentRecord* document, ContentNode* start, AreaShape* area,
                        int32_t first, int32_t last, int origin_switch, int redraw_switch, int32_t* composed);
// The first and last view page of the displayed range.
int lay_page_first(ZkEngineContext* ctx, DocumentRecord* document, int32_t first, int32_t last, int redraw_switch,
                   int32_t* composed);
int lay_page_last(ZkEngineContext* ctx, DocumentRecord* document, int32_t first, int32_t last, int redraw_switch,
                  int32_t* composed);

// ------------------------------------------------ stepping view pages

// Whether the page has a run that shows on the displayed range.
int lay_page_has_visible(ZkEngineContext* ctx, DocumentRecord* document, int32_t* out);
// Line and run index of a run on the displayed range (-1 and -1: absent).
int lay_run_locate(DocumentRecord* document, const ContentNode* run, int32_t* line_index, int32_t* run_index);
// The area of an object run's frame before or after the current one, by the
// writing mode's rules; null when there is none.
int lay_area_before_a(ZkEngineContext* ctx, int32_t number, const ContentNode* run, const AreaShape* current,
                      int16_t origin_x, int16_t origin_y, AreaShape** out);
int lay_area_before_b(ZkEngineContext* ctx, int32_t number, const ContentNode* run, const AreaShape* current,
                      int16_t origin_x, int16_t origin_y, AreaShape** out);
int lay_area_after_a(ZkEngineContext* ctx, int32_t number, const ContentNode* run, const AreaShape* current,
                     int16_t origin_x, int16_t origin_y, AreaShape** out);
int lay_area_after_b(ZkEngineContext* ctx, int32_t number, const ContentNode* run, const AreaShape* current,
                     int16_t origin_x, int16_t origin_y, AreaShape** out);
// 1 when a candidate may be the next (direction 0) or previous (1) page
// start after the page start.
int lay_run_may_follow(ZkEngineContext* ctx, DocumentRecord* document, const LineRecord* line,
                       const ContentNode* start, const ContentNode* candidate, int direction);
// One view page back or on inside the displayed range.
int lay_page_prev(ZkEngineContext* ctx, DocumentRecord* document, int redraw_switch, int32_t* composed);
int lay_page_next(ZkEngineContext* ctx, DocumentRecord* document, int redraw_switch, int32_t* composed);
// The same steps in reading order, finding the current page by the runs of
// its display list (the search's page after a hit is shown).
int lay_page_prev_search(ZkEngineContext* ctx, DocumentRecord* document, int redraw_switch, int32_t* composed);
int lay_page_next_search(ZkEngineContext* ctx, DocumentRecord* document, int redraw_switch, int32_t* composed);

// ------------------------------------------------ page fetch and interaction modes

// Applies the pending mode of the page view to the displayed range.
int lay_page_fetch(ZkEngineContext* ctx, DocumentRecord* document, int32_t first, int32_t last, int redraw_switch,
                   int32_t* composed);
// Selection (1) and search (3) modes keep the paging page's place on the
// flow and give it back when the item returns to paging.
int lay_item_enter_search_mode(ZkEngineContext* ctx, DocumentRecord* document);
int lay_item_enter_selection_mode(ZkEngineContext* ctx, DocumentRecord* document, int32_t mode_value, int32_t* flag,
                                  int32_t count_value);
int lay_item_end_mode(ZkEngineContext* ctx, DocumentRecord* document);
int lay_item_leave_mode(ZkEngineContext* ctx, DocumentRecord* document);
int lay_item_page_reset(ZkEngineContext* ctx, DocumentRecord* document);
int lay_item_page_refresh(ZkEngineContext* ctx, DocumentRecord* document, int switch_value);
// The current item's state bits (its move flags, 0x1 to 0x8) into out,
// cleared first; -255 for a null out or without a current item.
int lay_item_state_bits(DocumentRecord* document, uint16_t* out);
// The current item's colours of the first kind (the text colour: the
// composed flow's own, else the book's) and of the second kind (the
// flow's own background): flag 1 and the colour when there is one, else
// flag 0; -252 for a null style or out. Whether the composed flow carries
// its option record: out 0 first, 0 also without viewer or document;
// -252 for a null item.
int lay_colour_first_get(ZkEngineContext* ctx, const DocumentStyle* style, int32_t* flag, uint8_t colour[3]);
int lay_colour_second_get(ZkEngineContext* ctx, const DocumentStyle* style, int32_t* flag, uint8_t colour[3]);
int lay_flow_option_present(ZkEngineContext* ctx, const SectionItem* item, int32_t* out);

// Selection services the modes call (selection records and placement).
int lay_selection_clear(ZkEngineContext* ctx, DocumentRecord* document);
int lay_selection_place_first(ZkEngineContext* ctx, DocumentRecord* document, int32_t ignored, int32_t* placed,
                              int32_t select);

// ------------------------------------------------ objects of the displayed range

// The composed lines of the current text flow and the indices of the first
// and last displayed line; -255 when any is missing.
int lay_range_line_indices(DocumentRecord* document, ZkPtrArray** lines, uint32_t* first, uint32_t* last);
// The first piece of a floating object split over several lines (the run
// itself for other objects; *out untouched for other runs).
int lay_object_owner(DocumentRecord* document, ContentNode* run, ContentNode** out);
