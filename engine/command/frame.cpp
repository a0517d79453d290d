// The view frame record: the rectangle a view draws in, and its extent.
// Slots 1, 2 extent origin, 4, 5 extent size, 7, 8 origin, 10, 11 size;
// the slots between are carried untouched.
#include "engine/command/viewcheck.h"
#include "engine/command/zkcommand.h"

namespace {

using zkcmd::current_view;

// Creates, reads, fills and frees frame records on behalf of the current view. The accessors go
// through get and set, which clear the view's abort flag, check the record's type and leave the
// result code in the view. A getter has no room for an error code, so it returns kNoValue and the
// view's words tell why. cmd_view_set_frame fills a whole frame through the setters. Two
// independent checks, for a name's length and a step value, end the file.
constexpr int16_t kNoValue = -32768;

// The current view with its abort flag and error word cleared, or null.
ViewerRecord* enter(ZkEngineContext* ctx) {
  ViewerRecord* v = current_view(ctx);
  if (v) {
    v->abort_flag = 0;
    v->abort_status = 0;
  }
  return v;
}

int32_t finish(ViewerRecord* v, int32_t code) {
  v->abort_status = code;
  v->last_result = code;
  return code;
}

int16_t get(ZkEngineContext* ctx, const ViewGeometry* frame, int slot) {
  ViewerRecord* v = enter(ctx);
  // Without a current view there is nowhere to leave a code, so kNoValue is the only sign of
  // failure.
  if (!v) return kNoValue;
  if (!cmd_typed_is(frame, 6)) {
    finish(v, ZK_ERR_ARGUMENT);
    return kNoValue;
  }
  // A stored -32768 looks the same as a failure; the ZK_OK left in the view tells them apart.
  finish(v, ZK_OK);
  return frame->values[slot];
}

int32_t set(ZkEngineContext* ctx, ViewGeometry* frame, int slot, int16_t first, int16_t second) {
  ViewerRecord* v = enter(ctx);
  if (!v) return ZK_ERR_WRONG_TYPE;
  if (!cmd_typed_is(frame, 6)) return finish(v, ZK_ERR_ARGUMENT);
  frame->values[slot] = first;
  // Values are written in pairs: slot 4 fills 4 and 5 and leaves 6 as it was. The slot must
  // therefore be the first of a pair.
  frame->values[slot + 1] = second;
  return finish(v, ZK_OK);
}

}  // namespace

ViewGeometry* cmd_frame_new(ZkEngineContext* ctx) {
  // The view is not used further, but no frame is handed out unless there is a current one.
  if (!enter(ctx)) return nullptr;
  return static_cast<ViewGeometry*>(cmd_typed_array_new(ctx, kTypeDesc6, 1));
}

int32_t cmd_frame_free(ZkEngineContext* ctx, ViewGeometry* frame) {
  ViewerRecord* v = enter(ctx);
  if (!v) return ZK_ERR_WRONG_TYPE;
  if (!cmd_typed_is(frame, 6)) return finish(v, ZK_ERR_ARGUMENT);
  // Any failure of the free is reported as ZK_ERR_ARGUMENT.
  return finish(v, cmd_typed_array_free(ctx, frame, kTypeDesc6, 1) == ZK_OK ? ZK_OK : ZK_ERR_ARGUMENT);
}

int16_t cmd_frame_extent_x(ZkEngineContext* ctx, const ViewGeometry* f) { return get(ctx, f, 1); }
int16_t cmd_frame_extent_y(ZkEngineContext* ctx, const ViewGeometry* f) { return get(ctx, f, 2); }
int16_t cmd_frame_extent_w(ZkEngineContext* ctx, const ViewGeometry* f) { return get(ctx, f, 4); }
int16_t cmd_frame_extent_h(ZkEngineContext* ctx, const ViewGeometry* f) { return get(ctx, f, 5); }
int16_t cmd_frame_x(ZkEngineContext* ctx, const ViewGeometry* f) { return get(ctx, f, 7); }
int16_t cmd_frame_y(ZkEngineContext* ctx, const ViewGeometry* f) { return get(ctx, f, 8); }
int16_t cmd_frame_w(ZkEngineContext* ctx, const ViewGeometry* f) { return get(ctx, f, 10); }
int16_t cmd_frame_h(ZkEngineContext* ctx, const ViewGeometry* f) { return get(ctx, f, 11); }

int32_t cmd_frame_set_extent_origin(ZkEngineContext* ctx, ViewGeometry* f, int16_t x, int16_t y) {
  return set(ctx, f, 1, x, y);
}
int32_t cmd_frame_set_extent_size(ZkEngineContext* ctx, ViewGeometry* f, int16_t w, int16_t h) {
  return set(ctx, f, 4, w, h);
}
int32_t cmd_frame_set_origin(ZkEngineContext* ctx, ViewGeometry* f, int16_t x, int16_t y) { return set(ctx, f, 7, x, y); }
int32_t cmd_frame_set_size(ZkEngineContext* ctx, ViewGeometry* f, int16_t w, int16_t h) { return set(ctx, f, 10, w, h); }

int32_t cmd_view_set_frame(EngineContentObject* object, ViewGeometry* frame, int16_t x, int16_t y, int16_t width,
                           int16_t height) {
  if (!object || !frame) return ZK_ERR_STEP_FAILED;
  ZkEngineContext* ctx = object->context;
  // The far corner is kept in 16 bits, as the frame stores it.
  auto far = [](int16_t at, int16_t size) { return static_cast<int16_t>(static_cast<int32_t>(at) + size); };
  // For x 10, y 20, width 300 and height 200 the extent runs from 0, 0 with size 310 by 220, and
  // the origin and size are stored as given. A failing setter stops the chain, and pairs written
  // before it stay written.
  if (cmd_frame_set_extent_origin(ctx, frame, 0, 0) != ZK_OK ||
      cmd_frame_set_extent_size(ctx, frame, far(x, width), far(y, height)) != ZK_OK ||
      cmd_frame_set_origin(ctx, frame, x, y) != ZK_OK || cmd_frame_set_size(ctx, frame, width, height) != ZK_OK)
    return ZK_ERR_STEP_FAILED;
  return ZK_OK;
}

int32_t cmd_name_length_check(EngineContentObject*, const uint16_t* name) {
  if (!name) return ZK_ERR_NULL_ARGUMENT;
  // Counting stops at 256, so a longer name is not read to its end and still fails. Lengths 3 to
  // 255 pass.
  uint32_t n = 0;
  while (n < 256 && name[n]) ++n;
  return n >= 3 && n <= 255 ? ZK_OK : ZK_ERR_NULL_ARGUMENT;
}

int32_t cmd_step_request_check(const int16_t* step_value) {
  // A missing value is accepted; a given one must fit a signed byte, so 127 passes and 128 does
  // not.
  if (!step_value) return ZK_OK;
  return *step_value >= -128 && *step_value <= 127 ? ZK_OK : ZK_ERR_NULL_ARGUMENT;
}
