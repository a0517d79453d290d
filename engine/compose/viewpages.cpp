// View pages of the displayed range: which runs may start one, how objects
// fit their lines, where a run sits on the screen and whether it shows on
// the page area (with or without one of its frame's display areas).
#include <algorithm>
#include <climits>

#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/zkengine.h"

namespace {

bool in_mask(int32_t kind, uint32_t mask) { return kind >= 0 && kind <= 10 && (mask >> kind & 1); }
bool is_object(const ContentNode* r) { return in_mask(r->kind, 0x410); }
bool is_strict_text(const ContentNode* r) { return in_mask(r->kind, 0x32C); }

const ObjectNode* object_of(const ContentNode* r) {
  return r && is_object(r) ? reinterpret_cast<const ObjectNode*>(r) : nullptr;
}

bool loaded(const ObjectNode* o) { return o->resource && o->resource->data; }

bool has_areas(const RunFrame* f) { return f && f->areas.count > 0; }

bool is_float_line(const LineRecord* l) { return (l->runs.flags & 0xC0) != 0; }

SectionItem* item_of(DocumentRecord* d) {
  if (!d || !d->items || d->current_index < 0 || d->current_index >= d->item_count) return nullptr;
  return d->items[d->current_index];
}

ZkContentHeader* flow_of(SectionItem* item) { return item ? static_cast<ZkContentHeader*>(item->flow) : nullptr; }

ZkPtrArray* lines_of(SectionItem* item) {
  ZkContentHeader* f = flow_of(item);
  if (!f || f->op_kind != 1) return nullptr;
  auto* flow = reinterpret_cast<ZkFlowRecord*>(f);
  return flow->comp_state ? flow->comp_state->lines : nullptr;
}

LineRecord* line_numbered(const ZkPtrArray* lines, int32_t number) {
  uint32_t index = 0;
  if (lay_lines_find_number(lines, number, &index) != ZK_OK || index >= lines->count) return nullptr;
  return static_cast<LineRecord*>(lines->items[index]);
}

bool line_holds(const LineRecord* l, const ContentNode* run) {
  for (uint32_t i = 0; i < l->runs.items.count; ++i)
    if (l->runs.items.items[i] == run) return true;
  return false;
}

bool only_objects(const LineRecord* l) {
  for (uint32_t i = 0; i < l->runs.items.count; ++i) {
    auto* r = static_cast<const ContentNode*>(l->runs.items.items[i]);
    if (r && !is_object(r)) return false;
  }
  return true;
}

int64_t line_extent(const LineRecord* l) {
  return int64_t(l->spacing_before) + l->offset + l->extra_before + l->spacing_after + l->extra_after +
         l->runs.height;
}

uint32_t pack(int64_t low, int64_t high) {
  return uint32_t(uint16_t(eng_saturate16(low))) | uint32_t(uint16_t(eng_saturate16(high))) << 16;
}

// Device corners (inclusive) of a box.
struct Box {
  int64_t x0, y0, x1, y1;
};

bool intersects(const Box& a, const Box& b) { return a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1; }

int page_area(ZkEngineContext* ctx, SectionItem* item, uint32_t mode, Box* out) {
  if (mode > 9) return ZK_ERR_GENERAL;
  int32_t left = item->inset_box[0], right = item->inset_box[1], top = item->inset_box[2],
          bottom = item->inset_box[3];
  int32_t width = item->page_sizes[mode] - left - right;
  int32_t height = item->page_sizes[10 + mode] - top - bottom;
  ZkPoint16 tl{}, br{};
  if (eng_rect_to_device(ctx, pack(left, top), std::max(width, 0), std::max(height, 0), &tl, &br) != ZK_OK)
    return ZK_ERR_GENERAL;
  *out = Box{tl.x, tl.y, br.x, br.y};
  return ZK_OK;
}

// One axis of an area scaled to the picture's shown size.
void scale_axis(const ZkRatio& r, int64_t* near, int64_t* far) {
  if (r.num != 0 && r.num == r.den) return;
  int64_t num = r.num, den = r.den;
  int64_t q = (den / 2 + num * (*far + 1)) / den;
  *far = q > 0 ? q - 1 : 0;
  *near = (num * *near + den / 2) / den;
}

int area_box(const AreaShape* a, Box* out) {
  if (!a->points || a->point_count == 0) return ZK_ERR_NOT_FOUND;
  Box b{INT64_MAX, INT64_MAX, INT64_MIN, INT64_MIN};
  for (uint32_t i = 0; i < a->point_count; ++i) {
    int64_t x = a->points[2 * i], y = a->points[2 * i + 1];
    b.x0 = std::min(b.x0, x), b.y0 = std::min(b.y0, y);
    b.x1 = std::max(b.x1, x), b.y1 = std::max(b.y1, y);
  }
  *out = b;
  return ZK_OK;
}

// The reading-order key of an area: the smallest corner of its box.
void area_corner(const AreaShape* a, int64_t* x, int64_t* y) {
  Box b{};
  if (area_box(a, &b) != ZK_OK) b = Box{0, 0, 0, 0};
  *x = b.x0, *y = b.y0;
}

int pick_area(ZkEngineContext* ctx, int32_t number, const ContentNode* run, bool last, AreaShape** out) {
  if (!out) return ZK_ERR_GENERAL;
  *out = nullptr;
  const ObjectNode* o = object_of(run);
  if (!o) return ZK_ERR_GENERAL;
  DocumentRecord* d = eng_current_document(ctx);
  if (!d) return ZK_ERR_GENERAL;
  const RunFrame* f = run->frame;
  if (!has_areas(f)) return ZK_OK;
  bool vertical_key = d->writing_mode & 1;
  int64_t best_a = 0, best_b = 0;
  for (uint32_t i = 0; i < f->areas.count; ++i) {
    auto* entry = static_cast<FrameArea*>(f->areas.items[i]);
    if (!entry) return ZK_ERR_GENERAL;
    int32_t visible = 0;
    if (int rc = lay_run_visible(ctx, d, number, run, &entry->shape, &visible); rc != ZK_OK) return rc;
    if (!visible) continue;
    int64_t x = 0, y = 0;
    area_corner(&entry->shape, &x, &y);
    // Primary and secondary keys, both made "smaller wins".
    int64_t a = 0, b = 0;
    if (!last) {
      if (vertical_key) a = y, b = x;
      else a = -x, b = y;
    } else {
      if (vertical_key) a = -y, b = -x;
      else a = x, b = -y;
    }
    if (!*out || a < best_a || (a == best_a && b < best_b)) *out = &entry->shape, best_a = a, best_b = b;
  }
  return ZK_OK;
}

}  // namespace

int lay_object_fit(ZkEngineContext* ctx, const LineRecord* line, const ContentNode* run) {
  const ObjectNode* o = object_of(run);
  DocumentRecord* d = eng_current_document(ctx);
  if (!o || !line || !d || !d->style || !o->resource) return 0;
  int64_t size = (d->writing_mode & 1) ? o->resource->height : o->resource->width;
  int64_t extent = lay_line_extent(ctx, line);
  if (extent >= size) return 5;
  if (run->object_offset == 0) return 1;
  return extent < size - run->object_offset ? 2 : 4;
}

int lay_count_frame_members(ZkEngineContext* ctx, const ZkPtrArray* runs) {
  DocumentRecord* d = eng_current_document(ctx);
  if (!d || !d->style) return -1;
  int count = 0;
  bool pictures = (d->style->object_paging & 3) == 3;
  for (uint32_t i = 0; runs && i < runs->count; ++i) {
    auto* r = static_cast<const ContentNode*>(runs->items[i]);
    if (!r) continue;
    if (r->frame) count += is_object(r) || has_areas(r->frame);
    else count += pictures && is_object(r);
  }
  return count;
}

int lay_run_may_start_page(ZkEngineContext* ctx, const LineRecord* line, const ContentNode* run) {
  DocumentRecord* d = eng_current_document(ctx);
  if (!run || !line || !d || !d->style) return 0;
  if (!is_object(run)) return run->frame ? 1 : 0;
  if (!run->frame) {
    if (!(d->style->object_paging & 2) || run->kind == 10) return 0;
    const ObjectNode* o = object_of(run);
    if (o->link || !loaded(o)) return 0;
  }
  bool refused = is_float_line(line) && (lay_object_fit(ctx, line, run) & 2) &&
                 lay_count_frame_members(ctx, &line->runs.items) >= 2;
  return refused ? 0 : 1;
}

ContentNode* lay_page_first_object(const ZkPtrArray* runs) {
  for (uint32_t i = 0; runs && i < runs->count; ++i) {
    auto* r = static_cast<ContentNode*>(runs->items[i]);
    if (r && is_object(r)) return r;
  }
  return nullptr;
}

int32_t lay_run_line_number(DocumentRecord* d, const ContentNode* run) {
  SectionItem* item = item_of(d);
  ZkPtrArray* lines = lines_of(item);
  if (!lines || !run) return INT_MAX;
  for (int64_t n = item->first_line; n <= item->last_line; ++n) {
    LineRecord* l = line_numbered(lines, int32_t(n));
    if (l && line_holds(l, run)) return int32_t(n);
  }
  return INT_MAX;
}

int lay_run_rect_in_lines(ZkEngineContext*, DocumentRecord* d, int32_t number, const ContentNode* run, int16_t* rect,
                          int32_t first, int32_t last, int32_t block_origin, int32_t* found) {
  SectionItem* item = item_of(d);
  ZkPtrArray* lines = lines_of(item);
  if (!lines || !run || !rect || !found) return ZK_ERR_GENERAL;
  rect[0] = rect[1] = rect[2] = rect[3] = 0;
  *found = 0;
  int64_t block = block_origin;
  int64_t start_offset = item->clip_start, end_offset = item->clip_end;
  for (int64_t n = first; n <= last; ++n) {
    LineRecord* l = line_numbered(lines, int32_t(n));
    if (!l) return ZK_ERR_GENERAL;
    bool first_shown = n == item->first_line;
    if (number == INT_MAX || n == number) {
      if (line_holds(l, run)) {
        int64_t top = int64_t(l->spacing_before) + l->offset + l->extra_before + run->cross_offset;
        if (n == item->last_line && top > end_offset) return ZK_OK;
        int64_t y = block + top - (first_shown ? start_offset : 0);
        rect[0] = eng_saturate16(int64_t(run->inline_offset) + run->extra);
        rect[1] = eng_saturate16(y);
        rect[2] = run->inline_extent;
        rect[3] = run->cross_extent;
        *found = 1;
        return ZK_OK;
      }
      if (number != INT_MAX) return ZK_OK;
    }
    int64_t e = line_extent(l);
    if (first_shown) {
      e -= start_offset;
      if (only_objects(l) && !is_float_line(l) && start_offset == 0) e -= int64_t(l->spacing_before) + l->extra_before;
    }
    block += e;
  }
  return ZK_OK;
}

int lay_object_at_position(ZkEngineContext* ctx, DocumentRecord* d, int32_t number, const ContentNode* run,
                           int16_t* rect) {
  SectionItem* item = item_of(d);
  if (!flow_of(item) || !rect) return ZK_ERR_GENERAL;
  int32_t found = 0;
  return lay_run_rect_in_lines(ctx, d, number, run, rect, item->first_line, item->last_line, item->inset_box[2],
                               &found);
}

int lay_object_region_at(ZkEngineContext* ctx, DocumentRecord* d, int32_t number, const ContentNode* run,
                         int16_t* rect) {
  int16_t r[4]{};
  if (!rect || !d) return ZK_ERR_GENERAL;
  if (int rc = lay_object_at_position(ctx, d, number, run, r); rc != ZK_OK) return rc;
  ZkPoint16 tl{};
  uint32_t size = 0;
  if (eng_rect_to_device(ctx, pack(r[0], r[1]), r[2], r[3], &tl, nullptr) != ZK_OK ||
      eng_size_to_device(d->writing_mode, pack(r[2], r[3]), &size) != ZK_OK)
    return ZK_ERR_GENERAL;
  rect[0] = eng_saturate16(tl.x);
  rect[1] = eng_saturate16(tl.y);
  rect[2] = int16_t(size & 0xFFFF);
  rect[3] = int16_t(size >> 16);
  return ZK_OK;
}

int lay_run_visible(ZkEngineContext* ctx, DocumentRecord* d, int32_t number, const ContentNode* run,
                    const AreaShape* area, int32_t* visible) {
  SectionItem* item = item_of(d);
  ZkContentHeader* flow = flow_of(item);
  if (!flow || !run || !visible) return ZK_ERR_GENERAL;
  *visible = 0;
  if (flow->op_kind == 2) return *visible = 1, ZK_OK;
  int16_t r[4]{};
  if (int rc = lay_object_region_at(ctx, d, number, run, r); rc != ZK_OK) return rc;
  if (r[2] <= 0 || r[3] <= 0) return ZK_OK;
  Box page{};
  if (page_area(ctx, item, d->writing_mode, &page) != ZK_OK) return ZK_ERR_GENERAL;
  Box box{r[0], r[1], int64_t(r[0]) + r[2] - 1, int64_t(r[1]) + r[3] - 1};
  if (!area) {
    bool fits = true;
    if (is_strict_text(run))
      fits = (d->writing_mode & 1) ? box.y0 >= page.y0 && box.y1 <= page.y1 : box.x0 >= page.x0 && box.x1 <= page.x1;
    *visible = fits && intersects(box, page);
    return ZK_OK;
  }
  const ObjectNode* o = object_of(run);
  if (!o || !o->resource) return ZK_ERR_GENERAL;
  Box a{};
  if (area_box(area, &a) == ZK_OK) {
    const ZkRatio& rx = o->resource->ratio_a;
    const ZkRatio& ry = o->resource->ratio_b;
    // A ratio without a denominator cannot scale; refuse it rather than divide.
    if ((!(rx.num != 0 && rx.num == rx.den) && rx.den == 0) || (!(ry.num != 0 && ry.num == ry.den) && ry.den == 0))
      return ZK_ERR_GENERAL;
    scale_axis(rx, &a.x0, &a.x1);
    scale_axis(ry, &a.y0, &a.y1);
    int64_t dy = (d->writing_mode & 1) ? run->object_offset : 0;
    box = Box{a.x0 + r[0], a.y0 + r[1] - dy, a.x1 + r[0], a.y1 + r[1] - dy};
  }
  *visible = intersects(box, page);
  return ZK_OK;
}

int lay_area_first_visible(ZkEngineContext* ctx, int32_t number, const ContentNode* run, AreaShape** out) {
  return pick_area(ctx, number, run, false, out);
}

int lay_area_last_visible(ZkEngineContext* ctx, int32_t number, const ContentNode* run, AreaShape** out) {
  return pick_area(ctx, number, run, true, out);
}
