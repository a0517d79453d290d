// Whether a point of the view lies on the current page item.
#include "engine/command/viewcheck.h"
#include "engine/markup/zkmarkup.h"

int32_t cmd_point_in_page(ZkEngineContext*, ViewerRecord* viewer, int16_t x, int16_t y, int32_t* inside) {
  if (!zkcmd::is_view(viewer)) return ZK_ERR_WRONG_TYPE;
  return zkcmd::run_on_view(viewer, [&]() -> int32_t {
    if (!inside) return ZK_ERR_ARGUMENT;
    *inside = 1;
    const SectionItem* item = zkcmd::current_item(viewer);
    if (!item) return ZK_ERR_GENERAL;
    const int32_t px = int32_t{x} - item->origin[0], py = int32_t{y} - item->origin[1];
    // Widened: a rectangle at the edge of the 16-bit range must not wrap.
    const int32_t left = item->x, top = item->y;
    if (px < left || px > left + int32_t{item->width} - 1 || py < top || py > top + int32_t{item->height} - 1)
      *inside = 0;
    return ZK_OK;
  });
}
