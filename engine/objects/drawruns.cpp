// The run walk of one line: inline element boxes, then run by run the
// backgrounds, highlight and link frames under it and its type's handler.
#include <algorithm>

#include "engine/bvf/zkbvf.h"
#include "engine/objects/drawing.h"
#include "engine/objects/zkobjects.h"

namespace {

// Paints one line of runs in two passes: first the inline element boxes of the whole line, so that
// no box covers text already drawn, then run by run the background or highlight followed by the
// handler for the run's kind. The walk hands each run its predecessor and that one's point, which
// lets backgrounds join across neighbours. Highlighted link runs gather in a list, and their
// frames are drawn when the link changes or the line ends. Document and item come from the
// context, and the document's redraw flags decide which runs take part.
constexpr ObjRunDrawHandler kRunHandlers[] = {
    obj_draw_char_run,   eng_text_run_draw,   eng_inline_object_draw, obj_draw_gaiji_run, obj_draw_rule_run,
    obj_draw_group_run,  obj_draw_ruby_group, obj_draw_gaiji_run,     obj_draw_object_run,
};

// The range check fits the table only while NODE_CHAR to NODE_MEDIA are nine consecutive kinds in
// table order; a kind added between them needs its own entry.
ObjRunDrawHandler handler_of(int32_t kind) {
  if (kind < NODE_CHAR || kind > NODE_MEDIA) return nullptr;
  return kRunHandlers[kind - NODE_CHAR];
}

// Character runs are not drawn into the top margin; objects, rules and
// plain groups are.
using objdraw::clipped_at_top;

bool chain_holds(const RefNode168* chain, const RefNode168* box) {
  for (; chain; chain = chain->next)
    if (chain == box) return true;
  return false;
}

ContentNode* run_at(RunList* runs, uint32_t i) { return static_cast<ContentNode*>(eng_ptrarray_get(&runs->items, i)); }

// Join test for plain backgrounds: the run joins when the previous one has a background, whatever
// its colour. The value 1 stands for no colour.
int has_background(const ContentNode*, const ContentNode* previous) {
  return previous && previous->background_colour != 1 ? 1 : 0;
}

// Each entry is a pool block of its own, so the entries are freed before the array that holds
// their pointers.
void drop_focus(ZkEngineContext* ctx, ZkPtrArray* focus) {
  for (uint32_t i = 0; i < eng_ptrarray_count(focus); ++i) eng_pool_free(&ctx->globals->pool, eng_ptrarray_get(focus, i));
  eng_ptrarray_free(ctx, focus);
}

using objdraw::frame_colour;

}  // namespace

// The recursion paints box->next before the box itself, so boxes further along the chain lie
// beneath. A box is painted once per line, from the first run that carries it, and reaches up to
// its end run or the end of the line.
int obj_draw_inline_box(ZkEngineContext* ctx, uint32_t host_value, RunList* runs, RefNode168* box, uint32_t index,
                        ContentNode* run, ContentNode* previous, int16_t block_start, int16_t block_end,
                        int16_t area_inline, int16_t)  {
  if (!box) return ZK_OK;
  if (box->next && obj_draw_inline_box(ctx, host_value, runs, box->next, index, run, previous, block_start, block_end,
                                       area_inline, 0) != ZK_OK)
    return ZK_ERR_GENERAL;
  if (previous && chain_holds(previous->chain, box)) return ZK_OK;  // painted with an earlier run
  DocumentRecord* d = eng_current_document(ctx);
  SectionItem* item = eng_current_item(ctx);
  if (!d || !item || !runs || !run) return ZK_ERR_GENERAL;
  BoxStyle copy{};
  bvf_boxstyle_copy(&copy, &box->style);
  // Radii pairs per corner: top right, bottom right, bottom left, top left.
  auto square = [&copy](int corner_a, int corner_b) {
    copy.radii[2 * corner_a] = copy.radii[2 * corner_a + 1] = 0;
    copy.radii[2 * corner_b] = copy.radii[2 * corner_b + 1] = 0;
  };
  // The box began on an earlier line: its start edge is dropped and the two left corners are made
  // square. Only the copy changes, as the style is shared by the box's other lines.
  if (index == 0 && box->start_run != run) {
    copy.edges[0] = BoxEdge{};
    square(3, 2);
  }
  const BoxEdge& start_edge = box->style.edges[0];
  const BoxEdge& end_edge = box->style.edges[1];
  const int32_t start_inset = start_edge.margin + start_edge.border_width + start_edge.padding;
  const int32_t end_inset = end_edge.margin + end_edge.border_width + end_edge.padding;
  // Both start at the opposite extreme and are pulled in by the runs. On a line of height 20, runs
  // at offset 4 with extent 10 and at offset 2 with extent 14 give top 2 and bottom 15, both
  // inclusive.
  int32_t top = runs->height - 1;
  int32_t bottom = 0;
  ContentNode* last = run;
  bool end_found = false;
  for (uint32_t i = index; i < eng_ptrarray_count(&runs->items); ++i) {
    ContentNode* r = run_at(runs, i);
    if (!r) break;
    top = std::min<int32_t>(top, r->cross_offset);
    bottom = std::max<int32_t>(bottom, r->cross_offset + r->cross_extent - 1);
    last = r;
    if (r == box->end_run) {
      end_found = true;
      break;
    }
  }
  // The end run is not on this line, so the box goes on: no end edge, and square right corners.
  if (!end_found) {
    copy.edges[1] = BoxEdge{};
    square(0, 1);
  }
  const BoxEdge& bs = box->style.edges[2];
  const BoxEdge& be = box->style.edges[3];
  // Inclusive coordinates within the line. With insets of 3, a first run at 10 and a last run at
  // 40 with extent 20, both with no extra, the box goes from 7 to 62.
  copy.inline_start = eng_saturate16(int64_t{run->inline_offset} - start_inset + run->extra);
  copy.inline_end =
      eng_saturate16(int64_t{end_inset} + last->inline_offset + last->extra + last->inline_extent - 1);
  copy.block_start = eng_saturate16(int64_t{top} - (bs.border_width + bs.padding));
  copy.block_end = eng_saturate16(int64_t{bottom} + be.border_width + be.padding);
  // The box is in line coordinates: the painter's range is too.
  (void)area_inline;
  const uint32_t origin = objdraw::box_origin(d, item, block_start);
  // Widened by border and padding plus one unit on each side, since the box reaches beyond its
  // runs. With border 1 and padding 2 on both sides, a range of 20 becomes -4 to 24.
  const int16_t from = eng_saturate16(-1 - (bs.border_width + bs.padding));
  const int16_t to = eng_saturate16(int64_t{block_end} - block_start + be.border_width + be.padding + 1);
  return bvf_canvas_draw_path(ctx, nullptr, &copy, origin, from, to) == ZK_OK ? ZK_OK : ZK_ERR_GENERAL;
}

int obj_draw_line_runs(ZkEngineContext* ctx, RunList* runs, int16_t clip_start, int16_t clip_end, int16_t* pos,
                       uint32_t dir_flags) {
  DocumentRecord* d = eng_current_document(ctx);
  if (!runs) return ZK_OK;
  if (d && (d->redraw_flags & OBJ_REDRAW_NO_RUNS)) return ZK_OK;
  SectionItem* item = eng_current_item(ctx);
  if (!pos || !ctx || !ctx->globals || !ctx->globals->viewer || !d || !item) return ZK_ERR_GENERAL;
  const uint32_t host_value = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(d->user_value));
  const uint32_t count = eng_ptrarray_count(&runs->items);
  const int16_t area_inline = item->area[0];
  const int16_t area_block = item->area[1];

  // Inline element boxes of the whole line come first.
  for (uint32_t i = 0; i < count; ++i) {
    ContentNode* run = run_at(runs, i);
    if (!run || !run->chain) continue;
    if (obj_draw_inline_box(ctx, host_value, runs, run->chain, i, run, i ? run_at(runs, i - 1) : nullptr,
                            eng_saturate16(int64_t{*pos} + clip_start), eng_saturate16(int64_t{*pos} + clip_end),
                            area_inline, area_block) != ZK_OK)
      return ZK_ERR_GENERAL;
  }

  // The width of 0 is deliberate input for the handlers: the glyph bitmap and ruby code then take
  // the item's own clip rectangle instead.
  const ZkRect16 clip_box{area_inline, area_block + item->margins[2], 0,
                          item->area[3] - item->margins[2] - item->margins[3]};
  const bool dirty_only = d->redraw_flags & OBJ_REDRAW_DIRTY_RUNS;
  const uint16_t page_colour = objdraw::page_background(d);
  ZkPtrArray focus{};
  if (eng_ptrarray_init(ctx, &focus, 5, 5) != ZK_OK) return ZK_ERR_GENERAL;
  ContentNode* link = nullptr;  // the link whose highlighted runs are collected
  // Once the list exists, errors go into rc instead of returning, so that drop_focus is reached on
  // every path.
  int rc = ZK_OK;
  // Reads link at the time of the call, so it has to run before link is replaced or cleared. After
  // an error it draws nothing.
  auto flush = [&]() {
    if (rc == ZK_OK && eng_ptrarray_count(&focus) > 0)
      rc = obj_draw_focus_frames(ctx, host_value, frame_colour(d, link), &focus, dir_flags);
  };
  ContentNode* prev = nullptr;
  uint32_t prev_point = 0;
  for (uint32_t n = 0; n < count && rc == ZK_OK; ++n) {
    ContentNode* run = run_at(runs, n);
    if (!run) {
      rc = ZK_ERR_GENERAL;
      break;
    }
    ContentNode* previous = prev;
    const uint32_t previous_point = prev_point;
    // Inline part in the low half, block part in the high half. Offset 12 in an area at 30 with
    // extra 2 gives 44; a line at 100 and cross offset 5 give 105.
    const uint32_t point =
        objdraw::pack(int64_t{run->inline_offset} + area_inline + run->extra, int64_t{*pos} + run->cross_offset);
    // Set before the skips below, so a run that is not drawn still counts as the neighbour of the
    // next one.
    prev = run;
    prev_point = point;
    // Runs without extent have nothing to paint, but a ruby group may still have readings to draw.
    if (run->inline_extent < 1 && run->kind != NODE_RUBY) continue;
    if ((d->redraw_flags & OBJ_REDRAW_ANIMATED) && run->kind != NODE_MEDIA && run->kind != NODE_OBJECT) continue;
    if (run->cross_offset > clip_end) {
      flush();
      continue;
    }
    if (dirty_only && run->dirty == 0) continue;
    const bool is_link = objdraw::is_link(run);
    // Runs with the same owner belong to one link and share its frames; a plain run or another
    // owner closes them.
    if (link && (!is_link || run->owner != link->owner)) {
      flush();
      link = nullptr;
    }
    const bool lit = objdraw::highlighted(run);
    if (is_link) {
      link = run;
      rc = obj_draw_run_background(ctx, host_value, dir_flags, frame_colour(d, run), run, point, previous,
                                   previous_point, kSpanNoStart, kSpanNoEnd, lay_runs_same_owner, &focus);
    } else if (!lit || run->kind == NODE_OBJECT || run->kind == NODE_MEDIA) {
      // The page background is not repainted in this mode, so the old picture of the run is
      // covered first. No previous run is passed, which keeps the fill from joining a neighbour.
      if (dirty_only) {
        const uint16_t under = (run->flags & 0x0004) && run->background_colour != 1
                                   ? static_cast<uint16_t>(run->background_colour)
                                   : page_colour;
        rc = obj_draw_run_background(ctx, host_value, dir_flags, under, run, point, nullptr, 0, kSpanNoStart,
                                     kSpanNoEnd, nullptr, &focus);
      }
      if (rc == ZK_OK && run->background_colour != 1)
        rc = obj_draw_run_background(ctx, host_value, dir_flags, static_cast<uint16_t>(run->background_colour), run,
                                     point, previous, previous_point, kSpanNoStart, kSpanNoEnd, has_background,
                                     &focus);
    } else {
      rc = obj_draw_run_highlight(ctx, host_value, dir_flags, run, point, kSpanNoStart, kSpanNoEnd, previous,
                                  previous_point, lay_runs_joinable);
      if (rc == ZK_OK && (run->flags & 0x0004))
        rc = obj_draw_highlight_gap(ctx, host_value, run, point, previous, previous_point, kSpanNoStart, kSpanNoEnd,
                                    lay_runs_joinable);
    }
    if (rc != ZK_OK) break;
    // A run above the top margin has already had its background; only its handler is left out, and
    // only for kinds that are clipped there.
    if (ObjRunDrawHandler handler = handler_of(run->kind);
        handler && (objdraw::high(point) >= area_block + item->margins[2] || !clipped_at_top(run->kind))) {
      if (handler(ctx, runs->measure_start, run, point, &clip_box, dir_flags, host_value, previous, previous_point) !=
          ZK_OK)
        rc = ZK_ERR_GENERAL;
    }
    // Runs passed over by an earlier continue keep their mark; obj_redraw_runs clears it
    // afterwards.
    run->dirty = 0;
  }
  // The last link of the line has no following run that would close it.
  if (link) flush();
  drop_focus(ctx, &focus);
  return rc == ZK_OK ? ZK_OK : ZK_ERR_GENERAL;
}
