// The pending mode of the page view, applied at the next fetch, and the
// selection and search modes, which keep the paging page's place on the
// flow while they last.
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkengine.h"
#include "engine/compose/viewaccess.h"

namespace {

using namespace zkview;

bool is_text_flow(const ZkContentHeader* f) { return f && f->op_kind == 1; }
// Recomposes the page from one of its runs with its area.
int recompose(ZkEngineContext* ctx, DocumentRecord* d, ContentNode* from, int32_t first, int32_t last, int redraw,
              int32_t* composed) {
  // The item is used unchecked, so the caller must already have found it. Passing the view's own
  // area limits the new page to that same area, and the zero origin switch keeps the stored
  // origins.
  PageView* v = &item_of(d)->view;
  return lay_compose_page_at(ctx, d, from, v->area, first, last, 0, redraw, composed);
}

// Saves the paging page's place on the flow (only when entered from paging).
int save_page(ZkEngineContext* ctx, SectionItem* item) {
  // Going straight from one mode to the other keeps the place saved on leaving paging, since the
  // page view no longer describes it.
  if (item->interaction_mode != 0) return ZK_OK;
  ZkContentHeader* flow = flow_of(item);
  TextPosition* p = lay_textpos_alloc(ctx);
  if (!p) return ZK_ERR_GENERAL;
  lay_textpos_init(ctx, p);
  // Other flows store a position that is only initialised; it still makes lay_item_leave_mode
  // choose pending mode 7.
  if (is_text_flow(flow)) {
    if (int rc = lay_textpos_from_flow(ctx, &item->view, reinterpret_cast<ZkFlowRecord*>(flow), p); rc != ZK_OK) {
      lay_textpos_free(ctx, p);
      return rc;
    }
  }
  // The older place is released only once the new one is complete, so a failure above leaves it on
  // the flow.
  lay_textpos_free(ctx, static_cast<TextPosition*>(flow->text_pos));
  flow->text_pos = p;
  return ZK_OK;
}

// Clears bit 0 on each run and, for kind 3, on each of its glyphs too, because glyphs carry a mark
// of their own.
void clear_marks(const ZkPtrArray& runs) {
  for (uint32_t i = 0; i < runs.count; ++i) {
    ContentNode* r = list_at(runs, i);
    if (!r) continue;
    r->flags &= ~1;
    if (r->kind != 3) continue;
    auto* t = reinterpret_cast<TextRunNode*>(r);
    for (int32_t k = 0; t->glyphs && k < t->glyph_count; ++k) t->glyphs[k].flags = int16_t(t->glyphs[k].flags & ~1);
  }
}

}  // namespace

// Outside paging mode this returns ZK_OK before *composed is written, so callers set it
// beforehand. Otherwise *composed tells whether a page was made; ZK_OK alone does not.
int lay_page_fetch(ZkEngineContext* ctx, DocumentRecord* d, int32_t first, int32_t last, int redraw,
                   int32_t* composed) {
  SectionItem* item = item_of(d);
  if (!item || !composed) return ZK_ERR_GENERAL;
  if (item->interaction_mode != 0) return ZK_OK;
  *composed = 0;
  PageView* v = &item->view;
  // A copy is needed because lay_compose_page_at and the first and last page searches zero
  // v->pending, while the end of this function may have to put it back.
  uint32_t remembered = v->pending;
  int rc = ZK_OK;
  switch (remembered) {
    case 0:
      // No pending request: rebuild the current page from its first run, and look for the first
      // page only if that yields nothing.
      if (v->frame && v->runs.count > 0) {
        if (recompose(ctx, d, list_at(v->runs, 0), first, last, redraw, composed) != ZK_OK) return ZK_ERR_GENERAL;
        if (*composed) return ZK_OK;
      }
      rc = lay_page_first(ctx, d, first, last, redraw, composed);
      break;
    case 1: rc = lay_page_first(ctx, d, first, last, redraw, composed); break;
    case 2: rc = lay_page_last(ctx, d, first, last, redraw, composed); break;
    case 3: rc = lay_page_prev(ctx, d, redraw, composed); break;
    case 4: rc = lay_page_prev_search(ctx, d, redraw, composed); break;
    case 5: rc = lay_page_next(ctx, d, redraw, composed); break;
    case 6: rc = lay_page_next_search(ctx, d, redraw, composed); break;
    // Requested by lay_item_leave_mode: recompose from the view's first run, without a redraw, and
    // fall back to the last page of the range.
    case 7: {
      if (!flow_of(item)) return ZK_ERR_GENERAL;
      if (v->runs.count > 0) {
        if (recompose(ctx, d, list_at(v->runs, 0), first, last, 0, composed) != ZK_OK) return ZK_ERR_GENERAL;
        if (*composed) return ZK_OK;
      }
      rc = lay_page_last(ctx, d, first, last, redraw, composed);
      break;
    }
    // Both modes recompose from the current page: 8 from its last run, 9 from its first, or from
    // the second when a floating object leads. If nothing comes of it, 8 tries the first page of
    // the range and 9 the last.
    case 8:
    case 9: {
      if (v->runs.count > 0) {
        ContentNode* from = list_at(v->runs, v->runs.count - 1);
        if (remembered == 9) {
          // A floating object first: its page starts with what follows it.
          ContentNode* head = list_at(v->runs, 0);
          bool floating = head && (head->kind == 4 || head->kind == 10) &&
                          (reinterpret_cast<ObjectNode*>(head)->placement & 0x03);
          from = v->runs.count >= 2 && floating ? list_at(v->runs, 1) : head;
        }
        if (int r = recompose(ctx, d, from, first, last, redraw, composed); r != ZK_OK) return r;
        if (*composed) return ZK_OK;
      }
      rc = remembered == 8 ? lay_page_first(ctx, d, first, last, redraw, composed)
                           : lay_page_last(ctx, d, first, last, redraw, composed);
      break;
    }
    default: break;  // 4 and 6 step search pages
  }
  if (rc != ZK_OK) return ZK_ERR_GENERAL;
  // Nothing was composed, so the request is kept for the next fetch; a range that shows no page
  // yet does not lose it.
  if (!*composed) v->pending = remembered;
  return ZK_OK;
}

int lay_item_page_reset(ZkEngineContext* ctx, DocumentRecord* d) {
  SectionItem* item = item_of(d);
  if (!item) return ZK_ERR_GENERAL;
  return eng_selection_reset(ctx, &item->view);
}

// Winds up the current mode's state but leaves interaction_mode alone; the callers set it
// afterwards. Mode 3 only checks that a search state exists, mode 1 clears the selection and mode
// 0 resets the page view.
int lay_item_end_mode(ZkEngineContext* ctx, DocumentRecord* d) {
  SectionItem* item = item_of(d);
  if (!item) return ZK_ERR_GENERAL;
  switch (item->interaction_mode) {
    case 3: return d->search_state ? ZK_OK : ZK_ERR_GENERAL;
    case 1: return lay_selection_clear(ctx, d) == ZK_OK ? ZK_OK : ZK_ERR_GENERAL;
    case 0: return lay_item_page_reset(ctx, d);
    default: return ZK_OK;
  }
}

int lay_item_enter_search_mode(ZkEngineContext* ctx, DocumentRecord* d) {
  SectionItem* item = item_of(d);
  if (!item || !flow_of(item)) return ZK_ERR_GENERAL;
  if (item->interaction_mode == 3) return ZK_OK;
  // The place has to be saved before the mode is ended: in paging mode lay_item_end_mode resets
  // the very page view that the place is read from.
  if (int rc = save_page(ctx, item); rc != ZK_OK) return rc;
  if (int rc = lay_item_end_mode(ctx, d); rc != ZK_OK) return rc;
  item->interaction_mode = 3;
  return obj_search_open(ctx);
}

int lay_item_enter_selection_mode(ZkEngineContext* ctx, DocumentRecord* d, int32_t mode_value, int32_t* flag,
                                  int32_t count_value) {
  SectionItem* item = item_of(d);
  if (!item || !flow_of(item) || !flag) return ZK_ERR_GENERAL;
  // Already selecting: nothing is placed again, and the zero flag reports that.
  if (item->interaction_mode == 1) return *flag = 0, ZK_OK;
  if (int rc = save_page(ctx, item); rc != ZK_OK) return rc;
  if (int rc = lay_item_end_mode(ctx, d); rc != ZK_OK) return rc;
  item->interaction_mode = 1;
  return lay_selection_place_first(ctx, d, mode_value, flag, count_value);
}

int lay_item_leave_mode(ZkEngineContext* ctx, DocumentRecord* d) {
  SectionItem* item = item_of(d);
  ZkContentHeader* flow = flow_of(item);
  if (!flow) return ZK_ERR_GENERAL;
  if (item->interaction_mode == 0) return ZK_OK;
  if (int rc = lay_item_end_mode(ctx, d); rc != ZK_OK) return rc;
  // Must be 0 before the fetch below, which returns at once in any other mode.
  item->interaction_mode = 0;
  PageView* v = &item->view;
  // Without a saved place a text flow restarts at its first page; a saved place replaces this with
  // mode 7.
  v->pending = is_text_flow(flow) ? 1 : 0;
  if (auto* saved = static_cast<TextPosition*>(flow->text_pos)) {
    // The result is held back until the saved position is freed and unhooked from the flow, so a
    // failed resolve leaves no stale pointer behind.
    int rc = is_text_flow(flow) ? lay_textpos_resolve(ctx, v, reinterpret_cast<ZkFlowRecord*>(flow), saved) : ZK_OK;
    v->pending = 7;
    lay_textpos_free(ctx, saved);
    flow->text_pos = nullptr;
    if (rc != ZK_OK) return rc;
  }
  int32_t composed = 0;
  return lay_page_fetch(ctx, d, item->first_line, item->last_line, 1, &composed);
}

int lay_item_page_refresh(ZkEngineContext* ctx, DocumentRecord* d, int switch_value) {
  SectionItem* item = item_of(d);
  if (!item) return ZK_ERR_GENERAL;
  PageView* v = &item->view;
  // With 1 the page is fetched again and the outcome ignored; with other values its marks are
  // removed and its runs redrawn.
  if (switch_value == 1) {
    int32_t composed = 0;
    lay_page_fetch(ctx, d, item->first_line, item->last_line, 1, &composed);
    return ZK_OK;
  }
  // Marks go before the redraw so that the runs are drawn unmarked.
  clear_marks(v->runs);
  if (v->area) v->area->selected = 0;
  if ((d->display_flags & 1) && v->runs.count > 0 &&
      obj_redraw_runs(ctx, d, 0, d->writing_mode, &v->runs) != ZK_OK)
    return ZK_ERR_GENERAL;
  return ZK_OK;
}
