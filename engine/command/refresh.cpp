// Laying the current item of a view out again after it moved or changed.
#include "engine/bvf/zkbvf.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"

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
  return flag ? obj_item_redraw(ctx, item, 0, d->writing_mode) : ZK_OK;
}
