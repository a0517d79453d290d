// Visiting the tiles of a tiled image that meet a rectangle.
#include "engine/compose/zkcompose.h"
#include "engine/objects/zkobjects.h"
#include "engine/command/zkcommand.h"
#include "engine/zkengine.h"

int eng_tiles_for_each(ZkEngineContext* ctx, DocumentRecord* d, TiledImage* image, const ZkRect16* rect,
                       ZkTileOperation operation, void* data) {
  if (!ctx || !ctx->globals || !image || !rect || !operation) return ZK_ERR_GENERAL;
  if (int r = lay_tile_grid_build(ctx, d, image)) return r;
  if (rect->width <= 0 || rect->height <= 0) return ZK_OK;
  const int64_t x0 = rect->x, y0 = rect->y, x1 = x0 + rect->width, y1 = y0 + rect->height;
  // Only the columns and rows the rectangle can meet are visited.
  const int64_t stw = image->scaled_tile_width, sth = image->scaled_tile_height;
  auto first_index = [](int64_t from, int64_t step, uint32_t count) -> uint32_t {
    if (from <= 0) return 0;
    const int64_t i = from / step;
    return i >= count ? count - 1 : static_cast<uint32_t>(i);
  };
  for (uint32_t row = first_index(y0, sth, image->rows); row < image->rows; ++row) {
    if (int64_t(row) * sth >= y1) break;
    for (uint32_t c = first_index(x0, stw, image->columns); c < image->columns; ++c) {
      if (int64_t(c) * stw >= x1) break;
      if (obj_viewer_busy_check(ctx)) {
        if (ctx->globals->viewer) ctx->globals->viewer->abort_status = ZK_ERR_ABORTED;
        return ZK_ERR_GENERAL;
      }
      const ZkRect16 t = lay_tile_rect(image, c, row);
      const int64_t ix0 = x0 > t.x ? x0 : t.x, iy0 = y0 > t.y ? y0 : t.y;
      const int64_t ix1 = x1 < int64_t(t.x) + t.width ? x1 : int64_t(t.x) + t.width;
      const int64_t iy1 = y1 < int64_t(t.y) + t.height ? y1 : int64_t(t.y) + t.height;
      if (ix1 <= ix0 || iy1 <= iy0) continue;
      const ZkRect16 hit{int32_t(ix0), int32_t(iy0), int32_t(ix1 - ix0), int32_t(iy1 - iy0)};
      if (int r = operation(ctx, image, c, row, &t, &hit, data)) return r;
    }
  }
  return ZK_OK;
}

