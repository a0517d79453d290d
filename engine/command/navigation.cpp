// Moving what a view shows: start and end of the item, a percentage of the
// book, a step through the page history and a page turn; and the content
// object's forms of them (commands 112 to 114, 128 and 130).
#include "engine/base/zkbase.h"
#include "engine/command/viewcheck.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/objects/zkobjects.h"

using zkcmd::is_view;
using zkcmd::run_on_view;

namespace {

// The document, its item table, the index range and the slot are tested in that order, since each
// test relies on the ones before it. With an item_count of 3, a current_index of 0, 1 or 2 can
// pass; -1 or 3 counts as no item.
bool has_item(const ViewerRecord* viewer) {
  const DocumentRecord* d = viewer->document;
  return d && d->items && d->current_index >= 0 && d->current_index < d->item_count &&
         d->items[d->current_index];
}

// A document without a style yields 0, so the moves that need these flags still work on it.
int32_t style_flags(const DocumentRecord* d) {
  return d->style ? d->style->direction : 0;
}

// Runs a move of the view's document and refreshes the item after it.
template <class F>
int32_t move(ZkEngineContext* ctx, ViewerRecord* viewer, F step) {
  return run_on_view(viewer, [&]() -> int32_t {
    // Tested before the step runs, so every step can count on a non-null document with a current
    // item.
    if (!has_item(viewer)) return ZK_ERR_GENERAL;
    int32_t r = step(viewer->document);
    // A failed step returns its own code and skips the refresh, which is meant only for a position
    // that has changed.
    if (r != ZK_OK) return r;
    return cmd_view_refresh_item(ctx, viewer, 1);
  });
}

}  // namespace

int32_t cmd_view_goto_item_start(ZkEngineContext* ctx, ViewerRecord* viewer) {
  return move(ctx, viewer, [&](DocumentRecord* d) { return obj_section_show_first(ctx, d, style_flags(d)); });
}

int32_t cmd_view_goto_item_end(ZkEngineContext* ctx, ViewerRecord* viewer) {
  return move(ctx, viewer, [&](DocumentRecord* d) { return obj_section_show_last(ctx, d); });
}

int32_t cmd_view_goto_percent(ZkEngineContext* ctx, ViewerRecord* viewer, uint16_t percent) {
  return move(ctx, viewer, [&](DocumentRecord* d) -> int32_t {
    // The range test sits inside the step, after the item test: 101 gives ZK_ERR_ARGUMENT on a
    // view with an item, but ZK_ERR_GENERAL on one without.
    if (percent > 100) return ZK_ERR_ARGUMENT;
    return obj_seek_percent(ctx, d, style_flags(d), percent);
  });
}

int32_t cmd_view_history_forward(ZkEngineContext* ctx, ViewerRecord* viewer) {
  return move(ctx, viewer, [&](DocumentRecord* d) { return lay_history_forward(ctx, d); });
}

int32_t cmd_view_history_back(ZkEngineContext* ctx, ViewerRecord* viewer) {
  return move(ctx, viewer, [&](DocumentRecord* d) { return lay_history_back(ctx, d); });
}

int32_t cmd_view_history_available(ZkEngineContext*, ViewerRecord* viewer, uint16_t* out) {
  return run_on_view(viewer, [&]() -> int32_t {
    if (!out) return ZK_ERR_ARGUMENT;
    *out = 0;
    return ZK_OK;
  });
}

int32_t cmd_view_host_value_a_set(ZkEngineContext*, ViewerRecord* viewer, void* value) {
  // The comma expression stores the pointer and then yields ZK_OK as the callback's result. Only
  // the pointer is kept, so what it points to stays the host's to manage.
  return run_on_view(viewer, [&] { return viewer->host_value_1 = value, ZK_OK; });
}

int32_t cmd_view_host_value_b_set(ZkEngineContext*, ViewerRecord* viewer, void* value) {
  return run_on_view(viewer, [&] { return viewer->host_value_2 = value, ZK_OK; });
}

// ------------------------------------------------ page turning

namespace {

constexpr uint32_t kTurnBits = 0x1F0F78;

// Shared body of both page turns. It clears the abort flag and last result first, so what is read
// at the end comes from this turn. A null moved or an unlisted mode falls through with
// ZK_ERR_GENERAL and leaves *moved unwritten.
int32_t turn(ZkEngineContext* ctx, ViewerRecord* viewer, uint32_t mode, int32_t* moved, bool forward) {
  if (!is_view(viewer)) return ZK_ERR_WRONG_TYPE;
  viewer->abort_flag = 0;
  viewer->last_result = 0;
  int32_t r = ZK_ERR_GENERAL;
  if ((mode == 1 || mode == kTurnBits || mode == 0x1F0F7B) && moved) {
    *moved = 0;
    if (!has_item(viewer)) {
      r = ZK_ERR_GENERAL;
    } else if (!(mode & kTurnBits)) {
      // Mode 1 shares no bit with kTurnBits, so it only confirms that there is an item and leaves
      // *moved at 0. The other two accepted modes do share bits with it and go on to turn the
      // page.
      r = ZK_OK;
    } else {
      int32_t turned = 0;
      // A successful call may still not turn the page; *moved, reduced to 0 or 1, tells the two
      // cases apart.
      r = forward ? lay_page_next(ctx, viewer->document, 1, &turned)
                  : lay_page_prev(ctx, viewer->document, 1, &turned);
      if (r == ZK_OK) *moved = turned ? 1 : 0;
    }
  }
  // The failure is recorded on the viewer before the abort test, so last_result keeps the
  // underlying code even when the caller is given ZK_ERR_ABORTED.
  if (r != ZK_OK) viewer->last_result = viewer->abort_status = r;
  return viewer->abort_flag == 1 ? ZK_ERR_ABORTED : r;
}

}  // namespace

int32_t cmd_page_prev(ZkEngineContext* ctx, ViewerRecord* viewer, uint32_t mode, int32_t* moved) {
  return turn(ctx, viewer, mode, moved, false);
}

int32_t cmd_page_next(ZkEngineContext* ctx, ViewerRecord* viewer, uint32_t mode, int32_t* moved) {
  return turn(ctx, viewer, mode, moved, true);
}

// ------------------------------------------------ content-object forms

namespace {

ViewerRecord* viewer_of(EngObj* object) {
  // The object and its record must both be set, since they are followed without a test.
  return static_cast<ContentObjectRecord*>(object->record)->viewer;
}

int32_t folded(int32_t r) {
  // Only negative codes count as failures: -255 becomes ZK_ERR_STEP_FAILED, while zero and
  // positive results become ZK_OK.
  return r < 0 ? ZK_ERR_STEP_FAILED : ZK_OK;
}

}  // namespace

int32_t cmd_obj_goto_item_start(EngObj* object) {
  return folded(cmd_view_goto_item_start(object->context, viewer_of(object)));
}

int32_t cmd_obj_goto_item_end(EngObj* object) {
  return folded(cmd_view_goto_item_end(object->context, viewer_of(object)));
}

int32_t cmd_obj_goto_percent(EngObj* object, uint32_t percent) {
  // The test must come before the cast to 16 bits: 65586 would be cut to 50 and pass as a valid
  // percentage.
  if (percent > 100) return ZK_ERR_NULL_ARGUMENT;
  return folded(cmd_view_goto_percent(object->context, viewer_of(object), static_cast<uint16_t>(percent)));
}

int32_t cmd_obj_history_forward(EngObj* object) {
  return folded(cmd_view_history_forward(object->context, viewer_of(object)));
}

int32_t cmd_obj_history_back(EngObj* object) {
  return folded(cmd_view_history_back(object->context, viewer_of(object)));
}

int32_t cmd_obj_history_state(EngObj* object, void* out) {
  // Tested first because *out is cleared next, which leaves 0 there if the query then fails.
  if (!out) return ZK_ERR_NULL_ARGUMENT;
  auto* state = static_cast<uint16_t*>(out);
  *state = 0;
  uint16_t available = 0;
  if (cmd_view_history_available(object->context, viewer_of(object), &available) != ZK_OK)
    return ZK_ERR_STEP_FAILED;
  *state = available == 3 || available == 2 || available == 1 ? available : 0;
  return ZK_OK;
}

int32_t cmd_obj_history_op(EngObj* object, uint32_t code) {
  uint16_t available = 0;
  if (cmd_obj_history_state(object, &available) != ZK_OK) return ZK_ERR_STEP_FAILED;
  if (available == 0) return ZK_ERR_REFUSED;
  // Operations 0 to 4 have nothing to do while the view offers no history.
  return code <= 4 ? ZK_OK : ZK_ERR_NULL_ARGUMENT;
}

int32_t cmd_history_forward(EngObj* object) {
  return cmd_obj_history_forward(object);
}
int32_t cmd_history_back(EngObj* object) {
  return cmd_obj_history_back(object);
}

int32_t cmd_kind_value_set(EngObj* object, uint32_t value) {
  // The record's kind decides what the value applies to; kind 1 is the page view and takes it as a
  // percentage of the book. A kind outside 1 to 4 is refused, which includes kind 6, the one a
  // record has while a selection is active.
  switch (static_cast<ContentObjectRecord*>(object->record)->kind) {
    case 1:
      return cmd_obj_goto_percent(object, value);
    case 2:
      return cmd_list_scroll_percent_b(object, value);
    case 3:
      return cmd_jump_list_scroll_percent(object, value);
    case 4:
      return cmd_panel_scroll_percent(object, value);
    default:
      return ZK_ERR_REFUSED;
  }
}
