// Preloading of a text page: the resources of its runs are decoded before
// the draw paints them.
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/drawing.h"
#include "engine/objects/zkobjects.h"

namespace {

constexpr int16_t kInUse = 3;

int stop(ZkEngineContext* ctx) {
  if (ViewerRecord* v = ctx->globals ? ctx->globals->viewer : nullptr) v->abort_status = ZK_ERR_ABORTED;
  return ZK_ERR_GENERAL;
}

// One resource raised to the in-use level and loaded; one that failed to
// decode before is not tried again.
int load(ZkEngineContext* ctx, ResourceRef* r) {
  if (!r) return ZK_OK;
  if (r->status == ZK_ERR_DECODE) return ZK_OK;
  r->level = kInUse;
  if (r->base) r->base->level = kInUse;
  if (lay_resource_load(ctx, r, nullptr)) return ZK_OK;
  r->status = ZK_ERR_DECODE;
  return obj_viewer_busy_check(ctx) ? ZK_ERR_ABORTED : ZK_OK;
}

int children(ZkEngineContext* ctx, int16_t level, ZkPtrArray* list) {
  for (uint32_t i = 0; i < eng_ptrarray_count(list); ++i)
    if (obj_node_load_resources(ctx, level, static_cast<ContentNode*>(eng_ptrarray_get(list, i))) != ZK_OK)
      return ZK_ERR_GENERAL;
  return ZK_OK;
}

}  // namespace

int obj_node_load_resources(ZkEngineContext* ctx, int16_t level, ContentNode* node) {
  if (!ctx || !ctx->globals || !ctx->globals->viewer || !eng_current_document(ctx)) return ZK_ERR_GENERAL;
  if (obj_viewer_busy_check(ctx)) return ZK_ERR_ABORTED;
  if (!node) return ZK_OK;
  switch (node->kind) {
    case NODE_OBJECT:
    case NODE_MEDIA: return load(ctx, reinterpret_cast<ObjectNode*>(node)->resource);
    case NODE_SPACER: return load(ctx, reinterpret_cast<SpacerNode*>(node)->resource);
    case NODE_IMAGE:
    case NODE_IMAGE_STATE: return load(ctx, reinterpret_cast<ImageNode*>(node)->resource);
    case NODE_GROUP: return children(ctx, level, &reinterpret_cast<GroupNode*>(node)->children);
    case NODE_RUBY: {
      auto* g = reinterpret_cast<GroupNode*>(node);
      return children(ctx, level, &g->ruby) == ZK_OK ? children(ctx, level, &g->children) : ZK_ERR_GENERAL;
    }
    default: return ZK_OK;
  }
}

int obj_textflow_preload(ZkEngineContext* ctx, ZkContentHeader* header, SectionItem* item, DrawRequest* request) {
  if (!ctx || !header || !item || !request) return ZK_ERR_GENERAL;
  DocumentRecord* d = item->document;
  if (!d || header->op_kind != 1) return ZK_ERR_GENERAL;
  // A fixed view shows what the host keeps; nothing is decoded for it.
  if (d->fixed_view == 2) return ZK_OK;
  auto* flow = reinterpret_cast<ZkFlowRecord*>(header);
  CompositionState* state = flow->comp_state;
  if (!state) return ZK_OK;
  if (!state->lines) return ZK_ERR_GENERAL;
  // A placement page runs over the region boxes after the first line's.
  int32_t last = request->last_line;
  if (const auto* placement = static_cast<const ObjectPlacement*>(flow->object_place)) {
    uint32_t start = 0, count = 0;
    if (obj_placement_page(state->lines, placement, request->first_line, &start, &count) != ZK_OK)
      return ZK_ERR_GENERAL;
    if (count > 0) last = objdraw::entry_at(placement, start + count - 1)->last_line;
  }
  for (int32_t n = request->first_line; n <= last; ++n) {
    if (obj_viewer_busy_check(ctx)) return stop(ctx);
    uint32_t index = 0;
    if (lay_lines_find_number(state->lines, n, &index) != ZK_OK) return ZK_ERR_GENERAL;
    auto* line = static_cast<LineRecord*>(eng_ptrarray_get(state->lines, index));
    if (!line) return ZK_ERR_GENERAL;
    for (uint32_t i = 0; i < eng_ptrarray_count(&line->runs.items); ++i) {
      const int rc = obj_node_load_resources(ctx, kInUse, static_cast<ContentNode*>(eng_ptrarray_get(&line->runs.items, i)));
      if (rc == ZK_ERR_ABORTED) return stop(ctx);
      if (rc != ZK_OK) return ZK_ERR_GENERAL;
    }
  }
  // The page's background and its region objects' pictures; one that cannot
  // be decoded is drawn as what stands in for it, not an error here.
  if (ResourceRef* background = flow->image_ref ? flow->image_ref : d->background_resource)
    lay_resource_load(ctx, background, nullptr);
  bool missing = false;
  if (const auto* table = static_cast<const RegionTable*>(flow->region_table)) {
    for (uint32_t k = 0; k < eng_ptrarray_count(&table->records); ++k) {
      auto* record = static_cast<RegionRecord*>(eng_ptrarray_get(&table->records, k));
      if (!record || record->kind != 3) continue;
      auto* object = reinterpret_cast<RegionObjectRecord*>(record);
      if (object->activation != 1) continue;
      if (object->image)
        lay_resource_load(ctx, object->image, nullptr);
      else
        missing = true;
    }
  }
  return missing ? ZK_ERR_GENERAL : ZK_OK;
}
