// Device lines of the run drawing.
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkhost.h"

int obj_draw_device_line(ZkEngineContext* ctx, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint16_t colour) {
  SectionItem* item = eng_current_item(ctx);
  ZkDrawTarget target{};
  if (!item || eng_draw_target(ctx, &target) != ZK_OK) return ZK_ERR_GENERAL;
  const int16_t ox = item->origin[0], oy = item->origin[1];
  const XswPoint from = xsw_point(eng_saturate16(int64_t{x0} + ox), eng_saturate16(int64_t{y0} + oy));
  const XswPoint to = xsw_point(eng_saturate16(int64_t{x1} + ox), eng_saturate16(int64_t{y1} + oy));
  return xsw_draw_line(from, to, colour, &target) == 0 ? ZK_OK : ZK_ERR_GENERAL;
}
