// Fills of the page drawing: logical rectangles through the writing mode's
// device mapping into the host's rectangle fill.
#include <algorithm>

#include "engine/bvf/zkbvf.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/zkengine.h"
#include "engine/zkhost.h"

int eng_draw_target(ZkEngineContext* ctx, ZkDrawTarget* out) {
  DocumentRecord* d = eng_current_document(ctx);
  if (!out || !d) return ZK_ERR_GENERAL;
  *out = ZkDrawTarget{d->user_value, 1};
  return ZK_OK;
}

int eng_rect_clip(const ZkRect16* clip, ZkRect16* rect) {
  if (!clip || !rect) return 0;
  const int64_t x0 = std::max<int64_t>(rect->x, clip->x);
  const int64_t y0 = std::max<int64_t>(rect->y, clip->y);
  const int64_t x1 = std::min<int64_t>(int64_t{rect->x} + rect->width, int64_t{clip->x} + clip->width);
  const int64_t y1 = std::min<int64_t>(int64_t{rect->y} + rect->height, int64_t{clip->y} + clip->height);
  if (x1 <= x0 || y1 <= y0) return 0;
  *rect = ZkRect16{static_cast<int32_t>(x0), static_cast<int32_t>(y0), static_cast<int32_t>(x1 - x0),
                   static_cast<int32_t>(y1 - y0)};
  return 1;
}

int eng_fill_rect565(ZkEngineContext* ctx, int32_t x, int32_t y, int32_t width, int32_t height, uint16_t colour) {
  SectionItem* item = eng_current_item(ctx);
  ZkDrawTarget target{};
  if (!item || eng_draw_target(ctx, &target) != ZK_OK || !target.handle) return ZK_ERR_GENERAL;
  if (width < 1 || height < 1) return ZK_OK;
  const XswPoint at = xsw_point(eng_saturate16(int64_t{x} + item->origin[0]), eng_saturate16(int64_t{y} + item->origin[1]));
  const XswPoint size = xsw_point(eng_saturate16(width), eng_saturate16(height));
  return xsw_fill_rect(at, size, colour, &target) == 0 ? ZK_OK : ZK_ERR_GENERAL;
}

namespace {

int device_rect(ZkEngineContext* ctx, const ZkRect16* r, ZkPoint16* tl, ZkPoint16* br) {
  const uint32_t origin = bvf_pack16(eng_saturate16(r->x), eng_saturate16(r->y));
  return eng_rect_to_device(ctx, origin, r->width, r->height, tl, br);
}

}  // namespace

int eng_fill_device_rect(ZkEngineContext* ctx, const ZkRect16* logical, uint16_t colour) {
  if (!logical) return ZK_ERR_GENERAL;
  if (logical->width < 1 || logical->height < 1) return ZK_OK;
  ZkPoint16 tl{}, br{};
  if (device_rect(ctx, logical, &tl, &br) != ZK_OK) return ZK_ERR_GENERAL;
  return eng_fill_rect565(ctx, tl.x, tl.y, br.x - tl.x + 1, br.y - tl.y + 1, colour);
}

int eng_fill_slanted_rect(ZkEngineContext* ctx, const ZkRect16* logical, uint16_t colour, int32_t slant) {
  if (!logical) return ZK_ERR_GENERAL;
  if (logical->width < 1 || logical->height < 1) return ZK_OK;
  ZkPoint16 tl{}, br{};
  if (device_rect(ctx, logical, &tl, &br) != ZK_OK) return ZK_ERR_GENERAL;
  return bvf_canvas_draw_quad(ctx, bvf_pack16(tl.x, tl.y), bvf_pack16(br.x - tl.x + 1, br.y - tl.y + 1), colour,
                              slant);
}

int eng_view_clear(ZkEngineContext* ctx, uint16_t colour) {
  SectionItem* item = eng_current_item(ctx);
  if (!item) return ZK_ERR_GENERAL;
  const ZkRect16 area{item->area[0], item->area[1], item->area[2], item->area[3]};
  return eng_fill_device_rect(ctx, &area, colour);
}

int eng_flow_paint_background(ZkEngineContext* ctx, ZkFlowRecord*, const uint8_t* rgb) {
  if (!rgb) return ZK_ERR_GENERAL;
  return eng_view_clear(ctx, eng_rgb565(rgb[0], rgb[1], rgb[2]));
}
