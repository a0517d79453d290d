// The start of a move between two adjacent layer sets of an image-object
// page: the frame timer is started paused, and runs only once the images
// of every frame are decoded, so that no frame is drawn half-loaded.
#include <algorithm>

#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkengine.h"

namespace {

// The value of layer_timer while no timer is held. The result of cmd_timer_start_in is compared
// with it too, so a failed start is not stored as a handle.
constexpr uint16_t kNoTimer = 0xFFFF;
constexpr uint16_t kDefaultFrameInterval = 50;
constexpr uint32_t kMoveRunning = 0x01;

// Packs 8-bit red, green and blue into 5, 6 and 5 bits by dropping the low bits: 255, 128, 8 gives
// 0xF800 | 0x0400 | 0x0001 = 0xFC01.
uint16_t colour565(const uint8_t* rgb) {
  return static_cast<uint16_t>(((rgb[0] << 8) & 0xF800) | ((rgb[1] << 3) & 0x07E0) | (rgb[2] >> 3));
}

// Holds in either direction, for 2 and 3 as for 3 and 2, but not for equal numbers. Adding on both
// sides avoids subtracting from an unsigned zero.
bool adjacent(uint32_t a, uint32_t b) { return a + 1 == b || b + 1 == a; }

// Stops the item's timer; the result of stopping, or -255 when it stopped.
int fail_stopping(ZkEngineContext* ctx, SectionItem* item) {
  int32_t r = ZK_OK;
  if (item->layer_timer != kNoTimer) r = cmd_timer_stop_in(ctx, item->layer_timer);
  // The handle and the running bit go even when stopping failed, so the item is left without a
  // move in progress.
  item->layer_timer = kNoTimer;
  item->layer_flags &= ~kMoveRunning;
  return r != ZK_OK ? r : ZK_ERR_GENERAL;
}

}  // namespace

// Checks everything that can be checked first, then starts and pauses the timer, loads the images
// of each step and resumes the timer. ZK_OK therefore means either a running move or one whose
// timer is still paused.
int lay_layer_move_start(ZkEngineContext* ctx, DocumentRecord* d) {
  if (!ctx || !ctx->globals || !d) return ZK_ERR_GENERAL;
  SectionItem* item = eng_current_item(ctx);
  auto* flow = item ? static_cast<ZkFlowRecord*>(item->flow) : nullptr;
  if (!flow || (flow->header.op_kind != 8 && !(flow->header.kind_flags & 0x08)) ||
      item->layer_page != item->layer_page_shown)
    return ZK_ERR_GENERAL;
  const uint32_t from = item->layer_from, to = item->layer_to;
  if (!adjacent(from, to)) return ZK_ERR_GENERAL;
  AnimatedImage* page = nullptr;
  if (eng_object_page_get(ctx, d, flow, item->layer_page_shown, &page) != ZK_OK || !page) return ZK_ERR_GENERAL;
  if (from >= page->layer_count || to >= page->layer_count || !page->layers || !page->layers[from] ||
      !page->layers[to])
    return ZK_ERR_GENERAL;
  int32_t steps = 0;
  if (lay_layerset_move_frames(ctx, d, page, from, to, &steps) != ZK_OK || steps < 0) return ZK_ERR_GENERAL;

  // A timer left from an earlier move goes first. The handle is cleared here because the start
  // below can still fail and return.
  if (item->layer_timer != kNoTimer) cmd_timer_stop_in(ctx, item->layer_timer);
  item->layer_timer = kNoTimer;
  const uint16_t interval = d->frame_interval ? d->frame_interval : kDefaultFrameInterval;
  // There is one tick more than the in-between steps, the last one landing on the target set: 4
  // steps make 5 ticks. The count is passed in 16 bits, so it is capped at 0xFFFE.
  const uint32_t ticks = static_cast<uint32_t>(steps) + 1;
  const uint16_t timer =
      cmd_timer_start_in(ctx, interval, static_cast<uint16_t>(ticks > 0xFFFE ? 0xFFFE : ticks), d,
                         obj_anim_layer_move_tick);
  if (timer == kNoTimer) return ZK_ERR_GENERAL;
  item->layer_timer = timer;
  item->layer_step = 0;
  item->layer_steps = steps;
  item->layer_flags |= kMoveRunning;
  // Paused before any image is loaded. From here on a timer exists, so failures leave through
  // fail_stopping.
  if (cmd_timer_pause_in(ctx, timer) != ZK_OK) return fail_stopping(ctx, item);

  bool decoded = true;
  for (int32_t step = 1; step <= steps + 1; ++step) {
    // An abort is not reported as a failure here: it is noted in the viewer, and the timer stays
    // paused.
    if (obj_viewer_busy_check(ctx)) {
      if (ctx->globals->viewer) ctx->globals->viewer->abort_status = ZK_ERR_ABORTED;
      decoded = false;
      break;
    }
    LayerMoveFrame frame{};
    if (lay_layerset_interpolate(ctx, item, page, from, to, step, steps, &frame) != ZK_OK)
      return fail_stopping(ctx, item);
    // Done once, before the first load; a reset in a later step would come after images of this
    // move were already loaded.
    if (step == 1 && lay_resource_levels_reset(ctx, item, &d->resources, nullptr) != ZK_OK)
      return fail_stopping(ctx, item);
    // Steps 1 to steps show the set being left; only the extra last step shows the target set.
    LayerSet* shown = page->layers[step == steps + 1 ? to : from];
    uint32_t ready = 0;
    if (lay_layerset_load_frames(ctx, shown, d, frame.point, step == 1 ? 3 : 2) != ZK_OK ||
        lay_layerset_ready_with_base(ctx, shown, d, frame.point, frame.region, &ready) != ZK_OK)
      return fail_stopping(ctx, item);
    // One unready frame keeps the timer paused, but the loop goes on so that the later frames are
    // loaded as well.
    if (!ready) decoded = false;
  }
  // Not everything decoded yet: the timer stays paused until it is.
  if (!decoded) return ZK_OK;
  uint8_t rgb[3] = {0, 0, 0};
  if (eng_anim_background_color(d, flow, page, rgb) != ZK_OK) return fail_stopping(ctx, item);
  // Both sets get the page's background colour before the timer resumes, since the ticks that
  // follow can show either.
  const uint16_t colour = colour565(rgb);
  if (lay_layerset_apply_color(ctx, page->layers[from], colour) != ZK_OK ||
      lay_layerset_apply_color(ctx, page->layers[to], colour) != ZK_OK || cmd_timer_resume_in(ctx, timer) != ZK_OK)
    return fail_stopping(ctx, item);
  return ZK_OK;
}

namespace {

// The part of a bitmap (shown size) inside a clip, as a rectangle of the bitmap.
bool clip_bitmap(int32_t w, int32_t h, const ZkRect16& clip, ZkRect16* out) {
  // Worked in 64 bits so that clip.x + clip.width cannot overflow. A bitmap 100 wide with a clip
  // at -20 of width 50 keeps columns 0 to 29.
  const int64_t x0 = clip.x > 0 ? clip.x : 0, y0 = clip.y > 0 ? clip.y : 0;
  const int64_t x1 = std::min<int64_t>(w, int64_t(clip.x) + clip.width);
  const int64_t y1 = std::min<int64_t>(h, int64_t(clip.y) + clip.height);
  if (clip.width <= 0 || clip.height <= 0 || x1 <= x0 || y1 <= y0) return false;
  *out = ZkRect16{int32_t(x0), int32_t(y0), int32_t(x1 - x0), int32_t(y1 - y0)};
  return true;
}

}  // namespace

int lay_image_place(ZkEngineContext* ctx, DocumentRecord*, ResourceRef* image, ZkPoint16 point, const ZkRect16* clip,
                    BlendBuffer* area) {
  if (!ctx || !image || !clip || !area) return ZK_ERR_GENERAL;
  const BlendBuffer* b = image->data;
  if (!b || b->key == -1 || !b->pixels) return ZK_ERR_GENERAL;
  // A half bitmap is stored at half its shown size, so 40 stored pixels count as 80; the clip and
  // the point are in shown pixels.
  const int32_t shown_w = b->half ? 2 * b->width : b->width, shown_h = b->half ? 2 * b->height : b->height;
  ZkRect16 part{};
  if (!clip_bitmap(shown_w, shown_h, *clip, &part)) return ZK_OK;
  // The cut-off part moves the target along with it, so the visible pixels land where they would
  // in an uncut drawing.
  int64_t x = int64_t(point.x) + part.x, y = int64_t(point.y) + part.y;
  if (b->half) {
    // Doubled bitmaps start on even pixels.
    x &= ~int64_t(1), y &= ~int64_t(1);
    part.x &= ~1, part.y &= ~1;
  }
  // Cut at the area's edges.
  if (x < 0) part.x -= int32_t(x), part.width += int32_t(x), x = 0;
  // What lies above the area is skipped in the bitmap too: y = -8 with height 20 becomes y = 0,
  // part.y + 8 and height 12. The far edges are cut afterwards, from the shortened size.
  if (y < 0) part.y -= int32_t(y), part.height += int32_t(y), y = 0;
  if (x + part.width > area->width) part.width = int32_t(area->width - x);
  if (y + part.height > area->height) part.height = int32_t(area->height - y);
  if (part.width <= 0 || part.height <= 0) return ZK_OK;
  return eng_pixbuf_copy_rect(ctx, b, part, area, ZkPoint16{int32_t(x), int32_t(y)}) == ZK_OK ? ZK_OK
                                                                                             : ZK_ERR_GENERAL;
}

// Places the layers in array order, so later ones land on top. The first failure ends the walk,
// with the earlier layers already drawn.
int lay_layer_group_place(ZkEngineContext* ctx, void*, LayerSet* group, ZkPoint16 point, DocumentRecord* d,
                          ZkFlowRecord*, BlendBuffer* area) {
  if (!ctx || !group || !d || !area) return ZK_ERR_ARGUMENT;
  SectionItem* item = eng_current_item(ctx);
  if (!item) return ZK_ERR_GENERAL;
  const ZkRect16 page{0, 0, item->page_width, item->page_height};
  for (uint32_t i = 0; i < group->frame_count; ++i) {
    ZkImageHandle* layer = group->frames ? group->frames[i] : nullptr;
    if (!layer || !layer->target) return ZK_ERR_GENERAL;
    // Offsets are stored as x, y pairs; without them each layer sits at the point itself. For a
    // layer at x = 30 on a page 240 wide, the clip below starts at -30 and so ends at bitmap
    // column 209.
    const ZkPoint16 at{point.x + (group->offsets ? group->offsets[2 * i] : 0),
                       point.y + (group->offsets ? group->offsets[2 * i + 1] : 0)};
    // The page box, relative to the layer's position.
    const ZkRect16 clip{page.x - at.x, page.y - at.y, page.width, page.height};
    int r;
    if (layer->kind == kImageTiled) {
      const ZkRect16 target{at.x, at.y, area->width - at.x, area->height - at.y};
      r = lay_tiles_draw(ctx, d, static_cast<TiledImage*>(layer->target), &target, &clip, nullptr);
    } else {
      r = lay_image_place(ctx, d, static_cast<ResourceRef*>(layer->target), at, &clip, area);
    }
    if (r != ZK_OK) return r;
  }
  return ZK_OK;
}
