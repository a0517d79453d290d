// The page action and view information, places of the view, starting and
// stopping the view, and the layout property record.
#pragma once

#include <cstdint>

#include "engine/command/cmd_20_typed_plain.h"
#include "engine/command/cmd_70_books_panels_media.h"
#include "engine/zkengine.h"

// ------------------------------------------------ page action (97) and view information (116)
// The first link target of the current page (null and 0 without one).
int32_t cmd_link_target_string(ZkEngineContext* ctx, ViewerRecord* viewer, const uint16_t** out, int32_t* length);
// A region document's current region: its flag bits 0x1, 0x2 and 0x4, and
// its index and name (null when the index is outside the region list).
int32_t cmd_link_region_flags(EngObj* served, ViewerRecord* viewer, uint16_t* out);
int32_t cmd_region_current_name(EngObj* served, ViewerRecord* viewer, const uint16_t** name, int32_t* index);
// The page link under a view point: its index among the page's link areas
// (-1 none) and its link classes; -255 without a current item.
int32_t cmd_page_link_at(ZkEngineContext* ctx, ViewerRecord* viewer, int16_t x, int16_t y, int32_t* index,
                         uint32_t* mask);
// A release on a page link into the book (class 0x100) follows it as the
// link step does (the page at its target, the place left in the history);
// a link out of the book, or none under the point, is left alone. 0 or -3.
int32_t cmd_page_link_follow(EngObj* object, int16_t x, int16_t y);
// The page hit test at a view point for the classes in flags (0: out 0 at
// once): a fixed-layout page answers 1 for the key classes 0x100-0x800; a
// link under the point whose classes meet flags becomes the link the page
// acts on (out 1). -255 in both result words for a null out or no item.
int32_t cmd_hit_test_point(ZkEngineContext* ctx, ViewerRecord* viewer, uint32_t flags, int16_t x, int16_t y,
                           int32_t* out);
// Shows the current page again (composed flows lay it out again).
int32_t cmd_page_reshow(ZkEngineContext* ctx, ViewerRecord* viewer);
// Command 97 on a page: the page's action-class mask decides the code.
int32_t cmd_page_action_1(EngObj* object, ReqActionResult* result);
// Command 97 of the other kinds.
int32_t cmd_list_select(EngObj* object, ReqActionResult* result);
int32_t cmd_jump_list_action_97(EngObj* object, ReqActionResult* result);
int32_t cmd_panel_action_97(EngObj* object, ReqActionResult* result);
int32_t cmd_obj_action_6(EngObj* object, ReqActionResult* result);
// Commands 272 to 274 in the selection kind: press, move and release with
// the point request (x, y, geometry record filled on release).
int32_t cmd_obj_point_step_6(EngObj* object, uint16_t code, ReqPoint* point);
// Touch selection on the current item (under cmd_view_run's convention): a
// press selects the character under the point (nothing off the text), a
// move stretches the selection between the press's character and the one
// under the point (phases 1 and 2 only), the release draws the item and
// sets phase 3 unless the selection is anchored.
int32_t cmd_touch_press(ZkEngineContext* ctx, SelectionState* state, ViewerRecord* viewer, int32_t time, int16_t x,
                        int16_t y);
int32_t cmd_touch_move(ZkEngineContext* ctx, SelectionState* state, ViewerRecord* viewer, int16_t x, int16_t y);
int32_t cmd_touch_release(ZkEngineContext* ctx, SelectionState* state, ViewerRecord* viewer);
// The text position of a selection end: its run's start plus the unit's
// offset; -1 without a run.
int32_t cmd_selection_end_position(const ZkTextEnd& end);
// Redraws the current item with its selection.
int32_t cmd_selection_draw(ZkEngineContext* ctx, SelectionState* state, ViewerRecord* viewer);
// The selection's entry index, earlier and later text positions, and the
// extra value handed in.
int32_t cmd_selection_text_positions(ViewerRecord* viewer, int32_t extra_in, int32_t* entry, int32_t* start,
                                     int32_t* end, int32_t* extra);
// The view boxes of the selection's first and last characters (origin,
// size); every value 0x8000 when there is none.
int32_t cmd_selection_end_boxes(ZkEngineContext* ctx, ViewerRecord* viewer, int16_t start_origin[2],
                                int16_t start_size[2], int16_t end_origin[2], int16_t end_size[2]);
int32_t cmd_obj_marker_delete_at_anchor(EngObj* object, ReqActionResult* result);
int32_t cmd_selection_action_7(EngObj* object);
// The out record of command 116: three progress values on a page; a list
// and a jump list add a fourth.
struct ReqViewInfo {
  uint32_t type;
  uint16_t values[4];
  int32_t selector;
};
// The current page's position, length and total (the first three values
// of its progress record).
int32_t cmd_view_progress_values(ZkEngineContext* ctx, ViewerRecord* viewer, uint16_t out[3]);
int32_t cmd_view_progress_values_0(ZkEngineContext* ctx, ViewerRecord* viewer, uint16_t out[3]);
int32_t cmd_view_progress_get_116(EngObj* object, ReqViewInfo* info);
int32_t cmd_list_view_info(EngObj* object, ReqViewInfo* info);
int32_t cmd_jump_list_info_116(EngObj* object, ReqViewInfo* info);
int32_t cmd_panel_info_116(EngObj* object, ReqViewInfo* info);

// ------------------------------------------------ places of the view (160, 161)
// The view shown at the place a value record names, with or without a
// history step first; the current item is refreshed after.
int32_t cmd_view_show_place_core(ZkEngineContext* ctx, ViewerRecord* viewer, const EngineValueRecord* place,
                                 int32_t history);
int32_t cmd_view_goto_value_0(ZkEngineContext* ctx, ViewerRecord* viewer, const EngineValueRecord* place);
int32_t cmd_view_goto_value_1(ZkEngineContext* ctx, ViewerRecord* viewer, const EngineValueRecord* place);
// The identifier a place names the item's shown flow by: its entry's, else
// the item's flow id.
uint32_t cmd_item_shown_flow_id(const SectionItem* item);
// The index of the current item's entry that holds the place (-1 none).
int32_t cmd_item_entry_index(ZkEngineContext* ctx, ViewerRecord* viewer, const EngineValueRecord* place,
                             int32_t* out);
// Command 160 on a page: go to a position entry; 161: the entry of the
// current place. Kind 2 reads its current list entry.
int32_t cmd_position_goto_160(EngObj* object, ReqPositionEntry* entry, const ReqPair* second);
int32_t cmd_position_get_161(EngObj* object, ReqPositionEntry* entry);
int32_t cmd_list_entry_get(EngObj* object, ReqPositionEntry* entry);

// ------------------------------------------------ starting and stopping the view (20 to 22)
// The content object's view started or stopped, and whether it runs (out
// 1 while it is active and a call is served).
int32_t cmd_obj_deactivate_view(EngineContentObject* object);
int32_t cmd_obj_is_active(EngineContentObject* object, int32_t* out);
// The view's start and stop step: the document's page object runs while the
// view is active. A view without page object, or one already in that state,
// has nothing to do (0); -255 without viewer or document.
int32_t cmd_view_start(ZkEngineContext* ctx, ViewerRecord* viewer);
int32_t cmd_view_stop(ZkEngineContext* ctx, ViewerRecord* viewer);

// ------------------------------------------------ layout property record (172)
inline constexpr uint32_t kLayoutClasses = 0, kLayoutName = 1, kLayoutValueA = 2;  // block slots
// Null without a current view or pool room.
TypedRecord172* cmd_layout_record_new(ZkEngineContext* ctx);
int32_t cmd_layout_record_free(ZkEngineContext* ctx, TypedRecord172* record);
// The areas of the current item's image flow (view result convention; -255
// for a null record, no document, item or image flow).
int32_t cmd_layout_record_fill(ZkEngineContext* ctx, ViewerRecord* view, TypedRecord172* record);
// Each gives 0, with -252 in the current view's result words, for a null
// record, another type or an area index at or past the count.
uint8_t cmd_layout_count_get(ZkEngineContext* ctx, const TypedRecord172* record);
uint8_t cmd_layout_current_get(ZkEngineContext* ctx, const TypedRecord172* record);
uint16_t cmd_layout_area_class_get(ZkEngineContext* ctx, const TypedRecord172* record, uint8_t area);
const uint16_t* cmd_layout_name_get(ZkEngineContext* ctx, const TypedRecord172* record);
uint16_t cmd_layout_flags_get(ZkEngineContext* ctx, const TypedRecord172* record);
int32_t cmd_layout_page_flags_get(ZkEngineContext* ctx, const TypedRecord172* record);
int32_t cmd_layout_at_end_get(ZkEngineContext* ctx, const TypedRecord172* record);
int16_t cmd_layout_area_value_a_get(ZkEngineContext* ctx, const TypedRecord172* record, uint8_t area);
int16_t cmd_layout_area_value_b_get(ZkEngineContext* ctx, const TypedRecord172* record, uint8_t area);
int16_t cmd_layout_area_value_c_get(ZkEngineContext* ctx, const TypedRecord172* record, uint8_t area);
int16_t cmd_layout_area_value_d_get(ZkEngineContext* ctx, const TypedRecord172* record, uint8_t area);
