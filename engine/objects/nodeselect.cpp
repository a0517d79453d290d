// Selecting document nodes named by the host (a tapped word, a marker's
// range, an object) on a composed text flow, and highlighting their runs.
#include <cstdint>

#include "engine/base/zkbase.h"
#include "engine/compose/selectaccess.h"
#include "engine/compose/viewaccess.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"

using namespace zksel;

namespace {

// Keeps a document's selection, a start and an end (the anchor), in step with the highlight flags
// of its nodes. A node is first located by line and run, then the runs of its element are
// gathered, their outer units become the range, and the runs are lit and redrawn. An offset of -1
// stands for a whole node; otherwise it is a glyph or child index. This value is the line number
// of a node that no composed line holds, and lookups report it together with ZK_OK.
constexpr int32_t kNoLine = 0x7FFFFFFF;
// A range of exactly 65535 units is still accepted; one more is refused.
constexpr int64_t kMaxSelectionUnits = 0xFFFF;

// The composed lines of the current item's text flow, null when there are none.
ZkPtrArray* composed_lines(DocumentRecord* d) {
  ZkPtrArray* lines = zkview::lines_of(item_of(d));
  return lines && lines->count ? lines : nullptr;
}

// An object run without content entries of its own. Such runs may sit between the text runs of an
// element, and the run collection steps over them.
bool plain_object(const ContentNode* r) { return r && r->kind == 4 && lay_node_has_content_entries(r) != 1; }

// Sets or clears whole nodes, then redraws them together. A failure in between returns before the
// redraw, with the earlier nodes already changed.
int set_list(ZkEngineContext* ctx, DocumentRecord* d, ZkPtrArray* list, int on) {
  if (!d || !list) return ZK_ERR_GENERAL;
  for (uint32_t i = 0; i < list->count; ++i)
    if (lay_node_set_highlight(zkview::list_at(*list, i), -1, on) != ZK_OK) return ZK_ERR_GENERAL;
  return redraw(ctx, d, list);
}

// A unit that cannot be queried counts as not lit.
bool unit_lit(const ZkTextEnd& e) {
  int32_t flag = 0;
  return obj_unit_is_highlighted(run_of(e), e.offset, &flag) == ZK_OK && flag;
}

// The nodes between the item's start and anchor, into list.
int collect_selection(ZkEngineContext* ctx, DocumentRecord* d, ZkPtrArray* list) {
  const ZkTextRangeEx* r = range_of(d);
  if (!r) return ZK_ERR_GENERAL;
  int32_t count = 0;
  return lay_collect_range_nodes(ctx, d, r->start.position, run_of(r->start), r->end.position, run_of(r->end), list,
                                 &count);
}

// Highlights (clears) the nodes between start and anchor and redraws them.
int set_selection(ZkEngineContext* ctx, DocumentRecord* d, int on) {
  RunList5 runs(ctx);
  if (runs.rc != ZK_OK) return runs.rc;
  if (int rc = collect_selection(ctx, d, &runs.list); rc != ZK_OK) return rc;
  return set_list(ctx, d, &runs.list, on);
}

}  // namespace

// Narrows a node and an index to the unit they name. A group yields its child, text keeps the
// glyph index, and another node stands whole with -1. A group with a negative index also stands
// whole.
int obj_node_unit(ContentNode* node, int32_t index, ContentNode** out_node, int32_t* out_index) {
  if (!out_node || !out_index) return ZK_ERR_ARGUMENT;
  *out_node = node;
  *out_index = -1;
  if (!node) return ZK_OK;
  if (is_group(node)) {
    if (child_count(node) && index >= 0) {
      *out_node = child_at(node, uint32_t(index));  // null past the last child
      *out_index = index;
    }
  } else if (is_text(node)) {
    *out_index = index;
  }
  return ZK_OK;
}

// Index -1 asks for the flag of the node itself, which is separate from the flags of its glyphs or
// children. An index out of range is an error for text and groups, but is ignored for a node
// without children.
int obj_unit_is_highlighted(const ContentNode* node, int32_t index, int32_t* flag) {
  if (!node || !flag) return ZK_ERR_GENERAL;
  *flag = 0;
  if (index == -1) {
    *flag = node->flags & 0x01;
  } else if (const TextRunNode* t = text_of(node)) {
    if (index < 0 || index >= glyph_count(node)) return ZK_ERR_GENERAL;
    *flag = t->glyphs[index].flags & 0x01;
  } else if (child_count(node)) {
    const ContentNode* c = index >= 0 ? child_at(node, uint32_t(index)) : nullptr;
    if (!c) return ZK_ERR_GENERAL;
    *flag = c->flags & 0x01;
  } else {
    *flag = node->flags & 0x01;
  }
  return ZK_OK;
}

// A node that is not found gives ZK_OK and kNoLine, so callers that need a real line must test for
// it too. The search runs from the last line back, so the last match wins.
int obj_node_line_number(ZkEngineContext*, DocumentRecord* document, const ContentNode* node, int32_t* out) {
  if (!out) return ZK_ERR_ARGUMENT;
  *out = kNoLine;
  const ZkPtrArray* lines = composed_lines(document);
  if (!lines) return ZK_ERR_GENERAL;
  // A group holds its children: a child answers the group's line.
  for (uint32_t i = lines->count; node && i-- > 0;) {
    const LineRecord* l = line_at(lines, i);
    for (uint32_t k = l ? l->runs.items.count : 0; k-- > 0;) {
      const ContentNode* r = zkview::run_at(l, k);
      bool held = r == node;
      for (uint32_t c = 0; !held && c < child_count(r); ++c) held = child_at(r, c) == node;
      if (held) return *out = l->number, ZK_OK;
    }
  }
  return ZK_OK;
}

// Returns the run's index or an error code; the caller tells them apart by a value below 0. Only
// the run itself matches here, not a child of a group.
int obj_run_index_in_line(const ZkPtrArray* lines, int32_t number, const ContentNode* node) {
  const LineRecord* l = zkview::line_numbered(lines, number);
  for (uint32_t k = 0; l && node && k < l->runs.items.count; ++k)
    if (zkview::run_at(l, k) == node) return int(k);
  return ZK_ERR_GENERAL;
}

// Appends the runs of the element that the given run belongs to, judged by the same owner. Text is
// followed back to its first run and then forward. An object is taken from the given line onward,
// with one run per line.
int obj_collect_node_runs(ZkEngineContext* ctx, const ZkPtrArray* lines, ZkPtrArray* list, int32_t number,
                          int32_t run_index) {
  uint32_t at = 0;
  if (!list || !line_index(lines, number, &at) || run_index < 0) return ZK_ERR_GENERAL;
  const LineRecord* given_line = line_at(lines, at);
  ContentNode* given = zkview::run_at(given_line, uint32_t(run_index));
  if (!given) return ZK_ERR_GENERAL;
  const void* owner = given->owner;
  const bool object_mode = plain_object(given);
  uint32_t line = at;
  int64_t k = run_index;
  if (!object_mode) {
    // Back to the first run of the element, over earlier lines.
    int64_t li = at, ki = run_index - 1;
    for (;;) {
      const LineRecord* l = line_at(lines, uint32_t(li));
      // Past the start of a line the walk goes on at the end of the line before. An empty line
      // leaves ki at -1 and is passed over the same way.
      if (ki < 0) {
        if (li == 0) break;
        --li;
        const LineRecord* prev = line_at(lines, uint32_t(li));
        ki = prev ? int64_t(prev->runs.items.count) - 1 : -1;
        continue;
      }
      const ContentNode* r = zkview::run_at(l, uint32_t(ki));
      if (!r || (r->owner != owner && !plain_object(r))) break;
      // Only the element's own runs move the start; an object passed on the way back is stepped
      // over without becoming it.
      if (!plain_object(r)) line = uint32_t(li), k = ki;
      --ki;
    }
  }
  for (uint32_t i = line; i < lines->count; ++i) {
    const LineRecord* l = line_at(lines, i);
    // The start index k holds for the first line only; later lines are read from their first run.
    for (int64_t n = i == line ? k : 0; l && n < l->runs.items.count; ++n) {
      ContentNode* r = zkview::run_at(l, uint32_t(n));
      if (!r) return ZK_OK;
      if (!object_mode && plain_object(r)) continue;
      // The first run of another owner ends the element, so a later run with the same owner is not
      // picked up.
      if (r->owner != owner) return ZK_OK;
      if (eng_array_append(ctx, list, r) != ZK_OK) return ZK_ERR_NO_MEMORY;
      if (object_mode) break;  // one run per line: the object's slice
    }
  }
  return ZK_OK;
}

// Gives the outer unit of a list: the first glyph of the first run, or the last glyph of the last
// run when first is 0. For a run that is not text the index is -1.
int obj_list_end_unit(const ZkPtrArray* lines, const ZkPtrArray* list, int32_t first, int32_t* out_number,
                      ContentNode** out_node, int32_t* out_index) {
  if (!list || !list->count || !out_number || !out_node || !out_index) return ZK_ERR_GENERAL;
  ContentNode* r = zkview::list_at(*list, first ? 0 : list->count - 1);
  *out_node = r;
  *out_index = is_text(r) ? (first ? 0 : glyph_count(r) - 1) : -1;
  *out_number = kNoLine;
  for (uint32_t i = 0; lines && i < lines->count; ++i) {
    const LineRecord* l = line_at(lines, i);
    for (uint32_t k = 0; l && k < l->runs.items.count; ++k)
      if (zkview::run_at(l, k) == r) return *out_number = l->number, ZK_OK;
  }
  return ZK_OK;
}

int obj_selection_set_start_node(ZkEngineContext* ctx, DocumentRecord* document, ContentNode* node, int32_t index) {
  ZkTextRangeEx* r = range_of(document);
  int32_t line = kNoLine;
  if (!r || obj_node_line_number(ctx, document, node, &line) != ZK_OK) return ZK_ERR_GENERAL;
  ContentNode* unit = nullptr;
  int32_t unit_index = -1;
  obj_node_unit(node, index, &unit, &unit_index);
  r->start = ZkTextEnd{line, unit, unit_index};
  // An anchor that is already set is kept, so only an empty selection collapses onto the new
  // start.
  if (!r->end.node) r->end = r->start;
  return ZK_OK;
}

// Selects the whole element around the node. Both ends are worked out in locals and stored
// together, so a failed lookup leaves the old range in place. The highlight of an earlier
// selection is not cleared here.
int obj_select_node(ZkEngineContext* ctx, DocumentRecord* document, ContentNode* node) {
  ZkTextRangeEx* range = range_of(document);
  ZkPtrArray* lines = composed_lines(document);
  int32_t line = kNoLine;
  // The lookup succeeds even for a node on no line, hence the extra test for kNoLine.
  if (!range || !lines || obj_node_line_number(ctx, document, node, &line) != ZK_OK || line == kNoLine)
    return ZK_ERR_GENERAL;
  const int index = obj_run_index_in_line(lines, line, node);
  if (index < 0) return ZK_ERR_GENERAL;
  RunList5 runs(ctx);
  if (runs.rc != ZK_OK) return runs.rc;
  if (obj_collect_node_runs(ctx, lines, &runs.list, line, index) != ZK_OK) return ZK_ERR_GENERAL;
  ZkTextEnd start{}, anchor{};
  ContentNode* n = nullptr;
  if (obj_list_end_unit(lines, &runs.list, 1, &start.position, &n, &start.offset) != ZK_OK) return ZK_ERR_GENERAL;
  start.node = n;
  if (obj_list_end_unit(lines, &runs.list, 0, &anchor.position, &n, &anchor.offset) != ZK_OK) return ZK_ERR_GENERAL;
  anchor.node = n;
  range->start = start;
  range->end = anchor;
  return set_list(ctx, document, &runs.list, 1);
}

int obj_highlight_list(ZkEngineContext* ctx, DocumentRecord* document, ZkPtrArray* list) {
  return set_list(ctx, document, list, 1);
}

int obj_unhighlight_list(ZkEngineContext* ctx, DocumentRecord* document, ZkPtrArray* list) {
  return set_list(ctx, document, list, 0);
}

// Draws the selected nodes again without changing their flags.
int obj_redraw_selection(ZkEngineContext* ctx, DocumentRecord* document) {
  RunList5 runs(ctx);
  if (runs.rc != ZK_OK) return runs.rc;
  if (int rc = collect_selection(ctx, document, &runs.list); rc != ZK_OK) return rc;
  return redraw(ctx, document, &runs.list);
}

int obj_highlight_selection(ZkEngineContext* ctx, DocumentRecord* document) {
  const ZkTextRangeEx* r = range_of(document);
  if (!r) return ZK_ERR_GENERAL;
  // The start stands for the whole range: if it is lit, the rest is taken as lit and nothing is
  // drawn.
  if (!run_of(r->start) || unit_lit(r->start)) return ZK_OK;
  return set_selection(ctx, document, 1);
}

// Lights just the unit at the anchor, but hands its whole node to the redraw.
int obj_highlight_anchor_unit(ZkEngineContext* ctx, DocumentRecord* document) {
  const ZkTextRangeEx* r = range_of(document);
  if (!r) return ZK_ERR_GENERAL;
  if (!run_of(r->end) || unit_lit(r->end)) return ZK_OK;
  RunList5 one(ctx, 1, 1);
  if (one.rc != ZK_OK) return one.rc;
  if (lay_node_set_highlight(run_of(r->end), r->end.offset, 1) != ZK_OK) return ZK_ERR_GENERAL;
  if (eng_array_append(ctx, &one.list, r->end.node) != ZK_OK) return ZK_ERR_NO_MEMORY;
  return redraw(ctx, document, &one.list);
}

namespace {

// The two extend commands; whole_group: a group target stands for all its
// children and the anchor for its last child.
int extend_to(ZkEngineContext* ctx, DocumentRecord* document, ContentNode* node, int32_t index, bool whole_group) {
  ZkTextRangeEx* r = range_of(document);
  if (!r || !composed_lines(document)) return ZK_ERR_GENERAL;
  const ZkTextEnd start = r->start;
  ContentNode* s = run_of(start);
  if (!s || !node) return ZK_ERR_GENERAL;
  // Only the group form stops at a target that is already lit; the other form goes on and moves
  // the anchor.
  if (whole_group && unit_lit(ZkTextEnd{0, node, index})) return ZK_OK;
  // Starting from a node with content entries, the selection is not extended unless the viewer
  // type is 1; a lit selection is cleared instead.
  if (lay_node_has_content_entries(s) == 1 && viewer_type(ctx) != 1) {
    return unit_lit(start) ? set_selection(ctx, document, 0) : ZK_OK;
  }
  // An object as the start cannot grow into a range either, so its highlight is taken back and the
  // range stays as it was.
  if (is_object_kind(s)) {
    if (!unit_lit(start)) return ZK_OK;
    RunList5 one(ctx, 1, 1);
    if (one.rc != ZK_OK) return one.rc;
    if (eng_array_append(ctx, &one.list, s) != ZK_OK) return ZK_ERR_NO_MEMORY;
    return obj_unhighlight_list(ctx, document, &one.list);
  }
  int32_t line = kNoLine;
  if (obj_node_line_number(ctx, document, node, &line) != ZK_OK || line == kNoLine) return ZK_ERR_GENERAL;
  int32_t units = 0;
  if (lay_range_count_units(ctx, start.position, s, start.offset, line, node, index, &units) != ZK_OK)
    return ZK_ERR_GENERAL;
  // Counted before the anchor is written, so a refusal leaves range and highlight unchanged.
  if (units > kMaxSelectionUnits) return ZK_STATUS_SELECTION_REFUSED;
  // Stays 0 in the plain form and for a node without children, and both are then handled as a
  // single unit.
  const uint32_t children = whole_group ? child_count(node) : 0;
  r->end = children ? ZkTextEnd{line, child_at(node, children - 1), -1} : ZkTextEnd{line, node, index};
  RunList5 changed(ctx);
  if (changed.rc != ZK_OK) return changed.rc;
  // The start may not be lit yet, for instance after obj_selection_set_start_node, which sets the
  // range without a highlight. Units between the start and the target are not touched here.
  if (!unit_lit(start)) {
    if (lay_node_set_highlight(s, start.offset, 1) != ZK_OK) return ZK_ERR_GENERAL;
    if (eng_array_append(ctx, &changed.list, s) != ZK_OK) return ZK_ERR_NO_MEMORY;
  }
  if (children) {
    for (uint32_t c = 0; c < children; ++c)
      if (lay_node_set_highlight(child_at(node, c), -1, 1) != ZK_OK) return ZK_ERR_GENERAL;
  } else if (lay_node_set_highlight(node, index, 1) != ZK_OK) {
    return ZK_ERR_GENERAL;
  }
  // When the target is the start's own node it is not added here, which keeps a newly lit start
  // from being listed twice.
  if (node != s && eng_array_append(ctx, &changed.list, node) != ZK_OK) return ZK_ERR_NO_MEMORY;
  return redraw(ctx, document, &changed.list);
}

}  // namespace

// Extends to one unit: the glyph or child at index, or the whole node for -1.
int obj_extend_selection_to(ZkEngineContext* ctx, DocumentRecord* document, ContentNode* node, int32_t index) {
  return extend_to(ctx, document, node, index, false);
}

// For a group target, index serves just the early test and the unit count; the highlight covers
// its children.
int obj_extend_selection_to_b(ZkEngineContext* ctx, DocumentRecord* document, ContentNode* node, int32_t index) {
  return extend_to(ctx, document, node, index, true);
}
