// Rule runs (a bar or a row of image tiles), inline objects and their frame
// timer, and the placeholder box of what cannot be shown.
#include <algorithm>

#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/objects/drawing.h"
#include "engine/objects/zkobjects.h"

namespace {

// Draws rule runs and object runs on the device and moves animated media from frame to frame. The
// two object entry points share draw_object, which paints the background and lets eng_draw_object
// show the picture, leave it to the host or draw the placeholder box. When the run may start its
// animation, draw_object also sets up a timer, and obj_anim_frame_tick then changes the frame and
// redraws the current item. Boxes are half-open inside these helpers, while the placeholder and
// hatch functions take inclusive corners, so 1 is added or taken off at each crossing.
constexpr uint16_t kBlack = 1;  // entries of the colour-name table
constexpr uint16_t kRed = 2;
// A media run waits in state 1, gets kRunning when draw_object has its timer and kFinished after
// its last pass. A start is asked for in state 1 alone, so redrawing a finished animation does not
// restart it.
constexpr int32_t kRunning = 2;
constexpr int32_t kFinished = 4;
constexpr uint16_t kNoSlot = 0xFFFF;

// The index is not checked against the table; the callers here pass the two constants above.
uint16_t named(uint16_t index) { return objdraw::colour565(kDocColourNames[index].rgb); }

// Half-open device bounds.
struct Box {
  // 64 bits leave room to add 1 to a 32-bit corner or to subtract two of them without overflow.
  int64_t x0, y0, x1, y1;
  bool empty() const { return x1 <= x0 || y1 <= y0; }
};

// Boxes that do not meet give an end before the start, such as 30 to 20, which empty() reports.
// Test that before using a width or height from the result.
Box cut(Box a, const Box& b) {
  return Box{std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

// Converts a logical rectangle to device bounds. One without width or height is no error but gives
// an empty box, and the conversion is not called for it.
int device_box(ZkEngineContext* ctx, const ZkRect16& logical, Box* out) {
  if (logical.width < 1 || logical.height < 1) {
    *out = Box{0, 0, 0, 0};
    return ZK_OK;
  }
  // The converted corners are inclusive, hence the 1 added below: corners (10, 20) and (19, 39)
  // give 10, 20, 20, 40, a box 10 wide and 20 high.
  ZkPoint16 tl{}, br{};
  if (eng_rect_to_device(ctx, objdraw::pack(logical.x, logical.y), logical.width, logical.height, &tl, &br) != ZK_OK)
    return ZK_ERR_GENERAL;
  *out = Box{tl.x, tl.y, int64_t{br.x} + 1, int64_t{br.y} + 1};
  return ZK_OK;
}

int fill(ZkEngineContext* ctx, const Box& b, uint16_t colour) {
  if (b.empty()) return ZK_OK;
  return eng_fill_rect565(ctx, static_cast<int32_t>(b.x0), static_cast<int32_t>(b.y0),
                          static_cast<int32_t>(b.x1 - b.x0), static_cast<int32_t>(b.y1 - b.y0), colour);
}

// Takes 1 off the far sides because obj_draw_placeholder_box expects inclusive corners: a clip
// ending at 100 is passed as 99, and the callee adds the 1 again.
int placeholder_over(ZkEngineContext* ctx, DocumentRecord* d, const Box& b, const Box& clip) {
  const int16_t c[4] = {eng_saturate16(clip.x0), eng_saturate16(clip.y0), eng_saturate16(clip.x1 - 1),
                        eng_saturate16(clip.y1 - 1)};
  return obj_draw_placeholder_box(ctx, d, ZkPoint16{static_cast<int32_t>(b.x0), static_cast<int32_t>(b.y0)},
                                  ZkPoint16{static_cast<int32_t>(b.x1 - 1), static_cast<int32_t>(b.y1 - 1)}, c);
}

// An object the host may show itself (video, web content, images it
// renders): listed with where it lies on the device and what of it is
// visible; the entry, or null when it is not listed.
HostObject* register_for_host(ZkEngineContext* ctx, DocumentRecord* d, ObjectNode* object, const Box& box,
                              const Box& limit) {
  HostObjectList* list = d->host_objects;
  const ResourceRef* r = object->resource;
  if (!list || !r || !r->name || !lay_object_type_registered(r->kind)) return nullptr;
  const Box seen = cut(box, limit);
  const int16_t at[2] = {eng_saturate16(box.x0), eng_saturate16(box.y0)};
  // Here the clip is position and size, unlike the corner pairs of the placeholder's clip. An
  // object wholly outside the limit is still listed, with a size held at 0 instead of a negative
  // one.
  const int16_t clip[4] = {eng_saturate16(seen.x0), eng_saturate16(seen.y0),
                           eng_saturate16(std::max<int64_t>(seen.x1 - seen.x0, 0)),
                           eng_saturate16(std::max<int64_t>(seen.y1 - seen.y0, 0))};
  HostObject* entry = nullptr;
  if (lay_object_run_register(ctx, list, object, at, clip) != ZK_OK ||
      lay_objects_find(ctx, list, object->word, &entry) != ZK_OK)
    return nullptr;
  return entry;
}

// Objects draw over the text's top margin: the clip box given, else the
// item's whole area.
int object_clip(ZkEngineContext* ctx, const SectionItem* item, const ZkRect16* clip, Box* out) {
  // A clip of width 0 counts as none given. obj_draw_scroll_line passes such a rectangle for a
  // floated object, which then may use the item's whole area.
  const ZkRect16 box = clip && clip->width != 0 ? *clip : objdraw::clip_rect(item);
  return device_box(ctx, box, out);
}

// Common part of obj_draw_object_run and eng_inline_object_draw, which differ just in with_start,
// the permission to start an animation.
int draw_object(ZkEngineContext* ctx, ContentNode* run, uint32_t point, const ZkRect16* clip, int with_start) {
  DocumentRecord* d = eng_current_document(ctx);
  SectionItem* item = eng_current_item(ctx);
  if (!run || (run->kind != NODE_OBJECT && run->kind != NODE_MEDIA)) return ZK_ERR_GENERAL;
  if (!d || !item) return ZK_ERR_GENERAL;
  if (d->animation_mode[0] == 2 && d->animation_mode[1] == 1) return ZK_OK;
  auto* object = reinterpret_cast<ObjectNode*>(run);
  object->to_draw = 0;
  // The run's area is repainted first so that an earlier frame does not show through or around the
  // new one. With a page image this fill is left out.
  if (!d->page_image) {
    const ZkRect16 box{objdraw::low(point), objdraw::high(point), run->inline_extent, run->cross_extent};
    if (box.width > 0 && box.height > 0 && eng_fill_device_rect(ctx, &box, objdraw::page_background(d)) != ZK_OK)
      return ZK_ERR_GENERAL;
  }
  // Set by eng_draw_object when it has drawn a decoded picture of a media run in state 1, so a run
  // that still shows its placeholder does not start its timer.
  int32_t wants_start = 0;
  if (eng_draw_object(ctx, 0, run, point, clip, d->writing_mode, 0, nullptr, 0, 0, &wants_start) != ZK_OK)
    return ZK_ERR_GENERAL;
  if (run->kind == NODE_MEDIA) reinterpret_cast<MediaNode*>(run)->seen = 1;  // drawn on this page
  if (with_start && wants_start && run->kind == NODE_MEDIA) {
    auto* media = reinterpret_cast<MediaNode*>(run);
    // A single frame needs no timer.
    if (media->state == 1 && eng_ptrarray_count(&media->frames) > 1) {
      // Listed, so that a page that no longer draws it stops it.
      if (doc_media_list_add(ctx, media) != ZK_OK) return ZK_ERR_GENERAL;
      const auto* first = static_cast<const MediaFrame*>(eng_ptrarray_get(&media->frames, 0));
      // The first frame's delay is raised to at least 1 ms, so a delay of 0 becomes 1; without a
      // first frame 100 ms is used.
      const uint16_t slot = cmd_timer_start_in(ctx, first ? static_cast<uint32_t>(std::max(first->delay_ms, 1)) : 100,
                                               kNoSlot, media, obj_anim_frame_tick);
      // The state is still 1 here, so a later draw asks for the start again.
      if (slot == kNoSlot) return ZK_ERR_GENERAL;
      media->timer = slot;
      media->frame = 0;
      // word_a keeps the number of passes and word_b is the copy that obj_anim_frame_tick counts
      // down.
      media->word_b = media->word_a;
      media->state = kRunning;
      media->context = ctx;
    }
  }
  return ZK_OK;
}

}  // namespace

// Draws the part of a segment that lies in the rectangle, whose sides are inclusive, and returns
// ZK_OK without drawing when no part does. For (0, 10) to (10, 0) and a rectangle from (2, 0) to
// (6, 10), the left side raises t0 to 0.2 and the right side lowers t1 to 0.6, so the line goes
// from (2, 8) to (6, 4).
int obj_draw_hatch_line(ZkEngineContext* ctx, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t left,
                        int32_t top, int32_t right, int32_t bottom) {
  // Parametric clip of the segment to the rectangle, in 64 bits.
  const int64_t dx = int64_t{x1} - x0, dy = int64_t{y1} - y0;
  double t0 = 0.0, t1 = 1.0;
  const int64_t p[4] = {-dx, dx, -dy, dy};
  const int64_t q[4] = {int64_t{x0} - left, int64_t{right} - x0, int64_t{y0} - top, int64_t{bottom} - y0};
  for (int i = 0; i < 4; ++i) {
    // The segment runs parallel to this side, so there is nothing to divide by: it lies either
    // wholly outside, with q below 0, or within.
    if (p[i] == 0) {
      if (q[i] < 0) return ZK_OK;
      continue;
    }
    const double r = static_cast<double>(q[i]) / static_cast<double>(p[i]);
    // A negative p means the segment enters across this side, which moves the start on; a positive
    // one means it leaves, which brings the end forward. Once the start is past the end, nothing
    // is visible.
    if (p[i] < 0)
      t0 = std::max(t0, r);
    else
      t1 = std::min(t1, r);
    if (t0 > t1) return ZK_OK;
  }
  const auto ax = static_cast<int32_t>(x0 + t0 * dx + 0.5), ay = static_cast<int32_t>(y0 + t0 * dy + 0.5);
  const auto bx = static_cast<int32_t>(x0 + t1 * dx + 0.5), by = static_cast<int32_t>(y0 + t1 * dy + 0.5);
  return obj_draw_device_line(ctx, ax, ay, bx, by, named(kRed));
}

// Draws a black frame one pixel wide with red hatching inside. Both the corners and the clip
// (left, top, right, bottom) are inclusive.
int obj_draw_placeholder_box(ZkEngineContext* ctx, DocumentRecord* document, ZkPoint16 tl, ZkPoint16 br,
                             const int16_t* clip) {
  if (!document || !clip) return ZK_ERR_GENERAL;
  const int64_t left = clip[0], top = clip[1], right = clip[2], bottom = clip[3];
  const Box within{left, top, right + 1, bottom + 1};
  const uint16_t black = named(kBlack);
  // A side that lies beyond the clip becomes an empty box, which fill skips, so a cut object shows
  // open on that side instead of getting a frame along the clip.
  const Box edges[4] = {
      tl.y >= top ? Box{tl.x, tl.y, int64_t{br.x} + 1, int64_t{tl.y} + 1} : Box{0, 0, 0, 0},
      br.y <= bottom ? Box{tl.x, br.y, int64_t{br.x} + 1, int64_t{br.y} + 1} : Box{0, 0, 0, 0},
      tl.x >= left ? Box{tl.x, tl.y, int64_t{tl.x} + 1, int64_t{br.y} + 1} : Box{0, 0, 0, 0},
      br.x <= right ? Box{br.x, tl.y, int64_t{br.x} + 1, int64_t{br.y} + 1} : Box{0, 0, 0, 0},
  };
  for (const Box& e : edges)
    if (fill(ctx, cut(e, within), black) != ZK_OK) return ZK_ERR_GENERAL;
  // Hatch lines x + y = c from the top-left corner on, 8 apart.
  const Box inner = cut(Box{tl.x, tl.y, int64_t{br.x} + 1, int64_t{br.y} + 1}, within);
  if (inner.empty()) return ZK_OK;
  const int64_t height = int64_t{br.y} - tl.y;
  // Counting starts at the box's own corner, not the clip's, so the pattern keeps its place when
  // another part of the box is visible. For a box from (0, 0) to (20, 10), c takes 0, 8, 16 and
  // 24; c = 8 gives a line from (-2, 10) to (8, 0), and obj_draw_hatch_line cuts it at x = 0.
  for (int64_t c = int64_t{tl.x} + tl.y; c <= int64_t{br.x} + br.y; c += 8) {
    const int64_t x_low = c - br.y;  // the line at the bottom edge
    if (obj_draw_hatch_line(ctx, eng_saturate16(x_low), br.y, eng_saturate16(x_low + height), tl.y,
                            static_cast<int32_t>(inner.x0), static_cast<int32_t>(inner.y0),
                            static_cast<int32_t>(inner.x1 - 1), static_cast<int32_t>(inner.y1 - 1)) != ZK_OK)
      return ZK_ERR_GENERAL;
  }
  return ZK_OK;
}

// Draws the run as a plain bar when it has no resource, else as a row of tiles along the bar. A
// resource that does not load gives the placeholder box over the bar's area.
int obj_draw_rule_run(ZkEngineContext* ctx, int16_t, ContentNode* run, uint32_t point, const ZkRect16* clip,
                      uint32_t dir_flags, uint32_t, ContentNode*, uint32_t) {
  DocumentRecord* d = eng_current_document(ctx);
  SectionItem* item = eng_current_item(ctx);
  if (!run || run->kind != NODE_SPACER || !d || !item) return ZK_ERR_GENERAL;
  auto* rule = reinterpret_cast<SpacerNode*>(run);
  // This value, -32768, marks an offset that was not given.
  const int16_t unset = static_cast<int16_t>(0x8000);
  // Offsets from the run's point: start (box 0, 1) and end (box 2, 3); a
  // rule without them runs along its inline extent.
  const int64_t si = rule->box[0] == unset ? 0 : rule->box[0], sb = rule->box[1] == unset ? 0 : rule->box[1];
  // The end is inclusive: an extent of 100 runs from 0 to 99, and the bar gets the 1 back when it
  // is built below.
  const int64_t ei = rule->box[2] == unset ? run->inline_extent - 1 : rule->box[2];
  const int64_t eb = rule->box[3] == unset ? 0 : rule->box[3];
  const int64_t thickness = std::max<int64_t>(rule->word, 1);
  ZkPoint16 s{}, e{};
  if (eng_point_to_device(ctx, objdraw::pack(objdraw::low(point) + si, objdraw::high(point) + sb), &s) != ZK_OK ||
      eng_point_to_device(ctx, objdraw::pack(objdraw::low(point) + ei, objdraw::high(point) + eb), &e) != ZK_OK)
    return ZK_ERR_GENERAL;
  Box limit{};
  if (object_clip(ctx, item, clip, &limit) != ZK_OK) return ZK_ERR_GENERAL;
  const bool vertical = !(dir_flags & 1);
  const bool turned = dir_flags & 0x0E;
  const int64_t sx = std::min(s.x, e.x), ex = std::max(s.x, e.x), sy = std::min(s.y, e.y), ey = std::max(s.y, e.y);
  bool upright_bar = false;  // the bar runs down the device
  Box bar{};
  // The direction decides to which side the thickness grows. With s.x = 50 and thickness 3, the
  // first case covers 48 to 50 and the second 50 to 52; the last case grows downwards from s.y.
  if (vertical && !turned) {
    bar = Box{s.x - thickness + 1, sy, int64_t{s.x} + 1, ey + 1};
    upright_bar = true;
  } else if (!vertical && turned) {
    bar = Box{s.x, sy, s.x + thickness, ey + 1};
    upright_bar = true;
  } else {
    bar = Box{sx, s.y, ex + 1, s.y + thickness};
  }
  const Box shown = cut(bar, limit);
  // Returning here also spares loading a resource for a bar that is out of sight.
  if (shown.empty()) return ZK_OK;
  if (!rule->resource) return fill(ctx, shown, objdraw::colour565(d->style ? d->style->colour_1 : nullptr));
  BlendBuffer* image = lay_resource_load(ctx, rule->resource, nullptr);
  if (!image) return placeholder_over(ctx, d, bar, limit) == ZK_OK ? ZK_OK : ZK_ERR_GENERAL;
  // At least 1, because the step is a divisor below.
  const int64_t tile_w = std::max<int64_t>(image->width * (image->double_size ? 2 : 1), 1);
  const int64_t tile_h = std::max<int64_t>(image->height * (image->double_size ? 2 : 1), 1);
  const int64_t length = upright_bar ? bar.y1 - bar.y0 : bar.x1 - bar.x0;
  const int64_t step = upright_bar ? tile_h : tile_w;
  // Rounded up so that the bar is covered to its end: a length of 100 with a step of 30 gives 4
  // tiles. The last one reaches past the bar and is cut by tile_clip.
  const int64_t tiles = (length + step - 1) / step;
  // The first tile then sits at the bottom and the cut one at the top: with bar.y1 = 100 and a
  // step of 30, the tiles start at 70, 40, 10 and -20.
  const bool upwards = !vertical && turned;  // the run's start is at the bar's bottom
  const uint32_t size = objdraw::pack(tile_w, tile_h);
  ObjImageParams params{};
  if (obj_image_params_init(&params, d, &size) != ZK_OK) return ZK_ERR_GENERAL;
  const ZkRect16 tile_clip{static_cast<int32_t>(shown.x0), static_cast<int32_t>(shown.y0),
                           static_cast<int32_t>(shown.x1 - shown.x0), static_cast<int32_t>(shown.y1 - shown.y0)};
  for (int64_t k = 0; k < tiles; ++k) {
    int64_t x = bar.x0, y = bar.y0;
    if (upwards)
      y = bar.y1 - (k + 1) * step;
    else if (upright_bar)
      y += k * step;
    else
      x += k * step;
    if (obj_draw_image(ctx, image, &tile_clip, objdraw::pack(x, y), &params) != ZK_OK) return ZK_ERR_GENERAL;
  }
  return ZK_OK;
}

// Shows the object's picture, or decides who fills its place when there is no decoded one. It
// starts nothing itself: out_start tells draw_object that an animation is ready.
int eng_draw_object(ZkEngineContext* ctx, int16_t, ContentNode* run, uint32_t point, const ZkRect16* clip, uint32_t,
                    uint32_t, ContentNode*, uint32_t, uint32_t, int32_t* out_start) {
  DocumentRecord* d = eng_current_document(ctx);
  SectionItem* item = eng_current_item(ctx);
  if (!run || !out_start || !d || !item) return ZK_ERR_GENERAL;
  *out_start = 0;
  auto* object = reinterpret_cast<ObjectNode*>(run);
  const ZkRect16 logical{objdraw::low(point), objdraw::high(point), run->inline_extent, run->cross_extent};
  Box box{}, limit{};
  if (device_box(ctx, logical, &box) != ZK_OK || object_clip(ctx, item, clip, &limit) != ZK_OK)
    return ZK_ERR_GENERAL;
  // Listing comes before the picture is looked at, so the host learns of the object whether or not
  // it can be drawn here. An empty box is not listed.
  const HostObject* hosted = box.empty() ? nullptr : register_for_host(ctx, d, object, box, limit);
  // Only decoded images are shown; what the host shows itself is left to
  // it, anything else gets the placeholder box.
  BlendBuffer* image = object->resource && object->resource->kind != 1 ? lay_resource_load(ctx, object->resource, nullptr)
                                                                       : nullptr;
  if (!image || !image->pixels) {
    // A picture still decoding keeps its placeholder even when the host
    // is told of it too.
    const uint32_t type = object->resource ? object->resource->kind & 0x0F : 0;
    // The low four bits of the kind decide: with type 0 or 2 the placeholder is drawn even if the
    // host has a renderable entry.
    const bool host_shows = hosted && hosted->renderable && type != 0 && type != 2;
    if (box.empty() || host_shows) return ZK_OK;
    return placeholder_over(ctx, d, box, limit);
  }
  const uint32_t size = objdraw::pack(image->width, image->height);
  ObjImageParams params{};
  if (obj_image_params_init(&params, d, &size) != ZK_OK) return ZK_ERR_GENERAL;
  // The clip is the whole visible area, not the run's own box.
  const ZkRect16 shown{static_cast<int32_t>(limit.x0), static_cast<int32_t>(limit.y0),
                       static_cast<int32_t>(limit.x1 - limit.x0), static_cast<int32_t>(limit.y1 - limit.y0)};
  if (obj_draw_image(ctx, image, &shown, objdraw::pack(box.x0, box.y0), &params) != ZK_OK) return ZK_ERR_GENERAL;
  if (run->kind == NODE_MEDIA && reinterpret_cast<MediaNode*>(run)->state == 1) *out_start = 1;
  return ZK_OK;
}

// Entry for drawing that may start an animation; eng_inline_object_draw draws the same way but
// leaves the timer alone.
int obj_draw_object_run(ZkEngineContext* ctx, int16_t, ContentNode* run, uint32_t point, const ZkRect16* clip,
                        uint32_t, uint32_t, ContentNode*, uint32_t) {
  return draw_object(ctx, run, point, clip, 1);
}

int eng_inline_object_draw(ZkEngineContext* ctx, int16_t, ContentNode* run, uint32_t point, const ZkRect16* clip,
                           uint32_t, uint32_t, ContentNode*, uint32_t) {
  return draw_object(ctx, run, point, clip, 0);
}

// Timer callback for one media run. A run that is not in kRunning is ignored, so a late call after
// the end does nothing.
int32_t obj_anim_frame_tick(void* argument) {
  auto* media = static_cast<MediaNode*>(argument);
  if (!media || !media->context || media->state != kRunning) return ZK_OK;
  ZkEngineContext* ctx = media->context;
  if (media->timer == kNoSlot) return ZK_ERR_GENERAL;
  DocumentRecord* d = eng_current_document(ctx);
  SectionItem* item = eng_current_item(ctx);
  if (!d || !item) return ZK_ERR_GENERAL;
  const int32_t count = static_cast<int32_t>(eng_ptrarray_count(&media->frames));
  bool stepped = true;
  // word_b decides what follows the last frame: -1 starts over without end, 0 stays on that frame,
  // and a positive count is used up pass by pass. With 3, the end of the first pass leaves 2, the
  // end of the second leaves 1, and the end of the third stops the timer.
  if (media->frame + 1 < count) {
    ++media->frame;
  } else if (media->word_b == -1) {
    media->frame = 0;
  } else if (media->word_b == 0) {
    stepped = false;
  } else {
    if (media->word_b-- == 1) {
      // The slot is needed to stop the timer, so it is given up afterwards. Returning without a
      // redraw leaves the last frame on the page.
      cmd_timer_stop_in(ctx, media->timer);
      media->state = kFinished;
      media->timer = kNoSlot;
      return ZK_OK;
    }
    media->frame = 0;
  }
  if (stepped) {
    const auto* frame = static_cast<const MediaFrame*>(eng_ptrarray_get(&media->frames, static_cast<uint32_t>(media->frame)));
    // Frames have their own delays, so the interval is set anew whenever the frame changes.
    if (!frame || cmd_timer_set_interval_in(ctx, media->timer, static_cast<uint32_t>(std::max(frame->delay_ms, 1))) != 0)
      return ZK_ERR_GENERAL;
  }
  d->display_mark = 0;
  constexpr uint16_t kAnimatedOnly = OBJ_REDRAW_NO_BACKGROUND | OBJ_REDRAW_ANIMATED;
  // With a page image the item is redrawn in full; without one, these flags limit the redraw, and
  // obj_draw_scroll_line for instance then draws just its objects and media.
  if (d->page_image)
    d->redraw_flags &= static_cast<uint16_t>(~kAnimatedOnly);
  else
    d->redraw_flags |= kAnimatedOnly;
  const int rc = obj_item_redraw(ctx, item, 0, d->writing_mode);
  // Cleared before the result is looked at, or a failed redraw would leave later ones limited too.
  d->redraw_flags &= static_cast<uint16_t>(~kAnimatedOnly);
  if (rc != ZK_OK) return ZK_ERR_GENERAL;
  d->display_mark = 1;
  return ZK_OK;
}
