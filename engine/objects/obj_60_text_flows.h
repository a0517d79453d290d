// Text-flow handlers, page steps, reading progress and bibliographic
// metadata.
#pragma once

#include <cstdint>

#include "engine/zkengine.h"

// ------------------------------------------------ text-flow handlers, page steps, progress
struct GroupNode;
// Text of the displayed page: one character appended to a string of
// room_units (terminator not counted), a group's characters and marks;
// -2 when the character does not fit (nothing written then).
int obj_utf16_append_char(uint16_t* out, uint32_t* io_units, uint32_t room_units, uint32_t code);
int obj_text_extract_group(const GroupNode* group, uint16_t* out, uint32_t* io_units, uint32_t room_units);
// The writing-direction code of the settings for a text flow: bit 0 (1
// horizontal) from the flow's own direction, else the book's, else the
// host's.
int obj_text_direction_code(ZkEngineContext* ctx, ZkContentHeader* flow, DocumentRecord* document, int16_t* out);

// Steps of the displayed page; mode is the writing-direction code. Each
// sets the item's paging mode and renders the new page; 0 when there is
// nothing to do.
int obj_step_next_page(ZkEngineContext* ctx, DocumentRecord* document, uint32_t mode);
int obj_step_prev_page(ZkEngineContext* ctx, DocumentRecord* document, uint32_t mode);
int obj_step_next_half(ZkEngineContext* ctx, DocumentRecord* document, uint32_t mode);
int obj_step_prev_half(ZkEngineContext* ctx, DocumentRecord* document, uint32_t mode);
int obj_step_next_line(ZkEngineContext* ctx, DocumentRecord* document, uint32_t mode);
int obj_step_prev_line(ZkEngineContext* ctx, DocumentRecord* document, uint32_t mode);
int obj_step_next_link(ZkEngineContext* ctx, DocumentRecord* document, uint32_t mode);
int obj_step_prev_link(ZkEngineContext* ctx, DocumentRecord* document, uint32_t mode);
// Where the next page begins (line_end: the last line was shown whole) and
// where the previous one ends (line_start: the first line was shown whole).
int obj_page_next_start(ZkEngineContext* ctx, DocumentRecord* document, uint32_t mode, int32_t line_end);
int obj_page_prev_end(ZkEngineContext* ctx, DocumentRecord* document, uint32_t mode, int32_t line_start);
// Scrolling by an amount of block units and how far one step may go.
int obj_scroll_forward(ZkEngineContext* ctx, DocumentRecord* document, int32_t amount, int32_t* can_continue);
int obj_scroll_back(ZkEngineContext* ctx, DocumentRecord* document, int32_t amount, int32_t* can_continue);
int obj_scroll_forward_room(ZkEngineContext* ctx, DocumentRecord* document, int32_t* out);
int obj_scroll_back_room(ZkEngineContext* ctx, DocumentRecord* document, int32_t* out);
int obj_scroll_find_forward(ZkEngineContext* ctx, DocumentRecord* document, uint32_t mode, int32_t amount,
                            int32_t* out_line, int32_t* out_offset);
int obj_scroll_find_back(ZkEngineContext* ctx, DocumentRecord* document, uint32_t mode, int32_t amount,
                         int32_t* out_line, int32_t* out_offset);
int obj_scroll_stub_forward(ZkEngineContext* ctx, DocumentRecord* document);
int obj_scroll_stub_back(ZkEngineContext* ctx, DocumentRecord* document);
// Start offset inside a line split by a step of amount units.
int obj_split_line_start(ZkEngineContext* ctx, const LineRecord* line, int32_t amount, int32_t* out);
// The next block after `block` (1-based) that begins a linked segment, else
// the next flow; the page that ends before the displayed start's block.
int obj_step_next_segment(ZkEngineContext* ctx, DocumentRecord* document, ZkContentHeader* flow, uint32_t block,
                          uint32_t mode);
int obj_step_prev_segment(ZkEngineContext* ctx, DocumentRecord* document, uint32_t mode);
// The last page of a flow, composing it to its end.
int obj_flow_show_end(ZkEngineContext* ctx, DocumentRecord* document, uint32_t mode, ZkContentHeader* flow);

// Flows becoming current: a text flow's composition set up (-17 when it
// cannot be made), a text position shown through the kind's operation,
// the start of a flow or of the item's first / last flow.
int obj_flow_compose_setup(ZkEngineContext* ctx, DocumentRecord* document, ZkContentHeader* flow);
int obj_flow_show_by_kind(ZkEngineContext* ctx, DocumentRecord* document, ZkContentHeader* flow, int32_t position,
                          int32_t mode);
int obj_flow_show_start(ZkEngineContext* ctx, DocumentRecord* document, ZkContentHeader* flow, uint32_t mode);
int obj_section_show_first(ZkEngineContext* ctx, DocumentRecord* document, uint32_t mode);
int obj_section_show_last(ZkEngineContext* ctx, DocumentRecord* document);
int obj_flow_activate_fixed(ZkEngineContext* ctx, ZkContentHeader* flow, DocumentRecord* document);
// The page holding an object (anchor id) of a flow, switching to the flow;
// the kind's object action of the item's flow entry with an id.
int obj_flow_show_object(ZkEngineContext* ctx, DocumentRecord* document, ZkContentHeader* flow, int32_t id,
                         uint32_t mode, int32_t reset);
int obj_flow_dispatch_by_id(ZkEngineContext* ctx, DocumentRecord* document, uint32_t id, int32_t a, int32_t b);
// The page that holds a text position: the flow made current and the page
// fitted forward from the position (switch_to), then shown with its start
// moved on by line_offset block units (advance_lines).
int obj_flow_switch_to(ZkEngineContext* ctx, DocumentRecord* document, ZkContentHeader* flow, int32_t position,
                       uint32_t* io_mode, int32_t* out_first, int32_t* out_first_offset, int32_t* out_last,
                       int32_t* out_last_offset);
int obj_flow_show_position(ZkEngineContext* ctx, DocumentRecord* document, ZkContentHeader* flow, int32_t position,
                           int32_t line_offset, uint32_t flags);
int obj_flow_advance_lines(ZkEngineContext* ctx, ZkContentHeader* flow, int32_t* io_line, int32_t* io_offset,
                           int32_t amount);
// Reading percent of the displayed page (0 at the section's start, 100 at
// its end); the position a percentage lands on; showing that page.
int obj_progress_percent(ZkEngineContext* ctx, DocumentRecord* document, uint16_t* out);
int obj_position_percent(ZkEngineContext* ctx, DocumentRecord* document, uint16_t* out);
int obj_percent_to_position(ZkEngineContext* ctx, DocumentRecord* document, int32_t percent, ZkContentHeader** out_flow,
                            int32_t* out_position);
int obj_seek_show_text(ZkEngineContext* ctx, DocumentRecord* document, ZkContentHeader* flow, int32_t position,
                       int32_t percent, uint32_t mode);
int obj_seek_percent(ZkEngineContext* ctx, DocumentRecord* document, uint32_t mode, int32_t percent);
// The host's view settings: the writing-direction code of its orientation
// bits, its view area (origin and extents) and the whole record applied to
// the document's settings (the shown page recomposed when the text moves).
struct ViewSettingsRecord;
uint32_t obj_direction_code_from_setting(uint16_t orientation);
int obj_apply_view_area(ZkEngineContext* ctx, SectionItem* item, const int16_t* area);
int obj_apply_view_settings(ZkEngineContext* ctx, DocumentRecord* document, DocumentStyle* settings,
                            ViewSettingsRecord* view);

// Flow activation: the settings made to follow a flow that becomes current
// (its own style first, then the host's values, then the book's), with the
// scales and the item's geometry; -252 null arguments, -255 without item or
// settings or for a refused mode byte.
int obj_flow_activate(ZkEngineContext* ctx, DocumentRecord* document, ZkContentHeader* flow);
// A flow style's font list (pool copies of its font names), built and then
// applied to the settings (face = the first name, font kind 2, the size in
// the style block); freed with obj_flow_font_list_free.
struct FlowFontList {
  uint16_t** names;
  uint16_t count;
};
int obj_flow_font_list_build(ZkEngineContext* ctx, const FlowOwnStyle* style, DocumentStyle* settings,
                             FlowFontList* out);
int obj_flow_font_list_apply(ZkEngineContext* ctx, const FlowFontList* list, DocumentStyle* settings,
                             ZkContentHeader* flow);
void obj_flow_font_list_free(ZkEngineContext* ctx, FlowFontList* list);
// The settings' line-break rules onto a flow's sets.
int obj_flow_apply_rule_settings(ZkEngineContext* ctx, DocumentStyle* settings, ZkContentHeader* flow);

// ------------------------------------------------ bibliographic metadata
struct MetadataParseState;
// Reads the named bibliographic file of the book into document->metadata
// (made when null; the document's owner frees it with eng_meta_free, also
// after a failure). 0; -255 for a null name or document or a handler error;
// -194 when the parse fails, the file declares a document type or entities,
// or is larger than kObjMetadataMaximum; -127 when it cannot be read; -17.
inline constexpr uint32_t kObjMetadataMaximum = 1u << 20;
int obj_read_metadata(ZkEngineContext* ctx, uint32_t content_id, const char* name, DocumentRecord* document);
void obj_meta_start_element(ZkEngineContext* ctx, void* state, const char* name, const char** attributes);
void obj_meta_end_element(ZkEngineContext* ctx, void* state, const char* name);
void obj_meta_characters(ZkEngineContext* ctx, void* state, const char* text, uint32_t length);
int obj_meta_read_input(ZkEngineContext* ctx, void* input, uint8_t* buffer, uint32_t length);
int obj_meta_append(ZkEngineContext* ctx, MetadataParseState* state, const char* echar_name, uint32_t code,
                    const uint8_t* text, uint32_t length, int32_t is_external);
