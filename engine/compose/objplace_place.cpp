// Placing composed lines into the entries of a flow's object placement,
// forwards (appending) and backwards (prepending); the entries cycle over
// the region boxes, one cycle being one page.
#include <algorithm>

#include "engine/bvf/zkbvf.h"
#include "engine/compose/objplace_internal.h"
#include "engine/compose/lineaccess.h"

using namespace zkplace;

namespace {

constexpr int32_t kFloated = 0xC0;
constexpr int32_t kBoxEndEdge = 0x20000;  // the line closes its element's box

ZkPtrArray* lines_of(ZkFlowRecord* f) { return f && f->comp_state ? f->comp_state->lines : nullptr; }

LineRecord* line_by_number(ZkFlowRecord* f, int32_t n) {
  ZkPtrArray* lines = lines_of(f);
  uint32_t i = 0;
  if (!lines || lay_lines_find_number(lines, n, &i) != ZK_OK) return nullptr;
  return static_cast<LineRecord*>(lines->items[i]);
}

bool is_object_line(const LineRecord* l) { return (l->runs.kind & 0x0F) != 0; }
bool is_floated(const LineRecord* l) { return (l->runs.flags & kFloated) != 0; }

int32_t extent_of(ZkEngineContext* ctx, const LineRecord* l) { return std::max(lay_line_extent(ctx, l), 0); }

uint32_t writing_of(ZkEngineContext* ctx) {
  const DocumentRecord* d = eng_current_document(ctx);
  return d ? d->writing_mode : 0;
}

// Grid rules and spacing fits apply to column layouts, not to the two
// halves of a two-page view.
bool on_grid(const ObjectPlacement* p) { return p->box_count > 1 && !(p->half_extent && p->box_count == 2); }

int add_line(ZkEngineContext* ctx, PlacementEntry* e, LineRecord* l, bool forwards) {
  int r = forwards ? eng_array_append(ctx, &e->lines, l) : eng_array_insert_at(ctx, &e->lines, 0, l);
  if (r != ZK_OK) return r;
  refresh_range(e);
  return ZK_OK;
}

// The fit test of a line's body: the trailing spacing may run past the end.
bool body_fits(ZkEngineContext* ctx, const PlacementEntry* e, const LineRecord* l) {
  int32_t extra = 0;
  lay_line_has_attribute(l, writing_of(ctx), &extra);
  const int32_t x = extent_of(ctx, l);
  return int32_t{e->room} >= x + extra - l->spacing_after - l->extra_after;
}

// A line's trailing spacing may run past the box's end; the room stops at 0.
void take_room(PlacementEntry* e, int32_t x) { e->room = eng_saturate16(std::max(int32_t{e->room} - x, 0)); }

// The larger of the block-end side's margin and its rule with padding.
int32_t end_edge_extent(const LineRecord* l) {
  const BoxEdge& end = l->element->style.edges[3];
  return std::max<int32_t>(end.margin, int32_t{end.border_width} + end.padding);
}

// 1 placed, 0 refused.
int put_line(ZkEngineContext* ctx, PlacementEntry* e, LineRecord* l, bool forwards, int32_t* placed) {
  *placed = 0;
  const int32_t x = extent_of(ctx, l);
  if (!body_fits(ctx, e, l)) {
    // The line closing an element box keeps the box's end on this page
    // by giving up spacing before it, when the edge and body still fit.
    if (e->lines.count && (l->runs.flags & kBoxEndEdge) && l->element) {
      const int32_t body = l->runs.height;
      if (int64_t{end_edge_extent(l)} + body <= e->room) {
        const int32_t cut = std::max(int32_t{e->room} - body, 0);
        if (cut < l->spacing_before + l->extra_before) l->spacing_before = eng_saturate16(cut);
        if (int r = add_line(ctx, e, l, forwards); r != ZK_OK) return r;
        e->room = 0;
        e->closed = 1;
        *placed = 1;
        return ZK_OK;
      }
    }
    if (e->lines.count) {
      e->closed = 1;
      return ZK_OK;
    }
    if (int r = add_line(ctx, e, l, forwards); r != ZK_OK) return r;
    e->room = 0;
    e->closed = 1;
    *placed = 1;
    return ZK_OK;
  }
  if (int r = add_line(ctx, e, l, forwards); r != ZK_OK) return r;
  take_room(e, x);
  *placed = 1;
  return ZK_OK;
}

// Scales the object of a line into an entry's box, keeping its aspect; its
// image is shown through a reference of the fitted size.
int fit_object(ZkEngineContext* ctx, const PlacementEntry* e, LineRecord* l) {
  if (!l->runs.items.count || !l->runs.items.items) return ZK_OK;
  auto* run = static_cast<ContentNode*>(l->runs.items.items[0]);
  if (!run || (run->kind != 4 && run->kind != 10)) return ZK_OK;
  const int64_t w = run->inline_extent, h = run->cross_extent;
  const int64_t around = extent_of(ctx, l) - l->runs.height;
  const int64_t bw = e->inline_size, bh = int64_t{e->room} - std::max<int64_t>(around, 0);
  int32_t nw = 0, nh = 0;
  if (!fit_size(w, h, bw, bh, &nw, &nh) || (nw == w && nh == h)) return ZK_OK;
  const bool horizontal = (writing_of(ctx) & 1) != 0;
  if (int r = replace_object_image(ctx, run, horizontal ? nw : nh, horizontal ? nh : nw); r != ZK_OK)
    return r;
  run->inline_extent = eng_saturate16(nw);
  run->cross_extent = eng_saturate16(nh);
  l->runs.height = run->cross_extent;
  return ZK_OK;
}

int put_object_line(ZkEngineContext* ctx, PlacementEntry* e, LineRecord* l, bool forwards, int32_t* placed) {
  *placed = 0;
  if (e->no_more_objects) return ZK_OK;
  if (!e->lines.count) {
    if (int r = fit_object(ctx, e, l); r != ZK_OK) return r;
    if (int r = add_line(ctx, e, l, forwards); r != ZK_OK) return r;
    if (body_fits(ctx, e, l)) {
      take_room(e, extent_of(ctx, l));
    } else {
      e->room = 0;
    }
    *placed = 1;
    return ZK_OK;
  }
  if (!body_fits(ctx, e, l)) {
    e->no_more_objects = 1;
    l->runs.kind |= 0x10;
    return ZK_OK;
  }
  if (int r = add_line(ctx, e, l, forwards); r != ZK_OK) return r;
  take_room(e, extent_of(ctx, l));
  *placed = 1;
  return ZK_OK;
}

PlacementEntry* entry_holding(ObjectPlacement* p, int32_t line) {
  int32_t found = 0, index = -1;
  if (lay_objplace_find_range(nullptr, p, line, &found, &index) != ZK_OK || !found) return nullptr;
  return entry_at(p, index);
}

// A lone run's inline extent (the text flowing beside a float), -1 for a
// line of no or several runs.
int32_t lone_run_extent(const LineRecord* c) {
  if (c->runs.items.count != 1 || !c->runs.items.items) return -1;
  const auto* run = static_cast<const ContentNode*>(c->runs.items.items[0]);
  return run ? std::max<int32_t>(run->inline_extent, 0) : -1;
}

// What the line behind a float chain adds to it.
int32_t after_chain_extent(ZkEngineContext* ctx, const LineRecord* c) {
  const int32_t lone = lone_run_extent(c);
  return lone >= 0 ? lone : extent_of(ctx, c);
}

// A float and the floated lines after it travel together: when the chain
// does not fit an entry that has lines, the entry closes and the chain
// starts the next one. Otherwise the chain's lines (up to `limit`, in the
// direction of placing) go in while each fits; out placed: how many.
int put_float_lines(ZkEngineContext* ctx, ZkFlowRecord* f, ObjectPlacement* p, PlacementEntry* e, LineRecord* l,
                    bool forwards, int32_t limit, int32_t* placed) {
  *placed = 0;
  const int32_t step = forwards ? 1 : -1;
  int64_t chain = 0;
  int32_t end = l->number;
  for (int32_t n = l->number;; n += step) {
    LineRecord* c = line_by_number(f, n);
    if (!c) break;
    if (!is_floated(c) && n != l->number) {
      chain += after_chain_extent(ctx, c);
      break;
    }
    chain += extent_of(ctx, c);
    end = n;
  }
  if (chain > e->room && e->lines.count) {
    e->closed = 1;
    return ZK_OK;
  }
  const int32_t stop = forwards ? std::min(end, limit) : std::max(end, limit);
  for (int32_t n = l->number; forwards ? n <= stop : n >= stop; n += step) {
    LineRecord* c = line_by_number(f, n);
    if (n != l->number && entry_holding(p, n)) break;
    if (body_fits(ctx, e, c)) {
      if (int r = add_line(ctx, e, c, forwards); r != ZK_OK) return r;
      take_room(e, extent_of(ctx, c));
      ++*placed;
      continue;
    }
    // A line of one run too long for what is left still goes beside the
    // float when its run fits, and empties the room.
    const int32_t lone = lone_run_extent(c);
    if (lone >= 0 && lone <= e->room && e->lines.count) {
      if (int r = add_line(ctx, e, c, forwards); r != ZK_OK) return r;
      e->room = 0;
      ++*placed;
    }
    break;
  }
  if (!*placed && !e->lines.count) {
    if (int r = add_line(ctx, e, l, forwards); r != ZK_OK) return r;
    e->room = 0;
    e->closed = 1;
    *placed = 1;
  }
  return ZK_OK;
}

int group_extent(ZkEngineContext* ctx, ZkFlowRecord* f, const LineRecord* l, bool forwards) {
  int64_t sum = 0;
  for (int32_t n = l->number;; n += forwards ? 1 : -1) {
    LineRecord* c = line_by_number(f, n);
    if (!c || c->group != l->group) break;
    sum += extent_of(ctx, c);
  }
  return static_cast<int32_t>(std::min<int64_t>(sum, INT32_MAX));
}

bool starts_group(ZkFlowRecord* f, const LineRecord* l, bool forwards) {
  if (!l->group) return false;
  const LineRecord* prev = line_by_number(f, l->number + (forwards ? -1 : 1));
  return !prev || prev->group != l->group;
}

int return_spacing(PlacementEntry* e) {
  for (uint32_t i = 0; i < e->lines.count; ++i) {
    LineRecord* l = entry_line(e, i);
    e->room = eng_saturate16(int32_t{e->room} + l->extra_before + l->extra_after);
    l->extra_before = l->extra_after = 0;
  }
  return ZK_OK;
}

bool grid_line(const ObjectPlacement* p, ZkEngineContext* ctx, const LineRecord* l) {
  return (l->runs.kind & 0x0F) == 0 && !is_floated(l) && extent_of(ctx, l) == p->line_pitch;
}

int32_t trailing(ZkEngineContext* ctx, const PlacementEntry* e) {
  const LineRecord* last = e->lines.count ? entry_line(e, e->lines.count - 1) : nullptr;
  if (!last || is_floated(last)) return 0;
  int32_t attr = 0;
  lay_line_has_attribute(last, writing_of(ctx), &attr);
  return last->spacing_after + last->extra_after - attr;
}

// Puts the lines of an entry back on the page's line grid: a run of
// off-grid lines is padded so that the next grid line starts on a whole
// pitch. Lines that no longer fit leave the entry from its end (out
// next_line: the first of them). The backward pass walks the same way
// since the grid is the box's own.
int grid_pass(ZkEngineContext* ctx, ObjectPlacement* p, PlacementEntry* e, bool forwards, int32_t* next_line) {
  const int32_t pitch = p->line_pitch;
  if (pitch <= 0) return ZK_OK;
  for (int round = 0; round < 2; ++round) {
    return_spacing(e);
    int64_t acc = 0;
    int32_t run_start = -1;
    bool overflow = false;
    for (uint32_t i = 0; i < e->lines.count; ++i) {
      LineRecord* l = entry_line(e, i);
      if (!grid_line(p, ctx, l)) {
        if (run_start < 0) run_start = static_cast<int32_t>(i);
        acc += extent_of(ctx, l);
        continue;
      }
      if (run_start < 0) continue;
      const int32_t gap = acc < pitch ? static_cast<int32_t>(pitch - acc)
                                      : (acc % pitch == 0 ? 0 : static_cast<int32_t>(pitch - acc % pitch));
      if (gap > int32_t{e->room} + trailing(ctx, e)) {
        overflow = true;
        break;
      }
      LineRecord* first = entry_line(e, static_cast<uint32_t>(run_start));
      LineRecord* before = entry_line(e, i - 1);
      if (first->extra_before == 0) first->extra_before = eng_saturate16(gap / 2);
      if (before->extra_after == 0) before->extra_after = eng_saturate16(gap - gap / 2);
      take_room(e, gap);
      acc = 0;
      run_start = -1;
    }
    if (!overflow) return ZK_OK;
    // Take a text line off the end placed last (the start when filled
    // backwards) so that what remains fits on the grid.
    const int32_t count = static_cast<int32_t>(e->lines.count);
    for (int32_t k = 0; k < count - 1; ++k) {
      const int32_t i = forwards ? count - 1 - k : k;
      LineRecord* l = entry_line(e, static_cast<uint32_t>(i));
      if (is_object_line(l)) continue;
      eng_array_remove_at(&e->lines, static_cast<uint32_t>(i));
      e->room = eng_saturate16(int32_t{e->room} + extent_of(ctx, l));
      *next_line = forwards ? std::min(*next_line, l->number) : std::max(*next_line, l->number);
      break;
    }
    refresh_range(e);
    e->closed = 1;
  }
  return ZK_OK;
}

// Object lines of an entry go behind its last text line, in the entry and
// in the line array (the lines between renumbered).
int objects_behind_text(ZkEngineContext* ctx, ZkFlowRecord* f, PlacementEntry* e) {
  ZkPtrArray* lines = lines_of(f);
  int32_t last_text = -1;
  for (uint32_t i = 0; i < e->lines.count; ++i) {
    if (!is_object_line(entry_line(e, i))) last_text = static_cast<int32_t>(i);
  }
  // From the back, so that the objects keep their order.
  for (int32_t i = last_text - 1; i >= 0; --i) {
    LineRecord* l = entry_line(e, static_cast<uint32_t>(i));
    if (!is_object_line(l)) continue;
    uint32_t from = 0, to = 0;
    if (lay_lines_find_number(lines, l->number, &from) != ZK_OK ||
        lay_lines_find_number(lines, entry_line(e, static_cast<uint32_t>(last_text))->number, &to) != ZK_OK)
      return ZK_ERR_GENERAL;
    if (int r = lay_lines_move(ctx, f, lines, from, to); r != ZK_OK) return r;
    eng_array_remove_at(&e->lines, static_cast<uint32_t>(i));
    if (int r = eng_array_insert_at(ctx, &e->lines, static_cast<uint32_t>(last_text), l); r != ZK_OK)
      return r;
    --last_text;
  }
  refresh_range(e);
  return ZK_OK;
}

// Page flags cleared while placing come back where the flow's paragraphs
// put them: the section's first line starts a page (and asks for one when
// it was placed asking).
void restore_page_flags(ZkFlowRecord* f, ObjectPlacement* p) {
  const BlockRecord* first = f->blocks && f->block_count ? f->blocks[0] : nullptr;
  if (!first || !first->loaded) return;
  for (uint32_t i = 0; i < p->entries.count; ++i) {
    LineRecord* l = entry_line(entry_at(p, static_cast<int32_t>(i)), 0);
    if (l && l->number == first->first_line)
      l->page_flags |= static_cast<uint8_t>(0x01 | (l->spare_byte & 0x40));
  }
}

// Finishes an entry: its range from its lines, then the line grid.
int close_entry(ZkEngineContext* ctx, ZkFlowRecord* f, ObjectPlacement* p, PlacementEntry* e, bool forwards,
                int32_t* next_line) {
  refresh_range(e);
  if (p->keep_page_flags) {
    if (int r = objects_behind_text(ctx, f, e); r != ZK_OK) return r;
  }
  if (on_grid(p)) {
    if (int r = grid_pass(ctx, p, e, forwards, next_line); r != ZK_OK) return r;
  }
  for (uint32_t i = 0; i < p->entries.count; ++i) refresh_range(entry_at(p, static_cast<int32_t>(i)));
  if (p->keep_page_flags) restore_page_flags(f, p);
  return ZK_OK;
}

PlacementEntry* tail_entry(ZkEngineContext* ctx, ObjectPlacement* p, bool object, int* err) {
  *err = ZK_OK;
  PlacementEntry* last = p->entries.count ? entry_at(p, static_cast<int32_t>(p->entries.count) - 1) : nullptr;
  if (!last || last->closed || (object && last->no_more_objects)) {
    if ((*err = lay_objplace_new_entry(ctx, p, 1)) != ZK_OK) return nullptr;
    return entry_at(p, static_cast<int32_t>(p->entries.count) - 1);
  }
  if (object) return last;
  for (int32_t i = static_cast<int32_t>(p->entries.count) - 1; i >= 0; --i) {
    PlacementEntry* e = entry_at(p, i);
    if (e->closed) continue;
    const PlacementEntry* prev = entry_at(p, i - 1);
    bool holds_text = false;
    for (uint32_t k = 0; k < e->lines.count && !holds_text; ++k) holds_text = !is_object_line(entry_line(e, k));
    if (i == 0 || !e->lines.count || holds_text || (prev && prev->closed)) return e;
  }
  *err = ZK_ERR_GENERAL;
  return nullptr;
}

PlacementEntry* head_entry(ZkEngineContext* ctx, ObjectPlacement* p, int* err) {
  *err = ZK_OK;
  PlacementEntry* first = entry_at(p, 0);
  if (!first || first->closed) {
    if ((*err = lay_objplace_new_entry(ctx, p, 0)) != ZK_OK) return nullptr;
    first = entry_at(p, 0);
  }
  return first;
}

int add_fill(ZkEngineContext* ctx, ObjectPlacement* p, bool forwards) {
  if (int r = lay_objplace_new_entry(ctx, p, forwards ? 1 : 0); r != ZK_OK) return r;
  PlacementEntry* e = forwards ? entry_at(p, static_cast<int32_t>(p->entries.count) - 1) : entry_at(p, 0);
  e->closed = 1;
  e->room = 0;
  e->fill_flag = forwards ? 0 : 1;
  return ZK_OK;
}

const FontRecord* run_font(const ContentNode* run) {
  if (run->kind == 2) return reinterpret_cast<const CharNode*>(run)->style;
  if (run->kind == NODE_TEXT_RUN) return reinterpret_cast<const TextRunNode*>(run)->style;
  return nullptr;
}

// A text line taller than the pitch that holds text of at most the default
// size gives up spacing so that it keeps to the grid, never below the room
// its ruby needs.
void fit_line_spacing(ZkEngineContext* ctx, const ObjectPlacement* p, LineRecord* l) {
  if (!on_grid(p) || is_object_line(l) || is_floated(l)) return;
  const int32_t excess = extent_of(ctx, l) - p->line_pitch;
  if (excess <= 0) return;
  const DocumentRecord* d = eng_current_document(ctx);
  const int32_t size = default_font_size(d);
  bool plain = false;
  for (uint32_t i = 0; i < l->runs.items.count && !plain; ++i) {
    const FontRecord* font = run_font(static_cast<const ContentNode*>(l->runs.items.items[i]));
    plain = font && font->size_class <= size;
  }
  if (!plain) return;
  int32_t ruby_before = 0, ruby_after = 0;
  lay_line_ruby_space_before(ctx, d, l, &ruby_before);
  lay_line_ruby_space_after(ctx, d, l, &ruby_after);
  // With no side reserved the finisher made the readings' room before the line.
  if (d && d->style && !(eng_layout_flags(ctx, d->style) & zkline::kRubySides))
    ruby_before = zkline::ruby_room_before(l, !(d->style->direction & 0x01));
  const int32_t old_before = l->spacing_before;
  auto take = [](int16_t& spacing, int32_t amount, int32_t floor) {
    const int32_t can = std::max(0, spacing - std::max(floor, 0));
    const int32_t cut = std::min(can, amount);
    spacing = static_cast<int16_t>(spacing - cut);
  };
  const int32_t first = (excess + 1) / 2, second = excess - first;
  if (d && (d->writing_mode & 1)) {
    take(l->spacing_before, first, ruby_before);
    take(l->spacing_after, second, ruby_after);
  } else {
    take(l->spacing_after, first, ruby_after);
    take(l->spacing_before, second, ruby_before);
  }
  l->ink_high = eng_saturate16(int32_t{l->ink_high} + (l->spacing_before - old_before));
}

// out placed: the number of lines placed from l on (0 refused).
int place_one(ZkEngineContext* ctx, ZkFlowRecord* f, ObjectPlacement* p, PlacementEntry* e, LineRecord* l,
              bool forwards, int32_t limit, int32_t* placed) {
  if (is_object_line(l)) return put_object_line(ctx, e, l, forwards, placed);
  if (is_floated(l)) return put_float_lines(ctx, f, p, e, l, forwards, limit, placed);
  if (starts_group(f, l, forwards)) {
    const int32_t sum = group_extent(ctx, f, l, forwards);
    if (sum > e->room && e->lines.count && sum <= e->block_size) {
      *placed = 0;
      e->closed = 1;
      return ZK_OK;
    }
  }
  return put_line(ctx, e, l, forwards, placed);
}

}  // namespace

int lay_objplace_new_entry(ZkEngineContext* ctx, ObjectPlacement* p, int32_t forwards) {
  if (!ctx || !p) return ZK_ERR_GENERAL;
  if (p->box_count <= 0) return ZK_ERR_GENERAL;
  if (!p->entries.count) p->first_entry_box = p->last_entry_box = -1;
  int32_t sequence = 0, box = 0;
  if (p->entries.count) {
    sequence = forwards ? entry_at(p, static_cast<int32_t>(p->entries.count) - 1)->sequence + 1
                        : entry_at(p, 0)->sequence - 1;
  }
  if (forwards) {
    box = (p->last_entry_box == -1 || p->last_entry_box >= p->box_count - 1) ? 0 : p->last_entry_box + 1;
  } else {
    box = (p->first_entry_box <= 0) ? p->box_count - 1 : p->first_entry_box - 1;
  }
  const RegionBox* b = box_at(p, box);
  if (!b) return ZK_ERR_GENERAL;
  PlacementEntry* e = lay_placement_entry_alloc(ctx);
  if (!e) return ZK_ERR_NO_MEMORY;
  int r = lay_placement_entry_init(ctx, e, sequence, box, b->inline_size, b->block_size, b->phase);
  if (r == ZK_OK) r = forwards ? eng_array_append(ctx, &p->entries, e) : eng_array_insert_at(ctx, &p->entries, 0, e);
  if (r != ZK_OK) {
    lay_placement_entry_free(ctx, e);
    return r;
  }
  e->direction = forwards ? 1 : 0;
  if (forwards) {
    p->last_entry_box = box;
    if (p->first_entry_box == -1) p->first_entry_box = box;
  } else {
    p->first_entry_box = box;
    if (p->last_entry_box == -1) p->last_entry_box = box;
  }
  renumber(p);
  return ZK_OK;
}

int lay_objplace_reset(ZkEngineContext* ctx, ZkFlowRecord* f, ObjectPlacement* p) {
  if (!ctx || !f || !p) return ZK_ERR_GENERAL;
  if (int r = lay_objplace_entries_clear(ctx, p); r != ZK_OK) return r;
  restore_saved_lines(f);
  if (f->comp_state) f->comp_state->alignment_applied = 0;
  if (SectionItem* item = eng_current_item(ctx)) item->first_sequence = item->last_sequence = -32768;
  return ZK_OK;
}

int lay_objplace_place_lines(ZkEngineContext* ctx, ZkFlowRecord* f, ObjectPlacement* p, int32_t a, int32_t b,
                             int32_t forwards_word, int32_t* out_consumed) {
  if (!ctx || !f || !p || !lines_of(f) || a > b) return ZK_ERR_GENERAL;
  if (p->box_count <= 0) return ZK_ERR_GENERAL;
  const bool forwards = forwards_word == 1;
  if (out_consumed) *out_consumed = 0;
  if (a == b) {
    LineRecord* only = line_by_number(f, a);
    if (!only) return ZK_ERR_GENERAL;
    if (extent_of(ctx, only) == 0 && !(only->page_flags & 0x82)) return ZK_OK;
  }
  for (int32_t k = a; k <= b; ++k) {
    LineRecord* l = line_by_number(f, k);
    if (!l) return ZK_ERR_GENERAL;
    if (int r = fit_object_to_page(ctx, p, l); r != ZK_OK) return r;
  }
  PlacementEntry* e = nullptr;
  int32_t n = forwards ? a : b;
  int guard = 0;
  while (forwards ? n <= b : n >= a) {
    if (++guard > 1000000) return ZK_ERR_GENERAL;
    LineRecord* l = line_by_number(f, n);
    if (!l) return ZK_ERR_GENERAL;
    if (entry_holding(p, n)) {
      n += forwards ? 1 : -1;
      continue;
    }
    // The order a line is placed in and the page flags it was first placed
    // with, for refits. The number is taken afresh: lines inserted or
    // removed since renumbered it.
    if (l->spare_number == kLineUnnumbered) l->spare_byte = l->page_flags;
    l->spare_number = l->number;
    const bool ends_page = l->page_flags & 0x80;
    if (p->keep_page_flags) l->page_flags &= static_cast<uint8_t>(~0xC3);
    // Backwards, a line that ends a page is met behind the lines that follow
    // it: they begin a page, so their entry is closed and the boxes before
    // it on their page are filled; the line goes to the page before.
    if (!forwards && ends_page && p->entries.count && entry_at(p, 0)->lines.count) {
      PlacementEntry* head = entry_at(p, 0);
      head->closed = 1;
      while (p->first_entry_box > 0) {
        if (int r = add_fill(ctx, p, false); r != ZK_OK) return r;
      }
    }
    int err = ZK_OK;
    e = forwards ? tail_entry(ctx, p, is_object_line(l), &err) : head_entry(ctx, p, &err);
    if (!e) return err;
    fit_line_spacing(ctx, p, l);
    int32_t placed = 0;
    const int32_t bound = forwards ? b : a, step = forwards ? 1 : -1;
    if (int r = place_one(ctx, f, p, e, l, forwards, bound, &placed); r != ZK_OK) return r;
    // Backwards there is no other entry to retry an object in: the head
    // entry is finished.
    if (!placed && !forwards) e->closed = 1;
    int32_t next = n + step * placed;
    if (e->closed || (placed && next - step == bound)) {
      if (int r = close_entry(ctx, f, p, e, forwards, &next); r != ZK_OK) return r;
    }
    n = next;
  }
  PlacementEntry* end = entry_holding(p, forwards ? b : a);
  if (!end) return ZK_ERR_GENERAL;
  if (forwards) {
    const LineRecord* last = entry_line(end, end->lines.count - 1);
    if (last && (last->page_flags & 0x80)) {
      end->room = 0;
      end->closed = 1;
      while (p->last_entry_box < p->box_count - 1) {
        if (int r = add_fill(ctx, p, true); r != ZK_OK) return r;
      }
    }
    if (out_consumed) {
      int64_t sum = 0;
      PlacementEntry* from = entry_holding(p, a);
      for (int32_t i = from ? from->index : INT32_MAX; i < static_cast<int32_t>(p->entries.count); ++i) {
        PlacementEntry* x = entry_at(p, i);
        if (!x->closed) break;
        int64_t part = 0;
        for (uint32_t k = 0; k < x->lines.count; ++k) {
          const LineRecord* l = entry_line(x, k);
          if (l->number >= a && l->number <= b) part += extent_of(ctx, l);
        }
        sum += std::min<int64_t>(part, x->block_size);
      }
      *out_consumed = static_cast<int32_t>(std::min<int64_t>(sum, INT32_MAX));
    }
  } else {
    const LineRecord* first = entry_line(end, 0);
    if (first && (first->page_flags & 0x41)) {
      end->closed = 1;
      while (p->first_entry_box > 0) {
        if (int r = add_fill(ctx, p, false); r != ZK_OK) return r;
      }
    }
  }
  return ZK_OK;
}

int lay_objplace_place_paragraph(ZkEngineContext* ctx, ZkFlowRecord* f, int32_t index, int32_t direction,
                                 int32_t* out_consumed) {
  DocumentRecord* d = eng_current_document(ctx);
  auto* p = f ? static_cast<ObjectPlacement*>(f->object_place) : nullptr;
  if (!d || !p || index < 1 || index > 0xFFFF) return ZK_ERR_GENERAL;
  if (out_consumed) *out_consumed = 0;
  int32_t forwards = direction == 1 ? 1 : 0;
  if (p->first_paragraph != kPlaceNone && p->last_paragraph != kPlaceNone) {
    if (index >= p->first_paragraph && index <= p->last_paragraph) return ZK_OK;
    if (index + 1 == p->first_paragraph) {
      forwards = 0;
    } else if (index == p->last_paragraph + 1) {
      forwards = 1;
    } else if (int r = lay_objplace_reset(ctx, f, p); r != ZK_OK) {
      return r;
    }
  }
  BlockRecord* block = eng_flow_block_at(ctx, f, static_cast<uint16_t>(index));
  if (!block || !block->loaded) return ZK_ERR_GENERAL;
  if (int r = lay_objplace_place_lines(ctx, f, p, block->first_line, block->last_line, forwards, out_consumed);
      r != ZK_OK)
    return r;
  if (forwards) {
    p->last_paragraph = index;
    if (p->first_paragraph == kPlaceNone) p->first_paragraph = index;
  } else {
    p->first_paragraph = index;
    if (p->last_paragraph == kPlaceNone) p->last_paragraph = index;
  }
  return ZK_OK;
}

int lay_objplace_place_range(ZkEngineContext* ctx, DocumentRecord* d, ZkFlowRecord* f, ObjectPlacement* p,
                             int32_t first, int32_t last, int32_t forwards, int32_t* out_consumed) {
  if (!ctx || !d || !f || !p || !f->blocks) return ZK_ERR_GENERAL;
  int64_t total = 0;
  bool any = false;
  const int32_t count = f->block_count;
  for (int32_t k = 0; k < count; ++k) {
    const int32_t index = forwards == 1 ? k + 1 : count - k;
    const BlockRecord* b = f->blocks[index - 1];
    if (!b || !b->loaded || b->last_line < first || b->first_line > last) continue;
    any = true;
    int32_t consumed = 0;
    if (int r = lay_objplace_place_paragraph(ctx, f, index, forwards, &consumed); r != ZK_OK) return r;
    total += consumed;
  }
  if (out_consumed) *out_consumed = static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX));
  return any ? ZK_OK : ZK_ERR_GENERAL;
}

int lay_objplace_replace_from(ZkEngineContext* ctx, DocumentRecord* d, ZkFlowRecord* f, int32_t line,
                              int32_t forwards, int32_t* out_consumed) {
  auto* p = f ? static_cast<ObjectPlacement*>(f->object_place) : nullptr;
  int32_t first = 0, last = 0;
  if (!ctx || !d || !p || lay_lines_first_number(lines_of(f), &first) != ZK_OK ||
      lay_lines_last_number(lines_of(f), &last) != ZK_OK || line < first || line > last)
    return ZK_ERR_GENERAL;
  if (int r = lay_objplace_reset(ctx, f, p); r != ZK_OK) return r;
  if (out_consumed) *out_consumed = 0;
  // Line ranges go in directly; the placed paragraph range follows the
  // composition state.
  if (forwards == 1) {
    if (int r = lay_objplace_new_entry(ctx, p, 1); r != ZK_OK) return r;
    if (int r = lay_objplace_place_lines(ctx, f, p, line, last, 1, out_consumed); r != ZK_OK) return r;
    if (line > first) {
      if (int r = lay_objplace_new_entry(ctx, p, 0); r != ZK_OK) return r;
      if (int r = lay_objplace_place_lines(ctx, f, p, first, line - 1, 0, nullptr); r != ZK_OK) return r;
    }
  } else {
    if (int r = lay_objplace_new_entry(ctx, p, 0); r != ZK_OK) return r;
    if (int r = lay_objplace_place_lines(ctx, f, p, first, line, 0, nullptr); r != ZK_OK) return r;
    if (line < last) {
      if (int r = lay_objplace_new_entry(ctx, p, 1); r != ZK_OK) return r;
      if (int r = lay_objplace_place_lines(ctx, f, p, line + 1, last, 1, out_consumed); r != ZK_OK) return r;
    }
  }
  const CompositionState* st = f->comp_state;
  if (st->first_para > 0 && st->last_para > 0) {
    p->first_paragraph = st->first_para;
    p->last_paragraph = st->last_para;
  }
  return ZK_OK;
}
