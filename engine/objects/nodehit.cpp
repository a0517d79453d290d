// The unit under a point of the displayed page, selecting the anchor node
// whole, and the run that starts at a text position.
#include <cstdint>

#include "engine/base/zkbase.h"
#include "engine/compose/selectaccess.h"
#include "engine/compose/viewaccess.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"

using namespace zksel;

// Finds the unit under a device point, selects a whole anchor node and looks up a run by its text
// position. The hit test narrows down in steps: the line by its extent, then the run in that line,
// then the glyph in a text run. A point that meets nothing is no error: the node stays null and
// the index -1. An object hit gives the node with index -1, which the selection code reads as the
// whole node.
int obj_hit_unit_at_point(ZkEngineContext* ctx, DocumentRecord* document, uint32_t point, ContentNode** out_node,
                          int32_t* out_index) {
  if (!out_node || !out_index) return ZK_ERR_ARGUMENT;
  *out_node = nullptr;
  *out_index = -1;
  SectionItem* item = item_of(document);
  const ZkPtrArray* lines = zkview::lines_of(item);
  if (!lines || !lines->count) return ZK_OK;
  uint32_t logical = 0;
  if (eng_device_to_logical_point(ctx, point, &logical) != ZK_OK) return ZK_ERR_GENERAL;
  // The point is packed with x in the low and y in the high 16 bits; the casts keep negative
  // coordinates negative.
  const int64_t x = int16_t(logical & 0xFFFF), y = int16_t(logical >> 16);
  uint32_t first = 0, last = 0;
  if (lay_lines_index_of_number(lines, item->first_line, &first) != ZK_OK ||
      lay_lines_index_of_number(lines, item->last_line, &last) != ZK_OK)
    return ZK_ERR_GENERAL;
  int64_t block = int64_t{item->inset_box[2]} - item->clip_start;
  const LineRecord* hit = nullptr;
  for (uint32_t i = first; i <= last && !hit; ++i) {
    const LineRecord* l = line_at(lines, i);
    if (!l) return ZK_ERR_GENERAL;
    const int64_t extent = lay_line_extent(ctx, l);
    // Both ends are inclusive: a line at 20 with extent 15 takes y 20 to 34, and the next one
    // starts at 35.
    if (y >= block && y <= block + extent - 1) hit = l;
    block += extent;
  }
  for (uint32_t k = 0; hit && k < hit->runs.items.count; ++k) {
    ContentNode* r = zkview::run_at(hit, k);
    if (!r) continue;
    const int64_t left = int64_t{r->inline_offset} + r->extra;
    if (const TextRunNode* t = text_of(r)) {
      for (int32_t g = 0; g < t->glyph_count; ++g) {
        const int64_t at = left + t->glyphs[g].inline_pos;
        // The right edge belongs to the next glyph, so neighbours do not both match; a point in a
        // gap between glyphs matches none.
        if (x >= at && x < at + t->glyphs[g].advance) {
          *out_node = r;
          *out_index = g;
          return ZK_OK;
        }
      }
    } else if (x >= left && x < left + r->inline_extent) {
      *out_node = r;
      return ZK_OK;
    }
  }
  return ZK_OK;
}

int obj_select_anchor_node(ZkEngineContext* ctx, DocumentRecord* document) {
  ZkTextRangeEx* r = range_of(document);
  if (!r) return ZK_ERR_GENERAL;
  ContentNode* anchor = run_of(r->end);
  int32_t lit = 0;
  // An anchor that is already lit leaves range and highlight as they are.
  if (!anchor || (obj_unit_is_highlighted(anchor, r->end.offset, &lit) == ZK_OK && lit)) return ZK_OK;
  int32_t line = 0x7FFFFFFF;
  if (obj_node_line_number(ctx, document, anchor, &line) != ZK_OK) return ZK_ERR_GENERAL;
  const uint32_t children = child_count(anchor);
  // For a group the range runs from its first to its last child, while the highlight below goes to
  // the group node itself. The anchor was read before because r->end is overwritten here.
  r->start = ZkTextEnd{line, children ? child_at(anchor, 0) : anchor, -1};
  r->end = ZkTextEnd{line, children ? child_at(anchor, children - 1) : anchor, -1};
  RunList5 one(ctx, 1, 1);
  if (one.rc != ZK_OK) return one.rc;
  if (eng_array_append(ctx, &one.list, anchor) != ZK_OK) return ZK_ERR_NO_MEMORY;
  return obj_highlight_list(ctx, document, &one.list);
}

// Matches only a run that starts exactly at position; a position in the middle of a run gives
// null.
ContentNode* obj_node_at_position(ZkFlowRecord* flow, int32_t position) {
  const ZkPtrArray* lines = flow && flow->comp_state ? flow->comp_state->lines : nullptr;
  for (uint32_t i = 0; lines && i < lines->count; ++i) {
    const LineRecord* l = line_at(lines, i);
    if (!l || l->text_last < position || l->text_first > position) continue;
    for (uint32_t k = 0; k < l->runs.items.count; ++k) {
      ContentNode* r = zkview::run_at(l, k);
      if (r && r->start == position) return r;
    }
  }
  return nullptr;
}
