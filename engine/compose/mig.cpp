// Tiled image headers ("MIG" version "1.10"): the picture and tile sizes,
// the scaled sizes the document shows them at, and the per-tile values.
// Headers come from books: every length and offset is checked in 64 bits
// against the bytes there are before anything is allocated.
#include <cstring>

#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkengine.h"

namespace {

// Reads the big-endian header of a tiled image into a pool record and frees that record again.
// lay_mig_read copies the named resource into a temporary buffer and hands it to lay_mig_parse,
// which checks the lengths, works out the scaled sizes and builds a four-word record for each
// tile. What *out holds on entry steers the parse: null makes a new record, while a record that
// already has its tiles only gets its header values and scaled sizes worked out again.
// lay_mig_free also serves the parser's failure paths, so it has to cope with a half-built record.
constexpr uint32_t kHeaderSize = 17;  // up to and with the shared count
constexpr uint32_t kSharedEntry = 8;
constexpr uint32_t kTileEntry = 9;

uint16_t be16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }
uint32_t be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

ZkMemPool* pool_of(ZkEngineContext* ctx) { return &ctx->globals->pool; }

// The caller learns only true or false; the reason goes into the viewer's abort_status, if there
// is a viewer.
bool aborted(ZkEngineContext* ctx) {
  if (!obj_viewer_busy_check(ctx)) return false;
  if (ctx->globals->viewer) ctx->globals->viewer->abort_status = ZK_ERR_ABORTED;
  return true;
}

int16_t at_least_one(int64_t v) { return eng_saturate16(v < 1 ? 1 : v); }

// The scaled size of the last column (or row), and of the whole picture.
int16_t scaled_total(int32_t size, int32_t tile, int32_t scaled_tile, uint32_t count) {
  if (count == 0) return 0;
  // The scale is derived from the two tile sizes, rounded to the nearest per mille: a 256 tile
  // shown at 128 gives (256000 + 256) / 512 = 500. With a size of 1000 and 4 tiles the last tile
  // covers 1000 - 768 = 232, shown at 116, so the total is 3 * 128 + 116 = 500.
  const int64_t per_mille = (int64_t(scaled_tile) * 2000 + tile) / (2 * int64_t(tile));
  const int64_t last = int64_t(size) - int64_t(count - 1) * tile;
  const int64_t last_scaled = (last * per_mille + 500) / 1000;
  return eng_saturate16(int64_t(count - 1) * scaled_tile + (last_scaled < 1 ? 1 : last_scaled));
}

// Frees the image only when one is passed; a caller whose record must outlive the failure passes
// null.
int fail(ZkEngineContext* ctx, TiledImage* image, int code) {
  if (image) lay_mig_free(ctx, image);
  if (code == ZK_ERR_NO_MEMORY) ctx->globals->last_error = ZK_ERR_NO_MEMORY;
  return code;
}

}  // namespace

int lay_mig_parse(ZkEngineContext* ctx, const uint8_t* p, uint64_t size, const char* name, int32_t permille,
                  const int16_t* box, int fit, TiledImage** out) {
  if (!ctx || !ctx->globals || !p || !name || !out) return ZK_ERR_GENERAL;
  TiledImage* image = *out;
  const bool reread = image && image->tiles;
  if (size < kHeaderSize || std::memcmp(p, "MIG", 3) != 0 || std::memcmp(p + 3, "1.10", 4) != 0)
    return ZK_ERR_DATA_PART;
  const uint8_t mode = p[7] == 1 ? 0 : p[7] == 0 ? 2 : p[7];
  const uint16_t w = be16(p + 8), h = be16(p + 10), tw = be16(p + 12), th = be16(p + 14);
  // The sizes are stored as int16_t, so a value above 0x7FFF would turn negative, and a zero tile
  // size would divide by zero below.
  if (w == 0 || h == 0 || tw == 0 || th == 0 || w > 0x7FFF || h > 0x7FFF || tw > 0x7FFF || th > 0x7FFF)
    return ZK_ERR_DATA_PART;
  // Rounded up, so that a partial tile at the edge counts: 1000 wide with 256 tiles gives 1255 /
  // 256 = 4 columns.
  const uint32_t columns = (uint32_t(w) + tw - 1) / tw, rows = (uint32_t(h) + th - 1) / th;
  const uint64_t tiles = uint64_t(columns) * rows;
  const uint32_t shared = p[16];
  // The whole tile table must be there before anything is made for it.
  const uint64_t table = kHeaderSize + uint64_t(kSharedEntry) * shared + 2;
  if (tiles > kMigMaxTiles || table + kTileEntry * tiles > size) return ZK_ERR_DATA_PART;

  if (!image) {
    image = static_cast<TiledImage*>(eng_pool_calloc(pool_of(ctx), 1, sizeof(TiledImage)));
    if (!image) return fail(ctx, nullptr, ZK_ERR_NO_MEMORY);
  }
  image->mode = mode;
  image->width = static_cast<int16_t>(w);
  image->height = static_cast<int16_t>(h);
  image->tile_width = static_cast<int16_t>(tw);
  image->tile_height = static_cast<int16_t>(th);
  // A permille of 0 means unscaled, just as 1000 does.
  const bool scaled = permille != 0 && permille != 1000;
  int64_t stw = scaled ? int64_t(tw) * permille / 1000 : tw;
  int64_t sth = scaled ? int64_t(th) * permille / 1000 : th;
  if (fit == 1 && box) {
    int32_t fw = 0, fh = 0;
    lay_fit_scale(1, lay_pack_size(at_least_one(stw), at_least_one(sth)), lay_pack_size(box[0], box[1]), &fw, &fh,
                  0);
    stw = fw, sth = fh;
  }
  image->scaled_tile_width = at_least_one(stw);
  image->scaled_tile_height = at_least_one(sth);
  image->columns = static_cast<uint16_t>(columns);
  image->rows = static_cast<uint16_t>(rows);
  if (!image->name) {
    image->name = eng_strdup(ctx, name);
    // A record that came in with its tiles still belongs to the caller, so it is not freed here.
    if (!image->name) return fail(ctx, reread ? nullptr : image, ZK_ERR_NO_MEMORY);
  }
  image->scaled_width = scaled_total(w, tw, image->scaled_tile_width, columns);
  image->scaled_height = scaled_total(h, th, image->scaled_tile_height, rows);
  // A record that holds its tiles already keeps them.
  if (reread) {
    *out = image;
    return ZK_OK;
  }
  // Zeroed, so that lay_mig_free finds null in the slots the loop below has not reached when it
  // fails.
  image->tiles = static_cast<uint32_t**>(eng_pool_calloc(pool_of(ctx), static_cast<uint32_t>(tiles ? tiles : 1),
                                                         sizeof(uint32_t*)));
  if (!image->tiles) return fail(ctx, image, ZK_ERR_NO_MEMORY);
  for (uint64_t i = 0; i < tiles; ++i) {
    if (aborted(ctx)) return fail(ctx, image, ZK_ERR_GENERAL);
    const uint8_t* entry = p + table + kTileEntry * i;
    const uint32_t k = entry[0];
    // The entry's first byte picks its shared entry: 2 reads the 8 bytes at 17 + 8 * 2 = 33. An
    // index at or past the shared count would read bytes that belong to the tile table or lie
    // beyond it.
    if (k >= shared) return fail(ctx, image, ZK_ERR_DATA_PART);
    const uint8_t* shared_entry = p + kHeaderSize + uint64_t(kSharedEntry) * k;
    auto* record = static_cast<uint32_t*>(eng_pool_alloc(pool_of(ctx), 4 * sizeof(uint32_t)));
    if (!record) return fail(ctx, image, ZK_ERR_NO_MEMORY);
    record[0] = be32(entry + 1);
    record[1] = be32(entry + 5);
    record[2] = be32(shared_entry);
    record[3] = be32(shared_entry + 4);
    image->tiles[i] = record;
  }
  *out = image;
  return ZK_OK;
}

int lay_mig_read(ZkEngineContext* ctx, DocumentRecord* d, const char* name, const int16_t* box, int fit,
                 TiledImage** out) {
  if (!ctx || !ctx->globals || !d || !name || !out || !d->style) return ZK_ERR_GENERAL;
  TiledImage* given = *out;
  if (aborted(ctx)) return ZK_ERR_GENERAL;
  if (eng_book_name_check(name) != ZK_OK) return ZK_ERR_DATA_PART;
  const int32_t size = eng_resource_size(ctx, d->book_file, name);
  // The cast keeps the comparison signed, so a negative size is refused here instead of passing as
  // a huge unsigned one.
  if (size < static_cast<int32_t>(kHeaderSize)) return ZK_ERR_DATA_PART;
  auto* bytes = static_cast<uint8_t*>(eng_pool_alloc(pool_of(ctx), static_cast<uint32_t>(size)));
  if (!bytes) return fail(ctx, nullptr, ZK_ERR_NO_MEMORY);
  int result = eng_resource_read(ctx, d->book_file, name, 0, bytes, static_cast<uint32_t>(size)) == size
                   ? lay_mig_parse(ctx, bytes, static_cast<uint64_t>(size), name, d->display_permille, box, fit, out)
                   : ZK_ERR_DATA_PART;
  // The parser keeps no pointer into the buffer, so it is freed on success as well.
  eng_pool_free(pool_of(ctx), bytes);
  if (result != ZK_OK) *out = given;
  return result;
}

int lay_mig_size(const TiledImage* image, int32_t* width, int32_t* height) {
  if (!image || !width || !height) return ZK_ERR_GENERAL;
  *width = image->scaled_width;
  *height = image->scaled_height;
  return ZK_OK;
}

int lay_mig_free(ZkEngineContext* ctx, TiledImage* image) {
  if (!ctx || !ctx->globals || !image) return ZK_ERR_GENERAL;
  DocumentRecord* d = eng_current_document(ctx);
  int result = ZK_OK;
  if (image->grid) {
    for (uint32_t c = 0; c < image->columns; ++c) {
      ResourceRef** column = image->grid[c];
      if (!column) continue;
      for (uint32_t r = 0; r < image->rows; ++r) {
        if (aborted(ctx)) return ZK_ERR_GENERAL;
        ResourceRef* tile = column[r];
        if (!tile) continue;
        tile->spare_ptr = nullptr;
        if (tile->base) tile->base->spare_ptr = nullptr;
        column[r] = nullptr;
        // A tile that cannot be released turns the result into an error but does not stop the
        // walk, so the remaining blocks are still freed.
        if (!d || lay_resource_release(ctx, &d->resources, tile) != ZK_OK) result = ZK_ERR_GENERAL;
      }
      eng_pool_free(pool_of(ctx), column);
    }
    eng_pool_free(pool_of(ctx), image->grid);
  }
  if (image->tiles) {
    const uint64_t tiles = uint64_t(image->columns) * image->rows;
    for (uint64_t i = 0; i < tiles; ++i) eng_pool_free(pool_of(ctx), image->tiles[i]);
    eng_pool_free(pool_of(ctx), image->tiles);
  }
  eng_pool_free(pool_of(ctx), image->name);
  eng_pool_free(pool_of(ctx), image);
  return result;
}
