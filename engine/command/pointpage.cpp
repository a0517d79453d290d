// Whether a point of the view lies on the current page item.
#include "engine/command/viewcheck.h"
#include "engine/markup/zkmarkup.h"

int32_t cmd_point_in_page(ZkEngineContext* ctx, ViewerRecord* viewer, int16_t x, int16_t y, int32_t* inside) {
  if (!zkcmd::is_view(viewer)) return ZK_ERR_WRONG_TYPE;
  return zkcmd::run_on_view(viewer, [&]() -> int32_t {
    if (!inside) return ZK_ERR_ARGUMENT;
    *inside = 1;
    SectionItem* item = zkcmd::current_item(viewer);
    if (!item) return ZK_ERR_GENERAL;
    const int32_t px = int32_t{x} - item->origin[0], py = int32_t{y} - item->origin[1];
    // A composed flow with a page box: the box decides, in layout terms.
    auto* flow = static_cast<ZkContentHeader*>(item->flow);
    const auto* table = flow && flow->op_kind == 1 ? static_cast<const RegionTable*>(
                                                         reinterpret_cast<ZkFlowRecord*>(flow)->region_table)
                                                   : nullptr;
    if (table) {
      int16_t box[4]{};
      uint32_t logical = 0;
      const uint32_t device = uint32_t(uint16_t(eng_saturate16(px))) | uint32_t(uint16_t(eng_saturate16(py))) << 16;
      if (lay_flow_page_box(ctx, reinterpret_cast<ZkFlowRecord*>(flow), box) != ZK_OK ||
          eng_device_to_logical_point(ctx, device, &logical) != ZK_OK)
        return ZK_ERR_GENERAL;
      const int32_t lx = int16_t(logical & 0xFFFF), ly = int16_t(logical >> 16);
      if (lx < box[0] || lx >= int32_t{box[0]} + box[2] || ly < box[1] || ly >= int32_t{box[1]} + box[3]) {
        *inside = 0;
        return ZK_OK;
      }
    }
    // Widened: a rectangle at the edge of the 16-bit range must not wrap.
    const int32_t left = item->x, top = item->y;
    if (px < left || px > left + int32_t{item->width} - 1 || py < top || py > top + int32_t{item->height} - 1)
      *inside = 0;
    return ZK_OK;
  });
}
