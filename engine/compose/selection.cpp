// The selection of the current section item: its ends, how a point compares
// with them, and the marks that selected units carry on the runs.
#include <cstdint>

#include "engine/base/zkbase.h"
#include "engine/compose/selectaccess.h"

using namespace zksel;

namespace {

int16_t base_coord(const ContentNode* r) { return int16_t(r->inline_offset + r->extra); }

// Inline coordinate of one end; 1 when the end cannot be placed (no lines
// or no run: *coord untouched), negative on failure.
int end_coordinate(DocumentRecord* d, const ZkTextEnd& end, int16_t* coord) {
  SectionItem* item = item_of(d);
  if (!item || !zkview::flow_of(item)) return ZK_ERR_GENERAL;
  const ZkPtrArray* lines = zkview::lines_of(item);
  const ContentNode* run = run_of(end);
  // The result 1 is separate from failure, so that each caller can decide whether an end without a
  // place matters.
  if (!lines || lines->count == 0 || !run) return 1;
  int16_t c = base_coord(run);
  if (const TextRunNode* t = text_of(run)) {
    // An offset of -1 turns into 65535 here and fails the range test, so a text end needs a real
    // glyph index.
    const uint16_t index = uint16_t(end.offset);
    if (index >= glyph_count(run)) return ZK_ERR_GENERAL;
    *coord = int16_t(c + t->glyphs[index].inline_pos);
    return ZK_OK;
  }
  if ((run->kind == 2 || run->kind == 5 || run->kind == 9) && end.offset != -1) {
    // A group's child: placed relative to its group.
    uint32_t i = 0, last = 0;
    // Only lines from the end's own, or the first displayed one if that is later, up to the last
    // displayed one are searched. A child not met there keeps the coordinate computed from its own
    // record.
    const int32_t from = end.position > item->first_line ? end.position : item->first_line;
    if (line_index(lines, from, &i) && line_index(lines, item->last_line, &last)) {
      for (; i <= last; ++i) {
        const LineRecord* l = line_at(lines, i);
        if (skipped_line(l)) continue;
        for (uint32_t k = 0; k < l->runs.items.count; ++k) {
          const ContentNode* g = zkview::run_at(l, k);
          for (uint32_t n = 0; n < child_count(g); ++n)
            if (child_at(g, n) == run) {
              *coord = int16_t(base_coord(g) + base_coord(run));
              return ZK_OK;
            }
        }
      }
    }
  }
  *coord = c;
  return ZK_OK;
}

// The text colour override and the two selection bits of one record.
void mark(int32_t& flags, int32_t& colour, bool on) {
  // Unmarking writes colour 1 instead of a saved value, so a colour set before marking does not
  // come back.
  flags = on ? flags | kSelectedBits : flags & ~kSelectedBits;
  colour = on ? kSelectedColour : 1;
}
void mark_glyph(GlyphEntry& g, bool on) {
  g.flags = int16_t(on ? g.flags | kSelectedBits : g.flags & ~kSelectedBits);
  g.one_a = on ? kSelectedColour : 1;
}

// An end taken whole by the point tests: tied text under viewer types 5 and 9.
bool whole_end(int type, const ContentNode* run) { return (type == 5 || type == 9) && tied_text(run); }

// Earlier (want_later false) or later end of a range.
int pick_end(DocumentRecord* d, const ZkTextRangeEx* r, bool want_later, ContentNode** run, int32_t* index) {
  if (!r || !run || !index) return ZK_ERR_GENERAL;
  // The end is the answer for both questions when there is no start or when both ends share a line
  // and coordinate.
  const ZkTextEnd* pick = &r->end;
  if (run_of(r->start)) {
    if (r->start.position != r->end.position) {
      const bool start_first = r->start.position < r->end.position;
      pick = start_first != want_later ? &r->start : &r->end;
    } else {
      int16_t cs = 0, ca = 0;
      // Only negative results fail. An end that cannot be placed leaves its coordinate at 0.
      if (end_coordinate(d, r->start, &cs) < 0 || end_coordinate(d, r->end, &ca) < 0) return ZK_ERR_GENERAL;
      if (cs != ca) pick = (cs < ca) != want_later ? &r->start : &r->end;
    }
  }
  *run = run_of(*pick);
  *index = pick->offset;
  return ZK_OK;
}

// Unmarks every run of the list as a whole.
int unmark_all(const ZkPtrArray& list) {
  // The first failure stops the loop, and the runs handled before it stay unmarked.
  for (uint32_t i = 0; i < list.count; ++i) {
    const int rc = lay_node_set_highlight(static_cast<ContentNode*>(list.items[i]), -1, 0);
    if (rc != ZK_OK) return rc;
  }
  return ZK_OK;
}

// Without the null test, an empty slot among the runs would match a missing start.
bool run_found(const ContentNode* r, const ContentNode* want) { return want && r == want; }

}  // namespace

int lay_selection_coordinate(DocumentRecord* d, int32_t end, int16_t* coord) {
  ZkTextRangeEx* r = range_of(d);
  if (!r || !coord) return ZK_ERR_GENERAL;
  // The result 1 becomes ZK_OK with *coord untouched, so a caller should set it beforehand.
  const int rc = end_coordinate(d, end == 1 ? r->end : r->start, coord);
  return rc < 0 ? rc : ZK_OK;
}

int lay_position_before_selection(DocumentRecord* d, int32_t line, int16_t coord, int32_t index, int32_t* flag) {
  ZkTextRangeEx* r = range_of(d);
  if (!r || !flag) return ZK_ERR_GENERAL;
  *flag = 0;
  if (!run_of(r->start)) return ZK_OK;
  if (line < r->start.position) return *flag = 1, ZK_OK;
  if (line != r->start.position) return ZK_OK;
  // On the start's own line either test is enough: with the start at coordinate 40 and index 5, a
  // point at 50 with index 2 still counts as before it.
  int16_t start = 0;
  // Unlike in pick_end, an end that cannot be placed is an error here.
  if (end_coordinate(d, r->start, &start) != ZK_OK) return ZK_ERR_GENERAL;
  *flag = coord < start || (index != -1 && r->start.offset != -1 && index < r->start.offset) ? 1 : 0;
  return ZK_OK;
}

// Places a point against both ends by line number, then by the run's start, then by index. With
// both ends in one run at indices 3 and 8, index 5 gives 0 for the start and 1 for the end, so it
// lies inside; index 8 gives 0 for both.
int lay_position_in_selection_a(ZkEngineContext* ctx, DocumentRecord* d, int32_t line, int32_t pos, int32_t index,
                                int32_t* before_start, int32_t* before_anchor) {
  ZkTextRangeEx* r = range_of(d);
  if (!r || !before_start || !before_anchor) return ZK_ERR_GENERAL;
  const int type = viewer_type(ctx);
  const bool whole_type = type_in(type, kSetE);
  const ContentNode* s = run_of(r->start);
  const ContentNode* a = run_of(r->end);
  // Indices decide only when both are known and the unit is not taken whole; otherwise a point in
  // the same run is not before the end.
  auto index_before = [&](const ContentNode* run, int32_t end_index) {
    return !whole_type && !whole_end(type, run) && index != -1 && end_index != -1 && index < end_index;
  };
  // Without a start, or before it, both answers are 1. The end is not compared, which relies on
  // the start not lying behind it.
  if (!s || line < r->start.position ||
      (line == r->start.position &&
       (pos < s->start || (pos == s->start && index_before(s, r->start.offset))))) {
    *before_start = *before_anchor = 1;
    return ZK_OK;
  }
  *before_start = 0;
  const int32_t apos = a ? a->start : 0;
  *before_anchor = line < r->end.position ||
                           (line == r->end.position && (pos < apos || (pos == apos && index_before(a, r->end.offset))))
                       ? 1
                       : 0;
  return ZK_OK;
}

// The mirror of the test above: it asks whether the point is not yet past each end. In the range 3
// to 8 of one run, index 8 is not past the end, index 9 is, and then both answers are 0.
int lay_position_in_selection_b(ZkEngineContext* ctx, DocumentRecord* d, int32_t line, int32_t pos, int32_t index,
                                int32_t* not_after_start, int32_t* not_after_anchor) {
  ZkTextRangeEx* r = range_of(d);
  if (!r || !not_after_start || !not_after_anchor) return ZK_ERR_GENERAL;
  const int type = viewer_type(ctx);
  const bool whole_type = type_in(type, kSetE);
  const ContentNode* s = run_of(r->start);
  const ContentNode* a = run_of(r->end);
  const int32_t apos = a ? a->start : 0;
  if (!s || r->end.position < line || (line == r->end.position && apos < pos) ||
      (line == r->end.position && pos == apos && !whole_type && !whole_end(type, a) && index != -1 &&
       r->end.offset != -1 && r->end.offset < index)) {
    *not_after_start = *not_after_anchor = 0;
    return ZK_OK;
  }
  *not_after_anchor = 1;
  // Under set E a point in the start's own run counts as past the start. Tied text under types 5
  // and 9 does not, because its indices are not compared at all.
  const bool after_start =
      r->start.position < line || (line == r->start.position && s->start < pos) ||
      (line == r->start.position && pos == s->start &&
       (whole_type || (!whole_end(type, s) && r->start.offset < index && index != -1 && r->start.offset != -1)));
  *not_after_start = after_start ? 0 : 1;
  return ZK_OK;
}

int lay_range_earlier_end(DocumentRecord* d, const ZkTextRangeEx* r, ContentNode** run, int32_t* index) {
  return pick_end(d, r, false, run, index);
}

int lay_range_later_end(DocumentRecord* d, const ZkTextRangeEx* r, ContentNode** run, int32_t* index) {
  return pick_end(d, r, true, run, index);
}

int lay_run_is_link(const ContentNode* run) { return owner_kind(run) == 2 ? 1 : 0; }

// Index -1 marks the whole run, another value one glyph or one group child. A null run is accepted
// and changes nothing.
int lay_node_set_highlight(ContentNode* run, int32_t index, int on) {
  if (!run) return ZK_OK;
  const bool lit = on != 0;
  if (TextRunNode* t = text_of(run)) {
    const int32_t count = glyph_count(run);
    if (index != -1 && (index < 0 || index >= count)) return ZK_ERR_GENERAL;
    // A link's text run carries the bits on its own record too, and they follow the latest call
    // even when that call concerns a single glyph.
    if (lay_run_is_link(run)) run->flags = lit ? run->flags | kSelectedBits : run->flags & ~kSelectedBits;
    if (index == -1)
      for (int32_t i = 0; i < count; ++i) mark_glyph(t->glyphs[i], lit);
    else
      mark_glyph(t->glyphs[index], lit);
    return ZK_OK;
  }
  if (is_group(run)) {
    // Marking one child leaves the group's own flags as they are; only the whole-group path below
    // changes them.
    if (index != -1) {
      ContentNode* child = index >= 0 ? child_at(run, uint32_t(index)) : nullptr;
      if (!child) return ZK_ERR_GENERAL;
      mark(child->flags, child->colour, lit);
      return ZK_OK;
    }
    run->flags = lit ? run->flags | kSelectedBits : run->flags & ~kSelectedBits;
    const uint32_t n = child_count(run);
    for (uint32_t i = 0; i < n; ++i)
      if (ContentNode* child = child_at(run, i)) mark(child->flags, child->colour, lit);
    // An empty group of kind 8 has no child to carry the colour, so it takes the colour itself.
    if (run->kind == 8 && n == 0) run->colour = lit ? kSelectedColour : 1;
    return ZK_OK;
  }
  // The index plays no part for the other kinds, so a group's child can be passed with its place
  // in the group.
  mark(run->flags, run->colour, lit);
  return ZK_OK;
}

int lay_selection_clear(ZkEngineContext* ctx, DocumentRecord* d) {
  ZkTextRangeEx* r = range_of(d);
  if (!r) return ZK_ERR_GENERAL;
  RunList5 runs(ctx);
  if (runs.rc != ZK_OK) return runs.rc;
  ContentNode* start = run_of(r->start);
  ContentNode* anchor = run_of(r->end);
  // An end without a start is the lone caret, whose single run is the whole list. With neither
  // there is nothing to unmark or repaint.
  if (!start) {
    if (!anchor) return ZK_OK;
    if (eng_array_append(ctx, &runs.list, anchor) != ZK_OK) return ZK_ERR_NO_MEMORY;
  } else if (lay_collect_range_nodes(ctx, d, r->start.position, start, r->end.position, anchor, &runs.list,
                                     nullptr) != ZK_OK) {
    return ZK_ERR_GENERAL;
  }
  // Runs are unmarked whole, even those the range covers only in part. The ends must still be set
  // while the runs are collected, and a failure here leaves them in place.
  const int rc = unmark_all(runs.list);
  if (rc != ZK_OK) return rc;
  reset_ends(r);
  return redraw(ctx, d, &runs.list);
}

// Shrinks the range to a caret where its start was: the old marks go, the end takes over the
// start, and the start is unset. Without a start the caret is already alone and nothing changes.
int lay_selection_collapse(ZkEngineContext* ctx, DocumentRecord* d) {
  ZkTextRangeEx* r = range_of(d);
  if (!r) return ZK_ERR_GENERAL;
  const int type = viewer_type(ctx);
  if (type == 8 || type == 10) return ZK_OK;
  RunList5 runs(ctx);
  if (runs.rc != ZK_OK) return runs.rc;
  if (!run_of(r->start)) return ZK_OK;
  if (lay_collect_range_nodes(ctx, d, r->start.position, run_of(r->start), r->end.position, run_of(r->end),
                              &runs.list, nullptr) != ZK_OK ||
      unmark_all(runs.list) != ZK_OK)
    return ZK_ERR_GENERAL;
  // This copy has to come before the start is unset below, or the caret's place would be lost.
  r->end = r->start;
  ContentNode* anchor = run_of(r->end);
  const int32_t index = type_in(type, kSetC) && tied_text(anchor) ? -1 : r->end.offset;
  if (lay_node_set_highlight(anchor, index, 1) != ZK_OK) return ZK_ERR_GENERAL;
  r->start = ZkTextEnd{kPositionUnset, nullptr, -1};
  // The list holds the runs of the old range, so the repaint covers the marks that were removed.
  return redraw(ctx, d, &runs.list);
}

int lay_selection_reset_to_anchor(ZkEngineContext* ctx, DocumentRecord* d) {
  ZkTextRangeEx* r = range_of(d);
  if (!r) return ZK_ERR_GENERAL;
  if (viewer_type(ctx) == 10 || (run_of(r->start) && lay_run_is_link(run_of(r->start)))) return ZK_OK;
  // Both ends now name the same unit. Highlight marks are not touched and nothing is repainted
  // here, so the caller has to see to both.
  r->start = r->end;
  return ZK_OK;
}

int lay_item_anchor_is_object(ZkEngineContext* ctx, DocumentRecord* d, int32_t* flag) {
  if (!flag) return ZK_ERR_GENERAL;
  *flag = 0;
  ZkTextRangeEx* r = range_of(d);
  const ContentNode* anchor = r ? run_of(r->end) : nullptr;
  // A missing item ends here as well, with flag 0 and ZK_OK, since its null range gives a null
  // anchor.
  if (!anchor) return ZK_OK;
  const int type = viewer_type(ctx);
  *flag = type == 6 || type == 8 || (type == 5 && tied_text(anchor)) ? 1 : 0;
  return ZK_OK;
}

int lay_selection_is_displayed(ZkEngineContext* ctx, DocumentRecord* d, int32_t* flag) {
  if (!flag) return ZK_ERR_GENERAL;
  *flag = 0;
  SectionItem* item = item_of(d);
  if (!item) return ZK_ERR_GENERAL;
  const ZkTextRangeEx* r = &item->selection;
  const ContentNode* start = run_of(r->start);
  const ContentNode* anchor = run_of(r->end);
  if (!anchor) return ZK_OK;
  const int type = viewer_type(ctx);
  const bool line_wise = type_in(type, kSetB);
  // These ends count as displayed without looking through the page's lines.
  if (line_wise && ((lay_node_has_content_entries(anchor) == 1 && start) || lay_run_is_link(anchor))) {
    *flag = 1;
    return ZK_OK;
  }
  const ZkPtrArray* lines = zkview::lines_of(item);
  uint32_t first = 0, last = 0;
  bool found_anchor = false, found_start = false;
  if (page_indices(item, &first, &last)) {
    // The walk stops early once both ends are met. Without a start, found_start stays false and
    // the whole page is read.
    for (uint32_t i = first; i <= last && !(found_anchor && found_start); ++i) {
      const LineRecord* l = line_at(lines, i);
      if (skipped_line(l)) continue;
      for (uint32_t k = 0; k < l->runs.items.count; ++k) {
        const ContentNode* run = zkview::run_at(l, k);
        // Outside set B a group stands for its children, because an end may name a child; the
        // group's own record is not compared then.
        if (!line_wise && is_group(run)) {
          for (uint32_t n = 0; n < child_count(run); ++n) {
            found_anchor |= run_found(child_at(run, n), anchor);
            found_start |= run_found(child_at(run, n), start);
          }
          continue;
        }
        found_anchor |= run_found(run, anchor);
        found_start |= run_found(run, start);
      }
    }
  }
  *flag = found_anchor && (found_start || !start) ? 1 : 0;
  // The flag needs the end on the page, and the start too if there is one; a range that is only
  // partly on the page gives 0.
  return ZK_OK;
}

// Resets only the fields behind the two ends, which keep their values. The nodes pointer is
// dropped without freeing what it refers to.
int lay_selection_clear_tail(ZkEngineContext*, ZkTextRangeEx* range) {
  if (!range) return ZK_ERR_GENERAL;
  range->word = 0;
  range->nodes = nullptr;
  // The constant fills just the low 32 bits; a plain -1 would set the upper half as well.
  range->extra = static_cast<int64_t>(0x00000000FFFFFFFFull);  // point index -1, point flag 0
  return ZK_OK;
}
