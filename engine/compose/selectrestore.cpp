// The selection saved as text positions before the page is recomposed and
// rebuilt afterwards on the runs that now hold them, moving the page until
// the selection is on it.
#include <cstdint>
#include <cstring>

#include "engine/base/zkbase.h"
#include "engine/compose/selectaccess.h"

using namespace zksel;

namespace {

// Pages a restore may turn before it gives up on reaching a line.
constexpr int kMaxPageMoves = 100000;

// Turns an end into a text position that does not depend on the run pointer. An end without a run
// gives -1, the value the restore reads as "no such end"; a glyph index outside the run is an
// error.
int unit_position(const ZkTextEnd& e, int32_t* out) {
  const ContentNode* run = run_of(e);
  if (!run) return *out = -1, ZK_OK;
  if (const TextRunNode* t = text_of(run)) {
    if (e.offset < 0 || e.offset >= glyph_count(run)) return ZK_ERR_GENERAL;
    *out = run->start + t->glyphs[e.offset].text_offset;
    return ZK_OK;
  }
  *out = run->start;
  return ZK_OK;
}

// The cast holds only for a header with op_kind 1, so callers must treat null as "no text here".
ZkFlowRecord* text_flow(SectionItem* item) {
  ZkContentHeader* f = zkview::flow_of(item);
  return f && f->op_kind == 1 && zkview::lines_of(item) ? reinterpret_cast<ZkFlowRecord*>(f) : nullptr;
}

// One page on (forward) or back; false when the page did not move.
bool turn(ZkEngineContext* ctx, DocumentRecord* d, SectionItem* item, bool forward, int* rc) {
  // Movement is recognised by comparing these four values before and after. False therefore means
  // either an error or no movement, and the caller must look at rc to tell them apart.
  const int32_t first = item->first_line, last = item->last_line;
  const int32_t from = item->clip_start, to = item->clip_end;
  auto* flow = static_cast<ZkContentHeader*>(item->flow);
  *rc = forward ? flow_op_page_next(ctx, flow, d, 0) : flow_op_page_prev(ctx, flow, d, 0);
  if (*rc != ZK_OK) return *rc = ZK_ERR_GENERAL, false;
  return item->first_line != first || item->last_line != last || item->clip_start != from || item->clip_end != to;
}

int find_line(ZkEngineContext* ctx, DocumentRecord* d, int32_t position, int32_t mode, int32_t limit,
              LineRecord** out) {
  // Only content of kind 2 turns pages during the search, and in a mode other than 1 it may return
  // ZK_OK with a null line. The other kinds need the line to exist already.
  if (d->content_kind == 2) return lay_restore_find_line(ctx, d, position, mode, limit, out);
  const int rc = lay_flow_line_of_position(ctx, text_flow(item_of(d)), position, out);
  return rc == ZK_OK && *out ? ZK_OK : ZK_ERR_GENERAL;
}

int unit_at(SectionItem* item, int32_t number, int32_t position, ZkTextEnd* end) {
  LineRecord* l = zkview::line_numbered(zkview::lines_of(item), number);
  ContentNode* run = nullptr;
  if (!l || lay_line_run_at_text(l, position, &run) != ZK_OK || !run) return ZK_ERR_GENERAL;
  ContentNode* unit = nullptr;
  int32_t index = -1;
  if (lay_run_unit_at_text_pos(run, position, &unit, &index) != ZK_OK) return ZK_ERR_GENERAL;
  *end = ZkTextEnd{number, unit, index};
  return ZK_OK;
}

// Expects runs without old marks, as nothing is cleared here. If both ends lie in one run, only
// the glyphs from the start's offset to the anchor's are marked.
int mark_range(ZkEngineContext* ctx, const ZkPtrArray& runs, const ZkTextEnd& s, const ZkTextEnd& a, int type) {
  for (uint32_t i = 0; i < runs.count; ++i) {
    auto* run = static_cast<ContentNode*>(runs.items[i]);
    if (is_text(run) && !(tied_text(run) && type_in(type, kSetC))) {
      const int32_t from = run == s.node && s.offset >= 0 ? s.offset : 0;
      const int32_t to = run == a.node && a.offset >= 0 ? a.offset : glyph_count(run) - 1;
      for (int32_t k = from; k <= to; ++k)
        if (lay_node_set_highlight(run, k, 1) != ZK_OK) return ZK_ERR_GENERAL;
    } else if (lay_node_set_highlight(run, -1, 1) != ZK_OK) {
      return ZK_ERR_GENERAL;
    }
  }
  (void)ctx;
  return ZK_OK;
}

}  // namespace

// Even on ZK_ERR_GENERAL the outputs are filled once the arguments have passed the null check,
// with a fallback unit of the run.
int lay_run_unit_at_text_pos(ContentNode* run, int32_t p, ContentNode** out_run, int32_t* out_index) {
  if (!run || !out_run || !out_index) return ZK_ERR_GENERAL;
  if (run->kind == 2) return *out_run = run, *out_index = -1, ZK_OK;
  if (const TextRunNode* t = text_of(run)) {
    const int32_t n = glyph_count(run);
    *out_run = run;
    if (p == -1) return *out_index = n - 1, ZK_ERR_GENERAL;
    // Takes the first glyph at or after the position: in a run starting at 100 with glyph offsets
    // 0, 2 and 4, position 101 gives glyph 1. The 64-bit subtraction cannot overflow.
    for (int32_t i = 0; i < n; ++i)
      if (int64_t{t->glyphs[i].text_offset} >= int64_t{p} - run->start) return *out_index = i, ZK_OK;
    *out_index = 0;
    return ZK_ERR_GENERAL;
  }
  if (is_group(run)) {
    const uint32_t n = child_count(run);
    if (p == -1) {
      for (int64_t i = int64_t(n) - 1; i >= 0; --i) {
        ContentNode* c = child_at(run, uint32_t(i));
        if (c && c->kind == 2 && c->start == -1) return *out_run = c, *out_index = int32_t(i), ZK_OK;
      }
      *out_run = run;
      *out_index = int32_t(n);
      return ZK_ERR_GENERAL;
    }
    for (uint32_t i = 0; i < n; ++i) {
      ContentNode* c = child_at(run, i);
      // For a child the index is its place in the group, unlike the -1 used for a run of kind 2
      // standing alone.
      if (c && c->start >= p) return *out_run = c, *out_index = int32_t(i), ZK_OK;
    }
    *out_run = run;
    *out_index = 0;
    return ZK_ERR_GENERAL;
  }
  *out_run = run;
  *out_index = 0;
  return ZK_ERR_GENERAL;
}

// number is both input and output: it brings the line to begin at and returns the line found. The
// walk goes backwards and leaves out the line first itself; if nothing turns up, the result is
// stop on that line with index 0.
int lay_last_selectable_before(ZkEngineContext* ctx, ZkFlowRecord* flow, int32_t first, ContentNode* stop,
                               int32_t* number, ContentNode** run, int32_t* index) {
  if (!flow || !number || !run || !index) return ZK_ERR_GENERAL;
  const ZkPtrArray* lines = flow->comp_state ? flow->comp_state->lines : nullptr;
  *run = stop;
  *index = 0;
  // Has to be read before the default result overwrites it.
  const int32_t from = *number;
  *number = first;
  for (int64_t n = from; n > first; --n) {
    LineRecord* l = zkview::line_numbered(lines, n);
    if (skipped_line(l)) continue;
    for (int64_t k = int64_t(l->runs.items.count) - 1; k >= 0; --k) {
      ContentNode* r = zkview::run_at(l, uint32_t(k));
      if (!r || r->inline_extent <= 0 || !lay_node_is_text_like(ctx, r)) continue;
      if (r->kind == 2) return *number = l->number, *run = r, *index = -1, ZK_OK;
      if (is_text(r)) return *number = l->number, *run = r, *index = glyph_count(r) - 1, ZK_OK;
      if (is_group(r)) {
        for (int64_t c = int64_t(child_count(r)) - 1; c >= 0; --c) {
          ContentNode* child = child_at(r, uint32_t(c));
          // Reaching stop ends the search; run already points to it from the defaults.
          if (child == stop) return *number = l->number, *index = int32_t(c), ZK_OK;
          if (child && child->kind == 2) return *number = l->number, *run = child, *index = int32_t(c), ZK_OK;
        }
        continue;
      }
      if (r == stop) return ZK_OK;
    }
  }
  return ZK_OK;
}

// Looks a position up and turns pages forward until its line exists. Mode 1 must find it, or it is
// an error. Any other mode gives up quietly, with ZK_OK and a null line, once the page begins at
// limit or later.
int lay_restore_find_line(ZkEngineContext* ctx, DocumentRecord* d, int32_t p, int32_t mode, int32_t limit,
                          LineRecord** out) {
  if (!out) return ZK_ERR_GENERAL;
  *out = nullptr;
  if (p == -1) return ZK_OK;
  SectionItem* item = item_of(d);
  ZkFlowRecord* flow = text_flow(item);
  if (!flow) return ZK_ERR_GENERAL;
  for (int moves = 0; moves <= kMaxPageMoves; ++moves) {
    if (lay_flow_line_of_position(ctx, flow, p, out) == ZK_OK && *out) return ZK_OK;
    *out = nullptr;
    if (!(mode == 1 || item->first_line < limit)) break;
    int rc = ZK_OK;
    if (!turn(ctx, d, item, true, &rc)) {
      if (rc != ZK_OK) return rc;
      break;  // the page is at the end of the flow
    }
  }
  return mode == 1 ? ZK_ERR_GENERAL : ZK_OK;
}

// Stores positions instead of runs, so the snapshot can outlive them. A size of 0 tells the caller
// that there was no anchor and hence nothing to restore.
int lay_selection_snapshot(ZkEngineContext* ctx, SelectionSnapshot* snap, int32_t* size) {
  ViewerRecord* v = ctx && ctx->globals ? ctx->globals->viewer : nullptr;
  ZkTextRangeEx* r = v ? range_of(v->document) : nullptr;
  if (!snap || !size || !r) return ZK_ERR_GENERAL;
  std::memset(snap, 0, sizeof *snap);
  snap->viewer_type = v->viewer_mode;
  if (unit_position(r->start, &snap->start_position) != ZK_OK ||
      unit_position(r->end, &snap->anchor_position) != ZK_OK)
    return ZK_ERR_GENERAL;
  snap->limit = r->step;
  *size = run_of(r->end) ? int32_t(sizeof *snap) : 0;
  return ZK_OK;
}

int lay_selection_restore(ZkEngineContext* ctx, const SelectionSnapshot* snap, int32_t fit_start,
                          int32_t prefer_start, int32_t* done) {
  if (!snap || !done) return ZK_ERR_GENERAL;
  *done = 0;
  if (snap->anchor_position == -1) return ZK_OK;
  RunList5 runs(ctx);
  if (runs.rc != ZK_OK) return runs.rc;
  ViewerRecord* v = ctx && ctx->globals ? ctx->globals->viewer : nullptr;
  DocumentRecord* d = v ? v->document : nullptr;
  SectionItem* item = item_of(d);
  ZkFlowRecord* flow = text_flow(item);
  if (!flow) return ZK_ERR_GENERAL;
  ZkTextRangeEx* r = &item->selection;
  // Failures from here on drop both ends, so no half-restored range remains. Pages already turned
  // are not turned back.
  auto fail = [&] {
    reset_ends(r);
    return ZK_ERR_GENERAL;
  };
  const bool has_start = snap->start_position != -1;
  int32_t anchor_position = snap->anchor_position;
  LineRecord* line = nullptr;
  if (has_start) {
    // The start is searched first, because its line number is the limit for the anchor's search
    // below.
    if (find_line(ctx, d, snap->start_position, 1, 0, &line) != ZK_OK || !line) return fail();
    r->start.position = line->number;
  }
  if (d->content_kind == 2 && has_start) {
    // Mode 0 keeps the search from turning on once the page begins at the start's line, which
    // would push the start off the page for a distant anchor.
    if (lay_restore_find_line(ctx, d, anchor_position, 0, r->start.position, &line) != ZK_OK) return fail();
    if (!line) {
      // The anchor is beyond reach: the selection ends on the page's last unit.
      ZkTextEnd s{};
      int32_t number = item->last_line, index = 0;
      ContentNode* unit = nullptr;
      if (unit_at(item, r->start.position, snap->start_position, &s) != ZK_OK ||
          lay_last_selectable_before(ctx, flow, r->start.position, run_of(s), &number, &unit, &index) != ZK_OK ||
          unit_position(ZkTextEnd{number, unit, index}, &anchor_position) != ZK_OK)
        return fail();
      line = zkview::line_numbered(zkview::lines_of(item), number);
      if (!line) return fail();
    }
  } else if (find_line(ctx, d, anchor_position, 1, 0, &line) != ZK_OK || !line) {
    return fail();
  }
  r->end.position = line->number;
  const int32_t start_line = has_start ? r->start.position : r->end.position;
  const int32_t anchor_line = r->end.position;
  // An anchor before the start is not restored, on one line as well.
  if (anchor_line < start_line || (has_start && snap->anchor_position < snap->start_position)) return fail();

  // Move the page until the selection is on it.
  const bool lead_with_start = prefer_start || fit_start;
  const bool start_before = start_line < item->first_line;
  const bool anchor_after = anchor_line > item->last_line;
  int direction = 0;  // 1 forward, -1 backward
  // If the selection reaches beyond the page on both sides, the first check in the loop already
  // holds for either direction, and the page stays.
  if (start_before) direction = anchor_after && lead_with_start ? 1 : -1;
  else if (anchor_after) direction = 1;
  for (int moves = 0; direction != 0 && moves < kMaxPageMoves; ++moves) {
    if (direction < 0) {
      const bool compare_first = !anchor_after && lead_with_start;
      const int32_t compared = compare_first ? item->first_line : item->last_line;
      const int32_t target = compare_first ? start_line : anchor_line;
      if (compared <= target) break;
    } else {
      const int32_t compared = lead_with_start ? item->first_line : item->last_line;
      const int32_t target = lead_with_start ? start_line : anchor_line;
      if (compared >= target || item->last_line >= anchor_line) break;
    }
    int rc = ZK_OK;
    if (!turn(ctx, d, item, direction > 0, &rc)) {
      if (rc != ZK_OK) return fail();
      break;
    }
  }
  if (item->interaction_mode == 0 && lay_item_page_reset(ctx, d) != ZK_OK) return fail();

  // The units are looked up on the page as it now stands; only line numbers and text positions are
  // carried over from the search.
  ZkTextEnd s{kPositionUnset, nullptr, -1}, a{};
  if (has_start && unit_at(item, start_line, snap->start_position, &s) != ZK_OK) return fail();
  if (unit_at(item, anchor_line, anchor_position, &a) != ZK_OK) return fail();
  // The page spans fewer lines than the selection, for example 10 to 19 against 10 to 25, so the
  // anchor is drawn back to the last selectable unit of the page.
  if (has_start && fit_start && item->last_line - item->first_line < anchor_line - start_line) {
    int32_t number = item->last_line, index = 0;
    ContentNode* unit = nullptr;
    if (lay_last_selectable_before(ctx, flow, start_line, run_of(s), &number, &unit, &index) != ZK_OK)
      return fail();
    a = ZkTextEnd{number, unit, index};
  }
  r->start = s;
  r->end = a;
  // Runs only after the marks are set, so a failed restore leaves the viewer mode and the limit
  // untouched.
  auto finish = [&] {
    r->step = snap->limit;
    v->viewer_mode = snap->viewer_type;
    item->interaction_mode = 1;
    return ZK_OK;
  };
  // If either end is on a link, the ends are kept but no marks are set and the limit is not
  // written back; done tells the caller about this case.
  if (lay_run_is_link(run_of(a)) || (has_start && lay_run_is_link(run_of(s)))) {
    *done = 1;
    v->viewer_mode = snap->viewer_type;
    item->interaction_mode = 1;
    return ZK_OK;
  }
  const int type = snap->viewer_type;
  if (has_start) {
    if (lay_collect_range_nodes(ctx, d, s.position, run_of(s), a.position, run_of(a), &runs.list, nullptr) !=
            ZK_OK ||
        mark_range(ctx, runs.list, s, a, type) != ZK_OK)
      return fail();
    return finish();
  }
  // With no start only the anchor's unit is marked: one glyph, or the whole node through index -1.
  const bool whole = !is_text(run_of(a)) || (tied_text(run_of(a)) && type_in(type, kSetC));
  if (lay_node_set_highlight(run_of(a), whole ? -1 : a.offset, 1) != ZK_OK) return fail();
  return finish();
}
