// The window of a layer on its animated image's base image, clipping to the
// item, and the timing of moves between layers.
#include "tests/engine/objects/BookFixture.h"
#include "tests/engine/support/LayerFakes.h"

namespace zktest {
namespace {

TEST(LayerGeometryTest, AlignmentModes) {
  struct Case {
    int32_t mode;
    int16_t x, y;
  } cases[] = {
      {0, 199, 149},             // centre of a 400 x 300 image
      {1, 199, 39},              // top: half the 80-high item
      {2, 199, 300 + 39 - 80},   // bottom
      {3, 400 + 49 - 100, 149},  // right
      {4, 49, 149},              // left
  };
  for (const Case& c : cases) {
    int16_t p[2] = {-1, -1};
    ASSERT_EQ(lay_layer_align_position(400, 300, 100, 80, c.mode, p), 0) << c.mode;
    EXPECT_EQ(p[0], c.x) << c.mode;
    EXPECT_EQ(p[1], c.y) << c.mode;
  }
  int16_t p[2];
  EXPECT_EQ(lay_layer_align_position(400, 300, 100, 80, 5, p), -252);
}

TEST(LayerGeometryTest, WindowOfAPosition) {
  struct Case {
    int16_t a, b;
    int16_t point[2];
    int16_t region[4];
  } cases[] = {
      {0, 0, {49, 39}, {0, 0, 51, 41}},             // the corner: half the window shows
      {200, 150, {-151, -111}, {151, 111, 100, 80}},  // inside
      {399, 299, {-350, -260}, {350, 260, 50, 40}},   // cut to the image's far edges
  };
  for (const Case& c : cases) {
    const int16_t pos[2] = {c.a, c.b};
    int16_t point[2], region[4];
    ASSERT_EQ(lay_layer_window(400, 300, 100, 80, pos, point, region), 0);
    EXPECT_EQ(point[0], c.point[0]);
    EXPECT_EQ(point[1], c.point[1]);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(region[k], c.region[k]) << c.a << " " << k;
  }
}

TEST(LayerGeometryTest, ClipToTheItem) {
  struct Case {
    int16_t point[2];
    int16_t in[4];
    int16_t out[4];
  } cases[] = {
      {{0, 0}, {10, 10, 20, 20}, {10, 10, 20, 20}},      // inside
      {{-15, 0}, {10, 10, 20, 20}, {15, 10, 15, 20}},    // cut on the left, moved back
      {{90, 70}, {0, 0, 20, 20}, {0, 0, 10, 10}},        // cut at the far edges
      {{200, 0}, {0, 0, 20, 20}, {0, 0, 0, 0}},          // outside
      {{0, 0}, {5, 5, 0, 10}, {0, 0, 0, 0}},             // empty
  };
  for (const Case& c : cases) {
    int16_t r[4] = {c.in[0], c.in[1], c.in[2], c.in[3]};
    ASSERT_EQ(lay_layer_clip(100, 80, c.point, r), 0);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(r[k], c.out[k]) << c.point[0] << " " << k;
  }
}

TEST(LayerGeometryTest, ColoursAndMoveTiming) {
  EXPECT_EQ(eng_rgb565(255, 255, 255), 0xFFFF);
  EXPECT_EQ(eng_rgb565(255, 0, 0), 0xF800);
  EXPECT_EQ(lay_layer_move_speed(508, 1), 666);
  EXPECT_EQ(lay_layer_move_speed(0, 1), 666);
  EXPECT_EQ(lay_layer_move_speed(508, 3), 425);  // 666, 532, 425
  EXPECT_EQ(lay_layer_move_speed(1016, 1), 1332);
  // 666 x 50 ms: 33 pixels a step.
  EXPECT_EQ(lay_layer_move_steps(666, 50, 330), 10);
  EXPECT_EQ(lay_layer_move_steps(666, 50, 0), 1);
  EXPECT_EQ(lay_layer_move_steps(10, 50, 7), 7);  // under 1000: a pixel a step
  const int16_t a[2] = {0, 0}, b[2] = {30, 40};
  EXPECT_EQ(eng_point_distance(a, b), 50);
}

class LayerItemTest : public BookFixture {};

TEST_F(LayerItemTest, ShiftAndClipUseTheItemSize) {
  doc_->writing_mode = 0;
  item_.page_sizes[0] = 100;
  item_.page_sizes[10] = 80;
  const int16_t point[2] = {90, 70};
  int16_t r[4] = {0, 0, 20, 20};
  ASSERT_EQ(lay_layerset_clip_to_item(&item_, point, r), 0);
  EXPECT_EQ(r[2], 10);
  EXPECT_EQ(r[3], 10);
  AnimatedImage image{};
  int16_t s[4] = {0, 0, 20, 20};
  ASSERT_EQ(lay_layerset_shift(ctx(), &item_, &image, point, s), 0);
  EXPECT_EQ(s[2], 10);
  EXPECT_EQ(lay_layerset_shift(ctx(), &item_, &image, nullptr, s), -252);
  int16_t pt[2], region[4];
  EXPECT_EQ(lay_layerset_position_at(ctx(), &item_, &image, point, pt, region), ZK_ERR_GENERAL);  // no base image
}

// A move runs between adjacent layers only, at the speed of the view's
// width + height and the moved layer's repeat byte: 666 per second over
// 330 units at 50 ms ticks is 10 steps; layers 2 and 4 are refused.
TEST_F(LayerItemTest, LayerMovesNeedAdjacentLayersAndCountTheirSteps) {
  zktest::layer_real = true;
  doc_->writing_mode = 0;
  item_.page_sizes[0] = 300;
  item_.page_sizes[10] = 208;  // width + height 508: speed 666
  LayerSet sets[5]{};
  LayerSet* layers[5];
  for (int k = 0; k < 5; ++k) {
    lay_layerset_init(&sets[k]);
    sets[k].repeat = 1;
    layers[k] = &sets[k];
  }
  sets[3].position[0] = 330;
  AnimatedImage image{};
  image.layer_count = 5;
  image.layers = layers;
  int32_t steps = 0;
  ASSERT_EQ(lay_layerset_move_frames(ctx(), doc_.get(), &image, 2, 3, &steps), 0);
  EXPECT_EQ(steps, 10);
  EXPECT_EQ(lay_layerset_move_frames(ctx(), doc_.get(), &image, 2, 4, &steps), ZK_ERR_GENERAL);
  EXPECT_EQ(lay_layerset_move_frames(ctx(), doc_.get(), &image, 4, 5, &steps), ZK_ERR_GENERAL);  // no layer 5
  sets[2].repeat = 0;  // the moved layer has no speed
  EXPECT_EQ(lay_layerset_move_frames(ctx(), doc_.get(), &image, 2, 3, &steps), ZK_ERR_GENERAL);
  zktest::layer_real = false;
}

TEST_F(LayerItemTest, FrameReadinessPollsBeforeEachFrame) {
  ZkImageHandle* frames[2] = {nullptr, nullptr};
  LayerSet set{};
  lay_layerset_init(&set);
  set.frame_count = 2;
  set.frames = frames;
  uint32_t ready = 7;
  zktest::busy_after = 0;  // the first poll says stop
  const int16_t none[2] = {kLayerNoPoint, kLayerNoPoint}, at[2] = {0, 0};
  // Without a point nothing is asked: ready at once.
  EXPECT_EQ(lay_layerset_frames_ready(ctx(), &set, doc_.get(), none, &ready), 0);
  EXPECT_EQ(ready, 1u);
  f_.viewer()->last_result = 0;
  EXPECT_EQ(lay_layerset_frames_ready(ctx(), &set, doc_.get(), at, &ready), ZK_ERR_GENERAL);
  EXPECT_EQ(f_.viewer()->last_result, -253);
  EXPECT_EQ(lay_layerset_keep_frames(ctx(), &set, doc_.get(), at, 2), ZK_ERR_GENERAL);
  zktest::busy_after = -1;
  // Frames without an image show nothing and hold nothing back.
  EXPECT_EQ(lay_layerset_frames_ready(ctx(), &set, doc_.get(), at, &ready), 0);
  EXPECT_EQ(ready, 1u);
}

TEST_F(LayerItemTest, RecordStartsEmpty) {
  LayerSet* s = lay_layerset_alloc(ctx());
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->index, 255);
  EXPECT_EQ(s->frame_count, 0);
  EXPECT_EQ(s->frames, nullptr);
  EXPECT_EQ(lay_layerset_free(ctx(), s), 0);
  EXPECT_EQ(lay_layerset_init(nullptr), ZK_ERR_GENERAL);
}

}  // namespace
}  // namespace zktest

namespace zktest {
namespace {

TEST(AnimationPiecesTest, TransitionNamesAreExact) {
  auto code = [](const char* s) {
    return obj_transition_code(reinterpret_cast<const uint8_t*>(s), static_cast<uint32_t>(std::strlen(s)));
  };
  EXPECT_EQ(code("wipe-center-out"), 30);
  EXPECT_EQ(code("fade-in"), 1);
  EXPECT_EQ(code("box-free"), 16);
  EXPECT_EQ(code("randomblock"), 31);
  EXPECT_EQ(code("Fade-in"), ZK_ERR_DATA_PART);
  EXPECT_EQ(code("fade-i"), ZK_ERR_DATA_PART);
  EXPECT_EQ(obj_transition_code(reinterpret_cast<const uint8_t*>("fade-in!"), 7), 1);  // counted, not terminated
}

class FrameNameTest : public BookFixture {};

TEST_F(FrameNameTest, NameInABlockOfItsExactSize) {
  char* name = nullptr;
  ASSERT_EQ(obj_frame_image_name(ctx(), "a.png", 0x1F, 3, 0, 2, &name), 0);
  EXPECT_STREQ(name, "a.png:CDI_1f_3_0_2");
  eng_pool_free(f_.pool(), name);
  // A long file name is never cut to a fixed buffer.
  std::string longname(3000, 'n');
  ASSERT_EQ(obj_frame_image_name(ctx(), longname.c_str(), 0xFFFFFFFF, 255, 254, 253, &name), 0);
  EXPECT_EQ(std::string(name), longname + ":CDI_ffffffff_255_254_253");
  eng_pool_free(f_.pool(), name);
  EXPECT_EQ(obj_frame_image_name(ctx(), nullptr, 0, 0, 0, 0, &name), ZK_ERR_GENERAL);
}

}  // namespace
}  // namespace zktest
