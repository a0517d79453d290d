// The draw and render slots of image-object flows in the per-kind tables.
#include "engine/objects/zkobjects.h"

int obj_imgflow_draw(ZkEngineContext* ctx, ZkContentHeader* flow, SectionItem* item, DrawRequest* request) {
  return obj_imgflow_draw_page(ctx, flow, item, request);
}

int obj_imgflow_render(ZkEngineContext* ctx, ZkContentHeader* flow, SectionItem* item, DrawRequest* request) {
  return obj_imgflow_render_page(ctx, flow, item, request);
}
