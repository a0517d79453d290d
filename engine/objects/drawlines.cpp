// Drawing the lines of one region: the block element boxes over them, then
// each line through the run walk (scrolling lines through the ticker).
#include <algorithm>

#include "engine/bvf/zkbvf.h"
#include "engine/objects/drawing.h"
#include "engine/objects/zkobjects.h"

// Draws a range of lines of one region: the element boxes are painted first, then each line goes
// over them through obj_draw_line, which uses the ticker for scrolling lines and the run walk for
// the others. Both passes start from the same position but keep their own running one. The box
// pass writes the edges it finds into the elements' style records before painting. Clip values
// count from the top of a line; clip_start belongs to the first line and clip_end to the last, so
// a range may begin and end inside a line.
int obj_draw_target_init(ZkEngineContext* ctx, ZkDrawTarget* out) { return eng_draw_target(ctx, out); }

namespace {

// Lines with either edge bit draw no runs. They only take up room, and paint_boxes uses them to
// place a box's closed edge.
constexpr int32_t kBoxStartEdge = 0x10000;
constexpr int32_t kBoxEndEdge = 0x20000;
constexpr int32_t kScrolling = 0x02;
// Lines with either of these bits are drawn even when the clip range misses them.
constexpr int32_t kFloated = 0x40 | 0x80;

LineRecord* line_at(ZkPtrArray* lines, uint32_t i) { return static_cast<LineRecord*>(eng_ptrarray_get(lines, i)); }

// Block element boxes: each box's edges on this page are found while the
// lines are walked; the boxes are painted in reverse order of collection.
int paint_boxes(ZkEngineContext* ctx, const DocumentRecord* d, const SectionItem* item, ZkPtrArray* lines,
                uint32_t first, uint32_t end, int16_t start_pos, int16_t clip_start, int16_t clip_end) {
  const uint32_t origin = objdraw::box_origin(d, item, 0);

  ZkPtrArray boxes{};
  if (eng_ptrarray_init(ctx, &boxes, 5, 5) != ZK_OK) return ZK_ERR_GENERAL;
  int rc = ZK_OK;
  int32_t pos = start_pos;
  int32_t off = clip_start;
  int32_t last_pos = start_pos;
  RefNode200* last_chain = nullptr;
  for (uint32_t i = first; i < end && rc == ZK_OK; ++i) {
    LineRecord* line = line_at(lines, i);
    if (!line) {
      rc = ZK_ERR_GENERAL;
      break;
    }
    // ext is the offset of the line's last unit, so the next line starts at pos + ext + 1. From 0,
    // with extents 20 and 30 and a clip_end of 15, the second line starts at 20 and last_pos is
    // 35.
    int32_t ext = lay_line_extent(ctx, line) - 1;
    if (i + 1 == end) {
      ext = std::min<int32_t>(ext, clip_end);
      last_pos = pos + ext;
    }
    RefNode200* chain = line->element;
    for (RefNode200* b = chain; b; b = b->next) {
      // Boxes on the first and last line are first taken as cut by the range, with open edges.
      // This has to come before the start and end tests below, which overwrite it for boxes that
      // really begin or finish there.
      if (i == first) {
        b->style.block_start = eng_saturate16(start_pos);
        b->style.closed_start = 0;
      }
      if (i + 1 == end) {
        b->style.block_end = eng_saturate16(last_pos);
        b->style.closed_end = 0;
      }
    }
    if (chain && chain->start_line == line) {
      if (line->runs.flags & kBoxStartEdge) {
        const BoxEdge& edge = chain->style.edges[2];
        // With a border of 2 and padding of 5, the box starts at least 7 units below the top of
        // this line.
        off = std::max<int32_t>(off, edge.border_width + edge.padding);
        chain->style.closed_start = 1;
      }
      for (RefNode200* b = chain; b && b->start_line == line; b = b->next)
        b->style.block_start = eng_saturate16(int64_t{pos} + off);
    }
    if (chain && chain->end_line == line) {
      int32_t e = ext;
      if (line->runs.flags & kBoxEndEdge) {
        // A border of 2 limits the box to offset 1 in this line, so it ends with the border and
        // not with the line.
        e = std::min<int32_t>(e, chain->style.edges[3].border_width - 1);
        chain->style.closed_end = 1;
      }
      for (RefNode200* b = chain; b && b->end_line == line && rc == ZK_OK; b = b->next) {
        b->style.block_end = eng_saturate16(int64_t{pos} + e);
        // A box that ends on the last line is met again in last_chain after the loop; the unique
        // append keeps it from being painted twice.
        rc = eng_array_append_unique(ctx, &boxes, b) >= 0 ? ZK_OK : ZK_ERR_GENERAL;
      }
    }
    pos += ext + 1;
    off = 0;
    last_chain = chain;
  }
  // Boxes still open at the end of the range.
  for (RefNode200* b = last_chain; b && rc == ZK_OK; b = b->next)
    rc = eng_array_append_unique(ctx, &boxes, b) >= 0 ? ZK_OK : ZK_ERR_GENERAL;
  // Going backwards, the later boxes of a chain are painted before its head, so the head ends up
  // on top.
  for (uint32_t k = eng_ptrarray_count(&boxes); k > 0 && rc == ZK_OK; --k) {
    auto* b = static_cast<RefNode200*>(eng_ptrarray_get(&boxes, k - 1));
    rc = bvf_canvas_draw_path(ctx, nullptr, &b->style, origin, eng_saturate16(start_pos), eng_saturate16(last_pos)) ==
                 ZK_OK
             ? ZK_OK
             : ZK_ERR_GENERAL;
  }
  eng_ptrarray_free(ctx, &boxes);
  return rc;
}

}  // namespace

int obj_draw_region_lines(ZkEngineContext* ctx, ZkFlowRecord* flow, ZkPtrArray* lines, uint32_t first, uint32_t end,
                          int16_t start_pos, int16_t clip_start, int16_t clip_end, uint32_t dir_flags) {
  if (!flow || !lines) return ZK_ERR_ARGUMENT;
  SectionItem* item = eng_current_item(ctx);
  DocumentRecord* d = item ? item->document : nullptr;
  if (!item || !d) return ZK_ERR_GENERAL;
  // The boxes must be painted before any line, or they would cover text already drawn.
  if (!(d->redraw_flags & OBJ_REDRAW_NO_BACKGROUND) && first < end &&
      paint_boxes(ctx, d, item, lines, first, end, start_pos, clip_start, clip_end) != ZK_OK)
    return ZK_ERR_GENERAL;
  int16_t pos = start_pos;
  for (uint32_t i = first; i < end; ++i) {
    LineRecord* line = line_at(lines, i);
    if (!line) return ZK_ERR_GENERAL;
    const int16_t s = i == first ? clip_start : 0;
    const int16_t e = i + 1 == end ? clip_end : eng_saturate16(lay_line_extent(ctx, line) - 1);
    if (obj_draw_line(ctx, line, i, s, e, &pos, dir_flags) != ZK_OK) return ZK_ERR_GENERAL;
  }
  return ZK_OK;
}

int obj_draw_line(ZkEngineContext* ctx, LineRecord* line, uint32_t, int16_t clip_start, int16_t clip_end, int16_t* pos,
                  uint32_t dir_flags) {
  if (!line || !pos) return ZK_ERR_GENERAL;
  SectionItem* item = eng_current_item(ctx);
  if (!ctx || !ctx->globals || !ctx->globals->viewer || !eng_current_document(ctx) || !item) return ZK_ERR_GENERAL;
  const int32_t extent = lay_line_extent(ctx, line);
  if (extent <= 0) return ZK_OK;
  // A clip_end of -1 asks for the whole line.
  if (clip_end == -1) clip_end = eng_saturate16(extent - 1);
  if (line->runs.flags & (kBoxStartEdge | kBoxEndEdge)) {
    *pos = eng_saturate16(int64_t{*pos} + extent);
    return ZK_OK;
  }
  const int32_t before = line->offset + line->spacing_before + line->extra_before;
  const int32_t height = line->runs.height;
  const int32_t p0 = *pos;
  *pos = eng_saturate16(int64_t{*pos} + before);
  int64_t next = 0;
  const bool visible = clip_end >= before && clip_start < before + height;
  if (!visible && !(line->runs.flags & kFloated)) {
    // A line that is not drawn still moves the position by its full height, so the lines after it
    // keep their places.
    next = int64_t{p0} + before + height;
  } else {
    // The clip is moved from the line's top to the top of its runs. With before 4 and height 20, a
    // clip of 10 to 12 becomes 6 to 8.
    const int16_t s = eng_saturate16(clip_start < before ? 0 : clip_start - before);
    const int16_t e = eng_saturate16(clip_end < before + height ? clip_end - before : height - 1);
    int rc;
    if (line->runs.flags & kScrolling) {
      rc = obj_draw_scroll_line(ctx, &line->runs, s, e, pos, dir_flags, line);
    } else {
      // A character hung past the line's end stays visible.
      const int16_t saved = item->inline_allowance;
      // objdraw::clip_rect reads this allowance from the item, so it is set for this line alone
      // and put back before the result is checked.
      item->inline_allowance = line->runs.hang_room;
      rc = obj_draw_line_runs(ctx, &line->runs, s, e, pos, dir_flags);
      item->inline_allowance = saved;
    }
    if (rc != ZK_OK) return rc;
    // Only the part up to the clip end counts: with before 4 and e 8, the next position is 13 past
    // the line's top if the draw call leaves pos as it was.
    next = int64_t{*pos} + e + 1;
  }
  *pos = eng_saturate16(next + line->spacing_after + line->extra_after);
  return ZK_OK;
}
