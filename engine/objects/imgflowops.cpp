// The kind-8 slots of the per-kind operation tables: the page commands,
// entering a flow and the unit queries of image-object flows.
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkengine.h"

namespace {

ZkFlowRecord* image_flow(ZkContentHeader* flow) {
  return flow && flow->op_kind == 8 ? reinterpret_cast<ZkFlowRecord*>(flow) : nullptr;
}

}  // namespace

int obj_imgflow_pre_forward(ZkEngineContext*, ZkContentHeader* flow, DocumentRecord* d, uint32_t, int32_t* done) {
  if (!flow || !d || !done) return ZK_ERR_GENERAL;
  *done = 0;
  return ZK_OK;
}

int obj_imgflow_pre_backward(ZkEngineContext* ctx, ZkContentHeader* flow, DocumentRecord* d, uint32_t mask,
                             int32_t* done) {
  return obj_imgflow_pre_forward(ctx, flow, d, mask, done);
}

int obj_imgflow_page_next(ZkEngineContext* ctx, ZkContentHeader* flow, DocumentRecord* d, uint32_t) {
  if (!image_flow(flow)) return ZK_ERR_GENERAL;
  return obj_imgflow_next(ctx, d);
}

int obj_imgflow_page_prev(ZkEngineContext* ctx, ZkContentHeader* flow, DocumentRecord* d, uint32_t) {
  if (!image_flow(flow)) return ZK_ERR_GENERAL;
  return obj_imgflow_prev(ctx, d);
}

int obj_imgflow_enter_start(ZkEngineContext* ctx, ZkContentHeader* flow, DocumentRecord* d, uint32_t, int32_t) {
  if (!flow || !d) return ZK_ERR_ARGUMENT;
  ZkFlowRecord* f = image_flow(flow);
  if (!f) return ZK_ERR_GENERAL;
  const ImagePlace target{f, 0, -1, 0};
  return obj_imgflow_goto(ctx, d, &target, OBJ_STEP_ENTER);
}

int obj_imgflow_enter_at(ZkEngineContext* ctx, ZkContentHeader* flow, DocumentRecord* d, int32_t position, int32_t) {
  if (!flow || !d) return ZK_ERR_ARGUMENT;
  ZkFlowRecord* f = image_flow(flow);
  if (!f) return ZK_ERR_GENERAL;
  const ImagePlace target{f, static_cast<uint16_t>(position >> 8), -1, static_cast<uint8_t>(position & 0xFF)};
  return obj_imgflow_goto(ctx, d, &target, OBJ_STEP_ENTER);
}

int obj_imgflow_activate_object(ZkEngineContext* ctx, ZkContentHeader* flow, DocumentRecord* d, ZkContentHeader*,
                                int32_t id, int32_t) {
  ZkFlowRecord* f = image_flow(flow);
  uint16_t page = 0;
  if (!f || !d || obj_imgflow_page_of_id(static_cast<uint32_t>(id), &page) != ZK_OK) return ZK_ERR_GENERAL;
  const ImagePlace target{f, page, -1, 0};
  return obj_imgflow_goto(ctx, d, &target, OBJ_STEP_ENTER);
}

int obj_imgflow_unit_of_position(ZkEngineContext*, ZkContentHeader* flow, int32_t position, int32_t* out) {
  if (!image_flow(flow) || !out) return ZK_ERR_GENERAL;
  *out = static_cast<uint16_t>(position >> 8) + 1;
  return ZK_OK;
}

int obj_imgflow_unit_position(ZkEngineContext*, ZkContentHeader* flow, DocumentRecord*, uint16_t index,
                              int32_t* out) {
  ZkFlowRecord* f = image_flow(flow);
  if (!f || !out) return ZK_ERR_GENERAL;
  *out = index < f->img_page_count ? int32_t(index) * 256 : -1;
  return ZK_OK;
}

int obj_imgflow_paging_flags(ZkEngineContext* ctx, ZkContentHeader* flow, DocumentRecord* d, uint16_t* out) {
  if (!image_flow(flow)) return ZK_ERR_GENERAL;
  return obj_imgflow_paging(ctx, d, out);
}

int obj_imgflow_edge_flags(ZkEngineContext* ctx, ZkContentHeader* flow, DocumentRecord* d, int16_t* out) {
  if (!image_flow(flow)) return ZK_ERR_GENERAL;
  return obj_imgflow_edges(ctx, d, out);
}

int obj_imgflow_preload(ZkEngineContext* ctx, ZkContentHeader* flow, SectionItem* item, DrawRequest* request) {
  if (!image_flow(flow)) return ZK_ERR_GENERAL;
  return obj_imgflow_load_request(ctx, item, request);
}

int obj_imgflow_leave(ZkEngineContext* ctx, ZkContentHeader* flow, DocumentRecord* d) {
  if (!image_flow(flow) || !d) return ZK_ERR_GENERAL;
  return obj_imgflow_release(ctx, eng_current_item(ctx));
}

int obj_imgflow_resource_reset(ZkEngineContext* ctx, ZkContentHeader* flow, SectionItem* item, DrawRequest* request) {
  if (!image_flow(flow)) return ZK_ERR_GENERAL;
  return obj_imgflow_mark_request(ctx, item, request);
}

// Entering needs nothing of the flow itself: the step that follows
// settles the place.
int obj_imgflow_enter(ZkEngineContext*, ZkContentHeader* flow, DocumentRecord* d, uint32_t*) {
  return image_flow(flow) && d ? ZK_OK : ZK_ERR_GENERAL;
}

int obj_imgflow_unload(ZkEngineContext* ctx, ZkContentHeader* flow, SectionItem* item) {
  if (!image_flow(flow) || !item) return ZK_ERR_GENERAL;
  return item->flow == flow ? obj_imgflow_release(ctx, item) : ZK_OK;
}

// The flow owns no records of this layer.
int obj_imgflow_free(ZkEngineContext*, ZkContentHeader* flow) { return image_flow(flow) ? ZK_OK : ZK_ERR_GENERAL; }
