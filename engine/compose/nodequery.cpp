// Node queries of the hit classifier: where a displayed node lies in its
// item's layout, and whether an inline group takes a hit as a group.
#include <cstdint>

#include "engine/base/zkbase.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/viewaccess.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/zkengine.h"

using namespace zkview;

namespace {

bool is_group(const ContentNode* n) { return n->kind == 7 || n->kind == 8; }

}  // namespace

// The frame is the one the page's character boxes are drawn in: the item's
// content area, lines stacked from the first displayed one.
int32_t doc_node_layout_origin(ZkEngineContext* ctx, DocumentRecord* document, ContentNode* node, int16_t origin[2]) {
  if (!node || !origin) return ZK_ERR_ARGUMENT;
  SectionItem* item = item_of(document);
  ZkPtrArray* lines = nullptr;
  uint32_t first = 0, last = 0;
  if (lay_range_line_indices(document, &lines, &first, &last) != ZK_OK || first >= lines->count ||
      last >= lines->count)
    return ZK_ERR_GENERAL;
  int64_t top = item->area[1];
  for (uint32_t i = first; i <= last; ++i) {
    const auto* l = static_cast<const LineRecord*>(lines->items[i]);
    if (!l) return ZK_ERR_GENERAL;
    const int64_t content = top + l->offset + l->spacing_before + l->extra_before;
    top += lay_line_extent(ctx, l);
    for (uint32_t k = 0; k < l->runs.items.count; ++k) {
      const ContentNode* n = run_at(l, k);
      if (!n) continue;
      const int64_t in = int64_t{item->area[0]} + n->inline_offset + n->extra;
      const int64_t bl = content + n->cross_offset;
      if (n == node) {
        origin[0] = eng_saturate16(in);
        origin[1] = eng_saturate16(bl);
        return ZK_OK;
      }
      if (!is_group(n)) continue;
      // A group's children are placed from the group's own start.
      const ZkPtrArray& children = reinterpret_cast<const GroupNode*>(n)->children;
      for (uint32_t c = 0; c < children.count; ++c) {
        const ContentNode* ch = list_at(children, c);
        if (ch != node) continue;
        origin[0] = eng_saturate16(in + ch->inline_offset + ch->extra);
        origin[1] = eng_saturate16(bl + ch->cross_offset);
        return ZK_OK;
      }
    }
  }
  return ZK_ERR_GENERAL;
}

// An inline group counts as hit only on a composed text page and when it
// has something to hit.
int32_t doc_group_node_check(ZkEngineContext*, ViewerRecord* viewer, ContentNode* node, int32_t* out) {
  if (!viewer || !node || !out) return ZK_ERR_ARGUMENT;
  *out = 0;
  if (node->kind != 7) return ZK_OK;
  SectionItem* item = item_of(viewer->document);
  if (!item) return ZK_ERR_GENERAL;
  if (!lines_of(item)) return ZK_OK;
  *out = reinterpret_cast<const GroupNode*>(node)->children.count > 0 ? 1 : 0;
  return ZK_OK;
}
