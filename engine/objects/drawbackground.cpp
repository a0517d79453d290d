// What the run walk paints under a run: background boxes, the reverse-video
// box of a highlighted run, the gap to the previous run, and focus frames
// around the highlighted runs of a link.
#include <algorithm>
#include <new>

#include "engine/objects/drawing.h"
#include "engine/objects/zkobjects.h"

using objdraw::high;
using objdraw::low;

namespace {

SectionItem* item_of(ZkEngineContext* ctx) { return eng_current_item(ctx); }

// A bound other than "none" is relative to the area's inline origin.
int32_t bound(const SectionItem* item, int32_t value, int32_t none) {
  // The "none" value is also recognised in its 16-bit form and passed on in full width, since
  // shifting it would turn it into a real bound. With an area origin of 30, a bound of 12 becomes
  // 42.
  if (value == none || value == static_cast<int16_t>(none)) return none;
  return value + item->area[0];
}

// Both ends are inclusive, along the line (i0 to i1) and across it (b0 to b1), so sizes need a
// plus one: i0 10 and i1 19 make a box 10 wide.
struct Span {
  int32_t i0, i1, b0, b1;
};

// Only the inline half of previous_point is used. The bounds come in relative to the area and are
// made absolute here, to match the packed points.
int span_of(ZkEngineContext* ctx, const SectionItem* item, ContentNode* run, uint32_t point, ContentNode* previous,
            uint32_t previous_point, int32_t start_bound, int32_t end_bound, ObjRunJoin join, Span* out) {
  return lay_run_span_at(ctx, run, point, previous, low(previous_point), bound(item, start_bound, kSpanNoStart),
                         bound(item, end_bound, kSpanNoEnd), join, &out->i0, &out->i1, &out->b0, &out->b1);
}

// The span cut to the drawing area; false when nothing is left.
bool clipped(const SectionItem* item, const Span& s, ZkRect16* out) {
  *out = ZkRect16{s.i0, s.b0, s.i1 - s.i0 + 1, s.b1 - s.b0 + 1};
  const ZkRect16 clip = objdraw::clip_rect(item);
  return eng_rect_clip(&clip, out) != 0;
}

// Italic text gets slanted fills under it, as its glyphs are slanted.
bool italic(const ContentNode* run) {
  constexpr uint16_t kItalic = 0x0002;
  const FontRecord* style = obj_run_style(run);
  return style && (style->flags & kItalic);
}

int fill(ZkEngineContext* ctx, const ContentNode* run, const ZkRect16& r, uint16_t colour, uint32_t dir_flags) {
  if (italic(run)) {
    // The slant argument is true only when bit 0 of dir_flags and the run's glyph flag 0x02 are
    // both clear; fill_gap goes by dir_flags alone.
    const bool upright = run && (run->glyph_flags & 0x02);
    return eng_fill_slanted_rect(ctx, &r, colour, !(dir_flags & 1) && !upright) == ZK_OK ? ZK_OK : ZK_ERR_GENERAL;
  }
  return eng_fill_device_rect(ctx, &r, colour) == ZK_OK ? ZK_OK : ZK_ERR_GENERAL;
}

// The gap between the previous run's end and the span's start, over the
// span's block range; the spacing rule leaves it open (1, 2) or slants it (3).
int fill_gap(ZkEngineContext* ctx, const ContentNode* run, const ContentNode* previous, uint32_t previous_point,
             const Span& s, uint16_t colour, uint32_t dir_flags) {
  // The callers have checked that previous is not null. Its end is exclusive: a run at 40 with an
  // extent of 25 ends at 65, so a span starting at 70 leaves a gap of 5 units. Runs that touch or
  // overlap leave nothing to fill.
  const int32_t from = low(previous_point) + previous->inline_extent;
  if (s.i0 - from <= 0) return ZK_OK;
  const int spacing = lay_run_pair_spacing(ctx, run, previous, nullptr, nullptr);
  if (spacing == 1 || spacing == 2) return ZK_OK;
  ZkRect16 gap{from, s.b0, s.i0 - from, s.b1 - s.b0 + 1};
  const ZkRect16 clip = objdraw::clip_rect(item_of(ctx));
  if (!eng_rect_clip(&clip, &gap)) return ZK_OK;
  const int rc = spacing == 3 ? eng_fill_slanted_rect(ctx, &gap, colour, !(dir_flags & 1))
                              : eng_fill_device_rect(ctx, &gap, colour);
  return rc == ZK_OK ? ZK_OK : ZK_ERR_GENERAL;
}

// The list owns its rectangles, so each one goes back to the pool before the array that points to
// them is released.
void free_rects(ZkEngineContext* ctx, ZkPtrArray* list) {
  for (uint32_t i = 0; i < eng_ptrarray_count(list); ++i) eng_pool_free(&ctx->globals->pool, eng_ptrarray_get(list, i));
  eng_ptrarray_free(ctx, list);
}

}  // namespace

// The corners are packed points, inline part in the low half and block part in the high half, and
// both are inclusive: (10, 5) and (29, 14) make a box 20 by 10. A box wholly outside the area
// counts as success.
int obj_fill_clipped_rect(ZkEngineContext* ctx, uint32_t, uint32_t top_left, uint32_t bottom_right, uint16_t colour,
                          uint32_t) {
  SectionItem* item = item_of(ctx);
  if (!item) return ZK_ERR_GENERAL;
  ZkRect16 r{low(top_left), high(top_left), low(bottom_right) - low(top_left) + 1,
             high(bottom_right) - high(top_left) + 1};
  const ZkRect16 clip = objdraw::clip_rect(item);
  if (!eng_rect_clip(&clip, &r)) return ZK_OK;
  return eng_fill_device_rect(ctx, &r, colour) == ZK_OK ? ZK_OK : ZK_ERR_GENERAL;
}

// Paints a plain run's background, or passes a highlighted run to obj_add_focus_rect, which fills
// the box and records it. The span is clipped first in both cases, so a run with nothing inside
// the area is neither painted nor recorded. The focus array is needed only for highlighted runs.
int obj_draw_run_background(ZkEngineContext* ctx, uint32_t host_value, uint32_t dir_flags, uint16_t colour,
                            ContentNode* run, uint32_t point, ContentNode* previous, uint32_t previous_point,
                            int32_t start_bound, int32_t end_bound, ObjRunJoin join, ZkPtrArray* focus) {
  SectionItem* item = item_of(ctx);
  if (!item || !run) return ZK_ERR_GENERAL;
  if (run->inline_extent <= 0 || run->cross_extent <= 0) return ZK_OK;
  Span s{};
  if (span_of(ctx, item, run, point, previous, previous_point, start_bound, end_bound, join, &s) != ZK_OK)
    return ZK_ERR_GENERAL;
  if (s.b0 < 0 && s.b1 < 0) return ZK_OK;
  ZkRect16 r{};
  if (!clipped(item, s, &r)) return ZK_OK;
  // The start and end bounds are not passed on; the focus rectangle is measured from the run's own
  // point and extent.
  if (objdraw::highlighted(run))
    return obj_add_focus_rect(ctx, host_value, dir_flags, colour, run, point, previous, previous_point, join, focus);
  return fill(ctx, run, r, colour, dir_flags);
}

namespace {

// A group highlighted child by child: each child at the group's point plus
// its offsets, with the group's flags but its own highlight bit; a ruby
// group's first and last child reach to the group's inline edges.
int highlight_children(ZkEngineContext* ctx, uint32_t host_value, uint32_t dir_flags, ContentNode* group,
                       uint32_t point, ContentNode* previous, uint32_t previous_point, ObjRunJoin join) {
  SectionItem* item = item_of(ctx);
  auto* g = reinterpret_cast<GroupNode*>(group);
  const uint32_t count = eng_ptrarray_count(&g->children);
  const bool ruby = group->kind == NODE_RUBY;
  // span_of adds the area origin to each bound, so it is taken off here first. With an origin of
  // 30, a group at 50 that is 40 wide gives 20 and 59, which become 50 and 89 again.
  const int32_t group_start = low(point) - item->area[0];
  const int32_t group_end = group_start + group->inline_extent - 1;
  const ZkRect16 clip = objdraw::clip_rect(item);
  for (uint32_t k = 0; k < count; ++k) {
    auto* child = static_cast<ContentNode*>(eng_ptrarray_get(&g->children, k));
    if (!child || child->inline_extent <= 0 || child->cross_extent <= 0 || !objdraw::highlighted(child)) continue;
    const uint32_t at = objdraw::pack(int64_t{low(point)} + child->inline_offset, int64_t{high(point)} + child->cross_offset);
    const int32_t b0 = high(at), b1 = b0 + child->cross_extent - 1;
    if (b1 < clip.y || b0 > clip.y + clip.height - 1) continue;  // outside the area's block range
    // The flags are changed in the node itself, so the saved value must be back before any return.
    // Group flags 0x0008 and child flags 0x0001 give 0x0009 for the length of the call.
    const int32_t saved = child->flags;
    child->flags = (group->flags & ~0x0001) | (saved & 0x0001);
    const int32_t start = ruby && k == 0 ? group_start : kSpanNoStart;
    const int32_t end = ruby && k + 1 == count ? group_end : kSpanNoEnd;
    // This is a recursion: a child that is a group with children can be split again in the same
    // way.
    const int rc = obj_draw_run_highlight(ctx, host_value, dir_flags, child, at, start, end, previous, previous_point,
                                          join);
    child->flags = saved;
    if (rc != ZK_OK) return rc;
  }
  return ZK_OK;
}

}  // namespace

// Paints the reverse-video box under a run in the run's text colour, then the gap in front of it.
// A group may be split up instead, and its children come back through here one at a time, each
// with its own point.
int obj_draw_run_highlight(ZkEngineContext* ctx, uint32_t host_value, uint32_t dir_flags, ContentNode* run,
                           uint32_t point, int32_t start_bound, int32_t end_bound, ContentNode* previous,
                           uint32_t previous_point, ObjRunJoin join) {
  SectionItem* item = item_of(ctx);
  DocumentRecord* d = eng_current_document(ctx);
  if (!item || !d || !run) return ZK_ERR_GENERAL;
  if (run->kind == NODE_RUBY || run->kind == NODE_GROUP) {
    auto* g = reinterpret_cast<GroupNode*>(run);
    const bool children = eng_ptrarray_count(&g->children) > 0;
    const bool lit_previous = previous && objdraw::highlighted(previous);
    // A ruby group with children is split in every case. A plain group is filled as one box only
    // when both it and the run before it are highlighted. A group without children goes on to the
    // single fill below.
    if (children && (run->kind == NODE_RUBY || !objdraw::highlighted(run) || !lit_previous))
      return highlight_children(ctx, host_value, dir_flags, run, point, previous, previous_point, join);
  }
  if (run->inline_extent <= 0 || run->cross_extent <= 0) return ZK_OK;
  Span s{};
  if (span_of(ctx, item, run, point, previous, previous_point, start_bound, end_bound, join, &s) != ZK_OK)
    return ZK_ERR_GENERAL;
  ZkRect16 r{};
  if (run->kind == NODE_TEXT_RUN) {
    // The characters highlight themselves; only the room before the first
    // one is filled here, when that character is highlighted.
    auto* text = reinterpret_cast<TextRunNode*>(run);
    if (text->glyph_count > 0 && text->glyphs && (text->glyphs[0].flags & 0x01)) {
      const int32_t first = low(point) + text->glyphs[0].inline_pos;
      // With the run at 50, its first glyph at 4 and a span starting at 48, the glyph begins at 54
      // and the head covers 48 to 53.
      if (first > s.i0) {
        Span head{s.i0, first - 1, s.b0, s.b1};
        if (clipped(item, head, &r) && fill(ctx, run, r, objdraw::text_colour(d, run), dir_flags) != ZK_OK)
          return ZK_ERR_GENERAL;
      }
    }
  } else if (clipped(item, s, &r) && fill(ctx, run, r, objdraw::text_colour(d, run), dir_flags) != ZK_OK) {
    return ZK_ERR_GENERAL;
  }
  // The gap from an unhighlighted previous run is given the page
  // background, unless a background picture shows through there.
  auto* flow = static_cast<ZkContentHeader*>(item->flow);
  // Only the step from a plain run to a highlighted one has a gap to restore. Bit 0 of op_kind is
  // tested before the cast, because image_ref is read from the flow record.
  if (previous && !objdraw::highlighted(previous) && objdraw::highlighted(run) && flow && (flow->op_kind & 1)) {
    const ResourceRef* image = reinterpret_cast<ZkFlowRecord*>(flow)->image_ref;
    // A key of -1 counts as no picture, just like a missing reference or missing data.
    if (!(image && image->data && image->data->key != -1))
      return fill_gap(ctx, run, previous, previous_point, s, objdraw::page_background(d), dir_flags);
  }
  return ZK_OK;
}

// Fills the gap alone and leaves the run itself unpainted. It acts on the same step from plain to
// highlighted as obj_draw_run_highlight, but uses the run's background colour; the value 1 means
// that none is set and selects the page background.
int obj_draw_highlight_gap(ZkEngineContext* ctx, uint32_t, ContentNode* run, uint32_t point, ContentNode* previous,
                           uint32_t previous_point, int32_t start_bound, int32_t end_bound, ObjRunJoin join) {
  SectionItem* item = item_of(ctx);
  DocumentRecord* d = eng_current_document(ctx);
  if (!item || !d || !run) return ZK_ERR_GENERAL;
  if (!previous || objdraw::highlighted(previous) || !objdraw::highlighted(run)) return ZK_OK;
  if (run->inline_extent <= 0 || run->cross_extent <= 0) return ZK_OK;
  Span s{};
  if (span_of(ctx, item, run, point, previous, previous_point, start_bound, end_bound, join, &s) != ZK_OK)
    return ZK_ERR_GENERAL;
  const uint16_t colour =
      run->background_colour != 1 ? static_cast<uint16_t>(run->background_colour) : objdraw::page_background(d);
  // With zero for dir_flags, a slanted gap gets the slant argument as true whatever the writing
  // direction.
  return fill_gap(ctx, run, previous, previous_point, s, colour, 0);
}

// Fills the run's box at once and notes its rectangle in focus, so that frames can be drawn over
// the filled boxes later. The array owns the rectangles until obj_draw_focus_frames frees them.
int obj_add_focus_rect(ZkEngineContext* ctx, uint32_t host_value, uint32_t dir_flags, uint16_t colour,
                       ContentNode* run, uint32_t point, ContentNode* previous, uint32_t previous_point,
                       ObjRunJoin join, ZkPtrArray* focus) {
  if (!ctx || !ctx->globals || !run || !focus) return ZK_ERR_GENERAL;
  int32_t start = low(point);
  // Joined runs are filled without a stripe between them: with the previous run at 40 and 25 wide,
  // a run at 70 gets a box starting at 65. Floated runs keep their own start.
  if (join && previous && join(run, previous) == 1 && !objdraw::floated(run) && !objdraw::floated(previous))
    start = low(previous_point) + previous->inline_extent;
  const int32_t end = low(point) + run->inline_extent - 1;
  const int32_t top = high(point);
  if (obj_fill_clipped_rect(ctx, host_value, objdraw::pack(start, top),
                            objdraw::pack(end, int64_t{top} + run->cross_extent - 1), colour, dir_flags) != ZK_OK)
    return ZK_ERR_GENERAL;
  // Only the latest rectangle can grow, and only when block start and size both match. Ends are
  // inclusive here: 10 to 29 joined with 30 to 44 gives start 10 and size 35. Rectangles of one
  // row that were not collected in sequence are joined in obj_draw_focus_frames.
  auto* last = static_cast<ObjFocusRect*>(eng_array_last(focus));
  if (last && last->block_start == top && last->block_size == run->cross_extent) {
    const int32_t from = std::min<int32_t>(last->inline_start, start);
    const int32_t to = std::max<int32_t>(last->inline_start + last->inline_size - 1, end);
    last->inline_start = eng_saturate16(from);
    last->inline_size = eng_saturate16(int64_t{to} - from + 1);
  } else {
    auto* rect = static_cast<ObjFocusRect*>(eng_pool_alloc(&ctx->globals->pool, sizeof(ObjFocusRect)));
    if (!rect) {
      ctx->globals->last_error = ZK_ERR_NO_MEMORY;
      return ZK_ERR_NO_MEMORY;
    }
    *rect = ObjFocusRect{eng_saturate16(start), eng_saturate16(top), eng_saturate16(int64_t{end} - start + 1),
                         run->cross_extent};
    // The array takes ownership only when the append succeeds, so on failure the rectangle has to
    // be freed here.
    if (eng_array_append(ctx, focus, rect) != ZK_OK) {
      eng_pool_free(&ctx->globals->pool, rect);
      ctx->globals->last_error = ZK_ERR_NO_MEMORY;
      return ZK_ERR_NO_MEMORY;
    }
  }
  // A floated run does not wait for the rest of the link: everything collected so far is framed
  // now, and the list is emptied by it.
  if (objdraw::floated(run)) return obj_draw_focus_frames(ctx, host_value, colour, focus, dir_flags);
  return ZK_OK;
}

// Draws the frames inside boxes that obj_add_focus_rect has already filled. Once the rows are
// being built, focus is emptied on success and failure alike, so the caller must not expect its
// rectangles to survive the call.
int obj_draw_focus_frames(ZkEngineContext* ctx, uint32_t, uint16_t colour, ZkPtrArray* focus, uint32_t) {
  SectionItem* item = item_of(ctx);
  if (!ctx || !ctx->globals || !focus) return ZK_ERR_GENERAL;
  if (eng_ptrarray_count(focus) == 0) return ZK_OK;
  // One rectangle per row of rectangles that share a block range.
  ZkPtrArray rows{};
  int rc = eng_ptrarray_init(ctx, &rows, 5, 5);
  for (uint32_t i = 0; rc == ZK_OK && i < eng_ptrarray_count(focus); ++i) {
    const auto* r = static_cast<const ObjFocusRect*>(eng_ptrarray_get(focus, i));
    ObjFocusRect* row = nullptr;
    for (uint32_t k = 0; k < eng_ptrarray_count(&rows) && !row; ++k) {
      auto* candidate = static_cast<ObjFocusRect*>(eng_ptrarray_get(&rows, k));
      if (candidate->block_start == r->block_start && candidate->block_size == r->block_size) row = candidate;
    }
    if (row) {
      const int32_t from = std::min<int32_t>(row->inline_start, r->inline_start);
      // Ends are exclusive here, so the size needs no plus one. Start 10 with size 20 and start 40
      // with size 15 give start 10 with size 45; the space between them falls inside the common
      // frame.
      const int32_t to = std::max<int32_t>(row->inline_start + row->inline_size, r->inline_start + r->inline_size);
      row->inline_start = eng_saturate16(from);
      row->inline_size = eng_saturate16(to - from);
      continue;
    }
    // Rows are copies, so widening one leaves the focus entries alone and the two lists can be
    // freed separately.
    row = static_cast<ObjFocusRect*>(eng_pool_alloc(&ctx->globals->pool, sizeof(ObjFocusRect)));
    if (!row) {
      ctx->globals->last_error = ZK_ERR_NO_MEMORY;
      rc = ZK_ERR_NO_MEMORY;
      break;
    }
    *row = *r;
    if (eng_array_append(ctx, &rows, row) != ZK_OK) {
      eng_pool_free(&ctx->globals->pool, row);
      rc = ZK_ERR_NO_MEMORY;
    }
  }
  // A white ring 2 units inside the link-coloured box, then the link
  // colour again 4 units inside; each kept inside the area inset alike.
  const uint16_t white = objdraw::colour565(kDocColourNames[0].rgb);
  for (uint32_t k = 0; rc == ZK_OK && item && k < eng_ptrarray_count(&rows); ++k) {
    const auto* r = static_cast<const ObjFocusRect*>(eng_ptrarray_get(&rows, k));
    const struct {
      int32_t inset;
      uint16_t colour;
    } passes[] = {{2, white}, {4, colour}};
    for (const auto& pass : passes) {
      if (r->inline_size <= 2 * pass.inset || r->block_size <= 2 * pass.inset) break;
      ZkRect16 box{r->inline_start + pass.inset, r->block_start + pass.inset, r->inline_size - 2 * pass.inset,
                   r->block_size - 2 * pass.inset};
      ZkRect16 clip = objdraw::clip_rect(item);
      // Because the clip shrinks by the same inset as the box, a frame cut by the area's edge is
      // closed along that edge instead of running off it.
      clip = ZkRect16{clip.x + pass.inset, clip.y + pass.inset, clip.width - 2 * pass.inset,
                      clip.height - 2 * pass.inset};
      if (eng_rect_clip(&clip, &box) && eng_fill_device_rect(ctx, &box, pass.colour) != ZK_OK) {
        rc = ZK_ERR_GENERAL;
        // This leaves the pass loop only; the row loop then stops on rc, and the cleanup below
        // still runs.
        break;
      }
    }
  }
  free_rects(ctx, &rows);
  for (uint32_t i = 0; i < eng_ptrarray_count(focus); ++i) eng_pool_free(&ctx->globals->pool, eng_ptrarray_get(focus, i));
  // The array keeps its storage for the next link, but its old entries point to freed rectangles,
  // so the count has to drop to zero.
  focus->count = 0;
  return rc;
}
