// Stepping the selection line by line or unit by unit under viewer types 2
// and 3, where a unit is a character, a bounded group, an object or a whole
// link.
#include <cstdint>
#include <cstdlib>

#include "engine/base/zkbase.h"
#include "engine/compose/selectaccess.h"

using namespace zksel;

namespace {

enum class Step { PrevLine, NextLine, PrevUnit, NextUnit };

// The best candidate so far. A null node means none yet, and the distance is only meaningful for
// line steps; unit steps store 0.
struct Best {
  ZkTextEnd unit{kPositionUnset, nullptr, -1};
  int32_t distance = INT32_MAX;
  bool found() const { return unit.node != nullptr; }
};

// State of one step. run_step feeds it runs through visit, which filters them and passes the
// usable ones to offer; offer either records a target in best or uses the run to recognise the
// reference. After each line run_step reads stop and best to decide whether to go on. It is
// initialised by position, so the order of the fields matters.
struct Stepper {
  ZkEngineContext* ctx;
  DocumentRecord* d;
  SectionItem* item;
  const ZkPtrArray* lines;
  Step step;
  int type;
  uint32_t group_bound;
  bool has_start;
  ZkTextEnd ref{kPositionUnset, nullptr, -1};
  int16_t ref_coord = 0;
  bool has_ref_coord = false;
  bool passed = false;  // unit steps: the reference has been met
  bool stop = false;    // ends the step without change
  Best best;

  bool line_step() const { return step == Step::PrevLine || step == Step::NextLine; }
  bool forward() const { return step == Step::NextLine || step == Step::NextUnit; }

  // A candidate unit at an inline coordinate; false once the walk may stop.
  bool offer(const LineRecord* l, ContentNode* run, int32_t index, int16_t coord, bool last_of_run) {
    if (line_step()) {
      // Moving up shortens a range that has a start, so candidates before that start are passed
      // over. A failed comparison rejects the candidate as well.
      if (step == Step::PrevLine && has_start) {
        int32_t before = 0;
        if (lay_position_before_selection(d, l->number, coord, index, &before) != ZK_OK || before) return true;
      }
      // Line steps keep the candidate nearest the reference's coordinate: with a reference at 120,
      // candidates at 100 and 130 have distances 20 and 10, and the second wins. Without a
      // coordinate, NextLine keeps the first candidate, and PrevLine prefers the last character of
      // a run.
      int32_t distance = 0;
      if (has_ref_coord) distance = std::abs(int32_t(coord) - ref_coord);
      else if (step == Step::NextLine) distance = best.found() ? INT32_MAX : 0;
      else distance = last_of_run ? 0 : 1;
      // The strict comparison keeps the earlier candidate on a tie.
      if (!best.found() || distance < best.distance) best = Best{ZkTextEnd{l->number, run, index}, distance};
      return true;
    }
    // Until the reference is met, offers only serve to find it, and the reference itself is not a
    // target. A negative index on either side stands for the whole run and matches any character
    // in it.
    if (!passed) {
      passed = run == ref.node && (index == ref.offset || index < 0 || ref.offset < 0);
      return true;
    }
    best = Best{ZkTextEnd{l->number, run, index}, 0};
    // The first unit past the reference is the answer, so the walk ends here.
    return false;
  }

  bool char_ok(uint32_t code) {
    int32_t ok = 0;
    return lay_char_selectable_sjis(ctx, code, 0x1FFF, &ok) == ZK_OK && ok;
  }
  // Runs that a selection with a start may not take in: objects with content entries, links and
  // runs that are not text-like.
  bool blocks_with_start(const ContentNode* r) {
    return lay_node_has_content_entries(r) == 1 || lay_run_is_link(r) || !lay_node_is_text_like(ctx, r);
  }

  // Offers the units of one run; false when the walk must stop.
  bool visit(const LineRecord* l, ContentNode* r, bool last_line_of_section) {
    if (!r) return true;
    const int16_t base = int16_t(r->inline_offset + r->extra);
    const bool unit_rules = !line_step();
    if (r->kind == 2) {
      if (!char_ok(uint32_t(char_code(r)))) return true;
      if (has_start && blocks_with_start(r)) return true;
      return offer(l, r, -1, base, true);
    }
    if (const TextRunNode* t = text_of(r)) {
      // A blocking text run ends the step, but in a unit step only after the reference is met;
      // what lies before it on the line does not matter. The comma expression sets stop and
      // returns false.
      if (has_start && blocks_with_start(r) && (!unit_rules || passed)) return stop = true, false;
      const int32_t n = glyph_count(r);
      // Only PrevUnit goes from the last character down. For an empty run the index starts at 0 or
      // -1, and neither enters the loop.
      for (int32_t i = forward() || line_step() ? 0 : n - 1; i >= 0 && i < n; i += forward() || line_step() ? 1 : -1) {
        int32_t ok = 0;
        const bool selectable = unit_rules ? lay_text_char_selectable(ctx, r, i, &ok) == ZK_OK && ok
                                           : char_ok(uint16_t(t->glyphs[i].code));
        // Unselectable characters are still offered until the reference is met, because the
        // reference may itself be one. Skipping them could leave passed false for the whole walk.
        if (!selectable && !(unit_rules && !passed)) continue;
        if (!offer(l, r, i, int16_t(base + t->glyphs[i].inline_pos), i == n - 1)) return false;
      }
      return true;
    }
    if (is_group(r)) {
      // A group is taken whole or not at all. One with more children than the bound ends the step
      // of a selection with a start, and is passed over otherwise.
      if (child_count(r) > group_bound) {
        if (has_start) return stop = true, false;
        return true;
      }
      return offer(l, r, -1, base, true);
    }
    if (!lay_node_kind_allowed(ctx, r)) {
      if (has_start && !(r->kind == 10 && floated_object(r))) return stop = true, false;
      return true;
    }
    if (is_object_kind(r)) {
      if (unit_rules) {
        ContentNode* owner = r;
        // An object may be composed in several pieces. Only the piece that is its own owner counts
        // as the unit, so a large object is not stepped through piece by piece.
        if (lay_object_owner(d, r, &owner) == ZK_OK && owner != r) return true;  // not the first piece
        return offer(l, r, -1, base, true);
      }
      if (has_start) {
        if (r->kind == 4 && floated_object(r)) return true;
        if (!floated_object(r)) return stop = true, false;
      }
      if (floated_object(r)) {
        if (step == Step::PrevLine) {
          // Going up, the walk meets an object's last piece first. Only that piece is considered,
          // and the target is then moved back to the first piece found by lay_find_object_before.
          if (!lay_object_span_ends(d, r, l->number)) return true;
          ContentNode* first = r;
          int32_t number = l->number;
          if (!last_line_of_section && lay_find_object_before(d, &first, &number) == ZK_OK && first) {
            best = Best{ZkTextEnd{number, first, -1}, 0};
            return true;
          }
        } else {
          ContentNode* owner = r;
          // Going down, the first piece is met first, so later pieces of the same object are
          // passed over.
          if (lay_object_owner(d, r, &owner) == ZK_OK && owner != r) return true;
        }
      }
      return offer(l, r, -1, base, true);
    }
    if (unit_rules) {
      int32_t ok = 0;
      if (lay_node_is_selectable(ctx, r, &ok) != ZK_OK || !ok) return true;
    }
    return offer(l, r, -1, base, true);
  }
};

int32_t count_between(ZkEngineContext* ctx, const ZkTextEnd& a, const ZkTextEnd& b) {
  int32_t units = 0;
  // Both callers test for a negative result, so -1 can stand for failure without clashing with a
  // count.
  if (lay_range_count_units(ctx, a.position, run_of(a), a.offset, b.position, run_of(b), b.offset, &units) != ZK_OK)
    return -1;
  return units;
}

// The displayed page is the flow's first (a shown line is the section's
// first and the first line is shown from its start) or, at_end, its last.
bool page_at_flow_edge(ZkEngineContext* ctx, SectionItem* item, const ZkPtrArray* lines, uint32_t first,
                       uint32_t last, bool at_end) {
  ZkContentHeader* f = zkview::flow_of(item);
  if (!f || f->op_kind != 1) return false;
  const auto* flow = reinterpret_cast<const ZkFlowRecord*>(f);
  bool flagged = false;
  for (uint32_t i = first; i <= last; ++i)
    if (const LineRecord* l = line_at(lines, i); l && (l->page_flags & (at_end ? 0x02 : 0x01))) flagged = true;
  // A flagged line somewhere on the page is not enough; the offset of the page's outermost line
  // must also come back as 1, which the final test requires.
  const LineRecord* edge = line_at(lines, at_end ? last : first);
  if (!flagged || !edge) return false;
  uint32_t at = 0;
  const int rc = at_end ? lay_line_offset_at_end(ctx, flow, edge->number, item->clip_end, &at)
                        : lay_line_offset_at_start(flow, edge->number, item->clip_start, &at);
  return rc == ZK_OK && at == 1;
}

// Performs one step: settles the reference, gathers the runs now selected, walks the shown lines
// for a target, gathers the runs of the new range, and passes both lists to remark_ranges. Unless
// a helper changes it, the end moves to the target only after the new list is complete.
int run_step(ZkEngineContext* ctx, DocumentRecord* d, Step step, int32_t* edge, int32_t* limit_reached,
             bool redraw_switch) {
  if (!edge) return ZK_ERR_GENERAL;
  *edge = 0;
  if (limit_reached) *limit_reached = 0;
  const int type = viewer_type(ctx);
  SectionItem* item = item_of(d);
  const ZkPtrArray* lines = zkview::lines_of(item);
  if ((type != 2 && type != 3) || !lines || lines->count == 0) return ZK_ERR_GENERAL;
  RunList5 old_range(ctx), new_range(ctx), redraw_list(ctx);
  if (old_range.rc != ZK_OK || new_range.rc != ZK_OK || redraw_list.rc != ZK_OK) return ZK_ERR_NO_MEMORY;
  int32_t shown = 0;
  if (lay_selection_is_displayed(ctx, d, &shown) != ZK_OK) return ZK_ERR_GENERAL;
  // A selection that is not on the displayed page is cleared first, so the step begins from the
  // page's edge instead.
  if (!shown && lay_selection_clear(ctx, d) != ZK_OK) return ZK_ERR_GENERAL;
  ZkTextRangeEx* r = &item->selection;
  const uint32_t group_bound = type == 2 ? 65535 : 1000;

  // The reference: the anchor, or for a link one of its ends.
  ZkTextEnd ref = r->end;
  bool ref_is_link = false;
  if (run_of(ref) && lay_run_is_link(run_of(ref))) {
    ref_is_link = true;
    const ZkTextEnd first = r->start.node ? r->start : ref;
    // A selected link spans both ends of the range. Dropping the start turns it back into a single
    // reference, so the step moves away from the link rather than extending it.
    r->start = ZkTextEnd{kPositionUnset, nullptr, -1};
    // Backward steps leave from the link's first end and forward ones from its last. NextUnit on a
    // kind 4 link also uses the first end, because unit steps offer only an object's first piece
    // and would not meet a later one as the reference.
    const bool use_first = step == Step::PrevLine || step == Step::PrevUnit ||
                           (step == Step::NextUnit && run_of(ref)->kind == 4);
    if (use_first) ref = r->end = first;
  }
  const bool has_start = run_of(r->start) != nullptr;
  // The range already lies on one line and cannot be shortened by a line, so nothing changes and
  // no edge is reported.
  if (step == Step::PrevLine && has_start && r->start.position == ref.position) return ZK_OK;
  if (has_start) {
    if (lay_collect_range_nodes(ctx, d, r->start.position, run_of(r->start), ref.position, run_of(ref),
                                &old_range.list, nullptr) != ZK_OK)
      return ZK_ERR_GENERAL;
  } else if (run_of(ref)) {
    uint32_t at = 0;
    ZkTextEnd a{}, b{};
    if (ref_is_link && line_index(lines, ref.position, &at)) {
      if (link_runs(ctx, item, at, run_of(ref), &old_range.list, &a, &b) != ZK_OK) return ZK_ERR_GENERAL;
    } else if (eng_array_append(ctx, &old_range.list, run_of(ref)) != ZK_OK) {
      return ZK_ERR_NO_MEMORY;
    }
  }
  if ((step == Step::NextLine || step == Step::NextUnit) && has_start) {
    const int32_t units = count_between(ctx, r->start, ref);
    if (units < 0) return ZK_ERR_GENERAL;
    // At the bound there is no room for another unit. With type 3 and 1000 units selected,
    // NextUnit reports the limit and leaves the range alone, while NextLine hands over to
    // lay_selection_fill_to_limit.
    if (uint32_t(units) >= group_bound) {
      if (step == Step::NextUnit) return *limit_reached = 1, ZK_OK;
      return lay_selection_fill_to_limit(ctx, d);
    }
  }

  Stepper s{ctx, d, item, lines, step, type, group_bound, has_start, ref, 0, false, false, false, Best{}};
  // Without a reference there is nothing to wait for, so the first unit offered is taken.
  s.passed = !run_of(ref);
  if (s.line_step() && run_of(ref)) {
    ZkTextEnd saved = r->end;
    r->end = ref;
    s.has_ref_coord = lay_selection_coordinate(d, 1, &s.ref_coord) == ZK_OK;
    r->end = saved;
  }
  uint32_t first = 0, last = 0, at = 0;
  if (!shown_indices(item, &first, &last)) return *edge = 1, ZK_OK;
  const bool ref_line = run_of(ref) && line_index(lines, ref.position, &at);
  int64_t from = 0, to = 0;
  switch (step) {
    case Step::PrevLine: {
      uint32_t start_at = 0;
      from = ref_line ? int64_t(at) - 1 : last;
      to = has_start && line_index(lines, r->start.position, &start_at) && start_at > first ? start_at : first;
      break;
    }
    case Step::NextLine: {
      // A floated object can cover several lines. The step starts below its last piece, otherwise
      // it would go on from the line after the first one.
      if (ref_line && floated_object(run_of(ref))) {
        ContentNode* end_piece = nullptr;
        int32_t number = ref.position;
        if (lay_find_object_after(d, &end_piece, &number) == ZK_OK) line_index(lines, number, &at);
      }
      from = ref_line ? int64_t(at) + 1 : first;
      to = last;
      break;
    }
    // Unit steps start on the reference's own line, since the next unit may be on it.
    case Step::PrevUnit: from = ref_line ? at : last; to = first; break;
    case Step::NextUnit: from = ref_line ? at : first; to = last; break;
  }
  const bool forward = s.forward();
  const uint32_t section_last = lines->count - 1;
  for (int64_t i = from; forward ? i <= to : i >= to; i += forward ? 1 : -1) {
    if (i < first || i > last) continue;
    const LineRecord* l = line_at(lines, uint32_t(i));
    if (!l) continue;
    // A line with this flag is a barrier for a selection that has a start, but is merely skipped
    // without one.
    if (l->runs.flags & 0x02) {
      if (has_start) return ZK_OK;
      continue;
    }
    const int64_t n = l->runs.items.count;
    // PrevLine goes up through the lines but still reads each line's runs forwards, as the
    // distance and not the order picks its target.
    const bool runs_backwards = step == Step::PrevUnit;
    for (int64_t k = runs_backwards ? n - 1 : 0; k >= 0 && k < n; k += runs_backwards ? -1 : 1)
      if (!s.visit(l, zkview::run_at(l, uint32_t(k)), uint32_t(i) == section_last)) break;
    if (s.stop) return ZK_OK;
    // The search ends at the first line that yields a target, so line steps compare candidates
    // within one line only.
    if (s.best.found()) break;
  }
  if (!s.best.found()) {
    *edge = 1;
    // The start was cleared above for the reference link, so both ends are restored from the
    // link's runs.
    if (!has_start && ref_is_link) {
      // The link stays selected whole.
      uint32_t line = 0;
      ZkTextEnd a{}, b{};
      if (line_index(lines, ref.position, &line) && link_runs(ctx, item, line, run_of(ref), &new_range.list, &a, &b) == ZK_OK) {
        r->start = a;
        r->end = b;
      }
      // Nothing lies beyond the flow's own first or last page: the caret
      // on the link leaves the selection.
      if (page_at_flow_edge(ctx, item, lines, first, last, forward) && lay_selection_clear(ctx, d) != ZK_OK)
        return ZK_ERR_GENERAL;
    }
    return ZK_OK;
  }
  ZkTextEnd target = s.best.unit;
  uint32_t target_line = 0;
  ZkTextEnd link_first{}, link_last{};
  const bool target_link = lay_run_is_link(run_of(target));
  // A link is selected only by itself, so a range with a start treats it as an edge.
  if (target_link && has_start) return *edge = 1, ZK_OK;
  if ((step == Step::NextLine || step == Step::NextUnit) && has_start) {
    const int32_t units = count_between(ctx, r->start, target);
    if (units < 0) return ZK_ERR_GENERAL;
    // This count includes the target, so reaching the bound exactly is allowed: under type 3 a
    // range of 1000 units is accepted and one of 1001 is not.
    if (uint32_t(units) > group_bound) {
      if (step == Step::NextUnit) return *limit_reached = 1, ZK_OK;
      return lay_selection_fill_to_limit(ctx, d);
    }
  }
  if (target_link) {
    if (!line_index(lines, target.position, &target_line) ||
        link_runs(ctx, item, target_line, run_of(target), &new_range.list, &link_first, &link_last) != ZK_OK)
      return ZK_ERR_GENERAL;
    r->start = link_first;
    target = link_last;
  } else if (has_start) {
    if (lay_collect_range_nodes(ctx, d, r->start.position, run_of(r->start), target.position, run_of(target),
                                &new_range.list, nullptr) != ZK_OK)
      return ZK_ERR_GENERAL;
  } else if (eng_array_append(ctx, &new_range.list, run_of(target)) != ZK_OK) {
    return ZK_ERR_NO_MEMORY;
  }
  r->end = target;
  const int rc = remark_ranges(ctx, d, old_range.list, new_range.list, redraw_switch ? &redraw_list.list : nullptr);
  if (rc != ZK_OK) return rc;
  return redraw_switch ? redraw(ctx, d, &redraw_list.list) : ZK_OK;
}

}  // namespace

int lay_step_prev_line(ZkEngineContext* ctx, DocumentRecord* d, int32_t* edge) {
  return run_step(ctx, d, Step::PrevLine, edge, nullptr, true);
}
int lay_step_next_line(ZkEngineContext* ctx, DocumentRecord* d, int32_t* edge) {
  return run_step(ctx, d, Step::NextLine, edge, nullptr, true);
}
int lay_step_prev_unit(ZkEngineContext* ctx, DocumentRecord* d, int32_t* edge) {
  return run_step(ctx, d, Step::PrevUnit, edge, nullptr, true);
}
int lay_step_next_unit(ZkEngineContext* ctx, DocumentRecord* d, int32_t* edge, int32_t* limit_reached,
                       int32_t redraw_switch) {
  // run_step writes through this pointer without testing it when the limit is met, so it is
  // checked here.
  if (!limit_reached) return ZK_ERR_GENERAL;
  return run_step(ctx, d, Step::NextUnit, edge, limit_reached, redraw_switch == 1);
}
