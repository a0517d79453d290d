#include "tests/engine/support/SwitchFakes.h"

#include <algorithm>
#include <cstdlib>

#include "engine/base/zkbase.h"
#include "engine/bvf/zkbvf.h"
#include "engine/command/zkcommand.h"

namespace zktest {

std::vector<ImplCall> impl_calls;
int32_t impl_result = 0;
int32_t object_active = 0;
int32_t view_flags_result = 0;
uint32_t view_flags = 0;
FollowReads follow_reads;

int32_t impl_call(const char* name, EngineContentObject* object, std::vector<uintptr_t> values) {
  impl_calls.push_back({name, object, std::move(values)});
  return impl_result;
}

EngineContentObject* start_engine_with_object() {
  if (cmd_control(nullptr, CMD_ENGINE_START, nullptr, nullptr, nullptr) != 0) return nullptr;
  cmd_global_state()->alloc_cb = [](size_t size) { return std::malloc(size); };
  cmd_global_state()->free_cb = [](void* pointer) { std::free(pointer); };
  ContentCreateRequest request{0};
  ContentCreateOut made{};
  if (cmd_control(nullptr, CMD_CONTENT_CREATE, &request, &made, nullptr) != 0) return nullptr;
  return made.object;
}

void reset_switch_fakes() {
  impl_calls.clear();
  impl_result = 0;
  object_active = 0;
  view_flags_result = 0;
  view_flags = 0;
  follow_reads = FollowReads{};
  list_fake = ListFake{};
}

}  // namespace zktest

int32_t cmd_view_flags_read(EngObj* object, uint32_t* flags) {
  zktest::impl_calls.push_back({"cmd_view_flags_read", object, {}});
  if (zktest::view_flags_result == 0) *flags = zktest::view_flags;
  return zktest::view_flags_result;
}

int32_t cmd_panel_scroll_state(EngObj* object, int32_t* state) {
  zktest::impl_calls.push_back({"cmd_panel_scroll_state", object, {}});
  *state = zktest::follow_reads.panel_state;
  return zktest::follow_reads.panel_result;
}

int32_t cmd_list_get_state(EngObj* object, int32_t* first, int32_t* last, int32_t* current, int32_t* count) {
  zktest::impl_calls.push_back({"cmd_list_get_state", object, {}});
  const int32_t* l = zktest::follow_reads.list;
  *first = l[0], *last = l[1], *current = l[2], *count = l[3];
  return zktest::follow_reads.list_result;
}

int32_t cmd_view_page_values(ZkEngineContext*, ViewerRecord*, int16_t* page, int32_t* current, int32_t* count) {
  zktest::impl_calls.push_back({"cmd_view_page_values", nullptr, {}});
  *page = zktest::follow_reads.page;
  *current = zktest::follow_reads.current;
  *count = zktest::follow_reads.count;
  return zktest::follow_reads.page_result;
}

int32_t cmd_view_state_values(ZkEngineContext*, ViewerRecord*, int32_t* value, int16_t* flags, int32_t position[2],
                              int16_t rect[4]) {
  zktest::impl_calls.push_back({"cmd_view_state_values", nullptr, {}});
  const zktest::FollowReads& r = zktest::follow_reads;
  *value = r.value;
  *flags = r.flags;
  for (int i = 0; i < 2; ++i) position[i] = r.position[i];
  for (int i = 0; i < 4; ++i) rect[i] = r.rect[i];
  return r.state_result;
}


// clang-format off
int32_t cmd_update_view(EngObj* object) { return zktest::impl_call("cmd_update_view", object, {}); }
int32_t cmd_jump_list_open(EngObj* object, void* v1, int32_t v2, int32_t v3) { return zktest::impl_call("cmd_jump_list_open", object, {zktest::as_word(v1), zktest::as_word(v2), zktest::as_word(v3)}); }
int32_t cmd_jump_list_close(EngObj* object, bool v1) { return zktest::impl_call("cmd_jump_list_close", object, {zktest::as_word(v1)}); }
int32_t cmd_jump_list_available(EngObj* object, void* v1) { return zktest::impl_call("cmd_jump_list_available", object, {zktest::as_word(v1)}); }
int32_t cmd_jump_count_get(EngObj* object, void* v1) { return zktest::impl_call("cmd_jump_count_get", object, {zktest::as_word(v1)}); }
int32_t cmd_jump_target_get(EngObj* object, uint32_t v1, void* v2) { return zktest::impl_call("cmd_jump_target_get", object, {zktest::as_word(v1), zktest::as_word(v2)}); }
int32_t cmd_panel_show_48(EngObj* object, void* v1, void* v2) { return zktest::impl_call("cmd_panel_show_48", object, {zktest::as_word(v1), zktest::as_word(v2)}); }
int32_t cmd_text_list_64(EngObj* object, void* v1, void* v2) { return zktest::impl_call("cmd_text_list_64", object, {zktest::as_word(v1), zktest::as_word(v2)}); }
int32_t cmd_obj_save_start_mode(EngObj* object) { return zktest::impl_call("cmd_obj_save_start_mode", object, {}); }
int32_t cmd_text_search_177(EngObj* object, void* v1, void* v2) { return zktest::impl_call("cmd_text_search_177", object, {zktest::as_word(v1), zktest::as_word(v2)}); }
int32_t cmd_view_props_get(EngObj* object, void* v1) { return zktest::impl_call("cmd_view_props_get", object, {zktest::as_word(v1)}); }
int32_t cmd_view_settings_set(EngObj* object, void* v1) { return zktest::impl_call("cmd_view_settings_set", object, {zktest::as_word(v1)}); }
int32_t cmd_point_set(EngObj* object, void* v1, void* v2) { return zktest::impl_call("cmd_point_set", object, {zktest::as_word(v1), zktest::as_word(v2)}); }
int32_t cmd_point_move(EngObj* object, void* v1, void* v2) { return zktest::impl_call("cmd_point_move", object, {zktest::as_word(v1), zktest::as_word(v2)}); }
int32_t cmd_point_act(EngObj* object, void* v1, void* v2) { return zktest::impl_call("cmd_point_act", object, {zktest::as_word(v1), zktest::as_word(v2)}); }
int32_t cmd_point_probe(EngObj* object, void* v1) { return zktest::impl_call("cmd_point_probe", object, {zktest::as_word(v1)}); }
int32_t cmd_object_geometry_279(EngObj* object, void* v1, int16_t v2) { return zktest::impl_call("cmd_object_geometry_279", object, {zktest::as_word(v1), zktest::as_word(v2)}); }
int32_t cmd_view_rect_set(EngObj* object, void* v1) { return zktest::impl_call("cmd_view_rect_set", object, {zktest::as_word(v1)}); }
int32_t cmd_obj_values_get(EngObj* object, void* v1, void* v2) { return zktest::impl_call("cmd_obj_values_get", object, {zktest::as_word(v1), zktest::as_word(v2)}); }
int32_t cmd_link_step_577(EngObj* object, uint32_t v1, void* v2) { return zktest::impl_call("cmd_link_step_577", object, {zktest::as_word(v1), zktest::as_word(v2)}); }
int32_t cmd_media_file_609(EngObj* object, void* v1) { return zktest::impl_call("cmd_media_file_609", object, {zktest::as_word(v1)}); }
int32_t cmd_resource_lookup_768(EngObj* object, void* v1) { return zktest::impl_call("cmd_resource_lookup_768", object, {zktest::as_word(v1)}); }
int32_t cmd_echar_render_769(EngObj* object, void* v1) { return zktest::impl_call("cmd_echar_render_769", object, {zktest::as_word(v1)}); }
int32_t cmd_layout_props_get(EngObj* object, void* v1) { return zktest::impl_call("cmd_layout_props_get", object, {zktest::as_word(v1)}); }
int32_t cmd_list_area_set(EngObj* object, void* v1) { return zktest::impl_call("cmd_list_area_set", object, {zktest::as_word(v1)}); }
int32_t cmd_obj_flags_phase_get(EngObj* object, void* v1, void* v2) { return zktest::impl_call("cmd_obj_flags_phase_get", object, {zktest::as_word(v1), zktest::as_word(v2)}); }
int32_t cmd_obj_collect_visible(EngObj* object) { return zktest::impl_call("cmd_obj_collect_visible", object, {}); }
int32_t cmd_item_search_4353(EngObj* object, void* v1, void* v2) { return zktest::impl_call("cmd_item_search_4353", object, {zktest::as_word(v1), zktest::as_word(v2)}); }
int32_t cmd_item_props_4354(EngObj* object, void* v1) { return zktest::impl_call("cmd_item_props_4354", object, {zktest::as_word(v1)}); }
int32_t cmd_layout_props_4355(EngObj* object, uint32_t v1, void* v2) { return zktest::impl_call("cmd_layout_props_4355", object, {zktest::as_word(v1), zktest::as_word(v2)}); }
// clang-format on
// clang-format off
int32_t cmd_list_scroll_percent_b(EngObj* object, uint32_t v1) { return zktest::impl_call("cmd_list_scroll_percent_b", object, {zktest::as_word(v1)}); }
int32_t cmd_jump_list_scroll_percent(EngObj* object, uint32_t v1) { return zktest::impl_call("cmd_jump_list_scroll_percent", object, {zktest::as_word(v1)}); }
int32_t cmd_panel_scroll_percent(EngObj* object, uint32_t v1) { return zktest::impl_call("cmd_panel_scroll_percent", object, {zktest::as_word(v1)}); }
// clang-format on
// clang-format off
int32_t cmd_list_step(EngObj* object, uint32_t v1, ReqStep* v2) { return zktest::impl_call("cmd_list_step", object, {zktest::as_word(v1), zktest::as_word(v2)}); }
int32_t cmd_obj_step_6(EngObj* object, uint32_t v1, ReqStep* v2) { return zktest::impl_call("cmd_obj_step_6", object, {zktest::as_word(v1), zktest::as_word(v2)}); }
int32_t cmd_turn_step_7(EngObj* object, uint32_t v1) { return zktest::impl_call("cmd_turn_step_7", object, {zktest::as_word(v1)}); }
// clang-format on
// clang-format off
int32_t cmd_obj_turn_flags_6(EngObj* object, int32_t*, int32_t*) { return zktest::impl_call("cmd_obj_turn_flags_6", object, {}); }
int32_t cmd_turn_flags_7(EngObj* object, int32_t*, int32_t*) { return zktest::impl_call("cmd_turn_flags_7", object, {}); }
// clang-format on
// clang-format off
int32_t cmd_list_mode_leave(EngObj* object) { return zktest::impl_call("cmd_list_mode_leave", object, {}); }
int32_t cmd_view_update(ZkEngineContext*, ViewerRecord*) { return zktest::impl_call("cmd_view_update", nullptr, {}); }
// clang-format on
// clang-format off
int32_t cmd_list_point_info(EngObj* object, ReqPoint*, void*) { return zktest::impl_call("cmd_list_point_info", object, {}); }
// clang-format on

// The list and panel operations below the jump-list and panel commands:
// each records its call; the list's keep follow_reads.list as the real
// ones would.
namespace zktest {
ListFake list_fake;
}
int32_t cmd_list_set_current(EngObj* object, int32_t index) {
  zktest::follow_reads.list[2] = index;
  return zktest::impl_call("cmd_list_set_current", object, {zktest::as_word(index)});
}
int32_t cmd_list_compose(EngObj* object, int32_t first) {
  int32_t* l = zktest::follow_reads.list;
  l[0] = first;
  l[1] = std::min(first + zktest::list_fake.shown - 1, l[3] - 1);
  l[2] = std::max(std::min(l[2], l[1]), l[0]);
  return zktest::impl_call("cmd_list_compose", object, {zktest::as_word(first)});
}
int32_t cmd_list_get_current_entry(EngObj* object, int32_t* index) {
  *index = zktest::follow_reads.list[2];
  return zktest::impl_call("cmd_list_get_current_entry", object, {});
}
int32_t cmd_list_entry_at_point(EngObj* object, int16_t x, int16_t y, int32_t* hit, int32_t* index) {
  *hit = zktest::list_fake.hit;
  *index = zktest::list_fake.index;
  return zktest::impl_call("cmd_list_entry_at_point", object, {zktest::as_word(x), zktest::as_word(y)});
}
int32_t cmd_list_select_at_point(EngObj* object, int16_t x, int16_t y, int32_t* value) {
  if (zktest::list_fake.hit) zktest::follow_reads.list[2] = zktest::list_fake.index;
  *value = zktest::list_fake.value;
  return zktest::impl_call("cmd_list_select_at_point", object, {zktest::as_word(x), zktest::as_word(y)});
}
int32_t cmd_panel_scroll(EngObj* object, int32_t handler) {
  return zktest::impl_call("cmd_panel_scroll", object, {zktest::as_word(handler)});
}
int32_t cmd_panel_get_range(EngObj* object, int32_t* first, int32_t* visible, int32_t* total) {
  *first = zktest::list_fake.range[0];
  *visible = zktest::list_fake.range[1];
  *total = zktest::list_fake.range[2];
  return zktest::impl_call("cmd_panel_get_range", object, {});
}
int32_t cmd_panel_mode_close(EngObj* object, bool reapply_geometry) {
  return zktest::impl_call("cmd_panel_mode_close", object, {zktest::as_word(reapply_geometry)});
}
// The kinds' actions (97) and view information (116) under the real
// dispatch.
// clang-format off
int32_t cmd_list_select(EngObj* object, ReqActionResult* r) { return zktest::impl_call("cmd_list_select", object, {zktest::as_word(r)}); }
int32_t cmd_list_view_info(EngObj* object, ReqViewInfo* i) { return zktest::impl_call("cmd_list_view_info", object, {zktest::as_word(i)}); }
int32_t cmd_obj_deactivate_view(EngObj* object) { return zktest::impl_call("cmd_obj_deactivate_view", object, {}); }
int32_t cmd_obj_is_active(EngObj* object, int32_t* out) { *out = zktest::object_active; return zktest::impl_call("cmd_obj_is_active", object, {}); }
int32_t cmd_list_entry_get(EngObj* object, ReqPositionEntry* e) { return zktest::impl_call("cmd_list_entry_get", object, {zktest::as_word(e)}); }
// clang-format on
