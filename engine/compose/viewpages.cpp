// View pages of the displayed range: which runs may start one, how objects
// fit their lines, where a run sits on the screen and whether it shows on
// the page area (with or without one of its frame's display areas).
#include <algorithm>
#include <climits>

#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkengine.h"
#include "engine/compose/viewaccess.h"

namespace {

using namespace zkview;

// Two signed 16-bit values in one word, low half first, each clamped to its range. The uint16_t
// casts keep a negative low value from spilling its sign into the high half: pack(-1, 2) gives
// 0x0002FFFF.
uint32_t pack(int64_t low, int64_t high) {
  return uint32_t(uint16_t(eng_saturate16(low))) | uint32_t(uint16_t(eng_saturate16(high))) << 16;
}

// Device corners (inclusive) of a box.
struct Box {
  int64_t x0, y0, x1, y1;
};

// Corners are inclusive, so boxes that share just one edge pixel intersect: 0..9 and 9..20 do,
// 0..9 and 10..20 do not.
bool intersects(const Box& a, const Box& b) { return a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1; }

// Page box in device coordinates for one writing mode. page_sizes holds ten widths followed by ten
// heights, both indexed by the mode, hence the limit of 9.
int page_area(ZkEngineContext* ctx, SectionItem* item, uint32_t mode, Box* out) {
  if (mode > 9) return ZK_ERR_GENERAL;
  int32_t left = item->inset_box[0], right = item->inset_box[1], top = item->inset_box[2],
          bottom = item->inset_box[3];
  int32_t width = item->page_sizes[mode] - left - right;
  int32_t height = item->page_sizes[10 + mode] - top - bottom;
  ZkPoint16 tl{}, br{};
  // Insets larger than the page give a size of zero instead of a negative one.
  if (eng_rect_to_device(ctx, pack(left, top), std::max(width, 0), std::max(height, 0), &tl, &br) != ZK_OK)
    return ZK_ERR_GENERAL;
  *out = Box{tl.x, tl.y, br.x, br.y};
  return ZK_OK;
}

// One axis of an area scaled to the picture's shown size.
void scale_axis(const ZkRatio& r, int64_t* near, int64_t* far) {
  // An equal, non-zero ratio changes nothing. In other cases the denominator must not be zero;
  // lay_run_visible checks that before calling.
  if (r.num != 0 && r.num == r.den) return;
  int64_t num = r.num, den = r.den;
  // Far is inclusive, so the edge just past it is scaled, rounded to nearest and then stepped back
  // by one. At 1/2, near 10 and far 19 become (1 + 10) / 2 = 5 and (1 + 20) / 2 - 1 = 9: ten
  // pixels shrink to five. Near is updated last, and far never drops below 0.
  int64_t q = (den / 2 + num * (*far + 1)) / den;
  *far = q > 0 ? q - 1 : 0;
  *near = (num * *near + den / 2) / den;
}

// Smallest box around the outline, whose points are stored as x, y pairs. Without points it
// returns ZK_ERR_NOT_FOUND and leaves *out alone, so callers choose their own substitute.
int area_box(const AreaShape* a, Box* out) {
  if (!a->points || a->point_count == 0) return ZK_ERR_NOT_FOUND;
  // Reversed limits, so the first point replaces all four sides.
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
  // An area without points sorts as if its corner were at 0, 0.
  if (area_box(a, &b) != ZK_OK) b = Box{0, 0, 0, 0};
  *x = b.x0, *y = b.y0;
}

// Finds the first or last area of an object, in reading order, that shows on the page. ZK_OK with
// a null *out means that none shows.
int pick_area(ZkEngineContext* ctx, int32_t number, const ContentNode* run, bool last, AreaShape** out) {
  if (!out) return ZK_ERR_GENERAL;
  *out = nullptr;
  const ObjectNode* o = object_of(run);
  if (!o) return ZK_ERR_GENERAL;
  DocumentRecord* d = eng_current_document(ctx);
  if (!d) return ZK_ERR_GENERAL;
  const RunFrame* f = run->frame;
  if (!has_areas(f)) return ZK_OK;
  // Mode bit 0 orders areas by y and then x; without it they run from right to left and then down.
  // With corners (100, 10) and (40, 10) and the bit clear, the first-area keys are -100 and -40,
  // so (100, 10) wins; for the last area the signs flip and (40, 10) wins.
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
    // The comparison is strict, so of two areas with equal keys the earlier entry stays.
    if (!*out || a < best_a || (a == best_a && b < best_b)) *out = &entry->shape, best_a = a, best_b = b;
  }
  return ZK_OK;
}

}  // namespace

// Tells which piece of an object a line holds. Bit 0 means it has the object's start, bit 2 its
// end, and 2 alone a middle piece; 0 means it cannot be told. For size 100 and extent 40, offset 0
// gives 1, offset 40 gives 2 because 40 < 60, and offset 60 gives 4. A line of 100 or more gives
// 5.
int lay_object_fit(ZkEngineContext* ctx, const LineRecord* line, const ContentNode* run) {
  const ObjectNode* o = object_of(run);
  DocumentRecord* d = eng_current_document(ctx);
  if (!o || !line || !d || !d->style || !o->resource) return 0;
  // The size is measured along the axis in which objects are split: height when mode bit 0 is set,
  // width otherwise.
  int64_t size = (d->writing_mode & 1) ? o->resource->height : o->resource->width;
  int64_t extent = lay_line_extent(ctx, line);
  if (extent >= size) return 5;
  if (run->object_offset == 0) return 1;
  return extent < size - run->object_offset ? 2 : 4;
}

// Counts the runs of a line that could carry a page. Callers compare the result with 1 and with 2
// or more, so the -1 for a missing document or style satisfies neither test.
int lay_count_frame_members(ZkEngineContext* ctx, const ZkPtrArray* runs) {
  DocumentRecord* d = eng_current_document(ctx);
  if (!d || !d->style) return -1;
  int count = 0;
  bool pictures = (d->style->object_paging & 3) == 3;
  for (uint32_t i = 0; runs && i < runs->count; ++i) {
    auto* r = static_cast<const ContentNode*>(runs->items[i]);
    if (!r) continue;
    // A framed run counts if it is an object or its frame has areas; a frameless one only if it is
    // an object and both low paging bits are set.
    if (r->frame) count += is_object(r) || has_areas(r->frame);
    else count += pictures && is_object(r);
  }
  return count;
}

int lay_run_may_start_page(ZkEngineContext* ctx, const LineRecord* line, const ContentNode* run) {
  DocumentRecord* d = eng_current_document(ctx);
  if (!run || !line || !d || !d->style) return 0;
  // Text needs nothing more than a frame; the remaining tests concern objects.
  if (!is_object(run)) return run->frame ? 1 : 0;
  if (!run->frame) {
    // A frameless object qualifies only under paging bit 1, and then only as a kind 4 picture that
    // stands for no other run and has its data.
    if (!(d->style->object_paging & 2) || run->kind == 10) return 0;
    const ObjectNode* o = object_of(run);
    if (o->link || !loaded(o)) return 0;
  }
  // A middle piece on a float line that shares the line with another member cannot start a page.
  // Only fit result 2 has bit 1 set, so pieces with the object's start or end pass.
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

// INT_MAX means the run is on no displayed line. lay_run_rect_in_lines takes the same value as
// "any line", so the result can be passed on as it is.
int32_t lay_run_line_number(DocumentRecord* d, const ContentNode* run) {
  SectionItem* item = item_of(d);
  ZkPtrArray* lines = lines_of(item);
  if (!lines || !run) return INT_MAX;
  // A 64-bit counter, since a last line of INT32_MAX would overflow a 32-bit one on the final
  // step.
  for (int64_t n = item->first_line; n <= item->last_line; ++n) {
    LineRecord* l = line_numbered(lines, int32_t(n));
    if (l && line_holds(l, run)) return int32_t(n);
  }
  return INT_MAX;
}

// Finds a run's box by stacking line extents from block_origin until its line is reached. The rect
// is inline position, block position, inline extent, cross extent. A run that is not met is no
// error: the rect stays zero and *found 0, while a line number missing from the range is an error.
int lay_run_rect_in_lines(ZkEngineContext*, DocumentRecord* d, int32_t number, const ContentNode* run, int16_t* rect,
                          int32_t first, int32_t last, int32_t block_origin, int32_t* found) {
  SectionItem* item = item_of(d);
  ZkPtrArray* lines = lines_of(item);
  if (!lines || !run || !rect || !found) return ZK_ERR_GENERAL;
  rect[0] = rect[1] = rect[2] = rect[3] = 0;
  *found = 0;
  int64_t block = block_origin;
  // The parts of the first and last displayed lines that the range cuts off, measured within those
  // lines.
  int64_t start_offset = item->clip_start, end_offset = item->clip_end;
  for (int64_t n = first; n <= last; ++n) {
    LineRecord* l = line_numbered(lines, int32_t(n));
    if (!l) return ZK_ERR_GENERAL;
    bool first_shown = n == item->first_line;
    if (number == INT_MAX || n == number) {
      if (line_holds(l, run)) {
        int64_t top = int64_t(l->spacing_before) + l->offset + l->extra_before + run->cross_offset;
        // On the last displayed line, a run that begins beyond the cut is reported as not found.
        if (n == item->last_line && top > end_offset) return ZK_OK;
        int64_t y = block + top - (first_shown ? start_offset : 0);
        rect[0] = eng_saturate16(int64_t(run->inline_offset) + run->extra);
        rect[1] = eng_saturate16(y);
        rect[2] = run->inline_extent;
        rect[3] = run->cross_extent;
        *found = 1;
        return ZK_OK;
      }
      // A specific line was asked for and does not hold the run, so later lines need no look.
      if (number != INT_MAX) return ZK_OK;
    }
    int64_t e = line_extent(l);
    // Only what is left of the first displayed line pushes the following lines down. An uncut line
    // of objects alone, not a float line, also drops its spacing before. With spacing before 10,
    // extra before 2, height 30 and spacing after 5, the extent is 47: such a line counts as 35,
    // while any line cut by 20 counts as 27.
    if (first_shown) {
      e -= start_offset;
      if (only_objects(l) && !is_float_line(l) && start_offset == 0) e -= int64_t(l->spacing_before) + l->extra_before;
    }
    block += e;
  }
  return ZK_OK;
}

// Position of a run in page coordinates before device conversion. Without a placement the
// displayed lines form a single stack below the top inset; with one, each entry's lines start at
// the origin of their own box.
int lay_object_at_position(ZkEngineContext* ctx, DocumentRecord* d, int32_t number, const ContentNode* run,
                           int16_t* rect) {
  SectionItem* item = item_of(d);
  ZkContentHeader* header = flow_of(item);
  if (!header || !rect) return ZK_ERR_GENERAL;
  int32_t found = 0;
  // object_place exists only on a text flow, so op_kind is tested before the cast.
  const auto* p = header->op_kind == 1
                      ? static_cast<const ObjectPlacement*>(reinterpret_cast<ZkFlowRecord*>(header)->object_place)
                      : nullptr;
  if (!p) {
    return lay_run_rect_in_lines(ctx, d, number, run, rect, item->first_line, item->last_line, item->inset_box[2],
                                 &found);
  }
  // A placed page: each entry of the page from the one holding the first
  // shown line is searched in its own box (at most one cycle of boxes).
  rect[0] = rect[1] = rect[2] = rect[3] = 0;
  uint32_t k = 0;
  while (k < p->entries.count) {
    auto* e = static_cast<const PlacementEntry*>(p->entries.items[k]);
    // An INT32_MIN first line marks an entry without lines, which cannot hold the first shown
    // line. If no entry does, the search below does not run and the rect stays zero.
    if (e->first_line != INT32_MIN && e->first_line <= item->first_line && item->first_line <= e->last_line) break;
    ++k;
  }
  for (int32_t searched = 0; k < p->entries.count && searched < p->box_count; ++k, ++searched) {
    auto* e = static_cast<const PlacementEntry*>(p->entries.items[k]);
    if (e->first_line == INT32_MIN && e->last_line == INT32_MIN && !e->fill_flag) continue;
    // The index is checked against both the declared box count and the array's real length before
    // it is used.
    if (e->box < 0 || e->box >= p->box_count || uint32_t(e->box) >= p->boxes.count) return ZK_ERR_GENERAL;
    auto* box = static_cast<const RegionBox*>(p->boxes.items[e->box]);
    if (!box) return ZK_ERR_GENERAL;
    if (e->first_line == INT32_MIN) continue;  // a fill entry holds no run
    const int32_t origin = int32_t{box->block_origin} + box->phase;
    if (lay_run_rect_in_lines(ctx, d, number, run, rect, e->first_line, e->last_line, origin, &found) != ZK_OK)
      return ZK_ERR_GENERAL;
    if (found) {
      // The line walk knows only the block origin, so the box's inline origin is added here.
      rect[0] = eng_saturate16(int64_t{rect[0]} + box->inline_origin);
      return ZK_OK;
    }
  }
  // A zero rect with ZK_OK means the run was not found; lay_run_visible takes the empty size as
  // not visible.
  rect[0] = rect[1] = rect[2] = rect[3] = 0;
  return ZK_OK;
}

// Device version of lay_object_at_position: corner and size are converted separately, since the
// writing mode decides how the two extents map to width and height. The caller's rect is written
// only on success.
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

// Decides whether a run, or one display area of it, shows on the page. *visible is meaningful only
// with ZK_OK; being off the page is not an error.
int lay_run_visible(ZkEngineContext* ctx, DocumentRecord* d, int32_t number, const ContentNode* run,
                    const AreaShape* area, int32_t* visible) {
  SectionItem* item = item_of(d);
  ZkContentHeader* flow = flow_of(item);
  if (!flow || !run || !visible) return ZK_ERR_GENERAL;
  *visible = 0;
  // Flows of op_kind 2 have no composed lines to measure, so their runs count as shown.
  if (flow->op_kind == 2) return *visible = 1, ZK_OK;
  int16_t r[4]{};
  if (int rc = lay_object_region_at(ctx, d, number, run, r); rc != ZK_OK) return rc;
  if (r[2] <= 0 || r[3] <= 0) return ZK_OK;
  Box page{};
  if (page_area(ctx, item, d->writing_mode, &page) != ZK_OK) return ZK_ERR_GENERAL;
  // Position and size become inclusive corners: x 10 with width 5 covers 10..14.
  Box box{r[0], r[1], int64_t(r[0]) + r[2] - 1, int64_t(r[1]) + r[3] - 1};
  if (!area) {
    // Strict text must lie wholly inside the page along y when mode bit 0 is set, or along x
    // otherwise, so a cut-off piece of text does not count. For other runs any overlap is enough.
    bool fits = true;
    if (is_strict_text(run))
      fits = (d->writing_mode & 1) ? box.y0 >= page.y0 && box.y1 <= page.y1 : box.x0 >= page.x0 && box.x1 <= page.x1;
    *visible = fits && intersects(box, page);
    return ZK_OK;
  }
  const ObjectNode* o = object_of(run);
  if (!o || !o->resource) return ZK_ERR_GENERAL;
  Box a{};
  // An area without points is judged by the box of the whole run.
  if (area_box(area, &a) == ZK_OK) {
    const ZkRatio& rx = o->resource->ratio_a;
    const ZkRatio& ry = o->resource->ratio_b;
    // A ratio without a denominator cannot scale; refuse it rather than divide.
    if ((!(rx.num != 0 && rx.num == rx.den) && rx.den == 0) || (!(ry.num != 0 && ry.num == ry.den) && ry.den == 0))
      return ZK_ERR_GENERAL;
    scale_axis(rx, &a.x0, &a.x1);
    scale_axis(ry, &a.y0, &a.y1);
    // Areas are measured from the start of the whole picture, but the run may be a later piece of
    // it. If the piece begins 60 into the picture and sits at y 0, an area at 70..80 shows at
    // 10..20.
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

namespace {

// Whether two runs belong to the same object. A run with a link matches others with that link, or
// the linked run itself; without links both must have loaded the same data and carry the same
// word.
bool same_object(const ContentNode* run, const ContentNode* candidate) {
  const ObjectNode* a = object_of(run);
  const ObjectNode* b = object_of(candidate);
  if (!a || !b) return false;
  if (a->link) return b->link == a->link || candidate == a->link;
  return !b->link && loaded(a) && loaded(b) && a->resource->data == b->resource->data && a->word == b->word;
}

// A list that holds each run once.
int append_once(ZkEngineContext* ctx, ZkPtrArray* list, ContentNode* r) {
  return eng_array_append_unique(ctx, list, r) >= 0 ? ZK_OK : ZK_ERR_GENERAL;
}

// Page under collection in lay_compose_page_at. INT_MAX in first means no run has been taken yet.
// restart() leaves found and last alone: it is called only while found is false, and the next run
// taken sets last again.
struct Scan {
  ZkPtrArray list{nullptr, 0, 0, 5};
  bool found = false;
  int32_t first = INT_MAX, last = INT_MAX;
  AreaShape* area = nullptr;
  int64_t ax = 0, ay = 0;
  void restart() {
    list.count = 0;
    first = INT_MAX;
    area = nullptr;
  }
};

// Appends the object a run stands for and the run itself.
int take_object(ZkEngineContext* ctx, DocumentRecord* d, Scan* s, ContentNode* r, int32_t number) {
  // The owner goes in ahead of the run, so the head of the list is the object's earliest piece,
  // from which the page origin is taken. When both are the same run, append_once keeps one entry.
  ContentNode* owner = lay_object_find_in_item(d, r);
  if (append_once(ctx, &s->list, owner) != ZK_OK) return ZK_ERR_GENERAL;
  // The owner may sit on an earlier line than the run. If it is on no displayed line its number is
  // INT_MAX, and the minimum falls back to the run's own line.
  if (s->first == INT_MAX) s->first = std::min(lay_run_line_number(d, owner), number);
  if (append_once(ctx, &s->list, r) != ZK_OK) return ZK_ERR_GENERAL;
  s->last = number;
  return ZK_OK;
}

}  // namespace

// Walks back from a run to the piece with offset 0, where its object starts. If that piece is not
// in the displayed range, the earliest connected piece found is returned; runs that are not
// objects come back unchanged.
ContentNode* lay_object_find_in_item(DocumentRecord* d, ContentNode* run) {
  SectionItem* item = item_of(d);
  ZkPtrArray* lines = lines_of(item);
  if (!run || !is_object(run) || !lines) return run;
  ContentNode* answer = run;
  // Starts at the last displayed line holding the run, or at the end of the range if none does.
  int64_t from = item->last_line;
  for (int64_t n = item->first_line; n <= item->last_line; ++n) {
    LineRecord* l = line_numbered(lines, int32_t(n));
    if (l && line_holds(l, run)) from = n;
  }
  bool located = false;
  for (int64_t n = from; n >= item->first_line; --n) {
    LineRecord* l = line_numbered(lines, int32_t(n));
    if (!l) break;
    bool held = false;
    int64_t i = int64_t(l->runs.items.count) - 1;
    // On the line where the run is first met, the scan begins at the run itself, so pieces that
    // come after it are ignored.
    if (!located) {
      for (int64_t k = i; k >= 0; --k)
        if (run_at(l, uint32_t(k)) == run) i = k, located = true;
    }
    for (; i >= 0; --i) {
      ContentNode* c = run_at(l, uint32_t(i));
      if (!c || !(c == run || same_object(run, c))) continue;
      held = true;
      if (c->object_offset == 0) return c;
      answer = c;
    }
    // Pieces are expected on consecutive lines: once the run has been met, a line without any
    // piece ends the walk.
    if (!held && located) break;
  }
  return answer;
}

// Collects the visible runs that form one page with start, within lines first..last, and makes
// them the view's page. Neighbouring runs belong together while they share start's frame.
// *composed becomes 1 only if start itself was reached and shows; ZK_OK with 0 means there is no
// such page here.
int lay_compose_page_at(ZkEngineContext* ctx, DocumentRecord* d, ContentNode* start, AreaShape* requested,
                        int32_t first, int32_t last, int origin_switch, int redraw_switch, int32_t* composed) {
  SectionItem* item = item_of(d);
  ZkContentHeader* flow = flow_of(item);
  if (!composed || !d || !d->style || !flow || !start) return ZK_ERR_GENERAL;
  *composed = 0;
  if (item->interaction_mode != 0) return ZK_OK;
  // Search pages keep their result pages elsewhere; only text flows here.
  if (flow->op_kind != 1) return ZK_OK;
  ZkPtrArray* lines = lines_of(item);
  PageView* v = &item->view;
  // Uses up the pending request; lay_page_fetch restores it if no page results.
  v->pending = 0;
  uint32_t fi = 0, li = 0;
  if (!lines || lay_lines_find_number(lines, first, &fi) != ZK_OK || lay_lines_find_number(lines, last, &li) != ZK_OK)
    return ZK_ERR_GENERAL;
  uint8_t paging = d->style->object_paging;
  RunFrame* page_frame = start->frame;
  Scan s;
  ZkPtrArray redraw{nullptr, 0, 0, 5};
  // Both lists own memory from here on, so every later return goes through this.
  auto done = [&](int rc) {
    eng_ptrarray_free(ctx, &s.list);
    eng_ptrarray_free(ctx, &redraw);
    return rc;
  };
  bool picture = false, ended = false;
  for (uint32_t idx = fi; idx <= li && idx < lines->count && !ended; ++idx) {
    auto* l = static_cast<LineRecord*>(lines->items[idx]);
    if (!l) return done(ZK_ERR_GENERAL);
    int32_t number = l->number;
    bool closed = l->runs.flags & 0x02;
    // A line with flag 0x02 adds nothing, except that a float line still offers its first run.
    uint32_t count = closed ? (is_float_line(l) ? std::min<uint32_t>(1, l->runs.items.count) : 0) : l->runs.items.count;
    ContentNode* head = run_at(l, 0);
    for (uint32_t i = 0; i < count && !ended; ++i) {
      ContentNode* r = run_at(l, i);
      if (!r || r->kind == 6) continue;
      // Under picture paging, a standalone picture switches this on, other objects leave it as it
      // is, and a run that is not an object switches it off. The state carries over from line to
      // line.
      if (paging & 2) {
        if (is_standalone_picture(r)) picture = true;
        else if (!is_object(r)) picture = false;
      }
      bool frameless = !has_areas(r->frame);
      if (frameless && !picture) {
        // On a float line, the leading run, or one beside a lead that shares the page's frame,
        // does not interrupt the page although it has no areas itself.
        if (is_float_line(l) && (r == head || (head && head->frame == page_frame))) continue;
        // A break in the page. If start has been collected the page is complete; if not, what was
        // gathered belongs to an earlier page and is thrown away.
        if (s.found) ended = true;
        else s.restart();
        continue;
      }
      // True if the line has the object's beginning or the whole of it, or if no other member
      // shares the line.
      bool alone_or_fits = (lay_object_fit(ctx, l, r) & 1) || lay_count_frame_members(ctx, &l->runs.items) == 1;
      // A frameless picture that can stand as a page of its own separates the runs of a framed
      // page.
      if (is_standalone_picture(r) && !r->frame && page_frame && alone_or_fits) {
        if (s.found) ended = true;
        else s.restart();
        continue;
      }
      if (r->frame != page_frame) {
        const ObjectNode* o = object_of(r);
        bool floating = o && (o->placement & 0x03);
        // A floating object of another frame that continues beside other members is stepped over,
        // so the page can go on past it.
        if (o && floating && !alone_or_fits) continue;
        if (o || !picture || !s.found) {
          if (s.found) ended = true;
          else s.restart();
          continue;
        }
      }
      int32_t visible = 0;
      if (is_text_like(r)) {
        if (lay_run_visible(ctx, d, number, r, nullptr, &visible) != ZK_OK) return done(ZK_ERR_GENERAL);
        // A hidden text run is left out without ending the page, so the page may continue with
        // later visible runs.
        if (!visible) continue;
        if (append_once(ctx, &s.list, r) != ZK_OK) return done(ZK_ERR_GENERAL);
        if (r == start) s.found = true;
        s.last = number;
        if (s.first == INT_MAX) s.first = number;
        continue;
      }
      if (!is_object(r)) continue;
      // Without areas, or with none requested or chosen so far, the picture is taken whole, so
      // visibility is tested without an area.
      if ((paging & 2) && (!has_areas(r->frame) || (!requested && !s.area))) {
        // A picture page: only its start run counts.
        if (r != start) continue;
        if (lay_run_visible(ctx, d, number, r, nullptr, &visible) != ZK_OK) return done(ZK_ERR_GENERAL);
        if (!visible) continue;
        if (take_object(ctx, d, &s, r, number) != ZK_OK) return done(ZK_ERR_GENERAL);
        s.found = true;
        break;
      }
      if (!has_areas(r->frame)) continue;
      // At most one area per object is taken: the requested one, or else the first visible one in
      // list order. It becomes the page's area, and its corner the candidate for area_x and
      // area_y.
      for (uint32_t k = 0; k < r->frame->areas.count; ++k) {
        auto* entry = static_cast<FrameArea*>(r->frame->areas.items[k]);
        if (!entry) return done(ZK_ERR_GENERAL);
        if (requested && &entry->shape != requested) continue;
        if (lay_run_visible(ctx, d, number, r, &entry->shape, &visible) != ZK_OK) return done(ZK_ERR_GENERAL);
        if (!visible) continue;
        if (take_object(ctx, d, &s, r, number) != ZK_OK) return done(ZK_ERR_GENERAL);
        s.area = &entry->shape;
        area_corner(s.area, &s.ax, &s.ay);
        if (r == start) s.found = true;
        break;
      }
    }
  }
  bool marking = d->display_flags & 1;
  auto add_redraw = [&](const ZkPtrArray& runs) {
    for (uint32_t i = 0; i < runs.count; ++i) {
      auto* r = static_cast<ContentNode*>(runs.items[i]);
      // Objects are redrawn through their first piece, and append_once keeps an object with
      // several pieces from being listed repeatedly.
      if (r && append_once(ctx, &redraw, lay_object_find_in_item(d, r)) != ZK_OK) return false;
    }
    return true;
  };
  // The old page's runs are noted before the view is reset and the new ones are added later, so
  // one redraw both removes the old marks and draws the new.
  if (redraw_switch && !add_redraw(v->runs)) return done(ZK_ERR_GENERAL);
  // Kept across the reset, because without origin_switch the page must hold on to the origins it
  // had.
  int16_t ox = v->origin_x, oy = v->origin_y, sax = v->area_x, say = v->area_y;
  if (s.found && s.list.count > 0) {
    eng_selection_reset(ctx, v);
    v->first_line = s.first;
    v->last_line = s.last;
    v->frame = page_frame;
    v->area = s.area;
    // The area is marked only when display flag bit 0 is on, the same bit that permits the redraw
    // below.
    if (s.area && marking) s.area->selected = 1;
    if (eng_selection_apply(ctx, v, &s.list) != ZK_OK) return done(ZK_ERR_GENERAL);
    v->start = start;
    // A newly chosen page takes its origin from the first run in the list; a recomposed one keeps
    // the earlier values.
    if (origin_switch) {
      auto* head = static_cast<ContentNode*>(s.list.items[0]);
      v->origin_x = eng_saturate16(int64_t(head->inline_offset) + head->extra);
      v->origin_y = head->cross_offset;
      v->area_x = eng_saturate16(s.ax);
      v->area_y = eng_saturate16(s.ay);
    } else {
      v->origin_x = ox, v->origin_y = oy, v->area_x = sax, v->area_y = say;
    }
    *composed = 1;
    if (redraw_switch && !add_redraw(s.list)) return done(ZK_ERR_GENERAL);
  } else if (v->runs.count > 0 && static_cast<ContentNode*>(v->runs.items[0])->frame == page_frame &&
             v->area == requested) {
    // The old page had the same frame and area but no longer shows, so it is emptied. A view with
    // another frame or area is left as it is.
    uint32_t pending = v->pending;
    eng_selection_reset(ctx, v);
    v->pending = pending;
    if (!origin_switch) v->origin_x = ox, v->origin_y = oy, v->area_x = sax, v->area_y = say;
  }
  if (marking && redraw_switch && redraw.count > 0 &&
      obj_redraw_runs(ctx, d, 0, d->writing_mode, &redraw) != ZK_OK)
    return done(ZK_ERR_GENERAL);
  return done(ZK_OK);
}

namespace {

// The first (forward) or last (backward) view page of lines first..last.
int page_edge(ZkEngineContext* ctx, DocumentRecord* d, int32_t first, int32_t last, int redraw, int32_t* composed,
              bool backward) {
  if (!composed) return ZK_ERR_GENERAL;
  *composed = 0;
  SectionItem* item = item_of(d);
  ZkContentHeader* flow = flow_of(item);
  if (!item || !d->style || !flow) return ZK_ERR_GENERAL;
  if (item->interaction_mode != 0) return ZK_OK;
  ZkPtrArray* lines = lines_of(item);
  if (flow->op_kind != 1 || !lines || lines->count == 0) return ZK_OK;
  PageView* v = &item->view;
  // Cleared even if no page is found, which is why lay_page_fetch keeps its own copy.
  v->pending = 0;
  uint32_t fi = 0, li = 0;
  if (lay_lines_find_number(lines, first, &fi) != ZK_OK || lay_lines_find_number(lines, last, &li) != ZK_OK)
    return ZK_ERR_GENERAL;
  uint8_t paging = d->style->object_paging;
  ContentNode* start = nullptr;
  AreaShape* start_area = nullptr;
  int32_t start_line = 0;
  // The first picture met, in search order, whose outlined areas are not visible. It is used only
  // if the whole search finds nothing better.
  ContentNode* fallback = nullptr;
  AreaShape* fallback_area = nullptr;
  int32_t fallback_line = 0;
  bool picture = false;
  // The difference is taken in 64 bits, so a last index below the first gives no steps instead of
  // a huge unsigned count.
  for (int64_t step = 0; step <= int64_t(li) - fi && !start; ++step) {
    uint32_t idx = backward ? uint32_t(li - step) : uint32_t(fi + step);
    auto* l = static_cast<LineRecord*>(lines->items[idx]);
    if (!l) return ZK_ERR_GENERAL;
    int32_t number = l->number;
    bool closed = l->runs.flags & 0x02;
    uint32_t count = closed ? (is_float_line(l) ? std::min<uint32_t>(1, l->runs.items.count) : 0) : l->runs.items.count;
    bool last_was_picture = false, last_visible = false;
    for (uint32_t k = 0; k < count; ++k) {
      ContentNode* r = run_at(l, backward ? count - 1 - k : k);
      if (!r) continue;
      // Going forward, each run is judged on its own. Going backward, with both paging bits set,
      // the state lasts through other objects until a run that is not one.
      if (!backward) {
        picture = (paging & 2) && is_standalone_picture(r);
      } else if ((paging & 3) == 3) {
        if (is_standalone_picture(r)) picture = true;
        else if (!is_object(r)) picture = false;
      }
      // Forward, frames count only if paging bit 0 is set; backward they count regardless.
      const RunFrame* frame = backward || (paging & 1) ? r->frame : nullptr;
      if (!picture && !frame) continue;
      if (frame && !has_areas(frame) && !picture) continue;
      last_was_picture = picture;
      int32_t visible = 0;
      if (lay_run_visible(ctx, d, number, r, nullptr, &visible) != ZK_OK) return ZK_ERR_GENERAL;
      last_visible = visible;
      if (!visible) continue;
      // Visible text starts the page at once, with no area attached.
      if (is_text_like(r)) {
        start = r, start_line = number;
        break;
      }
      if (!is_object(r)) continue;
      int fit = lay_object_fit(ctx, l, r);
      // The first page wants the piece with the object's start (results 1 and 5), the last page
      // the piece with its end (4 and 5). A member alone on its line is accepted either way.
      bool fits = backward ? (fit & 4) : (fit & 1);
      if (!lay_run_may_start_page(ctx, l, r) || !(fits || lay_count_frame_members(ctx, &l->runs.items) == 1))
        continue;
      if (!frame) {
        start = r, start_line = number;
        break;
      }
      // Backward takes the last visible area in reading order and forward the first, so the page
      // opens at the end from which the search came.
      AreaShape* a = nullptr;
      int rc = backward ? lay_area_last_visible(ctx, number, r, &a) : lay_area_first_visible(ctx, number, r, &a);
      if (rc != ZK_OK) return ZK_ERR_GENERAL;
      if (a) {
        start = r, start_area = a, start_line = number;
        break;
      }
      const ObjectNode* o = object_of(r);
      if (r->kind == 10 || o->link || !loaded(o)) continue;
      // No area shows. If none of them has an outline, the visible picture itself starts the page;
      // if one has, the picture is only remembered.
      if (!has_outline(frame)) {
        start = r, start_line = number;
        break;
      }
      // Goes with the area the view already has, as this picture offered no visible one.
      if (!fallback) fallback = r, fallback_area = v->area, fallback_line = number;
    }
    // If the last candidate on this line was a visible picture that could not start a page, the
    // search stops here instead of jumping to a farther line.
    if (!start && last_was_picture && last_visible) break;
  }
  if (!start && fallback) start = fallback, start_area = fallback_area, start_line = fallback_line;
  // Nothing can start a page: the old page is dropped and ZK_OK returned with *composed still 0.
  if (!start) {
    if (v->runs.count > 0) eng_selection_reset(ctx, v);
    return ZK_OK;
  }
  int32_t from = backward ? first : start_line, to = backward ? start_line : last;
  if (lay_compose_page_at(ctx, d, start, start_area, from, to, 1, redraw, composed) != ZK_OK) return ZK_ERR_GENERAL;
  return ZK_OK;
}

}  // namespace

int lay_page_first(ZkEngineContext* ctx, DocumentRecord* d, int32_t first, int32_t last, int redraw,
                   int32_t* composed) {
  return page_edge(ctx, d, first, last, redraw, composed, false);
}

int lay_page_last(ZkEngineContext* ctx, DocumentRecord* d, int32_t first, int32_t last, int redraw,
                  int32_t* composed) {
  return page_edge(ctx, d, first, last, redraw, composed, true);
}

// Turns the displayed range into indices of the line array, both inclusive. Use the outputs only
// after ZK_OK: *first may already be written when the lookup of the last line fails.
int lay_range_line_indices(DocumentRecord* d, ZkPtrArray** out, uint32_t* first, uint32_t* last) {
  SectionItem* item = item_of(d);
  ZkPtrArray* lines = lines_of(item);
  if (!lines || !out || !first || !last || lay_lines_find_number(lines, item->first_line, first) != ZK_OK ||
      lay_lines_find_number(lines, item->last_line, last) != ZK_OK)
    return ZK_ERR_GENERAL;
  *out = lines;
  return ZK_OK;
}

// Finds the run that leads a floating object split over several lines. For a run that is not an
// object, or a flow with no text, ZK_OK comes back with *out untouched, so callers should set it
// first.
int lay_object_owner(DocumentRecord* d, ContentNode* run, ContentNode** out) {
  if (!run || !out) return ZK_ERR_GENERAL;
  const ObjectNode* o = object_of(run);
  if (!o) return ZK_OK;
  SectionItem* item = item_of(d);
  ZkContentHeader* flow = flow_of(item);
  // Objects that do not float, pieces with offset 0 and runs of op_kind 2 flows are their own
  // owner.
  if (!(o->placement & 0x03) || run->object_offset == 0 || (flow && flow->op_kind == 2)) return *out = run, ZK_OK;
  ZkPtrArray* lines = nullptr;
  uint32_t fi = 0, li = 0;
  if (!flow || flow->op_kind != 1) return ZK_OK;
  if (lay_range_line_indices(d, &lines, &fi, &li) != ZK_OK) return ZK_ERR_GENERAL;
  ContentNode* answer = nullptr;
  ContentNode* earliest = nullptr;
  bool met = false;
  // Goes back over the float lines, looking only at each line's first run. From the line holding
  // the run on, the first lead with offset 0 is the answer: with leads at offsets 0, 40 and 80 and
  // a run on the last, the one at 0 is returned. The signed index lets the loop end when fi is 0.
  for (int64_t i = li; i >= int64_t(fi); --i) {
    auto* l = static_cast<LineRecord*>(lines->items[i]);
    if (!l || !is_float_line(l)) continue;
    ContentNode* head = run_at(l, 0);
    if (!head || !is_object(head)) continue;
    // Kept in case no lead with offset 0 turns up: then the topmost lead of the range is returned,
    // or the run itself if there was none.
    earliest = head;
    if (head == run || line_holds(l, run)) met = true;
    if (!met) continue;
    answer = head;
    if (head->object_offset == 0) break;
  }
  *out = answer && answer->object_offset == 0 ? answer : (earliest ? earliest : run);
  return ZK_OK;
}
