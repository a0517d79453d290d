// Commands of an image-book content object: each code goes to an
// image-book operation, to the engine's general implementation, or gets a
// fixed answer. Integer arguments travel in the pointer values, as in the
// general kind switches.
#include <cstdint>

#include "engine/bvf/zkbvf.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"

namespace {

constexpr int32_t kMissing = -1;     // a needed argument or out record is missing
constexpr int32_t kFailed = -3;      // an image-book operation failed
// The code for a command number the switches do not list; the dispatcher also returns it for
// object kinds 12 and above 13.
constexpr int32_t kNoEntry = -2;
// page_step counts this result of a page turn as success, not as a failure.
constexpr int32_t kAborted = -253;

// Records handed by the caller.
struct PointRecord {
  uint32_t header;
  int16_t x, y;
};
// The unused word is neither read nor written here, but it keeps third at byte offset 16, so it
// has to stay.
struct PositionRecord {
  uint32_t header;
  int32_t first, second, unused, third;
};
// Reading the zoom passes on only the first two values; setting it uses all four and takes the
// last two as signed.
struct ZoomRecord {
  uint32_t header;
  uint16_t values[4];
};

// The low helpers cut the pointer value to the width a command expects and drop the higher bits
// without an error: 0x10003 read through low16 is 3.
inline uint32_t low32(const void* p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)); }
inline uint16_t low16(const void* p) { return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(p)); }
inline uint8_t low8(const void* p) { return static_cast<uint8_t>(reinterpret_cast<uintptr_t>(p)); }
// Compares the whole pointer value, so unlike the low helpers it does not accept 0x100000001 as 1.
inline bool is_one(const void* p) { return reinterpret_cast<uintptr_t>(p) == 1; }

// Neither the object nor its record is checked here; bvf_cmd_dispatch and bvf_cmd_notify reject
// null for both before any helper runs.
ContentObjectRecord* record_of(EngObj* object) { return static_cast<ContentObjectRecord*>(object->record); }
ViewerRecord* viewer_of(EngObj* object) { return record_of(object)->viewer; }
// An object without a viewer yields a null document, which callers pass on or test through the
// book.
DocumentRecord* document_of(EngObj* object) {
  ViewerRecord* viewer = viewer_of(object);
  return viewer ? viewer->document : nullptr;
}
ZkEngineContext* ctx_of(EngObj* object) { return object->context; }

// Folds every error of an image-book operation into kFailed, so its own codes do not reach the
// caller.
int32_t failed_as(int32_t result) { return result == ZK_OK ? ZK_OK : kFailed; }
// The whole answer for commands that only check their arguments and then do nothing.
int32_t given(const void* a) { return a ? ZK_OK : kMissing; }
int32_t given(const void* a, const void* o) { return a && o ? ZK_OK : kMissing; }

EngineValueRecord value_of(const PositionRecord* p) {
  EngineValueRecord v{};
  v.first = p->first;
  v.second = p->second;
  v.third = p->third;
  return v;
}

// Only first and third are stored; header, second and unused keep what the caller had in the
// record, although value_of reads second when a position comes back in.
void position_out(PositionRecord* out, const EngineValueRecord& v) {
  out->first = v.first;
  out->third = v.third;
}

// The object's rectangle and settings records, kept with the document.
DbDocumentState* state_of(EngObj* object) {
  return bvf_db_state(ctx_of(object), document_of(object));
}

// The rectangle is allocated on first use and overwritten in place afterwards. It is a copy, so
// the caller's record need not outlive the call.
int32_t keep_rect(EngObj* object, const ReqRect& rect) {
  DbDocumentState* state = state_of(object);
  if (!state) return kFailed;
  if (!state->view_rect &&
      !(state->view_rect = static_cast<ReqRect*>(bvf_calloc(1, sizeof(ReqRect), ctx_of(object)))))
    return kFailed;
  *state->view_rect = rect;
  return ZK_OK;
}

int32_t keep_settings(EngObj* object, const ReqViewSettings& settings) {
  DbDocumentState* state = state_of(object);
  if (!state) return kFailed;
  if (!state->settings && !(state->settings = static_cast<ReqViewSettings*>(
                                bvf_calloc(1, sizeof(ReqViewSettings), ctx_of(object)))))
    return kFailed;
  *state->settings = settings;
  // The copied pointer would outlast the call that supplied it. The rectangle to use later is the
  // one keep_rect stores in the document state.
  state->settings->view_rect = nullptr;  // the caller's
  return ZK_OK;
}

// Needs a rectangle stored earlier by keep_rect and fails without one. The settings may still be
// null, as when only a rectangle has been set, and are passed on like that.
int32_t reset_view(EngObj* object) {
  DbDocumentState* state = state_of(object);
  if (!state || !state->view_rect) return kFailed;
  return failed_as(bvf_ib_reset_view(ctx_of(object), document_of(object), state->view_rect, state->settings));
}

// The two outputs differ in width: the kind is stored as 16 bits in a, while the optional o
// receives 32 bits, 129 for a nonzero kind and 0 otherwise.
int32_t get_kind(EngObj* object, void* a, void* o) {
  if (!a) return kMissing;
  uint8_t kind = cmd_object_kind(object);
  *static_cast<uint16_t*>(a) = kind;
  if (o) *static_cast<uint32_t*>(o) = kind ? 129 : 0;
  return ZK_OK;
}

int32_t page_step(EngObj* object, uint32_t code) {
  // Drops bit 15 and everything above it, so 0x8002 is handled as code 2.
  code &= 0x7FFF;
  // Codes 8 to 11, 14 and 15 pass this test and end in the default branch below, which reports
  // success without turning a page.
  if (code > 15 || code == 12 || code == 13) return kMissing;
  int32_t ltr = 1;
  if (bvf_ib_dir_is_ltr(document_of(object), &ltr) != ZK_OK) return kFailed;
  ZkEngineContext* ctx = ctx_of(object);
  ViewerRecord* viewer = viewer_of(object);
  bool prev;
  switch (code) {
    case 0: case 4: case 6: prev = true; break;
    case 1: case 5: case 7: prev = false; break;
    // Codes 2 and 3 depend on the reading direction: code 2 goes to the previous page in a
    // left-to-right book and to the next page otherwise, and code 3 does the reverse.
    case 2: prev = ltr != 0; break;
    case 3: prev = ltr == 0; break;
    default: return ZK_OK;
  }
  int32_t r = prev ? bvf_ib_prev(ctx, viewer) : bvf_ib_next(ctx, viewer);
  return r == ZK_OK || r == kAborted ? ZK_OK : kFailed;
}

// Each answer merges two flag bits: bits 0 and 2 give a, bits 1 and 3 give o. Flags of 0x04
// therefore store 1 in a and 0 in o.
int32_t can_step(EngObj* object, void* a, void* o) {
  if (!a || !o) return kMissing;
  uint16_t flags = 0;
  if (bvf_ib_nav_flags(ctx_of(object), viewer_of(object), &flags) != ZK_OK) return kFailed;
  *static_cast<uint32_t*>(a) = (flags & 0x05) ? 1 : 0;
  *static_cast<uint32_t*>(o) = (flags & 0x0A) ? 1 : 0;
  return ZK_OK;
}

int32_t goto_position(EngObj* object, void* a) {
  if (!a) return kMissing;
  ImageBook* book = bvf_ib_of(document_of(object));
  EngineValueRecord v = value_of(static_cast<PositionRecord*>(a));
  ZkEngineContext* ctx = ctx_of(object);
  // The order matters: the position is moved, the book is updated, then the item is refreshed. The
  // first failure stops the chain, and steps already done are not undone.
  if (!book || bvf_ib_goto_position(ctx, book, &v) != ZK_OK || bvf_ib_update(ctx, book, 1, 0) != ZK_OK ||
      cmd_view_refresh_item(ctx, viewer_of(object), 0) != ZK_OK)
    return kFailed;
  return ZK_OK;
}

int32_t get_position(EngObj* object, void* a) {
  if (!a) return kMissing;
  EngineValueRecord v{};
  if (bvf_ib_make_position(ctx_of(object), viewer_of(object), &v) != ZK_OK) return kFailed;
  position_out(static_cast<PositionRecord*>(a), v);
  return ZK_OK;
}

int32_t get_settings(EngObj* object, void* a) {
  if (int32_t r = cmd_view_props_get(object, a); r != ZK_OK) return r;
  int32_t ltr = 1;
  if (!a || bvf_ib_dir_is_ltr(document_of(object), &ltr) != ZK_OK) return kFailed;
  // Written after cmd_view_props_get has run, so the direction of the document replaces whatever
  // that call left in the field.
  static_cast<ReqViewSettings*>(a)->direction_code = ltr ? 0 : 1;
  return ZK_OK;
}

// Sets the frame if a rectangle came along, stores the rectangle and the settings with the
// document, then resets the view. Both copies must be stored before reset_view, which reads them
// from the document state and not from the argument.
int32_t apply_settings(EngObj* object, void* a) {
  auto* settings = static_cast<ReqViewSettings*>(a);
  if (!settings || cmd_view_settings_check(settings) != ZK_OK) return kMissing;
  if (const ReqRect* rect = settings->view_rect) {
    if (int32_t r = cmd_view_set_frame(object, record_of(object)->frame, rect->x, rect->y, rect->width, rect->height);
        r != ZK_OK)
      return r;
    if (keep_rect(object, *rect) != ZK_OK) return kFailed;
  } else {
    // Without a rectangle in the settings, the current item's own position and size are stored
    // instead, and the frame is left alone.
    DocumentRecord* document = document_of(object);
    ImageBook* book = bvf_ib_of(document);
    if (!book || !book->item) return kFailed;
    SectionItem* item = book->item;
    if (keep_rect(object, ReqRect{0, item->x, item->y, item->width, item->height}) != ZK_OK) return kFailed;
  }
  if (cmd_view_settings_set(object, a) != ZK_OK || keep_settings(object, *settings) != ZK_OK) return kFailed;
  return reset_view(object);
}

// Remembers the starting point in the book; the first drag_move measures its distance from it.
int32_t drag_start(EngObj* object, void* a) {
  ImageBook* book = bvf_ib_of(document_of(object));
  if (!a) return kMissing;
  if (!book) return kFailed;
  book->drag_x = static_cast<PointRecord*>(a)->x;
  book->drag_y = static_cast<PointRecord*>(a)->y;
  return ZK_OK;
}

int32_t drag_move(EngObj* object, void* a) {
  ImageBook* book = bvf_ib_of(document_of(object));
  if (!a) return kMissing;
  if (!book) return kFailed;
  const auto* point = static_cast<PointRecord*>(a);
  // The distance is old point minus new point, so a move from x 100 to x 80 gives dx 20.
  int32_t dx = book->drag_x - point->x, dy = book->drag_y - point->y;
  if (bvf_ib_drag(ctx_of(object), document_of(object), dx, dy) != ZK_OK) return kFailed;
  // The stored point advances only after a successful drag. After a failed one, the next move
  // covers the skipped distance as well.
  book->drag_x = point->x;
  book->drag_y = point->y;
  return ZK_OK;
}

// Stores the new rectangle and resets the view with the settings kept from an earlier
// apply_settings, if there are any.
int32_t set_view_rect(EngObj* object, void* a) {
  auto* rect = static_cast<ReqRect*>(a);
  if (!rect || cmd_rect_check(rect) != ZK_OK) return kMissing;
  if (cmd_view_set_frame(object, record_of(object)->frame, rect->x, rect->y, rect->width, rect->height) != ZK_OK ||
      keep_rect(object, *rect) != ZK_OK)
    return kFailed;
  return reset_view(object);
}

int32_t get_range(EngObj* object, void* a, void* o) {
  if (!a || !o) return kMissing;
  EngineValueRecord start{}, end{};
  // Both ends are collected in local values first, so a failure leaves the caller's two records
  // untouched.
  if (bvf_ib_make_range(ctx_of(object), document_of(object), &start, &end) != ZK_OK) return kFailed;
  position_out(static_cast<PositionRecord*>(a), start);
  position_out(static_cast<PositionRecord*>(o), end);
  return ZK_OK;
}

// The percentage is stored as 16 bits here, whereas command 115 stores its percentage as 32 bits.
int32_t progress_at(EngObj* object, void* a, void* o) {
  if (!a || !o) return kMissing;
  EngineValueRecord v = value_of(static_cast<PositionRecord*>(a));
  int32_t percent = 0;
  if (bvf_ib_progress_at(ctx_of(object), document_of(object), &v, &percent) != ZK_OK) return kFailed;
  *static_cast<uint16_t*>(o) = static_cast<uint16_t>(percent);
  return ZK_OK;
}

int32_t get_zoom(EngObj* object, void* o) {
  if (!o) return kMissing;
  auto* record = static_cast<ZoomRecord*>(o);
  return failed_as(bvf_ib_get_zoom(document_of(object), &record->values[0], &record->values[1]));
}

int32_t set_zoom(EngObj* object, void* a) {
  if (!a) return kMissing;
  const uint16_t* v = static_cast<ZoomRecord*>(a)->values;
  // The result is returned as it is, without failed_as. The last two values are reinterpreted as
  // signed, so 0xFFFF arrives as -1.
  return bvf_ib_set_zoom(ctx_of(object), document_of(object), v[0], v[1], static_cast<int16_t>(v[2]),
                         static_cast<int16_t>(v[3]));
}

// Closes the list first and refreshes the page only when the argument is exactly 1. If the refresh
// fails, the close has already happened.
int32_t page_jump(EngObj* object, void* a) {
  if (cmd_jump_list_close(object, false) != ZK_OK) return kFailed;
  if (is_one(a) && bvf_ib_refresh(ctx_of(object), document_of(object)) != ZK_OK) return kFailed;
  return ZK_OK;
}

// Command 97 in the link-target list: the current target becomes the page
// shown, and the object shows the page again.
int32_t follow_link(EngObj* object, void* o) {
  auto* result = static_cast<ReqActionResult*>(o);
  if (!result) return kMissing;
  // The result record is filled before any step that can fail, so it holds defined values even
  // when kFailed is returned.
  result->code = 1;
  result->text = nullptr;
  ZkEngineContext* ctx = ctx_of(object);
  ViewerRecord* viewer = viewer_of(object);
  int32_t index = -1;
  if (!viewer || cmd_list_get_current_entry(object, &index) != ZK_OK || index < 0) return kFailed;
  EngineValueRecord target{};
  uint16_t* name = nullptr;
  // The list index starts at 0 while the target number passed here starts at 1, so entry 0 asks
  // for target 1. The target is fetched before the list is closed below.
  if (cmd_view_jump_target(ctx, viewer, static_cast<uint32_t>(index) + 1, &target, &name) != ZK_OK) return kFailed;
  // Only the position is needed; the name that comes with it goes straight back to the engine's
  // pool.
  if (name) eng_pool_free(&ctx->globals->pool, name);
  ImageBook* book = bvf_ib_of(document_of(object));
  if (!book || cmd_jump_list_close(object, false) != ZK_OK || bvf_ib_goto_position(ctx, book, &target) != ZK_OK ||
      bvf_ib_update(ctx, book, 1, 0) != ZK_OK || cmd_view_refresh_item(ctx, viewer, 0) != ZK_OK)
    return kFailed;
  // Reached only when every step above succeeded. Kind 1 is the one whose commands go to
  // bvf_cmd_kind1.
  record_of(object)->kind = 1;
  return ZK_OK;
}

// Command 274 in the link-target list: the target under the point, when
// there is one, is followed as 97 follows the current one.
int32_t link_hit(EngObj* object, void* a, void* o) {
  if (!a || !o) return kMissing;
  const auto* point = static_cast<const PointRecord*>(a);
  int32_t hit = 0, index = -1;
  if (cmd_list_entry_at_point(object, point->x, point->y, &hit, &index) != ZK_OK) return kFailed;
  // A point that hits no entry counts as success, and the result record in o is not filled.
  if (!hit || index < 0) return ZK_OK;
  // follow_link takes its target from the current entry, so the entry that was hit must become
  // current first.
  if (cmd_list_set_current(object, index) != ZK_OK) return kFailed;
  return follow_link(object, o);
}

}  // namespace

// Commands while the page is shown. The viewer and document may be null at this point and are
// handed on unchecked. Numbers that only return ZK_OK or call given are accepted without any
// effect on the object.
int32_t bvf_cmd_kind1(EngObj* x, uint16_t command, void* a, void* o, void*) {
  ZkEngineContext* ctx = ctx_of(x);
  ViewerRecord* viewer = viewer_of(x);
  DocumentRecord* document = document_of(x);
  switch (command) {
    case 3: return get_kind(x, a, o);
    case 4: return cmd_query_state(x, a, o);
    case 18: return cmd_position_and_close(x, a);
    case 19: return failed_as(bvf_ib_refresh(ctx, document));
    case 20: return cmd_activate(x);
    case 21: return cmd_deactivate(x);
    case 22: return cmd_is_active(x, a);
    case 32: return cmd_jump_list_open(x, a, 0, 0);
    case 34: return cmd_jump_list_available(x, a);
    case 35: return cmd_jump_count_get(x, a);
    case 36: return cmd_jump_target_get(x, low32(a), o);
    case 48: return cmd_panel_show_48(x, a, o);
    case 51: return cmd_name_lookup_51(x, a, o);
    case 64: return given(a, o);
    case 96: return page_step(x, low32(a));
    case 97: return cmd_step_action(x, a, o);
    case 100: return can_step(x, a, o);
    case 112: return failed_as(bvf_ib_first(ctx, viewer));
    case 113: return failed_as(bvf_ib_last(ctx, viewer));
    case 114:
      // The comparison is unsigned, so a negative value is refused too: -1 arrives as 0xFFFFFFFF,
      // which is above 100. The values 0 to 100 go through.
      if (low32(a) > 100) return kMissing;
      return failed_as(bvf_ib_jump_percent(ctx, viewer, static_cast<int32_t>(low32(a))));
    case 115: {
      if (!a) return kMissing;
      int32_t percent = 0;
      if (bvf_ib_progress(ctx, document, &percent) != ZK_OK) return kFailed;
      *static_cast<uint32_t*>(a) = static_cast<uint32_t>(percent);
      return ZK_OK;
    }
    case 116: return cmd_get_view_info(x, a);
    case 128: return cmd_history_forward(x);
    case 130: return cmd_history_back(x);
    case 160: return goto_position(x, a);
    case 161: return get_position(x, a);
    case 162: return cmd_mark_user_add_162(x, a);
    case 163: return cmd_mark_user_set_163(x, a, low16(o));
    case 164: return cmd_mark_get_164(x, a, low16(o));
    case 165: return cmd_mark_user_get_165(x, a, low16(o));
    case 166: return cmd_mark_is_valid_166(x, a, low16(o));
    case 167: return cmd_mark_user_is_valid_167(x, a, low16(o));
    case 168: return cmd_obj_mark_user_remove(x, low16(a));
    case 169: return cmd_obj_mark_count(x, is_one(a), o);
    case 176: return ZK_OK;
    case 193: return get_settings(x, a);
    case 194: return apply_settings(x, a);
    case 195: case 197: return given(a);
    case 196: case 198: return ZK_OK;
    case 208: return ZK_OK;
    case 225: case 227: case 229: return given(a);
    case 230: return ZK_OK;
    case 272: return drag_start(x, a);
    case 273: return drag_move(x, a);
    // Accepted without effect here, while bvf_cmd_kind3 gives 274 to link_hit.
    case 274: case 275: return ZK_OK;
    case 276: case 277: return given(a);
    case 278: return given(a, o);
    case 512: return set_view_rect(x, a);
    case 513: return cmd_get_view_area(x, a);
    case 528: return cmd_view_flags_get_528(x, a);
    case 547: return ZK_OK;
    case 560: return cmd_detach(x, a, o);
    case 576: return given(a, o);
    case 577: return given(o);
    case 592: case 609: case 768: case 769: case 4208: case 4307: return given(a);
    case 608: return cmd_doc_file_read_608(x, a);
    case 4176: return cmd_release_item_resources_4176(x);
    case 4304: return cmd_book_properties_get(x, a);
    case 4305: case 4372: return given(a, o);
    case 4306: return get_range(x, a, o);
    case 4308: return ZK_OK;
    case 4309: return a ? cmd_user_value_set_4309(x, a) : kMissing;
    case 4339: return cmd_set_switch_4339(x, low8(a));
    case 4354: return cmd_item_props_4354(x, a);
    case 4371: return progress_at(x, a, o);
    case 4384: return get_zoom(x, o);
    case 4385: return set_zoom(x, a);
    default: return kNoEntry;
  }
}

// Commands while the link-target list is shown. The numbers overlap with bvf_cmd_kind1 but may do
// something else: 19 updates the view instead of refreshing the book, and 97 follows the current
// link. A new command has to be added to each switch that should serve it.
int32_t bvf_cmd_kind3(EngObj* x, uint16_t command, void* a, void* o, void*) {
  switch (command) {
    case 3: return get_kind(x, a, o);
    case 4: return cmd_query_state(x, a, o);
    case 18: return cmd_position_and_close(x, a);
    case 19: return cmd_update_view(x);
    case 20: return cmd_activate(x);
    case 21: return cmd_deactivate(x);
    case 22: return cmd_is_active(x, a);
    case 33: return page_jump(x, a);
    case 51: return cmd_name_lookup_51(x, a, o);
    case 96: return cmd_step_command(x, low32(a), o);
    case 97: return follow_link(x, o);
    case 100: return cmd_kind_flags_get(x, a, o);
    case 114: return cmd_kind_value_set(x, low32(a));
    case 116: return cmd_get_view_info(x, a);
    // Passes 1 as the argument, so unlike command 33 it asks for a refresh after the close
    // whatever the caller supplied.
    case 256: return page_jump(x, reinterpret_cast<void*>(uintptr_t{1}));
    case 273: return cmd_point_move(x, a, o);
    case 274: return link_hit(x, a, o);
    case 277: return cmd_point_probe(x, a);
    case 278: return cmd_point_info(x, a, o);
    case 512: return cmd_view_rect_set(x, a);
    case 513: return cmd_get_view_area(x, a);
    case 560: return cmd_detach(x, a, o);
    case 4176: return cmd_release_item_resources_4176(x);
    case 4339: return cmd_set_switch_4339(x, low8(a));
    default: return kNoEntry;
  }
}

// Rejects a null object or record, then chooses by kind. Kind 0 succeeds without doing anything, 1
// and 3 have their own switches, 12 and everything above 13 give kNoEntry, and the rest, such as 2
// or 13, give ZK_ERR_KIND_NOT_SERVED.
int32_t bvf_cmd_dispatch(EngineContentObject* object, uint16_t command, void* argument, void* out,
                         void* second_argument) {
  if (!object || !object->record) return ZK_ERR_GENERAL;
  uint8_t kind = cmd_object_kind(object);
  if (kind == 0) return ZK_OK;
  if (kind == 1) return bvf_cmd_kind1(object, command, argument, out, second_argument);
  if (kind == 3) return bvf_cmd_kind3(object, command, argument, out, second_argument);
  if (kind == 12 || kind > 13) return kNoEntry;
  return ZK_ERR_KIND_NOT_SERVED;
}

// Reports the navigation flags and progress to the viewer's page-state callback. Having no viewer
// or no callback is a success, and the callback is not called if either value cannot be obtained.
int32_t bvf_cmd_notify(EngineContentObject* object) {
  if (!object || !object->record) return ZK_ERR_GENERAL;
  ViewerRecord* viewer = viewer_of(object);
  if (!viewer || !viewer->page_state_callback) return ZK_OK;
  auto notify = reinterpret_cast<PageStateNotifier>(viewer->page_state_callback);
  uint16_t flags = 0;
  int32_t percent = 0;
  if (bvf_ib_nav_flags(ctx_of(object), viewer, &flags) != ZK_OK ||
      bvf_ib_progress(ctx_of(object), viewer->document, &percent) != ZK_OK)
    return kFailed;
  // Ten words; the first 16-bit word carries the flags.
  struct {
    PageStateRecord head;
    // Fills the record up to ten words: a head of 8 bytes would leave 8 words here. The assertion
    // below stops the build if the total is not 40 bytes, for instance after a change to
    // PageStateRecord.
    int32_t rest[10 - sizeof(PageStateRecord) / 4];
  } words{};
  static_assert(sizeof(words) == 40);
  words.head.edge_flags = flags;
  // The flags go out twice, as an argument and in the record. The record is a local variable, so
  // its address is valid only until the callback returns.
  notify(percent, 0, 0, flags, &words.head, nullptr);
  return ZK_OK;
}
