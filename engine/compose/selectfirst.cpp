// Placing the caret on the first selectable unit of the displayed page, by
// the rules of the viewer type; links are taken whole.
#include <cstdint>

#include "engine/base/zkbase.h"
#include "engine/compose/selectaccess.h"

using namespace zksel;

namespace {

// A failed call counts as not selectable, so an error here makes the search move on instead of
// ending it.
bool passes(ZkEngineContext* ctx, uint32_t code, uint16_t mask) {
  int32_t ok = 0;
  return lay_char_selectable_sjis(ctx, code, mask, &ok) == ZK_OK && ok;
}

// A unit found on a run: the end it gives and whether it is taken whole.
struct Found {
  // Null when nothing was found; the callers test this field only.
  ContentNode* run = nullptr;
  // A glyph index for text, the place in the group for a group's child, -1 for other runs.
  int32_t index = -1;
};

Found first_char(ZkEngineContext* ctx, ContentNode* r, uint16_t mask) {
  const TextRunNode* t = text_of(r);
  for (int32_t i = 0; i < glyph_count(r); ++i)
    if (passes(ctx, uint16_t(t->glyphs[i].code), mask)) return Found{r, i};
  return {};
}

// One failing character rejects the run. A run without glyphs gives true.
bool all_chars(ZkEngineContext* ctx, ContentNode* r, uint16_t mask) {
  const TextRunNode* t = text_of(r);
  for (int32_t i = 0; i < glyph_count(r); ++i)
    if (!passes(ctx, uint16_t(t->glyphs[i].code), mask)) return false;
  return true;
}

// A group's first character child with an advance that passes, or its first
// item child.
Found first_child(ZkEngineContext* ctx, ContentNode* g, uint16_t mask, bool items) {
  for (uint32_t i = 0; i < child_count(g); ++i) {
    ContentNode* c = child_at(g, i);
    if (!c) continue;
    // The child itself becomes the run of the result, not its group, and the index tells where it
    // sits in the group. end_coordinate relies on that: an index other than -1 on kinds 2, 5 and 9
    // marks a group's child.
    if (c->kind == 2 && c->inline_extent > 0 && passes(ctx, uint32_t(char_code(c)), mask))
      return Found{c, int32_t(i)};
    if (items && (c->kind == 5 || c->kind == 9)) return Found{c, int32_t(i)};
  }
  return {};
}

// Viewer types 6 and 7 accept only tied text whose characters all pass. Type 5 treats tied text
// the same way, but takes other text by the character, with a narrower mask than the remaining
// types.
Found unit_first(ZkEngineContext* ctx, int type, ContentNode* r) {
  const bool whole_types = type == 6 || type == 7;
  const bool line_wise = type_in(type, kSetB);
  if (is_text(r)) {
    if (whole_types || (type == 5 && r->tie == 1)) {
      if (r->tie == 1 && all_chars(ctx, r, 0x0003)) return Found{r, 0};
      return {};
    }
    // The whole run is taken without testing its characters; index 0 stands for it, and take() may
    // widen the mark to all glyphs.
    if (type == 9 && r->tie == 1 && !line_wise) return Found{r, 0};
    return first_char(ctx, r, type == 5 ? 0x0B0B : 0x1FFF);
  }
  if (whole_types) return {};
  if (is_group(r)) return first_child(ctx, r, type == 5 ? 0x0B0B : 0x1FFF, true);
  if (r->kind == 5 || r->kind == 9) {
    if (line_wise || type == 5 || type == 1 || type == 9 || type == 10 || type == 0) return Found{r, -1};
    return {};
  }
  // Line-wise types take the remaining kinds without a character test.
  if (line_wise) return Found{r, -1};
  if (r->kind == 2 && passes(ctx, uint32_t(char_code(r)), type == 5 ? 0x0B0B : 0x1FFF)) return Found{r, -1};
  return {};
}

// "Last" concerns the line only: within a run or group this still looks for the first character
// that passes. Item children of a group are left out here.
Found unit_last(ZkEngineContext* ctx, int type, ContentNode* r) {
  if (is_text(r)) return first_char(ctx, r, 0x1FFF);
  if (is_group(r)) return first_child(ctx, r, 0x1FFF, false);
  if (type_in(type, kSetB)) return Found{r, -1};
  if (passes(ctx, code_word(r), 0x1FFF)) return Found{r, -1};
  return {};
}

bool considered(ZkEngineContext* ctx, int type, const ContentNode* r) {
  return r && r->inline_extent > 0 && lay_node_kind_allowed(ctx, r) &&
         (type_in(type, kSetB) || lay_node_is_text_like(ctx, r));
}

// Sets and highlights the unit found on line `at`; links under viewer
// types 2 and 3 are selected whole.
int take(ZkEngineContext* ctx, DocumentRecord* d, uint32_t at, ContentNode* line_run, const Found& f, bool select,
         bool word_for_10, ZkPtrArray* redraw_list) {
  SectionItem* item = item_of(d);
  ZkTextRangeEx* r = &item->selection;
  const int type = viewer_type(ctx);
  // The ends store the line's number, while `at` is its index in the line list; the two must not
  // be mixed.
  const int32_t number = line_at(zkview::lines_of(item), at)->number;
  // This branch returns before `select` is looked at, so a link is highlighted even when the
  // caller asked for the caret alone.
  if (type_in(type, kSetB) && lay_run_is_link(line_run)) {
    ZkTextEnd first{}, last{};
    if (link_runs(ctx, item, at, line_run, redraw_list, &first, &last) != ZK_OK) return ZK_ERR_GENERAL;
    r->start = first;
    r->end = last;
    for (uint32_t i = 0; i < redraw_list->count; ++i) {
      auto* run = static_cast<ContentNode*>(redraw_list->items[i]);
      if (!is_text(run)) {
        if (lay_node_set_highlight(run, -1, 1) != ZK_OK) return ZK_ERR_GENERAL;
        continue;
      }
      // Only the outer runs are cut. A link from glyph 3 of a ten-glyph run to glyph 1 of the next
      // marks 3 to 9, then 0 to 1.
      const int32_t from = run == first.node ? first.offset : 0;
      const int32_t to = run == last.node ? last.offset : glyph_count(run) - 1;
      for (int32_t k = from; k <= to; ++k)
        if (lay_node_set_highlight(run, k, 1) != ZK_OK) return ZK_ERR_GENERAL;
    }
    return ZK_OK;
  }
  // The end alone is the caret; the start stays as place() reset it unless the word case below
  // fills it.
  r->end = ZkTextEnd{number, f.run, f.index};
  if (word_for_10) {
    r->start = r->end;
    return select ? lay_selection_set_start(ctx, d, f.run, f.index, 0x04) : ZK_OK;
  }
  if (!select) return ZK_OK;
  // Tied text found at index 0 is marked over all its glyphs, although the stored end keeps index
  // 0.
  const int32_t index = is_text(f.run) && f.run->tie == 1 && f.index == 0 && type_in(type, kSetC | kSetE) ? -1
                                                                                                      : f.index;
  const int rc = lay_node_set_highlight(f.run, is_text(f.run) ? index : -1, 1);
  if (rc != ZK_OK) return rc;
  return eng_array_append(ctx, redraw_list, f.run) == ZK_OK ? ZK_OK : ZK_ERR_NO_MEMORY;
}

int place(ZkEngineContext* ctx, DocumentRecord* d, int32_t* placed, bool select, bool from_last) {
  if (!placed) return ZK_ERR_GENERAL;
  *placed = 0;
  SectionItem* item = item_of(d);
  if (!item) return ZK_ERR_GENERAL;
  // The ends are reset before the search, so this also happens when no unit is found.
  reset_ends(&item->selection);
  const int type = viewer_type(ctx);
  if (type == 8 && !from_last) {
    int32_t found = 0;
    // Repeat 0 keeps the step from scrolling on when the displayed lines hold no word start.
    if (lay_select_word_step(ctx, d, 1, &found, 0) != ZK_OK) return ZK_ERR_GENERAL;
    *placed = found;
    return ZK_OK;
  }
  RunList5 redraw_list(ctx);
  if (redraw_list.rc != ZK_OK) return redraw_list.rc;
  const ZkPtrArray* lines = zkview::lines_of(item);
  uint32_t first = 0, last = 0;
  int rc = ZK_OK;
  if (shown_indices(item, &first, &last)) {
    for (int64_t i = from_last ? last : first; i >= first && i <= last && !*placed; i += from_last ? -1 : 1) {
      const LineRecord* l = line_at(lines, uint32_t(i));
      if (skipped_line(l)) continue;
      // Runs are tried from the front in both directions, so placing last gives the first fitting
      // unit of the last line that has one.
      for (uint32_t k = 0; k < l->runs.items.count; ++k) {
        ContentNode* run = zkview::run_at(l, k);
        if (!considered(ctx, type, run)) continue;
        const Found f = from_last ? unit_last(ctx, type, run) : unit_first(ctx, type, run);
        if (!f.run) continue;
        rc = take(ctx, d, uint32_t(i), run, f, select || from_last, !from_last && type == 10, &redraw_list.list);
        if (rc != ZK_OK) return rc;
        *placed = 1;
        break;
      }
    }
  }
  // Nothing changed on the page: nothing to repaint.
  if ((from_last || type != 10) && redraw_list.list.count > 0) return redraw(ctx, d, &redraw_list.list);
  // Finding no unit is no error; the caller has to read *placed.
  return ZK_OK;
}

}  // namespace

int lay_selection_place_first(ZkEngineContext* ctx, DocumentRecord* d, int32_t, int32_t* placed, int32_t select) {
  return place(ctx, d, placed, select == 1, false);
}

int lay_selection_place_last(ZkEngineContext* ctx, DocumentRecord* d, int32_t, int32_t* placed) {
  return place(ctx, d, placed, true, true);
}
