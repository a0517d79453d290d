// The command switches per content kind and the implementations they reach.
#pragma once

#include <cstdint>

#include "engine/command/cmd_35_results_values.h"
#include "engine/zkengine.h"

// ------------------------------------------------ command switches per kind
// The implementations the kind switches reach, by argument form. The
// switch passes (object, argument, out) reduced to what each one takes.
using EngObj = EngineContentObject;
int32_t cmd_get_kind_status(EngObj* object, void* argument, void* out);
int32_t cmd_query_state(EngObj* object, void* argument, void* out);
int32_t cmd_open_check_16(EngObj* object, void* argument, void* out);
int32_t cmd_open_content(EngObj* object, void* argument);
int32_t cmd_position_and_close(EngObj* object, void* argument);
int32_t cmd_update_view(EngObj* object);
int32_t cmd_activate(EngObj* object);
int32_t cmd_deactivate(EngObj* object);
int32_t cmd_is_active(EngObj* object, void* argument);
int32_t cmd_jump_list_open(EngObj* object, void* rectangle, int32_t second, int32_t third);
int32_t cmd_jump_list_close(EngObj* object, bool redraw);
int32_t cmd_jump_list_available(EngObj* object, void* argument);
int32_t cmd_jump_count_get(EngObj* object, void* argument);
int32_t cmd_jump_target_get(EngObj* object, uint32_t index, void* out);
int32_t cmd_panel_show_48(EngObj* object, void* argument, void* out);
int32_t cmd_name_lookup_51(EngObj* object, void* argument, void* out);
// Command 64: the text list over the book's entry list for a text of at
// most 255 characters; the rectangle (optional) goes to the document as
// the list area. Out: 1 when the list holds entries.
struct ReqTextList {
  const uint16_t* text;
  const ReqRect* rect;
};
int32_t cmd_text_list_64(EngObj* object, void* argument, void* out);
// A line list's first shown entry, number shown and total (0, 0 when it
// shows none); another source writes nothing. -255 for no live list.
int32_t cmd_list_range_get(const ListViewRecord* list, int32_t* first, int32_t* count, int32_t* total);
int32_t cmd_step_command(EngObj* object, uint32_t code, void* out);
int32_t cmd_step_action(EngObj* object, void* argument, void* out);
int32_t cmd_kind_flags_get(EngObj* object, void* argument, void* out);
int32_t cmd_obj_goto_item_start(EngObj* object);
int32_t cmd_obj_goto_item_end(EngObj* object);
int32_t cmd_kind_value_set(EngObj* object, uint32_t value);
int32_t cmd_page_value_get(EngObj* object, void* argument, uint32_t out_value);
int32_t cmd_get_view_info(EngObj* object, void* argument);
int32_t cmd_history_forward(EngObj* object);
int32_t cmd_history_back(EngObj* object);
int32_t cmd_kind_item_get_160(EngObj* object, void* argument, void* out);
int32_t cmd_kind_item_get_161(EngObj* object, void* argument);
int32_t cmd_mark_user_add_162(EngObj* object, void* argument);
int32_t cmd_mark_user_set_163(EngObj* object, void* argument, uint16_t index);
int32_t cmd_mark_get_164(EngObj* object, void* argument, uint16_t index);
int32_t cmd_mark_user_get_165(EngObj* object, void* argument, uint16_t index);
int32_t cmd_mark_is_valid_166(EngObj* object, void* argument, uint16_t index);
int32_t cmd_mark_user_is_valid_167(EngObj* object, void* argument, uint16_t index);
int32_t cmd_obj_mark_user_remove(EngObj* object, uint16_t index);
int32_t cmd_obj_mark_count(EngObj* object, bool system_marks, void* out);
int32_t cmd_obj_save_start_mode(EngObj* object);
int32_t cmd_text_search_177(EngObj* object, void* argument, void* out);
int32_t cmd_view_props_get(EngObj* object, void* argument);
int32_t cmd_view_settings_set(EngObj* object, void* argument);
int32_t cmd_option_byte_get(EngObj* object, void* argument);
int32_t cmd_switch_get_197(EngObj* object, void* argument);
int32_t cmd_get_none_196(EngObj* object, uint8_t value);
int32_t cmd_switch_set_198(EngObj* object, uint32_t value);
int32_t cmd_viewer_mode_set_208(EngObj* object, uint16_t mode, uint16_t interval);
int32_t cmd_marker_goto_225(EngObj* object, void* argument);
int32_t cmd_marker_remove_227(EngObj* object, void* argument);
int32_t cmd_marker_colour_set_229(EngObj* object, void* argument);
int32_t cmd_obj_markers_clear(EngObj* object);
int32_t cmd_leave_mode(EngObj* object, uint16_t code);
int32_t cmd_point_set(EngObj* object, void* argument, void* out);
int32_t cmd_point_move(EngObj* object, void* argument, void* out);
int32_t cmd_point_act(EngObj* object, void* argument, void* out);
int32_t cmd_object_point_6(EngObj* object, uint16_t code, void* argument);
int32_t cmd_follow_switch_set(EngObj* object, uint32_t value);
int32_t cmd_follow_switch_get(EngObj* object, void* argument);
int32_t cmd_point_probe(EngObj* object, void* argument);
int32_t cmd_point_info(EngObj* object, void* argument, void* out);
int32_t cmd_object_geometry_279(EngObj* object, void* argument, int16_t value);
int32_t cmd_view_rect_set(EngObj* object, void* argument);
int32_t cmd_get_view_area(EngObj* object, void* argument);
int32_t cmd_view_flags_get_528(EngObj* object, void* out);
int32_t cmd_obj_zoom_level_count(EngObj* object, void* argument);
int32_t cmd_obj_zoom_level_get(EngObj* object, void* argument);
int32_t cmd_obj_zoom_level_set(EngObj* object, uint8_t level);
int32_t cmd_zoom_mode_enter_547(EngObj* object);
int32_t cmd_obj_zoom_mode_enter(EngObj* object);
int32_t cmd_obj_values_get(EngObj* object, void* argument, void* out);
int32_t cmd_link_step_577(EngObj* object, uint32_t n, void* name);
int32_t cmd_obj_link_class_get(EngObj* object, void* argument);
int32_t cmd_doc_file_read_608(EngObj* object, void* argument);
int32_t cmd_media_file_609(EngObj* object, void* argument);
int32_t cmd_detach(EngObj* object, void* argument, void* out);
int32_t cmd_obj_writing_flags_get(EngObj* object, void* argument);
int32_t cmd_resource_lookup_768(EngObj* object, void* argument);
int32_t cmd_echar_render_769(EngObj* object, void* argument);
int32_t cmd_release_item_resources_4176(EngObj* object);
int32_t cmd_layout_props_get(EngObj* object, void* argument);
int32_t cmd_list_area_set(EngObj* object, void* argument);
int32_t cmd_obj_flags_phase_get(EngObj* object, void* argument, void* out);
int32_t cmd_obj_collect_visible(EngObj* object);
int32_t cmd_book_properties_get(EngObj* object, void* argument);
int32_t cmd_marker_query_4305(EngObj* object, void* argument, void* out);
int32_t cmd_page_range_4306(EngObj* object, void* argument, void* out);
int32_t cmd_marker_colour_get_4307(EngObj* object, void* argument);
int32_t cmd_marker_add_4308(EngObj* object, void* argument);
int32_t cmd_user_value_set_4309(EngObj* object, void* argument);
int32_t cmd_set_switch_4339(EngObj* object, uint8_t value);
int32_t cmd_item_search_4353(EngObj* object, void* argument, void* out);
int32_t cmd_item_props_4354(EngObj* object, void* argument);
int32_t cmd_layout_props_4355(EngObj* object, uint32_t value, void* out);
int32_t cmd_position_value_4371(EngObj* object, void* argument, void* out);
int32_t cmd_range_end_points_4372(EngObj* object, void* argument, void* out);
int32_t cmd_userdata_lists_get(EngObj* object, void* argument, void* out);
int32_t cmd_position_convert_4374(EngObj* object, void* argument);
int32_t cmd_position_value_4375(EngObj* object, void* argument, void* out);
int32_t cmd_range_rects_8192(EngObj* object, void* argument);
// The capability flag word of the object's view (bit 0: it offers a jump
// list).
int32_t cmd_view_flags_read(EngObj* object, uint32_t* flags);
// What the view offers, one bit per control (-252 null out, -255 without
// document or current item); database-backed documents answer through
// their own layer. The setting record's bits alone (0x40000, 0x80000,
// 0x100000, 0x400000).
int32_t cmd_view_capabilities(ZkEngineContext* ctx, ViewerRecord* viewer, uint32_t* out);
int32_t cmd_view_setting_flags(ZkEngineContext* ctx, ViewerRecord* viewer, uint32_t* out);
// 1 when the current item is still (none of its state bits 0x27), else 0.
int32_t cmd_view_item_idle(ZkEngineContext* ctx, ViewerRecord* viewer, int32_t* out);
// 1 when the page of the item's flow with that id has class 4, else 0 (also
// for an item without entries); -255 for a flow the item does not hold.
int32_t cmd_view_flow_class4(ZkEngineContext* ctx, ViewerRecord* viewer, uint32_t flow_id, int32_t* out);
