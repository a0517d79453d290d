// View commands: settings accessors, the frame, follow-up reads, marks,
// navigation and history, page turns and steps, object state, zoom, points.
#pragma once

#include <cstdint>

#include "engine/command/cmd_45_kind_switches.h"
#include "engine/zkengine.h"

// ------------------------------------------- view settings record accessors
// They work on the context's current viewer (type 2 or 3): without one a
// getter gives its failure value and a setter -254; a missing record, one
// of another type or a value out of range gives -252 and changes nothing.
// Every successful setter marks its change bit in the record's mask.
uint16_t cmd_vs_get_layout_flags(ZkEngineContext* ctx, const ViewSettingsRecord* record);  // 0xFFFF
int32_t cmd_vs_set_binding_flag(ZkEngineContext* ctx, ViewSettingsRecord* record, uint16_t value);  // 0 or 1
int32_t cmd_vs_set_flag3(ZkEngineContext* ctx, ViewSettingsRecord* record, uint16_t value);         // 0 or 8
uint16_t cmd_vs_get_word_a(ZkEngineContext* ctx, const ViewSettingsRecord* record);  // 0xFFFF
uint16_t cmd_vs_get_word_b(ZkEngineContext* ctx, const ViewSettingsRecord* record);
uint16_t cmd_vs_get_word_c(ZkEngineContext* ctx, const ViewSettingsRecord* record);
uint16_t cmd_vs_get_word_d(ZkEngineContext* ctx, const ViewSettingsRecord* record);
int32_t cmd_vs_set_word_a(ZkEngineContext* ctx, ViewSettingsRecord* record, uint16_t value);
int32_t cmd_vs_set_word_b(ZkEngineContext* ctx, ViewSettingsRecord* record, uint16_t value);
int32_t cmd_vs_set_word_c(ZkEngineContext* ctx, ViewSettingsRecord* record, uint16_t value);
int32_t cmd_vs_set_word_d(ZkEngineContext* ctx, ViewSettingsRecord* record, uint16_t value);
// Colour getters fill only the bytes given; -253 when the work was aborted.
int32_t cmd_vs_get_text_colour(ZkEngineContext* ctx, const ViewSettingsRecord* record, uint8_t* r, uint8_t* g,
                               uint8_t* b);
int32_t cmd_vs_get_back_colour(ZkEngineContext* ctx, const ViewSettingsRecord* record, uint8_t* r, uint8_t* g,
                               uint8_t* b);
int32_t cmd_vs_get_third_colour(ZkEngineContext* ctx, const ViewSettingsRecord* record, uint8_t* r, uint8_t* g,
                                uint8_t* b);
int32_t cmd_vs_set_text_colour(ZkEngineContext* ctx, ViewSettingsRecord* record, uint8_t r, uint8_t g, uint8_t b);
int32_t cmd_vs_set_back_colour(ZkEngineContext* ctx, ViewSettingsRecord* record, uint8_t r, uint8_t g, uint8_t b);
int32_t cmd_vs_set_third_colour(ZkEngineContext* ctx, ViewSettingsRecord* record, uint8_t r, uint8_t g, uint8_t b);
const uint16_t* cmd_vs_get_font_name(ZkEngineContext* ctx, const ViewSettingsRecord* record);  // null
// Keeps a pool copy; on exhaustion -17 (also in the error word) and the old name stays.
int32_t cmd_vs_set_font_name(ZkEngineContext* ctx, ViewSettingsRecord* record, const uint16_t* name);
uint16_t cmd_vs_get_mode3(ZkEngineContext* ctx, const ViewSettingsRecord* record);  // 0xFFFF
int32_t cmd_vs_set_mode3(ZkEngineContext* ctx, ViewSettingsRecord* record, int16_t value);  // 0..2
uint8_t cmd_vs_get_switch_d(ZkEngineContext* ctx, const ViewSettingsRecord* record);  // 255
int32_t cmd_vs_set_switch_d(ZkEngineContext* ctx, ViewSettingsRecord* record, uint8_t value);
int32_t cmd_vs_get_switch_e(ZkEngineContext* ctx, const ViewSettingsRecord* record);  // 0x7FFF
int32_t cmd_vs_set_switch_e(ZkEngineContext* ctx, ViewSettingsRecord* record, int32_t value);
// The stored rate when the open document uses rates, else 1000; -255
// without a document, -1 on failure.
int32_t cmd_vs_get_rate(ZkEngineContext* ctx, const ViewSettingsRecord* record);
int32_t cmd_vs_set_rate(ZkEngineContext* ctx, ViewSettingsRecord* record, int32_t value);
uint8_t cmd_vs_get_switch_c(ZkEngineContext* ctx, const ViewSettingsRecord* record);  // 255
uint8_t cmd_vs_get_switch_a(ZkEngineContext* ctx, const ViewSettingsRecord* record);
uint8_t cmd_vs_get_switch_b(ZkEngineContext* ctx, const ViewSettingsRecord* record);
int32_t cmd_vs_set_switch_c(ZkEngineContext* ctx, ViewSettingsRecord* record, uint8_t value);
int32_t cmd_vs_set_switch_a(ZkEngineContext* ctx, ViewSettingsRecord* record, uint8_t value);
int32_t cmd_vs_set_switch_b(ZkEngineContext* ctx, ViewSettingsRecord* record, uint8_t value);
// The count group and switches f and g take any non-null record. The
// count reads -255 (out 0) while it is unset. Getters fail with -1.
int32_t cmd_vs_get_count_unset(ZkEngineContext* ctx, const ViewSettingsRecord* record);
int32_t cmd_vs_get_count(ZkEngineContext* ctx, const ViewSettingsRecord* record, uint16_t* out);
int32_t cmd_vs_get_count_flag(ZkEngineContext* ctx, const ViewSettingsRecord* record);
int32_t cmd_vs_set_count_unset(ZkEngineContext* ctx, ViewSettingsRecord* record);
int32_t cmd_vs_set_count(ZkEngineContext* ctx, ViewSettingsRecord* record, uint16_t count);  // 0..50
int32_t cmd_vs_set_count_flag(ZkEngineContext* ctx, ViewSettingsRecord* record, int32_t value);
int32_t cmd_vs_get_switch_f(ZkEngineContext* ctx, const ViewSettingsRecord* record);
int32_t cmd_vs_get_switch_g(ZkEngineContext* ctx, const ViewSettingsRecord* record);
int32_t cmd_vs_set_switch_f(ZkEngineContext* ctx, ViewSettingsRecord* record, int32_t value);
int32_t cmd_vs_set_switch_g(ZkEngineContext* ctx, ViewSettingsRecord* record, int32_t value);

// ------------------------------------------------- view frame (ViewGeometry)
// On the current viewer (type 2 or 3): -254 without one. Each clears the
// viewer's abort flag and error word and leaves its result (0, or -252 for
// a record that is not a frame) in the error word and last result.
ViewGeometry* cmd_frame_new(ZkEngineContext* ctx);  // null without a viewer
int32_t cmd_frame_free(ZkEngineContext* ctx, ViewGeometry* frame);
// Getters answer -32768 on failure.
int16_t cmd_frame_extent_x(ZkEngineContext* ctx, const ViewGeometry* frame);
int16_t cmd_frame_extent_y(ZkEngineContext* ctx, const ViewGeometry* frame);
int16_t cmd_frame_extent_w(ZkEngineContext* ctx, const ViewGeometry* frame);
int16_t cmd_frame_extent_h(ZkEngineContext* ctx, const ViewGeometry* frame);
int16_t cmd_frame_x(ZkEngineContext* ctx, const ViewGeometry* frame);
int16_t cmd_frame_y(ZkEngineContext* ctx, const ViewGeometry* frame);
int16_t cmd_frame_w(ZkEngineContext* ctx, const ViewGeometry* frame);
int16_t cmd_frame_h(ZkEngineContext* ctx, const ViewGeometry* frame);
int32_t cmd_frame_set_extent_origin(ZkEngineContext* ctx, ViewGeometry* frame, int16_t x, int16_t y);
int32_t cmd_frame_set_extent_size(ZkEngineContext* ctx, ViewGeometry* frame, int16_t w, int16_t h);
int32_t cmd_frame_set_origin(ZkEngineContext* ctx, ViewGeometry* frame, int16_t x, int16_t y);
int32_t cmd_frame_set_size(ZkEngineContext* ctx, ViewGeometry* frame, int16_t w, int16_t h);
// Places a frame at (x, y, width, height) with its extent from (0, 0) to
// the far corner; -3 for a null frame or a failed setter.
int32_t cmd_view_set_frame(EngineContentObject* object, ViewGeometry* frame, int16_t x, int16_t y, int16_t width,
                           int16_t height);
// 0 for a 16-bit name of 3..255 characters, else -1.
int32_t cmd_name_length_check(EngineContentObject* object, const uint16_t* name);
// 0 for a null request or a step value in -128..127, else -1.
int32_t cmd_step_request_check(const int16_t* step_value);

// ------------------------------------------------------ small view commands
// The page-state notifier: (reading percent, current page, page count, step
// flags, state record or null, host value).
struct PageStateRecord {
  int32_t edge_flags;
  int32_t position[2];
  int32_t origin[2];
  int32_t size[2];
};
using PageStateNotifier = int32_t (*)(int32_t percent, int32_t page, int32_t count, int32_t flags,
                                      const PageStateRecord* record, void* host_value);
// Store and read the viewer's notifier; both clear the abort flag and the
// last result; -254 for a record that is no view.
int32_t cmd_view_set_callback(ZkEngineContext* ctx, ViewerRecord* viewer, PageStateNotifier callback);
int32_t cmd_view_get_callback(ZkEngineContext* ctx, ViewerRecord* viewer, PageStateNotifier* out);
// The result convention of the view commands: the viewer's words are
// cleared, op runs, and its result is settled against the last result
// word and the abort flag.
int32_t cmd_view_run(ViewerRecord* viewer, int32_t (*op)(void* data), void* data);

// --------------------------------------------- follow-up page-state reads
// What the follow-up gathers for the notifier; each 0 or a failure code.
int32_t cmd_panel_scroll_state(EngObj* object, int32_t* state);  // 0, 5, 10 or 15
int32_t cmd_list_get_state(EngObj* object, int32_t* first, int32_t* last, int32_t* current, int32_t* count);
// The page values: the reading percent and the view's pair (current, count).
int32_t cmd_view_page_values(ZkEngineContext* ctx, ViewerRecord* viewer, int16_t* page, int32_t* current,
                             int32_t* count);
// The state values: the step flags, the edge flags, the kinds of the
// previous and next pages, and the item's origin and size.
int32_t cmd_view_state_values(ZkEngineContext* ctx, ViewerRecord* viewer, int32_t* value, int16_t* flags,
                              int32_t position[2], int16_t rect[4]);
// The current item's origin and size into a geometry of type 6 or 7
// (values 2, 3, 5, 6 and again 8, 9, 11, 12); -252 for another type, -255
// without an item; the result is stored in both result words as it is.
int32_t cmd_view_geometry_read(ZkEngineContext* ctx, ViewerRecord* viewer, ViewGeometry* out);

// ------------------------------------------------ object sub-record renewal
// Frees the record in the object's field when there is one and stores a
// new one: 0, or -3 for a null object, a failed free (the old record
// stays) or a failed creation (the field is then null).
int32_t cmd_obj_frame_renew(EngineContentObject* object);
int32_t cmd_obj_selection_renew(EngineContentObject* object);

// ------------------------------------------------- open-parameter checks
inline constexpr uint32_t kOpenRestricted = 0x8;  // option bit 3: open for properties only
// 0 when x and y lie in -0x4000..0x4000 and width and height in 1..16384.
int32_t cmd_rect_check(const ReqRect* rect);
// 0 or -1; clamps the two sizes into 10..255 in place.
int32_t cmd_view_settings_check(ReqViewSettings* settings);
// The whole open record: names, rectangle (required unless restricted),
// view settings and host data; 0 or -1.
int32_t cmd_open_params_check(EngineOpenParams* request);

// ------------------------------------------------ position marks
// The current item's view list: entries 0 and 1 are the system marks,
// user mark n is entry n + 2. A mark is valid when its flow id is not 0
// or the document is plain text. Failures store -255 in both result words;
// a raised abort flag gives -253.
inline constexpr uint32_t kMarkUserMax = 100;
inline constexpr uint32_t kMarkNameUnits = 64;  // 63 characters and the terminator
int32_t cmd_mark_count_system(ZkEngineContext* ctx, ViewerRecord* viewer, int16_t* out);
int32_t cmd_mark_count_user(ZkEngineContext* ctx, ViewerRecord* viewer, int16_t* out);
// 1 valid, 0 missing or invalid, -255 without document.
int32_t cmd_mark_user_is_valid(ZkEngineContext* ctx, ViewerRecord* viewer, uint32_t n);
// 0; an invalid mark leaves the outs as they are; a missing entry -255.
// The name buffer holds kMarkNameUnits units; any out may be null.
int32_t cmd_mark_user_get(ZkEngineContext* ctx, ViewerRecord* viewer, uint32_t n, int32_t* offset,
                          int32_t* flow_id, int16_t values[2], uint16_t* name);
// Add and set record the current position; -255 once 100 user marks
// exist, for a set of a mark that does not exist, or a name too long.
int32_t cmd_mark_user_add(ZkEngineContext* ctx, ViewerRecord* viewer, const uint16_t* name);
int32_t cmd_mark_user_set(ZkEngineContext* ctx, ViewerRecord* viewer, uint32_t n, const uint16_t* name);
int32_t cmd_mark_user_remove(ZkEngineContext* ctx, ViewerRecord* viewer, uint32_t n);

// A mark as the content-object operations hand it over; name holds
// kMarkNameUnits units (null: not read).
struct MarkValues {
  int32_t offset;
  int32_t flow_id;
  int16_t values[2];
  uint16_t* name;
};
// The content object's mark operations: -1 for a null out, -3 when the
// mark operation fails. cmd_obj_mark_user_remove and cmd_obj_mark_count
// are the switch's (above).
int32_t cmd_obj_mark_is_valid(EngObj* object, uint32_t index, int32_t* out);
int32_t cmd_obj_mark_user_is_valid(EngObj* object, uint32_t n, int32_t* out);
int32_t cmd_obj_mark_get(EngObj* object, uint32_t index, MarkValues* out);
int32_t cmd_obj_mark_user_get(EngObj* object, uint32_t n, MarkValues* out);
int32_t cmd_obj_mark_user_add(EngObj* object, const uint16_t* name);
int32_t cmd_obj_mark_user_set(EngObj* object, uint32_t n, const uint16_t* name);
// The database-backed dispatcher's forms: the count's selector is 1 or 0.
int32_t cmd_mark_user_remove_fw(EngObj* object, uint16_t n);
int32_t cmd_mark_count_fw(EngObj* object, uint32_t selector, void* out);

// ------------------------------------------------ view navigation and history
// On a view record (-254 otherwise) under the view result convention;
// -255 without document or current item. The moves refresh the item
// (cmd_view_refresh_item with 1) once they succeeded.
int32_t cmd_view_goto_item_start(ZkEngineContext* ctx, ViewerRecord* viewer);
int32_t cmd_view_goto_percent(ZkEngineContext* ctx, ViewerRecord* viewer, uint16_t percent);  // above 100: -252
int32_t cmd_view_history_forward(ZkEngineContext* ctx, ViewerRecord* viewer);
int32_t cmd_view_history_back(ZkEngineContext* ctx, ViewerRecord* viewer);
// The view offers no history operations: always 0. Operations 0 to 3 do
// nothing.
int32_t cmd_view_history_available(ZkEngineContext* ctx, ViewerRecord* viewer, uint16_t* out);
int32_t cmd_view_host_value_a_set(ZkEngineContext* ctx, ViewerRecord* viewer, void* value);
int32_t cmd_view_host_value_b_set(ZkEngineContext* ctx, ViewerRecord* viewer, void* value);
// The content object's forms: -1 for an argument out of range, -3 when
// the view operation fails.
int32_t cmd_obj_goto_percent(EngObj* object, uint32_t percent);
int32_t cmd_obj_history_forward(EngObj* object);
int32_t cmd_obj_history_back(EngObj* object);
// 0 availability answers -2; codes 0 to 4 run history operations 0 to 4.
int32_t cmd_obj_history_op(EngObj* object, uint32_t code);

// ------------------------------------------------ page turning
// mode is 1 (no move), 0x1F0F78 or 0x1F0F7B; *moved 1 when a page was
// turned. -255 for another mode, a null out, no document or item.
int32_t cmd_page_prev(ZkEngineContext* ctx, ViewerRecord* viewer, uint32_t mode, int32_t* moved);
int32_t cmd_page_next(ZkEngineContext* ctx, ViewerRecord* viewer, uint32_t mode, int32_t* moved);
// Command 114 of the list kinds: scroll to a percentage (above 100: -1).
int32_t cmd_list_scroll_percent_b(EngObj* object, uint32_t percent);
int32_t cmd_jump_list_scroll_percent(EngObj* object, uint32_t percent);
int32_t cmd_panel_scroll_percent(EngObj* object, uint32_t percent);

// ------------------------------------------------ view queries of the page keys
// On a view record (-254 otherwise) under the view result convention;
// -252 for a null out, -255 without document or current item.
// The reading position of the current page in percent (-255 while the
// abort poll says stop).
int32_t cmd_view_position_percent(ZkEngineContext* ctx, ViewerRecord* viewer, int16_t* out);
// The current page's step-availability and edge flags (cleared first).
int32_t cmd_view_step_flags(ZkEngineContext* ctx, ViewerRecord* viewer, uint16_t* out);
int32_t cmd_view_edge_flags(ZkEngineContext* ctx, ViewerRecord* viewer, uint16_t* out);
// The writing-direction code of the document style's flags: 1 when none
// of 0x2, 0x4, 0x8 is set, else 3 (0x4), 7 (0x2) or 5 (0x8); one less
// with flag 0x1.
int32_t cmd_view_direction_code(ZkEngineContext* ctx, ViewerRecord* viewer, int16_t* out);
// 1 when the current item shows a search page; the key-input form
// replaces a 1 by whether the page's key-input area takes the keys.
int32_t cmd_view_item_tag_flag(ZkEngineContext* ctx, ViewerRecord* viewer, int32_t* out);
int32_t cmd_view_key_input_flag(ZkEngineContext* ctx, ViewerRecord* viewer, int32_t* out);

// ------------------------------------------------ steps of command 96
// The step of each kind: code is the checked step code (key code in bits
// 0 to 14, step argument bit 15, document mode bits 16 and 17); request
// may be null. 0, or -3 when a query or operation fails.
int32_t cmd_page_step_1(EngObj* object, uint32_t code, ReqStep* request);
int32_t cmd_list_step(EngObj* object, uint32_t code, ReqStep* request);
int32_t cmd_jump_list_step(EngObj* object, uint32_t code, ReqStep* request);
int32_t cmd_panel_step(EngObj* object, uint32_t code, ReqStep* request);
int32_t cmd_obj_step_6(EngObj* object, uint32_t code, ReqStep* request);
int32_t cmd_turn_step_7(EngObj* object, uint32_t code);
int32_t cmd_select_step_7(EngObj* object, uint32_t code);
// The selection mode's moves (phases 1 and 2): a unit forward or back, a
// line forward or back, each turning the page at its edge.
int32_t cmd_select_step_next(ZkEngineContext* ctx, SelectionState* state, ViewerRecord* viewer, int32_t step);
int32_t cmd_select_step_prev(ZkEngineContext* ctx, SelectionState* state, ViewerRecord* viewer, int32_t step);
int32_t cmd_select_extend_next(ZkEngineContext* ctx, SelectionState* state, ViewerRecord* viewer, int32_t step);
int32_t cmd_select_extend_prev(ZkEngineContext* ctx, SelectionState* state, ViewerRecord* viewer, int32_t step);
// Out 1 when the selection's anchor is a plain unit: no link, note or image.
int cmd_anchor_is_plain(DocumentRecord* document, int32_t* flag);
// 97 in selection mode: an anchored selection comes to rest (phase 3); a
// started one with an extent and a plain anchor is anchored (2, or 3 on an
// object). -255 in other phases or without an extent.
int32_t cmd_selection_advance(ZkEngineContext* ctx, SelectionState* state, ViewerRecord* viewer);
int32_t cmd_zoom_step_13(EngObj* object, uint32_t code, ReqStep* request);

// ------------------------------------------------ object state
// The current page's flow class (cmd_object_kind_of): 0xFFFF unknown.
uint16_t cmd_view_flow_class(ZkEngineContext* ctx, ViewerRecord* viewer);
// Command 100 of kinds 1, 2 and 13: out first 1 when the page steps one
// way (step flag 0x1, 0x4 or 0x10), out second the other way.
int32_t cmd_page_turn_flags(EngObj* object, int32_t* first, int32_t* second);
// Command 100 of the other kinds.
int32_t cmd_jump_list_turn_flags(EngObj* object, int32_t* first, int32_t* second);
int32_t cmd_panel_turn_flags(EngObj* object, int32_t* first, int32_t* second);
int32_t cmd_obj_turn_flags_6(EngObj* object, int32_t* first, int32_t* second);
int32_t cmd_turn_flags_7(EngObj* object, int32_t* first, int32_t* second);
int32_t cmd_search_turn_flags_11(EngObj* object, int32_t* first, int32_t* second);
// Command 115's 16-bit page value: the reading position in percent.
int32_t cmd_obj_page_count_get(EngObj* object, int16_t* out);

// ------------------------------------------------ zoom of fixed-layout pages
// The item's zoom levels and mode (1 zoomed); -193 for a level out of range
// or a page that is not fixed-layout.
inline constexpr int32_t kZoomRefused = -193;
int32_t cmd_zoom_level_count(ZkEngineContext* ctx, ViewerRecord* viewer, uint8_t* out);
int32_t cmd_zoom_get_level(ZkEngineContext* ctx, ViewerRecord* viewer, uint8_t* out);
int32_t cmd_zoom_set_level(ZkEngineContext* ctx, ViewerRecord* viewer, uint8_t level);
int32_t cmd_zoom_get_mode(ZkEngineContext* ctx, ViewerRecord* viewer, uint32_t* out);
int32_t cmd_zoom_set_mode(ZkEngineContext* ctx, ViewerRecord* viewer, uint32_t mode);
int32_t cmd_zoom_pan(ZkEngineContext* ctx, ViewerRecord* viewer, int32_t dx, int16_t dy);
// The view update after a mode ends.
int32_t cmd_view_update(ZkEngineContext* ctx, ViewerRecord* viewer);
// A new geometry (type 6, else -252) and optionally a settings record with
// its change mask for the view: when the area, the item's relayout flag or
// the layout changed the item is composed again at the place it showed,
// else the view is updated.
int32_t cmd_view_set_geometry(ZkEngineContext* ctx, ViewerRecord* viewer, const ViewGeometry* geometry,
                              ViewSettingsRecord* request);
// Command 194's steps: the layout step of creation type 0 (-255 for a
// missing record, -3 when the layout fails), kind 1 and kind 6.
int32_t cmd_settings_layout_step(EngObj* object, ViewGeometry* geometry, ViewSettingsRecord* style);
int32_t cmd_view_settings_set_1(EngObj* object, ReqViewSettings* settings);
int32_t cmd_obj_settings_set_6(EngObj* object, ReqViewSettings* settings);
// The document style's settings into a view-settings record (type 8 or 9,
// else -252) with its change mask clear: what 194 applied reads back.
int32_t cmd_view_style_read(ZkEngineContext* ctx, ViewerRecord* viewer, ViewSettingsRecord* out);
// Zoom mode of a content object: the key step pans (16 without a request;
// an odd step moves one away from zero), 256 returns to kind 1.
int32_t cmd_zoom_step(EngObj* object, uint32_t code, ReqStep* request);
int32_t cmd_zoom_mode_leave(EngObj* object);
// 256 by the object's mode: the leave step of each other mode.
int32_t cmd_list_mode_leave(EngObj* object);
int32_t cmd_jump_list_leave_256(EngObj* object);
int32_t cmd_panel_leave_256(EngObj* object);
int32_t cmd_kind5_leave_256(EngObj* object);
int32_t cmd_obj_mode6_leave(EngObj* object);
int32_t cmd_selection_mode_leave(EngObj* object);

// ------------------------------------------------ action classes of a page
// The action-class mask of the current page (links, regions, objects).
int32_t cmd_link_classify_page(ZkEngineContext* ctx, ViewerRecord* viewer, uint32_t* out);
// The mask as the binding reads it (commands 278 and 592): 0x1 -> 0x4,
// 0x2 -> 0x8, 0x8..0x800 one place up, 0x2000, 0x4000, 0x8000 and 0x100000
// kept, 0x10000 -> 0x40000, 0x20000 -> 0x2, 0x40000 -> 0x80000,
// 0x80000 -> 0x20000; everything else dropped.
uint32_t cmd_action_class_remap(uint32_t mask);

// ------------------------------------------------ point information (278)
// What command 278 tells of a point; the binding reads it by member.
struct ReqHitInfo {
  uint16_t class_flags;  // the hit's kind bits (0x1000 as the hit has it)
  int32_t hit_flag;      // 1 when the point lies on an action (detail 0x1F0FF8)
  int32_t detail;        // the detail bits remapped (cmd_action_class_remap)
  int32_t last_flag;     // kind 1: the point is selected; kind 6: the extra value is 1
  uint16_t sub_flags;    // bits 0x1, 0x10, 0x20 and 0x40 of the sub value
};
// Fills a hit result at the view point (x, y).
int32_t cmd_hit_test(ZkEngineContext* ctx, ViewerRecord* viewer, HitResult* record, int16_t x, int16_t y);
// 278 of kinds 1 and 6, and the other kinds' forms.
int32_t cmd_point_info_1(EngObj* object, ReqPoint* point, ReqHitInfo* info);
int32_t cmd_obj_point_info_6(EngObj* object, ReqPoint* point, ReqHitInfo* info);
int32_t cmd_list_point_info(EngObj* object, ReqPoint* point, void* info);
int32_t cmd_jump_list_info_278(EngObj* object, ReqPoint* point, void* info);

// ------------------------------------------------ object activity (command 4)
// The current section item's state bits (bits 0 to 3: activity).
int32_t cmd_view_item_state(ZkEngineContext* ctx, ViewerRecord* viewer, uint16_t* out);
// The current item's media: state 1 or 2 while something plays (0 none)
// and its second value.
int32_t cmd_view_playback_state(ZkEngineContext* ctx, ViewerRecord* viewer, int32_t* state, int32_t* second);
// busy 1 while the view is active or plays; flags (optional) 8, 0x10, 0x20,
// 0x40 for activity bits 0 to 3 and 2 for playback.
int32_t cmd_obj_state_flags(EngObj* object, int32_t* busy, uint32_t* flags);
