// Page, half-page, line and scroll steps of the displayed page, and the
// crossings into the next or previous block segment or flow when the page
// stands at an edge. Each step works out where the new page begins (or,
// going back, ends) and hands that to the page renders.
#include <algorithm>

#include "engine/objects/flowaccess.h"

using namespace zkflow;

namespace {

// A short-lived view of what is displayed, which owns nothing. The pointers are taken once, so
// after a crossing into another flow a new Page has to be read, as the scroll functions do before
// they report.
struct Page {
  DocumentRecord* document;
  SectionItem* item;
  ZkContentHeader* header;
  ZkFlowRecord* flow;  // null unless a text flow
};

// Answers false and leaves out untouched when the document has no item or no flow. After true,
// item and header are set, but flow may still be null, so callers test it before they use lines or
// blocks.
bool page_of(DocumentRecord* document, Page* out) {
  SectionItem* item = item_of(document);
  ZkContentHeader* header = current_flow(item);
  if (!item || !header) return false;
  *out = {document, item, header, as_text(header)};
  return true;
}

bool fixed(const Page& p) { return p.header->op_kind == kSearchPage; }

// A missing line gives -1, so the callers' test for a negative extent also catches a failed line
// lookup.
int32_t extent_of(ZkEngineContext* ctx, const LineRecord* line) { return line ? lay_line_extent(ctx, line) : -1; }

// Both ends of the ink range count as ink. An ink_low of 0x7FFF marks a line without ink, for
// which the answer is no at every offset.
bool in_ink(const LineRecord* l, int64_t x) { return l->ink_low != 0x7FFF && x >= l->ink_low && x <= l->ink_high; }

// The line pitch: the base and the line's own spacing, limited to the page
// extent when asked.
int32_t pitch_of(const DocumentRecord* d, const LineRecord* l, int32_t limit) {
  // The first term is 64 bits wide, so the whole sum is taken without 32-bit overflow. With base
  // 20, offset 2 and spacings adding up to 8 the pitch is 30; a limit of 25 makes it 25, and a
  // limit of 0 leaves INT16_MAX as the cap.
  const int64_t c = int64_t{d->line_pitch_base} + l->offset + l->spacing_before + l->extra_before + l->spacing_after +
                    l->extra_after;
  return int32_t(limit > 0 ? std::min<int64_t>(c, limit) : std::min<int64_t>(c, INT16_MAX));
}

// The tests on the displayed page; for other flows than text flows the line
// tests always answer yes.
bool at_line_end(ZkEngineContext* ctx, const Page& p) { return !p.flow || end_at_line_end(ctx, p.item, p.flow); }
bool at_line_start(const Page& p) { return !p.flow || start_at_line_start(p.item, p.flow); }
bool holds(const Page& p, uint8_t marks) { return !p.flow || shown_lines_have(p.item, p.flow, marks); }
// Both conditions are needed: a page may show the last line and yet cut it short, and then the
// rest of that line must come before any crossing. For other flows than text flows both tests say
// yes, so such a page counts as standing at the edge.
bool forward_edge(ZkEngineContext* ctx, const Page& p) { return holds(p, kPageEnds) && at_line_end(ctx, p); }
bool backward_edge(const Page& p) { return holds(p, kPageBegins) && at_line_start(p); }
bool scroll_forward_edge(ZkEngineContext* ctx, const Page& p) {
  // Scrolling also accepts the section's last line as an edge, where the page steps ask for
  // kPageEnds alone.
  return (holds(p, kPageEnds) || holds(p, kSectionLast)) && at_line_end(ctx, p);
}
bool scroll_backward_edge(const Page& p) {
  // The start test here is clip_start itself rather than at_line_start, so it applies to other
  // flows than text flows too.
  return p.item->clip_start == 0 && (holds(p, kPageBegins) || holds(p, kSectionFirst));
}

// In this mode crossings go ahead even when the block's own forward or backward flag is missing.
bool continuous(const DocumentRecord* d) { return d->continuous_mode == 2; }

// Finds the shown block's number by comparing pointers. Numbers start at 1, as block_at expects
// them, so block k sits in blocks[k - 1]; 0 stands for no block.
uint32_t block_number(const Page& p, bool at_start) {
  const BlockRecord* b = shown_block(p.item, p.flow, at_start);
  for (uint32_t k = 1; b && k <= p.flow->block_count; ++k)
    if (p.flow->blocks[k - 1] == b) return k;
  return 0;
}

int render_from(ZkEngineContext* ctx, const Page& p, int32_t line, int32_t offset) {
  // The line has to be available before the render names it. Other flows than text flows have no
  // lines to ensure and go straight to the render.
  if (p.flow && !ensure_line(ctx, p.flow, line)) return ZK_ERR_GENERAL;
  return obj_render_page_from(ctx, nullptr, p.item, line, std::max(offset, 0), p.item->area[2], page_extent(p.item),
                              0, p.document->writing_mode, 0, 0);
}
int render_to(ZkEngineContext* ctx, const Page& p, int32_t line, int32_t offset) {
  // The offset is passed on as it is, unlike in render_from, because the callers use -1 when they
  // have no cut inside the line to give.
  if (p.flow && !ensure_line(ctx, p.flow, line)) return ZK_ERR_GENERAL;
  return obj_render_page_to(ctx, nullptr, p.item, line, offset, p.item->area[2], page_extent(p.item), nullptr,
                            p.document->writing_mode);
}

// The line before the first one, composed when it is not yet.
LineRecord* line_before(ZkEngineContext* ctx, const Page& p) {
  LineRecord* l = line_of(p.flow, int64_t{p.item->first_line} - 1);
  // A first lookup that fails is tried once more after composing has yielded something. The number
  // is worked out again from first_line at that moment rather than kept from before.
  if (!l && lay_flow_compose_more(ctx, p.flow, 0) > 0) l = line_of(p.flow, int64_t{p.item->first_line} - 1);
  return l;
}

int cross_forward(ZkEngineContext* ctx, const Page& p, uint32_t mode) {
  // Staying put is a success here: content of kind 2 and other flows than text flows don't cross,
  // and neither does a block without the forward flag unless the document is continuous.
  if (p.document->content_kind == 2 || !p.flow) return ZK_OK;
  const uint32_t k = block_number(p, false);
  const BlockRecord* b = block_at(p.flow, k);
  if (!(b && (b->flags & kBlockForward)) && !continuous(p.document)) return ZK_OK;
  // After the section's last line there is no segment left in this flow, so the next flow is
  // entered; otherwise the search for a segment starts behind block k.
  if (holds(p, kSectionLast)) return obj_step_next_flow(ctx, p.document, mode);
  return obj_step_next_segment(ctx, p.document, p.header, k, mode);
}

int cross_backward(ZkEngineContext* ctx, const Page& p, uint32_t mode) {
  if (p.document->content_kind == 2 || !p.flow) return ZK_OK;
  // The block at the start of the page decides, against the one at the end when going forward. Its
  // number isn't handed on, as obj_step_prev_segment works it out itself.
  const BlockRecord* b = shown_block(p.item, p.flow, true);
  if (!(b && (b->flags & kBlockBackward)) && !continuous(p.document)) return ZK_OK;
  if (holds(p, kSectionFirst)) return obj_step_prev_flow(ctx, p.document, mode);
  return obj_step_prev_segment(ctx, p.document, mode);
}

// The neighbouring entry of the current flow, loaded; null when none.
ZkContentHeader* neighbour_flow(const Page& p, int step) {
  const int64_t i = entry_index(p.item, p.header) + step;
  // The index of the current entry is tested on its own, because a flow that isn't among the
  // entries gives a negative index: -1 plus a step of 1 would be 0 and would pass for a neighbour.
  if (entry_index(p.item, p.header) < 0 || i < 0 || i >= p.item->entry_count) return nullptr;
  return static_cast<ZkContentHeader*>(p.item->entries[i].record);
}

}  // namespace

// Finds where to start in a line so that about its last amount units show, without starting inside
// the ink. With extent 100 and amount 30 the start is 70 if no ink lies there.
int obj_split_line_start(ZkEngineContext* ctx, const LineRecord* line, int32_t amount, int32_t* out) {
  if (!line || !out) return ZK_ERR_GENERAL;
  const int32_t extent = extent_of(ctx, line);
  if (extent < 0) return ZK_ERR_GENERAL;
  int64_t o = int64_t{extent} - amount;
  // A start inside the ink moves to one of its ends. With start 70, amount 30 and ink 60 to 80, 19
  // units follow the ink, not less than 15, so the start is 81. With ink 60 to 90 just 9 follow,
  // and the start goes back to 60 to show the ink whole.
  if (in_ink(line, o)) o = int64_t{extent} - line->ink_high - 1 < amount / 2 ? line->ink_low : line->ink_high + 1;
  // A cut that would hide no more than half the amount isn't worth making, so the line is shown
  // from its top: extent 40 and amount 30 give 10, which becomes 0.
  if (o <= 0 || o <= amount / 2) o = 0;
  *out = int32_t(o);
  return ZK_OK;
}

int obj_page_next_start(ZkEngineContext* ctx, DocumentRecord* document, uint32_t, int32_t line_end) {
  Page p{};
  if (!page_of(document, &p)) return ZK_ERR_GENERAL;
  SectionItem* item = p.item;
  const LineRecord* last = p.flow ? line_of(p.flow, item->last_line) : nullptr;
  if (p.flow && (!last || extent_of(ctx, last) < 1)) return ZK_ERR_GENERAL;
  int32_t line = 0, offset = 0;
  if (line_end || !p.flow) {
    line = int32_t(std::max<int64_t>(int64_t{item->last_line} - document->page_repeat, item->first_line) + 1);
  } else {
    line = item->last_line;
    const int64_t end = item->clip_end;
    const int64_t back = end - 15;
    // The page was cut inside its last line, so that line goes on. clip_end is the last unit
    // shown: with 199, the new page starts at 184 and repeats 16 units, or at 200 when overlap is
    // off or 184 falls in the ink.
    offset = int32_t(document->no_overlap || in_ink(last, back) ? end + 1 : std::max<int64_t>(back, 0));
  }
  item->paging_mode = 1;
  return render_from(ctx, p, line, offset);
}

int obj_page_prev_end(ZkEngineContext* ctx, DocumentRecord* document, uint32_t, int32_t line_start) {
  Page p{};
  if (!page_of(document, &p)) return ZK_ERR_GENERAL;
  SectionItem* item = p.item;
  const LineRecord* first = p.flow ? line_of(p.flow, item->first_line) : nullptr;
  if (p.flow && !first) return ZK_ERR_GENERAL;
  int32_t line = item->first_line, offset = -1;
  if (line_start || !p.flow) {
    line = int32_t(std::min<int64_t>(int64_t{item->first_line} + document->page_repeat - 1, item->last_line));
    // A single line that fills the page would be repeated in full, and the page would end where it
    // does now. The offset of 16 ends it near the top of that line instead.
    if (item->first_line == item->last_line && line == item->first_line &&
        int64_t{item->clip_end} + 1 >= page_extent(item))
      offset = 16;
  } else {
    const int64_t c = item->clip_start;
    const int64_t ahead = c + 15;
    // The page began inside its first line. With clip_start 200 the new page ends at 215,
    // repeating 16 units; without overlap, or when 215 lies in the ink, it ends at 199. An end
    // beyond the line becomes -1.
    if (document->no_overlap) offset = int32_t(std::max<int64_t>(c - 1, 0));
    else if (in_ink(first, ahead)) offset = int32_t(c - 1);
    else offset = ahead < extent_of(ctx, first) ? int32_t(ahead) : -1;
  }
  item->paging_mode = 2;
  return render_to(ctx, p, line, offset);
}

int obj_step_next_page(ZkEngineContext* ctx, DocumentRecord* document, uint32_t mode) {
  Page p{};
  if (!page_of(document, &p)) return ZK_ERR_GENERAL;
  // Set before the edge tests, so the item records the forward direction even when the step finds
  // nowhere to go.
  p.item->paging_mode = 1;
  if (fixed(p)) return ZK_OK;  // one fixed page: nothing after it
  // A new page is a full redraw: its background and boxes are painted as
  // the first page's are, so nothing of the last page stays.
  if (!forward_edge(ctx, p)) return obj_page_next_start(ctx, document, mode, at_line_end(ctx, p));
  if (document->content_kind == 2) return ZK_OK;
  const uint32_t k = block_number(p, false);
  const BlockRecord* b = block_at(p.flow, k);
  if (!(b && (b->flags & kBlockForward)) && !continuous(document)) return ZK_OK;
  // For text flows the order matters: the section's last line leads to the next flow before
  // object_place is looked at, and object_place makes the page go on by lines where other flows
  // would jump to the next segment.
  if (holds(p, kSectionLast)) return obj_step_next_flow(ctx, document, mode);
  if (p.flow && p.flow->object_place) return obj_page_next_start(ctx, document, mode, 1);
  return obj_step_next_segment(ctx, document, p.header, k, mode);
}

int obj_step_prev_page(ZkEngineContext* ctx, DocumentRecord* document, uint32_t mode) {
  Page p{};
  if (!page_of(document, &p)) return ZK_ERR_GENERAL;
  p.item->paging_mode = 2;
  if (fixed(p)) return ZK_OK;
  // The page is moved back inside the flow as long as it isn't at the edge; at_line_start tells
  // obj_page_prev_end whether to count lines or to cut the first line.
  if (!backward_edge(p)) return obj_page_prev_end(ctx, document, mode, at_line_start(p));
  if (document->content_kind == 2) return ZK_OK;
  const BlockRecord* b = shown_block(p.item, p.flow, true);
  if (!(b && (b->flags & kBlockBackward)) && !continuous(document)) return ZK_OK;
  if (holds(p, kSectionFirst)) return obj_step_prev_flow(ctx, document, mode);
  if (p.flow && p.flow->object_place) return obj_page_prev_end(ctx, document, mode, 1);
  return obj_step_prev_segment(ctx, document, mode);
}

int obj_step_next_half(ZkEngineContext* ctx, DocumentRecord* document, uint32_t mode) {
  Page p{};
  if (!page_of(document, &p)) return ZK_ERR_GENERAL;
  if (!p.flow) return ZK_OK;
  if (forward_edge(ctx, p)) return cross_forward(ctx, p, mode);
  const SectionItem* item = p.item;
  int64_t m = (int64_t{item->first_line} + item->last_line + 1) / 2;
  int64_t offset = 0;
  if (at_line_end(ctx, p)) {
    m = std::max<int64_t>(m - document->page_repeat, int64_t{item->first_line} + 1);
  } else {
    offset = document->no_overlap ? int64_t{item->clip_end} + 1 : std::max<int64_t>(int64_t{item->clip_end} - 15, 0);
  }
  p.item->paging_mode = 1;
  return render_from(ctx, p, int32_t(m), int32_t(offset));
}

int obj_step_prev_half(ZkEngineContext* ctx, DocumentRecord* document, uint32_t mode) {
  Page p{};
  if (!page_of(document, &p)) return ZK_ERR_GENERAL;
  if (!p.flow) return ZK_OK;
  if (backward_edge(p)) return cross_backward(ctx, p, mode);
  const SectionItem* item = p.item;
  int64_t u = (int64_t{item->first_line} + item->last_line) / 2;
  int64_t offset = -1;
  if (at_line_start(p)) {
    u = std::min<int64_t>(u + document->page_repeat, int64_t{item->last_line} - 1);
    if (item->first_line == item->last_line && u == item->first_line &&
        int64_t{item->clip_end} + 1 >= page_extent(item))
      offset = 16;
  } else {
    offset = document->no_overlap ? std::max<int64_t>(int64_t{item->clip_start} - 1, 0)
                                  : std::max<int64_t>(int64_t{item->clip_start} + 15, 0);
  }
  p.item->paging_mode = 2;
  return render_to(ctx, p, int32_t(u), int32_t(offset));
}

// Moves the top of the page on by about one line pitch. A tall first line is passed in several
// steps that land at the ends of its ink rather than inside it; a line with little left gives way
// to the next one.
int obj_step_next_line(ZkEngineContext* ctx, DocumentRecord* document, uint32_t mode) {
  Page p{};
  if (!page_of(document, &p)) return ZK_ERR_GENERAL;
  if (!p.flow) return ZK_OK;
  if (forward_edge(ctx, p)) return document->content_kind == 2 ? ZK_OK : cross_forward(ctx, p, mode);
  const SectionItem* item = p.item;
  const LineRecord* first = line_of(p.flow, item->first_line);
  const int32_t extent = extent_of(ctx, first);
  if (!first || extent < 0) return ZK_ERR_GENERAL;
  // c is the first unit shown, b the last unit of the line, and after the number of units below
  // the ink. The values are 64 bits wide so that the sums with the pitch can't overflow.
  const int64_t a = item->first_line, c = item->clip_start, e = extent, b = e - 1;
  const int64_t low = first->ink_low, high = first->ink_high, after = b - high;
  const int64_t pitch = pitch_of(document, first, page_extent(item)), half = pitch / 2;
  const bool no_ink = first->ink_low == 0x7FFF;
  int64_t line = a + 1, offset = 0;
  // A single line cut short of its end stays where it ends.
  const auto line_or_rest = [&] {
    if (item->first_line == item->last_line && !at_line_end(ctx, p)) line = item->last_line, offset = item->clip_end;
  };
  // With the ink's top at the page's top, the next stop is just below the ink if more than half a
  // pitch remains there; otherwise the following line.
  if (!no_ink && c == low) {
    if (b != high && after > half) line = a, offset = high + 1;
  } else if (b - c <= half || b - (c + pitch) <= half) {
    line_or_rest();
  } else if (no_ink || c >= low || low - c > half) {
    // With extent 200, ink 50 to 90 and pitch 30, the first step from 0 goes to 30. From 30 the
    // target 60 lies in the ink, so the start becomes 50, its top; from 50 the branch for c == low
    // then goes to 91.
    line = a;
    offset = in_ink(first, c + pitch) ? low : c + pitch;
  } else if (after > 0 && after <= half) {
    line_or_rest();
  } else {
    // The ink begins within half a pitch below the page's top, so the step takes that margin and
    // the ink together.
    line = a, offset = high + 1;
  }
  p.item->paging_mode = 1;
  return render_from(ctx, p, int32_t(line), int32_t(offset));
}

int obj_step_prev_line(ZkEngineContext* ctx, DocumentRecord* document, uint32_t mode) {
  Page p{};
  if (!page_of(document, &p)) return ZK_ERR_GENERAL;
  if (!p.flow) return ZK_OK;
  if (backward_edge(p)) return document->content_kind == 2 ? ZK_OK : cross_backward(ctx, p, mode);
  const SectionItem* item = p.item;
  const LineRecord* first = line_of(p.flow, item->first_line);
  if (!first) return ZK_ERR_GENERAL;
  const int64_t c = item->clip_start;
  const int64_t pitch = pitch_of(document, first, page_extent(item)), half = pitch / 2;
  const bool line_start = at_line_start(p);
  // Decides whether the new top stays in the first line. A page that starts at a line start stays
  // only at the section's first line; one that starts inside the line also stays when at least
  // half a pitch is hidden above.
  const bool stay = line_start ? holds(p, kSectionFirst)
                               : (c >= half || holds(p, kPageBegins) || holds(p, kSectionFirst));
  int64_t line = item->first_line, offset = 0;
  if (stay) {
    if (c > pitch) {
      // With pitch 30, a start of 100 goes to 70, or to 60 when the ink covers 60 to 80. A start
      // of 40 gives 10, which is under half a pitch and becomes 0. A start of 30 or less goes
      // straight to 0.
      offset = c - pitch;
      if (in_ink(first, offset)) offset = first->ink_low;
      if (offset >= 1 && offset <= half - 1) offset = 0;
    }
  } else {
    const LineRecord* before = line_before(ctx, p);
    if (!before) return ZK_ERR_GENERAL;
    int32_t o = 0;
    if (obj_split_line_start(ctx, before, int32_t(pitch), &o) != ZK_OK) return ZK_ERR_GENERAL;
    line = int64_t{item->first_line} - 1;
    offset = o >= 1 && o <= half - 1 ? 0 : o;
  }
  p.item->paging_mode = 2;
  // The new top is known here, so this step renders from a start although it goes back; the page
  // and half-page steps back know the end and use render_to.
  return render_from(ctx, p, int32_t(line), int32_t(offset));
}

int obj_scroll_find_forward(ZkEngineContext* ctx, DocumentRecord* document, uint32_t, int32_t amount,
                            int32_t* out_line, int32_t* out_offset) {
  Page p{};
  if (!page_of(document, &p) || !p.flow || !out_line || !out_offset) return ZK_ERR_GENERAL;
  int32_t start = p.item->clip_start + 1, end_line = 0, end_offset = 0, used = 0;
  // Has the layout fill amount units from just below the present top; where that stretch ends is
  // where the scrolled page begins. The results go to the caller only on success.
  if (lay_page_end(ctx, nullptr, p.flow, p.item->first_line, &start, nullptr, amount, &end_line, &end_offset, &used,
                   document->current_index, 0) != ZK_OK)
    return ZK_ERR_GENERAL;
  *out_line = end_line;
  *out_offset = end_offset;
  return ZK_OK;
}

int obj_scroll_find_back(ZkEngineContext* ctx, DocumentRecord* document, uint32_t, int32_t amount, int32_t* out_line,
                         int32_t* out_offset) {
  Page p{};
  if (!page_of(document, &p) || !p.flow || !out_line || !out_offset) return ZK_ERR_GENERAL;
  int32_t line = p.item->first_line, end = p.item->clip_start - 1, used = 0;
  if (end < 0) {
    // Nothing is hidden above the top, so the measuring starts in the previous line, which may
    // have to be composed first. The line number is lowered only once that line exists.
    const LineRecord* before = line_before(ctx, p);
    if (!before) return ZK_ERR_GENERAL;
    --line;
    end = -1;
  }
  if (lay_page_start_before(ctx, nullptr, p.flow, line, &end, nullptr, amount, out_line, out_offset, &used,
                            document->current_index) != ZK_OK)
    return ZK_ERR_GENERAL;
  return ZK_OK;
}

int obj_scroll_forward(ZkEngineContext* ctx, DocumentRecord* document, int32_t amount, int32_t* can_continue) {
  Page p{};
  if (!page_of(document, &p) || !can_continue) return ZK_ERR_GENERAL;
  // An amount of 0, or another flow than a text flow, skips the move, and the call then just
  // reports whether scrolling can go on.
  if (amount != 0 && p.flow) {
    if (scroll_forward_edge(ctx, p)) {
      if (int rc = cross_forward(ctx, p, 8); rc != ZK_OK) return rc;
    } else {
      const LineRecord* first = line_of(p.flow, p.item->first_line);
      const int32_t extent = extent_of(ctx, first);
      if (extent < 0) return ZK_ERR_GENERAL;
      int32_t line = p.item->first_line, offset = 0;
      // Inside the first line a plain addition is enough: top 30, extent 100 and amount 50 give
      // 80. With amount 70 the result, 100, is past the last unit, and the layout has to find the
      // line.
      if (int64_t{p.item->clip_start} + amount < extent) {
        offset = p.item->clip_start + amount;
      } else if (obj_scroll_find_forward(ctx, document, 8, amount, &line, &offset) != ZK_OK) {
        return ZK_ERR_GENERAL;
      }
      p.item->paging_mode = 8;
      if (render_from(ctx, p, line, offset) != ZK_OK) return ZK_ERR_GENERAL;
    }
  }
  Page now{};
  // Read again because the crossing may have changed the displayed flow; the answer must describe
  // the page shown now, not the one p was taken from.
  if (!page_of(document, &now)) return ZK_ERR_GENERAL;
  *can_continue = !scroll_forward_edge(ctx, now);
  return ZK_OK;
}

int obj_scroll_back(ZkEngineContext* ctx, DocumentRecord* document, int32_t amount, int32_t* can_continue) {
  Page p{};
  if (!page_of(document, &p) || !can_continue) return ZK_ERR_GENERAL;
  if (amount != 0 && p.flow) {
    if (scroll_backward_edge(p)) {
      if (int rc = cross_backward(ctx, p, 9); rc != ZK_OK) return rc;
    } else {
      int32_t line = p.item->first_line, offset = p.item->clip_start - amount;
      // A top of 30 less an amount of 50 is -20, which no longer lies in this line, so both line
      // and offset are replaced by the search.
      if (offset < 0 && obj_scroll_find_back(ctx, document, 9, amount, &line, &offset) != ZK_OK)
        return ZK_ERR_GENERAL;
      p.item->paging_mode = 9;
      if (render_from(ctx, p, line, offset) != ZK_OK) return ZK_ERR_GENERAL;
    }
  }
  Page now{};
  if (!page_of(document, &now)) return ZK_ERR_GENERAL;
  *can_continue = !scroll_backward_edge(now);
  return ZK_OK;
}

int obj_scroll_forward_room(ZkEngineContext* ctx, DocumentRecord* document, int32_t* out) {
  Page p{};
  if (!page_of(document, &p) || !out) return ZK_ERR_GENERAL;
  *out = 0;
  if (!p.flow) return ZK_OK;
  // At the edge there is no distance left to give. The value is then 1 when the block's flag
  // allows a crossing and 0 when not.
  if (scroll_forward_edge(ctx, p)) {
    const BlockRecord* b = shown_block(p.item, p.flow, false);
    *out = document->content_kind != 2 && b && (b->flags & kBlockForward) ? 1 : 0;
    return ZK_OK;
  }
  const LineRecord* first = line_of(p.flow, p.item->first_line);
  const int32_t extent = extent_of(ctx, first);
  if (extent < 0) return ZK_ERR_GENERAL;
  const int64_t c = p.item->clip_start, e = extent, b = e - 1, pitch = pitch_of(document, first, 0), half = pitch / 2;
  const bool no_ink = first->ink_low == 0x7FFF;
  const int64_t low = first->ink_low, high = first->ink_high, after = b - high;
  // The rest of the line is the default. The branches below mirror obj_step_next_line: with extent
  // 200, ink 50 to 90 and pitch 30, tops of 0, 30 and 50 give distances of 30, 20 and 41, which
  // lead to 30, 50 and 91.
  int64_t amount = e - c;
  if (!no_ink && c == low && b != high) {
    if (after > half) amount = high - c + 1;
  } else if ((no_ink || c != low) && b - c > half && b - (c + pitch) > half && c + pitch < e) {
    if (!no_ink && c < low && low - c <= half) {
      if (after <= 0 || after > half) amount = high - c + 1;
    } else {
      amount = in_ink(first, c + pitch) ? low - c : pitch;
    }
  }
  *out = int32_t(amount);
  return ZK_OK;
}

int obj_scroll_back_room(ZkEngineContext* ctx, DocumentRecord* document, int32_t* out) {
  Page p{};
  if (!page_of(document, &p) || !out) return ZK_ERR_GENERAL;
  *out = 0;
  if (!p.flow) return ZK_OK;
  if (backward_edge(p)) {
    const BlockRecord* b = shown_block(p.item, p.flow, true);
    *out = document->content_kind != 2 && b && (b->flags & kBlockBackward) ? 1 : 0;
    return ZK_OK;
  }
  const LineRecord* first = line_of(p.flow, p.item->first_line);
  if (!first) return ZK_ERR_GENERAL;
  const int64_t c = p.item->clip_start, pitch = pitch_of(document, first, 0), half = pitch / 2;
  // The same test as in obj_step_prev_line, so that the distance reported fits the step; a change
  // to one has to be made in the other.
  const bool stay = at_line_start(p) ? holds(p, kSectionFirst)
                                     : (c >= half || holds(p, kPageBegins) || holds(p, kSectionFirst));
  if (stay) {
    int64_t o = 0;
    if (c > pitch) {
      o = c - pitch;
      if (in_ink(first, o)) o = first->ink_low;
    }
    *out = int32_t(o <= 0 || o >= half ? c - o : c);
    return ZK_OK;
  }
  const LineRecord* before = line_before(ctx, p);
  int32_t split = 0;
  // The distance runs over two lines: the part hidden above the top and the part of the previous
  // line below the split. With top 0, a previous extent of 100 and a split of 70 it is 30.
  if (!before || obj_split_line_start(ctx, before, int32_t(pitch), &split) != ZK_OK) return ZK_ERR_GENERAL;
  *out = int32_t(c + extent_of(ctx, before) - split);
  return ZK_OK;
}

int obj_scroll_stub_forward(ZkEngineContext* ctx, DocumentRecord* document) {
  return ctx && document ? ZK_ERR_GENERAL : ZK_ERR_ARGUMENT;
}
int obj_scroll_stub_back(ZkEngineContext* ctx, DocumentRecord* document) {
  return ctx && document ? ZK_ERR_GENERAL : ZK_ERR_ARGUMENT;
}

// ---------------------------------------------------------------- crossings

int obj_step_next_flow(ZkEngineContext* ctx, DocumentRecord* document, uint32_t mode) {
  Page p{};
  if (!page_of(document, &p)) return ZK_ERR_GENERAL;
  ZkContentHeader* next = neighbour_flow(p, 1);
  // No neighbour means that the page stays, and it is reported as success. The same holds when the
  // current flow isn't found among the entries.
  if (!next) return ZK_OK;
  return flow_op_enter_start(ctx, next, document, mode, 1);
}

int obj_step_prev_flow(ZkEngineContext* ctx, DocumentRecord* document, uint32_t mode) {
  Page p{};
  if (!page_of(document, &p)) return ZK_ERR_GENERAL;
  ZkContentHeader* previous = neighbour_flow(p, -1);
  if (!previous) return ZK_OK;
  return flow_op_enter_prev_end(ctx, previous, document, mode);
}

int obj_step_next_segment(ZkEngineContext* ctx, DocumentRecord* document, ZkContentHeader* flow, uint32_t block,
                          uint32_t mode) {
  ZkFlowRecord* f = as_text(flow);
  if (!f) return ZK_ERR_GENERAL;
  // The search starts behind the given block, so the segment being shown isn't found again. From
  // block 3, with segment flags on 2 and 5, block 5 is shown; when no later block has the flag,
  // the next flow is entered.
  for (uint32_t k = block + 1; k <= f->block_count; ++k) {
    const BlockRecord* b = block_at(f, k);
    if (b && (b->flags & kBlockSegment)) return obj_flow_show_by_kind(ctx, document, flow, b->start, int32_t(mode));
  }
  return obj_step_next_flow(ctx, document, mode);
}

int obj_step_prev_segment(ZkEngineContext* ctx, DocumentRecord* document, uint32_t mode) {
  Page p{};
  if (!page_of(document, &p) || !p.flow) return ZK_ERR_GENERAL;
  const uint32_t k = block_number(p, true);
  const BlockRecord* b = block_at(p.flow, k);
  if (!b || !(b->flags & kBlockBackward)) return ZK_OK;
  if (k == 1) return obj_step_prev_flow(ctx, document, mode);
  // With block k counted from 1, block_ends[k - 2] belongs to the block before it. An end of 500
  // gives position 499, the last one inside; without a usable end, the position before this
  // block's own start is taken.
  const int64_t end =
      p.flow->block_ends && p.flow->block_ends[k - 2] > 0 ? int64_t{p.flow->block_ends[k - 2]} - 1 : int64_t{b->start} - 1;
  LineRecord* line = nullptr;
  if (end < 0 || lay_flow_line_of_position(ctx, p.flow, int32_t(end), &line) != ZK_OK || !line)
    return ZK_ERR_GENERAL;
  p.item->paging_mode = 2;
  // The page is built backward from the line that holds that last position, so the reader arrives
  // at the end of the earlier block and not at its start.
  return render_to(ctx, p, line->number, -1);
}

int obj_step_next_link(ZkEngineContext* ctx, DocumentRecord* document, uint32_t mode) {
  Page p{};
  if (!page_of(document, &p)) return ZK_ERR_GENERAL;
  if (document->content_kind == 2 || !p.flow) return ZK_OK;
  p.item->paging_mode = 1;
  const uint32_t k = block_number(p, false);
  const BlockRecord* b = block_at(p.flow, k);
  if (!b || !(b->flags & kBlockLinkOut)) return ZK_OK;
  return obj_step_next_segment(ctx, document, p.header, k, mode);
}

int obj_step_prev_link(ZkEngineContext* ctx, DocumentRecord* document, uint32_t mode) {
  Page p{};
  if (!page_of(document, &p)) return ZK_ERR_GENERAL;
  if (document->content_kind == 2 || !p.flow) return ZK_OK;
  p.item->paging_mode = 2;
  const uint32_t k = block_number(p, true);
  const BlockRecord* b = block_at(p.flow, k);
  if (!b || !(b->flags & kBlockLinkIn)) return ZK_OK;
  // Going back, the second segment start met is the one before this one.
  for (uint32_t j = k, met = 0; j >= 1; --j) {
    const BlockRecord* c = block_at(p.flow, j);
    if (c && (c->flags & kBlockSegment) && ++met == 2)
      return obj_flow_show_by_kind(ctx, document, p.header, c->start, int32_t(mode));
  }
  ZkContentHeader* previous = neighbour_flow(p, -1);
  // Image flows are sorted out before as_text is asked, because they aren't text either and would
  // otherwise be entered by the fallback for a flow without blocks.
  if (!previous || previous->op_kind == kImageFlow) return ZK_OK;
  ZkFlowRecord* text = as_text(previous);
  if (!text) return obj_step_prev_flow(ctx, document, mode);
  // The earlier flow's last segment start is the target, so the search runs from its last block
  // down. A flow without blocks or without a segment start leaves the page as it is.
  for (uint32_t j = text->block_count; j >= 1; --j) {
    const BlockRecord* c = block_at(text, j);
    if (c && (c->flags & kBlockSegment)) return obj_flow_show_by_kind(ctx, document, previous, c->start, int32_t(mode));
  }
  return ZK_OK;
}

// The jump commands of text flows: across the link that leaves the block at
// the displayed end, or leads into the block at its start.
int obj_text_jump_forward(ZkEngineContext* ctx, DocumentRecord* document, uint32_t direction, DocumentStyle*) {
  Page p{};
  if (!page_of(document, &p)) return ZK_ERR_GENERAL;
  if (document->content_kind == 2 || !p.flow) return ZK_OK;
  const BlockRecord* b = shown_block(p.item, p.flow, false);
  // The link flag is tested here before obj_step_next_link sets paging_mode, so a jump without a
  // link leaves the item unchanged.
  return b && (b->flags & kBlockLinkOut) ? obj_step_next_link(ctx, document, direction) : ZK_OK;
}

int obj_text_jump_backward(ZkEngineContext* ctx, DocumentRecord* document, uint32_t direction, DocumentStyle*) {
  Page p{};
  if (!page_of(document, &p)) return ZK_ERR_GENERAL;
  if (document->content_kind == 2 || !p.flow) return ZK_OK;
  const BlockRecord* b = shown_block(p.item, p.flow, true);
  return b && (b->flags & kBlockLinkIn) ? obj_step_prev_link(ctx, document, direction) : ZK_OK;
}

// Shows the last page of the given flow. It makes the flow current, sees that its last line is
// composed, and renders backward from that line. A search page is entered at its start instead,
// and other flows that aren't text give an error.
int obj_flow_show_end(ZkEngineContext* ctx, DocumentRecord* document, uint32_t mode, ZkContentHeader* flow) {
  SectionItem* item = item_of(document);
  if (!item || !flow) return ZK_ERR_GENERAL;
  if (flow->op_kind == kSearchPage) return flow_op_enter_start(ctx, flow, document, mode, 1);
  ZkFlowRecord* f = as_text(flow);
  if (!f) return ZK_ERR_GENERAL;
  if (switch_flow(ctx, document, item, flow, mode) != ZK_OK) return ZK_ERR_GENERAL;
  // The flow must be the current one before its lines are looked at; a flow without line records
  // gets them set up first.
  if (!lines_of(f) && obj_flow_compose_setup(ctx, document, flow) != ZK_OK) return ZK_ERR_GENERAL;
  // Unless the flow's end is composed already, composing starts anew there.
  int32_t composed_last = 0;
  const LineRecord* end = lay_lines_last_number(lines_of(f), &composed_last) == ZK_OK ? line_of(f, composed_last) : nullptr;
  // A last composed line without kSectionLast shows that composing stopped earlier in the flow, so
  // that line can't serve as the end.
  if (!end || !(end->page_flags & kSectionLast)) {
    int32_t position = 0, block = 0;
    if (document->content_kind == 2) {
      // Plain content has no blocks, so the target is its last position. A missing reader or a
      // size of 0 gives -1, which is refused below before composing starts.
      position = document->text_reader ? lay_plain_size(document->text_reader) - 1 : -1;
    } else {
      block = f->block_count;
      const BlockRecord* b = block_at(f, uint32_t(block));
      // Composing is aimed at the start of the last block; a block that is missing or starts at 0
      // makes it begin at position 0.
      position = b && b->start > 0 ? b->start : 0;
    }
    // The last position may be a line break that no line holds: what
    // counts is that the section's last line is composed now.
    LineRecord* line = nullptr;
    if (position < 0) return ZK_ERR_GENERAL;
    lay_flow_compose_to(ctx, 1, f, position, block, nullptr, &line);
    end = lay_lines_last_number(lines_of(f), &composed_last) == ZK_OK ? line_of(f, composed_last) : nullptr;
    if (!end || !(end->page_flags & kSectionLast)) return ZK_ERR_GENERAL;
  }
  int32_t last = 0;
  // The number is asked for again because composing may have added lines since the first lookup.
  if (lay_lines_last_number(lines_of(f), &last) != ZK_OK) return ZK_ERR_GENERAL;
  item->paging_mode = 2;
  item->first_line = item->last_line = last;  // the old range may name lines that are gone
  item->clip_start = item->clip_end = 0;
  // Built by hand from the flow just switched to, whose record f is already at hand, instead of
  // being read back from the document.
  Page p{document, item, flow, f};
  return render_to(ctx, p, last, -1) == ZK_OK ? ZK_OK : ZK_ERR_GENERAL;
}
