// The kind switches: each served content kind has its own table of the
// codes it accepts and the argument form each implementation takes. A code
// missing from the object's table answers -2.
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "engine/command/zkcommand.h"

namespace {

using Handler = int32_t (*)(EngObj* object, uint16_t code, void* a, void* o);

// One code may appear in several rows when different kinds need different handlers: 272 has one
// row for kinds 1, 2 and 13 and another for 6, 7 and 9. Their kind sets must not overlap, because
// the lookup stops at the first match.
struct Row {
  uint16_t code;
  uint16_t kinds;  // bit k: served in kind k
  Handler run;
};

// Builds the kind mask at compile time, one bit per kind: kinds({1, 6}) is 2 + 64 = 66. The 16-bit
// mask has room for kinds 0 to 15; a higher kind would be lost in the cast.
constexpr uint16_t kinds(std::initializer_list<int> list) {
  uint16_t mask = 0;
  for (int k : list) mask = static_cast<uint16_t>(mask | (1u << k));
  return mask;
}

// The argument forms: a16/a32/a8 and o16/o32 are the low bits of the
// argument or of the out pointer, taken as integers.
inline uint32_t low32(const void* p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)); }
// Upper bits are dropped without an error, so 0x12345 arrives as 0x2345. A handler that must
// refuse large values cannot see them through this form.
inline uint16_t low16(const void* p) { return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(p)); }
// Keeps the low 8 bits, so 0x101 and 1 look alike to the handler.
inline uint8_t low8(const void* p) { return static_cast<uint8_t>(reinterpret_cast<uintptr_t>(p)); }
// Compares the whole pointer value, not its low bits: 1 is true, while 2 or 0x10001 is false.
inline bool is_one(const void* p) { return reinterpret_cast<uintptr_t>(p) == 1; }

// Point commands in the selection kinds act only while paging is off.
int32_t object_point(EngObj* object, uint16_t code, void* point) {
  // The record is used without a null test because cmd_kind_switch has already refused objects
  // that have none.
  auto* record = static_cast<ContentObjectRecord*>(object->record);
  // Kinds 7 and 9 answer ZK_OK without acting while paging_word is nonzero, so the caller cannot
  // tell a skipped point from a handled one. Kind 6 goes on to the handler whatever its
  // paging_word holds.
  if ((record->kind == 7 || record->kind == 9) && record->paging_word != 0) return ZK_OK;
  return cmd_object_point_6(object, code, point);
}

// The kinds that have a table at all. Kinds 8, 10, 12 and 14 are left out; a row naming one of
// them would have no effect, since no table is built for it.
constexpr uint16_t kAll = kinds({0, 1, 2, 3, 4, 5, 6, 7, 9, 11, 13, 15});
// kAll without kinds 5 and 15, which have no activation commands.
constexpr uint16_t kActive = kinds({0, 1, 2, 3, 4, 6, 7, 9, 11, 13});
// kActive without kind 0.
constexpr uint16_t kViews = kinds({1, 2, 3, 4, 6, 7, 9, 11, 13});
// kViews without kind 11.
constexpr uint16_t kSteps = kinds({1, 2, 3, 4, 6, 7, 9, 13});
constexpr uint16_t kOne = kinds({1});

// clang-format off
#define A [](EngObj* x, [[maybe_unused]] uint16_t c, [[maybe_unused]] void* a, [[maybe_unused]] void* o) -> int32_t
// The single source for every kind's table: to serve a code in another kind, extend the mask in
// its row. Each A expands to the head of a lambda without captures, which converts to the plain
// Handler pointer. Handlers ignore the parameters they do not need, hence the maybe_unused marks.
constexpr Row kRows[] = {
    {1, kinds({0}), A { return cmd_content_close(x, a); }},
    {3, kAll, A { return cmd_get_kind_status(x, a, o); }},
    {4, static_cast<uint16_t>(kAll & ~kinds({15})), A { return cmd_query_state(x, a, o); }},
    {16, kinds({0}), A { return cmd_open_check_16(x, a, o); }},
    {17, kinds({0}), A { return cmd_open_content(x, a); }},
    {18, static_cast<uint16_t>(kAll & ~kinds({0})), A { return cmd_position_and_close(x, a); }},
    {19, kViews, A { return cmd_update_view(x); }},
    {20, kActive, A { return cmd_activate(x); }},
    {21, kActive, A { return cmd_deactivate(x); }},
    {22, kActive, A { return cmd_is_active(x, a); }},
    {32, kOne, A { return cmd_jump_list_open(x, a, 0, 0); }},
    {33, kinds({3}), A { return cmd_jump_list_close(x, is_one(a)); }},
    {34, kOne, A { return cmd_jump_list_available(x, a); }},
    {35, kOne, A { return cmd_jump_count_get(x, a); }},
    {36, kOne, A { return cmd_jump_target_get(x, low32(a), o); }},
    {48, kOne, A { return cmd_panel_show_48(x, a, o); }},
    {51, kAll, A { return cmd_name_lookup_51(x, a, o); }},
    {64, kinds({1, 2}), A { return cmd_text_list_64(x, a, o); }},
    {96, kSteps, A { return cmd_step_command(x, low32(a), o); }},
    {97, kSteps, A { return cmd_step_action(x, a, o); }},
    {100, kViews, A { return cmd_kind_flags_get(x, a, o); }},
    {112, kOne, A { return cmd_obj_goto_item_start(x); }},
    {113, kOne, A { return cmd_obj_goto_item_end(x); }},
    {114, kinds({1, 2, 3, 4}), A { return cmd_kind_value_set(x, low32(a)); }},
    {115, kinds({1, 6, 11, 13}), A { return cmd_page_value_get(x, a, low32(o)); }},
    {116, kinds({1, 2, 3, 4, 6, 11}), A { return cmd_get_view_info(x, a); }},
    {128, kOne, A { return cmd_history_forward(x); }},
    {130, kOne, A { return cmd_history_back(x); }},
    {160, kOne, A { return cmd_kind_item_get_160(x, a, o); }},
    {161, kinds({1, 2, 11}), A { return cmd_kind_item_get_161(x, a); }},
    {162, kOne, A { return cmd_mark_user_add_162(x, a); }},
    {163, kOne, A { return cmd_mark_user_set_163(x, a, low16(o)); }},
    {164, kOne, A { return cmd_mark_get_164(x, a, low16(o)); }},
    {165, kOne, A { return cmd_mark_user_get_165(x, a, low16(o)); }},
    {166, kOne, A { return cmd_mark_is_valid_166(x, a, low16(o)); }},
    {167, kOne, A { return cmd_mark_user_is_valid_167(x, a, low16(o)); }},
    {168, kOne, A { return cmd_obj_mark_user_remove(x, low16(a)); }},
    {169, kOne, A { return cmd_obj_mark_count(x, is_one(a), o); }},
    {176, kOne, A { return cmd_obj_save_start_mode(x); }},
    {177, kinds({11}), A { return cmd_text_search_177(x, a, o); }},
    {193, kinds({1, 6, 11}), A { return cmd_view_props_get(x, a); }},
    {194, kinds({1, 6}), A { return cmd_view_settings_set(x, a); }},
    {195, kinds({1, 5, 6}), A { return cmd_option_byte_get(x, a); }},
    {196, kinds({1, 5, 6}), A { return cmd_get_none_196(x, low8(a)); }},
    {197, kinds({1, 5, 6}), A { return cmd_switch_get_197(x, a); }},
    {198, kinds({1, 5, 6}), A { return cmd_switch_set_198(x, low32(a)); }},
    {208, kOne, A { return cmd_viewer_mode_set_208(x, low16(a), low16(o)); }},
    {225, kOne, A { return cmd_marker_goto_225(x, a); }},
    {227, kOne, A { return cmd_marker_remove_227(x, a); }},
    {229, kinds({1, 6, 11}), A { return cmd_marker_colour_set_229(x, a); }},
    {230, kOne, A { return cmd_obj_markers_clear(x); }},
    {256, static_cast<uint16_t>(kAll & ~kinds({0, 1, 15})), A { return cmd_leave_mode(x, c); }},
    {272, kinds({1, 2, 13}), A { return cmd_point_set(x, a, o); }},
    {273, kinds({1, 2, 3, 13}), A { return cmd_point_move(x, a, o); }},
    {274, kinds({1, 2, 3}), A { return cmd_point_act(x, a, o); }},
    {272, kinds({6, 7, 9}), A { return object_point(x, c, a); }},
    {273, kinds({6, 7, 9}), A { return object_point(x, c, a); }},
    {274, kinds({6, 7, 9}), A { return object_point(x, c, a); }},
    {275, kinds({1, 6}), A { return cmd_follow_switch_set(x, low32(a)); }},
    {276, kinds({1, 6}), A { return cmd_follow_switch_get(x, a); }},
    {277, kinds({1, 2, 3}), A { return cmd_point_probe(x, a); }},
    {278, kinds({1, 2, 3, 6}), A { return cmd_point_info(x, a, o); }},
    {279, kinds({6}), A { return cmd_object_geometry_279(x, a, static_cast<int16_t>(low16(o))); }},
    {512, kinds({1, 2, 3, 4, 6, 11, 13}), A { return cmd_view_rect_set(x, a); }},
    {513, kinds({1, 2, 3, 4, 6, 11, 13}), A { return cmd_get_view_area(x, a); }},
    {528, kinds({1, 2}), A { return cmd_view_flags_get_528(x, a); }},
    {544, kinds({13}), A { return cmd_obj_zoom_level_count(x, a); }},
    {545, kinds({13}), A { return cmd_obj_zoom_level_get(x, a); }},
    {546, kinds({13}), A { return cmd_obj_zoom_level_set(x, low8(a)); }},
    {547, kOne, A { return cmd_zoom_mode_enter_547(x); }},
    {576, kinds({1, 6, 11, 13}), A { return cmd_obj_values_get(x, a, o); }},
    {577, kOne, A { return cmd_link_step_577(x, low32(a), o); }},
    {592, kOne, A { return cmd_obj_link_class_get(x, a); }},
    {608, kinds({1, 6, 11}), A { return cmd_doc_file_read_608(x, a); }},
    {609, kOne, A { return cmd_media_file_609(x, a); }},
    {610, kinds({13}), A { return cmd_obj_writing_flags_get(x, a); }},
    {768, kinds({1, 2}), A { return cmd_resource_lookup_768(x, a); }},
    {769, kinds({1, 2}), A { return cmd_echar_render_769(x, a); }},
    {4176, static_cast<uint16_t>(kAll & ~kinds({0, 15})), A { return cmd_release_item_resources_4176(x); }},
    {4208, kinds({1, 2}), A { return cmd_layout_props_get(x, a); }},
    {4224, kinds({2}), A { return cmd_list_area_set(x, a); }},
    {4240, kinds({6}), A { return cmd_obj_flags_phase_get(x, a, o); }},
    {4256, kinds({6}), A { return cmd_obj_collect_visible(x); }},
    {4304, kinds({0, 1, 6, 15}), A { return cmd_book_properties_get(x, a); }},
    {4305, kinds({1, 6}), A { return cmd_marker_query_4305(x, a, o); }},
    {4306, kinds({1, 11}), A { return cmd_page_range_4306(x, a, o); }},
    {4307, kinds({1, 6, 11}), A { return cmd_marker_colour_get_4307(x, a); }},
    {4308, kinds({1, 6, 11}), A { return cmd_marker_add_4308(x, a); }},
    {4309, kOne, A { return cmd_user_value_set_4309(x, a); }},
    {4339, kinds({0, 1, 2, 3, 4, 6, 11}), A { return cmd_set_switch_4339(x, low8(a)); }},
    {4353, kinds({1, 15}), A { return cmd_item_search_4353(x, a, o); }},
    {4354, kOne, A { return cmd_item_props_4354(x, a); }},
    {4355, kOne, A { return cmd_layout_props_4355(x, low32(a), o); }},
    {4371, kinds({1, 6}), A { return cmd_position_value_4371(x, a, o); }},
    {4372, kinds({1, 6, 11}), A { return cmd_range_end_points_4372(x, a, o); }},
    {4373, kinds({0}), A { return cmd_userdata_lists_get(x, a, o); }},
    {4374, kinds({1, 6}), A { return cmd_position_convert_4374(x, a); }},
    {4375, kinds({1, 2, 6, 7, 9, 11}), A { return cmd_position_value_4375(x, a, o); }},
    {8192, kinds({1, 6}), A { return cmd_range_rects_8192(x, a); }},
};
#undef A
// clang-format on

struct Entry {
  // The kind mask is gone here because each table already belongs to one kind; code and handler
  // are enough for the lookup.
  uint16_t code;
  Handler run;
};

// Adds the kind's bit from each row. For kind 15 the rows 3, 18, 51, 4304 and 4353 have bit 15
// set, which gives 5. It must stay constexpr because the result is used as an array size.
constexpr size_t count_for(int kind) {
  size_t n = 0;
  for (const Row& row : kRows) n += (row.kinds >> kind) & 1u;
  return n;
}

// Kind is a template parameter because the array's length depends on it and has to be known at
// compile time.
template <int Kind>
constexpr std::array<Entry, count_for(Kind)> table_for() {
  std::array<Entry, count_for(Kind)> table{};
  size_t n = 0;
  // Uses the same bit test as count_for, so the entries fill the array exactly. If the two tests
  // drifted apart, the array would overflow or keep trailing entries with code 0 and a null
  // handler. Row order is kept.
  for (const Row& row : kRows)
    if ((row.kinds >> Kind) & 1u) table[n++] = Entry{row.code, row.run};
  return table;
}

// Built during compilation, so nothing has to be set up before the first command. A new kind needs
// a table here, a case in cmd_kind_switch and its bit in the rows it serves.
constexpr auto kKind0 = table_for<0>();
constexpr auto kKind1 = table_for<1>();
constexpr auto kKind2 = table_for<2>();
constexpr auto kKind3 = table_for<3>();
constexpr auto kKind4 = table_for<4>();
constexpr auto kKind5 = table_for<5>();
constexpr auto kKind6 = table_for<6>();
constexpr auto kKind7 = table_for<7>();
constexpr auto kKind9 = table_for<9>();
constexpr auto kKind11 = table_for<11>();
constexpr auto kKind13 = table_for<13>();
constexpr auto kKind15 = table_for<15>();

// The kind-5 and kind-15 switches serve a short fixed list.
static_assert(kKind5.size() == 10 && kKind15.size() == 5);

// A plain search from the front; codes need not be sorted. Argument and out pointer are passed on
// unchanged, and the handler's result is returned as it is. Code 4256 runs for kind 6 but is
// refused for kind 1, whose table lacks it.
template <size_t N>
int32_t run(const std::array<Entry, N>& table, EngObj* object, uint16_t code, void* a, void* o) {
  for (const Entry& entry : table)
    if (entry.code == code) return entry.run(object, code, a, o);
  return ZK_ERR_REFUSED;
}

}  // namespace

// The table is picked by the kind parameter, not by the kind stored in the record, which
// object_point reads separately. A caller should pass the record's own kind so that both agree.
// Argument and out are not checked here; that is left to the handlers.
int32_t cmd_kind_switch(EngineContentObject* object, uint8_t kind, uint16_t command, void* argument, void* out) {
  if (!object || !object->record) return ZK_ERR_NULL_ARGUMENT;
  switch (kind) {
    case 0: return run(kKind0, object, command, argument, out);
    case 1: return run(kKind1, object, command, argument, out);
    case 2: return run(kKind2, object, command, argument, out);
    case 3: return run(kKind3, object, command, argument, out);
    case 4: return run(kKind4, object, command, argument, out);
    case 5: return run(kKind5, object, command, argument, out);
    case 6: return run(kKind6, object, command, argument, out);
    case 7: return run(kKind7, object, command, argument, out);
    case 9: return run(kKind9, object, command, argument, out);
    case 11: return run(kKind11, object, command, argument, out);
    case 13: return run(kKind13, object, command, argument, out);
    case 15: return run(kKind15, object, command, argument, out);
    // Kinds 8 and 10 get their own answer for every code, so a caller can tell an unserved kind
    // from an unserved code. Other kinds without a table, such as 12, 14 or 16, fall to the
    // default and answer the same as an unknown code.
    case 8:
    case 10: return ZK_ERR_KIND_NOT_SERVED;
    default: return ZK_ERR_REFUSED;
  }
}
