// The part values applied when a layer set of an image-object flow is shown:
// the draw, the shake, the page report, the timed effects and media. They
// live apart from the entry search so that binaries stepping entries do not
// pull in the page render and the progress queries.
#include <algorithm>
#include <cstring>

#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkengine.h"

namespace {

// Bits of a part value.
constexpr uint16_t kPartShake = 0x0004, kPartParagraphMode = 0x0008, kPartRequest02 = 0x0010,
                   kPartRequest08 = 0x0040, kPartFirstEffect = 0x0080, kPartMedia = 0x0100,
                   kPartSecondEffect = 0x0200;
// Returned by the timer start when no timer could be had.
constexpr uint16_t kNoTimer = 0xFFFF;
// A layer set with this value in byte_b does not shake, even if the part value asks for it.
constexpr uint8_t kNoShake = 0xFF;
// One unit of byte_c (shake) or byte_a (first effect) lasts this long.
constexpr uint32_t kShakeUnitMs = 500;
// The viewer's callback slots of the two timed effects and of media.
constexpr uint32_t kFirstEffectSlot = 1, kSecondEffectSlot = 2, kMediaSlot = 5;
// Indexed by strength 1 to 3; the caller's range check keeps entry 0 unused.
constexpr int32_t kStrengthMs[4] = {0, 100, 250, 500};

using FirstEffectFn = int32_t (*)(intptr_t duration, intptr_t, ZkEngineContext*);
using SecondEffectFn = int32_t (*)(intptr_t duration, intptr_t repeat_duration, intptr_t kind, intptr_t,
                                   ZkEngineContext*, DocumentStyle*);

// While this holds, neither timed effect is called and no media file is handed over; the draw and
// the page report still run.
bool suspended(const DocumentRecord* d) { return d->callbacks_suppressed != 0; }

// The item has one timer field, so a running timer is stopped before a new one takes its place.
// The animation fields are written only once the new timer exists.
int start_shake(ZkEngineContext* ctx, DocumentRecord* d, SectionItem* item, const LayerSet* set) {
  obj_item_stop_timer(ctx, item);
  // The fallback also keeps the division below from dividing by zero.
  const uint32_t tick = d->tick_period ? d->tick_period : 50;
  // A byte_c of 3 at a tick of 50 gives 1500 / 50 = 30 steps; a byte_c of 0 still gives one.
  const int64_t steps = std::max<int64_t>(1, int64_t(set->byte_c) * kShakeUnitMs / tick);
  // The timer is asked for one tick more than the steps, 31 for 30, capped so that the count fits
  // 16 bits.
  const uint16_t timer = cmd_timer_start_in(ctx, tick, static_cast<uint16_t>(std::min<int64_t>(steps + 1, 0xFFFE)),
                                            d, obj_anim_shake_tick);
  if (timer == kNoTimer) return ZK_ERR_GENERAL;
  item->anim_timer = timer;
  item->anim_step = 0;
  item->anim_count = static_cast<int32_t>(steps);
  // The bit is added, so other animation kinds already set on the item remain.
  item->anim_kind |= OBJ_ANIM_SHAKE;
  return ZK_OK;
}

// Tells the page-state notifier where the reader stands.
int report_page(ZkEngineContext* ctx, DocumentRecord* d, ZkFlowRecord* flow) {
  ViewerRecord* v = ctx->globals->viewer;
  auto notify = v ? reinterpret_cast<PageStateNotifier>(v->page_state_callback) : nullptr;
  if (!notify) return ZK_OK;
  uint16_t percent = 0;
  int32_t sum_a = 0, sum_b = 0;
  const bool keyed = d->search_key && d->search_key->key && d->search_key->key[0];
  // With a non-empty search key and flag 0x02 on the flow, the progress queries are skipped and
  // zeros are reported.
  if (!((flow->flag_word & 0x02) && keyed)) {
    // A failed progress query only reports zero; it does not stop the notification.
    if (obj_progress_percent(ctx, d, &percent) != ZK_OK) percent = 0;
    if (obj_imgflow_progress(ctx, d, &sum_a, &sum_b) != ZK_OK) sum_a = sum_b = 0;
  }
  uint16_t paging = 0;
  int16_t edges = 0;
  flow_op_paging_flags(ctx, &flow->header, d, &paging);
  if (!(d->style->direction & 0x01)) paging |= 0x0400;
  flow_op_edge_flags(ctx, &flow->header, d, &edges);
  PageStateRecord record{};
  record.edge_flags = edges;
  // The notifier's answer becomes the result, so anything but ZK_OK ends the caller before the
  // effects and media.
  return notify(percent, sum_a, sum_b, paging, &record, d->user_value);
}

// The host is called twice: first without a name, then with the file's name and size. The first
// call is made even if the name is empty or callbacks are suspended. The caller must have checked
// that set->audio is not null.
int start_media(ZkEngineContext* ctx, DocumentRecord* d, const LayerSet* set) {
  ViewerRecord* v = ctx->globals->viewer;
  auto cb = v ? reinterpret_cast<HostCallbackFn>(v->host_callbacks[kMediaSlot]) : nullptr;
  if (!cb) return ZK_OK;
  if (cmd_call_host_callback(ctx, cb, nullptr, 0, 1, 0) != ZK_OK) return ZK_ERR_GENERAL;
  const char* name = static_cast<const ObjMediaRef*>(set->audio)->file_name;
  if (!name || !name[0] || suspended(d)) return ZK_OK;
  const int32_t size = eng_resource_size(ctx, d->book_file, name);
  uint32_t units = 0;
  uint16_t* wide = eng_bytes_dup_utf16(ctx, reinterpret_cast<const uint8_t*>(name),
                                       static_cast<uint32_t>(std::strlen(name)), ENC_UTF8, &units);
  if (!wide) {
    ctx->globals->last_error = ZK_ERR_NO_MEMORY;
    return ZK_ERR_NO_MEMORY;
  }
  const int32_t r = cmd_call_host_callback(ctx, cb, wide, size < 0 ? -1 : size, 0, 0);
  // The UTF-16 name is freed as soon as the callback returns, whatever its result, so the buffer
  // lasts only for the call.
  eng_pool_free(&ctx->globals->pool, wide);
  return r == ZK_OK ? ZK_OK : ZK_ERR_GENERAL;
}

}  // namespace

// The steps run in a fixed order: position, shake, draw, page report, first effect, second effect,
// media. Each failure or nonzero callback result ends the call, and what was already done stays
// done.
int lay_item_apply_part_value(ZkEngineContext* ctx, DocumentRecord* d, uint16_t value) {
  if (!d) return ZK_ERR_ARGUMENT;
  if (!ctx || !ctx->globals || !d->style) return ZK_ERR_GENERAL;
  SectionItem* item = eng_current_item(ctx);
  auto* flow = item ? static_cast<ZkFlowRecord*>(item->flow) : nullptr;
  if (!flow || (flow->header.op_kind != 8 && !(flow->header.kind_flags & 0x08))) return ZK_ERR_GENERAL;
  AnimatedImage* page = nullptr;
  // The stored page and layer indices are checked against the loaded page before any timer or
  // drawing is touched.
  if (eng_object_page_get(ctx, d, flow, item->img_page, &page) != ZK_OK || !page || !page->layers ||
      item->img_layer >= page->layer_count || !page->layers[item->img_layer])
    return ZK_ERR_GENERAL;
  const LayerSet* set = page->layers[item->img_layer];

  int16_t point[2], clip[4];
  uint8_t flags = 0;
  if (value & kPartParagraphMode) {
    const uint32_t mode = d->writing_mode < 10 ? d->writing_mode : 0;
    // The image is shifted against the scroll: a scroll of 30 and 120 places it at -30 and -120,
    // clipped to the whole page.
    point[0] = eng_saturate16(-int32_t(item->img_scroll[0]));
    point[1] = eng_saturate16(-int32_t(item->img_scroll[1]));
    clip[0] = clip[1] = 0;
    clip[2] = item->page_sizes[mode];
    clip[3] = item->page_sizes[10 + mode];
    flags = 0x10;
  } else if (lay_layerset_position_at(ctx, item, page, set->position, point, clip) != ZK_OK) {
    return ZK_ERR_GENERAL;
  }
  // Decided once, because it also suppresses the page report after the draw.
  const bool shakes = (value & kPartShake) && set->byte_b != kNoShake;
  if (shakes && start_shake(ctx, d, item, set) != ZK_OK) return ZK_ERR_GENERAL;
  if (value & kPartRequest02) flags |= 0x02;
  if (value & kPartRequest08) flags |= 0x08;
  DrawRequest request{};
  if (obj_drawreq_init_image(&request, nullptr, nullptr, point, clip, flags) != ZK_OK) return ZK_ERR_GENERAL;
  if (int rc = obj_flow_render(ctx, &flow->header, item, &request); rc != ZK_OK) return rc;
  if (!shakes)
    if (int rc = report_page(ctx, d, flow); rc != ZK_OK) return rc;

  ViewerRecord* v = ctx->globals->viewer;
  // A byte_a of 1 to 5 lasts 500 to 2500 ms; values outside that range skip the effect without an
  // error.
  if ((value & kPartFirstEffect) && set->byte_a >= 1 && set->byte_a <= 5 && d->style->effect_switch[0] == 1 &&
      !suspended(d)) {
    if (auto cb = v ? reinterpret_cast<FirstEffectFn>(v->host_callbacks[kFirstEffectSlot]) : nullptr)
      if (int32_t r = cb(intptr_t(set->byte_a) * kShakeUnitMs, 0, ctx); r != 0) return r;
  }
  const uint8_t kind2 = set->pair[0], strength = set->pair[1];
  if ((value & kPartSecondEffect) && kind2 >= 1 && kind2 <= 5 && strength >= 1 && strength <= 3 &&
      d->style->effect_switch[1] == 1 && !suspended(d)) {
    if (auto cb = v ? reinterpret_cast<SecondEffectFn>(v->host_callbacks[kSecondEffectSlot]) : nullptr) {
      // A strength of 2 gives 250 ms, passed both as duration and as repeat duration.
      const int32_t ms = kStrengthMs[strength];
      if (int32_t r = cb(ms, ms, kind2, 0, ctx, d->style); r != 0) return r;
    }
  }
  if ((value & kPartMedia) && set->audio)
    if (int rc = start_media(ctx, d, set); rc != ZK_OK) return rc;
  return ZK_OK;
}

// The context comes from the globally served object, not from the argument. Without a served
// object, a context or a current item the call fails.
int lay_item_apply_part_default(DocumentRecord* d) {
  if (!d) return ZK_ERR_ARGUMENT;
  EngineGlobalState* root = cmd_global_state();
  auto* served = root ? static_cast<EngineContentObject*>(root->served_object) : nullptr;
  ZkEngineContext* ctx = served ? served->context : nullptr;
  SectionItem* item = ctx && ctx->globals ? eng_current_item(ctx) : nullptr;
  if (!item) return ZK_ERR_GENERAL;
  // Stopped here in any case, as the call below stops the timer only when the layer set shakes.
  obj_item_stop_timer(ctx, item);
  // 980 is 0x3D4: every part bit defined above except kPartParagraphMode, so the position comes
  // from the layer set and not from the scroll.
  return lay_item_apply_part_value(ctx, d, 980);
}
