// Page boundaries over composed lines: a page is a stretch of lines that
// fits the page's block extent, bounded by (line number, offset into it).
#include <algorithm>

#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/zkengine.h"

namespace {

// Rounds of composing ahead that add no line before the look past the
// empty lines behind a page gives up: as many empty lines as the book holds
// are looked past, but a composer that stops making lines ends the look.
constexpr int kIdleTailRounds = 64;

ZkPtrArray* lines_of(const ZkFlowRecord* flow) {
  return flow && flow->comp_state ? flow->comp_state->lines : nullptr;
}

LineRecord* line_at(const ZkPtrArray* lines, int64_t i) {
  return i >= 0 && i < lines->count ? static_cast<LineRecord*>(lines->items[i]) : nullptr;
}

bool objects_only(const LineRecord* l) { return (l->page_flags & 0xE0) == 0x20; }

int32_t after_space(const LineRecord* l) { return int32_t{l->spacing_after} + l->extra_after; }

// A line's ink inside its own extent, [low, high] (high inclusive); false
// when it has none.
bool ink_of(ZkEngineContext* ctx, const LineRecord* l, int32_t* low, int32_t* high) {
  if (l->ink_low == 0x7FFF || l->ink_high < l->ink_low) return false;
  const int32_t e = lay_line_extent(ctx, l);
  // Ink reaching past the line's own extent is taken as the whole line: a
  // page may end early, but never through glyphs.
  if (l->ink_low < 0 || l->ink_high > e - 1) {
    *low = 0;
    *high = e - 1;
  } else {
    *low = l->ink_low;
    *high = l->ink_high;
  }
  return *low <= *high;
}

// The end of a line a page need not show: its after-space, or when its ink
// reaches into that, what lies behind the ink.
int64_t blank_tail(ZkEngineContext* ctx, const LineRecord* l) {
  const int64_t after = after_space(l);
  int32_t low = 0, high = 0;
  const int64_t e = lay_line_extent(ctx, l);
  if (ink_of(ctx, l, &low, &high) && high > e - 1 - after) return std::max<int64_t>(e - 1 - high, 0);
  return std::max<int64_t>(after, 0);
}

// Vertical writing lets a page begin inside a line of objects that holds
// a group run taller than three times its font size: without it such a
// line could never be shared between pages.
bool tall_group(ZkEngineContext* ctx, const LineRecord* l) {
  if ((l->page_flags & 0x20) == 0) return false;
  const DocumentRecord* d = eng_current_document(ctx);
  if (!d || !d->style || (d->style->direction & 1)) return false;
  for (uint32_t k = 0; k < l->runs.items.count; ++k) {
    auto* n = static_cast<const ContentNode*>(l->runs.items.items[k]);
    if (!n || (n->kind != NODE_GROUP && n->kind != NODE_RUBY)) continue;
    const FontRecord* font = reinterpret_cast<const GroupNode*>(n)->style;
    if (font && font->metrics[0] > 0 && int64_t{n->cross_extent} > 3 * int64_t{font->metrics[0]}) return true;
  }
  return false;
}

// The index of a line number, or -1.
int64_t index_of(const ZkPtrArray* lines, int32_t number) {
  uint32_t i = 0;
  return lay_lines_find_number(lines, number, &i) == ZK_OK ? int64_t{i} : -1;
}

bool starts_section(const ZkPtrArray* lines) {
  return lines->count == 0 || (line_at(lines, 0)->page_flags & 0x01);
}

// The lines of the first run of one group met from index on.
void group_span(const ZkPtrArray* lines, int64_t from, int32_t group, int64_t* first, int64_t* last) {
  int64_t i = from;
  while (i < lines->count && line_at(lines, i)->group != group) ++i;
  *first = i;
  while (i + 1 < lines->count && line_at(lines, i + 1)->group == group) ++i;
  *last = i;
  // Back to the group's real start, before the page's first line too.
  while (*first > 0 && line_at(lines, *first - 1)->group == group) --*first;
}

int64_t group_extent(ZkEngineContext* ctx, const ZkPtrArray* lines, int64_t first, int64_t last) {
  int64_t sum = 0;
  for (int64_t i = first; i <= last; ++i) {
    const LineRecord* l = line_at(lines, i);
    sum += lay_line_extent(ctx, l) - (objects_only(l) ? after_space(l) : 0);
  }
  return sum;
}

// The page's full block extent: the item's page box less its margins.
int64_t full_extent(ZkEngineContext* ctx, int32_t fallback) {
  DocumentRecord* d = eng_current_document(ctx);
  SectionItem* item = eng_current_item(ctx);
  if (!d || !item) return fallback;
  const bool horizontal = !d->style || (d->style->direction & 1);
  const int64_t e = (horizontal ? item->height : item->width) - int64_t{item->inset_box[1]} - item->inset_box[3];
  return e > 0 ? e : fallback;
}


// ---- flows laid out in region boxes: a page is one cycle of the
// placement's entries, from the entry of box 0 to that of the last box (or
// one whose last line ends the page).

const ObjectPlacement* placement_of(const ZkFlowRecord* flow) {
  return flow ? static_cast<const ObjectPlacement*>(flow->object_place) : nullptr;
}

const PlacementEntry* entry_at(const ObjectPlacement* p, int64_t i) {
  return i >= 0 && i < p->entries.count ? static_cast<const PlacementEntry*>(p->entries.items[i]) : nullptr;
}

bool spacer(const PlacementEntry* e) { return e->first_line == INT32_MIN && e->last_line == INT32_MIN; }

// The entry that holds a line, or -1.
int64_t entry_holding(const ObjectPlacement* p, int32_t line) {
  for (int64_t i = 0; i < p->entries.count; ++i) {
    const PlacementEntry* e = entry_at(p, i);
    if (!spacer(e) && e->first_line <= line && line <= e->last_line) return i;
  }
  return -1;
}

// The first entry of the page that entry k is on: back to box 0.
int64_t page_head(const ObjectPlacement* p, int64_t k) {
  while (k > 0 && entry_at(p, k)->box != 0) --k;
  return k;
}

// The last entry of the page that begins at entry k.
int64_t page_tail(const ZkPtrArray* lines, const ObjectPlacement* p, int64_t k) {
  int64_t i = k;
  for (int64_t n = 1; i + 1 < p->entries.count && n < p->box_count; ++n, ++i) {
    const PlacementEntry* e = entry_at(p, i);
    if (e->box + 1 >= p->box_count) break;
    if (!spacer(e)) {
      const LineRecord* last = line_at(lines, index_of(lines, e->last_line));
      if (last && (last->page_flags & 0x80)) break;
    }
  }
  return i;
}

// The first line of entries a..b; INT32_MIN when all are spacers.
int32_t first_line_of(const ObjectPlacement* p, int64_t a, int64_t b) {
  for (int64_t i = a; i <= b; ++i)
    if (!spacer(entry_at(p, i))) return entry_at(p, i)->first_line;
  return INT32_MIN;
}

int32_t last_line_of(const ObjectPlacement* p, int64_t a, int64_t b) {
  for (int64_t i = b; i >= a; --i)
    if (!spacer(entry_at(p, i))) return entry_at(p, i)->last_line;
  return INT32_MIN;
}

// What entries a..b fill: a spacer or a closed entry its whole box, an
// entry still taking lines the lines it holds (each at most the box).
int64_t entries_extent(ZkEngineContext* ctx, const ObjectPlacement* p, int64_t a, int64_t b) {
  int64_t sum = 0;
  for (int64_t i = a; i <= b; ++i) {
    const PlacementEntry* e = entry_at(p, i);
    if (spacer(e) || e->closed) {
      sum += e->block_size;
      continue;
    }
    for (uint32_t k = 0; k < e->lines.count; ++k)
      sum += std::min<int64_t>(e->block_size, std::max(lay_line_extent(ctx, static_cast<const LineRecord*>(e->lines.items[k])), 0));
  }
  return sum;
}
}  // namespace

int lay_page_fits(ZkEngineContext* ctx, ZkFlowRecord* flow, int32_t first_line, int32_t offset, int32_t extent,
                  int32_t* out_full, int32_t* io_remaining, int32_t* out_first_index, int32_t* out_overflow_index) {
  const ZkPtrArray* lines = lines_of(flow);
  if (!lines || !out_full || !io_remaining || extent < 0 || offset < 0) return ZK_ERR_GENERAL;
  const int32_t remaining_in = *io_remaining;
  *out_full = 0;
  const int64_t first = index_of(lines, first_line);
  if (out_first_index) *out_first_index = static_cast<int32_t>(first);
  if (first < 0) return *io_remaining = extent, ZK_OK;
  if (const ObjectPlacement* p = placement_of(flow)) {
    const int64_t k = entry_holding(p, first_line);
    if (k < 0) return *io_remaining = extent, ZK_OK;
    const PlacementEntry* head = entry_at(p, k);
    int64_t sum = head->box > 0 ? int64_t{head->block_size} * head->box : 0;
    int64_t last = k;
    for (int64_t i = k; i < p->entries.count; ++i) {
      const PlacementEntry* e = entry_at(p, i);
      last = i;
      sum += entries_extent(ctx, p, i, i);
      if (!spacer(e) && e->closed && e->first_line == e->last_line) {
        const LineRecord* l = line_at(lines, index_of(lines, e->first_line));
        if (l && (l->page_flags & (0x80 | 0x02))) {
          *out_full = 1;
          *io_remaining = 0;
          if (out_overflow_index) *out_overflow_index = static_cast<int32_t>(index_of(lines, e->first_line));
          return ZK_OK;
        }
      }
      if (e->box >= p->box_count - 1) break;
    }
    const int32_t tail_line = last_line_of(p, k, last);
    const LineRecord* tail = line_at(lines, index_of(lines, tail_line));
    if (out_overflow_index) *out_overflow_index = static_cast<int32_t>(tail ? index_of(lines, tail_line) : first);
    *out_full = (tail && (tail->page_flags & 0x80)) || sum >= extent ? 1 : 0;
    *io_remaining = *out_full ? 0 : static_cast<int32_t>(extent - sum);
    return ZK_OK;
  }
  int64_t sum = 0;
  for (int64_t i = first; i < lines->count; ++i) {
    const LineRecord* l = line_at(lines, i);
    const int32_t e = lay_line_extent(ctx, l);
    if (e < 0) return ZK_ERR_GENERAL;
    sum += i == first ? std::max<int64_t>(e - offset, 0) : e;
    if (sum > extent || (l->page_flags & 0x80)) {
      *out_full = 1;
      *io_remaining = static_cast<int32_t>(std::max<int64_t>(extent - sum, 0));
      if (out_overflow_index) *out_overflow_index = static_cast<int32_t>(i);
      return ZK_OK;
    }
  }
  *io_remaining = static_cast<int32_t>(extent - sum);
  if (remaining_in == 0 && out_overflow_index) *out_overflow_index = static_cast<int32_t>(lines->count - 1);
  return ZK_OK;
}

int lay_flow_ends_section(const ZkFlowRecord* flow, int32_t* out_flag) {
  const ZkPtrArray* lines = lines_of(flow);
  if (!lines || !out_flag) return ZK_ERR_GENERAL;
  *out_flag = lines->count && (line_at(lines, lines->count - 1)->page_flags & 0x02) ? 1 : 0;
  return ZK_OK;
}

int lay_page_object_start(const ZkFlowRecord* flow, int32_t line, int32_t* io_offset) {
  const ZkPtrArray* lines = lines_of(flow);
  if (!lines || !io_offset) return ZK_ERR_GENERAL;
  const LineRecord* l = line_at(lines, index_of(lines, line));
  if (!l) return *io_offset = 0, ZK_OK;
  const int32_t before = int32_t{l->spacing_before} + l->extra_before;
  if (objects_only(l) && *io_offset >= 0 && *io_offset < before) *io_offset = before;
  return ZK_OK;
}

int lay_page_end(ZkEngineContext* ctx, void*, ZkFlowRecord* flow, int32_t first_line, int32_t* io_offset, void*,
                 int32_t extent, int32_t* out_end_line, int32_t* out_end_offset, int32_t* out_used, int32_t,
                 int32_t object_start) {
  if (!flow || !lines_of(flow) || !io_offset || !out_end_line || !out_end_offset || !out_used || extent < 0 ||
      *io_offset < 0)
    return ZK_ERR_GENERAL;
  // Compose on until the lines fill the page or the section ends.
  bool composed = false;
  for (;;) {
    int32_t full = 0, remaining = extent, first = -1, over = -1, ends = 0;
    if (lay_page_fits(ctx, flow, first_line, *io_offset, extent, &full, &remaining, &first, &over) != ZK_OK)
      return ZK_ERR_GENERAL;
    if (first < 0) return ZK_ERR_GENERAL;
    lay_flow_ends_section(flow, &ends);
    composed = ends != 0;
    if (full || ends) break;
    const int r = lay_flow_compose_more(ctx, flow, 1);
    if (r < 0) return ZK_ERR_GENERAL;
    if (r == 0) {
      composed = true;
      break;
    }
  }
  if (const ObjectPlacement* p = placement_of(flow)) {
    // The page ends with the last entry of its cycle of boxes.
    const ZkPtrArray* placed = lines_of(flow);
    const int64_t k = entry_holding(p, first_line);
    if (k < 0) return ZK_ERR_GENERAL;
    const int64_t tail = page_tail(placed, p, k);
    const int32_t end_line = last_line_of(p, k, tail);
    const LineRecord* el = line_at(placed, index_of(placed, end_line));
    if (!el) return ZK_ERR_GENERAL;
    *io_offset = 0;
    *out_end_line = end_line;
    *out_end_offset = std::max(lay_line_extent(ctx, el) - 1, 0);
    *out_used = static_cast<int32_t>(std::min<int64_t>(entries_extent(ctx, p, k, tail), extent));
    return ZK_OK;
  }
  if (object_start && lay_page_object_start(flow, first_line, io_offset) != ZK_OK) return ZK_ERR_GENERAL;
  ZkPtrArray* lines = lines_of(flow);
  if (lay_lines_three_check(ctx, lines) != ZK_OK) return ZK_ERR_GENERAL;
  const int64_t first = index_of(lines, first_line);
  if (first < 0) return ZK_ERR_GENERAL;
  int64_t used = 0;
  int64_t skip = *io_offset;
  int64_t end = -1;
  int32_t end_offset = 0;
  bool cut_inside = false;
  for (int64_t i = first; i < lines->count; ++i) {
    const LineRecord* l = line_at(lines, i);
    const int32_t e = lay_line_extent(ctx, l);
    if (e < 0) return ZK_ERR_GENERAL;
    const int64_t body = e - (objects_only(l) ? after_space(l) : 0);
    if (body + used - skip <= extent - 1) {
      used += e - skip;
      skip = 0;
      end = i;
      end_offset = e - 1;
      if (l->page_flags & 0x80) break;
      if (i + 1 == lines->count) break;
      continue;
    }
    const int64_t cut = std::max<int64_t>(skip, 0) + extent - used - 1;
    int32_t ink_low = 0, ink_high = 0;
    if (ink_of(ctx, l, &ink_low, &ink_high) && cut >= ink_low && cut < ink_high) {
      if (ink_low > skip) {
        end = i;
        end_offset = ink_low - 1;
        used += ink_low - skip;
        cut_inside = true;
      } else if (i == first) {
        // Nothing fits in front of the ink: the line is shown whole.
        end = i;
        end_offset = e - 1;
        used += e - skip;
      }
    } else if (extent - used > 0) {
      end = i;
      end_offset = static_cast<int32_t>(cut);
      used = extent;
      cut_inside = true;
    } else if (i == first) {
      end = i;
      end_offset = static_cast<int32_t>(*io_offset);
    }
    break;
  }
  if (end < 0) return ZK_ERR_GENERAL;
  // A group that would be split moves whole to the next page, unless it is
  // taller than a page or begins this one.
  const LineRecord* el = line_at(lines, end);
  const LineRecord* next = line_at(lines, end + 1);
  if (el->group != 0 && (cut_inside || (!(el->page_flags & 0x80) && next && next->group == el->group))) {
    int64_t g_first = 0, g_last = 0;
    group_span(lines, first, el->group, &g_first, &g_last);
    const int64_t g_extent = group_extent(ctx, lines, g_first, g_last);
    if (g_extent <= full_extent(ctx, extent) && g_first > first) {
      end = g_first - 1;
      end_offset = lay_line_extent(ctx, line_at(lines, end)) - 1;
      used = 0;
      for (int64_t i = first; i <= end; ++i) used += lay_line_extent(ctx, line_at(lines, i)) - (i == first ? *io_offset : 0);
    }
  }
  // Lines without runs that end the flow (an empty last paragraph) would
  // make a page of their own with nothing on it: the last page with
  // something on it takes them, unless the page was cut inside a line with
  // something on it or ends where the book forces it.
  // Only empty lines behind the page so far: compose on to learn whether
  // text follows them.
  // Lines already looked at stay looked at: a long run of empty lines is
  // read once, not once per round.
  int64_t seen = end + 1;
  auto empty_behind = [&] {
    for (; seen < lines->count; ++seen)
      if (line_at(lines, seen)->runs.items.count != 0 || (line_at(lines, seen)->page_flags & 0x80)) return false;
    return true;
  };
  for (int idle = 0; !composed && idle < kIdleTailRounds && empty_behind();) {
    const int64_t before = lines->count;
    int32_t ends = 0;
    lay_flow_ends_section(flow, &ends);
    if (ends) {
      composed = true;
      break;
    }
    const int r = lay_flow_compose_more(ctx, flow, 1);
    if (r < 0) return ZK_ERR_GENERAL;
    if (r == 0) composed = true;
    lines = lines_of(flow);
    if (!lines) return ZK_ERR_GENERAL;
    idle = lines->count > before ? 0 : idle + 1;
  }
  if (composed && !(line_at(lines, end)->page_flags & 0x80)) {
    int64_t tail = lines->count;
    while (tail > first + 1 && line_at(lines, tail - 1)->runs.items.count == 0 &&
           !(line_at(lines, tail - 1)->page_flags & 0x80))
      --tail;
    const bool whole = end_offset >= lay_line_extent(ctx, line_at(lines, end)) - 1;
    if (tail < lines->count && (end >= tail || (end == tail - 1 && (whole || !cut_inside)))) {
      end = lines->count - 1;
      end_offset = std::max<int32_t>(lay_line_extent(ctx, line_at(lines, end)) - 1, 0);
    }
  }
  *out_end_line = line_at(lines, end)->number;
  *out_end_offset = end_offset;
  *out_used = static_cast<int32_t>(std::min<int64_t>(used, INT32_MAX));
  return ZK_OK;
}

int lay_page_fits_before(ZkEngineContext* ctx, ZkFlowRecord* flow, int32_t line, int32_t offset, int32_t extent,
                         int32_t* out_full, int32_t* out_remaining, int32_t* out_overflow_index,
                         int32_t* out_first_index) {
  const ZkPtrArray* lines = lines_of(flow);
  if (!lines || !out_full || !out_remaining || extent < 0 || offset < -1) return ZK_ERR_GENERAL;
  *out_full = 0;
  const int64_t at = index_of(lines, line);
  if (out_first_index) *out_first_index = static_cast<int32_t>(at);
  if (at < 0) return *out_remaining = extent, ZK_OK;
  int64_t sum = 0;
  for (int64_t i = at; i >= 0; --i) {
    const LineRecord* l = line_at(lines, i);
    const int32_t e = lay_line_extent(ctx, l);
    if (e < 0) return ZK_ERR_GENERAL;
    int64_t counted = i == at && offset != -1 ? std::min<int64_t>(offset + 1, e) : e;
    if (const ObjectPlacement* p = placement_of(flow); p && i != at) {
      if (const PlacementEntry* holder = entry_at(p, entry_holding(p, l->number)))
        counted = std::min<int64_t>(counted, holder->block_size);
    }
    sum += counted;
    if (sum > extent || (l->page_flags & 0x40)) {
      *out_full = 1;
      *out_remaining = static_cast<int32_t>(std::max<int64_t>(extent - sum, 0));
      if (out_overflow_index) *out_overflow_index = static_cast<int32_t>(i);
      return ZK_OK;
    }
  }
  *out_remaining = static_cast<int32_t>(extent - sum);
  if (out_overflow_index && sum == extent) *out_overflow_index = 0;
  return ZK_OK;
}

int lay_page_start_offset(ZkEngineContext* ctx, ZkFlowRecord*, const LineRecord* q, int32_t line_extent,
                          int32_t used_before, int32_t extent, int32_t* out_start_line, int32_t* out_offset,
                          int32_t* out_used, uint32_t, const LineRecord* previous, int32_t* io_offset,
                          const LineRecord* position) {
  if (!q || !out_start_line || !out_offset || !out_used) return ZK_ERR_GENERAL;
  const int64_t L = line_extent, S = used_before, X = extent;
  const int64_t H = after_space(q);
  const int32_t after = previous ? previous->number : q->number;  // the line behind q on this page
  const bool partway = (q->page_flags & (0x04 | 0x10)) || tall_group(ctx, q) || L + S == X;
  *out_offset = 0;
  if (partway) {
    const int64_t T = L + S - X;
    int32_t ink_low = 0, ink_high = 0;
    if (ink_of(ctx, q, &ink_low, &ink_high) && T > ink_low && T <= ink_high) {
      if (ink_high + 1 < L) {
        *out_start_line = q->number;
        *out_offset = ink_high + 1;
        *out_used = static_cast<int32_t>(L + S - ink_high - 1);
        return ZK_OK;
      }
    } else if (L - T > H) {
      *out_start_line = q->number;
      *out_offset = static_cast<int32_t>(T);
      *out_used = static_cast<int32_t>(X);
      return ZK_OK;
    }
  }
  // A page ending at its line's end need not show that line's blank tail:
  // when q fits without it, the page begins at q, as the page cut forwards
  // from q's start would, and ends in front of the tail.
  // (A line of objects only was counted without its after-space already.)
  const int64_t tail = position && !objects_only(position) ? blank_tail(ctx, position) : 0;
  const int32_t position_extent = position ? lay_line_extent(ctx, position) : -1;
  if (!partway && io_offset && *io_offset == -1 && tail > 0 && position_extent > 0 && L + S - tail <= X) {
    *out_start_line = q->number;
    *out_used = static_cast<int32_t>(L + S - tail);
    *io_offset = static_cast<int32_t>(position_extent - tail - 1);
    return ZK_OK;
  }
  *out_start_line = after;
  *out_used = static_cast<int32_t>(S);
  return ZK_OK;
}

int lay_page_start_before(ZkEngineContext* ctx, void*, ZkFlowRecord* flow, int32_t line, int32_t* io_offset, void*,
                          int32_t extent, int32_t* out_start_line, int32_t* out_start_offset, int32_t* out_used,
                          int32_t) {
  if (!flow || !lines_of(flow) || !io_offset || !out_start_line || !out_start_offset || !out_used || extent < 0 ||
      *io_offset < -1)
    return ZK_ERR_GENERAL;
  if (const ObjectPlacement* p = placement_of(flow)) {
    // Back to the box 0 entry of the line's page: composed backwards until
    // that entry is whole (an entry before it, or the section's start).
    int64_t head = -1, k = -1;
    for (;;) {
      k = entry_holding(p, line);
      if (k < 0) return ZK_ERR_GENERAL;
      head = page_head(p, k);
      if (head > 0 || starts_section(lines_of(flow))) break;
      const int r = lay_flow_compose_more(ctx, flow, 0);
      if (r < 0) return ZK_ERR_GENERAL;
      if (r == 0) break;
    }
    const int32_t start = first_line_of(p, head, k);
    if (start == INT32_MIN) return ZK_ERR_GENERAL;
    const int64_t sum = entries_extent(ctx, p, head, k);
    *out_start_line = start;
    *out_start_offset = 0;
    *out_used = static_cast<int32_t>(std::min<int64_t>(sum, extent));
    return ZK_OK;
  }
  for (;;) {
    int32_t full = 0, remaining = 0, over = -1, first = -1;
    if (lay_page_fits_before(ctx, flow, line, *io_offset, extent, &full, &remaining, &over, &first) != ZK_OK)
      return ZK_ERR_GENERAL;
    if (first < 0) return ZK_ERR_GENERAL;
    if (full || starts_section(lines_of(flow))) break;
    const int r = lay_flow_compose_more(ctx, flow, 0);
    if (r < 0) return ZK_ERR_GENERAL;
    if (r == 0) break;
  }
  ZkPtrArray* lines = lines_of(flow);
  if (lay_lines_three_check(ctx, lines) != ZK_OK) return ZK_ERR_GENERAL;
  const int64_t at = index_of(lines, line);
  if (at < 0) return ZK_ERR_GENERAL;
  const LineRecord* pl = line_at(lines, at);
  const int32_t pe = lay_line_extent(ctx, pl);
  if (pe < 0) return ZK_ERR_GENERAL;
  const int32_t offset = *io_offset;
  int64_t sum = 0;
  if (offset != -1 && offset != 0)
    sum = std::min<int64_t>(int64_t{offset} + 1, pe);
  else
    sum = pe - (objects_only(pl) && (offset == -1 || pe == offset + 1) ? after_space(pl) : 0);
  int64_t start = at;
  int32_t start_offset = 0;
  int64_t used = sum;
  bool cut = false;
  if (sum > extent) {
    // The position's own line is taller than the page: the page begins
    // inside it, behind what fits.
    start_offset = static_cast<int32_t>(sum - extent);
    used = extent;
    cut = true;
  } else if (!(pl->page_flags & 0x40)) {
    for (int64_t i = at - 1; i >= 0; --i) {
      const LineRecord* q = line_at(lines, i);
      const int32_t e = lay_line_extent(ctx, q);
      if (e < 0) return ZK_ERR_GENERAL;
      if (sum + e > extent) {
        int32_t sl = 0, so = 0, su = 0;
        if (lay_page_start_offset(ctx, flow, q, e, static_cast<int32_t>(sum), extent, &sl, &so, &su,
                                  0, line_at(lines, i + 1), io_offset, pl) != ZK_OK)
          return ZK_ERR_GENERAL;
        start = index_of(lines, sl);
        start_offset = so;
        used = su;
        cut = true;
        break;
      }
      sum += e;
      used = sum;
      start = i;
      if (q->page_flags & 0x40) break;
    }
  }
  if (start < 0) return ZK_ERR_GENERAL;
  if (!cut || start_offset == 0) {
    int32_t adjusted = start_offset;
    lay_page_object_start(flow, line_at(lines, start)->number, &adjusted);
    used -= adjusted - start_offset;
    start_offset = adjusted;
  }
  // A group split at the page's start comes in whole when it still fits.
  const LineRecord* sl = line_at(lines, start);
  const LineRecord* before = line_at(lines, start - 1);
  if (sl->group != 0 && before && before->group == sl->group) {
    int64_t g_first = start;
    while (g_first > 0 && line_at(lines, g_first - 1)->group == sl->group) --g_first;
    const int64_t g_extent = group_extent(ctx, lines, g_first, start - 1);
    if (used - start_offset + g_extent + start_offset <= extent && g_extent <= full_extent(ctx, extent)) {
      used += g_extent + start_offset;
      start = g_first;
      start_offset = 0;
    }
  }
  *out_start_line = line_at(lines, start)->number;
  *out_start_offset = start_offset;
  *out_used = static_cast<int32_t>(std::min<int64_t>(used, INT32_MAX));
  return ZK_OK;
}

int lay_page_bounds(ZkEngineContext* ctx, void* content, ZkFlowRecord* flow, int32_t line, int32_t offset,
                    void* region, int32_t extent, int32_t* out_start_line, int32_t* out_start_offset,
                    int32_t* out_end_line, int32_t* out_end_offset, int32_t* out_used, int32_t item_index) {
  if (!out_start_line || !out_start_offset || !out_end_line || !out_end_offset || !out_used) return ZK_ERR_GENERAL;
  int32_t given = offset;
  if (int r = lay_page_start_before(ctx, content, flow, line, &given, region, extent, out_start_line,
                                    out_start_offset, out_used, item_index);
      r != ZK_OK)
    return r;
  *out_end_line = line;
  *out_end_offset = given;  // in front of a blank tail the start walk left off
  if (*out_used < extent || offset != -1) {
    int32_t start_offset = *out_start_offset;
    return lay_page_end(ctx, content, flow, *out_start_line, &start_offset, region, extent, out_end_line,
                        out_end_offset, out_used, item_index, 0);
  }
  return ZK_OK;
}

int lay_page_at_position(ZkEngineContext* ctx, void* content, ZkFlowRecord* flow, int32_t x, int32_t y,
                         int32_t position, int32_t* out_line, int32_t* out_offset, int32_t* out_end_line,
                         int32_t* out_end_offset, int32_t* out_used, int32_t item_index) {
  if (!flow || !out_line || !out_offset) return ZK_ERR_GENERAL;
  DocumentRecord* d = eng_current_document(ctx);
  if (!d) return ZK_ERR_GENERAL;
  int32_t para = 0;
  if (d->content_kind == 1) {
    int32_t at = position;
    if (eng_flow_block_of_position(ctx, flow, &at, &para) != ZK_OK || para < 1) return ZK_ERR_GENERAL;
    position = at;
  }
  LineRecord* line = nullptr;
  if (int r = lay_flow_compose_to(ctx, 0, flow, position, para, nullptr, &line); r != ZK_OK) return r;
  if (!line) return ZK_ERR_GENERAL;
  *out_line = line->number;
  *out_offset = std::max(x, 0);
  if (const ObjectPlacement* p = placement_of(flow)) {
    // The page is the cycle of boxes the line is placed in, from its start.
    const int64_t k = entry_holding(p, line->number);
    const int32_t start = k < 0 ? INT32_MIN : first_line_of(p, page_head(p, k), k);
    if (start != INT32_MIN) *out_line = start;
    *out_offset = 0;
    if (x >= 0 && y >= 0 && out_end_line && out_end_offset && out_used) {
      int32_t offset = 0;
      return lay_page_end(ctx, content, flow, *out_line, &offset, nullptr, y, out_end_line, out_end_offset, out_used,
                          item_index, 1);
    }
    return ZK_OK;
  }
  if (x >= 0 && y >= 0 && out_end_line && out_end_offset && out_used) {
    int32_t offset = x;
    if (int r = lay_page_end(ctx, content, flow, line->number, &offset, nullptr, y, out_end_line, out_end_offset,
                             out_used, item_index, 1);
        r != ZK_OK)
      return r;
    *out_offset = offset;
  }
  return ZK_OK;
}

int lay_page_full_of(ZkEngineContext* ctx, CompositionState* state) {
  DocumentRecord* d = eng_current_document(ctx);
  if (!state || !state->flow || !state->lines || !state->lines->count || !d) return 0;
  const int32_t extent = d->block_extent > 0 ? d->block_extent : static_cast<int32_t>(full_extent(ctx, 0));
  if (extent <= 0) return 0;
  int32_t full = 0, remaining = extent;
  const int32_t first = line_at(state->lines, 0)->number;
  if (lay_page_fits(ctx, state->flow, first, 0, extent, &full, &remaining, nullptr, nullptr) != ZK_OK) return 0;
  return full ? 1 : 0;
}
