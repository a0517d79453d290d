// The view frame record's accessors, the frame placement, the renewal of an
// object's sub-records and the name and step checks.
#include <gtest/gtest.h>

#include <string>

#include "engine/command/openservices.h"
#include "engine/command/zkcommand.h"
#include "engine/zkengine.h"
#include "engine/compose/zkcompose.h"
#include "tests/engine/support/EngineFixture.h"
#include "tests/engine/support/OneItemDocument.h"
#include "tests/engine/support/OpenFakes.h"

namespace {

using zktest::EngineFixture;

// For origin 10, 20 and size 300, 400 the extent starts at 0, 0 and reaches 10 + 300 = 310 by 20 +
// 400 = 420. It covers the offset as well as the size.
TEST(ViewFrame, PlacementSetsExtentOriginAndSizeAndCarriesTheOtherSlots) {
  EngineFixture f;
  ViewGeometry* frame = cmd_frame_new(f.ctx());
  ASSERT_NE(frame, nullptr);
  // Marks the carried slots with 100, 103, 106 and 109, which have to be there unchanged after the
  // placement.
  for (int i : {0, 3, 6, 9}) frame->values[i] = static_cast<int16_t>(100 + i);
  // Starts non-zero so that an extent x of 0 has to be written, not merely found in a new record.
  frame->values[1] = 5;
  EXPECT_EQ(cmd_view_set_frame(f.object(), frame, 10, 20, 300, 400), 0);
  EXPECT_EQ(cmd_frame_extent_x(f.ctx(), frame), 0);
  EXPECT_EQ(cmd_frame_extent_y(f.ctx(), frame), 0);
  EXPECT_EQ(cmd_frame_extent_w(f.ctx(), frame), 310);
  EXPECT_EQ(cmd_frame_extent_h(f.ctx(), frame), 420);
  EXPECT_EQ(cmd_frame_x(f.ctx(), frame), 10);
  EXPECT_EQ(cmd_frame_y(f.ctx(), frame), 20);
  EXPECT_EQ(cmd_frame_w(f.ctx(), frame), 300);
  EXPECT_EQ(cmd_frame_h(f.ctx(), frame), 400);
  for (int i : {0, 3, 6, 9}) EXPECT_EQ(frame->values[i], 100 + i);
  EXPECT_EQ(cmd_view_set_frame(f.object(), nullptr, 0, 0, 1, 1), -3);
  EXPECT_EQ(cmd_frame_free(f.ctx(), frame), 0);
}

// First a good viewer meets a record of the wrong type, then a good frame meets a viewer of the
// wrong type. The first gives ZK_ERR_ARGUMENT and the second ZK_ERR_WRONG_TYPE.
TEST(ViewFrame, RecordsOfAnotherTypeAndMissingViewersAreRefused) {
  EngineFixture f;
  ViewerRecord* v = f.viewer();
  ViewGeometry settings{};
  settings.type = 8;
  v->last_result = 7;
  // The getters return the coordinate itself, so they report a refusal as the lowest 16-bit value.
  // The error code has to be read from the viewer's result words, where it replaces the old 7.
  EXPECT_EQ(cmd_frame_w(f.ctx(), &settings), -32768);
  EXPECT_EQ(v->abort_status, ZK_ERR_ARGUMENT);
  EXPECT_EQ(v->last_result, ZK_ERR_ARGUMENT);
  EXPECT_EQ(cmd_frame_set_size(f.ctx(), &settings, 1, 2), ZK_ERR_ARGUMENT);
  EXPECT_EQ(settings.values[10], 0);
  // This record is on the stack, so the type check has to refuse it before anything is given back
  // to the pool.
  EXPECT_EQ(cmd_frame_free(f.ctx(), reinterpret_cast<ViewGeometry*>(&settings)), ZK_ERR_ARGUMENT);
  // The call on an object reports -3 for the same bad record for which the frame calls give
  // ZK_ERR_ARGUMENT.
  EXPECT_EQ(cmd_view_set_frame(f.object(), &settings, 0, 0, 1, 1), -3);
  ViewGeometry frame{};
  frame.type = 6;
  v->abort_flag = 1;  // cleared on entry
  EXPECT_EQ(cmd_frame_set_origin(f.ctx(), &frame, 3, 4), 0);
  EXPECT_EQ(v->abort_flag, 0);
  EXPECT_EQ(v->last_result, 0);
  v->type = 5;
  EXPECT_EQ(cmd_frame_x(f.ctx(), &frame), -32768);
  EXPECT_EQ(cmd_frame_set_origin(f.ctx(), &frame, 9, 9), ZK_ERR_WRONG_TYPE);
  EXPECT_EQ(cmd_frame_free(f.ctx(), &frame), ZK_ERR_WRONG_TYPE);
  EXPECT_EQ(cmd_frame_new(f.ctx()), nullptr);
  // Slot 7 holds the x of the accepted origin; the refused call with 9, 9 left it alone.
  EXPECT_EQ(frame.values[7], 3);
}

// Names of 3 to 255 units pass, and steps pass within the range of a signed byte, -128 to 127. The
// cases sit on both sides of each limit.
TEST(ViewFrame, NameLengthAndStepChecks) {
  struct Case {
    size_t length;
    int32_t want;
  };
  for (const Case& c : {Case{2, -1}, Case{3, 0}, Case{255, 0}, Case{256, -1}, Case{600, -1}}) {
    // The check gets no length, so it relies on the terminator that c_str() supplies.
    std::u16string name(c.length, u'n');
    EXPECT_EQ(cmd_name_length_check(nullptr, reinterpret_cast<const uint16_t*>(name.c_str())), c.want) << c.length;
  }
  EXPECT_EQ(cmd_name_length_check(nullptr, nullptr), -1);
  for (int16_t step : {-128, 0, 127}) EXPECT_EQ(cmd_step_request_check(&step), 0) << step;
  for (int16_t step : {-129, 128, 32767}) EXPECT_EQ(cmd_step_request_check(&step), -1) << step;
  // A missing step is accepted, unlike a missing name, which is refused above.
  EXPECT_EQ(cmd_step_request_check(nullptr), 0);
}

}  // namespace

namespace {

// The panel renewal gives an empty panel, freeing the one held: the pool
// keeps only the last.
TEST(ObjectRecords, APanelRenewGivesAnEmptyPanelAndFreesTheOld) {
  zktest::EngineFixture f;
  ContentObjectRecord record{};
  cmd_object_record_init(&record);
  EngineContentObject* object = f.object();
  object->record = &record;
  const uint32_t used = f.pool()->used;
  ASSERT_EQ(cmd_obj_panel_renew(object), 0);
  ASSERT_TRUE(cmd_typed_is(record.panel, 4));
  // The default is read from a new panel, so the test does not depend on its value.
  const int32_t fresh = record.panel->first_visible;
  record.panel->first_visible = 77;
  ASSERT_EQ(cmd_obj_panel_renew(object), 0);
  ASSERT_TRUE(cmd_typed_is(record.panel, 4));
  EXPECT_EQ(record.panel->first_visible, fresh) << "a fresh panel";
  // This free works on the object and also clears its panel field, so no pointer to the freed
  // panel remains.
  EXPECT_EQ(cmd_panel_free(object), 0);
  EXPECT_EQ(record.panel, nullptr);
  EXPECT_EQ(f.pool()->used, used);
  EXPECT_EQ(cmd_obj_panel_renew(nullptr), -3);
}

// The stop request goes to the viewer with its abort state cleared, and the
// status check then ends a decode; the page width is the current item's
// for the writing mode.
TEST(ObjectRecords, StopRequestAndPageWidth) {
  zktest::EngineFixture f;
  ViewerRecord* v = f.viewer();
  v->abort_flag = 1;
  v->abort_status = -253;
  ASSERT_EQ(cmd_set_stop_request(f.ctx(), v, 1), 0);
  EXPECT_EQ(v->stop_request, 1);
  EXPECT_EQ(v->abort_flag, 0);
  EXPECT_EQ(v->abort_status, 0);
  // The abort flag and status were just seen to be 0, so the stop request alone ends the decode.
  // Taking the request back makes the same check pass again.
  EXPECT_EQ(cmd_status_check(f.ctx(), v, nullptr), ZK_ERR_ABORTED);
  ASSERT_EQ(cmd_set_stop_request(f.ctx(), v, 0), 0);
  EXPECT_EQ(cmd_status_check(f.ctx(), v, nullptr), 0);
  // A zeroed record is not a view: the request is refused and nothing is stored in it.
  ViewerRecord not_a_view{};
  EXPECT_EQ(cmd_set_stop_request(f.ctx(), &not_a_view, 1), -254);
  EXPECT_EQ(not_a_view.stop_request, 0);

  zktest::OneItemDocument page(v);
  page.item.page_sizes[0] = 600;
  page.item.page_sizes[1] = 800;
  // Mode 1 takes the second page size, 800, as the width; mode 0 takes the first, 600.
  page.doc.writing_mode = 1;
  EXPECT_EQ(cmd_page_width(f.ctx(), &page.doc), 800);
  page.doc.writing_mode = 0;
  EXPECT_EQ(cmd_page_width(f.ctx(), &page.doc), 600);
  page.doc.writing_mode = 12;  // no such mode: the first
  EXPECT_EQ(cmd_page_width(f.ctx(), &page.doc), 600);
  // No item is current with this index. The width is then 0, the same as for a missing document,
  // and not an error code.
  page.doc.current_index = -1;
  EXPECT_EQ(cmd_page_width(f.ctx(), &page.doc), 0);
  EXPECT_EQ(cmd_page_width(f.ctx(), nullptr), 0);
}

// The old record is freed before a new one is made, so a failed free leaves the object with the
// record it had. The pool count at the end shows that each replaced record was given back.
TEST(ObjectRecords, RenewReplacesTheSubRecordAndKeepsItWhenTheFreeFails) {
  zktest::EngineFixture f;
  ContentObjectRecord record{};
  cmd_object_record_init(&record);
  EngineContentObject* object = f.object();
  object->record = &record;
  uint32_t used = f.pool()->used;
  ASSERT_EQ(cmd_obj_frame_renew(object), 0);
  ASSERT_NE(record.frame, nullptr);
  ViewGeometry* first = record.frame;
  // A mark in the old frame; finding 0 in this slot after the renewal proves that the record is
  // new.
  first->values[7] = 9;
  ASSERT_EQ(cmd_obj_frame_renew(object), 0);
  EXPECT_EQ(record.frame->values[7], 0);  // a fresh record
  ASSERT_EQ(cmd_obj_selection_renew(object), 0);
  ASSERT_EQ(cmd_obj_selection_renew(object), 0);
  EXPECT_TRUE(cmd_typed_is(record.selection, 10));
  // A frame that can no longer be freed (not a frame) stays in place.
  ViewGeometry* kept = record.frame;
  kept->type = 8;
  EXPECT_EQ(cmd_obj_frame_renew(object), -3);
  EXPECT_EQ(record.frame, kept);
  kept->type = 6;
  // Without a view the old frame cannot be freed and stays; with none held
  // the failed creation leaves the field null.
  f.viewer()->type = 5;
  EXPECT_EQ(cmd_obj_frame_renew(object), -3);
  EXPECT_EQ(record.frame, kept);
  f.viewer()->type = 2;
  EXPECT_EQ(cmd_frame_free(f.ctx(), kept), 0);
  // The free was given the frame and not the object record, so the test clears the field itself.
  // Otherwise the next renewal would try to free the same frame again.
  record.frame = nullptr;
  f.viewer()->type = 5;
  EXPECT_EQ(cmd_obj_frame_renew(object), -3);
  EXPECT_EQ(record.frame, nullptr);
  // The view has to be valid again before the selection can be given back.
  f.viewer()->type = 2;
  EXPECT_EQ(cmd_typed_array_free(f.ctx(), record.selection, kTypeDesc10, 1), 0);
  EXPECT_EQ(f.pool()->used, used);  // nothing left on the pool
  EXPECT_EQ(cmd_obj_frame_renew(nullptr), -3);
}

}  // namespace

namespace {

TEST(ObjectRecords, ViewerAndStyleRenewalsGiveBackTheOldRecord) {
  zktest::EngineFixture f;
  ContentObjectRecord record{};
  cmd_object_record_init(&record);
  EngineContentObject* object = f.object();
  object->record = &record;
  uint32_t used = f.pool()->used;
  ASSERT_EQ(cmd_obj_viewer_renew(object), 0);
  ViewerRecord* first = record.viewer;
  ASSERT_NE(first, nullptr);
  // Masking the lowest bit accepts both view types, 2 and 3.
  EXPECT_EQ(first->type & 0xFFFE, 2);
  ASSERT_EQ(cmd_obj_viewer_renew(object), 0);
  ASSERT_EQ(cmd_obj_style_renew(object), 0);
  // The second renewal is the one that has an old style to give back.
  ASSERT_EQ(cmd_obj_style_renew(object), 0);
  EXPECT_TRUE(cmd_typed_is(record.style, 8));
  EXPECT_EQ(record.style->rate, 1000);  // a fresh record with its defaults
  EXPECT_EQ(cmd_typed_array_free(f.ctx(), record.style, kTypeDesc8, 1), 0);
  // Freeing the current viewer clears the context's pointer to it.
  f.globals()->viewer = record.viewer;
  EXPECT_EQ(cmd_viewer_free(f.ctx(), record.viewer), 0);
  EXPECT_EQ(f.globals()->viewer, nullptr);
  // Freeing no viewer counts as success.
  EXPECT_EQ(cmd_viewer_free(f.ctx(), nullptr), 0);
  EXPECT_EQ(f.pool()->used, used);
  EXPECT_EQ(cmd_obj_viewer_renew(nullptr), -3);
}

// The kind moves from 5 to 1 only when both the position restore and the drawing mask succeed. A
// failed step leaves the object in its search state.
TEST(ObjectRecords, SearchLeaveRestoresThePositionAndDrawing) {
  zktest::EngineFixture f;
  zktest::reset_open_fakes();
  ContentObjectRecord record{};
  cmd_object_record_init(&record);
  record.viewer = f.viewer();
  record.kind = 5;
  f.object()->record = &record;
  // Without a document the drawing mask cannot be set (the restore scripted
  // to succeed).
  zktest::open_results["cmd_item_restore_position"] = 0;
  EXPECT_EQ(cmd_obj_search_leave(f.object()), -99);
  EXPECT_EQ(record.kind, 5);
  DocumentRecord* d = lay_doc_create(f.ctx());
  ASSERT_NE(d, nullptr);
  d->display_flags = 0;
  // The restore's own -255 is not passed on; the caller gets -3.
  zktest::open_results["cmd_item_restore_position"] = -255;
  EXPECT_EQ(cmd_obj_search_leave(f.object()), -3);
  zktest::open_results["cmd_item_restore_position"] = 0;
  EXPECT_EQ(cmd_obj_search_leave(f.object()), 0);
  EXPECT_EQ(record.kind, 1);
  // The mask was set to 0 above, so 255 shows that leaving the search turned drawing back on.
  EXPECT_EQ(d->display_flags, 255);
  lay_doc_destroy(f.ctx(), d);
  lay_doc_free_block(f.ctx(), d);
  f.viewer()->document = nullptr;

  uint16_t state = 0;
  // The served lookup takes no object and goes through the global state, so the test puts its own
  // root there. The saved one is set back at the end, or later tests would find the root of a
  // fixture that is gone.
  EngineGlobalState* saved = cmd_global_state();
  cmd_set_global_state(f.root());
  // With no served object the call fails with -3; it succeeds once the fixture's object is served.
  f.root()->served_object = nullptr;
  EXPECT_EQ(cmd_history_state_served(&state), -3);
  f.root()->served_object = f.object();
  EXPECT_EQ(cmd_history_state_served(&state), 0);
  EXPECT_EQ(state, 3);
  f.root()->served_object = nullptr;
  cmd_set_global_state(saved);
  zktest::reset_open_fakes();
}

}  // namespace
