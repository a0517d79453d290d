// The transition tick and the draw of image-object pages while an
// animation runs over them.
#include <algorithm>

#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/drawing.h"
#include "engine/objects/transitionpriv.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkengine.h"

namespace {

// The timer ticks receive only the document, so the context is found through the object the global
// state is serving. A null on the way gives null, and the ticks then fail without touching their
// argument.
ZkEngineContext* served_context() {
  EngineGlobalState* root = cmd_global_state();
  auto* served = root ? static_cast<EngineContentObject*>(root->served_object) : nullptr;
  return served ? served->context : nullptr;
}

// A document without a redraw_state counts as having drawing enabled; then painting_suspended
// alone decides.
bool drawing_off(const DocumentRecord* d) {
  return d->painting_suspended != 0 || (d->redraw_state && !d->redraw_state->drawing_enabled);
}

// The still page: background, base image at the layer set's window and the
// layer set over it.
int draw_still(ZkEngineContext* ctx, DocumentRecord* d, const imgtr::Picture& p, const DrawRequest* r) {
  int32_t w = 0, h = 0;
  if (imgtr::view_size(p.item, &w, &h) != ZK_OK) return ZK_ERR_GENERAL;
  // The flags choose the parts, drawn from the bottom up: 0x02 the base image, 0x04 the layer set
  // img_prev_layer names, 0x08 the current one. So 0x0A is base and current set, 0x06 base and
  // previous set. A missing base is an error only if it was asked for.
  if (r->flags & 0x02) {
    if (!p.page->base) return ZK_ERR_GENERAL;
    int rc = obj_image_draw_at(ctx, p.page->base, d, r->to_point, r->to_clip);
    if (rc != ZK_OK) return rc;
  }
  const int64_t view[4] = {0, 0, w, h};
  auto layers = [&](LayerSet* set) {
    if (!set || !set->frames) return int(ZK_OK);
    for (uint32_t k = 0; k < set->frame_count; ++k) {
      if (!set->frames[k]) continue;
      // Offsets are x, y pairs, so frame 2 reads entries 4 and 5. A set without offsets puts its
      // frames at the request's point.
      const int64_t ox = set->offsets ? set->offsets[2 * k] : 0, oy = set->offsets ? set->offsets[2 * k + 1] : 0;
      const int16_t at[2] = {imgtr::s16(r->to_point[0] + ox), imgtr::s16(r->to_point[1] + oy)};
      // The clip is the view seen from the frame's own origin: for a frame at (30, 10) it starts
      // at (-30, -10) and keeps the view's width and height.
      const int16_t clip[4] = {imgtr::s16(view[0] - at[0]), imgtr::s16(view[1] - at[1]), imgtr::s16(view[2]),
                               imgtr::s16(view[3])};
      const int rc = obj_layer_frame_draw(ctx, set, k, d, at, clip);
      if (rc != ZK_OK) return rc;
    }
    return int(ZK_OK);
  };
  if (r->flags & 0x04) {
    // A previous layer number past the page's layer count selects no set, and nothing is drawn for
    // it.
    const uint8_t k = p.item->img_prev_layer;
    int rc = layers(k < p.page->layer_count ? p.page->layers[k] : nullptr);
    if (rc != ZK_OK) return rc;
  }
  if (r->flags & 0x08) return layers(p.set);
  return ZK_OK;
}

// The layer set drawn in place, then displaced to one side over the
// page's background (the side alternates with the step).
int draw_shaken(ZkEngineContext* ctx, DocumentRecord* d, const imgtr::Picture& p, const DrawRequest* r) {
  int32_t w = 0, h = 0;
  // byte_b picks the axis, 0 for a shift in x and 1 for one in y; other values are refused before
  // anything is drawn.
  if (imgtr::view_size(p.item, &w, &h) != ZK_OK || p.set->byte_b > 1) return ZK_ERR_GENERAL;
  const int32_t amplitude = int32_t(d->shake_amplitude[0]) + d->shake_amplitude[1];
  const int32_t shift = obj_shake_offset(amplitude, p.item->anim_step);
  const int32_t dx = p.set->byte_b == 0 ? shift : 0, dy = p.set->byte_b == 1 ? shift : 0;
  DrawRequest at = *r;
  // The caller's flags are replaced: both passes draw the base image and the current layer set.
  at.flags = 0x0A;
  const ZkRect16 view{0, 0, w, h};
  int rc = eng_fill_device_rect(ctx, &view, objdraw::page_background(d));
  if (rc == ZK_OK) rc = draw_still(ctx, d, p, &at);
  if (rc != ZK_OK) return rc;
  uint8_t rgb[3] = {0, 0, 0};
  if (eng_anim_background_color(d, p.flow, p.page, rgb) != ZK_OK) return ZK_ERR_GENERAL;
  // The displaced fill covers the picture just drawn except for the strip it moved away from. With
  // dx = 10, columns 0 to 9 keep the first drawing, and the second one goes on the filled part.
  // Swapping the two passes would lose the displaced picture.
  const ZkRect16 moved{dx, dy, w, h};
  rc = eng_fill_device_rect(ctx, &moved, eng_rgb565(rgb[0], rgb[1], rgb[2]));
  if (rc != ZK_OK) return rc;
  at.to_point[0] = imgtr::s16(r->to_point[0] + dx);
  at.to_point[1] = imgtr::s16(r->to_point[1] + dy);
  return draw_still(ctx, d, p, &at);
}

// Builds the request for the page at rest, with the window taken from the position of the current
// layer set.
int still_request(ZkEngineContext* ctx, const imgtr::Picture& p, DrawRequest* r) {
  int16_t point[2], region[4];
  int rc = lay_layerset_position_at(ctx, p.item, p.page, p.set->position, point, region);
  if (rc != ZK_OK) return rc;
  return obj_drawreq_init_image(r, nullptr, nullptr, point, region, 0x0A);
}

}  // namespace

int obj_imgflow_draw_page(ZkEngineContext* ctx, ZkContentHeader* flow, SectionItem* item, DrawRequest* r) {
  if (!flow || !item || !r) return ZK_ERR_ARGUMENT;
  DocumentRecord* d = item->document;
  imgtr::Picture p{};
  if (!d || static_cast<void*>(flow) != item->flow || imgtr::current_page(ctx, d, &p) != ZK_OK)
    return ZK_ERR_GENERAL;
  // Drawing that is off or held is not an error: the call returns ZK_OK with nothing drawn. The
  // restart mark set here is read by obj_anim_transition_step, which then begins again at step 0.
  if (drawing_off(d) || d->animations_held) {
    // The first frame is drawn again once drawing is back.
    if ((item->anim_kind & OBJ_ANIM_TRANSITION) && item->anim_step == 0) d->anim_restart = 1;
    return ZK_OK;
  }
  d->anim_restart = 0;
  const bool animated = item->anim_kind & (OBJ_ANIM_TRANSITION | OBJ_ANIM_SHAKE);
  // Only a page without animation gets the plain fill here. draw_shaken fills the view itself, and
  // a transition's effect receives the view as it stands.
  if (!animated) {
    int32_t w = 0, h = 0;
    if (imgtr::view_size(item, &w, &h) != ZK_OK) return ZK_ERR_GENERAL;
    const ZkRect16 all{0, 0, w, h};
    if (eng_fill_device_rect(ctx, &all, objdraw::page_background(d)) != ZK_OK) return ZK_ERR_GENERAL;
  }
  if (item->anim_kind & OBJ_ANIM_TRANSITION) {
    const uint16_t code = p.page->transition;
    // The range test must come before the table is indexed; code 0 and an empty slot are refused
    // too.
    if (code == 0 || code >= kTransitionCodes || !EffectFrameTable[code]) return ZK_ERR_GENERAL;
    return EffectFrameTable[code](ctx, d, r);
  }
  if (item->anim_kind & OBJ_ANIM_SHAKE) return draw_shaken(ctx, d, p, r);
  return draw_still(ctx, d, p, r);
}

// Draws only when the images the request needs are decoded. If they are not, it returns ZK_OK
// without drawing, so the code does not tell whether anything appeared. Flag 0x10, which
// obj_imgflow_request sets for paragraph images, skips these tests.
int obj_imgflow_render_page(ZkEngineContext* ctx, ZkContentHeader* flow, SectionItem* item, DrawRequest* r) {
  if (!flow || !item || !r) return ZK_ERR_ARGUMENT;
  DocumentRecord* d = item->document;
  imgtr::Picture p{};
  if (!d || imgtr::current_page(ctx, d, &p) != ZK_OK) return ZK_ERR_GENERAL;
  if (!(r->flags & 0x10)) {
    if (!p.page->base) return ZK_ERR_GENERAL;
    const ZkRect16 clip{r->to_clip[0], r->to_clip[1], r->to_clip[2], r->to_clip[3]};
    uint32_t loaded = 0;
    if (eng_image_is_loaded(ctx, p.page->base, d, &clip, &loaded) != ZK_OK || !loaded) return ZK_OK;
    // Ready starts at 1, so a request for the base image alone passes. The previous set is tested
    // at from_point and the current one at to_point, each only when its flag asks for it.
    uint32_t ready = 1;
    if ((r->flags & 0x04) && p.item->img_prev_layer < p.page->layer_count &&
        lay_layerset_frames_ready(ctx, p.page->layers[p.item->img_prev_layer], d, r->from_point, &ready) != ZK_OK)
      return ZK_ERR_GENERAL;
    if (ready && (r->flags & 0x08) && lay_layerset_frames_ready(ctx, p.set, d, r->to_point, &ready) != ZK_OK)
      return ZK_ERR_GENERAL;
    if (!ready) return ZK_OK;
  }
  return flow_op_draw(ctx, flow, item, r);
}

int obj_imgflow_final_state(ZkEngineContext* ctx, DocumentRecord* d, int32_t code) {
  imgtr::Picture p{};
  if (!d || imgtr::current_page(ctx, d, &p) != ZK_OK) return ZK_ERR_GENERAL;
  DrawRequest r{};
  // Code 16 draws the transition's frame for the current step and keeps the blend picture. Other
  // codes free that picture and draw with the still request. The transition step passes 16 at its
  // last step and 1012 one tick later; the shake passes 80 both times.
  if (code == 16) {
    const uint16_t effect = p.page->transition;
    if (effect == 0 || effect >= kTransitionCodes) return ZK_ERR_GENERAL;
    int rc = TransitionFrameTable[effect](ctx, d, &r);
    return rc == ZK_OK ? flow_op_draw(ctx, &p.flow->header, p.item, &r) : rc;
  }
  // The animation is over: the picture left behind goes too.
  if (p.item->blend) obj_pixbuf_free(ctx, p.item->blend);
  // The pointer is emptied at once because the shake gets here twice in a row, and the second call
  // must not free the same picture again.
  p.item->blend = nullptr;
  int rc = still_request(ctx, p, &r);
  return rc == ZK_OK ? flow_op_draw(ctx, &p.flow->header, p.item, &r) : rc;
}

namespace {

int resume_transition(ZkEngineContext* ctx, DocumentRecord* d) {
  SectionItem* item = eng_current_item(ctx);
  // A timer number of 0xFFFF means there is none, so a transition that lost its timer while
  // waiting for images is not resumed.
  if (!d || !item || item->anim_timer == 0xFFFF) return ZK_ERR_GENERAL;
  return cmd_timer_resume_in(ctx, item->anim_timer);
}

}  // namespace

// Handles one tick. With anim_count 8, steps 0 to 7 go through the frame table, step 8 asks for
// the final state with code 16, and step 9 stops the timer and asks for it with 1012. A counter of
// -1 leads to step 0.
int obj_anim_transition_step(ZkEngineContext* ctx, DocumentRecord* d) {
  SectionItem* item = eng_current_item(ctx);
  if (!d || !item) return ZK_ERR_GENERAL;
  // Returns before the counter moves, so a held transition later goes on from the step it had
  // reached.
  if (d->animations_held) return ZK_OK;
  int32_t s = 0;
  if (d->anim_restart) {
    d->anim_restart = 0;
  } else {
    s = item->anim_step + 1;
  }
  // The step is stored before any frame is made, because the frame functions take no step number
  // and get only the context, the document and the request.
  item->anim_step = s;
  const int32_t n = item->anim_count;
  if (s > n) {
    obj_item_stop_timer(ctx, item);
    return obj_imgflow_final_state(ctx, d, 1012);
  }
  if (s == n) return obj_imgflow_final_state(ctx, d, 16);
  imgtr::Picture p{};
  if (imgtr::current_page(ctx, d, &p) != ZK_OK) return ZK_ERR_GENERAL;
  const uint16_t code = p.page->transition;
  if (code == 0 || code >= kTransitionCodes) return ZK_ERR_GENERAL;
  // Step 0 bypasses the filter, so the first frame is not left out. A step the filter rejects
  // still counts: the counter has moved on, and the call ends without drawing or looking ahead.
  if (s > 0) {
    uint32_t draw = 1;
    if (TransitionStepFilterTable[code](ctx, s, n, &draw) != ZK_OK) return ZK_ERR_GENERAL;
    if (!draw) return ZK_OK;
  }
  DrawRequest r{};
  int rc = TransitionFrameTable[code](ctx, d, &r);
  if (rc == ZK_OK) rc = flow_op_draw(ctx, &p.flow->header, item, &r);
  if (rc != ZK_OK) return rc;
  // Look ahead: the next step's picture must be decoded by the next tick.
  item->anim_step = s + 1;
  DrawRequest next{};
  // With the counter raised, the same function describes the following frame. That request is used
  // only to learn which part of the base image it needs; it is not drawn.
  rc = TransitionFrameTable[code](ctx, d, &next);
  uint32_t loaded = 1;
  // With no target point in the request, or no base image on the page, loaded keeps its 1 and
  // there is nothing to wait for.
  if (rc == ZK_OK && next.to_point[0] != kDrawUnset && p.page->base) {
    const ZkRect16 clip{next.to_clip[0], next.to_clip[1], next.to_clip[2], next.to_clip[3]};
    rc = eng_image_is_loaded(ctx, p.page->base, d, &clip, &loaded);
  }
  if (rc == ZK_OK && loaded) {
    item->anim_step = s;
    return ZK_OK;
  }
  if (rc != ZK_OK) return rc;
  // Not decoded yet: wait for it with the counter put back.
  item->anim_step = s;
  // The timer rests until the pending load completes and resume_transition starts it again. As the
  // counter is back at s, the next tick works out s + 1, the very frame that was waited for.
  if (item->anim_timer != 0xFFFF) cmd_timer_pause_in(ctx, item->anim_timer);
  const ZkRect16 clip{next.to_clip[0], next.to_clip[1], next.to_clip[2], next.to_clip[3]};
  eng_image_load(ctx, p.page->base, d, &clip, 3);
  return eng_frame_record_set(item, resume_transition, d);
}

// The argument is cast without a check, so the timer must have been set up with a DocumentRecord.
int32_t obj_anim_transition_tick(void* argument) {
  ZkEngineContext* ctx = served_context();
  return ctx ? obj_anim_transition_step(ctx, static_cast<DocumentRecord*>(argument)) : ZK_ERR_GENERAL;
}

namespace {

// Bit of layer_flags that obj_anim_redraw tests to choose between the move's counter and the
// animation's.
constexpr uint32_t kMoveRunning = 0x01;

int resume_move(ZkEngineContext* ctx, DocumentRecord* d) {
  SectionItem* item = eng_current_item(ctx);
  if (!d || !item || item->layer_timer == 0xFFFF) return ZK_ERR_GENERAL;
  return cmd_timer_resume_in(ctx, item->layer_timer);
}

// The fields are reset even if stopping the timer fails; that code is still returned. The -1 left
// in layer_step tells obj_anim_redraw that there is no step to repeat.
int stop_move(ZkEngineContext* ctx, SectionItem* item) {
  int32_t rc = ZK_OK;
  if (item->layer_timer != 0xFFFF) rc = cmd_timer_stop_in(ctx, item->layer_timer);
  item->layer_timer = 0xFFFF;
  item->layer_flags &= ~kMoveRunning;
  item->layer_step = -1;
  item->layer_steps = -1;
  return rc;
}

// The request of one step of a move: the window between the two layer sets.
int move_request(ZkEngineContext* ctx, SectionItem* item, AnimatedImage* page, int32_t step, DrawRequest* r,
                 LayerMoveFrame* frame) {
  const int rc = lay_layerset_interpolate(ctx, item, page, item->layer_from, item->layer_to, step,
                                          item->layer_steps, frame);
  if (rc != ZK_OK) return rc;
  // Before the last step the previous layer set is drawn over the base, at the last one the
  // current set. With 10 steps, 1 to 9 get 0x06 and step 10 gets 0x0A.
  const uint8_t flags = step < item->layer_steps ? 0x06 : 0x0A;
  return obj_drawreq_init_image(r, frame->point, frame->region, frame->point, frame->region, flags);
}

}  // namespace

int obj_anim_layer_move_step(ZkEngineContext* ctx, DocumentRecord* d) {
  SectionItem* item = eng_current_item(ctx);
  if (!d || !item) return ZK_ERR_GENERAL;
  // A call that finds the counter at c draws step c + 1. With 10 steps and a counter starting at
  // 0, ten calls draw steps 1 to 10, and the next one finds c = 10, stops the move and asks for
  // the final state.
  const int32_t c = item->layer_step, n = item->layer_steps;
  item->layer_step = c + 1;
  auto* flow = static_cast<ZkFlowRecord*>(item->flow);
  if (c >= n) {
    stop_move(ctx, item);
    return flow ? obj_imgflow_final_state(ctx, d, 1012) : ZK_ERR_GENERAL;
  }
  if (!imgtr::is_image_flow(flow) || item->layer_page != item->layer_page_shown) return ZK_ERR_GENERAL;
  AnimatedImage* page = nullptr;
  // Both layer indexes, both sets and the base image are tested together here, because the
  // look-ahead and the load loop below use them without further checks.
  if (eng_object_page_get(ctx, d, flow, item->layer_page_shown, &page) != ZK_OK || !page || !page->layers ||
      item->layer_from >= page->layer_count || item->layer_to >= page->layer_count ||
      !page->layers[item->layer_from] || !page->layers[item->layer_to] || !page->base)
    return ZK_ERR_GENERAL;
  DrawRequest r{};
  LayerMoveFrame frame{};
  int rc = move_request(ctx, item, page, c + 1, &r, &frame);
  if (rc == ZK_OK) rc = flow_op_draw(ctx, &flow->header, item, &r);
  if (rc != ZK_OK) return rc;
  // After the last step no further image is needed; the next tick closes the move.
  if (c + 1 >= n) return ZK_OK;

  // Look ahead: the next step's base image and layers must be decoded.
  rc = move_request(ctx, item, page, c + 2, &r, &frame);
  if (rc != ZK_OK) return rc;
  // Must follow the same rule as the flags in move_request: steps before the last show layer_from,
  // the last one layer_to. Otherwise the wait would be for the wrong frames.
  LayerSet* next_set = page->layers[c + 2 < n ? item->layer_from : item->layer_to];
  const ZkRect16 region{frame.region[0], frame.region[1], frame.region[2], frame.region[3]};
  uint32_t base = 0, layers = 0;
  rc = eng_image_is_loaded(ctx, page->base, d, &region, &base);
  // The layers are asked about only once the base image is there. Until then their result stays 0,
  // which leads to the wait below.
  if (rc == ZK_OK && base) rc = lay_layerset_ready_with_base(ctx, next_set, d, frame.point, frame.region, &layers);
  if (rc != ZK_OK) return rc;
  if (base && layers) return ZK_OK;

  if (item->layer_timer != 0xFFFF) cmd_timer_pause_in(ctx, item->layer_timer);
  // Loads are asked for all the steps left, not just the next one, which gets level 3 while later
  // ones get 2. With n = 10 and c = 3, step 5 is loaded at level 3 and steps 6 to 10 at level 2.
  for (int32_t j = c + 2; j <= n; ++j) {
    // Tested before each step's loads, so the loop can end part way; the viewer then finds
    // ZK_ERR_ABORTED as its last result.
    if (obj_viewer_busy_check(ctx)) {
      if (ctx->globals && ctx->globals->viewer) ctx->globals->viewer->last_result = ZK_ERR_ABORTED;
      return ZK_ERR_GENERAL;
    }
    if (move_request(ctx, item, page, j, &r, &frame) != ZK_OK) return ZK_ERR_GENERAL;
    const int32_t level = j == c + 2 ? 3 : 2;
    const ZkRect16 part{frame.region[0], frame.region[1], frame.region[2], frame.region[3]};
    eng_image_load(ctx, page->base, d, &part, level);
    lay_layerset_load_frames(ctx, page->layers[j < n ? item->layer_from : item->layer_to], d, frame.point, level);
  }
  // The move goes on when the images arrive.
  return eng_frame_record_set(item, resume_move, d);
}

int32_t obj_anim_layer_move_tick(void* argument) {
  ZkEngineContext* ctx = served_context();
  return ctx ? obj_anim_layer_move_step(ctx, static_cast<DocumentRecord*>(argument)) : ZK_ERR_GENERAL;
}

// The counter is raised first, so the drawing sees b + 1. With anim_count 6, counters 0 to 4 draw
// a shaken page, 5 asks for the final state with the timer still on, and 6 stops the timer and
// asks once more.
int obj_anim_shake_step(ZkEngineContext* ctx, DocumentRecord* d) {
  SectionItem* item = eng_current_item(ctx);
  if (!d || !item) return ZK_ERR_GENERAL;
  const int32_t b = item->anim_step;
  item->anim_step = b + 1;
  if (b >= item->anim_count) {
    obj_item_stop_timer(ctx, item);
    return obj_imgflow_final_state(ctx, d, 80);
  }
  if (b + 1 == item->anim_count) return obj_imgflow_final_state(ctx, d, 80);
  imgtr::Picture p{};
  if (imgtr::current_page(ctx, d, &p) != ZK_OK) return ZK_ERR_GENERAL;
  int16_t point[2], region[4];
  int rc = lay_layerset_position_at(ctx, item, p.page, p.set->position, point, region);
  // The window is cut to the item before the request is built. Each call runs only if the one
  // before it succeeded, so the first error is the code returned.
  if (rc == ZK_OK) rc = lay_layerset_clip_to_item(item, point, region);
  DrawRequest r{};
  if (rc == ZK_OK) rc = obj_drawreq_init_image(&r, nullptr, nullptr, point, region, 0x0A);
  if (rc == ZK_OK) r.writing_mode = 0;
  return rc == ZK_OK ? flow_op_draw(ctx, &p.flow->header, item, &r) : rc;
}

int32_t obj_anim_shake_tick(void* argument) {
  ZkEngineContext* ctx = served_context();
  return ctx ? obj_anim_shake_step(ctx, static_cast<DocumentRecord*>(argument)) : ZK_ERR_GENERAL;
}

int obj_item_view_box(DocumentRecord* d, ZkFlowRecord* flow, ZkRect16* out) {
  if (!d || !flow || !out || d->current_index < 0 || !d->items) return ZK_ERR_GENERAL;
  // Takes the item from the document's own index, as no context is passed in; a negative index is
  // refused before it is used.
  SectionItem* item = d->items[d->current_index];
  int32_t w = 0, h = 0;
  if (!item || imgtr::view_size(item, &w, &h) != ZK_OK) return ZK_ERR_GENERAL;
  *out = ZkRect16{-item->img_scroll[0], -item->img_scroll[1], w, h};
  return ZK_OK;
}

// Paragraph images take their point from the item's scroll and their clip from the view box, where
// the scroll is negated: a scroll of (20, 50) gives a box at (-20, -50). Other modes get the still
// request.
int obj_imgflow_request(ZkEngineContext* ctx, SectionItem* item, DrawRequest* out) {
  if (!item || !out || !item->document) return ZK_ERR_ARGUMENT;
  imgtr::Picture p{};
  if (imgtr::current_page(ctx, item->document, &p) != ZK_OK) return ZK_ERR_GENERAL;
  if (item->page_image_mode == 1) {
    ZkRect16 box{};
    if (obj_item_view_box(item->document, p.flow, &box) != ZK_OK) return ZK_ERR_GENERAL;
    const int16_t clip[4] = {imgtr::s16(box.x), imgtr::s16(box.y), imgtr::s16(box.width), imgtr::s16(box.height)};
    return obj_drawreq_init_image(out, nullptr, nullptr, item->img_scroll, clip, 0x10);
  }
  return still_request(ctx, p, out);
}

int obj_anim_redraw(ZkEngineContext* ctx, DocumentRecord* d, void*) {
  SectionItem* item = eng_current_item(ctx);
  auto* flow = item ? static_cast<ZkFlowRecord*>(item->flow) : nullptr;
  if (!d || d->animation_running != 1 || !imgtr::is_image_flow(flow)) return ZK_ERR_GENERAL;
  const bool moving = item->layer_flags & 0x01;
  // This is a reference, so the decrement below changes the counter in the item itself.
  int32_t& step = moving ? item->layer_step : item->anim_step;
  // With the counter at 4, the decrement leaves 3 and the step method raises it to 4 again,
  // drawing that step once more. At -1 or 0 there is no drawn step to go back to, and a request is
  // built instead.
  if (step != -1 && step != 0) {
    // The tick advances the counter again: the same step is drawn anew.
    --step;
    if (item->anim_kind & OBJ_ANIM_TRANSITION) return obj_anim_transition_step(ctx, d);
    if (item->anim_kind & OBJ_ANIM_SHAKE) return obj_anim_shake_step(ctx, d);
    return obj_anim_layer_move_step(ctx, d);
  }
  DrawRequest r{};
  // A transition or a move still at step 0 gets a request without points or regions. A shake at
  // step 0, or a counter of -1, takes the request for the item's current place.
  if (step == 0 && !(item->anim_kind & OBJ_ANIM_SHAKE)) {
    obj_drawreq_init_image(&r, nullptr, nullptr, nullptr, nullptr, 0x0A);
    r.writing_mode = 0;
  } else {
    const int rc = obj_imgflow_request(ctx, item, &r);
    if (rc != ZK_OK) return rc;
    // Taking out bit 0x08 leaves the current layer set undrawn: 0x0A becomes 0x02, the base image
    // alone.
    if (item->anim_kind & OBJ_ANIM_LAYER_HIDDEN) r.flags = static_cast<uint8_t>(r.flags & ~0x08);
  }
  return flow_op_draw(ctx, &flow->header, item, &r);
}
