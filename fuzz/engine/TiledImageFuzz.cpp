// Book-supplied image headers: tiled-image (MIG) headers read into their
// record and freed, glyph resource names, PNG transparency chunks and
// sizes, JPEG frame headers and the 23-byte size header.
#include <memory>
#include <vector>

#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkengine.h"
#include "fuzz/engine/FuzzContext.h"

int obj_viewer_busy_check(ZkEngineContext* ctx) {
  return ctx && ctx->globals && ctx->globals->viewer ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > (1u << 20)) return 0;
  zkfuzz::PoolContext pool;
  ViewerRecord viewer{};
  pool.g->viewer = &viewer;
  // Exact-size copies so that any read past the end shows.
  std::vector<uint8_t> bytes(data + 1, data + size);
  const int32_t permilles[4] = {0, 1000, 500, 1750};
  const int16_t box[2] = {static_cast<int16_t>(data[0] * 3 + 1), static_cast<int16_t>(data[0] + 1)};
  TiledImage* image = nullptr;
  if (lay_mig_parse(&pool.ctx, bytes.data(), bytes.size(), "f.mig", permilles[data[0] & 3], box, data[0] >> 7,
                    &image) == 0) {
    for (uint32_t c = 0; c < image->columns; ++c) {
      const ZkRect16 r = lay_tile_rect(image, c, image->rows - 1u);
      if (r.width < 1 || r.height < 1) __builtin_trap();
    }
    // Read again into the same record: it keeps its tiles.
    uint32_t** tiles = image->tiles;
    if (lay_mig_parse(&pool.ctx, bytes.data(), bytes.size(), "f.mig", 0, nullptr, 0, &image) != 0 ||
        image->tiles != tiles)
      __builtin_trap();
    lay_mig_free(&pool.ctx, image);
  }

  std::vector<char> name(data, data + size);
  name.push_back(0);
  LayGlyphName glyph{};
  lay_glyph_name_parse(name.data(), &glyph);

  uint32_t found = 0;
  uint16_t key = 0;
  lay_png_color_key_bytes(bytes.data(), bytes.size(), &found, &key);
  int32_t w = 0, h = 0;
  uint8_t depth = 0, type = 0;
  obj_png_size_bytes(bytes.data(), bytes.size(), &w, &h, &depth, &type);
  obj_jpeg_size_bytes(bytes.data(), bytes.size(), &w, &h);
  lay_header23_size(bytes.data(), bytes.size(), &w, &h);
  pool.g->viewer = nullptr;
  return 0;
}
