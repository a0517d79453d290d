// Scrolling lines: a ticker whose content enters at the measure's end and
// repeats with a gap, moved 4 units by the document's 50 ms timer.
#include <algorithm>

#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/objects/drawing.h"
#include "engine/objects/zkobjects.h"

namespace {

// Draws lines whose content moves through the measure and drives that movement with one timer per
// document. obj_draw_scroll_line starts the timer, and obj_scroll_timer_tick adds the step to the
// offset of the scrolling lines and redraws the item, which leads back to the drawing. The tick
// just advances the offset; the drawing brings it back by a period once a copy has passed. The
// timer ends itself when the current item has no scrolling line left.
constexpr uint16_t kNoTimerBit = 0x0010;
constexpr uint16_t kScrollOnly = OBJ_REDRAW_NO_BACKGROUND | OBJ_REDRAW_NO_RUNS;
constexpr uint16_t kRefused = 0xFFFF;
constexpr int32_t kScrolling = 0x02;
constexpr int32_t kStep = 4;

ContentNode* run_at(RunList* runs, uint32_t i) { return static_cast<ContentNode*>(eng_ptrarray_get(&runs->items, i)); }

// Floated runs do not count: they stay in place, so a line with nothing else needs no timer.
bool has_content(RunList* runs) {
  for (uint32_t i = 0; i < eng_ptrarray_count(&runs->items); ++i)
    if (ContentNode* r = run_at(runs, i); r && !objdraw::floated(r)) return true;
  return false;
}

// The gap unit: half the glyph size of the writing mode plus the item's
// scroll spacing.
int32_t gap_unit(ZkEngineContext* ctx, const DocumentRecord* d, const SectionItem* item) {
  // With a glyph height of 24 and a spacing of 2 the unit is 14, and obj_draw_scroll_line leaves
  // four units, 56, between copies. If no glyph size is found, the spacing alone is used.
  int32_t w = 0, h = 0;
  const uint16_t size = d->style ? d->style->size_code : 0;
  if (eng_style_glyph_size(ctx, size, &w, &h) != ZK_OK) return item->scroll_spacing;
  return h / 2 + item->scroll_spacing;
}

// Gives null for a flow of another kind, which obj_scroll_timer_tick takes as nothing to scroll.
ZkFlowRecord* text_flow(SectionItem* item) {
  auto* header = item ? static_cast<ZkContentHeader*>(item->flow) : nullptr;
  if (!header || header->op_kind != 1) return nullptr;
  return reinterpret_cast<ZkFlowRecord*>(header);
}

}  // namespace

// Without force, a document stopped with 1 stays stopped, however often its lines are drawn.
int obj_scroll_timer_start(ZkEngineContext* ctx, DocumentRecord* document, int32_t force) {
  if (!document) return ZK_ERR_GENERAL;
  if (!force && document->scroll_stopped == 1) return ZK_OK;
  document->scroll_stopped = 0;
  // 0 means no timer, so several scrolling lines share the one that the first of them started. A
  // refused start leaves the 0 in place, and a later draw tries again.
  if (document->scroll_timer == 0) {
    const uint16_t slot = cmd_timer_start_in(ctx, 50, 0xFFFF, document, obj_scroll_timer_tick);
    if (slot != kRefused) {
      document->scroll_timer = slot;
      document->scroll_context = ctx;
    }
  }
  return ZK_OK;
}

int obj_scroll_timer_stop(ZkEngineContext* ctx, DocumentRecord* document, int32_t stopped) {
  if (!document) return ZK_ERR_GENERAL;
  document->redraw_flags &= static_cast<uint16_t>(~kScrollOnly);
  // A stop with 1 lasts until a forced start: a later stop with 0 does not weaken it. A stop with
  // 0, as the tick uses, lets the next draw start the timer again.
  if (document->scroll_stopped == 1) return ZK_OK;
  document->scroll_stopped = stopped;
  if (document->scroll_timer != 0) {
    cmd_timer_stop_in(ctx, static_cast<uint16_t>(document->scroll_timer));
    document->scroll_timer = 0;
  }
  return ZK_OK;
}

int obj_draw_scroll_line(ZkEngineContext* ctx, RunList* runs, int16_t, int16_t clip_end, int16_t* pos,
                         uint32_t dir_flags, LineRecord* line) {
  DocumentRecord* d = eng_current_document(ctx);
  SectionItem* item = eng_current_item(ctx);
  if (!runs || !pos || !line || !d || !item) return ZK_ERR_GENERAL;
  const uint32_t count = eng_ptrarray_count(&runs->items);
  if (!(d->redraw_flags & kNoTimerBit) && has_content(runs) && d->animation_mode[0] != 2)
    obj_scroll_timer_start(ctx, d, 0);
  const int16_t area_inline = item->area[0];
  const ZkRect16 whole{area_inline, item->area[1] + item->margins[2], 0,
                       item->area[3] - item->margins[2] - item->margins[3]};
  const uint32_t host_value = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(d->user_value));
  const bool animated = d->redraw_flags & OBJ_REDRAW_ANIMATED;

  // A floated object at the head of the line does not scroll. It is drawn at its own place, and
  // clearing to_draw keeps it from being drawn again until something sets it.
  if (!(d->redraw_flags & OBJ_REDRAW_NO_RUNS) && count > 0) {
    ContentNode* first = run_at(runs, 0);
    auto* object = objdraw::floated(first) ? reinterpret_cast<ObjectNode*>(first) : nullptr;
    if (object && object->to_draw != 0 && (!(d->redraw_flags & OBJ_REDRAW_DIRTY_RUNS) || first->dirty)) {
      const uint32_t at = objdraw::pack(int64_t{first->inline_offset} + first->extra + area_inline,
                                        int64_t{*pos} + first->cross_offset);
      if (ObjRunDrawHandler h = obj_run_handler(first->kind);
          h && h(ctx, runs->measure_start, first, at, &whole, dir_flags, host_value, nullptr, 0) != ZK_OK)
        return ZK_ERR_GENERAL;
      object->to_draw = 0;
    }
  }
  int32_t offset = runs->scroll_offset;
  // Nothing has entered the measure yet.
  if (offset == 0) return ZK_OK;
  const int32_t t = runs->pen - runs->measure_start;
  const int32_t m = runs->measure_end - runs->measure_start + 1;
  const int32_t g = gap_unit(ctx, d, item);
  if (t <= 0) return ZK_OK;
  const int64_t period = int64_t{t} + 4 * int64_t{g};
  // A period that is not positive would never end the copies: the
  // content is drawn once at its offset and the offset kept.
  if (period > 0 && int64_t{t} + m < offset) {
    offset = eng_saturate16(int64_t{offset} - 4 * int64_t{g} - t);
    runs->scroll_offset = static_cast<int16_t>(offset);
  }

  // The old position is painted over, including the spacing above the line. When just animated
  // objects are redrawn this must not happen, since the text would be erased and not drawn again.
  if (!animated && !d->page_image) {
    int32_t s = line->spacing_before + line->extra_before;
    if (s == 0 && !(dir_flags & 1)) s = 2;
    ZkRect16 band{runs->measure_start + area_inline, *pos - s, m, runs->height + s};
    const ZkRect16 area = objdraw::clip_rect(item);
    if (eng_rect_clip(&area, &band) && eng_fill_device_rect(ctx, &band, objdraw::page_background(d)) != ZK_OK)
      return ZK_ERR_GENERAL;
  }

  // Copies are cut to the measure, so content entering or leaving does not spill past its ends.
  const ZkRect16 measure{runs->measure_start + area_inline, item->area[1] + item->margins[2], m,
                         item->area[3] - item->margins[2] - item->margins[3]};
  // Each copy shows its links' background boxes and the reverse video of
  // its highlighted runs as the line itself does, without focus frames.
  ZkPtrArray focus{};
  if (eng_ptrarray_init(ctx, &focus, 4, 4) != ZK_OK) return ZK_ERR_GENERAL;
  const int32_t top = item->area[1] + item->margins[2];
  int rc = ZK_OK;
  // One round for each copy that has entered: with offset 400 and period 356, one stands at 400
  // and the next at 44.
  for (int64_t o = offset; o > 0 && rc == ZK_OK; o -= period) {
    const int64_t shift = int64_t{area_inline} + m - o;
    // Reset for each copy so that its first run is not joined to the last run of the copy before.
    ContentNode* previous = nullptr;
    uint32_t previous_point = 0;
    for (uint32_t i = 0; i < count && rc == ZK_OK; ++i) {
      ContentNode* r = run_at(runs, i);
      if (!r || objdraw::floated(r) || r->cross_offset > clip_end) continue;
      if (animated && r->kind != NODE_OBJECT && r->kind != NODE_MEDIA) continue;
      const uint32_t at = objdraw::pack(int64_t{r->inline_offset} + shift + r->extra, int64_t{*pos} + r->cross_offset);
      const bool object = r->kind == NODE_OBJECT || r->kind == NODE_MEDIA;
      if (objdraw::is_link(r))
        rc = obj_draw_run_background(ctx, host_value, dir_flags, objdraw::frame_colour(d, r), r, at, previous,
                                     previous_point, kSpanNoStart, kSpanNoEnd, lay_runs_same_owner, &focus);
      else if (objdraw::highlighted(r) && !object)
        rc = obj_draw_run_highlight(ctx, host_value, dir_flags, r, at, kSpanNoStart, kSpanNoEnd, previous,
                                    previous_point, lay_runs_joinable);
      if (rc != ZK_OK) break;
      ObjRunDrawHandler h = obj_run_handler(r->kind);
      if (h && (objdraw::high(at) >= top || !objdraw::clipped_at_top(r->kind)) &&
          h(ctx, runs->measure_start, r, at, &measure, dir_flags, host_value, nullptr, 0) != ZK_OK)
        rc = ZK_ERR_GENERAL;
      // Cleared so that the next copy does not start with the word left by this one; the host's
      // entry for an object is looked up by it.
      if (r->kind == NODE_OBJECT) reinterpret_cast<ObjectNode*>(r)->word = 0;
      previous = r;
      previous_point = at;
    }
    if (period <= 0) break;
  }
  // The frames collected for links are released undrawn, also after a failure.
  for (uint32_t i = 0; i < eng_ptrarray_count(&focus); ++i) eng_pool_free(&ctx->globals->pool, eng_ptrarray_get(&focus, i));
  eng_ptrarray_free(ctx, &focus);
  return rc == ZK_OK ? ZK_OK : ZK_ERR_GENERAL;
}

int32_t obj_scroll_timer_tick(void* argument) {
  auto* d = static_cast<DocumentRecord*>(argument);
  if (!d) return -1;
  ZkEngineContext* ctx = d->scroll_context;
  SectionItem* item = eng_current_item(ctx);
  // While another document is current the tick does nothing, but the timer goes on.
  if (!ctx || !item || eng_current_document(ctx) != d) return ZK_OK;
  ZkFlowRecord* flow = text_flow(item);
  CompositionState* state = flow ? flow->comp_state : nullptr;
  // Stopped with 0, so drawing a scrolling line later can start the timer again.
  if ((d->redraw_flags & kNoTimerBit) || !state || !state->lines || item->last_line < item->first_line)
    return obj_scroll_timer_stop(ctx, d, 0);
  bool any = false;
  for (int32_t n = item->first_line; n <= item->last_line; ++n) {
    uint32_t index = 0;
    if (lay_lines_find_number(state->lines, n, &index) != ZK_OK) continue;
    auto* line = static_cast<LineRecord*>(eng_ptrarray_get(state->lines, index));
    if (!line || !(line->runs.flags & kScrolling)) continue;
    // Saturated, as the offset is kept in 16 bits and is not wrapped until the line is drawn.
    line->runs.scroll_offset = eng_saturate16(int64_t{line->runs.scroll_offset} + kStep);
    any = true;
  }
  if (!any) return obj_scroll_timer_stop(ctx, d, 0);
  d->display_mark = 0;
  // With a page image the redraw is full; otherwise background and ordinary runs are left out, and
  // the scrolling lines clear their own band.
  if (d->page_image)
    d->redraw_flags &= static_cast<uint16_t>(~kScrollOnly);
  else
    d->redraw_flags |= kScrollOnly;
  const int rc = obj_item_redraw(ctx, item, 0, d->writing_mode);
  d->display_mark = 1;
  // Cleared whether or not the redraw worked, so the next ordinary one is complete.
  d->redraw_flags &= static_cast<uint16_t>(~kScrollOnly);
  return rc == ZK_OK ? ZK_OK : ZK_ERR_GENERAL;
}
