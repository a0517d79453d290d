// Walks over the composed lines of the current item between two selection
// ends: which runs lie between them, how many units they hold, and where
// the floated objects of the displayed page begin and end.
#include <cstdint>

#include "engine/base/zkbase.h"
#include "engine/compose/selectaccess.h"

using namespace zksel;

namespace {

// The lines of the walk between two line numbers (unset counts as absent).
struct LineSpan {
  const ZkPtrArray* lines = nullptr;
  uint32_t lower = 0;
  uint32_t upper = 0;
};

int span_between(SectionItem* item, int32_t line1, int32_t line2, LineSpan* out) {
  out->lines = zkview::lines_of(item);
  if (line1 == kPositionUnset) line1 = line2;
  if (line2 == kPositionUnset) line2 = line1;
  const int32_t lo = line1 < line2 ? line1 : line2;
  const int32_t hi = line1 < line2 ? line2 : line1;
  return line_index(out->lines, lo, &out->lower) && line_index(out->lines, hi, &out->upper) ? ZK_OK
                                                                                           : ZK_ERR_GENERAL;
}

// The outside/inside state shared by the collection and the count: the walk
// opens at whichever end it meets first and closes at the other.
struct EndState {
  const ContentNode* run1;
  const ContentNode* run2;
  const ContentNode* closing = nullptr;
  const ContentNode* opener = nullptr;
  bool inside = false;
  bool done = false;
  // True when the run is inside the range (the ends included).
  bool enter(const ContentNode* r) {
    // The ends may be given in either order, since the one met first opens the walk and the other
    // closes it. When both are the same run it closes itself, so taken ends the walk right after
    // it.
    if (!inside && (r == run1 || r == run2)) {
      inside = true;
      opener = r;
      closing = r == run1 ? run2 : run1;
    }
    return inside;
  }
  // After a run (or child) was taken: the closing run ends the walk.
  void taken(const ContentNode* r) {
    if (r == closing) done = true;
  }
};

// Decides whether a line-wise collection includes objects at all: the first run must be of kind 4,
// or the second must have content entries.
bool objects_taken(const ContentNode* run1, const ContentNode* run2) {
  return (run1 && run1->kind == 4) || lay_node_has_content_entries(run2) == 1;
}

// Both outputs are optional. After a failed append nothing more is added and the error stays in
// rc, while the count still goes on.
struct Collector {
  ZkEngineContext* ctx;
  ZkPtrArray* list;
  int32_t* count;
  int rc = ZK_OK;
  void take(ContentNode* r) {
    if (list && rc == ZK_OK && eng_array_append(ctx, list, r) != ZK_OK) rc = ZK_ERR_NO_MEMORY;
    if (count) ++*count;
  }
};

// Characters of a text run counted between the indices of the ends.
int32_t text_units(const ContentNode* r, const EndState& s, int32_t start_index, int32_t end_index) {
  // A negative index means the whole run on that side. In a run of 10 characters that opens the
  // walk at index 3 and does not close it, 3 to 9 gives 7; if it also closes at index 5, 3 to 5
  // gives 3. An end past the run is cut to its last character, and reversed bounds give 0.
  const int32_t n = glyph_count(r);
  int32_t from = r == s.opener && start_index >= 0 ? start_index : 0;
  int32_t to = r == s.closing && end_index >= 0 ? end_index : n - 1;
  if (to > n - 1) to = n - 1;
  return to >= from ? to - from + 1 : 0;
}

}  // namespace

// Walks the lines between the two ends and takes the runs inside them. Types in kSetB work
// line-wise and take groups as single runs; the others go into groups and take their children, so
// a selected group appears in the list as its children.
int lay_collect_range_nodes(ZkEngineContext* ctx, DocumentRecord* d, int32_t line1, ContentNode* run1,
                            int32_t line2, ContentNode* run2, ZkPtrArray* list, int32_t* count) {
  if (count) *count = 0;
  SectionItem* item = item_of(d);
  const int type = viewer_type(ctx);
  if (!d || type < 0 || !item || !zkview::flow_of(item)) return ZK_ERR_GENERAL;
  const ZkPtrArray* composed = zkview::lines_of(item);
  // An empty composition or two unset lines is an empty range, not an error; the list stays as it
  // was and the count is 0.
  if (!composed || composed->count == 0 || (line1 == kPositionUnset && line2 == kPositionUnset)) return ZK_OK;
  if (!run1 || !run2) return ZK_ERR_GENERAL;
  LineSpan span;
  if (span_between(item, line1, line2, &span) != ZK_OK) return ZK_ERR_GENERAL;
  const bool line_wise = type_in(type, kSetB);
  const bool plain_object_start = line_wise && run1->kind == 4 && lay_node_has_content_entries(run1) != 1;
  const bool take_objects = objects_taken(run1, run2);
  EndState s{run1, run2};
  Collector c{ctx, list, count};
  // Carries a kind 8 group over a line break. It is set when such a group with flag 0x20 ends a
  // line inside the range, and lets a childless kind 8 group with flag 0x10 on a following line be
  // taken.
  bool ruby_marker = false;
  for (uint32_t i = span.lower; i <= span.upper && !s.done; ++i) {
    const LineRecord* l = line_at(span.lines, i);
    if (skipped_line(l)) continue;
    const uint32_t n = l->runs.items.count;
    for (uint32_t k = 0; k < n && !s.done; ++k) {
      ContentNode* r = zkview::run_at(l, k);
      if (!r || !lay_node_kind_allowed(ctx, r)) continue;
      // Any allowed run without flag 0x10 breaks the chain between the group and its continuation.
      if (!(r->flags & 0x10)) ruby_marker = false;
      if (line_wise) {
        // The test comes before enter, so an object left out this way cannot open or close the
        // range.
        if (is_object_kind(r) && !take_objects) continue;
        if (!s.enter(r)) continue;
        c.take(r);
        s.taken(r);
        if (plain_object_start) break;  // one run per line until the closing run
        continue;
      }
      if (!lay_node_is_text_like(ctx, r)) continue;
      if (!is_group(r)) {
        if (s.enter(r)) {
          c.take(r);
          s.taken(r);
        }
        continue;
      }
      const uint32_t children = child_count(r);
      // This group has no children for the loop below to take, so it is taken itself. Flag 0x20
      // keeps the marker alive for a further piece.
      if (r->kind == 8 && (r->flags & 0x10) && children == 0 && ruby_marker && s.inside) {
        c.take(r);
        s.taken(r);
        ruby_marker = (r->flags & 0x20) != 0;
        continue;
      }
      // A group named as an end stands for all its children.
      const bool group_end = s.enter(r);
      // If an end is a child rather than the group, the range opens or closes in the middle of the
      // group, and only the children between the ends are taken.
      for (uint32_t ch = 0; ch < children && !s.done; ++ch) {
        ContentNode* child = child_at(r, ch);
        if (!child || ((child->kind == 5 || child->kind == 9) && !type_in(type, kSetA))) continue;
        if (!s.enter(child)) continue;
        c.take(child);
        s.taken(child);
      }
      // This must follow the children: closing the walk when the group is entered would stop the
      // loop before it took any of them.
      if (group_end) s.taken(r);
      if (s.inside && !s.done && k + 1 == n && r->kind == 8 && (r->flags & 0x20)) ruby_marker = true;
    }
  }
  return c.rc;
}

// Counts units over the same kind of walk as lay_collect_range_nodes, but on the viewer's own
// document and with character indices at the ends. Changes to which runs are walked in one
// generally have to be matched in the other, as run_step uses both on the same range.
int lay_range_count_units(ZkEngineContext* ctx, int32_t line1, ContentNode* run1, int32_t index1, int32_t line2,
                          ContentNode* run2, int32_t index2, int32_t* record) {
  ViewerRecord* v = ctx && ctx->globals ? ctx->globals->viewer : nullptr;
  SectionItem* item = v ? item_of(v->document) : nullptr;
  const ZkPtrArray* composed = zkview::lines_of(item);
  if (!run1 || !run2 || !record || !composed) return ZK_ERR_GENERAL;
  LineSpan span;
  if (span_between(item, line1, line2, &span) != ZK_OK) return ZK_ERR_GENERAL;
  const int type = v->viewer_mode;
  const bool line_wise = type_in(type, kSetB);
  EndState s{run1, run2};
  int32_t start_index = index1, end_index = index2;
  // Fixes which index belongs to which end at the moment the walk opens. If run2 comes first with
  // index 2 and run1 follows with index 7, the start index becomes 2 and the end index 7.
  auto open = [&](const ContentNode* r) {
    const bool was = s.inside;
    if (!s.enter(r) || was) return s.inside;
    // Within one run the smaller index is the start, so a range dragged backwards from 8 to 3
    // still counts 3 to 8, which is 6 characters.
    if (run1 == run2) {
      start_index = index1 < index2 ? index1 : index2;
      end_index = index1 < index2 ? index2 : index1;
    } else {
      start_index = r == run1 ? index1 : index2;
      end_index = r == run1 ? index2 : index1;
    }
    return true;
  };
  // Summed in 64 bits and capped at INT32_MAX on return, so a huge range cannot wrap to a negative
  // count.
  int64_t total = 0;
  for (uint32_t i = span.lower; i <= span.upper && !s.done; ++i) {
    const LineRecord* l = line_at(span.lines, i);
    if (skipped_line(l)) continue;
    for (uint32_t k = 0; k < l->runs.items.count && !s.done; ++k) {
      const ContentNode* r = zkview::run_at(l, k);
      if (!r || !lay_node_kind_allowed(ctx, r)) continue;
      if (!line_wise && !lay_node_is_text_like(ctx, r)) continue;
      if (line_wise || !is_group(r)) {
        if (!open(r)) continue;
        // Line-wise, a group is worth its number of children and a text run its characters inside
        // the ends. Anything else is worth 1.
        total += is_group(r) && line_wise ? int64_t(child_count(r))
                 : is_text(r)             ? text_units(r, s, start_index, end_index)
                                          : 1;
        s.taken(r);
        continue;
      }
      const bool group_end = open(r);
      for (uint32_t ch = 0; ch < child_count(r) && !s.done; ++ch) {
        const ContentNode* child = child_at(r, ch);
        if (!child || ((child->kind == 5 || child->kind == 9) && !type_in(type, kSetA))) continue;
        if (!open(child)) continue;
        // A child of another kind adds nothing to the total but can still close the walk below.
        if (child->kind == 2 || child->kind == 5 || child->kind == 9) total += 1;
        else if (is_text(child)) total += text_units(child, s, start_index, end_index);
        s.taken(child);
      }
      if (group_end) s.taken(r);
    }
  }
  *record = total > INT32_MAX ? INT32_MAX : int32_t(total);
  return ZK_OK;
}

// Tells whether a floated object's piece on this line is its last. It returns 0 both for a piece
// that continues and for a run or line that does not qualify.
int lay_object_span_ends(DocumentRecord* d, const ContentNode* run, int32_t number) {
  if (!floated_object(run)) return 0;
  const ZkPtrArray* lines = zkview::lines_of(item_of(d));
  uint32_t i = 0;
  if (!line_index(lines, number, &i)) return 0;
  const LineRecord* l = line_at(lines, i);
  // A line with this flag ends the span whatever comes after it.
  if (l->page_flags & 0x02) return 1;
  const LineRecord* next = line_at(lines, i + 1);
  if (!next || !zkview::is_float_line(l)) return 0;
  if (!zkview::is_float_line(next) || zkview::run_at(l, 0) != run) return 1;
  const ObjectNode* following = zkview::object_of(zkview::run_at(next, 0));
  // Pieces of one object share a resource, so the span goes on only if the next float line is
  // headed by an object with the same one.
  return !following || following->resource != reinterpret_cast<const ObjectNode*>(run)->resource ? 1 : 0;
}

int lay_find_object_before(DocumentRecord* d, ContentNode** run, int32_t* number) {
  if (!run || !number) return ZK_ERR_GENERAL;
  const int32_t from = *number;
  *run = nullptr;
  *number = -1;
  SectionItem* item = item_of(d);
  const ZkPtrArray* lines = zkview::lines_of(item);
  uint32_t i = 0, first = 0;
  if (!item || !line_index(lines, from, &i) || !line_index(lines, item->first_line, &first)) return ZK_ERR_GENERAL;
  // Goes up as far as the first shown line, replacing the result with each higher piece until one
  // has offset 0. If the object began before the page, the topmost piece shown is the result.
  // Finding none is still ZK_OK with a null run, so callers must test the run too.
  for (int64_t k = i; k >= int64_t{first}; --k) {
    const LineRecord* l = line_at(lines, uint32_t(k));
    ContentNode* head = l && zkview::is_float_line(l) ? zkview::run_at(l, 0) : nullptr;
    if (!head || !is_object_kind(head)) continue;
    *run = head;
    *number = l->number;
    if (head->object_offset == 0) break;  // the first piece of its span
  }
  return ZK_OK;
}

int lay_find_object_after(DocumentRecord* d, ContentNode** run, int32_t* number) {
  if (!run || !number) return ZK_ERR_GENERAL;
  SectionItem* item = item_of(d);
  const ZkPtrArray* lines = zkview::lines_of(item);
  uint32_t i = 0, last = 0;
  if (!item || !line_index(lines, *number, &i) || !line_index(lines, item->last_line, &last)) return ZK_ERR_GENERAL;
  for (; i <= last; ++i) {
    const LineRecord* l = line_at(lines, i);
    ContentNode* head = l && zkview::is_float_line(l) ? zkview::run_at(l, 0) : nullptr;
    // Stricter than the upward search: a line not headed by a floated object fails instead of
    // being skipped. The outputs may already have moved to an earlier piece by then, so use them
    // only on success.
    if (!head || !is_object_kind(head)) return ZK_ERR_GENERAL;
    *run = head;
    *number = l->number;
    if (lay_object_span_ends(d, head, l->number)) return ZK_OK;
  }
  // The page ended before the span did; the outputs hold the last piece shown.
  return ZK_OK;
}

// Finds how far a range from its start can reach towards the run passed in. The three in-out
// values move forward with each accepted run, and the walk returns at the first run that may not
// be selected, leaving them on the last good one. If nothing is accepted they keep the caller's
// values.
int lay_range_first_selectable(ZkEngineContext* ctx, const ZkTextRangeEx* range, int32_t* number,
                               ContentNode** run, int32_t* index) {
  ViewerRecord* v = ctx && ctx->globals ? ctx->globals->viewer : nullptr;
  SectionItem* item = v ? item_of(v->document) : nullptr;
  const ZkPtrArray* lines = zkview::lines_of(item);
  if (!range || !number || !run || !index || !lines) return ZK_ERR_GENERAL;
  const ContentNode* start = run_of(range->start);
  // The target is saved first because the outputs that carry it in are overwritten during the
  // walk.
  const ContentNode* target = *run;
  const int32_t target_index = *index;
  const int32_t lo = range->start.position < *number ? range->start.position : *number;
  const int32_t hi = range->start.position < *number ? *number : range->start.position;
  const bool start_active = lay_node_has_content_entries(start) == 1;
  bool before_start = true;
  for (int64_t n = lo; n <= hi; ++n) {
    uint32_t i = 0;
    if (!line_index(lines, int32_t(n), &i)) continue;
    const LineRecord* l = line_at(lines, i);
    if (l->runs.flags & 0x02) break;
    const bool last_line = n == hi;
    for (uint32_t k = 0; k < l->runs.items.count; ++k) {
      ContentNode* r = zkview::run_at(l, k);
      if (before_start) {
        if (r != start) continue;
        before_start = false;
      }
      if (!r) continue;
      if (lay_node_has_content_entries(r) == 1) return ZK_OK;
      // Objects without content entries are stepped over unless the range itself starts on a kind
      // 4 run or an object with such entries.
      if (is_object_kind(r) && !(start && start->kind == 4) && !start_active) continue;
      if (lay_run_is_link(r) || !lay_node_kind_allowed(ctx, r) || !lay_node_is_text_like(ctx, r)) return ZK_OK;
      *number = l->number;
      *run = r;
      const bool at_target = last_line && r == target;
      // A text run passed on the way counts to its last character, and only the target keeps the
      // caller's index. A run that is not text leaves the index as it was.
      if (is_text(r)) *index = at_target ? target_index : glyph_count(r) - 1;
      if (at_target) return ZK_OK;
    }
  }
  return ZK_OK;
}

int lay_range_scan_stub(ZkEngineContext* ctx, DocumentRecord* d, int32_t line1, ContentNode* run1, int32_t index1,
                        int32_t line2, ContentNode* run2, int32_t index2, int32_t* flag) {
  if (!run1 || !run2 || !flag) return ZK_ERR_GENERAL;
  *flag = 1;
  // A group end with a valid child index is narrowed to that child, so the walk can open or close
  // inside the group. Without such a child the group itself stays the end.
  if (is_group(run1) && index1 >= 0 && child_at(run1, uint32_t(index1))) run1 = child_at(run1, uint32_t(index1));
  if (is_group(run2) && index2 >= 0 && child_at(run2, uint32_t(index2))) run2 = child_at(run2, uint32_t(index2));
  RunList5 runs(ctx);
  if (runs.rc != ZK_OK) return runs.rc;
  // The collected list is dropped when this returns; only whether the collection succeeded is
  // passed on, and the flag stays 1.
  return lay_collect_range_nodes(ctx, d, line1, run1, line2, run2, &runs.list, nullptr) == ZK_OK ? ZK_OK
                                                                                                 : ZK_ERR_GENERAL;
}

int lay_selection_next_tied_run(ZkEngineContext* ctx, DocumentRecord* d, int32_t* moved) {
  if (!moved) return ZK_ERR_GENERAL;
  *moved = 0;
  SectionItem* item = item_of(d);
  const ZkPtrArray* lines = zkview::lines_of(item);
  if (!lines) return ZK_ERR_GENERAL;
  int32_t shown = 0;
  if (lay_selection_is_displayed(ctx, d, &shown) != ZK_OK) return ZK_ERR_GENERAL;
  if (!shown && lay_selection_clear(ctx, d) != ZK_OK) return ZK_ERR_GENERAL;
  ZkTextRangeEx* r = &item->selection;
  ContentNode* anchor = run_of(r->end);
  uint32_t first = 0, last = 0, at = 0;
  if (shown_indices(item, &first, &last)) {
    // Starts at the anchor's line if it lies below the first shown one, as earlier lines hold no
    // run after the anchor.
    if (anchor && line_index(lines, r->end.position, &at) && at > first) first = at;
    bool passed = anchor == nullptr;
    for (uint32_t i = first; i <= last; ++i) {
      const LineRecord* l = line_at(lines, i);
      if (skipped_line(l)) continue;
      for (uint32_t k = 0; k < l->runs.items.count; ++k) {
        ContentNode* run = zkview::run_at(l, k);
        if (!run) return ZK_ERR_GENERAL;
        if (run->inline_extent <= 0 || !lay_node_is_text_like(ctx, run) || !is_text(run)) continue;
        if (!passed) {
          // The anchor itself is passed over, so the search begins with the run after it.
          passed = run == anchor;
          continue;
        }
        if (run->tie != 1) continue;
        // One unselectable character rules out the whole run, since the run is highlighted as a
        // unit.
        bool all = true;
        for (int32_t c = 0; c < glyph_count(run) && all; ++c) {
          int32_t ok = 0;
          all = lay_char_selectable_sjis(ctx, uint16_t(text_of(run)->glyphs[c].code), 0x1FFF, &ok) == ZK_OK && ok;
        }
        if (!all) continue;
        RunList5 runs(ctx);
        if (runs.rc != ZK_OK) return runs.rc;
        // The old anchor loses its highlight and joins the redraw list along with the new run, so
        // both changes are shown by the same redraw.
        if (anchor) {
          if (lay_node_set_highlight(anchor, -1, 0) != ZK_OK) return ZK_ERR_GENERAL;
          if (eng_array_append(ctx, &runs.list, anchor) != ZK_OK) return ZK_ERR_NO_MEMORY;
        }
        r->end = ZkTextEnd{l->number, run, 0};
        if (lay_node_set_highlight(run, -1, 1) != ZK_OK) return ZK_ERR_GENERAL;
        if (eng_array_append(ctx, &runs.list, run) != ZK_OK) return ZK_ERR_NO_MEMORY;
        *moved = 1;
        return redraw(ctx, d, &runs.list);
      }
    }
  }
  // With an anchor and no further tied run the selection stays put and moved remains 0. Without an
  // anchor the choice is left to lay_selection_by_mode; moved remains 0 there too, even if that
  // call selects something.
  if (anchor) return ZK_OK;
  int32_t edge = 0, limit = 0;
  return lay_selection_by_mode(ctx, 8, d, &edge, &limit, 1) == ZK_OK ? ZK_OK : ZK_ERR_GENERAL;
}
