// Paragraph blocks of a composed flow and the upkeep of its line array:
// moving and renumbering lines, refitting object lines, giving up the
// paragraphs at the edges of the composed range.
#include <algorithm>

#include "engine/bvf/zkbvf.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/objplace_internal.h"
#include "engine/objects/zkobjects.h"

namespace {

// A null array, a missing item table and an index at or past the count all give null. Callers that
// have already checked the index dereference the result directly.
LineRecord* line_at(const ZkPtrArray* a, uint32_t i) {
  return a && a->items && i < a->count ? static_cast<LineRecord*>(a->items[i]) : nullptr;
}

// Paragraph indices count from 1, so index 1 reads blocks[0]. Index 0 and block_count + 1 give
// null, which lets callers probe a neighbour without a range test of their own.
const BlockRecord* block_of(const ZkFlowRecord* f, int32_t index) {
  return f && f->blocks && index >= 1 && index <= f->block_count ? f->blocks[index - 1] : nullptr;
}

// A stored level of 0 counts as 1. The scan below treats effective levels under 2 as lone
// paragraphs and 2 or more as a group.
int32_t level_of(const BlockRecord* b) { return b->level == 0 ? 1 : b->level; }

// Gives a composed paragraph up: its placement, its lines' composition.
int give_up(ZkEngineContext* ctx, ZkFlowRecord* f, int32_t index) {
  BlockRecord* b = f->blocks[index - 1];
  // A paragraph that is not loaded has nothing to give up, so repeating the call does no harm. The
  // index itself is not checked here and must lie in 1..block_count.
  if (!b || !b->loaded) return ZK_OK;
  if (f->object_place) {
    if (int r = lay_objplace_unplace_block(ctx, f, b); r != ZK_OK) return r;
  }
  if (int r = obj_block_release(ctx, b); r != ZK_OK) return r;
  // Its lines go too: composed again, the paragraph brings new ones. They
  // lie at an edge of the line array.
  ZkPtrArray* lines = f->comp_state ? f->comp_state->lines : nullptr;
  // INT32_MIN as first line means the paragraph holds no line range.
  if (lines && b->first_line != INT32_MIN) {
    // Walking from the back keeps the positions still to be visited unchanged when an entry is
    // removed.
    for (uint32_t i = lines->count; i > 0; --i) {
      LineRecord* l = line_at(lines, i - 1);
      if (!l || l->number < b->first_line || l->number > b->last_line) continue;
      eng_array_remove_at(lines, i - 1);
      // The top style state may still point at this line as its current one. The pointer is
      // cleared before the line is freed, so it cannot dangle.
      if (StyleState* top = lay_style_top(f->comp_state); top && top->line == l) top->line = nullptr;
      lay_line_free(ctx, l);
    }
  }
  b->first_line = b->last_line = INT32_MIN;
  b->loaded = 0;
  return ZK_OK;
}

// Only the line's first run counts: a line that begins with a run of another kind gives null, even
// if an object follows later.
ContentNode* first_object_run(const LineRecord* l) {
  if (!l->runs.items.count || !l->runs.items.items) return nullptr;
  auto* run = static_cast<ContentNode*>(l->runs.items.items[0]);
  return run && (run->kind == 4 || run->kind == 10) ? run : nullptr;
}

}  // namespace

// An object run fitted again into the page's text area; a new image
// reference only when the fitted size differs from the shown one.
int zkplace::fit_object_to_page(ZkEngineContext* ctx, const ObjectPlacement* p, LineRecord* l) {
  ContentNode* run = first_object_run(l);
  if (!(l->runs.kind & 0x0F) || !run) return ZK_OK;
  run->extra = 0;
  DocumentRecord* d = eng_current_document(ctx);
  const SectionItem* item = eng_current_item(ctx);
  if (!d || !item || !p) return ZK_ERR_GENERAL;
  const bool horizontal = (d->writing_mode & 1) != 0;
  // Holding the mode at 9 keeps the index 10 + mode inside the second group of ten page sizes.
  const uint32_t mode = std::min<uint32_t>(d->writing_mode, 9);
  const int64_t inline_room = p->column_size;
  // The room across the lines is the page size less two insets: 800 with insets of 20 and 30
  // leaves 750.
  const int64_t block_room = int64_t{item->page_sizes[10 + mode]} - item->inset_box[1] - item->inset_box[3];
  auto* object = reinterpret_cast<ObjectNode*>(run);
  // Fitting starts from the size of the base resource where there is one, so an object already
  // fitted is not fitted again from its reduced size.
  const ResourceRef* natural = object->resource;
  if (natural && natural->base) natural = natural->base;
  // Sizes on the page: width and height; the run holds them along and
  // across the line.
  int64_t w = horizontal ? run->inline_extent : run->cross_extent;
  int64_t h = horizontal ? run->cross_extent : run->inline_extent;
  const int64_t shown_w = w, shown_h = h;
  // Without a positive natural size the size now shown is the one to fit.
  if (natural && natural->width > 0 && natural->height > 0) {
    w = natural->width;
    h = natural->height;
  }
  int32_t fw = 0, fh = 0;
  // The rooms swap with the writing direction: in vertical writing the width is limited by the
  // block room and the height by the inline room.
  if (!fit_size(w, h, horizontal ? inline_room : block_room, horizontal ? block_room : inline_room, &fw, &fh))
    return ZK_OK;
  if (fw == shown_w && fh == shown_h) return ZK_OK;
  // The image is replaced before the extents are written, so a failure here leaves the old extents
  // standing.
  if (int r = replace_object_image(ctx, run, fw, fh); r != ZK_OK) return r;
  // Page sizes are turned back into line directions and held to 16 bits. In vertical writing a
  // fitted 300 by 400 gives an inline extent of 400 and a cross extent of 300.
  run->inline_extent = eng_saturate16(horizontal ? fw : fh);
  run->cross_extent = eng_saturate16(horizontal ? fh : fw);
  l->runs.height = run->cross_extent;
  return ZK_OK;
}

// Each end is restored on its own, and INT32_MIN in a saved field means that nothing was saved for
// it. The composed range is cut to 1..block_count first.
void zkplace::restore_saved_lines(ZkFlowRecord* f) {
  const CompositionState* st = f ? f->comp_state : nullptr;
  if (!st || !f->blocks) return;
  for (int32_t i = std::max(st->first_para, 1); i <= std::min<int32_t>(st->last_para, f->block_count); ++i) {
    BlockRecord* b = f->blocks[i - 1];
    if (!b) continue;
    if (b->saved_first_line != INT32_MIN) b->first_line = b->saved_first_line;
    if (b->saved_last_line != INT32_MIN) b->last_line = b->saved_last_line;
  }
}

// The direction decides which paragraph wins if line ranges overlap: forward tests 1, 2, 3 and so
// on, backward starts at block_count. Paragraphs that are not loaded are passed over, as their
// range means nothing. When no paragraph holds the number, *out stays -2 and the call fails.
int lay_para_of_line(const void*, const ZkFlowRecord* f, int32_t number, int32_t forward, int32_t* out) {
  if (!f || !out) return ZK_ERR_GENERAL;
  *out = -2;
  const int32_t count = f->block_count;
  for (int32_t k = 0; k < count; ++k) {
    const int32_t i = forward ? k + 1 : count - k;
    const BlockRecord* b = block_of(f, i);
    if (b && b->loaded && b->first_line <= number && number <= b->last_line) return *out = i, ZK_OK;
  }
  return ZK_ERR_GENERAL;
}

// Both positions refer to the array as it stands before the call, and the moved line ends up at
// index `to`. Only the lines between the two positions are renumbered; the paragraphs' own line
// ranges are left alone.
int lay_lines_move(ZkEngineContext* ctx, ZkFlowRecord* f, ZkPtrArray* lines, uint32_t from, uint32_t to) {
  if (!ctx || !lines || from >= lines->count || to >= lines->count) return ZK_ERR_GENERAL;
  if (from == to) return ZK_OK;
  LineRecord* moved = line_at(lines, from);
  LineRecord* other = line_at(lines, to);
  // Both numbers are taken before renumbering, because the paragraph lookup at the end needs the
  // old ones.
  const int32_t start = moved->number, other_number = other->number;
  eng_array_remove_at(lines, from);
  if (int r = eng_array_insert_at(ctx, lines, to, moved); r != ZK_OK) return r;
  // Numbers stay consecutive from the moved line's old number.
  if (to < from) {
    // With numbers 10, 11, 12, 13 and a move from 3 to 1, start is 13 and the positions 3, 2, 1
    // get 13, 12, 11. The decrement inside the condition lets the unsigned index stop correctly
    // when `to` is 0.
    for (uint32_t i = from + 1; i-- > to;) line_at(lines, i)->number = start - static_cast<int32_t>(from - i);
  } else {
    // With the same numbers and a move from 1 to 3, start is 11 and the positions 1, 2, 3 get 11,
    // 12, 13.
    for (uint32_t i = from; i <= to; ++i) line_at(lines, i)->number = start + static_cast<int32_t>(i - from);
  }
  int32_t pa = -2, pb = -2;
  // A move across a paragraph boundary marks both paragraphs as joined, which makes
  // lay_flow_scan_blocks treat a joined paragraph and its successor as one run. Without a flow the
  // lines are only reordered.
  if (f && lay_para_of_line(ctx, f, start, 1, &pa) == ZK_OK && lay_para_of_line(ctx, f, other_number, 1, &pb) == ZK_OK &&
      pa != pb) {
    f->blocks[pa - 1]->joined = 1;
    f->blocks[pb - 1]->joined = 1;
  }
  return ZK_OK;
}

// Applies to an array of exactly three lines: an empty first line that has spacing, a flagged
// middle line and an empty last line without spacing. The middle line then loses its spacing
// before; other cases return ZK_OK unchanged.
int lay_lines_three_check(ZkEngineContext*, ZkPtrArray* lines) {
  if (!lines) return ZK_ERR_GENERAL;
  if (lines->count != 3) return ZK_OK;
  LineRecord* a = line_at(lines, 0);
  LineRecord* b = line_at(lines, 1);
  LineRecord* c = line_at(lines, 2);
  if (!a || !b || !c) return ZK_ERR_GENERAL;
  const bool a_ok = a->runs.items.count == 0 && (a->spacing_before || a->spacing_after);
  const bool c_ok = c->runs.items.count == 0 && !c->spacing_before && !c->spacing_after;
  if (a_ok && c_ok && (b->runs.flags & 0x20)) b->spacing_before = 0;
  return ZK_OK;
}

int lay_lines_refit_objects(ZkEngineContext* ctx, ZkFlowRecord* f, ZkPtrArray* lines) {
  if (!ctx || !f) return ZK_ERR_GENERAL;
  if (!f->object_place || !lines || !lines->count) return ZK_OK;
  // Every slot is checked before anything is moved, since the steps below dereference the lines
  // without a test.
  for (uint32_t i = 0; i < lines->count; ++i) {
    if (!line_at(lines, i)) return ZK_ERR_GENERAL;
  }
  // Back into the order the lines were placed in (object lines may have
  // been moved behind text), numbered again from the first line's number.
  const int32_t start = line_at(lines, 0)->number;
  // This is an insertion sort on spare_number. Numbers 5, 7, 6 put the third line at index 1,
  // giving 5, 6, 7; equal numbers keep their order. An unnumbered line is not picked up for
  // moving.
  for (uint32_t i = 1; i < lines->count; ++i) {
    LineRecord* l = line_at(lines, i);
    if (l->spare_number == kLineUnnumbered) continue;
    uint32_t j = i;
    while (j > 0 && line_at(lines, j - 1)->spare_number > l->spare_number) --j;
    if (j == i) continue;
    eng_array_remove_at(lines, i);
    if (int r = eng_array_insert_at(ctx, lines, j, l); r != ZK_OK) return r;
  }
  for (uint32_t i = 0; i < lines->count; ++i) {
    LineRecord* l = line_at(lines, i);
    l->number = start + static_cast<int32_t>(i);
    l->extra_before = 0;
    if (l->spare_number != kLineUnnumbered) l->page_flags = l->spare_byte;
    // Only bit 0x10 is cleared; the low four bits must survive, because fit_object_to_page tests
    // them next.
    l->runs.kind &= static_cast<uint8_t>(~0x10);
    if (int r = zkplace::fit_object_to_page(ctx, static_cast<const ObjectPlacement*>(f->object_place), l);
        r != ZK_OK)
      return r;
  }
  // The paragraph ranges are restored last, when the lines carry numbers in placement order again.
  zkplace::restore_saved_lines(f);
  return ZK_OK;
}

int lay_flow_scan_blocks(ZkEngineContext* ctx, ZkFlowRecord* f) {
  if (!ctx || !f || !f->comp_state || !f->blocks) return ZK_ERR_GENERAL;
  CompositionState* st = f->comp_state;
  int32_t first = st->first_para, last = st->last_para;
  // An empty or inconsistent range is no error; there is just nothing to scan.
  if (first < 1 || last < first || last > f->block_count) return ZK_OK;
  // Levels are checked over the whole range first, so a bad one is reported before any paragraph
  // has been given up.
  for (int32_t i = first; i <= last; ++i) {
    const BlockRecord* b = block_of(f, i);
    if (b && b->level < 0) return ZK_ERR_GENERAL;
  }
  // From the start: lone paragraphs go (a joined run goes together, kept
  // paragraphs stay); a group stops the walk and stays whole.
  int32_t i = first;
  while (i <= last) {
    const BlockRecord* b = block_of(f, i);
    if (!b || level_of(b) >= 2) break;
    int32_t end = i;
    while (end < last && block_of(f, end)->joined && block_of(f, end + 1) && level_of(block_of(f, end + 1)) < 2) ++end;
    bool kept = false;
    for (int32_t k = i; k <= end; ++k) kept = kept || block_of(f, k)->keep;
    // A run that reaches the last paragraph is not given up, so this walk cannot empty the range.
    if (kept || end == last) break;
    for (int32_t k = end; k >= i; --k) {
      if (int r = give_up(ctx, f, k); r != ZK_OK) return r;
    }
    i = end + 1;
  }
  // From the end likewise; a joined predecessor keeps the run whole. A
  // group met there loses one level, all its paragraphs together, so that
  // it stays whole and a later scan can give it up.
  int32_t j = last;
  while (j >= i) {
    BlockRecord* b = f->blocks[j - 1];
    if (!b) break;
    if (level_of(b) >= 2) {
      // The level is read once, before the loop changes it. Paragraphs 5 to 7 at level 3 all
      // become level 2, then 1 on a later scan, and count as lone paragraphs from then on.
      const int32_t level = level_of(b);
      for (int32_t k = j; k >= i && block_of(f, k) && level_of(block_of(f, k)) == level; --k) {
        f->blocks[k - 1]->level = level - 1;
      }
      break;
    }
    int32_t start = j;
    while (start > i && block_of(f, start - 1)->joined && level_of(block_of(f, start - 1)) < 2) --start;
    bool kept = false;
    for (int32_t k = start; k <= j; ++k) kept = kept || block_of(f, k)->keep;
    // A run that begins at the front edge stays, so something of the range is left.
    if (kept || start == i) break;
    for (int32_t k = j; k >= start; --k) {
      if (int r = give_up(ctx, f, k); r != ZK_OK) return r;
    }
    j = start - 1;
  }
  while (i <= j && !(block_of(f, i) && block_of(f, i)->loaded)) ++i;
  while (j >= i && !(block_of(f, j) && block_of(f, j)->loaded)) --j;
  // If no loaded paragraph is left between the edges, the recorded range stays as it was.
  if (i <= j) {
    st->first_para = i;
    st->last_para = j;
  }
  return ZK_OK;
}

int lay_line_spacing_from_boxes(ZkEngineContext* ctx, ZkFlowRecord*, LineRecord* line, uint32_t writing) {
  if (!ctx || !line) return ZK_ERR_GENERAL;
  const ContentNode* run = first_object_run(line);
  if ((line->runs.flags & 0x40) && run) {
    // The float at the line start reaches past the line by e.
    const int64_t e =
        int64_t{run->cross_extent} + line->extra_after + line->spacing_after - lay_line_extent(ctx, line);
    // A cross extent of 120 on a line of extent 100, with no other spacing, gives 20. Zero or a
    // value outside 16 bits leaves the spacing as it is.
    if (e != 0 && e >= INT16_MIN && e <= INT16_MAX) line->spacing_after = static_cast<int16_t>(e);
    return ZK_OK;
  }
  int32_t attribute = 0;
  if (int r = lay_line_has_attribute(line, writing, &attribute); r != ZK_OK) return r;
  if (attribute > 0) {
    line->spacing_after = 1;
  } else {
    // The element boxes closing at the line: the spacing reaches down to
    // the last visible rule or fill.
    line->spacing_after = 0;
    int64_t sum = 0, spacing = 0;
    // The sum runs on through all boxes ending at this line, but the spacing follows it only at
    // something visible. With margin 4 and a visible border of 1 the spacing is 5; paddings of 3
    // and 3 with a visible fill raise it to 11. A bottom margin after that counts only if a later
    // box shows something.
    for (const RefNode200* box = line->element; box; box = box->next) {
      if (box->end_line != line) continue;
      const BoxEdge& top = box->style.edges[2];
      const BoxEdge& bottom = box->style.edges[3];
      sum += int64_t{top.margin} + top.border_width;
      if (bvf_line_style_visible(&top) == 1) spacing = sum;
      sum += int64_t{top.padding} + bottom.padding;
      if (bvf_fill_style_visible(&box->style) == 1) spacing = sum;
      sum += int64_t{bottom.border_width} + bottom.margin;
    }
    line->spacing_after = eng_saturate16(std::clamp<int64_t>(spacing, INT16_MIN, INT16_MAX));
  }
  // Flag 0x8000 is the paragraph-end mark set in lay_line_refinish_current. An empty line carrying
  // it gets its ink limit from its extent: 24 gives 23.
  if (!line->runs.items.count && (line->runs.flags & 0x8000))
    line->ink_high = eng_saturate16(lay_line_extent(ctx, line) - 1);
  return ZK_OK;
}

// Finishes the current line first, then the next paragraph's first line if that is loaded and
// inside the composed range, then the first and last lines of its own paragraph. The first failure
// skips the remaining steps.
int lay_line_refinish_current(ZkEngineContext* ctx, DocumentRecord* d, ZkFlowRecord* f, ZkPtrArray* lines) {
  if (!ctx || !d || !f || !f->comp_state || !lines) return ZK_ERR_GENERAL;
  CompositionState* st = f->comp_state;
  const StyleState* top = lay_style_top(st);
  LineRecord* current = top ? top->line : nullptr;
  if (!current) return ZK_ERR_GENERAL;
  // Lines are looked up by number, not by position. Passing false leaves an end mark that is
  // already set in place.
  auto finish = [&](int32_t number, bool paragraph_end) -> int {
    uint32_t i = 0;
    if (lay_lines_find_number(lines, number, &i) != ZK_OK) return ZK_ERR_GENERAL;
    LineRecord* l = line_at(lines, i);
    if (paragraph_end) l->runs.flags |= 0x8000;
    return lay_line_finish(ctx, f, l, &l->runs, lines, d->writing_mode);
  };
  int r = finish(current->number, true);
  int32_t para = -2;
  if (r == ZK_OK && lay_para_of_line(ctx, f, current->number, 1, &para) == ZK_OK) {
    const BlockRecord* next = block_of(f, para + 1);
    if (para + 1 <= st->last_para && next && next->loaded) r = finish(next->first_line, false);
    // The paragraph's first and last lines again, its end marked.
    const BlockRecord* own = block_of(f, para);
    if (r == ZK_OK) r = finish(own->first_line, false);
    if (r == ZK_OK) r = finish(own->last_line, true);
  }
  const ViewerRecord* viewer = ctx->globals ? ctx->globals->viewer : nullptr;
  // An abort is not passed on as a failure, whether the result itself says so or the viewer has
  // recorded it beside another error.
  if (r != ZK_OK && (r == ZK_ERR_ABORTED || (viewer && viewer->abort_status == ZK_ERR_ABORTED))) return ZK_OK;
  return r;
}

// The record is reset as a whole first, so fields without a parameter hold their defaults. The
// data pointer is stored as given, without copying what it points to.
int lay_range_record_init(RangeRecord* record, void* data, int32_t value, int32_t count, int32_t width,
                          int32_t height) {
  if (!record) return ZK_ERR_ARGUMENT;
  *record = RangeRecord{};
  record->data = data;
  record->value = value;
  record->count = count;
  record->width = width;
  record->height = height;
  return ZK_OK;
}
