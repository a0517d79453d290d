// Stepping image-object flows: moving the item to a page and layer set,
// showing it once its images are decoded, and the display timer of timed
// layer sets.
#include <algorithm>

#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/flowaccess.h"
#include "engine/objects/transitionpriv.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkengine.h"

namespace {

constexpr uint16_t kNoTimer = 0xFFFF;
// The bits of img_display_flags that make obj_imgflow_next finish the timed step on show and not
// move on.
constexpr uint16_t kTimedPending = 0x01 | 0x02 | 0x20;
// Length of one unit of a layer set's byte_d, in milliseconds.
constexpr uint32_t kDisplayUnitMs = 500;


// The layer set's window: where the base image is drawn and what of it shows.
int window(ZkEngineContext* ctx, const imgtr::Picture& p, int16_t* point, ZkRect16* region) {
  int16_t r[4];
  const int rc = lay_layerset_position_at(ctx, p.item, p.page, p.set->position, point, r);
  *region = ZkRect16{r[0], r[1], r[2], r[3]};
  return rc;
}

int apply_background(ZkEngineContext* ctx, DocumentRecord* d, const imgtr::Picture& p) {
  // A set without frames has nothing to colour, so the background is not even looked up.
  if (p.set->frame_count == 0) return ZK_OK;
  uint8_t rgb[3] = {0, 0, 0};
  if (eng_anim_background_color(d, p.flow, p.page, rgb) != ZK_OK) return ZK_ERR_GENERAL;
  return lay_layerset_apply_color(ctx, p.set, imgtr::colour565(rgb));
}

// 1 when the base image and the layers of the window are decoded.
int window_ready(ZkEngineContext* ctx, DocumentRecord* d, const imgtr::Picture& p, bool load, uint32_t* out) {
  int16_t point[2];
  ZkRect16 region{};
  int rc = window(ctx, p, point, &region);
  if (rc != ZK_OK) return rc;
  if (!p.page->base) return ZK_ERR_GENERAL;
  // Both start at 0, so when a call below fails the caller reads not ready along with the error.
  uint32_t base = 0, layers = 0;
  // The result of the load is not looked at, since the query on the next line decides whether the
  // base is there. The layers are asked for even when the base is still being decoded, so both can
  // be fetched together.
  if (load) eng_image_load(ctx, p.page->base, d, &region, 3);
  rc = eng_image_is_loaded(ctx, p.page->base, d, &region, &base);
  if (rc == ZK_OK && load) rc = lay_layerset_load_frames(ctx, p.set, d, point, 3);
  if (rc == ZK_OK) rc = lay_layerset_frames_ready(ctx, p.set, d, point, &layers);
  *out = base && layers ? 1 : 0;
  return rc;
}

// The viewer's callback slots: the two timed effects, which hear of a
// display change as effects of no duration, and the host's own resource,
// which stops when the page changes.
constexpr uint32_t kFirstEffectSlot = 1, kSecondEffectSlot = 2, kResourceSlot = 4;
using FirstEffectFn = int32_t (*)(intptr_t duration, intptr_t, ZkEngineContext*);
using SecondEffectFn = int32_t (*)(intptr_t duration, intptr_t repeat_duration, intptr_t kind, intptr_t,
                                   ZkEngineContext*, intptr_t);

}  // namespace

// Tells the host of a display change before the item moves. The two effect slots are called only
// in display mode 0, the page change slot in any mode. A slot left null is skipped, and the first
// answer that signals failure ends the call.
int obj_imgflow_tell_host(ZkEngineContext* ctx, DocumentRecord* d, uint16_t flags) {
  if (!d) return ZK_ERR_ARGUMENT;
  ViewerRecord* v = ctx && ctx->globals ? ctx->globals->viewer : nullptr;
  // Without a viewer nobody can be told, which is an error only in display mode 0.
  if (!v) return d->display_mode == 0 ? ZK_ERR_GENERAL : ZK_OK;
  if (d->display_mode == 0) {
    // The mode is tested again after this callback, because host code has run in between and may
    // have changed it.
    if (auto first = reinterpret_cast<FirstEffectFn>(v->host_callbacks[kFirstEffectSlot]))
      if (int32_t r = first(0, 1, ctx); r != 0) return r;
    if (d->display_mode == 0)
      if (auto second = reinterpret_cast<SecondEffectFn>(v->host_callbacks[kSecondEffectSlot]))
        if (int32_t r = second(0, 0, 0, 1, ctx, flags); r != 0) return r;
  }
  if (auto page_change = reinterpret_cast<HostCallbackFn>(v->host_callbacks[kResourceSlot]))
    if (cmd_call_host_callback(ctx, page_change, nullptr, 0, 0, 1) != ZK_OK) return ZK_ERR_GENERAL;
  return ZK_OK;
}

namespace {

// A new page shows on its own colour: the page's, the flow's, the book's,
// else the host's.
void take_page_background(DocumentRecord* d, const ZkFlowRecord* flow, const AnimatedImage* page) {
  // Starts from the host's colour and lets the nearest owner replace it, so colour_2 gets a value
  // even when neither page, flow nor book has one.
  DocumentStyle* s = d->style;
  const uint8_t* rgb = s->host_colour_2;
  if (page->has_colour)
    rgb = page->colour;
  else if (flow->has_background_rgb)
    rgb = flow->background_rgb;
  else if (s->book_has_colour_2)
    rgb = s->book_colour_2;
  std::copy(rgb, rgb + 3, s->colour_2);
}

// The layer set that decides whether the move animates: the target when it
// lies before the one left, else the set at the old index on the page now
// shown, found in the flow shown before.
LayerSet* deciding_set(ZkEngineContext* ctx, DocumentRecord* d, ZkFlowRecord* before, uint16_t page_index,
                       uint8_t old_layer, AnimatedImage* page, uint8_t new_layer) {
  // Going from layer 3 to 2 asks set 2, and going from 2 to 3 also asks set 2, so one pair of
  // layers moves alike in both directions. The caller must already have checked new_layer against
  // the page.
  if (new_layer < old_layer) return page->layers[new_layer];
  AnimatedImage* shown = nullptr;
  if (!before || !imgtr::is_image_flow(before) || eng_object_page_get(ctx, d, before, page_index, &shown) != ZK_OK ||
      !shown || !shown->layers || old_layer >= shown->layer_count)
    return nullptr;
  return shown->layers[old_layer];
}

}  // namespace

namespace {

// The show that waited for its pictures, once they are in.
int resume_pending_show(ZkEngineContext* ctx, DocumentRecord* d) {
  SectionItem* item = eng_current_item(ctx);
  if (!item || item->img_pending_show == 0) return ZK_OK;
  const int rc = obj_imgflow_resume_show(ctx, d, item->img_pending_show);
  if (rc == ZK_OK) item->img_pending_show = 0;
  return rc;
}

}  // namespace

int eng_place_init(ImagePlace* place, ZkFlowRecord* flow, uint16_t page, int32_t paragraph, uint8_t layer,
                   int32_t value_a, int32_t value_b, uint8_t sub) {
  if (!place) return ZK_ERR_ARGUMENT;
  *place = ImagePlace{flow, page, paragraph, layer, value_a, value_b, sub, nullptr};
  return ZK_OK;
}

// Moves the current item to a place. The old timer is stopped and the host told, then the target
// is checked, the old flow left, the item's fields changed and the new flow entered. The step ends
// in exactly one of three ways: a page transition, a move between layers, or a plain show.
int obj_imgflow_goto(ZkEngineContext* ctx, DocumentRecord* d, const ImagePlace* target, uint16_t flags) {
  if (!d || !target) return ZK_ERR_ARGUMENT;
  SectionItem* item = eng_current_item(ctx);
  if (!item || !d->style || !target->flow) return ZK_ERR_GENERAL;
  // Stopped first, so the display time of the old place cannot run out in the middle of the step.
  // It stays stopped even if the target is refused below.
  obj_item_stop_timer(ctx, item);
  if (int rc = obj_imgflow_tell_host(ctx, d, flags); rc != ZK_OK) return rc;

  // The target is settled before the item moves, so a refused step leaves
  // the item where it was.
  ImagePlace place = *target;
  // Page 5 of a flow with 5 pages is one too far. It goes round to the first layer of page 0 when
  // img_wrap is set and is refused otherwise. A flow without pages has nowhere to go round to.
  if (place.page + 1u > target->flow->img_page_count) {
    if (!d->img_wrap || target->flow->img_page_count == 0) return ZK_ERR_GENERAL;
    place.page = 0;
    place.layer = 0;
  }
  AnimatedImage* page = nullptr;
  if (eng_object_page_get(ctx, d, place.flow, place.page, &page) != ZK_OK || !page || page->layer_count == 0)
    return ZK_ERR_GENERAL;
  // 255 asks for the last layer, which obj_imgflow_prev uses because it does not know the page's
  // layer count. With 3 layers it becomes 2. It must be replaced before the range check, which
  // would take it for a layer too far.
  if (place.layer == 255) place.layer = static_cast<uint8_t>(page->layer_count - 1);
  if (place.layer >= page->layer_count) {
    if (!d->img_wrap) return ZK_ERR_GENERAL;
    place.layer = 0;
  }
  if (!page->layers || !page->layers[place.layer]) return ZK_ERR_GENERAL;

  auto* current = static_cast<ZkFlowRecord*>(item->flow);
  // Copied before the fields are overwritten, as the choice of a layer move further down needs the
  // place just left.
  const uint16_t old_page = item->img_page;
  const uint8_t old_layer = item->img_layer;
  if (current && current != place.flow) {
    // The old flow is left while the item still points at it, so a failure here keeps the item in
    // place.
    const int rc = flow_op_leave(ctx, &current->header, d);
    if (rc != ZK_OK) return rc;
  }
  // The previous place has to be saved before the three fields after it change; the page
  // comparison below reads it too.
  item->img_prev_flow = item->flow;
  item->img_prev_page = item->img_page;
  item->img_prev_layer = item->img_layer;
  item->flow = place.flow;
  item->img_page = place.page;
  item->img_layer = place.layer;
  // The page shown stays cached longest; pages not shown for a while go.
  if (current != place.flow || item->img_prev_page != place.page) {
    take_page_background(d, place.flow, page);
    // Marked as used before the cache ages, so the page about to be shown counts as recent.
    eng_object_page_use(ctx, d, place.flow, place.page);  // a page handed in from elsewhere is not cached
    eng_page_cache_age(ctx, d->page_cache);
  }
  if (current != place.flow) {
    uint32_t direction = 0;
    // Entered only after the item's fields name the new flow and page, and not at all when the
    // step stays within one flow.
    const int rc = flow_op_enter(ctx, &place.flow->header, d, &direction);
    if (rc != ZK_OK) return rc;
  }
  // Successive pages take the random blocks in different orders.
  item->block_variant = static_cast<uint8_t>((item->block_variant + 1) % 3);
  // The blend buffer belongs to the step before. Clearing the pointer after the free keeps
  // obj_imgflow_release from freeing it twice.
  if (item->blend) obj_pixbuf_free(ctx, item->blend);
  item->blend = nullptr;
  // Page transitions belong to a page's first layer, so a step that lands on a later layer loses
  // the flag.
  if (place.layer != 0) flags = static_cast<uint16_t>(flags & ~OBJ_STEP_TRANSITION);
  if ((flags & OBJ_STEP_TRANSITION) && page->transition != 0) return obj_transition_start(ctx, d);
  if (flags & OBJ_STEP_DECIDES_FRAMES) {
    // Takes the layer left from the saved copy, because item->img_layer already holds the new one.
    const LayerSet* decides = deciding_set(ctx, d, current, place.page, old_layer, page, place.layer);
    if (!decides) return ZK_ERR_GENERAL;
    // A set with frames of its own and a speed to move at moves over to the
    // next one.
    if (decides->frame_count > 1 && decides->repeat != 0 && current == place.flow && old_page == place.page) {
      item->layer_page = item->layer_page_shown = static_cast<int16_t>(place.page);
      item->layer_from = old_layer;
      item->layer_to = place.layer;
      return lay_layer_move_start(ctx, d);
    }
  }
  return obj_imgflow_show(ctx, d, flags);
}

// Shows the place the item now stands on. It asks for the pictures at once, and when they are not
// all decoded it leaves a callback on the item and returns, so success does not mean that anything
// is on screen yet.
int obj_imgflow_show(ZkEngineContext* ctx, DocumentRecord* d, uint16_t flags) {
  if (!d) return ZK_ERR_ARGUMENT;
  imgtr::Picture p{};
  if (imgtr::current_page(ctx, d, &p) != ZK_OK) return ZK_ERR_GENERAL;
  uint32_t ready = 0;
  int rc = window_ready(ctx, d, p, true, &ready);
  if (rc != ZK_OK) return rc;
  if (!ready) {
    // Finished once the pictures are decoded.
    p.item->img_pending_show = flags;
    return eng_frame_record_set(p.item, resume_pending_show, d);
  }
  p.item->img_pending_show = 0;
  if ((flags & OBJ_STEP_TIMED) && p.set->byte_d) p.item->img_display_flags |= OBJ_STEP_TIMED;
  // The layer colour has to be set before obj_imgflow_after_show, which may draw straight away.
  rc = apply_background(ctx, d, p);
  return rc == ZK_OK ? obj_imgflow_after_show(ctx, d, flags) : rc;
}

int obj_imgflow_resume_show(ZkEngineContext* ctx, DocumentRecord* d, uint16_t flags) {
  if (!d) return ZK_ERR_ARGUMENT;
  imgtr::Picture p{};
  if (imgtr::current_page(ctx, d, &p) != ZK_OK) return ZK_OK;
  uint32_t ready = 0;
  if (window_ready(ctx, d, p, false, &ready) != ZK_OK || !ready) return ZK_OK;
  p.item->img_pending_show = 0;
  const int rc = apply_background(ctx, d, p);
  return rc == ZK_OK ? obj_imgflow_after_show(ctx, d, flags) : rc;
}

// Last stage of a show, reached once the pictures are decoded. A step that is not timed applies
// its flags at once. A timed one only draws now and leaves the rest to obj_imgflow_display_tick.
int obj_imgflow_after_show(ZkEngineContext* ctx, DocumentRecord* d, uint16_t flags) {
  imgtr::Picture p{};
  if (!d || imgtr::current_page(ctx, d, &p) != ZK_OK) return ZK_ERR_GENERAL;
  if (!(flags & OBJ_STEP_TIMED) || p.set->byte_d == 0) return lay_item_apply_part_value(ctx, d, flags);
  // While img_defer is 1 neither the draw nor the timer starts; only the mark is left on the
  // document.
  if (d->img_defer == 1) {
    d->img_timer_pending = 1;
    return ZK_OK;
  }
  // Shown at once; its effects wait for the display time.
  if (int rc = lay_item_apply_part_value(ctx, d, OBJ_PART_DRAW); rc != ZK_OK) return rc;
  // The delay is byte_d times 500 ms, so a byte_d of 4 gives 2000 ms. The document is handed over
  // as a bare pointer and must live until the timer fires or is stopped.
  const uint16_t slot =
      cmd_timer_start_in(ctx, uint32_t(p.set->byte_d) * kDisplayUnitMs, 1, d, obj_imgflow_display_tick);
  if (slot == kNoTimer) return ZK_ERR_GENERAL;
  p.item->anim_timer = slot;
  p.item->img_display_flags |= OBJ_STEP_TIMED;
  return ZK_OK;
}

// The cast relies on obj_imgflow_after_show passing its DocumentRecord as the timer's argument; a
// timer started with anything else must not use this callback.
int32_t obj_imgflow_display_tick(void* argument) {
  return lay_item_apply_part_default(static_cast<DocumentRecord*>(argument));
}

// Steps forward by one place: first it ends a timed show, then it tries the next layer, then the
// first layer of the next page.
int obj_imgflow_next(ZkEngineContext* ctx, DocumentRecord* d) {
  imgtr::Picture p{};
  if (!d) return ZK_ERR_ARGUMENT;
  if (imgtr::current_page(ctx, d, &p) != ZK_OK) return ZK_ERR_GENERAL;
  if (p.item->img_display_flags & kTimedPending) {
    // A timed step is showing: it is cut short, not skipped.
    obj_item_stop_timer(ctx, p.item);
    // Cleared before the show, which may set flags again. Left set, they would make each further
    // call repeat this place and never move on.
    p.item->img_display_flags = 0;
    return obj_imgflow_show(ctx, d, OBJ_STEP_TIMER);
  }
  // In this mode the step does nothing and still reports success; obj_imgflow_prev does the same.
  if (p.item->page_image_mode == 1) return ZK_OK;
  ImagePlace target{};
  eng_place_init(&target, p.flow, p.item->img_page, -1, static_cast<uint8_t>(p.item->img_layer + 1), 0, 0, 0);
  // The test uses the unnarrowed sum, so layer 255 compares as 256 although the cast above has
  // turned it into 0.
  if (p.item->img_layer + 1u < p.page->layer_count) return obj_imgflow_goto(ctx, d, &target, OBJ_STEP_NEXT_LAYER);
  // The end of the flow is an error here even with img_wrap set, so going round in
  // obj_imgflow_goto is not reached from this function.
  if (p.item->img_page + 1u >= p.flow->img_page_count) return ZK_ERR_GENERAL;
  target.page = static_cast<uint16_t>(p.item->img_page + 1);
  target.layer = 0;
  return obj_imgflow_goto(ctx, d, &target, OBJ_STEP_NEXT_PAGE);
}

// Steps back by one place. Unlike obj_imgflow_next it does not look at a running timed show, whose
// timer is simply stopped by obj_imgflow_goto.
int obj_imgflow_prev(ZkEngineContext* ctx, DocumentRecord* d) {
  imgtr::Picture p{};
  if (!d) return ZK_ERR_ARGUMENT;
  if (imgtr::current_page(ctx, d, &p) != ZK_OK) return ZK_ERR_GENERAL;
  if (p.item->page_image_mode == 1) return ZK_OK;
  ImagePlace target{};
  eng_place_init(&target, p.flow, p.item->img_page, -1, static_cast<uint8_t>(p.item->img_layer - 1), 0, 0, 0);
  // On layer 0 the step goes to the page before, and 255 lets obj_imgflow_goto pick that page's
  // last layer. Page 0 has nothing before it and is refused.
  if (p.item->img_layer == 0) {
    if (p.item->img_page == 0) return ZK_ERR_GENERAL;
    target.page = static_cast<uint16_t>(p.item->img_page - 1);
    target.layer = 255;
  }
  return obj_imgflow_goto(ctx, d, &target, OBJ_STEP_BACK);
}

// Reads a page number from the upper three bytes of the id as base 62 digits, in the order 0-9,
// A-Z, a-z; the lowest byte is ignored. The characters 0, 1, A give 1 * 62 + 10 = 72. Any other
// character is an error.
int obj_imgflow_page_of_id(uint32_t id, uint16_t* out) {
  if (!out) return ZK_ERR_GENERAL;
  uint32_t page = 0;
  for (int shift = 24; shift >= 8; shift -= 8) {
    const uint32_t c = (id >> shift) & 0xFF;
    uint32_t digit = 0;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (c >= 'A' && c <= 'Z') digit = c - 'A' + 10;
    else if (c >= 'a' && c <= 'z') digit = c - 'a' + 36;
    else return ZK_ERR_GENERAL;
    page = page * 62 + digit;
  }
  // Three digits reach 238327, more than a page number holds: H31 is 65535 and still fits, H32
  // does not.
  if (page > 0xFFFF) return ZK_ERR_GENERAL;
  *out = static_cast<uint16_t>(page);
  return ZK_OK;
}

int32_t obj_imgflow_clamp_offset(int32_t offset, int32_t image, int32_t view) {
  // An image of 800 in a view of 600 has room -200, so its offset stays within -200 to 0 and no
  // edge comes inside the view. An image of 300 has room 300 and may lie anywhere from 0 to 300.
  const int64_t room = int64_t(view) - image;
  if (image > view) return static_cast<int32_t>(std::clamp<int64_t>(offset, room, 0));
  return static_cast<int32_t>(std::clamp<int64_t>(offset, 0, room));
}

int obj_imgflow_scroll(ZkEngineContext* ctx, DocumentRecord* d, int32_t image_w, int32_t image_h,
                       int32_t inline_delta, int32_t block_delta) {
  SectionItem* item = eng_current_item(ctx);
  int32_t w = 0, h = 0;
  if (!d || !item || imgtr::view_size(item, &w, &h) != ZK_OK) return ZK_ERR_GENERAL;
  int64_t x = item->img_scroll[0], y = item->img_scroll[1];
  // An axis takes the delta only when the image is larger than the view on it. Both offsets are
  // still clamped below, which also corrects an old offset after the view has changed size.
  if (w < image_w) x += inline_delta;
  if (h < image_h) y += block_delta;
  // The sum is kept in 64 bits and limited to the 32-bit range before the call, so a large delta
  // ends at the edge and does not wrap round.
  item->img_scroll[0] = imgtr::s16(obj_imgflow_clamp_offset(static_cast<int32_t>(std::clamp<int64_t>(x, INT32_MIN, INT32_MAX)), image_w, w));
  item->img_scroll[1] = imgtr::s16(obj_imgflow_clamp_offset(static_cast<int32_t>(std::clamp<int64_t>(y, INT32_MIN, INT32_MAX)), image_h, h));
  return ZK_OK;
}

// Odd steps push one way and even steps the other. An amplitude of 1000 gives 4000 / 508 = 7 on
// odd steps and -7 on even ones. Amplitudes from -126 to 126, zero included, give 1 or -1.
int32_t obj_shake_offset(int32_t amplitude, int32_t step) {
  const int64_t e = (step & 1) ? int64_t(amplitude) * 4 : -int64_t(amplitude) * 4;
  if (e > 507 || e < -507) return static_cast<int32_t>(e / 508);
  return (step & 1) ? 1 : -1;
}

namespace {

using zkflow::first_entry;
using zkflow::last_entry;

bool at_last_place(const imgtr::Picture& p) {
  // Adding 1 on the left avoids taking 1 from a count of zero, which would wrap in unsigned
  // arithmetic.
  return p.item->img_page + 1u >= p.flow->img_page_count && p.item->img_layer + 1u >= p.page->layer_count;
}

}  // namespace

int obj_imgflow_paging(ZkEngineContext* ctx, DocumentRecord* d, uint16_t* out) {
  if (!out) return ZK_ERR_GENERAL;
  *out = 0;
  imgtr::Picture p{};
  if (!d || imgtr::current_page(ctx, d, &p) != ZK_OK) return ZK_ERR_GENERAL;
  const uint8_t mode = p.flow->step_flags & 0x0F;
  const uint16_t shown = p.item->img_display_flags;
  const bool first = first_entry(p.item, p.flow), last = last_entry(p.item, p.flow);
  uint16_t flags = 0;
  // Back is offered anywhere but on the first layer of page 0. There it needs first_entry to be
  // false and a step mode of 1 or 2.
  if (p.item->img_page != 0 || p.item->img_layer != 0 || (!first && (mode == 1 || mode == 2)))
    flags |= OBJ_PAGE_BACK;
  // Before the last place forward is always offered. At the last place it depends on the entry:
  // the mask 0x0D lets modes 1 and 3 through, and display flag 0x04 counts only when last_entry is
  // false.
  if (!at_last_place(p) || (last && (shown & 0x23)) || (!last && ((mode & 0x0D) == 1 || (shown & 0x27))))
    flags |= OBJ_PAGE_FORWARD;
  *out = flags;
  return obj_flags_add_directions(d, out);
}

int obj_imgflow_edges(ZkEngineContext* ctx, DocumentRecord* d, int16_t* out) {
  if (!out) return ZK_ERR_GENERAL;
  imgtr::Picture p{};
  if (!d || imgtr::current_page(ctx, d, &p) != ZK_OK) return ZK_ERR_GENERAL;
  int16_t flags = 0;
  // Adds to what the caller already has in out, so that value must be set beforehand. Bit 0x01 is
  // the extra for the first entry and 0x02 for the last. A flow with a single place can get both
  // groups, 0x15 and 0x2A, which make 0x3F.
  if (p.item->img_page == 0 && p.item->img_layer == 0) flags |= first_entry(p.item, p.flow) ? 0x15 : 0x14;
  if (at_last_place(p) && !(p.item->img_display_flags & 0x23)) flags |= last_entry(p.item, p.flow) ? 0x2A : 0x28;
  *out = static_cast<int16_t>(*out | flags);
  return ZK_OK;
}

int obj_imgflow_load_request(ZkEngineContext* ctx, SectionItem* item, const DrawRequest* r) {
  if (!item || !r || !item->document) return ZK_ERR_ARGUMENT;
  DocumentRecord* d = item->document;
  imgtr::Picture p{};
  if (imgtr::current_page(ctx, d, &p) != ZK_OK || !p.page->base) return ZK_ERR_GENERAL;
  const ZkRect16 clip{r->to_clip[0], r->to_clip[1], r->to_clip[2], r->to_clip[3]};
  // A load still in the host's hands is no failure: the render draws only
  // what is decoded.
  if (r->to_point[0] != kDrawUnset) eng_image_load(ctx, p.page->base, d, &clip, 3);
  // Flag 0x08 says that the request includes the layers. Unlike the base image above, a failed
  // layer load is reported.
  if ((r->flags & 0x08) && lay_layerset_load_frames(ctx, p.set, d, r->to_point, 3) != ZK_OK) return ZK_ERR_GENERAL;
  return ZK_OK;
}

namespace {

// Raises what is decoded to level 2 and asks for the rest; false when
// something must still be decoded.
bool keep_or_load(ZkEngineContext* ctx, DocumentRecord* d, ZkImageHandle* base, LayerSet* set, const int16_t* point,
                  const int16_t* region) {
  const ZkRect16 rect{region[0], region[1], region[2], region[3]};
  uint32_t loaded = 0, ready = 0;
  bool all = true;
  // The base and the layers are handled separately, and a missing base does not end the function,
  // so one pass asks for everything that is absent.
  if (eng_image_is_loaded(ctx, base, d, &rect, &loaded) == ZK_OK && loaded) {
    eng_image_set_level(ctx, base, d, &rect, 2);
  } else {
    eng_image_load(ctx, base, d, &rect, 2);
    all = false;
  }
  if (lay_layerset_frames_ready(ctx, set, d, point, &ready) == ZK_OK && ready) {
    lay_layerset_keep_frames(ctx, set, d, point, 2);
  } else {
    lay_layerset_load_frames(ctx, set, d, point, 2);
    all = false;
  }
  return all;
}

// Runs the whole prefetch again from the item's present place. Parts decoded by then are only
// kept, and if the item has moved meanwhile the new place is the one prepared.
int prefetch_again(ZkEngineContext* ctx, DocumentRecord* d) {
  SectionItem* item = eng_current_item(ctx);
  if (!d || !item) return ZK_ERR_GENERAL;
  return obj_imgflow_prefetch_next(ctx, static_cast<ZkFlowRecord*>(item->flow), item);
}

}  // namespace

// Prepares the place after the current one without moving the item: the next layer of this page
// with the steps of the move to it, or else the first layer of the next page. While pictures are
// missing it registers itself to run again, and the colours are applied only in the pass that
// finds everything decoded.
int obj_imgflow_prefetch_next(ZkEngineContext* ctx, ZkFlowRecord* flow, SectionItem* item) {
  if (!flow || !item || !item->document) return ZK_ERR_ARGUMENT;
  // An item that is busy or held on its page is left alone, and that counts as success.
  if (item->img_pending || (item->anim_kind & 0x27) || item->page_image_mode == 1) return ZK_OK;
  DocumentRecord* d = item->document;
  imgtr::Picture p{};
  if (imgtr::current_page(ctx, d, &p) != ZK_OK || !p.page->base) return ZK_ERR_GENERAL;
  const uint32_t b = item->img_layer;
  if (b + 1 < p.page->layer_count) {
    LayerSet* next = p.page->layers[b + 1];
    if (!next) return ZK_ERR_GENERAL;
    int32_t k = 1;
    bool all = true;
    // A set with a speed may need several steps to reach the next one. If their number cannot be
    // found, k = -1 skips the loop, all stays true and only the next set's colour is prepared.
    if (p.set->repeat && lay_layerset_move_frames(ctx, d, p.page, b, b + 1, &k) != ZK_OK) k = -1;
    for (int32_t i = 1; i <= k; ++i) {
      // Checked at each step, as a long move may ask for many regions.
      if (obj_viewer_busy_check(ctx)) {
        if (ctx->globals && ctx->globals->viewer) ctx->globals->viewer->last_result = ZK_ERR_ABORTED;
        return ZK_ERR_GENERAL;
      }
      LayerMoveFrame frame{};
      if (lay_layerset_interpolate(ctx, item, p.page, b, b + 1, i, k, &frame) != ZK_OK) return ZK_ERR_GENERAL;
      // One missing step does not end the loop, so the regions of all later steps are asked for in
      // the same pass.
      if (!keep_or_load(ctx, d, p.page->base, p.set, frame.point, frame.region)) all = false;
    }
    if (!all) return eng_frame_record_set(item, prefetch_again, d);
    uint8_t rgb[3] = {0, 0, 0};
    if (eng_anim_background_color(d, flow, p.page, rgb) != ZK_OK) return ZK_ERR_GENERAL;
    // With more than one step the current set is seen during the move as well, so it needs the
    // background colour too.
    if (k > 1) lay_layerset_apply_color(ctx, p.set, imgtr::colour565(rgb));
    return lay_layerset_apply_color(ctx, next, imgtr::colour565(rgb));
  }
  // After the last page there is nothing to fetch, which is a success here and not the error that
  // obj_imgflow_next gives.
  if (item->img_page + 1u >= flow->img_page_count) return ZK_OK;
  AnimatedImage* page = nullptr;
  if (eng_object_page_get(ctx, d, flow, item->img_page + 1, &page) != ZK_OK || !page || !page->base ||
      !page->layers || page->layer_count == 0 || !page->layers[0])
    return ZK_ERR_GENERAL;
  int16_t point[2], region[4];
  if (lay_layerset_position_at(ctx, item, page, page->layers[0]->position, point, region) != ZK_OK)
    return ZK_ERR_GENERAL;
  if (!keep_or_load(ctx, d, page->base, page->layers[0], point, region))
    return eng_frame_record_set(item, prefetch_again, d);
  uint8_t rgb[3] = {0, 0, 0};
  if (eng_anim_background_color(d, flow, page, rgb) != ZK_OK) return ZK_ERR_GENERAL;
  return lay_layerset_apply_color(ctx, page->layers[0], imgtr::colour565(rgb));
}

int obj_imgflow_release(ZkEngineContext* ctx, SectionItem* item) {
  if (!item) return ZK_ERR_GENERAL;
  // The result is held back until the end, so the buffer and the pending fields are cleared even
  // when stopping the timer fails.
  const int rc = obj_item_stop_timer(ctx, item);
  if (item->blend) obj_pixbuf_free(ctx, item->blend);
  item->blend = nullptr;
  item->img_pending = nullptr;
  item->img_pending_document = nullptr;
  item->img_display_flags = 0;
  return rc;
}

int obj_imgflow_mark_request(ZkEngineContext* ctx, SectionItem* item, const DrawRequest* r) {
  if (!item || !r || !item->document) return ZK_ERR_ARGUMENT;
  imgtr::Picture p{};
  if (imgtr::current_page(ctx, item->document, &p) != ZK_OK || !p.page->base) return ZK_ERR_GENERAL;
  // A request without a base position has nothing to mark, layers included.
  if (r->to_point[0] == kDrawUnset) return ZK_OK;
  const ZkRect16 clip{r->to_clip[0], r->to_clip[1], r->to_clip[2], r->to_clip[3]};
  // Marks the same clip that obj_imgflow_load_request asks for, at the same level 3. The layers
  // follow only if the base succeeded, and any failure is returned as ZK_ERR_GENERAL.
  int rc = eng_image_set_level(ctx, p.page->base, item->document, &clip, 3);
  if (rc == ZK_OK && (r->flags & 0x08)) rc = lay_layerset_keep_frames(ctx, p.set, item->document, r->to_point, 3);
  return rc == ZK_OK ? ZK_OK : ZK_ERR_GENERAL;
}
