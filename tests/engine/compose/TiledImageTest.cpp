#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkengine.h"
#include "tests/engine/support/ComposeFakes.h"
#include "tests/engine/support/EngineFixture.h"
#include "tests/engine/support/HostDrawLog.h"
#include "tests/engine/support/MemoryBook.h"
#include "tests/engine/support/MigFixture.h"
#include "tests/engine/support/ResourceFixture.h"

namespace {

using zktest::mig;
using zktest::mig_be32;

int parse(ZkEngineContext* ctx, const std::string& bytes, int32_t permille, TiledImage** out, const int16_t* box = nullptr,
          int fit = 0) {
  return lay_mig_parse(ctx, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), "pic.mig", permille, box,
                       fit, out);
}

std::string tile_png() {
  std::string s("\x89PNG\r\n\x1a\n", 8);
  s += mig_be32(13) + "IHDR" + mig_be32(256) + mig_be32(256) + char(8) + char(2) + std::string(3, '\0') + "CRC!";
  return s;
}

class TiledImageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zktest::reset_fakes();
    zktest::busy_after = -1;
    zktest::drawn_images.clear();
    zktest::book = {{"pic.mig", mig(1000, 700, 256, 256)}};
    for (int i = 1; i <= 12; ++i) zktest::book["pic.mig:DIV" + std::to_string(i)] = tile_png();
    f_.globals()->book_resources = &zktest::kMemoryBook;
    doc_.style = &style_;
    style_.direction = 1;
    items_[0] = &item_;
    doc_.items = items_;
    doc_.item_count = 1;
    item_.document = &doc_;
    f_.viewer()->document = &doc_;
    used_ = f_.pool()->used;
  }
  void TearDown() override {
    eng_div_part_tables_free(f_.ctx());
    eng_ptrarray_free(f_.ctx(), &doc_.part_tables);
    lay_resources_free_all(f_.ctx(), &doc_.resources, 0);
    EXPECT_EQ(f_.pool()->used, used_) << "pool blocks left behind";
  }
  ZkEngineContext* ctx() { return f_.ctx(); }
  // The 4 x 3 grid at half scale, built, every tile's base decoded with its number.
  TiledImage* decoded_grid() {
    TiledImage* image = nullptr;
    doc_.display_permille = 500;
    EXPECT_EQ(lay_mig_read(ctx(), &doc_, "pic.mig", nullptr, 0, &image), 0);
    EXPECT_EQ(lay_tile_grid_build(ctx(), &doc_, image), 0);
    for (uint32_t c = 0; c < 4; ++c)
      for (uint32_t r = 0; r < 3; ++r) {
        ResourceRef* base = image->grid[c][r]->base;
        PixbufDescriptor desc{base->width, base->height, 16, 3, 0};
        base->data = obj_pixbuf_create(ctx(), &desc);
        base->data->key = 0;
        const uint16_t v = static_cast<uint16_t>(r * 4 + c + 1);
        for (int32_t i = 0; i < base->width * base->height; ++i)
          base->data->pixels[2 * i] = uint8_t(v), base->data->pixels[2 * i + 1] = 0;
      }
    return image;
  }

  zktest::EngineFixture f_{4 * 1024 * 1024};
  DocumentRecord doc_{};
  DocumentStyle style_{};
  SectionItem item_{};
  SectionItem* items_[1]{};
  uint32_t used_ = 0;
};

TEST_F(TiledImageTest, HeaderSizesAndScales) {
  struct {
    int32_t permille;
    int fit;
    int16_t box[2];
    int16_t stw, sw, sh;
  } cases[] = {
      {0, 0, {0, 0}, 256, 1000, 700},
      {1000, 0, {0, 0}, 256, 1000, 700},
      {500, 0, {0, 0}, 128, 500, 350},     // 3 x 128 + (232 x 500 + 500) / 1000
      {500, 1, {100, 50}, 50, 195, 137},   // the scaled tile fitted into the box
  };
  for (auto& c : cases) {
    TiledImage* image = nullptr;
    ASSERT_EQ(parse(ctx(), mig(1000, 700, 256, 256), c.permille, &image, c.box, c.fit), 0) << c.permille;
    EXPECT_EQ(image->columns, 4);
    EXPECT_EQ(image->rows, 3);
    EXPECT_EQ(image->scaled_tile_width, c.stw) << c.permille << " fit " << c.fit;
    EXPECT_EQ(image->scaled_width, c.sw) << c.permille << " fit " << c.fit;
    EXPECT_EQ(image->scaled_height, c.sh) << c.permille << " fit " << c.fit;
    // Tile 6 (row 1, column 1): its own values, then shared entry 0's.
    EXPECT_EQ(image->tiles[5][0], 5u);
    EXPECT_EQ(image->tiles[5][1], 105u);
    EXPECT_EQ(image->tiles[5][2], 7u);
    EXPECT_EQ(image->tiles[5][3], 8u);
    int32_t w = 0, h = 0;
    EXPECT_EQ(lay_mig_size(image, &w, &h), 0);
    EXPECT_EQ(w, c.sw);
    EXPECT_EQ(lay_mig_free(ctx(), image), 0);
  }
  // The last column and row keep what is left: 232 and 188.
  TiledImage* image = nullptr;
  ASSERT_EQ(parse(ctx(), mig(1000, 700, 256, 256), 0, &image), 0);
  EXPECT_EQ(lay_tile_rect(image, 3, 2).width, 232);
  EXPECT_EQ(lay_tile_rect(image, 3, 2).height, 188);
  // Read again into the same record: the tiles it holds stay.
  uint32_t** tiles = image->tiles;
  ASSERT_EQ(parse(ctx(), mig(1000, 700, 256, 256), 500, &image), 0);
  EXPECT_EQ(image->tiles, tiles);
  EXPECT_EQ(image->scaled_width, 500);
  EXPECT_EQ(lay_mig_free(ctx(), image), 0);

  struct {
    uint8_t in, stored;
  } modes[] = {{1, 0}, {0, 2}, {2, 2}, {5, 5}};
  for (auto& m : modes) {
    image = nullptr;
    ASSERT_EQ(parse(ctx(), mig(10, 10, 10, 10, m.in), 0, &image), 0);
    EXPECT_EQ(image->mode, m.stored) << int(m.in);
    lay_mig_free(ctx(), image);
  }
}

TEST_F(TiledImageTest, MalformedHeadersAreRefusedBeforeAnythingIsKept) {
  std::string truncated = mig(1000, 700, 256, 256);
  truncated.pop_back();
  std::string bad_signature = mig(10, 10, 10, 10);
  bad_signature[1] = 'J';
  // One tile naming shared entry 1 of one.
  std::string shared_past = mig(10, 10, 10, 10, 2, {{1, 2}}, {{1, 0, 0}});
  // 128 x 128 tiles of 1 pixel: a table far longer than the resource.
  std::string long_table = mig(128, 128, 1, 1, 2, {{1, 2}}, {{0, 0, 0}});
  // Too many tiles to be numbered.
  std::string numbered = mig(300, 300, 1, 1, 2, {{1, 2}}, {{0, 0, 0}});
  const std::string cases[] = {
      truncated, bad_signature, mig(10, 10, 10, 10, 2, {{1, 2}}, {}, "1.11"), mig(10, 10, 0, 10),
      mig(0, 10, 10, 10), mig(10, 10, 10, 0), shared_past, long_table, numbered, std::string("MIG1.10", 7),
      mig(10, 10, 10, 10, 2, {}, {{0, 0, 0}}),  // no shared entries at all
  };
  for (const std::string& bytes : cases) {
    TiledImage* image = nullptr;
    EXPECT_EQ(parse(ctx(), bytes, 0, &image), -194) << bytes.size();
    EXPECT_EQ(image, nullptr);
    EXPECT_EQ(f_.pool()->used, used_);
  }
  // Through the book: missing, refused names and settings.
  TiledImage* image = nullptr;
  EXPECT_EQ(lay_mig_read(ctx(), &doc_, "none.mig", nullptr, 0, &image), -194);
  EXPECT_EQ(lay_mig_read(ctx(), &doc_, "../pic.mig", nullptr, 0, &image), -194);
  doc_.style = nullptr;
  EXPECT_EQ(lay_mig_read(ctx(), &doc_, "pic.mig", nullptr, 0, &image), -255);
  doc_.style = &style_;
  zktest::busy_after = 0;
  EXPECT_EQ(lay_mig_read(ctx(), &doc_, "pic.mig", nullptr, 0, &image), -255);
  EXPECT_EQ(f_.viewer()->abort_status, -253);
  EXPECT_EQ(image, nullptr);
}

TEST_F(TiledImageTest, TheGridIsBuiltOnceWithTilesNamedInRowOrder) {
  TiledImage* image = nullptr;
  doc_.display_permille = 500;
  ASSERT_EQ(lay_mig_read(ctx(), &doc_, "pic.mig", nullptr, 0, &image), 0);
  // Mode 0 reads tile 1's PNG header first.
  image->mode = 0;
  ASSERT_EQ(lay_tile_grid_build(ctx(), &doc_, image), 0);
  EXPECT_EQ(image->built, 1);
  for (uint32_t r = 0; r < 3; ++r)
    for (uint32_t c = 0; c < 4; ++c) {
      ResourceRef* t = image->grid[c][r];
      ASSERT_NE(t, nullptr);
      EXPECT_EQ(std::string(t->name), "pic.mig:DIV" + std::to_string(r * 4 + c + 1));
      EXPECT_EQ(t->spare_ptr, image);
      ASSERT_NE(t->base, nullptr);
      EXPECT_EQ(t->base->spare_ptr, image);
      EXPECT_EQ(t->base->info_b, 2);  // tile 1's colour type
      EXPECT_EQ(t->width, c == 3 ? 116 : 128);    // (232 x 128 + 128) / 256
      EXPECT_EQ(t->height, r == 2 ? 94 : 128);
      EXPECT_EQ(t->base->width, c == 3 ? 232 : 256);
    }
  ResourceRef* first = image->grid[0][0];
  const int listed = zktest::list_length(&doc_.resources);
  EXPECT_EQ(listed, 24);  // a tile and its base each
  ASSERT_EQ(lay_tile_grid_build(ctx(), &doc_, image), 0);
  EXPECT_EQ(image->grid[0][0], first);
  EXPECT_EQ(zktest::list_length(&doc_.resources), listed);
  EXPECT_EQ(lay_mig_free(ctx(), image), 0);
  EXPECT_EQ(doc_.resources.head, nullptr);  // every tile released

  // Tile 1 that is not a PNG stops the build.
  zktest::book["pic.mig:DIV1"] = "not a png at all, not at all....";
  image = nullptr;
  ASSERT_EQ(lay_mig_read(ctx(), &doc_, "pic.mig", nullptr, 0, &image), 0);
  image->mode = 0;
  EXPECT_EQ(lay_tile_grid_build(ctx(), &doc_, image), -198);
  EXPECT_EQ(image->grid, nullptr);
  EXPECT_EQ(lay_mig_free(ctx(), image), 0);
}

TEST_F(TiledImageTest, PerTileOperationsOverARectangle) {
  TiledImage* image = decoded_grid();
  const ZkRect16 top_two{100, 10, 100, 20};  // columns 0 and 1 of row 0
  ASSERT_EQ(lay_tiles_set_level(ctx(), image, &doc_, &top_two, 3), 0);
  EXPECT_EQ(image->grid[0][0]->level, 3);
  EXPECT_EQ(image->grid[1][0]->base->level, 3);
  EXPECT_EQ(image->grid[2][0]->level, 0);
  EXPECT_EQ(image->grid[0][1]->level, 0);
  EXPECT_EQ(lay_tiles_set_level(ctx(), image, &doc_, &top_two, 0), -255);

  uint32_t flag = 9;
  EXPECT_EQ(lay_tiles_all_loaded(ctx(), image, &doc_, &top_two, &flag), 0);
  EXPECT_EQ(flag, 0u);
  EXPECT_EQ(lay_tiles_all_ready(ctx(), image, &doc_, &top_two, &flag), 0);
  EXPECT_EQ(flag, 0u);
  ASSERT_EQ(lay_tiles_load(ctx(), image, &doc_, &top_two), 0);
  EXPECT_EQ(lay_tiles_all_loaded(ctx(), image, &doc_, &top_two, &flag), 0);
  EXPECT_EQ(flag, 1u);
  EXPECT_EQ(lay_tiles_all_ready(ctx(), image, &doc_, &top_two, &flag), 0);
  EXPECT_EQ(flag, 1u);
  EXPECT_EQ(image->grid[0][0]->data->width, 128);
  EXPECT_EQ(image->grid[2][0]->data, nullptr);  // outside the rectangle

  // A rectangle meeting no tile calls nothing and leaves the flags at 1.
  const ZkRect16 beyond{600, 0, 50, 50};
  EXPECT_EQ(lay_tiles_all_loaded(ctx(), image, &doc_, &beyond, &flag), 0);
  EXPECT_EQ(flag, 1u);
  EXPECT_EQ(lay_tiles_all_ready(ctx(), image, &doc_, &beyond, &flag), 0);
  EXPECT_EQ(flag, 1u);

  // The tile under a point, with its origin; a rectangle over two is ambiguous.
  ResourceRef* tile = nullptr;
  ZkPoint16 origin{};
  const ZkRect16 point{130, 260, 1, 1};
  ASSERT_EQ(lay_tiles_first(ctx(), image, &doc_, &point, &tile, &origin), 0);
  EXPECT_EQ(tile, image->grid[1][2]);
  EXPECT_EQ(origin.x, 128);
  EXPECT_EQ(origin.y, 256);
  EXPECT_EQ(lay_tiles_first(ctx(), image, &doc_, &top_two, &tile, &origin), -255);
  ASSERT_EQ(lay_tiles_first(ctx(), image, &doc_, &beyond, &tile, &origin), 0);
  EXPECT_EQ(tile, nullptr);

  // Composed: each part of the box from its own tile.
  BlendBuffer* composed = nullptr;
  const ZkRect16 box{120, 120, 16, 16};  // the corner of tiles 1, 2, 5 and 6
  ASSERT_EQ(lay_tiles_load(ctx(), image, &doc_, &box), 0);
  ASSERT_EQ(lay_tiles_compose(ctx(), image, &box, &doc_, nullptr, &composed), 0);
  EXPECT_EQ(composed->width, 16);
  EXPECT_EQ(eng_pixbuf_get(composed, 0, 0), 1);
  EXPECT_EQ(eng_pixbuf_get(composed, 15, 0), 2);
  EXPECT_EQ(eng_pixbuf_get(composed, 0, 15), 5);
  EXPECT_EQ(eng_pixbuf_get(composed, 15, 15), 6);
  obj_pixbuf_free(ctx(), composed);

  // Drawn: one image per tile, at the target's origin, cut at its edges.
  const ZkRect16 target{10, 20, 12, 100};
  ASSERT_EQ(lay_tiles_draw(ctx(), &doc_, image, &target, &box, nullptr), 0);
  ASSERT_EQ(zktest::drawn_images.size(), 4u);
  EXPECT_EQ(zktest::drawn_images[0].image, image->grid[0][0]->data);
  EXPECT_EQ(zktest::drawn_images[0].x, 10 - 120);
  EXPECT_EQ(zktest::drawn_images[0].vx, 120);
  EXPECT_EQ(zktest::drawn_images[0].vw, 8);
  EXPECT_EQ(zktest::drawn_images[1].vw, 4);  // cut at the target's right edge
  EXPECT_EQ(zktest::drawn_images[1].image, image->grid[1][0]->data);

  // Detached: the bitmaps go, the grid stays.
  EXPECT_EQ(lay_tiles_detach(ctx(), image), 0);
  EXPECT_EQ(image->grid[0][0]->data, nullptr);
  EXPECT_EQ(lay_mig_free(ctx(), image), 0);
}

TEST_F(TiledImageTest, LoadsThatGiveNothingReportMemory) {
  TiledImage* image = decoded_grid();
  doc_.loading_suspended = 1;  // every load gives nothing
  const ZkRect16 first{0, 0, 10, 10};
  image->grid[0][0]->status = -17;
  EXPECT_EQ(lay_tiles_load(ctx(), image, &doc_, &first), -17);
  EXPECT_EQ(image->grid[0][0]->status, 0);  // the memory mark was cleared for the try
  EXPECT_EQ(f_.globals()->last_error, -17);
  // With retries: nothing below the tile's level can be evicted, so it stops at once.
  EXPECT_EQ(lay_tiles_load_retry(ctx(), image, &doc_, &first), -255);
  EXPECT_EQ(image->grid[0][0]->status, -17);
  EXPECT_NE(image->grid[1][0]->base->data, nullptr);
  // Tiles at a higher level evict the lower ones between the tries, then give up.
  lay_tiles_set_level(ctx(), image, &doc_, &first, 2);
  image->grid[1][0]->base->level = 1;
  image->grid[2][0]->base->level = -1;
  EXPECT_EQ(lay_tiles_load_retry(ctx(), image, &doc_, &first), -17);  // three rounds evicted, four tries
  EXPECT_EQ(image->grid[1][0]->base->data, nullptr);
  EXPECT_NE(image->grid[0][0]->base->data, nullptr);  // its own level
  doc_.loading_suspended = 0;

  zktest::busy_after = 0;
  EXPECT_EQ(lay_tiles_load(ctx(), image, &doc_, &first), -255);
  EXPECT_EQ(f_.viewer()->abort_status, -253);
  zktest::busy_after = -1;
  EXPECT_EQ(lay_mig_free(ctx(), image), 0);
}

}  // namespace
