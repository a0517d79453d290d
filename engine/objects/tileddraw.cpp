// Tiled pictures drawn tile by tile through the image draw: each tile is
// placed in the picture's own pixel axes from the picture's device corner.
#include <algorithm>

#include "engine/compose/zkcompose.h"
#include "engine/objects/drawing.h"
#include "engine/objects/zkobjects.h"

namespace {

// Carries through eng_tiles_for_each the two values draw_one needs and the tile callback does not
// receive. It lives on the stack of obj_draw_tiled_image, so it is valid only while that call
// runs.
struct TileWalk {
  DocumentRecord* document;
  ZkPoint16 origin;  // the picture's device top-left
};

int draw_one(ZkEngineContext* ctx, TiledImage* image, uint32_t column, uint32_t row, const ZkRect16* tile,
             const ZkRect16* hit, void* data) {
  auto* walk = static_cast<TileWalk*>(data);
  if (!image->grid || !image->grid[column]) return ZK_ERR_GENERAL;
  return obj_draw_tile(ctx, image->grid[column][row], walk->document, walk->origin, objdraw::pack(tile->x, tile->y),
                       hit);
}

}  // namespace

int obj_draw_tile(ZkEngineContext* ctx, ResourceRef* tile, DocumentRecord* document, ZkPoint16 picture_origin,
                  uint32_t tile_origin, const ZkRect16* tile_clip) {
  if (!ctx || !tile || !document || !tile_clip) return ZK_ERR_GENERAL;
  BlendBuffer* image = lay_resource_load(ctx, tile, nullptr);
  if (!image) return ZK_ERR_GENERAL;
  // The tile offset and the tile clip are both relative to the picture's corner, so the same
  // origin is added to each. With the picture at (100, 50), a tile at (256, 0) is drawn at (356,
  // 50). The clip sums are made in 64 bits and saturated, so a far-off clip pins to the limit
  // instead of wrapping round.
  const int64_t x = int64_t{picture_origin.x} + objdraw::low(tile_origin);
  const int64_t y = int64_t{picture_origin.y} + objdraw::high(tile_origin);
  const ZkRect16 clip{eng_saturate16(int64_t{picture_origin.x} + tile_clip->x),
                      eng_saturate16(int64_t{picture_origin.y} + tile_clip->y), tile_clip->width, tile_clip->height};
  // A double_size image is drawn at twice its stored pixels: 128 by 64 stored gives a target of
  // 256 by 128.
  const int64_t scale = image->double_size ? 2 : 1;
  const uint32_t size = objdraw::pack(image->width * scale, image->height * scale);
  ObjImageParams params{};
  if (obj_image_params_init(&params, document, &size) != ZK_OK) return ZK_ERR_GENERAL;
  return obj_draw_image(ctx, image, &clip, objdraw::pack(x, y), &params);
}

int obj_draw_tiled_image(ZkEngineContext* ctx, DocumentRecord* document, TiledImage* image, uint32_t point,
                         const ZkRect16* box) {
  if (!ctx || !document || !image || !box) return ZK_ERR_GENERAL;
  uint32_t logical = 0;
  if (eng_size_to_logical(document->writing_mode, objdraw::pack(image->scaled_width, image->scaled_height),
                          &logical) != ZK_OK)
    return ZK_ERR_GENERAL;
  TileWalk walk{document, {}};
  // Negative logical sizes are raised to 0 first. Only the first device corner is kept, because
  // every tile is placed from it.
  if (eng_rect_to_device(ctx, point, std::max<int32_t>(objdraw::low(logical), 0),
                         std::max<int32_t>(objdraw::high(logical), 0), &walk.origin, nullptr) != ZK_OK)
    return ZK_ERR_GENERAL;
  return eng_tiles_for_each(ctx, document, image, box, draw_one, &walk);
}
