// Viewer and document lifecycle, open and close, item operations, small
// view commands, search leave, range entries and book properties.
#pragma once

#include <cstdint>

#include "engine/command/cmd_50_view.h"
#include "engine/zkengine.h"

// ------------------------------------------- viewer and document lifecycle
// Callback slots the close calls: the notification (codes 1, 6, 7), then
// the two- and four-argument callbacks.
inline constexpr uint32_t kViewerCloseSlot = 0;
inline constexpr uint32_t kViewerTwoArgSlot = 1;
inline constexpr uint32_t kViewerFourArgSlot = 2;
ViewerRecord* cmd_viewer_new(ZkEngineContext* ctx);
int32_t cmd_viewer_set_current(ZkEngineContext* ctx, ViewerRecord* viewer);
// Null is 0; clears every current pointer to the viewer and destroys a
// document still attached (its source first).
int32_t cmd_viewer_free(ZkEngineContext* ctx, ViewerRecord* viewer);
// Opens path16 into a new document of the viewer and registers it; 0 or the
// opener's result. The second name is the access string: never converted
// or kept.
int32_t cmd_doc_open(ZkEngineContext* ctx, ViewerRecord* viewer, const uint16_t* path16, const uint16_t* second16);
// One slot of the open-document table per served object: 0, -252 without
// document, -253 when stopped, -255 when the table is full or the object
// holds a slot.
int32_t cmd_doc_register(ZkEngineContext* ctx, ViewerRecord* viewer);
int32_t cmd_doc_first_layout(ZkEngineContext* ctx, ViewerRecord* viewer, ViewGeometry* area,
                             ViewSettingsRecord* style, EngineValueRecord* start);
int32_t cmd_doc_close(ZkEngineContext* ctx, ViewerRecord* viewer);
int32_t cmd_doc_release_source(ZkEngineContext* ctx, DocumentRecord* document);
int32_t cmd_obj_viewer_renew(EngineContentObject* object);
int32_t cmd_obj_style_renew(EngineContentObject* object);
// The last page's flow of the current item (the cover of a book).
int32_t cmd_view_goto_item_end(ZkEngineContext* ctx, ViewerRecord* viewer);
// The view's current place into a value record.
int32_t cmd_view_current_value(ZkEngineContext* ctx, ViewerRecord* viewer, EngineValueRecord* out);
int32_t cmd_obj_activate_view(EngineContentObject* object);
// Position marks: 1 when entry index is valid, 0 when not, -255 without
// document; the mark's offset, flow id, two 16-bit values and name.
int32_t cmd_mark_is_valid(ZkEngineContext* ctx, ViewerRecord* viewer, int32_t index);
int32_t cmd_mark_get(ZkEngineContext* ctx, ViewerRecord* viewer, int32_t index, int32_t* offset, int32_t* flow_id,
                     int16_t pair[2], uint16_t* name);
// The flow identifier (the id) of entry index of the current item.
int32_t cmd_item_entry_value(ZkEngineContext* ctx, ViewerRecord* viewer, int32_t index, int32_t* out);
// The document's local image: null releases it; a ".png" or ".jpg" file
// name becomes it (the old one released) when it can be measured; -255
// otherwise, with no local image left.
int32_t cmd_doc_set_local_image(ZkEngineContext* ctx, ViewerRecord* viewer, const uint16_t* name);
// The kind records the close releases: kind 2 the text list, 3 the jump
// list, 4 the panel (released from the item, then freed), 11 the search;
// any list or panel another kind left goes too. The kind step's result.
int32_t cmd_panel_release(EngineContentObject* object);
int32_t cmd_panel_free(EngineContentObject* object);
int32_t cmd_kind_records_release(EngineContentObject* object, uint8_t kind);

// ------------------------------------------------ open and close commands
// The view settings of an open or of command 194 through their setters:
// 0, -1 for a null record, -3 when a setter that counts fails.
int32_t cmd_apply_view_settings(EngineContentObject* object, const ReqViewSettings* settings,
                                ViewSettingsRecord* style);

// ------------------------------------------------ item operations A to F
// On the current item of the view, through the flow kinds' step, page and
// jump operations; each lays the item out again (full refresh) when the
// operation answered 0 without an error or the kind has none. The gated
// forms first ask whether the item may move by n.
int32_t cmd_item_op_a_with(ZkEngineContext* ctx, ViewerRecord* view, int32_t first, int32_t second);
int32_t cmd_item_op_b_with(ZkEngineContext* ctx, ViewerRecord* view, int32_t first, int32_t second);
int32_t cmd_item_op_a(ZkEngineContext* ctx, ViewerRecord* view, int32_t n);
int32_t cmd_item_op_b(ZkEngineContext* ctx, ViewerRecord* view, int32_t n);
int32_t cmd_item_op_c(ZkEngineContext* ctx, ViewerRecord* view);
int32_t cmd_item_op_d(ZkEngineContext* ctx, ViewerRecord* view);
int32_t cmd_item_op_c_gated(ZkEngineContext* ctx, ViewerRecord* view, int32_t n);
int32_t cmd_item_op_d_gated(ZkEngineContext* ctx, ViewerRecord* view, int32_t n);
// The page step of C (next) and D (previous) without the re-layout: 0 when
// the view's flags leave it out; -255 for a missing handler or a failure.
int32_t cmd_item_op_c_run(ZkEngineContext* ctx, ViewerRecord* view);
int32_t cmd_item_op_d_run(ZkEngineContext* ctx, ViewerRecord* view);
int32_t cmd_item_op_e(ZkEngineContext* ctx, ViewerRecord* view);
int32_t cmd_item_op_f(ZkEngineContext* ctx, ViewerRecord* view);
// The view's two flag words: the page's step flags and its edge flags.
int32_t cmd_view_flag_words(ZkEngineContext* ctx, ViewerRecord* view, uint32_t* first, uint32_t* second);

// ------------------------------------------------ small view commands (more)
// Under cmd_view_run's convention; -254 for a record that is no view.
// The current flow type's two values (both 0 first); -252 for a null out.
int32_t cmd_view_get_pair(ZkEngineContext* ctx, ViewerRecord* viewer, int32_t* a, int32_t* b);
// Code and argument to the current item's part handler; a null argument -255.
int32_t cmd_view_part_command(ZkEngineContext* ctx, ViewerRecord* viewer, uint16_t code, void* argument);
// 1 when the view's document is database-backed, else 0; -255 for a null out.
int32_t cmd_view_doc_flag(ZkEngineContext* ctx, ViewerRecord* viewer, int32_t* out);
// 1 when the document's database part is of type 2; -255 for a null out.
int32_t cmd_view_db_part_type2(ZkEngineContext* ctx, ViewerRecord* viewer, int32_t* out);
// The document's jump-target count (a negative one as 0); -255 without
// document.
int32_t cmd_view_jump_count(ZkEngineContext* ctx, ViewerRecord* viewer, int16_t* out);
// Jump target a (from 1): first and second value, third -1, and its name as
// a new 16-bit string on the pool (null when it has none); a of 0, beyond
// the count or a null out: -252.
int32_t cmd_view_jump_target(ZkEngineContext* ctx, ViewerRecord* viewer, uint32_t a, EngineValueRecord* out,
                             uint16_t** text);

// ------------------------------------------- search leave, served history
// Back from the search mode: the saved page position (-3), drawing
// enabled (-99), kind 1.
int32_t cmd_obj_search_leave(EngineContentObject* object);
// The page-history availability of the object being served (-3 outside a
// command).
int32_t cmd_history_state_served(void* out);
int32_t cmd_item_restore_position(ZkEngineContext* ctx, ViewerRecord* viewer);
int32_t cmd_obj_history_state(EngineContentObject* object, void* out);
// ------------------------------------------------------- range entries
// A marked range of a flow (a reader's note): positions, colour, text.
struct EngineRangeEntry {
  uint32_t start;
  uint32_t end;
  uint8_t red;
  uint8_t green;
  uint8_t blue;
  uint16_t* text;  // pool block, 0-terminated, or null
};
// Zeroed record (-17 in last_error without memory); init zeroes it; free
// releases the text first, then the entry (null allowed).
EngineRangeEntry* cmd_range_entry_alloc(ZkEngineContext* ctx);
int cmd_range_entry_init(ZkEngineContext* ctx, EngineRangeEntry* entry);
int cmd_range_entry_free(ZkEngineContext* ctx, EngineRangeEntry* entry);

// ------------------------------------------------------ book properties
// The open command's code for a book opener's result (-130 -19, -128 -11,
// -22 -13, -21 -12, -20 -10, -131 -20, -1 and -2 -1, any other -3).
int32_t cmd_open_result_map(int32_t opener_result);
// Whether the current item's page fits the document's minimum size (out
// fits: neither side below the design size, when one is set), and the
// design width and height; -255 without document or item.
int32_t cmd_doc_size_check(ZkEngineContext* ctx, ViewerRecord* viewer, int32_t* fits, uint16_t* a, uint16_t* b);
// The distribution stamp: its kind and two pool strings the caller owns.
int32_t cmd_doc_get_stamp(ZkEngineContext* ctx, ViewerRecord* viewer, int32_t* kind, uint16_t** first,
                          uint16_t** second);
// The size and bytes of the package's first ".opf" member.
int32_t cmd_pkg_opf_size(ZkEngineContext* ctx, ViewerRecord* viewer, uint32_t* size);
int32_t cmd_pkg_opf_read(ZkEngineContext* ctx, ViewerRecord* viewer, uint8_t* block, uint32_t size);
// A member query of the book's archive, without opening a document: out
// the package's answer for the value (0 when its information reads with
// the value as flags, else the archive layer's code; -18 for a null or
// empty path); always 0.
int32_t cmd_bvf_member_query(ZkEngineContext* ctx, const uint16_t* path, int32_t value, int32_t* out);
