// The tile grid of a tiled image: one resource per tile, made once, and
// the per-tile operations the tile iteration applies to a rectangle.
#include <cstring>

#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkengine.h"
#include "engine/zkhost.h"

namespace {

// Creates one resource per tile of a large image and applies operations to the tiles a rectangle
// touches. lay_tile_grid_build comes first: it registers the parts, makes the references and
// stores them by column, then row. Most later calls pack their arguments into a small struct and
// pass it with an op_ function to eng_tiles_for_each, which supplies column, row, the tile's
// rectangle and the part that was hit. The references belong to the document's resource list, and
// each points back to its image through spare_ptr.
ZkMemPool* pool_of(ZkEngineContext* ctx) { return &ctx->globals->pool; }

// The viewer's abort status is set only if there is a viewer, but the caller is told to stop in
// either case.
bool aborted(ZkEngineContext* ctx) {
  if (!obj_viewer_busy_check(ctx)) return false;
  if (ctx->globals->viewer) ctx->globals->viewer->abort_status = ZK_ERR_ABORTED;
  return true;
}

// Real and scaled extent of a column (or row): the last one is what is left.
int32_t real_extent(int32_t size, int32_t tile, uint32_t index, uint32_t count) {
  // count must be at least 1. A size of 1000 in tiles of 256 makes 4 columns, the last 1000 - 3 *
  // 256 = 232 wide.
  return index + 1 < count ? tile : size - int32_t(count - 1) * tile;
}
int32_t scaled_extent(int32_t size, int32_t tile, int32_t scaled_tile, uint32_t index, uint32_t count) {
  if (index + 1 < count) return scaled_tile;
  const int64_t last = real_extent(size, tile, index, count);
  // Rounds to nearest by adding half a tile before dividing. With tile 256 scaled to 128, a last
  // column of 233 gives (29824 + 128) / 256 = 117. The result is kept at 1 or more so that a thin
  // last tile does not vanish.
  const int64_t v = (last * scaled_tile + tile / 2) / tile;
  return static_cast<int32_t>(v < 1 ? 1 : v);
}

// A missing grid or column gives null, but the indices themselves are not checked and must lie
// within columns and rows.
ResourceRef* tile_at(const TiledImage* image, uint32_t column, uint32_t row) {
  return image->grid && image->grid[column] ? image->grid[column][row] : nullptr;
}

void free_grid(ZkEngineContext* ctx, DocumentRecord* d, TiledImage* image) {
  if (!image->grid) return;
  for (uint32_t c = 0; c < image->columns; ++c) {
    // A build that stopped halfway leaves null columns and null tiles, because both levels are
    // allocated zeroed; this loop depends on that.
    if (!image->grid[c]) continue;
    for (uint32_t r = 0; r < image->rows; ++r)
      if (ResourceRef* t = image->grid[c][r]) {
        // The links back to the image are cleared before the release, since the reference may be
        // gone afterwards.
        t->spare_ptr = nullptr;
        if (t->base) t->base->spare_ptr = nullptr;
        lay_resource_release(ctx, &d->resources, t);
      }
    eng_pool_free(pool_of(ctx), image->grid[c]);
  }
  eng_pool_free(pool_of(ctx), image->grid);
  image->grid = nullptr;
}

// The base's part table lets the tile names reach their bytes; slot 0 is
// unused because tiles are numbered from 1.
int register_parts(ZkEngineContext* ctx, const TiledImage* image, uint32_t tiles) {
  // Each slot has four 32-bit words and tile 1 starts at word 4. Entries without tile data stay
  // zero from the calloc.
  auto* values = static_cast<uint32_t*>(eng_pool_calloc(pool_of(ctx), tiles + 1, 4 * sizeof(uint32_t)));
  if (!values) return ZK_ERR_NO_MEMORY;
  for (uint32_t i = 0; i < tiles; ++i)
    if (image->tiles && image->tiles[i]) std::memcpy(values + 4 * (i + 1), image->tiles[i], 4 * sizeof(uint32_t));
  int r = eng_div_part_table_add(ctx, image->name, tiles + 1, values);
  eng_pool_free(pool_of(ctx), values);
  return r;
}

// Lets each failing step tear down the partial grid and return its code in one statement. Safe to
// call before the grid exists, as free_grid then returns at once.
int build_failure(ZkEngineContext* ctx, DocumentRecord* d, TiledImage* image, int code) {
  free_grid(ctx, d, image);
  if (code == ZK_ERR_NO_MEMORY) ctx->globals->last_error = ZK_ERR_NO_MEMORY;
  return code;
}

}  // namespace

// The rectangle in scaled image coordinates. For an image 1000 wide with tiles of 256 scaled to
// 128, column 3 starts at 384 and is 116 wide.
ZkRect16 lay_tile_rect(const TiledImage* image, uint32_t column, uint32_t row) {
  return ZkRect16{int32_t(column) * image->scaled_tile_width, int32_t(row) * image->scaled_tile_height,
                  scaled_extent(image->width, image->tile_width, image->scaled_tile_width, column, image->columns),
                  scaled_extent(image->height, image->tile_height, image->scaled_tile_height, row, image->rows)};
}

int lay_tile_grid_build(ZkEngineContext* ctx, DocumentRecord* d, TiledImage* image) {
  if (!ctx || !ctx->globals || !d || !image || !image->name) return ZK_ERR_GENERAL;
  if (image->built) return ZK_OK;
  const uint32_t tiles = uint32_t(image->columns) * image->rows;
  if (tiles == 0 || tiles > kMigMaxTiles) return ZK_ERR_GENERAL;
  // Must precede any use of a tile name, because the names reach their bytes through this table.
  if (int r = register_parts(ctx, image, tiles)) return build_failure(ctx, d, image, r);
  uint8_t depth = 0, type = 0;
  char* first = nullptr;
  // In mode 0 depth and type are read once from tile 1 and used for all tiles; in other modes both
  // stay 0.
  if (image->mode == 0) {
    if (eng_name_make_div(ctx, image->name, 1, &first) != ZK_OK) return build_failure(ctx, d, image, ZK_ERR_NO_MEMORY);
    int32_t w = 0, h = 0;
    int r = obj_png_size(ctx, first, &w, &h, &depth, &type);
    eng_pool_free(pool_of(ctx), first);
    if (r != ZK_OK) return build_failure(ctx, d, image, r);
  }
  image->grid = static_cast<ResourceRef***>(eng_pool_calloc(pool_of(ctx), image->columns, sizeof(ResourceRef**)));
  if (!image->grid) return build_failure(ctx, d, image, ZK_ERR_NO_MEMORY);
  for (uint32_t c = 0; c < image->columns; ++c) {
    image->grid[c] = static_cast<ResourceRef**>(eng_pool_calloc(pool_of(ctx), image->rows, sizeof(ResourceRef*)));
    if (!image->grid[c]) return build_failure(ctx, d, image, ZK_ERR_NO_MEMORY);
  }
  for (uint32_t row = 0; row < image->rows; ++row) {
    if (aborted(ctx)) return build_failure(ctx, d, image, ZK_ERR_GENERAL);
    for (uint32_t c = 0; c < image->columns; ++c) {
      if (aborted(ctx)) return build_failure(ctx, d, image, ZK_ERR_GENERAL);
      char* name = nullptr;
      // Tiles are numbered row by row from 1, although the grid is indexed by column first: with 4
      // columns, row 1 and column 2 give number 7.
      const uint32_t number = row * image->columns + c + 1;
      if (eng_name_make_div(ctx, image->name, static_cast<uint16_t>(number), &name) != ZK_OK)
        return build_failure(ctx, d, image, ZK_ERR_NO_MEMORY);
      const int32_t rw = real_extent(image->width, image->tile_width, c, image->columns);
      const int32_t rh = real_extent(image->height, image->tile_height, row, image->rows);
      const ZkRect16 scaled = lay_tile_rect(image, c, row);
      // Cleared for each tile, so that the failure test below sees only an error raised while
      // making this one.
      ctx->globals->list_error = 0;
      int32_t fresh = 0;
      ResourceRef* base = lay_imageref_create_sized(ctx, &d->resources, name, 0, lay_pack_size(rw, rh),
                                                    lay_pack_size(rw, rh), depth, type, 0, image->mode, nullptr,
                                                    nullptr, 0, 1, &fresh);
      ResourceRef* tile = base;
      // A tile whose scaled size equals its real size uses the base directly; only others need a
      // derived reference.
      if (base && (scaled.width != rw || scaled.height != rh)) {
        const ZkRatio ra{scaled.width, rw}, rb{scaled.height, rh};
        tile = lay_imageref_create_scaled(ctx, &d->resources, name, 0, &ra, &rb, 0, image->mode, 0);
        // The derived tile holds its base; the grid holds only the tile.
        lay_resource_release(ctx, &d->resources, base);
      }
      eng_pool_free(pool_of(ctx), name);
      if (!tile) {
        const bool memory = ctx->globals->last_error == ZK_ERR_NO_MEMORY;
        // Reported as out of memory only when last_error says so and no list error was raised for
        // this tile.
        return build_failure(ctx, d, image, memory && !ctx->globals->list_error ? ZK_ERR_NO_MEMORY : ZK_ERR_GENERAL);
      }
      tile->spare_ptr = image;
      if (tile->base) tile->base->spare_ptr = image;
      image->grid[c][row] = tile;
    }
  }
  // Set only once every tile is in place, so a failed build can be tried again and a finished one
  // is not repeated.
  image->built = 1;
  return ZK_OK;
}

namespace {

struct LevelData {
  int32_t level;
};

int op_load(ZkEngineContext* ctx, TiledImage* image, uint32_t c, uint32_t r, const ZkRect16*, const ZkRect16*,
            void*) {
  ResourceRef* t = tile_at(image, c, r);
  if (!t) return ZK_ERR_GENERAL;
  // An earlier out-of-memory mark is removed so that the load starts from a clean status.
  if (t->status == ZK_ERR_NO_MEMORY) t->status = ZK_OK;
  if (lay_resource_load(ctx, t, nullptr)) return ZK_OK;
  ctx->globals->last_error = ZK_ERR_NO_MEMORY;
  return ZK_ERR_NO_MEMORY;
}

// Loads a tile that has a base, with up to four attempts and an eviction after each of the first
// three failures. Giving up early returns ZK_ERR_GENERAL, while four failed loads return
// ZK_ERR_NO_MEMORY.
int op_load_retry(ZkEngineContext* ctx, TiledImage* image, uint32_t c, uint32_t r, const ZkRect16*,
                  const ZkRect16*, void*) {
  ResourceRef* t = tile_at(image, c, r);
  if (!t || !t->base) return ZK_ERR_GENERAL;
  DocumentRecord* d = eng_current_document(ctx);
  uint32_t reserved = 0;
  eng_pool_reserve(ctx, t->level, kDecodeReserve, &reserved);
  for (int attempt = 0; attempt < 4; ++attempt) {
    if (lay_resource_load(ctx, t, nullptr)) return ZK_OK;
    uint32_t evicted = 0;
    if (attempt == 3) break;
    // If nothing could be evicted, another attempt would meet the same shortage, so the tile is
    // marked and the loop ends.
    if (!d || lay_resource_min_level(ctx, &d->resources, t->level, &evicted) != ZK_OK || !evicted) {
      t->status = ZK_ERR_NO_MEMORY;
      return ZK_ERR_GENERAL;
    }
  }
  return ZK_ERR_NO_MEMORY;
}

int op_level(ZkEngineContext*, TiledImage* image, uint32_t c, uint32_t r, const ZkRect16*, const ZkRect16*,
             void* data) {
  ResourceRef* t = tile_at(image, c, r);
  if (!t) return ZK_ERR_GENERAL;
  lay_resource_mark(t, static_cast<int16_t>(static_cast<LevelData*>(data)->level));
  return ZK_OK;
}

struct FlagData {
  uint32_t* out;
  bool ready;  // image object present, not pixels
};

int op_test(ZkEngineContext*, TiledImage* image, uint32_t c, uint32_t r, const ZkRect16*, const ZkRect16*,
            void* data) {
  auto* f = static_cast<FlagData*>(data);
  ResourceRef* t = tile_at(image, c, r);
  // With ready set, existing tile data is enough; otherwise it must also have pixels and a key
  // other than -1.
  const bool ok = t && t->data && (f->ready || (t->data->key != -1 && t->data->pixels));
  if (!ok) {
    *f->out = 0;
    return 1;  // one is enough
  }
  return ZK_OK;
}

struct FirstData {
  ResourceRef* tile;
  ZkPoint16 origin;
  int found;
};

int op_first(ZkEngineContext*, TiledImage* image, uint32_t c, uint32_t r, const ZkRect16* t, const ZkRect16*,
             void* data) {
  auto* f = static_cast<FirstData*>(data);
  // Accepts a single tile. If the rectangle touches a second one, the counter is no longer 0 and
  // the call fails.
  if (f->found++) return ZK_ERR_GENERAL;
  f->tile = tile_at(image, c, r);
  f->origin = ZkPoint16{t->x, t->y};
  return ZK_OK;
}

struct ComposeData {
  BlendBuffer* target;
  ZkRect16 box;
};

int op_compose(ZkEngineContext* ctx, TiledImage* image, uint32_t c, uint32_t r, const ZkRect16* t,
               const ZkRect16* hit, void* data) {
  auto* cd = static_cast<ComposeData*>(data);
  ResourceRef* tile = tile_at(image, c, r);
  BlendBuffer* b = tile ? tile->data : nullptr;
  if (!b || b->key == -1 || !b->pixels) return ZK_OK;  // not decoded: left blank
  // The same hit area in two coordinate systems: source counts from the tile's corner, at from the
  // box's. With the tile at x 256, the hit at 300 and the box at 290, source.x is 44 and at.x is
  // 10.
  const ZkRect16 source{hit->x - t->x, hit->y - t->y, hit->width, hit->height};
  const ZkPoint16 at{hit->x - cd->box.x, hit->y - cd->box.y};
  return eng_pixbuf_copy_rect(ctx, b, source, cd->target, at) == ZK_OK ? ZK_OK : ZK_ERR_GENERAL;
}

struct DrawData {
  ZkRect16 target;
  ZkRect16 area;
  const void* record;
};

int op_draw(ZkEngineContext*, TiledImage* image, uint32_t c, uint32_t r, const ZkRect16* t, const ZkRect16* hit,
            void* data) {
  auto* dd = static_cast<DrawData*>(data);
  ResourceRef* tile = tile_at(image, c, r);
  BlendBuffer* b = tile ? tile->data : nullptr;
  if (!b || b->key == -1 || !b->pixels) return ZK_OK;
  // Device position of the tile, rounded to even for doubled bitmaps.
  int64_t x = int64_t(dd->target.x) + t->x - dd->area.x, y = int64_t(dd->target.y) + t->y - dd->area.y;
  int64_t vx = hit->x - t->x, vy = hit->y - t->y, vw = hit->width, vh = hit->height;
  // Clearing the lowest bit rounds down to even, so 13 becomes 12; width and height are left
  // alone.
  if (b->half) x &= ~int64_t(1), y &= ~int64_t(1), vx &= ~int64_t(1), vy &= ~int64_t(1);
  // Cut at the target box's right and bottom edges.
  const int64_t right = int64_t(dd->target.x) + dd->target.width, bottom = int64_t(dd->target.y) + dd->target.height;
  // With x 100, vx 10 and a right edge at 140, a width of 50 is cut to 30.
  if (x + vx + vw > right) vw = right - x - vx;
  if (y + vy + vh > bottom) vh = bottom - y - vy;
  // A tile wholly outside the target counts as drawn, so the remaining tiles are not affected.
  if (vw <= 0 || vh <= 0) return ZK_OK;
  const XswPoint at = xsw_point(eng_saturate16(x), eng_saturate16(y));
  const XswRect visible = xsw_rect(eng_saturate16(vx), eng_saturate16(vy), eng_saturate16(vw), eng_saturate16(vh));
  return xsw_draw_image(at, visible, b, static_cast<const XswImageHost*>(dd->record)) == 0 ? ZK_OK : ZK_ERR_GENERAL;
}

}  // namespace

int lay_tiles_load(ZkEngineContext* ctx, TiledImage* image, DocumentRecord* d, const ZkRect16* rect) {
  return eng_tiles_for_each(ctx, d, image, rect, op_load, nullptr);
}

int lay_tiles_load_retry(ZkEngineContext* ctx, TiledImage* image, DocumentRecord* d, const ZkRect16* rect) {
  return eng_tiles_for_each(ctx, d, image, rect, op_load_retry, nullptr);
}

int lay_tiles_set_level(ZkEngineContext* ctx, TiledImage* image, DocumentRecord* d, const ZkRect16* rect,
                        int32_t level) {
  if (level == 0) return ZK_ERR_GENERAL;
  LevelData data{level};
  return eng_tiles_for_each(ctx, d, image, rect, op_level, &data);
}

namespace {

// Starts from yes and lets op_test turn it to no, so a rectangle in which no tile is visited keeps
// 1.
int test_tiles(ZkEngineContext* ctx, TiledImage* image, DocumentRecord* d, const ZkRect16* rect, uint32_t* out,
               bool ready) {
  if (!out) return ZK_ERR_GENERAL;
  *out = 1;
  FlagData data{out, ready};
  int r = eng_tiles_for_each(ctx, d, image, rect, op_test, &data);
  // The 1 from op_test only means the answer is already known, so it becomes ZK_OK; real errors
  // pass through.
  return r == 1 ? ZK_OK : r;
}

}  // namespace

int lay_tiles_all_loaded(ZkEngineContext* ctx, TiledImage* image, DocumentRecord* d, const ZkRect16* rect,
                         uint32_t* out) {
  return test_tiles(ctx, image, d, rect, out, false);
}

int lay_tiles_all_ready(ZkEngineContext* ctx, TiledImage* image, DocumentRecord* d, const ZkRect16* rect,
                        uint32_t* out) {
  return test_tiles(ctx, image, d, rect, out, true);
}

int lay_tiles_first(ZkEngineContext* ctx, TiledImage* image, DocumentRecord* d, const ZkRect16* rect,
                    ResourceRef** out_tile, ZkPoint16* out_origin) {
  if (!out_tile || !out_origin) return ZK_ERR_GENERAL;
  *out_tile = nullptr;
  *out_origin = ZkPoint16{};
  FirstData data{nullptr, {}, 0};
  int r = eng_tiles_for_each(ctx, d, image, rect, op_first, &data);
  if (r != ZK_OK) return r;
  *out_tile = data.tile;
  *out_origin = data.origin;
  return ZK_OK;
}

int lay_tiles_compose(ZkEngineContext* ctx, TiledImage* image, const ZkRect16* box, DocumentRecord* d, void*,
                      BlendBuffer** out) {
  if (!ctx || !ctx->globals || !image || !box || !out) return ZK_ERR_GENERAL;
  *out = nullptr;
  PixbufDescriptor desc{box->width, box->height, 16, 3, 0};
  BlendBuffer* b = obj_pixbuf_create(ctx, &desc);
  // Up to two rounds of eviction and another try. Without a document there is nothing to evict
  // from, and the first failure is final.
  for (int attempt = 0; !b && attempt < 2 && d; ++attempt) {
    uint32_t evicted = 0;
    lay_resource_evict_upto(ctx, &d->resources, 3, &evicted);
    b = obj_pixbuf_create(ctx, &desc);
  }
  if (!b) {
    ctx->globals->last_error = ZK_ERR_NO_MEMORY;
    return ZK_ERR_NO_MEMORY;
  }
  b->key = 0;
  ComposeData data{b, *box};
  // The box both selects the tiles and, through data, sets the origin they are copied to.
  int r = eng_tiles_for_each(ctx, d, image, box, op_compose, &data);
  if (r != ZK_OK) {
    // The half-filled buffer is freed and *out stays null; on success the buffer passes to the
    // caller.
    obj_pixbuf_free(ctx, b);
    return r;
  }
  *out = b;
  return ZK_OK;
}

// Draws the tiles under area so that area's top left corner lands on target's. Parts past target's
// right and bottom edges are cut in op_draw.
int lay_tiles_draw(ZkEngineContext* ctx, DocumentRecord* d, TiledImage* image, const ZkRect16* target,
                   const ZkRect16* area, const void* record) {
  if (!target || !area) return ZK_ERR_GENERAL;
  DrawData data{*target, *area, record};
  return eng_tiles_for_each(ctx, d, image, area, op_draw, &data);
}

int lay_tiles_detach(ZkEngineContext* ctx, TiledImage* image) {
  if (!ctx || !ctx->globals || !image) return ZK_ERR_GENERAL;
  if (!image->grid) return ZK_OK;
  for (uint32_t r = 0; r < image->rows; ++r) {
    // Stopping here leaves the rows already visited detached and the later ones untouched. The
    // grid and its references stay in either case.
    if (aborted(ctx)) return ZK_ERR_GENERAL;
    for (uint32_t c = 0; c < image->columns; ++c)
      if (ResourceRef* t = tile_at(image, c, r)) lay_resource_detach(ctx, t);
  }
  return ZK_OK;
}
