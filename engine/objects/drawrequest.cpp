// Draw requests and the entries that render, draw and redraw pages.
#include "engine/base/zkbase.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"

// Builds the request that says which lines of a page are drawn, and carries it through the flow's
// render or draw operation. Rendering resets resource levels and preloads first; drawing stops a
// running page object, draws, restarts it and then tells the host about its objects. A redraw
// makes its own request and ends in the same draw entry, unless a running animation takes it over.
// A redraw of single runs marks them and switches document flags for the length of the draw, then
// puts both back.
int obj_region_init(DrawRequest* request, int32_t first_line, int16_t clip_start, int32_t last_line, int16_t clip_end,
                    int16_t block_shift, int32_t writing_mode, int32_t paint, int32_t refetch) {
  if (!request) return ZK_ERR_ARGUMENT;
  request->first_line = first_line;
  request->last_line = last_line;
  request->clip_start = clip_start;
  request->clip_end = clip_end;
  request->block_shift = block_shift;
  request->writing_mode = writing_mode;
  request->paint = paint;
  request->refetch = refetch;
  for (int16_t& v : request->from_point) v = kDrawUnset;
  for (int16_t& v : request->from_clip) v = kDrawUnset;
  for (int16_t& v : request->to_point) v = kDrawUnset;
  for (int16_t& v : request->to_clip) v = kDrawUnset;
  request->flags = 0;
  return ZK_OK;
}

int obj_textflow_default_request(ZkEngineContext*, SectionItem* item, DrawRequest* out, int16_t block_shift,
                                 int32_t writing_mode) {
  if (!item || !out) return ZK_ERR_ARGUMENT;
  // Paint is on and refetch off, over the item's full line range; the item's clip values are
  // narrowed to 16 bits here.
  return obj_region_init(out, item->first_line, static_cast<int16_t>(item->clip_start), item->last_line,
                         static_cast<int16_t>(item->clip_end), block_shift, writing_mode, 1, 0);
}

int obj_flow_render(ZkEngineContext* ctx, ZkContentHeader* flow, SectionItem* item, DrawRequest* request) {
  if (!flow || !item || !request) return ZK_ERR_ARGUMENT;
  DocumentRecord* d = item->document;
  if (!d) return ZK_ERR_GENERAL;
  // The order matters: levels are reset before the preload, and the preload precedes the render. A
  // failure in the first two steps becomes ZK_ERR_GENERAL, while the render's own code is returned
  // unchanged.
  if (lay_resource_levels_reset(ctx, item, &d->resources, request) != ZK_OK) return ZK_ERR_GENERAL;
  if (flow_op_preload(ctx, flow, item, request) != ZK_OK) return ZK_ERR_GENERAL;
  return flow_op_render(ctx, flow, item, request);
}

int obj_textflow_render(ZkEngineContext* ctx, ZkContentHeader* flow, SectionItem* item, DrawRequest* request) {
  if (!ctx || !flow || !item || !request) return ZK_ERR_ARGUMENT;
  ViewerRecord* viewer = ctx->globals ? ctx->globals->viewer : nullptr;
  if (!viewer || !item->document) return ZK_ERR_GENERAL;
  // A busy viewer draws nothing. The caller gets only ZK_ERR_GENERAL, so abort_status is what
  // tells an abort from a real failure.
  if (obj_viewer_busy_check(ctx)) {
    viewer->abort_status = ZK_ERR_ABORTED;
    return ZK_ERR_GENERAL;
  }
  // Overrides whatever the caller put in the request, and stays set after the call.
  request->refetch = 1;
  if (obj_flow_draw(ctx, flow, item, request) != ZK_OK) return ZK_ERR_GENERAL;
  // An exact comparison, not a bit test as elsewhere, and reached only after a successful draw.
  if (flow->op_kind == 2) {
    item->shown_state_a = 1;
    item->shown_state_b = 1;
  }
  return ZK_OK;
}

int obj_flow_draw(ZkEngineContext* ctx, ZkContentHeader* flow, SectionItem* item, DrawRequest* request) {
  if (!ctx || !flow || !item || !request) return ZK_ERR_ARGUMENT;
  DocumentRecord* d = item->document;
  if (!d || !ctx->globals || !ctx->globals->viewer) return ZK_ERR_GENERAL;
  // A page-bound object that runs is stopped while its page is drawn.
  PageObject* running = static_cast<PageObject*>(d->page_object);
  const bool painting = (d->display_flags & 1) && d->painting_suspended == 0;
  const bool bracket = painting && running && running->state == kPageObjectRunning;
  if (bracket) cmd_object_stop(ctx, running);
  // The result is held back so that a stopped object is started again even when the draw failed.
  int rc = flow_op_draw(ctx, flow, item, request);
  if (bracket) cmd_object_start(ctx, running);
  if (rc != ZK_OK) return rc;
  // Only a painted page tells the host which of its objects are still
  // shown; a request that only records its range reaches no host.
  if (painting && request->paint != 0 && d->host_objects && lay_objects_notify_host(ctx, d->host_objects) != ZK_OK)
    return ZK_ERR_GENERAL;
  return ZK_OK;
}

int obj_item_redraw(ZkEngineContext* ctx, SectionItem* item, int16_t block_shift, int32_t writing_mode) {
  if (!item || !item->document) return ZK_ERR_GENERAL;
  DocumentRecord* d = item->document;
  // A document with no content and no items has nothing to redraw, which counts as success even
  // without a flow.
  if (d->content_kind == 0 && d->item_count == 0) return ZK_OK;
  auto* flow = static_cast<ZkContentHeader*>(item->flow);
  if (!flow) return ZK_ERR_GENERAL;
  // The animation path takes only the item; block_shift and writing_mode have no effect there.
  if (d->animation_running == 1 && (flow->op_kind & 8)) return obj_imgflow_animation_redraw(ctx, item);
  DrawRequest request{};
  if (int rc = flow_op_default_request(ctx, item, &request, block_shift, writing_mode); rc != ZK_OK) return rc;
  return obj_flow_draw(ctx, flow, item, &request) == ZK_OK ? ZK_OK : ZK_ERR_GENERAL;
}

namespace {

void mark_runs(ZkPtrArray* runs, int32_t mark) {
  if (!runs) return;
  for (uint32_t i = 0; i < eng_ptrarray_count(runs); ++i)
    if (auto* run = static_cast<ContentNode*>(eng_ptrarray_get(runs, i))) run->dirty = mark;
}

}  // namespace

int obj_redraw_runs(ZkEngineContext* ctx, DocumentRecord* document, int16_t block_shift, int32_t writing_mode,
                    ZkPtrArray* runs) {
  if (!document || !document->items || document->current_index < 0 || document->current_index >= document->item_count)
    return ZK_ERR_GENERAL;
  SectionItem* item = document->items[document->current_index];
  auto* flow = item ? static_cast<ZkContentHeader*>(item->flow) : nullptr;
  if (!flow) return ZK_ERR_GENERAL;
  // Redraws the whole item and ignores the run list. It returns before the host list is muted, so
  // nothing needs restoring.
  if (document->simple_layout != 0) return obj_item_redraw(ctx, item, block_shift, writing_mode);
  // A redraw of some runs draws none of the page's host objects: the host
  // must not hear that they went.
  HostObjectList* objects = document->host_objects;
  // From here on each return has to call enable() first, or the host list stays muted after the
  // redraw.
  if (objects) objects->notify_enabled = 0;
  auto enable = [objects] {
    if (objects) objects->notify_enabled = 1;
  };
  if (flow->op_kind & 1) {
    // Runs cannot be repainted over a transparent background picture.
    const ResourceRef* image = reinterpret_cast<ZkFlowRecord*>(flow)->image_ref;
    if (image && image->data && image->data->key != -1 && image->data->half != 0) {
      // The whole item is redrawn with a shift of 0 and the document's own writing mode, not with
      // the arguments.
      const int rc = obj_item_redraw(ctx, item, 0, document->writing_mode);
      enable();
      return rc == ZK_OK ? ZK_OK : ZK_ERR_GENERAL;
    }
  }
  const uint16_t saved = document->redraw_flags;
  // Assigned rather than combined, so that bits already set, such as one that skips runs, do not
  // act on this draw.
  document->redraw_flags = OBJ_REDRAW_DIRTY_RUNS | OBJ_REDRAW_NO_BACKGROUND;
  mark_runs(runs, 1);
  DrawRequest request{};
  obj_region_init(&request, item->first_line, static_cast<int16_t>(item->clip_start), item->last_line,
                  static_cast<int16_t>(item->clip_end), block_shift, writing_mode, 1, 0);
  int rc = obj_flow_draw(ctx, flow, item, &request);
  document->redraw_flags = saved;
  // The line walk clears the mark of runs it draws; this also clears runs it never reached, so
  // that no stale mark stays behind. A null list marks and clears nothing.
  mark_runs(runs, 0);
  enable();
  return rc == ZK_OK ? ZK_OK : ZK_ERR_GENERAL;
}
