// Page transitions of image-object flows: how many steps a transition
// takes, where the pictures stand at each step and the start that puts
// the first frame up and arms the tick.
#include <algorithm>
#include <cstring>

#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/transitionpriv.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkengine.h"

namespace imgtr {

// Plain narrowing without saturation: a value outside the 16-bit range does not keep its size, so
// callers compute in 64 bits and narrow at the end.
int16_t s16(int64_t v) { return static_cast<int16_t>(v); }

// Either mark is enough, and a null flow is simply not an image flow, so callers need no separate
// null test.
bool is_image_flow(const ZkFlowRecord* flow) {
  return flow && (flow->header.op_kind == 8 || (flow->header.kind_flags & 0x08));
}

// page_sizes holds ten widths followed by ten heights, both indexed by writing mode. The limit of
// 9 matters: mode 10 would read a height as a width.
int view_size(SectionItem* item, int32_t* w, int32_t* h) {
  if (!item || !item->document || item->document->writing_mode > 9) return ZK_ERR_GENERAL;
  *w = item->page_sizes[item->document->writing_mode];
  *h = item->page_sizes[10 + item->document->writing_mode];
  return ZK_OK;
}

// Resolves the chain from item to flow to page to layer and checks each link. *out is written only
// when all of them hold, so after a failure it still has the caller's initial value.
int current_page(ZkEngineContext* ctx, DocumentRecord* d, Picture* out) {
  SectionItem* item = eng_current_item(ctx);
  if (!item) return ZK_ERR_GENERAL;
  auto* flow = static_cast<ZkFlowRecord*>(item->flow);
  if (!is_image_flow(flow)) return ZK_ERR_GENERAL;
  AnimatedImage* page = nullptr;
  if (eng_object_page_get(ctx, d, flow, item->img_page, &page) != ZK_OK || !page) return ZK_ERR_GENERAL;
  if (!page->layers || item->img_layer >= page->layer_count || !page->layers[item->img_layer]) return ZK_ERR_GENERAL;
  *out = Picture{item, flow, page, page->layers[item->img_layer]};
  return ZK_OK;
}

// Same chain as current_page but through the img_prev_ fields. The item in *out is still the
// current one, because it is the current item that remembers where the previous picture was.
int previous_page(ZkEngineContext* ctx, DocumentRecord* d, Picture* out) {
  SectionItem* item = eng_current_item(ctx);
  if (!item) return ZK_ERR_GENERAL;
  auto* flow = static_cast<ZkFlowRecord*>(item->img_prev_flow);
  if (!is_image_flow(flow)) return ZK_ERR_GENERAL;
  AnimatedImage* page = nullptr;
  if (eng_object_page_get(ctx, d, flow, item->img_prev_page, &page) != ZK_OK || !page) return ZK_ERR_GENERAL;
  if (!page->layers || item->img_prev_layer >= page->layer_count || !page->layers[item->img_prev_layer])
    return ZK_ERR_GENERAL;
  *out = Picture{item, flow, page, page->layers[item->img_prev_layer]};
  return ZK_OK;
}

}  // namespace imgtr

using imgtr::s16;

// A null array is stored as kDrawUnset in each of its components. That is how a frame says which
// pictures it has: a null from_point means no previous picture, a null to_point no new one. The
// effects test only the first component of a point, so a point must be passed whole or not at all.
int obj_drawreq_init_image(DrawRequest* r, const int16_t* from_point, const int16_t* from_clip,
                           const int16_t* to_point, const int16_t* to_clip, uint8_t flags) {
  if (!r) return ZK_ERR_ARGUMENT;
  *r = DrawRequest{};
  r->first_line = 0;
  r->last_line = 0;
  r->clip_start = 0;
  r->clip_end = -1;
  r->block_shift = 0;
  r->writing_mode = 1;
  r->paint = 1;
  r->refetch = 0;
  auto copy = [](int16_t* to, const int16_t* from, int n) {
    for (int k = 0; k < n; ++k) to[k] = from ? from[k] : kDrawUnset;
  };
  copy(r->from_point, from_point, 2);
  copy(r->from_clip, from_clip, 4);
  copy(r->to_point, to_point, 2);
  copy(r->to_clip, to_clip, 4);
  r->flags = flags;
  return ZK_OK;
}

namespace {

constexpr uint16_t kNoTimer = 0xFFFF;

// Without a current document the period is 0, which ticks_per_level raises to 1 before dividing.
int tick_period(ZkEngineContext* ctx) {
  DocumentRecord* d = eng_current_document(ctx);
  return d ? cmd_doc_tick_period(d) : 0;
}

// One blend level per 150 ms; a period above 150 ms still gives 1.
int32_t ticks_per_level(int32_t period) { return std::max<int32_t>(1, 150 / std::max<int32_t>(period, 1)); }

}  // namespace

// Requires a page whose transition_param is not 0; a zero is reported as an error, which makes
// obj_transition_start give up the transition.
int obj_transition_frame_count(ZkEngineContext* ctx, DocumentRecord* d, uint32_t* out) {
  if (!d) return ZK_ERR_ARGUMENT;
  if (!out) return ZK_ERR_ARGUMENT;
  imgtr::Picture p{};
  if (imgtr::current_page(ctx, d, &p) != ZK_OK || p.page->transition_param == 0) return ZK_ERR_GENERAL;
  // A period of 0 is raised to 1 to keep the division valid. With transition_param 10 and a period
  // of 50 the result is 10 * 150 / 50 = 30 frames. The floor of 2 leaves at least one step between
  // the first frame and the last.
  const uint32_t period = std::max<uint32_t>(cmd_doc_tick_period(d), 1);
  const uint32_t frames = uint32_t(p.page->transition_param) * 150u / period;
  *out = frames < 2 ? 2 : frames;
  return ZK_OK;
}

int obj_transition_step_always(ZkEngineContext*, int32_t, int32_t, uint32_t* out) {
  if (!out) return ZK_ERR_ARGUMENT;
  *out = 1;
  return ZK_OK;
}

// The flag starts at 1 because obj_transition_level_changes only ever clears it. Step and count go
// in as local copies, since that call overwrites both with level numbers.
int obj_transition_step_fade(ZkEngineContext* ctx, int32_t step, int32_t count, uint32_t* out) {
  if (!out) return ZK_ERR_ARGUMENT;
  *out = 1;
  int32_t s = step, n = count;
  return obj_transition_level_changes(ctx, &s, &n, out);
}

// Turns a timer step into a blend level and tells whether that level differs from the one of the
// step before. On success *step becomes the level and *count the number of levels; *out is set to
// 0 when nothing changes and is otherwise left alone, so the caller must preset it to 1.
int obj_transition_level_changes(ZkEngineContext* ctx, int32_t* step, int32_t* count, uint32_t* out) {
  if (!out || !step || !count) return ZK_ERR_ARGUMENT;
  if (!ctx || !ctx->globals || !ctx->globals->viewer || !eng_current_document(ctx)) return ZK_ERR_GENERAL;
  const int32_t k = ticks_per_level(tick_period(ctx));
  const int32_t s = *step;
  // With a period of 50, k is 3. Step 3 gives level 2 while step 2 gave level 1, so the picture
  // changes; step 4 gives level 2 again and clears the flag.
  int32_t level = s / k + 1;
  int32_t previous = 0;
  // Step 1 has no earlier level to compare with. previous stays 0, which also skips the comparison
  // in the scaled case below, so the first step counts as a change.
  if (s != 1) {
    previous = (s - 1) / k;
    if (previous + 1 == level) *out = 0;
    previous += 1;
  }
  int32_t levels = *count / k;
  // There are at most ten patterns, so longer runs are squeezed into ten levels and compared again
  // after scaling. With k = 3 and 60 frames there are 20 levels: step 15 goes from 5 to 6, scaled
  // 2 to 3, a change; step 18 goes from 6 to 7, scaled 3 to 3, no change.
  if (levels > 10) {
    level = level * 10 / levels;
    if (previous != 0) {
      previous = previous * 10 / levels;
      if (previous == level) *out = 0;
    }
    levels = 10;
  }
  // A count that is not a multiple of k can run past the last level. With k = 3 and 31 frames
  // there are 10 levels, but step 30 computes level 11 and must not count as a change.
  if (levels < level) *out = 0;
  *step = level;
  *count = levels;
  return ZK_OK;
}

// Walks back from the step before the final one to the last step that still changes the blend.
// With k = 3 and 30 frames, steps 29 and 28 repeat level 10 and step 27 is the answer. If no step
// qualifies, *out is 1 and the result is an error.
int obj_transition_last_level_step(ZkEngineContext* ctx, int32_t count, int32_t* out) {
  if (!out) return ZK_ERR_ARGUMENT;
  for (int32_t a = count - 1; a >= 1; --a) {
    int32_t s = a, n = count;
    uint32_t flag = 1;
    if (obj_transition_level_changes(ctx, &s, &n, &flag) != ZK_OK) break;
    if (flag == 1) {
      *out = a;
      return ZK_OK;
    }
  }
  *out = 1;
  return ZK_ERR_GENERAL;
}

namespace {

// What the frame functions work from: the current picture, the view size, the step, the count and
// the transition code, read once so that a frame is computed from one consistent set.
struct Geometry {
  imgtr::Picture now;
  int32_t w;
  int32_t h;
  int32_t s;
  int32_t n;
  uint16_t code;
};

// The step comes from the item and not from an argument. To compute the frame of another step,
// anim_step has to be changed first, as obj_transition_start does for the last frame.
int geometry(ZkEngineContext* ctx, DocumentRecord* d, DrawRequest* frame, Geometry* g) {
  if (!d || !frame) return ZK_ERR_ARGUMENT;
  int rc = imgtr::current_page(ctx, d, &g->now);
  if (rc != ZK_OK) return rc;
  if (imgtr::view_size(g->now.item, &g->w, &g->h) != ZK_OK) return ZK_ERR_GENERAL;
  g->s = g->now.item->anim_step;
  // obj_item_stop_timer leaves anim_count at -1; raising it to 1 keeps part from dividing by zero
  // or by a negative count.
  g->n = std::max<int32_t>(g->now.item->anim_count, 1);
  g->code = g->now.page->transition;
  return ZK_OK;
}

// The new picture's layer at its own position.
int place_new(ZkEngineContext* ctx, const Geometry& g, DrawRequest* frame) {
  int16_t point[2], region[4];
  int rc = lay_layerset_position_at(ctx, g.now.item, g.now.page, g.now.set->position, point, region);
  if (rc != ZK_OK) return rc;
  return obj_drawreq_init_image(frame, nullptr, nullptr, point, region, OBJ_FRAME_NEW);
}

// Step 0 of the kinds that start over the previous picture: both pictures
// when the previous one is ready to show, else the new one alone.
int place_previous(ZkEngineContext* ctx, DocumentRecord* d, const Geometry& g, DrawRequest* frame, bool shifted) {
  SectionItem* item = g.now.item;
  // No previous flow is a normal case and leaves a frame with both points unset, which the effects
  // draw as a cleared view. A previous flow whose page cannot be resolved is an error instead.
  if (!item->img_prev_flow) return obj_drawreq_init_image(frame, nullptr, nullptr, nullptr, nullptr, OBJ_FRAME_NEW);
  imgtr::Picture old{};
  if (imgtr::previous_page(ctx, d, &old) != ZK_OK) return ZK_ERR_GENERAL;
  int16_t point[2], region[4];
  int rc = lay_layerset_position_at(ctx, item, old.page, old.set->position, point, region);
  if (rc == ZK_OK && shifted) rc = lay_layerset_shift(ctx, item, old.page, point, region);
  if (rc != ZK_OK) return rc;
  // The old picture is used only when its images are ready at this position. Otherwise the frame
  // falls back to the same unset points as with no previous flow, so the transition starts without
  // waiting.
  uint32_t ready = 0;
  rc = lay_layerset_ready_with_base(ctx, old.set, d, point, region, &ready);
  if (rc != ZK_OK) return rc;
  if (ready == 1) return obj_drawreq_init_image(frame, point, region, nullptr, nullptr, OBJ_FRAME_OLD_AND_NEW);
  return obj_drawreq_init_image(frame, nullptr, nullptr, nullptr, nullptr, OBJ_FRAME_NEW);
}

// The picture moved to a displaced point and cut to what lies in the view.
int place_displaced(ZkEngineContext* ctx, const Geometry& g, const int16_t* displaced, DrawRequest* frame) {
  // Two positions are asked for: the displaced one gives the point, the resting one gives the
  // region. moved_region is dropped, and lay_layerset_shift then works on the resting region
  // together with the displaced point.
  int16_t moved[2], moved_region[4], point[2], region[4];
  int rc = lay_layerset_position_at(ctx, g.now.item, g.now.page, displaced, moved, moved_region);
  if (rc == ZK_OK) rc = lay_layerset_position_at(ctx, g.now.item, g.now.page, g.now.set->position, point, region);
  if (rc == ZK_OK) rc = lay_layerset_shift(ctx, g.now.item, g.now.page, moved, region);
  if (rc != ZK_OK) return rc;
  return obj_drawreq_init_image(frame, nullptr, nullptr, moved, region, OBJ_FRAME_NEW);
}

// Multiplies before dividing, in 64 bits, so the rounding loss stays below one pixel and s == n
// gives exactly the full extent. With 600, 1 and 4 the result is 150. n must not be 0.
int64_t part(int64_t extent, int32_t s, int32_t n) { return extent * s / n; }

}  // namespace

int obj_transition_frame_fadein(ZkEngineContext* ctx, DocumentRecord* d, DrawRequest* frame) {
  Geometry g{};
  int rc = geometry(ctx, d, frame, &g);
  if (rc != ZK_OK) return rc;
  // Each frame function checks its own codes, so a table slot wired to the wrong function yields
  // an error and not a wrong picture.
  if (g.code != 1) return ZK_ERR_GENERAL;
  // Before the first real step there is nothing to place, so both points stay unset and the effect
  // clears the view.
  if (g.s <= 0) return obj_drawreq_init_image(frame, nullptr, nullptr, nullptr, nullptr, OBJ_FRAME_NOTHING);
  return place_new(ctx, g, frame);
}

int obj_transition_frame_dissolve(ZkEngineContext* ctx, DocumentRecord* d, DrawRequest* frame) {
  Geometry g{};
  int rc = geometry(ctx, d, frame, &g);
  if (rc != ZK_OK) return rc;
  if (g.code != 2 && g.code != 31) return ZK_ERR_GENERAL;
  // From step 1 on the frame names only the new picture. The old one is needed just for step 0.
  if (g.s > 0) return place_new(ctx, g, frame);
  return place_previous(ctx, d, g, frame, false);
}

int obj_transition_frame_wipe(ZkEngineContext* ctx, DocumentRecord* d, DrawRequest* frame) {
  Geometry g{};
  int rc = geometry(ctx, d, frame, &g);
  if (rc != ZK_OK) return rc;
  if (g.code < 21 || g.code > 30) return ZK_ERR_GENERAL;
  if (g.s > 0) return place_new(ctx, g, frame);
  return place_previous(ctx, d, g, frame, false);
}

int obj_transition_frame_slide(ZkEngineContext* ctx, DocumentRecord* d, DrawRequest* frame) {
  Geometry g{};
  int rc = geometry(ctx, d, frame, &g);
  if (rc != ZK_OK) return rc;
  if (g.code < 3 || g.code > 6) return ZK_ERR_GENERAL;
  if (g.s <= 0) return obj_drawreq_init_image(frame, nullptr, nullptr, nullptr, nullptr, OBJ_FRAME_NOTHING);
  const int16_t* p = g.now.set->position;
  // The displacement shrinks with the steps that are left and is 0 at s == n, where the picture
  // rests at its own position. With a view 600 wide and n = 4, code 3 puts step 1 at 600 * 3 / 4 =
  // 450 to the right, step 2 at 300 and step 4 at 0.
  const int32_t left = g.n - g.s;
  int16_t at[2] = {p[0], p[1]};
  switch (g.code) {
    case 3: at[0] = s16(p[0] + part(g.w, left, g.n)); break;
    case 4: at[0] = s16(p[0] - part(g.w, left, g.n)); break;
    case 5: at[1] = s16(p[1] - part(g.h, left, g.n)); break;
    default: at[1] = s16(p[1] + part(g.h, left, g.n)); break;
  }
  return place_displaced(ctx, g, at, frame);
}

namespace {

// Where an overwrite or a pushout puts the incoming picture at step s.
void incoming_point(uint32_t direction, const Geometry& g, int16_t* at) {
  const int16_t* p = g.now.set->position;
  at[0] = p[0];
  at[1] = p[1];
  switch (direction) {
    case 0: at[0] = s16(p[0] + g.w - part(g.w, g.s, g.n)); break;
    case 1: at[0] = s16(p[0] + part(g.w, g.s, g.n) - g.w); break;
    case 2: at[1] = s16(p[1] + part(g.h, g.s, g.n) - g.h); break;
    default: at[1] = s16(p[1] + g.h - part(g.h, g.s, g.n)); break;
  }
}

}  // namespace

int obj_transition_frame_overwrite(ZkEngineContext* ctx, DocumentRecord* d, DrawRequest* frame) {
  Geometry g{};
  int rc = geometry(ctx, d, frame, &g);
  if (rc != ZK_OK) return rc;
  if (g.code < 7 || g.code > 10) return ZK_ERR_GENERAL;
  // Step 0 shows the previous picture unshifted; the pushout below asks for the shifted region
  // instead.
  if (g.s <= 0) return place_previous(ctx, d, g, frame, false);
  int16_t at[2];
  incoming_point(g.code - 7u, g, at);
  return place_displaced(ctx, g, at, frame);
}

int obj_transition_frame_pushout(ZkEngineContext* ctx, DocumentRecord* d, DrawRequest* frame) {
  Geometry g{};
  int rc = geometry(ctx, d, frame, &g);
  if (rc != ZK_OK) return rc;
  if (g.code < 17 || g.code > 20) return ZK_ERR_GENERAL;
  if (g.s <= 0) return place_previous(ctx, d, g, frame, true);
  int16_t at[2];
  incoming_point(g.code - 17u, g, at);
  return place_displaced(ctx, g, at, frame);
}

// The picture stays at its resting position for the whole transition; only the clip grows. So the
// steps differ in the region passed along and never in the point.
int obj_transition_frame_box(ZkEngineContext* ctx, DocumentRecord* d, DrawRequest* frame) {
  Geometry g{};
  int rc = geometry(ctx, d, frame, &g);
  if (rc != ZK_OK) return rc;
  if (g.code < 11 || g.code > 16) return ZK_ERR_GENERAL;
  if (g.s <= 0) return obj_drawreq_init_image(frame, nullptr, nullptr, nullptr, nullptr, OBJ_FRAME_NOTHING);
  int16_t q[2], r[4];
  rc = lay_layerset_position_at(ctx, g.now.item, g.now.page, g.now.set->position, q, r);
  if (rc != ZK_OK) return rc;
  const int64_t w = part(g.w, g.s, g.n), h = part(g.h, g.s, g.n);
  // The centre is taken from size - 1. For a view of 600 by 800 and step 1 of 4 the box is 150 by
  // 200 around (299, 399), so code 11 starts it at (224, 299).
  const int64_t o = (int64_t(g.w) - 1) / 2, t = (int64_t(g.h) - 1) / 2;
  int64_t bx = 0, by = 0, bw = w, bh = h;
  switch (g.code) {
    case 11: bx = o - w / 2, by = t - h / 2; break;
    // Code 12 keeps the box at (0, 0), and codes 13 to 15 pin it to the other corners by
    // subtracting the grown size from the view size.
    case 12: break;
    case 13: bx = g.w - w; break;
    case 14: by = g.h - h; break;
    case 15: bx = g.w - w, by = g.h - h; break;
    default: {
      // Code 16 grows around the page's own origin point. The half width aims at the farther edge
      // so that the last step reaches both sides: in a view 600 wide with the point at 100, the
      // half width ends at 500 and the box spans -400 to 600.
      const int64_t fx = int64_t(q[0]) + g.now.page->origin[0], fy = int64_t(q[1]) + g.now.page->origin[1];
      const int64_t hw = int64_t(g.s) * (fx < o ? g.w - fx : fx) / g.n;
      const int64_t hh = int64_t(g.s) * (fy < t ? g.h - fy : fy) / g.n;
      bx = fx - hw, by = fy - hh, bw = 2 * hw, bh = 2 * hh;
      break;
    }
  }
  // The box in the picture's own coordinates, cut to the visible region.
  bx -= q[0];
  by -= q[1];
  // r arrives as offset and size, so its far edges are formed by adding. The intersection is made
  // in 64 bits because the box may start well outside the view.
  const int64_t left = std::max<int64_t>(bx, r[0]), top = std::max<int64_t>(by, r[1]);
  const int64_t right = std::min<int64_t>(bx + bw, int64_t(r[0]) + r[2]);
  const int64_t bottom = std::min<int64_t>(by + bh, int64_t(r[1]) + r[3]);
  if (right > left && bottom > top) {
    r[0] = s16(left), r[1] = s16(top), r[2] = s16(right - left), r[3] = s16(bottom - top);
  } else {
    // An empty intersection is not an error. The zero size makes the image draw return early while
    // the point stays set.
    r[2] = r[3] = 0;
  }
  return obj_drawreq_init_image(frame, nullptr, nullptr, q, r, OBJ_FRAME_NEW);
}

// The tables below are indexed by transition code, and their slots have to agree with each other
// and with the code ranges the functions check. Slot 0 is null, so a caller must reject code 0
// before calling through them.
ObjTransitionCountFn* const TransitionFrameCountTable[kTransitionCodes] = {
    nullptr,
    obj_transition_frame_count, obj_transition_frame_count, obj_transition_frame_count, obj_transition_frame_count,
    obj_transition_frame_count, obj_transition_frame_count, obj_transition_frame_count, obj_transition_frame_count,
    obj_transition_frame_count, obj_transition_frame_count, obj_transition_frame_count, obj_transition_frame_count,
    obj_transition_frame_count, obj_transition_frame_count, obj_transition_frame_count, obj_transition_frame_count,
    obj_transition_frame_count, obj_transition_frame_count, obj_transition_frame_count, obj_transition_frame_count,
    obj_transition_frame_count, obj_transition_frame_count, obj_transition_frame_count, obj_transition_frame_count,
    obj_transition_frame_count, obj_transition_frame_count, obj_transition_frame_count, obj_transition_frame_count,
    obj_transition_frame_count, obj_transition_frame_count, obj_transition_frame_count,
};

// Code 31 shares the dissolve frame: both show the previous picture at step 0 and the new one in
// place afterwards. They differ only in the effect that draws them.
ObjTransitionFrameFn* const TransitionFrameTable[kTransitionCodes] = {
    nullptr,
    obj_transition_frame_fadein,
    obj_transition_frame_dissolve,
    obj_transition_frame_slide, obj_transition_frame_slide, obj_transition_frame_slide, obj_transition_frame_slide,
    obj_transition_frame_overwrite, obj_transition_frame_overwrite, obj_transition_frame_overwrite,
    obj_transition_frame_overwrite,
    obj_transition_frame_box, obj_transition_frame_box, obj_transition_frame_box, obj_transition_frame_box,
    obj_transition_frame_box, obj_transition_frame_box,
    obj_transition_frame_pushout, obj_transition_frame_pushout, obj_transition_frame_pushout,
    obj_transition_frame_pushout,
    obj_transition_frame_wipe, obj_transition_frame_wipe, obj_transition_frame_wipe, obj_transition_frame_wipe,
    obj_transition_frame_wipe, obj_transition_frame_wipe, obj_transition_frame_wipe, obj_transition_frame_wipe,
    obj_transition_frame_wipe, obj_transition_frame_wipe,
    obj_transition_frame_dissolve,
};

// Only codes 1 and 2 skip steps, because their blend changes by level and not by step. For the
// others each step moves or uncovers something, so the answer is always 1.
ObjTransitionStepFn* const TransitionStepFilterTable[kTransitionCodes] = {
    nullptr,
    obj_transition_step_fade, obj_transition_step_fade,
    obj_transition_step_always, obj_transition_step_always, obj_transition_step_always, obj_transition_step_always,
    obj_transition_step_always, obj_transition_step_always, obj_transition_step_always, obj_transition_step_always,
    obj_transition_step_always, obj_transition_step_always, obj_transition_step_always, obj_transition_step_always,
    obj_transition_step_always, obj_transition_step_always, obj_transition_step_always, obj_transition_step_always,
    obj_transition_step_always, obj_transition_step_always, obj_transition_step_always, obj_transition_step_always,
    obj_transition_step_always, obj_transition_step_always, obj_transition_step_always, obj_transition_step_always,
    obj_transition_step_always, obj_transition_step_always, obj_transition_step_always, obj_transition_step_always,
    obj_transition_step_always,
};

// Puts the item back to having no animation. The fields are reset even when stopping the timer
// fails, so the item does not keep a stale timer number, and the failure is still returned.
int obj_item_stop_timer(ZkEngineContext* ctx, SectionItem* item) {
  if (!item) return ZK_ERR_GENERAL;
  int32_t rc = ZK_OK;
  // 0xFFFF marks an item without a timer. This makes a second call harmless: it skips the stop and
  // returns ZK_OK.
  if (item->anim_timer != kNoTimer) rc = cmd_timer_stop_in(ctx, item->anim_timer);
  item->anim_timer = kNoTimer;
  item->anim_step = -1;
  item->anim_count = -1;
  item->anim_kind = 0;
  // No timed step is pending any more.
  item->img_display_flags = 0;
  return rc;
}

namespace {

// Codes that start over a picture of the previous page.
bool starts_over_previous(uint16_t code) { return code < 32 && ((0x801E0784u >> code) & 1u); }

// Clearing the pointer after the free matters, since the item outlives the buffer and both a
// restart and the failure path come through here again.
void free_blend(ZkEngineContext* ctx, SectionItem* item) {
  if (item->blend) obj_pixbuf_free(ctx, item->blend);
  item->blend = nullptr;
}

// The common way out of a start that failed: it drops the blend buffer and stops the timer,
// whichever of them exist so far. The first error wins; if the caller has none, the stop error or
// ZK_ERR_GENERAL is returned, so the result is never ZK_OK.
int fail(ZkEngineContext* ctx, SectionItem* item, int code) {
  free_blend(ctx, item);
  const int stopped = obj_item_stop_timer(ctx, item);
  if (code != ZK_OK) return code;
  return stopped != ZK_OK ? stopped : ZK_ERR_GENERAL;
}

// Returns null when no memory can be found, with last_error set to ZK_ERR_NO_MEMORY whatever the
// cause. The caller owns the result; obj_transition_start hands it to the item at once so that
// fail can release it.
BlendBuffer* new_buffer(ZkEngineContext* ctx, DocumentRecord* d, int32_t w, int32_t h) {
  const PixbufDescriptor desc{w, h, 16, 3, 0};
  BlendBuffer* b = obj_pixbuf_create(ctx, &desc);
  // Short of memory: give back cached images down to the page's own and retry.
  for (int attempt = 0; !b && attempt < 3 && ctx->globals->last_error == ZK_ERR_NO_MEMORY; ++attempt) {
    uint32_t freed = 0;
    lay_resource_evict_upto(ctx, &d->resources, 2, &freed);
    // An eviction that frees nothing makes further rounds pointless. Setting attempt to 1 leaves
    // one more round after this one, so a fruitless first eviction gives two retries instead of
    // three.
    if (!freed && attempt < 2) attempt = 1;
    b = obj_pixbuf_create(ctx, &desc);
  }
  if (!b) ctx->globals->last_error = ZK_ERR_NO_MEMORY;
  return b;
}

// Writes 16-bit pixels byte by byte, low byte first, so the stored order does not depend on the
// processor. The count is formed in size_t to keep large buffers from overflowing an int.
void fill565(BlendBuffer* b, uint16_t colour) {
  auto* px = reinterpret_cast<uint8_t*>(b->pixels);
  const size_t count = size_t(b->width) * size_t(b->height);
  for (size_t k = 0; k < count; ++k) {
    px[2 * k] = static_cast<uint8_t>(colour & 0xFF);
    px[2 * k + 1] = static_cast<uint8_t>(colour >> 8);
  }
}

}  // namespace

// Brings up step 0, then creates the timer and holds it paused until the last frame's images are
// ready. From the moment the item is known, errors leave through fail, so a failed start leaves
// neither a timer nor a blend buffer behind.
int obj_transition_start(ZkEngineContext* ctx, DocumentRecord* d) {
  if (!d) return ZK_ERR_ARGUMENT;
  imgtr::Picture now{};
  if (!ctx || !ctx->globals || imgtr::current_page(ctx, d, &now) != ZK_OK) return ZK_ERR_GENERAL;
  SectionItem* item = now.item;
  const uint16_t code = now.page->transition;
  // This guard is what allows the direct table calls below: slot 0 is null and the tables end at
  // kTransitionCodes.
  if (code == 0 || code >= kTransitionCodes) return fail(ctx, item, ZK_ERR_GENERAL);

  imgtr::Picture old{};
  // A previous page that cannot be resolved only clears this flag. Kinds that need the old picture
  // still fail later, when place_previous looks it up again.
  const bool has_previous = item->img_prev_flow && imgtr::previous_page(ctx, d, &old) == ZK_OK;
  if (starts_over_previous(code) && has_previous) {
    int16_t point[2], region[4];
    DrawRequest preliminary{};
    uint32_t ready = 0;
    int rc = lay_layerset_position_at(ctx, item, old.page, old.set->position, point, region);
    if (rc == ZK_OK) rc = obj_drawreq_init_image(&preliminary, point, region, nullptr, nullptr, OBJ_FRAME_OLD_ALONE);
    if (rc == ZK_OK) rc = lay_layerset_frames_ready(ctx, old.set, d, point, &ready);
    if (rc == ZK_OK) rc = lay_layerset_keep_frames(ctx, old.set, d, point, 3);
    if (rc != ZK_OK) return fail(ctx, item, rc);
  }

  uint32_t n = 0;
  int rc = TransitionFrameCountTable[code](ctx, d, &n);
  if (rc != ZK_OK) return fail(ctx, item, rc);
  // Step and count must be in the item before the frame function is called, because geometry reads
  // them from there. The cap keeps the unsigned count positive as an int32_t.
  item->anim_step = 0;
  item->anim_count = static_cast<int32_t>(std::min<uint32_t>(n, 0x7FFFFFF0u));
  item->anim_kind |= OBJ_ANIM_TRANSITION;
  DrawRequest frame{};
  rc = TransitionFrameTable[code](ctx, d, &frame);
  if (rc != ZK_OK) return fail(ctx, item, rc);

  uint8_t rgb[3] = {0, 0, 0};
  const bool blended = code == 1 || code == 2 || code == 31;
  // The from point is set only if place_previous found the old picture ready, so this separates a
  // dissolve over the old picture from one over a plain background.
  const bool old_shown = frame.from_point[0] != kDrawUnset;
  // Releases a buffer left from an earlier run; the assignments below would otherwise lose it.
  free_blend(ctx, item);
  if ((code == 2 || code == 31) && old_shown) {
    // The previous picture, kept so that each step replaces part of it.
    if (eng_anim_background_color(d, old.flow, old.page, rgb) != ZK_OK) return fail(ctx, item, ZK_ERR_GENERAL);
    // The buffer covers only the visible part of the old picture. Sizes are raised to at least 1
    // so that an empty clip still yields a valid buffer.
    const int32_t w = std::max<int32_t>(frame.from_clip[2], 0), h = std::max<int32_t>(frame.from_clip[3], 0);
    item->blend = new_buffer(ctx, d, std::max(w, 1), std::max(h, 1));
    if (!item->blend) return fail(ctx, item, ZK_ERR_NO_MEMORY);
    const uint16_t colour = imgtr::colour565(rgb);
    auto* px = reinterpret_cast<uint8_t*>(item->blend->pixels);
    for (int32_t y = 0; y < item->blend->height; ++y)
      for (int32_t x = 0; x < item->blend->width; ++x) {
        // Starts from the background colour, which is what remains if there is no base image.
        // Buffer pixel (0, 0) corresponds to image pixel (from_clip[0], from_clip[1]), hence the
        // added offsets.
        uint16_t v = colour;
        if (old.page->base)
          eng_image_pixel_at(ctx, old.page->base, colour, frame.from_clip[0] + x, frame.from_clip[1] + y, &v);
        const size_t at = 2 * (size_t(y) * size_t(item->blend->width) + size_t(x));
        px[at] = static_cast<uint8_t>(v & 0xFF);
        px[at + 1] = static_cast<uint8_t>(v >> 8);
      }
    item->blend->key = 0;
    item->blend_size[0] = s16(item->blend->width);
    item->blend_size[1] = s16(item->blend->height);
  } else if (blended) {
    int32_t w = 0, h = 0;
    if (imgtr::view_size(item, &w, &h) != ZK_OK ||
        eng_anim_background_color(d, now.flow, now.page, rgb) != ZK_OK)
      return fail(ctx, item, ZK_ERR_GENERAL);
    // Without an old picture the blend starts as a plain field in the new page's background
    // colour, as large as the view, and the steps fill the new picture into it.
    item->blend = new_buffer(ctx, d, std::max(w, 1), std::max(h, 1));
    if (!item->blend) return fail(ctx, item, ZK_ERR_NO_MEMORY);
    fill565(item->blend, imgtr::colour565(rgb));
    item->blend->key = 0;
    item->blend_size[0] = s16(item->blend->width);
    item->blend_size[1] = s16(item->blend->height);
  }

  // Step 0 is drawn before the timer exists, so a tick cannot come before the first picture is up.
  rc = obj_flow_render(ctx, &now.flow->header, item, &frame);
  if (rc != ZK_OK) return fail(ctx, item, rc);

  const uint16_t period = cmd_doc_tick_period(d);
  // One tick more than there are frames: 30 frames ask for 31 ticks. A normal run is capped at
  // 0xFFFE so that it cannot reach 0xFFFF, the value used while animations are held.
  const uint32_t ticks = d->animations_held ? 0xFFFFu : std::min<uint32_t>(n + 1, 0xFFFEu);
  const uint16_t timer = cmd_timer_start_in(ctx, period, static_cast<uint16_t>(ticks), d, obj_anim_transition_tick);
  if (timer == kNoTimer) return fail(ctx, item, ZK_ERR_GENERAL);
  // Stored before the pause is tried, so that fail can find and stop the timer if pausing goes
  // wrong.
  item->anim_timer = timer;
  if (cmd_timer_pause_in(ctx, timer) != ZK_OK) return fail(ctx, item, ZK_ERR_GENERAL);

  // The last frame's images are asked for now, so the run never waits on them.
  DrawRequest last{};
  // The frame function reads the step from the item, so the item is set to the last step for one
  // call and put back to 0 before the result is checked. Leaving early in between would keep the
  // wrong step.
  item->anim_step = item->anim_count;
  rc = TransitionFrameTable[code](ctx, d, &last);
  item->anim_step = 0;
  if (rc != ZK_OK) return fail(ctx, item, rc);
  if (lay_resource_levels_reset(ctx, item, &d->resources, nullptr) != ZK_OK) return fail(ctx, item, ZK_ERR_GENERAL);
  uint32_t ready = 0;
  // Checked at the resting position of the last frame, since that is the point the run ends on.
  rc = lay_layerset_frames_ready(ctx, now.set, d, last.to_point, &ready);
  if (rc != ZK_OK) return fail(ctx, item, rc);
  // Not decoded yet: the timer stays paused until the load completes.
  if (!ready) return ZK_OK;
  if (eng_anim_background_color(d, now.flow, now.page, rgb) != ZK_OK ||
      lay_layerset_apply_color(ctx, now.set, imgtr::colour565(rgb)) != ZK_OK || cmd_timer_resume_in(ctx, timer) != ZK_OK)
    return fail(ctx, item, ZK_ERR_GENERAL);
  return ZK_OK;
}
