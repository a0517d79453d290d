// Moving the anchor of the selection by a line or a unit over the displayed
// page, and re-marking exactly the runs whose marks change.
#include <cstdint>
#include <cstdlib>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/base/zkbase.h"
#include "engine/compose/selectaccess.h"
#include "engine/compose/zkcompose.h"

using namespace zksel;

namespace {

// Larger than any difference of two 16-bit coordinates (at most 65535), so the first selectable
// unit of a line move always replaces it.
constexpr int32_t kFarAway = INT32_MAX;

// What the per-run unit handlers read and write while a move walks.
struct MoveState {
  // 1 steps a line back and 2 a line forward, 4 a unit back and 8 a unit forward.
  int32_t mode;
  int32_t type;  // viewer type
  bool has_start;
  // The old anchor in lay_selection_by_mode, the old start in lay_selection_by_mode_b. It is only
  // compared against; the new place goes into target.
  ZkTextEnd moving;      // the end that moves
  // Unit moves only. It begins true when the moving end has no run, so the first selectable unit
  // on the walk is taken.
  bool passed;           // the moving end's unit has been met
  // Doubles as the stop signal: the line loops of both callers run only while it holds no run.
  ZkTextEnd target{kPositionUnset, nullptr, -1};
  int16_t reference = 0;   // the anchor's inline coordinate (line moves)
  int32_t best = kFarAway; // distance of the best line-move candidate
  // Set when mode 8 meets a character of another class than the start's. It ends the walk with no
  // target.
  bool limit = false;      // the move must stop where it is
  // Stays 0 without a start, which switches the class comparison in offer_run off.
  int32_t start_class = 0;
};

// The mask handed to lay_char_selectable_sjis. Type 5 gains the bits 0x0410 once a start exists
// (0x0B0B becomes 0x0F1B), types 6 and 7 keep the low two bits, and the rest take the low
// thirteen.
uint16_t class_mask(const MoveState& s) {
  if (s.type == 5) return s.has_start ? 0x0F1B : 0x0B0B;
  if (s.type == 6 || s.type == 7) return 0x0003;
  return 0x1FFF;
}

// One unit of a run as the handlers see it.
struct Cand {
  // For a group this is the child, not the group itself, so targets and comparisons work on the
  // child node.
  ContentNode* run;
  // The glyph index in a text run, 0 for a tied run taken whole, and -1 for a single node or a
  // group's child.
  int32_t index;
  int16_t coord;
  uint32_t code;   // character code, or 0 for whole runs
  bool is_char;
};

// Calls visit for each unit of a run in walking order until it returns false. A glyph's coordinate
// is base plus its own position, so base must already hold the run's offset on the line; a child
// adds its offset and extra to the same base.
template <typename Visit>
void run_units(ContentNode* r, int16_t base, const MoveState& s, bool forward, Visit&& visit) {
  if (const TextRunNode* t = text_of(r)) {
    // For the types in kSetC a tied run is one unit, represented by its first glyph's code. An
    // empty one is still visited, but with is_char false, and unit_selectable then accepts it
    // without a character test.
    if (tied_text(r) && type_in(s.type, kSetC)) {
      visit(Cand{r, 0, base, uint16_t(glyph_count(r) ? t->glyphs[0].code : 0), glyph_count(r) > 0});
      return;
    }
    const int32_t n = glyph_count(r);
    // The double bound serves both directions: with n = 3 it visits 0, 1, 2 or 2, 1, 0, and with n
    // = 0 the backward start of -1 ends the loop at once.
    for (int32_t i = forward ? 0 : n - 1; i >= 0 && i < n; i += forward ? 1 : -1)
      if (!visit(Cand{r, i, int16_t(base + t->glyphs[i].inline_pos), uint16_t(t->glyphs[i].code), true})) return;
    return;
  }
  if (is_group(r)) {
    const int64_t n = child_count(r);
    for (int64_t i = forward ? 0 : n - 1; i >= 0 && i < n; i += forward ? 1 : -1) {
      ContentNode* c = child_at(r, uint32_t(i));
      if (!c) continue;
      const int16_t at = int16_t(base + c->inline_offset + c->extra);
      if (!visit(Cand{c, -1, at, c->kind == 2 ? uint32_t(char_code(c)) : 0, c->kind == 2})) return;
    }
    return;
  }
  visit(Cand{r, -1, base, r->kind == 2 ? uint32_t(char_code(r)) : 0, r->kind == 2});
}

// A failing test call counts as "not selectable" rather than as an error, so the walk simply
// passes over that unit.
bool unit_selectable(ZkEngineContext* ctx, const MoveState& s, const Cand& c) {
  int32_t ok = 0;
  if (c.is_char) return lay_char_selectable_sjis(ctx, c.code, class_mask(s), &ok) == ZK_OK && ok;
  if (is_text(c.run)) return true;  // a whole tied run
  return lay_node_is_selectable(ctx, c.run, &ok) == ZK_OK && ok;
}

// Tells whether the walk stands on the moving end. A negative index on either side means the whole
// node, so the run alone decides. A tied run of a kSetC type matches at any stored offset, because
// run_units offers it only as index 0.
bool is_moving_unit(const MoveState& s, const Cand& c) {
  if (c.run != run_of(s.moving)) return false;
  return c.index == s.moving.offset || s.moving.offset < 0 || c.index < 0 ||
         (tied_text(c.run) && type_in(s.type, kSetC));
}

// The handler of one run: line moves keep the nearest unit, unit moves the
// first unit after the moving end's.
int offer_run(ZkEngineContext* ctx, DocumentRecord* d, const LineRecord* line, ContentNode* run, MoveState* s) {
  // Line moves look at every unit of the run and never use passed; unit moves return at the first
  // usable unit behind the moving end.
  const bool line_move = s->mode == 1 || s->mode == 2;
  const bool forward = s->mode != 4;
  const int16_t base = int16_t(run->inline_offset + run->extra);
  int rc = ZK_OK;
  // Line moves always walk forward, mode 1 too: they compare distances, so the direction only
  // decides which of two equally near units wins.
  run_units(run, base, *s, forward || line_move, [&](const Cand& c) {
    if (line_move) {
      if (!unit_selectable(ctx, *s, c)) return true;
      // Moving the anchor a line back must not carry it in front of the start, so units before the
      // selection are skipped. Without a start there is nothing to cross.
      if (s->mode == 1 && s->has_start) {
        int32_t before = 0;
        // The comma expression stores the error for the outer return and then yields false, which
        // stops run_units.
        if (lay_position_before_selection(d, line->number, c.coord, c.index, &before) != ZK_OK)
          return rc = ZK_ERR_GENERAL, false;
        if (before) return true;
      }
      const int32_t distance = std::abs(int32_t(c.coord) - s->reference);
      // The strict comparison keeps the earlier unit on a tie: with reference 100 and units at 90
      // and 110, both at distance 10, the one at 90 stays the target.
      if (distance < s->best) {
        s->best = distance;
        s->target = ZkTextEnd{line->number, c.run, c.index};
      }
      return true;
    }
    // The moving end's own unit only sets passed and is never the target. Everything before it in
    // walking order is dropped here as well, so a caller may begin its walk ahead of that unit.
    if (!s->passed) {
      s->passed = is_moving_unit(*s, c);
      return true;
    }
    if (!unit_selectable(ctx, *s, c)) return true;
    // For types 5 to 7 a selection stays within the Latin class it started in. A selectable unit
    // of another class ends this run without a target; only mode 8 also raises limit, which ends
    // the callers' loops.
    if (s->start_class && s->type >= 5 && s->type <= 7) {
      const uint32_t code = c.is_char ? c.code : code_word(c.run);
      if (lay_char_latin_class(code) != s->start_class) {
        if (s->mode == 8) s->limit = true;
        return false;
      }
    }
    s->target = ZkTextEnd{line->number, c.run, c.index};
    return false;
  });
  return rc;
}

// Filters runs before their units are looked at. Runs without extent are never offered, and types
// 6 and 7 can begin a selection only on a text run.
bool offered(ZkEngineContext* ctx, const MoveState& s, const ContentNode* r) {
  return r && lay_node_kind_allowed(ctx, r) && lay_node_is_text_like(ctx, r) && r->inline_extent > 0 &&
         (!(s.type == 6 || s.type == 7) || s.has_start || is_text(r));
}

bool contains(const ZkPtrArray& a, const void* p) {
  for (uint32_t i = 0; i < a.count; ++i)
    if (a.items[i] == p) return true;
  return false;
}

// Both ends are counted as text positions of the displayed page; callers compare the result with
// the range's step field, which holds the greatest number of units allowed.
int count_range(ZkEngineContext* ctx, const ZkTextEnd& s, const ZkTextEnd& a, int32_t* units) {
  return lay_range_count_units(ctx, s.position, run_of(s), s.offset, a.position, run_of(a), a.offset, units);
}

// The last unit of the line that passes the kind and text-like tests; false
// when there is none (the edge).
bool last_unit_of(ZkEngineContext* ctx, const LineRecord* l, ZkTextEnd* out) {
  // The last run that passes the tests decides alone: an empty text run or a group without a child
  // of kind 2 gives false, and earlier runs are not tried.
  for (int64_t k = int64_t(l->runs.items.count) - 1; k >= 0; --k) {
    ContentNode* r = zkview::run_at(l, uint32_t(k));
    if (!r || !lay_node_kind_allowed(ctx, r) || !lay_node_is_text_like(ctx, r)) continue;
    if (is_text(r)) return *out = ZkTextEnd{l->number, r, glyph_count(r) - 1}, glyph_count(r) > 0;
    if (is_group(r)) {
      for (int64_t n = int64_t(child_count(r)) - 1; n >= 0; --n)
        if (child_at(r, uint32_t(n))->kind == 2) return *out = ZkTextEnd{l->number, child_at(r, uint32_t(n)), -1}, true;
      return false;
    }
    *out = ZkTextEnd{l->number, r, -1};
    return true;
  }
  return false;
}

// The selection marks a run shows: its own, its glyphs' and its children's.
void marks_of(const ContentNode* run, std::vector<int32_t>& out) {
  // The values go out in a fixed order, run first, then glyphs, then children, so two calls on the
  // same run can be compared as whole vectors. The buffer is cleared here, which lets callers
  // reuse one.
  out.clear();
  out.push_back(run->flags & kSelectedBits);
  out.push_back(run->colour);
  if (const TextRunNode* t = text_of(run)) {
    for (int32_t i = 0; i < glyph_count(run); ++i) {
      out.push_back(t->glyphs[i].flags & kSelectedBits);
      out.push_back(t->glyphs[i].one_a);
    }
  }
  for (uint32_t i = 0; i < child_count(run); ++i) {
    if (const ContentNode* c = child_at(run, i)) {
      out.push_back(c->flags & kSelectedBits);
      out.push_back(c->colour);
    }
  }
}

int unmark_and_mark(ZkEngineContext* ctx, DocumentRecord* d, const ZkPtrArray& old_range,
                    const ZkPtrArray& new_range);

// The marks of every run of the displayed lines, so that a walk that does
// not list what it touches hands on only the runs it changed.
using PageMarks = std::vector<std::pair<ContentNode*, std::vector<int32_t>>>;

int page_marks(DocumentRecord* d, PageMarks* out) {
  ZkPtrArray* lines = nullptr;
  uint32_t first = 0, last = 0;
  if (lay_range_line_indices(d, &lines, &first, &last) != ZK_OK) return ZK_ERR_GENERAL;
  // The last index is inclusive, hence the extra check against the line count.
  for (uint32_t i = first; i <= last && i < lines->count; ++i) {
    auto* l = static_cast<LineRecord*>(lines->items[i]);
    for (uint32_t k = 0; l && k < l->runs.items.count; ++k) {
      auto* run = static_cast<ContentNode*>(l->runs.items.items[k]);
      out->emplace_back(run, std::vector<int32_t>{});
      marks_of(run, out->back().second);
    }
  }
  return ZK_OK;
}

int changed_runs(ZkEngineContext* ctx, const PageMarks& before, ZkPtrArray* list) {
  std::vector<int32_t> after;
  for (const auto& [run, marks] : before) {
    // The run is read again now and compared with its saved marks. A run that was marked and ended
    // up with the same marks is not listed.
    marks_of(run, after);
    if (after != marks && eng_array_append_unique(ctx, list, run) != ZK_OK) return ZK_ERR_NO_MEMORY;
  }
  return ZK_OK;
}

}  // namespace

namespace zksel {

// Unmarks what left the range and marks what is in it; only the runs whose
// marks end up different are listed for the redraw (a run that stays
// marked is not drawn again).
int remark_ranges(ZkEngineContext* ctx, DocumentRecord* d, const ZkPtrArray& old_range, const ZkPtrArray& new_range,
                  ZkPtrArray* redraw_list) {
  // Without a list nobody wants to know what changed, so the comparison is skipped.
  if (!redraw_list) return unmark_and_mark(ctx, d, old_range, new_range);
  std::vector<ContentNode*> touched;
  std::unordered_map<ContentNode*, std::vector<int32_t>> before;
  // All marks of both ranges must be saved before the first one is altered below. A run in both
  // ranges is taken once, by try_emplace, and touched keeps the order of first appearance, which
  // the unordered map would lose.
  for (const ZkPtrArray* list : {&old_range, &new_range}) {
    for (uint32_t i = 0; i < list->count; ++i) {
      auto* run = static_cast<ContentNode*>(list->items[i]);
      auto [at, fresh] = before.try_emplace(run);
      if (!fresh) continue;
      touched.push_back(run);
      marks_of(run, at->second);
    }
  }
  if (const int rc = unmark_and_mark(ctx, d, old_range, new_range); rc != ZK_OK) return rc;
  std::vector<int32_t> after;
  for (ContentNode* run : touched) {
    marks_of(run, after);
    if (after != before[run] && eng_array_append_unique(ctx, redraw_list, run) != ZK_OK) return ZK_ERR_NO_MEMORY;
  }
  return ZK_OK;
}

}  // namespace zksel

namespace {

// Expects the range of the document to hold the new ends already, since it reads the glyph limits
// from there and not from new_range. Clearing comes first and marking second, so a text run in
// both lists ends up with its new marks.
int unmark_and_mark(ZkEngineContext* ctx, DocumentRecord* d, const ZkPtrArray& old_range,
                    const ZkPtrArray& new_range) {
  ZkTextRangeEx* r = range_of(d);
  const int type = viewer_type(ctx);
  ContentNode* early = nullptr;
  ContentNode* late = nullptr;
  int32_t early_index = -1, late_index = -1;
  if (lay_range_earlier_end(d, r, &early, &early_index) != ZK_OK ||
      lay_range_later_end(d, r, &late, &late_index) != ZK_OK)
    return ZK_ERR_GENERAL;
  for (uint32_t i = 0; i < old_range.count; ++i) {
    auto* run = static_cast<ContentNode*>(old_range.items[i]);
    // A node without glyphs is either marked or not, so one that stays in the range is left alone
    // in both loops. A text run may be marked in part and has to be cleared and marked afresh.
    if (!is_text(run) && contains(new_range, run)) continue;
    if (lay_node_set_highlight(run, -1, 0) != ZK_OK) return ZK_ERR_GENERAL;
  }
  for (uint32_t i = 0; i < new_range.count; ++i) {
    auto* run = static_cast<ContentNode*>(new_range.items[i]);
    if (!is_text(run) && contains(old_range, run)) continue;
    if (is_text(run) && !(tied_text(run) && type_in(type, kSetC))) {
      const int32_t n = glyph_count(run);
      // Only the runs holding an end are cut. With both ends in one run of ten glyphs, at 3 and 6,
      // glyphs 3 to 6 are marked; a run between the ends gets 0 to 9. A negative index means no
      // cut.
      const int32_t from = run == early && early_index >= 0 ? early_index : 0;
      const int32_t to = run == late && late_index >= 0 ? late_index : n - 1;
      for (int32_t k = from; k <= to && k < n; ++k)
        if (lay_node_set_highlight(run, k, 1) != ZK_OK) return ZK_ERR_GENERAL;
    } else if (lay_node_set_highlight(run, -1, 1) != ZK_OK) {
      return ZK_ERR_GENERAL;
    }
  }
  return ZK_OK;
}

}  // namespace

int lay_selection_by_mode(ZkEngineContext* ctx, int32_t mode, DocumentRecord* d, int32_t* edge,
                          int32_t* limit_reached, int32_t redraw_switch) {
  // limit_reached may be null except in mode 8, the only mode that writes it.
  if ((mode != 1 && mode != 2 && mode != 4 && mode != 8) || !edge || (mode == 8 && !limit_reached))
    return ZK_ERR_GENERAL;
  *edge = 0;
  if (mode == 8) *limit_reached = 0;
  const int type = viewer_type(ctx);
  if (type < 0) return ZK_ERR_GENERAL;
  if (type == 8) {
    // Latin words: line moves become word steps; unit moves do nothing.
    if (mode == 4 || mode == 8) return ZK_OK;
    int32_t found = 0;
    return lay_select_word_step(ctx, d, mode == 2 ? 1 : 0, &found, 1) == ZK_OK ? ZK_OK : ZK_ERR_GENERAL;
  }
  RunList5 old_range(ctx), new_range(ctx), redraw_list(ctx);
  if (old_range.rc != ZK_OK) return old_range.rc;
  if (new_range.rc != ZK_OK) return new_range.rc;
  if (redraw_list.rc != ZK_OK) return redraw_list.rc;
  SectionItem* item = item_of(d);
  if (!item || !zkview::flow_of(item)) return ZK_ERR_GENERAL;
  const ZkPtrArray* lines = zkview::lines_of(item);
  if (!lines) return ZK_ERR_GENERAL;
  if (lines->count == 0) return ZK_OK;
  int32_t shown = 0;
  if (lay_selection_is_displayed(ctx, d, &shown) != ZK_OK) return ZK_ERR_GENERAL;
  // A selection that is no longer displayed is cleared before its ends are read, so the copies
  // below show the state after the clear.
  if (!shown && lay_selection_clear(ctx, d) != ZK_OK) return ZK_ERR_GENERAL;
  ZkTextRangeEx* r = &item->selection;
  // Copies, because r->end is overwritten later while the old ends are still needed for counting
  // and collecting.
  const ZkTextEnd start = r->start, anchor = r->end;
  const bool has_start = run_of(start) != nullptr;
  const uint16_t limit = r->step;
  if (has_start) {
    // The anchor is already on the start's line, and a line further back would put it before the
    // start.
    if (mode == 1 && start.position == anchor.position) return ZK_OK;
    if (mode == 2 || mode == 8) {
      int32_t units = 0;
      if (count_range(ctx, start, anchor, &units) != ZK_OK) return ZK_ERR_GENERAL;
      // Growing stops at the limit: with a limit of 5, a range of 5 units is refused and one of 4
      // goes on. Line moves report this through edge, unit moves through limit_reached.
      if (units >= limit) {
        (mode == 2 ? *edge : *limit_reached) = 1;
        return ZK_OK;
      }
    }
    if (mode == 4) {
      // Start and anchor on the same unit is the smallest selection, so a step back changes
      // nothing.
      if (start.position == anchor.position && start.node == anchor.node && start.offset == anchor.offset)
        return ZK_OK;
      // A tied run counts as one unit here, so two different glyph offsets in it are still the
      // smallest selection.
      if (type_in(type, kSetC) && start.position == anchor.position && start.node == anchor.node &&
          tied_text(run_of(anchor)) && anchor.offset >= 0 && anchor.offset < glyph_count(run_of(anchor)))
        return ZK_OK;
    }
    // The old range is collected before the anchor moves; remark_ranges needs it to clear what
    // drops out. Without a start only the anchor's run can be marked.
    if (lay_collect_range_nodes(ctx, d, start.position, run_of(start), anchor.position, run_of(anchor),
                                &old_range.list, nullptr) != ZK_OK)
      return ZK_ERR_GENERAL;
  } else if (run_of(anchor) && eng_array_append(ctx, &old_range.list, run_of(anchor)) != ZK_OK) {
    return ZK_ERR_NO_MEMORY;
  }
  MoveState s{mode, type, has_start, anchor, !run_of(anchor)};
  if (has_start && lay_selection_start_class(ctx, &s.start_class) != ZK_OK) return ZK_ERR_GENERAL;
  const bool line_move = mode == 1 || mode == 2;
  // Without an anchor the reference stays 0, and the unit nearest to coordinate 0 is looked for.
  if (line_move && run_of(anchor) && lay_selection_coordinate(d, 1, &s.reference) != ZK_OK) return ZK_ERR_GENERAL;

  uint32_t first = 0, last = 0, at = 0;
  const bool any = shown_indices(item, &first, &last);
  const bool anchor_line = run_of(anchor) && line_index(lines, anchor.position, &at);
  uint32_t start_at = 0;
  const bool start_line = has_start && line_index(lines, start.position, &start_at);
  int64_t from = 0, to = 0, step = 1;
  if (mode == 2 || mode == 8) {
    from = anchor_line && (mode == 8 || at > first) ? at : first;
    to = last;
  } else {
    from = anchor_line ? at : last;
    to = mode == 1 && start_line && start_at > first && start_at < at ? start_at : first;
    step = -1;
  }
  // Line moves leave the anchor's own line out. Unit moves keep it, since the next unit is often
  // on it and passed must be set there.
  if (line_move && anchor_line) from += step;
  const bool paragraph_stop = (type == 5 || type == 7 || type == 9) && mode == 8 && has_start;
  // Lines that yield no target are passed over, so a line move lands on the nearest line with a
  // selectable unit. As the loop ends after such a line, distances of different lines are never
  // compared.
  for (int64_t i = from; any && (step > 0 ? i <= to : i >= to) && !run_of(s.target) && !s.limit; i += step) {
    if (i < first || i > last) continue;
    const LineRecord* l = line_at(lines, uint32_t(i));
    if (skipped_line(l)) continue;
    const int64_t n = l->runs.items.count;
    const bool backwards = mode == 4;
    for (int64_t k = backwards ? n - 1 : 0; k >= 0 && k < n; k += backwards ? -1 : 1) {
      ContentNode* run = zkview::run_at(l, uint32_t(k));
      if (!offered(ctx, s, run)) continue;
      if (offer_run(ctx, d, l, run, &s) != ZK_OK) return ZK_ERR_GENERAL;
      // A line move from an existing anchor has to see all runs of the line to find the nearest
      // unit; the others stop at the first run that gives a result.
      if ((!line_move || !run_of(anchor)) && (run_of(s.target) || s.limit)) break;
    }
    // On a line with this flag the search ends and the anchor becomes its own target. The range
    // stays as it was with edge still 0, and lay_selection_fill_to_limit stops because the end did
    // not move.
    if (paragraph_stop && s.passed && !run_of(s.target) && (l->runs.flags & 0x8000)) s.target = anchor;
  }
  if (!run_of(s.target)) {
    // No line further on had a target. If the selection stretched to the end of the anchor's line
    // would reach the limit, it is filled up to it; if not, or if the line has no last unit, this
    // is the edge.
    if (mode == 2 && has_start && anchor_line) {
      ZkTextEnd tail{};
      int32_t units = 0;
      if (!last_unit_of(ctx, line_at(lines, at), &tail)) return *edge = 1, ZK_OK;
      if (count_range(ctx, start, tail, &units) != ZK_OK) return ZK_ERR_GENERAL;
      if (units < limit) return *edge = 1, ZK_OK;
      return lay_selection_fill_to_limit(ctx, d);
    }
    if (!s.limit) *edge = 1;
    return ZK_OK;
  }
  if (mode == 2 && has_start) {
    int32_t units = 0;
    if (count_range(ctx, start, s.target, &units) != ZK_OK) return ZK_ERR_GENERAL;
    // The new line lies too far. With a limit of 20 and a target that makes 28 units, the anchor
    // is not set there but advanced unit by unit to 20. r->end is still the old anchor at this
    // point, as the fill requires.
    if (limit < units) return lay_selection_fill_to_limit(ctx, d);
  }
  if (has_start) {
    if (lay_collect_range_nodes(ctx, d, start.position, run_of(start), s.target.position, run_of(s.target),
                                &new_range.list, nullptr) != ZK_OK)
      return ZK_ERR_GENERAL;
  } else if (eng_array_append(ctx, &new_range.list, run_of(s.target)) != ZK_OK) {
    return ZK_ERR_NO_MEMORY;
  }
  // Must come before remark_ranges, which marks between the ends stored in the range.
  r->end = s.target;
  const int rc = remark_ranges(ctx, d, old_range.list, new_range.list, redraw_switch == 1 ? &redraw_list.list : nullptr);
  if (rc != ZK_OK) return rc;
  return redraw_switch == 1 ? redraw(ctx, d, &redraw_list.list) : ZK_OK;
}

// Grows the selection by unit steps with their redraw switched off, then redraws once. It is
// called from mode 2 and itself uses mode 8, which never calls back here.
int lay_selection_fill_to_limit(ZkEngineContext* ctx, DocumentRecord* d) {
  ZkTextRangeEx* r = range_of(d);
  if (!r) return ZK_ERR_GENERAL;
  if (!run_of(r->start)) return ZK_OK;
  PageMarks before;
  // Taken before the first step, because the steps do not report which runs they mark.
  if (page_marks(d, &before) != ZK_OK) return ZK_ERR_GENERAL;
  // Viewer types 2 and 3 step by their own next-unit step (links whole).
  const int type = viewer_type(ctx);
  // Every step adds a unit, so the page's units bound the loop too.
  for (uint32_t guard = 0; guard <= 0xFFFF; ++guard) {
    int32_t edge = 0, limit = 0;
    const ZkTextEnd before = r->end;
    const int rc = type == 2 || type == 3 ? lay_step_next_unit(ctx, d, &edge, &limit, 0)
                                          : lay_selection_by_mode(ctx, 8, d, &edge, &limit, 0);
    if (rc != ZK_OK) return rc;
    // An unmoved end also stops the loop, which covers stops that set neither flag, such as a
    // change of character class.
    if (edge || limit || (before.node == r->end.node && before.offset == r->end.offset)) break;
  }
  RunList5 runs(ctx);
  if (runs.rc != ZK_OK) return runs.rc;
  if (int rc = changed_runs(ctx, before, &runs.list); rc != ZK_OK) return rc;
  return redraw(ctx, d, &runs.list);
}

// The counterpart for the other end: it moves the start while the anchor stays, so here mode 4
// grows the range and mode 8 shrinks it. It changes marks but draws nothing, and edge is only ever
// set to 0.
int lay_selection_by_mode_b(ZkEngineContext* ctx, int32_t mode, DocumentRecord* d, int32_t* edge,
                            int32_t* limit_reached, int32_t) {
  if ((mode != 4 && mode != 8) || !edge || (mode == 4 && !limit_reached)) return ZK_ERR_GENERAL;
  *edge = 0;
  if (mode == 4) *limit_reached = 0;
  const int type = viewer_type(ctx);
  SectionItem* item = item_of(d);
  if (type < 0 || !item || !zkview::flow_of(item)) return ZK_ERR_GENERAL;
  const ZkPtrArray* lines = zkview::lines_of(item);
  if (!lines) return ZK_ERR_GENERAL;
  if (lines->count == 0) return ZK_OK;
  RunList5 old_range(ctx);
  if (old_range.rc != ZK_OK) return old_range.rc;
  int32_t shown = 0;
  if (lay_selection_is_displayed(ctx, d, &shown) != ZK_OK) return ZK_ERR_GENERAL;
  if (!shown && lay_selection_clear(ctx, d) != ZK_OK) return ZK_ERR_GENERAL;
  ZkTextRangeEx* r = &item->selection;
  const ZkTextEnd start = r->start, anchor = r->end;
  const bool has_start = run_of(start) != nullptr;
  const bool same_run = has_start && start.position == anchor.position && start.node == anchor.node;
  // The start may not move past the anchor. The next test does the same for two offsets inside one
  // tied run.
  if (mode == 8 && same_run && start.offset == anchor.offset) return ZK_OK;
  if (mode == 8 && same_run && type >= 5 && type <= 9 && type != 8 && tied_text(run_of(start)) &&
      start.offset >= 0 && start.offset < glyph_count(run_of(start)))
    return ZK_OK;
  if (!has_start) {
    if (run_of(anchor) && eng_array_append(ctx, &old_range.list, run_of(anchor)) != ZK_OK) return ZK_ERR_NO_MEMORY;
  } else {
    if (mode == 4) {
      int32_t units = 0;
      if (count_range(ctx, start, anchor, &units) != ZK_OK) return ZK_ERR_GENERAL;
      if (units >= r->step) return *limit_reached = 1, ZK_OK;
    }
    if (lay_collect_range_nodes(ctx, d, start.position, run_of(start), anchor.position, run_of(anchor),
                                &old_range.list, nullptr) != ZK_OK)
      return ZK_ERR_GENERAL;
  }
  MoveState s{mode, type, has_start, start, !has_start};
  if (has_start && lay_selection_start_class(ctx, &s.start_class) != ZK_OK) return ZK_ERR_GENERAL;
  uint32_t first = 0, last = 0, a_at = 0, s_at = 0;
  if (!shown_indices(item, &first, &last)) return ZK_OK;
  const bool a_line = run_of(anchor) && line_index(lines, anchor.position, &a_at);
  const bool s_line = has_start && line_index(lines, start.position, &s_at);
  int64_t from = 0, to = 0;
  if (mode == 4) {
    // The walk back begins on the anchor's line, not the start's. That is harmless because
    // offer_run ignores every unit until it has met the old start.
    from = a_line ? a_at : last;
    to = first;
  } else {
    from = s_line ? s_at : first;
    to = a_line && a_at >= uint32_t(from) ? a_at : last;
  }
  const int64_t step = mode == 4 ? -1 : 1;
  // Runs whose text begins after the anchor's run are left out below; without an anchor the bound
  // excludes none.
  const int32_t anchor_pos = run_of(anchor) ? run_of(anchor)->start : INT32_MAX;
  const bool paragraph_stop = (type == 5 || type == 7 || type == 9) && mode == 4 && has_start;
  for (int64_t i = from; (step > 0 ? i <= to : i >= to) && !run_of(s.target) && !s.limit; i += step) {
    if (i < first || i > last) continue;
    const LineRecord* l = line_at(lines, uint32_t(i));
    if (skipped_line(l)) continue;
    const int64_t n = l->runs.items.count;
    for (int64_t k = mode == 4 ? n - 1 : 0; k >= 0 && k < n; k += mode == 4 ? -1 : 1) {
      ContentNode* run = zkview::run_at(l, uint32_t(k));
      if (!offered(ctx, s, run) || run->start > anchor_pos) continue;
      if (offer_run(ctx, d, l, run, &s) != ZK_OK) return ZK_ERR_GENERAL;
      if (run_of(s.target) || s.limit) break;
    }
    if (paragraph_stop && s.passed && !run_of(s.target) && (l->runs.flags & 0x8000)) s.target = start;
  }
  if (!run_of(s.target)) return ZK_OK;
  const ZkTextEnd target = s.target;
  r->start = target;
  ContentNode* new_run = run_of(target);
  // Compares line, then run, then glyph. Without a start the range counts as grown, so the code
  // after this branch can rely on a start run.
  const bool grew = !has_start || target.position < start.position ||
                    (target.position == start.position &&
                     (new_run->start < run_of(start)->start ||
                      (new_run == run_of(start) && target.offset < start.offset)));
  if (grew) {
    if (!is_text(new_run)) return lay_node_set_highlight(new_run, -1, 1) == ZK_OK ? ZK_OK : ZK_ERR_GENERAL;
    // Only the added glyphs are marked. In the same run, with the old start at 5 and the target at
    // 3, these are 4 and 3; in another run it goes from the last glyph back to the target.
    const int32_t from_index = has_start && new_run == run_of(start) ? start.offset - 1 : glyph_count(new_run) - 1;
    for (int32_t k = from_index; k >= target.offset && k >= 0; --k)
      if (lay_node_set_highlight(new_run, k, 1) != ZK_OK) return ZK_ERR_GENERAL;
    return ZK_OK;
  }
  // The range shrank: runs listed ahead of the new start's run lose all marks, and the break
  // leaves those after it marked. This relies on the list running from the start towards the
  // anchor.
  for (uint32_t i = 0; i < old_range.list.count; ++i) {
    auto* run = static_cast<ContentNode*>(old_range.list.items[i]);
    if (run != new_run) {
      if (lay_node_set_highlight(run, -1, 0) != ZK_OK) return ZK_ERR_GENERAL;
      continue;
    }
    if (is_text(run)) {
      const int32_t from_index = run == run_of(start) && start.offset >= 0 ? start.offset : 0;
      // The target itself stays marked: moving the start from 2 to 5 clears glyphs 2, 3 and 4.
      for (int32_t k = from_index; k < target.offset; ++k)
        if (lay_node_set_highlight(run, k, 0) != ZK_OK) return ZK_ERR_GENERAL;
    }
    break;
  }
  return ZK_OK;
}
