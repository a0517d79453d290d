// Zoom mode of a content object over a fixed-layout page: entering and
// leaving it, its levels and the key steps that pan the page.
#include "engine/command/zkcommand.h"

namespace {

ContentObjectRecord* record_of(EngObj* object) {
  return static_cast<ContentObjectRecord*>(object->record);
}
ViewerRecord* viewer_of(EngObj* object) {
  return record_of(object)->viewer;
}

constexpr uint32_t kZoomOffered = 0x20000;  // the view's flag: the page can be zoomed

}  // namespace

int32_t cmd_obj_zoom_mode_enter(EngObj* object) {
  ContentObjectRecord* record = record_of(object);
  record->kind = 13;
  uint32_t flags = 0;
  int32_t r = cmd_view_flags_read(object, &flags) == ZK_OK ? ZK_OK : ZK_ERR_STEP_FAILED;
  if (r == ZK_OK && (flags & kZoomOffered)) {
    if (cmd_zoom_set_mode(object->context, record->viewer, 1) == ZK_OK) return ZK_OK;
    r = ZK_ERR_STEP_FAILED;
  }
  record->kind = 1;
  cmd_view_update(object->context, record->viewer);
  return r;
}

int32_t cmd_zoom_mode_leave(EngObj* object) {
  record_of(object)->kind = 1;
  return cmd_zoom_set_mode(object->context, viewer_of(object), 0) == ZK_OK ? ZK_OK : ZK_ERR_STEP_FAILED;
}

int32_t cmd_obj_zoom_level_count(EngObj* object, void* argument) {
  if (!argument) return ZK_ERR_NULL_ARGUMENT;
  return cmd_zoom_level_count(object->context, viewer_of(object), static_cast<uint8_t*>(argument)) == ZK_OK
             ? ZK_OK
             : ZK_ERR_STEP_FAILED;
}

int32_t cmd_obj_zoom_level_get(EngObj* object, void* argument) {
  if (!argument) return ZK_ERR_NULL_ARGUMENT;
  return cmd_zoom_get_level(object->context, viewer_of(object), static_cast<uint8_t*>(argument)) == ZK_OK
             ? ZK_OK
             : ZK_ERR_STEP_FAILED;
}

int32_t cmd_obj_zoom_level_set(EngObj* object, uint8_t level) {
  uint8_t count = 0;
  if (cmd_zoom_level_count(object->context, viewer_of(object), &count) != ZK_OK) return ZK_ERR_STEP_FAILED;
  if (level >= count) return ZK_ERR_NULL_ARGUMENT;
  int32_t r = cmd_zoom_set_level(object->context, viewer_of(object), level);
  if (r == kZoomRefused) return ZK_ERR_NULL_ARGUMENT;
  return r == ZK_OK ? ZK_OK : ZK_ERR_STEP_FAILED;
}

int32_t cmd_obj_writing_flags_get(EngObj* object, void* argument) {
  if (!viewer_of(object)) return ZK_ERR_VIEW_FRAME;
  if (!argument) return ZK_ERR_NULL_ARGUMENT;
  uint16_t flags = 0;
  if (cmd_view_step_flags(object->context, viewer_of(object), &flags) != ZK_OK) return ZK_ERR_STEP_FAILED;
  *static_cast<uint32_t*>(argument) = ((flags >> 6) & 0x7) + ((flags & 0x200) ? 8 : 0);
  return ZK_OK;
}

int32_t cmd_zoom_step(EngObj* object, uint32_t code, ReqStep* request) {
  int32_t step = request ? request->step : 16;
  if (step & 1) step += step > 0 ? 1 : -1;
  ZkEngineContext* ctx = object->context;
  ViewerRecord* view = viewer_of(object);
  uint32_t mode = 0;
  if (cmd_zoom_get_mode(ctx, view, &mode) != ZK_OK) return ZK_ERR_STEP_FAILED;
  int32_t arg = static_cast<int32_t>((code >> 15) & 1);
  // Pan offsets (dx, dy) in steps by key code; 4 and 5 step the page.
  static constexpr int8_t kPan[12][2] = {{0, 1}, {0, -1}, {1, 0}, {-1, 0}, {0, 0},  {0, 0},
                                         {0, 0}, {0, 0},  {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
  uint32_t key = code & 0x7FFF;
  int32_t r = ZK_OK;
  if (key == 4) {
    r = cmd_item_op_b(ctx, view, arg);
  } else if (key == 5) {
    r = cmd_item_op_a(ctx, view, arg);
  } else if (key < 12 && (kPan[key][0] || kPan[key][1])) {
    r = cmd_zoom_pan(ctx, view, kPan[key][0] * step, static_cast<int16_t>(kPan[key][1] * step));
  }
  return r == ZK_OK ? ZK_OK : ZK_ERR_STEP_FAILED;
}

int32_t cmd_zoom_step_13(EngObj* object, uint32_t code, ReqStep* request) {
  return cmd_zoom_step(object, code, request);
}

int32_t cmd_leave_mode(EngObj* object, uint16_t) {
  switch (record_of(object)->kind) {
    case 2:
      return cmd_list_mode_leave(object);
    case 3:
      return cmd_jump_list_leave_256(object);
    case 4:
      return cmd_panel_leave_256(object);
    case 5:
      return cmd_kind5_leave_256(object);
    case 6:
      return cmd_obj_mode6_leave(object);
    case 7:
      return cmd_selection_mode_leave(object);
    case 11:
      return cmd_obj_search_leave(object);
    case 13:
      return cmd_zoom_mode_leave(object);
    default:
      return ZK_ERR_STEP_FAILED;
  }
}
