#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "engine/compose/zkcompose.h"
#include "tests/engine/objects/RunFixture.h"

namespace {

using zktest::at;
using zktest::Log;

class ImagePlace : public zktest::RunFixture {
 protected:
  void SetUp() override {
    RunFixture::SetUp();
    pixels_.assign(20 * 10, 0x1234);
    image_.width = 20;
    image_.height = 10;
    image_.key = 0;
    image_.scale_percent = 100;
    image_.pixels = reinterpret_cast<uint8_t*>(pixels_.data());
    obj_image_params_init(&params_, &doc_, nullptr);
  }
  int place(int16_t x, int16_t y, ZkRect16 clip = ZkRect16{0, 0, 100, 80}) {
    return obj_draw_image(ctx(), &image_, &clip, at(x, y), &params_);
  }
  std::vector<uint16_t> pixels_;
  BlendBuffer image_{};
  ObjImageParams params_{};
  ZkFlowRecord flow_{};
};

TEST_F(ImagePlace, DecodingDrawsNothingAndMissingPixelsFail) {
  image_.key = -1;
  EXPECT_EQ(place(0, 0), 0);
  EXPECT_TRUE(log().empty());
  image_.key = 0;
  image_.pixels = nullptr;
  EXPECT_EQ(place(0, 0), -255);
}

TEST_F(ImagePlace, AnEmptyAreaShowsNothing) {
  const int16_t saved[2] = {item_.area[2], item_.area[3]};
  for (const auto& size : {std::pair<int16_t, int16_t>{0, 0}, {100, 0}, {0, 80}, {-3, 80}}) {
    item_.area[2] = size.first;
    item_.area[3] = size.second;
    EXPECT_EQ(place(0, 0), 0);
  }
  EXPECT_TRUE(log().empty());
  item_.area[2] = saved[0];
  item_.area[3] = saved[1];
  ASSERT_EQ(place(0, 0), 0);
  EXPECT_EQ(log(), (Log{"image 20x10 at 0,0 visible 0,0 20x10 double 0 scale 100"}));
}

TEST_F(ImagePlace, PartsOutsideTheAreaAreCutWithTheSourceOffsetMoved) {
  ASSERT_EQ(place(90, 5), 0);
  ASSERT_EQ(place(-5, 75), 0);
  EXPECT_EQ(log(), (Log{"image 20x10 at 90,5 visible 90,5 10x10 double 0 scale 100",
                        "image 20x10 at -5,75 visible 0,75 15x5 double 0 scale 100"}));
  zktest::draw_host_bitmap(100, 80, 0xFFFF);
  pixels_[5] = 0xF800;  // column 5 of the first row lands on the page's column 0
  ASSERT_EQ(place(-5, 0), 0);
  EXPECT_EQ(zktest::draw_host.pixels[0], 0xF800);
  EXPECT_EQ(zktest::draw_host.pixels[15], 0xFFFF);
}

TEST_F(ImagePlace, ScaleFractionAndDoubleSizeSetThePictureSize) {
  params_.numerator = 1;
  params_.denominator = 2;
  ASSERT_EQ(place(95, 0), 0);  // 10 x 5 after scaling: 5 columns visible
  params_.numerator = params_.denominator = 0;
  image_.double_size = 1;
  ASSERT_EQ(place(70, 70), 0);
  EXPECT_EQ(log(), (Log{"image 20x10 at 95,0 visible 95,0 5x5 double 0 scale 100",
                        "image 20x10 at 70,70 visible 70,70 30x10 double 1 scale 100"}));
}

// A picture at twice its size is placed on even device coordinates, and its
// clip is rounded up to even values and ends with the picture; a picture at
// its own size is left where it is.
TEST_F(ImagePlace, HalfScalePicturesArePlacedOnWholePixelPairs) {
  image_.double_size = 1;
  ASSERT_EQ(place(3, 5, ZkRect16{1, 7, 99, 61}), 0);
  image_.double_size = 0;
  ASSERT_EQ(place(3, 5, ZkRect16{1, 7, 99, 61}), 0);
  EXPECT_EQ(log(), (Log{"image 20x10 at 4,6 visible 4,8 40x18 double 1 scale 100",
                        "image 20x10 at 3,5 visible 3,7 20x8 double 0 scale 100"}));
}

// A tiled picture of 2 x 2 tiles of 10 x 5: a box over the picture's
// columns 5 to 14 draws every tile it meets, each cut to the box, also as a
// layer frame; a tile that is not decoded fails the draw.
TEST_F(ImagePlace, TiledPicturesDrawTheTilesTheBoxMeets) {
  std::vector<uint16_t> tile_pixels(50, 0x07E0);
  BlendBuffer tile_image{10, 5, 16, 0, 0, 0, 100, reinterpret_cast<uint8_t*>(tile_pixels.data())};
  ResourceRef tiles[2][2]{};
  ResourceRef* columns[2][2] = {{&tiles[0][0], &tiles[0][1]}, {&tiles[1][0], &tiles[1][1]}};
  ResourceRef** grid[2] = {columns[0], columns[1]};
  for (auto& column : tiles)
    for (ResourceRef& t : column) t.data = &tile_image;
  char name[] = "t.mig";
  TiledImage picture{};
  picture.name = name;
  picture.width = picture.scaled_width = 20;
  picture.height = picture.scaled_height = 10;
  picture.tile_width = picture.scaled_tile_width = 10;
  picture.tile_height = picture.scaled_tile_height = 5;
  picture.columns = picture.rows = 2;
  picture.grid = grid;
  picture.built = 1;
  const ZkRect16 box{5, 0, 10, 10};
  ASSERT_EQ(obj_draw_tiled_image(ctx(), &doc_, &picture, at(30, 20), &box), 0);
  EXPECT_EQ(log(), (Log{"image 10x5 at 30,20 visible 35,20 5x5 double 0 scale 100",
                        "image 10x5 at 40,20 visible 40,20 5x5 double 0 scale 100",
                        "image 10x5 at 30,25 visible 35,25 5x5 double 0 scale 100",
                        "image 10x5 at 40,25 visible 40,25 5x5 double 0 scale 100"}));
  // A layer frame's handle of a tiled picture draws the same tiles.
  zktest::draw_host_record();
  ZkImageHandle handle{kImageTiled, &picture};
  const int16_t point[2] = {30, 20}, cut[4] = {5, 0, 10, 10};
  ASSERT_EQ(obj_image_draw_at(ctx(), &handle, &doc_, point, cut), 0);
  EXPECT_EQ(log().size(), 4u);
  tiles[1][1].data = nullptr;
  tiles[1][1].kind = 4;
  EXPECT_EQ(obj_draw_tiled_image(ctx(), &doc_, &picture, at(30, 20), &box), -255);
  EXPECT_EQ(obj_draw_tiled_image(ctx(), &doc_, nullptr, at(30, 20), &box), -255);
}

TEST_F(ImagePlace, WholeZoomOfImageObjectFlowsMultipliesEveryCoordinate) {
  item_.flow = &flow_;
  flow_.header.op_kind = 8;
  settings_.zoom_per_mille = 2000;
  ASSERT_EQ(place(10, 20, ZkRect16{0, 0, 25, 80}), 0);
  EXPECT_EQ(image_.double_size, 0);  // put back after the call
  EXPECT_EQ(image_.scale_percent, 100);
  settings_.zoom_per_mille = 1500;
  ASSERT_EQ(place(10, 20, ZkRect16{0, 0, 25, 80}), 0);
  flow_.header.op_kind = 1;
  settings_.zoom_per_mille = 2000;
  ASSERT_EQ(place(10, 20, ZkRect16{0, 0, 25, 80}), 0);
  EXPECT_EQ(log(), (Log{"image 20x10 at 20,40 visible 20,40 30x20 double 1 scale 200",
                        "image 20x10 at 10,20 visible 10,20 15x10 double 0 scale 100",
                        "image 20x10 at 10,20 visible 10,20 15x10 double 0 scale 100"}));
}

// A zoomed page of pictures is drawn at its level's magnification from the
// item's pan offset, and only inside the view (the area is 100 x 80).
TEST_F(ImagePlace, AZoomedPageIsMagnifiedFromItsPanOffsetInsideTheView) {
  item_.flow = &flow_;
  flow_.header.op_kind = 8;
  item_.zoom_mode = 1;
  settings_.zoom_level = 1;  // twice the size
  item_.zoom_pan[0] = -30;
  item_.zoom_pan[1] = -10;
  ASSERT_EQ(place(10, 20), 0);
  ASSERT_EQ(place(50, 0), 0);    // 100..140 magnified, 70..110 panned: cut at the view's edge
  ASSERT_EQ(place(-40, 0), 0);   // left of the view even when magnified
  settings_.zoom_level = 0;      // level 0: the page as it is
  ASSERT_EQ(place(10, 20), 0);
  item_.zoom_mode = 0;           // out of zoom mode the level is not drawn
  settings_.zoom_level = 3;
  ASSERT_EQ(place(10, 20), 0);
  EXPECT_EQ(log(), (Log{"image 20x10 at -10,30 visible 0,30 30x20 double 1 scale 200",
                        "image 20x10 at 70,-10 visible 70,0 30x10 double 1 scale 200",
                        "image 20x10 at 10,20 visible 10,20 20x10 double 0 scale 100",
                        "image 20x10 at 10,20 visible 10,20 20x10 double 0 scale 100"}));
}

TEST_F(ImagePlace, NegativeClipExtentsCountBackFromTheGivenEdge) {
  ASSERT_EQ(place(0, 0, ZkRect16{14, 9, -10, -5}), 0);
  ASSERT_EQ(place(0, 0, ZkRect16{5, 5, 10, 5}), 0);
  EXPECT_EQ(log()[0], log()[1]);
}

TEST_F(ImagePlace, LogicalFillsSpanTheirCorners) {
  set_mode(0);
  ASSERT_EQ(obj_fill_logical_box(ctx(), 10, 5, 0, 0, 0x07E0), 0);
  ASSERT_EQ(obj_fill_between_points(ctx(), at(0, 0), at(3, 4), 0x001F), 0);
  EXPECT_EQ(log(), (Log{"fill 94,0 6x11 #07e0", "fill 95,0 5x4 #001f"}));
}

TEST_F(ImagePlace, AreaOffsetByOrientationMode) {
  const int32_t sizes[2] = {100, 80};
  struct Case {
    uint32_t mode;
    ZkPoint16 expected;
  };
  for (const Case& c : {Case{0, {70, 0}}, Case{3, {50, 0}}, Case{1, {0, 20}}, Case{4, {0, 20}}, Case{2, {0, 70}},
                        Case{9, {0, 50}}, Case{5, {20, 0}}, Case{8, {20, 0}}, Case{6, {-1, -1}}}) {
    ZkPoint16 out{-1, -1};
    obj_area_offset(c.mode, 20, sizes, 10, &out);
    EXPECT_EQ(out.x, c.expected.x) << c.mode;
    EXPECT_EQ(out.y, c.expected.y) << c.mode;
  }
}

}  // namespace
