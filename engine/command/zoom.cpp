// Zoom mode of a content object over a fixed-layout page: entering and
// leaving it, its levels and the key steps that pan the page.
#include <algorithm>

#include "engine/base/zkbase.h"
#include "engine/command/viewcheck.h"
#include "engine/command/zkcommand.h"
#include "engine/markup/zkmarkup.h"

namespace {

// Runs zoom in two layers. The functions taking an object unwrap its record and viewer and reduce
// most failures to ZK_ERR_STEP_FAILED; the functions taking a viewer do the work through on_item,
// on the current item. The level lives in the document's style, while mode and pan offset live in
// the item, so they can differ from page to page. Changes of level, pan or mode that affect the
// zoomed page end in a refresh of the item.
ContentObjectRecord* record_of(EngObj* object) {
  return static_cast<ContentObjectRecord*>(object->record);
}
ViewerRecord* viewer_of(EngObj* object) {
  return record_of(object)->viewer;
}

constexpr uint32_t kZoomOffered = 0x20000;  // the view's flag: the page can be zoomed

}  // namespace

// ZK_OK does not prove that zoom mode is on: when the view does not offer zoom, the object goes
// back to kind 1 and the result is still ZK_OK. The kind held before is not remembered, so every
// way out other than success ends in kind 1 with the view updated.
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
  // Set before the view is asked, so the object has left kind 13 even when switching the view's
  // mode fails.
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
  // Levels count from 0: with 4 levels, 0 to 3 pass. A page without zoom has a count of 0, which
  // refuses every level.
  if (level >= count) return ZK_ERR_NULL_ARGUMENT;
  int32_t r = cmd_zoom_set_level(object->context, viewer_of(object), level);
  if (r == kZoomRefused) return ZK_ERR_NULL_ARGUMENT;
  return r == ZK_OK ? ZK_OK : ZK_ERR_STEP_FAILED;
}

int32_t cmd_obj_writing_flags_get(EngObj* object, void* argument) {
  // Tested before the argument, so an object without a viewer reports ZK_ERR_VIEW_FRAME even when
  // argument is null too.
  if (!viewer_of(object)) return ZK_ERR_VIEW_FRAME;
  if (!argument) return ZK_ERR_NULL_ARGUMENT;
  uint16_t flags = 0;
  // Bits 6 to 8 of the step flags become bits 0 to 2 of the answer and bit 9 becomes 8. Flags
  // 0x2C0 give 3 + 8 = 11.
  if (cmd_view_step_flags(object->context, viewer_of(object), &flags) != ZK_OK) return ZK_ERR_STEP_FAILED;
  *static_cast<uint32_t*>(argument) = ((flags >> 6) & 0x7) + ((flags & 0x200) ? 8 : 0);
  return ZK_OK;
}

int32_t cmd_zoom_step(EngObj* object, uint32_t code, ReqStep* request) {
  int32_t step = request ? request->step : 16;
  // Odd steps are rounded away from zero to an even number: 15 becomes 16 and -15 becomes -16.
  // Without a request the step is 16.
  if (step & 1) step += step > 0 ? 1 : -1;
  ZkEngineContext* ctx = object->context;
  ViewerRecord* view = viewer_of(object);
  uint32_t mode = 0;
  // Asked for its status: a view lacking a document, style or current item fails here, whatever
  // the key.
  if (cmd_zoom_get_mode(ctx, view, &mode) != ZK_OK) return ZK_ERR_STEP_FAILED;
  int32_t arg = static_cast<int32_t>((code >> 15) & 1);
  // Pan offsets (dx, dy) in steps by key code; 4 and 5 step the page.
  static constexpr int8_t kPan[12][2] = {{0, 1}, {0, -1}, {1, 0}, {-1, 0}, {0, 0},  {0, 0},
                                         {0, 0}, {0, 0},  {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
  // Bit 15 was split off above as the argument of the page steps; the rest is the key. Code 0x8004
  // is key 4 with argument 1.
  uint32_t key = code & 0x7FFF;
  int32_t r = ZK_OK;
  if (key == 4) {
    r = cmd_item_op_b(ctx, view, arg);
  } else if (key == 5) {
    r = cmd_item_op_a(ctx, view, arg);
  } else if (key < 12 && (kPan[key][0] || kPan[key][1])) {
    // Key 8 with step 16 pans by (16, 16), key 1 by (0, -16). Keys 6, 7 and those from 12 up do
    // nothing and still return ZK_OK; the bound is tested before the table is read.
    r = cmd_zoom_pan(ctx, view, kPan[key][0] * step, static_cast<int16_t>(kPan[key][1] * step));
  }
  return r == ZK_OK ? ZK_OK : ZK_ERR_STEP_FAILED;
}

int32_t cmd_zoom_step_13(EngObj* object, uint32_t code, ReqStep* request) {
  return cmd_zoom_step(object, code, request);
}

// Picks the leave function by the object's present kind. Kinds without a case, 1 among them, fail,
// so leaving zoom twice fails the second time: the first call has set kind 1.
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

// ---------------------------------------------- zoom of image-object pages
// The levels are whole magnifications of the page's picture (level n draws
// it n + 1 times); the zoomed page is drawn from the item's pan offset,
// which always keeps the view covered by the page.

namespace {

constexpr uint8_t kZoomFlow = 0x08;        // the flow's kind byte: a page of pictures
constexpr uint8_t kPageZoomLevels = 4;     // the magnifications a page offers
constexpr uint8_t kOneLevelClass = 5;      // an entry of this class is never magnified

// Doubles as the test for a page that can zoom: null for a missing item, a missing flow or a flow
// without the picture bit.
ZkContentHeader* zoom_flow(SectionItem* item) {
  auto* flow = item ? static_cast<ZkContentHeader*>(item->flow) : nullptr;
  return flow && (flow->kind_flags & kZoomFlow) ? flow : nullptr;
}

// The level count of the item's page, capped by the settings' maximum.
uint8_t level_count(const DocumentStyle* style, SectionItem* item) {
  if (!zoom_flow(item)) return 0;
  uint8_t cls = 0;
  // A failed class lookup is not an error; the page then counts as an ordinary one.
  if (doc_char_class_at(item, item->entry_index, &cls) == ZK_OK && cls == kOneLevelClass) return 1;
  // A maximum of 2 gives 2 levels and 9 gives 4. A maximum of 0 gives none, which keeps
  // cmd_zoom_set_mode from entering mode 1.
  return std::min(kPageZoomLevels, style->zoom_max_level);
}

// The page's device extent along an axis at a magnification.
int64_t page_extent(const SectionItem* item, int axis, int64_t factor) {
  // Axis 0 reads area[2] and axis 1 area[3]. A negative extent counts as 0, and factor 1 yields
  // the extent of the view itself.
  return int64_t{std::max<int16_t>(item->area[2 + axis], 0)} * factor;
}

// Keeps the zoomed page over the whole view: offsets from the view's extent
// less the page's up to 0.
void clip_pan(SectionItem* item, int64_t magnification) {
  for (int axis = 0; axis < 2; ++axis) {
    const int64_t view = page_extent(item, axis, 1);
    const int64_t low = view - page_extent(item, axis, magnification);
    // With a view 800 wide at magnification 3, low is 800 - 2400 = -1600, so an offset of 50
    // becomes 0 and -2000 becomes -1600. Capping low at 0 keeps the bounds in the order std::clamp
    // requires.
    item->zoom_pan[axis] = static_cast<int32_t>(std::clamp<int64_t>(item->zoom_pan[axis], std::min<int64_t>(low, 0), 0));
  }
}

// A zoom operation on the view's current item under the view result
// convention; -255 without a document, item or style.
template <class F>
int32_t on_item(ViewerRecord* viewer, F step) {
  if (!zkcmd::is_view(viewer)) return ZK_ERR_WRONG_TYPE;
  zkcmd::view_begin(viewer);
  DocumentRecord* d = viewer->document;
  SectionItem* item = zkcmd::current_item(viewer);
  // The step runs only with a style and an item present, so the callbacks below use both without
  // testing them.
  const int32_t r = d && d->style && item ? step(d->style, item) : ZK_ERR_GENERAL;
  return zkcmd::view_result(viewer, r);
}

}  // namespace

int32_t cmd_zoom_level_count(ZkEngineContext*, ViewerRecord* viewer, uint8_t* out) {
  return on_item(viewer, [&](DocumentStyle* style, SectionItem* item) -> int32_t {
    if (!out) return ZK_ERR_GENERAL;
    *out = level_count(style, item);
    return ZK_OK;
  });
}

int32_t cmd_zoom_get_level(ZkEngineContext*, ViewerRecord* viewer, uint8_t* out) {
  return on_item(viewer, [&](DocumentStyle* style, SectionItem* item) -> int32_t {
    if (!out) return ZK_ERR_GENERAL;
    // The level belongs to the document but the count to the current entry, so a stored level 3
    // reads as 0 on a page with one level. The test for a count above 0 is needed because count -
    // 1 would otherwise turn into 255.
    const uint8_t count = level_count(style, item);
    *out = style->zoom_max_level > 1 && count > 0 ? std::min<uint8_t>(style->zoom_level, count - 1) : 0;
    return ZK_OK;
  });
}

int32_t cmd_zoom_set_level(ZkEngineContext* ctx, ViewerRecord* viewer, uint8_t level) {
  return on_item(viewer, [&](DocumentStyle* style, SectionItem* item) -> int32_t {
    if (!zoom_flow(item) || level >= style->zoom_max_level || level >= level_count(style, item))
      return kZoomRefused;
    const uint8_t before = style->zoom_level;
    style->zoom_level = level;
    // Outside zoom mode the level is only stored; entering mode 1 does not reset it, so it takes
    // effect then.
    if (item->zoom_mode != 1 || before == level) return ZK_OK;
    // The point at the view's centre stays there.
    for (int axis = 0; axis < 2; ++axis) {
      // View 800, offset -200, going from level 1 to 2: 400 - (400 + 200) * 3 / 2 = -500. The
      // point 600 into the page at double size lies at 900 at triple size, and 900 - 500 is again
      // 400. Multiplying before dividing keeps the precision.
      const int64_t centre = page_extent(item, axis, 1) / 2;
      item->zoom_pan[axis] = static_cast<int32_t>(
          std::clamp<int64_t>(centre - (centre - item->zoom_pan[axis]) * (level + 1) / (before + 1), INT32_MIN, 0));
    }
    // The clamp above only caps offsets at 0. Zooming out can also leave the far edge inside the
    // view: going from level 1 to 0 with offset -800 gives -200, which is brought back to 0.
    clip_pan(item, level + 1);
    return cmd_view_refresh_item(ctx, viewer, 1);
  });
}

int32_t cmd_zoom_get_mode(ZkEngineContext*, ViewerRecord* viewer, uint32_t* out) {
  return on_item(viewer, [&](DocumentStyle*, SectionItem* item) -> int32_t {
    if (!out) return ZK_ERR_GENERAL;
    *out = static_cast<uint32_t>(item->zoom_mode);
    return ZK_OK;
  });
}

int32_t cmd_zoom_set_mode(ZkEngineContext* ctx, ViewerRecord* viewer, uint32_t mode) {
  return on_item(viewer, [&](DocumentStyle* style, SectionItem* item) -> int32_t {
    if (mode == 1) {
      if (!zoom_flow(item) || level_count(style, item) == 0) return ZK_ERR_GENERAL;
    } else {
      // Any mode other than 1 resets the level, even if the mode does not change or the call fails
      // afterwards.
      style->zoom_level = 0;
    }
    // Entering mode 1 again keeps the present pan offset and causes no refresh.
    if (static_cast<uint32_t>(item->zoom_mode) == mode) return ZK_OK;
    if (!zoom_flow(item)) return ZK_ERR_GENERAL;
    item->zoom_mode = static_cast<int32_t>(std::min<uint32_t>(mode, INT32_MAX));
    item->zoom_pan[0] = item->zoom_pan[1] = 0;
    return cmd_view_refresh_item(ctx, viewer, 1);
  });
}

int32_t cmd_zoom_pan(ZkEngineContext* ctx, ViewerRecord* viewer, int32_t dx, int16_t dy) {
  return on_item(viewer, [&](DocumentStyle* style, SectionItem* item) -> int32_t {
    if (item->zoom_mode != 1 || !zoom_flow(item)) return ZK_ERR_GENERAL;
    const int32_t before[2] = {item->zoom_pan[0], item->zoom_pan[1]};
    item->zoom_pan[0] = static_cast<int32_t>(std::clamp<int64_t>(int64_t{before[0]} + dx, INT32_MIN, INT32_MAX));
    item->zoom_pan[1] = static_cast<int32_t>(std::clamp<int64_t>(int64_t{before[1]} + dy, INT32_MIN, INT32_MAX));
    clip_pan(item, int64_t{style->zoom_level} + 1);
    // Compared after clipping: a push against the edge changes nothing and saves the refresh.
    if (item->zoom_pan[0] == before[0] && item->zoom_pan[1] == before[1]) return ZK_OK;
    return cmd_view_refresh_item(ctx, viewer, 1);
  });
}

int32_t cmd_point_move(EngObj* object, void* argument, void*) {
  auto* point = static_cast<ReqPoint*>(argument);
  if (!point) return ZK_ERR_NULL_ARGUMENT;
  ContentObjectRecord* record = record_of(object);
  uint32_t mode = 0;
  if (cmd_zoom_get_mode(object->context, record->viewer, &mode) != ZK_OK) return ZK_ERR_STEP_FAILED;
  // Outside these modes the move is ignored without an error, and the stored point stays where it
  // was.
  if (mode != 1 && mode != 2) return ZK_OK;
  // The page follows the finger: moved by the distance from the stored point.
  const int32_t dx = int32_t{point->x} - record->press_point[0];
  const int32_t dy = int32_t{point->y} - record->press_point[1];
  // dy is limited to 16 bits because cmd_zoom_pan takes it that narrow; a plain cast could flip
  // its sign.
  if (cmd_zoom_pan(object->context, record->viewer, dx, static_cast<int16_t>(std::clamp(dy, -32768, 32767))) != ZK_OK)
    return ZK_ERR_STEP_FAILED;
  // Advanced only after a successful pan, so the next distance starts from here. It also advances
  // when the page is stuck at an edge, so the page answers at once when the direction reverses.
  record->press_point[0] = point->x;
  record->press_point[1] = point->y;
  return ZK_OK;
}
