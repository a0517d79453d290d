// Engine timers: ten slots per context, advanced by one host tick that runs
// while any slot is started.
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkhost.h"

namespace {

constexpr uint16_t kNoSlot = 0xFFFF;
constexpr uint16_t kDefaultTickPeriod = 50;

ZkEngineContext* served_context() {
  EngineGlobalState* root = cmd_global_state();
  auto* served = root ? static_cast<EngineContentObject*>(root->served_object) : nullptr;
  return served ? served->context : nullptr;
}

EngineTimerSlot* slot_of(ZkEngineContext* ctx, uint16_t slot) {
  if (!ctx || slot < 1 || slot > kZkTimerSlots) return nullptr;
  return &ctx->timers[slot - 1];
}

void free_slot(EngineTimerSlot* s) { *s = EngineTimerSlot{0, 0, ZK_TIMER_FREE, 0, nullptr, nullptr}; }

void free_all(ZkEngineContext* ctx) {
  for (EngineTimerSlot& s : ctx->timers) free_slot(&s);
  ctx->tick_id = 0;
  ctx->timers_running = 0;
}

DocumentRecord* viewer_document(ZkEngineContext* ctx) {
  ViewerRecord* v = ctx && ctx->globals ? ctx->globals->viewer : nullptr;
  return v ? v->document : nullptr;
}

}  // namespace

uint16_t cmd_doc_tick_period(const DocumentRecord* document) {
  return document && document->tick_period ? document->tick_period : kDefaultTickPeriod;
}

int32_t cmd_doc_tick_period_set(DocumentRecord* document, uint16_t milliseconds) {
  // A period of 0 would divide by zero wherever ticks are counted.
  if (!document || milliseconds == 0) return ZK_ERR_ARGUMENT;
  document->tick_period = milliseconds;
  return ZK_OK;
}

uint16_t cmd_timer_ticks_for(uint32_t milliseconds, uint16_t period) {
  if (period == 0) period = kDefaultTickPeriod;
  uint64_t ticks = (uint64_t{milliseconds} + period / 2) / period;
  return ticks > 0xFFFF ? uint16_t{0xFFFF} : static_cast<uint16_t>(ticks);
}

int cmd_timers_reset(ZkEngineContext* ctx) {
  if (!ctx) return ZK_OK;
  if (ctx->timers_running || ctx->tick_id) xsw_host_tick_stop(ctx, ctx->tick_id);
  free_all(ctx);
  return ZK_OK;
}

int32_t cmd_timers_clear() {
  if (ZkEngineContext* ctx = served_context()) free_all(ctx);
  return ZK_OK;
}

uint16_t cmd_timer_start_in(ZkEngineContext* ctx, uint32_t milliseconds, uint16_t repeat, void* argument,
                            EngineTimerCallback callback) {
  DocumentRecord* document = viewer_document(ctx);
  if (!document) return kNoSlot;
  EngineTimerSlot* free = nullptr;
  uint16_t number = 0;
  for (uint16_t i = 0; i < kZkTimerSlots && !free; ++i)
    if (ctx->timers[i].state == ZK_TIMER_FREE) {
      free = &ctx->timers[i];
      number = static_cast<uint16_t>(i + 1);
    }
  // A full table changes nothing, the host tick included.
  if (!free) return kNoSlot;
  if (ctx->timers_running == 0) {
    if (ctx->tick_id) cmd_timers_reset(ctx);
    ctx->tick_id = xsw_host_tick_start(ctx);
  }
  free_slot(free);
  free->interval = cmd_timer_ticks_for(milliseconds, cmd_doc_tick_period(document));
  free->counter = 0;
  free->repeat = repeat;
  free->state = ZK_TIMER_RUNNING;
  free->argument = argument;
  free->callback = callback;
  ++ctx->timers_running;
  return number;
}

uint16_t cmd_timer_start(uint32_t milliseconds, uint16_t repeat, void* argument, EngineTimerCallback callback) {
  return cmd_timer_start_in(served_context(), milliseconds, repeat, argument, callback);
}

int32_t cmd_timer_stop_in(ZkEngineContext* ctx, uint16_t slot) {
  EngineTimerSlot* s = slot_of(ctx, slot);
  if (!s) return ZK_ERR_GENERAL;
  if (s->state == ZK_TIMER_FREE) return ZK_OK;
  free_slot(s);
  if (ctx->timers_running) {
    if (--ctx->timers_running == 0) {
      xsw_host_tick_stop(ctx, ctx->tick_id);
      ctx->tick_id = 0;
    }
  }
  return ZK_OK;
}

int32_t cmd_timer_stop(uint16_t slot) { return cmd_timer_stop_in(served_context(), slot); }

int32_t cmd_timer_pause_in(ZkEngineContext* ctx, uint16_t slot) {
  EngineTimerSlot* s = slot_of(ctx, slot);
  if (!s) return ZK_ERR_GENERAL;
  if (s->state == ZK_TIMER_RUNNING) s->state = ZK_TIMER_PAUSED;
  return ZK_OK;
}

int32_t cmd_timer_pause(uint16_t slot) { return cmd_timer_pause_in(served_context(), slot); }

int32_t cmd_timer_resume_in(ZkEngineContext* ctx, uint16_t slot) {
  EngineTimerSlot* s = slot_of(ctx, slot);
  if (!s) return ZK_ERR_GENERAL;
  if (s->state == ZK_TIMER_PAUSED) s->state = ZK_TIMER_RUNNING;
  return ZK_OK;
}

int32_t cmd_timer_resume(uint16_t slot) { return cmd_timer_resume_in(served_context(), slot); }

int32_t cmd_timer_set_interval_in(ZkEngineContext* ctx, uint16_t slot, uint32_t milliseconds) {
  EngineTimerSlot* s = slot_of(ctx, slot);
  DocumentRecord* document = viewer_document(ctx);
  if (!s || !document) return ZK_ERR_GENERAL;
  if (s->state != ZK_TIMER_FINISHED) {
    s->interval = cmd_timer_ticks_for(milliseconds, cmd_doc_tick_period(document));
    s->counter = 0;
  }
  return ZK_OK;
}

int32_t cmd_timer_set_interval(uint16_t slot, uint32_t milliseconds) {
  return cmd_timer_set_interval_in(served_context(), slot, milliseconds);
}

void cmd_timer_tick_in(ZkEngineContext* ctx) {
  if (!ctx || !ctx->globals) return;
  ZkEngineGlobals* g = ctx->globals;
  g->last_error = ZK_OK;
  ViewerRecord* viewer = g->viewer;
  if (!viewer || obj_viewer_busy_check(ctx) == 1) return;
  if (viewer->last_result != 0 || viewer->status_word == 1) return;
  DocumentRecord* document = viewer->document;
  if (!document || document->suspended == 1 || !eng_current_item(ctx)) return;

  for (uint16_t i = 0; i < kZkTimerSlots; ++i) {
    EngineTimerSlot* s = &ctx->timers[i];
    if (s->state != ZK_TIMER_RUNNING) continue;
    if (s->counter < 0xFFFF) ++s->counter;
    if (s->counter < s->interval) continue;
    if (s->repeat != 0 && s->repeat != kZkTimerUnlimited) --s->repeat;
    if (s->repeat == 0) s->state = ZK_TIMER_FINISHED;
    if (s->callback) {
      int32_t r = s->callback(s->argument);
      // The callback may have changed the page: judge by the item shown now.
      SectionItem* item = eng_current_item(ctx);
      bool tolerated = r == ZK_ERR_DECODE && item && item->resource_failure == 1;
      if (r != ZK_OK && !tolerated) {
        if (!item || !item->image_header) return;
        if (item->image_header->flags & 8) {
          // A failure the item cannot live with: nothing more runs.
          cmd_timer_stop_in(ctx, static_cast<uint16_t>(i + 1));
          cmd_timers_reset(ctx);
          g->last_error = ZK_OK;
          if (ViewerRecord* v = g->viewer) {
            v->status_word = 1;
            if (v->stop_callback) v->stop_callback(0);
          }
          return;
        }
      }
    }
    s->counter = 0;
  }
}

void cmd_timer_tick() { cmd_timer_tick_in(served_context()); }
