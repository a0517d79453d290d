// Stepping the view page: area by area inside an object, then frame by
// frame (or picture by picture) over the displayed range. A step that finds
// nothing recomposes the page and leaves a pending mode, so that the next
// fetch on a moved range makes the step again.
#include <algorithm>
#include <climits>
#include <cstdlib>

#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/zkengine.h"
#include "engine/compose/viewaccess.h"

namespace {

using namespace zkview;

// step_text drops other kinds run by run, while step_search_text scans all kinds and tests only
// the run it finally takes.
bool steppable(const ContentNode* r) { return in_mask(r->kind, 0x7BC); }  // 2, 3, 4, 5, 7, 8, 9, 10

// The minima of x and y are taken separately, so the result need not be a point of the shape: (10,
// 40) and (30, 20) give (10, 20). A shape without points gives (0, 0).
void corner(const AreaShape* a, int64_t* x, int64_t* y) {
  *x = *y = 0;
  if (!a->points || a->point_count == 0) return;
  *x = *y = INT64_MAX;
  for (uint32_t i = 0; i < a->point_count; ++i) {
    *x = std::min<int64_t>(*x, a->points[2 * i]);
    *y = std::min<int64_t>(*y, a->points[2 * i + 1]);
  }
}

// Only -1 becomes 0; any other value, such as -5, comes back unchanged.
int64_t non_negative(int64_t v) { return v == -1 ? 0 : v; }

// The strict rules compare one axis only, y when writing_mode bit 0 is set and x otherwise. The
// reading rules also order areas that tie on that axis by the other one.
enum class Rule { StrictBefore, StrictAfter, ReadingBefore, ReadingAfter };

// Picks the area by one rule; primary and secondary scores, lower wins.
int pick(ZkEngineContext* ctx, int32_t number, const ContentNode* run, const AreaShape* current, int64_t origin_y,
         Rule rule, AreaShape** out) {
  if (!out) return ZK_ERR_GENERAL;
  *out = nullptr;
  if (!object_of(run)) return ZK_ERR_GENERAL;
  DocumentRecord* d = eng_current_document(ctx);
  if (!d) return ZK_ERR_GENERAL;
  const RunFrame* f = run->frame;
  // Having nothing to step from is no error: the caller gets ZK_OK with a null area and goes on to
  // the line scan.
  if (!has_areas(f) || !current || current->kind != 12) return ZK_OK;
  bool v = d->writing_mode & 1;
  int64_t cx = 0, cy = 0;
  corner(current, &cx, &cy);
  int64_t best_p = 0, best_s = 0;
  for (uint32_t i = 0; i < f->areas.count; ++i) {
    auto* entry = static_cast<FrameArea*>(f->areas.items[i]);
    if (!entry) return ZK_ERR_GENERAL;
    int64_t x = 0, y = 0;
    corner(&entry->shape, &x, &y);
    bool ok = false;
    int64_t p = 0, s = 0;
    switch (rule) {
      case Rule::StrictBefore:
        // With the bit clear, areas run from right to left, so "before" means a larger x. The
        // comparison is strict, which also keeps the current area out of its own search.
        ok = v ? y < cy : x > cx;
        // Negating turns the nearest earlier area into the lowest score: with the current corner
        // at y 50, areas at y 10 and 30 score -10 and -30, and the one at 30 wins.
        p = v ? -y : x;
        // Among areas level on the main axis the one closest on the cross axis wins, measured from
        // the current corner when v is set and from the page's origin_y otherwise.
        s = v ? std::llabs(non_negative(x) - non_negative(cx)) : std::llabs(non_negative(y) - non_negative(origin_y));
        break;
      case Rule::StrictAfter:
        ok = v ? y > cy : x < cx;
        p = v ? y : -x;
        s = v ? std::llabs(non_negative(x) - non_negative(cx)) : std::llabs(non_negative(y) - non_negative(origin_y));
        break;
      case Rule::ReadingBefore:
        ok = v ? (y < cy || (y == cy && x < cx)) : (x > cx || (x == cx && y < cy));
        p = v ? -y : x;
        // Going backwards the largest cross value has to win, so that the step lands on the last
        // area of the previous row or column.
        s = v ? -x : -y;
        break;
      case Rule::ReadingAfter:
        ok = v ? (y > cy || (y == cy && x > cx)) : (x < cx || (x == cx && y > cy));
        p = v ? y : -x;
        s = v ? x : y;
        break;
    }
    // On a full tie the area earlier in the list stays. Visibility is asked only for an area that
    // would win, and a hidden one leaves the best scores untouched.
    if (!ok || (*out && (p > best_p || (p == best_p && s >= best_s)))) continue;
    int32_t visible = 0;
    if (lay_run_visible(ctx, d, number, run, &entry->shape, &visible) != ZK_OK) return ZK_ERR_GENERAL;
    if (visible) *out = &entry->shape, best_p = p, best_s = s;
  }
  return ZK_OK;
}

bool vertical(ZkEngineContext* ctx) {
  DocumentRecord* d = eng_current_document(ctx);
  return d && (d->writing_mode & 1);
}

// pending is the mode left in the view when the step finds nothing, so that it can be made again
// in the same direction.
struct Step {
  bool next;
  uint32_t pending;
};

// Tries the next area of the object on the page, then the nearest line that yields a run, and last
// recomposes the current page. *composed stays 0 unless a new page was made.
int step_text(ZkEngineContext* ctx, DocumentRecord* d, SectionItem* item, ZkPtrArray* lines, int redraw,
              int32_t* composed, Step how) {
  PageView* v = &item->view;
  int32_t shown = 0;
  if (lay_page_has_visible(ctx, d, &shown) != ZK_OK) return ZK_ERR_GENERAL;
  if (!shown) eng_selection_reset(ctx, v);
  int32_t first_d = item->first_line, last_d = item->last_line;
  // An empty page has no place to step from, so a forward step opens the first page of the range
  // and a backward step the last.
  if (v->runs.count == 0) {
    int rc = how.next ? lay_page_first(ctx, d, first_d, last_d, redraw, composed)
                      : lay_page_last(ctx, d, first_d, last_d, redraw, composed);
    if (rc != ZK_OK) return ZK_ERR_GENERAL;
    if (!*composed) v->pending = how.pending;
    return ZK_OK;
  }
  bool vert = vertical(ctx);
  uint8_t paging = d->style->object_paging;
  bool both = (paging & 3) == 3;
  if (v->area) {
    ContentNode* obj = lay_page_first_object(&v->runs);
    if (obj) {
      AreaShape* a = nullptr;
      // Each of these four choices resolves to a strict rule in pick, because the a functions are
      // strict for vertical() and the b functions otherwise.
      int rc = how.next ? (vert ? lay_area_after_a(ctx, v->first_line, obj, v->area, v->area_x, v->area_y, &a)
                                : lay_area_after_b(ctx, v->first_line, obj, v->area, v->area_x, v->area_y, &a))
                        : (vert ? lay_area_before_a(ctx, v->first_line, obj, v->area, v->area_x, v->area_y, &a)
                                : lay_area_before_b(ctx, v->first_line, obj, v->area, v->area_x, v->area_y, &a));
      if (rc != ZK_OK) return ZK_ERR_GENERAL;
      // An area that is found but does not compose falls through to the line scan instead of
      // ending the step.
      if (a) {
        if (lay_compose_page_at(ctx, d, list_at(v->runs, 0), a, first_d, last_d, !vert, redraw, composed) != ZK_OK)
          return ZK_ERR_GENERAL;
        if (*composed) return ZK_OK;
      }
    }
  }
  // Lines to scan, and where the first one starts.
  int64_t from = 0, to = 0, dir = how.next ? 1 : -1;
  uint32_t first_run = 0;
  if (how.next) {
    // A forward scan normally starts on the line after the page: with last_line 12 in a range of 5
    // to 20 it covers 13 to 20.
    from = std::max<int64_t>(first_d, v->last_line);
    LineRecord* l = line_numbered(lines, from);
    ContentNode* head = l ? run_at(l, 0) : nullptr;
    bool shared = false;
    for (uint32_t i = 1; l && i < l->runs.items.count; ++i) {
      ContentNode* r = run_at(l, i);
      if (r && r->frame && r->frame != v->frame) shared = true;
    }
    // A float line whose first run belongs to the page's frame may also hold runs of other frames.
    // The scan then stays on that line and skips only run 0, since moving on would lose those
    // runs.
    if (l && is_float_line(l) && head && head->frame == v->frame && shared) first_run = 1;
    else from += 1;
    to = last_d;
  } else {
    // A backward scan starts just above the page: with first_line 12 in a range of 5 to 20 it
    // covers 11 down to 5.
    from = int64_t(std::min(v->first_line, last_d)) - 1;
    to = first_d;
  }
  ContentNode* candidate = nullptr;
  int64_t candidate_key = 0;
  bool picture = false;
  int64_t origin = non_negative(v->origin_x);
  // The first line that yields a candidate ends the scan, but only after all its runs have been
  // compared. first_run applies to the starting line alone, hence the reset.
  for (int64_t n = from; (dir > 0 ? n <= to : n >= to) && !candidate; n += dir, first_run = 0) {
    LineRecord* l = line_numbered(lines, n);
    if (!l) return ZK_ERR_GENERAL;
    bool closed = l->runs.flags & 0x02;
    // A closed line offers no runs, except that a float line still offers its first one.
    uint32_t count = closed ? (is_float_line(l) ? std::min<uint32_t>(1, l->runs.items.count) : 0) : l->runs.items.count;
    for (uint32_t i = first_run; i < count; ++i) {
      ContentNode* r = run_at(l, i);
      if (!r || !steppable(r)) continue;
      // The mark belongs to the run being tested; without this reset a rejected picture would let
      // the next run pass the frame and area tests.
      if (both && !candidate) picture = false;
      if (is_object(r)) {
        int fit = lay_object_fit(ctx, l, r);
        // Bit 1 is enough by itself, bit 4 needs an outline as well, and an object that is the
        // single frame member of its line is accepted whatever its fit.
        bool ok = (fit & 1) || ((fit & 4) && has_outline(r->frame)) || lay_count_frame_members(ctx, &l->runs.items) == 1;
        if (!ok) continue;
        if (both && is_standalone_picture(r)) picture = true;
      }
      if (!picture && !r->frame) continue;
      // Further runs of the candidate's frame would lead to the same frame, so only the first of
      // them competes.
      if (candidate && r->frame && r->frame == candidate->frame) continue;
      if (is_object(r)) {
        // The page's own object must not be found again, or the step would stay where it is.
        // Without an area it is known by its run, with one by its frame.
        if (!v->area && both && r == list_at(v->runs, 0)) continue;
        if (v->area && v->runs.count == 1 && r->frame == v->frame) continue;
      }
      if (!has_areas(r->frame) && !picture) continue;
      int32_t visible = 0;
      if (lay_run_visible(ctx, d, l->number, r, nullptr, &visible) != ZK_OK) return ZK_ERR_GENERAL;
      if (!visible) continue;
      // The order test needs a starting run; a page without one accepts any visible run here.
      if (v->start && !lay_run_may_follow(ctx, d, l, v->start, r, how.next ? 0 : 1)) continue;
      if (is_object(r) && r->frame) {
        AreaShape* a = nullptr;
        int rc = how.next ? lay_area_first_visible(ctx, INT_MAX, r, &a) : lay_area_last_visible(ctx, INT_MAX, r, &a);
        if (rc != ZK_OK) return ZK_ERR_GENERAL;
        // An object with a frame but no visible area cannot be entered, unless it is a standalone
        // picture, which is shown without one.
        if (!a && !is_standalone_picture(r)) continue;
      }
      int64_t key = int64_t(r->inline_offset) + r->extra;
      // Within a line the run nearest the page's origin_x wins: from origin 100, a run at 130
      // beats one at 40, by 30 to 60. On equal distance the earlier run stays.
      if (!candidate || std::llabs(key - origin) < std::llabs(candidate_key - origin)) {
        candidate = r, candidate_key = key;
        if (is_object(r)) picture = true;
      }
    }
  }
  if (candidate) {
    AreaShape* a = nullptr;
    if (is_object(candidate) && candidate->frame) {
      int rc = how.next ? lay_area_first_visible(ctx, INT_MAX, candidate, &a)
                        : lay_area_last_visible(ctx, INT_MAX, candidate, &a);
      if (rc != ZK_OK) return ZK_ERR_GENERAL;
    }
    if (lay_compose_page_at(ctx, d, candidate, a, first_d, last_d, 1, redraw, composed) != ZK_OK)
      return ZK_ERR_GENERAL;
    if (*composed) return ZK_OK;
  }
  // Nothing further in this range: keep the page and the step for later.
  ContentNode* again = how.next ? list_at(v->runs, v->runs.count - 1) : list_at(v->runs, 0);
  // The recomposition reports into its own variable, so the caller still sees *composed as 0 and
  // knows that the page did not advance.
  int32_t recomposed = 0;
  if (again && lay_compose_page_at(ctx, d, again, v->area, first_d, last_d, 0, 0, &recomposed) != ZK_OK)
    return ZK_ERR_GENERAL;
  // The step's own mode is kept only if the page could be recomposed; otherwise 1 is stored.
  v->pending = recomposed ? how.pending : 1;
  return ZK_OK;
}

// Runs are compared by address, so an equal run elsewhere does not count as being on the page.
bool in_list(const ZkPtrArray& runs, const ContentNode* r) {
  for (uint32_t i = 0; i < runs.count; ++i)
    if (runs.items[i] == r) return true;
  return false;
}

// The reading-order steps: the current page is found by meeting the runs of
// its display list, and the step takes the run next to them in reading order.
int step_search_text(ZkEngineContext* ctx, DocumentRecord* d, SectionItem* item, ZkPtrArray* lines, int redraw,
                     int32_t* composed, Step how) {
  PageView* v = &item->view;
  int32_t shown = 0;
  if (lay_page_has_visible(ctx, d, &shown) != ZK_OK) return ZK_ERR_GENERAL;
  if (!shown) eng_selection_reset(ctx, v);
  int32_t first_d = item->first_line, last_d = item->last_line;
  if (v->runs.count == 0) {
    int rc = how.next ? lay_page_first(ctx, d, first_d, last_d, redraw, composed)
                      : lay_page_last(ctx, d, first_d, last_d, redraw, composed);
    if (rc != ZK_OK) return ZK_ERR_GENERAL;
    if (!*composed) v->pending = how.pending;
    return ZK_OK;
  }
  bool vert = vertical(ctx);
  bool both = (d->style->object_paging & 3) == 3;
  // Unlike step_text, this recomposes at v->start and not at the first run of the list, so it
  // needs a start as well as an area.
  if (v->area && v->start) {
    ContentNode* obj = lay_page_first_object(&v->runs);
    if (obj) {
      AreaShape* a = nullptr;
      // The choices look crossed but all resolve to reading rules: for vertical(), before_b means
      // ReadingAfter and after_b means ReadingBefore.
      int rc = how.next ? (vert ? lay_area_before_b(ctx, v->first_line, obj, v->area, v->area_x, v->area_y, &a)
                                : lay_area_after_a(ctx, v->first_line, obj, v->area, v->area_x, v->area_y, &a))
                        : (vert ? lay_area_after_b(ctx, v->first_line, obj, v->area, v->area_x, v->area_y, &a)
                                : lay_area_before_a(ctx, v->first_line, obj, v->area, v->area_x, v->area_y, &a));
      if (rc != ZK_OK) return ZK_ERR_GENERAL;
      if (a) {
        if (lay_compose_page_at(ctx, d, v->start, a, first_d, last_d, 1, redraw, composed) != ZK_OK)
          return ZK_ERR_GENERAL;
        if (*composed) return ZK_OK;
      }
    }
  }
  uint32_t fi = 0, li = 0;
  if (lay_lines_find_number(lines, first_d, &fi) != ZK_OK || lay_lines_find_number(lines, last_d, &li) != ZK_OK)
    return ZK_ERR_GENERAL;
  ContentNode* candidate = nullptr;
  const RunFrame* page_frame = nullptr;  // the frame of the last page run met
  bool page_run_met = false, met = false, picture = false;
  const int64_t count_lines = int64_t{li} - fi + 1;
  for (int64_t step_no = 0; step_no < count_lines; ++step_no) {
    // Both directions cover the whole range, since the page has to be met first. With indexes 3 to
    // 7 a forward step visits 3, 4, 5, 6, 7 and a backward one the reverse, with the runs of each
    // line reversed too.
    const uint32_t index = how.next ? uint32_t(fi + step_no) : uint32_t(li - step_no);
    auto* l = index < lines->count ? static_cast<LineRecord*>(lines->items[index]) : nullptr;
    if (!l) return ZK_ERR_GENERAL;
    const uint32_t runs = l->runs.items.count;
    bool yielded = false;
    for (uint32_t k = 0; k < runs; ++k) {
      ContentNode* r = run_at(l, how.next ? k : runs - 1 - k);
      if (!r) continue;
      if (both && !candidate) picture = false;
      if (is_object(r)) {
        // This comes before the fit test, so the start object marks the page's position even when
        // its fit would rule it out.
        if (both && r == v->start) met = true;
        int fit = lay_object_fit(ctx, l, r);
        // The two fit bits swap roles with the direction: bit 1 is enough going forward and bit 4
        // going backward, while the other one needs an outline.
        int whole = how.next ? 1 : 4, outlined = how.next ? 4 : 1;
        bool ok = (fit & whole) || ((fit & outlined) && has_outline(r->frame)) ||
                  lay_count_frame_members(ctx, &l->runs.items) == 1;
        if (!ok) continue;
        if (both && is_standalone_picture(r)) picture = true;
      }
      if (!picture && !r->frame) continue;
      if (is_object(r)) {
        if (!v->area && both && r == list_at(v->runs, 0)) {
          met = true;
          continue;
        }
        if (v->area && v->runs.count == 1 && r->frame == v->frame) continue;
      }
      if (!has_areas(r->frame) && !picture) continue;
      const bool on_page = in_list(v->runs, r);
      // Everything up to the page is passed over. The first page run met sets page_frame, which is
      // not changed afterwards.
      if (!page_run_met && !met) {
        if (on_page) page_run_met = true, page_frame = r->frame;
        continue;
      }
      // Page runs are still skipped after that point if they share page_frame, or in every case
      // once met is set.
      if (on_page && (met || r->frame == page_frame)) continue;
      // Once a run is taken the line ends at another frame, or anywhere
      // after a picture.
      if (candidate && (is_object(candidate) || r->frame != candidate->frame)) break;
      if (candidate) continue;
      int32_t visible = 0;
      if (lay_run_visible(ctx, d, l->number, r, nullptr, &visible) != ZK_OK) return ZK_ERR_GENERAL;
      if (!visible || !lay_run_may_follow(ctx, d, l, v->start, r, how.next ? 0 : 1)) continue;
      if (is_object(r) && r->frame) {
        AreaShape* a = nullptr;
        int rc = how.next ? lay_area_first_visible(ctx, INT_MAX, r, &a) : lay_area_last_visible(ctx, INT_MAX, r, &a);
        if (rc != ZK_OK) return ZK_ERR_GENERAL;
        if (!a && !is_standalone_picture(r)) continue;
      }
      candidate = r;
      yielded = true;
      if (is_object(r)) picture = true;
    }
    // A candidate in the page's own frame does not stop the line loop, but later lines cannot
    // replace it: a set candidate ends or skips each run before the assignment.
    if (yielded && (page_frame != candidate->frame || picture)) break;
  }
  // A candidate of another kind is not composed; the step then ends like one that found nothing.
  if (candidate && steppable(candidate)) {
    AreaShape* a = nullptr;
    if (is_object(candidate) && candidate->frame) {
      int rc = how.next ? lay_area_first_visible(ctx, INT_MAX, candidate, &a)
                        : lay_area_last_visible(ctx, INT_MAX, candidate, &a);
      if (rc != ZK_OK) return ZK_ERR_GENERAL;
    }
    if (lay_compose_page_at(ctx, d, candidate, a, first_d, last_d, 1, redraw, composed) != ZK_OK)
      return ZK_ERR_GENERAL;
    if (*composed) return ZK_OK;
  }
  ContentNode* again = how.next ? list_at(v->runs, v->runs.count - 1) : list_at(v->runs, 0);
  int32_t recomposed = 0;
  if (again && lay_compose_page_at(ctx, d, again, v->area, first_d, last_d, 0, 0, &recomposed) != ZK_OK)
    return ZK_ERR_GENERAL;
  v->pending = recomposed ? how.pending : 1;
  return ZK_OK;
}

// The common entry of the four public steps. *composed is cleared before any other check, so each
// early return below reports no new page.
int step(ZkEngineContext* ctx, DocumentRecord* d, int redraw, int32_t* composed, Step how, bool search = false) {
  if (!composed) return ZK_ERR_GENERAL;
  *composed = 0;
  SectionItem* item = item_of(d);
  ZkContentHeader* flow = flow_of(item);
  if (!item || !d->style || !flow) return ZK_ERR_GENERAL;
  // A step that does not apply, because of the interaction mode, the kind of flow or a lack of
  // lines, is ZK_OK and leaves pending as it was.
  if (item->interaction_mode != 0) return ZK_OK;
  ZkPtrArray* lines = lines_of(item);
  // Search pages step by result page, which is not built here.
  if (flow->op_kind != 1 || !lines || lines->count == 0) return ZK_OK;
  return search ? step_search_text(ctx, d, item, lines, redraw, composed, how)
                : step_text(ctx, d, item, lines, redraw, composed, how);
}

}  // namespace

int lay_page_has_visible(ZkEngineContext* ctx, DocumentRecord* d, int32_t* out) {
  SectionItem* item = item_of(d);
  ZkContentHeader* flow = flow_of(item);
  if (!flow || !out) return ZK_ERR_GENERAL;
  *out = 0;
  const ZkPtrArray& runs = item->view.runs;
  if (runs.count == 0) return ZK_OK;
  // For this kind of flow a non-empty list is enough, and no region is measured.
  if (flow->op_kind == 2) return *out = 1, ZK_OK;
  for (uint32_t i = 0; i < runs.count; ++i) {
    int16_t r[4]{};
    if (lay_object_region_at(ctx, d, INT_MAX, list_at(runs, i), r) != ZK_OK) return ZK_ERR_GENERAL;
    // One run with both r[2] and r[3] non-zero settles it; a region of 0 by 15 does not count.
    if (r[2] != 0 && r[3] != 0) return *out = 1, ZK_OK;
  }
  return ZK_OK;
}

// Gives indexes into the line list and the line's runs, not line numbers. A run outside the
// displayed range is ZK_OK with both at -1, so callers must test for that.
int lay_run_locate(DocumentRecord* d, const ContentNode* run, int32_t* line_index, int32_t* run_index) {
  SectionItem* item = item_of(d);
  if (!item || !line_index || !run_index) return ZK_ERR_GENERAL;
  *line_index = *run_index = -1;
  ZkPtrArray* lines = lines_of(item);
  if (!lines) return ZK_OK;
  uint32_t fi = 0, li = 0;
  if (lay_lines_find_number(lines, item->first_line, &fi) != ZK_OK ||
      lay_lines_find_number(lines, item->last_line, &li) != ZK_OK)
    return ZK_OK;
  for (uint32_t i = fi; i <= li && i < lines->count; ++i) {
    auto* l = static_cast<LineRecord*>(lines->items[i]);
    for (uint32_t k = 0; l && k < l->runs.items.count; ++k)
      if (l->runs.items.items[k] == run) return *line_index = int32_t(i), *run_index = int32_t(k), ZK_OK;
  }
  return ZK_OK;
}

// The four area functions differ only in the rule they hand to pick. The unnamed argument, the
// page's area_x, plays no part in the choice.
int lay_area_before_a(ZkEngineContext* ctx, int32_t number, const ContentNode* run, const AreaShape* current,
                      int16_t, int16_t origin_y, AreaShape** out) {
  return pick(ctx, number, run, current, origin_y, vertical(ctx) ? Rule::StrictBefore : Rule::ReadingBefore, out);
}
int lay_area_before_b(ZkEngineContext* ctx, int32_t number, const ContentNode* run, const AreaShape* current,
                      int16_t, int16_t origin_y, AreaShape** out) {
  // For vertical() this looks forward in reading order, which step_search_text relies on for its
  // next step.
  return pick(ctx, number, run, current, origin_y, vertical(ctx) ? Rule::ReadingAfter : Rule::StrictBefore, out);
}
int lay_area_after_a(ZkEngineContext* ctx, int32_t number, const ContentNode* run, const AreaShape* current,
                     int16_t, int16_t origin_y, AreaShape** out) {
  return pick(ctx, number, run, current, origin_y, vertical(ctx) ? Rule::StrictAfter : Rule::ReadingAfter, out);
}
int lay_area_after_b(ZkEngineContext* ctx, int32_t number, const ContentNode* run, const AreaShape* current,
                     int16_t, int16_t origin_y, AreaShape** out) {
  // The mirror case: for vertical() this looks backward in reading order.
  return pick(ctx, number, run, current, origin_y, vertical(ctx) ? Rule::ReadingBefore : Rule::StrictAfter, out);
}

int lay_run_may_follow(ZkEngineContext* ctx, DocumentRecord* d, const LineRecord* line, const ContentNode* start,
                       const ContentNode* candidate, int direction) {
  if (!d || !d->style || !candidate) return 0;
  bool both = (d->style->object_paging & 3) == 3;
  // With both paging bits set, an object for which the item lookup gives the same result as for
  // the start is refused.
  if (both && start && is_object(candidate) &&
      lay_object_find_in_item(d, const_cast<ContentNode*>(start)) ==
          lay_object_find_in_item(d, const_cast<ContentNode*>(candidate)))
    return 0;
  if (!lay_run_may_start_page(ctx, line, candidate)) return 0;
  if (!start) return 1;
  int32_t sl = -1, sr = -1, cl = -1, cr = -1;
  // A candidate outside the range is refused. A start outside it keeps sl at -1, so any located
  // candidate counts as after it and none as before it.
  if (lay_run_locate(d, start, &sl, &sr) != ZK_OK || lay_run_locate(d, candidate, &cl, &cr) != ZK_OK || cl < 0)
    return 0;
  if (direction == 1) return cl < sl || (cl == sl && cr < sr);
  return cl > sl || (cl == sl && cr > sr);
}

// The pending codes are 3 and 5 for the plain previous and next steps, 4 and 6 for the search
// ones. Each must stay distinct, or a deferred step could not be told from another.
int lay_page_prev(ZkEngineContext* ctx, DocumentRecord* d, int redraw, int32_t* composed) {
  return step(ctx, d, redraw, composed, Step{false, 3});
}

int lay_page_next(ZkEngineContext* ctx, DocumentRecord* d, int redraw, int32_t* composed) {
  return step(ctx, d, redraw, composed, Step{true, 5});
}

int lay_page_prev_search(ZkEngineContext* ctx, DocumentRecord* d, int redraw, int32_t* composed) {
  return step(ctx, d, redraw, composed, Step{false, 4}, true);
}

int lay_page_next_search(ZkEngineContext* ctx, DocumentRecord* d, int redraw, int32_t* composed) {
  return step(ctx, d, redraw, composed, Step{true, 6}, true);
}
