// The start of a move between two adjacent layer sets of an image-object
// page: the frame timer is started paused, and runs only once the images
// of every frame are decoded, so that no frame is drawn half-loaded.
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkengine.h"

namespace {

constexpr uint16_t kNoTimer = 0xFFFF;
constexpr uint16_t kDefaultFrameInterval = 50;
constexpr uint32_t kMoveRunning = 0x01;

uint16_t colour565(const uint8_t* rgb) {
  return static_cast<uint16_t>(((rgb[0] << 8) & 0xF800) | ((rgb[1] << 3) & 0x07E0) | (rgb[2] >> 3));
}

bool adjacent(uint32_t a, uint32_t b) { return a + 1 == b || b + 1 == a; }

// Stops the item's timer; the result of stopping, or -255 when it stopped.
int fail_stopping(ZkEngineContext* ctx, SectionItem* item) {
  int32_t r = ZK_OK;
  if (item->layer_timer != kNoTimer) r = cmd_timer_stop_in(ctx, item->layer_timer);
  item->layer_timer = kNoTimer;
  item->layer_flags &= ~kMoveRunning;
  return r != ZK_OK ? r : ZK_ERR_GENERAL;
}

}  // namespace

int lay_layer_move_start(ZkEngineContext* ctx, DocumentRecord* d) {
  if (!ctx || !ctx->globals || !d) return ZK_ERR_GENERAL;
  SectionItem* item = eng_current_item(ctx);
  auto* flow = item ? static_cast<ZkFlowRecord*>(item->flow) : nullptr;
  if (!flow || !(flow->header.kind_flags & 0x08) || item->layer_page != item->layer_page_shown) return ZK_ERR_GENERAL;
  const uint32_t from = item->layer_from, to = item->layer_to;
  if (!adjacent(from, to)) return ZK_ERR_GENERAL;
  AnimatedImage* page = nullptr;
  if (eng_object_page_get(ctx, d, flow, item->layer_page_shown, &page) != ZK_OK || !page) return ZK_ERR_GENERAL;
  if (from >= page->layer_count || to >= page->layer_count || !page->layers || !page->layers[from] ||
      !page->layers[to])
    return ZK_ERR_GENERAL;
  int32_t steps = 0;
  if (lay_layerset_move_frames(ctx, d, page, from, to, &steps) != ZK_OK || steps < 0) return ZK_ERR_GENERAL;

  if (item->layer_timer != kNoTimer) cmd_timer_stop_in(ctx, item->layer_timer);
  item->layer_timer = kNoTimer;
  const uint16_t interval = d->frame_interval ? d->frame_interval : kDefaultFrameInterval;
  const uint32_t ticks = static_cast<uint32_t>(steps) + 1;
  const uint16_t timer =
      cmd_timer_start_in(ctx, interval, static_cast<uint16_t>(ticks > 0xFFFE ? 0xFFFE : ticks), d,
                         obj_anim_layer_move_tick);
  if (timer == kNoTimer) return ZK_ERR_GENERAL;
  item->layer_timer = timer;
  item->layer_step = 0;
  item->layer_steps = steps;
  item->layer_flags |= kMoveRunning;
  if (cmd_timer_pause_in(ctx, timer) != ZK_OK) return fail_stopping(ctx, item);

  bool decoded = true;
  for (int32_t step = 1; step <= steps + 1; ++step) {
    if (obj_viewer_busy_check(ctx)) {
      if (ctx->globals->viewer) ctx->globals->viewer->abort_status = ZK_ERR_ABORTED;
      decoded = false;
      break;
    }
    LayerMoveFrame frame{};
    if (lay_layerset_interpolate(ctx, item, page, from, to, step, steps, &frame) != ZK_OK)
      return fail_stopping(ctx, item);
    if (step == 1 && lay_resource_levels_reset(ctx, item, &d->resources, nullptr) != ZK_OK)
      return fail_stopping(ctx, item);
    LayerSet* shown = page->layers[step == steps + 1 ? to : from];
    uint32_t ready = 0;
    if (lay_layerset_load_frames(ctx, shown, d, frame.point, step == 1 ? 3 : 2) != ZK_OK ||
        lay_layerset_ready_with_base(ctx, shown, d, frame.point, frame.region, &ready) != ZK_OK)
      return fail_stopping(ctx, item);
    if (!ready) decoded = false;
  }
  // Not everything decoded yet: the timer stays paused until it is.
  if (!decoded) return ZK_OK;
  uint8_t rgb[3] = {0, 0, 0};
  if (eng_anim_background_color(d, flow, page, rgb) != ZK_OK) return fail_stopping(ctx, item);
  const uint16_t colour = colour565(rgb);
  if (lay_layerset_apply_color(ctx, page->layers[from], colour) != ZK_OK ||
      lay_layerset_apply_color(ctx, page->layers[to], colour) != ZK_OK || cmd_timer_resume_in(ctx, timer) != ZK_OK)
    return fail_stopping(ctx, item);
  return ZK_OK;
}
