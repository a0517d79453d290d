// Laying the current item of a view out again after it moved or changed.
#include "engine/bvf/zkbvf.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/viewaccess.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"

namespace {

// The place the view shows, as a value record reads it back: the flow, no
// anchor, the text position of the page's first line and how far into that
// line the page begins.
void keep_place(ViewerRecord* viewer, const SectionItem* item) {
  auto* flow = static_cast<const ZkFlowRecord*>(item->flow);
  const ZkPtrArray* lines = flow->header.op_kind == 1 && flow->comp_state ? flow->comp_state->lines : nullptr;
  const LineRecord* first = lines ? zkview::line_numbered(lines, item->first_line) : nullptr;
  // The flow by the identifier of its entry, as a place names it.
  viewer->saved_position[0] = static_cast<int32_t>(cmd_item_shown_flow_id(item));
  viewer->saved_position[1] = 0;
  viewer->saved_position[2] = first && first->text_first >= 0 ? first->text_first : -1;
  viewer->saved_place_shorts[0] = 0xFFFF;
  viewer->saved_place_shorts[1] = first && item->clip_start > 0 ? static_cast<uint16_t>(item->clip_start) : 0;
  viewer->saved_place_shorts[2] = 0xFFFF;
}

}  // namespace

uint32_t cmd_item_shown_flow_id(const SectionItem* item) {
  if (!item) return 0;
  uint32_t id = item->flow_id;
  for (int32_t i = 0; item->entries && i < item->entry_count; ++i)
    if (item->entries[i].record == item->flow) id = item->entries[i].id;
  return id;
}

int32_t cmd_view_refresh_item(ZkEngineContext* ctx, ViewerRecord* viewer, int32_t flag) {
  DocumentRecord* d = viewer ? viewer->document : nullptr;
  SectionItem* item = d && d->items && d->current_index >= 0 && d->current_index < d->item_count
                          ? d->items[d->current_index]
                          : nullptr;
  if (!ctx || !item) return ZK_ERR_GENERAL;
  // Database-backed content shows itself; the view only keeps its place.
  if (d->kind == 1) {
    EngineValueRecord place{};
    if (int32_t r = bvf_ib_make_position(ctx, viewer, &place); r != ZK_OK) return r;
    viewer->saved_position[0] = place.first;
    viewer->saved_position[1] = place.second;
    viewer->saved_position[2] = place.third;
    return ZK_OK;
  }
  auto* flow = static_cast<ZkContentHeader*>(item->flow);
  if (!flow) return ZK_ERR_GENERAL;
  // Laying out records the page's range without painting it.
  DrawRequest request{};
  if (int r = flow_op_default_request(ctx, item, &request, 0, d->writing_mode); r != ZK_OK) return r;
  request.paint = 0;
  if (int r = obj_flow_render(ctx, flow, item, &request); r != ZK_OK) return r;
  keep_place(viewer, item);
  return flag ? obj_item_redraw(ctx, item, 0, d->writing_mode) : ZK_OK;
}
