// The draw and render slots of image-object flows in the per-kind tables.
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkengine.h"

int obj_imgflow_draw(ZkEngineContext* ctx, ZkContentHeader* flow, SectionItem* item, DrawRequest* request) {
  return obj_imgflow_draw_page(ctx, flow, item, request);
}

int obj_imgflow_render(ZkEngineContext* ctx, ZkContentHeader* flow, SectionItem* item, DrawRequest* request) {
  return obj_imgflow_render_page(ctx, flow, item, request);
}

int obj_imgflow_default_request(ZkEngineContext* ctx, SectionItem* item, DrawRequest* out, int16_t, int32_t) {
  return obj_imgflow_request(ctx, item, out);
}

int obj_imgflow_animation_redraw(ZkEngineContext* ctx, SectionItem* item) {
  return item ? obj_anim_redraw(ctx, item->document, nullptr) : ZK_ERR_GENERAL;
}
