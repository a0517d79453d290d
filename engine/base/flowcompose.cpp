// The drivers that compose a flow's blocks (or a fixed-layout book's pages)
// into its composition state through the composition layer.
#include <algorithm>

#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkengine.h"

namespace {

bool is_text(const ZkFlowRecord* f) { return f && (f->header.kind_flags & 1); }

int failure(int code) { return code == ZK_ERR_NO_MEMORY ? ZK_ERR_NO_MEMORY : ZK_ERR_GENERAL; }

bool aborted(ZkEngineContext* ctx) {
  if (obj_viewer_busy_check(ctx) == 0) return false;
  if (ctx->globals->viewer) ctx->globals->viewer->abort_status = ZK_ERR_ABORTED;
  return true;
}

}  // namespace

int32_t eng_flow_compose_block(ZkEngineContext* ctx, ZkFlowRecord* f, uint16_t index, int32_t extent,
                               const void* style) {
  DocumentRecord* d = eng_current_document(ctx);
  if (!d || !is_text(f) || !f->comp_state) return ZK_ERR_GENERAL;
  CompositionState* st = f->comp_state;
  BlockRecord* b = eng_flow_block_at(ctx, f, index);
  if (!b) return ZK_ERR_GENERAL;
  int64_t left = std::max<int32_t>(extent, 0);
  if (!b->loaded) {
    int32_t used = lay_block_compose(ctx, st, b, static_cast<int32_t>(left), style);
    if (used < 0) return failure(used);
    b->loaded = 1;
    left = std::max<int64_t>(left - used, 0);
  }
  // A page that holds only an object is scaled so that the object fits.
  ZkPtrArray* lines = st->lines;
  if (d->fit_objects && lines && lines->items && lines->count == 1 &&
      lay_line_is_object(ctx, static_cast<LineRecord*>(lines->items[0])) == 1) {
    if (lay_page_fit_object(ctx, d, st) != ZK_OK) return ZK_ERR_GENERAL;
    if (f->object_place && lay_objplace_run(ctx, d, f->object_place) != ZK_OK) return ZK_ERR_GENERAL;
  }
  return static_cast<int32_t>(left);
}

int eng_flow_compose(ZkEngineContext* ctx, uint16_t start, ZkFlowRecord* f, int32_t extent, const void* style) {
  DocumentRecord* d = eng_current_document(ctx);
  if (!d || !is_text(f)) return ZK_ERR_GENERAL;
  CompositionState* st = f->comp_state;
  if (!st) {
    st = lay_compstate_alloc(ctx);
    if (!st) return ZK_ERR_NO_MEMORY;
    if (int r = lay_compstate_init(ctx, st); r != ZK_OK) {
      eng_pool_free(&ctx->globals->pool, st);
      return failure(r);
    }
    st->flow = f;
    st->current_block = start ? start : 1;
    f->comp_state = st;
  }
  // The base style: the flow's metrics (placed objects bring their own)
  // over the given font, else the document's default font.
  {
    const bool placed = f->object_place != nullptr;
    FontRecord defaults;
    eng_font_desc_init(ctx, &defaults);
    eng_font_take_page_colours(d, &defaults);
    const FontRecord* font = style ? static_cast<const FontRecord*>(style) : &defaults;
    StyleState base;
    int r = lay_style_init(ctx, &base, static_cast<int16_t>(placed ? 0 : f->base_metrics[0]), 0, 0,
                           static_cast<int16_t>(placed ? 0 : f->base_metrics[1]), 0, -1, font, 0, 0);
    if (r != ZK_OK) return failure(r);
    if (lay_style_push(ctx, st, &base, nullptr) != ZK_OK) {
      lay_style_release_refs(ctx, &base);
      return ZK_ERR_GENERAL;
    }
  }

  uint32_t saved[3] = {f->colours[0], f->colours[1], f->colours[2]};
  int r = ZK_OK;
  if (f->layer_set && lay_layerset_colours(ctx, f->layer_set, f->colours) != ZK_OK) r = ZK_ERR_GENERAL;
  if (r == ZK_OK && d->content_kind == 1) {
    while (extent > 0 && st->current_block >= 1 && st->current_block <= f->block_count) {
      if (aborted(ctx)) {
        r = ZK_ERR_GENERAL;
        break;
      }
      uint16_t k = st->current_block;
      int32_t left = eng_flow_compose_block(ctx, f, k, extent, style);
      if (left < 0) {
        r = failure(left);
        break;
      }
      extent = left;
      st->current_block = static_cast<uint16_t>(k + 1);
      BlockRecord* b = eng_flow_block_at(ctx, f, k);
      if (b && (b->flags & 2)) break;  // a page group ends here
      if (lay_float_page_full(ctx, st) == 1) break;
    }
  } else if (r == ZK_OK && d->content_kind == 2) {
    for (;;) {
      if (aborted(ctx)) {
        r = ZK_ERR_GENERAL;
        break;
      }
      int q = eng_flow_compose_fixed(ctx, f, st, style, &extent);
      if (q < 0) {
        r = failure(q);
        break;
      }
      if (q == 1) break;
    }
  } else if (r == ZK_OK) {
    r = ZK_ERR_GENERAL;
  }
  std::copy(saved, saved + 3, f->colours);
  return r;
}
