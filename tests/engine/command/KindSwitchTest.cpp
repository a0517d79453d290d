// The kind switches: which (kind, code) pairs reach which implementation,
// in which argument form, and the small commands served next to them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/zkengine.h"
#include "tests/engine/support/CommandFakes.h"
#include "tests/engine/support/EngineFixture.h"
#include "tests/engine/support/SwitchFakes.h"

namespace {

using zktest::as_word;

// How a row's implementation receives the two argument words a and o. The names describe width and
// order: A32O is a cut to its low 32 bits followed by o whole, AO16S is a whole followed by the
// low 16 bits of o taken as signed. values_for turns each form into the exact words a call must
// record, so a new form needs a case there as well.
enum Form { NONE, A, AO, A32, A32O, A16, A8, A_IS_1, A_IS_1_O, AO16, AO32, AO16S, A16O16, CODE, A_0_0, O };

// One row of the expected table: a command code, the implementation it must reach, the kinds that
// serve it and the form of its arguments. Rows are expanded to one entry for each kind, so a
// (kind, code) pair should stand in one row only; a later row would replace an earlier one in the
// map.
struct Expected {
  uint16_t code;
  // Must equal the name that the fake implementation records in zktest::impl_calls, since the
  // sweep compares the two.
  const char* name;
  std::vector<int> kinds;
  Form form;
};

// Kinds 8, 10, 12 and 14 are absent, and the sweep expects two different refusals for them: -14
// for 8 and 10, and the ordinary -2 for 12 and 14, which simply have no rows.
const std::vector<int> kAll = {0, 1, 2, 3, 4, 5, 6, 7, 9, 11, 13, 15};

// The full code table, written out from the command reference rather than
// derived from the switch's rows.
const std::vector<Expected>& expected_table() {
  // Static, because the sweep keeps pointers to these rows in its map; a table built anew on each
  // call would leave them dangling.
  static const std::vector<Expected> table = {
      {3, "cmd_get_kind_status", kAll, AO},
      {4, "cmd_query_state", {0, 1, 2, 3, 4, 5, 6, 7, 9, 11, 13}, AO},
      {16, "cmd_open_check_16", {0}, AO},
      {17, "cmd_open_content", {0}, A},
      {18, "cmd_position_and_close", {1, 2, 3, 4, 5, 6, 7, 9, 11, 13, 15}, A},
      {19, "cmd_update_view", {1, 2, 3, 4, 6, 7, 9, 11, 13}, NONE},
      {20, "cmd_activate", {0, 1, 2, 3, 4, 6, 7, 9, 11, 13}, NONE},
      {21, "cmd_deactivate", {0, 1, 2, 3, 4, 6, 7, 9, 11, 13}, NONE},
      {22, "cmd_is_active", {0, 1, 2, 3, 4, 6, 7, 9, 11, 13}, A},
      {32, "cmd_jump_list_open", {1}, A_0_0},
      {33, "cmd_jump_list_close", {3}, A_IS_1},
      {34, "cmd_jump_list_available", {1}, A},
      {35, "cmd_jump_count_get", {1}, A},
      {36, "cmd_jump_target_get", {1}, A32O},
      {48, "cmd_panel_show_48", {1}, AO},
      {51, "cmd_name_lookup_51", kAll, AO},
      {64, "cmd_text_list_64", {1, 2}, AO},
      {96, "cmd_step_command", {1, 2, 3, 4, 6, 7, 9, 13}, A32O},
      {97, "cmd_step_action", {1, 2, 3, 4, 6, 7, 9, 13}, AO},
      {100, "cmd_kind_flags_get", {1, 2, 3, 4, 6, 7, 9, 11, 13}, AO},
      {112, "cmd_obj_goto_item_start", {1}, NONE},
      {113, "cmd_obj_goto_item_end", {1}, NONE},
      {114, "cmd_kind_value_set", {1, 2, 3, 4}, A32},
      {115, "cmd_page_value_get", {1, 6, 11, 13}, AO32},
      {116, "cmd_get_view_info", {1, 2, 3, 4, 6, 11}, A},
      {128, "cmd_history_forward", {1}, NONE},
      {130, "cmd_history_back", {1}, NONE},
      {160, "cmd_kind_item_get_160", {1}, AO},
      {161, "cmd_kind_item_get_161", {1, 2, 11}, A},
      {162, "cmd_mark_user_add_162", {1}, A},
      {163, "cmd_mark_user_set_163", {1}, AO16},
      {164, "cmd_mark_get_164", {1}, AO16},
      {165, "cmd_mark_user_get_165", {1}, AO16},
      {166, "cmd_mark_is_valid_166", {1}, AO16},
      {167, "cmd_mark_user_is_valid_167", {1}, AO16},
      {168, "cmd_obj_mark_user_remove", {1}, A16},
      {169, "cmd_obj_mark_count", {1}, A_IS_1_O},
      {177, "cmd_text_search_177", {11}, AO},
      {195, "cmd_option_byte_get", {1, 5, 6}, A},
      {196, "cmd_get_none_196", {1, 5, 6}, A8},
      {197, "cmd_switch_get_197", {1, 5, 6}, A},
      {198, "cmd_switch_set_198", {1, 5, 6}, A32},
      {208, "cmd_viewer_mode_set_208", {1}, A16O16},
      {225, "cmd_marker_goto_225", {1}, A},
      {227, "cmd_marker_remove_227", {1}, A},
      {229, "cmd_marker_colour_set_229", {1, 6, 11}, A},
      {230, "cmd_obj_markers_clear", {1}, NONE},
      {256, "cmd_leave_mode", {2, 3, 4, 5, 6, 7, 9, 11, 13}, CODE},
      {273, "cmd_point_move", {1, 2, 3, 13}, AO},
      {275, "cmd_follow_switch_set", {1, 6}, A32},
      {276, "cmd_follow_switch_get", {1, 6}, A},
      {278, "cmd_point_info", {1, 2, 3, 6}, AO},
      {279, "cmd_object_geometry_279", {6}, AO16S},
      {513, "cmd_get_view_area", {1, 2, 3, 4, 6, 11, 13}, A},
      {544, "cmd_obj_zoom_level_count", {13}, A},
      {545, "cmd_obj_zoom_level_get", {13}, A},
      {546, "cmd_obj_zoom_level_set", {13}, A8},
      {547, "cmd_obj_zoom_mode_enter", {1}, NONE},
      {592, "cmd_obj_link_class_get", {1}, A},
      {608, "cmd_doc_file_read_608", {1, 6, 11}, A},
      {609, "cmd_media_file_609", {1}, A},
      {610, "cmd_obj_writing_flags_get", {13}, A},
      {768, "cmd_resource_lookup_768", {1, 2}, A},
      {769, "cmd_echar_render_769", {1, 2}, A},
      {4176, "cmd_release_item_resources_4176", {1, 2, 3, 4, 5, 6, 7, 9, 11, 13}, NONE},
      {4208, "cmd_layout_props_get", {1, 2}, A},
      {4224, "cmd_list_area_set", {2}, A},
      {4256, "cmd_obj_collect_visible", {6}, NONE},
      {4304, "cmd_book_properties_get", {0, 1, 6, 15}, A},
      {4305, "cmd_marker_query_4305", {1, 6}, AO},
      {4306, "cmd_page_range_4306", {1, 11}, AO},
      {4307, "cmd_marker_colour_get_4307", {1, 6, 11}, A},
      {4308, "cmd_marker_add_4308", {1, 6, 11}, A},
      {4353, "cmd_item_search_4353", {1, 15}, AO},
      {4354, "cmd_item_props_4354", {1}, A},
      {4355, "cmd_layout_props_4355", {1}, A32O},
      {4371, "cmd_position_value_4371", {1, 6}, AO},
      {4372, "cmd_range_end_points_4372", {1, 6, 11}, AO},
      {4373, "cmd_userdata_lists_get", {0}, AO},
      {4374, "cmd_position_convert_4374", {1, 6}, A},
      {4375, "cmd_position_value_4375", {1, 2, 6, 7, 9, 11}, AO},
      {8192, "cmd_range_rects_8192", {1, 6}, A},
  };
  return table;
}

// Served by real code that reads its argument or the document; checked on
// their own below, and here only for the kinds that refuse them.
const std::map<uint16_t, std::vector<int>> kRealCommands = {
    {1, {0}}, {3, {0, 1, 2, 3, 4, 5, 6, 7, 9, 11, 13, 15}}, {4, {0, 1, 2, 3, 4, 5, 6, 7, 9, 11, 13}}, {96, {1, 2, 3, 4, 6, 7, 9, 13}},
    {100, {1, 2, 3, 4, 6, 7, 9, 11, 13}}, {115, {1, 6, 11, 13}}, {195, {1, 5, 6}}, {196, {1, 5, 6}},
    {197, {1, 5, 6}}, {198, {1, 5, 6}}, {275, {1, 6}}, {276, {1, 6}},
    {4176, {1, 2, 3, 4, 5, 6, 7, 9, 11, 13}}, {112, {1}}, {256, {2, 3, 4, 5, 6, 7, 9, 11, 13}}, {544, {13}}, {545, {13}}, {546, {13}}, {547, {1}}, {278, {1, 2, 3, 6}}, {592, {1}}, {610, {13}},    {113, {1}},  {114, {1, 2, 3, 4}}, {128, {1}}, {130, {1}}, {162, {1}},
    {163, {1}},   {164, {1}},    {165, {1}},  {166, {1}},          {167, {1}}, {168, {1}}, {169, {1}},
    {34, {1}}, {35, {1}}, {36, {1}}, {16, {0}}, {17, {0}}, {18, {1, 2, 3, 4, 5, 6, 7, 9, 11, 13, 15}}, {608, {1, 6, 11}}, {4304, {0, 1, 6, 15}}, {51, {0, 1, 2, 3, 4, 5, 6, 7, 9, 11, 13, 15}}, {513, {1, 2, 3, 4, 6, 11, 13}},
    {528, {1, 2}}, {4309, {1}}, {4339, {0, 1, 2, 3, 4, 6, 11}},
    {97, {1, 2, 3, 4, 6, 7, 9, 13}}, {116, {1, 2, 3, 4, 6, 11}}, {160, {1}}, {161, {1, 2, 11}},
    {208, {1}}, {176, {1}}, {4240, {6}}, {194, {1, 6}}, {193, {1, 6, 11}}, {512, {1, 2, 3, 4, 6, 11, 13}}, {272, {1, 2, 6, 7, 9, 13}}, {273, {1, 2, 3, 6, 7, 9, 13}}, {274, {1, 2, 3, 6, 7, 9}},
    {277, {1, 2, 3}}, {576, {1, 6, 11, 13}}, {577, {1}},
    {20, {0, 1, 2, 3, 4, 6, 7, 9, 11, 13}}, {21, {0, 1, 2, 3, 4, 6, 7, 9, 11, 13}}, {22, {0, 1, 2, 3, 4, 6, 7, 9, 11, 13}},
    {225, {1}}, {227, {1}}, {229, {1, 6, 11}}, {230, {1}}, {4305, {1, 6}}, {4307, {1, 6, 11}}, {4308, {1, 6, 11}},
    {4372, {1, 6, 11}}, {8192, {1, 6}}, {4373, {0}},
    {4306, {1, 11}}, {4371, {1, 6}}, {4374, {1, 6}}, {4375, {1, 2, 6, 7, 9, 11}},
    {4353, {1, 15}}, {4354, {1}}, {4355, {1}}, {177, {11}}, {768, {1, 2}}, {769, {1, 2}}, {4224, {2}},
    {4208, {1, 2}}, {609, {1}}, {279, {6}}, {4256, {6}}};

// Argument words whose low 8, 16 and 32 bits differ, and an out whose low
// 16 bits are negative as a signed value.
void* const kArg = reinterpret_cast<void*>(uintptr_t{0x123456789ABC});
void* const kOut = reinterpret_cast<void*>(uintptr_t{0xFEDCBA98F654});

// Gives the words a fake must have recorded when the switch was called with kArg and kOut. It
// works only for those two constants; a test that sends other arguments has to write its expected
// values itself, as the boolean test does.
std::vector<uintptr_t> values_for(Form form, uint16_t code) {
  switch (form) {
    case NONE: return {};
    case A: return {as_word(kArg)};
    case O: return {as_word(kOut)};
    case AO: return {as_word(kArg), as_word(kOut)};
    case A32: return {0x56789ABC};
    case A32O: return {0x56789ABC, as_word(kOut)};
    case A16: return {0x9ABC};
    case A8: return {0xBC};
    // The form passes 1 when the argument is exactly 1 and 0 otherwise. kArg is not 1, so 0 is
    // expected here, and the 1 side needs a test of its own.
    case A_IS_1: return {0};
    case A_IS_1_O: return {0, as_word(kOut)};
    case AO16: return {as_word(kArg), 0xF654};
    case AO32: return {as_word(kArg), 0xBA98F654};
    // The low half of kOut is 0xF654, which is 63060 unsigned; less 65536 that is -2476. AO16
    // expects the same bits unsigned, so the two forms can be told apart.
    case AO16S: return {as_word(kArg), as_word(int16_t{-2476})};
    case A16O16: return {0x9ABC, 0xF654};
    // The implementation gets the command code itself and neither argument.
    case CODE: return {code};
    case A_0_0: return {as_word(kArg), 0, 0};
  }
  return {};
}

// Calls cmd_kind_switch directly on a bare object whose record has no viewer attached. That is
// enough to see where a pair is routed, and it also makes commands that need a viewer fail in a
// known way.
class KindSwitch : public ::testing::Test {
 protected:
  void SetUp() override {
    zktest::reset_switch_fakes();
    zktest::view_reads_scripted = true;
    zktest::real_kind_switch = true;
    cmd_object_record_init(&record);
    object.record = &record;
  }
  void TearDown() override { zktest::real_kind_switch = zktest::view_reads_scripted = false; }

  // Writes the kind into the record as well as passing it, so that the two agree whichever one the
  // called code reads. The default arguments are made-up addresses: they may be passed on and
  // compared but never dereferenced, so a command that reads its argument needs a real pointer or
  // null.
  int32_t send(uint8_t kind, uint16_t code, void* a = kArg, void* o = kOut) {
    record.kind = kind;
    return cmd_kind_switch(&object, kind, code, a, o);
  }

  ContentObjectRecord record{};
  EngineContentObject object{};
};

// Tries 16 kinds with 65536 codes each, about a million calls, so a pair that is served without
// being listed shows up just as a missing one does. Pairs named in kRealCommands are left out
// because real code would read the made-up pointers.
TEST_F(KindSwitch, EveryPairReachesItsImplementationInItsFormAndNoOtherIsServed) {
  std::map<std::pair<int, uint16_t>, const Expected*> served;
  for (const Expected& row : expected_table())
    for (int kind : row.kinds) served[{kind, row.code}] = &row;
  record.paging_word = 0;  // so the selection kinds act on point commands
  for (int kind = 0; kind < 16; ++kind) {
    // The counter is wider than a code on purpose: a uint16_t would wrap from 0xFFFF to 0 and the
    // loop would never end.
    for (uint32_t code = 0; code <= 0xFFFF; ++code) {
      auto real = kRealCommands.find(static_cast<uint16_t>(code));
      if (real != kRealCommands.end()) {
        bool serves = std::find(real->second.begin(), real->second.end(), kind) != real->second.end();
        // Only the kinds listed for that code are skipped; its other kinds still have to be
        // refused. A pair in both tables is skipped too, so its row is not compared here: 33 on
        // kind 3 is compared, 97 on kind 1 is not.
        if (serves) continue;
      }
      // Cleared for each pair, so that an empty list or a single call can be put down to this pair
      // alone.
      zktest::impl_calls.clear();
      zktest::impl_result = 7;  // reaches the caller as it stands
      int32_t r = send(static_cast<uint8_t>(kind), static_cast<uint16_t>(code));
      auto hit = served.find({kind, static_cast<uint16_t>(code)});
      // Tested ahead of the table lookup, because these two kinds give -14 for every code rather
      // than the -2 of a code that is not served.
      if (kind == 8 || kind == 10) {
        ASSERT_EQ(r, -14) << kind << " " << code;
        ASSERT_TRUE(zktest::impl_calls.empty());
      } else if (hit == served.end()) {
        ASSERT_EQ(r, -2) << kind << " " << code;
        ASSERT_TRUE(zktest::impl_calls.empty()) << kind << " " << code;
      } else {
        ASSERT_EQ(r, 7) << kind << " " << code;
        // Has to be an ASSERT: the next line takes element 0, which does not exist if nothing was
        // called.
        ASSERT_EQ(zktest::impl_calls.size(), 1u) << kind << " " << code;
        const zktest::ImplCall& call = zktest::impl_calls[0];
        EXPECT_EQ(call.name, hit->second->name) << kind << " " << code;
        EXPECT_EQ(call.object, &object);
        EXPECT_EQ(call.values, values_for(hit->second->form, static_cast<uint16_t>(code)))
            << kind << " " << code;
      }
    }
  }
}

TEST_F(KindSwitch, BooleanFormsAreOneOnlyForArgumentOne) {
  void* one = reinterpret_cast<void*>(uintptr_t{1});
  // The low byte of 0x101 is 1, so a switch that cut the argument to a byte before comparing would
  // take it for 1. Expecting 0 shows that more than the low byte counts.
  void* other = reinterpret_cast<void*>(uintptr_t{0x101});
  EXPECT_EQ(send(3, 33, one), 0);
  EXPECT_EQ(send(3, 33, other), 0);
  // 169's selector is checked with the real mark count (MarksTest).
  ASSERT_EQ(zktest::impl_calls.size(), 2u);
  EXPECT_EQ(zktest::impl_calls[0].values, std::vector<uintptr_t>{1});
  EXPECT_EQ(zktest::impl_calls[1].values, std::vector<uintptr_t>{0});
}

TEST_F(KindSwitch, SelectionKindsIgnorePointCommandsWhilePaging) {
  for (uint8_t kind : {7, 9}) {
    cmd_object_record_init(&record);  // paging word 1, as after creation
    // The argument is the made-up kArg, so a result of 0 also shows that the paging check comes
    // before the point is read.
    for (uint16_t code : {272, 273, 274}) EXPECT_EQ(send(kind, code), 0);
    EXPECT_TRUE(zktest::impl_calls.empty());
  }
  // The object kind acts whatever the word; without a viewer it fails.
  ReqPoint point{};
  EXPECT_EQ(send(6, 273, &point), -3);
  // The object has no viewer here either, yet the answer is -1 and not -3: a null point is refused
  // before the viewer is looked for.
  EXPECT_EQ(send(6, 273, nullptr), -1);
  // With paging off the selection kinds go through the pointer walk.
  record.paging_word = 0;
  // Gives the same two results as kind 6, -3 without a viewer and -1 for a null point, where the
  // paging word 1 gave 0 for both the kind and the code.
  EXPECT_EQ(send(9, 274, &point), -3);
  EXPECT_EQ(send(9, 274, nullptr), -1);
}

TEST_F(KindSwitch, CloseIsServedOnlyWithoutContent) {
  for (uint8_t kind : {1, 2, 5, 6, 15}) EXPECT_EQ(send(kind, CMD_CONTENT_CLOSE), -2);
  // A null object is refused with -1 even for kind 0 and code 3, a pair that is otherwise served.
  EXPECT_EQ(cmd_kind_switch(nullptr, 0, 3, nullptr, nullptr), -1);
}

// For commands that work on a document: the object comes from an EngineFixture, its record points
// at that fixture's viewer, and the viewer points at the document held here. Tests break a link of
// this chain, for instance by setting the viewer's document to null, to reach the failure results.
class KindCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    zktest::reset_switch_fakes();
    zktest::view_reads_scripted = true;
    zktest::real_kind_switch = true;
    f.viewer()->document = &document;
    object = f.object();
    cmd_object_record_init(&record);
    record.viewer = f.viewer();
    object->record = &record;
  }
  void TearDown() override { zktest::real_kind_switch = zktest::view_reads_scripted = false; }
  int32_t send(uint8_t kind, uint16_t code, void* a, void* o = nullptr) {
    record.kind = kind;
    return cmd_kind_switch(object, kind, code, a, o);
  }
  static void* word(uintptr_t v) { return reinterpret_cast<void*>(v); }

  zktest::EngineFixture f;
  DocumentRecord document{};
  ContentObjectRecord record{};
  EngineContentObject* object = nullptr;
};

// The value 1 gives the pair (1, 1), 0 gives (1, 0) and 255 gives (0, 0). Other values, such as
// the neighbours 2 and 254, return -3 and write nothing.
TEST_F(KindCommands, SwitchPairIsSetByItsThreeValuesAndStoredOnceContentIsOpen) {
  struct Case {
    uint8_t value;
    int32_t want;
    uint8_t first, second;
  };
  const Case cases[] = {{1, 0, 1, 1}, {255, 0, 0, 0}, {0, 0, 1, 0}, {2, -3, 9, 9}, {254, -3, 9, 9}};
  for (uint8_t kind : {0, 1, 6}) {
    for (const Case& c : cases) {
      // 9 is a value no accepted case writes, so finding it afterwards proves that the field was
      // left alone.
      record.switch_first = record.switch_second = 9;
      document.switch_a = document.switch_b = 9;
      EXPECT_EQ(send(kind, 4339, word(c.value)), c.want) << int(kind) << " " << int(c.value);
      EXPECT_EQ(record.switch_first, c.first) << int(kind) << " " << int(c.value);
      EXPECT_EQ(record.switch_second, c.second) << int(kind) << " " << int(c.value);
      // Without content only the object's pair changes.
      bool stored = kind != 0 && c.want == 0;
      // The viewer has a document even while kind 0 is being tested, so it is the kind, not a
      // missing document, that keeps the pair from being stored there.
      EXPECT_EQ(document.switch_a, stored ? c.first : 9) << int(kind) << " " << int(c.value);
      EXPECT_EQ(document.switch_b, stored ? c.second : 9) << int(kind) << " " << int(c.value);
    }
  }
  // Only the low byte of the argument counts.
  EXPECT_EQ(send(1, 4339, word(0x1FF)), 0);
  EXPECT_EQ(record.switch_first, 0);
  f.viewer()->document = nullptr;
  EXPECT_EQ(send(1, 4339, word(1)), -3);
}

// Kind 2 keeps bits 0x0C in the first byte and turns bit 0x200 into 2 in the second: 0x20C gives
// 0x0C and 2, while 0x1F3 has none of those bits and gives zeros. Kind 1 masks each of the two low
// bytes with 0x70: 0x7F7F gives 0x70 twice, 0x108F gives 0 and 0x10, and the upper half of
// 0xFFFF0020 is ignored.
TEST_F(KindCommands, ViewFlagsArePackedPerKind) {
  struct Case {
    uint8_t kind;
    uint32_t flags;
    uint8_t first, second;
  };
  const Case cases[] = {
      {2, 0x0000020C, 0x0C, 2}, {2, 0x000001F3, 0x00, 0}, {2, 0x00000204, 0x04, 2},
      {1, 0x00007F7F, 0x70, 0x70}, {1, 0x0000108F, 0x00, 0x10}, {1, 0xFFFF0020, 0x20, 0x00},
  };
  for (const Case& c : cases) {
    uint8_t out[3] = {0xAA, 0xAA, 0xAA};
    zktest::view_flags = c.flags;
    EXPECT_EQ(send(c.kind, 528, out), 0) << std::hex << c.flags;
    EXPECT_EQ(out[0], c.first) << std::hex << c.flags;
    EXPECT_EQ(out[1], c.second) << std::hex << c.flags;
    EXPECT_EQ(out[2], 0xAA);  // two bytes only
  }
  uint8_t out[2] = {0xAA, 0xAA};
  // A failed view read comes back as -3, not as its own -255. The setting stays on for the calls
  // below, so their -1 and -2 show that a null out and a kind that does not serve 528 are refused
  // before the read matters.
  zktest::view_flags_result = -255;
  EXPECT_EQ(send(1, 528, out), -3);
  EXPECT_EQ(out[0], 0);  // cleared before the read
  EXPECT_EQ(out[1], 0);
  EXPECT_EQ(send(1, 528, nullptr), -1);
  EXPECT_EQ(send(3, 528, out), -2);
}

TEST_F(KindCommands, HostValueGoesToTheDocument) {
  int handle = 0;
  EXPECT_EQ(send(1, 4309, &handle), 0);
  // The document keeps the pointer itself, not what it points at, so whatever the host passes must
  // outlive the host's own use of it.
  EXPECT_EQ(document.user_value, &handle);
  f.viewer()->document = nullptr;
  EXPECT_EQ(send(1, 4309, &handle), -3);
  // The document is still missing here, but kind 0 does not serve this code, and -2 wins over -3.
  EXPECT_EQ(send(0, 4309, &handle), -2);
}


// Goes through cmd_control on a started engine instead of calling the switch, with an object that
// never opens content. It shows that the switch's results come back to the caller unchanged, and
// that close, which the switch refuses for the kinds tested above, succeeds by this way in.
TEST(KindSwitchThroughControl, ServedCommandsReachTheTablesAndCloseEndsTheObject) {
  zktest::reset_command_fakes();
  zktest::reset_switch_fakes();
  zktest::real_kind_switch = zktest::real_follow_up = true;
  EngineContentObject* object = zktest::start_engine_with_object();
  ASSERT_NE(object, nullptr);
  auto* record = static_cast<ContentObjectRecord*>(object->record);
  auto send = [&](uint16_t code, uintptr_t a) {
    return cmd_control(object, code, reinterpret_cast<void*>(a), nullptr, nullptr);
  };
  // Without content 4339 only sets the pair, and a bad value changes nothing.
  EXPECT_EQ(send(4339, 0), 0);
  EXPECT_EQ(record->switch_first, 1);
  EXPECT_EQ(record->switch_second, 0);
  EXPECT_EQ(send(4339, 2), -3);
  EXPECT_EQ(record->switch_first, 1);
  EXPECT_EQ(record->switch_second, 0);
  EXPECT_EQ(send(CMD_UPDATE_VIEW, 0), -2);  // not served without content
  // A refused command must not leave the object marked as busy.
  EXPECT_EQ(record->busy_word, 0);
  EXPECT_TRUE(zktest::impl_calls.empty());
  EXPECT_EQ(send(CMD_CONTENT_CLOSE, 0), 0);
  // Shutdown follows the close and takes no object. The global state must be gone afterwards, and
  // neither object nor record is read from here on.
  EXPECT_EQ(cmd_control(nullptr, CMD_ENGINE_SHUTDOWN, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(cmd_global_state(), nullptr);
  zktest::real_kind_switch = zktest::real_follow_up = false;
}

}  // namespace
